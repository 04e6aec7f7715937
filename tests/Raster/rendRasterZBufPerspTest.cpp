// The perspective z-buffer heads: whole faces against a model of the side walk
// and of the row forms (fillers at depth shift 6, the heads' own rows
// otherwise and for every blend and key form), coverage edge cases, the
// filler choice, depth ordering, and the faces that must draw nothing: off
// the canvas cap, left of the buffer, degenerate, or without their tables.
#include "rendRasterZBufPerspTestUtil.h"

using namespace zbp;

namespace {

typedef void (*HeadFn)(rendDrawFace*, rendCel*, float);

template <void (*F)(rendDrawFace*, rendCel*)>
void NoLight(rendDrawFace* f, rendCel* c, float) { F(f, c); }

// light and form choose the model's variant. The table keeps the order light * 4 + form, which the
// tests rely on when they index kHeads directly.
struct Head {
    const char* name;
    HeadFn fn;
    int light;
    int form;
};

const Head kHeads[] = {
    {"unlit", NoLight<rendRasterZBuf_DrawPerspUnlit>, UNLIT, OPAQUE},
    {"unlit blend", NoLight<rendRasterZBuf_DrawPerspUnlitBlend>, UNLIT, BLEND},
    {"unlit keyed", NoLight<rendRasterZBuf_DrawPerspUnlitKeyed>, UNLIT, KEYED},
    {"unlit keyed blend", NoLight<rendRasterZBuf_DrawPerspUnlitKeyedBlend>, UNLIT, KEYED_BLEND},
    {"flat", rendRasterZBuf_DrawPerspFlat, FLAT, OPAQUE},
    {"flat blend", rendRasterZBuf_DrawPerspFlatBlend, FLAT, BLEND},
    {"flat keyed", rendRasterZBuf_DrawPerspFlatKeyed, FLAT, KEYED},
    {"flat keyed blend", rendRasterZBuf_DrawPerspFlatKeyedBlend, FLAT, KEYED_BLEND},
    {"gouraud", NoLight<rendRasterZBuf_DrawPerspGouraud>, GOURAUD, OPAQUE},
    {"gouraud blend", NoLight<rendRasterZBuf_DrawPerspGouraudBlend>, GOURAUD, BLEND},
    {"gouraud keyed", NoLight<rendRasterZBuf_DrawPerspGouraudKeyed>, GOURAUD, KEYED},
    {"gouraud keyed blend", NoLight<rendRasterZBuf_DrawPerspGouraudKeyedBlend>, GOURAUD, KEYED_BLEND},
};

// A polygon and its pools.
struct Poly {
    // The face holds raw data() pointers into these vectors, so Finish must run again whenever a
    // vector is replaced or resized.
    std::vector<rendVector3> v;
    std::vector<rendVector2> t;
    std::vector<float> light;
    rendDrawFace face{};

    // Recomputes the top vertex (least y), the bottom vertex (greatest y) and the least depth. On
    // ties the strict comparisons keep the earliest index.
    void Finish(rendColormap* cmap, int winding)
    {
        face = rendDrawFace{};
        face.numVertices = (unsigned)v.size();
        face.aVertices = v.data();
        face.aTexVertices = t.data();
        face.aIntensities = light.data();
        face.colormap = cmap;
        face.winding = winding;
        face.geometryMode = 4;
        face.textureMode = 1;
        int top = 0, bottom = 0;
        float minDepth = v[0].z;
        for (size_t i = 1; i < v.size(); i++) {
            if (v[i].y < v[(size_t)top].y)
                top = (int)i;
            if (v[i].y > v[(size_t)bottom].y)
                bottom = (int)i;
            minDepth = std::min(minDepth, v[i].z);
        }
        face.topVertex = top;
        face.bottomVertex = bottom;
        face.minDepth = minDepth;
    }
};

// The side walk of the perspective heads, from its rules.
struct EdgeModel {
    rendWalkEdge e{};

