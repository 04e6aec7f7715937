// The script machine: time per bytecode operation on three tight loops
// (arithmetic, nested calls, a verb call), each beside the same loop run by
// Lua 5.4 through its C API in the same process, when Lua is available. A
// loop's operation count is the bytecode it executes per turn (found from
// the compiled code for scripts, from Lua's instruction-count hook for Lua).
#include "Cog/drevCog.h"
#include "Cog/drevCogBytecode.h"
#include "Cog/drevCogInterp.h"
#include "Cog/drevCogParse.h"
#include "General/stdCore.h"
#include "benchMemFiles.h"
#include "benchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>

#ifdef VK_HAVE_LUA
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#endif

namespace {

constexpr int kTurns = 20000;

void VerbTwice(drevCogRec* cog) { drevCogInterp_PushFlex(cog, drevCogInterp_PopFlex(cog) * 2.0f); }

struct Loop {
    const char* name;
    const char* cogBody; // the startup handler and what it calls
    const char* luaChunk; // returns the function that runs the loop n times
};

const Loop kLoops[] = {
    {"arith", "startup: x = 0; i = 0; while (i < n) { x = x + i * 2; i = i + 1; } return;",
     "return function(n) local x, i = 0, 0 while i < n do x = x + i * 2 i = i + 1 end return x end"},
    {"call", "startup: x = 0; i = 0; while (i < n) { call sub; i = i + 1; } return;\nsub: x = x + 1; return;",
     "local function sub(x) return x + 1 end "
     "return function(n) local x, i = 0, 0 while i < n do x = sub(x) i = i + 1 end return x end"},
    {"verb", "startup: x = 0; i = 0; while (i < n) { x = x + twice(i); i = i + 1; } return;",
     "return function(n) local x, i = 0, 0 while i < n do x = x + twice(i) i = i + 1 end return x end"},
};

void StartScripts()
{
    static bool bReady = false;
    if (bReady)
        return;
    benchMemFiles_Start();
    drevCog_Startup();
    drevCog_RegisterVerb(drevCog_pSymbolTable, VerbTwice, "twice");
    bReady = true;
}

// Instructions from a position up to and including the first return.
uint32_t CountToReturn(const drevCogScriptRec* script, uint32_t pos)
{
    uint32_t n = 0;
    while (pos < script->codeLength) {
        uint32_t op = script->code[pos];
        n++;
        if (op == DREVCOG_OP_RET)
            break;
        pos += std::max(1u, drevCogBytecode_InstrSize(op));
    }
    return n;
}

// Operations one turn of the script's loop executes: the instructions from
// the loop's head to its back jump, and the body of every nested call.
uint32_t OpsPerTurn(const drevCogScriptRec* script)
{
    uint32_t pos = 0, head = 0, back = 0;
    while (pos < script->codeLength) {
        uint32_t op = script->code[pos];
        if (op == DREVCOG_OP_JMP && pos + 1 < script->codeLength && script->code[pos + 1] < pos) {
            head = script->code[pos + 1];
            back = pos;
            break;
        }
        pos += std::max(1u, drevCogBytecode_InstrSize(op));
    }
    uint32_t n = 0;
    for (pos = head; pos <= back; pos += std::max(1u, drevCogBytecode_InstrSize(script->code[pos]))) {
        n++;
        if (script->code[pos] == DREVCOG_OP_CALL)
            n += CountToReturn(script, script->code[pos + 1]);
    }
    return n;
}

struct CogLoop {
    drevCogScriptRec script{};
    drevCogRec cog{};
    uint32_t opsPerTurn = 0;
    bool ok = false;

