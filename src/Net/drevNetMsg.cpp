// The message layer: sending on the active outputs, sequence numbers and
// resend queues of reliable messages, the receive loop with its duplicate
// ring and acknowledgements, and the dispatch into the handler table.
#include "Net/drevNetMsg.h"

#include "Engine/drevState.h"
#include "Gameplay/drevPlayer.h"
#include "Net/drevMulti.h"
#include "Net/drevMultiInternal.h"
#include "Net/drevNetCog.h"
#include "Net/drevNetThing.h"
#include "Net/drevNetWorld.h"
#include "Win95/stdNet.h"

#include <cstring>

int drevNetMsg_bSessionOpen = 0;
drevNetMsgRec drevNetMsg_msg;
drevNetMsgHandler drevNetMsgTable[DREVNETMSG_NUM_IDS];
stdFile_t drevNetMsg_saveFile = 0;
uint32_t drevNetMsg_saveTag = 0;
uint32_t drevNetMsg_saveWriteErrors = 0;
uint32_t drevNetMsg_numSent = 0;
uint32_t drevNetMsg_bytesSent = 0;

namespace {

bool IsPlayerNum(int n) { return n >= 0 && n < DREVPLAYER_MAX; }

} // namespace

void drevNetMsg_PlayerHeard(int n, uint32_t gameMs)
{
    if (IsPlayerNum(n))
        drevPlayer_aPlayers[n].lastMessageMs = gameMs;
}
// The transport's id of the session's host player; 0 outside a session, so no sender counts as the host.

