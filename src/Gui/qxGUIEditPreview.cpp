// The preview owns the renderer for as long as the editor runs: its
// resources load through hooks of its own so that nothing of a level's
// resource lists is touched, and the hooks, the current colormap and camera
// are put back and the renderer closed when it ends.
#include "Gui/qxGUIEditPreview.h"

#include "General/stdCore.h"
#include "Platform/platClock.h"
#include "Render/rendCamera.h"
#include "Render/rendCanvas.h"
#include "Render/rendColormap.h"
#include "Render/rendCore.h"
#include "Render/rendKeyframe.h"
#include "Render/rendLight.h"
#include "Render/rendMaterial.h"
#include "Render/rendModel.h"
#include "Render/rendPuppet.h"
#include "Render/rendThing.h"
#include "Win95/stdDisplay.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kColormap = "misc\\cmp\\UIColormap.cmp";
constexpr const char* kRunCycle = "previewrun.key";
constexpr const char* kHeldModel = "previewheld.3do";
constexpr float kRunSpeed = 150.0f;
constexpr float kTurnPerSecond = 20.0f;
// kHalfView is applied once in MakeTarget for the camera and once in FitEye for the slope of the
// view's edges.
constexpr float kHalfView = 30.0f; // the camera's field of view is 60 degrees, its aspect 1
constexpr float kNear = 0.08f;
constexpr float kDegrees = 3.14159265f / 180.0f;
// Leaves 10 percent room around a figure that FitEye moves the eye back for.
constexpr float kMargin = 1.1f;
// y is the eye's distance from the turning axis and z its height, as FitEye uses them.
constexpr rendVector3 kEyeAt = {0.0f, 0.2f, -0.04f};

// A single preview state; Close resets it to Preview{}, so each Open starts from zeros.
struct Preview {
    int open;
    int rendererOpen;
    rendColormap colormap;
    int colormapRead;
    rendColormap* previousColormap;
    rendCamera* previousCamera;
    tVBuffer* color;
    tVBuffer* depth;
    rendCanvas* canvas;
    rendCamera* camera;
    rendLight* light;
    rendMatrix34 eye;
    rendMaterial_LoadHook previousMaterialHook;
    rendKeyframe_LoadHook previousKeyframeHook;
    rendModel_LoadHook previousModelHook;
    rendModel* held;
    rendThing heldThing;
    rendModel* model;
    rendThing thing;
    rendKeyframe* run;
    // -1 when no run track is playing.
    int track;
    rendMatrix34 world;
    uint32_t lastMs;
} P;

tVBuffer* NewBuffer(const stdColorFormat& colorFormat)
{
    stdVBufferFormat format = {};
    format.width = QXEDITPREVIEW_SIZE;
    format.height = QXEDITPREVIEW_SIZE;
    format.colorFormat = colorFormat;
    return stdDisplay_VBufferNew(&format, 0, 0, nullptr);
}

void SetRenderModes()
{
    rendCore_SetFlags(0x103);
    rendCore_SetMaxGeometryMode(4);
    rendCore_SetMaxLightingMode(3);
    rendCore_SetMaxTextureMode(1);
    rendCore_SetZMode(RENDCORE_Z_TEST_WRITE);
    rendCore_SetSortMode(0);
    rendCore_SetSpanBufferMode(0);
}

void PlaceEye(const rendVector3& at)
{
    // The eye's rotation is fixed; only its position changes.
    static const rendVector3 kEyeAngles = {0.0f, 180.0f, 0.0f};
    rendMatrix_BuildRotateTranslate(&P.eye, &kEyeAngles, &at);
}

// Returns 0 at the first failure, leaving what was created for Close to free; colour is 8-bit
// indexed, depth a 16-bit buffer of the same size.
int MakeTarget()
{
    P.color = NewBuffer(stdColor_cfIndexed8);
    P.depth = NewBuffer(stdColor_cfRGB565);
    if (!P.color || !P.depth)
        return 0;
    P.canvas = rendCanvas_New(RENDCANVAS_CLEAR_Z, P.color, P.depth, 0, 0, QXEDITPREVIEW_SIZE - 1,
                              QXEDITPREVIEW_SIZE - 1, 0);
    // A 60-degree view with square aspect, from kNear to 15.
    P.camera = P.canvas ? rendCamera_New(2.0f * kHalfView, 1, kNear, 15.0f, 1.0f) : nullptr;
    P.light = rendLight_New();
    if (!P.camera || !P.light)
        return 0;
    rendCamera_SetCanvas(P.camera, P.canvas);
    P.light->intensity = 4.0f;
    static const rendVector3 kLightAt = {0.2f, 0.2f, 0.0f};
    rendCamera_AddLight(P.camera, P.light, &kLightAt);
    rendCamera_SetAmbientLight(P.camera, 0.4f);
    PlaceEye(kEyeAt);
    return 1;
}

