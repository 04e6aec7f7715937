// Drives the cheat words with any typed line: the first byte picks a cheat
// whose word starts the line (a value past the table leaves the line as
// typed), the second the session state, the rest is what follows the word.
// A two-room level with a player thing stays open across runs.
#include "Gameplay/drevConsole.h"
#include "Main/qxConsole.h"
#include "Main/qxMainState.h"
#include "fuzzPlayerLevel.h"

#include <cstddef>
#include <cstdint>
#include <string>

static void StartCheats()
{
    drevConsole_Startup(64);
    qxConsole_StartupCheats();
    qxConsole_AddCheats();
    // Ending the level only records the request here.
    qxMainState_calls.playerUpdateRank = [] {};
}

static fuzzAim gCheat("a cheat that ran");

FUZZ_TARGET(data, size)
{
    fuzzSupport_OpenPlayerLevel(StartCheats);
    if (size < 2)
        return 0;
    std::string line;
    uint8_t word[16];
    if (int length = qxConsole_GetCheatWord(data[0], word)) {
        qxConsole_Unscramble(word, length);
        line.assign(reinterpret_cast<const char*>(word), (size_t)length);
        line += ' ';
    }
    drevGameState[DREVGAME_SESSION] = data[1] & 0x1 ? DREVGAME_MULTIPLAYER : 0;
    line.append(reinterpret_cast<const char*>(data + 2), size - 2);
    gCheat.Reached(qxConsole_TryCheat(line.c_str()) == 1);
    return 0;
}
