// Weapon selection, the firing state, the weapon control handler and the
// weapon settings.
#include "inventoryTestUtil.h"

#include "General/stdTextFile.h"
#include "genText.h"
#include "testSupport.h"

#include <cmath>

namespace {

// The seven settings in the order of their lines.
std::vector<int32_t> Settings()
{
    // Row 0 holds the values of the autoPickup, autoSwitch and autoReload lines and row 1 those of
    // the multi lines, the order WrittenSettingsReadBack expects in the written text; the unsigned
    // aim setting is cast so all seven compare as one vector.
    const auto& a = drevWeapon_aAutoSettings;
    return {a[0][DREVWEAPON_AUTO_PICKUP], a[0][DREVWEAPON_AUTO_SWITCH], a[0][DREVWEAPON_AUTO_RELOAD],
            a[1][DREVWEAPON_AUTO_PICKUP], a[1][DREVWEAPON_AUTO_SWITCH], a[1][DREVWEAPON_AUTO_RELOAD],
            (int32_t)drevWeapon_autoAimSetting};
}
// Writes back in the same order as Settings; v is indexed without a size check, so it must hold at
// least seven values.
void SetSettings(const std::vector<int32_t>& v)
{
    auto& a = drevWeapon_aAutoSettings;
    a[0][DREVWEAPON_AUTO_PICKUP] = v[0];
    a[0][DREVWEAPON_AUTO_SWITCH] = v[1];
    a[0][DREVWEAPON_AUTO_RELOAD] = v[2];
    a[1][DREVWEAPON_AUTO_PICKUP] = v[3];
    a[1][DREVWEAPON_AUTO_SWITCH] = v[4];
    a[1][DREVWEAPON_AUTO_RELOAD] = v[5];
    drevWeapon_autoAimSetting = (uint32_t)v[6];
}

struct WeaponSelectTest : InventoryFixture {
    // Weapons the player holds, each answering autoselect with its bin
    // number as priority unless a test says otherwise.
    void Hold(std::initializer_list<int> bins)
    {
        for (int bin : bins) {
            Give(bin);
            // The answer is what the fixture's weapon script returns when asked for a priority;
            // later assignments override it, so gAnswers[13] = -0.5f in a test makes bin 13
            // refuse.
            gAnswers[bin] = (float)bin;
        }
    }
    // The selected message makes the weapon current, as weapon scripts do.
    void Mount()
    {
        // The pending bin is read before the tick because the tick clears it to -1 once the
        // selected message goes out, as SelectRefusesAndStartsTheChange shows; only that change
        // from a bin to -1 mounts the weapon, so a tick that leaves the change pending mounts
        // nothing.
        int pending = drevWeapon_state.pendingWeapon;
        drevWeapon_PlayerTick(&thing, 0.02f);
        if (pending != -1 && drevWeapon_state.pendingWeapon == -1)
            drevInventory_SetCurWeapon(&thing, pending);
    }
    void SetUp() override
    {
        InventoryFixture::SetUp();
        DefineStandardBins();
    }
};

TEST_F(WeaponSelectTest, SelectRefusesAndStartsTheChange)
{
    Hold({2, 3, 13});
    player.curWeapon = 2;
    // With an activation time recorded for mode 1, the last expected call below, message 21 to bin
    // 2, carries 1 in its fourth field where the others carry -1.
    drevWeapon_state.aActivationTime[1] = 99.0f;
    gAnswers[13] = -0.5f;
    // The current bin and an unheld bin are refused before any question is put; bin 13 is asked
    // and refused because its answer is negative.
    EXPECT_EQ(drevWeapon_Select(&thing, 2, 0), 0);  // current
    EXPECT_EQ(drevWeapon_Select(&thing, 4, 0), 0);  // none held
    EXPECT_EQ(drevWeapon_Select(&thing, 13, 0), 0); // negative answer
    EXPECT_EQ(Bins(DREVCOG_MSG_DESELECTED), std::vector<int>{});
    EXPECT_EQ(drevWeapon_Select(&thing, 3, 1), 1);
    // gCogCalls is not cleared before this, so the first entry is the question put to bin 13 by
    // the refused select; then bin 3 is asked, and the current bin 2 gets messages 18 and 21.
    std::vector<CogCall> want = {{13, 19, 1, -1, 3, 7, 0}, {3, 19, 1, -1, 3, 7, 0}, {2, 18, 1, -1, 3, 7, 0},
                                 {2, 21, 1, 1, 3, 7, 0}};
    EXPECT_EQ(gCogCalls, want);
    EXPECT_EQ(drevWeapon_state.pendingWeapon, 3);
    EXPECT_EQ(drevWeapon_state.pendingMark, 1);
    // curWeaponNum moves to 3 at once, while the weapon itself only changes when the tick sends
    // the selected message.
    EXPECT_EQ(drevWeapon_state.curWeaponNum, 3);
    EXPECT_EQ(drevWeapon_Select(&thing, 13, 0), 0); // another is pending
    gCogCalls.clear();
    // The tick sends message 17 to bin 3 alone and clears the pending change.
    drevWeapon_PlayerTick(&thing, 0.02f);
    EXPECT_EQ(gCogCalls, (std::vector<CogCall>{{3, 17, 1, 1, 3, 7, 0}}));
    EXPECT_EQ(drevWeapon_state.pendingWeapon, -1);
    EXPECT_EQ(drevWeapon_state.bActivateAfterMount, 1);
}

TEST_F(WeaponSelectTest, AutoswitchBitTwoIsClearedOnlyDuringTheQuestion)
{
    Hold({3});
    // Static because the hook takes a function pointer, and a lambda converted to one cannot
    // capture.
    static uint32_t seen = 0;
    drevInventory_calls.askCog = [](drevCogRec*, int, int, int, int, int, int, float, float, float, float) {
        // Packs both rows into one word, row 0 in the low byte and row 1 shifted up 8 bits, so one
        // comparison checks both.
        seen = (uint32_t)(drevWeapon_aAutoSettings[0][DREVWEAPON_AUTO_SWITCH] |
                          drevWeapon_aAutoSettings[1][DREVWEAPON_AUTO_SWITCH] << 8);
        return 1.0f;
    };
    drevWeapon_aAutoSettings[0][DREVWEAPON_AUTO_SWITCH] = 3;
    drevWeapon_aAutoSettings[1][DREVWEAPON_AUTO_SWITCH] = 6;
    EXPECT_EQ(drevWeapon_Select(&thing, 3, 0), 1);
    // 3 with bit two cleared is 1 and 6 is 4; the next two checks show both values are put back
    // after the question.
    EXPECT_EQ(seen, 1u | 4u << 8);
    EXPECT_EQ(drevWeapon_aAutoSettings[0][DREVWEAPON_AUTO_SWITCH], 3);
    EXPECT_EQ(drevWeapon_aAutoSettings[1][DREVWEAPON_AUTO_SWITCH], 6);
}

TEST_F(WeaponSelectTest, DeactivateReturnsTheActiveTimeAndHoldsTheChangeBack)
{
    Hold({2, 3});
    player.curWeapon = 2;
    // The fixture's clock stands at 100 (the activation time checked in
    // ModesOutsideZeroAndOneAreRefused), so deactivating at 102.5 returns 2.5 seconds.
    drevWeapon_Activate(&thing, &cogs[2], 0.5f, 0);
    EXPECT_EQ(drevWeapon_GetCurMode(), 0);
    drevClock.totalSecs = 102.5f;
    EXPECT_FLOAT_EQ(drevWeapon_Deactivate(&thing, &cogs[2], 0), 2.5f);
    EXPECT_EQ(drevWeapon_state.aActivationTime[0], -1.0f);
    EXPECT_EQ(drevWeapon_state.lastFireTime, -1.0f);
    EXPECT_EQ(drevWeapon_state.fireWait, 0.0f);
    EXPECT_EQ(drevWeapon_GetCurMode(), -1);
    // With no mode active a second deactivation returns 0.
    EXPECT_EQ(drevWeapon_Deactivate(&thing, &cogs[2], 0), 0.0f);
    // The change waits for the shot in progress: 0.5 s.
    Press(13 + 2);
    // Key 15 is SELECT3; the wait ends at the deactivation time 102.5 plus the 0.5 s fire wait,
    // 103.0.
    Frame(drevWeapon_InputHandler);
    EXPECT_EQ(drevWeapon_state.pendingWeapon, -1);
    drevClock.totalSecs = 102.99f;
    Frame(drevWeapon_InputHandler);
    EXPECT_EQ(drevWeapon_state.pendingWeapon, -1);
    drevClock.totalSecs = 103.0f;
    // The press is given again at 103.0, since the frame at 102.99 was still inside the wait.
    gKeyPresses[15] = 1;
    Frame(drevWeapon_InputHandler);
    EXPECT_EQ(drevWeapon_state.pendingWeapon, 3);
}

// Modes index two-entry arrays: others are refused.
TEST_F(WeaponSelectTest, ModesOutsideZeroAndOneAreRefused)
{
    drevWeapon_Activate(&thing, &cogs[2], 0.5f, 0);
    // Each out-of-range mode is both activated and deactivated; the checks below show the mode 0
    // activation at 100 with its 0.5 s wait outlives all of them.
    for (int mode : {-1, 2, 1000000, -1000000}) {
        drevWeapon_Activate(&thing, &cogs[2], 0.25f, mode);
        EXPECT_EQ(drevWeapon_Deactivate(&thing, &cogs[2], mode), 0.0f);
    }
    EXPECT_EQ(drevWeapon_GetCurMode(), 0);
    EXPECT_EQ(drevWeapon_state.fireWait, 0.5f);
    EXPECT_EQ(drevWeapon_state.aActivationTime[0], 100.0f);
    EXPECT_EQ(drevWeapon_state.aActivationTime[1], -1.0f);
}

TEST_F(WeaponSelectTest, FiringPacesWithTheFireWait)
{
    Hold({2});
    player.curWeapon = 2;
    // Mode 1 with a 0.5 s wait: over frames from 100.0 to 101.0 in 0.1 s steps, the expected count
    // of three matches shots at 100.0, 100.5 and 101.0.
    drevWeapon_Activate(&thing, &cogs[2], 0.5f, 1);
    EXPECT_TRUE(Calls(DREVCOG_MSG_FIRE).empty()); // the first shot comes from the frame
    for (int frame = 0; frame <= 10; frame++) {
        drevClock.totalSecs = 100.0f + 0.1f * (float)frame;
        drevWeapon_PlayerTick(&thing, 0.1f);
    }
    ASSERT_EQ(Calls(DREVCOG_MSG_FIRE).size(), 3u);
    // The first fire message carries the activated mode, 1, as its sender index.
    EXPECT_EQ(Calls(DREVCOG_MSG_FIRE)[0].senderIndex, 1);
    // A wait set by the script fires at once on the next activation when due.
    drevWeapon_SetFireWait(&thing, 0.0f);
    gCogCalls.clear();
    drevWeapon_Activate(&thing, &cogs[2], 0.5f, 1);
    EXPECT_EQ(Bins(DREVCOG_MSG_FIRE), (std::vector<int>{2}));
    // A negative wait clears the next fire time to -1.
    drevWeapon_SetFireWait(&thing, -1.0f);
    EXPECT_EQ(drevWeapon_state.nextFireTime, -1.0f);
}

TEST_F(WeaponSelectTest, SelectKeysGiveWayToTheVariantAndRemember)
{
    Hold({3, 13, 5});
    player.curWeapon = 3;
    // Both the player's current bin and the state's number are set so the key handler sees bin 3
    // as current.
    drevWeapon_state.curWeaponNum = 3;
    Press(15); // SELECT3
    Frame(drevWeapon_InputHandler);
    // Bin 13 is the other weapon on key 3; with 3 current the key goes to it, and Mount makes it
    // current so the next press comes back to 3.
    EXPECT_EQ(drevWeapon_state.pendingWeapon, 13);
    Mount();
    gKeyPresses[15] = 1;
    Frame(drevWeapon_InputHandler);
    EXPECT_EQ(drevWeapon_state.pendingWeapon, 3);
    Mount();
    // With 13 remembered for key 3 and another weapon current, SELECT3 goes straight to 13.
    drevWeapon_state.aSlotMemory[3] = 13;
    player.curWeapon = 5;
    gKeyPresses[15] = 1;
    Frame(drevWeapon_InputHandler);
    EXPECT_EQ(drevWeapon_state.pendingWeapon, 13);
}

TEST_F(WeaponSelectTest, ReleasingFireOneUnderFireTwoHandsOver)
{
    Hold({2});
    player.curWeapon = 2;
    // Keys 10 and 11 are the two fire keys; fire one is pressed first, then fire two while it is
    // still down.
    Press(10);
    Frame(drevWeapon_InputHandler);
    Press(11);
    Frame(drevWeapon_InputHandler);
    gCogCalls.clear();
    gKeyDown[10] = 0;
    Frame(drevWeapon_InputHandler);
    // The release ends mode 0 with message 21 and only then sends message 1 for mode 1, which
    // stays held.
    std::vector<CogCall> want = {{2, 21, 1, 0, 3, 7, 0}, {2, 1, 1, 1, 3, 7, 0}};
    EXPECT_EQ(gCogCalls, want);
    EXPECT_EQ(drevWeapon_state.aModeHeld[0], 0);
    EXPECT_EQ(drevWeapon_state.aModeHeld[1], 1);
}

TEST_F(WeaponSelectTest, CyclingPassesOverMinusOneAndStopsAtANegativeAnswer)
{
    Hold({1, 11, 2, 12});
    player.curWeapon = 1;
    drevWeapon_state.curWeaponNum = 1;
    gAnswers[11] = -1.0f;
    // Key 28 steps forward through the held bins in the order 1, 11, 2, 12, as the results here
    // trace; an answer of -1 is passed over, so 11 is skipped and 2 becomes pending.
    gKeyPresses[28] = 1;
    Frame(drevWeapon_InputHandler);
    EXPECT_EQ(drevWeapon_state.pendingWeapon, 2);
    Mount();
    gAnswers[12] = -0.5f;
    gKeyPresses[28] = 1;
    Frame(drevWeapon_InputHandler);
    // -0.5 is negative but not -1, so the cycle stops at 12 instead of passing on: nothing is
    // pending and 2 stays current.
    EXPECT_EQ(drevWeapon_state.pendingWeapon, -1);
    EXPECT_EQ(player.curWeapon, 2);
    // Previous: 2 -> 11 (passed over) -> 1.
    gKeyPresses[29] = 1;
    // Key 29 steps backward.
    Frame(drevWeapon_InputHandler);
    EXPECT_EQ(drevWeapon_state.pendingWeapon, 1);
}

TEST_F(WeaponSelectTest, AutoSelectTakesTheHighestAnswerAboveMinusOne)
{
    Hold({2, 3, 4});
    gAnswers[2] = 5.0f;
    gAnswers[3] = 7.0f;
    gAnswers[4] = 7.0f;
    // Bins 3 and 4 both answer 7; the lower bin, 3, wins the tie.
    EXPECT_EQ(drevWeapon_AutoSelect(&thing, 1), 3);
    EXPECT_EQ(drevWeapon_GetPriority(&thing, 4, 0), 7.0f);
    // An unheld bin answers -1.
    EXPECT_EQ(drevWeapon_GetPriority(&thing, 40, 0), -1.0f);
    gAnswers.clear();
    for (int bin = 0; bin <= 20; bin++)
        gAnswers[bin] = -1.0f;
    // With every answer -1 there is nothing to choose and AutoSelect returns -1.
    EXPECT_EQ(drevWeapon_AutoSelect(&thing, 1), -1);
}

// The mode reaches these as a float (a script's int widened): one beyond the
// int range, or no number, is held when the weapon scripts are asked.
TEST_F(WeaponSelectTest, AModeBeyondTheIntRangeStillAsksTheWeapons)
{
    Hold({2, 3});
    gAnswers[3] = 7.0f;
    for (float mode : {2147483648.0f, -3e38f, NAN}) {
        // Streaming the mode names the failing value in the message.
        EXPECT_EQ(drevWeapon_AutoSelect(&thing, mode), 3) << mode;
        EXPECT_EQ(drevWeapon_GetPriority(&thing, 3, mode), 7.0f) << mode;
    }
}

// One settings file: name becomes the test name, text the file contents, result the expected
// return of ReadSettings and want the seven values afterwards.
struct SettingsCase {
    const char* name;
    std::string text;
    int result;
    std::vector<int32_t> want;
};

class WeaponSettingsTest : public WeaponSelectTest, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(WeaponSettingsTest, ReadsTheSevenLinesInOrder)
{
    const SettingsCase& c = GetParam();
    stdPlatformHooks hooks{};
    stdCore_InitDefaultHooks(&hooks);
    genText_MemInstall(&hooks);
    // Errors go to the capture log so Logged can see the refusal message.
    hooks.printError = CaptureLog;
    stdCore_Startup(&hooks);
    genText_MemPut("settings.txt", c.text);
    // Every value starts at 9, so a 9 left afterwards was not read: ThirdLineMissing keeps the two
    // lines it read before the missing one, so a refused block is not rolled back.
    SetSettings({9, 9, 9, 9, 9, 9, 9});
    ASSERT_TRUE(stdTextFile_Open("settings.txt"));
    // Cleared after Open so only messages from reading are checked.
    ClearLog();
    EXPECT_EQ(drevWeapon_ReadSettings(), c.result);
    stdTextFile_Close();
    // A refused block says so, naming the file.
    EXPECT_EQ(Logged("Weapon settings in 'settings.txt'"), c.result == 0);
    EXPECT_EQ(Settings(), c.want);
    genText_MemClear();
    stdCore_Shutdown();
}

// The refused cases cover a missing line, a key without a value, a key with extra letters, an
// empty file and 4294967297, which is 2^32 + 1 and is refused rather than wrapped to 1.
INSTANTIATE_TEST_SUITE_P(
    Blocks, WeaponSettingsTest,
    ::testing::Values(
        SettingsCase{"Full",
                     "autoPickup 1\nautoSwitch 3\nautoReload 0\nmultiAutoPickup 15\nmultiAutoSwitch 3\n"
                     "multiAutoReload 3\nautoAim 1\n",
                     1, {1, 3, 0, 15, 3, 3, 1}},
        SettingsCase{"AutoReloadTwo",
                     "autoPickup 0\nautoSwitch 1\nautoReload 2\nmultiAutoPickup 7\nmultiAutoSwitch 0\n"
                     "multiAutoReload 1\nautoAim 0\n",
                     1, {0, 1, 2, 7, 0, 1, 0}},
        SettingsCase{"ThirdLineMissing", "autoPickup 0\nautoSwitch 1\nmultiAutoPickup 7\n", 0, {0, 1, 9, 9, 9, 9, 9}},
        SettingsCase{"NoValue", "autoPickup\n", 0, {9, 9, 9, 9, 9, 9, 9}},
        SettingsCase{"LongerKey", "autoPickupx 1\n", 0, {9, 9, 9, 9, 9, 9, 9}},
        SettingsCase{"Empty", "", 0, {9, 9, 9, 9, 9, 9, 9}},
        SettingsCase{"ValuePast32Bits", "autoPickup 4294967297\n", 0, {9, 9, 9, 9, 9, 9, 9}}),
    [](const ::testing::TestParamInfo<SettingsCase>& info) { return std::string(info.param.name); });

TEST_F(WeaponSelectTest, WrittenSettingsReadBack)
{
    stdPlatformHooks hooks{};
    stdCore_InitDefaultHooks(&hooks);
    genText_MemInstall(&hooks);
    stdCore_Startup(&hooks);
    // Seven distinct values, so two swapped lines would show.
    SetSettings({0, 1, 2, 3, 4, 5, 6});
    ASSERT_TRUE(stdTextFile_OpenWrite("out.txt"));
    EXPECT_EQ(drevWeapon_WriteSettings(), 1);
    stdTextFile_CloseWrite();
    std::string written;
    ASSERT_TRUE(genText_MemGet("out.txt", &written));
    EXPECT_EQ(written, "autoPickup 0\nautoSwitch 1\nautoReload 2\nmultiAutoPickup 3\n"
                                         "multiAutoSwitch 4\nmultiAutoReload 5\nautoAim 6\n");
    // Defaults first, so matching values afterwards can only come from reading the file back.
    drevWeapon_SetDefaults();
    ASSERT_TRUE(stdTextFile_Open("out.txt"));
    EXPECT_EQ(drevWeapon_ReadSettings(), 1);
    stdTextFile_Close();
    EXPECT_EQ(Settings(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6}));
    genText_MemClear();
    stdCore_Shutdown();
}

} // namespace
