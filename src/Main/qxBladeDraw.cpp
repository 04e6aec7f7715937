// Drawing of blades: the texture flicker and the local player's blade on
// its first-person model.
#include "Engine/drevState.h"
#include "Gameplay/drevPlayer.h"
#include "Main/qxBlade.h"
#include "Main/qxPlayer.h"
#include "Render/rendCore.h"
#include "Render/rendModel.h"
#include "Render/rendPolyline.h"
#include "Render/rendPuppet.h"
#include "Render/rendThing.h"
#include "World/drevThing.h"

namespace {

// Flickers a blade's edge texture and draws the local player's blade on its first-person model.
// qxBlade_DrawPov builds that model's node matrices at most once per render frame, flickers the
// blade, then draws it with the matrix of node QXBLADE_POV_NODE.
constexpr uint32_t kFlickerResetFrames = 16;
constexpr float kFlickerCentre = 0.8f;
constexpr float kFlickerScale = 80.0f;

} // namespace

void qxBlade_Flicker(rendThing* bladeObj)
{
    if (!bladeObj || !bladeObj->pObject)
        return;
    rendFace& edge = bladeObj->polyline->edgeFace;
    // Every 16th main frame the offset starts again from zero, so the drift restarts; a random
    // value of 0.5 adds (0.5 - 0.8) * 80 = -24.
    if (drevMain_frameCount % kFlickerResetFrames == 0)
        edge.texOffset.y = 0.0f;
    edge.texOffset.y += (qxPlayer_Rand01() - kFlickerCentre) * kFlickerScale;
}

void qxBlade_DrawPov(const rendMatrix34* view)
{
    drevThingRec* t = drevPlayer_pLocalThing;
    qxPlayerInfo* r = qxPlayer_GetLocalInfo();
    if (!t || !r || !view || !((uint32_t)t->hookWord & QXHOOK_BLADE_ON))
        return;
    if (!r->povModel.pObject || !r->bladeObj.pObject)
        return;
    // The node count is checked only after the build, because the blade needs node 5 to exist.
    if (r->povModel.frame != rendCore_frameNumber)
        rendPuppet_BuildNodeMatrices(&r->povModel, view);
    if (!r->povModel.aNodeMatrices || !r->povModel.model || r->povModel.model->numNodes <= QXBLADE_POV_NODE)
        return;
    qxBlade_Flicker(&r->bladeObj);
    rendThing_Draw(&r->bladeObj, &r->povModel.aNodeMatrices[QXBLADE_POV_NODE]);
}
