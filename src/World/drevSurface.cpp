/*
 * Reads a level's adjoins, surfaces and surface normals, in that order, into arrays owned by the
 * world, links each surface to its material and portal, and keeps a small queue of changed
 * surfaces for the network. drevSurface_LoadAdjoinsAndSurfaces drives the reading: adjoins come
 * first because each surface line names one by index, and material indices go through
 * drevMaterial's load table, which is released once the normals are in. This file never sets a
 * surface's sector; drevSurface_IsValid and drevSurface_CheckAll test only that link.
 * drevSurface_FreeWorldSurfaces frees the per-surface blocks, both arrays and the change queue
 * together.
 */
#include "World/drevSurface.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Engine/drevGameHooks.h"
#include "Engine/drevIntersect.h"
#include "Engine/drevState.h"
#include "General/stdCore.h"
#include "General/stdScan.h"
#include "General/stdTextFile.h"
#include "Render/rendMaterial.h"
#include "World/drevMaterial.h"
#include "World/drevScriptMsg.h"
#include "World/drevSector.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"

// Surfaces changed since the last flush; a surface may be queued more than once, and entries past
// DREVSURFACE_SYNC_QUEUE are dropped though their flag is still set.
static drevSurfaceRec* drevSurface_apSync[DREVSURFACE_SYNC_QUEUE];
static int drevSurface_numSync = 0;

// Tokens of a surface line before its vertex entries.
constexpr int SURFACE_HEAD_TOKENS = 10;

// ---- Token readers ---------------------------------------------------------------

