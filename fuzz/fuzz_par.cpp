// The ".par" particle cloud reader over an in-memory file; every material
// name resolves to one four-cel material, so the whole grammar is reached.
#include "General/stdCore.h"
#include "Render/rendMaterial.h"
#include "Render/rendParticle.h"
#include "genText.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

int QuietPrint(const char*, ...) { return 0; }

rendMaterial* FuzzMaterial(const char*, int, int)
{
    static rendMaterial material;
    material.numCels = 4;
    return &material;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static stdPlatformHooks hooks;
    static bool ready = false;
    if (!ready) {
        stdCore_InitDefaultHooks(&hooks);
        genText_MemInstall(&hooks);
        hooks.printError = hooks.printWarning = hooks.printStatus = hooks.printVerbose = hooks.printMessage = QuietPrint;
        stdCore_Startup(&hooks);
        rendMaterial_SetLoadHook(FuzzMaterial);
        ready = true;
    }
    genText_MemClear();
    genText_MemPut("fuzz.par", std::string((const char*)data, size));
    rendParticle* cloud = rendParticle_Load("fuzz.par");
    if (cloud) {
        if (cloud->count < 0 || cloud->count > RENDPARTICLE_MAX_FILE_PARTICLES)
            __builtin_trap();
        for (int i = 0; i < cloud->count; i++) {
            if (cloud->aCels[i] >= 4)
                __builtin_trap();
        }
        rendParticle_Write("back.par", cloud, "fuzz");
        rendParticle_Free(cloud);
    }
    return 0;
}
