// The game view's placement tables, frame order, game keys and screenshot
// names; the message lines on a fake clock; the HUD's numbers and bars.
#include "Cog/drevCog.h"
#include "Gameplay/drevConsole.h"
#include "Gameplay/drevControl.h"
#include "Gameplay/drevPlayer.h"
#include "Main/qxConsole.h"
#include "Main/qxGame.h"
#include "Main/qxHud.h"
#include "Main/qxMain.h"
#include "Main/qxStrings.h"
#include "Net/drevSaveGame.h"
#include "Platform/platClock.h"
#include "World/drevThing.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// Each case builds the view-size table for its screen, picks one entry and checks the inclusive
// rectangle it gives. At 640x480, size 0 spans 240..399 by 112..231, which is 160 by 120 pixels,
// and size 5 spans 90..549 by 0..344, which is 460 by 345. Only sizes 9 and 10 cover the whole
// screen and set full.
TEST(GameViewTest, ViewRectanglesAt640x480And320x200)
{
    struct Want {
        int left, top, right, bottom, full;
    };
    struct Case {
        int w, h, size;
        Want want;
    };
    // Edges are inclusive, so widths are right - left + 1. Size 8 at 640x480 is 20..619 by
    // 15..464, which is 600 by 450. Size 0 at 320x200 is 120..199 by 47..96, which is 80 by 50.
    const Case cases[] = {
        {640, 480, 0, {240, 112, 399, 231, 0}},   {640, 480, 5, {90, 0, 549, 344, 0}},
        {640, 480, 8, {20, 15, 619, 464, 0}},     {640, 480, 9, {0, 0, 639, 479, 1}},
        {640, 480, 10, {0, 0, 639, 479, 1}},      {320, 200, 0, {120, 47, 199, 96, 0}},
        {320, 200, 9, {0, 0, 319, 199, 1}},       {320, 200, 10, {0, 0, 319, 199, 1}},
    };
    // The table is recomputed for each case's screen before an entry is taken, so no entry
    // computed for another resolution is ever read.
    for (const Case& c : cases) {
        qxGameViewSize sizes[QXGAME_NUM_VIEW_SIZES];
        qxGame_ComputeViewSizes(c.w, c.h, sizes);
        const qxGameViewRect r = qxGame_ViewRectOf(sizes[c.size], c.w, c.h);
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " size " + std::to_string(c.size));
        EXPECT_EQ(r.left, c.want.left);
        EXPECT_EQ(r.top, c.want.top);
        EXPECT_EQ(r.right, c.want.right);
        EXPECT_EQ(r.bottom, c.want.bottom);
        EXPECT_EQ(r.full, c.want.full);
        // centerX is always half the screen width, 320 at 640, even where the rectangle's own
        // middle is 319.5, as with 240..399 or 90..549.
        EXPECT_EQ(r.centerX, c.w / 2.0f);
    }
}

// The names of the frame steps, in the order they ran. The frame-order test and NoteLocked both
// fill it.
std::vector<std::string> gSteps;
// The lambda captures nothing, so it converts to a plain function pointer and fits a slot of
// qxGameFrameCalls.
#define STEP(name) [] { gSteps.push_back(name); }

// DrawFrame runs the same twelve steps before the overlays and the same five after. Only the
// overlay steps in between depend on the local player's typeFlags.
TEST(GameViewTest, AFrameRunsItsStepsInOrderAndTheTypeFlagsChooseTheOverlay)
{
    // Aggregate initialisation fills the slots in the order the struct declares them. Each spy's
    // name must therefore sit at its own slot's place, or the recorded order would name the wrong
    // steps.
    const qxGameFrameCalls spies = {
        STEP("clear"),  STEP("eraseLines"), STEP("eraseIcons"), STEP("eraseHud"),  STEP("eraseSight"),
        STEP("eraseScreen"), STEP("palette"), STEP("start"), STEP("world"), STEP("pov"), STEP("end"), STEP("stats"),
        STEP("sight"), STEP("screen"), STEP("hud"), STEP("lines"), STEP("icons"), STEP("overlay"), STEP("shot"),
        STEP("present"),
    };
    // qxGame_frame is the global table DrawFrame calls through. It is put back to
    // qxGame_defaultFrame at the end of the test.
    qxGame_frame = spies;
    drevThingRec thing{};
    // DrawFrame reads the overlay flags from the local player's thing. The pointer names a local
    // of this test, so it is cleared before the test returns.
    drevPlayer_pLocalThing = &thing;
    const std::vector<std::string> before = {"clear", "eraseLines", "eraseIcons", "eraseHud", "eraseSight",
                                             "eraseScreen", "palette", "start", "world", "pov", "end", "stats"};
    const std::vector<std::string> after = {"lines", "icons", "overlay", "shot", "present"};
    // 0 draws only the HUD. 0x20000000 adds the sight before it. 0x80000000 draws the screen
    // overlay in place of the HUD. 0xA0000000 combines both bits and gives sight then screen.
    // 0x800000 alone draws no overlay. With 0x80800000 the screen overlay still shows, while the
    // 0x800000 bit keeps the HUD off.
    const struct {
        uint32_t typeFlags;
        std::vector<std::string> overlays;
    } cases[] = {
        {0, {"hud"}},
        {0x20000000, {"sight", "hud"}},
        {0x80000000, {"screen"}},
        {0xA0000000, {"sight", "screen"}},
        {0x800000, {}},
        {0x80800000, {"screen"}},
    };
    for (const auto& c : cases) {
        thing.typeFlags = c.typeFlags;
        gSteps.clear();
        qxGame_DrawFrame();
        // The expected order is the fixed twelve-step start, then this case's overlays, then the
        // fixed five-step end.
        std::vector<std::string> want = before;
        want.insert(want.end(), c.overlays.begin(), c.overlays.end());
        want.insert(want.end(), after.begin(), after.end());
        // std::hex makes the failure message print the flags as they are written in the cases.
        EXPECT_EQ(gSteps, want) << std::hex << c.typeFlags;
    }
    qxGame_frame = qxGame_defaultFrame;
    drevPlayer_pLocalThing = nullptr;
}

TEST(HudMarksTest, CrosshairPointsAndTargetRadii)
{
    int lines[4][4];
    // Each row is one arm as x1, y1, x2, y2: left, right, up, down. At 640x480 the marks sit 2
    // pixels right and below the given centre (320, 240). The left arm runs from 322 - 18 = 304 to
    // 322 - 6 = 316.
    qxHud_CrosshairLines(640, 480, 320.0f, 240.0f, lines);
    // s = 1, t = 1: centre (322, 242), arms from 6 to 18 pixels out.
    const int want[4][4] = {{304, 242, 316, 242}, {328, 242, 340, 242}, {322, 224, 322, 236}, {322, 248, 322, 260}};
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            EXPECT_EQ(lines[i][j], want[i][j]) << i << "," << j;
    // At 320x200 the marks scale by half. The centre moves by 1 to (161, 73), and the left arm's
    // outer end is 9 pixels out instead of 18, at 152.
    qxHud_CrosshairLines(320, 200, 160.0f, 72.0f, lines);
    EXPECT_EQ(lines[0][0], 161 - 9) << "half the screen: half the arm";
    EXPECT_EQ(lines[0][1], 73);

    float radii[3];
    // The three radii are 20 times the sine of 90, 70 and 50 degrees, about 20.0, 18.79 and 15.32.
    qxHud_TargetRadii(0.45f, radii); // 90 degrees for the first circle
    EXPECT_NEAR(radii[0], 20.0f, 1e-3f);
    EXPECT_NEAR(radii[1], 20.0f * std::sin(70.0f * 3.14159265f / 180.0f), 1e-3f);
    EXPECT_NEAR(radii[2], 20.0f * std::sin(50.0f * 3.14159265f / 180.0f), 1e-3f);
}

// ---- Keys -------------------------------------------------------------------------

std::map<int, int> gPresses;
// The values the handler sent as player-action events, in the order sent.
std::vector<float> gAsked;
// The value the action spy refuses, returning 0. -1 matches none of the values these tests send.
float gRefused = -1.0f;

