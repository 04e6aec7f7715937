// The collision move and its responses: the pair handler matrix, walking a
// search's hits in distance order with up to four passes, the default
// bounce-and-slide rule, crush, fall and impact damage, turning things with
// what they carry, and line of sight.
#include "Engine/drevCollide.h"

#include "Engine/drevActor.h"
#include "Engine/drevItem.h"

#include "Engine/drevIntersect.h"
#include "Engine/drevIntersectMath.h"
#include "Engine/drevPhysics.h"
#include "Engine/drevSoundClass.h"
#include "Engine/drevState.h"
#include "General/stdCore.h"
#include "World/drevScriptMsg.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "World/drevThing.h"

using namespace drevVec;

namespace {

// Guards drevCollide_Startup so that a second call neither clears nor re-registers the tables.
bool gbStarted = false;
// Indexed [mover type][other type]; a null handler means the pair passes through each other.
drevCollideHandler gaHandlers[DREVCOLLIDE_NUM_TYPES][DREVCOLLIDE_NUM_TYPES];
// One optional response per mover type for hitting a surface; null falls back to the default
// bounce-and-slide.
drevCollideSurfaceFn gaSurfaceHandlers[DREVCOLLIDE_NUM_TYPES];

// The contact record of the move in progress (shared by nested moves).
bool gbContact = false;
// Set together with gbContact by drevCollide_ReflectMotion on a first contact, and read by a
// second contact at distance zero to find the crease between the two normals.
rendVector3 gFirstNormal;

// Carried moves and turns nest once per level of attachment; a chain this
// deep can only be a loop, so it is cut there.
constexpr int kMaxCarryDepth = 32;
// Raised around every nested carried move or turn and checked before going deeper.
int gCarryDepth = 0;

constexpr int kSoundHitHard = 46;
constexpr int kSoundHitMetal = 47;
constexpr int kSoundHitDamaged = 53;
constexpr uint32_t kDamageImpact = 1;
constexpr uint32_t kDamageFalling = 64;

bool IsPhysics(const drevThingRec* thing) { return thing->moveType == DREVTHING_MOVE_PHYSICS; }
bool HasMass(const drevThingRec* thing) { return IsPhysics(thing) && thing->physics.mass != 0.0f; }
bool ValidType(int type) { return type >= 0 && type < DREVCOLLIDE_NUM_TYPES; }

void PlaceAt(drevThingRec* thing, const rendVector3& pos) { thing->position = pos; }

// Damage grows with the square of the speed above 2.5 and is dropped when it comes to 1 or less.
// For example, speed 3.5 gives 45 × 1² = 45 damage, while speed 2.6 gives 0.45 and nothing
// happens.
void HurtByImpact(drevThingRec* thing, float speed)
{
    float x = speed - 2.5f;
    float amount = 45.0f * x * x;
    if (amount <= 1.0f)
        return;
    drevSoundClass_PlayModeRandom(thing, kSoundHitDamaged);
    drevThing_Damage(thing, thing, amount, kDamageFalling);
}

void PlayHitSound(drevThingRec* thing, float speed, bool bMetal)
{
    // Speeds below 0.15 are silent, and the volume scale is capped at 1.
    if (speed > 0.15f)
        drevSoundClass_PlayModeScaled(thing, bMetal ? kSoundHitMetal : kSoundHitHard, speed < 1.0f ? speed : 1.0f);
}

// Moves the things carried by this one (not rigidly) first; returns the
// distance the carrier may still go.
float MoveCarried(drevThingRec* thing, const rendVector3* dir, float dist)
{
    // Rigid children are skipped here and placed afterwards by PlaceRigidChildren, without
    // collision.
    for (drevThingRec* child = thing->firstChild; child; child = child->nextSibling) {
        if (child->attach.flags & DREVTHING_ATTACH_RIGID)
            continue;
        // Marked as carried, so the child's own move does not look for a floor afterwards.
        float e = drevCollide_MoveThing(child, dir, dist, DREVSEARCH_CARRIED);
        if (e >= dist)
            continue;
        // A child resting on a face limits the carrier only when the carrier moves along the
        // face's world normal, that is, when the face is pushing the child.
        if (child->attach.flags & DREVTHING_ATTACH_FACE) {
            rendVector3 n;
            rendMatrix_RotateVector(&n, &child->attach.face->normal, &thing->orient);
            if (!(drevIntersect_Snap(Dot(*dir, n)) > 0.0f))
                continue;
        }
        // The blocked share becomes crush damage. For example, with dist 0.5 and the child going
        // only 0.3, the damage is 20 and the carrier is held to 0.3, which later children then
        // receive as their distance.
        if (!(thing->flags & DREVTHING_NO_CRUSH))
            drevThing_Damage(child, thing, (dist - e) * 100.0f, kDamageImpact);
        dist = e;
    }
    return dist;
}

// Rigid children follow their carrier's offset rotated by its orientation, with no collision
// check, and change sector with it.
void PlaceRigidChildren(drevThingRec* thing)
{
    for (drevThingRec* child = thing->firstChild; child; child = child->nextSibling) {
        if (!(child->attach.flags & DREVTHING_ATTACH_RIGID))
            continue;
        rendVector3 off;
        rendMatrix_RotateVector(&off, &child->attach.offset, &thing->orient);
        child->position = Add(thing->position, off);
        if (child->sector != thing->sector && thing->sector)
            drevThing_EnterSector(child, thing->sector, 0);
    }
}

// The response to one hit; non-zero when it stops the move.
int Respond(drevThingRec* thing, drevCollideHit* hit)
{
    // Thing hits go through the pair matrix. A mirrored entry swaps the things back and passes 1,
    // so a handler registered for (A, B) always gets its A first.
    if (hit->flags & DREVHIT_THING) {
        drevThingRec* other = hit->thing;
        if (!ValidType(thing->type) || !ValidType(other->type))
            return 0;
        const drevCollideHandler& h = gaHandlers[thing->type][other->type];
        if (!h.handler)
            return 0;
        return h.bReversed ? h.handler(other, thing, hit, 1) : h.handler(thing, other, hit, 0);
    }
    if (hit->flags & DREVHIT_CROSSING) {
        rendVector3 before = thing->position;
        drevSurfaceRec* surface = hit->surface;
        // Scripts linked to the surface hear of the crossing before the thing changes sector.
        if (surface->flags & DREVSURFACE_COG_LINKED)
            drevScriptMsg_ToSurface(surface, thing, DREVCOG_MSG_CROSSED);
        if (surface->adjoin && surface->adjoin->sector)
            drevThing_EnterSector(thing, surface->adjoin->sector, 0);
        const rendVector3& p = thing->position;
        // If the message or the sector entry moved the thing, the rest of this pass no longer
        // starts from it, so the move is reported as stopped.
        return p.x != before.x || p.y != before.y || p.z != before.z;
    }
    if (hit->flags & DREVHIT_SURFACE) {
        drevCollideSurfaceFn fn = ValidType(thing->type) ? gaSurfaceHandlers[thing->type] : nullptr;
        return fn ? fn(thing, hit->surface, hit) : drevCollide_DefaultSurfaceResponse(thing, hit->surface, hit);
    }
    return 0;
}

void LookForFloorAfterMove(drevThingRec* thing, int moveFlags, float result)
{
    // Only a physics thing that actually moved looks for a floor; carried moves leave it to the
    // carrier.
    if (!IsPhysics(thing) || result == 0.0f || (moveFlags & DREVSEARCH_CARRIED))
        return;
    uint32_t attach = thing->attach.flags;
    // A thing attached to something other than rigidly always looks again.
    if (attach && !(attach & DREVTHING_ATTACH_RIGID)) {
        drevPhysics_FindFloor(thing, 0);
        return;
    }
    float vz = thing->physics.vel.z;
    // A free thing looks only when its flag asks for it and its vertical speed lies between −2 and
    // 0.2, so fast falls and climbs skip the search.
    if ((thing->physics.physflags & DREVPHYS_FLOOR_AFTER_MOVE) && vz >= -2.0f && vz <= 0.2f)
        drevPhysics_FindFloor(thing, 0);
}

// A weapon collides through the calls its module registered for the type;
// without them, as a plain thing.
int drevCollide_WeaponHitThing(drevThingRec* weapon, drevThingRec* other, drevCollideHit* hit, int bReversed)
{
    // The weapon module's calls are read on each hit, so whatever it has registered by then takes
    // effect without re-registering the pair.
    const auto hitThing = drevThing_TypeCalls(DREVTHING_WEAPON)->hitThing;
    return hitThing ? hitThing(weapon, other, hit, bReversed)
                    : drevCollide_DefaultThingResponse(weapon, other, hit, bReversed);
}

int drevCollide_WeaponHitSurface(drevThingRec* weapon, drevSurfaceRec* surface, drevCollideHit* hit)
{
    const auto hitSurface = drevThing_TypeCalls(DREVTHING_WEAPON)->hitSurface;
    return hitSurface ? hitSurface(weapon, surface, hit) : drevCollide_DefaultSurfaceResponse(weapon, surface, hit);
}

} // namespace

