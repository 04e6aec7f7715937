// AI awareness: spreading along a chain of rooms, the louder event winning,
// the pending limit, quiet periods, waking and bad adjoin distances.
#include "aiTestUtil.h"

#include "Engine/drevEvent.h"

#include <cmath>

namespace {

struct AIAwarenessTest : AIFixture {
    // Rooms A..E in a row whose adjoins all have this distance.
    void OpenChain(float distance, int rooms = 5)
    {
        genLevel level = genLevel_Chain(rooms);
        // The distance is set on the generated level first; the loop after opening sets it again
        // on the loaded records, so values such as NaN or infinity, used further down, reach the
        // engine.
        for (genLevelAdjoin& a : level.adjoins)
            a.distance = distance;
        OpenWithClass(level, {"r3"});
        // The writer's number form cannot carry every float; the engine's records can.
        for (int i = 0; i < world->numAdjoins; i++)
            world->aAdjoins[i].distance = distance;
    }

    // The level each room records for a kind, -1 for a room not reached.
    std::vector<float> Levels(int kind, int rooms = 5)
    {
        std::vector<float> out;
        for (int i = 0; i < rooms; i++) {
            const drevAIAwarenessEntry* e = drevAIAwareness_GetEntry(Sector(i));
            // A room with no entry was never reached in this period; the tests read it as -1.
            out.push_back(e ? e->level[kind] : -1.0f);
        }
        return out;
    }

    int AwareCalls() const
    {
        int n = 0;
        // Only awareness calls are counted among all recorded instinct calls; the bool adds 0 or
        // 1.
        for (const InstinctCall& c : gCalls)
            n += c.event == DREVAI_EVENT_AWARE;
        return n;
    }
};

// Opening the level fills the awareness event slot with a callback on a 1000 ms period, and
// closing awareness empties the slot again.
TEST_F(AIAwarenessTest, OpenRegistersTheOnceASecondPass)
{
    OpenChain(1.0f);
    EXPECT_NE(drevEvent_aSlots[DREVAIAWARENESS_EVENT_TYPE].callback, nullptr);
    EXPECT_EQ(drevEvent_aSlots[DREVAIAWARENESS_EVENT_TYPE].periodMs, 1000u);
    drevAIAwareness_Close();
    EXPECT_EQ(drevEvent_aSlots[DREVAIAWARENESS_EVENT_TYPE].callback, nullptr);
}

// Here the pass is driven by engine clock ticks and the event scheduler, not by calling
// drevAIAwareness_Periodic directly.
TEST_F(AIAwarenessTest, TheEngineClockSpreadsOnceASecond)
{
    OpenChain(1.0f);
    drevAIActor* sleeper = MakeActor(V3(3, 1, 0.2f), 1, false);
    rendVector3 at = V3(1, 1, 1);
    drevAIAwareness_PostEvent(Sector(0), &at, 0, 3.0f, nullptr);
    uint32_t period = drevAIAwareness_Period();
    // Nine ticks of 100 ms reach 900 ms, short of the 1000 ms period, so no pass has run: the
    // period count is unchanged and the sleeper at x = 3 is still asleep.
    for (int ms = 0; ms < 900; ms += 100) {
        gFakeTicks += 100;
        drevMain_UpdateClock();
        drevEvent_Tick();
    }
    EXPECT_EQ(drevAIAwareness_Period(), period);
    EXPECT_EQ(sleeper->mode & DREVAI_MODE_ASLEEP, DREVAI_MODE_ASLEEP);
    // Three more ticks take the clock to 1200 ms, past 1000, so exactly one pass runs: the count
    // rises by one and the posted event wakes the sleeper.
    for (int ms = 0; ms < 300; ms += 100) {
        gFakeTicks += 100;
        drevMain_UpdateClock();
        drevEvent_Tick();
    }
    EXPECT_EQ(drevAIAwareness_Period(), period + 1);
    EXPECT_EQ(sleeper->mode & DREVAI_MODE_ASLEEP, 0u);
}

TEST_F(AIAwarenessTest, ChainRecordsFullLoudnessNextDoorThenLessPerAdjoin)
{
    OpenChain(1.0f);
    rendVector3 at = V3(1, 1, 1);
    // PostEvent returns 1 when the event is queued for the next pass.
    ASSERT_EQ(drevAIAwareness_PostEvent(Sector(0), &at, DREVAIAWARENESS_BLAST, 3.0f, nullptr), 1);
    drevAIAwareness_Periodic();
    // Loudness 3 with distance 1 on each adjoin: A and its neighbour B both record 3, then C 2 and
    // D 1; E would get 0 and has no entry.
    EXPECT_EQ(Levels(DREVAIAWARENESS_BLAST), (std::vector<float>{3.0f, 3.0f, 2.0f, 1.0f, -1.0f}));
    // A reached room still holds a zero level for every other kind.
    EXPECT_EQ(Levels(DREVAIAWARENESS_NOISE), (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f, -1.0f}));
    const drevAIAwarenessEntry* c = drevAIAwareness_GetEntry(Sector(2));
    // Position and via are indexed by kind like level: C keeps where the event happened, x = 1,
    // and the doorway it came through; in the event's own room via is the event position itself.
    EXPECT_FLOAT_EQ(c->position[1].x, 1.0f);
    EXPECT_FLOAT_EQ(c->via[1].x, 4.0f); // through the doorway at x = 4
    EXPECT_FLOAT_EQ(drevAIAwareness_GetEntry(Sector(0))->via[1].x, 1.0f);
    // The next period forgets it all.
    drevAIAwareness_Periodic();
    // Entries last only one period, so a pass with nothing pending leaves every room without an
    // entry.
    EXPECT_EQ(drevAIAwareness_GetEntry(Sector(0)), nullptr);
}

