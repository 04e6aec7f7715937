// The menu kit's records and its modal loop on the scripted headless queue:
// element dispatch rules, preparation, hover and clicks, double clicks, Enter,
// Escape, hot keys and Tab, the modal depth and the abort flag, menus opened
// inside menus, the window closed during a menu, suspend and resume, and the
// redraw of only what changed.
#include "stdMenuTestSupport.h"
#include "General/stdStrTable.h"
#include "genWav.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

using namespace menuTest;

class StdMenuTest : public MenuFixture {};

int g_ownClicks = 0;
int g_ownDouble = -1;
int CountingClick(stdMenuElement*, stdMenuRec*, int, int, int doubleClick)
{
    g_ownClicks++;
    g_ownDouble = doubleClick;
    return 0;
}

TEST_F(StdMenuTest, DispatchRulesOfElements)
{
    // The first of two elements with one id.
    El(EL_LABEL).id = 1;
    EXPECT_EQ(stdMenu_FindElement(&menu, 1), &El(EL_OK));
    EXPECT_EQ(stdMenu_FindElement(&menu, 999), nullptr);

    // Hidden and disabled elements take no click and no event but INIT.
    struct Case {
        int visible, disabled;
        int clickResult, mouseEvent, initEvent;
    };
    const Case cases[] = {{1, 0, 1, 1, 1}, {0, 0, 0, 0, 1}, {1, 1, 0, 0, 1}};
    stdMenuElement& slider = El(EL_SLIDER);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.visible << c.disabled);
        El(EL_OK).visible = c.visible;
        El(EL_OK).disabled = c.disabled;
        menu.result = 0;
        EXPECT_EQ(stdMenu_Click(&El(EL_OK), &menu, 0, 0, 0), c.clickResult);
        slider.visible = c.visible;
        slider.disabled = c.disabled;
        slider.state[STDMENU_SLIDER_DRAGGING] = 7;
        stdMenu_SendEvent(&slider, &menu, STDMENU_EVENT_INIT, 0, 0);
        EXPECT_EQ(slider.state[STDMENU_SLIDER_DRAGGING], 0) << "INIT always arrives";
        slider.value = 3;
        platWindow_SetCursorPos(20 + 10 + 100, 128); // the track's far end
        stdMenu_SendEvent(&slider, &menu, STDMENU_EVENT_MOUSEDOWN, 0, 0);
        EXPECT_EQ(slider.value != 3, c.mouseEvent != 0);
    }
    EXPECT_EQ(stdMenu_SendEvent(nullptr, &menu, STDMENU_EVENT_INIT, 0, 0), 0);

    // A custom element without a click function leaves the result alone.
    stdMenuElement custom = Element(STDMENU_CUSTOM, 5, 0, 0, 0, 10, 10);
    menu.result = 42;
    EXPECT_EQ(stdMenu_Click(&custom, &menu, 0, 0, 0), 42);
    custom.click = CountingClick;
    EXPECT_EQ(stdMenu_Click(&custom, &menu, 0, 0, 1), 0);
    EXPECT_EQ(g_ownDouble, 1);

    // Check boxes toggle and keep the menu running; lists answer double clicks only.
    menu.result = 0;
    EXPECT_EQ(stdMenu_Click(&El(EL_CHECK), &menu, 0, 0, 0), 0);
    EXPECT_EQ(El(EL_CHECK).value, 1);
    EXPECT_EQ(stdMenu_Click(&El(EL_LIST), &menu, 0, 0, 0), 0);
    EXPECT_EQ(stdMenu_Click(&El(EL_LIST), &menu, 0, 0, 1), STDMENU_RESULT_LIST_CHOICE);
    EXPECT_EQ(stdMenu_CanFocus(&El(EL_TEXT)), 1);
    EXPECT_EQ(stdMenu_CanFocus(&El(EL_OK)), 0);
}

