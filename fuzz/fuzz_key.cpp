// Drives the keyframe reader over any text and reads every entry it keeps.
#include "General/stdCore.h"
#include "Render/rendKeyframe.h"
#include "genText.h"

#include <cstddef>
#include <cstdint>
#include <string>

static int QuietPrint(const char*, ...) { return 0; }

static void FuzzHooks()
{
    static stdPlatformHooks hooks;
    static bool bReady = false;
    if (bReady)
        return;
    stdCore_InitDefaultHooks(&hooks);
    genText_MemInstall(&hooks);
    hooks.printError = hooks.printWarning = hooks.printStatus = hooks.printVerbose = hooks.printMessage = QuietPrint;
    stdCore_Startup(&hooks);
    bReady = true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzHooks();
    genText_MemClear();
    genText_MemPut("in.key", std::string((const char*)data, size));
    rendKeyframe* key = rendKeyframe_Load("in.key");
    if (!key)
        return 0;
    volatile float sink = 0.0f;
    for (int n = 0; n < key->numNodes; n++)
        for (int e = 0; e < key->aNodes[n].numEntries; e++)
            sink = sink + key->aNodes[n].aEntries[e].frame;
    for (int m = 0; m < key->numMarkers; m++)
        sink = sink + key->aMarkerFrames[m];
    (void)sink;
    rendKeyframe_Free(key);
    return 0;
}
