// A hosted session fed by peers on the fake network. The host runs the
// multiplayer layer, with the game layer's messages, on a level of two joined
// rooms and, far off, a room joined to nothing: its own player "Ash" in slot
// 0, a joined member "Birch" in slot 1 and a third machine's player "Cid" in
// slot 2 in the joined rooms, and a walled-off member "Wall" in slot 3 in the
// room of its own. Four peers send: Birch, a stranger that joined the
// transport and made a player but never joined the game, a peer that never
// joined at all, and Wall; Cid only listens. The input is a run of records: a
// byte that picks the peer (bit 0x80: to every player; else bit 0x40: to Cid;
// else the host), a 16-bit length and a message body (id, sequence,
// payload), which the peer sends as the transport's data from its own player.
// After each record the host receives and ticks (its join synchronisation
// goes on).
//
// The host's player must keep its slot and name, and its thing its place:
// nobody else speaks for it. The items file's weapons are the blade (bin 2)
// and the crossbow (bin 3), whose script names the level's ammunition box as
// its shot; every player holds the blade, Ash and Cid the crossbow. Birch's
// word never gives its player the crossbow the host did not grant, and its
// shots of it are refused. Every name in use must be printable, no slot may
// be held by a peer that never joined, the peer that never joined may get no
// more bytes than it sent, every thing's position, orientation and velocity
// must stay numbers (a member's floats that are none, or lie far outside the
// level, are refused), a member's word of a sector, surface or animation
// changes nothing (the host's word alone changes them), and the world and the
// resend queues must hold together.
//
// The joined rooms hold the demo's crossbow and a shield cell with their
// pick-up scripts, a door that the level's script (which the host runs) opens
// when it is activated, and a room it lights when a player enters; the
// players' class script strips a fallen player. Wall can reach nothing but
// its own room, so whatever it sends may change nothing that is not its own,
// on the host or on Cid's machine: no other thing, player slot, score or bin,
// no script of the level, no sector, surface or animation
// (fuzzSessionView.h). Its own player may move, fire, lose what it holds and
// die; the things in its numbering are its own, and are what its things make
// (the blade's cut, the pack it leaves) in its room. Its room stays walled off
// until its player dies and rises again on a start elsewhere, as a fallen
// player may; from then on its records are not guarded.
// Cid is a raw socket whose player the host's game holds: every datagram the
// host sends it, and every one the host routes to it from the peers, is kept
// by the record that caused it. Once the input has run, this process becomes
// Cid's machine (a member of the session, its player made local, the host's
// machine the session's host) on the level opened afresh, takes the kept
// datagrams record by record with the same clock steps, and is checked after
// each of Wall's records as the host was. When every record of Wall's went to
// everybody, both machines end with the same things of Wall's numbering.
#include "Cog/drevCog.h"
#include "Engine/drevAnim.h"
#include "Engine/drevMain.h"
#include "Gameplay/drevInventory.h"
#include "Gameplay/drevPlayer.h"
#include "General/stdCore.h"
#include "General/stdUtil.h"
#include "Main/qxBlade.h"
#include "Main/qxMainState.h"
#include "Main/qxPlayer.h"
#include "Net/drevMulti.h"
#include "Net/drevMultiInternal.h"
#include "Net/drevNetMsg.h"
#include "Net/drevNetThing.h"
#include "Platform/platClock.h"
#include "Platform/platNet.h"
#include "Render/rendColormap.h"
#include "Win95/stdNet.h"
#include "Win95/stdWinUtil.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "World/drevTemplate.h"
#include "World/drevWorld.h"
#include "fuzzSessionView.h"
#include "fuzzSupport.h"
#include "fuzzWorldCheck.h"
#include "genCog.h"
#include "genDemo.h"
#include "genLevel.h"
#include "genSound.h"
#include "genText.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <utility>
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
// What the guard against the walled-off member relies on: its records refused
// for these reasons on the host or on Cid's machine, and its own rightful ones taken.
fuzzAim gWallAboutPlayer("Wall's script message about another machine's player refused");
fuzzAim gWallUnheard("Wall's script message for a script that does not hear its sender refused");
fuzzAim gWallEveryScript("Wall's script message to every script refused");
fuzzAim gWallAtOthers("Wall's new thing at a thing it does not own refused");
fuzzAim gWallBeyondReach("Wall's new thing or script message beyond its reach refused");
fuzzAim gWallTemplate("Wall's new thing of a template its things do not make refused");
fuzzAim gWallThroughWalls("Wall's thing moved through the level's walls refused");
fuzzAim gWallOwn("Wall's rightful message changing its own: its player moved, a shot of its own made");
fuzzAim gCidTook("Cid's machine taking what the host sent and routed to it");

