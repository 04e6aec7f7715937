// Reading, preparing and freeing a whole level: the start-up registers the
// seventeen engine sections with their owners' parsers, the loader reads a
// level file section by section, the world is prepared once it is read and
// freed through every module that owns a part of it.
#include "World/drevWorldLoad.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "Engine/drevGameHooks.h"
#include "Engine/drevParticle.h"
#include "Engine/drevPhysics.h"
#include "Engine/drevPuppet.h"
#include "Engine/drevSound.h"
#include "Engine/drevSoundClass.h"
#include "Engine/drevState.h"
#include "General/stdScan.h"
#include "General/stdTextFile.h"
#include "Render/rendColormap.h"
#include "World/drevArchLighting.h"
#include "World/drevMaterial.h"
#include "World/drevModel.h"
#include "World/drevSector.h"
#include "World/drevSprite.h"
#include "World/drevSurface.h"
#include "World/drevTemplate.h"
#include "World/drevThing.h"

// ---- Sections of this module -----------------------------------------------------

namespace {

// Only mode 0 reads this section, and the first line must give version DREVWORLD_HEADER_VERSION.
int drevWorld_LoadHeaderSection(drevWorldRec* world, int mode)
{
    if (mode != 0)
        return 0;
    int version = 0;
    if (!drevWorld_ScanLine(1, " version %d", &version) || version != DREVWORLD_HEADER_VERSION)
        return 0;
    // These lines must be there; a value that does not scan keeps what the
    // world held.
    struct Line {
        const char* pattern;
        float* a;
        float* b;
        float* c;
        float* d;
    } lines[] = {
        {" world gravity %f", &world->worldGravity, nullptr, nullptr, nullptr},
        {" ceiling sky z %f", &world->ceilingSkyZ, nullptr, nullptr, nullptr},
        {" horizon distance %f", &world->horizonDistance, nullptr, nullptr, nullptr},
        {" horizon pixels per rev %f", &world->horizonPixelsPerRev, nullptr, nullptr, nullptr},
        {" horizon sky offset %f %f", &world->horizonSkyOffset.x, &world->horizonSkyOffset.y, nullptr, nullptr},
        {" ceiling sky offset %f %f", &world->ceilingSkyOffset.x, &world->ceilingSkyOffset.y, nullptr, nullptr},
        {" mipmap distances %f %f %f %f", &world->mipmapDistances[0], &world->mipmapDistances[1],
         &world->mipmapDistances[2], &world->mipmapDistances[3]},
        {" lod distances %f %f %f %f", &world->lodDistances[0], &world->lodDistances[1], &world->lodDistances[2],
         &world->lodDistances[3]},
        {" perspective distance %f", &world->perspectiveDistance, nullptr, nullptr, nullptr},
        {" gouraud distance %f", &world->gouraudDistance, nullptr, nullptr, nullptr},
    };
    // The ten lines are read in this fixed order, and a missing line fails the section.
    for (const Line& line : lines) {
        if (!drevWorld_NextLine())
            return 0;
        float v[4];
        float* out[4] = {line.a, line.b, line.c, line.d};
        // Every pattern gets four float outputs, but only the first `got` are filled and copied to
        // non-null targets. For example, " world gravity %f" gives got 1, so only v[0] reaches
        // worldGravity; a mipmap line with two values sets just the first two distances.
        int got = stdScan_Format(drevWorld_Line(), line.pattern, &v[0], &v[1], &v[2], &v[3]);
        for (int i = 0; i < got && i < 4; i++)
            if (out[i])
                *out[i] = v[i];
    }
    return 1;
}

int drevWorld_LoadCopyrightSection(drevWorldRec*, int mode)
{
    if (mode != 0)
        return 0;
    // Rows are kept without a terminator and zeroed before reading.
    static char picture[DREVWORLD_COPYRIGHT_ROWS][DREVWORLD_COPYRIGHT_COLS];
    memset(picture, 0, sizeof picture);
    for (int row = 0; row < DREVWORLD_COPYRIGHT_ROWS; row++) {
        if (!drevWorld_NextLine())
            return 0;
        // strncpy copies at most 32 characters and pads a shorter line with zeros, so a short row
        // differs from the 32-character rows of the reference picture; a longer line is cut.
        strncpy(picture[row], drevWorld_Line(), DREVWORLD_COPYRIGHT_COLS);
    }
    for (int row = 0; row < DREVWORLD_COPYRIGHT_ROWS; row++) {
        // The first row that differs clears the flag and fails the section.
        if (memcmp(picture[row], drevWorld_aCopyright[row], DREVWORLD_COPYRIGHT_COLS) != 0) {
            drevWorld_bCopyrightMatched = 0;
            return 0;
        }
    }
    drevWorld_bCopyrightMatched = 1;
    return 1;
}

int drevWorld_LoadColormaps(drevWorldRec* world)
{
    int32_t count = 0;
    // Accepts at most 64 colormaps, within the file-size cap.
    if (!drevWorld_ReadCount(" world colormaps %d", DREVWORLD_MAX_COLORMAPS, &count))
        return 0;
    world->aColormaps = (rendColormap*)drevWorld_AllocArray(count, sizeof(rendColormap));
    // A count of 0 leaves the array null, which is not treated as a failure.
    if (count > 0 && !world->aColormaps)
        return 0;
    for (int i = 0; i < count; i++) {
        int number = 0;
        char name[DREVWORLD_NAME_SIZE];
        // %31s fits the 32-byte buffer, and the name must be plain before it goes into a path.
        if (!drevWorld_ScanLine(2, " %d: %31s", &number, name) || !drevWorld_IsPlainName(name))
            return 0;
        char path[DREVWORLD_PATH_SIZE];
        snprintf(path, sizeof path, "misc\\cmp\\%s", name);
        if (!rendColormap_Read(path, &world->aColormaps[i]))
            return 0;
        // Counting up one by one means that freeing after a later failure releases only the
        // colormaps that were read.
        world->numColormaps = i + 1;
    }
    return 1;
}

int drevWorld_LoadVertices(drevWorldRec* world)
{
    int32_t count = 0;
    if (!drevWorld_ReadCount(" world vertices %d", DREVWORLD_MAX_VERTICES, &count))
        return 0;
    world->aVertices = (rendVector3*)drevWorld_AllocArray(count, sizeof(rendVector3));
    if (count > 0 && !world->aVertices)
        return 0;
    // The count is set before any line is read, so after a failed line the count still matches the
    // allocated array when it is freed.
    world->numVertices = count;
    for (int i = 0; i < count; i++) {
        int number = 0;
        rendVector3* v = &world->aVertices[i];
        // The index before the colon is read but ignored; vertices are stored in file order.
        if (!drevWorld_ScanLine(4, " %d: %f %f %f", &number, &v->x, &v->y, &v->z))
            return 0;
    }
    return 1;
}

int drevWorld_LoadTexVertices(drevWorldRec* world)
{
    int32_t count = 0;
    if (!drevWorld_ReadCount(" world texture vertices %d", DREVWORLD_MAX_TEX_VERTICES, &count))
        return 0;
    world->aTexVertices = (rendVector2*)drevWorld_AllocArray(count, sizeof(rendVector2));
    if (count > 0 && !world->aTexVertices)
        return 0;
    world->numTexVertices = count;
    for (int i = 0; i < count; i++) {
        int number = 0;
        rendVector2* v = &world->aTexVertices[i];
        // The number before the colon is ignored here too, and each line must give both
        // coordinates.
        if (!drevWorld_ScanLine(3, " %d: %f %f", &number, &v->x, &v->y))
            return 0;
    }
    return 1;
}

int drevWorld_LoadGeoresourceSection(drevWorldRec* world, int mode)
{
    if (mode != 0)
        return 0;
    // Sectors and surfaces already point into the first section's arrays.
    if (world->aColormaps || world->aVertices || world->aTexVertices || world->aAdjoins || world->aSurfaces) {
        // The check refuses a second georesource section rather than replacing arrays that earlier
        // records point into.
        STD_ERROR("A second georesource section, line %d.\n", drevWorld_LineNumber());
        return 0;
    }
    drevWorld_ReportProgress(50.0f);
    // Parts are read in file order and reading stops at the first one that fails.
    return drevWorld_LoadColormaps(world) && drevWorld_LoadVertices(world) && drevWorld_LoadTexVertices(world) &&
           drevSurface_LoadAdjoinsAndSurfaces(world);
}

} // namespace

