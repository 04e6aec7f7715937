// Hash tables, linked lists and Darray: hash values and bucket sizes, chains
// that share a bucket, list surgery and growth of the array.
#include "General/Darray.h"
#include "General/stdCore.h"
#include "General/stdHashTable.h"
#include "General/stdList.h"
#include "testSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Switch read by FailingAlloc and FailingRealloc: while it is true, every allocation or
// reallocation made through them returns null. SetUp clears it, so only the out-of-memory tests
// turn it on.
bool gFailAlloc;
void* FailingAlloc(size_t size) { return gFailAlloc ? nullptr : malloc(size); }
void* FailingRealloc(void* block, size_t size) { return gFailAlloc ? nullptr : realloc(block, size); }

// Starts the core with the default hooks, but routes the verbose and error printers to CaptureLog
// so that Printed can compare exact output. The out-of-memory tests replace hook members after
// SetUp and expect the new functions to be called.
struct ContainerFixture : ::testing::Test {
    stdPlatformHooks hooks{};
    void SetUp() override
    {
        stdCore_InitDefaultHooks(&hooks);
        hooks.printVerbose = CaptureLog;
        hooks.printError = CaptureLog;
        stdCore_Startup(&hooks);
        // Clearing after Startup keeps any startup messages out of what the test later compares.
        gLog.clear();
        gFailAlloc = false;
    }
    void TearDown() override { stdCore_Shutdown(); }

    // Joins the captured messages in the order they were printed, so a multi-line report compares
    // as one string.
    std::string Printed() const
    {
        std::string all;
        for (const std::string& s : gLog)
            all += s;
        return all;
    }
};

// Keys "k0", "k1", ... that land in the same bucket of a table of n buckets.
std::vector<std::string> CollidingKeys(int32_t numBuckets, int32_t bucket, size_t count)
{
    std::vector<std::string> keys;
    // Tries "k0", "k1", ... and keeps each key whose index equals the requested bucket. It gives
    // up after 100000 tries, so it may return fewer than count keys, and callers assert the size.
    for (int i = 0; keys.size() < count && i < 100000; i++) {
        std::string key = "k" + std::to_string(i);
        if (stdHashTable_HashString(key.c_str(), numBuckets) == bucket)
            keys.push_back(key);
    }
    return keys;
}

} // namespace

TEST(stdHashTable, HashValues)
{
    const struct {
        const char* key;
        int32_t buckets, want;
    } cases[] = {
        {"", 23, 0},     {"a", 23, 5},           {"ab", 23, 21},  {"ab", 1103, 1097},
        {"\xff", 23, 1}, // the byte counts as -1: a negative hash
        {"thing", 23, 2}, {"thing", 1103, 228}, // wraps to a negative 32-bit value
        {"zzzzzzzz", 23, 12}, {"Hello world", 1103, 144},
    };
    // The expected index depends on the bucket count as well as the key, e.g. "ab" lands in bucket
    // 21 of 23 but bucket 1097 of 1103.
    for (auto c : cases) {
        EXPECT_EQ(stdHashTable_HashString(c.key, c.buckets), c.want) << c.key;
    }
    // Whatever the key, the index stays in range.
    for (int i = 0; i < 2000; i++) {
        // Keys mixing bytes above 127 with digits, the kind the case table notes can make the raw
        // hash negative; the result must still fold into [0, 53).
        std::string key = "\x80\xfe" + std::to_string(i * 7919) + "\xc3";
        int32_t index = stdHashTable_HashString(key.c_str(), 53);
        EXPECT_GE(index, 0);
        EXPECT_LT(index, 53);
    }
}

