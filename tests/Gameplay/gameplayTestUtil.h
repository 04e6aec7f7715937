// What the gameplay tests share: the core over in-memory files with a fake
// clock, the control module started on the scripted input device (with one
// joystick), input frames set straight into the input layer, a recording
// action script that refuses chosen events, fake cameras and collision
// searches, and scenes of player starts, sectors and surfaces made in code.
#pragma once
#include "Cog/drevCog.h"
#include "Engine/drevCamera.h"
#include "Engine/drevCollide.h"
#include "Engine/drevMain.h"
#include "Gameplay/drevConsole.h"
#include "Gameplay/drevControl.h"
#include "Gameplay/drevOverlayMap.h"
#include "Gameplay/drevPlayer.h"
#include "Engine/drevActor.h"
#include "Engine/drevCollide.h"
#include "Engine/drevPhysics.h"
#include "General/stdCore.h"
#include "General/stdPalEffects.h"
#include "General/stdTextFile.h"
#include "Net/drevMulti.h"
#include "Net/drevNetMsg.h"
#include "Net/drevSaveGame.h"
#include "Platform/platInput.h"
#include "Platform/platSystem.h"
#include "Win95/stdInput.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"
#include "genText.h"
#include "testSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace gptest {

// ------------------------------------------------------------------ action script

// One player-action event as the script received it.
struct ActionEvent {
    int event;
    int intArg;
    float value;
    // The defaulted equality compares all three fields member by member, with an exact float
    // compare, so a test can compare actions against an expected vector directly.
    bool operator==(const ActionEvent&) const = default;
};

// Every call the engine makes to the player-action hook, in order. SetUp clears it before each
// test, and as an inline variable it is one object shared by every test file.
inline std::vector<ActionEvent> actions;
// Membership is by event id only, whatever the other arguments are. SetUp empties it, and a test
// inserts ids to make RecordAction answer 0.
inline std::set<int> refused; // events the script answers 0.0

// SetUp installs this as drevCog_calls.sendPlayerAction. It records the event even when it refuses
// it, then answers 0 for an id in refused and 1 otherwise. For example, with refused = {3}, event
// 3 is logged and gets 0.
inline int RecordAction(int event, int intArg, float value)
{
    actions.push_back({event, intArg, value});
    return refused.count(event) ? 0 : 1;
}

// Matches on event id and value only and ignores intArg. Floats are compared with ==, so a test
// must pass the very value the engine sent.
inline bool Sent(int event, float value)
{
    for (const ActionEvent& a : actions)
        if (a.event == event && a.value == value)
            return true;
    return false;
}

// ------------------------------------------------------------------ cameras

// The engine's own cameras, started once; the eye camera current, no focus, a field of view of 90.
inline drevCameraRec*& current = drevCamera_pCurrent;

// Linear scan of the engine's camera table that skips empty slots. It returns the first camera
// whose type matches, or nullptr when none does.
inline drevCameraRec* CameraOfType(int type)
{
    for (drevCameraRec* c : drevCamera_aCameras)
        if (c && c->type == type)
            return c;
    return nullptr;
}

// When no camera has that type, the null from CameraOfType is passed straight on as the camera
// argument.
inline drevThingRec* FocusOf(int type) { return drevCamera_GetPrimaryFocus(CameraOfType(type)); }

// Starts the camera module only once per process, so later tests reuse the same cameras. It then
// puts every existing camera back to a field of view of 90 with no focus, clears the state flags
// and makes the eye camera current. Each test therefore begins from the same camera state,
// whatever the previous test changed.
inline void InstallCameras()
{
    if (!drevCamera_bStarted)
        drevCamera_Startup();
    for (drevCameraRec* c : drevCamera_aCameras) {
        if (!c)
            continue;
        c->fov = 90.0f;
        drevCamera_SetFocus(c, nullptr, nullptr);
    }
    drevCamera_stateFlags = 0;
    current = CameraOfType(DREVCAMERA_EYE);
}

// ------------------------------------------------------------------ collision searches

