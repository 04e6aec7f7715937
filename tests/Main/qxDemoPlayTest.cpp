// The whole program on the demo data, in what a single player meets: a
// health vial that only a player takes, and only when it heals; shields that
// take half of a blow; the idle camera that a short tap of any key ends and
// that turns with the game's time inside the level's walls; the intro video
// without a black corner; the load screen naming the episode by its title.
// Each run goes by the demo's road into level 1 (or stops at the screens
// before it) and acts on the level between the game's ticks.
#include "Engine/drevActor.h"
#include "Engine/drevCamera.h"
#include "Engine/drevCollide.h"
#include "Engine/drevIntersect.h"
#include "Engine/drevMain.h"
#include "Engine/drevState.h"
#include "Gameplay/drevControl.h"
#include "Gameplay/drevInventory.h"
#include "Gameplay/drevPlayer.h"
#include "Gui/qxGUIMain.h"
#include "Gui/qxGUISaveLoad.h"
#include "Gui/qxGUISingleplayer.h"
#include "Main/qxEpisode.h"
#include "Main/qxGame.h"
#include "Main/qxMain.h"
#include "Main/qxMainState.h"
#include "Main/qxStrings.h"
#include "Main/qxVideo.h"
#include "Platform/platClock.h"
#include "Platform/platInput.h"
#include "Platform/platWindow.h"
#include "Render/rendMatrix.h"
#include "Video/KVTVrell.h"
#include "Win95/stdDisplay.h"
#include "Win95/stdWinApp.h"
#include "World/drevSector.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"
#include "genCore.h"
#include "genSaveList.h"
#include "mainTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// ---- A run of the whole program ----------------------------------------------------

uint32_t gFakeMs;
uint32_t gClockStep = 4;
uint32_t FakeClock() { return gFakeMs += gClockStep; }

// What a run does after each of the program's idle ticks; true ends the run.
std::function<bool()> gWatch;
bool gRunDone;

void WatchingTick()
{
    qxMainState_Tick();
    if (gRunDone || !gWatch || !gWatch())
        return;
    gRunDone = true;
    mainTest_CloseWindow();
}

// Runs the program on the demo data in a folder of its own. `prepare` runs
// once the data is written; the run ends when the watch says so (or at the
// tick bound).
void RunTheProgram(const char* tag, bool withIntro, const char* inputScript, std::function<bool()> watch,
                   std::function<void(const std::string&)> prepare = nullptr)
{
    drevControl_Shutdown(); // a run before left its handlers registered
    mainTestFolder folder;
    folder.Enter(tag);
    platSystem_SetHeadless(true);
    platWindow_Reset();
    gMainTestRealWindow = false;
    ASSERT_TRUE(withIntro ? genCore_RunWriters("demo", folder.root) : mainTest_WriteDemoWithoutIntro(folder.root));
    if (prepare)
        prepare(folder.root);
    if (inputScript) {
        std::ofstream(folder.root + "/input.txt") << inputScript;
        setenv("VARKHOLLOW_INPUT", (folder.root + "/input.txt").c_str(), 1);
    }
    setenv("VARKHOLLOW_TICKS", "6000", 1);
    // A program starts with no episode list read; a run before left one.
    qxEpisode_list = qxEpisodeList{};
    gFakeMs = 0;
    platClock_SetSource(FakeClock);
    qxGUIMain_Reset();
    gWatch = std::move(watch);
    gRunDone = false;
    const stdWinAppGameCalls calls = {qxMain_Startup, WatchingTick, qxMain_Shutdown};
    stdWinApp_SetGameCalls(&calls);
    const std::string title = std::string(tag) + "-test-" + std::to_string(getpid());
    EXPECT_EQ(stdWinApp_Main(0, 0, "", SW_SHOWNORMAL, title.c_str()), 0);
    EXPECT_TRUE(gRunDone) << "the run saw what it waited for";

    gWatch = nullptr;
    stdWinApp_SetGameCalls(nullptr);
    qxGame_frame = qxGame_defaultFrame;
    for (auto& entry : gMainTestPlan)
        entry.first->idle = nullptr;
    gMainTestPlan.clear();
    gMainTestDone.clear();
    mainTest_ForgetRun();
    gClockStep = 4;
    folder.Leave();
    std::error_code ignored;
    std::filesystem::remove_all(folder.root, ignored);
}

// The demo's road: the first run's new player, Single player, New game.
const char kRoad[] = "5 key A\n2 key n\n2 key n\n2 key Return\n30 click 320 220\n30 key Return\n";

