// The model, material and sprite registries, the engine string table and
// the "archlighting" section.
#include "Engine/drevMain.h"
#include "Render/rendMaterial.h"
#include "Render/rendModel.h"
#include "Render/rendSprite.h"
#include "World/drevArchLighting.h"
#include "World/drevMaterial.h"
#include "World/drevModel.h"
#include "World/drevSprite.h"
#include "World/drevStrings.h"
#include "World/drevSurface.h"
#include "World/worldTestUtil.h"
#include "genRender.h"

#include <string>

namespace {

using RegistryTest = EngineFixture;

// Turns a generated byte buffer into a string so genText_MemPut can store binary materials next to
// text files.
std::string Bytes(const genBytes& b) { return std::string(b.begin(), b.end()); }

TEST_F(RegistryTest, SameModelNameGivesTheSameRecord)
{
    genLevel level = genLevel_BoxRoom();
    // One name is repeated and one has no file, so both the lookup by name and the fallback are
    // exercised.
    level.models = {"crate.3do", "crate.3do", "missing.3do"};
    drevWorldRec* world = Load(level);
    ASSERT_NE(world, nullptr) << (gLog.empty() ? "" : gLog.front());
    // The capacity is the three section lines plus 16 spare slots, even though only two records
    // are made.
    EXPECT_EQ(world->sizeModels, 3 + 16);
    ASSERT_EQ(world->numModels, 2); // crate and the fallback
    // A name that is already loaded returns its existing record; here that is the first slot with
    // index 0.
    rendModel* crate = drevModel_Load("crate.3do", 0);
    EXPECT_EQ(crate, &world->aModels[0]);
    EXPECT_STREQ(crate->name, "crate.3do");
    EXPECT_EQ(crate->index, 0);
    // A missing model is the fallback, the same record every time.
    rendModel* missing = drevModel_Load("missing.3do", 0);
    EXPECT_EQ(missing, &world->aModels[1]);
    EXPECT_STREQ(missing->name, "dflt.3do");
    EXPECT_EQ(drevModel_Load("missing.3do", 0), missing);
    // With 1 as the second argument, the missing name gives nullptr instead of the fallback, and
    // no record is added.
    EXPECT_EQ(drevModel_Load("missing.3do", 1), nullptr);
    EXPECT_EQ(world->numModels, 2);
    EXPECT_EQ(drevModel_GetByIndex(1), missing);
    // Indexes at or past numModels, and the static index, give nullptr.
    EXPECT_EQ(drevModel_GetByIndex(2), nullptr);
    EXPECT_EQ(drevModel_GetByIndex(DREVWORLD_STATIC_INDEX), nullptr);
    // The models' materials came through the material registry.
    EXPECT_EQ(crate->apMaterials[0], drevMaterial_Load("wall.mat", 0, 0));
}

TEST_F(RegistryTest, ModelCapacityIsTheSectionCountPlus16)
{
    // Files m0 to m26 exist, one more than the array can hold.
    for (int i = 0; i < 27; i++)
        genText_MemPut("3do\\m" + std::to_string(i) + ".3do", genModel_Text(genModel_Cube("wall.mat", 0.5f)));
    genLevel level = genLevel_BoxRoom();
    for (int i = 0; i < 10; i++)
        level.models.push_back("m" + std::to_string(i) + ".3do");
    drevWorldRec* world = Load(level);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->numModels, 10);
    // Ten from the section plus 16 spare gives 26 slots, so m10 to m25 fill them exactly.
    for (int i = 10; i < 26; i++)
        EXPECT_NE(drevModel_Load(("m" + std::to_string(i) + ".3do").c_str(), 0), nullptr) << i;
    // The array is full, so a new name fails even though its file exists, while the already-loaded
    // m3 is still found.
    EXPECT_EQ(drevModel_Load("m26.3do", 0), nullptr);
    EXPECT_NE(drevModel_Load("m3.3do", 0), nullptr);
    EXPECT_EQ(world->numModels, 26);
}

