// The small-block pool: pages of 31744 bytes cut into blocks best-fit, each
// page entry remembering its largest free block. The first page with room
// and the best hole in it are found through indexes (the entries' room by
// groups, each page's free blocks by size) instead of walking the table or the
// page. Requests above 4096 bytes, and those that find no room in the page
// table, go straight to the C run-time heap.
#include "General/stdMemory.h"
#include "General/stdCore.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

// Under AddressSanitizer the payloads of free pool blocks are poisoned, so an
// overrun or a use after free inside a page is reported like one on the heap.
// Headers stay readable: the pool walks them and the bad-free check reads them.
#if defined(__SANITIZE_ADDRESS__)
#define STD_MEMORY_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STD_MEMORY_ASAN 1
#endif
#endif
#ifdef STD_MEMORY_ASAN
#include <sanitizer/asan_interface.h>

namespace {

void stdMemory_Poison(void* at, size_t n) { ASAN_POISON_MEMORY_REGION(at, n); }
void stdMemory_Unpoison(void* at, size_t n) { ASAN_UNPOISON_MEMORY_REGION(at, n); }

} // namespace
#else
namespace {

void stdMemory_Poison(void*, size_t) {}
void stdMemory_Unpoison(void*, size_t) {}

} // namespace
#endif

static_assert(alignof(std::max_align_t) >= stdMemory_kAlign, "heap blocks must come 16-byte aligned");
static_assert(stdMemory_kPageSize % stdMemory_kAlign == 0 && stdMemory_kPageSize <= stdMemory_kSizeMask);

static stdMemoryPool stdMemory_pool;

static const char stdMemory_bogusText[] = "Attempting to dispose a bogus or already-disposed-of block!";

stdMemoryPool* stdMemory_GetPool() { return &stdMemory_pool; }

// ---- Block helpers ---------------------------------------------------------

namespace {

stdMemoryBlock* stdMemory_BlockAt(void* at) { return static_cast<stdMemoryBlock*>(at); }

stdMemoryBlock* stdMemory_Offset(stdMemoryBlock* block, ptrdiff_t bytes)
{
    return stdMemory_BlockAt(reinterpret_cast<uint8_t*>(block) + bytes);
}

uint32_t stdMemory_SizeOf(const stdMemoryBlock* block) { return block->pool.size & stdMemory_kSizeMask; }
bool stdMemory_IsUsed(const stdMemoryBlock* block) { return (block->pool.size & stdMemory_kUsedBit) != 0; }
bool stdMemory_IsEnd(const stdMemoryBlock* block) { return block->pool.size == 0; }
void* stdMemory_Payload(stdMemoryBlock* block) { return reinterpret_cast<uint8_t*>(block) + stdMemory_kHeaderSize; }

void stdMemory_WarnBogus()
{
    if (stdPlatform_pHS && stdPlatform_pHS->printWarning)
        stdPlatform_pHS->printWarning("%s", stdMemory_bogusText);
}

// ---- Heap blocks -----------------------------------------------------------

void* stdMemory_HeapAlloc(size_t size)
{
    if (size > stdMemory_kHeapSizeMask - stdMemory_kHeaderSize)
        return nullptr;
    stdMemoryBlock* block = static_cast<stdMemoryBlock*>(malloc(size + stdMemory_kHeaderSize));
    if (!block)
        return nullptr;
    block->heapSize = stdMemory_kHeapTag | (size + stdMemory_kHeaderSize);
    block->page = nullptr;
    return stdMemory_Payload(block);
}

} // namespace

// ---- Free-block index -----------------------------------------------------

// Each page carries, just past its last byte, an index of its free blocks so
// that best fit and the largest block are found without walking the chain.
// Blocks of 32..4112 bytes sit in one list per exact size, in address order,
// so a list's head is the first of equals; bigger ones share one list (a page
// has at most seven of them, too few to order); 16-byte blocks have no room
// for links and are kept as bits by position. The links live in the first
// four payload bytes of a free block.
constexpr int stdMemory_kGranules = stdMemory_kPageBlocks / stdMemory_kAlign; // block positions in a page
constexpr int stdMemory_kTinyClass = 1;                                        // 16-byte blocks
constexpr int stdMemory_kLargeClass = (stdMemory_kMaxSmall + stdMemory_kHeaderSize) / stdMemory_kAlign + 1;
constexpr int stdMemory_kClasses = stdMemory_kLargeClass + 1;
constexpr uint16_t stdMemory_kNoBlock = 0xffff;

