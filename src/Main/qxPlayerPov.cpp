// The first-person view (the local player's arms and weapon in front of the
// camera, swung by its movement) and the draw hook that adds weapon meshes,
// blades and twinkles to things in the world.
#include <cmath>

#include "Engine/drevCamera.h"
#include "Engine/drevPuppet.h"
#include "Engine/drevState.h"
#include "Gameplay/drevInventory.h"
#include "Gameplay/drevPlayer.h"
#include "General/stdMath.h"
#include "Main/qxBlade.h"
#include "Main/qxPlayer.h"
#include "Platform/platFpu.h"
#include "Render/rendCamera.h"
#include "Render/rendColormap.h"
#include "Render/rendCore.h"
#include "Render/rendDrawList.h"
#include "Render/rendModel.h"
#include "Render/rendPuppet.h"
#include "World/drevSector.h"
#include "World/drevTemplate.h"
#include "World/drevThing.h"

// The waggle state shared by qxPlayer_SetWaggle and WaggleStep; qxPlayer_povMatrix starts as the
// identity and is rebuilt each frame a first-person view is drawn.
rendVector3 qxPlayer_waggleVector = {0.0f, 0.0f, 0.0f};
float qxPlayer_waggleRate = 0.0f;
float qxPlayer_wagglePhase = 0.0f;
rendMatrix34 qxPlayer_povMatrix = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
rendVector3 qxPlayer_waggleAngles = {0.0f, 0.0f, 0.0f};

namespace {

// Caps the distance moved in one frame that feeds the swing phase.
constexpr float kMaxWaggleMove = 0.02f;
constexpr float kWaggleSpeedScale = 1.5384615384615383f;
// Camera types at or above this number never draw the first-person view.
constexpr int kFirstPersonCameraLimit = 4;
// The local player sees hidden things while this bin holds the activated flag.
constexpr int kSeeHiddenBin = 23;
// A new twinkle burst may start every kBurstMs, with the twinkles in a burst spaced kTwinkleStepMs
// apart.
constexpr uint32_t kBurstMs = 2000;
constexpr uint32_t kTwinkleStepMs = 40;

// A draw in [0, 1] times a count, truncated, kept inside the count: a draw
// of exactly 1.0 would otherwise pick one past the end.
int Pick(int count)
{
    int i = (int)(qxPlayer_Rand01() * (float)count);
    return i >= count ? count - 1 : i;
}

void WaggleStep(drevThingRec* t)
{
    float m = std::fabs(t->lastMoveDist);
    if (m > kMaxWaggleMove)
        m = kMaxWaggleMove;
    const float x = m * qxPlayer_waggleRate;
    // With no movement the phase goes back to 0, so the swing starts over from the same point when
    // the player moves again.
    if (x != 0.0f)
        qxPlayer_wagglePhase += x;
    else
        qxPlayer_wagglePhase = 0.0f;

    float s, c;
    stdMath_SinCos(qxPlayer_wagglePhase, &s, &c);
    // The cosine is kept at or below 0, so the x swing goes to one side only and reaches it twice
    // per cycle.
    if (c > 0.0f)
        c = -c;
    const rendVector3& v = t->physics.vel;
    // The swing grows with speed; at zero velocity all three angles are 0.
    const float k = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) * kWaggleSpeedScale;
    qxPlayer_waggleAngles = {c * qxPlayer_waggleVector.x * k, s * qxPlayer_waggleVector.y * k,
                             s * qxPlayer_waggleVector.z * k};
    rendMatrix_BuildRotate(&qxPlayer_povMatrix, &qxPlayer_waggleAngles);
}

bool LocalSeesHidden()
{
    // Guards the index into drevPlayer_aPlayers before the bin is read.
    if (drevPlayer_localNum < 0 || drevPlayer_localNum >= DREVPLAYER_MAX)
        return false;
    return (drevPlayer_aPlayers[drevPlayer_localNum].aBins[kSeeHiddenBin].flags & DREVBINSTATE_ACTIVATED) != 0;
}

