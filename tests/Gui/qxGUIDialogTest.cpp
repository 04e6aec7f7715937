// Message and yes/no boxes on the scripted queue: menu mode entered and left
// around a box opened outside it, the frozen screen with the dialog frame at
// its stored place, Enter and Escape per box, an abort answering No, the
// screen underneath getting its background back, and a window closed during
// a box over a screen ending the program with the settings written.
#include "Gui/qxGUIDialog.h"
#include "Gui/qxGUIDisplay.h"
#include "qxGUITestSupport.h"

namespace {

using namespace guiTest;

// Each test here begins with the shared setup and then the dialog module's start-up, which must
// return 1 before any box is opened.
class QxGuiDialogTest : public GuiFixture {
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        // An ASSERT in the base SetUp leaves only that function, so this check keeps the dialog
        // start-up from running over a fixture that already failed.
        if (!HasFatalFailure()) {
            ASSERT_EQ(qxGUIDialog_Startup(), 1);
        }
    }
};

// A screen of the game: bitmap 0 as its background and one button (id 5,
// hot key 'O').
struct Screen {
    // The second element is the STDMENU_END marker that ends the element list; without it the menu
    // would read past the button.
    stdMenuElement elements[2] = {};
    stdMenuRec menu {};
    Screen()
    {
        elements[0].type = STDMENU_TEXT_BUTTON;
        elements[0].id = 5;
        elements[0].font = QXGUI_FONT_MED0;
        elements[0].text = u"GO";
        elements[0].x = 20;
        elements[0].y = 20;
        elements[0].width = 60;
        elements[0].height = 20;
        elements[0].visible = 1;
        elements[0].hotkey = 'O';
        elements[1].type = STDMENU_END;
        // Defaults are applied before InitMenu binds the main bitmap as the screen's background,
        // so that binding is not overwritten.
        qxGUI_MenuDefaults(&menu, elements, -1);
        qxGUI_InitMenu(&menu, qxGUI_aBitmaps[QXGUI_BM_MAIN]);
    }
};

// A yes/no box returns true only when its result is 1. Escape gives -1 there, but the message box
// has only OK, so Escape also gives 1.
TEST_F(QxGuiDialogTest, EnterAndEscapePerBox)
{
    const struct {
        bool yesNo;
        int key;
        int result;
    } cases[] = {
        {true, SC_RETURN, 1},
        {true, SC_ESCAPE, -1},
        {false, SC_RETURN, 1},
        {false, SC_ESCAPE, 1}, // Escape presses OK too
    };
    for (const auto& c : cases) {
        // The key is copied into a local so the scripted lambda holds its own value rather than a
        // reference into the loop's table.
        const int key = c.key;
        Script({[key] { Press(key); }});
        if (c.yesNo) {
            EXPECT_EQ(qxGUIDialog_YesNo(u"Title", u"Question?"), c.result == 1) << key;
            EXPECT_EQ(qxGUIDialog_yesNoMenu.result, c.result) << key;
        } else {
            qxGUIDialog_Message(u"Title", u"Message");
            EXPECT_EQ(qxGUIDialog_messageMenu.result, c.result) << key;
        }
        // A zero g_exhausted means the scripted key closed the box; otherwise the running-out
        // script would have aborted it.
        EXPECT_EQ(g_exhausted, 0) << "the key ended the box";
    }
}

TEST_F(QxGuiDialogTest, AnAbortedBoxAnswersNo)
{
    // With no steps the first frame of the box finds the script empty, which aborts the box the
    // same way a closed window would.
    Script({}); // the script runs out: every running menu is aborted
    EXPECT_FALSE(qxGUIDialog_YesNo(u"Title", u"Question?"));
    EXPECT_EQ(g_exhausted, 1);
}

TEST_F(QxGuiDialogTest, ABoxOutsideMenuModeEntersAndLeavesItAroundItself)
{
    // These are static because the scripted lambdas capture nothing; the first step records the
    // state while the box runs, and the second closes it.
    static int activeInside, nestingInside;
    static const char16_t* titleInside;
    Script({[] {
                activeInside = qxGUI_state.menuActive;
                nestingInside = qxGUI_state.menuNesting;
                titleInside = qxGUIDialog_messageMenu.elements[QXGUIDIALOG_TITLE].text;
            },
            [] { Press(SC_RETURN); }});
    qxGUIDialog_Message(u"Title", u"Message");
    EXPECT_EQ(activeInside, 1);
    EXPECT_EQ(nestingInside, 1);
    EXPECT_EQ(std::u16string(titleInside), u"Title");
    EXPECT_EQ(qxGUI_state.menuActive, 0);
    EXPECT_EQ(qxGUI_state.menuNesting, 0);
    // Leaving the box frees its copy of the frozen screen, so a later box starts without a stale
    // background.
    EXPECT_EQ(qxGUIDialog_messageMenu.background, nullptr) << "the frozen screen is freed";
}

