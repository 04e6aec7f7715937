// World-state messages: builders and handlers of surfaces, sectors, timers
// and palette effects, and the slots of the records whose modules are not
// built yet.
#include "Net/drevNetWorld.h"

#include "Engine/drevAnim.h"
#include "Engine/drevCamera.h"
#include "Engine/drevEvent.h"
#include "Engine/drevPuppet.h"
#include "Engine/drevState.h"
#include "General/stdPalEffects.h"
#include "Net/drevNetCodec.h"
#include "Net/drevNetMsg.h"
#include "Render/rendColormap.h"
#include "Render/rendKeyframe.h"
#include "Render/rendMaterial.h"
#include "Render/rendPuppet.h"
#include "World/drevThing.h"
#include "World/drevMaterial.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "World/drevWorld.h"

namespace {

// The sector flag bit that hides a sector's adjoins.
constexpr uint32_t kAdjoinsOff = 0x80;
// The sector flag bit under which a SECTORSTATE record carries a thrust vector.
constexpr uint32_t kThrust = 0x8;


// A change of the adjoins-off flag shows or hides the sector's adjoins.
void SetSectorFlags(drevSectorRec* sector, uint32_t flags)
{
    // The new flags are stored before the adjoin call runs. Only a change of the adjoins-off bit
    // calls into the sector module, so sending the same state again does nothing more.
    const uint32_t before = sector->flags;
    sector->flags = flags;
    if ((flags & kAdjoinsOff) && !(before & kAdjoinsOff))
        drevSector_DisableAdjoins(sector);
    else if (!(flags & kAdjoinsOff) && (before & kAdjoinsOff))
        drevSector_EnableAdjoins(sector);
}

// Layout: sector index, then flags, as HandleSectorFlags reads them.
void SendSectorFlags(drevSectorRec* sector, int target, uint32_t outputs)
{
    if (!sector)
        return;
    drevNetWriter w(DREVNETMSG_SECTORFLAGS);
    w.U16((uint16_t)sector->index);
    w.U32(sector->flags);
    drevNetMsg_Send(w.msg, target, outputs, !(sector->flags & kAdjoinsOff));
}

// Gives the colormap's position in its world's array, found by pointer difference. A missing
// world, colormap or array gives 0, so the receiver then sets colormap 0.
int ColormapIndex(const drevSectorRec* sector)
{
    const drevWorldRec* world = drevWorld_OfSector(sector);
    if (!world || !sector->colormap || !world->aColormaps)
        return 0;
    return (int)(sector->colormap - world->aColormaps);
}

// The thrust vector is written only when the thrust bit is set. The handler tests the same bit in
// the sent flags and sets a zero thrust when it is clear.
void SendSector(drevSectorRec* sector, int target, uint32_t outputs)
{
    if (!sector)
        return;
    drevNetWriter w(DREVNETMSG_SECTORSTATE);
    w.U16((uint16_t)sector->index);
    w.U16((uint16_t)ColormapIndex(sector));
    w.U32(sector->flags);
    w.F32(sector->ambientLight);
    w.F32(sector->extraLight);
    if (sector->flags & kThrust)
        w.Vec(sector->thrust);
    w.Vec(sector->tint);
    drevNetMsg_Send(w.msg, target, outputs, 1);
}

// A material index of -1 means no material. Adjoin flags are appended only when this surface has
// an adjoin, and the handler decides whether to read them from its own copy of the surface, so
// both sides must agree about adjoins.
void SendSurface(drevSurfaceRec* surface, int target, uint32_t outputs)
{
    if (!surface)
        return;
    const rendFace& face = surface->face;
    drevNetWriter w(DREVNETMSG_SURFACESTATE);
    w.U16((uint16_t)surface->index);
    w.U32(surface->flags);
    w.S32(face.material ? face.material->index : -1);
    w.S16((int16_t)face.celNum);
    w.F32(face.texOffset.x);
    w.F32(face.texOffset.y);
    w.F32(face.extraLight);
    w.U32((uint32_t)face.type);
    w.U32((uint32_t)face.geometryMode);
    w.U32((uint32_t)face.lightingMode);
    w.U32((uint32_t)face.textureMode);
    if (surface->adjoin)
        w.U32(surface->adjoin->flags);
    drevNetMsg_Send(w.msg, target, outputs, 1);
}

} // namespace

