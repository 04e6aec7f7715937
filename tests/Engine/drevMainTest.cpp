// Engine start-up and shut-down order with the AND rule, the game clock on
// a fake millisecond clock, the engine tick's order, and opening, starting
// and closing levels.
#include "Ai/drevAI.h"
#include "Ai/drevAIAwareness.h"
#include "Cog/drevCog.h"
#include "Engine/drevAnim.h"
#include "Engine/drevEvent.h"
#include "Engine/drevMain.h"
#include "Engine/drevMusic.h"
#include "Engine/drevRender.h"
#include "Engine/drevSoundMixer.h"
#include "Gameplay/drevConsole.h"
#include "Gameplay/drevControl.h"
#include "Gameplay/drevInventory.h"
#include "Gameplay/drevPlayer.h"
#include "Gameplay/drevWeapon.h"
#include "Net/drevMulti.h"
#include "Net/drevNetMsg.h"
#include "Net/drevSaveGame.h"
#include "Win95/stdNet.h"
#include "World/drevThing.h"
#include "World/worldTestUtil.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// Each spy appends its name here, and the tests compare the whole list in order. TickTest's SetUp
// clears it.
std::vector<std::string> gCalls;
void Call(const char* name) { gCalls.push_back(name); }

// ---- Start-up with spy modules ---------------------------------------------

struct StartupTest : ::testing::Test {
    // These are copies of the real module tables. TearDown restores them so later tests run the
    // real modules.
    drevMainModule saved[DREVMAIN_NUM_MODULES];
    drevMainModule savedUnchecked[DREVMAIN_NUM_UNCHECKED];
    // Results are indexed by combined module number, with the unchecked modules after the checked
    // ones. The members are static because Start and Stop are plain functions with no object.
    static int results[DREVMAIN_NUM_MODULES + DREVMAIN_NUM_UNCHECKED];
    static std::vector<int> started;
    static std::vector<int> stopped;

    // Each index gets its own function, so a plain function pointer is enough to identify which
    // slot ran.
    template <int I>
    static int Start()
    {
        started.push_back(I);
        return results[I];
    }
    template <int I>
    static void Stop()
    {
        stopped.push_back(I);
    }
    // Maps a combined index onto one of the two tables. Index DREVMAIN_NUM_MODULES lands on the
    // first unchecked entry.
    static drevMainModule& Entry(int i)
    {
        return i < DREVMAIN_NUM_MODULES ? drevMain_aModules[i] : drevMain_aUncheckedModules[i - DREVMAIN_NUM_MODULES];
    }
    template <int... I>
    void Install(std::integer_sequence<int, I...>)
    {
        ((Entry(I) = drevMainModule{"spy", Start<I>, Stop<I>}), ...);
    }
    void SetUp() override
    {
        std::copy(std::begin(drevMain_aModules), std::end(drevMain_aModules), saved);
        std::copy(std::begin(drevMain_aUncheckedModules), std::end(drevMain_aUncheckedModules), savedUnchecked);
        Install(std::make_integer_sequence<int, DREVMAIN_NUM_MODULES + DREVMAIN_NUM_UNCHECKED>());
        // Reset has to follow Install so that every result starts at 1 and no start is recorded.
        Reset();
    }
    static void Reset()
    {
        // A result of 1 means success, so every module succeeds unless a case says otherwise.
        for (int& r : results)
            r = 1;
        started.clear();
        stopped.clear();
        // Cleared so that the later check of drevMain_bStarted reflects this run only.
        drevMain_bStarted = 0;
    }
    void TearDown() override
    {
        std::copy(std::begin(saved), std::end(saved), drevMain_aModules);
        std::copy(std::begin(savedUnchecked), std::end(savedUnchecked), drevMain_aUncheckedModules);
        drevMain_bStarted = 0;
    }
};
int StartupTest::results[DREVMAIN_NUM_MODULES + DREVMAIN_NUM_UNCHECKED];
std::vector<int> StartupTest::started;
std::vector<int> StartupTest::stopped;

TEST_F(StartupTest, TheTableHoldsTheModulesInTheirOrder)
{
    // These are the names in the real table, in index order.
    const char* want[] = {"drevStrings", "drevEvent", "drevWorld", "drevRender", "drevCollide", "drevThing",
                          "drevNetMsg", "drevMulti", "drevCog", "drevAI", "drevSprite", "drevParticle",
                          "drevPuppet", "drevAIClass", "drevSoundClass", "drevMaterial", "drevTemplate",
                          "drevModel", "drevAnim"};
    for (int i = 0; i < DREVMAIN_NUM_MODULES; i++)
        EXPECT_STREQ(saved[i].name, want[i]) << i;
    EXPECT_STREQ(savedUnchecked[0].name, "drevSound");
    EXPECT_STREQ(savedUnchecked[1].name, "drevMusic");
    EXPECT_STREQ(savedUnchecked[2].name, "drevWeapon");
}