    explicit CogLoop(const Loop& loop)
    {
        StartScripts();
        std::string path = std::string("bench_") + loop.name + ".cog";
        benchMemFiles[path] = std::string("symbols\nmessage startup\nint n=") + std::to_string(kTurns) +
                      " local\nflex x=0 local\nflex i=0 local\nend\ncode\n" + loop.cogBody + "\nend\n";
        if (!drevCogParse_ParseFile(path.c_str(), &script, 0))
            return;
        cog.script = &script;
        cog.symbolTable = drevCogParse_CopySymbolTable(script.symbolTable);
        opsPerTurn = OpsPerTurn(&script);
        ok = cog.symbolTable && opsPerTurn > 0;
    }
    ~CogLoop()
    {
        if (cog.symbolTable)
            drevCogParse_FreeSymbolTable(cog.symbolTable);
        drevCogParse_FreeScript(&script);
    }
    void Run()
    {
        cog.runState = DREVCOG_STOPPED;
        drevCogInterp_RunHandler(&cog, 0);
    }
};

#ifdef VK_HAVE_LUA
int LuaTwice(lua_State* L)
{
    lua_pushnumber(L, luaL_checknumber(L, 1) * 2.0);
    return 1;
}

long luaCount = 0;
void CountHook(lua_State*, lua_Debug*) { luaCount++; }

struct LuaLoop {
    lua_State* L = nullptr;
    int fn = LUA_NOREF;
    double opsPerTurn = 0;
    bool ok = false;

    explicit LuaLoop(const Loop& loop)
    {
        L = luaL_newstate();
        luaL_openlibs(L);
        lua_register(L, "twice", LuaTwice);
        if (luaL_dostring(L, loop.luaChunk) != LUA_OK || !lua_isfunction(L, -1))
            return;
        fn = luaL_ref(L, LUA_REGISTRYINDEX);
        // Instructions per turn: the difference between two runs.
        lua_sethook(L, CountHook, LUA_MASKCOUNT, 1);
        long counts[2];
        for (int k = 0; k < 2; k++) {
            luaCount = 0;
            Call(1000 * (k + 1));
            counts[k] = luaCount;
        }
        lua_sethook(L, nullptr, 0, 0);
        opsPerTurn = (double)(counts[1] - counts[0]) / 1000.0;
        ok = opsPerTurn > 0;
    }
    ~LuaLoop()
    {
        if (L)
            lua_close(L);
    }
    void Call(int n)
    {
        lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
        lua_pushinteger(L, n);
        lua_call(L, 1, 1);
        lua_pop(L, 1);
    }
};
#endif

// One turn of the benchmark runs the script loop once and, when Lua is here,
// the Lua loop once; both are timed apart and compared per operation.
void BM_CogVMLoop(benchmark::State& state)
{
    const Loop& loop = kLoops[state.range(0)];
    state.SetLabel(loop.name);
    CogLoop cog(loop);
    if (!cog.ok) {
        state.SkipWithError("the script loop did not compile");
        return;
    }
#ifdef VK_HAVE_LUA
    LuaLoop lua(loop);
    if (!lua.ok) {
        state.SkipWithError("the Lua loop did not load");
        return;
    }
#endif
    double cogSecs = 0, luaSecs = 0;
    for (auto _ : state) {
        auto t0 = benchClock::now();
        cog.Run();
        auto t1 = benchClock::now();
        cogSecs += benchSupport_Seconds(t0, t1);
#ifdef VK_HAVE_LUA
        lua.Call(kTurns);
        luaSecs += benchSupport_Seconds(t1, benchClock::now());
#endif
    }
    double turns = (double)state.iterations() * kTurns;
    double cogNsPerOp = cogSecs * 1e9 / (turns * cog.opsPerTurn);
    state.counters["cogOpsPerTurn"] = cog.opsPerTurn;
    state.counters["cogNsPerOp"] = cogNsPerOp;
    state.counters["cogNsPerTurn"] = cogSecs * 1e9 / turns;
#ifdef VK_HAVE_LUA
    double luaNsPerOp = luaSecs * 1e9 / (turns * lua.opsPerTurn);
    state.counters["luaOpsPerTurn"] = lua.opsPerTurn;
    state.counters["luaNsPerOp"] = luaNsPerOp;
    state.counters["luaNsPerTurn"] = luaSecs * 1e9 / turns;
    state.counters["ratioPerOp"] = cogNsPerOp / luaNsPerOp;
    state.counters["ratioPerTurn"] = cogSecs / luaSecs;
#endif
}
BENCHMARK(BM_CogVMLoop)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

} // namespace