TEST_F(AIAwarenessTest, TheLouderOfTwoEventsWins)
{
    OpenChain(1.0f);
    drevThingRec* quiet = Spawn(DREVTHING_ITEM, DREVTHING_MOVE_NONE, V3(1, 1, 1), 0);
    drevThingRec* loud = Spawn(DREVTHING_ITEM, DREVTHING_MOVE_NONE, V3(5, 1, 1), 2);
    rendVector3 a = V3(1, 1, 1), c = V3(5, 1, 1);
    drevAIAwareness_PostEvent(Sector(0), &a, DREVAIAWARENESS_NOISE, 2.0f, quiet);
    // C's 3 reaches B and D at full loudness and A and E at 2, so A ties with its own event of 2.
    drevAIAwareness_PostEvent(Sector(2), &c, DREVAIAWARENESS_NOISE, 3.0f, loud);
    drevAIAwareness_Periodic();
    // A: 2 from its own event beats the 2 arriving from C (first kept); B..D: C's.
    EXPECT_EQ(Levels(DREVAIAWARENESS_NOISE), (std::vector<float>{2.0f, 3.0f, 3.0f, 3.0f, 2.0f}));
    EXPECT_EQ(drevAIAwareness_GetEntry(Sector(0))->source[0], quiet);
    // Source and position follow whichever event set the room's level, so B to E name the loud
    // thing at x = 5.
    for (int i = 1; i < 5; i++) {
        EXPECT_EQ(drevAIAwareness_GetEntry(Sector(i))->source[0], loud) << i;
        EXPECT_FLOAT_EQ(drevAIAwareness_GetEntry(Sector(i))->position[0].x, 5.0f) << i;
    }
}

TEST_F(AIAwarenessTest, ThirtyThirdEventIsRefusedUntilTheNextPass)
{
    OpenChain(1.0f);
    rendVector3 at = V3(1, 1, 1);
    for (int i = 0; i < DREVAIAWARENESS_MAX_EVENTS; i++)
        ASSERT_EQ(drevAIAwareness_PostEvent(Sector(0), &at, 0, 1.0f, nullptr), 1);
    // Once the pending list is full, a post is refused with 0.
    EXPECT_EQ(drevAIAwareness_PostEvent(Sector(0), &at, 0, 1.0f, nullptr), 0);
    EXPECT_EQ(drevAIAwareness_PostEvent(Sector(0), &at, 3, 1.0f, nullptr), 0); // no such kind either
    // A pass empties the pending list, so posting is accepted again.
    drevAIAwareness_Periodic();
    EXPECT_EQ(drevAIAwareness_NumPending(), 0);
    EXPECT_EQ(drevAIAwareness_PostEvent(Sector(0), &at, 0, 1.0f, nullptr), 1);
    // After the AI closes, posts are refused.
    drevAI_Close();
    EXPECT_EQ(drevAIAwareness_PostEvent(Sector(0), &at, 0, 1.0f, nullptr), 0);
}

TEST_F(AIAwarenessTest, ActorsInReachedRoomsWakeAndAQuietSecondTellsNobody)
{
    OpenChain(1.0f);
    drevAIActor* sleeper = MakeActor(V3(3, 1, 0.2f), 1, false);
    drevAIActor* far = MakeActor(V3(9, 1, 0.2f), 4, false);
    rendVector3 at = V3(1, 1, 1);
    // Loudness 3 stops short of the fifth room, as the chain test shows, so the actor at x = 9
    // stays asleep.
    drevAIAwareness_PostEvent(Sector(0), &at, 0, 3.0f, nullptr);
    drevAIAwareness_Periodic();
    EXPECT_EQ(sleeper->mode & DREVAI_MODE_ASLEEP, 0u);
    EXPECT_EQ(far->mode & DREVAI_MODE_ASLEEP, DREVAI_MODE_ASLEEP);
    // Only the woken sleeper gets an aware call.
    EXPECT_EQ(AwareCalls(), 1);
    gCalls.clear();
    // With nothing pending, the next pass calls no instinct.
    drevAIAwareness_Periodic();
    EXPECT_EQ(AwareCalls(), 0);
}

TEST_F(AIAwarenessTest, BadAdjoinDistancesCountAsNothingAndTheWalkEnds)
{
    // A negative distance would make every hop louder and the rooms pass the
    // event back and forth for ever.
    for (float d : {-1.0f, NAN, -INFINITY, INFINITY}) {
        // Each bad distance is counted as 0: every room gets the full 3, and the walk still ends.
        OpenChain(d);
        rendVector3 at = V3(1, 1, 1);
        drevAIAwareness_PostEvent(Sector(0), &at, 0, 3.0f, nullptr);
        drevAIAwareness_Periodic();
        EXPECT_EQ(Levels(0), std::vector<float>(5, 3.0f)) << d;
        // The level is closed so that the next distance opens a fresh world.
        drevMain_CloseLevel();
    }
}

TEST_F(AIAwarenessTest, LongChainsAreReachedToTheEnd)
{
    // With distance 0 the loudness never falls, so the event reaching room 399 shows the walk is
    // not cut short on a long chain.
    OpenChain(0.0f, 400);
    rendVector3 at = V3(1, 1, 1);
    drevAIAwareness_PostEvent(Sector(0), &at, 2, 1.0f, nullptr);
    drevAIAwareness_Periodic();
    ASSERT_NE(drevAIAwareness_GetEntry(Sector(399)), nullptr);
    EXPECT_FLOAT_EQ(drevAIAwareness_GetEntry(Sector(399))->level[2], 1.0f);
}

} // namespace
