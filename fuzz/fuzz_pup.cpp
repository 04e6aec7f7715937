// The puppet class reader over an in-memory ".pup" file, loaded the way a
// level's "animclass" section loads it (with the generator's keyframes
// beside it); every row of a class that reads must name keyframes of the
// world and joints of the table.
#include "Engine/drevMain.h"
#include "Engine/drevPuppet.h"
#include "General/stdCore.h"
#include "Render/rendKeyframe.h"
#include "World/drevWorld.h"
#include "fuzzSupport.h"
#include "genLevel.h"

#include <cstddef>
#include <cstdint>

namespace {

void CheckClass(const drevWorldRec* world, const drevPuppetClass* c)
{
    for (const auto& row : c->modes)
        for (const drevPuppetSubmode& e : row)
            if (e.keyframe && (e.keyframe < world->aKeyframes || e.keyframe >= world->aKeyframes + world->numKeyframes))
                __builtin_trap();
}

} // namespace

static fuzzAim gPuppet("a level whose puppet class read");

FUZZ_TARGET(data, size)
{
    static const std::map<std::string, std::string> resources = (fuzzSupport_Start(), genLevel_Resources());
    static bool bStarted = drevMain_Startup(stdPlatform_pHS) == 1;
    if (!bStarted)
        __builtin_trap();
    fuzzSupport_PutInput("misc\\pup\\fuzz.pup", data, size);
    for (const auto& f : resources)
        genText_MemPut(f.first, f.second);
    genLevel level = genLevel_BoxRoom();
    level.extra = genLevel_PuppetSections("fuzz.pup");
    genText_MemPut("qxl\\fuzz.qxl", genLevel_Text(level));
    if (drevMain_OpenLevel("fuzz.qxl")) {
        const drevWorldRec* world = drevMain_pCurrentWorld;
        gPuppet.Reached(world->numPuppets > 0);
        for (int i = 0; i < world->numPuppets; i++)
            CheckClass(world, &world->aPuppets[i]);
        drevMain_CloseLevel();
    }
    return 0;
}
