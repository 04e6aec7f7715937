// Joining a running game: the request and its answer, the check of the
// transport's player list, and the host's paced transfer of the changed
// world to one joiner at a time (surfaces, sectors, things, removed things,
// then the new player's slot).
#include "Engine/drevEvent.h"
#include "Engine/drevState.h"
#include "Gameplay/drevPlayer.h"
#include "General/stdByteIO.h"
#include "General/stdCore.h"
#include "General/stdUtil.h"
#include "Net/drevMulti.h"
#include "Net/drevMultiInternal.h"
#include "Net/drevNetCodec.h"
#include "Net/drevNetMsg.h"
#include "Net/drevNetThing.h"
#include "Net/drevNetWorld.h"
#include "Win95/stdNet.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"

#include <cstring>
#include <strings.h>

namespace {

constexpr uint32_t kStepMs = 60;
// How long the host waits for a joiner's word of its player after giving it
// its slot before it asks again, and how often it asks before it lets the
// slot go.
constexpr uint32_t kWordWaitMs = 5000;
constexpr int kWordAsks = 3;
// A slot given this long ago and still not taken makes way for a new joiner
// that finds the game full.
constexpr uint32_t kGiveWayMs = kWordWaitMs;
// The completion's wait for the joiner's acknowledgements of one part: every
// copy of what it waits for has gone out by then, so the wait is over
// whatever the joiner acknowledges.
constexpr uint32_t kAckWaitMs = DREVNETMSG_MAX_RESENDS * DREVNETMSG_RESEND_MS + 1000;
constexpr int kLevelField = 32;
constexpr int kNameChars = 16;
constexpr int kSessionNameChars = 32;

drevMultiState& S = drevMulti_state;
drevMultiSyncState& Sync = drevMulti_state.sync;


// A 16-bit name field that must hold its terminator.
bool ReadName16(stdByteReader& r, int chars, char16_t* out)
{
    bool ended = false;
    for (int i = 0; i < chars; i++) {
        out[i] = (char16_t)r.U16();
        ended = ended || out[i] == 0;
    }
    return r.Ok() && ended;
}

int TransportLists(int netId)
{
    stdNet_EnumPlayers(0);
    for (int i = 0; i < stdNet_numPlayers; i++)
        if ((int)stdNet_aPlayers[i].id == netId)
            return 1;
    return 0;
}

} // namespace

int drevMulti_DoSendJoinRequest(int hostId)
{
    const drevWorldRec* world = drevMain_pCurrentWorld;
    // The joiner has no slot of its own until the host completes its join
    // (the level's start cleared them all): its names are those the slot
    // will take then.
    const char16_t* profileName = drevPlayer_GetProfileName();
    drevNetWriter w(DREVNETMSG_JOINREQUEST);
    w.Name(world ? world->fileName : "", kLevelField);
    drevMulti_PutName16(w, profileName ? profileName : u"", kNameChars);
    drevMulti_PutName16(w, drevMulti_localName, kSessionNameChars);
    w.U32(drevMulti_LevelChecksum());
    return drevNetMsg_Send(w.msg, hostId, DREVNETMSG_OUT_NETWORK, 0);
}

void drevMulti_SendPlayerIds(int target)
{
    stdNet_EnumPlayers(0);
    static drevNetMsgRec msg; // a record of its own: the shared one may be in use
    drevNetWriter w(DREVNETMSG_PLAYERIDS, &msg);
    const int n = stdNet_numPlayers < STDNET_MAX_PLAYERS ? stdNet_numPlayers : STDNET_MAX_PLAYERS;
    w.U8((uint8_t)n);
    for (int i = 0; i < n; i++)
        w.U32(stdNet_aPlayers[i].id);
    drevNetMsg_Send(&msg, target, DREVNETMSG_OUT_NETWORK, 1);
}

void drevMulti_DoSendPlayerInfo(int playerNum, int netId, int target)
{
    if (playerNum < 0 || playerNum >= DREVPLAYER_MAX)
        return;
    drevNetWriter w(DREVNETMSG_PLAYERINFO);
    w.U32((uint32_t)playerNum);
    w.S32(netId);
    drevMulti_PutName16(w, drevPlayer_aPlayers[playerNum].name, kNameChars);
    drevNetMsg_Send(w.msg, target, DREVNETMSG_OUT_NETWORK, 1);
}

