// Surface, sky, material, sprite and light animations in 256 slots (see
// drevAnim.h).
#include "Engine/drevAnim.h"

#include <cmath>
#include <cstring>

#include "Engine/drevGameHooks.h"
#include "Engine/drevState.h"
#include "Platform/platFpu.h"
#include "Render/rendMaterial.h"
#include "Render/rendMatrix.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"

// A slot whose flags are 0 is free; scans skip such slots.
drevAnimSlot drevAnim_aSlots[DREVANIM_NUM_SLOTS];
// Count of slot numbers on the drevAnim_aFree stack.
int drevAnim_numFree = 0;
// Highest slot number that may be in use; every scan stops here, and it is -1 once all slots are
// released.
int drevAnim_highest = 0;
// Set by the open call and cleared by the close call.
int drevAnim_bOpen = 0;

namespace {

// Stack of free slot numbers; the top is at drevAnim_numFree - 1.
int drevAnim_aFree[DREVANIM_NUM_SLOTS];

// Texture offsets are kept small so that they do not lose precision.
constexpr float kOffsetWrap = 1024.0f;
// Edges shorter than this cannot give a slide direction.
constexpr float kMinEdge = 0.0001f;

} // namespace

void drevAnim_Reset()
{
    memset(drevAnim_aSlots, 0, sizeof drevAnim_aSlots);
    for (int i = 0; i < DREVANIM_NUM_SLOTS; i++)
        drevAnim_aFree[i] = DREVANIM_NUM_SLOTS - 1 - i;
    drevAnim_numFree = DREVANIM_NUM_SLOTS;
    // Left at 0 though slot 0 is free; scans just visit it and skip it.
    drevAnim_highest = 0;
}

