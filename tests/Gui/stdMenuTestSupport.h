// The menu tests' stage: the window layer's main window on the headless
// queue, a full-screen 640 x 480 8-bit display mode whose visible page is the
// menu's front surface, a memory draw surface, a fake clock, and generated
// fixtures (background, buttons, check box, arrows, slider, solid-glyph
// fonts) behind in-memory files. The game's idle tick runs a script: one step
// per tick, so each step's input is handled before the next step runs; when
// the script runs out, every running menu is aborted.
#pragma once
#include "General/stdCore.h"
#include "Gui/stdMenu.h"
#include "Platform/platClock.h"
#include "Platform/platDisplay.h"
#include "Platform/platSystem.h"
#include "Win95/stdWinUtil.h"
#include "genMenu.h"
#include "genText.h"
#include "testSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace menuTest {

// Fonts of the standard menu (index: height, colour).
enum : int {
    FONT_BUTTON = 0,   // 8 rows, 40; hovered 41; pressed 42 (12 rows)
    FONT_LIST = 3,     // 8 rows, 50; selected 51
    FONT_TEXT = 5,     // 8 rows, 60
    FONT_CHECK = 6,    // 8 rows, 70; hovered 71
    FONT_COUNT = 8,
};
// Bitmaps of the standard menu.
enum : int {
    BM_BUTTON = 0, // 40 x 20, stored at (300, 200)
    BM_CHECK = 1,  // 12 x 12
    BM_UP = 2,     // 10 x 6
    BM_DOWN = 3,
    BM_TRACK = 4,  // 100 x 8
    BM_THUMB = 5,  // 8 x 12 at (2, 1)
    BM_COUNT = 6,
};
// Elements of the standard menu.
enum : int {
    EL_OK = 0,      // text button id 1 at (20, 20, 100, 10), hot key 'O'
    EL_PICTURE,     // picture button id 2, place and size from its bitmap
    EL_LABEL,       // label at (20, 60, 100, 10)
    EL_CHECK,       // check box at (20, 80, 100, 16)
    EL_LIST,        // list box id 12345 at (200, 20, 120, 43): 5 rows of 8
    EL_TEXT,        // text box at (200, 150, 80, 12), capacity 10
    EL_SLIDER,      // slider at (20, 120, 120, 16), maximum 10
    EL_CANCEL,      // text button id -1 at (20, 40, 100, 10), the Escape element
    EL_HINT,        // label showing hints at (20, 300, 200, 10)
    EL_END,
};

constexpr uint32_t kClear = 7;
constexpr uint32_t kFrame = 250;
constexpr uint32_t kCaret = 251;

inline uint32_t g_now = 100000;
inline uint32_t g_step = 1; // the fake clock advances this much per read
inline uint32_t FakeClock()
{
    uint32_t t = g_now;
    g_now += g_step;
    return t;
}

inline std::vector<std::function<void()>> g_script;
inline size_t g_next = 0;
inline int g_ticks = 0;
inline int g_exhausted = 0;
inline int g_shutdowns = 0;
inline void ScriptTick()
{
    g_ticks++;
    if (g_next < g_script.size()) {
        g_script[g_next++]();
        return;
    }
    g_exhausted++;
    stdMenu_SetAbort(1);
}
inline int NoStartup(const char*) { return 1; }

// The fake clock and an empty script, as every test starts.
inline void ResetScript()
{
    g_now = 100000;
    g_step = 1;
    platClock_SetSource(FakeClock);
    g_script.clear();
    g_next = 0;
    g_ticks = g_exhausted = g_shutdowns = 0;
}

// The window layer's main window, 640 x 480, on the headless queue or as a
// real window; 0 when it could not be made.
inline platHwnd OpenMainWindow(bool real, const stdWinAppGameCalls* calls)
{
    platSystem_SetHeadless(!real);
    platWindow_Reset();
    stdWinApp_state = stdWinAppState {};
    stdWinApp_SetGameCalls(calls);
    if (!platWindow_RegisterClass("wKernel", 0, stdWinApp_WndProc))
        return 0;
    return platWindow_CreateWindow(0, "wKernel", nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, 0);
}

