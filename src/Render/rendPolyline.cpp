// Polylines: set-up from explicit parameters and drawing as a tapered
// camera-facing beam with a square cap at each end.
#include "Render/rendPolyline.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "General/stdCore.h"
#include "General/stdMath.h"
#include "Render/rendCamera.h"
#include "Render/rendClip.h"
#include "Render/rendCore.h"
#include "Render/rendDrawList.h"
#include "Render/rendMaterial.h"
#include "Render/rendPrim3D.h"
#include "Render/rendSprite.h"
#include "Render/rendThing.h"

namespace {

// Four zero intensities, one per corner; per-vertex lighting in rendPrim3D_ClipFace reads these
// for corners 0 to 3 rather than a null array.
float rendPolyline_aNoIntensities[4] = {0.0f, 0.0f, 0.0f, 0.0f};

// Allocates the index list 0, 1, 2, 3. It serves as both a face's vertex and texture indices, so
// corner i of the four passed to a draw reads texture vertex i. Returns null if the allocation
// fails.
int* rendPolyline_NewIndexList()
{
    int* list = static_cast<int*>(stdPlatform_pHS->alloc(sizeof(int) * 4));
    if (list) {
        for (int i = 0; i < 4; i++)
            list[i] = i;
    }
    return list;
}

// Builds one four-corner face with its own material and makes texture data only for geometry mode
// 4. Returns 0 on any failure, leaving whatever it already allocated in the face and *texVertices
// for rendPolyline_FreeFace to release.
int rendPolyline_InitFace(rendFace* face, rendVector2** texVertices, const char* materialName, int geometryMode,
                          int lightingMode, int textureMode, float extraLight)
{
    rendFace_Init(face);
    face->type = 0;
    face->geometryMode = geometryMode;
    face->lightingMode = lightingMode;
    face->textureMode = textureMode;
    face->extraLight = extraLight;
    face->numVertices = 4;
    face->aVertIdx = rendPolyline_NewIndexList();
    if (!face->aVertIdx)
        return 0;
    face->material = materialName ? rendMaterial_Load(materialName, 0, 0) : nullptr;
    if (!face->material)
        return 0;
    if (geometryMode != 4)
        return 1;
    float w, h;
    // The cel's size sets the texture coordinates, so a material without a readable first cel
    // fails the face.
    if (!rendSprite_GetCel0Size(face->material, &w, &h))
        return 0;
    face->aTexIdx = rendPolyline_NewIndexList();
    *texVertices = static_cast<rendVector2*>(stdPlatform_pHS->alloc(sizeof(rendVector2) * 4));
    // Both allocations happen before the check, so a failure of either leaves the other for
    // FreeFace. In the beam, corners 0 and 1 at the tip get v = 0 and corners 2 and 3 at the base
    // get v near h. A 64 by 32 cel gives (63.99, 0), (0, 0), (0, 31.99), (63.99, 31.99), each 0.01
    // short of the cel's width and height.
    if (!face->aTexIdx || !*texVertices)
        return 0;
    (*texVertices)[0] = {w - 0.01f, 0.0f};
    (*texVertices)[1] = {0.0f, 0.0f};
    (*texVertices)[2] = {0.0f, h - 0.01f};
    (*texVertices)[3] = {w - 0.01f, h - 0.01f};
    return 1;
}

// Nulls each pointer after freeing it, so a second call, or FreeContents after a failed Init,
// frees nothing twice. The material is not released here.
void rendPolyline_FreeFace(rendFace* face, rendVector2** texVertices)
{
    if (face->aVertIdx)
        stdPlatform_pHS->free(face->aVertIdx);
    if (face->aTexIdx)
        stdPlatform_pHS->free(face->aTexIdx);
    if (*texVertices)
        stdPlatform_pHS->free(*texVertices);
    face->aVertIdx = nullptr;
    face->aTexIdx = nullptr;
    *texVertices = nullptr;
}

// A camera-facing square about centre at the given depth.
void rendPolyline_Square(rendVector3* corners, const rendVector3* centre, float half, float depth)
{
    // Camera-space y is depth here, so x and z span the screen. Corners run (-,-), (+,-), (+,+),
    // (-,+), and half is the distance from the centre to each side: centre x 5 with half 2 spans x
    // 3 to 7.
    corners[0] = {centre->x - half, depth, centre->z - half};
    corners[1] = {centre->x + half, depth, centre->z - half};
    corners[2] = {centre->x + half, depth, centre->z + half};
    corners[3] = {centre->x - half, depth, centre->z + half};
}

// Starts from a zeroed polygon holding only the texture vertices; rendPolyline_DrawFace fills in
// the other fields it uses.
void rendPolyline_DrawWithTex(rendThing* thing, const rendFace* face, rendVector3* corners, rendVector2* texVertices)
{
    rendPolygon polygon = {};
    polygon.aTexVertices = texVertices;
    rendPolyline_DrawFace(thing, face, corners, &polygon);
}

} // namespace

