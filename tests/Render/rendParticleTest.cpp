// Particle clouds: ".par" write/read round trip (byte-exact against the
// generator), the table of good and bad files, records, cloning, and drawing:
// solid squares per particle and the lighting chosen by the ambient light.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "General/stdTextFile.h"
#include "Render/rendParticle.h"
#include "genParticle.h"
#include "genRender.h"
#include "genText.h"
#include "testSupport.h"
#include "rendCoreTestUtil.h"
#include "rendThingTestUtil.h"

namespace {

// The hook table is static, so it stays alive after SetUp returns.
class ParticleFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static stdPlatformHooks hs;
        stdCore_InitDefaultHooks(&hs);
        genText_MemInstall(&hs);
        stdCore_Startup(&hs);
        genText_MemClear();
    }
    void TearDown() override { genText_MemClear(); }
    // Stores the text under a path with folders and reads it, so a read cloud is named "test.par".
    int ReadText(const std::string& text, rendParticle* cloud)
    {
        genText_MemPut("misc\\par\\test.par", text);
        return rendParticle_Read("misc\\par\\test.par", cloud);
    }
    // Reads resolve "solid.mat" to materials.solid, as the round trip checks.
    rendTestMaterials materials;
};

TEST_F(ParticleFileTest, WriteMatchesTheGeneratorAndReadsBack)
{
    // Three particles of size 0.125 with lighting mode 2. The last argument of 1 gives the cloud
    // arrays of its own; a cloud made with 0 has none, as the Init call in RecordsCloneAndFree
    // shows.
    rendParticle* cloud = rendParticle_New(3, 0.125f, &materials.solid, 2, 1);
    ASSERT_NE(cloud, nullptr);
    strcpy(cloud->name, "ring.par");
    cloud->radius = 0.75f;
    cloud->insertOffset = {0.5f, -1.25f, 2.0f};
    // The values include 100 and −0.000001, so the written number format is part of the
    // byte-for-byte comparison.
    const rendVector3 pos[3] = {{0.1f, 0.2f, 0.3f}, {-1.5f, 0, 2.25f}, {100.0f, -0.000001f, 3}};
    const int cels[3] = {2, -1, 0};
    for (int i = 0; i < 3; i++) {
        cloud->aPositions[i] = pos[i];
        cloud->aCels[i] = cels[i];
    }
    // The file is written as "out.par", while the name "ring.par" and the source "ring.src" go
    // into its text. The spec below mirrors every field, so the generator's text must match
    // exactly.
    ASSERT_EQ(rendParticle_Write("out.par", cloud, "ring.src"), 1);
    std::string written;
    ASSERT_TRUE(genText_MemGet("out.par", &written));

    genParticleSpec spec;
    spec.name = "ring.par";
    spec.source = "ring.src";
    spec.size = 0.125f;
    spec.material = "solid.mat";
    spec.lightingMode = 2;
    spec.radius = 0.75f;
    spec.insertOffset = {0.5f, -1.25f, 2.0f};
    for (int i = 0; i < 3; i++) {
        spec.positions.push_back({pos[i].x, pos[i].y, pos[i].z});
        spec.cels.push_back(cels[i]);
    }
    EXPECT_EQ(written, genParticle_Text(spec));

    rendParticle back{};
    ASSERT_EQ(rendParticle_Read("out.par", &back), 1);
    // The name read back comes from the file, not from the name stored in its text.
    EXPECT_STREQ(back.name, "out.par");
    EXPECT_EQ(back.count, 3);
    EXPECT_EQ(back.ownsArrays, 1);
    EXPECT_EQ(back.material, &materials.solid);
    EXPECT_EQ(back.lightingMode, 2);
    EXPECT_FLOAT_EQ(back.size, 0.125f);
    // halfSize is derived on reading: 0.125 / 2 = 0.0625.
    EXPECT_FLOAT_EQ(back.halfSize, 0.0625f);
    EXPECT_FLOAT_EQ(back.radius, 0.75f);
    EXPECT_FLOAT_EQ(back.insertOffset.y, -1.25f);
    for (int i = 0; i < 3; i++) {
        // A tolerance is used because the positions pass through text.
        EXPECT_NEAR(back.aPositions[i].x, pos[i].x, 1e-6f);
        EXPECT_NEAR(back.aPositions[i].y, pos[i].y, 1e-6f);
        EXPECT_NEAR(back.aPositions[i].z, pos[i].z, 1e-6f);
        EXPECT_EQ(back.aCels[i], cels[i]);
    }
    rendParticle_FreeContents(&back);
    rendParticle_Free(cloud);
}

