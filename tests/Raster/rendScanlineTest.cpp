// Span-buffer engine: spans against a brute-force nearest-face map, the front
// test's face keys and tie rule, span-buffer hand-overs, table limits, face
// acceptance and the span forms handed to the cells.
#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "Raster/rendScanlineTestUtil.h"

namespace {

constexpr int kW = 128;
constexpr int kH = 96;

// Random triangle, counter-clockwise on screen, on a slightly tilted plane of
// depth around z0 (planes of different faces never meet inside the screen).
std::vector<rendVector3> RandomTriangle(std::mt19937& rng, float z0, float size)
{
    std::uniform_real_distribution<float> px(-8.0f, kW + 8.0f), py(-4.0f, kH - 1.0f), d(-size, size),
        tilt(-0.015f, 0.015f);
    const float cx = px(rng), cy = py(rng);
    const float a = tilt(rng), b = tilt(rng);
    std::vector<rendVector3> p(3);
    for (auto& v : p) {
        v.x = std::clamp(cx + d(rng), 0.0f, (float)kW);
        v.y = std::clamp(cy + d(rng), 0.0f, (float)kH);
    }
    // Counter-clockwise on a y-down screen: negative signed area.
    const float area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
    if (area > 0)
        std::swap(p[1], p[2]);
    for (auto& v : p)
        v.z = z0 + a * v.x + b * v.y;
    return p;
}

// Nearest-face map by brute force: the face of smallest base depth covering each pixel.
std::vector<int> ReferenceMap(const std::vector<std::vector<rendVector3>>& faces, const std::vector<float>& z0)
{
    std::vector<int> map(kW * kH, -1);
    for (size_t f = 0; f < faces.size(); f++) {
        for (int y = 0; y < kH; y++) {
            int first, end;
            if (!rendScanlineRef_RowSpan(faces[f], y, &first, &end))
                continue;
            for (int x = std::max(first, 0); x < std::min(end, kW); x++) {
                int& m = map[y * kW + x];
                if (m < 0 || z0[f] < z0[m])
                    m = (int)f;
            }
        }
    }
    return map;
}

// Paints the recorded spans; every pixel at most once.
std::vector<int> SpanMap(int* overlaps)
{
    std::vector<int> map(kW * kH, -1);
    *overlaps = 0;
    for (const auto& r : rendScanlineTest_rec.spans) {
        EXPECT_GE(r.span.count, 1);
        EXPECT_EQ(r.span.u, r.face); // the solid form: the face's colour
        for (int x = r.span.x; x < r.span.x + r.span.count; x++) {
            if (x < 0 || x >= kW || r.span.y < 0 || r.span.y >= kH)
                continue;
            int& m = map[r.span.y * kW + x];
            if (m >= 0)
                ++*overlaps;
            m = r.face;
        }
    }
    return map;
}

struct RandomScene {
    std::vector<std::vector<rendVector3>> faces;
    std::vector<float> z0;
};

RandomScene MakeScene(unsigned seed, int n, float size)
{
    std::mt19937 rng(seed);
    std::vector<int> order(n);
    for (int i = 0; i < n; i++)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    RandomScene s;
    for (int i = 0; i < n; i++) {
        s.z0.push_back(10.0f + 10.0f * (float)order[i]);
        s.faces.push_back(RandomTriangle(rng, s.z0.back(), size));
    }
    return s;
}

class rendScanlineEngineTest : public rendScanlineFixture {};

TEST_F(rendScanlineEngineTest, SpansPartitionCoverageAndMatchNearestFaceMap)
{
    for (unsigned seed = 1; seed <= 12; seed++) {
        SCOPED_TRACE(seed);
        rendScanlineTest_rec = rendScanlineTest_Record{};
        rendDrawList_numFaces = 0;
        const RandomScene scene = MakeScene(seed, 6 + (int)seed * 3, 30.0f);
        for (const auto& f : scene.faces)
            AddFace(f);
        Flush();
        int overlaps;
        const std::vector<int> got = SpanMap(&overlaps);
        EXPECT_EQ(overlaps, 0);
        const std::vector<int> want = ReferenceMap(scene.faces, scene.z0);
        int wrong = 0;
        for (int i = 0; i < kW * kH; i++)
            wrong += got[i] != want[i];
        EXPECT_EQ(wrong, 0);
        // Within a face, spans come by row and then by x.
        std::map<int, std::pair<int, int>> last;
        for (const auto& r : rendScanlineTest_rec.spans) {
            auto it = last.find(r.face);
            if (it != last.end()) {
                EXPECT_TRUE(r.span.y > it->second.first ||
                            (r.span.y == it->second.first && r.span.x > it->second.second));
            }
            last[r.face] = {r.span.y, r.span.x};
        }
    }
}

TEST_F(rendScanlineEngineTest, FullSpanBufferIsHandedOverAndGivesTheSamePicture)
{
    const RandomScene scene = MakeScene(77, 300, 14.0f);
    for (const auto& f : scene.faces)
        AddFace(f);
    Flush();
    ASSERT_GT(rendScanlineTest_rec.spans.size(), (size_t)RENDSCANLINE_MAX_SPANS);
    std::set<int> withSpans;
    for (const auto& r : rendScanlineTest_rec.spans)
        withSpans.insert(r.face);
    EXPECT_GT(rendScanlineTest_rec.drawCalls, (int)withSpans.size()); // some face drew twice
    int overlaps;
    const std::vector<int> got = SpanMap(&overlaps);
    EXPECT_EQ(overlaps, 0);
    EXPECT_EQ(got, ReferenceMap(scene.faces, scene.z0));
    EXPECT_EQ(rendScanline_numSpans, 0);
}

std::vector<rendVector3> Rect(float x0, float x1, float y0, float y1, float zLeft, float zRight)
{
    return {{x0, y0, zLeft}, {x0, y1, zLeft}, {x1, y1, zRight}, {x1, y0, zRight}};
}

// The pixels of row 1 as face indices.
std::vector<int> Row1()
{
    std::vector<int> row(64, -1);
    for (const auto& r : rendScanlineTest_rec.spans)
        if (r.span.y == 1)
            for (int x = r.span.x; x < r.span.x + r.span.count; x++)
                row[x] = r.face;
    return row;
}

TEST_F(rendScanlineEngineTest, FaceKeysOverrideDepthOnlyWhenLowHalvesMatch)
{
    struct Case {
        int keyFar, keyNear, winner;
    } cases[] = {
        {0x00020005, 0x00010005, 0}, // same low half: larger high half in front
        {0x00010005, 0x00020005, 1},
        {0x00010005, 0x00010005, 1},   // equal keys: depth decides
        {0x00020005, 0x00010006, 1},   // different low halves: depth decides
        {(int)0x80000005, 0x7fff0005, 0}, // high halves compare unsigned
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyFar);
        rendScanlineTest_rec = rendScanlineTest_Record{};
        rendDrawList_numFaces = 0;
        AddFace(Rect(10, 50, 0, 4, 10.0f, 10.0f))->faceKey = c.keyFar;
        AddFace(Rect(20, 40, 0, 4, 2.0f, 2.0f))->faceKey = c.keyNear;
        Flush();
        const std::vector<int> row = Row1();
        EXPECT_EQ(row[15], 0);
        EXPECT_EQ(row[30], c.winner);
        EXPECT_EQ(row[45], 0);
    }
}