// The hits the next search hands out, nearest first; the searches made.
inline std::vector<drevCollideHit> hits;
// Only flags, thing, surface and distance are set; every other field of the hit stays
// value-initialized.
inline drevCollideHit TestHit(uint32_t flags, drevThingRec* thing, drevSurfaceRec* surface, float distance)
{
    drevCollideHit hit{};
    hit.flags = flags;
    hit.thing = thing;
    hit.surface = surface;
    hit.distance = distance;
    return hit;
}
// Position in hits of the next hit to hand out; each fake search rewinds it to 0.
inline size_t nextHit;
// Count of fake searches since InstallCollision, for tests that check how many searches a step
// made.
inline int searches;
// Per search, the start whose sector was searched (for the spawn choice).
inline std::vector<drevSectorRec*> searchedSectors;
// Sectors in which a search finds a live player standing.
inline std::set<drevSectorRec*> occupiedSectors;
// The one player thing every occupied-sector hit points at; InstallCollision resets it to a blank
// player.
inline drevThingRec occupant;

// Replaces the four collision hooks with in-memory fakes and resets all the state they share.
// SetUp runs KeepSlots before this, so TearDown can put the real hooks back.
inline void InstallCollision()
{
    hits.clear();
    nextHit = 0;
    searches = 0;
    searchedSectors.clear();
    occupiedSectors.clear();
    occupant = drevThingRec{};
    occupant.type = DREVTHING_PLAYER;
    // The fake search counts the call, logs the sector and rewinds nextHit. Only when some sector
    // is marked occupied does it replace hits: one thing hit on occupant for an occupied sector,
    // none otherwise. With occupiedSectors empty, the hits a test set are replayed unchanged on
    // every search. It reports the full requested distance.
    drevCollide_calls.search = [](drevSectorRec* sector, drevThingRec*, const rendVector3*, const rendVector3*,
                                  float dist, float, uint32_t) {
        searches++;
        searchedSectors.push_back(sector);
        nextHit = 0;
        if (!occupiedSectors.empty()) {
            hits.clear();
            if (occupiedSectors.count(sector))
                hits.push_back(TestHit(DREVHIT_THING, &occupant, nullptr, 0.0f));
        }
        return dist;
    };
    // Hands out hits in order and returns nullptr past the end. With hits {a, b}, one search
    // yields a, then b, then null.
    drevCollide_calls.nextHit = []() -> drevCollideHit* { return nextHit < hits.size() ? &hits[nextHit++] : nullptr; };
    drevCollide_calls.endSearch = [] {};
    // Every trace returns its start sector unchanged.
    drevCollide_calls.traceSector = [](drevSectorRec* sector, const rendVector3*, rendVector3*, float) {
        return sector;
    };
}

// ------------------------------------------------------------------ scenes

// Sectors: 0 plain, 1 a pit, 2 under water. Surfaces: 0 plain floor, 1 metal,
// 2 water, 3 earth, 4 slow ground, 5 a door with a cog link.
enum { kSectorPlain, kSectorPit, kSectorWater, kNumSectors };
// The enumerators double as indices into Scene's sectors and surfaces arrays, and the kNum values
// size those arrays.
enum { kFloorPlain, kFloorMetal, kFloorWater, kFloorEarth, kFloorSlow, kDoor, kNumSurfaces };

// Owns all the storage of a small world built in code. world.aThings points into things, and
// things point at sectors, so the scene is held through a pointer and its vector is not resized
// after construction.
struct Scene {
    drevWorldRec world{};
    drevSectorRec sectors[kNumSectors]{};
    drevSurfaceRec surfaces[kNumSurfaces]{};
    std::vector<drevThingRec> things;

