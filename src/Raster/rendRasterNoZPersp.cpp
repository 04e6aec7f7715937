// No-z perspective heads: textured faces with perspective-correct texturing,
// unlit, flat or gouraud lit, opaque, translucent and colour-keyed, and their
// own rows (16-bit rows, translucent and keyed rows). Opaque 8-bit faces are
// drawn row by row by the perspective span fillers of rendFillNoZ.
#include <cmath>
#include <type_traits>

#include "Raster/rendFillNoZ.h"
#include "Raster/rendPerspRun.h"
#include "Raster/rendRasterCommon.h"
#include "Raster/rendRasterNoZ.h"
#include "Render/rendDrawList.h"
#include "Render/rendMaterial.h"
#include "Render/rendRasterTables.h"

namespace {

rendNoZFaceState& fs = rendRasterNoZ_faceState;

enum rendRasterNoZ_PerspFamily {
    RENDPERSP_UNLIT,
    RENDPERSP_FLAT,
    RENDPERSP_GOURAUD,
};

// The float work of one row: everything the rounding switches must order
// (see rendPerspRun_LoadCsrWith) lives here.
struct rendRasterNoZ_PerspFloats {
    float dz, duz, dvz, dz16, duz16, dvz16;
    float Z, U, V;          // 1/z, u/z, v/z at the point the next run set-up needs
    float Zf, Uf, Vf;       // the far point of the run being set up
    float uStart, vStart;   // true u, v at the run's first pixel
    float uFar, vFar;       // true u, v at its far point
    float rF;               // 1/k of the run as a single (chop phase)
    double rD;              // 1/k of the run (default phase)
    float qu;               // the first conversion's argument
    int32_t sub;            // distance from the side to the first pixel, 1/65536 pixel
};

// One perspective row by the run scheme: the rows' first reciprocals and the
// first conversion's argument under the chop word (24-bit, toward zero), then
// the default word; every conversion rounds toward minus infinity.
class rendRasterNoZ_PerspRow {
public:
    int32_t xs = 0;
    int32_t count = 0;
    rendPerspRunPlan plan{};

    // Steps of the run just set up, 16.16 at the chosen mip level.
    uint32_t u = 0, v = 0;
    int32_t du = 0, dv = 0;

    void Begin(const rendWalkEdge* left)
    {
        s.dz = fs.dInvZdX;
        s.duz = fs.dUOverZdX;
        s.dvz = fs.dVOverZdX;
        s.dz16 = fs.dInvZdX16;
        s.duz16 = fs.dUOverZdX16;
        s.dvz16 = fs.dVOverZdX16;
        s.Z = left->invZ;
        s.U = left->uOverZ;
        s.V = left->vOverZ;
        s.sub = (int32_t)(((int64_t)xs << 16) - left->x);
        plan = rendPerspRun_Plan(xs, count);
        rendPerspRun_LoadCsrWith(rendPerspRun_Csr(stdFpuChop), s);
        const float p = (float)s.sub * (1.0f / 65536.0f);
        s.Z = s.Z + p * s.dz;
        s.U = s.U + p * s.duz;
        s.V = s.V + p * s.dvz;
        const float w = 1.0f / s.Z;
        s.uStart = s.U * w;
        s.vStart = s.V * w;
    }

