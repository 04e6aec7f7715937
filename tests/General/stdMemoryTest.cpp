// Tests of the small-block pool: size classes, best fit, merging, page
// release and reuse, bogus frees, reallocation, the full-table fallback to the
// heap, and the debug allocator's log.
#include "General/stdCore.h"
#include "General/stdMemory.h"

#include <gtest/gtest.h>
#if defined(__SANITIZE_ADDRESS__)
#define VK_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VK_TEST_ASAN 1
#endif
#endif
#ifdef VK_TEST_ASAN
#include <sanitizer/asan_interface.h>
#endif

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> gWarnings;
std::vector<std::string> gErrors;

std::string Format(const char* format, va_list args)
{
    char buf[1024];
    vsnprintf(buf, sizeof buf, format, args);
    return buf;
}

int CaptureWarning(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    gWarnings.push_back(Format(format, args));
    va_end(args);
    return 0;
}

int CaptureError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    gErrors.push_back(Format(format, args));
    va_end(args);
    return 0;
}

const char kBogus[] = "Attempting to dispose a bogus or already-disposed-of block!";

bool Aligned(const void* p) { return reinterpret_cast<uintptr_t>(p) % 16 == 0; }

stdMemoryBlock* HeaderOf(void* p) { return const_cast<stdMemoryBlock*>(stdMemory_HeaderOf(p)); }
uint32_t BlockSize(void* p) { return HeaderOf(p)->pool.size & stdMemory_kSizeMask; }
bool BlockUsed(void* p) { return (HeaderOf(p)->pool.size & stdMemory_kUsedBit) != 0; }

// A private, empty pool per test, and a hook table that captures warnings.
struct MemoryFixture : ::testing::Test {
    stdPlatformHooks hooks{};
    std::unique_ptr<stdMemoryPool> pool{new stdMemoryPool{}};

    void SetUp() override
    {
        stdCore_InitDefaultHooks(&hooks);
        hooks.printWarning = CaptureWarning;
        hooks.printError = CaptureError;
        stdCore_Startup(&hooks);
        gWarnings.clear();
        gErrors.clear();
    }
    void TearDown() override { stdCore_Shutdown(); }

    void* Alloc(size_t n)
    {
        void* p = stdMemoryPool_Alloc(pool.get(), n);
        EXPECT_NE(p, nullptr);
        EXPECT_TRUE(Aligned(p)) << "request " << n;
        return p;
    }
    void Free(void* p) { stdMemoryPool_Free(pool.get(), p); }
    const stdMemoryPage& Page(int i) const { return pool->pages[i]; }
    int EntryOf(void* p) const { return static_cast<int>(HeaderOf(p)->page - pool->pages); }
    size_t OffsetOf(void* p) const
    {
        return static_cast<size_t>(reinterpret_cast<uint8_t*>(HeaderOf(p)) - Page(EntryOf(p)).base);
    }

    // Fills a fresh page to its last byte: seven 4096-byte blocks and one
    // that takes the rest exactly.
    std::vector<void*> FillPage()
    {
        std::vector<void*> blocks;
        for (int i = 0; i < 7; i++)
            blocks.push_back(Alloc(4096));
        blocks.push_back(Alloc(stdMemory_kPageBlocks - 7 * 4112 - 16));
        return blocks;
    }
};

TEST_F(MemoryFixture, SizeClassesRoundToSixteenWithHeader)
{
    struct Case {
        size_t request;
        uint32_t blockSize; // 0: from the heap
    };
    const Case cases[] = {
        {0, 16}, {1, 32}, {5, 32}, {16, 32}, {17, 48}, {100, 128}, {4095, 4112}, {4096, 4112}, {4097, 0}, {100000, 0},
    };
    for (const Case& c : cases) {
        void* p = Alloc(c.request);
        const stdMemoryBlock* h = stdMemory_HeaderOf(p);
        if (c.blockSize) {
            EXPECT_EQ(h->page, &pool->pages[0]) << c.request;
            EXPECT_EQ(BlockSize(p), c.blockSize) << c.request;
            EXPECT_TRUE(BlockUsed(p));
        } else {
            EXPECT_EQ(h->page, nullptr) << c.request;
            EXPECT_EQ(stdMemory_HeapTotal(h), c.request + 16) << c.request;
            memset(p, 0x5A, c.request); // the whole request is ours
        }
        Free(p);
    }
    EXPECT_TRUE(gWarnings.empty());
    EXPECT_EQ(Page(0).base, nullptr); // every pool block went back: page released
}

