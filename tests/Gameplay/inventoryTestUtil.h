// What the inventory and weapon tests share: a player thing with its record,
// the bin table of the standard fixture, fake bin scripts that record what
// they are sent and answer what a test chooses, scripted keys, and a game
// clock set by hand.
#pragma once
#include <gtest/gtest.h>

#include "Cog/drevCog.h"
#include "Engine/drevMain.h"
#include "Gameplay/drevControl.h"
#include "Gameplay/drevInventory.h"
#include "Gameplay/drevPlayer.h"
#include "Gameplay/drevWeapon.h"
#include "World/drevThing.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

// One message sent to or asked of a bin's cog. Both fakes append these to gCogCalls in arrival
// order.
struct CogCall {
    int bin; // the cog's bin (its index)
    int message;
    int senderType;
    int senderIndex;
    int sourceType;
    int sourceIndex;
    int linkId;
    bool operator==(const CogCall&) const = default;
};

inline std::vector<CogCall> gCogCalls;
inline std::vector<std::string> gActions;
// Answers of the autoselect question and the damage filter, per bin; bins
// without an entry answer the script machine's "no return value".
inline std::map<int, float> gAnswers;
inline std::map<int, int> gAnswerSenderType;
// Per key function, whether it is down and its press count. The fake readKey indexes these by
// function, so functions stay below 80.
inline int gKeyDown[80];
inline int gKeyPresses[80];
// Event ids the fake sendPlayerAction answers 0; each event is still logged in gActions.
inline std::vector<int> gActionRefused;

// Makes a single player thing with index 7 and its own record the local thing, replaces five hooks
// with recording fakes, and restores them in TearDown.
struct InventoryFixture : ::testing::Test {
    drevThingRec thing{};
    drevPlayerRec player{};
    // One zeroed cog per bin. SetUp gives each the index of its bin, which the fakes report as
    // CogCall::bin.
    std::unique_ptr<drevCogRec[]> cogs{new drevCogRec[DREVINVENTORY_NUM_BINS]()};
    decltype(drevCog_calls.sendMessage) savedSend = nullptr;
    decltype(drevCog_calls.sendPlayerAction) savedAction = nullptr;
    decltype(drevInventory_calls.askCog) savedAsk = nullptr;
    decltype(drevControl_calls.readKey) savedRead = nullptr;
    decltype(drevControl_calls.setKeyFunction) savedSetKey = nullptr;
    drevThingRec* savedLocal = nullptr;

    void SetUp() override
    {
        gCogCalls.clear();
        gActions.clear();
        gAnswers.clear();
        gAnswerSenderType.clear();
        gActionRefused.clear();
        memset(gKeyDown, 0, sizeof gKeyDown);
        memset(gKeyPresses, 0, sizeof gKeyPresses);
        memset(drevInventory_aBinDefs, 0, sizeof drevInventory_aBinDefs);
        memset(drevInventory_aHotkeys, 0, sizeof drevInventory_aHotkeys);
        drevInventory_input = {};
        drevGameState[DREVGAME_SESSION] = 0;
        for (int i = 0; i < DREVINVENTORY_NUM_BINS; i++)
            cogs[i].index = (uint32_t)i;
        memset((void*)&thing, 0, sizeof thing);
        thing.type = DREVTHING_PLAYER;
        thing.index = 7;
        thing.actor.player = &player;
        ResetStates();
        savedLocal = drevPlayer_pLocalThing;
        drevPlayer_pLocalThing = &thing;
        // Game time is fixed at 100 seconds and moves only when a test sets it.
        drevClock.totalSecs = 100.0f;

        savedSend = drevCog_calls.sendMessage;
        drevCog_calls.sendMessage = [](drevCogRec* cog, int message, int st, int si, int so, int soi, int link) {
            gCogCalls.push_back({(int)cog->index, message, st, si, so, soi, link});
        };
        savedAsk = drevInventory_calls.askCog;
        // Records the call like sendMessage, then answers the bin's gAnswers entry or
        // DREVCOG_NO_ANSWER; the float parameters are ignored.
        drevInventory_calls.askCog = [](drevCogRec* cog, int message, int st, int si, int so, int soi, int link,
                                        float p0, float, float, float) {
            gCogCalls.push_back({(int)cog->index, message, st, si, so, soi, link});
            auto it = gAnswers.find((int)cog->index);
            (void)p0;
            return it == gAnswers.end() ? DREVCOG_NO_ANSWER : it->second;
        };
        savedAction = drevCog_calls.sendPlayerAction;
        drevCog_calls.sendPlayerAction = [](int event, int i, float f) {
            gActions.push_back(std::to_string(event) + " " + std::to_string(i) + " " + std::to_string((int)f));
            for (int refused : gActionRefused)
                if (refused == event)
                    return 0;
            return 1;
        };
        savedRead = drevControl_calls.readKey;
        // The down state and press count come from the arrays by function; presses is filled only
        // when the caller passes a pointer.
        drevControl_calls.readKey = [](int function, int* presses) {
            if (presses)
                *presses = gKeyPresses[function];
            return gKeyDown[function];
        };
        savedSetKey = drevControl_calls.setKeyFunction;
        drevControl_calls.setKeyFunction = [](int) {};
        // The weapon state is reset and the slot memory written before SetDefaults runs.
        drevWeapon_ResetLevel();
        drevWeapon_state.curWeaponNum = -1;
        const int32_t memory[10] = {10, 11, 2, 3, 4, 5, 6, 7, 8, 9};
        memcpy(drevWeapon_state.aSlotMemory, memory, sizeof memory);
        drevWeapon_SetDefaults();
    }
    // Restores the hooks and the local thing, then zeroes the session, difficulty, clock and bin
    // table. It leaves the input record empty except for bFullReset set to 1.
    void TearDown() override
    {
        drevCog_calls.sendMessage = savedSend;
        drevInventory_calls.askCog = savedAsk;
        drevCog_calls.sendPlayerAction = savedAction;
        drevControl_calls.readKey = savedRead;
        drevControl_calls.setKeyFunction = savedSetKey;
        drevPlayer_pLocalThing = savedLocal;
        drevGameState[DREVGAME_SESSION] = 0;
        drevGameState[DREVGAME_DIFFICULTY] = 0;
        drevClock.totalSecs = 0.0f;
        memset(drevInventory_aBinDefs, 0, sizeof drevInventory_aBinDefs);
        drevInventory_input = {};
        drevInventory_input.bFullReset = 1;
    }

