// Sound verbs: distance and volume conversion, where a sound plays, the
// echoes to the other machines, stopping and fading, music and lengths. The
// verbs play through the mixer on the headless sound device (held still by
// a fake clock), so the mixer's channels tell what was played and how.
#include "Engine/drevCamera.h"
#include "Engine/drevMusic.h"
#include "Engine/drevSound.h"
#include "Engine/drevSoundClass.h"
#include "Engine/drevSoundMixer.h"
#include "Net/drevNetThing.h"
#include "Platform/platAudio.h"
#include "Platform/platCd.h"
#include "Platform/platClock.h"
#include "World/drevSector.h"
#include "cogVerbTestUtil.h"
#include "genCore.h"
#include "genText.h"
#include "genWav.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace verbtest;

namespace {

// One record per network send a verb makes, filled by the send hooks that SetUp overrides. message
// is the fixed tag each hook writes: 10 for a play, 28 for a stop, 37 for a class mode. thing and
// pos say whether a thing pointer or a position pointer came with the send. v1 and v2 hold
// whichever floats that hook received: the play's two floats, the fade seconds of a stop, or the
// selector and the mode of a class mode.
struct Echo {
    int message;
    bool thing, pos;
    float v1, v2;
    uint32_t flags;
    int channel;
    bool bChannelLive; // the channel still played when the echo left
};
// Global because the hooks are captureless lambdas, turned into plain function pointers by the
// unary plus, so they cannot reach the fixture; SetUp empties it before each test.
std::vector<Echo> gEchoes;
// The fake clock's only value. SetUp sets it to zero and installs AudioTicks as the clock source,
// and no test here changes it, so the mixer always reads a clock that stands still.
uint32_t gAudioTicks;
uint32_t AudioTicks() { return gAudioTicks; }

constexpr uint32_t kSampleBytes = 22050; // one second of 8-bit mono

// Builds a complete WAV image in memory: kSampleBytes copies of one byte at 22050 Hz, 8-bit mono.
// It is returned as a string because that is what genText_MemPut stores, and SetUp files it as
// sound\door.wav so the loadsound test can find door.wav.
std::string WavBytes()
{
    genWavSpec spec;
    spec.channels = 1;
    spec.bits = 8;
    spec.rate = 22050;
    spec.data = genBytes(kSampleBytes, 0x80);
    genBytes b = genWav_Build(spec);
    return std::string(b.begin(), b.end());
}

// The mixer bits a verb chooses; the mixer adds its own above them.
constexpr uint32_t kVerbBits = 0xff;

// Each test starts with the sound system and a headless mixer open, an eye camera as the listener,
// two sound records in the loading world, and the three network sends redirected into gEchoes.
class SoundVerbTest : public VerbTest {
protected:
    // The one sector that Placed puts things in; a test sets its flags to see which of them the
    // mixer copies onto a channel.
    drevSectorRec sector{};
    // The listener. Its axes are the identity (right along x, look along y, up along z) and its
    // position starts at the origin, so a thing placed where the camera stands is at distance
    // zero.
    drevCameraRec camera{};
    // Sound 0 is loaded and plays anywhere; sound 1 names a file that is
    // not there, so only a positional channel (started later) takes it.
    // Two spare records: one for loadsound, one the scratch record.
    drevSoundRec sounds[4]{};

