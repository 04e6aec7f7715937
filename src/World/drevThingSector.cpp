// A thing's sector membership with its "entered" and "exited" messages, its
// passage into and out of water, and its attachment to surfaces, model
// faces and other things, with the landing effects.
#include <cstring>

#include "Engine/drevAnim.h"
#include "Engine/drevCollide.h"
#include "Engine/drevPuppet.h"
#include "Engine/drevSoundClass.h"
#include "Engine/drevState.h"
#include "Render/rendFace.h"
#include "World/drevScriptMsg.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "World/drevThing.h"
#include "World/drevThingInternal.h"
#include "World/drevWorld.h"

// Things switched off or driven by another machine send no messages.
static constexpr uint32_t DREVTHING_SILENT = DREVTHING_DISABLED | DREVTHING_REMOTE;
// An impact speed above this hurts on landing.
static constexpr float DREVTHING_HARD_LANDING = 2.5f;
// A puppet's landing animation is this submode of its current mode.
static constexpr int DREVTHING_LAND_SUBMODE = 20;
// Surface flags that choose the landing sound.
static constexpr uint32_t DREVTHING_LAND_SURFACE_KINDS = 0x1F0000;

namespace {

// True only for things moved by the physics model; every velocity change, airborne flag and impact
// calculation below is gated on it, so things with any other move type keep their motion
// untouched.
bool drevThing_IsPhysics(const drevThingRec* thing) { return thing->moveType == DREVTHING_MOVE_PHYSICS; }

// Nonzero if either the disabled or the remote flag is set; it only suppresses script messages,
// while sector links, water state and attachments still change for a silent thing.
bool drevThing_Silent(const drevThingRec* thing) { return (thing->flags & DREVTHING_SILENT) != 0; }

} // namespace

// ---- Sectors -------------------------------------------------------------------------

void drevThing_UnlinkFromSector(drevThingRec* thing)
{
    // A thing with no sector is in no list, so there is nothing to splice out.
    drevSectorRec* sector = thing->sector;
    if (!sector)
        return;
    // The head of a list has no predecessor, so removing it moves the sector's first-thing pointer
    // to the successor; the equality check leaves the head alone if the thing is not actually
    // first.
    if (thing->prevInSector)
        thing->prevInSector->nextInSector = thing->nextInSector;
    else if (sector->firstThing == thing)
        sector->firstThing = thing->nextInSector;
    // Repairs the successor's back link so the list stays walkable in both directions.
    if (thing->nextInSector)
        thing->nextInSector->prevInSector = thing->prevInSector;
    // Clearing all three fields makes a second unlink a no-op and lets callers test membership by
    // the sector pointer alone.
    thing->sector = nullptr;
    thing->nextInSector = nullptr;
    thing->prevInSector = nullptr;
}

// Pushes the thing onto the sector's doubly linked list and then updates water state and sends
// "entered". Either flag silences the water sounds and splash messages, but only bNoMessage
// silences the sector message.
void drevThing_LinkToSector(drevThingRec* thing, drevSectorRec* sector, int bNoSplash, int bNoMessage)
{
    if (!thing || !sector)
        return;
    // A thing is in one list at a time.
    if (thing->sector)
        drevThing_UnlinkFromSector(thing);
    // Insertion is at the head, so the newest arrival comes first: linking A and then B gives the
    // order B, A.
    thing->sector = sector;
    thing->prevInSector = nullptr;
    thing->nextInSector = sector->firstThing;
    if (sector->firstThing)
        sector->firstThing->prevInSector = thing;
    sector->firstThing = thing;

    // bNoSplash=0 with bNoMessage=1 still gives bQuiet=1, so a quiet relink also enters or leaves
    // water without a splash.
    int bQuiet = bNoSplash || bNoMessage;
    if (sector->flags & DREVSECTOR_UNDERWATER) {
        // A physics thing with a non-rigid attachment is cut loose on entering water; a rigid
        // attachment is kept.
        if (drevThing_IsPhysics(thing) && thing->attach.flags && !(thing->attach.flags & DREVTHING_ATTACH_RIGID))
            drevThing_Detach(thing);
        // The water handlers run only on a change of state, so moving between two underwater
        // sectors sends no second splash.
        if (!(thing->flags & DREVTHING_IN_WATER))
            drevThing_EnterWater(thing, bQuiet);
    } else if (thing->flags & DREVTHING_IN_WATER) {
        // Leaving water is detected when the new sector is dry but the thing still carries the
        // in-water flag.
        drevThing_ExitWater(thing, bQuiet);
    }
    // The message goes last, after links and water state are settled, so a handler sees the thing
    // already inside the sector.
    if (!bNoMessage && (sector->flags & DREVSECTOR_COG_LINKED) && !drevThing_Silent(thing))
        drevScriptMsg_ToSector(sector, thing, DREVCOG_MSG_ENTERED);
}