bool LevelRuns()
{
    const qxMainStateRec& s = qxMainState_state;
    return s.current == QXSTATE_LEVEL && s.levelOpen && drevMain_pCurrentWorld && drevPlayer_pLocalThing;
}

// Runs level 1 of the demo; `step` is called after each of the program's
// ticks while the level runs, with the count of those ticks, and ends the
// run by returning true.
void PlayLevelOne(const char* tag, std::function<bool(int tick)> step)
{
    int tick = 0;
    RunTheProgram(tag, false, kRoad, [&] { return LevelRuns() && step(tick++); });
}

drevThingRec* FindNear(const char* templateName, float x, float y)
{
    drevWorldRec* world = drevMain_pCurrentWorld;
    drevThingRec* best = nullptr;
    float bestD = 1e9f;
    for (int i = 0; world && i <= world->lastThing; i++) {
        drevThingRec& t = world->aThings[i];
        if (t.type == DREVTHING_FREE || !t.templateThing || strcmp(t.templateThing->name, templateName) != 0)
            continue;
        const float d = std::hypot(t.position.x - x, t.position.y - y);
        if (d < bestD)
            best = &t, bestD = d;
    }
    return best;
}

// Puts a thing at a place of the level, moving at a speed.
void Place(drevThingRec* thing, rendVector3 pos, rendVector3 vel = {})
{
    drevSectorRec* sector = drevSector_FindAtPos(drevMain_pCurrentWorld, &pos);
    ASSERT_NE(sector, nullptr) << pos.x << " " << pos.y << " " << pos.z;
    drevThing_LeaveSector(thing);
    drevThing_SetPosAndOrient(thing, &pos, &thing->orient);
    drevThing_EnterSector(thing, sector, 1);
    thing->physics.vel = vel;
}

bool IsThere(const drevThingRec* thing, uint32_t serial)
{
    return thing->type != DREVTHING_FREE && thing->serial == serial &&
           !(thing->flags & (DREVTHING_REMOVED | DREVTHING_DISABLED | DREVTHING_HIDDEN));
}

// ---- Pick-ups ------------------------------------------------------------------------

// The vial beside level 1's start: the blade fighter walks over it, then the
// player at full health, then the player hurt.
struct VialStage {
    const char* who;
    float healthBefore;  // the player's, before the walk
    bool taken;
    float healthAfter;
};

TEST(WholeProgramDemoPickupTest, AVialIsTakenOnlyByAPlayerItHeals)
{
    const VialStage stages[] = {
        {"the fighter", 100.0f, false, 100.0f},
        {"the player at full health", 100.0f, false, 100.0f},
        {"the player hurt", 60.0f, true, 90.0f},
    };
    std::vector<VialStage> seen;
    drevThingRec* vial = nullptr;
    uint32_t vialSerial = 0;
    PlayLevelOne("pickup", [&](int tick) {
        drevThingRec* player = drevPlayer_pLocalThing;
        drevThingRec* fighter = FindNear("fighter", 1.5f, 7.75f);
        const size_t stage = (size_t)tick / 60;
        if (tick == 0) {
            vial = FindNear("healthvial", 1.5f, 0.5f);
            EXPECT_NE(vial, nullptr);
            EXPECT_NE(fighter, nullptr);
            if (!vial || !fighter)
                return true;
            vialSerial = vial->serial;
        }
        if (tick % 60 == 5 && stage < std::size(stages)) {
            // From beside the vial, across it, at walking speed.
            player->actor.health = stages[stage].healthBefore;
            drevThingRec* walker = stage == 0 ? fighter : player;
            Place(walker, {1.5f, 0.9f, 0.3f}, {0.0f, -1.0f, 0.0f});
        }
        if (tick % 60 == 55 && stage < std::size(stages)) {
            seen.push_back({stages[stage].who, stages[stage].healthBefore, !IsThere(vial, vialSerial),
                            player->actor.health});
            drevThingRec* walker = stage == 0 ? fighter : player;
            EXPECT_LT(std::fabs(walker->position.y - 0.5f), 0.3f) << stages[stage].who << " walked onto the vial";
            // Off the vial again.
            Place(walker, stage == 0 ? rendVector3{1.5f, 7.75f, 0.3f} : rendVector3{0.5f, 0.5f, 0.3f});
        }
        return stage >= std::size(stages);
    });
    ASSERT_EQ(seen.size(), std::size(stages));
    for (size_t i = 0; i < seen.size(); i++) {
        EXPECT_EQ(seen[i].taken, stages[i].taken) << stages[i].who;
        EXPECT_EQ(seen[i].healthAfter, stages[i].healthAfter) << stages[i].who;
    }
}

