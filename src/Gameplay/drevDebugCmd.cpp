/*
 * Provides the game's debug console commands, from session tools such as player lists, ping, kick
 * and tick rate to developer tools for cogs, AI, memory, materials, movement and debug flags.
 * drevDebugCmd_Register walks drevDebugCmd_aTable and hands each entry's handler, name and
 * argument to the console, skipping developer entries unless the developer debug bit is set. Each
 * handler gets the rest of the typed line and parses it with FirstWord, ParseInt or ParseFloats.
 * Handlers act on the current world, its view thing or the multiplayer session, and report through
 * Printf or wide string-table text. All on/off commands share drevDebugCmd_ToggleFlag, whose
 * console argument ToggleWord turns into a flag word and bit.
 */
#include "Gameplay/drevDebugCmd.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Ai/drevAI.h"
#include "Cog/drevCog.h"
#include "Engine/drevEvent.h"
#include "Engine/drevIntersect.h"
#include "Engine/drevRender.h"
#include "Engine/drevState.h"
#include "Gameplay/drevConsole.h"
#include "Gameplay/drevInventory.h"
#include "Gameplay/drevPlayer.h"
#include "Gameplay/drevPlayerAction.h"
#include "General/stdCore.h"
#include "General/stdMemory.h"
#include "General/stdUtil.h"
#include "General/stdWFormat.h"
#include "Net/drevMulti.h"
#include "Render/rendMaterial.h"
#include "Render/rendMatrix.h"
#include "Win95/stdDisplay.h"
#include "Win95/stdNet.h"
#include "World/drevSector.h"
#include "World/drevStrings.h"
#include "World/drevSurface.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"