    void SetUp() override
    {
        // The base set-up runs first, because everything after it writes into members it provides:
        // world, hooks, cog and Override.
        VerbTest::SetUp();
        genText_MemInstall(&hooks);
        genText_MemPut("sound\\door.wav", WavBytes());
        gEchoes.clear();
        gAudioTicks = 0;
        // The clock source is swapped in before drevSound_Startup and drevSoundMixer_Open, so the
        // mixer never reads a real clock.
        platClock_SetSource(AudioTicks);
        ASSERT_EQ(drevSound_Startup(), 1);
        // The channel limit is reset to its default before the mixer opens, so a limit left by
        // another test cannot change the channel pool.
        drevSoundMixer_limit = DREVSOUNDMIXER_DEFAULT_LIMIT;
        ASSERT_EQ(drevSoundMixer_Open(0), 1);
        camera.type = DREVCAMERA_EYE;
        camera.eyeMatrix.right = {1.0f, 0.0f, 0.0f};
        camera.eyeMatrix.look = {0.0f, 1.0f, 0.0f};
        camera.eyeMatrix.up = {0.0f, 0.0f, 1.0f};
        drevCamera_pCurrent = &camera;

        // Sound 0 is fully usable: its rate, size and 1000 ms length agree with the one-second
        // device buffer made for it, and it already carries DREVSOUND_LOADED.
        snprintf(sounds[0].name, sizeof sounds[0].name, "shot.wav");
        sounds[0].sampleRate = 22050;
        sounds[0].bitsPerSample = 8;
        sounds[0].dataSize = kSampleBytes;
        sounds[0].lengthMs = 1000;
        sounds[0].buffer = stdSound_BufferCreate(0, 22050, 8, (int)kSampleBytes);
        ASSERT_NE(sounds[0].buffer, nullptr);
        sounds[0].flags = DREVSOUND_LOADED;
        // Sound 1 has a name and an index but no buffer and no rate. Its 1002 ms length is what
        // getsoundlen is checked against: 1.002 seconds.
        snprintf(sounds[1].name, sizeof sounds[1].name, "gone.wav");
        sounds[1].index = 1;
        sounds[1].lengthMs = 1002;
        // Two of the four records are in use. loadsound appends into sounds[2], and TearDown
        // releases a buffer held by any of the four.
        world.aSounds = sounds;
        world.numSounds = 2;
        world.sizeSounds = 4;
        drevWorld_pLoading = &world;

        // Every play echo must go to all machines (target -1). The record keeps the send's
        // arguments and marks the channel as live.
        Override(drevNetThing_calls.sendPlaySound, +[](drevThingRec* thing, const rendVector3* pos, drevSoundRec*,
                                                       float v1, float v2, uint32_t flags, int channel, int target,
                                                       uint32_t) {
            EXPECT_EQ(target, -1);
            gEchoes.push_back({10, thing != nullptr, pos != nullptr, v1, v2, flags, channel, true});
        });
        // The stop hook receives the channel itself, so it records the channel's id and whether
        // the channel still holds a sound when the send is made. The stop test relies on this to
        // prove the echo goes out before the channel is cleared.
        Override(drevNetThing_calls.sendStopSound, +[](void* channel, float secs, int, uint32_t) {
            const drevSoundChannel* c = (const drevSoundChannel*)channel;
            gEchoes.push_back({28, false, false, secs, 0, 0, drevSoundMixer_GetChannelId(c), c->sound != nullptr});
        });
        Override(drevNetThing_calls.sendPlaySoundMode, +[](drevThingRec*, int mode, int channel, float selector) {
            gEchoes.push_back({37, true, false, selector, (float)mode, 0, channel, true});
        });
    }

    // The mixer is closed before the records' buffers are released. After that, the global
    // pointers into this fixture's camera and world are cleared, because those members go away
    // with the fixture.
    void TearDown() override
    {
        drevSoundMixer_Close();
        for (drevSoundRec& s : sounds)
            if (s.buffer)
                stdSound_BufferRelease(s.buffer);
        drevCamera_pCurrent = nullptr;
        drevWorld_pLoading = nullptr;
        world.aSounds = nullptr;
        drevSound_Shutdown();
        platClock_SetSource(nullptr);
        VerbTest::TearDown();
    }

    // A thing the mixer can follow: the verbs read its position through the
    // thing accessor, the mixer from the record.
    drevThingRec* Placed(int n, int32_t type, float x, float y, float z)
    {
        drevThingRec* t = Thing(n, type, x, y, z);
        t->position = {x, y, z};
        t->sector = &sector;
        return t;
    }

    // The channels holding a sound, in the order they were taken.
    static std::vector<const drevSoundChannel*> Playing()
    {
        std::vector<const drevSoundChannel*> out;
        for (const drevSoundChannel& c : drevSoundMixer_aChannels)
            if (c.sound)
                out.push_back(&c);
        // Channels sit in mixer slots in any order. Sorting by id lines them up with the order of
        // gEchoes, which the tests compare against.
        std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->id < b->id; });
        return out;
    }
    static const char* How(const drevSoundChannel* c)
    {
        // The thing bit is tested before the position bit, so a channel carrying both reads as
        // "thing"; a channel with neither reads as "flat".
        return (c->flags & DREVSOUND_THING) ? "thing" : (c->flags & DREVSOUND_POS) ? "pos" : "flat";
    }

    // Turns echoing on. The network becomes an output, and the cog's message id becomes 10 rather
    // than 3, the startup message under which play verbs send nothing.
    void Echoing()
    {
        drevNetMsg_outputMask = DREVNETMSG_OUT_NETWORK;
        cog->messageId = 10;
    }
};

