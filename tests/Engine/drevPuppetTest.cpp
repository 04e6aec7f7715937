// Puppet classes read from generated files (mode rows, basedon, "none",
// joints, refused rows), the submode table, playing keys on a puppet,
// choosing submodes from movement, markers; and particle clouds scattered
// with a seeded generator, grown and shed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Ai/drevAI.h"
#include "Engine/drevCollide.h"
#include "Engine/drevMain.h"
#include "Engine/drevParticle.h"
#include "Engine/drevPuppet.h"
#include "Engine/drevSoundClass.h"
#include "Gameplay/drevPlayer.h"
#include "Platform/platRandom.h"
#include "Render/rendKeyframe.h"
#include "Render/rendMaterial.h"
#include "Render/rendParticle.h"
#include "Render/rendPuppet.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "World/drevThing.h"
#include "Render/rendThingTestUtil.h"
#include "World/thingTestUtil.h"
#include "World/worldTestUtil.h"
#include "genRender.h"

namespace {

const char* const kPuppet = "# a test puppet\n"
                            "mode=0\n"
                            "stand stand.key 0 1 2\n"
                            "walk walk.key 1 2\n"
                            "run run.key 1 2 3\n"
                            "fall none\n"
                            "fidget stand.key 0 1\n"
                            "fidget2 run.key 0 1\n"
                            "mode=2 basedon=0\n"
                            "run walk.key 11 4 5\n"
                            "mode=7\n"
                            "crouchback walk.key 4\n"
                            "mode=1 basedon=9\n"
                            "stand walk.key\n"
                            "joints\n"
                            "0=5\n"
                            "9=3\n"
                            "12=4\n"
                            "end\n";

struct EnginePuppetTest : EngineFixture, SlotSpies {
    drevThingRec thing{};
    drevPuppetClass* pup = nullptr;
    void LoadPuppetLevel()
    {
        // The same generated keyframe text is stored under each of the three names the class file
        // uses.
        const std::string key = genKeyframe_Text(genKeyframe_Wave(1, 0));
        for (const char* name : {"stand.key", "walk.key", "run.key"})
            genText_MemPut(std::string("3do\\key\\") + name, key);
        genText_MemPut("misc\\pup\\test.pup", kPuppet);
        genLevel level = genLevel_BoxRoom();
        // stand.key is listed as a world keyframe, so the puppet loads only walk.key and run.key
        // on top of it, making three; missing.pup fails to load, leaving one puppet.
        level.extra = "section: keyframes\nworld keyframes 4\n0: stand.key\nend\n\n"
                      "section: animclass\nworld puppets 2\n0: test.pup\n1: missing.pup\nend\n\n";
        ASSERT_NE(Load(level), nullptr);
        ASSERT_EQ(drevMain_pCurrentWorld->numPuppets, 1);
        // Every test in this fixture reads the class through this pointer into the world's puppet
        // array.
        pup = &drevMain_pCurrentWorld->aPuppets[0];
    }
    void MakeThing(int type)
    {
        thing = {};
        thing.type = type;
        thing.moveType = DREVTHING_MOVE_PHYSICS;
        thing.orient = rendMatrix_identity34;
        thing.sector = &drevMain_pCurrentWorld->aSectors[0];
        thing.puppetClass = pup;
        rendThing_Init(&thing.renderObj, &thing);
        // The render puppet must exist before drevPuppet_New, which the tests check gives the
        // thing a puppet state.
        thing.renderObj.puppet = rendPuppet_New(&thing.renderObj);
        drevPuppet_New(&thing);
        ASSERT_NE(thing.puppetState, nullptr);
    }
    void TearDown() override
    {
        // The render puppet may already be freed and nulled by a test that frees it inside its
        // loop.
        if (thing.renderObj.puppet)
            rendPuppet_Free(thing.renderObj.puppet);
        drevPuppet_Free(&thing);
        // Tests set the local player number; it goes back to 0 so other fixtures start from the
        // same value.
        drevPlayer_localNum = 0;
        RestoreSpies();
        EngineFixture::TearDown();
    }
};

TEST_F(EnginePuppetTest, ClassFileFillsModeRowsAndRefusesRowsOutsideTheClass)
{
    LoadPuppetLevel();
    const drevPuppetSubmode* row0 = pup->modes[0];
    const drevPuppetSubmode* row2 = pup->modes[2];
    ASSERT_NE(row0[1].keyframe, nullptr);
    EXPECT_STREQ(row0[1].keyframe->name, "stand.key");
    EXPECT_EQ(row0[1].lowPriority, 1);
    EXPECT_EQ(row0[1].highPriority, 2);
    // "walk walk.key 1 2" has flags 1 and a low priority of 2; with no third number the high
    // priority copies the low one.
    EXPECT_EQ(row0[2].flags, 1u);
    EXPECT_EQ(row0[2].highPriority, 2); // the low priority when absent
    // Index 19 is "fall", cleared by "none".
    EXPECT_EQ(row0[19].keyframe, nullptr);
    // Row 2 is row 0 but for "run".
    for (int i = 0; i < DREVPUPPET_NUM_SUBMODES; i++) {
        // Index 3 is run, redefined in mode 2, and 22 is crouchback, which landed in row 2 because
        // the mode=7 line did not switch rows.
        if (i == 3 || i == 22)
            continue;
        EXPECT_EQ(row2[i].keyframe, row0[i].keyframe) << i;
        EXPECT_EQ(row2[i].flags, row0[i].flags) << i;
    }
    EXPECT_STREQ(row2[3].keyframe->name, "walk.key");
    // The flags column "11" is read as hex, giving 0x11.
    EXPECT_EQ(row2[3].flags, 0x11u);
    EXPECT_EQ(row2[3].lowPriority, 4);
    EXPECT_EQ(row2[3].highPriority, 5);
    // "mode=7" left the row as it was; "basedon=9" copied nothing.
    EXPECT_EQ(row2[22].flags, 4u);
    EXPECT_TRUE(Logged("mode 7"));
    EXPECT_TRUE(Logged("basedon 9"));
    EXPECT_NE(pup->modes[1][1].keyframe, nullptr);
    // Since basedon=9 was refused, row 1 gets only its own "stand" line, so run is empty.
    EXPECT_EQ(pup->modes[1][3].keyframe, nullptr);
    EXPECT_EQ(pup->joints[0], 5);
    EXPECT_EQ(pup->joints[9], 3);
    EXPECT_EQ(pup->joints[1], -1);
    EXPECT_TRUE(Logged("line 18: no joint 0..9=node; skipped.")); // "12=4"
    // A thing of the class finds its joints' nodes; slots outside the table name none.
    drevThingRec wearer {};
    wearer.puppetClass = pup;
    EXPECT_EQ(drevPuppet_GetJointNode(&wearer, 9), 3);
    EXPECT_EQ(drevPuppet_GetJointNode(&wearer, 1), -1);
    // Slot 10 is past the ten joint slots and −1 is before them, so both give −1 without reading
    // the table.
    EXPECT_EQ(drevPuppet_GetJointNode(&wearer, 10), -1);
    EXPECT_EQ(drevPuppet_GetJointNode(&wearer, -1), -1);
    wearer.puppetClass = nullptr;
    EXPECT_EQ(drevPuppet_GetJointNode(&wearer, 0), -1);
    EXPECT_EQ(drevMain_pCurrentWorld->numKeyframes, 3);
    EXPECT_EQ(drevPuppet_GetKeyframeByIndex(2), &drevMain_pCurrentWorld->aKeyframes[2]);
    // Index 3 equals numKeyframes and is refused.
    EXPECT_EQ(drevPuppet_GetKeyframeByIndex(3), nullptr);
}

TEST_F(EnginePuppetTest, SubmodeNamesMapToTheirIndices)
{
    // Names outside the table, and the placeholder name, both map to 0.
    const std::pair<const char*, int> cases[] = {{"stand", 1},      {"crouchback", 22}, {"fidget2", 34},
                                                 {"buttpunch", 44}, {"--RESERVED--", 0}, {"dance", 0}};
    for (auto [name, index] : cases)
        EXPECT_EQ(drevPuppet_FindSubmode(name), index) << name;
}

TEST_F(EnginePuppetTest, PlayingModesAndKeysOnThePuppet)
{
    LoadPuppetLevel();
    MakeThing(DREVTHING_ACTOR);
    drevPlayer_localNum = 1;
    // Submode 19 has no keyframe ("none"), and 45 lies past the last submode, 44, so neither
    // starts a track.
    EXPECT_EQ(drevPuppet_PlayMode(&thing, 19, nullptr), -1); // "none"
    EXPECT_EQ(drevPuppet_PlayMode(&thing, 45, nullptr), -1);
    const int track = drevPuppet_PlayMode(&thing, 3, nullptr);
    ASSERT_GE(track, 0);
    const rendPuppetTrack& t = thing.renderObj.puppet->aTracks[track];
    // A track's host id is its index plus one, marked with 0x20000.
    EXPECT_EQ(t.hostId, (uint32_t)(track + 1) | 0x20000u);
    EXPECT_EQ(t.speed, 0.0f); // by distance
    // Restarting the same keyframe rewinds its track instead of taking another.
    rendKeyframe* run = pup->modes[0][3].keyframe;
    // RESTART on a keyframe already playing returns that same track, not a new one.
    EXPECT_EQ(drevPuppet_PlayKey(thing.renderObj.puppet, run, 0, 0, DREVPUPPET_RESTART, nullptr), track);
    EXPECT_EQ(drevPuppet_StopKey(thing.renderObj.puppet, track, 0.0f), 1);
    // The second stop finds the track already stopped and returns 0.
    EXPECT_EQ(drevPuppet_StopKey(thing.renderObj.puppet, track, 0.0f), 0);
}

// How many times the falling sound (mode 54) was played since the last call.
int FallingSounds(ThingSoundModes& modes)
{
    int n = 0;
    // Take returns the sounds played since the last call and empties the list, so each call counts
    // only new plays.
    for (const std::string& played : modes.Take())
        n += played == "sound 54";
    return n;
}

TEST_F(EnginePuppetTest, SubmodeFollowsTheMovement)
{
    LoadPuppetLevel();
    ThingSoundModes modes;
    modes.Open();
    struct Case {
        const char* what;
        int type;
        uint32_t attach;
        rendVector3 vel;
        int submode;
    };
    // Same speed 0.7 gives walk for a player and run for an actor. Attach 1 puts the thing on the
    // ground, where horizontal velocity picks the direction; attach 0 lets the vertical velocity
    // pick between fall, drop, leap and rising.
    const Case cases[] = {
        {"player at 0.7 walks", DREVTHING_PLAYER, 1, {0.0f, 0.7f, 0.0f}, DREVPUPPET_WALK},
        {"actor at 0.7 runs", DREVTHING_ACTOR, 1, {0.0f, 0.7f, 0.0f}, DREVPUPPET_RUN},
        {"backwards", DREVTHING_ACTOR, 1, {0.0f, -0.3f, 0.0f}, DREVPUPPET_WALKBACK},
        {"to the right", DREVTHING_ACTOR, 1, {0.4f, 0.1f, 0.0f}, DREVPUPPET_STRAFERIGHT},
        {"to the left", DREVTHING_ACTOR, 1, {-0.4f, 0.1f, 0.0f}, DREVPUPPET_STRAFELEFT},
        {"falling fast", DREVTHING_ACTOR, 0, {0.0f, 0.0f, -4.0f}, DREVPUPPET_FALL},
        {"dropping", DREVTHING_ACTOR, 0, {0.0f, 0.0f, -1.0f}, DREVPUPPET_DROP},
        {"leaping", DREVTHING_ACTOR, 0, {0.0f, 0.5f, 1.0f}, DREVPUPPET_LEAP},
        {"rising", DREVTHING_ACTOR, 0, {0.0f, 0.0f, 1.0f}, DREVPUPPET_RISING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeThing(c.type);
        thing.attach.flags = c.attach;
        thing.physics.vel = c.vel;
        thing.soundClass = &modes.soundClass;
        // Drains sounds left over from earlier cases so the count below covers only this choice.
        FallingSounds(modes);
        drevPuppet_ChooseSubmode(&thing);
        EXPECT_EQ(FallingSounds(modes), c.submode == DREVPUPPET_FALL ? 1 : 0);
        EXPECT_EQ(thing.puppetState->submode, c.submode);
        EXPECT_EQ(thing.puppetState->current, &pup->modes[0][c.submode]);
        drevPuppet_ChooseSubmode(&thing); // once more: still the same submode
        // Bit 0x10000 of the actor type flags is set exactly when falling is chosen, and the
        // repeat call plays no second falling sound.
        EXPECT_EQ((thing.actor.typeFlags & 0x10000) != 0, c.submode == DREVPUPPET_FALL);
        EXPECT_EQ(FallingSounds(modes), 0);
        // Sounds are stopped and the puppet freed by hand because each case builds a new thing in
        // the same member.
        drevSoundMixer_StopThing(&thing);
        rendPuppet_Free(thing.renderObj.puppet);
        thing.renderObj.puppet = nullptr;
        drevPuppet_Free(&thing);
    }
    modes.Close();
}

// Standing still: the AI's turning flag picks the turn for an AI actor at
// once; other things turn by their angular velocity, looked at every 4th frame.
TEST_F(EnginePuppetTest, StillThingsTurnByTheAIOrByTheirSpin)
{
    LoadPuppetLevel();
    const uint32_t savedFrame = drevMain_frameCount;
    struct Case {
        const char* what;
        int control;
        uint32_t aiMode;
        float yawVel;
        uint32_t frame;
        int submode;
        float result;
    };
    // AI actors turn only when the AI mode says turning and ignore their spin. Other things use
    // the returned value, which follows the spin: 100 gives 0.02 and 40 gives 0.008. Only 100 is
    // enough to pick a turn.
    const Case cases[] = {
        {"AI turning", DREVTHING_CONTROL_AI, DREVAI_MODE_TURNING, 0.0f, 1, DREVPUPPET_TURNLEFT, 0.2f},
        {"AI standing despite a spin", DREVTHING_CONTROL_AI, 0, 100.0f, 1, DREVPUPPET_STAND, 0.2f},
        {"spinning right", 0, DREVAI_MODE_TURNING, 100.0f, 8, DREVPUPPET_TURNRIGHT, 0.02f},
        {"spinning left", 0, 0, -100.0f, 8, DREVPUPPET_TURNLEFT, -0.02f},
        {"slow spin", 0, 0, 40.0f, 8, DREVPUPPET_STAND, 0.008f},
        {"spin between looks", 0, 0, 100.0f, 9, -1, 0.02f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeThing(DREVTHING_ACTOR);
        drevAIActor block {};
        block.mode = c.aiMode;
        thing.controlType = c.control;
        thing.aiActor = &block;
        thing.attach.flags = 1;
        thing.physics.angvel.y = c.yawVel;
        // Starting from −1 makes any chosen submode show up as a change.
        thing.puppetState->submode = -1;
        drevMain_frameCount = c.frame;
        EXPECT_NEAR(drevPuppet_ChooseSubmode(&thing), c.result, 1e-6f);
        EXPECT_EQ(thing.puppetState->submode, c.submode);
        rendPuppet_Free(thing.renderObj.puppet);
        thing.renderObj.puppet = nullptr;
        drevPuppet_Free(&thing);
    }
    // The frame counter is shared global state, so it is put back for later tests.
    drevMain_frameCount = savedFrame;
}

TEST_F(EnginePuppetTest, StandingStillFidgetsAfterThirtySecondsWithChancesOfThreeTenths)
{
    LoadPuppetLevel();
    MakeThing(DREVTHING_ACTOR);
    drevPuppetState* s = thing.puppetState;
    // Picks a frame where (frame + index) is a multiple of 4: an index of 1 gives frame 3, and 3 +
    // 1 = 4.
    drevMain_frameCount = 4 - (uint32_t)thing.index % 4; // a frame in which a still thing looks again
    drevClock.totalMs = 100000;
    drevPuppet_Tick(&thing, 0.0f);
    ASSERT_EQ(s->submode, DREVPUPPET_STAND);
    // Exactly 30000 ms since the last fidget is not enough; the loop below uses 30001.
    s->fidgetMs = drevClock.totalMs - 30000;
    drevPuppet_Tick(&thing, 0.0f);
    EXPECT_EQ(s->fidgetTrack, -1); // not more than 30 s yet
    // Seeding makes the 400 draws repeatable, so the ~0.3 share for each fidget row is checked
    // with a fixed outcome.
    platRandom_Seed(99);
    int fidget = 0, fidget2 = 0;
    const int trials = 400;
    for (int i = 0; i < trials; i++) {
        s->fidgetMs = drevClock.totalMs - 30001;
        drevPuppet_Tick(&thing, 0.0f);
        if (s->fidgetTrack >= 0) {
            const rendKeyframe* key = thing.renderObj.puppet->aTracks[s->fidgetTrack].keyframe;
            const bool first = key == pup->modes[0][DREVPUPPET_FIDGET].keyframe;
            fidget += first;
            fidget2 += !first;
            // Only "fidget" restarts the thirty seconds.
            EXPECT_EQ(s->fidgetMs == drevClock.totalMs, first);
            // Stopping and clearing the fidget track lets the next trial fidget again.
            drevPuppet_StopKey(thing.renderObj.puppet, s->fidgetTrack, 0.0f);
            s->fidgetTrack = -1;
        }
    }
    EXPECT_NEAR((float)fidget / trials, 0.3f, 0.07f);
    EXPECT_NEAR((float)fidget2 / trials, 0.3f, 0.07f);
    drevClock.totalMs = 0;
    drevMain_frameCount = 0;
}

TEST_F(EnginePuppetTest, MarkersSetHookBitsAndPickFootstepsByWhatIsUnderfoot)
{
    LoadPuppetLevel();
    MakeThing(DREVTHING_ACTOR);
    // Track 0 is not the fidget track, so these markers only change the hook word. After 14 and
    // then 5 the word is 0x40, not both bits together.
    drevPuppet_MarkerCallback(&thing, 0, 4);
    EXPECT_EQ(thing.hookWord, 0x2);
    drevPuppet_MarkerCallback(&thing, 0, 14);
    drevPuppet_MarkerCallback(&thing, 0, 5);
    EXPECT_EQ(thing.hookWord, 0x40);
    thing.puppetState->fidgetTrack = 2;
    // A marker 0 on the fidget track ends the fidget and clears the track index.
    drevPuppet_MarkerCallback(&thing, 2, 0);
    EXPECT_EQ(thing.puppetState->fidgetTrack, -1);

    ThingSoundModes modes;
    modes.Open();
    drevSurfaceRec floor{};
    thing.attach.flags = DREVTHING_ATTACH_SURFACE;
    thing.attach.surface = &floor;
    thing.soundClass = &modes.soundClass;
    // Footsteps need a track at full weight; the 0.4 case below shows a faint one gives none.
    thing.renderObj.puppet->aTracks[0].weight = 1.0f;
    const std::pair<uint32_t, int> grounds[] = {
        {0x0, 6}, {0x10000, 10}, {0x20000, 14}, {0x40000, 18}, {0x80000, 22}, {0x100000, 6}};
    for (auto [flags, base] : grounds) {
        floor.flags = flags;
        for (auto [marker, k] : {std::pair{1, 0}, {2, 1}, {8, 2}, {9, 3}}) {
            drevPuppet_MarkerCallback(&thing, 0, marker);
            EXPECT_EQ(modes.Take(), std::vector<std::string>{"sound " + std::to_string(base + k)})
                << std::hex << flags << " marker " << marker;
        }
    }
    // Faint tracks and dead things make no steps.
    thing.renderObj.puppet->aTracks[0].weight = 0.4f;
    drevPuppet_MarkerCallback(&thing, 0, 1);
    EXPECT_EQ(modes.Take(), std::vector<std::string>{});
    drevSoundMixer_StopThing(&thing);
    thing.soundClass = nullptr;
    modes.Close();
}

// ---- Particles --------------------------------------------------------------

// A path thing playing a key whose root node walks: the thing follows the
// root from where the key started, and the pose hangs on the thing.
struct RootMotionTest : EngineFixture, SlotSpies {
    rendTestModel model {{-1, 0}};
    rendTestKeyframe key {2, 10, 10.0f};
    drevPuppetClass cls {};
    drevThingRec thing {};
    // Static because the spy is a plain function pointer with no captures, so it can only reach
    // shared state.
    static std::vector<rendVector3> moves;
    static float share; // of each move the collision lets through
    void SetUp() override
    {
        EngineFixture::SetUp();
        moves.clear();
        share = 1.0f;
        // The spy records each requested move and moves the thing only by the share, returning the
        // distance actually covered, so tests can act out a blocked move.
        Spy(&drevCollide_calls.moveThing, +[](drevThingRec* t, const rendVector3* dir, float dist, int flags) {
            EXPECT_EQ(flags, 0);
            moves.push_back({dir->x * dist, dir->y * dist, dir->z * dist});
            t->position.x += dir->x * dist * share;
            t->position.y += dir->y * dist * share;
            t->position.z += dir->z * dist * share;
            return dist * share;
        });
        // Frame poses: the root node 1 along y from where the key starts, and node 1 a further 0.5
        // along y.
        key.Pose(0, {0.0f, 1.0f, 0.0f}, {0, 0, 0});
        key.Pose(1, {0.0f, 0.5f, 0.0f}, {0, 0, 0});
        thing.type = DREVTHING_COG;
        thing.moveType = DREVTHING_MOVE_PATH;
        thing.orient = rendMatrix_identity34;
        thing.position = {10.0f, 20.0f, 0.0f};
        // The saved position is the anchor the root motion is measured from, so moves are asked
        // relative to it, not to the thing's current spot.
        thing.path.savedOrient.pos = thing.position; // where the key starts
        thing.puppetClass = &cls;
        rendThing_Init(&thing.renderObj, &thing);
        ASSERT_EQ(rendThing_SetModel(&thing.renderObj, &model.model), 1);
        thing.renderObj.puppet = rendPuppet_New(&thing.renderObj);
        ASSERT_NE(thing.renderObj.puppet, nullptr);
        drevPuppet_New(&thing);
        ASSERT_NE(thing.puppetState, nullptr);
    }
    void TearDown() override
    {
        drevPuppet_Free(&thing);
        rendThing_FreeContents(&thing.renderObj);
        RestoreSpies();
        EngineFixture::TearDown();
    }
    int Play() { return drevPuppet_PlayKey(thing.renderObj.puppet, &key.kf, 1, 1, DREVPUPPET_FULL_WEIGHT, nullptr); }
    static void ExpectAt(const rendVector3& got, rendVector3 want)
    {
        EXPECT_NEAR(got.x, want.x, 1e-5f);
        EXPECT_NEAR(got.y, want.y, 1e-5f);
        EXPECT_NEAR(got.z, want.z, 1e-5f);
    }
};
std::vector<rendVector3> RootMotionTest::moves;
float RootMotionTest::share;

TEST_F(RootMotionTest, PathThingFollowsTheRootAndThePoseFollowsTheThing)
{
    ASSERT_GE(Play(), 0);
    drevPuppet_Tick(&thing, 0.0f);
    ASSERT_EQ(moves.size(), 1u);
    ExpectAt(moves[0], {0.0f, 1.0f, 0.0f});
    // Anchor 20 plus the root's 1 gives y 21. Node matrices follow the thing, so node 1 ends at 21
    // + 0.5.
    ExpectAt(thing.position, {10.0f, 21.0f, 0.0f});
    ExpectAt(thing.renderObj.aNodeMatrices[0].pos, {10.0f, 21.0f, 0.0f});
    ExpectAt(thing.renderObj.aNodeMatrices[1].pos, {10.0f, 21.5f, 0.0f});
    EXPECT_NE(thing.renderObj.frozen, 0) << "the pose is drawn as it stands";
    // Standing where the root says: no move.
    drevPuppet_Tick(&thing, 0.0f);
    EXPECT_EQ(moves.size(), 1u);
    ExpectAt(thing.renderObj.aNodeMatrices[0].pos, {10.0f, 21.0f, 0.0f});
}

TEST_F(RootMotionTest, BlockedThingKeepsThePoseOnItself)
{
    share = 0.5f;
    ASSERT_GE(Play(), 0);
    drevPuppet_Tick(&thing, 0.0f);
    // Only half of the 1 requested gets through, so the thing and the pose both sit at 20.5.
    ExpectAt(thing.position, {10.0f, 20.5f, 0.0f});
    ExpectAt(thing.renderObj.aNodeMatrices[0].pos, {10.0f, 20.5f, 0.0f});
    ExpectAt(thing.renderObj.aNodeMatrices[1].pos, {10.0f, 21.0f, 0.0f});
    // The next tick asks again for the rest of the way from the anchor.
    drevPuppet_Tick(&thing, 0.0f);
    ASSERT_EQ(moves.size(), 2u);
    // The second request is 21 − 20.5 = 0.5, measured from the anchor and not the last request.
    ExpectAt(moves[1], {0.0f, 0.5f, 0.0f});
}

TEST_F(RootMotionTest, WithoutATrackOrOnAPhysicsThingNothingMoves)
{
    const int track = Play();
    ASSERT_GE(track, 0);
    drevPuppet_Tick(&thing, 0.0f);
    // The key ends: the pose is no longer held, and the thing stays.
    rendPuppet_StopTrack(thing.renderObj.puppet, track);
    moves.clear();
    drevPuppet_Tick(&thing, 0.0f);
    EXPECT_TRUE(moves.empty());
    EXPECT_EQ(thing.renderObj.frozen, 0);
    ExpectAt(thing.position, {10.0f, 21.0f, 0.0f});
    // A physics thing's keys never move it.
    thing.moveType = DREVTHING_MOVE_PHYSICS;
    // Physics state is reset so the physics branch starts from zeroed values.
    thing.physics = {};
    ASSERT_GE(Play(), 0);
    drevPuppet_Tick(&thing, 0.0f);
    EXPECT_TRUE(moves.empty());
    EXPECT_EQ(thing.renderObj.frozen, 0);
}

struct EngineParticleTest : EngineFixture {
    rendMaterial material{};
    drevThingRec thing{};
    // minDist and range are the smallest and largest distance of a particle from the centre; pitch
    // and yaw are the angular spread.
    void MakeCloud(uint32_t flags, int count, float pitch, float yaw, float minDist, float range)
    {
        thing = {};
        thing.type = DREVTHING_PARTICLE;
        thing.orient = rendMatrix_identity34;
        thing.particle.typeFlags = flags;
        thing.particle.count = count;
        thing.particle.material = &material;
        thing.particle.elementSize = 0.01f;
        thing.particle.pitchRange = pitch;
        thing.particle.yawRange = yaw;
        thing.particle.minSize = minDist;
        thing.particle.range = range;
        drevParticle_Create(&thing);
        ASSERT_EQ(thing.renderObj.type, RENDTHING_PARTICLES);
    }
    rendParticle* Cloud() { return thing.renderObj.particles; }
    void TearDown() override
    {
        drevParticle_Free(&thing);
        EngineFixture::TearDown();
    }
};

TEST_F(EngineParticleTest, ScatterStaysWithinItsSpread)
{
    material.numCels = 4;
    platRandom_Seed(12345);
    MakeCloud(DREVPARTICLE_RANDOM_CEL, 300, 10.0f, 0.0f, 0.5f, 1.0f);
    // Each particle's elevation is asin(z / distance), turned into degrees, to check it against
    // the 10 degree pitch range.
    float maxElevation = 0.0f;
    bool behind = false;
    int celsSeen = 0;
    for (int i = 0; i < Cloud()->count; i++) {
        const rendVector3& p = Cloud()->aPositions[i];
        const float d = sqrtf(p.x * p.x + p.y * p.y + p.z * p.z);
        EXPECT_GE(d, 0.5f - 1e-4f);
        EXPECT_LE(d, 1.0f + 1e-4f);
        maxElevation = fmaxf(maxElevation, fabsf(asinf(p.z / d)) * 57.29578f);
        behind |= p.y < 0.0f;
        ASSERT_GE(Cloud()->aCels[i], 0);
        ASSERT_LE(Cloud()->aCels[i], 3);
        celsSeen |= 1 << Cloud()->aCels[i];
    }
    EXPECT_LE(maxElevation, 10.0f + 1e-3f);
    EXPECT_GT(maxElevation, 8.0f);
    EXPECT_TRUE(behind); // a yaw range of 0 turns all the way round
    // With four cels and the random-cel flag, all of cels 0 to 3 show up, giving the bit mask 0xf.
    EXPECT_EQ(celsSeen, 0xf);
    // The cloud radius equals the range.
    EXPECT_FLOAT_EQ(Cloud()->radius, 1.0f);
    // Freed here so the second MakeCloud starts on an empty thing; TearDown frees the second
    // cloud.
    drevParticle_Free(&thing);

    // Pitch range 0 scatters over every direction; without the flag the
    // particles show the material's current cel.
    MakeCloud(0, 300, 0.0f, 0.0f, 1.0f, 1.0f);
    maxElevation = 0.0f;
    for (int i = 0; i < Cloud()->count; i++) {
        // Positions lie at distance 1, so |z| is the sine of the elevation; fminf keeps rounding
        // above 1 out of asinf.
        maxElevation = fmaxf(maxElevation, fabsf(asinf(fminf(1.0f, fabsf(Cloud()->aPositions[i].z)))) * 57.29578f);
        EXPECT_EQ(Cloud()->aCels[i], -1);
    }
    EXPECT_GT(maxElevation, 45.0f);
}

TEST_F(EngineParticleTest, GrowthScalesMatrixAndRadiusAlike)
{
    MakeCloud(DREVPARTICLE_GROW, 4, 0.0f, 0.0f, 0.0f, 1.0f);
    thing.particle.growthSpeed = 1.0f;
    for (int i = 0; i < 4; i++)
        drevParticle_Tick(&thing, 0.25f);
    // Four ticks of 0.25 s make an age of 1; growing at 1 per second from 1 gives a scale of 2,
    // and the radius and the matrix diagonal grow by the same factor.
    EXPECT_NEAR(thing.particle.scale, 2.0f, 1e-5f);
    EXPECT_NEAR(Cloud()->radius, 2.0f, 1e-5f);
    EXPECT_NEAR(thing.orient.right.x, 2.0f, 1e-5f);
    EXPECT_NEAR(thing.orient.up.z, 2.0f, 1e-5f);
    EXPECT_NEAR(thing.particle.age, 1.0f, 1e-5f);
}

TEST_F(EngineParticleTest, SheddingThinsTheCloudUntilTooFewAreLeft)
{
    MakeCloud(DREVPARTICLE_SHED, 10, 0.0f, 0.0f, 0.0f, 1.0f);
    // Starting from 10 with rate 25, each expiry below takes 2 particles away and sets a new
    // lifetime of 1 to 101 ms.
    thing.particle.rate = 25.0f;
    for (int want : {8, 6, 4, 2}) {
        drevParticle_Expire(&thing);
        EXPECT_EQ(Cloud()->count, want);
        EXPECT_GE(thing.lifetimeMs, 1u);
        EXPECT_LE(thing.lifetimeMs, 101u);
        EXPECT_FALSE(thing.flags & DREVTHING_REMOVED);
    }
    // With 2 left, the next expiry marks the thing removed instead of thinning it further.
    drevParticle_Expire(&thing);
    EXPECT_TRUE(thing.flags & DREVTHING_REMOVED);
}

} // namespace
