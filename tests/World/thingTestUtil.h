// What the thing tests share: the engine started with a bare current world
// whose thing slots a test makes, hand-made templates, and slot spies that
// are put back after each test.
#pragma once
#include "World/drevThing.h"
#include "World/worldTestUtil.h"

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