namespace {

// Size of every narrow and wide line buffer here, so Printf and the formatted wide lines are cut
// to 255 characters plus the terminator.
constexpr int kLine = 256;
// Size of the name buffers, so a typed or player name longer than 31 characters is cut to its
// first 31.
constexpr int kNameChars = 32;
// Fly keeps these two physics bits opposite: turning flying on clears gravity, and turning it off
// sets gravity.
constexpr uint32_t kFlying = 0x2000;
constexpr uint32_t kGravity = 0x1;
// Bit in a player's actor typeFlags that toggle argument 5 flips.
constexpr uint32_t kInvulnerable = 0x8;

// The format attribute makes GCC and Clang check each call's arguments against its format string.
void Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Printf(const char* format, ...)
{
    char line[kLine];
    va_list args;
    va_start(args, format);
    // vsnprintf always terminates the buffer and cuts longer output rather than overflowing it.
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    drevConsole_Print(line);
}

// Typed text reaches the output only as a "%s" argument.
void PrintWideKey(const char* key) { drevConsole_PrintWide(drevStrings_Get(key)); }

// Copies at most size - 1 characters and always terminates, so size must be at least 1. A null
// text yields an empty string.
void CopyWide(char16_t* out, size_t size, const char16_t* text)
{
    size_t n = 0;
    for (; text && text[n] && n + 1 < size; n++)
        out[n] = text[n];
    out[n] = 0;
}

void Narrow(char* out, size_t size, const char16_t* text) { stdUtil_WideToChar(out, text ? text : u"", size); }

// The first word of the rest of a line, or null.
const char* FirstWord(char* rest, char* word, size_t size)
{
    if (!rest)
        return nullptr;
    // Skips leading blanks and commas, then measures up to the next separator or line end. For
    // example, " ,abc def" gives "abc". A word longer than size - 1 is cut, so with size 16 a
    // 20-letter word keeps its first 15.
    rest += strspn(rest, ", \t");
    const size_t n = strcspn(rest, ", \t\r\n");
    if (n == 0)
        return nullptr;
    const size_t kept = std::min(n, size - 1);
    memcpy(word, rest, kept);
    word[kept] = 0;
    return word;
}

// Accepts only a base-10 number that fills the whole word or is followed by a separator, so "12x"
// fails and "12 34" gives 12. A null text fails, so callers can pass FirstWord's result directly.
// *out is left untouched on failure.
bool ParseInt(const char* text, long* out)
{
    if (!text)
        return false;
    char* end = nullptr;
    errno = 0;
    const long v = strtol(text, &end, 10);
    if (end == text || errno == ERANGE || (*end && !strchr(", \t\r\n", *end)))
        return false;
    *out = v;
    return true;
}

// Up to max floats separated by blanks or commas; stops at the first that is no number.
int ParseFloats(const char* text, float* out, int max)
{
    int n = 0;
    while (text && n < max) {
        text += strspn(text, ", \t");
        if (!*text)
            break;
        char* end = nullptr;
        const float v = strtof(text, &end);
        // Infinite, NaN and trailing-garbage tokens end parsing, so "1, 2.5 x" returns 2 with out
        // holding 1 and 2.5.
        if (end == text || !std::isfinite(v) || (*end && !strchr(", \t\r\n", *end)))
            break;
        out[n++] = v;
        text = end;
    }
    return n;
}

// The thing the current world views from, or null when no world is loaded.
drevThingRec* Focus()
{
    return drevMain_pCurrentWorld ? drevMain_pCurrentWorld->viewThing : nullptr;
}

bool InSession() { return (drevGameState[DREVGAME_SESSION] & DREVGAME_MULTIPLAYER) != 0; }

// --- session commands -------------------------------------------------------

int Players(drevConsoleCmd*, char*)
{
    // The slot count is printed as the maximum. Slots whose info cannot be read are skipped, but
    // the other slots keep their own index.
    Printf("Maxplayers = %d", drevPlayer_numPlayers);
    for (int i = 0; i < drevPlayer_numPlayers; i++) {
        const char16_t* name = nullptr;
        uint32_t flags = 0;
        int netId = 0;
        if (!drevPlayer_GetSlotInfo(i, &name, &flags, &netId))
            continue;
        char narrow[kNameChars];
        Narrow(narrow, sizeof narrow, name);
        Printf("Player %d:  Name: %s  Flags: %x  ID: %x", i, narrow, flags, (unsigned)netId);
    }
    return 1;
}

int Coords(drevConsoleCmd*, char*)
{
    drevThingRec* thing = Focus();
    if (!thing) {
        Printf("No world.");
        return 1;
    }
    if (!thing->sector) {
        Printf("Thing is not in world");
        return 1;
    }
    rendVector3 pyr;
    rendMatrix_ExtractAngles(&thing->orient, &pyr);
    // The DREVWORLD_STATIC_INDEX bits are masked out of the printed sector number.
    Printf("Pos: (%.2f, %.2f, %.2f) PYR: (%.2f, %.2f, %.2f) Sector: %d.", thing->position.x, thing->position.y,
           thing->position.z, pyr.x, pyr.y, pyr.z, (int)(thing->sector->index & ~(uint32_t)DREVWORLD_STATIC_INDEX));
    return 1;
}

int Ping(drevConsoleCmd*, char* rest)
{
    // Outside a multiplayer session this returns 0 and prints nothing.
    if (!InSession())
        return 0;
    char word[kNameChars];
    const char* name = FirstWord(rest, word, sizeof word);
    // With no name, the ping goes to player 0. Otherwise the name is widened and looked up, and an
    // unknown name is reported.
    if (!name) {
        drevMulti_SendPing(0);
        return 1;
    }
    char16_t wide[kNameChars];
    stdUtil_CharToWide(wide, name, kNameChars);
    const int player = drevPlayer_FindByName(wide);
    if (player < 0) {
        Printf("Player %s not found", name);
        return 1;
    }
    drevMulti_SendPing(player);
    return 1;
}

// Folds only ASCII A–Z to lower case by adding 32, so other letters must match exactly. Returns
// true only when both strings end at the same place.
bool SameNameIgnoringCase(const char16_t* a, const char16_t* b)
{
    for (;; a++, b++) {
        char16_t x = *a, y = *b;
        if (x >= u'A' && x <= u'Z')
            x = (char16_t)(x + 32);
        if (y >= u'A' && y <= u'Z')
            y = (char16_t)(y + 32);
        if (x != y)
            return false;
        if (!x)
            return true;
    }
}

int Kick(drevConsoleCmd*, char* rest)
{
    char word[kNameChars];
    const char* name = FirstWord(rest, word, sizeof word);
    // Refuses with 0 unless a session is running, this machine is host and a name was typed.
    if (!InSession() || !drevMulti_bHost || !name)
        return 0;
    char16_t wide[kNameChars];
    stdUtil_CharToWide(wide, name, kNameChars);
    // Every slot whose flags carry bit 0x1 and whose name matches is kicked, so duplicate names
    // are all removed.
    for (int i = 0; i < drevPlayer_numPlayers; i++) {
        const char16_t* playerName = nullptr;
        uint32_t flags = 0;
        int netId = 0;
        if (!drevPlayer_GetSlotInfo(i, &playerName, &flags, &netId) || !(flags & 0x1) || !playerName ||
            !SameNameIgnoringCase(playerName, wide))
            continue;
        char narrow[kNameChars];
        Narrow(narrow, sizeof narrow, playerName);
        Printf("Kicked %s", narrow);
        char16_t chat[kLine];
        // The chat announcement is sent before the kick for each matched player.
        stdWFormat_Format(chat, kLine, u"%s has been Kicked.", {playerName});
        drevMulti_SendChat(chat, -1, drevPlayer_localNum);
        drevMulti_SendKick(netId);
    }
    return 1;
}

int Tick(drevConsoleCmd*, char* rest)
{
    if (!InSession())
        return 0;
    char word[16];
    long rate = 0;
    const char* text = FirstWord(rest, word, sizeof word);
    // No argument, an unparsable word or 0 all leave rate at 0, which only prints the current
    // rate. For example, "tick abc" reports without changing anything.
    if (text && !ParseInt(text, &rate))
        rate = 0;
    if (rate == 0) {
        Printf("Current tick rate is %d msec", (int)drevMulti_tickRateMs);
        return 1;
    }
    if (rate < (long)DREVDEBUGCMD_MIN_TICK_MS || rate > (long)DREVDEBUGCMD_MAX_TICK_MS) {
        Printf("New tick is out of range");
        return 0;
    }
    // The new rate is stored, then passed to drevEvent_RegisterType together with
    // drevMulti_KeepAlive.
    drevMulti_tickRateMs = (uint32_t)rate;
    drevEvent_RegisterType(2, drevMulti_KeepAlive, drevMulti_tickRateMs, 1);
    return 1;
}

int Session(drevConsoleCmd*, char*)
{
    if (!InSession())
        return 0;
    // Refreshes the network player list before reading its count and ids.
    stdNet_EnumPlayers(0);
    Printf("%d players in session", stdNet_numPlayers);
    for (int i = 0; i < stdNet_numPlayers; i++) {
        const char16_t* name = u"";
        for (int p = 0; p < drevPlayer_numPlayers; p++) {
            const char16_t* slotName = nullptr;
            uint32_t flags = 0;
            int netId = 0;
            // Each network player is matched to a local slot by id. Players with no matching slot
            // print an empty name.
            if (drevPlayer_GetSlotInfo(p, &slotName, &flags, &netId) && (uint32_t)netId == stdNet_aPlayers[i].id &&
                slotName) {
                name = slotName;
                break;
            }
        }
        char narrow[kNameChars];
        Narrow(narrow, sizeof narrow, name);
        Printf("Player %x (%s) is in the session", stdNet_aPlayers[i].id, narrow);
    }
    return 1;
}

// --- developer commands -----------------------------------------------------

// The cog of the level named by the rest's number, or null after saying why.
drevCogRec* CogFromArgument(char* rest, const char* noWorld)
{
    // Each failure prints its reason and returns null. Callers then return 1. For example, "3"
    // returns &aCogs[3] only when numCogs is above 3.
    drevWorldRec* world = drevMain_pCurrentWorld;
    if (!world) {
        Printf("%s", noWorld);
        return nullptr;
    }
    char word[16];
    const char* text = FirstWord(rest, word, sizeof word);
    long n = 0;
    if (!text || !ParseInt(text, &n)) {
        Printf("syntax error.");
        return nullptr;
    }
    if (n < 0 || n >= world->numCogs) {
        Printf("cog id out of range.");
        return nullptr;
    }
    return &world->aCogs[n];
}

int CogTrace(drevConsoleCmd*, char* rest)
{
    drevCogRec* cog = CogFromArgument(rest, "no world open.");
    if (!cog)
        return 1;
    // XOR flips the bit, so each call toggles trace and the message reports the new state.
    cog->flags ^= DREVCOG_FLAG_TRACE;
    Printf("%s", (cog->flags & DREVCOG_FLAG_TRACE) ? "Cog trace enabled." : "Cog trace disabled.");
    return 1;
}

int CogPause(drevConsoleCmd*, char* rest)
{
    drevCogRec* cog = CogFromArgument(rest, "No world.");
    if (!cog)
        return 1;
    cog->flags ^= DREVCOG_FLAG_DISABLED;
    Printf("%s", (cog->flags & DREVCOG_FLAG_DISABLED) ? "Cog disabled." : "Cog enabled.");
    return 1;
}

int CogList(drevConsoleCmd*, char*)
{
    drevWorldRec* world = drevMain_pCurrentWorld;
    if (!world) {
        Printf("No world.");
        return 1;
    }
    Printf("World cogs = %d.", world->numCogs);
    for (int i = 0; i < world->numCogs; i++) {
        const drevCogRec* cog = &world->aCogs[i];
        char line[kLine];
        // snprintf returns the length it wanted, so each tag is appended only while that length
        // still fits. Long names are cut and the tags dropped instead of written past the buffer.
        int n = snprintf(line, sizeof line, "%d: %-16s %-16s ", i, cog->name,
                         cog->script ? cog->script->name : "");
        if (n > 0 && (size_t)n < sizeof line && (cog->flags & DREVCOG_FLAG_DISABLED))
            n += snprintf(line + n, sizeof line - (size_t)n, "(paused) ");
        if (n > 0 && (size_t)n < sizeof line && (cog->flags & DREVCOG_FLAG_TRACE))
            snprintf(line + n, sizeof line - (size_t)n, "(trace)  ");
        drevConsole_Print(line);
    }
    return 1;
}

int CogStatus(drevConsoleCmd*, char* rest)
{
    // A null rest is passed on as an empty string.
    drevCog_CogStatus(rest ? rest : "");
    return 1;
}

int AiStatus(drevConsoleCmd*, char* rest)
{
    drevAI_StatusCommand(rest ? rest : "");
    return 1;
}

int AiList(drevConsoleCmd*, char* rest)
{
    drevAI_ListCommand(rest ? rest : "");
    return 1;
}

int Fly(drevConsoleCmd*, char*)
{
    drevThingRec* thing = Focus();
    if (!thing) {
        Printf("No world.");
        return 1;
    }
    // Only things using physics movement carry the physics flags this toggles.
    if (thing->moveType != DREVTHING_MOVE_PHYSICS) {
        Printf("Not physics thing.");
        return 1;
    }
    uint32_t& flags = thing->physics.physflags;
    if (flags & kFlying) {
        flags = (flags & ~kFlying) | kGravity;
        PrintWideKey("FLYING_OFF");
    } else {
        flags = (flags | kFlying) & ~kGravity;
        PrintWideKey("FLYING_ON");
    }
    return 1;
}

int Mem(drevConsoleCmd*, char* rest)
{
    // Any non-empty argument reports the static world instead of the current one.
    const drevWorldRec* world = rest && *rest ? drevMain_pStaticWorld : drevMain_pCurrentWorld;
    if (!world) {
        Printf("No world.");
        return 1;
    }
    drevWorldMemStats bytes{}, counts{};
    drevWorld_GetMemoryStats(world, &bytes, &counts);
    // Word order of the report: materials, models, sounds, keyframes,
    // vertices, texture vertices, surfaces, sectors, scripts, cogs, adjoins.
    const int c = (int)counts.words[0];
    // Sounds print only a count.
    Printf("%5d Materials        %8d bytes.", c, (int)bytes.words[0]);
    Printf("%5d Models           %8d bytes.", (int)counts.words[1], (int)bytes.words[1]);
    Printf("%5d Sounds", (int)counts.words[2]);
    Printf("%5d Keyframes        %8d bytes.", (int)counts.words[3], (int)bytes.words[3]);
    Printf("%5d World Vertices   %8d bytes.", (int)counts.words[4], (int)bytes.words[4]);
    Printf("%5d World TexVerts   %8d bytes.", (int)counts.words[5], (int)bytes.words[5]);
    Printf("%5d Surfaces         %8d bytes.", (int)counts.words[6], (int)bytes.words[6]);
    Printf("%5d Sectors          %8d bytes.", (int)counts.words[7], (int)bytes.words[7]);
    Printf("%5d Cog Scripts\t\t%8d bytes.", (int)counts.words[8], (int)bytes.words[8]);
    Printf("%5d Cogs             %8d bytes.", (int)counts.words[9], (int)bytes.words[9]);
    Printf("%5d Adjoins          %8d bytes.", (int)counts.words[10], (int)bytes.words[10]);
    // The total sums words 0, 1, 3–7 and 10, leaving out sounds, scripts and cogs.
    const uint32_t total = bytes.words[0] + bytes.words[1] + bytes.words[3] + bytes.words[4] + bytes.words[5] +
                           bytes.words[6] + bytes.words[7] + bytes.words[10];
    Printf("Total Memory Used:   %8d bytes.", (int)total);
    Printf("(Total does not include sounds & cogs)");
    return 1;
}

int DynamicMem(drevConsoleCmd*, char*)
{
    // Prints the live allocation count, live bytes and peak bytes from the memory log.
    const stdMemoryLogInfo info = stdMemory_GetLogInfo();
    Printf("NumAllocs: %d TotalMemAlloc: %d bytes MaxMemAlloc: %d bytes", info.liveCount, (int)info.liveBytes,
           (int)info.peakBytes);
    return 1;
}

// Carries the platform hooks and the open file through the void pointer that stdMemory_ForEachLive
// hands to DumpLine.
struct DumpContext {
    stdPlatformHooks* hs;
    stdFile_t file;
};

// Called once per live allocation with its source file, line, size and allocation number. It
// writes one row to the dump file.
void DumpLine(const char* file, int line, size_t size, int number, void* context)
{
    const DumpContext* dump = static_cast<const DumpContext*>(context);
    dump->hs->filePrintf(dump->file, "%25s:  line %3d   %8d bytes   #%d\n", file, line, (int)size, number);
}

int MemDump(drevConsoleCmd*, char*)
{
    stdPlatformHooks* hs = stdPlatform_pHS;
    // Without hooks, without fileOpen, or when the open fails, this returns 0 and prints nothing.
    // "w+" replaces any earlier dump.
    stdFile_t file = hs && hs->fileOpen ? hs->fileOpen("memdump.txt", "w+") : 0;
    if (!file)
        return 0;
    const stdMemoryLogInfo info = stdMemory_GetLogInfo();
    hs->filePrintf(file, "Total Memory allocated: %d bytes   # Allocations: %d  Max Memory used: %d bytes\n\n",
                   (int)info.liveBytes, info.liveCount, (int)info.peakBytes);
    DumpContext dump = {hs, file};
    stdMemory_ForEachLive(DumpLine, &dump);
    hs->fileClose(file);
    Printf("Memory dump file 'memdump.txt' written.");
    return 1;
}

// Sums sizeInBytes over every non-null mip of every texture of the material.
int MaterialBytes(const rendMaterial* material)
{
    int bytes = 0;
    for (int t = 0; t < material->numTextures; t++)
        for (int m = 0; m < material->aTextures[t].numMips; m++)
            if (const tVBuffer* mip = material->aTextures[t].apMips[m])
                bytes += mip->format.sizeInBytes;
    return bytes;
}

int MatList(drevConsoleCmd*, char*)
{
    drevWorldRec* world = drevMain_pCurrentWorld;
    if (!world) {
        Printf("No world.");
        return 1;
    }
    struct Row {
        const rendMaterial* material;
        int faces, bytes, perFace;
    };
    std::vector<Row> rows;
    for (int i = 0; i < world->numMaterials; i++) {
        const rendMaterial* material = &world->aMaterials[i];
        int faces = 0;
        for (int s = 0; s < world->numSurfaces; s++)
            faces += world->aSurfaces[s].face.material == material;
        // Unused materials are left out, which also keeps the bytes-per-face division from
        // dividing by zero.
        if (faces == 0)
            continue;
        const int bytes = MaterialBytes(material);
        // Bytes per face uses integer division. For example, 1000 bytes over 3 faces gives 333.
        rows.push_back({material, faces, bytes, bytes / faces});
    }
    // Sorts ascending by bytes per face. stable_sort keeps table order among equal values.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.perFace < b.perFace; });
    for (const Row& r : rows)
        Printf("%-16s: %d faces, %d bytes, %d bytes/face.", r.material->name, r.faces, r.bytes, r.perFace);
    return 1;
}

int Warp(drevConsoleCmd*, char* rest)
{
    drevThingRec* thing = Focus();
    drevWorldRec* world = drevMain_pCurrentWorld;
    if (!thing || !world) {
        Printf("No world.");
        return 1;
    }
    if (!rest) {
        Printf("Format: WARP x y z");
        return 1;
    }
    float v[6];
    const int n = ParseFloats(rest, v, 6);
    // Fewer than three numbers returns 0 without a message. Four or five numbers keep the identity
    // orientation, and only six also set pitch, yaw and roll. For example, "warp 1 2 3 0 90 0".
    if (n < 3)
        return 0;
    rendMatrix34 orient = rendMatrix_identity34;
    if (n == 6) {
        const rendVector3 angles = {v[3], v[4], v[5]};
        rendMatrix_BuildRotate(&orient, &angles);
    }
    const rendVector3 pos = {v[0], v[1], v[2]};
    drevSectorRec* target = nullptr;
    // The first sector that holds the point, as a sphere of radius 0, wins.
    for (int i = 0; i < world->numSectors && !target; i++)
        if (drevIntersect_IsSphereInSector(&pos, 0.0f, &world->aSectors[i]))
            target = &world->aSectors[i];
    if (!target) {
        Printf("Position not in world");
        return 1;
    }
    // The thing leaves its attachment and its old sector before it is moved and linked into the
    // target sector.
    drevThing_Detach(thing);
    drevThing_LeaveSector(thing);
    drevThing_SetPosAndOrient(thing, &pos, &orient);
    drevThing_LinkToSector(thing, target, 1, 0);
    return 1;
}

int Activate(drevConsoleCmd*, char* rest)
{
    drevThingRec* thing = Focus();
    char word[16];
    long bin = -1;
    // A missing or non-numeric argument leaves quietly, because FirstWord returns null and
    // ParseInt rejects it.
    if (!thing || !ParseInt(FirstWord(rest, word, sizeof word), &bin))
        return 1;
    // Bin numbers come from typed text: only the inventory's 200 bins exist.
    if (bin < 0 || bin >= DREVDEBUGCMD_NUM_BINS)
        return 1;
    drevCogRec* cog = drevInventory_GetBinCog(thing, (int)bin);
    // A message goes out only when the bin has a cog and is available. It carries the bin number
    // and the thing's index.
    if (cog && drevInventory_IsAvailable(thing, (int)bin))
        drevCog_SendMessage(cog, DREVCOG_MSG_ACTIVATED, 0, (int)bin, 3, thing->index, 0);
    return 1;
}

int Jump(drevConsoleCmd*, char* rest)
{
    char word[16];
    long n = 0;
    // The typed number counts from 1, and n - 1 is passed, so "jump 1" asks for start 0. The
    // INT32_MAX bound keeps the cast to int in range.
    if (!drevPlayer_pLocalThing || !ParseInt(FirstWord(rest, word, sizeof word), &n) || n < 1 || n > INT32_MAX)
        return 1;
    drevPlayerAction_WarpToStart(drevPlayer_pLocalThing, (int)(n - 1));
    return 1;
}

int HelpCmd(drevConsoleCmd* cmd, char* rest) { return drevConsole_Help(cmd, rest); }

// The word and bit each toggle argument stands for.
uint32_t* ToggleWord(int argument, uint32_t* bit)
{
    static const uint32_t kDebugBits[8] = {DREVDEBUG_AI_OFF,       0, DREVDEBUG_PUPPETS_OFF, DREVDEBUG_TRACK_SHOTS,
                                           DREVDEBUG_NO_AI_SHOTS, 0, DREVDEBUG_NO_TARGET,   DREVDEBUG_SLOW_MOTION};
    if (argument < 0 || argument > 7)
        return nullptr;
    if (argument == 1) {
        *bit = DREVRENDER_OUTLINE;
        return &drevRender_flags;
    }
    if (argument == 5) {
        drevThingRec* thing = Focus();
        if (!thing || thing->type != DREVTHING_PLAYER)
            return nullptr;
        *bit = kInvulnerable;
        return &thing->actor.typeFlags;
    }
    *bit = kDebugBits[argument];
    return &drevGameState[DREVGAME_DEBUG];
}

} // namespace