    // Moves the side from e.endVertex one vertex at a time in direction dir, wrapping the index at
    // both ends. Sides that cross no row centre are skipped. Returns true once the bottom vertex
    // is reached, which ends the face.
    bool Next(const Poly& p, int dir, bool left, bool gouraud)
    {
        const rendZBufFaceState& st = rendRasterZBuf_faceState;
        const int n = (int)p.v.size();
        int a = e.endVertex, c;
        int32_t ya, rows;
        for (;;) {
            if (a == p.face.bottomVertex)
                return true;
            c = a + dir < 0 ? n - 1 : a + dir > n - 1 ? 0 : a + dir;
            ya = (int32_t)std::ceil(p.v[(size_t)a].y);
            // For example, a.y = 10.2 and c.y = 12.7 give ya = 11 and rows = 13 - 11 = 2. The
            // pre-step dy below is then 0.8.
            rows = (int32_t)std::ceil(p.v[(size_t)c].y) - ya;
            if (rows > 0)
                break;
            a = c;
        }
        const rendVector3 A = p.v[(size_t)a], C = p.v[(size_t)c];
        e.y = ya;
        e.rowsLeft = rows;
        const float dy = (float)ya - A.y;
        float xOff = 0.0f;
        // A one-row side takes x and light at vertex A itself, without the pre-step. Its steps are
        // never used, because the side runs out after that row.
        if (rows == 1) {
            e.x = FloorI(A.x * 65536.0f);
            if (gouraud)
                e.light = FloorI(p.light[(size_t)a] * 65536.0f);
        } else {
            const float slope = (C.x - A.x) / (C.y - A.y);
            e.xStep = FloorI(slope * 65536.0f);
            const float xs = A.x + slope * dy;
            e.x = FloorI(xs * 65536.0f);
            xOff = xs - A.x;
            if (gouraud) {
                const float ls = (p.light[(size_t)c] - p.light[(size_t)a]) / (C.y - A.y);
                e.lightStep = FloorI(ls * 65536.0f);
                e.light = FloorI((p.light[(size_t)a] + ls * dy) * 65536.0f);
            }
            if (left) {
                // One row down the side moves x by slope, so the left side's per-row step is the y
                // gradient plus slope times the x gradient.
                e.invZStep = st.dInvZdY + slope * st.dInvZdX;
                e.uOverZStep = st.dUOverZdY + slope * st.dUOverZdX;
                e.vOverZStep = st.dVOverZdY + slope * st.dVOverZdX;
            }
        }
        // Only the left side carries 1/z, u/z and v/z. Each starts from its vertex value, moved dy
        // in y and xOff in x.
        if (left) {
            e.invZ = st.invZ[a] + dy * st.dInvZdY + xOff * st.dInvZdX;
            e.uOverZ = st.uOverZ[a] + dy * st.dUOverZdY + xOff * st.dUOverZdX;
            e.vOverZ = st.vOverZ[a] + dy * st.dVOverZdY + xOff * st.dVOverZdX;
        }
        e.endVertex = c;
        return false;
    }
};

class rendRasterZBufPerspTest : public ZFixture {
protected:
    rendTestTexture tex;

    void UseTexture(int log2W, int log2H, int mips) { tex.Init(log2W, log2H, mips, Texel); }

