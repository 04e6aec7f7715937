// Game start-up and shut-down: every step in the order of both lists, only
// the colour check ends start-up, the defaults, the debug output, and a
// headless run that ends on its own with a quit message.
#include "General/stdCore.h"
#include "Main/qxMain.h"
#include "Main/qxRes.h"
#include "Main/qxWin.h"
#include "Platform/platWindow.h"
#include "Win95/stdWinApp.h"
#include "Win95/stdWinUtil.h"
#include "genUi.h"
#include "mainTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> gSteps;
void RecordStep(const char* name) { gSteps.push_back(name); }

// Menu screens in the order their _Startup steps must run, between stdMenu_Startup and
// qxVideo_Startup; ExpectedStartup appends "_Startup" to each name.
const char* const kMenuScreens[] = {
    "qxGUI", "qxGUIMultiplayer", "qxGUIStartGame", "qxGUISetup", "qxGUIDisplay", "qxGUIForce", "qxGUIMain",
    "qxGUIPlayer", "qxGUISound", "qxGUIEsc", "qxGUIMap", "qxGUIKeyboard", "qxGUIJoystick", "qxGUIDialog",
    "qxGUIMouse", "qxGUIControlOptions", "qxGUIObjectives", "qxGUITally", "qxGUIMultiplayerScore",
    "qxGUIEditCharacter", "qxGUILoading", "qxGUIGeneral", "qxGUIGameplay", "qxGUISingleplayer", "qxGUICharacters",
    "qxGUISaveLoad", "qxGUIControlSets"};

// Expected order of the screens' _Shutdown steps, which is not the plain reverse of kMenuScreens;
// qxGUI's own shutdown is expected later, after qxVideo_Shutdown.
const char* const kMenuShutdowns[] = {
    "qxGUIControlSets", "qxGUISaveLoad", "qxGUICharacters", "qxGUISingleplayer", "qxGUIGameplay", "qxGUIGeneral",
    "qxGUILoading", "qxGUIControlOptions", "qxGUIMouse", "qxGUIDialog", "qxGUIJoystick", "qxGUIKeyboard", "qxGUIMap",
    "qxGUIEsc", "qxGUIForce", "qxGUIDisplay", "qxGUISetup", "qxGUIStartGame", "qxGUIMultiplayer", "qxGUIMain",
    "qxGUIPlayer", "qxGUISound", "qxGUIObjectives", "qxGUITally"};

// Builds the full list of step names qxMain_Startup should report to the spy: the fixed steps up
// to stdMenu_Startup, one step per menu screen, then the game modules ending with
// stdWinApp_SetSuspendResume.
std::vector<std::string> ExpectedStartup()
{
    std::vector<std::string> s = {"stdCore_InitDefaultHooks", "qxMain_SetDefaults", "qxMain_ParseCommandLine",
                                  "qxMain_OpenDebugOutput", "stdRegistry_Open", "stdCore_Startup", "qxRes_Startup",
                                  "qxRes_InstallHooks", "qxWin_Startup", "qxStrings_Startup",
                                  "qxWin_CheckColourDepth", "qxMain_CheckGameData", "rendCore_Startup",
                                  "stdMenu_Startup"};
    for (const char* screen : kMenuScreens)
        s.push_back(std::string(screen) + "_Startup");
    for (const char* step : {"qxVideo_Startup", "drevMain_Startup", "qxAI_Startup", "qxCog_Startup",
                             "qxBubble_Startup", "qxConsole_Startup", "qxGame_RegisterSection", "qxGame_Startup",
                             "qxGame_RegisterControls", "qxHudInv_Startup", "qxBlade_Startup", "qxCutscene_Startup",
                             "qxCredits_Startup", "qxMainState_Startup", "qxMainState_PlayIntro",
                             "stdWinApp_SetSuspendResume"})
        s.push_back(step);
    return s;
}