    // numStarts player things (start i at x = i), then an item and a scripted thing.
    explicit Scene(int numStarts)
    {
        // Only the pit and water sectors get flags; the plain sector keeps the zero flags from
        // value-initialization.
        sectors[kSectorPit].flags = 0x40;
        sectors[kSectorWater].flags = DREVSECTOR_UNDERWATER;
        // Each sector's index equals its position in the array.
        for (int i = 0; i < kNumSectors; i++)
            sectors[i].index = (uint32_t)i;
        // Every entry follows the kFloor enum order. Each is a floor with one extra bit per kind,
        // except the door, which carries only the cog-link flag.
        const uint32_t floorFlags[kNumSurfaces] = {DREVSURFACE_FLOOR,           DREVSURFACE_FLOOR | 0x10000,
                                                   DREVSURFACE_FLOOR | 0x20000, DREVSURFACE_FLOOR | 0x80000,
                                                   DREVSURFACE_FLOOR | 0x100000, DREVSURFACE_COG_LINKED};
        for (int i = 0; i < kNumSurfaces; i++) {
            surfaces[i].index = (uint32_t)i;
            surfaces[i].flags = floorFlags[i];
            // Every surface, the water floor included, belongs to the plain sector.
            surfaces[i].sector = &sectors[kSectorPlain];
        }
        // Two slots follow the starts: index numStarts holds the item and numStarts + 1 the lever.
        // For example, numStarts = 2 gives 4 things: players 0 and 1, item 2, lever 3.
        things.resize((size_t)numStarts + 2);
        for (int i = 0; i < numStarts; i++)
            MakePlayer(things[(size_t)i], i, &sectors[kSectorPlain]);
        drevThingRec& item = things[(size_t)numStarts];
        item.index = (uint32_t)numStarts;
        item.type = DREVTHING_ITEM;
        item.flags = 0x400;
        drevThingRec& lever = things[(size_t)numStarts + 1];
        lever.index = (uint32_t)numStarts + 1;
        lever.type = DREVTHING_COG;
        lever.flags = 0x400;
        world.aThings = things.data();
        world.numThings = (int32_t)things.size();
        // Every slot is filled, so the last index in use is numThings - 1.
        world.lastThing = (int32_t)things.size() - 1;
        // snprintf keeps the name within the fixed buffer and always terminates it.
        snprintf(world.fileName, sizeof world.fileName, "%s", "vk01.qxl");
    }

    // Blanks the thing before filling it, so nothing is left over from a reused slot. Start i sits
    // at (i, 2i, 0.5), so start 3 is at (3, 6, 0.5). It is placed in the given sector with attach
    // flag 0x1 and no surface pointer.
    static void MakePlayer(drevThingRec& t, int i, drevSectorRec* sector)
    {
        t = drevThingRec{};
        t.index = (uint32_t)i;
        t.type = DREVTHING_PLAYER;
        t.moveType = DREVTHING_MOVE_PHYSICS;
        t.sector = sector;
        t.position = rendVector3{(float)i, 2.0f * (float)i, 0.5f};
        t.orient = rendMatrix_identity34;
        t.moveSize = 0.04f;
        t.collideSize = 0.04f;
        t.actor.typeFlags = 0x1;
        t.actor.health = 100.0f;
        t.actor.jumpSpeed = 1.5f;
        t.actor.maxThrust = 2.0f;
        t.actor.maxRotThrust = 180.0f;
        t.actor.minHeadPitch = -80.0f;
        t.actor.maxHeadPitch = 80.0f;
        t.attach.flags = 0x1;
    }

    // Both accessors rely on the constructor's layout, which puts the item and the lever in the
    // last two things.
    drevThingRec& Item() { return things[things.size() - 2]; }
    drevThingRec& Lever() { return things[things.size() - 1]; }
};

// What a thing stands on, field by field (the surface and the parent may share their storage).
inline void Unattach(drevThingRec* t)
{
    // All three fields are cleared so that no stale surface or parent pointer survives before a
    // new attachment is set.
    t->attach.flags = 0;
    t->attach.surface = nullptr;
    t->attach.parent = nullptr;
}
inline void StandOn(drevThingRec* t, drevSurfaceRec* surface)
{
    Unattach(t);
    // Uses the same attach flag MakePlayer gives new starts.
    t->attach.flags = 0x1;
    t->attach.surface = surface;
}
inline void StandOnThing(drevThingRec* t, drevThingRec* parent)
{
    Unattach(t);
    // A thing parent uses flag 0x4 and leaves the surface null.
    t->attach.flags = 0x4;
    t->attach.parent = parent;
}

// ------------------------------------------------------------------ fixture

