// Growable array of fixed-size entries; doubles its block when full.
#include "General/Darray.h"

#include "General/stdCore.h"

#include <cstring>

// Keeps one heap block of capacity entries, each entrySize bytes, of which the first count are in
// use. Init records the entry size and marker and may allocate up front. NewEntry hands out the
// next slot and grows the block by realloc when it is full, so a pointer from NewEntry or GetEntry
// can move after a later NewEntry. Clear zeroes the slots but keeps the block, Free releases it,
// and FindIndex scans the used slots in order.
int Darray_Init(Darray* array, int32_t entrySize, int32_t initialCapacity)
{
    memset(array, 0, sizeof *array);
    array->entrySize = entrySize;
    array->marker = DARRAY_MARKER;
    if (initialCapacity <= 0)
        return 1;
    void* data = nullptr;
    // An entry size of zero or less is reported as running out of memory, the same as a failed
    // allocation.
    if (entrySize > 0)
        data = stdPlatform_pHS->alloc((size_t)initialCapacity * (size_t)entrySize);
    if (!data) {
        stdPlatform_pHS->printError("Ran out of memory initializing Darray.\n");
        return 0;
    }
    array->data = data;
    array->capacity = initialCapacity;
    return 1;
}

void Darray_Free(Darray* array)
{
    if (array->data)
        stdPlatform_pHS->free(array->data);
    // Nothing held any more: a later entry grows a new block instead of
    // writing through the freed one.
    array->data = nullptr;
    array->count = 0;
    array->capacity = 0;
}

namespace {

void Darray_FailGrowth(Darray* array)
{
    if (array->data)
        stdPlatform_pHS->free(array->data);
    memset(array, 0, sizeof *array);
    stdPlatform_pHS->printError("Ran out of memory reallocating data for Darray.\n");
}

} // namespace

void* Darray_NewEntry(Darray* array)
{
    if (array->count >= array->capacity) {
        int64_t capacity = (int64_t)array->capacity * 2;
        // Growth doubles the capacity, but a capacity of 0 or 1 jumps straight to 4; the sequence
        // is 0, 4, 8, 16 and so on.
        if (capacity < 3)
            capacity = 4;
        void* data = nullptr;
        // A capacity past 32 bits or an unset entry size cannot be held.
        if (capacity <= INT32_MAX && array->entrySize > 0)
            data = stdPlatform_pHS->realloc(array->data, (size_t)capacity * (size_t)array->entrySize);
        if (!data) {
            // A failed growth zeroes the whole record, marker and count included, so every earlier
            // entry is lost.
            Darray_FailGrowth(array);
            return nullptr;
        }
        array->data = data;
        array->capacity = (int32_t)capacity;
    }
    void* entry = Darray_GetEntry(array, array->count);
    array->count++;
    return entry;
}

void* Darray_GetEntry(Darray* array, int32_t index)
{
    // The offset is index times entrySize; for example, index 3 with 12-byte entries lies 36 bytes
    // into the block.
    return static_cast<uint8_t*>(array->data) + (size_t)index * (size_t)array->entrySize;
}

void Darray_Clear(Darray* array)
{
    array->count = 0;
    // Only count is reset; the block and capacity stay, so new entries reuse the zeroed slots
    // without reallocating.
    if (array->data)
        memset(array->data, 0, (size_t)array->capacity * (size_t)array->entrySize);
}

int32_t Darray_FindIndex(Darray* array, DarrayMatchFn match, void* userData)
{
    for (int32_t i = 0; i < array->count; i++) {
        // A match function returning 0 means a hit, and the lowest matching index wins.
        if (match(userData, Darray_GetEntry(array, i)) == 0)
            return i;
    }
    return -1;
}
