// Thing parameters, templates and the "things" section.
#include "Ai/drevAIClass.h"
#include "Cog/drevCog.h"
#include "Engine/drevParticle.h"
#include "Engine/drevPuppet.h"
#include "Engine/drevSoundClass.h"
#include "General/stdTextFile.h"
#include "Render/rendParticle.h"
#include "Render/rendSprite.h"
#include "World/drevTemplate.h"
#include "World/drevThingInternal.h"
#include "thingTestUtil.h"

#include <cmath>

#include <cstring>

namespace {

// Each test starts with the demo level loaded, the load checked before anything else uses it.
struct ParamTest : ThingFixture {
    drevWorldRec* level = nullptr;
    void SetUp() override
    {
        ThingFixture::SetUp();
        level = Load(genLevel_Demo());
        ASSERT_NE(level, nullptr) << (gLog.empty() ? "" : gLog.front());
        // Model and material names resolve in the world being loaded.
        drevWorld_pLoading = level;
    }
};

// The spies return this object's address for cog, AI class and puppet class loads, cast as needed,
// so rows can compare the pointer a parameter stored.
static drevCogRec gCog;
// Returned by the particle load spy.
static rendParticle gCloud;

using Check = bool (*)(const drevThingRec&);

// One parameter line: key and value, the thing type and move type set before parsing, what
// ParseParam should return (1 taken, 0 refused) and a check on the thing afterwards.
struct Row {
    const char* key;
    const char* value;
    int type;
    int move;
    int taken;
    Check check;
};

// (void)t keeps CHECK(true) from warning about an unused parameter; the lambda captures nothing,
// so it converts to Check.
#define CHECK(expr) [](const drevThingRec& t) { (void)t; return (bool)(expr); }
// An absolute tolerance of 1e-5, enough for the short decimals the table uses.
static bool Near(float a, float b) { return std::fabs(a - b) < 1e-5f; }
static bool Vec(const rendVector3& v, float x, float y, float z) { return Near(v.x, x) && Near(v.y, y) && Near(v.z, z); }

// Short names keep each table row on one line.
constexpr int A = DREVTHING_ACTOR, P = DREVTHING_PLAYER, W = DREVTHING_WEAPON, I = DREVTHING_ITEM,
              E = DREVTHING_EXPLOSION, PC = DREVTHING_PARTICLE, G = DREVTHING_GHOST;
constexpr int PHYS = DREVTHING_MOVE_PHYSICS, PATH = DREVTHING_MOVE_PATH, NONE = DREVTHING_MOVE_NONE;

// Every parameter, each with the type and move type it needs, then the
// refused forms: a sign, a malformed number, hex or vector, the type guard.
const Row kRows[] = {
    {"type", "actor", G, NONE, 1, CHECK(t.type == A && t.controlType == 2)},
    {"type", "explosion", G, NONE, 1, CHECK(t.type == E && t.controlType == 6)},
    {"type", "particle", G, NONE, 1, CHECK(t.type == PC && t.controlType == 7)},
    {"type", "walker", G, NONE, 1, CHECK(t.type == 0)},
    {"collide", "3", G, NONE, 1, CHECK(t.collideType == 3)},
    {"collide", "4", G, NONE, 0, CHECK(t.collideType == 0)},
    {"collide", "-1", G, NONE, 0, CHECK(t.collideType == 0)},
    {"treesize", "0.5", G, NONE, 1, CHECK(Near(t.treeSize, 0.5f))},
    {"treesize", "-0.5", G, NONE, 0, CHECK(t.treeSize == 0.0f)},
    {"move", "path", G, NONE, 1, CHECK(t.moveType == PATH)},
    {"move", "walk", G, PHYS, 0, CHECK(t.moveType == PHYS)},
    {"size", "0.25", G, NONE, 1, CHECK(Near(t.moveSize, 0.25f) && Near(t.collideSize, 0.25f))},
    {"size", "0.25x", G, NONE, 0, CHECK(t.moveSize == 0.0f)},
    {"thingflags", "0x2400", G, NONE, 1, CHECK(t.flags == 0x2400)},
    {"thingflags", "ff", G, NONE, 1, CHECK(t.flags == 0xff)},
    {"thingflags", "0x1g", G, NONE, 0, CHECK(t.flags == 0)},
    {"thingflags", "100000000", G, NONE, 0, CHECK(t.flags == 0)},
    {"timer", "0.0015", G, NONE, 1, CHECK(t.lifetimeMs == 1)},
    {"timer", "2.5", G, NONE, 1, CHECK(t.lifetimeMs == 2500)},
    {"timer", "-1", G, NONE, 0, CHECK(t.lifetimeMs == 0)},
    {"timer", "1e12", G, NONE, 0, CHECK(t.lifetimeMs == 0)},
    {"light", "0.8", G, NONE, 1, CHECK(Near(t.lightIntensity, 0.8f) && Near(t.curLight, 0.8f) && (t.flags & 1))},
    {"light", "-0.8", G, NONE, 0, CHECK(t.flags == 0)},
    {"attach", "1", G, NONE, 0, CHECK(true)},
    {"soundclass", "step.snd", G, NONE, 1, CHECK(t.soundClass && !strcmp(t.soundClass->name, "step.snd"))},
    {"model3d", "crate.3do", G, NONE, 1,
     CHECK(t.renderObj.type == RENDTHING_MODEL && t.moveSize > 0.0f && t.collideSize == t.moveSize)},
    {"model3d", "dir\\crate.3do", G, NONE, 1, CHECK(t.renderObj.type == RENDTHING_MODEL)}, // the fallback
    {"sprite", "torch.spr", G, NONE, 1, CHECK(t.renderObj.type == RENDTHING_SPRITE)},
    {"surfdrag", "3", G, PHYS, 1, CHECK(Near(t.physics.surfdrag, 3))},
    {"surfdrag", "3", G, NONE, 0, CHECK(t.physics.surfdrag == 0)},
    {"airdrag", "0.5", G, PHYS, 1, CHECK(Near(t.physics.airdrag, 0.5f))},
    {"airdrag", "-0.5", G, PHYS, 0, CHECK(t.physics.airdrag == 0)},
    {"staticdrag", "0.1", G, PHYS, 1, CHECK(Near(t.physics.staticdrag, 0.1f))},
    {"mass", "150", G, PHYS, 1, CHECK(Near(t.physics.mass, 150))},
    {"height", "0.2", G, PHYS, 1, CHECK(Near(t.physics.height, 0.2f))},
    {"physflags", "0x4a4f", G, PHYS, 1, CHECK(t.physics.physflags == 0x4a4f)},
    {"maxrotvel", "200", G, PHYS, 1, CHECK(Near(t.physics.maxrotvel, 200))},
    {"maxvel", "1", G, PHYS, 1, CHECK(Near(t.physics.maxvel, 1))},
    {"vel", "(1/-2/3)", G, PHYS, 1, CHECK(Vec(t.physics.vel, 1, -2, 3))},
    {"vel", "(1/2)", G, PHYS, 0, CHECK(Vec(t.physics.vel, 0, 0, 0))},
    {"vel", "(1/2/3)x", G, PHYS, 0, CHECK(Vec(t.physics.vel, 0, 0, 0))},
    {"angvel", "(0/90/0)", G, PHYS, 1, CHECK(Vec(t.physics.angvel, 0, 90, 0))},
    {"typeflags", "0x20", A, NONE, 1, CHECK(t.actor.typeFlags == 0x20)},
    {"typeflags", "zz", A, NONE, 0, CHECK(t.actor.typeFlags == 0)},
    {"typeflags", "zz", W, NONE, 1, CHECK(t.weapon.typeFlags == 0)}, // weapons take it anyway
    {"typeflags", "0x3", I, NONE, 1, CHECK(t.item.typeFlags == 3)},
    {"typeflags", "0x1", E, NONE, 1, CHECK(t.explosion.typeFlags == 1)},
    {"typeflags", "0x10", PC, NONE, 1, CHECK(t.particle.typeFlags == 0x10)},
    {"typeflags", "0x10", G, NONE, 0, CHECK(t.typeFlags == 0)},
    {"health", "50", A, NONE, 1, CHECK(Near(t.actor.health, 50) && Near(t.actor.maxHealth, 50))},
    {"health", "-5", P, NONE, 0, CHECK(t.actor.health == 0)},
    {"health", "50", I, NONE, 0, CHECK(true)},
    {"maxthrust", "2", P, NONE, 1, CHECK(Near(t.actor.maxThrust, 2))},
    {"maxthrust", "-2", A, NONE, 0, CHECK(t.actor.maxThrust == 0)},
    {"maxthrust", "-2", PC, NONE, 1, CHECK(Near(t.particle.growthSpeed, -2))},
    {"maxrotthrust", "180", A, NONE, 1, CHECK(Near(t.actor.maxRotThrust, 180))},
    {"jumpspeed", "1.5", A, NONE, 1, CHECK(Near(t.actor.jumpSpeed, 1.5f))},
    {"weapon", "guard", A, NONE, 1, CHECK(t.actor.weapon == drevTemplate_LoadByName("guard"))},
    {"weapon2", "none", A, NONE, 1, CHECK(t.actor.weapon2 == nullptr)},
    {"damage", "-4", W, NONE, 1, CHECK(Near(t.weapon.damage, -4))},
    {"damage", "20", E, NONE, 1, CHECK(Near(t.explosion.damage, 20) && t.explosion.typeFlags == 6)},
    {"mindamage", "1", W, NONE, 1, CHECK(Near(t.weapon.minDamage, 1))},
    {"damageclass", "0x4", W, NONE, 1, CHECK(t.weapon.damageClass == 4)},
    {"damageclass", "0x2", E, NONE, 1, CHECK(t.explosion.damageClass == 2)},
    {"explode", "guard", W, NONE, 1, CHECK(t.weapon.explode == drevTemplate_LoadByName("guard"))},
    {"explode", "guard", P, NONE, 1, CHECK(t.actor.explode == drevTemplate_LoadByName("guard"))},
    {"numframes", "3", G, PATH, 1, CHECK(t.path.capacity == 3 && t.path.aFrames && t.path.numFrames == 0)},
    {"numframes", "0", G, PATH, 0, CHECK(t.path.aFrames == nullptr)},
    {"frame", "(1/2/3:0/90/0)", G, PATH, 1, CHECK(t.path.numFrames == 0)}, // no room without numframes
    {"frame", "(1/2/3)", G, PATH, 0, CHECK(true)},
    {"puppet", "walker.pup", G, NONE, 1, CHECK(t.puppetClass && t.renderObj.puppet)},
    {"blasttime", "0.25", E, NONE, 1, CHECK(t.explosion.blastTime == 250 && t.explosion.typeFlags == 2)},
    {"force", "3", E, NONE, 1, CHECK(Near(t.explosion.force, 3) && t.explosion.typeFlags == 2)},
    {"force", "3", W, NONE, 1, CHECK(Near(t.weapon.force, 3))},
    {"maxlight", "0.7", E, NONE, 1, CHECK(Near(t.explosion.maxLight, 0.7f) && t.explosion.typeFlags == 0x10)},
    {"range", "2", E, NONE, 1, CHECK(Near(t.explosion.range, 2) && t.explosion.typeFlags == 2)},
    {"range", "9", W, NONE, 1, CHECK(Near(t.weapon.range, 9))},
    {"range", "0.3", PC, NONE, 1, CHECK(Near(t.particle.range, 0.3f))},
    {"flashrgb", "(10/-20/30)", E, NONE, 1, CHECK(t.explosion.flashRGB[1] == -20 && t.explosion.flashRGB[2] == 30)},
    {"flashrgb", "(10/20/3.5)", E, NONE, 0, CHECK(t.explosion.flashRGB[0] == 0)},
    {"aiclass", "guard.ai", G, NONE, 1, CHECK(t.controlType == 2 && t.aiClass == (drevAIClassRec*)&gCog)},
    {"cog", "door.cog", G, NONE, 1, CHECK(t.classCog == &gCog && (t.flags & DREVTHING_HAS_SCRIPTS))},
    {"respawn", "30", I, NONE, 1, CHECK(Near(t.item.respawn, 30))},
    {"respawnfactor", "2", I, NONE, 1, CHECK(Near(t.item.respawnFactor, 2))},
    {"material", "wall.mat", PC, NONE, 1, CHECK(t.particle.material != nullptr)},
    {"rate", "4", W, NONE, 1, CHECK(Near(t.weapon.rate, 4))},
    {"rate", "5", PC, NONE, 1, CHECK(Near(t.particle.rate, 5))},
    {"count", "64", PC, NONE, 1, CHECK(t.particle.count == 64)},
    {"count", "6.4", PC, NONE, 0, CHECK(t.particle.count == 0)},
    {"count", "4096", PC, NONE, 1, CHECK(t.particle.count == 4096)},
    {"count", "4097", PC, NONE, 0, CHECK(t.particle.count == 0)},
    {"count", "1120403456", PC, NONE, 0, CHECK(t.particle.count == 0)},
    {"count", "-1", PC, NONE, 0, CHECK(t.particle.count == 0)},
    {"elementsize", "0.1", W, NONE, 1, CHECK(Near(t.weapon.elementSize, 0.1f))},
    {"elementsize", "0.2", PC, NONE, 1, CHECK(Near(t.particle.elementSize, 0.2f))},
    {"particle", "smoke.par", G, NONE, 1, CHECK(t.renderObj.type == RENDTHING_PARTICLES)},
    {"maxhealth", "120", A, NONE, 1, CHECK(Near(t.actor.maxHealth, 120))},
    {"movesize", "0.3", G, NONE, 1, CHECK(Near(t.moveSize, 0.3f))},
    {"movesize", "0.3", A, NONE, 1, CHECK(t.moveSize == 0.0f)}, // taken without effect
    {"orientspeed", "1", G, PHYS, 1, CHECK(Near(t.physics.orientspeed, 1))},
    {"buoyancy", "-0.5", G, PHYS, 1, CHECK(Near(t.physics.buoyancy, -0.5f))},
    {"eyeoffset", "(0/0/0.05)", A, NONE, 1, CHECK(Vec(t.actor.eyeOffset, 0, 0, 0.05f))},
    {"minheadpitch", "-80", A, NONE, 1, CHECK(Near(t.actor.minHeadPitch, -80))},
    {"maxheadpitch", "80", P, NONE, 1, CHECK(Near(t.actor.maxHeadPitch, 80))},
    {"fireoffset", "(0.1/0/0)", A, NONE, 1, CHECK(Vec(t.actor.fireOffset, 0.1f, 0, 0))},
    {"lightoffset", "(0/0.1/0)", A, NONE, 1, CHECK(Vec(t.actor.lightOffset, 0, 0.1f, 0) && (t.flags & 1))},
    {"lightintensity", "0.4", A, NONE, 1, CHECK(Near(t.actor.lightIntensity, 0.4f) && (t.flags & 1))},
    {"points", "5", A, NONE, 0, CHECK(true)},
    {"debris", "guard", E, NONE, 1, CHECK(t.explosion.aDebris[0] == drevTemplate_LoadByName("guard"))},
    {"creatething", "door", G, NONE, 1, CHECK(t.createThing == drevTemplate_LoadByName("door"))},
    {"trailthing", "door", W, NONE, 1, CHECK(t.weapon.trail == drevTemplate_LoadByName("door"))},
    {"trailcylradius", "0.2", W, NONE, 1, CHECK(Near(t.weapon.trailCylRadius, 0.2f))},
    {"trailrandangle", "15", W, NONE, 1, CHECK(Near(t.weapon.trailRandAngle, 15))},
    {"minsize", "0.1", PC, NONE, 1, CHECK(Near(t.particle.minSize, 0.1f))},
    {"pitchrange", "30", PC, NONE, 1, CHECK(Near(t.particle.pitchRange, 30))},
    {"yawrange", "60", PC, NONE, 1, CHECK(Near(t.particle.yawRange, 60))},
    {"error", "0.5", A, NONE, 1, CHECK(Near(t.actor.deflectError, 0.5f))},
    {"fov", "0.7", A, NONE, 1, CHECK(Near(t.actor.deflectCone, 0.7f))},
    {"chance", "0.1", P, NONE, 1, CHECK(Near(t.actor.deflectChance, 0.1f))},
    {"orient", "(0/90/0)", G, NONE, 1, CHECK(Vec(t.orient.look, -1, 0, 0))},
    {"orient", "(0/90)", G, NONE, 0, CHECK(Vec(t.orient.look, 0, 1, 0))},
    {"fleshhit", "guard", W, NONE, 1, CHECK(t.weapon.fleshHit == drevTemplate_LoadByName("guard"))},
    {"unknownkey", "1", G, NONE, 0, CHECK(true)},
};

// Each row runs on a fresh thing of its type and move type; the table also pins limits, such as
// timer 0.0015 giving 1 ms while 1e12 is refused, count taking 4096 but not 4097, and thingflags
// refusing nine hex digits.
TEST_F(ParamTest, EveryParameterByTypeSignHexAndVector)
{
    // The "soundclass" row needs a file to read; this one holds a single line.
    genText_MemPut("misc\\snd\\step.snd", "jump none\n");
    // The unary plus turns each captureless lambda into a plain function pointer for the hook.
    Spy(&drevPuppet_calls.loadClass, +[](const char*) { return (drevPuppetClass*)&gCog; });
    Spy(&drevAIClass_calls.load, +[](const char*) { return (drevAIClassRec*)&gCog; });
    Spy(&drevCog_calls.createFromScript, +[](const char*) { return &gCog; });
    Spy(&drevParticle_calls.load, +[](const char*) { return &gCloud; });
    // Ids count from 1, so the array has one slot past DREVTHING_NUM_PARAMS.
    bool seen[DREVTHING_NUM_PARAMS + 1] = {};
    for (const Row& row : kRows) {
        drevThingRec t = Fresh(row.type);
        t.moveType = row.move;
        std::string key = row.key, value = row.value;
        // The token points into writable copies of the row's strings.
        stdTextFileArg token{key.data(), value.data()};
        ClearLog();
        // A refused row is also checked afterwards, proving the thing still holds the fresh value.
        EXPECT_EQ(drevThing_ParseParam(&token, &t), row.taken) << row.key << "=" << row.value;
        EXPECT_TRUE(row.check(t)) << row.key << "=" << row.value;
        // Marking each key's id lets the loop after check that the table has a row for every
        // parameter.
        seen[drevThing_GetParamId(row.key)] = true;
        // Releases whatever the row made the thing own, such as path frames, before the next fresh
        // thing.
        drevThing_FreeOwnedParts(&t);
    }
    // A parameter added without a row fails here, named by its entry in drevThing_aParamNames.
    for (int id = 1; id <= DREVTHING_NUM_PARAMS; id++)
        EXPECT_TRUE(seen[id]) << drevThing_aParamNames[id - 1];
    // Only the "cog" row marks the object it got: the AI class and puppet rows receive the same
    // object but must add no flags to it.
    EXPECT_EQ(gCog.flags, (uint32_t)(DREVCOG_FLAG_CLASS | DREVCOG_FLAG_LOCAL));
}

TEST_F(ParamTest, MalformedValuesAreLoggedAndChangeNothing)
{
    drevThingRec t = Fresh(DREVTHING_ACTOR);
    // The health set beforehand must survive the refused value.
    t.actor.health = 7.0f;
    std::string key = "health", value = "-1";
    stdTextFileArg token{key.data(), value.data()};
    ClearLog();
    EXPECT_EQ(drevThing_ParseParam(&token, &t), 0);
    EXPECT_FLOAT_EQ(t.actor.health, 7.0f);
    EXPECT_TRUE(Logged("Bad value '-1' for parameter 'health'"));
    // A model that does not load is reported with the reader's line.
    drevWorldRec* saved = drevWorld_pLoading;
    // The loading world is cleared for this one parse and put back right after, so the fixture's
    // level stays in place.
    drevWorld_pLoading = nullptr;
    key = "model3d";
    value = "nosuch.3do";
    stdTextFileArg model{key.data(), value.data()};
    EXPECT_EQ(drevThing_ParseParam(&model, &t), 0);
    drevWorld_pLoading = saved;
    EXPECT_TRUE(Logged("Could not load model 'nosuch.3do' specified on line"));
}

TEST_F(ParamTest, HealthRaisesMaxHealthOnlyAbove)
{
    // With maxHealth at 100, a health of 50 leaves it at 100, while 150 lifts it to 150.
    drevThingRec t = Fresh(DREVTHING_ACTOR);
    t.actor.maxHealth = 100.0f;
    std::string key = "health", fifty = "50", more = "150";
    stdTextFileArg a{key.data(), fifty.data()}, b{key.data(), more.data()};
    drevThing_ParseParam(&a, &t);
    EXPECT_FLOAT_EQ(t.actor.maxHealth, 100.0f);
    drevThing_ParseParam(&b, &t);
    EXPECT_FLOAT_EQ(t.actor.maxHealth, 150.0f);
}

// ---- Templates ---------------------------------------------------------------------

TEST_F(ParamTest, TheDemoLevelPlacesItsThings)
{
    // Guard is the template at index 6 of the demo level's 8.
    ASSERT_EQ(level->numTemplates, 8);
    const drevThingRec* guard = drevTemplate_LoadByName("guard");
    ASSERT_NE(guard, nullptr);
    // Inherited from "_actor", overridden by its own parameters.
    EXPECT_EQ(guard->type, DREVTHING_ACTOR);
    EXPECT_EQ(guard->controlType, DREVTHING_CONTROL_AI);
    EXPECT_FLOAT_EQ(guard->physics.mass, 120.0f);
    EXPECT_FLOAT_EQ(guard->actor.health, 60.0f);
    EXPECT_FLOAT_EQ(guard->actor.maxHealth, 60.0f);
    EXPECT_EQ(guard->templateThing, drevTemplate_LoadByName("_actor"));
    EXPECT_EQ(guard->renderObj.type, RENDTHING_MODEL);
    EXPECT_EQ(guard->index, 6);
    EXPECT_EQ(drevTemplate_GetByIndex(6), guard);
    EXPECT_EQ(drevTemplate_GetByIndex(0), nullptr); // never the first
    EXPECT_EQ(drevTemplate_GetByIndex(8), nullptr);
    // With the static bit set the index names the static set, which holds no template 6 here.
    EXPECT_EQ(drevTemplate_GetByIndex(6 | DREVWORLD_STATIC_INDEX), nullptr);
    EXPECT_EQ(drevTemplate_LoadByName("none"), nullptr);

    // Things: the ammo box is for multiplayer games only.
    ASSERT_EQ(level->numThings, 5);
    // Slot 0 holds the start, in sector 0, with netId 0 and serial 1.
    const drevThingRec* start = drevThing_GetByIndex(0);
    ASSERT_NE(start, nullptr);
    EXPECT_STREQ(start->name, "start");
    EXPECT_EQ(start->type, DREVTHING_PLAYER);
    EXPECT_EQ(start->netId, 0u);
    EXPECT_EQ(start->serial, 1u);
    EXPECT_EQ(start->sector, &level->aSectors[0]);
    // Slot 2 held the ammo box, which this single-player load filters out.
    EXPECT_EQ(drevThing_GetByIndex(2), nullptr);
    const drevThingRec* door = drevThing_GetByIndex(4);
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->serial, 5u); // the filtered thing took serial 3
    EXPECT_EQ(door->path.numFrames, 2u);
    EXPECT_FLOAT_EQ(door->path.aFrames[1].pos.z, 1.8f);
    // Slot 3's thing stands in sector 1.
    EXPECT_EQ(drevThing_GetByIndex(3)->sector, &level->aSectors[1]);
    EXPECT_EQ(level->lastThing, 4);
    // Slots 0 to 4 are in use except the filtered slot 2, so lastThing is 4 and one slot is free.
    EXPECT_EQ(drevThing_NumFree(), 1);
}