struct stdMemoryPageIndex {
    uint64_t classBits[(stdMemory_kClasses + 63) / 64]; // set while the class has a free block
    uint16_t head[stdMemory_kClasses];                 // granule of the list's first block
    uint64_t tinyBits[(stdMemory_kGranules + 63) / 64];
    uint32_t tinyCount;
};
constexpr size_t stdMemory_kPageAlloc = stdMemory_kPageSize + sizeof(stdMemoryPageIndex);

struct stdMemoryLinks {
    uint16_t next;
    uint16_t prev;
};

// The links lie in poisoned payload under AddressSanitizer: only these two
// accessors may touch them, uninstrumented, so the payload stays poisoned for
// everyone else.
#ifdef STD_MEMORY_ASAN
#define STD_MEMORY_LINK_ACCESS __attribute__((no_sanitize_address, noinline))
#else
#define STD_MEMORY_LINK_ACCESS inline
#endif

namespace {

STD_MEMORY_LINK_ACCESS stdMemoryLinks stdMemory_GetLinks(const stdMemoryBlock* block)
{
    return *reinterpret_cast<const stdMemoryLinks*>(reinterpret_cast<const uint8_t*>(block) + stdMemory_kHeaderSize);
}
STD_MEMORY_LINK_ACCESS void stdMemory_SetLinks(stdMemoryBlock* block, stdMemoryLinks links)
{
    *reinterpret_cast<stdMemoryLinks*>(reinterpret_cast<uint8_t*>(block) + stdMemory_kHeaderSize) = links;
}

stdMemoryPageIndex* stdMemory_IndexOf(const stdMemoryPage* entry)
{
    return reinterpret_cast<stdMemoryPageIndex*>(entry->base + stdMemory_kPageSize);
}

uint16_t stdMemory_GranuleOf(const stdMemoryPage* entry, const stdMemoryBlock* block)
{
    return static_cast<uint16_t>((reinterpret_cast<const uint8_t*>(block) - entry->base) / stdMemory_kAlign);
}

stdMemoryBlock* stdMemory_AtGranule(const stdMemoryPage* entry, uint16_t granule)
{
    return stdMemory_BlockAt(entry->base + granule * stdMemory_kAlign);
}

int stdMemory_ClassOf(uint32_t size)
{
    int c = static_cast<int>(size / stdMemory_kAlign);
    return c < stdMemory_kLargeClass ? c : stdMemory_kLargeClass;
}

void stdMemory_SetBit(uint64_t* bits, int i) { bits[i >> 6] |= 1ull << (i & 63); }
void stdMemory_ClearBit(uint64_t* bits, int i) { bits[i >> 6] &= ~(1ull << (i & 63)); }

// The lowest set bit at or above from, or -1.
int stdMemory_NextBit(const uint64_t* bits, int words, int from)
{
    int w = from >> 6;
    if (w >= words)
        return -1;
    uint64_t word = bits[w] & (~0ull << (from & 63));
    while (!word) {
        if (++w == words)
            return -1;
        word = bits[w];
    }
    return (w << 6) + __builtin_ctzll(word);
}

// The highest set bit, or -1.
int stdMemory_LastBit(const uint64_t* bits, int words)
{
    for (int w = words - 1; w >= 0; w--)
        if (bits[w])
            return (w << 6) + 63 - __builtin_clzll(bits[w]);
    return -1;
}

void stdMemory_ResetIndex(stdMemoryPageIndex* index)
{
    memset(index->classBits, 0, sizeof index->classBits);
    memset(index->head, 0xff, sizeof index->head);
    memset(index->tinyBits, 0, sizeof index->tinyBits);
    index->tinyCount = 0;
}

void stdMemory_AddFree(stdMemoryPage* entry, stdMemoryBlock* block)
{
    stdMemoryPageIndex* index = stdMemory_IndexOf(entry);
    uint16_t g = stdMemory_GranuleOf(entry, block);
    int c = stdMemory_ClassOf(stdMemory_SizeOf(block));
    stdMemory_SetBit(index->classBits, c);
    if (c == stdMemory_kTinyClass) {
        stdMemory_SetBit(index->tinyBits, g);
        index->tinyCount++;
        return;
    }
    uint16_t prev = stdMemory_kNoBlock;
    uint16_t next = index->head[c];
    if (c != stdMemory_kLargeClass) {
        while (next != stdMemory_kNoBlock && next < g) {
            prev = next;
            next = stdMemory_GetLinks(stdMemory_AtGranule(entry, next)).next;
        }
    }
    stdMemory_SetLinks(block, {next, prev});
    if (next != stdMemory_kNoBlock) {
        stdMemoryBlock* after = stdMemory_AtGranule(entry, next);
        stdMemory_SetLinks(after, {stdMemory_GetLinks(after).next, g});
    }
    if (prev != stdMemory_kNoBlock) {
        stdMemoryBlock* before = stdMemory_AtGranule(entry, prev);
        stdMemory_SetLinks(before, {g, stdMemory_GetLinks(before).prev});
    } else {
        index->head[c] = g;
    }
}

void stdMemory_RemoveFree(stdMemoryPage* entry, stdMemoryBlock* block)
{
    stdMemoryPageIndex* index = stdMemory_IndexOf(entry);
    uint16_t g = stdMemory_GranuleOf(entry, block);
    int c = stdMemory_ClassOf(stdMemory_SizeOf(block));
    if (c == stdMemory_kTinyClass) {
        stdMemory_ClearBit(index->tinyBits, g);
        if (--index->tinyCount == 0)
            stdMemory_ClearBit(index->classBits, c);
        return;
    }
    stdMemoryLinks links = stdMemory_GetLinks(block);
    if (links.next != stdMemory_kNoBlock) {
        stdMemoryBlock* after = stdMemory_AtGranule(entry, links.next);
        stdMemory_SetLinks(after, {stdMemory_GetLinks(after).next, links.prev});
    }
    if (links.prev != stdMemory_kNoBlock) {
        stdMemoryBlock* before = stdMemory_AtGranule(entry, links.prev);
        stdMemory_SetLinks(before, {links.next, stdMemory_GetLinks(before).prev});
    } else {
        index->head[c] = links.next;
        if (links.next == stdMemory_kNoBlock)
            stdMemory_ClearBit(index->classBits, c);
    }
}

// The list of blocks above 4112 bytes, searched for the smallest (best fit)
// or the biggest (largest block), the first in address order among equals.
stdMemoryBlock* stdMemory_PickLarge(const stdMemoryPage* entry, bool biggest)
{
    stdMemoryBlock* pick = nullptr;
    uint32_t pickSize = 0;
    for (uint16_t g = stdMemory_IndexOf(entry)->head[stdMemory_kLargeClass]; g != stdMemory_kNoBlock;) {
        stdMemoryBlock* b = stdMemory_AtGranule(entry, g);
        uint32_t size = stdMemory_SizeOf(b);
        bool better = !pick || (biggest ? size > pickSize : size < pickSize) || (size == pickSize && b < pick);
        if (better) {
            pick = b;
            pickSize = size;
        }
        g = stdMemory_GetLinks(b).next;
    }
    return pick;
}

// The head of a class's list: its first block in address order.
stdMemoryBlock* stdMemory_FirstOfClass(const stdMemoryPage* entry, int c)
{
    const stdMemoryPageIndex* index = stdMemory_IndexOf(entry);
    if (c == stdMemory_kTinyClass) {
        int g = stdMemory_NextBit(index->tinyBits, static_cast<int>(std::size(index->tinyBits)), 0);
        return stdMemory_AtGranule(entry, static_cast<uint16_t>(g));
    }
    if (c == stdMemory_kLargeClass)
        return stdMemory_PickLarge(entry, false);
    return stdMemory_AtGranule(entry, index->head[c]);
}

// ---- Page table ------------------------------------------------------------

int stdMemory_EntryIndex(const stdMemoryPool* pool, const stdMemoryPage* entry)
{
    return static_cast<int>(entry - pool->pages);
}

// Room figures are below 32768, so signed 16-bit lanes order them rightly.
static_assert(stdMemory_kPageBlocks < 0x8000 && stdMemory_kRoomGroup % 8 == 0);

// The first of count figures (a multiple of 8) that is at least least, or -1.
int stdMemory_FirstRoom(const uint16_t* room, int count, uint16_t least)
{
#ifdef __SSE2__
    const __m128i below = _mm_set1_epi16(static_cast<short>(least - 1));
    for (int i = 0; i < count; i += 8) {
        __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(room + i));
        int mask = _mm_movemask_epi8(_mm_cmpgt_epi16(v, below));
        if (mask)
            return i + __builtin_ctz(static_cast<unsigned>(mask)) / 2;
    }
#else
    for (int i = 0; i < count; i++)
        if (room[i] >= least)
            return i;
#endif
    return -1;
}

} // namespace

