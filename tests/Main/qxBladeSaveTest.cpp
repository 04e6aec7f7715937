// The game layer's part of a real saved game of the demo level: the episode
// header and the blade, bubble, waggle and target records are written by the
// saved-game module through the game layer's hooks and come back on load.
#include "Engine/drevCamera.h"
#include "Gameplay/drevConsole.h"
#include "Gameplay/drevPlayer.h"
#include "Main/qxBlade.h"
#include "Main/qxBubble.h"
#include "Main/qxCog.h"
#include "Main/qxMainState.h"
#include "Main/qxPlayer.h"
#include "Main/qxRes.h"
#include "Net/drevSaveGame.h"
#include "Net/netTestUtil.h"
#include "World/drevThing.h"
#include "genText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Drives a real save and load through the saved-game module on a networked test world, and checks
// that the game layer's records come back and that a file with a bad episode entry is refused.
// SetUp turns network output off, names the local player, sends file commits to the in-memory
// store, starts the camera and blade modules and installs a three-entry episode with entry 1
// current. Save queues a save, processes it and reads the bytes back from memory. The test sets
// blade, bubble, waggle and target state, saves, wipes that state, loads, and compares. TearDown
// puts the episode, hooks, handlers and camera back so later fixtures start from a plain world.
struct BladeSaveTest : NetWorldFixture {
    qxEpisodeEntry entries[3]{};
    qxEpisodeRec savedEpisode{};

    void SetUp() override
    {
        NetWorldFixture::SetUp();
        drevNetMsg_outputMask = 0;
        drevNetMsg_bSessionOpen = 0;
        drevGameState[DREVGAME_SESSION] = 0;
        // The seven units copied are "tester" and its terminator; the same name appears in the
        // path Save reads back.
        const char16_t name[] = u"tester";
        for (size_t i = 0; i < 7; i++)
            drevPlayer_aPlayers[drevPlayer_localNum].name[i] = name[i];
        // Commits land in the memory file store so Save can read them with genText_MemGet; the
        // folder and level calls just report success.
        Spy(&drevSaveGame_calls.commitFile, netTest_CommitMemFile);
        Spy(&drevSaveGame_calls.makeFolder, +[](const char*) { return 1; });
        Spy(&drevSaveGame_calls.openLevel, +[](const char*) { return 1; });
        Spy(&drevSaveGame_calls.closeLevel, +[] {});
        Spy(&drevConsole_calls.printWide, +[](const char16_t*) {});
        Spy(&qxBlade_calls.freePlayerInfo, +[] {});
        ASSERT_EQ(drevCamera_Startup(), 1);
        // Makes current the first filled camera slot that accepts it.
        for (drevCameraRec* camera : drevCamera_aCameras)
            if (camera && drevCamera_SetCurrent(camera))
                break;
        ASSERT_EQ(qxBlade_Startup(), 1);
        snprintf(qxRes_state.episode, sizeof qxRes_state.episode, "demo");
        // The real episode record is kept aside and restored in TearDown, because the test points
        // the episode at the fixture's own entries array.
        savedEpisode = qxMainState_state.episode;
        qxMainState_state.episode.entries = entries;
        qxMainState_state.episode.count = 3;
        // Entry 1 of 3 is current; the load must bring this index back, and the later refused load
        // shrinks count to 1 so the same index no longer fits.
        qxMainState_state.episode.current = 1;
        qxPlayer_InitLevelPlayers();
        qxPlayer_RelinkInfos();
    }
    void TearDown() override
    {
        qxPlayer_FreeAllInfos();
        qxBubble_Clear();
        const qxBladeTarget none{};
        qxBlade_pSetTarget(&none);
        qxMainState_state.episode = savedEpisode;
        qxRes_state.episode[0] = 0;
        // Clears the save, join and checksum hooks so no later fixture calls into this test's game
        // layer.
        drevSaveGame_SetHooks(nullptr, nullptr, nullptr, nullptr, nullptr);
        drevMulti_SetJoinHook(nullptr);
        drevWorld_SetChecksumHook(nullptr);
        qxCog_calls = qxCogCalls{};
        // Net message handlers registered in ids 36 to 60 are cleared one by one.
        for (int id = 36; id <= 60; id++)
            drevNetMsg_SetHandler(id, nullptr);
        drevCamera_Shutdown();
        drevCamera_pCurrent = nullptr;
        NetWorldFixture::TearDown();
    }
    std::string Save()
    {
        // A refused request gives an empty string, which then fails the size assertion in the
        // test.
        if (!drevSaveGame_RequestSave("a.qxs", 1, 0, nullptr))
            return "";
        // The request only queues the save; processing the pending work is what commits the file.
        drevSaveGame_ProcessPending();
        std::string bytes;
        genText_MemGet("player\\tester\\a.qxs", &bytes);
        return bytes;
    }
};

