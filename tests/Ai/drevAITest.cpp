// The AI core: periodic runs, event dispatch and sleep, blocks and their free
// stack, the interest thing, the distractor, frame points and the console.
#include "aiTestUtil.h"

#include "World/drevThing.h"

namespace {

struct AICoreTest : AIFixture {};

TEST_F(AICoreTest, RegistryHoldsThirtyTwoNamesCutToThirtyOneCharacters)
{
    // Fills the registry from however many instincts the fixture already registered up to one
    // short of DREVAI_MAX_INSTINCTS, so the long name takes the last slot.
    for (int i = drevAI_NumInstincts(); i < DREVAI_MAX_INSTINCTS - 1; i++)
        ASSERT_NE(drevAI_RegisterInstinct(("x" + std::to_string(i)).c_str(), RecordingInstinct<0>, 1, 0, 0), nullptr);
    std::string longName(40, 'a');
    drevAIInstinctRec* last = drevAI_RegisterInstinct(longName.c_str(), RecordingInstinct<0>, 1, 0, 0);
    ASSERT_NE(last, nullptr);
    // The 40-character name is stored cut to its first 31 characters. Once every slot is taken,
    // registering returns null and the count stays at the maximum.
    EXPECT_EQ(std::string(last->name), std::string(31, 'a'));
    EXPECT_EQ(drevAI_RegisterInstinct("full", RecordingInstinct<0>, 1, 0, 0), nullptr);
    EXPECT_EQ(drevAI_NumInstincts(), DREVAI_MAX_INSTINCTS);
    EXPECT_EQ(drevAI_FindInstinct("r1")->handler, RecordingInstinct<1>);
    // Lookup is case-sensitive: 'R1' does not find 'r1'.
    EXPECT_EQ(drevAI_FindInstinct("R1"), nullptr);
}

TEST_F(AICoreTest, NewActorStartsAsleepAndIdleAtHome)
{
    OpenWithClass(genLevel_BoxRoom(), {"r0", "r1"});
    drevAIActor* actor = MakeActor(V3(1, 1, 0.2f), 0, false);
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(actor - drevAI_aActors, 0);
    EXPECT_EQ(actor->mode, 0x1004u);
    EXPECT_EQ(actor->numInstincts, 2u);
    // New actors get a move speed of 1.5, a home position taken from the spawn point and a home
    // look along +y.
    EXPECT_FLOAT_EQ(actor->moveSpeed, 1.5f);
    EXPECT_FLOAT_EQ(actor->homePos.x, 1.0f);
    EXPECT_FLOAT_EQ(actor->homeLook.y, 1.0f);

    // Without a class the thing stops being AI-controlled.
    drevThingRec* plain = Spawn(DREVTHING_ACTOR, DREVTHING_MOVE_PHYSICS, V3(1, 1, 0.2f), 0);
    plain->controlType = DREVTHING_CONTROL_AI;
    // With no class to use, NewActor drops the thing back to no control and leaves it without a
    // block.
    drevAI_NewActor(plain);
    EXPECT_EQ(plain->controlType, DREVTHING_CONTROL_NONE);
    EXPECT_EQ(plain->aiActor, nullptr);
}

TEST_F(AICoreTest, NothingToRunLooksAgainAfterFiveSeconds)
{
    OpenWithClass(genLevel_BoxRoom(), {"r2"});
    drevAIActor* actor = MakeActor();
    // r2 does nothing on periodic runs, so no call is recorded and the next run is put 5000 ms
    // out.
    drevAI_RunInstincts(actor);
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(actor->nextUpdate, drevClock.totalMs + 5000);
}

TEST_F(AICoreTest, HandledWithoutModeChangeDoesNotRestart)
{
    OpenWithClass(genLevel_BoxRoom(), {"r0", "r1"});
    drevAIActor* actor = MakeActor();
    gScripts[0].answer = 1;
    gScripts[1].answer = 1;
    // Both instincts answer handled without changing the mode, so each runs once in order and the
    // next run falls 1000 ms out.
    drevAI_RunInstincts(actor);
    EXPECT_EQ(CallOrder(), (std::vector<int>{0, 1}));
    EXPECT_EQ(actor->nextUpdate, drevClock.totalMs + 1000);
}

TEST_F(AICoreTest, ModeChangeRestartsFromTheFirstAndKeepsTheEarliestTime)
{
    // r0 asks to run again in 300 ms and is excluded once the actor has a
    // target; r1 gives it a target. After the restart r0 no longer runs but
    // its 300 ms still counts.
    OpenWithClass(genLevel_BoxRoom(), {"r0", "r1", "r3"});
    drevAIActor* actor = MakeActor();
    gScripts[0].delayMs = 300;
    gScripts[1].answer = 1;
    gScripts[1].setMode = DREVAI_MODE_HAS_TARGET;
    gScripts[1].times = 1;
    drevAI_RunInstincts(actor);
    // Exactly four calls are expected: the periodic runs of r0 and r1, then two mode-changed
    // deliveries.
    ASSERT_EQ(gCalls.size(), 4u);
    EXPECT_EQ(gCalls[0].instinct, 0);
    EXPECT_EQ(gCalls[1].instinct, 1);
    // The mode-changed event reaches its listeners with the flags from before.
    EXPECT_EQ(gCalls[2].event, DREVAI_EVENT_MODE_CHANGED);
    EXPECT_EQ(gCalls[2].argument, (intptr_t)DREVAI_MODE_IDLE);
    EXPECT_EQ(gCalls[3].event, DREVAI_EVENT_MODE_CHANGED);
    // The 300 ms r0 asked for is still the earliest request, so it sets the next run.
    EXPECT_EQ(actor->nextUpdate, drevClock.totalMs + 300);
    // The script hears the new flags first.
    ASSERT_EQ(CountEvents(actor->thing, DREVCOG_MSG_AIEVENT), 1);
    for (const CollideEvent& e : gEvents) {
        if (e.message == DREVCOG_MSG_AIEVENT) {
            EXPECT_FLOAT_EQ(e.amount, (float)(DREVAI_MODE_IDLE | DREVAI_MODE_HAS_TARGET));
        }
    }
}

TEST_F(AICoreTest, AsleepActorsAreSkippedUntilAnAwareEventWakesThem)
{
    OpenWithClass(genLevel_BoxRoom(), {"r0", "r3"});
    drevAIActor* actor = MakeActor(V3(1, 1, 0.2f), 0, false);
    // An asleep actor's periodic run is skipped, and damaged, touched and blocked events neither
    // reach its instincts nor wake it.
    drevAI_Tick(0.02f);
    for (int event : {DREVAI_EVENT_DAMAGED, DREVAI_EVENT_TOUCHED, DREVAI_EVENT_BLOCKED})
        drevAI_SendEvent(actor, (uint32_t)event, nullptr);
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(actor->mode & DREVAI_MODE_ASLEEP, DREVAI_MODE_ASLEEP);

    drevAI_SendEvent(actor, DREVAI_EVENT_AWARE, nullptr);
    EXPECT_EQ(actor->mode & DREVAI_MODE_ASLEEP, 0u);
    // Both listeners see aware; r0 then sees mode changed with the old flags.
    std::vector<std::pair<int, int>> seen;
    for (const InstinctCall& c : gCalls)
        seen.push_back({c.instinct, c.event});
    // In the expected pairs, 2 is the aware event and 256 the mode-changed event. The mode-changed
    // argument carries the old flags, asleep included.
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 2}, {3, 2}, {0, 256}}));
    EXPECT_EQ(gCalls[2].argument & DREVAI_MODE_ASLEEP, (intptr_t)DREVAI_MODE_ASLEEP);
    gCalls.clear();
    // Now awake, the actor runs only r0 on the next tick.
    drevAI_Tick(0.02f);
    EXPECT_EQ(CallOrder(), (std::vector<int>{0}));
}

