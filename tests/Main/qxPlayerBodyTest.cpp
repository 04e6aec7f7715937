// The player's body in the demo's levels: the players' template gives the
// player the figure of the looks a multiplayer character takes, with its
// puppet. In the episode's first level and in the arena the figure stands on
// the floor under the player and is a player's height (its head at the
// eye's height or a little above), whichever look it wears; the puppet's
// blade joint is the figure's right hand. A player cut down falls and lies
// on the floor for as long as it is dead, whichever look it wears, and so
// does another machine's player on this machine when its death message comes;
// through the death view the body cannot pass for a standing figure,
// whichever way the player faced.
#include "Engine/drevActor.h"
#include "Engine/drevCamera.h"
#include "Engine/drevPuppet.h"
#include "Engine/drevState.h"
#include "Gameplay/drevInventory.h"
#include "Gameplay/drevPlayer.h"
#include "General/stdByteIO.h"
#include "Main/qxBlade.h"
#include "Net/drevNetMsgIds.h"
#include "Net/netTestUtil.h"
#include "Render/rendCanvas.h"
#include "Render/rendMaterial.h"
#include "Render/rendModel.h"
#include "Render/rendPuppet.h"
#include "World/drevModel.h"
#include "World/drevSector.h"
#include "World/drevThing.h"
#include "World/worldTestUtil.h"
#include "genCore.h"
#include "genMultiMenu.h"
#include "genScene.h"

#include <algorithm>
#include <cfloat>
#include <filesystem>
#include <fstream>
#include <map>
#include <cstring>
#include <string>

namespace {

// Calls `visit` with each vertex of the figure's model where the thing
// stands, posed as the renderer poses it for a frame.
template <typename Visit>
void ForEachFigureVertex(drevThingRec* thing, Visit visit)
{
    rendThing& look = thing->renderObj;
    const rendModel* model = look.type == RENDTHING_MODEL ? look.model : nullptr;
    if (!model || model->numGeosets < 1 || !look.aNodeMatrices)
        return;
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
            visit(at);
        }
    }
}

// The figure's lowest and highest point where the thing stands.
struct Extent {
    float bottom = FLT_MAX;
    float top = -FLT_MAX;
};

