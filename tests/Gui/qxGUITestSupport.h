// The screen-set tests' stage: the generated menu assets in a temporary
// folder (the working folder is its "resource" folder, so the screens' paths
// resolve as the search path would resolve them), a settings file of its own,
// the game string table, the window layer's main window on the headless
// queue with the menu tests' scripted idle tick and fake clock, and the
// stand-in's display.
#pragma once
#include "General/stdCore.h"
#include "Gui/qxGUI.h"
#include "Main/qxMain.h"
#include "Main/qxStrings.h"
#include "Platform/platSettings.h"
#include "Win95/stdRegistry.h"
#include "genUi.h"
#include "stdMenuTestSupport.h"

#include <unistd.h>

#include <filesystem>

namespace guiTest {

using namespace menuTest;

// Message boxes of a child that is about to exit go to standard error, so a
// death test can match them.
inline void PrintBox(const char* caption, const char* text, unsigned)
{
    fprintf(stderr, "BOX[%s|%s]\n", caption, text);
    fflush(stderr);
}

inline int g_gameShutdowns = 0;
inline void (*g_onShutdown)() = nullptr;
inline void GameShutdown()
{
    g_gameShutdowns++;
    if (g_onShutdown)
        g_onShutdown();
}

// Calls `drawn` with each point of the rectangle where the page differs
// from the menu's background: what was drawn there. False when the
// menu has no background or a buffer could not be read.
inline bool ForEachDrawn(tVBuffer* page, const stdMenuRec* menu, const stdRect& rect,
                         const std::function<void(int x, int y)>& drawn)
{
    tVBuffer* background = menu->background;
    if (!background || !stdDisplay_VBufferLock(page))
        return false;
    if (!stdDisplay_VBufferLock(background)) {
        stdDisplay_VBufferUnlock(page);
        return false;
    }
    for (int y = rect.y; y < rect.y + rect.height; y++)
        for (int x = rect.x; x < rect.x + rect.width; x++)
            if (Pixel(page, x, y) != Pixel(background, x, y))
                drawn(x, y);
    stdDisplay_VBufferUnlock(background);
    stdDisplay_VBufferUnlock(page);
    return true;
}

class GuiFixture : public ::testing::Test {
protected:
    stdPlatformHooks hooks {};
    platHwnd window = 0;
    std::string root;
    std::string oldCwd;
    genUiOptions assets;

    // The fixture variant without a font and some keys, or the full set.
    virtual bool CompleteAssets() const { return true; }
    // Whether SetUp runs the core's start-up (the death tests run it themselves).
    virtual bool StartCore() const { return true; }
    // A real SDL window under a display instead of the headless queue.
    virtual bool RealWindow() const { return false; }
    // More assets written over the generated ones before the screens start
    // (in the folder that holds the assets' "resource" folder).
    virtual bool WriteMoreAssets(const std::string&) { return true; }

    void SetUp() override
    {
        stdCore_InitDefaultHooks(&hooks);
        hooks.printError = hooks.printStatus = hooks.printWarning = CaptureLog;
        hooks.printVerbose = nullptr;
        hooks.assert = CountAssert;
        stdCore_Startup(&hooks);
        ClearLog();
        char cwd[4096];
        oldCwd = getcwd(cwd, sizeof cwd) ? cwd : ".";
        root = genCore_TempDir("gui");
        ASSERT_FALSE(root.empty());
        assets.bComplete = CompleteAssets();
        ASSERT_TRUE(genUi_WriteAssets(root, assets));
        ASSERT_TRUE(WriteMoreAssets(root));
        ASSERT_EQ(chdir((root + "/resource").c_str()), 0);
        platSettings_SetPath((root + "/settings.ini").c_str());
        ASSERT_TRUE(stdRegistry_Open(HKEY_LOCAL_MACHINE, "Software\\Test\\Gui", "1"));
        platSystem_SetMessageBoxHook(PrintBox);
        qxMain_SetDefaults();
        qxStrings_Startup();

        ResetScript();
        g_gameShutdowns = 0;
        g_onShutdown = nullptr;
        static const stdWinAppGameCalls calls = {NoStartup, ScriptTick, GameShutdown};
        window = OpenMainWindow(RealWindow(), &calls);
        ASSERT_NE(window, 0u);
        if (RealWindow() && !platWindow_GetSdlWindow())
            GTEST_SKIP() << "no SDL window could be opened";
        ActivateMainWindow(window);

        platDisplay_SetDriverList(nullptr, 0);
        ASSERT_EQ(stdDisplay_Startup(), 1);
        stdMenu_state = stdMenuState {};
        stdMenu_Startup();
        qxGUI_state = qxGUIState {};
        if (StartCore()) {
            ASSERT_EQ(qxGUI_Startup(), 1);
        }
    }

    void TearDown() override
    {
        while (qxGUI_state.menuActive)
            qxGUI_LeaveMenuMode();
        if (qxGUI_state.started)
            qxGUI_Shutdown();
        stdMenu_Shutdown();
        stdMenu_ClearSurfaces();
        stdDisplay_ReleaseAll();
        platDisplay_Shutdown();
        if (RealWindow())
            platWindow_Shutdown();
        platWindow_Reset();
        platSystem_SetHeadless(true);
        stdWinApp_SetGameCalls(nullptr);
        stdWinApp_state = stdWinAppState {};
        platClock_SetSource(nullptr);
        qxStrings_Shutdown();
        stdRegistry_Close();
        platSystem_SetMessageBoxHook(nullptr);
        qxMain_devOptions = {};
        EXPECT_EQ(chdir(oldCwd.c_str()), 0);
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored); // a megabyte of pictures per test
        EXPECT_EQ(gAsserts, 0);
        stdCore_Shutdown();
    }

    // Scripted steps, one per idle tick.
    static void Script(std::vector<std::function<void()>> steps)
    {
        g_script = std::move(steps);
        g_next = 0;
    }
    static void Press(int sdlScancode)
    {
        platWindow_ScriptKey(sdlScancode, true);
        platWindow_ScriptKey(sdlScancode, false);
    }

    static void ClickAt(int x, int y)
    {
        platWindow_ScriptMouseMove(x, y);
        platWindow_ScriptMouseButton(1, true);
        platWindow_ScriptMouseButton(1, false);
    }

    static uint32_t PagePixel(tVBuffer* page, int x, int y)
    {
        if (!stdDisplay_VBufferLock(page))
            return 0xFFFFFFFF;
        const uint32_t v = Pixel(page, x, y);
        stdDisplay_VBufferUnlock(page);
        return v;
    }
    // The page menus draw into, and the page on the screen.
    static uint32_t BackPixel(int x, int y) { return PagePixel(&stdDisplay_backBuffer, x, y); }
    static uint32_t FrontPixel(int x, int y) { return PagePixel(&stdDisplay_frontBuffer, x, y); }

    static void SetBackPixel(int x, int y, uint8_t value)
    {
        tVBuffer* back = &stdDisplay_backBuffer;
        ASSERT_TRUE(stdDisplay_VBufferLock(back));
        back->pixels[(size_t)y * back->format.pitch + x] = value;
        stdDisplay_VBufferUnlock(back);
    }
};

} // namespace guiTest
