// Periodic event kinds and one-shot timers on the game clock.
#include "Engine/drevEvent.h"
#include "Engine/drevMain.h"
#include "World/worldTestUtil.h"

#include <vector>

namespace {

struct EventTest : EngineFixture {
    static std::vector<uint32_t> fired; // first parameter word of each timer
    static std::vector<uint32_t> periodic; // elapsed ms of each periodic run
    void SetUp() override
    {
        EngineFixture::SetUp();
        fired.clear();
        periodic.clear();
        drevEvent_Open();
        drevMain_ResetClock();
        drevEvent_RegisterType(4, Record, 0, DREVEVENT_TIMERS_ONLY);
    }
    // Timers call this with their parameter block and periodic kinds call it with null, which is
    // how the two lists are kept apart. Returning 0 tells a periodic kind it is not done.
    static int Record(uint32_t elapsed, uint32_t* params)
    {
        if (params)
            fired.push_back(params[0]);
        else
            periodic.push_back(elapsed);
        return 0;
    }
    static void Set(uint32_t id, uint32_t delay)
    {
        uint32_t params[4] = {id, 0, 0, 0};
        // SetTimer returns 1 when it takes a pool entry and 0 when the pool is full.
        ASSERT_EQ(drevEvent_SetTimer(4, params, delay), 1);
    }
    // One engine-tick's worth: the clock advanced by ms, then the event tick.
    static void Tick(uint32_t ms)
    {
        drevMain_StepClock(ms);
        drevEvent_Tick();
    }
};
std::vector<uint32_t> EventTest::fired;
std::vector<uint32_t> EventTest::periodic;

TEST_F(EventTest, EqualDueTimesFireInTheOrderSet)
{
    Set(1, 50);
    Set(2, 30);
    Set(3, 50);
    Set(4, 50);
    Set(5, 10);
    Tick(60);
    // The due times are 10, 30, 50, 50 and 50, and the tick at 60 fires them by due time. Timers
    // 1, 3 and 4 tie at 50, so they keep the order they were set in.
    EXPECT_EQ(fired, (std::vector<uint32_t>{5, 2, 1, 3, 4}));
    EXPECT_EQ(drevEvent_NumTimers(), 0);
}

TEST_F(EventTest, ATimerDueNowWaitsForTheNextTick)
{
    Set(1, 40);
    // With elapsed exactly 40, a due time of 40 has not passed yet. A timer fires only once the
    // clock is past its due time.
    Tick(40);
    EXPECT_TRUE(fired.empty());
    Tick(10);
    EXPECT_EQ(fired, std::vector<uint32_t>{1});
}

TEST_F(EventTest, PoolOf512)
{
    for (uint32_t i = 0; i < DREVEVENT_NUM_TIMERS; i++)
        Set(i, 100 + i % 7);
    uint32_t params[4] = {};
    EXPECT_EQ(drevEvent_SetTimer(4, params, 1), 0);
    EXPECT_EQ(drevEvent_NumTimers(), DREVEVENT_NUM_TIMERS);
    // The first entry taken is entry 0.
    EXPECT_EQ(drevEvent_aTimers[0].params[0], 0u);
    Tick(200);
    EXPECT_EQ(fired.size(), (size_t)DREVEVENT_NUM_TIMERS);
    // After every timer has fired, its entries go back to the pool, so setting a new timer
    // succeeds again.
    EXPECT_EQ(drevEvent_SetTimer(4, params, 1), 1);
}

int RearmZero(uint32_t, uint32_t* params)
{
    EventTest::fired.push_back(params[0]);
    if (params[0] == 1) {
        uint32_t again[4] = {2, 0, 0, 0};
        // A delay of 0 set from inside a callback is not fired in the same pass. It waits for the
        // following tick.
        drevEvent_SetTimer(4, again, 0);
    }
    return 0;
}

TEST_F(EventTest, ADelay0TimerSetInACallbackFiresNextTick)
{
    drevEvent_RegisterType(4, RearmZero, 0, DREVEVENT_TIMERS_ONLY);
    Set(1, 5);
    Tick(10);
    EXPECT_EQ(fired, std::vector<uint32_t>{1});
    Tick(10);
    EXPECT_EQ(fired, (std::vector<uint32_t>{1, 2}));
}

TEST_F(EventTest, PeriodicKindsRunAfterTheirPeriod)
{
    // Kind 3 always says "not done": it is tried every tick once due.
    drevEvent_RegisterType(3, Record, 1000, DREVEVENT_PERIODIC);
    Tick(500);
    Tick(500);
    EXPECT_TRUE(periodic.empty()); // elapsed 1000 is not more than the period
    Tick(100);
    Tick(100);
    // The ticks at 1100 and 1200 both pass the period of 1000. Record answers "not done" each
    // time, so the kind runs on both.
    EXPECT_EQ(periodic, (std::vector<uint32_t>{1100, 1200}));
    // Kind 0 never runs periodically; a null callback with mode 0 switches a kind off.
    drevEvent_RegisterType(0, Record, 0, DREVEVENT_PERIODIC);
    drevEvent_RegisterType(3, nullptr, 0, DREVEVENT_OFF);
    Tick(100);
    EXPECT_EQ(periodic.size(), 2u);
}

int DoneRuns;
// A nonzero return marks the run done, which pushes the next run a full period later.
int Done(uint32_t, uint32_t*) { return ++DoneRuns; }

TEST_F(EventTest, APeriodicKindThatIsDoneWaitsAnotherPeriod)
{
    DoneRuns = 0;
    drevEvent_RegisterType(2, Done, 100, DREVEVENT_PERIODIC);
    for (int i = 0; i < 10; i++)
        Tick(50);
    EXPECT_EQ(DoneRuns, 3); // at 150, 300, 450
}

TEST_F(EventTest, ClosingTheLevelDropsEveryTimer)
{
    Set(1, 10);
    Set(2, 20);
    drevEvent_Close();
    drevEvent_Open();
    Tick(100);
    EXPECT_TRUE(fired.empty());
    Set(3, 10);
    // Reset also clears pending timers without a Close and Open.
    drevEvent_Reset();
    Tick(100);
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(drevEvent_NumTimers(), 0);
}

TEST_F(EventTest, PausedClockHoldsTimers)
{
    Set(1, 30);
    drevMain_PauseClock();
    gFakeTicks += 10000;
    drevMain_ResumeClock();
    // Time that passes while the clock is paused is not counted. Only these 20 ms are added, which
    // is under the delay of 30.
    gFakeTicks += 20;
    drevMain_UpdateClock();
    drevEvent_Tick();
    EXPECT_TRUE(fired.empty());
}

TEST_F(EventTest, SecondStartupIsRefused)
{
    EXPECT_EQ(drevEvent_Startup(), 0);
    EXPECT_EQ(drevEvent_RegisterType(6, Record, 0, DREVEVENT_PERIODIC), 0);
}

} // namespace
