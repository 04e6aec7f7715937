#include "Platform/platInputScript.h"

#include "Platform/platWindow.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

std::vector<platInputStep> g_steps;
size_t g_next;
int g_ticksWaited;
platInputActiveFn g_active;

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

struct NamedKey {
    const char* name;
    int scancode;
};
const NamedKey kNamedKeys[] = {
    { "Return", 40 }, { "Escape", 41 }, { "Backspace", 42 }, { "Tab", 43 }, { "Space", 44 },
    { "Right", 79 },  { "Left", 80 },   { "Down", 81 },      { "Up", 82 },
};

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
    return ParseInt(name, 1, kScMaxScancode, &step->scancode);
}

// Text is played as it stands: printable ASCII or UTF-8 bytes, no controls.
bool ValidText(const std::string& word)
{
    for (unsigned char c : word)
        if (c < 0x20 || c == 0x7f)
            return false;
    return !word.empty() && word.size() < 32;
}

// Empty string for a good line; otherwise what is wrong with it.
const char* ParseLine(const std::string& line, platInputStep* step)
{
    const std::vector<std::string> words = SplitWords(line);
    if (words.size() < 2)
        return "expected '<ticks> <key|text|click|close> ...'";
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
    } else if (verb == "close") {
        step->kind = PLAT_INPUT_CLOSE;
        if (words.size() != 2)
            return "close takes nothing";
    } else {
        return "unknown action";
    }
    return "";
}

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
        if (line.size() > platInputScript_kMaxLine)
            return Fail(steps, error, lineNumber, "line too long");
        if (line.find('\0') != std::string::npos)
            return Fail(steps, error, lineNumber, "nul byte");
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        if (steps->size() >= platInputScript_kMaxSteps)
            return Fail(steps, error, lineNumber, "too many steps");
        platInputStep step {};
        const char* why = ParseLine(line, &step);
        if (*why)
            return Fail(steps, error, lineNumber, why);
        steps->push_back(std::move(step));
    }
    return true;
}

void platInputScript_Set(std::vector<platInputStep> steps)
{
    g_steps = std::move(steps);
    g_next = 0;
    g_ticksWaited = 0;
}

void platInputScript_Clear() { platInputScript_Set({}); }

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

size_t platInputScript_Pending() { return g_steps.size() - g_next; }

void platInputScript_Play(const platInputStep& step)
{
    switch (step.kind) {
    case PLAT_INPUT_KEY:
        platWindow_ScriptKey(step.scancode, true);
        if (!step.text.empty())
            platWindow_ScriptText(step.text.c_str());
        platWindow_ScriptKey(step.scancode, false);
        break;
    case PLAT_INPUT_TEXT: platWindow_ScriptText(step.text.c_str()); break;
    case PLAT_INPUT_CLICK: {
        int x = step.x, y = step.y;
        platWindow_ScriptLogicalToClient(step.x, step.y, &x, &y);
        platWindow_ScriptMouseMove(x, y);
        platWindow_ScriptMouseButton(1, true);
        platWindow_ScriptMouseButton(1, false);
        break;
    }
    case PLAT_INPUT_CLOSE: platWindow_ScriptClose(); break;
    }
}

bool platInputScript_Active() { return g_active && g_active(); }

void platInputScript_Tick()
{
    if (g_next >= g_steps.size() || !platInputScript_Active())
        return;
    g_ticksWaited++;
    while (g_next < g_steps.size() && g_ticksWaited >= g_steps[g_next].waitTicks) {
        const platInputStep& step = g_steps[g_next++];
        g_ticksWaited = 0;
        platInputScript_Play(step);
    }
}