// A negative count down to -16 is a capacity too; a capacity of 0 succeeds
// without an array and loads no model.
TEST_F(RegistryTest, AModelsCountDownToMinus16GivesItsCapacity)
{
    genLevel level = genLevel_BoxRoom();
    level.models = {"crate.3do"};
    const std::string text = genLevel_Text(level);
    struct Case {
        int count;
        bool loads;
        int capacity;
    };
    // The capacity is count + 16: -15 gives 1, -16 gives 0, and -17 makes the level fail to load.
    for (const Case& c : {Case{-16, true, 0}, Case{-15, true, 1}, Case{-17, false, 0}}) {
        SCOPED_TRACE(c.count);
        std::string changed = text;
        // 14 is the length of "world models 1", the header written for the one-model list.
        changed.replace(changed.find("world models 1"), 14, "world models " + std::to_string(c.count));
        drevWorldRec* world = LoadText(changed);
        ASSERT_EQ(world != nullptr, c.loads) << (gLog.empty() ? "" : gLog.front());
        if (!world)
            continue;
        EXPECT_EQ(world->sizeModels, c.capacity);
        EXPECT_EQ(world->aModels != nullptr, c.capacity > 0);
        // With capacity 0 the crate line is not loaded at all.
        EXPECT_EQ(world->numModels, c.capacity > 0 ? 1 : 0);
        // Each case closes its level so the next one opens from scratch.
        drevMain_CloseLevel();
    }
}

TEST_F(RegistryTest, MaterialFoldersAreSearchedInOrder)
{
    genText_MemPut("3do\\mat\\deep.mat", Bytes(genMaterial_Build(genMaterial_Solid({1}))));
    genText_MemPut("3do\\mat\\both.mat", Bytes(genMaterial_Build(genMaterial_Solid({1}))));
    // both.mat exists in two folders with different content, so the type seen tells which folder
    // was read.
    genText_MemPut("mat\\both.mat", Bytes(genMaterial_Build(genMaterial_Textured(8, 8, 1, false))));
    genLevel level = genLevel_BoxRoom();
    level.materials = {"wall.mat", "deep.mat", "both.mat", "gone.mat", "wall.mat"};
    drevWorldRec* world = Load(level);
    ASSERT_NE(world, nullptr) << (gLog.empty() ? "" : gLog.front());
    rendMaterial* deep = drevMaterial_Load("deep.mat", 0, 0);
    rendMaterial* both = drevMaterial_Load("both.mat", 0, 0);
    ASSERT_NE(deep, nullptr);
    ASSERT_NE(both, nullptr);
    EXPECT_FALSE(deep->type & RENDMATERIAL_TEXTURED);
    // The textured copy from "mat\" wins over the solid one in "3do\mat\", while deep.mat, found
    // only in "3do\mat\", still loads.
    EXPECT_TRUE(both->type & RENDMATERIAL_TEXTURED);
    // The missing name fell back to "dflt.mat"; a repeated name is no new record.
    EXPECT_EQ(drevMaterial_Load("gone.mat", 0, 0), drevMaterial_Load("dflt.mat", 0, 0));
    // wall, deep, both and the dflt fallback make four records; gone.mat and the second wall.mat
    // add none.
    EXPECT_EQ(world->numMaterials, 4);
    // Five section lines plus 256 spare slots.
    EXPECT_EQ(world->sizeMaterials, 5 + 256);
    // Each record's index matches its slot in the array.
    for (int i = 0; i < world->numMaterials; i++)
        EXPECT_EQ(drevMaterial_GetByIndex(i)->index, i);
}

TEST_F(RegistryTest, MaterialsSectionFailsWhenNothingLoads)
{
    genLevel level = genLevel_BoxRoom();
    level.materials = {"gone.mat"};
    genLevel_MemPut("test.qxl", genLevel_Text(level));
    // The fallback itself cannot be read, so nothing loads and opening the level fails.
    genText_MemPut("mat\\dflt.mat", "not a material");
    ASSERT_EQ(drevMain_OpenLevel("test.qxl"), 0);
}

