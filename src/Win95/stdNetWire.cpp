// The transport's datagrams, field by field through the bounded byte reader
// and writer. Decoding refuses anything that is not exactly one well-formed
// datagram: a length past the end, a count over its table, trailing bytes.
#include "Win95/stdNet.h"

#include "General/stdByteIO.h"
#include "Platform/platNet.h"

#include <cstring>

namespace {

// Every datagram starts with these four bytes, then the kind byte and the 16-byte guid, 21 header
// bytes in all; decoding rejects any other opening.
const uint8_t kMagic[4] = {'V', 'K', 'N', 'T'};

// Writes a 16-bit unit count and then the units. It stops at the first zero or at capacity-1
// units, so a 20-unit text written with capacity 16 sends 15. A count written this way always
// passes GetText's check for the same capacity.
void PutText(stdByteWriter& out, const char16_t* text, size_t capacity)
{
    size_t n = 0;
    while (n + 1 < capacity && text[n])
        n++;
    out.U16((uint16_t)n);
    for (size_t i = 0; i < n; i++)
        out.U16((uint16_t)text[i]);
}

// Needs room for the units plus a terminator: with capacity 16 a count of 15 is accepted and 16
// refused. Has is checked before the loop, so a short input fails before anything is copied into
// text.
bool GetText(stdByteReader& in, char16_t* text, size_t capacity)
{
    const uint16_t n = in.U16();
    if (!in.Ok() || n + 1u > capacity || !in.Has(2u * n))
        return false;
    for (uint16_t i = 0; i < n; i++)
        text[i] = (char16_t)in.U16();
    text[n] = 0;
    return in.Ok();
}

void PutDesc(stdByteWriter& out, const stdNetSessionDesc& d)
{
    // The password stays with the host: it is never written to the wire.
    out.Bytes(d.application, 16);
    out.U32(d.flags);
    out.S32(d.maxPlayers);
    out.S32(d.numPlayers);
    PutText(out, d.name, STDNET_SESSION_NAME_CHARS);
    for (uint32_t u : d.user)
        out.U32(u);
}

// The descriptor's instance is not on the wire; it comes from the datagram's header guid, passed
// in as instance. The memset leaves the password and every unread field zero.
bool GetDesc(stdByteReader& in, const uint8_t* instance, stdNetSessionDesc* d)
{
    memset(d, 0, sizeof *d);
    memcpy(d->instance, instance, 16);
    in.Bytes(d->application, 16);
    d->flags = in.U32();
    d->maxPlayers = in.S32();
    d->numPlayers = in.S32();
    if (!GetText(in, d->name, STDNET_SESSION_NAME_CHARS))
        return false;
    for (uint32_t& u : d->user)
        u = in.U32();
    // Reader failure is checked once, after all reads. Both counts must be non-negative,
    // maxPlayers at most 0xFFFF and numPlayers at most STDNET_MAX_PLAYERS.
    return in.Ok() && d->maxPlayers >= 0 && d->numPlayers >= 0 && d->maxPlayers <= 0xFFFF &&
           d->numPlayers <= STDNET_MAX_PLAYERS;
}

void PutPlayer(stdByteWriter& out, const stdNetPlayer& p)
{
    out.U32(p.id);
    PutText(out, p.shortName, STDNET_NAME_CHARS);
    PutText(out, p.longName, STDNET_NAME_CHARS);
}

// Player id 0 is refused, so a decoded player always has a non-zero id.
bool GetPlayer(stdByteReader& in, stdNetPlayer* p)
{
    memset(p, 0, sizeof *p);
    p->id = in.U32();
    return GetText(in, p->shortName, STDNET_NAME_CHARS) && GetText(in, p->longName, STDNET_NAME_CHARS) && p->id != 0;
}

// Event kinds without a case, SESSIONLOST and LETGO among them, are written as the event byte
// alone, which is all GetEvent reads for those two.
void PutEvent(stdByteWriter& out, const stdNetDatagram& m)
{
    out.U8(m.event);
    switch (m.event) {
    case STDNET_EVENT_PLAYERCREATED:
    case STDNET_EVENT_PLAYEREXISTS:
        PutPlayer(out, m.player);
        out.U8(m.to ? 1 : 0); // one of the host's own players
        break;
    case STDNET_EVENT_PLAYERDESTROYED:
    case STDNET_EVENT_GROUPCREATED:
        out.U32(m.player.id);
        break;
    case STDNET_EVENT_DESC:
        PutDesc(out, m.desc);
        break;
    default:
        break;
    }
}

bool GetEvent(stdByteReader& in, stdNetDatagram* m)
{
    m->event = in.U8();
    switch (m->event) {
    case STDNET_EVENT_PLAYERCREATED:
    case STDNET_EVENT_PLAYEREXISTS:
        if (!GetPlayer(in, &m->player))
            return false;
        m->to = in.U8();
        // The flag written by PutEvent must be exactly 0 or 1.
        return in.Ok() && m->to <= 1;
    case STDNET_EVENT_PLAYERDESTROYED:
    case STDNET_EVENT_GROUPCREATED:
        m->player.id = in.U32();
        return in.Ok() && m->player.id != 0;
    case STDNET_EVENT_DESC:
        // As in an ENUMREPLY, the descriptor's instance comes from the datagram's guid.
        return GetDesc(in, m->guid, &m->desc);
    case STDNET_EVENT_SESSIONLOST:
    case STDNET_EVENT_LETGO:
        return in.Ok();
    // An event byte outside the known set fails the whole datagram.
    default:
        return false;
    }
}

// Must stay field for field in step with GetBody; kinds with no case here, such as ENUM, have an
// empty body.
void PutBody(stdByteWriter& out, const stdNetDatagram& m)
{
    switch (m.kind) {
    case STDNET_MSG_ENUMREPLY:
        PutDesc(out, m.desc);
        break;
    case STDNET_MSG_JOIN:
        out.U32(m.requestId);
        // Unlike PutDesc, a join sends the password the joiner supplies in desc.password.
        PutText(out, m.desc.password, STDNET_NAME_CHARS);
        break;
    case STDNET_MSG_JOINREPLY:
        out.U32(m.requestId);
        out.S32(m.result);
        // A non-zero result ends the reply after the result code; GetBody stops at the same point.
        if (m.result == 0) {
            PutDesc(out, m.desc);
            out.U32(m.player.id); // the host's player, 0 before it has one
            out.U32(m.proof);
        }
        break;
    case STDNET_MSG_CREATE:
        out.U32(m.requestId);
        out.U32(m.proof);
        PutText(out, m.player.shortName, STDNET_NAME_CHARS);
        PutText(out, m.player.longName, STDNET_NAME_CHARS);
        break;
    case STDNET_MSG_CREATEREPLY:
        out.U32(m.requestId);
        out.U32(m.proof);
        out.U32(m.player.id);
        break;
    case STDNET_MSG_DESTROY:
        out.U32(m.requestId);
        out.U32(m.proof);
        out.U32(m.player.id);
        break;
    case STDNET_MSG_DESTROYREPLY:
        out.U32(m.requestId);
        out.U32(m.proof);
        out.S32(m.result);
        break;
    case STDNET_MSG_NOTIFY:
        out.U32(m.requestId);
        out.U32(m.proof);
        PutEvent(out, m);
        break;
    case STDNET_MSG_ACK:
    case STDNET_MSG_PLAYERS:
    case STDNET_MSG_LEAVE:
        out.U32(m.requestId);
        out.U32(m.proof);
        break;
    case STDNET_MSG_DATA:
        out.U32(m.proof);
        out.U32(m.from);
        out.U32(m.to);
        // Narrowed to 16 bits; stdNet_EncodeDatagram has already refused sizes outside
        // 1..STDNET_MAX_MESSAGE.
        out.U16((uint16_t)m.payloadSize);
        out.Bytes(m.payload, (size_t)m.payloadSize);
        break;
    case STDNET_MSG_PLAYERSREPLY:
        out.U32(m.requestId);
        out.U32(m.proof);
        // Narrowed to 8 bits after the encoder's range check on numPlayers.
        out.U8((uint8_t)m.numPlayers);
        for (int i = 0; i < m.numPlayers; i++)
            PutPlayer(out, m.players[i]);
        break;
    default:
        break;
    }
}

// Reads the body for the kind already taken from the header and returns false on any malformed
// field; trailing bytes are left for stdNet_DecodeDatagram to check.
bool GetBody(stdByteReader& in, stdNetDatagram* m)
{
    switch (m->kind) {
    case STDNET_MSG_ENUM:
        return true;
    case STDNET_MSG_ENUMREPLY:
        return GetDesc(in, m->guid, &m->desc);
    case STDNET_MSG_JOIN:
        m->requestId = in.U32();
        return GetText(in, m->desc.password, STDNET_NAME_CHARS);
    case STDNET_MSG_JOINREPLY:
        m->requestId = in.U32();
        m->result = in.S32();
        if (m->result != 0)
            return in.Ok();
        if (!GetDesc(in, m->guid, &m->desc))
            return false;
        m->player.id = in.U32();
        m->proof = in.U32();
        return in.Ok();
    case STDNET_MSG_CREATE:
        m->requestId = in.U32();
        m->proof = in.U32();
        return GetText(in, m->player.shortName, STDNET_NAME_CHARS) &&
               GetText(in, m->player.longName, STDNET_NAME_CHARS);
    case STDNET_MSG_CREATEREPLY:
        m->requestId = in.U32();
        m->proof = in.U32();
        m->player.id = in.U32();
        return in.Ok();
    case STDNET_MSG_DESTROY:
        m->requestId = in.U32();
        m->proof = in.U32();
        m->player.id = in.U32();
        return in.Ok();
    case STDNET_MSG_DESTROYREPLY:
        m->requestId = in.U32();
        m->proof = in.U32();
        m->result = in.S32();
        return in.Ok();
    case STDNET_MSG_NOTIFY:
        m->requestId = in.U32();
        m->proof = in.U32();
        return GetEvent(in, m);
    case STDNET_MSG_ACK:
    case STDNET_MSG_PLAYERS:
    case STDNET_MSG_LEAVE:
        m->requestId = in.U32();
        m->proof = in.U32();
        return in.Ok();
    case STDNET_MSG_DATA: {
        m->proof = in.U32();
        m->from = in.U32();
        m->to = in.U32();
        const uint16_t n = in.U16();
        // An empty payload, one over STDNET_MAX_MESSAGE or a sender id of 0 is refused before the
        // span is taken.
        if (!in.Ok() || n == 0 || n > STDNET_MAX_MESSAGE || m->from == 0)
            return false;
        // A null span from the reader fails the decode.
        m->payload = in.Span(n);
        m->payloadSize = n;
        return m->payload != nullptr;
    }
    case STDNET_MSG_PLAYERSREPLY: {
        m->requestId = in.U32();
        m->proof = in.U32();
        const uint8_t n = in.U8();
        // The count is checked against STDNET_MAX_PLAYERS before the loop, so the players array is
        // never filled past that limit.
        if (!in.Ok() || n > STDNET_MAX_PLAYERS)
            return false;
        m->numPlayers = n;
        for (int i = 0; i < n; i++)
            if (!GetPlayer(in, &m->players[i]))
                return false;
        return true;
    }
    default:
        return false;
    }
}

} // namespace