namespace {

int drevAnim_SlotNumber(const drevAnimSlot* slot) { return (int)(slot - drevAnim_aSlots); }

void drevAnim_Release(drevAnimSlot* slot)
{
    const int n = drevAnim_SlotNumber(slot);
    slot->flags = 0;
    drevAnim_aFree[drevAnim_numFree++] = n;
    if (n == drevAnim_highest) {
        // When the top slot is released, highest walks down to the next used slot; releasing any
        // lower slot leaves highest unchanged.
        int h = n - 1;
        while (h >= 0 && drevAnim_aSlots[h].flags == 0)
            h--;
        drevAnim_highest = h;
    }
}

uint32_t drevAnim_Period(float fps)
{
    // Non-positive and NaN rates both give period 0, meaning the frames never step.
    if (!(fps > 0.0f))
        return 0;
    // The period is 1000/fps milliseconds, about 66.7 for 15 fps before conversion.
    return platFpu_TruncateHeldUnsigned(1000.0 / (double)fps);
}

int drevAnim_FirstFrame(uint32_t playFlags)
{
    // LOOP_FROM_2 takes precedence over LOOP_FROM_1.
    if (playFlags & DREVANIM_LOOP_FROM_2)
        return 2;
    if (playFlags & DREVANIM_LOOP_FROM_1)
        return 1;
    return 0;
}

drevAnimSlot* drevAnim_StartFrames(uint32_t kind, rendMaterial* source, float fps, uint32_t playFlags)
{
    drevAnimSlot* slot = drevAnim_Alloc();
    if (!slot)
        return nullptr;
    // Only the low 16 bits of playFlags are kept; drevAnim_WrapFrame reads the loop bits back from
    // here.
    slot->flags = kind | DREVANIM_FRAMES | (playFlags & 0xffff);
    slot->source = source;
    slot->frame = drevAnim_FirstFrame(playFlags);
    slot->periodMs = drevAnim_Period(fps);
    // The first step comes one period after the start.
    slot->nextFrameMs = drevClock.totalMs + slot->periodMs;
    return slot;
}

drevAnimSlot* drevAnim_StartRamp(uint32_t kind, float current, float target, float seconds)
{
    // An equal target gives no slot, and so does a full table; callers get null either way.
    if (target == current)
        return nullptr;
    drevAnimSlot* slot = drevAnim_Alloc();
    if (!slot)
        return nullptr;
    slot->flags = kind;
    // A ramp over no time arrives in the next tick.
    const float time = seconds > 0.0f ? seconds : 0.001f;
    // The rate is per second: from 0 to 1 over 2 s is 0.5 per second.
    slot->lightRate = (target - current) / time;
    slot->lightNow = current;
    slot->lightStart = current;
    slot->lightTarget = target;
    return slot;
}

float drevAnim_Angle(float du, float dv)
{
    // Exact axis cases avoid atan2f, and no direction at all gives 0.
    if (du == 0.0f && dv == 0.0f)
        return 0.0f;
    if (du == 0.0f)
        return dv > 0.0f ? 90.0f : -90.0f;
    if (dv == 0.0f)
        return du > 0.0f ? 0.0f : 180.0f;
    // The result is in degrees, e.g. (1,1) gives 45.
    return atan2f(dv, du) * 57.29578f;
}

// The texture-space speed of a slide: the world velocity through the
// surface's texture axes, scaled by its texels per world unit.
bool drevAnim_SlideSpeed(const drevSurfaceRec* surface, const rendVector3& velocity, float* u, float* v)
{
    const drevWorldRec* world = drevWorld_OfSector(surface->sector);
    const rendFace& face = surface->face;
    if (!world || !face.aTexIdx || face.numVertices < 2)
        return false;
    rendVector3 n = face.normal;
    rendVector_Normalize3InPlace(&n);
    const rendVector3& p0 = world->aVertices[face.aVertIdx[0]];
    const rendVector2& t0 = world->aTexVertices[face.aTexIdx[0]];
    // The u axis is taken along the first edge from vertex 0 that is at least kMinEdge long.
    int k = 1;
    rendVector3 e = {};
    for (; k < face.numVertices; k++) {
        rendVector_Sub3(&e, &world->aVertices[face.aVertIdx[k]], &p0);
        if (rendVector_Len3(&e) >= kMinEdge)
            break;
    }
    // When every vertex lies on vertex 0 the face has no direction, so there is no slide.
    if (k >= face.numVertices)
        return false;
    const rendVector2& t1 = world->aTexVertices[face.aTexIdx[k]];
    rendVector_Normalize3InPlace(&e);
    // Builds a frame on the face (right along the edge, up along the normal) whose inverse maps
    // world vectors into face space.
    rendMatrix34 axes = {};
    axes.right = e;
    rendVector_Cross3(&axes.look, &n, &e);
    axes.up = n;
    rendMatrix34 m;
    rendMatrix_InvertOrtho(&m, &axes);
    // Turns face space by the angle of the same edge in texture space, so the velocity lines up
    // with the texture axes.
    const rendVector3 turn = {0.0f, drevAnim_Angle(t1.x - t0.x, t1.y - t0.y), 0.0f};
    rendMatrix_PreRotate(&m, &turn);
    // Texel scale: 320 by default, otherwise 160, 640 or 40 for surface flags 0x20, 0x10 and 0x40,
    // tested in that order.
    float s = 320.0f;
    if (surface->flags & 0x20)
        s = 160.0f;
    else if (surface->flags & 0x10)
        s = 640.0f;
    else if (surface->flags & 0x40)
        s = 40.0f;
    const rendVector3 scale = {s, s, 1.0f};
    rendMatrix_PreScale(&m, &scale);
    rendVector3 w;
    // Only the rotated velocity's x and y become the speeds, both negated.
    rendMatrix_RotateVector(&w, &velocity, &m);
    *u = -w.x;
    *v = -w.y;
    return true;
}

void drevAnim_Wrap(rendVector2* offset, int slotNumber)
{
    // Each slot wraps on every 16th frame, staggered by slot number.
    if (((uint32_t)slotNumber + drevMain_frameCount) % 16 != 0)
        return;
    // fmodf keeps the sign, so offsets stay within (-1024, 1024).
    offset->x = fmodf(offset->x, kOffsetWrap);
    offset->y = fmodf(offset->y, kOffsetWrap);
}

void drevAnim_TickSlide(drevAnimSlot* slot, int i, float dt)
{
    rendVector2* offset = nullptr;
    // A surface slide takes precedence over the horizon sky, which takes precedence over the
    // ceiling sky; sky slides need a current world.
    if ((slot->flags & DREVANIM_SURFACE) && slot->surface)
        offset = &slot->surface->face.texOffset;
    else if ((slot->flags & DREVANIM_HORIZON_SKY) && drevMain_pCurrentWorld)
        offset = &drevMain_pCurrentWorld->horizonSkyOffset;
    else if ((slot->flags & DREVANIM_CEILING_SKY) && drevMain_pCurrentWorld)
        offset = &drevMain_pCurrentWorld->ceilingSkyOffset;
    if (!offset)
        return;
    // Offsets advance by speed times the frame time in seconds.
    offset->x += slot->speedU * dt;
    offset->y += slot->speedV * dt;
    drevAnim_Wrap(offset, i);
}

// The frame after a step past the last cel: looping slots wrap to their loop
// start; a range that holds no cel to loop over stays on the last one.
// Returns false when the animation has ended.
bool drevAnim_WrapFrame(drevAnimSlot* slot, int cels)
{
    if (slot->frame < cels)
        return true;
    if (slot->flags & DREVANIM_LOOP) {
        const int start = drevAnim_FirstFrame(slot->flags & (DREVANIM_LOOP_FROM_1 | DREVANIM_LOOP_FROM_2));
        // Worked case with 8 cels looping from 1: span 7, so frame 10 becomes 1 + 9 % 7 = 3.
        const int span = cels - start;
        if (span <= 0) {
            slot->frame = cels > 0 ? cels - 1 : 0;
            return true;
        }
        // When the loop start is at or past the last cel, the frame holds on the last cel.
        slot->frame = start + (slot->frame - start) % span;
        if (slot->frame > cels - 1)
            slot->frame = cels - 1;
        return true;
    }
    // A non-looping animation ends on cel 0 with DREVANIM_END_ON_0, otherwise on its last cel.
    slot->frame = (slot->flags & DREVANIM_END_ON_0) ? 0 : (cels > 0 ? cels - 1 : 0);
    return false;
}

void drevAnim_TickFrames(drevAnimSlot* slot)
{
    const uint32_t now = drevClock.totalMs;
    // The signed difference keeps the due test right when totalMs wraps.
    if ((int32_t)(now - slot->nextFrameMs) < 0 || slot->periodMs == 0 || !slot->source)
        return;
    const uint32_t late = now - slot->nextFrameMs;
    // Late steps are caught up: period 66 and 140 ms late gives 3 frames.
    slot->frame += (int32_t)(late / slot->periodMs + 1);
    // The schedule stays on the original grid: the next step is now + 58, 198 ms after the missed
    // one.
    slot->nextFrameMs = now - late % slot->periodMs + slot->periodMs;
    const bool running = drevAnim_WrapFrame(slot, slot->source->numCels);
    // The frame goes to a thing cel, to a surface cel marked DREVSURFACE_SYNC, or to the
    // material's shared curCel.
    if (slot->flags & DREVANIM_THING) {
        drevAnim_SetThingCel(slot->thing, slot->frame);
    } else if (slot->flags & DREVANIM_SURFACE) {
        if (slot->surface) {
            slot->surface->face.celNum = slot->frame;
            slot->surface->flags |= DREVSURFACE_SYNC;
        }
    } else if (slot->flags & DREVANIM_MATERIAL) {
        slot->source->curCel = slot->frame;
    }
    // The final frame is applied before the slot is released.
    if (!running)
        drevAnim_Release(slot);
}

void drevAnim_TickRamp(drevAnimSlot* slot, float dt)
{
    float v = slot->lightNow + slot->lightRate * dt;
    bool arrived = false;
    // An overshoot clamps to the target and counts as arrival.
    if ((slot->lightRate < 0.0f && v < slot->lightTarget) || (slot->lightRate > 0.0f && v > slot->lightTarget)) {
        v = slot->lightTarget;
        arrived = true;
    }
    slot->lightNow = v;
    if ((slot->flags & DREVANIM_SURFACE) && slot->surface)
        slot->surface->face.extraLight = v;
    else if ((slot->flags & DREVANIM_THING_LIGHT) && slot->thing)
        drevAnim_SetThingLight(slot->thing, v);
    else if ((slot->flags & DREVANIM_SECTOR) && slot->sector)
        slot->sector->extraLight = v;
    if (!arrived)
        return;
    // A looping ramp swaps start and target and reverses its rate, swinging back and forth.
    if (slot->flags & DREVANIM_LOOP) {
        slot->lightRate = -slot->lightRate;
        const float start = slot->lightStart;
        slot->lightStart = slot->lightTarget;
        slot->lightTarget = start;
    } else {
        drevAnim_Stop(slot);
    }
}

void drevAnim_DoTick(float dt)
{
    for (int i = 0; i <= drevAnim_highest && i < DREVANIM_NUM_SLOTS; i++) {
        drevAnimSlot* slot = &drevAnim_aSlots[i];
        if (slot->flags == 0)
            continue;
        // Slots whose thing is gone, as drevAnim_ThingGone judges, are released before ticking.
        if (slot->thing && drevAnim_ThingGone(slot)) {
            drevAnim_Release(slot);
            continue;
        }
        // Slide, then frames, then light: a slot runs only the first of these it carries.
        if (slot->flags & DREVANIM_SLIDE)
            drevAnim_TickSlide(slot, i, dt);
        else if (slot->flags & DREVANIM_FRAMES)
            drevAnim_TickFrames(slot);
        else if (slot->flags & DREVANIM_LIGHT)
            drevAnim_TickRamp(slot, dt);
    }
}

} // namespace