// p must be a drevTimerRec. Each parameter word is written in turn, and the handler reads exactly
// four.
void drevNetWorld_SendTimer(void* p, int target, uint32_t outputs)
{
    const drevTimerRec* timer = static_cast<const drevTimerRec*>(p);
    if (!timer)
        return;
    // A timer already due is restored with nothing left to wait.
    const int32_t left = (int32_t)(timer->dueMs - drevClock.totalMs);
    drevNetWriter w(DREVNETMSG_TIMEREVENT);
    w.U32(left > 0 ? (uint32_t)left : 0);
    for (uint32_t word : timer->params)
        w.U32(word);
    w.U16((uint16_t)timer->kind);
    drevNetMsg_Send(w.msg, target, outputs, 1);
}

// The request count and the four enable bytes come first. Then every request slot follows: a U16
// in-use word, with the effect fields only for slots in use. HandlePalEffects reads
// STDPALEFFECTS_MAX_REQUESTS slots, so that must equal the number of entries in
// stdPalEffects_aRequests.
void drevNetWorld_SendPalEffects(int target, uint32_t outputs)
{
    const stdPalEffectsState& s = stdPalEffects_state;
    drevNetWriter w(DREVNETMSG_PALEFFECTS);
    w.U16((uint16_t)stdPalEffects_numRequests);
    w.U8((uint8_t)s.bFilterEnabled);
    w.U8((uint8_t)s.bTintEnabled);
    w.U8((uint8_t)s.bAddEnabled);
    w.U8((uint8_t)s.bFadeEnabled);
    for (const stdPalEffectRequest& q : stdPalEffects_aRequests) {
        w.U16((uint16_t)q.bInUse);
        if (!q.bInUse)
            continue;
        const stdPalEffect& e = q.effect;
        // The three filter booleans are packed into bits 1, 2 and 4.
        w.U16((uint16_t)((e.filterRed ? 1 : 0) | (e.filterGreen ? 2 : 0) | (e.filterBlue ? 4 : 0)));
        // The order red, blue, green is kept here and in HandlePalEffects.
        w.F32(e.tintRed);
        w.F32(e.tintBlue);
        w.F32(e.tintGreen);
        w.U32((uint32_t)e.addRed);
        w.U32((uint32_t)e.addBlue);
        w.U32((uint32_t)e.addGreen);
        w.F32(e.fade);
        w.U16((uint16_t)q.ownerId);
    }
    drevNetMsg_Send(w.msg, target, outputs, 1);
}

// The thing goes by its index, not its net id. A track without flags or without a keyframe is sent
// as a single 0 word. Each used track adds its keyframe index, host id, priorities, speed, weight
// and frames. The mode words follow only when the thing has a puppet state, and the handler
// refuses a thing that lacks one.
void drevNetWorld_SendPuppetState(drevThingRec* thing, int target, uint32_t outputs)
{
    if (!thing || !thing->renderObj.puppet)
        return;
    drevNetWriter w(DREVNETMSG_PUPPETSTATE);
    w.U32((uint32_t)thing->index);
    for (const rendPuppetTrack& t : thing->renderObj.puppet->aTracks) {
        const bool used = t.flags != 0 && t.keyframe;
        w.U32(used ? t.flags : 0);
        if (!used)
            continue;
        w.U32((uint32_t)t.keyframe->index);
        w.U32(t.hostId);
        w.S16((int16_t)t.lowPriority);
        w.S16((int16_t)t.highPriority);
        w.F32(t.speed);
        w.F32(t.weight);
        w.F32(t.curFrame);
        w.F32(t.prevFrame);
    }
    if (const drevPuppetState* state = thing->puppetState) {
        w.U32((uint32_t)state->modeRow);
        w.S16((int16_t)state->armedMode);
        w.S16((int16_t)state->water);
    }
    drevNetMsg_Send(w.msg, target, outputs, 1);
}