namespace {

// Both treat a null return from the scanner as a parse failure.
bool drevSurface_Int(const char* text, int32_t* out) { return stdScan_Int(text, out) != nullptr; }

bool drevSurface_Hex(const char* text, uint32_t* out) { return stdScan_Hex(text, out) != nullptr; }

bool drevSurface_Float(const char* text, float* out)
{
    // Fails when the parser consumes no characters; out is written only on success.
    char* end = nullptr;
    float value = stdScan_StrToF(text, &end);
    if (end == text)
        return false;
    *out = value;
    return true;
}

// Callers compare the token count before indexing.
const char* drevSurface_Token(int i) { return stdTextFile_args.tokens[i].key; }

// ---- Adjoins -----------------------------------------------------------------------

int drevSurface_LoadAdjoins(drevWorldRec* world)
{
    int32_t count = 0;
    if (!drevWorld_ReadCount(" world adjoins %d", DREVWORLD_MAX_ADJOINS, &count))
        return 0;
    // With zero adjoins the array and counts are left untouched.
    if (count > 0) {
        world->aAdjoins = (drevAdjoinRec*)drevWorld_AllocArray(count, sizeof(drevAdjoinRec));
        if (!world->aAdjoins)
            return 0;
        world->numAdjoins = world->sizeAdjoins = count;
    }
    for (int i = 0; i < count; i++) {
        drevAdjoinRec* adjoin = &world->aAdjoins[i];
        int32_t number = 0, mirror = 0;
        if (!drevWorld_NextLine() || stdTextFile_TokenizeString(stdTextFile_reader.lineBuffer) < 4 ||
            !drevSurface_Int(drevSurface_Token(0), &number) || !drevSurface_Hex(drevSurface_Token(1), &adjoin->flags) ||
            !drevSurface_Int(drevSurface_Token(2), &mirror) ||
            !drevSurface_Float(drevSurface_Token(3), &adjoin->distance))
            return 0;
        // Mirrors may point forward, since the whole array exists before the loop: 4 adjoins allow
        // mirrors 0 to 3.
        if (mirror < 0 || mirror >= count) {
            STD_ERROR("Adjoin %d names mirror %d of %d, line %d.\n", i, (int)mirror, (int)count,
                      drevWorld_LineNumber());
            return 0;
        }
        adjoin->mirror = &world->aAdjoins[mirror];
    }
    return 1;
}

// ---- Surfaces ----------------------------------------------------------------------

// Whether a portal through this face cannot be seen through: an opaque,
// drawn material whose first cel is untextured or not colour-keyed.
bool drevSurface_BlocksView(const drevSurfaceRec* surface)
{
    // A portal counts as see-through when its face has no material, is not drawn (geometry mode 0)
    // or is translucent.
    const rendMaterial* material = surface->face.material;
    if (!material || surface->face.geometryMode == 0 || (surface->face.type & DREVSURFACE_FACE_TRANSLUCENT))
        return false;
    const rendCel* cel = material->numCels > 0 ? material->apCels[0] : nullptr;
    // Otherwise it blocks unless the first cel carries a colour-keyed texture.
    if (!cel || !(cel->flags & RENDCEL_TEXTURED))
        return true;
    return !cel->texture || !(cel->texture->flags & RENDTEXTURE_KEYED);
}

int drevSurface_ReadMaterial(drevSurfaceRec* surface, int32_t index)
{
    // Any negative index means no material.
    if (index < 0)
        return 1;
    if (index >= drevMaterial_NumLoadEntries()) {
        STD_ERROR("Surface %u names material %d of %d, line %d.\n", surface->index, (int)index,
                  drevMaterial_NumLoadEntries(), drevWorld_LineNumber());
        return 0;
    }
    surface->face.material = drevMaterial_GetLoadEntry(index);
    return 1;
}

void drevSurface_SetModes(drevSurfaceRec* surface, int32_t geometry, int32_t lighting, int32_t texture)
{
    rendFace* face = &surface->face;
    // The KEEP_4 face bit survives only when the load options ask for it, which is why face.type
    // is set before this call.
    if (!(drevGameState[DREVGAME_LOAD_OPTIONS] & DREVGAME_KEEP_FACE_4))
        face->type &= ~DREVSURFACE_FACE_KEEP_4;
    // No material forces geometry mode 0; an untextured one forces mode 3 and clears both sky
    // flags, so its lighting mode is kept.
    if (!face->material) {
        geometry = 0;
    } else if (!(face->material->type & RENDMATERIAL_TEXTURED)) {
        geometry = 3;
        surface->flags &= ~(DREVSURFACE_HORIZON_SKY | DREVSURFACE_CEILING_SKY);
    }
    // Sky surfaces always get lighting mode 0.
    if (surface->flags & (DREVSURFACE_HORIZON_SKY | DREVSURFACE_CEILING_SKY))
        lighting = 0;
    face->geometryMode = geometry;
    face->lightingMode = lighting;
    face->textureMode = texture;
}

int drevSurface_ReadAdjoin(drevWorldRec* world, drevSurfaceRec* surface, int32_t index)
{
    // -1 means no portal; any other negative is an error.
    if (index == -1)
        return 1;
    if (index < 0 || index >= world->numAdjoins) {
        STD_ERROR("Surface %u names adjoin %d of %d, line %d.\n", surface->index, (int)index, (int)world->numAdjoins,
                  drevWorld_LineNumber());
        return 0;
    }
    drevAdjoinRec* adjoin = &world->aAdjoins[index];
    // A portal has one face: a second would link the sector's adjoin chain
    // back into itself.
    if (adjoin->surface) {
        STD_ERROR("Adjoin %d is named by surfaces %u and %u, line %d.\n", (int)index, adjoin->surface->index,
                  surface->index, drevWorld_LineNumber());
        return 0;
    }
    surface->adjoin = adjoin;
    adjoin->surface = surface;
    if (drevSurface_BlocksView(surface))
        adjoin->flags |= DREVADJOIN_VIEW_BLOCKED;
    return 1;
}

int drevSurface_ReadCorners(drevWorldRec* world, const drevSurfaceRec* surface, int n, bool bTextured,
                            int* vertices, int* texVertices)
{
    for (int i = 0; i < n; i++) {
        int32_t vertex = 0, texVertex = 0;
        // Corner i's vertex and texture vertex are tokens 10+2i and 11+2i.
        if (!drevSurface_Int(drevSurface_Token(SURFACE_HEAD_TOKENS + 2 * i), &vertex) ||
            !drevSurface_Int(drevSurface_Token(SURFACE_HEAD_TOKENS + 2 * i + 1), &texVertex))
            return 0;
        // Texture vertices are range-checked only for textured materials; otherwise they never
        // reach the face.
        if (vertex < 0 || vertex >= world->numVertices ||
            (bTextured && (texVertex < 0 || texVertex >= world->numTexVertices))) {
            STD_ERROR("Surface %u corner %d names vertex %d / texture vertex %d of %d / %d, line %d.\n",
                      surface->index, i, (int)vertex, (int)texVertex, (int)world->numVertices,
                      (int)world->numTexVertices, drevWorld_LineNumber());
            return 0;
        }
        vertices[i] = vertex;
        texVertices[i] = texVertex;
    }
    return 1;
}

// The four values of each corner; whether every corner is grey (its first
// three values equal).
int drevSurface_ReadLight(int n, float (*values)[4], bool* bGrey)
{
    // Light follows the corners: for n = 3, tokens 10 to 15 are corners and 16 to 27 hold four
    // values per corner.
    const int first = SURFACE_HEAD_TOKENS + 2 * n;
    *bGrey = true;
    for (int i = 0; i < n; i++) {
        for (int k = 0; k < 4; k++)
            if (!drevSurface_Float(drevSurface_Token(first + 4 * i + k), &values[i][k]))
                return 0;
        if (values[i][0] != values[i][1] || values[i][0] != values[i][2])
            *bGrey = false;
    }
    return 1;
}

// The corner lists, and one run of intensities when every corner is grey,
// else four runs: intensity, red, green, blue. All of them share one block
// owned through face.aVertIdx: a level of ten thousand surfaces makes one
// allocation per surface rather than three.
int drevSurface_ReadCornersAndLight(drevWorldRec* world, drevSurfaceRec* surface, int n)
{
    static_assert(sizeof(int) == sizeof(float), "the lists share one block of 4-byte values");
    rendFace* face = &surface->face;
    const bool bTextured = face->material && (face->material->type & RENDMATERIAL_TEXTURED);
    int vertices[DREVSURFACE_MAX_VERTICES], texVertices[DREVSURFACE_MAX_VERTICES];
    float values[DREVSURFACE_MAX_VERTICES][4];
    bool bGrey = true;
    if (!drevSurface_ReadCorners(world, surface, n, bTextured, vertices, texVertices) ||
        !drevSurface_ReadLight(n, values, &bGrey))
        return 0;
    const int lists = bTextured ? 2 : 1;
    const int runs = bGrey ? 1 : 4;
    // Layout for n corners: vertex indices, texture indices if textured, then the light runs;
    // textured RGB with n = 4 takes (2 + 4) × 4 = 24 values, aTexIdx at block+4 and aLight at
    // block+8.
    int* block = (int*)drevWorld_AllocArray((int64_t)(lists + runs) * n, sizeof(int));
    if (!block)
        return 0;
    face->aVertIdx = block;
    face->aTexIdx = bTextured ? block + n : nullptr;
    surface->aLight = reinterpret_cast<float*>(block + lists * n);
    face->numVertices = n;
    for (int i = 0; i < n; i++) {
        face->aVertIdx[i] = vertices[i];
        if (bTextured)
            face->aTexIdx[i] = texVertices[i];
    }
    // Stored run-major: run r of corner i lands at r*n + i, so the grey case keeps only the
    // intensities.
    for (int r = 0; r < runs; r++)
        for (int i = 0; i < n; i++)
            surface->aLight[r * n + i] = values[i][r];
    // The flag tells readers of aLight whether one run or four follow.
    if (bGrey)
        surface->flags &= ~DREVSURFACE_RGB_LIGHT;
    else
        surface->flags |= DREVSURFACE_RGB_LIGHT;
    return 1;
}

int drevSurface_ReadOne(drevWorldRec* world, drevSurfaceRec* surface)
{
    if (!drevWorld_NextLine())
        return 0;
    int numTokens = stdTextFile_TokenizeString(stdTextFile_reader.lineBuffer);
    int32_t number = 0, material = 0, geometry = 0, lighting = 0, texture = 0, adjoin = 0, n = 0;
    uint32_t faceType = 0;
    if (numTokens < SURFACE_HEAD_TOKENS || !drevSurface_Int(drevSurface_Token(0), &number) ||
        !drevSurface_Int(drevSurface_Token(1), &material) || !drevSurface_Hex(drevSurface_Token(2), &surface->flags) ||
        !drevSurface_Hex(drevSurface_Token(3), &faceType) || !drevSurface_Int(drevSurface_Token(4), &geometry) ||
        !drevSurface_Int(drevSurface_Token(5), &lighting) || !drevSurface_Int(drevSurface_Token(6), &texture) ||
        !drevSurface_Int(drevSurface_Token(7), &adjoin) ||
        !drevSurface_Float(drevSurface_Token(8), &surface->face.extraLight) ||
        !drevSurface_Int(drevSurface_Token(9), &n))
        return 0;
    // Set before drevSurface_SetModes, which may clear its KEEP_4 bit.
    surface->face.type = (int)faceType;
    if (!drevSurface_ReadMaterial(surface, material))
        return 0;
    // Modes come before the adjoin because drevSurface_BlocksView reads the final geometry mode.
    drevSurface_SetModes(surface, geometry, lighting, texture);
    if (!drevSurface_ReadAdjoin(world, surface, adjoin))
        return 0;
    // Each corner brings two tokens and four light values.
    if (n < DREVSURFACE_MIN_VERTICES || n > DREVSURFACE_MAX_VERTICES || n > numTokens - SURFACE_HEAD_TOKENS ||
        numTokens < SURFACE_HEAD_TOKENS + 6 * n) {
        STD_ERROR("Surface %u has %d vertices, line %d.\n", surface->index, (int)n, drevWorld_LineNumber());
        return 0;
    }
    // Reached only with 3 to 24 corners and at least 10 + 6n tokens, 28 for a triangle.
    return drevSurface_ReadCornersAndLight(world, surface, n);
}

int drevSurface_ReadNormals(drevWorldRec* world)
{
    for (int i = 0; i < world->numSurfaces; i++) {
        int number = 0;
        rendVector3* normal = &world->aSurfaces[i].face.normal;
        // One normal per surface, in surface order, after all surface lines; the leading number is
        // read but not compared.
        if (!drevWorld_ScanLine(4, " %d: %f %f %f", &number, &normal->x, &normal->y, &normal->z))
            return 0;
    }
    return 1;
}

} // namespace