// The member initialisers run before the constructor body. The original hooks and display settings
// are therefore captured before the body replaces them, and the destructor puts them back.
struct KeyRig {
    decltype(drevControl_calls.readKey) read = drevControl_calls.readKey;
    decltype(drevCog_calls.sendPlayerAction) action = drevCog_calls.sendPlayerAction;
    qxDisplaySettings settings = qxMain_displaySettings;
    drevThingRec thing{};
    KeyRig()
    {
        gPresses.clear();
        gAsked.clear();
        gRefused = -1.0f;
        // The spy reports the presses queued for a function and then zeroes them, so each queued
        // press is read once. gPresses[function] adds a zero entry for a function no test queued.
        drevControl_calls.readKey = [](int function, int* count) {
            *count = gPresses[function];
            gPresses[function] = 0;
            return *count > 0 ? 1 : 0;
        };
        // Every event must be the game-key event. The spy returns 0 only for the value matching
        // gRefused, so a test can make the handler's script call refuse one key.
        drevCog_calls.sendPlayerAction = [](int event, int, float value) {
            EXPECT_EQ(event, QXGAME_KEY_EVENT);
            gAsked.push_back(value);
            return value == gRefused ? 0 : 1;
        };
        // The console starts empty, so numLines counts only the lines this test's keys print.
        qxConsole_state = qxConsoleState{};
    }
    ~KeyRig()
    {
        drevControl_calls.readKey = read;
        drevCog_calls.sendPlayerAction = action;
        qxMain_displaySettings = settings;
        qxConsole_state = qxConsoleState{};
    }
};

// Gamma at 9 with one press wraps to 0 and prints one line. Increase at view size 10 leaves the
// size at 10 but still prints its line, two lines in all.
TEST(GameKeyTest, GammaWrapsAfterNineAndIncreaseAtTenStillShowsItsLine)
{
    KeyRig rig;
    qxMain_displaySettings.gammaLevel = 9;
    gPresses[DREVCONTROL_GAMMA] = 1;
    // The thing is zeroed and 0.02 is the frame time the handler is given.
    qxGame_KeyHandler(&rig.thing, 0.02f);
    EXPECT_EQ(qxMain_displaySettings.gammaLevel, 0);
    EXPECT_EQ(qxConsole_state.numLines, 1);

    qxMain_displaySettings.viewSize = 10;
    gPresses[DREVCONTROL_INCREASE] = 1;
    qxGame_KeyHandler(&rig.thing, 0.02f);
    EXPECT_EQ(qxMain_displaySettings.viewSize, 10);
    EXPECT_EQ(qxConsole_state.numLines, 2) << "the size message is shown even when nothing changed";
}

// The quick save's line says what happened: done only when the file was
// written, else which file was not. A running level saves; a multiplayer
// session neither saves nor says anything.
TEST(GameKeyTest, TheQuickSaveLineSaysWhetherTheFileWasWritten)
{
    KeyRig rig;
    const auto request = drevSaveGame_calls.requestSave;
    const auto process = drevSaveGame_calls.processPending;
    const auto print = drevConsole_calls.printWide;
    // Both game-state words are changed per case and restored when the test ends.
    const uint32_t state = drevGameState[DREVGAME_STATE], session = drevGameState[DREVGAME_SESSION];
    // These are statics because the capture-less lambdas that stand in for the save calls can read
    // statics but cannot capture locals.
    static int requested, processed, requests;
    static std::vector<std::u16string> lines;
    // Every wide line the console would print is collected here, so the test can read the quick
    // save's message.
    drevConsole_calls.printWide = [](const char16_t* text) { lines.push_back(text); };
    // requested and processed are what requestSave and processPending return. lines is both the
    // number of save requests and the number of lines printed. A refused request and an
    // unprocessed save each name the file. A multiplayer session asks nothing and prints nothing.
    const struct {
        const char* name;
        uint32_t session;
        int requested, processed;
        int lines;
        bool saved;
    } cases[] = {
        {"written", 0, 1, 1, 1, true},
        {"refused", 0, 0, 1, 1, false},
        {"not written", 0, 1, 0, 1, false},
        {"in a multiplayer session", DREVGAME_MULTIPLAYER, 1, 1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        drevGameState[DREVGAME_STATE] = DREVGAME_RUNNING;
        drevGameState[DREVGAME_SESSION] = c.session;
        requested = c.requested;
        processed = c.processed;
        requests = 0;
        // The comma expression counts the call and then returns the case's answer.
        drevSaveGame_calls.requestSave = [](const char*, int, int, const char16_t*) { return requests++, requested; };
        drevSaveGame_calls.processPending = [] { return processed; };
        lines.clear();
        gPresses[DREVCONTROL_GAMESAVE] = 1;
        qxGame_KeyHandler(&rig.thing, 0.02f);
        EXPECT_EQ(requests, c.lines);
        ASSERT_EQ(lines.size(), (size_t)c.lines);
        if (lines.empty())
            continue;
        const std::u16string& line = lines[0];
        // A line that reports a written save is exactly the quick-saved string. Either failure
        // instead carries the file name quicksave.qxs, and no case has both.
        EXPECT_EQ(line == qxStrings_Get("GUI_SLGAMEQUICKSAVED"), c.saved);
        EXPECT_EQ(line.find(u"quicksave.qxs") != std::u16string::npos, !c.saved);
    }
    drevGameState[DREVGAME_STATE] = state;
    drevGameState[DREVGAME_SESSION] = session;
    drevSaveGame_calls.requestSave = request;
    drevSaveGame_calls.processPending = process;
    drevConsole_calls.printWide = print;
}

// A game key acts on each press, not on every frame it is held: F12 and the
// score key held through three frames each ask once.
TEST(GameKeyTest, AHeldKeyActsOnceForItsPress)
{
    KeyRig rig;
    // This is a static so the capture-less readKey lambda can read the frame number.
    static int frame;
    // Screenshot and score keys read as down on all three frames, but only frame 0 counts a press.
    // The handler must act on the press count and not on the down state, or it would send three
    // events per key.
    drevControl_calls.readKey = [](int function, int* count) {
        const bool held = function == DREVCONTROL_SCREENSHOT || function == DREVCONTROL_TALLY;
        *count = held && frame == 0 ? 1 : 0;
        return held ? 1 : 0;
    };
    // The screenshot event is refused, so no shot file is written into the working folder.
    gRefused = 6.0f; // the script's answer keeps the shot from being written
    for (frame = 0; frame < 3; frame++)
        qxGame_KeyHandler(&rig.thing, 0.02f);
    // The screenshot's value 6 comes before the score list's 5, one of each for the three frames
    // the keys were held.
    EXPECT_EQ(gAsked, (std::vector<float>{6.0f, 5.0f})) << "one screenshot event and one score-list event";
}

// Even when the script refuses the screenshot event, nothing is written: the counter stays where
// it was and no console line appears.
TEST(GameKeyTest, ARefusedScreenshotEventTakesNoShot)
{
    KeyRig rig;
    // The test works in its own folder, named by the process id, so any shot file that was written
    // would land there. The old working folder is restored and the new one removed at the end.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qxshot-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    gRefused = 6.0f;
    gPresses[DREVCONTROL_SCREENSHOT] = 1;
    const int before = qxGame_state.screenshotCounter;
    qxGame_KeyHandler(&rig.thing, 0.02f);
    EXPECT_EQ(gAsked, (std::vector<float>{6.0f}));
    EXPECT_EQ(qxGame_state.screenshotCounter, before);
    EXPECT_EQ(qxConsole_state.numLines, 0);
    std::filesystem::current_path(cwd);
    std::filesystem::remove_all(dir);
}

TEST(GameScreenshotTest, NamesSkipTakenFilesAndStopAfter9999)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qxname-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    stdPlatformHooks* hooks = qxMain_pHooks;
    qxMain_pHooks = nullptr;
    // These create two empty files that take the first two names.
    for (const char* taken : {"SHOT0000.PCX", "SHOT0001.PCX"})
        fclose(fopen(taken, "wb"));
    int counter = 0;
    char name[32];
    // Starting from counter 0, the call passes over the taken SHOT0000 and SHOT0001, names
    // SHOT0002.PCX, and leaves the counter at 3, one past the name it gave.
    ASSERT_EQ(qxGame_NextShotName(&counter, "PCX", name, sizeof name), 1);
    EXPECT_STREQ(name, "SHOT0002.PCX");
    EXPECT_EQ(counter, 3);
    // With the counter at QXGAME_MAX_SHOT and SHOT9999.PCX already present, the call returns 0 and
    // gives no name.
    counter = QXGAME_MAX_SHOT;
    fclose(fopen("SHOT9999.PCX", "wb"));
    EXPECT_EQ(qxGame_NextShotName(&counter, "PCX", name, sizeof name), 0) << "no name left: nothing is overwritten";
    qxMain_pHooks = hooks;
    std::filesystem::current_path(cwd);
    std::filesystem::remove_all(dir);
}

// ---- Message lines ----------------------------------------------------------------

uint32_t gNow;
// Time stays still until a test sets gNow.
uint32_t FakeNow() { return gNow; }

// Each test starts at 1000 ms with an empty console. The target has no page, and these tests read
// only qxConsole_state.
struct LinesRig {
    LinesRig()
    {
        qxConsole_state = qxConsoleState{};
        gNow = 1000;
        platClock_SetSource(FakeNow);
        qxConsole_calls.getTarget = [] { return qxConsoleTarget{nullptr, 640, 0, 100, 0}; };
    }
    ~LinesRig()
    {
        qxConsole_calls.getTarget = qxConsole_defaultTarget;
        platClock_SetSource(nullptr);
        qxConsole_state = qxConsoleState{};
    }
};

