// The player's body in the demo's levels: the players' template gives the
// player the figure of the looks a multiplayer character takes, with its
// puppet. In the episode's first level and in the arena the figure stands on
// the floor under the player and is a player's height (its head at the
// eye's height or a little above), whichever look it wears; the puppet's
// blade joint is the figure's right hand.
#include "Engine/drevPuppet.h"
#include "Gameplay/drevInventory.h"
#include "Gameplay/drevPlayer.h"
#include "Main/qxBlade.h"
#include "Render/rendModel.h"
#include "Render/rendPuppet.h"
#include "World/drevModel.h"
#include "World/drevSector.h"
#include "World/drevThing.h"
#include "World/worldTestUtil.h"
#include "genCore.h"
#include "genMultiMenu.h"

#include <algorithm>
#include <cfloat>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

// The figure's lowest and highest point where the thing stands.
struct Extent {
    float bottom = FLT_MAX;
    float top = -FLT_MAX;
};

Extent FigureExtent(drevThingRec* thing)
{
    Extent e;
    rendThing& look = thing->renderObj;
    const rendModel* model = look.type == RENDTHING_MODEL ? look.model : nullptr;
    if (!model || model->numGeosets < 1 || !look.aNodeMatrices)
        return e;
    rendMatrix34 world = thing->orient;
    world.pos = thing->position;
    look.frame = -1; // build the matrices afresh
    rendPuppet_BuildNodeMatrices(&look, &world);
    const rendGeoset& geoset = model->aGeosets[0];
    for (int k = 0; k < model->numNodes; k++) {
        const int m = model->aNodes[k].meshIndex;
        if (m < 0 || m >= geoset.numMeshes)
            continue;
        for (int v = 0; v < geoset.aMeshes[m].numVertices; v++) {
            rendVector3 at;
            rendMatrix_TransformPoint(&at, &geoset.aMeshes[m].aVertices[v], &look.aNodeMatrices[k]);
            e.bottom = std::min(e.bottom, at.z);
            e.top = std::max(e.top, at.z);
        }
    }
    return e;
}

// The floor of the thing's sector: its lowest corner (the demo's floors are flat).
float FloorUnder(const drevThingRec* thing, const drevWorldRec* world)
{
    float floor = FLT_MAX;
    const drevSectorRec* sector = thing->sector;
    for (int i = 0; sector && i < sector->numVertices; i++)
        floor = std::min(floor, world->aVertices[sector->aVertexIdx[i]].z);
    return floor;
}

// The engine (the world tests' fixture) over the demo data's files of
// levels, models, materials, keyframes, puppets and scripts, written once and
// held in memory under the names the engine opens.
struct PlayerBodyTest : EngineFixture {
    static inline std::map<std::string, std::string> files;

    static void SetUpTestSuite()
    {
        namespace fs = std::filesystem;
        const std::string root = genCore_TempDir("body");
        if (root.empty() || !genCore_RunWriters("demo", root))
            return;
        for (const char* folder : {"qxl", "3do", "mat", "misc", "cog"})
            for (const auto& entry : fs::recursive_directory_iterator(root + "/" + folder)) {
                if (!entry.is_regular_file())
                    continue;
                std::string name = fs::relative(entry.path(), root).string();
                std::replace(name.begin(), name.end(), '/', '\\');
                std::ifstream in(entry.path(), std::ios::binary);
                files[name] = std::string(std::istreambuf_iterator<char>(in), {});
            }
        genCore_RemoveTree(root);
    }
    void SetUp() override
    {
        EngineFixture::SetUp();
        ASSERT_FALSE(files.empty()) << "the demo data is written";
        // No items file is read here: no bin keeps the script of an earlier
        // program's static world.
        for (drevBinDef& def : drevInventory_aBinDefs)
            def = drevBinDef{};
        for (const auto& [name, bytes] : files)
            genText_MemPut(name, bytes);
        gFakeTicks = 1000;
    }
    // Opens and starts a level, then lets it run a moment (20 ms frames), so
    // that the player stands where the level puts it.
    static drevThingRec* Start(const char* level)
    {
        if (!drevMain_OpenLevel(level))
            return nullptr;
        drevMain_StartLevel();
        for (int frame = 0; frame < 25; frame++) {
            gFakeTicks += 20;
            drevMain_Tick();
        }
        return drevPlayer_pLocalThing;
    }
};

TEST_F(PlayerBodyTest, ThePlayerStandsOnTheFloorAtAPlayersHeightInTheEpisodeAndTheArena)
{
    for (const char* level : {"demo1.qxl", "arena.qxl"}) {
        SCOPED_TRACE(level);
        drevThingRec* player = Start(level);
        ASSERT_NE(player, nullptr) << (gLog.empty() ? "" : gLog.front());
        ASSERT_EQ(player->renderObj.type, RENDTHING_MODEL) << "the player has a body";
        ASSERT_NE(player->puppetClass, nullptr) << "and a puppet for it";
        EXPECT_EQ(player->puppetClass->joints[QXBLADE_JOINT_FIRST], GENMULTIMENU_HAND_NODE)
            << "the blade is drawn from the right hand";
        const float floor = FloorUnder(player, drevMain_pCurrentWorld);
        const float eye = player->position.z + player->actor.eyeOffset.z;
        // Every look a character may take wears the same figure.
        for (const char* look : {"ky.3do", "kz.3do", "kw.3do", "kv.3do", "ku.3do"}) {
            SCOPED_TRACE(look);
            rendModel* model = drevModel_Load(look, 0);
            ASSERT_NE(model, nullptr);
            drevThing_SetModel(player, model);
            const Extent e = FigureExtent(player);
            EXPECT_NEAR(e.bottom, floor, 0.01f) << "the feet are on the floor";
            EXPECT_GE(e.top, eye) << "the head reaches the eye";
            EXPECT_LE(e.top, eye + 0.1f) << "and is a player's, not a giant's";
        }
        drevMain_CloseLevel();
    }
}

} // namespace
