// Milliseconds per 640 x 480 frame for codecs 47 and 48 over typical block
// mixes, beside a memcpy of the same picture (the ratio is vs_memcpy).
#include "Video/VrellCodec47.h"
#include "Video/VrellCodec48.h"
#include "genVideo.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace {

// Every frame, buffer and memcpy baseline uses this picture size.
constexpr int kW = 640, kH = 480;
// Counts decodes that returned nonzero. Each run resets it before its timed loop, so the "refused"
// counter covers that run only.
int gRefused;

// Measured once per process: the average over 200 copies of one picture. Changing a[i] each round
// makes every copy differ.
double MemcpySeconds()
{
    static double seconds = [] {
        std::vector<uint8_t> a((size_t)kW * kH, 1), b((size_t)kW * kH);
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 200; i++) {
            a[(size_t)i] = (uint8_t)i;
            memcpy(b.data(), a.data(), a.size());
            benchmark::DoNotOptimize(b.data());
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / 200;
    }();
    return seconds;
}

// A scene like the intro's: bands with moving squares, block-coded against the two frames before.
std::vector<genBytes> SceneFrames47(int count)
{
    // All three start at zero. After each encode, older takes prev and prev takes cur, so each
    // frame is coded against the two before it.
    std::vector<uint8_t> prev((size_t)kW * kH, 0), older = prev, cur = prev;
    std::vector<genBytes> data;
    for (int f = 0; f < count; f++) {
        for (int y = 0; y < kH; y++)
            for (int x = 0; x < kW; x++)
                cur[(size_t)y * kW + x] = (uint8_t)(((x + y) / 16 + ((x * 3 + f * 5) % 97 < 4 ? 50 : 0)) & 0xFF);
        // A 64 x 64 square at rows 200..263 that moves 16 pixels right per frame, clipped at the
        // right edge. Frame 23 starts at x = 408.
        for (int y = 200; y < 264; y++)
            for (int x = 40 + 16 * f; x < 104 + 16 * f && x < kW; x++)
                cur[(size_t)y * kW + x] = (uint8_t)(200 + (x + y) % 7);
        data.push_back(genSan_Encode47(cur.data(), prev.data(), older.data(), kW, kH));
        older = prev;
        prev = cur;
    }
    return data;
}

struct Codecs {
    Codecs()
    {
        // Both codecs are opened with the maximum picture size. Run47 and Run48 each hold their
        // own static Codecs, so this runs once in each.
        VrellCodecCall open{};
        open.maxWidth = kW;
        open.maxHeight = kH;
        VrellCodec47(VRELLCODEC_OPEN, &open);
        VrellCodec48(VRELLCODEC_OPEN, &open);
    }
};

int Decode(int codec, genBytes& obj)
{
    // The bitmap header and its kW * kH pixels share one static block, reused by every decode. The
    // pixels pointer is set to just past the header.
    static std::vector<uint8_t> store(sizeof(VrellRenderBitmap) + (size_t)kW * kH);
    auto* bm = reinterpret_cast<VrellRenderBitmap*>(store.data());
    bm->pixels = store.data() + sizeof(VrellRenderBitmap);
    bm->width = kW;
    bm->height = kH;
    VrellCodecCall call{};
    call.bitmap = bm;
    call.object = obj.data();
    call.size = (uint32_t)obj.size();
    // Any codec number other than 47 goes to codec 48.
    int result = codec == 47 ? VrellCodec47(VRELLCODEC_DECODE, &call) : VrellCodec48(VRELLCODEC_DECODE, &call);
    gRefused += result != 0;
    return result;
}

// The loop's own time per frame against a memcpy of the picture.
void Report(benchmark::State& state, std::chrono::steady_clock::time_point start)
{
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The max with 1 avoids a division by zero when no iteration ran.
    double perFrame = seconds / (double)std::max<int64_t>(state.iterations(), 1);
    // For example, 2 ms per frame against a 0.05 ms memcpy gives 40.
    state.counters["vs_memcpy"] = perFrame / MemcpySeconds();
    state.counters["refused"] = gRefused;
    state.SetBytesProcessed((int64_t)state.iterations() * kW * kH);
}

// Codec 47 frames in sequence; the sequence number follows the decoder's.
void Run47(benchmark::State& state, std::vector<genBytes>& frames, uint8_t type)
{
    static Codecs codecs;
    genSan47Header hd;
    // Before timing, a type-0 frame filled with 3 is decoded once.
    hd.type = 0;
    genBytes first = genSan_Object(47, 0, 0, kW, kH, genSan_Codec47(hd, nullptr, genBytes((size_t)kW * kH, 3)));
    Decode(47, first);
    std::vector<genBytes> objs;
    for (genBytes& d : frames) {
        hd.type = type;
        hd.rotation = 2;
        // Sequence 1 is only a starting value; the loop rewrites each object's sequence before
        // decoding it.
        hd.sequence = 1;
        hd.rleCount = kW * kH;
        objs.push_back(genSan_Object(47, 0, 0, kW, kH, genSan_Codec47(hd, nullptr, d)));
    }
    size_t i = 0;
    gRefused = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // Cycles through the prepared frames in order.
        genBytes& o = objs[i++ % objs.size()];
        // The next number after the decoder's last sequence. On wrap to 0 it uses 1 instead and
        // resets lastSequence to 0; for example, 65535 leads to 1.
        uint16_t seq = (uint16_t)(VrellCodec47_state.lastSequence + 1);
        if (seq == 0)
            seq = 1, VrellCodec47_state.lastSequence = 0;
        // Bytes 14 and 15 of the object receive the sequence, low byte first.
        o[14] = (uint8_t)seq;
        o[15] = (uint8_t)(seq >> 8);
        benchmark::DoNotOptimize(Decode(47, o));
    }
    Report(state, start);
}

