// A level's scripts through the whole engine: the level file names them, the
// loader compiles and instantiates them, opening the level binds and links
// them and sends "loading", starting it sends "startup", and closing the
// level ends and frees it all.
#include "Cog/drevCog.h"
#include "Cog/drevCogParse.h"
#include "World/drevTemplate.h"
#include "World/drevThing.h"
#include "World/worldTestUtil.h"

namespace {

const char* kCounter =
    "symbols\n"
    "message loading\nmessage startup\nmessage pulse\n"
    "thing target\n"
    "flex step=1.0\n"
    "template kind=crate\n"
    "end\n"
    "code\n"
    "loading: global1 = global1 + step; return;\n"
    "startup: global2 = target; global3 = kind; return;\n"
    "end\n";

struct CogEngine : EngineFixture {
    float Global(const char* name)
    {
        return drevCogParse_FindSymbol(drevCog_pSymbolTable, name)->value.flex;
    }
};

TEST_F(CogEngine, ALevelsScriptsLoadBindRunAndEnd)
{
    genText_MemPut("cog\\counter.cog", kCounter);
    genLevel level = genLevel_FewThings(4);
    level.templates = {"crate none type=item collide=1"};
    level.things = {{2, "crate", "box", {1.0f, 1.0f, 0.5f}, {0.0f, 0.0f, 0.0f}, 0, -1, ""}};
    level.extra = "section: cogscripts\nworld scripts 2\n0 counter.cog\nend\n"
                  "section: cogs\nworld cogs 4\n0 counter.cog 2 0.5\n1 counter.cog 3\nend\n";
    drevWorldRec* world = Load(level);
    ASSERT_NE(world, nullptr) << (gLog.empty() ? "" : gLog.back());
    ASSERT_EQ(world->numCogs, 2);
    EXPECT_EQ(world->numScripts, 1);
    EXPECT_FLOAT_EQ(Global("global1"), 1.5f); // both cogs heard "loading"
    EXPECT_EQ(drevCog_bLevelStarted, 1);
    // Cog 0 names thing 2, the level's crate; cog 1 names the empty slot 3.
    ASSERT_EQ(drevCog_numThingLinks, 1u);
    EXPECT_EQ(drevCog_aThingLinks[0].thing, &world->aThings[2]);
    EXPECT_EQ(drevCog_aThingLinks[0].cog, &world->aCogs[0]);
    drevMain_StartLevel();
    EXPECT_EQ(drevCogParse_FindSymbol(drevCog_pSymbolTable, "global2")->value.intValue, 3);
    drevThingRec* crate = drevTemplate_LoadByName("crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(drevCogParse_FindSymbol(drevCog_pSymbolTable, "global3")->value.intValue, crate->index);
    drevMain_CloseLevel();
    EXPECT_EQ(drevCog_bLevelStarted, 0);
    EXPECT_EQ(drevCog_numThingLinks, 0u);
}

// A script asking for a model that cannot be read gets -1, never the
// default model in its place.
TEST_F(CogEngine, LoadModelGivesMinusOneForAModelThatCannotBeRead)
{
    genText_MemPut("cog\\models.cog", "symbols\nmessage loading\nend\ncode\n"
                                      "loading: global4 = loadmodel(\"nothere.3do\"); "
                                      "global5 = loadmodel(\"crate.3do\"); return;\nend\n");
    genLevel level = genLevel_BoxRoom();
    level.models = {"crate.3do"};
    level.extra = "section: cogscripts\nworld scripts 1\n0 models.cog\nend\n"
                  "section: cogs\nworld cogs 1\n0 models.cog\nend\n";
    drevWorldRec* world = Load(level);
    ASSERT_NE(world, nullptr) << (gLog.empty() ? "" : gLog.back());
    EXPECT_EQ(drevCogParse_FindSymbol(drevCog_pSymbolTable, "global4")->value.intValue, -1);
    EXPECT_EQ(drevCogParse_FindSymbol(drevCog_pSymbolTable, "global5")->value.intValue, 0);
    EXPECT_EQ(world->numModels, 1) << "the default model was not loaded in its place";
}

} // namespace