int drevAnim_Startup()
{
    drevAnim_Reset();
    return 1;
}

void drevAnim_Shutdown() {}

drevAnimSlot* drevAnim_Alloc()
{
    if (drevAnim_numFree <= 0)
        return nullptr;
    // Pops the free stack and raises highest when the slot lies above it.
    const int n = drevAnim_aFree[--drevAnim_numFree];
    if (n > drevAnim_highest)
        drevAnim_highest = n;
    drevAnimSlot* slot = &drevAnim_aSlots[n];
    memset(slot, 0, sizeof *slot);
    // The id holds the slot number in the low 16 bits and local player number + 1 above, so slot 5
    // for player 0 is 0x10005. Until the caller sets flags, scans treat the slot as free even
    // though it is off the stack.
    slot->id = (uint32_t)n | ((uint32_t)(drevPlayer_localNum + 1) << 16);
    return slot;
}

int drevAnim_Stop(drevAnimSlot* slot)
{
    if (!slot || slot->flags == 0)
        return 1;
    // A surface slide also drops the surface's scrolling flag and its speeds.
    if ((slot->flags & (DREVANIM_SURFACE | DREVANIM_SLIDE)) == (DREVANIM_SURFACE | DREVANIM_SLIDE)) {
        if (slot->surface)
            slot->surface->flags &= ~DREVSURFACE_SCROLLING;
        slot->velocity = {0.0f, 0.0f, 0.0f};
        slot->speedU = slot->speedV = 0.0f;
    }
    drevAnim_Release(slot);
    return 1;
}

