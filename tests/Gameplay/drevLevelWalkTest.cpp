// A generated level opened by the engine: its player start becomes the local
// player, and the per-frame control dispatch turns scripted keys into the
// player's thrust through the player handler.
#include "Gameplay/drevControl.h"
#include "Gameplay/drevPlayer.h"
#include "Platform/platInput.h"
#include "Platform/platSystem.h"
#include "Win95/stdInput.h"
#include "World/drevThing.h"
#include "World/worldTestUtil.h"
#include "genLevel.h"

namespace {

// The world tests' engine over in-memory files and a fake clock, with the
// control module started on the scripted input device and the player handler
// registered.
struct drevLevelWalkTest : EngineFixture {
    void SetUp() override
    {
        EngineFixture::SetUp();
        platSystem_SetHeadless(true);
        ASSERT_TRUE(platInput_Create(PLAT_INPUT_FAKE));
        ASSERT_EQ(drevControl_Startup(), 1);
        drevControl_SetDefaults();
        drevControl_settings = 0x20;
        drevControl_ClearHandlers();
        drevControl_ResetPlayerHandler();
        drevControl_RegisterHandler(drevControl_PlayerHandler);
    }
    void TearDown() override
    {
        drevMain_CloseLevel();
        drevControl_ClearHandlers();
        drevControl_Shutdown();
        EngineFixture::TearDown();
    }
};

TEST_F(drevLevelWalkTest, TheLocalPlayerWalksUnderScriptedKeys)
{
    ASSERT_NE(Load(genLevel_Demo(), "walk.qxl"), nullptr) << (gLog.empty() ? "" : gLog.back());
    drevMain_StartLevel();
    ASSERT_GE(drevPlayer_numPlayers, 1);
    drevThingRec* player = drevPlayer_pLocalThing;
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->type, DREVTHING_PLAYER);
    EXPECT_EQ(player->flags & DREVTHING_REMOTE, 0u);
    EXPECT_EQ(drevMain_pCurrentWorld->controlThing, player);
    ASSERT_TRUE(drevControl_IsOpen());

    // The up arrow held for three 20 ms frames, then released.
    std::vector<float> thrust;
    stdInput_lastPoll = gFakeTicks;
    platInput_FakeKey(200, true, gFakeTicks + 1);
    for (int frame = 0; frame < 5; frame++) {
        if (frame == 3)
            platInput_FakeKey(200, false, gFakeTicks + 1);
        gFakeTicks += 20;
        drevControl_Tick(0.02f, 20);
        thrust.push_back(player->physics.thrust.y);
    }
    float full = player->actor.maxThrust;
    ASSERT_GT(full, 0.0f);
    EXPECT_NEAR(thrust[0], full * 19.0f / 20.0f, 1e-4f);
    EXPECT_FLOAT_EQ(thrust[1], full);
    EXPECT_FLOAT_EQ(thrust[2], full);
    EXPECT_NEAR(thrust[3], full / 20.0f, 1e-4f);
    EXPECT_FLOAT_EQ(thrust[4], 0.0f);
}

TEST_F(drevLevelWalkTest, ClosingTheLevelForgetsItsPlayerThings)
{
    ASSERT_NE(Load(genLevel_Demo(), "walk.qxl"), nullptr) << (gLog.empty() ? "" : gLog.back());
    ASSERT_GE(drevPlayer_numPlayers, 1);
    ASSERT_NE(drevPlayer_aPlayers[0].thing, nullptr);
    drevMain_CloseLevel();
    EXPECT_EQ(drevPlayer_numPlayers, 0);
    for (const drevPlayerRec& p : drevPlayer_aPlayers) {
        EXPECT_EQ(p.thing, nullptr);
        EXPECT_EQ(p.spawnSector, nullptr);
    }
}

} // namespace
