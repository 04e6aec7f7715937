// The whole program on the demo data, along the road of a player who has
// finished the episode: the demo's own input script plays both levels to the
// credits; back on the main menu the player opens Load Game from Single
// player and cancels it, and starts a New game. In its first level the
// player dies three times to the blade fighter: at the door, which the
// fighter comes through once it is open, and then twice, after Use has
// started the level again, a step inside the start room. Three seconds after
// each death the line "Press Use to start the level again." must stand on
// the frame about to be shown, every pixel of its text in place, and stay on
// every frame until Use is pressed, which starts the level again.
#include "Engine/drevState.h"
#include "Gui/qxGUIMain.h"
#include "Gui/qxGUISaveLoad.h"
#include "Gui/qxGUISingleplayer.h"
#include "Net/drevSaveGame.h"
#include "World/drevStrings.h"
#include "mainTestLevelRun.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kScSpace = 44;
constexpr uint32_t kLongestWaitMs = 60000;
// How long Use waits once the line has shown: every frame until then must show it.
constexpr uint32_t kWatchMs = 2000;
constexpr int kDeaths = 3;

uint32_t gFakeMs;
uint32_t FakeClock() { return gFakeMs += 4; }

// ---- The menus after the credits ----------------------------------------------------

enum class Menus { AfterTheCredits, SinglePlayer, LoadGame, Cancelled, NewGame };

struct Road {
    bool credits = false;
    Menus menus = Menus::AfterTheCredits;
};
Road gRoad;

// One click on each screen of the road: Single player, its Load Game tab,
// Cancel, and then its New game tab.
void PlayTheMenus(stdMenuRec* menu)
{
    if (!gRoad.credits)
        return;
    struct Click {
        Menus at;
        stdMenuRec* menu;
        int x, y;
    };
    const Click clicks[] = {
        {Menus::AfterTheCredits, &qxGUIMain_menu, 320, 220},
        {Menus::SinglePlayer, &qxGUISingleplayer_choiceMenu, 530, 110},
        {Menus::LoadGame, &qxGUISaveLoad_menu, 100, 450},
        {Menus::Cancelled, &qxGUISingleplayer_choiceMenu, 295, 110},
    };
    for (const Click& c : clicks) {
        if (gRoad.menus != c.at || menu != c.menu)
            continue;
        mainTest_Click(c.x, c.y);
        gRoad.menus = (Menus)((int)c.at + 1);
        return;
    }
}

void (*gCreditsEnter)(int, int);
void CreditsEnter(int state, int previous)
{
    gRoad.credits = true;
    gCreditsEnter(state, previous);
}

// ---- The line on the frame shown ----------------------------------------------------

// Whether every pixel of the row's text stands on the back page where the
// line is drawn: centred on the screen, at its row.
bool TextOnTheBackPage(int row)
{
    const qxConsoleState& c = qxConsole_state;
    const qxConsoleLine& line = c.aLines[row];
    tVBuffer* back = qxGame_state.backBuffer;
    const tVBuffer* text = c.textBuffer;
    if (!back || !text || line.width <= 0 || !stdDisplay_VBufferLock(back))
        return false;
    const int bytes = text->format.colorFormat.bpp / 8;
    const int x0 = std::max(0, (qxGame_state.screenWidth - line.width) / 2);
    const int y0 = QXCONSOLE_TOP + row * c.lineHeight;
    bool whole = back->pixels && back->format.colorFormat.bpp == text->format.colorFormat.bpp;
    int ink = 0;
    for (int y = 0; whole && y < c.lineHeight && y0 + y < back->format.height; y++) {
        const uint8_t* from = text->pixels + (size_t)(y0 - QXCONSOLE_TOP + y) * text->format.pitch;
        const uint8_t* to = back->pixels + (size_t)(y0 + y) * back->format.pitch + (size_t)x0 * bytes;
        for (int x = 0; whole && x < line.width; x++) {
            uint32_t pixel = 0;
            memcpy(&pixel, from + (size_t)x * bytes, (size_t)bytes);
            if (pixel == c.transparent)
                continue;
            ink++;
            whole = memcmp(from + (size_t)x * bytes, to + (size_t)x * bytes, (size_t)bytes) == 0;
        }
    }
    stdDisplay_VBufferUnlock(back);
    return whole && ink > 0;
}

