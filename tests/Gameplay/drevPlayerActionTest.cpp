// Activation along the look line, jumps with their sounds, and warps to starts.
#include "Engine/drevSoundClass.h"
#include "Gameplay/drevPlayerAction.h"
#include "Net/drevNetThing.h"
#include "gameplayTestUtil.h"

#include "Engine/drevSoundMixer.h"

using namespace gptest;

namespace {

// Records what activation delivers as text in the shared list sent: surface messages through the
// script hook and, for scripted things, console lines. SetUp swaps both hooks in after the base
// fixture's SetUp. TearDown puts them and the sound hook back before the base TearDown, so no test
// leaves a replacement behind for the next one.
struct drevPlayerActionTest : GameplayFixture {
    // Static because the hooks are plain function pointers, so the lambdas assigned to them cannot
    // capture and must reach the list through a static.
    static inline std::vector<std::string> sent;

    void SetUp() override
    {
        GameplayFixture::SetUp();
        sent.clear();
        // Each delivery becomes one string such as "surface 5 msg 1 from 0", so a test compares
        // the whole sequence with a single EXPECT_EQ.
        drevCog_calls.sendToSurface = [](drevSurfaceRec* surface, drevThingRec* source, int message) {
            sent.push_back("surface " + std::to_string(surface->index) + " msg " + std::to_string(message) +
                           " from " + std::to_string(source->index));
        };
        // A traced, disabled script on the scripted thing reports each delivery on the console.
        drevConsole_calls.print = [](const char* text) {
            // Only lines containing "delivered" are kept, so other console output cannot change
            // the count of deliveries.
            if (strstr(text, "delivered"))
                sent.push_back(std::string("thing ") + text);
        };
    }
    void TearDown() override
    {
        // The surface hook goes back to the real sender by name rather than from a saved copy.
        drevCog_calls.sendToSurface = drevCogMessage_SendToSurface;
        drevConsole_calls.print = savedPrint;
        drevSoundClass_calls.playModeRandom = savedPlayMode;
        GameplayFixture::TearDown();
    }
    // Both saved pointers are set once, when the program starts, before any SetUp replaces a hook.
    // A test that replaces the sound hook therefore needs no restore of its own.
    static inline void (*savedPrint)(const char*) = drevConsole_calls.print;
    static inline drevSoundChannel* (*savedPlayMode)(drevThingRec*, int) = drevSoundClass_calls.playModeRandom;
};

// Hits are listed nearest first: the item at 0.01, the plain floor at 0.02, the door at 0.03 and
// the metal floor at 0.04. Only the door, surface 5, gets message 1 from thing 0. The item and
// plain floor before it get nothing, and the metal floor behind it is never reached.
TEST_F(drevPlayerActionTest, ActivationPassesItemsAndReachesTheDoor)
{
    drevThingRec* t = Enter(2);
    drevThingRec& item = scene->Item();
    hits = {TestHit(DREVHIT_THING, &item, nullptr, 0.01f),
            TestHit(DREVHIT_SURFACE, nullptr, &scene->surfaces[kFloorPlain], 0.02f),
            TestHit(DREVHIT_SURFACE, nullptr, &scene->surfaces[kDoor], 0.03f),
            TestHit(DREVHIT_SURFACE, nullptr, &scene->surfaces[kFloorMetal], 0.04f)};
    drevPlayerAction_Activate(t);
    EXPECT_EQ(sent, (std::vector<std::string>{"surface 5 msg 1 from 0"}));

    // A scripted thing that is neither item nor weapon takes the activation.
    drevCogRec cog{};
    // Trace makes the script report its delivery on the console, which the fixture's print hook
    // turns into an entry of sent.
    cog.flags = DREVCOG_FLAG_TRACE | DREVCOG_FLAG_DISABLED;
    snprintf(cog.name, sizeof cog.name, "%s", "lever.cog");
    scene->Lever().classCog = &cog;
    // The lever stands in front of the door. A single entry shows that the lever's script took the
    // activation and the door behind it got nothing.
    hits = {TestHit(DREVHIT_THING, &scene->Lever(), nullptr, 0.01f),
            TestHit(DREVHIT_SURFACE, nullptr, &scene->surfaces[kDoor], 0.03f)};
    sent.clear();
    drevPlayerAction_Activate(t);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find("MessageEx 1 delivered"), std::string::npos) << sent[0];
}

// Two activations 200 ms apart count once in a session and twice in single player, so the
// quarter-second guard applies only to multiplayer.
TEST_F(drevPlayerActionTest, ActivationsWithinAQuarterSecondCountOnceInASession)
{
    drevThingRec* t = Enter(2);
    auto twice = [&](bool multi) {
        SetMultiplayer(multi);
        sent.clear();
        // The clock moves ten seconds past the last activation, so each round starts outside any
        // earlier guard window.
        drevClock.lastUpdateMs += 10000;
        for (int i = 0; i < 2; i++) {
            hits = {TestHit(DREVHIT_SURFACE, nullptr, &scene->surfaces[kDoor], 0.03f)};
            // Rewinds the fixture's hit cursor so the second call reads the door again.
            nextHit = 0;
            drevPlayerAction_Activate(t);
            // 200 ms is inside the 250 ms window, so the second call of a session round is
            // dropped.
            drevClock.lastUpdateMs += 200;
        }
        return sent.size();
    };
    EXPECT_EQ(twice(true), 1u);
    EXPECT_EQ(twice(false), 2u);
    // 250 ms apart is a new activation.
    SetMultiplayer(true);
    sent.clear();
    drevClock.lastUpdateMs += 250;
    hits = {TestHit(DREVHIT_SURFACE, nullptr, &scene->surfaces[kDoor], 0.03f)};
    drevPlayerAction_Activate(t);
    EXPECT_EQ(sent.size(), 1u);
}

