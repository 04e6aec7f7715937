// What the world and engine tests share: the engine started over in-memory
// files with a fake millisecond clock and a captured error log, and loading
// a generated level by name.
#pragma once
#include "Engine/drevMain.h"
#include "General/stdCore.h"
#include "General/stdTextFile.h"
#include "World/drevSector.h"
#include "World/drevThing.h"
#include "World/drevWorldLoad.h"
#include "genLevel.h"
#include "genText.h"
#include "testSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <functional>
#include <string>
#include <vector>

inline uint32_t gFakeTicks;
inline uint32_t FakeTicks() { return gFakeTicks; }

// Module slots a test replaces with spies, put back by RestoreSpies in the
// reverse order.
struct SlotSpies {
    std::vector<std::function<void()>> restore;
    template <typename F>
    void Spy(F* slot, F spy)
    {
        F saved = *slot;
        restore.push_back([slot, saved] { *slot = saved; });
        *slot = spy;
    }
    void RestoreSpies()
    {
        for (auto it = restore.rbegin(); it != restore.rend(); ++it)
            (*it)();
        restore.clear();
    }
};

struct EngineFixture : ::testing::Test {
    stdPlatformHooks hooks{};
    void SetUp() override
    {
        // The world runs with the game above it, as the program registers it.
        drevMain_RegisterGameHooks();
        stdCore_InitDefaultHooks(&hooks);
        genText_MemInstall(&hooks);
        hooks.printError = CaptureLog;
        hooks.printWarning = CaptureLog;
        hooks.getTicks = FakeTicks;
        gFakeTicks = 1000;
        stdCore_Startup(&hooks);
        genText_MemClear();
        ClearLog();
        ASSERT_EQ(drevMain_Startup(&hooks), 1);
    }
    void TearDown() override
    {
        drevMain_CloseLevel();
        drevMain_FreeStaticWorld();
        drevMain_Shutdown();
        while (stdTextFile_reader.bOpen)
            stdTextFile_Close();
        EXPECT_EQ(genText_MemOpenCount(), 0);
        genText_MemClear();
        drevMain_SetFrameTimeLimits(DREVCLOCK_MIN_FRAME_MS, DREVCLOCK_MAX_FRAME_MS);
        drevMain_SetEpisodeName("");
        stdCore_Shutdown();
    }

    // Loads a generated level as the current world (the open of a level
    // without its per-level modules); null when the load fails.
    drevWorldRec* Load(const genLevel& level, const std::string& name = "test.qxl")
    {
        return LoadText(genLevel_Text(level), name);
    }
    drevWorldRec* LoadText(const std::string& text, const std::string& name = "test.qxl")
    {
        genLevel_MemPut(name, text);
        if (!drevMain_OpenLevel(name.c_str()))
            return nullptr;
        return drevMain_pCurrentWorld;
    }
};

// The floor of the thing's sector in the world: its lowest corner (the
// demo's floors are flat).
inline float worldTest_FloorUnder(const drevThingRec* thing, const drevWorldRec* world)
{
    float floor = FLT_MAX;
    const drevSectorRec* sector = thing->sector;
    for (int i = 0; sector && i < sector->numVertices; i++)
        floor = std::min(floor, world->aVertices[sector->aVertexIdx[i]].z);
    return floor;
}