TEST_F(MemoryFixture, FreshPageLayoutAndSplit)
{
    void* a = Alloc(100);
    const stdMemoryPage& e = Page(0);
    ASSERT_NE(e.base, nullptr);
    EXPECT_EQ(OffsetOf(a), 0u);
    EXPECT_EQ(HeaderOf(a)->pool.prevSize, 0);
    auto* rest = reinterpret_cast<stdMemoryBlock*>(e.base + 128);
    EXPECT_EQ(rest->pool.size, stdMemory_kPageBlocks - 128);
    EXPECT_EQ(rest->pool.prevSize, 128);
    auto* end = reinterpret_cast<stdMemoryBlock*>(e.base + stdMemory_kPageBlocks);
    EXPECT_EQ(end->pool.size, 0);
    EXPECT_EQ(end->pool.prevSize, stdMemory_kPageBlocks - 128);
    EXPECT_EQ(e.largestBlock, rest);
    EXPECT_EQ(e.largestPayload, stdMemory_kPageBlocks - 128 - 16);
    Free(a);
}

TEST_F(MemoryFixture, BestFitPicksSmallestRestFirstOfEquals)
{
    // Holes of 64, 128, 64 bytes between used separators.
    void* hole1 = Alloc(48);
    void* sep1 = Alloc(0);
    void* hole2 = Alloc(112);
    void* sep2 = Alloc(0);
    void* hole3 = Alloc(48);
    void* sep3 = Alloc(0);
    size_t off1 = OffsetOf(hole1), off2 = OffsetOf(hole2), off3 = OffsetOf(hole3);
    Free(hole1);
    Free(hole2);
    Free(hole3);

    void* p = Alloc(40); // 64-byte block: exact fit in the first 64-byte hole
    EXPECT_EQ(OffsetOf(p), off1);
    void* q = Alloc(40); // the other exact fit
    EXPECT_EQ(OffsetOf(q), off3);
    void* r = Alloc(20); // 48 bytes: the 128 hole leaves the smallest rest now
    EXPECT_EQ(OffsetOf(r), off2);
    // A 16-byte rest stays a free block of its own.
    void* s = Alloc(48); // 64 of the remaining 80
    EXPECT_EQ(OffsetOf(s), off2 + 48);
    auto* tail = reinterpret_cast<stdMemoryBlock*>(Page(0).base + off2 + 112);
    EXPECT_EQ(tail->pool.size, 16);
    for (void* b : {p, q, r, s, sep1, sep2, sep3})
        Free(b);
    EXPECT_EQ(Page(0).base, nullptr);
    EXPECT_TRUE(gWarnings.empty());
}

TEST_F(MemoryFixture, FreeMergesWithPreviousAndNext)
{
    void* a = Alloc(16);  // 32
    void* b = Alloc(32);  // 48
    void* c = Alloc(48);  // 64
    void* d = Alloc(64);  // 80
    void* keep = Alloc(0); // keeps the tail apart from the page's free rest
    const uint8_t* base = Page(0).base;

    Free(b); // neighbours used: no merge
    EXPECT_EQ(HeaderOf(b)->pool.size, 48);
    EXPECT_EQ(HeaderOf(c)->pool.prevSize, 48);

    Free(c); // merges into the previous block b
    EXPECT_EQ(HeaderOf(b)->pool.size, 48 + 64);
    EXPECT_EQ(HeaderOf(d)->pool.prevSize, 48 + 64);

    Free(a); // merges with the next block (b..c)
    EXPECT_EQ(HeaderOf(a)->pool.size, 32 + 48 + 64);
    EXPECT_EQ(HeaderOf(d)->pool.prevSize, 32 + 48 + 64);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(HeaderOf(a)), base);

    void* e = Alloc(100); // best fit goes into the merged hole at the page start
    EXPECT_EQ(OffsetOf(e), 0u);
    Free(e);

    Free(d); // merges with the hole before it; keep separates it from the page's free tail
    EXPECT_EQ(HeaderOf(a)->pool.size, 32 + 48 + 64 + 80);
    EXPECT_EQ(HeaderOf(keep)->pool.prevSize, 32 + 48 + 64 + 80);

    Free(keep); // merges both ways into one whole-page block: the page goes
    EXPECT_EQ(Page(0).base, nullptr);
    EXPECT_TRUE(Page(0).taken);
    EXPECT_TRUE(gWarnings.empty());
}