TEST_F(BladeSaveTest, TheGameLayersStateComesBackAfterALoad)
{
    ASSERT_NE(drevPlayer_pLocalThing, nullptr);
    qxPlayerInfo* info = qxPlayer_GetLocalInfo();
    ASSERT_EQ(drevPlayer_pLocalThing->playerInfo, info);
    info->bladePolyline.length = 0.05f;
    info->twinkleMin = 3;
    info->superFlag2 = 1;
    drevThingRec* bubbleThing = drevThing_GetByIndex(1);
    ASSERT_NE(bubbleThing, nullptr);
    const uint32_t bubbleId = bubbleThing->netId;
    // Entry 5 is filled by hand with a squared radius of 9 (radius 3) and type 2; after the load
    // the same bubble is expected in entry 0.
    qxBubble_aBubbles[5] = {bubbleThing, 9.0f, 2};
    qxPlayer_waggleVector = {0.5f, 0.25f, 0.0f};
    qxPlayer_waggleRate = 3.0f;
    const qxBladeTarget target{1, bubbleThing, {1, 2, 3}};
    qxBlade_pSetTarget(&target);

    const std::string bytes = Save();
    // The file must hold more than the module's header plus the game layer's header, and the game
    // layer's part begins with the episode name and its terminator.
    ASSERT_GT(bytes.size(), (size_t)DREVSAVEGAME_HEADER_SIZE + QXBLADE_SAVE_HEADER_SIZE);
    EXPECT_EQ(bytes.substr(DREVSAVEGAME_HEADER_SIZE, 5), std::string("demo\0", 5));

    // Everything saved is zeroed here, so matching values after the load can only have come from
    // the file.
    info->bladePolyline.length = 0.0f;
    info->twinkleMin = 0;
    info->superFlag2 = 0;
    qxBubble_Clear();
    qxPlayer_waggleVector = {0, 0, 0};
    qxPlayer_waggleRate = 0;
    const qxBladeTarget none{};
    qxBlade_pSetTarget(&none);
    qxMainState_state.episode.current = 0;

    // On failure the whole log is printed to show why the load stopped.
    ASSERT_EQ(drevSaveGame_Load("player\\tester\\a.qxs"), 1) << ::testing::PrintToString(gLog);
    EXPECT_EQ(qxMainState_state.episode.current, 1);
    ASSERT_NE(drevPlayer_pLocalThing, nullptr);
    EXPECT_EQ(drevPlayer_pLocalThing->playerInfo, info);
    EXPECT_FLOAT_EQ(info->bladePolyline.length, 0.05f);
    EXPECT_EQ(info->twinkleMin, 3);
    EXPECT_EQ(info->superFlag2, 1);
    // The bubble saved from entry 5 loads into entry 0 and still points at a thing with the same
    // net id.
    ASSERT_NE(qxBubble_aBubbles[0].thing, nullptr);
    EXPECT_EQ(qxBubble_aBubbles[0].thing->netId, bubbleId);
    EXPECT_FLOAT_EQ(qxBubble_aBubbles[0].radiusSquared, 9.0f);
    EXPECT_EQ(qxBubble_aBubbles[0].type, 2);
    EXPECT_FLOAT_EQ(qxPlayer_waggleRate, 3.0f);
    const qxBladeTarget back = qxBlade_pGetTarget();
    EXPECT_EQ(back.on, 1);
    ASSERT_NE(back.thing, nullptr);
    EXPECT_EQ(back.thing->netId, bubbleId);
    EXPECT_EQ(back.aColors[2], 3);

    // A saved game whose episode entry is not in the episode does not load: the loader says the header was
    // refused, names the file and reads no further.
    qxMainState_state.episode.count = 1;
    // The log is emptied so the checks below see only this second load's lines.
    gLog.clear();
    EXPECT_EQ(drevSaveGame_Load("player\\tester\\a.qxs"), 0);
    ASSERT_FALSE(gLog.empty());
    EXPECT_TRUE(Logged("header refused by the game layer"));
    EXPECT_NE(gLog.back().find("saved game player\\tester\\a.qxs refused"), std::string::npos) << gLog.back();
    // No line may say the read was cut short, since the refusal happens at the header before
    // anything else is read.
    for (const std::string& line : gLog)
        EXPECT_EQ(line.find("cut short"), std::string::npos) << line;
}

} // namespace
