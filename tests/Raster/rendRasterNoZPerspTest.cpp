// The no-z perspective heads against a model of their rows: each head draws a
// face; the model walks the same sides, draws each row by the rules of the
// head's family (its own rows, or the fillers for opaque 8-bit faces) with the
// pixel operation of the head, and both images must agree byte for byte.
#include <xmmintrin.h>

#include <cmath>
#include <functional>
#include <map>

#include "Platform/platFpu.h"

#include "rendPerspModel.h"
#include "rendRasterNoZTestUtil.h"

namespace {

namespace pm = rendPerspModel;

enum { UNLIT, FLAT, GOURAUD };

struct rendPerspHead {
    const char* name;
    int family;
    bool keyed;
    bool blend;
    void (*draw)(rendDrawFace*, rendCel*);
    void (*drawLit)(rendDrawFace*, rendCel*, float);
};

const rendPerspHead kHeads[] = {
    {"PerspUnlit", UNLIT, false, false, rendRasterNoZ_DrawPerspUnlit, nullptr},
    {"PerspUnlitBlend", UNLIT, false, true, rendRasterNoZ_DrawPerspUnlitBlend, nullptr},
    {"PerspUnlitKeyed", UNLIT, true, false, rendRasterNoZ_DrawPerspUnlitKeyed, nullptr},
    {"PerspUnlitKeyedBlend", UNLIT, true, true, rendRasterNoZ_DrawPerspUnlitKeyedBlend, nullptr},
    {"PerspFlat", FLAT, false, false, nullptr, rendRasterNoZ_DrawPerspFlat},
    {"PerspFlatBlend", FLAT, false, true, nullptr, rendRasterNoZ_DrawPerspFlatBlend},
    {"PerspFlatKeyed", FLAT, true, false, nullptr, rendRasterNoZ_DrawPerspFlatKeyed},
    {"PerspFlatKeyedBlend", FLAT, true, true, nullptr, rendRasterNoZ_DrawPerspFlatKeyedBlend},
    {"PerspGouraud", GOURAUD, false, false, rendRasterNoZ_DrawPerspGouraud, nullptr},
    {"PerspGouraudBlend", GOURAUD, false, true, rendRasterNoZ_DrawPerspGouraudBlend, nullptr},
    {"PerspGouraudKeyed", GOURAUD, true, false, rendRasterNoZ_DrawPerspGouraudKeyed, nullptr},
    {"PerspGouraudKeyedBlend", GOURAUD, true, true, rendRasterNoZ_DrawPerspGouraudKeyedBlend, nullptr},
};

// Texel 0 appears often, so the keyed heads have holes to leave.
uint8_t rendPerspHeadTest_Texel(int level, int c, int r)
{
    int t = (c * 3 + r * 29 + level * 71) & 255;
    return (uint8_t)((c + r) % 5 == 0 ? 0 : t);
}

// The rows a face is walked into, recorded by a stand-in filler.
std::vector<std::pair<rendWalkEdge, rendWalkEdge>> rendPerspHeadTest_rows;
void rendPerspHeadTest_Record(const rendWalkEdge* l, const rendWalkEdge* r) { rendPerspHeadTest_rows.push_back({*l, *r}); }

class rendRasterNoZPerspTest : public rendNoZFixture {
protected:
    rendTestTexture texture;
    rendDrawFace face{};
    rendVector3 verts[8];
    rendVector2 texVerts[8];
    float lights[8];

    void SetUp() override
    {
        rendNoZFixture::SetUp();
        texture.Init(6, 5, 1, rendPerspHeadTest_Texel);
    }