// ---- Start-up and the handler tables ----------------------------------------------

int drevCollide_Startup()
{
    if (gbStarted)
        return 0;
    // The tables are wiped before the built-in pairs go in, so a restart after
    // drevCollide_Shutdown drops any handlers left from before.
    for (auto& row : gaHandlers)
        for (auto& h : row)
            h = drevCollideHandler{};
    for (auto& fn : gaSurfaceHandlers)
        fn = nullptr;
    gbStarted = true;
    // Each registration also fills the mirrored entry, for example (DEBRIS, ACTOR) also sets
    // [ACTOR][DEBRIS] as reversed. A later registration of the same pair replaces an earlier one.
    drevCollide_RegisterHandler(DREVTHING_PLAYER, DREVTHING_PLAYER, drevCollide_DefaultThingResponse, nullptr);
    drevCollide_RegisterHandler(DREVTHING_PLAYER, DREVTHING_COG, drevCollide_DefaultThingResponse, nullptr);
    drevCollide_RegisterHandler(DREVTHING_DEBRIS, DREVTHING_ACTOR, drevCollide_DebrisHitThing, nullptr);
    drevCollide_RegisterHandler(DREVTHING_DEBRIS, DREVTHING_PLAYER, drevCollide_DebrisHitThing, nullptr);
    drevCollide_RegisterHandler(DREVTHING_DEBRIS, DREVTHING_DEBRIS, drevCollide_DefaultThingResponse, nullptr);
    drevCollide_RegisterHandler(DREVTHING_ACTOR, DREVTHING_ACTOR, drevActor_CollideThing, nullptr);
    drevCollide_RegisterHandler(DREVTHING_ACTOR, DREVTHING_PLAYER, drevActor_CollideThing, nullptr);
    drevCollide_RegisterHandler(DREVTHING_ACTOR, DREVTHING_COG, drevActor_CollideThing, nullptr);
    drevCollide_RegisterHandler(DREVTHING_ITEM, DREVTHING_PLAYER, drevItem_Touched, nullptr);
    drevCollide_RegisterSurfaceHandler(DREVTHING_ACTOR, drevActor_CollideSurface);
    static const int aWeaponTargets[] = {DREVTHING_ACTOR, DREVTHING_PLAYER, DREVTHING_DEBRIS, DREVTHING_ITEM,
                                         DREVTHING_COG};
    for (int type : aWeaponTargets)
        drevCollide_RegisterHandler(DREVTHING_WEAPON, type, drevCollide_WeaponHitThing, nullptr);
    drevCollide_RegisterSurfaceHandler(DREVTHING_WEAPON, drevCollide_WeaponHitSurface);
    return 1;
}

