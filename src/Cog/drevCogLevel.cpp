// Scripts and instances inside a world: the "cogscripts" and "cogs" level
// sections, binding instance symbols to level data at level start, the link
// tables, freeing a world's scripts, and the "cogstatus" console command.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Cog/drevCog.h"
#include "Cog/drevCogParse.h"
#include "Engine/drevGameHooks.h"
#include "Engine/drevState.h"
#include "General/stdCore.h"
#include "General/stdHashTable.h"
#include "General/stdScan.h"
#include "General/stdTextFile.h"
#include "Render/rendMaterial.h"
#include "Render/rendModel.h"
#include "World/drevMaterial.h"
#include "World/drevModel.h"
#include "World/drevTemplate.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"

namespace {

// Indices share 15 bits with the static-world bit.
constexpr int32_t kMaxRecords = 0x7fff;

// A null world counts as not static, so cogs made with no world carry no static bit in their
// index.
bool IsStatic(const drevWorldRec* world) { return world && (world->flags & DREVWORLD_STATIC); }

void CopyName(char* out, const char* name)
{
    // A null name becomes empty and a longer one is cut to DREVCOG_NAME_SIZE - 1 characters, so
    // the copy is always terminated.
    snprintf(out, DREVCOG_NAME_SIZE, "%s", name ? name : "");
}

// Compiles "cog\<name>" into the world's next free script record.
drevCogScriptRec* CompileInto(drevWorldRec* world, const char* name, int bKeepDescriptions)
{
    // A world whose script array was never allocated compiles nothing, so scripts can only be
    // compiled after drevCog_AllocScripts.
    if (!world->aScripts || !drevWorld_RoomFor("COG script", name, world->numScripts, world->sizeScripts))
        return nullptr;
    // The length limit keeps "cog\" plus the name plus its terminator inside the path buffer,
    // which is DREVCOG_NAME_SIZE + 8 bytes.
    if (!drevWorld_IsPlainName(name) || strlen(name) >= DREVCOG_NAME_SIZE) {
        STD_ERROR("COG script name '%s' is not a plain file name.\n", name);
        return nullptr;
    }
    char path[DREVCOG_NAME_SIZE + 8];
    snprintf(path, sizeof(path), "cog\\%s", name);
    // The script is parsed straight into the next free slot, but numScripts grows only once
    // parsing and indexing both succeed; a failed attempt leaves the slot free for the next
    // compile.
    drevCogScriptRec* script = &world->aScripts[world->numScripts];
    if (!drevCogParse_ParseFile(path, script, bKeepDescriptions)) {
        STD_ERROR("COG script '%s' does not open or compile; refused.\n", path);
        return nullptr;
    }
    // The index is keyed by the name the parser stored in the record; if it is absent or the
    // insert fails, the parsed script is freed so the uncounted slot holds nothing live.
    if (!drevCog_pScriptIndex || !stdHashTable_Insert(drevCog_pScriptIndex, script->name, script)) {
        drevCogParse_FreeScript(script);
        return nullptr;
    }
    world->numScripts++;
    return script;
}

// Scripts are indexed by their lower-case file name; names from data may
// come in any case.
drevCogScriptRec* FindOrCompile(drevWorldRec* world, const char* anyCaseName, int bKeepDescriptions)
{
    char name[STDTEXTFILE_LINE_SIZE];
    // The copy is cut to the line size, and only ASCII A-Z are lowered: "Door.COG" becomes
    // "door.cog".
    snprintf(name, sizeof(name), "%s", anyCaseName ? anyCaseName : "");
    for (char* p = name; *p; p++)
        if (*p >= 'A' && *p <= 'Z')
            *p = (char)(*p + ('a' - 'A'));
    // The index is global, so a script already compiled for any world, the static one included, is
    // shared rather than compiled again.
    if (drevCog_pScriptIndex)
        if (drevCogScriptRec* found = (drevCogScriptRec*)stdHashTable_Find(drevCog_pScriptIndex, name))
            return found;
    // With no world loading, only scripts already in the index can be found.
    return world ? CompileInto(world, name, bKeepDescriptions) : nullptr;
}

// Fills the world's next cog record for a script; the cog is counted only
// when it has everything.
drevCogRec* NewCog(drevWorldRec* world, const char* scriptName)
{
    if (!world || !world->aCogs || !drevWorld_RoomFor("cog", scriptName, world->numCogs, world->sizeCogs))
        return nullptr;
    drevCogScriptRec* script = FindOrCompile(world, scriptName, 0);
    if (!script)
        return nullptr;
    drevCogRec* cog = &world->aCogs[world->numCogs];
    // Zeroing first leaves heap, valueTexts and every other field empty for a fresh cog, even when
    // the slot held a failed attempt.
    memset(cog, 0, sizeof(*cog));
    // Each cog gets its own copy of the script's symbol table, so values bound or changed for one
    // instance never reach another using the same script.
    cog->symbolTable = drevCogParse_CopySymbolTable(script->symbolTable);
    // On failure the cog is not counted, so the slot is reused by the next line.
    if (!cog->symbolTable)
        return nullptr;
    // The index is the slot number, with the static bit added in the static world. Slot 5 there
    // becomes 5 | DREVWORLD_STATIC_INDEX, which drevCog_GetByIndex strips again; kMaxRecords keeps
    // slots below that bit.
    cog->index = (uint32_t)world->numCogs | (IsStatic(world) ? (uint32_t)DREVWORLD_STATIC_INDEX : 0);
    cog->script = script;
    CopyName(cog->name, script->name);
    cog->flags = script->flags;
    world->numCogs++;
    return cog;
}

// The symbol of the cog's own table that a descriptor declares.
drevCogSymbol* DescSymbol(drevCogRec* cog, const drevCogSymbolDesc* desc)
{
    // A descriptor whose symbolIndex lies past the cog's table yields null, and every caller skips
    // it.
    if (!cog->symbolTable || desc->symbolIndex >= cog->symbolTable->count)
        return nullptr;
    return &cog->symbolTable->symbols[desc->symbolIndex];
}

char* CopyText(const char* text)
{
    size_t n = strlen(text);
    // Returns null when the allocation fails; callers then find no text in that slot.
    char* copy = (char*)stdPlatform_pHS->alloc(n + 1);
    if (copy)
        memcpy(copy, text, n + 1);
    return copy;
}

// Hands the line's value texts to the slots of the non-local descriptors.
void TakeValueTexts(drevCogRec* cog, char** texts, int numTexts)
{
    // Texts go, in order, to the descriptors that are not local. With descriptors [local, thing,
    // flex] and texts ["12", "0.5"], slot 1 gets "12" and slot 2 gets "0.5". Surplus texts are
    // dropped, and if texts run short the later slots get nothing.
    const drevCogScriptRec* script = cog->script;
    if (!script->numDescs)
        return;
    cog->valueTexts = (char**)drevWorld_AllocArray(script->numDescs, sizeof(char*));
    if (!cog->valueTexts)
        return;
    int next = 0;
    for (uint32_t k = 0; k < script->numDescs && next < numTexts; k++)
        if (!(script->descs[k].flags & DREVCOG_DESC_LOCAL))
            cog->valueTexts[k] = CopyText(texts[next++]);
}

// The text read as a decimal integer (0 when it starts with none); a number
// that does not fit is refused like a name that names nothing.
bool ReadInt(const char* text, int32_t* out)
{
    // On overflow the value is -1, the same value an unresolved name gets, and false is returned.
    if (stdScan_LeadingInt(text, out))
        return true;
    STD_WARNING("COG value '%s' does not fit 32 bits; refused.\n", text);
    *out = -1;
    return false;
}

void SetInt(drevCogSymbol* symbol, int32_t value)
{
    symbol->value.type = DREVCOG_VALUE_INT;
    symbol->value.intValue = value;
}

// Static-world cogs take only their descriptors' non-empty defaults; they get no line values and
// make no links.
void BindStatic(drevCogRec* cog)
{
    const drevCogScriptRec* script = cog->script;
    for (uint32_t k = 0; script && k < script->numDescs; k++) {
        const drevCogSymbolDesc* desc = &script->descs[k];
        drevCogSymbol* symbol = DescSymbol(cog, desc);
        if (symbol && desc->defaultValue[0])
            drevCog_ParseSymbolValue(symbol, desc, desc->defaultValue);
    }
}

// Local descriptors take only their default and are never linked. Every other descriptor prefers
// the text from its cog line over the default, then tries a link with whatever value the symbol
// now holds, even when neither text existed.
void BindLevel(drevCogRec* cog)
{
    const drevCogScriptRec* script = cog->script;
    for (uint32_t k = 0; script && k < script->numDescs; k++) {
        const drevCogSymbolDesc* desc = &script->descs[k];
        drevCogSymbol* symbol = DescSymbol(cog, desc);
        if (!symbol)
            continue;
        const char* text = desc->defaultValue[0] ? desc->defaultValue : nullptr;
        if (desc->flags & DREVCOG_DESC_LOCAL) {
            if (text)
                drevCog_ParseSymbolValue(symbol, desc, text);
            continue;
        }
        if (cog->valueTexts && cog->valueTexts[k])
            text = cog->valueTexts[k];
        if (text)
            drevCog_ParseSymbolValue(symbol, desc, text);
        drevCog_LinkSymbol(cog, desc, symbol);
    }
}

} // namespace

