// The engine's sound mixer: one tick with 32 channels playing on things of a
// level of 640 things that move every frame, beside a baseline that walks
// the same things and channels doing the same vector arithmetic; and the
// device's audio callback mixing what those 32 channels play, as a share of
// one core (core_share: seconds of mixing per second of sound), beside a
// memcpy of the same output bytes.
#include "Engine/drevCamera.h"
#include "Engine/drevMain.h"
#include "Engine/drevSound.h"
#include "Engine/drevSoundMixer.h"
#include "General/stdCore.h"
#include "Platform/platAudio.h"
#include "World/drevSector.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"
#include "World/drevWorldLoad.h"
#include "genText.h"
#include "genWav.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kThings = 640, kChannels = 32, kSounds = 8, kBlock = 1024;

struct Scene {
    stdPlatformHooks hooks{};
    drevWorldRec* world = nullptr;
    drevSectorRec sector{};
    drevCameraRec camera{};
    std::unique_ptr<drevThingRec[]> things{new drevThingRec[kThings]()};
    float time = 0.0f;

    Scene()
    {
        setenv("VARKHOLLOW_HEADLESS", "1", 1);
        stdCore_InitDefaultHooks(&hooks);
        genText_MemInstall(&hooks);
        stdCore_Startup(&hooks);
        drevSound_Startup();
        world = drevWorld_New();
        world->aSounds = (drevSoundRec*)drevWorld_AllocArray(kSounds + 1, sizeof(drevSoundRec));
        world->sizeSounds = kSounds + 1;
        drevWorld_pLoading = world;
        drevMain_pCurrentWorld = world;
        for (int s = 0; s < kSounds; s++) {
            genWavSpec spec;
            spec.channels = s % 2 + 1;
            spec.bits = s % 3 ? 16 : 8;
            spec.rate = s % 2 ? 22050 : 11025;
            spec.data = genWav_Tone(spec.channels, spec.bits, spec.rate, spec.rate, 220.0 + 50 * s, 0.5);
            genBytes b = genWav_Build(spec);
            std::string name = "s" + std::to_string(s) + ".wav";
            genText_MemPut("sound\\" + name, std::string(b.begin(), b.end()));
            drevSound_Load(name.c_str(), 1);
        }
        camera.type = DREVCAMERA_EYE;
        camera.sector = &sector;
        camera.eyeMatrix.right = {1.0f, 0.0f, 0.0f};
        camera.eyeMatrix.look = {0.0f, 1.0f, 0.0f};
        camera.eyeMatrix.up = {0.0f, 0.0f, 1.0f};
        drevCamera_pCurrent = &camera;
        drevSoundMixer_Open(8);
        drevSoundMixer_limit = kChannels;
        for (int i = 0; i < kThings; i++) {
            things[i].type = i % 5 ? DREVTHING_ACTOR : DREVTHING_ITEM;
            things[i].sector = &sector;
            things[i].moveType = DREVTHING_MOVE_PHYSICS;
        }
        Move(0.0f);
        for (int c = 0; c < kChannels; c++)
            drevSoundMixer_PlaySoundThing(&world->aSounds[c % kSounds], &things[c * (kThings / kChannels)], 1.0f, 1.0f,
                                          40.0f, DREVSOUND_LOOP);
        drevSoundMixer_Tick(0.0f);
    }
    ~Scene()
    {
        drevSoundMixer_Close();
        drevCamera_pCurrent = nullptr;
        drevMain_pCurrentWorld = nullptr;
        drevWorld_pLoading = nullptr;
        drevWorld_Free(world);
        drevWorld_FreeBlock(world);
        drevSound_Shutdown();
        stdCore_Shutdown();
    }
    // The things walk circles around the listener.
    void Move(float dt)
    {
        time += dt;
        for (int i = 0; i < kThings; i++) {
            float a = time + i * 0.37f, r = 2.0f + (i % 17);
            things[i].position = {r * std::cos(a), r * std::sin(a), (float)(i % 3)};
        }
    }
};

void BM_MixerTick32Channels640Things(benchmark::State& state)
{
    Scene scene;
    int playing = drevSoundMixer_numPlaying;
    for (auto _ : state) {
        scene.Move(0.016f);
        drevSoundMixer_Tick(0.016f);
    }
    state.counters["playing"] = playing;
}
BENCHMARK(BM_MixerTick32Channels640Things);

// The same walk over things and channels with a distance per channel: what
// the tick costs beyond the arithmetic it cannot avoid.
void BM_BaselineMoveAndDistances(benchmark::State& state)
{
    Scene scene;
    float sum = 0.0f;
    for (auto _ : state) {
        scene.Move(0.016f);
        for (const drevSoundChannel& c : drevSoundMixer_aChannels) {
            if (!c.thing)
                continue;
            rendVector3 d;
            rendVector_Sub3(&d, &c.thing->position, &scene.camera.position);
            sum += rendVector_NormalizeApprox3InPlace(&d);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_BaselineMoveAndDistances);

void BM_AudioCallback32Channels(benchmark::State& state)
{
    Scene scene;
    std::vector<int16_t> out(kBlock * 2);
    for (auto _ : state) {
        platAudio_Mix(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
    double secs = (double)kBlock / platAudio_GetRate();
    state.counters["playing"] = drevSoundMixer_numPlaying;
    state.counters["core_share"] =
        benchmark::Counter(secs, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AudioCallback32Channels);

void BM_BaselineMemcpyBlock(benchmark::State& state)
{
    std::vector<int16_t> in(kBlock * 2, 3), out(kBlock * 2);
    for (auto _ : state) {
        memcpy(out.data(), in.data(), out.size() * 2);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_BaselineMemcpyBlock);

} // namespace
