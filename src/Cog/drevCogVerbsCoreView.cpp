// Core verbs for what the player sees: surface and material cel
// animations, full-screen colour effects and feedback tints, world flashes,
// the infra-red view and the cameras.
#include "Cog/drevCogInterp.h"
#include "Cog/drevCogVerbsCore.h"
#include "Engine/drevAnim.h"
#include "Engine/drevCamera.h"
#include "Engine/drevRender.h"
#include "Gameplay/drevPlayer.h"
#include "General/stdPalEffects.h"
#include "Net/drevNetMsg.h"
#include "Net/drevNetWorld.h"
#include "Platform/platFpu.h"
#include "Render/rendMaterial.h"

namespace {

// Replaces a zero or negative rate in the animation verbs.
constexpr float kDefaultFrameRate = 15.0f;
// Owner tag given to stdPalEffects for every effect a script creates.
constexpr int kScriptEffectOwner = 1;
// Number of colour effect slots; an index must fall in 0..31.
constexpr int kNumEffects = 32;
// Camera slots a script may name, numbered 0..6.
constexpr int kNumCameras = 7;
// Output mask handed to drevNetWorld_SendAnim when a stopped animation is sent.
constexpr uint32_t kOutputsAll = 255;

bool ValidCamera(int32_t n) { return n >= 0 && n < kNumCameras; }

// ---- animations

void SurfaceAnim(drevCogRec* cog)
{
    // Arguments are popped in reverse. Flags are cut to their low 16 bits, so 0x10003 becomes 0x3,
    // and a rate of 0 becomes 15.
    int32_t flags = drevCogInterp_PopInt(cog);
    float rate = drevCogInterp_PopFlex(cog);
    drevSurfaceRec* surface = drevCogInterp_PopSurface(cog);
    if (rate <= 0.0f)
        rate = kDefaultFrameRate;
    // A missing surface starts nothing and pushes whatever drevCogVerbs_AnimId gives for a null
    // slot.
    drevAnimSlot* slot = surface ? drevAnim_StartSurfaceAnim(surface, rate, (uint32_t)flags & 0xffff) : nullptr;
    drevCogInterp_PushInt(cog, drevCogVerbs_AnimId(slot));
}

// Works like SurfaceAnim, but for a material.
void MaterialAnim(drevCogRec* cog)
{
    int32_t flags = drevCogInterp_PopInt(cog);
    float rate = drevCogInterp_PopFlex(cog);
    rendMaterial* material = drevCogInterp_PopMaterial(cog);
    if (rate <= 0.0f)
        rate = kDefaultFrameRate;
    drevAnimSlot* slot = material ? drevAnim_StartMaterialAnim(material, rate, (uint32_t)flags & 0xffff) : nullptr;
    drevCogInterp_PushInt(cog, drevCogVerbs_AnimId(slot));
}

// Stops the animation here first. It then sends the stop only when some network output is enabled.
void StopAndSend(drevAnimSlot* slot)
{
    if (!slot)
        return;
    drevAnim_Stop(slot);
    if (drevNetMsg_outputMask != 0)
        drevNetWorld_SendAnim(slot, -1, kOutputsAll);
}

void StopAnim(drevCogRec* cog) { StopAndSend(drevAnim_GetById((uint32_t)drevCogInterp_PopInt(cog))); }

void StopSurfaceAnim(drevCogRec* cog)
{
    drevSurfaceRec* surface = drevCogInterp_PopSurface(cog);
    if (surface)
        StopAndSend(drevAnim_FindSurfaceAnim(surface));
}

// Pushes -1 when the surface cannot be resolved.
void GetSurfaceAnim(drevCogRec* cog)
{
    drevSurfaceRec* surface = drevCogInterp_PopSurface(cog);
    drevCogInterp_PushInt(cog, surface ? drevAnim_GetSurfaceAnimSlot(surface) : -1);
}

void GetMaterialCel(drevCogRec* cog)
{
    rendMaterial* material = drevCogInterp_PopMaterial(cog);
    drevCogInterp_PushInt(cog, material ? material->curCel : -1);
}

// Ignores a cel outside 0..numCels-1; with 4 cels, cel 4 changes nothing. The verb pushes -1 in
// every case.
void SetMaterialCel(drevCogRec* cog)
{
    int32_t cel = drevCogInterp_PopInt(cog);
    rendMaterial* material = drevCogInterp_PopMaterial(cog);
    if (material && cel >= 0 && cel < material->numCels)
        material->curCel = cel;
    drevCogInterp_PushInt(cog, -1);
}

// ---- colour effects

struct EffectSettings {
    // Per-channel red, green, blue filter values, kept as ints.
    int32_t filter[3];
    // Per-channel tint factors.
    float tint[3];
    // Per-channel adds, already clamped by HeldAdd.
    int32_t add[3];
    float fade;
};

// An add moves a channel of 0..255: anything past this reaches the same
// colour, and the palette sums every effect's adds (32 of them) in an int.
constexpr int32_t kAddLimit = 0xffff;

// Clamps to plus or minus 0xffff. So 70000 becomes 65535, and 32 effects at the limit sum to
// 2,097,120, well inside an int.
int32_t HeldAdd(int32_t add) { return add > kAddLimit ? kAddLimit : add < -kAddLimit ? -kAddLimit : add; }

// Pops the script's arguments (filter rgb, tint rgb, add rgb, fade) from the end. That is why each
// loop runs from blue down to red.
EffectSettings PopEffect(drevCogRec* cog)
{
    EffectSettings e;
    e.fade = drevCogInterp_PopFlex(cog);
    for (int i = 2; i >= 0; i--)
        e.add[i] = HeldAdd(drevCogInterp_PopInt(cog));
    for (int i = 2; i >= 0; i--)
        e.tint[i] = drevCogInterp_PopFlex(cog);
    for (int i = 2; i >= 0; i--)
        e.filter[i] = drevCogInterp_PopInt(cog);
    return e;
}

void ApplyEffect(int index, const EffectSettings& e)
{
    stdPalEffects_SetFilter(index, e.filter[0], e.filter[1], e.filter[2]);
    stdPalEffects_SetTint(index, e.tint[0], e.tint[1], e.tint[2]);
    stdPalEffects_SetAdd(index, e.add[0], e.add[1], e.add[2]);
    stdPalEffects_SetFade(index, e.fade);
}

// Pops the settings before asking for a slot, so the arguments are used up even when no slot is
// given. Any index outside 0..31 is pushed as -1.
void NewColorEffect(drevCogRec* cog)
{
    EffectSettings e = PopEffect(cog);
    int index = stdPalEffects_NewRequest(kScriptEffectOwner);
    if (index >= 0 && index < kNumEffects)
        ApplyEffect(index, e);
    else
        index = -1;
    drevCogInterp_PushInt(cog, index);
}

// The index is the first argument, so it is popped after the settings. Only a slot that is in use
// is changed.
void ModifyColorEffect(drevCogRec* cog)
{
    EffectSettings e = PopEffect(cog);
    int32_t index = drevCogInterp_PopInt(cog);
    if (index >= 0 && index < kNumEffects && stdPalEffects_aRequests[index].bInUse)
        ApplyEffect(index, e);
}

void FreeColorEffect(drevCogRec* cog)
{
    int32_t index = drevCogInterp_PopInt(cog);
    if (index >= 0 && index < kNumEffects && stdPalEffects_aRequests[index].bInUse)
        stdPalEffects_FreeRequest(index);
}

bool IsLocalPlayerThing(const drevThingRec* thing)
{
    return thing && thing->type == DREVTHING_PLAYER && thing == drevCogVerbs_LocalPlayerThing();
}

// Pops blue, green and red, then the thing. The tint is applied only when the thing is the local
// player's, but the values are consumed either way.
void AddDynamicTint(drevCogRec* cog)
{
    float b = drevCogInterp_PopFlex(cog);
    float g = drevCogInterp_PopFlex(cog);
    float r = drevCogInterp_PopFlex(cog);
    if (IsLocalPlayerThing(drevCogInterp_PopThing(cog)))
        drevPlayer_AddDynamicTint(r, g, b);
}

// Negative adds become large unsigned values through these casts.
void AddDynamicAdd(drevCogRec* cog)
{
    uint32_t b = (uint32_t)drevCogInterp_PopInt(cog);
    uint32_t g = (uint32_t)drevCogInterp_PopInt(cog);
    uint32_t r = (uint32_t)drevCogInterp_PopInt(cog);
    if (IsLocalPlayerThing(drevCogInterp_PopThing(cog)))
        drevPlayer_AddDynamicAdd(r, g, b);
}

void WorldFlash(drevCogRec* cog)
{
    // Rate is the last argument and is popped before the level.
    float rate = drevCogInterp_PopFlex(cog);
    float level = drevCogInterp_PopFlex(cog);
    drevRender_WorldFlash(level, rate);
}

void EnableIRMode(drevCogRec* cog)
{
    float thingLevel = drevCogInterp_PopFlex(cog);
    float sectorLevel = drevCogInterp_PopFlex(cog);
    // Both levels are clamped to 0..1, so 1.5 becomes 1.0 and -0.2 becomes 0.0.
    drevRender_EnableIRMode(platFpu_Clamp(sectorLevel, 0.0f, 1.0f), platFpu_Clamp(thingLevel, 0.0f, 1.0f));
}

void DisableIRMode(drevCogRec*) { drevRender_DisableIRMode(); }

// ---- cameras

// The camera of a script's number; numbers outside 0..6 name none.
drevCameraRec* PopCamera(drevCogRec* cog)
{
    int32_t n = drevCogInterp_PopInt(cog);
    return ValidCamera(n) ? drevCamera_GetSlot(n) : nullptr;
}

void SetCameraFocus(drevCogRec* cog)
{
    // The thing is the last argument, so it is popped before the camera number. Both must resolve
    // for the focus to change.
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    drevCameraRec* camera = PopCamera(cog);
    if (camera && thing)
        drevCamera_SetFocus(camera, thing, nullptr);
}

// Shared by the two focus getters, which pass the camera accessor to use. Pushes the focused
// thing's index, or -1.
void PushFocus(drevCogRec* cog, drevThingRec* (*focus)(const drevCameraRec*))
{
    drevCameraRec* camera = PopCamera(cog);
    drevThingRec* thing = camera ? focus(camera) : nullptr;
    drevCogInterp_PushInt(cog, thing ? (int32_t)thing->index : -1);
}

void GetPrimaryFocus(drevCogRec* cog) { PushFocus(cog, drevCamera_GetPrimaryFocus); }
void GetSecondaryFocus(drevCogRec* cog) { PushFocus(cog, drevCamera_GetSecondaryFocus); }

void SetCurrentCamera(drevCogRec* cog)
{
    if (drevCameraRec* camera = PopCamera(cog))
        drevCamera_SetCurrent(camera);
}

// Searches the seven slots for the current camera's pointer. Pushes -1 when there is no current
// camera or it is not one of the slots.
void GetCurrentCamera(drevCogRec* cog)
{
    int32_t n = -1;
    for (int i = 0; i < kNumCameras && n < 0; i++)
        if (drevCamera_pCurrent && drevCamera_aCameras[i] == drevCamera_pCurrent)
            n = i;
    drevCogInterp_PushInt(cog, n);
}

void CycleCamera(drevCogRec*) { drevCamera_CycleCamera(); }

// Script order is offset, angles, offset rate, angle rate, so the values are popped from the end.
// Nothing shakes unless both vectors pop successfully.
void SetPovShake(drevCogRec* cog)
{
    float angleRate = drevCogInterp_PopFlex(cog);
    float offsetRate = drevCogInterp_PopFlex(cog);
    rendVector3 angles, offset;
    bool anglesOk = drevCogVerbs_PopVec(cog, &angles);
    bool offsetOk = drevCogVerbs_PopVec(cog, &offset);
    if (anglesOk && offsetOk)
        drevCamera_SetPovShake(&offset, &angles, offsetRate, angleRate);
}

void SetCameraStateFlags(drevCogRec* cog) { drevCamera_SetStateFlags((uint32_t)drevCogInterp_PopInt(cog)); }
void GetCameraStateFlags(drevCogRec* cog) { drevCogInterp_PushInt(cog, (int32_t)drevCamera_GetStateFlags()); }

// Pops rate, zoom, then camera. An invalid camera number still uses up all three arguments.
void SetCameraZoom(drevCogRec* cog)
{
    float rate = drevCogInterp_PopFlex(cog);
    float zoom = drevCogInterp_PopFlex(cog);
    if (drevCameraRec* camera = PopCamera(cog))
        drevCamera_SetZoom(camera, zoom, rate);
}

} // namespace