TEST_F(ContainerFixture, BucketCounts)
{
    const struct {
        int32_t wanted, want;
    } cases[] = {{-5, 23},     {0, 23},      {22, 23},     {23, 53},     {1008, 1009},  {1024, 1103},
                 {1998, 1999}, {1999, 1999}, {2000, 2003}, {2004, 2011}, {10000, 10007}};
    // The cases pin the size chosen for each request: anything up to 22 (including negative) gets
    // 23, yet 23 already moves to 53, while 1999 stays 1999. Every result here is prime.
    for (auto c : cases) {
        stdHashTableRec* table = stdHashTable_New(c.wanted);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->numBuckets, c.want) << c.wanted;
        for (int32_t i = 0; i < table->numBuckets; i++) {
            ASSERT_EQ(table->buckets[i].key, nullptr);
        }
        stdHashTable_Free(table);
    }
}

TEST_F(ContainerFixture, NewFailsCleanlyWithoutMemory)
{
    // hooks.free is set alongside alloc so any block is released with the matching library call;
    // New must give back null when its first allocation fails.
    hooks.alloc = FailingAlloc;
    hooks.free = free;
    gFailAlloc = true;
    EXPECT_EQ(stdHashTable_New(100), nullptr);
}

TEST_F(ContainerFixture, InsertFindIsByteExact)
{
    stdHashTableRec* table = stdHashTable_New(10);
    int a = 1, b = 2;
    // Insert returns 1 on success and 0 for a key that already holds a non-null value. Keys match
    // byte for byte, so "thing" misses "Thing".
    EXPECT_EQ(stdHashTable_Insert(table, "Thing", &a), 1);
    EXPECT_EQ(stdHashTable_Find(table, "thing"), nullptr);
    EXPECT_EQ(stdHashTable_Find(table, "Thing"), &a);
    // A second insert of a key with a value is refused, the first stays.
    EXPECT_EQ(stdHashTable_Insert(table, "Thing", &b), 0);
    EXPECT_EQ(stdHashTable_Find(table, "Thing"), &a);
    EXPECT_EQ(stdHashTable_Find(nullptr, "Thing"), nullptr);
    EXPECT_EQ(stdHashTable_Remove(table, "missing"), 0);
    stdHashTable_Free(table);
}

TEST_F(ContainerFixture, NullValueKeyCanBeInsertedAgainButFirstNodeWins)
{
    stdHashTableRec* table = stdHashTable_New(0);
    int a = 1;
    // A node whose value is null does not block a second insert of the same key. Find returns the
    // first node's null until Remove drops that node; after that the second node is found.
    EXPECT_EQ(stdHashTable_Insert(table, "key", nullptr), 1);
    EXPECT_EQ(stdHashTable_Insert(table, "key", &a), 1);
    EXPECT_EQ(stdHashTable_Find(table, "key"), nullptr);
    EXPECT_EQ(stdHashTable_Remove(table, "key"), 1); // drops the first node
    EXPECT_EQ(stdHashTable_Find(table, "key"), &a);
    stdHashTable_Free(table);
}

TEST_F(ContainerFixture, RemovingWithinOneBucketKeepsTheChain)
{
    // Which of three chained keys goes; the other two must stay findable
    // and the bucket must hold the chain's new first node.
    for (int victim = 0; victim < 3; victim++) {
        stdHashTableRec* table = stdHashTable_New(0);
        // A request of 0 gives 23 buckets (see BucketCounts); the keys are taken for
        // table->numBuckets so that all three chain in bucket 7.
        std::vector<std::string> keys = CollidingKeys(table->numBuckets, 7, 3);
        ASSERT_EQ(keys.size(), 3u);
        int values[3] = {10, 11, 12};
        for (int i = 0; i < 3; i++) {
            ASSERT_EQ(stdHashTable_Insert(table, keys[i].c_str(), &values[i]), 1);
        }
        // The bucket record embeds the first node itself (its key and list head), so the count
        // covers that head plus the two chained nodes.
        EXPECT_EQ(stdList_Count(&table->buckets[7].head), 3);

        EXPECT_EQ(stdHashTable_Remove(table, keys[victim].c_str()), 1) << victim;
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(stdHashTable_Find(table, keys[i].c_str()), i == victim ? nullptr : &values[i]) << victim << i;
        }
        // After the removal the bucket must hold the earliest remaining key: keys[1] when victim
        // is 0, otherwise keys[0].
        const char* expectFirst = keys[victim == 0 ? 1 : 0].c_str();
        EXPECT_STREQ(table->buckets[7].key, expectFirst);
        EXPECT_EQ(table->buckets[7].head.prev, nullptr);
        EXPECT_EQ(stdList_Count(&table->buckets[7].head), 2);
        // The cast works because the list head sits at the start of each node; the second node's
        // prev must point back at the embedded head.
        stdHashTableNode* second = reinterpret_cast<stdHashTableNode*>(table->buckets[7].head.next);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->head.prev, &table->buckets[7].head);

        // Emptying the bucket and filling it again.
        for (int i = 0; i < 3; i++) {
            if (i != victim) {
                EXPECT_EQ(stdHashTable_Remove(table, keys[i].c_str()), 1);
            }
        }
        // Once all keys are gone the bucket's key is null again, and a fresh insert must be able
        // to reuse it.
        EXPECT_EQ(table->buckets[7].key, nullptr);
        EXPECT_EQ(stdHashTable_Insert(table, keys[2].c_str(), &values[2]), 1);
        EXPECT_EQ(stdHashTable_Find(table, keys[2].c_str()), &values[2]);
        stdHashTable_Free(table);
    }
}

