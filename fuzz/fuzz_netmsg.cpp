// Message records of every id dispatched into the demo level: the first
// byte picks the id, the rest is the payload. Each run starts from the
// level as loaded, and the thing pool must still hold together afterwards.
#include "Engine/drevMain.h"
#include "General/stdCore.h"
#include "Net/drevNetMsg.h"
#include "World/drevSector.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"
#include "fuzzSupport.h"
#include "genLevel.h"

#include <cstring>

namespace {

void CheckThings(const drevWorldRec* world)
{
    int live = 0;
    for (int i = 0; i < world->numThings; i++) {
        const drevThingRec& t = world->aThings[i];
        if (t.index != i)
            __builtin_trap();
        if (t.type == DREVTHING_FREE)
            continue;
        live++;
        if (t.sector && (t.sector < world->aSectors || t.sector >= world->aSectors + world->numSectors))
            __builtin_trap();
        if (t.moveType == DREVTHING_MOVE_PATH && t.path.numFrames && !t.path.aFrames)
            __builtin_trap();
    }
    if (live + drevThing_NumFree() != world->numThings)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string level = (fuzzSupport_Start(), genLevel_Text(genLevel_Demo()));
    static bool bStarted = drevMain_Startup(stdPlatform_pHS) == 1;
    if (!bStarted)
        __builtin_trap();
    if (size < 1 || size > 1 + DREVNETMSG_MAX_PAYLOAD)
        return 0;
    genText_MemClear();
    genLevel_MemPut("fuzz.qxl", level);
    if (!drevMain_OpenLevel("fuzz.qxl"))
        __builtin_trap();
    static drevNetMsgRec msg;
    msg = drevNetMsgRec{};
    msg.id = data[0] % DREVNETMSG_NUM_IDS;
    msg.sender = 101;
    msg.length = (uint32_t)(size - 1);
    memcpy(msg.payload, data + 1, size - 1);
    drevNetMsg_Dispatch(&msg);
    CheckThings(drevMain_pCurrentWorld);
    drevMain_CloseLevel();
    return 0;
}
