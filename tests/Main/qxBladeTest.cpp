// Blades without a world: growth and light over time, the permanent
// extend bit, and how many sweep steps a tick makes (sub-steps between the
// previous and the current hand pose, none on the first sweep after arming,
// for each blade on its own).
#include "qxGameTestUtil.h"

#include <cmath>

namespace {

// Exercises qxBlade_Tick on a single actor with a dynamic player info whose full blade length is
// 0.12, with no world loaded. GameSlots installs and restores the shared game state, and the
// trace-sector call is saved so tests that swap in RecordStep can be undone. The growth cases
// drive blade length, light intensity and the hook word through series of ticks. The sweep cases
// attach a WielderRig, pose its hand and read the bases RecordStep collects, one per sweep step.
struct BladeTest : ::testing::Test {
    GameSlots slots;
    drevThingRec thing{};
    qxPlayerInfo* info = nullptr;
    decltype(drevCollide_calls.traceSector) savedTrace = drevCollide_calls.traceSector;

    void SetUp() override
    {
        slots.Install();
        thing.type = DREVTHING_ACTOR;
        thing.netId = 7;
        info = qxPlayer_NewDynamicInfo(&thing);
        ASSERT_NE(info, nullptr);
        info->fullBladeLength = 0.12f;
        rendMatrix_Identity34(&thing.orient);
    }
    void TearDown() override
    {
        drevCollide_calls.traceSector = savedTrace;
        WielderRig::Detach(&thing);
        slots.Restore();
    }
};

// Bases passed to the trace call since the last clear; inline so every test in the file shares one
// list.
inline std::vector<rendVector3> gStepBases;

// Each sweep step starts by finding the sector of its base: count them there.
drevSectorRec* RecordStep(drevSectorRec*, const rendVector3*, rendVector3* to, float)
{
    // Keeps the destination point and reports no sector, so the sweep goes no further than finding
    // its base.
    gStepBases.push_back(*to);
    return nullptr;
}

TEST_F(BladeTest, GrowthLightAndSwitchingOff)
{
    struct Case {
        const char* name;
        float startLength;
        uint32_t hook;
        uint32_t thingFlags;
        std::vector<float> ticks;
        float length;
        float light;
        uint32_t hookAfter;
    } cases[] = {
        {"retracting 0.1 of 0.12 for 0.1 s", 0.1f, 0x1 | 0x8, 0, {0.1f}, 0.07f, 0.35f, 0x1 | 0x8},
        {"0.3 s in, 0.01 is left", 0.1f, 0x1 | 0x8, 0, {0.1f, 0.1f, 0.1f}, 0.01f, 0.05f, 0x1 | 0x8},
        {"past 0.1/0.3 s the blade is off", 0.1f, 0x1 | 0x8, 0, {0.1f, 0.1f, 0.1f, 0.034f}, 0.0f, 0.0f, 0},
        {"extending from 0 for 0.2 s", 0.0f, 0x1 | 0x4, 0, {0.2f}, 0.06f, 0.3f, 0x1 | 0x4},
        {"extending stops at full length", 0.1f, 0x1 | 0x4, 0, {0.2f}, 0.12f, 0.6f, 0x1},
        {"extending wins over retracting", 0.0f, 0x1 | 0x4 | 0x8, 0, {0.1f}, 0.03f, 0.15f, 0x1 | 0x4},
        {"a permanent 0x80 holds full length", 0.0f, 0x80, 0, {0.1f, 0.1f, 0.1f}, 0.12f, 0.6f, 0x80 | 0x1},
        {"0x80 gives way to retracting", 0.12f, 0x80 | 0x1 | 0x8, 0, {0.1f}, 0.09f, 0.45f, 0x80 | 0x1 | 0x8},
        {"a dead wielder's blade retracts", 0.12f, 0x1, DREVTHING_DEAD, {0.1f}, 0.09f, 0.45f, 0x1 | 0x8},
    };
    // Every case reuses the same thing and info, so length, hook, flags and light are all set
    // again before ticking.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        info->bladePolyline.length = c.startLength;
        thing.hookWord = (int32_t)c.hook;
        thing.flags = c.thingFlags;
        // Light starts at -1 so a tick that never writes it cannot pass a case expecting 0.
        thing.actor.lightIntensity = -1.0f;
        for (float dt : c.ticks)
            qxBlade_Tick(&thing, dt);
        // Length moves 0.3 per second and light is five times the length: retracting 0.1 for 0.1 s
        // gives 0.07 and 0.35, extending from 0 for 0.2 s gives 0.06 and 0.3. In the switch-off
        // case 0.3 s leaves 0.01 and the last 0.034 s would take 0.0102, so length and hook both
        // end at 0.
        EXPECT_NEAR(info->bladePolyline.length, c.length, 1e-5f);
        EXPECT_NEAR(thing.actor.lightIntensity, c.light, 1e-5f);
        // Reaching full length drops the extend bit (0.1 + 0.06 clamps to 0.12, hook left 0x1);
        // with both bits set the retract bit is dropped; a dead wielder gains it.
        EXPECT_EQ(HookOf(&thing), c.hookAfter);
    }
}

