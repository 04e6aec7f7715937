// Generator of text data files and ".uni" string tables, plus an in-memory
// file layer that tests and fuzz targets put behind the hook table's file
// slots so the text reader and string tables can be driven without a disk.
#pragma once
#include "General/stdCore.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---- In-memory files -------------------------------------------------------
// Points the eleven file slots of hooks at the memory layer (names match
// byte for byte). Modes with 'w' create or empty a file; others need it.
void genText_MemInstall(stdPlatformHooks* hooks);
void genText_MemClear(); // forgets every file; open handles become invalid
void genText_MemPut(const std::string& name, const std::string& bytes);
bool genText_MemGet(const std::string& name, std::string* bytes);
void genText_MemRemove(const std::string& name);
int genText_MemOpenCount();     // handles not yet closed
int genText_MemOpenAttempts(const std::string& name);
// Every fileWrite after this many more bytes writes short (-1: never).
void genText_MemLimitWrites(long bytes);

// ---- String tables ---------------------------------------------------------
struct genTextStrEntry {
    std::string key;
    int number;
    std::string text;
};

struct genTextStrTableOptions {
    int headerCount = -1;       // -1: the number of entries
    bool bEnd = true;           // write the closing "END" line
    const char* lineEnd = "\n"; // "\r\n" for files from other systems
    bool bComments = false;     // comment lines and blanks between entries
};

std::string genText_StrTable(const std::vector<genTextStrEntry>& entries, const genTextStrTableOptions& options = {});

// ---- Text data files -------------------------------------------------------
// A data file in the loaders' style: section headers, "key=value" tokens,
// comment lines, "#" tails, blank lines and continued lines, about
// approxBytes long, the same for the same seed.
std::string genText_DataFile(size_t approxBytes, uint32_t seed);

// Input of the text-reader fuzz target: several files in one buffer, split
// at each zero byte. The first is read as "main.txt", the others are
// "inc1.txt", "inc2.txt" ... which "include=<name>" tokens open.
std::string genText_JoinBundle(const std::vector<std::string>& files);
std::vector<std::string> genText_SplitBundle(const uint8_t* data, size_t size);
std::string genText_BundleName(size_t index);