// ---------------------------------------------------------------- records

int drevCog_AllocScripts(drevWorldRec* world, int32_t n)
{
    // A second array would orphan the first, whose scripts the index holds.
    if (world->aScripts) {
        STD_ERROR("COG scripts of this world were already read.\n");
        return 0;
    }
    // n is the count already checked against kMaxRecords by the section reader.
    world->aScripts = (drevCogScriptRec*)drevWorld_AllocArray(n, sizeof(drevCogScriptRec));
    if (!world->aScripts) {
        STD_ERROR("Memory alloc failure initializing COG scripts.\n");
        return 0;
    }
    // numScripts counts compiled scripts and sizeScripts is the capacity that drevWorld_RoomFor
    // checks against.
    world->numScripts = 0;
    world->sizeScripts = n;
    return 1;
}

int drevCog_AllocCogs(drevWorldRec* world, int32_t n)
{
    // As with scripts, a second array would orphan the cogs already made.
    if (world->aCogs) {
        STD_ERROR("COGs of this world were already read.\n");
        return 0;
    }
    world->aCogs = (drevCogRec*)drevWorld_AllocArray(n, sizeof(drevCogRec));
    if (!world->aCogs) {
        STD_ERROR("Memory alloc failure initializing COGs.\n");
        return 0;
    }
    world->numCogs = 0;
    world->sizeCogs = n;
    return 1;
}

