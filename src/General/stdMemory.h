// The program's general allocator: small requests are served best-fit from
// pages of the pool, large ones from the C run-time heap. Installed as the
// alloc, free and realloc slots of the hook table. Also a debug allocator that
// records every live block with its source file and line.
#pragma once
#include <cstddef>
#include <cstdint>

// Every block handed out is 16-byte aligned; its header keeps that alignment.
constexpr uint32_t stdMemory_kHeaderSize = 16;
constexpr uint32_t stdMemory_kAlign = 16;
constexpr size_t stdMemory_kMaxSmall = 4096;   // larger requests go to the heap
constexpr uint32_t stdMemory_kPageSize = 31744; // sizes inside a page are 15-bit
constexpr uint32_t stdMemory_kPageBlocks = stdMemory_kPageSize - stdMemory_kHeaderSize; // before the end marker
constexpr int stdMemory_kNumPages = 1057;
constexpr uint16_t stdMemory_kUsedBit = 0x8000;
constexpr uint16_t stdMemory_kSizeMask = 0x7fff;

struct stdMemoryPage;

// The header in front of every block. Pool block: size (bit 15 = in use) and
// the size of the block before it in the page. Heap block: the total size
// (request + header) in the low 48 bits, a tag in the high 16 so that a stray
// pointer is not taken for a heap block, and a null page.
struct stdMemoryBlock {
    union {
        struct {
            uint16_t size;
            uint16_t prevSize;
        } pool;
        uint64_t heapSize;
    };
    stdMemoryPage* page;
};
static_assert(sizeof(stdMemoryBlock) == stdMemory_kHeaderSize);

// One entry of the page table.
constexpr uint64_t stdMemory_kHeapTag = 0x4B48ull << 48;
constexpr uint64_t stdMemory_kHeapSizeMask = (1ull << 48) - 1;
inline bool stdMemory_IsHeapHeader(const stdMemoryBlock* block)
{
    return (block->heapSize & ~stdMemory_kHeapSizeMask) == stdMemory_kHeapTag;
}
inline uint64_t stdMemory_HeapTotal(const stdMemoryBlock* block) { return block->heapSize & stdMemory_kHeapSizeMask; }

struct stdMemoryPage {
    uint8_t* base;                // the page, null when never held or released
    stdMemoryBlock* largestBlock; // free block of largest size, null when none
    uint32_t largestPayload;      // its size less the header, 0 when none
    int taken;                    // set once the entry has held a page
};

// Beside the table, two indexes that find an entry without walking it: every
// entry's largest free payload, with the greatest of each group of 32 (the
// first entry with room for a request), and a bit per entry that holds a page
// (the first free entry). Both are all zero for an empty pool.
constexpr int stdMemory_kRoomGroup = 32;
constexpr int stdMemory_kRoomGroups = (stdMemory_kNumPages + stdMemory_kRoomGroup - 1) / stdMemory_kRoomGroup;
struct stdMemoryPool {
    stdMemoryPage pages[stdMemory_kNumPages];
    alignas(16) uint16_t room[stdMemory_kRoomGroups * stdMemory_kRoomGroup];
    alignas(16) uint16_t groupRoom[(stdMemory_kRoomGroups + 7) / 8 * 8];
    uint64_t heldBits[(stdMemory_kNumPages + 63) / 64]; // set while the entry holds a page
};

// The hook-table slots, on the program's one pool.
void* stdMemory_Alloc(size_t size);
void stdMemory_Free(void* block);
void* stdMemory_Realloc(void* block, size_t size);

// The same operations on a given pool (a zero-filled stdMemoryPool is empty).
void* stdMemoryPool_Alloc(stdMemoryPool* pool, size_t size);
void stdMemoryPool_Free(stdMemoryPool* pool, void* block);
void* stdMemoryPool_Realloc(stdMemoryPool* pool, void* block, size_t size);

stdMemoryPool* stdMemory_GetPool();
inline const stdMemoryBlock* stdMemory_HeaderOf(const void* block)
{
    return reinterpret_cast<const stdMemoryBlock*>(static_cast<const uint8_t*>(block) - stdMemory_kHeaderSize);
}

// Debug allocator (nothing in the program calls it).
int stdMemory_StartLog();
void stdMemory_StopLog();
int stdMemory_BeginDump();
int stdMemory_EndDump();
void* stdMemory_DebugAlloc(size_t size, const char* sourceFile, int line);
void stdMemory_DebugFree(void* block);
void* stdMemory_DebugRealloc(void* block, size_t size, const char* sourceFile, int line);

// The debug log's counters, for whoever inspects it.
struct stdMemoryLogInfo {
    size_t liveBytes;
    int liveCount;
    size_t peakBytes;
};
stdMemoryLogInfo stdMemory_GetLogInfo();
// Calls fn for each live allocation of the debug log, newest first.
typedef void (*stdMemoryLiveFn)(const char* file, int line, size_t size, int number, void* context);
void stdMemory_ForEachLive(stdMemoryLiveFn fn, void* context);