// Lane `lane` of eight figures replaced by `value`.
#ifdef __SSE2__
namespace {

__m128i stdMemory_PutLane(__m128i v, __m128i lanes, int lane, uint16_t value)
{
    __m128i here = _mm_cmpeq_epi16(lanes, _mm_set1_epi16(static_cast<short>(lane)));
    return _mm_or_si128(_mm_andnot_si128(here, v), _mm_and_si128(here, _mm_set1_epi16(static_cast<short>(value))));
}

} // namespace
#endif

namespace {

// Records an entry's largest free payload, and its group's greatest. The
// figures are written back as whole vectors: the next search loads them so,
// and a narrow store under a wide load would stall it.
void stdMemory_SetRoom(stdMemoryPool* pool, const stdMemoryPage* entry)
{
    int i = stdMemory_EntryIndex(pool, entry);
    int group = i / stdMemory_kRoomGroup;
    uint16_t* room = pool->room + group * stdMemory_kRoomGroup;
    uint16_t value = static_cast<uint16_t>(entry->largestPayload);
#ifdef __SSE2__
    const __m128i eight = _mm_set1_epi16(8);
    __m128i lanes = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
    __m128i most = _mm_setzero_si128();
    for (int k = 0; k < stdMemory_kRoomGroup; k += 8) {
        __m128i* at = reinterpret_cast<__m128i*>(room + k);
        __m128i v = stdMemory_PutLane(_mm_load_si128(at), lanes, i % stdMemory_kRoomGroup, value);
        _mm_store_si128(at, v);
        most = _mm_max_epi16(most, v);
        lanes = _mm_add_epi16(lanes, eight);
    }
    most = _mm_max_epi16(most, _mm_srli_si128(most, 8));
    most = _mm_max_epi16(most, _mm_srli_si128(most, 4));
    most = _mm_max_epi16(most, _mm_srli_si128(most, 2));
    __m128i* groups = reinterpret_cast<__m128i*>(pool->groupRoom + group / 8 * 8);
    _mm_store_si128(groups, stdMemory_PutLane(_mm_load_si128(groups), _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7), group % 8,
                                              static_cast<uint16_t>(_mm_cvtsi128_si32(most))));
#else
    room[i % stdMemory_kRoomGroup] = value;
    uint16_t most = 0;
    for (int k = 0; k < stdMemory_kRoomGroup; k++)
        most = room[k] > most ? room[k] : most;
    pool->groupRoom[group] = most;
#endif
}

