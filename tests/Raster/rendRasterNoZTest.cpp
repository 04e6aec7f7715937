// The no-z heads against a slow model written from the coverage rule, the side
// walking and row formulas and the pixel tables: untextured and affine heads
// at 8 and 16 bits per pixel, coverage of shared edges, set-up choices (mip
// level, biases, gradient vertices) and the guarded cases.
#include <xmmintrin.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <map>

#include "Render/rendVector.h"
#include "rendRasterNoZTestUtil.h"

namespace {

// ---------------------------------------------------------------------------
// The model.

struct ModelFace {
    // Screen x and y of each corner; the model reads only x and y, and the face's depth is carried
    // separately by minDepth.
    std::vector<rendVector3> verts;
    // Texture coordinates per corner; when empty, Load passes a null pointer and ModelChain leaves
    // u and v at zero.
    std::vector<rendVector2> tex;
    // Light per corner in levels, where 64 levels make one wrap; when empty, the side light stays
    // zero.
    std::vector<float> lights;
    // Nonzero makes the left chain walk to lower indices from the top (dir -1) and the right chain
    // to higher ones; the other winding swaps them, so every row comes out inverted and is
    // dropped.
    int winding = 0;
    // Copied into the face by Load; LevelFor picks the mip level from it, and it is independent of
    // the corners' z.
    float minDepth = 1.0f;
};

// Returns the index of the smallest y, or the largest when bottom is set. The comparison is
// strict, so on a tie the lowest index wins, which is the same vertex MakeFace-style scans pick.
// An empty face yields 0.
int TopOf(const ModelFace& f, bool bottom)
{
    int best = 0;
    for (int i = 1; i < (int)f.verts.size(); i++) {
        if (bottom ? f.verts[i].y > f.verts[best].y : f.verts[i].y < f.verts[best].y)
            best = i;
    }
    return best;
}

// One side's fixed-point values on one row.
struct SideValues {
    // All four values are 16.16 fixed point: x in pixels, u and v in texels, and light with its
    // level in the integer part.
    int32_t x = 0, u = 0, v = 0, light = 0;
};

// Rounds toward minus infinity, not toward zero: -0.5 gives -32768 and 1.25 gives 81920.
int32_t FloorFixed(double v) { return (int32_t)std::floor(v * 65536.0); }

// Values of a chain of sides on every row it covers: the first row of a side
// from the vertex (one-row side) or the prestepped start, then whole steps.
std::map<int, SideValues> ModelChain(const ModelFace& f, int dir)
{
    // Filled from the top vertex to the bottom one; a face whose top and bottom coincide leaves
    // the map empty.
    std::map<int, SideValues> rows;
    int n = (int)f.verts.size();
    int top = TopOf(f, false), bottom = TopOf(f, true);
    int cur = top;
    while (cur != bottom) {
        // The double modulo keeps the index inside 0..n-1 when stepping backwards: from 0 with dir
        // -1 and n = 4 it gives 3.
        int next = ((cur + dir) % n + n) % n;
        const rendVector3 &a = f.verts[cur], &b = f.verts[next];
        // A side covers rows ceil(a.y) up to but not including ceil(b.y): from 2.7 to 5 that is
        // rows 3 and 4. A side inside one row gap covers none and is skipped.
        int ys = (int)std::ceil(a.y), ye = (int)std::ceil(b.y);
        for (int y = ys; y < ye; y++) {
            auto q = [&](double q0, double q1) -> int32_t {
                // A side of exactly one row takes the vertex value with no prestep, as
                // OneRowSideTakesTheVertexValues expects of the walker.
                if (ye - ys == 1)
                    return FloorFixed(q0);
                // The slope is a product with the reciprocal of dy rather than a division, so its
                // rounding follows the walker's bit for bit.
                double dq = (q1 - q0) * (1.0 / ((double)b.y - a.y));
                // Prestep from the vertex down to the first covered row: a vertex at y 2.7 with
                // first row 3 is stepped 0.3 of the slope.
                int32_t start = FloorFixed(q0 + dq * ((double)ys - a.y));
                // The value on a later row is the floored start plus whole floored steps, added in
                // unsigned arithmetic. Rounding error therefore builds up the way it does in the
                // walker instead of being recomputed exactly, and wrap-around stays modular.
                return (int32_t)((uint32_t)start + (uint32_t)(y - ys) * (uint32_t)FloorFixed(dq));
            };
            SideValues s;
            s.x = q(a.x, b.x);
            if (!f.tex.empty()) {
                s.u = q(f.tex[cur].x, f.tex[next].x);
                s.v = q(f.tex[cur].y, f.tex[next].y);
            }
            if (!f.lights.empty())
                s.light = q(f.lights[cur], f.lights[next]);
            // Sides of one chain cover disjoint half-open row ranges, so no row is written twice.
            rows[y] = s;
        }
        cur = next;
    }
    return rows;
}

struct ModelPixel {
    int x, y;
    uint8_t t; // texel
    int g;     // gouraud level
};

// The defaults describe a one-texel level with no texels; the untextured heads use this, so every
// pixel gets texel 0 and only coverage and light are checked.
struct ModelTexLevel {
    const uint8_t* texels = nullptr;
    int width = 1, height = 1, mip = 0;
    // Half a texel in 16.16; ModelBiases replaces it with 0x7fff for a falling coordinate.
    int32_t uBias = 0x8000, vBias = 0x8000;
};

// Floor division for a positive divisor: FloorDiv(-1, 65536) is -1 and FloorDiv(-65536, 65536) is
// also -1, where plain division would give 0 for the first.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Every pixel the face covers, with its texel and gouraud level.
std::vector<ModelPixel> ModelPixels(const ModelFace& f, const ModelTexLevel& lv, int clipW = 64, int clipH = 48)
{
    std::vector<ModelPixel> out;
    // The left chain's direction follows the winding as described at ModelFace; the right chain
    // walks the other way round.
    auto left = ModelChain(f, f.winding ? -1 : +1);
    auto right = ModelChain(f, f.winding ? +1 : -1);
    for (auto& [y, l] : left) {
        // std::map::operator[] inserts zeroed values for a row the right chain lacks, so such a
        // row is measured against x = 0.
        const SideValues& r = right[y];
        // Pixels run from ceil(left x) up to but not including ceil(right x). A left edge at 3.3
        // starts at pixel 4, and a right edge at 50.6 ends after pixel 50; an integral right edge
        // at 20 leaves pixel 20 out.
        int64_t first = FloorDiv((int64_t)l.x + 0xffff, 65536), end = FloorDiv((int64_t)r.x + 0xffff, 65536);
        int64_t count = end - first;
        // Empty and inverted rows draw nothing; with the wrong winding every row is inverted,
        // which is how the opposite winding draws no pixel.
        if (count <= 0)
            continue;
        // p is the 16.16 distance from the left edge to the first pixel, in 0..0xffff. rec is the
        // truncated integer reciprocal of the count: for 3 pixels it is 21845, so a difference of
        // 3.0 (196608) steps by 196608 * 21845 >> 16 = 65535 rather than 65536.
        int64_t p = first * 65536 - l.x, rec = 65536 / count;
        auto step = [&](int32_t a, int32_t b) {
            // The difference wraps in 32 bits first and is widened afterwards; the arithmetic
            // right shift floors negative steps.
            return (int32_t)(((int64_t)(int32_t)((uint32_t)b - (uint32_t)a) * rec) >> 16);
        };
        // The prestep to the first pixel is p times the step, shifted back to 16.16 and added with
        // wrap-around.
        auto start = [&](int32_t a, int32_t d) { return (int32_t)((uint32_t)a + (uint32_t)(int32_t)((p * d) >> 16)); };
        int32_t du0 = step(l.u, r.u), dv0 = step(l.v, r.v), dl = step(l.light, r.light);
        // A light fall smaller than 1310/65536 (about 0.02 level per pixel) is dropped. A fall
        // from 10 to 9.99 over 40 pixels (step about -16) therefore stays at level 10, while 10 to
        // 8 (step -3276) still steps down.
        if (dl < 0 && dl > -1310)
            dl = 0;
        // The mip shift is applied to the prestepped value and to the step, not to the edge
        // values; the bias is then added once, at the start of the row.
        int32_t u = (start(l.u, du0) >> lv.mip) + lv.uBias, v = (start(l.v, dv0) >> lv.mip) + lv.vBias;
        int32_t light = start(l.light, dl);
        for (int64_t k = 0; k < count; k++) {
            // Multiplying the step by k in unsigned arithmetic gives the same bits as adding the
            // step k times, as the head does.
            int32_t uk = (int32_t)((uint32_t)u + (uint32_t)k * (uint32_t)(du0 >> lv.mip));
            int32_t vk = (int32_t)((uint32_t)v + (uint32_t)k * (uint32_t)(dv0 >> lv.mip));
            int32_t lk = (int32_t)((uint32_t)light + (uint32_t)k * (uint32_t)dl);
            // The texel column is floor(u) wrapped into 0..width-1 even for negative u: u = -0.25
            // texel floors to -1, and with width 16 that becomes column 15.
            int64_t col = ((FloorDiv(uk, 65536) % lv.width) + lv.width) % lv.width;
            int64_t row = ((FloorDiv(vk, 65536) % lv.height) + lv.height) % lv.height;
            // Clipping comes after the stepping, so pixels outside the canvas still advance u, v
            // and light for the visible ones. The default limits match the 64 by 48 canvases of
            // these tests.
            if (first + k < 0 || first + k >= clipW || y < 0 || y >= clipH)
                continue;
            // The gouraud level is the integer part of the light taken mod 64, so 66 reads as row
            // 2.
            out.push_back({(int)(first + k), y, lv.texels ? lv.texels[row * lv.width + col] : (uint8_t)0,
                           (lk >> 16) & 63});
        }
    }
    return out;
}

// Pixel tables of the heads.
enum Light { UNLIT, FLAT, GOURAUD };

// At 8 bits the unlit family has no light table. A plain blend lights the texel and then blends it
// with the destination, while a keyed blend blends first and lights the result.
uint32_t AffinePixel8(Light kind, bool blend, bool keyed, uint8_t t, int f, int g, uint8_t dest)
{
    // f is the flat level of the whole face and g the gouraud level of the pixel.
    int row = kind == FLAT ? f : g;
    auto lit = [&](uint8_t i) { return kind == UNLIT ? i : rendTest_L8(row, i); };
    if (!blend)
        return lit(t);
    if (!keyed)
        return rendTest_T(lit(t), dest);
    return lit(rendTest_T(t, dest));
}

// At 16 bits every result goes through a 16-bit light row, with row 63 for unlit. Blending works
// on palette indices: the destination is turned back into an index with rendTest_I before the
// translucency lookup.
uint32_t AffinePixel16(Light kind, bool blend, bool keyed, uint8_t t, int f, int g, uint16_t dest)
{
    int row = kind == UNLIT ? 63 : kind == FLAT ? f : g;
    if (!blend)
        return rendTest_L16(row, t);
    // Only the non-keyed flat blend lights the texel and converts it back to an index before
    // blending; every other blend uses the raw texel.
    uint8_t src = (kind == FLAT && !keyed) ? rendTest_I(rendTest_L16(f, t)) : t;
    return rendTest_L16(row, rendTest_T(src, rendTest_I(dest)));
}

uint32_t SolidPixel8(Light kind, bool blend, uint8_t c, int f, int g, uint8_t dest)
{
    // c is the face's colour index; unlit at 8 bits writes it unchanged.
    uint8_t lit = kind == UNLIT ? c : rendTest_L8(kind == FLAT ? f : g, c);
    return blend ? rendTest_T(lit, dest) : lit;
}

uint32_t SolidPixel16(Light kind, bool blend, uint8_t c, int f, int g, uint16_t dest)
{
    if (!blend)
        return rendTest_L16(kind == UNLIT ? 63 : kind == FLAT ? f : g, c);
    // Before blending, flat lights the colour at its level and the other two families at row 63.
    // After blending, gouraud relights at its pixel level and the others at row 63.
    uint8_t src = rendTest_I(rendTest_L16(kind == FLAT ? f : 63, c));
    return rendTest_L16(kind == GOURAUD ? g : 63, rendTest_T(src, rendTest_I(dest)));
}

// ---------------------------------------------------------------------------
// Heads under test.

typedef void (*HeadFn)(rendDrawFace*, rendCel*);
// Flat heads take the face's light level as an argument instead of reading the corner lights.
typedef void (*LitHeadFn)(rendDrawFace*, rendCel*, float);

// Each entry sets exactly one of head and litHead, and Run calls whichever is set.
struct HeadCase {
    const char* name;
    HeadFn head;
    LitHeadFn litHead;
    Light kind;
    bool blend, keyed;
};

// Grouped in fours per family (unlit, flat, gouraud), each as plain, blend, keyed, keyed blend;
// indices 0, 4 and 8 are the opaque heads used by OpaqueAffineHeadsChooseTheirFiller.
const HeadCase kAffineHeads[] = {
    {"AffineUnlit", rendRasterNoZ_DrawAffineUnlit, nullptr, UNLIT, false, false},
    {"AffineUnlitBlend", rendRasterNoZ_DrawAffineUnlitBlend, nullptr, UNLIT, true, false},
    {"AffineUnlitKeyed", rendRasterNoZ_DrawAffineUnlitKeyed, nullptr, UNLIT, false, true},
    {"AffineUnlitKeyedBlend", rendRasterNoZ_DrawAffineUnlitKeyedBlend, nullptr, UNLIT, true, true},
    {"AffineFlat", nullptr, rendRasterNoZ_DrawAffineFlat, FLAT, false, false},
    {"AffineFlatBlend", nullptr, rendRasterNoZ_DrawAffineFlatBlend, FLAT, true, false},
    {"AffineFlatKeyed", nullptr, rendRasterNoZ_DrawAffineFlatKeyed, FLAT, false, true},
    {"AffineFlatKeyedBlend", nullptr, rendRasterNoZ_DrawAffineFlatKeyedBlend, FLAT, true, true},
    {"AffineGouraud", rendRasterNoZ_DrawAffineGouraud, nullptr, GOURAUD, false, false},
    {"AffineGouraudBlend", rendRasterNoZ_DrawAffineGouraudBlend, nullptr, GOURAUD, true, false},
    {"AffineGouraudKeyed", rendRasterNoZ_DrawAffineGouraudKeyed, nullptr, GOURAUD, false, true},
    {"AffineGouraudKeyedBlend", rendRasterNoZ_DrawAffineGouraudKeyedBlend, nullptr, GOURAUD, true, true},
};

// The untextured heads have no keyed forms, since there is no texel to key on.
const HeadCase kSolidHeads[] = {
    {"SolidUnlit", rendRasterNoZ_DrawSolidUnlit, nullptr, UNLIT, false, false},
    {"SolidUnlitBlend", rendRasterNoZ_DrawSolidUnlitBlend, nullptr, UNLIT, true, false},
    {"SolidFlat", nullptr, rendRasterNoZ_DrawSolidFlat, FLAT, false, false},
    {"SolidFlatBlend", nullptr, rendRasterNoZ_DrawSolidFlatBlend, FLAT, true, false},
    {"SolidGouraud", rendRasterNoZ_DrawSolidGouraud, nullptr, GOURAUD, false, false},
    {"SolidGouraudBlend", rendRasterNoZ_DrawSolidGouraudBlend, nullptr, GOURAUD, true, false},
};

// The factor is zero whenever c + r is a multiple of 9, so the keyed heads find texels to skip;
// other texels vary with column, row and level.
uint8_t TexelOf(int level, int c, int r) { return (uint8_t)(((c * 37 + r * 11 + level * 101) % 251) + (c % 5 == 0 ? 0 : 1)) * ((c + r) % 9 != 0); }

// Names the first pixel where two buffers differ.
::testing::AssertionResult SameBuffer(const rendTestBuffer& expect, const rendTestBuffer& got)
{
    if (expect.store == got.store)
        return ::testing::AssertionSuccess();
    // Used to turn the byte offset of the first difference back into a pixel position for the
    // message.
    int pitch = got.vb.format.pitch, bytes = got.vb.format.colorFormat.bpp / 8;
    for (size_t i = 0; i < got.store.size(); i++) {
        if (expect.store[i] != got.store[i]) {
            int y = (int)(i / pitch), x = (int)(i % pitch) / bytes;
            return ::testing::AssertionFailure() << "first difference at pixel " << x << "," << y << ": expected "
                                                 << expect.Pixel(x, y) << ", got " << got.Pixel(x, y);
        }
    }
    return ::testing::AssertionFailure();
}

class rendRasterNoZTest : public rendNoZFixture {
protected:
    rendTestTexture texture;
    rendDrawFace face{};
    ModelFace model;