TEST_F(rendScanlineEngineTest, EqualDepthAtCrossingGoesToTheFasterGrowingFace)
{
    // Face 1 enters at x 20 with exactly face 0's 1/z there.
    struct Case {
        float zRight;
        int at30;
    } cases[] = {{1.0f / 0.6f, 1}, {1.0f / 0.4f, 0}};
    for (const Case& c : cases) {
        rendScanlineTest_rec = rendScanlineTest_Record{};
        rendDrawList_numFaces = 0;
        AddFace(Rect(10, 50, 0, 4, 2.0f, 2.0f));
        AddFace(Rect(20, 40, 0, 4, 2.0f, c.zRight));
        Flush();
        const std::vector<int> row = Row1();
        EXPECT_EQ(row[19], 0);
        EXPECT_EQ(row[20], c.at30);
        EXPECT_EQ(row[30], c.at30);
        EXPECT_EQ(row[40], 0);
    }
}

TEST_F(rendScanlineEngineTest, FaceEnteringBehindBecomesFrontWhenTheFrontLeaves)
{
    AddFace(Rect(10, 30, 0, 4, 2.0f, 2.0f));
    AddFace(Rect(20, 50, 0, 4, 5.0f, 5.0f));
    Flush();
    const std::vector<int> row = Row1();
    EXPECT_EQ(row[29], 0);
    EXPECT_EQ(row[30], 1);
    EXPECT_EQ(row[49], 1);
    EXPECT_EQ(row[50], -1);
}

