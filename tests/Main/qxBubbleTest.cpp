// Bubbles: the nearest containing bubble (the surface counts as outside,
// ties go to the lower entry, stale centres are dropped), creation in a full
// table, and what the local player's scripts and powers hear on entering
// and leaving nested and overlapping bubbles.
#include "qxGameTestUtil.h"

#include "Cog/cogExecUtil.h"

namespace {

// Tests the bubble table and the per-thing bubble hook on hand-built things with no world. The
// player, index 3, is registered as the local player in both player tables; the centres are items
// with indices 10 + i, one more than the table holds so a full table still leaves a spare. MoveTo
// moves the player along x and runs the hook once; Heard renders the messages collected in gSent
// as "message(param0,sourceIndex)" and clears them. BubblePowerTest runs the same hook with a
// compiled script behind inventory bin definitions to see which powers' scripts hear the enter and
// exit messages.
struct BubbleTest : ::testing::Test {
    GameSlots slots;
    drevThingRec player{};
    drevThingRec centres[QXBUBBLE_MAX + 1]{};

    void SetUp() override
    {
        slots.Install();
        qxBubble_Clear();
        // The last-filled index is zeroed with the table so no earlier test's value carries over.
        qxBubble_lastFilled = 0;
        player.type = DREVTHING_PLAYER;
        player.index = 3;
        for (int i = 0; i <= QXBUBBLE_MAX; i++) {
            centres[i].type = DREVTHING_ITEM;
            centres[i].index = 10 + i;
        }
        drevPlayer_aPlayers[0].thing = &player;
        drevPlayer_numPlayers = 1;
        drevPlayer_localNum = 0;
        drevPlayer_pLocalThing = &player;
        qxPlayer_aPlayers[0].thing = &player;
        player.playerInfo = &qxPlayer_aPlayers[0];
        // No inventory bin counts as available here, so no power script hears anything in this
        // fixture.
        drevInventory_calls.isAvailable = [](drevThingRec*, int) { return 0; };
    }
    void TearDown() override { slots.Restore(); }

