// The setup family over the generated menu assets: the tab loop, the option
// tabs, sound values, keyboard rows and capture, mouse and joystick rows and
// sensitivity, and control-set files. Screens run on the scripted queue with
// the fake clock; keys reach the game's input through the fake devices.
#include "General/stdFont.h"
#include "General/stdTextFile.h"
#include "General/stdUtil.h"
#include "Gameplay/drevControl.h"
#include "Gameplay/drevWeapon.h"
#include "Gui/qxGUIControlSets.h"
#include "Gui/qxGUIDialog.h"
#include "Gui/qxGUIDisplay.h"
#include "Gui/qxGUIKeyboard.h"
#include "Gui/qxGUIMain.h"
#include "Gui/qxGUIMouse.h"
#include "Gui/qxGUIPlayer.h"
#include "Gui/qxGUISetup.h"
#include "Gui/qxGUISound.h"
#include "Main/qxPlayer.h"
#include "Main/qxWin.h"
#include "Platform/platFile.h"
#include "Platform/platInput.h"
#include "Win95/stdInput.h"
#include "Win95/stdSound.h"
#include "genControlSet.h"
#include "qxGUITestSupport.h"

#include "sdlTestEvents.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace guiTest;

// Each call of RecordHook appends here, so a test can check how many times the hook was switched
// and with which value; SetUp clears it, and both the player profile hooks and the setup's calls
// point at RecordHook.
std::vector<int> g_hook; // every switch of the Windows-key hook
// Steps call See() to record which menu is running at that moment, so a test can compare the whole
// sequence of screens it walked through against an expected list.
std::vector<stdMenuRec*> g_seen; // the menus the script found running
// Reads stdMenu_state.current at the moment the script step runs, which is the menu whose loop
// called the step.
void See() { g_seen.push_back(stdMenu_state.current); }
void RecordHook(int on) { g_hook.push_back(on); }

class QxGuiSetupTest : public GuiFixture {
protected:
    // Starts the control tables with defaults, then every dialog and setup screen; each startup
    // must return 1 or the test stops before any screen is shown.
    void SetUp() override
    {
        GuiFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(drevControl_Startup(), 1);
        drevControl_SetDefaults();
        ASSERT_EQ(qxGUIDialog_Startup(), 1);
        // The loop asserts each startup in turn, so the first one that fails names itself in the
        // failure and the later ones are not run.
        for (int (*startup)() : {qxGUIDisplay_Startup, qxGUISetup_Startup, qxGUIGeneral_Startup, qxGUIGameplay_Startup,
                                 qxGUIControlOptions_Startup, qxGUISound_Startup, qxGUIKeyboard_Startup,
                                 qxGUIMouse_Startup, qxGUIJoystick_Startup, qxGUIControlSets_Startup})
            ASSERT_EQ(startup(), 1);
        // Starts from the default profile hooks, then routes binding reads and writes through
        // drevControl and the Windows-key switch into RecordHook, so writing or reading the player
        // file saves and restores the real bindings without touching the real hook.
        qxPlayer_profileHooks = qxPlayer_defaultProfileHooks;
        qxPlayer_profileHooks.writeBindings = drevControl_WriteBindings;
        qxPlayer_profileHooks.readBindings = drevControl_ReadBindings;
        qxPlayer_profileHooks.controlSettings = [] { return drevControl_settings; };
        qxPlayer_profileHooks.setWinKeyHook = RecordHook;
        qxGUISetup_calls.setWinKeyHook = RecordHook;
        g_hook.clear();
        g_seen.clear();
        // Copying end()+1 takes the terminating zero as well, so qxGUI_aPlayerName holds "Tester"
        // as a terminated string that names the player file checked by PlayerFileExists.
        std::u16string name = u"Tester";
        std::copy(name.begin(), name.end() + 1, qxGUI_aPlayerName);
        // Menu mode is entered with the main bitmap's palette before any screen runs, since every
        // test here shows screens on top of it.
        ASSERT_EQ(qxGUI_EnterMenuMode(qxGUI_aBitmaps[QXGUI_BM_MAIN]->palette), 1);
    }
    // Puts back the profile hooks and the real qxWin hook because they are globals that later
    // fixtures would otherwise inherit, then shuts down in the reverse order of SetUp.
    void TearDown() override
    {
        qxPlayer_profileHooks = qxPlayer_defaultProfileHooks;
        qxGUISetup_calls.setWinKeyHook = qxWin_SetWinKeyHook;
        qxGUIDialog_Shutdown();
        qxGUIDisplay_Shutdown();
        drevControl_Shutdown();
        GuiFixture::TearDown();
    }
    // True once OK has written the player file for the name set in SetUp; a Cancel path is
    // expected to leave it absent.
    static bool PlayerFileExists() { return platFile_Exists("player\\Tester\\Tester.plr"); }
    // Collects the text of each list item until the first item without text; a list whose items
    // pointer is null gives no rows.
    static std::vector<std::u16string> Rows(const stdMenuElement& list)
    {
        std::vector<std::u16string> rows;
        for (int i = 0; list.items && list.items[i].text; i++)
            rows.push_back(list.items[i].text);
        return rows;
    }
    // A key the game's input sees at its next poll.
    static void Key(int dik)
    {
        // The release one tick after the press makes a full stroke, so the input's next poll sees
        // the key go down and up, as a person's tap would.
        platInput_FakeKey(dik, true, g_now);
        platInput_FakeKey(dik, false, g_now + 1);
    }
    static std::u16string Text(const char* key) { return qxStrings_Get(key); }
};

// ---- The tab loop -----------------------------------------------------------------------

TEST_F(QxGuiSetupTest, TheTabLoopOpensEachTabAndEndsAsTheMenusSay)
{
    // Each case is a script of steps plus the menus its See calls must record, in order; a case
    // fails if the recorded list differs or if the script ran out of steps.
    struct Case {
        const char* what;
        std::vector<std::function<void()>> steps;
        std::vector<stdMenuRec*> seen;
    };
    const std::vector<Case> cases = {
        {"OK on the setup menu ends it",
         {[] { See(); ClickAt(540, 450); }},
         {&qxGUISetup_menu}},
        {"each top tab opens its screen and comes back",
         {[] { ClickAt(80, 100); }, [] { See(); Press(SC_ESCAPE); },
          [] { ClickAt(200, 100); }, [] { See(); Press(SC_ESCAPE); },
          [] { ClickAt(440, 100); }, [] { See(); Press(SC_ESCAPE); },
          [] { See(); Press(SC_ESCAPE); }},
         {&qxGUIGeneral_menu, &qxGUIGameplay_menu, &qxGUISound_menu, &qxGUISetup_menu}},
        {"a control tab runs and the controls menu shows again; its OK leaves the setup",
         {[] { ClickAt(560, 100); }, [] { See(); ClickAt(110, 140); }, [] { See(); Press(SC_ESCAPE); },
          [] { See(); ClickAt(530, 140); }, [] { See(); Press(SC_ESCAPE); }, [] { See(); ClickAt(540, 450); }},
         {&qxGUISetup_controlsMenu, &qxGUIKeyboard_menu, &qxGUISetup_controlsMenu, &qxGUIControlOptions_menu,
          &qxGUISetup_controlsMenu}},
        {"a top tab on the controls menu opens that tab",
         {[] { ClickAt(560, 100); }, [] { ClickAt(80, 100); }, [] { See(); Press(SC_ESCAPE); },
          [] { See(); Press(SC_RETURN); }},
         {&qxGUIGeneral_menu, &qxGUISetup_menu}},
    };
    // The same qxGUISetup_Show runs once per case; ResetScript after each case clears the queue so
    // leftover steps cannot leak into the next case.
    for (const Case& c : cases) {
        g_seen.clear();
        Script(c.steps);
        qxGUISetup_Show();
        EXPECT_EQ(g_seen, c.seen) << c.what;
        EXPECT_EQ(g_exhausted, 0) << c.what;
        ResetScript();
    }
}

TEST_F(QxGuiSetupTest, TabsOnATabScreenAreDrawnButCannotBeClicked)
{
    // The click at 200,100 lands where the Gameplay tab is drawn; because that element is disabled
    // on this screen, the click must change nothing and only the Escape leaves, returning -1.
    Script({[] { ClickAt(200, 100); }, [] { See(); Press(SC_ESCAPE); }});
    EXPECT_EQ(qxGUIGeneral_Show(), -1);
    EXPECT_EQ(g_seen, (std::vector<stdMenuRec*> {&qxGUIGeneral_menu})) << "the Gameplay tab did nothing";
    EXPECT_EQ(qxGUIGeneral_menu.elements[3].disabled, 1);
    EXPECT_EQ(qxGUIGeneral_menu.elements[2].type, STDMENU_LABEL) << "the own tab is a label";
}

// ---- Option tabs ------------------------------------------------------------------------