TEST_F(rendScanlineEngineTest, TableLimitsRefuseWhatDoesNotFit)
{
    // Faces: the 1025th is refused.
    for (int i = 0; i < RENDSCANLINE_MAX_FACES; i++)
        AddFace({{0, 0, 5}, {0, 1, 5}, {1, 1, 5}});
    rendScanline_Reset();
    for (int i = 0; i < RENDSCANLINE_MAX_FACES; i++)
        ASSERT_EQ(rendScanline_AddFace(&rendDrawList_aFaces[i]), 1);
    EXPECT_EQ(rendScanline_AddFace(&rendDrawList_aFaces[0]), 0);
    EXPECT_EQ(rendScanline_numSpanFaces, RENDSCANLINE_MAX_FACES);
}

TEST_F(rendScanlineEngineTest, FaceWhoseEdgesDoNotFitIsDroppedWhole)
{
    // 32-gons of 30 or so edges each: the edge table fills after ~130.
    const int n = 200;
    for (int f = 0; f < n; f++) {
        std::vector<rendVector3> p;
        for (int k = 0; k < 32; k++) {
            const double a = 2.0 * M_PI * k / 32.0;
            // Counter-clockwise on screen.
            p.push_back({(float)(500.0 + 400.0 * std::cos(a)) + f * 0.01f, (float)(500.0 - 400.0 * std::sin(a)),
                         10.0f + f});
        }
        AddFace(p);
    }
    Flush();
    EXPECT_GT(rendScanlineTest_rec.warnings, 0);
    EXPECT_LE(rendScanline_numEdges, RENDSCANLINE_MAX_EDGES);
    std::map<int, int> perFace;
    for (int i = 0; i < rendScanline_numEdges; i++)
        perFace[rendScanlineTest_FaceIndex(rendScanline_aEdges[i].spanFace)]++;
    // Whole faces only: every face that got edges got the same number.
    ASSERT_FALSE(perFace.empty());
    for (const auto& [face, count] : perFace)
        EXPECT_EQ(count, perFace.begin()->second) << face;
    EXPECT_LT((int)perFace.size(), n);
    // Only the nearest face shows, and nothing is drawn for dropped ones.
    for (const auto& r : rendScanlineTest_rec.spans)
        EXPECT_TRUE(perFace.count(r.face));
}

TEST_F(rendScanlineEngineTest, FaceOutsideTheRowTableIsDropped)
{
    AddFace({{10, 1000, 5}, {10, 1100, 5}, {60, 1100, 5}});
    AddFace({{10, 0, 5}, {10, 4, 5}, {60, 4, 5}});
    Flush();
    EXPECT_EQ(rendScanlineTest_rec.warnings, 1);
    for (const auto& r : rendScanlineTest_rec.spans)
        EXPECT_EQ(r.face, 1);
    EXPECT_FALSE(rendScanlineTest_rec.spans.empty());
}

TEST_F(rendScanlineEngineTest, FlatSidesAndRoundingBuildNothing)
{
    AddFace({{10, 3.2f, 5}, {12, 3.9f, 5}, {40, 3.5f, 5}}); // all sides within one row gap
    Flush();
    EXPECT_EQ(rendScanline_numEdges, 0);
    EXPECT_TRUE(rendScanlineTest_rec.spans.empty());
}

// Which set-up the engine chose.
std::vector<std::string> gCalls;
void RecUnlit(rendSpanFace* sf, rendCel* c)
{
    gCalls.push_back("plain");
    rendScanlineTest_SetupSolid(sf, c);
}
void RecLit(rendSpanFace* sf, rendCel* c, float light)
{
    gCalls.push_back("lit " + std::to_string((int)light));
    rendScanlineTest_SetupSolid(sf, c);
}
void RecCustom(rendSpanFace* sf, rendCel* c, float light)
{
    gCalls.push_back("custom " + std::to_string((int)light));
    rendScanlineTest_SetupSolid(sf, c);
}

