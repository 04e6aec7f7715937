// Fixed-size chained hash tables from zero-terminated 8-bit keys to pointers.
// Resource registries, script symbols, console commands, archive directories
// and string tables find things by name through them. Keys and values are
// the caller's: the table neither copies nor frees them.
#pragma once
#include "General/stdList.h"

#include <cstdint>

typedef int32_t (*stdHashFn)(const char* key, int32_t numBuckets);

// The first node of every chain lives in the bucket array; a bucket whose key
// is null is empty.
struct stdHashTableNode {
    stdListNode head;
    const char* key;
    void* value;
};

struct stdHashTableRec {
    int32_t numBuckets;
    stdHashTableNode* buckets;
    stdHashFn hashFunc;
};

stdHashTableRec* stdHashTable_New(int32_t wantedSize);
void stdHashTable_Free(stdHashTableRec* table);
int32_t stdHashTable_HashString(const char* key, int32_t numBuckets);
int stdHashTable_Insert(stdHashTableRec* table, const char* key, void* value);
void* stdHashTable_Find(const stdHashTableRec* table, const char* key);
int stdHashTable_Remove(stdHashTableRec* table, const char* key);
void stdHashTable_PrintStats(const stdHashTableRec* table);
void stdHashTable_Dump(const stdHashTableRec* table);
stdHashTableNode* stdHashTable_ChainLast(stdHashTableNode* node);
stdHashTableNode* stdHashTable_FreeChain(stdHashTableNode* node);