// Builds the step names qxMain_Shutdown should report: qxMainState first, then the screens, then
// the modules, ending with the debug output closing last.
std::vector<std::string> ExpectedShutdown()
{
    std::vector<std::string> s = {"qxMainState_Shutdown"};
    for (const char* screen : kMenuShutdowns)
        s.push_back(std::string(screen) + "_Shutdown");
    for (const char* step :
         {"stdMenu_Shutdown", "qxCog_Shutdown", "drevMain_FreeStaticWorld", "qxCredits_Shutdown",
          "qxCutscene_Shutdown", "qxBlade_Shutdown", "qxHudInv_Shutdown", "qxCutscene_Close", "qxGame_Shutdown",
          "qxGame_UnregisterSection", "qxConsole_Shutdown", "drevMain_Shutdown", "qxVideo_Shutdown",
          "qxGUI_Shutdown", "rendCore_Shutdown", "qxStrings_Shutdown", "qxWin_Shutdown", "qxRes_RemoveHooks",
          "qxRes_Shutdown", "stdCore_Shutdown", "qxMain_CloseDebugOutput"})
        s.push_back(step);
    return s;
}

// Each test runs in its own "main" folder, headless, with the step tables saved and a spy
// recording every step name into gSteps.
struct MainFixture : ::testing::Test {
    mainTestFolder folder;
    std::vector<qxMainStep> savedStartup, savedShutdown;
    void SetUp() override
    {
        folder.Enter("main");
        platSystem_SetHeadless(true);
        platWindow_Reset();
        // The step tables are copied because a test overwrites their run pointers; TearDown copies
        // them back so later tests run the real steps.
        savedStartup.assign(qxMain_aStartupSteps, qxMain_aStartupSteps + qxMain_numStartupSteps);
        savedShutdown.assign(qxMain_aShutdownSteps, qxMain_aShutdownSteps + qxMain_numShutdownSteps);
        gSteps.clear();
        qxMain_SetStepSpy(RecordStep);
    }
    void TearDown() override
    {
        // The spy is cleared first so restoring the tables and leaving the folder record nothing
        // into gSteps.
        qxMain_SetStepSpy(nullptr);
        std::copy(savedStartup.begin(), savedStartup.end(), qxMain_aStartupSteps);
        std::copy(savedShutdown.begin(), savedShutdown.end(), qxMain_aShutdownSteps);
        // Clears any game calls stdWinApp_Main may have set, and the tick limit of the headless
        // run, so neither reaches the next test.
        stdWinApp_SetGameCalls(nullptr);
        unsetenv("VARKHOLLOW_TICKS");
        folder.Leave();
        std::error_code ignored;
        std::filesystem::remove_all(folder.root, ignored); // the demo data of the headless run
    }
};

TEST_F(MainFixture, StartupAndShutdownRunEveryStepInTheirOrder)
{
    // The menu screens load their fonts, bitmaps and strings at start-up.
    ASSERT_TRUE(genUi_WriteAssets(folder.root));
    // Start-up returns 1 when it runs to the end; it needs the assets written above.
    EXPECT_EQ(qxMain_Startup(""), 1);
    EXPECT_EQ(gSteps, ExpectedStartup());
    // Start-up points the platform hook table at the game's own hooks, and qxRes_InstallHooks
    // routes file opening through the resource layer.
    EXPECT_EQ(stdPlatform_pHS, qxMain_pHooks);
    EXPECT_EQ(qxMain_pHooks->fileOpen, qxRes_FileOpen);
    gSteps.clear();
    qxMain_Shutdown();
    EXPECT_EQ(gSteps, ExpectedShutdown());
    // Shutdown's qxRes_RemoveHooks puts the core file opener back and marks the resource hooks
    // uninstalled.
    EXPECT_EQ(qxMain_pHooks->fileOpen, stdCore_FileOpen);
    EXPECT_EQ(qxRes_state.installed, 0);
}

// Results the spies return; tests set them before each start-up.
int gSpyResult;
int gColourResult;
int gSpyCalls;
int SpyModule()
{
    gSpyCalls++;
    return gSpyResult;
}
int SpyColourCheck() { return gColourResult; }