TEST_F(AICoreTest, EventsIgnoreModeMasksButNotDisabledStatesOrActors)
{
    OpenWithClass(genLevel_BoxRoom(), {"r2", "r3"});
    drevAIActor* actor = MakeActor();
    // Events reach r2 even though it does nothing on periodic runs; mode masks are not applied to
    // events.
    drevAI_SendEvent(actor, DREVAI_EVENT_DAMAGED, actor->thing);
    EXPECT_EQ(CallOrder(), (std::vector<int>{2, 3}));
    gCalls.clear();
    // A disabled instinct is skipped, and either the actor-wide disabled flag or zero health stops
    // delivery entirely. The flag is cleared before the health case so each is checked on its own.
    actor->aInstincts[0].flags = DREVAIINSTINCT_DISABLED;
    drevAI_SendEvent(actor, DREVAI_EVENT_DAMAGED, actor->thing);
    EXPECT_EQ(CallOrder(), (std::vector<int>{3}));
    gCalls.clear();
    actor->mode |= DREVAI_MODE_DISABLED;
    drevAI_SendEvent(actor, DREVAI_EVENT_DAMAGED, actor->thing);
    actor->mode &= ~DREVAI_MODE_DISABLED;
    actor->thing->actor.health = 0.0f;
    drevAI_SendEvent(actor, DREVAI_EVENT_DAMAGED, actor->thing);
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(AICoreTest, FreedBlockIsReusedFirstAndTheHighestFollowsTheTop)
{
    OpenWithClass(genLevel_BoxRoom(), {"r0"});
    drevAIActor* actors[10];
    for (int i = 0; i < 10; i++) {
        actors[i] = MakeActor();
        // Ten actors take blocks 0 to 9 in order.
        ASSERT_EQ(actors[i] - drevAI_aActors, i);
    }
    drevThingRec* fifth = actors[5]->thing;
    // Freeing block 5 clears the thing's link but leaves the highest at 9, and the next new actor
    // takes the freed block 5 first.
    drevAI_FreeActor(fifth);
    EXPECT_EQ(fifth->aiActor, nullptr);
    EXPECT_EQ(drevAI_highestActor, 9);
    EXPECT_EQ(MakeActor() - drevAI_aActors, 5);
    // Freeing the top block lowers the highest to 8; closing then empties every block and sets the
    // highest to -1.
    drevAI_FreeActor(actors[9]->thing);
    EXPECT_EQ(drevAI_highestActor, 8);
    drevAI_Close();
    EXPECT_EQ(drevAI_highestActor, -1);
    EXPECT_EQ(drevAI_aActors[0].thing, nullptr);
}

TEST_F(AICoreTest, GoneInterestThingSendsAnAIEventEveryTick)
{
    OpenWithClass(genLevel_BoxRoom(), {"r2"});
    drevAIActor* actor = MakeActor();
    drevThingRec* watched = Spawn(DREVTHING_ACTOR, DREVTHING_MOVE_PHYSICS, V3(1, 1, 0.2f), 0);
    actor->interest = watched;
    drevAI_Tick(0.02f);
    // While the watched thing lives, no AI event is sent. Once it is dead, one goes out on each of
    // the next two ticks, each with amount 65536.
    EXPECT_EQ(CountEvents(actor->thing, DREVCOG_MSG_AIEVENT), 0);
    watched->flags |= DREVTHING_DEAD;
    drevAI_Tick(0.02f);
    drevAI_Tick(0.02f);
    int sent = 0;
    for (const CollideEvent& e : gEvents)
        if (e.thing == actor->thing && e.message == DREVCOG_MSG_AIEVENT) {
            EXPECT_FLOAT_EQ(e.amount, 65536.0f);
            sent++;
        }
    EXPECT_EQ(sent, 2);
}

TEST_F(AICoreTest, DistractorsTakeThePlayersPlaceAndGiveItBack)
{
    OpenWithClass(genLevel_BoxRoom(), {"r0"});
    drevThingRec* player = Spawn(DREVTHING_PLAYER, DREVTHING_MOVE_PHYSICS, V3(1, 1, 0.2f), 0);
    drevThingRec* d1 = Spawn(DREVTHING_ITEM, DREVTHING_MOVE_NONE, V3(1, 1, 0.2f), 0);
    drevThingRec* d2 = Spawn(DREVTHING_ITEM, DREVTHING_MOVE_NONE, V3(1, 1, 0.2f), 0);
    drevThingRec* other = Spawn(DREVTHING_ITEM, DREVTHING_MOVE_NONE, V3(1, 1, 0.2f), 0);
    // SetDistractor replaces only targets equal to the local player, so the player is made local
    // first.
    drevPlayer_pLocalThing = player;
    drevAIActor* a = MakeActor();
    drevAIActor* b = MakeActor();
    drevAIActor* c = MakeActor();
    a->target = player;
    b->target = player;
    c->target = other;
    drevAI_SetDistractor(d1);
    EXPECT_EQ(a->target, d1);
    EXPECT_EQ(b->target, d1);
    drevAI_SetDistractor(d2);
    EXPECT_EQ(a->target, d2);
    // Clearing the distractor hands the player back to a and b, while c, which never targeted the
    // player, keeps its own target.
    drevAI_SetDistractor(nullptr);
    EXPECT_EQ(a->target, player);
    EXPECT_EQ(b->target, player);
    EXPECT_EQ(c->target, other);
    EXPECT_EQ(drevAI_pDistractor, nullptr);
}

TEST_F(AICoreTest, FrameParametersFillTheirPointsInOrder)
{
    OpenWithClass(genLevel_BoxRoom(), {"r0"});
    drevAIActor* actor = MakeActor();
    drevThingRec* thing = actor->thing;
    // Frame points need numframes first, and numframes takes a positive number only once per
    // actor. The frame count bounds how many points fit, and frame values must use the
    // parenthesised form.
    struct Case {
        const char* key;
        const char* value;
        int id;
        int want;
    } cases[] = {
        {"frame", "(1/2/3)", DREVPARAM_FRAME, 0},   // before numframes
        {"numframes", "0", DREVPARAM_NUMFRAMES, 0}, // at least one
        {"numframes", "x", DREVPARAM_NUMFRAMES, 0},
        {"numframes", "2", DREVPARAM_NUMFRAMES, 1},
        {"numframes", "3", DREVPARAM_NUMFRAMES, 0}, // once per actor
        {"frame", "(1/2/3)", DREVPARAM_FRAME, 1},
        {"frame", "1/2/3", DREVPARAM_FRAME, 0}, // unreadable
        {"frame", "(4/5/6)", DREVPARAM_FRAME, 1},
        {"frame", "(7/8/9)", DREVPARAM_FRAME, 0}, // full
        {"health", "5", DREVPARAM_HEALTH, 0},
    };
    for (const Case& c : cases) {
        std::string key = c.key, value = c.value;
        // The token points into key and value, which live until the end of the iteration.
        stdTextFileArg token{key.data(), value.data()};
        ClearLog();
        EXPECT_EQ(drevAI_ParseFrameParam(&token, thing, c.id), c.want) << c.key << "=" << c.value;
        // Every refused frame value says so; other parameters are not this parser's.
        EXPECT_EQ(Logged("Bad value '" + value + "' for parameter '" + key + "'"), !c.want && c.id != DREVPARAM_HEALTH)
            << c.key << "=" << c.value;
    }
    // Two points were accepted, the second being (4, 5, 6).
    ASSERT_EQ(actor->numFrames, 2u);
    EXPECT_FLOAT_EQ(actor->aFrames[1].z, 6.0f);
    // The points go with the block (the leak check would see them otherwise).
    drevAI_FreeActor(thing);
    // The new actor reuses the freed block, yet it starts with no frame points and accepts
    // numframes again.
    drevAIActor* again = MakeActor();
    EXPECT_EQ(again->aFrames, nullptr);
    std::string key = "numframes", value = "4";
    stdTextFileArg token{key.data(), value.data()};
    EXPECT_EQ(drevAI_ParseFrameParam(&token, again->thing, DREVPARAM_NUMFRAMES), 1);
}

TEST_F(AICoreTest, ConsoleListsActorsAndRefusesBadBlockNumbers)
{
    OpenWithClass(genLevel_BoxRoom(), {"r0", "r1"});
    drevAIActor* actor = MakeActor();
    strcpy(actor->thing->name, "guard");
    // Mood 1 set to 7 shows up in the status line as Moods 0/7/0.
    actor->moods[1] = 7;
    EXPECT_EQ(drevAI_ListCommand(""), 1);
    EXPECT_NE(gConsole.find("Active AI things:\nBlock  0: Class 'test.ai', Owner 'guard' ("), std::string::npos);
    EXPECT_NE(gConsole.find("Flags 0x4\n"), std::string::npos);
    // Empty text, a negative number, block 1 (unused, since only block 0 is taken) and a
    // non-number are each refused with the same message.
    for (const char* bad : {"", "-1", "1", "x"}) {
        gConsole.clear();
        EXPECT_EQ(drevAI_StatusCommand(bad), 0) << bad;
        EXPECT_EQ(gConsole, "cannot process AIStatus command.\n") << bad;
    }
    gConsole.clear();
    EXPECT_EQ(drevAI_StatusCommand("0"), 1);
    EXPECT_NE(gConsole.find("Class 'test.ai', Flags=0x4, Moods 0/7/0, NextUpdate=0\nCurrent instincts:\n"),
              std::string::npos);
    EXPECT_NE(gConsole.find("Instinct 1: Params: 0.000000/0.000000/0.000000/0.000000, nextUpdate=0, mask=0xffff, "
                            "mode=0x6.\n"),
              std::string::npos);
    // After close, the list command reports that the system is not open and returns 0.
    drevAI_Close();
    gConsole.clear();
    EXPECT_EQ(drevAI_ListCommand(""), 0);
    EXPECT_EQ(gConsole, "AI system not open.\n");
}

} // namespace

