// Player information: the player and blade-actor tables filled at level
// start and on re-linking (the 65th wielder left out), records linked on
// demand and swept when their thing's slot is reused, and the first-person
// model kept while it is shown.
#include "qxGameTestUtil.h"
#include "World/drevWorld.h"
#include "World/worldTestUtil.h"

namespace {

// The world is built by hand instead of from a level. Its array and things die with the fixture,
// so TearDown clears the current world pointer while it still points here.
struct PlayerInfoTest : EngineFixture {
    GameSlots slots;
    drevWorldRec world{};
    std::vector<drevThingRec> things;

    void SetUp() override
    {
        EngineFixture::SetUp();
        slots.Install();
    }
    void TearDown() override
    {
        slots.Restore();
        if (drevMain_pCurrentWorld == &world)
            drevMain_pCurrentWorld = nullptr;
        EngineFixture::TearDown();
    }
    // A world of things made by hand: the given number of blade wielders
    // with a plain actor before them, then two players.
    void MakeWorld(int wielders)
    {
        // The layout is wielders + 3 slots: a plain actor at 0, the wielders at 1 up to wielders,
        // and the two players last; each thing's index and netId equal its slot.
        things.assign((size_t)wielders + 3, drevThingRec{});
        things[0].type = DREVTHING_ACTOR;
        for (int i = 1; i <= wielders; i++) {
            things[(size_t)i].type = DREVTHING_ACTOR;
            things[(size_t)i].actor.typeFlags = QXACTOR_BLADE_WIELDER;
        }
        for (size_t i = 0; i < things.size(); i++) {
            things[i].index = (int32_t)i;
            things[i].netId = (uint32_t)i;
        }
        const size_t p = (size_t)wielders + 1;
        things[p].type = things[p + 1].type = DREVTHING_PLAYER;
        drevPlayer_aPlayers[0].thing = &things[p];
        drevPlayer_aPlayers[1].thing = &things[p + 1];
        drevPlayer_numPlayers = 2;
        // The second player is the local one; with 65 wielders the players sit at slots 66 and 67.
        drevPlayer_localNum = 1;
        drevPlayer_pLocalThing = &things[p + 1];
        world.aThings = things.data();
        world.numThings = (int32_t)things.size();
        world.lastThing = (int32_t)things.size() - 1;
        drevMain_pCurrentWorld = &world;
    }
};

TEST_F(PlayerInfoTest, TheSixtyFifthWielderGetsNoRecordAndIsNeverSwept)
{
    MakeWorld(65);
    // After level start and relinking, the 65 wielders at slots 1 to 65 fill only the 64
    // blade-actor records, in slot order, so slot 65 gets none.
    qxPlayer_InitLevelPlayers();
    qxPlayer_RelinkInfos();
    EXPECT_EQ(qxPlayer_numBladeActors, 64);
    EXPECT_EQ(things[0].playerInfo, nullptr);
    for (int i = 0; i < 64; i++) {
        EXPECT_EQ(things[(size_t)i + 1].playerInfo, &qxPlayer_aBladeActors[i]) << i;
        EXPECT_TRUE(things[(size_t)i + 1].flags & DREVTHING_PLAYER_INFO) << i;
        EXPECT_NE(qxPlayer_aBladeActors[i].bladeObj.pObject, nullptr) << i;
    }
    drevThingRec& last = things[65];
    EXPECT_EQ(last.playerInfo, nullptr);
    EXPECT_FALSE(last.flags & DREVTHING_PLAYER_INFO);
    // The thing without a record still goes through the bubble hook, which takes its hook word
    // from 0x7 to 0x6.
    last.hookWord = 0x1 | 0x2 | 0x4;
    qxBubble_ThingHook(&last, 0.1f);
    EXPECT_EQ(HookOf(&last), 0x6u);

    // Players: green blades, twinkle counts, and the records hung on their things.
    EXPECT_EQ(qxPlayer_numPlayers, 2);
    // Slot 66 holds player 0 and gets qxPlayer_aPlayers[0], so the records follow the order of
    // drevPlayer_aPlayers.
    EXPECT_EQ(things[66].playerInfo, &qxPlayer_aPlayers[0]);
    EXPECT_EQ(qxPlayer_aPlayers[1].twinkleMin, 8);
    EXPECT_EQ(qxPlayer_aPlayers[1].twinkleMax, 16);
    EXPECT_FLOAT_EQ(qxPlayer_aPlayers[1].fullBladeLength, 0.12f);
    EXPECT_FLOAT_EQ(qxPlayer_aPlayers[1].bladePolyline.baseWidth, 0.0032f);
    EXPECT_FLOAT_EQ(qxPlayer_aPlayers[1].bladePolyline.tipWidth, 0.0018f);
    EXPECT_STREQ(qxPlayer_aPlayers[1].bladePolyline.name, "Blade");
    EXPECT_EQ(qxPlayer_aPlayers[1].bladePolyline.geometryMode, 4);
}

TEST_F(PlayerInfoTest, RelinkingKeepsAnExistingBladeAndThePlayerRecords)
{
    MakeWorld(3);
    qxPlayer_InitLevelPlayers();
    qxPlayer_RelinkInfos();
    qxPlayerInfo& actor = qxPlayer_aBladeActors[1];
    // The record's own address serves as a non-null marker that relinking must keep; it is set
    // back to null after the checks.
    rendMaterial* fake = reinterpret_cast<rendMaterial*>(&actor);
    actor.bladePolyline.length = 0.05f;
    actor.bladePolyline.edgeFace.material = fake;
    void* object = actor.bladeObj.pObject;
    rendModel mesh{};
    actor.weaponMesh.model = &mesh;
    qxPlayer_aPlayers[0].superFlag1 = 1;
    qxPlayer_aPlayers[0].bladePolyline.length = 0.07f;

    // A second relink keeps the existing blade object, length and material and the player records'
    // fields, but it clears the weapon mesh pointer.
    qxPlayer_RelinkInfos();
    EXPECT_EQ(qxPlayer_numBladeActors, 3);
    EXPECT_FLOAT_EQ(actor.bladePolyline.length, 0.05f);
    EXPECT_EQ(actor.bladePolyline.edgeFace.material, fake);
    EXPECT_EQ(actor.bladeObj.pObject, object);
    EXPECT_EQ(actor.weaponMesh.model, nullptr);
    EXPECT_EQ(qxPlayer_aPlayers[0].superFlag1, 1);
    EXPECT_FLOAT_EQ(qxPlayer_aPlayers[0].bladePolyline.length, 0.07f);
    actor.bladePolyline.edgeFace.material = nullptr;

    // A rebuilt blade keeps its extension; a new one starts retracted.
    qxBlade_SetupBlade(&things[2], "a.mat", "b.mat", 0.01f, 0.005f, 0.2f, nullptr, nullptr, nullptr);
    // things[2] is the second wielder and uses qxPlayer_aBladeActors[1]; the rebuilt blade takes
    // the new full length and width and keeps its current length of 0.05.
    EXPECT_FLOAT_EQ(actor.bladePolyline.length, 0.05f);
    EXPECT_FLOAT_EQ(actor.fullBladeLength, 0.2f);
    EXPECT_FLOAT_EQ(actor.bladePolyline.baseWidth, 0.01f);
    // The plain actor at slot 0 has no record until it asks for one, and its first blade starts
    // retracted at length 0.
    qxPlayerInfo* fresh = qxPlayer_NewDynamicInfo(&things[0]);
    ASSERT_NE(fresh, nullptr);
    qxBlade_SetupBlade(&things[0], "a.mat", "b.mat", 0.01f, 0.005f, 0.2f, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(fresh->bladePolyline.length, 0.0f);
}

TEST_F(PlayerInfoTest, ReusedSlotsZeroDynamicRecordsAtTheNextSweep)
{
    MakeWorld(0);
    qxPlayer_InitLevelPlayers();
    // One more thing than the dynamic table holds: the last request must fail and leave that
    // thing's playerInfo null.
    std::vector<drevThingRec> extra(QXPLAYER_MAX_DYNAMIC + 1);
    for (size_t i = 0; i < extra.size(); i++)
        extra[i].netId = 100 + (uint32_t)i;
    for (int i = 0; i < QXPLAYER_MAX_DYNAMIC; i++)
        ASSERT_NE(qxPlayer_NewDynamicInfo(&extra[(size_t)i]), nullptr) << i;
    EXPECT_EQ(qxPlayer_NewDynamicInfo(&extra.back()), nullptr);
    EXPECT_EQ(extra.back().playerInfo, nullptr);

    qxPlayerInfo* reused = static_cast<qxPlayerInfo*>(extra[5].playerInfo);
    qxBlade_SetupBlade(&extra[5], "a.mat", "b.mat", 0.01f, 0.005f, 0.2f, nullptr, nullptr, nullptr);
    reused->superFlag2 = 1;
    // The sweep treats a changed netId as a sign that the slot now holds another thing and zeroes
    // that record, while neighbours such as slot 4 keep theirs.
    extra[5].netId = 999; // the slot now holds another thing
    things[1].netId = 555; // a player's id changing never frees its record
    qxPlayer_FreeStaleInfos();
    EXPECT_EQ(reused->thing, nullptr);
    EXPECT_EQ(reused->bladeObj.pObject, nullptr);
    EXPECT_EQ(reused->superFlag2, 0);
    EXPECT_EQ(qxPlayer_aDynamic[4].thing, &extra[4]);
    EXPECT_EQ(qxPlayer_aPlayers[0].thing, &things[1]);
    // After the sweep, the local player's hook word still carries QXHOOK_LOCAL_PLAYER.
    EXPECT_TRUE(HookOf(drevPlayer_pLocalThing) & QXHOOK_LOCAL_PLAYER);
    // The freed record is the first free one again.
    EXPECT_EQ(qxPlayer_NewDynamicInfo(&extra.back()), reused);
}

TEST_F(PlayerInfoTest, SettingTheShownPovModelAgainKeepsItsTracks)
{
    MakeWorld(0);
    qxPlayer_InitLevelPlayers();
    qxPlayerInfo* r = qxPlayer_GetLocalInfo();
    ASSERT_NE(r, nullptr);
    rendHierarchyNode nodes[2]{};
    rendModel a{}, b{};
    a.numNodes = b.numNodes = 2;
    a.aNodes = b.aNodes = nodes;
    qxPlayer_SetPovModel(r, &a);
    ASSERT_NE(r->povModel.puppet, nullptr);
    rendPuppet* puppet = r->povModel.puppet;
    puppet->aTracks[0].flags = RENDPUPPET_TRACK_IN_USE | RENDPUPPET_TRACK_PLAYING;
    // Setting the same model again keeps both the puppet and its playing track. A different model
    // resets the tracks and sets the owner to the record's thing.
    qxPlayer_SetPovModel(r, &a);
    EXPECT_EQ(r->povModel.puppet, puppet);
    EXPECT_EQ(r->povModel.puppet->aTracks[0].flags, (uint32_t)(RENDPUPPET_TRACK_IN_USE | RENDPUPPET_TRACK_PLAYING));
    qxPlayer_SetPovModel(r, &b);
    ASSERT_NE(r->povModel.puppet, nullptr);
    EXPECT_EQ(r->povModel.model, &b);
    EXPECT_EQ(r->povModel.puppet->aTracks[0].flags, 0u);
    EXPECT_EQ(r->povModel.owner, r->thing);
}

} // namespace
