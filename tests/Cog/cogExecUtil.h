// Shared pieces of the script machine's tests: a fixture with a console
// capture, a fake game clock, an in-memory current and static world, test
// verbs with the flow semantics the machine's callers rely on, and helpers
// that turn compiled scripts into running instances.
#pragma once
#include "Cog/drevCog.h"
#include "Cog/drevCogInterp.h"
#include "Engine/drevMain.h"
#include "Gameplay/drevConsole.h"
#include "World/drevWorld.h"
#include "cogTestUtil.h"

#include <memory>

namespace cogtest {

// Every string sent to the console print slot while an ExecTest runs is appended here with no
// separator. SetUp clears it, so each test sees only its own output.
inline std::string consoleLog;
// Gets one entry per call of "note", "notestack" or "logsender", in the order the calls ran. SetUp
// clears it before each test.
inline std::vector<std::string> verbLog;

// Test verbs. "sleep" (seconds): run state 2 until the game time passes
// now + seconds; "wakeup": the wake-up request for this cog; "returnex"
// (value): the answer; "note" (int): records the int; "sendself" (message):
// delivers the message to this cog; "waitthing" (index): run state 3.
inline void VerbSleep(drevCogRec* cog)
{
    float secs = drevCogInterp_PopFlex(cog);
    // The deadline is an absolute game time in milliseconds, and the fraction below one
    // millisecond is cut off. For example, 0.25 seconds popped at totalMs 1000 gives waitArg 1250.
    cog->waitArg = drevClock.totalMs + (uint32_t)(secs * 1000.0f);
    cog->runState = DREVCOG_SLEEPING;
}
inline void VerbWakeup(drevCogRec* cog)
{
    // Both globals are set together: the flag says a wake-up was asked for, and the pointer names
    // the cog. SetUp clears both before each test.
    drevCog_bWakeupRequested = 1;
    drevCog_pWakeupCog = cog;
}
// Pops one flex and keeps it as the cog's returnValue, the answer to the message being handled.
inline void VerbReturnEx(drevCogRec* cog) { cog->returnValue = drevCogInterp_PopFlex(cog); }
inline void VerbNote(drevCogRec* cog) { verbLog.push_back(std::to_string(drevCogInterp_PopInt(cog))); }
inline void VerbSendSelf(drevCogRec* cog)
{
    int message = drevCogInterp_PopInt(cog);
    // Re-enters message delivery from inside a running verb, with every sender, source and link
    // field zero and all four parameters 0. SetUp resets drevCog_deliveryDepth, so nesting from an
    // earlier test does not carry over.
    drevCog_SendMessageEx(cog, message, 0, 0, 0, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f);
}
inline void VerbWaitThing(drevCogRec* cog)
{
    // The popped int is stored unchanged as the index to wait on.
    cog->waitArg = (uint32_t)drevCogInterp_PopInt(cog);
    cog->runState = DREVCOG_WAITING;
}
inline void VerbPushFive(drevCogRec* cog) { drevCogInterp_PushInt(cog, 5); }
// Records how many values are on the stack at the moment of the call, so a test can check what
// earlier statements left behind.
inline void VerbNoteStack(drevCogRec* cog) { verbLog.push_back("stack " + std::to_string(cog->stackCount)); }
// Pushes the first message parameter back as a flex, the value passed as p0 to Send.
inline void VerbGetParam0(drevCogRec* cog) { drevCogInterp_PushFlex(cog, cog->params[0]); }
inline void VerbGetSender(drevCogRec* cog)
{
    // All five identity fields of the current message go into a single log line, so one comparison
    // checks them together.
    verbLog.push_back("sender " + std::to_string(cog->senderType) + " " + std::to_string(cog->senderIndex) +
                      " source " + std::to_string(cog->sourceType) + " " + std::to_string(cog->sourceIndex) +
                      " link " + std::to_string(cog->linkId));
}

inline void ConsoleCapture(const char* text) { consoleLog += text; }

// A compiled script with one or more instances, each with its own table.
struct Instance {
    // Each Instance owns its own copy of the script's table, so running one instance never changes
    // the values seen by another instance of the same script.
    drevCogRec cog;
    explicit Instance(drevCogScriptRec* script, const char* name = nullptr)
    {
        // Zeroing first leaves every field not set below, such as the stack and the run state, at
        // zero.
        memset(&cog, 0, sizeof(cog));
        cog.script = script;
        cog.flags = script->flags;
        cog.symbolTable = drevCogParse_CopySymbolTable(script->symbolTable);
        // The name falls back to the script's own name, and snprintf cuts it to fit the buffer.
        snprintf(cog.name, sizeof(cog.name), "%s", name ? name : script->name);
    }
    ~Instance() { drevCogParse_FreeSymbolTable(cog.symbolTable); }
    // A copy would share the symbol table pointer and free it a second time in its destructor.
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    const drevCogValue& Value(const char* name) const
    {
        // The id is looked up in the script's table and then used as an index into the instance's
        // copy. This relies on the copy keeping every symbol at its id.
        drevCogSymbol* s = drevCogParse_FindSymbol(cog.script->symbolTable, name);
        EXPECT_NE(s, nullptr) << name;
        // A missing name has already failed the EXPECT above; the shared empty value only gives
        // the caller something to read.
        static drevCogValue none{};
        if (!s)
            return none;
        return cog.symbolTable->symbols[s->id].value;
    }
    float Flex(const char* name) const
    {
        const drevCogValue& v = Value(name);
        // A wrong type records a failure but still returns the field, so the test keeps running.
        EXPECT_EQ(v.type, DREVCOG_VALUE_FLEX) << name;
        return v.flex;
    }
    int32_t Int(const char* name) const
    {
        const drevCogValue& v = Value(name);
        EXPECT_EQ(v.type, DREVCOG_VALUE_INT) << name;
        return v.intValue;
    }
    float Send(int message, float p0 = 0.0f)
    {
        // p0 goes in the first float parameter; every id and the other three parameters are zero.
        return drevCog_SendMessageEx(&cog, message, 0, 0, 0, 0, 0, p0, 0.0f, 0.0f, 0.0f);
    }
};

class ExecTest : public CogTest {
protected:
    drevWorldRec current{};
    drevWorldRec staticWorld{};
    // Keeps the print slot as it was before SetUp replaced it, so TearDown can put it back.
    void (*savedConsole)(const char*) = nullptr;

