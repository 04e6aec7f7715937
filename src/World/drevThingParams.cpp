// The key=value parameters of templates and level things, their general
// handlers and dispatch by type, move and control, and the "things" section
// that places a level's things.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Engine/drevActor.h"
#include "Engine/drevExplosion.h"
#include "Engine/drevGameHooks.h"
#include "Engine/drevItem.h"
#include "Engine/drevParticle.h"
#include "Engine/drevPathMove.h"
#include "Engine/drevPhysics.h"
#include "Engine/drevPuppet.h"
#include "Engine/drevSoundClass.h"
#include "Engine/drevState.h"
#include "General/stdCore.h"
#include "General/stdHashTable.h"
#include "General/stdScan.h"
#include "General/stdTextFile.h"
#include "Render/rendModel.h"
#include "Render/rendPuppet.h"
#include "World/drevModel.h"
#include "World/drevSector.h"
#include "World/drevSprite.h"
#include "World/drevTemplate.h"
#include "World/drevThing.h"
#include "World/drevThingInternal.h"
#include "World/drevWorld.h"

// Ids 1..74 in this order.
const char* const drevThing_aParamNames[DREVTHING_NUM_PARAMS] = {
    "type", "collide", "treesize", "move", "size", "thingflags", "timer", "light",
    "attach", "soundclass", "model3d", "sprite", "surfdrag", "airdrag", "staticdrag", "mass",
    "height", "physflags", "maxrotvel", "maxvel", "vel", "angvel", "typeflags", "health",
    "maxthrust", "maxrotthrust", "jumpspeed", "weapon", "weapon2", "damage", "mindamage", "damageclass",
    "explode", "frame", "numframes", "puppet", "blasttime", "force", "maxlight", "range",
    "flashrgb", "aiclass", "cog", "respawn", "respawnfactor", "material", "rate", "count",
    "elementsize", "particle", "maxhealth", "movesize", "orientspeed", "buoyancy", "eyeoffset", "minheadpitch",
    "maxheadpitch", "fireoffset", "lightoffset", "lightintensity", "points", "debris", "creatething", "trailthing",
    "trailcylradius", "trailrandangle", "minsize", "pitchrange", "yawrange", "error", "fov", "chance",
    "orient", "fleshhit",
};

// Each name's index equals its type value, so a name's position in this array is the number
// drevThing_GetTypeByName returns.
const char* const drevThing_aTypeNames[DREVTHING_NUM_TYPES] = {
    "free", "camera", "actor", "weapon", "debris", "item", "explosion", "cog", "ghost", "corpse", "player", "particle",
};

// Maps a parameter name to its id, stored in the pointer-sized value; null until
// drevThing_BuildParamHash runs, and while null every lookup gives id 0.
static stdHashTableRec* drevThing_pParamHash = nullptr;

// Builds the table only once: a second call returns 1 at once. The table is sized at twice the
// number of names.
int drevThing_BuildParamHash()
{
    if (drevThing_pParamHash)
        return 1;
    drevThing_pParamHash = stdHashTable_New(2 * DREVTHING_NUM_PARAMS);
    if (!drevThing_pParamHash)
        return 0;
    // Ids are stored as index plus one so that a failed lookup, which yields null, casts to 0, the
    // "unknown" id; "type" at index 0 gets id 1 (DREVPARAM_TYPE), "fleshhit" at index 73 gets 74.
    for (int i = 0; i < DREVTHING_NUM_PARAMS; i++)
        stdHashTable_Insert(drevThing_pParamHash, drevThing_aParamNames[i], (void*)(intptr_t)(i + 1));
    return 1;
}

void drevThing_FreeParamHash()
{
    if (drevThing_pParamHash)
        stdHashTable_Free(drevThing_pParamHash);
    drevThing_pParamHash = nullptr;
}

int drevThing_GetParamId(const char* name)
{
    if (!drevThing_pParamHash || !name)
        return 0;
    return (int)(intptr_t)stdHashTable_Find(drevThing_pParamHash, name);
}