// The refusal lines naming Wall as the sender, by why, and the aim each reaches.
const std::pair<const char*, fuzzAim*> kWallRefusals[] = {
    {"about another machine's player", &gWallAboutPlayer},
    {"does not hear its sender", &gWallUnheard},
    {"to every script", &gWallEveryScript},
    {"at a thing its sender does not own", &gWallAtOthers},
    {"beyond its sender's reach", &gWallBeyondReach},
    {"its sender's things do not make", &gWallTemplate},
    {"through the level's walls", &gWallThroughWalls},
};

uint32_t gNow = 1000;
uint32_t Now() { return gNow; }

// The player slots and the level's things (Level()).
enum { kAshSlot = 0, kBirchSlot = 1, kCidSlot = 2, kWallSlot = 3, kNumSlots = 4 };
constexpr int kWallThing = 5;
constexpr int kWallSector = 2;
// The items file's bins: the blade, the crossbow and what the pick-ups give.
enum { kBinUnarmed = 1, kBinBlade = 2, kBinBow = 3, kBinBolts = 11, kBinShields = 60 };
// The crossbow's shot: the level's ammunition box (template 4).
constexpr int kShotTemplate = 4;
constexpr uint32_t kStep = 60;  // ms of the clocks per record
constexpr size_t kMaxRecords = 256;

struct Peer {
    platNetSocket* socket = nullptr;
    uint32_t playerId = 0; // 0: never joined
    uint32_t proof = 0;    // what its join's answer brought
    size_t bytesSent = 0, bytesReceived = 0;
};
// The peers that send: the member, the stranger, the outsider, Wall; and Cid, which listens.
enum { kMember = 0, kStranger = 1, kOutsider = 2, kWall = 3, kCid = 4, kNumSenders = 4, kNumPeers = 5 };
Peer gPeers[kNumPeers];

// What was refused while one record was handled.
bool gRefused, gRefusedWildFloat, gRefusedNotOwn, gRefusedUnheld, gRefusedUngranted, gRefusedWorld, gRefusedFar;
uint32_t gWallRefused; // bits of kWallRefusals

void NoteWallRefusal(const std::string& text)
{
    const size_t from = text.find("from player ");
    if (from == std::string::npos || text.find(" refused: ") == std::string::npos)
        return;
    const long sender = strtol(text.c_str() + from + 12, nullptr, 10);
    if (sender == 0 || sender != (long)gPeers[kWall].playerId)
        return;
    for (size_t k = 0; k < std::size(kWallRefusals); k++)
        if (text.find(kWallRefusals[k].first) != std::string::npos)
            gWallRefused |= 1u << k;
}

