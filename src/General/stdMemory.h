// The program's general allocator: small requests are served best-fit from
// pages of the pool, large ones from the C run-time heap. Installed as the
// alloc, free and realloc slots of the hook table.
#pragma once
#include <cstddef>

void* stdMemory_Alloc(size_t size);
void stdMemory_Free(void* block);
void* stdMemory_Realloc(void* block, size_t size);

int stdMemory_StartLog();
void stdMemory_StopLog();
int stdMemory_BeginDump();
int stdMemory_EndDump();
void* stdMemory_DebugAlloc(size_t size, const char* sourceFile, int line);
void stdMemory_DebugFree(void* block);
void* stdMemory_DebugRealloc(void* block, size_t size, const char* sourceFile, int line);
