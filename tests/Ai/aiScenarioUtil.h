// The scenario harness of the instinct and attack tests: a generated room
// (or two rooms joined by a door) holding one actor whose class names the
// instinct under test with its arguments and a player target; the chances
// the AI takes are scripted, the clock is advanced by hand, and shots,
// sounds and animations are recorded instead of made.
#pragma once
#include "Ai/drevAIInstinct.h"
#include "Engine/drevMain.h"
#include "Engine/drevPuppet.h"
#include "Engine/drevSoundClass.h"
#include "aiTestUtil.h"
#include "genLevel.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

struct ShotRecord {
    drevThingRec* templ;
    rendVector3 aim;
    rendVector3 from;
    int submode;
    float scale;
    uint32_t fireFlags;
};

struct ScenarioWorld {
    std::deque<float> chances; // scripted; 0.5 once they run out
    std::vector<ShotRecord> shots;
    std::vector<int> sounds;   // sound-class modes played at random
    std::vector<int> submodes; // puppet submodes asked for
    bool bProjectile = true;
    bool bSubmodes = true; // the puppet has the submodes asked for
    drevThingRec projectile{};
};
inline ScenarioWorld gScene;

struct ScenarioFixture : AIFixture {
    decltype(drevAI_calls.randSlot) savedRand = nullptr;
    decltype(drevAI_calls.fireSlot) savedFire = nullptr;
    decltype(drevSoundClass_calls.playModeRandom) savedSound = nullptr;
    decltype(drevPuppet_calls.playMode) savedPlayMode = nullptr;
    decltype(drevAI_calls.updateTargetSight) savedTargetSight = nullptr;
    drevThingRec weapon{};      // forward speed 5
    drevThingRec weapon2{};     // forward speed 8
    drevThingRec stillWeapon{}; // forward speed 0
    drevAIActor* actor = nullptr;
    drevThingRec* player = nullptr;
    uint32_t savedDebug = 0;
    std::vector<std::function<void()>> restores;

    // Keeps a slot's value to put back at tear-down, so a test may stand in for it.
    template <typename T> void Keep(T& slot)
    {
        T saved = slot;
        restores.push_back([&slot, saved] { slot = saved; });
    }

    void SetUp() override
    {
        AIFixture::SetUp();
        gScene = ScenarioWorld{};
        savedDebug = drevGameState[DREVGAME_DEBUG];
        savedRand = drevAI_calls.randSlot;
        savedFire = drevAI_calls.fireSlot;
        savedSound = drevSoundClass_calls.playModeRandom;
        savedPlayMode = drevPuppet_calls.playMode;
        savedTargetSight = drevAI_calls.updateTargetSight;
        drevAI_calls.randSlot = [] {
            float r = 0.5f;
            if (!gScene.chances.empty()) {
                r = gScene.chances.front();
                gScene.chances.pop_front();
            }
            return (int)(r * 32767.0f + 0.5f);
        };
        drevAI_calls.fireSlot = [](drevThingRec*, drevThingRec* templ, const rendVector3* dir, const rendVector3* from,
                                   void*, int submode, float scale, uint32_t flags, float) -> drevThingRec* {
            gScene.shots.push_back({templ, *dir, *from, submode, scale, flags});
            return gScene.bProjectile ? &gScene.projectile : nullptr;
        };
        drevSoundClass_calls.playModeRandom = [](drevThingRec*, int mode) -> drevSoundChannel* {
            gScene.sounds.push_back(mode);
            return nullptr;
        };
        drevPuppet_calls.playMode = [](drevThingRec*, int submode, void*) {
            gScene.submodes.push_back(submode);
            return gScene.bSubmodes ? 0 : -1;
        };
        weapon.type = stillWeapon.type = weapon2.type = DREVTHING_WEAPON;
        weapon.physics.vel.y = 5.0f;
        weapon2.physics.vel.y = 8.0f;
    }
    // Loading a level restarts the clock: the scenarios start ten seconds in,
    // at twenty frames a second.
    static void StartClock()
    {
        drevClock.totalMs = 10000;
        drevClock.totalSecs = 10.0f;
        drevClock.frameMs = 50;
        drevClock.frameSecs = 0.05f;
    }
    void TearDown() override
    {
        for (auto it = restores.rbegin(); it != restores.rend(); ++it)
            (*it)();
        drevAI_calls.randSlot = savedRand;
        drevAI_calls.fireSlot = savedFire;
        drevSoundClass_calls.playModeRandom = savedSound;
        drevPuppet_calls.playMode = savedPlayMode;
        drevAI_calls.updateTargetSight = savedTargetSight;
        drevGameState[DREVGAME_DEBUG] = savedDebug;
        AIFixture::TearDown();
    }

