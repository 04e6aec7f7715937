// Materials: ".mat" round trips, mip sizes, masks and log2, shared and keyed
// textures, every refused file, and the load, free and preview hooks; files
// live in memory behind the hook table's file slots.
#include "General/stdCore.h"
#include "Render/rendMaterial.h"
#include "genRender.h"
#include "genText.h"
#include "testSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

int QuietPrint(const char*, ...) { return 0; }

// Copies the generated bytes into a std::string, the form in which genText_MemPut stores a file
// and genText_MemGet returns one.
std::string Str(const genBytes& b) { return std::string(b.begin(), b.end()); }

// Each test starts from default hooks with the file slots served from memory, a started core and
// an empty file store. TearDown always frees mat and unsets the load and free hooks, so neither a
// half-read material nor a hook from one test reaches the next.
struct MaterialFixture : ::testing::Test {
    stdPlatformHooks hooks{};
    rendMaterial mat{};
    void SetUp() override
    {
        stdCore_InitDefaultHooks(&hooks);
        // Installed before stdCore_Startup, so every read and write the material code makes in
        // these tests lands in the in-memory store rather than on disk.
        genText_MemInstall(&hooks);
        // Refusals are expected in several tests, so warnings and errors are swallowed by default;
        // tests that check the text point printWarning at CaptureLog themselves.
        hooks.printWarning = hooks.printError = QuietPrint;
        stdCore_Startup(&hooks);
        genText_MemClear();
    }
    void TearDown() override
    {
        // Runs even when a test has already freed mat; FreeContentsClearsThePointers shows that
        // freeing a cleared material a second time is accepted.
        rendMaterial_FreeContents(&mat);
        rendMaterial_SetLoadHook(nullptr);
        rendMaterial_SetFreeHook(nullptr);
        // A count above zero means some read or write path, refusals included, returned without
        // closing its file.
        EXPECT_EQ(genText_MemOpenCount(), 0);
        genText_MemClear();
        stdCore_Shutdown();
    }
    // Builds the spec's file bytes and stores them under name in one step.
    void Put(const char* name, const genMaterialSpec& spec) { genText_MemPut(name, Str(genMaterial_Build(spec))); }
};

// Reads one 8-bit texel. Rows advance by format.pitch rather than width, so any row padding is
// skipped; one byte per texel matches the bpp of 8 checked in the round-trip test.
uint8_t Texel(const tVBuffer* b, int u, int v) { return b->pixels[v * b->format.pitch + u]; }

TEST_F(MaterialFixture, TexturedRoundTripKeepsMipSizesMasksAndTexels)
{
    const genMaterialSpec spec = genMaterial_Textured(64, 32, 3, false);
    const genBytes bytes = genMaterial_Build(spec);
    genText_MemPut("mat\\wall.mat", Str(bytes));
    ASSERT_EQ(rendMaterial_Read("mat\\wall.mat", &mat, 0, 0), 1);
    // The read is given a path with a folder, but only the base name after the last backslash is
    // kept.
    EXPECT_STREQ(mat.name, "wall.mat");
    EXPECT_EQ(mat.type, 2u);
    EXPECT_EQ(mat.index, 0);
    EXPECT_EQ(mat.curCel, 0);
    EXPECT_EQ(mat.colorFormat.bpp, 8);
    ASSERT_EQ(mat.numCels, 1);
    ASSERT_EQ(mat.numTextures, 1);
    const rendTexture* tex = &mat.aTextures[0];
    EXPECT_EQ(mat.apCels[0]->texture, tex);
    // The masks are the size minus one and log2Width is the power of two of the width: 64 = 2^6
    // gives 6 and 63, and a height of 32 gives 31.
    EXPECT_EQ(tex->log2Width, 6);
    EXPECT_EQ(tex->widthMask, 63);
    EXPECT_EQ(tex->heightMask, 31);
    ASSERT_EQ(tex->numMips, 3);
    // Each mip level halves both sides of the one before it: 64x32, then 32x16, then 16x8.
    const int sizes[3][2] = {{64, 32}, {32, 16}, {16, 8}};
    for (int level = 0; level < 3; level++) {
        const tVBuffer* b = tex->apMips[level];
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->format.width, sizes[level][0]);
        EXPECT_EQ(b->format.height, sizes[level][1]);
        // Sampling every third row and every fifth column covers all three levels without checking
        // each texel.
        for (int v = 0; v < sizes[level][1]; v += 3)
            for (int u = 0; u < sizes[level][0]; u += 5) {
                ASSERT_EQ(Texel(b, u, v), genMaterial_UVTexel(u, v, level)) << level << " " << u << "," << v;
            }
        // A freshly read texture has no uploaded state for any level, for either the plain or the
        // alpha state.
        EXPECT_EQ(tex->aD3DStates[level].loaded, 0);
        EXPECT_EQ(tex->aD3DAlphaStates[level].loaded, 0);
    }
    // The slot after the last mip stays null; mips4 shows apMips holds at least four slots.
    EXPECT_EQ(tex->apMips[3], nullptr);

    ASSERT_EQ(rendMaterial_Write("out.mat", &mat), 1);
    std::string written;
    ASSERT_TRUE(genText_MemGet("out.mat", &written));
    // Writing the material back gives the built file exactly, byte for byte.
    EXPECT_EQ(written, Str(bytes));
}

