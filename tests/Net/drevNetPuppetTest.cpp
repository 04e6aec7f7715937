// Keyframe, submode and puppet-state records on a guard that has a puppet.
#include "Engine/drevPuppet.h"
#include "Net/drevNetThing.h"
#include "Net/drevNetWorld.h"
#include "Render/rendKeyframe.h"
#include "Render/rendPuppet.h"
#include "World/drevThing.h"
#include "genRender.h"
#include "netTestUtil.h"

#include <gtest/gtest.h>

namespace {

// Slot of the guard in the demo level, the thing the fixture gives the level's one puppet.
constexpr int kGuard = 3;

// SetUp loads a level with two keyframes and one puppet, puts that puppet on the guard, then
// starts the network with two players and host 101. TearDown undoes this in reverse order,
// stopping the network before the engine.
struct NetPuppetTest : EngineFixture, NetFixture {
    drevThingRec* guard = nullptr;
    void SetUp() override
    {
        EngineFixture::SetUp();
        // One generated keyframe text is stored under both names, so stand.key and walk.key are
        // alike. The level's keyframe section lists them as indices 0 and 1, which the tests reach
        // through drevPuppet_GetKeyframeByIndex.
        const std::string key = genKeyframe_Text(genKeyframe_Wave(1, 0));
        for (const char* name : {"stand.key", "walk.key"})
            genText_MemPut(std::string("3do\\key\\") + name, key);
        genText_MemPut("misc\\pup\\test.pup", "mode=0\nstand stand.key 0 1 2\nwalk walk.key 1 2\nend\n");
        genLevel level = genLevel_Demo();
        level.extra = "section: keyframes\nworld keyframes 4\n0: stand.key\n1: walk.key\nend\n\n"
                      "section: animclass\nworld puppets 2\n0: test.pup\nend\n\n";
        // On a failed load the first log line is shown.
        ASSERT_NE(Load(level), nullptr) << (gLog.empty() ? "" : gLog.front());
        ASSERT_EQ(drevMain_pCurrentWorld->numPuppets, 1);
        guard = &drevMain_pCurrentWorld->aThings[kGuard];
        // The guard wears the level's puppet, as a template naming it would give it.
        guard->puppetClass = &drevMain_pCurrentWorld->aPuppets[0];
        // The render puppet and the puppet state are both made here by hand, and the asserts below
        // stop SetUp if either is missing.
        guard->renderObj.puppet = rendPuppet_New(&guard->renderObj);
        drevPuppet_New(guard);
        ASSERT_NE(guard->renderObj.puppet, nullptr);
        ASSERT_NE(guard->puppetState, nullptr);
        StartNet();
        Players(2);
        gNet.hostNetId = 101; // the records come from the host, which runs the guard
    }
    void TearDown() override
    {
        StopNet();
        EngineFixture::TearDown();
    }
    // Wraps the payload as a message from sender 101, which matches hostNetId, and dispatches it
    // at once. It returns the dispatcher's result, 1 for an accepted record and 0 for a refused
    // one. The message is static and reset on each call, and the payload must fit msg.payload.
    int Handle(uint16_t id, const std::vector<uint8_t>& payload)
    {
        static drevNetMsgRec msg;
        msg = drevNetMsgRec{};
        msg.id = id;
        msg.sender = 101;
        msg.length = (uint32_t)payload.size();
        memcpy(msg.payload, payload.data(), payload.size());
        return drevNetMsg_Dispatch(&msg);
    }
    // Scans every track slot for one in use whose hostId matches and returns -1 when there is
    // none. The tests read -1 as a stop or a refusal that left no track behind.
    int TrackWithId(uint32_t id) const
    {
        for (int i = 0; i < RENDPUPPET_MAX_TRACKS; i++)
            if ((guard->renderObj.puppet->aTracks[i].flags & RENDPUPPET_TRACK_IN_USE) &&
                guard->renderObj.puppet->aTracks[i].hostId == id)
                return i;
        return -1;
    }
};

// Builds a play-key payload: thing net id, keyframe index, an S16 3, a U32 0 and the track id, 18
// bytes in all.
std::vector<uint8_t> KeyBytes(uint32_t thing, uint32_t key, uint32_t trackId)
{
    stdByteWriter w;
    w.U32(thing);
    w.U32(key);
    w.S16(3);
    w.U32(0);
    w.U32(trackId);
    return w.bytes;
}

// A play-key record round-trips and starts a track under the sent id. Keyframe indices outside the
// loaded ones and a truncated record are refused, and a stop record removes the track again.
TEST_F(NetPuppetTest, AKeyPlaysUnderItsPlayIdAndAStopFindsIt)
{
    rendKeyframe* walk = drevPuppet_GetKeyframeByIndex(1);
    ASSERT_NE(walk, nullptr);
    drevNetThing_SendPlayKey(guard, walk, 0, 3, 0x20007, -1, DREVNETMSG_OUT_NETWORK);
    const std::vector<uint8_t> golden = KeyBytes(guard->netId, 1, 0x20007);
    ASSERT_EQ(gNet.sent.back().payload, golden);
    EXPECT_EQ(gNet.sent.back().sequence, 0);
    EXPECT_EQ(Handle(DREVNETMSG_PLAYKEY, golden), 1);
    const int track = TrackWithId(0x20007);
    ASSERT_GE(track, 0);
    EXPECT_EQ(guard->renderObj.puppet->aTracks[track].keyframe, walk);
    EXPECT_EQ(Handle(DREVNETMSG_PLAYKEY, KeyBytes(guard->netId, 4, 0x20008)), 0); // no such keyframe
    // An all-ones keyframe index is refused as well as the index just past the loaded keyframes.
    EXPECT_EQ(Handle(DREVNETMSG_PLAYKEY, KeyBytes(guard->netId, 0xFFFFFFFF, 0x20008)), 0);
    EXPECT_EQ(Handle(DREVNETMSG_PLAYKEY, Short(golden)), 0);

    drevNetThing_SendStopKey(guard, 0x20007, 0.0f, -1, DREVNETMSG_OUT_NETWORK);
    EXPECT_EQ(Handle(DREVNETMSG_STOPKEY, gNet.sent.back().payload), 1);
    EXPECT_EQ(TrackWithId(0x20007), -1);
}

// Submodes 45 and 0xFFFF are refused without starting a track, while the sender's own record for
// submode 2 is accepted. That record is 10 bytes (U32 thing, U32 track id, U16 submode), the same
// layout as the hand-built ones.
TEST_F(NetPuppetTest, SubmodesOutsideTheTableAreRefused)
{
    for (uint16_t submode : {(uint16_t)45, (uint16_t)0xFFFF}) {
        stdByteWriter w;
        w.U32(guard->netId);
        w.U32(0x20009);
        w.U16(submode);
        EXPECT_EQ(Handle(DREVNETMSG_PUPPETSUBMODE, w.bytes), 0) << submode;
        EXPECT_EQ(TrackWithId(0x20009), -1);
    }
    drevNetThing_SendPlayMode(guard, 2, 0x2000A, -1, DREVNETMSG_OUT_NETWORK);
    EXPECT_EQ(gNet.sent.back().payload.size(), 10u);
    EXPECT_EQ(Handle(DREVNETMSG_PUPPETSUBMODE, gNet.sent.back().payload), 1);
}

TEST_F(NetPuppetTest, PuppetStatesRoundTripAndBadModesOrKeyframesAreRefused)
{
    rendKeyframe* walk = drevPuppet_GetKeyframeByIndex(1);
    // Starts the walk keyframe locally, then gives the track a host id and a mid-play frame so the
    // record has values to carry back.
    const int track = drevPuppet_PlayKey(guard->renderObj.puppet, walk, 1, 3, 0, nullptr);
    ASSERT_GE(track, 0);
    rendPuppetTrack& t = guard->renderObj.puppet->aTracks[track];
    t.hostId = 0x2000B;
    t.curFrame = 2.5f;
    guard->puppetState->armedMode = 1;
    drevNetWorld_SendPuppetState(guard, -1, DREVNETMSG_OUT_NETWORK);
    const std::vector<uint8_t> record = gNet.sent.back().payload;
    int used = 0;
    for (const rendPuppetTrack& each : guard->renderObj.puppet->aTracks)
        used += each.flags != 0 && each.keyframe;
    // Header, four 4-byte words, 28 bytes per used track and an 8-byte tail. With one used track
    // that is 4 + 16 + 28 + 8 = 56 bytes.
    EXPECT_EQ(record.size(), 4u + 4 * 4 + (size_t)used * 28 + 8);

    // The reset clears the tracks and armedMode is zeroed, so an accepted record must restore both
    // the track and the armed mode.
    rendPuppet_Reset(guard->renderObj.puppet, &guard->renderObj);
    guard->puppetState->armedMode = 0;
    EXPECT_EQ(Handle(DREVNETMSG_PUPPETSTATE, record), 1);
    const int back = TrackWithId(0x2000B);
    ASSERT_GE(back, 0);
    EXPECT_EQ(guard->renderObj.puppet->aTracks[back].curFrame, 2.5f);
    EXPECT_EQ(guard->puppetState->armedMode, 1);

    std::vector<uint8_t> armed3 = record;
    // The armed mode sits 4 bytes from the end; 3 is out of range.
    armed3[armed3.size() - 4] = 3;
    std::vector<uint8_t> badKey = record;
    const size_t keyAt = 4 + 4 * (size_t)track + 4; // after the flags of the first used track
    // keyAt is only right while a single track is in use, which this assert checks.
    ASSERT_EQ(used, 1);
    badKey[keyAt] = 9;
    for (const std::vector<uint8_t>& c : {armed3, badKey, Short(record)}) {
        // Each refused record must leave curFrame at this 7.0, showing that nothing was written to
        // the track.
        guard->renderObj.puppet->aTracks[back].curFrame = 7.0f;
        EXPECT_EQ(Handle(DREVNETMSG_PUPPETSTATE, c), 0);
        EXPECT_EQ(guard->renderObj.puppet->aTracks[back].curFrame, 7.0f);
    }
}

// Byte 36 of the guard's state record holds the armed mode, as the assert before it is changed
// shows. Values 3 and 0xFFFF are refused and leave armedMode alone, while 1 is taken.
TEST_F(NetPuppetTest, StateRecordsCarryThePuppetModesAndRefuseArmedModeThree)
{
    guard->puppetState->armedMode = 2;
    drevNetThing_SendState(guard, -1, DREVNETMSG_OUT_NETWORK);
    std::vector<uint8_t> record = gNet.sent.back().payload;
    const size_t armedAt = 36;
    ASSERT_EQ(record[armedAt], 2);
    for (uint8_t armed : {3, 0xFF}) {
        guard->puppetState->armedMode = 0;
        record[armedAt] = armed;
        // For 0xFF the next byte is set too, so the 16-bit field reads 0xFFFF; for 3 it stays 0.
        record[armedAt + 1] = armed == 0xFF ? 0xFF : 0;
        EXPECT_EQ(Handle(DREVNETMSG_THINGSTATE, record), 0);
        EXPECT_EQ(guard->puppetState->armedMode, 0);
    }
    record[armedAt] = 1;
    record[armedAt + 1] = 0;
    EXPECT_EQ(Handle(DREVNETMSG_THINGSTATE, record), 1);
    EXPECT_EQ(guard->puppetState->armedMode, 1);
}

} // namespace