int drevSurface_LoadAdjoinsAndSurfaces(drevWorldRec* world)
{
    if (!world || !drevSurface_LoadAdjoins(world))
        return 0;
    int32_t count = 0;
    if (!drevWorld_ReadCount(" world surfaces %d", DREVWORLD_MAX_SURFACES, &count))
        return 0;
    world->aSurfaces = (drevSurfaceRec*)drevWorld_AllocArray(count, sizeof(drevSurfaceRec));
    if (count > 0 && !world->aSurfaces)
        return 0;
    world->numSurfaces = count;
    // Every surface is numbered, its face initialised and given the same index before any surface
    // line is read.
    for (int i = 0; i < count; i++) {
        drevSurfaceRec* surface = &world->aSurfaces[i];
        surface->index = (uint32_t)i;
        rendFace_Init(&surface->face);
        surface->face.index = i;
    }
    for (int i = 0; i < count; i++)
        if (!drevSurface_ReadOne(world, &world->aSurfaces[i]))
            return 0;
    if (!drevSurface_ReadNormals(world))
        return 0;
    // The load table serves only to resolve surface material indices, so it goes once every
    // surface is read.
    drevMaterial_ReleaseLoadTable();
    return 1;
}

void drevSurface_FreeWorldSurfaces(drevWorldRec* world)
{
    if (!world)
        return;
    // The block of each surface's corner lists holds its light runs too.
    for (int i = 0; i < world->numSurfaces && world->aSurfaces; i++)
        drevWorld_FreeBlock(world->aSurfaces[i].face.aVertIdx);
    drevWorld_FreeBlock(world->aSurfaces);
    drevWorld_FreeBlock(world->aAdjoins);
    world->aSurfaces = nullptr;
    world->aAdjoins = nullptr;
    world->numSurfaces = 0;
    world->numAdjoins = world->sizeAdjoins = 0;
    // Queued pointers point into the array just freed, so the queue is emptied with it.
    drevSurface_numSync = 0;
}