    // A convex polygon of n corners around (cx, cy), random depths, texture
    // positions and light levels; winding set to match the corner order.
    Poly RandomPoly(int n, float cx, float cy, float radius)
    {
        Poly p;
        const bool reverse = Rand(2) != 0;
        std::vector<float> angles;
        for (int i = 0; i < n; i++)
            angles.push_back(RandF(0.0f, 6.2831853f));
        std::sort(angles.begin(), angles.end());
        if (reverse)
            std::reverse(angles.begin(), angles.end());
        for (float a : angles) {
            p.v.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a), RandF(0.5f, 30.0f)});
            p.t.push_back({RandF(-60.0f, 90.0f), RandF(-60.0f, 90.0f)});
            p.light.push_back(RandF(0.0f, 63.9f));
        }
        p.Finish(&faceMap.cmap, reverse ? 0 : 1);
        return p;
    }

    // The face drawn by the model on the fixture's buffers, with the face
    // state the head's set-up left.
    void ModelFace(const Head& h, Poly& p, float light)
    {
        const rendZBufFaceState& st = rendRasterZBuf_faceState;
        // The row model relies on the 16-pixel 1/z step being exactly 16 times the one-pixel step.
        ASSERT_FLOAT_EQ(st.dInvZdX16, 16.0f * st.dInvZdX);
        const int mip = st.mipLevel;
        Level lv;
        lv.log2W = tex.tex.log2Width - mip;
        lv.log2H = 0;
        // log2H rounds the level height up to a power of two. For example, heightMask 15 at mip 1
        // gives 7 + 1 = 8, so log2H = 3.
        while ((1 << lv.log2H) < ((tex.tex.heightMask >> mip) + 1))
            lv.log2H++;
        lv.texels.assign(tex.levels[mip].vb.pixels, tex.levels[mip].vb.pixels + (size_t)lv.W() * lv.H());
        // NaN fails light >= 0 and gives row 0, as do negative levels. Levels from 63 up give 63,
        // and the rest are floored: 17.5 gives 17.
        const int flatRow = !(light >= 0.0f) ? 0 : light >= 63.0f ? 63 : (int)std::floor(light);
        // The opaque heads are modelled as the fillers at depth shift 6; every other case is
        // modelled as the head's own row.
        const Variant var =
            (h.form == OPAQUE && canvas.zShift == 6) ? (Bpp() == 8 ? FILLER8 : FILLER16) : HEAD;
        const bool gouraud = h.light == GOURAUD;
        // Winding 1 walks the left side toward lower indices; the right side always walks the
        // other way.
        const int leftDir = p.face.winding ? -1 : 1;
        EdgeModel L, R;
        L.e.endVertex = R.e.endVertex = p.face.topVertex;
        // Both sides start at the top vertex. If either reaches the bottom before any row, nothing
        // is drawn.
        if (L.Next(p, leftDir, true, gouraud) || R.Next(p, -leftDir, false, gouraud))
            return;
        for (;;) {
            ApplyModel(var, Bpp(), h.light, h.form, flatRow, lv, target, zbuf, L.e, R.e);
            // Each side counts down its own rows and takes its next side when it runs out; the
            // face ends when either side reaches the bottom. The 16.16 sums are done in uint32_t
            // so that they wrap without signed overflow.
            if (--L.e.rowsLeft == 0) {
                if (L.Next(p, leftDir, true, gouraud))
                    return;
            } else {
                L.e.x = (int32_t)((uint32_t)L.e.x + (uint32_t)L.e.xStep);
                L.e.invZ += L.e.invZStep;
                L.e.uOverZ += L.e.uOverZStep;
                L.e.vOverZ += L.e.vOverZStep;
                L.e.light = (int32_t)((uint32_t)L.e.light + (uint32_t)L.e.lightStep);
                L.e.y++;
            }
            if (--R.e.rowsLeft == 0) {
                if (R.Next(p, -leftDir, false, gouraud))
                    return;
            } else {
                // The right side carries only x and light, because depth and texture come from the
                // left side.
                R.e.x = (int32_t)((uint32_t)R.e.x + (uint32_t)R.e.xStep);
                R.e.light = (int32_t)((uint32_t)R.e.light + (uint32_t)R.e.lightStep);
                R.e.y++;
            }
        }
    }

    // Draws with the head and with the model from the same buffers; the
    // whole stores (pads included) must agree. Returns the pixels changed.
    int Compare(const Head& h, Poly& p, float light, const std::string& what)
    {
        // The head draws first, then both stores are rewound and the model draws from the same
        // start. The model therefore sees the face state the head set up.
        const auto c0 = target.store, z0 = zbuf.store;
        h.fn(&p.face, &tex.cel, light);
        const auto cg = target.store, zg = zbuf.store;
        target.store = c0;
        zbuf.store = z0;
        // The view pointers are reset after the assignment, so they follow the stores' current
        // data.
        target.vb.pixels = target.store.data();
        zbuf.vb.pixels = zbuf.store.data();
        ModelFace(h, p, light);
        ExpectSame(zg, zbuf, what + ": depths");
        ExpectSame(cg, target, what + ": colours");
        int changed = 0;
        // Counts the bytes of the depth store the head changed; the caller only totals them.
        for (size_t i = 0; i < z0.size(); i++)
            changed += z0[i] != zg[i];
        return changed;
    }

    // The first difference of a buffer's store from what a head left, by pixel.
    static void ExpectSame(const std::vector<uint8_t>& got, const rendTestBuffer& want, const std::string& what)
    {
        if (got == want.store)
            return;
        size_t i = 0;
        while (i < got.size() && got[i] == want.store[i])
            i++;
        const int pitch = want.vb.format.pitch;
        const int bytes = want.vb.format.colorFormat.bpp / 8;
        // The byte offset is split into a row and a column of pixels. For example, pitch 180 at 16
        // bits and byte 365 give y 2 and x 2.
        ADD_FAILURE() << what << ": first difference at x " << (int)(i % pitch) / bytes << " y " << i / pitch
                      << " (byte " << (int)got[i] << ", model " << (int)want.store[i] << ")";
    }

    // Pixels of a row whose depth entry is no longer 0.
    std::vector<int> DrawnColumns(int y)
    {
        std::vector<int> cols;
        for (int x = 0; x < zbuf.vb.format.width; x++)
            if (zbuf.Pixel(x, y) != 0)
                cols.push_back(x);
        return cols;
    }
    int DrawnTotal()
    {
        int n = 0;
        for (int y = 0; y < zbuf.vb.format.height; y++)
            n += (int)DrawnColumns(y).size();
        return n;
    }

    Poly Tri(rendVector3 a, rendVector3 b, rendVector3 c, int winding)
    {
        Poly p;
        p.v = {a, b, c};
        p.t = {{0, 0}, {20, 3}, {5, 17}};
        p.light = {20, 40, 60};
        p.Finish(&faceMap.cmap, winding);
        return p;
    }
};