    void SetUp() override
    {
        rendNoZFixture::SetUp();
        // LevelFor assumes this texture: two levels, whose sizes are 16 >> mip.
        texture.Init(4, 4, 2, TexelOf);
    }

    void Load(const ModelFace& f)
    {
        // The face points into this member's vectors, so a later Load, or any resizing of them,
        // invalidates the previous face's pointers.
        model = f;
        face = rendDrawFace{};
        face.numVertices = (unsigned)model.verts.size();
        face.aVertices = model.verts.data();
        // An empty coordinate or light list becomes a null pointer, which is how the untextured
        // and unlit cases reach the heads.
        face.aTexVertices = model.tex.empty() ? nullptr : model.tex.data();
        face.aIntensities = model.lights.empty() ? nullptr : model.lights.data();
        face.colormap = &faceMap.cmap;
        face.winding = model.winding;
        face.minDepth = model.minDepth;
        // Top and bottom come from the same TopOf scan the model walks from, so head and model
        // start each chain at the same vertex.
        face.topVertex = TopOf(model, false);
        face.bottomVertex = TopOf(model, true);
    }

    // A random convex face of n corners inside (or around) the canvas, wound so it draws.
    ModelFace RandomFace(int n, float spread)
    {
        ModelFace f;
        float cx = 8 + (float)Rand(48), cy = 6 + (float)Rand(36);
        // Each radius is at least 2 pixels, so the face is never collapsed into a point.
        float rx = 2 + (float)Rand(1000) / 1000.0f * spread, ry = 2 + (float)Rand(1000) / 1000.0f * spread;
        std::vector<float> angles;
        for (int i = 0; i < n; i++)
            angles.push_back((float)Rand(100000) / 100000.0f * 6.2831853f);
        // Ordering the corners by angle around the ellipse keeps the face convex.
        std::sort(angles.begin(), angles.end());
        for (float a : angles) {
            f.verts.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a), 1.0f});
            f.tex.push_back({(float)((int)Rand(8000) - 4000) / 100.0f, (float)((int)Rand(8000) - 4000) / 100.0f});
            f.lights.push_back((float)Rand(7000) / 100.0f);
        }
        f.winding = 1; // angles increase clockwise on screen (y down)
        // Random in 0..30, so it falls on both sides of LevelFor's threshold of 20.
        f.minDepth = (float)Rand(3000) / 100.0f;
        return f;
    }

    ModelTexLevel LevelFor(float minDepth)
    {
        ModelTexLevel lv;
        // Depth 20 still uses level 0; MipLevelByDistanceTable expects the same boundary for a
        // maximum level of 1.
        lv.mip = minDepth <= 20.0f ? 0 : 1; // two levels: the second distance decides
        lv.width = 16 >> lv.mip;
        lv.height = 16 >> lv.mip;
        lv.texels = texture.levels[lv.mip].vb.pixels;
        return lv;
    }

    // Biases from the gradients of a triangle's texture plane.
    void ModelBiases(ModelTexLevel* lv)
    {
        const auto& v = model.verts;
        double dxa = v[0].x - v[2].x, dya = v[0].y - v[2].y, dxb = v[1].x - v[2].x, dyb = v[1].y - v[2].y;
        double det = dya * dxb - dyb * dxa;
        auto bias = [&](double qa, double qb, double qc) {
            double dqa = qa - qc, dqb = qb - qc;
            // Cramer's rule over the two edges from vertex 2 gives the coordinate's x and y
            // gradients. The bias is 0x8000 when the coordinate grows with x, or is constant in x
            // and not falling in y; otherwise it is 0x7fff.
            double dx = (dqb * dya - dqa * dyb) / det, dy = -(dqb * dxa - dqa * dxb) / det;
            return (dx > 0 || (dx == 0 && dy >= 0)) ? 0x8000 : 0x7fff;
        };
        lv->uBias = bias(model.tex[0].x, model.tex[1].x, model.tex[2].x);
        lv->vBias = bias(model.tex[0].y, model.tex[1].y, model.tex[2].y);
    }

    void Run(const HeadCase& h, float light)
    {
        if (h.head)
            h.head(&face, &texture.cel);
        else
            h.litHead(&face, &texture.cel, light);
    }

    void FillRandom()
    {
        // Random destinations make blends depend on what lay underneath and show any pixel written
        // outside the face.
        for (auto& b : target.store)
            b = (uint8_t)rng();
    }
};

