// The whole program without a display on the demo data: start-up, the intro,
// the title with its progress bar, the main menu's forced new player, Single
// player and New game, the loading screen and the demo story's first level,
// which loads and ticks until the run's tick bound closes the window. Input
// is pushed on the headless queue from each screen's idle tick.
#include "Engine/drevMain.h"
#include "General/stdCore.h"
#include "Gui/qxGUI.h"
#include "Gui/qxGUIDialog.h"
#include "Gui/qxGUIEditCharacter.h"
#include "Gui/qxGUIEsc.h"
#include "Gui/qxGUIForce.h"
#include "Gui/qxGUILoading.h"
#include "Gui/qxGUICharacters.h"
#include "Gui/qxGUIMain.h"
#include "Gui/qxGUIMultiplayer.h"
#include "Gui/qxGUIPlayer.h"
#include "Gui/qxGUISingleplayer.h"
#include "Gui/qxGUIStartGame.h"
#include "World/drevWorld.h"
#include "Main/qxMain.h"
#include "Main/qxMainState.h"
#include "Platform/platClock.h"
#include "Platform/platDisplay.h"
#include "Platform/platNet.h"
#include "Platform/platWindow.h"
#include "Win95/stdDisplay.h"
#include "Win95/stdWinApp.h"
#include "Win95/stdWinUtil.h"
#include "genCharacter.h"
#include "mainTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

uint32_t gFakeMs;
uint32_t FakeClock() { return gFakeMs += 3; } // every reading moves the clock on
std::vector<int> gEntered;
uint32_t gTicksAtClose;
int gVideoTicks;
int gVideoEnded;
qxMainStateSlot gSaved[QXSTATE_COUNT];
const qxMainStateCalls& gSavedCalls = qxMainState_defaultCalls;
std::map<stdMenuRec*, std::vector<void (*)()>> gSteps;
std::map<stdMenuRec*, stdMenuIdleFn> gOwnIdle;
void PlayStep(stdMenuRec* menu);

void RecordEnter(int state, int previous)
{
    gEntered.push_back(state);
    // Some screens' start-up clears their menu record or sets an idle
    // routine of its own: the steps go back on, before that routine.
    for (auto& entry : gSteps) {
        if (entry.first->idle != PlayStep)
            gOwnIdle[entry.first] = entry.first->idle;
        entry.first->idle = PlayStep;
    }
    gSaved[state].enter(state, previous);
}


enum : int { kScA = 4, kScI = 12, kScK = 14, kScN = 17, kScReturn = 40 };

// The steps each screen's idle tick plays, one per tick (gSteps), and what
// the screen showed when its first step ran.
std::map<stdMenuRec*, size_t> gNext;
std::map<stdMenuRec*, int> gDrawnPixels;
std::vector<int> gTitleBars;

int CountDrawn()
{
    tVBuffer* front = &stdDisplay_frontBuffer;
    if (!stdDisplay_VBufferLock(front))
        return 0;
    int drawn = 0;
    for (int y = 0; y < front->format.height; y++)
        for (int x = 0; x < front->format.width; x++)
            drawn += front->pixels[(size_t)y * front->format.pitch + x] != 0;
    stdDisplay_VBufferUnlock(front);
    return drawn;
}

int CountShown();

void PlayStep(stdMenuRec* menu)
{
    size_t& next = gNext[menu];
    if (next == 0)
        gDrawnPixels[menu] = CountShown();
    if (next < gSteps[menu].size())
        gSteps[menu][next++]();
    if (stdMenuIdleFn own = gOwnIdle[menu])
        own(menu);
}

// What the person sees: the window's own pixels for the real window, the
// presented page without one. The number of pixels that are not black.
int CountShown()
{
    if (!gMainTestRealWindow)
        return CountDrawn();
    static std::vector<uint32_t> pixels(640 * 480);
    if (!platDisplay_ReadWindowPixels(pixels.data(), 640, 480))
        return 0;
    int shown = 0;
    for (uint32_t p : pixels)
        shown += (p & 0xFFFFFF) != 0;
    return shown;
}

void RecordProgress(float percent)
{
    qxGUILoading_OnProgress(percent);
    if (qxGUILoading_state.open == QXGUILOADING_TITLE)
        gTitleBars.push_back(qxGUILoading_titleMenu.elements[1].value);
}

struct RoadResult {
    int exitCode = -1;
    bool madePlayer = false;
    std::string settings;
};