TEST_F(rendRasterZBufPerspTest, EveryHeadMatchesTheFaceModel)
{
    int drawn = 0;
    // In all, 2 bpp × 2 shifts × 12 heads × 6 trials × 3 faces = 864 faces, with texture widths
    // 2^3 to 2^8, heights 2^3 to 2^6 and 1 to 4 mip levels.
    for (int bpp : {8, 16})
        for (int zShift : {6, 5})
            for (const Head& h : kHeads)
                for (int trial = 0; trial < 6; trial++) {
                    UseTarget(90, 60, bpp, zShift);
                    UseTexture(3 + (int)Rand(6), 3 + (int)Rand(4), 1 + (int)Rand(4));
                    FillColour();
                    for (int f = 0; f < 3; f++) {
                        Poly p = RandomPoly(3 + (int)Rand(4), RandF(20, 70), RandF(15, 45), RandF(5, 30));
                        // Flat levels from -2 to 66 reach both clamps in flatRow.
                        const float light = RandF(-2.0f, 66.0f);
                        drawn += Compare(h, p, light,
                                         std::string(h.name) + " bpp " + std::to_string(bpp) + " shift " +
                                             std::to_string(zShift) + " trial " + std::to_string(trial));
                        // The test stops at the first failing face, so one fault does not flood
                        // the output.
                        if (HasFailure())
                            return;
                    }
                }
    // The total guards against passing trivially with faces that draw almost nothing.
    EXPECT_GT(drawn, 100000);
}

TEST_F(rendRasterZBufPerspTest, RowsStartAtTheVertexRoundedUp)
{
    UseTexture(4, 4, 1);
    // Between two rows: nothing.
    Poly thin = Tri({10, 10.2f, 2}, {40, 10.5f, 2}, {20, 10.9f, 2}, 1);
    rendRasterZBuf_DrawPerspUnlit(&thin.face, &tex.cel);
    EXPECT_EQ(DrawnTotal(), 0);
    // Top at 10.0 starts on row 10, at 10.01 on row 11.
    for (float top : {10.0f, 10.01f}) {
        zbuf.store.assign(zbuf.store.size(), 0);
        Poly p = Tri({10, top, 2}, {50, top, 2}, {30, 20, 2}, 1);
        rendRasterZBuf_DrawPerspUnlit(&p.face, &tex.cel);
        EXPECT_EQ(DrawnColumns(9).size(), 0u);
        EXPECT_EQ(DrawnColumns(10).empty(), top != 10.0f) << top;
        EXPECT_FALSE(DrawnColumns(11).empty());
    }
    // A one-row left side starts at its upper vertex's x, not at the row.
    zbuf.store.assign(zbuf.store.size(), 0);
    // The left side, from y 4.2 to 5.5, and the right side, from (40, 4.3), each cover only row 5,
    // so each takes its vertex's x. Row 5 then spans columns 11 to 39: the left x 10.7 rounds up
    // to 11, and the right end at 40 is excluded.
    Poly one = Tri({10.7f, 4.2f, 2}, {40, 4.3f, 2}, {30, 5.5f, 2}, 1);
    rendRasterZBuf_DrawPerspUnlit(&one.face, &tex.cel);
    const std::vector<int> row5 = DrawnColumns(5);
    ASSERT_FALSE(row5.empty());
    EXPECT_EQ(row5.front(), 11);
    EXPECT_EQ(row5.back(), 39);
    EXPECT_EQ(DrawnTotal(), (int)row5.size());
    // The winding that does not match the corner order draws nothing.
    zbuf.store.assign(zbuf.store.size(), 0);
    // With winding 0 the left walk heads toward x 50 and the right toward x 10, so every row is
    // empty.
    Poly wrong = Tri({30, 5, 2}, {50, 20, 2}, {10, 20, 2}, 0);
    rendRasterZBuf_DrawPerspUnlit(&wrong.face, &tex.cel);
    EXPECT_EQ(DrawnTotal(), 0);
}

