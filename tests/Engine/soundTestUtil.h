// What the sound tests share: the engine started over in-memory files with
// the headless sound device held still (its clock is a fake that only the
// tests move), WAV files made in memory, and a camera to hear from.
#pragma once
#include "Engine/drevCamera.h"
#include "Engine/drevSound.h"
#include "Engine/drevSoundMixer.h"
#include "Platform/platAudio.h"
#include "Platform/platClock.h"
#include "World/drevSector.h"
#include "World/drevThing.h"
#include "World/worldTestUtil.h"
#include "genWav.h"

#include <string>

inline uint32_t gAudioTicks;
inline uint32_t AudioTicks() { return gAudioTicks; }

// A WAV of `bytes` sample bytes, served as "sound\<name>".
inline void PutWav(const std::string& name, uint32_t bytes, int channels = 1, int bits = 8, uint32_t rate = 22050)
{
    genWavSpec s;
    s.channels = channels;
    s.bits = bits;
    s.rate = rate;
    s.data = genBytes(bytes, 0x80);
    genBytes b = genWav_Build(s);
    genText_MemPut("sound\\" + name, std::string(b.begin(), b.end()));
}

struct SoundFixture : EngineFixture {
    drevCameraRec camera{};
    void SetUp() override
    {
        gAudioTicks = 0;
        platClock_SetSource(AudioTicks);
        EngineFixture::SetUp();
        camera.type = DREVCAMERA_EYE;
        camera.eyeMatrix.right = {1.0f, 0.0f, 0.0f};
        camera.eyeMatrix.look = {0.0f, 1.0f, 0.0f};
        camera.eyeMatrix.up = {0.0f, 0.0f, 1.0f};
        drevCamera_pCurrent = &camera;
        drevSoundMixer_limit = DREVSOUNDMIXER_DEFAULT_LIMIT;
    }
    void TearDown() override
    {
        drevCamera_pCurrent = nullptr;
        EngineFixture::TearDown();
        platClock_SetSource(nullptr);
    }
    // A level of one room whose "sounds" section lists these lines.
    drevWorldRec* LoadWithSounds(int count, const std::vector<std::string>& lines)
    {
        genLevel level = genLevel_BoxRoom();
        level.soundsCount = count;
        level.sounds = lines;
        return Load(level);
    }
};