// A form names the field that takes the focus when it starts; one that
// cannot take it (hidden, disabled, no list or text box) leaves the focus to
// the first element that can.
TEST_F(StdMenuTest, TheNamedFirstFocusTakesTheFocusWhereItCan)
{
    const struct {
        const char* what;
        int element; // -1: none named
        bool hidden;
        int want;
    } cases[] = {
        {"none named", -1, false, EL_LIST},
        {"the text box", EL_TEXT, false, EL_TEXT},
        {"a hidden text box", EL_TEXT, true, EL_LIST},
        {"a button", EL_OK, false, EL_LIST},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        El(EL_TEXT).visible = !c.hidden;
        menu.firstFocus = c.element < 0 ? nullptr : &El(c.element);
        stdMenu_Prepare(&menu);
        EXPECT_EQ(menu.focused, &El(c.want));
    }
    El(EL_TEXT).visible = 1;
    menu.firstFocus = &El(EL_TEXT);
    Script({[&] { platWindow_ScriptText("ab"); }, [&] { Press(SC_RETURN); }});
    stdMenu_SetEnterElement(&menu, &El(EL_OK));
    stdMenu_Run(&menu);
    EXPECT_EQ(std::u16string(El(EL_TEXT).buffer), u"ab") << "typing reaches the named field at once";
}

TEST_F(StdMenuTest, PrepareLaysOutElementsAndClearsTheRunState)
{
    El(EL_TEXT).state[7] = 99;
    menu.hovered = menu.pressed = &El(EL_OK);
    menu.result = 5;
    El(EL_HINT).text = u"stale";
    stdMenu_Prepare(&menu);

    const stdMenuElement& picture = El(EL_PICTURE);
    EXPECT_EQ(picture.x, 300);
    EXPECT_EQ(picture.y, 200);
    EXPECT_EQ(picture.width, 40);
    EXPECT_EQ(picture.height, 20);
    EXPECT_EQ(El(EL_OK).height, 12) << "grown to the pressed face's font";
    const stdMenuElement& list = El(EL_LIST);
    EXPECT_EQ(list.state[STDMENU_LIST_ROW_HEIGHT], 8);
    EXPECT_EQ(list.state[STDMENU_LIST_ROWS], 5);
    EXPECT_EQ(list.height, 46);
    EXPECT_EQ(list.state[STDMENU_LIST_FRAME], 198);
    EXPECT_EQ(list.state[STDMENU_LIST_FRAME + 3], 50);
    EXPECT_EQ(El(EL_TEXT).state[7], 0) << "state words are zeroed";
    EXPECT_EQ(menu.focused, &El(EL_LIST)) << "the first element that takes focus";
    EXPECT_EQ(menu.pressed, nullptr);
    EXPECT_EQ(menu.hovered, nullptr);
    EXPECT_EQ(menu.result, 0);
    EXPECT_EQ(El(EL_HINT).text, nullptr);

    // Drawn and presented: the label's text, the background around it.
    EXPECT_EQ(Drawn(20, 60), 40u);
    EXPECT_EQ(Front(20, 60), 40u);
    EXPECT_EQ(Front(600, 470), genMenu_BackgroundPixel(600, 470));

    // A palette change costs two waits before drawing, the same palette one
    // after. The waits sleep: on this replaced clock they move it on.
    uint8_t other[768] = {};
    other[5] = 1;
    menu.palette = other;
    uint32_t start = platClock_GetTicks();
    stdMenu_Prepare(&menu);
    const uint32_t changed = platClock_GetTicks() - start;
    start = platClock_GetTicks();
    stdMenu_Prepare(&menu);
    const uint32_t same = platClock_GetTicks() - start;
    EXPECT_GE(changed, 200u);
    EXPECT_GE(same, 100u);
    EXPECT_LT(same, 200u);
    EXPECT_EQ(El(EL_OK).hotkey, 'O') << "hot keys survive a re-run";
}

