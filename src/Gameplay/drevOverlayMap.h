// The overlay map: a flat line map of the floors seen so far, drawn over the
// game view around the focus thing, coloured by height against it, with
// circles for the things the map-mode flags ask for.
#pragma once
#include <cstdint>

#include "Render/rendVector.h"

struct rendCanvas;
struct drevThingRec;
struct drevWorldRec;
struct drevSectorRec;
struct drevSurfaceRec;

// drevGameState[DREVGAME_MAP]: what both maps show.
enum : uint32_t {
    DREVMAP_ALL_SECTORS = 0x2,
    DREVMAP_PLAYERS = 0x4,
    DREVMAP_ACTORS = 0x8,
    DREVMAP_ITEMS = 0x10,
    DREVMAP_WEAPONS = 0x20,
    DREVMAP_ALL_THINGS = 0x40,
    DREVMAP_ANY_THINGS = DREVMAP_PLAYERS | DREVMAP_ACTORS | DREVMAP_ALL_THINGS,
};

// Sectors flagged so are walked through but never drawn on a map.
constexpr uint32_t DREVMAP_SECTOR_HIDDEN = 0x10;
// Things with any of these flags (removed, hidden, disabled) stay off both maps.
constexpr uint32_t DREVMAP_THING_SKIP = 0x80012;
constexpr uint32_t DREVMAP_DOTTED = 0xCCCCCCCCu;
constexpr int DREVMAP_NUM_TEAMS = 5;

struct drevOverlayMapConfig {
    uint32_t numBands;
    const float* aBandLimits;
    const uint32_t* aBandColors;
    uint32_t playerColor;
    uint32_t playerHeadingColor;
    uint32_t actorColor;
    uint32_t actorHeadingColor;
    uint32_t itemColor;
    uint32_t weaponColor;
    uint32_t otherColor;
    uint32_t bRotate;
    uint32_t aTeamColors[DREVMAP_NUM_TEAMS];
};

// The drawing both maps do, through slots so that a test can keep every
// line and circle; the defaults are the renderer's primitives.
struct drevMapDrawHooks {
    int (*drawLine)(rendCanvas* canvas, int x0, int y0, int x1, int y1, uint32_t color, uint32_t pattern);
    void (*drawCircle)(rendCanvas* canvas, int cx, int cy, float radius, float step, uint32_t color,
                       uint32_t pattern);
    // A circle around a point of the frame the current camera's view matrix takes in.
    void (*drawCircle3D)(const rendVector3* centre, float worldRadius, float step, uint32_t color, uint32_t pattern);
};
extern drevMapDrawHooks drevMap_draw;

// The team the map colours a thing by, which the map tests replace; the entry
// starts as this module's own and drevMap_GetThingTeam forwards to it.
struct drevOverlayMapCalls {
    int (*getThingTeam)(const drevThingRec* thing);
};
extern drevOverlayMapCalls drevOverlayMap_calls;
extern const drevOverlayMapCalls drevOverlayMap_defaultCalls;

// The team a player thing plays for, from its player record (-1 for none);
// tests may replace it.
int drevMap_GetThingTeam(const drevThingRec* thing);

extern int drevOverlayMap_bOpen;
extern int drevOverlayMap_bVisible;
extern float drevOverlayMap_scale;

int drevOverlayMap_Open(const drevOverlayMapConfig* config);
void drevOverlayMap_Close();
// The control handler calls it through this slot (its tests watch the call).
void drevOverlayMap_Toggle();
void drevOverlayMap_ZoomIn();
void drevOverlayMap_ZoomOut();
void drevOverlayMap_Draw(rendCanvas* canvas);

// Shared by both maps.
// Whether a map shows the thing: never the world's player thing nor a
// removed, hidden or disabled thing, else as the map-mode flags ask.
int drevMap_ShowsThing(const drevWorldRec* world, const drevThingRec* thing, uint32_t modeFlags);
int drevMap_InTeamGame();
uint32_t drevMap_TeamColor(const drevThingRec* thing, const uint32_t* aTeamColors, uint32_t playerColor);
// Draws each thing of the sector the map shows, when the flags ask for any.
void drevMap_DrawThings(const drevWorldRec* world, const drevSectorRec* sector, void (*draw)(const drevThingRec* thing));
// Whether the surface has the edge from b to a (the edge a-b reversed).
int drevMap_HasReversedEdge(const drevSurfaceRec* surface, int a, int b);
// The walk both maps make from a sector: a sector is taken once per visit
// stamp when it has been seen or every sector is shown, and below maxDepth;
// sectors flagged hidden are passed through, any other goes on only when
// draw says so.
void drevMap_Walk(drevSectorRec* sector, int depth, int maxDepth, bool (*draw)(drevSectorRec* sector));
// The first band whose limit is above value, or -1.
int drevMap_FindBand(uint32_t numBands, const float* aLimits, float value);