    // First run of first pixels: its far point first pixels on.
    void SetupFirst()
    {
        if (chop) {
            const float k = (float)plan.first;
            s.Zf = s.Z + k * s.dz;
            s.Uf = s.U + k * s.duz;
            s.Vf = s.V + k * s.dvz;
        } else {
            s.Zf = (float)((double)s.Z + (double)plan.first * s.dz);
            s.Uf = (float)((double)s.U + (double)plan.first * s.duz);
            s.Vf = (float)((double)s.V + (double)plan.first * s.dvz);
        }
        s.rF = rendRasterTables_aRecip[plan.first];
        s.rD = s.rF;
        Setup();
    }
    void AfterFirst()
    {
        s.uStart = s.uFar;
        s.vStart = s.vFar;
        s.Z = s.Zf + s.dz16;
        s.U = s.Uf + s.duz16;
        s.V = s.Vf + s.dvz16;
    }
    void SkipFirst()
    {
        s.Z = s.Z + s.dz16;
        s.U = s.U + s.duz16;
        s.V = s.V + s.dvz16;
    }
    // A full run: its far point is the current (Z, U, V), 16 pixels on.
    void SetupFull()
    {
        s.Zf = s.Z;
        s.Uf = s.U;
        s.Vf = s.V;
        s.rF = 0.0625f;
        s.rD = 0.0625;
        Setup();
        s.uStart = s.uFar;
        s.vStart = s.vFar;
        s.Z = s.Z + s.dz16;
        s.U = s.U + s.duz16;
        s.V = s.V + s.dvz16;
    }
    // A last run of tail >= 2 pixels: its far point is the row's last pixel;
    // 1/k by a division or from the float table.
    void SetupTail(bool divide)
    {
        const int k = plan.tail - 1;
        if (chop) {
            const float fk = (float)k;
            s.Zf = (s.Z - s.dz16) + fk * s.dz;
            s.Uf = (s.U - s.duz16) + fk * s.duz;
            s.Vf = (s.V - s.dvz16) + fk * s.dvz;
            s.rF = divide ? 1.0f / fk : rendRasterTables_aRecip[k];
            // One 1/k per run: the one cut under the chop word serves v too.
            s.rD = s.rF;
        } else {
            s.Zf = (float)(((double)s.Z - s.dz16) + (double)k * s.dz);
            s.Uf = (float)(((double)s.U - s.duz16) + (double)k * s.duz);
            s.Vf = (float)(((double)s.V - s.dvz16) + (double)k * s.dvz);
            s.rD = divide ? 1.0 / k : (double)rendRasterTables_aRecip[k];
        }
        Setup();
    }
    // A last run of one pixel with no run before it: the row's start values.
    void SetupLonePixel()
    {
        if (chop)
            EndChop();
        u = Start(s.uStart, fs.uBias);
        v = Start(s.vStart, fs.vBias);
        du = dv = 0;
    }
    void End()
    {
        rendPerspRun_LoadCsr(rendPerspRun_Csr(stdFpuDefault));
    }

private:
    rendRasterNoZ_PerspFloats s{};
    bool chop = true;

    void EndChop()
    {
        rendPerspRun_LoadCsrWith(rendPerspRun_Csr(stdFpuDefault), s);
        chop = false;
    }
    static uint32_t Start(float q, int32_t bias)
    {
        return (uint32_t)(rendPerspRun_Floor(q * 65536.0f) >> fs.mipLevel) + (uint32_t)bias;
    }
    static int32_t Step(double q) { return rendPerspRun_Floor((float)(q * 65536.0)) >> fs.mipLevel; }

    void Setup()
    {
        if (chop) {
            const float wf = 1.0f / s.Zf;
            s.uFar = s.Uf * wf;
            s.vFar = s.Vf * wf;
            s.qu = (s.uFar - s.uStart) * s.rF * 65536.0f;
            EndChop();
            du = rendPerspRun_Floor(s.qu) >> fs.mipLevel;
        } else {
            // 1/z at the far point is never stored: it keeps the default
            // word's precision until u and v at the far point are.
            const double wf = 1.0 / (double)s.Zf;
            s.uFar = (float)((double)s.Uf * wf);
            s.vFar = (float)((double)s.Vf * wf);
            du = Step(((double)s.uFar - s.uStart) * s.rD);
        }
        dv = Step(((double)s.vFar - s.vStart) * s.rD);
        u = Start(s.uStart, fs.uBias);
        v = Start(s.vStart, fs.vBias);
    }
};

// The pixel operation of a head, by family, depth, key and blend.
template <int kFamily, int kBpp, bool kKeyed, bool kBlend>
struct rendRasterNoZ_PerspPixel {
    typedef typename std::conditional<kBpp == 8, uint8_t, uint16_t>::type Pixel;