// Only the flag is cleared; the tables keep their entries until the next start-up wipes them.
void drevCollide_Shutdown() { gbStarted = false; }

int drevCollide_RegisterHandler(int typeA, int typeB, drevCollideThingFn handler, drevCollideStopFn stopTest)
{
    if (!ValidType(typeA) || !ValidType(typeB))
        return 0;
    gaHandlers[typeA][typeB] = drevCollideHandler{handler, stopTest, 0};
    // The mirrored entry holds the same functions with bReversed set; Respond uses it to swap the
    // things before the call.
    if (typeA != typeB)
        gaHandlers[typeB][typeA] = drevCollideHandler{handler, stopTest, 1};
    return 1;
}

int drevCollide_RegisterSurfaceHandler(int type, drevCollideSurfaceFn handler)
{
    if (!ValidType(type))
        return 0;
    gaSurfaceHandlers[type] = handler;
    return 1;
}

const drevCollideHandler* drevCollide_GetHandler(int moverType, int thingType)
{
    if (!ValidType(moverType) || !ValidType(thingType))
        return nullptr;
    // The entry can hold a null handler, so callers must test it before calling.
    return &gaHandlers[moverType][thingType];
}

int drevCollide_WouldLoop(const drevThingRec* child, const drevThingRec* parent)
{
    // Walk up from the parent: meeting the child means the child carries it.
    int steps = 0;
    // The chain is followed only while each link is attached to a face or a thing. For example,
    // with B carried by A, WouldLoop(A, B) steps from B to A and returns 1.
    for (const drevThingRec* p = parent; p && steps <= DREVTHING_MAX; steps++) {
        if (p == child)
            return 1;
        if (!(p->attach.flags & (DREVTHING_ATTACH_FACE | DREVTHING_ATTACH_THING)))
            return 0;
        p = p->attach.parent;
    }
    // More steps than there are things means the chain must circle without passing the child, and
    // that also counts as a loop.
    return steps > DREVTHING_MAX;
}