std::u16string TextOf(int slot) { return qxConsole_state.aLines[slot].text; }

// The permanent stats line holds slot 0, leaving four slots for ordinary lines. Printing a to e
// pushes out a, so slots 1 to 4 hold b to e and numLines is 5.
TEST(MessageLinesTest, ASixthLineEvictsTheOldestOrdinaryLineAndThePermanentOneStays)
{
    LinesRig rig;
    qxConsole_SetLine(QXCONSOLE_STATS_LINE, u"stats");
    for (const char16_t* t : {u"a", u"b", u"c", u"d", u"e"})
        qxConsole_PrintMessage(t);
    ASSERT_EQ(qxConsole_state.numLines, 5);
    EXPECT_EQ(TextOf(0), u"stats");
    EXPECT_EQ(TextOf(1), u"b");
    EXPECT_EQ(TextOf(4), u"e");
}

TEST(MessageLinesTest, ThreeLinesShownInOneFrameExpireAfterFiveSixAndSevenSeconds)
{
    LinesRig rig;
    for (const char16_t* t : {u"a", u"b", u"c"})
        qxConsole_PrintMessage(t);
    // The erase comes before the draw, as in a frame's own order. Drawing at 1000 ms is what
    // starts the three lines' timers.
    qxConsole_EraseLines();
    qxConsole_DrawLines();
    const struct {
        uint32_t at;
        int left;
    } steps[] = {{5999, 3}, {6000, 2}, {6999, 2}, {7000, 1}, {8000, 0}};
    for (auto s : steps) {
        gNow = s.at;
        // Only the erase step is run as time moves. It is where expired lines drop out of
        // numLines.
        qxConsole_EraseLines();
        EXPECT_EQ(qxConsole_state.numLines, s.left) << "at " << s.at;
    }
}

// A loaded game drops the lines of the game it replaces, shown or not yet
// shown; the permanent statistics line stays.
TEST(MessageLinesTest, ExpiringTheLinesKeepsOnlyThePermanentOne)
{
    LinesRig rig;
    qxConsole_PrintMessage(u"shown");
    qxConsole_SetLine(QXCONSOLE_STATS_LINE, u"stats");
    qxConsole_EraseLines();
    qxConsole_DrawLines();
    qxConsole_PrintMessage(u"not yet shown");
    // Expiring drops both the drawn line and the one not yet drawn. The erase that follows leaves
    // one line, the stats line, in slot 0.
    qxConsole_ExpireLines();
    qxConsole_EraseLines();
    ASSERT_EQ(qxConsole_state.numLines, 1);
    EXPECT_EQ(TextOf(0), u"stats");
}

// ---- HUD numbers and bars ---------------------------------------------------------

TEST(HudNumbersTest, ValuesClampToThreeDigitsAndMissingAmmoShowsColons)
{
    const struct {
        int value;
        const char* shown;
    } cases[] = {{1234, "999"}, {-5, "000"}, {7, "007"}, {150, "150"}, {QXHUD_NO_AMMO, ":::"}};
    for (auto c : cases) {
        // Three characters and the terminator.
        char out[4];
        qxHud_FormatNumber(c.value, out);
        EXPECT_STREQ(out, c.shown) << c.value;
    }
}

TEST(HudNumbersTest, BarFramesAndTheAmmoTable)
{
    // With 8 frames, frame 0 is the full bar and frame 7 the empty one. 1234 of 200 clamps to full
    // and -5 of 100 to empty. A maximum of 0 or below gives frame 7 without dividing.
    EXPECT_EQ(qxHud_BarFrame(8, 1234.0f, 200.0f), 0) << "a full shield shows the full bar";
    EXPECT_EQ(qxHud_BarFrame(8, -5.0f, 100.0f), 7);
    EXPECT_EQ(qxHud_BarFrame(8, 50.0f, 0.0f), 7) << "no maximum: the last frame, no division";
    EXPECT_EQ(qxHud_BarFrame(8, 50.0f, -3.0f), 7);
    const float ammo = 42.9f, negative = -4.0f;
    // The pointer is read as the amount itself, so 42.9 truncates to 42 and -4 clamps to 0.
    // Weapons 0, 21 and -1, and a null pointer, give the no-ammo marker.
    EXPECT_EQ(qxHud_AmmoOf(2, &ammo), 42);
    EXPECT_EQ(qxHud_AmmoOf(2, &negative), 0);
    EXPECT_EQ(qxHud_AmmoOf(0, &ammo), QXHUD_NO_AMMO);
    EXPECT_EQ(qxHud_AmmoOf(21, &ammo), QXHUD_NO_AMMO) << "a weapon number past the table";
    EXPECT_EQ(qxHud_AmmoOf(-1, &ammo), QXHUD_NO_AMMO);
    EXPECT_EQ(qxHud_AmmoOf(4, nullptr), QXHUD_NO_AMMO);
}

// Bin amounts are floats that scripts, saved games and peers set: no number,
// or beyond the int range, still gives a frame and an amount to show.
TEST(HudNumbersTest, AmountsThatAreNoNumberOrHugeStillShow)
{
    const struct {
        float value, maximum;
        int frame, ammo;
    } cases[] = {
        {NAN, 200.0f, 7, 0}, {INFINITY, 200.0f, 0, INT32_MAX}, {-INFINITY, 200.0f, 7, 0}, {3e38f, 3e38f, 0, INT32_MAX},
        {50.0f, NAN, 7, 50},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qxHud_BarFrame(8, c.value, c.maximum), c.frame) << c.value << " of " << c.maximum;
        // The case's own value goes in as the amount, as in the previous test with a single float.
        EXPECT_EQ(qxHud_AmmoOf(2, &c.value), c.ammo) << c.value;
    }
}

TEST(HudTargetTest, ColoursOutsideThePaletteAreRefused)
{
    // Startup sets the first target colour to 1. A call with any colour outside 0..255, either 256
    // or -1, returns 0 and leaves that 1 in place.
    qxHud_Startup();
    EXPECT_EQ(qxHud_SetTargetColors(4, 5, 256), 0);
    EXPECT_EQ(qxHud_SetTargetColors(-1, 5, 6), 0);
    EXPECT_EQ(qxHud_state.aTargetColors[0], 1);
    // All three in range are accepted, and the third is stored as 255.
    EXPECT_EQ(qxHud_SetTargetColors(4, 5, 255), 1);
    EXPECT_EQ(qxHud_state.aTargetColors[2], 255);
    qxHud_Shutdown();
}

} // namespace

// ---- Overlays ---------------------------------------------------------------------

#include "Main/qxHudSight.h"

namespace {

TEST(OverlayPlacementTest, ScaleAndPlacePerViewSizeAndAnchor)
{
    qxGameViewSize sizes[QXGAME_NUM_VIEW_SIZES];
    qxGame_ComputeViewSizes(640, 480, sizes);
    // These are the view-size table's width, height and centre for one size index at 640x480.
    auto view = [&](int i) { return qxHudOverlayView{sizes[i].width, sizes[i].height, sizes[i].centerX, sizes[i].centerY}; };
    int sx = 0, sy = 0;
    // At size 10, the whole 640x480 screen, the scale is 1000 on both axes.
    qxHudOverlay_Scale(view(10), &sx, &sy);
    EXPECT_EQ(sx, 1000);
    EXPECT_EQ(sy, 1000);
    qxHudOverlayElement sight{nullptr, "", "", 'C', 320, 240, 0, 0};
    // A 64x64 element anchored 'C' at (320, 240) is placed with its top left at (320 - 32, 240 -
    // 32) = (288, 208).
    qxHudOverlay_Place(view(10), &sight, 64, 64);
    EXPECT_EQ(sight.screenX, 288) << "centred";
    EXPECT_EQ(sight.screenY, 208);

    // Size 5 is 460 by 345. 460/640 and 345/480 are both 0.71875, which gives 719.
    qxHudOverlay_Scale(view(5), &sx, &sy);
    EXPECT_EQ(sx, 719);
    EXPECT_EQ(sy, 719);
    const struct {
        char anchor;
        int x, y;
    } cases[] = {{'C', 111, 21}, {'B', 111, 6}, {'L', 125, 21}, {'R', 96, 21}, {'T', 111, 35}, {'?', 125, 35}};
    for (auto c : cases) {
        qxHudOverlayElement corner{nullptr, "", "", c.anchor, 50, 50, 0, 0};
        qxHudOverlay_Place(view(5), &corner, 29, 29);
        EXPECT_EQ(corner.screenX, c.x) << c.anchor;
        EXPECT_EQ(corner.screenY, c.y) << c.anchor;
    }
}

} // namespace

