// Reads arbitrary bytes as a character file (first byte even) or as a
// personality file (odd) from memory, then runs the power rules over what
// was read; the checksum hook reads the personality file too.
#include "Gameplay/drevPlayer.h"
#include "Main/qxPlayer.h"
#include "fuzzSupport.h"

#include <cstddef>
#include <cstdint>

static fuzzAim gCharacter("a character file read");
static fuzzAim gPersonality("a personality file read");

FUZZ_TARGET(data, size)
{
    if (size < 1)
        return 0;
    fuzzSupport_Start();
    drevPlayer_pLocal = &drevPlayer_aPlayers[0];
    drevPlayer_aPlayers[0] = drevPlayerRec{};
    if (data[0] & 1) {
        fuzzSupport_PutInput("misc\\per\\bounty.per", data + 1, size - 1);
        gPersonality.Reached(qxPlayer_LoadPersonality(2) == 1);
        qxPlayer_ChecksumHook(0);
    } else {
        fuzzSupport_PutInput("player\\fz\\hero.mpc", data + 1, size - 1);
        qxCharacterRec record{};
        gCharacter.Reached(qxPlayer_ReadMpcFile(&record, u"fz", u"hero", 1) == 1);
    }
    qxPlayer_SyncForcePowers(qxPlayer_GetRank(), data[0] & 2);
    qxPlayer_UpdateRank();
    qxPlayer_CalcSideBalance(0);
    drevPlayer_pLocal = nullptr;
    return 0;
}