    // lightRow: the gouraud level times 256 (0 for the other families).
    static inline void Put(Pixel* d, uint8_t t, uint32_t lightRow)
    {
        if (kKeyed && t == 0)
            return;
        if constexpr (kBpp == 8)
            *d = rendRaster_TexelColour8<kFamily, kBlend, kKeyed>(t, *d, fs.pLightRow + lightRow, fs.pTransTable);
        else
            *d = rendRaster_TexelColour16<kFamily, kBlend, kKeyed>(t, *d, fs.pLightRow16 + lightRow, fs.pTransTable,
                                                                   fs.pIndexTable16);
    }
};

template <int kFamily, int kBpp, bool kKeyed, bool kBlend>
void rendRasterNoZ_PerspSpan(const rendWalkEdge* left, const rendWalkEdge* right)
{
    typedef rendRasterNoZ_PerspPixel<kFamily, kBpp, kKeyed, kBlend> Op;
    typedef typename Op::Pixel Pixel;
    rendRasterNoZ_PerspRow row;
    Pixel* d = (Pixel*)rendRasterNoZ_RowStart(left, right, kBpp / 8, &row.xs, &row.count);
    if (!d)
        return;
    const uint8_t* texels = fs.pTexels;
    const int vShift = 16 - fs.texShift;
    const uint32_t uMask = fs.uMask, vMask = fs.vMask;
    uint32_t light = 0, dl = 0;
    if constexpr (kFamily == RENDPERSP_GOURAUD) {
        rendRaster_RowLight(left->light, right->light, rendRasterNoZ_RowRecip16(left, right),
                            ((int64_t)row.xs << 16) - left->x, &light, &dl);
    }
    auto draw = [&](int n) {
        uint32_t u = row.u, v = row.v;
        for (int i = 0; i < n; i++) {
            const uint8_t t = rendPerspRun_Texel(texels, u, v, vShift, uMask, vMask);
            Op::Put(d++, t, kFamily == RENDPERSP_GOURAUD ? ((light >> 16) & 63) << 8 : 0);
            u += (uint32_t)row.du;
            v += (uint32_t)row.dv;
            light += dl;
        }
        row.u = u;
        row.v = v;
    };

    row.Begin(left);
    int haveRun = 0;
    if (row.plan.first > 0) {
        row.SetupFirst();
        draw(row.plan.first);
        row.AfterFirst();
        haveRun = 1;
    } else {
        row.SkipFirst();
    }
    for (int b = 0; b < row.plan.blocks; b++) {
        row.SetupFull();
        draw(16);
        haveRun = 1;
    }
    if (row.plan.tail >= 2) {
        row.SetupTail(kFamily == RENDPERSP_UNLIT);
        draw(row.plan.tail);
    } else if (row.plan.tail == 1) {
        // The stepping of the run before has left u, v on this pixel.
        if (!haveRun)
            row.SetupLonePixel();
        draw(1);
    }
    row.End();
}

// The head frame shared by the twelve heads.
int rendRasterNoZ_BeginPersp(rendDrawFace* face, rendCel* cel, int kind, int blend, float light)
{
    const int bpp = rendRasterNoZ_ColorDepth();
    if (!bpp || !face || !cel)
        return 0;
    if (kind == RENDRASTERNOZ_GOURAUD && !face->aIntensities)
        return 0;
    if (!rendRasterNoZ_LoadTexLightRows(face, bpp, kind, blend, light))
        return 0;
    if (!rendRasterNoZ_LoadFace(face, cel, 1))
        return 0;
    if (!rendRasterNoZ_SetupTexPersp(face->minDepth))
        return 0;
    fs.dInvZdX16 = 16.0f * fs.dInvZdX;
    fs.dUOverZdX16 = 16.0f * fs.dUOverZdX;
    fs.dVOverZdX16 = 16.0f * fs.dVOverZdX;
    if (!rendRasterNoZ_LoadTexLevel(cel))
        return 0;
    return bpp;
}

} // namespace