TEST_F(ParticleFileTest, GoodAndBadFiles)
{
    struct Case {
        const char* name;
        std::string text;
        int ok;
        int count;
    };
    // ring(n, 3, m) builds n particles with 3 cels in material m.
    auto ring = [](int n, const char* material) { return genParticle_Ring(n, 3, material); };
    genParticleSpec celAtCount = ring(4, "solid.mat");
    // Cel 3 equals the cel count and must be refused. Negative cels such as −1 and −3 are
    // accepted.
    celAtCount.cels[1] = 3;
    genParticleSpec negativeCels = ring(4, "solid.mat");
    negativeCels.cels = {-1, -3, 2, 0};
    genParticleSpec lying = ring(4, "solid.mat");
    // The header claims 5 particles, but only 4 lines follow.
    lying.countOverride = 5;
    genParticleSpec negative = ring(0, "solid.mat");
    negative.countOverride = -2;
    std::string badKeyword = genParticle_Text(ring(2, "solid.mat"));
    // A misspelled keyword makes a line fail to match.
    badKeyword.replace(badKeyword.find("RADIUS"), 6, "RADIOS");
    std::string cut = genParticle_Text(ring(3, "solid.mat"));
    // The text is cut just before particle 2's line, leaving 2 of 3.
    cut.resize(cut.find("  2:"));
    // The particle limit is 256: 256 particles read and 257 are refused. An empty cloud reads, and
    // an empty file is refused.
    const std::vector<Case> cases = {
        {"256 particles", genParticle_Text(ring(256, "solid.mat")), 1, 256},
        {"257 particles", genParticle_Text(ring(257, "solid.mat")), 0, 0},
        {"no particles", genParticle_Text(ring(0, "solid.mat")), 1, 0},
        {"cel at the cel count", genParticle_Text(celAtCount), 0, 0},
        {"negative cels pass", genParticle_Text(negativeCels), 1, 4},
        {"count beyond the lines", genParticle_Text(lying), 0, 0},
        {"negative count", genParticle_Text(negative), 0, 0},
        {"material that does not load", genParticle_Text(ring(2, "missing.mat")), 0, 0},
        {"material named with a path", genParticle_Text(ring(2, "..\\solid.mat")), 0, 0},
        {"mismatching line", badKeyword, 0, 0},
        {"cut short", cut, 0, 0},
        {"empty file", "", 0, 0},
    };
    stdPlatform_pHS->printWarning = CaptureLog;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rendParticle cloud{};
        ClearLog();
        EXPECT_EQ(ReadText(c.text, &cloud), c.ok);
        // Every refusal names the file.
        EXPECT_EQ(Logged("Particle file 'misc\\par\\test.par' refused: line "), !c.ok);
        if (c.ok) {
            EXPECT_EQ(cloud.count, c.count);
            EXPECT_STREQ(cloud.name, "test.par");
        }
        // The contents are freed after refused reads too, and each read must leave no file open.
        rendParticle_FreeContents(&cloud);
        EXPECT_EQ(genText_MemOpenCount(), 0);
    }
}

