// The mixer: 32 resampled voices into 22050 Hz stereo, beside a memcpy of the
// same output bytes. core_share is the part of one core that real-time
// playback of the mix takes (target under 0.05).
#include "Platform/platAudio.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The mixer runs in blocks of 512 stereo frames at an output rate of 22050 Hz.
constexpr int kVoices = 32, kBlock = 512, kRate = 22050;

// The constructor opens the headless device and starts every voice. The destructor releases the
// buffers and then closes the device, so each benchmark run owns the device for its lifetime.
struct Voices {
    std::vector<platAudioBuffer*> buffers;
    Voices()
    {
        platAudio_Open(PLAT_AUDIO_HEADLESS, kRate);
        const uint32_t rates[] = {11025, 22050, 44100, 16000};
        for (int v = 0; v < kVoices; v++) {
            // Voices alternate mono and stereo, and every third voice is 8-bit. For example, v=0
            // is mono 8-bit, v=1 stereo 16-bit, v=2 mono 16-bit and v=3 stereo 8-bit.
            int channels = v % 2 + 1, bits = v % 3 ? 16 : 8;
            platAudioBuffer* b = platAudio_BufferCreate(channels, rates[v % 4], bits, 65536);
            uint32_t size = 0;
            uint8_t* p = platAudio_BufferData(b, &size);
            for (uint32_t i = 0; i < size; i++)
                p[i] = (uint8_t)(128 + 100 * std::sin(i * 0.01 * (v + 1)));
            // Volume steps down by 100 per voice and repeats every 10 voices. Pan runs from -8000
            // at v=0 to 7500 at v=31.
            platAudio_BufferSetVolume(b, -100 * (v % 10));
            platAudio_BufferSetPan(b, (v - 16) * 500);
            platAudio_BufferSetFrequency(b, rates[v % 4] + 37 * v); // never a whole step
            platAudio_BufferPlay(b, true);
            buffers.push_back(b);
        }
    }
    ~Voices()
    {
        for (platAudioBuffer* b : buffers)
            platAudio_BufferRelease(b);
        platAudio_Close();
    }
};

void BM_Mix32Voices(benchmark::State& state)
{
    Voices voices;
    // Holds 512 interleaved stereo frames, which is 1024 samples.
    std::vector<int16_t> out(kBlock * 2);
    for (auto _ : state) {
        platAudio_Mix(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
    // Each iteration mixes 512 / 22050 ≈ 0.0232 s of audio. As a rate this gives seconds of audio
    // per second of work, and the inverted counter gives work time per second of audio.
    state.counters["audio_s_per_s"] = benchmark::Counter((double)kBlock / kRate, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["core_share"] =
        benchmark::Counter((double)kBlock / kRate, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Mix32Voices);

void BM_BaselineMemcpy(benchmark::State& state)
{
    std::vector<int16_t> in(kBlock * 2, 3), out(kBlock * 2);
    for (auto _ : state) {
        // size() counts int16 samples, so the copy moves 2048 bytes.
        memcpy(out.data(), in.data(), out.size() * 2);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_BaselineMemcpy);

} // namespace
