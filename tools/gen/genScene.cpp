// The generated scene of the whole-frame tests: resources written in the
// resource formats and read back by the renderer's readers, world polygons
// queued through the face pipeline, things drawn by the model and sprite
// drawers, and the passes of a frame with the path settings of each pass.
#include "genScene.h"

#include "genRender.h"
#include "genText.h"

#include "General/stdByteIO.h"
#include "General/stdCore.h"
#include "Render/rendCamera.h"
#include "Render/rendCanvas.h"
#include "Render/rendClip.h"
#include "Render/rendCore.h"
#include "Render/rendDrawList.h"
#include "Render/rendLight.h"
#include "Render/rendMaterial.h"
#include "Render/rendModel.h"
#include "Render/rendPrim3D.h"
#include "Render/rendSprite.h"
#include "Render/rendThing.h"
#include "Win95/stdDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

// ---- Textures -------------------------------------------------------------
// Palette entry of step s (1..30) of hue ramp r of the demo palette. Ramp 0
// is left out: the demo colormap does not darken it.
uint8_t Ramp(int r, int s)
{
    // The step is clamped into 1..30, so the entry always stays inside ramp r. For example,
    // Ramp(3, 6) = 96 + 6 = 102, and Ramp(7, 40) is clamped to 32*7 + 30 = 254.
    if (s < 1)
        s = 1;
    if (s > 30)
        s = 30;
    return (uint8_t)(32 * r + s);
}

// Mixes both coordinates with multiplies and xor-shifts. The same (x, y) always gives the same
// value, so every mip level and every run produces identical texels.
uint32_t Hash(uint32_t x, uint32_t y)
{
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u;
    h ^= h >> 13;
    h *= 0x85ebca6bu;
    return h ^ (h >> 16);
}

// Returns a value in 0..range-1 and needs a positive range.
int Noise(int u, int v, int range) { return (int)(Hash((uint32_t)u, (uint32_t)v) % (uint32_t)range); }

typedef uint8_t (*genSceneTexelFn)(int u, int v);

uint8_t BrickTexel(int u, int v)
{
    // Rows are 16 texels high and bricks 32 wide, with odd rows shifted by 16. For example, u=5,
    // v=20 gives row 1, bu=21, bv=4: brick face. Any texel with bu<2 or bv<2 is mortar.
    const int row = v / 16, bu = (u + (row & 1) * 16) % 32, bv = v % 16;
    if (bu < 2 || bv < 2)
        return Ramp(4, 9 + Noise(u, v, 3));
    // The shade 0..6 is taken from the shifted brick column and row, so every texel of one brick
    // gets the same base step.
    const int brick = (int)(Hash((uint32_t)((u + (row & 1) * 16) / 32), (uint32_t)row) % 7);
    return Ramp(7, 15 + brick + Noise(u, v, 3));
}

uint8_t TileTexel(int u, int v)
{
    // Grout lies on every multiple of 32. The 32-texel tiles alternate between ramp 5 and ramp 3
    // in a checkerboard.
    if (u % 32 == 0 || v % 32 == 0)
        return Ramp(3, 6);
    return (((u / 32) + (v / 32)) & 1) ? Ramp(5, 20 + Noise(u, v, 4)) : Ramp(3, 18 + Noise(u, v, 4));
}

uint8_t PanelTexel(int u, int v) { return Ramp(2, 14 + (((u / 4) + (v / 4)) & 1) * 8 + Noise(u, v, 2)); }

uint8_t StripeTexel(int u, int v) { return Ramp(1, 16 + (((u + v) / 8) & 1) * 9 + Noise(u, v, 3)); }

uint8_t SlabTexel(int u, int v) { return Ramp(6, 14 + ((((u / 16) ^ (v / 16)) & 1) * 10) + Noise(u, v, 3)); }

// Bars three texels wide every eight; the holes are texel 0 (keyed).
uint8_t GrateTexel(int u, int v)
{
    if (u % 8 < 3 || v % 8 < 3)
        return Ramp(4, 20 + (u + v) % 6);
    return 0;
}

// A bright disc on a keyed background.
uint8_t OrbTexel(int u, int v)
{
    // The centre is at 15.5, the middle of a 32-texel texture. The step falls from 30 at the
    // centre to 30-(int)(14.9*1.5)=8 near the rim.
    const float du = (float)u - 15.5f, dv = (float)v - 15.5f;
    const float d = std::sqrt(du * du + dv * dv);
    if (d >= 15.0f)
        return 0;
    return Ramp(6, 30 - (int)(d * 1.5f));
}

uint8_t CrateTexel(int u, int v)
{
    // A 3-texel border plus the two diagonals (u==v and u+v==31) draws an X across the 32-texel
    // crate face.
    if (u < 3 || v < 3 || u > 28 || v > 28 || u == v || u + v == 31)
        return Ramp(4, 16 + Noise(u, v, 4));
    return Ramp(5, 8 + Noise(u, v, 6));
}

uint8_t ChainTexel(int u, int v) { return Ramp(1, 10 + ((u / 8 + v / 8) & 1) * 12 + Noise(u, v, 3)); }

uint8_t HeldTexel(int u, int v) { return Ramp(7, 8 + (u * 2 + v) % 20); }