namespace {

void StartSync(int joinerId, int slot)
{
    // What still waits for the slot's last player (or joiner) would go to
    // this joiner, whom the slot stands for now.
    drevNetMsg_ForgetPlayer(slot);
    Sync = drevMultiSyncState{};
    Sync.bRunning = 1;
    Sync.joinerId = joinerId;
    Sync.state = DREVMULTI_SYNC_SURFACES;
    Sync.slot = slot;
}

void StopSync()
{
    Sync.bRunning = 0;
    Sync.state = DREVMULTI_SYNC_SURFACES;
    Sync.index = 0;
}

int PlayersInGame()
{
    int count = 0;
    for (int n = 0; n < drevPlayer_numPlayers && n < DREVPLAYER_MAX; n++)
        count += drevPlayer_aPlayers[n].netId != 0 ? 1 : 0;
    return count;
}

// Whether slot n is given to a joiner that has not yet taken it.
bool Handed(int n)
{
    const drevMultiHanded& h = S.handed[n];
    return h.netId != 0 && drevPlayer_aPlayers[n].netId == h.netId && !drevMulti_InUse(n);
}

// The slot given longest ago and still not taken; -1 when none.
int OldestHanded()
{
    int oldest = -1;
    for (int n = 0; n < drevPlayer_numPlayers && n < DREVPLAYER_MAX; n++)
        if (Handed(n) && (oldest < 0 || (int32_t)(S.handed[n].sinceMs - S.handed[oldest].sinceMs) < 0))
            oldest = n;
    return oldest;
}

constexpr int kNoRoom = -1;
constexpr int kRoomSoon = -2;

// The start a joiner takes: a free one, else, when the game has the host's
// limit of players or no free start, the slot given longest ago to a joiner
// that has not taken it within kGiveWayMs (*givesWay); kRoomSoon while such
// a slot is younger, kNoRoom when every slot is in the game. The transport
// counts only players in the game, so it may let in more machines than the
// game has room for; joiners that never take their slot keep nobody out.
int StartFor(bool* givesWay)
{
    *givesWay = false;
    if (S.maxPlayers <= 0 || PlayersInGame() < S.maxPlayers)
        for (int n = 0; n < drevPlayer_numPlayers && n < DREVPLAYER_MAX; n++)
            if ((drevPlayer_aPlayers[n].flags & DREVPLAYER_HAS_START) && drevPlayer_aPlayers[n].netId == 0)
                return n;
    const int oldest = OldestHanded();
    if (oldest < 0)
        return kNoRoom;
    if (drevClock.totalMs - S.handed[oldest].sinceMs < kGiveWayMs)
        return kRoomSoon;
    *givesWay = true;
    return oldest;
}

// Lets go the joiner given slot n that never took it: it is told, and the
// slot is free.
void TakeBackSlot(int n, const char* why)
{
    const int netId = S.handed[n].netId;
    S.handed[n] = drevMultiHanded{};
    drevMulti_LetGo(netId, why);
    drevPlayer_FreeSlot(n);
    drevMulti_RequestPlayerList();
}

// A waiting machine that has not asked for this long has given up its turn
// (a waiting screen asks every 1.5 to 3.5 seconds).
constexpr uint32_t kWaitingStaleMs = 8000;

bool Stale(const drevMultiWaiting& w) { return drevClock.totalMs - w.lastMs >= kWaitingStaleMs; }

drevMultiWaiting* FindWaiting(int netId)
{
    for (drevMultiWaiting& w : S.waiting)
        if (w.netId != 0 && w.netId == netId)
            return &w;
    return nullptr;
}

// The machine asks to join: it takes its place in the line, or keeps it. A
// full line makes room from its stale places, else from the one that asked
// last of all.
void Wait(int netId)
{
    if (drevMultiWaiting* w = FindWaiting(netId)) {
        w->lastMs = drevClock.totalMs;
        return;
    }
    drevMultiWaiting* pick = nullptr;
    for (drevMultiWaiting& w : S.waiting) {
        if (w.netId == 0 || Stale(w)) {
            pick = &w;
            break;
        }
        if (!pick || (int32_t)(w.firstMs - pick->firstMs) > 0)
            pick = &w;
    }
    *pick = drevMultiWaiting{netId, drevClock.totalMs, drevClock.totalMs};
}

void LeaveLine(int netId)
{
    if (drevMultiWaiting* w = FindWaiting(netId))
        *w = drevMultiWaiting{};
}

// Whether no machine still waiting asked before this one.
bool FirstInLine(int netId)
{
    const drevMultiWaiting* own = FindWaiting(netId);
    if (!own)
        return true;
    for (const drevMultiWaiting& w : S.waiting)
        if (w.netId != 0 && w.netId != netId && !Stale(w) && (int32_t)(w.firstMs - own->firstMs) < 0)
            return false;
    return true;
}

// A member's own request names its slot again (its machine has not had the
// host's word of it), at most once a resend interval: what it sends adds
// nothing more to the queues.
void NameSlotAgain(int slot, int netId)
{
    if (S.answeredMs[slot] != 0 && drevClock.totalMs - S.answeredMs[slot] < DREVNETMSG_RESEND_MS)
        return;
    S.answeredMs[slot] = drevClock.totalMs;
    drevMulti_SendPlayerInfo(slot, netId, netId);
}

} // namespace

