// Animations: frame sequences and late frames against a clock the test
// moves, light ramps (looping too), slides and the slot stack.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Engine/drevAnim.h"
#include "Engine/drevMain.h"
#include "Gameplay/drevPlayer.h"
#include "Net/drevNetMsg.h"
#include "Net/drevNetWorld.h"
#include "Render/rendMaterial.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "World/drevThing.h"
#include "World/worldTestUtil.h"

namespace {

struct EngineAnimTest : EngineFixture {
    rendMaterial material{};
    void SetUp() override
    {
        EngineFixture::SetUp();
        drevAnim_Reset();
        drevClock.totalMs = 1000;
        material.numCels = 4;
    }
    void TearDown() override
    {
        drevAnim_Reset();
        drevPlayer_localNum = 0;
        EngineFixture::TearDown();
    }
    // Moves the clock on by ms and runs one tick.
    void Advance(uint32_t ms)
    {
        drevClock.totalMs += ms;
        drevAnim_Tick((float)ms / 1000.0f);
    }
    std::vector<int> Cels(int ticks, uint32_t ms)
    {
        std::vector<int> out;
        for (int i = 0; i < ticks; i++) {
            Advance(ms);
            out.push_back(material.curCel);
        }
        return out;
    }
};

TEST_F(EngineAnimTest, FrameAnimationsStepOnTheirPeriodAndLoopFromTheirFirstLoopedCel)
{
    struct Case {
        uint32_t flags;
        std::vector<int> cels; // every 50 ms
    };
    const Case cases[] = {
        {0x1, {0, 1, 1, 2, 2, 3, 3, 0, 0, 1}},
        {0x3, {0, 2, 2, 3, 3, 1, 1, 2, 2, 3}},
        {0x5, {0, 3, 3, 2, 2, 3, 3, 2, 2, 3}},
        {0x0, {0, 1, 1, 2, 2, 3, 3, 3, 3, 3}},
        {0x8, {0, 1, 1, 2, 2, 3, 3, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        drevAnim_Reset();
        material.curCel = 0;
        drevAnimSlot* slot = drevAnim_StartMaterialAnim(&material, 10.0f, c.flags);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(Cels(10, 50), c.cels);
        // A slot that is not looping ends at its last cel and is freed.
        EXPECT_EQ(slot->flags != 0, (c.flags & 0x1) != 0);
    }
}

TEST_F(EngineAnimTest, LateFramesAreCaughtUpAtOnce)
{
    material.numCels = 16;
    drevAnimSlot* slot = drevAnim_StartMaterialAnim(&material, 10.0f, 0x1);
    ASSERT_NE(slot, nullptr);
    drevClock.totalMs = slot->nextFrameMs + 350;
    drevAnim_Tick(0.45f);
    EXPECT_EQ(material.curCel, 4);
    EXPECT_EQ(slot->nextFrameMs, drevClock.totalMs + 50);
}

TEST_F(EngineAnimTest, LoopRangeWithoutCelsHoldsTheLastCel)
{
    // Looping from cel 2 of a two-cel material leaves nothing to loop over.
    material.numCels = 2;
    drevAnimSlot* slot = drevAnim_StartMaterialAnim(&material, 10.0f, 0x5);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(Cels(3, 100), (std::vector<int>{1, 1, 1}));
    material.numCels = 0;
    Advance(100);
    EXPECT_EQ(material.curCel, 0);
}

TEST_F(EngineAnimTest, LoopingLightRampGoesBackAndForth)
{
    drevSectorRec sector{};
    sector.extraLight = 0.2f;
    drevAnimSlot* slot = drevAnim_RampSectorLight(&sector, 1.0f, 2.0f, 1);
    ASSERT_NE(slot, nullptr);
    // 0.4 a second, looked at every 0.75 s: it turns where it would pass an end.
    const float want[] = {0.5f, 0.8f, 1.0f, 0.7f, 0.4f, 0.2f, 0.5f};
    for (float w : want) {
        Advance(750);
        EXPECT_NEAR(sector.extraLight, w, 1e-5f);
    }
    // A ramp without the loop flag stops where it arrives.
    drevSurfaceRec surface{};
    drevAnimSlot* once = drevAnim_RampSurfaceLight(&surface, 0.5f, 0.5f);
    ASSERT_NE(once, nullptr);
    Advance(1000);
    EXPECT_FLOAT_EQ(surface.face.extraLight, 0.5f);
    EXPECT_EQ(once->flags, 0u);
    // A ramp to the value the light already has takes no slot.
    const int freeBefore = drevAnim_numFree;
    EXPECT_EQ(drevAnim_RampSectorLight(&sector, sector.extraLight, 1.0f, 0), nullptr);
    EXPECT_EQ(drevAnim_numFree, freeBefore);
}

TEST_F(EngineAnimTest, SlotsComeOffTheStackInOrderAndCarryThePlayer)
{
    drevPlayer_localNum = 2;
    drevAnimSlot* a = drevAnim_SlideSky(512, 1.0f, 0.0f);
    drevAnimSlot* b = drevAnim_SlideSky(1024, 0.0f, 2.0f);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->id, 0x30000u);
    EXPECT_EQ(b->id, 0x30001u);
    EXPECT_EQ(drevAnim_GetById(b->id), b);
    EXPECT_EQ(drevAnim_SlideSky(7, 1.0f, 1.0f), nullptr);
    EXPECT_EQ(drevAnim_highest, 1);
    drevAnim_Stop(b);
    EXPECT_EQ(drevAnim_highest, 0);
    drevAnim_Stop(a);
    EXPECT_EQ(drevAnim_highest, -1);
    for (int i = 0; i < DREVANIM_NUM_SLOTS; i++)
        ASSERT_NE(drevAnim_Alloc(), nullptr);
    EXPECT_EQ(drevAnim_Alloc(), nullptr);
}

TEST_F(EngineAnimTest, SkySlidesMoveTheWorldsOffsets)
{
    ASSERT_NE(Load(genLevel_BoxRoom()), nullptr);
    drevAnim_SlideSky(512, 10.0f, -4.0f);
    drevAnim_SlideSky(1024, 0.0f, 2.0f);
    Advance(500);
    EXPECT_FLOAT_EQ(drevMain_pCurrentWorld->horizonSkyOffset.x, 5.0f);
    EXPECT_FLOAT_EQ(drevMain_pCurrentWorld->horizonSkyOffset.y, -2.0f);
    EXPECT_FLOAT_EQ(drevMain_pCurrentWorld->ceilingSkyOffset.y, 1.0f);
}

TEST_F(EngineAnimTest, SurfaceSlideScrollsAlongItsTextureAxes)
{
    // The floor of a box: texture u runs along +x at 32 texels per unit.
    ASSERT_NE(Load(genLevel_BoxRoom()), nullptr);
    drevSurfaceRec* floor = &drevMain_pCurrentWorld->aSurfaces[4];
    const rendVector3 along = {0.5f, 0.0f, 0.0f};
    drevAnimSlot* slot = drevAnim_SlideSurface(floor, &along);
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(floor->flags & DREVSURFACE_SCROLLING);
    EXPECT_NEAR(fabsf(slot->speedU) + fabsf(slot->speedV), 160.0f, 1e-2f);
    rendVector3 v;
    drevAnim_GetSurfaceSlide(floor, &v);
    EXPECT_FLOAT_EQ(v.x, 0.5f);
    drevAnim_Stop(slot);
    EXPECT_FALSE(floor->flags & DREVSURFACE_SCROLLING);
}

} // namespace

namespace {

std::vector<uint32_t> gSentAnims;
uint32_t gSentOutputs;

// Saving sends every running animation once, except those of things that are
// not themselves kept (free slots, short-lived debris); nothing when the save
// output is off.
TEST_F(EngineAnimTest, SendAllSendsEveryRunningSlotOfAKeptThing)
{
    auto* const savedSend = drevNetWorld_calls.sendAnim;
    const uint32_t savedMask = drevNetMsg_outputMask;
    drevNetWorld_calls.sendAnim = [](drevAnimSlot* slot, int target, uint32_t outputs) {
        EXPECT_EQ(target, -1);
        gSentAnims.push_back(slot->id & 0xffff);
        gSentOutputs = outputs;
    };
    drevThingRec actor {}, freeSlot {}, debris {};
    actor.type = DREVTHING_ACTOR;
    debris.type = DREVTHING_DEBRIS;
    debris.lifetimeMs = 500;
    struct Slot {
        uint32_t flags;
        drevThingRec* thing;
    };
    const Slot slots[] = {
        {DREVANIM_SLIDE | DREVANIM_HORIZON_SKY, nullptr},
        {DREVANIM_THING | DREVANIM_FRAMES, &actor},
        {DREVANIM_MATERIAL | DREVANIM_FRAMES, nullptr}, // stopped below
        {DREVANIM_THING_LIGHT | DREVANIM_LIGHT, &freeSlot},
        {DREVANIM_THING | DREVANIM_FRAMES, &debris},
        {DREVANIM_THING_LIGHT | DREVANIM_LIGHT, &actor},
        {DREVANIM_THING | DREVANIM_FRAMES, nullptr},
    };
    for (const Slot& s : slots) {
        drevAnimSlot* slot = drevAnim_Alloc();
        ASSERT_NE(slot, nullptr);
        slot->flags = s.flags;
        slot->thing = s.thing;
    }
    drevAnim_Stop(&drevAnim_aSlots[2]);

    gSentAnims.clear();
    drevNetMsg_outputMask = DREVNETMSG_OUT_NETWORK;
    drevAnim_SendAll(DREVNETMSG_OUT_SAVEGAME);
    EXPECT_TRUE(gSentAnims.empty());

    drevNetMsg_outputMask = DREVNETMSG_OUT_SAVEGAME;
    drevAnim_SendAll(DREVNETMSG_OUT_SAVEGAME);
    EXPECT_EQ(gSentAnims, (std::vector<uint32_t> {0, 1, 5}));
    EXPECT_EQ(gSentOutputs, (uint32_t)DREVNETMSG_OUT_SAVEGAME);

    drevNetMsg_outputMask = savedMask;
    drevNetWorld_calls.sendAnim = savedSend;
}

} // namespace