TEST_F(rendRasterZBufPerspTest, OwnRowsCoverageDepthAndMipBias)
{
    UseTarget(64, 4, 8, 6);
    Level lv;
    lv.Init(4, 4, 1);
    // The face state is set by hand, and the row is then called directly with hand-built sides.
    SetFaceState(lv, 1, UNLIT, 0, 6, faceMap.cmap, paletteMap.cmap, 0.0f, 0.0f, 0.0f);
    rendWalkEdge l{}, r{};
    l.invZ = 0.5f; // depth 512 at shift 6
    l.uOverZ = 3.25f * 0.5f;
    l.x = 10 << 16;
    r.x = (12 << 16) + 0x8000;
    // The sides at x 10.0 and 12.5 cover columns 10 to 12: the first column is x rounded up, and
    // the last is below the right x.
    rendRasterZBuf_Span8PerspUnlit(&l, &r);
    EXPECT_EQ(DrawnColumns(0), (std::vector<int>{10, 11, 12}));
    EXPECT_EQ(zbuf.Pixel(10, 0), 512u);
    // u 3.25 at mip 1 with the 0x8000 bias is 2.125: column 2 of the level.
    EXPECT_EQ(target.Pixel(10, 0), (uint32_t)lv.texels[2 + 0 * 16]);
    zbuf.store.assign(zbuf.store.size(), 0);
    l.x = (10 << 16) + 0x4000;
    r.x = 12 << 16;
    rendRasterZBuf_Span8PerspUnlit(&l, &r);
    // From 10.25 to 12.0 only column 11 lies inside.
    EXPECT_EQ(DrawnColumns(0), (std::vector<int>{11}));
    // Another depth shift stores 1/z x 65536 shifted by it.
    zbuf.store.assign(zbuf.store.size(), 0);
    rendRasterZBuf_faceState.zShift = 5;
    rendRasterZBuf_Span8PerspUnlit(&l, &r);
    // 1/z = 0.5 gives 32768 >> 5 = 1024.
    EXPECT_EQ(zbuf.Pixel(11, 0), 1024u);
}

TEST_F(rendRasterZBufPerspTest, FlatRowsAreFlooredAndClamped)
{
    UseTarget(64, 30, 16);
    UseTexture(4, 4, 1);
    struct Case {
        float light;
        uint32_t row;
    } cases[] = {{62.99f, 62}, {63.0f, 63}, {17.5f, 17}, {-4.0f, 0}, {99.0f, 63}, {NAN, 0}};
    for (const Case& c : cases)
        for (HeadFn fn : {kHeads[4].fn, kHeads[6].fn}) {
            zbuf.store.assign(zbuf.store.size(), 0);
            Poly p = Tri({30, 2, 2}, {50, 20, 2}, {10, 20, 2}, 1);
            fn(&p.face, &tex.cel, c.light);
            bool any = false;
            for (int x = 0; x < 64; x++)
                if (zbuf.Pixel(x, 15)) {
                    // The check reads the light row from the high byte of the 16-bit pixel.
                    EXPECT_EQ(target.Pixel(x, 15) >> 8, c.row) << c.light;
                    any = true;
                }
            EXPECT_TRUE(any);
        }
}

