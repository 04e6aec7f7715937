// The game table the world and the engine call upward through, and the
// thing module's table of the engine's parts of a thing: empty entries answer
// neutrally, a partial table keeps what it gives, and what the conductor
// registers reaches the modules' replaceable functions.
#include "Engine/drevGameHooks.h"
#include "Engine/drevMain.h"
#include "Engine/drevPhysics.h"
#include "Gameplay/drevConsole.h"
#include "World/drevSector.h"
#include "World/drevThing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> gPrinted;
void Note(const char* text) { gPrinted.push_back(text); }

struct GameHooksTest : ::testing::Test {
    void SetUp() override { gPrinted.clear(); }
    // Every other test runs with the program's registration.
    void TearDown() override { drevMain_RegisterGameHooks(); }
};

TEST_F(GameHooksTest, EmptyEntriesAnswerNeutrallyAndAPartialTableKeepsWhatItGives)
{
    drevGameHooksCalls partial{};
    partial.print = Note;
    drevGameHooks_SetCalls(&partial);
    const drevGameHooksCalls& c = drevGameHooks_calls;
    c.print("kept");
    EXPECT_EQ(gPrinted, std::vector<std::string>{"kept"});
    // Every other entry may be called as is.
    EXPECT_EQ(c.sameTeam(nullptr, nullptr), 0);
    EXPECT_EQ(c.filterDamage(nullptr, 3, -1, 10, 16, 7.5f, 0, 0, 0), 7.5f) << "the damage unchanged";
    EXPECT_EQ(c.parseAIClasses(nullptr, 0), 0) << "with no AI the section fails";
    EXPECT_EQ(c.readCogs(nullptr, 0), 0);
    EXPECT_EQ(c.aiClassIndex("none.ai"), -1);
    EXPECT_EQ(c.aiClassAt(nullptr, 0), nullptr);
    EXPECT_EQ(c.checksumScripts(nullptr, 1234u), 1234u);
    uint64_t cogs = 9, scripts = 9;
    c.scriptMemory(nullptr, &cogs, &scripts);
    EXPECT_EQ(cogs + scripts, 0u);
    c.sendPos(nullptr, -1, 0);
    c.freeScripts(nullptr);

    drevGameHooks_SetCalls(nullptr);
    drevGameHooks_calls.print("dropped");
    EXPECT_EQ(gPrinted.size(), 1u) << "a null table empties every entry";
}

TEST_F(GameHooksTest, TheRegisteredTableCallsTheConsoleSwappedInAfterwards)
{
    drevMain_RegisterGameHooks();
    auto* const saved = drevConsole_calls.print;
    drevConsole_calls.print = Note;
    drevGameHooks_calls.print("late");
    drevConsole_calls.print = saved;
    EXPECT_EQ(gPrinted, std::vector<std::string>{"late"});
}

TEST_F(GameHooksTest, TheThingModulesEngineCallsAnswerNeutrallyUntilRegistered)
{
    drevThingCalls partial{};
    partial.puppetTick = [](drevThingRec*, float) { Note("puppet"); };
    drevThing_SetCalls(&partial);
    const drevThingCalls& c = drevThing_calls;
    c.puppetTick(nullptr, 0.0f);
    EXPECT_EQ(gPrinted, std::vector<std::string>{"puppet"});
    // Every other entry may be called as is: no damage taken, no distance
    // moved, no floor found, and a trace stays in the sector it starts in.
    static drevSectorRec start;
    rendVector3 from{}, to{1.0f, 0.0f, 0.0f};
    EXPECT_EQ(c.traceSector(&start, &from, &to, 0.0f), &start);
    EXPECT_EQ(c.actorDamage(nullptr, nullptr, 5.0f, 0), 0.0f);
    EXPECT_EQ(c.moveThing(nullptr, &to, 1.0f, 0), 0.0f);
    EXPECT_EQ(c.findFloor(nullptr, 1), 0);
    rendVector3 slide{};
    c.surfaceSlide(nullptr, &slide);
    EXPECT_EQ(slide.x + slide.y + slide.z, 0.0f);
    c.physicsTick(nullptr, 0.0f);
    c.stopSounds(nullptr);

    // Registered, an entry reaches the engine module's function swapped in afterwards.
    drevMain_RegisterGameHooks();
    auto* const saved = drevPhysics_calls.tick;
    drevPhysics_calls.tick = [](drevThingRec*, float) { Note("physics"); };
    drevThing_calls.physicsTick(nullptr, 0.0f);
    drevPhysics_calls.tick = saved;
    EXPECT_EQ(gPrinted, (std::vector<std::string>{"puppet", "physics"}));
}

TEST_F(GameHooksTest, TypeAndControlCallsOutsideTheirRangeAreEmpty)
{
    drevMain_RegisterGameHooks();
    EXPECT_NE(drevThing_TypeCalls(DREVTHING_WEAPON)->expire, nullptr);
    EXPECT_NE(drevThing_ControlCalls(DREVTHING_CONTROL_AI)->tick, nullptr);
    for (int type : {-1, DREVTHING_NUM_TYPES, 1000})
        EXPECT_EQ(drevThing_TypeCalls(type)->tick, nullptr) << type;
    for (int control : {-1, 8, 1000})
        EXPECT_EQ(drevThing_ControlCalls(control)->tick, nullptr) << control;
    // A registration outside the range is dropped, never written past the table.
    drevThing_RegisterTypeCalls(DREVTHING_NUM_TYPES, drevThing_TypeCalls(DREVTHING_WEAPON));
    EXPECT_EQ(drevThing_TypeCalls(DREVTHING_NUM_TYPES)->tick, nullptr);
}

} // namespace