TEST_F(ContainerFixture, ManyKeysLongChains)
{
    // 3000 keys in 23 buckets means chains of about 130 nodes each. Each value is the address of
    // its string in the vector, which does not grow after filling, so those addresses stay valid.
    stdHashTableRec* table = stdHashTable_New(0);
    std::vector<std::string> keys;
    for (int i = 0; i < 3000; i++)
        keys.push_back("name" + std::to_string(i));
    for (std::string& k : keys) {
        ASSERT_EQ(stdHashTable_Insert(table, k.c_str(), &k), 1);
    }
    for (std::string& k : keys) {
        ASSERT_EQ(stdHashTable_Find(table, k.c_str()), &k);
    }
    for (size_t i = 0; i < keys.size(); i += 2) {
        ASSERT_EQ(stdHashTable_Remove(table, keys[i].c_str()), 1);
    }
    for (size_t i = 0; i < keys.size(); i++) {
        ASSERT_EQ(stdHashTable_Find(table, keys[i].c_str()), i % 2 ? &keys[i] : nullptr);
    }
    stdHashTable_Free(table); // the leak checker sees every chained node freed
}

TEST_F(ContainerFixture, StatsAndDump)
{
    stdHashTableRec* table = stdHashTable_New(0);
    // Three keys in bucket 4 plus "a", which HashValues puts in bucket 5 of 23.
    std::vector<std::string> keys = CollidingKeys(23, 4, 3);
    keys.push_back("a"); // bucket 5
    int v = 0;
    for (std::string& k : keys)
        stdHashTable_Insert(table, k.c_str(), &v);
    stdHashTable_PrintStats(table);
    // Traced numbers: the longest chain is 3, 2 of 23 buckets are filled (8.70%), (3 + 1) / 2
    // filled buckets averages 2.00, and 0.17 agrees with 4 keys over 23 buckets.
    EXPECT_EQ(Printed(), "\nHASHTABLE Diagnostics\n---------------------\n Maximum Lookups = 3\n"
                         " Filled Indices = 2/23 (8.70%)\n Average Lookup = 2.00\n Weighted Lookup = 0.17\n"
                         "---------------------\n");
    gLog.clear();
    stdHashTable_Dump(table);
    std::string dump = Printed();
    // rfind at position 0 returning 0 means the dump starts with the header.
    EXPECT_EQ(dump.rfind("\nHASHTABLE\n---------\n", 0), 0u);
    EXPECT_NE(dump.find("Index: 4\tStrings: '" + keys[0] + "' '" + keys[1] + "' '" + keys[2] + "'\n"), std::string::npos);
    EXPECT_NE(dump.find("Index: 5\tStrings: 'a'\n"), std::string::npos);
    EXPECT_NE(dump.find("Index: 22\tStrings:\n"), std::string::npos);

    // Compared as pointers, so the test expects the last node to keep the caller's string pointer
    // rather than its own copy.
    EXPECT_EQ(stdHashTable_ChainLast(&table->buckets[4])->key, keys[2].c_str());
    // FreeChain returns null and cuts off the nodes after the embedded head. keys[0], held in the
    // bucket record, stays findable, while keys[2] is gone.
    EXPECT_EQ(stdHashTable_FreeChain(&table->buckets[4]), nullptr);
    EXPECT_EQ(table->buckets[4].head.next, nullptr);
    EXPECT_EQ(stdHashTable_Find(table, keys[0].c_str()), &v);
    EXPECT_EQ(stdHashTable_Find(table, keys[2].c_str()), nullptr);
    stdHashTable_Free(table);
}