TEST_F(rendRasterZBufPerspTest, GouraudLevelsWrapThroughTheTable)
{
    UseTarget(64, 30, 16);
    UseTexture(4, 4, 1);
    Poly p = Tri({30, 2, 2}, {50, 20, 2}, {10, 20, 2}, 1);
    p.light = {64.5f, 64.5f, 64.5f};
    rendRasterZBuf_DrawPerspGouraud(&p.face, &tex.cel);
    // Level 64.5 becomes 64 in 16.16, and 64 & 63 is 0, so it uses row 0.
    EXPECT_EQ(target.Pixel(30, 15) >> 8, 0u);
}

TEST_F(rendRasterZBufPerspTest, OpaqueHeadsPickTheirFiller)
{
    struct Case {
        int bpp, zShift, log2W, light;
        rendRasterZBuf_SpanFillFn want;
    } cases[] = {
        {8, 6, 6, UNLIT, rendFillZBuf_Span8PerspUnlitW64},
        {8, 6, 9, UNLIT, rendFillZBuf_Span8PerspUnlit},
        {8, 5, 6, UNLIT, rendRasterZBuf_Span8PerspUnlit},
        {16, 6, 5, FLAT, rendFillZBuf_Span16PerspFlatW32},
        {16, 6, 3, GOURAUD, rendFillZBuf_Span16PerspGouraudW8},
        {8, 6, 8, GOURAUD, rendFillZBuf_Span8PerspGouraudW256},
        {16, 7, 4, GOURAUD, rendRasterZBuf_Span16PerspGouraud},
    };
    // Opaque heads at depth shift 6 get a filler: a width-specific one for the widths listed and
    // the general one at 2^9. Other shifts keep the head's own row.
    for (const Case& c : cases) {
        UseTarget(64, 30, c.bpp, c.zShift);
        UseTexture(c.log2W, 4, 1);
        Poly p = Tri({30, 2, 2}, {50, 20, 2}, {10, 20, 2}, 1);
        // Clearing the pointer first keeps a value left by an earlier case from passing.
        rendRasterZBuf_pSpanFill = nullptr;
        kHeads[c.light * 4].fn(&p.face, &tex.cel, 30.0f);
        EXPECT_EQ(rendRasterZBuf_pSpanFill, c.want) << c.bpp << " " << c.zShift << " " << c.log2W;
        // The blend and keyed heads draw with their own rows and leave it.
        kHeads[c.light * 4 + 1].fn(&p.face, &tex.cel, 30.0f);
        kHeads[c.light * 4 + 2].fn(&p.face, &tex.cel, 30.0f);
        EXPECT_EQ(rendRasterZBuf_pSpanFill, c.want);
    }
}

TEST_F(rendRasterZBufPerspTest, DepthOrderNotDrawOrderDecides)
{
    for (int bpp : {8, 16}) {
        UseTarget(80, 50, bpp);
        UseTexture(5, 5, 1);
        Poly nearP = RandomPoly(4, 35, 25, 20), farP = RandomPoly(5, 45, 25, 22);
        for (auto& v : nearP.v)
            v.z = RandF(1.0f, 2.0f);
        for (auto& v : farP.v)
            v.z = RandF(4.0f, 8.0f);
        // Finish runs again so that minDepth follows the new depths.
        nearP.Finish(&faceMap.cmap, nearP.face.winding);
        farP.Finish(&faceMap.cmap, farP.face.winding);
        rendRasterZBuf_DrawPerspFlat(&nearP.face, &tex.cel, 40.0f);
        rendRasterZBuf_DrawPerspFlat(&farP.face, &tex.cel, 20.0f);
        const auto c1 = target.store, z1 = zbuf.store;
        target.store.assign(target.store.size(), 0);
        zbuf.store.assign(zbuf.store.size(), 0);
        rendRasterZBuf_DrawPerspFlat(&farP.face, &tex.cel, 20.0f);
        rendRasterZBuf_DrawPerspFlat(&nearP.face, &tex.cel, 40.0f);
        EXPECT_EQ(c1, target.store);
        EXPECT_EQ(z1, zbuf.store);
        // The same face again changes nothing, opaque or blended.
        rendRasterZBuf_DrawPerspFlat(&nearP.face, &tex.cel, 40.0f);
        // The gouraud blend head at the same depths fails the strict depth test on every pixel, so
        // nothing is blended.
        rendRasterZBuf_DrawPerspGouraudBlend(&nearP.face, &tex.cel);
        EXPECT_EQ(c1, target.store);
        EXPECT_EQ(z1, zbuf.store);
    }
}

