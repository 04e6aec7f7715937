// The world renderer: turns the current world into faces of the renderer
// core's draw list once per displayed frame. A portal walk from the current
// camera's sector lists the sectors seen through adjoins (each with the clip
// frustum of the opening it was seen through), gathers the lights of their
// things and lights their vertices; three passes then draw the sectors'
// surfaces with the things standing in them, the remaining things, and the
// see-through portal surfaces farthest first. Also the world flash and the
// infra-red view.
#pragma once
#include <cstdint>

#include "Render/rendCamera.h"
#include "Render/rendLight.h"

struct drevWorldRec;
struct drevSectorRec;
struct drevSurfaceRec;
struct drevThingRec;

// drevRender_flags
enum : uint32_t {
    DREVRENDER_OUTLINE = 0x1,
    DREVRENDER_VERTEX_LIGHT = 0x2,
    DREVRENDER_PORTAL_LIMIT = 0x4,
    DREVRENDER_TRIANGLES = 0x8,
    DREVRENDER_NO_SPANBUF = 0x20,
    DREVRENDER_RGB_3D = 0x80,
};

enum {
    DREVRENDER_MAX_VISIBLE = 128,
    DREVRENDER_MAX_THING_SECTORS = 160,
    DREVRENDER_MAX_LIGHTS = 32,
    DREVRENDER_MAX_TRANSLUCENT = 32,
    DREVRENDER_MAX_SPRITES = 8,
};

struct drevRenderIRMode {
    int bOn;
    float sectorLight;
    float thingLight;
};

struct drevRenderFlash {
    int bActive;
    float level;
    float rate;
};

typedef void (*drevRender_DrawHookFn)(drevThingRec* thing);

extern uint32_t drevRender_flags;
extern int drevRender_geometryMode;
extern int drevRender_lightingMode;
extern int drevRender_textureMode;
extern drevRenderIRMode drevRender_irMode;
extern drevRenderFlash drevRender_flash;
extern int drevRender_bWobble;
extern drevRender_DrawHookFn drevRender_drawHook;
extern float drevRender_portalDistanceLimit;

extern drevSectorRec* drevRender_aVisibleSectors[DREVRENDER_MAX_VISIBLE];
extern int drevRender_numVisibleSectors;
extern drevSectorRec* drevRender_aThingSectors[DREVRENDER_MAX_THING_SECTORS];
extern int drevRender_numThingSectors;
extern rendFrustum drevRender_aFrustums[DREVRENDER_MAX_VISIBLE];
extern int drevRender_numFrustums;
extern rendLight drevRender_aLights[DREVRENDER_MAX_LIGHTS];
extern int drevRender_numLights;
extern drevSurfaceRec* drevRender_aTranslucentSurfaces[DREVRENDER_MAX_TRANSLUCENT];
extern int drevRender_numTranslucentSurfaces;
extern int drevRender_numSprites;
extern int drevRender_numSectorsDrawn;
extern int drevRender_numSectorThingsDrawn;
extern int drevRender_numThingsDrawn;

// The dynamic intensity of every vertex of the current world (indexed like
// its vertices), made at level open; zero unless dynamic lighting is on.
extern float* drevRender_aVertexIntensities;
extern int drevRender_numVertexIntensities;

// The per-level open and close the engine main calls, in a table so that
// its tests can watch the order of a level's start. Each entry starts as the
// module's own operation; tests replace entries. drevRender_Open and
// drevRender_Close forward to them.
struct drevRenderCalls {
    void (*open)();
    void (*close)();
};
extern drevRenderCalls drevRender_calls;
extern const drevRenderCalls drevRender_defaultCalls;

int drevRender_Startup();
void drevRender_Shutdown();
// Per level, called by the engine main (through drevRender_calls).
void drevRender_Open();
void drevRender_Close();
int drevRender_OpenLevel();
void drevRender_CloseLevel();

void drevRender_SetFlags(uint32_t flags);
uint32_t drevRender_GetFlags();
void drevRender_SetGeometryMode(int mode);
void drevRender_SetLightingMode(int mode);
void drevRender_SetTextureMode(int mode);
void drevRender_EnableIRMode(float sectorLight, float thingLight);
void drevRender_DisableIRMode();
void drevRender_WorldFlash(float level, float rate);
int drevRender_SetDrawHook(drevRender_DrawHookFn hook);
void drevRender_ResetDisplay(const uint8_t* palette768);

void drevMain_RenderFrame();

void drevRender_WalkSector(drevSectorRec* sector, rendFrustum* frustum, float distance);
void drevRender_VisitNearbySector(drevSectorRec* sector, float distance, float extraDistance);
void drevRender_LightVertices();
void drevRender_DecayFlash(float frameSecs);

// The passes (drevRenderPass.cpp).
void drevRender_DrawSectors();
void drevRender_DrawThings();
void drevRender_DrawTranslucentSurfaces();
int drevRender_DrawThing(drevThingRec* thing);

// What the walk and the passes share.
// The cel a surface shows: its own, or its material's current one.
struct rendCel* drevRender_SurfaceCel(const drevSurfaceRec* surface);
// Brings the surface's vertices into camera space (once per frame each).
void drevRender_TransformSurface(drevSurfaceRec* surface);
// The sector light of a pass: the infra-red level while that view is on,
// else ambient + extra + flash, limited to 0..1.
float drevRender_SectorLight(const drevSectorRec* sector, float irLevel);
// The extra light of a sector's faces: extra + flash, limited to 0..1.
float drevRender_SectorExtraLight(const drevSectorRec* sector);
// Lights of the things of a sector (walk and nearby visit).
void drevRender_GatherSectorLights(drevSectorRec* sector, uint32_t excludeMask);
// Things drawn with their sector in the sector pass.
void drevRender_DrawSectorThings(drevSectorRec* sector, float sectorLight);