// What a road does besides the new player's form: the main menu's steps, the
// steps of the screens it may open, and a call on each intro video tick and
// each drawn level frame (counted from 1).
struct RoadHooks {
    std::vector<void (*)()> mainMenuSteps;
    std::map<stdMenuRec*, std::vector<void (*)()>> otherSteps;
    void (*onVideoTick)(int tick) = nullptr;
    void (*onLevelFrame)(int frame) = nullptr;
    bool intro = true; // without it the program goes straight to the title
    bool windowGUI = true; // a real window's menus stay in a window (-windowGUI)
    // Started by a lobby on the fake network: Ann hosting "Duel", or joining
    // at 127.0.0.1, with a call on each wait of the transport.
    const char* lobby = nullptr;
    platNetIdleFn onNetWait = nullptr;
};
RoadHooks gHooks;
int gLevelFrames;

// The game's idle ticks and the one on which the program began to shut down.
int gIdleTicks;
int gShutdownTick;
void CountedTick()
{
    gIdleTicks++;
    qxMainState_Tick();
}
void SpyShutdown(const char* step)
{
    if (strcmp(step, "qxMainState_Shutdown") == 0)
        gShutdownTick = gIdleTicks;
}

RoadResult RunRoad(bool real, RoadHooks hooks);

// The program on the demo data with the main menu's steps given; the new
// player "Ann" is made on the forced form first.
RoadResult RunRoad(bool real, std::vector<void (*)()> mainMenuSteps)
{
    RoadHooks hooks;
    hooks.mainMenuSteps = std::move(mainMenuSteps);
    return RunRoad(real, hooks);
}

RoadResult RunRoad(bool real, RoadHooks hooks)
{
    gHooks = hooks;
    RoadResult out;
    gMainTestRealWindow = real;
    gEntered.clear();
    gTicksAtClose = 0;
    mainTestFolder folder;
    folder.Enter("road");
    platSystem_SetHeadless(!real);
    platWindow_Reset();
    EXPECT_TRUE(genCore_RunWriters("demo", folder.root));
    if (!hooks.intro)
        std::filesystem::remove(folder.root + "/video/qxmintro.san");
    // A real window reads the clock less often per tick, so its intro takes
    // more ticks to play out.
    setenv("VARKHOLLOW_TICKS", real ? "4000" : "400", 1);
    platClock_SetSource(FakeClock);
    memcpy(gSaved, qxMainStateTable, sizeof gSaved);
    for (int s = 1; s < QXSTATE_COUNT; s++)
        if (qxMainStateTable[s].enter)
            qxMainStateTable[s].enter = RecordEnter;
    gLevelFrames = 0;
    qxMainState_calls.gameDrawFrame = [] {
        if (gHooks.onLevelFrame)
            gHooks.onLevelFrame(++gLevelFrames);
    };
    gVideoTicks = gVideoEnded = 0;
    gEntered.clear();
    gTicksAtClose = 0;
    qxMainState_calls.cutsceneTick = [] {
        gVideoTicks++;
        if (gHooks.onVideoTick)
            gHooks.onVideoTick(gVideoTicks);
        const int ended = qxMainState_defaultCalls.cutsceneTick();
        gVideoEnded += ended;
        return ended;
    };
    qxMainState_calls.closeLevel = [] {
        gTicksAtClose = drevMain_frameCount;
        drevMain_CloseLevel();
    };
    qxGUIMain_Reset();
    gSteps = {
        {&qxGUIPlayer_newMenu, {[] { mainTest_Key(kScA, "A"); }, [] { mainTest_Key(kScN, "n"); },
                                [] { mainTest_Key(kScN, "n"); }, [] { mainTest_Key(kScReturn, nullptr); }}},
        {&qxGUIMain_menu, hooks.mainMenuSteps},
        {&qxGUISingleplayer_choiceMenu, {[] { mainTest_Key(kScReturn, nullptr); }}},
    };
    for (auto& entry : hooks.otherSteps)
        gSteps[entry.first] = entry.second;
    gNext.clear();
    gOwnIdle.clear();
    gDrawnPixels.clear();
    gTitleBars.clear();
    for (auto& entry : gSteps)
        entry.first->idle = PlayStep;
    // The loading screens install their hook; this one watches it.
    qxMainState_calls.loadStaticWorld = [](const char* name) {
        drevWorld_SetLoadProgressHook(RecordProgress);
        return gSavedCalls.loadStaticWorld(name);
    };

    if (hooks.lobby) {
        setenv("VARKHOLLOW_LOBBY", hooks.lobby, 1);
        setenv("VARKHOLLOW_LOBBY_PLAYER", "Ann", 1);
        setenv("VARKHOLLOW_LOBBY_SESSION", "Duel", 1);
        setenv("VARKHOLLOW_LOBBY_ADDRESS", "127.0.0.1", 1);
        platNet_FakeEnable(true);
        platNet_FakeSetIdleHook(hooks.onNetWait, nullptr);
    }
    mainTestNoSoundDevice noSound(real);
    std::string title = "road-test-" + std::to_string(getpid());
    // A real window stays a window: Xvfb has no display modes to switch to.
    gIdleTicks = 0;
    gShutdownTick = -1;
    static const stdWinAppGameCalls counted = {qxMain_Startup, CountedTick, qxMain_Shutdown};
    stdWinApp_SetGameCalls(&counted);
    qxMain_SetStepSpy(SpyShutdown);
    out.exitCode = stdWinApp_Main(0, 0, real && hooks.windowGUI ? "-windowGUI" : "", SW_SHOWNORMAL, title.c_str());
    qxMain_SetStepSpy(nullptr);
    stdWinApp_SetGameCalls(nullptr);
    if (hooks.lobby) {
        for (const char* name :
             {"VARKHOLLOW_LOBBY", "VARKHOLLOW_LOBBY_PLAYER", "VARKHOLLOW_LOBBY_SESSION", "VARKHOLLOW_LOBBY_ADDRESS"})
            unsetenv(name);
        platNet_FakeEnable(false);
    }

    // The intro opened the display; the later tests start with none open.
    stdDisplay_ReleaseAll();
    for (auto& entry : gSteps)
        entry.first->idle = gOwnIdle[entry.first];
    memcpy(qxMainStateTable, gSaved, sizeof gSaved);
    qxMainState_calls = qxMainState_defaultCalls;
    platClock_SetSource(nullptr);
    unsetenv("VARKHOLLOW_TICKS");
    out.madePlayer = std::filesystem::exists(folder.root + "/player/Ann/Ann.plr");
    std::ifstream settings(folder.root + "/settings.ini");
    std::stringstream settingsText;
    settingsText << settings.rdbuf();
    out.settings = settingsText.str();
    folder.Leave();
    std::error_code ignored;
    std::filesystem::remove_all(folder.root, ignored);
    return out;
}

