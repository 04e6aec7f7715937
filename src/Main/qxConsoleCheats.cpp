// The cheat words typed into the HUD's text line. The words are kept only
// scrambled; a typed word is scrambled the same way and looked up.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "Engine/drevState.h"
#include "Gameplay/drevConsole.h"
#include "Gameplay/drevDebugCmd.h"
#include "Gameplay/drevInventory.h"
#include "Gameplay/drevPlayer.h"
#include "General/stdHashTable.h"
#include "General/stdScan.h"
#include "Main/qxCog.h"
#include "Main/qxConsole.h"
#include "Main/qxMainState.h"
#include "Main/qxStrings.h"
#include "World/drevThing.h"

// Turns a typed line into a cheat. The line's leading word is lowercased, scrambled with
// qxConsole_Scramble, written as a hex key and looked up in a hash table that qxConsole_AddCheats
// fills from the fixed kCheats records. qxConsole_StartupCheats must run first, because AddCheat
// does nothing without the table; qxConsole_ShutdownCheats frees the table and resets the count
// and the level-up cycle. Each handler does nothing inside a multiplayer session. Otherwise it
// works on the local player's inventory bins, the game state or the engine's own debug commands.
// qxConsole_numCheats counts the records inserted, at most QXCONSOLE_MAX_CHEATS.
int qxConsole_numCheats;