// The first page with a free block of at least want bytes of payload. A page
// without any free block has payload 0: a 0-byte request must not pick it,
// and an entry that never held a page or released it has 0 too.
stdMemoryPage* stdMemory_FindRoom(stdMemoryPool* pool, uint32_t want)
{
    uint16_t least = static_cast<uint16_t>(want ? want : 1);
    int group = stdMemory_FirstRoom(pool->groupRoom, static_cast<int>(std::size(pool->groupRoom)), least);
    if (group < 0)
        return nullptr;
    int i = stdMemory_FirstRoom(pool->room + group * stdMemory_kRoomGroup, stdMemory_kRoomGroup, least);
    return &pool->pages[group * stdMemory_kRoomGroup + i];
}

// The first entry that holds no page (never held one, or released it).
stdMemoryPage* stdMemory_StartPage(stdMemoryPool* pool)
{
    int i = 0;
    int words = static_cast<int>(std::size(pool->heldBits));
    while (i < words && pool->heldBits[i] == ~0ull)
        i++;
    if (i == words)
        return nullptr;
    int n = (i << 6) + __builtin_ctzll(~pool->heldBits[i]);
    if (n >= stdMemory_kNumPages)
        return nullptr;
    stdMemoryPage& entry = pool->pages[n];
    uint8_t* base = static_cast<uint8_t*>(malloc(stdMemory_kPageAlloc));
    if (!base)
        return nullptr;
    stdMemoryBlock* first = stdMemory_BlockAt(base);
    first->pool.size = stdMemory_kPageBlocks;
    first->pool.prevSize = 0;
    first->page = &entry;
    stdMemoryBlock* end = stdMemory_BlockAt(base + stdMemory_kPageBlocks);
    end->pool.size = 0;
    end->pool.prevSize = stdMemory_kPageBlocks;
    end->page = &entry;
    stdMemory_Poison(stdMemory_Payload(first), stdMemory_kPageBlocks - stdMemory_kHeaderSize);
    entry.base = base;
    entry.largestBlock = first;
    entry.largestPayload = stdMemory_kPageBlocks - stdMemory_kHeaderSize;
    entry.taken = 1;
    stdMemory_ResetIndex(stdMemory_IndexOf(&entry));
    stdMemory_AddFree(&entry, first);
    stdMemory_SetBit(pool->heldBits, n);
    stdMemory_SetRoom(pool, &entry);
    return &entry;
}

