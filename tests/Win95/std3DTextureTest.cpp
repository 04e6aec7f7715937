// Direct3D textures on the recording 3D device: format choice and the
// colour tables, the valid-size rules, tiling to the device's rules with
// texels that name their source pixel, the keyed and alpha variants, and
// the cache's least-recently-used eviction on a small video memory.
#include <cstring>

#include "Win95/std3DTestUtil.h"

namespace {

// A palette whose entries encode their index, so a texel names its pixel.
void MakePalette(uint8_t* palette)
{
    // Red holds the index itself, so no two entries are alike; index 3 gives (3, 252, 15), and
    // blue wraps past 255 from index 52 on.
    for (int i = 0; i < 256; i++) {
        palette[3 * i] = (uint8_t)i;
        palette[3 * i + 1] = (uint8_t)(255 - i);
        palette[3 * i + 2] = (uint8_t)(i * 5);
    }
}

// Pixel (x, y) of the test frames.
uint8_t FramePixel(int x, int y) { return (uint8_t)(x + 7 * y + 1); }

// An 8-bit frame holds FramePixel indices, and any other bpp gets RGB565 words of x * 64 + y. The
// caller owns the buffer; frames made through the fixture's Frame are freed in its TearDown.
tVBuffer* NewFrame(int width, int height, int bpp = 8)
{
    stdVBufferFormat format = {};
    format.width = width;
    format.height = height;
    format.colorFormat = bpp == 8 ? stdColor_cfIndexed8 : stdColor_cfRGB565;
    tVBuffer* frame = stdDisplay_VBufferNew(&format, 0, 0, nullptr);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            // The row offset uses the buffer's pitch rather than the width, and each pixel is bpp
            // / 8 bytes wide.
            uint8_t* p = frame->pixels + (size_t)y * frame->format.pitch + x * (bpp / 8);
            if (bpp == 8) {
                *p = FramePixel(x, y);
            } else {
                // For pixel (2, 1) this gives 2 * 64 + 1 = 129, the value the 16-bit copy check
                // expects. memcpy stores the word without needing an aligned address.
                const uint16_t v = (uint16_t)(x * 64 + y);
                std::memcpy(p, &v, 2);
            }
        }
    return frame;
}

class std3DTextureTest : public std3DFixture {
protected:
    // Opens the one device and loads the index-encoding palette. The 90 is the alpha the alpha
    // table is built with, as the rebuilt comparison table in the first test shows.
    void OpenWithPalette(const plat3DDeviceInfo& device)
    {
        Open({device});
        MakePalette(palette);
        ASSERT_EQ(std3D_SetPalette(palette, 90), 1);
    }
    // The test's frames are freed before the base tear-down closes std3D and releases the display.
    void TearDown() override
    {
        for (tVBuffer* f : frames)
            stdDisplay_VBufferFree(f);
        std3DFixture::TearDown();
    }
    // Every frame is recorded so that TearDown frees it; the tests never free frames themselves.
    tVBuffer* Frame(int width, int height, int bpp = 8)
    {
        frames.push_back(NewFrame(width, height, bpp));
        return frames.back();
    }
    // The uploaded texels of an entry.
    const uint16_t* Texels(const std3DCachedTexture& entry, int* width, int* height, uint32_t* key = nullptr)
    {
        // k takes the colour key when the caller passes none, so the recorder always gets a
        // pointer to write to.
        uint32_t k;
        // The recorder looks the texels up by the entry's handle and reports the uploaded size
        // through width and height.
        return plat3DRecord_TexturePixels(entry.handle, width, height, key ? key : &k);
    }

    // 256 entries of three bytes each.
    uint8_t palette[768];
    std::vector<tVBuffer*> frames;
};