// ---------------------------------------------------------------------------
// Side walkers

int rendRasterNoZ_PerspUnlitNextLeft(rendWalkEdge* edge)
{
    return rendRasterNoZ_NextSide(edge, fs.leftDir, RENDRASTERNOZ_STEP_PERSP | RENDRASTERNOZ_SLOPE_DIVIDE);
}
int rendRasterNoZ_PerspUnlitNextRight(rendWalkEdge* edge)
{
    return rendRasterNoZ_NextSide(edge, fs.rightDir, RENDRASTERNOZ_SLOPE_DIVIDE);
}
int rendRasterNoZ_PerspFlatNextLeft(rendWalkEdge* edge)
{
    return rendRasterNoZ_NextSide(edge, fs.leftDir, RENDRASTERNOZ_STEP_PERSP | RENDRASTERNOZ_SLOPE_DIVIDE);
}
int rendRasterNoZ_PerspFlatNextRight(rendWalkEdge* edge)
{
    return rendRasterNoZ_NextSide(edge, fs.rightDir, RENDRASTERNOZ_SLOPE_DIVIDE);
}
int rendRasterNoZ_PerspGouraudNextLeft(rendWalkEdge* edge)
{
    return rendRasterNoZ_NextSide(edge, fs.leftDir, RENDRASTERNOZ_STEP_PERSP | RENDRASTERNOZ_STEP_LIGHT);
}
int rendRasterNoZ_PerspGouraudNextRight(rendWalkEdge* edge)
{
    return rendRasterNoZ_NextSide(edge, fs.rightDir, RENDRASTERNOZ_STEP_LIGHT);
}

// ---------------------------------------------------------------------------
// Rows

#define RENDRASTERNOZ_PERSP_ROWS(name, family)                                                              \
    void rendRasterNoZ_##name##Span8(const rendWalkEdge* l, const rendWalkEdge* r)                          \
    {                                                                                                         \
        rendRasterNoZ_PerspSpan<family, 8, false, false>(l, r);                                               \
    }                                                                                                         \
    void rendRasterNoZ_##name##Span16(const rendWalkEdge* l, const rendWalkEdge* r)                         \
    {                                                                                                         \
        rendRasterNoZ_PerspSpan<family, 16, false, false>(l, r);                                              \
    }                                                                                                         \
    void rendRasterNoZ_##name##BlendSpan8(const rendWalkEdge* l, const rendWalkEdge* r)                     \
    {                                                                                                         \
        rendRasterNoZ_PerspSpan<family, 8, false, true>(l, r);                                                \
    }                                                                                                         \
    void rendRasterNoZ_##name##BlendSpan16(const rendWalkEdge* l, const rendWalkEdge* r)                    \
    {                                                                                                         \
        rendRasterNoZ_PerspSpan<family, 16, false, true>(l, r);                                               \
    }                                                                                                         \
    void rendRasterNoZ_##name##KeyedSpan8(const rendWalkEdge* l, const rendWalkEdge* r)                     \
    {                                                                                                         \
        rendRasterNoZ_PerspSpan<family, 8, true, false>(l, r);                                                \
    }                                                                                                         \
    void rendRasterNoZ_##name##KeyedSpan16(const rendWalkEdge* l, const rendWalkEdge* r)                    \
    {                                                                                                         \
        rendRasterNoZ_PerspSpan<family, 16, true, false>(l, r);                                               \
    }                                                                                                         \
    void rendRasterNoZ_##name##KeyedBlendSpan8(const rendWalkEdge* l, const rendWalkEdge* r)                \
    {                                                                                                         \
        rendRasterNoZ_PerspSpan<family, 8, true, true>(l, r);                                                 \
    }                                                                                                         \
    void rendRasterNoZ_##name##KeyedBlendSpan16(const rendWalkEdge* l, const rendWalkEdge* r)               \
    {                                                                                                         \
        rendRasterNoZ_PerspSpan<family, 16, true, true>(l, r);                                                \
    }

