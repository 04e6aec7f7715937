// The default slots of the hook table on this platform: debug output,
// assertion handler, raw allocation and the spares.
#pragma once
#include "General/stdCore.h"

stdPlatformHooks* stdPlatform_InitHooks(stdPlatformHooks* hooks);
int stdPlatform_CanSetFpuControl();
int stdPlatform_DebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void stdPlatform_Assert(const char* message, const char* sourceFile, int line);
void* stdPlatform_RawAlloc(size_t size);
void stdPlatform_RawFree(void* block);
void* stdPlatform_RawRealloc(void* block, size_t size);
intptr_t stdPlatform_Spare1(intptr_t value);
void stdPlatform_Spare2();
void stdPlatform_FormatLocalTime(char* buffer, int size);
uint32_t stdPlatform_FlagsFromWord(uint32_t word);
uint32_t stdPlatform_WordFromFlags(uint32_t flags);
uint32_t stdPlatform_CopyFlags(uint32_t flags);
uint32_t stdPlatform_FlagNumber(uint32_t flags);
