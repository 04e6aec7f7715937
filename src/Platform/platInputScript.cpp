/*
 * Parses a text script of timed input steps and plays it through the window layer, one batch of
 * due steps per tick. Parse turns text into steps, and Load or Set installs them in file-scope
 * state: the step list, the index of the next step and the ticks waited since the last step
 * played. On each call, Tick asks the game hook where the game is, counts the ticks that passed
 * and plays every step whose wait is over. A level step holds the script until its level runs, or
 * stops it for good when it never can. Play sends keys, text, clicks and motion as pushed SDL
 * events when a real window exists, and through the window and input layers' script calls
 * otherwise.
 */
#include "Platform/platInputScript.h"

#include "Platform/platClock.h"
#include "Platform/platInput.h"
#include "Platform/platWindow.h"

#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

// The parsed script; g_next indexes the next step to play and equals g_steps.size() once every
// step has played or the script is stuck.
std::vector<platInputStep> g_steps;
size_t g_next;
// Ticks counted since the last step played (or since Set); reset to 0 after each step, so every
// step's wait is relative to the one before it.
int g_ticksWaited;
platInputActiveFn g_active;
platInputGameFn g_game;
// The game's tick count when the script last looked, to count the ticks a
// running level has made since.
uint32_t g_lastGameTicks;
// False until a running level's tick count has been seen once, so the first look after a level
// starts, a Set or a new game hook counts no level ticks.
bool g_haveGameTicks;
// Line of the level step that stopped the script, 0 otherwise; platInputScript_StuckLine reports
// it.
int g_stuckLine;

// USB usage numbers, as SDL numbers its scan codes.
enum : int {
    kScA = 4,
    kSc1 = 30,
    kSc0 = 39,
    kScMinus = 45,
    kScEquals = 46,
    kScComma = 54,
    kScPeriod = 55,
    kScSlash = 56,
    kScMaxScancode = 511,
};

// A key name a script may use instead of a number, paired with its scan code.
struct NamedKey {
    const char* name;
    int scancode;
};
const NamedKey kNamedKeys[] = {
    { "Return", 40 }, { "Escape", 41 }, { "Backspace", 42 }, { "Tab", 43 }, { "Space", 44 },
    { "Right", 79 },  { "Left", 80 },   { "Down", 81 },      { "Up", 82 },
};

// Splits on runs of spaces and tabs; leading, trailing and repeated blanks yield no empty words.
std::vector<std::string> SplitWords(const std::string& line)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            i++;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            i++;
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

// Accepts only plain decimal digits (no sign, no spaces), at most 10 of them, with a value in
// [low, high]; *out is left untouched on failure.
bool ParseInt(const std::string& word, long low, long high, int* out)
{
    if (word.empty() || word.size() > 10)
        return false;
    for (char c : word)
        if (c < '0' || c > '9')
            return false;
    long value = strtol(word.c_str(), nullptr, 10);
    if (value < low || value > high)
        return false;
    *out = (int)value;
    return true;
}

// Maps a typed character to its scan code, or 0 when it has none. Letters of either case share one
// code, and '0' comes after '9' as on a keyboard row, so '1' gives kSc1 and '0' gives kSc0.
int CharacterScancode(char c)
{
    if (c >= 'a' && c <= 'z')
        return kScA + (c - 'a');
    if (c >= 'A' && c <= 'Z')
        return kScA + (c - 'A');
    if (c == '0')
        return kSc0;
    if (c >= '1' && c <= '9')
        return kSc1 + (c - '1');
    switch (c) {
    case '-': return kScMinus;
    case '=': return kScEquals;
    case ',': return kScComma;
    case '.': return kScPeriod;
    case '/': return kScSlash;
    default: return 0;
    }
}

// A single character with a scan code sets the code and keeps the character as text, so a key step
// also types it; a named key or a number sets only the code. "40" takes the number path and gives
// scan code 40, but "4" is taken as the character.
bool ParseKey(const std::string& name, platInputStep* step)
{
    if (name.size() == 1 && CharacterScancode(name[0])) {
        step->scancode = CharacterScancode(name[0]);
        step->text = name;
        return true;
    }
    for (const NamedKey& key : kNamedKeys)
        if (name == key.name) {
            step->scancode = key.scancode;
            return true;
        }
    // The lower bound of 1 refuses scan code 0, which CharacterScancode uses for no key.
    return ParseInt(name, 1, kScMaxScancode, &step->scancode);
}

// A leading '-' negates a magnitude of at most limit, so "-25" gives -25 while "-" alone fails.
bool ParseSigned(const std::string& word, int limit, int* out)
{
    if (!word.empty() && word[0] == '-') {
        if (!ParseInt(word.substr(1), 0, limit, out))
            return false;
        *out = -*out;
        return true;
    }
    return ParseInt(word, 0, limit, out);
}