int drevMulti_HandleJoinRequest(drevNetMsgRec* msg)
{
    if (!S.bTransportHost || msg->sender == 0)
        return 1;
    stdByteReader r = drevNet_Reader(msg);
    const uint8_t* level = r.Span(kLevelField);
    char16_t name[kNameChars], sessionName[kSessionNameChars];
    const bool namesOk = ReadName16(r, kNameChars, name) && ReadName16(r, kSessionNameChars, sessionName);
    const uint32_t checksum = r.U32();
    if (!r.Ok() || !level || !memchr(level, 0, kLevelField) || !namesOk)
        return drevNet_Refuse(msg, "join request malformed");
    if (!drevMulti_IsPrintableName(name, kNameChars) || !drevMulti_IsPrintableName(sessionName, kSessionNameChars))
        return drevNet_Refuse(msg, "join request names with control characters");
    const int sender = msg->sender;
    const drevWorldRec* world = drevMain_pCurrentWorld;
    if (!world || strcasecmp((const char*)level, world->fileName) != 0) {
        drevMultiJoin_SendReply(sender, 6, 0.0f);
        return 1;
    }
    const int known = drevMulti_FindPlayerByNetId(sender);
    if (known >= 0) {
        NameSlotAgain(known, sender);
        return 1;
    }
    // The joiner being brought in asks on until it has its slot: it hears
    // how far its join is, and nothing more is queued for it.
    if (Sync.bRunning && Sync.joinerId == sender) {
        drevMultiJoin_SendReply(sender, 0, 0.5f);
        return 1;
    }
    drevMulti_SendPlayerIds(sender);
    if (S.endKind) {
        LeaveLine(sender);
        drevMultiJoin_SendReply(sender, 3, 0.0f);
        return 1;
    }
    Wait(sender);
    bool givesWay = false;
    const int slot = Sync.bRunning || !FirstInLine(sender) ? kRoomSoon : StartFor(&givesWay);
    if (slot == kRoomSoon) {
        drevMultiJoin_SendReply(sender, 1, 0.0f);
        return 1;
    }
    if (slot < 0) {
        LeaveLine(sender);
        drevMultiJoin_SendReply(sender, 5, 0.0f);
        return 1;
    }
    if (!drevMultiJoin_TransportLists(sender))
        return 1;
    LeaveLine(sender);
    // A refused request leaves the free slot as it was.
    if (checksum != drevMulti_LevelChecksum()) {
        drevMultiJoin_SendReply(sender, 4, 0.0f);
        return 1;
    }
    if (givesWay)
        TakeBackSlot(slot, "never took the slot it was given, which a new joiner takes");
    drevPlayer_ClearSlot(slot);
    memcpy(drevPlayer_aPlayers[slot].name, name, sizeof name);
    memcpy(drevPlayer_aPlayers[slot].sessionName, sessionName, sizeof sessionName);
    drevMultiJoin_SendReply(sender, 0, 0.25f);
    drevMulti_SendPlayerList(sender, 0);
    StartSync(sender, slot);
    return 1;
}

