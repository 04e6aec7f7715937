// What the AI tests share: a generated level with an "aiclass" section and
// class files in memory, instincts that record every call, actors made by
// hand, and the console's output captured.
#pragma once
#include "Ai/drevAI.h"
#include "Ai/drevAIAwareness.h"
#include "Ai/drevAIClass.h"
#include "Engine/collideTestUtil.h"
#include "Gameplay/drevConsole.h"
#include "Gameplay/drevPlayer.h"
#include "Platform/platRandom.h"
#include "genAI.h"

#include <string>
#include <vector>

struct InstinctCall {
    int instinct;
    int event;
    intptr_t argument;
    uint32_t mode;
};

inline std::vector<InstinctCall> gCalls;
inline std::string gConsole;

// What each recording instinct does when called: its answer and the mode
// bits it sets, and the next update it asks for (0: leave it).
struct InstinctScript {
    int answer = 0;
    uint32_t setMode = 0;
    uint32_t delayMs = 0;
    int times = 1000; // calls that act; later ones answer 0 and change nothing
};
inline InstinctScript gScripts[4];

template <int N>
int RecordingInstinct(drevAIActor* actor, drevAIClassInstinct*, drevAIInstinctState* state, int event,
                      intptr_t argument)
{
    gCalls.push_back({N, event, argument, actor->mode});
    InstinctScript& s = gScripts[N];
    if (event != 0 || s.times <= 0)
        return 0;
    s.times--;
    actor->mode |= s.setMode;
    if (s.delayMs)
        state->nextUpdate = drevClock.totalMs + s.delayMs;
    return s.answer;
}

struct AIFixture : CollideFixture {
    decltype(drevConsole_calls.print) savedPrint = nullptr;
    drevThingRec* savedLocal = nullptr;

    void SetUp() override
    {
        CollideFixture::SetUp();
        gCalls.clear();
        gConsole.clear();
        for (InstinctScript& s : gScripts)
            s = InstinctScript{};
        savedPrint = drevConsole_calls.print;
        savedLocal = drevPlayer_pLocalThing;
        drevConsole_calls.print = [](const char* text) { gConsole += text; };
        platRandom_Seed(1);
        // Mode masks: r0 idle, r1 idle or has target, r2 has target, r3 events only.
        drevAI_RegisterInstinct("r0", RecordingInstinct<0>, DREVAI_MODE_IDLE, DREVAI_MODE_HAS_TARGET, 0xFFFF);
        drevAI_RegisterInstinct("r1", RecordingInstinct<1>, DREVAI_MODE_IDLE | DREVAI_MODE_HAS_TARGET, 0, 0xFFFF);
        drevAI_RegisterInstinct("r2", RecordingInstinct<2>, DREVAI_MODE_HAS_TARGET, 0, 0xFFFF);
        drevAI_RegisterInstinct("r3", RecordingInstinct<3>, 0, 0, DREVAI_EVENT_DAMAGED | DREVAI_EVENT_AWARE);
    }
    void TearDown() override
    {
        drevConsole_calls.print = savedPrint;
        drevPlayer_pLocalThing = savedLocal;
        CollideFixture::TearDown();
    }

    // The level with its "aiclass" section naming these class files, each
    // put in memory as given.
    void OpenWithClasses(genLevel level, const std::vector<std::pair<std::string, std::string>>& classes,
                         int slots = 200)
    {
        std::vector<std::string> names;
        for (const auto& c : classes) {
            genAI_MemPutClass(c.first, c.second);
            names.push_back(c.first);
        }
        level.aiClasses = genAI_SectionText(names);
        if (level.things.empty()) {
            Open(level, slots);
            return;
        }
        world = Load(level);
        ASSERT_NE(world, nullptr);
    }
    void OpenWithClass(genLevel level, const std::vector<std::string>& instincts, const std::string& settings = "",
                       int slots = 200)
    {
        genAIClass c;
        c.settings = settings.empty() ? "alignment=-1" : settings;
        c.instincts = instincts;
        OpenWithClasses(level, {{"test.ai", genAI_ClassText(c)}}, slots);
    }

    drevAIClassRec* Class(const char* name = "test.ai") { return drevAIClass_Load(name); }

    // An AI actor with the class, standing awake (unless asked) in a sector.
    drevAIActor* MakeActor(rendVector3 pos = V3(1, 1, 0.2f), int sector = 0, bool bAwake = true,
                           drevAIClassRec* cls = nullptr)
    {
        drevThingRec* thing = Spawn(DREVTHING_ACTOR, DREVTHING_MOVE_PHYSICS, pos, sector);
        if (!thing)
            return nullptr;
        thing->controlType = DREVTHING_CONTROL_AI;
        thing->aiClass = cls ? cls : Class();
        thing->actor.health = 10.0f;
        thing->actor.maxThrust = 2.0f;
        thing->actor.maxRotThrust = 180.0f;
        thing->physics.height = 0.18f;
        thing->orient = rendMatrix34{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
        drevAI_NewActor(thing);
        if (thing->aiActor && bAwake)
            thing->aiActor->mode &= ~DREVAI_MODE_ASLEEP;
        return thing->aiActor;
    }

    std::vector<int> CallOrder() const
    {
        std::vector<int> order;
        for (const InstinctCall& c : gCalls)
            order.push_back(c.instinct);
        return order;
    }
};
