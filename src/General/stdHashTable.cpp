// Chained hash tables with a prime bucket count fixed at creation; the first
// node of every chain sits in the bucket array so a sparse lookup touches one
// record.
#include "General/stdHashTable.h"

#include "General/stdCore.h"

#include <cstdlib>
#include <cstring>

// Maps string keys to pointers over a fixed, prime number of buckets. Each chain's first node
// lives in the bucket array, and further nodes come from the platform heap, linked as a stdList.
// Lookup hashes to a bucket and compares keys with strcmp, so equal text matches whichever pointer
// holds it. Removing a bucket's own node moves its successor into the array, so a bucket with a
// null key is empty and has no chain. The table never grows.
static const int32_t stdHashTable_aPrimes[32] = {
    23,  53,  79,  101, 151, 211, 251, 307,  353,  401,  457,  503,  557,  601,  653,  701,
    751, 809, 853, 907, 953, 1009, 1103, 1201, 1301, 1409, 1511, 1601, 1709, 1801, 1901, 1999,
};

namespace {

bool stdHashTable_IsPrime(int64_t n)
{
    // No divisor from 2 to n - 2; for the sizes this sees (above 1999) that is
    // the same as none up to the square root.
    for (int64_t d = 2; d * d <= n; d++) {
        if (n % d == 0)
            return false;
    }
    return true;
}

// The first listed prime above wanted: 100 gives 101, 101 gives 151, and 0 or less gives 23. Above
// 1999 the search starts at wanted itself, so 2000 gives 2003.
int32_t stdHashTable_BucketCount(int32_t wanted)
{
    for (int32_t prime : stdHashTable_aPrimes) {
        if (prime > wanted)
            return prime;
    }
    int64_t n = wanted;
    while (n <= INT32_MAX && !stdHashTable_IsPrime(n))
        n++;
    return n <= INT32_MAX ? (int32_t)n : wanted;
}

} // namespace

stdHashTableRec* stdHashTable_New(int32_t wantedSize)
{
    int32_t numBuckets = stdHashTable_BucketCount(wantedSize);
    auto* table = static_cast<stdHashTableRec*>(stdPlatform_pHS->alloc(sizeof(stdHashTableRec)));
    if (!table)
        return nullptr;
    size_t bytes = (size_t)numBuckets * sizeof(stdHashTableNode);
    // Zeroed buckets all have null keys, so all start empty; if this fails the record is freed
    // too.
    auto* buckets = static_cast<stdHashTableNode*>(stdPlatform_pHS->alloc(bytes));
    if (!buckets) {
        stdPlatform_pHS->free(table);
        return nullptr;
    }
    memset(buckets, 0, bytes);
    table->numBuckets = numBuckets;
    table->buckets = buckets;
    table->hashFunc = stdHashTable_HashString;
    return table;
}

namespace {

stdHashTableNode* stdHashTable_Next(const stdHashTableNode* node)
{
    // The cast works because head is the node's first member.
    return reinterpret_cast<stdHashTableNode*>(node->head.next);
}

} // namespace

void stdHashTable_Free(stdHashTableRec* table)
{
    if (!table)
        return;
    // Only overflow nodes are freed per bucket; the array's own nodes go with the array, and keys
    // and values are left alone.
    for (int32_t i = 0; i < table->numBuckets; i++)
        stdHashTable_FreeChain(&table->buckets[i]);
    stdPlatform_pHS->free(table->buckets);
    stdPlatform_pHS->free(table);
}

int32_t stdHashTable_HashString(const char* key, int32_t numBuckets)
{
    uint32_t h = 0;
    for (const char* p = key; *p; p++)
        h = h * 65599u + (uint32_t)(int32_t)(int8_t)*p;
    // The remainder keeps the sign of h as int32, and negating gives an index: -30 with 23 buckets
    // gives -7, then 7.
    int32_t index = (int32_t)h % numBuckets;
    return index < 0 ? -index : index;
}

namespace {

stdHashTableNode* stdHashTable_Bucket(const stdHashTableRec* table, const char* key)
{
    return &table->buckets[table->hashFunc(key, table->numBuckets)];
}

stdHashTableNode* stdHashTable_FindNode(const stdHashTableRec* table, const char* key)
{
    // An empty bucket has a null key and no next node, so the walk finds nothing.
    for (stdHashTableNode* node = stdHashTable_Bucket(table, key); node; node = stdHashTable_Next(node)) {
        if (node->key && strcmp(node->key, key) == 0)
            return node;
    }
    return nullptr;
}

} // namespace

