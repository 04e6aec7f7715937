// Horizon and ceiling sky texture mapping (see drevSky.h).
#include "Engine/drevSky.h"

#include <cmath>

#include "Engine/drevCamera.h"
#include "Engine/drevState.h"
#include "General/stdMath.h"
#include "Render/rendCamera.h"
#include "Render/rendCanvas.h"
#include "Render/rendCore.h"
#include "Render/rendDrawList.h"
#include "Render/rendFace.h"
#include "Render/rendMatrix.h"
#include "Render/rendVector.h"
#include "World/drevWorld.h"

// Open sets the fixed fields and UpdateFrame sets the per-frame ones. The face setups read both,
// so UpdateFrame must run each frame before any sky face is set up.
drevSkyState drevSky_state = {};

namespace {

int drevSky_Min(int a, int b) { return a < b ? a : b; }

// The distance along a ray from below to the ceiling plane (facing down),
// or the longest ray when it does not reach it from below.
float drevSky_RayToCeiling(const rendVector3& from, const rendVector3& dir)
{
    // Height is how far the ceiling lies above the ray's origin. An origin above the ceiling, a
    // ray that is level or pointing down, or a NaN (which fails the negated tests) gets
    // DREVSKY_MAX_RAY. For example, height 50 with dir.z 0.1 gives 500, while dir.z 0.01 gives
    // 5000, which is capped to 1000.
    const float height = drevSky_state.ceilingPoint.z - from.z;
    if (!(height >= 0.0f) || !(dir.z > 0.0f))
        return DREVSKY_MAX_RAY;
    const float t = height / dir.z;
    return t <= DREVSKY_MAX_RAY ? t : DREVSKY_MAX_RAY;
}

} // namespace

int drevSky_Open(float horizonPixelsPerRev, float horizonDistance, float ceilingSkyZ)
{
    drevSky_state.horizonPixelsPerRev = horizonPixelsPerRev;
    // Per-revolution pixels are spread over 360 degrees, so 1024 pixels per revolution gives about
    // 2.84 pixels per degree.
    drevSky_state.horizonPixelsPerDegree = horizonPixelsPerRev * 0.0027777778f;
    drevSky_state.horizonDistance = horizonDistance;
    drevSky_state.ceilingPoint = {0.0f, 0.0f, ceilingSkyZ};
    return 1;
}

void drevSky_Close() {}

void drevSky_UpdateFrame()
{
    const rendCamera* camera = rendCamera_pCurrent;
    const drevCameraRec* eye = drevCamera_pCurrent;
    if (!camera || !eye)
        return;
    // Screen pixels from the canvas centre are scaled by horizonDistance over the focal distance.
    // A zero focal distance gives a scale of 0, which puts every vertex at the scroll origin.
    drevSky_state.horizonScale = camera->focalDist != 0.0f ? drevSky_state.horizonDistance / camera->focalDist : 0.0f;
    stdMath_SinCos(eye->angles.z, &drevSky_state.sinRoll, &drevSky_state.cosRoll);
    // Yaw scrolls U and pitch scrolls V, each by degrees times pixels per degree.
    drevSky_state.horizonStartU = -(eye->angles.y * drevSky_state.horizonPixelsPerDegree);
    drevSky_state.horizonStartV = -(eye->angles.x * drevSky_state.horizonPixelsPerDegree);
}

void drevSky_SetupHorizonFace(rendDrawFace* face, const rendFace* surfaceFace, int numVertices)
{
    const rendCamera* camera = rendCamera_pCurrent;
    const drevWorldRec* world = drevMain_pCurrentWorld;
    // Geometry mode is capped at 4, and lighting and texture modes at 0.
    face->geometryMode = drevSky_Min(rendCore_maxGeometryMode, 4);
    face->lightingMode = drevSky_Min(rendCore_maxLightingMode, 0);
    face->textureMode = drevSky_Min(rendCore_maxTextureMode, 0);
    const drevSkyState& s = drevSky_state;
    const rendVector2 offset = world ? world->horizonSkyOffset : rendVector2{0.0f, 0.0f};
    for (int i = 0; i < numVertices; i++) {
        rendVector3& p = face->aVertices[i];
        // Every vertex is given the far plane's depth.
        p.z = camera->frustum->farDist;
        const float dx = (p.x - camera->canvas->centerX) * s.horizonScale;
        const float dy = (p.y - camera->canvas->centerY) * s.horizonScale;
        rendVector2& t = face->aTexVertices[i];
        // The vertex's offset from the screen centre is rotated by the camera roll. It is then
        // shifted by the yaw and pitch scroll, the world's horizon offset and the surface's
        // texture offset.
        t.x = dx * s.cosRoll - dy * s.sinRoll + s.horizonStartU + offset.x + surfaceFace->texOffset.x;
        t.y = dx * s.sinRoll + dy * s.cosRoll + s.horizonStartV + offset.y + surfaceFace->texOffset.y;
    }
}

void drevSky_SetupCeilingFace(rendDrawFace* face, const rendFace* surfaceFace, const rendVector3* cameraVertices,
                              int numVertices)
{
    const rendCamera* camera = rendCamera_pCurrent;
    const drevWorldRec* world = drevMain_pCurrentWorld;
    face->geometryMode = drevSky_Min(rendCore_maxGeometryMode, 4);
    face->lightingMode = drevSky_Min(rendCore_maxLightingMode, 0);
    const rendVector2 offset = world ? world->ceilingSkyOffset : rendVector2{0.0f, 0.0f};
    // Each vertex is taken back to world space by the eye matrix, and the ray from the eye through
    // it is cast to the ceiling plane. The hit's x and y, times 16 texels, give the texture
    // vertex; for example, hit.x 2.5 becomes 40 before offsets. The hit's camera depth replaces
    // the vertex depth.
    const rendVector3 eye = rendCamera_eyeMatrix.pos;
    for (int i = 0; i < numVertices; i++) {
        rendVector3 p;
        rendMatrix_TransformPoint(&p, &cameraVertices[i], &rendCamera_eyeMatrix);
        rendVector3 dir = {p.x - eye.x, p.y - eye.y, p.z - eye.z};
        const float len = sqrtf(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
        // A zero-length direction stays zero. The ray then gets the longest length, and the hit
        // lands on the eye itself.
        if (len > 0.0f)
            dir = {dir.x / len, dir.y / len, dir.z / len};
        const float t = drevSky_RayToCeiling(eye, dir);
        const rendVector3 hit = {eye.x + dir.x * t, eye.y + dir.y * t, eye.z + dir.z * t};
        face->aTexVertices[i].x = hit.x * DREVSKY_CEILING_TEXELS + offset.x + surfaceFace->texOffset.x;
        face->aTexVertices[i].y = hit.y * DREVSKY_CEILING_TEXELS + offset.y + surfaceFace->texOffset.y;
        rendVector3 inCamera;
        rendMatrix_TransformPoint(&inCamera, &hit, &camera->viewMatrix);
        face->aVertices[i].z = inCamera.y;
    }
}
