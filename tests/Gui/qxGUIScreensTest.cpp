// The screens between start-up and a level: the title and loading bars read
// back from the pixels, the title's last frame kept whole until the next
// screen draws itself, the main menu's quit question and button visibility,
// the player list built from folders on disk (and what it refuses to list),
// the new-player form's checks, the level list's fallback to the episode's
// own order, and the objectives' goals centred beside their check boxes.
#include "Engine/drevState.h"
#include "Gui/qxGUIDialog.h"
#include "Gui/qxGUILoading.h"
#include "Gui/qxGUIMain.h"
#include "Gui/qxGUIObjectives.h"
#include "Gui/qxGUIPlayer.h"
#include "Gui/qxGUISingleplayer.h"
#include "Main/qxMainState.h"
#include "Main/qxRes.h"
#include "Main/qxPlayer.h"
#include "genDemoText.h"
#include "genDemoUi.h"
#include "genEpisode.h"
#include "qxGUITestSupport.h"

#include <filesystem>
#include <fstream>
#include <map>

namespace {

using namespace guiTest;

// Fixture for the start-up screens: it starts the dialog, loading, player and main menus and the
// resource hooks, and begins each test with no profile and an empty current player name, which is
// what makes qxGUIPlayer_ShowChoosePlayer(1) open the new-player form at once.
class QxGuiScreensTest : public GuiFixture {
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        // A fatal failure in the base fixture stops here, so no screen starts on top of a
        // half-built display.
        if (HasFatalFailure())
            return;
        ASSERT_EQ(qxGUIDialog_Startup(), 1);
        ASSERT_EQ(qxGUILoading_Startup(), 1);
        ASSERT_EQ(qxGUIPlayer_Startup(), 1);
        ASSERT_EQ(qxGUIMain_Startup(), 1);
        qxRes_Startup();
        ASSERT_EQ(qxRes_InstallHooks(&hooks), 1);
        // Clearing both the profile and the first character of the name leaves no current player,
        // so the first main-menu show has to force a choice.
        qxPlayer_ClearProfile();
        qxGUI_aPlayerName[0] = 0;
    }
    void TearDown() override
    {
        // Tests swap these call tables for spies; putting the defaults back keeps a spy from
        // answering in the next test.
        qxGUIMain_calls = qxGUIMain_defaultCalls;
        qxGUISingleplayer_calls = qxGUISingleplayer_defaultCalls;
        qxMainState_state = qxMainStateRec {};
        qxRes_SetEpisode("");
        qxRes_RemoveHooks();
        qxRes_Shutdown();
        qxGUILoading_Shutdown();
        qxGUIPlayer_Shutdown();
        qxGUIDialog_Shutdown();
        qxGUIMain_Shutdown();
        // Drops any idle hook on these three menus so it cannot run during a later test.
        for (stdMenuRec* m : {&qxGUIMain_menu, &qxGUIPlayer_newMenu, &qxGUIPlayer_chooseMenu})
            m->idle = nullptr;
        GuiFixture::TearDown();
    }

    // The filled width of a bar, read along its middle row from (x+3).
    static int FilledWidth(const stdMenuElement& bar)
    {
        // Reads along the middle row, starting three pixels in from the left, and stops at the
        // first pixel that is not the fill colour or at the bar's width. The tests expect value *
        // (width - 6) / 100, so with a width of 106 and a value of 50 this should count 50.
        const int y = bar.y + bar.height / 2;
        int width = 0;
        while (width < bar.width && BackPixel(bar.x + 3 + width, y) == QXGUILOADING_FILL_COLOR)
            width++;
        return width;
    }

    static void Type(int scancode, const char* text)
    {
        // The text arrives between key down and key up, so the edit box takes it as typed while
        // the key is held.
        platWindow_ScriptKey(scancode, true);
        platWindow_ScriptText(text);
        platWindow_ScriptKey(scancode, false);
    }

    static void WritePlayer(const std::string& name, const std::string& body)
    {
        std::filesystem::create_directories("player/" + name);
        // The stream is a temporary, so the file is closed and complete at the end of this
        // statement, before any screen reads it.
        std::ofstream("player/" + name + "/" + name + ".plr") << body;
    }

    static std::vector<std::u16string> PlayerRows()
    {
        std::vector<std::u16string> rows;
        // Element 2 of the choose menu is the list box. Its rows end at the first item with no
        // text, and sorting them makes the result independent of the order the folders are listed
        // on disk.
        const stdMenuElement& box = qxGUIPlayer_chooseMenu.elements[2];
        for (int i = 0; box.items && box.items[i].text; i++)
            rows.emplace_back(box.items[i].text);
        std::sort(rows.begin(), rows.end());
        return rows;
    }
};

TEST_F(QxGuiScreensTest, TitleBarFollowsTheUpperPartOfTheLoad)
{
    qxGUILoading_ShowTitle();
    ASSERT_EQ(qxGUILoading_state.open, QXGUILOADING_TITLE);
    const stdMenuElement& bar = qxGUILoading_titleMenu.elements[1];
    const struct {
        float percent;
        int bar;
    } cases[] = {{10, 5}, {60, 5}, {70, 50}, {79, 95}, {80, 100}, {100, 100}};
    for (const auto& c : cases) {
        qxGUILoading_OnProgress(c.percent);
        EXPECT_EQ(bar.value, c.bar) << c.percent;
        EXPECT_EQ(FilledWidth(bar), c.bar * (bar.width - 6) / 100) << c.percent;
        EXPECT_EQ(BackPixel(bar.x, bar.y), QXGUILOADING_TITLE_FRAME) << "the outline";
    }
    // The same whole percent again draws nothing.
    SetBackPixel(bar.x + 3, bar.y + 3, 9);
    qxGUILoading_OnProgress(100.7f);
    EXPECT_EQ(BackPixel(bar.x + 3, bar.y + 3), 9u);
    qxGUILoading_Close();
    EXPECT_EQ(qxGUILoading_state.open, QXGUILOADING_NONE);
    // Closing the title leaves no menu current.
    EXPECT_EQ(stdMenu_state.current, nullptr);
}