TEST_F(QxGuiSetupTest, GameplayRebuildsEachWeaponWordFromItsBoxesAndCancelKeepsThem)
{
    // Row 0 holds single-player words and row 1 multiplayer; the extra bits 0x40 and 0x100 have no
    // box on the screen, so a rebuild on OK must drop them while Cancel must leave every word as
    // set here.
    const int32_t before[2][3] = {{0x3 | 0x40, 0xF | 0x100, 0x2}, {0, 0x1, 0x3}};
    memcpy(drevWeapon_aAutoSettings, before, sizeof before);
    // Only the 0x1 bit has a box; the 0x10 bit is expected to vanish after OK.
    drevWeapon_autoAimSetting = 0x1 | 0x10;
    Script({[] {
        qxGUIGameplay_menu.elements[20].value = 0; // single player: auto-pickup off
        qxGUIGameplay_menu.elements[28].value = 1; // multiplayer: auto-pickup on
        Press(SC_ESCAPE);
    }});
    // Escape is Cancel and returns -1: the edits to boxes 20 and 28 are discarded, the memcmp
    // checks all six words unchanged, and no player file is written.
    EXPECT_EQ(qxGUIGameplay_Show(), -1);
    EXPECT_EQ(memcmp(drevWeapon_aAutoSettings, before, sizeof before), 0);
    EXPECT_FALSE(PlayerFileExists()) << "Cancel writes nothing";

    Script({[] {
        qxGUIGameplay_menu.elements[20].value = 0;
        qxGUIGameplay_menu.elements[28].value = 1;
        Press(SC_RETURN);
    }});
    // Worked case: the pickup word 0x10F has its 0x1 box turned off by element 20 and loses 0x100
    // for lack of a box, leaving 0xE; the multiplayer pickup word 0 gains 0x1 from element 28.
    EXPECT_EQ(qxGUIGameplay_Show(), 1);
    // Switch word: 0x1|0x2 boxes; pickup word: 0xE of the boxes (0x100 has none); reload 0x2.
    EXPECT_EQ(drevWeapon_aAutoSettings[0][DREVWEAPON_AUTO_SWITCH], 0x3);
    EXPECT_EQ(drevWeapon_aAutoSettings[0][DREVWEAPON_AUTO_PICKUP], 0xE);
    EXPECT_EQ(drevWeapon_aAutoSettings[0][DREVWEAPON_AUTO_RELOAD], 0x2);
    EXPECT_EQ(drevWeapon_aAutoSettings[1][DREVWEAPON_AUTO_PICKUP], 0x1);
    EXPECT_EQ(drevWeapon_autoAimSetting, 0x1u) << "auto-aim keeps only its box's bit";
    EXPECT_TRUE(PlayerFileExists());
}

TEST_F(QxGuiSetupTest, GeneralStoresItsBoxesAsValues)
{
    // fullsubtitles starts at 5 so the check after OK proves the screen stores the box as exactly
    // 1 rather than keeping any nonzero value.
    qxMain_playerOptions.fullsubtitles = 5;
    qxMain_playerOptions.rotateoverlaymap = 0;
    Script({[] {
        // Element 8 is set directly; the OK then writes rotateoverlaymap as 1 while
        // disablecutscenes, left unchecked, is written as 0.
        qxGUIGeneral_menu.elements[8].value = 1;
        Press(SC_RETURN);
    }});
    EXPECT_EQ(qxGUIGeneral_Show(), 1);
    EXPECT_EQ(qxMain_playerOptions.fullsubtitles, 1);
    EXPECT_EQ(qxMain_playerOptions.rotateoverlaymap, 1);
    EXPECT_EQ(qxMain_playerOptions.disablecutscenes, 0);
}

TEST_F(QxGuiSetupTest, ControlOptionsKeepOtherFlagBitsAndSwitchTheHookOnOk)
{
    // 0x100 is a flag this screen has no box for; both the Cancel and the OK run below must keep
    // it set.
    drevControl_settings = DREVCONTROL_JOYSTICK_DISABLED | DREVCONTROL_FREE_LOOK | 0x100;
    Script({[] {
        qxGUIControlOptions_menu.elements[11].value = 0; // free look off
        qxGUIControlOptions_menu.elements[14].value = 1; // no Windows key
        Press(SC_ESCAPE);
    }});
    // Cancel keeps the flags as they were and must not touch the Windows-key hook, so g_hook stays
    // empty.
    EXPECT_EQ(qxGUIControlOptions_Show(), -1);
    EXPECT_EQ(drevControl_settings, DREVCONTROL_JOYSTICK_DISABLED | DREVCONTROL_FREE_LOOK | 0x100u);
    EXPECT_TRUE(g_hook.empty());
    Script({[] {
        qxGUIControlOptions_menu.elements[11].value = 0;
        qxGUIControlOptions_menu.elements[14].value = 1;
        Press(SC_RETURN);
    }});
    // On OK, free look is cleared, the no-Windows-key flag is set, the joystick-disabled flag and
    // 0x100 survive, and the hook is switched exactly once with 1.
    EXPECT_EQ(qxGUIControlOptions_Show(), 1);
    EXPECT_EQ(drevControl_settings, DREVCONTROL_JOYSTICK_DISABLED | DREVCONTROL_NO_WINDOWS_KEY | 0x100u);
    EXPECT_EQ(g_hook, (std::vector<int> {1}));
    EXPECT_TRUE(PlayerFileExists());
}

TEST_F(QxGuiSetupTest, ALoadedSetRefreshesTheBoxesSoOkKeepsIt)
{
    drevControl_settings = 0;
    // A version 1 set is written into slot set0000 with always-run and no-Windows-key set, while
    // drevControl_settings starts at 0, so any set bit afterwards came from the load.
    ASSERT_TRUE(genControlSet_Write("controls/set0000.ctm", 1, u"Loaded", DREVCONTROL_ALWAYS_RUN | DREVCONTROL_NO_WINDOWS_KEY));
    // The click at 100,190 opens the control-set list in load mode, Return picks its first row,
    // and the third step runs back on the options screen after the load.
    Script({[] { ClickAt(100, 190); }, // Load
            [] { Press(SC_RETURN); },   // the first set
            [] {
                See();
                // Box 13 must already show the loaded flag before OK; otherwise OK would write the
                // stale box value back over the loaded settings.
                EXPECT_EQ(qxGUIControlOptions_menu.elements[13].value, 1) << "always run from the set";
                Press(SC_RETURN);
            }});
    EXPECT_EQ(qxGUIControlOptions_Show(), 1);
    EXPECT_EQ(drevControl_settings, (uint32_t)(DREVCONTROL_ALWAYS_RUN | DREVCONTROL_NO_WINDOWS_KEY));
    // Both the load and the OK call the hook, so two entries of 1 are expected rather than one.
    EXPECT_EQ(g_hook, (std::vector<int> {1, 1})) << "the load and OK both follow flag 0x40";
}

// ---- Sound ------------------------------------------------------------------------------

TEST_F(QxGuiSetupTest, SoundValuesReadBackAreHeldToTheirRanges)
{
    // Each case writes registry values, resets the settings to 1.0, 0.8, 16, then restarts the
    // sound screen and checks the values it read back.
    struct Case {
        float music, sfx;
        int channels;
        float wantMusic, wantSfx;
        int wantChannels;
    };
    // Worked cases: 3.0 is held to 1.0, -1.0 to 0.0, 40 channels to 24 and 2 to 8; the NaN and
    // infinite volumes leave the values set just before startup, 1.0 and 0.8.
    const Case cases[] = {
        {0.5f, 0.25f, 12, 0.5f, 0.25f, 12},
        {3.0f, -1.0f, 40, 1.0f, 0.0f, 24},
        {NAN, INFINITY, 2, 1.0f, 0.8f, 8},
    };
    for (const Case& c : cases) {
        stdRegistry_SetFloat("musicVolume", c.music);
        stdRegistry_SetFloat("sfxVolume", c.sfx);
        stdRegistry_SetInt("numChannels", c.channels);
        qxGUISound_settings = {1.0f, 0.8f, 16, 0};
        ASSERT_EQ(qxGUISound_Startup(), 1);
        EXPECT_EQ(qxGUISound_settings.musicVolume, c.wantMusic) << c.music;
        EXPECT_EQ(qxGUISound_settings.sfxVolume, c.wantSfx) << c.sfx;
        EXPECT_EQ(qxGUISound_settings.numChannels, c.wantChannels) << c.channels;
        // Startup also hands the effects volume to stdSound, so the master volume must equal the
        // read-back effects value in each case.
        EXPECT_EQ(stdSound_state.masterVolume, c.wantSfx) << "applied at start-up";
    }
}

int g_music;
TEST_F(QxGuiSetupTest, SoundSlidersShowWholePercentAndTheChannelEnds)
{
    // Music at 0.805 is 80.5 percent; the slider is expected to show 80, so the fraction is
    // dropped rather than rounded up.
    qxGUISound_settings = {0.805f, 0.5f, 16, 0};
    Script({[] {
        g_music = qxGUISound_menu.elements[10].value;
        // Element 18 is the channel slider; its lowest position is expected to give 8 channels and
        // its maximum 24.
        qxGUISound_menu.elements[18].value = 0;
        Press(SC_RETURN);
    }});
    EXPECT_EQ(qxGUISound_Show(), 1);
    EXPECT_EQ(g_music, 80);
    EXPECT_EQ(qxGUISound_settings.numChannels, 8);
    Script({[] {
        qxGUISound_menu.elements[18].value = (int32_t)qxGUISound_menu.elements[18].maximum;
        Press(SC_RETURN);
    }});
    EXPECT_EQ(qxGUISound_Show(), 1);
    EXPECT_EQ(qxGUISound_settings.numChannels, 24);
    // After the first OK stored the slider's 80, the volume is 0.80, not the 0.805 set before, and
    // an untouched slider must keep it there.
    EXPECT_NEAR(qxGUISound_settings.musicVolume, 0.80f, 1e-6) << "OK without a change keeps the volume";
    // Every slider position survives OK after OK.
    for (int percent = 0; percent <= 100; percent++) {
        qxGUISound_settings.sfxVolume = (float)percent * 0.01f;
        Script({[] { Press(SC_RETURN); }});
        ASSERT_EQ(qxGUISound_Show(), 1);
        EXPECT_EQ(qxGUISound_menu.elements[14].value, percent);
    }
}