TEST(stdList, Surgery)
{
    stdListNode n[5];
    for (auto& node : n)
        stdList_InitNode(&node);
    // The trailing comments trace the order from n[0]; Append adds at the end of the list reached
    // from any member, here starting at n[1].
    stdList_InsertAfter(&n[0], &n[2]);  // 0 2
    stdList_InsertBefore(&n[2], &n[1]); // 0 1 2
    stdList_Append(&n[1], &n[3]);       // 0 1 2 3
    stdList_InsertAfter(&n[3], &n[4]);  // 0 1 2 3 4
    EXPECT_EQ(stdList_Count(&n[0]), 5);
    EXPECT_EQ(stdList_Count(nullptr), 0);
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(stdList_Nth(&n[0], i), &n[i]);
        EXPECT_EQ(n[i].prev, i ? &n[i - 1] : nullptr);
        EXPECT_EQ(n[i].next, i < 4 ? &n[i + 1] : nullptr);
    }
    // Asking past the fifth node gives null rather than wrapping around.
    EXPECT_EQ(stdList_Nth(&n[0], 9), nullptr);
    EXPECT_EQ(stdList_Last(&n[2]), &n[4]);
    EXPECT_EQ(stdList_First(&n[3]), &n[0]);
    EXPECT_EQ(stdList_Last(nullptr), nullptr);
    EXPECT_EQ(stdList_First(nullptr), nullptr);

    // Unlink joins n[1] to n[3] and clears n[2]'s own links, so it can be reinserted elsewhere.
    stdList_Unlink(&n[2]); // 0 1 3 4
    EXPECT_EQ(n[1].next, &n[3]);
    EXPECT_EQ(n[3].prev, &n[1]);
    EXPECT_EQ(n[2].prev, nullptr);
    EXPECT_EQ(n[2].next, nullptr);

    // CutBefore ends the list at n[1] and makes n[3] the head of a second list, which is why
    // First(n[4]) is n[3].
    stdList_CutBefore(&n[3]); // 0 1 | 3 4
    EXPECT_EQ(stdList_Count(&n[0]), 2);
    EXPECT_EQ(stdList_First(&n[4]), &n[3]);
}

TEST_F(ContainerFixture, DarrayGrowsByDoubling)
{
    Darray array;
    // An initial capacity of 0 allocates nothing, yet Init still succeeds and sets the marker.
    ASSERT_EQ(Darray_Init(&array, sizeof(int), 0), 1);
    EXPECT_EQ(array.data, nullptr);
    EXPECT_EQ(array.marker, DARRAY_MARKER);
    const struct {
        int nth, capacity;
    } growth[] = {{1, 4}, {4, 4}, {5, 8}, {8, 8}, {9, 16}, {17, 32}};
    int made = 0;
    for (auto g : growth) {
        while (made < g.nth) {
            int* entry = static_cast<int*>(Darray_NewEntry(&array));
            ASSERT_NE(entry, nullptr);
            *entry = made * 3;
            made++;
        }
        EXPECT_EQ(array.capacity, g.capacity) << g.nth;
        EXPECT_EQ(array.count, g.nth);
    }
    for (int i = 0; i < made; i++) {
        EXPECT_EQ(*static_cast<int*>(Darray_GetEntry(&array, i)), i * 3);
    }

    int wanted = 27;
    // FindIndex returns the first index where the callback gives 0, so this lambda returns 0 on a
    // match. 27 = 9 * 3 is found at index 9; 28 is no multiple of 3, giving -1.
    auto notEqual = [](void* user, void* entry) -> int { return *static_cast<int*>(entry) != *static_cast<int*>(user); };
    EXPECT_EQ(Darray_FindIndex(&array, notEqual, &wanted), 9);
    wanted = 28;
    EXPECT_EQ(Darray_FindIndex(&array, notEqual, &wanted), -1);

    // Clear resets the count but keeps all 32 slots, each zeroed.
    Darray_Clear(&array);
    EXPECT_EQ(array.count, 0);
    EXPECT_EQ(array.capacity, 32);
    for (int i = 0; i < 32; i++) {
        EXPECT_EQ(*static_cast<int*>(Darray_GetEntry(&array, i)), 0);
    }
    Darray_Free(&array);
}