TEST_F(rendScanlineEngineTest, AcceptanceFollowsModesZModeAndCustomSetup)
{
    texture.flags = 0;
    cel.texture = &texture;
    struct Case {
        int g, l, t, zMode, celFlags, custom;
        int accepted;
        const char* call;
    } cases[] = {
        {0, 0, 0, 1, 0, 0, 0, nullptr},         // geometry 0
        {1, 0, 0, 1, 0, 0, 0, nullptr},         // points have no cell
        {2, 4, 0, 1, 0, 0, 1, "plain"},          // wireframe takes lighting 4
        {3, 4, 0, 1, 0, 0, 0, nullptr},          // solid does not
        {3, 1, 0, 1, 0, 0, 1, "lit 31"},         // flat: the face light x 63
        {4, 0, 0, 1, 0, 0, 1, "plain"},          // textured geometry without texture: solid
        {4, 0, 3, 1, RENDCEL_TEXTURED, 0, 0, nullptr}, // texture mode 3 has no cell
        {3, 0, 0, 2, 0, 0, 0, nullptr},          // z mode other than write only
        {3, 0, 0, 2, 0, 1, 1, "custom 0"},       // unless the face brings its own set-up
        {3, 1, 0, 2, 0, 1, 1, "custom 31"},      // which a flat cell hands L
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.g << " " << c.l << " " << c.t << " " << c.zMode);
        gCalls.clear();
        rendScanline_cellSetups.wireframe = RecUnlit;
        rendScanline_cellSetups.solidUnlit = RecUnlit;
        rendScanline_cellSetups.solidFlat = RecLit;
        rendScanline_cellSetups.texUnlit[0][0] = RecUnlit;
        rendCore_maxTextureMode = 3;
        rendCore_maxLightingMode = 4;
        rendCore_zMode = c.zMode;
        cel.flags = (uint32_t)c.celFlags;
        rendDrawList_numFaces = 0;
        rendDrawFace* f = AddFace({{0, 0, 5}, {0, 4, 5}, {4, 4, 5}}, c.g, c.l, c.t);
        f->faceLight = 0.5f;
        if (c.custom) {
            f->flags = RENDDRAWFACE_CUSTOM;
            f->spanSetupFunc = RecCustom;
        }
        rendScanline_Reset();
        EXPECT_EQ(rendScanline_AddFace(f), c.accepted);
        if (c.call) {
            ASSERT_EQ(gCalls.size(), 1u);
            EXPECT_EQ(gCalls[0], c.call);
        } else {
            EXPECT_TRUE(gCalls.empty());
        }
    }
}

TEST_F(rendScanlineEngineTest, LightLevelsAreWrittenBackAndStayInTheTable)
{
    rendCore_flags = RENDCORE_AMBIENT_EXTRA;
    rendDrawFace* flat = AddFace({{0, 0, 5}, {0, 4, 5}, {4, 4, 5}}, 3, 2);
    flat->faceLight = 0.25f;
    flat->light = 0.25f;
    flat->extraLight = 0.0f;
    rendDrawFace* bright = AddFace({{0, 0, 5}, {0, 4, 5}, {4, 4, 5}}, 3, 1);
    bright->extraLight = 3.0f; // more than full light
    rendDrawFace* gouraud = AddFace({{0, 0, 5}, {0, 4, 5}, {4, 4, 5}}, 3, 3);
    gouraud->faceLight = 0.5f;
    gouraud->extraLight = 0.75f;
    gouraud->aIntensities[0] = -1.0f;
    gouraud->aIntensities[1] = 0.0f;
    gouraud->aIntensities[2] = 0.4f;
    Flush();
    EXPECT_FLOAT_EQ(flat->light, 0.5f * 63.0f);
    EXPECT_FLOAT_EQ(bright->light, 63.0f);
    EXPECT_FLOAT_EQ(gouraud->aIntensities[0], 0.75f * 63.0f);
    EXPECT_FLOAT_EQ(gouraud->aIntensities[1], 0.75f * 63.0f);
    EXPECT_FLOAT_EQ(gouraud->aIntensities[2], 0.9f * 63.0f);
}