// Each row names a verb and how many values it must leave when called with nothing on the stack.
// The size check catches a row added or lost, and Playing() confirms that no verb started a
// channel from missing arguments.
TEST_F(SoundVerbTest, EverySoundVerbOnAnEmptyStackPushesWhatItsRowSays)
{
    const PushRow rows[] = {
        {"playsong", 0},         {"playsoundthing", 1},   {"playsoundthinglocal", 1}, {"playsoundpos", 1},
        {"playsoundposlocal", 1}, {"playsoundlocal", 1},  {"playsoundglobal", 1},     {"playvoicething", 1},
        {"playvoicepos", 1},     {"playvoicelocal", 1},   {"playvoiceglobal", 1},     {"stopsound", 0},
        {"loadsound", 1},        {"playsoundclass", 1},   {"changesoundvol", 0},      {"changesoundpitch", 0},
        {"sectorsound", 0},      {"setmusicvol", 0},      {"getsoundlen", 1},
    };
    EXPECT_EQ(sizeof(rows) / sizeof(rows[0]), 19u);
    ExpectPushes(rows);
    EXPECT_TRUE(Playing().empty());
}

TEST_F(SoundVerbTest, DistancesAreTenthsWithDefaultsAndVolumesAreClamped)
{
    // Each row holds the script's min and max distances (in tenths, where a negative value means
    // the default) and its volume, then what the channel must hold. Traced: {-1, 20} gives the
    // default 0.5 and 20 tenths, 2.0. {30, 10} gives 3.0, with the max of 1.0 raised to the min,
    // 3.0. {-1, -1} gives the defaults 0.5 and 2.5, while volume 2.0 is held at 1.5. {40, -5}
    // gives 4.0, with the default max of 2.5 raised to 4.0.
    struct Row {
        float min, max, volume;
        float wantMin, wantMax, wantVolume;
    };
    const Row rows[] = {
        {-1, 20, 1.0f, 0.5f, 2.0f, 1.0f},
        {30, 10, 1.0f, 3.0f, 3.0f, 1.0f},
        {-1, -1, 2.0f, 0.5f, 2.5f, 1.5f},
        {2, -5, -1.0f, 0.2f, 2.5f, 0.0f},
        {40, -5, 0.5f, 4.0f, 4.0f, 0.5f},
    };
    Placed(2, DREVTHING_ACTOR, 0, 0, 0); // at the listener: always in range
    for (const Row& r : rows) {
        // Arguments in script order: sound, thing, volume, min, max, flags. Each channel is
        // stopped before the next row, so every row reads its own channel.
        const int id = CallInt("playsoundthing", {1, 2, r.volume, r.min, r.max, 0x80});
        const drevSoundChannel* c = drevSoundMixer_GetChannelById((uint32_t)id);
        ASSERT_NE(c, nullptr) << r.min << " " << r.max;
        EXPECT_STREQ(How(c), "thing");
        EXPECT_EQ(c->thing, &things[2]);
        EXPECT_FLOAT_EQ(c->minDist, r.wantMin) << r.min << " " << r.max;
        EXPECT_FLOAT_EQ(c->maxDist, r.wantMax) << r.min << " " << r.max;
        EXPECT_EQ(c->volume, r.wantVolume);
        drevSoundMixer_StopChannel((drevSoundChannel*)c);
    }
}