// Level 1's fighter with the vial from beside the start lying between it and
// the player, 0.24 from the fighter and 0.6 from the player: its slashes go
// past the vial and cut the player, and the vial stays where it lies. (The
// archer, whose bolts would hurt the player too, is taken out of the level.)
TEST(WholeProgramDemoPickupTest, AFighterBehindAVialStillCutsThePlayer)
{
    constexpr uint32_t kLongestWaitMs = 10000;
    drevThingRec* vial = nullptr;
    uint32_t vialSerial = 0;
    uint32_t placedMs = 0;
    int cutAfterMs = -1;
    bool vialStayed = false;
    PlayLevelOne("vialfight", [&](int tick) {
        drevThingRec* player = drevPlayer_pLocalThing;
        if (tick == 5) {
            vial = FindNear("healthvial", 1.5f, 0.5f);
            drevThingRec* fighter = FindNear("fighter", 1.5f, 7.75f);
            EXPECT_TRUE(vial && fighter);
            if (!vial || !fighter)
                return true;
            vialSerial = vial->serial;
            // Only the fighter's blows count: the archer in the side room is gone.
            if (drevThingRec* archer = FindNear("archer", 4.6f, 7.95f))
                drevThing_Destroy(archer);
            const rendVector3 south = {0.0f, -1.0f, 0.0f}, north = {0.0f, 1.0f, 0.0f};
            rendMatrix_BuildFromLook(&fighter->orient, &south);
            rendMatrix_BuildFromLook(&player->orient, &north);
            fighter->orient.pos = player->orient.pos = {0.0f, 0.0f, 0.0f};
            Place(fighter, {1.5f, 7.75f, 0.3f});
            Place(vial, {1.5f, 7.51f, 0.07f});
            Place(player, {1.5f, 7.15f, 0.3f});
            player->actor.health = 100.0f;
            placedMs = drevClock.totalMs;
            return false;
        }
        if (tick < 5)
            return false;
        const uint32_t since = drevClock.totalMs - placedMs;
        if (player->actor.health < 100.0f || since > kLongestWaitMs) {
            cutAfterMs = player->actor.health < 100.0f ? (int)since : -1;
            vialStayed = IsThere(vial, vialSerial) && std::fabs(vial->position.y - 7.51f) < 0.01f;
            return true;
        }
        return false;
    });
    EXPECT_GE(cutAfterMs, 0) << "the fighter cut the player within " << kLongestWaitMs << " ms";
    EXPECT_TRUE(vialStayed) << "nobody took the vial and no blow moved it";
}

// ---- Shields -------------------------------------------------------------------------

// Level 1's shield cell taken in the secret room, then blows from the
// fighter: the shields take half of each while they last.
TEST(WholeProgramDemoShieldsTest, ShieldsInSinglePlayerTakeHalfOfEachBlowWhileTheyLast)
{
    enum : int { kShields = 60 };
    struct Blow {
        float shieldsBefore; // -1: as the cell left them
        float damage;
        float healthLost;
        float shieldsAfter;
    };
    const Blow blows[] = {
        {-1.0f, 10.0f, 5.0f, 45.0f},
        {45.0f, 7.0f, 3.5f, 41.5f},
        {3.0f, 10.0f, 7.0f, 0.0f},
        {0.0f, 10.0f, 10.0f, 0.0f},
    };
    float shieldsFromTheCell = -1.0f;
    std::vector<Blow> seen;
    PlayLevelOne("shields", [&](int tick) {
        drevThingRec* player = drevPlayer_pLocalThing;
        if (tick == 5)
            Place(player, {-1.1f, 7.75f, 1.3f}, {-1.0f, 0.0f, 0.0f}); // into the secret room's cell
        if (tick < 60)
            return false;
        if (tick == 60)
            shieldsFromTheCell = drevInventory_GetBinAmount(player, kShields);
        drevThingRec* fighter = FindNear("fighter", 1.5f, 7.75f);
        for (const Blow& b : blows) {
            if (b.shieldsBefore >= 0.0f)
                drevInventory_SetBinAmount(player, kShields, b.shieldsBefore);
            player->actor.health = 100.0f;
            drevThing_Damage(player, fighter, b.damage, DREVDAMAGE_IMPACT);
            seen.push_back({b.shieldsBefore, b.damage, 100.0f - player->actor.health,
                            drevInventory_GetBinAmount(player, kShields)});
        }
        player->actor.health = 100.0f;
        return true;
    });
    EXPECT_EQ(shieldsFromTheCell, 50.0f) << "the shield cell was picked up";
    ASSERT_EQ(seen.size(), std::size(blows));
    for (size_t i = 0; i < seen.size(); i++) {
        EXPECT_FLOAT_EQ(seen[i].healthLost, blows[i].healthLost) << "blow " << i;
        EXPECT_FLOAT_EQ(seen[i].shieldsAfter, blows[i].shieldsAfter) << "blow " << i;
    }
}