TEST_F(rendRasterNoZTest, AffineHeadsMatchTheModelAt8And16Bits)
{
    for (int bpp : {8, 16}) {
        UseTarget(64, 48, bpp);
        for (const HeadCase& h : kAffineHeads) {
            for (int trial = 0; trial < 25; trial++) {
                Load(RandomFace(3, 30.0f));
                float light = (float)Rand(6400) / 100.0f;
                FillRandom();
                std::vector<uint8_t> before = target.store;
                Run(h, light);
                // The copy shares the target's format, but its pixel pointer must be moved to its
                // own store, or SetPixel would write into the target it is compared with.
                rendTestBuffer expect = target;
                expect.store = before;
                expect.vb.pixels = expect.store.data();
                ModelTexLevel lv = LevelFor(model.minDepth);
                ModelBiases(&lv);
                // Lights here stay in 0..63.99, so the flat level is just the floor; clamping is
                // tested separately.
                int f = (int)std::floor(light);
                for (const ModelPixel& p : ModelPixels(model, lv)) {
                    // Keyed heads leave the destination wherever the texel is 0.
                    if (h.keyed && p.t == 0)
                        continue;
                    uint32_t dest = expect.Pixel(p.x, p.y);
                    expect.SetPixel(p.x, p.y,
                                    bpp == 8 ? AffinePixel8(h.kind, h.blend, h.keyed, p.t, f, p.g, (uint8_t)dest)
                                             : AffinePixel16(h.kind, h.blend, h.keyed, p.t, f, p.g, (uint16_t)dest));
                }
                ASSERT_TRUE(SameBuffer(expect, target)) << h.name << " at " << bpp << " bpp, trial " << trial;
            }
        }
    }
}