namespace {

struct RingPair {
    int32_t sender;
    uint16_t sequence;
};

bool gStarted;
bool gStop;
uint16_t gNextSequence = 1;
RingPair gRing[DREVNETMSG_RING];
int gRingPos;
drevNetMsgSmallEntry gSmall[DREVNETMSG_SMALL_QUEUE];
int gNumSmall;
drevNetMsgRec gLarge[DREVNETMSG_LARGE_QUEUE];
int gNumLarge;
drevNetMsgRec gAck;

uint32_t Now() { return drevClock.totalMs; }

// The header fields of a small entry and of a record, copied one by one.
template <class A, class B> void CopyHeader(A& to, const B& from)
{
    to.time = from.time;
    to.target = from.target;
    to.lastSendMs = from.lastSendMs;
    to.ackMask = from.ackMask;
    to.sendCount = from.sendCount;
    to.sender = from.sender;
    to.length = from.length;
    to.id = from.id;
    to.sequence = from.sequence;
}

uint32_t AckMaskFor(int target)
{
    uint32_t mask = 0;
    for (int n = 0; n < drevPlayer_numPlayers && n < DREVPLAYER_MAX; n++) {
        if (n == drevPlayer_localNum)
            continue;
        const bool addressed = (target == DREVNETMSG_TO_ALL || target == 0) ? drevNetMsg_PlayerInUse(n) != 0
                                                                             : drevNetMsg_PlayerNetId(n) == target;
        if (addressed)
            mask |= 1u << n;
    }
    return mask;
}

// The players in the game: a queued message to nobody else waits for a
// newcomer (a joiner the host is bringing in, or one that has its slot and
// has not yet taken it).
uint32_t MembersMask()
{
    uint32_t mask = 0;
    for (int n = 0; n < drevPlayer_numPlayers && n < DREVPLAYER_MAX; n++)
        if (drevNetMsg_PlayerInUse(n))
            mask |= 1u << n;
    return mask;
}

bool ForNewcomers(uint32_t ackMask, uint32_t members) { return (ackMask & members) == 0; }

// The entry of a full queue of n entries sent longest ago among those that
// wait only for newcomers (or among all), the first of equal ones; -1 when
// none does.
template <class Entry> int OldestEntry(const Entry* queue, int n, bool newcomersOnly, uint32_t members)
{
    int oldest = -1;
    for (int i = 0; i < n; i++)
        if ((!newcomersOnly || ForNewcomers(queue[i].ackMask, members)) &&
            (oldest < 0 || (int32_t)(queue[i].lastSendMs - queue[oldest].lastSendMs) < 0))
            oldest = i;
    return oldest;
}

// The entry to take in a queue of n entries for a message that waits for
// ackMask: the first free one. A full queue gives a member's message the
// oldest entry that waits for newcomers alone, else the oldest of all; a
// newcomer's message gets none (-1), so no machine that is not in the game
// can crowd the members' messages out.
template <class Entry> int PickSlot(Entry* queue, int n, uint32_t ackMask, bool* full)
{
    for (int i = 0; i < n; i++)
        if (queue[i].sequence == 0) {
            *full = false;
            return i;
        }
    *full = true;
    const uint32_t members = MembersMask();
    if (ForNewcomers(ackMask, members))
        return -1;
    const int newcomers = OldestEntry(queue, n, true, members);
    return newcomers >= 0 ? newcomers : OldestEntry(queue, n, false, members);
}

template <class Entry> int TakeSlot(Entry* queue, int n, int* count, uint32_t ackMask, int bSmall)
{
    bool full = false;
    const int i = PickSlot(queue, n, ackMask, &full);
    if (i < 0)
        return -1;
    if (full)
        drevNetMsg_Resend(&queue[i], bSmall);
    if (queue[i].sequence == 0)
        (*count)++;
    return i;
}

// False when the message cannot wait for its acknowledgements (a full queue
// keeps its entries for the members): it goes out once, unnumbered.
bool Enqueue(const drevNetMsgRec* msg)
{
    if (msg->length < (uint32_t)DREVNETMSG_SMALL_PAYLOAD) {
        const int i = TakeSlot(gSmall, DREVNETMSG_SMALL_QUEUE, &gNumSmall, msg->ackMask, 1);
        if (i < 0)
            return false;
        CopyHeader(gSmall[i], *msg);
        memcpy(gSmall[i].payload, msg->payload, msg->length);
    } else {
        const int i = TakeSlot(gLarge, DREVNETMSG_LARGE_QUEUE, &gNumLarge, msg->ackMask, 0);
        if (i < 0)
            return false;
        CopyHeader(gLarge[i], *msg);
        memcpy(gLarge[i].payload, msg->payload, msg->length);
    }
    return true;
}

void WriteSaveRecord(const drevNetMsgRec* msg)
{
    uint8_t head[12];
    const uint32_t words[3] = {drevNetMsg_saveTag, msg->id, msg->length};
    for (int i = 0; i < 4; i++) {
        head[i] = (uint8_t)(words[0] >> (8 * i));
        head[8 + i] = (uint8_t)(words[2] >> (8 * i));
    }
    head[4] = (uint8_t)msg->id;
    head[5] = (uint8_t)(msg->id >> 8);
    head[6] = head[7] = 0;
    if (!drevNetMsg_saveFile)
        return;
    if (stdPlatform_pHS->fileWrite(drevNetMsg_saveFile, head, sizeof head) != sizeof head
        || stdPlatform_pHS->fileWrite(drevNetMsg_saveFile, msg->payload, msg->length) != msg->length)
        drevNetMsg_saveWriteErrors++;
}

int Send(drevNetMsgRec* msg, int target, uint32_t outputs, int bReliable)
{
    outputs &= drevNetMsg_outputMask;
    if (!outputs)
        return 1;
    if (msg->length > (uint32_t)DREVNETMSG_MAX_PAYLOAD) {
        STD_ERROR("message %d of %u bytes is too long to send\n", msg->id, msg->length);
        return 0;
    }
    msg->sender = drevPlayer_localNum;
    msg->time = Now();
    int result = 1;
    if (outputs & DREVNETMSG_OUT_NETWORK) {
        msg->sequence = 0;
        if (bReliable) {
            msg->target = target;
            msg->lastSendMs = Now();
            msg->sendCount = 0;
            msg->ackMask = AckMaskFor(target);
            // A number is spent only on a message that waits for its
            // acknowledgements, so nothing sent to machines outside the game
            // brings the numbers round to those the members still remember.
            if (msg->ackMask != 0) {
                if (gNextSequence == 0)
                    gNextSequence = 1;
                msg->sequence = gNextSequence;
                if (Enqueue(msg))
                    gNextSequence++;
                else
                    msg->sequence = 0;
            }
        }
        result = drevMulti_SendRaw(msg, target);
    }
    if (outputs & DREVNETMSG_OUT_SAVEGAME) {
        const uint16_t sequence = msg->sequence;
        msg->sequence = 0;
        WriteSaveRecord(msg);
        msg->sequence = sequence;
    }
    return result;
}

template <class Entry> void ResendEntry(Entry* entry, int* count)
{
    entry->lastSendMs = Now();
    entry->sendCount++;
    static drevNetMsgRec out;
    CopyHeader(out, *entry);
    memcpy(out.payload, entry->payload, entry->length);
    for (int n = 0; n < drevPlayer_numPlayers && n < DREVPLAYER_MAX; n++) {
        if (!(entry->ackMask & (1u << n)))
            continue;
        const int netId = drevNetMsg_PlayerNetId(n);
        if (netId == 0)
            entry->ackMask &= ~(1u << n);
        else
            drevMulti_SendRaw(&out, netId);
    }
    if (entry->ackMask == 0 || entry->sendCount >= DREVNETMSG_MAX_RESENDS) {
        memset(entry, 0, sizeof *entry);
        (*count)--;
    }
}

} // namespace

