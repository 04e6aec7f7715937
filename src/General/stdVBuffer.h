// Video buffers (tVBuffer): the pixel surfaces every picture, font, menu, video
// frame and rendered page is drawn in, in system memory or on a surface of the
// display device the display module registers, with locks, fills and copies.
#pragma once
#include <cstdint>

#include "General/stdColor.h"
#include "General/stdUtil.h" // stdRect
#include "Platform/platDisplay.h"

struct stdVBufferFormat {
    int32_t width;
    int32_t height;
    int32_t sizeInBytes; // pitch x height
    int32_t pitch;       // bytes per row
    int32_t pitchInPixels;
    stdColorFormat colorFormat;
};

enum : int32_t {
    STDVBUFFER_MEMORY = 0,  // system memory, always counts as locked
    STDVBUFFER_SURFACE = 1, // a display surface, locked before use
};

struct tVBuffer {
    int32_t kind;
    int32_t lockCount;
    int32_t inVideoMemory;
    stdVBufferFormat format;
    uint8_t* palette; // 768 bytes, not owned (may be null)
    uint8_t* pixels;  // of a surface: valid only while locked
    uint32_t transparentColor;
    platSurface* surface;
    platPalette* ddPalette;
    platSurfaceDesc surfaceDesc;
};

enum : int {
    STDVBUFFER_COPY_KEYED = 1, // flag bit 0 of stdDisplay_VBufferCopy
};

tVBuffer* stdDisplay_VBufferNew(const stdVBufferFormat* format, int wantSurface, int allowVideoMemory,
                                uint8_t* palette);
void stdDisplay_VBufferFree(tVBuffer* buffer);
void stdDisplay_VBufferReleaseSurface(tVBuffer* buffer);
int stdDisplay_VBufferLock(tVBuffer* buffer);
int stdDisplay_VBufferUnlock(tVBuffer* buffer);
int stdDisplay_VBufferFill(tVBuffer* buffer, uint32_t value, const stdRect* rect);
int stdDisplay_VBufferFillSync(tVBuffer* buffer, uint32_t value, const stdRect* rect);
int stdDisplay_VBufferCopy(tVBuffer* dest, tVBuffer* src, int x, int y, const stdRect* srcRect, int flags);
int stdDisplay_VBufferSetColorKey(tVBuffer* buffer, uint32_t value);
tVBuffer* stdDisplay_VBufferConvertColorFormat(const stdColorFormat* wanted, tVBuffer* buffer);
int stdDisplay_Convert8To16(tVBuffer* dest, tVBuffer* src, const uint8_t* palette768);
// The four copiers behind stdDisplay_VBufferCopy.
int stdDisplay_CopyMemToMem(tVBuffer* dest, tVBuffer* src, int x, int y, const stdRect* srcRect, int flags);
int stdDisplay_CopyMemToSurface(tVBuffer* dest, tVBuffer* src, int x, int y, const stdRect* srcRect, int flags);
int stdDisplay_CopySurfaceToMem(tVBuffer* dest, tVBuffer* src, int x, int y, const stdRect* srcRect, int flags);
int stdDisplay_CopySurfaceToSurface(tVBuffer* dest, tVBuffer* src, int x, int y, const stdRect* srcRect,
                                    int flags);

// The device display surfaces are made on: the display module registers a call
// that gives it, or null while no direct-draw device is open (every buffer is
// then system memory, as it is before any registration).
void stdVBuffer_SetSurfaceDevice(platDisplayDevice* (*surfaceDevice)());