TEST_F(SoundVerbTest, WhereASoundPlaysAndWhatIsEchoed)
{
    // The thing stands exactly where the camera is, so all three plays are in range.
    Placed(2, DREVTHING_ACTOR, 1, 2, 3);
    camera.position = {1, 2, 3};
    sector.flags = DREVSECTOR_UNDERWATER; // the mixer marks what plays in the thing's sector
    Echoing();
    // The three plays of sound 0 each differ in one way: the first carries 0x80 with thing 2, the
    // second drops 0x80, and the third names thing -1.
    Call("playsoundthing", {0, 2, 1.0f, 10.0f, 20.0f, 0x80 | 0x40 | 0x1});
    Call("playsoundthing", {0, 2, 1.0f, 10.0f, 20.0f, 0x1});
    Call("playsoundthing", {0, -1, 1.0f, 10.0f, 20.0f, 0xc1});
    const auto played = Playing();
    ASSERT_EQ(played.size(), 3u);
    EXPECT_STREQ(How(played[0]), "thing");
    EXPECT_EQ(played[0]->flags & kVerbBits, 0x81u) << "0x40 cleared on a thing";
    EXPECT_STREQ(How(played[1]), "pos");
    EXPECT_EQ(played[1]->flags & kVerbBits, 0x41u) << "0x40 set at its position";
    EXPECT_TRUE(played[1]->flags & DREVSOUND_UNDERWATER) << "played in the thing's sector";
    EXPECT_TRUE(VecEq(played[1]->position, 1, 2, 3));
    EXPECT_STREQ(How(played[2]), "flat") << "an invalid thing: no position";
    EXPECT_EQ(played[2]->pan, 0.0f) << "pan 0";
    EXPECT_EQ(played[2]->flags & kVerbBits, 0x1u);
    // All three plays are echoed, the flat one too. Each echo carries the flags the channel ended
    // with, not the ones the script gave: 0x81 rather than 0xc1.
    ASSERT_EQ(gEchoes.size(), 3u);
    EXPECT_TRUE(gEchoes[0].thing && gEchoes[0].pos);
    EXPECT_EQ(gEchoes[0].flags, 0x81u);
    EXPECT_EQ(gEchoes[1].flags, 0x41u);
    EXPECT_FALSE(gEchoes[2].thing || gEchoes[2].pos);
    EXPECT_EQ(gEchoes[2].v1, 1.0f) << "volume and pan";
    // Each echo names the channel it started, in the same order.
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(gEchoes[i].channel, (int)played[i]->id) << i;
    drevSoundMixer_StopAll();

    gEchoes.clear();
    // The thing stays at (1, 2, 3) and the max distance is 2.0, so from (100, 100, 100) it is far
    // out of range. The verb still echoes, with channel -1.
    camera.position = {100, 100, 100}; // out of range: the mixer takes no channel
    Call("playsoundthing", {0, 2, 1.0f, 10.0f, 20.0f, 0});
    EXPECT_EQ(gEchoes.size(), 1u) << "echoed even without a channel";
    EXPECT_EQ(gEchoes[0].channel, -1);
    // Sound 1 has no samples, so a flat play takes no channel and, unlike the positional play
    // above, sends nothing.
    Call("playsoundglobal", {1, 1.0f, 0.0f, 0}); // no samples to play
    EXPECT_EQ(gEchoes.size(), 1u) << "the global sound echoes only with a channel";
    EXPECT_TRUE(Playing().empty());
    // Pan -3 is held at -1, and neither bit of 0xc0 survives on a global voice.
    Call("playvoiceglobal", {0, 1.0f, -3.0f, 0xc0});
    ASSERT_EQ(gEchoes.size(), 2u);
    ASSERT_EQ(Playing().size(), 1u);
    EXPECT_EQ(Playing()[0]->pan, -1.0f) << "pan clamped";
    EXPECT_EQ(Playing()[0]->flags & kVerbBits, 0u);
    drevSoundMixer_StopAll();

    gEchoes.clear();
    camera.position = {1, 2, 3};
    // The local forms play all three ways but never echo, even with echoing on.
    Call("playsoundthinglocal", {0, 2, 1.0f, 10.0f, 20.0f, 0});
    Call("playsoundposlocal", {0, Vec(1, 2, 2), 1.0f, 10.0f, 20.0f, 0});
    Call("playsoundlocal", {0, 1.0f, 0.0f, 0});
    EXPECT_EQ(Playing().size(), 3u);
    EXPECT_TRUE(gEchoes.empty());
    // Message 3 silences the echo of the non-local form too.
    cog->messageId = 3; // startup
    Call("playsoundthing", {0, 2, 1.0f, 10.0f, 20.0f, 0});
    EXPECT_TRUE(gEchoes.empty());
}

