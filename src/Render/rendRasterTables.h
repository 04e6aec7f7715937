// Reciprocal tables of the software rasteriser: 1/n as a float and 65536/n in
// 16.16 fixed point for every run length n below 2048. Built once at start-up
// and read-only afterwards; a scanline run therefore never exceeds 2047 pixels.
#pragma once
#include <cstdint>

enum {
    RENDRASTERTABLES_SIZE = 2048,
};

extern float rendRasterTables_aRecip[RENDRASTERTABLES_SIZE];
extern int32_t rendRasterTables_aRecip16[RENDRASTERTABLES_SIZE];

void rendRasterTables_Build();
