// The level loader over an in-memory level file, with the generator's
// colormap, materials, models and sprites beside it; a level that loads is
// walked to check what the loader promised about its indices and chains.
#include "Engine/drevMain.h"
#include "General/stdCore.h"
#include "World/drevWorld.h"
#include "fuzzSupport.h"
#include "fuzzWorldCheck.h"
#include "genLevel.h"

#include <cstddef>
#include <cstdint>

static fuzzAim gLevel("a level opened");

FUZZ_TARGET(data, size)
{
    static const std::map<std::string, std::string> resources = (fuzzSupport_Start(), genLevel_Resources());
    static bool bStarted = drevMain_Startup(stdPlatform_pHS) == 1;
    if (!bStarted)
        __builtin_trap();
    fuzzSupport_PutInput("qxl\\fuzz.qxl", data, size);
    for (const auto& f : resources)
        genText_MemPut(f.first, f.second);
    if (drevMain_OpenLevel("fuzz.qxl")) {
        gLevel.Reached();
        fuzzWorld_Check(drevMain_pCurrentWorld);
        drevMain_CloseLevel();
    }
    return 0;
}