TEST_F(SoundVerbTest, PlaySoundPosNeedsAVectorAndPlaysWithoutASector)
{
    camera.position = {1, 2, 3};
    Echoing();
    // Argument 5 is an int where a vector belongs, and sound 9 is past numSounds, so both calls
    // give -1 and start nothing.
    EXPECT_EQ(CallInt("playsoundpos", {0, 5, 1.0f, 10.0f, 20.0f, 0}), -1);
    EXPECT_EQ(CallInt("playsoundpos", {9, Vec(1, 2, 3), 1.0f, 10.0f, 20.0f, 0}), -1);
    EXPECT_TRUE(Playing().empty());
    // Sound 1 has no buffer, yet a positional play still takes a channel. The channel gets 0x40
    // added to the script's 0x2, and no underwater bit, because no sector is involved.
    const int id = CallInt("playvoicepos", {1, Vec(1, 2, 3), 1.0f, 10.0f, 20.0f, 0x2});
    ASSERT_EQ(Playing().size(), 1u);
    const drevSoundChannel* c = Playing()[0];
    EXPECT_EQ(id, (int)c->id);
    EXPECT_EQ(c->sound, &sounds[1]);
    EXPECT_TRUE(VecEq(c->position, 1, 2, 3));
    EXPECT_FALSE(c->flags & DREVSOUND_UNDERWATER) << "no sector";
    EXPECT_EQ(c->flags & kVerbBits, 0x42u);
    ASSERT_EQ(gEchoes.size(), 1u);
    EXPECT_TRUE(gEchoes[0].pos && !gEchoes[0].thing);
}

TEST_F(SoundVerbTest, StopChangeAndClassVerbs)
{
    Echoing();
    const int first = CallInt("playsoundlocal", {0, 1.0f, 0.0f, 0});
    ASSERT_NE(first, -1);
    // first + 0x10000 matches no live channel, so nothing stops and nothing is sent.
    Call("stopsound", {first + 0x10000, 0.0f});
    EXPECT_TRUE(gEchoes.empty()) << "no such channel";
    EXPECT_EQ(Playing().size(), 1u);
    Call("stopsound", {first, 0.0f});
    ASSERT_EQ(gEchoes.size(), 1u);
    EXPECT_TRUE(gEchoes[0].bChannelLive) << "the echo leaves before the stop";
    EXPECT_TRUE(Playing().empty());

    const int second = CallInt("playsoundlocal", {0, 1.0f, 0.0f, 0});
    // A 2-second stop fades from volume 1.0 to 0 at 1 / 2 = 0.5 per second and ends the channel
    // when the fade finishes. The echo carries the seconds.
    Call("stopsound", {second, 2.0f});
    const drevSoundChannel* c = drevSoundMixer_GetChannelById((uint32_t)second);
    ASSERT_NE(c, nullptr) << "a fade keeps the channel until it ends";
    EXPECT_EQ(c->flags & (DREVSOUND_FADE_DOWN | DREVSOUND_STOP_AT_FADE), DREVSOUND_FADE_DOWN | DREVSOUND_STOP_AT_FADE);
    EXPECT_EQ(c->fadeTarget, 0.0f);
    EXPECT_FLOAT_EQ(c->fadeRate, 0.5f);
    ASSERT_EQ(gEchoes.size(), 2u);
    EXPECT_EQ(gEchoes[1].message, 28);
    EXPECT_EQ(gEchoes[1].v1, 2.0f);
    EXPECT_EQ(gEchoes[1].channel, second);
    drevSoundMixer_StopAll();

    // Changes over no time, and to no pitch, are not made.
    const int third = CallInt("playsoundlocal", {0, 0.5f, 0.0f, 0});
    c = drevSoundMixer_GetChannelById((uint32_t)third);
    ASSERT_NE(c, nullptr);
    // A volume change over 0 seconds, a pitch change to 0, and a pitch change over 0 seconds are
    // each ignored, leaving volume 0.5 and pitch 1.0.
    Call("changesoundvol", {third, 1.0f, 0.0f});
    Call("changesoundpitch", {third, 0.0f, 1.0f});
    Call("changesoundpitch", {third, 2.0f, 0.0f});
    EXPECT_EQ(c->volume, 0.5f);
    EXPECT_EQ(c->pitch, 1.0f);
    EXPECT_EQ(c->flags & (DREVSOUND_FADE_UP | DREVSOUND_FADE_DOWN | DREVSOUND_PITCH_FADE), 0u);
    // Volume 9 is held at 1.5, so the fade rises 1.0 in 0.5 s, a rate of 2.0. Pitch goes from 1.0
    // to 2.0 in 0.5 s, also a rate of 2.0.
    Call("changesoundvol", {third, 9.0f, 0.5f});
    Call("changesoundpitch", {third, 2.0f, 0.5f});
    EXPECT_TRUE(c->flags & DREVSOUND_FADE_UP);
    EXPECT_EQ(c->fadeTarget, 1.5f) << "volume clamped";
    EXPECT_FLOAT_EQ(c->fadeRate, 2.0f);
    EXPECT_TRUE(c->flags & DREVSOUND_PITCH_FADE);
    EXPECT_EQ(c->pitchTarget, 2.0f);
    EXPECT_FLOAT_EQ(c->pitchRate, 2.0f);
    drevSoundMixer_StopAll();

    gEchoes.clear();
    // The speaker stands at the origin with the camera, so the class sound is in range.
    drevThingRec* speaker = Placed(2, DREVTHING_ACTOR, 0, 0, 0);
    static drevSoundClassEntry entry;
    entry = drevSoundClassEntry{&sounds[0], DREVSOUND_THING, 1.0f, 1.0f, 10.0f, 1, nullptr};
    static drevSoundClassRec soundClass;
    soundClass = drevSoundClassRec{};
    soundClass.aModes[5] = &entry; // mode 4 plays nothing
    speaker->soundClass = &soundClass;
    // Mode 4's entry is null: the verb gives -1 and sends no echo.
    EXPECT_EQ(CallInt("playsoundclass", {2, 4}), -1);
    EXPECT_TRUE(gEchoes.empty());
    // Mode 5 plays the entry's sound following the speaker, and sends the class-mode echo instead
    // of a play echo.
    const int classId = CallInt("playsoundclass", {2, 5});
    ASSERT_EQ(Playing().size(), 1u);
    EXPECT_EQ(classId, (int)Playing()[0]->id);
    EXPECT_EQ(Playing()[0]->thing, speaker);
    ASSERT_EQ(gEchoes.size(), 1u);
    EXPECT_EQ(gEchoes[0].message, 37);
    EXPECT_EQ(gEchoes[0].channel, classId);
    EXPECT_EQ(gEchoes[0].v1, -1.0f) << "the receivers choose at random";
    // Thing 6 was never placed: -1.
    EXPECT_EQ(CallInt("playsoundclass", {6, 5}), -1);
    // The class is detached so the thing no longer points at these statics.
    speaker->soundClass = nullptr;
}