// A hidden thing seen through the power: drawn here, since the world left it out.
void DrawHiddenThing(drevThingRec* h)
{
    const int saved = h->renderObj.curGeometryMode;
    // The wanted geometry mode and the world position are used for this one draw, and both are put
    // back after it.
    h->renderObj.curGeometryMode = h->renderObj.wantedGeometryMode;
    h->orient.pos = h->position;
    rendThing_Draw(&h->renderObj, &h->orient);
    h->orient.pos = {0.0f, 0.0f, 0.0f};
    h->renderObj.curGeometryMode = saved;
}

bool NodeMatrix(drevThingRec* h, int node, rendMatrix34* out)
{
    // Fails when the node is outside the model or no node matrices exist, and then the caller
    // skips that attachment.
    if (node < 0 || !h->renderObj.aNodeMatrices || !h->renderObj.model || node >= h->renderObj.model->numNodes)
        return false;
    *out = h->renderObj.aNodeMatrices[node];
    return true;
}

} // namespace

void qxPlayer_SetWaggle(drevThingRec* thing, const rendVector3* vector, float rate)
{
    // Only the local player's thing takes waggle settings.
    if (!thing || thing != drevPlayer_pLocalThing || !vector)
        return;
    qxPlayer_waggleVector = *vector;
    qxPlayer_waggleRate = rate;
}

void qxPlayer_DrawPov()
{
    qxPlayerInfo* r = qxPlayer_GetLocalInfo();
    drevThingRec* t = drevPlayer_pLocalThing;
    if (!r || !t || !r->povModel.pObject)
        return;
    // The puppet advances before the camera check, so its animation keeps time while the view is
    // not first person.
    if (r->povModel.puppet)
        rendPuppet_Update(r->povModel.puppet, drevClock.frameSecs);
    drevCameraRec* camera = drevCamera_pCurrent;
    // Drawn only from a first-person camera whose focus is the local thing.
    if (!camera || camera->type >= kFirstPersonCameraLimit || camera->primaryFocus != t)
        return;

    WaggleStep(t);

    rendCore_SetZMode(0);
    rendCore_SetSortMode(2);
    rendCore_SetRgbLighting(0);
    rendCore_SetSpanBufferMode(0);

    if (drevSectorRec* sector = camera->sector) {
        rendCamera_SetAmbientLight(&camera->camera3D,
                                   platFpu_Clamp(sector->ambientLight + sector->extraLight, 0.0f, 1.0f));
        if (sector->colormap)
            rendColormap_SetCurrent(sector->colormap);
    }

    // Starts from the camera's eye matrix, moves back by the eye offset, then applies the waggle
    // rotation.
    rendMatrix34 view = camera->eyeMatrix;
    const rendVector3 back = {-t->actor.eyeOffset.x, -t->actor.eyeOffset.y, -t->actor.eyeOffset.z};
    rendMatrix_PostTranslate(&view, &back);
    rendMatrix_PostMultiply(&view, &qxPlayer_povMatrix);

    // The blade goes in before the arms and weapon, and both are drawn out by the flush.
    if ((uint32_t)t->hookWord & QXHOOK_BLADE_ON)
        qxBlade_DrawPov(&view);
    rendThing_Draw(&r->povModel, &view);
    rendDrawList_Flush();
}

