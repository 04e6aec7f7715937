// The whole program without a display on the demo data, in the setup's
// control tabs as a player meets them: a key already in use pressed for
// "Move back" asks once, and No (its button or Escape) waits for another key
// on the screen drawn again over the box; the mouse tab shows the sensitivity
// slider's thumb where its value is from the moment it opens. Keys reach the
// window and the game's keyboard device as a person's (and an input
// script's) keys do.
#include "Gameplay/drevControl.h"
#include "Gui/qxGUI.h"
#include "Gui/qxGUIDialog.h"
#include "Gui/qxGUIKeyboard.h"
#include "Gui/qxGUIMain.h"
#include "Gui/qxGUIMouse.h"
#include "Gui/qxGUIPlayer.h"
#include "Gui/qxGUISetup.h"
#include "Main/qxMain.h"
#include "Main/qxMainState.h"
#include "Platform/platClock.h"
#include "Platform/platInputScript.h"
#include "Platform/platWindow.h"
#include "Win95/stdDisplay.h"
#include "Win95/stdWinApp.h"
#include "mainTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// SDL scan codes, and the game's scan codes of the same keys.
enum : int { kScA = 4, kScK = 14, kScN = 17, kScW = 26, kScReturn = 40, kScEscape = 41 };
enum : int { kDikW = 17, kDikK = 37 };

// A screen's own idle routine (the keyboard's capture poll) still runs
// after the step of the tick.
std::map<stdMenuRec*, stdMenuIdleFn> gOwnIdle;
void Play(stdMenuRec* menu)
{
    mainTest_PlayStep(menu);
    if (stdMenuIdleFn own = gOwnIdle[menu])
        own(menu);
}

// The setup's screens are made afresh at start-up: they take their steps
// once the main menu shows.
void TakeTheSteps()
{
    for (auto& entry : gMainTestPlan) {
        if (entry.first->idle != Play)
            gOwnIdle[entry.first] = entry.first->idle;
        entry.first->idle = Play;
    }
}

void PlayKey(platInputStepKind kind, int scancode)
{
    platInputStep step {};
    step.kind = kind;
    step.scancode = scancode;
    platInputScript_Play(step);
}

void Wait() {}
void ClickOk() { mainTest_Click(540, 450); }
void ClickCancel() { mainTest_Click(100, 450); }

struct SetupRun {
    int exitCode = -1;
    std::vector<std::string> unplayed;
};

// The program from the first run's new player through the main menu's
// Setup and its Controls tab, where `controls` opens the tabs looked at;
// the window is closed on the main menu afterwards.
SetupRun RunSetup(std::vector<void (*)()> controls, std::map<stdMenuRec*, std::vector<void (*)()>> screens)
{
    SetupRun out;
    gMainTestRealWindow = false;
    drevControl_Shutdown(); // an earlier run in this process left its handlers
    mainTestFolder folder;
    folder.Enter("setup");
    platSystem_SetHeadless(true);
    platWindow_Reset();
    EXPECT_TRUE(mainTest_WriteDemoWithoutIntro(folder.root));
    setenv("VARKHOLLOW_TICKS", "3000", 1);
    platClock_SetSource(mainTest_Clock);
    qxGUIMain_Reset();
    controls.push_back(ClickOk);
    gMainTestPlan = {
        {&qxGUIPlayer_newMenu, {[] { mainTest_Key(kScA, "A"); }, [] { mainTest_Key(kScN, "n"); },
                                [] { mainTest_Key(kScN, "n"); }, [] { mainTest_Key(kScReturn, nullptr); }}},
        {&qxGUIMain_menu, {[] {
                               TakeTheSteps();
                               mainTest_Click(545, 410);
                           },
                           mainTest_CloseWindow}},
        {&qxGUISetup_menu, {Wait, Wait, [] { mainTest_Click(560, 100); }}},
        {&qxGUISetup_controlsMenu, controls},
    };
    for (auto& entry : screens)
        gMainTestPlan[entry.first] = entry.second;
    gMainTestDone.clear();
    gOwnIdle.clear();
    for (stdMenuRec* menu : {&qxGUIPlayer_newMenu, &qxGUIMain_menu}) {
        gOwnIdle[menu] = menu->idle;
        menu->idle = Play;
    }

    const std::string title = "setup-road-" + std::to_string(getpid());
    out.exitCode = stdWinApp_Main(0, 0, "", SW_SHOWNORMAL, title.c_str());

    stdDisplay_ReleaseAll();
    for (auto& entry : gMainTestPlan)
        entry.first->idle = gOwnIdle[entry.first];
    qxMainState_state = qxMainStateRec {};
    mainTest_LeaveRun(&folder);
    for (auto& entry : gMainTestPlan)
        if (gMainTestDone[entry.first] != entry.second.size())
            out.unplayed.push_back(std::to_string(gMainTestDone[entry.first]) + " of " +
                                   std::to_string(entry.second.size()) + " steps");
    return out;
}

