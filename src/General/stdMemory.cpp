// Placeholder until the pool lands: plain heap blocks.
#include "General/stdMemory.h"
#include <cstdlib>
void* stdMemory_Alloc(size_t size) { return malloc(size ? size : 1); }
void stdMemory_Free(void* block) { free(block); }
void* stdMemory_Realloc(void* block, size_t size)
{
    if (!size) {
        free(block);
        return nullptr;
    }
    return realloc(block, size);
}
int stdMemory_StartLog() { return 1; }
void stdMemory_StopLog() {}
int stdMemory_BeginDump() { return 1; }
int stdMemory_EndDump() { return 0; }
void* stdMemory_DebugAlloc(size_t size, const char*, int) { return stdMemory_Alloc(size); }
void stdMemory_DebugFree(void* block) { stdMemory_Free(block); }
void* stdMemory_DebugRealloc(void* block, size_t size, const char*, int) { return stdMemory_Realloc(block, size); }