void drevCog_FreeScript(drevCogScriptRec* script)
{
    // The entry is removed only when the index maps this name to this very record, so freeing a
    // record that was never indexed cannot drop another world's script under the same name.
    if (drevCog_pScriptIndex && script->name[0] && stdHashTable_Find(drevCog_pScriptIndex, script->name) == script)
        stdHashTable_Remove(drevCog_pScriptIndex, script->name);
    drevCogParse_FreeScript(script);
}

// The length of valueTexts is read from cog->script->numDescs, so a cog must be freed while its
// script is still alive.
void drevCog_FreeCog(drevCogRec* cog)
{
    if (cog->symbolTable)
        drevCogParse_FreeSymbolTable(cog->symbolTable);
    cog->symbolTable = nullptr;
    drevWorld_FreeBlock(cog->heap);
    cog->heap = nullptr;
    cog->heapCount = 0;
    if (cog->valueTexts) {
        for (uint32_t k = 0; cog->script && k < cog->script->numDescs; k++)
            drevWorld_FreeBlock(cog->valueTexts[k]);
        drevWorld_FreeBlock(cog->valueTexts);
        cog->valueTexts = nullptr;
    }
}

void drevCogLevel_FreeWorld(drevWorldRec* world)
{
    if (!world)
        return;
    // Cogs are freed before scripts because drevCog_FreeCog reads its script's descriptor count.
    for (int32_t i = 0; world->aCogs && i < world->numCogs; i++)
        drevCog_FreeCog(&world->aCogs[i]);
    drevWorld_FreeBlock(world->aCogs);
    world->aCogs = nullptr;
    for (int32_t i = 0; world->aScripts && i < world->numScripts; i++)
        drevCog_FreeScript(&world->aScripts[i]);
    drevWorld_FreeBlock(world->aScripts);
    world->aScripts = nullptr;
    // Resetting the counts together with the null arrays lets drevCog_AllocScripts and
    // drevCog_AllocCogs accept new arrays for this world.
    world->numCogs = world->sizeCogs = world->numScripts = world->sizeScripts = 0;
}

