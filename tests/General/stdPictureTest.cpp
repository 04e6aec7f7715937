// BMP, PCX, GIF and IFF pictures over in-memory files: the generator's
// independently written files read back pixel for pixel, the library's own
// writers read back by both readers, the byte layouts the formats fix, every
// damaged file refused with a log line, and the choice of format by
// extension.
#include "General/stdBmp.h"
#include "General/stdCore.h"
#include "General/stdCoreImage.h"
#include "General/stdGif.h"
#include "General/stdLbm.h"
#include "General/stdPcx.h"
#include "Win95/stdDisplay.h"
#include "genBitmap.h"
#include "genPicture.h"
#include "genText.h"
#include "testSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Round-trip and layout checks for the BMP, PCX, GIF and LBM readers and writers, run over
// in-memory files. The fixture installs an in-memory file store before startup and routes log
// output and assertions to counters. A test puts a file's bytes under a name, loads or saves
// through the library, and reads the written bytes back. Teardown requires every opened file to
// have been closed. Pixels gathers frame 0 without row padding, ExpectPicture compares a loaded
// bitmap with a generated picture, and Indexed builds an 8-bit paletted bitmap for the writers.
std::string AsString(const genBytes& b) { return std::string(b.begin(), b.end()); }
genBytes AsBytes(const std::string& s) { return genBytes(s.begin(), s.end()); }

struct PictureFixture : ::testing::Test {
    stdPlatformHooks hooks{};
    void SetUp() override
    {
        stdCore_InitDefaultHooks(&hooks);
        genText_MemInstall(&hooks);
        // Error, status and verbose output all go to the captured log, which the damaged-file
        // tests inspect. An assertion only increments a count.
        hooks.printError = hooks.printStatus = hooks.printVerbose = CaptureLog;
        hooks.assert = CountAssert;
        stdCore_Startup(&hooks);
        // Clearing after startup means each test begins with no stored files and an empty log.
        genText_MemClear();
        ClearLog();
    }
    void TearDown() override { EXPECT_EQ(genText_MemOpenCount(), 0); }
    void Put(const std::string& name, const genBytes& b) { genText_MemPut(name, AsString(b)); }
    genBytes Get(const std::string& name)
    {
        std::string s;
        EXPECT_TRUE(genText_MemGet(name, &s)) << name;
        return AsBytes(s);
    }
};

// Frame 0's pixels, rows packed (width bytes per pixel each).
genBytes Pixels(const stdBitmap* bm)
{
    const tVBuffer* f = bm->frames[0];
    // Bytes per pixel are bpp / 8, so a 3-wide 24-bit frame gives 9-byte rows. Each row is copied
    // from its pitch-spaced start with the padding left out.
    const size_t row = (size_t)f->format.width * (f->format.colorFormat.bpp / 8);
    genBytes out;
    for (int y = 0; y < f->format.height; y++)
        out.insert(out.end(), f->pixels + (size_t)y * f->format.pitch, f->pixels + (size_t)y * f->format.pitch + row);
    return out;
}

void ExpectPicture(const stdBitmap* bm, const genPicture& p, const char* name)
{
    ASSERT_NE(bm, nullptr);
    EXPECT_STREQ(bm->name, name);
    EXPECT_EQ(bm->numFrames, 1);
    EXPECT_EQ(bm->encoding, 0);
    EXPECT_TRUE(bm->flags & STDBITMAP_PALETTE);
    EXPECT_EQ(bm->colorFormat.colorMode, STDCOLOR_INDEXED);
    ASSERT_EQ(bm->frames[0]->format.width, p.width);
    ASSERT_EQ(bm->frames[0]->format.height, p.height);
    EXPECT_EQ(Pixels(bm), p.pixels);
    ASSERT_NE(bm->palette, nullptr);
    // The palette is 768 bytes: 256 entries of three bytes each.
    EXPECT_EQ(genBytes(bm->palette, bm->palette + 768), p.palette);
}

stdBitmap* Indexed(const genPicture& p)
{
    stdBitmap* bm = stdBitmap_New(1, nullptr, 0, STDBITMAP_PALETTE, &stdColor_cfIndexed8);
    stdVBufferFormat f{};
    f.width = p.width;
    f.height = p.height;
    f.colorFormat = stdColor_cfIndexed8;
    // The new frame may have a pitch wider than the picture, so rows are copied one at a time at
    // pitch spacing.
    bm->frames[0] = stdDisplay_VBufferNew(&f, 0, 0, nullptr);
    for (int y = 0; y < p.height; y++)
        memcpy(bm->frames[0]->pixels + (size_t)y * bm->frames[0]->format.pitch, p.pixels.data() + (size_t)y * p.width,
               (size_t)p.width);
    bm->palette = (uint8_t*)stdPlatform_pHS->alloc(768);
    memcpy(bm->palette, p.palette.data(), 768);
    return bm;
}