TEST_F(rendRasterNoZTest, SolidHeadsMatchTheModelAt8And16Bits)
{
    for (int bpp : {8, 16}) {
        UseTarget(64, 48, bpp);
        for (const HeadCase& h : kSolidHeads) {
            for (int trial = 0; trial < 25; trial++) {
                // Three to seven corners; clearing the coordinates makes Load pass no texture
                // vertices, and the model keeps u and v at zero.
                ModelFace f = RandomFace(3 + (int)Rand(5), 40.0f);
                f.tex.clear();
                Load(f);
                texture.cel.color = 0x100 | Rand(256); // only the low byte is the index
                float light = (float)Rand(6400) / 100.0f;
                FillRandom();
                std::vector<uint8_t> before = target.store;
                Run(h, light);
                rendTestBuffer expect = target;
                expect.store = before;
                expect.vb.pixels = expect.store.data();
                // The cast keeps the low byte that the heads use as the colour index.
                uint8_t c = (uint8_t)texture.cel.color;
                int fr = (int)std::floor(light);
                for (const ModelPixel& p : ModelPixels(model, ModelTexLevel{})) {
                    uint32_t dest = expect.Pixel(p.x, p.y);
                    expect.SetPixel(p.x, p.y, bpp == 8 ? SolidPixel8(h.kind, h.blend, c, fr, p.g, (uint8_t)dest)
                                                       : SolidPixel16(h.kind, h.blend, c, fr, p.g, (uint16_t)dest));
                }
                ASSERT_TRUE(SameBuffer(expect, target)) << h.name << " at " << bpp << " bpp, trial " << trial;
            }
        }
    }
}

TEST_F(rendRasterNoZTest, OpaqueAffineRowsAreTheFillers)
{
    rendNoZFaceState& fs = rendRasterNoZ_faceState;
    // The row and its filler are driven directly, with face state set by hand for a 16-texel-wide
    // level and no head run first.
    fs.pTexels = texture.levels[0].vb.pixels;
    fs.texPitch = 16;
    fs.texShift = 4;
    fs.uMask = 15u << 16;
    fs.vMask = 15u << 4;
    fs.mipLevel = 0;
    fs.uBias = 0x8000;
    // Different u and v biases let a swap between them show up in the image.
    fs.vBias = 0x7fff;
    struct Pair {
        rendRasterNoZ_SpanFillFn row, filler;
        int lightRow;
    } pairs[] = {
        {rendRasterNoZ_AffineUnlitSpan8, rendFillNoZ_Span8AffineUnlitW16, 0},
        {rendRasterNoZ_AffineFlatSpan8, rendFillNoZ_Span8AffineFlatW16, 30},
        {rendRasterNoZ_AffineGouraudSpan8, rendFillNoZ_Span8AffineGouraudW16, 0},
    };
    for (const Pair& pr : pairs) {
        fs.pLightRow = faceMap.cmap.aLightLevels + 256 * pr.lightRow;
        for (int trial = 0; trial < 100; trial++) {
            rendWalkEdge l{}, r{};
            // Left edge within 30 pixels and width up to 34 pixels, so each row ends inside the
            // 64-pixel canvas.
            l.x = (int32_t)Rand(30 << 16);
            r.x = l.x + (int32_t)Rand(34 << 16);
            // u and v span about ±128 texels, so rows cross the texture's wrap.
            l.u = (int32_t)(rng() & 0xffffff) - 0x800000;
            r.u = (int32_t)(rng() & 0xffffff) - 0x800000;
            l.v = (int32_t)(rng() & 0xffffff) - 0x800000;
            r.v = (int32_t)(rng() & 0xffffff) - 0x800000;
            l.light = (int32_t)Rand(64 << 16);
            r.light = (int32_t)Rand(64 << 16);
            l.y = r.y = (int)Rand(48);
            FillRandom();
            std::vector<uint8_t> before = target.store;
            pr.row(&l, &r);
            std::vector<uint8_t> viaRow = target.store;
            // The filler draws onto the same destination bytes that the row started from.
            target.store = before;
            pr.filler(&l, &r);
            ASSERT_EQ(viaRow, target.store);
        }
    }
}

