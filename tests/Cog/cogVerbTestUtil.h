// Shared pieces of the verb tests: a global table holding every verb
// library, a small current world (things, cogs, sectors, surfaces), a
// running cog to call verbs on, the console captured, and slot overrides
// that are put back after each test.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "Cog/drevCog.h"
#include "Cog/drevCogInterp.h"
#include "Cog/drevCogParse.h"
#include "Cog/drevCogVerbsCore.h"
#include "Engine/drevAnim.h"
#include "Engine/drevEvent.h"
#include "Engine/drevMain.h"
#include "Gameplay/drevConsole.h"
#include "Gameplay/drevPlayer.h"
#include "General/stdCore.h"
#include "Net/drevNetMsg.h"
#include "Win95/stdNet.h"
#include "World/drevWorld.h"

namespace verbtest {

// Arg wraps one script value with its type. The constructors are implicit, so an argument list can
// mix int, float and double literals with vectors.
struct Arg {
    drevCogValue v{};
    Arg(int i) { v.type = DREVCOG_VALUE_INT, v.intValue = i; }
    Arg(float f) { v.type = DREVCOG_VALUE_FLEX, v.flex = f; }
    // A double literal such as 1.5 becomes a flex, narrowed to float.
    Arg(double f) { v.type = DREVCOG_VALUE_FLEX, v.flex = (float)f; }
    Arg(float x, float y, float z)
    {
        v.type = DREVCOG_VALUE_VECTOR;
        v.vector[0] = x, v.vector[1] = y, v.vector[2] = z;
    }
    static Arg Raw(const drevCogValue& value)
    {
        // Arg(0) is only a starting object; the value is then replaced whole, which lets symbol
        // references and other typed values be passed as is.
        Arg a(0);
        a.v = value;
        return a;
    }
};
inline Arg Vec(float x, float y, float z) { return Arg(x, y, z); }

// Holds one entry per console print call during a VerbTest; ConsoleText joins the entries in
// order.
inline std::vector<std::string> gConsole;
inline std::string ConsoleText()
{
    std::string all;
    for (const std::string& s : gConsole)
        all += s;
    return all;
}

constexpr int kThings = 8;
constexpr int kCogs = 4;

class VerbTest : public ::testing::Test {
protected:
    // Each test has its own hook table, filled with the defaults and installed by SetUp.
    stdPlatformHooks hooks{};
    drevWorldRec world{};
    std::vector<drevThingRec> things;
    std::vector<drevCogRec> cogs;
    drevCogRec* cog = nullptr;
    // Holds one closure per Override call; TearDown runs them newest first.
    std::vector<std::function<void()>> restore;
    // Positions of the things, indexed the same way as things; the getPos override reads from
    // here.
    std::vector<rendVector3> thingPos;

    // Replaces a slot for this test only.
    template <typename T> void Override(T& slot, T value)
    {
        T old = slot;
        // The closure keeps a reference to the slot, so the slot must outlive the test, as a
        // global does. If the same slot is overridden twice, restoring newest first brings back
        // the first value.
        restore.push_back([&slot, old] { slot = old; });
        slot = value;
    }