// ---- The collision move ----------------------------------------------------------------

float drevCollide_DoMoveThing(drevThingRec* thing, const rendVector3* dirIn, float dist, int moveFlags)
{
    if (!thing || !dirIn || !(dist > 0.0f))
        return 0.0f;
    uint32_t flags = (uint32_t)moveFlags;
    // A thing with no collide type meets only surfaces and never walls; path movers also ignore
    // walls.
    if (thing->collideType == 0)
        flags |= DREVSEARCH_SURFACES_ONLY | DREVSEARCH_NO_WALLS;
    if (thing->moveType == DREVTHING_MOVE_PATH)
        flags |= DREVSEARCH_NO_WALLS;
    if (thing->type == DREVTHING_PLAYER)
        flags |= DREVSEARCH_PLAYER;
    if (!(flags & DREVSEARCH_SURFACES_ONLY))
        flags |= DREVSEARCH_NEIGHBOURS;

    // A refused move returns 0 without touching the thing or its children.
    if (gCarryDepth >= kMaxCarryDepth) {
        STD_WARNING("drevCollide: carried moves nested past %d levels; move refused\n", kMaxCarryDepth);
        return 0.0f;
    }
    gCarryDepth++;
    // Carried things go first and can shorten the carrier's distance.
    dist = MoveCarried(thing, dirIn, dist);
    gCarryDepth--;

    rendVector3 dir = *dirIn;
    // Reset after the carried moves, which run their own moves and reset it, so the contact record
    // belongs to this move alone.
    gbContact = false;
    float result = 0.0f;
    int passes = 0;
    rendVector3 passStart = thing->position;
    drevSectorRec* passSector = thing->sector;
    // Each pass is one search from the current position. A stopping hit starts a new pass along
    // the redirected moveVector, up to four passes.
    while (dist != 0.0f && passes < DREVCOLLIDE_MAX_PASSES) {
        passStart = thing->position;
        passSector = thing->sector;
        const rendVector3 start = thing->position;
        drevCollide_Search(thing->sector, thing, &start, &dir, dist, thing->moveSize, flags);
        // At the search-level limit the pass is abandoned: the remaining motion is dropped and the
        // result keeps only the earlier passes.
        if (drevCollide_SearchRefused()) {
            // No room for another search: the move counts as blocked here.
            drevCollide_EndSearch();
            thing->moveVector = {0, 0, 0};
            break;
        }
        bool bStopped = false;
        float w = 0.0f;
        while (drevCollideHit* hit = drevCollide_NextHit()) {
            w = hit->distance;
            // The thing is advanced to each hit before its response, so handlers see it at the
            // contact point. moveVector holds whatever path is left beyond that point.
            if (w != 0.0f)
                PlaceAt(thing, AddScaled(start, dir, w));
            float q = 0.0f;
            if (w >= dist) {
                thing->moveVector = {0, 0, 0};
            } else {
                thing->moveVector = Scale(dir, dist - w);
                // For a bouncy physics thing with gravity, q is the share of the path not yet
                // travelled. For example, dist 1 and a hit at 0.25 give q = 0.75, and 0.75 ×
                // gravityDelta is taken back from the velocity before the bounce.
                if (IsPhysics(thing) && (thing->physics.physflags & DREVPHYS_BOUNCY) &&
                    !IsZero(thing->physics.gravityDelta)) {
                    q = 1.0f - w / dist;
                    thing->physics.vel = AddScaled(thing->physics.vel, thing->physics.gravityDelta, -q);
                }
            }
            int stop = Respond(thing, hit);
            // After a bouncy response, the remaining motion is rebuilt from the reflected velocity
            // over that same share of the frame.
            if (q != 0.0f)
                thing->moveVector = Scale(thing->physics.vel, q * drevClock.frameSecs);
            if (stop) {
                bStopped = true;
                break;
            }
        }
        drevCollide_EndSearch();
        if (bStopped) {
            result += w;
            if (!IsZero(thing->moveVector)) {
                dir = thing->moveVector;
                // The redirected motion becomes the next pass; its length, snapped, is the
                // distance still to go.
                dist = drevIntersect_Snap(Normalize(&dir));
            } else {
                dist = 0.0f;
            }
            passes++;
        } else {
            // No hit stopped the thing, so it goes the whole remaining distance and the loop ends.
            PlaceAt(thing, AddScaled(start, dir, dist));
            result += dist;
            thing->moveVector = {0, 0, 0};
            dist = 0.0f;
        }
        // A removed thing returns at once, skipping the sector check, rigid-child placement and
        // floor search.
        if (thing->flags & DREVTHING_REMOVED)
            return result;
    }
    // Running out of passes while still moving stops a physics thing's motion entirely.
    if (passes >= DREVCOLLIDE_MAX_PASSES && IsPhysics(thing))
        drevPhysics_ResetMotion(thing);
    result = drevIntersect_Snap(result);

    // If a colliding physics thing's centre ended outside its sector, it goes back to where the
    // last pass began, in that pass's sector; if it has a lifetime, it is destroyed instead of
    // being left there.
    if (IsPhysics(thing) && thing->collideType != 0 && thing->sector &&
        !drevIntersect_IsSphereInSector(&thing->position, 0.0f, thing->sector)) {
        thing->position = passStart;
        if (passSector && passSector != thing->sector)
            drevThing_EnterSector(thing, passSector, 0);
        if (thing->lifetimeMs)
            drevThing_Destroy(thing);
    }
    // Rigid children are placed only after the carrier's final position is settled.
    PlaceRigidChildren(thing);
    LookForFloorAfterMove(thing, moveFlags, result);
    return result;
}