void stdMemory_ReleasePage(stdMemoryPool* pool, stdMemoryPage* entry)
{
    stdMemory_Unpoison(entry->base, stdMemory_kPageSize);
    free(entry->base);
    entry->base = nullptr;
    entry->largestBlock = nullptr;
    entry->largestPayload = 0;
    stdMemory_ClearBit(pool->heldBits, stdMemory_EntryIndex(pool, entry));
    stdMemory_SetRoom(pool, entry);
}

// The free block of largest size above 16 bytes, the first of equals.
void stdMemory_FindLargest(stdMemoryPool* pool, stdMemoryPage* entry)
{
    const stdMemoryPageIndex* index = stdMemory_IndexOf(entry);
    int c = stdMemory_LastBit(index->classBits, static_cast<int>(std::size(index->classBits)));
    entry->largestBlock = nullptr;
    entry->largestPayload = 0;
    if (c > stdMemory_kTinyClass) {
        entry->largestBlock =
            c == stdMemory_kLargeClass ? stdMemory_PickLarge(entry, true) : stdMemory_FirstOfClass(entry, c);
        entry->largestPayload = stdMemory_SizeOf(entry->largestBlock) - stdMemory_kHeaderSize;
    }
    stdMemory_SetRoom(pool, entry);
}

// Best fit inside one page: the free block that leaves the smallest rest,
// the first of equals.
stdMemoryBlock* stdMemory_BestFit(stdMemoryPage* entry, uint32_t needed)
{
    const stdMemoryPageIndex* index = stdMemory_IndexOf(entry);
    const int words = static_cast<int>(std::size(index->classBits));
    int c = stdMemory_NextBit(index->classBits, words, stdMemory_ClassOf(needed));
    return c < 0 ? nullptr : stdMemory_FirstOfClass(entry, c);
}

void* stdMemory_TakeBlock(stdMemoryPool* pool, stdMemoryPage* entry, uint32_t needed)
{
    stdMemoryBlock* block = stdMemory_BestFit(entry, needed);
    if (!block)
        return nullptr;
    stdMemory_RemoveFree(entry, block);
    uint32_t size = stdMemory_SizeOf(block);
    block->pool.size = static_cast<uint16_t>(needed | stdMemory_kUsedBit);
    if (size > needed) {
        uint32_t restSize = size - needed;
        stdMemoryBlock* rest = stdMemory_Offset(block, needed);
        stdMemory_Unpoison(rest, stdMemory_kHeaderSize);
        rest->pool.size = static_cast<uint16_t>(restSize);
        rest->pool.prevSize = static_cast<uint16_t>(needed);
        rest->page = entry;
        stdMemory_Offset(rest, restSize)->pool.prevSize = static_cast<uint16_t>(restSize);
        stdMemory_AddFree(entry, rest);
    }
    block->page = entry;
    if (block == entry->largestBlock)
        stdMemory_FindLargest(pool, entry);
    stdMemory_Unpoison(stdMemory_Payload(block), needed - stdMemory_kHeaderSize);
    return stdMemory_Payload(block);
}