// Text is played as it stands: printable ASCII or UTF-8 bytes, no controls.
bool ValidText(const std::string& word)
{
    for (unsigned char c : word)
        if (c < 0x20 || c == 0x7f)
            return false;
    // The text must be 1 to 31 bytes; bytes of 0x80 and above pass, so UTF-8 sequences are kept
    // whole.
    return !word.empty() && word.size() < 32;
}

// Empty string for a good line; otherwise what is wrong with it.
const char* ParseLine(const std::string& line, platInputStep* step)
{
    // The step is filled field by field; after an error it may be partly set, and the caller drops
    // it.
    const std::vector<std::string> words = SplitWords(line);
    if (words.size() < 2)
        return "expected '<ticks> <key|text|click|close> ...'";
    // waitTicks is read for every verb, including level, where it is the most the step waits.
    if (!ParseInt(words[0], 0, platInputScript_kMaxWait, &step->waitTicks))
        return "bad tick count";
    const std::string& verb = words[1];
    if (verb == "key") {
        step->kind = PLAT_INPUT_KEY;
        if (words.size() != 3 || !ParseKey(words[2], step))
            return "bad key";
    } else if (verb == "text") {
        step->kind = PLAT_INPUT_TEXT;
        if (words.size() != 3 || !ValidText(words[2]))
            return "bad text";
        step->text = words[2];
    } else if (verb == "click") {
        step->kind = PLAT_INPUT_CLICK;
        if (words.size() != 4 || !ParseInt(words[2], 0, 65535, &step->x) || !ParseInt(words[3], 0, 65535, &step->y))
            return "bad click position";
    } else if (verb == "hold" || verb == "release") {
        step->kind = verb == "hold" ? PLAT_INPUT_HOLD : PLAT_INPUT_RELEASE;
        if (words.size() != 3 || !ParseKey(words[2], step))
            return "bad key";
        // ParseKey may have stored a single character as text; hold and release never type, so it
        // is dropped.
        step->text.clear();
    } else if (verb == "mouse") {
        step->kind = PLAT_INPUT_MOUSE;
        if (words.size() != 4 || !ParseSigned(words[2], platInputScript_kMaxMotion, &step->x) ||
            !ParseSigned(words[3], platInputScript_kMaxMotion, &step->y))
            return "bad mouse motion";
    } else if (verb == "level") {
        step->kind = PLAT_INPUT_LEVEL;
        if (words.size() != 3 || !ParseInt(words[2], 1, platInputScript_kMaxLevel, &step->level))
            return "bad level number";
    } else if (verb == "close") {
        step->kind = PLAT_INPUT_CLOSE;
        if (words.size() != 2)
            return "close takes nothing";
    } else {
        return "unknown action";
    }
    // The empty string means success; the caller tests only its first byte.
    return "";
}

// Always returns false so callers can return its result; the steps are cleared so a bad script
// leaves nothing half parsed, and the message reads "line N: why".
bool Fail(std::vector<platInputStep>* steps, std::string* error, size_t lineNumber, const char* why)
{
    steps->clear();
    if (error) {
        char buffer[128];
        snprintf(buffer, sizeof buffer, "line %zu: %s", lineNumber, why);
        *error = buffer;
    }
    return false;
}

} // namespace