void ClickSinglePlayer() { mainTest_Click(320, 220); }

void ExpectTheWholeRoad(const RoadResult& road)
{
    EXPECT_EQ(road.exitCode, 0);
    EXPECT_TRUE(road.madePlayer) << "the forced new-player form made the player";
    EXPECT_NE(road.settings.find("Ann"), std::string::npos) << "the current player is kept for the next run";
    for (auto& entry : gSteps) {
        EXPECT_EQ(gNext[entry.first], entry.second.size()) << "every screen ran its script";
        EXPECT_GT(gDrawnPixels[entry.first], 1000) << "the screen was drawn";
    }
    ASSERT_FALSE(gTitleBars.empty());
    EXPECT_EQ(gTitleBars.front(), 5);
    EXPECT_GT(qxGUILoading_levelMenu.elements[1].value, 0) << "the level screen's bar moved";
    EXPECT_EQ(gEntered, (std::vector<int>{QXSTATE_INTRO_VIDEO, QXSTATE_TITLE, QXSTATE_MAIN_MENU, QXSTATE_LEVEL}));
    EXPECT_STREQ(qxMainState_state.target, "demo1.qxl");
    EXPECT_GT(gTicksAtClose, 5u) << "the level's world advanced";
    EXPECT_TRUE(gBoxes.empty());
    EXPECT_EQ(gVideoEnded, 1) << "the intro played to its end";
    EXPECT_GT(gVideoTicks, 36) << "one tick per frame at least";
}

TEST(WholeProgramRoadTest, FromTheTitleThroughANewPlayerAndNewGameToTheFirstLevel)
{
    ExpectTheWholeRoad(RunRoad(false, {ClickSinglePlayer}));
}