namespace {

// The six cameras of the record are the slots other than the empty one.
constexpr int kNumCameras = 6;
// Numbers 0..5 map to array slots, skipping DREVCAMERA_EMPTY_SLOT. Numbers below it stay as they
// are, and the rest move up one (the number equal to the empty slot goes to the slot after it).
int CameraSlot(int number) { return number < DREVCAMERA_EMPTY_SLOT ? number : number + 1; }
// Sent for a camera slot that has no camera, and set by the handler for a field of view outside
// 5..179.
constexpr float kDefaultFov = 90.0f;

// A missing focus is sent as 0xFFFFFFFF, which the handler reads as "no focus".
uint32_t FocusIndex(const drevThingRec* thing) { return thing ? (uint32_t)thing->index : 0xFFFFFFFFu; }

} // namespace

void drevNetWorld_SendCameraState(int target, uint32_t outputs)
{
    // Found by comparing pointers. If the current camera is none of the six, camera 0 is sent.
    int current = 0;
    for (int i = 0; i < kNumCameras; i++)
        if (drevCamera_pCurrent && drevCamera_aCameras[CameraSlot(i)] == drevCamera_pCurrent)
            current = i;
    drevNetWriter w(DREVNETMSG_CAMERASTATE);
    w.U16((uint16_t)current);
    w.U32((uint32_t)drevCamera_stateWord);
    w.U32((uint32_t)drevCamera_cyclePos);
    w.Vec(drevCamera_povShake.angleOffset);
    w.Vec(drevCamera_povShake.posOffset);
    w.F32(drevCamera_povShake.angleDecay);
    w.F32(drevCamera_povShake.posDecay);
    for (int i = 0; i < kNumCameras; i++) {
        const drevCameraRec* c = drevCamera_aCameras[CameraSlot(i)];
        w.U32(c ? FocusIndex(c->primaryFocus) : 0xFFFFFFFFu);
        w.U32(c ? FocusIndex(c->secondaryFocus) : 0xFFFFFFFFu);
        // During an active zoom the zoom's target field of view is sent, so receivers start at the
        // end of the zoom.
        w.F32(c ? (c->bZoomActive ? c->zoomTargetFov : c->fov) : kDefaultFov);
    }
    // The local player's two palette-effect requests belong to the player module.
    w.S16(-1);
    w.S16(-1);
    drevNetMsg_Send(w.msg, target, outputs, 1);
}

namespace {

// Either thing bit puts a thing index and serial into ANIMSTATE.
constexpr uint32_t kAnimThing = DREVANIM_THING | DREVANIM_THING_LIGHT;

// A null material is sent as 0xFFFFFFFF, which the handler refuses when the material bit is set.
uint32_t MaterialIndex(const rendMaterial* material) { return material ? (uint32_t)material->index : 0xFFFFFFFFu; }

// The slot id comes first and the flags second. Each group follows only under its flag bit, in the
// fixed order that drevNetWorld_HandleAnim reads.
void SendAnim(drevAnimSlot* slot, int target, uint32_t outputs)
{
    if (!slot)
        return;
    const uint32_t flags = slot->flags;
    drevNetWriter w(DREVNETMSG_ANIMSTATE);
    w.U32(slot->id);
    w.U32(flags);
    if (flags & kAnimThing) {
        w.U32(slot->thing ? (uint32_t)slot->thing->index : 0xFFFFFFFFu);
        w.U32(slot->thingSerial);
    }
    if (flags & DREVANIM_SURFACE)
        w.U32(slot->surface ? slot->surface->index : 0xFFFFFFFFu);
    if (flags & DREVANIM_SLIDE) {
        w.F32(slot->speedU);
        w.F32(slot->speedV);
        w.Vec(slot->velocity);
    }
    if (flags & DREVANIM_FRAMES) {
        w.U32(slot->nextFrameMs);
        w.U32(slot->periodMs);
        w.S32(slot->frame);
    }
    if (flags & DREVANIM_LIGHT) {
        w.F32(slot->lightNow);
        w.F32(slot->lightTarget);
        w.F32(slot->lightRate);
        w.F32(slot->lightStart);
    }
    if (flags & DREVANIM_MATERIAL)
        w.U32(MaterialIndex(slot->source));
    if (flags & DREVANIM_SECTOR)
        w.U32(slot->sector ? slot->sector->index : 0xFFFFFFFFu);
    drevNetMsg_Send(w.msg, target, outputs, 1);
}

} // namespace