TEST_F(StartupTest, ResultsAreAndedFromOneAndAllModulesRun)
{
    // Each case overrides one module's result and expects the result ANDed with 1. 2 AND 1 is 0, 3
    // AND 1 is 1, and -1 has every bit set, so it gives 1. Indexes 19 and 21 are unchecked, so
    // their results leave the answer at 1.
    struct Case {
        int module;
        int result;
        int want;
    } cases[] = {{-1, 1, 1}, {0, 2, 0}, {18, 0, 0}, {7, 3, 1} /* odd: bit 0 set */, {9, -1, 1},
                 {19, 0, 1} /* unchecked */, {21, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        Reset();
        if (c.module >= 0)
            results[c.module] = c.result;
        // Difficulty is set to 2 to show that Startup sets it back to 0.
        drevGameState[DREVGAME_DIFFICULTY] = 2;
        EXPECT_EQ(drevMain_Startup(nullptr), c.want);
        EXPECT_EQ(drevMain_bStarted, c.want);
        EXPECT_EQ(drevGameState[DREVGAME_DIFFICULTY], 0u);
        // All 19 ran, in order, and then the three unchecked ones.
        std::vector<int> order(DREVMAIN_NUM_MODULES + DREVMAIN_NUM_UNCHECKED);
        for (int i = 0; i < (int)order.size(); i++)
            order[i] = i;
        // A failing module does not stop the ones after it from starting.
        EXPECT_EQ(started, order);
    }
}

TEST_F(StartupTest, ShutdownRunsInReverse)
{
    ASSERT_EQ(drevMain_Startup(nullptr), 1);
    drevMain_Shutdown();
    EXPECT_EQ(drevMain_bStarted, 0);
    std::vector<int> want;
    for (int i = DREVMAIN_NUM_MODULES + DREVMAIN_NUM_UNCHECKED - 1; i >= 0; i--)
        want.push_back(i);
    // All 22 stops run, from the last unchecked module back to the first checked one.
    EXPECT_EQ(stopped, want);
}

// Without the transport started the program lists no provider, so no
// multiplayer game can be hosted or joined.
TEST_F(StartupTest, TheMultiplayerModuleStartsAndStopsTheTransport)
{
    // Index 7 in the real table is drevMulti. This test calls its real startup and shutdown, not
    // spies.
    const drevMainModule& multi = saved[7];
    ASSERT_STREQ(multi.name, "drevMulti");
    ASSERT_NE(multi.startup, nullptr);
    ASSERT_NE(multi.shutdown, nullptr);
    // The transport is stopped first, so the connection count starts at zero whatever earlier
    // tests did.
    stdNet_Shutdown();
    ASSERT_EQ(stdNet_numConnections, 0);
    EXPECT_EQ(multi.startup(), 1);
    EXPECT_EQ(stdNet_numConnections, 1) << "the transport's one provider";
    // A second start without a shutdown in between returns 0.
    EXPECT_EQ(multi.startup(), 0) << "started already";
    multi.shutdown();
    EXPECT_EQ(stdNet_numConnections, 0);
    EXPECT_EQ(multi.startup(), 1) << "a later run starts it again";
    multi.shutdown();
}

// ---- The game clock ----------------------------------------------------------------

using ClockTest = EngineFixture;

TEST_F(ClockTest, FixedFrameLimitsGiveExactly83Ms)
{
    // With the minimum equal to the maximum, every frame is 83 ms whatever the real step, 0 and
    // 5000 included. Five updates give 415 ms, or 0.415 s.
    drevMain_SetFrameTimeLimits(83, 83);
    drevMain_ResetClock();
    for (uint32_t step : {0u, 1u, 83u, 400u, 5000u}) {
        gFakeTicks += step;
        drevMain_UpdateClock();
        EXPECT_EQ(drevClock.frameMs, 83u) << step;
    }
    EXPECT_EQ(drevClock.totalMs, 5u * 83u);
    EXPECT_FLOAT_EQ(drevClock.frameSecs, 0.083f);
    EXPECT_FLOAT_EQ(drevClock.invFrameSecs, 1.0f / 0.083f);
    EXPECT_FLOAT_EQ(drevClock.totalSecs, 0.415f);
}

TEST_F(ClockTest, FrameTimesAreClampedAndSlowMotionFloors)
{
    struct Case {
        uint32_t real;
        bool bSlow;
        uint32_t want;
    } cases[] = {
        {3, false, 10}, {10, false, 10}, {37, false, 37}, {500, false, 500}, {9000, false, 500},
        {10, true, 2},  {14, true, 2},   {15, true, 3},   {500, true, 100},  {2000, true, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.real);
        // The whole debug word is replaced, so no other debug bit stays on between cases.
        drevGameState[DREVGAME_DEBUG] = c.bSlow ? (uint32_t)DREVGAME_SLOW_MOTION : 0u;
        drevMain_ResetClock();
        gFakeTicks += c.real;
        drevMain_UpdateClock();
        EXPECT_EQ(drevClock.frameMs, c.want);
        EXPECT_EQ(drevClock.totalMs, c.want);
        // lastUpdateMs follows the real clock even when the frame length was clamped.
        EXPECT_EQ(drevClock.lastUpdateMs, gFakeTicks);
    }
}

TEST_F(ClockTest, TheRealClockMayWrap)
{
    // Adding 40 to 0xfffffff0 wraps to 0x18. Unsigned subtraction still gives a frame of 40.
    gFakeTicks = 0xfffffff0u;
    drevMain_ResetClock();
    gFakeTicks += 40; // wraps
    drevMain_UpdateClock();
    EXPECT_EQ(drevClock.frameMs, 40u);
}

TEST_F(ClockTest, PausedTimeDoesNotCount)
{
    drevMain_ResetClock();
    gFakeTicks += 30;
    drevMain_PauseClock();
    gFakeTicks += 100000;
    drevMain_PauseClock(); // a second pause keeps the first start
    gFakeTicks += 5000;
    drevMain_ResumeClock();
    gFakeTicks += 20;
    drevMain_UpdateClock();
    // 30 ms before the pause plus 20 ms after the resume gives 50. The 105000 ms spent paused are
    // left out.
    EXPECT_EQ(drevClock.frameMs, 50u);
    drevMain_ResumeClock(); // not paused: nothing
    gFakeTicks += 20;
    drevMain_UpdateClock();
    EXPECT_EQ(drevClock.frameMs, 20u);
}

TEST_F(ClockTest, LimitsWithMinimumAboveMaximumAreIgnored)
{
    // A minimum of 20 above a maximum of 10 is rejected, so the defaults stay.
    drevMain_SetFrameTimeLimits(20, 10);
    EXPECT_EQ(drevClock.minFrameMs, DREVCLOCK_MIN_FRAME_MS);
    EXPECT_EQ(drevClock.maxFrameMs, DREVCLOCK_MAX_FRAME_MS);
    // Limits of 0 and 0 are accepted, so an empty frame occurs. Its inverse is reported as 0, not
    // as the result of a division by zero.
    drevMain_SetFrameTimeLimits(0, 0);
    drevMain_ResetClock();
    drevMain_UpdateClock();
    EXPECT_EQ(drevClock.frameMs, 0u);
    EXPECT_EQ(drevClock.invFrameSecs, 0.0f);
}

TEST_F(ClockTest, StepSetAndReset)
{
    drevMain_ResetClock();
    // Steps are clamped like real frames, so 3 becomes 10 and 700 becomes 500. The total is 10 +
    // 500 + 50 = 560.
    drevMain_StepClock(3);
    EXPECT_EQ(drevClock.frameMs, 10u);
    drevMain_StepClock(700);
    EXPECT_EQ(drevClock.frameMs, 500u);
    drevGameState[DREVGAME_DEBUG] = DREVGAME_SLOW_MOTION; // not applied to steps
    drevMain_StepClock(50);
    EXPECT_EQ(drevClock.frameMs, 50u);
    EXPECT_EQ(drevClock.totalMs, 560u);
    // Setting the game time zeroes the frame and realigns lastUpdateMs with the real clock.
    drevMain_SetGameTime(123456);
    EXPECT_EQ(drevClock.totalMs, 123456u);
    EXPECT_EQ(drevClock.frameMs, 0u);
    EXPECT_FLOAT_EQ(drevClock.totalSecs, 123.456f);
    EXPECT_EQ(drevClock.lastUpdateMs, gFakeTicks);
    drevMain_ResetClock();
    EXPECT_EQ(drevClock.totalMs, 0u);
}

// ---- The tick with spy modules ---------------------------------------------------------

// Every slot the tick, open and close call, saved and replaced by a spy.
struct TickTest : EngineFixture, SlotSpies {
    void SetUp() override
    {
        EngineFixture::SetUp();
        gCalls.clear();
        // The unary plus turns each captureless lambda into the plain function pointer that a slot
        // holds. RestoreSpies in TearDown puts the real slots back.
        Spy(&drevNetMsg_calls.processIncoming, +[] {
            Call("netmsg");
            return 0;
        });
        Spy(&drevAI_calls.tick, +[](float) { Call("ai"); });
        Spy(&drevAnim_calls.tick, +[](float) { Call("anim"); });
        Spy(&drevControl_calls.tick, +[](float, uint32_t) { Call("control"); });
        Spy(&drevCog_calls.sendPlayerAction, +[](int event, int, float) {
            // Event 31 is logged under its own name so the order tests can place that one call.
            Call(event == 31 ? "action31" : "action");
            return 1;
        });
        Spy(&drevCog_calls.tickAll, +[] { Call("cogs"); });
        Spy(&drevConsole_calls.catchUp, +[] { Call("console"); });
        Spy(&drevMulti_calls.tick, +[](uint32_t) { Call("multi"); });
        Spy(&drevSaveGame_calls.processPending, +[] {
            Call("save");
            return 1;
        });
        // The timer pass shows where the event tick runs.
        drevEvent_RegisterType(1, [](uint32_t, uint32_t*) { Call("event"); return 1; }, 0, DREVEVENT_PERIODIC);
    }
    // The thing tick shows itself through the per-thing hook of one thing
    // in a world of one slot.
    drevWorldRec* thingWorld = nullptr;
    // Makes a world of one thing slot whose thing has hookWord 1, so the per-thing tick logs
    // "thing". Call it from inside a test, because a failed ASSERT only returns from this
    // function.
    void WatchThingTick()
    {
        thingWorld = drevWorld_New();
        drevMain_pCurrentWorld = thingWorld;
        ASSERT_EQ(drevThing_AllocWorldThings(1), 1);
        drevThingRec* thing = drevThing_AllocIndex(DREVTHING_COG);
        ASSERT_NE(thing, nullptr);
        thing->hookWord = 1;
        drevThing_SetHook(+[](drevThingRec*, float) { Call("thing"); });
    }
    void TearDown() override
    {
        drevThing_hook = nullptr;
        // The current world pointer is cleared only if it still points at this world, and then the
        // world is freed.
        if (thingWorld) {
            if (drevMain_pCurrentWorld == thingWorld)
                drevMain_pCurrentWorld = nullptr;
            drevWorld_Free(thingWorld);
            drevWorld_FreeBlock(thingWorld);
        }
        RestoreSpies();
        drevEvent_RegisterType(1, nullptr, 0, DREVEVENT_OFF);
        // OrderOfTheFullTick opens the session, so the flag is cleared for the next test.
        drevNetMsg_bSessionOpen = 0;
        EngineFixture::TearDown();
    }
};

TEST_F(TickTest, OrderOfTheFullTick)
{
    WatchThingTick();
    gFakeTicks += 20;
    drevMain_frameCount = 7;
    drevMain_visitStamp = 3;
    // With the session open the tick runs "netmsg". The same step is missing from
    // SwitchedOffSteps, which leaves the session closed.
    drevNetMsg_bSessionOpen = 1;
    EXPECT_EQ(drevMain_Tick(), 0);
    std::vector<std::string> want = {"event", "netmsg", "ai", "anim", "control",
                                     "thing", "action31", "cogs", "console", "multi", "save"};
    EXPECT_EQ(gCalls, want);
    // One full tick raises the frame count from 7 to 8 and the visit stamp from 3 to 4.
    EXPECT_EQ(drevMain_frameCount, 8u);
    EXPECT_EQ(drevMain_visitStamp, 4u);
}

TEST_F(TickTest, SwitchedOffSteps)
{
    WatchThingTick();
    // AI_OFF drops "ai" and NO_CONTROLS drops "control". Every other step still runs in the same
    // order.
    drevGameState[DREVGAME_DEBUG] = DREVGAME_AI_OFF;
    drevGameState[DREVGAME_STATE] = DREVGAME_NO_CONTROLS;
    gFakeTicks += 20;
    drevMain_Tick();
    std::vector<std::string> want = {"event", "anim", "thing", "action31", "cogs", "console", "multi", "save"};
    EXPECT_EQ(gCalls, want);
}

TEST_F(TickTest, JoiningTickRunsOnlyItsFew)
{
    WatchThingTick();
    drevGameState[DREVGAME_SESSION] = DREVGAME_JOINING;
    drevMain_frameCount = 7;
    drevMain_visitStamp = 3;
    drevMain_ResetClock();
    gFakeTicks += 40;
    // A joining tick returns 1, runs four steps and leaves both counters alone. It still runs
    // "netmsg" without the session flag, and the clock still advances.
    EXPECT_EQ(drevMain_Tick(), 1);
    std::vector<std::string> want = {"netmsg", "anim", "thing", "console"};
    EXPECT_EQ(gCalls, want);
    EXPECT_EQ(drevMain_frameCount, 7u);
    EXPECT_EQ(drevMain_visitStamp, 3u);
    EXPECT_EQ(drevClock.frameMs, 40u);
}

TEST_F(TickTest, OpenStartAndCloseCallTheLevelModulesInOrder)
{
    Spy(&drevAnim_calls.open, +[] { Call("anim open"); });
    Spy(&drevAI_calls.open, +[] { Call("ai open"); });
    Spy(&drevCog_calls.startLevel, +[] { Call("cog start"); });
    Spy(&drevControl_calls.open, +[] { Call("control open"); });
    Spy(&drevAIAwareness_calls.open, +[] { Call("awareness open"); });
    Spy(&drevRender_calls.open, +[] { Call("render open"); });
    Spy(&drevWeapon_calls.resetLevel, +[] { Call("weapon reset"); });
    Spy(&drevPlayer_calls.makeLocal, +[](int n) { Call(n == 0 ? "make local 0" : "make local"); });
    Spy(&drevRender_calls.close, +[] { Call("render close"); });
    Spy(&drevAIAwareness_calls.close, +[] { Call("awareness close"); });
    Spy(&drevControl_calls.close, +[] { Call("control close"); });
    Spy(&drevCog_calls.endLevel, +[] { Call("cog end"); });
    Spy(&drevAI_calls.close, +[] { Call("ai close"); });
    Spy(&drevAnim_calls.close, +[] { Call("anim close"); });
    Spy(&drevPlayer_calls.close, +[] { Call("player close"); });
    Spy(&drevCog_calls.sendToAll, +[](int message, int, int, int, int) { Call(message == 3 ? "startup" : "message"); });
    Spy(&drevInventory_calls.levelReset, +[](drevThingRec*) { Call("inventory reset"); });
    // Static, so the captureless lambda can write to it.
    static std::string autoSave;
    Spy(&drevSaveGame_calls.requestSave, +[](const char* name, int overwrite, int announce, const char16_t*) {
        autoSave = std::string(name) + (overwrite ? " overwrite" : "") + (announce ? " announce" : "");
        Call("autosave");
        return 1;
    });
    // Time passes before the load to show that opening resets totalMs to 0 and realigns
    // lastUpdateMs.
    gFakeTicks += 5000;
    // On failure, the message shows the first logged line.
    ASSERT_NE(Load(genLevel_BoxRoom(), "Box.qxl"), nullptr) << (gLog.empty() ? "" : gLog.front());
    std::vector<std::string> want = {"make local 0", "anim open",      "ai open",     "cog start",
                                     "control open", "awareness open", "render open", "weapon reset"};
    EXPECT_EQ(gCalls, want);
    EXPECT_EQ(drevSoundMixer_bOpen, 1);
    EXPECT_EQ(drevClock.totalMs, 0u);
    EXPECT_EQ(drevClock.lastUpdateMs, gFakeTicks);

    gCalls.clear();
    drevMain_StartLevel();
    want = {"inventory reset", "startup", "autosave"};
    EXPECT_EQ(gCalls, want);
    // The autosave is named after the level in lower case with the .qxs extension, and it is
    // requested with overwrite on and announce off.
    EXPECT_EQ(autoSave, "_QXAUTO_box.qxs overwrite");

    gCalls.clear();
    drevMain_EndLevel();
    EXPECT_EQ(drevGameState[DREVGAME_STATE], DREVGAME_ENDED);
    drevMain_CloseLevel();
    // Close runs the opened modules in reverse, from render back to anim, and then closes the
    // player.
    want = {"render close", "awareness close", "control close", "cog end",
            "ai close",     "anim close",      "player close"};
    EXPECT_EQ(gCalls, want);
    EXPECT_EQ(drevSoundMixer_bOpen, 0);
    EXPECT_EQ(drevGameState[DREVGAME_STATE], 0u);
    EXPECT_EQ(drevMain_bLevelOpen, 0);
    EXPECT_EQ(drevMain_pCurrentWorld, nullptr);
    gCalls.clear();
    // A second close calls no module.
    drevMain_CloseLevel();
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(TickTest, MultiplayerOpenAndStart)
{
    Spy(&drevMulti_calls.setupLevel, +[] { Call("multi setup"); });
    Spy(&drevPlayer_calls.makeLocal, +[](int) { Call("make local"); });
    Spy(&drevPlayer_calls.respawn, +[](drevThingRec*) { Call("respawn"); });
    Spy(&drevMulti_calls.sendPlayerInfo, +[](int playerNum, int netId, int destination) {
        gCalls.push_back((destination == -1 ? "info all " : "info ") + std::to_string(playerNum) + " id " +
                         std::to_string(netId));
    });
    Spy(&drevSaveGame_calls.requestSave, +[](const char*, int, int, const char16_t*) {
        Call("autosave");
        return 1;
    });
    // Stores the level's text in memory under the name that the open reads.
    genLevel_MemPut("mp.qxl", genLevel_Text(genLevel_TwoRooms()));
    ASSERT_EQ(drevMain_OpenMultiplayerLevel("mp.qxl"), 1);
    EXPECT_EQ(gCalls, std::vector<std::string>{"multi setup"});
    gCalls.clear();
    drevGameState[DREVGAME_SESSION] = DREVGAME_MULTIPLAYER;
    // Other machines take an announcement only from the machine it names.
    drevPlayer_localNum = 1;
    drevPlayer_aPlayers[1].netId = 42;
    drevMain_StartLevel();
    drevPlayer_aPlayers[1].netId = 0;
    drevPlayer_localNum = 0;
    // The local player respawns and is announced to all machines twice.
    std::vector<std::string> want = {"respawn", "info all 1 id 42", "info all 1 id 42"};
    EXPECT_EQ(gCalls, want);
}

TEST_F(TickTest, FailedOpenLeavesNoWorldAndNoLevel)
{
    ClearLog();
    EXPECT_EQ(drevMain_OpenLevel("absent.qxl"), 0);
    // The logged path shows the name is looked up under the qxl folder.
    EXPECT_TRUE(Logged("Parse problem in file 'qxl\\absent.qxl'."));
    // The empty record is freed, not left current.
    EXPECT_EQ(drevMain_pCurrentWorld, nullptr);
    EXPECT_EQ(drevWorld_pLoading, nullptr);
    EXPECT_EQ(drevMain_bLevelOpen, 0);
    EXPECT_EQ(drevMain_OpenLevelFromSave("absent.qxl"), 0);
    EXPECT_EQ(drevMain_pCurrentWorld, nullptr);
    // Closing after a failed open still returns the game state to 0.
    drevMain_CloseLevel();
    EXPECT_EQ(drevGameState[DREVGAME_STATE], 0u);
    // A static world that does not load is not kept either.
    EXPECT_EQ(drevMain_LoadStaticWorld("absent.qxl"), 0);
    EXPECT_EQ(drevMain_pStaticWorld, nullptr);
}

TEST_F(TickTest, OpenFromSaveKeepsTheClock)
{
    genLevel_MemPut("save.qxl", genLevel_Text(genLevel_BoxRoom()));
    // Unlike a plain load, an open from a save keeps the set game time and leaves the game
    // running.
    drevMain_SetGameTime(9000);
    ASSERT_EQ(drevMain_OpenLevelFromSave("save.qxl"), 1);
    EXPECT_EQ(drevClock.totalMs, 9000u);
    EXPECT_EQ(drevGameState[DREVGAME_STATE], DREVGAME_RUNNING);
}

TEST_F(TickTest, QuitAndEpisodeName)
{
    drevMain_RequestQuit();
    EXPECT_EQ(drevMain_bQuitRequested, 1);
    drevMain_bQuitRequested = 0;
    // The 40-character name keeps only its first 31 characters.
    drevMain_SetEpisodeName("0123456789012345678901234567890123456789");
    EXPECT_EQ(std::string(drevMain_episodeName), "0123456789012345678901234567890");
}

} // namespace