    void SetUp() override
    {
        drevMain_RegisterGameHooks();
        stdCore_InitDefaultHooks(&hooks);
        stdCore_Startup(&hooks);
        // Each test starts from a fresh global table holding every verb library, plus the four
        // message ids added below.
        drevCog_pSymbolTable = drevCogParse_NewSymbolTable(DREVCOG_GLOBAL_SYMBOLS);
        drevCog_pSymbolTable->firstId = DREVCOG_GLOBAL_ID_BASE;
        drevCogVerbsCore_RegisterAll(drevCog_pSymbolTable);
        drevCogVerbsAI_RegisterAll(drevCog_pSymbolTable);
        drevCogVerbsSurface_RegisterAll(drevCog_pSymbolTable);
        drevCogVerbsSound_RegisterAll(drevCog_pSymbolTable);
        drevCogVerbsSector_RegisterAll(drevCog_pSymbolTable);
        drevCogVerbsPlayer_RegisterAll(drevCog_pSymbolTable);
        for (auto m : {std::pair<const char*, int>{"startup", 3}, {"timer", 4}, {"pulse", 13}, {"user0", 27}})
            drevCog_AddIntSymbol(drevCog_pSymbolTable, m.second, m.first);
        // The world tells these scripts what it tells a started script system.
        drevScriptMsg_SetCalls(&drevCog_deliveryCalls);

        things.assign(kThings, drevThingRec{});
        thingPos.assign(kThings, rendVector3{0, 0, 0});
        // Each thing's index equals its position, which the getPos override uses to look up
        // thingPos.
        for (int i = 0; i < kThings; i++)
            things[i].index = (uint32_t)i;
        world.aThings = things.data();
        world.numThings = kThings;
        world.lastThing = kThings - 1;
        cogs.assign(kCogs, drevCogRec{});
        for (int i = 0; i < kCogs; i++) {
            cogs[i].index = (uint32_t)i;
            // The cogs are named cog0 to cog3.
            snprintf(cogs[i].name, sizeof(cogs[i].name), "cog%d", i);
        }
        world.aCogs = cogs.data();
        world.numCogs = kCogs;
        drevMain_pCurrentWorld = &world;
        // Verbs run on cog 0 unless a call names another cog.
        cog = &cogs[0];
        cog->runState = DREVCOG_RUNNING;

        // The clock, game state, network flags, player and action globals are all reset so no test
        // sees another's leftovers.
        memset(&drevClock, 0, sizeof(drevClock));
        memset(drevGameState, 0, sizeof(drevGameState));
        drevNetMsg_outputMask = 0;
        stdNet_bIsHost = 0;
        drevCog_masterCog = drevCog_actionCog = nullptr;
        drevCog_actionMask = 0xffffffffu;
        drevCog_bWakeupRequested = 0;
        drevCog_pWakeupCog = nullptr;
        drevPlayer_numPlayers = 0;
        drevPlayer_pLocalThing = nullptr;
        memset(drevCogPlayer_aStandIn, 0, sizeof(drevCogPlayer_aStandIn));
        drevEvent_Reset();
        drevAnim_Reset();
        gConsole.clear();
        // The unary plus turns the captureless lambda into a plain function pointer, so T in
        // Override deduces to the slot's type.
        Override(drevConsole_calls.print, +[](const char* text) { gConsole.push_back(text); });
        // A captureless lambda cannot reach the fixture, so it reads positions through the static
        // sPos. When sPos is null it reports the origin.
        Override(drevCogThing_calls.getPos, +[](const drevThingRec* thing, rendVector3* out) {
            *out = sPos ? (*sPos)[thing->index] : rendVector3{0, 0, 0};
            return 1;
        });
        sPos = &thingPos;
    }

    void TearDown() override
    {
        // Each cog's heap is freed, and any table that Str created is freed after its borrowed
        // texts are blanked.
        for (drevCogRec& c : cogs) {
            drevWorld_FreeBlock(c.heap);
            if (c.symbolTable)
                FreeStrings(c.symbolTable);
        }
        // Overrides are undone in reverse order, so a slot overridden more than once ends at its
        // value from before the test.
        for (auto it = restore.rbegin(); it != restore.rend(); ++it)
            (*it)();
        drevEvent_Reset();
        drevAnim_Reset();
        drevMain_pCurrentWorld = nullptr;
        drevScriptMsg_SetCalls(nullptr);
        drevCogParse_FreeSymbolTable(drevCog_pSymbolTable);
        drevCog_pSymbolTable = nullptr;
        sPos = nullptr;
    }

    static inline std::vector<rendVector3>* sPos = nullptr;

    // A thing of a type in slot n.
    drevThingRec* Thing(int n, int32_t type, float x = 0, float y = 0, float z = 0)
    {
        things[n].type = type;
        thingPos[n] = rendVector3{x, y, z};
        return &things[n];
    }

    drevCogVerbFn Verb(const char* name)
    {
        // Returns null for a name that is missing and for a name bound to something other than a
        // verb.
        drevCogSymbol* s = drevCogParse_FindSymbol(drevCog_pSymbolTable, name);
        if (!s || s->value.type != DREVCOG_VALUE_VERB)
            return nullptr;
        return s->value.verb;
    }

