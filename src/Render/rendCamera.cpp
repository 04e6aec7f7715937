// The renderer's camera: projection onto its canvas, the frustum derived from
// the projection and the canvas clip rectangle, the frame's light list and the
// frame-start z-buffer clear. Projections always use the current camera.
#include "Render/rendCamera.h"

#include "General/stdMath.h"
#include "Platform/platFpu.h"
#include "Render/rendCanvas.h"
#include "Render/rendCore.h"
#include "Render/rendLight.h"
#include "Win95/std3D.h"

// Camera that every projection function, the clip tests and the span loops' Init read at call
// time. It is null until rendCamera_SetCurrent, and rendCamera_Free resets it when it frees this
// camera.
rendCamera* rendCamera_pCurrent = nullptr;
// Kept as an integer; rendCamera_SetMipScale drops the fraction and rendCamera_GetMipScale returns
// it as a float.
int rendCamera_mipScale = 1;
// Last eye transform set; rendCamera_SetEyeMatrix inverts it into the current camera's view
// matrix.
rendMatrix34 rendCamera_eyeMatrix = rendMatrix_identity34;

// Limits every fov is clamped to, on creation and in rendCamera_SetFOV; 179 keeps half the angle
// below 90.
static const float RENDCAMERA_MIN_FOV = 5.0f;
static const float RENDCAMERA_MAX_FOV = 179.0f;


namespace {

// A request of 0 becomes 5 and one of 200 becomes 179.
float rendCamera_ClampFov(float fov) { return platFpu_Clamp(fov, RENDCAMERA_MIN_FOV, RENDCAMERA_MAX_FOV); }

// The z-buffer path stores (1/depth in 16.16) >> 6; nearer than 1/64 that no
// longer fits its 16 bits, so a nearer plane is a caller's error.
float rendCamera_CheckNear(float nearDist)
{
    STD_ASSERT(nearDist >= RENDCAMERA_MIN_NEAR);
    // If execution continues past the assertion, a plane that is too near is raised to the
    // minimum, so 0.001 becomes 1/64.
    return nearDist >= RENDCAMERA_MIN_NEAR ? nearDist : RENDCAMERA_MIN_NEAR;
}

void rendCamera_PickRoutines(rendCamera* camera)
{
    // Exact comparison: only an aspect of exactly 1 selects the routines that skip the aspect
    // multiply.
    const bool square = camera->aspect == 1.0f;
    // An unknown projection type leaves both routine pointers as they were.
    if (camera->projectionType == RENDCAMERA_ORTHO) {
        camera->projectPoint = square ? rendCamera_ProjectPointOrthoNoAspect : rendCamera_ProjectPointOrtho;
        camera->projectList = square ? rendCamera_ProjectListOrthoNoAspect : rendCamera_ProjectListOrtho;
    } else if (camera->projectionType == RENDCAMERA_PERSPECTIVE) {
        camera->projectPoint = square ? rendCamera_ProjectPointPerspNoAspect : rendCamera_ProjectPointPersp;
        camera->projectList = square ? rendCamera_ProjectListPerspNoAspect : rendCamera_ProjectListPersp;
    }
}

} // namespace

rendCamera* rendCamera_New(float fov, int clipFar, float nearDist, float farDist, float aspect)
{
    stdPlatformHooks* hs = rendCore_Hooks();
    rendCamera* camera = static_cast<rendCamera*>(hs->alloc(sizeof(rendCamera)));
    if (!camera)
        return nullptr;
    // rendCamera_Init only fails when it cannot allocate the frustum; the camera block is then
    // released so nothing leaks.
    if (!rendCamera_Init(camera, fov, clipFar, nearDist, farDist, aspect)) {
        hs->free(camera);
        return nullptr;
    }
    return camera;
}