drevCogScriptRec* drevCog_LoadScript(const char* name, int bKeepDescriptions)
{
    // The loading world may be null; then only scripts already indexed are returned.
    return FindOrCompile(drevWorld_pLoading, name, bKeepDescriptions);
}

drevCogRec* drevCogLevel_CreateFromScript(const char* name) { return NewCog(drevWorld_pLoading, name); }

drevCogRec* drevCog_GetByIndex(int32_t index)
{
    drevWorldRec* world = drevMain_pCurrentWorld;
    // -1 is tested before the mask because it has every bit set, the static bit included; masking
    // it would map it to a slot of the static world.
    if (index != -1 && (index & DREVWORLD_STATIC_INDEX)) {
        index &= ~DREVWORLD_STATIC_INDEX;
        world = drevMain_pStaticWorld;
    }
    // After the bit is stripped, the slot must exist in the chosen world, otherwise null.
    if (!world || !world->aCogs || index < 0 || index >= world->numCogs)
        return nullptr;
    return &world->aCogs[index];
}

// ---------------------------------------------------------------- sections

int drevCogLevel_ReadScriptsSection(drevWorldRec* world, int mode)
{
    // Any nonzero mode is refused; only mode 0 reads the section.
    if (mode)
        return 0;
    int32_t n = 0;
    if (!drevWorld_ReadWorldCountLine("scripts", kMaxRecords, &n))
        return 0;
    // A zero count allocates nothing and still succeeds.
    if (n == 0)
        return 1;
    if (!drevCog_AllocScripts(world, n))
        return 0;
    while (drevWorld_NextEntryLine()) {
        // Lines past the capacity or lacking a name token are skipped rather than failing the
        // section; the name is token 1.
        if (world->numScripts >= world->sizeScripts || stdTextFile_args.numTokens < 2)
            continue;
        char name[STDTEXTFILE_LINE_SIZE];
        snprintf(name, sizeof(name), "%s", stdTextFile_args.tokens[1].key);
        // A name already in the index (a repeated line, or a script of the static world) is not
        // compiled again. CompileInto failures are ignored and the section still succeeds.
        if (drevCog_pScriptIndex && stdHashTable_Find(drevCog_pScriptIndex, name))
            continue;
        CompileInto(world, name, 0);
    }
    return 1;
}

int drevCogLevel_ReadCogsSection(drevWorldRec* world, int mode)
{
    if (mode)
        return 0;
    int32_t n = 0;
    if (!drevWorld_ReadWorldCountLine("cogs", kMaxRecords, &n))
        return 0;
    if (n == 0)
        return 1;
    if (!drevCog_AllocCogs(world, n))
        return 0;
    // The line's tokens live in the reader's buffer, which compiling a
    // script reuses: keep a copy of them.
    char line[STDTEXTFILE_LINE_SIZE];
    char* texts[DREVCOG_MAX_DESCS];
    while (drevWorld_NextEntryLine()) {
        int numTokens = stdTextFile_args.numTokens;
        // Unlike the scripts section, a short line here fails the whole section.
        if (numTokens < 2) {
            STD_ERROR("COG line %d needs an index and a script name.\n", drevWorld_LineNumber());
            return 0;
        }
        char* out = line;
        int numTexts = 0;
        // Tokens 1 onward are packed one after another, each with its terminator. For "0 door.cog
        // 12 0.5", line holds "door.cog", "12", "0.5" and texts points at the last two. Copying
        // stops once DREVCOG_MAX_DESCS texts are kept or the buffer would overflow.
        for (int t = 1; t < numTokens; t++) {
            size_t len = strlen(stdTextFile_args.tokens[t].key);
            if ((t > 1 && numTexts >= (int)DREVCOG_MAX_DESCS) || out + len + 1 > line + sizeof(line))
                break;
            memcpy(out, stdTextFile_args.tokens[t].key, len + 1);
            if (t > 1)
                texts[numTexts++] = out;
            out += len + 1;
        }
        const char* scriptName = line;
        // A line whose cog cannot be made is dropped without error and takes no slot.
        drevCogRec* cog = NewCog(world, scriptName);
        if (cog)
            TakeValueTexts(cog, texts, numTexts);
    }
    return 1;
}