// Sends "exited" while the thing is still linked, so the handler sees it in the old sector, and
// unlinks afterwards.
void drevThing_LeaveSector(drevThingRec* thing)
{
    if (!thing || !thing->sector)
        return;
    // Kept because the handler may change the thing's sector pointer.
    drevSectorRec* sector = thing->sector;
    if (sector->flags & DREVSECTOR_COG_LINKED) {
        // A byte-wise comparison of the saved position shows whether the handler moved the thing;
        // any change, however small, counts.
        rendVector3 before = thing->position;
        if (!drevThing_Silent(thing))
            drevScriptMsg_ToSector(sector, thing, DREVCOG_MSG_EXITED);
        // A thing the handler moved has already been placed by that move, so unlinking here would
        // undo its new membership.
        if (memcmp(&before, &thing->position, sizeof before) != 0)
            return; // the handler put it somewhere else
    }
    // Unlinks only if the thing is still in the same sector; a handler that relinked it elsewhere
    // without moving it keeps that link.
    if (thing->sector == sector)
        drevThing_UnlinkFromSector(thing);
}

// Entering the current sector does nothing; otherwise the old sector is left first, with its
// "exited" message, and the new one is entered.
void drevThing_EnterSector(drevThingRec* thing, drevSectorRec* sector, int bNoMessage)
{
    if (!thing || thing->sector == sector)
        return;
    if (thing->sector) {
        drevThing_LeaveSector(thing);
        // An "exited" handler that moved the thing has the last word.
        if (thing->sector)
            return;
    }
    // Splashes are always allowed here (bNoSplash=0); only the message flag is passed on.
    drevThing_LinkToSector(thing, sector, 0, bNoMessage);
}

// ---- Water ---------------------------------------------------------------------------

namespace {

// sourceIndex is 1 on entering water and 0 on leaving it. Remote things and things without the
// splash-message flag send nothing.
void drevThing_SendSplash(drevThingRec* thing, int sourceIndex)
{
    if ((thing->flags & DREVTHING_REMOTE) || !(thing->flags & DREVTHING_SPLASH_MESSAGE))
        return;
    if (thing->classCog)
        drevScriptMsg_ToThingScript(thing->classCog, thing, DREVCOG_MSG_SPLASH, sourceIndex);
    // The local player's capture script hears every thing's splash, not only the player's own.
    drevThingRec* local = drevPlayer_pLocalThing;
    if (local && local->captureCog)
        drevScriptMsg_ToThingScript(local->captureCog, thing, DREVCOG_MSG_SPLASH, sourceIndex);
}

} // namespace

