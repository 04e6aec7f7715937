// Point and spot lights and the lighting formulas model drawing applies with
// the camera's frame lights: per vertex with normals, per face, and by
// distance alone.
#include "Render/rendLight.h"

#include "General/stdMath.h"
#include "Render/rendCore.h"
#include "Render/rendFace.h"
#include "Render/rendGeometry.h"


// Allocates through the core allocator hook and returns null when that fails; rendLight_Init then
// sets every other field to a lit point light at full intensity.
rendLight* rendLight_New()
{
    rendLight* light = static_cast<rendLight*>(rendCore_Hooks()->alloc(sizeof(rendLight)));
    if (!light)
        return nullptr;
    // List index and ranges are set when a camera lists the light.
    light->listIndex = 0;
    // With both ranges left at zero every lighting function below skips the light, since neither 0
    // > distance nor distance < 0 holds for any distance.
    light->range = 0.0f;
    light->farRange = 0.0f;
    rendLight_Init(light);
    return light;
}

int rendLight_Init(rendLight* light)
{
    light->type = RENDLIGHT_POINT;
    light->active = 1;
    light->direction = {0.0f, 0.0f, 0.0f};
    light->intensity = 1.0f;
    light->color = 0xFFFFFFu;
    light->angleInner = 0.0f;
    light->cosInner = 0.0f;
    light->angleOuter = 0.0f;
    light->cosOuter = 0.0f;
    light->coneFactor = 0.0f;
    return 1;
}

// Only the cosines of the two angles are kept; each sine is discarded. For inner 0 and outer pi/3,
// cosInner is 1, cosOuter is 0.5 and coneFactor is 1 / 0.5 = 2.
void rendLight_SetSpotAngles(rendLight* light, float inner, float outer)
{
    float s;
    light->angleInner = inner;
    light->angleOuter = outer;
    stdMath_SinCos(inner, &s, &light->cosInner);
    stdMath_SinCos(outer, &s, &light->cosOuter);
    light->coneFactor = 1.0f / (light->cosInner - light->cosOuter);
}

void rendLight_Free(rendLight* light)
{
    if (light)
        rendCore_Hooks()->free(light);
}

void rendLight_FreeContents(rendLight*) {}

namespace {

// Light one vertex receives from one light; d is the unit direction from the
// vertex to the light.
float rendLight_VertexTerm(const rendLight* light, const rendVector3* localDir, const rendVector3* normal,
                           const rendVector3* d, float dist, float attenuation)
{
    const float nd = rendVector_Dot3(normal, d);
    // Any type above RENDLIGHT_POINT takes the spot path. c compares the light's direction with
    // the vertex-to-light direction; at or below cosOuter the vertex is outside the cone and gets
    // nothing.
    if (light->type > RENDLIGHT_POINT) {
        const float c = rendVector_Dot3(localDir, d);
        if (c <= light->cosOuter)
            return 0.0f;
        float e = light->intensity;
        // Between the two cones intensity falls off linearly in the cosine. With cosInner 1,
        // cosOuter 0.5 and c 0.75 the factor is 1 - 0.25 * 2 = 0.5.
        if (c < light->cosInner)
            e *= 1.0f - (light->cosInner - c) * light->coneFactor;
        return (e - attenuation * dist) * nd;
    }
    // A point light adds only to vertices whose normal faces it, scaled by the facing cosine, with
    // intensity reduced linearly by distance times the attenuation.
    return nd > 0.0f ? nd * (light->intensity - attenuation * dist) : 0.0f;
}

} // namespace