// The block behind a pool header, or null when the header does not describe
// a used block of one of this pool's pages. Only the header itself and its
// neighbours inside the verified page are read.
stdMemoryBlock* stdMemory_CheckPoolBlock(stdMemoryPool* pool, stdMemoryBlock* block)
{
    uintptr_t entryAt = reinterpret_cast<uintptr_t>(block->page);
    uintptr_t tableAt = reinterpret_cast<uintptr_t>(pool->pages);
    if (entryAt < tableAt || entryAt >= tableAt + sizeof pool->pages || (entryAt - tableAt) % sizeof(stdMemoryPage))
        return nullptr;
    stdMemoryPage* entry = &pool->pages[(entryAt - tableAt) / sizeof(stdMemoryPage)];
    if (!entry->base)
        return nullptr;
    uintptr_t at = reinterpret_cast<uintptr_t>(block);
    uintptr_t base = reinterpret_cast<uintptr_t>(entry->base);
    if (at < base || at >= base + stdMemory_kPageBlocks || (at - base) % stdMemory_kAlign)
        return nullptr;
    uint32_t offset = static_cast<uint32_t>(at - base);
    if (!stdMemory_IsUsed(block))
        return nullptr;
    uint32_t size = stdMemory_SizeOf(block);
    if (size < stdMemory_kHeaderSize || size % stdMemory_kAlign || offset + size > stdMemory_kPageBlocks)
        return nullptr;
    if (stdMemory_Offset(block, size)->pool.prevSize != size)
        return nullptr;
    uint32_t prevSize = block->pool.prevSize;
    if (offset == 0)
        return prevSize == 0 ? block : nullptr;
    if (prevSize < stdMemory_kHeaderSize || prevSize % stdMemory_kAlign || prevSize > offset)
        return nullptr;
    if (stdMemory_SizeOf(stdMemory_Offset(block, -static_cast<ptrdiff_t>(prevSize))) != prevSize)
        return nullptr;
    return block;
}

void stdMemory_ReleaseBlock(stdMemoryPool* pool, stdMemoryBlock* block)
{
    stdMemoryPage* entry = block->page;
    uint32_t size = stdMemory_SizeOf(block);
    // The used bit goes even when this header ends up inside a merged block,
    // so that a repeated free of it is caught.
    block->pool.size = static_cast<uint16_t>(size);
    stdMemory_Poison(stdMemory_Payload(block), size - stdMemory_kHeaderSize);

    stdMemoryBlock* start = block;
    uint32_t merged = size;
    stdMemoryBlock* next = stdMemory_Offset(block, size);
    if (!stdMemory_IsEnd(next) && !stdMemory_IsUsed(next)) {
        stdMemory_RemoveFree(entry, next);
        merged += stdMemory_SizeOf(next);
    }
    if (block->pool.prevSize) {
        stdMemoryBlock* prev = stdMemory_Offset(block, -static_cast<ptrdiff_t>(block->pool.prevSize));
        if (!stdMemory_IsUsed(prev)) {
            stdMemory_RemoveFree(entry, prev);
            start = prev;
            merged += stdMemory_SizeOf(prev);
        }
    }
    start->pool.size = static_cast<uint16_t>(merged);
    stdMemory_Offset(start, merged)->pool.prevSize = static_cast<uint16_t>(merged);

    if (merged == stdMemory_kPageBlocks) {
        stdMemory_ReleasePage(pool, entry);
        return;
    }
    stdMemory_AddFree(entry, start);
    if (merged - stdMemory_kHeaderSize <= entry->largestPayload)
        return;
    entry->largestBlock = start;
    entry->largestPayload = merged - stdMemory_kHeaderSize;
    stdMemory_SetRoom(pool, entry);
}

} // namespace

// ---- The three slots -------------------------------------------------------

void* stdMemoryPool_Alloc(stdMemoryPool* pool, size_t size)
{
    if (size > stdMemory_kMaxSmall)
        return stdMemory_HeapAlloc(size);
    uint32_t want = (static_cast<uint32_t>(size) + stdMemory_kAlign - 1) & ~(stdMemory_kAlign - 1);
    stdMemoryPage* entry = stdMemory_FindRoom(pool, want);
    if (!entry)
        entry = stdMemory_StartPage(pool);
    if (!entry)
        return stdMemory_HeapAlloc(want);
    return stdMemory_TakeBlock(pool, entry, want + stdMemory_kHeaderSize);
}