TEST_F(StdMenuTest, HoverRedrawsOnlyWhatChangedAndClickEndsTheMenu)
{
    int result = 0;
    g_ownClicks = 0;
    Script({
        [&] {
            // Marks on the visible page where nothing should be presented again.
            tVBuffer* front = &stdDisplay_frontBuffer;
            stdDisplay_VBufferLock(front);
            front->pixels[470 * front->format.pitch + 600] = 1;
            front->pixels[60 * front->format.pitch + 20] = 1; // the label
            stdDisplay_VBufferUnlock(front);
            MoveTo(22, 23); // over OK
        },
        [&] {
            EXPECT_EQ(menu.hovered, &El(EL_OK));
            EXPECT_EQ(Front(20, 20), 41u) << "OK shows its hovered face";
            EXPECT_EQ(Front(600, 470), 1u);
            EXPECT_EQ(Front(20, 60), 1u);
            EXPECT_EQ(El(EL_HINT).text, El(EL_OK).hint);
            EXPECT_EQ(Front(20, 300), 40u) << "the hint is shown";
            MoveTo(22, 43); // over CANCEL
        },
        [&] {
            EXPECT_EQ(Front(20, 20), 40u) << "OK back to normal";
            EXPECT_EQ(Front(20, 40), 41u);
            EXPECT_EQ(El(EL_HINT).text, nullptr);
            EXPECT_EQ(Front(20, 300), genMenu_BackgroundPixel(20, 300)) << "the hint is erased";
            // Press on CANCEL, move to OK, release: nothing is clicked.
            platWindow_ScriptMouseButton(1, true);
        },
        [&] {
            EXPECT_EQ(Front(20, 40), 42u) << "pressed face";
            MoveTo(22, 23);
            platWindow_ScriptMouseButton(1, false);
        },
        [&] {
            EXPECT_EQ(menu.result, 0);
            EXPECT_EQ(menu.pressed, nullptr);
            EXPECT_EQ(Front(20, 40), 40u) << "the pressed element is drawn normal again";
            El(EL_PICTURE).click = CountingClick;
            ClickAt(305, 205);
        },
        [&] {
            EXPECT_EQ(g_ownClicks, 1);
            EXPECT_EQ(Front(305, 205), GENMENU_BUTTON + 1u) << "released: hovered, no longer pressed";
            ClickAt(22, 23);
        },
    });
    result = stdMenu_Run(&menu);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(g_exhausted, 0);
    EXPECT_EQ(stdWinApp_state.handlerCount, 0) << "the handler goes with the menu";
}

TEST_F(StdMenuTest, DoubleClickNeedsFewerThanFourPixelsAndThreeHundredMilliseconds)
{
    struct Case {
        int dx, dy;
        uint32_t dt;
        bool isDouble;
    };
    const Case cases[] = {{3, 0, 299, true}, {0, 3, 0, true}, {-3, -3, 10, true},
                          {4, 0, 10, false}, {0, -4, 10, false}, {0, 0, 300, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << " " << c.dt);
        g_exhausted = 0;
        Script({
            [&] {
                g_step = 0;
                g_now = 500000;
                ClickAt(210, 26); // row 0
            },
            [&] {
                g_now += c.dt;
                ClickAt(210 + c.dx, 26 + c.dy);
            },
        });
        const int result = stdMenu_Run(&menu);
        EXPECT_EQ(result, c.isDouble ? STDMENU_RESULT_LIST_CHOICE : -1);
        stdMenu_SetAbort(0);
        g_step = 1;
    }
}