int drevMulti_HandlePlayerIds(drevNetMsgRec* msg)
{
    if (drevMulti_bHost || !drevMulti_Joining() || S.bIdsVerified)
        return 1;
    if (msg->sender != drevNetMsg_HostNetId())
        return drevNet_Refuse(msg, "player ids not from the host");
    stdByteReader r = drevNet_Reader(msg);
    const int n = r.U8();
    uint32_t ids[255];
    for (int i = 0; i < n; i++)
        ids[i] = r.U32();
    if (!r.Ok())
        return drevNet_Refuse(msg, "player id count beyond the record");
    for (int i = 0; i < n; i++) {
        if (!drevMultiJoin_TransportLists((int)ids[i])) {
            uint32_t own = 0;
            drevMultiJoin_Rejoin(&own);
            drevMulti_SetOwnId((int)own);
            return 1;
        }
    }
    S.bIdsVerified = 1;
    return 1;
}

namespace {

// Whether the host's player list has shown the host in the game. This
// machine's word of its player goes to the players it knows: a slot taken
// before the list came would be announced to nobody, and the host would
// never take the player into its game.
bool KnowsHost()
{
    const int hostId = drevNetMsg_HostNetId();
    const int host = hostId ? drevMulti_FindPlayerByNetId(hostId) : -1;
    return host >= 0 && drevMulti_InUse(host);
}

void CompleteOwnJoin(int slot)
{
    for (int n = 0; n < drevPlayer_numPlayers && n < DREVPLAYER_MAX; n++)
        drevPlayer_aPlayers[n].lastMessageMs = drevClock.totalMs;
    drevGameState[DREVGAME_SESSION] &= ~DREVGAME_JOINING;
    drevThing_RebuildFreeList();
    drevPlayer_JoinSlot(slot, drevMulti_OwnId());
    drevPlayer_MakeLocal(slot);
    drevPlayer_ResetPaletteEffects();
    drevEvent_RegisterType(2, drevMulti_KeepAlive, drevMulti_tickRateMs, DREVEVENT_PERIODIC);
    drevNetMsg_StopProcessing();
}

// The members take a slot's player from the host alone: the joiner's own
// announcement reaches machines that do not know it yet, so the host passes
// on what it joined to everyone else in the game.
void TellMembers(int slot, int joinerId)
{
    for (int n = 0; n < drevPlayer_numPlayers && n < DREVPLAYER_MAX; n++) {
        const drevPlayerRec& p = drevPlayer_aPlayers[n];
        if (n != slot && (p.flags & DREVPLAYER_IN_USE) && p.netId != 0 && p.netId != joinerId &&
            p.netId != drevMulti_OwnId())
            drevMulti_SendPlayerInfo(slot, joinerId, p.netId);
    }
}

} // namespace

int drevMulti_HandlePlayerInfo(drevNetMsgRec* msg)
{
    stdByteReader r = drevNet_Reader(msg);
    const uint32_t slot = r.U32();
    const int netId = r.S32();
    char16_t name[kNameChars];
    if (!ReadName16(r, kNameChars, name))
        return drevNet_Refuse(msg, "player info malformed");
    if (!drevMulti_IsPrintableName(name, kNameChars))
        return drevNet_Refuse(msg, "player name with control characters");
    if (slot >= (uint32_t)drevPlayer_numPlayers || slot >= (uint32_t)DREVPLAYER_MAX)
        return drevNet_Refuse(msg, "player number out of range");
    // Only the host assigns slots; any other machine may only name its own
    // slot, and only once it has joined (the host gave it that slot).
    if (msg->sender != drevNetMsg_HostNetId()) {
        const int own = drevMulti_FindPlayerByNetId(msg->sender);
        // A newcomer announces itself to every member, and its word may come
        // before the host's about it: that word makes the slot here.
        if (own < 0 && !drevMulti_bHost && netId == msg->sender) {
            STD_VERBOSE("player info of machine %d left to the host's word: it has not joined here yet\n",
                        msg->sender);
            return 1;
        }
        if (own < 0)
            return drevNet_Refuse(msg, "player info from a machine that has not joined");
        if (own != (int)slot || netId != msg->sender)
            return drevNet_Refuse(msg, "player info about another machine");
    }
    drevPlayerRec& p = drevPlayer_aPlayers[slot];
    memcpy(p.name, name, sizeof name);
    if (netId != drevMulti_OwnId()) {
        if (p.flags & DREVPLAYER_IN_USE)
            return 1;
        drevPlayer_JoinSlot((int)slot, netId);
        drevMulti_AnnounceJoin((int)slot);
        if (drevMulti_bHost) {
            TellMembers((int)slot, netId);
            drevMulti_RequestPlayerList();
        }
        return 1;
    }
    if (drevMulti_Joining()) {
        if (!KnowsHost()) {
            STD_VERBOSE("slot %u named before the host's player list came; waiting for the list\n", slot);
            return 1;
        }
        CompleteOwnJoin((int)slot);
    } else if ((int)slot == drevPlayer_localNum && drevMulti_InUse(drevPlayer_localNum)) {
        // The host names this machine's slot again: it has not had this
        // machine's word of its player, which takes the slot into its game.
        drevMulti_SendPlayerInfo(drevPlayer_localNum, drevMulti_OwnId(), msg->sender);
    }
    return 1;
}