// Builds a type-2 material with one cel, whose flags are 8 and whose colour is texel (0,0), and
// one texture; keyed sets texture flag 1. The levels halve in size, so size 64 with 4 mips stores
// 64², 32², 16² and 8² texels, one level after another.
genMaterialSpec TexturedMaterial(int size, int numMips, bool keyed, genSceneTexelFn fn)
{
    genMaterialSpec spec;
    spec.type = 2;
    genMaterialCel cel;
    cel.flags = 8;
    cel.color = fn(0, 0);
    spec.cels.push_back(cel);
    genMaterialTexture tex;
    tex.width = tex.height = size;
    tex.numMips = numMips;
    tex.flags = keyed ? 1 : 0;
    // Each level samples the pattern at its texel's top-left corner of level 0.
    for (int mip = 0; mip < numMips; mip++)
        for (int v = 0; v < (size >> mip); v++)
            for (int u = 0; u < (size >> mip); u++)
                tex.texels.push_back(fn(u << mip, v << mip));
    spec.textures.push_back(tex);
    return spec;
}

struct MaterialDef {
    const char* name;
    int size;
    int numMips;
    bool keyed;
    genSceneTexelFn fn;
};

// The order of these indices must match kMaterials. BuildWorld's face materials, SceneMaterial and
// QueueWorld all index s->materials by position.
enum { MAT_BRICK, MAT_TILE, MAT_PANEL, MAT_STRIPE, MAT_SLAB, MAT_GRATE, MAT_ORB, MAT_CRATE, MAT_CHAIN, MAT_HELD };

const MaterialDef kMaterials[] = {
    {"brick.mat", 64, 4, false, BrickTexel}, {"tile.mat", 64, 4, false, TileTexel},
    {"panel.mat", 32, 3, false, PanelTexel}, {"stripe.mat", 64, 4, false, StripeTexel},
    {"slab.mat", 64, 4, false, SlabTexel},   {"grate.mat", 32, 2, true, GrateTexel},
    {"orb.mat", 32, 1, true, OrbTexel},      {"crate.mat", 32, 2, false, CrateTexel},
    {"chain.mat", 32, 2, false, ChainTexel}, {"held.mat", 32, 1, false, HeldTexel},
};

// ---- World polygons -------------------------------------------------------
const float kTexelsPerUnit = 32.0f;
const float kTexBase = 256.0f; // keeps every texture coordinate positive

struct LightSpot {
    rendVector3 at;
    float reach;
};
// Each room has one spot. Poly fades corner intensities from it, and PlaceThings puts the two
// camera lights at the same points.
const LightSpot kRoomLights[2] = {{{1.0f, 3.0f, 2.0f}, 11.0f}, {{0.5f, 13.0f, 1.5f}, 9.0f}};