TEST_F(QxGuiSetupTest, APositionalSoundChangeWarnsOnceAndIsWrittenAtOnce)
{
    // bVendor set makes the positional-sound box matter here; it is cleared again at the end
    // because stdSound_state is shared with later tests.
    stdSound_state.bVendor = 1;
    qxGUISound_settings = {1.0f, 0.8f, 16, 0};
    // The registry is primed with 16 channels so the later check can tell that the 12 chosen on
    // the slider was not written while the screen closed.
    stdRegistry_SetInt("numChannels", 16);
    Script({[] {
                qxGUISound_menu.elements[7].value = 1;
                // Slider position 4 stands for 12 channels, as the check after shutdown shows,
                // consistent with position 0 giving 8.
                qxGUISound_menu.elements[18].value = 4;
                Press(SC_RETURN);
            },
            [] { See(); Press(SC_RETURN); }}); // the warning
    // The first OK raises one message box, which the second step dismisses; the positional flag
    // goes to the registry at once while the channel count does not.
    EXPECT_EQ(qxGUISound_Show(), 1);
    EXPECT_EQ(g_seen, (std::vector<stdMenuRec*> {&qxGUIDialog_messageMenu}));
    EXPECT_EQ(stdRegistry_GetBool("b3DSound", 0), 1);
    EXPECT_EQ(stdRegistry_GetInt("numChannels", 0), 16) << "channels wait for shut-down";
    // A second OK with nothing changed must not warn again; g_exhausted stays 0 because the single
    // step was enough.
    Script({[] { Press(SC_RETURN); }});
    EXPECT_EQ(qxGUISound_Show(), 1);
    EXPECT_EQ(g_exhausted, 0) << "no second warning";
    // Shutdown writes the pending channel count, so only now does the registry hold 12.
    qxGUISound_Shutdown();
    EXPECT_EQ(stdRegistry_GetInt("numChannels", 0), 12);
    stdSound_state.bVendor = 0;
}

// ---- Keyboard ---------------------------------------------------------------------------

enum { DIK_ESCAPE = 1, DIK_Q = 16, DIK_W = 17, DIK_RETURN = 28, DIK_Z = 44, DIK_INSERT = 210, DIK_DELETE = 211 };

TEST_F(QxGuiSetupTest, KeyboardRowsGroupBindingsOfOneKindUnderTheirFunction)
{
    // Defaults are set and then every function emptied, so the three bindings below are the only
    // ones FORWARD has and every other function has none.
    drevControl_SetDefaults();
    for (int f = 0; f < DREVCONTROL_MAXFUNCTIONS; f++)
        drevControl_aFunctions[f].count = 0;
    drevControl_BindKey(DREVCONTROL_FORWARD, DIK_W, DREVCONTROL_BIND_KEY);
    // The reversed key Z is bound between W and Q to show that rows are grouped by kind and not
    // kept in binding order.
    drevControl_BindKey(DREVCONTROL_FORWARD, DIK_Z, DREVCONTROL_BIND_KEY | DREVCONTROL_BIND_REVERSED);
    drevControl_BindKey(DREVCONTROL_FORWARD, DIK_Q, DREVCONTROL_BIND_KEY);
    qxGUIKeyboard_BuildRows();
    std::vector<std::u16string> forward;
    for (int i = 0; i < qxGUIKeyboard_NumRows(); i++)
        if (qxGUIKeyboard_Row(i)->function == DREVCONTROL_FORWARD)
            forward.push_back(qxGUIKeyboard_RowText(i));
    const std::u16string name = Text("FORWARD");
    // The normal group's first row carries the function name and FORWARD_K, its second row only a
    // tab and the key; the reversed group follows with its own name row, whatever the order of
    // binding.
    EXPECT_EQ(forward, (std::vector<std::u16string> {name + Text("FORWARD_K") + u"\t" + Text("DIK_W"),
                                                     u"\t" + Text("DIK_Q"),
                                                     name + Text("FORWARD_R") + u"\t" + Text("DIK_Z")}));
    // A function without bindings offers its unbound row; no axis rows here.
    bool jumpUnbound = false;
    // Every row is checked to carry no axis kind, since only key bindings were made; JUMP, with no
    // binding, must still offer a row whose key column reads "--".
    for (int i = 0; i < qxGUIKeyboard_NumRows(); i++) {
        const qxGUIKeyboardRow* row = qxGUIKeyboard_Row(i);
        EXPECT_EQ(row->kindFlags & DREVCONTROL_BIND_AXIS, 0u);
        if (row->function == DREVCONTROL_JUMP && row->bindingIndex < 0)
            jumpUnbound = std::u16string(qxGUIKeyboard_RowText(i)).ends_with(u"\t--");
    }
    EXPECT_TRUE(jumpUnbound);
}

// Finds the first non-reversed row of a function that is bound or unbound as asked; bindingIndex
// below zero marks an unbound row. Returns -1 when no row matches.
int FindRow(int function, int bound)
{
    for (int i = 0; i < qxGUIKeyboard_NumRows(); i++) {
        const qxGUIKeyboardRow* r = qxGUIKeyboard_Row(i);
        if (r->function == function && (r->bindingIndex >= 0) == (bound != 0) && !r->reversed)
            return i;
    }
    return -1;
}

// Looks only at key bindings of the function, so an axis binding with the same input id does not
// count.
bool KeyBound(int function, int key)
{
    const drevControlFunction& fn = drevControl_aFunctions[function];
    for (uint32_t i = 0; i < fn.count; i++)
        if ((fn.aBindings[i].flags & DREVCONTROL_BIND_KEY) && fn.aBindings[i].inputId == key)
            return true;
    return false;
}

// Values read inside script steps are kept in globals because the captureless lambdas cannot
// capture locals; the checks run after Show returns.
int g_prompt, g_list, g_cursor, g_promptShown;
TEST_F(QxGuiSetupTest, CaptureBindsTheFirstKeyboardKeyAndIgnoresOtherDevices)
{
    // All bindings are emptied and the player file written first, so the file starts with no JUMP
    // binding and the read-back at the end proves that OK wrote Q.
    for (int f = 0; f < DREVCONTROL_MAXFUNCTIONS; f++)
        drevControl_aFunctions[f].count = 0;
    ASSERT_EQ(qxPlayer_WritePlayerFile(qxGUI_aPlayerName), 1);
    Script({[] {
                // Selecting JUMP's unbound row before StartCapture makes the captured key bind to
                // JUMP.
                qxGUIKeyboard_menu.elements[12].value = FindRow(DREVCONTROL_JUMP, 0);
                qxGUIKeyboard_StartCapture();
            },
            [] {
                g_prompt = qxGUIKeyboard_menu.elements[11].visible;
                // What of the prompt reached the screen.
                g_promptShown = 0;
                // Counts the pixels drawn inside the prompt element's rectangle on the front
                // buffer; any count above zero means the prompt was really drawn, not only marked
                // visible.
                ForEachDrawn(&stdDisplay_frontBuffer, &qxGUIKeyboard_menu,
                             stdMenu_ElementRect(&qxGUIKeyboard_menu.elements[11]), [](int, int) { g_promptShown++; });
                g_list = qxGUIKeyboard_menu.elements[12].visible;
                g_cursor = stdMenu_state.cursorVisible;
                // A mouse button pressed during the capture must not end it; the next step checks
                // the capture is still waiting.
                platInput_FakeMouseButton(0, true, g_now); // a mouse button is not a key here
            },
            [] {
                EXPECT_EQ(qxGUIKeyboard_state.capturing, 1);
                Key(DIK_Q);
            },
            [] {
                // After Q the capture is over and the list is shown again, so Return reaches the
                // screen's OK.
                EXPECT_EQ(qxGUIKeyboard_state.capturing, 0);
                EXPECT_EQ(qxGUIKeyboard_menu.elements[12].visible, 1);
                Press(SC_RETURN);
            }});
    EXPECT_EQ(qxGUIKeyboard_Show(), 1);
    EXPECT_EQ(g_prompt, 1);
    EXPECT_GT(g_promptShown, 0) << "the prompt's text is on the screen while the screen waits";
    EXPECT_EQ(g_list, 0);
    EXPECT_EQ(g_cursor, 0);
    EXPECT_TRUE(KeyBound(DREVCONTROL_JUMP, DIK_Q));
    EXPECT_FALSE(KeyBound(DREVCONTROL_JUMP, 296));
    // OK wrote the player file: reading it back keeps the binding.
    for (int f = 0; f < DREVCONTROL_MAXFUNCTIONS; f++)
        drevControl_aFunctions[f].count = 0;
    ASSERT_EQ(qxPlayer_ReadPlayerFile(qxGUI_aPlayerName), 1);
    EXPECT_TRUE(KeyBound(DREVCONTROL_JUMP, DIK_Q));
}