// ---- Responses -----------------------------------------------------------------------

int drevCollide_ReflectMotion(drevThingRec* thing, const rendVector3* normal, float hitDist, int bNoDamage)
{
    if (!thing || !IsPhysics(thing))
        return 0;
    const rendVector3 n = *normal;
    drevThingPhysics& ph = thing->physics;
    // m is how far the remaining motion runs into the surface. Zero or less, after snapping, means
    // moving away or along it, and there is no response.
    float m = -Dot(thing->moveVector, n);
    if (drevIntersect_Snap(m) <= 0.0f)
        return 0;
    // A hit at a distance, or the first contact of the move, is an ordinary bounce. Only a second
    // zero-distance contact is treated as a corner.
    if (hitDist != 0.0f || !gbContact) {
        gbContact = true;
        gFirstNormal = n;
        // Bouncy things lose 1.9 times the inward part of their velocity, so they leave at 0.9 of
        // the speed they came in with. Others lose just over 1 time it and slide, with a hair of
        // push away.
        float w = (ph.physflags & DREVPHYS_BOUNCY) ? 1.9f : 1.0001f;
        float g = -Dot(ph.vel, n);
        if (g > 0.0f) {
            ph.vel = AddScaled(ph.vel, n, g * w);
            // For example, velocity (0,0,−4) on normal (0,0,1) gives g = 4. A bouncy thing leaves
            // at z 3.6, and HurtByImpact(4) deals 45 × 1.5² = 101.25.
            if (!bNoDamage && g > 2.5f)
                HurtByImpact(thing, g);
        }
        thing->moveVector = AddScaled(thing->moveVector, n, m * w);
        return 1;
    }
    // A second contact at the same spot: a corner; keep to the crease.
    thing->moveVector = AddScaled(thing->moveVector, n, m);
    float g = -Dot(ph.vel, n);
    if (g > 0.0f)
        ph.vel = AddScaled(ph.vel, n, g);
    // The first normal with its part along the new normal removed runs along the crease. Velocity
    // and motion are then kept from going back against it, and it replaces the stored normal for
    // any further corner.
    rendVector3 c = AddScaled(gFirstNormal, n, -Dot(n, gFirstNormal));
    Normalize(&c);
    gFirstNormal = c;
    float dv = Dot(ph.vel, c);
    if (dv < 0.0f)
        ph.vel = AddScaled(ph.vel, c, -dv);
    float dm = Dot(thing->moveVector, c);
    if (dm < 0.0f)
        thing->moveVector = AddScaled(thing->moveVector, c, -dm);
    return 1;
}