// False for the four search and join kinds, whose bodies do not start with a proof field; a
// JOINREPLY carries one only when its result is 0.
bool stdNet_CarriesProof(uint8_t kind)
{
    return kind != STDNET_MSG_ENUM && kind != STDNET_MSG_ENUMREPLY && kind != STDNET_MSG_JOIN &&
           kind != STDNET_MSG_JOINREPLY;
}

// Returns 1 only for exactly one well-formed datagram, else 0. *out is zeroed first, so after a
// failure it holds zeros plus whatever fields were read before the failure.
int stdNet_DecodeDatagram(const uint8_t* data, size_t size, stdNetDatagram* out)
{
    memset(out, 0, sizeof *out);
    if (!data || size > PLATNET_MAX_DATAGRAM)
        return 0;
    stdByteReader in(data, size);
    uint8_t magic[4];
    in.Bytes(magic, 4);
    out->kind = in.U8();
    // The magic is compared only after the whole 21-byte header has been read, so a short input
    // and a wrong magic both fail here.
    in.Bytes(out->guid, 16);
    if (!in.Ok() || memcmp(magic, kMagic, 4) != 0)
        return 0;
    if (!GetBody(in, out) || !in.Ok())
        return 0;
    // Only ENUM and JOIN may carry trailing bytes, the zeros an encoder adds through padTo, and
    // each must be zero. An ENUM padded to 64 bytes has 21 header bytes and 43 zeros. Every other
    // kind must end exactly at its last field.
    const bool padded = out->kind == STDNET_MSG_ENUM || out->kind == STDNET_MSG_JOIN;
    while (padded && in.Remaining() > 0)
        if (in.U8() != 0)
            return 0;
    if (!in.Ok() || in.Remaining() != 0)
        return 0;
    // wireSize is the whole received size, padding included.
    out->wireSize = (uint32_t)size;
    return 1;
}