TEST_F(std3DTextureTest, FormatsAreChosenAndTablesBuilt)
{
    OpenWithPalette(std3DTest_NoVertexAlphaDevice());
    // A device without vertex alpha yields three formats: opaque, keyed and alpha.
    ASSERT_EQ(std3D_numTexFormats, 3);
    EXPECT_EQ(std3D_opaqueFormat, 0) << "5-6-5 like the display mode";
    EXPECT_EQ(std3D_keyedFormat, 1) << "1-5-5-5";
    EXPECT_EQ(std3D_alphaFormat, 2) << "4-4-4-4, only without vertex alpha";
    uint16_t plain[256], keyed[256], alpha[256];
    // The three tables are built again on their own from the same palette, then compared byte by
    // byte with the ones std3D_SetPalette built.
    stdColor_MakePixelTable(palette, plain, &std3D_aTexFormats[0].colorFormat);
    stdColor_MakePixelTableKeyed(palette, keyed, &std3D_aTexFormats[1].colorFormat);
    stdColor_MakePixelTableAlpha(palette, alpha, &std3D_aTexFormats[2].colorFormat, 90);
    EXPECT_EQ(std::memcmp(plain, std3D_aPlainTable, sizeof plain), 0);
    EXPECT_EQ(std::memcmp(keyed, std3D_aKeyedTable, sizeof keyed), 0);
    EXPECT_EQ(std::memcmp(alpha, std3D_aAlphaTable, sizeof alpha), 0);
    // Bit 15 is the single alpha bit of 1-5-5-5, and it is clear for the transparent index 0.
    EXPECT_EQ(std3D_aKeyedTable[0] & 0x8000, 0) << "entry 0 is transparent";
    // The top nibble of a 4-4-4-4 texel is its alpha: 90 >> 4 = 5. Entry 5 is just one sample.
    EXPECT_EQ(std3D_aAlphaTable[5] >> 12, 90 >> 4);

    // Palette-indexed 4-bit formats are skipped; the closest-format scores.
    const plat3DPixelFormat list[] = {
        {PLAT3D_PF_PALETTEINDEXED4, 4, 0, 0, 0, 0},
        {PLAT3D_PF_PALETTEINDEXED8, 8, 0, 0, 0, 0},
        {PLAT3D_PF_RGB, 16, 0x7C00, 0x03E0, 0x001F, 0},
        {PLAT3D_PF_RGB | PLAT3D_PF_ALPHAPIXELS, 16, 0x0F00, 0x00F0, 0x000F, 0xF000},
    };
    // Zeroing the count makes the callback refill the format list from scratch, over the formats
    // chosen at open.
    std3D_numTexFormats = 0;
    for (const plat3DPixelFormat& f : list)
        std3D_EnumTextureFormatCallback(&f, nullptr);
    // Four formats go in and three are kept, because the 4-bit indexed one is dropped. Entry 0 is
    // then 8-bit indexed, 1 is 5-5-5 and 2 is 4-4-4-4.
    ASSERT_EQ(std3D_numTexFormats, 3);
    EXPECT_EQ(std3D_aTexFormats[0].colorFormat.colorMode, STDCOLOR_INDEXED);
    const stdColorFormat want565 = stdColor_cfRGB565;
    EXPECT_EQ(std3D_FindClosestFormat(&want565, std3D_aTexFormats, 3), 1) << "RGB of other bits scores 2";
    const stdColorFormat want5551 = {STDCOLOR_RGBA, 16, 5, 5, 5, 10, 5, 0, 3, 3, 3, 1, 15, 7};
    // The 1-5-5-5 request lands on the alpha-carrying entry rather than on the 5-5-5 one.
    EXPECT_EQ(std3D_FindClosestFormat(&want5551, std3D_aTexFormats, 3), 2);
    // With an empty list the result is 0.
    EXPECT_EQ(std3D_FindClosestFormat(&want5551, std3D_aTexFormats, 0), 0);
}

TEST_F(std3DTextureTest, ValidDimensions)
{
    Open({std3DTest_AlphaDevice()});
    const struct {
        bool square;
        int minW, minH;
        int w, h, wantW, wantH;
    } rows[] = {
        {false, 1, 1, 0, 512, 1, 256},  {false, 1, 1, 64, 32, 64, 32},   {true, 1, 1, 64, 40, 64, 64},
        {true, 1, 1, 300, 40, 256, 256}, {false, 16, 16, 4, 8, 16, 16},  {false, 16, 16, 32, 8, 32, 16},
    };
    for (const auto& row : rows) {
        // The trace number is w * 1000 + h, so the 64 x 40 row reads 64040.
        SCOPED_TRACE(row.w * 1000 + row.h);
        // The flag is set directly on the open device, overriding what its caps gave for this row.
        std3D_pCurDevice->bSquareOnly = row.square ? 1 : 0;
        // The limits change per row; the fixture's TearDown puts back 1, 1, 256, 256.
        std3D_SetTextureSizeLimits(row.minW, row.minH, 256, 256);
        int w = 0, h = 0;
        // Traced from the rows: a width of 0 rises to the minimum 1 and a height of 512 falls to
        // 256. With square-only, 64 x 40 becomes 64 x 64, and with a 16 minimum, 32 x 8 becomes 32
        // x 16.
        std3D_GetValidDimensions(row.w, row.h, &w, &h);
        EXPECT_EQ(w, row.wantW);
        EXPECT_EQ(h, row.wantH);
    }
}