void drevCollide_DoFallDamage(drevThingRec* thing, float impact)
{
    if (thing)
        HurtByImpact(thing, impact);
}


int drevCollide_DefaultSurfaceResponse(drevThingRec* thing, drevSurfaceRec* surface, drevCollideHit* hit)
{
    if (!thing || !surface || !hit || !IsPhysics(thing))
        return 0;
    // The velocity before the reflection gives the hit-sound speed.
    rendVector3 u = thing->physics.vel;
    // The surface's no-fall-damage flag is passed as bNoDamage, so landing there never hurts.
    if (!drevCollide_ReflectMotion(thing, &hit->normal, hit->distance, surface->flags & DREVSURFACE_NO_FALL_DAMAGE))
        return 0;
    if ((surface->flags & DREVSURFACE_COG_LINKED) && !(thing->flags & DREVTHING_REMOTE)) {
        uint32_t now = drevClock.lastUpdateMs;
        // Touch messages from one surface are spaced at least 500 ms apart, and remote things send
        // none.
        if (now >= surface->lastTouchMs + 500u) {
            surface->lastTouchMs = now;
            drevScriptMsg_ToSurface(surface, thing, DREVCOG_MSG_TOUCHED);
        }
    }
    PlayHitSound(thing, -Dot(u, hit->normal), (surface->flags & DREVSURFACE_METAL) != 0);
    return 1;
}

