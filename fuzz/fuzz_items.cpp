// Reads arbitrary bytes as the items file from memory.
#include "Gameplay/drevInventory.h"
#include "Main/qxHudInv.h"
#include "fuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzSupport_Start();
    fuzzSupport_PutInput("misc\\items.dat", data, size);
    qxHudInv_ReadItemsFile("misc\\items.dat");
    qxHudInv_RestoreBinMaxima();
    memset(drevInventory_aBinDefs, 0, sizeof drevInventory_aBinDefs);
    return 0;
}