drevAnimSlot* drevAnim_GetById(uint32_t id)
{
    // A linear scan up to highest; free slots never match.
    for (int i = 0; i <= drevAnim_highest && i < DREVANIM_NUM_SLOTS; i++)
        if (drevAnim_aSlots[i].flags != 0 && drevAnim_aSlots[i].id == id)
            return &drevAnim_aSlots[i];
    return nullptr;
}

drevAnimSlot* drevAnim_FindSurfaceAnim(const drevSurfaceRec* surface)
{
    // Returns the first slot tied to the surface, whatever its kind: slide, frames or light.
    for (int i = 0; i <= drevAnim_highest && i < DREVANIM_NUM_SLOTS; i++)
        if ((drevAnim_aSlots[i].flags & DREVANIM_SURFACE) && drevAnim_aSlots[i].surface == surface)
            return &drevAnim_aSlots[i];
    return nullptr;
}

int drevAnim_GetSurfaceAnimSlot(const drevSurfaceRec* surface)
{
    const drevAnimSlot* slot = drevAnim_FindSurfaceAnim(surface);
    return slot ? drevAnim_SlotNumber(slot) : -1;
}

namespace {

void drevAnim_DoGetSurfaceSlide(const drevSurfaceRec* surface, rendVector3* out)
{
    // Non-slide slots keep the zero velocity left by drevAnim_Alloc.
    const drevAnimSlot* slot = drevAnim_FindSurfaceAnim(surface);
    *out = slot ? slot->velocity : rendVector3{0.0f, 0.0f, 0.0f};
}

} // namespace