bool KeyBound(int function, int code, bool reversed)
{
    const drevControlFunction& fn = drevControl_aFunctions[function];
    for (uint32_t i = 0; i < fn.count; i++) {
        const drevControlBinding& b = fn.aBindings[i];
        if ((b.flags & DREVCONTROL_BIND_KEY) && b.inputId == code &&
            ((b.flags & DREVCONTROL_BIND_REVERSED) != 0) == reversed)
            return true;
    }
    return false;
}

// ---- A key in use ---------------------------------------------------------------------

int gBoxAgain;
int gCapturingAfterNo;
double gBoxLeftAfterNo;
bool gKBoundToMoveBack, gWStillForward;
void (*gAnswerNo)();

void ChooseMoveBackAndAdd()
{
    for (int i = 0; i < qxGUIKeyboard_NumRows(); i++) {
        const qxGUIKeyboardRow* row = qxGUIKeyboard_Row(i);
        if (row->function == DREVCONTROL_FORWARD && row->reversed) {
            qxGUIKeyboard_menu.elements[12].value = i;
            break;
        }
    }
    mainTest_Click(525, 230); // Add
}

// The share of the box's picture still on the screen, where it was drawn.
double BoxPictureLeft()
{
    const stdBitmap* box = qxGUI_aBitmaps[QXGUI_BM_DIALOG];
    tVBuffer* picture = box && box->numFrames > 0 ? box->frames[0] : nullptr;
    tVBuffer* front = &stdDisplay_frontBuffer;
    if (!picture || !stdDisplay_VBufferLock(picture))
        return -1;
    if (!stdDisplay_VBufferLock(front)) {
        stdDisplay_VBufferUnlock(picture);
        return -1;
    }
    long drawn = 0, left = 0;
    for (int y = 0; y < picture->format.height; y++)
        for (int x = 0; x < picture->format.width; x++) {
            const uint8_t p = picture->pixels[(size_t)y * picture->format.pitch + x];
            const int sx = box->xPos + x, sy = box->yPos + y;
            if (!p || sx >= front->format.width || sy >= front->format.height)
                continue;
            drawn++;
            left += front->pixels[(size_t)sy * front->format.pitch + sx] == p;
        }
    stdDisplay_VBufferUnlock(front);
    stdDisplay_VBufferUnlock(picture);
    return drawn ? (double)left / drawn : -1;
}

void BoxAgain()
{
    gBoxAgain++;
    gAnswerNo();
}

// W goes down; the box comes while it is held and it comes up meanwhile,
// where the game's keyboard, given up to the box, never sees it.
TEST(WholeProgramSetupTest, AKeyInUseAnsweredNoWaitsForAnotherKeyInsteadOfAskingAgain)
{
    const struct {
        const char* how;
        void (*answerNo)();
    } cases[] = {
        {"the No button", [] { mainTest_Click(225, 310); }},
        {"Escape", [] { mainTest_Key(kScEscape, nullptr); }},
    };
    for (const auto& c : cases) {
        gAnswerNo = c.answerNo;
        gBoxAgain = 0;
        gCapturingAfterNo = -1;
        gBoxLeftAfterNo = -1;
        gKBoundToMoveBack = gWStillForward = false;
        const SetupRun run = RunSetup(
            {Wait, Wait, [] { mainTest_Click(110, 140); }},
            {{&qxGUIKeyboard_menu,
              {Wait, Wait, ChooseMoveBackAndAdd, Wait, [] { PlayKey(PLAT_INPUT_HOLD, kScW); }, Wait, Wait, Wait,
               [] {
                   gCapturingAfterNo = qxGUIKeyboard_state.capturing;
                   gBoxLeftAfterNo = BoxPictureLeft();
                   PlayKey(PLAT_INPUT_KEY, kScK);
               },
               Wait,
               [] {
                   gKBoundToMoveBack = KeyBound(DREVCONTROL_FORWARD, kDikK, true);
                   gWStillForward = KeyBound(DREVCONTROL_FORWARD, kDikW, false);
               },
               ClickOk}},
             {&qxGUIDialog_yesNoMenu,
              {[] { PlayKey(PLAT_INPUT_RELEASE, kScW); }, Wait, [] { gAnswerNo(); }, BoxAgain, BoxAgain, BoxAgain}}});
        EXPECT_EQ(run.exitCode, 0) << c.how;
        EXPECT_EQ(gBoxAgain, 0) << c.how << ": the box came back without a key pressed";
        EXPECT_EQ(gCapturingAfterNo, 1) << c.how << ": the screen waits for another key";
        EXPECT_GE(gBoxLeftAfterNo, 0.0) << c.how;
        EXPECT_LT(gBoxLeftAfterNo, 0.05) << c.how << ": the screen was drawn again over the box";
        EXPECT_TRUE(gKBoundToMoveBack) << c.how << ": the next key pressed was taken";
        EXPECT_TRUE(gWStillForward) << c.how << ": W kept its binding";
        EXPECT_TRUE(gBoxes.empty()) << c.how;
    }
}

