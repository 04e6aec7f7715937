// The display stand-in: display drivers and their modes, memory "surfaces"
// with page flipping, a small GDI (device contexts, DIB sections, text in the
// stand-in's own font) and the presenter that turns 8-bit and 16-bit pages
// into an SDL streaming texture scaled to the window, or, headless, keeps the
// last presented frame for tests and screenshots. Surfaces are never lost.
#pragma once
#include <cstdint>

#include "Platform/platWindow.h"

// ---------------------------------------------------------------------------
// Drivers and modes (what the display enumeration lists).
struct platDisplayModeDesc {
    int32_t width;
    int32_t height;
    int32_t pitch; // bytes per row
    int32_t bpp;   // 8, 16, 24 or 32
    int32_t indexed; // 1: palette-indexed 8-bit
    uint32_t redMask;
    uint32_t greenMask;
    uint32_t blueMask;
    int32_t modeX; // 1: listed only when Mode X is allowed (320 wide)
};

struct platDisplayDriverDesc {
    const char* name;
    const char* description;
    int32_t hasGuid;
    uint8_t guid[16];
    int32_t has3D;
    uint32_t totalVideoMemory;
    uint32_t freeVideoMemory;
    const platDisplayModeDesc* modes;
    int32_t modeCount;
};

// Calls fn for each driver until it returns false.
typedef bool (*platDisplayDriverFn)(const platDisplayDriverDesc* driver, void* context);
void platDisplay_EnumerateDrivers(platDisplayDriverFn fn, void* context);
// Replaces the driver list (tests); null restores the stand-in's one
// full-screen driver. The list must outlive its use.
void platDisplay_SetDriverList(const platDisplayDriverDesc* drivers, int count);

// A "DirectDraw object": one driver opened (guid null = the primary driver).
struct platDisplayDevice;
platDisplayDevice* platDisplay_CreateDevice(const uint8_t* guid);
void platDisplay_ReleaseDevice(platDisplayDevice* device);
const platDisplayDriverDesc* platDisplay_GetDeviceDriver(platDisplayDevice* device);

enum : uint32_t {
    PLAT_COOP_NORMAL = 0x08,
    PLAT_COOP_FULLSCREEN = 0x01,
    PLAT_COOP_ALLOWMODEX = 0x40,
    PLAT_COOP_EXCLUSIVE = 0x10,
};
bool platDisplay_SetCooperativeLevel(platDisplayDevice* device, uint32_t flags);
uint32_t platDisplay_GetCooperativeLevel(platDisplayDevice* device);
// Calls fn for each mode of the device's driver until it returns false; Mode
// X modes only when the cooperative level allows them.
typedef bool (*platDisplayModeFn)(const platDisplayModeDesc* mode, void* context);
bool platDisplay_EnumerateModes(platDisplayDevice* device, platDisplayModeFn fn, void* context);
bool platDisplay_SetDisplayMode(platDisplayDevice* device, int width, int height, int bpp);
void platDisplay_RestoreDisplayMode(platDisplayDevice* device);

// ---------------------------------------------------------------------------
// Surfaces: pixel memory that must be locked before it is touched.
enum : uint32_t {
    PLAT_SCAPS_3DDEVICE = 0x00002000,
    PLAT_SCAPS_BACKBUFFER = 0x00000004,
    PLAT_SCAPS_COMPLEX = 0x00000008,
    PLAT_SCAPS_FLIP = 0x00000010,
    PLAT_SCAPS_FRONTBUFFER = 0x00000020,
    PLAT_SCAPS_OFFSCREENPLAIN = 0x00000040,
    PLAT_SCAPS_PRIMARYSURFACE = 0x00000200,
    PLAT_SCAPS_SYSTEMMEMORY = 0x00000800,
    PLAT_SCAPS_VIDEOMEMORY = 0x00004000,
    PLAT_SCAPS_MODEX = 0x00200000,
};

// The surface description: what is asked for at creation and read back.
struct platSurfaceDesc {
    int32_t width;
    int32_t height;
    int32_t pitch;
    int32_t bpp;
    uint32_t caps;
    uint8_t* pixels; // while locked
};

struct platSurface;
// Off-screen plain or primary (with one back buffer when caps has FLIP).
// bpp 0 takes the device's display mode depth.
platSurface* platDisplay_CreateSurface(platDisplayDevice* device, const platSurfaceDesc* want);
// The back buffer attached to a flipping primary (owned by the primary).
platSurface* platDisplay_GetAttachedBackBuffer(platSurface* primary);
void platDisplay_ReleaseSurface(platSurface* surface);
void platDisplay_GetSurfaceDesc(platSurface* surface, platSurfaceDesc* out);
bool platDisplay_LockSurface(platSurface* surface, platSurfaceDesc* out);
bool platDisplay_UnlockSurface(platSurface* surface);
bool platDisplay_IsSurfaceLocked(platSurface* surface);
void platDisplay_SetSurfaceColorKey(platSurface* surface, uint32_t key);
uint32_t platDisplay_GetSurfaceColorKey(platSurface* surface);
// Colour fill of a rectangle (left, top, right, bottom; null = all), clipped.
bool platDisplay_FillSurface(platSurface* surface, const int32_t* ltrb, uint32_t value);
// Copy from srcLtrb of src to (x, y) of dest, keyed by the source colour key
// when asked; clipped to both surfaces. Both must be unlocked.
bool platDisplay_BltSurface(platSurface* dest, int x, int y, platSurface* src, const int32_t* srcLtrb, bool keyed);
// Swaps the pixels of the primary and its back buffer and presents the new front.
bool platDisplay_FlipSurface(platSurface* primary);
// Presents a primary surface as it stands (frames drawn straight onto it).
void platDisplay_PresentSurface(platSurface* surface);