void drevThing_EnterWater(drevThingRec* thing, int bNoSplash)
{
    if (!thing)
        return;
    // Set first so the puppet's water mode and a possible destruction both see the thing as in
    // water.
    thing->flags |= DREVTHING_IN_WATER;
    if (thing->puppetClass)
        drevPuppet_SetWaterMode(thing, 1);
    // Destruction comes before any sound or message, and the return keeps the code from touching
    // the thing afterwards.
    if (thing->flags & DREVTHING_DIE_IN_WATER) {
        drevThing_Destroy(thing);
        return;
    }
    // bNoSplash skips only the sound, the splash message and the splashed flag; the in-water flag
    // and puppet mode are already set.
    if (bNoSplash)
        return;
    bool bPhysics = drevThing_IsPhysics(thing);
    if (thing->soundClass) {
        // Slow means sinking slower than one unit downward: vel.z of -0.5 picks the slow sound, -3
        // the normal one. Non-physics things always use the normal sound.
        bool bSlow = bPhysics && thing->physics.vel.z > -1.0f;
        drevSoundClass_PlayModeRandom(thing, bSlow ? DREVTHING_SOUND_ENTER_WATER_SLOW : DREVTHING_SOUND_ENTER_WATER);
    }
    drevThing_SendSplash(thing, 1);
    if (bPhysics)
        thing->physics.physflags |= DREVTHING_PHYS_SPLASHED;
}

void drevThing_ExitWater(drevThingRec* thing, int bNoSplash)
{
    if (!thing)
        return;
    // Unlike entry, the exit sound plays even when bNoSplash is set and before a die-out-of-water
    // thing is destroyed; only the splash message depends on bNoSplash.
    thing->flags &= ~DREVTHING_IN_WATER;
    if (thing->puppetClass)
        drevPuppet_SetWaterMode(thing, 0);
    if (thing->soundClass) {
        // Uses full speed, not just the vertical part: velocity (0.6, 0, 0.6) has length about
        // 0.85 and picks the slow exit sound.
        bool bSlow = drevThing_IsPhysics(thing) && rendVector_Len3(&thing->physics.vel) < 1.0f;
        drevSoundClass_PlayModeRandom(thing, bSlow ? DREVTHING_SOUND_EXIT_WATER_SLOW : DREVTHING_SOUND_EXIT_WATER);
    }
    if (thing->flags & DREVTHING_DIE_OUT_OF_WATER) {
        drevThing_Destroy(thing);
        return;
    }
    if (!bNoSplash)
        drevThing_SendSplash(thing, 0);
}

// ---- Attachment -----------------------------------------------------------------------