// Every handler returns this result, so 0 means refused and 1 means applied. The log line names
// the message, its size, its sender and the reason.
int drevNet_Refuse(const drevNetMsgRec* msg, const char* why)
{
    STD_WARNING("message %d (%u bytes) from player %d refused: %s\n", msg->id, msg->length, (int)msg->sender, why);
    return 0;
}

// Accepted only from the world keeper. The flags go through SetSectorFlags, so a change of the
// adjoins-off bit also shows or hides the adjoins.
int drevNetWorld_HandleSectorFlags(drevNetMsgRec* msg)
{
    if (!drevNet_FromWorldKeeper(msg))
        return drevNet_Refuse(msg, drevNet_kWorldByHost);
    drevNetReader r = drevNet_Reader(msg);
    const uint16_t index = r.U16();
    const uint32_t flags = r.U32();
    if (!r.Ok())
        return drevNet_RefuseRead(msg, r, "short record");
    drevSectorRec* sector = drevSector_GetByIndex(index);
    if (!sector)
        return drevNet_Refuse(msg, "no such sector");
    SetSectorFlags(sector, flags);
    return 1;
}

// The colormap index is checked against the sector's own world before anything changes. After
// that, every field is set, with a zero thrust when the thrust bit is clear.
int drevNetWorld_HandleSector(drevNetMsgRec* msg)
{
    if (!drevNet_FromWorldKeeper(msg))
        return drevNet_Refuse(msg, drevNet_kWorldByHost);
    drevNetReader r = drevNet_Reader(msg);
    const uint16_t index = r.U16();
    const uint16_t colormap = r.U16();
    const uint32_t flags = r.U32();
    const float ambient = r.F32();
    const float extra = r.F32();
    const rendVector3 thrust = (flags & kThrust) ? r.Vec() : rendVector3{0, 0, 0};
    const rendVector3 tint = r.Vec();
    if (!r.Ok())
        return drevNet_RefuseRead(msg, r, "short record");
    drevSectorRec* sector = drevSector_GetByIndex(index);
    const drevWorldRec* world = sector ? drevWorld_OfSector(sector) : nullptr;
    if (!sector || !world)
        return drevNet_Refuse(msg, "no such sector");
    if (colormap >= world->numColormaps)
        return drevNet_Refuse(msg, "no such colormap");
    sector->colormap = &world->aColormaps[colormap];
    SetSectorFlags(sector, flags);
    sector->ambientLight = ambient;
    sector->extraLight = extra;
    sector->thrust = thrust;
    sector->tint = tint;
    return 1;
}

