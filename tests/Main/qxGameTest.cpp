// The game view's placement tables, frame order, game keys and screenshot
// names; the message lines on a fake clock; the HUD's numbers and bars.
#include "Cog/drevCog.h"
#include "Gameplay/drevControl.h"
#include "Gameplay/drevPlayer.h"
#include "Main/qxConsole.h"
#include "Main/qxGame.h"
#include "Main/qxHud.h"
#include "Main/qxMain.h"
#include "Platform/platClock.h"
#include "World/drevThing.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

TEST(GameViewTest, ViewRectanglesAt640x480And320x200)
{
    struct Case {
        int w, h, size;
        qxGameViewRect want;
    };
    const Case cases[] = {
        {640, 480, 0, {240, 112, 399, 231, 0}},   {640, 480, 5, {90, 0, 549, 344, 0}},
        {640, 480, 8, {20, 15, 619, 464, 0}},     {640, 480, 9, {0, 0, 639, 479, 1}},
        {640, 480, 10, {0, 0, 639, 479, 1}},      {320, 200, 0, {120, 47, 199, 96, 0}},
        {320, 200, 9, {0, 0, 319, 199, 1}},       {320, 200, 10, {0, 0, 319, 199, 1}},
    };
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
    }
}

std::vector<std::string> gSteps;
#define STEP(name) [] { gSteps.push_back(name); }

TEST(GameViewTest, AFrameRunsItsStepsInOrderAndTheTypeFlagsChooseTheOverlay)
{
    const qxGameFrameCalls spies = {
        STEP("clear"),  STEP("eraseLines"), STEP("eraseIcons"), STEP("eraseHud"),  STEP("eraseSight"),
        STEP("eraseScreen"), STEP("palette"), STEP("start"), STEP("world"), STEP("pov"), STEP("end"), STEP("stats"),
        qxGame_defaultFrame.drawSight, qxGame_defaultFrame.drawScreen, STEP("hud"), STEP("lines"), STEP("icons"),
        STEP("overlay"), STEP("shot"), STEP("present"),
    };
    qxGame_frame = spies;
    drevThingRec thing{};
    drevPlayer_pLocalThing = &thing;
    gSteps.clear();
    qxGame_DrawFrame();
    EXPECT_EQ(gSteps, (std::vector<std::string>{"clear", "eraseLines", "eraseIcons", "eraseHud", "eraseSight",
                                                "eraseScreen", "palette", "start", "world", "pov", "end", "stats",
                                                "hud", "lines", "icons", "overlay", "shot", "present"}));
    qxGame_frame = qxGame_defaultFrame;
    drevPlayer_pLocalThing = nullptr;
}

// ---- Keys -------------------------------------------------------------------------

std::map<int, int> gPresses;
std::vector<float> gAsked;
float gRefused = -1.0f;

struct KeyRig {
    decltype(drevControl_ReadKey) read = drevControl_ReadKey;
    decltype(drevCog_SendPlayerAction) action = drevCog_SendPlayerAction;
    qxDisplaySettings settings = qxMain_displaySettings;
    drevThingRec thing{};
    KeyRig()
    {
        gPresses.clear();
        gAsked.clear();
        gRefused = -1.0f;
        drevControl_ReadKey = [](int function, int* count) {
            *count = gPresses[function];
            gPresses[function] = 0;
            return *count > 0 ? 1 : 0;
        };
        drevCog_SendPlayerAction = [](int event, int, float value) {
            EXPECT_EQ(event, QXGAME_KEY_EVENT);
            gAsked.push_back(value);
            return value == gRefused ? 0 : 1;
        };
        qxConsole_state = qxConsoleState{};
    }
    ~KeyRig()
    {
        drevControl_ReadKey = read;
        drevCog_SendPlayerAction = action;
        qxMain_displaySettings = settings;
        qxConsole_state = qxConsoleState{};
    }
};

TEST(GameKeyTest, GammaWrapsAfterNineAndIncreaseAtTenStillShowsItsLine)
{
    KeyRig rig;
    qxMain_displaySettings.gammaLevel = 9;
    gPresses[DREVCONTROL_GAMMA] = 1;
    qxGame_KeyHandler(&rig.thing, 0.02f);
    EXPECT_EQ(qxMain_displaySettings.gammaLevel, 0);
    EXPECT_EQ(qxConsole_state.numLines, 1);

    qxMain_displaySettings.viewSize = 10;
    gPresses[DREVCONTROL_INCREASE] = 1;
    qxGame_KeyHandler(&rig.thing, 0.02f);
    EXPECT_EQ(qxMain_displaySettings.viewSize, 10);
    EXPECT_EQ(qxConsole_state.numLines, 2) << "the size message is shown even when nothing changed";
}