TEST_F(QxGuiScreensTest, LevelScreenShowsTheTitleAndABarOfThePercent)
{
    // The title comes from the file name alone, without the folder or extension and in capitals. A
    // title passed in explicitly (u"Given" below) is used as it stands.
    qxGUILoading_ShowLevel("qxl\\nosuchlevel.qxl", nullptr);
    EXPECT_EQ(std::u16string(qxGUILoading_levelMenu.elements[0].text), u"NOSUCHLEVEL");
    const stdMenuElement& bar = qxGUILoading_levelMenu.elements[1];
    for (int percent : {0, 40, 99}) {
        // The half percent is dropped: 40.5 fills the same width as 40.
        qxGUILoading_OnProgress((float)percent + 0.5f);
        EXPECT_EQ(FilledWidth(bar), percent * (bar.width - 6) / 100) << percent;
    }
    qxGUILoading_Close();
    qxGUILoading_ShowLevel("qxl\\x.qxl", u"Given");
    EXPECT_EQ(std::u16string(qxGUILoading_levelMenu.elements[0].text), u"Given");
    qxGUILoading_Close();
}

TEST_F(QxGuiScreensTest, TheQuitQuestionAndTheButtonsShown)
{
    WritePlayer("Ann", "version 2\ndiff 1\n");
    qxGUI_aPlayerName[0] = u'A', qxGUI_aPlayerName[1] = u'n', qxGUI_aPlayerName[2] = u'n', qxGUI_aPlayerName[3] = 0;
    // Resetting the main menu makes its next show force the player choice.
    qxGUIMain_Reset();
    // The forced choice first (OK takes Ann), then Escape and No, Escape and Yes.
    Script({[] { Press(SC_RETURN); }, [] { Press(SC_ESCAPE); }, [] { Press(SC_ESCAPE); }, [] { Press(SC_ESCAPE); },
            [] { Press(SC_RETURN); }});
    // Runs the menu twice, in player and in developer mode. The script for the second pass is
    // queued at the end of the first.
    for (int dev : {0, 1}) {
        qxMain_devOptions.devMode = dev;
        qxGUIMain_Show();
        EXPECT_FALSE(qxGUIMain_menu.elements[1].visible) << "multiplayer is never offered";
        EXPECT_EQ(qxGUIMain_menu.elements[4].visible, dev) << "cutscenes only for developers";
        if (dev == 0) {
            EXPECT_EQ(std::u16string(qxPlayer_profile.name), u"Ann");
            platMsg msg;
            bool closed = false;
            // Drains every queued message while watching for WM_CLOSE, which also empties the
            // queue for the next pass.
            while (platWindow_PeekMessage(&msg, true))
                closed |= msg.message == WM_CLOSE;
            EXPECT_TRUE(closed) << "Yes posted the close";
            // The forced choice happens only on the first show, so here Escape opens the quit
            // question at once and Return answers Yes.
            Script({[] { Press(SC_ESCAPE); }, [] { Press(SC_RETURN); }});
        }
    }
}

// Every folder that holds its player file is offered, with the difficulty
// the file gives, Medium when it gives none (another version, a damaged
// file, a first line alone); a folder name that could not be a player's
// never becomes a path.
TEST_F(QxGuiScreensTest, PlayerListShowsEveryProfileFolderWithAValidName)
{
    // Diff 7 is listed as Hard.
    WritePlayer("Bob", "version 2\ndiff 7\n");
    // Version 3 is another version, so it is listed as Medium and its diff line is ignored.
    WritePlayer("Cid", "version 3\ndiff 0\n");
    WritePlayer("Dee", "version 2\ndiff 0\n");
    // A damaged file made of raw bytes, given with its explicit length of 16 so that the embedded
    // zero byte is written too.
    WritePlayer("Eve", std::string("\x9c\x01\xffversion\0\x7f\n\x12\x80", 16));
    WritePlayer("Fay", "version 2\n");
    WritePlayer("Gus", "version 2\nnodiff\n");
    // The tab makes this folder name invalid; it is logged and left out.
    WritePlayer("Tab\tName", "version 2\ndiff 0\n");
    // A folder without its player file and a hidden folder are not listed either, which leaves six
    // rows.
    std::filesystem::create_directories("player/NoFile");
    std::filesystem::create_directories("player/.hidden");
    ClearLog();
    EXPECT_EQ(qxGUIPlayer_BuildList(), 6);
    // A row is the name, a tab, then the localized difficulty word.
    auto row = [](const char16_t* name, const char* key) { return std::u16string(name) + u"\t" + qxStrings_Get(key); };
    EXPECT_EQ(PlayerRows(), (std::vector<std::u16string>{row(u"Bob", "GUI_HARD"), row(u"Cid", "GUI_MED"),
                                                          row(u"Dee", "GUI_EASY"), row(u"Eve", "GUI_MED"),
                                                          row(u"Fay", "GUI_MED"), row(u"Gus", "GUI_MED")}));
    EXPECT_TRUE(Logged("Player folder 'Tab\tName' is no valid player name; not listed."));
    qxGUIPlayer_Shutdown();
}

