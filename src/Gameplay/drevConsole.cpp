// The engine console: a command table with a name hash, two output hooks and
// a ring of time-stamped 8-bit lines used while no 8-bit hook is set. Text
// handed to the console is always copied as text, never used as a format.
#include "Gameplay/drevConsole.h"

#include "Engine/drevGameHooks.h"
#include "Engine/drevSound.h"
#include "Engine/drevSoundMixer.h"
#include "Engine/drevActor.h"
#include "Engine/drevCollide.h"
#include "Engine/drevPhysics.h"
#include "General/stdCore.h"
#include "General/stdHashTable.h"
#include "General/stdUtil.h"
#include "Platform/platClock.h"
#include "World/drevStrings.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Keeps registered commands in a calloc'd array found by name through a hash table, and routes
// text either to installed hooks or into a fixed ring of lines. Startup allocates both and lets
// the game hooks register the debug commands; Execute lowercases a line, splits off the first
// word, looks it up and hands the rest of the line to the handler. The public print, catch-up,
// register and wide-print calls go through drevConsole_calls, whose defaults are this module's own
// functions. OpenLines must come before ring output, since the ring drops text while its line
// count is 0.
drevConsoleHooks drevConsole_hooks;
drevConsoleLine drevConsole_aLines[DREVCONSOLE_MAX_LINES];
int drevConsole_numLines;
int drevConsole_newest;
int drevConsole_oldest;
int drevConsole_lastRead;
int drevConsole_bLinesOpen;
int drevConsole_numCommands;
int drevConsole_bStarted;

namespace {

drevConsoleCmd* gaCommands;
int gCapacity;
// Stores pointers into gaCommands, whose size is fixed at Startup, so they stay valid until
// FreeAll.
stdHashTableRec* gpHash;
drevSoundRec* gpMessageSound;
// Kept as a channel id rather than a pointer, since ids survive channel reuse; -1 while none is
// known.
int gMessageChannel = -1;

constexpr const char* kDelimiters = ", \t\n\r";
constexpr int kHelpColumn = 15;
constexpr int kHelpWidth = 79;

void FreeAll()
{
    if (gpHash)
        stdHashTable_Free(gpHash);
    gpHash = nullptr;
    free(gaCommands);
    gaCommands = nullptr;
    gCapacity = 0;
    drevConsole_numCommands = 0;
}

void PrintToRing(const char* text)
{
    if (drevConsole_numLines <= 0)
        return;
    // The newest index moves before the write, so the first line lands in slot 1; when it meets
    // oldest, oldest steps on and the new line overwrites the oldest one.
    drevConsole_newest = (drevConsole_newest + 1) % drevConsole_numLines;
    if (drevConsole_newest == drevConsole_oldest)
        drevConsole_oldest = (drevConsole_oldest + 1) % drevConsole_numLines;
    drevConsoleLine& line = drevConsole_aLines[drevConsole_newest];
    snprintf(line.text, sizeof line.text, "%s", text ? text : "");
    // Stamped with platClock ticks rather than drevClock.
    line.stamp = platClock_GetTicks();
}

void Print(const char* text)
{
    if (drevConsole_hooks.print)
        drevConsole_hooks.print(text);
    else
        PrintToRing(text);
}

// Marks every ring line up to the newest as read.
void CatchUp() { drevConsole_lastRead = drevConsole_newest; }

} // namespace

void drevConsole_Print(const char* text) { drevConsole_calls.print(text); }
void drevConsole_CatchUp() { drevConsole_calls.catchUp(); }

int drevConsole_Startup(int capacity)
{
    if (capacity <= 0)
        return 0;
    gaCommands = static_cast<drevConsoleCmd*>(calloc((size_t)capacity, sizeof(drevConsoleCmd)));
    // The hash is sized at twice the capacity and is made only after the array; FreeAll undoes
    // whichever part succeeded.
    gpHash = gaCommands ? stdHashTable_New(capacity * 2) : nullptr;
    if (!gaCommands || !gpHash) {
        FreeAll();
        return 0;
    }
    gCapacity = capacity;
    drevConsole_numCommands = 0;
    // Hooks are cleared here, so text goes to the ring until SetPrintHooks installs others, and
    // wide text is dropped meanwhile.
    drevConsole_hooks = drevConsoleHooks{};
    drevGameHooks_calls.registerDebugCommands();
    // A failed load leaves the sound null and PlayMessageSound then does nothing.
    gpMessageSound = drevSound_Load("set_vlo2.wav", 1);
    drevConsole_bStarted = 1;
    return 1;
}

void drevConsole_Shutdown()
{
    FreeAll();
    gpMessageSound = nullptr;
    gMessageChannel = -1;
    drevConsole_bStarted = 0;
}