TEST_F(MaterialFixture, SolidCelsWithoutTexturesAndWithAPalette)
{
    genMaterialSpec spec = genMaterial_Solid({5, 6, 7});
    // Type 1 with the palette bytes filled in; the read is then expected to keep a palette.
    spec.type = 1;
    // Each of the 768 palette bytes is i*7 truncated to a byte, so entry 100 reads back as
    // (uint8_t)700, which is 188.
    for (int i = 0; i < 768; i++)
        spec.palette[i] = (uint8_t)(i * 7);
    // A non-zero extra word in cel 1 shows that the cel words survive both the read and the write.
    spec.cels[1].words[2] = 0xdeadbeef;
    Put("solid.mat", spec);
    ASSERT_EQ(rendMaterial_Read("solid.mat", &mat, 0, 0), 1);
    ASSERT_EQ(mat.numCels, 3);
    EXPECT_EQ(mat.aTextures, nullptr);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(mat.apCels[i]->color, (uint32_t)(5 + i));
        EXPECT_EQ(mat.apCels[i]->texture, nullptr);
    }
    EXPECT_EQ(mat.apCels[1]->aWords[2], 0xdeadbeefu);
    ASSERT_NE(mat.palette, nullptr);
    EXPECT_EQ(mat.palette[100], (uint8_t)700);
    ASSERT_EQ(rendMaterial_Write("out.mat", &mat), 1);
    std::string written;
    ASSERT_TRUE(genText_MemGet("out.mat", &written));
    // The write is compared with a fresh build of the same spec, so the palette and the extra word
    // must both come back out.
    EXPECT_EQ(written, Str(genMaterial_Build(spec)));
}

TEST_F(MaterialFixture, CelsNamingOneTextureShareIt)
{
    genMaterialSpec spec = genMaterial_Textured(8, 8, 1, false);
    // Cels 0 and 1 are copies naming texture 0, while cel 2 is switched to texture 1.
    spec.cels.push_back(spec.cels[0]);
    spec.cels.push_back(spec.cels[0]);
    spec.cels[2].textureIndex = 1;
    // A second texture, 16x4 with two mips and a colour key, which is then set to 0.
    spec.textures.push_back(genMaterial_UVTexture(16, 4, 2, true));
    spec.textures[1].colorKey = 0;
    Put("shared.mat", spec);
    ASSERT_EQ(rendMaterial_Read("shared.mat", &mat, 0, 0), 1);
    // Sharing means both cels point at the same rendTexture, not at two copies of it.
    EXPECT_EQ(mat.apCels[0]->texture, mat.apCels[1]->texture);
    EXPECT_EQ(mat.apCels[2]->texture, &mat.aTextures[1]);
    EXPECT_EQ(mat.aTextures[1].flags & RENDTEXTURE_KEYED, 1u);
    // The key value is carried onto the mip buffers as their transparentColor, as seen here on mip
    // 1.
    EXPECT_EQ(mat.aTextures[1].apMips[1]->transparentColor, 0u);
    EXPECT_EQ(mat.aTextures[1].log2Width, 4);
}