TEST_F(MemoryFixture, LargestBlockFollowsAllocationsAndFrees)
{
    void* a = Alloc(1000); // 1024
    void* sep = Alloc(0);
    const stdMemoryPage& e = Page(0);
    uint32_t tail = stdMemory_kPageBlocks - 1024 - 16;
    EXPECT_EQ(e.largestPayload, tail - 16);
    Free(a); // a 1024-byte hole, smaller than the tail: largest unchanged
    EXPECT_EQ(e.largestPayload, tail - 16);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(e.largestBlock), e.base + 1040);

    std::vector<void*> fromTail;
    for (int i = 0; i < 7; i++) // too big for the hole: each comes off the tail
        fromTail.push_back(Alloc(4096));
    EXPECT_EQ(e.largestPayload, tail - 7 * 4112 - 16);
    fromTail.push_back(Alloc(1200)); // leaves 688 of the tail: the hole is largest now
    EXPECT_EQ(reinterpret_cast<uint8_t*>(e.largestBlock), e.base);
    EXPECT_EQ(e.largestPayload, 1024u - 16);

    Free(fromTail[3]); // a 4112 hole between used blocks becomes largest
    EXPECT_EQ(e.largestPayload, 4112u - 16);
    EXPECT_EQ(e.largestBlock, HeaderOf(fromTail[3]));
    for (void* p : fromTail)
        if (p != fromTail[3])
            Free(p);
    Free(sep);
    EXPECT_EQ(e.base, nullptr);
    EXPECT_TRUE(gWarnings.empty());
}

TEST_F(MemoryFixture, ReleasedPageEntryIsReusedFirst)
{
    std::vector<void*> first = FillPage();
    std::vector<void*> second = FillPage();
    for (void* p : first) {
        EXPECT_EQ(EntryOf(p), 0);
    }
    for (void* p : second) {
        EXPECT_EQ(EntryOf(p), 1);
    }
    EXPECT_EQ(Page(1).largestBlock, nullptr);

    for (void* p : first)
        Free(p);
    EXPECT_EQ(Page(0).base, nullptr);
    EXPECT_EQ(Page(0).largestBlock, nullptr);
    EXPECT_EQ(Page(0).largestPayload, 0u);
    EXPECT_TRUE(Page(0).taken);
    EXPECT_FALSE(Page(2).taken);

    void* p = Alloc(16); // entry 1 is full, entry 2 never held a page: entry 0 is restarted
    EXPECT_EQ(EntryOf(p), 0);
    EXPECT_NE(Page(0).base, nullptr);
    EXPECT_FALSE(Page(2).taken);
    Free(p);
    for (void* q : second)
        Free(q);
    EXPECT_TRUE(gWarnings.empty());
}

TEST_F(MemoryFixture, ZeroByteRequestSkipsPageWithoutFreeBlock)
{
    std::vector<void*> full = FillPage();
    ASSERT_EQ(Page(0).largestBlock, nullptr);
    ASSERT_EQ(Page(0).largestPayload, 0u);
    void* p = Alloc(0); // the full page qualifies on payload (0 >= 0) but has no block
    EXPECT_EQ(EntryOf(p), 1);
    EXPECT_EQ(BlockSize(p), 16u);
    Free(p);
    for (void* q : full)
        Free(q);
}

// Snapshot of a page and its entry, to show a bad free changed nothing. Under
// AddressSanitizer free payloads are poisoned: such bytes are recorded as
// poisoned instead of read, so the poisoning must be unchanged too.
static std::vector<int> PageBytes(const uint8_t* base)
{
    std::vector<int> bytes(stdMemory_kPageSize);
    for (uint32_t i = 0; i < stdMemory_kPageSize; i++) {
#ifdef VK_TEST_ASAN
        if (__asan_address_is_poisoned(base + i)) {
            bytes[i] = -1;
            continue;
        }
#endif
        bytes[i] = base[i];
    }
    return bytes;
}

struct PageState {
    std::vector<int> bytes;
    stdMemoryPage entry;
    PageState(const stdMemoryPage& e) : bytes(PageBytes(e.base)), entry(e) {}
    bool operator==(const PageState& o) const
    {
        return bytes == o.bytes && memcmp(&entry, &o.entry, sizeof entry) == 0;
    }
};