// The model's standing figure: its lowest and highest point and how far it
// reaches from the axis it turns about. False without a mesh to measure.
bool Extent(float* zMin, float* zMax, float* reach)
{
    rendModel* model = P.model;
    if (!model || !model->aNodes || model->numGeosets < 1 || !P.thing.aNodeMatrices)
        return false;
    rendMatrix34 rest;
    rendMatrix_Identity34(&rest);
    // Node matrices for the rest pose under an identity world, so the measure ignores the current
    // turn.
    rendPuppet_BuildNodeMatrices(&P.thing, &rest);
    const rendGeoset& geoset = model->aGeosets[0];
    bool any = false;
    for (int k = 0; k < model->numNodes; k++) {
        const int m = model->aNodes[k].meshIndex;
        // Nodes without a mesh in the first geoset add no points.
        if (m < 0 || m >= geoset.numMeshes)
            continue;
        const rendMesh& mesh = geoset.aMeshes[m];
        for (int v = 0; v < mesh.numVertices; v++) {
            rendVector3 at;
            rendMatrix_TransformPoint(&at, &mesh.aVertices[v], &P.thing.aNodeMatrices[k]);
            *zMin = any ? std::min(*zMin, at.z) : at.z;
            *zMax = any ? std::max(*zMax, at.z) : at.z;
            *reach = std::max(any ? *reach : 0.0f, std::sqrt(at.x * at.x + at.y * at.y));
            any = true;
        }
    }
    return any;
}

// The eye stands where the screen puts it for a figure that its view holds
// whole. A taller figure (the demo's looks are a player's height) would be
// cut at the knees and the head there: the eye moves back along its line of
// sight, level with the figure's middle, until the whole figure shows as it
// turns.
void FitEye()
{
    float zMin = 0.0f, zMax = 0.0f, reach = 0.0f;
    if (!Extent(&zMin, &zMax, &reach)) {
        PlaceEye(kEyeAt);
        return;
    }
    // tan(30 degrees) is about 0.577, the half-width of the view per unit of distance.
    const float slope = std::tan(kHalfView * kDegrees);
    const auto holds = [&](float distance, float z) {
        // nearest is the closest the figure comes to the eye as it turns; the figure fits when its
        // reach and its top and bottom stay inside the view at that depth.
        const float nearest = distance - reach;
        return nearest > kNear && reach <= nearest * slope && zMax <= z + nearest * slope &&
               zMin >= z - nearest * slope;
    };
    if (holds(kEyeAt.y, kEyeAt.z)) {
        PlaceEye(kEyeAt);
        return;
    }
    // E.g. a figure 2 high with reach 0.3 gives half = 1.1 and a distance of 0.3 + 1.1 / 0.577,
    // about 2.21, level with its middle.
    const float half = std::max(zMax - zMin, 2.0f * reach) * 0.5f * kMargin;
    PlaceEye({0.0f, reach + half / slope, (zMin + zMax) * 0.5f});
}

void InstallHooks()
{
    // Installed before any load, so the preview's models, keyframes and materials load through the
    // preview loaders; the previous hooks are kept for RestoreHooks.
    P.previousMaterialHook = rendMaterial_SetLoadHook(rendMaterial_LoadPreview);
    P.previousKeyframeHook = rendKeyframe_SetLoadHook(rendKeyframe_LoadPreview);
    P.previousModelHook = rendModel_SetLoadHook(rendModel_LoadPreview);
}

void RestoreHooks()
{
    rendMaterial_SetLoadHook(P.previousMaterialHook);
    rendKeyframe_SetLoadHook(P.previousKeyframeHook);
    rendModel_SetLoadHook(P.previousModelHook);
}

void LoadHeld()
{
    P.held = rendModel_Load(kHeldModel);
    if (P.held)
        rendThing_SetModel(&P.heldThing, P.held);
    else
        STD_WARNING("the preview's held model \"%s\" does not load", kHeldModel);
}

} // namespace

int qxGUIEditPreview_Open()
{
    // Any earlier preview is released first; Close does nothing when none is open.
    qxGUIEditPreview_Close();
    // open is set before any failure, so Close can later release a partial setup even when Open
    // returns 0.
    P.open = 1;
    P.track = -1;
    P.previousColormap = rendColormap_pCurrent;
    P.previousCamera = rendCamera_pCurrent;
    InstallHooks();
    // Both things are initialised before any failure, so FreeModel and Close can always run on
    // them.
    rendThing_Init(&P.heldThing, nullptr);
    rendThing_Init(&P.thing, nullptr);
    P.rendererOpen = rendCore_Open(0);
    if (!P.rendererOpen)
        return 0;
    P.colormapRead = rendColormap_Read(kColormap, &P.colormap);
    if (!P.colormapRead) {
        STD_WARNING("the preview's colormap \"%s\" does not load", kColormap);
        return 0;
    }
    rendColormap_SetCurrent(&P.colormap);
    SetRenderModes();
    if (!MakeTarget())
        return 0;
    // A missing held model only warns; the figure is drawn without it.
    LoadHeld();
    rendMatrix_Identity34(&P.world);
    P.lastMs = platClock_GetTicks();
    return 1;
}