// ---- Two display pages ------------------------------------------------------------

#include "General/stdBitmap.h"
#include "General/stdCore.h"
#include "General/stdFont.h"
#include "Win95/stdDisplay.h"
#include "genBitmap.h"
#include "genDemoUi.h"
#include "genFont.h"
#include "genText.h"

namespace {

// Two display pages and a back buffer, each 640x480 with 8-bit indexed pixels. self lets
// capture-less hook lambdas reach the running fixture's pages, and viewTop is read by one such
// lambda.
struct PagesFixture : testing::Test {
    stdPlatformHooks hooks{};
    tVBuffer* aPages[2] = {};
    tVBuffer* back = nullptr;
    static inline PagesFixture* self = nullptr;
    static inline int viewTop = 100;

    void SetUp() override
    {
        stdCore_InitDefaultHooks(&hooks);
        // Files put with genText_MemPut are kept in memory and can be loaded by name, as the font
        // and bitmap loads below do.
        genText_MemInstall(&hooks);
        stdCore_Startup(&hooks);
        stdVBufferFormat f{};
        f.width = 640;
        f.height = 480;
        f.colorFormat = stdColor_cfIndexed8;
        for (tVBuffer*& p : aPages)
            p = stdDisplay_VBufferNew(&f, 0, 0, nullptr);
        back = stdDisplay_VBufferNew(&f, 0, 0, nullptr);
        self = this;
        viewTop = 100;
        // The clock is fixed at 1000 ms so the line timers can be driven by setting gNow.
        gNow = 1000;
        platClock_SetSource(FakeNow);
    }
    void TearDown() override
    {
        platClock_SetSource(nullptr);
        for (tVBuffer* p : aPages)
            stdDisplay_VBufferFree(p);
        stdDisplay_VBufferFree(back);
        genText_MemClear();
        stdCore_Shutdown();
    }
    // The bitmap is built into bytes, filed in memory under the name, and loaded back through the
    // normal loader.
    static stdBitmap* Load(const std::string& name, const genBitmapSpec& spec)
    {
        const genBytes bytes = genBitmap_Build(spec);
        genText_MemPut(name, std::string(bytes.begin(), bytes.end()));
        return stdBitmap_Load(name.c_str(), 0, 0);
    }
    // Pixels equal to value are counted row by row through the pitch, which may be wider than the
    // width.
    static int Count(tVBuffer* page, const stdRect& r, uint8_t value)
    {
        int n = 0;
        for (int y = r.y; y < r.y + r.height; y++)
            for (int x = r.x; x < r.x + r.width; x++)
                n += page->pixels[(size_t)y * page->format.pitch + x] == value;
        return n;
    }
};

// The lines' target is the page the console's page index names: the fake
// display shows one while the other is drawn.
TEST_F(PagesFixture, AnExpiredLineIsErasedOnBothPagesButNeverInsideTheView)
{
    const genBytes bytes = genFont_Build(genFont_TestFont(8, 8));
    genText_MemPut("msg.sft", std::string(bytes.begin(), bytes.end()));
    stdFontRec* font = stdFont_Load("msg.sft", 0, 0);
    ASSERT_NE(font, nullptr);
    // This runs once with the view starting at row 100, so the lines sit above it, and once with
    // the view at row 0, so they lie inside it.
    for (int top : {100, 0}) {
        SCOPED_TRACE(top == 0 ? "inside the view" : "above the view");
        viewTop = top;
        gNow = 1000;
        qxConsole_state = qxConsoleState{};
        // The target page follows the console's page index on every call, so successive frames
        // draw on alternate pages as a flipping display would.
        qxConsole_calls.getTarget = [] {
            return qxConsoleTarget{self->aPages[qxConsole_state.page], 640, 0, viewTop, 0};
        };
        ASSERT_EQ(qxConsole_OpenLinesWith(font, 640), 1);
        qxConsole_PrintMessage(u"HELLO");
        // Two frames let the line be drawn on both pages before it expires.
        for (int frame = 0; frame < 2; frame++) {
            qxConsole_EraseLines();
            qxConsole_DrawLines();
        }
        // This is where and how wide the first line was drawn; row covers that line's pixels.
        const int x = qxConsole_state.aDrawnX[0][0];
        const stdRect row{x, QXCONSOLE_TOP, qxConsole_state.aDrawnWidth[0][0], qxConsole_state.lineHeight};
        ASSERT_GT(row.width, 0);
        // Both pages are filled with 7, so pixels the erase clears to 0 stand out.
        for (tVBuffer* p : aPages)
            stdDisplay_VBufferFill(p, 7, nullptr);
        // Time moves on exactly the show time from the print, which expires the line.
        gNow = 1000 + QXCONSOLE_SHOW_MS;
        const int all = row.width * row.height;
        qxConsole_EraseLines();
        qxConsole_DrawLines();
        // The first frame clears the line's row only on the page it draws, and only above the
        // view. Inside the view it clears nothing, because the world redraws that area.
        EXPECT_EQ(Count(aPages[0], row, 0), top ? all : 0) << "first page";
        EXPECT_EQ(Count(aPages[1], row, 7), all) << "second page not yet";
        qxConsole_EraseLines();
        qxConsole_DrawLines();
        EXPECT_EQ(Count(aPages[1], row, 0), top ? all : 0) << "second page";
        qxConsole_CloseLines();
    }
    qxConsole_calls.getTarget = qxConsole_defaultTarget;
    stdFont_Free(font);
    qxConsole_state = qxConsoleState{};
}

// Lines wrap to the view's width: a long sentence breaks between its words,
// and a word wider than the view (a chat line of one word) breaks where it
// reaches the view's edge; no ink lands beside the view, nothing is lost.
TEST_F(PagesFixture, AMessageLineOfOneLongWordStaysInsideTheView)
{
    const genBytes bytes = genFont_Build(genFont_TestFont(8, 8));
    genText_MemPut("msg.sft", std::string(bytes.begin(), bytes.end()));
    stdFontRec* font = stdFont_Load("msg.sft", 0, 0);
    ASSERT_NE(font, nullptr);
    // The view starts at column 170 and is 300 pixels wide.
    constexpr int kViewLeft = 170, kViewWidth = 300;
    qxConsole_calls.getTarget = [] {
        return qxConsoleTarget{self->aPages[qxConsole_state.page], 640, kViewLeft, 0, kViewWidth};
    };
    // Twelve words from WORDA to WORDL, separated by single blanks with the trailing one removed:
    // 71 characters.
    std::u16string sentence;
    for (int i = 0; i < 12; i++)
        sentence += u"WORD" + std::u16string(1, (char16_t)(u'A' + i)) + u" ";
    sentence.pop_back();
    const struct {
        const char* what;
        std::u16string text;
        int lines;
    } cases[] = {
        {"one long word after the speaker", u"ANN SAYS " + std::u16string(90, u'W'), 3},
        {"a sentence", sentence, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qxConsole_state = qxConsoleState{};
        ASSERT_EQ(qxConsole_OpenLinesWith(font, 640), 1);
        for (tVBuffer* p : aPages)
            stdDisplay_VBufferFill(p, 7, nullptr);
        qxConsole_PrintMessage(c.text.c_str());
        ASSERT_EQ(qxConsole_state.numLines, c.lines);
        std::u16string joined;
        // Each stored line fits the view's width, and joined back they give the exact text, blanks
        // included. The wrapping therefore drops and adds no character.
        for (int i = 0; i < qxConsole_state.numLines; i++) {
            const std::u16string piece = qxConsole_state.aLines[i].text;
            EXPECT_LE(stdFont_TextWidth(font, piece.c_str()), kViewWidth) << "line " << i;
            joined += piece;
        }
        EXPECT_TRUE(joined == c.text) << "every character shows, in order";
        qxConsole_EraseLines();
        qxConsole_DrawLines();
        // The three bands span every console line's rows from the top: left of the view, right of
        // it, and the view itself.
        const int rows = qxConsole_state.lineHeight * QXCONSOLE_NUM_LINES;
        const stdRect left{0, QXCONSOLE_TOP, kViewLeft, rows};
        const stdRect right{kViewLeft + kViewWidth, QXCONSOLE_TOP, 640 - kViewLeft - kViewWidth, rows};
        const stdRect view{kViewLeft, QXCONSOLE_TOP, kViewWidth, rows};
        EXPECT_EQ(Count(aPages[0], left, 7), left.width * left.height) << "nothing left of the view";
        EXPECT_EQ(Count(aPages[0], right, 7), right.width * right.height) << "nothing right of the view";
        EXPECT_LT(Count(aPages[0], view, 7), view.width * view.height) << "the lines show in the view";
        qxConsole_CloseLines();
    }
    qxConsole_calls.getTarget = qxConsole_defaultTarget;
    stdFont_Free(font);
    qxConsole_state = qxConsoleState{};
}

// The line being typed ("Command: ...") keeps to the view as the lines sent
// do, at the default view size and at full size: a short word shows whole
// after its prompt; a word wider than the view shows the prompt and the
// word's end, where the next character goes, and no ink lands beside the view.
TEST_F(PagesFixture, TheTypedLineStaysInsideTheViewWithItsEndInSight)
{
    const genBytes bytes = genFont_Build(genFont_TestFont(8, 8));
    genText_MemPut("msg.sft", std::string(bytes.begin(), bytes.end()));
    stdFontRec* font = stdFont_Load("msg.sft", 0, 0);
    ASSERT_NE(font, nullptr);
    // The typed line is drawn in the HUD's message font, so that font is set for the test and
    // cleared at its end.
    qxHud_state.aFonts[QXHUD_MESSAGE_FONT] = font;
    const uint32_t session = drevGameState[DREVGAME_SESSION];
    // With the session flags cleared, the typed line carries the HUD_COMMAND prompt the test
    // checks for.
    drevGameState[DREVGAME_SESSION] = 0;
    // These are statics so the capture-less target lambda can read the view of the current case.
    static int viewLeft, viewWidth;
    qxConsole_calls.getTarget = [] {
        return qxConsoleTarget{self->aPages[qxConsole_state.page], 640, viewLeft, 0, viewWidth};
    };
    const struct {
        const char* view;
        int left, width;
    } views[] = {{"default size", 90, 460}, {"full size", 0, 640}};
    const struct {
        const char* what;
        // "HI" fits after the prompt. 120 W and a final Q make 121 characters, far wider than
        // either view.
        std::string typed;
    } words[] = {{"a short word", "HI"}, {"a long word", std::string(120, 'W') + "Q"}};
    for (const auto& v : views)
        for (const auto& w : words) {
            SCOPED_TRACE(std::string(v.view) + ", " + w.what);
            viewLeft = v.left;
            viewWidth = v.width;
            qxConsole_state = qxConsoleState{};
            ASSERT_EQ(qxConsole_OpenLinesWith(font, 640), 1);
            for (tVBuffer* p : aPages)
                stdDisplay_VBufferFill(p, 7, nullptr);
            qxHud_BeginTalk();
            for (char c : w.typed)
                qxHud_TalkChar(c);
            qxConsole_EraseLines();
            qxConsole_DrawLines();
            // The line being typed takes one console slot.
            ASSERT_EQ(qxConsole_state.numLines, 1);
            const qxConsoleLine& line = qxConsole_state.aLines[0];
            const std::u16string text = line.text;
            const std::u16string prompt = qxStrings_Get("HUD_COMMAND");
            EXPECT_EQ(text.substr(0, prompt.size()), prompt) << "the prompt shows";
            const std::u16string typed(w.typed.begin(), w.typed.end());
            ASSERT_GE(text.size(), prompt.size());
            // What follows the prompt must be an ending of the typed text, so the Q just typed is
            // always in sight.
            const std::u16string shown = text.substr(prompt.size());
            EXPECT_TRUE(shown.size() <= typed.size() && typed.compare(typed.size() - shown.size(), shown.size(), shown) == 0)
                << "the typed text's end shows";
            if (w.typed.size() < 10) {
                EXPECT_TRUE(shown == typed) << "a short word shows whole";
            }
            // The stored text is already cut to fit, so its full width is what is drawn.
            EXPECT_EQ(line.width, stdFont_TextWidth(font, line.text)) << "the whole line is drawn";
            const int x = qxConsole_state.aDrawnX[0][0];
            EXPECT_GE(x, v.left);
            EXPECT_LE(x + qxConsole_state.aDrawnWidth[0][0], v.left + v.width);
            const int rows = qxConsole_state.lineHeight;
            const stdRect left{0, QXCONSOLE_TOP, v.left, rows};
            const stdRect right{v.left + v.width, QXCONSOLE_TOP, 640 - v.left - v.width, rows};
            EXPECT_EQ(Count(aPages[0], left, 7), left.width * left.height) << "nothing left of the view";
            EXPECT_EQ(Count(aPages[0], right, 7), right.width * right.height) << "nothing right of the view";
            qxHud_EndTalk();
            qxConsole_CloseLines();
        }
    qxConsole_calls.getTarget = qxConsole_defaultTarget;
    qxHud_state.aFonts[QXHUD_MESSAGE_FONT] = nullptr;
    drevGameState[DREVGAME_SESSION] = session;
    stdFont_Free(font);
    qxConsole_state = qxConsoleState{};
}

TEST_F(PagesFixture, HiddenStatusPanelsAreClearedOnTwoFramesThenLeftAlone)
{
    qxGameState savedGame = qxGame_state;
    qxDisplaySettings savedSettings = qxMain_displaySettings;
    // At view size 8 the 160x64 panels at the bottom corners (0, 416) and (480, 416) are outside
    // the view.
    qxMain_displaySettings.viewSize = 8;
    qxGame_state.backBuffer = back;
    qxHud_Startup();
    qxHud_state.aBitmaps[QXHUD_LEFT_PANEL] = Load("left.bm", genBitmap_Sample(8, 0, 1, 160, 64, 1));
    qxHud_state.aBitmaps[QXHUD_RIGHT_PANEL] = Load("right.bm", genBitmap_Sample(8, 0, 1, 160, 64, 2));
    qxHud_state.leftX = 0;
    qxHud_state.leftY = 416;
    qxHud_state.rightX = 480;
    qxHud_state.rightY = 416;
    // The HUD's erase acts only on an opened HUD.
    qxHud_state.opened = 1;
    drevThingRec thing{};
    // The same flag that kept the HUD overlay out of the frame order leaves the panels hidden
    // here.
    thing.typeFlags = 0x800000;
    drevPlayer_pLocalThing = &thing;
    const stdRect left{0, 416, 160, 64}, right{480, 416, 160, 64};
    const int all = 160 * 64;
    for (int frame = 0; frame < 4; frame++) {
        // The back buffer is refilled with 5 each frame, so only that frame's clearing is counted.
        // Frames 0 and 1 clear all 10240 panel pixels to 0, and frames 2 and 3 clear none.
        stdDisplay_VBufferFill(back, 5, nullptr);
        qxHud_Erase();
        const bool cleared = frame < 2;
        EXPECT_EQ(Count(back, left, 0), cleared ? all : 0) << "frame " << frame;
        EXPECT_EQ(Count(back, right, 0), cleared ? all : 0) << "frame " << frame;
    }
    drevPlayer_pLocalThing = nullptr;
    qxHud_Shutdown();
    qxGame_state = savedGame;
    qxMain_displaySettings = savedSettings;
}

// A step of the frame notes whether the back and depth buffers are locked
// while it runs (a memory buffer counts one lock of its own from the start).
int gOwnLocks;
// A step counts as locked only when both the back buffer and aPages[0], which the next test makes
// the frame's zBuffer, hold more locks than their own.
void NoteLocked(const char* step)
{
    const bool locked = PagesFixture::self->back->lockCount > gOwnLocks &&
                        PagesFixture::self->aPages[0]->lockCount > gOwnLocks;
    gSteps.push_back(std::string(step) + (locked ? " locked" : ""));
}

// Without a 3D device the rasteriser draws only into a locked back buffer:
// the first-person weapon, drawn after the world, and the faces the frame's
// end flushes were lost when the lock ended with the world. A 3D device
// draws for itself and locks nothing.
TEST_F(PagesFixture, TheWorldTheFirstPersonViewAndTheFrameEndDrawIntoTheLockedBackBuffer)
{
    const qxGameState savedGame = qxGame_state;
    const qxDisplaySettings savedSettings = qxMain_displaySettings;
    qxGame_state.backBuffer = back;
    qxGame_state.zBuffer = aPages[0];
    qxGameFrameCalls frame = {};
    // Every step but the four under test is an empty call, so only those four record anything.
    for (void (**call)() : {&frame.clearBack, &frame.eraseLines, &frame.eraseIcons, &frame.eraseHud, &frame.eraseSight,
                            &frame.eraseScreen, &frame.updatePalette, &frame.stats, &frame.drawSight, &frame.drawScreen,
                            &frame.drawHud, &frame.drawLines, &frame.drawIcons, &frame.colorOverlay, &frame.screenshot,
                            &frame.present})
        *call = [] {};
    frame.startFrame = [] { NoteLocked("start"); };
    frame.renderWorld = [] { NoteLocked("world"); };
    frame.drawPov = [] { NoteLocked("pov"); };
    frame.endFrame = [] { NoteLocked("end"); };
    qxGame_frame = frame;
    drevThingRec thing{};
    drevPlayer_pLocalThing = &thing;
    // Without a 3D device, startFrame runs before the lock, while the world, the first-person view
    // and the frame's end all run with both buffers locked. With a device none of the four is
    // locked.
    const struct {
        int accel;
        std::vector<std::string> want;
    } cases[] = {
        {0, {"start", "world locked", "pov locked", "end locked"}},
        {1, {"start", "world", "pov", "end"}},
    };
    // The back buffer's starting lock count is taken as the baseline for both buffers. After each
    // frame both must be back at it, so every lock the frame takes is released.
    gOwnLocks = back->lockCount;
    for (const auto& c : cases) {
        qxMain_displaySettings.b3DAccel = c.accel;
        gSteps.clear();
        qxGame_DrawFrame();
        EXPECT_EQ(gSteps, c.want) << "3D device " << c.accel;
        EXPECT_EQ(back->lockCount, gOwnLocks) << "unlocked once the frame is drawn";
        EXPECT_EQ(aPages[0]->lockCount, gOwnLocks);
    }
    qxGame_frame = qxGame_defaultFrame;
    drevPlayer_pLocalThing = nullptr;
    qxGame_state = savedGame;
    qxMain_displaySettings = savedSettings;
}

// The HUD draws a figure without a key into its panel and puts the panel on
// the screen with key 0, over what the screen showed before: with the demo's
// digits the new figure alone shows, not the old one through its cells.
TEST_F(PagesFixture, AHudFigureInTheDemoDigitsCoversTheFigureShownBefore)
{
    const genBytes bytes = genFont_Build(genDemo_DigitFont(13, 14));
    genText_MemPut("digits.sft", std::string(bytes.begin(), bytes.end()));
    stdFontRec* digits = stdFont_Load("digits.sft", 0, 0);
    ASSERT_NE(digits, nullptr);
    stdVBufferFormat f{};
    f.width = 32;
    f.height = 12;
    f.colorFormat = stdColor_cfIndexed8;
    tVBuffer* panel = stdDisplay_VBufferNew(&f, 0, 0, nullptr);
    // The figure is drawn into the panel, which is never cleared in between, and the panel is
    // copied onto the back buffer at (100, 100), skipping key-0 pixels.
    const auto show = [&](const char* figure) {
        stdFont_DrawAscii(panel, digits, 2, 2, 30, figure, 0);
        stdDisplay_VBufferCopy(back, panel, 100, 100, nullptr, STDVBUFFER_COPY_KEYED);
    };
    stdDisplay_VBufferFill(back, 7, nullptr);
    stdDisplay_VBufferFill(panel, 0, nullptr);
    show("082");
    // This is the reference: 082 drawn on a clean panel over a back buffer of 7.
    const std::vector<uint8_t> fresh(back->pixels, back->pixels + back->format.sizeInBytes);
    stdDisplay_VBufferFill(back, 7, nullptr);
    stdDisplay_VBufferFill(panel, 0, nullptr);
    // Here 100 is drawn first and 082 over it, in the same panel and on the same page. The result
    // can match the reference only if the 082's cells cover every pixel the 100 left.
    show("100");
    show("082");
    EXPECT_TRUE(std::equal(fresh.begin(), fresh.end(), back->pixels)) << "082 over 100 reads 082";
    stdDisplay_VBufferFree(panel);
    stdFont_Free(digits);
}

} // namespace

// ---- Chat, taunts and the score list ----------------------------------------------

#include "Engine/drevMain.h"
#include "Main/qxPlayer.h"
#include "Net/drevMulti.h"
#include "Render/rendModel.h"
#include "genDemoPalette.h"
#include "mainTestSupport.h"
#include "mainTestTexts.h"

namespace {

struct Sent {
    std::string text;
    // Empty means the text went to everyone through sendChat; otherwise it lists the player
    // numbers of the team or name list.
    std::vector<int> to; // empty: everyone
};
std::vector<Sent> gChats;

// Game strings made for keys found nowhere are allocated through the platform
// hooks, so the rig brings hooks of its own and gives back those of a fixture
// still running around it.
struct SessionRig {
    stdPlatformHooks hooks{};
    // These members are captured before the constructor body starts the core with the rig's own
    // hooks, so the destructor can put back the outer ones.
    stdPlatformHooks* savedHooks = stdPlatform_pHS;
    decltype(drevMulti_calls.sendChat) chat = drevMulti_calls.sendChat;
    decltype(drevMulti_calls.sendChatList) list = drevMulti_calls.sendChatList;
    uint32_t session = drevGameState[DREVGAME_SESSION];
    uint32_t mode = drevMulti_modeFlags;
    SessionRig()
    {
        stdCore_InitDefaultHooks(&hooks);
        stdCore_Startup(&hooks);
        gChats.clear();
        qxConsole_state = qxConsoleState{};
        // The game is marked as multiplayer, so submitted chat is sent.
        drevGameState[DREVGAME_SESSION] |= DREVGAME_MULTIPLAYER;
        // Every plain send must go to all (-1). The text is narrowed one char16_t at a time, which
        // keeps the test's ASCII texts intact.
        drevMulti_calls.sendChat = [](const char16_t* text, int recipient, int) {
            EXPECT_EQ(recipient, -1);
            std::string narrow;
            for (; *text; text++)
                narrow += (char)*text;
            gChats.push_back({narrow, {}});
        };
        drevMulti_calls.sendChatList = [](const char* text, int n, const int* to, int) {
            gChats.push_back({text, std::vector<int>(to, to + n)});
        };
        // Four players in use: Me (0) is local, and Anna (1), Hannah (2) and Bob (3) follow. Me,
        // Anna and Bob are team 1 and Hannah is team 2.
        memset(drevPlayer_aPlayers, 0, sizeof drevPlayer_aPlayers);
        const struct {
            const char16_t* name;
            int team;
        } players[] = {{u"Me", 1}, {u"Anna", 1}, {u"Hannah", 2}, {u"Bob", 1}};
        for (int i = 0; i < 4; i++) {
            std::u16string name = players[i].name;
            // The copy includes the terminator.
            memcpy(drevPlayer_aPlayers[i].name, name.c_str(), (name.size() + 1) * sizeof(char16_t));
            drevPlayer_aPlayers[i].team = players[i].team;
            drevPlayer_aPlayers[i].flags = DREVPLAYER_IN_USE;
        }
        drevPlayer_localNum = 0;
        qxHud_Startup();
    }
    ~SessionRig()
    {
        qxHud_Shutdown();
        // Taunts defined during a test live in the profile, so it is cleared before the next test.
        qxPlayer_ClearProfile();
        memset(drevPlayer_aPlayers, 0, sizeof drevPlayer_aPlayers);
        drevMulti_calls.sendChat = chat;
        drevMulti_calls.sendChatList = list;
        drevGameState[DREVGAME_SESSION] = session;
        drevMulti_modeFlags = mode;
        qxConsole_state = qxConsoleState{};
        stdCore_Shutdown();
        stdPlatform_pHS = savedHooks;
    }
};

TEST(ChatTest, RecipientsByTeamLetterOrNamePart)
{
    SessionRig rig;
    // "r" picks team 1 without the sender, players 1 and 3. "ann" matches part of a name
    // regardless of case, Anna and Hannah. "x" matches no one and sends nothing. The last text has
    // a blank before its colon, so it is sent whole to everyone.
    qxHud_SubmitChat("r:hello");
    qxHud_SubmitChat("ann:hi");
    qxHud_SubmitChat("x:nobody");
    qxHud_SubmitChat("to all: no colon before the blank");
    ASSERT_EQ(gChats.size(), 3u) << "a message with no recipient found goes nowhere";
    EXPECT_EQ(gChats[0].text, "hello");
    EXPECT_EQ(gChats[0].to, (std::vector<int>{1, 3})) << "the other red players";
    EXPECT_EQ(gChats[1].text, "hi");
    EXPECT_EQ(gChats[1].to, (std::vector<int>{1, 2})) << "Anna and Hannah";
    EXPECT_EQ(gChats[2].text, "to all: no colon before the blank");
    EXPECT_TRUE(gChats[2].to.empty());
}

TEST(ChatTest, ATauntIsDefinedWithoutSendingAndSentByItsDigit)
{
    SessionRig rig;
    // "3=x" stores x as taunt 3 and sends nothing. A lone "3" then sends x. "3 apples" is ordinary
    // text, and the undefined "4" sends an empty text.
    qxHud_SubmitChat("3=x");
    EXPECT_TRUE(gChats.empty());
    qxHud_SubmitChat("3");
    qxHud_SubmitChat("3 apples");
    qxHud_SubmitChat("4");
    ASSERT_EQ(gChats.size(), 3u);
    EXPECT_EQ(gChats[0].text, "x");
    EXPECT_EQ(gChats[1].text, "3 apples") << "a digit that starts a sentence stays text";
    EXPECT_EQ(gChats[2].text, "") << "an undefined taunt gives an empty text";
}

TEST(ChatTest, ADefinedTauntIsWrittenToThePlayersProfile)
{
    mainTestFolder folder;
    folder.Enter("taunt");
    stdPlatformHooks hooks{};
    stdCore_InitDefaultHooks(&hooks);
    // The rig inside starts the core again with its own hooks and, when it ends, points
    // stdPlatform_pHS back at these.
    stdCore_Startup(&hooks);
    // The default profile hooks write the player file into the test's folder, so the taunt is read
    // back from disk.
    qxPlayer_profileHooks = qxPlayer_defaultProfileHooks;
    {
        SessionRig rig;
        qxPlayer_CreatePlayer(u"Ann");
        qxHud_SubmitChat("3=Got You: Twice");
        EXPECT_TRUE(gChats.empty());

        // The profile in memory is cleared, so the taunt checked next can only have come from the
        // file.
        qxPlayer_ClearProfile();
        ASSERT_EQ(qxPlayer_ReadPlayerFile(u"Ann"), 1);
        ASSERT_NE(qxPlayer_profile.aTaunts[3], nullptr);
        EXPECT_STREQ(qxPlayer_profile.aTaunts[3], "Got You: Twice") << "case and colon kept";
        qxHud_SubmitChat("3");
        ASSERT_EQ(gChats.size(), 1u);
        EXPECT_EQ(gChats[0].text, "Got You: Twice") << "sent from the profile read back";
    }
    stdCore_Shutdown();
    folder.Leave();
}

TEST(ScoreListTest, EightPlayersShowAPageThenAnEmptyPageThenClose)
{
    SessionRig rig;
    // Eight players are in use, the four named ones and four more.
    for (int i = 0; i < 8; i++)
        drevPlayer_aPlayers[i].flags = DREVPLAYER_IN_USE;
    // Without the team flag, each toggle pages through the player list in pages of eight: from 0,
    // then to an empty page at 8, then closed, with two frames left to clear. With the team flag,
    // the teams' page comes first.
    drevMulti_modeFlags = 0;
    qxHud_ToggleScores();
    EXPECT_EQ(qxHud_state.scoreState, 2);
    EXPECT_EQ(qxHud_state.scoreFirst, 0);
    qxHud_ToggleScores();
    EXPECT_EQ(qxHud_state.scoreState, 2);
    EXPECT_EQ(qxHud_state.scoreFirst, 8) << "an empty second page";
    qxHud_ToggleScores();
    EXPECT_EQ(qxHud_state.scoreState, 0);
    EXPECT_EQ(qxHud_state.scoreClear, 2);

    drevMulti_modeFlags = 0x1;
    qxHud_ToggleScores();
    EXPECT_EQ(qxHud_state.scoreState, 1) << "a team game shows the teams first";
    qxHud_ToggleScores();
    EXPECT_EQ(qxHud_state.scoreState, 2);
}

// On a 640x480 8-bit page with the test font (8 high, line height 9): the
// team squares, 9 wide and 6 high, mark each row's place and colour.
TEST_F(PagesFixture, ScoreListsDrawTeamsThenPlayersByScoreAndAreClearedOutsideTheView)
{
    const genBytes bytes = genFont_Build(genFont_TestFont(8, 8));
    genText_MemPut("msg.sft", std::string(bytes.begin(), bytes.end()));
    stdFontRec* font = stdFont_Load("msg.sft", 0, 0);
    ASSERT_NE(font, nullptr);
    SessionRig rig; // Me, Anna and Bob are red (1), Hannah gold (2)
    const qxGameState savedGame = qxGame_state;
    int32_t savedTeams[5];
    memcpy(savedTeams, drevMulti_aTeamScores, sizeof savedTeams);
    qxHud_state.aFonts[QXHUD_MESSAGE_FONT] = font;
    qxHud_state.opened = 1;
    qxGame_state.backBuffer = back;
    // A full-screen view, 640x480, with full set.
    qxGame_state.view = qxGameViewRect{0, 0, 639, 479, 1, 320.0f, 240.0f};
    qxHud_PlaceScoreArea();
    ASSERT_EQ(qxHud_state.scoreX, 210);

    // Hannah's thing uses the model kyle.3do, and the model column shows its base name.
    rendModel model{};
    strcpy(model.name, "kyle.3do");
    drevThingRec hannahThing{};
    hannahThing.renderObj.model = &model;
    drevPlayer_aPlayers[2].thing = &hannahThing;
    const int scores[4] = {5, 1, 9, 3}; // Me, Anna, Hannah, Bob
    for (int i = 0; i < 4; i++)
        drevPlayer_aPlayers[i].score = scores[i];
    // Team 2, gold, has 9 and team 1, red, has 4. Only these two teams have players.
    const int32_t teamScores[5] = {0, 4, 9, 0, 0};
    memcpy(drevMulti_aTeamScores, teamScores, sizeof teamScores);
    drevMulti_modeFlags = 0x1;

    // A team square is 9 by 6, 54 pixels, one row below its line's top.
    auto square = [&](int x, int y) { return stdRect{x, y + 1, 9, 6}; };
    // Ink is every pixel in the rectangle that no longer holds the fill value 7.
    auto ink = [&](const stdRect& r) { return r.width * r.height - Count(back, r, 7); };

    qxHud_ToggleScores();
    ASSERT_EQ(qxHud_state.scoreState, 1);
    stdDisplay_VBufferFill(back, 7, nullptr);
    qxHud_Draw();
    // The teams' page starts at column 230 on row 100, one line-height of 9 per team: gold's
    // colour 105 first, red's 6 at row 109, and nothing on row 118.
    EXPECT_EQ(Count(back, square(230, 100), 105), 54) << "gold leads with 9";
    EXPECT_EQ(Count(back, square(230, 109), 6), 54) << "red second";
    EXPECT_EQ(ink(square(230, 118)), 0) << "only the teams that have players";
    EXPECT_GT(ink(stdRect{210, 60, 240, 8}), 0) << "the title";
    EXPECT_GT(ink(stdRect{300, 109, 40, 8}), 0) << "red's player count";

    qxHud_ToggleScores();
    ASSERT_EQ(qxHud_state.scoreState, 2);
    stdDisplay_VBufferFill(back, 7, nullptr);
    qxHud_Draw();
    // The players' rows start at 80, one line of 9 each, sorted by score. Only Hannah is on gold.
    const int wantColours[4] = {105, 6, 6, 6}; // Hannah 9, Me 5, Bob 3, Anna 1
    for (int row = 0; row < 4; row++)
        EXPECT_EQ(Count(back, square(210, 80 + 9 * row), (uint8_t)wantColours[row]), 54) << "row " << row;
    EXPECT_EQ(ink(square(210, 80 + 9 * 4)), 0);
    EXPECT_TRUE(std::u16string(qxHud_state.aScores[0].model) == u"KYLE") << "the model's base name, upper-cased";
    EXPECT_TRUE(std::u16string(qxHud_state.aScores[3].name) == u"Anna");

    // The list closes; a view that does not hold the area gets it cleared on two frames.
    qxHud_ToggleScores();
    ASSERT_EQ(qxHud_state.scoreState, 0);
    const stdRect area{210, 60, 240, 120};
    // View size 0, 240..399 by 112..231, does not hold the area 210..449 by 60..179. The first two
    // frames clear all 28800 of the area's pixels and the third clears none.
    qxGame_state.view = qxGameViewRect{240, 112, 399, 231, 0, 320.0f, 172.0f};
    for (int frame = 0; frame < 3; frame++) {
        stdDisplay_VBufferFill(back, 7, nullptr);
        qxHud_Erase();
        EXPECT_EQ(Count(back, area, 0), frame < 2 ? 240 * 120 : 0) << "frame " << frame;
    }
    // Opening the list again under a full view leaves the area uncleared by the erase.
    qxHud_ToggleScores();
    qxGame_state.view = qxGameViewRect{0, 0, 639, 479, 1, 320.0f, 240.0f};
    stdDisplay_VBufferFill(back, 7, nullptr);
    qxHud_Erase();
    EXPECT_EQ(Count(back, area, 0), 0) << "inside the view the world redraws it";

    // The HUD lets go of the font before it is freed.
    qxHud_state.aFonts[QXHUD_MESSAGE_FONT] = nullptr;
    qxHud_state.opened = 0;
    qxHud_state.scoreState = 0;
    stdFont_Free(font);
    drevPlayer_aPlayers[2].thing = nullptr;
    memcpy(drevMulti_aTeamScores, savedTeams, sizeof savedTeams);
    qxGame_state = savedGame;
}

// ---- The score lists in the demo's message font ----------------------------------

// Each text the font layer draws, with the columns its glyphs cover.
struct DrawnText {
    // The columns start at INT_MAX and INT_MIN, so the first glyph sets both. A text that drew no
    // glyph keeps left above right.
    std::u16string text;
    int y = 0;
    int left = INT_MAX;
    int right = INT_MIN;
};
std::vector<DrawnText> gDrawn;

// The first callback starts a record for each text. The second widens the latest record by each
// glyph's source width and notes the row it was drawn on. A glyph arriving before any text is
// ignored.
const stdFontObserver kColumnObserver = {
    [](const tVBuffer*, const char16_t* text, int length) { gDrawn.push_back({std::u16string(text, (size_t)length)}); },
    [](const tVBuffer*, const tVBuffer*, int x, int y, const stdRect* source, int) {
        if (gDrawn.empty())
            return;
        DrawnText& d = gDrawn.back();
        d.y = y;
        d.left = std::min(d.left, x);
        d.right = std::max(d.right, x + source->width);
    },
};

// Weighted brightness of a demo palette entry. White gives 255, and pure blue at 255 gives about
// 86.
double Brightness(uint8_t entry)
{
    const std::array<uint8_t, 768>& p = genDemo_Palette();
    const double r = p[3 * entry], g = p[3 * entry + 1], b = p[3 * entry + 2];
    return std::sqrt(0.299 * r * r + 0.587 * g * g + 0.114 * b * b);
}

// The score lists over the arena's view: the players' and the teams' lists,
// with names, looks and headings wider than the columns the list's layout
// gives them.
struct ScoreLookRig : PagesFixture {
    stdFontRec* font = nullptr;
    // This is optional so the session starts after the fixture's core is up and ends before the
    // fixture shuts it down; the rig keeps and gives back the fixture's hooks.
    std::optional<SessionRig> session;
    // Taken when the rig is built, before SetUp changes qxGame_state.
    qxGameState savedGame = qxGame_state;
    rendModel look{};
    drevThingRec things[3]{};