// Lines end at '\n' with one trailing '\r' removed, and a last line without a newline still
// counts. Every line is numbered, skipped ones too, so messages and step.line match the file.
// Empty input gives true with no steps.
bool platInputScript_Parse(const char* text, size_t size, std::vector<platInputStep>* steps, std::string* error)
{
    steps->clear();
    size_t lineNumber = 0;
    size_t pos = 0;
    while (pos < size) {
        size_t end = pos;
        while (end < size && text[end] != '\n')
            end++;
        lineNumber++;
        std::string line(text + pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The length limit applies after the '\r' is removed.
        if (line.size() > platInputScript_kMaxLine)
            return Fail(steps, error, lineNumber, "line too long");
        if (line.find('\0') != std::string::npos)
            return Fail(steps, error, lineNumber, "nul byte");
        const size_t first = line.find_first_not_of(" \t");
        // Blank lines and lines whose first non-blank character is '#' are skipped and make no
        // step.
        if (first == std::string::npos || line[first] == '#')
            continue;
        // Checked before parsing, so the first step past the limit fails with its own line number.
        if (steps->size() >= platInputScript_kMaxSteps)
            return Fail(steps, error, lineNumber, "too many steps");
        platInputStep step {};
        step.line = (int)lineNumber;
        const char* why = ParseLine(line, &step);
        if (*why)
            return Fail(steps, error, lineNumber, why);
        steps->push_back(std::move(step));
    }
    return true;
}

// Installs a script and restarts its clock: the next step is the first, no ticks are waited, no
// game tick count has been seen and no line is stuck.
void platInputScript_Set(std::vector<platInputStep> steps)
{
    g_steps = std::move(steps);
    g_next = 0;
    g_ticksWaited = 0;
    g_haveGameTicks = false;
    g_stuckLine = 0;
}

void platInputScript_Clear() { platInputScript_Set({}); }

// The current script is cleared first, so any failure below leaves no script loaded rather than
// the previous one.
bool platInputScript_Load(const char* path)
{
    platInputScript_Clear();
    if (!path || !*path)
        return true;
    FILE* file = fopen(path, "rb");
    if (!file) {
        fprintf(stderr, "platInputScript: cannot read %s (%s); no scripted input\n", path, strerror(errno));
        return false;
    }
    std::string text;
    char buffer[4096];
    size_t got;
    // Reading stops once the text is past the limit, so an oversized file is read at most one
    // buffer beyond it before being refused.
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0 && text.size() <= platInputScript_kMaxFileSize)
        text.append(buffer, got);
    fclose(file);
    if (text.size() > platInputScript_kMaxFileSize) {
        fprintf(stderr, "platInputScript: %s is too large; no scripted input\n", path);
        return false;
    }
    std::vector<platInputStep> steps;
    std::string error;
    if (!platInputScript_Parse(text.data(), text.size(), &steps, &error)) {
        fprintf(stderr, "platInputScript: %s %s; no scripted input\n", path, error.c_str());
        return false;
    }
    platInputScript_Set(std::move(steps));
    return true;
}

bool platInputScript_LoadFromEnv() { return platInputScript_Load(getenv("VARKHOLLOW_INPUT")); }

void platInputScript_SetActiveHook(platInputActiveFn fn) { g_active = fn; }

// Zero once every step has played or Stick has ended the script.
size_t platInputScript_Pending() { return g_steps.size() - g_next; }