// ---------------------------------------------------------------------------
// Files of the generator, read.

TEST_F(PictureFixture, GeneratedFilesReadPixelForPixel)
{
    struct Case {
        const char* name;
        genPicture p;
        genBytes file;
    };
    const genPicture small = genPicture_Pattern(3, 2, 1);
    const genPicture wide = genPicture_Pattern(37, 13, 2);
    const genPicture tall = genPicture_Pattern(300, 21, 3); // several GIF clears
    std::vector<Case> cases = {
        {"a.bmp", wide, genPicture_Bmp8(wide, false)},
        {"b.bmp", small, genPicture_Bmp8(small, true)},
        {"c.pcx", wide, genPicture_Pcx(wide)},
        {"d.gif", wide, genPicture_Gif(wide, false, false)},
        {"e.gif", tall, genPicture_Gif(tall, true, true)},
        {"f.gif", small, genPicture_Gif(small, false, true, true)},
        {"g.lbm", wide, genPicture_Lbm(genPicture_Pattern(38, 13, 2), 1)},
        {"h.lbm", tall, genPicture_Lbm(tall, 0)},
    };
    // The g.lbm file was built from a 38-wide pattern, so its expected picture is replaced by that
    // pattern after the list is made.
    cases[6].p = genPicture_Pattern(38, 13, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put(std::string("dir\\") + c.name, c.file);
        // stdCore_LoadImage picks the reader from the extension. The bitmap name checked in
        // ExpectPicture is the file name without "dir\".
        stdBitmap* bm = stdCore_LoadImage((std::string("dir\\") + c.name).c_str(), 0, 0);
        ExpectPicture(bm, c.p, c.name);
        stdBitmap_Free(bm);
    }
}

TEST_F(PictureFixture, Bmp24ReadsNineBytesARowAndIsWrittenWithTwelve)
{
    genBytes rgb(3 * 2 * 3);
    for (size_t i = 0; i < rgb.size(); i++)
        rgb[i] = (uint8_t)(10 + i);
    Put("rgb.bmp", genPicture_Bmp24(3, 2, rgb, false));
    stdBitmap* bm = stdBmp_Load("rgb.bmp", 0, 0);
    ASSERT_NE(bm, nullptr);
    EXPECT_EQ(bm->colorFormat.bpp, 24);
    // The colour format describes the bytes in their stored order, red at shift 0 and blue at 16,
    // so Pixels returns the input bytes as given.
    EXPECT_EQ(bm->colorFormat.redShift, 0);
    EXPECT_EQ(bm->colorFormat.blueShift, 16);
    EXPECT_FALSE(bm->flags & STDBITMAP_PALETTE);
    EXPECT_EQ(Pixels(bm), rgb);
    ASSERT_EQ(stdBmp_Write("out.bmp", bm), 1);
    const genBytes out = Get("out.bmp");
    // A 54-byte header plus two rows. Each row is three 3-byte pixels, padded from 9 to 12 bytes
    // so that rows stay a multiple of four.
    ASSERT_EQ(out.size(), 54u + 2 * 12);
    EXPECT_EQ(out[10], 54); // pixel offset
    EXPECT_EQ(out[34], 24); // image size: 12 bytes a row
    // Bottom row first, three zero bytes of padding.
    EXPECT_EQ(genBytes(out.begin() + 54, out.begin() + 63), genBytes(rgb.begin() + 9, rgb.end()));
    EXPECT_EQ(genBytes(out.begin() + 63, out.begin() + 66), genBytes(3, 0));
    // The writer's output equals the generator's padded 24-bit file byte for byte.
    EXPECT_EQ(out, genPicture_Bmp24(3, 2, rgb, false));
    stdBitmap_Free(bm);
}