namespace {

// Path movers give direction times speed, so direction (0,1,0) at speed 2 yields (0,2,0); any
// other move type counts as standing still.
rendVector3 drevThing_ParentVelocity(const drevThingRec* parent)
{
    if (parent->moveType == DREVTHING_MOVE_PHYSICS)
        return parent->physics.vel;
    if (parent->moveType == DREVTHING_MOVE_PATH) {
        const rendVector3& d = parent->path.direction;
        float s = parent->path.speed;
        return rendVector3{d.x * s, d.y * s, d.z * s};
    }
    return rendVector3{0.0f, 0.0f, 0.0f};
}

// Attaching subtracts the carrier's motion (sign -1) and detaching adds it back (sign +1), so
// velocity is held relative to the carrier while attached and returns to world terms on release.
void drevThing_AddVelocity(drevThingRec* thing, const rendVector3& v, float sign)
{
    if (!drevThing_IsPhysics(thing))
        return;
    thing->physics.vel.x += sign * v.x;
    thing->physics.vel.y += sign * v.y;
    thing->physics.vel.z += sign * v.z;
}

// Zero unless the surface scrolls, in which case the animation module fills in the slide.
rendVector3 drevThing_SurfaceSlide(const drevSurfaceRec* surface)
{
    rendVector3 slide{0.0f, 0.0f, 0.0f};
    if (surface->flags & DREVSURFACE_SCROLLING)
        drevAnim_GetSurfaceSlide(surface, &slide);
    return slide;
}

// Positive when moving into the surface: velocity (0,0,-4) against normal (0,0,1) gives 4.
// Non-physics things report 0 and so never take fall damage.
float drevThing_Impact(const drevThingRec* thing, const rendVector3& normal)
{
    if (!drevThing_IsPhysics(thing))
        return 0.0f;
    return -rendVector_Dot3(&thing->physics.vel, &normal);
}

void drevThing_PlayLandingAnimation(drevThingRec* thing)
{
    if (drevThing_IsPhysics(thing) && thing->puppetClass &&
        !(thing->physics.physflags & DREVTHING_PHYS_NO_LAND_ANIM))
        drevPuppet_PlayMode(thing, DREVTHING_LAND_SUBMODE, nullptr);
}

void drevThing_Land(drevThingRec* thing, float impact, int landingMode)
{
    // Impact 3 deals fall damage and plays the hard sound as well as the mode sound; impact 2
    // plays only the mode sound.
    if (impact > DREVTHING_HARD_LANDING) {
        drevCollide_FallDamage(thing, impact);
        if (thing->soundClass)
            drevSoundClass_PlayModeRandom(thing, DREVTHING_SOUND_LAND_HARD);
    }
    if (thing->soundClass)
        drevSoundClass_PlayModeRandom(thing, landingMode);
    drevThing_PlayLandingAnimation(thing);
}

int drevThing_SurfaceLandingMode(uint32_t surfaceFlags)
{
    // The first kind tested wins: a surface with both the first and second kind bits set uses kind
    // 1, and bits in the mask outside the three tested give the "other" sound.
    uint32_t kinds = surfaceFlags & DREVTHING_LAND_SURFACE_KINDS;
    if (!kinds)
        return DREVTHING_SOUND_LAND;
    if (kinds & 0x10000)
        return DREVTHING_SOUND_LAND_KIND_1;
    if (kinds & 0x20000)
        return DREVTHING_SOUND_LAND_KIND_2;
    if (kinds & 0x40000)
        return DREVTHING_SOUND_LAND_KIND_3;
    return DREVTHING_SOUND_LAND_OTHER;
}

// The carrier's own flags choose the landing sound when landing on one of its faces.
int drevThing_ParentLandingMode(const drevThingRec* parent)
{
    if (parent->flags & DREVTHING_LAND_KIND_1)
        return DREVTHING_SOUND_LAND_KIND_1;
    if (parent->flags & DREVTHING_LAND_KIND_2)
        return DREVTHING_SOUND_LAND_OTHER;
    return DREVTHING_SOUND_LAND;
}

// The contact point for a surface is its first vertex from the world's vertex table; a missing
// world, an empty face or an out-of-range index gives the origin.
rendVector3 drevThing_SurfaceFirstVertex(const drevSurfaceRec* surface)
{
    const drevWorldRec* world = drevWorld_OfSector(surface->sector);
    const rendFace& face = surface->face;
    if (world && face.numVertices > 0 && face.aVertIdx && face.aVertIdx[0] >= 0 &&
        face.aVertIdx[0] < world->numVertices)
        return world->aVertices[face.aVertIdx[0]];
    return rendVector3{0.0f, 0.0f, 0.0f};
}

} // namespace

void drevThing_AttachToSurface(drevThingRec* thing, drevSurfaceRec* surface, int bNoLanding)
{
    if (!thing || !surface)
        return;
    if ((thing->attach.flags & DREVTHING_ATTACH_SURFACE) && thing->attach.surface == surface)
        return;
    // Landing effects play only when the thing was free before, so sliding from one surface onto
    // another lands only once.
    bool bWasAttached = thing->attach.flags != 0;
    if (bWasAttached)
        drevThing_Detach(thing);
    thing->attach.flags = DREVTHING_ATTACH_SURFACE;
    thing->attach.contact = drevThing_SurfaceFirstVertex(surface);
    thing->attach.surface = surface;
    thing->attach.face = &surface->face;
    if (drevThing_IsPhysics(thing)) {
        thing->physics.physflags &= ~DREVTHING_PHYS_AIRBORNE;
        drevThing_AddVelocity(thing, drevThing_SurfaceSlide(surface), -1.0f);
    }
    // The surface message is sent after the attach record and physics are set, so the handler sees
    // the finished attachment.
    if ((surface->flags & DREVSURFACE_COG_LINKED) && !drevThing_Silent(thing))
        drevScriptMsg_ToSurface(surface, thing, DREVCOG_MSG_ENTERED);
    if (!bWasAttached && !bNoLanding)
        drevThing_Land(thing, drevThing_Impact(thing, surface->face.normal),
                       drevThing_SurfaceLandingMode(surface->flags));
}