TEST_F(QxGuiSetupTest, EscapeDuringCaptureBindsNothingAndCancelRereadsThePlayerFile)
{
    for (int f = 0; f < DREVCONTROL_MAXFUNCTIONS; f++)
        drevControl_aFunctions[f].count = 0;
    // Duck has Z in both memory and the player file, so its removal on screen and its return on
    // Cancel can be observed.
    drevControl_BindKey(DREVCONTROL_DUCK, DIK_Z, DREVCONTROL_BIND_KEY);
    ASSERT_EQ(qxPlayer_WritePlayerFile(qxGUI_aPlayerName), 1);
    Script({[] {
                qxGUIKeyboard_menu.elements[12].value = FindRow(DREVCONTROL_JUMP, 0);
                qxGUIKeyboard_StartCapture();
            },
            [] { Key(DIK_ESCAPE); },
            [] {
                EXPECT_EQ(qxGUIKeyboard_state.capturing, 0);
                EXPECT_EQ(stdMenu_state.cursorVisible, 1);
                // Remove Duck's key, then leave with Cancel.
                qxGUIKeyboard_menu.elements[12].value = FindRow(DREVCONTROL_DUCK, 1);
                // The remove button is shown by hand because the row is chosen by value, not by a
                // click, and the click at 520,270 must land on a visible button.
                qxGUIKeyboard_menu.elements[14].visible = 1; // as a click on the row shows it
                ClickAt(520, 270);
            },
            [] {
                EXPECT_FALSE(KeyBound(DREVCONTROL_DUCK, DIK_Z));
                Press(SC_ESCAPE);
            }});
    // Cancel returns -1 and reads the player file again, so JUMP stays empty and Duck gets Z back
    // although it was removed on screen.
    EXPECT_EQ(qxGUIKeyboard_Show(), -1);
    EXPECT_EQ(drevControl_aFunctions[DREVCONTROL_JUMP].count, 0u);
    EXPECT_TRUE(KeyBound(DREVCONTROL_DUCK, DIK_Z)) << "Cancel put the removed binding back";
}

// A person presses the key and lets it go while the box asks: the input,
// which has no keyboard meanwhile, never sees it come up. No (its button or
// Escape) keeps waiting for another key and asks nothing more until one is
// pressed; that key asks again and Yes binds it.
TEST_F(QxGuiSetupTest, AKeyBoundElsewhereAsksAndNoKeepsWaiting)
{
    // The same script runs twice, once answering No with the button and once with Escape; both
    // must behave alike.
    static const struct {
        const char* how;
        void (*answerNo)();
    } noAnswers[] = {
        {"the No button", [] { ClickAt(225, 310); }},
        {"Escape", [] { Press(SC_ESCAPE); }},
    };
    for (const auto& no : noAnswers) {
        for (int f = 0; f < DREVCONTROL_MAXFUNCTIONS; f++)
            drevControl_aFunctions[f].count = 0;
        drevControl_BindKey(DREVCONTROL_DUCK, DIK_Z, DREVCONTROL_BIND_KEY);
        g_seen.clear();
        // Static so the captureless lambdas below can read the case's answer and record what they
        // saw.
        static void (*answerNo)();
        answerNo = no.answerNo;
        static int capturingAfterNo;
        capturingAfterNo = -1;
        Script({[] {
                    qxGUIKeyboard_menu.elements[12].value = FindRow(DREVCONTROL_JUMP, 0);
                    qxGUIKeyboard_StartCapture();
                },
                [] { platInput_FakeKey(DIK_Z, true, g_now); },
                [] {
                    See();
                    // The release comes while the box is up, so the input never sees Z come up, as
                    // the comment above describes.
                    platInput_FakeKey(DIK_Z, false, g_now);
                },
                [] { answerNo(); },
                [] {}, [] {}, [] {}, [] {},
                [] {
                    // Captured before the second press: the capture must still be waiting after
                    // No.
                    capturingAfterNo = qxGUIKeyboard_state.capturing;
                    Key(DIK_Z);
                },
                [] { See(); Press(SC_RETURN); }, // Yes
                [] { Press(SC_RETURN); }});
        EXPECT_EQ(qxGUIKeyboard_Show(), 1) << no.how;
        EXPECT_EQ(capturingAfterNo, 1) << no.how << ": still waiting";
        // Two boxes, one per press of Z; Yes moves Z from Duck to Jump so a key drives one
        // function only.
        EXPECT_EQ(g_seen, (std::vector<stdMenuRec*> {&qxGUIDialog_yesNoMenu, &qxGUIDialog_yesNoMenu}))
            << no.how << ": the box came once for each press";
        EXPECT_TRUE(KeyBound(DREVCONTROL_JUMP, DIK_Z)) << no.how;
        EXPECT_FALSE(KeyBound(DREVCONTROL_DUCK, DIK_Z)) << no.how << ": one function per key";
    }
}

// A person's press reaches the screen by two roads: the game's input, which
// the capture polls, and the window's key message, which clicks the button
// the key stands for. The input can see it first (a press made while the
// game's idle tick runs, and every press of an input script): the message
// that follows is the same press. Escape ends only the capture, with the
// list shown again and nothing bound; a key that is bound clicks nothing.
TEST_F(QxGuiSetupTest, APressTheCaptureTookClicksNothingOnTheScreen)
{
    // Each case sends one press both as a window key message and as an input event; only Escape
    // leaves nothing bound.
    static const struct {
        const char* name;
        int scancode;
        int dik;
        bool bound;
    } presses[] = {
        {"Escape", SDL_SCANCODE_ESCAPE, DIK_ESCAPE, false},
        {"Return (OK)", SDL_SCANCODE_RETURN, DIK_RETURN, true},
        {"Insert (Add)", SDL_SCANCODE_INSERT, DIK_INSERT, true},
        {"Delete (Remove)", SDL_SCANCODE_DELETE, DIK_DELETE, true},
    };
    for (const auto& press : presses) {
        for (int f = 0; f < DREVCONTROL_MAXFUNCTIONS; f++)
            drevControl_aFunctions[f].count = 0;
        // Clears the menu abort flag so a case begins with the screen able to run whatever the
        // previous case left set.
        stdMenu_SetAbort(0);
        static int scancode, dik, open, capturing, listShown;
        scancode = press.scancode;
        dik = press.dik;
        open = capturing = listShown = -1;
        Script({[] {
                    qxGUIKeyboard_menu.elements[12].value = FindRow(DREVCONTROL_JUMP, 0);
                    qxGUIKeyboard_StartCapture();
                },
                [] {
                    // The window message and the input event are the same press; the capture takes
                    // it from the input, so the message must neither close the screen nor click
                    // OK, Add or Remove.
                    Press(scancode);
                    Key(dik);
                },
                [] {
                    open = stdMenu_state.current == &qxGUIKeyboard_menu;
                    capturing = qxGUIKeyboard_state.capturing;
                    listShown = qxGUIKeyboard_menu.elements[12].visible;
                    Press(SC_RETURN);
                }});
        EXPECT_EQ(qxGUIKeyboard_Show(), 1) << press.name;
        // g_next of 3 means all three steps ran, so the screen stayed open until the explicit OK
        // in the last step.
        EXPECT_EQ(g_next, 3u) << press.name << ": the screen stayed until its OK";
        EXPECT_EQ(open, 1) << press.name;
        EXPECT_EQ(capturing, 0) << press.name << ": not waiting for another key";
        EXPECT_EQ(listShown, 1) << press.name;
        EXPECT_EQ(KeyBound(DREVCONTROL_JUMP, dik), press.bound) << press.name;
        // A bound key must add exactly one binding, proving the message did not also start a
        // second capture through Add.
        EXPECT_EQ(drevControl_aFunctions[DREVCONTROL_JUMP].count, press.bound ? 1u : 0u) << press.name;
    }
}

TEST_F(QxGuiSetupTest, RestoreDefaultsPutsBackTheDefaultKeys)
{
    // The row count with defaults is taken as the reference before every binding is removed.
    drevControl_SetDefaults();
    qxGUIKeyboard_BuildRows();
    const int before = qxGUIKeyboard_NumRows();
    for (int f = 0; f < DREVCONTROL_MAXFUNCTIONS; f++)
        drevControl_aFunctions[f].count = 0;
    // The click at 320,450 asks to restore defaults; the first Return answers that and the second
    // is OK, so Show returns 1.
    Script({[] { ClickAt(320, 450); }, [] { Press(SC_RETURN); }, [] { Press(SC_RETURN); }});
    EXPECT_EQ(qxGUIKeyboard_Show(), 1);
    qxGUIKeyboard_BuildRows();
    // Rebuilding rows after the screen closes must give the same count as with defaults, showing
    // that every default binding came back.
    EXPECT_EQ(qxGUIKeyboard_NumRows(), before);
}

// The demo's own texts in the demo's own list font: on the Keyboard tab each
// function's text ends before the inputs' column (the tab stop at 220), and
// every function the Mouse tab offers fits its lists (the function list and
// the bound function after the input's column, both 194 pixels of text).
class QxGuiSetupDemoTextTest : public QxGuiSetupTest {
protected:
    // Leaves menu mode and restarts the GUI over assets written by the demo writers, and restarts
    // strings, so fonts and texts come from those assets rather than the base fixture's.
    void SetUp() override
    {
        QxGuiSetupTest::SetUp();
        if (HasFatalFailure())
            return;
        qxGUI_LeaveMenuMode();
        qxGUI_Shutdown();
        ASSERT_TRUE(genCore_RunWriters("demo", root));
        qxStrings_Shutdown();
        qxStrings_Startup();
        ASSERT_EQ(qxGUI_Startup(), 1);
        ASSERT_EQ(qxGUIKeyboard_Startup(), 1);
        ASSERT_EQ(qxGUIMouse_Startup(), 1);
        drevControl_SetDefaults();
    }
    // Converts for failure messages only; text longer than 255 characters is cut by the 256-char
    // buffer.
    static std::string Narrow(const std::u16string& text)
    {
        char out[256];
        stdUtil_WideToChar(out, text.c_str(), sizeof out);
        return out;
    }
};

