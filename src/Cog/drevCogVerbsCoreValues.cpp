// Core verbs that compute with values (random numbers, vectors, bits,
// trigonometry), read the clocks, read and change world-wide state, load
// resources by name and request the automatic saved game.
#include <cmath>
#include <ctime>

#include "Cog/drevCogInterp.h"
#include "Cog/drevCogVerbsCore.h"
#include "Engine/drevPuppet.h"
#include "Engine/drevState.h"
#include "General/stdMath.h"
#include "General/stdPath.h"
#include "General/stdUtil.h"
#include "Net/drevSaveGame.h"
#include "Platform/platRandom.h"
#include "Render/rendKeyframe.h"
#include "Render/rendModel.h"
#include "World/drevModel.h"
#include "World/drevTemplate.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"

namespace {

// Scales platRandom_Rand's integer result to a float. A result of 32767 gives exactly 1.0, and
// 16383 gives about 0.49997.
constexpr float kRandScale = 1.0f / 32767.0f;
// Size of the stack buffer that AutoSaveGame builds the save name in. It is passed on as the size
// limit to drevCogVerbs_AutoSaveName.
constexpr size_t kSaveNameSize = 128;

float Rand01() { return (float)platRandom_Rand() * kRandScale; }

// Wraps the out-parameter pop, so the vector verbs can pop straight into locals.
rendVector3 PopVec(drevCogRec* cog)
{
    rendVector3 v;
    drevCogVerbs_PopVec(cog, &v);
    return v;
}

// ---- random numbers and vectors

void Rand(drevCogRec* cog) { drevCogInterp_PushFlex(cog, Rand01()); }

// Takes three separate draws, one per axis. The result is a point in the unit cube, not a
// unit-length direction.
void RandVec(drevCogRec* cog)
{
    float x = Rand01();
    float y = Rand01();
    float z = Rand01();
    drevCogInterp_PushVector(cog, x, y, z);
}

// Pops in reverse order because the script's last argument is on top of the stack. So vectorset(1,
// 2, 3) pops z = 3 first and still builds (1, 2, 3).
void VectorSet(drevCogRec* cog)
{
    float z = drevCogInterp_PopFlex(cog);
    float y = drevCogInterp_PopFlex(cog);
    float x = drevCogInterp_PopFlex(cog);
    drevCogInterp_PushVector(cog, x, y, z);
}

// The second operand b is popped before a, so the script's argument order is kept. That order
// matters for vectorsub and vectorcross.
void VectorAdd(drevCogRec* cog)
{
    rendVector3 b = PopVec(cog), a = PopVec(cog), out;
    rendVector_Add3(&out, &a, &b);
    drevCogVerbs_PushVec(cog, out);
}

// Pushes a minus b. For example, (5,0,0) and (2,0,0) give (3,0,0); swapping the arguments would
// give (-3,0,0).
void VectorSub(drevCogRec* cog)
{
    rendVector3 b = PopVec(cog), a = PopVec(cog), out;
    rendVector_Sub3(&out, &a, &b);
    drevCogVerbs_PushVec(cog, out);
}

void VectorDot(drevCogRec* cog)
{
    rendVector3 b = PopVec(cog), a = PopVec(cog);
    drevCogInterp_PushFlex(cog, rendVector_Dot3(&a, &b));
}

// Pushes a cross b. Swapping the script's arguments flips the sign of every component.
void VectorCross(drevCogRec* cog)
{
    rendVector3 b = PopVec(cog), a = PopVec(cog), out;
    rendVector_Cross3(&out, &a, &b);
    drevCogVerbs_PushVec(cog, out);
}

void VectorLen(drevCogRec* cog)
{
    rendVector3 v = PopVec(cog);
    drevCogInterp_PushFlex(cog, rendVector_Len3(&v));
}

// The scale factor is the last argument, so it comes off the stack before the vector.
void VectorScale(drevCogRec* cog)
{
    float s = drevCogInterp_PopFlex(cog);
    rendVector3 v = PopVec(cog), out;
    rendVector_Scale3(&out, &v, s);
    drevCogVerbs_PushVec(cog, out);
}

// Pushes the length of a minus b. For example, (0,0,0) and (3,4,0) give 5.
void VectorDist(drevCogRec* cog)
{
    rendVector3 b = PopVec(cog), a = PopVec(cog), d;
    rendVector_Sub3(&d, &a, &b);
    drevCogInterp_PushFlex(cog, rendVector_Len3(&d));
}

void VectorX(drevCogRec* cog) { drevCogInterp_PushFlex(cog, PopVec(cog).x); }
void VectorY(drevCogRec* cog) { drevCogInterp_PushFlex(cog, PopVec(cog).y); }
void VectorZ(drevCogRec* cog) { drevCogInterp_PushFlex(cog, PopVec(cog).z); }

void VectorNorm(drevCogRec* cog)
{
    rendVector3 v = PopVec(cog), out;
    rendVector_Normalize3(&out, &v);
    drevCogVerbs_PushVec(cog, out);
}

// Compares each component exactly, with no tolerance. Vectors that differ only by rounding in
// earlier arithmetic count as unequal.
void VectorEqual(drevCogRec* cog)
{
    rendVector3 b = PopVec(cog), a = PopVec(cog);
    drevCogInterp_PushInt(cog, a.x == b.x && a.y == b.y && a.z == b.z ? 1 : 0);
}

// ---- bits and maths

void BitSet(drevCogRec* cog)
{
    // The mask is the last argument and is popped first. The verb pushes value OR mask, so 0x4
    // with mask 0x1 gives 0x5.
    int32_t bits = drevCogInterp_PopInt(cog);
    drevCogInterp_PushInt(cog, drevCogInterp_PopInt(cog) | bits);
}

void BitTest(drevCogRec* cog)
{
    // Pushes the masked bits themselves, not 0 or 1. So 0x6 tested with 0x2 pushes 2, and a script
    // must compare against zero.
    int32_t bits = drevCogInterp_PopInt(cog);
    drevCogInterp_PushInt(cog, drevCogInterp_PopInt(cog) & bits);
}

void BitClear(drevCogRec* cog)
{
    // Pushes value AND NOT mask. So 0x7 cleared with 0x2 gives 0x5.
    int32_t bits = drevCogInterp_PopInt(cog);
    drevCogInterp_PushInt(cog, drevCogInterp_PopInt(cog) & ~bits);
}

void Sin(drevCogRec* cog)
{
    // Uses a single SinCos call and keeps only the sine. Cos below does the same and keeps the
    // cosine.
    float s, c;
    stdMath_SinCos(drevCogInterp_PopFlex(cog), &s, &c);
    drevCogInterp_PushFlex(cog, s);
}

void Cos(drevCogRec* cog)
{
    float s, c;
    stdMath_SinCos(drevCogInterp_PopFlex(cog), &s, &c);
    drevCogInterp_PushFlex(cog, c);
}

void Tan(drevCogRec* cog) { drevCogInterp_PushFlex(cog, stdMath_Tan(drevCogInterp_PopFlex(cog))); }

void Pow(drevCogRec* cog)
{
    // The exponent is the last argument, so it is popped first. 0 to the power 0 pushes 0.0
    // instead of the 1.0 that std::pow returns; every other pair goes to std::pow.
    float exponent = drevCogInterp_PopFlex(cog);
    float base = drevCogInterp_PopFlex(cog);
    drevCogInterp_PushFlex(cog, base == 0.0f && exponent == 0.0f ? 0.0f : std::pow(base, exponent));
}

// ---- clocks

void GetLevelTime(drevCogRec* cog) { drevCogInterp_PushFlex(cog, (float)drevClock.totalMs * 0.001f); }
// Pushes whole milliseconds from the same clock that getleveltime reports in seconds.
void GetGameTime(drevCogRec* cog) { drevCogInterp_PushInt(cog, (int32_t)drevClock.totalMs); }
void GetFlexGameTime(drevCogRec* cog) { drevCogInterp_PushFlex(cog, drevClock.totalSecs); }

// Reads the wall clock and converts it with the POSIX localtime_r into a zeroed local tm. The date
// and time verbs each call it afresh.
std::tm LocalNow()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// tm counts years from 1900 and months from 0. The offsets make the vector hold the calendar year,
// the month 1..12 and the day of the month.
void GetSysDate(drevCogRec* cog)
{
    std::tm t = LocalNow();
    drevCogInterp_PushVector(cog, (float)(t.tm_year + 1900), (float)(t.tm_mon + 1), (float)t.tm_mday);
}

void GetSysTime(drevCogRec* cog)
{
    std::tm t = LocalNow();
    drevCogInterp_PushVector(cog, (float)t.tm_hour, (float)t.tm_min, (float)t.tm_sec);
}

// ---- world state

void GetThingCount(drevCogRec* cog)
{
    // With no current world the count is 0 rather than a failed call.
    drevWorldRec* world = drevMain_pCurrentWorld;
    drevCogInterp_PushInt(cog, world ? world->numThings : 0);
}

void GetThingTemplateCount(drevCogRec* cog)
{
    // When the template argument cannot be resolved, the verb returns without pushing any result.
    drevThingRec* tmpl = drevCogInterp_PopTemplate(cog);
    if (!tmpl)
        return;
    int32_t n = 0;
    drevWorldRec* world = drevMain_pCurrentWorld;
    if (world && world->aThings) {
        // Stops at whichever ends first, lastThing or numThings. Free slots and corpses are not
        // counted even when they still name the template.
        for (int32_t i = 0; i <= world->lastThing && i < world->numThings; i++) {
            const drevThingRec* thing = &world->aThings[i];
            if (thing->type != DREVTHING_FREE && thing->type != DREVTHING_CORPSE &&
                drevCogThing_GetTemplate(thing) == tmpl)
                n++;
        }
    }
    drevCogInterp_PushInt(cog, n);
}

void GetGravity(drevCogRec* cog)
{
    drevWorldRec* world = drevMain_pCurrentWorld;
    drevCogInterp_PushFlex(cog, world ? world->worldGravity : 0.0f);
}

void SetGravity(drevCogRec* cog)
{
    // The value is popped even when there is no world, so the argument is always consumed.
    float gravity = drevCogInterp_PopFlex(cog);
    if (drevMain_pCurrentWorld)
        drevMain_pCurrentWorld->worldGravity = gravity;
}

// word indexes drevGameState. Push reads the word, Or sets the popped bits, and Clear removes
// them. For example, a word of 0x5 cleared with 0x4 becomes 0x1.
void PushWord(drevCogRec* cog, int word) { drevCogInterp_PushInt(cog, (int32_t)drevGameState[word]); }
void OrWord(drevCogRec* cog, int word) { drevGameState[word] |= (uint32_t)drevCogInterp_PopInt(cog); }
void ClearWord(drevCogRec* cog, int word) { drevGameState[word] &= ~(uint32_t)drevCogInterp_PopInt(cog); }

// Each set/get/clear triple below shares one state word, so a flag set by one verb is seen by the
// other two.
void GetDrevMode(drevCogRec* cog) { PushWord(cog, DREVGAME_STATE); }
void GetDifficulty(drevCogRec* cog) { PushWord(cog, DREVGAME_DIFFICULTY); }
void SetSubmodeFlags(drevCogRec* cog) { OrWord(cog, DREVGAME_SESSION); }
void GetSubmodeFlags(drevCogRec* cog) { PushWord(cog, DREVGAME_SESSION); }
void ClearSubmodeFlags(drevCogRec* cog) { ClearWord(cog, DREVGAME_SESSION); }
void SetDebugModeFlags(drevCogRec* cog) { OrWord(cog, DREVGAME_DEBUG); }
void GetDebugModeFlags(drevCogRec* cog) { PushWord(cog, DREVGAME_DEBUG); }
void ClearDebugModeFlags(drevCogRec* cog) { ClearWord(cog, DREVGAME_DEBUG); }
void SetMapModeFlags(drevCogRec* cog) { OrWord(cog, DREVGAME_MAP); }
void GetMapModeFlags(drevCogRec* cog) { PushWord(cog, DREVGAME_MAP); }
void ClearMapModeFlags(drevCogRec* cog) { ClearWord(cog, DREVGAME_MAP); }

// ---- resources

void LoadTemplate(drevCogRec* cog)
{
    // Pushes the template's index, or -1 when the name is missing or the load fails.
    const char* name = drevCogInterp_PopString(cog);
    drevThingRec* tmpl = name ? drevTemplate_LoadByName(name) : nullptr;
    drevCogInterp_PushInt(cog, tmpl ? (int32_t)tmpl->index : -1);
}

void LoadKeyframe(drevCogRec* cog)
{
    const char* name = drevCogInterp_PopString(cog);
    rendKeyframe* key = name ? drevPuppet_LoadKeyframe(name) : nullptr;
    drevCogInterp_PushInt(cog, key ? key->index : -1);
}

void LoadModel(drevCogRec* cog)
{
    const char* name = drevCogInterp_PopString(cog);
    // Flag 1: no fallback to the default model, so a script learns that the model cannot be read.
    rendModel* model = name ? drevModel_Load(name, 1) : nullptr;
    drevCogInterp_PushInt(cog, model ? model->index : -1);
}

// Length in seconds is frame count divided by frame rate. For example, 30 frames at 15 fps give
// 2.0, and a missing keyframe or zero fps gives 0.0.
void GetKeyLen(drevCogRec* cog)
{
    rendKeyframe* key = drevCogInterp_PopKeyframe(cog);
    float seconds = key && key->fps != 0.0f ? (float)key->numFrames / key->fps : 0.0f;
    drevCogInterp_PushFlex(cog, seconds);
}

// Without a current world there is no level file to name the save after, so nothing is requested.
void AutoSaveGame(drevCogRec*)
{
    drevWorldRec* world = drevMain_pCurrentWorld;
    if (!world)
        return;
    char name[kSaveNameSize];
    drevCogVerbs_AutoSaveName(world->fileName, name, sizeof(name));
    drevSaveGame_RequestSave(name, 1, 0, nullptr);
}

} // namespace