// Choosing a listed player whose file does not read says so, naming that
// player; the player chosen before stays current with its own settings.
TEST_F(QxGuiScreensTest, ChoosingAPlayerWhoseFileDoesNotReadSaysSoAndKeepsTheOneBefore)
{
    WritePlayer("Amy", "version 2\ndiff 2\n");
    WritePlayer("Old", "version 3\ndiff 0\n");
    ASSERT_EQ(qxPlayer_ReadPlayerFile(u"Amy"), 1);
    std::u16string amy = u"Amy";
    std::copy(amy.begin(), amy.end() + 1, qxGUI_aPlayerName);
    static std::vector<std::string> boxes;
    boxes.clear();
    // The hook records each box's text instead of showing it. The lambda has no capture, so the
    // vector is static.
    platSystem_SetMessageBoxHook([](const char*, const char* text, unsigned) { boxes.emplace_back(text); });
    // Amy is selected; Down selects Old, then OK.
    Script({[] { Press(SC_DOWN); }, [] { Press(SC_RETURN); }});
    qxGUIPlayer_ShowChoosePlayer(0);
    // The printing hook is restored before the checks, so a failed expectation cannot leave the
    // recording hook installed.
    platSystem_SetMessageBoxHook(PrintBox);
    EXPECT_EQ(boxes, std::vector<std::string>{"Cannot make Old the current player."});
    EXPECT_EQ(std::u16string(qxGUI_aPlayerName), u"Amy");
    EXPECT_EQ(std::u16string(qxPlayer_profile.name), u"Amy");
    EXPECT_EQ(drevGameState[DREVGAME_DIFFICULTY], 2u) << "Amy's own settings, not the defaults of the failed read";
    // The failed read leaves Old's file unchanged byte for byte.
    std::ifstream old("player/Old/Old.plr");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "version 3\ndiff 0\n");
}

// Where a player must be chosen and none was current before, a choice that
// does not read shows the list again.
TEST_F(QxGuiScreensTest, AForcedChoiceThatDoesNotReadShowsTheListAgain)
{
    WritePlayer("Amy", "version 2\ndiff 2\n");
    WritePlayer("Old", "version 3\ndiff 0\n");
    // Both counters are static because the capture-less hook lambda and the script steps have to
    // reach them.
    static int boxes, shows;
    boxes = shows = 0;
    platSystem_SetMessageBoxHook([](const char*, const char*, unsigned) { boxes++; });
    // Each time the list appears, it selects the row whose text starts with the given name plus a
    // tab, then presses OK.
    auto choose = [](const char16_t* wanted) {
        shows++;
        stdMenuElement& box = qxGUIPlayer_chooseMenu.elements[2];
        for (int i = 0; box.items && box.items[i].text; i++)
            if (std::u16string(box.items[i].text).starts_with(wanted))
                box.value = i;
        Press(SC_RETURN);
    };
    // Old (version 3) fails first and brings up one box. Because the choice is forced, the list
    // shows again and Amy is taken on the second try.
    Script({[choose] { choose(u"Old\t"); }, [choose] { choose(u"Amy\t"); }});
    qxGUIPlayer_ShowChoosePlayer(1);
    platSystem_SetMessageBoxHook(PrintBox);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(shows, 2);
    EXPECT_EQ(std::u16string(qxGUI_aPlayerName), u"Amy");
    // The script was not run past its end, so no extra show was needed.
    EXPECT_EQ(g_exhausted, 0);
}

TEST_F(QxGuiScreensTest, FirstRunForcesANewPlayerAndItsErrorsShow)
{
    // No player: the form opens at once without Cancel. An empty name, a bad
    // name and a 17th character are refused; the 16 characters are taken.
    Script({[] { EXPECT_FALSE(qxGUIPlayer_newMenu.elements[9].visible); Press(SC_RETURN); },
            [] {
                // Element 8 of the new-player form holds its error text.
                EXPECT_EQ(std::u16string(qxGUIPlayer_newMenu.elements[8].text), std::u16string(qxStrings_Get("ERR_NO_PLAYER_NAME")));
                // The colon makes the typed name invalid.
                Type(SC_A, "a:b");
            },
            [] { Press(SC_RETURN); },
            [] {
                EXPECT_EQ(std::u16string(qxGUIPlayer_newMenu.elements[8].text), std::u16string(qxStrings_Get("ERR_BAD_PLAYER_NAME")));
                // Four presses clear the three typed characters, with one to spare on an empty
                // box.
                for (int i = 0; i < 4; i++)
                    Press(42); // backspace
                Type(SC_A, "abcdefghijklmnopq");
            },
            [] { Press(SC_RETURN); }});
    qxGUIPlayer_ShowChoosePlayer(1);
    // Only 16 of the 17 typed characters are kept, and they become both the folder name and the
    // file name.
    EXPECT_EQ(std::u16string(qxGUI_aPlayerName), u"abcdefghijklmnop");
    EXPECT_TRUE(std::filesystem::exists("player/abcdefghijklmnop/abcdefghijklmnop.plr"));
    EXPECT_EQ(g_exhausted, 0);
}

// With nowhere to write the player file (a file stands where its folder
// should be), the new-player form says so in the menus' own dialog, naming
// the file, once, and offers the form again.
TEST_F(QxGuiScreensTest, ANewPlayerThatCannotBeWrittenIsNamedInTheMenusDialog)
{
    // A plain file named player stands where the folder should be, so writing the player file
    // fails.
    std::ofstream("player") << "in the way";
    // Entering menu mode makes the error show in the menus' own dialog (qxGUIDialog_messageMenu).
    ASSERT_EQ(qxGUI_EnterMenuMode(nullptr), 1);
    static std::vector<std::u16string> shown;
    shown.clear();
    Script({[] { Type(SC_A, "Ann"); }, [] { Press(SC_RETURN); },
            [] {
                // Records what the dialog says, then dismisses it.
                shown.push_back(qxGUIDialog_messageMenu.elements[QXGUIDIALOG_TEXT].text);
                Press(SC_RETURN);
            },
            [] {
                EXPECT_EQ(stdMenu_state.current, &qxGUIPlayer_newMenu) << "the form again";
                // Closing the window ends the forced form, since it would otherwise keep offering
                // itself.
                platWindow_ScriptClose();
            }});
    qxGUIPlayer_ShowChoosePlayer(1);
    ASSERT_EQ(shown.size(), 1u);
    char text[512];
    // Narrowed to bytes so the message, with its backslash path, can be compared as a C string.
    stdUtil_WideToChar(text, shown[0].c_str(), sizeof text);
    EXPECT_STREQ(text, "Could not write player\\Ann\\Ann.plr: nothing was saved there.");
    EXPECT_EQ(qxGUI_aPlayerName[0], 0);
    // Removes the blocking file.
    std::filesystem::remove("player");
}