namespace {

constexpr uint8_t kScramble = 0x5a;
// The longest stored word; a key in gKeys needs two hex digits per byte plus a terminator, 21
// characters.
constexpr int kMaxWordBytes = 10;
constexpr int kHashBuckets = 64;

// Records handed to the table by address; they are filled in order as qxConsole_numCheats grows,
// and each one's key sits at the same index in gKeys.
drevConsoleCmd gCheats[QXCONSOLE_MAX_CHEATS];
// The table keeps the key's address, not a copy.
char gKeys[QXCONSOLE_MAX_CHEATS][2 * kMaxWordBytes + 1];
stdHashTableRec* gTable;
// Step of the LevelUp cycle: 0 until its first use, and 0 again after qxConsole_ShutdownCheats.
int gLevelUp;

// The key of a scrambled word in the table: its bytes in hex, so a zero
// byte cannot cut it short.
void KeyOf(const uint8_t* bytes, int length, char* key)
{
    static const char kHex[] = "0123456789abcdef";
    // key must hold 2 * length + 1 characters; byte 0xa7, for example, becomes "a7".
    for (int i = 0; i < length; i++) {
        key[2 * i] = kHex[bytes[i] >> 4];
        key[2 * i + 1] = kHex[bytes[i] & 15];
    }
    key[2 * length] = '\0';
}

// True in a multiplayer session; every handler below then does nothing but still reports 1.
bool InSession() { return (drevGameState[DREVGAME_SESSION] & DREVGAME_MULTIPLAYER) != 0; }

drevThingRec* Local() { return drevPlayer_pLocalThing; }

// SetBin and SetAvailable do nothing when there is no local player thing.
void SetBin(int bin, float amount)
{
    if (Local())
        drevInventory_SetBinAmount(Local(), bin, amount);
}

void SetAvailable(int bin)
{
    if (Local())
        drevInventory_SetAvailable(Local(), bin, 1);
}

void SetBins(std::initializer_list<int> bins, float amount)
{
    for (int bin : bins)
        SetBin(bin, amount);
}

// The rank is kept in bin 20 and is also passed to the cog layer when it has installed its hook.
void SetRank(int rank)
{
    SetBin(20, (float)rank);
    if (qxCog_calls.setRank)
        qxCog_calls.setRank(rank);
}

void Say(const char* key) { drevConsole_PrintWide(qxStrings_Get(key)); }

// Finds the engine debug command by exact name and runs its handler on this record and the rest of
// the line; returns 0 when no entry has that name.
int RunEngineCommand(const char* name, drevConsoleCmd* cmd, char* rest)
{
    for (const drevDebugCmdEntry& e : drevDebugCmd_aTable)
        if (!strcmp(e.name, name))
            return e.handler(cmd, rest);
    return 0;
}

// ---- the handlers

int DebugToggle(drevConsoleCmd* cmd, char* rest)
{
    // The record, with the argument copied from CheatDef::argument, is what
    // drevDebugCmd_ToggleFlag receives.
    if (!InSession())
        drevDebugCmd_ToggleFlag(cmd, rest);
    return 1;
}

int Fly(drevConsoleCmd* cmd, char* rest)
{
    if (!InSession())
        RunEngineCommand("fly", cmd, rest);
    return 1;
}

int Activate(drevConsoleCmd* cmd, char* rest)
{
    if (!InSession())
        RunEngineCommand("activate", cmd, rest);
    return 1;
}

int Jump(drevConsoleCmd* cmd, char* rest)
{
    if (!InSession())
        RunEngineCommand("jump", cmd, rest);
    return 1;
}

int Warp(drevConsoleCmd* cmd, char* rest)
{
    float x, y, z;
    // All three coordinates must parse, but the engine's warp command gets the whole rest of the
    // line, not the parsed values.
    if (!InSession() && rest && stdScan_Format(rest, "%f %f %f", &x, &y, &z) == 3)
        RunEngineCommand("warp", cmd, rest);
    return 1;
}

int EndLevel(drevConsoleCmd*, char*)
{
    if (!InSession())
        qxMainState_EndLevel(1);
    return 1;
}

int AllWeapons(drevConsoleCmd*, char*)
{
    if (InSession())
        return 1;
    SetBins({122, 123, 126, 127, 129, 131, 132, 133, 135, 137, 138, 140}, 1.0f);
    SetBins({124, 128, 130, 134}, 100.0f);
    SetBins({11, 12}, 500.0f);
    SetBins({13, 14, 15}, 100.0f);
    SetBins({90, 91}, 100.0f);
    SetBin(92, 500.0f);
    Say("GAME_ALLWEAPONS");
    return 1;
}

int AllItems(drevConsoleCmd*, char*)
{
    if (InSession())
        return 1;
    // Every bin from 40 to 57 is made available before it is given an amount; bin 40 gets 9 and
    // the others get 1.
    for (int bin = 40; bin <= 57; bin++)
        SetAvailable(bin);
    SetBin(40, 9.0f);
    for (int bin = 41; bin <= 57; bin++)
        SetBin(bin, 1.0f);
    Say("GAME_ALLITEMS");
    return 1;
}

constexpr int kPowerBins[] = {21, 22, 23, 24, 25, 26, 27, 28, 29, 31};

int FullPowers(drevConsoleCmd*, char*)
{
    if (InSession())
        return 1;
    SetRank(8);
    SetBin(14, 400.0f);
    auto grant = [](int bin) {
        SetAvailable(bin);
        SetBin(bin, 4.0f);
    };
    grant(19);
    for (int bin : kPowerBins)
        grant(bin);
    for (int bin = 33; bin <= 39; bin++)
        grant(bin);
    Say("GAME_UBERVAEL");
    return 1;
}

int LevelUp(drevConsoleCmd*, char*)
{
    if (InSession())
        return 1;
    // gLevelUp cycles 1, 2, 3, 4, 1 and so on. The third use, for example, gives rank 6, sets bin
    // 14 to 300, and puts 3 in each power bin and in bins 33 and 34.
    gLevelUp = gLevelUp >= 4 ? 1 : gLevelUp + 1;
    int rank = gLevelUp * 2;
    SetRank(rank);
    SetBin(14, (float)(rank * 50));
    for (int bin : kPowerBins)
        SetBin(bin, (float)gLevelUp);
    SetBins({33, 34}, (float)gLevelUp);
    Say("GAME_LEVELUP");
    return 1;
}

int Heal(drevConsoleCmd*, char*)
{
    if (InSession())
        return 1;
    // Health is set only when a local thing exists; bin 60 goes through SetBin, which checks
    // again.
    if (drevThingRec* t = Local())
        t->actor.health = t->actor.maxHealth;
    SetBin(60, 200.0f);
    Say("GAME_HEAL");
    return 1;
}

constexpr uint32_t kAllMap = 0x42;

int FullMap(drevConsoleCmd*, char*)
{
    if (InSession())
        return 1;
    // Exclusive-or toggles these bits, so a second use clears what the first one set.
    drevGameState[DREVGAME_MAP] ^= kAllMap;
    Say("GAME_ALLMAP");
    return 1;
}

int FullMana(drevConsoleCmd*, char*)
{
    if (InSession())
        return 1;
    SetBin(14, 400.0f);
    Say("GAME_MANA");
    return 1;
}

int LevelWarp(drevConsoleCmd*, char* rest)
{
    if (InSession())
        return 1;
    int level = 0;
    // A missing or unparsable number, or no loaded episode, gives 0; TryCheat ignores that result
    // and still returns 1.
    if (!rest || stdScan_Format(rest, "%d", &level) != 1 || qxMainState_state.episode.count <= 0 ||
        !qxMainState_state.episode.entries)
        return 0;
    qxMainState_GotoLevelNumber(level);
    return 1;
}

// A cheat as compiled in: the record's name and handler, the argument carried in the record, and
// the scrambled word with its byte count.
struct CheatDef {
    const char* name;
    drevConsoleCmdFn handler;
    int32_t argument;
    uint8_t word[kMaxWordBytes];
    int length;
};

const CheatDef kCheats[QXCONSOLE_NUM_CHEATS] = {
    {"Disable AI", DebugToggle, 0, {0x29, 0x45, 0x20, 0x45, 0x35, 0x50, 0x22, 0x51}, 8},
    {"", Fly, 0, {0x3c, 0x59, 0x38, 0x4c, 0x24, 0x41, 0x33, 0x5f, 0x26}, 9},
    {"Invul", DebugToggle, 5, {0x33, 0x41, 0x2e, 0x40, 0x28, 0x41, 0x25, 0x40}, 8},
    {"", Warp, 0, {0x29, 0x5d, 0x38, 0x48, 0x29, 0x5e, 0x3f, 0x46}, 8},
    {"", Activate, 0, {0x2a, 0x45, 0x2e, 0x4b, 0x22, 0x56}, 6},
    {"Slowmo", DebugToggle, 7, {0x37, 0x58, 0x34, 0x55, 0x26, 0x55, 0x30, 0x43}, 8},
    {"", Jump, 0, {0x29, 0x59, 0x2b, 0x42, 0x2c, 0x4b, 0x3e, 0x4e}, 8},
    {"", EndLevel, 0, {0x37, 0x58, 0x2e, 0x4b, 0x24, 0x4a}, 6},
    {"", AllWeapons, 0, {0x3b, 0x49, 0x24, 0x4b, 0x39, 0x40}, 6},
    {"", AllItems, 0, {0x2a, 0x45, 0x26, 0x4d, 0x28, 0x5c, 0x2f}, 7},
    {"", FullPowers, 0, {0x35, 0x43, 0x26, 0x54, 0x32, 0x5e, 0x31, 0x46}, 8},
    {"", LevelUp, 0, {0x39, 0x55, 0x3c, 0x51, 0x33, 0x46, 0x36}, 7},
    {"", Heal, 0, {0x37, 0x52, 0x3c, 0x58, 0x35, 0x50}, 6},
    {"", FullMap, 0, {0x39, 0x58, 0x2a, 0x5e, 0x31, 0x56, 0x24, 0x45, 0x35, 0x5d}, 10},
    {"", FullMana, 0, {0x2d, 0x48, 0x24, 0x48, 0x3b, 0x4b, 0x39, 0x50, 0x3e, 0x59}, 10},
    {"", LevelWarp, 0, {0x36, 0x53, 0x32, 0x42, 0x36, 0x59}, 6},
};

void AddCheat(const CheatDef& def)
{
    // Without a table, or once all QXCONSOLE_MAX_CHEATS slots are taken, the cheat is dropped
    // without notice.
    if (!gTable || qxConsole_numCheats >= QXCONSOLE_MAX_CHEATS)
        return;
    char* key = gKeys[qxConsole_numCheats];
    drevConsoleCmd& rec = gCheats[qxConsole_numCheats++];
    // snprintf cuts a name that is longer than the record's name field.
    snprintf(rec.name, sizeof rec.name, "%s", def.name);
    rec.handler = def.handler;
    rec.argument = def.argument;
    KeyOf(def.word, def.length, key);
    stdHashTable_Insert(gTable, key, &rec);
}

// Separators that may come before and after the word: commas and whitespace both count.
bool IsSeparator(char c) { return c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

} // namespace

// Byte i, from the last to the first, takes the exclusive-or of every byte
// before it and of the constant.
void qxConsole_Scramble(uint8_t* bytes, int length)
{
    // Walking from the end keeps bytes[0..i-1] unscrambled while byte i is mixed, so {a, b}
    // becomes {a^K, b^K^a} with K = kScramble.
    for (int i = length - 1; i >= 0; i--) {
        uint8_t mix = kScramble;
        for (int j = 0; j < i; j++)
            mix ^= bytes[j];
        bytes[i] ^= mix;
    }
}

void qxConsole_Unscramble(uint8_t* bytes, int length)
{
    uint8_t mix = kScramble;
    // mix holds the constant and every byte already restored, which undoes Scramble from the
    // front: {a^K, b^K^a} gives a, then mix = K^a, then b.
    for (int i = 0; i < length; i++) {
        bytes[i] ^= mix;
        mix ^= bytes[i];
    }
}

int qxConsole_StartupCheats()
{
    // Shutting down first lets a repeated startup begin from an empty set.
    qxConsole_ShutdownCheats();
    gTable = stdHashTable_New(kHashBuckets);
    return gTable != nullptr;
}

void qxConsole_AddCheats()
{
    for (const CheatDef& def : kCheats)
        AddCheat(def);
}

void qxConsole_ShutdownCheats()
{
    if (gTable)
        stdHashTable_Free(gTable);
    gTable = nullptr;
    // Only the records are cleared; gKeys keeps its old text until the next AddCheat overwrites
    // it.
    memset(gCheats, 0, sizeof gCheats);
    qxConsole_numCheats = 0;
    gLevelUp = 0;
}

int qxConsole_TryCheat(const char* line)
{
    if (!line || !gTable)
        return 0;
    char text[QXCONSOLE_CHEAT_LINE + 1];
    // The copy holds at most QXCONSOLE_CHEAT_LINE characters, so a longer line is cut; lowercasing
    // lets a word match in any case.
    snprintf(text, sizeof text, "%s", line);
    for (char* p = text; *p; p++)
        *p = (char)tolower((unsigned char)*p);
    char* p = text;
    while (*p && IsSeparator(*p))
        p++;
    uint8_t word[QXCONSOLE_CHEAT_WORD];
    int length = 0;
    // Characters past QXCONSOLE_CHEAT_WORD are dropped, but the scan still runs to the end of the
    // word so that the rest of the line begins after it.
    for (; *p && !IsSeparator(*p); p++)
        if (length < QXCONSOLE_CHEAT_WORD)
            word[length++] = (uint8_t)*p;
    if (length == 0)
        return 0;
    qxConsole_Scramble(word, length);
    char key[2 * QXCONSOLE_CHEAT_WORD + 1];
    KeyOf(word, length, key);
    auto* cheat = static_cast<drevConsoleCmd*>(stdHashTable_Find(gTable, key));
    if (!cheat)
        return 0;
    // Only spaces, tabs and commas are skipped here, and the line is cut at the first CR or LF, so
    // the handler gets the bare argument text, which may be empty.
    while (*p == ' ' || *p == '\t' || *p == ',')
        p++;
    p[strcspn(p, "\r\n")] = '\0';
    // The handler's result is ignored: a word that is found counts as run even when its handler
    // refused.
    cheat->handler(cheat, p);
    return 1;
}

int qxConsole_GetCheatWord(int index, uint8_t* out)
{
    // Indexes the compiled-in cheats, not the table; out needs room for kMaxWordBytes bytes.
    if (index < 0 || index >= QXCONSOLE_NUM_CHEATS || !out)
        return 0;
    memcpy(out, kCheats[index].word, (size_t)kCheats[index].length);
    return kCheats[index].length;
}
