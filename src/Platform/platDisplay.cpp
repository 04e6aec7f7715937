// The display stand-in: drivers, memory surfaces with real page flipping, a
// small GDI of device contexts and DIB sections, and the presenter (an SDL
// streaming texture scaled to the window, or the kept last frame headless).
#include "Platform/platDisplay.h"

#include "Platform/platDisplayFont.h"
#include "Platform/platSystem.h"

#include <SDL.h>

#include <algorithm>
#include <immintrin.h>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

// ---------------------------------------------------------------------------
// Drivers

namespace {

// RGB565 channel masks for the 16-bit modes: red in the top five bits, green in the middle six and
// blue in the low five.
constexpr uint32_t kR565 = 0xF800, kG565 = 0x07E0, kB565 = 0x001F;

// Each entry gives width, height, bytes per row and bits per pixel. Bytes per row is width times
// bytes per pixel, so 640 x 2 = 1280 for the 16-bit 640x480 mode. The 16-bit entries also carry
// the RGB565 masks.
constexpr platDisplayModeDesc kDefaultModes[] = {
    {320, 200, 320, 8, 1, 0, 0, 0, 0},
    {320, 200, 640, 16, 0, kR565, kG565, kB565, 0},
    {512, 384, 512, 8, 1, 0, 0, 0, 0},
    {640, 480, 640, 8, 1, 0, 0, 0, 0},
    {800, 600, 800, 8, 1, 0, 0, 0, 0},
    {1024, 768, 1024, 8, 1, 0, 0, 0, 0},
    {640, 480, 1280, 16, 0, kR565, kG565, kB565, 0},
    {800, 600, 1600, 16, 0, kR565, kG565, kB565, 0},
    {1024, 768, 2048, 16, 0, kR565, kG565, kB565, 0},
};

// The driver list used until SetDriverList installs another one, or after it is called with null.
const platDisplayDriverDesc kDefaultDriver = {
    "display",
    "Full-screen display",
    0,
    {},
    1,
    8u * 1024u * 1024u,
    8u * 1024u * 1024u,
    kDefaultModes,
    (int32_t)(sizeof kDefaultModes / sizeof kDefaultModes[0]),
};

// Points straight at the caller's array after SetDriverList, with no copy made. Devices keep
// pointers into it, so that array must outlive every device and enumeration.
const platDisplayDriverDesc* g_drivers = &kDefaultDriver;
int g_driverCount = 1;

} // namespace

// driver points into the driver list in use when the device was made. A modeWidth of zero means no
// mode is set, and CreateSurface then refuses a primary surface.
struct platDisplayDevice {
    const platDisplayDriverDesc* driver;
    uint32_t coop = PLAT_COOP_NORMAL;
    int modeWidth = 0, modeHeight = 0, modeBpp = 8;
};

// Visits drivers in list order and stops at the first callback that returns false.
void platDisplay_EnumerateDrivers(platDisplayDriverFn fn, void* context)
{
    for (int i = 0; i < g_driverCount; ++i)
        if (!fn(&g_drivers[i], context))
            return;
}

// A null list restores the built-in driver. A negative count is clamped to zero, so enumeration
// and CreateDevice then find nothing.
void platDisplay_SetDriverList(const platDisplayDriverDesc* drivers, int count)
{
    if (drivers) {
        g_drivers = drivers;
        g_driverCount = std::max(count, 0);
    } else {
        g_drivers = &kDefaultDriver;
        g_driverCount = 1;
    }
}

platDisplayDevice* platDisplay_CreateDevice(const uint8_t* guid)
{
    for (int i = 0; i < g_driverCount; ++i) {
        const platDisplayDriverDesc& d = g_drivers[i];
        // With a GUID, only drivers that carry one and match all 16 bytes qualify. With null, the
        // first driver without a GUID is chosen.
        const bool match = guid ? (d.hasGuid && std::memcmp(d.guid, guid, 16) == 0) : !d.hasGuid;
        if (match) {
            auto* device = new platDisplayDevice;
            device->driver = &d;
            return device;
        }
    }
    // No matching driver, including an empty list, gives null. A device that is returned is freed
    // with ReleaseDevice.
    return nullptr;
}

void platDisplay_ReleaseDevice(platDisplayDevice* device)
{
    delete device;
}

const platDisplayDriverDesc* platDisplay_GetDeviceDriver(platDisplayDevice* device)
{
    return device ? device->driver : nullptr;
}

bool platDisplay_SetCooperativeLevel(platDisplayDevice* device, uint32_t flags)
{
    if (!device)
        return false;
    // The flags are only stored here. EnumerateModes and CreateSurface read ALLOWMODEX later, so a
    // change affects only calls made afterwards.
    device->coop = flags;
    return true;
}

uint32_t platDisplay_GetCooperativeLevel(platDisplayDevice* device)
{
    return device ? device->coop : 0;
}

// Returns true even when the callback stops early; only a null device gives false. Modes flagged
// modeX are hidden unless the cooperative level allows them.
bool platDisplay_EnumerateModes(platDisplayDevice* device, platDisplayModeFn fn, void* context)
{
    if (!device)
        return false;
    const bool modeXAllowed = (device->coop & PLAT_COOP_ALLOWMODEX) != 0;
    const platDisplayDriverDesc* d = device->driver;
    for (int i = 0; i < d->modeCount; ++i) {
        const platDisplayModeDesc& m = d->modes[i];
        if (m.modeX && !modeXAllowed)
            continue;
        if (!fn(&m, context))
            break;
    }
    return true;
}

// Only an exact width, height and depth match from the driver's table is accepted. For example,
// 640,480,16 succeeds while 640,480,24 fails. On failure the previous mode is left as it was.
bool platDisplay_SetDisplayMode(platDisplayDevice* device, int width, int height, int bpp)
{
    if (!device)
        return false;
    const platDisplayDriverDesc* d = device->driver;
    for (int i = 0; i < d->modeCount; ++i) {
        const platDisplayModeDesc& m = d->modes[i];
        if (m.width == width && m.height == height && m.bpp == bpp) {
            device->modeWidth = width;
            device->modeHeight = height;
            device->modeBpp = bpp;
            return true;
        }
    }
    return false;
}

