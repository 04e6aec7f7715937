// The 3-D map view: the seen part of the level as a wire frame through the
// map screen's camera, edges coloured by depth, circles for the player and
// for the things the map-mode flags ask for.
#pragma once
#include <cstdint>

#include "Gameplay/drevOverlayMap.h"

struct rendCamera;
struct rendMatrix34;

struct drevMapViewConfig {
    uint32_t numBands;
    const float* aBandLimits;
    const uint32_t* aBandColors;
    uint32_t playerColor;
    uint32_t actorColor;
    uint32_t itemColor;
    uint32_t weaponColor;
    uint32_t otherColor;
    uint32_t aTeamColors[DREVMAP_NUM_TEAMS];
};

// Sectors reached at this depth or deeper are left out (the focus sector is depth 1).
constexpr int DREVMAPVIEW_MAX_DEPTH = 20;
// Normals with a dot product above this lie in practically the same plane.
constexpr float DREVMAPVIEW_COPLANAR = 0.98f;

extern int drevMapView_bStarted;
extern drevMapViewConfig drevMapView_config;

int drevMapView_Startup(const drevMapViewConfig* config);
void drevMapView_Shutdown();
void drevMapView_Draw(rendCamera* camera, const rendMatrix34* placement);
