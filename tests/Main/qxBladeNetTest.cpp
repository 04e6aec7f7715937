// The game layer's messages over a hand-made scene (the generator's golden
// scene): every builder against its golden bytes, the refusals of malformed
// or unauthorised records, the character answers and team models, the
// retry timer and the join during the end-of-level countdown on a fake
// clock, and a saved game's game-layer state written and replayed.
#include "Engine/drevEvent.h"
#include "Engine/drevMain.h"
#include "Engine/drevSoundClass.h"
#include "Gameplay/drevPlayer.h"
#include "General/stdByteIO.h"
#include "Main/qxBlade.h"
#include "Main/qxBubble.h"
#include "Main/qxCog.h"
#include "Main/qxMainState.h"
#include "Main/qxPlayer.h"
#include "Main/qxRes.h"
#include "Net/drevMulti.h"
#include "Net/drevNetMsg.h"
#include "Net/drevNetMsgIds.h"
#include "Net/drevSaveGame.h"
#include "Render/rendKeyframe.h"
#include "Render/rendMaterial.h"
#include "Render/rendModel.h"
#include "Render/rendPuppet.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"
#include "World/worldTestUtil.h"
#include "genBladeNet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace genBladeNet;

namespace {

// One message as the send spy saw it. The payload is copied into a genBytes at the moment of
// sending.
struct SentMsg {
    int id;
    int target;
    uint32_t outputs;
    int reliable;
    genBytes payload;
};
// The spies are captureless lambdas made into function pointers with unary +, so everything they
// record or answer lives in these globals. SetUp resets the counters.
std::vector<SentMsg> gMsgs;
std::vector<std::pair<uint32_t, int>> gEnds;
// This is what the hostNetId spy returns. It starts at kOther, which makes this machine a client
// whose host is the second player. Tests set it to kHere to act as the host, or to 102 to make
// kOther a mere member.
int gHostId;
int gListRequests;
// The loadModel spy looks names up in this table and nowhere else, so any other name fails to
// load.
rendModel* gModels;
int gNumModels;
// The only sound class the loadSoundClass spy knows, under the name "zq.snd".
drevSoundClassRec gSound;

// Net ids of the two players: kHere for slot 0, the local player on things[1], and kOther for slot
// 1 on things[2].
constexpr int kHere = 100, kOther = 101;

// A hand-built world, matched field by field to the golden scene the generator encodes. Five
// things carry net ids kIdBase+index. Only the first three of the five models are in the world,
// and there are two keyframes and three templates.
struct BladeNetTest : EngineFixture, SlotSpies {
    drevWorldRec world{};
    drevThingRec things[5]{};
    rendModel models[5]{};
    rendKeyframe keyframes[2]{};
    drevThingRec templates[3]{};
    rendMaterial edgeMat{}, tipMat{};
    qxEpisodeRec savedEpisode{};

    // The world, players and scene are built before the spies and qxBlade_Startup, which must
    // return 1 and installs the message handlers. Every test starts as a client in no game mode.
    void SetUp() override
    {
        EngineFixture::SetUp();
        gMsgs.clear();
        gEnds.clear();
        gListRequests = 0;
        gHostId = kOther;
        MakeWorld();
        MakePlayers();
        MakeScene();
        Spy(&drevNetMsg_calls.send, +[](drevNetMsgRec* msg, int target, uint32_t outputs, int reliable) {
            gMsgs.push_back({msg->id, target, outputs, reliable, genBytes(msg->payload, msg->payload + msg->length)});
            return 1;
        });
        Spy(&drevNetMsg_calls.hostNetId, +[] { return gHostId; });
        Spy(&drevMulti_calls.scheduleEnd, +[](uint32_t ms, int kind) { gEnds.push_back({ms, kind}); });
        Spy(&drevMulti_calls.requestPlayerList, +[] { gListRequests++; });
        Spy(&qxBlade_calls.loadModel, +[](const char* name) -> rendModel* {
            for (int i = 0; i < gNumModels; i++)
                if (strcmp(gModels[i].name, name) == 0)
                    return &gModels[i];
            return nullptr;
        });
        Spy(&qxBlade_calls.loadSoundClass,
            +[](const char* name) { return strcmp(name, "zq.snd") == 0 ? &gSound : (drevSoundClassRec*)nullptr; });
        ASSERT_EQ(qxBlade_Startup(), 1);
        drevMulti_bHost = 0;
        drevMulti_modeFlags = 0;
        savedEpisode = qxMainState_state.episode;
    }
    // The material pointers refer to this fixture's edgeMat and tipMat, so they are cleared before
    // the records are freed. Handlers 36 to 60, the save and join hooks, and the checksum hook are
    // all removed, since Startup installed them.
    void TearDown() override
    {
        qxMainState_state.episode = savedEpisode;
        for (qxPlayerInfo* info : {&qxPlayer_aPlayers[0], &qxPlayer_aPlayers[1]}) {
            info->bladePolyline.edgeFace.material = nullptr;
            info->bladePolyline.capFace.material = nullptr;
        }
        qxPlayer_FreeAllInfos();
        qxBubble_Clear();
        for (int id = 36; id <= 60; id++)
            drevNetMsg_SetHandler(id, nullptr);
        drevSaveGame_SetHooks(nullptr, nullptr, nullptr, nullptr, nullptr);
        drevMulti_SetJoinHook(nullptr);
        drevWorld_SetChecksumHook(nullptr);
        qxCog_calls = qxCogCalls{};
        RestoreSpies();
        for (drevThingRec& t : things)
            memset(&t.renderObj, 0, sizeof t.renderObj);
        drevMain_pCurrentWorld = nullptr;
        drevPlayer_numPlayers = 0;
        drevPlayer_localNum = 0;
        drevPlayer_pLocal = nullptr;
        drevPlayer_pLocalThing = nullptr;
        memset(drevPlayer_aPlayers, 0, sizeof drevPlayer_aPlayers);
        drevGameState[DREVGAME_SESSION] = 0;
        drevMulti_bHost = 0;
        drevMulti_modeFlags = 0;
        qxBlade_bRequestPending = 0;
        qxBlade_bEndScheduled = 0;
        qxPlayer_sessionCharacter = qxCharacterRec{};
        EngineFixture::TearDown();
    }