TEST_F(StdMenuTest, KeysEnterEscapeHotKeysAndTab)
{
    // Escape clicks the Escape element.
    Script({[] { Press(SC_ESCAPE); }});
    EXPECT_EQ(stdMenu_Run(&menu), -1);
    EXPECT_EQ(g_exhausted, 0);

    // A hot key clicks; a disabled Enter element passes Enter on to the hot
    // keys and then to the focused list as a key.
    El(EL_LIST).click = CountingClick;
    stdMenu_SetEnterElement(&menu, &El(EL_OK));
    El(EL_OK).disabled = 1;
    g_ownClicks = 0;
    Script({[] { Press(SC_RETURN); },
            [&] {
                EXPECT_EQ(g_ownClicks, 1);
                EXPECT_EQ(g_ownDouble, 1) << "Enter on a list is its double click";
                El(EL_OK).disabled = 0;
                Press(SC_O);
            }});
    EXPECT_EQ(stdMenu_Run(&menu), 1);
    EXPECT_EQ(g_exhausted, 0);

    // Tab and Shift+Tab move the focus between the list and the text box.
    stdMenu_SetEnterElement(&menu, nullptr);
    Script({[&] {
                EXPECT_EQ(menu.focused, &El(EL_LIST));
                Press(SC_TAB);
            },
            [&] {
                EXPECT_EQ(menu.focused, &El(EL_TEXT));
                Press(SC_TAB);
            },
            [&] {
                EXPECT_EQ(menu.focused, &El(EL_LIST)) << "wraps";
                platWindow_ScriptKey(SC_LSHIFT, true);
                Press(SC_TAB);
                platWindow_ScriptKey(SC_LSHIFT, false);
            },
            [&] {
                EXPECT_EQ(menu.focused, &El(EL_TEXT)) << "Shift+Tab wraps backwards from the first";
                Press(SC_TAB);
            },
            [&] { EXPECT_EQ(menu.focused, &El(EL_LIST)) << "Shift released"; }});
    EXPECT_EQ(stdMenu_Run(&menu), -1);
    EXPECT_EQ(g_exhausted, 1);
}

TEST_F(StdMenuTest, AConsumedKeyTypesNothingAndTheNextKeyTypes)
{
    El(EL_CHECK).hotkey = 'B';
    Script({[&] {
                stdMenu_SetFocus(&menu, &El(EL_TEXT));
                Type(SC_B, "b");
            },
            [&] {
                EXPECT_EQ(El(EL_CHECK).value, 1) << "the hot key clicked the check box";
                EXPECT_EQ(textBuffer[0], 0) << "and typed nothing";
                Type(SC_A, "A");
            },
            [&] {
                EXPECT_EQ(std::u16string(textBuffer), u"A");
                El(EL_LIST).visible = 0;
                El(EL_TEXT).visible = 0;
                stdMenuElement* focused = menu.focused;
                Press(SC_TAB);
                menu.focused = focused;
            }});
    stdMenu_Run(&menu);
    EXPECT_EQ(g_exhausted, 1);
}

TEST_F(StdMenuTest, TabWithoutFocusableElementsChangesNothing)
{
    El(EL_LIST).disabled = 1;
    El(EL_TEXT).visible = 0;
    Script({[&] {
                EXPECT_EQ(menu.focused, nullptr);
                Press(SC_TAB);
            },
            [&] { EXPECT_EQ(menu.focused, nullptr); }});
    stdMenu_Run(&menu);
}

// ---- modal depth, abort, nesting -------------------------------------------

stdMenuRec* g_inner = nullptr;
int g_innerResult = 0;
int g_depthInside = 0;
int RunInner(stdMenuElement*, stdMenuRec*, int, int, int)
{
    g_innerResult = stdMenu_Run(g_inner);
    return 77;
}

TEST_F(StdMenuTest, AStateRequestDuringADialogEndsBothMenus)
{
    stdMenuElement innerElements[2] = {Element(STDMENU_TEXT_BUTTON, 9, FONT_BUTTON, 20, 20, 50, 10),
                                       stdMenuElement {}};
    innerElements[0].text = u"YES";
    innerElements[1].type = STDMENU_END;
    stdMenuRec inner = menu;
    inner.elements = innerElements;
    inner.hintElement = -1;
    inner.escapeElement = nullptr;
    g_inner = &inner;
    El(EL_OK).click = RunInner;
    EXPECT_EQ(stdMenu_IsRunning(), 0);
    Script({[] { Press(SC_O); },
            [] {
                g_depthInside = stdMenu_state.modalDepth;
                EXPECT_EQ(stdMenu_state.current, g_inner);
                EXPECT_EQ(stdMenu_IsRunning(), 1);
                stdMenu_SetAbort(1); // the game requests another state
            }});
    EXPECT_EQ(stdMenu_Run(&menu), -1);
    EXPECT_EQ(g_innerResult, -1);
    EXPECT_EQ(g_depthInside, 2);
    EXPECT_EQ(g_exhausted, 0);
    EXPECT_EQ(stdMenu_state.modalDepth, 0);
    EXPECT_EQ(stdMenu_state.current, nullptr);
    EXPECT_EQ(stdMenu_state.abort, 1) << "the game clears it when it changes state";

    // A menu run while the flag is set ends on its first pass.
    const int ticks = g_ticks;
    EXPECT_EQ(stdMenu_Run(&menu), -1);
    EXPECT_EQ(g_ticks, ticks + 1);
    stdMenu_SetAbort(0);
}