// Makes the window the program's own and lets its activation arrive.
inline void ActivateMainWindow(platHwnd window)
{
    stdWinApp_state.mainWindow = window;
    stdWinUtil_SetWindow(window);
    platMsg m;
    while (platWindow_PeekMessage(&m, true))
        platWindow_DispatchMessage(&m);
    stdWinApp_state.running = 1;
}
inline void CountShutdown() { g_shutdowns++; }

inline uint32_t Pixel(const tVBuffer* b, int x, int y) { return b->pixels[(size_t)y * b->format.pitch + x]; }

class MenuFixture : public ::testing::Test {
protected:
    stdPlatformHooks hooks {};
    platHwnd window = 0;
    tVBuffer* draw = nullptr;
    stdBitmap* background = nullptr;
    stdBitmap* bitmaps[BM_COUNT] = {};
    stdFontRec* fonts[FONT_COUNT] = {};
    char16_t textBuffer[10] = {};
    stdMenuList list {};
    int32_t arrows[2] = {BM_UP, BM_DOWN};
    int32_t sliderPictures[2] = {BM_TRACK, BM_THUMB};
    int tabStops[2] = {60, 0};
    stdMenuElement elements[EL_END + 1] = {};
    stdMenuRec menu {};
    bool skipped = false;

    // The real SDL window (under a virtual X display) instead of the headless queue.
    virtual bool RealWindow() const { return false; }

    void SetUp() override
    {
        if (RealWindow() && !std::getenv("DISPLAY")) {
            skipped = true;
            GTEST_SKIP() << "no DISPLAY; run under xvfb-run";
        }
        stdCore_InitDefaultHooks(&hooks);
        genText_MemInstall(&hooks);
        hooks.printError = hooks.printStatus = hooks.printWarning = CaptureLog;
        hooks.printVerbose = nullptr;
        hooks.assert = CountAssert;
        stdCore_Startup(&hooks);
        genText_MemClear();
        ClearLog();
        ResetScript();
        static const stdWinAppGameCalls calls = {NoStartup, ScriptTick, CountShutdown};
        window = OpenMainWindow(RealWindow(), &calls);
        ASSERT_NE(window, 0u);
        if (RealWindow() && !platWindow_GetSdlWindow())
            GTEST_SKIP() << "no SDL window could be opened";
        ActivateMainWindow(window);
        ASSERT_TRUE(stdWinApp_state.foreground);

        platDisplay_SetDriverList(nullptr, 0);
        ASSERT_EQ(stdDisplay_Startup(), 1);
        ASSERT_EQ(stdDisplay_Open(1), 1);
        ASSERT_EQ(stdDisplay_SetMode(FindMode(), genMenu_Palette().data(), 0), 1);
        stdVBufferFormat f {};
        f.width = 640;
        f.height = 480;
        f.colorFormat = stdColor_cfIndexed8;
        draw = stdDisplay_VBufferNew(&f, 0, 0, nullptr);
        ASSERT_NE(draw, nullptr);

        stdMenu_state = stdMenuState {};
        stdMenu_Startup();
        stdMenu_SetSurfaces(draw, &stdDisplay_frontBuffer, kClear);
        stdMenu_SetPalette(genMenu_Palette().data());
        LoadFixtures();
        BuildMenu();
    }

    void TearDown() override
    {
        if (skipped)
            return;
        if (list.items.data)
            stdMenu_ListFree(&list);
        stdMenu_Shutdown();
        stdMenu_ClearSurfaces();
        for (stdFontRec* font : fonts)
            stdFont_Free(font);
        for (stdBitmap* b : bitmaps)
            if (b)
                stdBitmap_Free(b);
        if (background)
            stdBitmap_Free(background);
        if (draw)
            stdDisplay_VBufferFree(draw);
        stdDisplay_ReleaseAll();
        platDisplay_Shutdown();
        if (RealWindow())
            platWindow_Shutdown();
        platWindow_Reset();
        platSystem_SetHeadless(true);
        stdWinApp_SetGameCalls(nullptr);
        stdWinApp_state = stdWinAppState {};
        platClock_SetSource(nullptr);
        EXPECT_EQ(genText_MemOpenCount(), 0);
        EXPECT_EQ(gAsserts, 0);
        genText_MemClear();
        stdCore_Shutdown();
    }