// ---- Start-up ------------------------------------------------------------------

int drevWorld_Startup()
{
    // Clearing the table first makes a repeated start-up register the same 17 sections afresh.
    drevWorld_numSections = 0;
    memset(drevWorld_aSections, 0, sizeof drevWorld_aSections);
    drevWorld_RegisterSection("georesource", drevWorld_LoadGeoresourceSection);
    drevWorld_RegisterSection("copyright", drevWorld_LoadCopyrightSection);
    drevWorld_RegisterSection("header", drevWorld_LoadHeaderSection);
    drevWorld_RegisterSection("sectors", drevSector_LoadSectorsSection);
    drevWorld_RegisterSection("models", drevModel_LoadModelsSection);
    drevWorld_RegisterSection("sprites", drevSprite_LoadSpritesSection);
    // Lambdas without captures convert to plain drevSectionParser pointers.
    drevWorld_RegisterSection("things", [](drevWorldRec* w, int m) { return drevThing_LoadThingsSection(w, m); });
    drevWorld_RegisterSection("templates",
                              [](drevWorldRec* w, int m) { return drevTemplate_LoadTemplatesSection(w, m); });
    drevWorld_RegisterSection("materials", drevMaterial_LoadMaterialsSection);
    drevWorld_RegisterSection("sounds", [](drevWorldRec* w, int m) { return drevSound_LoadSoundsSection(w, m); });
    // Cogs, cog scripts and AI classes are parsed through the game's hook table.
    drevWorld_RegisterSection("cogs", [](drevWorldRec* w, int m) { return drevGameHooks_calls.readCogs(w, m); });
    drevWorld_RegisterSection("cogscripts",
                              [](drevWorldRec* w, int m) { return drevGameHooks_calls.readScripts(w, m); });
    drevWorld_RegisterSection("keyframes",
                              [](drevWorldRec* w, int m) { return drevPuppet_ParseKeyframesSection(w, m); });
    drevWorld_RegisterSection("animclass",
                              [](drevWorldRec* w, int m) { return drevPuppet_ParseAnimClassSection(w, m); });
    drevWorld_RegisterSection("aiclass",
                              [](drevWorldRec* w, int m) { return drevGameHooks_calls.parseAIClasses(w, m); });
    drevWorld_RegisterSection("soundclass", [](drevWorldRec* w, int m) { return drevSoundClass_LoadSection(w, m); });
    drevWorld_RegisterSection("archlighting", drevArchLighting_LoadSection);
    return 1;
}

