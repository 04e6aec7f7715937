// Shared set-up of the span-buffer filler and cell tests: a colour buffer with
// a 16-bit z-buffer on the current camera, a face state for one texture level,
// spans built by hand, and slow models of the fillers and keyed loops written
// from their rules (texel positions per pixel, then the texel and its colour).
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Raster/rendFillSpanBuf.h"
#include "Platform/platFpu.h"
#include "Raster/rendSpanCells.h"
#include "rendPerspModel.h"
#include "rendRasterNoZTestUtil.h"

namespace rendSpanBufTest {

namespace pm = rendPerspModel;

enum { UNLIT = 0, FLAT = 1, GOURAUD = 2 };

inline uint8_t TexelOf(int level, int c, int r) { return (uint8_t)((c * 5 + r * 37 + level * 101 + 1) & 255); }

// Texel of a 16.16 position on a w x h level, repeating in both directions.
inline uint8_t TexelAt(const uint8_t* texels, int log2W, int log2H, uint32_t u, uint32_t v)
{
    // The position is sign-extended before the shift, so negative positions wrap like the rest.
    // For example, u = -0x8000 gives -1, which masks to column 15 on a 16-wide level.
    const int64_t c = ((int64_t)(int32_t)u >> 16) & ((1 << log2W) - 1);
    const int64_t r = ((int64_t)(int32_t)v >> 16) & ((1 << log2H) - 1);
    return texels[(r << log2W) + c];
}

// One pixel as a model sees it: 16.16 texel positions u and v, and the 16.16 light.
struct Sample {
    uint32_t u, v, light;
};

// ---- perspective fillers: 8-bit under the chop word, 16-bit chop until the
// first conversion, default after; a 16-bit conversion floors, 8-bit truncates.
inline std::vector<Sample> PerspFiller(const rendSpanBufFaceState& fs, const rendSpan& sp, int bpp, bool gouraud)
{
    std::vector<Sample> out;
    // While chop is set, every operation goes through the chop-rounded pm operations. A 16-bit
    // span clears it in its first run, and 8-bit spans keep it.
    bool chop = true;
    auto A = [&](float a, float b) { return chop ? pm::Add(a, b) : a + b; };
    auto S = [&](float a, float b) { return chop ? pm::Sub(a, b) : a - b; };
    auto M = [&](float a, float b) { return chop ? pm::Mul(a, b) : a * b; };
    auto D = [&](float a, float b) { return chop ? pm::Div(a, b) : a / b; };
    auto F = [&](int i) { return chop ? pm::FromInt(i) : (float)i; };
    const int mip = fs.mipLevel;
    auto conv = [&](float f) { return bpp == 8 ? pm::Trunc(f) : pm::Floor(f); };
    // The position becomes 16.16 by the depth's conversion, is shifted down to the mip level, and
    // then gets the bias added.
    auto start = [&](float c, int32_t bias) { return (uint32_t)(conv(M(c, 65536.0f)) >> mip) + (uint32_t)bias; };
    const pm::Plan plan = pm::MakePlan(sp.x, sp.count);
    float z = D(1.0f, sp.invZ);
    float u = M(z, sp.uOverZ), v = M(z, sp.vOverZ);
    float endW = 0, endU = 0, endV = 0, runW, runU, runV;
    // runW, runU and runV hold the plane values at the end of the first full run, 16 pixels past
    // the lead run's end or past the span start.
    if (plan.first > 0) {
        endW = A(M(F(plan.first), fs.dInvZdx), sp.invZ);
        endU = A(M(F(plan.first), fs.dUZdx), sp.uOverZ);
        endV = A(M(F(plan.first), fs.dVZdx), sp.vOverZ);
        runW = A(endW, fs.invZdx16);
        runU = A(endU, fs.uZdx16);
        runV = A(endV, fs.vZdx16);
    } else {
        runW = A(sp.invZ, fs.invZdx16);
        runU = A(sp.uOverZ, fs.uZdx16);
        runV = A(sp.vOverZ, fs.vZdx16);
    }
    uint32_t hu = 0, hv = 0;
    bool haveRun = false;
    // Each run divides once at its end, steps from the current position toward it by R, and leaves
    // u and v at that end. hu and hv keep the position one pixel past the run for a single-pixel
    // tail.
    auto run = [&](int n, float R) {
        const float zE = D(1.0f, endW);
        const float uE = M(zE, endU), vE = M(zE, endV);
        uint32_t U, V;
        int32_t du, dv;
        if (bpp == 8) {
            const float r = M(R, 65536.0f);
            U = start(u, fs.uBias);
            V = start(v, fs.vBias);
            du = pm::Trunc(M(S(uE, u), r)) >> mip;
            dv = pm::Trunc(M(S(vE, v), r)) >> mip;
        } else {
            // The u step's argument is computed before chop is cleared, and the v step's after it.
            // This is the order the 16-bit test searches on.
            const float arg = M(M(S(uE, u), R), 65536.0f);
            chop = false;
            du = pm::Floor(arg) >> mip;
            dv = pm::Floor(M(M(S(vE, v), R), 65536.0f)) >> mip;
            // At 16 bits the starts are converted after the switch, so they follow the default
            // word.
            U = start(u, fs.uBias);
            V = start(v, fs.vBias);
        }
        for (int i = 0; i < n; i++)
            out.push_back({U + (uint32_t)i * (uint32_t)du, V + (uint32_t)i * (uint32_t)dv, 0});
        hu = U + (uint32_t)n * (uint32_t)du;
        hv = V + (uint32_t)n * (uint32_t)dv;
        haveRun = true;
        u = uE;
        v = vE;
    };
    if (plan.first > 0)
        run(plan.first, rendRasterTables_aRecip[plan.first]);
    for (int b = 0; b < plan.blocks; b++) {
        endW = runW;
        endU = runU;
        endV = runV;
        // A full run always has 16 pixels, so R is 1/16.
        run(16, 0.0625f);
        runW = A(runW, fs.invZdx16);
        runU = A(runU, fs.uZdx16);
        runV = A(runV, fs.vZdx16);
    }
    // The tail aims at its own last pixel: runW is 16 pixels ahead of the tail's start, so k pixel
    // steps are added and 16 are taken away. For example, tail 11 steps 10 pixels with recip[10].
    if (plan.tail >= 2) {
        const int k = plan.tail - 1;
        endW = A(S(M(F(k), fs.dInvZdx), fs.invZdx16), runW);
        endU = A(S(M(F(k), fs.dUZdx), fs.uZdx16), runU);
        endV = A(S(M(F(k), fs.dVZdx), fs.vZdx16), runV);
        run(plan.tail, rendRasterTables_aRecip[k]);
    } else if (plan.tail == 1) {
        if (!haveRun) {
            hu = start(u, fs.uBias);
            hv = start(v, fs.vBias);
        }
        out.push_back({hu, hv, 0});
    }
    for (int k = 0; k < (int)out.size(); k++) {
        int kk = k;
        // 8-bit full runs light pixel pairs alike, from the even pixel.
        if (gouraud && bpp == 8 && k >= plan.first && k < plan.first + 16 * plan.blocks)
            kk = k - ((k - plan.first) & 1);
        out[k].light = (uint32_t)sp.light + (uint32_t)kk * (uint32_t)sp.lightStep;
    }
    return out;
}

// ---- affine fillers: biased start, steps per pixel.
inline std::vector<Sample> AffineFiller(const rendSpanBufFaceState& fs, const rendSpan& sp, bool biased = true)
{
    std::vector<Sample> out;
    for (int i = 0; i < sp.count; i++) {
        const uint32_t k = (uint32_t)i;
        out.push_back({(uint32_t)sp.u + (biased ? (uint32_t)fs.uBias : 0u) + k * (uint32_t)sp.uStep,
                       (uint32_t)sp.v + (biased ? (uint32_t)fs.vBias : 0u) + k * (uint32_t)sp.vStep,
                       (uint32_t)sp.light + k * (uint32_t)sp.lightStep});
    }
    return out;
}

// ---- perspective keyed loops: default rounding, conversions floor, the last
// run aimed at its own last pixel from W + k dW - 16 dW.
inline std::vector<Sample> PerspKeyed(const rendSpanBufFaceState& fs, const rendSpan& sp)
{
    std::vector<Sample> out;
    const int mip = fs.mipLevel;
    const pm::Plan plan = pm::MakePlan(sp.x, sp.count);
    // Each operation is done in double and then stored as a float. This stands for default-word
    // float arithmetic, and conversions floor.
    auto f = [](double d) { return (float)d; };
    float w = sp.invZ, uz = sp.uOverZ, vz = sp.vOverZ;
    float z = f(1.0 / w);
    float uS = f((double)uz * z), vS = f((double)vz * z);
    uint32_t cu = 0, cv = 0;
    int32_t du = 0, dv = 0;
    bool haveRun = false;
    auto setup = [&](float r) {
        const float zz = f(1.0 / w);
        const float uE = f((double)uz * zz), vE = f((double)vz * zz);
        du = pm::Floor(f((double)f((double)f((double)uE - uS) * r) * 65536.0)) >> mip;
        dv = pm::Floor(f((double)f((double)f((double)vE - vS) * r) * 65536.0)) >> mip;
        cu = (uint32_t)(pm::Floor(f((double)uS * 65536.0)) >> mip) + (uint32_t)fs.uBias;
        cv = (uint32_t)(pm::Floor(f((double)vS * 65536.0)) >> mip) + (uint32_t)fs.vBias;
        uS = uE;
        vS = vE;
    };
    auto draw = [&](int n) {
        for (int i = 0; i < n; i++) {
            out.push_back({cu, cv, 0});
            cu += (uint32_t)du;
            cv += (uint32_t)dv;
        }
        haveRun = true;
    };
    // Unlike PerspFiller, w, uz and vz move along the span and are stepped to each run's end
    // before setup divides there.
    if (plan.first > 0) {
        w = f((double)w + (double)f((double)plan.first * fs.dInvZdx));
        uz = f((double)uz + (double)f((double)plan.first * fs.dUZdx));
        vz = f((double)vz + (double)f((double)plan.first * fs.dVZdx));
        setup(rendRasterTables_aRecip[plan.first]);
        draw(plan.first);
    }
    // From here, w, uz and vz run 16 pixels ahead of the next run's start, which is why the tail
    // takes invZdx16 away.
    w = f((double)w + fs.invZdx16);
    uz = f((double)uz + fs.uZdx16);
    vz = f((double)vz + fs.vZdx16);
    for (int b = 0; b < plan.blocks; b++) {
        setup(0.0625f);
        draw(16);
        w = f((double)w + fs.invZdx16);
        uz = f((double)uz + fs.uZdx16);
        vz = f((double)vz + fs.vZdx16);
    }
    if (plan.tail > 0) {
        const int k = plan.tail - 1;
        if (k > 0) {
            w = f((double)f((double)w + (double)f((double)k * fs.dInvZdx)) - fs.invZdx16);
            uz = f((double)f((double)uz + (double)f((double)k * fs.dUZdx)) - fs.uZdx16);
            vz = f((double)f((double)vz + (double)f((double)k * fs.dVZdx)) - fs.vZdx16);
            setup(rendRasterTables_aRecip[k]);
        } else if (!haveRun) {
            cu = (uint32_t)(pm::Floor(f((double)uS * 65536.0)) >> mip) + (uint32_t)fs.uBias;
            cv = (uint32_t)(pm::Floor(f((double)vS * 65536.0)) >> mip) + (uint32_t)fs.vBias;
        }
        draw(plan.tail);
    }
    // Keyed loops light every pixel on its own, with no pairing.
    for (int k = 0; k < (int)out.size(); k++)
        out[k].light = (uint32_t)sp.light + (uint32_t)k * (uint32_t)sp.lightStep;
    return out;
}

// The colour a texel gets, by depth and lighting, from the encoding tables.
inline uint32_t Colour(int bpp, int lighting, int flatRow, uint8_t t, uint32_t light)
{
    // Gouraud uses the integer part of the light masked to 64 rows, with no clamp: 64.15 wraps to
    // row 0. Unlit always uses row 63.
    const int row = lighting == UNLIT ? 63 : lighting == FLAT ? flatRow : (int)((light >> 16) & 63);
    if (bpp == 16)
        return rendTest_L16(row, t);
    // An unlit 8-bit pixel is the texel itself.
    return lighting == UNLIT ? t : rendTest_L8(row, t);
}

// Depth cell of pixel i of a span.
inline uint16_t DepthCell(float invZ, int32_t step, int i, int shift)
{
    // The depth starts from floor(invZ * 65536) and steps in wrapping 32-bit arithmetic, then is
    // shifted and cut to 16 bits. For example, invZ 0.5, step 100, i 2 and shift 6 give (32768 +
    // 200) >> 6 = 515.
    const int64_t d0 = (int64_t)std::floor((double)invZ * 65536.0);
    const uint32_t d = (uint32_t)d0 + (uint32_t)i * (uint32_t)step;
    return (uint16_t)(d >> shift);
}

// Colour buffer, z-buffer, a texture and the face state on one of its levels.
class Fixture : public rendNoZFixture {
protected:
    rendTestBuffer zbuf;
    rendTestTexture texture;
    // This is the light row FLAT faces use, and both UseLevel and Colour read it.
    int flatRow = 37;
    int log2W = 0, log2H = 0;

