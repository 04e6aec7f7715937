// The inventory: amounts and their changed messages, activation and repeats,
// group walks, the damage filter, the resets, hotkeys, the backpack and the
// control handler.
#include "inventoryTestUtil.h"

#include <cmath>

namespace {

using InventoryTest = InventoryFixture;

TEST_F(InventoryTest, AmountsClampAndSendChangedOnlyWhenTheyChange)
{
    Define(3, 0, 0.0f, 200.0f);
    // Define gave bin 3 a minimum of 0 and a maximum of 200, so 250 is clamped, 200 is stored and
    // returned, and one changed message goes out.
    EXPECT_EQ(drevInventory_SetBinAmount(&thing, 3, 250.0f), 200.0f);
    // Setting the amount the bin already holds sends nothing, which is why only one changed call
    // is counted below.
    EXPECT_EQ(drevInventory_SetBinAmount(&thing, 3, 200.0f), 200.0f);
    ASSERT_EQ(Calls(DREVCOG_MSG_CHANGED).size(), 1u);
    EXPECT_EQ(Calls(DREVCOG_MSG_CHANGED)[0], (CogCall{3, DREVCOG_MSG_CHANGED, 0, 0, 3, 7, 3}));
    EXPECT_TRUE(player.aBins[3].flags & DREVBINSTATE_CHANGED);
    // 200 - 250 = -50 falls under the minimum of 0, so the change clamps to 0; the amount did
    // move, so a second message follows.
    EXPECT_EQ(drevInventory_ChangeBinAmount(&thing, 3, -250.0f), 0.0f);
    EXPECT_EQ(Calls(DREVCOG_MSG_CHANGED).size(), 2u);
}

// An amount that is no number is out of the bin's range like one below it
// (it would be kept, saved and sent, and shown through integer casts).
TEST_F(InventoryTest, AmountsThatAreNoNumberTakeTheMinimum)
{
    // Here the minimum is 5 and the maximum 200: NaN of either sign and minus infinity take 5,
    // plus infinity clamps to 200, and an ordinary 100 is kept.
    Define(3, 0, 5.0f, 200.0f);
    const struct {
        float amount, want;
    } cases[] = {{NAN, 5.0f}, {100.0f, 100.0f}, {-NAN, 5.0f}, {INFINITY, 200.0f}, {-INFINITY, 5.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(drevInventory_SetBinAmount(&thing, 3, c.amount), c.want) << c.amount;
    // The last case left 5 in the bin; setting 100 first gives the NaN change a real amount to
    // start from, and 100 + NaN still falls to 5.
    EXPECT_EQ(drevInventory_SetBinAmount(&thing, 3, 100.0f), 100.0f);
    EXPECT_EQ(drevInventory_ChangeBinAmount(&thing, 3, NAN), 5.0f);
}

// Bin numbers from scripts, messages and files are checked; only the engine's
// own definition lookup takes any number.
TEST_F(InventoryTest, BinsOutsideTheTableAreUndefined)
{
    DefineStandardBins();
    thing.actor.player = &player;
    for (int bin : {-1, 200, 100000, -100000}) {
        SCOPED_TRACE(bin);
        EXPECT_EQ(drevInventory_GetBinDef(&thing, bin), nullptr);
        EXPECT_EQ(drevInventory_GetBinState(&thing, bin), nullptr);
        EXPECT_EQ(drevInventory_SetBinAmount(&thing, bin, 5.0f), 0.0f);
        EXPECT_EQ(drevInventory_ChangeBinAmount(&thing, bin, 5.0f), 0.0f);
        EXPECT_EQ(drevInventory_GetBinAmount(&thing, bin), 0.0f);
        EXPECT_EQ(drevInventory_GetBinMax(&thing, bin), 0.0f);
        EXPECT_EQ(drevInventory_ActivateBin(&thing, &cogs[0], 0.5f, bin), 0);
        EXPECT_EQ(drevInventory_DeactivateBin(&thing, &cogs[0], bin), 0.0f);
        EXPECT_EQ(drevInventory_IsAvailable(&thing, bin), 0);
        EXPECT_EQ(drevInventory_BinToWeapon(bin), -1);
        // These setters return nothing; that they did nothing is checked after the loop through
        // the current weapon and the empty call log.
        drevInventory_SetAvailable(&thing, bin, 1);
        drevInventory_SetBinWait(&thing, bin, 1.0f);
        drevInventory_AddBinFlags(&thing, bin, 0xffffffff);
        drevInventory_SetCurWeapon(&thing, bin);
        drevInventory_DefineBin(bin, nullptr, "x", 0, 1, 0);
    }
    // SetCurWeapon with each bad bin left the weapon at 0, and no call in the loop, the definition
    // included, reached a script.
    EXPECT_EQ(drevInventory_GetCurWeapon(&thing), 0);
    EXPECT_TRUE(gCogCalls.empty());
    // Without a player record every answer is empty too.
    thing.actor.player = nullptr;
    EXPECT_EQ(drevInventory_GetBinState(&thing, 3), nullptr);
    EXPECT_EQ(drevInventory_SetBinAmount(&thing, 3, 5.0f), 0.0f);
}

TEST_F(InventoryTest, DeathResetEmptiesToMinimumAndAvailability)
{
    DefineStandardBins();
    drevInventory_AddBinFlags(&thing, 45, DREVBIN_AVAILABLE_AFTER_RESET);
    Give(60, 50.0f);
    Give(45, 3.0f);
    player.aBins[45].flags |= DREVBINSTATE_ACTIVATED | DREVBINSTATE_ASSIGNED;
    Give(46, 0.0f);
    drevInventory_DeathReset(&thing);
    EXPECT_EQ(player.aBins[60].amount, 1.0f);
    // Changed messages go out in bin order and only for amounts that moved; 46 already held 0 and
    // gets neither a message nor a changed mark.
    EXPECT_EQ(Bins(DREVCOG_MSG_CHANGED), (std::vector<int>{45, 60}));
    // The activated and assigned marks on 45 are gone, and the after-reset flag on its definition
    // gives availability back; 60 has no such flag and loses it.
    EXPECT_EQ(player.aBins[45].flags & ~DREVBINSTATE_CHANGED, DREVBINSTATE_AVAILABLE);
    EXPECT_EQ(player.aBins[46].flags, 0u);
    EXPECT_EQ(player.aBins[60].flags & DREVBINSTATE_AVAILABLE, 0u);
}

TEST_F(InventoryTest, ActivationTimesAndTheSkillRepeat)
{
    DefineStandardBins();
    EXPECT_EQ(drevInventory_ActivateBin(&thing, &cogs[21], 0.5f, 21), 1);
    drevClock.totalSecs = 102.5f;
    // Deactivation at clock 102.5 returns how long the bin was active, then sets all three timers
    // to -1, so a second deactivation finds nothing and returns 0.
    EXPECT_FLOAT_EQ(drevInventory_DeactivateBin(&thing, &cogs[21], 21), 2.5f);
    EXPECT_EQ(player.aBins[21].activationTime, -1.0f);
    EXPECT_EQ(player.aBins[21].repeatInterval, -1.0f);
    EXPECT_EQ(player.aBins[21].nextRepeatTime, -1.0f);
    EXPECT_EQ(drevInventory_DeactivateBin(&thing, &cogs[21], 21), 0.0f);

    // A skill with a wait fires at once and then every interval from the tick;
    // an item activated the same way gets nothing from the tick.
    drevInventory_SetBinWait(&thing, 21, 0.0f);
    drevInventory_SetBinWait(&thing, 40, 0.0f);
    drevInventory_ActivateBin(&thing, &cogs[21], 0.5f, 21);
    drevInventory_ActivateBin(&thing, &cogs[40], 0.5f, 40);
    EXPECT_EQ(Bins(DREVCOG_MSG_FIRE), (std::vector<int>{21, 40}));
    gCogCalls.clear();
    for (int frame = 1; frame <= 10; frame++) {
        drevClock.totalSecs = 102.5f + 0.1f * (float)frame;
        drevInventory_Tick(&thing, 0.1f);
    }
    // One second of 0.1 s ticks gives skill 21 two repeat fires, matching the 0.5 passed as its
    // interval at activation; item 40 gets none.
    EXPECT_EQ(Bins(DREVCOG_MSG_FIRE), (std::vector<int>{21, 21}));
    EXPECT_EQ(Calls(DREVCOG_MSG_FIRE)[0], (CogCall{21, DREVCOG_MSG_FIRE, 1, 21, 3, 7, 0}));
}

TEST_F(InventoryTest, SkillOrderWrapsAndStartsAfterNone)
{
    DefineStandardBins();
    for (int skill : drevInventory_aSkillOrder)
        Give(skill);
    // 34 is last in the skill order and wraps to 21, the first; 21 steps back to 34.
    EXPECT_EQ(drevInventory_NextInGroup(&thing, 34, DREVBIN_SKILL), 21);
    // Starting from no skill, 0, the walk returns 22 rather than the first in the order.
    EXPECT_EQ(drevInventory_NextInGroup(&thing, 0, DREVBIN_SKILL), 22);
    EXPECT_EQ(drevInventory_PrevInGroup(&thing, 21, DREVBIN_SKILL), 34);
    EXPECT_EQ(drevInventory_NextInGroup(&thing, 23, DREVBIN_SKILL), 36);
    player.curSkill = 34;
    drevInventory_NextSkill(&thing);
    EXPECT_EQ(player.curSkill, 21);
    EXPECT_EQ(Bins(DREVCOG_MSG_DESELECTED), (std::vector<int>{34}));
    EXPECT_EQ(Bins(DREVCOG_MSG_SELECTED), (std::vector<int>{21}));
    drevInventory_PrevSkill(&thing);
    EXPECT_EQ(player.curSkill, 34);
    EXPECT_EQ(Calls(DREVCOG_MSG_SELECTED)[1].senderType, 0);
    // A skill taken away gives way to the next when asked.
    player.aBins[34].flags = 0;
    // With 34's flags cleared it is no longer held, and GetCurSkill moves on to the next in the
    // order, wrapping to 21.
    EXPECT_EQ(drevInventory_GetCurSkill(&thing), 21);
}

TEST_F(InventoryTest, NextItemWithNoOtherItemChangesNothing)
{
    DefineStandardBins();
    Give(42);
    player.curItem = 42;
    // Key 25 asks for the next item; with 42 the only one held, the selection stays and no message
    // is sent.
    gKeyPresses[25] = 1;
    Frame(drevInventory_InputHandler);
    EXPECT_EQ(player.curItem, 42);
    EXPECT_TRUE(gCogCalls.empty());
    Give(47);
    gKeyPresses[25] = 1;
    Frame(drevInventory_InputHandler);
    EXPECT_EQ(player.curItem, 47);
    EXPECT_EQ(Bins(DREVCOG_MSG_SELECTED), (std::vector<int>{47}));
    EXPECT_TRUE(drevInventory_input.bItemTouched);
}

TEST_F(InventoryTest, FilterDamageTakesEachAnswerAndKeepsTheDamageWithoutOne)
{
    DefineStandardBins();
    for (int bin : {70, 71, 72, 73})
        drevInventory_AddBinFlags(&thing, bin, DREVBIN_FILTERS_DAMAGE);
    for (int bin : {70, 71, 72})
        Give(bin);
    gAnswers[70] = 30.0f;
    gAnswers[72] = 12.0f;
    // 71 sets no return value; 73 is not available.
    EXPECT_EQ(drevInventory_FilterDamage(&thing, 3, 9, 10, DREVBIN_FILTERS_DAMAGE, 50.0f, 1, 0, 0), 12.0f);
    EXPECT_EQ(Bins(10), (std::vector<int>{70, 71, 72}));
    EXPECT_EQ(Calls(10)[0], (CogCall{70, 10, 3, 7, 3, 9, -1}));
    gAnswers.erase(72);
    // Without 72's answer the 30 from 70 stands; with no answers at all the 50 passed in comes
    // back.
    EXPECT_EQ(drevInventory_FilterDamage(&thing, 3, 9, 10, DREVBIN_FILTERS_DAMAGE, 50.0f, 1, 0, 0), 30.0f);
    gAnswers.clear();
    EXPECT_EQ(drevInventory_FilterDamage(&thing, 3, 9, 10, DREVBIN_FILTERS_DAMAGE, 50.0f, 1, 0, 0), 50.0f);
}

TEST_F(InventoryTest, LevelResetEmptiesFlaggedBinsAndFullResetOnlyOnce)
{
    DefineStandardBins();
    drevInventory_AddBinFlags(&thing, 80, DREVBIN_EMPTIED_AT_START);
    Give(80, 9.0f);
    Give(81, 9.0f);
    player.aBins[81].nextRepeatTime = 5.0f;
    player.aBins[81].flags |= DREVBINSTATE_ACTIVATED;
    player.curItem = 42;
    player.curWeapon = 3;
    drevInventory_RequestFullReset();
    drevGameState[DREVGAME_SESSION] = DREVGAME_MULTIPLAYER;
    // A full reset was requested, but a multiplayer session holds it back: 81 keeps 9 while its
    // repeat time and activation are still cleared, and the current item and weapon go to 0.
    drevInventory_LevelReset(&thing);
    // Multiplayer keeps the full reset pending and the other bins.
    EXPECT_EQ(player.aBins[81].amount, 9.0f);
    EXPECT_EQ(player.aBins[80].amount, 0.0f);
    EXPECT_EQ(player.aBins[80].flags & DREVBINSTATE_AVAILABLE, 0u);
    EXPECT_EQ(player.aBins[81].nextRepeatTime, -1.0f);
    EXPECT_EQ(player.aBins[81].flags & DREVBINSTATE_ACTIVATED, 0u);
    EXPECT_EQ(player.curItem, 0);
    EXPECT_EQ(player.curWeapon, 0);
    EXPECT_EQ(drevInventory_input.bFullReset, 1);
    drevGameState[DREVGAME_SESSION] = 0;
    // Back in single-player the pending full reset runs, empties 81 and clears the request, so the
    // third reset leaves a new 9 in place.
    drevInventory_LevelReset(&thing);
    EXPECT_EQ(player.aBins[81].amount, 0.0f);
    EXPECT_EQ(drevInventory_input.bFullReset, 0);
    Give(81, 9.0f);
    drevInventory_LevelReset(&thing);
    EXPECT_EQ(player.aBins[81].amount, 9.0f);
}

TEST_F(InventoryTest, OnlyTheFirst32HotkeyBinsGetKeys)
{
    DefineStandardBins();
    static std::vector<int> keyFunctions;
    keyFunctions.clear();
    drevControl_calls.setKeyFunction = [](int function) { keyFunctions.push_back(function); };
    // The build fills 32 slots, from bin 100 up to 131, and returns that count.
    EXPECT_EQ(drevInventory_BuildHotkeys(), 32);
    EXPECT_EQ(drevInventory_aHotkeys[0].bin, 100);
    EXPECT_EQ(drevInventory_aHotkeys[31].bin, 131);
    ASSERT_EQ(keyFunctions.size(), 32u);
    // Slot n is bound to key function 42 + n, so slots 0 and 31 give 42 and 73.
    EXPECT_EQ(keyFunctions.front(), 42);
    EXPECT_EQ(keyFunctions.back(), 73);
}

TEST_F(InventoryTest, HotkeyDownSelectsAndActivatesUpDeactivates)
{
    DefineStandardBins();
    drevInventory_AddBinFlags(&thing, 42, DREVBIN_HOTKEY);
    drevInventory_BuildHotkeys();
    Give(42);
    // The slot for bin 42 is searched for, and its key is 42 + slot as the build binds it.
    int slot = 0;
    while (drevInventory_aHotkeys[slot].bin != 42)
        slot++;
    Press(42 + slot);
    Frame(drevInventory_InputHandler);
    EXPECT_EQ(player.curItem, 42);
    EXPECT_EQ(Bins(DREVCOG_MSG_SELECTED), (std::vector<int>{42}));
    EXPECT_EQ(Bins(DREVCOG_MSG_ACTIVATED), (std::vector<int>{42}));
    Frame(drevInventory_InputHandler);
    EXPECT_EQ(gActions.back(), "12 2 42");
    gKeyDown[42 + slot] = 0;
    Frame(drevInventory_InputHandler);
    ASSERT_EQ(Calls(DREVCOG_MSG_DEACTIVATED).size(), 1u);
    EXPECT_EQ(Calls(DREVCOG_MSG_DEACTIVATED)[0].senderType, 0);
}

TEST_F(InventoryTest, UseInvHeldActivatesOnceAndSuspensionReleases)
{
    DefineStandardBins();
    Give(43);
    player.curItem = 43;
    Press(27);
    Frame(drevInventory_InputHandler);
    Frame(drevInventory_InputHandler);
    EXPECT_EQ(Bins(DREVCOG_MSG_ACTIVATED), (std::vector<int>{43}));
    EXPECT_TRUE(drevInventory_input.bItemInUse);
    // With this bit set in the actor's type flags, the next frame lets go of the held item,
    // deactivates it and records action 12 with 0.
    thing.actor.typeFlags |= 0x200000;
    Frame(drevInventory_InputHandler);
    EXPECT_FALSE(drevInventory_input.bItemInUse);
    EXPECT_EQ(Bins(DREVCOG_MSG_DEACTIVATED), (std::vector<int>{43}));
    EXPECT_EQ(gActions.back(), "12 0 43");
    // A refused use event leaves the item unused.
    thing.actor.typeFlags = 0;
    // A frame with the key up comes first, so the following Press counts as a new press rather
    // than a held key.
    gKeyDown[27] = 0;
    Frame(drevInventory_InputHandler);
    gCogCalls.clear();
    // With action 12 refused, the press neither marks the item in use nor reaches a script.
    gActionRefused = {12};
    Press(27);
    Frame(drevInventory_InputHandler);
    EXPECT_FALSE(drevInventory_input.bItemInUse);
    EXPECT_TRUE(gCogCalls.empty());
}

TEST_F(InventoryTest, WeaponNumbersAndBins)
{
    DefineStandardBins();
    EXPECT_EQ(drevInventory_WeaponToBin(0), 0);
    EXPECT_EQ(drevInventory_WeaponToBin(20), 20);
    EXPECT_EQ(drevInventory_WeaponToBin(21), -1);
    EXPECT_EQ(drevInventory_WeaponToBin(-1), -1);
    EXPECT_EQ(drevInventory_BinToWeapon(13), 13);
    EXPECT_EQ(drevInventory_BinToWeapon(21), -1);
}

TEST_F(InventoryTest, KilledGoesToAvailableBinsWithTheKiller)
{
    DefineStandardBins();
    Give(42);
    Give(3);
    drevThingRec killer{};
    killer.index = 12;
    // Available bins 3 and 42 are told in bin order; the killer's index 12 is sent, and a null
    // killer is sent as -1.
    drevInventory_SendKilled(&thing, &killer);
    drevInventory_SendKilled(&thing, nullptr);
    std::vector<CogCall> want = {{3, 12, 3, 7, 3, 12, 0}, {42, 12, 3, 7, 3, 12, 0}, {3, 12, 3, 7, 3, -1, 0},
                                 {42, 12, 3, 7, 3, -1, 0}};
    EXPECT_EQ(Calls(DREVCOG_MSG_KILLED), want);
}

} // namespace