// Live blocks handed out through the hook table while a test counts them.
static int gLiveBlocks;
// The counting hooks forward to these originals, which are put back at the end.
static void* (*gSavedAlloc)(size_t);
static void (*gSavedFree)(void*);

TEST_F(ParamTest, TemplateLinesAndTheirRules)
{
    gLiveBlocks = 0;
    // The hooks are captureless lambdas, so they reach the original allocator only through these
    // globals.
    gSavedAlloc = stdPlatform_pHS->alloc;
    gSavedFree = stdPlatform_pHS->free;
    stdPlatform_pHS->alloc = [](size_t n) {
        void* p = gSavedAlloc(n);
        // Each non-null block handed out adds one and each non-null block freed takes one away, so
        // zero at the end means everything allocated while counting was freed.
        gLiveBlocks += p != nullptr;
        return p;
    };
    stdPlatform_pHS->free = [](void* p) {
        gLiveBlocks -= p != nullptr;
        gSavedFree(p);
    };
    // A new world, separate from the fixture's level, receives every template line of this test.
    drevWorldRec* w = drevWorld_New();
    drevWorld_pLoading = w;
    auto parse = [&](const char* line) {
        // The tokenizer is given a writable copy, kept in a static buffer so it stays alive after
        // the lambda returns, and ParseLine then reads what it split.
        static char buf[512];
        snprintf(buf, sizeof buf, "%s", line);
        stdTextFile_TokenizeString(buf);
        return drevTemplate_ParseLine(w);
    };
    // Room for three templates, each reset and given its slot number as index.
    w->aTemplates = (drevThingRec*)drevWorld_AllocArray(3, sizeof(drevThingRec));
    w->sizeTemplates = 3;
    for (int i = 0; i < 3; i++) {
        drevThing_Reset(&w->aTemplates[i]);
        w->aTemplates[i].index = i;
    }
    // The base takes slot 0.
    drevThingRec* base = parse("_base none type=item size=0.5 light=0.3");
    ASSERT_NE(base, nullptr);
    // A type-0 template is not stored, and nothing can name it.
    ClearLog();
    // Without a type parameter the template has type 0, like the "walker" row of the table.
    EXPECT_EQ(parse("nothing none size=0.5"), nullptr);
    EXPECT_TRUE(Logged("Template 'nothing' on line"));
    EXPECT_EQ(drevTemplate_LoadByName("nothing"), nullptr);
    // Only the base is stored so far.
    EXPECT_EQ(w->numTemplates, 1);
    // Inheritance and override; an unknown base starts from nothing.
    drevThingRec* kid = parse("kid _base size=0.25");
    ASSERT_NE(kid, nullptr);
    // The kid inherits light 0.3 from the base and overrides the size, taking slot 1.
    EXPECT_FLOAT_EQ(kid->lightIntensity, 0.3f);
    EXPECT_FLOAT_EQ(kid->collideSize, 0.25f);
    EXPECT_EQ(kid->index, 1);
    // Starting from nothing, orphan has no type and so is not stored either.
    EXPECT_EQ(parse("orphan nosuchbase size=1"), nullptr);
    // A name already known returns that template, parameters ignored.
    EXPECT_EQ(parse("kid none type=actor"), kid);
    EXPECT_EQ(kid->type, DREVTHING_ITEM);
    // Beyond the capacity: parsed, not stored, and what it loaded given
    // back; what a stored one holds goes with its world.
    EXPECT_NE(parse("third none type=ghost move=path numframes=2 model3d=crate.3do"), nullptr);
    ClearLog();
    // No room is left, so the path frames and model loaded while parsing this line are freed
    // again.
    EXPECT_EQ(parse("fourth none type=ghost move=path numframes=4 model3d=crate.3do"), nullptr);
    EXPECT_TRUE(Logged("No room for template 'fourth': the level's 3 are loaded."));
    // fifth has neither a type nor room, so it is refused either way.
    EXPECT_EQ(parse("fifth none move=path numframes=4"), nullptr);
    EXPECT_EQ(w->numTemplates, 3);
    // The fixture's level becomes the loading world again before w is freed, so nothing keeps
    // pointing at the freed world.
    drevWorld_pLoading = level;
    // drevWorld_Free releases what the stored templates own, and drevWorld_FreeBlock then releases
    // the world itself.
    drevWorld_Free(w);
    drevWorld_FreeBlock(w);
    // The hooks are restored before the count is read, so only the counted stretch is judged.
    stdPlatform_pHS->alloc = gSavedAlloc;
    stdPlatform_pHS->free = gSavedFree;
    EXPECT_EQ(gLiveBlocks, 0); // nothing a template line loaded is left behind
    // With w gone, name lookups see the fixture's level again: kid is unknown and guard is found.
    EXPECT_EQ(drevTemplate_LoadByName("kid"), nullptr);
    EXPECT_NE(drevTemplate_LoadByName("guard"), nullptr);
}

