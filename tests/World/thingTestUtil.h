// What the thing tests share: the engine started with a bare current world
// whose thing slots a test makes, hand-made templates, and slot spies that
// are put back after each test.
#pragma once
#include "Engine/drevCamera.h"
#include "Engine/drevSound.h"
#include "Engine/drevSoundClass.h"
#include "Engine/drevSoundMixer.h"
#include "World/drevThing.h"
#include "World/worldTestUtil.h"

#include <algorithm>
#include <cstdio>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

inline std::vector<std::string> gThingCalls;
inline void ThingCall(const std::string& what) { gThingCalls.push_back(what); }

struct ThingFixture : EngineFixture, SlotSpies {
    drevWorldRec* world = nullptr;
    void SetUp() override
    {
        EngineFixture::SetUp();
        gThingCalls.clear();
        world = drevWorld_New();
        drevMain_pCurrentWorld = world;
    }
    void TearDown() override
    {
        RestoreSpies();
        drevThing_hook = nullptr;
        if (world) {
            if (drevMain_pCurrentWorld == world)
                drevMain_pCurrentWorld = nullptr;
            drevWorld_Free(world);
            drevWorld_FreeBlock(world);
        }
        drevGameState[DREVGAME_SESSION] = 0;
        drevGameState[DREVGAME_DIFFICULTY] = 0;
        EngineFixture::TearDown();
    }
    void MakeSlots(int n) { ASSERT_EQ(drevThing_AllocWorldThings(n), 1); }
    // A template of that type (and move type) that lives as long as the test.
    drevThingRec* Template(int type, int moveType = DREVTHING_MOVE_NONE)
    {
        templates.emplace_back(new drevThingRec);
        drevThingRec* t = templates.back().get();
        memset((void*)t, 0, sizeof *t);
        drevThing_Reset(t);
        t->type = type;
        t->moveType = moveType;
        return t;
    }
    // A cleared record of that type, as a template line starts from.
    static drevThingRec Fresh(int type)
    {
        drevThingRec t;
        memset((void*)&t, 0, sizeof t);
        drevThing_Reset(&t);
        t.type = type;
        return t;
    }
    std::vector<drevThingRec*> CreateMany(drevThingRec* templateThing, int n)
    {
        std::vector<drevThingRec*> made;
        for (int i = 0; i < n; i++)
            made.push_back(Create(templateThing));
        return made;
    }
    drevThingRec* Create(drevThingRec* templateThing, drevSectorRec* sector = nullptr)
    {
        rendVector3 pos{0.0f, 0.0f, 0.0f};
        return drevThing_Create(templateThing, &pos, &rendMatrix_identity34, sector, nullptr);
    }
    std::vector<std::unique_ptr<drevThingRec>> templates;
};

// A sound class whose every mode plays a sound record of its own on the
// thing, heard from a camera at the origin, so the mixer's channels tell
// which modes were played and in which order. Open() after the engine has
// started, Close() before it stops.
struct ThingSoundModes {
    drevSoundRec sounds[DREVSOUNDCLASS_NUM_MODES]{};
    drevSoundClassEntry entries[DREVSOUNDCLASS_NUM_MODES]{};
    drevSoundClassRec soundClass{};
    drevCameraRec camera{};
    uint32_t lastId = 0;

    ThingSoundModes()
    {
        for (int m = 1; m < DREVSOUNDCLASS_NUM_MODES; m++) {
            snprintf(sounds[m].name, sizeof sounds[m].name, "mode%d", m);
            entries[m] = drevSoundClassEntry{&sounds[m], DREVSOUND_THING, 1.0f, 1.0f, 1000.0f, 1, nullptr};
            soundClass.aModes[m] = &entries[m];
        }
    }
    void Open()
    {
        drevCamera_pCurrent = &camera;
        drevSoundMixer_Open(0);
    }
    void Close()
    {
        drevSoundMixer_Close();
        drevCamera_pCurrent = nullptr;
    }
    int ModeOf(const drevSoundChannel& c) const
    {
        return c.sound >= sounds && c.sound < sounds + DREVSOUNDCLASS_NUM_MODES ? (int)(c.sound - sounds) : 0;
    }
    // The modes the thing's channels play, in slot order.
    std::vector<int> Playing(const drevThingRec* thing) const
    {
        std::vector<int> modes;
        for (const drevSoundChannel& c : drevSoundMixer_aChannels)
            if (ModeOf(c) && c.thing == thing)
                modes.push_back(ModeOf(c));
        return modes;
    }
    // "sound <mode>" for every mode played since the last call, in the order
    // played; their channels are stopped.
    std::vector<std::string> Take()
    {
        std::vector<drevSoundChannel*> fresh;
        for (drevSoundChannel& c : drevSoundMixer_aChannels)
            if (ModeOf(c) && c.id > lastId)
                fresh.push_back(&c);
        std::sort(fresh.begin(), fresh.end(), [](auto* a, auto* b) { return a->id < b->id; });
        std::vector<std::string> out;
        for (drevSoundChannel* c : fresh) {
            out.push_back("sound " + std::to_string(ModeOf(*c)));
            lastId = std::max(lastId, c->id);
            drevSoundMixer_StopChannel(c);
        }
        return out;
    }
};

// The calls of a list that are sounds, and the others.
inline std::vector<std::string> ThingSoundCalls(const std::vector<std::string>& calls, bool bSounds)
{
    std::vector<std::string> out;
    for (const std::string& c : calls)
        if ((c.rfind("sound ", 0) == 0) == bSounds)
            out.push_back(c);
    return out;
}