    static int FindMode()
    {
        for (int i = 0; i < stdDisplay_numVideoModes; ++i) {
            const stdVBufferFormat& m = stdDisplay_aVideoModes[i].format;
            if (m.width == 640 && m.height == 480 && m.colorFormat.bpp == 8)
                return i;
        }
        return -1;
    }

    void DispatchAll()
    {
        platMsg m;
        while (platWindow_PeekMessage(&m, true))
            platWindow_DispatchMessage(&m);
    }

    static stdBitmap* LoadBitmap(const std::string& name, const genBitmapSpec& spec)
    {
        const genBytes b = genBitmap_Build(spec);
        genText_MemPut(name, std::string(b.begin(), b.end()));
        return stdBitmap_Load(name.c_str(), 0, 0);
    }
    static stdFontRec* LoadFont(const std::string& name, int height, uint8_t colour)
    {
        const genBytes b = genFont_Build(genMenu_Font(height, colour));
        genText_MemPut(name, std::string(b.begin(), b.end()));
        return stdFont_Load(name.c_str(), 0, 0);
    }

    void LoadFixtures()
    {
        background = LoadBitmap("ui\\bm\\back.bm", genMenu_Background(640, 480, false));
        bitmaps[BM_BUTTON] = LoadBitmap("ui\\bm\\button.bm", genMenu_Button(40, 20, 300, 200));
        bitmaps[BM_CHECK] = LoadBitmap("ui\\bm\\check.bm", genMenu_CheckBox(12));
        bitmaps[BM_UP] = LoadBitmap("ui\\bm\\up.bm", genMenu_Arrow(true, 10, 6));
        bitmaps[BM_DOWN] = LoadBitmap("ui\\bm\\down.bm", genMenu_Arrow(false, 10, 6));
        bitmaps[BM_TRACK] = LoadBitmap("ui\\bm\\track.bm", genMenu_SliderTrack(100, 8));
        bitmaps[BM_THUMB] = LoadBitmap("ui\\bm\\thumb.bm", genMenu_SliderThumb(8, 12, 2, 1));
        const struct {
            int height;
            uint8_t colour;
        } fontSpecs[FONT_COUNT] = {{8, 40}, {8, 41}, {12, 42}, {8, 50}, {8, 51}, {8, 60}, {8, 70}, {8, 71}};
        for (int i = 0; i < FONT_COUNT; i++)
            fonts[i] = LoadFont("ui\\sft\\f" + std::to_string(i) + ".sft", fontSpecs[i].height, fontSpecs[i].colour);
        ASSERT_NE(background, nullptr);
        for (stdBitmap* b : bitmaps)
            ASSERT_NE(b, nullptr);
        for (stdFontRec* f : fonts)
            ASSERT_NE(f, nullptr);
    }

    static stdMenuElement Element(int type, int id, int font, int x, int y, int width, int height)
    {
        stdMenuElement e {};
        e.type = type;
        e.id = id;
        e.font = font;
        e.x = x;
        e.y = y;
        e.width = width;
        e.height = height;
        e.visible = 1;
        return e;
    }

    // Items "ITEM0" ... with ids 100 + i.
    void FillList(int count)
    {
        if (list.items.data)
            stdMenu_ListFree(&list);
        stdMenu_ListInit(&list, 4, 1);
        for (int i = 0; i < count; i++)
            stdMenu_ListAddNarrow(&list, ("ITEM" + std::to_string(i)).c_str(), 100 + i);
        stdMenu_ListAdd(&list, nullptr, 0);
        stdMenu_ListBind(&elements[EL_LIST], &list);
    }

