// One tick of the credits screen: the 640x480 row copy from the front to the
// back page, the new bottom rows and the 64 faded edge rows; beside it a
// plain copy of the same bytes. Target: under 1 ms a tick.
#include "Main/qxCredits.h"
#include "Main/qxMain.h"
#include "Platform/platClock.h"
#include "Platform/platDisplay.h"
#include "Win95/stdDisplay.h"
#include "Win95/stdWinApp.h"
#include "genFont.h"
#include "genText.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

uint32_t gNow;

struct CreditsScreen {
    stdPlatformHooks hooks{};
    CreditsScreen()
    {
        stdCore_InitDefaultHooks(&hooks);
        hooks.ticksPerSecond = 1000.0f;
        genText_MemInstall(&hooks);
        stdCore_Startup(&hooks);
        qxMain_pHooks = &hooks;
        const genBytes large = genFont_Build(genFont_TestFont(8, 24));
        const genBytes small = genFont_Build(genFont_TestFont(8, 12));
        genText_MemPut("ui\\sft\\creditlarge.sft", std::string(large.begin(), large.end()));
        genText_MemPut("ui\\sft\\creditsmall.sft", std::string(small.begin(), small.end()));
        std::vector<genTextStrEntry> entries;
        for (int i = 0; i < 400; i++)
            entries.push_back({(i % 3 ? "name" : "headbig") + std::to_string(i), 0, "Somebody Someone the Name"});
        genText_MemPut("ui\\credits.uni", genText_StrTable(entries));
        platClock_SetSource([] { return gNow; });
        platDisplay_SetDriverList(nullptr, 0);
        stdDisplay_Startup();
        stdWinApp_state.foreground = 1;
        qxCredits_Startup("ui\\credits.uni");
        qxCredits_Open();
    }
};

void BM_CreditsTick(benchmark::State& state)
{
    static CreditsScreen screen;
    for (auto _ : state) {
        qxCredits_Scroll(1);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CreditsTick)->Unit(benchmark::kMicrosecond);

void BM_CopyOfTheSameBytes(benchmark::State& state)
{
    std::vector<uint8_t> from(640 * 480, 7), to(640 * 480);
    for (auto _ : state) {
        memcpy(to.data(), from.data(), to.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyOfTheSameBytes)->Unit(benchmark::kMicrosecond);

} // namespace
