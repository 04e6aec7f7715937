/*
 * Tests how a networked game turns sound and projectile messages into wire records, and how it
 * checks them on receipt. Each test runs on the demo level, with its sound files served from
 * memory and a camera placed beside the guard. Good records are built on the send side and
 * compared byte for byte with a hand-built copy. That copy is then handled locally, and the test
 * checks the resulting mixer channel or thing. Malformed records must return 0, log a refusal
 * naming the reason and the sender, and leave no sound playing and no thing created.
 */
#include "Net/drevNetThing.h"

#include "Engine/drevCamera.h"
#include "Engine/drevSound.h"
#include "Engine/drevSoundClass.h"
#include "Engine/drevSoundMixer.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"
#include "genSound.h"
#include "genText.h"
#include "netTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Slots of the demo level.
enum { kPlayer = 0, kHealth = 1, kGuard = 3 };
constexpr uint32_t kPlayId = 0x20005;

// The demo level with its sound files served from memory.
genLevel SoundLevel()
{
    // Every generated sound file must be stored in memory before the level is built, so that
    // loading the level's sounds can find them.
    for (const auto& [path, bytes] : genSound_Resources())
        genText_MemPut(path, bytes);
    return genLevel_Demo();
}

// Fixture state: the fixture's makeLevel hook is pointed at SoundLevel, and its own camera
// replaces the current one for the length of each test.
struct NetPlayTest : NetWorldFixture {
    NetPlayTest() { makeLevel = SoundLevel; }
    drevThingRec* Slot(int i) { return &world->aThings[i]; }
    drevCameraRec camera{};
    drevCameraRec* savedCamera = nullptr;
    // Heard from a camera beside the guard.
    void SetUp() override
    {
        // The base setup runs first. The mixer is then emptied, so no channel left over from an
        // earlier test can match a looked-up id.
        NetWorldFixture::SetUp();
        drevSoundMixer_StopAll();
        savedCamera = drevCamera_pCurrent;
        camera.type = DREVCAMERA_EYE;
        // Identity rotation with the eye at (2.5, 1, 0.5), so positional and thing sounds are
        // heard from close by.
        camera.eyeMatrix = rendMatrix34{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {2.5f, 1, 0.5f}};
        drevCamera_pCurrent = &camera;
    }
    void TearDown() override
    {
        drevSoundMixer_StopAll();
        // The saved camera is restored before the base teardown, so the global never points at
        // this fixture's member after the fixture is gone.
        drevCamera_pCurrent = savedCamera;
        NetWorldFixture::TearDown();
    }
    // Counts the mixer channels that hold a sound. Malformed cases require this count to be 0.
    static int Playing()
    {
        int n = 0;
        for (const drevSoundChannel& c : drevSoundMixer_aChannels)
            n += c.sound != nullptr;
        return n;
    }
    // Counts non-free slots among the world's first numThings, so a rejected fire record can be
    // shown to have added nothing.
    int LiveThings() const
    {
        int n = 0;
        for (int i = 0; i < world->numThings; i++)
            n += world->aThings[i].type != DREVTHING_FREE;
        return n;
    }
};

// Returns false when nothing has been logged yet, rather than reading the last element of an empty
// log.
bool LastLogHas(const char* text) { return !gLog.empty() && gLog.back().find(text) != std::string::npos; }

// Builds a play-sound record in this order: flags, value1, value2, sound index, then a thing id
// (DREVSOUND_THING) or a position (DREVSOUND_POS) or nothing, and finally the play id. The thing
// flag wins if both flags are set.
std::vector<uint8_t> SoundBytes(uint32_t flags, uint16_t sound, uint32_t thingId, size_t cut = 0, float value1 = 0.5f,
                                float value2 = 6.0f)
{
    stdByteWriter w;
    w.U32(flags);
    w.F32(value1);
    w.F32(value2);
    w.U16(sound);
    if (flags & DREVSOUND_THING)
        w.U32(thingId);
    else if (flags & DREVSOUND_POS)
        PutVec(w, 1, 2, 0.5f);
    w.U32(kPlayId);
    // Trims cut bytes off the end to make short records. For a positional record of 30 bytes, cut
    // 1 clips the play id, and cut 8 removes the play id and the last position float, leaving 22
    // bytes.
    w.bytes.resize(w.bytes.size() - cut);
    return w.bytes;
}

