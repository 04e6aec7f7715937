// A generated level opened by the engine: its player start becomes the local
// player, and the engine tick turns scripted keys into the player's thrust
// through the control dispatch and the player handler.
#include "Engine/drevMain.h"
#include "Gameplay/drevControl.h"
#include "Gameplay/drevPlayer.h"
#include "General/stdCore.h"
#include "General/stdTextFile.h"
#include "Platform/platInput.h"
#include "Platform/platSystem.h"
#include "Win95/stdInput.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"
#include "genLevel.h"
#include "genText.h"
#include "testSupport.h"

#include <gtest/gtest.h>

namespace {

uint32_t gNow;
uint32_t Now() { return gNow; }

struct drevLevelWalkTest : ::testing::Test {
    stdPlatformHooks hooks{};

    void SetUp() override
    {
        stdCore_InitDefaultHooks(&hooks);
        genText_MemInstall(&hooks);
        hooks.printError = CaptureLog;
        hooks.printWarning = CaptureLog;
        hooks.getTicks = Now;
        gNow = 1000;
        platClock_SetSource(Now);
        stdCore_Startup(&hooks);
        genText_MemClear();
        ClearLog();
        platSystem_SetHeadless(true);
        ASSERT_TRUE(platInput_Create(PLAT_INPUT_FAKE));
        ASSERT_EQ(drevControl_Startup(), 1);
        ASSERT_EQ(drevMain_Startup(&hooks), 1);
        drevControl_SetDefaults();
        drevControl_settings = 0x20;
        drevControl_ClearHandlers();
        drevControl_ResetPlayerHandler();
        drevControl_RegisterHandler(drevControl_PlayerHandler);
    }
    void TearDown() override
    {
        drevMain_CloseLevel();
        drevMain_FreeStaticWorld();
        drevMain_Shutdown();
        drevControl_ClearHandlers();
        drevControl_Shutdown();
        while (stdTextFile_reader.bOpen)
            stdTextFile_Close();
        genText_MemClear();
        platClock_SetSource(nullptr);
        stdCore_Shutdown();
    }
};

TEST_F(drevLevelWalkTest, TheLocalPlayerWalksUnderScriptedKeys)
{
    genLevel_MemPut("walk.qxl", genLevel_Text(genLevel_Demo()));
    ASSERT_EQ(drevMain_OpenLevel("walk.qxl"), 1) << (gLog.empty() ? "" : gLog.back());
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
    stdInput_lastPoll = gNow;
    platInput_FakeKey(200, true, gNow + 1);
    for (int frame = 0; frame < 5; frame++) {
        if (frame == 3)
            platInput_FakeKey(200, false, gNow + 1);
        gNow += 20;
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

} // namespace