TEST(WholeProgramRoadTest, ClosingTheWindowOnTheMainMenuEndsTheProgramAndKeepsThePlayer)
{
    const RoadResult road = RunRoad(false, {mainTest_CloseWindow});
    EXPECT_EQ(road.exitCode, 0);
    EXPECT_EQ(gEntered, (std::vector<int>{QXSTATE_INTRO_VIDEO, QXSTATE_TITLE, QXSTATE_MAIN_MENU}));
    EXPECT_NE(road.settings.find("playerShortName"), std::string::npos);
    EXPECT_NE(road.settings.find("Ann"), std::string::npos);
}

// A person ends the program with the close box, SIGTERM or SIGINT, in every
// state it can be in: each goes through the normal shut-down at once (the
// settings keep the player, whose file stays) and the program returns 0.
enum EndWay { kCloseBox, kSigTerm, kSigInt };
EndWay gEndWay;
int gEndTick = -1;

void EndNow()
{
    if (gEndTick >= 0)
        return;
    gEndTick = gIdleTicks;
    switch (gEndWay) {
    case kCloseBox: mainTest_CloseWindow(); break;
    case kSigTerm: raise(SIGTERM); break;
    case kSigInt: raise(SIGINT); break;
    }
}

void PressEscape() { mainTest_Key(41, nullptr); }

struct EndCase {
    const char* where;
    int state; // the state the program was in when it began to shut down
    bool player; // the new player was made before
    RoadHooks hooks;
};

std::vector<EndCase> EndCases()
{
    RoadHooks video;
    video.mainMenuSteps = {ClickSinglePlayer};
    video.onVideoTick = [](int tick) {
        if (tick == 5)
            EndNow();
    };
    RoadHooks menu;
    menu.intro = false;
    menu.mainMenuSteps = {EndNow};
    RoadHooks dialog;
    dialog.intro = false;
    dialog.mainMenuSteps = {PressEscape}; // the main menu's Escape is its quit, which asks first
    dialog.otherSteps[&qxGUIDialog_yesNoMenu] = {EndNow};
    RoadHooks level;
    level.intro = false;
    level.mainMenuSteps = {ClickSinglePlayer};
    level.onLevelFrame = [](int frame) {
        if (frame == 5)
            EndNow();
    };
    RoadHooks escape = level;
    escape.onLevelFrame = [](int frame) {
        if (frame == 5)
            PressEscape();
    };
    escape.otherSteps[&qxGUIEsc_menu] = {EndNow};
    // Change Player's list: the quit's Cancel once read the player file
    // after the shut-down and asked for a click on a box of raw keys.
    RoadHooks changePlayer;
    changePlayer.intro = false;
    changePlayer.mainMenuSteps = {[] { mainTest_Click(95, 410); }};
    changePlayer.otherSteps[&qxGUIPlayer_chooseMenu] = {EndNow};
    return {{"intro video", QXSTATE_INTRO_VIDEO, false, video},
            {"main menu", QXSTATE_MAIN_MENU, true, menu},
            {"quit dialog", QXSTATE_MAIN_MENU, true, dialog},
            {"change player", QXSTATE_MAIN_MENU, true, changePlayer},
            {"level", QXSTATE_LEVEL, true, level},
            {"escape menu", QXSTATE_ESCAPE_MENU, true, escape}};
}

TEST(WholeProgramEndTest, TheCloseBoxSigtermAndSigintEndEveryStateTheNormalWay)
{
    for (const EndCase& c : EndCases()) {
        for (EndWay way : {kCloseBox, kSigTerm, kSigInt}) {
            const std::string what = std::string(c.where) + (way == kCloseBox ? ", close box" : way == kSigTerm ? ", SIGTERM" : ", SIGINT");
            gEndWay = way;
            gEndTick = -1;
            const RoadResult road = RunRoad(false, c.hooks);
            EXPECT_EQ(road.exitCode, 0) << what;
            ASSERT_GE(gEndTick, 0) << what << ": the program never got there";
            EXPECT_EQ(gEntered.back(), c.state) << what;
            EXPECT_GE(gShutdownTick, gEndTick) << what;
            EXPECT_LE(gShutdownTick - gEndTick, 1) << what << ": the shut-down began at once";
            EXPECT_FALSE(road.settings.empty()) << what << ": the settings were written";
            EXPECT_EQ(road.madePlayer, c.player) << what;
            EXPECT_TRUE(gBoxes.empty()) << what << ": a box waits for a click: " << gBoxes.front().text;
            if (c.player) {
                EXPECT_NE(road.settings.find("Ann"), std::string::npos) << what << ": the player is kept";
            }
        }
    }
}