    void MakeFace(int n)
    {
        face = rendDrawFace{};
        face.numVertices = (unsigned)n;
        face.aVertices = verts;
        face.aTexVertices = texVerts;
        face.aIntensities = lights;
        face.colormap = &faceMap.cmap;
        int top = 0, bottom = 0;
        float minDepth = 1e30f;
        for (int i = 0; i < n; i++) {
            if (verts[i].y < verts[top].y)
                top = i;
            if (verts[i].y > verts[bottom].y)
                bottom = i;
            minDepth = std::min(minDepth, verts[i].z);
        }
        face.topVertex = top;
        face.bottomVertex = bottom;
        face.minDepth = minDepth;
        double area = 0;
        for (int i = 0; i < n; i++) {
            const rendVector3& a = verts[i];
            const rendVector3& b = verts[(i + 1) % n];
            area += (double)a.x * b.y - (double)b.x * a.y;
        }
        face.winding = area > 0 ? 1 : 0; // clockwise on screen: the left side runs backwards
    }
    // A convex face of n corners around a centre, strongly perspective.
    void RandomFace(int n)
    {
        const int w = target.vb.format.width, h = target.vb.format.height;
        float cx = 10.0f + (float)Rand((uint32_t)(w - 20)), cy = 10.0f + (float)Rand((uint32_t)(h - 20));
        float a0 = (float)Rand(628) / 100.0f;
        for (int i = 0; i < n; i++) {
            float a = a0 + 6.2831853f * (float)i / (float)n + (float)Rand(60) / 100.0f;
            float rad = 8.0f + (float)Rand(60);
            float x = std::clamp(cx + rad * std::cos(a), 0.0f, (float)w - 0.01f);
            float y = std::clamp(cy + rad * std::sin(a), 0.0f, (float)h - 0.01f);
            verts[i] = rendVector3{x + (float)Rand(1000) / 1000.0f * 0.01f, y, 1.0f + (float)Rand(3000) / 100.0f};
            texVerts[i] = rendVector2{((float)Rand(3000) - 1000.0f) / 10.0f, ((float)Rand(3000) - 1000.0f) / 10.0f};
            lights[i] = (float)Rand(7000) / 100.0f;
        }
        MakeFace(n);
    }
    void Draw(const rendPerspHead& head, float light)
    {
        if (head.draw)
            head.draw(&face, &texture.cel);
        else
            head.drawLit(&face, &texture.cel, light);
    }
    uint32_t RandomPixel(int bpp) { return bpp == 8 ? Rand(256) : Rand(65536); }
    void Scramble(int bpp)
    {
        for (int y = 0; y < target.vb.format.height; y++)
            for (int x = 0; x < target.vb.format.width; x++)
                target.SetPixel(x, y, RandomPixel(bpp));
    }

    // Loads the face's frame as the heads do and walks its sides with fill,
    // row by row; false when the frame does not load.
    bool WalkAgain(const rendPerspHead& head, int bpp, float light, rendRasterNoZ_SpanFillFn fill)
    {
        static const int kKinds[] = {RENDRASTERNOZ_UNLIT, RENDRASTERNOZ_FLAT, RENDRASTERNOZ_GOURAUD};
        rendNoZFaceState& fs = rendRasterNoZ_faceState;
        if (!rendRasterNoZ_LoadTexLightRows(&face, bpp, kKinds[head.family], head.blend, light) ||
            !rendRasterNoZ_LoadFace(&face, &texture.cel, 1) || !rendRasterNoZ_SetupTexPersp(face.minDepth))
            return false;
        fs.dInvZdX16 = 16.0f * fs.dInvZdX;
        fs.dUOverZdX16 = 16.0f * fs.dUOverZdX;
        fs.dVOverZdX16 = 16.0f * fs.dVOverZdX;
        if (!rendRasterNoZ_LoadTexLevel(&texture.cel))
            return false;
        if (head.family == GOURAUD)
            rendRasterNoZ_WalkFace(rendRasterNoZ_PerspGouraudNextLeft, rendRasterNoZ_PerspGouraudNextRight, fill,
                                   RENDRASTERNOZ_STEP_PERSP | RENDRASTERNOZ_STEP_LIGHT);
        else
            rendRasterNoZ_WalkFace(head.family == FLAT ? rendRasterNoZ_PerspFlatNextLeft : rendRasterNoZ_PerspUnlitNextLeft,
                                   head.family == FLAT ? rendRasterNoZ_PerspFlatNextRight : rendRasterNoZ_PerspUnlitNextRight,
                                   fill, RENDRASTERNOZ_STEP_PERSP);
        return true;
    }

