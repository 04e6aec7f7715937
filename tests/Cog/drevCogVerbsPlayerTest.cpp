// Player verbs: goals and bins, the session's players and scores, host
// rules, backpacks, the weapon auto-settings and the quiet kill.
#include <map>

#include "Ai/drevAIAwareness.h"

#include "Engine/drevActor.h"
#include "Gameplay/drevInventory.h"
#include "Gameplay/drevWeapon.h"
#include "Net/drevMulti.h"
#include "cogVerbTestUtil.h"

using namespace verbtest;

namespace {

std::map<int, float> gBins;
// Counts calls to the overridden requestPlayerList, so tests can tell which verbs ask the session
// to resend the player list.
int gListRequests;

class PlayerVerbTest : public VerbTest {
protected:
    drevThingRec* local = nullptr;
    drevThingRec* other = nullptr;

    void SetUp() override
    {
        VerbTest::SetUp();
        // These globals have static storage and outlive each test, so they are reset before every
        // test.
        gBins.clear();
        gListRequests = 0;
        // Things 1 and 2 are players with records in slots 0 and 1; thing 3
        // is a player thing without a record.
        local = Thing(1, DREVTHING_PLAYER);
        other = Thing(2, DREVTHING_PLAYER);
        Thing(3, DREVTHING_PLAYER);
        Thing(4, DREVTHING_ACTOR);
        // Maps thing 1 to slot 0 and thing 2 to slot 1. Every other thing, including player thing
        // 3, gets -1, meaning no record.
        Override(drevCogThing_calls.getPlayerSlot, +[](const drevThingRec* t) {
            return t->index == 1 ? 0 : t->index == 2 ? 1 : -1;
        });
        // The tests expect getmaxplayers to report this 4, while getnumplayers reports 2, matching
        // the two in-use records below.
        drevPlayer_numPlayers = 4;
        drevPlayer_pLocalThing = local;
        // Thing 1 is on team 1 with score 10 and respawn mask 0x5; thing 2 is on team 2 with score
        // 20.
        drevCogPlayer_aStandIn[0] = {DREVCOG_PLAYER_IN_USE, 100, local, 1, 10, 3, 2, 1, 0x5};
        drevCogPlayer_aStandIn[1] = {DREVCOG_PLAYER_IN_USE, 200, other, 2, 20, 4, 5, 0, 0x6};
        Override(drevInventory_calls.getBinAmount, +[](drevThingRec*, int bin) { return gBins[bin]; });
        Override(drevInventory_calls.setBinAmount, +[](drevThingRec*, int bin, float v) { return gBins[bin] = v; });
        Override(drevMulti_calls.requestPlayerList, +[] { gListRequests++; });
    }