// Adds each listed light to each vertex's base intensity, writes the results to litIntensities and
// returns their mean. Lights are tested against range by squared distance, so the square root in
// the normalise is taken only for lights in range.
float rendLight_LightVertices(rendLight** lights, const rendVector3* lightPositions, const rendVector3* lightDirections,
                              int numLights, const rendVector3* normals, const rendVector3* vertices,
                              const float* baseIntensities, float* litIntensities, int numVertices,
                              float attenuation)
{
    if (numVertices <= 0)
        return 0.0f;
    float total = 0.0f;
    for (int v = 0; v < numVertices; ++v) {
        float lit = baseIntensities[v];
        for (int l = 0; l < numLights; ++l) {
            const rendLight* light = lights[l];
            rendVector3 d;
            rendVector_Sub3(&d, &lightPositions[l], &vertices[v]);
            const float dist2 = rendVector_Dot3(&d, &d);
            if (light->range * light->range > dist2) {
                const float dist = rendVector_Normalize3InPlace(&d);
                lit += rendLight_VertexTerm(light, &lightDirections[l], &normals[v], &d, dist, attenuation);
            }
            // Once a vertex reaches 1 it is clamped and the remaining lights are skipped, since
            // they cannot raise it further.
            if (lit >= 1.0f) {
                lit = 1.0f;
                break;
            }
        }
        litIntensities[v] = lit;
        total += lit;
    }
    // The mean is over the clamped values: three vertices lit 1, 0.5 and 0 return 0.5.
    return total / (float)numVertices;
}

namespace {

// A face is lit as if all of it stood at its first vertex; null when there is no face, no vertex
// or no index list, which makes both face functions return 0.
const rendVector3* rendLight_FirstVertex(const rendFace* face, const rendVector3* vertices)
{
    if (!face || face->numVertices <= 0 || !face->aVertIdx)
        return nullptr;
    return &vertices[face->aVertIdx[0]];
}

} // namespace

// The light directions go unused, so spot lights light a face as point lights do. The sum stops
// growing past the light that takes it to 1 or more, but it is returned unclamped.
float rendLight_LightFaces(rendLight** lights, const rendVector3* lightPositions, const rendVector3*, int numLights,
                           const rendFace* face, const rendVector3* faceNormal, const rendVector3* vertices,
                           float attenuation)
{
    const rendVector3* p = rendLight_FirstVertex(face, vertices);
    if (!p)
        return 0.0f;
    float sum = 0.0f;
    for (int l = 0; l < numLights; ++l) {
        const rendLight* light = lights[l];
        if (!light->active)
            continue;
        rendVector3 d;
        rendVector_Sub3(&d, &lightPositions[l], p);
        if (rendVector_Dot3(&d, &d) >= light->range * light->range)
            continue;
        const float len = rendVector_NormalizeApprox3InPlace(&d);
        const float nd = rendVector_Dot3(faceNormal, &d);
        if (nd > 0.0f)
            sum += nd * (light->intensity - attenuation * len);
        if (sum >= 1.0f)
            break;
    }
    return sum;
}

// Lights by distance alone with each light's farRange instead of range and the exact length.
// Lights stop being added once a vertex reaches 1, but the stored value is not clamped.
void rendLight_LightVerticesNoNormals(rendLight** lights, const rendVector3* lightPositions, int numLights,
                                      const rendVector3* vertices, const float* baseIntensities,
                                      float* litIntensities, int numVertices, float attenuation)
{
    for (int v = 0; v < numVertices; ++v) {
        float lit = baseIntensities[v];
        for (int l = 0; l < numLights && lit < 1.0f; ++l) {
            rendVector3 d;
            rendVector_Sub3(&d, &lightPositions[l], &vertices[v]);
            const float dist = rendVector_Len3(&d);
            if (lights[l]->farRange > dist)
                lit += lights[l]->intensity - attenuation * dist;
        }
        litIntensities[v] = lit;
    }
}

float rendLight_LightFacesNoNormals(rendLight** lights, const rendVector3* lightPositions, int numLights,
                                    const rendFace* face, const rendVector3* vertices, float attenuation)
{
    const rendVector3* p = rendLight_FirstVertex(face, vertices);
    if (!p)
        return 0.0f;
    float sum = 0.0f;
    for (int l = 0; l < numLights; ++l) {
        const rendLight* light = lights[l];
        if (!light->active)
            continue;
        // Uses the face's own normal and the plane through its first vertex, so the distance
        // rendGeometry_PlaneDistance gives decides the term rather than the distance between the
        // two points.
        const float dist = rendGeometry_PlaneDistance(&lightPositions[l], &face->normal, p);
        if (dist < light->farRange)
            sum += light->intensity - attenuation * dist;
    }
    return sum;
}