TEST_F(SoundVerbTest, PlaySongPlaysTheIntroTracksBeforeTheLoop)
{
    // Eight stereo 16-bit WAV tracks, track01 to track08, are written under a temporary music
    // folder for the platform CD layer to play.
    const std::string dir = genCore_TempDir("songs");
    for (int track = 1; track <= 8; track++) {
        genWavSpec spec;
        spec.channels = 2;
        spec.bits = 16;
        spec.data = genBytes(2205 * 4, 0);
        char name[32];
        snprintf(name, sizeof name, "/music/track%02d.wav", track);
        ASSERT_TRUE(genWav_Write(dir + name, spec));
    }
    platCd_SetMusicFolder((dir + "/music").c_str());
    // The music state is reset in full before startup, so nothing from an earlier test carries
    // over.
    drevMusic_state = drevMusicState{0, 0, 0, 0, 0, 0, 0.0f, 1.0f, 1.0f};
    ASSERT_EQ(drevMusic_Startup(), 1);
    // Arguments: first track 3, last track 8, loop-from track 5.
    Call("playsong", {3, 8, 5});
    // From track 3 through 8 once, then 5..8 over and over.
    EXPECT_EQ(drevMusic_state.firstTrack, 5u);
    EXPECT_EQ(drevMusic_state.lastTrack, 8u);
    EXPECT_EQ(platCd_CurrentTrack(), 3);
    EXPECT_EQ(drevMusic_state.bLooping, 1);
    EXPECT_EQ(drevMusic_state.bPlaying, 1);
    // A first track of 0 stops the music.
    Call("playsong", {0, 8, 5});
    EXPECT_EQ(drevMusic_state.bPlaying, 0);
    // The music volume is held between 0 and 1.
    Call("setmusicvol", {3.0f});
    EXPECT_EQ(drevMusic_state.scriptFactor, 1.0f);
    Call("setmusicvol", {-3.0f});
    EXPECT_EQ(drevMusic_state.scriptFactor, 0.0f);
    drevMusic_Stop();
    drevMusic_Shutdown();
    platCd_SetMusicFolder(nullptr);
}