// ---- The idle camera -----------------------------------------------------------------

bool OrbitCurrent() { return drevCamera_pCurrent && drevCamera_pCurrent->type == DREVCAMERA_ORBIT; }

// The idle camera comes round; then a tap of 12 ms of a key brings the
// player's view back: a walk key, the activate key (read only as pressed)
// and a key no function is bound to.
TEST(WholeProgramDemoIdleCameraTest, AShortTapOfAnyKeyEndsTheIdleCamera)
{
    struct Tap {
        const char* key;
        int scan; // DirectInput scan code
    };
    const Tap taps[] = {{"W", 17}, {"Space", 57}, {"K", 37}};
    std::vector<std::string> ended;
    size_t next = 0;
    int tappedAt = -1;
    PlayLevelOne("idletap", [&](int tick) {
        if (next >= std::size(taps))
            return true;
        if (tappedAt < 0) {
            if (!OrbitCurrent()) {
                // Idle for nearly the half minute already.
                if (drevControl_idleMs < 29000)
                    drevControl_idleMs = 29000;
                return tick > 20000;
            }
            const uint32_t now = platClock_GetTicks();
            platInput_FakeKey(taps[next].scan, true, now - 12);
            platInput_FakeKey(taps[next].scan, false, now);
            tappedAt = tick;
            return false;
        }
        if (!OrbitCurrent()) {
            ended.push_back(taps[next].key);
        } else if (tick - tappedAt < 10) {
            return false;
        }
        next++;
        tappedAt = -1;
        return false;
    });
    EXPECT_EQ(ended, (std::vector<std::string>{"W", "Space", "K"})) << "each tap ended the idle camera";
}

// The orbit's bearing (degrees) round the player.
float OrbitBearing()
{
    const rendVector3& look = drevCamera_orbitMatrix.look;
    return std::atan2(look.y, look.x) * 57.29578f;
}

// The idle camera at places of level 1 where walls stand close: in a corner,
// against a wall, in the doorway and in the corridor. Frames are drawn two
// and three times between the engine's ticks (the clock moves 1 ms a
// reading): the orbit still turns 8 degrees a second of game time, and on
// every frame drawn the camera is inside the sector it draws from, within
// the player's sight.
TEST(WholeProgramDemoIdleCameraTest, TheOrbitTurnsWithGameTimeAndStaysInsideTheWalls)
{
    const rendVector3 spots[] = {{0.12f, 0.12f, 0.3f}, {0.5f, 0.12f, 0.3f}, {1.5f, 1.95f, 0.3f}, {1.5f, 3.0f, 0.3f}};
    int framesDrawn = 0, framesOutside = 0, engineTicks = 0;
    float turned = 0.0f, lastBearing = 0.0f;
    uint32_t orbitMs = 0, lastFrame = 0;
    size_t spot = 0;
    int spotTicks = 0;
    gClockStep = 1;
    // Every frame drawn while the orbit is current.
    static std::function<void()> gOnFrame;
    gOnFrame = [&] {
        const drevCameraRec* camera = drevCamera_pCurrent;
        const drevThingRec* player = drevPlayer_pLocalThing;
        if (!OrbitCurrent() || !player || !camera->sector)
            return;
        framesDrawn++;
        const bool inside = drevIntersect_IsSphereInSector(&camera->position, 0.0f, camera->sector) &&
                            drevSector_FindAtPos(drevMain_pCurrentWorld, &camera->position) == camera->sector;
        rendVector3 eye = camera->position;
        const bool seen =
            drevCollide_TraceSector(player->sector, &player->position, &eye, 0.0f) == camera->sector;
        framesOutside += !(inside && seen);
    };
    qxGame_frame.drawHud = [] {
        gOnFrame();
        qxGame_defaultFrame.drawHud();
    };
    bool started = false;
    PlayLevelOne("orbit", [&](int) {
        drevThingRec* player = drevPlayer_pLocalThing;
        if (!OrbitCurrent()) {
            EXPECT_FALSE(started) << "the orbit went away";
            drevControl_idleMs = 30000;
            return started;
        }
        if (!started) {
            started = true;
            lastFrame = drevMain_frameCount;
            lastBearing = OrbitBearing();
        }
        if (spotTicks == 0 && spot < std::size(spots))
            Place(player, spots[spot]);
        if (drevMain_frameCount != lastFrame) {
            engineTicks += (int)(drevMain_frameCount - lastFrame);
            lastFrame = drevMain_frameCount;
            orbitMs += (uint32_t)std::lround(drevClock.frameSecs * 1000.0f);
        }
        float step = OrbitBearing() - lastBearing;
        step = step > 180.0f ? step - 360.0f : step < -180.0f ? step + 360.0f : step;
        turned += std::fabs(step);
        lastBearing = OrbitBearing();
        if (++spotTicks >= 300) {
            spotTicks = 0;
            spot++;
        }
        return spot >= std::size(spots);
    });
    gOnFrame = nullptr;
    ASSERT_GT(engineTicks, 0);
    EXPECT_GT(framesDrawn, engineTicks * 3 / 2) << "frames were drawn more often than the engine ticked";
    EXPECT_EQ(framesOutside, 0) << "of " << framesDrawn << " frames";
    const float seconds = (float)orbitMs / 1000.0f;
    EXPECT_NEAR(turned / seconds, 8.0f, 0.5f) << "degrees a second over " << seconds << " s";
}