// The default table; drevAnim_calls starts as a copy, and drevAnim_Open, Close, Tick and
// GetSurfaceSlide all dispatch through it.
constexpr drevAnimCalls drevAnim_defaultCalls = {
    .open = [] { drevAnim_bOpen = 1; },
    .close = [] {
        drevAnim_Reset();
        drevAnim_bOpen = 0;
    },
    .tick = drevAnim_DoTick,
    .getSurfaceSlide = drevAnim_DoGetSurfaceSlide,
};
// Replacing entries here redirects every wrapper below.
drevAnimCalls drevAnim_calls = drevAnim_defaultCalls;

void drevAnim_Open() { drevAnim_calls.open(); }
void drevAnim_Close() { drevAnim_calls.close(); }
void drevAnim_Tick(float frameSecs) { drevAnim_calls.tick(frameSecs); }
void drevAnim_GetSurfaceSlide(const drevSurfaceRec* surface, rendVector3* out)
{
    drevAnim_calls.getSurfaceSlide(surface, out);
}

drevAnimSlot* drevAnim_SlideSurface(drevSurfaceRec* surface, const rendVector3* velocity)
{
    // Only textured materials can slide.
    if (!surface || !surface->face.material || !(surface->face.material->type & RENDMATERIAL_TEXTURED))
        return nullptr;
    float u = 0.0f, v = 0.0f;
    // A face whose corners all lie on its first one has no direction to
    // slide along: no slide.
    if (!drevAnim_SlideSpeed(surface, *velocity, &u, &v))
        return nullptr;
    drevAnimSlot* slot = drevAnim_Alloc();
    if (!slot)
        return nullptr;
    slot->flags = DREVANIM_SURFACE | DREVANIM_SLIDE;
    slot->surface = surface;
    slot->velocity = *velocity;
    slot->speedU = u;
    slot->speedV = v;
    surface->flags |= DREVSURFACE_SCROLLING;
    return slot;
}

drevAnimSlot* drevAnim_SlideSky(int which, float speedU, float speedV)
{
    uint32_t kind = 0;
    // Only the two values 512 and 1024 are accepted; any other gives null.
    if (which == 512)
        kind = DREVANIM_HORIZON_SKY;
    else if (which == 1024)
        kind = DREVANIM_CEILING_SKY;
    else
        return nullptr;
    drevAnimSlot* slot = drevAnim_Alloc();
    if (!slot)
        return nullptr;
    slot->flags = kind | DREVANIM_SLIDE;
    slot->speedU = speedU;
    slot->speedV = speedV;
    return slot;
}