int drevCollide_DefaultThingResponse(drevThingRec* a, drevThingRec* b, drevCollideHit* hit, int bReversed)
{
    if (!a || !b || !hit)
        return 0;
    // Swapped so that a is always the mover and b the thing it hit.
    if (bReversed) {
        drevThingRec* swap = a;
        a = b;
        b = swap;
    }
    // Both touch messages depend on the mover: neither is sent when a is remote.
    if ((a->flags & DREVTHING_HAS_SCRIPTS) && !(a->flags & DREVTHING_REMOTE))
        drevScriptMsg_ToThing(a, b, DREVCOG_MSG_TOUCHED);
    if ((b->flags & DREVTHING_HAS_SCRIPTS) && !(a->flags & DREVTHING_REMOTE))
        drevScriptMsg_ToThing(b, a, DREVCOG_MSG_TOUCHED);
    const rendVector3 n = hit->normal;
    if (HasMass(a)) {
        if (HasMass(b)) {
            // g is the closing speed along the normal. Each side that is not bouncy halves it.
            float g = drevIntersect_Snap(Dot(n, b->physics.vel) - Dot(n, a->physics.vel));
            if (g <= 0.0f)
                return 0;
            if (!(a->physics.physflags & DREVPHYS_BOUNCY))
                g *= 0.5f;
            if (!(b->physics.physflags & DREVPHYS_BOUNCY))
                g *= 0.5f;
            float ma = a->physics.mass, mb = b->physics.mass;
            // Twice g times the reduced mass. For example, masses 1 and 3 with g = 2, neither side
            // bouncy, give g 0.5 and an impulse of 0.5 × 2 × 3 / 4 = 0.75. a receives it along n
            // and b receives the opposite.
            rendVector3 impulse = Scale(n, g * 2.0f * ma * mb / (ma + mb));
            drevPhysics_ApplyImpulse(a, &impulse);
            rendVector3 back = Scale(impulse, -1.0f);
            drevPhysics_ApplyImpulse(b, &back);
            return drevCollide_ReflectMotion(a, &n, hit->distance, 0);
        }
        rendVector3 u = a->physics.vel;
        if (!drevCollide_ReflectMotion(a, &n, hit->distance, 0))
            return 0;
        PlayHitSound(a, -Dot(n, u), (b->flags & DREVTHING_LAND_KIND_1) != 0);
        return 1;
    }
    // A massless mover against a massless thing simply stops.
    if (!HasMass(b))
        return 1;
    // The mover must be heading against the normal; its depth along it, plus a hair, is how far b
    // is pushed away.
    float e = drevIntersect_Snap(Dot(n, a->moveVector));
    if (e >= 0.0f)
        return 0;
    float f = -e * 1.0001f;
    rendVector3 push = Scale(n, -1.0f);
    float g = drevCollide_MoveThing(b, &push, f, 0);
    // If b could not give way fully, it takes crush damage and the mover stops. For example, f 0.2
    // with b moving 0.1 deals 10.
    if (g < f) {
        if (!(a->flags & DREVTHING_NO_CRUSH))
            drevThing_Damage(b, a, (f - g) * 100.0f, kDamageImpact);
        a->moveVector = {0, 0, 0};
    }
    return 1;
}

int drevCollide_DebrisHitThing(drevThingRec* debris, drevThingRec* thing, drevCollideHit* hit, int bReversed)
{
    if (bReversed)
        return drevCollide_DefaultThingResponse(debris, thing, hit, 1);
    // The inward speed is taken before the response changes the velocity.
    float s = IsPhysics(debris) ? -Dot(debris->physics.vel, hit->normal) : 0.0f;
    int stop = drevCollide_DefaultThingResponse(debris, thing, hit, 0);
    // Only a stopping hit faster than 0.25 hurts the thing: speed × debris mass × 0.3. For
    // example, speed 2 with mass 5 deals 3.
    if (stop == 1 && s > 0.25f)
        drevThing_Damage(thing, debris, s * debris->physics.mass * 0.3f, kDamageImpact);
    return stop;
}

// ---- Turning and sight -------------------------------------------------------------------