// ---- The intro video -----------------------------------------------------------------

// Each frame the intro shows: the picture's top-left block is the picture's
// own, not the screen's black.
TEST(WholeProgramDemoVideoTest, TheIntroShowsNoBlackCornerOnAnyFrame)
{
    int shown = -1, frames = 0, blackCorners = 0, sawIntro = 0;
    RunTheProgram("intro", true, nullptr, [&] {
        const bool playing = qxMainState_state.current == QXSTATE_INTRO_VIDEO && qxVideo_state.bOpen;
        sawIntro |= playing;
        if (!playing)
            return sawIntro && qxMainState_state.current != QXSTATE_INTRO_VIDEO;
        if (KVTVrell_state.shownFrame == shown || KVTVrell_state.shownFrame < 0)
            return false;
        shown = KVTVrell_state.shownFrame;
        tVBuffer* front = &stdDisplay_frontBuffer;
        if (!stdDisplay_VBufferLock(front))
            return false;
        const stdRect& dest = qxVideo_state.dest;
        int black = 0;
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++)
                black += front->pixels[(size_t)(dest.y + y) * front->format.pitch + dest.x + x] == 0;
        stdDisplay_VBufferUnlock(front);
        frames++;
        blackCorners += black > 0;
        return false;
    });
    EXPECT_GT(frames, 30) << "the intro's frames were shown";
    EXPECT_EQ(blackCorners, 0) << "of " << frames << " frames";
}

// ---- The load screen -----------------------------------------------------------------

// A first run's new player, then Single player and Load straight from the
// main menu: the saved game's episode shows by its title.
TEST(WholeProgramDemoLoadScreenTest, LoadFromTheMainMenuNamesTheEpisodeByItsTitle)
{
    static std::u16string line, title;
    static std::string root;
    line.clear();
    title.clear();
    gMainTestPlan = {
        {&qxGUIMain_menu,
         {[] {
              genSaveListHeader h;
              h.episode = "demo";
              h.level = "demo1.qxl";
              genCore_WriteFile(root + "/player/Ann/msav0000.qxs", genSaveList_Header(h));
              mainTest_Click(320, 220);
          }}},
        {&qxGUISingleplayer_choiceMenu, {[] { mainTest_Click(530, 110); }}},
        {&qxGUISaveLoad_menu,
         {[] {
             line = qxGUISaveLoad_aEpisodeLine;
             title = qxStrings_Get("EPISODE_DEMO");
         }}},
    };
    gMainTestDone.clear();
    for (auto& entry : gMainTestPlan)
        entry.first->idle = mainTest_PlayStep;
    RunTheProgram(
        "loadtitle", false, "5 key A\n2 key n\n2 key n\n2 key Return\n", [] { return !title.empty(); },
        [](const std::string& folder) { root = folder; });
    EXPECT_FALSE(title.empty());
    EXPECT_EQ(line, title) << "the episode line";
}

} // namespace