namespace {

// ---------------------------------------------------------------- the paced steps

bool StepSurfaces(drevWorldRec* world)
{
    for (; Sync.index < world->numSurfaces; Sync.index++) {
        drevSurfaceRec* s = &world->aSurfaces[Sync.index];
        if (s->flags & DREVSURFACE_SYNC) {
            drevNetWorld_SendSurface(s, Sync.joinerId, DREVNETMSG_OUT_NETWORK);
            Sync.numSurfaces++;
            Sync.index++;
            return true;
        }
    }
    Sync.state = DREVMULTI_SYNC_SECTORS;
    Sync.index = 0;
    return true;
}

bool StepSectors(drevWorldRec* world)
{
    for (; Sync.index < world->numSectors; Sync.index++) {
        drevSectorRec* s = &world->aSectors[Sync.index];
        if (s->flags & DREVSECTOR_SYNC) {
            drevNetWorld_SendSector(s, Sync.joinerId, DREVNETMSG_OUT_NETWORK);
        } else if (s->flags & DREVSECTOR_ADJOINS_OFF) {
            drevNetWorld_SendSectorFlags(s, Sync.joinerId, DREVNETMSG_OUT_NETWORK);
        } else {
            continue;
        }
        Sync.numSectors++;
        Sync.index++;
        return true;
    }
    Sync.state = DREVMULTI_SYNC_THINGS;
    Sync.index = 0;
    return true;
}

bool StepThings(drevWorldRec* world)
{
    for (; Sync.index <= world->lastThing && Sync.index < world->numThings; Sync.index++) {
        drevThingRec* t = &world->aThings[Sync.index];
        if (!drevThing_IsSyncable(t) || t->type == DREVTHING_WEAPON || t->type == DREVTHING_EXPLOSION)
            continue;
        // A level thing exists on the joiner already: its state is enough.
        if (t->netId < DREVTHING_LEVEL_ID_LIMIT)
            drevNetThing_SendState(t, Sync.joinerId, DREVNETMSG_OUT_NETWORK);
        else
            drevNetThing_SendFullThing(t, Sync.joinerId, DREVNETMSG_OUT_NETWORK);
        drevNetThing_SendPos(t, Sync.joinerId, 0);
        Sync.numThings++;
        Sync.index++;
        return true;
    }
    Sync.state = DREVMULTI_SYNC_REMOVED;
    Sync.index = 0;
    return true;
}

void AwaitWord(int slot, int netId) { S.handed[slot] = drevMultiHanded{netId, drevClock.totalMs, 0}; }

void Complete()
{
    const int slot = Sync.slot;
    drevPlayerRec& p = drevPlayer_aPlayers[slot];
    if ((drevMulti_modeFlags & DREVMULTI_TEAM_GAME) && (drevMulti_modeFlags & DREVMULTI_AUTO_TEAMS))
        p.team = (slot & 1) + 1;
    p.netId = Sync.joinerId;
    drevMulti_SendPlayerInfo(slot, Sync.joinerId, Sync.joinerId);
    S.answeredMs[slot] = drevClock.totalMs;
    AwaitWord(slot, Sync.joinerId);
    StopSync();
    drevMulti_RequestPlayerList();
}

// The completion goes in order, each part once the joiner has acknowledged
// everything sent before it (or that has gone out for the last time): the
// world's records, then the player list, then the slot. A lost record is
// sent again while the joiner still takes whole things, and the joiner knows
// who plays, the host among them, when it takes its slot and says so.
void StepRemoved()
{
    int count = 0;
    const uint32_t* removed = drevMulti_RemovedThings(&count);
    if (Sync.index < count) {
        drevNetThing_SendDestroy(removed[Sync.index++], Sync.joinerId);
        if (Sync.index < count)
            return;
    }
    if (!Sync.bWaiting) {
        Sync.bWaiting = 1;
        Sync.waitSinceMs = drevClock.totalMs;
    }
    if (drevNetMsg_Awaits(Sync.slot) && drevClock.totalMs - Sync.waitSinceMs < kAckWaitMs)
        return;
    Sync.waitSinceMs = drevClock.totalMs;
    if (!Sync.bListSent) {
        drevMulti_SendPlayerList(Sync.joinerId, 1);
        Sync.bListSent = 1;
        return;
    }
    Complete();
}

void Step()
{
    drevWorldRec* world = drevMain_pCurrentWorld;
    if (!world) {
        StopSync();
        return;
    }
    switch (Sync.state) {
    case DREVMULTI_SYNC_SURFACES:
        StepSurfaces(world);
        break;
    case DREVMULTI_SYNC_SECTORS:
        StepSectors(world);
        break;
    case DREVMULTI_SYNC_THINGS:
        StepThings(world);
        break;
    default:
        StepRemoved();
        break;
    }
}

} // namespace

