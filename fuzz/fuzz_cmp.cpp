// Drives the colormap reader over in-memory ".cmp" files of any bytes.
#include "General/stdCore.h"
#include "Render/rendColormap.h"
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
    genText_MemPut("in.cmp", std::string((const char*)data, size));
    rendColormap* cmap = rendColormap_Load("in.cmp");
    if (cmap) {
        // Every drawer may index the light rows and 16-bit tables.
        volatile uint8_t sink = cmap->aLightLevels[63 * 256 + 255];
        if (cmap->aLightLevels16)
            sink = (uint8_t)cmap->aLightLevels16[63 * 256 + 255];
        if (cmap->aTranslucency)
            sink = cmap->aTranslucency[65535];
        (void)sink;
        rendColormap_Free(cmap);
    }
    return 0;
}