TEST_F(std3DTextureTest, UploadsAreClampedAndTiled)
{
    OpenWithPalette(std3DTest_AlphaDevice());
    const struct {
        const char* what;
        bool square;
        int minW, minH;
        int w, h, wantW, wantH;
    } rows[] = {
        {"no constraints: first 256 columns", false, 1, 1, 300, 40, 256, 40},
        {"square only: 1 across, 2 down", true, 1, 1, 64, 40, 64, 80},
        {"16 x 16 minimum: 4 across, 2 down", false, 16, 16, 4, 8, 16, 16},
        {"square only, wide: 3 down", true, 1, 1, 32, 12, 32, 36},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std3D_pCurDevice->bSquareOnly = row.square ? 1 : 0;
        std3D_SetTextureSizeLimits(row.minW, row.minH, 256, 256);
        std3DCachedTexture entry = {};
        // With both flags 0 the texels come from the plain table.
        ASSERT_EQ(std3D_LoadTexture(Frame(row.w, row.h), &entry, 0, 0), 1);
        EXPECT_EQ(entry.width, row.wantW);
        EXPECT_EQ(entry.height, row.wantH);
        EXPECT_EQ(entry.pixelCount, row.wantW * row.wantH);
        EXPECT_EQ(entry.loaded, 1);
        EXPECT_EQ(entry.alpha, 0);
        int w, h;
        const uint16_t* texels = Texels(entry, &w, &h);
        ASSERT_NE(texels, nullptr);
        ASSERT_EQ(w, row.wantW);
        ASSERT_EQ(h, row.wantH);
        // sw is the part of the source actually read: only the first 256 columns of a 300-wide
        // frame.
        const int sw = std::min(row.w, 256), sh = row.h;
        int wrong = 0;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                wrong += texels[y * w + x] != std3D_aPlainTable[FramePixel(x % sw, y % sh)];
        EXPECT_EQ(wrong, 0);
        // Purging between rows means each row starts with an empty cache under its own limits.
        std3D_PurgeTextureCache();
    }
}