    // The model's image of the head on a copy of the buffer before drawing.
    std::vector<uint8_t> Model(const rendPerspHead& head, int bpp, float light, const std::vector<uint8_t>& before)
    {
        rendTestBuffer model;
        model.Init(target.vb.format.width, target.vb.format.height, bpp, target.vb.format.pitch);
        model.store = before;
        model.vb.pixels = model.store.data();
        // Walk the face again with a recording filler.
        rendNoZFaceState& fs = rendRasterNoZ_faceState;
        rendPerspHeadTest_rows.clear();
        if (!WalkAgain(head, bpp, light, rendPerspHeadTest_Record))
            return model.store;
        const bool filler = bpp == 8 && !head.keyed && !head.blend;
        for (const auto& lr : rendPerspHeadTest_rows) {
            pm::Row row = filler ? pm::Filler(fs, lr.first, lr.second, head.family == GOURAUD)
                                 : pm::Head(fs, lr.first, lr.second, head.family == UNLIT, head.family == GOURAUD);
            for (int k = 0; k < row.count; k++) {
                int x = row.x0 + k, y = lr.first.y;
                uint8_t t = pm::Texel(fs, row.samples[k]);
                if (head.keyed && t == 0)
                    continue;
                int g = head.family == GOURAUD ? pm::Level(row.lights[k]) : 0;
                uint32_t d = model.Pixel(x, y);
                model.SetPixel(x, y, PixelOp(head, bpp, t, d, g));
            }
        }
        return model.store;
    }
    // The pixel operation of the head, from its table.
    uint32_t PixelOp(const rendPerspHead& head, int bpp, uint8_t t, uint32_t d, int g)
    {
        const rendNoZFaceState& fs = rendRasterNoZ_faceState;
        auto T = [&](int s, int dd) { return fs.pTransTable[s * 256 + dd]; };
        auto I = [&](uint32_t c) { return fs.pIndexTable16[c]; };
        if (bpp == 8) {
            const uint8_t* R8 = fs.pLightRow + 256 * g;
            if (head.family == UNLIT)
                return head.blend ? T(t, (int)d) : t;
            if (!head.blend)
                return R8[t];
            return head.keyed ? R8[T(t, (int)d)] : T(R8[t], (int)d);
        }
        const uint16_t* R16 = fs.pLightRow16 + 256 * g;
        if (!head.blend)
            return R16[t];
        if (head.family == FLAT && !head.keyed)
            return R16[T(I(R16[t]), I(d))];
        return R16[T(t, I(d))];
    }
};

TEST_F(rendRasterNoZPerspTest, EveryHeadFollowsTheModelAt8And16Bits)
{
    for (int bpp : {8, 16}) {
        UseTarget(96, 64, bpp);
        for (const rendPerspHead& head : kHeads) {
            for (int trial = 0; trial < 12; trial++) {
                int log2W = trial % 3 == 2 ? 2 : 6; // a 4-texel level takes the generic filler
                texture.Init(log2W, 5, trial % 4 == 3 && log2W == 6 ? 4 : 1, rendPerspHeadTest_Texel);
                RandomFace(trial % 2 ? 3 : 4 + (int)Rand(3));
                Scramble(bpp);
                float light = (float)Rand(6400) / 100.0f;
                std::vector<uint8_t> before = target.store;
                Draw(head, light);
                std::vector<uint8_t> drawn = target.store;
                ASSERT_EQ(drawn, Model(head, bpp, light, before)) << head.name << " at " << bpp << " trial " << trial;
                ASSERT_NE(drawn, before) << head.name << " drew nothing, trial " << trial;
            }
        }
    }
}

// The opaque heads store their row routine: the width member of the filler
// group at 8 bits (generic for other widths), the family's 16-bit row else.
TEST_F(rendRasterNoZPerspTest, OpaqueHeadsChooseTheirFiller)
{
    struct Case {
        int bpp, log2W;
        int head; // index in kHeads
        rendRasterNoZ_SpanFillFn want;
    } cases[] = {
        {8, 6, 0, rendFillNoZ_Span8PerspUnlitW64},   {8, 3, 0, rendFillNoZ_Span8PerspUnlitW8},
        {8, 8, 4, rendFillNoZ_Span8PerspFlatW256},   {8, 2, 4, rendFillNoZ_Span8PerspFlat},
        {8, 9, 8, rendFillNoZ_Span8PerspGouraud},    {8, 5, 8, rendFillNoZ_Span8PerspGouraudW32},
        {8, 4, 0, rendFillNoZ_Span8PerspUnlitW16},   {8, 7, 4, rendFillNoZ_Span8PerspFlatW128},
        {16, 6, 0, rendRasterNoZ_PerspUnlitSpan16},  {16, 6, 4, rendRasterNoZ_PerspFlatSpan16},
        {16, 2, 8, rendRasterNoZ_PerspGouraudSpan16},
    };
    for (const Case& c : cases) {
        UseTarget(96, 64, c.bpp);
        texture.Init(c.log2W, 4, 1, rendPerspHeadTest_Texel);
        RandomFace(3);
        rendRasterNoZ_pSpanFill = nullptr;
        Draw(kHeads[c.head], 20.0f);
        EXPECT_EQ(rendRasterNoZ_pSpanFill, c.want) << kHeads[c.head].name << " " << c.bpp << " " << c.log2W;
    }
}

// Flat levels: floor, kept on the table (62.7 -> 62, 0.99 -> 0, beyond -> 63, below -> 0).
TEST_F(rendRasterNoZPerspTest, FlatLevelIsFlooredAndClamped)
{
    for (int bpp : {8, 16}) {
        UseTarget(96, 64, bpp);
        RandomFace(4);
        auto image = [&](float light) {
            std::fill(target.store.begin(), target.store.end(), 0);
            rendRasterNoZ_DrawPerspFlat(&face, &texture.cel, light);
            return target.store;
        };
        EXPECT_EQ(image(62.7f), image(62.0f));
        EXPECT_NE(image(62.7f), image(63.0f));
        EXPECT_EQ(image(0.99f), image(0.0f));
        EXPECT_EQ(image(75.0f), image(63.0f));
        EXPECT_EQ(image(-4.0f), image(0.0f));
        EXPECT_EQ(image(std::nanf("")), image(0.0f));
    }
}

// Gouraud levels wrap: a face lit at 64 + n looks like one lit at n.
TEST_F(rendRasterNoZPerspTest, GouraudLevelsWrap)
{
    for (int bpp : {8, 16}) {
        UseTarget(96, 64, bpp);
        RandomFace(3);
        for (float& l : lights)
            l = 3.0f;
        std::fill(target.store.begin(), target.store.end(), 0);
        rendRasterNoZ_DrawPerspGouraud(&face, &texture.cel);
        std::vector<uint8_t> low = target.store;
        for (float& l : lights)
            l = 67.0f;
        std::fill(target.store.begin(), target.store.end(), 0);
        rendRasterNoZ_DrawPerspGouraud(&face, &texture.cel);
        EXPECT_EQ(target.store, low);
    }
}

// Missing tables skip the face instead of reading through a null pointer.
TEST_F(rendRasterNoZPerspTest, MissingTablesDrawNothing)
{
    rendTestColormap bare;
    bare.Init(false, false);
    for (int bpp : {8, 16}) {
        UseTarget(96, 64, bpp);
        RandomFace(4);
        for (const rendPerspHead& head : kHeads) {
            // Palette colormap without translucency: the translucent heads draw nothing.
            rendColormap_pPalette = &bare.cmap;
            std::fill(target.store.begin(), target.store.end(), 0x11);
            std::vector<uint8_t> before = target.store;
            Draw(head, 10.0f);
            if (head.blend) {
                EXPECT_EQ(target.store, before) << head.name << " " << bpp;
            }
            rendColormap_pPalette = &paletteMap.cmap;
            // Face colormap without 16-bit tables: nothing at 16 bits.
            face.colormap = &bare.cmap;
            std::fill(target.store.begin(), target.store.end(), 0x11);
            Draw(head, 10.0f);
            if (bpp == 16) {
                EXPECT_EQ(target.store, before) << head.name << " " << bpp;
            }
            face.colormap = &faceMap.cmap;
        }
    }
}

// A reference triangle of zero area gives no gradients: the face is skipped.
TEST_F(rendRasterNoZPerspTest, DegenerateFaceIsSkipped)
{
    UseTarget(96, 64, 8);
    verts[0] = rendVector3{10.0f, 10.0f, 2.0f};
    verts[1] = rendVector3{20.0f, 20.0f, 3.0f};
    verts[2] = rendVector3{30.0f, 30.0f, 4.0f};
    for (int i = 0; i < 3; i++)
        texVerts[i] = rendVector2{(float)i, (float)i};
    MakeFace(3);
    std::fill(target.store.begin(), target.store.end(), 0x22);
    std::vector<uint8_t> before = target.store;
    for (const rendPerspHead& head : kHeads)
        Draw(head, 5.0f);
    EXPECT_EQ(target.store, before);
}

// After a head the default word is loaded; the bytes past each row (pitch
// wider than the row) are never written.
TEST_F(rendRasterNoZPerspTest, DefaultWordAfterAFaceAndRowsInsideTheBuffer)
{
    for (int bpp : {8, 16}) {
        UseTarget(96, 64, bpp);
        for (const rendPerspHead& head : kHeads) {
            std::fill(target.store.begin(), target.store.end(), 0x33);
            // A face reaching past every side of the canvas.
            verts[0] = rendVector3{-30.5f, -20.25f, 2.0f};
            verts[1] = rendVector3{150.0f, -10.0f, 9.0f};
            verts[2] = rendVector3{120.0f, 90.0f, 5.0f};
            verts[3] = rendVector3{-20.0f, 80.0f, 3.0f};
            for (int i = 0; i < 4; i++) {
                texVerts[i] = rendVector2{(float)(i * 40), (float)((i % 3) * 50)};
                lights[i] = 10.0f * (float)i;
            }
            MakeFace(4);
            platFpu_SetControlWord(stdFpuRoundUp);
            Draw(head, 30.0f);
            EXPECT_EQ((_mm_getcsr() >> 13) & 3u, platFpu_RoundingOf(stdFpuDefault)) << head.name;
            const int rowBytes = 96 * bpp / 8;
            for (int y = 0; y < 64; y++)
                for (int i = rowBytes; i < target.vb.format.pitch; i++)
                    ASSERT_EQ(target.vb.pixels[y * target.vb.format.pitch + i], 0x33) << head.name << " row " << y;
        }
    }
}

// The opaque 8-bit heads hand their rows to the filler group in lists: the
// image is the one their filler draws row by row from the same walk, on faces
// taller than a list, partly above the canvas (rows walked before the first
// drawn one) and entered under a word other than the default.
TEST_F(rendRasterNoZPerspTest, RowListsDrawWhatTheFillerDrawsRowByRow)
{
    UseTarget(160, 150, 8);
    for (const rendPerspHead& head : kHeads) {
        if (head.keyed || head.blend)
            continue;
        for (int trial = 0; trial < 24; trial++) {
            const int log2W = trial % 3 == 2 ? 2 : 6; // and the generic member
            texture.Init(log2W, 5, 1, rendPerspHeadTest_Texel);
            RandomFace(trial % 2 ? 3 : 4 + (int)Rand(3));
            const int n = (int)face.numVertices;
            if (trial % 4 >= 2) {
                // Lift the top above the canvas by up to half the face.
                const float top = verts[face.topVertex].y, height = verts[face.bottomVertex].y - top;
                for (int i = 0; i < n; i++)
                    verts[i].y -= top + std::min(30.0f, height / 2.0f);
                MakeFace(n);
            }
            const uint16_t entry = trial % 8 < 4 ? stdFpuRoundUp : stdFpuDefault;
            Scramble(8);
            const std::vector<uint8_t> before = target.store;
            platFpu_SetControlWord(entry);
            rendRasterNoZ_pSpanFill = nullptr;
            Draw(head, 33.0f);
            const std::vector<uint8_t> lists = target.store;
            ASSERT_NE(rendRasterNoZ_pSpanFill, nullptr) << head.name;
            std::copy(before.begin(), before.end(), target.store.begin());
            platFpu_SetControlWord(entry);
            ASSERT_TRUE(WalkAgain(head, 8, 33.0f, rendRasterNoZ_pSpanFill));
            ASSERT_EQ(lists, target.store) << head.name << " trial " << trial;
            ASSERT_NE(lists, before) << head.name << " drew nothing, trial " << trial;
        }
    }
    platFpu_SetControlWord(stdFpuDefault);
}

// The heads' own rows, row by row against the model on many short rows: rows
// that start on an x multiple of 16 are one last run whose 1/k (a division in
// the unlit family) is taken under the chop word and serves u and v alike;
// rows with a run before their full runs and tail set those up under the
// default word, where 1/z at the far point is not cut to a single.
TEST_F(rendRasterNoZPerspTest, OwnRowsFollowTheModelRowByRow)
{
    struct Row {
        const char* name;
        int family, bpp;
        rendRasterNoZ_SpanFillFn fill;
    } rows[] = {
        {"PerspUnlitSpan8", UNLIT, 8, rendRasterNoZ_PerspUnlitSpan8},
        {"PerspUnlitSpan16", UNLIT, 16, rendRasterNoZ_PerspUnlitSpan16},
        {"PerspFlatSpan8", FLAT, 8, rendRasterNoZ_PerspFlatSpan8},
        {"PerspFlatSpan16", FLAT, 16, rendRasterNoZ_PerspFlatSpan16},
        {"PerspGouraudSpan8", GOURAUD, 8, rendRasterNoZ_PerspGouraudSpan8},
        {"PerspGouraudSpan16", GOURAUD, 16, rendRasterNoZ_PerspGouraudSpan16},
    };
    rendNoZFaceState& fs = rendRasterNoZ_faceState;
    texture.Init(8, 8, 1, rendPerspHeadTest_Texel);
    fs.pTexels = texture.levels[0].vb.pixels;
    fs.texPitch = 256;
    fs.texShift = 8;
    fs.uMask = 255u << 16;
    fs.vMask = 255u << 8;
    for (const Row& rw : rows) {
        UseTarget(128, 2, rw.bpp);
        const int lightRow = rw.family == FLAT ? 41 : rw.family == UNLIT ? 63 : 0;
        fs.pLightRow = faceMap.cmap.aLightLevels + 256 * (rw.family == FLAT ? lightRow : 0);
        fs.pLightRow16 = faceMap.cmap.aLightLevels16 + 256 * lightRow;
        for (int trial = 0; trial < 6000; trial++) {
            const bool aligned = trial % 2 == 0;
            const int count = aligned ? 2 + (int)Rand(15) : 1 + (int)Rand(60);
            const int x0 = aligned ? 16 * (int)Rand((uint32_t)(128 - count) / 16 + 1) : (int)Rand((uint32_t)(128 - count));
            if (x0 + count > 128)
                continue;
            fs.mipLevel = 0;
            fs.uBias = Rand(2) ? 0x8000 : 0x7fff;
            fs.vBias = Rand(2) ? 0x8000 : 0x7fff;
            const float invZ = 1.0f / (1.0f + (float)Rand(4000) / 100.0f);
            const float u = ((float)Rand(20000) - 10000.0f) / 10.0f, v = ((float)Rand(20000) - 10000.0f) / 10.0f;
            fs.dInvZdX = invZ * ((float)Rand(2001) - 1000.0f) / 1000.0f / (float)(count + 40);
            fs.dUOverZdX = invZ * ((float)Rand(2001) - 1000.0f) / 250.0f;
            fs.dVOverZdX = invZ * ((float)Rand(2001) - 1000.0f) / 250.0f;
            fs.dInvZdX16 = 16.0f * fs.dInvZdX;
            fs.dUOverZdX16 = 16.0f * fs.dUOverZdX;
            fs.dVOverZdX16 = 16.0f * fs.dVOverZdX;
            rendWalkEdge l{}, r{};
            l.x = (x0 << 16) - (aligned ? 0 : (int32_t)Rand(65536));
            l.y = r.y = 1;
            l.invZ = invZ;
            l.uOverZ = u * invZ;
            l.vOverZ = v * invZ;
            l.light = (int32_t)Rand(64u << 16);
            r.x = ((x0 + count - 1) << 16) + 1 + (int32_t)Rand(65535);
            r.light = (int32_t)Rand(64u << 16);
            rw.fill(&l, &r);
            pm::Row row = pm::Head(fs, l, r, rw.family == UNLIT, rw.family == GOURAUD);
            ASSERT_EQ(row.count, count);
            for (int k = 0; k < count; k++) {
                const uint8_t t = pm::Texel(fs, row.samples[k]);
                const int g = rw.family == GOURAUD ? pm::Level(row.lights[k]) : 0;
                const uint32_t want = rw.bpp == 16 ? fs.pLightRow16[256 * g + t]
                                      : rw.family == UNLIT ? t
                                                           : fs.pLightRow[256 * g + t];
                ASSERT_EQ(target.Pixel(x0 + k, 1), want)
                    << rw.name << " row " << count << "@" << x0 << " pixel " << k << " trial " << trial;
            }
        }
    }
}


// The perspective side walkers against their rules: per-vertex 1/z, u/z, v/z
// and their gradients over vertices 0, 1, 2 of a triangle; each side's slope
// (a division in the unlit and flat walkers, times 1/(y(next) - y(cur)) in the
// gouraud ones), x and light rounded toward minus infinity, and the left
// side's perspective terms at its exact x on its first row (xr - x(cur) from
// the vertex), stepped by dx times the x gradient plus the y gradient.
TEST_F(rendRasterNoZPerspTest, SideWalkersFollowTheirRules)
{
    struct Rec {
        int32_t x = 0, light = 0;
        float invZ = 0, uOverZ = 0, vOverZ = 0;
    };
    UseTarget(96, 64, 8);
    rendNoZFaceState& fs = rendRasterNoZ_faceState;
    for (int family : {UNLIT, FLAT, GOURAUD}) {
        for (int trial = 0; trial < 200; trial++) {
            if (trial < 2) {
                // A side 49 pixels across and 49 rows down: 49 / 49 is 1, but
                // 49 x (1 / 49) falls just short of it, and so does the x step.
                // Walked as the left side, then as the right.
                verts[0] = rendVector3{10.0f, 2.0f, 2.0f};
                verts[1 + trial] = rendVector3{59.0f, 51.0f, 3.0f};
                verts[2 - trial] = rendVector3{5.0f, 51.0f, 4.0f};
                for (int i = 0; i < 3; i++) {
                    texVerts[i] = rendVector2{(float)(i * 20), (float)(i * 7)};
                    lights[i] = 10.0f + (float)i;
                }
                MakeFace(3);
            } else {
                RandomFace(3);
            }
            ASSERT_TRUE(rendRasterNoZ_LoadFace(&face, &texture.cel, 1));
            ASSERT_TRUE(rendRasterNoZ_SetupTexPersp(face.minDepth));
            float iz[3], uz[3], vz[3];
            for (int i = 0; i < 3; i++) {
                iz[i] = 1.0f / verts[i].z;
                uz[i] = texVerts[i].x * iz[i];
                vz[i] = texVerts[i].y * iz[i];
                ASSERT_EQ(fs.invZ[i], iz[i]);
                ASSERT_EQ(fs.uOverZ[i], uz[i]);
                ASSERT_EQ(fs.vOverZ[i], vz[i]);
            }
            const double dxa = (double)verts[0].x - verts[2].x, dya = (double)verts[0].y - verts[2].y;
            const double dxb = (double)verts[1].x - verts[2].x, dyb = (double)verts[1].y - verts[2].y;
            const double inv = 1.0 / (dya * dxb - dyb * dxa);
            auto gx = [&](const float* q) { return (float)(((q[1] - (double)q[2]) * dya - (q[0] - (double)q[2]) * dyb) * inv); };
            auto gy = [&](const float* q) { return (float)(-((q[1] - (double)q[2]) * dxa - (q[0] - (double)q[2]) * dxb) * inv); };
            const float gX[3] = {gx(iz), gx(uz), gx(vz)}, gY[3] = {gy(iz), gy(uz), gy(vz)};
            ASSERT_EQ(fs.dInvZdX, gX[0]);
            ASSERT_EQ(fs.dUOverZdX, gX[1]);
            ASSERT_EQ(fs.dVOverZdX, gX[2]);
            ASSERT_EQ(fs.dInvZdY, gY[0]);
            ASSERT_EQ(fs.dUOverZdY, gY[1]);
            ASSERT_EQ(fs.dVOverZdY, gY[2]);
            // The model's rows of one chain of sides.
            auto chain = [&](int dir, bool persp) {
                std::map<int, Rec> rows;
                int cur = face.topVertex;
                while (cur != (int)face.bottomVertex) {
                    const int next = (cur + dir + 3) % 3;
                    const int ys = (int)std::ceil(verts[cur].y), ye = (int)std::ceil(verts[next].y);
                    const double x0 = verts[cur].x, prestep = (double)ys - verts[cur].y;
                    Rec rec, step;
                    const float* q[3] = {iz, uz, vz};
                    float Rec::*field[3] = {&Rec::invZ, &Rec::uOverZ, &Rec::vOverZ};
                    if (ye - ys == 1) {
                        rec.x = (int32_t)std::floor(x0 * 65536.0);
                        rec.light = (int32_t)std::floor((double)lights[cur] * 65536.0);
                        for (int k = 0; k < 3 && persp; k++)
                            rec.*field[k] = (float)(q[k][cur] + prestep * gY[k]);
                    } else if (ye - ys >= 2) {
                        const double dy = (double)verts[next].y - verts[cur].y, r = 1.0 / dy;
                        const double dx = family == GOURAUD ? ((double)verts[next].x - x0) * r
                                                            : ((double)verts[next].x - x0) / dy;
                        const double xr = x0 + dx * prestep;
                        rec.x = (int32_t)std::floor(xr * 65536.0);
                        step.x = (int32_t)std::floor(dx * 65536.0);
                        const double dl = ((double)lights[next] - lights[cur]) * r;
                        rec.light = (int32_t)std::floor(((double)lights[cur] + dl * prestep) * 65536.0);
                        step.light = (int32_t)std::floor(dl * 65536.0);
                        for (int k = 0; k < 3 && persp; k++) {
                            rec.*field[k] = (float)(q[k][cur] + prestep * gY[k] + (xr - x0) * gX[k]);
                            step.*field[k] = (float)(dx * gX[k] + gY[k]);
                        }
                    }
                    for (int y = ys; y < ye; y++) {
                        rows[y] = rec;
                        rec.x = (int32_t)((uint32_t)rec.x + (uint32_t)step.x);
                        rec.light = (int32_t)((uint32_t)rec.light + (uint32_t)step.light);
                        for (int k = 0; k < 3; k++)
                            rec.*field[k] = rec.*field[k] + step.*field[k];
                    }
                    cur = next;
                }
                return rows;
            };
            const auto leftRows = chain(face.winding ? -1 : +1, true);
            const auto rightRows = chain(face.winding ? +1 : -1, false);
            rendPerspHeadTest_rows.clear();
            if (family == GOURAUD)
                rendRasterNoZ_WalkFace(rendRasterNoZ_PerspGouraudNextLeft, rendRasterNoZ_PerspGouraudNextRight,
                                       rendPerspHeadTest_Record, RENDRASTERNOZ_STEP_PERSP | RENDRASTERNOZ_STEP_LIGHT);
            else if (family == FLAT)
                rendRasterNoZ_WalkFace(rendRasterNoZ_PerspFlatNextLeft, rendRasterNoZ_PerspFlatNextRight,
                                       rendPerspHeadTest_Record, RENDRASTERNOZ_STEP_PERSP);
            else
                rendRasterNoZ_WalkFace(rendRasterNoZ_PerspUnlitNextLeft, rendRasterNoZ_PerspUnlitNextRight,
                                       rendPerspHeadTest_Record, RENDRASTERNOZ_STEP_PERSP);
            ASSERT_FALSE(rendPerspHeadTest_rows.empty());
            for (const auto& [l, r] : rendPerspHeadTest_rows) {
                ASSERT_EQ(l.y, r.y);
                ASSERT_TRUE(leftRows.count(l.y) && rightRows.count(l.y)) << "row " << l.y;
                const Rec& ml = leftRows.at(l.y);
                const Rec& mr = rightRows.at(l.y);
                ASSERT_EQ(l.x, ml.x) << "family " << family << " trial " << trial << " row " << l.y;
                ASSERT_EQ(r.x, mr.x) << "family " << family << " trial " << trial << " row " << l.y;
                ASSERT_EQ(l.invZ, ml.invZ) << "family " << family << " trial " << trial << " row " << l.y;
                ASSERT_EQ(l.uOverZ, ml.uOverZ) << "family " << family << " trial " << trial << " row " << l.y;
                ASSERT_EQ(l.vOverZ, ml.vOverZ) << "family " << family << " trial " << trial << " row " << l.y;
                if (family == GOURAUD) {
                    ASSERT_EQ(l.light, ml.light) << "trial " << trial << " row " << l.y;
                    ASSERT_EQ(r.light, mr.light) << "trial " << trial << " row " << l.y;
                }
            }
        }
    }
}

} // namespace