// Clearing the width is what matters: CreateSurface refuses primaries until a new SetDisplayMode.
// The depth is kept.
void platDisplay_RestoreDisplayMode(platDisplayDevice* device)
{
    if (device)
        device->modeWidth = device->modeHeight = 0;
}

// ---------------------------------------------------------------------------
// Surfaces and palettes

struct platPalette {
    // 256 entries of four bytes. PaletteToRgb reads the first three bytes of each entry as red,
    // green, blue and ignores the fourth.
    uint8_t entries[1024];
};

// pitch is width times bytes per pixel rounded up to a multiple of four, and pixels holds pitch
// times height bytes. locked is only a flag that blocks Fill, Blt, Flip and GetSurfaceDC. A
// non-null owner marks a back buffer that its primary frees.
struct platSurface {
    int width = 0, height = 0, pitch = 0, bpp = 8;
    uint32_t caps = 0;
    std::vector<uint8_t> pixels;
    bool locked = false;
    uint32_t colorKey = 0;
    platPalette* palette = nullptr;
    std::unique_ptr<platSurface> back; // of a flipping primary
    platSurface* owner = nullptr;      // the primary an attached back buffer belongs to
};

namespace {

// Any depth other than 16 is reported as indexed. The callers here only pass 8 or 16.
platPixelLayout LayoutOfDepth(int bpp)
{
    return bpp == 16 ? PLAT_PIXELS_RGB565 : PLAT_PIXELS_INDEXED8;
}

// With no palette every colour is black, so an indexed frame still presents, as all black.
void PaletteToRgb(const platPalette* palette, uint8_t* rgb768)
{
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c)
            rgb768[3 * i + c] = palette ? palette->entries[4 * i + c] : 0;
}

void PresentPrimary(platSurface* s)
{
    // 24- and 32-bit primaries return here without presenting anything.
    if (s->bpp != 8 && s->bpp != 16)
        return;
    uint8_t rgb[768];
    PaletteToRgb(s->palette, rgb);
    platDisplay_Present(s->pixels.data(), s->width, s->height, s->pitch, LayoutOfDepth(s->bpp), rgb);
}

// Clips [left, right) x [top, bottom) to the surface; false when empty.
bool ClipLtrb(const platSurface* s, int32_t* l, int32_t* t, int32_t* r, int32_t* b)
{
    *l = std::max(*l, 0);
    *t = std::max(*t, 0);
    *r = std::min(*r, s->width);
    *b = std::min(*b, s->height);
    // Right and bottom are exclusive. For example, left -5 and right 10 on an 8-wide surface
    // become 0 and 8.
    return *l < *r && *t < *b;
}

} // namespace

// A primary takes its size and depth from the current mode and fails if no mode is set. Other
// surfaces need sides of 1 to 4096, and a depth of 0 means the mode's depth. Depths other than 8,
// 16, 24 and 32 are refused.
platSurface* platDisplay_CreateSurface(platDisplayDevice* device, const platSurfaceDesc* want)
{
    if (!device || !want)
        return nullptr;
    auto s = std::make_unique<platSurface>();
    const bool primary = (want->caps & PLAT_SCAPS_PRIMARYSURFACE) != 0;
    if (primary) {
        if (!device->modeWidth)
            return nullptr;
        s->width = device->modeWidth;
        s->height = device->modeHeight;
        s->bpp = device->modeBpp;
    } else {
        if (want->width <= 0 || want->height <= 0 || want->width > 4096 || want->height > 4096)
            return nullptr;
        s->width = want->width;
        s->height = want->height;
        s->bpp = want->bpp ? want->bpp : device->modeBpp;
    }
    if (s->bpp != 8 && s->bpp != 16 && s->bpp != 24 && s->bpp != 32)
        return nullptr;
    // Rounds each row up to four bytes. At 24 bits a 5-wide row is 15 + 3 = 18, masked to 16. A
    // 321-wide 8-bit row becomes 324.
    s->pitch = (s->width * (s->bpp / 8) + 3) & ~3;
    s->pixels.assign((size_t)s->pitch * (size_t)s->height, 0);
    s->caps = want->caps & ~PLAT_SCAPS_SYSTEMMEMORY;
    // A request without SYSTEMMEMORY is marked VIDEOMEMORY instead; both are just flags over the
    // same heap storage.
    s->caps |= (want->caps & PLAT_SCAPS_SYSTEMMEMORY) ? PLAT_SCAPS_SYSTEMMEMORY : PLAT_SCAPS_VIDEOMEMORY;
    if (primary) {
        s->caps |= PLAT_SCAPS_FRONTBUFFER;
        // MODEX is granted only to a 320-wide primary under ALLOWMODEX.
        if (device->coop & PLAT_COOP_ALLOWMODEX && s->width == 320)
            s->caps |= PLAT_SCAPS_MODEX;
        // FLIP adds one back buffer of identical geometry, owned through back. It loses
        // FRONTBUFFER and PRIMARYSURFACE, so PresentSurface ignores it. Its owner is set so
        // ReleaseSurface leaves it alone. It starts with no palette and a zero color key.
        if (want->caps & PLAT_SCAPS_FLIP) {
            s->back = std::make_unique<platSurface>();
            platSurface& b = *s->back;
            b.width = s->width;
            b.height = s->height;
            b.bpp = s->bpp;
            b.pitch = s->pitch;
            b.pixels.assign(s->pixels.size(), 0);
            b.caps = (s->caps & ~(PLAT_SCAPS_FRONTBUFFER | PLAT_SCAPS_PRIMARYSURFACE)) | PLAT_SCAPS_BACKBUFFER;
            b.owner = s.get();
        }
    }
    // Ownership passes to the caller, who frees it with ReleaseSurface.
    return s.release();
}

