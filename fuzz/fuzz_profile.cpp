// Reads arbitrary bytes as a player profile from memory.
#include "Main/qxPlayer.h"
#include "fuzzSupport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzSupport_Start();
    fuzzSupport_PutInput("player\\fz\\fz.plr", data, size);
    qxPlayer_ReadPlayerFile(u"fz");
    qxPlayer_ClearProfile();
    return 0;
}