// Only the world keeper may send this. Modes and material are checked before any field changes,
// and the face type is copied as sent.
int drevNetWorld_HandleSurface(drevNetMsgRec* msg)
{
    if (!drevNet_FromWorldKeeper(msg))
        return drevNet_Refuse(msg, drevNet_kWorldByHost);
    drevNetReader r = drevNet_Reader(msg);
    const uint16_t index = r.U16();
    const uint32_t flags = r.U32();
    const int32_t materialIndex = r.S32();
    int32_t cel = r.S16();
    rendVector2 offset;
    offset.x = r.F32();
    offset.y = r.F32();
    const float extraLight = r.F32();
    const uint32_t faceType = r.U32();
    const uint32_t geometry = r.U32();
    const uint32_t lighting = r.U32();
    const uint32_t texture = r.U32();
    if (!r.Ok())
        return drevNet_RefuseRead(msg, r, "short record");
    drevSurfaceRec* surface = drevSurface_GetByIndex(index);
    if (!surface)
        return drevNet_Refuse(msg, "no such surface");
    // Whether the record carries adjoin flags depends on the local surface, so this read has to
    // wait for the lookup and needs its own check for a short record.
    const uint32_t adjoinFlags = surface->adjoin ? r.U32() : 0;
    if (!r.Ok())
        return drevNet_RefuseRead(msg, r, "short record");
    if (geometry > DREVNET_MAX_GEOMETRY_MODE || lighting > DREVNET_MAX_LIGHTING_MODE ||
        texture > DREVNET_MAX_TEXTURE_MODE)
        return drevNet_Refuse(msg, "mode out of range");
    rendMaterial* material = materialIndex < 0 ? nullptr : drevMaterial_GetByIndex(materialIndex);
    if (materialIndex >= 0 && !material)
        return drevNet_Refuse(msg, "no such material");
    // An unusable cel becomes -1 instead of refusing the record. Example: a material with 4 cels
    // and cel 7 gives -1, and so does any cel with no material.
    if (cel != -1 && (!material || cel < 0 || cel >= material->numCels))
        cel = -1;
    rendFace& face = surface->face;
    surface->flags = flags;
    face.material = material;
    face.celNum = cel;
    face.texOffset = offset;
    face.extraLight = extraLight;
    face.type = (int)faceType;
    face.geometryMode = (int)geometry;
    face.lightingMode = (int)lighting;
    face.textureMode = (int)texture;
    if (surface->adjoin)
        surface->adjoin->flags = adjoinFlags;
    return 1;
}

// The time left becomes the new timer's delay. The kind must be in range and have a callback. A
// full timer table refuses the record.
int drevNetWorld_HandleTimer(drevNetMsgRec* msg)
{
    if (!drevNet_FromWorldKeeper(msg))
        return drevNet_Refuse(msg, drevNet_kNotWorldKeeper);
    drevNetReader r = drevNet_Reader(msg);
    const uint32_t left = r.U32();
    uint32_t params[4];
    for (uint32_t& p : params)
        p = r.U32();
    const uint16_t kind = r.U16();
    if (!r.Ok())
        return drevNet_RefuseRead(msg, r, "short record");
    if (kind >= DREVEVENT_NUM_KINDS || !drevEvent_aSlots[kind].callback)
        return drevNet_Refuse(msg, "no such timer kind");
    return drevEvent_SetTimer(kind, params, left) ? 1 : drevNet_Refuse(msg, "no free timer");
}

// The whole record goes into local copies first, so a short or out-of-range record leaves the live
// effects untouched. Once accepted, the table is replaced whole and every changed flag is raised,
// so that stdPalEffects_Refresh recomputes all four effects.
int drevNetWorld_HandlePalEffects(drevNetMsgRec* msg)
{
    if (!drevNet_FromWorldKeeper(msg))
        return drevNet_Refuse(msg, drevNet_kNotWorldKeeper);
    drevNetReader r = drevNet_Reader(msg);
    const uint16_t count = r.U16();
    uint8_t enabled[4];
    for (uint8_t& e : enabled)
        e = r.U8();
    stdPalEffectRequest requests[STDPALEFFECTS_MAX_REQUESTS] = {};
    for (stdPalEffectRequest& q : requests) {
        q.bInUse = r.U16();
        if (!q.bInUse)
            continue;
        stdPalEffect& e = q.effect;
        const uint16_t filter = r.U16();
        e.filterRed = (filter & 1) != 0;
        e.filterGreen = (filter & 2) != 0;
        e.filterBlue = (filter & 4) != 0;
        e.tintRed = r.F32();
        e.tintBlue = r.F32();
        e.tintGreen = r.F32();
        e.addRed = r.S32();
        e.addBlue = r.S32();
        e.addGreen = r.S32();
        e.fade = r.F32();
        q.ownerId = r.U16();
    }
    if (!r.Ok())
        return drevNet_RefuseRead(msg, r, "short record");
    if (count > STDPALEFFECTS_MAX_REQUESTS)
        return drevNet_Refuse(msg, "request count out of range");
    stdPalEffects_numRequests = count;
    stdPalEffectsState& s = stdPalEffects_state;
    s.bFilterEnabled = enabled[0];
    s.bTintEnabled = enabled[1];
    s.bAddEnabled = enabled[2];
    s.bFadeEnabled = enabled[3];
    for (int i = 0; i < STDPALEFFECTS_MAX_REQUESTS; i++)
        stdPalEffects_aRequests[i] = requests[i];
    s.bFilterChanged = s.bTintChanged = s.bAddChanged = s.bFadeChanged = 1;
    stdPalEffects_Refresh();
    return 1;
}