void drevMultiJoin_SendReply(int target, uint32_t code, float value)
{
    drevNetWriter w(DREVNETMSG_JOINREPLY);
    w.U32(code);
    w.F32(value);
    drevNetMsg_Send(w.msg, target, DREVNETMSG_OUT_NETWORK, 0);
}

void drevMultiJoin_Cancel(int joinerId)
{
    if (!Sync.bRunning || Sync.joinerId != joinerId)
        return;
    drevMultiJoin_SendReply(joinerId, 3, 0.0f);
    StopSync();
}

void drevMultiJoin_WatchWords()
{
    for (int n = 0; n < DREVPLAYER_MAX; n++) {
        drevMultiHanded& h = S.handed[n];
        if (h.netId == 0)
            continue;
        // Taken into the game by the joiner's word, or let go (it left).
        if (drevPlayer_aPlayers[n].netId != h.netId || drevMulti_InUse(n)) {
            h = drevMultiHanded{};
            continue;
        }
        if (drevClock.totalMs - h.sinceMs < kWordWaitMs * (uint32_t)(h.asks + 1))
            continue;
        if (h.asks < kWordAsks) {
            h.asks++;
            drevMulti_SendPlayerInfo(n, h.netId, h.netId);
            continue;
        }
        // A joiner that never takes its slot is sent out, as a silent player
        // is, and the slot is free for the next join.
        TakeBackSlot(n, "never took the slot it was given; the slot is free again");
    }
}

int drevMulti_JoinerNetId(int playerNum)
{
    return Sync.bRunning && Sync.slot == playerNum ? Sync.joinerId : 0;
}

void drevMultiJoin_Step(uint32_t frameMs)
{
    if (!Sync.bRunning)
        return;
    if (S.endKind) {
        drevMultiJoin_Cancel(Sync.joinerId);
        return;
    }
    Sync.accumulatorMs += frameMs;
    uint32_t steps = Sync.accumulatorMs / kStepMs;
    Sync.accumulatorMs %= kStepMs;
    while (steps-- > 0 && Sync.bRunning)
        Step();
}

constexpr drevMultiJoinCalls drevMultiJoin_defaultCalls = {
    .transportLists = TransportLists,
    .rejoin = [](uint32_t* own) { return stdNet_Rejoin(own, drevMulti_localName); },
};
drevMultiJoinCalls drevMultiJoin_calls = drevMultiJoin_defaultCalls;

int drevMultiJoin_TransportLists(int netId) { return drevMultiJoin_calls.transportLists(netId); }
int drevMultiJoin_Rejoin(uint32_t* ownIdOut) { return drevMultiJoin_calls.rejoin(ownIdOut); }

bool drevMultiJoin_HoldsPlayer(uint32_t netId)
{
    const int n = netId != 0 ? drevMulti_FindPlayerByNetId((int)netId) : -1;
    return n >= 0 && drevMulti_InUse(n);
}