namespace
{

// With a real window the step goes into SDL's own queue, so it takes the
// road a person's input takes; without one it is synthesised the same way
// for the window's messages and the game's keyboard and mouse devices.
void PushSdlKey(SDL_Window* window, int scancode, bool down, const std::string& text)
{
    SDL_Event e {};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(window);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = (SDL_Scancode)scancode;
    SDL_PushEvent(&e);
    if (!down || text.empty())
        return;
    SDL_Event t {};
    t.type = SDL_TEXTINPUT;
    t.text.windowID = SDL_GetWindowID(window);
    SDL_strlcpy(t.text.text, text.c_str(), sizeof t.text.text);
    SDL_PushEvent(&t);
}

// Plays one key edge; text goes only with a press, so a release never types.
void Key(int scancode, bool down, const std::string& text)
{
    if (SDL_Window* window = platWindow_GetSdlWindow()) {
        PushSdlKey(window, scancode, down, text);
        return;
    }
    platWindow_ScriptKey(scancode, down);
    if (down && !text.empty())
        platWindow_ScriptText(text.c_str());
    // Without a window the game's keyboard also gets the edge, with the scan code converted for it
    // and the current clock time.
    platInput_FakeKey(platWindow_ScanFromSdlScancode(scancode), down, platClock_GetTicks());
}

void PushSdlMotion(SDL_Window* window, int x, int y, int dx, int dy)
{
    SDL_Event e {};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(window);
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    SDL_PushEvent(&e);
}

void PushSdlButton(SDL_Window* window, bool down, int x, int y)
{
    SDL_Event e {};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = SDL_GetWindowID(window);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

// x and y start as the logical values and are converted to client coordinates. The pointer is
// moved onto the spot before the press and release, so the click lands there.
void Click(int logicalX, int logicalY)
{
    int x = logicalX, y = logicalY;
    platWindow_ScriptLogicalToClient(logicalX, logicalY, &x, &y);
    if (SDL_Window* window = platWindow_GetSdlWindow()) {
        PushSdlMotion(window, x, y, 0, 0);
        PushSdlButton(window, true, x, y);
        PushSdlButton(window, false, x, y);
        return;
    }
    platWindow_ScriptMouseMove(x, y);
    platWindow_ScriptMouseButton(1, true);
    platWindow_ScriptMouseButton(1, false);
}

// A relative motion, as a player's mouse makes it; the pointer's own place
// is the middle of the game's screen.
void Motion(int dx, int dy)
{
    if (SDL_Window* window = platWindow_GetSdlWindow()) {
        // The middle of the 640 x 480 logical screen, converted to client coordinates the same way
        // a click's place is.
        int x = 320, y = 240;
        platWindow_ScriptLogicalToClient(320, 240, &x, &y);
        PushSdlMotion(window, x, y, dx, dy);
        return;
    }
    // Without a window only the relative motion is passed on.
    platInput_FakeMouseMove(dx, dy, 0);
}

// All zero (no level, no ticks, not back on the menu) when no game hook is set.
platInputGamePlace GamePlace()
{
    platInputGamePlace place {};
    if (g_game)
        g_game(&place);
    return place;
}

// False without an active hook, so no menu tick counts then.
bool MenuWaits() { return g_active && g_active(); }

// The ticks to count now: one for a menu that waits, else the game ticks a
// running level made since the last look (none when its count started over).
int CountedTicks(const platInputGamePlace& place)
{
    // The previous look is saved and the new one stored before any return, so a menu tick still
    // records the game's tick count. Example: had is true, last is 100 and place.ticks is 104 in
    // level 3, so 4 ticks count. A count below last gives 0 for this look. Larger gaps are capped
    // at kMaxWait.
    const bool had = g_haveGameTicks;
    const uint32_t last = g_lastGameTicks;
    g_lastGameTicks = place.ticks;
    g_haveGameTicks = place.level > 0;
    if (MenuWaits())
        return 1;
    if (place.level <= 0 || !had || place.ticks < last)
        return 0;
    const uint32_t made = place.ticks - last;
    return made > (uint32_t)platInputScript_kMaxWait ? (int)platInputScript_kMaxWait : (int)made;
}

// Why a level step can never play now, or null while it still may.
const char* WhyNever(const platInputStep& step, const platInputGamePlace& place)
{
    // Checked in order: a later level, then the main menu, then a wait that ran out while another
    // level or none runs. While the step's own level runs, only being back on the main menu can
    // still stop it.
    if (place.level > step.level)
        return "a later level runs";
    if (place.bBackOnMainMenu)
        return "the game is back on its main menu";
    if (place.level != step.level && g_ticksWaited >= step.waitTicks)
        return "its wait ran out";
    return nullptr;
}

// Marks the script stuck and moves g_next past the end, so Tick and Pending treat it as finished.
void Stick(const platInputStep& step, const char* why)
{
    g_stuckLine = step.line;
    fprintf(stderr, "platInputScript: line %d (level %d) can never play: %s; the run ends\n", step.line, step.level,
            why);
    g_next = g_steps.size();
}

} // namespace

// A key step presses and releases in one call; hold and release send one edge each. A level step
// sends nothing, since its effect is the waiting done in Tick.
void platInputScript_Play(const platInputStep& step)
{
    switch (step.kind) {
    case PLAT_INPUT_KEY:
        Key(step.scancode, true, step.text);
        Key(step.scancode, false, "");
        break;
    case PLAT_INPUT_TEXT: platWindow_ScriptText(step.text.c_str()); break;
    case PLAT_INPUT_CLICK: Click(step.x, step.y); break;
    case PLAT_INPUT_CLOSE: platWindow_ScriptClose(); break;
    case PLAT_INPUT_HOLD: Key(step.scancode, true, ""); break;
    case PLAT_INPUT_RELEASE: Key(step.scancode, false, ""); break;
    case PLAT_INPUT_MOUSE: Motion(step.x, step.y); break;
    case PLAT_INPUT_LEVEL: break;
    }
}

// The new hook's tick count has no earlier look to compare with, so counting starts fresh on its
// next look.
void platInputScript_SetGameHook(platInputGameFn fn)
{
    g_game = fn;
    g_haveGameTicks = false;
}

bool platInputScript_Active() { return MenuWaits() || GamePlace().level > 0; }

int platInputScript_StuckLine() { return g_stuckLine; }

// Ticks are counted first, then steps play in order until one is not due. Several can play in one
// call when the ones after the first have a wait of 0, since g_ticksWaited is reset after each.
void platInputScript_Tick()
{
    if (g_next >= g_steps.size())
        return;
    const platInputGamePlace place = GamePlace();
    const int counted = CountedTicks(place);
    g_ticksWaited += counted;
    // A level step plays as soon as its level runs; the others on ticks that
    // count, once their wait is over.
    bool live = counted > 0;
    // live is false on a tick that counted nothing, so no other step plays then, even one with a
    // wait of 0. A level step that plays sets live, so the steps right after it can follow in the
    // same call.
    while (g_next < g_steps.size()) {
        const platInputStep& step = g_steps[g_next];
        if (step.kind == PLAT_INPUT_LEVEL) {
            if (const char* why = WhyNever(step, place)) {
                Stick(step, why);
                return;
            }
            // The level step keeps waiting until its own level runs; returning here leaves it as
            // the next step.
            if (place.level != step.level)
                return;
            live = true;
        } else if (!live || g_ticksWaited < step.waitTicks) {
            return;
        }
        g_next++;
        g_ticksWaited = 0;
        platInputScript_Play(step);
    }
}