void drevCollide_RotateThing(drevThingRec* thing, const rendMatrix34* rotation)
{
    // Beyond the carry depth limit the turn is dropped altogether.
    if (!thing || !rotation || gCarryDepth >= kMaxCarryDepth)
        return;
    rendMatrix34 before = thing->orient;
    before.pos = {0, 0, 0};
    rendMatrix_PostMultiply(&thing->orient, rotation);
    thing->orient.pos = {0, 0, 0};
    if (!thing->firstChild)
        return;
    // The turn as seen in the world, to swing the carried things around the carrier.
    rendMatrix34 inverse, world;
    rendMatrix_InvertOrtho(&inverse, &before);
    // The world-space turn is new orientation × inverse of the old. It swings each child's offset
    // from the carrier, while each child also turns by the same rotation in its own frame.
    rendMatrix_Multiply(&world, &thing->orient, &inverse);
    gCarryDepth++;
    for (drevThingRec* child = thing->firstChild; child; child = child->nextSibling) {
        drevCollide_RotateThing(child, rotation);
        rendVector3 off = Sub(child->position, thing->position), swung;
        rendMatrix_RotateVector(&swung, &off, &world);
        rendVector3 move = Sub(swung, off);
        // Rigid children are set at the swung spot directly; others move there with collision and
        // can be stopped short.
        if (child->attach.flags & DREVTHING_ATTACH_RIGID) {
            child->position = Add(thing->position, swung);
            continue;
        }
        float len = Normalize(&move);
        if (drevIntersect_Snap(len) != 0.0f)
            drevCollide_MoveThing(child, &move, len, 0);
    }
    gCarryDepth--;
}

void drevCollide_SetThingOrient(drevThingRec* thing, const rendMatrix34* orient)
{
    if (!thing || !orient)
        return;
    rendMatrix34 o = *orient;
    // With children, each child's frame is expressed relative to the old carrier frame and carried
    // into the new one. The child is moved there with collision and then given its carried
    // orientation recursively.
    if (thing->firstChild && gCarryDepth < kMaxCarryDepth) {
        rendMatrix_Normalize(&o);
        rendMatrix34 oldFrame = thing->orient, newFrame = o, inverse;
        oldFrame.pos = thing->position;
        newFrame.pos = thing->position;
        rendMatrix_InvertOrtho(&inverse, &oldFrame);
        gCarryDepth++;
        for (drevThingRec* child = thing->firstChild; child; child = child->nextSibling) {
            rendMatrix34 childFrame = child->orient, rel, carried;
            childFrame.pos = child->position;
            rendMatrix_Multiply(&rel, &inverse, &childFrame);
            rendMatrix_Multiply(&carried, &newFrame, &rel);
            rendVector3 move = Sub(carried.pos, child->position);
            float len = Normalize(&move);
            if (drevIntersect_Snap(len) != 0.0f)
                drevCollide_MoveThing(child, &move, len, DREVSEARCH_CARRIED);
            drevCollide_SetThingOrient(child, &carried);
            if (IsPhysics(child))
                child->physics.physflags &= ~DREVPHYS_UP_ALIGNED;
        }
        gCarryDepth--;
    } else if ((((uint32_t)thing->index + drevMain_frameCount) & 7) == 0) {
        rendMatrix_Normalize(&o);
    }
    thing->orient = o;
    thing->orient.pos = {0, 0, 0};
}

// A zero-radius sweep from a toward b. Hits on a itself are passed over, and the first other hit
// decides: b means seen, anything else means blocked. With no hits at all, b counts as seen.
int drevCollide_HasLineOfSight(drevThingRec* a, drevThingRec* b, int bMovement)
{
    if (!a || !b || !a->sector)
        return 0;
    rendVector3 dir = Sub(b->position, a->position);
    float dist = Normalize(&dir);
    drevCollide_Search(a->sector, nullptr, &a->position, &dir, dist, 0.0f, bMovement ? 0x2022u : 0x2122u);
    int bSeen = 1;
    while (drevCollideHit* hit = drevCollide_NextHit()) {
        if ((hit->flags & DREVHIT_THING) && hit->thing == b)
            break;
        if ((hit->flags & DREVHIT_THING) && hit->thing == a)
            continue;
        bSeen = 0;
        break;
    }
    drevCollide_EndSearch();
    return bSeen;
}