    void BuildMenu()
    {
        elements[EL_OK] = Element(STDMENU_TEXT_BUTTON, 1, FONT_BUTTON, 20, 20, 100, 10);
        elements[EL_OK].text = u"OK";
        elements[EL_OK].hotkey = 'O';
        elements[EL_PICTURE] = Element(STDMENU_PICTURE_BUTTON, 2, 0, -1, -1, -1, -1);
        elements[EL_PICTURE].value = BM_BUTTON;
        elements[EL_LABEL] = Element(STDMENU_LABEL, 0, FONT_BUTTON, 20, 60, 100, 10);
        elements[EL_LABEL].text = u"LABEL";
        elements[EL_CHECK] = Element(STDMENU_CHECK_BOX, 3, FONT_CHECK, 20, 80, 100, 16);
        elements[EL_CHECK].text = u"CHECK";
        elements[EL_LIST] = Element(STDMENU_LIST_BOX, STDMENU_RESULT_LIST_CHOICE, FONT_LIST, 200, 20, 120, 43);
        elements[EL_LIST].bitmapPair = arrows;
        elements[EL_TEXT] = Element(STDMENU_TEXT_BOX, 0, FONT_TEXT, 200, 150, 80, 12);
        elements[EL_TEXT].buffer = textBuffer;
        elements[EL_TEXT].value = 10;
        elements[EL_SLIDER] = Element(STDMENU_SLIDER, 0, 0, 20, 120, 120, 16);
        elements[EL_SLIDER].maximum = 10;
        elements[EL_SLIDER].bitmapPair = sliderPictures;
        elements[EL_CANCEL] = Element(STDMENU_TEXT_BUTTON, -1, FONT_BUTTON, 20, 40, 100, 10);
        elements[EL_CANCEL].text = u"CANCEL";
        elements[EL_HINT] = Element(STDMENU_LABEL, 0, FONT_BUTTON, 20, 300, 200, 10);
        elements[EL_END] = stdMenuElement {};
        elements[EL_END].type = STDMENU_END;
        elements[EL_OK].hint = u"HINT";
        FillList(3);

        menu = stdMenuRec {};
        menu.elements = elements;
        menu.hintElement = EL_HINT;
        menu.caretColor = kCaret;
        menu.frameColor = kFrame;
        menu.checkBitmap = BM_CHECK;
        menu.background = background->frames[0];
        menu.bitmaps = bitmaps;
        menu.fonts = fonts;
        menu.tabStops = tabStops;
        menu.escapeElement = &elements[EL_CANCEL];
    }

    // Scripted steps, one per idle tick.
    static void Script(std::vector<std::function<void()>> steps)
    {
        g_script = std::move(steps);
        g_next = 0;
    }
    // Client pixels are logical pixels: the window is 640 x 480.
    static void MoveTo(int x, int y) { platWindow_ScriptMouseMove(x, y); }
    static void ClickAt(int x, int y)
    {
        platWindow_ScriptMouseMove(x, y);
        platWindow_ScriptMouseButton(1, true);
        platWindow_ScriptMouseButton(1, false);
    }
    static void Press(int sdlScancode)
    {
        platWindow_ScriptKey(sdlScancode, true);
        platWindow_ScriptKey(sdlScancode, false);
    }
    static void Type(int sdlScancode, const char* text)
    {
        platWindow_ScriptKey(sdlScancode, true);
        platWindow_ScriptText(text);
        platWindow_ScriptKey(sdlScancode, false);
    }
    stdMenuElement& El(int index) { return elements[index]; }

    uint32_t Front(int x, int y)
    {
        tVBuffer* front = &stdDisplay_frontBuffer;
        if (!stdDisplay_VBufferLock(front))
            return 0xFFFFFFFF;
        const uint32_t v = Pixel(front, x, y);
        stdDisplay_VBufferUnlock(front);
        return v;
    }
    uint32_t Drawn(int x, int y) { return Pixel(draw, x, y); }
    // Whether a pixel value occurs inside a rectangle of the draw surface.
    bool DrawnIn(int x, int y, int width, int height, uint32_t value)
    {
        for (int j = y; j < y + height; j++)
            for (int i = x; i < x + width; i++)
                if (Drawn(i, j) == value)
                    return true;
        return false;
    }
};

// SDL scan codes of the keys the tests press.
enum : int {
    SC_A = 4,
    SC_B = 5,
    SC_O = 18,
    SC_RETURN = 40,
    SC_ESCAPE = 41,
    SC_BACKSPACE = 42,
    SC_TAB = 43,
    SC_SPACE = 44,
    SC_HOME = 74,
    SC_PAGEUP = 75,
    SC_DELETE = 76,
    SC_END = 77,
    SC_PAGEDOWN = 78,
    SC_RIGHT = 79,
    SC_LEFT = 80,
    SC_DOWN = 81,
    SC_UP = 82,
    SC_LSHIFT = 225,
};

} // namespace menuTest
