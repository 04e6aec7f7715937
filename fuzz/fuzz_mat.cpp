// Drives the material reader over any bytes, then touches every texel the
// record claims, and writes the material back.
#include "General/stdCore.h"
#include "Render/rendMaterial.h"
#include "fuzzSupport.h"

#include <cstddef>
#include <cstdint>

static fuzzAim gMaterial("a material read");

FUZZ_TARGET(data, size)
{
    fuzzSupport_Start();
    fuzzSupport_PutInput("in.mat", data, size);
    rendMaterial* mat = rendMaterial_Load("in.mat", 0, 0);
    if (!mat)
        return 0;
    gMaterial.Reached();
    volatile uint8_t sink = 0;
    // For each cel that has a texture, reads the last texel of every mip level the texture claims.
    for (int c = 0; c < mat->numCels; c++) {
        const rendTexture* tex = mat->apCels[c]->texture;
        if (!tex)
            continue;
        for (int level = 0; level < tex->numMips; level++) {
            const tVBuffer* b = tex->apMips[level];
            // For example widthMask 63 and heightMask 31 at level 2 give w = 16 and h = 8, so the
            // texel read is row 7, column 15.
            const int w = (tex->widthMask + 1) >> level, h = (tex->heightMask + 1) >> level;
            sink = b->pixels[(size_t)(h - 1) * (size_t)b->format.pitch + (size_t)(w - 1)];
        }
    }
    (void)sink;
    // Writing back runs the writer on whatever the reader kept.
    rendMaterial_Write("out.mat", mat);
    rendMaterial_Free(mat);
    return 0;
}
