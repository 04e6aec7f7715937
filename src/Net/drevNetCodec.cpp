// Reading helpers the message handlers share: the checked reading of a
// peer's floats against the level, and who may speak for which thing.
#include "Net/drevNetCodec.h"

#include "Cog/drevCog.h"
#include "Engine/drevState.h"
#include "Gameplay/drevInventory.h"
#include "Gameplay/drevPlayer.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "World/drevTemplate.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A thing may move across the level this many times a second at most.
constexpr float kCrossingsPerSecond = 100.0f;
// An orientation's axes are unit vectors; rounding never takes a component near this.
constexpr float kMaxAxis = 2.0f;

// The bounds of one level's vertices, kept until another level (or another
// vertex array) is asked about.
struct BoundsCache {
    // The cache is keyed on the world pointer and on its vertex array and count, so a reloaded
    // level or a swapped or resized vertex array is measured again.
    const drevWorldRec* world = nullptr;
    const rendVector3* vertices = nullptr;
    int32_t numVertices = -1;
    drevNetBounds bounds{};
};
BoundsCache gBounds;

// With no level, every coordinate within DREVNET_MAX_VALUE passes. The extent equals that limit,
// so the speed and offset limits derived from it are capped at DREVNET_MAX_VALUE as well.
drevNetBounds Unbounded()
{
    return {{-DREVNET_MAX_VALUE, -DREVNET_MAX_VALUE, -DREVNET_MAX_VALUE},
            {DREVNET_MAX_VALUE, DREVNET_MAX_VALUE, DREVNET_MAX_VALUE},
            DREVNET_MAX_VALUE};
}

