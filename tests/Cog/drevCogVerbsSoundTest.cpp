// Sound verbs: distance and volume conversion, where a sound plays, the
// echoes to the other machines, stopping and fading, music and lengths.
#include "Engine/drevMusic.h"
#include "Engine/drevSound.h"
#include "Engine/drevSoundClass.h"
#include "Engine/drevSoundMixer.h"
#include "Net/drevNetThing.h"
#include "World/drevSector.h"
#include "cogVerbTestUtil.h"

using namespace verbtest;

namespace {

struct Played {
    const char* how; // "flat", "thing", "pos"
    float volume, a, b;
    uint32_t flags;
    drevSectorRec* sector;
    rendVector3 pos;
};
std::vector<Played> gPlayed;
struct Echo {
    int message;
    bool thing, pos;
    float v1, v2;
    uint32_t flags;
    int channel;
};
std::vector<Echo> gEchoes;
std::vector<std::string> gMixer;
int gNextChannel;
char gSoundBytes[2];

class SoundVerbTest : public VerbTest {
protected:
    drevSectorRec sector{};

    void SetUp() override
    {
        VerbTest::SetUp();
        gPlayed.clear();
        gEchoes.clear();
        gMixer.clear();
        gNextChannel = 0x10001;
        world.numSounds = 2;
        Override(drevCogInterp_SoundAt, +[](drevWorldRec*, int32_t i) { return (drevSoundRec*)&gSoundBytes[i]; });
        Override(drevSoundMixer_PlaySound, +[](drevSoundRec*, float vol, float pan, uint32_t flags) {
            gPlayed.push_back({"flat", vol, pan, 0, flags, nullptr, {}});
            return gNextChannel;
        });
        Override(drevSoundMixer_PlaySoundThing,
                 +[](drevSoundRec*, drevThingRec*, float vol, float mn, float mx, uint32_t flags) {
                     gPlayed.push_back({"thing", vol, mn, mx, flags, nullptr, {}});
                     return gNextChannel;
                 });
        Override(drevSoundMixer_PlaySoundPos, +[](drevSoundRec*, const rendVector3* pos, drevSectorRec* sector,
                                                  float vol, float mn, float mx, uint32_t flags) {
            gPlayed.push_back({"pos", vol, mn, mx, flags, sector, *pos});
            return gNextChannel;
        });
        Override(drevNetThing_SendPlaySound, +[](drevThingRec* thing, const rendVector3* pos, drevSoundRec*, float v1,
                                                 float v2, uint32_t flags, int channel, int target, uint32_t) {
            EXPECT_EQ(target, -1);
            gEchoes.push_back({10, thing != nullptr, pos != nullptr, v1, v2, flags, channel});
        });
        Override(drevNetThing_SendStopSound, +[](int channel, float secs, int, uint32_t) {
            gEchoes.push_back({28, false, false, secs, 0, 0, channel});
            gMixer.push_back("echo-stop");
        });
        Override(drevNetThing_SendPlaySoundClass, +[](drevThingRec*, int mode, int channel, float selector) {
            gEchoes.push_back({37, true, false, selector, (float)mode, 0, channel});
        });
        Override(drevSoundMixer_GetChannelById, +[](int id) {
            return id == 0x10001 ? (drevSoundChannel*)&gSoundBytes[0] : nullptr;
        });
        Override(drevSoundMixer_StopChannel, +[](drevSoundChannel*) { gMixer.push_back("stop"); });
        Override(drevSoundMixer_ChangeVolume, +[](drevSoundChannel*, float v, float t) {
            gMixer.push_back("vol " + std::to_string(v) + " " + std::to_string(t));
        });
        Override(drevSoundMixer_ChangePitch, +[](drevSoundChannel*, float p, float t) {
            gMixer.push_back("pitch " + std::to_string(p) + " " + std::to_string(t));
        });
        Override(drevSoundMixer_StopAtFadeEnd, +[](drevSoundChannel*) { gMixer.push_back("stop-at-end"); });
    }

    void Echoing()
    {
        drevNetMsg_outputMask = DREVNETMSG_OUT_NETWORK;
        cog->messageId = 10;
    }
};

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
    EXPECT_TRUE(gPlayed.empty());
}

TEST_F(SoundVerbTest, DistancesAreTenthsWithDefaultsAndVolumesAreClamped)
{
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
    drevThingRec* thing = Thing(2, DREVTHING_ACTOR, 1, 2, 3);
    thing->sector = &sector;
    for (const Row& r : rows) {
        gPlayed.clear();
        EXPECT_EQ(CallInt("playsoundthing", {1, 2, r.volume, r.min, r.max, 0x80}), 0x10001);
        ASSERT_EQ(gPlayed.size(), 1u);
        EXPECT_STREQ(gPlayed[0].how, "thing");
        EXPECT_FLOAT_EQ(gPlayed[0].a, r.wantMin) << r.min << " " << r.max;
        EXPECT_FLOAT_EQ(gPlayed[0].b, r.wantMax) << r.min << " " << r.max;
        EXPECT_EQ(gPlayed[0].volume, r.wantVolume);
    }
}