// ---- The deaths -----------------------------------------------------------------

struct Death {
    bool died = false;
    int lineAfterMs = -1; // from the death to the first frame showing the line; -1: never
    int framesWatched = 0;
    int framesWithoutTheLine = 0;
    bool restarted = false;
    std::string lastSave;
};

enum class Step { OpenTheDoor, Standing, Dead, GoingOn };

struct Deaths {
    std::vector<Death> seen;
    Step step = Step::OpenTheDoor;
    uint32_t sinceMs = 0; // game time when the step began: the door opened, the death, Use
    uint32_t shownMs = 0; // game time the line first showed
    bool doorOpened = false;
    int releaseFrame = -1;
    int frame = 0;
};
Deaths gDeaths;

void PressSpace()
{
    mainTest_GameKey(kScSpace, true);
    gDeaths.releaseFrame = gDeaths.frame + 2;
}

// Before the door, facing it, Space opens it; the fighter sees the player
// from the hall and comes. After the first death the player then steps back
// into the start room.
void OpenTheDoor(drevThingRec* player)
{
    if (!gDeaths.doorOpened) {
        mainTest_PlaceFacingNorth(player, player, {1.5f, 1.9f, player->position.z});
        PressSpace();
        gDeaths.doorOpened = true;
        gDeaths.sinceMs = drevClock.totalMs;
        return;
    }
    if (drevClock.totalMs - gDeaths.sinceMs < 1500)
        return;
    if (!gDeaths.seen.empty())
        mainTest_PlaceFacingNorth(player, player, {1.5f, 1.2f, player->position.z});
    gDeaths.seen.emplace_back();
    gDeaths.step = Step::Standing;
    gDeaths.sinceMs = drevClock.totalMs;
}

void WatchTheLine(Death& death)
{
    const int row = mainTest_LineRow(drevStrings_Get("PRESS_ACTIVATE_TO_RESTART"));
    const bool shown = row >= 0 && TextOnTheBackPage(row);
    const uint32_t now = drevClock.totalMs;
    if (death.lineAfterMs < 0) {
        if (shown) {
            death.lineAfterMs = (int)(now - gDeaths.sinceMs);
            death.lastSave = drevSaveGame_lastName;
            gDeaths.shownMs = now;
            return;
        }
        if (now - gDeaths.sinceMs <= kLongestWaitMs)
            return;
    } else if (now - gDeaths.shownMs < kWatchMs) {
        death.framesWatched++;
        death.framesWithoutTheLine += !shown;
        return;
    }
    // Use: the level starts again.
    PressSpace();
    gDeaths.step = Step::GoingOn;
    gDeaths.sinceMs = now;
}

// Each frame of the new game's first level, just before it is shown.
void PlayTheDeaths()
{
    if (gRoad.menus != Menus::NewGame || qxMainState_GetState() != QXSTATE_LEVEL || !mainTest_InLevel("demo1.qxl"))
        return;
    drevThingRec* player = drevPlayer_pLocalThing;
    if (!player)
        return;
    const int frame = ++gDeaths.frame;
    if (frame == gDeaths.releaseFrame)
        mainTest_GameKey(kScSpace, false);
    if (frame <= gDeaths.releaseFrame + 1)
        return;
    const bool dead = (player->flags & DREVTHING_DEAD) != 0;
    switch (gDeaths.step) {
    case Step::OpenTheDoor:
        if (dead)
            return;
        if ((int)gDeaths.seen.size() == kDeaths) {
            mainTest_CloseWindow();
            return;
        }
        OpenTheDoor(player);
        return;
    case Step::Standing:
        if (dead) {
            gDeaths.seen.back().died = true;
            gDeaths.step = Step::Dead;
            gDeaths.sinceMs = drevClock.totalMs;
        } else if (drevClock.totalMs - gDeaths.sinceMs > kLongestWaitMs) {
            mainTest_CloseWindow(); // the fighter never cut the player down
        }
        return;
    case Step::Dead:
        WatchTheLine(gDeaths.seen.back());
        return;
    case Step::GoingOn:
        if (dead) {
            if (drevClock.totalMs - gDeaths.sinceMs > kLongestWaitMs)
                mainTest_CloseWindow(); // Use never started the level again
            return;
        }
        gDeaths.seen.back().restarted = true;
        gDeaths.step = Step::OpenTheDoor;
        gDeaths.doorOpened = false;
        return;
    }
}