void drevNetMsg_Resend(void* entry, int bSmall)
{
    if (bSmall)
        ResendEntry(static_cast<drevNetMsgSmallEntry*>(entry), &gNumSmall);
    else
        ResendEntry(static_cast<drevNetMsgRec*>(entry), &gNumLarge);
}

namespace {

int FindPlayer(int netId)
{
    for (int n = 0; n < drevPlayer_numPlayers && n < DREVPLAYER_MAX; n++)
        if (drevNetMsg_PlayerNetId(n) == netId)
            return n;
    return -1;
}

// The entry waits no more for the player bit; an entry nobody is left to
// acknowledge is freed.
template <class Entry> void StopWaiting(Entry& entry, int* count, uint32_t bit)
{
    entry.ackMask &= ~bit;
    if (entry.ackMask == 0) {
        memset(&entry, 0, sizeof entry);
        (*count)--;
    }
}

template <class Entry> bool AckIn(Entry* queue, int n, int* count, uint16_t sequence, int player)
{
    for (int i = 0; i < n; i++) {
        if (queue[i].sequence != sequence)
            continue;
        StopWaiting(queue[i], count, 1u << player);
        return true;
    }
    return false;
}

} // namespace

int drevNetMsg_HandleAck(drevNetMsgRec* msg)
{
    if (msg->length < 2)
        return 1;
    const uint16_t sequence = (uint16_t)(msg->payload[0] | (msg->payload[1] << 8));
    const int player = FindPlayer(msg->sender);
    if (player < 0 || sequence == 0)
        return 1;
    if (!AckIn(gLarge, DREVNETMSG_LARGE_QUEUE, &gNumLarge, sequence, player))
        AckIn(gSmall, DREVNETMSG_SMALL_QUEUE, &gNumSmall, sequence, player);
    return 1;
}

int drevNetMsg_Dispatch(drevNetMsgRec* msg)
{
    if (msg->id < DREVNETMSG_NUM_IDS && drevNetMsgTable[msg->id])
        return drevNetMsgTable[msg->id](msg);
    return 1;
}

namespace {

void SendAck(int to, uint16_t sequence)
{
    gAck.id = DREVNETMSG_ACK;
    gAck.sequence = 0;
    gAck.length = 2;
    gAck.payload[0] = (uint8_t)sequence;
    gAck.payload[1] = (uint8_t)(sequence >> 8);
    drevMulti_SendRaw(&gAck, to);
}

// True when the pair was seen already; else it is remembered.
bool SeenBefore(int32_t sender, uint16_t sequence)
{
    for (const RingPair& p : gRing)
        if (p.sender == sender && p.sequence == sequence)
            return true;
    gRing[gRingPos] = {sender, sequence};
    gRingPos = (gRingPos + 1) % DREVNETMSG_RING;
    return false;
}

bool KeepFromStranger(uint16_t id)
{
    if (id == DREVNETMSG_PLAYERLIST || id == DREVNETMSG_PLAYERINFO || id == DREVNETMSG_JOINREQUEST ||
        id == DREVNETMSG_ACK)
        return true;
    return (drevGameState[DREVGAME_SESSION] & DREVGAME_JOINING) != 0;
}

template <class Entry> void ResendDue(Entry* queue, int n, const int* count, int bSmall)
{
    if (*count == 0)
        return;
    for (int i = 0; i < n; i++)
        if (queue[i].sequence != 0 && (int32_t)(Now() - (queue[i].lastSendMs + DREVNETMSG_RESEND_MS)) >= 0)
            drevNetMsg_Resend(&queue[i], bSmall);
}

int ProcessIncoming()
{
    if (!drevNetMsg_bSessionOpen)
        return 0;
    gStop = false;
    int received = 0;
    drevNetMsgRec* msg = &drevNetMsg_msg;
    while (drevMulti_ReceiveRaw(msg)) {
        received++;
        if (msg->sender == 0)
            continue;
        const int player = FindPlayer(msg->sender);
        if (player < 0) {
            // A machine the host let go is taken back by nothing it sends.
            const bool letGo = drevMulti_bHost && drevMulti_WasLetGo(msg->sender);
            if (letGo || !KeepFromStranger(msg->id)) {
                STD_VERBOSE("message %d from unknown sender %d dropped", msg->id, msg->sender);
                drevMulti_TellOutsider(msg->sender, msg->length + DREVNETMSG_WIRE_HEADER);
                continue;
            }
        } else {
            drevNetMsg_PlayerHeard(player, Now());
        }
        if (msg->sequence != 0) {
            SendAck(msg->sender, msg->sequence);
            if (SeenBefore(msg->sender, msg->sequence))
                continue;
        }
        drevNetMsg_Dispatch(msg);
        if (gStop)
            break;
    }
    ResendDue(gLarge, DREVNETMSG_LARGE_QUEUE, &gNumLarge, 0);
    ResendDue(gSmall, DREVNETMSG_SMALL_QUEUE, &gNumSmall, 1);
    return received;
}

} // namespace