// The "DirectDraw palette": 256 entries of red, green, blue, flags.
struct platPalette;
platPalette* platDisplay_CreatePalette(const uint8_t* entries1024);
void platDisplay_ReleasePalette(platPalette* palette);
bool platDisplay_SetPaletteEntries(platPalette* palette, int first, int count, const uint8_t* entries);
void platDisplay_GetPaletteEntries(platPalette* palette, uint8_t* entries1024);
// Attaches (null detaches); a primary surface shows through its palette at once.
bool platDisplay_SetSurfacePalette(platSurface* surface, platPalette* palette);

// ---------------------------------------------------------------------------
// GDI: device contexts over a window, a memory context holding a DIB
// section, or a surface. Handles are pointer-sized, 0 = none.
typedef uintptr_t platHdc;
typedef uintptr_t platHbitmap;

struct platDibHeader {
    int32_t width;
    int32_t height; // negative: top-down
    int32_t bpp;    // 8 or 16
    int32_t bitfields; // 16-bit with the masks below, else 5-5-5
    uint32_t masks[3];
    int32_t colorCount;
    uint8_t colorTable[256 * 4]; // blue, green, red, reserved
};

platHdc platDisplay_GetWindowDC(platHwnd window);
void platDisplay_ReleaseDC(platHwnd window, platHdc dc);
platHdc platDisplay_CreateCompatibleDC(platHdc dc);
void platDisplay_DeleteDC(platHdc dc);
platHdc platDisplay_GetSurfaceDC(platSurface* surface);
void platDisplay_ReleaseSurfaceDC(platSurface* surface, platHdc dc);
platHbitmap platDisplay_CreateDibSection(platHdc dc, const platDibHeader* header, void** pixels);
platHbitmap platDisplay_SelectBitmap(platHdc dc, platHbitmap bitmap); // the previous one
void platDisplay_DeleteObject(platHbitmap bitmap);
// Entries set in the DIB selected into the context; 0 when there is none.
int platDisplay_SetDibColorTable(platHdc dc, int first, int count, const uint8_t* bgrx);
void platDisplay_GdiFlush();
// Copies a rectangle of the source context's pixels into the destination; a
// window destination presents it.
bool platDisplay_BitBlt(platHdc dest, int x, int y, int width, int height, platHdc src, int srcX, int srcY);
// Text in the stand-in's font (fontHeight 12 or 24 pixels), transparent
// background, colour 0xRRGGBB (nearest colour-table entry at 8 bits).
bool platDisplay_TextOut(platHdc dc, int x, int y, const char* text, int length, uint32_t rgb, int fontHeight);
int platDisplay_TextWidth(const char* text, int length, int fontHeight);

// ---------------------------------------------------------------------------
// The presenter.
enum platPixelLayout : int {
    PLAT_PIXELS_INDEXED8 = 0,
    PLAT_PIXELS_RGB555 = 1,
    PLAT_PIXELS_RGB565 = 2,
};
// Pixel rows to 0xAARRGGBB words (alpha 255). 8-bit pixels go through the
// palette (768 bytes, red, green, blue); 16-bit channels widen by repeating
// their top bits (31 -> 255).
void platDisplay_ConvertRows(uint32_t* dest, int destPitchPixels, const uint8_t* src, int srcPitch, int width,
                             int height, platPixelLayout layout, const uint8_t* palette768);
// The ways 8-bit rows are converted: the portable loop (every processor) and
// 64 pixels at a time by byte permutes (processors with AVX-512 VBMI).
// ConvertRows takes the fastest this processor has; ConvertRowsBy takes the
// one asked for, so each can be checked on any machine that has it.
enum platConvertPath : int {
    PLAT_CONVERT_PORTABLE = 0,
    PLAT_CONVERT_BYTE_PERMUTES = 1,
};
bool platDisplay_HasConvertPath(platConvertPath path);
// ConvertRows through path; false (nothing written) when this processor or
// build does not have it. Layouts other than 8-bit have one way only.
bool platDisplay_ConvertRowsBy(platConvertPath path, uint32_t* dest, int destPitchPixels, const uint8_t* src,
                               int srcPitch, int width, int height, platPixelLayout layout,
                               const uint8_t* palette768);
// Presents a page: to the SDL window scaled, or kept as the last frame.
void platDisplay_Present(const uint8_t* pixels, int width, int height, int pitch, platPixelLayout layout,
                         const uint8_t* palette768);
// The last presented frame (0xAARRGGBB, width x height), null before the first.
const uint32_t* platDisplay_GetLastFrame(int* width, int* height);
uint32_t platDisplay_GetPresentCount();
// Real backend: draws the last frame into the window again and reads the
// window's pixels back (0xAARRGGBB); false headless or on an SDL failure.
bool platDisplay_ReadWindowPixels(uint32_t* dest, int width, int height);
// Forgets the frame, the renderer and every surface, context and bitmap.
void platDisplay_Shutdown();
