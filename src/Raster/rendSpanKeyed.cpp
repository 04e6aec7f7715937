// Colour-keyed span loops of the span-buffer path: a see-through texel (0)
// leaves both the pixel and its depth as they were, so every pixel's texel is
// tested and colour and depth are written together. Affine loops step the
// span's u and v unbiased; perspective loops correct at x multiples of 16.
#include <cstring>

#include "Raster/rendFillSpanBuf.h"
#include "Raster/rendPerspRun.h"
#include "Raster/rendSpanCells.h"
#include "Render/rendCamera.h"
#include "Render/rendCanvas.h"
#include "Render/rendRasterTables.h"
#include "Win95/stdDisplay.h"

namespace {

// Selects how a texel becomes a pixel. Unlit writes the texel itself (8-bit only). Flat looks it
// up in the face's light row. Gouraud picks one of 64 rows of 256 entries by the integer part of
// the stepped light.
enum rendSpanKeyed_Light {
    RENDSPANKEYED_UNLIT,
    RENDSPANKEYED_FLAT,
    RENDSPANKEYED_GOURAUD,
};

// Where a span's pixels and depths go, and the values stepped per pixel.
template <int kBpp, int kLight>
struct rendSpanKeyed_Walk {
    uint8_t* colour; // next pixel
    uint8_t* depth;  // next depth cell
    // Stepped by zStep after every pixel, drawn or keyed, so each pixel gets the value for its own
    // x.
    uint32_t z;      // 16.16 1/z of the next pixel
    uint32_t zStep;
    // Right shift that turns the 16.16 value into the 16-bit depth cell; Init masks it to 0..31 so
    // the shift of a uint32_t stays defined.
    int zShift;
    // 16.16 light level; only the Gouraud loops step it, and its integer part masked to 63 picks
    // the light row.
    uint32_t light;
    uint32_t lightStep;

    // Finds the span's first pixel and depth cell from each buffer's own pitch. For example, x 10,
    // y 3 at 16 bits with pitch 640 gives a colour offset of 3*640 + 10*2 = 1940. A depth cell is
    // always 2 bytes. The 1/z start is floored to 16.16, so an invZ of 0.25 gives 16384.
    void Init(const rendSpan* span)
    {
        const rendCanvas* canvas = rendCamera_pCurrent->canvas;
        const tVBuffer* cb = canvas->colorBuffer;
        const tVBuffer* zb = canvas->zBuffer;
        // The intptr_t casts do the row and column products at pointer width before they are added
        // to the buffer base.
        colour = cb->pixels + (intptr_t)span->y * cb->format.pitch + (intptr_t)span->x * (kBpp / 8);
        depth = zb->pixels + (intptr_t)span->y * zb->format.pitch + 2 * (intptr_t)span->x;
        z = (uint32_t)rendFillSpanBuf_Floor(span->invZ * 65536.0f);
        zStep = (uint32_t)rendRasterSpanBuf_faceState.depthStep;
        zShift = canvas->zShift & 31;
        light = (uint32_t)span->light;
        lightStep = (uint32_t)span->lightStep;
    }