    // One 20 x 20 x 4 room.
    static genLevel Room()
    {
        genLevel level;
        genLevel_AddBox(&level, {0, 0, 0}, {20, 20, 4});
        return level;
    }

    // The actor at (5, 5) looking along +y, its class naming the one
    // instinct line; the player at (5, 9) is the local player's thing.
    void Scenario(const std::string& instinctLine, const std::string& settings = "", genLevel level = Room(),
                  rendVector3 at = V3(5, 5, 0.2f))
    {
        genAIClass c;
        if (!settings.empty())
            c.settings = settings;
        c.instincts = {instinctLine};
        OpenWithClasses(level, {{"test.ai", genAI_ClassText(c)}});
        StartClock();
        actor = MakeActor(at);
        ASSERT_NE(actor, nullptr);
        actor->thing->actor.maxHealth = 10.0f;
        actor->thing->actor.weapon = &weapon;
        actor->thing->actor.weapon2 = &weapon2;
        player = Spawn(DREVTHING_PLAYER, DREVTHING_MOVE_PHYSICS, V3(at.x, at.y + 4, at.z), 0);
        drevPlayer_pLocalThing = player;
    }

    // The target in sight at the given distance straight ahead (the sight
    // refresh is stood in for, so the gates see exactly these values).
    void TargetAhead(float distance, uint32_t sight = DREVAI_SIGHT_VISIBLE)
    {
        drevThingRec* t = actor->thing;
        actor->target = player;
        actor->moveThing = player;
        actor->mode = (actor->mode & ~DREVAI_MODE_IDLE) | 0x232;
        player->position = V3(t->position.x, t->position.y + distance, t->position.z);
        actor->targetPos = player->position;
        actor->targetDir = V3(0, 1, 0);
        actor->targetDist = distance;
        actor->targetSight = sight;
        drevAI_calls.updateTargetSight = [](drevAIActor*) {};
    }

    drevAIClassInstinct* Entry() { return &actor->aiClass->aInstincts[0]; }
    drevAIInstinctState* State() { return &actor->aInstincts[0]; }

    // Runs the instinct under test as the scheduler would: periodic runs
    // (event 0) first get the next update set one second ahead.
    int Run(int event = 0, intptr_t argument = 0)
    {
        if (event == 0)
            State()->nextUpdate = drevClock.totalMs + 1000;
        return Entry()->handler(actor, Entry(), State(), event, argument);
    }
    int Event(int event, const drevThingRec* other) { return Run(event, (intptr_t)other); }

    void Advance(uint32_t ms)
    {
        drevClock.totalMs += ms;
        drevClock.totalSecs = (float)drevClock.totalMs / 1000.0f;
    }
    // Advances to the instinct's next update.
    void AdvanceToNext() { Advance(State()->nextUpdate > drevClock.totalMs ? State()->nextUpdate - drevClock.totalMs : 0); }

    void Chances(std::initializer_list<float> values)
    {
        for (float v : values)
            gScene.chances.push_back(v);
    }
    int Count(const std::vector<int>& list, int value) const
    {
        int n = 0;
        for (int v : list)
            n += v == value;
        return n;
    }
};
