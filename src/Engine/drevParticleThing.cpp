// The particle part of a thing: its cloud, tick and expiry.
#include "Engine/drevParticle.h"

#include "Engine/drevState.h"
#include "Platform/platFpu.h"
#include "Render/rendMaterial.h"
#include "Render/rendMatrix.h"
#include "Render/rendParticle.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"

namespace {

// Whether a cloud is one of a world's cloud files rather than a thing's own.
bool drevParticle_IsFileCloud(const rendParticle* cloud)
{
    // A file cloud lies inside the slot array of the current, static or loading world; the pointer
    // range test finds it without searching names.
    for (const drevWorldRec* w : {drevMain_pCurrentWorld, drevMain_pStaticWorld, drevWorld_pLoading})
        if (w && w->aParticles && cloud >= w->aParticles && cloud < w->aParticles + w->sizeParticles)
            return true;
    return false;
}

} // namespace

// Gives the thing a cloud of its own, either a clone of the file cloud it was given or a new cloud
// scattered from its particle parameters.
void drevParticle_Create(drevThingRec* thing)
{
    rendThing& r = thing->renderObj;
    drevThingParticle& p = thing->particle;
    // Shedding and cel ageing change the cloud, so a file cloud shared by many things is cloned
    // rather than used directly.
    if (r.type == RENDTHING_PARTICLES && r.particles) {
        rendParticle* copy = rendParticle_Clone(r.particles);
        if (!copy) {
            r.particles = nullptr;
            r.type = RENDTHING_NONE;
            return;
        }
        // The radius is copied from the source onto the clone.
        copy->radius = r.particles->radius;
        rendThing_SetParticles(&r, copy);
        p.count = copy->count;
        p.material = copy->material;
        p.scale = 1.0f;
        return;
    }
    // DREVPARTICLE_UNLIT selects the other lighting argument for the new cloud; a failed
    // allocation leaves the thing's render object unchanged.
    rendParticle* cloud = rendParticle_New(p.count, p.elementSize, p.material,
                                           (p.typeFlags & DREVPARTICLE_UNLIT) ? 0 : 2, 1);
    if (!cloud)
        return;
    rendThing_SetParticles(&r, cloud);
    // The thing's minSize is passed as the spread's minimum distance.
    drevParticle_Scatter(cloud, {p.typeFlags, p.minSize, p.range, p.pitchRange, p.yawRange});
    p.scale = 1.0f;
    cloud->radius = p.range;
}

namespace {

// Moves each particle's cel forward at random, more readily when many cels remain and as the thing
// nears the end of its lifetime.
void drevParticle_AgeCels(rendParticle* cloud, float age, uint32_t lifetimeMs, float dt)
{
    const int cels = cloud->material ? cloud->material->numCels : 0;
    if (lifetimeMs == 0)
        return;
    // The chance rate grows with the share of the lifetime used: with a lifetime of 2000 ms, an
    // age of 1 s and dt 0.1, c = 0.05.
    const float c = (age * 1000.0f / (float)lifetimeMs) * dt;
    for (int i = 0; i < cloud->count; i++) {
        // k is the number of cels still ahead: with 4 cels, a particle on cel 0 has k = 3, which
        // gives a chance of 0.15 at c = 0.05. A particle on -1 has k = 4.
        const int k = cels - cloud->aCels[i] - 1;
        // k = 0 stops a particle on the last cel.
        if (k != 0 && (float)k * c > drevParticle_Random())
            cloud->aCels[i]++;
    }
}

} // namespace

void drevParticle_Tick(drevThingRec* thing, float dt)
{
    drevThingParticle& p = thing->particle;
    rendParticle* cloud = thing->renderObj.type == RENDTHING_PARTICLES ? thing->renderObj.particles : nullptr;
    // Age accumulates in seconds, even for things without ageing or growth.
    p.age += dt;
    if (cloud && (p.typeFlags & DREVPARTICLE_AGE_CELS))
        drevParticle_AgeCels(cloud, p.age, thing->lifetimeMs, dt);
    if (!(p.typeFlags & DREVPARTICLE_GROW))
        return;
    float factor;
    // A scale below 0.01 is pushed back up to 0.01: from 0.005 the factor is 2.
    if (p.scale < 0.01f) {
        factor = 0.01f / p.scale;
        p.scale = 0.01f;
    } else {
        // The factor is relative to the last scale, because the orientation matrix already holds
        // the earlier growth: scale 1, growthSpeed 0.5 and dt 0.2 give 1.1 and a factor of 1.1.
        const float next = p.scale + p.growthSpeed * dt;
        factor = next / p.scale;
        p.scale = next;
    }
    rendMatrix34 m;
    const rendVector3 s = {factor, factor, factor};
    rendMatrix_BuildScale(&m, &s);
    // Scaling the orientation grows the drawn cloud, and the radius follows it by the same factor.
    rendMatrix_PreMultiply(&thing->orient, &m);
    if (cloud)
        cloud->radius *= factor;
}

void drevParticle_DoExpire(drevThingRec* thing)
{
    drevThingParticle& p = thing->particle;
    rendParticle* cloud = thing->renderObj.type == RENDTHING_PARTICLES ? thing->renderObj.particles : nullptr;
    if ((p.typeFlags & DREVPARTICLE_SHED) && cloud) {
        // A shedding thing loses a tenth of its rate per expiry, but at least one particle: a rate
        // of 25 drops 2.
        int n = platFpu_TruncateHeld(p.rate * 0.1f);
        if (n < 1)
            n = 1;
        // Particles are dropped from the end of the array by lowering count. When no more than the
        // last n remain, the thing is destroyed instead.
        if (n < cloud->count) {
            cloud->count -= n;
            // A new lifetime of 1 to 100 ms brings the next expiry, and so the next shed, soon
            // after.
            thing->lifetimeMs = (uint32_t)(drevParticle_Random() * 100.0f) + 1;
            return;
        }
    }
    drevThing_Destroy(thing);
}

void drevParticle_Free(drevThingRec* thing)
{
    rendThing& r = thing->renderObj;
    // File clouds belong to their world's slot array and are freed with the world, so only a
    // thing's own clone or scattered cloud is freed here.
    if (r.type == RENDTHING_PARTICLES && r.particles && !drevParticle_IsFileCloud(r.particles))
        rendParticle_Free(r.particles);
    // The render object is cleared even when the cloud is a file cloud, so it no longer points at
    // the cloud.
    if (r.type == RENDTHING_PARTICLES) {
        r.particles = nullptr;
        r.type = RENDTHING_NONE;
    }
}