Extent FigureExtent(drevThingRec* thing)
{
    Extent e;
    ForEachFigureVertex(thing, [&e](const rendVector3& at) {
        e.bottom = std::min(e.bottom, at.z);
        e.top = std::max(e.top, at.z);
    });
    return e;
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
        const float floor = worldTest_FloorUnder(player, drevMain_pCurrentWorld);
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

// ---- A death --------------------------------------------------------------------------

// The engine over the arena with a second machine's player in it: slot 1,
// network id 101, the host.
struct PlayerDeathTest : PlayerBodyTest, NetFixture {
    void TearDown() override
    {
        StopNet();
        PlayerBodyTest::TearDown();
    }
    static void Tick(int frames)
    {
        for (int frame = 0; frame < frames; frame++) {
            gFakeTicks += 20;
            drevMain_Tick();
        }
    }
    // How high the figure reaches above the floor, as the renderer poses it.
    static float Height(drevThingRec* thing)
    {
        return FigureExtent(thing).top - worldTest_FloorUnder(thing, drevMain_pCurrentWorld);
    }
};

// The figure stands a player's height, 0.4 (the test above); lying, it
// reaches less than half of that.
constexpr float kLyingHeight = 0.15f;

TEST_F(PlayerDeathTest, ACutDownPlayerLiesOnTheFloorWhicheverLookItWears)
{
    for (const char* look : {"ky.3do", "kz.3do", "kw.3do", "kv.3do", "ku.3do"}) {
        SCOPED_TRACE(look);
        drevThingRec* player = Start("demo1.qxl");
        ASSERT_NE(player, nullptr) << (gLog.empty() ? "" : gLog.front());
        rendModel* model = drevModel_Load(look, 0);
        ASSERT_NE(model, nullptr);
        drevThing_SetModel(player, model);
        Tick(5);
        EXPECT_GT(Height(player), 0.35f) << "it stands before the blow";
        drevThing_Damage(player, nullptr, 1000.0f, DREVDAMAGE_IMPACT);
        // The fall takes a second; then the body lies through the death view.
        for (int second = 1; second <= 6; second++) {
            Tick(50);
            EXPECT_LT(Height(player), kLyingHeight) << second << " s after the death";
        }
        drevMain_CloseLevel();
    }
}

std::vector<uint8_t> DeathMessage(const drevThingRec* victim)
{
    stdByteWriter w;
    w.U32(victim->netId);
    w.U32(0xFFFFFFFFu); // no killer
    w.U8(0);            // not an outright death: killed
    return w.bytes;
}

TEST_F(PlayerDeathTest, AnotherMachinesPlayerLiesOnTheFloorHereWhenItsDeathIsTold)
{
    ASSERT_NE(Start("arena.qxl"), nullptr) << (gLog.empty() ? "" : gLog.front());
    StartNet();
    Players(2);
    gNet.hostNetId = 101;
    drevGameState[DREVGAME_SESSION] |= DREVGAME_MULTIPLAYER;
    ASSERT_EQ(drevPlayer_JoinSlot(1, 101), 1);
    drevThingRec* other = drevPlayer_aPlayers[1].thing;
    other->flags |= DREVTHING_REMOTE;
    Tick(5);
    EXPECT_GT(Height(other), 0.35f) << "it stands before its death";

    static drevNetMsgRec msg;
    msg = drevNetMsgRec{};
    msg.id = DREVNETMSG_DEATH;
    msg.sender = 101;
    const std::vector<uint8_t> payload = DeathMessage(other);
    msg.length = (uint32_t)payload.size();
    memcpy(msg.payload, payload.data(), payload.size());
    ASSERT_EQ(drevNetMsg_Dispatch(&msg), 1) << (gLog.empty() ? "" : gLog.back());
    ASSERT_TRUE(other->flags & DREVTHING_DEAD);
    for (int second = 1; second <= 6; second++) {
        Tick(50);
        EXPECT_LT(Height(other), kLyingHeight) << second << " s after the death";
    }
}

// ---- How a body shows -------------------------------------------------------------------

// What of a figure a camera shows on its canvas: the box round its model's
// vertices as the camera projects them, cut at the canvas's edges.
struct Outline {
    float left = FLT_MAX, right = -FLT_MAX, top = FLT_MAX, bottom = -FLT_MAX;
    // Width over height: a figure standing shows as a column, narrower than
    // it is tall; one lying on the floor spreads at least as wide as tall.
    float Spread() const { return (right - left) / std::max(bottom - top, 1.0f); }
};

// The death view: the camera the game turns to when its player dies, which
// stands over the body from the north, over a 640 x 480 canvas (the game's
// view is 4:3 at every size).
struct DeathView {
    genSceneTarget target;
    drevCameraRec camera{};
    explicit DeathView(drevThingRec* body)
    {
        if (!genScene_NewTarget(&target, 640, 480, 16))
            return;
        drevCamera_Init(&camera, 0, DREVCAMERA_EXTERNAL, 90.0f, 1.0f, target.canvas, body, nullptr);
        drevCamera_Update(&camera);
    }
    ~DeathView()
    {
        if (rendCamera_pCurrent == &camera.camera3D)
            rendCamera_pCurrent = nullptr;
        drevCamera_FreeContents(&camera);
        genScene_FreeTarget(&target);
    }
    Outline OutlineOf(drevThingRec* thing)
    {
        Outline o;
        const rendCanvas* canvas = camera.camera3D.canvas;
        if (!canvas)
            return o;
        rendCamera_SetCurrent(&camera.camera3D);
        rendCamera_SetEyeMatrix(&camera.eyeMatrix);
        const auto edge = [](float v, int lo, int hi) { return std::clamp(v, (float)lo, (float)hi); };
        ForEachFigureVertex(thing, [&](const rendVector3& at) {
            rendVector3 view, screen;
            rendMatrix_TransformPoint(&view, &at, &camera.camera3D.viewMatrix);
            if (view.y < DREVCAMERA_NEAR)
                return;
            camera.camera3D.projectPoint(&screen, &view);
            const float x = edge(screen.x, canvas->clipX0, canvas->clipX1);
            const float y = edge(screen.y, canvas->clipY0, canvas->clipY1);
            o.left = std::min(o.left, x), o.right = std::max(o.right, x);
            o.top = std::min(o.top, y), o.bottom = std::max(o.bottom, y);
        });
        rendCamera_pCurrent = nullptr;
        return o;
    }
};

Outline InTheDeathView(drevThingRec* thing) { return DeathView(thing).OutlineOf(thing); }

void Face(drevThingRec* thing, float yaw)
{
    const rendVector3 angles = {0.0f, yaw, 0.0f};
    rendMatrix_BuildRotate(&thing->orient, &angles);
}

// The death view is fixed to the world, so a body that fell straight back
// along the way its player faced lay, for a player who died facing north,
// along the camera's line of sight, feet nearest: from above it drew a figure
// standing with its arms at its sides. Whichever way the player faced, the
// body lies spread on the floor, at least as wide as it is long through the
// death view; standing, the same figure through the same camera shows
// narrower than it is tall.
TEST_F(PlayerDeathTest, ACutDownPlayerCannotPassForAStandingFigureWhicheverWayItFaced)
{
    for (const float yaw : {0.0f, 45.0f, 90.0f, 135.0f, 180.0f, 225.0f, 270.0f, 315.0f}) {
        SCOPED_TRACE("facing " + std::to_string((int)yaw) + " degrees left of north");
        drevThingRec* player = Start("demo1.qxl");
        ASSERT_NE(player, nullptr) << (gLog.empty() ? "" : gLog.front());
        Face(player, yaw);
        const Outline standing = InTheDeathView(player);
        EXPECT_LT(standing.Spread(), 1.0f) << "standing";
        drevThing_Damage(player, nullptr, 1000.0f, DREVDAMAGE_IMPACT);
        Tick(60);
        ASSERT_TRUE(player->flags & DREVTHING_DEAD);
        EXPECT_GE(InTheDeathView(player).Spread(), 1.0f) << "lying, where standing it spread " << standing.Spread();
        drevMain_CloseLevel();
    }
}

// Which faces of a figure's skin show the skin's eyes (texel row 2), and
// whether each of them has its top rows at the top of the face.
struct EyesSeen {
    int onHeadFront = 0, elsewhere = 0, upsideDown = 0;
};

EyesSeen EyesOf(const rendModel* model, const char* skin)
{
    constexpr int kHeadNode = 2; // in both figures
    constexpr float kEyeRow = 2.0f;
    EyesSeen seen;
    const rendGeoset& geoset = model->aGeosets[0];
    for (int k = 0; k < model->numNodes; k++) {
        const int m = model->aNodes[k].meshIndex;
        if (m < 0 || m >= geoset.numMeshes)
            continue;
        const rendMesh& mesh = geoset.aMeshes[m];
        for (int f = 0; f < mesh.numFaces; f++) {
            const rendFace& face = mesh.aFaces[f];
            if (!face.material || strcmp(face.material->name, skin) != 0)
                continue;
            float top = FLT_MAX, bottom = -FLT_MAX, vAtTop = 0.0f, zTop = -FLT_MAX;
            for (int c = 0; c < face.numVertices; c++) {
                const float v = mesh.aTexVertices[face.aTexIdx[c]].y, z = mesh.aVertices[face.aVertIdx[c]].z;
                top = std::min(top, v);
                bottom = std::max(bottom, v);
                if (z > zTop)
                    zTop = z, vAtTop = v;
            }
            if (!(top <= kEyeRow && bottom > kEyeRow))
                continue;
            const bool front = k == kHeadNode && face.normal.y > 0.5f;
            (front ? seen.onHeadFront : seen.elsewhere)++;
            seen.upsideDown += vAtTop != top;
        }
    }
    return seen;
}

// Every box of a figure wears a band of its skin: the face only on the
// front of the head, upright, so no eyes look out of a back, a chest or a hand.
TEST_F(PlayerBodyTest, EachFigureShowsItsFaceOnTheFrontOfItsHeadAlone)
{
    ASSERT_NE(Start("demo1.qxl"), nullptr) << (gLog.empty() ? "" : gLog.front());
    const struct {
        const char* model;
        const char* skin;
    } kFigures[] = {{"ky.3do", "ky.mat"}, {"kz.3do", "kz.mat"},         {"kw.3do", "kw.mat"},
                    {"kv.3do", "kv.mat"}, {"ku.3do", "ku.mat"},         {"figure.3do", "figure.mat"},
                    {"archer.3do", "figure.mat"}};
    for (const auto& figure : kFigures) {
        SCOPED_TRACE(figure.model);
        const rendModel* model = drevModel_Load(figure.model, 0);
        ASSERT_NE(model, nullptr);
        const EyesSeen seen = EyesOf(model, figure.skin);
        EXPECT_EQ(seen.onHeadFront, 1) << "one face, on the front of the head";
        EXPECT_EQ(seen.elsewhere, 0) << "and no eyes on any other side or box";
        EXPECT_EQ(seen.upsideDown, 0) << "its top rows at the top of the head";
    }
    drevMain_CloseLevel();
}

} // namespace