    void SetUp() override
    {
        PagesFixture::SetUp();
        const genBytes bytes = genFont_Build(genDemo_MessageFont(false));
        genText_MemPut("msgFont.sft", std::string(bytes.begin(), bytes.end()));
        font = stdFont_Load("msgFont.sft", 0, 0);
        ASSERT_NE(font, nullptr);
        session.emplace();
        qxHud_state.aFonts[QXHUD_MESSAGE_FONT] = font;
        qxHud_state.opened = 1;
        qxGame_state.backBuffer = back;
        qxGame_state.view = qxGameViewRect{0, 0, 639, 479, 1, 320.0f, 240.0f};
        qxHud_PlaceScoreArea();
        // The base name has ten letters, the widest look the test uses.
        strcpy(look.name, "wandererxx.3do"); // "(WANDERERX)": ten capitals
        for (drevThingRec& t : things)
            t.renderObj.model = &look;
    }
    void TearDown() override
    {
        stdFont_SetObserver(nullptr);
        qxHud_state.aFonts[QXHUD_MESSAGE_FONT] = nullptr;
        qxHud_state.opened = 0;
        qxHud_state.scoreState = 0;
        for (int i = 0; i < 3; i++)
            drevPlayer_aPlayers[i].thing = nullptr;
        stdFont_Free(font);
        session.reset();
        qxGame_state = savedGame;
        PagesFixture::TearDown();
    }
    void Players()
    {
        const char16_t* names[3] = {u"Bartholomew Wolf", u"Wilhelmina Grey", u"Ann"};
        for (int i = 0; i < 3; i++) {
            memset(drevPlayer_aPlayers[i].name, 0, sizeof drevPlayer_aPlayers[i].name);
            memcpy(drevPlayer_aPlayers[i].name, names[i], std::char_traits<char16_t>::length(names[i]) * 2);
            drevPlayer_aPlayers[i].thing = &things[i];
            // Scores of -1000, 100 and 200 give the widest figures, a sign included.
            drevPlayer_aPlayers[i].score = i == 0 ? -1000 : 100 * i;
        }
    }
};

TEST_F(ScoreLookRig, ColumnsNeverRunIntoEachOther)
{
    Players();
    drevMulti_modeFlags = 0x1;
    // The team flag is set, so the first toggle shows the teams' list and the second the players'.
    for (int state : {1, 2}) {
        SCOPED_TRACE(state == 1 ? "the teams" : "the players");
        qxHud_ToggleScores();
        ASSERT_EQ(qxHud_state.scoreState, state);
        gDrawn.clear();
        stdFont_SetObserver(&kColumnObserver);
        qxHud_Draw();
        stdFont_SetObserver(nullptr);
        std::map<int, std::vector<DrawnText>> rows;
        // Texts are grouped by the row they were drawn on, leaving out those that drew no glyph.
        for (const DrawnText& d : gDrawn)
            if (d.left < d.right)
                rows[d.y].push_back(d);
        ASSERT_GE(rows.size(), 3u) << "the title, the headings or rows";
        for (auto& [y, texts] : rows) {
            std::sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) { return a.left < b.left; });
            // Within a row, sorted by left edge, each text must end at or before the next one
            // starts.
            for (size_t i = 1; i < texts.size(); i++)
                EXPECT_LE(texts[i - 1].right, texts[i].left)
                    << "at y " << y << ": \"" << mainTest_Narrow(texts[i - 1].text) << "\" runs into \""
                    << mainTest_Narrow(texts[i].text) << "\"";
        }
    }
}