TEST_F(QxGuiDialogTest, TheFrameLiesAtItsStoredPlaceOverTheFrozenScreen)
{
    // Entering menu mode first makes the box open inside it, so the box must leave the mode and
    // nesting at 1 when it returns.
    ASSERT_EQ(qxGUI_EnterMenuMode(qxGUI_aBitmaps[QXGUI_BM_MAIN]->palette), 1);
    tVBuffer* back = &stdDisplay_backBuffer;
    // Every pixel the frame does not cover keeps the value 77, so a read of 77 marks a spot
    // outside the frame.
    ASSERT_TRUE(stdDisplay_VBufferFill(back, 77, nullptr));
    static uint32_t inside[5];
    Script({[] {
                // The frame spans x to x + w - 1 across and y to y + h - 1 down. The samples are a
                // far corner, a point just inside the top left, one pixel to the left of the
                // frame, its last pixel, and one pixel past its right edge.
                const int x = GENUI_DIALOG_X, y = GENUI_DIALOG_Y, w = GENUI_DIALOG_W, h = GENUI_DIALOG_H;
                inside[0] = BackPixel(5, 5);
                inside[1] = BackPixel(x + 2, y + 2);
                inside[2] = BackPixel(x - 1, y + 2);
                inside[3] = BackPixel(x + w - 1, y + h - 1);
                inside[4] = BackPixel(x + w, y + h - 1);
            },
            [] { Press(SC_RETURN); }});
    EXPECT_TRUE(qxGUIDialog_YesNo(u"Title", u"Question?"));
    EXPECT_EQ(inside[0], 77u) << "the screen as it stood";
    EXPECT_EQ(inside[1], GENUI_DIALOG);
    EXPECT_EQ(inside[2], 77u) << "left of the frame";
    EXPECT_EQ(inside[3], GENUI_DIALOG) << "the frame's last pixel";
    EXPECT_EQ(inside[4], 77u) << "right of the frame";
    EXPECT_EQ(qxGUI_state.menuActive, 1) << "the box leaves the mode it found";
    EXPECT_EQ(qxGUI_state.menuNesting, 1);
    qxGUI_LeaveMenuMode();
}

// The middle of what an element drew over the box's background, across:
// -1 when it drew nothing.
double InkMiddle(const stdMenuRec* menu, const stdMenuElement& e)
{
    // The starting values are crossed, with left past the rectangle and right before it, so if no
    // pixel is drawn, right stays below left and the result is -1. For example, ink from x = 10 to
    // 19 gives (10 + 19 + 1) / 2 = 15.
    int left = e.x + e.width, right = e.x - 1;
    // The callback runs once for each pixel the element drew within its rectangle. Only the column
    // is used.
    ForEachDrawn(&stdDisplay_backBuffer, menu, stdMenu_ElementRect(&e), [&](int x, int) {
        left = std::min(left, x);
        right = std::max(right, x);
    });
    return right < left ? -1 : (left + right + 1) / 2.0;
}

// Every text of a box is centred in its rectangle, and the frame is centred
// on the box's texts: Yes and No sit as far from the frame's middle on
// either side.
TEST_F(QxGuiDialogTest, TextsAreCentredInTheirRectanglesAndTheFrameOnTheTexts)
{
    ASSERT_EQ(qxGUI_EnterMenuMode(qxGUI_aBitmaps[QXGUI_BM_MAIN]->palette), 1);
    // These are static so the capture-less step lambdas can reach them. They are cleared because a
    // static keeps its contents between runs of the test.
    static std::vector<double> yesNo, message;
    yesNo.clear();
    message.clear();
    // The measuring walks every element up to STDMENU_END while the box is open, then presses
    // Return to close it.
    auto measure = [](std::vector<double>* out, stdMenuRec* menu) {
        for (int i = 0; menu->elements[i].type != STDMENU_END; i++)
            out->push_back(InkMiddle(menu, menu->elements[i]));
        Press(SC_RETURN);
    };
    Script({[measure] { measure(&yesNo, &qxGUIDialog_yesNoMenu); }});
    EXPECT_TRUE(qxGUIDialog_YesNo(u"Title", u"Question?"));
    Script({[measure] { measure(&message, &qxGUIDialog_messageMenu); }});
    qxGUIDialog_Message(u"Title", u"Message");
    // The casts make the sum use the signed values, and the division by 2.0 keeps half pixels. For
    // an odd width, the middle falls between two columns.
    const double frameMiddle = (int)GENUI_DIALOG_X + (int)GENUI_DIALOG_W / 2.0;
    for (auto [menu, middles] : {std::pair {&qxGUIDialog_yesNoMenu, yesNo}, std::pair {&qxGUIDialog_messageMenu, message}}) {
        // The yes/no box has four elements (title, question, two buttons) and the message box has
        // three.
        ASSERT_EQ(middles.size(), menu == &qxGUIDialog_yesNoMenu ? 4u : 3u);
        for (size_t i = 0; i < middles.size(); i++) {
            const stdMenuElement& e = menu->elements[i];
            EXPECT_NEAR(middles[i], e.x + e.width / 2.0, 2.0) << "element " << i << " of " << middles.size();
        }
        EXPECT_NEAR(middles[QXGUIDIALOG_TITLE], frameMiddle, 2.0) << "the title in the frame's middle";
    }
    // The mean of the two button middles lying at the frame's middle means the buttons sit
    // symmetrically about it.
    EXPECT_NEAR((yesNo[QXGUIDIALOG_FIRST_BUTTON] + yesNo[QXGUIDIALOG_SECOND_BUTTON]) / 2, frameMiddle, 2.0);
    qxGUI_LeaveMenuMode();
}