// Mend: a nan or an infinity in the size, radius, insert offset or a position
// refuses the file, with a log line.
TEST_F(ParticleFileTest, NonFiniteNumbersAreRefused)
{
    struct Case {
        const char* name;
        void (*damage)(genParticleSpec&);
    };
    // Each case puts a nan or an infinity into one field of a valid four-particle ring.
    const Case cases[] = {
        {"size nan", [](genParticleSpec& s) { s.size = NAN; }},
        {"size inf", [](genParticleSpec& s) { s.size = INFINITY; }},
        {"radius -inf", [](genParticleSpec& s) { s.radius = -INFINITY; }},
        {"insert offset nan", [](genParticleSpec& s) { s.insertOffset[2] = NAN; }},
        {"position inf", [](genParticleSpec& s) { s.positions[2][1] = INFINITY; }},
    };
    stdPlatform_pHS->printWarning = CaptureLog;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        genParticleSpec spec = genParticle_Ring(4, 3, "solid.mat");
        c.damage(spec);
        ClearLog();
        rendParticle cloud{};
        EXPECT_EQ(ReadText(genParticle_Text(spec), &cloud), 0);
        EXPECT_TRUE(Logged("not a finite number"));
        rendParticle_FreeContents(&cloud);
        EXPECT_EQ(genText_MemOpenCount(), 0);
    }
    // The undamaged ring still reads, so each refusal above comes from its damage.
    rendParticle cloud{};
    EXPECT_EQ(ReadText(genParticle_Text(genParticle_Ring(4, 3, "solid.mat")), &cloud), 1);
    rendParticle_FreeContents(&cloud);
}

rendParticle* gHookResult = nullptr;
// Returns the prepared cloud whatever name it is given.
rendParticle* CloudHook(const char*) { return gHookResult; }

TEST_F(ParticleFileTest, LoadThroughTheHookOrTheFile)
{
    genText_MemPut("good.par", genParticle_Text(genParticle_Ring(5, 3, "solid.mat")));
    genText_MemPut("bad.par", genParticle_Text(genParticle_Ring(5, 3, "missing.mat")));
    // Without a hook, rendParticle_Load reads the file. A failed material load or a missing file
    // yields null.
    rendParticle* cloud = rendParticle_Load("good.par");
    ASSERT_NE(cloud, nullptr);
    EXPECT_EQ(cloud->count, 5);
    rendParticle_Free(cloud);
    EXPECT_EQ(rendParticle_Load("bad.par"), nullptr);
    EXPECT_EQ(rendParticle_Load("absent.par"), nullptr);

    rendParticle mine{};
    gHookResult = &mine;
    // No hook was installed before, so setting one returns null. Once it is installed, Load
    // returns the hook's cloud without reading.
    EXPECT_EQ(rendParticle_SetLoadHook(CloudHook), nullptr);
    EXPECT_EQ(rendParticle_Load("good.par"), &mine);
    EXPECT_EQ(rendParticle_SetLoadHook(nullptr), CloudHook);
}