TEST(GameKeyTest, ARefusedScreenshotEventTakesNoShot)
{
    KeyRig rig;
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
    for (const char* taken : {"SHOT0000.PCX", "SHOT0001.PCX"})
        fclose(fopen(taken, "wb"));
    int counter = 0;
    char name[32];
    ASSERT_EQ(qxGame_NextShotName(&counter, "PCX", name, sizeof name), 1);
    EXPECT_STREQ(name, "SHOT0002.PCX");
    EXPECT_EQ(counter, 3);
    counter = QXGAME_MAX_SHOT;
    fclose(fopen("SHOT9999.PCX", "wb"));
    EXPECT_EQ(qxGame_NextShotName(&counter, "PCX", name, sizeof name), 0) << "no name left: nothing is overwritten";
    qxMain_pHooks = hooks;
    std::filesystem::current_path(cwd);
    std::filesystem::remove_all(dir);
}

// ---- Message lines ----------------------------------------------------------------

uint32_t gNow;
uint32_t FakeNow() { return gNow; }

struct LinesRig {
    LinesRig()
    {
        qxConsole_state = qxConsoleState{};
        gNow = 1000;
        platClock_SetSource(FakeNow);
        qxConsole_GetTarget = [] { return qxConsoleTarget{nullptr, 640, 0, 100}; };
    }
    ~LinesRig()
    {
        qxConsole_GetTarget = qxConsole_defaultTarget;
        platClock_SetSource(nullptr);
        qxConsole_state = qxConsoleState{};
    }
};

std::u16string TextOf(int slot) { return qxConsole_state.aLines[slot].text; }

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
    qxConsole_EraseLines();
    qxConsole_DrawLines();
    const struct {
        uint32_t at;
        int left;
    } steps[] = {{5999, 3}, {6000, 2}, {6999, 2}, {7000, 1}, {8000, 0}};
    for (auto s : steps) {
        gNow = s.at;
        qxConsole_EraseLines();
        EXPECT_EQ(qxConsole_state.numLines, s.left) << "at " << s.at;
    }
}

// ---- HUD numbers and bars ---------------------------------------------------------

TEST(HudNumbersTest, ValuesClampToThreeDigitsAndMissingAmmoShowsColons)
{
    const struct {
        int value;
        const char* shown;
    } cases[] = {{1234, "999"}, {-5, "000"}, {7, "007"}, {150, "150"}, {QXHUD_NO_AMMO, ":::"}};
    for (auto c : cases) {
        char out[4];
        qxHud_FormatNumber(c.value, out);
        EXPECT_STREQ(out, c.shown) << c.value;
    }
}

TEST(HudNumbersTest, BarFramesAndTheAmmoTable)
{
    EXPECT_EQ(qxHud_BarFrame(8, 1234.0f, 200.0f), 0) << "a full shield shows the full bar";
    EXPECT_EQ(qxHud_BarFrame(8, -5.0f, 100.0f), 7);
    EXPECT_EQ(qxHud_BarFrame(8, 50.0f, 0.0f), 7) << "no maximum: the last frame, no division";
    EXPECT_EQ(qxHud_BarFrame(8, 50.0f, -3.0f), 7);
    const float ammo = 42.9f, negative = -4.0f;
    EXPECT_EQ(qxHud_AmmoOf(2, &ammo), 42);
    EXPECT_EQ(qxHud_AmmoOf(2, &negative), 0);
    EXPECT_EQ(qxHud_AmmoOf(0, &ammo), QXHUD_NO_AMMO);
    EXPECT_EQ(qxHud_AmmoOf(21, &ammo), QXHUD_NO_AMMO) << "a weapon number past the table";
    EXPECT_EQ(qxHud_AmmoOf(-1, &ammo), QXHUD_NO_AMMO);
    EXPECT_EQ(qxHud_AmmoOf(4, nullptr), QXHUD_NO_AMMO);
}