// ---------------------------------------------------------------- level start and end

int drevCog_ParseSymbolValue(drevCogSymbol* symbol, const drevCogSymbolDesc* desc, const char* text)
{
    // Reference types below leave -1 here when their name resolves to nothing.
    int32_t index = -1;
    switch (desc->type) {
    case DREVCOG_DESC_FLEX:
        symbol->value.type = DREVCOG_VALUE_FLEX;
        // Text with no number reads as 0, and a flex always reports success.
        symbol->value.flex = strtof(text, nullptr);
        return 1;
    case DREVCOG_DESC_VECTOR: {
        float v[3] = {0.0f, 0.0f, 0.0f};
        // The text must look like "(1/2/3)". A partial match zeroes all three parts and returns 0,
        // but the symbol still becomes a vector.
        int ok = stdScan_Format(text, "(%f/%f/%f)", &v[0], &v[1], &v[2]) == 3;
        if (!ok)
            v[0] = v[1] = v[2] = 0.0f;
        symbol->value.type = DREVCOG_VALUE_VECTOR;
        memcpy(symbol->value.vector, v, sizeof(v));
        return ok;
    }
    case DREVCOG_DESC_TEMPLATE: {
        drevThingRec* found = drevTemplate_LoadByName(text);
        index = found ? found->index : -1;
        break;
    }
    case DREVCOG_DESC_KEYFRAME: index = drevCogLevel_FindKeyframe(text); break;
    case DREVCOG_DESC_SOUND: index = drevCogLevel_FindSound(text); break;
    case DREVCOG_DESC_AI: index = drevCogLevel_FindAIClass(text); break;
    case DREVCOG_DESC_MATERIAL: {
        rendMaterial* material = drevMaterial_Load(text, 0, 0);
        index = material ? material->index : -1;
        break;
    }
    case DREVCOG_DESC_MODEL: {
        rendModel* model = drevModel_Load(text, 0);
        index = model ? model->index : -1;
        break;
    }
    default: {
        // Ints, things, sectors, surfaces and any other descriptor type read the text as a decimal
        // integer.
        const bool ok = ReadInt(text, &index);
        SetInt(symbol, index);
        return ok ? 1 : 0;
    }
    }
    // Named resources are stored as their record index; -1 (not found) returns 0.
    SetInt(symbol, index);
    return index == -1 ? 0 : 1;
}