TEST_F(ParamTest, AStaticTemplateWinsOverTheLevelsOfThatName)
{
    // The level is closed first so the static world loads with no level open.
    drevMain_CloseLevel();
    genLevel statics = genLevel_BoxRoom();
    // filler takes static slot 0, so guard lands at static slot 1.
    statics.templates = {"filler none type=ghost", "guard none type=ghost light=0.5"};
    genLevel_MemPut("static.qxl", genLevel_Text(statics));
    ASSERT_EQ(drevMain_LoadStaticWorld("static.qxl"), 1);
    drevWorldRec* w = Load(genLevel_Demo());
    ASSERT_NE(w, nullptr);
    const drevThingRec* guard = drevTemplate_LoadByName("guard");
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(guard->type, DREVTHING_GHOST);
    EXPECT_EQ(guard->index, 1 | DREVWORLD_STATIC_INDEX);
    EXPECT_EQ(drevTemplate_GetByIndex(1 | DREVWORLD_STATIC_INDEX), guard);
    // The demo level has 8 template lines; its own guard is skipped, leaving 7.
    EXPECT_EQ(w->numTemplates, 7); // the level's own "guard" line was ignored
    // The thing in slot 3 is built from guard and so is now a ghost.
    EXPECT_EQ(drevThing_GetByIndex(3)->type, DREVTHING_GHOST);
    // Closing the level leaves the static world: its guard still resolves while the level's door
    // is gone.
    drevMain_CloseLevel();
    EXPECT_EQ(drevTemplate_LoadByName("guard"), guard);
    EXPECT_EQ(drevTemplate_LoadByName("door"), nullptr);
}

