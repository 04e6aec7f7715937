// Affine span fillers of the span-buffer path: the span's 16.16 u and v (mip
// level texels) stepped linearly, biased once at the start; 8-bit members walk
// left to right, 16-bit members from the last pixel back to the first.
#include "Raster/rendFillSpanBuf.h"
#include "Render/rendCamera.h"
#include "Render/rendCanvas.h"
#include "Win95/stdDisplay.h"

namespace {

// The kind is a template argument of the fillers below, so each member is compiled with one pixel
// store.
enum rendFillSpanBuf_Light {
    RENDFILLSPANBUF_UNLIT,
    RENDFILLSPANBUF_FLAT,
    RENDFILLSPANBUF_GOURAUD,
};

// The address of the span's first pixel in the current camera's colour buffer: y rows of pitch
// bytes plus x bytes.
inline uint8_t* rendFillSpanBuf_Dest8(const rendSpan* span)
{
    const tVBuffer* vb = rendCamera_pCurrent->canvas->colorBuffer;
    return vb->pixels + (intptr_t)span->y * vb->format.pitch + span->x;
}

// The pitch is in bytes, so it is halved to count 16-bit pixels. For example, a pitch of 1280
// bytes steps 640 pixels per row.
inline uint16_t* rendFillSpanBuf_Dest16(const rendSpan* span)
{
    const tVBuffer* vb = rendCamera_pCurrent->canvas->colorBuffer;
    return (uint16_t*)vb->pixels + (intptr_t)span->y * (vb->format.pitch / 2) + span->x;
}

// kShift: the v shift of a width member, 0 for the generic member.
template <int kLight, int kShift>
void rendFillSpanBuf_Affine8(const rendSpan* span)
{
    const rendSpanBufFaceState& fs = rendRasterSpanBuf_faceState;
    // For example, a mipWidthShift of 5 (width 32) gives 11, the W32 member's constant.
    const int vShift = kShift ? kShift : 16 - fs.mipWidthShift;
    const uint8_t* texels = fs.texels;
    const uint32_t uMask = fs.uMask, vMask = fs.vMask;
    const uint32_t du = (uint32_t)span->uStep, dv = (uint32_t)span->vStep;
    // The span's u and v are already in mip level texels, so unlike the no-z path there is no mip
    // shift here. Only the bias is added, once.
    uint32_t u = (uint32_t)span->u + (uint32_t)fs.uBias;
    uint32_t v = (uint32_t)span->v + (uint32_t)fs.vBias;
    uint32_t light = (uint32_t)span->light;
    const uint32_t dl = (uint32_t)span->lightStep;
    uint8_t* d = rendFillSpanBuf_Dest8(span);
    // A span with a count of zero or less stores nothing, because the loop never runs.
    for (int32_t i = 0; i < span->count; i++) {
        const uint8_t t = texels[((v >> vShift) & vMask) + ((u & uMask) >> 16)];
        if constexpr (kLight == RENDFILLSPANBUF_UNLIT) {
            d[i] = t;
        } else if constexpr (kLight == RENDFILLSPANBUF_FLAT) {
            d[i] = fs.lightRow8[t];
        } else {
            // (light & 0x3f0000) >> 8 is the light level (bits 16..21) times 256, one 256-entry
            // row per level. For example, light 0x53000 gives level 5 and offset 1280.
            d[i] = fs.lightRow8[((light & 0x3f0000u) >> 8) + t];
            light += dl;
        }
        u += du;
        v += dv;
    }
}

// kUMask is the built-in u mask of a width member, (width - 1) << 16. A value of 0 makes the
// generic member use the face's uMask.
template <int kLight, int kShift, uint32_t kUMask>
void rendFillSpanBuf_Affine16(const rendSpan* span)
{
    const rendSpanBufFaceState& fs = rendRasterSpanBuf_faceState;
    const int32_t n = span->count;
    // A span with a count of zero or less returns before any start value is computed.
    if (n <= 0)
        return;
    const uint8_t* texels = fs.texels;
    const uint32_t vMask = fs.vMask;
    const uint16_t* lightRow = fs.lightRow16;
    const uint32_t du = (uint32_t)span->uStep, dv = (uint32_t)span->vStep, dl = (uint32_t)span->lightStep;
    const uint32_t last = (uint32_t)(n - 1);
    // The walk starts at the last pixel: start + (n - 1) x step. For example, n 4, u 0x10000 and
    // du 0x8000 give 0x28000. Unsigned wrap gives the same bits as stepping forward n - 1 times.
    uint32_t u = (uint32_t)span->u + last * du + (uint32_t)fs.uBias;
    uint32_t v = (uint32_t)span->v + last * dv + (uint32_t)fs.vBias;
    uint32_t light = (uint32_t)span->light + last * dl;
    uint16_t* p = rendFillSpanBuf_Dest16(span);
    // Stepping back from pixel n - 1 to 0 by subtraction gives each pixel the u, v and light that
    // forward stepping would, so the pixels match a left-to-right fill.
    for (int32_t k = n - 1; k >= 0; k--) {
        // The generic member reads the shift and mask afresh for every pixel.
        const int vShift = kShift ? kShift : 16 - fs.mipWidthShift;
        const uint32_t uMask = kUMask ? kUMask : fs.uMask;
        // v is shifted as a signed value, and the row and column parts are joined with OR.
        const uint32_t index = ((uint32_t)((int32_t)v >> vShift) & vMask) | ((u & uMask) >> 16);
        const uint8_t t = texels[index];
        // Unlit and flat members both read the face's 16-bit light row directly. Only gouraud adds
        // the light level's row offset.
        if constexpr (kLight == RENDFILLSPANBUF_GOURAUD)
            p[k] = lightRow[((light & 0x3f0000u) >> 8) + t];
        else
            p[k] = lightRow[t];
        u -= du;
        v -= dv;
        // The light is stepped back in every member, but only the gouraud store reads it.
        light -= dl;
    }
}

} // namespace

