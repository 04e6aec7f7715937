// The demo's intro video and the fuzz seeds of the video reader and codecs.
#include "genVideo.h"

#include "General/stdByteIO.h"
#include "Video/VrellAudio.h"

#include <cmath>
#include <cstdio>

namespace {

// Builds 256 RGB triples, 768 bytes. Variant 0 ramps red up, blue down and green along a half sine
// that peaks near 200; variant 1 is a dim ramp rising to 40, 80 and 255. For example, at i = 255
// in variant 0, t = 1, so red is 255, green about 0 and blue 0.
genBytes RampPalette(int variant)
{
    genBytes pal(768);
    for (int i = 0; i < 256; i++) {
        double t = i / 255.0;
        pal[3 * i] = (uint8_t)(variant ? 40 * t : 255 * t);
        pal[3 * i + 1] = (uint8_t)(variant ? 80 * t : 200 * std::sin(t * 3.14159));
        pal[3 * i + 2] = (uint8_t)(variant ? 255 * t : 255 * (1 - t));
    }
    // Colour 0 is the screen's own: the bands above and below the picture
    // and the page before the first frame stay black.
    pal[0] = pal[1] = pal[2] = 0;
    return pal;
}

// The intro's picture at frame f: diagonal bands with two moving squares.
// The bands run through colours 1 to 127: colour 0 is the screen's black,
// and a band of it would sit as a black block in the picture's corner.
void DrawIntro(std::vector<uint8_t>& pic, int width, int height, int f)
{
    // Each 16 x 16 cell gets 1 + (cell column + cell row) mod 127, so the values stay in 1 to 127.
    // At x = 20, y = 40 the cell is (1, 2) and the colour is 4.
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            pic[(size_t)y * width + x] = (uint8_t)(1 + ((x / 16) + (y / 16)) % 127);
    // Clamps each square to the picture, so any part moved past an edge is dropped. The first
    // square reaches x = 600 + 64 at frame 35, past the 640-pixel width. Colours 230 and 180 lie
    // above the bands' 1 to 127.
    auto square = [&](int x0, int y0, int size, uint8_t colour) {
        for (int y = std::max(y0, 0); y < std::min(y0 + size, height); y++)
            for (int x = std::max(x0, 0); x < std::min(x0 + size, width); x++)
                pic[(size_t)y * width + x] = colour;
    };
    square(40 + 16 * f, 200, 64, 230);
    // Moves left 8 pixels a frame while stepping down 8 pixels, and returns to y = 80 every 12
    // frames. Frame 13 puts it at x = 396, y = 88.
    square(500 - 8 * f, 80 + (f % 12) * 8, 24, 180);
}

// A melody of whole quantised samples, so the blocks need no escapes.
std::vector<int16_t> Melody(size_t pairs)
{
    // Each note lasts 11025 pairs, which is half a second at the 22050 pairs a second used in the
    // sine. Pair 11025 plays 494 Hz.
    static const double notes[] = {440.0, 494.0, 523.3, 587.3, 659.3, 587.3, 523.3, 494.0};
    std::vector<int16_t> pcm(2 * pairs);
    for (size_t i = 0; i < pairs; i++) {
        double hz = notes[(i / 11025) % 8];
        // v stays in -90 to 90. Left is v times 128 and right v times 64, whole multiples of 2^7
        // and 2^6, matching the shifts 7 and 6 that AudioStream passes to genSan_AudioBlock.
        int v = (int)std::lround(90 * std::sin(2 * 3.14159265 * hz * (double)i / 22050.0));
        pcm[2 * i] = (int16_t)(v * 128);
        pcm[2 * i + 1] = (int16_t)(v * 64);
    }
    return pcm;
}

genBytes AudioStream(double seconds)
{
    // Rounds up to whole blocks, so the stream may hold slightly more sound than asked for.
    size_t blocks = (size_t)std::ceil(seconds * 22050 / (double)VRELLAUDIO_PAIRS);
    std::vector<int16_t> pcm = Melody(blocks * VRELLAUDIO_PAIRS);
    genBytes stream;
    for (size_t b = 0; b < blocks; b++) {
        // Each block starts 2 x VRELLAUDIO_PAIRS samples further on, two samples per pair. The
        // blocks are appended back to back into one stream for later cutting.
        genBytes block = genSan_AudioBlock(pcm.data() + b * 2 * VRELLAUDIO_PAIRS, 7, 6);
        stream.insert(stream.end(), block.begin(), block.end());
    }
    return stream;
}

genSanFrame Frame(std::initializer_list<genSanChunk> chunks) { return genSanFrame(chunks); }

genSanChunk Obj47(int w, int h, const genSan47Header& hd, const genBytes& data, const genBytes* interp = nullptr)
{
    return {"FOBJ", genSan_Object(47, 0, 0, (uint16_t)w, (uint16_t)h, genSan_Codec47(hd, interp, data))};
}

genSanChunk Obj48(int w, int h, const genSan48Header& hd, const genBytes& data, const genBytes* interp = nullptr)
{
    return {"FOBJ", genSan_Object(48, 0, 0, (uint16_t)w, (uint16_t)h, genSan_Codec48(hd, interp, data))};
}

// A fixed picture whose bytes change along both axes; each seed step adds 31. For example, x = 1,
// y = 1 and seed 1 give 7 + 13 + 31 = 51.
genBytes Pattern(int w, int h, int seed)
{
    genBytes pic((size_t)w * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            pic[(size_t)y * w + x] = (uint8_t)((x * 7 + y * 13 + seed * 31) & 0xFF);
    return pic;
}

} // namespace

genSanSpec genSan_DemoIntro()
{
    // 36 frames at 12 fps give 3 seconds of picture, while the sound below covers 3 + 1 = 4
    // seconds.
    const int width = 640, height = 480, frames = 36, fps = 12;
    genSanSpec spec;
    spec.palette = RampPalette(0);
    spec.fps = fps;
    genBytes audio = AudioStream((double)frames / fps + 1.0);
    // A second and a half of sound comes with the first frame, the rest is spread over the others.
    std::vector<size_t> cuts;
    // The 1.5-second share of the bytes: with 4 seconds of sound this is 1.5 / 4, or 37.5 %, of
    // the stream.
    size_t first = (size_t)(audio.size() * 1.5 / ((double)frames / fps + 1.0));
    for (int f = 0; f < frames - 1; f++)
        cuts.push_back(first + (audio.size() - first) * (size_t)f / (size_t)(frames - 1) + (size_t)(f * 7 % 5));
    std::vector<genBytes> parts = genSan_SplitAudio(audio, cuts);

    std::vector<uint8_t> cur((size_t)width * height), prev(cur.size(), 0), older(cur.size(), 0);
    for (int f = 0; f < frames; f++) {
        DrawIntro(cur, width, height, f);
        genSan47Header h;
        h.sequence = (uint16_t)f;
        genBytes data;
        // Frame 0 is a type-5 run-length picture whose rleCount is the full pixel count, 640 x 480
        // = 307200. Every later frame is type-2 block data coded against the two earlier pictures.
        if (f == 0) {
            h.type = 5;
            h.rleCount = (uint32_t)cur.size();
            data = genSan_Rle(cur);
            std::fill(older.begin(), older.end(), 0); // the decoder's fills: older 0, previous 0
            std::fill(prev.begin(), prev.end(), 0);
        } else {
            h.type = 2;
            data = genSan_Encode47(cur.data(), prev.data(), older.data(), width, height);
        }
        // older must take prev before prev takes cur; in the other order both would hold the
        // current picture.
        older = prev;
        prev = cur;
        genSanFrame frame{Obj47(width, height, h, data)};
        frame.push_back({"IACT", parts[(size_t)f]});
        // Three subtitles, one from each of the three id groups.
        if (f >= 2 && f < 28)
            frame.push_back({"TRES", genSan_Tres((int16_t)(f < 10 ? 10166 : f < 19 ? 20012 : 30148))});
        // At frame 24 the second palette goes out as an "IACT" payload with sub-code 2 and the
        // default code 8.
        if (f == 24)
            frame.push_back({"IACT", genSan_Iact(2, RampPalette(1))});
        spec.frames.push_back(frame);
    }
    // What is left of the sound rides on the last frame.
    for (size_t p = (size_t)frames; p < parts.size(); p++)
        spec.frames.back().push_back({"IACT", parts[p]});
    return spec;
}

// Three videos in this order, each written as its own seed: every sub-chunk kind, then codec 47,
// then codec 48.
std::vector<genSanSpec> genSan_SeedVideos()
{
    std::vector<genSanSpec> videos;
    const genBytes table = genSan_InterpTable(genSan_Average);
    genBytes audio = AudioStream(0.2);
    // Four cuts give five parts, parts[0] to parts[4], all used by the first video; the first part
    // is a single byte.
    std::vector<genBytes> parts = genSan_SplitAudio(audio, {1, 700, 2049, 3000});
    // The deltas cycle through -48, -32, -16, 0, 16, 32, 48 over the 768 palette bytes.
    std::vector<int16_t> deltas(768);
    for (int i = 0; i < 768; i++)
        deltas[i] = (int16_t)((i % 7) * 16 - 48);

    // Every sub-chunk kind around small codec-47 pictures.
    genSanSpec chunks;
    chunks.palette = RampPalette(0);
    {
        genSan47Header h;
        h.type = 0;
        genBytes load(12, 1), skip{1, 0, 0, 0}, gost{1, 0, 2, 0, 2, 0}, ftch12(12, 0), ftch6{0, 0, 4, 0, 4, 0};
        // The first frame holds a new palette, a raw type-0 picture and many plain chunk kinds.
        // These include the tag "ZQ12", an empty "STOR", two "FTCH" sizes and an "IACT" with code
        // 7.
        chunks.frames.push_back(Frame({{"NPAL", RampPalette(1)}, Obj47(64, 48, h, Pattern(64, 48, 1)),
                                       {"TEXT", genBytes{1, 2, 3}}, {"TRES", genSan_Tres(7)}, {"ZQ12", genBytes(5, 9)},
                                       {"VMSK", genBytes(4, 0)}, {"PSAD", genBytes(2, 0)}, {"SAUD", genBytes(2, 0)},
                                       {"LOAD", load}, {"SKIP", skip}, {"GOST", gost}, {"STOR", {}},
                                       {"FTCH", ftch12}, {"FTCH", ftch6}, {"IACT", parts[0]},
                                       {"IACT", genSan_Iact(0, genBytes(4, 0), 7)}}));
        h.sequence = 1;
        h.type = 3;
        genSanFrame f2 = Frame({{"XPAL", genSan_Xpal(0, deltas, {})}, Obj47(64, 48, h, {}),
                                {"FOBJ", genSan_Object(3, 0, 0, 8, 8, genBytes(8, 0))}, {"TEXT", genBytes{1, 2, 3}},
                                {"IACT", parts[1]}});
        // Pushed separately with bPad false, so it is written without a pad byte even when it
        // starts at an odd offset.
        f2.push_back({"TRES", genSan_Tres(8), false});
        chunks.frames.push_back(f2);
        chunks.frames.push_back(Frame({{"XPAL", genSan_Xpal(1, {}, {})}, {"IACT", genSan_Iact(1, RampPalette(1))},
                                       {"IACT", parts[2]}}));
        // Sub-code 512 carries both the deltas and a full palette; the last two audio parts end
        // this video.
        chunks.frames.push_back(Frame({{"XPAL", genSan_Xpal(512, deltas, RampPalette(0))}, {"IACT", parts[3]},
                                       {"IACT", parts[4]}}));
    }
    videos.push_back(chunks);

    // Codec 47: every frame type and every block code.
    genSanSpec c47;
    {
        const int w = 128, h = 128;
        genSan47Header hd;
        // Type 1 gets a 64 x 64 picture for a 128 x 128 object, the averaging table, and non-zero
        // olderFill and previousFill.
        hd.type = 1;
        hd.olderFill = 3;
        hd.previousFill = 5;
        genBytes half = Pattern(w / 2, h / 2, 2);
        c47.frames.push_back({Obj47(w, h, hd, half, &table)});
        hd = genSan47Header{};
        hd.sequence = 1;
        hd.type = 2;
        hd.fill[0] = 10, hd.fill[1] = 20, hd.fill[2] = 30, hd.fill[3] = 40;
        c47.frames.push_back({Obj47(w, h, hd, genSan_AllCodes47(w, h, 1))});
        hd.sequence = 2;
        hd.type = 3;
        hd.rotation = 1;
        c47.frames.push_back({Obj47(w, h, hd, {})});
        hd.sequence = 3;
        hd.type = 4;
        hd.rotation = 0;
        c47.frames.push_back({Obj47(w, h, hd, {})});
        hd.sequence = 4;
        hd.type = 5;
        hd.rotation = 2;
        genBytes raw = Pattern(w, h, 3);
        hd.rleCount = (uint32_t)raw.size();
        c47.frames.push_back({Obj47(w, h, hd, genSan_Rle(raw))});
        hd.sequence = 5;
        hd.type = 2;
        hd.rotation = 0;
        c47.frames.push_back({Obj47(w, h, hd, genSan_AllCodes47(w, h, 2))});
        hd.sequence = 9;
        c47.frames.push_back({Obj47(w, h, hd, genSan_AllCodes47(w, h, 3))});
        hd = genSan47Header{};
        c47.frames.push_back({Obj47(w, h, hd, Pattern(w, h, 4))});
    }
    videos.push_back(c47);

    // Codec 48: every frame type, block code, table selector and flag.
    genSanSpec c48;
    {
        const int w = 64, h = 64;
        genSan48Header hd;
        hd.type = 0;
        hd.count = (uint32_t)(w * h);
        // Type 0 with count 64 x 64 = 4096 and the table, so genSan_Codec48 sets flag bit 3.
        c48.frames.push_back({Obj48(w, h, hd, Pattern(w, h, 5), &table)});
        hd = genSan48Header{};
        hd.sequence = 1;
        c48.frames.push_back({Obj48(w, h, hd, genSan_AllCodes48(w, h, 0, 4))});
        hd.sequence = 2;
        hd.selector = 1;
        hd.flags = 1;
        c48.frames.push_back({Obj48(w, h, hd, genSan_AllCodes48(w, h, 1, 5))});
        hd.sequence = 3;
        hd.flags = 0x11;
        c48.frames.push_back({Obj48(w, h, hd, genSan_AllCodes48(w, h, 1, 6))});
        hd.sequence = 4;
        hd.flags = 0x21;
        c48.frames.push_back({Obj48(w, h, hd, genSan_AllCodes48(w, h, 1, 7))});
        hd = genSan48Header{};
        hd.type = 2;
        hd.sequence = 5;
        hd.flags = 2;
        genBytes raw = Pattern(w, h, 6);
        hd.count = (uint32_t)raw.size();
        c48.frames.push_back({Obj48(w, h, hd, genSan_Rle(raw))});
        hd = genSan48Header{};
        hd.type = 5;
        hd.sequence = 6;
        c48.frames.push_back({Obj48(w, h, hd, Pattern(w / 2, h / 2, 7))});
    }
    videos.push_back(c48);
    return videos;
}

namespace {

bool WriteDemo(const std::string& folder) { return genSan_Write(folder + "/video/qxmintro.san", genSan_DemoIntro()); }
GEN_DEMO("video", 60, WriteDemo);

bool WriteReaderSeeds(const std::string& folder)
{
    // ok gathers each write with &=, so one failure gives false while later seeds are still
    // written.
    bool ok = true;
    int n = 0;
    for (const genSanSpec& v : genSan_SeedVideos()) {
        char name[64];
        snprintf(name, sizeof name, "/seed%d.san", n++);
        ok &= genSan_Write(folder + name, v);
    }
    return ok;
}
GEN_SEEDS("fuzz_san", WriteReaderSeeds);

// The codec target's input: objects one after another, each as codec number,
// 16-bit length and the "FOBJ" payload.
bool WriteCodecSeeds(const std::string& folder)
{
    bool ok = true;
    int n = 0;
    for (const genSanSpec& v : genSan_SeedVideos()) {
        stdByteWriter w;
        for (const genSanFrame& f : v.frames)
            for (const genSanChunk& c : f)
                if (c.tag == "FOBJ" && c.payload.size() < 0x10000) {
                    // The payload's first byte is the codec number, which genSan_Object writes
                    // first.
                    w.U8(c.payload[0]);
                    w.U16((uint16_t)c.payload.size());
                    w.Bytes(c.payload.data(), c.payload.size());
                }
        char name[64];
        snprintf(name, sizeof name, "/seed%d.bin", n++);
        ok &= genCore_WriteFile(folder + name, w.bytes);
    }
    return ok;
}
GEN_SEEDS("fuzz_sanCodec", WriteCodecSeeds);

} // namespace