// ---- The "things" section -------------------------------------------------------------

genLevel FilterLevel()
{
    // Six things, one per slot, each with one thingflags value that the filter test maps to a
    // difficulty or a game mode.
    genLevel level = genLevel_TwoRooms();
    level.templates = {"box none type=ghost"};
    level.things = {
        {0, "box", "always", {1, 1, 1}, {}, 0, -1, ""},
        {1, "box", "noteasy", {1, 1, 1}, {}, 0, -1, "thingflags=0x1000"},
        {2, "box", "notmedium", {1, 1, 1}, {}, 0, -1, "thingflags=0x2000"},
        {3, "box", "nothard", {1, 1, 1}, {}, 0, -1, "thingflags=0x4000"},
        {4, "box", "multionly", {1, 1, 1}, {}, 0, -1, "thingflags=0x10000"},
        {5, "box", "singleonly", {1, 1, 1}, {}, 0, -1, "thingflags=0x8000"},
    };
    return level;
}

TEST_F(ParamTest, DifficultyAndGameModeFilter)
{
    // Per the expected strings, difficulties 0, 1 and 2 drop the things in slots 1, 2 and 3 in
    // turn, single player drops slot 4 and multiplayer drops slot 5.
    struct Case {
        uint32_t difficulty;
        bool bMulti;
        const char* present; // slot k present when present[k] == '1'
    } cases[] = {
        {0, false, "101101"}, {1, false, "110101"}, {2, false, "111001"},
        {0, true, "101110"},  {1, true, "110110"},
    };
    for (const Case& c : cases) {
        // Each case closes the level first, so the next load reads the state set just below.
        drevMain_CloseLevel();
        drevGameState[DREVGAME_DIFFICULTY] = c.difficulty;
        drevGameState[DREVGAME_SESSION] = c.bMulti ? (uint32_t)DREVGAME_MULTIPLAYER : 0u;
        drevWorldRec* w = Load(FilterLevel(), "filter.qxl");
        ASSERT_NE(w, nullptr);
        std::string got;
        for (int k = 0; k < 6; k++)
            got += drevThing_GetByIndex(k) ? '1' : '0';
        EXPECT_EQ(got, c.present) << c.difficulty << " " << c.bMulti;
    }
    // The session goes back to zero; the difficulty keeps the last case's value.
    drevGameState[DREVGAME_SESSION] = 0;
}