namespace {

// Pushes the thing onto the head of the carrier's child list, as sector linking does; the caller
// has already set the attach record.
void drevThing_LinkChild(drevThingRec* thing, drevThingRec* parent)
{
    thing->prevSibling = nullptr;
    thing->nextSibling = parent->firstChild;
    if (parent->firstChild)
        parent->firstChild->prevSibling = thing;
    parent->firstChild = thing;
}

} // namespace

// Only splices the sibling links; clearing the attach record is left to the caller.
void drevThing_UnlinkChild(drevThingRec* thing, drevThingRec* parent)
{
    if (thing->prevSibling)
        thing->prevSibling->nextSibling = thing->nextSibling;
    else if (parent->firstChild == thing)
        parent->firstChild = thing->nextSibling;
    if (thing->nextSibling)
        thing->nextSibling->prevSibling = thing->prevSibling;
    thing->prevSibling = thing->nextSibling = nullptr;
}

namespace {

void drevThing_KeepOffset(drevThingRec* thing, const drevThingRec* parent)
{
    // The world-space difference is rotated by the inverse of the carrier's orientation, giving an
    // offset in the carrier's frame that stays valid as the carrier turns.
    rendVector3 d{thing->position.x - parent->position.x, thing->position.y - parent->position.y,
                  thing->position.z - parent->position.z};
    rendMatrix_InverseRotateVector(&thing->attach.offset, &d, &parent->orient);
}

void drevThing_TellParent(drevThingRec* thing, drevThingRec* parent, int message)
{
    if ((parent->flags & DREVTHING_HAS_SCRIPTS) && !drevThing_Silent(thing))
        drevScriptMsg_ToThing(parent, thing, message);
}

} // namespace

void drevThing_AttachToThingFace(drevThingRec* thing, drevThingRec* parent, rendFace* face,
                                 const rendVector3* aParentVertices, int bNoLanding)
{
    // A thing never carries what carries it: moves and turns walk the chain.
    if (!thing || !parent || !face || drevCollide_WouldLoop(thing, parent))
        return;
    // Reattaching to the same face of the same carrier is a no-op, with no message and no landing.
    if ((thing->attach.flags & DREVTHING_ATTACH_FACE) && thing->attach.parent == parent && thing->attach.face == face)
        return;
    bool bWasAttached = thing->attach.flags != 0;
    if (bWasAttached)
        drevThing_Detach(thing);
    thing->attach.flags = DREVTHING_ATTACH_FACE;
    thing->attach.face = face;
    thing->attach.parent = parent;
    // With no vertex array or no valid first index, the contact is not set here.
    if (aParentVertices && face->numVertices > 0 && face->aVertIdx && face->aVertIdx[0] >= 0)
        thing->attach.contact = aParentVertices[face->aVertIdx[0]];
    drevThing_LinkChild(thing, parent);
    if (drevThing_IsPhysics(thing))
        thing->physics.physflags &= ~DREVTHING_PHYS_AIRBORNE;
    // Runs for any move type; drevThing_AddVelocity itself ignores non-physics things.
    drevThing_AddVelocity(thing, drevThing_ParentVelocity(parent), -1.0f);
    drevThing_KeepOffset(thing, parent);
    drevThing_TellParent(thing, parent, DREVCOG_MSG_ENTERED);
    if (bWasAttached || bNoLanding)
        return;
    rendVector3 normal;
    // The face normal is in the carrier's model frame, so it is rotated into world space before
    // the impact is measured.
    rendMatrix_RotateVector(&normal, &face->normal, &parent->orient);
    drevThing_Land(thing, drevThing_Impact(thing, normal), drevThing_ParentLandingMode(parent));
}