int stdHashTable_Insert(stdHashTableRec* table, const char* key, void* value)
{
    if (!table || !key)
        return 0;
    stdHashTableNode* found = stdHashTable_FindNode(table, key);
    // A key already held with a non-null value is refused with 0.
    if (found && found->value)
        return 0;
    stdHashTableNode* bucket = stdHashTable_Bucket(table, key);
    if (!bucket->key) {
        bucket->head.prev = nullptr;
        bucket->head.next = nullptr;
        bucket->key = key;
        bucket->value = value;
        return 1;
    }
    auto* node = static_cast<stdHashTableNode*>(stdPlatform_pHS->alloc(sizeof(stdHashTableNode)));
    if (!node)
        return 0;
    memset(node, 0, sizeof *node);
    node->key = key;
    node->value = value;
    // Entries go to the chain's end, so earlier keys are found first.
    stdList_InsertAfter(&stdHashTable_ChainLast(bucket)->head, &node->head);
    return 1;
}

void* stdHashTable_Find(const stdHashTableRec* table, const char* key)
{
    if (!table || !key)
        return nullptr;
    stdHashTableNode* node = stdHashTable_FindNode(table, key);
    return node ? node->value : nullptr;
}

int stdHashTable_Remove(stdHashTableRec* table, const char* key)
{
    if (!table || !key)
        return 0;
    stdHashTableNode* bucket = stdHashTable_Bucket(table, key);
    stdHashTableNode* node = stdHashTable_FindNode(table, key);
    if (!node)
        return 0;
    if (node != bucket) {
        stdList_Unlink(&node->head);
        stdPlatform_pHS->free(node);
        return 1;
    }
    stdHashTableNode* moved = stdHashTable_Next(bucket);
    if (!moved) {
        // Zeroing marks the bucket empty.
        memset(bucket, 0, sizeof *bucket);
        return 1;
    }
    // The chain's second node takes the bucket's place.
    bucket->head.prev = nullptr;
    bucket->head.next = moved->head.next;
    bucket->key = moved->key;
    bucket->value = moved->value;
    // The third node, if any, now points back to the bucket, since its old predecessor is freed.
    if (moved->head.next)
        moved->head.next->prev = &bucket->head;
    stdPlatform_pHS->free(moved);
    return 1;
}

void stdHashTable_PrintStats(const stdHashTableRec* table)
{
    int maxLookups = 0;
    int filled = 0;
    int nodes = 0;
    for (int32_t i = 0; i < table->numBuckets; i++) {
        const stdHashTableNode* bucket = &table->buckets[i];
        if (!bucket->key)
            continue;
        int chain = stdList_Count(&bucket->head);
        filled++;
        nodes += chain;
        if (chain > maxLookups)
            maxLookups = chain;
    }
    // Counts are gathered first; nothing prints without a verbose print function.
    stdPrintFn print = stdPlatform_pHS->printVerbose;
    if (!print)
        return;
    double buckets = table->numBuckets;
    print("\nHASHTABLE Diagnostics\n");
    print("---------------------\n");
    print(" Maximum Lookups = %d\n", maxLookups);
    print(" Filled Indices = %d/%d (%2.2f%%)\n", filled, table->numBuckets, filled * 100.0 / buckets);
    // Guarded so a table with no filled buckets prints 0 instead of dividing by zero.
    print(" Average Lookup = %2.2f\n", filled ? (double)nodes / filled : 0.0);
    print(" Weighted Lookup = %2.2f\n", nodes / buckets);
    print("---------------------\n");
}

void stdHashTable_Dump(const stdHashTableRec* table)
{
    stdPrintFn print = stdPlatform_pHS->printVerbose;
    if (!print)
        return;
    print("\nHASHTABLE\n---------\n");
    for (int32_t i = 0; i < table->numBuckets; i++) {
        print("Index: %d\t", i);
        print("Strings:");
        for (const stdHashTableNode* node = &table->buckets[i]; node; node = stdHashTable_Next(node)) {
            if (node->key)
                print(" '%s'", node->key);
        }
        print("\n");
    }
}

stdHashTableNode* stdHashTable_ChainLast(stdHashTableNode* node)
{
    return reinterpret_cast<stdHashTableNode*>(stdList_Last(&node->head));
}

stdHashTableNode* stdHashTable_FreeChain(stdHashTableNode* node)
{
    // Frees every node after the given one and cuts its link; the given node, its key and value
    // stay, and the result is always null.
    stdHashTableNode* next = stdHashTable_Next(node);
    while (next) {
        stdHashTableNode* after = stdHashTable_Next(next);
        stdPlatform_pHS->free(next);
        next = after;
    }
    node->head.next = nullptr;
    return nullptr;
}