// Builds the vertices' box in one pass, seeded with the first vertex. A world without vertices, or
// one whose longest side is not finite or exceeds DREVNET_MAX_VALUE, counts as unbounded.
drevNetBounds Measure(const drevWorldRec* world)
{
    if (!world || !world->aVertices || world->numVertices <= 0)
        return Unbounded();
    rendVector3 lo = world->aVertices[0], hi = lo;
    for (int32_t i = 1; i < world->numVertices; i++) {
        const rendVector3& v = world->aVertices[i];
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    const float extent = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
    if (!std::isfinite(extent) || extent > DREVNET_MAX_VALUE)
        return Unbounded();
    // Example: vertices spanning (0,0,0) to (10,4,2) give extent 10 and margin 11, so the reach
    // runs from (-11,-11,-11) to (21,15,13). Every axis grows by the same margin, not by its own
    // size.
    const float margin = extent + 1.0f;
    return {{lo.x - margin, lo.y - margin, lo.z - margin}, {hi.x + margin, hi.y + margin, hi.z + margin}, extent};
}

bool Finite(const rendVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The network id of a player slot's machine, 0 for a slot nobody holds.
int SlotNetId(int n) { return n >= 0 && n < drevPlayer_numPlayers && n < DREVPLAYER_MAX ? drevNetMsg_PlayerNetId(n) : 0; }

// A netId of 0 (a saved game) stops the loop at once and yields -1, as does a machine that holds
// no slot.
int SlotOf(int netId)
{
    for (int n = 0; netId != 0 && n < drevPlayer_numPlayers && n < DREVPLAYER_MAX; n++)
        if (SlotNetId(n) == netId)
            return n;
    return -1;
}

} // namespace

drevNetBounds drevNet_LevelBounds()
{
    const drevWorldRec* world = drevMain_pCurrentWorld;
    BoundsCache& c = gBounds;
    // With no current world this condition is always true, but Measure then returns the unbounded
    // box without any work.
    if (c.world != world || !world || c.vertices != world->aVertices || c.numVertices != world->numVertices) {
        c.world = world;
        c.vertices = world ? world->aVertices : nullptr;
        c.numVertices = world ? world->numVertices : -1;
        c.bounds = Measure(world);
    }
    return c.bounds;
}

// The box already includes the margin, so a point up to about one level-size beyond the vertices
// still counts as within.
bool drevNet_WithinLevel(const rendVector3& p)
{
    const drevNetBounds b = drevNet_LevelBounds();
    return Finite(p) && p.x >= b.min.x && p.x <= b.max.x && p.y >= b.min.y && p.y <= b.max.y && p.z >= b.min.z &&
           p.z <= b.max.z;
}

// ---- The checked reader ---------------------------------------------------------------

void drevNetReader::Fail(const char* what)
{
    // Only the first failure's text is kept, so the logged reason names the earliest check that
    // refused the record.
    if (!problem)
        problem = what;
    failed = true;
}

// Always consumes four bytes, so later fields stay aligned whether or not the value passes. An
// unchecked reader (a saved game) returns the raw value. A NaN fails the finiteness test, since
// fabs(NaN) > limit is false.
float drevNetReader::Checked(float limit, const char* what)
{
    const float f = stdByteReader::F32();
    if (!bChecked)
        return f;
    if (!std::isfinite(f))
        Fail("a value is not finite");
    else if (std::fabs(f) > limit)
        Fail(what);
    return f;
}

rendVector3 drevNetReader::CheckedVec(float limit, const char* what)
{
    rendVector3 v;
    v.x = Checked(limit, what);
    v.y = Checked(limit, what);
    v.z = Checked(limit, what);
    return v;
}

float drevNetReader::F32() { return Checked(DREVNET_MAX_VALUE, "a value is far too large"); }

// Script parameters may have any magnitude, so only a peer's non-finite values are refused.
float drevNetReader::ScriptF32()
{
    const float f = stdByteReader::F32();
    if (bChecked && !std::isfinite(f))
        Fail("a value is not finite");
    return f;
}

rendVector3 drevNetReader::Vec() { return CheckedVec(DREVNET_MAX_VALUE, "a value is far too large"); }

rendVector3 drevNetReader::Pos()
{
    const rendVector3 p = CheckedVec(DREVNET_MAX_VALUE, "a position is far outside the level");
    // The level test is skipped once the reader has failed. This keeps the earlier reason in
    // problem and never tests a value already refused.
    if (bChecked && !failed && !drevNet_WithinLevel(p))
        Fail("a position is far outside the level");
    return p;
}

rendVector3 drevNetReader::Offset()
{
    // Example: extent 10 allows each component up to 3 × 11 = 33. The cap matters only for huge or
    // absent levels.
    const float size = std::min(3.0f * (drevNet_LevelBounds().extent + 1.0f), DREVNET_MAX_VALUE);
    return CheckedVec(size, "an offset is larger than the level");
}

float drevNetReader::MaxSpeed()
{
    // Example: extent 10 gives 100 × 11 = 1100 units a second per component.
    return std::min(kCrossingsPerSecond * (drevNet_LevelBounds().extent + 1.0f), DREVNET_MAX_VALUE);
}

rendVector3 drevNetReader::Motion() { return CheckedVec(MaxSpeed(), "a velocity is far above any the level allows"); }

float drevNetReader::Speed() { return Checked(MaxSpeed(), "a velocity is far above any the level allows"); }

// The limit applies to each component, not to the vector's length.
rendVector3 drevNetReader::Axis() { return CheckedVec(kMaxAxis, "an orientation axis is not a unit vector"); }

int drevNet_RefuseRead(const drevNetMsgRec* msg, const drevNetReader& r, const char* why)
{
    // A failed float check usually ends in a not-Ok reader. Preferring its reason keeps the
    // handler's generic "too short" text from hiding it.
    return drevNet_Refuse(msg, r.problem ? r.problem : why);
}

// ---- Who speaks for what ---------------------------------------------------------------

bool drevNet_FromSavedGame(const drevNetMsgRec* msg) { return msg->sender == 0; }

bool drevNet_FromHost(const drevNetMsgRec* msg)
{
    // Sender 0 is a saved game, so it is never taken for the host, even if the host's id reads as
    // 0.
    return msg->sender != 0 && msg->sender == drevNetMsg_HostNetId();
}

// The search has three steps: the machine whose player slot holds the thing; else the machine of
// the slot that made the thing's network id; else the host. A slot that holds the thing but has no
// machine ends the first step early. A null thing belongs to the host.
int drevNet_OwnerOf(const drevThingRec* thing)
{
    for (int n = 0; thing && n < drevPlayer_numPlayers && n < DREVPLAYER_MAX; n++)
        if (drevPlayer_aPlayers[n].thing == thing) {
            if (const int id = SlotNetId(n))
                return id;
            break;
        }
    if (thing)
        if (const int id = SlotNetId(drevThing_NetIdMaker(thing->netId)))
            return id;
    return drevNetMsg_HostNetId();
}

bool drevNet_SenderOwns(const drevNetMsgRec* msg, const drevThingRec* thing)
{
    // A saved game's record owns everything. For a live sender, a null thing is owned by nobody.
    return drevNet_FromSavedGame(msg) || (thing && msg->sender == drevNet_OwnerOf(thing));
}

drevThingRec* drevNet_SenderPlayer(const drevNetMsgRec* msg)
{
    const int slot = SlotOf(msg->sender);
    return slot >= 0 ? drevPlayer_aPlayers[slot].thing : nullptr;
}

bool drevNet_SenderRuns(const drevNetMsgRec* msg, const drevThingRec* thing)
{
    return drevNet_SenderOwns(msg, thing) || drevNet_FromHost(msg);
}

bool drevNet_SenderNumbers(const drevNetMsgRec* msg, uint32_t netId)
{
    if (drevNet_FromSavedGame(msg))
        return true;
    const int slot = SlotOf(msg->sender);
    // The maker slot carried in the id must equal the sender's own slot. A sender without a slot
    // numbers nothing.
    return slot >= 0 && drevThing_NetIdMaker(netId) == slot;
}

bool drevNet_FromWorldKeeper(const drevNetMsgRec* msg)
{
    return drevNet_FromSavedGame(msg) || drevNet_FromHost(msg);
}

const char drevNet_kNotWorldKeeper[] = "a saved game's record from a machine other than the host";
const char drevNet_kWorldByHost[] = "a change of the world's state from a machine other than the host";

bool drevNet_Reaches(const drevThingRec* thing, const rendVector3& boxMin, const rendVector3& boxMax, float size)
{
    const rendVector3& p = thing->position;
    // Clamping the position into the box gives the box's nearest point, which is the position
    // itself when inside. With min equal to max this becomes a sphere test.
    const rendVector3 nearest{std::clamp(p.x, boxMin.x, boxMax.x), std::clamp(p.y, boxMin.y, boxMax.y),
                              std::clamp(p.z, boxMin.z, boxMax.z)};
    const float dx = nearest.x - p.x, dy = nearest.y - p.y, dz = nearest.z - p.z;
    const float reach = size + thing->moveSize + DREVNET_POSITION_LAG;
    // Squared distances avoid a square root. Example: a thing at (5,0,0), a box from (0,0,0) to
    // (2,2,2), size 0 and moveSize 1: the nearest point is (2,0,0), distance 3, reach 2, and 9 > 4
    // refuses.
    return dx * dx + dy * dy + dz * dz <= reach * reach;
}

bool drevNet_ReachesThing(const drevThingRec* thing, const drevThingRec* other)
{
    // The other's position serves as both corners, so its collide size adds to the reach as a
    // sphere radius.
    return drevNet_Reaches(thing, other->position, other->position, other->collideSize);
}

namespace {

// The box of vertices the world holds, by their indices; false when there
// are none or an index lies outside the world's vertices.
bool VertexBox(const drevWorldRec* world, const int32_t* indices, int32_t n, rendVector3* lo, rendVector3* hi)
{
    if (!world || !world->aVertices || n <= 0 || !indices)
        return false;
    for (int32_t i = 0; i < n; i++) {
        const int32_t k = indices[i];
        // One index outside the world's vertices refuses the whole box rather than using part of
        // it.
        if (k < 0 || k >= world->numVertices)
            return false;
        const rendVector3& v = world->aVertices[k];
        *lo = i == 0 ? v : rendVector3{std::min(lo->x, v.x), std::min(lo->y, v.y), std::min(lo->z, v.z)};
        *hi = i == 0 ? v : rendVector3{std::max(hi->x, v.x), std::max(hi->y, v.y), std::max(hi->z, v.z)};
    }
    return true;
}

bool VertexBox(const drevSectorRec* sector, rendVector3* lo, rendVector3* hi)
{
    return VertexBox(drevWorld_OfSector(sector), sector->aVertexIdx, sector->numVertices, lo, hi);
}

bool VertexBox(const drevSurfaceRec* surface, rendVector3* lo, rendVector3* hi)
{
    // A surface without a sector has no world, and so no box.
    const drevWorldRec* world = surface->sector ? drevWorld_OfSector(surface->sector) : nullptr;
    return VertexBox(world, surface->face.aVertIdx, surface->face.numVertices, lo, hi);
}

} // namespace

bool drevNet_ReachesSurface(const drevThingRec* thing, const drevSurfaceRec* surface)
{
    rendVector3 lo{}, hi{};
    // A surface or sector adds no size of its own; only the thing's move size and the lag widen
    // the reach.
    return surface && VertexBox(surface, &lo, &hi) && drevNet_Reaches(thing, lo, hi, 0.0f);
}

bool drevNet_ReachesSector(const drevThingRec* thing, const drevSectorRec* sector)
{
    rendVector3 lo{}, hi{};
    return sector && VertexBox(sector, &lo, &hi) && drevNet_Reaches(thing, lo, hi, 0.0f);
}

const char* drevNet_CreationRefusal(const drevNetMsgRec* msg, const drevThingRec* tmpl, const drevThingRec* at,
                                    const drevThingRec* near, const rendVector3& pos)
{
    // The host, a saved game, and a missing template pass at once. Otherwise the tests run in
    // order: a thing made at another must be made at one the sender owns; one made in the open
    // must lie within its maker's reach; last comes the template, after the backpack case.
    if (drevNet_FromWorldKeeper(msg) || !tmpl)
        return nullptr;
    drevThingRec* player = drevNet_SenderPlayer(msg);
    if (at && !drevNet_SenderOwns(msg, at))
        return "a new thing at a thing its sender does not own";
    const drevThingRec* maker = near ? near : player;
    // The larger of the two collide sizes widens the reach. With neither a near thing nor a player
    // thing, every creation in the open is refused.
    if (!at && (!maker || !drevNet_Reaches(maker, pos, pos, std::max(tmpl->collideSize, maker->collideSize))))
        return "a new thing beyond its sender's reach";
    // The pack a fallen player leaves is made at it.
    if (at && at == player && tmpl == drevTemplate_LoadByName(DREVINVENTORY_BACKPACK_TEMPLATE))
        return nullptr;
    if (!drevInventory_MakesTemplate(player, tmpl))
        return "a new thing of a template its sender's things do not make";
    return nullptr;
}

// ---- Where a member's things may go --------------------------------------------------

namespace {

// A sector without a usable vertex box refuses every point.
bool WithinSector(const drevSectorRec* sector, const rendVector3& p, float margin)
{
    rendVector3 lo{}, hi{};
    if (!VertexBox(sector, &lo, &hi))
        return false;
    return p.x >= lo.x - margin && p.x <= hi.x + margin && p.y >= lo.y - margin && p.y <= hi.y + margin &&
           p.z >= lo.z - margin && p.z <= hi.z + margin;
}

// Sectors seen by the walk below, by index: a mark per walk, so no walk clears them.
std::vector<uint32_t> gWalkMarks;
// A sector counts as seen in this walk when its mark equals gWalk. Starting a walk therefore costs
// one increment rather than clearing the vector.
uint32_t gWalk;

} // namespace

// A depth-first walk over adjoins that stops as soon as the target is reached. Both sectors must
// belong to one world. Each sector is marked before it is pushed, so it is pushed at most once.
bool drevNet_SameLevelPart(const drevSectorRec* from, const drevSectorRec* to)
{
    if (!from || !to)
        return false;
    if (from == to)
        return true;
    const drevWorldRec* world = drevWorld_OfSector(from);
    if (!world || world != drevWorld_OfSector(to) || !world->aSectors)
        return false;
    // The vector only grows; a larger world reassigns it and zeroes every mark.
    if (gWalkMarks.size() < (size_t)world->numSectors)
        gWalkMarks.assign((size_t)world->numSectors, 0);
    // After a wrap to 0, old marks could match new walks, so every mark is cleared and counting
    // restarts at 1.
    if (++gWalk == 0) {
        std::fill(gWalkMarks.begin(), gWalkMarks.end(), 0);
        gWalk = 1;
    }
    // Static so its storage is reused; assign drops whatever an earlier walk left.
    static std::vector<const drevSectorRec*> next;
    next.assign(1, from);
    gWalkMarks[from->index] = gWalk;
    while (!next.empty()) {
        const drevSectorRec* s = next.back();
        next.pop_back();
        for (const drevAdjoinRec* a = s->firstAdjoin; a; a = a->next) {
            const drevSectorRec* n = a->sector;
            // An adjoin is followed only when its sector's index lies within this world and the
            // sector array holds that very record there.
            if (!n || n->index >= (uint32_t)world->numSectors || &world->aSectors[n->index] != n ||
                gWalkMarks[n->index] == gWalk)
                continue;
            if (n == to)
                return true;
            gWalkMarks[n->index] = gWalk;
            next.push_back(n);
        }
    }
    return false;
}

namespace {

// How far from a start a risen player may say it stands: it is placed on the start itself.
constexpr float kStartSlack = 0.1f;

// A player start of the level stands at the point, within the margin.
bool AtPlayerStart(const rendVector3& p, const drevSectorRec* sector, float margin)
{
    // Tries every slot up to DREVPLAYER_MAX, live or not. Only starts in the given sector count.
    for (int n = 0; n < DREVPLAYER_MAX; n++) {
        const drevPlayerRec& start = drevPlayer_aPlayers[n];
        if (start.spawnSector != sector)
            continue;
        const rendVector3& at = start.spawnFrame.pos;
        const float dx = at.x - p.x, dy = at.y - p.y, dz = at.z - p.z;
        if (dx * dx + dy * dy + dz * dz <= margin * margin)
            return true;
    }
    return false;
}

} // namespace

const char* drevNet_MoveRefusal(const drevNetMsgRec* msg, const drevThingRec* thing, const drevSectorRec* sector,
                                const rendVector3& pos, bool bRespawn)
{
    if (drevNet_FromWorldKeeper(msg) || !thing || !sector)
        return nullptr;
    // Example: moveSize 0.5 gives a margin of 1.5, so a point up to 1.5 units beyond the sector's
    // vertex box on any axis passes.
    const float margin = thing->moveSize + DREVNET_POSITION_LAG;
    if (!WithinSector(sector, pos, margin))
        return "a position outside its sector";
    // A thing with no sector yet passes once the point lies within its new sector's box.
    if (!thing->sector || drevNet_SameLevelPart(thing->sector, sector))
        return nullptr;
    // A player rises again standing on the start itself.
    const bool risesAgain = thing->type == DREVTHING_PLAYER && (bRespawn || (thing->flags & DREVTHING_DEAD));
    if (risesAgain && AtPlayerStart(pos, sector, kStartSlack))
        return nullptr;
    return "a move through the level's walls";
}

// Consumes the whole fixed field whenever the reader holds that many bytes. out must hold at least
// fieldSize bytes, and it is emptied first so every failure before the copy leaves an empty name.
bool drevNet_ReadPlainName(stdByteReader& r, size_t fieldSize, char* out)
{
    out[0] = 0;
    const uint8_t* p = r.Span(fieldSize);
    if (!p)
        return false;
    const size_t n = strnlen(reinterpret_cast<const char*>(p), fieldSize);
    // Refuses an empty name or one that fills the field with no terminator. The n + 1 bytes copied
    // include the terminator.
    if (n == 0 || n == fieldSize)
        return false;
    memcpy(out, p, n + 1);
    return drevWorld_IsPlainName(out);
}

drevCogRec* drevNet_CogByIndex(int32_t index)
{
    if (index < 0 || index > 0xFFFF)
        return nullptr;
    // Indexes above 0xFFFF are refused first. One bit then chooses the world, and the remaining
    // bits index that world's cogs, checked against its count.
    const drevWorldRec* world = (index & DREVWORLD_STATIC_INDEX) ? drevMain_pStaticWorld : drevMain_pCurrentWorld;
    const int i = index & ~DREVWORLD_STATIC_INDEX;
    return world && i < world->numCogs ? &world->aCogs[i] : nullptr;
}
