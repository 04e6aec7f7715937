// Perspective textured heads of the z-buffer path: the side walk that carries
// 1/z, u/z and v/z down the left side from the face's gradients, the twelve
// heads (unlit, flat, gouraud x opaque, blend, keyed, keyed blend) and their
// own row routines, which take any depth shift and every blend and key form.
#include <cmath>
#include <cstring>
#include <type_traits>

#include "Raster/rendFillZBuf.h"
#include "Raster/rendPerspRun.h"
#include "Raster/rendRasterCommon.h"
#include "Raster/rendRasterZBuf.h"
#include "Render/rendDrawList.h"
#include "Render/rendMaterial.h"
#include "Render/rendRasterTables.h"
#include "Render/rendVector.h"

namespace {

// fs is the one face state every routine here reads and writes. DrawPersp's loaders must fill it
// before any side is walked or any row is drawn.
rendZBufFaceState& fs = rendRasterZBuf_faceState;

// Conversions as the FPU store gives them: NaN or out of range is 0x80000000.
int32_t rendRasterZBuf_StoreInt(float v)
{
    // Written as a negated range test so that NaN, which fails every comparison, also lands on
    // INT32_MIN. For example, 3e9f and NaN both give INT32_MIN.
    if (!(v >= -2147483648.0f && v < 2147483648.0f))
        return INT32_MIN;
    // The cast truncates toward zero. FloorF and CeilF round first, so for them truncation no
    // longer matters.
    return (int32_t)v;
}
// The value is floored before the store, so -0.5 gives -1 where a plain cast would give 0.
int32_t rendRasterZBuf_FloorF(float v) { return rendRasterZBuf_StoreInt(std::floor(v)); }
int32_t rendRasterZBuf_CeilF(float v) { return rendRasterZBuf_StoreInt(std::ceil(v)); }

// The run plan of a span from column x0, which a row clipped at the buffer's
// left edge may put left of column 0: runs stay on screen multiples of 16.
rendPerspRunPlan rendRasterZBuf_PerspPlan(int32_t x0, int32_t n)
{
    // Only the column's offset within its group of 16 reaches the plan. A negative x0 wraps as
    // two's complement: -3 & 15 is 13, and 13 + 3 = 16, so the first run still ends on column 0.
    return rendPerspRun_Plan(x0 & 15, n);
}

// The next side with rows from the edge's end vertex: x, and on the left side
// 1/z, u/z and v/z on the side's exact x from the face gradients; gouraud
// sides the light. A one-row side takes its upper vertex's x and light.
int rendRasterZBuf_PerspEdge(rendWalkEdge* e, int dir, bool left, bool gouraud)
{
    // Returns 1 once the walk reaches the bottom vertex, which ends the face. Otherwise it returns
    // 0 with y, rowsLeft, x and the stepped terms set up for the new side.
    const rendVector3* vt = fs.pVerts;
    int a = e->endVertex;
    int c;
    int32_t ya, rows;
    // Edges that cross no pixel row are skipped. For example, y from 2.3 to 2.8 gives ceil 3 minus
    // ceil 3, which is 0 rows, so the walk moves on to the next vertex.
    for (;;) {
        if (a == fs.bottomVertex)
            return 1;
        // c is the vertex after a in direction dir, as rendRaster_Wrap gives it over nVerts
        // vertices.
        c = rendRaster_Wrap(a, dir, fs.nVerts);
        ya = rendRasterZBuf_CeilF(vt[a].y);
        rows = rendRasterZBuf_CeilF(vt[c].y) - ya;
        if (rows > 0)
            break;
        a = c;
    }
    e->y = ya;
    e->rowsLeft = rows;
    const float xa = vt[a].x;
    // dy is the distance from the vertex down to the first row, in the range 0 to under 1. For
    // example, y = 2.3 gives ya = 3 and dy = 0.7.
    const float dy = (float)ya - vt[a].y;
    float xOff = 0.0f; // xs - xa
    // A one-row side is replaced after its single row, so it needs no steps. xOff stays 0, so the
    // left side's terms are taken at the vertex's own x.
    if (rows == 1) {
        e->x = rendRasterZBuf_FloorF(xa * 65536.0f);
        if (gouraud)
            e->light = rendRasterZBuf_FloorF(fs.pLights[a] * 65536.0f);
    } else {
        // rows > 0 means ceil(yc) > ceil(ya), so yc > ya and the divisor is never zero.
        const float slope = (vt[c].x - xa) / (vt[c].y - vt[a].y);
        e->xStep = rendRasterZBuf_FloorF(slope * 65536.0f);
        // xs is where the side crosses row ya. For example, xa = 10, slope 2 and dy 0.7 give xs =
        // 11.4, and e->x = floor(11.4 * 65536) = 747110.
        const float xs = xa + slope * dy;
        e->x = rendRasterZBuf_FloorF(xs * 65536.0f);
        xOff = xs - xa;
        if (gouraud) {
            const float step = (fs.pLights[c] - fs.pLights[a]) / (vt[c].y - vt[a].y);
            e->lightStep = rendRasterZBuf_FloorF(step * 65536.0f);
            e->light = rendRasterZBuf_FloorF((fs.pLights[a] + step * dy) * 65536.0f);
        }
        if (left) {
            // One row down the side moves 1 in y and slope in x. The per-row change of each term
            // is therefore its y gradient plus slope times its x gradient.
            e->invZStep = fs.dInvZdY + slope * fs.dInvZdX;
            e->uOverZStep = fs.dUOverZdY + slope * fs.dUOverZdX;
            e->vOverZStep = fs.dVOverZdY + slope * fs.dVOverZdX;
        }
    }
    if (left) {
        // Each term is the plane's value at the vertex, moved dy down and xOff across, so the left
        // side starts on its exact x. The right side carries none of these, because the rows take
        // them from the left side alone.
        e->invZ = fs.invZ[a] + dy * fs.dInvZdY + xOff * fs.dInvZdX;
        e->uOverZ = fs.uOverZ[a] + dy * fs.dUOverZdY + xOff * fs.dUOverZdX;
        e->vOverZ = fs.vOverZ[a] + dy * fs.dVOverZdY + xOff * fs.dVOverZdX;
    }
    // The next call continues the walk from c.
    e->endVertex = c;
    return 0;
}

// The values double as indices into each head table. Keyed forms are the ones >= KEYED, and the
// blend forms are BLEND and KEYED_BLEND.
enum rendRasterZBuf_PerspForm {
    RENDRASTERZBUF_OPAQUE = 0,
    RENDRASTERZBUF_BLEND = 1,
    RENDRASTERZBUF_KEYED = 2,
    RENDRASTERZBUF_KEYED_BLEND = 3,
};

// ---------------------------------------------------------------------------
// The heads' own rows: any depth shift, runs aligned on x multiples of 16, one
// reciprocal per run, every 16.16 value rounded down, pixels left to right.

template <int kBpp, int kLight, int kForm>
struct rendRasterZBuf_PerspPixel {
    // Colour of texel t over the pixel's old colour d, with light row r.
    static uint32_t Colour(uint8_t t, uint32_t d, uint32_t r)
    {
        constexpr bool blend = kForm == RENDRASTERZBUF_BLEND || kForm == RENDRASTERZBUF_KEYED_BLEND;
        if constexpr (kBpp == 8) {
            // r is nonzero only for gouraud rows. For unlit and flat rows, fs.pLightRow itself is
            // the 256-entry table.
            const uint8_t* L8 = fs.pLightRow + r * 256u;
            // 8-bit lit BLEND lights the texel, then mixes it with the old pixel. KEYED_BLEND and
            // unlit blends mix first, then light the mix; the unlit case returns the mix unlit.
            if constexpr (!blend)
                return kLight == RENDRASTERZBUF_UNLIT ? t : L8[t];
            else if constexpr (kForm == RENDRASTERZBUF_BLEND && kLight != RENDRASTERZBUF_UNLIT)
                return fs.pTransTable[L8[t] * 256u + d];
            else {
                const uint8_t mixed = fs.pTransTable[t * 256u + d];
                return kLight == RENDRASTERZBUF_UNLIT ? mixed : L8[mixed];
            }
        } else {
            // In 16 bits the old pixel is a 16-bit colour. pIndexTable16 turns it into an 8-bit
            // index for the 256×256 pTransTable, and L16 turns the result back to 16 bits. Opaque
            // rows always go through L16, lit or not.
            const uint16_t* L16 = fs.pLightRow16 + r * 256u;
            if constexpr (!blend)
                return L16[t];
            else if constexpr (kForm == RENDRASTERZBUF_BLEND && kLight != RENDRASTERZBUF_UNLIT)
                return L16[fs.pTransTable[fs.pIndexTable16[L16[t]] * 256u + fs.pIndexTable16[d]]];
            else
                return L16[fs.pTransTable[t * 256u + fs.pIndexTable16[d]]];
        }
    }
};

template <int kBpp, int kLight, int kForm>
void rendRasterZBuf_SpanPersp(const rendWalkEdge* left, const rendWalkEdge* right)
{
    typedef typename std::conditional<kBpp == 8, uint8_t, uint16_t>::type Pixel;
    rendZBufSpan s;
    // When RowStart fails, the row draws nothing. Columns c count from the span's first column;
    // only the range [skip, skip + count) is written, and pColor and pZ address column skip.
    if (!rendRasterZBuf_RowStart(left, right, kBpp / 8, &s))
        return;
    const int32_t lo = s.skip;
    const int32_t hi = s.skip + s.count;
    Pixel* const pColor = (Pixel*)s.pColor;
    uint16_t* const pZ = s.pZ;
    const int zShift = fs.zShift;
    const int m = fs.mipLevel;
    const uint8_t* texels = fs.pTexels;
    // The v term is v scaled by 2^texShift, then masked by vMask. u's whole part is masked by
    // uCols. For example, texShift 6 and v = 3.5 (229376) give 229376 >> 10 = 224.
    const int vShift = 16 - fs.texShift;
    const int32_t uCols = (int32_t)(fs.uMask >> 16);
    const int32_t vMask = (int32_t)fs.vMask;
    const float gw = fs.dInvZdX, gu = fs.dUOverZdX, gv = fs.dVOverZdX;
    const float Gw = fs.dInvZdX16, Gu = fs.dUOverZdX16, Gv = fs.dVOverZdX16;

    // Start: the first pixel's exact terms, its depth and its texel position.
    const float sd = (float)s.pre * (1.0f / 65536.0f);
    const float W = left->invZ + sd * gw;
    const float U = left->uOverZ + sd * gu;
    const float V = left->vOverZ + sd * gv;
    // z is 1/z in 16.16. It steps by the fixed dz per column and is shifted by zShift only when
    // compared.
    uint32_t z = (uint32_t)rendRasterZBuf_FloorF(W * 65536.0f);
    // This is an exact perspective divide at the first pixel; later runs reuse each run's end
    // divide as their start.
    const float rw = 1.0f / W;
    float uA = U * rw;
    float vA = V * rw;
    uint32_t light = 0, dl = 0;
    if constexpr (kLight == RENDRASTERZBUF_GOURAUD)
        rendRasterZBuf_RowLight(left, right, &s, &light, &dl);
    const uint32_t dz = (uint32_t)fs.dInvZdXFixed;

    const rendPerspRunPlan plan = rendRasterZBuf_PerspPlan(s.x0, s.n);
    float Ew, Eu, Ev;
    // E holds the terms at the end of the first run. That is first columns on for a partial
    // lead-in, or 16 columns on when the span starts a block.
    if (plan.first > 0) {
        const float f = (float)plan.first;
        Ew = W + f * gw;
        Eu = U + f * gu;
        Ev = V + f * gv;
    } else {
        Ew = W + Gw;
        Eu = U + Gu;
        Ev = V + Gv;
    }
    uint32_t u = 0, v = 0, du = 0, dv = 0;
    int32_t c0 = 0;
    // One divide per run, at its end. du is (uB - uA) times 1/length, floored to 16.16 and then
    // shifted by the mip level. Keeping uA and vA as uB and vB makes the next run start where this
    // one ended.
    auto setup = [&](float recip) {
        const float rB = 1.0f / Ew;
        const float uB = Eu * rB;
        const float vB = Ev * rB;
        du = (uint32_t)(rendRasterZBuf_FloorF((uB - uA) * recip * 65536.0f) >> m);
        dv = (uint32_t)(rendRasterZBuf_FloorF((vB - vA) * recip * 65536.0f) >> m);
        u = (uint32_t)(rendRasterZBuf_FloorF(uA * 65536.0f) >> m) + (uint32_t)fs.uBias;
        v = (uint32_t)(rendRasterZBuf_FloorF(vA * 65536.0f) >> m) + (uint32_t)fs.vBias;
        uA = uB;
        vA = vB;
    };
    // Runs are clipped to [lo, hi), but every value still advances k columns. That way the next
    // run's start lines up with column c0 + k.
    auto pixels = [&](int k) {
        const int32_t a = c0 > lo ? c0 : lo;
        const int32_t b = c0 + k < hi ? c0 + k : hi;
        for (int32_t c = a; c < b; c++) {
            const uint32_t j = (uint32_t)(c - c0);
            // The depth is written only where it is greater than the stored value; a tie keeps the
            // old pixel.
            const uint16_t d = (uint16_t)((uint32_t)((int32_t)(z + j * dz) >> zShift) & 0xffffu);
            uint16_t* pz = pZ + (c - lo);
            if (d <= *pz)
                continue;
            const int32_t uj = (int32_t)(u + j * du);
            const int32_t vj = (int32_t)(v + j * dv);
            const uint8_t t = texels[((vj >> vShift) & vMask) + ((uj >> 16) & uCols)];
            // In keyed forms, texel 0 leaves both colour and depth untouched.
            if (kForm >= RENDRASTERZBUF_KEYED && t == 0)
                continue;
            // Gouraud rows take light's whole part, masked to one of 64 light rows.
            const uint32_t row = kLight == RENDRASTERZBUF_GOURAUD ? (((int32_t)(light + j * dl) >> 16) & 63)
                                                                 : 0u;
            Pixel* pc = pColor + (c - lo);
            *pc = (Pixel)rendRasterZBuf_PerspPixel<kBpp, kLight, kForm>::Colour(t, *pc, row);
            *pz = d;
        }
        z += (uint32_t)k * dz;
        u += (uint32_t)k * du;
        v += (uint32_t)k * dv;
        light += (uint32_t)k * dl;
        c0 += k;
    };

    if (plan.first > 0) {
        setup(rendRasterTables_aRecip[plan.first]);
        pixels(plan.first);
        Ew += Gw;
        Eu += Gu;
        Ev += Gv;
    }
    for (int b = 0; b < plan.blocks; b++) {
        setup(0.0625f);
        pixels(16);
        Ew += Gw;
        Eu += Gu;
        Ev += Gv;
    }
    // The tail is interpolated to its last pixel, not one past it. Ew is start + 16g after the
    // last block, so (t·g − G) + Ew gives start + (tail − 1)·g. For example, tail = 5 ends 4
    // columns on, with recip aRecip[4].
    if (plan.tail >= 2) {
        const float t = (float)(plan.tail - 1);
        Ew = (t * gw - Gw) + Ew;
        Eu = (t * gu - Gu) + Eu;
        Ev = (t * gv - Gv) + Ev;
        setup(rendRasterTables_aRecip[plan.tail - 1]);
        pixels(plan.tail);
    } else if (plan.tail == 1) {
        // A lone last pixel needs no divide. If it is the whole span, u and v come straight from
        // the first pixel's exact values; otherwise the previous run's stepped u and v are already
        // there.
        if (c0 == 0) {
            u = (uint32_t)(rendRasterZBuf_FloorF(uA * 65536.0f) >> m) + (uint32_t)fs.uBias;
            v = (uint32_t)(rendRasterZBuf_FloorF(vA * 65536.0f) >> m) + (uint32_t)fs.vBias;
        }
        pixels(1);
    }
}

// ---------------------------------------------------------------------------
// The head frame shared by all twelve heads.

struct rendRasterZBuf_PerspHead {
    // kind and form choose the light tables and whether blend tables load.
    int kind;   // RENDRASTERZBUF_UNLIT, _FLAT or _GOURAUD
    int form;   // rendRasterZBuf_PerspForm
    rendRasterZBuf_NextSideFn nextLeft, nextRight;
    rendRasterZBuf_SpanFillFn own8, own16;                      // the head's own rows
    // The depth-6 fillers are used only by opaque heads, and only when zShift is 6.
    const rendRasterZBuf_SpanFillFn* group8; // opaque heads: the depth-6 fillers
    const rendRasterZBuf_SpanFillFn* group16;
};

void rendRasterZBuf_DrawPersp(const rendRasterZBuf_PerspHead& h, rendDrawFace* face, rendCel* cel, float light)
{
    // Any loader that fails ends the draw with nothing written. SetupTexPersp must run before the
    // 16-column steps are formed from the gradients it leaves in fs.
    const int bpp = rendRasterZBuf_ColorDepth();
    if (!bpp || !face || !cel)
        return;
    const int blend = h.form == RENDRASTERZBUF_BLEND || h.form == RENDRASTERZBUF_KEYED_BLEND;
    if (!rendRasterZBuf_LoadTexLightRows(face, bpp, h.kind, blend, light))
        return;
    if (!rendRasterZBuf_LoadFace(face, cel, 1))
        return;
    if (h.kind == RENDRASTERZBUF_GOURAUD && !rendRasterZBuf_LightsUsable(face))
        return;
    if (!rendRasterZBuf_SetupTexPersp(face->minDepth))
        return;
    fs.dInvZdX16 = 16.0f * fs.dInvZdX;
    fs.dUOverZdX16 = 16.0f * fs.dUOverZdX;
    fs.dVOverZdX16 = 16.0f * fs.dVOverZdX;
    // A non-finite 16-column step would spoil every run of the face, so such faces are not drawn.
    if (!std::isfinite(fs.dInvZdX16) || !std::isfinite(fs.dUOverZdX16) || !std::isfinite(fs.dVOverZdX16))
        return;
    if (!rendRasterZBuf_LoadTexLevel(cel))
        return;

    rendWalkEdge left;
    rendWalkEdge right;
    // Zeroing leaves the fields a one-row side does not set, such as xStep and lightStep, as
    // definite values.
    std::memset(&left, 0, sizeof(left));
    std::memset(&right, 0, sizeof(right));
    // Both sides start at the top vertex and walk in opposite directions, leftDir and rightDir.
    left.endVertex = fs.topVertex;
    if (h.nextLeft(&left))
        return;
    right.endVertex = fs.topVertex;
    if (h.nextRight(&right))
        return;
    rendRasterZBuf_SpanFillFn fill = bpp == 8 ? h.own8 : h.own16;
    if (h.form == RENDRASTERZBUF_OPAQUE) {
        if (fs.zShift == 6)
            fill = rendRasterZBuf_ChooseFiller(bpp == 8 ? h.group8 : h.group16);
        // rendRasterZBuf_pSpanFill is set only for opaque heads.
        rendRasterZBuf_pSpanFill = fill;
    }
    const bool gouraud = h.kind == RENDRASTERZBUF_GOURAUD;
    // One row per pass. The face ends when either side walks past the bottom vertex.
    for (;;) {
        fill(&left, &right);
        if (--left.rowsLeft == 0) {
            if (h.nextLeft(&left))
                return;
        } else {
            // Unsigned adds make a wrap of the 16.16 values defined, rather than a signed
            // overflow.
            left.x = (int32_t)((uint32_t)left.x + (uint32_t)left.xStep);
            left.invZ += left.invZStep;
            left.uOverZ += left.uOverZStep;
            left.vOverZ += left.vOverZStep;
            if (gouraud)
                left.light = (int32_t)((uint32_t)left.light + (uint32_t)left.lightStep);
            left.y++;
        }
        if (--right.rowsLeft == 0) {
            if (h.nextRight(&right))
                return;
        } else {
            right.x = (int32_t)((uint32_t)right.x + (uint32_t)right.xStep);
            if (gouraud)
                right.light = (int32_t)((uint32_t)right.light + (uint32_t)right.lightStep);
            right.y++;
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Side walkers: unlit and flat sides are the same walk; gouraud adds light.

int rendRasterZBuf_LeftEdgePerspUnlit(rendWalkEdge* edge)
{
    // Flat light comes in through the loaded light row, not per side, so unlit and flat sides walk
    // alike.
    return rendRasterZBuf_PerspEdge(edge, fs.leftDir, true, false);
}
int rendRasterZBuf_LeftEdgePerspFlat(rendWalkEdge* edge)
{
    return rendRasterZBuf_PerspEdge(edge, fs.leftDir, true, false);
}
int rendRasterZBuf_LeftEdgePerspGouraud(rendWalkEdge* edge)
{
    return rendRasterZBuf_PerspEdge(edge, fs.leftDir, true, true);
}
int rendRasterZBuf_RightEdgePerspUnlit(rendWalkEdge* edge)
{
    return rendRasterZBuf_PerspEdge(edge, fs.rightDir, false, false);
}
int rendRasterZBuf_RightEdgePerspFlat(rendWalkEdge* edge)
{
    return rendRasterZBuf_PerspEdge(edge, fs.rightDir, false, false);
}
int rendRasterZBuf_RightEdgePerspGouraud(rendWalkEdge* edge)
{
    return rendRasterZBuf_PerspEdge(edge, fs.rightDir, false, true);
}

// ---------------------------------------------------------------------------
// Row routines.

#define RENDRASTERZBUF_PERSP_ROW(name, bpp, light, form) \
    void name(const rendWalkEdge* l, const rendWalkEdge* r) { rendRasterZBuf_SpanPersp<bpp, light, form>(l, r); }

// Each kind gives eight row routines, two depths times four forms. The opaque ones carry no form
// suffix.
#define RENDRASTERZBUF_PERSP_ROWS(kind, light)                                                              \
    RENDRASTERZBUF_PERSP_ROW(rendRasterZBuf_Span8##kind, 8, light, RENDRASTERZBUF_OPAQUE)                   \
    RENDRASTERZBUF_PERSP_ROW(rendRasterZBuf_Span16##kind, 16, light, RENDRASTERZBUF_OPAQUE)                 \
    RENDRASTERZBUF_PERSP_ROW(rendRasterZBuf_Span8##kind##Blend, 8, light, RENDRASTERZBUF_BLEND)             \
    RENDRASTERZBUF_PERSP_ROW(rendRasterZBuf_Span16##kind##Blend, 16, light, RENDRASTERZBUF_BLEND)           \
    RENDRASTERZBUF_PERSP_ROW(rendRasterZBuf_Span8##kind##Keyed, 8, light, RENDRASTERZBUF_KEYED)             \
    RENDRASTERZBUF_PERSP_ROW(rendRasterZBuf_Span16##kind##Keyed, 16, light, RENDRASTERZBUF_KEYED)           \
    RENDRASTERZBUF_PERSP_ROW(rendRasterZBuf_Span8##kind##KeyedBlend, 8, light, RENDRASTERZBUF_KEYED_BLEND)  \
    RENDRASTERZBUF_PERSP_ROW(rendRasterZBuf_Span16##kind##KeyedBlend, 16, light, RENDRASTERZBUF_KEYED_BLEND)

RENDRASTERZBUF_PERSP_ROWS(PerspUnlit, RENDRASTERZBUF_UNLIT)
RENDRASTERZBUF_PERSP_ROWS(PerspFlat, RENDRASTERZBUF_FLAT)
RENDRASTERZBUF_PERSP_ROWS(PerspGouraud, RENDRASTERZBUF_GOURAUD)
#undef RENDRASTERZBUF_PERSP_ROWS
#undef RENDRASTERZBUF_PERSP_ROW

// ---------------------------------------------------------------------------
// Heads.

#define RENDRASTERZBUF_PERSP_HEAD(kind, light, form, own, group)                                               \
    rendRasterZBuf_PerspHead                                                                                   \
    {                                                                                                          \
        light, form, rendRasterZBuf_LeftEdgePersp##kind, rendRasterZBuf_RightEdgePersp##kind,                 \
            rendRasterZBuf_Span8Persp##kind##own, rendRasterZBuf_Span16Persp##kind##own, group##8Persp##kind, \
            group##16Persp##kind                                                                               \
    }

namespace {
// Entries follow the enum order, so index 0..3 equals the form. Every head names its kind's
// depth-6 group, but only opaque draws read it.
#define RENDRASTERZBUF_PERSP_KIND(kind, light)                                                                      \
    const rendRasterZBuf_PerspHead rendRasterZBuf_a##kind##Heads[4] = {                                             \
        RENDRASTERZBUF_PERSP_HEAD(kind, light, RENDRASTERZBUF_OPAQUE, , rendFillZBuf_aSpan),                        \
        RENDRASTERZBUF_PERSP_HEAD(kind, light, RENDRASTERZBUF_BLEND, Blend, rendFillZBuf_aSpan),                    \
        RENDRASTERZBUF_PERSP_HEAD(kind, light, RENDRASTERZBUF_KEYED, Keyed, rendFillZBuf_aSpan),                    \
        RENDRASTERZBUF_PERSP_HEAD(kind, light, RENDRASTERZBUF_KEYED_BLEND, KeyedBlend, rendFillZBuf_aSpan),         \
    };
RENDRASTERZBUF_PERSP_KIND(Unlit, RENDRASTERZBUF_UNLIT)
RENDRASTERZBUF_PERSP_KIND(Flat, RENDRASTERZBUF_FLAT)
RENDRASTERZBUF_PERSP_KIND(Gouraud, RENDRASTERZBUF_GOURAUD)
#undef RENDRASTERZBUF_PERSP_KIND
} // namespace
#undef RENDRASTERZBUF_PERSP_HEAD

// Unlit heads pass light 63, the top of the 0..63 range.
void rendRasterZBuf_DrawPerspUnlit(rendDrawFace* face, rendCel* cel)
{
    rendRasterZBuf_DrawPersp(rendRasterZBuf_aUnlitHeads[0], face, cel, 63.0f);
}
void rendRasterZBuf_DrawPerspUnlitBlend(rendDrawFace* face, rendCel* cel)
{
    rendRasterZBuf_DrawPersp(rendRasterZBuf_aUnlitHeads[1], face, cel, 63.0f);
}
void rendRasterZBuf_DrawPerspUnlitKeyed(rendDrawFace* face, rendCel* cel)
{
    rendRasterZBuf_DrawPersp(rendRasterZBuf_aUnlitHeads[2], face, cel, 63.0f);
}
void rendRasterZBuf_DrawPerspUnlitKeyedBlend(rendDrawFace* face, rendCel* cel)
{
    rendRasterZBuf_DrawPersp(rendRasterZBuf_aUnlitHeads[3], face, cel, 63.0f);
}
// Flat heads pass the caller's light through to LoadTexLightRows.
void rendRasterZBuf_DrawPerspFlat(rendDrawFace* face, rendCel* cel, float light)
{
    rendRasterZBuf_DrawPersp(rendRasterZBuf_aFlatHeads[0], face, cel, light);
}
void rendRasterZBuf_DrawPerspFlatBlend(rendDrawFace* face, rendCel* cel, float light)
{
    rendRasterZBuf_DrawPersp(rendRasterZBuf_aFlatHeads[1], face, cel, light);
}
void rendRasterZBuf_DrawPerspFlatKeyed(rendDrawFace* face, rendCel* cel, float light)
{
    rendRasterZBuf_DrawPersp(rendRasterZBuf_aFlatHeads[2], face, cel, light);
}
void rendRasterZBuf_DrawPerspFlatKeyedBlend(rendDrawFace* face, rendCel* cel, float light)
{
    rendRasterZBuf_DrawPersp(rendRasterZBuf_aFlatHeads[3], face, cel, light);
}
// Gouraud heads pass 0; their light comes per vertex from fs.pLights along each side.
void rendRasterZBuf_DrawPerspGouraud(rendDrawFace* face, rendCel* cel)
{
    rendRasterZBuf_DrawPersp(rendRasterZBuf_aGouraudHeads[0], face, cel, 0.0f);
}
void rendRasterZBuf_DrawPerspGouraudBlend(rendDrawFace* face, rendCel* cel)
{
    rendRasterZBuf_DrawPersp(rendRasterZBuf_aGouraudHeads[1], face, cel, 0.0f);
}
void rendRasterZBuf_DrawPerspGouraudKeyed(rendDrawFace* face, rendCel* cel)
{
    rendRasterZBuf_DrawPersp(rendRasterZBuf_aGouraudHeads[2], face, cel, 0.0f);
}
void rendRasterZBuf_DrawPerspGouraudKeyedBlend(rendDrawFace* face, rendCel* cel)
{
    rendRasterZBuf_DrawPersp(rendRasterZBuf_aGouraudHeads[3], face, cel, 0.0f);
}
