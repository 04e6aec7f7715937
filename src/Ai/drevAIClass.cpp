// AI classes: the "aiclass" section, loading a class by name (the file for
// the current difficulty first, "default.ai" when it is missing) and the
// class-file reader.
#include "Ai/drevAIClass.h"

#include "Engine/drevState.h"
#include "General/stdCore.h"
#include "General/stdHashTable.h"
#include "General/stdMath.h"
#include "General/stdTextFile.h"
#include "Platform/platFpu.h"
#include "World/drevWorld.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Loads AI class records into a world's class array and finds them again by name. drevAIClass_Load
// goes through drevAIClass_calls to LoadImpl. LoadImpl checks the name table first, fills the next
// free slot of the world's array from the class file through ReadFile and ReadOpenFile, and only
// then counts the slot and files it in the table. ParseSection sizes the array from the level's
// count line and loads each listed name, while FreeAll takes back both the array and its table
// entries. Without Startup's table, every load reads its file again.
static stdHashTableRec* drevAIClass_pNames;
static const char drevAIClass_kDefault[] = "default.ai";
static const char drevAIClass_kFolder[] = "misc\\ai\\";

int drevAIClass_Startup()
{
    // Calling it again keeps the existing table, so a repeated startup still succeeds.
    if (!drevAIClass_pNames)
        drevAIClass_pNames = stdHashTable_New(DREVAICLASS_HASH_SIZE);
    return drevAIClass_pNames != nullptr;
}

void drevAIClass_Shutdown()
{
    // The pointer is cleared so a later Startup makes a fresh table and LoadImpl stops using the
    // freed one.
    if (drevAIClass_pNames)
        stdHashTable_Free(drevAIClass_pNames);
    drevAIClass_pNames = nullptr;
}

namespace {

// ---- Numbers from class files ----------------------------------------------------

// A token that starts with a finite number; 0 for anything else.
int drevAIClass_ReadNumber(const char* text, float* out)
{
    if (!text)
        return 0;
    char* end = nullptr;
    // Only the leading number counts, so "2.5x" gives 2.5.
    double value = strtod(text, &end);
    // Values beyond float range are refused before the cast, since casting them would not give a
    // finite float.
    if (end == text || !std::isfinite(value) || std::fabs(value) > 3.4e38)
        return 0;
    *out = (float)value;
    return 1;
}

// ---- The class file ----------------------------------------------------------------

void drevAIClass_ReadKey(drevAIClassRec* aiClass, const stdTextFileArg* token)
{
    // Every listed field is a float in drevAIClassRec, which is why one memcpy of sizeof(float) at
    // the offset serves them all. Keys not in the list are ignored without a warning.
    static const struct {
        const char* key;
        size_t offset;
    } kKeys[] = {
        {"alignment", offsetof(drevAIClassRec, alignment)}, {"rank", offsetof(drevAIClassRec, rank)},
        {"maxstep", offsetof(drevAIClassRec, maxStep)},     {"sightdist", offsetof(drevAIClassRec, sightDist)},
        {"heardist", offsetof(drevAIClassRec, hearDist)},   {"wakeupdist", offsetof(drevAIClassRec, wakeupDist)},
        {"fov", offsetof(drevAIClassRec, fov)},             {"accuracy", offsetof(drevAIClassRec, accuracy)},
    };
    for (const auto& k : kKeys) {
        if (strcmp(token->key, k.key) != 0)
            continue;
        float value = 0.0f;
        // A value that points at the key itself counts as no number, the same as text that does
        // not start with one.
        if (token->value == token->key || !drevAIClass_ReadNumber(token->value, &value)) {
            STD_WARNING("AI class '%s': '%s' gives no number; skipped.\n", stdTextFile_reader.fileName, token->key);
            return;
        }
        // For fov the stored value is the cosine of half the given angle, because stdMath_SinCos
        // writes its cosine back into value.
        if (k.offset == offsetof(drevAIClassRec, fov)) {
            float sine = 0.0f;
            stdMath_SinCos(value * 0.5f, &sine, &value);
        }
        memcpy((char*)aiClass + k.offset, &value, sizeof(float));
        return;
    }
}

void drevAIClass_ReadInstinctLine(drevAIClassRec* aiClass)
{
    // Lines past the instinct limit are warned and dropped one by one. Lines already read stay.
    if (aiClass->numInstincts >= DREVAI_ACTOR_INSTINCTS) {
        STD_WARNING("AI class '%s', line %d: more than %d instincts; skipped.\n", stdTextFile_reader.fileName,
                    (int)stdTextFile_reader.lineNumber, DREVAI_ACTOR_INSTINCTS);
        return;
    }
    const drevAIInstinctRec* entry = drevAI_FindInstinct(stdTextFile_args.tokens[0].key);
    if (!entry) {
        STD_WARNING("AI class '%s', line %d: no instinct is named '%s'; skipped.\n", stdTextFile_reader.fileName,
                    (int)stdTextFile_reader.lineNumber, stdTextFile_args.tokens[0].key);
        return;
    }
    drevAIClassInstinct parsed{};
    int numArgs = stdTextFile_args.numTokens - 1;
    // Arguments past DREVAICLASS_NUM_ARGS are dropped without a warning. Missing ones stay 0 from
    // the zeroed parsed record.
    if (numArgs > DREVAICLASS_NUM_ARGS)
        numArgs = DREVAICLASS_NUM_ARGS;
    for (int i = 0; i < numArgs; i++) {
        float value = 0.0f;
        // A single bad argument drops the whole line, so a half-read instinct never reaches the
        // class.
        if (!drevAIClass_ReadNumber(stdTextFile_args.tokens[i + 1].key, &value)) {
            STD_WARNING("AI class '%s', line %d: argument %d is no number; the instinct is skipped.\n",
                        stdTextFile_reader.fileName, (int)stdTextFile_reader.lineNumber, i + 1);
            return;
        }
        parsed.aArgs[i] = value;
        // Each argument is kept twice: as the float and as the integer from platFpu_FloorHeld, so
        // instincts can read either form.
        parsed.aIntArgs[i] = platFpu_FloorHeld(value);
    }
    // The masks and handler come from the registry entry, not from the file. The file only picks
    // the instinct and its arguments.
    parsed.modeMask = entry->modeMask;
    parsed.excludedModeMask = entry->excludedModeMask;
    parsed.eventMask = entry->eventMask;
    parsed.handler = entry->handler;
    aiClass->aInstincts[aiClass->numInstincts++] = parsed;
}

} // namespace