// The 8-bit members take only the v shift as a constant; their u mask comes from the face state.
#define RENDFILLSPANBUF_AFFINE8(name, light)                                                                   \
    void name(const rendSpan* s) { rendFillSpanBuf_Affine8<light, 0>(s); }                                     \
    void name##W8(const rendSpan* s) { rendFillSpanBuf_Affine8<light, 13>(s); }                                \
    void name##W16(const rendSpan* s) { rendFillSpanBuf_Affine8<light, 12>(s); }                               \
    void name##W32(const rendSpan* s) { rendFillSpanBuf_Affine8<light, 11>(s); }                               \
    void name##W64(const rendSpan* s) { rendFillSpanBuf_Affine8<light, 10>(s); }                               \
    void name##W128(const rendSpan* s) { rendFillSpanBuf_Affine8<light, 9>(s); }                               \
    void name##W256(const rendSpan* s) { rendFillSpanBuf_Affine8<light, 8>(s); }

// The 16-bit width members build in both constants. For example, W8 has shift 13 and u mask
// 0x70000, keeping u's integer part within 0..7.
#define RENDFILLSPANBUF_AFFINE16(name, light)                                                                  \
    void name(const rendSpan* s) { rendFillSpanBuf_Affine16<light, 0, 0>(s); }                                 \
    void name##W8(const rendSpan* s) { rendFillSpanBuf_Affine16<light, 13, 0x70000u>(s); }                     \
    void name##W16(const rendSpan* s) { rendFillSpanBuf_Affine16<light, 12, 0xf0000u>(s); }                    \
    void name##W32(const rendSpan* s) { rendFillSpanBuf_Affine16<light, 11, 0x1f0000u>(s); }                   \
    void name##W64(const rendSpan* s) { rendFillSpanBuf_Affine16<light, 10, 0x3f0000u>(s); }                   \
    void name##W128(const rendSpan* s) { rendFillSpanBuf_Affine16<light, 9, 0x7f0000u>(s); }                   \
    void name##W256(const rendSpan* s) { rendFillSpanBuf_Affine16<light, 8, 0xff0000u>(s); }

// Each group defines seven functions: the generic one and the W8..W256 members.
RENDFILLSPANBUF_AFFINE8(rendFillSpanBuf_Span8AffineUnlit, RENDFILLSPANBUF_UNLIT)
RENDFILLSPANBUF_AFFINE8(rendFillSpanBuf_Span8AffineFlat, RENDFILLSPANBUF_FLAT)
RENDFILLSPANBUF_AFFINE8(rendFillSpanBuf_Span8AffineGouraud, RENDFILLSPANBUF_GOURAUD)
// The 16-bit unlit and flat groups are one computation through the face's
// 16-bit light row (row 63 for unlit faces); each keeps its own names.
RENDFILLSPANBUF_AFFINE16(rendFillSpanBuf_Span16AffineUnlit, RENDFILLSPANBUF_UNLIT)
RENDFILLSPANBUF_AFFINE16(rendFillSpanBuf_Span16AffineFlat, RENDFILLSPANBUF_FLAT)
RENDFILLSPANBUF_AFFINE16(rendFillSpanBuf_Span16AffineGouraud, RENDFILLSPANBUF_GOURAUD)

#define RENDFILLSPANBUF_MEMBERS(name) {name, name##W8, name##W16, name##W32, name##W64, name##W128, name##W256}
const rendFillSpanBuf_Group rendFillSpanBuf_aSpan8AffineUnlit = RENDFILLSPANBUF_MEMBERS(rendFillSpanBuf_Span8AffineUnlit);
// Each table's order must match the order rendFillSpanBuf_ChooseMember indexes: the generic member
// at 0, then widths 8 to 256.
const rendFillSpanBuf_Group rendFillSpanBuf_aSpan8AffineFlat = RENDFILLSPANBUF_MEMBERS(rendFillSpanBuf_Span8AffineFlat);
const rendFillSpanBuf_Group rendFillSpanBuf_aSpan8AffineGouraud =
    RENDFILLSPANBUF_MEMBERS(rendFillSpanBuf_Span8AffineGouraud);
const rendFillSpanBuf_Group rendFillSpanBuf_aSpan16AffineUnlit =
    RENDFILLSPANBUF_MEMBERS(rendFillSpanBuf_Span16AffineUnlit);
const rendFillSpanBuf_Group rendFillSpanBuf_aSpan16AffineFlat = RENDFILLSPANBUF_MEMBERS(rendFillSpanBuf_Span16AffineFlat);
const rendFillSpanBuf_Group rendFillSpanBuf_aSpan16AffineGouraud =
    RENDFILLSPANBUF_MEMBERS(rendFillSpanBuf_Span16AffineGouraud);