TEST_F(ParticleFileTest, RecordsCloneAndFree)
{
    rendParticle* cloud = rendParticle_New(2, 1.0f, &materials.solid, 3, 1);
    ASSERT_NE(cloud, nullptr);
    // New starts every cel at −1 and every position at zero, and sets halfSize to half the size:
    // 1.0 / 2 = 0.5.
    EXPECT_EQ(cloud->aCels[0], -1);
    EXPECT_EQ(cloud->aCels[1], -1);
    EXPECT_EQ(cloud->aPositions[1].z, 0.0f);
    EXPECT_EQ(cloud->halfSize, 0.5f);
    cloud->aPositions[1] = {1, 2, 3};
    cloud->aCels[1] = 2;
    // The clone gets its own arrays and owns them, and it copies positions, cels and lighting
    // mode. So freeing the original leaves the copy whole.
    rendParticle* copy = rendParticle_Clone(cloud);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->aPositions, cloud->aPositions);
    EXPECT_EQ(copy->aPositions[1].y, 2.0f);
    EXPECT_EQ(copy->aCels[1], 2);
    EXPECT_EQ(copy->ownsArrays, 1);
    EXPECT_EQ(copy->lightingMode, 3);
    rendParticle_FreeContents(cloud);
    // FreeContents clears the array pointers, so the later rendParticle_Free on the same cloud has
    // nothing left to free twice.
    EXPECT_EQ(cloud->aPositions, nullptr);
    EXPECT_EQ(cloud->aCels, nullptr);
    rendParticle_Free(cloud);
    rendParticle_Free(copy);
    rendParticle_Free(nullptr);

    rendParticle shared{};
    // With the last argument 0, Init succeeds but allocates nothing, even for 10 particles.
    ASSERT_EQ(rendParticle_Init(&shared, 10, 2.0f, nullptr, 0, 0), 1);
    EXPECT_EQ(shared.aPositions, nullptr);
    EXPECT_EQ(shared.aCels, nullptr);

    // No count is taken as an allocation size beyond what a cloud may hold.
    rendParticle* largest = rendParticle_New(RENDPARTICLE_MAX_PARTICLES, 1.0f, nullptr, 0, 1);
    ASSERT_NE(largest, nullptr);
    rendParticle_Free(largest);
    // One past the limit and a very large count are both refused rather than allocated.
    EXPECT_EQ(rendParticle_New(RENDPARTICLE_MAX_PARTICLES + 1, 1.0f, nullptr, 0, 1), nullptr);
    EXPECT_EQ(rendParticle_New(1120403456, 1.0f, nullptr, 0, 1), nullptr);
}

// A 320×200 view with the cloud placed 10 units along y. Moving it to −10 later takes it out of
// view. Particle 1 has cel 0 and the others keep −1.
class ParticleDrawTest : public rendCoreFixture {
protected:
    void SetUp() override
    {
        rendCoreFixture::SetUp();
        MakeView(320, 200);
        world = rendMatrix_identity34;
        world.pos = {0, 10, 0};
        cloud = rendParticle_New(3, 0.5f, &materials.textured, 3, 1);
        cloud->radius = 2.0f;
        cloud->aPositions[0] = {-1, 0, 0};
        cloud->aPositions[1] = {1, 0, 0};
        cloud->aPositions[2] = {0, 0, 1};
        cloud->aCels[1] = 0;
        // The thing is set up to draw the cloud. TearDown frees only the cloud.
        rendThing_Init(&thing, nullptr);
        rendThing_SetParticles(&thing, cloud);
    }
    void TearDown() override
    {
        rendParticle_Free(cloud);
        rendCoreFixture::TearDown();
    }
    rendTestMaterials materials;
    rendParticle* cloud = nullptr;
    rendThing thing{};
    rendMatrix34 world;
};

TEST_F(ParticleDrawTest, SolidSquaresPerParticle)
{
    // Each particle becomes one face: mode 3, type 0, the cloud's material and the particle's cel.
    ASSERT_EQ(rendParticle_Draw(&thing, &world), 1);
    ASSERT_EQ(rendDrawList_numFaces, 3);
    const int cels[3] = {-1, 0, -1};
    for (int i = 0; i < 3; i++) {
        const rendDrawFace& f = rendDrawList_aFaces[i];
        EXPECT_EQ(f.geometryMode, 3);
        EXPECT_EQ(f.type, 0);
        EXPECT_EQ(f.celNum, cels[i]);
        EXPECT_EQ(f.material, &materials.textured);
        ASSERT_EQ(f.numVertices, 4u);
        const rendVector3& p = cloud->aPositions[i];
        // Each square lies in the x–z plane around the particle's world position. Its half-side is
        // 0.25, half the 0.5 size, and its corners run (−,−), (+,−), (+,+), (−,+), each projected
        // by the camera.
        const rendVector3 c = {p.x, 10 + p.y, p.z};
        const rendVector3 corners[4] = {
            {c.x - 0.25f, c.y, c.z - 0.25f}, {c.x + 0.25f, c.y, c.z - 0.25f}, {c.x + 0.25f, c.y, c.z + 0.25f},
            {c.x - 0.25f, c.y, c.z + 0.25f}};
        for (int k = 0; k < 4; k++) {
            rendVector3 s;
            camera->projectPoint(&s, &corners[k]);
            EXPECT_FLOAT_EQ(f.aVertices[k].x, s.x);
            EXPECT_FLOAT_EQ(f.aVertices[k].y, s.y);
        }
    }
    // The squares add no texture vertices.
    EXPECT_EQ(rendDrawList_numTexVertices, 0);
    // With the cloud moved out of view, Draw returns 0 and adds no faces.
    world.pos = {0, -10, 0};
    rendDrawList_Reset();
    EXPECT_EQ(rendParticle_Draw(&thing, &world), 0);
    EXPECT_EQ(rendDrawList_numFaces, 0);
}

