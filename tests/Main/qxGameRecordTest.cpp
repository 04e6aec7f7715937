// The whole program without a display on the demo data, recording: the first
// drawn frame of the demo level is written as SHOT0000.PCX with the level in
// the view and both status panels in the bottom corners.
#include "Gui/qxGUIMain.h"
#include "Main/qxGame.h"
#include "Main/qxMain.h"
#include "Main/qxMainState.h"
#include "Platform/platClock.h"
#include "Platform/platWindow.h"
#include "Win95/stdWinApp.h"
#include "genDemoUi.h"
#include "mainTestSupport.h"
#include "pcxTestRead.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

uint32_t gFakeMs;
uint32_t FakeClock() { return gFakeMs += 3; }

TEST(WholeProgramRecordTest, ARecordedRunWritesTheLevelAndBothStatusPanels)
{
    mainTestFolder folder;
    folder.Enter("record");
    platSystem_SetHeadless(true);
    platWindow_Reset();
    ASSERT_TRUE(mainTest_WriteDemoWithoutIntro(folder.root));
    const mainTestRoadScript road(folder.root);
    setenv("VARKHOLLOW_TICKS", "30", 1);
    platClock_SetSource(FakeClock);
    qxGUIMain_Reset();
    qxGame_state.screenshotCounter = 0; // an earlier recorded run in this process counted on

    std::string title = "record-test-" + std::to_string(getpid());
    EXPECT_EQ(stdWinApp_Main(0, 0, "-record", SW_SHOWNORMAL, title.c_str()), 0);

    platClock_SetSource(nullptr);
    unsetenv("VARKHOLLOW_TICKS");
    qxMain_devOptions = qxDevOptions{};
    qxMainState_state = qxMainStateRec{}; // a later run in this process starts afresh
    const Picture shot = ReadPcx8(folder.root + "/SHOT0000.PCX");
    folder.Leave();
    std::error_code ignored;
    std::filesystem::remove_all(folder.root, ignored);

    ASSERT_EQ(shot.width, 640);
    ASSERT_EQ(shot.height, 480);
    const uint8_t kPanelBorder = genDemo_PanelEdge(); // the demo panels' frame
    EXPECT_EQ(shot.At(0, 479), kPanelBorder) << "left panel";
    EXPECT_EQ(shot.At(639, 479), kPanelBorder) << "right panel";
    // The demo's textures are shades of a few ramps, so a lit frame shows a
    // handful of entries, and none is the black outside the view.
    std::set<uint8_t> inView;
    for (int y = 120; y < 340; y += 3)
        for (int x = 100; x < 540; x += 3)
            inView.insert(shot.At(x, y));
    EXPECT_GT(inView.size(), 4u) << "the level's walls and floor fill the view";
    EXPECT_EQ(inView.count(0), 0u) << "nothing in the view is left undrawn";
}

} // namespace