void drevNetMsg_ClearQueues()
{
    memset(gSmall, 0, sizeof gSmall);
    memset(gLarge, 0, sizeof gLarge);
    gNumSmall = 0;
    gNumLarge = 0;
}

void drevNetMsg_SetHandler(int id, drevNetMsgHandler handler)
{
    if (id < 0 || id >= DREVNETMSG_NUM_IDS) {
        STD_WARNING("no handler slot for message %d", id);
        return;
    }
    drevNetMsgTable[id] = handler;
}

namespace {

// The engine's handlers, in id order; 36 and 48-60 are the game layer's to fill.
struct EngineHandler {
    int id;
    drevNetMsgHandler handler;
};
const EngineHandler kEngineHandlers[] = {
    {DREVNETMSG_THINGPOS, drevNetThing_HandlePos},
    {DREVNETMSG_CHAT, drevMulti_HandleChat},
    {DREVNETMSG_SECTORFLAGS, drevNetWorld_HandleSectorFlags},
    {DREVNETMSG_FIREPROJECTILE, drevNetThing_HandleFire},
    {DREVNETMSG_DEATH, drevNetThing_HandleDeath},
    {DREVNETMSG_DAMAGE, drevNetThing_HandleDamage},
    {DREVNETMSG_SETMODEL, drevNetThing_HandleModel},
    {DREVNETMSG_COGMESSAGE, drevNetCog_HandleMessage},
    {DREVNETMSG_PLAYKEY, drevNetThing_HandlePlayKey},
    {DREVNETMSG_PLAYSOUND, drevNetThing_HandlePlaySound},
    {DREVNETMSG_THINGSTATE, drevNetThing_HandleState},
    {DREVNETMSG_FULLTHING, drevNetThing_HandleFullThing},
    {DREVNETMSG_COGSTATE, drevNetCog_HandleCogState},
    {DREVNETMSG_SURFACESTATE, drevNetWorld_HandleSurface},
    {DREVNETMSG_AISTATE, drevNetWorld_HandleAIState},
    {DREVNETMSG_BINSTATE, drevNetWorld_HandleBin},
    {DREVNETMSG_ANIMSTATE, drevNetWorld_HandleAnim},
    {DREVNETMSG_SECTORSTATE, drevNetWorld_HandleSector},
    {DREVNETMSG_PUPPETSUBMODE, drevNetThing_HandleSubmode},
    {DREVNETMSG_PATHMOVE, drevNetThing_HandlePathMove},
    {DREVNETMSG_PUPPETSTATE, drevNetWorld_HandlePuppetState},
    {DREVNETMSG_ATTACH, drevNetThing_HandleAttach},
    {DREVNETMSG_TIMEREVENT, drevNetWorld_HandleTimer},
    {DREVNETMSG_CAMERASTATE, drevNetWorld_HandleCameraState},
    {DREVNETMSG_TAKEITEMREQUEST, drevNetThing_HandleTakeItem}, // one handler for the request and the answer
    {DREVNETMSG_TAKEITEM, drevNetThing_HandleTakeItem},
    {DREVNETMSG_STOPKEY, drevNetThing_HandleStopKey},
    {DREVNETMSG_STOPSOUND, drevNetThing_HandleStopSound},
    {DREVNETMSG_CREATETHING, drevNetThing_HandleCreate},
    {DREVNETMSG_PALEFFECTS, drevNetWorld_HandlePalEffects},
    {DREVNETMSG_MUSICSTATE, drevNetWorld_HandleMusicState},
    {DREVNETMSG_PLAYERLIST, drevMulti_HandlePlayerList},
    {DREVNETMSG_PLAYERINFO, drevMulti_HandlePlayerInfo},
    {DREVNETMSG_JOINREQUEST, drevMulti_HandleJoinRequest},
    {DREVNETMSG_DESTROYTHING, drevNetThing_HandleDestroy},
    {DREVNETMSG_PLAYSOUNDMODE, drevNetThing_HandlePlaySoundMode},
    {DREVNETMSG_PING, drevMulti_HandlePing},
    {DREVNETMSG_PONG, drevMulti_HandlePong},
    {DREVNETMSG_ACK, drevNetMsg_HandleAck},
    {DREVNETMSG_PLAYERIDS, drevMulti_HandlePlayerIds},
    {DREVNETMSG_KICK, drevMulti_HandleKick},
    {DREVNETMSG_CREATETHINGOWNED, drevNetThing_HandleCreate}, // as 29, the record tells them apart
    {DREVNETMSG_CREATEPROJECTILE, drevNetThing_HandleFire},   // as 4, the record tells them apart
};

int Startup()
{
    if (gStarted)
        return 0;
    memset(drevNetMsgTable, 0, sizeof drevNetMsgTable);
    memset(gRing, 0, sizeof gRing);
    gRingPos = 0;
    gNextSequence = 1;
    for (const EngineHandler& h : kEngineHandlers)
        drevNetMsgTable[h.id] = h.handler;
    gStarted = true;
    return 1;
}

// Whether an occupied entry of a queue waits for the player bit, and the
// entries that stop waiting for it.
template <class Entry> bool AwaitsIn(const Entry* queue, int n, int count, uint32_t bit)
{
    for (int i = 0; i < n && count > 0; i++) {
        if (queue[i].sequence == 0)
            continue;
        count--;
        if (queue[i].ackMask & bit)
            return true;
    }
    return false;
}

template <class Entry> void ForgetIn(Entry* queue, int n, int* count, uint32_t bit)
{
    for (int i = 0; i < n; i++) {
        if (queue[i].sequence != 0 && (queue[i].ackMask & bit))
            StopWaiting(queue[i], count, bit);
    }
}

} // namespace