// Over the pale sky, a cloud or a white wall, every pixel at the text's edge
// stands out from the view: the letters keep their shapes.
TEST_F(ScoreLookRig, TheTextStandsOutFromABrightView)
{
    Players();
    drevMulti_modeFlags = 0;
    qxHud_ToggleScores();
    ASSERT_EQ(qxHud_state.scoreState, 2);
    const struct {
        const char* what;
        uint8_t ground;
    } grounds[] = {{"pale sky", genDemo_Shade(genDemoRamp::Sky, 0.95f)},
                   {"cloud", genDemo_Shade(genDemoRamp::Grey, 0.9f)},
                   {"white", genDemo_Shade(genDemoRamp::Grey, 1.0f)}};
    for (const auto& g : grounds) {
        SCOPED_TRACE(g.what);
        stdDisplay_VBufferFill(back, g.ground, nullptr);
        qxHud_Draw();
        int edge = 0, faint = 0;
        const int pitch = back->format.pitch;
        // The outer border is skipped, so all four neighbours are inside the buffer.
        for (int y = 1; y < 479; y++)
            for (int x = 1; x < 639; x++) {
                const uint8_t v = back->pixels[(size_t)y * pitch + x];
                if (v == g.ground)
                    continue;
                const uint8_t around[4] = {back->pixels[(size_t)y * pitch + x - 1], back->pixels[(size_t)y * pitch + x + 1],
                                           back->pixels[(size_t)(y - 1) * pitch + x],
                                           back->pixels[(size_t)(y + 1) * pitch + x]};
                // Only drawn pixels touching the ground colour count as the text's edge.
                if (std::find(std::begin(around), std::end(around), g.ground) == std::end(around))
                    continue;
                edge++;
                // An edge pixel is faint when its brightness differs from the ground's by less
                // than 50.
                faint += std::fabs(Brightness(v) - Brightness(g.ground)) < 50.0;
            }
        EXPECT_GT(edge, 500) << "the list is drawn";
        EXPECT_EQ(faint, 0) << "of " << edge << " pixels at the text's edge";
    }
}