// Maps each view verb name to its handler.
const drevCogVerbEntry drevCogVerbsCore_aView[] = {
    {"surfaceanim", SurfaceAnim},
    {"materialanim", MaterialAnim},
    {"stopanim", StopAnim},
    {"stopsurfaceanim", StopSurfaceAnim},
    {"getsurfaceanim", GetSurfaceAnim},
    {"getmaterialcel", GetMaterialCel},
    {"setmaterialcel", SetMaterialCel},
    {"newcoloreffect", NewColorEffect},
    {"modifycoloreffect", ModifyColorEffect},
    {"freecoloreffect", FreeColorEffect},
    {"adddynamictint", AddDynamicTint},
    {"adddynamicadd", AddDynamicAdd},
    {"worldflash", WorldFlash},
    {"enableirmode", EnableIRMode},
    {"disableirmode", DisableIRMode},
    {"setcamerafocus", SetCameraFocus},
    {"getprimaryfocus", GetPrimaryFocus},
    {"getsecondaryfocus", GetSecondaryFocus},
    {"setcurrentcamera", SetCurrentCamera},
    {"getcurrentcamera", GetCurrentCamera},
    {"cyclecamera", CycleCamera},
    {"setpovshake", SetPovShake},
    {"setcamerastateflags", SetCameraStateFlags},
    {"getcamerastateflags", GetCameraStateFlags},
    {"setcamerazoom", SetCameraZoom},
};
// Counted from the array, so it follows any change to the table.
const int drevCogVerbsCore_numView = (int)(sizeof(drevCogVerbsCore_aView) / sizeof(drevCogVerbsCore_aView[0]));