int Warned(const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    const std::string text = line;
    // Set to see every line the machines log while an input runs.
    static const bool trace = getenv("VK_SESSION_TRACE") != nullptr;
    if (trace)
        fprintf(stderr, "%s%s", line, text.empty() || text.back() != '\n' ? "\n" : "");
    for (const char* why : {"not finite", "far outside the level", "far too large", "far above any"})
        gRefusedWildFloat |= text.find(why) != std::string::npos;
    for (const char* why : {"does not own", "does not run", "sender's numbering", "other than the host"})
        gRefusedNotOwn |= text.find(why) != std::string::npos;
    gRefusedUnheld |= text.find("does not hold") != std::string::npos;
    gRefusedUngranted |= text.find("did not grant") != std::string::npos;
    gRefusedWorld |= text.find("world's state") != std::string::npos;
    gRefusedFar |= text.find("beyond its sender's reach") != std::string::npos;
    gRefused |= text.find("refused") != std::string::npos;
    NoteWallRefusal(text);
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

// What reached a peer: the last answer of the kind, when one came; the data
// it was sent goes to `data` when given.
bool Drain(Peer& peer, uint8_t kind, stdNetDatagram* answer = nullptr,
           std::vector<std::pair<uint32_t, std::vector<uint8_t>>>* data = nullptr)
{
    bool got = false;
    uint8_t bytes[PLATNET_MAX_DATAGRAM];
    platNetAddr from{};
    while (int n = platNet_Receive(peer.socket, &from, bytes, sizeof bytes)) {
        peer.bytesReceived += (size_t)n;
        stdNetDatagram m;
        if (!stdNet_DecodeDatagram(bytes, (size_t)n, &m))
            continue;
        if (data && m.kind == STDNET_MSG_DATA)
            data->emplace_back(m.from, std::vector<uint8_t>(m.payload, m.payload + m.payloadSize));
        if (m.kind == kind) {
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

// The peers that joined say they are alive and have heard every event so far.
void Acknowledge()
{
    for (int i : {kMember, kStranger, kWall, kCid}) {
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

// ---- The level ---------------------------------------------------------------------------

// A bin's script as far as a shot's judge reads it: one template among its
// symbols, as a weapon's script names what it fires.
struct NamingScript {
    drevCogSymbol symbol{};
    drevCogSymbolTable table{};
    drevCogSymbolDesc desc{};
    drevCogScriptRec script{};
    drevCogRec cog{};
    drevCogRec* Naming(int templateIndex)
    {
        symbol.value.type = DREVCOG_VALUE_INT;
        symbol.value.intValue = templateIndex;
        table.symbols = &symbol;
        table.count = table.capacity = 1;
        desc.type = DREVCOG_DESC_TEMPLATE;
        script.descs = &desc;
        script.numDescs = 1;
        cog.script = &script;
        cog.symbolTable = &table;
        return &cog;
    }
};
NamingScript gBladeScript, gBowScript;

// The script of the joined rooms that the host runs: a player who activates
// the door or the far room's end wall opens the door (and the script counts
// it), one who enters the far room lights it up.
std::string GateScript()
{
    return genCog_File("", {"thing door", "sector hall", "surface panel", "int opened", "message activated",
                            "message entered"},
                       "activated:\n  opened = opened + 1;\n  movetoframe(door, 1, 4);\n  return;\n"
                       "entered:\n  setsectorlight(hall, 0.9, 0);\n  return;\n");
}

// The players' class script, as the demo arena's: a player who falls loses
// the crossbow, its bolts and the shields on its own machine.
std::string PlayerScript()
{
    return genCog_File("", {"thing victim local", "message killed"},
                       "killed:\n  victim = getsenderref();\n  if (victim != getlocalplayerthing()) return;\n"
                       "  setinv(victim, 2, 0);\n  setinvavailable(victim, 3, 0);\n  setinv(victim, 11, 0);\n"
                       "  setinv(victim, 60, 0);\n  return;\n");
}

// A template line of the demo episode's.
std::string DemoTemplate(const std::string& name)
{
    for (const std::string& line : genDemo_Templates())
        if (line.rfind(name + " ", 0) == 0)
            return line;
    return "";
}

// The demo's two rooms (sectors 0 and 1, each 2 x 2 x 2) and Wall's room,
// sector 2, far beyond them and joined to nothing. Things: the players' starts
// (Ash 0, Birch 1, Cid 2 in the joined rooms, Wall 5 in its own), a health
// pack at hand of Birch (3), an ammunition box 2.2 units from him (4), the
// demo's crossbow (6) and a shield cell (7), and the door (8) of the level's
// script. The demo's templates keep their indices (0-7); the session's come
// after them.
std::string Level()
{
    genLevel level = genLevel_Demo();
    genLevel_AddBox(&level, {20.0f, 0.0f, 0.0f}, {22.0f, 2.0f, 2.0f});
    for (const std::string& t :
         {std::string("arenaplayer walkplayer cog=arenaplayer.cog"),
          std::string("shieldcell _item typeflags=0x1 respawn=40 cog=pk_shield.cog"),
          std::string("bowitem _item typeflags=0x1 respawn=30 cog=pk_bow.cog"),
          std::string("+cut none type=weapon typeflags=0x2001 damage=12 range=0.5"),
          std::string("+backpack none type=item"), DemoTemplate("+slash"), DemoTemplate("_enemy"),
          DemoTemplate("fighter")})
        level.templates.push_back(t);
    level.things = {{0, "arenaplayer", "start1", {0.5f, 0.5f, 0.5f}, {}, 0, -1, ""},
                    {1, "arenaplayer", "start2", {1.5f, 1.5f, 0.5f}, {}, 0, -1, ""},
                    {2, "arenaplayer", "start3", {2.5f, 0.5f, 0.5f}, {}, 1, -1, ""},
                    {3, "healthpack", "near", {1.5f, 1.0f, 0.1f}, {}, 0, -1, ""},
                    {4, "ammobox", "far", {3.7f, 1.5f, 0.1f}, {}, 1, -1, ""},
                    {5, "arenaplayer", "start4", {21.0f, 1.0f, 0.5f}, {}, kWallSector, -1, ""},
                    {6, "bowitem", "bow", {1.0f, 1.8f, 0.1f}, {}, 0, -1, ""},
                    {7, "shieldcell", "cell", {3.0f, 1.5f, 0.1f}, {}, 1, -1, ""},
                    {8, "door", "door1", {2.0f, 1.0f, 1.0f}, {}, 0, -1,
                     "numframes=2 frame=(2/1/1:0/0/0) frame=(2/1/1.8:0/0/0)"}};
    level.thingSlots = 48;
    // The door, the far room, its end wall (surface 7) and the count.
    level.aiClasses += genDemo_CogSections({{"gate.cog", "8 1 7 0"}});
    return genLevel_Text(level);
}

// Every file a level open reads, made once.
const std::map<std::string, std::string>& Files()
{
    static const std::map<std::string, std::string> files = [] {
        std::map<std::string, std::string> f = genSound_Resources();
        for (const auto& [path, bytes] : genLevel_Resources())
            f[path] = bytes;
        for (const auto& [path, bytes] : genDemo_Files()) {
            std::string engine = path;
            for (char& c : engine)
                c = c == '/' ? '\\' : c;
            f[engine] = bytes;
        }
        f["cog\\gate.cog"] = GateScript();
        f["cog\\arenaplayer.cog"] = PlayerScript();
        f["qxl\\fuzz.qxl"] = Level();
        return f;
    }();
    return files;
}

// The game clock of each machine's run starts past the end of every earlier
// run's and the wait of a shot held back then for news of its weapon, so that
// none outlives its run.
uint32_t gClockBase = 0;
constexpr uint32_t kClockPerRun = (uint32_t)kMaxRecords * kStep + DREVNETTHING_HELD_BACK_MS + 1;

void DefineBins()
{
    const drevThingRec* cut = drevTemplate_LoadByName("+cut");
    drevInventory_DefineBin(kBinUnarmed, nullptr, "unarmed", 0, 1, DREVBIN_WEAPON);
    drevInventory_DefineBin(kBinBlade, gBladeScript.Naming(cut ? cut->index : -1), "blade", 0, 1, DREVBIN_WEAPON);
    drevInventory_DefineBin(kBinBow, gBowScript.Naming(kShotTemplate), "crossbow", 0, 1, DREVBIN_WEAPON);
    drevInventory_DefineBin(kBinBolts, nullptr, "bolts", 0, 100, DREVBIN_BACKPACK);
    drevInventory_DefineBin(kBinShields, nullptr, "shields", 0, 200, 0);
}

uint32_t SlotId(int n)
{
    const uint32_t ids[kNumSlots] = {gHostId, gPeers[kMember].playerId, gPeers[kCid].playerId,
                                     gPeers[kWall].playerId};
    return ids[n];
}

// The session's players in their slots, as their joins left them: every
// player holds the blade, Ash and Cid the crossbow they walked over, and the
// machine has told what it speaks for of them.
void SeatPlayers(int local)
{
    static const char16_t* const kNames[kNumSlots] = {u"Ash", u"Birch", u"Cid", u"Wall"};
    constexpr drevBinState kHeld{1.0f, 0.0f, DREVBINSTATE_AVAILABLE, -1.0f, -1.0f, -1.0f};
    constexpr drevBinState kLost{0.0f, 0.0f, 0, -1.0f, -1.0f, -1.0f};
    for (int n = 0; n < kNumSlots; n++)
        if (!drevPlayer_JoinSlot(n, (int)SlotId(n)))
            __builtin_trap();
    drevPlayer_MakeLocal(local);
    for (int n = 0; n < kNumSlots; n++) {
        drevPlayerRec& p = drevPlayer_aPlayers[n];
        memset(p.name, 0, sizeof p.name);
        memcpy(p.name, kNames[n], std::char_traits<char16_t>::length(kNames[n]) * sizeof(char16_t));
        p.kills = p.killed = p.suicides = p.score = 0;
        for (drevBinState& s : p.aBins)
            s = kLost;
        p.aBins[kBinBlade] = kHeld;
        if (n == kAshSlot || n == kCidSlot)
            p.aBins[kBinBow] = kHeld;
    }
    const uint32_t outputs = drevNetMsg_outputMask;
    drevNetMsg_outputMask = 0;
    for (int n = 0; n < kNumSlots; n++)
        drevInventory_TellWeapons(drevPlayer_aPlayers[n].thing);
    drevNetMsg_outputMask = outputs;
    qxPlayer_InitLevelPlayers();
}

// The message layer afresh, the game layer's handlers with it: a machine's
// run starts with no sequence of the last one remembered.
void RestartMessages()
{
    drevNetMsg_Shutdown();
    drevNetMsg_Startup();
    qxBlade_Startup();
}

void OpenLevel(int local)
{
    genText_MemClear();
    for (const auto& [path, bytes] : Files())
        genText_MemPut(path, bytes);
    RestartMessages();
    if (!drevMain_OpenMultiplayerLevel("fuzz.qxl"))
        __builtin_trap();
    DefineBins();
    SeatPlayers(local);
    gClockBase += kClockPerRun;
    drevMain_SetGameTime(gClockBase);
}

void CloseLevel()
{
    qxPlayer_FreeAllInfos();
    drevMain_CloseLevel();
}

void Step()
{
    gNow += kStep;
    drevMain_StepClock(kStep);
}

// ---- The checks ----------------------------------------------------------------------------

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

// Either machine holds together whatever came.
void CheckMachine()
{
    for (int n = 0; n < DREVPLAYER_MAX; n++) {
        const drevPlayerRec& p = drevPlayer_aPlayers[n];
        if (!(p.flags & DREVPLAYER_IN_USE))
            continue;
        if (!drevMulti_IsPrintableName(p.name, DREVPLAYER_NAME_SIZE))
            __builtin_trap();
        if (p.netId != 0 && p.netId == (int)gPeers[kOutsider].playerId)
            __builtin_trap();
    }
    if (drevNetMsg_NumQueued(1) < 0 || drevNetMsg_NumQueued(1) > DREVNETMSG_SMALL_QUEUE ||
        drevNetMsg_NumQueued(0) < 0 || drevNetMsg_NumQueued(0) > DREVNETMSG_LARGE_QUEUE)
        __builtin_trap();
    fuzzWorld_CheckThingPool(drevMain_pCurrentWorld);
    CheckThings();
}

// The host's player stands where it stood: no peer speaks for it.
rendVector3 gHostPlace;

void CheckHost()
{
    const drevPlayerRec& host = drevPlayer_aPlayers[kAshSlot];
    if (host.netId != (int)gHostId || !(host.flags & DREVPLAYER_IN_USE) || std::u16string(host.name) != u"Ash")
        __builtin_trap();
    if (gPeers[kOutsider].bytesReceived > gPeers[kOutsider].bytesSent)
        __builtin_trap(); // an address that never showed it receives is sent no more than it sent
    CheckMachine();
    const drevThingRec* own = host.thing;
    if (!own || !fuzzSession_Same(own->position, gHostPlace))
        __builtin_trap();
}

// Whether Wall's record changed something of its own: its player moved, or a thing of its numbering came.
bool ChangedOwn(const fuzzMachineView& was, const fuzzMachineView& is)
{
    if (!fuzzSession_Same(was.things[kWallThing].pos, is.things[kWallThing].pos))
        return true;
    for (size_t i = 0; i < was.things.size() && i < is.things.size(); i++)
        if (is.things[i].live && drevThing_NetIdMaker(is.things[i].netId) == kWallSlot &&
            !(was.things[i].live && was.things[i].netId == is.things[i].netId))
            return true;
    return false;
}

// Wall on one machine. Its room is walled off until its player dies and
// rises again at a player start elsewhere, as a fallen player may: from then
// on it reaches what the others reach, and its records are no longer guarded.
struct WallWatch {
    bool bLoose = false;
};

// What a machine held before one of Wall's records.
struct WallBefore {
    fuzzMachineView view;
    bool bDead = false;
};

drevThingRec* WallsPlayer() { return drevPlayer_aPlayers[kWallSlot].thing; }

void BeforeWall(WallBefore* before)
{
    const drevThingRec* wall = WallsPlayer();
    fuzzSession_Fill(&before->view, drevMain_pCurrentWorld);
    before->bDead = wall && (wall->flags & DREVTHING_DEAD);
}

// The thing stands on a player start of its sector, as a player that rises again does.
bool AtStart(const drevThingRec* thing)
{
    for (const drevPlayerRec& start : drevPlayer_aPlayers) {
        const rendVector3& at = start.spawnFrame.pos;
        const float dx = at.x - thing->position.x, dy = at.y - thing->position.y, dz = at.z - thing->position.z;
        if (start.spawnSector && start.spawnSector == thing->sector && dx * dx + dy * dy + dz * dz <= 0.01f)
            return true;
    }
    return false;
}

// What Wall's things make in play: the blade's cut, and the pack its player
// leaves where it falls. It holds no other weapon, and neither its player's
// template nor its class script makes anything.
bool WallMakes(const drevThingRec* tmpl)
{
    return tmpl && (strcmp(tmpl->name, "+cut") == 0 || strcmp(tmpl->name, "+backpack") == 0);
}

// A thing of Wall's numbering that is not what its things make, or stands
// outside its room, which its things never leave; empty when there is none.
std::string StrayThing()
{
    const drevWorldRec* world = drevMain_pCurrentWorld;
    for (int i = 0; world && i < world->numThings; i++) {
        const drevThingRec& t = world->aThings[i];
        if (t.type == DREVTHING_FREE || drevThing_NetIdMaker(t.netId) != kWallSlot)
            continue;
        char line[160];
        if (!WallMakes(t.templateThing)) {
            snprintf(line, sizeof line, "thing %d (id 0x%x) of its numbering is a \"%s\", which its things do not make",
                     i, t.netId, t.templateThing ? t.templateThing->name : "");
            return line;
        }
        if (!t.sector || (int)t.sector->index != kWallSector) {
            snprintf(line, sizeof line, "thing %d (id 0x%x) of its numbering stands outside its room", i, t.netId);
            return line;
        }
    }
    return "";
}

[[noreturn]] void Fail(const char* machine, const std::string& why)
{
    fprintf(stderr, "fuzz_session: a record of Wall's changed on %s: %s\n", machine, why.c_str());
    __builtin_trap();
}

// The player slots as the host's player list tells of them: a name of at
// most 15 narrow characters, the team a byte and the scores 16 bits.
void AsListed(const fuzzPlayerView* slots, fuzzPlayerView* listed)
{
    for (int n = 0; n < DREVPLAYER_MAX; n++) {
        fuzzPlayerView v = slots[n];
        char narrow[16];
        stdUtil_WideToChar(narrow, v.name, sizeof narrow);
        memset(v.name, 0, sizeof v.name);
        stdUtil_CharToWide(v.name, narrow, DREVPLAYER_NAME_SIZE);
        v.team = (uint8_t)v.team;
        v.kills = (int16_t)v.kills;
        v.killed = (int16_t)v.killed;
        v.suicides = (int16_t)v.suicides;
        v.score = (int16_t)v.score;
        listed[n] = v;
    }
}

// What changed of what is not Wall's while one of its records was handled
// names itself in a line, then traps. Answers whether Wall changed something
// of its own: its player moved, or a thing of its numbering came.
bool AfterWall(const WallBefore& before, WallWatch* watch, const char* machine,
               const fuzzPlayerView* hostsWord = nullptr, fuzzPlayerView* players = nullptr)
{
    if (watch->bLoose)
        return false;
    const drevThingRec* wall = WallsPlayer();
    if (wall && wall->sector && (int)wall->sector->index != kWallSector) {
        if (!before.bDead || !AtStart(wall))
            Fail(machine, "its player left its room other than by rising again at a start");
        watch->bLoose = true;
        return false;
    }
    if (const std::string why = StrayThing(); !why.empty())
        Fail(machine, why);
    const bool rose = before.bDead && wall && !(wall->flags & DREVTHING_DEAD);
    static fuzzMachineView after;
    fuzzSession_Fill(&after, drevMain_pCurrentWorld);
    const std::string why = fuzzSession_Compare(before.view, after, {kWallThing, kWallSlot, rose, hostsWord});
    if (!why.empty())
        Fail(machine, why);
    if (players)
        AsListed(after.players, players);
    return ChangedOwn(before.view, after);
}

// The things of Wall's numbering a machine holds: (network id, template index).
using ThingSet = std::multiset<std::pair<uint32_t, int>>;
ThingSet WallsThings()
{
    ThingSet out;
    const drevWorldRec* world = drevMain_pCurrentWorld;
    for (int i = 0; world && i < world->numThings; i++) {
        const drevThingRec& t = world->aThings[i];
        if (t.type != DREVTHING_FREE && drevThing_NetIdMaker(t.netId) == kWallSlot)
            out.insert({t.netId, t.templateThing ? t.templateThing->index : -1});
    }
    return out;
}

// ---- Run 1: the host --------------------------------------------------------------------

// One record of the input as the host handled it: whether Wall sent it, and
// what Cid's socket was sent meanwhile (sender, body).
struct Group {
    bool byWall = false;
    bool bGuarded = false; // Wall was still walled off on the host
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> data;
    std::vector<fuzzPlayerView> hostsWord; // of Wall's records: the slots as the host's player list tells of them
};

void ResetRefusals()
{
    gRefused = gRefusedWildFloat = gRefusedNotOwn = gRefusedUnheld = gRefusedUngranted = gRefusedWorld =
        gRefusedFar = false;
    gWallRefused = 0;
}

void NoteWallAims()
{
    for (size_t k = 0; k < std::size(kWallRefusals); k++)
        kWallRefusals[k].second->Reached((gWallRefused >> k) & 1);
}

// One record sent by a peer and handled by the host.
void HostRecord(const uint8_t* body, size_t take, uint8_t pick, Group* group, WallWatch* watch)
{
    const int sender = (pick & 0x3F) % kNumSenders;
    Peer& peer = gPeers[sender];
    stdNetDatagram m{};
    m.kind = STDNET_MSG_DATA;
    m.from = peer.playerId;
    m.to = (pick & 0x80) ? 0 : (pick & 0x40) ? gPeers[kCid].playerId : gHostId;
    m.payload = body;
    m.payloadSize = (int)std::min(take, (size_t)STDNET_MAX_MESSAGE);
    const bool byMember = sender == kMember, byWall = sender == kWall;
    group->byWall = byWall;
    const int id = take >= 2 ? body[0] | (body[1] << 8) : -1;
    drevThingRec* member = drevPlayer_aPlayers[kBirchSlot].thing;
    const rendVector3 memberWas = member ? member->position : rendVector3{};
    const bool memberHadBow = drevInventory_HoldsWeapon(member, kBinBow) != 0;
    const std::vector<float> worldWas = fuzzSession_WorldView(drevMain_pCurrentWorld);
    static WallBefore was;
    if (byWall)
        BeforeWall(&was);
    ResetRefusals();
    Send(peer, m);
    Step();
    Acknowledge();
    for (int i = 0; i < 4; i++)
        gReceived.Reached(drevNetMsg_ProcessIncoming() > 0);
    drevMulti_Tick(kStep);
    gAnswered.Reached(Drain(gPeers[kCid], STDNET_MSG_DATA, nullptr, &group->data));
    CheckHost();
    // A member's word of a sector, surface or animation changes nothing, and
    // its word of its own weapons never gives it the crossbow the host did not grant.
    const bool worldRecord = id == DREVNETMSG_SECTORFLAGS || id == DREVNETMSG_SURFACESTATE ||
                             id == DREVNETMSG_ANIMSTATE || id == DREVNETMSG_SECTORSTATE;
    if (!byWall && worldRecord && fuzzSession_WorldView(drevMain_pCurrentWorld) != worldWas)
        __builtin_trap();
    if (byMember && id == DREVNETMSG_BINSTATE && !memberHadBow && drevInventory_HoldsWeapon(member, kBinBow))
        __builtin_trap();
    if (byWall) {
        group->hostsWord.resize(DREVPLAYER_MAX);
        gWallOwn.Reached(AfterWall(was, watch, "the host", nullptr, group->hostsWord.data()));
        group->bGuarded = !watch->bLoose;
        NoteWallAims();
    }
    gWildFloat.Reached(byMember && gRefusedWildFloat);
    gNotItsOwn.Reached(byMember && gRefusedNotOwn);
    gUnheldShot.Reached(byMember && gRefusedUnheld);
    gUngranted.Reached(byMember && gRefusedUngranted);
    gWorld.Reached(byMember && gRefusedWorld);
    gFarTrigger.Reached(byMember && gRefusedFar);
    gTrigger.Reached(byMember && id == DREVNETMSG_COGMESSAGE && !gRefused);
    gOwnMoved.Reached(byMember && member && member == drevPlayer_aPlayers[kBirchSlot].thing &&
                      (member->position.x != memberWas.x || member->position.y != memberWas.y));
    gRenamed.Reached(std::u16string(drevPlayer_aPlayers[kBirchSlot].name) != u"Birch");
    for (int i : {kMember, kStranger, kOutsider, kWall})
        gAnswered.Reached(Drain(gPeers[i], STDNET_MSG_DATA));
}

// ---- Run 2: Cid's machine ----------------------------------------------------------------

// The datagrams Cid's machine has yet to take, as its transport would give them.
std::deque<std::pair<uint32_t, std::vector<uint8_t>>> gCidInbox;

int ReceiveAtCid(drevNetMsgRec* msg)
{
    while (!gCidInbox.empty()) {
        const auto [from, body] = gCidInbox.front();
        gCidInbox.pop_front();
        if (drevMulti_AcceptRaw(msg, from, body.data(), (int)body.size()))
            return 1;
    }
    return 0;
}

// What becoming Cid's machine changes, put back afterwards.
struct HostState {
    drevMultiState multi;
    int bHost, hostId, bSessionOver;
    uint32_t modeFlags, listTimeMs, timeLimitMs;
    int32_t scoreLimit, teamScores[5];
    drevMultiCalls multiCalls;
    drevNetMsgCalls msgCalls;
};

HostState TakeHostState()
{
    HostState s{drevMulti_state, drevMulti_bHost, drevMulti_hostId, drevMulti_bSessionOver, drevMulti_modeFlags,
                drevMulti_listTimeMs, drevMulti_timeLimitMs, drevMulti_scoreLimit, {}, drevMulti_calls,
                drevNetMsg_calls};
    memcpy(s.teamScores, drevMulti_aTeamScores, sizeof s.teamScores);
    return s;
}

void PutBackHostState(const HostState& s)
{
    drevMulti_state = s.multi;
    drevMulti_bHost = s.bHost;
    drevMulti_hostId = s.hostId;
    drevMulti_bSessionOver = s.bSessionOver;
    drevMulti_modeFlags = s.modeFlags;
    drevMulti_listTimeMs = s.listTimeMs;
    drevMulti_timeLimitMs = s.timeLimitMs;
    drevMulti_scoreLimit = s.scoreLimit;
    memcpy(drevMulti_aTeamScores, s.teamScores, sizeof s.teamScores);
    drevMulti_calls = s.multiCalls;
    drevNetMsg_calls = s.msgCalls;
}

// Cid's machine takes what the host sent it, record by record; it sends
// nothing anybody hears.
ThingSet RunCid(const std::vector<Group>& groups)
{
    static stdNetState* cidTransport = stdNet_NewState();
    const HostState host = TakeHostState();
    stdNet_SwapState(cidTransport);
    drevMulti_state.bTransportHost = 0;
    drevMulti_bHost = 0;
    drevMulti_SetOwnId((int)gPeers[kCid].playerId);
    drevNetMsg_calls.hostNetId = [] { return (int)gHostId; };
    drevMulti_calls.receiveRaw = ReceiveAtCid;
    drevMulti_calls.sendRaw = [](drevNetMsgRec*, int) { return 1; };
    OpenLevel(kCidSlot);
    WallWatch watch;
    for (const Group& group : groups) {
        // Once Wall has risen elsewhere on the host, what the host tells of it is no longer Wall's doing alone.
        watch.bLoose |= group.byWall && !group.bGuarded;
        static WallBefore was;
        if (group.byWall)
            BeforeWall(&was);
        ResetRefusals();
        gCidInbox.assign(group.data.begin(), group.data.end());
        Step();
        for (size_t i = 0; i < group.data.size() && !gCidInbox.empty(); i++)
            gCidTook.Reached(drevNetMsg_ProcessIncoming() > 0);
        gCidInbox.clear();
        drevMulti_Tick(kStep);
        CheckMachine();
        if (group.byWall) {
            AfterWall(was, &watch, "Cid's machine", group.hostsWord.data());
            NoteWallAims();
        }
    }
    const auto things = WallsThings();
    CloseLevel();
    stdNet_SwapState(cidTransport);
    PutBackHostState(host);
    return things;
}

void Start()
{
    fuzzSupport_Start([](stdPlatformHooks* hooks) { hooks->printWarning = Warned; });
    stdWinUtil_SetAppGuid(kApp);
    platClock_SetSource(Now);
    platNet_FakeEnable(true);
    drevMain_RegisterGameHooks();
    if (drevMain_Startup(stdPlatform_pHS) != 1)
        __builtin_trap();
    // The game layer's messages, without its episode.
    qxBlade_calls.openEpisode = [](const char*) { qxMainState_state.episode.count = 0; };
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
    Files();
}

} // namespace

FUZZ_TARGET(data, size)
{
    static const bool started = (Start(), true);
    (void)started;
    // Birch, the stranger, Wall and Cid stay members of the transport.
    for (int i : {kMember, kStranger, kWall, kCid})
        if (!gPeers[i].playerId || !Listed(gPeers[i].playerId))
            gPeers[i].playerId = JoinTransport(gPeers[i]);
    for (int i : {kMember, kStranger, kWall, kCid})
        if (!gPeers[i].playerId)
            __builtin_trap();
    gPeers[kOutsider].playerId = gPeers[kCid].playerId + 1000; // a player id nobody was given
    OpenLevel(kAshSlot);
    for (int n = 0; n < kNumSlots; n++)
        if (!drevPlayer_aPlayers[n].thing)
            __builtin_trap();
    gHostPlace = drevPlayer_aPlayers[kAshSlot].thing->position;
    std::vector<Group> groups;
    WallWatch watch;
    bool wallToAll = true;
    size_t pos = 0;
    while (pos + 3 <= size && groups.size() < kMaxRecords) {
        const uint8_t pick = data[pos];
        const size_t n = data[pos + 1] | (data[pos + 2] << 8);
        pos += 3;
        const size_t take = n < size - pos ? n : size - pos;
        groups.emplace_back();
        HostRecord(data + pos, take, pick, &groups.back(), &watch);
        if (groups.back().byWall)
            wallToAll &= (pick & 0x80) != 0;
        pos += take;
    }
    const auto hostHolds = WallsThings();
    CloseLevel();
    const auto cidHolds = RunCid(groups);
    // Both machines heard all Wall said: they agree on what it made.
    if (wallToAll && hostHolds != cidHolds) {
        fprintf(stderr, "fuzz_session: the host holds %zu things of Wall's numbering, Cid's machine %zu\n",
                hostHolds.size(), cidHolds.size());
        __builtin_trap();
    }
    return 0;
}