    void MakeWorld()
    {
        // Thing 0 is an actor holding blade-actor record 0. Things 1 and 2 are the players, and
        // things 3 and 4 are actors without records: thing 3 is the bubble's thing, and "58 about
        // a non-player" names kIdBase+3.
        const int types[5] = {DREVTHING_ACTOR, DREVTHING_PLAYER, DREVTHING_PLAYER, DREVTHING_ACTOR, DREVTHING_ACTOR};
        for (int i = 0; i < 5; i++) {
            things[i].type = types[i];
            things[i].index = i;
            things[i].netId = kIdBase + (uint32_t)i;
        }
        const char* names[5] = {"zz.3do", "pov.3do", "mesh.3do", "zqh4r.3do", "zqprb.3do"};
        for (int i = 0; i < 5; i++) {
            snprintf(models[i].name, sizeof models[i].name, "%s", names[i]);
            models[i].index = i;
        }
        gModels = models;
        gNumModels = 5;
        for (int i = 0; i < 2; i++)
            keyframes[i].index = i;
        for (int i = 0; i < 3; i++)
            templates[i].index = i;
        world.aThings = things;
        world.numThings = 5;
        world.lastThing = 4;
        world.aModels = models;
        // The world holds only models 0 to 2, so zqh4r.3do and zqprb.3do can only be reached
        // through the loadModel spy. This is how characters and team models come to wear models[3]
        // and models[4].
        world.numModels = 3;
        world.aKeyframes = keyframes;
        world.numKeyframes = 2;
        world.aTemplates = templates;
        world.numTemplates = 3;
        drevMain_pCurrentWorld = &world;
    }
    void MakePlayers()
    {
        // A multiplayer session with both slots in use. Slot 0 is local, with id kHere, and slot 1
        // has id kOther. Each slot is linked both ways to its thing's player record.
        drevGameState[DREVGAME_SESSION] |= DREVGAME_MULTIPLAYER;
        drevPlayer_numPlayers = 2;
        drevPlayer_localNum = 0;
        drevPlayer_pLocal = &drevPlayer_aPlayers[0];
        drevPlayer_pLocalThing = &things[1];
        for (int n = 0; n < 2; n++) {
            drevPlayer_aPlayers[n].thing = &things[n + 1];
            drevPlayer_aPlayers[n].flags = DREVPLAYER_IN_USE;
            drevPlayer_aPlayers[n].netId = n == 0 ? kHere : kOther;
            Link(&qxPlayer_aPlayers[n], &things[n + 1]);
        }
        qxPlayer_numPlayers = 2;
        Link(&qxPlayer_aBladeActors[0], &things[0]);
    }
    // Links both ways. The record's thingId is the thing's net id, which is how the records name
    // things.
    static void Link(qxPlayerInfo* info, drevThingRec* thing)
    {
        info->thing = thing;
        info->thingId = (int32_t)thing->netId;
        thing->playerInfo = info;
    }
    // The local player's blade, weapon mesh, first-person track, bubble and target of the golden scene.
    void MakeScene()
    {
        drevThingRec* me = &things[1];
        qxPlayerInfo* info = &qxPlayer_aPlayers[0];
        // The blade gets its sizes and the wall and blood templates, but no block template. This
        // is why a 49 replayed from a save later leaves blockSparks null.
        qxBlade_SetupBlade(me, "edge.mat", "tip.mat", kBase, kTip, kFullLength, &templates[kWallTemplate],
                           &templates[kBloodTemplate], nullptr);
        snprintf(edgeMat.name, sizeof edgeMat.name, "edge.mat");
        snprintf(tipMat.name, sizeof tipMat.name, "tip.mat");
        // These names are the ones the character record carries: the 58 golden expects "edge.mat"
        // and "tip.mat" from them.
        info->bladePolyline.edgeFace.material = &edgeMat;
        info->bladePolyline.capFace.material = &tipMat;
        info->bladePolyline.length = kLength;
        info->twinkleMin = kTwinkleMin;
        info->twinkleMax = kTwinkleMax;
        info->superFlag1 = kSuper1;
        info->superFlag2 = kSuper2;
        info->superFlag4 = kSuper4;
        rendThing_Init(&info->weaponMesh, nullptr);
        rendThing_SetModel(&info->weaponMesh, &models[kMeshModel]);
        info->collision.damage = kDamage;
        info->collision.reach = kReach;
        info->collision.spare = kSpare;
        // SetPovModel must give the record a puppet, because its track 0 is filled next with the
        // constants the 50 golden encodes.
        qxPlayer_SetPovModel(info, &models[kPovModel]);
        ASSERT_NE(info->povModel.puppet, nullptr);
        rendPuppetTrack& t = info->povModel.puppet->aTracks[0];
        t.flags = kTrackFlags;
        t.keyframe = &keyframes[kKeyframe];
        t.hostId = kTrackWord;
        t.lowPriority = kTrackLow;
        t.highPriority = kTrackHigh;
        t.speed = kTrackSpeed;
        t.weight = kTrackWeight;
        t.curFrame = kTrackFrame;
        t.prevFrame = kTrackPrev;
        qxPlayer_waggleVector = {kWaggle[0], kWaggle[1], kWaggle[2]};
        qxPlayer_waggleRate = kWaggleRate;
        // Bubble 0 surrounds things[3]. The local record is marked as in a bubble of the same
        // type, for the 54 golden.
        qxBubble_aBubbles[0] = {&things[3], kBubbleRadius2, kBubbleType};
        info->inBubble = 1;
        info->bubbleType = kBubbleType;
        info->bubbleDistance = kBubbleDistance;
        const qxBladeTarget target{1, &things[2], {kTargetColors[0], kTargetColors[1], kTargetColors[2]}};
        qxBlade_pSetTarget(&target);
        // models[0] "zz.3do" and the sound class "zq.snd" become the model and sound names that
        // SendCharacter writes.
        me->renderObj.type = RENDTHING_MODEL;
        me->renderObj.model = &models[0];
        snprintf(gSound.name, sizeof gSound.name, "zq.snd");
        me->soundClass = &gSound;
    }