TEST_F(ParamTest, ThingCountsOutOfRangeFailTheLevel)
{
    drevMain_CloseLevel();
    // 640 slots load, while 641 and -5 fail with an "out of range" message.
    for (int count : {641, -5}) {
        genLevel level = FilterLevel();
        level.thingSlots = count;
        ClearLog();
        EXPECT_EQ(Load(level, "count.qxl"), nullptr) << count;
        EXPECT_TRUE(Logged("out of range")) << count;
    }
    genLevel level = FilterLevel();
    level.thingSlots = 640;
    EXPECT_NE(Load(level, "count.qxl"), nullptr);
}

TEST_F(ParamTest, BadThingLinesAreSkipped)
{
    // A bad thing line is logged and skipped while the level still loads.
    drevMain_CloseLevel();
    genLevel level = FilterLevel();
    // With four slots, 4 is the first slot out of range, and sector 2 is past the two rooms.
    level.thingSlots = 4;
    level.things = {
        {0, "box", "ok", {1, 1, 1}, {}, 1, -1, ""},
        {4, "box", "slotbeyond", {1, 1, 1}, {}, 0, -1, ""},
        {1, "box", "nosector", {1, 1, 1}, {}, 2, -1, ""},
        {2, "nobox", "notemplate", {1, 1, 1}, {}, 0, -1, ""},
        {0, "box", "twice", {1, 1, 1}, {}, 0, -1, ""},
    };
    level.extra = "";
    std::string text = genLevel_Text(level);
    // A short line and a negative slot.
    size_t end = text.rfind("end\n");
    // Both lines go before the text's final "end"; the short one has 10 fields and the other a
    // slot of -1.
    text.insert(end, "3: box short 1 1 1 0 0 0 0\n-1: box negative 1 1 1 0 0 0 0 -1\n");
    ClearLog();
    drevWorldRec* w = LoadText(text, "bad.qxl");
    ASSERT_NE(w, nullptr);
    // The first line for slot 0 wins, and the later "twice" line is refused.
    EXPECT_STREQ(drevThing_GetByIndex(0)->name, "ok");
    for (int k = 1; k < 4; k++)
        EXPECT_EQ(drevThing_GetByIndex(k), nullptr) << k;
    // Slots 1 to 3 stay empty, which leaves three of the four slots free.
    EXPECT_EQ(drevThing_NumFree(), 3);
    for (const char* why : {"slot out of range", "sector out of range", "no such template", "slot already placed",
                            "fewer than 11 fields"})
        EXPECT_TRUE(Logged(why)) << why;
}

} // namespace
