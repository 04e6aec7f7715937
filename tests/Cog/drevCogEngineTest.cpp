// A level's scripts through the whole engine: the level file names them, the
// loader compiles and instantiates them, opening the level binds and links
// them and sends "loading", starting it sends "startup", and closing the
// level ends and frees it all.
#include "Cog/drevCog.h"
#include "Cog/drevCogParse.h"
#include "World/worldTestUtil.h"

namespace {

const char* kCounter =
    "symbols\n"
    "message loading\nmessage startup\nmessage pulse\n"
    "thing target\n"
    "flex step=1.0\n"
    "end\n"
    "code\n"
    "loading: global1 = global1 + step; return;\n"
    "startup: global2 = target; return;\n"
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
    level.extra = "section: cogscripts\nworld scripts 2\n0 counter.cog\nend\n"
                  "section: cogs\nworld cogs 4\n0 counter.cog 2 0.5\n1 counter.cog 3\nend\n";
    drevWorldRec* world = Load(level);
    ASSERT_NE(world, nullptr) << (gLog.empty() ? "" : gLog.back());
    ASSERT_EQ(world->numCogs, 2);
    EXPECT_EQ(world->numScripts, 1);
    EXPECT_FLOAT_EQ(Global("global1"), 1.5f); // both cogs heard "loading"
    EXPECT_EQ(drevCog_bLevelStarted, 1);
    drevMain_StartLevel();
    EXPECT_EQ(drevCogParse_FindSymbol(drevCog_pSymbolTable, "global2")->value.intValue, 3);
    drevMain_CloseLevel();
    EXPECT_EQ(drevCog_bLevelStarted, 0);
    EXPECT_EQ(drevCog_numThingLinks, 0u);
}

} // namespace