platSurface* platDisplay_GetAttachedBackBuffer(platSurface* primary)
{
    // The back buffer stays owned by the primary, so the pointer is valid only while the primary
    // lives.
    return primary ? primary->back.get() : nullptr;
}

void platDisplay_ReleaseSurface(platSurface* surface)
{
    if (surface && surface->owner)
        return; // an attached back buffer goes with its primary
    // Deleting a primary also destroys its back buffer through the unique_ptr.
    delete surface;
}

void platDisplay_GetSurfaceDesc(platSurface* s, platSurfaceDesc* out)
{
    out->width = s->width;
    out->height = s->height;
    out->pitch = s->pitch;
    out->bpp = s->bpp;
    out->caps = s->caps;
    // The pixel pointer is handed out only while the surface is locked; otherwise it is null.
    out->pixels = s->locked ? s->pixels.data() : nullptr;
}

// Locks do not nest: a second lock fails until UnlockSurface. The lock guards nothing beyond the
// checks in the drawing calls.
bool platDisplay_LockSurface(platSurface* s, platSurfaceDesc* out)
{
    if (!s || s->locked)
        return false;
    s->locked = true;
    if (out)
        platDisplay_GetSurfaceDesc(s, out);
    return true;
}

bool platDisplay_UnlockSurface(platSurface* s)
{
    if (!s || !s->locked)
        return false;
    s->locked = false;
    return true;
}

bool platDisplay_IsSurfaceLocked(platSurface* s)
{
    return s && s->locked;
}

void platDisplay_SetSurfaceColorKey(platSurface* s, uint32_t key)
{
    s->colorKey = key;
}

uint32_t platDisplay_GetSurfaceColorKey(platSurface* s)
{
    return s->colorKey;
}

// Writes the low bytes of value least significant first, as many as the depth has. For example,
// 16-bit 0x1234 writes 34 then 12. A null rectangle means the whole surface. A rectangle that
// clips to nothing still returns true.
bool platDisplay_FillSurface(platSurface* s, const int32_t* ltrb, uint32_t value)
{
    if (!s || s->locked)
        return false;
    int32_t l = 0, t = 0, r = s->width, b = s->height;
    if (ltrb) {
        l = ltrb[0];
        t = ltrb[1];
        r = ltrb[2];
        b = ltrb[3];
    }
    if (!ClipLtrb(s, &l, &t, &r, &b))
        return true;
    const int bytes = s->bpp / 8;
    for (int y = t; y < b; ++y) {
        uint8_t* p = s->pixels.data() + (size_t)y * s->pitch + (size_t)l * bytes;
        for (int x = l; x < r; ++x, p += bytes)
            for (int k = 0; k < bytes; ++k)
                p[k] = (uint8_t)(value >> (8 * k));
    }
    return true;
}

// Both surfaces must share a depth and be unlocked, and a null source rectangle means the whole
// source. For example, a source left of -4 clips to 0 and moves x right by 4. A destination x of
// -3 then drops three more source columns and sets x to 0. Right and bottom are finally cut to
// what fits in the destination.
bool platDisplay_BltSurface(platSurface* dest, int x, int y, platSurface* src, const int32_t* srcLtrb, bool keyed)
{
    if (!dest || !src || dest->locked || src->locked || dest->bpp != src->bpp)
        return false;
    int32_t l = 0, t = 0, r = src->width, b = src->height;
    if (srcLtrb) {
        l = srcLtrb[0];
        t = srcLtrb[1];
        r = srcLtrb[2];
        b = srcLtrb[3];
    }
    // Clip the source to itself, then the destination to itself, moving both together.
    const int32_t l0 = l, t0 = t;
    if (!ClipLtrb(src, &l, &t, &r, &b))
        return true;
    x += l - l0;
    y += t - t0;
    if (x < 0) {
        l -= x;
        x = 0;
    }
    if (y < 0) {
        t -= y;
        y = 0;
    }
    r = std::min(r, l + (dest->width - x));
    b = std::min(b, t + (dest->height - y));
    if (l >= r || t >= b)
        return true;
    const int bytes = src->bpp / 8;
    // When copying within one surface, the whole source is copied first. Rows then read unchanged
    // pixels whatever the direction of overlap.
    const bool overlap = dest == src;
    std::vector<uint8_t> copy;
    const uint8_t* base = src->pixels.data();
    if (overlap) {
        copy = src->pixels;
        base = copy.data();
    }
    for (int row = t; row < b; ++row) {
        const uint8_t* s = base + (size_t)row * src->pitch + (size_t)l * bytes;
        uint8_t* d = dest->pixels.data() + (size_t)(y + row - t) * dest->pitch + (size_t)x * bytes;
        if (!keyed) {
            std::memcpy(d, s, (size_t)(r - l) * bytes);
            continue;
        }
        // Each source pixel is rebuilt least significant byte first and compared with the source's
        // key. Matching pixels leave the destination untouched, so only keys that fit within the
        // depth can match.
        for (int col = l; col < r; ++col, s += bytes, d += bytes) {
            uint32_t v = 0;
            for (int k = 0; k < bytes; ++k)
                v |= (uint32_t)s[k] << (8 * k);
            if (v != src->colorKey)
                std::memcpy(d, s, bytes);
        }
    }
    return true;
}

bool platDisplay_FlipSurface(platSurface* primary)
{
    // Needs a back buffer and neither page locked.
    if (!primary || !primary->back || primary->locked || primary->back->locked)
        return false;
    // Swapping exchanges the two vectors' storage without copying. A pixel pointer taken during an
    // earlier lock of the primary now addresses the back buffer. The new front page is then
    // presented.
    std::swap(primary->pixels, primary->back->pixels);
    PresentPrimary(primary);
    return true;
}