int drevAIClass_ReadOpenFile(drevAIClassRec* aiClass)
{
    // These defaults fill in for keys the file leaves out. Alignment, rank and wakeupDist keep
    // whatever the caller's zeroed record holds.
    aiClass->maxStep = 0.5f;
    aiClass->sightDist = 20.0f;
    aiClass->hearDist = 10.0f;
    aiClass->fov = 0.0f;
    aiClass->accuracy = 0.5f;
    if (!stdTextFile_ReadArgs()) {
        STD_ERROR("AI class '%s' is empty; refused.\n", stdTextFile_reader.fileName);
        return 0;
    }
    // Every token on the first line is read as a key, and each later line is one instinct.
    for (int i = 0; i < stdTextFile_args.numTokens; i++)
        drevAIClass_ReadKey(aiClass, &stdTextFile_args.tokens[i]);
    while (stdTextFile_ReadArgs())
        drevAIClass_ReadInstinctLine(aiClass);
    return 1;
}

namespace {

// Opens "<file><difficulty digit>" first, then the file itself.
int drevAIClass_ReadFile(drevAIClassRec* aiClass, const char* fileName)
{
    char withDigit[STDTEXTFILE_NAME_SIZE + 16];
    // With difficulty 2, "misc\ai\grunt.ai" is tried as "misc\ai\grunt.ai2" first. The extra 16
    // bytes leave room for the digit.
    snprintf(withDigit, sizeof(withDigit), "%s%1d", fileName, (int)drevGameState[DREVGAME_DIFFICULTY]);
    if (!stdTextFile_Open(withDigit) && !stdTextFile_Open(fileName))
        return 0;
    int result = drevAIClass_ReadOpenFile(aiClass);
    // The file is closed whether or not the read succeeded.
    stdTextFile_Close();
    return result;
}

// Names from levels and things are opened only as plain, short names.
int drevAIClass_IsGoodName(const char* name)
{
    // The length must stay under DREVAICLASS_NAME_SIZE so the name fits aiClass->name with its
    // terminator.
    return drevWorld_IsPlainName(name) && strlen(name) < DREVAICLASS_NAME_SIZE;
}

drevAIClassRec* drevAIClass_LoadImpl(const char* name)
{
    // A world being loaded takes precedence over the current one, so classes named during loading
    // land in the new world.
    drevWorldRec* world = drevWorld_pLoading ? drevWorld_pLoading : drevMain_pCurrentWorld;
    if (!world || !world->aAIClasses || !name)
        return nullptr;
    if (drevAIClass_pNames) {
        // A repeated name returns the record already loaded and uses no slot.
        if (void* found = stdHashTable_Find(drevAIClass_pNames, name))
            return (drevAIClassRec*)found;
    }
    if (!drevWorld_RoomFor("AI class", name, world->numAIClasses, world->sizeAIClasses))
        return nullptr;
    // The slot past the last class is used as scratch. numAIClasses only grows on success, so a
    // failed read leaves the slot zeroed for the next try.
    drevAIClassRec* aiClass = &world->aAIClasses[world->numAIClasses];
    memset(aiClass, 0, sizeof(*aiClass));
    int bRead = 0;
    if (!drevAIClass_IsGoodName(name)) {
        STD_ERROR("AI class name '%s' is no plain name of fewer than %d characters; refused.\n", name,
                  DREVAICLASS_NAME_SIZE);
    } else {
        snprintf(aiClass->name, sizeof(aiClass->name), "%s", name);
        char fileName[STDTEXTFILE_NAME_SIZE];
        snprintf(fileName, sizeof(fileName), "%s%s", drevAIClass_kFolder, name);
        bRead = drevAIClass_ReadFile(aiClass, fileName);
    }
    if (bRead) {
        // The table key is the name stored in the record itself, so it stays valid as long as the
        // world's array does.
        if (drevAIClass_pNames)
            stdHashTable_Insert(drevAIClass_pNames, aiClass->name, aiClass);
        aiClass->index = (uint32_t)world->numAIClasses++;
        return aiClass;
    }
    memset(aiClass, 0, sizeof(*aiClass));
    // Loading default.ai itself stops the fallback, which keeps the recursion one level deep.
    if (strcmp(name, drevAIClass_kDefault) == 0)
        return nullptr;
    // The fallback goes through drevAIClass_calls, so a replaced load also serves the default.
    return drevAIClass_Load(drevAIClass_kDefault);
}

} // namespace