// ---- Adjoins off and on, validity ------------------------------------------------------

void drevSurface_HideAdjoin(drevAdjoinRec* adjoin)
{
    // Hides only a visible adjoin and marks it, so hiding twice keeps the mark and showing
    // restores only adjoins hidden here.
    if (adjoin && (adjoin->flags & DREVADJOIN_VISIBLE)) {
        adjoin->flags &= ~DREVADJOIN_VISIBLE;
        adjoin->flags |= DREVADJOIN_WAS_VISIBLE;
    }
}

void drevSurface_ShowAdjoin(drevAdjoinRec* adjoin)
{
    if (adjoin && (adjoin->flags & DREVADJOIN_WAS_VISIBLE)) {
        adjoin->flags |= DREVADJOIN_VISIBLE;
        adjoin->flags &= ~DREVADJOIN_WAS_VISIBLE;
    }
}

int drevSurface_IsValid(const drevSurfaceRec* surface) { return surface && surface->sector; }

int drevSurface_CheckAll(const drevWorldRec* world)
{
    for (int i = 0; i < world->numSurfaces; i++)
        if (!world->aSurfaces[i].sector)
            return 0;
    return 1;
}

drevSurfaceRec* drevSurface_GetByIndex(int index)
{
    // Indexes the current world, not the one being loaded.
    const drevWorldRec* world = drevMain_pCurrentWorld;
    if (!world || index < 0 || index >= world->numSurfaces)
        return nullptr;
    return &world->aSurfaces[index];
}