TEST(HudTargetTest, ColoursOutsideThePaletteAreRefused)
{
    qxHud_Startup();
    EXPECT_EQ(qxHud_SetTargetColors(4, 5, 256), 0);
    EXPECT_EQ(qxHud_SetTargetColors(-1, 5, 6), 0);
    EXPECT_EQ(qxHud_state.aTargetColors[0], 1);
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
    auto view = [&](int i) { return qxHudOverlayView{sizes[i].width, sizes[i].height, sizes[i].centerX, sizes[i].centerY}; };
    int sx = 0, sy = 0;
    qxHudOverlay_Scale(view(10), &sx, &sy);
    EXPECT_EQ(sx, 1000);
    EXPECT_EQ(sy, 1000);
    qxHudOverlayElement sight{nullptr, "", "", 'C', 320, 240, 0, 0};
    qxHudOverlay_Place(view(10), &sight, 64, 64);
    EXPECT_EQ(sight.screenX, 288) << "centred";
    EXPECT_EQ(sight.screenY, 208);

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
#include "genFont.h"
#include "genText.h"

namespace {

struct PagesFixture : testing::Test {
    stdPlatformHooks hooks{};
    tVBuffer* aPages[2] = {};
    tVBuffer* back = nullptr;
    static inline PagesFixture* self = nullptr;
    static inline int viewTop = 100;

    void SetUp() override
    {
        stdCore_InitDefaultHooks(&hooks);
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
    static stdBitmap* Load(const std::string& name, const genBitmapSpec& spec)
    {
        const genBytes bytes = genBitmap_Build(spec);
        genText_MemPut(name, std::string(bytes.begin(), bytes.end()));
        return stdBitmap_Load(name.c_str(), 0, 0);
    }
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
    for (int top : {100, 0}) {
        SCOPED_TRACE(top == 0 ? "inside the view" : "above the view");
        viewTop = top;
        gNow = 1000;
        qxConsole_state = qxConsoleState{};
        qxConsole_GetTarget = [] {
            return qxConsoleTarget{self->aPages[qxConsole_state.page], 640, 0, viewTop};
        };
        ASSERT_EQ(qxConsole_OpenLinesWith(font, 640), 1);
        qxConsole_PrintMessage(u"HELLO");
        for (int frame = 0; frame < 2; frame++) {
            qxConsole_EraseLines();
            qxConsole_DrawLines();
        }
        const int x = qxConsole_state.aDrawnX[0][0];
        const stdRect row{x, QXCONSOLE_TOP, qxConsole_state.aDrawnWidth[0][0], qxConsole_state.lineHeight};
        ASSERT_GT(row.width, 0);
        for (tVBuffer* p : aPages)
            stdDisplay_VBufferFill(p, 7, nullptr);
        gNow = 1000 + QXCONSOLE_SHOW_MS;
        const int all = row.width * row.height;
        qxConsole_EraseLines();
        qxConsole_DrawLines();
        EXPECT_EQ(Count(aPages[0], row, 0), top ? all : 0) << "first page";
        EXPECT_EQ(Count(aPages[1], row, 7), all) << "second page not yet";
        qxConsole_EraseLines();
        qxConsole_DrawLines();
        EXPECT_EQ(Count(aPages[1], row, 0), top ? all : 0) << "second page";
        qxConsole_CloseLines();
    }
    qxConsole_GetTarget = qxConsole_defaultTarget;
    stdFont_Free(font);
    qxConsole_state = qxConsoleState{};
}

TEST_F(PagesFixture, HiddenStatusPanelsAreClearedOnTwoFramesThenLeftAlone)
{
    qxGameState savedGame = qxGame_state;
    qxDisplaySettings savedSettings = qxMain_displaySettings;
    qxMain_displaySettings.viewSize = 8;
    qxGame_state.backBuffer = back;
    qxHud_Startup();
    qxHud_state.aBitmaps[QXHUD_LEFT_PANEL] = Load("left.bm", genBitmap_Sample(8, 0, 1, 160, 64, 1));
    qxHud_state.aBitmaps[QXHUD_RIGHT_PANEL] = Load("right.bm", genBitmap_Sample(8, 0, 1, 160, 64, 2));
    qxHud_state.leftX = 0;
    qxHud_state.leftY = 416;
    qxHud_state.rightX = 480;
    qxHud_state.rightY = 416;
    qxHud_state.opened = 1;
    drevThingRec thing{};
    thing.typeFlags = 0x800000;
    drevPlayer_pLocalThing = &thing;
    const stdRect left{0, 416, 160, 64}, right{480, 416, 160, 64};
    const int all = 160 * 64;
    for (int frame = 0; frame < 4; frame++) {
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

} // namespace