inline uint32_t gTicks;
// Fake clock given to both the core hooks and the platform clock. Time moves only when a test
// changes gTicks, which SetUp sets to 1000.
inline uint32_t Ticks() { return gTicks; }

struct GameplayFixture : ::testing::Test {
    stdPlatformHooks hooks{};
    std::unique_ptr<Scene> scene;
    drevWorldRec* savedWorld = nullptr;
    // Copy of the global game-state words, taken in SetUp and written back in TearDown.
    uint32_t savedState[DREVGAME_NUM_WORDS]{};
    drevClockRec savedClock{};
    std::vector<std::string> wide; // 16-bit console lines
    std::vector<std::string> loads; // saved games asked for
    // Undo closures that TearDown runs newest first, so a slot kept twice ends at its oldest
    // value.
    std::vector<std::function<void()>> restores;

    // Remembers a slot so that TearDown puts its value back.
    template <typename T> void Keep(T& slot)
    {
        // Copies the current value and captures the slot by reference, so the slot must outlive
        // the test; the globals it is used on do.
        T saved = slot;
        restores.push_back([&slot, saved] { slot = saved; });
    }
    // Saves every hook that SetUp and InstallCollision overwrite. It must run before they are
    // overwritten, or the fakes would be what gets restored.
    void KeepSlots()
    {
        Keep(drevCog_calls.sendPlayerAction);
        Keep(drevSaveGame_calls.requestLoad);
        Keep(drevCollide_calls.search);
        Keep(drevCollide_calls.nextHit);
        Keep(drevCollide_calls.endSearch);
        Keep(drevCollide_calls.traceSector);
    }

    void SetUp() override
    {
        // The hooks are filled in, and the tick source set, before stdCore_Startup takes them.
        drevMain_RegisterGameHooks();
        stdCore_InitDefaultHooks(&hooks);
        genText_MemInstall(&hooks);
        hooks.printError = CaptureLog;
        hooks.printWarning = CaptureLog;
        hooks.getTicks = Ticks;
        gTicks = 1000;
        platClock_SetSource(Ticks);
        stdCore_Startup(&hooks);
        genText_MemClear();
        ClearLog();
        // Headless mode and the fake input device must exist before the control module starts and
        // opens input below. ASSERT ends SetUp at once if creation fails.
        platSystem_SetHeadless(true);
        ASSERT_TRUE(platInput_Create(PLAT_INPUT_FAKE));
        // Joystick 0 has only axes 0 and 1, each spanning 0..65535, plus a hat and 16 buttons.
        platJoyCaps caps{};
        for (int a = 0; a < PLAT_JOY_AXES; a++) {
            caps.axisMin[a] = 0;
            caps.axisMax[a] = 65535;
            caps.hasAxis[a] = a < 2;
        }
        caps.hasPov = 1;
        caps.buttonCount = 16;
        platInput_FakeJoystick(0, &caps);
        ASSERT_EQ(drevControl_Startup(), 1);
        ASSERT_EQ(drevControl_OpenInput(), 1);
        stdInput_frameTime = 20;
        drevControl_settings = DREVCONTROL_DEFAULT_SETTINGS;
        drevControl_respawnDelayEnd = 0;
        drevControl_ResetPlayerHandler();

        // Snapshots of the current world, game state and clock, taken before any test can change
        // them.
        savedWorld = drevMain_pCurrentWorld;
        memcpy(savedState, drevGameState, sizeof savedState);
        savedClock = drevClock;
        actions.clear();
        refused.clear();
        KeepSlots();
        drevCog_calls.sendPlayerAction = RecordAction;
        InstallCameras();
        InstallCollision();
        stdPalEffects_FlushAllEffects();
        drevSaveGame_lastName[0] = 0;
        // Records each requested name and answers 0. It reaches the fixture through self, which is
        // set only at the end of SetUp.
        drevSaveGame_calls.requestLoad = [](const char* name, int, int) {
            Current()->loads.push_back(name);
            return 0;
        };
        // Only the wide-text print hook is set; KeepWide stores each line.
        drevConsole_SetPrintHooks(nullptr, KeepWide);
        self = this;
    }