    void MoveTo(float x)
    {
        player.position = {x, 0, 0};
        qxBubble_ThingHook(&player, 0.02f);
    }
    std::string Heard()
    {
        std::string out;
        for (const SentMessage& m : gSent)
            out += std::to_string(m.message) + "(" + std::to_string((int)m.param0) + (m.source ? "," : "") +
                   (m.source ? std::to_string(m.source->index) : "") + ") ";
        gSent.clear();
        return out;
    }
};

TEST_F(BubbleTest, NearestContainingBubble)
{
    struct Case {
        const char* name;
        float px;
        int expect; // index of the centre found, -1 for none
        float distance;
    } cases[] = {
        {"on the surface is outside", 2.0f, -1, 0},
        {"just inside", 1.99f, 0, 1.99f * 1.99f},
        {"nearer centre wins", 11.5f, 3, 0.25f},
        {"equal distances: the lower entry", 21.0f, 4, 1.0f},
    };
    // Centres 2 and 3 are placed out of numeric order so creation order and centre number differ.
    centres[0].position = {0, 0, 0};
    centres[1].position = {10, 0, 0};
    centres[3].position = {12, 0, 0};
    centres[2].position = {20, 0, 0};
    centres[4].position = {22, 0, 0};
    qxBubble_Create(&centres[0], 2.0f, 1);
    qxBubble_Create(&centres[1], 3.0f, 2);
    qxBubble_Create(&centres[3], 3.0f, 4);
    // Centres go into the table in the order 0, 1, 3, 4, 2.
    qxBubble_Create(&centres[4], 3.0f, 5); // entry 4, before centre 2's entry 5
    qxBubble_Create(&centres[2], 3.0f, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drevThingRec probe{};
        probe.position = {c.px, 0, 0};
        int type = -7;
        drevThingRec* found = nullptr;
        float d = -1;
        // The distance given back is squared: 1.99 gives 3.9601, and 2.0 against radius 2 counts
        // as outside. At 11.5, centre 3 at 12 is 0.25 away and centre 1 at 10 is 2.25 away, both
        // inside radius 3. At 21, centres 4 and 2 are both 1 away and centre 4, created first,
        // wins.
        int in = qxBubble_FindNearest(&probe, &type, &found, &d);
        EXPECT_EQ(in, c.expect >= 0);
        if (c.expect < 0) {
            EXPECT_EQ(found, nullptr);
            // When nothing contains the probe, the outputs are left untouched and type keeps its
            // -7.
            EXPECT_EQ(type, -7);
            continue;
        }
        EXPECT_EQ(found, &centres[c.expect]);
        EXPECT_NEAR(d, c.distance, 1e-4f);
        // Outputs are optional.
        EXPECT_EQ(qxBubble_FindNearest(&probe, nullptr, nullptr, nullptr), 1);
    }
}

TEST_F(BubbleTest, StaleCentresAreDropped)
{
    qxBubble_Create(&centres[0], 5.0f, 1);
    qxBubble_Create(&centres[1], 5.0f, 2);
    EXPECT_TRUE(HookOf(&centres[0]) & QXHOOK_BUBBLE);
    // Two ways a centre goes stale, a freed thing and a hook word without the bubble bit; the next
    // search drops both entries and clears centre 0's bubble bit.
    centres[0].type = DREVTHING_FREE;
    centres[1].hookWord = 0;
    drevThingRec probe{};
    EXPECT_EQ(qxBubble_FindNearest(&probe, nullptr, nullptr, nullptr), 0);
    for (const qxBubbleRec& b : qxBubble_aBubbles)
        EXPECT_EQ(b.thing, nullptr);
    EXPECT_EQ(HookOf(&centres[0]) & QXHOOK_BUBBLE, 0u);
}

TEST_F(BubbleTest, CreationReplacesAndAFullTableTakesNoMore)
{
    qxBubble_Create(&centres[0], 1.0f, 1);
    // Creating a bubble for a thing that already has one changes that entry rather than adding a
    // second.
    qxBubble_Create(&centres[0], 2.0f, 5);
    int held = 0;
    for (const qxBubbleRec& b : qxBubble_aBubbles)
        held += b.thing == &centres[0];
    EXPECT_EQ(held, 1);

    for (int i = 1; i < QXBUBBLE_MAX; i++)
        qxBubble_Create(&centres[i], 1.0f, i);
    for (const qxBubbleRec& b : qxBubble_aBubbles)
        ASSERT_NE(b.thing, nullptr);
    // With every entry taken the extra centre gets no entry and no bubble bit.
    qxBubble_Create(&centres[QXBUBBLE_MAX], 1.0f, 99);
    EXPECT_EQ(HookOf(&centres[QXBUBBLE_MAX]) & QXHOOK_BUBBLE, 0u);
    for (const qxBubbleRec& b : qxBubble_aBubbles)
        EXPECT_NE(b.thing, &centres[QXBUBBLE_MAX]);

    // Re-creating the bubble of the most recently filled entry in a full
    // table keeps the thing's bubble.
    drevThingRec* last = qxBubble_aBubbles[qxBubble_lastFilled].thing;
    qxBubble_Create(last, 3.0f, 42);
    int found = -1;
    for (int i = 0; i < QXBUBBLE_MAX; i++)
        if (qxBubble_aBubbles[i].thing == last)
            found = i;
    ASSERT_GE(found, 0);
    EXPECT_EQ(qxBubble_aBubbles[found].type, 42);
    EXPECT_TRUE(HookOf(last) & QXHOOK_BUBBLE);
}

TEST_F(BubbleTest, AFreedLastFilledEntryIsReused)
{
    for (int i = 0; i < QXBUBBLE_MAX; i++)
        qxBubble_Create(&centres[i], 1.0f, i);
    // The table is full; the entry filled last is the only one freed.
    drevThingRec* last = qxBubble_aBubbles[qxBubble_lastFilled].thing;
    const int entry = qxBubble_lastFilled;
    // Destroying the entry filled last frees exactly that slot, and the next creation is expected
    // to land there.
    qxBubble_Destroy(last);
    qxBubble_Create(&centres[QXBUBBLE_MAX], 1.0f, 7);
    EXPECT_EQ(qxBubble_aBubbles[entry].thing, &centres[QXBUBBLE_MAX]);
    EXPECT_TRUE(HookOf(&centres[QXBUBBLE_MAX]) & QXHOOK_BUBBLE);
}

TEST_F(BubbleTest, EnterAndExitSequences)
{
    centres[0].position = {0, 0, 0}; // outer, type 1
    centres[1].position = {3, 0, 0}; // inner, type 2
    centres[2].position = {20, 0, 0}; // two of type 3 overlapping
    centres[3].position = {23, 0, 0};
    qxBubble_Create(&centres[0], 10.0f, 1);
    qxBubble_Create(&centres[1], 1.5f, 2);
    qxBubble_Create(&centres[2], 2.0f, 3);
    qxBubble_Create(&centres[3], 2.0f, 3);
    // Trace: at 8 the player is inside the outer bubble (64 < 100) and enters type 1 from index
    // 10; at 3.5 the inner centre is 0.5 away, within 1.5, and nearer, so type 1 is left and type
    // 2 entered from index 11; at 5 the inner centre is 2 away and the outer bubble takes over
    // again. Moving between the two type 3 bubbles sends nothing since the type is unchanged.
    struct Step {
        float x;
        const char* heard;
    } steps[] = {
        {50, ""},
        {8, "45(1,10) "},
        {7, ""},
        {3.5f, "46(1) 45(2,11) "},
        {2.5f, ""},
        {5, "46(2) 45(1,10) "},
        {50, "46(1) "},
        {20, "45(3,12) "},
        {22, ""}, // nearer the other bubble of the same type: nothing
        {23, ""},
        {30, "46(3) "},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.x);
        MoveTo(s.x);
        EXPECT_EQ(Heard(), s.heard);
    }
    // After leaving at 30 the player's info no longer records a bubble.
    EXPECT_EQ(qxPlayer_aPlayers[0].inBubble, 0);

