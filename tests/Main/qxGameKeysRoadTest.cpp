// The whole program on the demo data, its first level played from a script
// of keys and mouse moves: the look keys and the mouse tilt the view up and
// down and Home levels it again; Tab shows the overlay map over the view; F9
// writes the quick save and says so; F12 held takes one screenshot; and a
// dead player who asks to go on finds no prompt over the restarted level.
#include "Engine/drevCamera.h"
#include "Gameplay/drevControl.h"
#include "Gameplay/drevOverlayMap.h"
#include "Gameplay/drevPlayer.h"
#include "Gui/qxGUIMain.h"
#include "Main/qxConsole.h"
#include "Main/qxGame.h"
#include "Main/qxMain.h"
#include "Main/qxMainState.h"
#include "Main/qxStrings.h"
#include "Platform/platClock.h"
#include "Platform/platWindow.h"
#include "Render/rendCanvas.h"
#include "Win95/stdDisplay.h"
#include "Win95/stdWinApp.h"
#include "World/drevStrings.h"
#include "World/drevThing.h"
#include "mainTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

uint32_t gFakeMs;
uint32_t FakeClock() { return gFakeMs += 4; }

// Keys by SDL scan code: 75 Page Up, 78 Page Down, 74 Home, 66 F9, 69 F12,
// 23 T, 224 left Ctrl. Ticks in a level are the game's 20 ms steps.
const char kScript[] = "5 key A\n2 key n\n2 key n\n2 key Return\n30 click 320 220\n30 key Return\n"
                       "3000 level 1\n"
                       "# Page Up for half a second, then Home; Page Down, then Home.\n"
                       "30 hold 75\n25 release 75\n10 hold 74\n40 release 74\n"
                       "10 hold 78\n25 release 78\n10 hold 74\n40 release 74\n"
                       "# The mouse pushed away, then pulled back further; then Home.\n"
                       "10 mouse 0 -60\n1 mouse 0 -60\n1 mouse 0 -60\n"
                       "20 mouse 0 70\n1 mouse 0 70\n1 mouse 0 70\n1 mouse 0 70\n1 mouse 0 70\n"
                       "20 hold 74\n40 release 74\n"
                       "# The map on and off, a quick save, F12 held a fifth of a second.\n"
                       "20 key Tab\n20 key Tab\n"
                       "20 key 66\n"
                       "20 hold 69\n10 release 69\n"
                       "# The console's kill, then Ctrl once the prompt shows.\n"
                       "20 key 23\n2 text kill\n2 key Return\n"
                       "200 key 224\n";

struct Seen {
    mainTestLookSeen look; // until the death
    bool quickSavedLine = false;
    bool died = false;
    bool restarted = false;
    int promptFramesAfterRestart = 0;
};
Seen gSeen;

bool Alive(const drevThingRec* t) { return t && !(t->flags & DREVTHING_DEAD); }

// The look and the map until the death.
void WatchingDrawHud()
{
    if (!gSeen.died)
        mainTest_NotePitch(&gSeen.look);
    mainTest_DrawHudNotingTheMap(&gSeen.look);
}

void WatchingDrawLines()
{
    gSeen.quickSavedLine |= mainTest_LineShown(qxStrings_Get("GUI_SLGAMEQUICKSAVED"));
    const drevThingRec* player = drevPlayer_pLocalThing;
    if (player && !Alive(player))
        gSeen.died = true;
    else if (gSeen.died && Alive(player))
        gSeen.restarted = true;
    if (gSeen.restarted && mainTest_LineShown(drevStrings_Get("PRESS_ACTIVATE_TO_RESTART")))
        gSeen.promptFramesAfterRestart++;
    qxGame_defaultFrame.drawLines();
}

int ScreenshotsIn(const std::string& folder)
{
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        n += entry.path().filename().string().rfind("SHOT", 0) == 0;
    return n;
}

TEST(WholeProgramGameKeysTest, LookMapQuickSaveScreenshotAndRestartAsAPlayerMeetsThem)
{
    gSeen = Seen{};
    gMainTestRealWindow = false;
    // A whole-program run earlier in this process leaves the control module
    // started with its handlers; a second start-up would add them again and
    // every key would act twice a frame.
    drevControl_Shutdown();
    mainTestFolder folder;
    folder.Enter("gamekeys");
    platSystem_SetHeadless(true);
    platWindow_Reset();
    ASSERT_TRUE(mainTest_WriteDemoWithoutIntro(folder.root));
    std::ofstream(folder.root + "/keys.txt") << kScript;
    setenv("VARKHOLLOW_INPUT", (folder.root + "/keys.txt").c_str(), 1);
    setenv("VARKHOLLOW_TICKS", "100", 1);
    platClock_SetSource(FakeClock);
    qxGUIMain_Reset();
    qxGame_frame.drawHud = WatchingDrawHud;
    qxGame_frame.drawLines = WatchingDrawLines;

    const std::string title = "gamekeys-test-" + std::to_string(getpid());
    EXPECT_EQ(stdWinApp_Main(0, 0, "", SW_SHOWNORMAL, title.c_str()), 0);

    qxGame_frame = qxGame_defaultFrame;
    mainTest_ForgetRun();
    const int shots = ScreenshotsIn(folder.root);
    std::ifstream save(folder.root + "/player/Ann/quicksave.qxs", std::ios::binary);
    unsigned char version[4] = {};
    save.read(reinterpret_cast<char*>(version), 4);
    save.close();
    folder.Leave();
    std::error_code ignored;
    std::filesystem::remove_all(folder.root, ignored);

    EXPECT_EQ(gSeen.look.pitches, "LULDLUDL") << "Page Up and the mouse pushed away look up, Page Down and the mouse "
                                         "pulled back look down, Home levels the view";
    EXPECT_GT(gSeen.look.mapFrames, 0) << "Tab showed the map";
    EXPECT_GT(gSeen.look.mostMapPixels, 200) << "the map's lines cover part of the view";
    EXPECT_EQ(gSeen.look.mostOtherPixels, 0) << "without the map the HUD leaves the view alone";
    EXPECT_FALSE(gSeen.look.mapShownAtTheEnd) << "the second Tab hid it";
    EXPECT_EQ(version[0] | version[1] << 8 | version[2] << 16 | version[3] << 24, 2006) << "F9 wrote the quick save";
    EXPECT_TRUE(gSeen.quickSavedLine) << "and said so";
    EXPECT_EQ(shots, 1) << "F12 held takes one screenshot";
    EXPECT_TRUE(gSeen.restarted) << "the dead player's Ctrl restarted the level";
    EXPECT_EQ(gSeen.promptFramesAfterRestart, 0) << "the prompt left with the old game";
    EXPECT_TRUE(gBoxes.empty());
}

} // namespace