TEST_F(PictureFixture, PcxWithLongerLinesKeepsTheirPitch)
{
    const genPicture p = genPicture_Pattern(320, 3, 4);
    // The generator writes 322 bytes per line for a 320-wide picture. The loader keeps 322 as the
    // pitch, and Pixels skips the two extra bytes of each row.
    Put("wide.pcx", genPicture_Pcx(p, 322));
    stdBitmap* bm = stdPcx_Load("wide.pcx", 0, 0);
    ASSERT_NE(bm, nullptr);
    EXPECT_EQ(bm->frames[0]->format.width, 320);
    EXPECT_EQ(bm->frames[0]->format.pitch, 322);
    EXPECT_EQ(Pixels(bm), p.pixels);
    stdBitmap_Free(bm);
}

// ---------------------------------------------------------------------------
// The library's writers.

TEST_F(PictureFixture, WrittenPicturesReadBackByExtension)
{
    for (const char* name : {"w.bmp", "w.pcx", "w.gif", "w.lbm", "w.bm"}) {
        for (auto [w, h] : {std::pair{1, 1}, std::pair{5, 3}, std::pair{64, 64}, std::pair{257, 19}}) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(w) + "x" + std::to_string(h));
            const genPicture p = genPicture_Pattern(w, h, (uint32_t)(w + h));
            stdBitmap* bm = Indexed(p);
            ASSERT_EQ(stdCore_SaveImage(name, bm), 1);
            stdBitmap* back = stdCore_LoadImage(name, 0, 0);
            ASSERT_NE(back, nullptr);
            // LBM rows are stored at an even width, so an odd-width picture reads back one column
            // wider, with 0 in the extra column.
            if (strcmp(name, "w.lbm") == 0 && (w & 1)) {
                // Stored rows are even: the frame takes the pad column.
                genPicture padded = p;
                padded.width = w + 1;
                padded.pixels.clear();
                for (int y = 0; y < h; y++) {
                    padded.pixels.insert(padded.pixels.end(), p.pixels.begin() + (long)y * w,
                                         p.pixels.begin() + (long)(y + 1) * w);
                    padded.pixels.push_back(0);
                }
                ExpectPicture(back, padded, name);
            } else {
                ExpectPicture(back, p, name);
            }
            stdBitmap_Free(back);
            stdBitmap_Free(bm);
        }
    }
}

TEST_F(PictureFixture, GifWriterCompressesAcrossTableResets)
{
    // Noise fills the 4096-code table several times over.
    genPicture p = genPicture_Pattern(200, 150, 9);
    uint32_t s = 12345;
    for (uint8_t& v : p.pixels) {
        // A linear congruential step. About one pixel in seven is replaced by a byte of the state,
        // which breaks up the pattern's runs.
        s = s * 1103515245u + 12345u;
        v = (uint8_t)((s >> 16) % 7 == 0 ? (s >> 8) : v);
    }
    stdBitmap* bm = Indexed(p);
    ASSERT_EQ(stdGif_Write("n.gif", bm), 1);
    const genBytes file = Get("n.gif");
    EXPECT_EQ(genBytes(file.begin(), file.begin() + 6), AsBytes("GIF89a"));
    // Byte 10 is the packed field of the GIF screen descriptor: 0xF7 marks a global colour table
    // of 256 entries with 8-bit colour resolution.
    EXPECT_EQ(file[10], 0xF7);
    // The file must end with the GIF trailer ';'.
    EXPECT_EQ(file.back(), ';');
    EXPECT_LT(file.size(), p.pixels.size()); // literal codes alone would be larger
    stdBitmap* back = stdGif_Load("n.gif", 0, 0);
    ExpectPicture(back, p, "n.gif");
    stdBitmap_Free(back);
    stdBitmap_Free(bm);
}

TEST_F(PictureFixture, PcxWriterLayout)
{
    genPicture p = genPicture_Pattern(3, 1, 0);
    p.pixels = {192, 5, 5};
    stdBitmap* bm = Indexed(p);
    ASSERT_EQ(stdPcx_Write("one.pcx", bm), 1);
    const genBytes f = Get("one.pcx");
    ASSERT_EQ(f.size(), 128u + 4 + 1 + 768);
    // PCX header: manufacturer 10, version 5, encoding 1 (run-length) and 8 bits per pixel.
    EXPECT_EQ(f[0], 10);
    EXPECT_EQ(f[1], 5);
    EXPECT_EQ(f[2], 1);
    EXPECT_EQ(f[3], 8);
    EXPECT_EQ(f[8], 2);  // maximum x
    EXPECT_EQ(f[12], 3); // horizontal resolution = width
    EXPECT_EQ(f[65], 1); // planes
    EXPECT_EQ(f[66], 3); // bytes per line
    // A byte with both top bits set marks a run count. The literal 192 (0xC0) therefore goes out
    // as a run of one, 0xC1 0xC0, and the two 5s pack as 0xC2 5.
    EXPECT_EQ(genBytes(f.begin() + 128, f.begin() + 132), (genBytes{0xC1, 0xC0, 0xC2, 5}));
    // The byte 12 sits between the pixel data and the 768-byte palette, which gives the size 128 +
    // 4 + 1 + 768.
    EXPECT_EQ(f[132], 12);
    stdBitmap_Free(bm);
}

