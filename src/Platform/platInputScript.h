// A deterministic input script for runs that nobody sits at: a text file
// (named by VARKHOLLOW_INPUT) whose lines are played on the input queue one
// by one, each a given number of idle ticks after the previous one. Ticks
// count only while the program waits for a person (a hook the game sets), so
// how long videos or loading take in real time does not move the input.
//
// Lines:  <ticks> key <name>      a key pressed and released; a single
//                                  letter, digit or sign also types itself
//         <ticks> text <word>     text input alone
//         <ticks> click <x> <y>   the left button at x, y of the game's
//                                  screen (logical coordinates, 640 x 480
//                                  unless the game set another size)
//         <ticks> close           the window's close box
//         <ticks> hold <name>     a key goes down and stays down
//         <ticks> release <name>  a held key comes up
//         <ticks> mouse <dx> <dy> the mouse moves by dx, dy counts (a
//                                  player turns and looks with it)
//         <ticks> level <n>       the steps after it are meant for level n
//                                  of the episode: it plays once that level
//                                  runs (its first frame is drawn); here
//                                  <ticks> is the most it waits
// Key names besides single characters: Return Escape Backspace Tab Space
// Up Down Left Right, or a scan code as a number. Empty lines and lines
// starting with '#' are skipped. A bad line rejects the whole script.
//
// While a level runs, ticks are the game's own ticks, 20 ms steps of its game
// time counted from the step before (a frame of -fixed or -record is 83 ms,
// about four ticks), so a held key walks as far whatever the frame rate, and
// a step 100 ticks after a level step plays two seconds of game time into the
// level. A recorded run (-record) writes every frame of such a level from its
// first. A level step that can never play (a later level already runs, the
// game is back on its main menu after a level, or its wait ran out) stops the
// script with a log line, and the program's run ends instead of waiting for it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum platInputStepKind {
    PLAT_INPUT_KEY,
    PLAT_INPUT_TEXT,
    PLAT_INPUT_CLICK,
    PLAT_INPUT_CLOSE,
    PLAT_INPUT_HOLD,
    PLAT_INPUT_RELEASE,
    PLAT_INPUT_MOUSE,
    PLAT_INPUT_LEVEL,
};

struct platInputStep {
    int waitTicks;
    platInputStepKind kind;
    int scancode;     // KEY, HOLD, RELEASE
    std::string text; // KEY (may be empty) and TEXT
    int x, y;         // CLICK; MOUSE: the motion
    int level;        // LEVEL
    int line;         // the line of the file
};

enum : size_t {
    platInputScript_kMaxLine = 256,
    platInputScript_kMaxSteps = 4096,
    platInputScript_kMaxFileSize = 1u << 20,
    platInputScript_kMaxWait = 1000000,
    platInputScript_kMaxMotion = 10000,
    platInputScript_kMaxLevel = 1000,
};

// Parses a script; false with a message naming the first bad line (steps
// cleared) when any line is bad.
bool platInputScript_Parse(const char* text, size_t size, std::vector<platInputStep>* steps, std::string* error);

// Loads the script to play; an empty or null path clears it. False (with a
// log line, nothing loaded) for an unreadable or bad file.
bool platInputScript_Load(const char* path);
// Loads the file VARKHOLLOW_INPUT names, or clears the script when unset.
bool platInputScript_LoadFromEnv();
void platInputScript_Set(std::vector<platInputStep> steps);
void platInputScript_Clear();

// Whether ticks count now: the game sets "a menu waits for input". Without
// a hook no tick counts.
typedef int (*platInputActiveFn)();
void platInputScript_SetActiveHook(platInputActiveFn fn);

// Where the game is: the number of the level that runs (0 when none), the
// game's tick count, which rises while the level runs, and whether it is back
// on its main menu after a level ran. Without a hook no level runs.
struct platInputGamePlace {
    int level;
    uint32_t ticks;
    bool bBackOnMainMenu;
};
typedef void (*platInputGameFn)(platInputGamePlace* out);
void platInputScript_SetGameHook(platInputGameFn fn);

// A menu waits or a level runs: the script's ticks count.
bool platInputScript_Active();
// A level step that can never play stopped the script (its line, else 0).
int platInputScript_StuckLine();

// One idle tick of the program: plays every step that is due.
void platInputScript_Tick();
// Steps not yet played.
size_t platInputScript_Pending();

// Plays one step on the input queue now.
void platInputScript_Play(const platInputStep& step);
