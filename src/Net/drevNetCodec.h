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

// A reader of a peer's payload whose floats are checked as they are read:
// a value that is not finite, or one far outside the level, fails the reader
// as a short record does and names the check that refused it. Positions must
// lie within the level's reach, velocities and directions within the speed
// that crosses the level a hundred times a second, offsets within the
// level's size, orientation axes near unit length, and every other float
// within DREVNET_MAX_VALUE.
constexpr float DREVNET_MAX_VALUE = 1.0e6f;

struct drevNetReader : stdByteReader {
    const char* problem = nullptr; // the first float check that failed
    // A saved game's records are the player's own file: their floats are taken as read.
    bool bChecked = true;

    drevNetReader(const void* d, size_t n, bool checked) : stdByteReader(d, n), bChecked(checked) {}

    float F32();
    // A script's value (a message parameter): finite, of any size.
    float ScriptF32();
    rendVector3 Vec();
    rendVector3 Pos();
    rendVector3 Offset();
    rendVector3 Motion();
    rendVector3 Axis();
    // A speed along a path, in units a second.
    float Speed();

private:
    static float MaxSpeed();
    float Checked(float limit, const char* what);
    rendVector3 CheckedVec(float limit, const char* what);
    void Fail(const char* what);
};

// A reader of the whole received payload; a peer's floats are checked.
inline drevNetReader drevNet_Reader(const drevNetMsgRec* msg)
{
    const uint32_t n = msg->length <= (uint32_t)DREVNETMSG_MAX_PAYLOAD ? msg->length : 0;
    return drevNetReader(msg->payload, n, msg->sender != 0);
}

// The level's reach: the box of its vertices grown on every side by its
// largest extent plus one unit (the whole float range without a level).
struct drevNetBounds {
    rendVector3 min, max;
    float extent; // the largest side of the vertices' box
};
drevNetBounds drevNet_LevelBounds();
bool drevNet_WithinLevel(const rendVector3& p);

// Logs a refused record: the reader's failed float check when there is one,
// else why.
int drevNet_RefuseRead(const drevNetMsgRec* msg, const drevNetReader& r, const char* why);

// Who speaks for what. A machine speaks for its player's thing and for the
// things it made in the session (their network ids carry its player number);
// the host for every other thing. A record replayed from a saved game (sender
// 0) speaks for everything.
struct drevThingRec;
bool drevNet_FromSavedGame(const drevNetMsgRec* msg);
bool drevNet_FromHost(const drevNetMsgRec* msg);
int drevNet_OwnerOf(const drevThingRec* thing);
bool drevNet_SenderOwns(const drevNetMsgRec* msg, const drevThingRec* thing);
// The sender's player thing; null for a machine without one (or a saved game).
drevThingRec* drevNet_SenderPlayer(const drevNetMsgRec* msg);
// Owns it, or is the host, whose scripts run the world and act on any thing.
bool drevNet_SenderRuns(const drevNetMsgRec* msg, const drevThingRec* thing);
// A network id of a thing the sender made: in the sender's own numbering.
bool drevNet_SenderNumbers(const drevNetMsgRec* msg, uint32_t netId);
// The records that only saved games carry in play (whole cogs, AI blocks,
// bins, timers, the camera, palette effects, puppet and engine state, the
// game layer's first-person state): taken from a saved game or the host.
bool drevNet_FromWorldKeeper(const drevNetMsgRec* msg);
extern const char drevNet_kNotWorldKeeper[];

// A change of the world's state (sectors, surfaces, animations, the things
// the host runs) that did not come from the host or a saved game.
extern const char drevNet_kWorldByHost[];

// Whether a member's thing reaches a place of the world: the point of the
// place's box nearest to the thing lies within the place's own size, the
// thing's move size and the lag of the thing's position on this machine (a
// keep-alive's period and as much again for the way, at a running player's
// speed, is well within a unit). One measure for a take, a touch, an
// activation, the start of a shot.
constexpr float DREVNET_POSITION_LAG = 1.0f;
bool drevNet_Reaches(const drevThingRec* thing, const rendVector3& boxMin, const rendVector3& boxMax, float size);
// The two things' spheres meet, give or take the lag.
bool drevNet_ReachesThing(const drevThingRec* thing, const drevThingRec* other);
// The box of the surface's or the sector's vertices is within reach (false
// for one without vertices).
struct drevSectorRec;
struct drevSurfaceRec;
bool drevNet_ReachesSurface(const drevThingRec* thing, const drevSurfaceRec* surface);
bool drevNet_ReachesSector(const drevThingRec* thing, const drevSectorRec* sector);

// Why a member's record that places one of its things (its player or a thing
// it made) is refused, or null: a thing moves through the level, never
// through its walls. The new sector is one the thing's sector joins through
// the level's adjoins, and the point lies within the new sector's reach
// (its vertices' box, grown by the thing's move size and the lag); a
// player that rises again after its death (respawn: the record brings it
// back, or it is dead here) may stand at any of the level's player starts.
// The host's and a saved game's records place anything anywhere.
const char* drevNet_MoveRefusal(const drevNetMsgRec* msg, const drevThingRec* thing, const drevSectorRec* sector,
                                const rendVector3& pos, bool bRespawn);
// The two sectors lie in one part of the level: the adjoins lead from one to
// the other (or they are one sector).
bool drevNet_SameLevelPart(const drevSectorRec* a, const drevSectorRec* b);

// Why a member's new thing (a shot, or a thing its scripts made) is refused,
// or null: a member makes what its own things make in play, at one of its
// own things (at) or within reach of the thing that makes it (near, or else
// its player), of a template they make. The host's and a saved game's
// records make anything.
const char* drevNet_CreationRefusal(const drevNetMsgRec* msg, const drevThingRec* tmpl, const drevThingRec* at,
                                    const drevThingRec* near, const rendVector3& pos);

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