TEST_F(NetPlayTest, SoundsMatchTheirLayoutAndPlayWithTheSendersId)
{
    drevSoundRec* sound = drevSound_GetByIndex(1);
    ASSERT_NE(sound, nullptr);
    drevThingRec* guard = Slot(kGuard);
    const rendVector3 at{1, 2, 0.5f};
    for (uint32_t flags : {(uint32_t)DREVSOUND_THING, (uint32_t)DREVSOUND_POS, 0u}) {
        SCOPED_TRACE(flags);
        // One send is made for each of the three layouts. The payload must equal the hand-built
        // record, and this message goes out with sequence 0.
        drevNetThing_SendPlaySound(guard, &at, sound, 0.5f, 6.0f, flags, (int)kPlayId, -1, DREVNETMSG_OUT_NETWORK);
        const std::vector<uint8_t> golden = SoundBytes(flags, 1, guard->netId);
        ASSERT_EQ(LastPayload(), golden);
        EXPECT_EQ(gNet.sent.back().sequence, 0);

        // The mixer is cleared so that the channel found by kPlayId can only come from handling
        // the golden record.
        drevSoundMixer_StopAll();
        ASSERT_EQ(Handle(DREVNETMSG_PLAYSOUND, golden), 1);
        const drevSoundChannel* c = drevSoundMixer_GetChannelById(kPlayId);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->sound, sound);
        // The fields show how value1 and value2 are read per layout: value2 is the maximum
        // distance for a thing sound, value1 the minimum distance for a positional one, and value1
        // the volume for a flat one.
        if (flags == DREVSOUND_THING) {
            EXPECT_EQ(c->thing, guard);
            EXPECT_EQ(c->maxDist, 6.0f);
        } else if (flags == DREVSOUND_POS) {
            EXPECT_EQ(c->position.y, 2.0f);
            EXPECT_EQ(c->minDist, 0.5f);
        } else {
            EXPECT_EQ(c->volume, 0.5f);
        }
    }
}

// A peer's volume and pan are held to what the local verbs allow: the mixer turns them into device units.
TEST_F(NetPlayTest, AFlatSoundsVolumeAndPanAreHeldToTheirRanges)
{
    // For a flat sound, a volume of 30 must end up held at 1.5 and a pan of -5 at -1.
    EXPECT_EQ(Handle(DREVNETMSG_PLAYSOUND, SoundBytes(0, 1, 0, 0, 30.0f, -5.0f)), 1);
    const drevSoundChannel* c = drevSoundMixer_GetChannelById(kPlayId);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->volume, 1.5f);
    EXPECT_EQ(c->pan, -1.0f);
}

TEST_F(NetPlayTest, AStopFindsTheChannelBySendersIdAndFadesOrStops)
{
    drevSoundRec* sound = drevSound_GetByIndex(1);
    drevSoundChannel* c = drevSoundMixer_PlaySound(sound, 1.0f, 0.0f, DREVSOUND_LOOP);
    ASSERT_NE(c, nullptr);
    // The channel is given the sender's id by hand, so the stop message can find it by that id.
    c->id = kPlayId;
    drevNetThing_SendStopSound(c, 1.5f, -1, DREVNETMSG_OUT_NETWORK);
    stdByteWriter w;
    w.U32(kPlayId);
    w.F32(1.5f);
    ASSERT_EQ(LastPayload(), w.bytes);
    EXPECT_NE(gNet.sent.back().sequence, 0);

    // A non-zero fade time must not remove the channel. Instead it sets a fade to 0, with
    // stop-at-fade set.
    EXPECT_EQ(Handle(DREVNETMSG_STOPSOUND, w.bytes), 1);
    EXPECT_TRUE(c->flags & DREVSOUND_STOP_AT_FADE);
    EXPECT_EQ(c->fadeTarget, 0.0f);
    stdByteWriter now;
    now.U32(kPlayId);
    now.F32(0.0f);
    // A fade time of 0 stops the channel at once. A second stop for a channel that is already gone
    // still returns 1.
    EXPECT_EQ(Handle(DREVNETMSG_STOPSOUND, now.bytes), 1);
    EXPECT_EQ(drevSoundMixer_GetChannelById(kPlayId), nullptr);
    EXPECT_EQ(Handle(DREVNETMSG_STOPSOUND, now.bytes), 1); // gone already: no error
}

