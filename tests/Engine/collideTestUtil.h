// What the collision, physics and path tests share: a generated level loaded
// with thing slots, things placed by hand with the fields a test needs, and
// the script deliveries and sound modes of the tick recorded.
#pragma once
#include "Cog/drevCog.h"
#include "Engine/drevCollide.h"
#include "Engine/drevPhysics.h"
#include "Engine/drevSoundClass.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "World/drevThing.h"
#include "World/thingTestUtil.h"
#include "World/worldTestUtil.h"

#include <vector>

struct CollideEvent {
    drevThingRec* thing;
    int message;
    float amount;
};

inline std::vector<CollideEvent> gEvents;

struct CollideFixture : EngineFixture {
    drevWorldRec* world = nullptr;
    decltype(drevCog_calls.sendToThing) savedSend = nullptr;
    decltype(drevCog_calls.sendToThingEx) savedSendEx = nullptr;
    // Spawned things play their sound modes through this class.
    ThingSoundModes modes;
    std::vector<int> soundModes;

    void SetUp() override
    {
        EngineFixture::SetUp();
        gEvents.clear();
        modes.Open();
        savedSend = drevCog_calls.sendToThing;
        savedSendEx = drevCog_calls.sendToThingEx;
        drevCog_calls.sendToThing = [](drevThingRec* thing, drevThingRec*, int message) {
            gEvents.push_back({thing, message, 0.0f});
        };
        drevCog_calls.sendToThingEx = [](drevThingRec* thing, drevThingRec*, int message, float p0, float, float,
                                         float) {
            gEvents.push_back({thing, message, p0});
            return DREVCOG_NO_ANSWER;
        };
    }
    void TearDown() override
    {
        drevCog_calls.sendToThing = savedSend;
        drevCog_calls.sendToThingEx = savedSendEx;
        modes.Close();
        EngineFixture::TearDown();
    }

    // Loads the level and gives it thing slots.
    void Open(const genLevel& level, int slots = 200)
    {
        world = Load(level);
        ASSERT_NE(world, nullptr);
        ASSERT_EQ(drevThing_AllocWorldThings(slots), 1);
    }

    drevSectorRec* Sector(int i) { return &world->aSectors[i]; }
    drevSurfaceRec* Surface(int sector, int face) { return &world->aSectors[sector].firstSurface[face]; }

    // A sphere thing: collide mode 1, the size as both its collide size and
    // move size, placed and linked without messages.
    drevThingRec* Spawn(int type, int moveType, rendVector3 pos, int sector, float size = 0.2f)
    {
        drevThingRec* thing = drevThing_AllocIndex(type);
        if (!thing)
            return nullptr;
        thing->moveType = moveType;
        thing->collideType = 1;
        thing->collideSize = size;
        thing->moveSize = size;
        thing->position = pos;
        thing->soundClass = &modes.soundClass;
        if (moveType == DREVTHING_MOVE_PHYSICS) {
            thing->physics.maxrotvel = 200.0f;
            thing->physics.maxvel = 10.0f;
            thing->physics.buoyancy = 1.0f;
        }
        drevThing_LinkToSector(thing, Sector(sector), 1, 1);
        return thing;
    }

    // The sound modes spawned things played so far, in order.
    const std::vector<int>& SoundModes()
    {
        for (const std::string& played : modes.Take())
            soundModes.push_back(std::stoi(played.substr(6)));
        return soundModes;
    }

    int CountEvents(const drevThingRec* thing, int message) const
    {
        int n = 0;
        for (const CollideEvent& e : gEvents)
            if (e.thing == thing && e.message == message)
                n++;
        return n;
    }
    float DamageTo(const drevThingRec* thing) const
    {
        float sum = 0.0f;
        for (const CollideEvent& e : gEvents)
            if (e.thing == thing && e.message == DREVCOG_MSG_DAMAGED)
                sum += e.amount;
        return sum;
    }
};

inline rendVector3 V3(float x, float y, float z) { return rendVector3{x, y, z}; }