int rendCamera_Init(rendCamera* camera, float fov, int clipFar, float nearDist, float farDist, float aspect)
{
    // The frustum is a separate allocation owned by the camera. rendCamera_FreeContents releases
    // it, and it is zeroed so slopes stay 0 until a canvas is set.
    rendFrustum* frustum = static_cast<rendFrustum*>(rendCore_Hooks()->alloc(sizeof(rendFrustum)));
    if (!frustum)
        return 0;
    *frustum = rendFrustum{};
    frustum->clipFar = clipFar;
    frustum->nearDist = rendCamera_CheckNear(nearDist);
    frustum->farDist = farDist;

    camera->projectionType = RENDCAMERA_PERSPECTIVE;
    // With no canvas yet, no frustum is built, and focalDist stays 0 until rendCamera_SetCanvas.
    camera->canvas = nullptr;
    camera->viewMatrix = rendMatrix_identity34;
    camera->fov = rendCamera_ClampFov(fov);
    camera->focalDist = 0.0f;
    camera->aspect = aspect;
    camera->orthoScale = 1.0f;
    camera->frustum = frustum;
    camera->ambientLight = 0.0f;
    camera->numLights = 0;
    for (int i = 0; i < RENDCAMERA_MAX_LIGHTS; ++i) {
        camera->aLights[i] = nullptr;
        camera->aLightPositions[i] = {0.0f, 0.0f, 0.0f};
    }
    // Default ranges: a light of intensity 1 gets range 5 and far range 10.
    camera->attenuation = 0.2f;
    camera->farAttenuation = 0.1f;
    rendCamera_PickRoutines(camera);
    return 1;
}

void rendCamera_Free(rendCamera* camera)
{
    if (!camera)
        return;
    rendCamera_FreeContents(camera);
    // Clears the current pointer so projections do not read the freed camera.
    if (rendCamera_pCurrent == camera)
        rendCamera_pCurrent = nullptr;
    rendCore_Hooks()->free(camera);
}

// The frustum pointer is cleared so a second free (or Free after
// FreeContents) does not free it twice.
void rendCamera_FreeContents(rendCamera* camera)
{
    if (!camera || !camera->frustum)
        return;
    rendCore_Hooks()->free(camera->frustum);
    camera->frustum = nullptr;
}

int rendCamera_SetCanvas(rendCamera* camera, rendCanvas* canvas)
{
    // A null canvas makes rendCamera_BuildFrustum do nothing, yet this still reports success.
    camera->canvas = canvas;
    rendCamera_BuildFrustum(camera);
    return 1;
}

int rendCamera_SetCurrent(rendCamera* camera)
{
    // Nothing is rebuilt: the projection functions read this camera's fields at each call.
    rendCamera_pCurrent = camera;
    return 1;
}

int rendCamera_SetFOV(rendCamera* camera, float degrees)
{
    camera->fov = rendCamera_ClampFov(degrees);
    rendCamera_BuildFrustum(camera);
    return 1;
}

int rendCamera_SetProjectionType(rendCamera* camera, int type)
{
    camera->projectionType = type;
    // Routines are picked before the rebuild, so the frustum and the projectors always agree on
    // the type.
    rendCamera_PickRoutines(camera);
    if (camera->canvas)
        rendCamera_BuildFrustum(camera);
    return 1;
}

int rendCamera_SetOrthoScale(rendCamera* camera, float scale)
{
    camera->orthoScale = scale;
    rendCamera_BuildFrustum(camera);
    return 1;
}

int rendCamera_SetAspect(rendCamera* camera, float aspect)
{
    camera->aspect = aspect;
    // An aspect change can switch between the routines with and without the aspect multiply.
    rendCamera_PickRoutines(camera);
    rendCamera_BuildFrustum(camera);
    return 1;
}

namespace {

// The focal distance is the half width over tan of half the fov, so with tan(fov/2) = 1 it equals
// halfW. Vertical slopes are divided by aspect because projection multiplies z by it. The wide
// slopes reach one pixel further on the top and left only.
void rendCamera_BuildPerspective(rendCamera* camera, rendFrustum* f, float halfW, float halfH)
{
    const float focal = halfW / stdMath_Tan(camera->fov * 0.5f);
    camera->focalDist = focal;
    f->topSlope = halfH / focal / camera->aspect;
    f->bottomSlope = -halfH / focal / camera->aspect;
    f->leftSlope = -halfW / focal;
    f->rightSlope = halfW / focal;
    f->topSlopeWide = (halfH + 1.0f) / focal / camera->aspect;
    f->leftSlopeWide = -(halfW + 1.0f) / focal;
}

// The bounds are in camera units, the screen half extents divided by the scale that projection
// multiplies by. The slopes are zeroed and the focal distance is 0.
void rendCamera_BuildOrtho(rendCamera* camera, rendFrustum* f, float halfW, float halfH)
{
    const float s = camera->orthoScale;
    camera->focalDist = 0.0f;
    f->orthoLeft = -halfW / s;
    f->orthoTop = halfH / s / camera->aspect;
    f->orthoRight = halfW / s;
    f->orthoBottom = -halfH / s / camera->aspect;
    f->topSlope = 0.0f;
    f->bottomSlope = 0.0f;
    f->leftSlope = 0.0f;
    f->rightSlope = 0.0f;
}

} // namespace