// ---- The sensitivity slider -------------------------------------------------------------

struct ThumbSeen {
    int value = -1;
    int visible = 0;
    int pixels = 0;  // of the thumb's own colours inside the slider's rectangle
    double centre = 0; // their mean x from the rectangle's left edge, 0 to 1
};
ThumbSeen gThumb;

// The colours of the thumb's first frame that its track never shows.
std::set<uint8_t> ThumbColours(const stdMenuElement& slider)
{
    std::set<uint8_t> track, thumb;
    const stdBitmap* bitmaps[2] = {qxGUI_aBitmaps[slider.bitmapPair[0]], qxGUI_aBitmaps[slider.bitmapPair[1]]};
    for (int i = 0; i < 2; i++) {
        tVBuffer* frame = bitmaps[i] ? bitmaps[i]->frames[0] : nullptr;
        if (!frame || !stdDisplay_VBufferLock(frame))
            continue;
        for (int y = 0; y < frame->format.height; y++)
            for (int x = 0; x < frame->format.width; x++)
                (i == 0 ? track : thumb).insert(frame->pixels[(size_t)y * frame->format.pitch + x]);
        stdDisplay_VBufferUnlock(frame);
    }
    for (uint8_t c : track)
        thumb.erase(c);
    thumb.erase(0); // transparent
    return thumb;
}

void LookAtTheSlider()
{
    const stdMenuElement& slider = qxGUIMouse_menu.elements[20];
    gThumb.value = slider.value;
    gThumb.visible = slider.visible;
    const std::set<uint8_t> colours = ThumbColours(slider);
    tVBuffer* front = &stdDisplay_frontBuffer;
    if (colours.empty() || !stdDisplay_VBufferLock(front))
        return;
    if (!front->pixels || front->format.colorFormat.bpp != 8) {
        stdDisplay_VBufferUnlock(front);
        return;
    }
    long sumX = 0;
    for (int y = slider.y; y < slider.y + slider.height; y++)
        for (int x = slider.x; x < slider.x + slider.width; x++)
            if (colours.count(front->pixels[(size_t)y * front->format.pitch + x])) {
                gThumb.pixels++;
                sumX += x - slider.x;
            }
    stdDisplay_VBufferUnlock(front);
    if (gThumb.pixels)
        gThumb.centre = (double)sumX / gThumb.pixels / slider.width;
}

TEST(WholeProgramSetupTest, TheMouseSensitivitySliderShowsItsThumbWhereItsValueIsWhenTheTabOpens)
{
    gThumb = ThumbSeen {};
    const SetupRun run = RunSetup({Wait, Wait, [] { mainTest_Click(250, 140); }},
                                  {{&qxGUIMouse_menu, {Wait, Wait, LookAtTheSlider, ClickCancel}}});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.unplayed.empty()) << ::testing::PrintToString(run.unplayed);
    EXPECT_EQ(gThumb.visible, 1) << "the first row, the mouse's left and right, is a bound axis";
    EXPECT_EQ(gThumb.value, 10) << "the demo's turn scale of 0.4";
    EXPECT_GT(gThumb.pixels, 100) << "the thumb is drawn";
    EXPECT_LT(gThumb.centre, 0.25) << "near the track's left end, as a tenth of the way along";
    EXPECT_TRUE(gBoxes.empty());
}

} // namespace