TEST(ScoreListTest, ALevelClosedWithTheListShownAndATargetSetLeavesNeither)
{
    SessionRig rig;
    // Twelve players are in use, so the second toggle reaches the second page at 8.
    for (int i = 0; i < 12; i++)
        drevPlayer_aPlayers[i].flags = DREVPLAYER_IN_USE;
    drevMulti_modeFlags = 0;
    drevThingRec target{};
    qxHud_SetTarget(&target);
    qxHud_ToggleScores();
    qxHud_ToggleScores();
    ASSERT_EQ(qxHud_state.scoreState, 2);
    ASSERT_EQ(qxHud_state.scoreFirst, 8);
    // Closing the level drops the target, turns it off and cancels the clearing frames still
    // pending.
    qxHud_Close();
    EXPECT_EQ(qxHud_state.target, nullptr) << "the closed world's thing is kept";
    EXPECT_EQ(qxHud_state.targetOn, 0);
    EXPECT_EQ(qxHud_state.scoreClear, 0);
    // The list opens again from its first page, not from the page shown when the level closed.
    qxHud_ToggleScores();
    EXPECT_EQ(qxHud_state.scoreState, 2);
    EXPECT_EQ(qxHud_state.scoreFirst, 0) << "the next level's list starts on its first page";
}

} // namespace