namespace {

int drevCog_AddThingLink(drevCogRec* cog, drevThingRec* thing, int32_t linkId, uint32_t mask)
{
    // The link tables are global and fixed at DREVCOG_LINKS entries; once full, further links are
    // refused with 0.
    if (drevCog_numThingLinks >= DREVCOG_LINKS)
        return 0;
    // The thing's serial is recorded alongside the pointer at the moment of linking.
    drevCog_aThingLinks[drevCog_numThingLinks++] = {thing, thing->serial, cog, linkId, mask};
    thing->flags |= DREVCOG_THING_LINKED;
    return 1;
}

int drevCog_AddSectorLink(drevCogRec* cog, drevSectorRec* sector, int32_t linkId, uint32_t mask)
{
    if (drevCog_numSectorLinks >= DREVCOG_LINKS)
        return 0;
    drevCog_aSectorLinks[drevCog_numSectorLinks++] = {sector, cog, linkId, mask};
    sector->flags |= DREVCOG_SECTOR_LINKED;
    return 1;
}

int drevCog_AddSurfaceLink(drevCogRec* cog, drevSurfaceRec* surface, int32_t linkId, uint32_t mask)
{
    if (drevCog_numSurfaceLinks >= DREVCOG_LINKS)
        return 0;
    drevCog_aSurfaceLinks[drevCog_numSurfaceLinks++] = {surface, cog, linkId, mask};
    surface->flags |= DREVCOG_SURFACE_LINKED;
    return 1;
}

// Indices resolve only in the current world, and free thing slots are rejected.
drevThingRec* drevCog_ThingAt(int32_t index)
{
    drevWorldRec* world = drevMain_pCurrentWorld;
    if (!world || !world->aThings || index < 0 || index >= world->numThings)
        return nullptr;
    drevThingRec* thing = &world->aThings[index];
    return drevThing_IsValid(thing) && thing->type != DREVTHING_FREE ? thing : nullptr;
}

drevSectorRec* drevCog_SectorAt(int32_t index)
{
    drevWorldRec* world = drevMain_pCurrentWorld;
    if (!world || !world->aSectors || index < 0 || index >= world->numSectors)
        return nullptr;
    drevSectorRec* sector = &world->aSectors[index];
    return drevSector_IsValid(sector) ? sector : nullptr;
}

drevSurfaceRec* drevCog_SurfaceAt(int32_t index)
{
    drevWorldRec* world = drevMain_pCurrentWorld;
    if (!world || !world->aSurfaces || index < 0 || index >= world->numSurfaces)
        return nullptr;
    drevSurfaceRec* surface = &world->aSurfaces[index];
    return drevSurface_IsValid(surface) ? surface : nullptr;
}

} // namespace

int drevCog_LinkSymbol(drevCogRec* cog, const drevCogSymbolDesc* desc, const drevCogSymbol* symbol)
{
    // Only non-negative int values with a link id of 0 or more can link; anything else returns 0
    // without touching the tables.
    if (symbol->value.type != DREVCOG_VALUE_INT || symbol->value.intValue < 0 || desc->linkId < 0)
        return 0;
    int32_t index = symbol->value.intValue;
    switch (desc->type) {
    case DREVCOG_DESC_THING: {
        drevThingRec* thing = drevCog_ThingAt(index);
        return thing ? drevCog_AddThingLink(cog, thing, desc->linkId, desc->mask) : 0;
    }
    case DREVCOG_DESC_SECTOR: {
        drevSectorRec* sector = drevCog_SectorAt(index);
        return sector ? drevCog_AddSectorLink(cog, sector, desc->linkId, desc->mask) : 0;
    }
    case DREVCOG_DESC_SURFACE: {
        drevSurfaceRec* surface = drevCog_SurfaceAt(index);
        return surface ? drevCog_AddSurfaceLink(cog, surface, desc->linkId, desc->mask) : 0;
    }
    // Descriptor types other than thing, sector and surface are never linked.
    default: return 0;
    }
}

int drevCog_IsThingLinked(const drevThingRec* thing)
{
    // A linear scan matching by pointer; the cost grows with the number of thing links.
    for (uint32_t i = 0; i < drevCog_numThingLinks; i++)
        if (drevCog_aThingLinks[i].thing == thing)
            return 1;
    return 0;
}

int drevCog_LinkThing(drevCogRec* cog, drevThingRec* thing, int32_t linkId, uint32_t mask)
{
    // A negative link id means no link is wanted and counts as success, unlike drevCog_LinkSymbol,
    // which returns 0 for it.
    if (linkId < 0)
        return 1;
    if (!thing || !drevThing_IsValid(thing) || thing->type == DREVTHING_FREE)
        return 0;
    return drevCog_AddThingLink(cog, thing, linkId, mask);
}