TEST_F(QxGuiSetupDemoTextTest, EveryFunctionTextFitsItsColumn)
{
    stdFontRec* font = qxGUI_aFonts[QXGUI_FONT_SMALL0];
    ASSERT_NE(font, nullptr);
    // One space is added to each measured width so a function text that ends right on the tab stop
    // still counts as too wide.
    const int space = stdFont_TextWidth(font, u" ");
    qxGUIKeyboard_BuildRows();
    ASSERT_GT(qxGUIKeyboard_NumRows(), 40);
    for (int i = 0; i < qxGUIKeyboard_NumRows(); i++) {
        const std::u16string text = qxGUIKeyboard_RowText(i);
        // Every row must contain a tab; the width is measured only up to it, since the tab stop at
        // 220 is where the inputs' column starts.
        const size_t tab = text.find(u'\t');
        ASSERT_NE(tab, std::u16string::npos);
        EXPECT_LE(stdFont_TextWidthN(font, text.c_str(), (int)tab) + space, 220) << Narrow(text);
    }
    // The Mouse screen is rebuilt first so both function lists are filled; each must be non-empty
    // and every entry within 194 pixels.
    qxGUIMouse_Rebuild(&qxGUIMouse_screen);
    for (int list : {0, 1}) {
        ASSERT_GT(qxGUIMouse_NumFunctions(list), 0);
        for (int row = 0; row < qxGUIMouse_NumFunctions(list); row++)
            EXPECT_LE(stdFont_TextWidth(font, qxGUIMouse_FunctionText(list, row)), 194)
                << Narrow(qxGUIMouse_FunctionText(list, row));
    }
}

TEST(QxGuiInputNames, KeysAndAxesHaveTheirNames)
{
    // The cases cover both ends of each named range and the ids just past them, which must fall
    // back to the unknown key of their kind.
    const struct {
        int id, axis;
        const char* key;
    } cases[] = {{0, 1, "AXIS_JOY1_X"}, {14, 1, "AXIS_MOUSE_Z"}, {15, 1, "AXIS_UNKNOWN"}, {1, 0, "DIK_ESCAPE"},
                 {221, 0, "DIK_APPS"},  {84, 0, "KEY_UNKNOWN"},  {263, 0, "KEY_JOY1_B8"}, {264, 0, "KEY_UNKNOWN"},
                 {295, 0, "KEY_JOY2_HDOWN"}, {299, 0, "KEY_MOUSE_B4"}, {300, 0, "KEY_UNKNOWN"}};
    for (const auto& c : cases)
        EXPECT_STREQ(qxGUIKeyboard_InputKey(c.id, c.axis), c.key) << c.id;
}

// ---- Mouse and joystick -----------------------------------------------------------------

TEST(QxGuiMouseSensitivity, SliderAndScaleMapBothWays)
{
    // Worked pairs from the table: 0.25 is the lowest position 0, 1.0 the middle 50, 4.0 the
    // highest 100, 2.0 lands on 67, 0.3 on 3 and 0.4 on 10; a scale of 0 also maps to the middle.
    const struct {
        float scale;
        int slider;
    } toSlider[] = {{1.0f, 50}, {0.0f, 50}, {2.0f, 67}, {0.25f, 0}, {4.0f, 100}, {0.3f, 3}, {0.4f, 10},
                    // a control set's scale beyond the int range is held, never converted out of it
                    {3e38f, INT32_MAX}, {-3e38f, INT32_MIN}};
    for (const auto& c : toSlider)
        EXPECT_EQ(qxGUIMouse_ScaleToSlider(c.scale), c.slider) << c.scale;
    EXPECT_FLOAT_EQ(qxGUIMouse_SliderToScale(50), 1.0f);
    EXPECT_FLOAT_EQ(qxGUIMouse_SliderToScale(0), 0.25f);
    EXPECT_FLOAT_EQ(qxGUIMouse_SliderToScale(100), 4.0f);
    // A scale the slider cannot show settles after one round trip.
    const float once = qxGUIMouse_SliderToScale(qxGUIMouse_ScaleToSlider(0.3f));
    EXPECT_FLOAT_EQ(once, 0.295f);
    EXPECT_FLOAT_EQ(qxGUIMouse_SliderToScale(qxGUIMouse_ScaleToSlider(once)), once);
    EXPECT_FLOAT_EQ(qxGUIMouse_SliderToScale(qxGUIMouse_ScaleToSlider(0.4f)), 0.4f);
}

// A slider's track is centred in its rectangle and clipped to it: a track
// wider than the rectangle hides the thumb at its low and high positions
// (the mouse's sensitivity of 0.4 showed no thumb at all).
TEST_F(QxGuiSetupTest, EverySetupSliderKeepsItsTrackAndThumbInsideItsRectangle)
{
    int sliders = 0;
    // Walks each setup menu up to its end marker and checks every slider's track and thumb
    // bitmaps, then counts the sliders to catch a menu that lost or gained one.
    for (stdMenuRec* menu : {&qxGUISound_menu, &qxGUIDisplay_menu, &qxGUIMouse_menu, &qxGUIJoystick_menu}) {
        for (const stdMenuElement* e = menu->elements; e->type != STDMENU_END; e++) {
            if (e->type != STDMENU_SLIDER)
                continue;
            sliders++;
            ASSERT_NE(e->bitmapPair, nullptr);
            const stdBitmap* track = menu->bitmaps[e->bitmapPair[0]];
            const stdBitmap* thumb = menu->bitmaps[e->bitmapPair[1]];
            ASSERT_TRUE(track && thumb);
            const int trackWidth = track->frames[0]->format.width;
            const int thumbWidth = thumb->frames[0]->format.width;
            // The track must fit the element's width and the thumb must be narrower than the
            // track, or the thumb can fall outside the clipped rectangle at the ends.
            EXPECT_LE(trackWidth, e->width) << "slider at " << e->x << ", " << e->y;
            EXPECT_LT(thumbWidth, trackWidth) << "slider at " << e->x << ", " << e->y;
        }
    }
    EXPECT_EQ(sliders, 7) << "sound 3, display 2, mouse and joystick 1 each";
}

std::vector<std::string> InputKeys()
{
    std::vector<std::string> keys;
    // A null screen asks for the input list of the screen last rebuilt, so the result follows the
    // preceding Rebuild call.
    for (int i = 0; i < qxGUIMouse_NumInputs(nullptr); i++)
        keys.push_back(qxGUIMouse_Input(nullptr, i)->nameKey);
    return keys;
}

TEST_F(QxGuiSetupTest, InputRowsFollowWhatTheDevicesHave)
{
    // Axes 12 and 13 present and 14 absent yields mouse X and Y rows but no Z row; the buttons
    // follow the axes.
    stdInput_aAxes[12].flags = stdInput_aAxes[13].flags = STDINPUT_AXIS_PRESENT;
    stdInput_aAxes[14].flags = 0;
    qxGUIMouse_Rebuild(&qxGUIMouse_screen);
    EXPECT_EQ(InputKeys(), (std::vector<std::string> {"AXIS_MOUSE_X", "AXIS_MOUSE_Y", "KEY_MOUSE_B1", "KEY_MOUSE_B2",
                                                      "KEY_MOUSE_B3", "KEY_MOUSE_B4"}))
        << "no wheel, no Z row";

    stdInput_aJoysticks[0] = {1, 1, 1, 2, 0};
    stdInput_aJoysticks[1] = {1, 1, 0, 1, 0};
    // Only axes 0, 1 and 7 are marked present; axis 7 shows up as the second joystick's Y, so the
    // rows follow the present axes and not a fixed list.
    for (int a = 0; a < 12; a++)
        stdInput_aAxes[a].flags = (a == 0 || a == 1 || a == 7) ? (uint32_t)STDINPUT_AXIS_PRESENT : 0u;
    qxGUIMouse_Rebuild(&qxGUIJoystick_screen);
    EXPECT_EQ(InputKeys(), (std::vector<std::string> {"AXIS_JOY1_X", "AXIS_JOY1_Y", "KEY_JOY1_B1", "KEY_JOY1_B2",
                                                      "KEY_JOY1_HLEFT", "KEY_JOY1_HUP", "KEY_JOY1_HRIGHT",
                                                      "KEY_JOY1_HDOWN", "AXIS_JOY2_Y", "KEY_JOY2_B1"}));
    // Row 9 is KEY_JOY2_B1 and row 5 KEY_JOY1_HUP in the list above; their codes are pinned here.
    EXPECT_EQ(qxGUIMouse_Input(nullptr, 9)->code, 0x80u | 0x20u);
    EXPECT_EQ(qxGUIMouse_Input(nullptr, 5)->code, 0x10u | 1u);
}

