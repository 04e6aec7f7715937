// Writers of text data files and ".uni" string tables, their fuzz seeds and
// the demo string table; and the in-memory file layer used by tests.
#include "genText.h"

#include "genCore.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>

// ---------------------------------------------------------------------------
// In-memory files.

namespace {

// One open of a memory file. pos is the byte offset for reads and writes, and closing only clears
// bOpen, so the slot is never reused.
struct MemHandle {
    std::string name;
    size_t pos;
    bool bOpen;
};

// The file contents, keyed by name. Every handle looks its file up here by name on each call.
std::map<std::string, std::string>& MemFiles()
{
    static std::map<std::string, std::string> files;
    return files;
}
std::vector<MemHandle>& MemHandles()
{
    static std::vector<MemHandle> handles;
    return handles;
}
// Counts every call to MemOpen per path, including opens that fail because the file does not
// exist.
std::map<std::string, int>& MemAttempts()
{
    static std::map<std::string, int> attempts;
    return attempts;
}
// The remaining byte allowance for writes; -1 means unlimited.
long gWriteBudget = -1;

// Handles are 1-based indexes into MemHandles(). Zero, negative, out-of-range and closed handles
// all give nullptr, so every file function fails on them.
MemHandle* MemFind(stdFile_t file)
{
    std::vector<MemHandle>& handles = MemHandles();
    if (file <= 0 || (size_t)file > handles.size() || !handles[(size_t)file - 1].bOpen)
        return nullptr;
    return &handles[(size_t)file - 1];
}

std::string* MemData(MemHandle* h)
{
    // Looked up by name each time: a file removed after it was opened makes further calls on its
    // handle fail, even though the handle is still open.
    auto it = MemFiles().find(h->name);
    return it == MemFiles().end() ? nullptr : &it->second;
}

stdFile_t MemOpen(const char* path, const char* mode)
{
    if (!path || !mode)
        return 0;
    // Counted before the existence check, so genText_MemOpenAttempts also sees opens that failed.
    MemAttempts()[path]++;
    // Any mode containing 'w' creates the file or empties it. Every other mode needs an existing
    // file. Every mode starts at position 0.
    if (strchr(mode, 'w'))
        MemFiles()[path].clear();
    else if (!MemFiles().count(path))
        return 0;
    MemHandles().push_back({path, 0, true});
    // The new handle is the vector's size after the push, which gives 1 for the first open. A
    // return of 0 always means failure.
    return (stdFile_t)MemHandles().size();
}

int MemClose(stdFile_t file)
{
    MemHandle* h = MemFind(file);
    if (!h)
        return -1;
    // A second close of the same handle finds it closed and returns -1.
    h->bOpen = false;
    return 0;
}

size_t MemRead(stdFile_t file, void* buffer, size_t size)
{
    MemHandle* h = MemFind(file);
    std::string* data = h ? MemData(h) : nullptr;
    if (!data || h->pos >= data->size())
        return 0;
    // Copies at most what is left after pos and returns 0 once pos reaches the end.
    size_t n = std::min(size, data->size() - h->pos);
    memcpy(buffer, data->data() + h->pos, n);
    h->pos += n;
    return n;
}

char* MemGets(stdFile_t file, char* buffer, int size)
{
    MemHandle* h = MemFind(file);
    std::string* data = h ? MemData(h) : nullptr;
    if (!data || size <= 0)
        return nullptr;
    // Checked before the end-of-data test, so a size of 1 returns an empty string even at the end
    // of the file.
    if (size == 1) {
        buffer[0] = '\0';
        return buffer;
    }
    if (h->pos >= data->size())
        return nullptr;
    int n = 0;
    // Reads at most size - 1 bytes and keeps the '\n' it stops after. For "ab\ncd" with size 8,
    // successive calls give "ab\n", then "cd", then nullptr.
    while (n < size - 1 && h->pos < data->size()) {
        char c = (*data)[h->pos++];
        buffer[n++] = c;
        if (c == '\n')
            break;
    }
    buffer[n] = '\0';
    return buffer;
}

char16_t* MemGetws(stdFile_t file, char16_t* buffer, int count)
{
    MemHandle* h = MemFind(file);
    std::string* data = h ? MemData(h) : nullptr;
    // Needs at least two bytes left, so a single trailing odd byte is never returned.
    if (!data || count <= 0 || h->pos + 1 >= data->size())
        return nullptr;
    int n = 0;
    while (n < count - 1 && h->pos + 1 < data->size()) {
        // Little-endian pairs: the bytes 0x41 0x00 give u'A'.
        char16_t c = (char16_t)((uint8_t)(*data)[h->pos] | (uint8_t)(*data)[h->pos + 1] << 8);
        h->pos += 2;
        buffer[n++] = c;
        if (c == u'\n')
            break;
    }
    buffer[n] = 0;
    return buffer;
}

size_t MemWrite(stdFile_t file, const void* buffer, size_t size)
{
    MemHandle* h = MemFind(file);
    std::string* data = h ? MemData(h) : nullptr;
    if (!data)
        return 0;
    size_t n = size;
    // A set budget clips this write and is reduced by the bytes written. Once it reaches 0, every
    // later write writes nothing and returns 0.
    if (gWriteBudget >= 0) {
        n = std::min(n, (size_t)gWriteBudget);
        gWriteBudget -= (long)n;
    }
    // After a seek past the end, the gap is filled with zero bytes before writing.
    if (h->pos > data->size())
        data->resize(h->pos);
    // Overwrites the bytes that already exist from pos and appends the rest. For "abcdef" at pos
    // 4, writing "XYZ" gives "abcdXYZ".
    data->replace(h->pos, std::min(n, data->size() - h->pos), static_cast<const char*>(buffer), n);
    h->pos += n;
    return n;
}

int MemEof(stdFile_t file)
{
    MemHandle* h = MemFind(file);
    std::string* data = h ? MemData(h) : nullptr;
    // True as soon as pos reaches the end, before any read has failed; also true for a bad handle.
    return !data || h->pos >= data->size();
}

long MemTell(stdFile_t file)
{
    MemHandle* h = MemFind(file);
    return h ? (long)h->pos : -1;
}

int MemSeek(stdFile_t file, long offset, int origin)
{
    MemHandle* h = MemFind(file);
    std::string* data = h ? MemData(h) : nullptr;
    if (!data)
        return -1;
    // Origins 0, 1 and 2 mean start, current position and end; any other origin fails. For a
    // 10-byte file, an offset of -3 from origin 2 sets pos to 7.
    long base = origin == 0 ? 0 : origin == 1 ? (long)h->pos : origin == 2 ? (long)data->size() : -1;
    // Positions before the start are refused; positions past the end are allowed and are padded by
    // the next write.
    if (base < 0 || base + offset < 0)
        return -1;
    h->pos = (size_t)(base + offset);
    return 0;
}

long MemSize(const char* path)
{
    // Returns -1 when no file of that name exists.
    auto it = MemFiles().find(path ? path : "");
    return it == MemFiles().end() ? -1 : (long)it->second.size();
}

int MemPrintf(stdFile_t file, const char* format, ...)
{
    char buf[4096];
    va_list args;
    va_start(args, format);
    // Output longer than the buffer is cut to 4095 bytes. It is then written through MemWrite, so
    // the write budget applies and the return value is the number of bytes actually stored.
    int n = vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    if (n < 0)
        return n;
    size_t len = std::min((size_t)n, sizeof buf - 1);
    return (int)MemWrite(file, buf, len);
}

} // namespace