// A quit while a screen of the lobby host's road is up ends the road there:
// no later screen of it runs on what the shut-down has freed (the main menu
// once went on to the host's settings after the forced player form, the
// character choice's "no character" box on to the new-character form), and
// the program ends the normal way. The way the quit comes does not matter
// here (the test above runs each way), so each case takes one.
int gLobbyScreensAfterEnd;
int CountedHostSettings(qxHostSettings* settings)
{
    gLobbyScreensAfterEnd += gEndTick >= 0;
    return qxGUIMultiplayer_defaultCalls.hostSettings(settings);
}
int CountedChooseCharacter(qxCharacterRec* character, const char* episode, const char* level, int minRank,
                           int maxRank, int rankLimited)
{
    gLobbyScreensAfterEnd += gEndTick >= 0;
    return qxGUIMultiplayer_defaultCalls.chooseCharacter(character, episode, level, minRank, maxRank, rankLimited);
}

// Confirms the host's settings with a character of Ann's on the list first:
// personality 2 at rank 7, what a game of personalities admits.
void ConfirmWithACharacter()
{
    genCharacterSpec spec;
    spec.levels[1] = 7.0f;
    genCore_WriteFile("player/Ann/fighter.mpc", genCharacter_Scramble("fighter.mpc", genCharacter_MpcText(spec)));
    mainTest_Key(kScReturn, nullptr);
}

TEST(WholeProgramEndTest, AQuitOnTheLobbyHostsRoadShowsNoFurtherScreen)
{
    const auto confirm = [] { mainTest_Key(kScReturn, nullptr); };
    const auto clickNew = [] { mainTest_Click(192, 450); };
    const auto clickAdvanced = [] { mainTest_Click(320, 450); };
    const auto clickPowers = [] { mainTest_Click(375, 450); };
    struct Case {
        const char* where;
        EndWay way;
        bool player;
        std::map<stdMenuRec*, std::vector<void (*)()>> steps;
    } cases[] = {
        {"forced player form", kSigTerm, false, {{&qxGUIPlayer_newMenu, {EndNow}}}},
        {"host settings", kSigInt, true, {{&qxGUIStartGame_menu, {EndNow}}}},
        {"host's advanced settings", kSigTerm, true,
         {{&qxGUIStartGame_menu, {clickAdvanced}}, {&qxGUIStartGame_advancedMenu, {EndNow}}}},
        {"no character box", kCloseBox, true,
         {{&qxGUIStartGame_menu, {confirm}}, {&qxGUIDialog_messageMenu, {EndNow}}}},
        {"new character form", kCloseBox, true,
         {{&qxGUIStartGame_menu, {confirm}},
          {&qxGUIDialog_messageMenu, {confirm}},
          {&qxGUICharacters_newMenu, {EndNow}}}},
        {"new character's powers", kSigInt, true,
         {{&qxGUIStartGame_menu, {confirm}},
          {&qxGUIDialog_messageMenu, {confirm}},
          {&qxGUICharacters_newMenu,
           {[] { mainTest_Click(420, 190); }, [] { mainTest_Key(kScK, "K"); }, [] { mainTest_Key(kScI, "i"); },
            confirm}},
          {&qxGUIEditCharacter_menu, {clickPowers}},
          {&qxGUIForce_menu, {EndNow}}}},
        {"new character form over the list", kCloseBox, true,
         {{&qxGUIStartGame_menu, {ConfirmWithACharacter}},
          {&qxGUICharacters_chooseMenu, {clickNew}},
          {&qxGUICharacters_newMenu, {EndNow}}}},
    };
    qxGUIMultiplayer_calls.hostSettings = CountedHostSettings;
    qxGUIMultiplayer_calls.chooseCharacter = CountedChooseCharacter;
    for (const Case& c : cases) {
        RoadHooks hooks;
        hooks.intro = false;
        hooks.lobby = "host";
        hooks.otherSteps = c.steps;
        gEndWay = c.way;
        gEndTick = -1;
        gLobbyScreensAfterEnd = 0;
        const RoadResult road = RunRoad(false, hooks);
        EXPECT_EQ(road.exitCode, 0) << c.where;
        ASSERT_GE(gEndTick, 0) << c.where << ": the program never got there";
        EXPECT_EQ(gEntered.back(), QXSTATE_MAIN_MENU) << c.where;
        EXPECT_EQ(gLobbyScreensAfterEnd, 0) << c.where;
        EXPECT_LE(gShutdownTick - gEndTick, 1) << c.where << ": the shut-down began at once";
        EXPECT_FALSE(road.settings.empty()) << c.where << ": the settings were written";
        EXPECT_EQ(road.madePlayer, c.player) << c.where;
    }
    qxGUIMultiplayer_calls = qxGUIMultiplayer_defaultCalls;
}