void platDisplay_PresentSurface(platSurface* surface)
{
    // Only surfaces with PRIMARYSURFACE are shown; back buffers and offscreen surfaces are
    // ignored.
    if (surface && (surface->caps & PLAT_SCAPS_PRIMARYSURFACE))
        PresentPrimary(surface);
}

// Null entries give an all-zero palette. Surfaces hold the returned pointer without owning it, so
// it must outlive every surface that uses it.
platPalette* platDisplay_CreatePalette(const uint8_t* entries1024)
{
    auto* p = new platPalette;
    if (entries1024)
        std::memcpy(p->entries, entries1024, sizeof p->entries);
    else
        std::memset(p->entries, 0, sizeof p->entries);
    return p;
}

void platDisplay_ReleasePalette(platPalette* palette)
{
    delete palette;
}

bool platDisplay_SetPaletteEntries(platPalette* palette, int first, int count, const uint8_t* entries)
{
    // first + count may not pass 256, and entries holds count four-byte entries. A count of zero
    // copies nothing and succeeds.
    if (!palette || first < 0 || count < 0 || first + count > 256)
        return false;
    std::memcpy(palette->entries + 4 * first, entries, (size_t)count * 4);
    return true;
}

void platDisplay_GetPaletteEntries(platPalette* palette, uint8_t* entries1024)
{
    std::memcpy(entries1024, palette->entries, sizeof palette->entries);
}

bool platDisplay_SetSurfacePalette(platSurface* surface, platPalette* palette)
{
    if (!surface)
        return false;
    // Stores a borrowed pointer. Null is allowed and presents as black.
    surface->palette = palette;
    return true;
}

// ---------------------------------------------------------------------------
// GDI