TEST_F(std3DTextureTest, KeyedAndAlphaVariants)
{
    // Alpha textures: transparent frames take the keyed format, index 0 clear.
    OpenWithPalette(std3DTest_NoVertexAlphaDevice());
    tVBuffer* frame = Frame(8, 8);
    // Pixel (0, 0) becomes index 0, the transparent index, so the keyed upload has one clear
    // texel.
    frame->pixels[0] = 0;
    std3DCachedTexture keyed = {}, alpha = {}, keyedAlpha = {};
    ASSERT_EQ(std3D_LoadTexture(frame, &keyed, 1, 0), 1);
    ASSERT_EQ(std3D_LoadTexture(frame, &alpha, 0, 1), 1);
    ASSERT_EQ(std3D_LoadTexture(frame, &keyedAlpha, 1, 1), 1);
    int w, h;
    const uint16_t* t = Texels(keyed, &w, &h);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(keyed.alpha, 1);
    EXPECT_EQ(keyed.surfaceDesc.format.alphaMask, 0x8000u);
    EXPECT_EQ(t[0] & 0x8000, 0) << "palette index 0 gets alpha 0";
    EXPECT_EQ(t[1], std3D_aKeyedTable[FramePixel(1, 0)]);
    t = Texels(alpha, &w, &h);
    EXPECT_EQ(alpha.alpha, 1);
    // The alpha flag on its own gives the 4-4-4-4 format.
    EXPECT_EQ(alpha.surfaceDesc.format.alphaMask, 0xF000u);
    EXPECT_EQ(t[1], std3D_aAlphaTable[FramePixel(1, 0)]);
    // With both flags set, the alpha format wins over the keyed one.
    EXPECT_EQ(keyedAlpha.surfaceDesc.format.alphaMask, 0xF000u);
    // Closing and shutting down lets the next open enumerate a different device. The frame stays
    // alive because the fixture owns it.
    std3D_Close();
    std3D_Shutdown();

    // No alpha textures: the opaque format with a colour key, from the plain
    // table for 8-bit frames and from the frame's own key for RGB ones.
    OpenWithPalette(std3DTest_Device(PLAT3D_TEXCAPS_PERSPECTIVE | PLAT3D_TEXCAPS_TRANSPARENCY, 0, 0));
    // Without alpha texture caps there is no keyed format.
    EXPECT_EQ(std3D_keyedFormat, -1);
    std3DCachedTexture opaque = {}, rgb = {};
    ASSERT_EQ(std3D_LoadTexture(frame, &opaque, 1, 0), 1);
    uint32_t key = 0;
    Texels(opaque, &w, &h, &key);
    EXPECT_EQ(opaque.alpha, 0);
    // An 8-bit frame's key is the plain colour of index 0.
    EXPECT_EQ(key, std3D_aPlainTable[0]);
    tVBuffer* frame16 = Frame(4, 4, 16);
    // A 16-bit frame is keyed by its own transparent colour, not by a table.
    frame16->transparentColor = 0x1234;
    ASSERT_EQ(std3D_LoadTexture(frame16, &rgb, 1, 0), 1);
    t = Texels(rgb, &w, &h, &key);
    EXPECT_EQ(key, 0x1234u);
    // Texel (2, 1) of the 4-wide frame is 129, exactly what NewFrame wrote.
    EXPECT_EQ(t[1 * 4 + 2], 2 * 64 + 1) << "16-bit rows are copied unchanged";
    std3D_PurgeTextureCache(); // the entries end with this test
}

// ---------------------------------------------------------------------------
// The cache.

class std3DCacheTest : public std3DTextureTest {
protected:
    // Video memory for three 32 x 32 16-bit textures.
    void SetUp() override
    {
        // The base SetUp sets the display mode first; the memory limit and the device open come
        // after it.
        std3DTextureTest::SetUp();
        plat3DRecord_SetTextureMemory(3 * 32 * 32 * 2);
        OpenWithPalette(std3DTest_AlphaDevice());
        // A 32 x 32 texture at 16 bits takes 2048 bytes, so exactly three fit.
        frame = Frame(32, 32);
    }
    // The walk starts at the oldest entry and follows pNext, so the first element is the next one
    // evicted.
    std::vector<const std3DCachedTexture*> Order() const
    {
        std::vector<const std3DCachedTexture*> out;
        for (const std3DCachedTexture* e = std3D_pOldestTexture; e; e = e->pNext)
            out.push_back(e);
        return out;
    }
    tVBuffer* frame = nullptr;
    // The fixture owns the entries, so their addresses, which the cache links point to, last the
    // whole test.
    std3DCachedTexture e[5] = {};
};