TEST_F(MemoryFixture, DoubleFreeWarnsOnceAndChangesNothing)
{
    void* a = Alloc(32);
    void* b = Alloc(32);
    void* c = Alloc(32);
    void* d = Alloc(32);

    Free(b); // a lone hole
    PageState before(Page(0));
    Free(b);
    ASSERT_EQ(gWarnings.size(), 1u);
    EXPECT_EQ(gWarnings[0], kBogus);
    EXPECT_TRUE(PageState(Page(0)) == before);

    Free(c); // c's header now lies inside the merged hole b..c
    PageState merged(Page(0));
    Free(c);
    EXPECT_EQ(gWarnings.size(), 2u);
    EXPECT_TRUE(PageState(Page(0)) == merged);

    Free(a);
    Free(d);
    EXPECT_EQ(gWarnings.size(), 2u);
    EXPECT_EQ(Page(0).base, nullptr);
}

TEST_F(MemoryFixture, BogusPointersAreRefusedWithoutTrustingTheirHeader)
{
    void* a = Alloc(256);
    void* guard = Alloc(0);
    auto* payload = static_cast<uint8_t*>(a);
    stdMemoryPool other{};
    int notAnEntry = 0;

    struct Fake {
        const char* what;
        stdMemoryPage* page;
        uint16_t size;
        uint16_t prevSize;
    };
    const Fake fakes[] = {
        {"null page without the heap tag", nullptr, 0, 0},
        {"page outside the table", reinterpret_cast<stdMemoryPage*>(&notAnEntry), 0x8000 | 32, 128},
        {"entry of another pool", &other.pages[0], 0x8000 | 32, 128},
        {"misaligned entry pointer", reinterpret_cast<stdMemoryPage*>(reinterpret_cast<uint8_t*>(&pool->pages[0]) + 8), 0x8000 | 32, 128},
        {"entry without a page", &pool->pages[5], 0x8000 | 32, 128},
        {"free block", &pool->pages[0], 32, 128},
        {"size running past the page", &pool->pages[0], 0x8000 | 0x7ff0, 128},
        {"size not a block size", &pool->pages[0], 0x8000 | 24, 128},
        {"no block behind it", &pool->pages[0], 0x8000 | 32, 128},
        {"previous size before the page", &pool->pages[0], 0x8000 | 32, 0x4000},
    };
    for (const Fake& f : fakes) {
        // A fake header inside a's payload, 64 bytes in.
        stdMemoryBlock fake{};
        fake.pool.size = f.size;
        fake.pool.prevSize = f.prevSize;
        fake.page = f.page;
        memset(payload, 0, 256);
        memcpy(payload + 64, &fake, sizeof fake);
        PageState before(Page(0));
        gWarnings.clear();
        Free(payload + 80);
        EXPECT_EQ(gWarnings.size(), 1u) << f.what;
        EXPECT_TRUE(PageState(Page(0)) == before) << f.what;
    }
    // A block of the program's own pool is bogus to this one, and vice versa.
    void* global = stdMemory_Alloc(10);
    gWarnings.clear();
    Free(global);
    EXPECT_EQ(gWarnings.size(), 1u);
    stdMemory_Free(global);
    EXPECT_EQ(gWarnings.size(), 1u);

    Free(nullptr); // ignored
    stdMemory_Free(nullptr);
    EXPECT_EQ(gWarnings.size(), 1u);
    Free(a);
    Free(guard);
    EXPECT_EQ(Page(0).base, nullptr);
}