TEST_F(QxGuiScreensTest, ClosingTheWindowInTheForcedFormEndsTheChoice)
{
    Script({[] { platWindow_ScriptClose(); }});
    qxGUIPlayer_ShowChoosePlayer(1);
    EXPECT_EQ(qxGUI_aPlayerName[0], 0) << "no player chosen";
    // The close also marks the GUI as quitting, which ends the loops of the menus around it.
    EXPECT_TRUE(qxGUI_IsQuitting());
}

TEST_F(QxGuiScreensTest, RemoveDeletesOnlyThatPlayerAndCancelFallsBackToTheFirst)
{
    WritePlayer("Amy", "version 2\ndiff 1\n");
    WritePlayer("Zed", "version 2\ndiff 1\n");
    qxGUI_aPlayerName[0] = u'Z', qxGUI_aPlayerName[1] = u'e', qxGUI_aPlayerName[2] = u'd', qxGUI_aPlayerName[3] = 0;
    // Zed is selected as the current player: Remove, Yes, then Cancel.
    Script({[] { ClickAt(400, 450); }, [] { Press(SC_RETURN); }, [] { Press(SC_ESCAPE); }});
    qxGUIPlayer_ShowChoosePlayer(0);
    EXPECT_FALSE(std::filesystem::exists("player/Zed"));
    EXPECT_TRUE(std::filesystem::exists("player/Amy/Amy.plr"));
    // With the current player removed and the list cancelled, the first remaining player becomes
    // current.
    EXPECT_EQ(std::u16string(qxGUI_aPlayerName), u"Amy");
}