TEST_F(PictureFixture, LbmRowsPackAsTheFormatSays)
{
    struct Case {
        genBytes row;
        genBytes packed;
    } cases[] = {
        {{5, 5, 5, 5, 5}, {0xFC, 5}},
        {{1, 5, 5, 5, 5}, {0x01, 1, 5, 0xFE, 5}},
        {{4, 4, 1}, {0xFF, 4, 0x00, 1}},
        {{1, 2}, {0x01, 1, 2}},
        {{7}, {0x00, 7}},
    };
    for (const Case& c : cases) {
        genBytes out;
        // PackRowStart binds the output vector, PackRow takes one byte at a time, and PackRowEnd
        // flushes whatever is pending, so the three must be called in that order.
        stdLbm_PackRowStart(&out);
        for (uint8_t v : c.row)
            stdLbm_PackRow(v);
        stdLbm_PackRowEnd();
        // A control byte n from 0 to 127 takes n + 1 literal bytes, and one from 0x81 to 0xFF
        // repeats the next byte 257 - n times. So 0xFC gives five 5s, and {1, 5, 5, 5, 5} becomes
        // two literals followed by 0xFE for three 5s.
        EXPECT_EQ(out, c.packed);
    }
    // Long rows close their runs at 128 bytes.
    genBytes out;
    stdLbm_PackRowStart(&out);
    for (int i = 0; i < 300; i++)
        stdLbm_PackRow(9);
    stdLbm_PackRowEnd();
    // 300 = 128 + 128 + 44: two runs of 128 (0x81) and one of 44 (0xD5).
    EXPECT_EQ(out, (genBytes{0x81, 9, 0x81, 9, 0xD5, 9}));
}

TEST_F(PictureFixture, LbmControlByte128IsSkippedAndThreeWideGivesFour)
{
    genPicture p = genPicture_Pattern(3, 1, 0);
    p.pixels = {1, 2, 3};
    Put("t.lbm", genPicture_Lbm(p, 1));
    genBytes file = Get("t.lbm");
    // Put a 0x80 before the row's code (the body size grows by one).
    const size_t body = AsString(file).find("BODY");
    ASSERT_NE(body, std::string::npos);
    // The byte goes right after "BODY" and its four-byte big-endian size, whose last byte, at body
    // + 7, grows by one. The reader must skip the 0x80 and still decode 1, 2, 3 plus a pad 0.
    file.insert(file.begin() + (long)body + 8, 0x80);
    file[body + 7]++;
    Put("t.lbm", file);
    stdBitmap* bm = stdLbm_Load("t.lbm", 0, 0);
    ASSERT_NE(bm, nullptr);
    EXPECT_EQ(bm->frames[0]->format.width, 4);
    EXPECT_EQ(Pixels(bm), (genBytes{1, 2, 3, 0}));
    stdBitmap_Free(bm);
}

TEST_F(PictureFixture, LbmPaletteBytesSpellingAChunkNameAreNotAChunk)
{
    genPicture p = genPicture_Pattern(6, 3, 2);
    // The palette's first bytes spell a "BODY" header with size 2. They lie inside the palette
    // chunk, so the reader must take them as colours.
    const uint8_t fake[] = {'B', 'O', 'D', 'Y', 0, 0, 0, 2, 0, 0};
    memcpy(p.palette.data(), fake, sizeof fake);
    Put("spell.lbm", genPicture_Lbm(p, 1));
    stdBitmap* bm = stdLbm_Load("spell.lbm", 0, 0);
    ExpectPicture(bm, p, "spell.lbm");
    stdBitmap_Free(bm);
}