// The fields are gathered into a local slot. A record with no flags stops the slot with that id
// and applies nothing else.
int drevNetWorld_HandleAnim(drevNetMsgRec* msg)
{
    if (!drevNet_FromWorldKeeper(msg))
        return drevNet_Refuse(msg, drevNet_kWorldByHost);
    drevNetReader r = drevNet_Reader(msg);
    drevAnimSlot in{};
    in.id = r.U32();
    in.flags = r.U32();
    const uint32_t flags = in.flags;
    uint32_t thingIndex = 0xFFFFFFFFu, surfaceIndex = 0xFFFFFFFFu, materialIndex = 0xFFFFFFFFu;
    uint32_t sectorIndex = 0xFFFFFFFFu;
    if (flags & kAnimThing) {
        thingIndex = r.U32();
        in.thingSerial = r.U32();
    }
    if (flags & DREVANIM_SURFACE)
        surfaceIndex = r.U32();
    if (flags & DREVANIM_SLIDE) {
        in.speedU = r.F32();
        in.speedV = r.F32();
        in.velocity = r.Vec();
    }
    if (flags & DREVANIM_FRAMES) {
        in.nextFrameMs = r.U32();
        in.periodMs = r.U32();
        in.frame = r.S32();
    }
    if (flags & DREVANIM_LIGHT) {
        in.lightNow = r.F32();
        in.lightTarget = r.F32();
        in.lightRate = r.F32();
        in.lightStart = r.F32();
    }
    if (flags & DREVANIM_MATERIAL)
        materialIndex = r.U32();
    if (flags & DREVANIM_SECTOR)
        sectorIndex = r.U32();
    if (!r.Ok())
        return drevNet_RefuseRead(msg, r, "short record");
    drevAnimSlot* slot = drevAnim_GetById(in.id);
    if (flags == 0) {
        drevAnim_Stop(slot);
        return 1;
    }
    // The animation's source material is chosen in order: the thing's sprite, then the surface's
    // material, then an explicit material. A later choice overrides an earlier one.
    if (flags & kAnimThing) {
        // 0xFFFFFFFF and any index above 0xFFFF are refused without a lookup.
        in.thing = thingIndex <= 0xFFFF ? drevThing_GetByIndex((int)thingIndex) : nullptr;
        if (!in.thing || !drevThing_IsValid(in.thing))
            return drevNet_Refuse(msg, "no such thing");
        if (rendMaterial* sprite = drevAnim_ThingSpriteMaterial(in.thing))
            in.source = sprite;
    }
    if (flags & DREVANIM_SURFACE) {
        in.surface = surfaceIndex <= 0xFFFF ? drevSurface_GetByIndex((int)surfaceIndex) : nullptr;
        if (!in.surface)
            return drevNet_Refuse(msg, "no such surface");
        in.source = in.surface->face.material;
    }
    if (flags & DREVANIM_MATERIAL) {
        in.source = materialIndex <= 0xFFFF ? drevMaterial_GetByIndex((int)materialIndex) : nullptr;
        if (!in.source)
            return drevNet_Refuse(msg, "no such material");
    }
    if (flags & DREVANIM_SECTOR) {
        in.sector = sectorIndex <= 0xFFFF ? drevSector_GetByIndex((int)sectorIndex) : nullptr;
        if (!in.sector)
            return drevNet_Refuse(msg, "no such sector");
    }
    // An existing slot with this id is reused, and otherwise a new one is taken. Either way the
    // whole slot is overwritten with the record.
    if (!slot && !(slot = drevAnim_Alloc()))
        return drevNet_Refuse(msg, "no free animation slot");
    *slot = in;
    return 1;
}
// Only the world keeper may send this. The tracks are read and their keyframes checked into a
// local table before the puppet changes. The puppet is then reset and refilled: each used track
// goes back to the same index, and the others stay as the reset left them.
int drevNetWorld_HandlePuppetState(drevNetMsgRec* msg)
{
    if (!drevNet_FromWorldKeeper(msg))
        return drevNet_Refuse(msg, drevNet_kNotWorldKeeper);
    struct Track {
        uint32_t flags, trackId;
        rendKeyframe* keyframe;
        int16_t low, high;
        float speed, weight, cur, prev;
    } tracks[RENDPUPPET_MAX_TRACKS] = {};
    drevNetReader r = drevNet_Reader(msg);
    const uint32_t index = r.U32();
    drevThingRec* thing = index <= 0xFFFF ? drevThing_GetByIndex((int)index) : nullptr;
    if (!r.Ok() || !thing || !thing->renderObj.puppet || !thing->puppetState)
        return drevNet_Refuse(msg, "no such thing with a puppet state");
    for (Track& t : tracks) {
        t.flags = r.U32();
        if (!t.flags)
            continue;
        const uint32_t keyIndex = r.U32();
        t.trackId = r.U32();
        t.low = r.S16();
        t.high = r.S16();
        t.speed = r.F32();
        t.weight = r.F32();
        t.cur = r.F32();
        t.prev = r.F32();
        t.keyframe = keyIndex <= 0xFFFF ? drevPuppet_GetKeyframeByIndex((int)keyIndex) : nullptr;
        // A missing keyframe is refused here only when the read is still whole. A short record is
        // reported as short below.
        if (r.Ok() && !t.keyframe)
            return drevNet_Refuse(msg, "no such keyframe");
    }
    const uint32_t modeWord = r.U32();
    const int16_t armed = r.S16();
    const int16_t water = r.S16();
    if (!r.Ok())
        return drevNet_RefuseRead(msg, r, "short record");
    // Both modes must lie in 0..DREVNET_MAX_PUPPET_MODE. They are applied through the puppet
    // module rather than stored directly.
    if (armed < 0 || armed > DREVNET_MAX_PUPPET_MODE || water < 0 || water > DREVNET_MAX_PUPPET_MODE)
        return drevNet_Refuse(msg, "puppet mode out of range");
    rendPuppet* puppet = thing->renderObj.puppet;
    rendPuppet_Reset(puppet, &thing->renderObj);
    for (int i = 0; i < RENDPUPPET_MAX_TRACKS; i++) {
        const Track& t = tracks[i];
        if (!t.flags)
            continue;
        rendPuppetTrack& track = puppet->aTracks[i];
        track.flags = t.flags;
        track.keyframe = t.keyframe;
        track.hostId = t.trackId;
        track.lowPriority = t.low;
        track.highPriority = t.high;
        track.speed = t.speed;
        track.weight = t.weight;
        track.curFrame = t.cur;
        track.prevFrame = t.prev;
    }
    thing->puppetState->modeRow = (int32_t)modeWord;
    drevPuppet_SetArmedMode(thing, armed);
    drevPuppet_SetWaterMode(thing, water);
    return 1;
}