TEST_F(SoundVerbTest, WhereASoundPlaysAndWhatIsEchoed)
{
    drevThingRec* thing = Thing(2, DREVTHING_ACTOR, 1, 2, 3);
    thing->sector = &sector;
    Echoing();
    Call("playsoundthing", {0, 2, 1.0f, 10.0f, 20.0f, 0x80 | 0x40 | 0x1});
    Call("playsoundthing", {0, 2, 1.0f, 10.0f, 20.0f, 0x1});
    Call("playsoundthing", {0, -1, 1.0f, 10.0f, 20.0f, 0xc1});
    ASSERT_EQ(gPlayed.size(), 3u);
    EXPECT_STREQ(gPlayed[0].how, "thing");
    EXPECT_EQ(gPlayed[0].flags, 0x81u) << "0x40 cleared on a thing";
    EXPECT_STREQ(gPlayed[1].how, "pos");
    EXPECT_EQ(gPlayed[1].flags, 0x41u) << "0x40 set at its position";
    EXPECT_EQ(gPlayed[1].sector, &sector);
    EXPECT_TRUE(VecEq(gPlayed[1].pos, 1, 2, 3));
    EXPECT_STREQ(gPlayed[2].how, "flat") << "an invalid thing: no position";
    EXPECT_EQ(gPlayed[2].a, 0.0f) << "pan 0";
    EXPECT_EQ(gPlayed[2].flags, 0x1u);
    ASSERT_EQ(gEchoes.size(), 3u);
    EXPECT_TRUE(gEchoes[0].thing && gEchoes[0].pos);
    EXPECT_FALSE(gEchoes[2].thing || gEchoes[2].pos);
    EXPECT_EQ(gEchoes[2].v1, 1.0f) << "volume and pan";

    gEchoes.clear();
    gNextChannel = -1;
    Call("playsoundthing", {0, 2, 1.0f, 10.0f, 20.0f, 0});
    EXPECT_EQ(gEchoes.size(), 1u) << "echoed even without a channel";
    EXPECT_EQ(gEchoes[0].channel, -1);
    Call("playsoundglobal", {0, 1.0f, 0.0f, 0});
    EXPECT_EQ(gEchoes.size(), 1u) << "the global sound echoes only with a channel";
    gNextChannel = 0x10001;
    Call("playvoiceglobal", {0, 1.0f, -3.0f, 0xc0});
    ASSERT_EQ(gEchoes.size(), 2u);
    EXPECT_EQ(gPlayed.back().a, -1.0f) << "pan clamped";
    EXPECT_EQ(gPlayed.back().flags, 0u);

    gEchoes.clear();
    Call("playsoundthinglocal", {0, 2, 1.0f, 10.0f, 20.0f, 0});
    Call("playsoundposlocal", {0, Vec(1, 1, 1), 1.0f, 10.0f, 20.0f, 0});
    Call("playsoundlocal", {0, 1.0f, 0.0f, 0});
    EXPECT_TRUE(gEchoes.empty());
    cog->messageId = 3; // startup
    Call("playsoundthing", {0, 2, 1.0f, 10.0f, 20.0f, 0});
    EXPECT_TRUE(gEchoes.empty());
}

TEST_F(SoundVerbTest, PlaySoundPosNeedsAVectorAndPlaysWithoutASector)
{
    Echoing();
    EXPECT_EQ(CallInt("playsoundpos", {0, 5, 1.0f, 10.0f, 20.0f, 0}), -1);
    EXPECT_EQ(CallInt("playsoundpos", {9, Vec(1, 2, 3), 1.0f, 10.0f, 20.0f, 0}), -1);
    EXPECT_TRUE(gPlayed.empty());
    EXPECT_EQ(CallInt("playvoicepos", {1, Vec(1, 2, 3), 1.0f, 10.0f, 20.0f, 0x2}), 0x10001);
    ASSERT_EQ(gPlayed.size(), 1u);
    EXPECT_EQ(gPlayed[0].sector, nullptr);
    EXPECT_EQ(gPlayed[0].flags, 0x42u);
    ASSERT_EQ(gEchoes.size(), 1u);
    EXPECT_TRUE(gEchoes[0].pos && !gEchoes[0].thing);
}