TEST_F(MemoryFixture, ReallocMovesAndKeepsThePrefix)
{
    auto fill = [](void* p, size_t n) {
        for (size_t i = 0; i < n; i++)
            static_cast<uint8_t*>(p)[i] = static_cast<uint8_t>(i * 7 + 1);
    };
    auto same = [](const void* p, size_t n) {
        for (size_t i = 0; i < n; i++)
            if (static_cast<const uint8_t*>(p)[i] != static_cast<uint8_t>(i * 7 + 1))
                return false;
        return true;
    };
    struct Case {
        size_t from, to, kept;
    };
    const Case cases[] = {
        {100, 10, 10},      // shrink: still moves
        {10, 200, 16},      // grow: the old payload is the rounded 16 bytes
        {100, 100, 100},    // same size moves too
        {4096, 5000, 4096}, // pool to heap
        {5000, 6000, 5000}, // heap to heap
        {6000, 64, 64},     // heap to pool
    };
    void* sep = Alloc(0);
    for (const Case& c : cases) {
        void* p = Alloc(c.from);
        fill(p, c.from);
        void* q = stdMemoryPool_Realloc(pool.get(), p, c.to);
        ASSERT_NE(q, nullptr);
        EXPECT_NE(q, p) << c.from << "->" << c.to;
        EXPECT_TRUE(Aligned(q));
        EXPECT_TRUE(same(q, c.kept)) << c.from << "->" << c.to;
        if (c.from <= 4096) {
            EXPECT_FALSE(BlockUsed(p)) << "old block freed";
        }
        Free(q);
    }
    void* p = stdMemoryPool_Realloc(pool.get(), nullptr, 40); // null allocates
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(BlockSize(p), 64u);
    EXPECT_EQ(stdMemoryPool_Realloc(pool.get(), p, 0), nullptr); // size 0 frees
    EXPECT_FALSE(BlockUsed(p));
    EXPECT_TRUE(gWarnings.empty());

    // A bogus block is refused before anything is copied or allocated.
    void* host = Alloc(64);
    memset(host, 0, 64);
    EXPECT_EQ(stdMemoryPool_Realloc(pool.get(), static_cast<uint8_t*>(host) + 32, 100), nullptr);
    EXPECT_EQ(gWarnings.size(), 1u);
    Free(host);
    Free(sep);
    EXPECT_EQ(Page(0).base, nullptr);
}

TEST_F(MemoryFixture, FullPageTableFallsBackToTheHeap)
{
    // Seven 4096-byte blocks per page leave 2928 bytes of payload free in each.
    std::vector<void*> blocks;
    blocks.reserve(stdMemory_kNumPages * 7);
    for (int i = 0; i < stdMemory_kNumPages * 7; i++)
        blocks.push_back(Alloc(4096));
    for (int i = 0; i < stdMemory_kNumPages; i++) {
        ASSERT_NE(Page(i).base, nullptr) << i;
    }
    EXPECT_EQ(EntryOf(blocks.back()), stdMemory_kNumPages - 1);

    void* big = Alloc(3000); // no page has room and no entry is left
    EXPECT_EQ(stdMemory_HeaderOf(big)->page, nullptr);
    EXPECT_EQ(stdMemory_HeapTotal(stdMemory_HeaderOf(big)), 3008u + 16); // the rounded size plus the header
    memset(big, 1, 3008);
    void* small = Alloc(2928); // still fits the first page
    EXPECT_EQ(EntryOf(small), 0);
    void* moved = stdMemoryPool_Realloc(pool.get(), big, 3500);
    EXPECT_EQ(stdMemory_HeaderOf(moved)->page, nullptr);
    EXPECT_EQ(static_cast<uint8_t*>(moved)[3007], 1);

    Free(moved);
    Free(small);
    for (void* p : blocks)
        Free(p);
    for (int i = 0; i < stdMemory_kNumPages; i++) {
        EXPECT_EQ(Page(i).base, nullptr) << i;
        EXPECT_TRUE(Page(i).taken) << i;
    }
    EXPECT_TRUE(gWarnings.empty());
}

// ---- The pool's choices against a plain reference ---------------------------

// The allocator as first written: every request scans the page table from its
// start and walks the chosen page's block chain. Slow but plainly right, it
// is the rule the indexed pool must follow to the byte.
struct ReferencePool {
    std::vector<stdMemoryPage> pages = std::vector<stdMemoryPage>(stdMemory_kNumPages);

    static stdMemoryBlock* At(uint8_t* p) { return reinterpret_cast<stdMemoryBlock*>(p); }
    static stdMemoryBlock* Next(stdMemoryBlock* b) { return At(reinterpret_cast<uint8_t*>(b) + Size(b)); }
    static uint32_t Size(const stdMemoryBlock* b) { return b->pool.size & stdMemory_kSizeMask; }
    static bool Used(const stdMemoryBlock* b) { return (b->pool.size & stdMemory_kUsedBit) != 0; }