TEST_F(QxGuiDialogTest, ABoxOverAScreenReturnsToItAndItsNextRunRestoresItsBackground)
{
    ASSERT_EQ(qxGUI_EnterMenuMode(qxGUI_aBitmaps[QXGUI_BM_MAIN]->palette), 1);
    Screen screen;
    static uint32_t during, after;
    // This point lies two pixels inside the frame's top-left corner, so it shows frame colour
    // while the box is open.
    constexpr int x = GENUI_DIALOG_X + 2, y = GENUI_DIALOG_Y + 2;
    // The steps follow the three menu runs in order. 'O' ends the screen's first run with button
    // 5. During the box the frame pixel is read and Escape answers No. On the screen's second run
    // the same pixel is read again and 'O' ends it.
    Script({[] { Press(SC_O); },
            [] {
                during = BackPixel(x, y);
                Press(SC_ESCAPE);
            },
            [] {
                after = BackPixel(x, y);
                Press(SC_O);
            }});
    EXPECT_EQ(stdMenu_Run(&screen.menu), 5);
    EXPECT_FALSE(qxGUIDialog_YesNo(u"Title", u"Question?"));
    EXPECT_EQ(stdMenu_Run(&screen.menu), 5);
    EXPECT_EQ(during, GENUI_DIALOG);
    // After the box, the screen's rerun must have redrawn its background bitmap over the spot
    // where the frame was.
    EXPECT_EQ(after, genUi_BackgroundPixel(QXGUI_BM_MAIN, x, y));
    qxGUI_LeaveMenuMode();
}

TEST_F(QxGuiDialogTest, AWindowClosedDuringABoxOverAScreenEndsTheProgramWithTheSettingsWritten)
{
    // The display module is started so that the shut-down hook below has display settings to
    // write.
    ASSERT_EQ(qxGUIDisplay_Startup(), 1);
    qxMain_displaySettings.viewSize = 7;
    qxMain_displaySettings.gammaLevel = 3;
    std::u16string name = u"Closer";
    // Copying through end() + 1 also copies the terminating zero that std::u16string keeps after
    // its last character.
    std::copy(name.begin(), name.end() + 1, qxGUI_aPlayerName);
    // This hook runs when the program ends. It shuts down the display module, which writes the
    // display settings, and then the GUI.
    g_onShutdown = [] {
        qxGUIDisplay_Shutdown();
        qxGUI_Shutdown();
    };
    ASSERT_EQ(qxGUI_EnterMenuMode(qxGUI_aBitmaps[QXGUI_BM_MAIN]->palette), 1);
    Screen screen;
    // 'O' ends the screen's run with 5, which opens the box, and the second step closes the window
    // while the box is running.
    Script({[] { Press(SC_O); }, [] { platWindow_ScriptClose(); }});
    // A screen loop as the screens run theirs.
    int runs = 0;
    bool answer = true;
    // The loop stops only once the closed window has put the GUI into its quitting state.
    while (!qxGUI_IsQuitting()) {
        const int result = stdMenu_Run(&screen.menu);
        runs++;
        if (result == 5)
            answer = qxGUIDialog_YesNo(u"Quit", u"Really?");
    }
    EXPECT_FALSE(answer) << "the closed window answers No";
    // A second run would mean the loop went on after the close; a count of 1 shows the close
    // stopped it right after the box.
    EXPECT_EQ(runs, 1) << "the screen does not run again";
    EXPECT_EQ(g_gameShutdowns, 1);
    EXPECT_EQ(g_exhausted, 0);
    char stored[32];
    // The name and both display values are read back from the registry to prove the shut-down
    // wrote them.
    stdRegistry_GetString("playerShortName", stored, sizeof stored, "");
    EXPECT_STREQ(stored, "Closer");
    EXPECT_EQ(stdRegistry_GetInt("viewSize", -1), 7);
    EXPECT_EQ(stdRegistry_GetInt("gammaLevel", -1), 3);
    qxGUI_LeaveMenuMode();
}

} // namespace