int rendCamera_BuildFrustum(rendCamera* camera)
{
    const rendCanvas* canvas = camera->canvas;
    if (!canvas || !camera->frustum)
        return 0;
    // The half extents come from the inclusive corners without +1: a clip of 0..639 gives 319.5.
    const float halfW = (float)(canvas->clipX1 - canvas->clipX0) * 0.5f;
    const float halfH = (float)(canvas->clipY1 - canvas->clipY0) * 0.5f;
    if (camera->projectionType == RENDCAMERA_PERSPECTIVE)
        rendCamera_BuildPerspective(camera, camera->frustum, halfW, halfH);
    else if (camera->projectionType == RENDCAMERA_ORTHO)
        rendCamera_BuildOrtho(camera, camera->frustum, halfW, halfH);
    // An unknown projection type builds nothing but still returns 1.
    return 1;
}

// Builds the frustum of a screen rectangle. Each slope is the distance from the canvas centre to
// the rectangle's edge, extended half a pixel (1.5 for the wide ones), over the focal distance. It
// needs focalDist from a perspective build. With cx 320, x0 100 and f 320, leftSlope is
// -(220.5)/320 = -0.6890625.
int rendCamera_BuildRectFrustum(rendCamera* camera, rendFrustum* out, int x0, int y0, int x1, int y1)
{
    const rendCanvas* canvas = camera->canvas;
    if (!canvas || !camera->frustum)
        return 0;
    const float cx = canvas->centerX, cy = canvas->centerY;
    const float f = camera->focalDist, aspect = camera->aspect;
    out->clipFar = camera->frustum->clipFar;
    out->nearDist = camera->frustum->nearDist;
    out->farDist = camera->frustum->farDist;
    out->topSlope = (cy - (float)y0 + 0.5f) / f / aspect;
    out->bottomSlope = -((float)y1 - 0.5f - cy) / f / aspect;
    out->leftSlope = -(cx - (float)x0 + 0.5f) / f;
    out->rightSlope = ((float)x1 - 0.5f - cx) / f;
    out->topSlopeWide = (cy - (float)y0 + 1.5f) / f / aspect;
    out->leftSlopeWide = -(cx - (float)x0 + 1.5f) / f;
    return 1;
}

void rendCamera_SetEyeMatrix(const rendMatrix34* eye)
{
    rendCamera_eyeMatrix = *eye;
    // Without a current camera the eye matrix is only stored.
    if (rendCamera_pCurrent)
        rendMatrix_InvertOrtho(&rendCamera_pCurrent->viewMatrix, &rendCamera_eyeMatrix);
}

// Projections. No test for depth <= 0: callers clip against the near plane first.
void rendCamera_ProjectPointPersp(rendVector3* out, const rendVector3* in)
{
    const rendCamera* cam = rendCamera_pCurrent;
    // Reading all inputs before writing lets out and in be the same vector.
    const float x = in->x, y = in->y, z = in->z;
    const float f = cam->focalDist / y;
    out->x = cam->canvas->centerX + f * x;
    out->y = cam->canvas->centerY - f * cam->aspect * z;
    out->z = y;
}

void rendCamera_ProjectPointPerspNoAspect(rendVector3* out, const rendVector3* in)
{
    const rendCamera* cam = rendCamera_pCurrent;
    const float x = in->x, y = in->y, z = in->z;
    const float f = cam->focalDist / y;
    out->x = cam->canvas->centerX + f * x;
    out->y = cam->canvas->centerY - f * z;
    out->z = y;
}

void rendCamera_ProjectPointOrtho(rendVector3* out, const rendVector3* in)
{
    const rendCamera* cam = rendCamera_pCurrent;
    const float x = in->x, y = in->y, z = in->z;
    out->x = cam->canvas->centerX + cam->orthoScale * x;
    out->y = cam->canvas->centerY - cam->orthoScale * cam->aspect * z;
    // Depth passes through unchanged so depth testing still has it after the flat projection.
    out->z = y;
}

void rendCamera_ProjectPointOrthoNoAspect(rendVector3* out, const rendVector3* in)
{
    const rendCamera* cam = rendCamera_pCurrent;
    const float x = in->x, y = in->y, z = in->z;
    out->x = cam->canvas->centerX + cam->orthoScale * x;
    out->y = cam->canvas->centerY - cam->orthoScale * z;
    out->z = y;
}