// Focus indexes must name valid things, with 0xFFFFFFFF meaning none. A field of view outside
// 5..179, NaN included, falls back to 90. The current camera must be below 6 and the cycle
// position 0 or 1. All six cameras must exist before any of them changes.
int drevNetWorld_HandleCameraState(drevNetMsgRec* msg)
{
    if (!drevNet_FromWorldKeeper(msg))
        return drevNet_Refuse(msg, drevNet_kNotWorldKeeper);
    drevNetReader r = drevNet_Reader(msg);
    const uint16_t current = r.U16();
    const uint32_t stateWord = r.U32();
    const uint32_t cyclePos = r.U32();
    drevCameraShake shake;
    shake.angleOffset = r.Vec();
    shake.posOffset = r.Vec();
    shake.angleDecay = r.F32();
    shake.posDecay = r.F32();
    drevThingRec* focus[kNumCameras][2] = {};
    float fov[kNumCameras];
    for (int i = 0; i < kNumCameras; i++) {
        for (drevThingRec*& f : focus[i]) {
            const uint32_t index = r.U32();
            f = index == 0xFFFFFFFFu || index > 0xFFFF ? nullptr : drevThing_GetByIndex((int)index);
            if (r.Ok() && index != 0xFFFFFFFFu && (!f || !drevThing_IsValid(f)))
                return drevNet_Refuse(msg, "no such focus thing");
        }
        fov[i] = r.F32();
        if (!(fov[i] >= 5.0f && fov[i] <= 179.0f))
            fov[i] = kDefaultFov;
    }
    const int16_t effects[2] = {r.S16(), r.S16()};
    if (!r.Ok())
        return drevNet_RefuseRead(msg, r, "short record");
    if (current >= kNumCameras || cyclePos > 1)
        return drevNet_Refuse(msg, "camera out of range");
    // These request numbers are checked but set nothing here.
    for (int16_t e : effects)
        if (e < -1 || e >= STDPALEFFECTS_MAX_REQUESTS)
            return drevNet_Refuse(msg, "palette-effect request out of range");
    for (int i = 0; i < kNumCameras; i++)
        if (!drevCamera_aCameras[CameraSlot(i)])
            return drevNet_Refuse(msg, "cameras not started");
    for (int i = 0; i < kNumCameras; i++) {
        drevCameraRec* c = drevCamera_aCameras[CameraSlot(i)];
        c->primaryFocus = focus[i][0];
        c->secondaryFocus = focus[i][1];
        c->fov = fov[i];
        // Any zoom in progress is dropped: the camera sits at the sent field of view with both
        // zoom scales at 1.
        c->bZoomActive = 0;
        c->zoomFactor = c->zoomScale = 1.0f;
        c->zoomTargetFov = fov[i];
        rendCamera_SetFOV(&c->camera3D, fov[i]);
    }
    drevCamera_pCurrent = drevCamera_aCameras[CameraSlot(current)];
    drevCamera_stateWord = (int)stateWord;
    drevCamera_cyclePos = (int)cyclePos;
    drevCamera_povShake = shake;
    return 1;
}


// The four world senders defined above. drevNetWorld_calls starts as a copy of this table and may
// be reassigned.
constexpr drevNetWorldCalls drevNetWorld_defaultCalls = {
    .sendSector = SendSector,
    .sendSectorFlags = SendSectorFlags,
    .sendSurface = SendSurface,
    .sendAnim = SendAnim,
};
drevNetWorldCalls drevNetWorld_calls = drevNetWorld_defaultCalls;

// Each public world sender goes through drevNetWorld_calls, so a replaced entry changes what every
// caller sends.
void drevNetWorld_SendSector(drevSectorRec* sector, int target, uint32_t outputs)
{
    drevNetWorld_calls.sendSector(sector, target, outputs);
}
void drevNetWorld_SendSectorFlags(drevSectorRec* sector, int target, uint32_t outputs)
{
    drevNetWorld_calls.sendSectorFlags(sector, target, outputs);
}
void drevNetWorld_SendSurface(drevSurfaceRec* surface, int target, uint32_t outputs)
{
    drevNetWorld_calls.sendSurface(surface, target, outputs);
}
void drevNetWorld_SendAnim(drevAnimSlot* slot, int target, uint32_t outputs)
{
    drevNetWorld_calls.sendAnim(slot, target, outputs);
}
