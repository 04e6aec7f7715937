// Frame codec 47: 8-bit pictures coded against the two frames before them
// (raw, half-resolution interpolated, run-length and 8 x 8 block coding with
// motion copies, fills, two-colour glyphs and 4 x 4 / 2 x 2 splits), in three
// rotating buffers. Also the pieces codec 48 shares: the motion vectors, the
// run-length coding, the interpolation table and the 2x interpolation.
#pragma once
#include "Video/VrellReader.h"

#include <cstddef>
#include <cstdint>

enum {
    VRELL_MOTION_VECTORS = 255,
    VRELL_INTERP_TABLE_BYTES = 32896, // the upper triangle of a symmetric 256 x 256 table
    VRELL47_HEADER = 26,
    VRELL48_HEADER = 16,
    VRELL_OBJECT_HEADER = 14,
};

// Motion vectors (x, y) of codec 47, also codec 48's table 0.
extern const int8_t VrellMotionVectors[VRELL_MOTION_VECTORS][2];
// Glyph edge points (x, y) for 4 x 4 and 8 x 8 glyphs.
extern const int8_t VrellGlyphEdge4[16][2];
extern const int8_t VrellGlyphEdge8[16][2];

// A glyph: the cells of its set and clear parts (descending cell order) and
// their pixel offsets for the current row distance.
struct VrellGlyph {
    uint8_t count[2]; // set, clear
    uint8_t cells[2][64];
    int16_t offsets[2][64];
};
// Builds the 256 glyphs of size n (4 or 8); offsets for row distance `width`.
void VrellGlyph_Build(int n, VrellGlyph* glyphs);
void VrellGlyph_SetOffsets(int n, VrellGlyph* glyphs, int width);

// The command switch both codecs share.
struct VrellCodecOps {
    int (*open)(int maxWidth, int maxHeight);
    void (*close)();
    int (*decode)(const VrellCodecCall* call);
};
int VrellCodec_Dispatch(const VrellCodecOps& ops, int command, const VrellCodecCall* call);

// Run-length decoding of `count` bytes (clamped to the input); the bytes written.
size_t VrellRle_Decode(uint8_t* dst, size_t count, const uint8_t* src, size_t srcSize);
// Reads the interpolation table; false when the input holds fewer bytes.
bool VrellInterp_Read(uint8_t* table, const uint8_t* src, size_t srcSize);
// 2x interpolation of a (width / 2) x (height / 2) picture into width x height
// at the row distance; rows the input does not hold stay as they are.
void VrellInterp_Upscale(uint8_t* dst, int rowDistance, int width, int height, const uint8_t* src, size_t srcSize,
                         const uint8_t* table);

struct VrellCodec47State {
    uint8_t* pBuffers;
    size_t bufferSize; // of each of the three
    uint8_t* pWork;
    uint8_t* pPrevious;
    uint8_t* pOlder;
    int maxWidth, maxHeight;
    int16_t lastSequence;
    int tableWidth; // row distance the offsets were made for, -1 for none
    int32_t motion[VRELL_MOTION_VECTORS];
    VrellGlyph glyph4[256];
    VrellGlyph glyph8[256];
    uint8_t interp[256 * 256];
};
extern VrellCodec47State VrellCodec47_state;

int VrellCodec47(int command, const VrellCodecCall* call);
