// Shared pieces of the compiler's tests: an in-memory file layer installed in
// the hook table's file slots (scripts come from raw strings), a capture of
// the error channel, a small global table with the message names, and a
// compile helper that returns the script and its disassembly.
#pragma once
#include "Cog/drevCog.h"
#include "Cog/drevCogDisasm.h"
#include "Cog/drevCogParse.h"
#include "Engine/drevMain.h"
#include "General/stdCore.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace cogtest {

struct MemFile {
    std::string data;
    size_t pos = 0;
};

inline std::map<std::string, std::string> files;
// Largest block one read hands out (0: as many as asked), and the byte
// offset after which reads fail (npos: never).
inline size_t readChunk = 0;
inline size_t failReadAfter = std::string::npos;
inline std::string errorLog;

inline stdFile_t Open(const char* path, const char*)
{
    auto it = files.find(path);
    if (it == files.end())
        return 0;
    MemFile* f = new MemFile;
    f->data = it->second;
    return (stdFile_t)f;
}
inline int Close(stdFile_t h)
{
    delete (MemFile*)h;
    return 0;
}
inline size_t Read(stdFile_t h, void* buffer, size_t size)
{
    MemFile* f = (MemFile*)h;
    if (failReadAfter != std::string::npos && f->pos >= failReadAfter)
        return (size_t)-1;
    size_t n = std::min(size, f->data.size() - f->pos);
    if (readChunk && n > readChunk)
        n = readChunk;
    memcpy(buffer, f->data.data() + f->pos, n);
    f->pos += n;
    return n;
}
inline char* Gets(stdFile_t h, char* buffer, int size)
{
    MemFile* f = (MemFile*)h;
    if (f->pos >= f->data.size() || size <= 1)
        return nullptr;
    int n = 0;
    while (n < size - 1 && f->pos < f->data.size()) {
        char c = f->data[f->pos++];
        buffer[n++] = c;
        if (c == '\n')
            break;
    }
    buffer[n] = 0;
    return buffer;
}
inline int Eof(stdFile_t h)
{
    MemFile* f = (MemFile*)h;
    return f->pos >= f->data.size();
}
inline long Tell(stdFile_t h) { return (long)((MemFile*)h)->pos; }
inline int Seek(stdFile_t h, long offset, int origin)
{
    MemFile* f = (MemFile*)h;
    long base = origin == 0 ? 0 : origin == 1 ? (long)f->pos : (long)f->data.size();
    if (base + offset < 0)
        return -1;
    f->pos = (size_t)(base + offset);
    return 0;
}
inline long Size(const char* path)
{
    auto it = files.find(path);
    return it == files.end() ? 0 : (long)it->second.size();
}
inline int PrintError(const char* format, ...)
{
    char text[4096];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    errorLog += text;
    return n;
}

inline stdPlatformHooks hooks;

// The message names a started script system holds in its global table.
struct MessageName {
    const char* name;
    int id;
};
inline const MessageName kMessages[] = {
    {"activate", 1}, {"activated", 1}, {"startup", 3},  {"timer", 4},   {"blocked", 5},  {"entered", 6},
    {"exited", 7},   {"crossed", 8},   {"sighted", 9},  {"damaged", 10}, {"arrived", 11}, {"killed", 12},
    {"pulse", 13},   {"touched", 14},  {"created", 15}, {"removed", 2},
};

inline void VerbStub(drevCogRec*) {}

// A global table like the one of a started script system: message names
// (ints), two verbs and global0..global15.
inline drevCogSymbolTable* MakeGlobalTable()
{
    drevCogSymbolTable* table = drevCogParse_NewSymbolTable(DREVCOG_GLOBAL_SYMBOLS);
    table->firstId = DREVCOG_GLOBAL_ID_BASE;
    for (const MessageName& m : kMessages) {
        drevCogSymbol* s = drevCogParse_AddSymbol(table, m.name);
        s->value.type = DREVCOG_VALUE_INT;
        s->value.intValue = m.id;
    }
    for (const char* verb : {"print", "sleep"}) {
        drevCogSymbol* s = drevCogParse_AddSymbol(table, verb);
        s->value.type = DREVCOG_VALUE_VERB;
        s->value.verb = VerbStub;
    }
    for (int i = 0; i < 16; i++) {
        char name[16];
        snprintf(name, sizeof(name), "global%d", i);
        drevCogSymbol* s = drevCogParse_AddSymbol(table, name);
        s->value.type = DREVCOG_VALUE_FLEX;
    }
    return table;
}

struct Compiled {
    int ok = 0;
    drevCogScriptRec script;
    std::string log;
    Compiled() { memset(&script, 0, sizeof(script)); }
    ~Compiled() { drevCogParse_FreeScript(&script); }
    Compiled(const Compiled&) = delete;
    Compiled& operator=(const Compiled&) = delete;

    // Symbols by name (script table first), for building expectations.
    uint32_t Id(const char* name) const
    {
        drevCogSymbol* s = drevCogParse_FindSymbol(script.symbolTable, name);
        return s ? s->id : DREVCOG_NO_SYMBOL;
    }
    const drevCogSymbol* Sym(const char* name) const { return drevCogParse_FindSymbol(script.symbolTable, name); }
    std::string Disasm() const
    {
        size_t n = drevCogDisasm_Format(script.code, script.codeLength, script.symbolTable, nullptr, 0);
        std::string text(n + 1, '\0');
        drevCogDisasm_Format(script.code, script.codeLength, script.symbolTable, text.data(), text.size());
        text.resize(n);
        return text;
    }
    std::vector<uint32_t> Code() const { return std::vector<uint32_t>(script.code, script.code + script.codeLength); }
};

// Sets up the hook table with the in-memory file slots and a global table.
class CogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Scripts print to the console and forward messages as the program registers it.
        drevMain_RegisterGameHooks();
        stdCore_InitDefaultHooks(&hooks);
        hooks.fileOpen = Open;
        hooks.fileClose = Close;
        hooks.fileRead = Read;
        hooks.fileGets = Gets;
        hooks.fileEof = Eof;
        hooks.fileTell = Tell;
        hooks.fileSeek = Seek;
        hooks.fileSize = Size;
        hooks.printError = PrintError;
        stdCore_Startup(&hooks);
        files.clear();
        readChunk = 0;
        failReadAfter = std::string::npos;
        errorLog.clear();
        drevCog_pSymbolTable = MakeGlobalTable();
    }
    void TearDown() override
    {
        drevCogParse_FreeSymbolTable(drevCog_pSymbolTable);
        drevCog_pSymbolTable = nullptr;
        drevCogParse_FreeNodePool();
        files.clear();
    }

    // Compiles a whole file text.
    void CompileFile(Compiled& c, const std::string& text, const char* name = "test.cog", int keepDescs = 0)
    {
        files[name] = text;
        errorLog.clear();
        c.ok = drevCogParse_ParseFile(name, &c.script, keepDescs);
        c.log = errorLog;
    }
    // Compiles a body behind a symbols block.
    void Compile(Compiled& c, const std::string& body, const std::string& symbols = "")
    {
        CompileFile(c, "symbols\n" + symbols + "end\ncode\n" + body);
    }
};

} // namespace cogtest