// The opaque affine heads store their row routine: the width member of the
// filler group at 8 bits (generic for other widths), the head's own 16-bit row
// at 16 bits whatever the width.
TEST_F(rendRasterNoZTest, OpaqueAffineHeadsChooseTheirFiller)
{
    struct Case {
        int bpp, log2W;
        int head; // index in kAffineHeads
        rendRasterNoZ_SpanFillFn want;
    } cases[] = {
        {8, 4, 0, rendFillNoZ_Span8AffineUnlitW16},   {8, 3, 4, rendFillNoZ_Span8AffineFlatW8},
        {8, 8, 8, rendFillNoZ_Span8AffineGouraudW256}, {8, 2, 0, rendFillNoZ_Span8AffineUnlit},
        {8, 9, 4, rendFillNoZ_Span8AffineFlat},        {8, 6, 8, rendFillNoZ_Span8AffineGouraudW64},
        {16, 4, 0, rendRasterNoZ_AffineUnlitSpan16},   {16, 6, 4, rendRasterNoZ_AffineFlatSpan16},
        {16, 2, 8, rendRasterNoZ_AffineGouraudSpan16},
    };
    for (const Case& c : cases) {
        UseTarget(64, 48, c.bpp);
        texture.Init(c.log2W, 4, 1, TexelOf);
        Load(RandomFace(3, 30.0f));
        // Cleared first, so a head that stores no routine fails the comparison instead of passing
        // on a stale value.
        rendRasterNoZ_pSpanFill = nullptr;
        Run(kAffineHeads[c.head], 20.0f);
        EXPECT_EQ(rendRasterNoZ_pSpanFill, c.want) << kAffineHeads[c.head].name << " " << c.bpp << " " << c.log2W;
    }
}

TEST_F(rendRasterNoZTest, FanOfFacesTilesTheRectangleOnce)
{
    // Translucency that counts: every write adds one to the destination.
    for (int a = 0; a < 256; a++)
        for (int b = 0; b < 256; b++)
            paletteMap.cmap.aTranslucency[a * 256 + b] = (uint8_t)(b + 1);
    UseTarget(64, 48, 8);
    // The corners are off the pixel grid, so coverage is decided by the ceil rule on both axes.
    const float x0 = 3.3f, y0 = 2.7f, x1 = 50.6f, y1 = 40.2f;
    // Ring points on the rectangle's border, with a few on exact integers.
    std::vector<rendVector3> ring = {{x0, y0, 1},    {20.0f, y0, 1}, {33.75f, y0, 1}, {x1, y0, 1},
                                     {x1, 17.0f, 1}, {x1, y1, 1},    {27.5f, y1, 1},  {x0, y1, 1},
                                     {x0, 30.25f, 1}, {x0, 11.0f, 1}};
    const rendVector3 hub = {21.37f, 19.81f, 1};
    int drawnFaces = 0;
    for (size_t i = 0; i < ring.size(); i++) {
        ModelFace f;
        f.verts = {hub, ring[i], ring[(i + 1) % ring.size()]};
        // Each triangle is drawn with both windings; the inverted one has only empty rows and must
        // leave the buffer alone.
        for (int winding : {0, 1}) {
            f.winding = winding;
            Load(f);
            std::vector<uint8_t> before = target.store;
            rendRasterNoZ_DrawSolidUnlitBlend(&face, &texture.cel);
            if (before != target.store)
                drawnFaces++;
        }
    }
    EXPECT_EQ((int)ring.size(), drawnFaces) << "each triangle draws with exactly one winding";
    for (int y = 0; y < 48; y++) {
        for (int x = 0; x < 64; x++) {
            // ceil(3.3) = 4 through ceil(50.6) - 1 = 50 across, and ceil(2.7) = 3 through
            // ceil(40.2) - 1 = 40 down.
            bool inside = x >= 4 && x < 51 && y >= 3 && y < 41;
            ASSERT_EQ(inside ? 1u : 0u, target.Pixel(x, y)) << "pixel " << x << "," << y;
        }
    }
}

TEST_F(rendRasterNoZTest, CoverageOfIntegralEdgesAndThinFaces)
{
    UseTarget(64, 48, 8);
    texture.cel.color = 9;
    auto coverage = [&](std::vector<rendVector3> verts, int winding) {
        ModelFace f;
        f.verts = verts;
        f.winding = winding;
        Load(f);
        // Cleared before each face, so a result holds only the pixels of that face, listed in
        // row-major order.
        std::fill(target.store.begin(), target.store.end(), 0);
        rendRasterNoZ_DrawSolidUnlit(&face, &texture.cel);
        std::vector<std::pair<int, int>> pixels;
        for (int y = 0; y < 48; y++)
            for (int x = 0; x < 64; x++)
                if (target.Pixel(x, y) == 9)
                    pixels.push_back({x, y});
        return pixels;
    };
    // Integral square: top and left edges drawn, bottom and right not.
    auto square = coverage({{10, 5, 1}, {10, 15, 1}, {20, 15, 1}, {20, 5, 1}}, 0);
    // Rows 5 to 14 and columns 10 to 19: ten by ten.
    ASSERT_EQ(100u, square.size());
    EXPECT_EQ(std::make_pair(10, 5), square.front());
    EXPECT_EQ(std::make_pair(19, 14), square.back());
    // The opposite winding draws nothing.
    EXPECT_TRUE(coverage({{10, 5, 1}, {10, 15, 1}, {20, 15, 1}, {20, 5, 1}}, 1).empty());
    // Flatter than one row.
    EXPECT_TRUE(coverage({{10, 5.2f, 1}, {10, 5.9f, 1}, {20, 5.5f, 1}}, 0).empty());
    // A horizontal top edge: the first side from the top is empty and skipped.
    auto flatTop = coverage({{10, 5, 1}, {15, 9, 1}, {20, 5, 1}}, 0);
    // Corners 0 and 2 share the top y, and TopOf picks corner 0, whose first side in this winding
    // is the horizontal one.
    EXPECT_FALSE(flatTop.empty());
    EXPECT_EQ(5, flatTop.front().second);
    // Left and right sides meeting on a row draw nothing there.
    auto spike = coverage({{15, 5, 1}, {10, 10, 1}, {15, 15, 1}, {20, 10, 1}}, 0);
    // At the top corner the left and right x are equal, so that row holds no pixel.
    EXPECT_TRUE(std::none_of(spike.begin(), spike.end(), [](auto p) { return p.second == 5; }));
}

TEST_F(rendRasterNoZTest, OneRowSideTakesTheVertexValues)
{
    rendNoZFaceState& fs = rendRasterNoZ_faceState;
    std::vector<rendVector3> verts = {{10.5f, 3.2f, 1}, {12.25f, 4.5f, 1}, {30, 20, 1}};
    std::vector<rendVector2> tex = {{1.5f, 2.5f}, {7, 8}, {0, 0}};
    std::vector<float> lights = {12.75f, 3, 3};
    // The face state is set by hand so the side walker runs alone, with no head.
    fs.nVerts = 3;
    fs.pVerts = verts.data();
    fs.pTexVerts = tex.data();
    fs.pLights = lights.data();
    fs.topVertex = 0;
    fs.bottomVertex = 2;
    rendWalkEdge e{};
    // The side starts at vertex 0 and, walked with +1, ends at vertex 1: from y 3.2 to 4.5 it
    // covers only row 4.
    e.endVertex = 0;
    // Preset so the check below shows that a one-row side leaves the old step in place.
    e.xStep = 1234;
    ASSERT_EQ(0, rendRasterNoZ_NextSide(&e, +1, RENDRASTERNOZ_STEP_TEX | RENDRASTERNOZ_STEP_LIGHT));
    EXPECT_EQ(4, e.y);
    EXPECT_EQ(1, e.rowsLeft);
    EXPECT_EQ((int32_t)(10.5 * 65536), e.x);
    EXPECT_EQ(1234, e.xStep); // a one-row side keeps its steps
    EXPECT_EQ((int32_t)(1.5 * 65536), e.u);
    EXPECT_EQ((int32_t)(2.5 * 65536), e.v);
    EXPECT_EQ((int32_t)(12.75 * 65536), e.light);
    EXPECT_EQ(1, e.endVertex);
}