int g_idleCalls = 0;
void EndOnThirdIdle(stdMenuRec* m)
{
    if (++g_idleCalls == 3)
        m->result = 8;
}

TEST_F(StdMenuTest, AnIdleFunctionThatSetsTheResultEndsTheMenuAtOnce)
{
    g_idleCalls = 0;
    menu.idle = EndOnThirdIdle;
    Script({[] {}, [] {}, [] {}, [] {}});
    EXPECT_EQ(stdMenu_Run(&menu), 8);
    EXPECT_EQ(g_ticks, 3) << "no pump after the idle function ended it";
}

// The program ending inside a menu would otherwise look like a passing test.
bool g_inRun = false;
void FailIfEndedInsideAMenu()
{
    if (g_inRun) {
        fprintf(stderr, "the program ended inside a running menu\n");
        _exit(1);
    }
}

TEST_F(StdMenuTest, ClosingTheWindowUnwindsNestedMenusAndShutsDownOnce)
{
    static const int registered = std::atexit(FailIfEndedInsideAMenu);
    (void)registered;
    stdMenuElement innerElements[1] = {stdMenuElement {}};
    innerElements[0].type = STDMENU_END;
    stdMenuRec inner = menu;
    inner.elements = innerElements;
    inner.hintElement = -1;
    g_inner = &inner;
    El(EL_OK).click = RunInner;
    Script({[] { Press(SC_O); }, [] { platWindow_ScriptClose(); }});
    g_inRun = true;
    const int result = stdMenu_Run(&menu);
    g_inRun = false;
    EXPECT_EQ(result, -1);
    EXPECT_EQ(g_innerResult, -1);
    EXPECT_EQ(g_shutdowns, 1);
    EXPECT_EQ(stdWinApp_state.quit, 1);
    EXPECT_EQ(g_exhausted, 0);
    EXPECT_EQ(stdMenu_state.installCount, 0);
    EXPECT_EQ(stdWinApp_state.handlerCount, 0);
    // A screen that runs a menu again after the close gets -1 at once,
    // without another idle tick of the shut-down game.
    const int ticks = g_ticks;
    EXPECT_EQ(stdMenu_Run(&menu), -1);
    EXPECT_EQ(g_ticks, ticks);
    EXPECT_EQ(g_shutdowns, 1);
}

int ResumeFlag() { return 0; }

TEST_F(StdMenuTest, SuspendStopsDrawingAndResumeRepaintsEverything)
{
    stdWinApp_SetSuspendResume(ResumeFlag, ResumeFlag);
    Script({[&] {
                EXPECT_EQ(stdWinApp_state.suspend, stdMenu_OnSuspend);
                stdWinApp_state.suspend();
                MoveTo(22, 23);
            },
            [&] {
                EXPECT_EQ(menu.hovered, nullptr) << "the handler is idle while suspended";
                stdMenu_state.drawingSuspended = 0;
                stdMenu_HoverAt(&menu, 22, 23);
                stdMenu_state.drawingSuspended = 1;
                EXPECT_EQ(Front(20, 20), 41u);
                // Damage the page; a resume repaints the whole menu.
                stdDisplay_VBufferFill(&stdDisplay_frontBuffer, 3, nullptr);
                stdDisplay_VBufferFill(draw, 3, nullptr);
                stdWinApp_state.resume();
            },
            [&] {
                EXPECT_EQ(Front(600, 470), genMenu_BackgroundPixel(600, 470));
                EXPECT_EQ(Front(20, 20), 41u);
                EXPECT_FALSE(platWindow_GetUpdateRect(window, nullptr));
            }});
    stdMenu_Run(&menu);
    EXPECT_EQ(stdWinApp_state.suspend, ResumeFlag) << "the window layer's callbacks come back";
}

