// String tables: every user-visible text is looked up by key in a ".uni"
// file loaded into an entry array plus a hash of the keys. A key without an
// entry can be shown as its own text, so a missing translation stays visible.
#pragma once
#include "General/stdCore.h"
#include "General/stdHashTable.h"

#include <cstdint>

#define STDSTRTABLE_MARKER 0x7354626Cu

struct stdStrTableEntry {
    char* key;      // owned copy
    char16_t* text; // owned copy, every byte of the file widened
    int32_t number; // as read; lookups ignore it
};

struct stdStrTableRec {
    int32_t numEntries;
    stdStrTableEntry* entries;
    stdHashTableRec* hashTable;
    uint32_t marker; // STDSTRTABLE_MARKER while loaded
};

int stdStrTable_Load(stdStrTableRec* table, const char* path);
void stdStrTable_Free(stdStrTableRec* table);
const char16_t* stdStrTable_Find(const stdStrTableRec* table, const char* key);
const char16_t* stdStrTable_GetString(const stdStrTableRec* table, const char* key);
// Keys that a look-up answered with a text made from the key itself (the key
// has no text): each distinct key once, the first 256 kept, so a run can be
// checked for texts a player should never see.
enum : int { STDSTRTABLE_MAX_MISSES = 256, STDSTRTABLE_MISS_CHARS = 64 };
void stdStrTable_RecordMiss(const char* key);
int stdStrTable_NumMisses();
const char* stdStrTable_GetMiss(int index);
void stdStrTable_ClearMisses();

int stdStrTable_ReadLine(stdFile_t file, char* buffer, int size);
int stdStrTable_ReadLineW(stdFile_t file, char16_t* buffer, int size);