int drevCog_LinkSector(drevCogRec* cog, drevSectorRec* sector, int32_t linkId, uint32_t mask)
{
    if (linkId < 0)
        return 1;
    if (!sector || !drevSector_IsValid(sector))
        return 0;
    return drevCog_AddSectorLink(cog, sector, linkId, mask);
}

int drevCog_LinkSurface(drevCogRec* cog, drevSurfaceRec* surface, int32_t linkId, uint32_t mask)
{
    if (linkId < 0)
        return 1;
    if (!surface || !drevSurface_IsValid(surface))
        return 0;
    return drevCog_AddSurfaceLink(cog, surface, linkId, mask);
}

int drevCogLevel_Start()
{
    // A second start before drevCogLevel_End returns 0 and binds nothing.
    if (drevCog_bLevelStarted)
        return 0;
    drevWorldRec* staticWorld = drevMain_pStaticWorld;
    // Static cogs are bound and sent LOADING first. Each cog gets its message right after its own
    // binding, so an earlier cog's handler runs before later cogs are bound.
    for (int32_t i = 0; staticWorld && staticWorld->aCogs && i < staticWorld->numCogs; i++) {
        BindStatic(&staticWorld->aCogs[i]);
        drevCogMessage_Send(&staticWorld->aCogs[i], DREVCOG_MSG_LOADING, 0, 0, 0, 0, 0);
    }
    drevWorldRec* world = drevMain_pCurrentWorld;
    // The current world is skipped when it is the static world, so no cog is bound or sent LOADING
    // twice.
    for (int32_t i = 0; world && world != staticWorld && world->aCogs && i < world->numCogs; i++) {
        BindLevel(&world->aCogs[i]);
        drevCogMessage_Send(&world->aCogs[i], DREVCOG_MSG_LOADING, 0, 0, 0, 0, 0);
    }
    drevCog_bLevelStarted = 1;
    return 1;
}

void drevCogLevel_End()
{
    if (!drevCog_bLevelStarted)
        return;
    // SHUTDOWN is sent while the link tables and the master and action cogs are still set; only
    // afterwards are they cleared and the action mask reset to all bits.
    drevCogMessage_SendToAll(DREVCOG_MSG_SHUTDOWN, 0, 0, 0, 0);
    drevCog_numThingLinks = drevCog_numSectorLinks = drevCog_numSurfaceLinks = 0;
    drevCog_masterCog = nullptr;
    drevCog_actionCog = nullptr;
    drevCog_actionMask = 0xffffffffu;
    drevCog_bLevelStarted = 0;
}

// ---------------------------------------------------------------- console

int drevCog_CogStatus(const char* args)
{
    drevWorldRec* world = drevMain_pCurrentWorld;
    int32_t index = -1;
    const char* end = args ? stdScan_Int(args, &index) : nullptr;
    // The argument must be a decimal number ended by the string's end, a space or a newline: "3"
    // passes, "3x" does not.
    bool number = end && (*end == 0 || *end == ' ' || *end == '\n');
    // Only cogs of the current world are listed, and one with no script or symbol table is
    // refused.
    if (!number || !world || !world->aCogs || index < 0 || index >= world->numCogs ||
        !world->aCogs[index].script || !world->aCogs[index].symbolTable) {
        drevGameHooks_calls.print("Error, bad parameters.\n");
        return 0;
    }
    const drevCogRec* cog = &world->aCogs[index];
    drevCog_ConsolePrintf("Cog #%d: Name:%s  Script %s\n", (int)index, cog->name, cog->script->name);
    const drevCogSymbolTable* table = cog->symbolTable;
    for (uint32_t i = 0; i < table->count; i++) {
        const drevCogSymbol* symbol = &table->symbols[i];
        drevCog_ConsolePrintf("  Symbol %d: '%s' ", (int)symbol->id, symbol->name ? symbol->name : "<null>");
        // Flex symbols print as floats; every other value type prints its intValue.
        if (symbol->value.type == DREVCOG_VALUE_FLEX)
            drevCog_ConsolePrintf(" = %f\n", symbol->value.flex);
        else
            drevCog_ConsolePrintf(" = %d\n", symbol->value.intValue);
    }
    return 1;
}
