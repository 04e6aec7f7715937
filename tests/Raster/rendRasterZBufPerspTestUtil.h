// Shared set-up of the z-buffer perspective tests: a colour buffer and a
// z-buffer (both with pitch wider than their rows) on the current camera, the
// encoding tables of the no-z tests, and slow per-column models of the three
// perspective row forms (8-bit filler, 16-bit filler, the heads' own rows),
// written from their rules rather than from the code under test.
#pragma once
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Raster/rendFillZBuf.h"
#include "Raster/rendRasterZBuf.h"
#include "rendRasterNoZTestUtil.h"

namespace zbp {

// Values are compared with plain int parameters in SetFaceState, ApplyModel and ModelColour, so
// each number matters as well as the name.
enum Light { UNLIT = 0, FLAT = 1, GOURAUD = 2 };
// ApplyModel treats every form from KEYED upward as keyed (form >= KEYED), so KEYED and
// KEYED_BLEND must stay last.
enum Form { OPAQUE = 0, BLEND = 1, KEYED = 2, KEYED_BLEND = 3 };
// Picks the rounding and division rules that ModelColumns follows for a span.
enum Variant { FILLER8, FILLER16, HEAD };

// Texel of level m at (c, r): mixes all three, 0 on a sparse lattice (keys).
inline uint8_t Texel(int m, int c, int r)
{
    // Zero wherever 3c + 5r + m is a multiple of 11; for example c 0, r 0, m 0 gives a key texel.
    if ((c * 3 + r * 5 + m) % 11 == 0)
        return 0;
    // Elsewhere a byte mixing column, row and level; for example m 0, c 1, r 0 gives 8.
    return (uint8_t)((c * 7 + r * 31 + m * 97 + 1) & 255);
}

// ---- arithmetic of the rounding words -------------------------------------
// p x (1/65536) x g + e, each step rounded toward zero at single precision.
inline float ChopPre(int32_t p, float g, float e)
{
    // Each value is volatile, so every product and sum is stored as a float under the chosen
    // rounding mode and cannot be folded at another precision.
    volatile float vp = (float)p, vg = g, ve = e;
    // The caller's rounding mode is saved here and restored after the three steps, so later
    // arithmetic runs as before.
    const int old = std::fegetround();
    std::fesetround(FE_TOWARDZERO);
    volatile float a = vp * (1.0f / 65536.0f);
    volatile float b = a * vg;
    volatile float c = b + ve;
    std::fesetround(old);
    return c;
}
// Out-of-range values and NaN (every comparison with NaN is false) become INT32_MIN instead of an
// undefined conversion.
inline int32_t Store(double v)
{
    if (!(v >= -2147483648.0 && v < 2147483648.0))
        return INT32_MIN;
    return (int32_t)v;
}
inline int32_t FloorI(double v) { return Store(std::floor(v)); }
inline int32_t NearestI(double v) { return Store(std::nearbyint(v)); } // default word: to nearest even

// Column counts of one span: the partial run up to the next 16-column boundary, the whole
// 16-column runs, and the last run.
struct Plan {
    int lead, full, tail;
};
inline Plan MakePlan(int32_t x0, int32_t n)
{
    Plan p{0, 0, 0};
    // x0 mod 16 made non-negative: x0 -3 gives ((-3 % 16) + 16) % 16 = 13.
    const int r = (int)(((x0 % 16) + 16) % 16);
    // The lead reaches the next multiple of 16 but never passes the span's end: x0 13, n 2 gives
    // lead 2.
    p.lead = r == 0 ? 0 : std::min(16 - r, n);
    const int rest = n - p.lead;
    // The span ends inside the lead, so it has no full runs and no tail.
    if (rest == 0)
        return p;
    p.full = rest / 16;
    p.tail = rest % 16;
    // With rest > 0 the tail is always 1..16: a remainder of 0 turns the last full run into the
    // tail. For example, x0 5 and n 40 give lead 11, rest 29, full 1, tail 13; rest 32 gives full
    // 1, tail 16.
    if (p.tail == 0) {
        p.full--;
        p.tail = 16;
    }
    return p;
}

// Round a 16.16 x up to a whole pixel.
inline int64_t RoundUp(int32_t x) { return (x & 0xffff) == 0 ? (int64_t)x : (((int64_t)x + 0x10000) & ~(int64_t)0xffff); }

// Per column of a span: 16.16 u, v (mip level, biased) and the gouraud light.
struct Columns {
    // x0 is the first covered column, n the count, and p the 16.16 distance from the left edge to
    // x0. D0 is 1/z at x0 as 16.16 fixed point.
    int32_t x0 = 0, n = 0, p = 0;
    uint32_t D0 = 0;
    std::vector<uint32_t> u, v, light;
};

// The texture positions of one span by the run rules of the variant.
inline Columns ModelColumns(Variant var, const rendZBufFaceState& st, const rendWalkEdge& l, const rendWalkEdge& r,
                            bool gouraud)
{
    Columns out;
    // Columns run from ceil(l.x) to ceil(r.x) - 1: l.x 1.25 and r.x 4.5 give x0 2, n 3 and p
    // 0xc000.
    const int64_t xs = RoundUp(l.x);
    out.x0 = (int32_t)(xs >> 16);
    out.n = (int32_t)((RoundUp(r.x) >> 16) - out.x0);
    out.p = (int32_t)(xs - l.x);
    // An empty or reversed span leaves every vector empty, and ApplyModel then draws nothing.
    if (out.n <= 0)
        return out;
    const int n = out.n;
    out.u.assign(n, 0);
    out.v.assign(n, 0);
    out.light.assign(n, 0);
    const int m = st.mipLevel;
    // Per-column steps of 1/z, u/z and v/z; G holds the same steps over 16 columns.
    const float g[3] = {st.dInvZdX, st.dUOverZdX, st.dVOverZdX};
    const float G[3] = {st.dInvZdX16, st.dUOverZdX16, st.dVOverZdX16};
    float at0[3];
    float U, V;
    // The heads' rows prestep in plain float arithmetic.
    if (var == HEAD) {
        const float sd = (float)out.p * (1.0f / 65536.0f);
        at0[0] = l.invZ + sd * g[0];
        at0[1] = l.uOverZ + sd * g[1];
        at0[2] = l.vOverZ + sd * g[2];
        out.D0 = (uint32_t)FloorI(at0[0] * 65536.0f);
        const float rw = 1.0f / at0[0];
        U = at0[1] * rw;
        V = at0[2] * rw;
    } else {
        // The fillers prestep with each operation chopped toward zero.
        at0[0] = ChopPre(out.p, g[0], l.invZ);
        at0[1] = ChopPre(out.p, g[1], l.uOverZ);
        at0[2] = ChopPre(out.p, g[2], l.vOverZ);
        out.D0 = (uint32_t)FloorI((double)at0[0] * 65536.0);
        // The 8-bit filler divides in float, while the 16-bit filler divides in double and rounds
        // the quotient to float.
        if (var == FILLER8) {
            const float z0 = 1.0f / at0[0];
            U = at0[1] * z0;
            V = at0[2] * z0;
        } else {
            const double z0 = 1.0 / (double)at0[0];
            U = (float)((double)at0[1] * z0);
            V = (float)((double)at0[2] * z0);
        }
    }
    // Gouraud light of every column.
    int32_t dl = 0;
    uint32_t l0 = 0;
    if (gouraud) {
        // Reciprocal of n as 16.16: from the table below 2048 columns, otherwise by integer
        // division.
        const int64_t rec = n < 2048 ? rendRasterTables_aRecip16[n] : 65536 / n;
        // The light difference is taken as a wrapped signed 32-bit value and scaled by 1/n, giving
        // the per-column light step in 16.16.
        dl = (int32_t)(((int64_t)(int32_t)((uint32_t)r.light - (uint32_t)l.light) * rec) >> 16);
        // Steps strictly between -1310 and 0 are cut to zero, which leaves the light constant
        // along the row.
        if (dl < 0 && dl > -1310)
            dl = 0;
        // The start light is prestepped by the same p as the texture positions.
        l0 = (uint32_t)l.light + (uint32_t)(int32_t)(((int64_t)out.p * dl) >> 16);
    }
    const Plan plan = MakePlan(out.x0, n);
    float E[3];
    for (int i = 0; i < 3; i++)
        E[i] = plan.lead > 0 ? (float)plan.lead * g[i] + at0[i] : at0[i] + G[i];
    // Conversion to 16.16: rounded to nearest for the 8-bit filler, floored for the others.
    auto conv = [&](float x) {
        return var == FILLER8 ? NearestI(x * 65536.0f) : FloorI(x * 65536.0f);
    };
    int c0 = 0;
    uint32_t u = 0, v = 0, du = 0, dv = 0;
    // kind: 0 lead, 1 full, 2 tail.
    auto run = [&](int kind, int k) {
        // Light restarts from l0 at each run's first column, so a run's error does not carry into
        // the next run.
        const uint32_t lRun = l0 + (uint32_t)c0 * (uint32_t)dl;
        for (int j = 0; j < k; j++) {
            // In full runs the 8-bit filler gives each pair of columns one light: j 0 and 1 use
            // step 0, j 2 and 3 use step 2.
            int jl = (var == FILLER8 && kind == 1) ? (j & ~1) : j;
            out.light[c0 + j] = lRun + (uint32_t)jl * (uint32_t)dl;
        }
        // A one-column tail takes no division. The 8-bit filler reconverts U and V, as do the
        // others when the tail is the whole span; otherwise the u, v carried past the previous run
        // are used.
        if (kind == 2 && k == 1) {
            if (var == FILLER8 || c0 == 0) {
                u = (uint32_t)(conv(U) >> m) + (uint32_t)st.uBias;
                v = (uint32_t)(conv(V) >> m) + (uint32_t)st.vBias;
            }
            out.u[c0] = u;
            out.v[c0] = v;
            c0++;
            return;
        }
        float Ue, Ve;
        // A tail's end is its last column, so it spans k - 1 steps. Lead and full runs end one
        // column past themselves.
        const int steps = kind == 2 ? k - 1 : k;
        // Here E stands 16 columns past the tail's first column; taking off G and adding k - 1
        // single steps lands on the tail's last column.
        if (kind == 2) {
            const float t = (float)(k - 1);
            // The 16-bit filler keeps the tail's end in double and leaves E untouched.
            if (var == FILLER16) {
                double e[3];
                for (int i = 0; i < 3; i++)
                    e[i] = ((double)t * g[i] - G[i]) + E[i];
                Ue = (float)(e[1] * (1.0 / e[0]));
                Ve = (float)(e[2] * (1.0 / e[0]));
            } else {
                for (int i = 0; i < 3; i++)
                    E[i] = (t * g[i] - G[i]) + E[i];
            }
        }
        if (!(kind == 2 && var == FILLER16)) {
            if (var == FILLER16) {
                const double ze = 1.0 / (double)E[0];
                Ue = (float)((double)E[1] * ze);
                Ve = (float)((double)E[2] * ze);
            } else {
                const float ze = 1.0f / E[0];
                Ue = E[1] * ze;
                Ve = E[2] * ze;
            }
        }
        // A 16-step run uses the exact 1/16; shorter runs use the table. steps is at least 1 here,
        // because one-column tails return earlier.
        const float recip = steps == 16 ? 0.0625f : rendRasterTables_aRecip[steps];
        // Each run restarts u and v from its own converted start, shifted down by the mip level
        // and then biased.
        u = (uint32_t)(conv(U) >> m) + (uint32_t)st.uBias;
        v = (uint32_t)(conv(V) >> m) + (uint32_t)st.vBias;
        if (var == FILLER8) {
            // The 8-bit filler scales the difference straight into 16.16 steps: by 4096 (65536 /
            // 16) on full runs, otherwise by the table reciprocal times 65536, then rounds to
            // nearest.
            const double K = kind == 1 ? 4096.0 : (double)(rendRasterTables_aRecip[steps] * 65536.0f);
            du = (uint32_t)(NearestI(((double)Ue - (double)U) * K) >> m);
            dv = (uint32_t)(NearestI(((double)Ve - (double)V) * K) >> m);
        } else {
            // The other variants form the per-column step in float and floor it.
            const float pu = (Ue - U) * recip;
            const float pv = (Ve - V) * recip;
            du = (uint32_t)(FloorI(pu * 65536.0f) >> m);
            dv = (uint32_t)(FloorI(pv * 65536.0f) >> m);
        }
        for (int j = 0; j < k; j++) {
            out.u[c0 + j] = u + (uint32_t)j * du;
            out.v[c0 + j] = v + (uint32_t)j * dv;
        }
        // u and v carry one column past the run; only a one-column tail reads these carried
        // values.
        u += (uint32_t)k * du;
        v += (uint32_t)k * dv;
        U = Ue;
        V = Ve;
        // A tail ends the span, so E is advanced only after lead and full runs.
        if (kind != 2)
            for (int i = 0; i < 3; i++)
                E[i] += G[i];
        c0 += k;
    };
    // Runs must go in this order, because each one reads the U, V, E and c0 that the one before
    // left.
    if (plan.lead > 0)
        run(0, plan.lead);
    for (int b = 0; b < plan.full; b++)
        run(1, 16);
    if (plan.tail > 0)
        run(2, plan.tail);
    return out;
}

// Texel of a 16.16 position on a level w x h.
inline uint8_t LevelTexel(const uint8_t* texels, int w, int h, uint32_t u, uint32_t v)
{
    // Wrapping by masks relies on power-of-two sizes, as Level builds them.
    return texels[((v >> 16) & (uint32_t)(h - 1)) * (uint32_t)w + ((u >> 16) & (uint32_t)(w - 1))];
}

// The colour a routine writes for texel t over old colour d at light row r.
inline uint32_t ModelColour(int bpp, int light, int form, uint8_t t, uint32_t d, int r)
{
    if (bpp == 8) {
        const bool lit = light != UNLIT;
        switch (form) {
        case OPAQUE:
        // At 8 bits an opaque or keyed texel is only lit, through row r, when the face is lit.
        case KEYED: return lit ? rendTest_L8(r, t) : t;
        // The blend lights the texel first and then mixes it with the old index; blended keys mix
        // first and light the result.
        case BLEND: return lit ? rendTest_T(rendTest_L8(r, t), (int)d) : rendTest_T(t, (int)d);
        default: return lit ? rendTest_L8(r, rendTest_T(t, (int)d)) : rendTest_T(t, (int)d);
        }
    }
    switch (form) {
    case OPAQUE:
    // At 16 bits every form goes through a 16-bit light row, including unlit faces (callers pass
    // row 63).
    case KEYED: return rendTest_L16(r, t);
    case BLEND:
        // An unlit blend mixes the texel with the old colour's index, then lights the mix.
        if (light == UNLIT)
            return rendTest_L16(r, rendTest_T(t, rendTest_I((uint16_t)d)));
        // A lit blend lights the texel, turns it back into an index, mixes it with the old
        // colour's index, and lights the result again.
        return rendTest_L16(r, rendTest_T(rendTest_I(rendTest_L16(r, t)), rendTest_I((uint16_t)d)));
    default: return rendTest_L16(r, rendTest_T(t, rendTest_I((uint16_t)d)));
    }
}

// Colour and depth buffers on the current camera's canvas.
class ZFixture : public ::testing::Test {
protected:
    rendTestBuffer target, zbuf;
    rendCanvas canvas{};
    rendCamera camera{};
    rendTestColormap faceMap, paletteMap;
    // A fixed seed gives every run the same random buffers and faces.
    std::mt19937 rng{4242};