const drevControlBinding* AxisBinding(int function, int axis)
{
    const drevControlFunction& fn = drevControl_aFunctions[function];
    for (uint32_t i = 0; i < fn.count; i++)
        if (!(fn.aBindings[i].flags & DREVCONTROL_BIND_KEY) && fn.aBindings[i].inputId == axis)
            return &fn.aBindings[i];
    return nullptr;
}

int FunctionRow(int axisList, int32_t id)
{
    for (int i = 0; i < qxGUIMouse_NumFunctions(axisList); i++)
        if (qxGUIMouse_FunctionId(axisList, i) == id)
            return i;
    return -1;
}

TEST_F(QxGuiSetupTest, BindingAnAxisSetsTheFlagsAsTheScreenDoes)
{
    for (int f = 0; f < DREVCONTROL_MAXFUNCTIONS; f++)
        drevControl_aFunctions[f].count = 0;
    // Same device state as InputRowsFollowWhatTheDevicesHave, so input row 0 is mouse X and row 2
    // is KEY_MOUSE_B1.
    stdInput_aAxes[12].flags = stdInput_aAxes[13].flags = STDINPUT_AXIS_PRESENT;
    stdInput_aAxes[14].flags = 0;
    qxGUIBindScreen* s = &qxGUIMouse_screen;
    qxGUIMouse_Rebuild(s);
    qxGUIMouse_menu.elements[11].value = 0; // mouse X
    // Turn takes mouse movement: reversed and relative; a joystick binding only reversed.
    const bool turnMouse = (drevControl_aFunctionFlags[DREVCONTROL_TURN] & DREVCONTROL_FN_MOUSE) != 0;
    // BindRow binds the chosen input row to the function at TURN's row in the axis list, list 1.
    ASSERT_TRUE(qxGUIMouse_BindRow(s, FunctionRow(1, DREVCONTROL_TURN)));
    const drevControlBinding* b = AxisBinding(DREVCONTROL_TURN, 12);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->flags & (DREVCONTROL_BIND_REVERSED | DREVCONTROL_BIND_RELATIVE),
              DREVCONTROL_BIND_REVERSED | (turnMouse ? (uint32_t)DREVCONTROL_BIND_RELATIVE : 0u));
    EXPECT_EQ(b->scale, 1.0f) << "an unbound input starts at 1.0";
    EXPECT_EQ(qxGUIMouse_menu.elements[17].value, 0) << "the reverse box is checked when 0x4 is clear";

    // The reversed key variant of an axis function on a mouse button.
    qxGUIMouse_menu.elements[11].value = 2;
    const int reversedRow = FunctionRow(0, (int32_t)(DREVCONTROL_FORWARD | 0x80000000u));
    ASSERT_GE(reversedRow, 0);
    EXPECT_EQ(std::u16string(qxGUIMouse_FunctionText(0, reversedRow)), Text("FORWARD") + Text("FORWARD_R"));
    ASSERT_TRUE(qxGUIMouse_BindRow(s, reversedRow));
    ASSERT_EQ(drevControl_aFunctions[DREVCONTROL_FORWARD].count, 1u);
    EXPECT_EQ(drevControl_aFunctions[DREVCONTROL_FORWARD].aBindings[0].inputId, 296);
    EXPECT_NE(drevControl_aFunctions[DREVCONTROL_FORWARD].aBindings[0].flags & DREVCONTROL_BIND_REVERSED, 0u);
}

TEST_F(QxGuiSetupTest, MovingOnStoresTheSliderScaleWhichSettles)
{
    for (int f = 0; f < DREVCONTROL_MAXFUNCTIONS; f++)
        drevControl_aFunctions[f].count = 0;
    stdInput_aAxes[12].flags = stdInput_aAxes[13].flags = STDINPUT_AXIS_PRESENT;
    // TURN on axis 12 at 0.3 and PITCH on axis 13 at 0.4; only 0.3 falls between slider positions.
    drevControlBinding* x = drevControl_BindAxis(DREVCONTROL_TURN, 12, DREVCONTROL_BIND_AXIS);
    drevControlBinding* y = drevControl_BindAxis(DREVCONTROL_PITCH, 13, DREVCONTROL_BIND_AXIS);
    ASSERT_TRUE(x && y);
    x->scale = 0.3f;
    y->scale = 0.4f;
    qxGUIBindScreen* s = &qxGUIMouse_screen;
    // No previous row and no edit in progress, so the first Refresh has nothing to store.
    s->previousRow = -1;
    s->editing = 0;
    qxGUIMouse_Rebuild(s);
    // Two passes over rows 0 to 2: each move stores the slider's scale into the binding of the row
    // left behind, so 0.3 is stored twice and settles at 0.295 while 0.4 stays.
    for (int visit = 0; visit < 2; visit++)
        for (int row : {0, 1, 2}) {
            qxGUIMouse_menu.elements[11].value = row;
            qxGUIMouse_Refresh(s, 0);
        }
    EXPECT_FLOAT_EQ(AxisBinding(DREVCONTROL_TURN, 12)->scale, 0.295f);
    EXPECT_FLOAT_EQ(AxisBinding(DREVCONTROL_PITCH, 13)->scale, 0.4f);
}

TEST_F(QxGuiSetupTest, ATypedJoystickScaleThatIsNotANumberKeepsTheScale)
{
    for (int f = 0; f < DREVCONTROL_MAXFUNCTIONS; f++)
        drevControl_aFunctions[f].count = 0;
    stdInput_aJoysticks[0] = {1, 1, 0, 2, 0};
    stdInput_aAxes[0].flags = STDINPUT_AXIS_PRESENT;
    drevControlBinding* b = drevControl_BindAxis(DREVCONTROL_TURN, 0, DREVCONTROL_BIND_AXIS);
    ASSERT_NE(b, nullptr);
    // A relative binding with a scale of 1.5 gets the typed text box instead of the slider when
    // the function takes mouse movement.
    b->scale = 1.5f;
    b->flags |= DREVCONTROL_BIND_RELATIVE;
    qxGUIBindScreen* s = &qxGUIJoystick_screen;
    const bool rawShown = (drevControl_aFunctionFlags[DREVCONTROL_TURN] & DREVCONTROL_FN_MOUSE) != 0;
    if (!rawShown)
        GTEST_SKIP() << "the raw box needs a function that takes mouse movement";
    // Each pass types a value, then moves to row 1 so Refresh commits it; inf, nan and abc are
    // refused and keep the scale, and only 2.5 is taken.
    for (const char16_t* typed : {u"inf", u"nan", u"abc", u"2.5"}) {
        s->previousRow = -1;
        qxGUIMouse_Rebuild(s);
        qxGUIJoystick_menu.elements[11].value = 0;
        qxGUIMouse_Refresh(s, 0);
        ASSERT_EQ(qxGUIJoystick_menu.elements[23].visible, 1) << "the text box replaces the slider";
        std::u16string t = typed;
        std::copy(t.begin(), t.end() + 1, qxGUIJoystick_menu.elements[23].buffer);
        qxGUIJoystick_menu.elements[11].value = 1;
        qxGUIMouse_Refresh(s, 0);
    }
    EXPECT_FLOAT_EQ(AxisBinding(DREVCONTROL_TURN, 0)->scale, 2.5f) << "only the number was taken";
}

std::u16string g_wide;
TEST_F(QxGuiSetupTest, JoystickLayoutsWithoutAJoystickAndDisabled)
{
    // No joystick present and no axes: the screen shows the no-joystick text in element 30, hides
    // its list and its OK, leaving only Cancel.
    memset(stdInput_aJoysticks, 0, sizeof stdInput_aJoysticks);
    for (int a = 0; a < 12; a++)
        stdInput_aAxes[a].flags = 0;
    Script({[] {
        g_wide = qxGUIJoystick_menu.elements[30].text;
        g_list = qxGUIJoystick_menu.elements[11].visible;
        g_prompt = qxGUIJoystick_menu.elements[25].visible; // OK
        Press(SC_ESCAPE);
    }});
    EXPECT_EQ(qxGUIJoystick_Show(), -1);
    EXPECT_EQ(g_wide, Text("GUI_NO_JOYSTICK"));
    EXPECT_EQ(g_list, 0);
    EXPECT_EQ(g_prompt, 0) << "only Cancel leaves";

    // A joystick present but disabled shows the disabled text with the list still hidden and OK
    // shown; clearing box 28 and pressing OK clears the disabled flag.
    stdInput_aJoysticks[0] = {1, 1, 0, 2, 0};
    drevControl_settings |= DREVCONTROL_JOYSTICK_DISABLED;
    Script({[] {
        g_wide = qxGUIJoystick_menu.elements[30].text;
        g_list = qxGUIJoystick_menu.elements[11].visible;
        g_prompt = qxGUIJoystick_menu.elements[25].visible;
        qxGUIJoystick_menu.elements[28].value = 0; // enable it again
        Press(SC_RETURN);
    }});
    EXPECT_EQ(qxGUIJoystick_Show(), 1);
    EXPECT_EQ(g_wide, Text("GUI_JOYSTICK_DISABLED"));
    EXPECT_EQ(g_list, 0);
    EXPECT_EQ(g_prompt, 1);
    EXPECT_EQ(drevControl_settings & DREVCONTROL_JOYSTICK_DISABLED, 0u);
}

