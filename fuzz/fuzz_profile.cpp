// Reads arbitrary bytes as a player profile from memory.
#include "Main/qxPlayer.h"
#include "fuzzSupport.h"

#include <cstddef>
#include <cstdint>

static fuzzAim gProfile("a profile read");

FUZZ_TARGET(data, size)
{
    fuzzSupport_Start();
    fuzzSupport_PutInput("player\\fz\\fz.plr", data, size);
    gProfile.Reached(qxPlayer_ReadPlayerFile(u"fz") == 1);
    qxPlayer_ClearProfile();
    return 0;
}
