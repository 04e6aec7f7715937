// Two levels opened one after the other in one process: whatever the first
// leaves behind when it loads, fails or closes must not reach into the
// second. The input is both level files, cut at its first zero byte.
#include "Engine/drevMain.h"
#include "General/stdCore.h"
#include "World/drevWorld.h"
#include "fuzzSupport.h"
#include "fuzzWorldCheck.h"
#include "genLevel.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

static fuzzAim gFirst("a first level opened");
static fuzzAim gSecond("a second level opened after the first");

FUZZ_TARGET(data, size)
{
    static const std::map<std::string, std::string> resources = (fuzzSupport_Start(), genLevel_Resources());
    static bool bStarted = drevMain_Startup(stdPlatform_pHS) == 1;
    if (!bStarted)
        __builtin_trap();
    const uint8_t* cut = static_cast<const uint8_t*>(memchr(data, 0, size));
    const size_t first = cut ? (size_t)(cut - data) : size;
    fuzzSupport_PutInput("qxl\\first.qxl", data, first);
    const size_t rest = cut ? size - first - 1 : 0;
    genText_MemPut("qxl\\second.qxl", std::string(reinterpret_cast<const char*>(data + size - rest), rest));
    for (const auto& f : resources)
        genText_MemPut(f.first, f.second);
    for (const char* name : {"first.qxl", "second.qxl"}) {
        if (!drevMain_OpenLevel(name))
            continue;
        (name[0] == 'f' ? gFirst : gSecond).Reached();
        fuzzWorld_Check(drevMain_pCurrentWorld);
        drevMain_CloseLevel();
    }
    return 0;
}