// Every step but the colour check is replaced by SpyModule, so the only step that can stop
// start-up is the real position of qxWin_CheckColourDepth.
TEST_F(MainFixture, OnlyTheColourCheckEndsStartup)
{
    for (int i = 0; i < qxMain_numStartupSteps; i++) {
        bool colour = std::string(qxMain_aStartupSteps[i].name) == "qxWin_CheckColourDepth";
        qxMain_aStartupSteps[i].run = colour ? SpyColourCheck : SpyModule;
    }
    gSpyResult = 0; // every module fails: start-up goes on
    gColourResult = 1;
    gSpyCalls = 0;
    EXPECT_EQ(qxMain_Startup(""), 1);
    // The spy records names from the table, so the list matches even though the run functions were
    // replaced.
    EXPECT_EQ(gSteps, ExpectedStartup());
    // Example: with N steps, N-1 are SpyModule, and each is called once though all return 0.
    EXPECT_EQ(gSpyCalls, qxMain_numStartupSteps - 1);

    gSteps.clear();
    // A failing colour check makes start-up return 0 at once; the last recorded name being the
    // check shows no later step ran.
    gColourResult = 0;
    EXPECT_EQ(qxMain_Startup(""), 0);
    ASSERT_FALSE(gSteps.empty());
    EXPECT_EQ(gSteps.back(), "qxWin_CheckColourDepth");
}

TEST_F(MainFixture, AFourBitDesktopEndsTheProgramWithABoxAndExitCodeOne)
{
    // The threadsafe style runs the child in a fresh process that reruns this test up to the
    // statement.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // 8 bits per pixel passes the check; the 4-bit child must instead show an ERR_NEED_256_COLOR
    // error box and exit with code 1.
    platSystem_SetDesktopBitsPerPixel(8);
    EXPECT_EQ(qxWin_CheckColourDepth(), 1);
    EXPECT_EXIT(
        {
            platSystem_SetMessageBoxHook(mainTest_PrintBox);
            platSystem_SetDesktopBitsPerPixel(4);
            qxMain_Startup("");
        },
        ::testing::ExitedWithCode(1), "BOX\\[ERROR\\|ERR_NEED_256_COLOR\\|16\\]");
}

// Started where the game's data is not (the repository, an empty folder), the
// program says in one line what is missing and where it looked, in a box too
// when a display can show one, and ends with exit code 1.
TEST_F(MainFixture, WithoutTheGameDataOneLineSaysWhatIsMissingAndWhere)
{
    GTEST_FLAG_SET(death_test_style, "fast"); // the child shares this test's folder
    const std::string line = "Varkhollow: no game data found: ui/qxstrings.uni is not in " + folder.root +
                             " nor in its resource folder. Start the program in its data folder";
    // Headless, stderr must hold exactly the one line and its newline, with no box printed after
    // it.
    EXPECT_EXIT(
        {
            platSystem_SetMessageBoxHook(mainTest_PrintBox);
            qxMain_Startup("");
        },
        ::testing::ExitedWithCode(1), "^" + line + "[^\n]*\n$")
        << "without a display: the line alone";
    // With a display, the same line is followed by a box titled Varkhollow carrying that line.
    EXPECT_EXIT(
        {
            platSystem_SetMessageBoxHook(mainTest_PrintBox);
            platSystem_SetHeadless(false);
            qxMain_Startup("");
        },
        ::testing::ExitedWithCode(1), "^" + line + "[^\n]*\nBOX\\[Varkhollow\\|" + line)
        << "on a display: the line and a box";
    // With the data there the step lets start-up go on.
    ASSERT_TRUE(genUi_WriteAssets(folder.root));
    // Runs by hand only the start-up steps the data check depends on, in their start-up order, so
    // qxMain_CheckGameData opens files through the resource hooks; they are undone in reverse.
    stdCore_InitDefaultHooks(qxMain_pHooks);
    stdCore_Startup(qxMain_pHooks);
    qxRes_Startup();
    qxRes_InstallHooks(qxMain_pHooks);
    EXPECT_EQ(qxMain_CheckGameData(), 1);
    qxRes_RemoveHooks();
    qxRes_Shutdown();
    stdCore_Shutdown();
}