int drevNetMsg_Awaits(int playerNum)
{
    if (!IsPlayerNum(playerNum))
        return 0;
    const uint32_t bit = 1u << playerNum;
    return AwaitsIn(gLarge, DREVNETMSG_LARGE_QUEUE, gNumLarge, bit) ||
           AwaitsIn(gSmall, DREVNETMSG_SMALL_QUEUE, gNumSmall, bit);
}

void drevNetMsg_ForgetPlayer(int playerNum)
{
    if (!IsPlayerNum(playerNum))
        return;
    ForgetIn(gLarge, DREVNETMSG_LARGE_QUEUE, &gNumLarge, 1u << playerNum);
    ForgetIn(gSmall, DREVNETMSG_SMALL_QUEUE, &gNumSmall, 1u << playerNum);
}

int drevNetMsg_NumQueued(int bSmall) { return bSmall ? gNumSmall : gNumLarge; }
uint16_t drevNetMsg_NextSequence() { return gNextSequence; }
const drevNetMsgSmallEntry* drevNetMsg_SmallEntry(int i) { return &gSmall[i]; }
const drevNetMsgRec* drevNetMsg_LargeEntry(int i) { return &gLarge[i]; }

void drevNetMsg_Shutdown() { gStarted = false; }
constexpr drevNetMsgCalls drevNetMsg_defaultCalls = {
    .playerNetId = [](int n) {
        if (!IsPlayerNum(n))
            return 0;
        return drevPlayer_aPlayers[n].netId ? (int)drevPlayer_aPlayers[n].netId : drevMulti_JoinerNetId(n);
    },
    .playerInUse = [](int n) {
        return IsPlayerNum(n) && (drevPlayer_aPlayers[n].flags & DREVPLAYER_IN_USE) ? 1 : 0;
    },
    .hostNetId = [] { return (int)stdNet_GetHostPlayerId(); },
    .processIncoming = ProcessIncoming,
    .startup = Startup,
    .send = Send,
    .stopProcessing = [] { gStop = true; },
};
drevNetMsgCalls drevNetMsg_calls = drevNetMsg_defaultCalls;

int drevNetMsg_PlayerNetId(int playerNum) { return drevNetMsg_calls.playerNetId(playerNum); }
int drevNetMsg_PlayerInUse(int playerNum) { return drevNetMsg_calls.playerInUse(playerNum); }
int drevNetMsg_HostNetId() { return drevNetMsg_calls.hostNetId(); }
int drevNetMsg_ProcessIncoming() { return drevNetMsg_calls.processIncoming(); }
int drevNetMsg_Startup() { return drevNetMsg_calls.startup(); }
int drevNetMsg_Send(drevNetMsgRec* msg, int target, uint32_t outputs, int bReliable)
{
    return drevNetMsg_calls.send(msg, target, outputs, bReliable);
}
void drevNetMsg_StopProcessing() { drevNetMsg_calls.stopProcessing(); }