    ~ReferencePool()
    {
        for (stdMemoryPage& e : pages)
            free(e.base);
    }
    stdMemoryPage* FindRoom(uint32_t want)
    {
        for (stdMemoryPage& e : pages) {
            if (!e.taken)
                return nullptr;
            if (e.base && e.largestBlock && e.largestPayload >= want)
                return &e;
        }
        return nullptr;
    }
    stdMemoryPage* StartPage()
    {
        for (stdMemoryPage& e : pages) {
            if (e.taken && e.base)
                continue;
            e.base = static_cast<uint8_t*>(malloc(stdMemory_kPageSize));
            stdMemoryBlock* first = At(e.base);
            *first = {};
            first->pool.size = stdMemory_kPageBlocks;
            first->page = &e;
            stdMemoryBlock* end = At(e.base + stdMemory_kPageBlocks);
            *end = {};
            end->pool.prevSize = stdMemory_kPageBlocks;
            end->page = &e;
            e.largestBlock = first;
            e.largestPayload = stdMemory_kPageBlocks - 16;
            e.taken = 1;
            return &e;
        }
        return nullptr;
    }
    static void FindLargest(stdMemoryPage* e)
    {
        e->largestBlock = nullptr;
        e->largestPayload = 0;
        uint32_t largest = 16;
        for (stdMemoryBlock* b = At(e->base); b->pool.size; b = Next(b))
            if (!Used(b) && Size(b) > largest) {
                largest = Size(b);
                e->largestBlock = b;
            }
        if (e->largestBlock)
            e->largestPayload = largest - 16;
    }
    static void* Take(stdMemoryPage* e, uint32_t needed)
    {
        stdMemoryBlock* best = nullptr;
        uint32_t bestRest = stdMemory_kPageSize;
        for (stdMemoryBlock* b = At(e->base); b->pool.size; b = Next(b)) {
            uint16_t rest = static_cast<uint16_t>(Size(b) - needed);
            if (!Used(b) && rest < bestRest) {
                bestRest = rest;
                best = b;
            }
        }
        uint32_t size = Size(best);
        best->pool.size = static_cast<uint16_t>(needed | stdMemory_kUsedBit);
        if (size > needed) {
            stdMemoryBlock* rest = At(reinterpret_cast<uint8_t*>(best) + needed);
            rest->pool.size = static_cast<uint16_t>(size - needed);
            rest->pool.prevSize = static_cast<uint16_t>(needed);
            rest->page = e;
            Next(rest)->pool.prevSize = rest->pool.size;
        }
        best->page = e;
        if (best == e->largestBlock)
            FindLargest(e);
        return reinterpret_cast<uint8_t*>(best) + 16;
    }
    // Heap blocks carry a header with a null page, as the pool's do.
    static void* HeapAlloc(size_t size)
    {
        stdMemoryBlock* b = At(static_cast<uint8_t*>(malloc(size + 16)));
        *b = {};
        return reinterpret_cast<uint8_t*>(b) + 16;
    }
    void* Alloc(size_t size)
    {
        if (size > stdMemory_kMaxSmall)
            return HeapAlloc(size);
        uint32_t want = (static_cast<uint32_t>(size) + 15) & ~15u;
        stdMemoryPage* e = FindRoom(want);
        if (!e)
            e = StartPage();
        return e ? Take(e, want + 16) : HeapAlloc(want);
    }
    // Only blocks this pool handed out, each once.
    static void Free(void* p)
    {
        stdMemoryBlock* b = At(static_cast<uint8_t*>(p) - 16);
        if (!b->page) {
            free(b);
            return;
        }
        stdMemoryPage* e = b->page;
        uint32_t size = Size(b);
        b->pool.size = static_cast<uint16_t>(size);
        stdMemoryBlock* start = b;
        uint32_t merged = size;
        if (Next(b)->pool.size && !Used(Next(b)))
            merged += Size(Next(b));
        if (b->pool.prevSize && !Used(At(reinterpret_cast<uint8_t*>(b) - b->pool.prevSize))) {
            start = At(reinterpret_cast<uint8_t*>(b) - b->pool.prevSize);
            merged += Size(start);
        }
        start->pool.size = static_cast<uint16_t>(merged);
        Next(start)->pool.prevSize = static_cast<uint16_t>(merged);
        if (merged - 16 <= e->largestPayload)
            return;
        if (merged == stdMemory_kPageBlocks) {
            free(e->base);
            e->base = nullptr;
            e->largestBlock = nullptr;
            e->largestPayload = 0;
        } else {
            e->largestBlock = start;
            e->largestPayload = merged - 16;
        }
    }
};

// Where a block lies, comparable across two pools: the heap, or an entry and
// an offset in its page.
struct Place {
    int entry; // -1: heap
    size_t offset;
    bool operator==(const Place&) const = default;
};

Place PlaceOf(const stdMemoryPage* table, void* p)
{
    const stdMemoryBlock* h = stdMemory_HeaderOf(p);
    if (!h->page)
        return {-1, 0};
    return {static_cast<int>(h->page - table),
            static_cast<size_t>(reinterpret_cast<const uint8_t*>(h) - h->page->base)};
}