namespace {

TEST_F(AICoreTest, LevelActorsGetBlocksClassesAndFramePoints)
{
    genLevel level = genLevel_BoxRoom();
    // The template gives the guard an aiclass, so loading the level creates its AI block with the
    // test class and its two instincts.
    level.templates = {"guard none type=actor move=physics collide=1 size=0.2 health=40 aiclass=test.ai"};
    level.thingSlots = 4;
    genLevelThing g;
    g.templateName = "guard";
    g.name = "g1";
    g.pos = {1.0f, 1.0f, 0.2f};
    // The frame parameters come from the thing's params when the level loads.
    g.params = "numframes=2 frame=(1/2/3) frame=(4/5/6)";
    level.things = {g};
    OpenWithClass(level, {"r0", "r3"});
    drevThingRec* guard = &world->aThings[0];
    ASSERT_EQ(guard->type, DREVTHING_ACTOR);
    ASSERT_NE(guard->aiActor, nullptr);
    EXPECT_EQ(guard->aiActor->aiClass, Class());
    EXPECT_EQ(guard->aiActor->numInstincts, 2u);
    ASSERT_EQ(guard->aiActor->numFrames, 2u);
    EXPECT_FLOAT_EQ(guard->aiActor->aFrames[1].x, 4.0f);
    // Removing the thing hands its block back.
    drevThing_Remove(guard);
    drevThing_CollectExpired(world);
    EXPECT_EQ(drevAI_highestActor, -1);
}

} // namespace