TEST_F(BladeTest, RetractingLightFallsLinearlyToZero)
{
    info->bladePolyline.length = 0.1f;
    thing.hookWord = 0x1 | 0x8;
    float previous = 0.5f;
    for (int i = 0; i < 10; i++) {
        qxBlade_Tick(&thing, 0.01f);
        // Each 0.01 s tick removes 0.003 of length and so 0.015 of light; previous starts at 0.5,
        // five times the starting length of 0.1.
        EXPECT_NEAR(previous - thing.actor.lightIntensity, 0.015f, 1e-5f) << i;
        previous = thing.actor.lightIntensity;
    }
}

TEST_F(BladeTest, WithoutARecordTheBladeSwitchesOff)
{
    drevThingRec bare{};
    bare.hookWord = 0x1 | 0x4;
    // With no player info the lit bit is cleared and the extend bit stays, so 0x1 | 0x4 becomes
    // 0x4.
    qxBlade_Tick(&bare, 0.1f);
    EXPECT_EQ(HookOf(&bare), 0x4u);
}

TEST_F(BladeTest, SweepStepsBetweenPoses)
{
    WielderRig rig;
    rig.Attach(&thing);
    // Every sweep step now records its base in gStepBases; TearDown puts the real trace back.
    drevCollide_calls.traceSector = RecordStep;
    struct Case {
        const char* name;
        bool secondBlade;
        float firstDt;  // the tick right after arming, hand at x = 0
        float secondDt; // then the hand moves to x = 1
        std::vector<float> firstXs;
        std::vector<float> secondXs;
    } cases[] = {
        {"0.2 s: three sub-steps, then the current pose", false, 0.2f, 0.2f, {0}, {0.25f, 0.5f, 0.75f, 1}},
        {"0.05 s sweeps once", false, 0.05f, 0.05f, {0}, {1}},
        {"0.5 s: nine sub-steps and the pose", false, 0.5f, 0.5f, {0}, {.1f, .2f, .3f, .4f, .5f, .6f, .7f, .8f, .9f, 1}},
        {"two blades: no sub-steps on either blade's first sweep", true, 0.2f, 0.2f, {0, 0}, {0.25f, 0.5f, 0.75f, 1, 0.25f, 0.5f, 0.75f, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The two-blade case adds 0x10 on top of the lit and collide bits.
        thing.hookWord = (int32_t)(0x1 | 0x2 | (c.secondBlade ? 0x10 : 0));
        info->bladePolyline.length = 0.12f;
        // Arming again at the start of each case makes the first tick below the first sweep after
        // arming.
        qxBlade_EnableCollision(&thing, 10.0f, 0.2f, 0.0f);
        rig.Pose(0, {0, 0, 0}, {0, 1, 0});
        rig.Pose(1, {0, 0, 0}, {0, 1, 0});
        gStepBases.clear();
        // First sweep after arming: one step per blade at x = 0 with no sub-steps, so only the
        // count is checked.
        qxBlade_Tick(&thing, c.firstDt);
        std::vector<float> xs;
        for (const rendVector3& b : gStepBases)
            xs.push_back(b.x);
        EXPECT_EQ(xs.size(), c.firstXs.size());

        rig.Pose(0, {1, 0, 0}, {1, 0, 0});
        rig.Pose(1, {1, 0, 0}, {1, 0, 0});
        gStepBases.clear();
        // The hand moves from x = 0 to 1 in one tick and the sub-steps come every 0.05 s: 0.05 s
        // gives only the pose, 0.2 s adds quarters, 0.5 s adds tenths. With two blades each runs
        // its own full series, the first blade's before the second's.
        qxBlade_Tick(&thing, c.secondDt);
        ASSERT_EQ(gStepBases.size(), c.secondXs.size());
        for (size_t i = 0; i < c.secondXs.size(); i++)
            EXPECT_NEAR(gStepBases[i].x, c.secondXs[i], 1e-4f) << i;
    }
}

TEST_F(BladeTest, ArmingForgetsThePoseAndDisarmedBladesDoNotSweep)
{
    WielderRig rig;
    rig.Attach(&thing);
    drevCollide_calls.traceSector = RecordStep;
    thing.hookWord = 0x1 | 0x2;
    qxBlade_EnableCollision(&thing, 10.0f, 0.2f, 0.0f);
    qxBlade_Tick(&thing, 0.2f);
    // Arming a second time forgets the pose the first tick left, so the next 0.2 s tick sweeps
    // once with no sub-steps.
    qxBlade_EnableCollision(&thing, 10.0f, 0.2f, 0.0f);
    gStepBases.clear();
    qxBlade_Tick(&thing, 0.2f);
    EXPECT_EQ(gStepBases.size(), 1u);

    qxBlade_DisableCollision(&thing);
    gStepBases.clear();
    // A disarmed blade makes no trace calls at all.
    qxBlade_Tick(&thing, 0.2f);
    EXPECT_TRUE(gStepBases.empty());

    // Without the collide bit nothing is swept either, but the light follows the tip.
    qxBlade_EnableCollision(&thing, 10.0f, 0.2f, 0.0f);
    thing.hookWord = 0x1;
    info->bladePolyline.length = 0.1f;
    rig.Pose(0, {0.5f, 0, 0}, {0, 0, 1});
    // The light sits at the tip: hand at x = 0.5 pointing along +z with length 0.1 puts it at x
    // 0.5, z 0.1.
    qxBlade_Tick(&thing, 0.2f);
    EXPECT_TRUE(gStepBases.empty());
    EXPECT_NEAR(thing.actor.lightOffset.x, 0.5f, 1e-6f);
    EXPECT_NEAR(thing.actor.lightOffset.z, 0.1f, 1e-6f);
}

TEST_F(BladeTest, ResetBitEmptiesTheHitLists)
{
    WielderRig rig;
    rig.Attach(&thing);
    drevCollide_calls.traceSector = RecordStep;
    qxBlade_EnableCollision(&thing, 10.0f, 0.2f, 0.0f);
    drevThingRec other{};
    info->collision.aThingsHit[0] = &other;
    info->collision.numThingsHit = 1;
    info->collision.numSurfacesHit = 2;
    // The hit lists hold one thing and two surfaces; one tick with 0x40 empties both and leaves
    // only the lit bit.
    thing.hookWord = 0x1 | 0x40;
    qxBlade_Tick(&thing, 0.02f);
    EXPECT_EQ(info->collision.numThingsHit, 0u);
    EXPECT_EQ(info->collision.numSurfacesHit, 0u);
    EXPECT_EQ(HookOf(&thing), 0x1u);
}

} // namespace