    // At 21 centre 2 is 1 away and centre 3 is 2 away, so the bubble entered is centre 2's (index
    // 12) and the kept distance is 1.
    MoveTo(21);
    EXPECT_EQ(Heard(), "45(3,12) ");
    EXPECT_EQ(qxPlayer_aPlayers[0].inBubble, 1);
    EXPECT_EQ(qxPlayer_aPlayers[0].bubbleType, 3);
    EXPECT_FLOAT_EQ(qxPlayer_aPlayers[0].bubbleDistance, 1.0f);

    // Other things are not tracked.
    drevThingRec other{};
    other.position = {0, 0, 0};
    // Only the local player is tracked; another thing at the outer centre causes no messages.
    qxBubble_ThingHook(&other, 0.02f);
    EXPECT_EQ(Heard(), "");
}

TEST_F(BubbleTest, TheHookTicksLitBladesOfAnyThing)
{
    drevThingRec wielder{};
    wielder.hookWord = 0x1 | 0x4;
    // The same hook ticks blades: a lit, extending blade without player info loses its lit bit,
    // and an unlit one is left as it is.
    qxBubble_ThingHook(&wielder, 0.1f); // no record: the blade switches off
    EXPECT_EQ(HookOf(&wielder), 0x4u);
    wielder.hookWord = 0x4;
    qxBubble_ThingHook(&wielder, 0.1f);
    EXPECT_EQ(HookOf(&wielder), 0x4u);
}

// Powers hear the bubbles through their scripts.
struct BubblePowerTest : cogtest::ExecTest {
    GameSlots slots;
    drevThingRec player{};
    drevThingRec centre{};
    drevBinDef savedDefs[3] {};
    // Static so the capture-free availability lambda can read it.
    static inline int available[3];

