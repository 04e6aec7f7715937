// A hosted session fed by peers on the fake network. The host runs the
// multiplayer layer on a level with three player starts: its own player in
// slot 0, a joined member in slot 1, slot 2 free. Three peers send: the
// member, a stranger that joined the transport and made a player but never
// joined the game, and a peer that never joined at all. The input is a run of
// records: a byte that picks the peer (bit 0x80: to every player rather than
// the host), a 16-bit length and a message body (id, sequence, payload),
// which the peer sends as the transport's data from its own player. After
// each record the host receives and ticks (its join synchronisation goes on).
// The host's player must keep its slot and name, and its thing its place:
// nobody else speaks for it. The items file has one weapon, the crossbow
// (bin 3), whose script names the level's ammunition box as its shot: the
// host never grants it, so the member's player never holds it whatever its
// machine says, and its shots of it are refused. Every name in use must be
// printable, no slot may be held by a peer that never joined, the peer that
// never joined may get no more bytes than it sent, every thing's position,
// orientation and velocity must stay numbers (a member's floats that are
// none, or lie far outside the level, are refused), the sectors, surfaces and
// animations must stay as the level made them (the host's word alone changes
// them), and the world and the resend queues must hold together.
#include "Cog/drevCog.h"
#include "Engine/drevAnim.h"
#include "Engine/drevMain.h"
#include "Gameplay/drevInventory.h"
#include "Gameplay/drevPlayer.h"
#include "General/stdCore.h"
#include "Net/drevMulti.h"
#include "Net/drevMultiInternal.h"
#include "Net/drevNetMsg.h"
#include "Platform/platClock.h"
#include "Platform/platNet.h"
#include "Render/rendColormap.h"
#include "Win95/stdNet.h"
#include "Win95/stdWinUtil.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "World/drevWorld.h"
#include "fuzzSupport.h"
#include "fuzzWorldCheck.h"
#include "genLevel.h"
#include "genSound.h"
#include "genText.h"

#include <cmath>
#include <cstdarg>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

const uint8_t kApp[16] = {'s', 'e', 's', 's', 'i', 'o', 'n'};
fuzzAim gReceived("a peer's body the host's message layer took in");
fuzzAim gRenamed("the member naming its own slot");
fuzzAim gAnswered("the host's game answering a peer");
fuzzAim gWildFloat("a member's float refused: no number, or far outside the level");
fuzzAim gNotItsOwn("a member's message about a thing of another machine refused");
fuzzAim gOwnMoved("the member moving its own player");
fuzzAim gUnheldShot("a member's shot from a weapon its player does not hold refused");
fuzzAim gUngranted("the member's word of a crossbow the host never granted refused");
fuzzAim gWorld("a member's change of a sector, a surface or an animation refused");
fuzzAim gFarTrigger("a member's script message about something beyond its reach refused");
fuzzAim gTrigger("a member's script message about what its player reaches taken");
uint32_t gNow = 1000;
uint32_t Now() { return gNow; }

struct Peer {
    platNetSocket* socket = nullptr;
    uint32_t playerId = 0; // 0: never joined
    uint32_t proof = 0;    // what its join's answer brought
    size_t bytesSent = 0, bytesReceived = 0;
};
Peer gPeers[3]; // the member, the stranger, the outsider

// What the host refused while one record was handled.
bool gRefused, gRefusedWildFloat, gRefusedNotOwn, gRefusedUnheld, gRefusedUngranted, gRefusedWorld, gRefusedFar;

int Warned(const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    const std::string text = line;
    for (const char* why : {"not finite", "far outside the level", "far too large", "far above any"})
        gRefusedWildFloat |= text.find(why) != std::string::npos;
    for (const char* why : {"does not own", "does not run", "sender's numbering", "other than the host"})
        gRefusedNotOwn |= text.find(why) != std::string::npos;
    gRefusedUnheld |= text.find("does not hold") != std::string::npos;
    gRefusedUngranted |= text.find("did not grant") != std::string::npos;
    gRefusedWorld |= text.find("world's state") != std::string::npos;
    gRefusedFar |= text.find("beyond its sender's reach") != std::string::npos;
    gRefused |= text.find("refused") != std::string::npos;
    return 0;
}
platNetAddr gHost;
uint8_t gInstance[16];
uint32_t gHostId;

