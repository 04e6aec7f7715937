// The blade demo level's scene for frame tests: the engine, the renderer in
// software, a colour page of the golden size with a camera on it, the blade
// resources in memory and the game layer's draw hook.
#pragma once
#include "Engine/drevCamera.h"
#include "Engine/drevRender.h"
#include "Render/rendDrawList.h"
#include "World/drevModel.h"
#include "World/worldTestUtil.h"
#include "genBlade.h"
#include "genScene.h"
#include "genText.h"
#include "genWorldFrame.h"
#include "qxGameTestUtil.h"

#include <string>

struct BladeSceneFixture : EngineFixture {
    GameSlots slots;
    genSceneTarget target;

    // The page's depth: 16 (5-6-5) unless a test wants palette indices.
    virtual int Depth() const { return 16; }

    void SetUp() override
    {
        EngineFixture::SetUp();
        slots.Install();
        rendCore_Startup(&hooks);
        rendCore_Close();
        rendCore_Open(0);
        rendCore_hardwareHooks = {nullptr, nullptr, nullptr};
        ASSERT_EQ(drevCamera_Startup(), 1);
        ASSERT_TRUE(genScene_NewTarget(&target, GENSCENE_GOLDEN_WIDTH, GENSCENE_GOLDEN_HEIGHT, Depth()));
        genWorldFrame_Attach(&target);
        for (const auto& f : genLevel_Resources())
            genText_MemPut(f.first, f.second);
        const genBytes mat = genBlade_Material(40);
        for (const char* m : {"bladered0.mat", "bladered1.mat"})
            genText_MemPut(std::string("mat\\") + m, std::string(mat.begin(), mat.end()));
        genText_MemPut("misc\\pup\\blader.pup", genBlade_PuppetText(0));
        drevRender_SetDrawHook(qxPlayer_DrawThingHook);
    }
    // The wielder alone in view: the guard and the door stand in the way and
    // are left out, and a small body keeps the blade (0.12 long) out of the
    // crate. False when the model does not load.
    bool IsolateWielder(drevThingRec* wielder)
    {
        for (int i = 0; i <= drevMain_pCurrentWorld->lastThing; i++) {
            drevThingRec& t = drevMain_pCurrentWorld->aThings[i];
            if (&t != wielder && (t.type == DREVTHING_ACTOR || t.type == DREVTHING_COG))
                t.flags |= DREVTHING_HIDDEN;
        }
        genText_MemPut("3do\\small.3do", genModel_Text(genModel_Cube("dflt.mat", 0.05f)));
        rendModel* small = drevModel_Load("small.3do", 0);
        if (!small)
            return false;
        drevThing_SetModel(wielder, small);
        return true;
    }
    void TearDown() override
    {
        slots.Restore();
        drevCamera_Close();
        drevCamera_Shutdown();
        genScene_FreeTarget(&target);
        rendDrawList_Reset();
        rendCore_Close();
        rendCore_Shutdown();
        EngineFixture::TearDown();
    }
};
