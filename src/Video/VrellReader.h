// The ".san" frame reader: takes whole chunks from the streamer, walks the
// sub-chunks of each frame, hands picture objects to the codec registered for
// their number and reports frame events to the player core.
//
// File: 8 bytes never read, a header chunk ("A..."), then frame chunks
// ("F..."); chunk sizes are big-endian and count the payload only. Inside a
// frame, a sub-chunk at an odd file offset whose first byte is 0 is preceded
// by one pad byte.
#pragma once
#include <cstdint>

// Sub-chunk tags of a frame, as big-endian words.
enum VrellTag : uint32_t {
    VRELLTAG_FOBJ = 0x464F424A, // frame object for a codec
    VRELLTAG_GOST = 0x474F5354, // the last object again, moved, with a decode mode
    VRELLTAG_STOR = 0x53544F52, // keep the next sub-chunk in the overlay buffer
    VRELLTAG_FTCH = 0x46544348, // the stored object again, moved
    VRELLTAG_IACT = 0x49414354, // audio and palette fades, for the player
    VRELLTAG_TEXT = 0x54455854, // subtitle record (unused)
    VRELLTAG_TRES = 0x54524553, // subtitle text id
    VRELLTAG_NPAL = 0x4E50414C, // new palette
    VRELLTAG_XPAL = 0x5850414C, // palette deltas and fade steps
    VRELLTAG_LOAD = 0x4C4F4144, // preload data
    VRELLTAG_SKIP = 0x534B4950, // conditional skip of the next sub-chunk
    VRELLTAG_VMSK = 0x564D534B, // no effect
    VRELLTAG_PSAD = 0x50534144, // no effect
    VRELLTAG_SAUD = 0x53415544, // no effect
};

// Status words of VrellReader_ReadNext.
enum {
    VRELLREAD_FRAME = 0,         // a frame was decoded
    VRELLREAD_END = 1,           // after the last frame
    VRELLREAD_EARLY_FRAME = 2,   // a frame below number 10 was decoded
    VRELLREAD_NOT_YET = 11,      // the data has not been streamed yet
    VRELLREAD_ERROR_STREAM = 0xFFFD,
    VRELLREAD_ERROR_PARSE = 0xFFFF,
    VRELLREAD_ERROR_BIT = 0x8000,
};

// Decode flags passed to the codecs.
enum {
    VRELLDECODE_ABSOLUTE = 0x1, // the object's own x and y are not added
    VRELLDECODE_CENTRE = 0x2,   // the object is centred on the position
    VRELLDECODE_LATE = 0x10,    // the player is late: a codec may skip
};

enum { VRELLREADER_PALETTE_BYTES = 768, VRELLREADER_CONDITIONS = 1024 };

struct VrellRenderBitmap {
    uint8_t* pixels; // width x height bytes, right behind this record
    uint16_t width;
    uint16_t height;
    uint32_t size;
};

struct VrellRect {
    int x, y, width, height;
};

// What a codec gets: open (command 1) reads maxWidth and maxHeight; decode
// (command 3) the rest. object points at the whole "FOBJ" payload.
struct VrellCodecCall {
    int maxWidth, maxHeight;
    VrellRenderBitmap* bitmap;
    const VrellRect* viewport; // null: the whole render bitmap
    int x, y;
    const uint8_t* object;
    uint32_t size;
    uint32_t flags;
};
enum { VRELLCODEC_OPEN = 1, VRELLCODEC_CLOSE = 2, VRELLCODEC_DECODE = 3 };
// Decode answers 0 drawn, 1 skipped because late, negative refused.
typedef int (*VrellCodecFn)(int command, const VrellCodecCall* call);

// The picture a codec registers for the player's blit: the first pixel of
// the shown rectangle in the codec's buffer, its row distance, and the
// rectangle in picture coordinates.
struct VrellDisplayRegion {
    const uint8_t* pixels;
    int rowDistance;
    int x, y, width, height;
};
extern VrellDisplayRegion VrellReader_display;
// Clips (x, y, width, height) to the viewport (or the bitmap, or 320 x 200),
// registers the buffer's pixels at the clipped rectangle and returns false
// when nothing is left.
bool VrellReader_ShowBuffer(const uint8_t* buffer, int rowDistance, const VrellCodecCall* call, int width,
                            int height);
// The same clip without registering: the clipped rectangle in picture
// coordinates and its offset inside the object.
bool VrellReader_Clip(const VrellCodecCall* call, int width, int height, VrellRect* out, int* offsetX,
                      int* offsetY);

typedef void (*VrellFrameFn)(int frameNumber, int frameCount);
typedef void (*VrellIactFn)(const uint8_t* payload, uint32_t size, uint32_t flags);
typedef void (*VrellFrameDoneFn)(int bPaletteChanged, int bPaletteBeforeDraw);
typedef void (*VrellValueFn)(int value);

struct VrellReaderState {
    int openCount;
    int state; // 0 chunk header, 65 header chunk, 70 frame chunk, 101 after the last frame
    uint32_t chunkSize;
    uint32_t chunkOffset; // file offset of the payload being read
    uint32_t streamOffset; // file offset of the next chunk header
    const uint8_t* pFrame;
    int frameNumber;
    int frameCount;
    uint32_t frameFlags;
    int bPendingError;
    VrellRenderBitmap* pBitmap;
    VrellRect viewport;
    uint8_t palette[VRELLREADER_PALETTE_BYTES];
    int paletteChange; // 0 unchanged, 1 a delta step, 2 replaced
    int16_t deltas[VRELLREADER_PALETTE_BYTES];
    int16_t fixedPalette[VRELLREADER_PALETTE_BYTES];
    uint8_t conditions[VRELLREADER_CONDITIONS + 1];
    VrellCodecFn codecs[256];
    VrellFrameFn frameStart;
    VrellFrameFn frameEnd;
    VrellIactFn iact;
    VrellFrameDoneFn frameDone;
    VrellValueFn frameRate; // a header's frames per second
    VrellValueFn subtitle;  // a "TRES" text id
    uint8_t* pOverlay;
    uint32_t overlaySize;
    uint32_t storedSize; // bytes of the stored object, 0 for none
    uint8_t* pPreload;
    uint32_t preloadSize;
    int objectOpenCount;
};
extern VrellReaderState VrellReader_state;

// 0 on success.
int VrellReader_Open(int maxWidth, int maxHeight, VrellFrameFn frameStart, VrellFrameFn frameEnd);
void VrellReader_Close();
int VrellReader_OpenObjects(VrellIactFn iact, uint32_t overlaySize, uint32_t preloadSize);
void VrellReader_CloseObjects();
void VrellReader_RegisterCodecs(int count, const VrellCodecFn* fns, const int* numbers, int width, int height);
void VrellReader_CloseCodecs();
void VrellReader_SetFrameDone(VrellFrameDoneFn fn);
void VrellReader_SetHeaderCallbacks(VrellValueFn frameRate, VrellValueFn subtitle);
void VrellReader_Reset();
void VrellReader_Start(const char* fileName);
int VrellReader_ReadNext(uint32_t lateFlag);
const uint8_t* VrellReader_GetPalette();