void stdMemoryPool_Free(stdMemoryPool* pool, void* payload)
{
    if (!payload)
        return;
    stdMemoryBlock* block = stdMemory_BlockAt(static_cast<uint8_t*>(payload) - stdMemory_kHeaderSize);
    if (!block->page && stdMemory_IsHeapHeader(block)) {
        block->heapSize = 0; // a second free of it no longer looks like a heap block
        free(block);
        return;
    }
    if (block->page == nullptr || !stdMemory_CheckPoolBlock(pool, block)) {
        stdMemory_WarnBogus();
        return;
    }
    stdMemory_ReleaseBlock(pool, block);
}

void* stdMemoryPool_Realloc(stdMemoryPool* pool, void* payload, size_t size)
{
    if (!payload)
        return stdMemoryPool_Alloc(pool, size);
    if (size == 0) {
        stdMemoryPool_Free(pool, payload);
        return nullptr;
    }
    stdMemoryBlock* block = stdMemory_BlockAt(static_cast<uint8_t*>(payload) - stdMemory_kHeaderSize);
    size_t oldPayload;
    if (!block->page && stdMemory_IsHeapHeader(block)) {
        oldPayload = stdMemory_HeapTotal(block) - stdMemory_kHeaderSize;
    } else if (block->page && stdMemory_CheckPoolBlock(pool, block)) {
        oldPayload = stdMemory_SizeOf(block) - stdMemory_kHeaderSize;
    } else {
        // Copying from a block we cannot size would read memory we do not own.
        stdMemory_WarnBogus();
        return nullptr;
    }
    void* moved = stdMemoryPool_Alloc(pool, size);
    if (!moved)
        return nullptr;
    memcpy(moved, payload, size < oldPayload ? size : oldPayload);
    stdMemoryPool_Free(pool, payload);
    return moved;
}

void* stdMemory_Alloc(size_t size) { return stdMemoryPool_Alloc(&stdMemory_pool, size); }
void stdMemory_Free(void* block) { stdMemoryPool_Free(&stdMemory_pool, block); }
void* stdMemory_Realloc(void* block, size_t size) { return stdMemoryPool_Realloc(&stdMemory_pool, block, size); }

// ---- Debug allocator -------------------------------------------------------

constexpr uint32_t stdMemory_kGuard = 0x12345678;

// Header of a debug block; its size keeps the payload 16-byte aligned and the
// guard word sits right before the payload.
struct stdMemoryDebugBlock {
    int32_t number;
    int32_t line;
    stdMemoryDebugBlock* self;
    size_t size;
    const char* file;
    stdMemoryDebugBlock* next;
    stdMemoryDebugBlock* prev;
    uint32_t pad[3];
    uint32_t guard;
};
static_assert(sizeof(stdMemoryDebugBlock) % stdMemory_kAlign == 0);
constexpr size_t stdMemory_kDebugExtra = sizeof(stdMemoryDebugBlock) + sizeof(uint32_t);

static struct {
    size_t liveBytes;
    int liveCount;
    size_t peakBytes;
    int armed;
    stdMemoryDebugBlock* newest;
} stdMemory_log;

namespace {

void* stdMemory_SlotAlloc(size_t size)
{
    return stdPlatform_pHS && stdPlatform_pHS->alloc ? stdPlatform_pHS->alloc(size) : stdMemory_Alloc(size);
}

void stdMemory_SlotFree(void* block)
{
    if (stdPlatform_pHS && stdPlatform_pHS->free)
        stdPlatform_pHS->free(block);
    else
        stdMemory_Free(block);
}

void* stdMemory_SlotRealloc(void* block, size_t size)
{
    return stdPlatform_pHS && stdPlatform_pHS->realloc ? stdPlatform_pHS->realloc(block, size)
                                                       : stdMemory_Realloc(block, size);
}

uint8_t* stdMemory_DebugPayload(stdMemoryDebugBlock* header) { return reinterpret_cast<uint8_t*>(header + 1); }

stdMemoryDebugBlock* stdMemory_DebugHeaderOf(void* block)
{
    return reinterpret_cast<stdMemoryDebugBlock*>(static_cast<uint8_t*>(block) - sizeof(stdMemoryDebugBlock));
}

void stdMemory_WriteGuards(stdMemoryDebugBlock* header)
{
    header->guard = stdMemory_kGuard;
    memcpy(stdMemory_DebugPayload(header) + header->size, &stdMemory_kGuard, sizeof stdMemory_kGuard);
}

void stdMemory_AddLiveBytes(size_t added, size_t removed)
{
    stdMemory_log.liveBytes = stdMemory_log.liveBytes + added - removed;
    if (stdMemory_log.liveBytes > stdMemory_log.peakBytes)
        stdMemory_log.peakBytes = stdMemory_log.liveBytes;
}

} // namespace