    void TearDown() override
    {
        // Input is closed before the control module shuts down. Player state is then emptied, and
        // the saved globals are written back before the core stops.
        drevControl_CloseInput();
        drevControl_Shutdown();
        drevConsole_SetPrintHooks(nullptr, nullptr);
        drevPlayer_Close();
        drevPlayer_numPlayers = 0;
        drevPlayer_localNum = 0;
        memset(drevPlayer_aPlayers, 0, sizeof drevPlayer_aPlayers);
        drevMain_pCurrentWorld = savedWorld;
        memcpy(drevGameState, savedState, sizeof savedState);
        drevClock = savedClock;
        drevNetMsg_outputMask = 0;
        drevMulti_modeFlags = 0;
        platClock_SetSource(nullptr);
        stdCore_Shutdown();
        // Hook slots are put back last, newest first.
        for (auto it = restores.rbegin(); it != restores.rend(); ++it)
            (*it)();
        restores.clear();
        self = nullptr;
    }

    static GameplayFixture* Current() { return self; }
    // Keeps only the low byte of each 16-bit unit, so plain ASCII comes through unchanged; a null
    // text gives an empty line.
    static void KeepWide(const char16_t* text)
    {
        std::string s;
        for (; text && *text; text++)
            s += (char)*text;
        Current()->wide.push_back(s);
    }

    // A scene loaded as the current world, its slots built and slot 0 local.
    drevThingRec* Enter(int numStarts)
    {
        // Replacing the scene frees the previous one, so pointers into an earlier scene's things
        // are no longer valid. After the slots are built, every slot but 0 is freed before slot 0
        // is made local, and the local thing is returned.
        scene = std::make_unique<Scene>(numStarts);
        drevMain_pCurrentWorld = &scene->world;
        memset(drevPlayer_aPlayers, 0, sizeof drevPlayer_aPlayers);
        drevPlayer_InitFromWorld(&scene->world);
        for (int i = 1; i < drevPlayer_numPlayers; i++)
            drevPlayer_FreeSlot(i);
        drevPlayer_MakeLocal(0);
        drevPlayer_ResetPaletteEffects();
        return drevPlayer_pLocalThing;
    }

    // Sets or clears only the multiplayer bit and leaves the other session bits as they are.
    void SetMultiplayer(bool on)
    {
        if (on)
            drevGameState[DREVGAME_SESSION] |= DREVGAME_MULTIPLAYER;
        else
            drevGameState[DREVGAME_SESSION] &= ~DREVGAME_MULTIPLAYER;
    }

    // ---- one input frame, set straight into the input layer (frames of 20 ms)
    static void ClearInput()
    {
        memset(stdInput_aKeyDown, 0, sizeof stdInput_aKeyDown);
        memset(stdInput_aKeyHeld, 0, sizeof stdInput_aKeyHeld);
        memset(stdInput_aKeyPresses, 0, sizeof stdInput_aKeyPresses);
        for (int a = 0; a < STDINPUT_NUM_AXES; a++)
            stdInput_aAxisRaw[a] = stdInput_aAxes[a].centre;
        stdInput_frameTime = 20;
    }
    // A key down for the whole frame; pressed adds a press this frame.
    static void Hold(int key, bool pressed = false)
    {
        stdInput_aKeyDown[key] = 1;
        // Held for 20, the same as the frame time set in ClearInput. Each pressed call adds one
        // press, so two Press calls in a frame count 2.
        stdInput_aKeyHeld[key] = 20;
        if (pressed)
            stdInput_aKeyPresses[key]++;
    }
    static void Press(int key) { Hold(key, true); }
    // Writes the raw axis directly; ClearInput puts it back to the centre.
    static void MouseX(int dx) { stdInput_aAxisRaw[STDINPUT_AXIS_MOUSE_X] = dx; }
    static void MouseY(int dy) { stdInput_aAxisRaw[STDINPUT_AXIS_MOUSE_Y] = dy; }

    // The running fixture, set at the end of SetUp and cleared in TearDown. Static hooks that take
    // no context argument find the fixture through it.
    static inline GameplayFixture* self = nullptr;
};

} // namespace gptest