    // One pixel at texel position (u, v): drawn with its depth unless the texel is 0.
    inline void Pixel(uint32_t u, uint32_t v)
    {
        const rendSpanBufFaceState& fs = rendRasterSpanBuf_faceState;
        // The arithmetic shift takes u's integer part; the mask wraps it to the texture width,
        // which uMask holds in its upper 16 bits.
        const uint32_t column = (uint32_t)((int32_t)u >> 16) & (fs.uMask >> 16);
        // Shifting by 16 - mipWidthShift leaves v's integer part already multiplied by the row
        // width, with the fraction in the low bits. With width 64 (shift 6), v = 5.5 gives 352 =
        // 5*64 + 32. row + column is only a texel index if vMask clears those low bits.
        const uint32_t row = (uint32_t)((int32_t)v >> (16 - fs.mipWidthShift)) & fs.vMask;
        const uint8_t t = fs.texels[row + column];
        // Texel 0 is the key: neither the pixel nor its depth cell is written. The pointers and
        // steppers below still advance, so later pixels stay in place.
        if (t != 0) {
            if constexpr (kBpp == 8) {
                if constexpr (kLight == RENDSPANKEYED_UNLIT)
                    *colour = t;
                else if constexpr (kLight == RENDSPANKEYED_FLAT)
                    *colour = fs.lightRow8[t];
                else
                    *colour = fs.lightRow8[((light >> 16) & 63u) * 256u + t];
            } else {
                uint16_t c;
                if constexpr (kLight == RENDSPANKEYED_GOURAUD)
                    c = fs.lightRow16[((light >> 16) & 63u) * 256u + t];
                else
                    c = fs.lightRow16[t];
                // memcpy writes the 16-bit colour whatever the alignment of the pixel pointer.
                std::memcpy(colour, &c, 2);
            }
            // Depth cell is z shifted down and truncated to 16 bits; with zShift 6, z 16384 stores
            // 256.
            const uint16_t cell = (uint16_t)(z >> zShift);
            std::memcpy(depth, &cell, 2);
        }
        colour += kBpp / 8;
        depth += 2;
        z += zStep;
        if constexpr (kLight == RENDSPANKEYED_GOURAUD)
            light += lightStep;
    }
};

// Draws span->count pixels, stepping u and v linearly by the span's steps; a count of zero or less
// draws nothing.
template <int kBpp, int kLight>
void rendSpanKeyed_Affine(const rendSpan* span)
{
    rendSpanKeyed_Walk<kBpp, kLight> walk;
    walk.Init(span);
    uint32_t u = (uint32_t)span->u, v = (uint32_t)span->v;
    const uint32_t du = (uint32_t)span->uStep, dv = (uint32_t)span->vStep;
    for (int32_t i = 0; i < span->count; i++) {
        walk.Pixel(u, v);
        u += du;
        v += dv;
    }
}

// Floats of the perspective loops, in the default rounding; conversions floor.
inline int32_t rendSpanKeyed_Step(float from, float to, float r, int mipLevel)
{
    // Per-pixel step over a run: the change in a coordinate times r (one over the run's stepped
    // length), in 16.16, floored, then scaled to the mip. From 2.0 to 3.0 with r = 1/16 this gives
    // 4096, or 2048 at mip level 1.
    return rendFillSpanBuf_Floor((to - from) * r * 65536.0f) >> mipLevel;
}

inline uint32_t rendSpanKeyed_Start(float c, int mipLevel, int32_t bias)
{
    // The bias is added after the mip shift, in unsigned arithmetic, so a negative bias wraps
    // rather than overflows.
    return (uint32_t)(rendFillSpanBuf_Floor(c * 65536.0f) >> mipLevel) + (uint32_t)bias;
}

// Draws plan.first pixels, then plan.blocks runs of 16, then plan.tail pixels. Before each run it
// takes the exact u and v at the run's end from u/z, v/z and 1/z, and steps linearly to it from
// the run's start. Inside a run u and v are affine.
template <int kBpp, int kLight>
void rendSpanKeyed_Persp(const rendSpan* span)
{
    const rendSpanBufFaceState& fs = rendRasterSpanBuf_faceState;
    rendSpanKeyed_Walk<kBpp, kLight> walk;
    walk.Init(span);
    const int mip = fs.mipLevel;
    const rendPerspRunPlan plan = rendPerspRun_Plan(span->x, span->count);

    // w, uz and vz are 1/z, u/z and v/z, advanced ahead of drawing to each run's end. uS and vS
    // are the true u and v at the current run's start.
    float w = span->invZ, uz = span->uOverZ, vz = span->vOverZ;
    float z = 1.0f / w;
    float uS = uz * z, vS = vz * z;
    uint32_t u = 0, v = 0;
    int32_t du = 0, dv = 0;
    bool haveRun = false;
    // haveRun records that u and v already hold a stepped position. A one-pixel tail can then
    // continue from the previous run instead of starting over.
    auto drawRun = [&](int n) {
        for (int i = 0; i < n; i++) {
            walk.Pixel(u, v);
            u += (uint32_t)du;
            v += (uint32_t)dv;
        }
        haveRun = true;
    };
    // Must run after w, uz and vz are advanced to the run's end. The end becomes the next run's
    // start, so runs join without recomputing their starts.
    auto setupRun = [&](float r) {
        z = 1.0f / w;
        const float uE = uz * z, vE = vz * z;
        du = rendSpanKeyed_Step(uS, uE, r, mip);
        dv = rendSpanKeyed_Step(vS, vE, r, mip);
        u = rendSpanKeyed_Start(uS, mip, fs.uBias);
        v = rendSpanKeyed_Start(vS, mip, fs.vBias);
        uS = uE;
        vS = vE;
    };

    // The leading partial run advances by single-pixel gradients.
    // rendRasterTables_aRecip[plan.first] plays the part 0.0625 plays for a block of 16.
    if (plan.first > 0) {
        const float n = (float)plan.first;
        w = w + n * fs.dInvZdx;
        uz = uz + n * fs.dUZdx;
        vz = vz + n * fs.dVZdx;
        setupRun(rendRasterTables_aRecip[plan.first]);
        drawRun(plan.first);
    }
    // Advances to the end of the first block before the loop, so each setupRun sees its own
    // block's end. After the last block the values sit one block past it, which the tail undoes.
    w = w + fs.invZdx16;
    uz = uz + fs.uZdx16;
    vz = vz + fs.vZdx16;
    for (int b = 0; b < plan.blocks; b++) {
        setupRun(0.0625f);
        drawRun(16);
        w = w + fs.invZdx16;
        uz = uz + fs.uZdx16;
        vz = vz + fs.vZdx16;
    }
    if (plan.tail == 0)
        return;
    // The tail steps over tail - 1 pixels, so its last pixel lands exactly on the recomputed end.
    // For a tail of 5, k is 4: the values drop back 16 pixels, advance 4, and r is the table entry
    // for 4.
    const int k = plan.tail - 1;
    if (k > 0) {
        const float fk = (float)k;
        w = w + fk * fs.dInvZdx - fs.invZdx16;
        uz = uz + fk * fs.dUZdx - fs.uZdx16;
        vz = vz + fk * fs.dVZdx - fs.vZdx16;
        setupRun(rendRasterTables_aRecip[k]);
    } else if (!haveRun) {
        u = rendSpanKeyed_Start(uS, mip, fs.uBias);
        v = rendSpanKeyed_Start(vS, mip, fs.vBias);
    }
    drawRun(plan.tail);
}

} // namespace