void rendCamera_ProjectListPersp(rendVector3* out, const rendVector3* in, unsigned int count)
{
    // Projects the points in order, index by index; since each point is read before it is written,
    // the list may be projected in place.
    for (unsigned int i = 0; i < count; ++i)
        rendCamera_ProjectPointPersp(&out[i], &in[i]);
}

void rendCamera_ProjectListPerspNoAspect(rendVector3* out, const rendVector3* in, unsigned int count)
{
    for (unsigned int i = 0; i < count; ++i)
        rendCamera_ProjectPointPerspNoAspect(&out[i], &in[i]);
}

void rendCamera_ProjectListOrtho(rendVector3* out, const rendVector3* in, unsigned int count)
{
    for (unsigned int i = 0; i < count; ++i)
        rendCamera_ProjectPointOrtho(&out[i], &in[i]);
}

void rendCamera_ProjectListOrthoNoAspect(rendVector3* out, const rendVector3* in, unsigned int count)
{
    for (unsigned int i = 0; i < count; ++i)
        rendCamera_ProjectPointOrthoNoAspect(&out[i], &in[i]);
}

void rendCamera_SetAmbientLight(rendCamera* camera, float light) { camera->ambientLight = light; }

namespace {

// Range is intensity over attenuation: intensity 2 with attenuation 0.2 gives 10.
void rendCamera_SetLightRanges(const rendCamera* camera, rendLight* light)
{
    light->range = light->intensity / camera->attenuation;
    light->farRange = light->intensity / camera->farAttenuation;
}

} // namespace

void rendCamera_SetAttenuation(rendCamera* camera, float attenuation, float farAttenuation)
{
    camera->attenuation = attenuation;
    camera->farAttenuation = farAttenuation;
    // Rescales every registered light; the bound on RENDCAMERA_MAX_LIGHTS keeps the loop inside
    // the array whatever numLights holds.
    for (unsigned int i = 0; i < camera->numLights && i < RENDCAMERA_MAX_LIGHTS; ++i)
        if (camera->aLights[i])
            rendCamera_SetLightRanges(camera, camera->aLights[i]);
}

int rendCamera_AddLight(rendCamera* camera, rendLight* light, const rendVector3* position)
{
    // Fails for a null light or when all 64 slots are used; position must not be null.
    if (!light || camera->numLights >= RENDCAMERA_MAX_LIGHTS)
        return 0;
    const unsigned int n = camera->numLights;
    camera->aLights[n] = light;
    // The light learns its slot here, and its ranges come from this camera's current attenuation.
    light->listIndex = (int32_t)n;
    camera->aLightPositions[n] = *position;
    rendCamera_SetLightRanges(camera, light);
    camera->numLights = n + 1;
    return 1;
}

int rendCamera_ClearLights(rendCamera* camera)
{
    // Only the count is reset; old pointers and the lights' listIndex stay until later adds
    // overwrite them.
    camera->numLights = 0;
    return 1;
}

void rendCamera_ClearCanvas()
{
    // Clears only when both the render-wide flag and the canvas's own flag ask for it.
    if (!(rendCore_flags & RENDCORE_CLEAR_ZBUFFER))
        return;
    const rendCamera* cam = rendCamera_pCurrent;
    if (!cam || !cam->canvas || !(cam->canvas->flags & RENDCANVAS_CLEAR_Z))
        return;
    const rendCanvas* canvas = cam->canvas;
    // Hardware rendering clears the device's z-buffer instead of the canvas buffer.
    if (rendCore_hardware > 0) {
        std3D_ClearZBuffer();
        return;
    }
    if (!canvas->zBuffer)
        return;
    if (canvas->flags & RENDCANVAS_HAS_RECT) {
        // The inclusive clip corners become a width and height: a clip of 10..19 gives 10.
        const stdRect rect = {canvas->clipX0, canvas->clipY0, canvas->clipX1 - canvas->clipX0 + 1,
                              canvas->clipY1 - canvas->clipY0 + 1};
        // Fills with 0, the stored value for 1/z of an infinitely far point.
        stdDisplay_VBufferFill(canvas->zBuffer, 0, &rect);
    } else {
        stdDisplay_VBufferFill(canvas->zBuffer, 0, nullptr);
    }
}

float rendCamera_GetMipScale() { return (float)rendCamera_mipScale; }

// platFpu_TruncateHeld turns the scale into the integer that rendCamera_GetMipScale returns.
void rendCamera_SetMipScale(float scale) { rendCamera_mipScale = platFpu_TruncateHeld(scale); }