    // Delivers a payload to the handler installed for id, as the network layer would. A sender of
    // 0 is the form used for saved-game records in these tests. A missing handler fails the test
    // and returns -1.
    static int Handle(int id, const genBytes& payload, int sender)
    {
        static drevNetMsgRec msg;
        msg = drevNetMsgRec{};
        msg.id = (uint16_t)id;
        msg.sender = sender;
        msg.length = (uint32_t)payload.size();
        memcpy(msg.payload, payload.data(), payload.size());
        drevNetMsgHandler h = drevNetMsgTable[id];
        EXPECT_NE(h, nullptr) << id;
        return h ? h(&msg) : -1;
    }
    // Returns a copy of b with the given bytes written from offset at. Multi-byte fields are
    // written low byte first, so {32, 0} is 32.
    static genBytes With(genBytes b, size_t at, std::initializer_list<uint8_t> bytes)
    {
        for (uint8_t v : bytes)
            b[at++] = v;
        return b;
    }
    static std::vector<int> Ids()
    {
        std::vector<int> ids;
        for (const SentMsg& m : gMsgs)
            ids.push_back(m.id);
        return ids;
    }
};

// ---- Golden vectors --------------------------------------------------------------------

TEST_F(BladeNetTest, EveryBuilderWritesItsGoldenBytesToItsTargetsAndOutputs)
{
    // A target of -1 sends to all, and a player's net id sends to that player alone. The test also
    // checks the output mask and whether the message is reliable.
    struct Case {
        const char* what;
        void (*send)(BladeNetTest*);
        int id;
        genBytes golden;
        int target;
        uint32_t outputs;
        int reliable;
    };
    // 53 and 54 go out with outputs 4 where the rest use 255. 57 goes to the host, kOther,
    // unreliably. 55 to slot 1 is resolved to kOther's id.
    const Case cases[] = {
        {"48", [](BladeNetTest* t) { qxBlade_SendCollision(&t->things[1]); }, 48, genBladeNet_Collision(), -1, 255, 0},
        {"49 with a blade", [](BladeNetTest* t) { qxBlade_SendBladeInfo(&t->things[1]); }, 49,
         genBladeNet_BladeInfoPlayer(), -1, 255, 1},
        {"49 without", [](BladeNetTest* t) { qxBlade_SendBladeInfo(&t->things[0]); }, 49, genBladeNet_BladeInfoActor(),
         -1, 255, 1},
        {"50", [](BladeNetTest*) { qxBlade_SendPovState(0); }, 50, genBladeNet_PovState(), -1, 255, 1},
        {"53", [](BladeNetTest*) { qxBlade_SendTarget(); }, 53, genBladeNet_Target(), -1, 4, 1},
        {"54", [](BladeNetTest*) { qxBlade_SendBubbles(); }, 54, genBladeNet_Bubbles(), -1, 4, 1},
        {"55 to all", [](BladeNetTest*) { qxBlade_SendText(42, -1); }, 55, genBladeNet_Text(42), -1, 255, 1},
        {"55 to a player", [](BladeNetTest*) { qxBlade_SendText(7, 1); }, 55, genBladeNet_Text(7), kOther, 255, 1},
        {"57", [](BladeNetTest* t) { qxBlade_RequestCharacter(&t->things[1], "zqh4.3do", "zq.snd", "a.mat", "b.mat", 2); },
         57, genBladeNet_Character(kIdBase + 1, "zqh4.3do", "zq.snd", "a.mat", "b.mat", 2), kOther, 255, 0},
        {"58", [](BladeNetTest* t) { qxBlade_SendCharacter(&t->things[1], 1000); }, 58,
         genBladeNet_Character(kIdBase + 1, "zz.3do", "zq.snd", "edge.mat", "tip.mat", 1000), -1, 255, 1},
        {"59", [](BladeNetTest* t) { qxBlade_SendWeaponMesh(&t->things[1]); }, 59, genBladeNet_WeaponMesh(), -1, 255, 1},
        {"60", [](BladeNetTest*) {
             // The session personality, 3, shows up as the third argument of the team golden.
             qxPlayer_sessionCharacter.personality = 3;
             qxBlade_SendTeam(2);
         },
         60, genBladeNet_Team(0, 2, 3), kOther, 255, 1},
    };
    for (const Case& c : cases) {
        gMsgs.clear();
        c.send(this);
        ASSERT_EQ(gMsgs.size(), 1u) << c.what;
        EXPECT_EQ(gMsgs[0].id, c.id) << c.what;
        EXPECT_EQ(gMsgs[0].payload, c.golden) << c.what;
        EXPECT_EQ(gMsgs[0].target, c.target) << c.what;
        EXPECT_EQ(gMsgs[0].outputs, c.outputs) << c.what;
        EXPECT_EQ(gMsgs[0].reliable, c.reliable) << c.what;
    }
    // The 114-byte size of a 49 with a blade and the 42-byte size without one are the lengths the
    // refusals below are cut against.
    EXPECT_EQ(genBladeNet_BladeInfoPlayer().size(), 114u);
    EXPECT_EQ(genBladeNet_BladeInfoActor().size(), 42u);
}

TEST_F(BladeNetTest, TheEndOfTheLevelIsSentThreeTimesAndCountsDown)
{
    qxEpisodeEntry entries[3]{};
    entries[2].level = 7;
    qxMainState_state.episode.entries = entries;
    qxMainState_state.episode.count = 3;
    qxMainState_state.episode.current = 2;
    // The end is scheduled 10 s after the send: 5000 + 10000 = 15000 ms, of kind 1.
    drevClock.totalMs = 5000;
    ASSERT_NE(qxCog_calls.sendEndLevel, nullptr) << "the verb and the console command reach the builder";
    // Entry 2 is current, so all three 56 records carry its level, 7.
    qxCog_calls.sendEndLevel();
    ASSERT_EQ(Ids(), (std::vector<int>{56, 56, 56}));
    for (const SentMsg& m : gMsgs)
        EXPECT_EQ(m.payload, genBladeNet_EpisodeEntry(7));
    ASSERT_EQ(gEnds.size(), 1u);
    EXPECT_EQ(gEnds[0], (std::pair<uint32_t, int>{15000, 1}));
    qxMainState_state.episode.entries = nullptr;
    drevClock.totalMs = 0;
}

TEST_F(BladeNetTest, TextToASlotNeedsAPlayerInUseWithAnId)
{
    // Slot 1 out of use, slots 2 and -2 out of range, then slot 1 in use but with net id 0. None
    // of these sends anything.
    drevPlayer_aPlayers[1].flags = 0;
    qxBlade_SendText(7, 1);
    qxBlade_SendText(7, 2);
    qxBlade_SendText(7, -2);
    drevPlayer_aPlayers[1].flags = DREVPLAYER_IN_USE;
    drevPlayer_aPlayers[1].netId = 0;
    qxBlade_SendText(7, 1);
    EXPECT_TRUE(gMsgs.empty());
}

// ---- Refusals ----------------------------------------------------------------------------

TEST_F(BladeNetTest, MalformedRecordsAreRefusedWithOneLogLine)
{
    // Every case below must be refused with a 0 and exactly one log line. The scene must come
    // through untouched afterwards.
    const genBytes blade = genBladeNet_BladeInfoPlayer();
    const genBytes pov = genBladeNet_PovState();
    const genBytes bubbles = genBladeNet_Bubbles();
    const genBytes chr = genBladeNet_Character(kIdBase + 1, "zz.3do", "zq.snd", "a.mat", "b.mat", 0);
    genBytes longName = chr;
    // The 32 bytes from offset 4 are filled with 'a', so the name field there has no terminator.
    memset(&longName[4], 'a', 32);
    genBytes nanCollision = genBladeNet_Collision();
    // Overwrites the four bytes from offset 2 for the case named "48 not finite".
    nanCollision[2] = 0x00, nanCollision[3] = 0x00, nanCollision[4] = 0xC0, nanCollision[5] = 0x7F;
    struct Case {
        const char* what;
        int id;
        genBytes payload;
    };
    // For 48, the first two bytes pick a thing by index. Thing 3 has no record, while 2 (in the
    // member test) is the second player's thing. For 49, bytes 0 to 1 pick the table and bytes 2
    // to 3 pick a record, and a record of 32 is past the player table.
    const Case cases[] = {
        {"48 short", 48, genBytes(13, 0)},
        {"48 not finite", 48, nanCollision},
        {"48 for a thing without a record", 48, With(genBladeNet_Collision(), 0, {3, 0})},
        {"49 of 43 bytes", 49, genBytes(43, 0)},
        {"49 negative record", 49, With(blade, 2, {0xFF, 0xFF})},
        {"49 record past the player table", 49, With(blade, 2, {32, 0})},
        {"49 unknown table", 49, With(blade, 0, {2, 0})},
        {"49 with a blade but 42 bytes", 49, With(genBladeNet_BladeInfoActor(), 20, {0, 0, 0x80, 0x3F})},
        {"49 edge name unterminated", 49, [&] {
             genBytes b = blade;
             memset(&b[28], 'x', 32);
             return b;
         }()},
        {"50 negative record", 50, With(pov, 0, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"50 record past the player table", 50, With(pov, 0, {32, 0, 0, 0})},
        {"50 longer than its tracks", 50, [&] {
             genBytes b = pov;
             b.push_back(0);
             return b;
         }()},
        {"50 a track cut short", 50, genBytes(pov.begin(), pov.end() - 1)},
        {"51 short", 51, genBytes(9, 0)},
        {"51 thing without a first-person puppet", 51, genBladeNet_PovKey(2)},
        {"53 colour 256", 53, With(genBladeNet_Target(), 4, {0, 1})},
        {"53 colour -1", 53, With(genBladeNet_Target(), 8, {0xFF, 0xFF})},
        {"54 count 65 with all its entries", 54, [&] {
             genBytes b(bubbles.begin(), bubbles.begin() + 18);
             b[16] = 65;
             for (int i = 0; i < 65; i++)
                 b.insert(b.end(), bubbles.begin() + 18, bubbles.begin() + 30);
             b.insert(b.end(), bubbles.end() - 10, bubbles.end());
             return b;
         }()},
        {"54 negative count", 54, With(bubbles, 16, {0xFF, 0xFF})},
        {"54 length off its count", 54, With(bubbles, 16, {2, 0})},
        {"54 unknown thing", 54, With(bubbles, 18, {9, 9})},
        {"55 long", 55, genBytes(5, 0)},
        {"56 long", 56, genBytes(8, 0)},
        {"58 short", 58, genBytes(chr.begin(), chr.end() - 1)},
        {"58 unterminated name", 58, longName},
        {"58 path in the model", 58, genBladeNet_Character(kIdBase + 1, "..\\x.3do", "zq.snd", "a.mat", "b.mat", 0)},
        {"58 folder in the sound", 58, genBladeNet_Character(kIdBase + 1, "zz.3do", "snd/zq.snd", "a.mat", "b.mat", 0)},
        {"58 wrong extension", 58, genBladeNet_Character(kIdBase + 1, "zz.txt", "zq.snd", "a.mat", "b.mat", 0)},
        {"58 material without extension", 58, genBladeNet_Character(kIdBase + 1, "zz.3do", "zq.snd", "a", "b.mat", 0)},
        {"58 about a non-player", 58, genBladeNet_Character(kIdBase + 3, "zz.3do", "zq.snd", "a.mat", "b.mat", 0)},
        {"59 unknown thing", 59, With(genBladeNet_WeaponMesh(), 0, {9, 9})},
        {"59 short", 59, genBytes(11, 0)},
    };
    for (const Case& c : cases) {
        ClearLog();
        EXPECT_EQ(Handle(c.id, c.payload, kOther), 0) << c.what;
        EXPECT_EQ(gLog.size(), 1u) << c.what;
    }
    // Nothing of the scene changed.
    EXPECT_EQ(qxPlayer_aPlayers[0].povModel.puppet->aTracks[0].keyframe, &keyframes[kKeyframe]);
    EXPECT_EQ(qxBubble_aBubbles[0].thing, &things[3]);
    EXPECT_EQ(qxBlade_pGetTarget().aColors[0], kTargetColors[0]);
    EXPECT_EQ(things[1].renderObj.model, &models[0]);
}

// The loop checks every id from 36 to 60 that the game layer handles. Only 52 stays without a
// handler.
TEST_F(BladeNetTest, StartupFillsTheGameLayerSlotsButFiftyTwo)
{
    for (int id : {36, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60})
        EXPECT_EQ(drevNetMsgTable[id] != nullptr, id != 52) << id;
}

// `mine` is about things[1], the local player, and `theirs` is about things[2], kOther's player.
TEST_F(BladeNetTest, SendersAreCheckedPerMessage)
{
    const genBytes mine = genBladeNet_Character(kIdBase + 1, "zqh4r.3do", "zq.snd", "a.mat", "b.mat", 2);
    const genBytes theirs = genBladeNet_Character(kIdBase + 2, "zqh4r.3do", "zq.snd", "a.mat", "b.mat", 2);
    // On a client: a 57 is the host's business.
    EXPECT_EQ(Handle(57, genBytes(3, 0), kOther), 1);
    // 56 from a client, not the host.
    gHostId = 102;
    EXPECT_EQ(Handle(56, genBladeNet_EpisodeEntry(1), kOther), 0);
    EXPECT_TRUE(gEnds.empty());
    // A 58 from a client about somebody else's thing; from the host or a saved game it is taken.
    EXPECT_EQ(Handle(58, mine, kOther), 0);
    EXPECT_EQ(things[1].renderObj.model, &models[0]);
    EXPECT_EQ(Handle(58, theirs, kOther), 1);
    EXPECT_EQ(Handle(58, mine, 0), 1);
    EXPECT_EQ(things[1].renderObj.model, &models[3]);
    gHostId = kOther;
    // Once kOther is the host again, its 58 is taken and things[1] goes back to zz.3do, models[0].
    EXPECT_EQ(Handle(58, genBladeNet_Character(kIdBase + 1, "zz.3do", "zq.snd", "a.mat", "b.mat", 2), kOther), 1);
    EXPECT_EQ(things[1].renderObj.model, &models[0]);

    // On the host: a 57 about another player's thing, and a 60 for another slot, are refused.
    drevMulti_bHost = 1;
    gHostId = kHere;
    drevMulti_modeFlags = QXBLADE_GAME_TEAMS | QXBLADE_GAME_TEAM_MODELS;
    EXPECT_EQ(Handle(57, mine, kOther), 0);
    // genBladeNet_Team takes slot, team and personality. The sender kOther owns slot 1 only, so
    // slots 0, 2 and -1 are refused, and only slot 1's team changes, to 2.
    EXPECT_EQ(Handle(60, genBladeNet_Team(0, 2, 2), kOther), 0);
    EXPECT_EQ(drevPlayer_aPlayers[0].team, 0);
    EXPECT_EQ(Handle(60, genBladeNet_Team(2, 2, 2), kOther), 0);
    EXPECT_EQ(Handle(60, genBladeNet_Team(-1, 2, 2), kOther), 0);
    EXPECT_EQ(Handle(60, genBladeNet_Team(1, 2, 2), kOther), 1);
    EXPECT_EQ(drevPlayer_aPlayers[1].team, 2);
    // A 60 on a client.
    drevMulti_bHost = 0;
    EXPECT_EQ(Handle(60, genBladeNet_Team(1, 3, 2), kOther), 0);
}

// A member (neither this machine nor the host) arms only its own player: a
// blade, blade info or weapon mesh for this machine's player is refused, the
// same for its own player is taken; the first-person, target and bubble
// records that only saved games carry are refused from it; a blade value far
// too large is refused like one that is no number.
TEST_F(BladeNetTest, AMemberArmsOnlyItsOwnPlayer)
{
    // With 102 as host, kOther is a member that is neither this machine nor the host.
    gHostId = 102;
    // Writes a 32-bit thing id, low byte first, at the given offset. Byte 2 of a 49 is the low
    // byte of its record index, and 1 is the member's record.
    auto thing = [](genBytes b, size_t at, uint32_t id) {
        for (int i = 0; i < 4; i++)
            b[at + i] = (uint8_t)(id >> (8 * i));
        return b;
    };
    auto theirs = [](genBytes b) {
        b[2] = 1; // the member's record
        return b;
    };
    genBytes hugeDamage = genBladeNet_Collision();
    hugeDamage[2] = 0xCA, hugeDamage[3] = 0xF2, hugeDamage[4] = 0x49, hugeDamage[5] = 0x71; // 1e30
    const struct Case {
        const char* what;
        int id;
        genBytes payload;
        int result;
    } cases[] = {
        {"48 for my player", 48, genBladeNet_Collision(), 0},
        {"49 for my player", 49, genBladeNet_BladeInfoPlayer(), 0},
        {"59 for my player", 59, genBladeNet_WeaponMesh(), 0},
        {"50 from a member", 50, genBladeNet_PovState(), 0},
        {"53 from a member", 53, genBladeNet_Target(), 0},
        {"54 from a member", 54, genBladeNet_Bubbles(), 0},
        {"48 far too large for its own player", 48, With(hugeDamage, 0, {2, 0}), 0},
        {"48 for its own player", 48, With(genBladeNet_Collision(), 0, {2, 0}), 1},
        {"49 for its own player", 49, theirs(thing(genBladeNet_BladeInfoPlayer(), 4, kIdBase + 2)), 1},
        {"59 for its own player", 59, thing(genBladeNet_WeaponMesh(), 0, kIdBase + 2), 1},
    };
    // Player 0's damage must survive every case. Only the member's own 48 may change player 1's.
    const float damage = qxPlayer_aPlayers[0].collision.damage;
    for (const Case& c : cases) {
        ClearLog();
        EXPECT_EQ(Handle(c.id, c.payload, kOther), c.result) << c.what;
        EXPECT_EQ(gLog.size(), c.result ? 0u : 1u) << c.what;
    }
    EXPECT_EQ(qxPlayer_aPlayers[0].collision.damage, damage);
    EXPECT_NE(qxPlayer_aPlayers[1].collision.damage, 0.0f);
    EXPECT_EQ(things[1].playerInfo, &qxPlayer_aPlayers[0]);
    EXPECT_EQ(qxPlayer_aPlayers[0].povModel.puppet->aTracks[0].keyframe, &keyframes[kKeyframe]);
    EXPECT_EQ(qxBubble_aBubbles[0].thing, &things[3]);
    // From the host, whose scripts run every thing, and from a saved game, they are taken.
    EXPECT_EQ(Handle(48, genBladeNet_Collision(), 102), 1);
    EXPECT_EQ(Handle(53, genBladeNet_Target(), 102), 1);
    EXPECT_EQ(Handle(54, genBladeNet_Bubbles(), 0), 1);
}

// Teams 0 and 5 are refused outright. With only one of the two game flags, the record is taken (1)
// but the team stays 0. With both flags, team 3 is set, the player list is asked for once,
// things[2] wears zqprb.3do (models[4]), and one 58 goes out.
TEST_F(BladeNetTest, ATeamMustBeOneToFourAndNeedsTeamModels)
{
    drevMulti_bHost = 1;
    gHostId = kHere;
    struct Case {
        uint32_t flags;
        int team;
        int result;
        int teamAfter;
    };
    const Case cases[] = {
        {QXBLADE_GAME_TEAMS | QXBLADE_GAME_TEAM_MODELS, 0, 0, 0}, {QXBLADE_GAME_TEAMS | QXBLADE_GAME_TEAM_MODELS, 5, 0, 0},
        {QXBLADE_GAME_TEAMS, 2, 1, 0},                            {QXBLADE_GAME_TEAM_MODELS, 2, 1, 0},
        {QXBLADE_GAME_TEAMS | QXBLADE_GAME_TEAM_MODELS, 3, 1, 3},
    };
    for (const Case& c : cases) {
        drevMulti_modeFlags = c.flags;
        drevPlayer_aPlayers[1].team = 0;
        things[2].renderObj.model = &models[0];
        gMsgs.clear();
        gListRequests = 0;
        EXPECT_EQ(Handle(60, genBladeNet_Team(1, c.team, 3), kOther), c.result) << c.team;
        EXPECT_EQ(drevPlayer_aPlayers[1].team, c.teamAfter) << c.team;
        EXPECT_EQ(gListRequests, c.teamAfter ? 1 : 0) << c.team;
        EXPECT_EQ(things[2].renderObj.model, c.teamAfter ? &models[4] : &models[0]) << c.team;
        EXPECT_EQ(Ids(), c.teamAfter ? std::vector<int>{58} : std::vector<int>{}) << c.team;
    }
}

// ---- Character answers ----------------------------------------------------------------------

TEST_F(BladeNetTest, TheHostAnswersARequestWithTheNamesItUsed)
{
    // The host answers each 57 about things[2] with a 58 naming the model it really used. The
    // sound falls back to zq.snd when a game flag is set or the asked model was replaced; the
    // materials are kept. For example, gone.3do does not load through the spy, so zz.3do and
    // zq.snd are sent instead.
    drevMulti_bHost = 1;
    gHostId = kHere;
    struct Case {
        const char* what;
        uint32_t flags;
        const char* asked;
        int personality;
        int team;
        const char* used;
    };
    const Case cases[] = {
        {"as asked", 0, "zqh4r.3do", 2, 0, "zqh4r.3do"},
        {"a model that does not load", 0, "gone.3do", 2, 0, "zz.3do"},
        {"everyone the default", QXBLADE_GAME_DEFAULT_CHARACTER, "zqh4r.3do", 2, 0, "zz.3do"},
        {"team model", QXBLADE_GAME_TEAM_MODELS, "zz.3do", 2, 1, "zqh4r.3do"},
        {"team model of another row", QXBLADE_GAME_TEAM_MODELS, "zz.3do", 3, 3, "zqprb.3do"},
        {"personality out of the table", QXBLADE_GAME_TEAM_MODELS, "zqh4r.3do", 5, 1, "zz.3do"},
        {"team out of the table", QXBLADE_GAME_TEAM_MODELS, "zqh4r.3do", 2, 7, "zz.3do"},
    };
    for (const Case& c : cases) {
        drevMulti_modeFlags = c.flags;
        drevPlayer_aPlayers[1].team = c.team;
        gMsgs.clear();
        EXPECT_EQ(Handle(57, genBladeNet_Character(kIdBase + 2, c.asked, "other.snd", "red0.mat", "red1.mat",
                                                   c.personality),
                         kOther),
                  1)
            << c.what;
        ASSERT_EQ(gMsgs.size(), 1u) << c.what;
        // `changed` is true when a game flag is set or the model used differs from the one asked
        // for.
        const bool changed = c.flags || strcmp(c.used, c.asked) != 0;
        EXPECT_EQ(gMsgs[0].payload, genBladeNet_Character(kIdBase + 2, c.used, changed ? "zq.snd" : "other.snd",
                                                           "red0.mat", "red1.mat", c.personality))
            << c.what;
        EXPECT_STREQ(things[2].renderObj.model->name, c.used) << c.what;
    }
    // Direct lookups into the team table. An index of -1 falls back to the default zz.3do.
    EXPECT_STREQ(qxBlade_TeamModel(0, 2), "zqU0.3do");
    EXPECT_STREQ(qxBlade_TeamModel(1, 4), "zqT0.3do");
    EXPECT_STREQ(qxBlade_TeamModel(4, 0), "zqm13.3do");
    EXPECT_STREQ(qxBlade_TeamModel(-1, 0), "zz.3do");
}

// A character gives a blade its colours: a blade a script sized keeps its
// size and its current length (a saved game and a join tell the blade's
// info before the character); a record without a blade takes the default
// character's.
TEST_F(BladeNetTest, ACharacterKeepsTheSizeOfTheBladeItFinds)
{
    struct Case {
        const char* what;
        int thing;
        float base, tip, full, length;
    };
    // The local blade keeps its scripted sizes and its current length kLength. Player 2, which had
    // no blade, takes the default character's widths 0.0032 and 0.0018, a full length of 0.12, and
    // length 0.
    const Case cases[] = {
        {"the local player's sized blade, half grown", 1, kBase, kTip, kFullLength, kLength},
        {"a player without a blade", 2, 0.0032f, 0.0018f, 0.12f, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Handle(58, genBladeNet_Character(kIdBase + (uint32_t)c.thing, "zz.3do", "zq.snd", "red0.mat",
                                                   "red1.mat", 0),
                         kOther),
                  1)
            << c.what;
        const qxPlayerInfo* info = static_cast<qxPlayerInfo*>(things[c.thing].playerInfo);
        ASSERT_NE(info, nullptr) << c.what;
        ASSERT_NE(info->bladeObj.pObject, nullptr) << c.what;
        EXPECT_FLOAT_EQ(info->bladePolyline.baseWidth, c.base) << c.what;
        EXPECT_FLOAT_EQ(info->bladePolyline.tipWidth, c.tip) << c.what;
        EXPECT_FLOAT_EQ(info->fullBladeLength, c.full) << c.what;
        EXPECT_FLOAT_EQ(info->bladePolyline.length, c.length) << c.what;
    }
}

// A member hears of a newcomer's character (the host's 58) and of its join
// (the host's 33) apart, in either order: a character for a player not known
// here yet waits, the latest one per thing, and is worn once the join is
// announced, once. A client's word about a player not known here is refused,
// and a new level forgets what waited.
TEST_F(BladeNetTest, AHostsCharacterForAPlayerNotKnownYetIsWornOnceItsJoinIsAnnounced)
{
    enum Record { kCharacter, kOtherCharacter, kFromAClient, kJoin, kLevelStart };
    struct Case {
        const char* what;
        std::vector<Record> records;
        int model; // worn at the end: index into models
    };
    const Case cases[] = {
        {"the character, then the join", {kCharacter, kJoin}, 3},
        {"the join, then the character", {kJoin, kCharacter}, 3},
        {"two characters, then the join: the later one", {kOtherCharacter, kCharacter, kJoin}, 3},
        {"a client's word about a player not known here", {kFromAClient, kJoin}, 0},
        {"a new level in between", {kCharacter, kLevelStart, kJoin}, 0},
    };
    const int host = 102;
    gHostId = host;
    drevMulti_SetOwnId(kHere);
    const genBytes wanted = genBladeNet_Character(kIdBase + 2, "zqh4r.3do", "zq.snd", "a.mat", "b.mat", 2);
    const genBytes other = genBladeNet_Character(kIdBase + 2, "zqprb.3do", "zq.snd", "a.mat", "b.mat", 3);
    // Builds the host's player-info record (DREVNETMSG_PLAYERINFO): a count of 1, then kOther's
    // net id and a name of 16 UTF-16 units. It is passed to the engine's own handler.
    auto join = [] {
        static drevNetMsgRec msg;
        msg = drevNetMsgRec{};
        msg.id = DREVNETMSG_PLAYERINFO;
        msg.sender = gHostId;
        stdByteWriter w;
        w.U32(1);
        w.S32(kOther);
        for (int i = 0; i < 16; i++)
            w.U16(i < 3 ? (uint16_t)"Cid"[i] : 0);
        msg.length = (uint32_t)w.bytes.size();
        memcpy(msg.payload, w.bytes.data(), w.bytes.size());
        return drevMulti_HandlePlayerInfo(&msg);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Slot 1 is emptied and marked only as having a start, so kOther is not a known player
        // until the join.
        drevPlayer_ClearSlot(1);
        drevPlayer_aPlayers[1].flags = DREVPLAYER_HAS_START;
        things[2].renderObj.model = &models[0];
        for (Record r : c.records) {
            switch (r) {
            case kCharacter: EXPECT_EQ(Handle(58, wanted, host), 1); break;
            case kOtherCharacter: EXPECT_EQ(Handle(58, other, host), 1); break;
            case kFromAClient: EXPECT_EQ(Handle(58, wanted, kOther), 0); break;
            case kJoin: EXPECT_EQ(join(), 1); break;
            case kLevelStart: qxBlade_LevelStart(); break;
            }
            if (r != kJoin && !(drevPlayer_aPlayers[1].flags & DREVPLAYER_IN_USE)) {
                EXPECT_EQ(things[2].renderObj.model, &models[0]) << "not worn before its player is known";
            }
        }
        EXPECT_TRUE(drevPlayer_aPlayers[1].flags & DREVPLAYER_IN_USE);
        EXPECT_EQ(things[2].renderObj.model, &models[c.model]);
        // The waiting character was used up by the join, so a second OnJoin leaves the model reset
        // to models[0].
        things[2].renderObj.model = &models[0];
        qxBlade_OnJoin(1);
        EXPECT_EQ(things[2].renderObj.model, &models[0]) << "a character that waited is worn once";
    }
    drevMulti_SetOwnId(0);
}

// ---- Timing on the fake clock ------------------------------------------------------------------

TEST_F(BladeNetTest, ALostRequestIsRepeatedEveryFiveSecondsUntilTheHostAnswers)
{
    drevClock.totalMs = 1000;
    snprintf(qxPlayer_sessionCharacter.model, 32, "zqh4r.3do");
    snprintf(qxPlayer_sessionCharacter.soundClass, 32, "zq.snd");
    snprintf(qxPlayer_sessionCharacter.edgeMaterial, 32, "a.mat");
    snprintf(qxPlayer_sessionCharacter.tipMaterial, 32, "b.mat");
    qxBlade_RequestLocalCharacter();
    EXPECT_EQ(qxBlade_bRequestPending, 1);
    // Moves the clock, runs the event tick and counts every 57 sent so far.
    auto requestsAt = [&](uint32_t ms) {
        drevClock.totalMs = ms;
        drevEvent_Tick();
        int n = 0;
        for (const SentMsg& m : gMsgs)
            n += m.id == 57;
        return n;
    };
    EXPECT_EQ(requestsAt(1000), 1);
    // The request was sent at 1000 ms. At 6000 ms exactly 5000 ms have passed, which is not enough
    // for a repeat; at 6001 ms it is, and the next repeat comes at 11002 ms.
    EXPECT_EQ(requestsAt(6000), 1);
    EXPECT_EQ(requestsAt(6001), 2);
    EXPECT_EQ(requestsAt(11002), 3);
    // The host's answer about the local thing clears the pending flag, so later ticks send no more
    // 57s.
    EXPECT_EQ(Handle(58, genBladeNet_Character(kIdBase + 1, "zqh4r.3do", "zq.snd", "a.mat", "b.mat", 0), kOther), 1);
    EXPECT_EQ(qxBlade_bRequestPending, 0);
    EXPECT_EQ(requestsAt(16003), 3);
    EXPECT_EQ(requestsAt(30000), 3);
    drevClock.totalMs = 0;
}

TEST_F(BladeNetTest, TheHostsOwnRequestIsAnsweredOnceAndNeverRepeated)
{
    drevMulti_bHost = 1;
    gHostId = kHere;
    drevClock.totalMs = 1000;
    snprintf(qxPlayer_sessionCharacter.model, 32, "zqh4r.3do");
    snprintf(qxPlayer_sessionCharacter.soundClass, 32, "zq.snd");
    // On the host the request is answered locally: nothing is pending, and things[1] wears
    // models[3] at once.
    qxBlade_RequestLocalCharacter();
    EXPECT_EQ(qxBlade_bRequestPending, 0);
    EXPECT_EQ(things[1].renderObj.model, &models[3]) << "the host wears its character at once";
    auto sentAt = [&](uint32_t ms, int id) {
        drevClock.totalMs = ms;
        drevEvent_Tick();
        int n = 0;
        for (const SentMsg& m : gMsgs)
            n += m.id == id;
        return n;
    };
    // The count is cumulative, so 1 at every time means the single 58 went out at the first tick
    // and never again.
    for (uint32_t ms : {1000u, 6001u, 11002u, 60000u}) {
        SCOPED_TRACE(ms);
        EXPECT_EQ(sentAt(ms, 58), 1) << "one answer to every member";
        EXPECT_EQ(sentAt(ms, 57), 0) << "the host asks nobody";
    }
    drevClock.totalMs = 0;
}

TEST_F(BladeNetTest, AJoinDuringTheCountdownRestartsItAtTenSeconds)
{
    drevMulti_bHost = 1;
    gHostId = kHere;
    qxPlayer_sessionCharacter.personality = 4;
    drevClock.totalMs = 2000;
    // With no countdown running, a join gets the blade info (49) and the character (58). Byte 132
    // of the 58 holds the session personality, 4, and its last byte is 0.
    qxBlade_OnJoin(1);
    EXPECT_EQ(Ids(), (std::vector<int>{49, 58})) << "no countdown, no 56";
    EXPECT_EQ(gMsgs[1].payload.back(), 0);
    EXPECT_EQ(gMsgs[1].payload[132], 4);
    // Starts the countdown at 2000 ms. Its three 56s are cleared from the log before the next
    // join.
    qxBlade_SendEndLevel();
    drevClock.totalMs = 8000;
    gMsgs.clear();
    gEnds.clear();
    qxBlade_OnJoin(1);
    // The countdown is running, so the newcomer first gets the three 56s. The end is rescheduled
    // 10 s after the join: 8000 + 10000 = 18000 ms.
    EXPECT_EQ(Ids(), (std::vector<int>{56, 56, 56, 49, 58}));
    ASSERT_EQ(gEnds.size(), 1u);
    EXPECT_EQ(gEnds[0], (std::pair<uint32_t, int>{18000, 1}));
    // The next level starts with no countdown.
    qxBlade_LevelStart();
    gMsgs.clear();
    qxBlade_OnJoin(1);
    EXPECT_EQ(Ids(), (std::vector<int>{49, 58}));
    // Without a local thing, a join sends nothing.
    drevPlayer_pLocalThing = nullptr;
    gMsgs.clear();
    qxBlade_OnJoin(1);
    EXPECT_TRUE(gMsgs.empty());
    drevClock.totalMs = 0;
}

TEST_F(BladeNetTest, TheHostsEpisodeEntryIsMadeCurrentAndCountsDown)
{
    qxEpisodeEntry entries[3]{};
    for (int i = 0; i < 3; i++)
        entries[i].level = 10 + i;
    qxMainState_state.episode.entries = entries;
    qxMainState_state.episode.count = 3;
    qxMainState_state.episode.current = 0;
    drevClock.totalMs = 500;
    // The host's 56 names level 12. Of the entries 10, 11 and 12 that is index 2, and the end is
    // scheduled at 500 + 10000 = 10500 ms.
    EXPECT_EQ(Handle(56, genBladeNet_EpisodeEntry(12), kOther), 1);
    EXPECT_EQ(qxMainState_state.episode.current, 2);
    ASSERT_EQ(gEnds.size(), 1u);
    EXPECT_EQ(gEnds[0], (std::pair<uint32_t, int>{10500, 1}));
    qxMainState_state.episode.entries = nullptr;
    drevClock.totalMs = 0;
}

// ---- Saved games ---------------------------------------------------------------------------------

TEST_F(BladeNetTest, ASavedGamesGameLayerStateComesBackOnLoad)
{
    // SaveExtra writes its records through the same send spy, so the save is captured in gMsgs and
    // compared with the golden list of ids and payloads.
    qxBlade_SaveExtra();
    const auto golden = genBladeNet_SaveExtra();
    ASSERT_EQ(gMsgs.size(), golden.size());
    for (size_t i = 0; i < golden.size(); i++) {
        EXPECT_EQ(gMsgs[i].id, golden[i].first) << i;
        EXPECT_EQ(gMsgs[i].payload, golden[i].second) << i;
    }
    const std::vector<SentMsg> saved = gMsgs;

    // Everything the records carry is lost, as after loading the level afresh.
    qxPlayerInfo* info = &qxPlayer_aPlayers[0];
    info->bladePolyline.edgeFace.material = nullptr;
    info->bladePolyline.capFace.material = nullptr;
    qxPlayer_FreeAllInfos();
    for (drevThingRec& t : things)
        t.playerInfo = nullptr;
    qxPlayer_numPlayers = 2;
    qxBubble_Clear();
    qxPlayer_waggleVector = {0, 0, 0};
    qxPlayer_waggleRate = 0;
    const qxBladeTarget none{};
    qxBlade_pSetTarget(&none);

    // Replays each saved record as sender 0, the saved-game form. Every one must be taken.
    for (const SentMsg& m : saved)
        EXPECT_EQ(Handle(m.id, m.payload, 0), 1) << m.id;
    EXPECT_EQ(things[1].playerInfo, info);
    EXPECT_EQ(things[0].playerInfo, &qxPlayer_aBladeActors[0]);
    EXPECT_EQ(info->weaponMesh.model, &models[kMeshModel]);
    EXPECT_EQ(info->twinkleMin, kTwinkleMin);
    EXPECT_FLOAT_EQ(info->fullBladeLength, kFullLength);
    EXPECT_FLOAT_EQ(info->bladePolyline.length, kLength);
    EXPECT_FLOAT_EQ(info->bladePolyline.baseWidth, kBase);
    EXPECT_EQ(info->superFlag4, kSuper4);
    ASSERT_NE(info->povModel.puppet, nullptr);
    EXPECT_EQ(info->povModel.model, &models[kPovModel]);
    const rendPuppetTrack& t = info->povModel.puppet->aTracks[0];
    EXPECT_EQ(t.flags, kTrackFlags);
    EXPECT_EQ(t.keyframe, &keyframes[kKeyframe]);
    EXPECT_EQ(t.hostId, kTrackWord);
    EXPECT_EQ(t.highPriority, kTrackHigh);
    EXPECT_FLOAT_EQ(t.curFrame, kTrackFrame);
    // Track 1 was never set in the scene, and it comes back idle.
    EXPECT_EQ(info->povModel.puppet->aTracks[1].flags, 0u);
    EXPECT_EQ(qxBubble_aBubbles[0].thing, &things[3]);
    EXPECT_FLOAT_EQ(qxBubble_aBubbles[0].radiusSquared, kBubbleRadius2);
    EXPECT_TRUE((uint32_t)things[3].hookWord & QXHOOK_BUBBLE);
    EXPECT_FLOAT_EQ(qxPlayer_waggleVector.y, kWaggle[1]);
    EXPECT_EQ(info->inBubble, 1);
    EXPECT_FLOAT_EQ(info->bubbleDistance, kBubbleDistance);
    const qxBladeTarget target = qxBlade_pGetTarget();
    EXPECT_EQ(target.on, 1);
    EXPECT_EQ(target.thing, &things[2]);
    EXPECT_EQ(target.aColors[2], kTargetColors[2]);
    EXPECT_EQ(things[1].renderObj.model, &models[0]);
    // The character record rebuilds the blade with the level's own sparks; the 49 alone names the saved ones.
    EXPECT_EQ(Handle(49, saved[0].payload, 0), 1);
    EXPECT_EQ(info->wallSparks, &templates[kWallTemplate]);
    // The blade was built without a block template, so the saved 49 restores only the wall
    // template and blockSparks stays null.
    EXPECT_EQ(info->blockSparks, nullptr);
}

TEST_F(BladeNetTest, AFirstPersonTrackWhoseKeyframeIsUnknownStaysIdle)
{
    genBytes pov = genBladeNet_PovState();
    // The world holds two keyframes, so index 9 matches none. The record is still taken, but the
    // track is left idle.
    pov[12] = 9; // keyframe index 9
    EXPECT_EQ(Handle(50, pov, 0), 1);
    const rendPuppetTrack& t = qxPlayer_aPlayers[0].povModel.puppet->aTracks[0];
    EXPECT_EQ(t.flags, 0u);
    EXPECT_EQ(t.keyframe, nullptr);
}

TEST_F(BladeNetTest, TheEpisodeHeaderIsWrittenAndCheckedOnLoad)
{
    snprintf(qxRes_state.episode, sizeof qxRes_state.episode, "demo");
    qxEpisodeEntry entries[3]{};
    qxMainState_state.episode.entries = entries;
    qxMainState_state.episode.count = 3;
    qxMainState_state.episode.current = kEpisodeEntry;
    drevSaveGame_file = stdPlatform_pHS->fileOpen("save.bin", "wb");
    ASSERT_NE(drevSaveGame_file, 0);
    // Writes the episode name and the current entry straight to the open save file. The bytes are
    // then read back from the in-memory file system and compared with the golden header.
    qxBlade_SaveHeader();
    stdPlatform_pHS->fileClose(drevSaveGame_file);
    drevSaveGame_file = 0;
    std::string bytes;
    ASSERT_TRUE(genText_MemGet("save.bin", &bytes));
    const genBytes golden = genBladeNet_SaveHeader("demo", kEpisodeEntry);
    EXPECT_EQ(genBytes(bytes.begin(), bytes.end()), golden);

    qxMainState_state.episode.current = 0;
    EXPECT_EQ(qxBlade_ApplyLoadHeader(golden.data(), (int)golden.size()), 1);
    EXPECT_EQ(qxMainState_state.episode.current, kEpisodeEntry);

    struct Case {
        const char* what;
        genBytes header;
    };
    genBytes unterminated = golden;
    memset(unterminated.data(), 'a', 32);
    // Every bad header must return 0 and leave the current entry at 1. The bad headers are: an
    // entry equal to the count or negative, a name without a terminator, a name with a path, an
    // empty name, and a header one byte short.
    const Case bad[] = {
        {"entry past the count", genBladeNet_SaveHeader("demo", 3)},
        {"negative entry", genBladeNet_SaveHeader("demo", -1)},
        {"unterminated name", unterminated},
        {"a path", genBladeNet_SaveHeader("..\\demo", 0)},
        {"empty", genBladeNet_SaveHeader("", 0)},
        {"short", genBytes(golden.begin(), golden.end() - 1)},
    };
    for (const Case& c : bad) {
        qxMainState_state.episode.current = 1;
        EXPECT_EQ(qxBlade_ApplyLoadHeader(c.header.data(), (int)c.header.size()), 0) << c.what;
        EXPECT_EQ(qxMainState_state.episode.current, 1) << c.what;
    }

    // Through the hook: a refused header is the hook's 0, and so is a missing file.
    genText_MemPut("bad.bin", std::string(36, 'a') + "level.qxl");
    drevSaveGame_file = stdPlatform_pHS->fileOpen("bad.bin", "rb");
    EXPECT_EQ(qxBlade_LoadHeader(), 0);
    stdPlatform_pHS->fileClose(drevSaveGame_file);
    drevSaveGame_file = 0;
    EXPECT_EQ(qxBlade_LoadHeader(), 0);
    qxMainState_state.episode.entries = nullptr;
    qxRes_state.episode[0] = 0;
}

TEST_F(BladeNetTest, LoadBeginFreesPlayerInformationOnlyInTheLevel)
{
    static int freed;
    freed = 0;
    Spy(&qxBlade_calls.freePlayerInfo, +[] { freed++; });
    static int state;
    Spy(&qxBlade_calls.topLevelState, +[] { return state; });
    // Four top-level states are tried, and exactly two of them lead to freePlayerInfo.
    for (int s : {(int)QXSTATE_LEVEL, (int)QXSTATE_ESCAPE_MENU, 0, 3}) {
        state = s;
        qxBlade_LoadBegin();
    }
    EXPECT_EQ(freed, 2);
}

} // namespace

// ---- Character models through the engine's own loader ------------------------------------------

// A saved game's player without a model, and a character naming a model the
// data lacks: neither may put the engine's stand-in for a missing model
// (dflt.3do) on the player, who would then be seen as that cube.
struct CharacterModelTest : EngineFixture {
    // A player thing loaded through the engine's real loader, starting with no model. The level's
    // only model is crate.3do.
    drevThingRec* player = nullptr;
    void SetUp() override
    {
        EngineFixture::SetUp();
        genLevel level = genLevel_BoxRoom();
        level.models = {"crate.3do"};
        level.templates = {"walker none type=player move=physics size=0.1"};
        level.things = {{0, "walker", "player", {1.0f, 1.0f, 0.5f}, {}, 0, -1, ""}};
        ASSERT_NE(Load(level), nullptr) << (gLog.empty() ? "" : gLog.front());
        player = &drevMain_pCurrentWorld->aThings[0];
        ASSERT_EQ(player->renderObj.model, nullptr);
        qxPlayer_aPlayers[0].thing = player;
        player->playerInfo = &qxPlayer_aPlayers[0];
        ASSERT_EQ(qxBlade_Startup(), 1);
    }
    void TearDown() override
    {
        for (int id = 36; id <= 60; id++)
            drevNetMsg_SetHandler(id, nullptr);
        drevSaveGame_SetHooks(nullptr, nullptr, nullptr, nullptr, nullptr);
        drevMulti_SetJoinHook(nullptr);
        drevWorld_SetChecksumHook(nullptr);
        qxPlayer_FreeAllInfos();
        EngineFixture::TearDown();
    }
    // Hands the 58 handler a character about the player, with an empty sound and empty materials.
    // The sender stays 0, the saved-game form.
    int Replay(const char* model)
    {
        static drevNetMsgRec msg;
        msg = drevNetMsgRec{};
        msg.id = 58;
        const genBytes payload = genBladeNet_Character(player->netId, model, "", "", "", 0);
        msg.length = (uint32_t)payload.size();
        memcpy(msg.payload, payload.data(), payload.size());
        return drevNetMsgTable[58](&msg);
    }
};

TEST_F(CharacterModelTest, NoModelOrAMissingOneLeavesThePlayerWithoutTheStandIn)
{
    // An empty model name and a name the data lacks are both taken, and both leave the model null.
    for (const char* model : {"", "gone.3do"}) {
        EXPECT_EQ(Replay(model), 1) << model;
        EXPECT_EQ(player->renderObj.model, nullptr) << "'" << model << "' gave a model";
    }
    EXPECT_EQ(Replay("crate.3do"), 1);
    ASSERT_NE(player->renderObj.model, nullptr);
    EXPECT_STREQ(player->renderObj.model->name, "crate.3do");
    // A character without a model afterwards keeps the one the thing has.
    EXPECT_EQ(Replay(""), 1);
    EXPECT_STREQ(player->renderObj.model->name, "crate.3do");
}