// Each entry holds a command name, a developer-only flag, the argument the console hands back to
// the handler, and the handler. For toggles the argument is the ToggleWord index. "kick" and
// "boot" share one handler. The entry count must equal the array size declared in the header.
const drevDebugCmdEntry drevDebugCmd_aTable[DREVDEBUGCMD_NUM_ALWAYS + DREVDEBUGCMD_NUM_DEVELOPER] = {
    {"players", 0, 0, Players},
    {"coords", 0, 0, Coords},
    {"trackshots", 0, 3, drevDebugCmd_ToggleFlag},
    {"ping", 0, 0, Ping},
    {"kick", 0, 0, Kick},
    {"boot", 0, 0, Kick},
    {"tick", 0, 0, Tick},
    {"session", 0, 0, Session},
    {"help", 1, 0, HelpCmd},
    {"disableai", 1, 0, drevDebugCmd_ToggleFlag},
    {"notarget", 1, 6, drevDebugCmd_ToggleFlag},
    {"outline", 1, 1, drevDebugCmd_ToggleFlag},
    {"disablepuppet", 1, 2, drevDebugCmd_ToggleFlag},
    {"cogtrace", 1, 0, CogTrace},
    {"coglist", 1, 0, CogList},
    {"cogstatus", 1, 0, CogStatus},
    {"noaishots", 1, 4, drevDebugCmd_ToggleFlag},
    {"aistatus", 1, 0, AiStatus},
    {"ailist", 1, 0, AiList},
    {"fly", 1, 0, Fly},
    {"mem", 1, 0, Mem},
    {"dynamicmem", 1, 0, DynamicMem},
    {"memdump", 1, 0, MemDump},
    {"invul", 1, 5, drevDebugCmd_ToggleFlag},
    {"cogpause", 1, 0, CogPause},
    {"matlist", 1, 0, MatList},
    {"warp", 1, 0, Warp},
    {"activate", 1, 0, Activate},
    {"slowmo", 1, 7, drevDebugCmd_ToggleFlag},
    {"jump", 1, 0, Jump},
};