void PresentAfterLooking()
{
    PlayTheDeaths();
    qxGame_defaultFrame.present();
}

// ---- The run ----------------------------------------------------------------------

stdMenuRec* const kRoadMenus[] = {&qxGUIMain_menu, &qxGUISingleplayer_choiceMenu, &qxGUISaveLoad_menu};

void PlayTheRoad()
{
    gRoad = Road{};
    gDeaths = Deaths{};
    gMainTestRealWindow = false;
    drevControl_Shutdown(); // the handlers of a whole-program run before are not added a second time
    mainTestFolder folder;
    folder.Enter("restartcredits");
    platSystem_SetHeadless(true);
    platWindow_Reset();
    ASSERT_TRUE(mainTest_WriteDemoWithoutIntro(folder.root));
    setenv("VARKHOLLOW_INPUT", (folder.root + "/play.txt").c_str(), 1);
    setenv("VARKHOLLOW_TICKS", "1000000", 1);
    platClock_SetSource(FakeClock);
    qxGUIMain_Reset();
    gCreditsEnter = qxMainStateTable[QXSTATE_CREDITS].enter;
    qxMainStateTable[QXSTATE_CREDITS].enter = CreditsEnter;
    for (stdMenuRec* menu : kRoadMenus)
        menu->idle = PlayTheMenus;
    qxGame_frame.present = PresentAfterLooking;

    const std::string title = "restartcredits-" + std::to_string(getpid());
    EXPECT_EQ(stdWinApp_Main(0, 0, "", SW_SHOWNORMAL, title.c_str()), 0);

    qxGame_frame = qxGame_defaultFrame;
    for (stdMenuRec* menu : kRoadMenus)
        menu->idle = nullptr;
    qxMainStateTable[QXSTATE_CREDITS].enter = gCreditsEnter;
    mainTest_ForgetRun();
    folder.Leave();
    std::error_code ignored;
    std::filesystem::remove_all(folder.root, ignored);
}

TEST(WholeProgramRestartAfterCreditsTest, EveryDeathOfTheNextGameShowsTheLineUntilUse)
{
    PlayTheRoad();
    EXPECT_TRUE(gRoad.credits) << "the episode was played to the credits";
    ASSERT_EQ(gRoad.menus, Menus::NewGame) << "Load Game was opened and cancelled, and a New game started";
    ASSERT_EQ((int)gDeaths.seen.size(), kDeaths) << "the run ended at a death that never came";
    const char* const kWhere[kDeaths] = {"at the door", "in the start room after Use",
                                         "in the start room after Use again"};
    for (int i = 0; i < kDeaths; i++) {
        const Death& d = gDeaths.seen[i];
        SCOPED_TRACE(kWhere[i]);
        EXPECT_TRUE(d.died);
        EXPECT_GE(d.lineAfterMs, 3000) << "the line stood on the frame shown that long after the death";
        EXPECT_LE(d.lineAfterMs, 3100);
        EXPECT_GT(d.framesWatched, 10);
        EXPECT_EQ(d.framesWithoutTheLine, 0) << "of " << d.framesWatched << " frames before Use";
        EXPECT_EQ(d.lastSave, "_QXAUTO_demo1.qxs") << "the new game's own start";
        EXPECT_TRUE(d.restarted) << "Use started the level again";
    }
    EXPECT_TRUE(gBoxes.empty());
}

} // namespace