namespace {

// Releases the record's contents, then the record block itself.
void drevWorld_FreeWorldRecord(drevWorldRec* world)
{
    if (!world)
        return;
    drevWorld_Free(world);
    drevWorld_FreeBlock(world);
}

} // namespace

void drevWorld_Shutdown()
{
    // When the current world is the static world, it is freed only once, through the next line.
    if (drevMain_pCurrentWorld && drevMain_pCurrentWorld != drevMain_pStaticWorld)
        drevWorld_FreeWorldRecord(drevMain_pCurrentWorld);
    drevWorld_FreeWorldRecord(drevMain_pStaticWorld);
    drevMain_pCurrentWorld = nullptr;
    drevMain_pStaticWorld = nullptr;
    drevWorld_pLoading = nullptr;
    drevWorld_bLevelLoaded = 0;
}

// ---- Reading a level file ------------------------------------------------------

namespace {

int drevWorld_RunParser(drevWorldRec* world, int index, int mode)
{
    // Elapsed time is printed as (Now difference)*0.001 seconds. For example, a difference of 250
    // prints 0.250000.
    uint32_t start = drevMain_Now();
    // A slot with no parser counts as a failed section.
    if (!drevWorld_aSections[index].parser || !drevWorld_aSections[index].parser(world, mode)) {
        STD_ERROR("Section '%s' failed at line %d.\n", drevWorld_aSections[index].name, drevWorld_LineNumber());
        return 0;
    }
    char text[128];
    snprintf(text, sizeof text, "%f seconds to parse section %s.\n", (double)(drevMain_Now() - start) * 0.001,
             drevWorld_aSections[index].name);
    // Parse times go to the game console when asked for; otherwise they go to the verbose channel,
    // if the platform has one.
    if (drevWorld_bShowParseTimes)
        drevGameHooks_calls.print(text);
    else if (stdPlatform_pHS && stdPlatform_pHS->printVerbose)
        stdPlatform_pHS->printVerbose("%s", text);
    return 1;
}

// Reads every section of the open file; 0 when one fails.
int drevWorld_ReadSections(drevWorldRec* world, int mode)
{
    // Lines that are not "section: <name>" are skipped, and so are names nobody registered, so a
    // file may carry extra sections.
    while (drevWorld_NextLine()) {
        char name[DREVWORLD_NAME_SIZE];
        if (stdScan_Format(drevWorld_Line(), " section: %31s", name) != 1)
            continue;
        int index = drevWorld_FindSection(name);
        if (index >= 0 && !drevWorld_RunParser(world, index, mode))
            return 0;
    }
    return 1;
}

int drevWorld_OpenLevelFile(const char* path)
{
    if (!stdTextFile_Open(path))
        return 0;
    // A missing size function or a negative size gives 0, which turns off the file-size cap in
    // CountFitsFrom.
    drevWorld_fileBytes = stdPlatform_pHS->fileSize ? stdPlatform_pHS->fileSize(path) : 0;
    if (drevWorld_fileBytes < 0)
        drevWorld_fileBytes = 0;
    return 1;
}

void drevWorld_CloseLevelFile()
{
    stdTextFile_Close();
    drevWorld_fileBytes = 0;
    // The material load table is released each time a file is closed.
    drevMaterial_ReleaseLoadTable();
}

// The file is closed only when it was opened. The world's contents are freed but not the record,
// which stays with the caller.
int drevWorld_LoadFailed(drevWorldRec* world, const char* path, int bOpen)
{
    if (bOpen)
        drevWorld_CloseLevelFile();
    STD_ERROR("Parse problem in file '%s'.\n", path);
    drevWorld_Free(world);
    return 0;
}

} // namespace