    void SetUp() override
    {
        rendTest_StartRaster(faceMap, paletteMap);
        // The default target is 96 x 40 at 8 bits, with the default depth shift of 6.
        UseTarget(96, 40, 8);
    }
    void TearDown() override
    {
        // The camera and palette globals are cleared so that no later test reads this fixture's
        // objects after they are gone.
        rendCamera_pCurrent = nullptr;
        rendColormap_pPalette = nullptr;
    }
    void UseTarget(int width, int height, int bpp, int zShift = 6)
    {
        // Both pitches are wider than a row (24 more bytes of colour, 20 more bytes of depth), so
        // row addressing must use the pitch.
        target.Init(width, height, bpp, width * (bpp / 8) + 24);
        zbuf.Init(width, height, 16, width * 2 + 20);
        canvas = rendCanvas{};
        canvas.colorBuffer = &target.vb;
        canvas.zBuffer = &zbuf.vb;
        canvas.zShift = zShift;
        // The clip is the last column inside both the buffer and the canvas cap.
        canvas.clipX1 = std::min(width, (int)RENDCANVAS_MAX_WIDTH) - 1;
        canvas.clipY1 = std::min(height, (int)RENDCANVAS_MAX_HEIGHT) - 1;
        camera = rendCamera{};
        camera.canvas = &canvas;
        rendCamera_pCurrent = &camera;
    }
    int Bpp() const { return target.vb.format.colorFormat.bpp; }
    float RandF(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }
    // Uniform in 0..n-1.
    uint32_t Rand(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng); }
    void FillColour()
    {
        for (int y = 0; y < target.vb.format.height; y++)
            for (int x = 0; x < target.vb.format.width; x++)
                target.SetPixel(x, y, Rand(Bpp() == 8 ? 256 : 65536));
    }
    // Copy of the raw bytes, pitch padding included.
    std::vector<uint8_t> Snapshot(const rendTestBuffer& b) const { return b.store; }
};

} // namespace zbp