// Returns the encoded size, or 0 when a count is out of range or the result exceeds capacity or
// PLATNET_MAX_DATAGRAM; nothing is copied to out on failure.
size_t stdNet_EncodeDatagram(const stdNetDatagram* msg, uint8_t* out, size_t capacity)
{
    // Checked here because PutBody narrows these counts: 300 players written as a U8 would arrive
    // as 44.
    if (msg->kind == STDNET_MSG_DATA && (msg->payloadSize <= 0 || msg->payloadSize > STDNET_MAX_MESSAGE))
        return 0;
    if (msg->kind == STDNET_MSG_PLAYERSREPLY && (msg->numPlayers < 0 || msg->numPlayers > STDNET_MAX_PLAYERS))
        return 0;
    stdByteWriter w;
    w.Bytes(kMagic, 4);
    w.U8(msg->kind);
    w.Bytes(msg->guid, 16);
    PutBody(w, *msg);
    // Zeros are appended up to padTo; a datagram already longer is left as it is. Decoding accepts
    // such padding only for ENUM and JOIN.
    if (msg->padTo > w.Size())
        w.Zeros(msg->padTo - w.Size());
    // The datagram is built in full before this check, so capacity is compared against the padded
    // length.
    if (w.Size() > capacity || w.Size() > PLATNET_MAX_DATAGRAM)
        return 0;
    memcpy(out, w.bytes.data(), w.Size());
    return w.Size();
}