void BM_Codec47SceneBlocks(benchmark::State& state)
{
    static std::vector<genBytes> frames = SceneFrames47(24);
    Run47(state, frames, 2);
}
BENCHMARK(BM_Codec47SceneBlocks)->Unit(benchmark::kMillisecond);

void BM_Codec47EveryCode(benchmark::State& state)
{
    // Two frames from genSan_AllCodes47, with last arguments 1 and 2, alternate.
    static std::vector<genBytes> frames = {genSan_AllCodes47(kW, kH, 1), genSan_AllCodes47(kW, kH, 2)};
    Run47(state, frames, 2);
}
BENCHMARK(BM_Codec47EveryCode)->Unit(benchmark::kMillisecond);

void BM_Codec47RunLength(benchmark::State& state)
{
    std::vector<uint8_t> pic((size_t)kW * kH);
    // 16 x 16 tiles of value x / 16 + y / 16. For example, x = 35 and y = 20 give 2 + 1 = 3.
    for (size_t i = 0; i < pic.size(); i++)
        pic[i] = (uint8_t)((i % kW) / 16 + (i / kW) / 16);
    // The static is initialised from pic only on the first call.
    static std::vector<genBytes> frames = {genSan_Rle(pic)};
    Run47(state, frames, 5);
}
BENCHMARK(BM_Codec47RunLength)->Unit(benchmark::kMillisecond);

// Codec 48 block frames of the given data against a raw first frame, in sequence.
void Run48(benchmark::State& state, const genBytes& data)
{
    static Codecs codecs;
    genSan48Header hd;
    hd.type = 0;
    hd.count = kW * kH;
    // The interpolation table is sent only with the first frame; the timed object is built with
    // nullptr in its place.
    genBytes table = genSan_InterpTable(genSan_Average);
    genBytes first = genSan_Object(48, 0, 0, kW, kH, genSan_Codec48(hd, &table, genBytes((size_t)kW * kH, 3)));
    Decode(48, first);
    // Every timed decode reuses this one type-3 object; only its sequence bytes change.
    hd.type = 3;
    hd.sequence = 1;
    genBytes obj = genSan_Object(48, 0, 0, kW, kH, genSan_Codec48(hd, nullptr, data));
    gRefused = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        uint16_t seq = (uint16_t)(VrellCodec48_state.lastSequence + 1);
        // A wrap to 0 becomes 1. Here lastSequence itself is left as it is.
        if (seq == 0)
            seq = 1;
        // Bytes 16 and 17 receive the sequence, low byte first.
        obj[16] = (uint8_t)seq;
        obj[17] = (uint8_t)(seq >> 8);
        benchmark::DoNotOptimize(Decode(48, obj));
    }
    Report(state, start);
}

void BM_Codec48EveryCode(benchmark::State& state) { Run48(state, genSan_AllCodes48(kW, kH, 0, 3)); }
BENCHMARK(BM_Codec48EveryCode)->Unit(benchmark::kMillisecond);

// A typical codec-48 mix: mostly motion copies, some raw and interpolated blocks.
void BM_Codec48TypicalMix(benchmark::State& state)
{
    genBytes data;
    // (640 / 8) * (480 / 8) = 4800 blocks of 8 x 8. b % 10 picks the kind: 0..5 one motion byte, 6
    // 0xF7 plus 64 bytes, 7 0xFD plus four, 8 0xFF plus one, 9 0xFC plus four zeros.
    for (int b = 0; b < (kW / 8) * (kH / 8); b++) {
        int k = b % 10;
        if (k < 6) {
            int bx = b % (kW / 8), by = b / (kW / 8);
            // Inner blocks exclude three block columns and two block rows at each edge.
            bool inner = bx >= 3 && by >= 2 && bx < kW / 8 - 3 && by < kH / 8 - 2;
            data.push_back(inner ? (uint8_t)(k * 40) : 0); // vectors of a few pixels, or (0, 0) at the edges
        } else if (k == 6) {
            data.push_back(0xF7);
            for (int i = 0; i < 64; i++)
                data.push_back((uint8_t)(i + b));
        } else if (k == 7) {
            data.insert(data.end(), {0xFD, 10, 20, 30, 40});
        } else if (k == 8) {
            data.insert(data.end(), {0xFF, 77});
        } else {
            data.insert(data.end(), {0xFC, 0, 0, 0, 0});
        }
    }
    Run48(state, data);
}
BENCHMARK(BM_Codec48TypicalMix)->Unit(benchmark::kMillisecond);

void BM_Memcpy640x480(benchmark::State& state)
{
    std::vector<uint8_t> a((size_t)kW * kH, 1), b((size_t)kW * kH);
    // Reset so this run's "refused" counter reads 0 instead of a codec run's count.
    gRefused = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
        // Forces the copied bytes to count as written, so the copy is not dropped.
        benchmark::ClobberMemory();
    }
    Report(state, start);
}
BENCHMARK(BM_Memcpy640x480)->Unit(benchmark::kMillisecond);

} // namespace