RENDRASTERNOZ_PERSP_ROWS(PerspUnlit, RENDPERSP_UNLIT)
RENDRASTERNOZ_PERSP_ROWS(PerspFlat, RENDPERSP_FLAT)
RENDRASTERNOZ_PERSP_ROWS(PerspGouraud, RENDPERSP_GOURAUD)
#undef RENDRASTERNOZ_PERSP_ROWS

// ---------------------------------------------------------------------------
// Heads

namespace {

// The rows of each family by [keyed][blend][16-bit].
struct rendRasterNoZ_PerspRows {
    rendRasterNoZ_SpanFillFn rows[2][2][2];
};
#define RENDRASTERNOZ_PERSP_ROW_TABLE(name)                                                                   \
    {{{{rendRasterNoZ_##name##Span8, rendRasterNoZ_##name##Span16},                                           \
       {rendRasterNoZ_##name##BlendSpan8, rendRasterNoZ_##name##BlendSpan16}},                                \
      {{rendRasterNoZ_##name##KeyedSpan8, rendRasterNoZ_##name##KeyedSpan16},                                 \
       {rendRasterNoZ_##name##KeyedBlendSpan8, rendRasterNoZ_##name##KeyedBlendSpan16}}}}
const rendRasterNoZ_PerspRows rendRasterNoZ_aPerspRows[3] = {
    RENDRASTERNOZ_PERSP_ROW_TABLE(PerspUnlit),
    RENDRASTERNOZ_PERSP_ROW_TABLE(PerspFlat),
    RENDRASTERNOZ_PERSP_ROW_TABLE(PerspGouraud),
};
#undef RENDRASTERNOZ_PERSP_ROW_TABLE

// The side walkers and stepped fields of each family.
struct rendRasterNoZ_PerspWalk {
    rendRasterNoZ_NextSideFn left, right;
    int stepMask;
};
const rendRasterNoZ_PerspWalk kPerspWalk[3] = {
    {rendRasterNoZ_PerspUnlitNextLeft, rendRasterNoZ_PerspUnlitNextRight, RENDRASTERNOZ_STEP_PERSP},
    {rendRasterNoZ_PerspFlatNextLeft, rendRasterNoZ_PerspFlatNextRight, RENDRASTERNOZ_STEP_PERSP},
    {rendRasterNoZ_PerspGouraudNextLeft, rendRasterNoZ_PerspGouraudNextRight,
     RENDRASTERNOZ_STEP_PERSP | RENDRASTERNOZ_STEP_LIGHT},
};

// Walks a face once its frame is loaded: opaque heads store their row routine
// as the face's filler, the others call their own.
void rendRasterNoZ_WalkPersp(int family, rendRasterNoZ_SpanFillFn fill, bool opaque)
{
    if (opaque)
        rendRasterNoZ_pSpanFill = fill;
    const rendRasterNoZ_PerspWalk& w = kPerspWalk[family];
    rendRasterNoZ_WalkFace(w.left, w.right, fill, w.stepMask);
}

template <int kFamily, bool kKeyed, bool kBlend>
void rendRasterNoZ_DrawPersp(rendDrawFace* face, rendCel* cel, float light)
{
    static const int kKind[] = {RENDRASTERNOZ_UNLIT, RENDRASTERNOZ_FLAT, RENDRASTERNOZ_GOURAUD};
    const int kind = kKind[kFamily];
    const int bpp = rendRasterNoZ_BeginPersp(face, cel, kind, kBlend, light);
    if (!bpp)
        return;
    if constexpr (!kKeyed && !kBlend) {
        if (bpp == 16) {
            rendRasterNoZ_WalkPersp(kFamily, rendRasterNoZ_aPerspRows[kFamily].rows[0][0][1], true);
            return;
        }
        // 8 bits: the group's filler is the face's, and its row list draws.
        static const rendRasterNoZ_SpanFillFn* const kFillers[] = {rendFillNoZ_aPerspUnlit, rendFillNoZ_aPerspFlat,
                                                                   rendFillNoZ_aPerspGouraud};
        static const rendRasterNoZ_RowListFn* const kLists[] = {rendFillNoZ_aPerspUnlitRows,
                                                                rendFillNoZ_aPerspFlatRows,
                                                                rendFillNoZ_aPerspGouraudRows};
        const int member = rendRaster_FillerIndex(fs.texPitch);
        rendRasterNoZ_pSpanFill = kFillers[kFamily][member];
        rendRasterNoZ_WalkRowLists(kPerspWalk[kFamily].left, kPerspWalk[kFamily].right, kPerspWalk[kFamily].stepMask,
                                   kFamily == RENDPERSP_GOURAUD, kLists[kFamily][member]);
    } else {
        rendRasterNoZ_WalkPersp(kFamily, rendRasterNoZ_aPerspRows[kFamily].rows[kKeyed][kBlend][bpp == 16], false);
    }
}

} // namespace

void rendRasterNoZ_DrawPerspUnlit(rendDrawFace* face, rendCel* cel)
{
    rendRasterNoZ_DrawPersp<RENDPERSP_UNLIT, false, false>(face, cel, 0.0f);
}
void rendRasterNoZ_DrawPerspUnlitBlend(rendDrawFace* face, rendCel* cel)
{
    rendRasterNoZ_DrawPersp<RENDPERSP_UNLIT, false, true>(face, cel, 0.0f);
}
void rendRasterNoZ_DrawPerspUnlitKeyed(rendDrawFace* face, rendCel* cel)
{
    rendRasterNoZ_DrawPersp<RENDPERSP_UNLIT, true, false>(face, cel, 0.0f);
}
void rendRasterNoZ_DrawPerspUnlitKeyedBlend(rendDrawFace* face, rendCel* cel)
{
    rendRasterNoZ_DrawPersp<RENDPERSP_UNLIT, true, true>(face, cel, 0.0f);
}
void rendRasterNoZ_DrawPerspFlat(rendDrawFace* face, rendCel* cel, float light)
{
    rendRasterNoZ_DrawPersp<RENDPERSP_FLAT, false, false>(face, cel, light);
}
void rendRasterNoZ_DrawPerspFlatBlend(rendDrawFace* face, rendCel* cel, float light)
{
    rendRasterNoZ_DrawPersp<RENDPERSP_FLAT, false, true>(face, cel, light);
}
void rendRasterNoZ_DrawPerspFlatKeyed(rendDrawFace* face, rendCel* cel, float light)
{
    rendRasterNoZ_DrawPersp<RENDPERSP_FLAT, true, false>(face, cel, light);
}
void rendRasterNoZ_DrawPerspFlatKeyedBlend(rendDrawFace* face, rendCel* cel, float light)
{
    rendRasterNoZ_DrawPersp<RENDPERSP_FLAT, true, true>(face, cel, light);
}
void rendRasterNoZ_DrawPerspGouraud(rendDrawFace* face, rendCel* cel)
{
    rendRasterNoZ_DrawPersp<RENDPERSP_GOURAUD, false, false>(face, cel, 0.0f);
}
void rendRasterNoZ_DrawPerspGouraudBlend(rendDrawFace* face, rendCel* cel)
{
    rendRasterNoZ_DrawPersp<RENDPERSP_GOURAUD, false, true>(face, cel, 0.0f);
}
void rendRasterNoZ_DrawPerspGouraudKeyed(rendDrawFace* face, rendCel* cel)
{
    rendRasterNoZ_DrawPersp<RENDPERSP_GOURAUD, true, false>(face, cel, 0.0f);
}
void rendRasterNoZ_DrawPerspGouraudKeyedBlend(rendDrawFace* face, rendCel* cel)
{
    rendRasterNoZ_DrawPersp<RENDPERSP_GOURAUD, true, true>(face, cel, 0.0f);
}
