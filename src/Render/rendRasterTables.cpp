// Reciprocal tables of the software rasteriser (see rendRasterTables.h).
#include "Render/rendRasterTables.h"

#include "Platform/platFpu.h"

float rendRasterTables_aRecip[RENDRASTERTABLES_SIZE];
int32_t rendRasterTables_aRecip16[RENDRASTERTABLES_SIZE];

void rendRasterTables_Build()
{
    // Entry 0 stands for "no run": huge, so a stray division by zero length
    // gives a step no span can use rather than a trap.
    rendRasterTables_aRecip[0] = 3.4e38f;
    rendRasterTables_aRecip16[0] = 2147483647;
    for (int n = 1; n < RENDRASTERTABLES_SIZE; n++) {
        const double recip = 1.0 / n;
        rendRasterTables_aRecip[n] = static_cast<float>(recip);
        rendRasterTables_aRecip16[n] = platFpu_Truncate(recip * 65536.0);
    }
}