TEST_F(rendRasterNoZTest, PointsAndWireframe)
{
    for (int bpp : {8, 16}) {
        UseTarget(64, 48, bpp);
        texture.cel.color = 0x42;
        ModelFace f;
        // Each point lands on the pixel of its truncated coordinates: 10.9 gives column 10 and
        // 20.7 gives row 20.
        f.verts = {{10.9f, 3.0f, 1}, {40.2f, 20.7f, 1}, {5.0f, 30.0f, 1}};
        Load(f);
        rendRasterNoZ_DrawPoints(&face, &texture.cel);
        // At 16 bits the colour index is written through light row 63.
        uint32_t pen = bpp == 8 ? 0x42u : rendTest_L16(63, 0x42);
        EXPECT_EQ(pen, target.Pixel(10, 3));
        EXPECT_EQ(pen, target.Pixel(40, 20));
        EXPECT_EQ(pen, target.Pixel(5, 30));
    }
    // The wireframe reuses the colour 0x42 set above, at 8 bits.
    UseTarget(64, 48, 8);
    ModelFace f;
    f.verts = {{10, 10, 1}, {30, 10, 1}, {10, 30, 1}};
    Load(f);
    rendRasterNoZ_DrawWireframe(&face, &texture.cel);
    EXPECT_EQ(0x42u, target.Pixel(20, 10)); // 0 -> 1
    EXPECT_EQ(0x42u, target.Pixel(20, 20)); // 1 -> 2
    EXPECT_EQ(0x42u, target.Pixel(10, 20)); // the closing line 2 -> 0
}

TEST_F(rendRasterNoZTest, FlatLevelIsFlooredAndClampedGouraudWraps)
{
    UseTarget(64, 48, 16);
    texture.cel.color = 7;
    ModelFace f;
    f.verts = {{10, 5, 1}, {10, 15, 1}, {20, 15, 1}, {20, 5, 1}};
    Load(f);
    struct Case {
        float light;
        int row;
    } cases[] = {{62.7f, 62}, {0.0f, 0}, {63.0f, 63}, {70.0f, 63}, {1e9f, 63}, {-4.5f, 0}, {NAN, 0}};
    for (const Case& c : cases) {
        rendRasterNoZ_DrawSolidFlat(&face, &texture.cel, c.light);
        EXPECT_EQ(rendTest_L16(c.row, 7), target.Pixel(12, 8)) << c.light;
        // With a texture on the cel and every corner at (0, 0), each pixel reads texel 0 of level
        // 0, so the check isolates the light row.
        texture.cel.texture = &texture.tex;
        ModelFace tf = f;
        tf.tex = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
        Load(tf);
        rendRasterNoZ_DrawAffineFlat(&face, &texture.cel, c.light);
        EXPECT_EQ(rendTest_L16(c.row, texture.levels[0].vb.pixels[0]), target.Pixel(12, 8)) << c.light;
        // Back to the untextured face before the next solid case.
        Load(f);
    }
    // Gouraud keeps the wrap: level 66 is row 2.
    f.lights = {66, 66, 66, 66};
    Load(f);
    rendRasterNoZ_DrawSolidGouraud(&face, &texture.cel);
    EXPECT_EQ(rendTest_L16(2, 7), target.Pixel(12, 8));
}

TEST_F(rendRasterNoZTest, SmallLightFallIsDrawnAtTheStartLevel)
{
    UseTarget(64, 48, 16);
    texture.cel.color = 3;
    ModelFace f;
    // A 40 by 4 rectangle whose light falls only along x, so each row sees the same horizontal
    // step.
    f.verts = {{0, 0, 1}, {0, 4, 1}, {40, 4, 1}, {40, 0, 1}};
    f.lights = {10.0f, 10.0f, 9.99f, 9.99f};
    Load(f);
    rendRasterNoZ_DrawSolidGouraud(&face, &texture.cel);
    for (int x = 0; x < 40; x++)
        ASSERT_EQ(rendTest_L16(10, 3), target.Pixel(x, 1)) << x;
    // A steeper fall steps down.
    f.lights = {10.0f, 10.0f, 8.0f, 8.0f};
    Load(f);
    rendRasterNoZ_DrawSolidGouraud(&face, &texture.cel);
    EXPECT_EQ(rendTest_L16(8, 3), target.Pixel(39, 1));
}

TEST_F(rendRasterNoZTest, MipLevelByDistanceTable)
{
    rendNoZFaceState& fs = rendRasterNoZ_faceState;
    // Corners and coordinates are set by hand; only the distance, the scale and the maximum level
    // vary across cases.
    std::vector<rendVector3> verts = {{0, 0, 1}, {10, 0, 1}, {0, 10, 1}};
    std::vector<rendVector2> tex = {{0, 0}, {1, 0}, {0, 1}};
    fs.nVerts = 3;
    fs.pVerts = verts.data();
    fs.pTexVerts = tex.data();
    struct Case {
        int maxMip;
        float depth, scale;
        int level;
    } cases[] = {
        {0, 500, 1, 0},   {1, 5, 1, 0},    {1, 15, 1, 0},   {1, 20, 1, 0},  {1, 20.5f, 1, 1},
        {2, 10, 1, 0},    {2, 10.5f, 1, 1}, {2, 20, 1, 1},  {2, 21, 1, 2},  {2, 500, 1, 2},
        {3, 10, 1, 0},    {3, 20, 1, 1},   {3, 40, 1, 2},   {3, 41, 1, 3},  {3, 12, 2, 2},
        {3, 500, 0, 0},
    };
    // The expected levels step past depths 10, 20 and 40 (only past 20 when the maximum is 1),
    // capped at the maximum, with the depth multiplied by the scale: 12 at scale 2 acts like 24
    // and lands on level 2, and scale 0 stays at level 0.
    for (const Case& c : cases) {
        fs.maxMipLevel = c.maxMip;
        rendCamera_SetMipScale(c.scale);
        rendRasterNoZ_SetupTexAffine(c.depth);
        EXPECT_EQ(c.level, fs.mipLevel) << c.maxMip << " " << c.depth << " " << c.scale;
    }
}