void Send(Peer& peer, stdNetDatagram m)
{
    memcpy(m.guid, gInstance, 16);
    m.proof = peer.proof;
    uint8_t bytes[PLATNET_MAX_DATAGRAM];
    if (const size_t n = stdNet_EncodeDatagram(&m, bytes, sizeof bytes)) {
        platNet_Send(peer.socket, &gHost, bytes, n);
        peer.bytesSent += n;
    }
}

// What reached a peer: the last answer of the kind, when one came.
bool Drain(Peer& peer, uint8_t kind, stdNetDatagram* answer = nullptr)
{
    bool got = false;
    uint8_t bytes[PLATNET_MAX_DATAGRAM];
    platNetAddr from{};
    while (int n = platNet_Receive(peer.socket, &from, bytes, sizeof bytes)) {
        peer.bytesReceived += (size_t)n;
        stdNetDatagram m;
        if (stdNet_DecodeDatagram(bytes, (size_t)n, &m) && m.kind == kind) {
            if (answer)
                *answer = m;
            got = true;
        }
    }
    return got;
}

// A peer joins the transport and makes a player of its own.
uint32_t JoinTransport(Peer& peer)
{
    stdNetDatagram m{};
    m.kind = STDNET_MSG_JOIN;
    m.requestId = 1;
    m.padTo = STDNET_REQUEST_BYTES;
    Send(peer, m);
    stdNet_Pump();
    stdNetDatagram answer;
    if (!Drain(peer, STDNET_MSG_JOINREPLY, &answer) || answer.result != 0)
        return 0;
    peer.proof = answer.proof;
    m = stdNetDatagram{};
    m.kind = STDNET_MSG_CREATE;
    m.requestId = 2;
    memcpy(m.player.shortName, u"Peer", 10);
    Send(peer, m);
    stdNet_Pump();
    return Drain(peer, STDNET_MSG_CREATEREPLY, &answer) ? answer.player.id : 0;
}

// The peers say they are alive and have heard every event so far.
void Acknowledge()
{
    for (int i = 0; i < 2; i++) {
        stdNetDatagram ack{};
        ack.kind = STDNET_MSG_ACK;
        ack.requestId = 0x40000000;
        Send(gPeers[i], ack);
    }
    stdNet_Pump();
}

bool Listed(uint32_t id)
{
    stdNet_EnumPlayers(0);
    for (int i = 0; i < stdNet_numPlayers; i++)
        if (stdNet_aPlayers[i].id == id)
            return true;
    return false;
}

// The crossbow's script as far as a shot's judge reads it: its one template
// symbol names the level's ammunition box (template 4).
constexpr int kBinBow = 3, kShotTemplate = 4;
struct BowScript {
    drevCogSymbol symbol{};
    drevCogSymbolTable table{};
    drevCogSymbolDesc desc{};
    drevCogScriptRec script{};
    drevCogRec cog{};
    BowScript()
    {
        symbol.value.type = DREVCOG_VALUE_INT;
        symbol.value.intValue = kShotTemplate;
        table.symbols = &symbol;
        table.count = table.capacity = 1;
        desc.type = DREVCOG_DESC_TEMPLATE;
        script.descs = &desc;
        script.numDescs = 1;
        cog.script = &script;
        cog.symbolTable = &table;
    }
};
BowScript gBow;

void Start()
{
    fuzzSupport_Start([](stdPlatformHooks* hooks) { hooks->printWarning = Warned; });
    stdWinUtil_SetAppGuid(kApp);
    platClock_SetSource(Now);
    platNet_FakeEnable(true);
    drevMain_RegisterGameHooks();
    if (drevMain_Startup(stdPlatform_pHS) != 1)
        __builtin_trap();
    drevInventory_DefineBin(kBinBow, &gBow.cog, "crossbow", 0, 1, DREVBIN_WEAPON);
    stdNet_SetAddresses(0, "");
    memcpy(drevMulti_localName, u"Ash", 8);
    if (drevMulti_InitConnection(0) != 0 ||
        drevMulti_HostGame(u"Fuzz", u"", "fuzz", "fuzz.qxl", 4, 0, 0, 150, 7) != 0)
        __builtin_trap();
    gHostId = (uint32_t)drevMulti_OwnId();
    gHost = {PLATNET_LOOPBACK, stdNet_GetLocalPort()};
    stdNetSession desc{};
    stdNet_GetSessionDesc(&desc);
    memcpy(gInstance, desc.instance, 16);
    for (Peer& p : gPeers)
        p.socket = platNet_Open(0);
}