// Textured recording cells: the gradient set-ups and the real edge set-ups.
void SetupAffineRec(rendSpanFace* sf, rendCel*)
{
    rendRasterSpanBuf_SetupGradAffine(sf, 0);
    sf->setupEdge = rendRasterSpanBuf_EdgeSetupAffineGouraud;
    sf->drawSpans = rendScanlineTest_DrawSpans;
}
void SetupPerspRec(rendSpanFace* sf, rendCel*)
{
    rendRasterSpanBuf_SetupGradPersp(sf, 0);
    sf->setupEdge = rendRasterSpanBuf_EdgeSetupPerspUnlit;
    sf->drawSpans = rendScanlineTest_DrawSpans;
}

TEST_F(rendScanlineEngineTest, TextureMode2FacesGetThePerspectiveSpanFormWithNoStaleWords)
{
    texture.flags = 0;
    cel.texture = &texture;
    cel.flags = RENDCEL_TEXTURED;
    rendScanline_cellSetups.texGouraud[0][0] = SetupAffineRec;
    rendScanline_cellSetups.texUnlit[1][0] = SetupPerspRec;

    // First an affine gouraud face fills the span nodes with texture words.
    rendDrawFace* a = AddFace(Rect(0, 60, 0, 40, 5.0f, 5.0f), 4, 3, 0);
    for (int i = 0; i < 4; i++) {
        a->aTexVertices[i] = {1000.0f + i * 50.0f, 2000.0f};
        a->aIntensities[i] = 1.0f;
    }
    Flush();
    ASSERT_FALSE(rendScanlineTest_rec.spans.empty());
    ASSERT_NE(rendScanlineTest_rec.spans[0].span.v, 0);

    // Then a face of texture mode 2 on a tilted plane reuses them.
    rendScanlineTest_rec = rendScanlineTest_Record{};
    rendDrawList_numFaces = 0;
    std::vector<rendVector3> p = {{0, 0, 2.0f}, {0, 40, 2.0f}, {60, 40, 4.0f}, {60, 0, 4.0f}};
    rendDrawFace* f = AddFace(p, 4, 0, 2);
    const float uv[4][2] = {{0, 0}, {0, 64}, {64, 64}, {64, 0}};
    for (int i = 0; i < 4; i++)
        f->aTexVertices[i] = {uv[i][0], uv[i][1]};
    Flush();
    ASSERT_FALSE(rendScanlineTest_rec.spans.empty());
    const rendSpanFace& sf = rendScanline_aSpanFaces[0];
    EXPECT_EQ(sf.spanKind, RENDSPANFACE_SPAN_PERSP);
    for (const auto& r : rendScanlineTest_rec.spans) {
        const rendSpan& s = r.span;
        // The plane's u/z and v/z at the span's first pixel.
        const float dx = (float)s.x - p[0].x, dy = (float)s.y - p[0].y;
        const float invZ = sf.invZ[0] + sf.dInvZdx * dx + sf.dInvZdy * dy;
        const float uz = sf.uOverZ[0] + sf.dUZdx * dx + sf.dUZdy * dy;
        const float vz = sf.vOverZ[0] + sf.dVZdx * dx + sf.dVZdy * dy;
        EXPECT_NEAR(s.invZ, invZ, 1e-4f);
        EXPECT_NEAR(s.uOverZ, uz, 1e-3f);
        EXPECT_NEAR(s.vOverZ, vz, 1e-3f);
        EXPECT_EQ(s.v, 0);
        EXPECT_EQ(s.vStep, 0);
        EXPECT_EQ(s.light, 0);
        EXPECT_EQ(s.lightStep, 0);
    }
    // The plane gradient is kept on every row, not replaced by a row slope.
    EXPECT_EQ(sf.depthStep, (int32_t)std::trunc(sf.dInvZdx * 65536.0f));
}