TEST_F(rendRasterNoZTest, BiasesFollowTheTextureGradients)
{
    rendNoZFaceState& fs = rendRasterNoZ_faceState;
    fs.maxMipLevel = 0;
    // Vertex 1 lies along x from vertex 0 and vertex 2 along y, so the cases can set each gradient
    // direction on its own.
    std::vector<rendVector3> verts = {{0, 0, 1}, {10, 0, 1}, {0, 10, 1}};
    struct Case {
        std::vector<rendVector2> tex;
        int32_t uBias, vBias;
    } cases[] = {
        {{{0, 0}, {5, 0}, {0, 5}}, 0x8000, 0x8000},   // both grow right / down
        {{{5, 0}, {0, 0}, {5, 5}}, 0x7fff, 0x8000},   // u falls to the right
        {{{0, 5}, {0, 5}, {0, 0}}, 0x8000, 0x7fff},   // constant u; v falls downward
        {{{0, 0}, {0, 0}, {0, 0}}, 0x8000, 0x8000},   // constant everywhere
        {{{3, 0}, {3, 0}, {-2, 0}}, 0x7fff, 0x8000},  // u constant along x, falling downward
    };
    fs.nVerts = 3;
    fs.pVerts = verts.data();
    for (const Case& c : cases) {
        fs.pTexVerts = c.tex.data();
        rendRasterNoZ_SetupTexAffine(1.0f);
        EXPECT_EQ(c.uBias, fs.uBias);
        EXPECT_EQ(c.vBias, fs.vBias);
    }
    // A half-texel u: the bias picks the higher texel growing, the lower falling.
    UseTarget(64, 48, 8);
    rendTestTexture strip;
    // Eight texels wide and one high, valued 10 plus the column.
    strip.Init(3, 0, 1, [](int, int c, int) { return (uint8_t)(10 + c); });
    ModelFace f;
    f.verts = {{0, 0, 1}, {0, 2, 1}, {8, 2, 1}, {8, 0, 1}};
    // u runs from 0.5 to 8.5 over 8 pixels, one texel per pixel; the first pixel samples u 0.5,
    // and the growing bias of 0x8000 brings it to 1.0, which is texel 1.
    f.tex = {{0.5f, 0}, {0.5f, 0}, {8.5f, 0}, {8.5f, 0}};
    Load(f);
    rendRasterNoZ_DrawAffineUnlit(&face, &strip.cel);
    EXPECT_EQ(11u, target.Pixel(0, 0)); // 0.5 + 0.5 -> texel 1
    // Reversed, u falls, so the bias is 0x7fff: 8.5 plus just under half a texel floors to 8,
    // which wraps to column 0 of the 8-wide strip.
    f.tex = {{8.5f, 0}, {8.5f, 0}, {0.5f, 0}, {0.5f, 0}};
    Load(f);
    rendRasterNoZ_DrawAffineUnlit(&face, &strip.cel);
    EXPECT_EQ(10u + 0, target.Pixel(0, 0) - 0) << "8.5 + 0x7fff/65536 wraps to texel 0";
}

TEST_F(rendRasterNoZTest, GradientVertexOfNeighbouringTopAndBottom)
{
    rendNoZFaceState& fs = rendRasterNoZ_faceState;
    fs.maxMipLevel = 0;
    // Top 0 and bottom 1 are neighbours: the chain 3, 2 is searched.
    std::vector<rendVector3> verts = {{10, 0, 1}, {10, 20, 1}, {25, 5, 1}, {0, 15, 1}};
    // u is 0 at corners 0 and 1 and 10 at corners 2 and 3, so the bias depends on which side
    // corner is used: vertex 2 at x 25 makes u grow to the right (0x8000), and vertex 3 at x 0
    // makes it fall (0x7fff).
    std::vector<rendVector2> tex = {{0, 0}, {0, 0}, {10, 0}, {10, 0}};
    fs.nVerts = 4;
    fs.pVerts = verts.data();
    fs.pTexVerts = tex.data();
    fs.topVertex = 0;
    fs.bottomVertex = 1;
    rendRasterNoZ_SetupTexAffine(1.0f);
    EXPECT_EQ(0x8000, fs.uBias) << "vertex 2 lies farther from the middle";
    // Both side corners are now 15 pixels from x 10, and vertex 3 is kept, so u falls to the
    // right.
    verts[3].x = -5; // a tie: the first visited (3) stays
    rendRasterNoZ_SetupTexAffine(1.0f);
    EXPECT_EQ(0x7fff, fs.uBias);
    // A triangle uses 0, 1, 2 whatever its top.
    std::vector<rendVector3> tri = {{0, 10, 1}, {10, 10, 1}, {0, 0, 1}};
    // With corners 0, 1 and 2, u grows from 0 to 4 along x, so the bias is 0x8000 even though the
    // top is vertex 2.
    std::vector<rendVector2> triTex = {{0, 0}, {4, 0}, {0, 0}};
    fs.nVerts = 3;
    fs.pVerts = tri.data();
    fs.pTexVerts = triTex.data();
    fs.topVertex = 2;
    fs.bottomVertex = 0;
    rendRasterNoZ_SetupTexAffine(1.0f);
    EXPECT_EQ(0x8000, fs.uBias);
}

TEST_F(rendRasterNoZTest, PerspectiveSetupRefusesDegenerateFaces)
{
    rendNoZFaceState& fs = rendRasterNoZ_faceState;
    fs.maxMipLevel = 0;
    std::vector<rendVector2> tex = {{0, 0}, {8, 0}, {0, 8}};
    fs.nVerts = 3;
    fs.pTexVerts = tex.data();
    // 1/z is 0.5, 0.5 and 0.25. Equal along x, so dInvZdX is 0; falling by 0.25 over 10 rows gives
    // -0.025; and u/z rises from 0 to 8 * 0.5 = 4 over 10 pixels, giving 0.4.
    std::vector<rendVector3> good = {{0, 0, 2}, {10, 0, 2}, {0, 10, 4}};
    fs.pVerts = good.data();
    ASSERT_EQ(1, rendRasterNoZ_SetupTexPersp(1.0f));
    EXPECT_FLOAT_EQ(0.0f, fs.dInvZdX);
    EXPECT_FLOAT_EQ(-0.025f, fs.dInvZdY);
    EXPECT_FLOAT_EQ(0.4f, fs.dUOverZdX);
    std::vector<rendVector3> collinear = {{0, 0, 2}, {5, 5, 2}, {10, 10, 2}};
    fs.pVerts = collinear.data();
    // Collinear corners leave a zero determinant, and the set-up returns 0.
    EXPECT_EQ(0, rendRasterNoZ_SetupTexPersp(1.0f));
    std::vector<rendVector3> zeroDepth = {{0, 0, 0}, {10, 0, 2}, {0, 10, 2}};
    fs.pVerts = zeroDepth.data();
    // A corner at depth 0 is refused as well.
    EXPECT_EQ(0, rendRasterNoZ_SetupTexPersp(1.0f));
}