// The surfaces index the section's lines; the lines may repeat names or
// name the static world's materials, but never run past the table.
TEST_F(RegistryTest, MaterialTableNeverOverflows)
{
    genLevel level = genLevel_BoxRoom();
    level.materialsCount = 0; // room for 256 lines
    level.materials.assign(256, "wall.mat");
    drevWorldRec* world = Load(level);
    ASSERT_NE(world, nullptr) << (gLog.empty() ? "" : gLog.front());
    // 256 lines naming the same file share one record.
    EXPECT_EQ(world->numMaterials, 1);
    drevMain_CloseLevel();

    level.materials.push_back("wall.mat"); // the 257th line
    ClearLog();
    // The 257th line fails the whole load and logs the message checked next.
    EXPECT_EQ(Load(level), nullptr);
    EXPECT_TRUE(Logged("More materials than the 256 the section has room for"));

    // Names the static world holds take no room in the level's array.
    genLevel_MemPut("static.qxl", genLevel_Text(genLevel_BoxRoom()));
    ASSERT_EQ(drevMain_LoadStaticWorld("static.qxl"), 1);
    level.materials.assign(3, "wall.mat");
    level.materialsCount = -1;
    world = Load(level);
    ASSERT_NE(world, nullptr);
    // All three lines resolve to the static world's record, so the level's own array stays empty
    // and the surface points into the static world.
    EXPECT_EQ(world->numMaterials, 0);
    EXPECT_EQ(world->aSurfaces[0].face.material, &drevMain_pStaticWorld->aMaterials[0]);
}

TEST_F(RegistryTest, SpritesLoadAndFallBack)
{
    genLevel level = genLevel_BoxRoom();
    level.sprites = {"torch.spr", "nothere.spr", "torch.spr"};
    drevWorldRec* world = Load(level);
    ASSERT_NE(world, nullptr) << (gLog.empty() ? "" : gLog.front());
    // torch.spr once and the default.spr fallback; the repeated name adds nothing.
    ASSERT_EQ(world->numSprites, 2);
    rendSprite* torch = drevSprite_Load("torch.spr");
    EXPECT_EQ(torch, &world->aSprites[0]);
    EXPECT_EQ(torch->type, 2);
    EXPECT_FLOAT_EQ(torch->width, 0.25f);
    EXPECT_FLOAT_EQ(torch->height, 0.5f);
    EXPECT_FLOAT_EQ(torch->offset.z, 0.1f);
    // The sprite's material is shared with the material registry, not loaded as a separate copy.
    EXPECT_EQ(torch->face.material, drevMaterial_Load("wall.mat", 0, 0));
    EXPECT_EQ(drevSprite_Load("nothere.spr"), &world->aSprites[1]);
    EXPECT_STREQ(world->aSprites[1].name, "default.spr");
    // Room for the section's three: one more, then a full array gives
    // nothing for a new name while known ones are found.
    genText_MemPut("misc\\spr\\late.spr", "wall.mat 0 1 1 4 0 0 0 0 0 0\n");
    genText_MemPut("misc\\spr\\later.spr", "wall.mat 0 1 1 4 0 0 0 0 0 0\n");
    // Capacity equals the three section lines: two are used, late.spr takes the third, and
    // later.spr finds no room.
    EXPECT_EQ(drevSprite_Load("late.spr"), &world->aSprites[2]);
    EXPECT_EQ(drevSprite_Load("later.spr"), nullptr);
    EXPECT_EQ(drevSprite_Load("torch.spr"), torch);
}

TEST_F(RegistryTest, BadSpriteFilesFailTheSection)
{
    const char* bad[] = {
        "wall.mat 0 0 1 4 0 0 0 0 0 0\n",  // width 0
        "wall.mat 0 1 -1 4 0 0 0 0 0 0\n", // height negative
        "wall.mat 3 1 1 4 0 0 0 0 0 0\n",  // type 3
        "wall.mat 0 1 1 4 0 0 0 0 0\n",    // ten tokens
    };
    // Each bad file must fail the whole level and log both the section error and the sprite's own
    // refusal.
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        genText_MemPut("misc\\spr\\bad.spr", text);
        genLevel level = genLevel_BoxRoom();
        level.sprites = {"bad.spr"};
        ClearLog();
        EXPECT_EQ(Load(level), nullptr);
        EXPECT_TRUE(Logged("Parse error while reading sprites, line"));
        EXPECT_TRUE(Logged("Sprite 'misc\\spr\\bad.spr' refused: line 1 is not what the format expects."));
    }
}