TEST_F(SoundVerbTest, StopChangeAndClassVerbs)
{
    Echoing();
    Call("stopsound", {0x20002, 0.0f});
    EXPECT_TRUE(gMixer.empty()) << "no such channel";
    Call("stopsound", {0x10001, 0.0f});
    EXPECT_EQ(gMixer, (std::vector<std::string>{"echo-stop", "stop"}));
    gMixer.clear();
    Call("stopsound", {0x10001, 2.0f});
    EXPECT_EQ(gMixer, (std::vector<std::string>{"echo-stop", "vol 0.000000 2.000000", "stop-at-end"}));

    gMixer.clear();
    Call("changesoundvol", {0x10001, 1.0f, 0.0f});
    Call("changesoundpitch", {0x10001, 0.0f, 1.0f});
    Call("changesoundpitch", {0x10001, 2.0f, 0.0f});
    EXPECT_TRUE(gMixer.empty());
    Call("changesoundvol", {0x10001, 9.0f, 0.5f});
    Call("changesoundpitch", {0x10001, 2.0f, 0.5f});
    EXPECT_EQ(gMixer, (std::vector<std::string>{"vol 1.500000 0.500000", "pitch 2.000000 0.500000"}));

    ASSERT_EQ(gEchoes.size(), 2u);
    EXPECT_EQ(gEchoes[1].message, 28);
    EXPECT_EQ(gEchoes[1].v1, 2.0f);
    gEchoes.clear();
    Thing(2, DREVTHING_ACTOR);
    Override(drevSoundClass_PlayModeRandom,
             +[](drevThingRec*, int mode) -> void* { return mode == 5 ? (void*)&gSoundBytes[1] : nullptr; });
    Override(drevSoundMixer_GetChannelId,
             +[](const drevSoundChannel* c) { return c == (const drevSoundChannel*)&gSoundBytes[1] ? 0x10003 : -1; });
    EXPECT_EQ(CallInt("playsoundclass", {2, 4}), -1);
    EXPECT_TRUE(gEchoes.empty());
    EXPECT_EQ(CallInt("playsoundclass", {2, 5}), 0x10003);
    ASSERT_EQ(gEchoes.size(), 1u);
    EXPECT_EQ(gEchoes[0].message, 37);
    EXPECT_EQ(gEchoes[0].v1, -1.0f) << "the receivers choose at random";
    EXPECT_EQ(CallInt("playsoundclass", {6, 5}), -1);
}

int gMusic[4];
float gMusicVol;
bool gMusicStopped;

TEST_F(SoundVerbTest, PlaySongPlaysTheIntroTracksBeforeTheLoop)
{
    Override(drevMusic_Play, +[](int first, int last, int start, int loop) {
        gMusic[0] = first, gMusic[1] = last, gMusic[2] = start, gMusic[3] = loop;
        return 1;
    });
    Override(drevMusic_Stop, +[] { gMusicStopped = true; });
    Override(drevMusic_SetScriptVolume, +[](float v) { gMusicVol = v; });
    gMusicStopped = false;
    Call("playsong", {3, 8, 5});
    // From track 3 through 8 once, then 5..8 over and over.
    EXPECT_EQ(gMusic[0], 5);
    EXPECT_EQ(gMusic[1], 8);
    EXPECT_EQ(gMusic[2], 3);
    EXPECT_EQ(gMusic[3], 1);
    EXPECT_FALSE(gMusicStopped);
    Call("playsong", {0, 8, 5});
    EXPECT_TRUE(gMusicStopped);
    Call("setmusicvol", {3.0f});
    EXPECT_EQ(gMusicVol, 1.0f);
    Call("setmusicvol", {-3.0f});
    EXPECT_EQ(gMusicVol, 0.0f);
}

TEST_F(SoundVerbTest, SoundLengthLoadAndSectorAmbience)
{
    Override(drevSound_GetLengthMs, +[](const drevSoundRec*) -> uint32_t { return 1002; });
    EXPECT_FLOAT_EQ(CallFlex("getsoundlen", {1}), 1.002f);
    EXPECT_EQ(CallFlex("getsoundlen", {2}), 0.0f);
    Override(drevSound_Load, +[](const char* name, int preload) -> drevSoundRec* {
        EXPECT_EQ(preload, 0);
        return strcmp(name, "door.wav") ? nullptr : (drevSoundRec*)&gSoundBytes[1];
    });
    Override(drevSound_GetIndex, +[](const drevSoundRec*) -> int32_t { return 0x8001; });
    EXPECT_EQ(CallInt("loadsound", {Str("door.wav")}), 0x8001);
    EXPECT_EQ(CallInt("loadsound", {Str("none.wav")}), -1);

    static drevSoundRec* ambient;
    static float ambientVol;
    Override(drevSoundMixer_SetSectorAmbient, +[](drevSectorRec*, drevSoundRec* s, float v) {
        ambient = s;
        ambientVol = v;
    });
    world.numSectors = 1;
    world.aSectors = &sector;
    Call("sectorsound", {0, 1, 0.5f});
    EXPECT_EQ(ambient, (drevSoundRec*)&gSoundBytes[1]);
    EXPECT_EQ(ambientVol, 0.5f);
    Call("sectorsound", {0, -1, 0.5f});
    EXPECT_EQ(ambient, nullptr) << "an invalid sound removes the ambience";
}

} // namespace