namespace {

// header is the caller's header copied as given, including its color table. height is always
// positive, whatever sign the header used.
struct Dib {
    platDibHeader header;
    int width = 0, height = 0, pitch = 0;
    std::vector<uint8_t> pixels;
};

// Window contexts only receive BitBlt. Memory contexts draw into their selected DIB, and surface
// contexts draw into a platSurface.
enum class DcKind { Window, Memory, Surface };

struct Dc {
    DcKind kind;
    platHwnd window = 0;
    platHbitmap selected = 0;
    platSurface* surface = nullptr;
};

// A handle is a table index plus one, so 0 never names an object. Freed slots hold null and are
// reused. The two tables are separate, so a context and a bitmap can share a number.
std::vector<std::unique_ptr<Dc>> g_dcs;
std::vector<std::unique_ptr<Dib>> g_dibs;

// Reuses the first free slot. With slots [A, null, C] a new item goes in slot 1 and gets handle 2.
// Without a free slot it appends.
template <class T>
uintptr_t AddHandle(std::vector<std::unique_ptr<T>>& table, std::unique_ptr<T> item)
{
    for (size_t i = 0; i < table.size(); ++i)
        if (!table[i]) {
            table[i] = std::move(item);
            return i + 1;
        }
    table.push_back(std::move(item));
    return table.size();
}

template <class T>
T* FromHandle(std::vector<std::unique_ptr<T>>& table, uintptr_t handle)
{
    // Handle 0, a number past the table, or a freed slot all give null.
    return handle && handle <= table.size() ? table[handle - 1].get() : nullptr;
}

Dib* SelectedDib(platHdc dc)
{
    Dc* d = FromHandle(g_dcs, dc);
    // Only memory contexts have a selected DIB; other kinds give null.
    return d && d->kind == DcKind::Memory ? FromHandle(g_dibs, d->selected) : nullptr;
}

// A view of the pixels a context draws into.
struct PixelView {
    // palette holds 256 red, green, blue triples, whatever order the source stored them in.
    uint8_t* pixels = nullptr;
    int width = 0, height = 0, pitch = 0, bpp = 0;
    platPixelLayout layout = PLAT_PIXELS_INDEXED8;
    uint8_t palette[768] = {};
};

// Memory contexts with no valid bitmap, and window contexts, give false, so text cannot be drawn
// into them.
bool ViewOf(platHdc dc, PixelView* v)
{
    Dc* d = FromHandle(g_dcs, dc);
    if (!d)
        return false;
    if (d->kind == DcKind::Memory) {
        Dib* dib = FromHandle(g_dibs, d->selected);
        if (!dib)
            return false;
        v->pixels = dib->pixels.data();
        v->width = dib->width;
        v->height = dib->height;
        v->pitch = dib->pitch;
        v->bpp = dib->header.bpp;
        // An 8-bit DIB is indexed. A 16-bit one is RGB565 only when it has bitfields with the 565
        // green mask; otherwise it is read as RGB555.
        v->layout = dib->header.bpp == 8 ? PLAT_PIXELS_INDEXED8
                    : (dib->header.bitfields && dib->header.masks[1] == 0x07E0) ? PLAT_PIXELS_RGB565
                                                                                 : PLAT_PIXELS_RGB555;
        // The DIB color table stores blue, green, red, unused per entry, so the bytes are
        // reordered into red, green, blue.
        for (int i = 0; i < 256; ++i) {
            v->palette[3 * i] = dib->header.colorTable[4 * i + 2];
            v->palette[3 * i + 1] = dib->header.colorTable[4 * i + 1];
            v->palette[3 * i + 2] = dib->header.colorTable[4 * i];
        }
        return true;
    }
    if (d->kind == DcKind::Surface && d->surface) {
        platSurface* s = d->surface;
        v->pixels = s->pixels.data();
        v->width = s->width;
        v->height = s->height;
        v->pitch = s->pitch;
        v->bpp = s->bpp;
        v->layout = LayoutOfDepth(s->bpp);
        PaletteToRgb(s->palette, v->palette);
        return true;
    }
    return false;
}

// rgb is 0xRRGGBB. For RGB565, 0xFF8040 packs as 31<<11 | 32<<5 | 8, which is 0xFC08. For indexed
// views it returns the palette entry with the least squared distance, and ties go to the lowest
// index because the comparison is strict.
uint32_t PixelOfRgb(const PixelView& v, uint32_t rgb)
{
    const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    switch (v.layout) {
    case PLAT_PIXELS_RGB565:
        return (uint32_t)((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
    case PLAT_PIXELS_RGB555:
        return (uint32_t)((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
    default: {
        int best = 0;
        long bestDistance = -1;
        for (int i = 0; i < 256; ++i) {
            const long dr = v.palette[3 * i] - r, dg = v.palette[3 * i + 1] - g, db = v.palette[3 * i + 2] - b;
            const long distance = dr * dr + dg * dg + db * db;
            if (bestDistance < 0 || distance < bestDistance) {
                bestDistance = distance;
                best = i;
            }
        }
        return (uint32_t)best;
    }
    }
}

// Points outside the view are dropped. Views here are only 8- or 16-bit, and 16-bit values are
// written low byte first.
void PutPixel(const PixelView& v, int x, int y, uint32_t value)
{
    if (x < 0 || y < 0 || x >= v.width || y >= v.height)
        return;
    uint8_t* p = v.pixels + (size_t)y * v.pitch + (size_t)x * (v.bpp / 8);
    if (v.bpp == 8) {
        *p = (uint8_t)value;
    } else {
        p[0] = (uint8_t)value;
        p[1] = (uint8_t)(value >> 8);
    }
}

// One glyph pixel grows by a whole step per 12 units of height, never below 1. For example, 10
// gives 1, 24 gives 2 and 36 gives 3.
int FontScale(int fontHeight)
{
    return std::max(1, fontHeight / 12);
}

} // namespace

platHdc platDisplay_GetWindowDC(platHwnd window)
{
    auto dc = std::make_unique<Dc>();
    dc->kind = DcKind::Window;
    dc->window = window;
    // The window is only recorded; BitBlt to this context ignores it.
    return AddHandle(g_dcs, std::move(dc));
}

// The window argument is unused, so this is the same as DeleteDC.
void platDisplay_ReleaseDC(platHwnd, platHdc dc)
{
    platDisplay_DeleteDC(dc);
}

// The argument is ignored. The new context has no bitmap, so drawing into it fails until
// SelectBitmap.
platHdc platDisplay_CreateCompatibleDC(platHdc)
{
    auto dc = std::make_unique<Dc>();
    dc->kind = DcKind::Memory;
    return AddHandle(g_dcs, std::move(dc));
}

void platDisplay_DeleteDC(platHdc dc)
{
    // Freeing a context leaves its selected bitmap alive; DeleteObject frees that separately.
    if (dc && dc <= g_dcs.size())
        g_dcs[dc - 1].reset();
}

// Locked surfaces and depths other than 8 or 16 get handle 0. The context keeps the raw surface
// pointer and does not lock it, so the surface must outlive the context.
platHdc platDisplay_GetSurfaceDC(platSurface* surface)
{
    if (!surface || surface->locked || (surface->bpp != 8 && surface->bpp != 16))
        return 0;
    auto dc = std::make_unique<Dc>();
    dc->kind = DcKind::Surface;
    dc->surface = surface;
    return AddHandle(g_dcs, std::move(dc));
}

void platDisplay_ReleaseSurfaceDC(platSurface*, platHdc dc)
{
    platDisplay_DeleteDC(dc);
}

// A negative height is taken by its absolute value. The pointer written to pixels stays valid
// until DeleteObject or Shutdown frees the DIB.
platHbitmap platDisplay_CreateDibSection(platHdc, const platDibHeader* header, void** pixels)
{
    if (pixels)
        *pixels = nullptr;
    if (!header || (header->bpp != 8 && header->bpp != 16))
        return 0;
    const int width = header->width;
    const int height = header->height < 0 ? -header->height : header->height;
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096)
        return 0;
    auto dib = std::make_unique<Dib>();
    dib->header = *header;
    dib->width = width;
    dib->height = height;
    dib->pitch = (width * (header->bpp / 8) + 3) & ~3;
    dib->pixels.assign((size_t)dib->pitch * height, 0);
    if (pixels)
        *pixels = dib->pixels.data();
    return AddHandle(g_dibs, std::move(dib));
}

// The bitmap number is stored unchecked; an unknown one makes later drawing fail. Returns the
// previous selection, which is 0 the first time and for any context that is not a memory context.
platHbitmap platDisplay_SelectBitmap(platHdc dc, platHbitmap bitmap)
{
    Dc* d = FromHandle(g_dcs, dc);
    if (!d || d->kind != DcKind::Memory)
        return 0;
    const platHbitmap previous = d->selected;
    d->selected = bitmap;
    return previous;
}

// Contexts that selected this bitmap keep its number, which FromHandle then resolves to null.
void platDisplay_DeleteObject(platHbitmap bitmap)
{
    if (bitmap && bitmap <= g_dibs.size())
        g_dibs[bitmap - 1].reset();
}

// Only 8-bit DIBs selected into memory contexts accept entries, given four bytes each as blue,
// green, red, unused. The count is clamped at 256: first 250 with count 10 copies 6 and returns 6.
int platDisplay_SetDibColorTable(platHdc dc, int first, int count, const uint8_t* bgrx)
{
    Dib* dib = SelectedDib(dc);
    if (!dib || dib->header.bpp != 8 || first < 0 || count <= 0 || first >= 256)
        return 0;
    count = std::min(count, 256 - first);
    std::memcpy(dib->header.colorTable + 4 * first, bgrx, (size_t)count * 4);
    return count;
}

// Drawing writes pixels immediately, so there is nothing to flush.
void platDisplay_GdiFlush() {}

// The destination must be a window context; the source may be any context with a view.
bool platDisplay_BitBlt(platHdc dest, int x, int y, int width, int height, platHdc src, int srcX, int srcY)
{
    Dc* d = FromHandle(g_dcs, dest);
    PixelView v;
    if (!d || d->kind != DcKind::Window || !ViewOf(src, &v))
        return false;
    (void)x;
    (void)y; // the window shows the one page it is given
    // A request reaching past the source is shortened. At srcX 300 in a 320-wide view, a width of
    // 100 becomes 20. A start past the edge makes it non-positive and fails.
    if (srcX < 0 || srcY < 0 || width <= 0 || height <= 0)
        return false;
    width = std::min(width, v.width - srcX);
    height = std::min(height, v.height - srcY);
    if (width <= 0 || height <= 0)
        return false;
    // Presents the sub-rectangle in place, using the source pitch to step between rows.
    platDisplay_Present(v.pixels + (size_t)srcY * v.pitch + (size_t)srcX * (v.bpp / 8), width, height, v.pitch,
                        v.layout, v.palette);
    return true;
}

bool platDisplay_TextOut(platHdc dc, int x, int y, const char* text, int length, uint32_t rgb, int fontHeight)
{
    PixelView v;
    if (!text || !ViewOf(dc, &v))
        return false;
    const uint32_t value = PixelOfRgb(v, rgb);
    const int scale = FontScale(fontHeight);
    // Stops at length or a NUL. Each glyph is 7 rows of 5 bits with bit 4 leftmost, and the
    // advance is 6 * scale with a top margin of 2 * scale. Returns true even when every pixel
    // falls outside.
    for (int i = 0; i < length && text[i]; ++i) {
        const uint8_t* rows = platDisplayFont_Glyph(text[i]);
        const int left = x + i * 6 * scale;
        const int top = y + 2 * scale;
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (rows[row] & (0x10 >> col))
                    for (int sy = 0; sy < scale; ++sy)
                        for (int sx = 0; sx < scale; ++sx)
                            PutPixel(v, left + col * scale + sx, top + row * scale + sy, value);
    }
    return true;
}

int platDisplay_TextWidth(const char* text, int length, int fontHeight)
{
    int n = 0;
    while (n < length && text[n])
        ++n;
    // Uses the same advance as TextOut. For example, "abc" at height 24 is 3 * 6 * 2 = 36.
    return n * 6 * FontScale(fontHeight);
}

// ---------------------------------------------------------------------------
// Presenter

namespace {

// frame holds the last converted ARGB picture, packed width words per row, and is kept even with
// no window. windowId detects a new window. The texture size is tracked so a change of frame size
// makes a new texture.
struct Presenter {
    std::vector<uint32_t> frame;
    int width = 0, height = 0;
    uint32_t presents = 0;
    uint32_t windowId = 0;
    SDL_Renderer* renderer = nullptr;
    bool ownRenderer = false; // created here, so destroyed here
    SDL_Texture* texture = nullptr;
    int textureWidth = 0, textureHeight = 0;
};

Presenter g_presenter;

// Widen5 repeats the top bits to fill eight: 31 gives 248 | 7 = 255, and 16 gives 128 | 4 = 132.
inline uint32_t Widen5(uint32_t c)
{
    return c << 3 | c >> 2;
}
// Widen6 stretches 6 bits the same way: 63 gives 252 | 3 = 255.
inline uint32_t Widen6(uint32_t c)
{
    return c << 2 | c >> 4;
}

// The window's renderer and a streaming texture of the frame's size.
bool PrepareSdl()
{
    Presenter& p = g_presenter;
    // Headless runs and a missing window give false. Present still keeps the converted frame for
    // GetLastFrame.
    SDL_Window* window = platSystem_IsHeadless() ? nullptr : platWindow_GetSdlWindow();
    if (!window)
        return false;
    const uint32_t id = SDL_GetWindowID(window);
    if (id != p.windowId) {
        // A renderer of another window went with it; start over.
        p.windowId = id;
        p.renderer = nullptr;
        p.texture = nullptr;
    }
    if (!p.renderer) {
        // The window's existing renderer is borrowed and never destroyed here.
        p.renderer = SDL_GetRenderer(window);
        p.ownRenderer = false;
        if (!p.renderer) {
            // Frames wait for the display's refresh, so a page never tears.
            p.renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
            p.ownRenderer = p.renderer != nullptr;
        }
        if (!p.renderer)
            return false;
        // A new renderer cannot use a texture from the old one, so one is made below.
        p.texture = nullptr;
    }
    if (!p.texture || p.textureWidth != p.width || p.textureHeight != p.height) {
        if (p.texture)
            SDL_DestroyTexture(p.texture);
        // "0" asks SDL for nearest-pixel sampling, and the hint is read when the texture is
        // created, so scaled pixels stay sharp.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
        p.texture =
            SDL_CreateTexture(p.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, p.width, p.height);
        if (!p.texture)
            return false;
        p.textureWidth = p.width;
        p.textureHeight = p.height;
    }
    return true;
}

bool DrawFrameSdl()
{
    Presenter& p = g_presenter;
    if (p.frame.empty() || !PrepareSdl())
        return false;
    // The frame is packed, so its pitch is width * 4 bytes.
    if (SDL_UpdateTexture(p.texture, nullptr, p.frame.data(), p.width * 4) != 0)
        return false;
    // Clearing to black first leaves black bars where the fitted picture does not cover the
    // output.
    SDL_SetRenderDrawColor(p.renderer, 0, 0, 0, 255);
    SDL_RenderClear(p.renderer);
    // The picture keeps its aspect on a screen of another shape.
    int outputW = 0, outputH = 0;
    if (SDL_GetRendererOutputSize(p.renderer, &outputW, &outputH) != 0)
        return SDL_RenderCopy(p.renderer, p.texture, nullptr, nullptr) == 0;
    const platRect fit = platWindow_FitPicture(outputW, outputH, p.width, p.height);
    const SDL_Rect dest {fit.left, fit.top, fit.right - fit.left, fit.bottom - fit.top};
    // Only draws; Present shows the result and ReadWindowPixels reads it back.
    return SDL_RenderCopy(p.renderer, p.texture, nullptr, &dest) == 0;
}

} // namespace

namespace {

// Words of an 8-bit row through the palette's 256 words, the indices read
// four at a time.
void ConvertIndexedRow(uint32_t* d, const uint8_t* s, int width, const uint32_t* lut)
{
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        uint32_t four;
        // On a little-endian machine the low byte of four is s[x].
        std::memcpy(&four, s + x, 4);
        d[x] = lut[four & 0xFF];
        d[x + 1] = lut[four >> 8 & 0xFF];
        d[x + 2] = lut[four >> 16 & 0xFF];
        d[x + 3] = lut[four >> 24];
    }
    // Finishes the last width % 4 pixels one at a time.
    for (; x < width; ++x)
        d[x] = lut[s[x]];
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define PLATDISPLAY_HAVE_VBMI 1

#define PLATDISPLAY_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// 64 bytes of one channel: the table is the channel's 256 bytes in four
// 64-byte parts; two two-part permutes, and the index's top bit chooses.
PLATDISPLAY_VBMI inline __m512i LookUpChannel(const __m512i (&table)[4], __m512i index, __mmask64 high)
{
    // permutex2var_epi8 uses an index's low six bits and bit 6 to pick from 128 bytes; the mask
    // from bit 7 picks the upper pair. Index 200 has bits 7 and 6 set, so it reads byte 8 of
    // table[3], which is channel byte 192 + 8.
    return _mm512_mask_blend_epi8(high, _mm512_permutex2var_epi8(table[0], index, table[1]),
                                  _mm512_permutex2var_epi8(table[2], index, table[3]));
}

// Processors with the byte permutes of AVX-512 VBMI look 64 indices up at
// once, a channel at a time, and interleave the blue, green, red and alpha
// bytes into 64 words.
PLATDISPLAY_VBMI void ConvertIndexedRowsVbmi(
    uint32_t* dest, int destPitchPixels, const uint8_t* src, int srcPitch, int width, int height,
    const uint8_t* palette768, const uint32_t* lut)
{
    // The palette is split into one 256-byte plane per channel, aligned for the 64-byte loads
    // below.
    alignas(64) uint8_t channels[3][256]; // red, green, blue
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c)
            channels[c][i] = palette768[3 * i + c];
    __m512i tables[3][4];
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 4; ++k)
            tables[c][k] = _mm512_load_si512(channels[c] + 64 * k);
    // Every pixel gets alpha 0xFF, matching the portable lookup table.
    const __m512i alpha = _mm512_set1_epi8((char)0xFF);
    // Quadword picks: lanes 0 and 1 (or 2 and 3) of two vectors side by side,
    // then the low (or high) halves of two such vectors.
    const __m512i lanes01 = _mm512_setr_epi64(0, 1, 8, 9, 2, 3, 10, 11);
    const __m512i lanes23 = _mm512_setr_epi64(4, 5, 12, 13, 6, 7, 14, 15);
    const __m512i halvesLo = _mm512_setr_epi64(0, 1, 2, 3, 8, 9, 10, 11);
    const __m512i halvesHi = _mm512_setr_epi64(4, 5, 6, 7, 12, 13, 14, 15);
    for (int y = 0; y < height; ++y) {
        const uint8_t* s = src + (size_t)y * srcPitch;
        uint32_t* d = dest + (size_t)y * destPitchPixels;
        int x = 0;
        for (; x + 64 <= width; x += 64) {
            const __m512i index = _mm512_loadu_si512(s + x);
            const __mmask64 high = _mm512_movepi8_mask(index);
            const __m512i r = LookUpChannel(tables[0], index, high);
            const __m512i g = LookUpChannel(tables[1], index, high);
            const __m512i b = LookUpChannel(tables[2], index, high);
            // Within each 16-byte lane: bytes b g r a for pixels 0-3, 4-7, 8-11, 12-15.
            const __m512i bgLo = _mm512_unpacklo_epi8(b, g), bgHi = _mm512_unpackhi_epi8(b, g);
            const __m512i raLo = _mm512_unpacklo_epi8(r, alpha), raHi = _mm512_unpackhi_epi8(r, alpha);
            const __m512i p0 = _mm512_unpacklo_epi16(bgLo, raLo), p1 = _mm512_unpackhi_epi16(bgLo, raLo);
            const __m512i p2 = _mm512_unpacklo_epi16(bgHi, raHi), p3 = _mm512_unpackhi_epi16(bgHi, raHi);
            // Lane k of p0..p3 holds pixels 16k + 0-3, 4-7, 8-11, 12-15: put them in row order.
            const __m512i q0 = _mm512_permutex2var_epi64(p0, lanes01, p1);
            const __m512i q1 = _mm512_permutex2var_epi64(p2, lanes01, p3);
            const __m512i q2 = _mm512_permutex2var_epi64(p0, lanes23, p1);
            const __m512i q3 = _mm512_permutex2var_epi64(p2, lanes23, p3);
            // Stores b, g, r, a bytes, which read as the same words as the portable lookup table
            // gives.
            _mm512_storeu_si512(d + x, _mm512_permutex2var_epi64(q0, halvesLo, q1));
            _mm512_storeu_si512(d + x + 16, _mm512_permutex2var_epi64(q0, halvesHi, q1));
            _mm512_storeu_si512(d + x + 32, _mm512_permutex2var_epi64(q2, halvesLo, q3));
            _mm512_storeu_si512(d + x + 48, _mm512_permutex2var_epi64(q2, halvesHi, q3));
        }
        // The last width % 64 pixels go through the scalar lookup with the same colours.
        ConvertIndexedRow(d + x, s + x, width - x, lut);
    }
}

bool HasVbmi()
{
    // A function-local static, so the processor is queried once, on first use. All three features
    // are required.
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512vbmi");
    return has;
}
#endif

} // namespace

bool platDisplay_HasConvertPath(platConvertPath path)
{
    // The portable path is always available. The byte-permute path exists only in x86-64 GCC or
    // Clang builds on a processor that reports VBMI.
    if (path == PLAT_CONVERT_PORTABLE)
        return true;
#ifdef PLATDISPLAY_HAVE_VBMI
    if (path == PLAT_CONVERT_BYTE_PERMUTES)
        return HasVbmi();
#endif
    return false;
}

void platDisplay_ConvertRows(uint32_t* dest, int destPitchPixels, const uint8_t* src, int srcPitch, int width,
                             int height, platPixelLayout layout, const uint8_t* palette768)
{
    // Picks the byte-permute path whenever it is available; both paths write the same words.
    const platConvertPath path =
        platDisplay_HasConvertPath(PLAT_CONVERT_BYTE_PERMUTES) ? PLAT_CONVERT_BYTE_PERMUTES : PLAT_CONVERT_PORTABLE;
    platDisplay_ConvertRowsBy(path, dest, destPitchPixels, src, srcPitch, width, height, layout, palette768);
}

bool platDisplay_ConvertRowsBy(platConvertPath path, uint32_t* dest, int destPitchPixels, const uint8_t* src,
                               int srcPitch, int width, int height, platPixelLayout layout,
                               const uint8_t* palette768)
{
    // An unavailable path writes nothing and returns false.
    if (!platDisplay_HasConvertPath(path))
        return false;
    if (layout == PLAT_PIXELS_INDEXED8) {
        uint32_t lut[256];
        // Each word is 0xAARRGGBB with opaque alpha.
        for (int i = 0; i < 256; ++i)
            lut[i] = 0xFF000000u | (uint32_t)palette768[3 * i] << 16 | (uint32_t)palette768[3 * i + 1] << 8 |
                     palette768[3 * i + 2];
#ifdef PLATDISPLAY_HAVE_VBMI
        if (path == PLAT_CONVERT_BYTE_PERMUTES) {
            ConvertIndexedRowsVbmi(dest, destPitchPixels, src, srcPitch, width, height, palette768, lut);
            return true;
        }
#endif
        for (int y = 0; y < height; ++y)
            ConvertIndexedRow(dest + (size_t)y * destPitchPixels, src + (size_t)y * srcPitch, width, lut);
        return true;
    }
    // Every non-indexed layout other than RGB565 is read as RGB555.
    const bool is565 = layout == PLAT_PIXELS_RGB565;
    for (int y = 0; y < height; ++y) {
        const uint8_t* s = src + (size_t)y * srcPitch;
        uint32_t* d = dest + (size_t)y * destPitchPixels;
        for (int x = 0; x < width; ++x) {
            // Pixels are read low byte first. RGB565 0xFC08 widens to red 255, green 130 and blue
            // 66, giving 0xFFFF8242.
            const uint32_t v = (uint32_t)s[2 * x] | (uint32_t)s[2 * x + 1] << 8;
            uint32_t r, g, b;
            if (is565) {
                r = Widen5(v >> 11 & 31);
                g = Widen6(v >> 5 & 63);
            } else {
                r = Widen5(v >> 10 & 31);
                g = Widen5(v >> 5 & 31);
            }
            b = Widen5(v & 31);
            d[x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    }
    return true;
}

void platDisplay_Present(const uint8_t* pixels, int width, int height, int pitch, platPixelLayout layout,
                         const uint8_t* palette768)
{
    // Empty or null input is ignored and not counted.
    if (!pixels || width <= 0 || height <= 0)
        return;
    Presenter& p = g_presenter;
    p.width = width;
    p.height = height;
    // The frame is packed at width words per row whatever the source pitch.
    p.frame.resize((size_t)width * height);
    static const uint8_t kBlack[768] = {};
    // Without a palette, indexed frames convert to black.
    platDisplay_ConvertRows(p.frame.data(), width, pixels, pitch, width, height, layout,
                            palette768 ? palette768 : kBlack);
    // Counted even when nothing reaches a window, as when headless.
    ++p.presents;
    if (DrawFrameSdl())
        SDL_RenderPresent(p.renderer);
}

const uint32_t* platDisplay_GetLastFrame(int* width, int* height)
{
    const Presenter& p = g_presenter;
    if (width)
        *width = p.width;
    if (height)
        *height = p.height;
    // Null before the first Present and after Shutdown.
    return p.frame.empty() ? nullptr : p.frame.data();
}

uint32_t platDisplay_GetPresentCount()
{
    return g_presenter.presents;
}

bool platDisplay_ReadWindowPixels(uint32_t* dest, int width, int height)
{
    // Redraws the last frame and reads it back without presenting. The rectangle starts at the
    // target's corner, so letterbox bars are included, and dest must hold width * height words.
    if (!dest || width <= 0 || height <= 0 || !DrawFrameSdl())
        return false;
    SDL_Rect rect = {0, 0, width, height};
    return SDL_RenderReadPixels(g_presenter.renderer, &rect, SDL_PIXELFORMAT_ARGB8888, dest, width * 4) == 0;
}

void platDisplay_Shutdown()
{
    Presenter& p = g_presenter;
    // If the window is gone, its renderer and textures went with it, so nothing is destroyed.
    if (p.windowId && SDL_GetWindowFromID(p.windowId)) {
        if (p.ownRenderer && p.renderer)
            SDL_DestroyRenderer(p.renderer); // its textures go with it
        else if (p.texture)
            SDL_DestroyTexture(p.texture);
    }
    // Resets the frame, counters and SDL pointers, so the next Present starts fresh.
    p = Presenter();
    // All context and DIB handles become invalid, along with DIB pixel pointers. Surfaces,
    // palettes and devices are untouched.
    g_dcs.clear();
    g_dibs.clear();
}