TEST_F(rendScanlineEngineTest, AffineAndGouraudSpanStartsAndSteps)
{
    texture.flags = 0;
    cel.texture = &texture;
    cel.flags = RENDCEL_TEXTURED;
    rendScanline_cellSetups.texGouraud[0][0] = SetupAffineRec;
    // Face 0 in front covers x 0..10; face 1 behind from x 0 to 40: its span
    // starts at 10, 10 pixels into its row.
    AddFace(Rect(0, 10, 0, 4, 2.0f, 2.0f), 3, 0);
    rendDrawFace* f = AddFace(Rect(0, 40, 0, 4, 5.0f, 5.0f), 4, 3, 0);
    const float u[4] = {0, 0, 40, 40};
    const float l[4] = {40, 40, 39.5f, 39.5f}; // falls 819/65536 per pixel: under the 1310 threshold
    for (int i = 0; i < 4; i++) {
        f->aTexVertices[i] = {u[i], 8.0f};
        lights[1][i] = l[i] / 63.0f; // written back x 63 by the engine
    }
    Flush();
    bool seen = false;
    for (const auto& r : rendScanlineTest_rec.spans) {
        if (r.face != 1 || r.span.y != 1)
            continue;
        seen = true;
        EXPECT_EQ(r.span.x, 10);
        EXPECT_EQ(r.span.count, 30);
        // 65536 / 40 from the integer table (1638), not an exact division.
        const int32_t du = (int32_t)(((int64_t)40 * 65536 * rendRasterTables_aRecip16[40]) >> 16);
        EXPECT_EQ(r.span.uStep, du);
        EXPECT_EQ(r.span.u, 10 * du);
        EXPECT_EQ(r.span.v, 8 * 65536);
        EXPECT_EQ(r.span.vStep, 0);
        EXPECT_EQ(r.span.lightStep, 0);
        EXPECT_NEAR(r.span.light, 40 * 65536, 2);
        EXPECT_FLOAT_EQ(r.span.invZ, 0.2f);
    }
    EXPECT_TRUE(seen);
}

TEST_F(rendScanlineEngineTest, RowDepthStepOfOtherFacesRoundsDown)
{
    // 1/z falls by a hair across the row: the engine's step floors to -1.
    AddFace(Rect(0, 40, 0, 4, 5.0f, 5.00001f));
    Flush();
    EXPECT_LT(rendScanline_aSpanFaces[0].dInvZdx, 0.0f);
    EXPECT_EQ(rendScanline_aSpanFaces[0].depthStep, -1);
}

TEST_F(rendScanlineEngineTest, FrontTestKeepsTheCrossingDepthInDoublePrecision)
{
    // Face 1 (constant depth) enters face 0 at x X with exactly the 1/z that
    // a float evaluation of face 0's plane gives there. Kept in double, the
    // plane's 1/z is a hair off that, and depth decides; rounded to a float it
    // would be a tie, which face 0 (the faster growing) would win.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> zd(2.0f, 9.0f);
    std::uniform_int_distribution<int> xd(1, 50);
    int decidedByRounding = 0;
    int checked = 0;
    for (int i = 0; i < 400; i++) {
        const float zL = zd(rng), zR = zL * 0.5f;
        const int W = 60, X = xd(rng);
        const float a = 1.0f / zL, b = 1.0f / zR;
        const float d = (float)(((double)b - a) * rendRasterTables_aRecip[W]); // face 0's row slope
        const int32_t diff = X * 65536;
        const float gzFloat = a + d * (float)diff / 65536.0f;
        float zf = 1.0f / gzFloat;
        if (1.0f / zf != gzFloat)
            continue;
        const double gz = (double)a + (double)d * (double)diff / 65536.0;
        const bool inFront = (double)gzFloat > gz || ((double)gzFloat == gz && 0.0f > d);
        decidedByRounding += inFront;
        rendScanlineTest_rec = rendScanlineTest_Record{};
        rendDrawList_numFaces = 0;
        AddFace(Rect(0, (float)W, 0, 1, zL, zR));
        AddFace(Rect((float)X, (float)X + 8, 0, 1, zf, zf));
        Flush();
        int at = -1;
        for (const auto& r : rendScanlineTest_rec.spans)
            if (r.span.y == 0 && X >= r.span.x && X < r.span.x + r.span.count)
                at = r.face;
        ASSERT_EQ(at, inFront ? 1 : 0) << "case " << i << " X " << X;
        checked++;
    }
    EXPECT_GT(checked, 100);
    EXPECT_GT(decidedByRounding, 10);
}

} // namespace