TEST_F(rendRasterNoZTest, MissingTablesDrawNothing)
{
    ModelFace f;
    f.verts = {{10, 5, 1}, {10, 15, 1}, {20, 15, 1}, {20, 5, 1}};
    f.tex = {{0, 0}, {0, 8}, {8, 8}, {8, 0}};
    f.lights = {10, 20, 30, 40};
    // Runs every affine, solid, point and wireframe head on the same square.
    auto drawAll = [&]() {
        Load(f);
        for (const HeadCase& h : kAffineHeads)
            Run(h, 20.0f);
        ModelFace s = f;
        s.tex.clear();
        Load(s);
        for (const HeadCase& h : kSolidHeads)
            Run(h, 20.0f);
        rendRasterNoZ_DrawPoints(&face, &texture.cel);
        rendRasterNoZ_DrawWireframe(&face, &texture.cel);
    };
    // The check passes only if every byte of the buffer is still 0.
    auto untouched = [&]() { return std::all_of(target.store.begin(), target.store.end(), [](uint8_t b) { return b == 0; }); };
    // 16 bits without 16-bit tables.
    faceMap.Init(false, true);
    UseTarget(64, 48, 16);
    drawAll();
    EXPECT_TRUE(untouched());
    // Translucent heads without a translucency table, or without a palette colormap.
    faceMap.Init(true, true);
    // Per the comment above, the face colormap regains its tables while the palette colormap loses
    // translucency, so only the blending heads are run.
    paletteMap.Init(true, false);
    for (int bpp : {8, 16}) {
        UseTarget(64, 48, bpp);
        Load(f);
        for (const HeadCase& h : kAffineHeads) {
            if (h.blend)
                Run(h, 20.0f);
        }
        ModelFace s = f;
        s.tex.clear();
        Load(s);
        rendRasterNoZ_DrawSolidUnlitBlend(&face, &texture.cel);
        rendRasterNoZ_DrawSolidFlatBlend(&face, &texture.cel, 3.0f);
        rendRasterNoZ_DrawSolidGouraudBlend(&face, &texture.cel);
        EXPECT_TRUE(untouched()) << bpp;
    }
    paletteMap.Init();
    // With no palette colormap at all, an 8-bit blend has no translucency table to read.
    rendColormap_pPalette = nullptr;
    UseTarget(64, 48, 8);
    Load(f);
    rendRasterNoZ_DrawAffineFlatBlend(&face, &texture.cel, 3.0f);
    EXPECT_TRUE(untouched());
    // 16-bit translucency without the colour-to-index table.
    rendColormap_pPalette = &paletteMap.cmap;
    // 16-bit blending turns destinations back into indices, so without this table the blend heads
    // draw nothing.
    faceMap.cmap.aRgbToIndex = nullptr;
    UseTarget(64, 48, 16);
    Load(f);
    rendRasterNoZ_DrawAffineGouraudKeyedBlend(&face, &texture.cel);
    rendRasterNoZ_DrawAffineFlatBlend(&face, &texture.cel, 3.0f);
    EXPECT_TRUE(untouched());
    // No colormap at all, and a colour depth the path does not draw.
    faceMap.Init();
    // A face with no colormap draws nothing at any depth.
    face.colormap = nullptr;
    rendRasterNoZ_DrawAffineUnlit(&face, &texture.cel);
    rendRasterNoZ_DrawSolidFlat(&face, &texture.cel, 3.0f);
    EXPECT_TRUE(untouched());
    UseTarget(64, 48, 16);
    // A depth of 24 bits per pixel is refused by every head.
    target.vb.format.colorFormat.bpp = 24;
    drawAll();
    EXPECT_TRUE(untouched());
}

TEST_F(rendRasterNoZTest, FacesReachingPastTheCanvasStayInside)
{
    for (int bpp : {8, 16}) {
        UseTarget(64, 48, bpp);
        ModelFace f;
        // The corners reach past all four sides of the canvas, so every row is clipped at both
        // ends.
        f.verts = {{-30.5f, -7.25f, 1}, {-12, 80, 1}, {150.75f, 60.5f, 1}, {90, -20, 1}};
        f.tex = {{0, 0}, {0, 30}, {30, 30}, {30, 0}};
        f.lights = {1, 20, 40, 60};
        f.winding = 0;
        Load(f);
        std::fill(target.store.begin(), target.store.end(), 0xcc);
        rendRasterNoZ_DrawAffineGouraud(&face, &texture.cel);
        rendRasterNoZ_DrawSolidFlat(&face, &texture.cel, 5.0f);
        // The whole visible area is drawn, the pitch padding is not.
        size_t rowBytes = 64 * (bpp / 8);
        for (size_t i = 0; i < target.store.size(); i++) {
            size_t col = i % target.vb.format.pitch;
            // Bytes past each row's 64 pixels, and anything past the 48 rows, keep their fill
            // value.
            if (col >= rowBytes || i >= (size_t)target.vb.format.pitch * 48) {
                ASSERT_EQ(0xcc, target.store[i]) << "byte " << i;
            }
        }
        // Both opposite corners of the canvas are covered.
        EXPECT_NE(0xccu, target.Pixel(0, 0) & 0xff);
        EXPECT_NE(0xccu, target.Pixel(63, 47) & 0xff);
    }
    // Coordinates beyond what 16.16 can hold are refused.
    ModelFace huge;
    // A y of 40000 is beyond the 32767 that a 16.16 value can hold, so the face is refused.
    huge.verts = {{0, 0, 1}, {0, 40000, 1}, {10, 10, 1}};
    Load(huge);
    std::fill(target.store.begin(), target.store.end(), 0);
    rendRasterNoZ_DrawSolidUnlit(&face, &texture.cel);
    EXPECT_TRUE(std::all_of(target.store.begin(), target.store.end(), [](uint8_t b) { return b == 0; }));
}

TEST_F(rendRasterNoZTest, HeadsLeaveTheDefaultRoundingInForce)
{
    // Read once, before any head, and compared after each depth's pass.
    const unsigned before = _mm_getcsr();
    for (int bpp : {8, 16}) {
        UseTarget(64, 48, bpp);
        Load(RandomFace(5, 20.0f));
        for (const HeadCase& h : kAffineHeads)
            Run(h, 12.5f);
        for (const HeadCase& h : kSolidHeads)
            Run(h, 12.5f);
        ModelFace empty;
        // Flatter than one row, so this head returns without a row; the rounding must still be the
        // same afterwards.
        empty.verts = {{10, 5.2f, 1}, {10, 5.9f, 1}, {20, 5.5f, 1}};
        Load(empty);
        rendRasterNoZ_DrawSolidGouraud(&face, &texture.cel);
        EXPECT_EQ(before, _mm_getcsr());
    }
}

} // namespace