    void SetUp() override
    {
        cogtest::ExecTest::SetUp();
        slots.Install();
        // The two message names are registered so the compiled script's enterbubble and exitbubble
        // labels resolve.
        drevCog_AddIntSymbol(drevCog_pSymbolTable, DREVCOG_MSG_ENTERBUBBLE, "enterbubble");
        drevCog_AddIntSymbol(drevCog_pSymbolTable, DREVCOG_MSG_EXITBUBBLE, "exitbubble");
        // logbubble records the cog's name, message, first parameter, sender type:index and source
        // type:index.
        drevCog_RegisterVerb(drevCog_pSymbolTable, [](drevCogRec* cog) {
            cogtest::verbLog.push_back(std::string(cog->name) + " " + std::to_string(cog->messageId) + " " +
                                       std::to_string((int)cog->params[0]) + " " + std::to_string(cog->senderType) +
                                       ":" + std::to_string(cog->senderIndex) + " " +
                                       std::to_string(cog->sourceType) + ":" + std::to_string(cog->sourceIndex));
        }, "logbubble");
        player.index = 4;
        centre.index = 9;
        centre.type = DREVTHING_ITEM;
        drevPlayer_pLocalThing = &player;
        drevPlayer_localNum = 0;
        qxPlayer_aPlayers[0].thing = &player;
        drevInventory_calls.isAvailable = [](drevThingRec*, int bin) { return bin < 3 ? available[bin] : 0; };
        // The power bins are the inventory's own definitions of a player slot.
        memcpy(savedDefs, drevInventory_aBinDefs, sizeof savedDefs);
        player.type = DREVTHING_PLAYER;
        player.actor.player = &drevPlayer_aPlayers[0];
    }
    void TearDown() override
    {
        memcpy(drevInventory_aBinDefs, savedDefs, sizeof savedDefs);
        slots.Restore();
        cogtest::ExecTest::TearDown();
    }
};

TEST_F(BubblePowerTest, AvailablePowersWithScriptsHearEnterAndExit)
{
    cogtest::Compiled c;
    Compile(c, "enterbubble:\nlogbubble();\nreturn;\nexitbubble:\nlogbubble();\nreturn;\n",
            "message enterbubble\nmessage exitbubble\n");
    ASSERT_TRUE(c.ok) << c.log;
    // One script in three bins: an available skill, an available item and an unavailable skill;
    // only the available skill's cog is expected to log.
    cogtest::Instance power(&c.script, "power"), item(&c.script, "item"), hidden(&c.script, "hidden");
    drevInventory_aBinDefs[0] = {DREVBIN_DEFINED | DREVBIN_SKILL, "power", 0, 1, &power.cog, nullptr};
    drevInventory_aBinDefs[1] = {DREVBIN_DEFINED | DREVBIN_ITEM, "item", 0, 1, &item.cog, nullptr};
    drevInventory_aBinDefs[2] = {DREVBIN_DEFINED | DREVBIN_SKILL, "hidden", 0, 1, &hidden.cog, nullptr};
    available[0] = available[1] = 1;
    available[2] = 0;

    qxBubble_Create(&centre, 2.0f, 6);
    player.position = {1, 0, 0};
    qxBubble_ThingHook(&player, 0.02f);
    player.position = {5, 0, 0};
    qxBubble_ThingHook(&player, 0.02f);
    ASSERT_EQ(cogtest::verbLog.size(), 2u);
    // The enter carries type 6 as its parameter, the player's index 4 as sender and the centre's
    // index 9 as source; the exit has source index -1.
    EXPECT_EQ(cogtest::verbLog[0], "power 45 6 3:4 3:9");
    EXPECT_EQ(cogtest::verbLog[1], "power 46 6 3:4 0:-1");
    // Each change of bubble is also sent once as a message, the exit with no source thing.
    ASSERT_EQ(gSent.size(), 2u);
    EXPECT_EQ(gSent[0].message, 45);
    EXPECT_EQ(gSent[0].source, &centre);
    EXPECT_EQ(gSent[1].source, nullptr);
}

} // namespace
