// Whole frames of a generated level drawn by the engine's world renderer
// from a free camera: the golden frames of the world renderer's tests (the
// demo level from two views through the software paths at 8 and 16 bits,
// rewritten only by `vkgen goldens`) and the world frame benchmark.
#pragma once
#include "genScene.h"

#include <cstdint>
#include <string>
#include <vector>

#include "Render/rendVector.h"

struct genWorldView {
    const char* name;
    int sector;         // the sector the eye stands in
    rendVector3 eye;
    rendVector3 angles; // pitch, yaw, roll in degrees
};

// A software path of the world renderer: the render flags that pick it.
struct genWorldPath {
    const char* name;
    uint32_t flags;
};

// The random seed the halls level is loaded with (its sparks are scattered
// at random).
constexpr uint32_t GENWORLDFRAME_SEED = 1;

// The views and paths of the demo level's golden frames.
const std::vector<genWorldView>& genWorldFrame_Views();
const std::vector<genWorldPath>& genWorldFrame_Paths();

// Opens the engine's cameras on a target's canvas (closing them first).
void genWorldFrame_Attach(genSceneTarget* target);
// Puts the free camera at a view of the current world and makes it current;
// false when the view's sector is not in the world.
bool genWorldFrame_Place(const genWorldView& view);
// One frame of the current world from the current camera: the colour buffer
// filled with `background`, then the renderer's frame with the render flags.
void genWorldFrame_Draw(genSceneTarget* target, uint32_t renderFlags, uint32_t background);

// Starts what the engine needs over in-memory files (a software renderer,
// the engine modules and the cameras); opens a generated level as the
// current world with the fixed seed; stops it all again.
bool genWorldFrame_StartEngine();
struct genLevel;
bool genWorldFrame_OpenLevel(const genLevel& level, const std::string& name);
void genWorldFrame_StopEngine();

std::string genWorldFrame_GoldenName(const genWorldView& view, const genWorldPath& path, int bpp);
// Loads the halls level and writes every golden frame into the folder.
bool genWorldFrame_WriteGoldens(const std::string& folder);