// An entry's page state, comparable across two pools.
struct EntryState {
    bool held;
    int taken;
    ptrdiff_t largestAt; // offset of the largest block, -1 when none
    uint32_t largestPayload;
    bool operator==(const EntryState&) const = default;
};

EntryState StateOf(const stdMemoryPage& e)
{
    return {e.base != nullptr, e.taken, e.largestBlock ? reinterpret_cast<uint8_t*>(e.largestBlock) - e.base : -1,
            e.largestPayload};
}

TEST_F(MemoryFixture, IndexedSearchMakesTheReferenceChoices)
{
    // A long seeded churn over every size class, the heap sizes and zero, whose
    // live set swells and shrinks: pages fill, empty, are released and reused,
    // and at its peak the table is full and requests fall back to the heap.
    ReferencePool ref;
    uint64_t seed = 0x9E3779B97F4A7C15ull;
    auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return static_cast<uint32_t>(seed >> 32);
    };
    auto drawSize = [&]() -> size_t {
        uint32_t kind = next() % 100;
        if (kind < 12)
            return next() % 17; // 0 and the 16- and 32-byte classes
        if (kind < 50)
            return 17 + next() % 240;
        if (kind < 92)
            return 257 + next() % 3840;
        if (kind < 96)
            return 4080 + next() % 17; // the top classes
        return 4097 + next() % 4000;   // the heap
    };
    struct Live {
        void* mine;
        void* theirs;
    };
    std::vector<Live> live;
    size_t liveBytes = 0;
    std::vector<size_t> sizes;
    bool sawHeapFallback = false;
    auto check = [&](void* mine, void* theirs, size_t size, long step) {
        Place m = PlaceOf(pool->pages, mine), t = PlaceOf(ref.pages.data(), theirs);
        ASSERT_EQ(m, t) << "step " << step << " size " << size << ": entry " << m.entry << "+" << m.offset
                        << " against " << t.entry << "+" << t.offset;
        if (m.entry >= 0) {
            ASSERT_EQ(StateOf(pool->pages[m.entry]), StateOf(ref.pages[m.entry])) << "step " << step;
        } else if (size <= stdMemory_kMaxSmall) {
            sawHeapFallback = true;
        }
    };
    auto release = [&](size_t k, long step) {
        Live l = live[k];
        Place m = PlaceOf(pool->pages, l.mine);
        liveBytes -= sizes[k];
        live[k] = live.back();
        live.pop_back();
        sizes[k] = sizes.back();
        sizes.pop_back();
        Free(l.mine);
        ReferencePool::Free(l.theirs);
        if (m.entry >= 0) {
            ASSERT_EQ(StateOf(pool->pages[m.entry]), StateOf(ref.pages[m.entry])) << "free at step " << step;
        }
    };
    const size_t targets[] = {200000, 3000000, 40000000, 500000, 12000000, 0};
    long step = 0;
    for (size_t target : targets) {
        bool growing = liveBytes < target;
        for (int i = 0; i < 60000; i++, step++) {
            bool take = growing ? next() % 4 != 0 : next() % 4 == 0;
            if (take || live.empty()) {
                size_t size = drawSize();
                void* mine = Alloc(size);
                void* theirs = ref.Alloc(size);
                check(mine, theirs, size, step);
                live.push_back({mine, theirs});
                sizes.push_back(size);
                liveBytes += size;
            } else {
                release(next() % live.size(), step);
            }
            if (HasFatalFailure())
                return;
            if (growing != (liveBytes < target) && i > 1000)
                break;
        }
    }
    while (!live.empty() && !HasFatalFailure())
        release(live.size() - 1, step++);
    for (int i = 0; i < stdMemory_kNumPages; i++) {
        EXPECT_EQ(StateOf(pool->pages[i]), StateOf(ref.pages[i])) << i;
    }
    EXPECT_TRUE(sawHeapFallback);
    EXPECT_TRUE(gWarnings.empty());
}