std::string Level()
{
    genLevel level = genLevel_Demo();
    level.things = {{0, "walkplayer", "start1", {0.5f, 0.5f, 0.5f}, {}, 0, -1, ""},
                    {1, "walkplayer", "start2", {1.5f, 1.5f, 0.5f}, {}, 0, -1, ""},
                    {2, "walkplayer", "start3", {2.5f, 0.5f, 0.5f}, {}, 1, -1, ""},
                    {3, "healthpack", "near", {1.5f, 1.0f, 0.1f}, {}, 0, -1, ""},
                    {4, "ammobox", "far", {3.7f, 1.5f, 0.1f}, {}, 1, -1, ""}};
    level.thingSlots = 32;
    return genLevel_Text(level);
}

void OpenLevel(const std::string& level)
{
    static const std::map<std::string, std::string> sounds = genSound_Resources();
    genText_MemClear();
    genLevel_MemPut("fuzz.qxl", level);
    for (const auto& [path, bytes] : sounds)
        genText_MemPut(path, bytes);
    if (!drevMain_OpenMultiplayerLevel("fuzz.qxl"))
        __builtin_trap();
    memcpy(drevPlayer_aPlayers[0].name, u"Ash", 8);
    // The member's join of the game gave it slot 1.
    drevPlayer_JoinSlot(1, (int)gPeers[0].playerId);
    memcpy(drevPlayer_aPlayers[1].name, u"Birch", 12);
}

bool Finite(const rendVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void CheckThings()
{
    const drevWorldRec* world = drevMain_pCurrentWorld;
    for (int i = 0; world && i <= world->lastThing && i < world->numThings; i++) {
        const drevThingRec& t = world->aThings[i];
        if (t.type == DREVTHING_FREE)
            continue;
        if (!Finite(t.position) || !Finite(t.orient.look) || !Finite(t.orient.right) || !Finite(t.orient.up))
            __builtin_trap();
        if (t.moveType == DREVTHING_MOVE_PHYSICS && (!Finite(t.physics.vel) || !Finite(t.physics.angvel)))
            __builtin_trap();
    }
}

// The host's player stands where it stood: no peer speaks for it.
rendVector3 gHostPlace;

// The world's state as the level made it: the sectors' and surfaces' and
// the animations'.
std::vector<float> WorldState()
{
    std::vector<float> v;
    const drevWorldRec* world = drevMain_pCurrentWorld;
    for (int i = 0; world && i < world->numSectors; i++) {
        const drevSectorRec& s = world->aSectors[i];
        v.insert(v.end(), {(float)(s.flags & ~DREVSECTOR_SYNC), s.ambientLight, s.extraLight, s.thrust.x, s.thrust.y,
                           s.thrust.z, s.tint.x, s.tint.y, s.tint.z, (float)(s.colormap - world->aColormaps)});
    }
    for (int i = 0; world && i < world->numSurfaces; i++) {
        const drevSurfaceRec& s = world->aSurfaces[i];
        v.insert(v.end(), {(float)(s.flags & ~DREVSURFACE_SYNC), s.face.extraLight, (float)s.face.celNum,
                           s.face.texOffset.x, s.face.texOffset.y, (float)s.face.geometryMode,
                           (float)s.face.lightingMode, s.adjoin ? (float)s.adjoin->flags : -1.0f});
    }
    for (const drevAnimSlot& slot : drevAnim_aSlots)
        v.push_back((float)slot.flags);
    return v;
}
std::vector<float> gLevelState;

void Check()
{
    const drevPlayerRec& host = drevPlayer_aPlayers[0];
    if (host.netId != (int)gHostId || !(host.flags & DREVPLAYER_IN_USE) ||
        std::u16string(host.name) != u"Ash")
        __builtin_trap();
    for (int n = 0; n < DREVPLAYER_MAX; n++) {
        const drevPlayerRec& p = drevPlayer_aPlayers[n];
        if (!(p.flags & DREVPLAYER_IN_USE))
            continue;
        if (!drevMulti_IsPrintableName(p.name, DREVPLAYER_NAME_SIZE))
            __builtin_trap();
        if (p.netId != 0 && p.netId == (int)gPeers[2].playerId)
            __builtin_trap();
    }
    if (gPeers[2].bytesReceived > gPeers[2].bytesSent)
        __builtin_trap(); // an address that never showed it receives is sent no more than it sent
    if (drevNetMsg_NumQueued(1) < 0 || drevNetMsg_NumQueued(1) > DREVNETMSG_SMALL_QUEUE ||
        drevNetMsg_NumQueued(0) < 0 || drevNetMsg_NumQueued(0) > DREVNETMSG_LARGE_QUEUE)
        __builtin_trap();
    fuzzWorld_CheckThingPool(drevMain_pCurrentWorld);
    CheckThings();
    if (drevInventory_HoldsWeapon(drevPlayer_aPlayers[1].thing, kBinBow))
        __builtin_trap(); // the host never granted the member the crossbow
    if (WorldState() != gLevelState)
        __builtin_trap();
    const drevThingRec* own = host.thing;
    if (!own || own->position.x != gHostPlace.x || own->position.y != gHostPlace.y || own->position.z != gHostPlace.z)
        __builtin_trap();
}

} // namespace

