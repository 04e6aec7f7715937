// A growable array of fixed-size entries (the menus keep their element lists
// in it). Memory comes from the hook table's allocator.
#pragma once
#include <cstdint>

#define DARRAY_MARKER 0xDA88DA88u

struct Darray {
    void* data;
    int32_t entrySize;
    int32_t capacity;
    int32_t count;
    uint32_t marker; // DARRAY_MARKER while initialised; 0 after a failed growth
};

typedef int (*DarrayMatchFn)(void* userData, void* entry);

int Darray_Init(Darray* array, int32_t entrySize, int32_t initialCapacity);
void Darray_Free(Darray* array);
void* Darray_NewEntry(Darray* array);
void* Darray_GetEntry(Darray* array, int32_t index);
void Darray_Clear(Darray* array);
int32_t Darray_FindIndex(Darray* array, DarrayMatchFn match, void* userData);