// ---- Centre and damage ---------------------------------------------------------------

int drevSurface_GetCenter(const drevSurfaceRec* surface, rendVector3* out)
{
    // The centre is the mean of the corners: a square at (0,0,0), (2,0,0), (2,2,0), (0,2,0) gives
    // (1,1,0).
    const drevWorldRec* world = surface ? drevWorld_OfSector(surface->sector) : nullptr;
    if (!world || !out || surface->face.numVertices <= 0)
        return 0;
    rendVector3 sum = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < surface->face.numVertices; i++) {
        const rendVector3& v = world->aVertices[surface->face.aVertIdx[i]];
        sum.x += v.x;
        sum.y += v.y;
        sum.z += v.z;
    }
    float n = (float)surface->face.numVertices;
    *out = rendVector3{sum.x / n, sum.y / n, sum.z / n};
    // A centre not inside the sector by a zero-radius test is nudged 0.0002 along the normal and
    // tested again; out keeps the nudged point even when that test fails.
    if (drevIntersect_IsSphereInSector(out, 0.0f, surface->sector))
        return 1;
    const rendVector3& normal = surface->face.normal;
    out->x += normal.x * 0.0002f;
    out->y += normal.y * 0.0002f;
    out->z += normal.z * 0.0002f;
    return drevIntersect_IsSphereInSector(out, 0.0f, surface->sector);
}

void drevSurface_Damage(drevSurfaceRec* surface, drevThingRec* source, float amount, int damageClass)
{
    if (!surface)
        return;
    // In multiplayer, damage from a remote thing is ignored here.
    if ((drevGameState[DREVGAME_SESSION] & DREVGAME_MULTIPLAYER) && source && (source->flags & DREVTHING_REMOTE))
        return;
    // Only script-linked surfaces hear of damage; the class travels as a float.
    if (surface->flags & DREVSURFACE_COG_LINKED)
        drevScriptMsg_AskSurface(surface, source, DREVCOG_MSG_DAMAGED, amount, (float)damageClass, 0.0f, 0.0f);
}

// ---- The change queue ----------------------------------------------------------------

void drevSurface_QueueSync(drevSurfaceRec* surface)
{
    if (!surface)
        return;
    // The flag is set even when the queue is full and the surface is not stored.
    surface->flags |= DREVSURFACE_SYNC;
    if (drevSurface_numSync < DREVSURFACE_SYNC_QUEUE)
        drevSurface_apSync[drevSurface_numSync++] = surface;
}

void drevSurface_FlushSync()
{
    // Without network output the queue is kept, not emptied, until a flush with network output or
    // a discard.
    if (!(drevNetMsg_outputMask & DREVNETMSG_OUT_NETWORK))
        return;
    for (int i = 0; i < drevSurface_numSync; i++)
        drevGameHooks_calls.sendSurface(drevSurface_apSync[i], -1, DREVNETMSG_OUT_NETWORK);
    drevSurface_numSync = 0;
}

void drevSurface_DiscardSync() { drevSurface_numSync = 0; }

int drevSurface_NumQueued() { return drevSurface_numSync; }