rendPolyline* rendPolyline_New(const char* name, const char* edgeMaterialName, const char* capMaterialName,
                               float length, float baseWidth, float tipWidth, int geometryMode, int lightingMode,
                               int textureMode, float extraLight)
{
    rendPolyline* polyline = static_cast<rendPolyline*>(stdPlatform_pHS->alloc(sizeof(rendPolyline)));
    if (!polyline)
        return nullptr;
    // Zeroing first lets rendPolyline_Free run after a partial Init: pointers that were never
    // allocated are null and are skipped.
    memset(polyline, 0, sizeof(*polyline));
    if (!rendPolyline_Init(polyline, name, edgeMaterialName, capMaterialName, length, baseWidth, tipWidth,
                           geometryMode, lightingMode, textureMode, extraLight)) {
        rendPolyline_Free(polyline);
        return nullptr;
    }
    return polyline;
}

int rendPolyline_Init(rendPolyline* polyline, const char* name, const char* edgeMaterialName,
                      const char* capMaterialName, float length, float baseWidth, float tipWidth, int geometryMode,
                      int lightingMode, int textureMode, float extraLight)
{
    if (!polyline)
        return 0;
    // A null name leaves the name as it was; a longer one is cut to 31 characters plus the
    // terminator.
    if (name)
        snprintf(polyline->name, sizeof(polyline->name), "%s", name);
    polyline->length = length;
    polyline->baseWidth = baseWidth;
    polyline->tipWidth = tipWidth;
    polyline->geometryMode = geometryMode;
    polyline->lightingMode = lightingMode;
    polyline->textureMode = textureMode;
    if (!rendPolyline_InitFace(&polyline->edgeFace, &polyline->aEdgeTexVertices, edgeMaterialName, geometryMode,
                               lightingMode, textureMode, extraLight))
        return 0;
    return rendPolyline_InitFace(&polyline->capFace, &polyline->aCapTexVertices, capMaterialName, geometryMode,
                                 lightingMode, textureMode, extraLight);
}

void rendPolyline_FreeContents(rendPolyline* polyline)
{
    if (!polyline)
        return;
    rendPolyline_FreeFace(&polyline->edgeFace, &polyline->aEdgeTexVertices);
    rendPolyline_FreeFace(&polyline->capFace, &polyline->aCapTexVertices);
}

void rendPolyline_Free(rendPolyline* polyline)
{
    if (!polyline)
        return;
    rendPolyline_FreeContents(polyline);
    stdPlatform_pHS->free(polyline);
}

