// A small generated scene drawn through the software renderer the way the
// game combines its paths: two textured rooms joined by a keyed grating (the
// world, on the span buffer), models and a sprite (z-buffered) and a model
// held close to the eye (direct, no depth). Used by the whole-frame tests,
// their golden images and the frame benchmark.
#pragma once
#include "genCore.h"

#include <cstdint>
#include <string>
#include <vector>

#include "Render/rendColormap.h"
#include "Render/rendMatrix.h"

struct rendCamera;
struct rendCanvas;
struct rendMaterial;
struct rendModel;
struct rendSprite;
struct rendThing;
struct rendLight;
struct tVBuffer;

// Which software path each pass of a frame takes.
enum genScenePath {
    GENSCENE_PATH_COMBINED = 0, // world span-buffered, things z-buffered, the held model direct
    GENSCENE_PATH_SPANBUF = 1,  // every pass through the span buffer
    GENSCENE_PATH_ZBUF = 2,     // every pass z-buffered
    GENSCENE_PATH_DIRECT = 3,   // every pass direct, each sorted farthest first
};

// Parts of the scene a frame draws (for checks that compare partial frames).
enum {
    GENSCENE_FAR_ROOM = 0x1,
    GENSCENE_NEAR_ROOM = 0x2,
    GENSCENE_PORTAL = 0x4,
    GENSCENE_THINGS = 0x8,
    GENSCENE_HELD = 0x10,
    GENSCENE_ALL = 0x1f,
};

// A flat convex world polygon, corners counter-clockwise seen from its front;
// texture and light per corner.
enum { GENSCENE_MAX_CORNERS = 8 };
struct genSceneFace {
    int numCorners;
    rendVector3 corners[GENSCENE_MAX_CORNERS];
    rendVector2 tex[GENSCENE_MAX_CORNERS];
    float intensities[GENSCENE_MAX_CORNERS];
    int material;  // index into genScene::materials
    int lightingMode;
    int textureMode;
    float faceLight;
    int part;      // GENSCENE_FAR_ROOM, GENSCENE_NEAR_ROOM or GENSCENE_PORTAL
    rendVector3 normal;
};

struct genSceneThing {
    rendThing* thing;
    rendMatrix34 world;
};

struct genScene {
    rendColormap colormap{};
    bool colormapLoaded = false;
    std::vector<rendMaterial*> materials;
    std::vector<genSceneFace> faces;
    std::vector<rendModel*> models;
    rendSprite* sprite = nullptr;
    std::vector<genSceneThing> things; // in the rooms
    genSceneThing held{};              // placed relative to the eye
    rendMatrix34 heldLocal{};
    rendLight* lights[2] = {nullptr, nullptr};
    rendVector3 lightPositions[2]{};
};

// Where the eye stands for a frame.
struct genSceneView {
    const char* name;
    rendVector3 eye;
    rendVector3 angles; // pitch, yaw, roll in degrees
};
// The views the golden images show.
const std::vector<genSceneView>& genScene_Views();

// A colour buffer of width x height at 8 (palette indices) or 16 (RGB 5-6-5)
// bits, a depth buffer, a canvas over both and a camera on the canvas.
struct genSceneTarget {
    tVBuffer* color = nullptr;
    tVBuffer* zBuffer = nullptr;
    rendCanvas* canvas = nullptr;
    rendCamera* camera = nullptr;
};

// Builds the scene's resources as files of the resource formats and reads
// them back through the renderer's own readers (the hook table's file slots
// are pointed at memory files for the time of the load). Needs the library
// core and the renderer started. False when anything fails to load.
bool genScene_Load(genScene* scene);
void genScene_Free(genScene* scene);

bool genScene_NewTarget(genSceneTarget* target, int width, int height, int bpp);
void genScene_FreeTarget(genSceneTarget* target);

// Draws one frame: the colour buffer is first filled with `background`, then
// the frame runs from rendCore_StartFrame to rendCore_EndFrame with the passes
// the path and the parts ask for. The renderer must be open in software mode.
void genScene_RenderFrame(genScene* scene, genSceneTarget* target, const genSceneView& view, int path,
                          int parts = GENSCENE_ALL, uint32_t background = 0);

// The screen rectangle (inclusive, clamped to the canvas) the grating covers
// from a view; false when it is not in front of the eye.
bool genScene_PortalRect(const genScene* scene, const genSceneTarget* target, const genSceneView& view, int* x0,
                         int* y0, int* x1, int* y1);

// Golden frames: a small header and the pixels (bytes at 8 bits, little-endian
// 5-6-5 words at 16 bits), rows top to bottom without padding.
enum { GENSCENE_GOLDEN_WIDTH = 320, GENSCENE_GOLDEN_HEIGHT = 200 };
struct genSceneImage {
    int width = 0;
    int height = 0;
    int bpp = 0;
    std::vector<uint8_t> pixels; // width x height x bpp / 8 bytes
};
genSceneImage genScene_Capture(const tVBuffer* buffer);
genBytes genScene_EncodeImage(const genSceneImage& image);
// False when the bytes are not a complete image of this format.
bool genScene_DecodeImage(const genBytes& bytes, genSceneImage* out);
std::string genScene_GoldenName(const genSceneView& view, int bpp);
// Renders every view at 8 and 16 bits into folder (the golden images).
bool genScene_WriteGoldens(const std::string& folder);