// A joystick with two axes and four buttons, enabled.
void PlugJoystick()
{
    // Axes span 0 to 65535, so 32768 is about the centre; only the first two axes exist and four
    // buttons are offered.
    platJoyCaps caps {};
    for (int a = 0; a < PLAT_JOY_AXES; a++) {
        caps.axisMin[a] = 0;
        caps.axisMax[a] = 65535;
        caps.hasAxis[a] = a < 2;
    }
    caps.buttonCount = 4;
    // drevControl is restarted over the fake input so it sees the joystick added here; settings
    // are set to 0 so the joystick is not disabled.
    drevControl_Shutdown();
    ASSERT_TRUE(platInput_Create(PLAT_INPUT_FAKE));
    platInput_FakeJoystick(0, &caps);
    ASSERT_EQ(drevControl_Startup(), 1);
    ASSERT_EQ(stdInput_aJoysticks[0].bPresent, 1);
    drevControl_settings = 0;
}

int g_commands;
TEST_F(QxGuiSetupTest, CaptureNamesUpToThreeMovingInputsAndCalibrateRunsNothing)
{
    PlugJoystick();
    if (HasFatalFailure())
        return;
    g_commands = 0;
    // Calibrate's command is counted instead of run; the hook is restored before the checks so
    // later tests get the default.
    qxGUIMouse_calls.runCommand = [](const char*) { g_commands++; };
    static std::vector<std::u16string> names;
    names.clear();
    // Calibrate must run its command once and nothing more; then Capture starts waiting for
    // joystick input.
    Script({[] { ClickAt(520, 305); }, // Calibrate
            [] { ClickAt(520, 265); }, // Capture
            [] {
                platJoyPos pos {};
                pos.axis[0] = 65535; // X far over
                // Y moves only 2000 from centre while X goes to the end, so Y is expected not to
                // be among the captured names.
                pos.axis[1] = 32768 + 2000; // Y barely
                // Buttons in bits 0 and 2 are named as B1 and B3, after the X axis, giving three
                // names in all.
                pos.buttons = 0x1 | 0x4;
                pos.pov = PLAT_JOY_POV_CENTERED;
                platInput_FakeJoystickPos(0, &pos);
            },
            [] {
                for (int i = 0; i < 3; i++)
                    names.push_back(qxGUIJoystick_CaptureName(i));
                Press(SC_ESCAPE); // the window sees the key first: the capture keeps it
            },
            [] {
                // Capturing is 2 on the joystick screen; the window's Escape message alone must
                // not end it.
                EXPECT_EQ(qxGUIJoystick_screen.capturing, 2);
                Key(DIK_ESCAPE);
            },
            [] {
                EXPECT_EQ(qxGUIJoystick_screen.capturing, 0);
                Press(SC_ESCAPE);
            }});
    EXPECT_EQ(qxGUIJoystick_Show(), -1);
    // All six steps ran: Escape through the input ended the capture and only the last Escape
    // closed the screen.
    EXPECT_EQ(g_next, 6u) << "Escape ended the capture, not the screen";
    qxGUIMouse_calls.runCommand = qxGUIMouse_defaultCalls.runCommand;
    EXPECT_EQ(g_commands, 1);
    EXPECT_EQ(names, (std::vector<std::u16string> {Text("AXIS_JOY1_X"), Text("KEY_JOY1_B1"), Text("KEY_JOY1_B3")}));
    platInput_FakeJoystickRemove(0);
}

// The joystick capture polls Escape from the game's input, which can see the
// press before the window's message of it clicks Cancel: that message is the
// same press, and the screen stays with its input list shown again.
TEST_F(QxGuiSetupTest, EscapeTheJoystickCaptureTookEndsOnlyTheCapture)
{
    PlugJoystick();
    if (HasFatalFailure())
        return;
    // Static so the captureless script steps can record what they saw for the checks after Show.
    static int open, capturing, listShown;
    open = capturing = listShown = -1;
    Script({[] { ClickAt(520, 265); }, // Capture
            [] {
                ASSERT_EQ(qxGUIJoystick_screen.capturing, 2);
                // The window message and the input event are the same Escape; only the capture
                // ends, and the screen stays with its list shown.
                Press(SC_ESCAPE);
                Key(DIK_ESCAPE);
            },
            [] {
                open = stdMenu_state.current == &qxGUIJoystick_menu;
                capturing = qxGUIJoystick_screen.capturing;
                listShown = qxGUIJoystick_menu.elements[11].visible;
                Press(SC_ESCAPE); // now Cancel
            }});
    EXPECT_EQ(qxGUIJoystick_Show(), -1);
    EXPECT_EQ(g_next, 3u) << "the screen stayed until its Cancel";
    EXPECT_EQ(open, 1);
    EXPECT_EQ(capturing, 0);
    EXPECT_EQ(listShown, 1);
    platInput_FakeJoystickRemove(0);
}

// ---- Control sets -----------------------------------------------------------------------

TEST_F(QxGuiSetupTest, OnlyPlainVersionOneSetsAreListedOrLoaded)
{
    // Four files: a valid version 1 set, a version 2 set, a short header and a name with a
    // backslash; only the first may be listed.
    ASSERT_TRUE(genControlSet_Write("controls/set0000.ctm", 1, u"First", 0));
    ASSERT_TRUE(genControlSet_Write("controls/set0001.ctm", 2, u"Newer", 0));
    ASSERT_TRUE(genControlSet_WriteShort("controls/set0002.ctm"));
    ASSERT_TRUE(genControlSet_Write("controls/odd\\name.ctm", 1, u"Odd", 0)); // a backslash in the name
    EXPECT_EQ(qxGUIControlSets_List(), 1);
    EXPECT_EQ(std::u16string(qxGUIControlSets_Row(0)->header.description), u"First");
    // Each refused load must fail and log its refusal with the path written as controls plus a
    // backslash.
    for (const char* refused : {"set0001.ctm", "set0002.ctm"}) { // version 2, and a header cut short
        ClearLog();
        EXPECT_FALSE(qxGUIControlSets_Load(refused)) << refused;
        EXPECT_TRUE(Logged("Control set 'controls\\" + std::string(refused) + "' has no version 1 header; refused."))
            << refused;
    }
    // Names holding a backslash or a parent-directory part are refused as well.
    EXPECT_FALSE(qxGUIControlSets_Load("odd\\name.ctm"));
    EXPECT_FALSE(qxGUIControlSets_Load("..\\x.ctm"));
    qxGUIControlSets_FreeList();
}

TEST_F(QxGuiSetupTest, AFullLengthDescriptionEndsAt63)
{
    std::u16string full(64, u'x');
    // 64 characters fill the description field with no room for a terminator; the read must stop
    // at 63.
    ASSERT_TRUE(genControlSet_WriteRawDescription("controls/set0000.ctm", full));
    ASSERT_EQ(qxGUIControlSets_List(), 1);
    EXPECT_EQ(std::u16string(qxGUIControlSets_Row(0)->header.description), std::u16string(63, u'x'));
    qxGUIControlSets_FreeList();
}

TEST_F(QxGuiSetupTest, ANewSetTakesTheFirstFreeNumber)
{
    // Slots 0000 and 0001 are taken, so the saved set must go to set0002 with the typed name.
    ASSERT_TRUE(genControlSet_Write("controls/set0000.ctm", 1, u"A", 0));
    ASSERT_TRUE(genControlSet_Write("controls/set0001.ctm", 1, u"B", 0));
    Script({[] {
        std::u16string name = u"Mine";
        std::copy(name.begin(), name.end() + 1, qxGUIControlSets_menu.elements[2].buffer);
        Press(SC_RETURN);
    }});
    // The settings 0x6 are saved with the set; clearing them and loading set0002 must bring them
    // back.
    drevControl_settings = 0x6;
    EXPECT_EQ(qxGUIControlSets_Show(1), 1);
    ASSERT_EQ(qxGUIControlSets_List(), 3);
    EXPECT_STREQ(qxGUIControlSets_Row(2)->fileName, "set0002.ctm");
    EXPECT_EQ(std::u16string(qxGUIControlSets_Row(2)->header.description), u"Mine");
    qxGUIControlSets_FreeList();
    drevControl_settings = 0;
    ASSERT_TRUE(qxGUIControlSets_Load("set0002.ctm"));
    EXPECT_EQ(drevControl_settings, 0x6u);
}

TEST_F(QxGuiSetupTest, AClickedSetFillsTheNameAndOkAsksBeforeOverwriting)
{
    ASSERT_TRUE(genControlSet_Write("controls/set0000.ctm", 1, u"Old", 0));
    drevControl_settings = 0x2;
    // Clicking the first row at 100,165 puts its name in the field; OK then asks before
    // overwriting, and No returns to the screen.
    Script({[] { ClickAt(100, 165); },
            [] {
                EXPECT_EQ(std::u16string(qxGUIControlSets_menu.elements[2].buffer), u"Old");
                Press(SC_RETURN);
            },
            [] { See(); Press(SC_ESCAPE); }, // No: the screen runs again
            [] { Press(SC_RETURN); },
            [] { See(); Press(SC_RETURN); }}); // Yes
    EXPECT_EQ(qxGUIControlSets_Show(1), 1);
    EXPECT_EQ(g_seen, (std::vector<stdMenuRec*> {&qxGUIDialog_yesNoMenu, &qxGUIDialog_yesNoMenu}));
    // Yes on the second OK overwrote set0000, so there is still one set, and loading it gives back
    // 0x2.
    EXPECT_EQ(qxGUIControlSets_List(), 1) << "overwritten, not added";
    qxGUIControlSets_FreeList();
    drevControl_settings = 0;
    ASSERT_TRUE(qxGUIControlSets_Load("set0000.ctm"));
    EXPECT_EQ(drevControl_settings, 0x2u);
}