// Works in camera space. m takes the thing's local frame to the camera, so b is the thing's origin
// and e the point length along its local y axis. Each end gets a cap square, and then the beam
// joins them as a quad reaching tipWidth either side at the tip and baseWidth either side at the
// base.
int rendPolyline_Draw(rendThing* thing, const rendMatrix34* world)
{
    rendCamera* camera = rendCamera_pCurrent;
    rendPolyline* pl = thing ? thing->polyline : nullptr;
    if (!pl || !camera || !world || !pl->edgeFace.aVertIdx || !pl->capFace.aVertIdx)
        return 0;
    rendMatrix34 m;
    rendMatrix_Multiply(&m, &camera->viewMatrix, world);
    const rendVector3 b = m.pos;
    const rendVector3 tipLocal = {0.0f, pl->length, 0.0f};
    rendVector3 e;
    rendMatrix_TransformPoint(&e, &tipLocal, &m);
    rendVector3 corners[4];
    rendPolyline_Square(corners, &e, pl->tipWidth, e.y + 0.001f);
    rendPolyline_DrawWithTex(thing, &pl->capFace, corners, pl->aCapTexVertices);
    rendPolyline_Square(corners, &b, pl->baseWidth, b.y + 0.001f);
    rendPolyline_DrawWithTex(thing, &pl->capFace, corners, pl->aCapTexVertices);

    const float dx = e.x - b.x, dz = e.z - b.z;
    const float len = std::sqrt(dx * dx + dz * dz);
    // A beam of no length, or one pointing straight along the view axis, has
    // no direction across the screen: only the caps show.
    if (pl->length == 0.0f || len == 0.0f)
        return 1;
    // Turns the beam's frame in the screen plane, with the angle in degrees. With sin a = -dx/len
    // and the 180 reflection when dz < 0, cos a equals dz/len, so (s, c) = (-dx/len, dz/len).
    // Example: dx 0, dz 10 gives a = 0, s 0, c 1, so at(u, v) is (b.x + u, b.z + v) and at(0, len)
    // lands on e.
    float a = stdMath_ArcSin3(-dx / len);
    if (dz < 0.0f)
        a = 180.0f - a;
    float s, c;
    stdMath_SinCos(a, &s, &c);
    const float t = pl->tipWidth, w = pl->baseWidth;
    auto at = [&](float u, float v, float depth) {
        return rendVector3{b.x + u * c - v * s, depth, b.z + u * s + v * c};
    };
    corners[0] = at(t, len, e.y);
    corners[1] = at(-t, len, e.y);
    corners[2] = at(-w, 0.0f, b.y);
    corners[3] = at(w, 0.0f, b.y);
    rendPolyline_DrawWithTex(thing, &pl->edgeFace, corners, pl->aEdgeTexVertices);
    return 1;
}

// Takes a draw-list face first, then clips the four corners against the current camera's frustum.
// It projects the survivors into that face's arrays and commits it with rendDrawList_AddFace.
// Needs rendCamera_pCurrent set and a non-null thing.
int rendPolyline_DrawFace(rendThing* thing, const rendFace* face, rendVector3* corners, rendPolygon* polygon)
{
    rendCamera* camera = rendCamera_pCurrent;
    rendDrawFace* df = rendDrawList_NewFace();
    if (!df)
        return 0;
    int geometry, lighting, texture;
    rendSprite_CapModes(thing, face, &geometry, &lighting, &texture);
    // Geometry 4 gathers texture vertices through aTexIdx, so without both arrays the face drops
    // to geometry 3.
    if (geometry == 4 && (!polygon->aTexVertices || !face->aTexIdx))
        geometry = 3;
    polygon->numVertices = 4;
    polygon->aVertIdx = face->aVertIdx;
    polygon->aTexIdx = face->aTexIdx;
    polygon->aVertices = corners;
    polygon->aIntensities = rendPolyline_aNoIntensities;
    polygon->aCornerIntensities = nullptr;
    // Clipping can add corners, so positions go to a local buffer of RENDCLIP_MAX_CORNERS while
    // texture, intensity and colour results land directly in the draw-list face.
    rendVector3 clipped[RENDCLIP_MAX_CORNERS];
    rendPolygon out = {};
    out.aVertices = clipped;
    out.aTexVertices = df->aTexVertices;
    out.aIntensities = df->aIntensities;
    out.aRed = df->aRed;
    out.aGreen = df->aGreen;
    out.aBlue = df->aBlue;
    rendPrim3D_ClipFace(camera->frustum, geometry, lighting, texture, polygon, &out, &face->texOffset);
    // Fewer than three corners after clipping leaves nothing to draw, and no face is added.
    if (out.numVertices < 3)
        return 0;
    camera->projectList(df->aVertices, clipped, out.numVertices);
    df->numVertices = out.numVertices;
    df->geometryMode = geometry;
    df->lightingMode = lighting;
    df->textureMode = texture;
    df->extraLight = (rendCore_flags & RENDCORE_AMBIENT_EXTRA) ? camera->ambientLight : 0.0f;
    df->light = 0.0f;
    rendSprite_ReduceLighting(df, 0.0f, 0, 0);
    df->celNum = thing->celNum;
    df->type = face->type;
    df->faceLight = face->extraLight;
    df->material = face->material;
    df->winding = 0;
    // Geometry 4 and above pass 3 and the rest pass 1; lighting mode 3 and above also adds
    // RENDDRAWLIST_POOL_INTENSITIES.
    int mask = geometry >= 4 ? 3 : 1;
    if (df->lightingMode >= 3)
        mask |= RENDDRAWLIST_POOL_INTENSITIES;
    return rendDrawList_AddFace(0, out.numVertices, mask);
}
