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
// Key names besides single characters: Return Escape Backspace Tab Space
// Up Down Left Right, or a scan code as a number. Empty lines and lines
// starting with '#' are skipped. A bad line rejects the whole script.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

enum platInputStepKind { PLAT_INPUT_KEY, PLAT_INPUT_TEXT, PLAT_INPUT_CLICK, PLAT_INPUT_CLOSE };

struct platInputStep {
    int waitTicks;
    platInputStepKind kind;
    int scancode;     // KEY
    std::string text; // KEY (may be empty) and TEXT
    int x, y;         // CLICK
};

enum : size_t {
    platInputScript_kMaxLine = 256,
    platInputScript_kMaxSteps = 4096,
    platInputScript_kMaxFileSize = 1u << 20,
    platInputScript_kMaxWait = 1000000,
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
bool platInputScript_Active();

// One idle tick of the program: plays every step that is due.
void platInputScript_Tick();
// Steps not yet played.
size_t platInputScript_Pending();

// Plays one step on the input queue now.
void platInputScript_Play(const platInputStep& step);