TEST_F(NetPlayTest, ASoundClassModePlaysOnTheThingWithTheSendersId)
{
    int mode = -1;
    for (int m = 0; m < DREVSOUNDCLASS_NUM_MODES; m++)
        if (!strcmp(drevSoundClass_aModeNames[m], "death1"))
            mode = m;
    // The mode must be found and must not be index 0. A missing name leaves mode at -1 and also
    // fails here.
    ASSERT_GT(mode, 0);
    drevThingRec* guard = Slot(kGuard);
    drevNetThing_SendPlaySoundMode(guard, mode, (int)kPlayId, -1.0f);
    stdByteWriter w;
    w.U32(guard->netId);
    w.U32(kPlayId);
    w.F32(-1.0f);
    // The mode record's layout is thing netId, play id, volume, then mode, which puts the volume
    // at byte offset 8.
    w.U16((uint16_t)mode);
    ASSERT_EQ(LastPayload(), w.bytes);

    for (float volume : {-1.0f, 0.5f}) {
        drevSoundMixer_StopAll();
        std::vector<uint8_t> b = w.bytes;
        // The volume float is patched in place, so both -1 and 0.5 must still play on the guard.
        memcpy(&b[8], &volume, 4);
        EXPECT_EQ(Handle(DREVNETMSG_PLAYSOUNDMODE, b), 1);
        const drevSoundChannel* c = drevSoundMixer_GetChannelById(kPlayId);
        ASSERT_NE(c, nullptr) << volume;
        EXPECT_EQ(c->thing, guard);
    }
}

TEST_F(NetPlayTest, MalformedSoundRecordsPlayNothing)
{
    const uint32_t guardId = Slot(kGuard)->netId;
    // numSounds is one past the last valid sound index, so it names no sound.
    const uint16_t noSound = (uint16_t)world->numSounds;
    const struct Case {
        uint16_t id;
        std::vector<uint8_t> bytes;
        const char* why;
    } cases[] = {
        {DREVNETMSG_PLAYSOUND, SoundBytes(DREVSOUND_THING, noSound, guardId), "no such sound"},
        {DREVNETMSG_PLAYSOUND, SoundBytes(0, 0xFFFF, 0), "no such sound"},
        {DREVNETMSG_PLAYSOUND, SoundBytes(DREVSOUND_THING, 1, 0x7FFF), "no such thing"},
        {DREVNETMSG_PLAYSOUND, SoundBytes(DREVSOUND_POS, 1, 0, 1), "short record"},
        {DREVNETMSG_PLAYSOUND, SoundBytes(DREVSOUND_POS, 1, 0, 8), "short record"},
        {DREVNETMSG_PLAYSOUND, SoundBytes(0, 1, 0, 0, NAN, 0.0f), "not finite"},
        {DREVNETMSG_PLAYSOUND, SoundBytes(DREVSOUND_THING, 1, guardId, 0, 0.5f, INFINITY), "not finite"},
        {DREVNETMSG_STOPSOUND, {5, 0, 2, 0, 0, 0, 0xC0, 0x7F}, "not finite"},
        {DREVNETMSG_PLAYSOUNDMODE, {(uint8_t)guardId, 0, 0, 0, 5, 0, 2, 0, 0, 0, 0xC0, 0x7F, 1, 0}, "not finite"},
        {DREVNETMSG_PLAYSOUNDMODE, {(uint8_t)guardId, 0, 0, 0, 5, 0, 2, 0, 0, 0, 0x80, 0xBF, 96, 0}, "mode"},
        {DREVNETMSG_PLAYSOUNDMODE, {0xFF, 0x7F, 0, 0, 5, 0, 2, 0, 0, 0, 0x80, 0xBF, 1, 0}, "no such thing"},
    };
    // Each case must be refused with its reason and the sender's player number in the last log
    // line, and nothing may be left playing.
    for (const Case& c : cases) {
        EXPECT_EQ(Handle(c.id, c.bytes), 0) << c.why;
        EXPECT_TRUE(LastLogHas(c.why)) << c.why << ": " << gLog.back();
        EXPECT_TRUE(LastLogHas("from player 101 refused")) << "the line names the sender: " << gLog.back();
        EXPECT_EQ(Playing(), 0) << c.why;
    }
}