// ---- The section and the world's classes --------------------------------------------

int drevAIClass_ParseSection(drevWorldRec* world, int mode)
{
    // Only mode 0 does any work. Any other mode reports success without reading.
    if (mode != 0)
        return 1;
    if (!world)
        return 0;
    int32_t count = 0;
    if (!drevWorld_ReadWorldCountLine("aiclasses", DREVAICLASS_MAX, &count))
        return 0;
    // A second section would otherwise lose the first one's classes.
    drevAIClass_FreeAll(world);
    if (count == 0)
        return 1;
    // A count above DREVAICLASS_MAX was already refused by the count line, so the allocation is
    // bounded.
    world->aAIClasses = (drevAIClassRec*)drevWorld_AllocArray(count, sizeof(drevAIClassRec));
    world->numAIClasses = 0;
    if (!world->aAIClasses) {
        world->sizeAIClasses = 0;
        STD_ERROR("Memory error while reading aiclasses, line %d.\n", drevWorld_LineNumber());
        return 0;
    }
    world->sizeAIClasses = count;
    while (drevWorld_NextEntryLine()) {
        // The class name is the second token of each entry line.
        if (stdTextFile_args.numTokens < 2) {
            STD_ERROR("Parse error while reading aiclasses, line %d.\n", drevWorld_LineNumber());
            return 0;
        }
        char name[STDTEXTFILE_NAME_SIZE];
        // The copy matters because reading the class file refills stdTextFile_args, which still
        // holds this line.
        snprintf(name, sizeof(name), "%s", stdTextFile_args.tokens[1].key);
        // More entries than the count makes RoomFor refuse, and LoadImpl then returns null without
        // the default.
        if (!drevAIClass_Load(name)) {
            STD_ERROR("Parse error while reading aiclasses, line %d.\n", drevWorld_LineNumber());
            return 0;
        }
    }
    return 1;
}

void drevAIClass_FreeAll(drevWorldRec* world)
{
    if (!world)
        return;
    // Only table entries pointing into this world's array are removed, so a same-named class of
    // another world stays findable.
    if (world->aAIClasses && drevAIClass_pNames)
        for (int i = 0; i < world->numAIClasses; i++)
            if (stdHashTable_Find(drevAIClass_pNames, world->aAIClasses[i].name) == &world->aAIClasses[i])
                stdHashTable_Remove(drevAIClass_pNames, world->aAIClasses[i].name);
    drevWorld_FreeBlock(world->aAIClasses);
    world->aAIClasses = nullptr;
    world->numAIClasses = 0;
    world->sizeAIClasses = 0;
}

namespace {

float drevAIClass_GetAlignmentImpl(const drevAIClassRec* aiClass)
{
    // A null class reads as alignment 0.
    return aiClass ? aiClass->alignment : 0.0f;
}

} // namespace

drevAIClassRec* drevAIClass_Load(const char* name) { return drevAIClass_calls.load(name); }
float drevAIClass_GetAlignment(const drevAIClassRec* aiClass) { return drevAIClass_calls.getAlignment(aiClass); }

constexpr drevAIClassCalls drevAIClass_defaultCalls = {
    .load = drevAIClass_LoadImpl,
    .getAlignment = drevAIClass_GetAlignmentImpl,
};
drevAIClassCalls drevAIClass_calls = drevAIClass_defaultCalls;