// Keeps whatever follows the last '/', '\\' or ':'. For example, "maps/lvl1.jkl" becomes
// "lvl1.jkl", then "_QXAUTO_lvl1.jkl", then "_QXAUTO_lvl1.qxs" once the extension is changed.
void drevCogVerbs_AutoSaveName(const char* levelFile, char* out, size_t size)
{
    // Only the file name of the level: a folder in it would put the saved
    // game outside the save folder.
    const char* base = levelFile;
    for (const char* p = levelFile; *p; p++)
        if (*p == '/' || *p == '\\' || *p == ':')
            base = p + 1;
    // Copies at most DREVWORLD_NAME_SIZE - 1 characters, so a longer level name is cut off before
    // the prefix is added.
    char plain[DREVWORLD_NAME_SIZE];
    size_t n = 0;
    while (base[n] && n < sizeof(plain) - 1) {
        plain[n] = base[n];
        n++;
    }
    plain[n] = 0;
    stdUtil_Format(out, size, "%s%s", "_QXAUTO_", plain);
    stdPath_ChangeExtension(out, size, "qxs");
}

// Maps each script verb name to its handler.
const drevCogVerbEntry drevCogVerbsCore_aValues[] = {
    {"rand", Rand},
    {"randvec", RandVec},
    {"vectorset", VectorSet},
    {"vectoradd", VectorAdd},
    {"vectorsub", VectorSub},
    {"vectordot", VectorDot},
    {"vectorcross", VectorCross},
    {"vectorlen", VectorLen},
    {"vectorscale", VectorScale},
    {"vectordist", VectorDist},
    {"vectorx", VectorX},
    {"vectory", VectorY},
    {"vectorz", VectorZ},
    {"vectornorm", VectorNorm},
    {"vectorequal", VectorEqual},
    {"bitset", BitSet},
    {"bittest", BitTest},
    {"bitclear", BitClear},
    {"sin", Sin},
    {"cos", Cos},
    {"tan", Tan},
    {"pow", Pow},
    {"getleveltime", GetLevelTime},
    {"getgametime", GetGameTime},
    {"getflexgametime", GetFlexGameTime},
    {"getsysdate", GetSysDate},
    {"getsystime", GetSysTime},
    {"getthingcount", GetThingCount},
    {"getthingtemplatecount", GetThingTemplateCount},
    {"getgravity", GetGravity},
    {"setgravity", SetGravity},
    {"getdrevmode", GetDrevMode},
    {"getdifficulty", GetDifficulty},
    {"setsubmodeflags", SetSubmodeFlags},
    {"getsubmodeflags", GetSubmodeFlags},
    {"clearsubmodeflags", ClearSubmodeFlags},
    {"setdebugmodeflags", SetDebugModeFlags},
    {"getdebugmodeflags", GetDebugModeFlags},
    {"cleardebugmodeflags", ClearDebugModeFlags},
    {"setmapmodeflags", SetMapModeFlags},
    {"getmapmodeflags", GetMapModeFlags},
    {"clearmapmodeflags", ClearMapModeFlags},
    {"loadtemplate", LoadTemplate},
    {"loadkeyframe", LoadKeyframe},
    {"loadmodel", LoadModel},
    {"getkeylen", GetKeyLen},
    {"autosavegame", AutoSaveGame},
};
// Counted from the array itself, so adding or removing an entry keeps the count right.
const int drevCogVerbsCore_numValues = (int)(sizeof(drevCogVerbsCore_aValues) / sizeof(drevCogVerbsCore_aValues[0]));