TEST_F(rendRasterZBufPerspTest, KeyedHolesStoreNoDepthTranslucentPixelsDo)
{
    for (int bpp : {8, 16}) {
        UseTarget(64, 30, bpp);
        UseTexture(4, 4, 1);
        // Every texel is 0, so the keyed forms find only holes.
        std::fill(tex.levels[0].store.begin(), tex.levels[0].store.end(), 0); // every texel a hole
        Poly p = Tri({30, 2, 2}, {50, 20, 2}, {10, 20, 2}, 1);
        for (int h = 0; h < 12; h++) {
            zbuf.store.assign(zbuf.store.size(), 0);
            kHeads[h].fn(&p.face, &tex.cel, 30.0f);
            const bool keyed = kHeads[h].form == KEYED || kHeads[h].form == KEYED_BLEND;
            EXPECT_EQ(DrawnTotal() == 0, keyed) << kHeads[h].name << " bpp " << bpp;
        }
    }
}

TEST_F(rendRasterZBufPerspTest, NearFacesNeverWrapBehindFarOnes)
{
    for (int bpp : {8, 16}) {
        UseTarget(80, 50, bpp);
        UseTexture(5, 5, 1);
        Poly farP = Tri({5, 2, 3.0f}, {75, 10, 3.0f}, {30, 48, 3.0f}, 1);
        // 1/z of 64 to 200 scales past 16 bits. The test requires each changed entry to stay above
        // 60000, so a near face never stores a small depth that a far face would beat.
        Poly nearP = Tri({10, 5, 1.0f / 200.0f}, {70, 12, 1.0f / 100.0f}, {35, 45, 1.0f / 64.0f}, 1);
        rendRasterZBuf_DrawPerspUnlit(&farP.face, &tex.cel);
        const auto zFar = zbuf.store;
        rendRasterZBuf_DrawPerspUnlitKeyed(&nearP.face, &tex.cel);
        int covered = 0;
        for (int y = 0; y < 50; y++)
            for (int x = 0; x < 80; x++) {
                const uint32_t z = zbuf.Pixel(x, y);
                uint16_t before;
                std::memcpy(&before, zFar.data() + (size_t)y * zbuf.vb.format.pitch + 2 * x, 2);
                if (z != before) {
                    EXPECT_GT(z, 60000u) << x << "," << y;
                    covered++;
                }
            }
        EXPECT_GT(covered, 500);
    }
}

TEST_F(rendRasterZBufPerspTest, RowsNeverLeaveTheBuffersOrTheCanvasCap)
{
    // Left of the buffer, past its right edge, above and below it.
    for (int bpp : {8, 16})
        for (int zShift : {6, 5})
            for (const Head& h : kHeads) {
                UseTarget(50, 30, bpp, zShift);
                UseTexture(4, 4, 1);
                // The triangle crosses the buffer's left, top, right and bottom edges; the model
                // must clip exactly as each head does.
                Poly p = Tri({-40, -10, 2}, {90, 5, 4}, {10, 45, 3}, 1);
                Compare(h, p, 30.0f, std::string("off-buffer ") + h.name);
            }
    // A buffer wider than the cap: nothing at or past column 2047.
    UseTarget(2100, 4, 8);
    UseTexture(4, 4, 1);
    Poly wide;
    wide.v = {{0, 0, 2}, {2100, 0, 2}, {2100, 4, 2}, {0, 4, 2}};
    wide.t = {{0, 0}, {80, 0}, {80, 4}, {0, 4}};
    wide.light = {30, 30, 30, 30};
    wide.Finish(&faceMap.cmap, 1);
    rendRasterZBuf_DrawPerspUnlit(&wide.face, &tex.cel);
    // Column 2046 is drawn and nothing from 2047 on.
    EXPECT_NE(zbuf.Pixel(2046, 1), 0u);
    for (int x = 2047; x < 2100; x++)
        ASSERT_EQ(zbuf.Pixel(x, 1), 0u) << x;
}