int stdMemory_StartLog()
{
    stdMemory_log.liveBytes = 0;
    stdMemory_log.liveCount = 0;
    stdMemory_log.peakBytes = 0;
    stdMemory_log.newest = nullptr;
    return 1;
}

void stdMemory_StopLog() {}

int stdMemory_BeginDump()
{
    if (stdMemory_log.armed)
        return 0;
    stdMemory_log.armed = 1;
    return 1;
}

int stdMemory_EndDump()
{
    stdPrintFn print = stdPlatform_pHS ? stdPlatform_pHS->printError : nullptr;
    if (stdMemory_log.armed && print && (stdMemory_log.liveCount || stdMemory_log.liveBytes)) {
        print("File\tLine\tSize\tNumber\n\n");
        for (stdMemoryDebugBlock* b = stdMemory_log.newest; b; b = b->next)
            print("%s\t%d\t%zu\t%d\n\n", b->file ? b->file : "", b->line, b->size, b->number);
    }
    stdMemory_log.armed = 0;
    return 0;
}

void* stdMemory_DebugAlloc(size_t size, const char* sourceFile, int line)
{
    if (size > SIZE_MAX - stdMemory_kDebugExtra)
        return nullptr;
    stdMemoryDebugBlock* header = static_cast<stdMemoryDebugBlock*>(stdMemory_SlotAlloc(size + stdMemory_kDebugExtra));
    if (!header)
        return nullptr;
    header->number = stdMemory_log.liveCount;
    header->line = line;
    header->self = header;
    header->size = size;
    header->file = sourceFile;
    memset(header->pad, 0, sizeof header->pad);
    memset(stdMemory_DebugPayload(header), 0xCC, size);
    stdMemory_WriteGuards(header);
    header->prev = nullptr;
    header->next = stdMemory_log.newest;
    if (header->next)
        header->next->prev = header;
    stdMemory_log.newest = header;
    stdMemory_AddLiveBytes(size, 0);
    stdMemory_log.liveCount++;
    return stdMemory_DebugPayload(header);
}

void stdMemory_DebugFree(void* block)
{
    if (!block)
        return;
    stdMemoryDebugBlock* header = stdMemory_DebugHeaderOf(block);
    memset(block, 0xDD, header->size);
    if (header->prev)
        header->prev->next = header->next;
    else if (stdMemory_log.newest == header)
        stdMemory_log.newest = header->next;
    if (header->next)
        header->next->prev = header->prev;
    stdMemory_log.liveBytes -= header->size;
    stdMemory_log.liveCount--;
    stdMemory_SlotFree(header);
}

void* stdMemory_DebugRealloc(void* block, size_t size, const char* sourceFile, int line)
{
    if (!block)
        return stdMemory_DebugAlloc(size, sourceFile, line);
    if (size == 0) {
        stdMemory_DebugFree(block);
        return nullptr;
    }
    if (size > SIZE_MAX - stdMemory_kDebugExtra)
        return nullptr;
    stdMemoryDebugBlock* header = static_cast<stdMemoryDebugBlock*>(
        stdMemory_SlotRealloc(stdMemory_DebugHeaderOf(block), size + stdMemory_kDebugExtra));
    if (!header)
        return nullptr;
    size_t oldSize = header->size;
    header->self = header;
    header->size = size;
    header->file = sourceFile;
    header->line = line;
    if (header->prev)
        header->prev->next = header;
    else
        stdMemory_log.newest = header;
    if (header->next)
        header->next->prev = header;
    stdMemory_WriteGuards(header);
    stdMemory_AddLiveBytes(size, oldSize);
    return stdMemory_DebugPayload(header);
}

stdMemoryLogInfo stdMemory_GetLogInfo()
{
    return {stdMemory_log.liveBytes, stdMemory_log.liveCount, stdMemory_log.peakBytes};
}

void stdMemory_ForEachLive(stdMemoryLiveFn fn, void* context)
{
    for (const stdMemoryDebugBlock* b = stdMemory_log.newest; b; b = b->next)
        fn(b->file ? b->file : "", b->line, b->size, b->number, context);
}