    void SetUp() override
    {
        CogTest::SetUp();
        // These verbs are added to the global table that CogTest::SetUp has just built, so that
        // call must come first.
        for (auto [name, fn] : std::initializer_list<std::pair<const char*, drevCogVerbFn>>{
                 {"wakeup", VerbWakeup},
                 {"returnex", VerbReturnEx},
                 {"note", VerbNote},
                 {"sendself", VerbSendSelf},
                 {"waitthing", VerbWaitThing},
                 {"pushfive", VerbPushFive},
                 {"getparam0", VerbGetParam0},
                 {"notestack", VerbNoteStack},
                 {"logsender", VerbGetSender}})
            drevCog_RegisterVerb(drevCog_pSymbolTable, fn, name);
        // MakeGlobalTable already holds "sleep" bound to a stub, so its verb pointer is replaced
        // in place instead of registering the name again.
        drevCogParse_FindSymbol(drevCog_pSymbolTable, "sleep")->value.verb = VerbSleep;
        // These message names are not in kMessages, so they are added here with their ids.
        for (auto [name, id] : std::initializer_list<std::pair<const char*, int>>{
                 {"user0", 27}, {"user1", 28}, {"playeraction", 44}, {"shutdown", 22}, {"loading", 16}})
            drevCog_AddIntSymbol(drevCog_pSymbolTable, id, name);
        savedConsole = drevConsole_calls.print;
        drevConsole_calls.print = ConsoleCapture;
        consoleLog.clear();
        verbLog.clear();
        // The clock restarts at zero, so sleep deadlines in each test count from 0 ms.
        drevClock = drevClockRec{};
        // Only the static world carries the static flag; the current world stays all zero.
        staticWorld.flags = DREVWORLD_STATIC;
        drevMain_pCurrentWorld = &current;
        drevMain_pStaticWorld = &staticWorld;
        drevGameState[DREVGAME_STATE] = DREVGAME_RUNNING;
        drevGameState[DREVGAME_SESSION] = 0;
        // Wake-up state and delivery depth are globals, so a test that stopped part way would
        // otherwise pass them on to the next test.
        drevCog_bWakeupRequested = 0;
        drevCog_pWakeupCog = nullptr;
        drevCog_deliveryDepth = 0;
    }
    void TearDown() override
    {
        drevConsole_calls.print = savedConsole;
        drevMain_pCurrentWorld = nullptr;
        drevMain_pStaticWorld = nullptr;
        // Link counts, the action cog and the action mask are reset here because tests may set
        // them. The mask goes back to all bits set.
        drevCog_numThingLinks = drevCog_numSectorLinks = drevCog_numSurfaceLinks = 0;
        drevCog_actionCog = nullptr;
        drevCog_actionMask = 0xffffffffu;
        CogTest::TearDown();
    }

    // Compiles a script whose "startup" handler holds the body.
    void CompileStartup(Compiled& c, const std::string& body, const std::string& symbols = "")
    {
        // The body is placed under a "startup" label with a closing return, and any extra
        // declarations follow "message startup". A failed ASSERT leaves only this helper, so the
        // calling test keeps running.
        Compile(c, "startup:\n" + body + "\nreturn;\n", "message startup\n" + symbols);
        ASSERT_TRUE(c.ok) << c.log << body;
    }
};

} // namespace cogtest