rendVector3 Sub(rendVector3 a, rendVector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(rendVector3 a, rendVector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
rendVector3 Unit(rendVector3 a)
{
    const float n = std::sqrt(Dot(a, a));
    return {a.x / n, a.y / n, a.z / n};
}

// A flat convex polygon seen from the side its normal points to (corners
// counter-clockwise from there). Texture u runs along uDir and v against
// vDir, both measured in the plane from the world origin so that pieces of
// one wall join seamlessly. Walls that meet share their corners: a corner
// in the middle of a neighbour's side would open a crack along it.
genSceneFace Poly(std::initializer_list<rendVector3> corners, rendVector3 uDir, rendVector3 vDir, int material,
                  int lighting, int texture, int part, int lightIndex, float faceLight = 0.0f)
{
    // The face is zero-initialised. Corners beyond GENSCENE_MAX_CORNERS are dropped.
    genSceneFace f{};
    for (const rendVector3& c : corners)
        if (f.numCorners < GENSCENE_MAX_CORNERS)
            f.corners[f.numCorners++] = c;
    // Newell's sum: the normal of the whole outline, whatever corners line up.
    rendVector3 n = {0, 0, 0};
    // For example, room A's floor, listed counter-clockwise from above, gives a positive z sum and
    // so an upward normal pointing into the room.
    for (int i = 0; i < f.numCorners; i++) {
        const rendVector3 a = f.corners[i], b = f.corners[(i + 1) % f.numCorners];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    f.normal = Unit(n);
    const LightSpot& spot = kRoomLights[lightIndex];
    // Intensity is 0.4 + 0.6*max(0, 1 - distance/reach). For example, corner (-4,-3,-1.5) against
    // spot 0 at (1,3,2): the distance is √73.25 ≈ 8.56, t ≈ 0.222, and the intensity ≈ 0.533.
    for (int i = 0; i < f.numCorners; i++) {
        // u grows along uDir and v shrinks along vDir, both at 32 texels per world unit, offset by
        // 256.
        f.tex[i].x = kTexBase + Dot(f.corners[i], uDir) * kTexelsPerUnit;
        f.tex[i].y = kTexBase - Dot(f.corners[i], vDir) * kTexelsPerUnit;
        const rendVector3 d = Sub(f.corners[i], spot.at);
        const float t = 1.0f - std::sqrt(Dot(d, d)) / spot.reach;
        f.intensities[i] = 0.4f + 0.6f * (t > 0.0f ? t : 0.0f);
    }
    f.material = material;
    f.lightingMode = lighting;
    f.textureMode = texture;
    f.faceLight = faceLight;
    f.part = part;
    return f;
}

// Room A (x -4..4, y -3..8, z -1.5..2.5) holds the eye; its far wall has an
// opening x -1.5..1.5, z -1.5..1.2 closed by the grating; room B (x -3..3,
// y 8..16, z -1.5..2) lies beyond it, its floor reaching a little under the
// wall so that no gap shows below the grating.
void BuildWorld(std::vector<genSceneFace>* faces)
{
    // Every face is tagged with one of these part bits. QueueWorld and ProjectedRect select faces
    // by that tag.
    const int A = GENSCENE_NEAR_ROOM, B = GENSCENE_FAR_ROOM, P = GENSCENE_PORTAL;
    const rendVector3 X = {1, 0, 0}, Y = {0, 1, 0}, Z = {0, 0, 1}, nX = {-1, 0, 0}, nY = {0, -1, 0};
    const float lo = -1.5f, hi = 2.5f, gate = 1.2f;
    auto& f = *faces;
    // The floor has six corners, including the opening's two at y=8, so its far edge shares
    // corners with both far-wall pieces and the grating.
    f.push_back(Poly({{-4, -3, lo}, {4, -3, lo}, {4, 8, lo}, {1.5f, 8, lo}, {-1.5f, 8, lo}, {-4, 8, lo}}, X, nY,
                     MAT_TILE, 3, 1, A, 0)); // floor
    f.push_back(Poly({{-4, 8, hi}, {-1.5f, 8, hi}, {1.5f, 8, hi}, {4, 8, hi}, {4, -3, hi}, {-4, -3, hi}}, X, Y,
                     MAT_PANEL, 1, 0, A, 0, 0.55f)); // ceiling
    f.push_back(Poly({{-4, -3, lo}, {-4, 8, lo}, {-4, 8, hi}, {-4, -3, hi}}, Y, Z, MAT_BRICK, 3, 1, A, 0)); // left
    f.push_back(Poly({{4, 8, lo}, {4, -3, lo}, {4, -3, hi}, {4, 8, hi}}, nY, Z, MAT_BRICK, 3, 1, A, 0));   // right
    f.push_back(Poly({{4, -3, lo}, {-4, -3, lo}, {-4, -3, hi}, {4, -3, hi}}, nX, Z, MAT_BRICK, 3, 1, A, 0)); // behind
    // The corner at gate height matches a corner of the lintel and of the grating along the
    // opening's side.
    f.push_back(Poly({{-4, 8, lo}, {-1.5f, 8, lo}, {-1.5f, 8, gate}, {-1.5f, 8, hi}, {-4, 8, hi}}, X, Z, MAT_BRICK, 3,
                     1, A, 0)); // far wall, left of the opening
    f.push_back(Poly({{1.5f, 8, lo}, {4, 8, lo}, {4, 8, hi}, {1.5f, 8, hi}, {1.5f, 8, gate}}, X, Z, MAT_BRICK, 3, 1,
                     A, 0)); // far wall, right of the opening
    f.push_back(Poly({{-1.5f, 8, gate}, {1.5f, 8, gate}, {1.5f, 8, hi}, {-1.5f, 8, hi}}, X, Z, MAT_BRICK, 1, 0, A, 0,
                     0.7f)); // lintel
    f.push_back(Poly({{-1.5f, 8, lo}, {1.5f, 8, lo}, {1.5f, 8, gate}, {-1.5f, 8, gate}}, X, Z, MAT_GRATE, 1, 1, P, 0,
                     0.85f)); // grating
    f.push_back(Poly({{-3, 7.9f, lo}, {3, 7.9f, lo}, {3, 16, lo}, {-3, 16, lo}}, X, nY, MAT_SLAB, 3, 1, B, 1)); // floor
    f.push_back(Poly({{-3, 16, 2}, {3, 16, 2}, {3, 8, 2}, {-3, 8, 2}}, X, Y, MAT_PANEL, 1, 1, B, 1, 0.5f)); // ceiling
    f.push_back(Poly({{-3, 8, lo}, {-3, 16, lo}, {-3, 16, 2}, {-3, 8, 2}}, Y, Z, MAT_STRIPE, 3, 1, B, 1));   // left
    f.push_back(Poly({{3, 16, lo}, {3, 8, lo}, {3, 8, 2}, {3, 16, 2}}, nY, Z, MAT_STRIPE, 3, 1, B, 1));     // right
    f.push_back(Poly({{-3, 16, lo}, {3, 16, lo}, {3, 16, 2}, {-3, 16, 2}}, X, Z, MAT_STRIPE, 3, 0, B, 1));   // back
}

// ---- Loading --------------------------------------------------------------
genScene* gLoading = nullptr;

// The load hook is active while models and the sprite load. It resolves a material name to the
// scene's already loaded material at the same kMaterials position. It returns null outside
// LoadResources (gLoading unset), for a null name, or for an unknown name. The two integer
// arguments are ignored.
rendMaterial* SceneMaterial(const char* name, int, int)
{
    if (!gLoading || !name)
        return nullptr;
    for (size_t i = 0; i < std::size(kMaterials); i++)
        if (i < gLoading->materials.size() && strcmp(name, kMaterials[i].name) == 0)
            return gLoading->materials[i];
    return nullptr;
}

// The model's own storage goes back through the platform hook table's free.
void FreeModel(rendModel* model)
{
    // The materials belong to the scene, not to the model.
    rendModel_FreeContentsKeepMaterials(model);
    stdPlatform_pHS->free(model);
}

// Loads resources in order: colormap, then materials with the load hook cleared, stored in
// kMaterials order. Next, SceneMaterial is installed so model and sprite material names resolve to
// those materials, and then the models and sprite load. The hook that was in place before is
// restored on every path after the materials.
bool LoadResources(genScene* s)
{
    const std::string dir = "scene\\";
    // The colormap is built from the demo palette into a memory file, then read back through the
    // renderer's own reader.
    genText_MemPut(dir + "scene.cmp", [] {
        const genBytes b = genColormap_Build(genColormap_FromPalette(genColormap_DemoPalette(), 0));
        return std::string(b.begin(), b.end());
    }());
    if (!rendColormap_Read((dir + "scene.cmp").c_str(), &s->colormap))
        return false;
    // This tells genScene_Free that the colormap contents must be freed.
    s->colormapLoaded = true;

    rendMaterial_LoadHook previous = rendMaterial_SetLoadHook(nullptr);
    bool ok = true;
    for (const MaterialDef& def : kMaterials) {
        const genBytes b = genMaterial_Build(TexturedMaterial(def.size, def.numMips, def.keyed, def.fn));
        genText_MemPut(dir + def.name, std::string(b.begin(), b.end()));
        rendMaterial* m = rendMaterial_Load((dir + def.name).c_str(), 0, 0);
        // On a failed material, loading stops. Materials already loaded stay in s->materials, and
        // genScene_Load frees them.
        if (!m) {
            ok = false;
            break;
        }
        s->materials.push_back(m);
    }
    if (ok) {
        gLoading = s;
        rendMaterial_SetLoadHook(SceneMaterial);
        // The vector order is crate 0, chain 1, block 2, held 3. PlaceThings picks models by these
        // indices.
        const std::pair<const char*, genModelSpec> models[] = {
            {"crate.3do", genModel_Cube("crate.mat", 0.6f)},
            {"chain.3do", genModel_ThreeNode("chain.mat")},
            {"block.3do", genModel_Cube("crate.mat", 0.45f)},
            {"held.3do", genModel_Cube("held.mat", 0.12f)},
        };
        for (const auto& [name, spec] : models) {
            genText_MemPut(dir + name, genModel_Text(spec));
            rendModel* m = rendModel_Load((dir + name).c_str());
            if (!m) {
                ok = false;
                break;
            }
            s->models.push_back(m);
        }
        if (ok) {
            const rendVector3 offset = {0.0f, 0.0f, 0.0f};
            s->sprite = rendSprite_New(0, "orb", "orb.mat", 1.2f, 1.2f, 4, 0, 0, 0.0f, &offset);
            ok = s->sprite != nullptr;
        }
        // gLoading is cleared before the old hook returns, so SceneMaterial yields null after the
        // load.
        gLoading = nullptr;
    }
    rendMaterial_SetLoadHook(previous);
    return ok;
}

// Creates a thing showing the model, or the sprite when model is null, and builds its world matrix
// from angles and position. On failure the new thing is freed and out is left untouched.
bool AddThing(rendModel* model, rendSprite* sprite, rendVector3 pos, rendVector3 angles, genSceneThing* out)
{
    rendThing* t = rendThing_New(nullptr);
    if (!t)
        return false;
    if (!(model ? rendThing_SetModel(t, model) : rendThing_SetSprite(t, sprite))) {
        rendThing_Free(t);
        return false;
    }
    out->thing = t;
    rendMatrix_BuildRotateTranslate(&out->world, &angles, &pos);
    return true;
}

bool PlaceThings(genScene* s)
{
    struct Placement {
        int model; // -1: the sprite
        rendVector3 pos, angles;
    };
    // A crate in the near room, a chain of blocks beyond the grating, a block
    // through the grating (half on each side) and the sprite.
    const Placement placements[] = {
        {0, {2.3f, 4.0f, -0.9f}, {0.0f, 30.0f, 0.0f}},
        {1, {-0.9f, 11.0f, -0.6f}, {20.0f, 45.0f, 10.0f}},
        {2, {0.8f, 8.0f, -1.0f}, {0.0f, 40.0f, 0.0f}},
        {-1, {-2.2f, 5.0f, 0.3f}, {0.0f, 0.0f, 0.0f}},
    };
    for (const Placement& p : placements) {
        genSceneThing t{};
        // Index -1 selects the sprite.
        if (!AddThing(p.model >= 0 ? s->models[p.model] : nullptr, s->sprite, p.pos, p.angles, &t))
            return false;
        s->things.push_back(t);
    }
    const rendVector3 heldPos = {0.5f, 0.95f, -0.42f}, heldAngles = {15.0f, 30.0f, 20.0f};
    if (!AddThing(s->models[3], nullptr, heldPos, heldAngles, &s->held))
        return false;
    // heldLocal keeps the held cube's matrix relative to the eye. RenderFrame multiplies it by the
    // eye matrix each frame, so the cube follows the view.
    s->heldLocal = s->held.world;
    // On a failure here, genScene_Load calls genScene_Free, which frees whichever lights were
    // created.
    for (int i = 0; i < 2; i++) {
        s->lights[i] = rendLight_New();
        if (!s->lights[i])
            return false;
        s->lights[i]->intensity = 2.5f;
        s->lightPositions[i] = kRoomLights[i].at;
    }
    return true;
}

// ---- Drawing --------------------------------------------------------------
struct PassMode {
    int spanBuffer;
    int zMode;
    int sortMode;
};
const PassMode kSpanPass = {1, RENDCORE_Z_WRITE, 0};
const PassMode kZBufPass = {0, RENDCORE_Z_TEST_WRITE, 0};
const PassMode kDirectPass = {0, RENDCORE_Z_NONE, RENDCORE_SORT_DEPTH};

void SetPass(const PassMode& m)
{
    rendCore_SetSpanBufferMode(m.spanBuffer);
    rendCore_SetZMode(m.zMode);
    rendCore_SetSortMode(m.sortMode);
}

// Queues one world polygon the way the world renderer does: back faces
// skipped, corners to camera space, clipped against the frustum, projected.
void QueueWorldFace(const genSceneFace& f, rendMaterial* material, const rendVector3& eye,
                    const rendFrustum* frustum)
{
    // The face is dropped when the eye lies on or behind its plane through corner 0.
    if (Dot(f.normal, Sub(eye, f.corners[0])) <= 0.0f)
        return;
    rendCamera* camera = rendCamera_pCurrent;
    rendVector3 cam[GENSCENE_MAX_CORNERS];
    for (int i = 0; i < f.numCorners; i++)
        rendMatrix_TransformPoint(&cam[i], &f.corners[i], &camera->viewMatrix);
    rendDrawFace* df = rendDrawList_NewFace();
    if (!df)
        return;
    static const int idx[GENSCENE_MAX_CORNERS] = {0, 1, 2, 3, 4, 5, 6, 7};
    static rendVector3 clipped[RENDCLIP_MAX_CORNERS];
    int indices[GENSCENE_MAX_CORNERS];
    rendVector2 tex[GENSCENE_MAX_CORNERS];
    float intensities[GENSCENE_MAX_CORNERS];
    memcpy(indices, idx, sizeof(indices));
    memcpy(tex, f.tex, sizeof(tex));
    memcpy(intensities, f.intensities, sizeof(intensities));
    rendPolygon in = {};
    in.numVertices = (unsigned int)f.numCorners;
    in.aVertIdx = indices;
    in.aTexIdx = indices;
    in.aVertices = cam;
    in.aTexVertices = tex;
    in.aIntensities = intensities;
    rendPolygon out = {};
    out.aVertices = clipped;
    // Clipped texture coordinates, intensities and colours go straight into the draw face's
    // arrays. Clipped positions go to clipped, and are then projected into df->aVertices.
    out.aTexVertices = df->aTexVertices;
    out.aIntensities = df->aIntensities;
    out.aRed = df->aRed;
    out.aGreen = df->aGreen;
    out.aBlue = df->aBlue;
    const rendVector2 noOffset = {0.0f, 0.0f};
    rendPrim3D_ClipFace(frustum, 4, f.lightingMode, f.textureMode, &in, &out, &noOffset);
    // If fewer than three corners survive, the face lies outside the frustum. The face taken from
    // the list is then never added.
    if (out.numVertices < 3)
        return;
    camera->projectList(df->aVertices, clipped, out.numVertices);
    df->numVertices = out.numVertices;
    df->geometryMode = 4;
    df->lightingMode = f.lightingMode;
    df->textureMode = f.textureMode;
    df->type = 0;
    df->drawFunc = nullptr;
    df->spanSetupFunc = nullptr;
    // Ambient light is added only when RENDCORE_AMBIENT_EXTRA is set, which RenderFrame does.
    df->extraLight = (rendCore_flags & RENDCORE_AMBIENT_EXTRA) ? camera->ambientLight : 0.0f;
    df->light = 0.0f;
    df->faceLight = f.faceLight;
    df->material = material;
    df->celNum = 0;
    df->winding = 0;
    // Only faces with lighting mode 3 carry their per-corner intensities into the pool.
    int mask = RENDDRAWLIST_POOL_VERTICES | RENDDRAWLIST_POOL_TEXVERTICES;
    if (f.lightingMode == 3)
        mask |= RENDDRAWLIST_POOL_INTENSITIES;
    rendDrawList_AddFace(0, out.numVertices, mask);
}

void QueueWorld(genScene* s, int part, const rendVector3& eye, const rendFrustum* frustum)
{
    for (const genSceneFace& f : s->faces)
        if (f.part == part)
            QueueWorldFace(f, s->materials[(size_t)f.material], eye, frustum);
}

// Computes the screen box of the first portal face, with floor and ceil applied, clamped to the
// canvas clip rectangle. Returns false when that face points away from the eye, a corner is at or
// nearer than the near plane, the box is empty after clamping, or no portal face exists.
bool ProjectedRect(const genScene* s, const rendCamera* camera, const rendVector3& eye, int* x0, int* y0, int* x1,
                   int* y1)
{
    for (const genSceneFace& f : s->faces) {
        if (f.part != GENSCENE_PORTAL)
            continue;
        if (Dot(f.normal, Sub(eye, f.corners[0])) <= 0.0f)
            return false;
        float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
        for (int i = 0; i < f.numCorners; i++) {
            rendVector3 c, p;
            rendMatrix_TransformPoint(&c, &f.corners[i], &camera->viewMatrix);
            if (c.y <= camera->frustum->nearDist)
                return false; // the opening reaches the eye: no narrowing
            camera->projectPoint(&p, &c);
            minX = std::fmin(minX, p.x);
            maxX = std::fmax(maxX, p.x);
            minY = std::fmin(minY, p.y);
            maxY = std::fmax(maxY, p.y);
        }
        const rendCanvas* cv = camera->canvas;
        *x0 = std::max(cv->clipX0, (int)std::floor(minX));
        *y0 = std::max(cv->clipY0, (int)std::floor(minY));
        *x1 = std::min(cv->clipX1, (int)std::ceil(maxX));
        *y1 = std::min(cv->clipY1, (int)std::ceil(maxY));
        // For example, a grating projected wholly left of the canvas clamps x1 below x0, so the
        // result is false.
        return *x0 <= *x1 && *y0 <= *y1;
    }
    return false;
}

// Makes the target camera current, sets its eye from the view, gives it ambient 0.12, and replaces
// its lights with the scene's two at their fixed positions.
void SetView(genScene* s, genSceneTarget* t, const genSceneView& view, rendMatrix34* eyeMatrix)
{
    rendCamera_SetCurrent(t->camera);
    rendMatrix_BuildRotateTranslate(eyeMatrix, &view.angles, &view.eye);
    rendCamera_SetEyeMatrix(eyeMatrix);
    rendCamera_SetAmbientLight(t->camera, 0.12f);
    rendCamera_ClearLights(t->camera);
    for (int i = 0; i < 2; i++)
        if (s->lights[i])
            rendCamera_AddLight(t->camera, s->lights[i], &s->lightPositions[i]);
}

} // namespace

// Two viewpoints. Each golden file takes its name from the view.
const std::vector<genSceneView>& genScene_Views()
{
    static const std::vector<genSceneView> kViews = {
        {"hall", {-0.6f, -1.8f, 0.2f}, {-4.0f, -8.0f, 0.0f}},
        {"grating", {2.2f, 3.6f, -0.3f}, {2.0f, 28.0f, 3.0f}},
    };
    return kViews;
}

// Saves the hook table, points its file slots at the memory files, loads, and restores the table
// whether or not loading worked. On any failure everything loaded so far is freed. Faces are built
// last, only on success.
bool genScene_Load(genScene* scene)
{
    if (!stdPlatform_pHS)
        return false;
    // The readers open files through the hook table: point its file slots at
    // the memory files for the time of the load.
    const stdPlatformHooks saved = *stdPlatform_pHS;
    genText_MemInstall(stdPlatform_pHS);
    const bool ok = LoadResources(scene);
    *stdPlatform_pHS = saved;
    if (!ok || !PlaceThings(scene)) {
        genScene_Free(scene);
        return false;
    }
    BuildWorld(&scene->faces);
    return true;
}

// Releases things, lights, sprite, models and then materials, since the models do not own their
// materials. The renderer's current and palette colormaps are cleared when they point at this
// scene's colormap, before it is freed.
void genScene_Free(genScene* scene)
{
    for (genSceneThing& t : scene->things)
        rendThing_Free(t.thing);
    scene->things.clear();
    if (scene->held.thing)
        rendThing_Free(scene->held.thing);
    scene->held = {};
    for (rendLight*& l : scene->lights) {
        if (l)
            rendLight_Free(l);
        l = nullptr;
    }
    rendSprite_Free(scene->sprite);
    scene->sprite = nullptr;
    for (rendModel* m : scene->models)
        FreeModel(m);
    scene->models.clear();
    for (rendMaterial* m : scene->materials)
        rendMaterial_Free(m);
    scene->materials.clear();
    if (scene->colormapLoaded) {
        if (rendColormap_pCurrent == &scene->colormap)
            rendColormap_pCurrent = nullptr;
        if (rendColormap_pPalette == &scene->colormap)
            rendColormap_pPalette = nullptr;
        rendColormap_FreeContents(&scene->colormap);
    }
    scene->colormapLoaded = false;
    scene->faces.clear();
}

// The colour buffer is indexed 8-bit or RGB565. The z buffer always uses the RGB565 format. Each
// later step runs only if the earlier ones succeeded, and any failure frees whatever was made.
bool genScene_NewTarget(genSceneTarget* t, int width, int height, int bpp)
{
    *t = {};
    stdVBufferFormat format = {};
    format.width = width;
    format.height = height;
    format.colorFormat = bpp == 8 ? stdColor_cfIndexed8 : stdColor_cfRGB565;
    t->color = stdDisplay_VBufferNew(&format, 0, 0, nullptr);
    format.colorFormat = stdColor_cfRGB565;
    t->zBuffer = stdDisplay_VBufferNew(&format, 0, 0, nullptr);
    if (t->color && t->zBuffer)
        t->canvas = rendCanvas_New(RENDCANVAS_CLEAR_Z, t->color, t->zBuffer, 0, 0, 0, 0, 6);
    if (t->canvas)
        t->camera = rendCamera_New(90.0f, 0, 0.2f, 100.0f, 1.0f);
    if (!t->camera) {
        genScene_FreeTarget(t);
        return false;
    }
    rendCamera_SetCanvas(t->camera, t->canvas);
    return true;
}

// The current camera is cleared first when it is this target's camera.
void genScene_FreeTarget(genSceneTarget* t)
{
    if (t->camera) {
        if (rendCamera_pCurrent == t->camera)
            rendCamera_pCurrent = nullptr;
        rendCamera_Free(t->camera);
    }
    rendCanvas_Free(t->canvas);
    if (t->color)
        stdDisplay_VBufferFree(t->color);
    if (t->zBuffer)
        stdDisplay_VBufferFree(t->zBuffer);
    *t = {};
}

// Temporarily makes the target camera current with the view's eye, then restores the previous
// current camera. The target camera keeps the new eye matrix.
bool genScene_PortalRect(const genScene* scene, const genSceneTarget* target, const genSceneView& view, int* x0,
                         int* y0, int* x1, int* y1)
{
    rendCamera* previous = rendCamera_pCurrent;
    rendMatrix34 eye;
    rendCamera_SetCurrent(target->camera);
    rendMatrix_BuildRotateTranslate(&eye, &view.angles, &view.eye);
    rendCamera_SetEyeMatrix(&eye);
    const bool ok = ProjectedRect(scene, target->camera, view.eye, x0, y0, x1, y1);
    rendCamera_pCurrent = previous;
    return ok;
}

// Chooses one pass mode per layer. By default (combined), the world uses the span buffer, things
// are z-buffered and the held cube is depth-sorted without z. SPANBUF puts all layers on the span
// buffer, ZBUF puts them all on z test-and-write, and DIRECT puts them all on depth sorting.
void genScene_RenderFrame(genScene* s, genSceneTarget* t, const genSceneView& view, int path, int parts,
                          uint32_t background)
{
    const PassMode* world = &kSpanPass;
    const PassMode* things = &kZBufPass;
    const PassMode* held = &kDirectPass;
    if (path == GENSCENE_PATH_SPANBUF)
        things = held = &kSpanPass;
    else if (path == GENSCENE_PATH_ZBUF)
        world = things = held = &kZBufPass;
    else if (path == GENSCENE_PATH_DIRECT)
        world = things = held = &kDirectPass;

    stdDisplay_VBufferFill(t->color, background, nullptr);
    rendColormap_SetCurrent(&s->colormap);
    rendColormap_SetPaletteColormap(&s->colormap);
    rendCore_SetFlags(RENDCORE_BACKFACE_CULL | RENDCORE_AMBIENT_EXTRA | RENDCORE_CLEAR_ZBUFFER);
    static const float kMipDistances[4] = {5.0f, 10.0f, 18.0f, 40.0f};
    rendCore_SetMipmapDistances(kMipDistances);
    rendCamera_SetMipScale(1.0f);
    rendMatrix34 eye;
    SetView(s, t, view, &eye);
    rendDrawList_Reset();
    rendCore_StartFrame();

    // World: the room beyond the grating first, seen only through the
    // opening's screen box, then the room around the eye with the grating,
    // whose holes leave the far room showing.
    SetPass(*world);
    int x0, y0, x1, y1;
    rendFrustum portalFrustum{};
    // The far room is drawn only when requested, when the portal box is non-empty and when its
    // narrowed frustum builds. It is flushed before the near room and grating are queued.
    if ((parts & GENSCENE_FAR_ROOM) && ProjectedRect(s, t->camera, view.eye, &x0, &y0, &x1, &y1) &&
        rendCamera_BuildRectFrustum(t->camera, &portalFrustum, x0, y0, x1, y1)) {
        QueueWorld(s, GENSCENE_FAR_ROOM, view.eye, &portalFrustum);
        rendDrawList_Flush();
    }
    if (parts & GENSCENE_NEAR_ROOM)
        QueueWorld(s, GENSCENE_NEAR_ROOM, view.eye, t->camera->frustum);
    if (parts & GENSCENE_PORTAL)
        QueueWorld(s, GENSCENE_PORTAL, view.eye, t->camera->frustum);
    rendDrawList_Flush();

    SetPass(*things);
    if (parts & GENSCENE_THINGS)
        for (genSceneThing& th : s->things)
            rendThing_Draw(th.thing, &th.world);
    rendDrawList_Flush();

    SetPass(*held);
    if (parts & GENSCENE_HELD) {
        rendMatrix_Multiply(&s->held.world, &eye, &s->heldLocal);
        rendThing_Draw(s->held.thing, &s->held.world);
    }
    rendCore_EndFrame();

    // The pass settings are left at span buffer off, no z and no sorting after the frame.
    SetPass({0, RENDCORE_Z_NONE, 0});
}

// ---- Golden images --------------------------------------------------------
namespace {
// The image file holds this magic, a version, width, height and bpp as 32-bit values, then the
// pixels.
const uint8_t kImageMagic[4] = {'V', 'K', 'F', 'R'};
const uint32_t kImageVersion = 1;
} // namespace

genSceneImage genScene_Capture(const tVBuffer* buffer)
{
    genSceneImage img;
    img.width = buffer->format.width;
    img.height = buffer->format.height;
    // Any colour format whose bpp is not 8 is captured as 16-bit.
    img.bpp = buffer->format.colorFormat.bpp == 8 ? 8 : 16;
    // Only width*bytes of each row are copied, leaving out the buffer's pitch padding.
    const size_t rowBytes = (size_t)img.width * (size_t)(img.bpp / 8);
    img.pixels.resize(rowBytes * (size_t)img.height);
    for (int y = 0; y < img.height; y++)
        memcpy(&img.pixels[(size_t)y * rowBytes], buffer->pixels + (size_t)y * (size_t)buffer->format.pitch, rowBytes);
    return img;
}

genBytes genScene_EncodeImage(const genSceneImage& img)
{
    stdByteWriter w;
    w.Bytes(kImageMagic, 4);
    w.U32(kImageVersion);
    w.U32((uint32_t)img.width);
    w.U32((uint32_t)img.height);
    w.U32((uint32_t)img.bpp);
    if (img.bpp == 8) {
        w.Bytes(img.pixels.data(), img.pixels.size());
    } else {
        // The pixels are host words: written one by one, low byte first.
        for (size_t i = 0; i + 1 < img.pixels.size(); i += 2) {
            uint16_t p;
            memcpy(&p, &img.pixels[i], 2);
            w.U16(p);
        }
    }
    return w.bytes;
}

bool genScene_DecodeImage(const genBytes& bytes, genSceneImage* out)
{
    stdByteReader r(bytes.data(), bytes.size());
    uint8_t magic[4];
    r.Bytes(magic, 4);
    const uint32_t version = r.U32(), width = r.U32(), height = r.U32(), bpp = r.U32();
    if (!r.Ok() || memcmp(magic, kImageMagic, 4) != 0 || version != kImageVersion || (bpp != 8 && bpp != 16) ||
        width == 0 || height == 0 || width > 4096 || height > 4096)
        return false;
    const size_t count = (size_t)width * height;
    // The pixel data must be exactly the expected size. For example, 320×200 at 16 bpp needs
    // exactly 128000 remaining bytes, and anything else is refused.
    if (r.Remaining() != count * (bpp / 8))
        return false;
    out->width = (int)width;
    out->height = (int)height;
    out->bpp = (int)bpp;
    out->pixels.resize(count * (bpp / 8));
    if (bpp == 8)
        return r.Bytes(out->pixels.data(), count);
    for (size_t i = 0; i < count; i++) {
        const uint16_t p = r.U16();
        memcpy(&out->pixels[2 * i], &p, 2);
    }
    return r.Ok();
}

std::string genScene_GoldenName(const genSceneView& view, int bpp)
{
    // For example, view "hall" at 16 bpp gives frame_hall_16.vkf.
    return std::string("frame_") + view.name + "_" + std::to_string(bpp) + ".vkf";
}

// Starts the core with default hooks only when none are installed, and the render core only when
// it has no platform. Then it loads the scene and renders every view with the combined path at 8
// and 16 bpp. A failed file write is reported and the loop goes on. A failed target stops the
// remaining depths. The scene is always freed once it has loaded.
bool genScene_WriteGoldens(const std::string& folder)
{
    static stdPlatformHooks hooks;
    if (!stdPlatform_pHS) {
        stdCore_InitDefaultHooks(&hooks);
        stdCore_Startup(&hooks);
    }
    if (!rendCore_pPlatform)
        rendCore_Startup(stdPlatform_pHS);
    rendCore_Open(0);
    genScene scene;
    if (!genScene_Load(&scene)) {
        fprintf(stderr, "vkgen: the scene did not load\n");
        return false;
    }
    bool ok = true;
    for (int bpp : {8, 16}) {
        genSceneTarget target;
        if (!genScene_NewTarget(&target, GENSCENE_GOLDEN_WIDTH, GENSCENE_GOLDEN_HEIGHT, bpp)) {
            ok = false;
            break;
        }
        for (const genSceneView& view : genScene_Views()) {
            genScene_RenderFrame(&scene, &target, view, GENSCENE_PATH_COMBINED);
            const std::string path = folder + "/" + genScene_GoldenName(view, bpp);
            if (!genCore_WriteFile(path, genScene_EncodeImage(genScene_Capture(target.color)))) {
                fprintf(stderr, "vkgen: cannot write %s\n", path.c_str());
                ok = false;
            }
        }
        genScene_FreeTarget(&target);
    }
    genScene_Free(&scene);
    return ok;
}

static genRegistrar genScene_goldens("goldens", "frames", 0, genScene_WriteGoldens);