int drevWorld_Load(drevWorldRec* world, const char* fileName)
{
    if (!world)
        return 0;
    // A null file name skips reading and only prepares the world.
    if (fileName) {
        snprintf(world->fileName, sizeof world->fileName, "%s", fileName);
        for (char* c = world->fileName; *c; c++)
            *c = (char)tolower((unsigned char)*c);
        snprintf(world->episodeName, sizeof world->episodeName, "%s", drevMain_episodeName);
        // Set before parsing so that OfSector finds the sectors this file creates.
        drevWorld_pLoading = world;
        char path[DREVWORLD_PATH_SIZE];
        snprintf(path, sizeof path, "qxl\\%s", fileName);
        // Cleared before reading, so a match left over from an earlier level cannot pass this one.
        drevWorld_bCopyrightMatched = 0;
        if (!drevWorld_OpenLevelFile(path))
            return drevWorld_LoadFailed(world, path, 0);
        if (!drevWorld_ReadSections(world, 0))
            return drevWorld_LoadFailed(world, path, 1);
        drevWorld_ReportProgress(100.0f);
        if (!drevWorld_bCopyrightMatched)
            return drevWorld_LoadFailed(world, path, 1);
        drevWorld_CloseLevelFile();
    }
    // A failed preparation frees the world's contents.
    if (!drevWorld_Prepare(world)) {
        drevWorld_Free(world);
        return 0;
    }
    drevWorld_bLevelLoaded = 1;
    return 1;
}

int drevWorld_ParseSection(drevWorldRec* world, const char* name, int mode)
{
    int index = drevWorld_FindSection(name);
    // An unregistered name succeeds without reading anything.
    if (index < 0)
        return 1;
    return drevWorld_RunParser(world, index, mode);
}

int drevWorld_LoadSections(drevWorldRec* world, const char* fileName, int mode)
{
    if (!world || !fileName)
        return 0;
    drevWorld_pLoading = world;
    char path[DREVWORLD_PATH_SIZE];
    snprintf(path, sizeof path, "qxl\\%s", fileName);
    if (!drevWorld_OpenLevelFile(path)) {
        STD_ERROR("Parse problem in file '%s'.\n", path);
        return 0;
    }
    int ok = drevWorld_ReadSections(world, mode);
    // The file is closed whether or not reading succeeded.
    drevWorld_CloseLevelFile();
    if (!ok)
        STD_ERROR("Parse problem in file '%s'.\n", path);
    return ok;
}