    // Calls the verb with the arguments in script order on `on` (the test's
    // cog by default) and gives back what it left on the stack.
    std::vector<drevCogValue> Call(const char* name, std::initializer_list<Arg> args = {}, drevCogRec* on = nullptr)
    {
        drevCogRec* c = on ? on : cog;
        // The stack starts empty, and arguments are pushed in script order, so the last argument
        // is on top. For example, {1, 2} pushes 1 and then 2.
        c->stackCount = 0;
        for (const Arg& a : args)
            drevCogInterp_PushValue(c, &a.v);
        drevCogVerbFn fn = Verb(name);
        EXPECT_NE(fn, nullptr) << name;
        if (fn)
            fn(c);
        // The whole stack is returned, so arguments a verb leaves unpopped show up next to its
        // results.
        return std::vector<drevCogValue>(c->stack, c->stack + c->stackCount);
    }

    // Each verb run on an empty stack leaves `pushes` values.
    struct PushRow {
        const char* name;
        size_t pushes;
    };
    template <size_t N> void ExpectPushes(const PushRow (&rows)[N])
    {
        // Each verb runs with no arguments, and the size of what it leaves is compared with the
        // row's expected count.
        for (const PushRow& row : rows)
            EXPECT_EQ(Call(row.name).size(), row.pushes) << row.name;
    }

    int32_t CallInt(const char* name, std::initializer_list<Arg> args = {})
    {
        auto out = Call(name, args);
        EXPECT_EQ(out.size(), 1u) << name;
        // After the size failure is recorded, INT32_MIN is returned as a value no check is likely
        // to expect.
        if (out.size() != 1)
            return INT32_MIN;
        EXPECT_EQ(out[0].type, DREVCOG_VALUE_INT) << name;
        return out[0].intValue;
    }

    float CallFlex(const char* name, std::initializer_list<Arg> args = {})
    {
        auto out = Call(name, args);
        EXPECT_EQ(out.size(), 1u) << name;
        if (out.size() != 1)
            return -12345.0f;
        EXPECT_EQ(out[0].type, DREVCOG_VALUE_FLEX) << name;
        return out[0].flex;
    }

    rendVector3 CallVec(const char* name, std::initializer_list<Arg> args = {})
    {
        auto out = Call(name, args);
        EXPECT_EQ(out.size(), 1u) << name;
        // A missing value and a value of the wrong type both count as failures, and an all -12345
        // vector is returned.
        if (out.size() != 1 || out[0].type != DREVCOG_VALUE_VECTOR) {
            ADD_FAILURE() << name << " gave no vector";
            return rendVector3{-12345, -12345, -12345};
        }
        return rendVector3{out[0].vector[0], out[0].vector[1], out[0].vector[2]};
    }

    // A string argument: a symbol of the cog's own table holding the text.
    Arg Str(const char* text)
    {
        // The table is created on the first string argument of the test.
        if (!cog->symbolTable)
            cog->symbolTable = drevCogParse_NewSymbolTable(16);
        char name[16];
        // Names follow the table's count (str0, str1, ...), so each call adds a new symbol.
        snprintf(name, sizeof(name), "str%u", cog->symbolTable->count);
        drevCogSymbol* s = drevCogParse_AddSymbol(cog->symbolTable, name);
        s->value.type = DREVCOG_VALUE_STRING;
        // The text is borrowed, not copied; FreeStrings blanks these entries before the table is
        // freed.
        s->value.text = const_cast<char*>(text);
        drevCogValue v{};
        v.type = DREVCOG_VALUE_SYMBOL;
        // The argument pushed is a reference to the symbol by id, not the text itself.
        v.symbolId = s->id;
        return Arg::Raw(v);
    }

    static void FreeStrings(drevCogSymbolTable* table)
    {
        // Only string entries are blanked; every other value is left for the table free to handle.
        for (uint32_t i = 0; i < table->count; i++)
            if (table->symbols[i].value.type == DREVCOG_VALUE_STRING)
                table->symbols[i].value = drevCogValue{};
        drevCogParse_FreeSymbolTable(table);
    }
};

// The animation slot of a script's id.
inline drevAnimSlot* AnimOf(int32_t id) { return id < 0 ? nullptr : &drevAnim_aSlots[id & 0xffff]; }

// Compares each part exactly, with no tolerance.
inline bool VecEq(const rendVector3& a, float x, float y, float z) { return a.x == x && a.y == y && a.z == z; }

} // namespace verbtest
