// Reads arbitrary bytes as the items file from memory.
#include "Gameplay/drevInventory.h"
#include "Main/qxHudInv.h"
#include "fuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

static fuzzAim gItems("an items file read");

FUZZ_TARGET(data, size)
{
    fuzzSupport_Start();
    // The input is served under the path the items reader opens.
    fuzzSupport_PutInput("misc\\items.dat", data, size);
    gItems.Reached(qxHudInv_ReadItemsFile("misc\\items.dat") == 1);
    // Maxima and bin definitions are reset so that the next run starts from the same state as this
    // one.
    qxHudInv_RestoreBinMaxima();
    memset(drevInventory_aBinDefs, 0, sizeof drevInventory_aBinDefs);
    return 0;
}