void genText_MemInstall(stdPlatformHooks* hooks)
{
    hooks->fileOpen = MemOpen;
    hooks->fileClose = MemClose;
    hooks->fileRead = MemRead;
    hooks->fileGets = MemGets;
    hooks->fileWrite = MemWrite;
    hooks->fileEof = MemEof;
    hooks->fileTell = MemTell;
    hooks->fileSeek = MemSeek;
    hooks->fileSize = MemSize;
    hooks->filePrintf = MemPrintf;
    hooks->fileGetws = MemGetws;
}

void genText_MemClear()
{
    MemFiles().clear();
    // Handle numbering restarts at 1, so an old handle number can later point at a newly opened
    // file.
    MemHandles().clear();
    MemAttempts().clear();
    gWriteBudget = -1;
}

// Replaces the whole content. Handles already open on this name keep their positions over the new
// bytes.
void genText_MemPut(const std::string& name, const std::string& bytes) { MemFiles()[name] = bytes; }

bool genText_MemGet(const std::string& name, std::string* bytes)
{
    auto it = MemFiles().find(name);
    if (it == MemFiles().end())
        return false;
    *bytes = it->second;
    return true;
}

void genText_MemRemove(const std::string& name) { MemFiles().erase(name); }

int genText_MemOpenCount()
{
    int n = 0;
    for (const MemHandle& h : MemHandles())
        n += h.bOpen;
    return n;
}