TEST_F(std3DCacheTest, LeastRecentlyUsedIsEvictedFirst)
{
    // Each load gets its own batch, so no entry shares a batch with a later load.
    for (int i = 0; i < 3; i++) {
        ASSERT_EQ(std3D_StartBatch(), 1);
        ASSERT_EQ(std3D_LoadTexture(frame, &e[i], 0, 0), 1);
    }
    EXPECT_EQ(std3D_numCachedTextures, 3);
    ASSERT_EQ(std3D_StartBatch(), 1);
    std3D_MarkTextureUsed(&e[0]); // order now 1, 2, 0
    EXPECT_EQ(e[0].lastBatch, std3D_batchCounter);
    const uint32_t freeBefore = std3D_pCurDevice->freeVideoMemory;
    ASSERT_EQ(std3D_StartBatch(), 1);
    // Memory is full, so this load needs one eviction, and e[1] is now the oldest.
    ASSERT_EQ(std3D_LoadTexture(frame, &e[3], 0, 0), 1);
    EXPECT_EQ(e[1].loaded, 0) << "the least recently used goes";
    // The evicted entry is unlinked from the list.
    EXPECT_EQ(e[1].pPrev, nullptr);
    EXPECT_EQ(std3D_numCachedTextures, 3);
    EXPECT_EQ(std3D_pCurDevice->freeVideoMemory, freeBefore) << "one out, one in";
    EXPECT_EQ(Order(), (std::vector<const std3DCachedTexture*>{&e[2], &e[0], &e[3]}));
    EXPECT_EQ(plat3DRecord_VideoTextureCount(), 3);

    // A 64 x 32 texture needs two evictions in one round.
    tVBuffer* wide = Frame(64, 32);
    ASSERT_EQ(std3D_StartBatch(), 1);
    // 64 x 32 needs 4096 bytes with none free, so the two oldest, e[2] and e[0], both go. e[3]
    // stays as the newer one.
    ASSERT_EQ(std3D_LoadTexture(wide, &e[4], 0, 0), 1);
    EXPECT_EQ(e[2].loaded, 0);
    EXPECT_EQ(e[0].loaded, 0);
    EXPECT_EQ(Order(), (std::vector<const std3DCachedTexture*>{&e[3], &e[4]}));

    std3D_PurgeTextureCache();
    EXPECT_EQ(std3D_numCachedTextures, 0);
    // The purge also sets the batch counter back to 1.
    EXPECT_EQ(std3D_batchCounter, 1u);
    EXPECT_EQ(e[3].loaded, 0);
    EXPECT_EQ(plat3DRecord_VideoTextureCount(), 0);
    EXPECT_EQ(std3D_pCurDevice->freeVideoMemory, std3D_pCurDevice->totalVideoMemory);
}

// An owner that clears its entry's loaded flag without a purge (as a
// material's reset does) gets it uploaded again without a second link; an
// entry outside the cache is only stamped when marked.
TEST_F(std3DCacheTest, ForgottenEntriesAreNotLinkedTwice)
{
    // With no StartBatch calls, both loads share one batch.
    ASSERT_EQ(std3D_LoadTexture(frame, &e[0], 0, 0), 1);
    ASSERT_EQ(std3D_LoadTexture(frame, &e[1], 0, 0), 1);
    // The entry is still linked even though its flag is cleared.
    e[0].loaded = 0;
    // Uploading again moves e[0] to the newest end without adding a second link, and no stale
    // texture is left in the recorder.
    ASSERT_EQ(std3D_LoadTexture(frame, &e[0], 0, 0), 1);
    EXPECT_EQ(std3D_numCachedTextures, 2);
    EXPECT_EQ(Order(), (std::vector<const std3DCachedTexture*>{&e[1], &e[0]}));
    EXPECT_EQ(plat3DRecord_VideoTextureCount(), 2);
    // e[2] was never loaded, so marking it only stamps it.
    std3D_MarkTextureUsed(&e[2]);
    EXPECT_EQ(std3D_numCachedTextures, 2);
    EXPECT_EQ(e[2].pPrev, nullptr);
}

TEST_F(std3DCacheTest, TheCurrentBatchIsNeverEvicted)
{
    ASSERT_EQ(std3D_StartBatch(), 1);
    ASSERT_EQ(std3D_LoadTexture(frame, &e[0], 0, 0), 1);
    ASSERT_EQ(std3D_StartBatch(), 1);
    for (int i = 1; i < 3; i++)
        ASSERT_EQ(std3D_LoadTexture(frame, &e[i], 0, 0), 1);
    // Marking e[0] in the current batch leaves all three cached entries stamped with this batch.
    std3D_MarkTextureUsed(&e[0]);
    EXPECT_EQ(std3D_LoadTexture(frame, &e[3], 0, 0), 0) << "every cached texture belongs to this batch";
    EXPECT_EQ(e[3].loaded, 0);
    // The failed load leaves the entry without a handle.
    EXPECT_EQ(e[3].handle, 0u);
    EXPECT_EQ(std3D_numCachedTextures, 3);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(e[i].loaded, 1);
    // Larger than the whole memory: nothing can make room.
    ASSERT_EQ(std3D_StartBatch(), 1);
    // A new batch makes all three entries evictable, but 128 x 128 x 2 = 32768 bytes is more than
    // the 6144 in total.
    EXPECT_EQ(std3D_LoadTexture(Frame(128, 128), &e[4], 0, 0), 0);
}

} // namespace