TEST_F(MaterialFixture, RefusedFilesReadNothingLogALineAndFreeCleanly)
{
    hooks.printWarning = CaptureLog;
    // Every fault in the table is checked the same way: the read returns 0, logs a line naming the
    // file, leaves mat freeable, and Load also returns null.
    for (const genMaterialFaultInfo& f : genMaterial_Faults()) {
        SCOPED_TRACE(f.name);
        genText_MemPut("bad.mat", Str(genMaterial_BuildFaulty(f.fault)));
        ClearLog();
        EXPECT_EQ(rendMaterial_Read("bad.mat", &mat, 0, 0), 0);
        // When the check fails, the message shows the first captured line, or says that nothing
        // was logged.
        EXPECT_TRUE(Logged("Material 'bad.mat' refused: ")) << (gLog.empty() ? "nothing logged" : gLog[0]);
        // Freeing after a refused read must release whatever the read allocated before it stopped;
        // TearDown's open-file count also catches a file left open.
        rendMaterial_FreeContents(&mat);
        // Load on the same bytes must return null as well; the hook test shows that the record
        // Load allocated is freed on this path.
        EXPECT_EQ(rendMaterial_Load("bad.mat", 0, 0), nullptr);
    }
}

// Mend: the colour format's fields are range-checked as a bitmap's are, so
// that no converter shifts by more than a word; a solid material too.
TEST_F(MaterialFixture, ColourFormatOutOfRangeIsRefusedWithALogLine)
{
    const genMaterialFault faults[] = {genMaterialFault::FormatBpp12, genMaterialFault::FormatMode3,
                                       genMaterialFault::FormatBits33, genMaterialFault::FormatShift32,
                                       genMaterialFault::FormatLossNegative};
    hooks.printWarning = CaptureLog;
    for (genMaterialFault fault : faults) {
        SCOPED_TRACE((int)fault);
        ClearLog();
        genText_MemPut("format.mat", Str(genMaterial_BuildFaulty(fault)));
        EXPECT_EQ(rendMaterial_Read("format.mat", &mat, 0, 0), 0);
        // Each of the five format faults is expected to log a line containing "colour format".
        EXPECT_TRUE(Logged("colour format"));
        rendMaterial_FreeContents(&mat);
    }
    Put("solid.mat", genMaterial_Solid({5, 6})); // the same material, undamaged
    EXPECT_EQ(rendMaterial_Read("solid.mat", &mat, 0, 0), 1);
}

TEST_F(MaterialFixture, SixteenCelsAndFourMipsAreTheLimits)
{
    Put("cels16.mat", genMaterial_Solid(std::vector<uint32_t>(16, 9)));
    EXPECT_EQ(rendMaterial_Read("cels16.mat", &mat, 0, 0), 1);
    rendMaterial_FreeContents(&mat);
    Put("mips4.mat", genMaterial_Textured(8, 8, 4, false)); // 8, 4, 2, 1
    EXPECT_EQ(rendMaterial_Read("mips4.mat", &mat, 0, 0), 1);
    // The fourth mip of an 8x8 texture is 1 wide: 8, 4, 2, 1. Five mips, one past this limit,
    // appears among the refused faults.
    EXPECT_EQ(mat.aTextures[0].apMips[3]->format.width, 1);
}

TEST_F(MaterialFixture, FreeContentsClearsThePointers)
{
    genMaterialSpec spec = genMaterial_Textured(8, 8, 2, false);
    // Setting the low type bit, as the solid palette test does, gives FreeContents a palette to
    // release along with the textures.
    spec.type |= 1;
    Put("a.mat", spec);
    ASSERT_EQ(rendMaterial_Read("a.mat", &mat, 0, 0), 1);
    rendMaterial_FreeContents(&mat);
    EXPECT_EQ(mat.aTextures, nullptr);
    EXPECT_EQ(mat.palette, nullptr);
    // Cel pointers are cleared as well as the texture and palette arrays.
    EXPECT_EQ(mat.apCels[0], nullptr);
    // A second free on the cleared material must do nothing further.
    rendMaterial_FreeContents(&mat);
}

rendMaterial* gHookResult;
std::string gHookName;
// Records the requested name and returns whatever gHookResult points at, ignoring the two int
// arguments.
rendMaterial* RecordingLoad(const char* name, int, int)
{
    gHookName = name;
    return gHookResult;
}
int gFreed;
rendMaterial* gFreedRecord;
// A free hook takes over the whole release: this one counts the call, records the pointer, then
// frees the contents and the record itself through the platform heap.
void RecordingFree(rendMaterial* m)
{
    gFreed++;
    gFreedRecord = m;
    rendMaterial_FreeContents(m);
    stdPlatform_pHS->free(m);
}