TEST_F(rendRasterZBufPerspTest, DegenerateFacesDrawNothing)
{
    UseTexture(4, 4, 2);
    std::vector<Poly> faces;
    faces.push_back(Tri({10, 5, 2}, {20, 10, 2}, {30, 15, 2}, 1));      // collinear
    faces.push_back(Tri({10, 5, 2}, {10, 5, 2}, {10, 5, 2}, 1));        // a point
    faces.push_back(Tri({10, 5, 0}, {40, 10, 2}, {20, 25, 2}, 1));      // depth 0
    faces.push_back(Tri({10, 5, NAN}, {40, 10, 2}, {20, 25, 2}, 1));    // no depth
    faces.push_back(Tri({10, NAN, 2}, {40, 10, 2}, {20, 25, 2}, 1));    // no position
    faces.push_back(Tri({10, 5, 2}, {1e30f, 10, 2}, {20, 25, 2}, 1));   // far off
    Poly badTex = Tri({10, 5, 2}, {40, 10, 2}, {20, 25, 2}, 1);
    badTex.t[1].x = NAN;
    faces.push_back(badTex);
    for (int bpp : {8, 16})
        for (size_t f = 0; f < faces.size(); f++)
            for (const Head& h : kHeads) {
                UseTarget(50, 30, bpp);
                // A fresh target for each head, so any pixel drawn belongs to that one face.
                h.fn(&faces[f].face, &tex.cel, 30.0f);
                ASSERT_EQ(DrawnTotal(), 0) << h.name << " face " << f;
            }
}

TEST_F(rendRasterZBufPerspTest, GouraudFacesWithoutFiniteLightLevelsDrawNothing)
{
    // As the affine and solid gouraud heads: a light level that is not a
    // number never reaches the side walk's 16.16 conversion.
    UseTexture(4, 4, 2);
    for (float bad : {NAN, INFINITY, -INFINITY})
        for (int bpp : {8, 16})
            for (const Head& h : kHeads) {
                UseTarget(50, 30, bpp);
                Poly p = Tri({10, 5, 2}, {40, 10, 2}, {20, 25, 2}, 1);
                p.light[2] = bad;
                h.fn(&p.face, &tex.cel, 30.0f);
                // Only the gouraud heads read the light levels, so only they refuse the face.
                EXPECT_EQ(DrawnTotal() == 0, h.light == GOURAUD) << h.name << " light " << bad << " bpp " << bpp;
            }
}

TEST_F(rendRasterZBufPerspTest, MissingTablesSkipTheFace)
{
    UseTexture(4, 4, 1);
    rendTestColormap bare;
    bare.Init(false, false); // no 16-bit tables, no translucency
    for (const Head& h : kHeads) {
        // 16 bits without a 16-bit light table.
        UseTarget(50, 30, 16);
        Poly p = Tri({10, 5, 2}, {40, 10, 2}, {20, 25, 2}, 1);
        p.face.colormap = &bare.cmap;
        h.fn(&p.face, &tex.cel, 30.0f);
        EXPECT_EQ(DrawnTotal(), 0) << h.name;
        // No colormap at all.
        p.face.colormap = nullptr;
        h.fn(&p.face, &tex.cel, 30.0f);
        EXPECT_EQ(DrawnTotal(), 0) << h.name;
        // 8 bits: lit heads need the light table, blend heads the palette's
        // translucency table.
        UseTarget(50, 30, 8);
        rendTestColormap noLight;
        noLight.Init();
        noLight.cmap.aLightLevels = nullptr;
        p.face.colormap = &noLight.cmap;
        h.fn(&p.face, &tex.cel, 30.0f);
        // With no light table at 8 bits, only the unlit heads still draw.
        EXPECT_EQ(DrawnTotal() == 0, h.light != UNLIT) << h.name;
        zbuf.store.assign(zbuf.store.size(), 0);
        p.face.colormap = &faceMap.cmap;
        // The blend forms take translucency from the palette's colormap, so swapping in the bare
        // one stops only them. The palette is restored at once.
        rendColormap_pPalette = &bare.cmap;
        h.fn(&p.face, &tex.cel, 30.0f);
        EXPECT_EQ(DrawnTotal() == 0, h.form == BLEND || h.form == KEYED_BLEND) << h.name;
        rendColormap_pPalette = &paletteMap.cmap;
        // A gouraud face without its light levels.
        zbuf.store.assign(zbuf.store.size(), 0);
        // Without intensities, only the gouraud heads refuse the face.
        p.face.aIntensities = nullptr;
        h.fn(&p.face, &tex.cel, 30.0f);
        EXPECT_EQ(DrawnTotal() == 0, h.light == GOURAUD) << h.name;
    }
}

} // namespace
