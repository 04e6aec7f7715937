// The ".par" particle cloud reader over an in-memory file; every material
// name resolves to one four-cel material, so the whole grammar is reached.
#include "General/stdCore.h"
#include "Render/rendMaterial.h"
#include "Render/rendParticle.h"
#include "fuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

rendMaterial* FuzzMaterial(const char*, int, int)
{
    static rendMaterial material;
    material.numCels = 4;
    return &material;
}

} // namespace

static fuzzAim gCloud("a particle cloud read");

FUZZ_TARGET(data, size)
{
    static bool bReady = (fuzzSupport_Start(), rendMaterial_SetLoadHook(FuzzMaterial), true);
    (void)bReady;
    fuzzSupport_PutInput("fuzz.par", data, size);
    rendParticle* cloud = rendParticle_Load("fuzz.par");
    if (cloud) {
        gCloud.Reached();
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