    // The real range is half-open, while the integer range includes both lo and hi.
    float RandF(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
    int32_t RandI(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); }

    void SetUp() override
    {
        rendNoZFixture::SetUp();
        UseTarget(160, 24, 8);
    }
    // Colour buffer and z-buffer with pitches wider than their rows.
    void UseCanvas(int width, int height, int bpp, int zShift = 6)
    {
        UseTarget(width, height, bpp);
        zbuf.Init(width, height, 16, width * 2 + 12);
        // The z-buffer goes onto the camera canvas that the depth writers read, with its shift
        // beside it.
        canvas.zBuffer = &zbuf.vb;
        canvas.zShift = zShift;
    }
    // Face state for level 0 of a log2W x log2H texture drawn at mip level mip
    // (coordinates of level 0 are shifted by mip), with its light rows.
    void UseLevel(int lw, int lh, int mip, int lighting, int bpp)
    {
        log2W = lw;
        log2H = lh;
        texture.Init(lw, lh, 1, TexelOf);
        rendSpanBufFaceState& fs = rendRasterSpanBuf_faceState;
        // The face state is reset first, so gradients and fields from an earlier span never carry
        // over. UseGradients must therefore come after this.
        fs = rendSpanBufFaceState{};
        fs.mipLevel = mip;
        fs.texels = texture.levels[0].vb.pixels;
        fs.mipWidthShift = lw;
        fs.mipRowLength = 1 << lw;
        // uMask covers the integer bits of a 16.16 u. vMask covers the row index already shifted
        // by the row length, so a row lands at row * W.
        fs.uMask = (uint32_t)((1 << lw) - 1) << 16;
        fs.vMask = (uint32_t)((1 << lh) - 1) << lw;
        fs.uBias = 0x8000;
        fs.vBias = 0x7fff;
        // Gouraud takes row 0 as its base, since it picks rows from the light.
        const int row = lighting == UNLIT ? 63 : lighting == FLAT ? flatRow : 0;
        // Unlit faces have no 8-bit light row, and only 16-bit faces get a 16-bit one.
        fs.lightRow8 = lighting == UNLIT ? nullptr : faceMap.cmap.aLightLevels + 256 * row;
        fs.lightRow16 = bpp == 16 ? faceMap.cmap.aLightLevels16 + 256 * row : nullptr;
    }
    void UseGradients(float dz, float duz, float dvz)
    {
        rendSpanBufFaceState& fs = rendRasterSpanBuf_faceState;
        fs.dInvZdx = dz;
        fs.dUZdx = duz;
        fs.dVZdx = dvz;
        // The 16-pixel steps are always exactly 16 times the per-pixel ones, as the models assume.
        fs.invZdx16 = 16.0f * dz;
        fs.uZdx16 = 16.0f * duz;
        fs.vZdx16 = 16.0f * dvz;
    }
    static rendSpan PerspSpan(int32_t x, int32_t count, int32_t y, float invZ, float uz, float vz, int32_t light = 0,
                              int32_t lightStep = 0)
    {
        rendSpan s{};
        s.x = x;
        s.count = count;
        s.y = y;
        s.invZ = invZ;
        s.uOverZ = uz;
        s.vOverZ = vz;
        s.light = light;
        s.lightStep = lightStep;
        return s;
    }
    static rendSpan AffineSpan(int32_t x, int32_t count, int32_t y, int32_t u, int32_t du, int32_t v, int32_t dv,
                               int32_t light = 0, int32_t lightStep = 0)
    {
        rendSpan s{};
        s.x = x;
        s.count = count;
        s.y = y;
        s.u = u;
        s.uStep = du;
        s.v = v;
        s.vStep = dv;
        s.light = light;
        s.lightStep = lightStep;
        return s;
    }
    // Fill both buffers with canaries.
    void Canaries(uint32_t colour = 0xab, uint16_t depth = 0x1234)
    {
        const int w = target.vb.format.width, h = target.vb.format.height;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                target.SetPixel(x, y, colour);
                // The z-buffer is filled only if UseCanvas has put one on the canvas.
                if (canvas.zBuffer)
                    zbuf.SetPixel(x, y, depth);
            }
    }
    // Every pixel of the span has the model's colour; every other pixel of
    // the buffer still holds the canary.
    void ExpectPixels(const rendSpan& sp, const std::vector<Sample>& model, int bpp, int lighting, uint32_t canary,
                      const char* what)
    {
        // The model must cover the span exactly. Positions are read with the log2W and log2H of
        // the last UseLevel, so the level must not change between drawing and checking.
        ASSERT_EQ((int)model.size(), sp.count) << what;
        const uint8_t* texels = rendRasterSpanBuf_faceState.texels;
        for (int i = 0; i < sp.count; i++) {
            const uint8_t t = TexelAt(texels, log2W, log2H, model[i].u, model[i].v);
            ASSERT_EQ(Colour(bpp, lighting, flatRow, t, model[i].light), target.Pixel(sp.x + i, sp.y))
                << what << " pixel " << i << " of span x " << sp.x << " count " << sp.count;
        }
        const int w = target.vb.format.width, h = target.vb.format.height;
        for (int y = 0; y < h; y++) {
            for (int x = 0; x < w; x++) {
                // Every pixel off the span's row or outside its x range must still hold the
                // canary.
                if (y != sp.y || x < sp.x || x >= sp.x + sp.count) {
                    ASSERT_EQ(canary, target.Pixel(x, y)) << what << " wrote outside the span at " << x << "," << y;
                }
            }
        }
    }
};

} // namespace rendSpanBufTest