// Scans the names in order and returns the first exact match; an unknown or null name gives
// DREVTHING_FREE, the same answer as "free".
int drevThing_GetTypeByName(const char* name)
{
    for (int i = 0; name && i < DREVTHING_NUM_TYPES; i++) {
        if (strcmp(name, drevThing_aTypeNames[i]) == 0)
            return i;
    }
    return DREVTHING_FREE;
}

// ---- Value readers ---------------------------------------------------------------------

int drevThing_ParamRefused(const stdTextFileArg* token)
{
    // Always returns 0, so a handler can refuse with a single return statement; the line number is
    // the text reader's current line.
    STD_WARNING("Bad value '%s' for parameter '%s', line %d; parameter skipped.\n", token->value, token->key,
                (int)stdTextFile_reader.lineNumber);
    return 0;
}

int drevThing_ParamFloat(const stdTextFileArg* token, float* out)
{
    const char* text = token->value;
    char* end = nullptr;
    // errno is cleared first so the ERANGE test reflects only this strtof call.
    errno = 0;
    float v = strtof(text, &end);
    // Refused when nothing was read, when text follows the number ("1.5x" stops at 'x'), when the
    // value is infinite or NaN, or when it is out of float range; out is written only on success.
    if (end == text || *end || !std::isfinite(v) || errno == ERANGE)
        return drevThing_ParamRefused(token);
    *out = v;
    return 1;
}

int drevThing_ParamNonNegative(const stdTextFileArg* token, float* out)
{
    float v = 0.0f;
    if (!drevThing_ParamFloat(token, &v))
        return 0;
    // -0.0 is not below 0, so it passes.
    if (v < 0.0f)
        return drevThing_ParamRefused(token);
    *out = v;
    return 1;
}

int drevThing_ParamInt(const stdTextFileArg* token, int32_t* out)
{
    return stdScan_IntText(token->value, out) ? 1 : drevThing_ParamRefused(token);
}

int drevThing_ParamHex(const stdTextFileArg* token, uint32_t* out)
{
    return stdScan_HexText(token->value, out) ? 1 : drevThing_ParamRefused(token);
}