TEST_F(ContainerFixture, DarrayStartsWithCapacity)
{
    Darray array;
    // A start of 3 entries of 12 bytes doubles to 6 when the fourth entry is added.
    ASSERT_EQ(Darray_Init(&array, 12, 3), 1);
    EXPECT_EQ(array.capacity, 3);
    for (int i = 0; i < 4; i++) {
        ASSERT_NE(Darray_NewEntry(&array), nullptr);
    }
    EXPECT_EQ(array.capacity, 6);
    Darray_Free(&array);
}

// Mend: a freed array holds nothing, so an entry added after Free grows a
// new block instead of landing in the freed one.
TEST_F(ContainerFixture, DarrayFreeEmptiesTheArray)
{
    Darray array;
    ASSERT_EQ(Darray_Init(&array, sizeof(int), 8), 1);
    for (int i = 0; i < 5; i++)
        ASSERT_NE(Darray_NewEntry(&array), nullptr);
    Darray_Free(&array);
    EXPECT_EQ(array.data, nullptr);
    EXPECT_EQ(array.count, 0);
    EXPECT_EQ(array.capacity, 0);
    // No new Init runs between Free and this call.
    int* entry = static_cast<int*>(Darray_NewEntry(&array));
    ASSERT_NE(entry, nullptr);
    *entry = 42;
    EXPECT_EQ(array.count, 1);
    EXPECT_EQ(*static_cast<int*>(Darray_GetEntry(&array, 0)), 42);
    Darray_Free(&array);
}

TEST_F(ContainerFixture, DarrayOutOfMemory)
{
    hooks.alloc = FailingAlloc;
    hooks.realloc = FailingRealloc;
    hooks.free = free;
    Darray array;
    gFailAlloc = true;
    // A failed Init returns 0, leaves the capacity at 0 and logs exactly one message.
    EXPECT_EQ(Darray_Init(&array, 8, 10), 0);
    EXPECT_EQ(array.capacity, 0);
    EXPECT_EQ(Printed(), "Ran out of memory initializing Darray.\n");

    gFailAlloc = false;
    // A capacity of 1 lets the first entry fit without growing; the second entry needs a
    // reallocation, which then fails.
    ASSERT_EQ(Darray_Init(&array, 8, 1), 1);
    ASSERT_NE(Darray_NewEntry(&array), nullptr);
    gLog.clear();
    gFailAlloc = true;
    EXPECT_EQ(Darray_NewEntry(&array), nullptr);
    EXPECT_EQ(Printed(), "Ran out of memory reallocating data for Darray.\n");
    // A failed growth resets every field, marker and entry size included, so the array reads as
    // uninitialised until Init is called again.
    EXPECT_EQ(array.data, nullptr);
    EXPECT_EQ(array.entrySize, 0);
    EXPECT_EQ(array.capacity, 0);
    EXPECT_EQ(array.count, 0);
    EXPECT_EQ(array.marker, 0u);
    Darray_Free(&array); // nothing left to free, and the old block did not leak
}