TEST_F(MainFixture, DefaultsAndThePlayerOptionReset)
{
    qxMain_SetDefaults();
    EXPECT_EQ(qxMain_hostSettings.maxRank, 4);
    EXPECT_EQ(qxMain_hostSettings.timeLimit, 30);
    EXPECT_EQ(qxMain_hostSettings.scoreLimit, 100);
    EXPECT_EQ(qxMain_hostSettings.maxPlayers, 4);
    EXPECT_EQ(qxMain_hostSettings.gameFlags, 0x90);
    EXPECT_EQ(qxMain_hostSettings.tickRate, 180);
    EXPECT_EQ(qxMain_displaySettings.viewSize, 5);
    EXPECT_EQ(qxMain_displaySettings.bRGBVertex, 1);
    EXPECT_EQ(qxMain_displaySettings.geometryMode, 4);
    EXPECT_EQ(qxMain_displaySettings.lightingMode, 3);
    EXPECT_EQ(qxMain_displaySettings.textureMode, 1);
    EXPECT_FLOAT_EQ(qxMain_musicVolume, 1.0f);
    // Each field is set opposite to its reset value, so the memcmp fails if any field is left
    // untouched.
    qxMain_playerOptions = {0, 0, 1, 1, 1, 1};
    qxMain_ResetPlayerOptions();
    const qxPlayerOptions expected = {1, 1, 0, 0, 0, 0};
    EXPECT_EQ(memcmp(&qxMain_playerOptions, &expected, sizeof expected), 0);
}

// Returns the whole file as a string, or an empty string if it cannot be opened.
std::string ReadFile(const char* path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(MainFixture, TheLogKindPointsTheChannelsByVerboseLevelAtDebugLog)
{
    struct Case {
        const char* line;
        bool status, verbose;
    };
    // Dash and slash forms and upper case are all accepted; verbose 1 also routes status messages
    // to the log, verbose 2 routes verbose ones too, and errors go there at every level.
    const Case cases[] = {{"-debug log", false, false}, {"-debug log -verbose 1", true, false},
                          {"/debug LOG /verbose 2", true, true}};
    // A separate default table is kept to check that the warning channel is never redirected.
    stdPlatformHooks defaults;
    stdCore_InitDefaultHooks(&defaults);
    for (const Case& c : cases) {
        // Hooks and settings are reset each pass so one case's routing cannot carry into the next.
        stdCore_InitDefaultHooks(qxMain_pHooks);
        qxMain_SetDefaults();
        qxMain_ParseCommandLine(c.line);
        qxMain_OpenDebugOutput();
        EXPECT_EQ(qxMain_pHooks->printError, qxMain_LogPrint) << c.line;
        EXPECT_EQ(qxMain_pHooks->printStatus == qxMain_LogPrint, c.status) << c.line;
        EXPECT_EQ(qxMain_pHooks->printVerbose == qxMain_LogPrint, c.verbose) << c.line;
        EXPECT_EQ(qxMain_pHooks->printWarning, defaults.printWarning) << "the warning channel keeps its default";
        EXPECT_EQ(qxMain_LogPrint("line %d\n", 1), 2048);
        EXPECT_EQ(ReadFile("debug.log"), "line 1\n") << "flushed after every message";
        qxMain_CloseDebugOutput();
    }
}

// The whole program, which allows one copy at a time.
using WholeProgramMainTest = MainFixture;

TEST_F(WholeProgramMainTest, HeadlessRunEndsAfterTheTicksWithAQuitMessageAndExitsZero)
{
    // The whole demo data: its start-up runs without a fatal box.
    ASSERT_TRUE(genCore_RunWriters("demo", folder.root));
    // Limits the headless main loop to three ticks so the run ends without input; TearDown unsets
    // it.
    setenv("VARKHOLLOW_TICKS", "3", 1);
    // The process id keeps the window title apart from other runs.
    std::string title = "main-test-" + std::to_string(getpid());
    EXPECT_EQ(stdWinApp_Main(0, 0, "-noHUD", SW_SHOWNORMAL, title.c_str()), 0);
    // The "-noHUD" command line reached the parser.
    EXPECT_EQ(qxMain_devOptions.noHUD, 1);
    // The window is gone and the app loop is marked stopped by a quit, not still running.
    EXPECT_FALSE(platWindow_IsWindow(stdWinUtil_GetWindow()));
    EXPECT_EQ(stdWinApp_state.running, 0);
    EXPECT_EQ(stdWinApp_state.quit, 1);
    ASSERT_FALSE(gSteps.empty());
    // The last recorded step shows the whole shutdown list ran before stdWinApp_Main returned.
    EXPECT_EQ(gSteps.back(), "qxMain_CloseDebugOutput");
    EXPECT_TRUE(gBoxes.empty());
}

} // namespace