void qxPlayer_DrawThingHook(drevThingRec* h)
{
    if (!h)
        return;
    qxPlayerInfo* r = static_cast<qxPlayerInfo*>(h->playerInfo);
    if (!r || !h->puppetClass)
        return;
    const uint32_t hook = (uint32_t)h->hookWord;
    if (hook & QXHOOK_HIDDEN) {
        // Without the power a hidden thing shows only as twinkles; with it the thing and its
        // weapon are drawn here.
        if (!LocalSeesHidden()) {
            qxPlayer_DrawTwinkles(h, r);
            return;
        }
        DrawHiddenThing(h);
    } else if (h->renderObj.curGeometryMode <= 0) {
        return;
    }

    rendMatrix34 j3, j4;
    const bool has3 = NodeMatrix(h, h->puppetClass->joints[QXBLADE_JOINT_FIRST], &j3);
    const bool has4 = NodeMatrix(h, h->puppetClass->joints[QXBLADE_JOINT_SECOND], &j4);
    if (r->weaponMesh.model && has3)
        rendThing_Draw(&r->weaponMesh, &j3);
    // The blade needs both the blade-on flag and a blade object.
    if (!(hook & QXHOOK_BLADE_ON) || !r->bladeObj.pObject)
        return;
    qxBlade_Flicker(&r->bladeObj);
    if (has3)
        rendThing_Draw(&r->bladeObj, &j3);
    // The second blade is drawn at the second joint only when its own flag is also set.
    if ((hook & QXHOOK_SECOND_BLADE) && has4)
        rendThing_Draw(&r->bladeObj, &j4);
}

void qxPlayer_DrawTwinkles(drevThingRec* h, qxPlayerInfo* r)
{
    const uint32_t now = drevClock.totalMs;
    // nextBurstMs advances by a fixed step rather than from now, so after a long gap bursts start
    // on consecutive calls until it catches up.
    if (now > r->nextBurstMs) {
        r->twinkling = 1;
        const int n = (int)(qxPlayer_Rand01() * (float)r->twinkleMax);
        // The first draw only decides the case: at or below twinkleMin the count is twinkleMin,
        // otherwise a second draw is used.
        r->twinklesLeft = n <= r->twinkleMin ? r->twinkleMin : (int)(qxPlayer_Rand01() * (float)r->twinkleMax);
        r->nextBurstMs += kBurstMs;
    }
    // At most one twinkle per step while a burst runs.
    if (!r->twinkling || now <= r->nextTwinkleMs)
        return;
    r->nextTwinkleMs += kTwinkleStepMs;

    rendModel* model = h->renderObj.type == RENDTHING_MODEL ? h->renderObj.model : nullptr;
    if (!model || model->numNodes <= 0 || model->numGeosets <= 0)
        return;
    const int node = Pick(model->numNodes);
    const int meshIndex = model->aNodes[node].meshIndex;
    // The thing's own geoset is used when set, otherwise the model's current one, and an index out
    // of range falls back to 0.
    int geoset = h->renderObj.geoset >= 0 ? h->renderObj.geoset : model->curGeoset;
    if (geoset < 0 || geoset >= model->numGeosets)
        geoset = 0;
    const rendGeoset& gs = model->aGeosets[geoset];
    if (meshIndex < 0 || meshIndex >= gs.numMeshes)
        return;
    const rendMesh& mesh = gs.aMeshes[meshIndex];
    if (mesh.numVertices <= 0 || !mesh.aVertices)
        return;
    const int vertex = Pick(mesh.numVertices);
    // The node matrix is built in world space, with the thing's position in place of orient's
    // position.
    rendMatrix34 world = h->orient;
    world.pos = h->position;
    rendMatrix34 nodeMatrix;
    if (!rendModel_GetNodeMatrix(&h->renderObj, &world, node, &nodeMatrix))
        return;
    rendVector3 at;
    rendMatrix_TransformPoint(&at, &mesh.aVertices[vertex], &nodeMatrix);
    if (drevThingRec* twinkle = drevTemplate_LoadByName("+twinkle")) {
        rendMatrix34 orient = nodeMatrix;
        orient.pos = {0.0f, 0.0f, 0.0f};
        // The twinkle appears at the chosen vertex, turned like its node.
        drevThing_Create(twinkle, &at, &orient, h->sector, nullptr);
    }
    // The burst ends once its count reaches 0.
    if (--r->twinklesLeft <= 0)
        r->twinkling = 0;
}