namespace zbp {

// A chosen mip level w x h and the face state the fillers and rows read.
struct Level {
    // The defaults give a 64 x 32 level.
    int log2W = 6, log2H = 5;
    std::vector<uint8_t> texels;
    int W() const { return 1 << log2W; }
    int H() const { return 1 << log2H; }

    void Init(int lw, int lh, int mip)
    {
        log2W = lw;
        log2H = lh;
        // Row-major with a pitch of W texels.
        texels.resize((size_t)W() * H());
        for (int r = 0; r < H(); r++)
            for (int c = 0; c < W(); c++)
                texels[(size_t)r * W() + c] = Texel(mip, c, r);
    }
};

// Face state of a level at a mip level with lighting tables of the colormaps.
inline void SetFaceState(const Level& lv, int mip, int light, int flatRow, int zShift, const rendColormap& cmap,
                         const rendColormap& palette, float giz, float guz, float gvz, int32_t uBias = 0x8000,
                         int32_t vBias = 0x8000)
{
    rendZBufFaceState& st = rendRasterZBuf_faceState;
    st.pTexels = lv.texels.data();
    st.texPitch = lv.W();
    st.texShift = lv.log2W;
    // uMask selects whole u in 16.16, and vMask selects the row as an offset already shifted by
    // log2W.
    st.uMask = (uint32_t)(lv.W() - 1) << 16;
    st.vMask = (uint32_t)(lv.H() - 1) << lv.log2W;
    st.mipLevel = mip;
    st.uBias = uBias;
    st.vBias = vBias;
    st.zShift = zShift;
    st.dInvZdX = giz;
    st.dUOverZdX = guz;
    st.dVOverZdX = gvz;
    // The 16-column steps are exactly 16 times the single steps, as the model's G assumes.
    st.dInvZdX16 = 16.0f * giz;
    st.dUOverZdX16 = 16.0f * guz;
    st.dVOverZdX16 = 16.0f * gvz;
    // The fixed 1/z step is truncated toward zero; ApplyModel adds it per column.
    st.dInvZdXFixed = (int32_t)std::trunc((double)giz * 65536.0);
    // Flat faces use the given row, gouraud faces start at row 0, and unlit faces use row 63. The
    // 8-bit table of an unlit face is row 0.
    const int row = light == FLAT ? flatRow : light == GOURAUD ? 0 : 63;
    st.pLightRow = cmap.aLightLevels + 256 * (light == UNLIT ? 0 : row);
    st.pLightRow16 = cmap.aLightLevels16 + 256 * row;
    st.pTransTable = palette.aTranslucency;
    st.pIndexTable16 = cmap.aRgbToIndex;
}

// Applies a span of a routine to the fixture's buffers by the model.
inline void ApplyModel(Variant var, int bpp, int light, int form, int flatRow, const Level& lv, rendTestBuffer& target,
                       rendTestBuffer& zbuf, const rendWalkEdge& l, const rendWalkEdge& r)
{
    // The model reads the global face state, so SetFaceState must run first.
    const rendZBufFaceState& st = rendRasterZBuf_faceState;
    const Columns cols = ModelColumns(var, st, l, r, light == GOURAUD);
    // Columns and rows outside both buffers and the canvas cap are skipped, as the routines clip
    // them.
    const int width = std::min({target.vb.format.width, zbuf.vb.format.width, (int)RENDCANVAS_MAX_WIDTH});
    const int height = std::min({target.vb.format.height, zbuf.vb.format.height, (int)RENDCANVAS_MAX_HEIGHT});
    if (l.y < 0 || l.y >= height)
        return;
    for (int j = 0; j < cols.n; j++) {
        const int64_t c = (int64_t)cols.x0 + j;
        if (c < 0 || c >= width)
            continue;
        // D steps by the fixed 1/z step and wraps as uint32.
        const uint32_t D = cols.D0 + (uint32_t)j * (uint32_t)st.dInvZdXFixed;
        // The heads shift the signed value by the state's zShift; the fillers always take bits
        // 6..21.
        const uint16_t Z = var == HEAD ? (uint16_t)((uint32_t)((int32_t)D >> st.zShift) & 0xffffu)
                                       : (uint16_t)((D >> 6) & 0xffffu);
        // Only a strictly larger depth passes, so equal depth keeps the old pixel.
        if (Z <= zbuf.Pixel((int)c, l.y))
            continue;
        const uint8_t t = LevelTexel(lv.texels.data(), lv.W(), lv.H(), cols.u[j], cols.v[j]);
        // Keyed forms leave texel 0 unwritten, and they store no depth there either.
        if (form >= KEYED && t == 0)
            continue;
        // The gouraud row is the whole part of the light taken modulo 64, so light past 63 wraps.
        const int row = light == GOURAUD ? (int)((cols.light[j] >> 16) & 63) : light == FLAT ? flatRow : 63;
        target.SetPixel((int)c, l.y, ModelColour(bpp, light, form, t, target.Pixel((int)c, l.y), row));
        zbuf.SetPixel((int)c, l.y, Z);
    }
}

} // namespace zbp
