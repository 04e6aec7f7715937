// What the game-layer tests of player information, blades, bubbles and the
// draw hook share: a scripted random source, a hand-made wielder rig (a
// puppet class with two hand joints and node poses a test sets), and the
// calls that the blade and bubble code make to other modules, recorded.
#pragma once
#include "Cog/drevCog.h"
#include "Engine/drevCollide.h"
#include "Engine/drevMain.h"
#include "Engine/drevPuppet.h"
#include "Engine/drevSoundClass.h"
#include "Gameplay/drevInventory.h"
#include "Gameplay/drevPlayer.h"
#include "Main/qxBlade.h"
#include "Main/qxBubble.h"
#include "Main/qxPlayer.h"
#include "Render/rendCore.h"
#include "Render/rendModel.h"
#include "Render/rendPuppet.h"
#include "World/drevScriptMsg.h"
#include "World/drevThing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <vector>

// Random draws handed out in order; 0 once the script runs dry.
inline std::deque<int> gRandScript;
inline int ScriptedRand()
{
    if (gRandScript.empty())
        return 0;
    int v = gRandScript.front();
    gRandScript.pop_front();
    return v;
}

struct SentMessage {
    drevThingRec* thing;
    drevThingRec* source;
    int message;
    float param0;
};
inline std::vector<SentMessage> gSent;
inline std::vector<int> gSounds;
inline std::vector<std::pair<drevThingRec*, int>> gSubmodes;

// A wielder's model and puppet class: node 0 is the first hand, node 1 the
// second; the node matrices are the test's own and are never rebuilt.
struct WielderRig {
    rendModel model{};
    rendMatrix34 aNodes[6]{};
    drevPuppetClass cls{};

    void Attach(drevThingRec* thing, int joint3 = 0, int joint4 = 1)
    {
        model.numNodes = 6;
        for (int& j : cls.joints)
            j = -1;
        cls.joints[QXBLADE_JOINT_FIRST] = joint3;
        cls.joints[QXBLADE_JOINT_SECOND] = joint4;
        thing->puppetClass = &cls;
        thing->renderObj.type = RENDTHING_MODEL;
        thing->renderObj.model = &model;
        thing->renderObj.aNodeMatrices = aNodes;
        thing->renderObj.frozen = 1;
        thing->renderObj.curGeometryMode = 4;
        thing->renderObj.wantedGeometryMode = 4;
        for (rendMatrix34& m : aNodes)
            rendMatrix_Identity34(&m);
    }
    // A hand at a point, its blade along a direction.
    void Pose(int node, rendVector3 at, rendVector3 look)
    {
        aNodes[node].pos = at;
        aNodes[node].look = look;
    }
    // The render object forgets the rig before the engine frees it.
    static void Detach(drevThingRec* thing)
    {
        memset(&thing->renderObj, 0, sizeof thing->renderObj);
        thing->puppetClass = nullptr;
    }
};

// Saves every slot a game-layer test replaces and puts it back. The world's
// messages to scripts reach the recorded script calls, as they reach a
// started script system.
struct GameSlots {
    drevScriptMsgCalls scriptMsg = drevScriptMsg_calls;
    decltype(drevCog_calls.sendToThing) send = drevCog_calls.sendToThing;
    decltype(drevCog_calls.sendToThingEx) sendEx = drevCog_calls.sendToThingEx;
    decltype(drevCog_calls.sendToSurface) sendSurface = drevCog_calls.sendToSurface;
    decltype(qxBlade_calls.playModeRandom) soundRandom = qxBlade_calls.playModeRandom;
    decltype(drevPuppet_calls.playMode) playMode = drevPuppet_calls.playMode;
    decltype(drevInventory_calls.isAvailable) isAvailable = drevInventory_calls.isAvailable;
    decltype(qxPlayer_calls.rand) rand = qxPlayer_calls.rand;

    void Install()
    {
        gRandScript.clear();
        gSent.clear();
        gSounds.clear();
        gSubmodes.clear();
        qxPlayer_calls.rand = ScriptedRand;
        drevScriptMsg_SetCalls(&drevCog_deliveryCalls);
        drevCog_calls.sendToThing = [](drevThingRec* thing, drevThingRec* source, int message) {
            gSent.push_back({thing, source, message, 0.0f});
        };
        drevCog_calls.sendToThingEx = [](drevThingRec* thing, drevThingRec* source, int message, float p0, float,
                                         float, float) {
            gSent.push_back({thing, source, message, p0});
            return DREVCOG_NO_ANSWER;
        };
        drevCog_calls.sendToSurface = [](drevSurfaceRec*, drevThingRec*, int) {};
        qxBlade_calls.playModeRandom = [](drevThingRec*, int mode) -> drevSoundChannel* {
            gSounds.push_back(mode);
            return nullptr;
        };
        drevPuppet_calls.playMode = [](drevThingRec* thing, int submode, void*) {
            gSubmodes.push_back({thing, submode});
            return 0;
        };
    }
    void Restore()
    {
        drevScriptMsg_calls = scriptMsg;
        drevCog_calls.sendToThing = send;
        drevCog_calls.sendToThingEx = sendEx;
        drevCog_calls.sendToSurface = sendSurface;
        qxBlade_calls.playModeRandom = soundRandom;
        drevPuppet_calls.playMode = playMode;
        drevInventory_calls.isAvailable = isAvailable;
        qxPlayer_calls.rand = rand;
        qxPlayer_FreeAllInfos();
        qxBubble_Clear();
        qxBubble_lastFilled = 0;
        drevPlayer_numPlayers = 0;
        drevPlayer_localNum = 0;
        drevPlayer_pLocalThing = nullptr;
        memset(drevPlayer_aPlayers, 0, sizeof drevPlayer_aPlayers);
    }
};

inline uint32_t HookOf(const drevThingRec* t) { return (uint32_t)t->hookWord; }