int genText_MemOpenAttempts(const std::string& name)
{
    auto it = MemAttempts().find(name);
    return it == MemAttempts().end() ? 0 : it->second;
}

void genText_MemLimitWrites(long bytes) { gWriteBudget = bytes; }

// ---------------------------------------------------------------------------
// String tables.

std::string genText_StrTable(const std::vector<genTextStrEntry>& entries, const genTextStrTableOptions& options)
{
    const std::string eol = options.lineEnd;
    // headerCount lets a seed's "MSGS" count disagree with the number of lines that follow.
    int count = options.headerCount >= 0 ? options.headerCount : (int)entries.size();
    std::string out;
    if (options.bComments)
        out += "# generated string table" + eol + eol;
    out += "MSGS " + std::to_string(count) + eol;
    for (size_t i = 0; i < entries.size(); i++) {
        const genTextStrEntry& e = entries[i];
        // Before each odd-indexed entry a line is added: a comment line for indexes 1, 5, 9 and so
        // on, and a blank line for indexes 3, 7 and so on.
        if (options.bComments && i % 2 == 1)
            out += (i % 4 == 1 ? "   # comment between entries" : "") + eol;
        // Key and text are quoted but not escaped. For example, {"GREETING", 1, "Hello"} becomes
        // "GREETING", a tab, 1, a tab, then "Hello" in quotes.
        out += "\"" + e.key + "\"\t" + std::to_string(e.number) + "\t\"" + e.text + "\"" + eol;
    }
    if (options.bEnd)
        out += "END" + eol;
    return out;
}

// ---------------------------------------------------------------------------
// Text data files.

namespace {

// A small fixed generator so the same seed gives the same file everywhere.
struct genTextRandom {
    // The same seed always gives the same sequence on every platform.
    uint32_t state;
    uint32_t Next()
    {
        state = state * 1103515245u + 12345u;
        // Drops the low 8 bits and keeps a 24-bit value.
        return (state >> 8) & 0xFFFFFF;
    }
    // The modulo means n must not be zero.
    uint32_t Below(uint32_t n) { return Next() % n; }
};

const char* const kWords[] = {"thing", "Template", "sector", "surface", "vertex", "Light", "frame", "sound", "flags",
                              "model", "mat",      "type",   "speed",   "mass",   "cog",   "ai",    "health", "pos"};

std::string RandomWord(genTextRandom& r) { return kWords[r.Below(sizeof kWords / sizeof kWords[0])]; }

std::string RandomLine(genTextRandom& r)
{
    // Cases 0-3 give a comment, a blank line, a section header and a continued line. The remaining
    // six of ten draws give a numbered line of 2 to 9 "key=value" tokens.
    switch (r.Below(10)) {
    case 0:
        return "# " + RandomWord(r) + " notes";
    case 1:
        return "";
    case 2:
        return "SECTION: " + RandomWord(r);
    case 3:
        // A backslash before the newline continues the line onto an indented second line. The "0x"
        // prefix is followed by decimal digits.
        return RandomWord(r) + "=" + std::to_string(r.Below(1000)) + " \\\n    " + RandomWord(r) + "=0x" + std::to_string(r.Below(99));
    default: {
        std::string line = std::to_string(r.Below(500)) + ":";
        int tokens = 2 + (int)r.Below(8);
        for (int i = 0; i < tokens; i++)
            line += " " + RandomWord(r) + "=" + std::to_string((int)r.Below(20000) - 10000) + "." + std::to_string(r.Below(100));
        // About one line in four gets a trailing comment.
        if (r.Below(4) == 0)
            line += "   # tail comment";
        return line;
    }
    }
}

} // namespace

std::string genText_DataFile(size_t approxBytes, uint32_t seed)
{
    // A seed of 0 is replaced by 1, so seeds 0 and 1 give the same file.
    genTextRandom r{seed ? seed : 1};
    std::string out;
    out.reserve(approxBytes + 256);
    // Stops at the first line that reaches approxBytes, so the file overshoots by at most one
    // line.
    while (out.size() < approxBytes)
        out += RandomLine(r) + "\n";
    return out;
}