TEST_F(QxGuiSetupTest, ALoadSwitchesTheHookAndAFailedWriteKeepsTheOldFile)
{
    ASSERT_TRUE(genControlSet_Write("controls/set0000.ctm", 1, u"Hooked", DREVCONTROL_NO_WINDOWS_KEY));
    // Loading a set with the no-Windows-key flag switches the hook once with 1.
    ASSERT_TRUE(qxGUIControlSets_Load("set0000.ctm"));
    EXPECT_EQ(g_hook, (std::vector<int> {1}));
    std::string before;
    ASSERT_TRUE(platFile_ReadAll("controls\\set0000.ctm", before));
    // The file written beside the set cannot be made: a folder has its name.
    ASSERT_TRUE(platFile_MakeDirs("controls\\set0000.ctm.new"));
    Script({[] {
        std::u16string name = u"Hooked";
        std::copy(name.begin(), name.end() + 1, qxGUIControlSets_menu.elements[2].buffer);
        Press(SC_RETURN);
    }, [] { Press(SC_RETURN); }});
    EXPECT_EQ(qxGUIControlSets_Show(1), -1);
    std::string after;
    ASSERT_TRUE(platFile_ReadAll("controls\\set0000.ctm", after));
    EXPECT_EQ(after, before);
}

TEST_F(QxGuiSetupTest, ASetWithoutBindingLinesKeepsTheCurrentBindings)
{
    // FORWARD's default binding count is kept so the failed load below can be shown to leave it
    // alone.
    drevControl_SetDefaults();
    const uint32_t count = drevControl_aFunctions[DREVCONTROL_FORWARD].count;
    ASSERT_GT(count, 0u);
    ASSERT_TRUE(genControlSet_WriteHeaderOnly("controls/set0000.ctm"));
    // A header with no binding lines is not loaded, and the bindings in memory stay as they were.
    EXPECT_FALSE(qxGUIControlSets_Load("set0000.ctm"));
    EXPECT_EQ(drevControl_aFunctions[DREVCONTROL_FORWARD].count, count);
}

// ---- In a real window ------------------------------------------------------------------

// The setup under a display, reached from the main menu and driven by SDL
// events: every tab opened and left, a key captured from a real key event
// kept by OK and dropped by Cancel, and the main menu's own quit at the end.
class QxGuiSetupXvfbTest : public QxGuiSetupTest {
protected:
    // This fixture runs with a real window, and SetUp skips the whole test when no display is set.
    bool RealWindow() const override { return true; }
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no DISPLAY; run under xvfb-run";
        QxGuiSetupTest::SetUp();
        // Also returns when the base SetUp skipped, so the main menu is not started after a skip.
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_EQ(qxGUIPlayer_Startup(), 1);
        ASSERT_EQ(qxGUIMain_Startup(), 1);
        // Default calls and a reset give the main menu its normal behaviour, including the quit at
        // the end of the test.
        qxGUIMain_calls = qxGUIMain_defaultCalls;
        qxGUIMain_Reset();
    }
    void TearDown() override
    {
        // Matches the skip in SetUp: without a display nothing was started, so nothing is shut
        // down.
        if (!std::getenv("DISPLAY"))
            return;
        qxGUIMain_Shutdown();
        qxGUIPlayer_Shutdown();
        // The idle hooks are cleared because these menus outlive the test.
        for (stdMenuRec* m : {&qxGUIMain_menu, &qxGUIPlayer_chooseMenu})
            m->idle = nullptr;
        QxGuiSetupTest::TearDown();
    }
    static void SdlKey(SDL_Scancode code) { sdlTest::Key(code); }
    static void SdlClick(int x, int y) { sdlTest::Click(x, y); }
    // Delivers every queued message as the program's own loop does; whether
    // a close of the window was among them.
    static bool PumpSawClose()
    {
        // Takes messages until the queue is empty, translating and dispatching each one, and
        // remembers whether any of them was WM_CLOSE.
        bool closed = false;
        platMsg msg;
        while (platWindow_PeekMessage(&msg, true)) {
            closed |= msg.message == WM_CLOSE;
            platWindow_TranslateMessage(&msg);
            platWindow_DispatchMessage(&msg);
        }
        return closed;
    }
};

std::string PlayerText()
{
    std::string text;
    platFile_ReadAll("player\\Tester\\Tester.plr", text);
    return text;
}

TEST_F(QxGuiSetupXvfbTest, EveryTabOpensAndACapturedKeyIsKeptByOkAndDroppedByCancel)
{
    // All bindings are emptied and written to the player file, so the file starts with no binding
    // of JUMP or DUCK.
    for (int f = 0; f < DREVCONTROL_MAXFUNCTIONS; f++)
        drevControl_aFunctions[f].count = 0;
    ASSERT_EQ(qxPlayer_WritePlayerFile(qxGUI_aPlayerName), 1);
    static std::string afterOk;
    // The script walks from player choice to the main menu's Setup, through every tab, into a key
    // capture driven by real SDL events, and back to quit.
    Script({[] { See(); SdlKey(SDL_SCANCODE_RETURN); }, // the first show's player choice takes Tester
            [] { See(); SdlClick(545, 410); },         // the main menu's Setup
            [] { SdlClick(80, 100); },                 // General
            [] { See(); SdlKey(SDL_SCANCODE_ESCAPE); },
            [] { SdlClick(200, 100); },                // Gameplay
            [] { See(); SdlKey(SDL_SCANCODE_RETURN); },
            [] { SdlClick(320, 100); },                // Display
            [] { See(); SdlKey(SDL_SCANCODE_ESCAPE); },
            [] { SdlClick(440, 100); },                // Sound
            [] { See(); SdlKey(SDL_SCANCODE_RETURN); },
            [] { SdlClick(560, 100); },                // Controls
            [] { See(); SdlClick(110, 140); },         // Keyboard
            [] {
                See();
                qxGUIKeyboard_menu.elements[12].value = FindRow(DREVCONTROL_JUMP, 0);
                // Insert is the Add button's key; with JUMP's unbound row chosen, it starts the
                // capture.
                SdlKey(SDL_SCANCODE_INSERT); // Add
            },
            [] {
                EXPECT_EQ(qxGUIKeyboard_state.capturing, 1);
                // The real Q event reaches the input through the window; the empty step after it
                // gives the poll a frame to bind it.
                SdlKey(SDL_SCANCODE_Q);
            },
            [] {},
            [] {
                EXPECT_TRUE(KeyBound(DREVCONTROL_JUMP, DIK_Q)) << "bound from the real key";
                SdlKey(SDL_SCANCODE_RETURN);
            },
            [] {
                // The player file's text is kept right after OK, before Cancel later reads the
                // file again.
                afterOk = PlayerText();
                SdlClick(110, 140); // Keyboard again
            },
            [] {
                qxGUIKeyboard_menu.elements[12].value = FindRow(DREVCONTROL_DUCK, 0);
                SdlKey(SDL_SCANCODE_INSERT);
            },
            [] { SdlKey(SDL_SCANCODE_E); },
            [] {},
            [] {
                // E's event is bound as input 18 to DUCK, which Cancel below must drop.
                EXPECT_TRUE(KeyBound(DREVCONTROL_DUCK, 18));
                SdlKey(SDL_SCANCODE_ESCAPE); // Cancel
            },
            [] { See(); SdlKey(SDL_SCANCODE_ESCAPE); }, // the controls menu's OK ends the setup
            [] { See(); SdlKey(SDL_SCANCODE_ESCAPE); }, // back on the main menu: Quit
            [] { See(); SdlKey(SDL_SCANCODE_RETURN); }}); // Yes
    qxGUIMain_Show();
    EXPECT_EQ(g_exhausted, 0) << "ended by the main menu's quit, not by running out of steps";
    // Gameplay and Sound were left by OK, the others by Escape; the controls menu is recorded
    // twice, once before the keyboard and once after it.
    EXPECT_EQ(g_seen, (std::vector<stdMenuRec*> {&qxGUIPlayer_chooseMenu, &qxGUIMain_menu, &qxGUIGeneral_menu,
                                                 &qxGUIGameplay_menu, &qxGUIDisplay_menu, &qxGUISound_menu,
                                                 &qxGUISetup_controlsMenu, &qxGUIKeyboard_menu,
                                                 &qxGUISetup_controlsMenu, &qxGUIMain_menu,
                                                 &qxGUIDialog_yesNoMenu}));
    // The quit closes the window through the message loop, and the program shuts down exactly
    // once.
    EXPECT_TRUE(PumpSawClose()) << "the quit closes the window";
    EXPECT_FALSE(platWindow_IsWindow(window));
    EXPECT_EQ(g_gameShutdowns, 1) << "the program shut down once";
    // The file written by OK holds a bind line for key 16, while the one for input 18 never
    // reached it.
    EXPECT_NE(afterOk.find("bind 4 16 "), std::string::npos) << "OK wrote the binding to the player file";
    EXPECT_TRUE(KeyBound(DREVCONTROL_JUMP, DIK_Q));
    EXPECT_FALSE(KeyBound(DREVCONTROL_DUCK, 18)) << "Cancel read the player file again";
    EXPECT_EQ(PlayerText().find("bind 5 18 "), std::string::npos);
}

} // namespace