// What a script gives as no number, or beyond any range, is held at the
// range's ends (no number at the low end): the music volume, a sound's
// volume and pan, and a pitch; none reaches the CD volume's integer halves
// or the device's integer frequency unheld.
TEST_F(SoundVerbTest, NoNumberAndHugeVolumesPansAndPitchesAreHeld)
{
    const std::string folder = genCore_TempDir("held") + "/music";
    // One track is enough to start the music.
    ASSERT_TRUE(genWav_WriteMusicFolder(folder, 1));
    platCd_SetMusicFolder(folder.c_str());
    drevMusic_state = drevMusicState{0, 0, 0, 0, 0, 0, 0.0f, 1.0f, 1.0f};
    ASSERT_EQ(drevMusic_Startup(), 1);
    const struct {
        float v, want;
        uint32_t aux;
    } music[] = {{NAN, 0.0f, 0u}, {INFINITY, 1.0f, 0xFFFFFFFFu}, {-INFINITY, 0.0f, 0u}, {3e38f, 1.0f, 0xFFFFFFFFu}};
    for (const auto& m : music) {
        Call("setmusicvol", {m.v});
        EXPECT_EQ(drevMusic_state.scriptFactor, m.want) << m.v;
        EXPECT_EQ(platCd_GetAuxVolume(), m.aux) << m.v;
    }
    drevMusic_Shutdown();
    platCd_SetMusicFolder(nullptr);

    // NaN for both volume and pan lands at the low ends, 0 and -1.
    const int quiet = CallInt("playsoundlocal", {0, NAN, NAN, 0});
    const drevSoundChannel* c = drevSoundMixer_GetChannelById((uint32_t)quiet);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->volume, 0.0f);
    EXPECT_EQ(c->pan, -1.0f);
    Call("changesoundvol", {quiet, NAN, 1.0f});
    EXPECT_EQ(c->fadeTarget, 0.0f);
    drevSoundMixer_StopAll();

    // Pitches beyond any rate. Over 1e-30 seconds the fade finishes within the 0.1 s tick; the
    // channel keeps the pitch as given, while the buffer's frequency stops at 200000.
    for (float pitch : {INFINITY, 3e38f}) {
        const int id = CallInt("playsoundlocal", {0, 1.0f, 0.0f, 0});
        c = drevSoundMixer_GetChannelById((uint32_t)id);
        ASSERT_NE(c, nullptr);
        Call("changesoundpitch", {id, pitch, 1e-30f});
        drevSoundMixer_Tick(0.1f);
        EXPECT_EQ(c->pitch, pitch);
        EXPECT_EQ(platAudio_BufferGetFrequency(c->buffer), 200000u) << pitch << ": the device's highest rate";
        drevSoundMixer_StopAll();
    }
}

TEST_F(SoundVerbTest, SoundLengthLoadAndSectorAmbience)
{
    // Sound 1's 1002 ms reads as 1.002 seconds; index 2 is past numSounds and reads 0.
    EXPECT_FLOAT_EQ(CallFlex("getsoundlen", {1}), 1.002f);
    EXPECT_EQ(CallFlex("getsoundlen", {2}), 0.0f);
    // door.wav is in the in-memory store, so loadsound appends it as record 2 and raises numSounds
    // to 3.
    EXPECT_EQ(CallInt("loadsound", {Str("door.wav")}), 2);
    ASSERT_EQ(world.numSounds, 3);
    EXPECT_STREQ(sounds[2].name, "door.wav");
    EXPECT_FALSE(sounds[2].flags & DREVSOUND_LOADED) << "loaded when first played";
    EXPECT_EQ(CallInt("loadsound", {Str("door.wav")}), 2) << "found by name";
    // none.wav is nowhere in the store: -1.
    EXPECT_EQ(CallInt("loadsound", {Str("none.wav")}), -1);

    // The fixture's one sector becomes the world's sector 0 for sectorsound.
    world.numSectors = 1;
    world.aSectors = &sector;
    // Arguments: sector 0, sound 1, volume 0.5.
    Call("sectorsound", {0, 1, 0.5f});
    EXPECT_EQ(sector.sound, &sounds[1]);
    EXPECT_EQ(sector.soundVolume, 0.5f);
    Call("sectorsound", {0, -1, 0.5f});
    EXPECT_EQ(sector.sound, nullptr) << "an invalid sound removes the ambience";
}

} // namespace