TEST_F(MemoryFixture, ProgramPoolBlocksAreAlignedAndHookedIn)
{
    EXPECT_EQ(hooks.alloc, &stdMemory_Alloc);
    EXPECT_EQ(hooks.free, &stdMemory_Free);
    EXPECT_EQ(hooks.realloc, &stdMemory_Realloc);
    // A seeded walk through sizes, alternating frees, checks every block.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    std::vector<std::pair<uint8_t*, size_t>> live;
    for (int i = 0; i < 3000; i++) {
        size_t n = next() % 6000;
        auto* p = static_cast<uint8_t*>(stdPlatform_pHS->alloc(n));
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(Aligned(p)) << n;
        memset(p, static_cast<int>(n & 0xff), n);
        live.push_back({p, n});
        if (next() % 3 == 0) {
            size_t k = next() % live.size();
            for (size_t j = 0; j < live[k].second; j++) {
                ASSERT_EQ(live[k].first[j], static_cast<uint8_t>(live[k].second & 0xff));
            }
            stdPlatform_pHS->free(live[k].first);
            live.erase(live.begin() + static_cast<ptrdiff_t>(k));
        }
    }
    for (auto& [p, n] : live)
        stdPlatform_pHS->free(p);
    EXPECT_TRUE(gWarnings.empty());
}

TEST_F(MemoryFixture, DebugAllocatorLogsLiveBlocksAndDumps)
{
    EXPECT_EQ(stdMemory_StartLog(), 1);
    auto* a = static_cast<uint8_t*>(stdMemory_DebugAlloc(10, "a.c", 11));
    auto* b = static_cast<uint8_t*>(stdMemory_DebugAlloc(20, "b.c", 22));
    auto* c = static_cast<uint8_t*>(stdMemory_DebugAlloc(30, "c.c", 33));
    ASSERT_TRUE(a && b && c);
    EXPECT_TRUE(Aligned(a) && Aligned(b) && Aligned(c));
    for (int i = 0; i < 20; i++) {
        EXPECT_EQ(b[i], 0xCC);
    }
    uint32_t guard;
    memcpy(&guard, b + 20, 4);
    EXPECT_EQ(guard, 0x12345678u);
    memcpy(&guard, b - 4, 4);
    EXPECT_EQ(guard, 0x12345678u);
    EXPECT_EQ(stdMemory_GetLogInfo().liveBytes, 60u);
    EXPECT_EQ(stdMemory_GetLogInfo().liveCount, 3);

    memset(b, 0x42, 20);
    b = static_cast<uint8_t*>(stdMemory_DebugRealloc(b, 200, "b2.c", 44));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b[19], 0x42);
    memcpy(&guard, b + 200, 4);
    EXPECT_EQ(guard, 0x12345678u);
    EXPECT_EQ(stdMemory_GetLogInfo().liveBytes, 240u);
    EXPECT_EQ(stdMemory_GetLogInfo().peakBytes, 240u);

    EXPECT_EQ(stdMemory_EndDump(), 0); // not armed: prints nothing
    EXPECT_TRUE(gErrors.empty());
    EXPECT_EQ(stdMemory_BeginDump(), 1);
    EXPECT_EQ(stdMemory_BeginDump(), 0);
    EXPECT_EQ(stdMemory_EndDump(), 0);
    const std::vector<std::string> dump = {
        "File\tLine\tSize\tNumber\n\n", "c.c\t33\t30\t2\n\n", "b2.c\t44\t200\t1\n\n", "a.c\t11\t10\t0\n\n",
    };
    EXPECT_EQ(gErrors, dump);

    stdMemory_DebugFree(c); // newest
    stdMemory_DebugFree(a); // oldest
    gErrors.clear();
    stdMemory_BeginDump();
    stdMemory_EndDump();
    EXPECT_EQ(gErrors, (std::vector<std::string>{"File\tLine\tSize\tNumber\n\n", "b2.c\t44\t200\t1\n\n"}));
    EXPECT_EQ(stdMemory_DebugRealloc(b, 0, "x", 1), nullptr);
    EXPECT_EQ(stdMemory_GetLogInfo().liveBytes, 0u);
    EXPECT_EQ(stdMemory_GetLogInfo().liveCount, 0);
    EXPECT_EQ(stdMemory_GetLogInfo().peakBytes, 240u);

    gErrors.clear();
    stdMemory_BeginDump();
    stdMemory_EndDump(); // nothing live: nothing printed
    EXPECT_TRUE(gErrors.empty());
    void* d = stdMemory_DebugRealloc(nullptr, 8, "d.c", 5); // null allocates
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(stdMemory_GetLogInfo().liveCount, 1);
    stdMemory_DebugFree(d);
    stdMemory_StopLog();
    EXPECT_TRUE(gWarnings.empty());
}

} // namespace