// The jump speed is 1.5 times the factor passed. The sound mode follows what the player stands on:
// 36 for plain, 37 metal, 38 water, 39 earth, and 36 for slow ground. On a crate, flag 0x400000
// gives 37, 0x800000 gives 39 and 0x40 gives 36. Every jump clears the attachment.
TEST_F(drevPlayerActionTest, JumpSpeedSoundAndDetach)
{
    drevThingRec* t = Enter(2);
    // Static so the captureless hook lambda can append to it.
    static std::vector<int> modes;
    modes.clear();
    drevSoundClass_calls.playModeRandom = [](drevThingRec*, int mode) -> drevSoundChannel* {
        // Static so the returned channel pointer stays valid after the hook returns.
        static drevSoundChannel channel;
        modes.push_back(mode);
        return &channel;
    };
    drevThingRec crate{};
    const struct {
        const char* what;
        int floor;          // surface, or -1 for the crate
        uint32_t crateFlags;
        int mode;
    } cases[] = {
        {"plain floor", kFloorPlain, 0, 36}, {"metal", kFloorMetal, 0, 37},       {"water", kFloorWater, 0, 38},
        {"earth", kFloorEarth, 0, 39},       {"slow ground", kFloorSlow, 0, 36},  {"metal crate", -1, 0x400000, 37},
        {"earth crate", -1, 0x800000, 39},   {"plain crate", -1, 0x40, 36},
    };
    for (const auto& c : cases) {
        modes.clear();
        // Each case starts from rest, so vel.z shows only this jump's speed.
        t->physics.vel.z = 0.0f;
        if (c.floor >= 0) {
            StandOn(t, &scene->surfaces[c.floor]);
        } else {
            crate.flags = c.crateFlags;
            StandOnThing(t, &crate);
        }
        drevPlayerAction_Jump(t, 1.0f);
        EXPECT_FLOAT_EQ(t->physics.vel.z, 1.5f) << c.what;
        EXPECT_EQ(modes, (std::vector<int>{c.mode})) << c.what;
        EXPECT_EQ(t->attach.flags, 0u) << c.what << ": detached";
    }
    // Crouching: 0.7 of the jump speed.
    StandOn(t, &scene->surfaces[kFloorPlain]);
    t->physics.vel.z = 0.0f;
    // Crouching flag: with factor 2.0 the speed is 1.5 × 2.0 × 0.7 = 2.1.
    t->physics.physflags |= 0x10000;
    drevPlayerAction_Jump(t, 2.0f);
    EXPECT_FLOAT_EQ(t->physics.vel.z, 1.5f * 2.0f * 0.7f);
    // Cleared so that later jumps are not scaled down.
    t->physics.physflags &= ~0x10000u;
    // In the air nothing happens; at the water surface the jump needs no floor and makes no sound.
    modes.clear();
    t->physics.vel.z = 0.0f;
    // The crouched jump just cleared the attachment, so the player is in the air and vel.z stays
    // 0.
    drevPlayerAction_Jump(t, 1.0f);
    EXPECT_EQ(t->physics.vel.z, 0.0f);
    // Water-surface flag: the jump works without a floor, clears this flag and plays no sound.
    t->physics.physflags |= 0x100000;
    drevPlayerAction_Jump(t, 1.0f);
    EXPECT_FLOAT_EQ(t->physics.vel.z, 1.5f);
    EXPECT_EQ(t->physics.physflags & 0x100000, 0u);
    EXPECT_TRUE(modes.empty());
    // Things that may not jump.
    StandOn(t, &scene->surfaces[kFloorPlain]);
    t->physics.vel.z = 0.0f;
    // With actor type flag 0x40000 set, the jump is refused even on a floor.
    t->actor.typeFlags |= 0x40000;
    drevPlayerAction_Jump(t, 1.0f);
    EXPECT_EQ(t->physics.vel.z, 0.0f);
}

// With three starts, a number below zero or from 3 up leaves the player where it was. Start 2 puts
// it at (2, 4), turns physflags 0x101 into 0x1 and zeroes the fall speed.
TEST_F(drevPlayerActionTest, WarpIgnoresStartsOutsideTheCount)
{
    drevThingRec* t = Enter(3);
    t->position = rendVector3{7.0f, 7.0f, 7.0f};
    for (int start : {-1, 3, 32, -100}) {
        drevPlayerAction_WarpToStart(t, start);
        EXPECT_EQ(t->position.x, 7.0f) << start;
    }
    t->physics.physflags = 0x100 | 0x1;
    t->physics.vel.z = -2.0f;
    drevPlayerAction_WarpToStart(t, 2);
    EXPECT_EQ(t->position.x, 2.0f);
    EXPECT_EQ(t->position.y, 4.0f);
    EXPECT_EQ(t->physics.physflags, 0x1u);
    EXPECT_EQ(t->physics.vel.z, 0.0f);
}

} // namespace
