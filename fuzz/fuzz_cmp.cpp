// Drives the colormap reader over in-memory ".cmp" files of any bytes.
#include "General/stdCore.h"
#include "Render/rendColormap.h"
#include "fuzzSupport.h"

#include <cstddef>
#include <cstdint>

static fuzzAim gColormap("a colormap read");

FUZZ_TARGET(data, size)
{
    fuzzSupport_Start();
    fuzzSupport_PutInput("in.cmp", data, size);
    rendColormap* cmap = rendColormap_Load("in.cmp");
    if (cmap) {
        gColormap.Reached();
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
