// The game layer's message handlers over a small hand-made scene: byte 0
// picks the message id (255: the saved game's episode header), byte 1 the
// sender (0 a saved game, 1 the host, 2 the other client, 3 this machine)
// and whether this machine hosts and which game flags the session has; the
// rest is the payload. The scene is rebuilt for every input.
#include "Engine/drevMain.h"
#include "Gameplay/drevPlayer.h"
#include "Main/qxBlade.h"
#include "Main/qxBubble.h"
#include "Main/qxMainState.h"
#include "Main/qxPlayer.h"
#include "Main/qxRes.h"
#include "Net/drevMulti.h"
#include "Net/drevNetMsg.h"
#include "Render/rendKeyframe.h"
#include "Render/rendModel.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"
#include "fuzzSupport.h"

#include <cstring>

namespace {

// Things 0 and 3 are actors, 1 and 2 players and 4 an item; Setup gives thing i net id 0x10000 +
// i, so thing 3 has 0x10003.
constexpr int kThings = 5;
drevWorldRec gWorld;
drevThingRec gThings[kThings];
rendModel gModels[3];
rendKeyframe gKeyframes[2];
drevThingRec gTemplates[3];

// Serves as the model-load hook: a handler only gets one of the three scene models, by exact name,
// and any other name yields null.
rendModel* FindModel(const char* name)
{
    for (rendModel& m : gModels)
        if (strcmp(m.name, name) == 0)
            return &m;
    return nullptr;
}

void Setup()
{
    // Hooks and game startup are installed once, while the scene below is rebuilt on every call.
    static bool ready = false;
    if (!ready) {
        fuzzSupport_Start();
        // Sending always reports success and the host's net id is 101, the id that sender choice 1
        // uses.
        drevNetMsg_calls.send = [](drevNetMsgRec*, int, uint32_t, int) { return 1; };
        drevNetMsg_calls.hostNetId = [] { return 101; };
        drevMulti_calls.scheduleEnd = [](uint32_t, int) {};
        drevMulti_calls.requestPlayerList = [] {};
        qxBlade_calls.loadModel = FindModel;
        qxBlade_calls.loadSoundClass = [](const char*) -> drevSoundClassRec* { return nullptr; };
        qxBlade_calls.freePlayerInfo = [] {};
        // The saved game's episode: "demo" with three entries; any other name has none.
        qxBlade_calls.openEpisode = [](const char*) { qxMainState_state.episode.count = 0; };
        qxBlade_Startup();
        ready = true;
    }
    const int types[kThings] = {DREVTHING_ACTOR, DREVTHING_PLAYER, DREVTHING_PLAYER, DREVTHING_ACTOR, DREVTHING_ITEM};
    for (int i = 0; i < kThings; i++) {
        gThings[i] = drevThingRec{};
        gThings[i].type = types[i];
        gThings[i].index = i;
        gThings[i].netId = 0x10000u + (uint32_t)i;
    }
    const char* names[3] = {"zz.3do", "pov.3do", "zqh4r.3do"};
    for (int i = 0; i < 3; i++) {
        gModels[i] = rendModel{};
        strcpy(gModels[i].name, names[i]);
        gModels[i].index = i;
        gTemplates[i] = drevThingRec{};
        gTemplates[i].index = i;
    }
    for (int i = 0; i < 2; i++)
        gKeyframes[i].index = i;
    // The world points at the static arrays; lastThing 4 marks all five things as in use.
    gWorld = drevWorldRec{};
    gWorld.aThings = gThings;
    gWorld.numThings = kThings;
    gWorld.lastThing = kThings - 1;
    gWorld.aModels = gModels;
    gWorld.numModels = 3;
    gWorld.aKeyframes = gKeyframes;
    gWorld.numKeyframes = 2;
    gWorld.aTemplates = gTemplates;
    gWorld.numTemplates = 3;
    drevMain_pCurrentWorld = &gWorld;
    // Set with |= so the other session flags are left as they are.
    drevGameState[DREVGAME_SESSION] |= DREVGAME_MULTIPLAYER;
    drevPlayer_numPlayers = 2;
    drevPlayer_localNum = 0;
    drevPlayer_pLocal = &drevPlayer_aPlayers[0];
    drevPlayer_pLocalThing = &gThings[1];
    // Player n owns thing n + 1 with net id 100 + n, so the local player 0 is thing 1 with id 100,
    // matching sender choice 3.
    for (int n = 0; n < 2; n++) {
        drevPlayer_aPlayers[n] = drevPlayerRec{};
        drevPlayer_aPlayers[n].thing = &gThings[n + 1];
        drevPlayer_aPlayers[n].flags = DREVPLAYER_IN_USE;
        drevPlayer_aPlayers[n].netId = 100 + n;
        qxPlayer_aPlayers[n].thing = &gThings[n + 1];
        gThings[n + 1].playerInfo = &qxPlayer_aPlayers[n];
    }
    qxPlayer_numPlayers = 2;
    // Thing 0 is tied to the first Blade actor info.
    qxPlayer_aBladeActors[0].thing = &gThings[0];
    gThings[0].playerInfo = &qxPlayer_aBladeActors[0];
    qxPlayer_SetPovModel(&qxPlayer_aPlayers[0], &gModels[1]);
}

void Teardown()
{
    qxPlayer_FreeAllInfos();
    qxBubble_Clear();
    for (drevThingRec& t : gThings)
        memset(&t.renderObj, 0, sizeof t.renderObj);
    // Cleared so no world pointer refers to the static scene between inputs.
    drevMain_pCurrentWorld = nullptr;
}

} // namespace

static fuzzAim gTaken("a record its handler took");
static fuzzAim gHeader("a saved game's episode header applied");

FUZZ_TARGET(data, size)
{
    // Two header bytes are needed, and the payload must fit the message buffer, since all of it is
    // copied.
    if (size < 2 || size - 2 > (size_t)DREVNETMSG_MAX_PAYLOAD)
        return 0;
    Setup();
    // Byte 1: bits 0-1 pick the sender, bit 2 hosting, bit 3 the default character, bit 4 team
    // models with teams; 0x1D gives sender 101, hosting and both flag groups.
    const int senders[4] = {0, 101, 102, 100};
    drevMulti_bHost = (data[1] >> 2) & 1;
    drevMulti_modeFlags = ((data[1] & 0x8) ? QXBLADE_GAME_DEFAULT_CHARACTER : 0) |
                          ((data[1] & 0x10) ? QXBLADE_GAME_TEAM_MODELS | QXBLADE_GAME_TEAMS : 0);
    if (data[0] == 255) {
        static qxEpisodeEntry entries[3];
        strcpy(qxRes_state.episode, "demo");
        qxMainState_state.episode.entries = entries;
        qxMainState_state.episode.count = 3;
        gHeader.Reached(qxBlade_ApplyLoadHeader(data + 2, (int)(size - 2)) == 1);
    } else if (data[0] < DREVNETMSG_NUM_IDS && drevNetMsgTable[data[0]]) {
        static drevNetMsgRec msg;
        msg = drevNetMsgRec{};
        msg.id = data[0];
        msg.sender = senders[data[1] & 3];
        msg.length = (uint32_t)(size - 2);
        memcpy(msg.payload, data + 2, size - 2);
        // Counted only when the handler returns 1.
        gTaken.Reached(drevNetMsgTable[data[0]](&msg) == 1);
    }
    Teardown();
    return 0;
}