TEST_F(ParticleDrawTest, LightingFollowsTheAmbientLight)
{
    struct Case {
        float ambient;
        int flags;
        int mode;
        int lighting;
    };
    // Each row gives the ambient light, the core flags and the cloud's mode, then the face
    // lighting expected. Mode 3 stays 3 at ambient 0.5, becomes 1 at ambient 0 or when flag bit 2
    // is clear, and becomes 0 at ambient 1. Modes 0 and 2 stay as they are.
    const Case cases[] = {
        {0.5f, 3, 3, 3}, {0.0f, 3, 3, 1}, {1.0f, 3, 3, 0}, {0.5f, 1, 3, 1}, {0.0f, 3, 0, 0}, {0.5f, 3, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ambient << " " << c.flags << " " << c.mode);
        rendDrawList_Reset();
        rendCore_flags = c.flags;
        rendCamera_SetAmbientLight(camera, c.ambient);
        cloud->lightingMode = c.mode;
        ASSERT_EQ(rendParticle_Draw(&thing, &world), 1);
        ASSERT_EQ(rendDrawList_numFaces, 3);
        EXPECT_EQ(rendDrawList_aFaces[0].lightingMode, c.lighting);
        // Extra light carries the ambient value only when flag bit 2 is set; otherwise it is 0.
        EXPECT_EQ(rendDrawList_aFaces[0].extraLight, (c.flags & 2) ? c.ambient : 0.0f);
    }
}

} // namespace

namespace {

// The generator's cloud read back over a generated ".mat" file, with no
// material hook installed.
TEST(ParticleGenerated, ReadsWithItsMaterialFile)
{
    // The core is started here as in ParticleFileTest, with a static table.
    static stdPlatformHooks hs;
    stdCore_InitDefaultHooks(&hs);
    genText_MemInstall(&hs);
    stdCore_Startup(&hs);
    genText_MemClear();
    // Clears the material hook, so "solid.mat" is read from the generated file. The previous hook
    // is restored at the end.
    rendMaterial_LoadHook previous = rendMaterial_SetLoadHook(nullptr);
    genBytes mat = genMaterial_Build(genMaterial_Solid({40, 72, 104}));
    genText_MemPut("solid.mat", std::string(mat.begin(), mat.end()));
    genText_MemPut("sparks.par", genParticle_Text(genParticle_Ring(24, 3, "solid.mat")));
    rendParticle* cloud = rendParticle_Load("sparks.par");
    ASSERT_NE(cloud, nullptr);
    EXPECT_EQ(cloud->count, 24);
    ASSERT_NE(cloud->material, nullptr);
    // The generated material has 3 cels, and the last of 24 ring particles uses cel 2.
    EXPECT_EQ(cloud->material->numCels, 3);
    EXPECT_EQ(cloud->aCels[23], 2);
    rendMaterial* material = cloud->material;
    rendParticle_Free(cloud);
    rendMaterial_Free(material); // a cloud does not own its material
    rendMaterial_SetLoadHook(previous);
    genText_MemClear();
}

} // namespace