TEST_F(MaterialFixture, LoadHookAndFreeHookReplaceTheDefaults)
{
    rendMaterial fake{};
    gHookResult = &fake;
    // SetLoadHook returns the hook it replaces, which is null here because TearDown unsets it
    // after each test.
    EXPECT_EQ(rendMaterial_SetLoadHook(RecordingLoad), nullptr);
    // Load hands back the hook's pointer unchanged; fake lives on the stack and is never freed.
    EXPECT_EQ(rendMaterial_Load("x.mat", 0, 0), &fake);
    EXPECT_EQ(gHookName, "x.mat");
    // Setting null restores the default load and returns the hook that was set.
    EXPECT_EQ(rendMaterial_SetLoadHook(nullptr), RecordingLoad);

    // A failed default load frees through the free hook.
    gFreed = 0;
    rendMaterial_SetFreeHook(RecordingFree);
    genText_MemPut("bad.mat", Str(genMaterial_BuildFaulty(genMaterialFault::Version49)));
    EXPECT_EQ(rendMaterial_Load("bad.mat", 0, 0), nullptr);
    // The refused default load releases its partial record through the free hook exactly once.
    EXPECT_EQ(gFreed, 1);
    Put("good.mat", genMaterial_Solid({1}));
    rendMaterial* good = rendMaterial_Load("good.mat", 0, 0);
    ASSERT_NE(good, nullptr);
    rendMaterial_Free(good);
    EXPECT_EQ(gFreed, 2);
    // rendMaterial_Free routes to the hook with the very pointer Load returned.
    EXPECT_EQ(gFreedRecord, good);
}

TEST_F(MaterialFixture, PreviewHookSearchesBothFoldersAndReturnsNullOnFailure)
{
    // A name found in neither folder yields null.
    EXPECT_EQ(rendMaterial_LoadPreview("none.mat", 0, 0), nullptr);
    genText_MemPut("3do\\mat\\bad.mat", Str(genMaterial_BuildFaulty(genMaterialFault::MipCount5)));
    // A refused file in a searched folder yields null too.
    EXPECT_EQ(rendMaterial_LoadPreview("bad.mat", 0, 0), nullptr);
    Put("mat\\second.mat", genMaterial_Solid({4}));
    rendMaterial* m = rendMaterial_LoadPreview("second.mat", 0, 0);
    ASSERT_NE(m, nullptr);
    // A file found in the mat folder reports its bare name, with no folder in front.
    EXPECT_STREQ(m->name, "second.mat");
    rendMaterial_Free(m);
    Put("3do\\mat\\first.mat", genMaterial_Solid({4, 5}));
    Put("mat\\first.mat", genMaterial_Solid({4}));
    m = rendMaterial_LoadPreview("first.mat", 0, 0);
    ASSERT_NE(m, nullptr);
    // With first.mat in both folders, the two-cel copy wins, so 3do\mat is searched before mat.
    EXPECT_EQ(m->numCels, 2);
    rendMaterial_Free(m);
    // Names from data never leave the folders.
    Put("mat\\..\\x.mat", genMaterial_Solid({4}));
    // The store does hold a file under the joined path, so the null comes from refusing the ".."
    // in the name itself.
    EXPECT_EQ(rendMaterial_LoadPreview("..\\x.mat", 0, 0), nullptr);
}

TEST_F(MaterialFixture, ResetForgetsEveryUploadedState)
{
    Put("a.mat", genMaterial_Textured(8, 8, 2, false));
    ASSERT_EQ(rendMaterial_Read("a.mat", &mat, 0, 0), 1);
    // The loaded flags are set by hand to stand for states that have already been uploaded.
    mat.aTextures[0].aD3DStates[1].loaded = 1;
    mat.aTextures[0].aD3DAlphaStates[0].loaded = 1;
    // A loaded state is only marked used.
    EXPECT_EQ(rendMaterial_UploadTextureD3D(&mat, &mat.aTextures[0], 1, 0), 1);
    // With 4 in the third argument, beyond the two mips this texture holds, the call returns 0.
    EXPECT_EQ(rendMaterial_UploadTextureD3D(&mat, &mat.aTextures[0], 4, 0), 0);
    rendMaterial_ResetD3DTextures(&mat);
    // Reset clears the loaded flag in both the plain and the alpha state arrays.
    EXPECT_EQ(mat.aTextures[0].aD3DStates[1].loaded, 0);
    EXPECT_EQ(mat.aTextures[0].aD3DAlphaStates[0].loaded, 0);
}

} // namespace