FUZZ_TARGET(data, size)
{
    static const std::string level = (Start(), Level());
    // The member and the stranger stay members of the transport.
    for (int i = 0; i < 2; i++)
        if (!gPeers[i].playerId || !Listed(gPeers[i].playerId))
            gPeers[i].playerId = JoinTransport(gPeers[i]);
    if (!gPeers[0].playerId || !gPeers[1].playerId)
        __builtin_trap();
    gPeers[2].playerId = gPeers[1].playerId + 1000; // a player id nobody was given
    OpenLevel(level);
    if (!drevPlayer_aPlayers[0].thing || !drevPlayer_aPlayers[1].thing)
        __builtin_trap();
    gHostPlace = drevPlayer_aPlayers[0].thing->position;
    gLevelState = WorldState();
    size_t pos = 0;
    while (pos + 3 <= size) {
        const uint8_t pick = data[pos];
        const size_t n = data[pos + 1] | (data[pos + 2] << 8);
        pos += 3;
        const size_t take = n < size - pos ? n : size - pos;
        stdNetDatagram m{};
        m.kind = STDNET_MSG_DATA;
        Peer& peer = gPeers[(pick & 0x7F) % 3];
        m.from = peer.playerId;
        m.to = (pick & 0x80) ? 0 : gHostId;
        m.payload = data + pos;
        m.payloadSize = (int)(take < STDNET_MAX_MESSAGE ? take : STDNET_MAX_MESSAGE);
        pos += take;
        Send(peer, m);
        gNow += 60;
        Acknowledge();
        gRefused = gRefusedWildFloat = gRefusedNotOwn = gRefusedUnheld = gRefusedUngranted = gRefusedWorld =
            gRefusedFar = false;
        drevThingRec* member = drevPlayer_aPlayers[1].thing;
        const rendVector3 memberWas = member ? member->position : rendVector3{};
        const bool scriptMessage = take >= 2 && data[pos - take] == DREVNETMSG_COGMESSAGE && data[pos - take + 1] == 0;
        for (int i = 0; i < 4; i++)
            gReceived.Reached(drevNetMsg_ProcessIncoming() > 0);
        drevMulti_Tick(60);
        Check();
        const bool byMember = (pick & 0x7F) % 3 == 0;
        gWildFloat.Reached(byMember && gRefusedWildFloat);
        gNotItsOwn.Reached(byMember && gRefusedNotOwn);
        gUnheldShot.Reached(byMember && gRefusedUnheld);
        gUngranted.Reached(byMember && gRefusedUngranted);
        gWorld.Reached(byMember && gRefusedWorld);
        gFarTrigger.Reached(byMember && gRefusedFar);
        gTrigger.Reached(byMember && scriptMessage && !gRefused);
        gOwnMoved.Reached(byMember && member && member == drevPlayer_aPlayers[1].thing &&
                          (member->position.x != memberWas.x || member->position.y != memberWas.y));
        gRenamed.Reached(std::u16string(drevPlayer_aPlayers[1].name) != u"Birch");
        for (Peer& p : gPeers)
            gAnswered.Reached(Drain(p, STDNET_MSG_DATA));
    }
    drevMain_CloseLevel();
    return 0;
}
