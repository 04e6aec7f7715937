// The cloud files of a world and scattering a new cloud (see drevParticle.h).
#include "Engine/drevParticle.h"

#include <cstdio>
#include <cstring>

#include "General/stdCore.h"
#include "General/stdHashTable.h"
#include "Platform/platRandom.h"
#include "Render/rendMaterial.h"
#include "Render/rendParticle.h"
#include "Render/rendVector.h"
#include "World/drevWorld.h"

namespace {

// Maps a cloud file name to its slot in a world's aParticles; keys point at each cloud's own name
// buffer.
stdHashTableRec* drevParticle_pTable = nullptr;

} // namespace

// The table keys point into the clouds freed here, so each entry is removed before its cloud is
// freed.
void drevParticle_FreeWorld(drevWorldRec* world)
{
    for (int i = 0; i < world->numParticles; i++) {
        rendParticle* cloud = &world->aParticles[i];
        // Removes the entry only when it maps to this very cloud, so an entry for the same name
        // that belongs to another world stays in place.
        if (drevParticle_pTable && stdHashTable_Find(drevParticle_pTable, cloud->name) == cloud)
            stdHashTable_Remove(drevParticle_pTable, cloud->name);
        rendParticle_FreeContents(cloud);
    }
    // Leaves aParticles and sizeParticles as they are; only the count of loaded clouds resets.
    world->numParticles = 0;
}

int drevParticle_Startup()
{
    // Must run before any cloud loads; the loader returns null while the table is missing.
    drevParticle_pTable = stdHashTable_New(128);
    if (!drevParticle_pTable) {
        STD_ERROR("Failed to allocate memory for particless.\n");
        return 0;
    }
    return 1;
}

void drevParticle_Shutdown()
{
    if (drevParticle_pTable)
        stdHashTable_Free(drevParticle_pTable);
    drevParticle_pTable = nullptr;
}

int drevParticle_AllocClouds(drevWorldRec* world, int count)
{
    // Slots are filled in order by the loader, and numParticles counts how many are in use.
    world->aParticles = (rendParticle*)drevWorld_AllocArray(count, sizeof(rendParticle));
    if (!world->aParticles)
        return 0;
    world->sizeParticles = count;
    world->numParticles = 0;
    return 1;
}

namespace {

// Loads a cloud file into the world now loading, or returns the cloud already loaded under that
// name.
rendParticle* drevParticle_DoLoad(const char* fileName)
{
    drevWorldRec* world = drevWorld_pLoading;
    if (!drevParticle_pTable || !fileName || !world)
        return nullptr;
    // The world's slot array is made lazily on the first load, with DREVPARTICLE_MAX_CLOUDS slots.
    if (!world->aParticles && !drevParticle_AllocClouds(world, DREVPARTICLE_MAX_CLOUDS))
        return nullptr;
    // The name lookup comes before the capacity and name checks, so an already loaded cloud is
    // still returned when every slot is full.
    if (rendParticle* known = (rendParticle*)stdHashTable_Find(drevParticle_pTable, fileName))
        return known;
    if (world->numParticles >= world->sizeParticles || !drevWorld_IsPlainName(fileName))
        return nullptr;
    rendParticle* cloud = &world->aParticles[world->numParticles];
    char path[DREVWORLD_PATH_SIZE];
    // snprintf truncates a long name to the buffer rather than overrunning it.
    snprintf(path, sizeof path, "misc\\par\\%s", fileName);
    // A failed read leaves the slot zeroed and not counted, so the next load reuses it.
    if (!rendParticle_Read(path, cloud)) {
        rendParticle_FreeContents(cloud);
        memset(cloud, 0, sizeof *cloud);
        return nullptr;
    }
    // The key must be the copy in the cloud, not the caller's string, because the table keeps the
    // pointer.
    snprintf(cloud->name, sizeof cloud->name, "%s", fileName);
    stdHashTable_Insert(drevParticle_pTable, cloud->name, cloud);
    world->numParticles++;
    return cloud;
}

} // namespace

// The expiry the table starts with (drevParticleThing.cpp).
void drevParticle_DoExpire(drevThingRec* thing);

// The table the forwarding calls use when no test has replaced an entry.
constexpr drevParticleCalls drevParticle_defaultCalls = {
    .load = drevParticle_DoLoad,
    .expire = drevParticle_DoExpire,
};
drevParticleCalls drevParticle_calls = drevParticle_defaultCalls;

rendParticle* drevParticle_Load(const char* fileName) { return drevParticle_calls.load(fileName); }
void drevParticle_Expire(drevThingRec* thing) { drevParticle_calls.expire(thing); }

// Scales the generator's output by a fixed factor so the result falls in 0..1, as stated in the
// header.
float drevParticle_Random() { return (float)platRandom_Rand() * 0.00003051851f; }

void drevParticle_Scatter(rendParticle* cloud, const drevParticleSpread& s)
{
    // A zero range means the whole sphere: a span of 720 gives angles from -360 to 360 degrees.
    const float pitchSpan = s.pitchRange != 0.0f ? 2.0f * s.pitchRange : 720.0f;
    const float yawSpan = s.yawRange != 0.0f ? 2.0f * s.yawRange : 720.0f;
    // Particles fall between minDist and range from the centre; when range is not beyond minDist,
    // every particle sits at minDist.
    const float depth = s.range - s.minDist > 0.0f ? s.range - s.minDist : 0.0f;
    const int cels = cloud->material ? cloud->material->numCels : 0;
    const rendVector3 ahead = {0.0f, 1.0f, 0.0f};
    // Each particle rotates the forward unit vector by a random pitch and yaw, then scales it by a
    // random distance.
    for (int i = 0; i < cloud->count; i++) {
        const float r1 = drevParticle_Random(), r2 = drevParticle_Random(), r3 = drevParticle_Random();
        // Each angle is centred on zero: with pitchRange 30, the span is 60, and r1 = 0.75 gives a
        // pitch of 15.
        const rendVector3 angles = {(r1 - 0.5f) * pitchSpan, (r2 - 0.5f) * yawSpan, 0.0f};
        rendVector3 p;
        rendVector_Rotate3(&p, &ahead, &angles);
        const float dist = r3 * depth + s.minDist;
        cloud->aPositions[i] = {p.x * dist, p.y * dist, p.z * dist};
        int cel = -1;
        // Without a random cel the particle gets -1; a material with one cel or none never gets
        // random cels.
        if (cels > 1 && (s.flags & DREVPARTICLE_RANDOM_CEL)) {
            cel = (int)((float)cels * drevParticle_Random());
            // Keeps a random value of exactly 1 from indexing one past the last cel.
            if (cel > cels - 1)
                cel = cels - 1;
        }
        cloud->aCels[i] = cel;
    }
}