drevAnimSlot* drevAnim_StartThingAnim(drevThingRec* thing, float fps, uint32_t playFlags)
{
    if (!thing)
        return nullptr;
    // Frames come from the thing's sprite material, and the thing shows cel 0 at once until the
    // first step.
    drevAnimSlot* slot = drevAnim_StartFrames(DREVANIM_THING, drevAnim_ThingSpriteMaterial(thing), fps, playFlags);
    if (!slot)
        return nullptr;
    slot->thing = thing;
    // The serial is kept beside the pointer for drevAnim_ThingGone.
    slot->thingSerial = drevAnim_ThingSerial(thing);
    drevAnim_SetThingCel(thing, 0);
    return slot;
}

drevAnimSlot* drevAnim_StartSurfaceAnim(drevSurfaceRec* surface, float fps, uint32_t playFlags)
{
    if (!surface || !surface->face.material)
        return nullptr;
    drevAnimSlot* slot = drevAnim_StartFrames(DREVANIM_SURFACE, surface->face.material, fps, playFlags);
    // A surface animation with period 0 never steps, so it is refused; thing animations are kept
    // even so.
    if (slot && slot->periodMs == 0) {
        drevAnim_Release(slot);
        return nullptr;
    }
    if (slot)
        slot->surface = surface;
    return slot;
}

drevAnimSlot* drevAnim_StartMaterialAnim(rendMaterial* material, float fps, uint32_t playFlags)
{
    if (!material)
        return nullptr;
    drevAnimSlot* slot = drevAnim_StartFrames(DREVANIM_MATERIAL, material, fps, playFlags);
    if (slot && slot->periodMs == 0) {
        drevAnim_Release(slot);
        return nullptr;
    }
    return slot;
}

drevAnimSlot* drevAnim_RampSurfaceLight(drevSurfaceRec* surface, float target, float seconds)
{
    if (!surface)
        return nullptr;
    drevAnimSlot* slot =
        drevAnim_StartRamp(DREVANIM_SURFACE | DREVANIM_LIGHT, surface->face.extraLight, target, seconds);
    if (slot) {
        slot->surface = surface;
        // lightStart is zeroed after the ramp starts; it matters only to looping ramps, which
        // surface ramps never are.
        slot->lightStart = 0.0f;
    }
    return slot;
}

drevAnimSlot* drevAnim_RampSectorLight(drevSectorRec* sector, float target, float seconds, int loop)
{
    if (!sector)
        return nullptr;
    drevAnimSlot* slot = drevAnim_StartRamp(DREVANIM_SECTOR | DREVANIM_LIGHT | (loop ? (uint32_t)DREVANIM_LOOP : 0u),
                                            sector->extraLight, target, seconds);
    if (slot)
        slot->sector = sector;
    return slot;
}

drevAnimSlot* drevAnim_RampThingLight(drevThingRec* thing, float target, float seconds, int loop)
{
    if (!thing)
        return nullptr;
    // The current light is read and applied again before the ramp starts from it.
    const float current = drevAnim_ThingLight(thing);
    drevAnimSlot* slot = drevAnim_StartRamp(DREVANIM_THING_LIGHT | DREVANIM_LIGHT | (loop ? (uint32_t)DREVANIM_LOOP : 0u),
                                            current, target, seconds);
    if (!slot)
        return nullptr;
    slot->thing = thing;
    slot->thingSerial = drevAnim_ThingSerial(thing);
    drevAnim_SetThingLight(thing, current);
    return slot;
}

// Saved games learn the running animations one message per slot; a thing's
// animation goes only with a thing that is itself synchronised.
void drevAnim_SendAll(uint32_t outputMask)
{
    if (!(outputMask & drevNetMsg_outputMask))
        return;
    for (int i = 0; i <= drevAnim_highest && i < DREVANIM_NUM_SLOTS; i++) {
        drevAnimSlot* slot = &drevAnim_aSlots[i];
        if (!slot->flags)
            continue;
        // Thing slots go out only when their thing can be synchronised.
        if ((slot->flags & (DREVANIM_THING_LIGHT | DREVANIM_THING)) && !drevThing_IsSyncable(slot->thing))
            continue;
        // Each running slot is sent to the sendAnim hook with -1 and the mask.
        drevGameHooks_calls.sendAnim(slot, -1, outputMask);
    }
}
