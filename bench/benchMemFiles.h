// In-memory files for benchmarks that read scripts: texts by path, served
// through the hook table's file slots, with the print slots silent.
#pragma once
#include "General/stdCore.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

// Texts keyed by path. An open handle points at the stored string, so an entry must stay in the
// map while any handle on it is open.
inline std::map<std::string, std::string> benchMemFiles;

struct benchMemFile {
    const std::string* text;
    size_t pos;
};

inline int benchMemFiles_Quiet(const char*, ...) { return 0; }

inline stdFile_t benchMemFiles_Open(const char* path, const char*)
{
    auto it = benchMemFiles.find(path);
    // An unknown path returns 0. Each successful open gets its own read position, starting at the
    // first byte.
    return it == benchMemFiles.end() ? 0 : (stdFile_t) new benchMemFile{&it->second, 0};
}
inline int benchMemFiles_Close(stdFile_t h)
{
    delete (benchMemFile*)h;
    return 0;
}
inline size_t benchMemFiles_Read(stdFile_t h, void* buffer, size_t size)
{
    benchMemFile* f = (benchMemFile*)h;
    // Reads no more than the bytes left. For example, a 10-byte text at position 8 asked for 5
    // bytes copies 2, and at the end it copies and returns 0.
    size_t n = std::min(size, f->text->size() - f->pos);
    memcpy(buffer, f->text->data() + f->pos, n);
    f->pos += n;
    return n;
}
inline char* benchMemFiles_Gets(stdFile_t h, char* buffer, int size)
{
    benchMemFile* f = (benchMemFile*)h;
    // Returns nullptr at the end of the text, or when the buffer cannot hold one character and its
    // terminator.
    if (f->pos >= f->text->size() || size <= 1)
        return nullptr;
    int n = 0;
    // Copies at most size - 1 characters and stops after a newline, which is kept. With size 4
    // over "abcdef\n" it returns "abc" and leaves the position at 'd'.
    while (n < size - 1 && f->pos < f->text->size()) {
        char c = (*f->text)[f->pos++];
        buffer[n++] = c;
        if (c == '\n')
            break;
    }
    buffer[n] = 0;
    return buffer;
}
inline int benchMemFiles_Eof(stdFile_t h)
{
    benchMemFile* f = (benchMemFile*)h;
    return f->pos >= f->text->size();
}

// Starts the core over the in-memory files (once).
inline void benchMemFiles_Start()
{
    // The table is static, so the pointer given to startup stays valid for the program's run.
    static stdPlatformHooks hooks;
    static bool bReady = false;
    // Later calls return here without starting the core a second time.
    if (bReady)
        return;
    stdCore_InitDefaultHooks(&hooks);
    hooks.fileOpen = benchMemFiles_Open;
    hooks.fileClose = benchMemFiles_Close;
    hooks.fileRead = benchMemFiles_Read;
    hooks.fileGets = benchMemFiles_Gets;
    hooks.fileEof = benchMemFiles_Eof;
    // Of the print slots, only the error print is replaced. The others keep their defaults.
    hooks.printError = benchMemFiles_Quiet;
    stdCore_Startup(&hooks);
    bReady = true;
}