// Plain thing-to-thing attachment: no contact point, no airborne change, no velocity change and no
// landing, unlike the face variant.
void drevThing_AttachToThing(drevThingRec* thing, drevThingRec* parent)
{
    if (!thing || !parent || drevCollide_WouldLoop(thing, parent))
        return;
    if ((thing->attach.flags & DREVTHING_ATTACH_THING) && thing->attach.parent == parent)
        return;
    if (thing->attach.flags)
        drevThing_Detach(thing);
    thing->attach.flags = DREVTHING_ATTACH_THING;
    thing->attach.parent = parent;
    drevThing_LinkChild(thing, parent);
    drevThing_KeepOffset(thing, parent);
    drevThing_TellParent(thing, parent, DREVCOG_MSG_ENTERED);
}

void drevThing_Detach(drevThingRec* thing)
{
    if (!thing || !thing->attach.flags)
        return;
    uint32_t flags = thing->attach.flags;
    // The carrier's velocity is restored before "exited" is sent, so the handler sees the thing
    // moving in world terms.
    if (flags & (DREVTHING_ATTACH_FACE | DREVTHING_ATTACH_THING)) {
        drevThingRec* parent = thing->attach.parent;
        if (parent) {
            drevThing_AddVelocity(thing, drevThing_ParentVelocity(parent), 1.0f);
            if ((parent->flags & DREVTHING_HAS_SCRIPTS) && !(thing->flags & DREVTHING_REMOTE))
                drevScriptMsg_ToThing(parent, thing, DREVCOG_MSG_EXITED);
            // The handler may have detached or moved it already.
            if (thing->attach.flags != flags || thing->attach.parent != parent)
                return;
            // Reached only if the handler left the attachment as it was.
            drevThing_UnlinkChild(thing, parent);
        }
    } else if (flags & DREVTHING_ATTACH_SURFACE) {
        drevSurfaceRec* surface = thing->attach.surface;
        if (surface) {
            drevThing_AddVelocity(thing, drevThing_SurfaceSlide(surface), 1.0f);
            if ((surface->flags & DREVSURFACE_COG_LINKED) && !(thing->flags & DREVTHING_REMOTE))
                drevScriptMsg_ToSurface(surface, thing, DREVCOG_MSG_EXITED);
            // A handler that changed the surface attachment keeps its result, and the record is
            // not cleared.
            if (thing->attach.flags != flags || thing->attach.surface != surface)
                return;
        }
    }
    // Zeroing the whole record resets flags, parent, surface, face, contact and offset at once, so
    // every attach function sees a free thing.
    memset(&thing->attach, 0, sizeof thing->attach);
}

void drevThing_DetachChildren(drevThingRec* thing)
{
    if (!thing)
        return;
    // Each pass takes the head off; the bound guards a list a handler keeps
    // refilling.
    for (int n = 0; thing->firstChild && n < DREVTHING_MAX; n++) {
        drevThingRec* child = thing->firstChild;
        drevThing_Detach(child);
        // If the child is still at the head after Detach returned early, it is unlinked and its
        // record cleared by force so each pass makes progress.
        if (thing->firstChild == child) {
            drevThing_UnlinkChild(child, thing);
            memset(&child->attach, 0, sizeof child->attach);
        }
    }
}

int drevThing_IsAttached(const drevThingRec* thing)
{
    // Surface attachments count as not attached here; only face or thing carriers return 1.
    return thing && (thing->attach.flags & (DREVTHING_ATTACH_FACE | DREVTHING_ATTACH_THING)) != 0;
}
