/*
 * Renders golden frames of a generated level through the engine's world renderer and writes them
 * as files. genWorldFrame_WriteGoldens starts the engine over in-memory hooks and loads the halls
 * level with a fixed seed. For each bit depth it makes a target and attaches the cameras to it.
 * For every view and path pair it then places the free camera, draws one frame and writes the
 * captured image. The current world and the current camera are engine-global, so Place needs
 * OpenLevel and Attach to have run first.
 */
#include "genWorldFrame.h"

#include <cstdio>

#include "Engine/drevCamera.h"
#include "Engine/drevMain.h"
#include "Engine/drevRender.h"
#include "General/stdCore.h"
#include "Platform/platRandom.h"
#include "Render/rendCore.h"
#include "Render/rendDrawList.h"
#include "Win95/stdDisplay.h"
#include "World/drevSector.h"
#include "World/drevWorld.h"
#include "genLevel.h"
#include "genText.h"

const std::vector<genWorldView>& genWorldFrame_Views()
{
    static const std::vector<genWorldView> views = {
        // Down the hall: the open doorway, then the grating with the room
        // under the ceiling sky behind it.
        {"hall", 0, {0.25f, 0.9f, 0.75f}, {0.0f, -90.0f, 0.0f}},
        // Across the first room at the pane, the horizon sky behind it.
        {"pane", 0, {1.3f, 0.2f, 0.6f}, {8.0f, 15.0f, 0.0f}},
    };
    return views;
}

const std::vector<genWorldPath>& genWorldFrame_Paths()
{
    static const std::vector<genWorldPath> paths = {
        {"span", DREVRENDER_VERTEX_LIGHT},
        {"zbuf", DREVRENDER_VERTEX_LIGHT | DREVRENDER_NO_SPANBUF},
    };
    return paths;
}

void genWorldFrame_Attach(genSceneTarget* target)
{
    drevCamera_Close();
    drevCamera_Open(target->canvas, 1.0f);
}

bool genWorldFrame_Place(const genWorldView& view)
{
    drevWorldRec* world = drevMain_pCurrentWorld;
    drevCameraRec* camera = drevCamera_GetSlot(DREVCAMERA_SLOT_FREE);
    // Checks the sector range before aSectors is indexed; for example, sector 0 needs numSectors
    // of at least 1.
    if (!world || !camera || view.sector < 0 || view.sector >= world->numSectors)
        return false;
    rendMatrix_BuildRotateTranslate(&camera->eyeMatrix, &view.angles, &view.eye);
    camera->sector = &world->aSectors[view.sector];
    // Clears both focus pointers so that no focus left from an earlier view carries into this one.
    camera->primaryFocus = camera->secondaryFocus = nullptr;
    return drevCamera_SetCurrent(camera) != 0;
}

void genWorldFrame_Draw(genSceneTarget* target, uint32_t renderFlags, uint32_t background)
{
    stdDisplay_VBufferFill(target->color, background, nullptr);
    rendCore_SetFlags(RENDCORE_BACKFACE_CULL | RENDCORE_AMBIENT_EXTRA | RENDCORE_CLEAR_ZBUFFER);
    rendCamera_SetMipScale(1.0f);
    rendDrawList_Reset();
    drevRender_SetFlags(renderFlags);
    rendCore_StartFrame();
    drevMain_RenderFrame();
    rendCore_EndFrame();
    // Puts the span buffer, z mode and sort mode back to 0/none once the frame ends.
    rendCore_SetSpanBufferMode(0);
    rendCore_SetZMode(RENDCORE_Z_NONE);
    rendCore_SetSortMode(0);
}

std::string genWorldFrame_GoldenName(const genWorldView& view, const genWorldPath& path, int bpp)
{
    // For example, view "hall", path "zbuf" and bpp 16 give "world_hall_zbuf_16.vkf".
    return std::string("world_") + view.name + "_" + path.name + "_" + std::to_string(bpp) + ".vkf";
}

bool genWorldFrame_StartEngine()
{
    // Static, so the hooks struct stays valid after this function returns.
    static stdPlatformHooks hooks;
    stdCore_InitDefaultHooks(&hooks);
    // Installed before stdCore_Startup so the modules start with the in-memory file hooks.
    genText_MemInstall(&hooks);
    stdCore_Startup(&hooks);
    rendCore_Startup(&hooks);
    rendCore_Close();
    rendCore_Open(0);
    rendCore_hardwareHooks = {nullptr, nullptr, nullptr};
    return drevMain_Startup(&hooks) == 1 && drevCamera_Startup() == 1;
}

bool genWorldFrame_OpenLevel(const genLevel& level, const std::string& name)
{
    // Stores the level text under the name that drevMain_OpenLevel then opens.
    genLevel_MemPut(name, genLevel_Text(level));
    // Seeding right before the open makes the randomly scattered sparks land the same on every
    // run.
    platRandom_Seed(GENWORLDFRAME_SEED);
    return drevMain_OpenLevel(name.c_str()) != 0;
}

void genWorldFrame_StopEngine()
{
    drevMain_CloseLevel();
    drevCamera_Shutdown();
    drevMain_Shutdown();
}

bool genWorldFrame_WriteGoldens(const std::string& folder)
{
    // The short-circuit opens the level only if the engine started.
    bool ok = genWorldFrame_StartEngine() && genWorldFrame_OpenLevel(genLevel_Halls(), "demo.qxl");
    if (!ok)
        fprintf(stderr, "vkgen: the halls level did not open\n");
    for (int bpp : {8, 16}) {
        genSceneTarget target;
        if (!ok || !genScene_NewTarget(&target, GENSCENE_GOLDEN_WIDTH, GENSCENE_GOLDEN_HEIGHT, bpp)) {
            ok = false;
            break;
        }
        genWorldFrame_Attach(&target);
        for (const genWorldView& view : genWorldFrame_Views()) {
            for (const genWorldPath& path : genWorldFrame_Paths()) {
                // Once ok is false, Place is no longer called, but the frame is still drawn and
                // written.
                ok = ok && genWorldFrame_Place(view);
                genWorldFrame_Draw(&target, path.flags, 0);
                const std::string file = folder + "/" + genWorldFrame_GoldenName(view, path, bpp);
                if (!genCore_WriteFile(file, genScene_EncodeImage(genScene_Capture(target.color)))) {
                    fprintf(stderr, "vkgen: cannot write %s\n", file.c_str());
                    ok = false;
                }
            }
        }
        // Closes the cameras before the target is freed, since they were opened on its canvas.
        drevCamera_Close();
        genScene_FreeTarget(&target);
    }
    // Runs on every path, including when the level did not open.
    genWorldFrame_StopEngine();
    return ok;
}

static genRegistrar genWorldFrame_goldens("goldens", "world frames", 1, genWorldFrame_WriteGoldens);
