// The script compiler: compile time of a generated 2000-line script against
// copying the same text (the file layer's own cost), and the node pool over
// 100 compilations, which must settle at its first size instead of growing.
// Benchmarks link only the engine, so the script text and the in-memory file
// slots are made here.
#include "Cog/drevCog.h"
#include "Cog/drevCogParse.h"
#include "General/stdCore.h"
#include "benchMemFiles.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// A body of plain lines with a sprinkling of control forms, within the
// limits of one script (256 symbols, 1023 labels).
std::string MakeScript(int lines)
{
    uint32_t seed = 5;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return ((seed >> 8) & 0xFFFFu) % n;
    };
    const char* ops[] = {"+", "-", "*", "/", "<", ">=", "==", "&&", "|"};
    std::string text = "flags=0x40\nsymbols\nmessage startup\nmessage activated\n";
    for (int i = 0; i < 16; i++)
        text += "flex v" + std::to_string(i) + "=" + std::to_string(i) + " local\n";
    text += "thing door=3\nend\ncode\nstartup:\n";
    int labels = 600;
    for (int n = 0; n < lines; n++) {
        std::string v = "v" + std::to_string(next(16));
        std::string e = "v" + std::to_string(next(16)) + " " + ops[next(9)] + " " + std::to_string(next(100));
        uint32_t pick = next(8);
        if (pick == 0 && labels >= 2) {
            text += "if (" + e + ") " + v + " = " + e + "; else " + v + " = 0;\n";
            labels -= 2;
        } else if (pick == 1 && labels >= 2) {
            text += "while (" + v + " > 0) " + v + " = " + v + " - 1;\n";
            labels -= 2;
        } else if (pick == 2) {
            text += "sleep(" + e + ");  // wait\n";
        } else {
            text += v + " = " + e + " * (" + v + " + 1.5);\n";
        }
    }
    return text + "return;\nactivated:\n  stop;\nend\n";
}

const std::string& Script()
{
    static std::string text;
    static bool bReady = false;
    if (!bReady) {
        benchMemFiles_Start();
        drevCogSymbolTable* global = drevCogParse_NewSymbolTable(DREVCOG_GLOBAL_SYMBOLS);
        global->firstId = DREVCOG_GLOBAL_ID_BASE;
        const char* messages[] = {"startup", "activated", "timer"};
        const int ids[] = {3, 1, 4};
        for (int i = 0; i < 3; i++) {
            drevCogSymbol* s = drevCogParse_AddSymbol(global, messages[i]);
            s->value.type = DREVCOG_VALUE_INT;
            s->value.intValue = ids[i];
        }
        drevCogParse_AddSymbol(global, "print");
        drevCogParse_AddSymbol(global, "sleep");
        drevCog_pSymbolTable = global;
        text = MakeScript(2000);
        benchMemFiles["large.cog"] = text;
        bReady = true;
    }
    return text;
}

void BM_CompileLargeScript(benchmark::State& state)
{
    Script();
    for (auto _ : state) {
        drevCogScriptRec script;
        if (!drevCogParse_ParseFile("large.cog", &script, 0)) {
            state.SkipWithError("the generated script did not compile");
            break;
        }
        benchmark::DoNotOptimize(script.code);
        drevCogParse_FreeScript(&script);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)Script().size());
}
BENCHMARK(BM_CompileLargeScript);

// Baseline: copying the script's bytes once.
void BM_CopyScriptText(benchmark::State& state)
{
    const std::string& text = Script();
    std::string copy(text.size(), '\0');
    for (auto _ : state) {
        memcpy(copy.data(), text.data(), text.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}
BENCHMARK(BM_CopyScriptText);

// 100 compilations in a row; the pool's capacity after them is reported and
// should equal its capacity after the first.
void BM_NodePoolOver100Compiles(benchmark::State& state)
{
    Script();
    double first = 0, last = 0;
    for (auto _ : state) {
        drevCogParse_FreeNodePool();
        for (int i = 0; i < 100; i++) {
            drevCogScriptRec script;
            if (drevCogParse_ParseFile("large.cog", &script, 0))
                drevCogParse_FreeScript(&script);
            if (i == 0)
                first = drevCogParse_GetPoolCapacity();
        }
        last = drevCogParse_GetPoolCapacity();
    }
    state.counters["poolNodesAfterFirst"] = first;
    state.counters["poolNodesAfter100"] = last;
    state.counters["growth"] = first > 0 ? last / first : 0;
}
BENCHMARK(BM_NodePoolOver100Compiles)->Unit(benchmark::kMillisecond);

} // namespace
