/*
 * Reads the archlighting section of a world text file into nested arrays (objects holding meshes
 * holding per-vertex intensity and red, green and blue values) and frees them again.
 * drevArchLighting_LoadSection reads a "num archobjects <n>" header. Each object then reads its
 * number line and a "nummeshes:" count, and each mesh its number line, a "numvertices:" count and
 * one line per vertex. Lines come one at a time from drevWorld's reader and are split by
 * stdTextFile, so the reads must follow the file's order exactly. A failure returns 0 at once and
 * leaves what was read so far on the world for drevArchLighting_FreeWorld.
 */
#include "World/drevArchLighting.h"

#include <cstdio>
#include <cstring>

#include "General/stdCore.h"
#include "General/stdScan.h"
#include "General/stdTextFile.h"
#include "World/drevWorld.h"

namespace {

// Returns the next line's token count, or -1 at end of file; the tokens live in stdTextFile_args
// only until the next read.
int drevArchLighting_Tokens()
{
    if (!drevWorld_NextLine())
        return -1;
    return stdTextFile_TokenizeString(stdTextFile_reader.lineBuffer);
}

const char* drevArchLighting_Token(int i) { return stdTextFile_args.tokens[i].key; }

// A "<label> <count>" line; -1 when the file ends, 0 when the label differs.
int drevArchLighting_LabelledCount(const char* label, int32_t limit, int32_t* out)
{
    int n = drevArchLighting_Tokens();
    if (n < 0)
        return -1;
    int value = 0;
    if (n < 2 || strcmp(drevArchLighting_Token(0), label) != 0 ||
        stdScan_Format(drevArchLighting_Token(1), "%d", &value) != 1)
        return 0;
    // A count beyond the limit gives -1 like the end of the file, so the caller fails rather than
    // treating it as a missing label.
    if (!drevWorld_CountFits(value, limit))
        return -1;
    *out = value;
    return 1;
}

int drevArchLighting_ReadMesh(drevArchLightingMesh* mesh)
{
    if (drevArchLighting_Tokens() < 0) // its number, not checked
        return 0;
    int32_t count = 0;
    int got = drevArchLighting_LabelledCount("numvertices:", DREVARCHLIGHTING_MAX_VERTICES, &count);
    if (got <= 0)
        return got == 0; // a mesh without the label stays empty
    // All four channels get the same count, so index i in each is the same vertex; with a count of
    // 0 a null array is accepted.
    float** arrays[4] = {&mesh->aIntensity, &mesh->aRed, &mesh->aGreen, &mesh->aBlue};
    for (float** array : arrays) {
        *array = (float*)drevWorld_AllocArray(count, sizeof(float));
        if (count > 0 && !*array)
            return 0;
    }
    mesh->numVertices = count;
    for (int i = 0; i < count; i++) {
        int number = 0;
        // The leading number is scanned into a local and dropped, so vertices are stored in file
        // order: "3 0.5 1 0.8 0.6" stores intensity 0.5 and red, green, blue 1, 0.8, 0.6 at index
        // i.
        if (!drevWorld_ScanLine(5, " %d %f %f %f %f", &number, &mesh->aIntensity[i], &mesh->aRed[i], &mesh->aGreen[i],
                                &mesh->aBlue[i]))
            return 0;
    }
    return 1;
}

int drevArchLighting_ReadObject(drevArchLightingObject* object)
{
    if (drevArchLighting_Tokens() < 0) // its number, not checked
        return 0;
    int32_t count = 0;
    int got = drevArchLighting_LabelledCount("nummeshes:", DREVARCHLIGHTING_MAX_MESHES, &count);
    if (got <= 0)
        return got == 0; // no label: no meshes, the next object follows
    object->aMeshes = (drevArchLightingMesh*)drevWorld_AllocArray(count, sizeof(drevArchLightingMesh));
    if (count > 0 && !object->aMeshes)
        return 0;
    object->numMeshes = count;
    for (int i = 0; i < count; i++)
        if (!drevArchLighting_ReadMesh(&object->aMeshes[i]))
            return 0;
    return 1;
}

} // namespace

int drevArchLighting_LoadSection(drevWorldRec* world, int mode)
{
    if (!world)
        return 0;
    // A non-zero mode frees earlier arch objects first, so the duplicate check below can only trip
    // in mode 0.
    if (mode != 0)
        drevArchLighting_FreeWorld(world);
    int n = drevArchLighting_Tokens();
    int count = 0;
    // The header must be exactly three tokens, such as "num archobjects 12" for 12 objects;
    // anything else, or a count drevWorld_CountFits refuses, fails before anything is allocated.
    if (n != 3 || strcmp(drevArchLighting_Token(0), "num") != 0 ||
        strcmp(drevArchLighting_Token(1), "archobjects") != 0 ||
        stdScan_Format(drevArchLighting_Token(2), "%d", &count) != 1 ||
        !drevWorld_CountFits(count, DREVARCHLIGHTING_MAX_OBJECTS))
        return 0;
    if (world->aArchObjects) {
        STD_ERROR("A second archlighting section, line %d.\n", drevWorld_LineNumber());
        return 0;
    }
    world->aArchObjects = (drevArchLightingObject*)drevWorld_AllocArray(count, sizeof(drevArchLightingObject));
    if (count > 0 && !world->aArchObjects)
        return 0;
    world->numArchObjects = count;
    for (int i = 0; i < count; i++)
        if (!drevArchLighting_ReadObject(&world->aArchObjects[i]))
            return 0;
    return 1;
}

// Frees innermost first: each mesh's four channel arrays, then each object's mesh array, then the
// object array. The pointer and count are reset so that a later load, or a second free, sees no
// section.
void drevArchLighting_FreeWorld(drevWorldRec* world)
{
    if (!world || !world->aArchObjects)
        return;
    for (int i = 0; i < world->numArchObjects; i++) {
        drevArchLightingObject* object = &world->aArchObjects[i];
        for (int m = 0; m < object->numMeshes; m++) {
            drevArchLightingMesh* mesh = &object->aMeshes[m];
            drevWorld_FreeBlock(mesh->aIntensity);
            drevWorld_FreeBlock(mesh->aRed);
            drevWorld_FreeBlock(mesh->aGreen);
            drevWorld_FreeBlock(mesh->aBlue);
        }
        drevWorld_FreeBlock(object->aMeshes);
    }
    drevWorld_FreeBlock(world->aArchObjects);
    world->aArchObjects = nullptr;
    world->numArchObjects = 0;
}