// ---- Preparing and checking a loaded world ---------------------------------------

namespace {

int drevWorld_AllocVertexWork(drevWorldRec* world)
{
    int32_t n = world->numVertices;
    world->aTransformedVertices = (rendVector3*)drevWorld_AllocArray(n, sizeof(rendVector3));
    world->aVertexVisitStamps = (uint32_t*)drevWorld_AllocArray(n, sizeof(uint32_t));
    world->aVertexLightStamps = (uint32_t*)drevWorld_AllocArray(n, sizeof(uint32_t));
    world->aVertexMarks = (uint32_t*)drevWorld_AllocArray(n, sizeof(uint32_t));
    // All four vertex work arrays must exist; any that were allocated stay in the world for Free
    // to release.
    return world->aTransformedVertices && world->aVertexVisitStamps && world->aVertexLightStamps &&
           world->aVertexMarks;
}

// Links each sector's adjoins in surface order and points every adjoin at
// the sector its mirror's surface belongs to.
void drevWorld_ChainAdjoins(drevWorldRec* world)
{
    // Assumes each sector's surfaces are consecutive: a change of sector starts a new chain. For
    // example, if sector A owns surfaces 0-2 with adjoins on 0 and 2, A's firstAdjoin is adjoin 0
    // and its next is adjoin 2.
    drevSectorRec* sector = nullptr;
    drevAdjoinRec* last = nullptr;
    for (int i = 0; i < world->numSurfaces; i++) {
        drevSurfaceRec* surface = &world->aSurfaces[i];
        if (surface->sector != sector) {
            sector = surface->sector;
            last = nullptr;
        }
        drevAdjoinRec* adjoin = surface->adjoin;
        if (!adjoin)
            continue;
        // The adjoin's sector is the far side: the sector owning its mirror's surface.
        if (adjoin->mirror && adjoin->mirror->surface)
            adjoin->sector = adjoin->mirror->surface->sector;
        if (!sector)
            continue;
        adjoin->next = nullptr;
        if (last)
            last->next = adjoin;
        else
            sector->firstAdjoin = adjoin;
        last = adjoin;
    }
}

void drevWorld_StandThingsOnFloors(drevWorldRec* world)
{
    for (int i = 0; i < world->numThings && world->aThings; i++) {
        drevThingRec* thing = &world->aThings[i];
        // Only things that are in use, moved by physics and flagged to stick to floors are set
        // onto their floor.
        if (thing->type != DREVTHING_FREE && thing->moveType == DREVTHING_MOVE_PHYSICS &&
            (thing->physics.physflags & DREVTHING_PHYS_FLOOR_STICK))
            drevPhysics_FindFloor(thing, 1);
    }
}

} // namespace

int drevWorld_Prepare(drevWorldRec* world)
{
    if (!world)
        return 0;
    // The PREPARED flag makes a repeated call return 1 without doing the work again.
    if (world->flags & DREVWORLD_PREPARED)
        return 1;
    // A world with no vertices skips all of this and is still marked prepared.
    if (world->numVertices > 0) {
        if (!drevWorld_AllocVertexWork(world))
            return 0;
        drevWorld_ChainAdjoins(world);
        // Players are set up before things are stood on floors and before the world is checked.
        drevGameHooks_calls.initPlayers(world);
        drevWorld_StandThingsOnFloors(world);
        if (!drevWorld_Validate(world)) {
            // The world is freed next: no player slot may keep one of its things.
            drevGameHooks_calls.initPlayers(nullptr);
            return 0;
        }
    }
    world->flags |= DREVWORLD_PREPARED;
    return 1;
}

// ---- Freeing ---------------------------------------------------------------------

namespace {

template <typename T>
void drevWorld_FreeArray(T** array)
{
    // The pointer is nulled after freeing, so a second free does nothing.
    drevWorld_FreeBlock((void*)*array);
    *array = nullptr;
}

// Runs an owning module's free step, then makes sure nothing is left held.
template <typename T>
void drevWorld_FreeKind(drevWorldRec* world, T** array, int32_t* count, void (*freeFn)(drevWorldRec*))
{
    // A null array skips the owner's step. The owner's free runs before the array block goes, so
    // it can still walk the records.
    if (!*array)
        return;
    freeFn(world);
    drevWorld_FreeArray(array);
    *count = 0;
}

void drevWorld_FreeColormaps(drevWorldRec* world)
{
    if (!world->aColormaps)
        return;
    for (int i = 0; i < world->numColormaps; i++)
        rendColormap_FreeContents(&world->aColormaps[i]);
    drevWorld_FreeArray(&world->aColormaps);
    world->numColormaps = 0;
}

} // namespace

