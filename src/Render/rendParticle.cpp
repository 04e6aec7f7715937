// Particle clouds: records, the ".par" text reader and writer, loading through
// a settable hook, and drawing one solid camera-facing square per particle.
#include "Render/rendParticle.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "General/stdCore.h"
#include "General/stdScan.h"
#include "General/stdTextFile.h"
#include "Render/rendCamera.h"
#include "Render/rendClip.h"
#include "Render/rendCore.h"
#include "Render/rendDrawList.h"
#include "Render/rendMaterial.h"
#include "Render/rendThing.h"

namespace {

// When set, rendParticle_Load hands every request to it and never opens the file itself.
rendParticle_LoadHook rendParticle_loadHook = nullptr;

void rendParticle_SetName(rendParticle* cloud, const char* fileName)
{
    // Only the text after the last backslash is kept, truncated to fit the name. For example,
    // "fx\\smoke.par" gives "smoke.par".
    const char* base = strrchr(fileName, '\\');
    base = base ? base + 1 : fileName;
    snprintf(cloud->name, sizeof(cloud->name), "%s", base);
}

// Material names come from the file: only plain names are opened.
bool rendParticle_IsPlainName(const char* name)
{
    // Rejects an empty name, either slash, "..", and a colon, so the file can give only a bare
    // name and never a path.
    return name[0] && !strchr(name, '/') && !strchr(name, '\\') && !strstr(name, "..") && !strchr(name, ':');
}

bool rendParticle_NextLine()
{
    return stdTextFile_ReadLine() != 0;
}

// A nan or an infinity in a size, radius or position would reach the
// projection and the rasteriser's float-to-integer conversions.
bool rendParticle_Finite(const rendParticle* cloud, bool finite, const char* what)
{
    // Warns and returns the flag unchanged, so the check can sit inside a chained condition.
    if (!finite)
        STD_WARNING("Particles '%s': %s is not a finite number.\n", cloud->name, what);
    return finite;
}

bool rendParticle_Finite3(const rendVector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Reads the body of a ".par" file from the open text reader.
int rendParticle_ReadBody(rendParticle* cloud)
{
    // Points into the reader's buffer, so each rendParticle_NextLine call changes what line holds.
    const char* line = stdTextFile_reader.lineBuffer;
    char word[32];
    float size;
    char materialName[32];
    int lightingMode;
    if (!rendParticle_NextLine() || stdScan_Format(line, " section: %31s", word) != 1)
        return 0;
    if (!rendParticle_NextLine()) // the version line is not tested
        return 0;
    if (!rendParticle_NextLine() || stdScan_Format(line, " size %f", &size) != 1 ||
        !rendParticle_Finite(cloud, std::isfinite(size), "the size"))
        return 0;
    if (!rendParticle_NextLine() || stdScan_Format(line, " material %31s", materialName) != 1)
        return 0;
    if (!rendParticle_IsPlainName(materialName))
        return 0;
    rendMaterial* material = rendMaterial_Load(materialName, 0, 0);
    if (!material)
        return 0;
    if (!rendParticle_NextLine() || stdScan_Format(line, " lightingmode %d", &lightingMode) != 1)
        return 0;
    if (!rendParticle_NextLine() || stdScan_Format(line, " section: %31s", word) != 1)
        return 0;
    float radius;
    rendVector3 offset;
    int count;
    if (!rendParticle_NextLine() || stdScan_Format(line, " radius %f", &radius) != 1 ||
        !rendParticle_Finite(cloud, std::isfinite(radius), "the radius"))
        return 0;
    if (!rendParticle_NextLine() ||
        stdScan_Format(line, " insert offset %f %f %f", &offset.x, &offset.y, &offset.z) != 3 ||
        !rendParticle_Finite(cloud, rendParticle_Finite3(offset), "the insert offset"))
        return 0;
    if (!rendParticle_NextLine() || stdScan_Format(line, " vertices %d", &count) != 1)
        return 0;
    // The file limit is checked here. rendParticle_Init then applies RENDPARTICLE_MAX_PARTICLES.
    if (count < 0 || count > RENDPARTICLE_MAX_FILE_PARTICLES)
        return 0;
    // Init allocates the arrays and resets radius to 0, so radius and offset are stored only after
    // it.
    if (!rendParticle_Init(cloud, count, size, material, lightingMode, 1))
        return 0;
    cloud->radius = radius;
    cloud->insertOffset = offset;
    for (int i = 0; i < count; i++) {
        int number, cel;
        rendVector3* p = &cloud->aPositions[i];
        // The particle number on each line is read but not used. Particles are stored in line
        // order.
        if (!rendParticle_NextLine() ||
            stdScan_Format(line, " %d: %f %f %f %d", &number, &p->x, &p->y, &p->z, &cel) != 5 ||
            !rendParticle_Finite(cloud, rendParticle_Finite3(*p), "a position"))
            return 0;
        // A cel at or past the material's cel count refuses the file. With 4 cels, 3 passes and 4
        // fails.
        if (cel >= material->numCels)
            return 0;
        cloud->aCels[i] = cel;
    }
    return 1;
}

} // namespace

// Returns the hook it replaces, so a caller can restore it later.
rendParticle_LoadHook rendParticle_SetLoadHook(rendParticle_LoadHook hook)
{
    rendParticle_LoadHook previous = rendParticle_loadHook;
    rendParticle_loadHook = hook;
    return previous;
}

rendParticle* rendParticle_New(int count, float size, rendMaterial* material, int lightingMode, int ownsArrays)
{
    rendParticle* cloud = static_cast<rendParticle*>(stdPlatform_pHS->alloc(sizeof(rendParticle)));
    if (!cloud)
        return nullptr;
    // Zeroing first leaves the array pointers null, so rendParticle_Free on a failed Init releases
    // only what Init allocated.
    memset(cloud, 0, sizeof(*cloud));
    if (!rendParticle_Init(cloud, count, size, material, lightingMode, ownsArrays)) {
        rendParticle_Free(cloud);
        return nullptr;
    }
    return cloud;
}

// Overwrites the array pointers without freeing them, so the record must be empty or freed
// beforehand. With ownsArrays 0 or a count of 0 the arrays stay null. Otherwise positions start at
// zero and every cel at -1.
int rendParticle_Init(rendParticle* cloud, int count, float size, rendMaterial* material, int lightingMode,
                      int ownsArrays)
{
    if (!cloud || count < 0 || count > RENDPARTICLE_MAX_PARTICLES)
        return 0;
    cloud->material = material;
    cloud->size = size;
    cloud->halfSize = size / 2.0f;
    cloud->count = count;
    cloud->lightingMode = lightingMode;
    cloud->radius = 0.0f;
    cloud->ownsArrays = ownsArrays;
    cloud->aPositions = nullptr;
    cloud->aCels = nullptr;
    if (!ownsArrays || count == 0)
        return 1;
    cloud->aPositions = static_cast<rendVector3*>(stdPlatform_pHS->alloc(sizeof(rendVector3) * (size_t)count));
    if (!cloud->aPositions)
        return 0;
    memset(cloud->aPositions, 0, sizeof(rendVector3) * (size_t)count);
    cloud->aCels = static_cast<int32_t*>(stdPlatform_pHS->alloc(sizeof(int32_t) * (size_t)count));
    // If this allocation fails, aPositions stays set. rendParticle_New releases it through
    // rendParticle_Free.
    if (!cloud->aCels)
        return 0;
    for (int i = 0; i < count; i++)
        cloud->aCels[i] = -1;
    return 1;
}

rendParticle* rendParticle_Clone(const rendParticle* cloud)
{
    if (!cloud)
        return nullptr;
    // The copy always owns its arrays. Name, radius and insert offset are not copied and stay zero
    // from the allocation.
    rendParticle* copy = rendParticle_New(cloud->count, cloud->size, cloud->material, cloud->lightingMode, 1);
    if (!copy)
        return nullptr;
    if (cloud->count > 0 && cloud->aPositions)
        memcpy(copy->aPositions, cloud->aPositions, sizeof(rendVector3) * (size_t)cloud->count);
    if (cloud->count > 0 && cloud->aCels)
        memcpy(copy->aCels, cloud->aCels, sizeof(int32_t) * (size_t)cloud->count);
    return copy;
}

void rendParticle_FreeContents(rendParticle* cloud)
{
    if (!cloud)
        return;
    // Borrowed arrays are only forgotten, never freed. Nulling both pointers makes a repeated call
    // do nothing.
    if (cloud->ownsArrays) {
        if (cloud->aPositions)
            stdPlatform_pHS->free(cloud->aPositions);
        if (cloud->aCels)
            stdPlatform_pHS->free(cloud->aCels);
    }
    cloud->aPositions = nullptr;
    cloud->aCels = nullptr;
}

void rendParticle_Free(rendParticle* cloud)
{
    if (!cloud)
        return;
    rendParticle_FreeContents(cloud);
    stdPlatform_pHS->free(cloud);
}

rendParticle* rendParticle_Load(const char* fileName)
{
    if (rendParticle_loadHook)
        return rendParticle_loadHook(fileName);
    rendParticle* cloud = static_cast<rendParticle*>(stdPlatform_pHS->alloc(sizeof(rendParticle)));
    if (!cloud)
        return nullptr;
    memset(cloud, 0, sizeof(*cloud));
    if (!rendParticle_Read(fileName, cloud)) {
        rendParticle_Free(cloud);
        return nullptr;
    }
    return cloud;
}

int rendParticle_Read(const char* fileName, rendParticle* cloud)
{
    if (!fileName || !cloud)
        return 0;
    // Wipes the record without freeing anything it held. Setting ownsArrays then lets
    // rendParticle_Free release the arrays of a read that fails partway.
    memset(cloud, 0, sizeof(*cloud));
    rendParticle_SetName(cloud, fileName);
    cloud->ownsArrays = 1;
    if (!stdTextFile_Open(fileName))
        return 0;
    int ok = rendParticle_ReadBody(cloud);
    if (!ok)
        STD_WARNING("Particle file '%s' refused: line %d is not what the format expects.\n", fileName,
                    (int)stdTextFile_reader.lineNumber);
    // The file is closed on both success and failure.
    stdTextFile_Close();
    return ok;
}

int rendParticle_Write(const char* fileName, const rendParticle* cloud, const char* sourceName)
{
    if (!fileName || !cloud)
        return 0;
    stdFile_t f = stdPlatform_pHS->fileOpen(fileName, "wt+");
    if (!f)
        return 0;
    auto pr = stdPlatform_pHS->filePrintf;
    pr(f, "# PAR '%s' created from '%s'\n\n", cloud->name, sourceName ? sourceName : "");
    pr(f, "###############\n");
    pr(f, "SECTION: HEADER\n\n");
    pr(f, "PAR %d.%d\n\n", 1, 0);
    pr(f, "SIZE %.6f\n\n", cloud->size);
    pr(f, "MATERIAL %s\n\n", cloud->material ? cloud->material->name : "");
    pr(f, "LIGHTINGMODE %d\n\n", cloud->lightingMode);
    pr(f, "###############\n");
    pr(f, "SECTION: GEOMETRYDEF\n\n");
    pr(f, "# Object radius\n");
    pr(f, "RADIUS %10.6f\n\n", cloud->radius);
    pr(f, "# Insertion offset\n");
    pr(f, "INSERT OFFSET %10.6f %10.6f %10.6f\n\n", cloud->insertOffset.x, cloud->insertOffset.y,
       cloud->insertOffset.z);
    // A cloud without positions is written with zero vertices. Missing cels are written as -1.
    int count = cloud->aPositions ? cloud->count : 0;
    pr(f, "VERTICES %d\n\n", count);
    pr(f, "# num:     x:         y:         z:       cel:\n");
    for (int i = 0; i < count; i++) {
        const rendVector3* p = &cloud->aPositions[i];
        pr(f, "  %3d: %10.6f %10.6f %10.6f %d\n", i, p->x, p->y, p->z, cloud->aCels ? cloud->aCels[i] : -1);
    }
    pr(f, "\n\n");
    stdPlatform_pHS->fileClose(f);
    return 1;
}

namespace {

int rendParticle_Visibility(const rendThing* thing, const rendVector3* centre, float radius)
{
    // With cull flag 0x2 the sphere is tested against the frustum. Otherwise the thing's stored
    // clip result is used.
    if (rendCore_cullFlags & 0x2)
        return rendClip_SphereInFrustum(rendCamera_pCurrent->frustum, centre, radius);
    return thing->clipResult;
}

int rendParticle_CloudLighting(const rendParticle* cloud, float extraLight)
{
    // Full ambient turns lighting off. Partial ambient keeps the cloud's mode, and no ambient caps
    // it at 1. For example, mode 3 gives 3 at 0.5 ambient and 1 at 0.
    if (extraLight >= 1.0f)
        return 0;
    if (extraLight > 0.0f)
        return cloud->lightingMode;
    return cloud->lightingMode < 1 ? cloud->lightingMode : 1;
}

// One particle's square, clipped and queued; 0 when the draw list is full.
int rendParticle_QueueSquare(const rendParticle* cloud, const rendVector3* c, int cel, int lighting, float extraLight)
{
    rendDrawFace* face = rendDrawList_NewFace();
    if (!face)
        return 0;
    const float h = cloud->halfSize;
    // The corners differ only in x and z, so the square lies in the camera-space plane y = c->y.
    // The array is sized RENDCLIP_MAX_CORNERS so clipping can add corners in place.
    rendVector3 corners[RENDCLIP_MAX_CORNERS] = {
        {c->x - h, c->y, c->z - h}, {c->x + h, c->y, c->z - h}, {c->x + h, c->y, c->z + h}, {c->x - h, c->y, c->z + h}};
    int n = rendClip_PolygonWide(rendCamera_pCurrent->frustum, corners, 4);
    // A square clipped away still returns 1; only a full draw list stops the cloud.
    if (n < 3)
        return 1;
    rendCamera_pCurrent->projectList(face->aVertices, corners, (unsigned int)n);
    face->geometryMode = 3;
    face->lightingMode = lighting;
    face->textureMode = 0;
    face->type = 0;
    face->material = cloud->material;
    face->celNum = cel;
    face->extraLight = extraLight;
    face->light = 0.0f;
    face->faceLight = 0.0f;
    face->winding = 0;
    int mask = RENDDRAWLIST_POOL_VERTICES;
    if (lighting >= 3) {
        // Particles carry no vertex light: the face light and ambient floor rule.
        for (int i = 0; i < n; i++)
            face->aIntensities[i] = face->aGreen[i] = face->aBlue[i] = 0.0f;
        // Intensities are pooled only when they were written, that is, for per-vertex lighting
        // modes.
        mask |= RENDDRAWLIST_POOL_INTENSITIES;
    }
    rendDrawList_AddFace(0, (unsigned int)n, mask);
    return 1;
}

} // namespace

// Returns 0 when culled, when the material is missing, or when the draw list fills partway;
// squares already queued stay queued. A cloud with no positions counts as drawn.
int rendParticle_Draw(rendThing* thing, const rendMatrix34* world)
{
    rendCamera* camera = rendCamera_pCurrent;
    rendParticle* cloud = thing ? thing->particles : nullptr;
    if (!cloud || !camera || !world || !cloud->material)
        return 0;
    rendVector3 centre;
    rendMatrix_TransformPoint(&centre, &world->pos, &camera->viewMatrix);
    if (rendParticle_Visibility(thing, &centre, cloud->radius) == RENDCLIP_SPHERE_OUTSIDE)
        return 0;
    rendMatrix34 m;
    // View times world takes particle positions straight into camera space.
    rendMatrix_Multiply(&m, &camera->viewMatrix, world);
    float extraLight = (rendCore_flags & 0x2) ? camera->ambientLight : 0.0f;
    int lighting = rendParticle_CloudLighting(cloud, extraLight);
    if (!cloud->aPositions)
        return 1;
    for (int i = 0; i < cloud->count; i++) {
        rendVector3 p;
        rendMatrix_TransformPoint(&p, &cloud->aPositions[i], &m);
        int cel = cloud->aCels ? cloud->aCels[i] : -1;
        if (!rendParticle_QueueSquare(cloud, &p, cel, lighting, extraLight))
            return 0;
    }
    return 1;
}
