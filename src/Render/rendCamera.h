// The renderer's camera: view matrix, perspective or orthographic projection
// onto its canvas, the view frustum derived from both, the frame's light list
// and ambient light. One camera is current; every projection, clip and draw
// uses it. Also the frame-start z-buffer clear and the mip distance scale.
#pragma once
#include "Render/rendMatrix.h"

struct rendCanvas;
struct rendLight;

enum {
    RENDCAMERA_ORTHO = 0,
    RENDCAMERA_PERSPECTIVE = 1,
};

enum {
    RENDCAMERA_MAX_LIGHTS = 64,
};

// Nearest near plane a camera accepts: the z-buffer stores 1/depth in 16.16
// shifted right by 6, which is only representable down to this depth.
constexpr float RENDCAMERA_MIN_NEAR = 1.0f / 64.0f;

struct rendFrustum {
    int clipFar;
    float nearDist;
    float farDist;
    float orthoLeft;
    float orthoTop;
    float orthoRight;
    float orthoBottom;
    float topSlope;
    float bottomSlope;
    float leftSlope;
    float rightSlope;
    float topSlopeWide;
    float leftSlopeWide;
};

typedef void (*rendCamera_ProjectPointFn)(rendVector3* out, const rendVector3* in);
typedef void (*rendCamera_ProjectListFn)(rendVector3* out, const rendVector3* in, unsigned int count);

struct rendCamera {
    int projectionType;
    rendCanvas* canvas;
    rendMatrix34 viewMatrix;
    float fov;
    float focalDist;
    float aspect;
    float orthoScale;
    rendFrustum* frustum;
    rendCamera_ProjectPointFn projectPoint;
    rendCamera_ProjectListFn projectList;
    float ambientLight;
    unsigned int numLights;
    rendLight* aLights[RENDCAMERA_MAX_LIGHTS];
    rendVector3 aLightPositions[RENDCAMERA_MAX_LIGHTS];
    float attenuation;
    float farAttenuation;
};

extern rendCamera* rendCamera_pCurrent;
extern int rendCamera_mipScale;
extern rendMatrix34 rendCamera_eyeMatrix;

rendCamera* rendCamera_New(float fov, int clipFar, float nearDist, float farDist, float aspect);
int rendCamera_Init(rendCamera* camera, float fov, int clipFar, float nearDist, float farDist, float aspect);
void rendCamera_Free(rendCamera* camera);
void rendCamera_FreeContents(rendCamera* camera);

int rendCamera_SetCanvas(rendCamera* camera, rendCanvas* canvas);
int rendCamera_SetCurrent(rendCamera* camera);
int rendCamera_SetFOV(rendCamera* camera, float degrees);
int rendCamera_SetProjectionType(rendCamera* camera, int type);
int rendCamera_SetOrthoScale(rendCamera* camera, float scale);
int rendCamera_SetAspect(rendCamera* camera, float aspect);
int rendCamera_BuildFrustum(rendCamera* camera);
int rendCamera_BuildRectFrustum(rendCamera* camera, rendFrustum* out, int x0, int y0, int x1, int y1);
void rendCamera_SetEyeMatrix(const rendMatrix34* eye);

// These act on the current camera whichever camera's slot they are called through.
void rendCamera_ProjectPointPersp(rendVector3* out, const rendVector3* in);
void rendCamera_ProjectPointPerspNoAspect(rendVector3* out, const rendVector3* in);
void rendCamera_ProjectPointOrtho(rendVector3* out, const rendVector3* in);
void rendCamera_ProjectPointOrthoNoAspect(rendVector3* out, const rendVector3* in);
void rendCamera_ProjectListPersp(rendVector3* out, const rendVector3* in, unsigned int count);
void rendCamera_ProjectListPerspNoAspect(rendVector3* out, const rendVector3* in, unsigned int count);
void rendCamera_ProjectListOrtho(rendVector3* out, const rendVector3* in, unsigned int count);
void rendCamera_ProjectListOrthoNoAspect(rendVector3* out, const rendVector3* in, unsigned int count);

void rendCamera_SetAmbientLight(rendCamera* camera, float light);
void rendCamera_SetAttenuation(rendCamera* camera, float attenuation, float farAttenuation);
int rendCamera_AddLight(rendCamera* camera, rendLight* light, const rendVector3* position);
int rendCamera_ClearLights(rendCamera* camera);

void rendCamera_ClearCanvas();
float rendCamera_GetMipScale();
void rendCamera_SetMipScale(float scale);
