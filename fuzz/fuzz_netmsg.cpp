// Message records of every id dispatched into the demo level: the first
// byte picks the id and who sent it (the host, a member or a saved game),
// the rest is the payload. Each run starts from the
// level as loaded (with its sounds, one AI class and the guard made an AI
// actor), and the thing pool must still hold together afterwards.
#include "Ai/drevAI.h"
#include "Ai/drevAIClass.h"
#include "Engine/drevMain.h"
#include "General/stdCore.h"
#include "Net/drevNetMsg.h"
#include "Win95/stdCdAudio.h"
#include "World/drevSector.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"
#include "fuzzSupport.h"
#include "fuzzWorldCheck.h"
#include "genAI.h"
#include "genLevel.h"
#include "genSound.h"
#include "genText.h"

#include <cstring>
#include <map>
#include <string>

namespace {

constexpr int kGuard = 3;
constexpr int kHostId = 101, kMemberId = 102;

// The first byte's quotient by the id count: most inputs speak as the host,
// whose records every handler takes, the rest as a member or a saved game.
int SenderOf(uint8_t first)
{
    switch (first / DREVNETMSG_NUM_IDS) {
    case 1: return kMemberId;
    case 2: return 0;
    default: return kHostId;
    }
}

int QuietInstinct(drevAIActor*, drevAIClassInstinct*, drevAIInstinctState*, int, intptr_t) { return 0; }

genLevel FuzzLevel()
{
    genLevel level = genLevel_Demo();
    level.aiClasses = genAI_SectionText({"fuzz.ai"});
    return level;
}

void PutFiles(const std::string& level)
{
    static const std::map<std::string, std::string> sounds = genSound_Resources();
    static const std::string aiClass = [] {
        genAIClass c;
        c.instincts = {"fuzzwait 1 2", "fuzzwait"};
        return genAI_ClassText(c);
    }();
    genText_MemClear();
    genLevel_MemPut("fuzz.qxl", level);
    for (const auto& [path, bytes] : sounds)
        genText_MemPut(path, bytes);
    genAI_MemPutClass("fuzz.ai", aiClass);
}

void MakeGuardAnActor(drevWorldRec* world)
{
    drevThingRec* guard = &world->aThings[kGuard];
    if (world->numAIClasses < 1 || guard->type == DREVTHING_FREE)
        __builtin_trap();
    guard->controlType = DREVTHING_CONTROL_AI;
    guard->aiClass = &world->aAIClasses[0];
    drevAI_NewActor(guard);
    if (!guard->aiActor)
        __builtin_trap();
}

} // namespace

static fuzzAim gTaken("a record its handler took");
static fuzzAim gMusic("the engine-state record (31) setting the CD volume");

FUZZ_TARGET(data, size)
{
    static const std::string level = (fuzzSupport_Start(), genLevel_Text(FuzzLevel()));
    static bool bStarted = drevMain_Startup(stdPlatform_pHS) == 1 &&
                           (drevNetMsg_calls.hostNetId = [] { return kHostId; }, true) &&
                           drevAI_RegisterInstinct("fuzzwait", QuietInstinct, 0, 0, 0) != nullptr;
    if (!bStarted)
        __builtin_trap();
    if (size < 1 || size > 1 + DREVNETMSG_MAX_PAYLOAD)
        return 0;
    PutFiles(level);
    if (!drevMain_OpenLevel("fuzz.qxl"))
        __builtin_trap();
    MakeGuardAnActor(drevMain_pCurrentWorld);
    static drevNetMsgRec msg;
    msg = drevNetMsgRec{};
    msg.id = data[0] % DREVNETMSG_NUM_IDS;
    msg.sender = SenderOf(data[0]);
    msg.length = (uint32_t)(size - 1);
    memcpy(msg.payload, data + 1, size - 1);
    const bool bTaken = drevNetMsg_Dispatch(&msg) == 1;
    gTaken.Reached(bTaken);
    gMusic.Reached(bTaken && msg.id == DREVNETMSG_MUSICSTATE && stdCdAudio_bOpen && stdCdAudio_auxDevice != -1);
    fuzzWorld_CheckThingPool(drevMain_pCurrentWorld);
    drevMain_CloseLevel();
    return 0;
}