// ---- 4 and 45: projectiles -------------------------------------------------------------

using FireRecord = netTestShot;
std::vector<uint8_t> FireBytes(const FireRecord& f) { return netTest_FireBytes(f); }

TEST_F(NetPlayTest, AFiredProjectileTakesTheSendersIdTheRemoteFlagAndItsUserData)
{
    // The template of the thing in the health slot serves as a known, valid projectile template.
    const uint16_t templ = (uint16_t)Slot(kHealth)->templateThing->index;
    for (uint16_t msgId : {(uint16_t)DREVNETMSG_FIREPROJECTILE, (uint16_t)DREVNETMSG_CREATEPROJECTILE}) {
        SCOPED_TRACE(msgId);
        FireRecord f;
        f.msgId = msgId;
        f.templ = templ;
        f.sound = 1;
        ASSERT_EQ(Handle(msgId, FireBytes(f)), 1) << gLog.back();
        // The new shot is looked up by the id the test record carries, and must be marked remote
        // and built from the given template.
        drevThingRec* shot = drevThing_GetById(0x20003);
        ASSERT_NE(shot, nullptr);
        EXPECT_TRUE(shot->flags & DREVTHING_REMOTE);
        EXPECT_EQ(shot->templateThing, Slot(kHealth)->templateThing);
        const float* userData = drevThing_GetUserData(shot);
        ASSERT_NE(userData, nullptr);
        // The user data must be 0.75 for a create message and 0 for a fire message.
        EXPECT_EQ(*userData, msgId == DREVNETMSG_CREATEPROJECTILE ? 0.75f : 0.0f);
        EXPECT_EQ(drevSoundMixer_GetChannelById(0), nullptr);
        // The shot is removed so that the next message id can create a thing with the same id
        // again.
        drevThing_Remove(shot);
    }
}

TEST_F(NetPlayTest, MalformedFireRecordsCreateNothing)
{
    const uint16_t templ = (uint16_t)Slot(kHealth)->templateThing->index;
    const int before = LiveThings();
    // Starts from a valid record with the known template and applies one change, so each case
    // breaks exactly one field.
    auto with = [templ](auto change) {
        FireRecord f;
        f.templ = templ;
        change(f);
        return f;
    };
    const struct Case {
        FireRecord f;
        const char* why;
    } cases[] = {
        {with([](FireRecord& f) { f.shooter = 0x7FFF; }), "no such shooter"},
        {with([](FireRecord& f) { f.submode = 45; }), "submode out of range"},
        {with([](FireRecord& f) { f.submode = -2; }), "submode out of range"},
        {with([](FireRecord& f) { f.templ = 0x7FFF; }), "no such projectile template"},
        {with([](FireRecord& f) { f.sound = 0x7FFF; }), "no such sound"},
        {with([](FireRecord& f) { f.bShort = true; }), "short record"},
        {with([](FireRecord& f) { f.scale = NAN; }), "not finite"},
        {with([](FireRecord& f) { f.lead = -1.0f; }), "lead time out of range"},
        {with([](FireRecord& f) { f.lead = 100.0f; }), "lead time out of range"},
        {with([](FireRecord& f) { f.lead = 1e9f; }), "far too large"},
        {with([](FireRecord& f) { f.msgId = DREVNETMSG_CREATEPROJECTILE; f.bShort = true; }), "short record"},
    };
    // A rejected record must leave the live-thing count as it was before the loop and log the
    // case's reason. Lead times of -1 and 100 are out of range, while 1e9 gets its own "far too
    // large" message.
    for (const Case& c : cases) {
        EXPECT_EQ(Handle(c.f.msgId, FireBytes(c.f)), 0) << c.why;
        EXPECT_TRUE(LastLogHas(c.why)) << c.why << ": " << gLog.back();
        EXPECT_EQ(LiveThings(), before) << c.why;
    }
}

} // namespace