TEST_F(PictureFixture, GifDataEndingEarlyReadsAs255)
{
    genPicture p = genPicture_Pattern(8, 2, 0);
    genBytes file = genPicture_Gif(p, false, false);
    // Keep the clear code and five literal codes (6 x 9 = 54 bits in 7 bytes).
    const size_t data = 6 + 7 + 768 + 10 + 1;
    file.resize(data + 1 + 7);
    // The sub-block length is set to the 7 bytes kept. A 0 terminator and the ';' trailer then
    // close the file.
    file[data] = 7;
    file.push_back(0);
    file.push_back(';');
    Put("short.gif", file);
    stdBitmap* bm = stdGif_Load("short.gif", 0, 0);
    ASSERT_NE(bm, nullptr);
    genBytes want(p.pixels.begin(), p.pixels.begin() + 5);
    // Sixteen pixels in all: the five decoded ones, then 255 for every pixel the data did not
    // reach.
    want.resize(16, 255);
    EXPECT_EQ(Pixels(bm), want);
    stdBitmap_Free(bm);
}

// ---------------------------------------------------------------------------
// Damaged files.

TEST_F(PictureFixture, DamagedFilesReadAsNothingWithALogLine)
{
    // Each fault comes with the extension of the format it damages, so stdCore_LoadImage sends it
    // to the matching reader.
    for (const auto& [fault, name] : genPicture_AllFaults()) {
        SCOPED_TRACE(name);
        ClearLog();
        const std::string path = std::string("bad") + genPicture_FaultExtension(fault);
        Put(path, genPicture_BuildFault(fault));
        stdBitmap* bm = stdCore_LoadImage(path.c_str(), 0, 0);
        EXPECT_EQ(bm, nullptr);
        stdBitmap_Free(bm);
        EXPECT_FALSE(gLog.empty());
        EXPECT_EQ(gAsserts, 0); // a bad file is not an assertion: the program goes on
    }
}

TEST_F(PictureFixture, BmpDepthsNameWhatIsMissing)
{
    Put("d16.bmp", genPicture_BuildFault(genPictureFault::BmpDepth16));
    EXPECT_EQ(stdBmp_Load("d16.bmp", 0, 0), nullptr);
    // The log line names the depth that was refused.
    EXPECT_TRUE(Logged("16 bit-per-pixel BMP not yet supported."));
}

// ---------------------------------------------------------------------------
// Dispatch by extension.

TEST_F(PictureFixture, ExtensionsChooseTheFormat)
{
    const genPicture p = genPicture_Pattern(4, 2, 6);
    Put("pic.lbm", genPicture_Lbm(p, 1));
    Put("PIC.PCX", genPicture_Pcx(p));
    Put("x.tga", genPicture_Pcx(p));
    Put("pic.gif.bmp", genPicture_Bmp8(p, false));
    // A name with no extension loads pic.lbm, and the bitmap takes that full name.
    stdBitmap* a = stdCore_LoadImage("pic", 0, 0);
    ExpectPicture(a, p, "pic.lbm");
    stdBitmap* b = stdCore_LoadImage("PIC.PCX", 0, 0);
    ExpectPicture(b, p, "PIC.PCX");
    // Only the last extension counts, so "pic.gif.bmp" goes to the BMP reader.
    stdBitmap* c = stdCore_LoadImage("pic.gif.bmp", 0, 0);
    ExpectPicture(c, p, "pic.gif.bmp");
    EXPECT_EQ(stdCore_LoadImage("x.tga", 0, 0), nullptr);
    // An unknown extension is refused before any file is opened.
    EXPECT_EQ(genText_MemOpenAttempts("x.tga"), 0);
    stdBitmap_Free(a);
    stdBitmap_Free(b);
    stdBitmap_Free(c);

    // A folder with a '.' and a file name without one is written as LBM.
    stdBitmap* bm = Indexed(p);
    EXPECT_EQ(stdCore_SaveImage("my.dir\\shot", bm), 1);
    // The forward slash ends the folder just as the backslash does, and each name gets ".lbm"
    // appended.
    EXPECT_EQ(stdCore_SaveImage("my.dir/shot2", bm), 1);
    EXPECT_EQ(AsString(Get("my.dir\\shot.lbm")).substr(0, 4), "FORM");
    EXPECT_EQ(AsString(Get("my.dir/shot2.lbm")).substr(0, 4), "FORM");
    // Extension matching ignores case: "PIC.PCX" and "shot.GiF" are accepted, while ".TGA" is
    // refused.
    EXPECT_EQ(stdCore_SaveImage("shot.TGA", bm), 0);
    EXPECT_EQ(stdCore_SaveImage("shot.GiF", bm), 1);
    EXPECT_EQ(AsString(Get("shot.GiF")).substr(0, 3), "GIF");
    stdBitmap_Free(bm);
}

} // namespace