TEST_F(StdMenuTest, OpenWithoutLoopTakesInputWhenTheOwnerPumps)
{
    stdMenu_Open(&menu);
    EXPECT_EQ(stdMenu_state.current, &menu);
    EXPECT_EQ(stdMenu_state.installCount, 1);
    EXPECT_EQ(stdMenu_IsRunning(), 0);
    ClickAt(22, 23);
    DispatchAll();
    EXPECT_EQ(menu.result, 1);
    stdMenu_Close();
    EXPECT_EQ(stdMenu_state.installCount, 0);
    EXPECT_EQ(stdMenu_state.current, nullptr);
    stdMenu_Close(); // an extra close changes nothing
    EXPECT_EQ(stdMenu_state.installCount, 0);
}

TEST_F(StdMenuTest, DisabledElementsAreHoveredWithoutTheirLookHintOrClick)
{
    El(EL_OK).disabled = 1;
    Script({[] { ClickAt(22, 23); },
            [&] {
                EXPECT_EQ(menu.hovered, &El(EL_OK));
                EXPECT_EQ(Front(20, 20), 40u);
                EXPECT_EQ(El(EL_HINT).text, nullptr);
                EXPECT_EQ(menu.result, 0);
            }});
    EXPECT_EQ(stdMenu_Run(&menu), -1);
    EXPECT_EQ(g_exhausted, 1);
}

TEST_F(StdMenuTest, AnEmptyMenuEndsOnlyByIdleOrAbort)
{
    stdMenuElement none[1] = {stdMenuElement {}};
    none[0].type = STDMENU_END;
    menu.elements = none;
    menu.hintElement = -1;
    menu.escapeElement = nullptr;
    Script({[] { Press(SC_TAB); }, [] { ClickAt(5, 5); }});
    EXPECT_EQ(stdMenu_Run(&menu), -1);
    EXPECT_EQ(g_exhausted, 1);
    EXPECT_EQ(menu.focused, nullptr);
    stdMenu_SetAbort(0);
}

TEST_F(StdMenuTest, CursorIsShownWhileAMenuRunsAndSetToTheMenuArrow)
{
    platWindow_ShowCursor(false);
    platWindow_ShowCursor(false);
    Script({[] { MoveTo(300, 300); },
            [] {
                EXPECT_EQ(platWindow_GetCursorCounter(), 0);
                EXPECT_EQ(platWindow_CursorResource(platWindow_GetCursor()), PLAT_CURSOR_MENU);
            }});
    stdMenu_Run(&menu);
    stdMenu_SetCursorVisible(0);
    EXPECT_EQ(platWindow_GetCursorCounter(), -1);
}