// Exported entry points, one per colour depth, projection and lighting mode, each drawing one span
// with the texel-0 key.
void rendRasterSpanBuf_Span8AffineUnlitKeyed(const rendSpan* s) { rendSpanKeyed_Affine<8, RENDSPANKEYED_UNLIT>(s); }
void rendRasterSpanBuf_Span8AffineFlatKeyed(const rendSpan* s) { rendSpanKeyed_Affine<8, RENDSPANKEYED_FLAT>(s); }
void rendRasterSpanBuf_Span8AffineGouraudKeyed(const rendSpan* s)
{
    rendSpanKeyed_Affine<8, RENDSPANKEYED_GOURAUD>(s);
}
void rendRasterSpanBuf_Span8PerspUnlitKeyed(const rendSpan* s) { rendSpanKeyed_Persp<8, RENDSPANKEYED_UNLIT>(s); }
void rendRasterSpanBuf_Span8PerspFlatKeyed(const rendSpan* s) { rendSpanKeyed_Persp<8, RENDSPANKEYED_FLAT>(s); }
void rendRasterSpanBuf_Span8PerspGouraudKeyed(const rendSpan* s) { rendSpanKeyed_Persp<8, RENDSPANKEYED_GOURAUD>(s); }
// At 16 bits the unlit and flat loops are one computation through the face's
// 16-bit light row (row 63 for unlit faces).
void rendRasterSpanBuf_Span16AffineUnlitKeyed(const rendSpan* s) { rendSpanKeyed_Affine<16, RENDSPANKEYED_FLAT>(s); }
void rendRasterSpanBuf_Span16AffineFlatKeyed(const rendSpan* s) { rendSpanKeyed_Affine<16, RENDSPANKEYED_FLAT>(s); }
void rendRasterSpanBuf_Span16AffineGouraudKeyed(const rendSpan* s)
{
    rendSpanKeyed_Affine<16, RENDSPANKEYED_GOURAUD>(s);
}
void rendRasterSpanBuf_Span16PerspUnlitKeyed(const rendSpan* s) { rendSpanKeyed_Persp<16, RENDSPANKEYED_FLAT>(s); }
void rendRasterSpanBuf_Span16PerspFlatKeyed(const rendSpan* s) { rendSpanKeyed_Persp<16, RENDSPANKEYED_FLAT>(s); }
void rendRasterSpanBuf_Span16PerspGouraudKeyed(const rendSpan* s)
{
    rendSpanKeyed_Persp<16, RENDSPANKEYED_GOURAUD>(s);
}