// Index 0 is "main.txt" and index k is "inc<k>.txt", the names the include tokens use.
std::string genText_BundleName(size_t index) { return index == 0 ? "main.txt" : "inc" + std::to_string(index) + ".txt"; }

std::string genText_JoinBundle(const std::vector<std::string>& files)
{
    std::string out;
    for (size_t i = 0; i < files.size(); i++) {
        // A zero byte goes between files, with none after the last one, so a bundle whose last
        // file is empty ends in a zero byte.
        if (i)
            out += '\0';
        out += files[i];
    }
    return out;
}

std::vector<std::string> genText_SplitBundle(const uint8_t* data, size_t size)
{
    // Always returns at least one file: empty input gives one empty file, and "a\0" gives "a" and
    // "". Splitting a joined bundle gives back its files as long as none of them contains a zero
    // byte.
    std::vector<std::string> files(1);
    for (size_t i = 0; i < size; i++) {
        if (data[i] == 0)
            files.emplace_back();
        else
            files.back() += (char)data[i];
    }
    return files;
}

// ---------------------------------------------------------------------------
// Registered writers.

static bool genText_WriteTextSeeds(const std::string& folder)
{
    const std::vector<std::vector<std::string>> bundles = {
        {"# comment\n; other\n\nKEY=Value # tail\n  # blanks\na=b=c, d\tE\r\n"},
        {"line one \\\ncontinued\nwin \\\r\nline\r\nno newline at end"},
        {"include=inc1.txt\nafter include\n", "inner=1\ninclude=inc2.txt\n", "deep=2\ninclude=missing.txt\nstill=2\n"},
        {"include=none\nx=1\n", ""},
        // The first byte picks the reading (bit 0 scrambled, bit 1 lower case): the include
        // chain read plain, by lines and by words.
        {" include=inc1.txt\n", "inner=1\ninclude=inc2.txt\n", "deep=2\n"},
        {"\ninclude=inc1.txt\n", "inner=1\n"},
        {genText_DataFile(4000, 7)},
        {std::string(3000, 'x') + "\n" + std::string(300, ',') + "\n"},
    };
    bool ok = true;
    // Each bundle becomes file seed<i>; &= keeps writing after a failure.
    for (size_t i = 0; i < bundles.size(); i++)
        ok &= genCore_WriteFile(folder + "/seed" + std::to_string(i), genText_JoinBundle(bundles[i]));
    return ok;
}
GEN_SEEDS("fuzz_textfile", genText_WriteTextSeeds);

static std::vector<genTextStrEntry> genText_SampleEntries()
{
    // The last entry has empty text.
    return {{"GREETING", 1, "Hello"}, {"FAREWELL", 2, "Goodbye"}, {"ACCENT", 3, "caf\xe9"}, {"EMPTY", 4, ""}};
}

static bool genText_WriteStrTableSeeds(const std::string& folder)
{
    std::vector<genTextStrEntry> entries = genText_SampleEntries();
    genTextStrTableOptions crlf;
    crlf.lineEnd = "\r\n";
    crlf.bComments = true;
    genTextStrTableOptions low;
    // A count of 5 promises more lines than the four entries; the count of 3 below promises fewer.
    low.headerCount = 5;
    genTextStrTableOptions high;
    high.headerCount = 3;
    genTextStrTableOptions noEnd;
    noEnd.bEnd = false;
    const std::string files[] = {
        genText_StrTable(entries),
        genText_StrTable(entries, crlf),
        genText_StrTable(entries, low),
        genText_StrTable(entries, high),
        genText_StrTable(entries, noEnd),
        "MSGS -1\nEND\n",
        "MSGS 2\n\"a\" 1 \"x\"\n\"a\" 2 \"y\"\nEND\n",
        "MSGS 1\nno quotes here\nEND\n",
    };
    bool ok = true;
    for (size_t i = 0; i < sizeof files / sizeof files[0]; i++)
        ok &= genCore_WriteFile(folder + "/seed" + std::to_string(i) + ".uni", files[i]);
    return ok;
}
GEN_SEEDS("fuzz_strtable", genText_WriteStrTableSeeds);