    void TearDown() override
    {
        // The auto-setting verbs write the global weapon settings, so the defaults are restored
        // here to keep one test's values out of the next.
        drevWeapon_SetDefaults();
        VerbTest::TearDown();
    }
};

TEST_F(PlayerVerbTest, EveryPlayerVerbOnAnEmptyStackPushesWhatItsRowSays)
{
    const PushRow rows[] = {
        {"setinvactivated", 0},   {"setinvavailable", 0},       {"isinvactivated", 0},   {"isinvavailable", 0},
        {"setgoalflags", 0},      {"cleargoalflags", 0},        {"getnumplayers", 1},    {"getmaxplayers", 1},
        {"getabsolutemaxplayers", 1}, {"getlocalplayerthing", 1}, {"getplayerthing", 1}, {"getplayernum", 1},
        {"getplayerteam", 1},     {"setplayerteam", 0},         {"getplayerscore", 1},   {"setplayerscore", 0},
        {"getplayerkills", 1},    {"setplayerkills", 0},        {"getplayerkilled", 1},  {"setplayerkilled", 0},
        {"getplayersuicides", 1}, {"setplayersuicides", 0},     {"pickupbackpack", 0},   {"createbackpack", 0},
        {"nthbackpackbin", 0},    {"nthbackpackvalue", 0},      {"numbackpackitems", 0}, {"getautoswitch", 1},
        {"setautoswitch", 0},     {"getautopickup", 1},         {"setautopickup", 0},    {"getautoreload", 1},
        {"setautoreload", 0},     {"getrespawnmask", 1},        {"setrespawnmask", 0},   {"activatebin", 0},
        {"deactivatebin", 1},     {"setbinwait", 0},            {"getnumplayersinteam", 1},
        {"addscoretoteammembers", 0}, {"syncscores", 0},        {"killplayerquietly", 0},
    };
    // Pins the row count, so a dropped or duplicated row cannot go unnoticed.
    EXPECT_EQ(sizeof(rows) / sizeof(rows[0]), 42u);
    // With no local player thing, the verbs that read it take their no-player path.
    drevPlayer_pLocalThing = nullptr;
    ExpectPushes(rows);
}

TEST_F(PlayerVerbTest, GoalFlagsLiveInBins100To199AndRefuseGoalsOutside0To99)
{
    gBins[103] = 1.0f;
    // Goal 3 lives in bin 103: its value 1 ORed with flag 4 gives 5. Clearing flag 1 then gives 4.
    Call("setgoalflags", {1, 3, 4});
    EXPECT_EQ(gBins[103], 5.0f);
    Call("cleargoalflags", {1, 3, 1});
    EXPECT_EQ(gBins[103], 4.0f);
    Call("setgoalflags", {1, 99, 2});
    EXPECT_EQ(gBins[199], 2.0f);
    // 1e20 saturates to INT32_MAX; clearing bit 1 gives INT32_MAX & ~1, and both sides are
    // compared as float.
    gBins[104] = 1e20f; // past the int range: saturates rather than converting wildly
    Call("cleargoalflags", {1, 4, 1});
    EXPECT_EQ(gBins[104], (float)(INT32_MAX & ~1));
    gBins.clear();
    // Goals below 0 or above 99, including both int ends, must not reach the inventory at all.
    for (int goal : {-1, -100, 100, 150, 0x7fffffff, -2147483647 - 1}) {
        Call("setgoalflags", {1, goal, 1});
        Call("cleargoalflags", {1, goal, 1});
    }
    EXPECT_TRUE(gBins.empty()) << "no bin touched";
    Call("setgoalflags", {3, 0, 1}); // a player thing without a record
    Call("setgoalflags", {4, 0, 1}); // not a player
    EXPECT_TRUE(gBins.empty());
}

TEST_F(PlayerVerbTest, BinFlagVerbsCheckThePlayerAndTheBin)
{
    // The lambdas capture nothing so that unary + can turn them into function pointers; they reach
    // test state through static storage instead.
    static std::vector<std::pair<int, int>> sets;
    sets.clear();
    Override(drevInventory_calls.setActivated, +[](drevThingRec*, int bin, int on) { sets.push_back({bin, on}); });
    Override(drevInventory_calls.isAvailable, +[](drevThingRec*, int bin) { return bin == 7 ? 4 : 0; });
    // The 9 is recorded as 1, so any nonzero activation is stored as 1. Bins 200 and -1, and thing
    // 3 without a record, are refused.
    Call("setinvactivated", {1, 7, 9});
    Call("setinvactivated", {1, 200, 1});
    Call("setinvactivated", {1, -1, 1});
    Call("setinvactivated", {3, 7, 1});
    EXPECT_EQ(sets, (std::vector<std::pair<int, int>>{{7, 1}}));
    // isAvailable returns 4 for bin 7, but the verb pushes 1.
    EXPECT_EQ(CallInt("isinvavailable", {1, 7}), 1);
    EXPECT_EQ(CallInt("isinvavailable", {1, 8}), 0);
    // Thing 9 was never created.
    EXPECT_TRUE(Call("isinvactivated", {9, 7}).empty()) << "an invalid thing pushes nothing";
    EXPECT_TRUE(Call("isinvactivated", {1, 200}).empty());
}

TEST_F(PlayerVerbTest, SessionPlayersAndNumbers)
{
    EXPECT_EQ(CallInt("getnumplayers"), 2);
    EXPECT_EQ(CallInt("getmaxplayers"), 4);
    // Stays 32 whatever numPlayers holds.
    EXPECT_EQ(CallInt("getabsolutemaxplayers"), 32);
    EXPECT_EQ(CallInt("getlocalplayerthing"), 1);
    // Takes a slot number, not a thing: slot 1 holds thing 2.
    EXPECT_EQ(CallInt("getplayerthing", {1}), 2);
    EXPECT_EQ(CallInt("getplayerthing", {2}), -1) << "a slot without a thing";
    EXPECT_EQ(CallInt("getplayerthing", {4}), -1);
    EXPECT_EQ(CallInt("getplayerthing", {-1}), -1);

    EXPECT_EQ(CallInt("getplayernum", {2}), 0) << "single player: 0 for any player thing";
    EXPECT_EQ(CallInt("getplayernum", {4}), -1);
    drevGameState[DREVGAME_SESSION] = DREVGAME_MULTIPLAYER;
    // In a session the verb gives the thing's slot; thing 3 has none.
    EXPECT_EQ(CallInt("getplayernum", {2}), 1);
    EXPECT_EQ(CallInt("getplayernum", {3}), -1);

    EXPECT_EQ(CallInt("getnumplayersinteam", {2}), 1);
    // Only team 1 gains: thing 1's score goes from 10 to 15 and thing 2 keeps 20. No list request
    // follows, unlike syncscores.
    Call("addscoretoteammembers", {1, 5});
    EXPECT_EQ(drevCogPlayer_aStandIn[0].score, 15);
    EXPECT_EQ(drevCogPlayer_aStandIn[1].score, 20);
    EXPECT_EQ(gListRequests, 0);
    Call("syncscores");
    EXPECT_EQ(gListRequests, 1);
}

TEST_F(PlayerVerbTest, ScoresAreTheHostsToChangeButSuicidesAreNot)
{
    struct Row {
        const char *get, *set;
        // A pointer to the record field each verb pair reads and writes, so one loop checks all
        // five pairs.
        int32_t drevCogPlayerFields::*field;
        bool hostOnly;
    };
    const Row rows[] = {
        {"getplayerteam", "setplayerteam", &drevCogPlayerFields::team, true},
        {"getplayerscore", "setplayerscore", &drevCogPlayerFields::score, true},
        {"getplayerkills", "setplayerkills", &drevCogPlayerFields::kills, true},
        {"getplayerkilled", "setplayerkilled", &drevCogPlayerFields::killed, true},
        {"getplayersuicides", "setplayersuicides", &drevCogPlayerFields::suicides, false},
    };
    for (const Row& r : rows) {
        // Single player: set, no request.
        drevGameState[DREVGAME_SESSION] = 0;
        gListRequests = 0;
        Call(r.set, {2, 40});
        EXPECT_EQ(CallInt(r.get, {2}), 40) << r.set;
        EXPECT_EQ(gListRequests, 0);
        // Thing 3 has no record, so every getter gives -1.
        EXPECT_EQ(CallInt(r.get, {3}), -1) << r.get;
        // A client of a session.
        drevGameState[DREVGAME_SESSION] = DREVGAME_MULTIPLAYER;
        stdNet_bIsHost = 0;
        Call(r.set, {2, 41});
        // A client leaves host-only fields at 40 with no request, but it does set suicides and
        // asks for the list.
        EXPECT_EQ(drevCogPlayer_aStandIn[1].*r.field, r.hostOnly ? 40 : 41) << r.set;
        EXPECT_EQ(gListRequests, r.hostOnly ? 0 : 1) << r.set;
        // The host.
        stdNet_bIsHost = 1;
        Call(r.set, {2, 42});
        EXPECT_EQ(drevCogPlayer_aStandIn[1].*r.field, 42) << r.set;
        // The host sets every field, and each set adds one list request.
        EXPECT_EQ(gListRequests, r.hostOnly ? 1 : 2) << r.set;
        stdNet_bIsHost = 0;
    }
}

TEST_F(PlayerVerbTest, AutoSettingsKeepASingleAndAMultiplayerCopy)
{
    Call("setautopickup", {3});
    Call("setautoswitch", {1});
    Call("setautoreload", {2});
    EXPECT_EQ(CallInt("getautopickup"), 3);
    EXPECT_EQ(CallInt("getautoswitch"), 1);
    EXPECT_EQ(CallInt("getautoreload"), 2);
    drevGameState[DREVGAME_SESSION] = DREVGAME_MULTIPLAYER;
    // Index 1 of the settings is the multiplayer copy. It still holds its default, since the three
    // sets above went to the single-player copy at index 0.
    EXPECT_EQ(CallInt("getautopickup"), 15) << "the multiplayer default";
    Call("setautopickup", {7});
    EXPECT_EQ(drevWeapon_aAutoSettings[1][DREVWEAPON_AUTO_PICKUP], 7);
    EXPECT_EQ(drevWeapon_aAutoSettings[0][DREVWEAPON_AUTO_PICKUP], 3);
}

TEST_F(PlayerVerbTest, BackpacksRespawnMasksAndBinActivation)
{
    // In single player, no backpack is made.
    EXPECT_EQ(CallInt("createbackpack", {1}), -1) << "single player";
    static drevThingRec* made;
    made = Thing(5, DREVTHING_ITEM);
    Override(drevInventory_calls.createBackpack, +[](drevThingRec*) { return made; });
    drevGameState[DREVGAME_SESSION] = DREVGAME_MULTIPLAYER;
    EXPECT_EQ(CallInt("createbackpack", {1}), 5);
    // A thing counts as a backpack only with item flag 0x4, which the override below supplies for
    // thing 5.
    EXPECT_TRUE(Call("numbackpackitems", {5}).empty()) << "not marked a backpack";
    Override(drevCogThing_calls.getItemFlags,
             +[](const drevThingRec* t) -> uint32_t { return t->index == 5 ? 0x4 : 0; });
    Override(drevInventory_calls.numBackpackItems, +[](drevThingRec*) { return 2; });
    Override(drevInventory_calls.nthBackpackBin, +[](drevThingRec*, int n) { return n < 2 ? 10 + n : -1; });
    EXPECT_EQ(CallInt("numbackpackitems", {5}), 2);
    EXPECT_EQ(CallInt("nthbackpackbin", {5, 1}), 11);
    // Index 2 is past the two items.
    EXPECT_EQ(CallInt("nthbackpackbin", {5, 2}), -1);
    EXPECT_EQ(CallFlex("nthbackpackvalue", {5, 9}), -1.0f);

    EXPECT_EQ(CallInt("getrespawnmask", {1}), 0x5);
    Call("setrespawnmask", {1, 0x30});
    EXPECT_EQ(drevCogPlayer_aStandIn[0].respawnMask, 0x30u);
    // Thing 4 is not a player.
    EXPECT_EQ(CallInt("getrespawnmask", {4}), -1);

    static std::vector<float> activations;
    activations.clear();
    Override(drevInventory_calls.activateBin, +[](drevThingRec*, drevCogRec*, float d, int bin) {
        // Encodes delay and bin in one number: delay 1.0 with bin 13 gives 1013.
        activations.push_back(d * 1000 + (float)bin);
        return 1;
    });
    Override(drevInventory_calls.deactivateBin, +[](drevThingRec*, drevCogRec*, int) { return 2.5f; });
    Call("activatebin", {1, -0.5f, 12});
    Call("activatebin", {1, 0.0f, 12});
    Call("activatebin", {1, 1.0f, 13});
    // The negative delay makes no call, and delay 0 with bin 12 gives 12.
    EXPECT_EQ(activations, (std::vector<float>{12.0f, 1013.0f}));
    EXPECT_EQ(CallFlex("deactivatebin", {1, 12}), 2.5f);
    // Thing 4 is not a player, so the verb yields -1.0.
    EXPECT_EQ(CallFlex("deactivatebin", {4, 12}), -1.0f);
}

TEST_F(PlayerVerbTest, KillPlayerQuietlyKillsTheLocalPlayerWithTheQuietDamageType)
{
    static drevThingRec* killed;
    static drevThingRec* killer;
    static int noises;
    killed = killer = nullptr;
    noises = 0;
    Override(drevPlayer_calls.killed, +[](drevThingRec* t, drevThingRec* k) {
        killed = t;
        killer = k;
    });
    // Counts AI awareness events, so the test can check that the quiet death posts none.
    Override(drevAIAwareness_calls.postEvent,
             +[](drevSectorRec*, const rendVector3*, int, float, drevThingRec*) {
                 noises++;
                 return 1;
             });
    // Health starts above zero so the test can see the kill drop it to 0.
    local->actor.health = 40.0f;
    Call("killplayerquietly");
    EXPECT_EQ(killed, local);
    // The local player dies with no killer thing.
    EXPECT_EQ(killer, nullptr);
    EXPECT_EQ(local->actor.health, 0.0f);
    EXPECT_EQ(noises, 0) << "the quiet death makes no noise";
}

} // namespace