TEST_F(StdMenuTest, SoundsPlayThroughAFourSlotCache)
{
    ASSERT_EQ(stdSound_Open(), 1);
    genWavSpec wav;
    wav.data = genWav_Tone(1, 8, 22050, 200, 440.0, 0.5);
    const genBytes bytes = genWav_Build(wav);
    for (const char* name : {"a", "b", "c", "d", "e"})
        genText_MemPut(std::string("sound\\") + name + ".wav", std::string(bytes.begin(), bytes.end()));
    genText_MemPut("sound\\bad.wav", "RIFF....WAVX");
    const stdMenuSoundSlot* slots = stdMenu_state.sounds;

    // Hovering a label plays nothing; hovering a button plays the hover sound.
    menu.hoverSound = "a.wav";
    menu.clickSound = "b.wav";
    stdMenu_Prepare(&menu);
    stdMenu_HoverAt(&menu, 22, 63);
    EXPECT_EQ(slots[0].name, nullptr);
    stdMenu_HoverAt(&menu, 22, 23);
    ASSERT_NE(slots[0].name, nullptr);
    EXPECT_STREQ(slots[0].name, "a.wav");
    EXPECT_EQ(stdSound_BufferIsPlaying(slots[0].sound, nullptr), 1);
    stdSound_BufferStop(slots[0].sound);
    stdMenuSoundSlot first = slots[0];
    stdMenu_PlaySound("A.WAV");
    EXPECT_EQ(slots[0].sound, first.sound) << "found again without regard to case";
    EXPECT_EQ(stdSound_BufferIsPlaying(first.sound, nullptr), 1);
    EXPECT_EQ(genText_MemOpenAttempts("sound\\a.wav"), 1);

    // A button's click plays the click sound; the oldest of five is let go.
    EXPECT_EQ(stdMenu_Click(&El(EL_OK), &menu, 0, 0, 0), 1);
    EXPECT_STREQ(slots[0].name, "b.wav");
    for (const char* name : {"c.wav", "d.wav", "e.wav"})
        stdMenu_PlaySound(name);
    const char* order[] = {"e.wav", "d.wav", "c.wav", "b.wav"};
    for (int i = 0; i < STDMENU_SOUND_SLOTS; i++)
        EXPECT_STREQ(slots[i].name, order[i]);

    // Missing and damaged files play nothing and leave the cache alone.
    ClearLog();
    for (const char* name : {"none.wav", "bad.wav"})
        stdMenu_PlaySound(name);
    EXPECT_STREQ(slots[0].name, "e.wav");
    EXPECT_TRUE(Logged("Menu sound 'sound\\bad.wav' is no WAV that plays; refused."));
    stdMenu_Shutdown();
    EXPECT_EQ(slots[0].name, nullptr);
    stdSound_Close();

    // Without a sound device a good file is not blamed, and that the sounds
    // are off is said once however many sounds are asked for, until a device
    // has been open again.
    genText_MemPut("sound\\f.wav", std::string(bytes.begin(), bytes.end()));
    const auto LogCount = [](const std::string& text) {
        return std::count_if(gLog.begin(), gLog.end(),
                             [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    ClearLog();
    for (const char* name : {"f.wav", "a.wav", "f.wav", "bad.wav"})
        stdMenu_PlaySound(name);
    EXPECT_EQ(LogCount("Menu sounds are off: no sound device is open."), 1);
    EXPECT_FALSE(Logged("is no WAV"));
    EXPECT_FALSE(Logged("Menu sound '"));
    EXPECT_EQ(slots[0].name, nullptr);
    ASSERT_EQ(stdSound_Open(), 1);
    stdMenu_PlaySound("f.wav");
    EXPECT_STREQ(slots[0].name, "f.wav");
    stdMenu_Shutdown();
    stdSound_Close();
    ClearLog();
    stdMenu_PlaySound("f.wav");
    stdMenu_PlaySound("f.wav");
    EXPECT_EQ(LogCount("Menu sounds are off: no sound device is open."), 1) << "said again once the device is gone";
}

// The menus' texts come by key from a string table; a key the table lacks
// shows as the key itself.
TEST_F(StdMenuTest, LabelsFromTheGeneratedStringTable)
{
    genText_MemPut("ui\\mnustrings.uni", genMenu_StringTable());
    stdStrTableRec table {};
    ASSERT_EQ(stdStrTable_Load(&table, "ui\\mnustrings.uni"), 1);
    El(EL_OK).text = stdStrTable_Find(&table, "MENU_OK");
    ASSERT_NE(El(EL_OK).text, nullptr);
    for (const std::string& key : genMenu_StringKeys())
        EXPECT_NE(stdStrTable_Find(&table, key.c_str()), nullptr) << key;
    for (const std::string& key : genMenu_MissingStringKeys()) {
        EXPECT_EQ(stdStrTable_Find(&table, key.c_str()), nullptr) << key;
        const char16_t* shown = stdStrTable_GetString(&table, key.c_str());
        EXPECT_EQ(std::u16string(shown), std::u16string(key.begin(), key.end()));
    }
    El(EL_LABEL).text = stdStrTable_GetString(&table, "MENU_VOLUME");
    stdMenu_Prepare(&menu);
    EXPECT_EQ(Drawn(20, 20), 40u) << "OK from the table";
    EXPECT_TRUE(DrawnIn(20 + 40, 60, 30, 8, 40)) << "the long key where the text is missing";
    stdStrTable_Free(&table);
}

} // namespace