    void ResetStates()
    {
        // Every bin gets zero amounts and flags and -1 in its last three fields.
        for (drevBinState& s : player.aBins)
            s = {0.0f, 0.0f, 0, -1.0f, -1.0f, -1.0f};
    }
    void Define(int bin, uint32_t flags, float min = 0.0f, float max = 200.0f, bool bCog = true)
    {
        // With bCog false the bin is defined without a cog.
        drevInventory_DefineBin(bin, bCog ? &cogs[bin] : nullptr, "bin", min, max, flags);
    }
    // The standard table: weapons 0..20 (weapon number = bin), the 17 skills,
    // items 40..49, 40 hotkey bins 100..139, 20 backpack bins (5 is never
    // taken), bin 60 with min 1; everything else plain.
    void DefineStandardBins()
    {
        // Definitions are layered. A plain pass comes first, and Define then overwrites weapon,
        // skill and item bins, while the hotkey and backpack passes OR their flags in. So bin 11
        // ends as both a weapon and a backpack bin. Bin 60 is then redefined with min 1, keeping
        // its other flags minus DREVBIN_DEFINED.
        for (int bin = 0; bin < DREVINVENTORY_NUM_BINS; bin++)
            Define(bin, 0);
        for (int bin = 0; bin <= 20; bin++)
            Define(bin, DREVBIN_WEAPON);
        for (int skill : drevInventory_aSkillOrder)
            Define(skill, DREVBIN_SKILL);
        for (int bin = 40; bin < 50; bin++)
            Define(bin, DREVBIN_ITEM);
        for (int bin = 100; bin < 140; bin++)
            drevInventory_aBinDefs[bin].flags |= DREVBIN_HOTKEY;
        for (int bin : BackpackBins())
            drevInventory_aBinDefs[bin].flags |= DREVBIN_BACKPACK;
        Define(60, drevInventory_aBinDefs[60].flags & ~DREVBIN_DEFINED, 1.0f, 200.0f);
    }
    static std::vector<int> BackpackBins()
    {
        return {5,   11,  60,  119, 120, 121, 122, 123, 124, 125,
                126, 127, 128, 129, 130, 131, 140, 141, 150, 199};
    }
    void Give(int bin, float amount = 1.0f)
    {
        // Sets the amount and the available bit and leaves the bin's other flags untouched.
        player.aBins[bin].amount = amount;
        player.aBins[bin].flags |= DREVBINSTATE_AVAILABLE;
    }
    // Both filters keep gCogCalls order; Bins returns only the bin of each matching call.
    std::vector<CogCall> Calls(int message) const
    {
        std::vector<CogCall> out;
        for (const CogCall& c : gCogCalls)
            if (c.message == message)
                out.push_back(c);
        return out;
    }
    std::vector<int> Bins(int message) const
    {
        std::vector<int> out;
        for (const CogCall& c : gCogCalls)
            if (c.message == message)
                out.push_back(c.bin);
        return out;
    }
    // One frame of the handlers with the keys as set.
    void Frame(int (*handler)(drevThingRec*, float))
    {
        // Runs the handler with a 0.02 s step, then clears presses. A press therefore lasts one
        // frame, while keys stay down until a test clears gKeyDown.
        handler(&thing, 0.02f);
        memset(gKeyPresses, 0, sizeof gKeyPresses);
    }
    void Press(int function)
    {
        // The key stays down over later frames, but its press counts only in the next Frame.
        gKeyDown[function] = 1;
        gKeyPresses[function] = 1;
    }
};