TEST(QxGuiCutsceneNames, OnlyPlainFileNamesAreListed)
{
    const struct {
        const char* name;
        int plain;
    } cases[] = {{"intro.san", 1}, {"..\\x", 0}, {"a/b.san", 0}, {"c:x.san", 0}, {"", 0},
                 {"a234567890123456789012345678901.san", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(qxGUIMain_IsPlainFileName(c.name), c.plain) << c.name;
}

TEST_F(QxGuiScreensTest, LevelListFallsBackToTheEpisodeOrder)
{
    // A level, a cutscene and a level, in that order. The cutscene is not a level, so it gets no
    // row.
    const qxEpisodeEntry entries[] = {
        {1, 1, 1, QXEPISODE_LEVEL, "b.qxl", 0, 0, 2, -1},
        {2, 1, 1, QXEPISODE_CUTSCENE, "c.san", 0, 0, 3, -1},
        {3, 1, 2, QXEPISODE_LEVEL, "a.qxl", 0, 0, -1, -1},
    };
    stdMenuList list {};
    static qxGUILevelRows rows;
    stdMenuElement box {};
    box.type = STDMENU_LIST_BOX;
    // The episode folder does not exist, so the rows follow the entries in the order given: b.qxl,
    // then a.qxl.
    qxGUISingleplayer_BuildLevelList(&list, &rows, &box, 0, "nosuch", 3, entries);
    ASSERT_EQ(rows.count, 2);
    EXPECT_STREQ(qxGUISingleplayer_LevelFile(&list, &rows, 0), "b.qxl");
    EXPECT_STREQ(qxGUISingleplayer_LevelFile(&list, &rows, 1), "a.qxl");
    // An index past the rows yields null.
    EXPECT_EQ(qxGUISingleplayer_LevelFile(&list, &rows, 2), nullptr);
    stdMenu_ListFree(&list);
}

// ---- Main menu results -------------------------------------------------------------

struct Spies {
    // The counters record how many times each sub-screen ran. The value -2 in chooseArg means the
    // choice screen never ran, and answer is what the single and multiplayer spies return.
    static inline int single, multi, setup, choose, chooseArg;
    static inline int answer = -1;
    static void Reset() { single = multi = setup = choose = 0, chooseArg = -2, answer = -1; }
    static void Install()
    {
        Reset();
        qxGUIMain_calls.singleShow = [] { single++; return answer; };
        qxGUIMain_calls.multiShow = [] { multi++; return answer; };
        qxGUIMain_calls.setupShow = [] { setup++; };
        qxGUIMain_calls.chooseShow = [](int must) { choose++, chooseArg = must; };
    }
};

TEST_F(QxGuiScreensTest, EachMainMenuResultActsAsItShould)
{
    Spies::Install();
    const struct {
        int result;
        // The cases map results to actions: 10 and 11 run single and multiplayer and show the menu
        // again only when the sub-screen answers -1; 12 asks the quit question, where Escape stays
        // and Return closes the window; 13 and 14 run setup and the player choice and show again;
        // 15 and 16 request the cutscene viewer and credits states; -1 shows again; 7 does
        // neither.
        int answer;   // what the sub-screen answers
        int dialogKey; // the quit question's key, 0 for none
        int again;
        int* spy;
        int requested;
    } cases[] = {
        {10, -1, 0, 1, &Spies::single, 0},
        {10, 1, 0, 0, &Spies::single, 0},
        {11, -1, 0, 1, &Spies::multi, 0},
        {11, 1, 0, 0, &Spies::multi, 0},
        {12, 0, SC_ESCAPE, 1, nullptr, 0},
        {12, 0, SC_RETURN, 0, nullptr, 0},
        {13, 0, 0, 1, &Spies::setup, 0},
        {14, 0, 0, 1, &Spies::choose, 0},
        {15, 0, 0, 0, nullptr, QXSTATE_CUTSCENE_VIEWER},
        {16, 0, 0, 0, nullptr, QXSTATE_CREDITS},
        {-1, 0, 0, 1, nullptr, 0},
        {7, 0, 0, 0, nullptr, 0},
    };
    for (const auto& c : cases) {
        Spies::Reset();
        Spies::answer = c.answer;
        qxMainState_state = qxMainStateRec {};
        // The key is copied out so the script step can capture it by value.
        const int key = c.dialogKey;
        Script({[key] { Press(key); }});
        EXPECT_EQ(qxGUIMain_HandleResult(c.result), c.again) << c.result << " " << c.answer;
        if (c.spy) {
            EXPECT_EQ(*c.spy, 1) << c.result;
        }
        EXPECT_EQ(qxMainState_state.requested, c.requested) << c.result;
        bool closed = false;
        platMsg msg;
        while (platWindow_PeekMessage(&msg, true))
            closed |= msg.message == WM_CLOSE;
        EXPECT_EQ(closed, c.result == 12 && key == SC_RETURN) << c.result;
    }
    // Every loop pass resets chooseArg, and the last case does not run the choice, so -2 is still
    // there.
    EXPECT_EQ(Spies::chooseArg, -2);
    Spies::Reset();
    qxGUIMain_HandleResult(14);
    // A choice asked for from the menu is called with 0, so Cancel is allowed, unlike the forced
    // first-run call (1).
    EXPECT_EQ(Spies::chooseArg, 0) << "asked by the user: Cancel allowed";
}

TEST_F(QxGuiScreensTest, ThePlayerIsForcedOnlyOnTheFirstShow)
{
    Spies::Install();
    qxGUIMain_Reset();
    // Each show ends through the quit question: Escape opens it and Return answers Yes.
    Script({[] { Press(SC_ESCAPE); }, [] { Press(SC_RETURN); }, [] { Press(SC_ESCAPE); }, [] { Press(SC_RETURN); }});
    qxGUIMain_Show();
    EXPECT_EQ(Spies::choose, 1);
    EXPECT_EQ(Spies::chooseArg, 1);
    qxGUIMain_Show();
    EXPECT_EQ(Spies::choose, 1);
}

TEST_F(QxGuiScreensTest, TheMainMenuEndsOnceTheWindowCloses)
{
    Spies::Install();
    qxGUIMain_Reset();
    Script({[] { platWindow_ScriptClose(); }});
    qxGUIMain_Show();
    EXPECT_TRUE(qxGUI_IsQuitting());
    // The menu loop ended on the close without another pass through the script.
    EXPECT_EQ(g_exhausted, 0) << "the loop ended without running the menu again";
}

// A screen that hides its own buttons while it runs erases them from the
// display, and still does once a box shown over it has closed: the screen is
// the one on the display again.
TEST_F(QxGuiScreensTest, AScreenHidesItsOwnButtonsWhileItRunsAndAfterABoxOverIt)
{
    Spies::Install();
    qxGUIMain_Reset();
    // The ink of a button on the page menus draw into, before and after hiding it.
    static std::vector<std::pair<int, int>> ink;
    ink.clear();
    static auto hide = [](stdMenuElement* e) {
        auto count = [e] {
            int n = 0;
            // Counts only the pixels this menu drew in the element's rectangle on the back buffer.
            ForEachDrawn(&stdDisplay_backBuffer, &qxGUIMain_menu, stdMenu_ElementRect(e), [&n](int, int) { n++; });
            return n;
        };
        const int before = count();
        stdMenu_SetVisible(e, &qxGUIMain_menu, 0);
        ink.emplace_back(before, count());
    };
    // Credits is hidden while the main menu runs. The message box then runs its own loop, taking
    // the Return step. Setup is hidden after the box closes, and the abort ends the main menu.
    Script({[] {
                hide(&qxGUIMain_menu.elements[6]); // Credits
                qxGUIDialog_Message(u"Box", u"Over the main menu");
                hide(&qxGUIMain_menu.elements[5]); // Setup
                stdMenu_SetAbort(1);
            },
            [] { Press(SC_RETURN); }});
    qxGUIMain_Show();
    stdMenu_SetAbort(0);
    // The menus are shared between tests, so both buttons are shown again.
    qxGUIMain_menu.elements[5].visible = qxGUIMain_menu.elements[6].visible = 1;
    EXPECT_EQ(g_next, 2u) << "the box ran over the menu";
    ASSERT_EQ(ink.size(), 2u);
    for (const auto& [before, after] : ink) {
        EXPECT_GT(before, 0) << "the button was drawn";
        EXPECT_EQ(after, 0) << "the hidden button was erased";
    }
}

// ---- Cutscene viewer ---------------------------------------------------------------

TEST_F(QxGuiScreensTest, AMissingCutsceneKeepsTheViewerOpen)
{
    // One cutscene that does not exist and one name with a path in it.
    WritePlayer("Ann", genEpisode_Profile(2, 1, {}, {"nosuch.san", "..\\x.san"}, -1));
    std::u16string ann = u"Ann";
    std::copy(ann.begin(), ann.end() + 1, qxGUI_aPlayerName);
    int rows = -1;
    // The script lambda has no capture, so it writes the row count through this static pointer.
    static int* rowsOut;
    rowsOut = &rows;
    Script({[] {
                const stdMenuElement& list = qxGUIMain_viewerMenu.elements[1];
                int n = 0;
                while (list.items && list.items[n].text)
                    n++;
                *rowsOut = n;
                Press(SC_RETURN);
            },
            [] { Press(SC_ESCAPE); }});
    qxGUIMain_ShowCutscenes();
    // Only nosuch.san is offered. OK on it logs the miss and runs the viewer again, and Escape
    // then leaves it.
    EXPECT_EQ(rows, 1) << "the name with a path is not listed";
    EXPECT_TRUE(Logged("Cannot find cutscene 'nosuch.san'."));
    EXPECT_EQ(g_next, 2u) << "the viewer ran again after the missing video";
    EXPECT_EQ(qxMainState_state.requested, QXSTATE_MAIN_MENU);
}

TEST_F(QxGuiScreensTest, OkInAnEmptyViewerRunsItAgain)
{
    WritePlayer("Ann", genEpisode_Profile(2, 1, {}, {}, -1));
    std::u16string ann = u"Ann";
    std::copy(ann.begin(), ann.end() + 1, qxGUI_aPlayerName);
    // OK with no row runs the viewer again, and Escape leaves it for the main menu.
    Script({[] { Press(SC_RETURN); }, [] { Press(SC_ESCAPE); }});
    qxGUIMain_ShowCutscenes();
    EXPECT_EQ(g_next, 2u);
    EXPECT_EQ(qxMainState_state.requested, QXSTATE_MAIN_MENU);
}

// The menus start again after a shut-down freed their pictures: both menus show the new ones.
TEST_F(QxGuiScreensTest, AViewerShownBeforeARestartTakesTheNewPictures)
{
    WritePlayer("Ann", genEpisode_Profile(2, 1, {}, {}, -1));
    std::u16string ann = u"Ann";
    std::copy(ann.begin(), ann.end() + 1, qxGUI_aPlayerName);
    Script({[] { Press(SC_ESCAPE); }});
    qxGUIMain_ShowCutscenes();
    ASSERT_EQ(qxGUIMain_viewerMenu.palette, qxGUI_aBitmaps[QXGUI_BM_SETUP]->palette);

    qxGUIMain_Shutdown();
    qxGUI_Shutdown();
    // The shutdown clears the menus' pointers to the freed pictures.
    EXPECT_EQ(qxGUIMain_viewerMenu.palette, nullptr);
    EXPECT_EQ(qxGUIMain_menu.background, nullptr);
    ASSERT_EQ(qxGUI_Startup(), 1);
    ASSERT_EQ(qxGUIMain_Startup(), 1);
    EXPECT_EQ(qxGUIMain_menu.palette, qxGUI_aBitmaps[QXGUI_BM_MAIN]->palette);
    Script({[] { Press(SC_ESCAPE); }});
    qxGUIMain_ShowCutscenes();
    // The viewer takes its palette from the setup picture loaded after the restart.
    EXPECT_EQ(qxGUIMain_viewerMenu.palette, qxGUI_aBitmaps[QXGUI_BM_SETUP]->palette);
}

// ---- The demo's look ---------------------------------------------------------------

// The screens in the demo's pictures, fonts and words, as a player sees them.
class QxGuiDemoLookTest : public QxGuiScreensTest {
protected:
    // Adds the demo's menu pictures and fonts plus its string table to the assets the base fixture
    // writes.
    bool WriteMoreAssets(const std::string& folder) override
    {
        return genDemo_WriteMenuLook(folder) &&
               genCore_WriteFile(folder + "/resource/ui/qxstrings.uni", genText_StrTable(genDemo_GameStrings()));
    }
    void TearDown() override
    {
        // The observer, the objectives calls and the abort flag are shared state, so they are
        // reset before the base teardown.
        stdFont_SetObserver(nullptr);
        qxGUIObjectives_calls = qxGUIObjectives_defaultCalls;
        stdMenu_SetAbort(0);
        QxGuiScreensTest::TearDown();
    }

    // The picture on the display.
    static std::vector<uint32_t> Shown()
    {
        int width = 0, height = 0;
        const uint32_t* frame = platDisplay_GetLastFrame(&width, &height);
        // Returns an empty picture when nothing has been presented yet.
        return frame ? std::vector<uint32_t>(frame, frame + (size_t)width * height) : std::vector<uint32_t> {};
    }
    // The points where two pictures differ, outside a rectangle.
    static std::vector<std::pair<int, int>> Changes(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b,
                                                    const stdRect& outside = {0, 0, 0, 0})
    {
        std::vector<std::pair<int, int>> changed;
        // A size that does not match the menu gives a single point at (-1, -1), so a comparison of
        // mismatched pictures never reads as nowhere.
        if (a.size() != b.size() || a.size() != (size_t)QXGUI_MENU_WIDTH * QXGUI_MENU_HEIGHT)
            return {{-1, -1}};
        for (int y = 0; y < QXGUI_MENU_HEIGHT; y++)
            for (int x = 0; x < QXGUI_MENU_WIDTH; x++) {
                // The default rectangle has no width, so by default no point is excluded.
                const bool inside = x >= outside.x && x < outside.x + outside.width && y >= outside.y &&
                                    y < outside.y + outside.height;
                if (!inside && a[(size_t)y * QXGUI_MENU_WIDTH + x] != b[(size_t)y * QXGUI_MENU_WIDTH + x])
                    changed.emplace_back(x, y);
            }
        return changed;
    }
    static tVBuffer* NewPage()
    {
        stdVBufferFormat format = {};
        format.width = QXGUI_MENU_WIDTH;
        format.height = QXGUI_MENU_HEIGHT;
        format.colorFormat = stdColor_cfIndexed8;
        tVBuffer* page = stdDisplay_VBufferNew(&format, 0, 0, nullptr);
        // An 8-bit indexed page the size of a menu, cleared to index 0.
        stdDisplay_VBufferFill(page, 0, nullptr);
        return page;
    }
    // The first row from `top` to `bottom` where every opaque pixel of the
    // frame stands on the page at x; -1 where there is none.
    static int FindFrame(const tVBuffer* page, const tVBuffer* frame, int x, int top, int bottom)
    {
        // Only rows where the whole frame fits between top and bottom and inside the menu are
        // tried: with a frame 20 high and a bottom of 100, the last row tried is 80.
        for (int y = std::max(top, 0); y + frame->format.height <= std::min(bottom, (int)QXGUI_MENU_HEIGHT); y++) {
            bool all = true;
            for (int fy = 0; all && fy < frame->format.height; fy++)
                for (int fx = 0; all && fx < frame->format.width; fx++) {
                    const uint32_t v = Pixel(frame, fx, fy);
                    // A transparent pixel of the frame matches anything on the page.
                    all = v == frame->transparentColor || Pixel(page, x + fx, y + fy) == v;
                }
            if (all)
                return y;
        }
        return -1;
    }
    static std::string Where(const std::vector<std::pair<int, int>>& points)
    {
        if (points.empty())
            return "nowhere";
        // Sums up the points as their count and bounding box: (5, 2), (7, 9) and (6, 4) give "3
        // points within (5, 2) - (7, 9)".
        int left = points[0].first, right = left, top = points[0].second, bottom = top;
        for (const auto& [x, y] : points) {
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
        return std::to_string(points.size()) + " points within (" + std::to_string(left) + ", " +
               std::to_string(top) + ") - (" + std::to_string(right) + ", " + std::to_string(bottom) + ")";
    }
};

// The title's last frame, its bar full, is what the player sees until the
// next screen draws itself: the player screens that open after it set up
// their buttons (no Cancel on the first run) before they show, and that
// draws nothing over the title's legal lines.
TEST_F(QxGuiDemoLookTest, TheTitleStaysWholeUntilTheNextScreenDrawsItself)
{
    qxGUILoading_ShowTitle();
    const stdMenuElement& bar = qxGUILoading_titleMenu.elements[1];
    qxGUILoading_OnProgress(70);
    const std::vector<uint32_t> before = Shown();
    qxGUILoading_OnProgress(100);
    const std::vector<uint32_t> last = Shown();
    ASSERT_EQ(FilledWidth(bar), bar.width - 6);
    // Between 70 and 100 percent, nothing outside the bar's rectangle changes on the display.
    EXPECT_EQ(Where(Changes(before, last, stdMenu_ElementRect(&bar))), "nowhere") << "only the bar is redrawn";

    // The title state closes the screen; the main menu opens with the
    // first-run player form, whose first text is the first thing it draws.
    qxGUILoading_Close();
    static std::vector<uint32_t> atNextScreen;
    atNextScreen.clear();
    // Takes a snapshot of the display just before the first text the next screen draws, which is
    // the last moment the title can still be on show.
    static const stdFontObserver observer {[](const tVBuffer*, const char16_t*, int) {
                                               if (atNextScreen.empty())
                                                   atNextScreen = Shown();
                                           },
                                           nullptr};
    stdFont_SetObserver(&observer);
    // The abort ends the player form after its first pass.
    Script({[] { stdMenu_SetAbort(1); }});
    qxGUIMain_Reset();
    qxGUIMain_Show();
    stdFont_SetObserver(nullptr);
    EXPECT_EQ(g_next, 1u) << "the player form ran";
    ASSERT_FALSE(atNextScreen.empty());
    // The display still shows the title's last frame when the next screen starts drawing, so
    // nothing was drawn over it earlier.
    EXPECT_EQ(Where(Changes(last, atNextScreen)), "nowhere") << "the title's picture changed before the next screen";
}

// A goal's lines and where the font code put their glyphs.
struct GoalLine {
    std::u16string text;
    // Starting values beyond any coordinate, so the first glyph replaces them through min and max.
    int left = 1 << 30, right = -(1 << 30), top = 1 << 30;
};
std::vector<GoalLine> gGoalLines;

// The goals stand wrapped and centred in the column right of the check boxes;
// each box is centred on its goal's lines; the goal in the other font too.
TEST_F(QxGuiDemoLookTest, EachGoalIsCentredBesideItsBoxAndTheBoxOnTheGoal)
{
    ASSERT_EQ(qxGUIObjectives_Startup(), 1);
    for (auto& g : qxGUIObjectives_apGoals)
        g = nullptr;
    qxGUIObjectives_apGoals[0] = u"Open the gatehouse door.";
    qxGUIObjectives_apGoals[1] = u"Cross the long northern bridge of the old keep, find the well beneath the "
                                 u"chapel and climb down to the flooded halls below it";
    static std::map<int, float> bins;
    // Goal 0 is shown. Goal 1 is shown, done and alternate, which puts it in the other font with
    // the second frame of the check box. Any bin not in the map reads 0, which hides the remaining
    // goals.
    bins = {{QXGUIOBJ_BIN_GOAL_FLAGS, QXGUIOBJ_GOAL_SHOWN},
            {QXGUIOBJ_BIN_GOAL_FLAGS + 1, QXGUIOBJ_GOAL_SHOWN | QXGUIOBJ_GOAL_DONE | QXGUIOBJ_GOAL_ALTERNATE}};
    qxGUIObjectives_calls.getBin = [](int bin) { return bins.count(bin) ? bins[bin] : 0.0f; };
    gGoalLines.clear();
    // A text callback starts a new line, and each glyph drawn after it widens that line's span and
    // lowers its top.
    static const stdFontObserver observer {
        [](const tVBuffer*, const char16_t* text, int length) {
            gGoalLines.push_back({std::u16string(text, (size_t)length)});
        },
        [](const tVBuffer*, const tVBuffer*, int x, int y, const stdRect* source, int) {
            GoalLine& line = gGoalLines.back();
            line.left = std::min(line.left, x);
            line.right = std::max(line.right, x + source->width);
            line.top = std::min(line.top, y);
        }};
    tVBuffer* canvas = NewPage();
    stdMenuElement* e = &qxGUIObjectives_aElements[QXGUIOBJ_EL_GOALS];
    stdFont_SetObserver(&observer);
    qxGUIObjectives_DrawGoals(e, &qxGUIObjectives_menu, canvas, 0);
    stdFont_SetObserver(nullptr);

    ASSERT_GE(gGoalLines.size(), 3u) << "the long goal wraps";
    // The goal column starts 30 pixels right of the element. centre2 is twice its middle: with an
    // x of 100 and a width of 230 the column is 130 to 330 and centre2 is 460.
    const int column = e->x + 30, centre2 = 2 * column + (e->width - 30);
    const stdBitmap* check = qxGUI_aBitmaps[QXGUI_BM_OBJECTIVESCHECK];
    const struct {
        int slot;
        size_t firstLine, lines;
        stdFontRec* font;
        tVBuffer* box;
    } goals[] = {{0, 0, 1, qxGUI_aFonts[8], stdMenu_BitmapFrame(check, 0)},
                 {1, 1, gGoalLines.size() - 1, qxGUI_aFonts[10], stdMenu_BitmapFrame(check, 1)}};
    for (const auto& g : goals) {
        ASSERT_NE(g.box, nullptr);
        for (size_t i = g.firstLine; i < g.firstLine + g.lines; i++) {
            const GoalLine& line = gGoalLines[i];
            SCOPED_TRACE(std::string(line.text.begin(), line.text.end()));
            EXPECT_GE(line.left, e->x + (int)g.box->format.width) << "right of its box";
            // Centred: the glyphs' span and the column share their middle
            // (within the blank a wrapped line may end with).
            EXPECT_LE(std::abs(line.left + line.right - centre2), 2 * 4) << line.left << " - " << line.right;
        }
        // The goal's height is its lines' height in its font.
        const int textTop = gGoalLines[g.firstLine].top;
        const stdRect columnRect {column, textTop, e->width - 30, QXGUI_MENU_HEIGHT};
        // The goal's bottom is its top plus the height the font gives its text wrapped to the
        // column's width.
        const int textBottom = textTop + stdFont_TextHeight(g.font, qxGUIObjectives_apGoals[g.slot], &columnRect);
        // The box is searched for up to 40 rows above and below the text, at the element's left
        // edge.
        const int boxTop = FindFrame(canvas, g.box, e->x, textTop - 40, textBottom + 40);
        ASSERT_GE(boxTop, 0) << "the box beside the goal";
        // Box and text share their middle within a pixel: twice the box top plus its height
        // against the text's top plus bottom.
        EXPECT_LE(std::abs(2 * boxTop + g.box->format.height - (textTop + textBottom)), 1)
            << "box " << boxTop << " on the text " << textTop << " - " << textBottom;
    }
    stdDisplay_VBufferFree(canvas);
}

// ---- Single player -----------------------------------------------------------------

struct SingleSpies {
    // started collects both the episode folders and the level names handed to the start calls, in
    // order.
    static inline std::vector<std::string> started;
    static inline int startAnswer = 1, loads = 0, loadAnswer = -1;
    static void Install()
    {
        started.clear();
        startAnswer = 1, loads = 0, loadAnswer = -1;
        qxGUISingleplayer_calls.startEpisode = [](const char* folder) {
            started.push_back(folder);
            return startAnswer;
        };
        // Counts each load screen shown and returns the answer set for the test.
        qxGUISingleplayer_calls.loadShow = [](const char*) { return loads++, loadAnswer; };
        qxGUISingleplayer_calls.startLevel = [](const char* level) { started.push_back(level); };
    }
};

class QxGuiSingleTest : public QxGuiScreensTest {
protected:
    void SetUp() override
    {
        QxGuiScreensTest::SetUp();
        if (HasFatalFailure())
            return;
        SingleSpies::Install();
    }
    void Start(int devMode)
    {
        // The mode is set before startup, which decides whether the developer tab (element 4) is
        // visible.
        qxMain_devOptions.devMode = devMode;
        ASSERT_EQ(qxGUISingleplayer_Startup(), 1);
    }
};

TEST_F(QxGuiSingleTest, OneStoryIsTakenWithoutTheList)
{
    // Only one episode is a story, so OK starts it without showing the episode list.
    ASSERT_TRUE(genEpisode_WriteTree(".", {{.name = "story", .type = 1}, {.name = "arena", .type = 2}}));
    Start(0);
    EXPECT_FALSE(qxGUISingleplayer_choiceMenu.elements[4].visible) << "no developer tab";
    Script({[] { Press(SC_RETURN); }});
    EXPECT_EQ(qxGUISingleplayer_Show(), 1);
    EXPECT_EQ(SingleSpies::started, (std::vector<std::string>{"story"}));
    EXPECT_EQ(g_next, 1u) << "no episode list was shown";
}

TEST_F(QxGuiSingleTest, ARefusedStartShowsTheChoiceAgain)
{
    ASSERT_TRUE(genEpisode_WriteTree(".", {{.name = "story", .type = 1}}));
    Start(1);
    EXPECT_TRUE(qxGUISingleplayer_choiceMenu.elements[4].visible) << "the developer tab";
    // A refused start returns to the choice, which Escape then leaves with -1.
    SingleSpies::startAnswer = 0;
    Script({[] { Press(SC_RETURN); }, [] { Press(SC_ESCAPE); }});
    EXPECT_EQ(qxGUISingleplayer_Show(), -1);
    EXPECT_EQ(SingleSpies::started.size(), 1u);
    EXPECT_EQ(g_next, 2u);
}

TEST_F(QxGuiSingleTest, ALoadOfAnotherLevelEndsTheScreenLikeAStartedGame)
{
    Start(0);
    const struct {
        int answer;
        int result;
    } cases[] = {{34, 1}, {1, 1}, {-1, -1}};
    for (const auto& c : cases) {
        SingleSpies::loadAnswer = c.answer;
        Script({[] { ClickAt(530, 110); }, [] { Press(SC_ESCAPE); }});
        EXPECT_EQ(qxGUISingleplayer_Show(), c.result) << c.answer;
    }
    EXPECT_EQ(SingleSpies::loads, 3);
}

TEST_F(QxGuiSingleTest, OkOnAnEmptyEpisodeListRunsItAgain)
{
    ASSERT_TRUE(genEpisode_WriteTree(".", {{.name = "arena", .type = 2}}));
    Start(0);
    // The only episode is an arena. OK on the empty list shows it again, and two Escapes leave the
    // list and then the choice.
    Script({[] { Press(SC_RETURN); }, [] { Press(SC_RETURN); }, [] { Press(SC_ESCAPE); }, [] { Press(SC_ESCAPE); }});
    EXPECT_EQ(qxGUISingleplayer_Show(), -1);
    EXPECT_TRUE(SingleSpies::started.empty());
    EXPECT_EQ(g_next, 4u) << "the list ran again after OK on no row";
}

} // namespace