void drevDebugCmd_Register()
{
    // The developer bit is read once at registration, so setting it later registers nothing new.
    // Entries without the developer flag are always registered.
    const bool bDeveloper = (drevGameState[DREVGAME_DEBUG] & DREVDEBUG_DEVELOPER) != 0;
    for (const drevDebugCmdEntry& e : drevDebugCmd_aTable) {
        if (!e.bDeveloper || bDeveloper)
            drevConsole_RegisterCommand(e.handler, e.name, e.argument);
    }
}

int drevDebugCmd_ToggleFlag(drevConsoleCmd* cmd, char* rest)
{
    uint32_t bit = 0;
    uint32_t* word = ToggleWord(cmd->argument, &bit);
    // Returns 0 when the argument has no flag word, including invul without a player focus.
    if (!word)
        return 0;
    char text[8];
    // "on" or "1" sets the bit and "off" or "0" clears it. Any other word, or none, leaves the
    // flag as it is and only reports it.
    if (const char* arg = FirstWord(rest, text, sizeof text)) {
        if (!strcmp(arg, "on") || !strcmp(arg, "1"))
            *word |= bit;
        else if (!strcmp(arg, "off") || !strcmp(arg, "0"))
            *word &= ~bit;
    }
    char16_t name[DREVCONSOLE_NAME_SIZE];
    stdUtil_CharToWide(name, cmd->name, DREVCONSOLE_NAME_SIZE);
    // The string table may hand back one shared buffer: keep each text before the next look-up.
    char16_t format[kLine], state[kNameChars], line[kLine];
    CopyWide(format, kLine, drevStrings_Get("%s_IS_%s"));
    CopyWide(state, kNameChars, drevStrings_Get((*word & bit) ? "ON" : "OFF"));
    // The table's format text receives the widened command name and the ON or OFF text, in that
    // order.
    stdWFormat_Format(line, kLine, format, {name, state});
    drevConsole_PrintWide(line);
    return 1;
}
