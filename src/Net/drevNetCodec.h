// Field-by-field writing of a message payload into the shared record, and
// the reading helpers the handlers share. The writer is bounded by the
// payload's room and never allocates.
#pragma once
#include <cstdint>
#include <cstring>

#include "General/stdByteIO.h"
#include "Net/drevNetMsg.h"
#include "Render/rendVector.h"

struct drevNetWriter {
    drevNetMsgRec* msg;
    bool failed;

    explicit drevNetWriter(int id, drevNetMsgRec* into = &drevNetMsg_msg) : msg(into), failed(false)
    {
        msg->id = (uint16_t)id;
        msg->length = 0;
        msg->sendCount = 0;
        msg->sequence = 0;
    }
    void Bytes(const void* p, size_t n)
    {
        if (failed || msg->length + n > (size_t)DREVNETMSG_MAX_PAYLOAD) {
            failed = true;
            return;
        }
        memcpy(msg->payload + msg->length, p, n);
        msg->length += (uint32_t)n;
    }
    void U8(uint8_t v) { Bytes(&v, 1); }
    void U16(uint16_t v)
    {
        const uint8_t b[2] = {(uint8_t)v, (uint8_t)(v >> 8)};
        Bytes(b, 2);
    }
    void U32(uint32_t v)
    {
        const uint8_t b[4] = {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)};
        Bytes(b, 4);
    }
    void S16(int16_t v) { U16((uint16_t)v); }
    void S32(int32_t v) { U32((uint32_t)v); }
    void F32(float f)
    {
        uint32_t u;
        memcpy(&u, &f, 4);
        U32(u);
    }
    void Vec(const rendVector3& v)
    {
        F32(v.x);
        F32(v.y);
        F32(v.z);
    }
    void Name(const char* s, size_t fieldSize)
    {
        const size_t n = strnlen(s, fieldSize - 1);
        Bytes(s, n);
        for (size_t i = n; i < fieldSize; i++)
            U8(0);
    }
};

inline rendVector3 drevNet_ReadVec(stdByteReader& r)
{
    rendVector3 v;
    v.x = r.F32();
    v.y = r.F32();
    v.z = r.F32();
    return v;
}

// A reader of the whole received payload.
inline stdByteReader drevNet_Reader(const drevNetMsgRec* msg)
{
    const uint32_t n = msg->length <= (uint32_t)DREVNETMSG_MAX_PAYLOAD ? msg->length : 0;
    return stdByteReader(msg->payload, n);
}

// Logs a refused record and gives the handler's refusal.
int drevNet_Refuse(const drevNetMsgRec* msg, const char* why);

// A cog by its index (bit 15 for the static world); null when there is none.
struct drevCogRec;
drevCogRec* drevNet_CogByIndex(int32_t index);

// Ranges of the modes that records carry.
constexpr int DREVNET_MAX_COLLIDE = 3;
constexpr int DREVNET_MAX_GEOMETRY_MODE = 5;
constexpr int DREVNET_MAX_LIGHTING_MODE = 3;
constexpr int DREVNET_MAX_TEXTURE_MODE = 1;
constexpr int DREVNET_MAX_PUPPET_MODE = 2;

// A model file name taken from a peer or a saved game: terminated inside
// the field, non-empty, and a plain name (no separators, no "..").
bool drevNet_ReadPlainName(stdByteReader& r, size_t fieldSize, char* out);