int drevThing_ParamVector(const stdTextFileArg* token, rendVector3* out)
{
    rendVector3 v{};
    int n = -1;
    // The text must be exactly "(x/y/z)": %n records how many characters were consumed, and any
    // text left at that point is refused. For example, "(1/2/3)" gives n=7, where the text ends,
    // but "(1/2/3) x" fails.
    if (stdScan_Format(token->value, "(%f/%f/%f)%n", &v.x, &v.y, &v.z, &n) != 3 || n < 0 || token->value[n] ||
        !std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
        return drevThing_ParamRefused(token);
    *out = v;
    return 1;
}

// Counts as handled whatever the lookup returns, so a name that loads nothing stores null into the
// field.
int drevThing_ParamTemplate(const stdTextFileArg* token, drevThingRec** out)
{
    *out = drevTemplate_LoadByName(token->value);
    return 1;
}

int drevThing_ParamMs(const stdTextFileArg* token, uint32_t* out)
{
    float secs = 0.0f;
    if (!drevThing_ParamNonNegative(token, &secs))
        return 0;
    // The product is taken in double so the limit test is exact: "2.5" gives 2500 ms, and "0.0004"
    // truncates to 0.
    double ms = (double)secs * 1000.0;
    if (ms > 4294967295.0)
        return drevThing_ParamRefused(token);
    *out = (uint32_t)ms;
    return 1;
}

// ---- General parameters ------------------------------------------------------------------

namespace {

// A known type also picks its control: actor gets AI, explosion and particle get their own. Other
// types leave controlType as it was. An unknown name sets the type to free and is still accepted.
int drevThing_ParamType(const stdTextFileArg* token, drevThingRec* thing)
{
    thing->type = drevThing_GetTypeByName(token->value);
    if (thing->type == DREVTHING_ACTOR)
        thing->controlType = DREVTHING_CONTROL_AI;
    else if (thing->type == DREVTHING_EXPLOSION)
        thing->controlType = DREVTHING_CONTROL_EXPLOSION;
    else if (thing->type == DREVTHING_PARTICLE)
        thing->controlType = DREVTHING_CONTROL_PARTICLE;
    return 1;
}

int drevThing_ParamMove(const stdTextFileArg* token, drevThingRec* thing)
{
    static const char* const kMoves[] = {"none", "physics", "path"};
    // The position in kMoves is the moveType value: none 0, physics 1, path 2.
    for (int i = 0; i < 3; i++) {
        if (strcmp(token->value, kMoves[i]) == 0) {
            thing->moveType = i;
            return 1;
        }
    }
    return drevThing_ParamRefused(token);
}

int drevThing_ParamModel(const stdTextFileArg* token, drevThingRec* thing)
{
    // The render object is emptied before the load, so a model replaces any earlier model, sprite
    // or particle cloud on the same thing.
    rendThing_FreeContents(&thing->renderObj);
    rendModel* model = drevModel_Load(token->value, 0);
    if (!model) {
        STD_ERROR("Could not load model '%s' specified on line %d.\n", token->value,
                  (int)stdTextFile_reader.lineNumber);
        return 0;
    }
    rendThing_SetModel(&thing->renderObj, model);
    // The model's radius fills only sizes still at 0, so a "size" given earlier on the line is
    // kept, while a later one overrides the radius.
    if (thing->collideSize == 0.0f)
        thing->collideSize = model->radius;
    if (thing->moveSize == 0.0f)
        thing->moveSize = model->radius;
    return 1;
}

int drevThing_ParamSprite(const stdTextFileArg* token, drevThingRec* thing)
{
    rendThing_FreeContents(&thing->renderObj);
    rendSprite* sprite = drevSprite_Load(token->value);
    if (!sprite) {
        STD_ERROR("Could not create sprite %s, line %d.\n", token->value, (int)stdTextFile_reader.lineNumber);
        return 0;
    }
    rendThing_SetSprite(&thing->renderObj, sprite);
    return 1;
}

int drevThing_ParamPuppet(const stdTextFileArg* token, drevThingRec* thing)
{
    thing->puppetClass = drevPuppet_LoadClass(token->value);
    // A render puppet is made only when the class loaded and none exists yet; the parameter counts
    // as handled either way.
    if (thing->puppetClass && !thing->renderObj.puppet)
        thing->renderObj.puppet = rendPuppet_New(&thing->renderObj);
    return 1;
}

int drevThing_ParamAIClass(const stdTextFileArg* token, drevThingRec* thing)
{
    // Any thing named with an AI class comes under AI control, whatever its type; the class itself
    // is set only if an AI module has registered setClass.
    thing->controlType = DREVTHING_CONTROL_AI;
    if (const auto setClass = drevThing_ControlCalls(DREVTHING_CONTROL_AI)->setClass)
        setClass(thing, token->value);
    return 1;
}

int drevThing_ParamCog(const stdTextFileArg* token, drevThingRec* thing)
{
    return drevGameHooks_calls.setClassScript(thing, token->value);
}

int drevThing_ParamParticle(const stdTextFileArg* token, drevThingRec* thing)
{
    // Unlike a model, the old render contents are freed only after the cloud loads, so a failed
    // load leaves the thing as it was.
    rendParticle* cloud = drevParticle_Load(token->value);
    if (!cloud)
        return 0;
    rendThing_FreeContents(&thing->renderObj);
    rendThing_SetParticles(&thing->renderObj, cloud);
    return 1;
}

int drevThing_ParamOrient(const stdTextFileArg* token, drevThingRec* thing)
{
    rendVector3 angles;
    if (!drevThing_ParamVector(token, &angles))
        return 0;
    // The vector is read as pitch/yaw/roll angles; a refused vector leaves orient unchanged.
    rendMatrix_BuildRotate(&thing->orient, &angles);
    return 1;
}

bool drevThing_IsActorLike(const drevThingRec* thing)
{
    return thing->type == DREVTHING_ACTOR || thing->type == DREVTHING_PLAYER;
}

} // namespace

// Returns 1 when the id is a general parameter and its value is accepted. Otherwise it returns 0,
// which sends the same token on to the type, move and control parsers in turn.
int drevThing_ParseGeneralParam(const stdTextFileArg* token, drevThingRec* thing, int paramId)
{
    float f = 0.0f;
    switch (paramId) {
    case DREVPARAM_TYPE:
        return drevThing_ParamType(token, thing);
    case DREVPARAM_COLLIDE: {
        int32_t v = 0;
        if (!drevThing_ParamInt(token, &v))
            return 0;
        // Only collide types 0 to 3 are accepted.
        if (v < 0 || v > 3)
            return drevThing_ParamRefused(token);
        thing->collideType = v;
        return 1;
    }
    case DREVPARAM_TREESIZE:
        return drevThing_ParamNonNegative(token, &thing->treeSize);
    case DREVPARAM_MOVE:
        return drevThing_ParamMove(token, thing);
    case DREVPARAM_SIZE:
        if (!drevThing_ParamNonNegative(token, &f))
            return 0;
        // One value serves as both the move size and the collide size.
        thing->moveSize = thing->collideSize = f;
        return 1;
    case DREVPARAM_THINGFLAGS:
        // The whole flags word is replaced, so a "light" earlier on the same line loses its
        // DREVTHING_LIGHT bit unless the hex value includes 0x1.
        return drevThing_ParamHex(token, &thing->flags);
    case DREVPARAM_TIMER:
        return drevThing_ParamMs(token, &thing->lifetimeMs);
    case DREVPARAM_LIGHT:
        if (!drevThing_ParamNonNegative(token, &f))
            return 0;
        // Both the base and the current light start at the given value.
        thing->lightIntensity = thing->curLight = f;
        thing->flags |= DREVTHING_LIGHT;
        return 1;
    case DREVPARAM_SOUNDCLASS:
        thing->soundClass = drevSoundClass_Load(token->value);
        return 1;
    case DREVPARAM_MODEL3D:
        return drevThing_ParamModel(token, thing);
    case DREVPARAM_SPRITE:
        return drevThing_ParamSprite(token, thing);
    case DREVPARAM_PUPPET:
        return drevThing_ParamPuppet(token, thing);
    case DREVPARAM_AICLASS:
        return drevThing_ParamAIClass(token, thing);
    case DREVPARAM_COG:
        return drevThing_ParamCog(token, thing);
    case DREVPARAM_PARTICLE:
        return drevThing_ParamParticle(token, thing);
    case DREVPARAM_MOVESIZE:
        if (!drevThing_ParamNonNegative(token, &f))
            return 0;
        // For actors and players the value is swallowed: returning 1 stops dispatch, so their move
        // size keeps what "size" or the model radius gave.
        if (!drevThing_IsActorLike(thing))
            thing->moveSize = f;
        return 1;
    case DREVPARAM_CREATETHING:
        return drevThing_ParamTemplate(token, &thing->createThing);
    case DREVPARAM_ORIENT:
        return drevThing_ParamOrient(token, thing);
    default:
        return 0;
    }
}

// ---- Dispatch ------------------------------------------------------------------------

namespace {

int drevThing_ParseTypeParam(const stdTextFileArg* token, drevThingRec* thing, int id)
{
    // A registered type parser replaces the built-in switch entirely; if it returns 0, the
    // built-in parsers are not tried.
    if (const auto parse = drevThing_TypeCalls(thing->type)->parseParam)
        return parse(token, thing, id);
    switch (thing->type) {
    case DREVTHING_ACTOR:
    case DREVTHING_PLAYER:
        return drevActor_ParseParam(token, thing, id);
    case DREVTHING_ITEM:
        return drevItem_ParseParam(token, thing, id);
    case DREVTHING_EXPLOSION:
        return drevExplosion_ParseParam(token, thing, id);
    case DREVTHING_PARTICLE:
        return drevParticle_ParseParam(token, thing, id);
    default:
        return 0;
    }
}

int drevThing_ParseMoveParam(const stdTextFileArg* token, drevThingRec* thing, int id)
{
    // Physics and path parameters are offered only to a thing already set to that move type, so
    // "move" must come before them on a line.
    if (thing->moveType == DREVTHING_MOVE_PHYSICS)
        return drevPhysics_ParseParam(token, thing, id);
    if (thing->moveType == DREVTHING_MOVE_PATH)
        return drevPathMove_ParseParam(token, thing, id);
    return 0;
}

} // namespace

// Tries the general, type, move and control parsers in that order, and the first to return 1 wins.
// Returns 0 for a null token part or an unknown key.
int drevThing_ParseParam(const stdTextFileArg* token, drevThingRec* thing)
{
    if (!token || !thing || !token->key || !token->value)
        return 0;
    int id = drevThing_GetParamId(token->key);
    if (id == 0)
        return 0;
    if (drevThing_ParseGeneralParam(token, thing, id))
        return 1;
    if (drevThing_ParseTypeParam(token, thing, id))
        return 1;
    if (drevThing_ParseMoveParam(token, thing, id))
        return 1;
    const auto parse = drevThing_ControlCalls(thing->controlType)->parseParam;
    return parse ? parse(token, thing, id) : 0;
}

void drevThing_ParseParams(drevThingRec* thing, int first)
{
    // Results are ignored, so an unknown or refused parameter is simply skipped; refused ones have
    // already been logged.
    for (int i = first; i < stdTextFile_args.numTokens; i++)
        drevThing_ParseParam(&stdTextFile_args.tokens[i], thing);
}

// ---- The "things" section ---------------------------------------------------------------

// Tokens of a thing line before its parameters.
static constexpr int DREVTHING_LINE_FIELDS = 11;

namespace {

// Builds the flag mask of things to drop. Difficulty is clamped to 2 and shifts
// DREVTHING_NOT_EASY: 0 gives 0x1000, 1 gives NOT_MEDIUM 0x2000, 2 gives NOT_HARD 0x4000. For
// example, difficulty 1 in single player gives 0x2000 | 0x10000 = 0x12000.
uint32_t drevThing_FilterMask()
{
    uint32_t difficulty = drevGameState[DREVGAME_DIFFICULTY];
    if (difficulty > 2)
        difficulty = 2;
    uint32_t mask = DREVTHING_NOT_EASY << difficulty;
    if (drevGameState[DREVGAME_SESSION] & DREVGAME_MULTIPLAYER)
        mask |= DREVTHING_NOT_MULTIPLAYER;
    else
        mask |= DREVTHING_NOT_SINGLE;
    return mask;
}

int drevThing_SkipLine(const char* why)
{
    // The line number comes from the world reader; the return value is always 0.
    STD_WARNING("Thing on line %d skipped: %s.\n", drevWorld_LineNumber(), why);
    return 0;
}

bool drevThing_ScanInt(const char* text, int32_t lo, int32_t hi, int32_t* out)
{
    return stdScan_IntInRange(text, lo, hi, out);
}

bool drevThing_ScanFloats(int first, int n, float* out)
{
    for (int i = 0; i < n; i++) {
        // Plain numbers on a thing line arrive as the token's key, so the key text is read. On
        // failure, out may be partly filled.
        const char* text = stdTextFile_args.tokens[first + i].key;
        char* end = nullptr;
        out[i] = strtof(text, &end);
        if (end == text || *end || !std::isfinite(out[i]))
            return false;
    }
    return true;
}

// Line layout: token 0 is the slot "n:", 1 the template name, 2 the thing's name, 3 to 5 the
// position, 6 to 8 the angles, 9 the sector index, 10 the arch-lighting index, and from 11 on the
// parameters. The slot is bounded by the target's count, while the sector comes from the world
// being read.
int drevThing_PlaceLine(drevWorldRec* world, drevWorldRec* target, uint32_t filter)
{
    const stdTextFileArg* tok = stdTextFile_args.tokens;
    if (stdTextFile_args.numTokens < DREVTHING_LINE_FIELDS)
        return drevThing_SkipLine("fewer than 11 fields");
    int32_t slot = 0, sectorIndex = 0, archIndex = -1;
    // The slot is written "n:" like the other sections' entry numbers.
    char slotText[16];
    // Over-long text is refused before it is copied, so truncation can never turn it into a
    // different valid number.
    if (strlen(tok[0].key) >= sizeof slotText)
        return drevThing_SkipLine("slot out of range");
    snprintf(slotText, sizeof slotText, "%s", tok[0].key);
    size_t len = strlen(slotText);
    // "12:" becomes "12"; a slot written without the colon is accepted too.
    if (len > 0 && slotText[len - 1] == ':')
        slotText[len - 1] = '\0';
    if (!drevThing_ScanInt(slotText, 0, target->numThings - 1, &slot))
        return drevThing_SkipLine("slot out of range");
    if (!drevThing_ScanInt(tok[9].key, 0, world->numSectors - 1, &sectorIndex) || !world->aSectors)
        return drevThing_SkipLine("sector out of range");
    if (!drevThing_ScanInt(tok[10].key, -1, INT32_MAX, &archIndex))
        return drevThing_SkipLine("bad arch-lighting object");
    float v[6];
    if (!drevThing_ScanFloats(3, 6, v))
        return drevThing_SkipLine("bad place or angles");
    drevThingRec* templateThing = drevTemplate_LoadByName(tok[1].key);
    if (!templateThing)
        return drevThing_SkipLine("no such template");
    drevThingRec* thing = &target->aThings[slot];
    // A slot already filled refuses a repeated slot number, so the first line with that number
    // wins.
    if (thing->type != DREVTHING_FREE)
        return drevThing_SkipLine("slot already placed");

    // The template is copied first, then the pose, the sector link (no splash, no message) and the
    // type's initialisation. The line's parameters come last so they override both the template
    // and the initialisation.
    drevThing_CopyTemplate(thing, templateThing);
    thing->archLightIndex = archIndex;
    rendVector3 pos{v[0], v[1], v[2]};
    rendVector3 angles{v[3], v[4], v[5]};
    rendMatrix34 orient;
    rendMatrix_BuildRotate(&orient, &angles);
    drevThing_SetPosAndOrient(thing, &pos, &orient);
    drevThing_LinkToSector(thing, &world->aSectors[sectorIndex], 1, 1);
    drevThing_InitByType(thing);
    thing->serial = drevThing_TakeSerial();
    // The network id is the slot index, below DREVTHING_LEVEL_ID_LIMIT, so drevThing_NetIdMaker
    // gives -1 for it.
    thing->netId = (uint32_t)slot;
    drevThing_ParseParams(thing, DREVTHING_LINE_FIELDS);
    // The filter is tested after the parameters, so a "thingflags" on the line decides whether a
    // difficulty or session bit drops the thing.
    if (thing->flags & filter) {
        drevThing_FreePartsQuiet(thing);
        return 1;
    }
    // The name is cut to 31 characters plus the terminator.
    snprintf(thing->name, sizeof thing->name, "%s", tok[2].key);
    return 1;
}

} // namespace

int drevThing_LoadThingsSection(drevWorldRec* world, int mode)
{
    // Things are placed into the current world, while counts, sectors and lines are read for the
    // given world.
    drevWorldRec* target = drevMain_pCurrentWorld;
    if (!world || !target)
        return 0;
    // Serials restart at 1 for each load.
    drevThing_serialCounter = 1;
    // A nonzero mode frees the current world's existing things before new slots are made.
    if (mode != 0)
        drevThing_FreeWorldThings(target);
    int32_t count = 0;
    if (!drevWorld_ReadWorldCountLine("things", DREVTHING_MAX, &count)) {
        STD_ERROR("Bad things count line, line %d.\n", drevWorld_LineNumber());
        return 0;
    }
    if (!drevThing_MakeSlots(target, count))
        return 0;
    uint32_t filter = drevThing_FilterMask();
    // A bad line only logs a warning and is skipped; the section as a whole still succeeds.
    while (drevWorld_NextEntryLine())
        drevThing_PlaceLine(world, target, filter);
    // Placement writes straight into slots without going through the free stack, so the stack is
    // rebuilt once all lines are in.
    drevThing_RebuildFreeList();
    return 1;
}
