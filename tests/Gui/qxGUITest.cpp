// The screen-set core on the generated assets: menu mode entered and left
// with its nesting count (failed enters count nothing, a kept device and
// mode are not set again), localisation of element tables, the tab helpers,
// the level name and title, the checked format texts, the fatal box of a
// missing font, and every generated asset loading by its path.
#include "General/stdStrTable.h"
#include "Main/qxGame.h"
#include "Main/qxWin.h"
#include "Win95/stdSound.h"
#include "qxGUITestSupport.h"

#include <cstring>

namespace {

using namespace guiTest;

// These tests call the menu layer and check the display and string-table globals it leaves behind.
// Enter and leave calls are checked against the video mode, the menu surfaces and the nesting
// counters in qxGUI_state. Element tables are localised, then the string table is shut down and
// started again to show where the texts come from. Shutdown followed by qxGUI_Startup shows what
// outlasts a restart. Tests that change a global such as the device or mode count restore it
// before a later step relies on it.
class QxGuiTest : public GuiFixture {};

// The main bitmap's palette is passed to every enter here, and the first enter must load exactly
// these 768 bytes.
const uint8_t* MainPalette() { return qxGUI_aBitmaps[QXGUI_BM_MAIN]->palette; }

TEST_F(QxGuiTest, EnterAndLeaveCountLevelsAndOnlyTheLastLeaveReleasesTheSurfaces)
{
    // The first enter returns 1. It sets 640 by 480 at 8 bits with page flipping and the main
    // palette, and the menu draws to the back buffer and shows the front.
    ASSERT_EQ(qxGUI_EnterMenuMode(MainPalette()), 1);
    EXPECT_EQ(stdDisplay_curVideoMode.format.width, 640);
    EXPECT_EQ(stdDisplay_curVideoMode.format.height, 480);
    EXPECT_EQ(stdDisplay_curVideoMode.format.colorFormat.bpp, 8);
    EXPECT_EQ(stdDisplay_bPageFlip, 1);
    EXPECT_EQ(memcmp(stdDisplay_GetPalette(), MainPalette(), 768), 0);
    EXPECT_EQ(stdMenu_state.drawSurface, &stdDisplay_backBuffer);
    EXPECT_EQ(stdMenu_state.frontSurface, &stdDisplay_frontBuffer);

    // A nested enter returns 0 but still raises the nesting count, so each enter needs a matching
    // leave.
    EXPECT_EQ(qxGUI_EnterMenuMode(MainPalette()), 0) << "already active";
    EXPECT_EQ(qxGUI_state.menuNesting, 2) << "an enter while active still counts";
    // The first leave only lowers the nesting; the menu stays active and keeps its surfaces.
    qxGUI_LeaveMenuMode();
    EXPECT_EQ(qxGUI_state.menuActive, 1);
    EXPECT_EQ(stdMenu_state.drawSurface, &stdDisplay_backBuffer);
    // The matching leave deactivates the menu and clears its draw surface, but the video mode
    // stays set for the next enter.
    qxGUI_LeaveMenuMode();
    EXPECT_EQ(qxGUI_state.menuActive, 0);
    EXPECT_EQ(stdMenu_state.drawSurface, nullptr);
    EXPECT_EQ(stdDisplay_bModeSet, 1) << "the mode itself stays";
    // A leave with nothing active is ignored, so the count does not go below zero.
    qxGUI_LeaveMenuMode();
    EXPECT_EQ(qxGUI_state.menuNesting, 0) << "a leave when inactive does nothing";
}

TEST_F(QxGuiTest, AFailedOpenOrModeSetCountsNothingSoTheNextLeaveReleases)
{
    // No device to open.
    const int devices = stdDisplay_numDevices;
    // With no devices the open fails, and the count is restored at once so that the later enters
    // in this test find a device.
    stdDisplay_numDevices = 0;
    EXPECT_EQ(qxGUI_EnterMenuMode(MainPalette()), 0);
    stdDisplay_numDevices = devices;
    EXPECT_TRUE(Logged("Error opening display device."));
    EXPECT_EQ(qxGUI_state.menuNesting, 0);

    // The device is open but offers no mode.
    ASSERT_EQ(stdDisplay_Open(1), 1);
    // The device is opened first, so the enter gets as far as setting the mode, which fails on an
    // empty mode list. The log names the 640 x 480, 8-bit mode that was asked for.
    const int modes = stdDisplay_numVideoModes;
    stdDisplay_numVideoModes = 0;
    EXPECT_EQ(qxGUI_EnterMenuMode(MainPalette()), 0);
    stdDisplay_numVideoModes = modes;
    EXPECT_TRUE(Logged("Unable to set video mode to 640 x 480, 8 bits-per-pixel."));
    // Neither failure raises the nesting or marks the menu active.
    EXPECT_EQ(qxGUI_state.menuNesting, 0);
    EXPECT_EQ(qxGUI_state.menuActive, 0);

    // The failed attempts counted nothing, so after this working enter a single leave releases the
    // surfaces.
    ASSERT_EQ(qxGUI_EnterMenuMode(MainPalette()), 1);
    qxGUI_LeaveMenuMode();
    EXPECT_EQ(qxGUI_state.menuActive, 0) << "one leave undoes the one enter that worked";
    EXPECT_EQ(stdMenu_state.drawSurface, nullptr);
}

TEST_F(QxGuiTest, AKeptDeviceAndModeAreNotSetAgain)
{
    ASSERT_EQ(qxGUI_EnterMenuMode(MainPalette()), 1);
    qxGUI_LeaveMenuMode();
    SetBackPixel(3, 3, 77); // setting a mode clears the pages
    // A pixel written to the back page between the two enters survives the second enter, which
    // shows the mode was not set again, since setting it clears the pages.
    ASSERT_EQ(qxGUI_EnterMenuMode(MainPalette()), 1);
    EXPECT_EQ(BackPixel(3, 3), 77u);
    qxGUI_LeaveMenuMode();

    // A mode without page flipping is set again.
    stdDisplay_bPageFlip = 0;
    // With page flipping off the kept mode no longer fits, so it is set again: the back page is
    // cleared and flipping is back on.
    ASSERT_EQ(qxGUI_EnterMenuMode(MainPalette()), 1);
    EXPECT_EQ(BackPixel(3, 3), 0u);
    EXPECT_EQ(stdDisplay_bPageFlip, 1);
}

TEST_F(QxGuiTest, InitMenuReplacesFoundKeysAndLeavesMissingOnesAsKeys)
{
    // Five rows fill elements 0 to 4, and slot 5 becomes the end marker.
    stdMenuElement e[6] = {};
    const struct {
        int type;
        const char16_t* text;
        const char16_t* hint;
    } rows[5] = {
        {STDMENU_TEXT_BUTTON, u"GUI_OK", u"GUI_3DACCEL_HINT"},
        {STDMENU_LABEL, u"NO_SUCH_KEY", u"NO_SUCH_HINT"},
        {STDMENU_CHECK_BOX, u"GUI_RGBVERTEX", nullptr},
        {STDMENU_SLIDER, nullptr, u"GUI_VIEWSIZE_HINT"},
        {STDMENU_LABEL, u"", u""},
    };
    for (int i = 0; i < 5; i++) {
        e[i].type = rows[i].type;
        e[i].text = rows[i].text;
        e[i].hint = rows[i].hint;
    }
    // The slider's maximum checks that localising changes only texts and hints and leaves number
    // fields alone.
    e[3].maximum = 10;
    e[5].type = STDMENU_END;
    stdMenuRec menu {};
    qxGUI_MenuDefaults(&menu, e, -1);
    // InitMenu takes the background and palette from the given bitmap, frame 0 for the background.
    // It swaps each key found in the table for its text, leaves a missing key as the key, and
    // keeps an empty text empty.
    qxGUI_InitMenu(&menu, qxGUI_aBitmaps[QXGUI_BM_SETUP]);
    EXPECT_EQ(menu.background, qxGUI_aBitmaps[QXGUI_BM_SETUP]->frames[0]);
    EXPECT_EQ(menu.palette, qxGUI_aBitmaps[QXGUI_BM_SETUP]->palette);
    EXPECT_EQ(std::u16string(e[0].text), u"Ok");
    EXPECT_EQ(std::u16string(e[0].hint), u"3daccel hint");
    EXPECT_EQ(std::u16string(e[1].text), u"NO_SUCH_KEY");
    EXPECT_EQ(std::u16string(e[1].hint), u"NO_SUCH_HINT");
    EXPECT_EQ(std::u16string(e[2].text), u"Rgbvertex");
    EXPECT_EQ(e[3].maximum, 10) << "a slider's maximum is not a text";
    EXPECT_EQ(std::u16string(e[3].hint), u"Viewsize hint");
    EXPECT_EQ(std::u16string(e[4].text), u"");

    // The texts belong to the string table: after it is read again, the
    // same table localises from its keys, not from the freed texts.
    qxStrings_Shutdown();
    qxStrings_Startup();
    // A null bitmap still localises. The results come from the original keys, not from texts freed
    // with the old table.
    qxGUI_InitMenu(&menu, nullptr);
    EXPECT_EQ(std::u16string(e[0].text), u"Ok");
    EXPECT_EQ(std::u16string(e[1].text), u"NO_SUCH_KEY");
    // Whatever the run-time left in an element (the hint line's last hint)
    // is not taken for a key.
    e[4].text = e[0].hint;
    // After another restart the element again shows its original empty text, not the hint it was
    // pointed at.
    qxStrings_Shutdown();
    qxStrings_Startup();
    qxGUI_InitMenu(&menu, nullptr);
    EXPECT_EQ(std::u16string(e[4].text), u"");
}

// A screen's label that shows a buffer of its own: on a later start-up in the
// same process the buffer still holds what the last run wrote there, a level
// title or a name that may even read like a key. The elements are static, as
// the screens' are: the keys are known by the element's address.
TEST_F(QxGuiTest, ALaterStartUpLeavesAScreensBufferAsTheElementsTextWhateverARunWroteInIt)
{
    static char16_t buffer[32];
    static stdMenuElement e[3] = {};
    e[0].type = STDMENU_LABEL;
    // The label points at the buffer itself, so InitMenu must leave that pointer as it is.
    e[0].text = buffer;
    e[1].type = STDMENU_TEXT_BUTTON;
    e[1].text = u"GUI_OK";
    e[2].type = STDMENU_END;
    static stdMenuRec menu {};
    qxGUI_MenuDefaults(&menu, e, -1);
    qxGUI_InitMenu(&menu, nullptr);
    EXPECT_EQ(e[0].text, buffer);
    // Each pass writes into the buffer, restarts the table and clears the miss record before
    // localising, so a lookup of the buffer's contents would show up as a miss.
    for (const std::u16string written : {u"The Arena", u"GUI_OK"}) {
        SCOPED_TRACE(written == u"GUI_OK" ? "a text that reads like a key" : "a level title");
        // copy does not add a terminator, so one is written after the copied characters.
        written.copy(buffer, std::size(buffer) - 1);
        buffer[written.size()] = 0;
        qxStrings_Shutdown();
        qxStrings_Startup();
        stdStrTable_ClearMisses();
        qxGUI_InitMenu(&menu, nullptr);
        EXPECT_EQ(e[0].text, buffer) << "the label still shows its buffer";
        EXPECT_EQ(stdStrTable_NumMisses(), 0) << "the buffer's text is not looked up as a key";
        EXPECT_EQ(std::u16string(e[1].text), u"Ok") << "the keys are localised again";
    }
}

TEST_F(QxGuiTest, HighlightTabInAndOutOfRangeAndDisableSetupTabsBothWays)
{
    stdMenuElement e[12] = {};
    for (int i = 0; i < 11; i++) {
        e[i].type = STDMENU_TEXT_BUTTON;
        e[i].id = i < 2 ? i : 98 + i; // elements 2-10 are tabs 100-108
        e[i].font = 5;
    }
    e[11].type = STDMENU_END;
    stdMenuRec menu {};
    menu.elements = e;
    // Pressed and hovered point into the tab range so the test can see the highlight clear them.
    menu.pressed = &e[3];
    menu.hovered = &e[4];
    // Highlighting 102 in the range 100 to 104 turns element 4 into a label in font 3. The other
    // tabs in that range become buttons in font 2, and element 7 (id 105) keeps font 5.
    qxGUI_HighlightTab(&menu, 100, 104, 102);
    for (int i = 2; i <= 6; i++) {
        EXPECT_EQ(e[i].type, i == 4 ? STDMENU_LABEL : STDMENU_TEXT_BUTTON) << i;
        EXPECT_EQ(e[i].font, i == 4 ? 3 : 2) << i;
    }
    EXPECT_EQ(e[7].font, 5) << "outside the range";
    EXPECT_EQ(menu.pressed, nullptr);
    EXPECT_EQ(menu.hovered, nullptr);
    // 107 lies outside 100 to 104, so every tab in the range goes back to being a button.
    qxGUI_HighlightTab(&menu, 100, 104, 107);
    for (int i = 2; i <= 6; i++)
        EXPECT_EQ(e[i].type, STDMENU_TEXT_BUTTON) << i;

    // With 0 only tabs 100 to 104 (elements 2 to 6) are disabled; with 1 every element from index
    // 2 on is, and ids 0 and 1 never are.
    qxGUI_DisableSetupTabs(&menu, 0);
    for (int i = 0; i < 11; i++)
        EXPECT_EQ(e[i].disabled, i >= 2 && i <= 6) << i;
    qxGUI_DisableSetupTabs(&menu, 1);
    for (int i = 0; i < 11; i++)
        EXPECT_EQ(e[i].disabled, i >= 2) << i;
}

TEST_F(QxGuiTest, LevelNameIsCutAndTheTitleComesFromTheTablesWithTheLevelsLines)
{
    // The 40-character name is cut to its first 31 characters.
    qxGUI_SetLevelName("a-level-name-of-forty-characters-long.qx");
    EXPECT_EQ(strlen(qxGUI_GetLevelName()), 31u);
    EXPECT_STREQ(qxGUI_GetLevelName(), "a-level-name-of-forty-character");

    stdStrTableRec cog {};
    // The title is looked up by the base name of the level path. When the key is found, the title
    // is the table text and the level's lines fill the text-line array from slot 0, up to the
    // first null.
    ASSERT_EQ(stdStrTable_Load(&cog, "misc\\cogStrings.uni"), 1);
    EXPECT_EQ(std::u16string(qxGUILoading_GetLevelTitle(&cog, "levels\\one.QXL")), u"Level one");
    ASSERT_NE(qxGUILoading_apTextLines[0], nullptr);
    EXPECT_EQ(std::u16string(qxGUILoading_apTextLines[0]), u"^The first level");
    EXPECT_NE(qxGUILoading_apTextLines[1], nullptr);
    EXPECT_EQ(qxGUILoading_apTextLines[2], nullptr);
    // No key for the base name: the upper-cased name; no lines.
    EXPECT_EQ(std::u16string(qxGUILoading_GetLevelTitle(&cog, "Secret.qxl")), u"SECRET");
    for (const char16_t* line : qxGUILoading_apTextLines)
        EXPECT_EQ(line, nullptr);
    stdStrTable_Free(&cog);

    // qxGUI_GetLevelTitle uses the game's table with the name set here. With no title it shows the
    // upper-cased base name, yet the line array still gets the level's text.
    qxGUI_SetLevelName("two.qxl");
    EXPECT_EQ(std::u16string(qxGUI_GetLevelTitle()), u"TWO") << "the game table has no title for it";
    EXPECT_EQ(std::u16string(qxGUILoading_apTextLines[0]), u"The second level has one line.");

    // ToUpper works in place and leaves spaces, digits and underscores as they are.
    char text[] = "mixed Case 9_x";
    qxGUILoading_ToUpper(text);
    EXPECT_STREQ(text, "MIXED CASE 9_X");
}

TEST_F(QxGuiTest, FormatTextsAreCheckedAgainstTheirArguments)
{
    char16_t out[128];
    // The arguments match the format: 1 and 0 give 1.00 through %d.%02d, 'd' fills %c, and the
    // empty text leaves a trailing space. The call returns 1.
    EXPECT_EQ(qxGUI_FormatKey(out, 128, "GUI_VERSION", {1, 0, 'd', ""}), 1);
    EXPECT_EQ(std::u16string(out), u"Version 1.00d ");
    const struct {
        const char* key;
        std::initializer_list<stdWFormatArg> args;
        const char16_t* shown;
    } cases[] = {
        {"GUI_VERSION", {1, 0}, u"Version %d.%02d%c %s"},     // too few arguments
        {"GUI_CHOOSE_N", {"three"}, u"Choose %d"},            // a text for a number
        {"NO_KEY %n", {1}, u"NO_KEY %n"},                     // %n is refused
    };
    // Each mismatch returns 0, writes the unformatted text to the output and logs it. An unknown
    // key shows as itself. The log is cleared first so that each case's entry is its own.
    for (const auto& c : cases) {
        ClearLog();
        EXPECT_EQ(qxGUI_FormatKey(out, 128, c.key, c.args), 0) << c.key;
        EXPECT_EQ(std::u16string(out), std::u16string(c.shown)) << c.key;
        EXPECT_TRUE(Logged("unformatted")) << c.key;
    }
}

TEST_F(QxGuiTest, ShutDownFreesEverythingAndWritesThePlayerName)
{
    std::u16string name = u"Aranel";
    std::copy(name.begin(), name.end() + 1, qxGUI_aPlayerName);
    // Shutdown nulls every font and bitmap slot and stores the player name under playerShortName
    // as an 8-bit string.
    qxGUI_Shutdown();
    for (stdFontRec* f : qxGUI_aFonts)
        EXPECT_EQ(f, nullptr);
    for (stdBitmap* b : qxGUI_aBitmaps)
        EXPECT_EQ(b, nullptr);
    char stored[32];
    stdRegistry_GetString("playerShortName", stored, sizeof stored, "");
    EXPECT_STREQ(stored, "Aranel");
    // Read back by the next start-up.
    qxGUI_aPlayerName[0] = 0;
    // Start-up reads the stored name back into the buffer.
    ASSERT_EQ(qxGUI_Startup(), 1);
    EXPECT_EQ(std::u16string(qxGUI_aPlayerName), u"Aranel");
}

// The game view and the window layer reach the menus only through what the
// menus hand over while they are up.
TEST_F(QxGuiTest, TheMenusHandOverTheirCallsWhileTheyAreUp)
{
    // While the menus are up, the game and window layers hold calls into them: the level-title
    // call matches qxGUI_GetLevelTitle, and isMenuActive reports qxGUI_state.menuActive.
    ASSERT_NE(qxGame_menuCalls.levelTitle, nullptr);
    EXPECT_EQ(std::u16string(qxGame_menuCalls.levelTitle()), std::u16string(qxGUI_GetLevelTitle()));
    ASSERT_NE(qxWin_menuCalls.isMenuActive, nullptr);
    EXPECT_NE(qxWin_menuCalls.message, nullptr);
    // menuActive is saved and put back so that the forced values do not reach the shutdown below.
    const int32_t saved = qxGUI_state.menuActive;
    for (int32_t active : {1, 0}) {
        qxGUI_state.menuActive = active;
        EXPECT_EQ(qxWin_menuCalls.isMenuActive(), active);
    }
    qxGUI_state.menuActive = saved;
    // Shutdown clears every handed-over call, and the core is started again so it is up when the
    // test ends.
    qxGUI_Shutdown();
    EXPECT_EQ(qxGame_menuCalls.levelTitle, nullptr);
    EXPECT_EQ(qxWin_menuCalls.isMenuActive, nullptr);
    EXPECT_EQ(qxWin_menuCalls.message, nullptr);
    ASSERT_EQ(qxGUI_Startup(), 1);
}

TEST_F(QxGuiTest, EveryGeneratedAssetLoadsByItsPath)
{
    // Heights are collected so that, in each group of three fonts starting at 2, 5 and 8,
    // neighbouring fonts can be checked to differ.
    int heights[QXGUI_NUM_FONTS];
    for (int i = 0; i < QXGUI_NUM_FONTS; i++) {
        ASSERT_NE(qxGUI_aFonts[i], nullptr) << qxGUI_aFontNames[i];
        heights[i] = stdMenu_FontHeight(qxGUI_aFonts[i]);
    }
    for (int trio : {2, 5, 8})
        EXPECT_TRUE(heights[trio] != heights[trio + 1] && heights[trio + 1] != heights[trio + 2]) << trio;
    for (int i = 0; i < QXGUI_NUM_BITMAPS; i++)
        ASSERT_NE(qxGUI_aBitmaps[i], nullptr) << qxGUI_aBitmapNames[i];
    // The listed bitmaps are 640 by 480, 8-bit frames with a palette. Bitmaps 0 and 1 share a
    // palette, while bitmap 2 has a different one.
    for (int i : {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12}) {
        const tVBuffer* frame = qxGUI_aBitmaps[i]->frames[0];
        EXPECT_EQ(frame->format.width, 640) << i;
        EXPECT_EQ(frame->format.height, 480) << i;
        EXPECT_EQ(frame->format.colorFormat.bpp, 8) << i;
        ASSERT_NE(qxGUI_aBitmaps[i]->palette, nullptr) << i;
    }
    EXPECT_EQ(memcmp(qxGUI_aBitmaps[0]->palette, qxGUI_aBitmaps[1]->palette, 768), 0);
    EXPECT_NE(memcmp(qxGUI_aBitmaps[0]->palette, qxGUI_aBitmaps[2]->palette, 768), 0);
    for (int i : {13, 14, 20, 33, 34})
        EXPECT_EQ(qxGUI_aBitmaps[i]->numFrames, 3) << qxGUI_aBitmapNames[i];
    for (int i : {15, 16, 17, 18, 19})
        EXPECT_EQ(qxGUI_aBitmaps[i]->numFrames, 2) << qxGUI_aBitmapNames[i];
    EXPECT_NE(qxGUI_aBitmaps[QXGUI_BM_DIALOG]->xPos, 0);
    EXPECT_NE(qxGUI_aBitmaps[21]->yPos, 0) << "fl*.bm carry their places";

    // Each power bitmap is loaded by its path and freed. foStars needs at least 10 frames, the
    // others at least 4.
    for (const char* name : genUi_aPowerNames) {
        stdBitmap* b = stdBitmap_Load((std::string("ui\\bm\\") + name).c_str(), 0, 0);
        ASSERT_NE(b, nullptr) << name;
        EXPECT_GE(b->numFrames, std::string(name) == "foStars.bm" ? 10 : 4) << name;
        stdBitmap_Free(b);
    }
    stdBitmap* star = stdBitmap_Load("ui\\bm\\oneStar.bm", 0, 0);
    EXPECT_NE(star, nullptr);
    if (star)
        stdBitmap_Free(star);
    // Both wave files must open through the platform file hooks and parse with a result above
    // zero.
    for (const char* wav : {"sound\\thermloop01.wav", "sound\\thrmlpu2.wav"}) {
        stdFile_t f = stdPlatform_pHS->fileOpen(wav, "rb");
        ASSERT_NE(f, 0u) << wav;
        int rate = 0, bits = 0, stereo = 0, offset = 0;
        EXPECT_GT(stdSound_ParseWav(f, &rate, &bits, &stereo, &offset), 0u) << wav;
        stdPlatform_pHS->fileClose(f);
    }
    // These keys, one or more from each group, must all be present in the generated table.
    for (const char* key : {"GUI_OK", "GUINET_GAMEFULL", "GUISOUND_WARNING", "RANK_8_D", "GUI_PERSONALITY5",
                            "DIK_APPS", "KEY_JOY2_B8", "AXIS_MOUSE_Z", "TURN_R", "ONE_TEXT_00",
                            "ERR_CANNOT_LOAD_FILE %s"})
        EXPECT_NE(qxStrings_Find(key), nullptr) << key;
}

// The fixture variant: "med1.sft" and some keys missing.
class QxGuiVariantTest : public GuiFixture {
protected:
    // Both hooks return false, which gives the incomplete asset set with the core not started
    // beforehand.
    bool CompleteAssets() const override { return false; }
    bool StartCore() const override { return false; }
};

TEST_F(QxGuiVariantTest, AMissingFontEndsTheProgramThroughTheFatalBoxNamingThePath)
{
    // Start-up meets the missing font and exits with code 1 after an error box naming the path;
    // the dots in the pattern match the path separators.
    EXPECT_EXIT(qxGUI_Startup(), ::testing::ExitedWithCode(1), "BOX\\[Error\\|Cannot load the file ui.sft.med1.sft\\.\\]");
}

TEST_F(QxGuiVariantTest, MissingKeysShowAsThemselves)
{
    // GUI_YES is missing and GUI_NO is present. Localise returns a missing key as itself and
    // records it, so after clearing exactly one miss is counted.
    EXPECT_EQ(qxStrings_Find("GUI_YES"), nullptr);
    stdStrTable_ClearMisses();
    EXPECT_EQ(std::u16string(qxGUI_Localise(u"GUI_YES")), u"GUI_YES");
    EXPECT_EQ(std::u16string(qxGUI_Localise(u"GUI_NO")), u"No");
    ASSERT_EQ(stdStrTable_NumMisses(), 1) << "the key shown as itself is recorded";
    EXPECT_STREQ(stdStrTable_GetMiss(0), "GUI_YES");
}

} // namespace
