// Message delivery and wake-ups: nesting on running and sleeping cogs, the
// cog tick's order and timing, paused and disabled cogs, the rules that
// combine the answers of several cogs, link masks and serials, multiplayer
// forwarding, timer events and player actions.
#include "Net/drevNetCog.h"
#include "Win95/stdNet.h"
#include "cogExecUtil.h"


using namespace cogtest;

namespace {

std::vector<std::string> forwarded;

class CogMessage : public ExecTest {
public:
    decltype(drevNetCog_calls.sendMessage) savedForward = nullptr;
    drevThingRec things[4]{};

    void SetUp() override
    {
        ExecTest::SetUp();
        forwarded.clear();
        savedForward = drevNetCog_calls.sendMessage;
        drevNetCog_calls.sendMessage = [](drevCogRec*, int message, int, int, int, int, int, float, float, float, float,
                                          int) { forwarded.push_back(std::to_string(message)); };
        for (int i = 0; i < 4; i++) {
            things[i].index = (uint32_t)i;
            things[i].type = DREVTHING_ACTOR;
        }
        things[3].type = DREVTHING_PLAYER;
        current.aThings = things;
        current.numThings = 4;
        current.lastThing = 3;
    }
    void TearDown() override
    {
        drevNetCog_calls.sendMessage = savedForward;
        stdNet_bIsHost = 0;
        ExecTest::TearDown();
    }
    // Makes the instance the current world's only cog, which the tick visits.
    void TickOnly(Instance& in)
    {
        current.aCogs = &in.cog;
        current.numCogs = 1;
    }
    void Tick(uint32_t now)
    {
        drevClock.totalMs = now;
        drevCogMessage_TickAll();
    }
    void Link(drevCogRec* cog, drevThingRec* thing, int32_t linkId = 0, uint32_t mask = DREVCOG_DEFAULT_MASK)
    {
        drevCog_aThingLinks[drevCog_numThingLinks++] = {thing, thing->serial, cog, linkId, mask};
    }
};

// A script whose handlers note what they run.
const char* kFlowSymbols = "message startup\nmessage user0\nmessage user1\nmessage pulse\nmessage timer\n";

// A message to a running cog runs nested and the outer handler goes on; with
// all four frames in use the nested handler saves nothing, and its return
// resumes the position kept in the fourth frame.
TEST_F(CogMessage, MessagesToARunningCog)
{
    struct Case {
        const char* body;
        std::vector<std::string> notes;
    } cases[] = {
        {"startup: note(1); sendself(user0); note(3); return;\nuser0: note(2); return;\n", {"1", "2", "3"}},
        {"startup: call f1; return;\nf1: call f2; return;\nf2: call f3; return;\n"
         "f3: call f4; note(3); return;\nf4: sendself(user0); note(4); return;\nuser0: note(9); return;\n",
         {"9", "3"}},
    };
    for (const Case& k : cases) {
        Compiled c;
        Compile(c, k.body, kFlowSymbols);
        ASSERT_TRUE(c.ok) << c.log;
        Instance in(&c.script);
        verbLog.clear();
        in.Send(3);
        EXPECT_EQ(verbLog, k.notes) << k.body;
        EXPECT_EQ(in.cog.runState, DREVCOG_STOPPED);
        EXPECT_EQ(in.cog.callDepth, 0u);
    }
}

// A handler on a stopped cog starts from an empty stack; one nested in a
// running handler leaves the outer values below its own.
TEST_F(CogMessage, NestedHandlersShareTheStack)
{
    Compiled c;
    Compile(c, "startup: notestack(); 1; 2; sendself(user0); return;\nuser0: notestack(); return;\n", kFlowSymbols);
    ASSERT_TRUE(c.ok) << c.log;
    Instance in(&c.script);
    in.cog.stackCount = 5;
    in.Send(3);
    EXPECT_EQ(verbLog, (std::vector<std::string>{"stack 0", "stack 2"}));
}

TEST_F(CogMessage, SleepingCogsAndTheWakeupRequest)
{
    Compiled c;
    Compile(c,
            "startup: note(1); sleep(1); note(3); return;\n"
            "user0: note(2); return;\n"
            "user1: note(20); wakeup(); return;\n",
            kFlowSymbols);
    ASSERT_TRUE(c.ok) << c.log;
    Instance a(&c.script);
    a.Send(3);
    EXPECT_EQ(a.cog.runState, DREVCOG_SLEEPING);
    EXPECT_EQ(a.cog.waitArg, 1000u);
    // Without wakeup the interrupted sleep goes on with its wake time.
    a.Send(27);
    EXPECT_EQ(verbLog, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(a.cog.runState, DREVCOG_SLEEPING);
    EXPECT_EQ(a.cog.waitArg, 1000u);
    // With wakeup the interrupted code continues within the same delivery.
    a.Send(28);
    EXPECT_EQ(verbLog, (std::vector<std::string>{"1", "2", "20", "3"}));
    EXPECT_EQ(a.cog.runState, DREVCOG_STOPPED);
}

TEST_F(CogMessage, ANestedHandlerThatSleepsPutsTheWholeCogToSleep)
{
    Compiled c;
    Compile(c,
            "startup: note(1); sendself(user0); note(4); return;\n"
            "user0: note(2); sleep(1); note(3); return;\n",
            kFlowSymbols);
    ASSERT_TRUE(c.ok) << c.log;
    Instance in(&c.script);
    TickOnly(in);
    in.Send(3);
    EXPECT_EQ(verbLog, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(in.cog.runState, DREVCOG_SLEEPING);
    Tick(1001);
    EXPECT_EQ(verbLog, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(in.cog.runState, DREVCOG_NESTED); // the outer handler is not resumed
}

TEST_F(CogMessage, ASleepEndsStrictlyAfterItsTime)
{
    Compiled c;
    Compile(c, "startup: sleep(0.5); note(1); return;\n", kFlowSymbols);
    ASSERT_TRUE(c.ok);
    Instance in(&c.script);
    TickOnly(in);
    drevClock.totalMs = 100;
    in.Send(3);
    EXPECT_EQ(in.cog.waitArg, 600u);
    Tick(600);
    EXPECT_TRUE(verbLog.empty());
    Tick(601);
    EXPECT_EQ(verbLog, std::vector<std::string>{"1"});
}

TEST_F(CogMessage, PulseBeforeTimerBeforeWake)
{
    Compiled c;
    Compile(c,
            "startup: sleep(0.01); note(3); return;\n"
            "pulse: note(1); return;\n"
            "timer: note(2); return;\n",
            kFlowSymbols);
    ASSERT_TRUE(c.ok);
    Instance in(&c.script);
    TickOnly(in);
    in.Send(3);
    in.cog.flags |= DREVCOG_FLAG_PULSE | DREVCOG_FLAG_TIMER;
    in.cog.pulsePeriod = 250;
    in.cog.nextPulse = 20;
    in.cog.timerTime = 20;
    Tick(20);
    EXPECT_EQ(verbLog, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(in.cog.nextPulse, 270u);
    EXPECT_FALSE(in.cog.flags & DREVCOG_FLAG_TIMER);
    EXPECT_EQ(in.cog.timerTime, 0u);
    Tick(269);
    EXPECT_EQ(verbLog.size(), 3u);
    Tick(270);
    EXPECT_EQ(verbLog.size(), 4u);
}

TEST_F(CogMessage, PausedDisabledAndNoControlCogs)
{
    Compiled c;
    Compile(c, "startup: sleep(0.01); note(3); return;\npulse: note(1); return;\n", kFlowSymbols);
    ASSERT_TRUE(c.ok);
    Instance paused(&c.script), disabled(&c.script);
    drevCogRec cogs[2];
    current.aCogs = cogs;
    current.numCogs = 2;
    cogs[0] = paused.cog;
    cogs[1] = disabled.cog;
    for (drevCogRec& cog : cogs) {
        drevCog_SendMessageEx(&cog, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        cog.flags |= DREVCOG_FLAG_PULSE;
        cog.pulsePeriod = 100;
        cog.nextPulse = 50;
    }
    cogs[0].flags |= DREVCOG_FLAG_PAUSED;
    cogs[1].flags |= DREVCOG_FLAG_DISABLED;
    // Nothing at all while the game state holds the controls.
    drevGameState[DREVGAME_STATE] = DREVGAME_NO_CONTROLS;
    Tick(60);
    EXPECT_EQ(cogs[0].nextPulse, 50u);
    drevGameState[DREVGAME_STATE] = DREVGAME_RUNNING;
    Tick(60);
    // The paused cog's pulse ticks but runs nothing; its sleep still ends.
    EXPECT_EQ(cogs[0].nextPulse, 160u);
    EXPECT_EQ(verbLog, std::vector<std::string>{"3"});
    // The disabled cog gets nothing, not even its pulse, and sleeps on.
    EXPECT_EQ(cogs[1].nextPulse, 50u);
    EXPECT_EQ(cogs[1].runState, DREVCOG_SLEEPING);
    EXPECT_EQ(drevCog_SendMessageEx(&cogs[1], 3, 0, 0, 0, 0, 0, 0, 0, 0, 0), DREVCOG_NO_ANSWER);
    EXPECT_EQ(drevCog_SendMessageEx(&cogs[0], 3, 0, 0, 0, 0, 0, 0, 0, 0, 0), DREVCOG_NO_ANSWER);
    for (drevCogRec& cog : cogs)
        cog.symbolTable = nullptr; // owned by the instances
}

TEST_F(CogMessage, WaitingForAThingEndsWhenItsPathStops)
{
    Compiled c;
    Compile(c, "startup: waitthing(2); note(1); return;\n", kFlowSymbols);
    ASSERT_TRUE(c.ok);
    Instance in(&c.script);
    TickOnly(in);
    things[2].moveType = DREVTHING_MOVE_PATH;
    things[2].path.pathFlags = 0x2; // still rotating
    in.Send(3);
    Tick(10);
    EXPECT_TRUE(verbLog.empty());
    things[2].path.pathFlags = 0;
    Tick(20);
    EXPECT_EQ(verbLog, std::vector<std::string>{"1"});
}

TEST_F(CogMessage, ThingPulseAndTimer)
{
    Compiled c;
    Compile(c, "pulse: logsender(); return;\ntimer: note(4); return;\n", "message pulse\nmessage timer\n");
    ASSERT_TRUE(c.ok);
    Instance in(&c.script);
    drevThingRec* thing = &things[2];
    thing->classCog = &in.cog;
    thing->timerDueMs = 300;
    thing->pulseDueMs = 100;
    thing->pulsePeriodMs = 50;
    thing->flags |= DREVCOG_THING_PULSE | DREVCOG_THING_TIMER;
    drevClock.totalMs = 99;
    drevCog_ThingTick(thing);
    EXPECT_TRUE(verbLog.empty());
    drevClock.totalMs = 100;
    drevCog_ThingTick(thing);
    EXPECT_EQ(verbLog, std::vector<std::string>{"sender 3 2 source 0 -1 link 0"});
    EXPECT_EQ(thing->pulseDueMs, 150u);
    drevClock.totalMs = 300;
    drevCog_ThingTick(thing);
    EXPECT_EQ(verbLog.back(), "4");
    EXPECT_FALSE(thing->flags & DREVCOG_THING_TIMER);
    EXPECT_EQ(verbLog.size(), 3u); // the pulse was due at 150 as well
    EXPECT_EQ(thing->pulseDueMs, 350u);
    drevClock.totalMs = 350;
    drevCog_ThingTick(thing); // the pulse again, the timer no more
    EXPECT_EQ(verbLog.size(), 4u);
    thing->classCog = nullptr;
}

// The answers: "damaged" passes the damage from script to script, every
// other message sums; no answer is left out.
TEST_F(CogMessage, DamagedAnswersPassOnAndOthersSum)
{
    Compiled ten, none, four;
    const char* symbols = "message damaged\nmessage touched\n";
    Compile(ten, "damaged: note(getparam0()); returnex(10); return;\ntouched: returnex(1.0); return;\n", symbols);
    Compile(none, "damaged: note(getparam0()); return;\ntouched: returnex(2.0); return;\n", symbols);
    Compile(four, "damaged: note(getparam0()); returnex(4); return;\n", symbols);
    ASSERT_TRUE(ten.ok && none.ok && four.ok) << ten.log << none.log << four.log;
    Instance a(&ten.script), b(&none.script), d(&four.script);
    drevThingRec* thing = &things[1];
    thing->classCog = &a.cog;
    thing->captureCog = &b.cog;
    Link(&d.cog, thing);
    EXPECT_FLOAT_EQ(drevCog_SendToThingEx(thing, nullptr, 10, 25.0f, 0, 0, 0), 4.0f);
    EXPECT_EQ(verbLog, (std::vector<std::string>{"25", "10", "10"}));
    // "touched": 1.0 from the class cog, 2.0 from the capture cog, none from the third.
    EXPECT_FLOAT_EQ(drevCog_SendToThingEx(thing, nullptr, 14, 0, 0, 0, 0), 3.0f);
    // A thing with no cogs answers "damaged" with the damage it was given.
    EXPECT_FLOAT_EQ(drevCog_SendToThingEx(&things[2], nullptr, 10, 7.5f, 0, 0, 0), 7.5f);
    EXPECT_FLOAT_EQ(drevCog_SendToThingEx(&things[2], nullptr, 14, 7.5f, 0, 0, 0), 0.0f);
    thing->classCog = nullptr;
    thing->captureCog = nullptr;
}

TEST_F(CogMessage, SectorAndSurfaceAnswers)
{
    Compiled none, three;
    const char* symbols = "message damaged\nmessage entered\n";
    Compile(none, "damaged: logsender(); return;\nentered: returnex(2); return;\n", symbols);
    Compile(three, "damaged: note(getparam0()); returnex(3); return;\nentered: returnex(5); return;\n", symbols);
    ASSERT_TRUE(none.ok && three.ok);
    Instance a(&none.script), b(&three.script);
    drevSectorRec sectors[2]{};
    sectors[0].index = 0;
    sectors[1].index = 1;
    drevCog_aSectorLinks[0] = {&sectors[1], &a.cog, 7, DREVCOG_DEFAULT_MASK};
    drevCog_aSectorLinks[1] = {&sectors[1], &b.cog, 8, DREVCOG_DEFAULT_MASK};
    drevCog_numSectorLinks = 2;
    EXPECT_FLOAT_EQ(drevCog_SendToSectorEx(&sectors[1], nullptr, 10, 12.0f, 0, 0, 0), 3.0f);
    EXPECT_EQ(verbLog, (std::vector<std::string>{"sender 5 1 source 0 -1 link 7", "12"}));
    EXPECT_FLOAT_EQ(drevCog_SendToSectorEx(&sectors[1], nullptr, 6, 0, 0, 0, 0), 7.0f);
    // A sector without a linked cog answers "damaged" with 0.
    EXPECT_FLOAT_EQ(drevCog_SendToSectorEx(&sectors[0], nullptr, 10, 12.0f, 0, 0, 0), 0.0f);
    // Only an entry without an answer: the damage passes through unchanged.
    drevCog_numSectorLinks = 1;
    EXPECT_FLOAT_EQ(drevCog_SendToSectorEx(&sectors[1], nullptr, 10, 12.0f, 0, 0, 0), 12.0f);

    drevSurfaceRec surface{};
    surface.index = 9;
    drevCog_aSurfaceLinks[0] = {&surface, &b.cog, 1, DREVCOG_DEFAULT_MASK};
    drevCog_numSurfaceLinks = 1;
    verbLog.clear();
    EXPECT_FLOAT_EQ(drevCog_SendToSurfaceEx(&surface, &things[3], 10, 6.0f, 0, 0, 0), 3.0f);
    EXPECT_EQ(verbLog, std::vector<std::string>{"6"});
}

TEST_F(CogMessage, LinkMasksAndSerialsChooseTheReceivers)
{
    Compiled c;
    Compile(c, "touched: logsender(); returnex(1); return;\n", "message touched\n");
    ASSERT_TRUE(c.ok);
    Instance in(&c.script);
    drevThingRec* thing = &things[0];
    thing->serial = 5;
    Link(&in.cog, thing, 3, 0x401);          // hears no source and the player
    Link(&in.cog, thing, 4, 1u << 2);        // hears actors only
    struct Case {
        drevThingRec* source;
        std::vector<std::string> heard;
    } cases[] = {
        {nullptr, {"sender 3 0 source 0 -1 link 3"}},
        {&things[3], {"sender 3 0 source 3 3 link 3"}},
        {&things[1], {"sender 3 0 source 3 1 link 4"}},
    };
    for (const Case& k : cases) {
        verbLog.clear();
        drevCog_SendToThing(thing, k.source, 14);
        EXPECT_EQ(verbLog, k.heard);
    }
    // The slot was reused by another thing: the old links hear nothing.
    thing->serial = 6;
    verbLog.clear();
    EXPECT_FLOAT_EQ(drevCog_SendToThingEx(thing, nullptr, 14, 0, 0, 0, 0), 0.0f);
    EXPECT_TRUE(verbLog.empty());
}

TEST_F(CogMessage, AThingDeliveryVisitsOnlyTheLinksItBeganWith)
{
    static CogMessage* self;
    self = this;
    drevCog_RegisterVerb(drevCog_pSymbolTable, [](drevCogRec* cog) { self->Link(cog, &self->things[0]); },
                         "linkmore");
    Compiled d;
    Compile(d, "touched: note(1); linkmore(); return;\n", "message touched\n");
    ASSERT_TRUE(d.ok) << d.log;
    Instance in(&d.script);
    Link(&in.cog, &things[0]);
    drevCog_SendToThing(&things[0], nullptr, 14);
    EXPECT_EQ(verbLog.size(), 1u);
    EXPECT_EQ(drevCog_numThingLinks, 2u);
}

TEST_F(CogMessage, MultiplayerClientsLeaveMessagesToTheHost)
{
    Compiled c;
    Compile(c,
            "startup: note(3); return;\nactivate: note(1); returnex(5); return;\npulse: note(13); return;\n"
            "playeraction: note(44); returnex(1); return;\n",
            "message startup\nmessage activate\nmessage pulse\nmessage playeraction\n");
    ASSERT_TRUE(c.ok) << c.log;
    Instance in(&c.script);
    drevGameState[DREVGAME_SESSION] = DREVGAME_MULTIPLAYER;
    stdNet_bIsHost = 0;
    in.Send(3);
    EXPECT_EQ(verbLog, std::vector<std::string>{"3"});
    EXPECT_FLOAT_EQ(in.Send(1), 0.0f);
    EXPECT_FLOAT_EQ(in.Send(13), 0.0f);
    EXPECT_EQ(forwarded, std::vector<std::string>{"1"});
    drevCog_actionCog = &in.cog;
    EXPECT_EQ(drevCogMessage_SendPlayerAction(2, 0, 0.0f), 0);
    EXPECT_EQ(verbLog, std::vector<std::string>{"3"});
    // The host, and a cog that runs locally, run everything themselves.
    stdNet_bIsHost = 1;
    EXPECT_FLOAT_EQ(in.Send(1), 5.0f);
    stdNet_bIsHost = 0;
    in.cog.flags |= DREVCOG_FLAG_LOCAL;
    EXPECT_FLOAT_EQ(in.Send(1), 5.0f);
    drevGameState[DREVGAME_SESSION] = 0;
}

TEST_F(CogMessage, PlayerActions)
{
    Compiled answers, silent;
    Compile(answers, "playeraction: logsender(); note(getparam0()); returnex(0); return;\n",
            "message playeraction\n");
    Compile(silent, "startup: return;\n", "message startup\n");
    ASSERT_TRUE(answers.ok && silent.ok);
    Instance a(&answers.script), s(&silent.script);
    EXPECT_EQ(drevCogMessage_SendPlayerAction(3, 0, 0.0f), 1); // no action cog
    drevCog_actionCog = &a.cog;
    EXPECT_EQ(drevCogMessage_SendPlayerAction(35, 7, 0.5f), 0); // bit 35 & 31 = 3
    EXPECT_EQ(verbLog, (std::vector<std::string>{"sender 0 0 source 0 0 link 0", "35"}));
    EXPECT_FLOAT_EQ(a.cog.params[1], 7.0f);
    EXPECT_FLOAT_EQ(a.cog.params[2], 0.5f);
    drevCog_actionMask = ~(1u << 3);
    EXPECT_EQ(drevCogMessage_SendPlayerAction(3, 0, 0.0f), 1);
    EXPECT_EQ(verbLog.size(), 2u);
    drevCog_actionCog = &s.cog; // no handler: the action happens
    drevCog_actionMask = 0xffffffffu;
    EXPECT_EQ(drevCogMessage_SendPlayerAction(3, 0, 0.0f), 1);
}

TEST_F(CogMessage, TimerEventsReachTheirCog)
{
    Compiled c;
    Compile(c, "timer: logsender(); note(getparam0()); return;\n", "message timer\n");
    ASSERT_TRUE(c.ok);
    Instance a(&c.script), b(&c.script);
    current.aCogs = &a.cog;
    current.numCogs = 1;
    staticWorld.aCogs = &b.cog;
    staticWorld.numCogs = 1;
    b.cog.index = 0x8000;
    float value = 12.0f;
    uint32_t words[4] = {0x8000, 6, 0, 0};
    memcpy(&words[2], &value, 4);
    EXPECT_EQ(drevCog_OnTimerEvent(0, words), 1);
    EXPECT_EQ(verbLog, (std::vector<std::string>{"sender 9 32768 source 0 0 link 6", "12"}));
    words[0] = 5; // no such cog
    EXPECT_EQ(drevCog_OnTimerEvent(0, words), 1);
    EXPECT_EQ(verbLog.size(), 2u);
}

TEST_F(CogMessage, SendToAllVisitsTheStaticWorldFirst)
{
    Compiled one, two;
    Compile(one, "user0: note(1); return;\n", "message user0\n");
    Compile(two, "user0: note(2); return;\n", "message user0\n");
    ASSERT_TRUE(one.ok && two.ok);
    Instance a(&one.script), b(&two.script);
    current.aCogs = &a.cog;
    current.numCogs = 1;
    staticWorld.aCogs = &b.cog;
    staticWorld.numCogs = 1;
    drevCog_SendToAllEx(27, 0, 0, 3, 1, 0, 0, 0, 0);
    drevCogMessage_SendToAll(27, 0, 0, 3, 2);
    EXPECT_EQ(verbLog, (std::vector<std::string>{"2", "1", "2", "1"}));
}

// A script may chain a few hundred messages to itself: each runs, none is dropped.
TEST_F(CogMessage, AChainOf200SelfSentMessagesRunsToItsEnd)
{
    Compiled c;
    Compile(c, "user0: note(1); count = count + 1; if (count < 200) sendself(user0); return;\n",
            std::string(kFlowSymbols) + "int count=0 local\n");
    ASSERT_TRUE(c.ok) << c.log;
    Instance in(&c.script, "chain.cog");
    in.Send(27);
    EXPECT_EQ(verbLog.size(), 200u);
    EXPECT_EQ(consoleLog.find("dropped"), std::string::npos) << consoleLog;
    EXPECT_EQ(drevCog_deliveryDepth, 0);
}

// A handler that messages itself without end: deliveries past the nesting
// limit are dropped with a line, and the stack unwinds.
TEST_F(CogMessage, RunawayNestedDeliveryIsCutOff)
{
    Compiled c;
    Compile(c, "user0: note(1); sendself(user0); return;\n", kFlowSymbols);
    ASSERT_TRUE(c.ok);
    Instance in(&c.script, "loop.cog");
    in.Send(27);
    EXPECT_EQ(verbLog.size(), (size_t)DREVCOG_MAX_NESTED_DELIVERY);
    EXPECT_NE(consoleLog.find("Cog loop.cog: Message 27 dropped, deliveries nested deeper than " +
                              std::to_string(DREVCOG_MAX_NESTED_DELIVERY) + ".\n"),
              std::string::npos);
    EXPECT_EQ(drevCog_deliveryDepth, 0);
    EXPECT_NE(in.cog.runState, DREVCOG_RUNNING);
}

// A bound on the machine's instructions ends a script that never would:
// the run it is spent in stops, and so does the run that sent it the
// message; a run begun with the bound spent stops at once.
TEST_F(CogMessage, ASpentStepBoundStopsEveryRun)
{
    Compiled c;
    Compile(c, "user0: note(1); sendself(user1); note(3); return;\nuser1: note(2); while (1) x = x + 1; return;\n",
            kFlowSymbols);
    ASSERT_TRUE(c.ok) << c.log;
    Instance in(&c.script, "endless.cog");
    drevCogInterp_stepBudget = 10000;
    in.Send(27);
    EXPECT_EQ(verbLog, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(drevCogInterp_stepBudget, 0);
    EXPECT_EQ(in.cog.runState, DREVCOG_STOPPED);
    EXPECT_EQ(in.cog.callDepth, 0u);
    EXPECT_EQ(drevCog_deliveryDepth, 0);
    in.Send(27);
    EXPECT_EQ(verbLog.size(), 2u) << "nothing runs once the bound is spent";
    drevCogInterp_stepBudget = -1;
}

TEST_F(CogMessage, TraceLinesDescribeTheDelivery)
{
    Compiled c;
    Compile(c, "startup: return;\n", "message startup\n");
    ASSERT_TRUE(c.ok);
    // Names come from level data: they must print as they stand.
    Instance in(&c.script, "%s%n%x.cog");
    in.cog.flags |= DREVCOG_FLAG_TRACE;
    drevCog_SendMessageEx(&in.cog, 3, 3, 1, 0, -1, 2, 1.5f, 0, 0, 0);
    drevCogMessage_Send(&in.cog, 9, 0, 0, 0, 0, 0);
    in.cog.flags |= DREVCOG_FLAG_PAUSED;
    drevCogMessage_Send(&in.cog, 3, 0, 0, 0, 0, 0);
    in.cog.flags |= DREVCOG_FLAG_DISABLED;
    drevCogMessage_Send(&in.cog, 3, 0, 0, 0, 0, 0);
    EXPECT_EQ(consoleLog,
              "Cog %s%n%x.cog: MessageEx 3 delivered, senderType=3, senderIndex=1, sourceType=0, sourceIndex=-1, "
              "linkId=2, param0=1.5, param1=0, param2=0, param3=0.\n"
              "--Cog %s%n%x.cog: MessageEx 3 received and accepted for execution.\n"
              "Cog %s%n%x.cog: execution started.\n"
              "Cog %s%n%x.cog: Returned from depth 0.\n"
              "Cog %s%n%x.cog: Message 9 delivered, senderType=0, senderIndex=0, sourceType=0, sourceIndex=0, "
              "linkId=0.\n"
              "--Cog %s%n%x.cog: Message 9 received but ignored.  No handler.\n"
              "Cog %s%n%x.cog: Message 3 delivered, senderType=0, senderIndex=0, sourceType=0, sourceIndex=0, "
              "linkId=0.\n"
              "--Cog %s%n%x.cog: Message 3 received but COG is paused.\n"
              "Cog %s%n%x.cog: Message 3 delivered, senderType=0, senderIndex=0, sourceType=0, sourceIndex=0, "
              "linkId=0.\n"
              "Cog %s%n%x.cog: Disabled, message ignored.\n");
}

} // namespace