void drevWorld_Free(drevWorldRec* world)
{
    if (!world)
        return;
    drevWorld_FreeColormaps(world);
    drevWorld_FreeKind(world, &world->aThings, &world->numThings, drevThing_FreeWorldThings);
    // No thing slot stays in use once the things are freed.
    world->lastThing = -1;
    drevWorld_FreeKind(world, &world->aSectors, &world->numSectors, drevSector_FreeWorldSectors);
    drevWorld_FreeKind(world, &world->aModels, &world->numModels, drevModel_FreeWorldModels);
    drevWorld_FreeKind(world, &world->aSprites, &world->numSprites, drevSprite_FreeWorldSprites);
    drevWorld_FreeKind(world, &world->aParticles, &world->numParticles, drevParticle_FreeWorld);
    drevWorld_FreeKind(world, &world->aKeyframes, &world->numKeyframes, drevPuppet_FreeKeyframes);
    drevWorld_FreeKind(world, &world->aTemplates, &world->numTemplates, drevTemplate_FreeWorldTemplates);
    drevWorld_FreeArray(&world->aVertices);
    drevWorld_FreeArray(&world->aTransformedVertices);
    drevWorld_FreeArray(&world->aVertexVisitStamps);
    drevWorld_FreeArray(&world->aVertexLightStamps);
    world->numVertices = 0;
    drevWorld_FreeArray(&world->aTexVertices);
    world->numTexVertices = 0;
    // The surface and adjoin arrays are released by drevSurface's own free step.
    if (world->aSurfaces || world->aAdjoins)
        drevSurface_FreeWorldSurfaces(world);
    drevWorld_FreeArray(&world->aVertexMarks);
    drevWorld_FreeKind(world, &world->aMaterials, &world->numMaterials, drevMaterial_FreeWorldMaterials);
    drevWorld_FreeArray(&world->aMaterialValues);
    drevWorld_FreeKind(world, &world->aSounds, &world->numSounds, drevSound_FreeWorldSounds);
    drevWorld_FreeKind(world, &world->aScripts, &world->numScripts, drevGameHooks_calls.freeScripts);
    drevWorld_FreeKind(world, &world->aCogs, &world->numCogs, drevGameHooks_calls.freeScripts);
    drevWorld_FreeKind(world, &world->aPuppets, &world->numPuppets, drevPuppet_FreeClasses);
    drevWorld_FreeKind(world, &world->aAIClasses, &world->numAIClasses, drevGameHooks_calls.freeAIClasses);
    drevWorld_FreeKind(world, &world->aSoundClasses, &world->numSoundClasses, drevSoundClass_FreeWorldClasses);
    drevWorld_FreeKind(world, &world->aArchObjects, &world->numArchObjects, drevArchLighting_FreeWorld);
    // Capacities are zeroed along with the counts.
    world->sizeModels = world->sizeMaterials = world->sizeSprites = world->sizeParticles = 0;
    world->sizeAdjoins = world->sizeTemplates = world->sizeSounds = world->sizeSoundClasses = 0;
    world->sizeScripts = world->sizeCogs = world->sizeAIClasses = world->sizeKeyframes = world->sizePuppets = 0;
    // Clearing PREPARED lets Prepare run in full on the next load into this record.
    world->flags &= ~DREVWORLD_PREPARED;
}

void drevWorld_FreeCurrent()
{
    // Does nothing unless a level finished loading.
    if (!drevWorld_bLevelLoaded)
        return;
    drevWorldRec* world = drevMain_pCurrentWorld;
    // The static world is never freed here.
    if (world && world != drevMain_pStaticWorld) {
        drevWorld_Free(world);
        drevWorld_FreeBlock(world);
    }
    // A loading pointer that named the freed world falls back to the static world.
    if (drevWorld_pLoading == world)
        drevWorld_pLoading = drevMain_pStaticWorld;
    drevMain_pCurrentWorld = nullptr;
    drevWorld_bLevelLoaded = 0;
}