int drevConsole_OpenLines(int count)
{
    // The ring index wraps modulo the count, so a count of 0 would divide by zero.
    if (count < 1 || count > DREVCONSOLE_MAX_LINES) {
        STD_WARNING("Console ring of %d lines refused (1 to %d).\n", count, DREVCONSOLE_MAX_LINES);
        return 0;
    }
    drevConsole_numLines = count;
    memset(drevConsole_aLines, 0, sizeof drevConsole_aLines);
    drevConsole_newest = drevConsole_oldest = drevConsole_lastRead = 0;
    drevConsole_bLinesOpen = 1;
    return 1;
}

void drevConsole_CloseLines() { drevConsole_bLinesOpen = 0; }

namespace {

int OwnRegisterCommand(drevConsoleCmdFn handler, const char* name, int argument)
{
    // The name is copied, cut to 31 characters, and the hash is keyed on that copy, so the
    // caller's string need not outlive the call.
    if (!gaCommands || drevConsole_numCommands >= gCapacity || !name)
        return 0;
    drevConsoleCmd& cmd = gaCommands[drevConsole_numCommands];
    snprintf(cmd.name, sizeof cmd.name, "%s", name);
    cmd.handler = handler;
    cmd.argument = argument;
    drevConsole_numCommands++;
    stdHashTable_Insert(gpHash, cmd.name, &cmd);
    return 1;
}

} // namespace

int drevConsole_RegisterCommand(drevConsoleCmdFn handler, const char* name, int argument)
{
    return drevConsole_calls.registerCommand(handler, name, argument);
}

const drevConsoleCmd* drevConsole_GetCommand(int index)
{
    return index >= 0 && index < drevConsole_numCommands ? &gaCommands[index] : nullptr;
}

int drevConsole_Execute(char* line)
{
    if (!line)
        return 0;
    // The whole line, arguments included, is lowercased before lookup, so only names registered in
    // lowercase can ever be found.
    for (char* p = line; *p; p++)
        *p = (char)tolower((unsigned char)*p);
    char* word = line + strspn(line, kDelimiters);
    if (!*word)
        return 0;
    char* end = word + strcspn(word, kDelimiters);
    char* rest = nullptr;
    // Only the single delimiter after the word is cut: for "give  ammo" the handler gets " ammo"
    // with one leading space.
    if (*end) {
        *end = '\0';
        rest = end + 1;
    }
    drevConsoleCmd* cmd = gpHash ? static_cast<drevConsoleCmd*>(stdHashTable_Find(gpHash, word)) : nullptr;
    if (!cmd) {
        drevConsole_PrintWide(drevStrings_Get("CONSOLE COMMAND NOT RECOGNIZED"));
        return 0;
    }
    if (rest) {
        // Only line breaks are trimmed: leading ones are skipped and the rest stops at the next
        // one, so the handler sees one line; a rest of nothing but line breaks becomes null.
        rest += strspn(rest, "\n\r");
        rest[strcspn(rest, "\n\r")] = '\0';
        if (!*rest)
            rest = nullptr;
    }
    // A command found without a handler still returns 1, and a handler's own result is not passed
    // on.
    if (cmd->handler)
        cmd->handler(cmd, rest);
    return 1;
}

namespace {

void OwnPrintWide(const char16_t* text)
{
    if (drevConsole_hooks.printWide && text)
        drevConsole_hooks.printWide(text);
}

} // namespace

void drevConsole_PrintWide(const char16_t* text) { drevConsole_calls.printWide(text); }

constexpr drevConsoleCalls drevConsole_defaultCalls = {
    .registerCommand = OwnRegisterCommand,
    .print = Print,
    .catchUp = CatchUp,
    .printWide = OwnPrintWide,
};
drevConsoleCalls drevConsole_calls = drevConsole_defaultCalls;

int drevConsole_SetPrintHooks(drevConsolePrintFn print, drevConsolePrintWideFn printWide)
{
    drevConsole_hooks.print = print;
    drevConsole_hooks.printWide = printWide;
    return 1;
}

void drevConsole_PlayMessageSound()
{
    if (!gpMessageSound)
        return;
    // Stops the previous message sound first, so a new message does not play over the last one.
    if (drevSoundChannel* playing = drevSoundMixer_GetChannelById(gMessageChannel))
        drevSoundMixer_StopChannel(playing);
    gMessageChannel = drevSoundMixer_GetChannelId(drevSoundMixer_PlaySound(gpMessageSound, 0.8f, 0.0f, 0));
}

int drevConsole_Help(drevConsoleCmd*, char*)
{
    drevConsole_Print("The following commands are available:");
    char line[DREVCONSOLE_LINE_SIZE] = "";
    size_t used = 0;
    for (int i = 0; i < drevConsole_numCommands; i++) {
        // Names are padded to 15 columns and a line is flushed before one would pass column 79:
        // after five names used is 75 and 75 + 15 reaches 79, so five fit per line; longer names
        // fit fewer.
        if (used > 0 && used + kHelpColumn >= (size_t)kHelpWidth) {
            drevConsole_Print(line);
            line[0] = '\0';
            used = 0;
        }
        snprintf(line + used, sizeof line - used, "%-15s", gaCommands[i].name);
        used = strlen(line);
    }
    if (used > 0)
        drevConsole_Print(line);
    return 1;
}