void qxGUIEditPreview_FreeModel()
{
    // The track is stopped before the keyframe and thing it uses are freed, and the thing is
    // re-initialised so a later load can reuse it.
    if (P.track >= 0 && P.thing.puppet)
        rendPuppet_StopTrack(P.thing.puppet, P.track);
    P.track = -1;
    rendKeyframe_Free(P.run);
    P.run = nullptr;
    rendThing_FreeContents(&P.thing);
    rendThing_Init(&P.thing, nullptr);
    rendModel_Free(P.model);
    P.model = nullptr;
}

int qxGUIEditPreview_LoadModel(const char* file)
{
    // The previous model goes first; on any failure below no model is left and 0 is returned.
    qxGUIEditPreview_FreeModel();
    if (!P.open || !P.camera)
        return 0;
    P.model = rendModel_Load(file);
    if (!P.model) {
        STD_WARNING("the preview model \"%s\" does not load", file);
        return 0;
    }
    rendThing_SetModel(&P.thing, P.model);
    // The eye is fitted after SetModel, which provides the node matrices Extent measures, and
    // before the puppet starts posing them.
    FitEye();
    P.thing.puppet = rendPuppet_New(&P.thing);
    P.run = rendKeyframe_Load(kRunCycle);
    // Without a puppet or run cycle the model still shows, standing.
    if (P.thing.puppet && P.run) {
        P.track = rendPuppet_StartTrack(P.thing.puppet, P.run, 0, 0);
        rendPuppet_SetTrackSpeed(P.thing.puppet, P.track, kRunSpeed);
        rendPuppet_PlayTrack(P.thing.puppet, P.track);
    }
    // Each new model starts facing the same way.
    rendMatrix_Identity34(&P.world);
    return 1;
}

void qxGUIEditPreview_Close()
{
    if (!P.open)
        return;
    qxGUIEditPreview_FreeModel();
    rendThing_FreeContents(&P.heldThing);
    rendModel_Free(P.held);
    RestoreHooks();
    // The current camera is restored before the preview's camera is freed.
    rendCamera_pCurrent = P.previousCamera;
    if (P.camera)
        rendCamera_Free(P.camera);
    if (P.light)
        rendLight_Free(P.light);
    if (P.canvas)
        rendCanvas_Free(P.canvas);
    if (P.color)
        stdDisplay_VBufferFree(P.color);
    if (P.depth)
        stdDisplay_VBufferFree(P.depth);
    rendColormap_SetCurrent(P.previousColormap);
    if (P.colormapRead)
        rendColormap_FreeContents(&P.colormap);
    // The editor runs between levels only: a level opens the renderer in
    // its own mode, which an open renderer would keep from happening.
    if (P.rendererOpen)
        rendCore_Close();
    P = Preview {};
}

void qxGUIEditPreview_Draw(tVBuffer* surface, int x, int y, uint32_t nowMs)
{
    if (!P.open || !P.camera || !surface)
        return;
    // dt is clamped to 0..1 second so a long stall does not jump the animation or the turn.
    float dt = (float)platClock_Elapsed(P.lastMs, nowMs) / 1000.0f;
    dt = dt < 0.0f ? 0.0f : dt > 1.0f ? 1.0f : dt;
    P.lastMs = nowMs;
    // The colour buffer is cleared to index 0 before locking it for the frame.
    stdDisplay_VBufferFill(P.color, 0, nullptr);
    if (!stdDisplay_VBufferLock(P.color))
        return;
    // The preview's colormap and camera are made current on every frame, not only at Open.
    rendColormap_SetCurrent(&P.colormap);
    rendCamera_SetCurrent(P.camera);
    rendCamera_SetEyeMatrix(&P.eye);
    rendCore_StartFrame();
    if (P.model) {
        if (P.thing.puppet)
            rendPuppet_Update(P.thing.puppet, dt);
        rendThing_Draw(&P.thing, &P.world);
        rendMatrix34 hand;
        // The held model is drawn only when the hand node's matrix is found.
        if (P.held && rendModel_GetNodeMatrix(&P.thing, &P.world, QXEDITPREVIEW_HAND_NODE, &hand))
            rendThing_Draw(&P.heldThing, &hand);
    }
    rendCore_EndFrame();
    stdDisplay_VBufferUnlock(P.color);
    // The turn is applied after drawing: at 20 degrees per second a dt of 0.05 adds 1 degree.
    const rendVector3 turn = {0.0f, kTurnPerSecond * dt, 0.0f};
    rendMatrix_PostRotate(&P.world, &turn);
    stdDisplay_VBufferCopy(surface, P.color, x, y, nullptr, 0);
}
