// Saved games loaded into the demo level: the file names the open level, so
// the loader resets it and replays the records. Any other level name fails
// to open. The level must be closed after a failure and the thing pool must
// hold together after a success.
#include "Engine/drevMain.h"
#include "General/stdCore.h"
#include "Net/drevNetMsg.h"
#include "Net/drevSaveGame.h"
#include "Win95/stdCdAudio.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"
#include "fuzzSupport.h"
#include "genLevel.h"

#include <string>

namespace {

fuzzAim gLoaded("a saved game loaded");
fuzzAim gMusic("a saved game's engine-state record setting the CD volume");

drevNetMsgHandler gMusicState;

// The engine-state handler, counted where it took a record with the disc open.
int CountedMusicState(drevNetMsgRec* msg)
{
    const int taken = gMusicState(msg);
    gMusic.Reached(taken == 1 && stdCdAudio_bOpen && stdCdAudio_auxDevice != -1);
    return taken;
}

bool CountMusicState()
{
    gMusicState = drevNetMsgTable[DREVNETMSG_MUSICSTATE];
    drevNetMsgTable[DREVNETMSG_MUSICSTATE] = CountedMusicState;
    return gMusicState != nullptr;
}

} // namespace

FUZZ_TARGET(data, size)
{
    static const std::string level = (fuzzSupport_Start(), genLevel_Text(genLevel_Demo()));
    static bool bStarted = drevMain_Startup(stdPlatform_pHS) == 1 && drevNetMsg_Startup() >= 0 && CountMusicState();
    if (!bStarted)
        __builtin_trap();
    if (size > 1 << 20)
        return 0;
    drevSaveGame_calls.openLevel = [](const char*) { return 0; };
    genText_MemClear();
    genLevel_MemPut("level1.qxl", level);
    if (!drevMain_OpenLevel("level1.qxl"))
        __builtin_trap();
    genText_MemPut("save.qxs", std::string(reinterpret_cast<const char*>(data), size));
    const int ok = drevSaveGame_Load("save.qxs");
    if (ok != drevMain_bLevelOpen)
        __builtin_trap();
    gLoaded.Reached(ok == 1);
    if (ok) {
        const drevWorldRec* world = drevMain_pCurrentWorld;
        int live = 0;
        for (int i = 0; i < world->numThings; i++)
            live += world->aThings[i].type != DREVTHING_FREE;
        if (live + drevThing_NumFree() != world->numThings)
            __builtin_trap();
    }
    drevMain_CloseLevel();
    return 0;
}