TEST_F(RegistryTest, StringTableGivesTextsOrTheKey)
{
    genText_MemPut("misc\\drevStrings.uni", genText_StrTable({{"ERR_X", 0, "Text of x"}}));
    // Shutting down first makes Startup read the table just stored rather than keep an earlier
    // one.
    drevStrings_Shutdown();
    ASSERT_EQ(drevStrings_Startup(), 1);
    EXPECT_EQ(std::u16string(drevStrings_Get("ERR_X")), u"Text of x");
    // A key not in the table is returned as its own text.
    EXPECT_EQ(std::u16string(drevStrings_Get("ERR_MISSING")), u"ERR_MISSING");
    drevStrings_Shutdown();
    // With no table file, Startup still reports success and every key maps to itself.
    genText_MemClear();
    EXPECT_EQ(drevStrings_Startup(), 1); // no file: still started
    EXPECT_EQ(std::u16string(drevStrings_Get("ERR_X")), u"ERR_X");
}

TEST_F(RegistryTest, ArchLightingObjectsAndMeshes)
{
    genLevel level = genLevel_BoxRoom();
    level.bArchLighting = true;
    genLevelArchObject first;
    // The first object has a two-vertex mesh and an empty one; as checked below, each vertex's
    // first value is intensity, the third green and the fourth blue.
    first.meshes = {{true, {{1.0f, 0.5f, 0.25f, 0.125f}, {0.1f, 0.2f, 0.3f, 0.4f}}}, {false, {}}};
    genLevelArchObject noLabel;
    // An object without a label line loads with zero meshes.
    noLabel.bLabel = false;
    genLevelArchObject last;
    last.meshes = {{true, {{0.75f, 0.0f, 0.0f, 1.0f}}}};
    level.archObjects = {first, noLabel, last};
    drevWorldRec* world = Load(level);
    ASSERT_NE(world, nullptr) << (gLog.empty() ? "" : gLog.front());
    ASSERT_EQ(world->numArchObjects, 3);
    const drevArchLightingObject* o = world->aArchObjects;
    ASSERT_EQ(o[0].numMeshes, 2);
    EXPECT_EQ(o[0].aMeshes[0].numVertices, 2);
    EXPECT_FLOAT_EQ(o[0].aMeshes[0].aGreen[0], 0.25f);
    EXPECT_FLOAT_EQ(o[0].aMeshes[0].aBlue[1], 0.4f);
    EXPECT_EQ(o[0].aMeshes[1].numVertices, 0);
    EXPECT_EQ(o[1].numMeshes, 0);
    ASSERT_EQ(o[2].numMeshes, 1);
    EXPECT_FLOAT_EQ(o[2].aMeshes[0].aIntensity[0], 0.75f);

    std::string text = genLevel_Text(level);
    // Each swap breaks one header: a wrong keyword, a negative object count, a huge mesh count or
    // a huge vertex count; each must make the load fail.
    for (auto [from, to] : {std::pair<std::string, std::string>{"num archobjects 3", "num objects 3"},
                            {"num archobjects 3", "num archobjects -3"},
                            {"nummeshes: 2", "nummeshes: 100000"},
                            {"numvertices: 2", "numvertices: 99999999"}}) {
        SCOPED_TRACE(to);
        // Closes the level loaded before, so every broken text is loaded on its own.
        drevMain_CloseLevel();
        std::string broken = text;
        broken.replace(broken.find(from), from.size(), to);
        EXPECT_EQ(LoadText(broken), nullptr);
    }
}

} // namespace