// A quit while the lobby's joiner searches for a host that does not answer
// ends the search at once and the program the normal way, before any screen.
int gNetWaits, gNetWaitsAfterEnd;
void EndOnTheThirdNetWait(void*)
{
    gNetWaitsAfterEnd += gEndTick >= 0;
    if (++gNetWaits == 3)
        EndNow();
}

TEST(WholeProgramEndTest, AQuitWhileTheLobbysJoinSearchesEndsTheProgramAtOnce)
{
    for (EndWay way : {kCloseBox, kSigTerm, kSigInt}) {
        RoadHooks hooks;
        hooks.intro = false;
        hooks.lobby = "join";
        hooks.onNetWait = EndOnTheThirdNetWait;
        gEndWay = way;
        gEndTick = -1;
        gNetWaits = gNetWaitsAfterEnd = 0;
        const RoadResult road = RunRoad(false, hooks);
        EXPECT_EQ(road.exitCode, 0) << way;
        ASSERT_GE(gEndTick, 0) << way << ": the search never began";
        EXPECT_EQ(gNetWaitsAfterEnd, 0) << way << ": the search ended at once";
        EXPECT_TRUE(gEntered.empty()) << way << ": no screen came";
        EXPECT_GE(gShutdownTick, 0) << way << ": the normal shut-down ran";
        EXPECT_FALSE(road.settings.empty()) << way << ": the settings were written";
    }
}

// The same road in a real window, with SDL events (run under xvfb-run).
TEST(WholeProgramRoadXvfbTest, FromTheTitleToTheFirstLevelInARealWindow)
{
    if (mainTest_NoDisplay())
        GTEST_SKIP() << "no DISPLAY; run under xvfb-run";
    ExpectTheWholeRoad(RunRoad(true, {ClickSinglePlayer}));
}

// With the default settings the menus, a level and the menu after it show
// the same way: one window covering the screen, which never changes size.
std::vector<std::pair<int, int>> gWindowSizes;
void RecordWindowSize()
{
    int width = 0, height = 0;
    SDL_GetWindowSize(platWindow_GetSdlWindow(), &width, &height);
    gWindowSizes.push_back({width, height});
}

TEST(WholeProgramRoadXvfbTest, MenusALevelAndTheMenuAfterItKeepOneWindowSize)
{
    if (mainTest_NoDisplay())
        GTEST_SKIP() << "no DISPLAY; run under xvfb-run";
    gWindowSizes.clear();
    RoadHooks hooks;
    hooks.intro = false;
    hooks.windowGUI = false;
    hooks.mainMenuSteps = {[] {
                               RecordWindowSize();
                               ClickSinglePlayer();
                           },
                           [] {
                               RecordWindowSize();
                               mainTest_CloseWindow();
                           }};
    hooks.onLevelFrame = [](int frame) {
        if (frame == 5) {
            RecordWindowSize();
            PressEscape();
        }
    };
    hooks.otherSteps[&qxGUIEsc_menu] = {[] { mainTest_Click(520, 440); }};
    hooks.otherSteps[&qxGUIDialog_yesNoMenu] = {[] { mainTest_Key(kScReturn, nullptr); }};
    const RoadResult road = RunRoad(true, hooks);
    EXPECT_EQ(road.exitCode, 0);
    SDL_DisplayMode desktop {};
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
    const std::pair<int, int> screen {desktop.w, desktop.h};
    EXPECT_EQ(gWindowSizes, (std::vector<std::pair<int, int>> {screen, screen, screen}))
        << "main menu, level, main menu after the level";
}

TEST(WholeProgramRoadXvfbTest, ClosingTheRealWindowOnTheMainMenuExitsZero)
{
    if (mainTest_NoDisplay())
        GTEST_SKIP() << "no DISPLAY; run under xvfb-run";
    const RoadResult road = RunRoad(true, {mainTest_CloseWindow});
    EXPECT_EQ(road.exitCode, 0);
    EXPECT_NE(road.settings.find("playerShortName"), std::string::npos);
}

} // namespace

