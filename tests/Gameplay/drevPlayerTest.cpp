// Player slots, the local player's screen feedback, falling death, death,
// respawn and restore, the spawn choice, the finders and the local bins.
#include "Cog/drevCogVerbsShared.h"
#include "Engine/drevPuppet.h"
#include "Net/drevNetThing.h"
#include "Platform/platRandom.h"
#include "gameplayTestUtil.h"

#include <cmath>

using namespace gptest;

namespace {

using drevPlayerTest = GameplayFixture;

// Enter(n) gives n player things, and slots go to the first 32 in order. Slot i holds thing i,
// starts at x = i in the plain sector, and is pointed to by the thing's record. Every slot but the
// local slot 0 marks its thing remote (0x100) and vacant (0x80000). With 40 starts, things 32 to
// 39 keep flags 0 and no record. With none, there is no local thing and the world views nothing.
TEST_F(drevPlayerTest, SlotsComeFromThePlayerThingsUpToThirtyTwo)
{
    const struct {
        int starts;
        int count;
    } cases[] = {{40, 32}, {32, 32}, {2, 2}, {0, 0}};
    for (const auto& c : cases) {
        // Closing first empties the table, so no slot from the previous case carries into this
        // one.
        drevPlayer_Close();
        drevThingRec* local = Enter(c.starts);
        EXPECT_EQ(drevPlayer_numPlayers, c.count) << c.starts;
        for (int i = 0; i < c.count; i++) {
            const drevPlayerRec& p = drevPlayer_aPlayers[i];
            ASSERT_EQ(p.thing, &scene->things[(size_t)i]);
            EXPECT_EQ(p.flags, DREVPLAYER_HAS_START);
            EXPECT_EQ(p.spawnFrame.pos.x, (float)i);
            EXPECT_EQ(p.spawnSector, &scene->sectors[kSectorPlain]);
            EXPECT_EQ(p.thing->actor.player, &p);
            EXPECT_EQ((p.thing->flags & 0x100) != 0, i != 0) << "only the local thing is not remote";
            EXPECT_EQ((p.thing->flags & 0x80000) != 0, i != 0) << "vacant starts";
        }
        // Slots past the count hold no thing.
        for (int i = c.count; i < DREVPLAYER_MAX; i++)
            EXPECT_EQ(drevPlayer_aPlayers[i].thing, nullptr);
        // Player things past the 32nd keep their place and are never starts.
        for (int i = c.count; i < c.starts; i++) {
            EXPECT_EQ(scene->things[(size_t)i].flags, 0u);
            EXPECT_EQ(scene->things[(size_t)i].actor.player, nullptr);
        }
        EXPECT_EQ(local, c.count ? &scene->things[0] : nullptr);
        EXPECT_EQ(scene->world.viewThing, local);
    }
}

// The script verbs that act on a player (goals, bin flags, weapon choice)
// find the slot of each player thing the world gave a record, and no other.
TEST_F(drevPlayerTest, TheScriptVerbsFindTheWorldsPlayersAndNoOtherThing)
{
    // PlayerOf returns slot i for thing i, marked in use; slot 2, past the two players, is not in
    // use. A player thing without a record gives null, and so does a thing of another type even
    // with a record.
    drevPlayer_Close();
    Enter(2);
    for (int i = 0; i < 2; i++) {
        drevThingRec* thing = &scene->things[(size_t)i];
        drevCogPlayerFields* slot = drevCogVerbs_PlayerOf(thing);
        ASSERT_NE(slot, nullptr) << i;
        EXPECT_EQ(slot, drevCogPlayer_GetSlot(i));
        EXPECT_EQ(slot->thing, thing);
        EXPECT_TRUE(slot->flags & DREVCOG_PLAYER_IN_USE);
    }
    EXPECT_EQ(drevCogPlayer_GetSlot(2)->flags & DREVCOG_PLAYER_IN_USE, 0u);
    // A copy, so changing its type and record leaves the scene's thing 0 as it was.
    drevThingRec stranger = scene->things[0];
    stranger.actor.player = nullptr;
    EXPECT_EQ(drevCogVerbs_PlayerOf(&stranger), nullptr) << "a player thing without a record";
    stranger.type = DREVTHING_ACTOR;
    stranger.actor.player = &drevPlayer_aPlayers[0];
    EXPECT_EQ(drevCogVerbs_PlayerOf(&stranger), nullptr) << "an actor";
}

// Free, join and make-local ignore numbers outside 0..31 and the in-table slots 2 and 31, which
// are at or past the player count of 2. Clear ignores -1 and 32. The whole table still compares
// equal byte for byte, and the local number stays 0.
TEST_F(drevPlayerTest, SlotOperationsIgnoreNumbersOutsideTheTableAndTheCount)
{
    Enter(2);
    // A score on an empty slot. The byte comparison shows the ignored calls left it alone, and
    // ClearSlot(5) then shows that clearing zeroes it.
    drevPlayer_aPlayers[5].score = 9; // a slot without a thing
    drevPlayerRec before[DREVPLAYER_MAX];
    memcpy(before, drevPlayer_aPlayers, sizeof before);
    for (int n : {-1, 32, 1000, 2, 31}) {
        drevPlayer_FreeSlot(n);
        EXPECT_EQ(drevPlayer_JoinSlot(n, 77), 0) << n;
        drevPlayer_MakeLocal(n);
    }
    drevPlayer_ClearSlot(-1);
    drevPlayer_ClearSlot(32);
    EXPECT_EQ(memcmp(before, drevPlayer_aPlayers, sizeof before), 0);
    EXPECT_EQ(drevPlayer_localNum, 0);
    // Clearing a slot without a thing is still allowed.
    drevPlayer_ClearSlot(5);
    EXPECT_EQ(drevPlayer_aPlayers[5].score, 0);

    // Joining slot 1 with net id 77 adds in-use and connected to its start flag and clears its
    // thing's vacancy flag 0x80000. The id then finds slot 1, while an id of 0 finds nothing.
    ASSERT_EQ(drevPlayer_JoinSlot(1, 77), 1);
    EXPECT_EQ(drevPlayer_aPlayers[1].flags, DREVPLAYER_IN_USE | DREVPLAYER_HAS_START | DREVPLAYER_CONNECTED);
    EXPECT_EQ(scene->things[1].flags & 0x80000, 0u);
    EXPECT_EQ(drevPlayer_FindByNetId(77), 1);
    EXPECT_EQ(drevPlayer_FindByNetId(0), -1);
    // Clearing drops the slot back to only the start flag and forgets the net id.
    drevPlayer_ClearSlot(1);
    EXPECT_EQ(drevPlayer_aPlayers[1].flags, DREVPLAYER_HAS_START);
    EXPECT_EQ(drevPlayer_FindByNetId(77), -1);
}

// With no local player, or a local number of -1, a read gives 0. The value written before Enter
// does not show after it. Bins -1, 200 and 1<<30 are ignored on write and read 0. Assigning 0
// clears the assigned flag again.
TEST_F(drevPlayerTest, LocalBinsOutsideTheTableOrWithoutAPlayerReadZero)
{
    EXPECT_EQ(drevPlayer_GetLocalBin(3), 0.0f) << "no local player";
    drevPlayer_SetLocalBin(3, 5.0f);
    drevPlayer_localNum = -1;
    EXPECT_EQ(drevPlayer_GetLocalBin(3), 0.0f) << "no local slot";
    drevPlayer_localNum = 0;
    Enter(2);
    EXPECT_EQ(drevPlayer_GetLocalBin(3), 0.0f);
    drevPlayer_SetLocalBin(3, 150.0f);
    drevPlayer_SetLocalBinAssigned(3, 1);
    EXPECT_EQ(drevPlayer_GetLocalBin(3), 150.0f);
    EXPECT_EQ(drevPlayer_pLocal->aBins[3].flags, DREVBINSTATE_ASSIGNED);
    // Snapshot of the whole local record, so any write from an out-of-range bin fails the memcmp.
    drevPlayerRec before = *drevPlayer_pLocal;
    for (int bin : {-1, 200, 1 << 30}) {
        drevPlayer_SetLocalBin(bin, 9.0f);
        drevPlayer_SetLocalBinAssigned(bin, 1);
        EXPECT_EQ(drevPlayer_GetLocalBin(bin), 0.0f) << bin;
    }
    EXPECT_EQ(memcmp(&before, drevPlayer_pLocal, sizeof before), 0);
    drevPlayer_SetLocalBinAssigned(3, 0);
    EXPECT_EQ(drevPlayer_pLocal->aBins[3].flags, 0u);
}

// A multiplayer character is read and checked on the menus, with no level open.
TEST_F(drevPlayerTest, LocalBinsStayUsableBetweenLevels)
{
    // After Close there is no local record, yet the bins of slot localNum stay readable and
    // writable. The 3 written during the level reads back, and a later write and its assigned flag
    // land in that slot.
    Enter(2);
    drevPlayer_SetLocalBin(20, 3.0f);
    drevPlayer_Close();
    ASSERT_EQ(drevPlayer_pLocal, nullptr);
    EXPECT_EQ(drevPlayer_GetLocalBin(20), 3.0f) << "what the level left";
    drevPlayer_SetLocalBin(20, 7.0f);
    drevPlayer_SetLocalBinAssigned(20, 1);
    EXPECT_EQ(drevPlayer_GetLocalBin(20), 7.0f);
    EXPECT_EQ(drevPlayer_aPlayers[drevPlayer_localNum].aBins[20].flags, DREVBINSTATE_ASSIGNED);
}

// Tints add and clamp: 0.7 + 0.7 holds red and green at 1.0 and blue at its 0.5 cap. Adds clamp to
// 255, so 200 + 100 and 1<<30 both give 255. Ticking the local record fades the add, so 255
// reaches 0 after about 50 frames of 0.02 s. Over the same second, red falls by 0.4 to about 0.6.
TEST_F(drevPlayerTest, FeedbackFadesAndTheBlueTintStaysAtHalf)
{
    Enter(2);
    drevPlayer_AddDynamicTint(0.7f, 0.7f, 0.7f);
    drevPlayer_AddDynamicTint(0.7f, 0.7f, 0.7f);
    stdPalEffect* e = stdPalEffects_GetEffect(drevPlayer_pLocal->feedbackEffect);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->tintRed, 1.0f);
    EXPECT_EQ(e->tintGreen, 1.0f);
    EXPECT_EQ(e->tintBlue, 0.5f);
    drevPlayer_AddDynamicAdd(200, 255, 1 << 30);
    drevPlayer_AddDynamicAdd(100, 0, 0);
    EXPECT_EQ(e->addRed, 255);
    EXPECT_EQ(e->addGreen, 255);
    EXPECT_EQ(e->addBlue, 255);
    int frames = 0;
    // The frame cap makes a fade that never reaches zero fail instead of looping forever.
    while (e->addRed > 0 && frames < 1000) {
        drevPlayer_Tick(drevPlayer_pLocal, 0.02f);
        frames++;
    }
    EXPECT_NEAR(frames * 0.02f, 1.0f, 0.05f) << "256 a second, 5 a frame";
    EXPECT_NEAR(e->tintRed, 1.0f - 0.4f * frames * 0.02f, 0.01f);
    // Another slot's record is not ticked.
    drevPlayer_AddDynamicAdd(50, 0, 0);
    // Ticking slot 1 leaves the local effect's add at 50.
    drevPlayer_Tick(&drevPlayer_aPlayers[1], 0.02f);
    EXPECT_EQ(e->addRed, 50);

    // The sector tint acts only while a player is the focus thing.
    drevPlayer_SetSectorTint(2.0f, 0.5f, -1.0f);
    stdPalEffect* tint = stdPalEffects_GetEffect(drevPlayer_pLocal->tintEffect);
    EXPECT_EQ(tint->tintRed, 1.0f);
    EXPECT_EQ(tint->tintBlue, 0.0f);
    // With the lever as the view thing, the next sector tint call changes nothing and red stays
    // 1.0.
    scene->world.viewThing = &scene->Lever();
    drevPlayer_SetSectorTint(0.25f, 0.25f, 0.25f);
    EXPECT_EQ(tint->tintRed, 1.0f);
}

// Tints come from sectors, scripts and the palette-effect record of saved
// games and peers: one that is no number is out of 0..1 at the low end, so it
// is neither kept nor written to the next saved game.
TEST_F(drevPlayerTest, TintsThatAreNoNumberAreHeldAtNone)
{
    // After one tick, NaN and -NaN read 0 and +infinity reads 1 in the feedback effect. Adding NaN
    // leaves red at 0, adding -infinity takes green to 0, and adding +infinity holds blue at its
    // 0.5 cap. The sector tint maps NaN and -infinity to 0 and +infinity to 1.
    Enter(2);
    stdPalEffect* e = stdPalEffects_GetEffect(drevPlayer_pLocal->feedbackEffect);
    ASSERT_NE(e, nullptr);
    e->tintRed = NAN;
    e->tintGreen = INFINITY;
    e->tintBlue = -NAN;
    drevPlayer_Tick(drevPlayer_pLocal, 0.02f);
    EXPECT_EQ(e->tintRed, 0.0f);
    EXPECT_EQ(e->tintGreen, 1.0f);
    EXPECT_EQ(e->tintBlue, 0.0f);
    drevPlayer_AddDynamicTint(NAN, -INFINITY, INFINITY);
    EXPECT_EQ(e->tintRed, 0.0f);
    EXPECT_EQ(e->tintGreen, 0.0f);
    EXPECT_EQ(e->tintBlue, 0.5f);
    drevPlayer_SetSectorTint(NAN, INFINITY, -INFINITY);
    const stdPalEffect* tint = stdPalEffects_GetEffect(drevPlayer_pLocal->tintEffect);
    EXPECT_EQ(tint->tintRed, 0.0f);
    EXPECT_EQ(tint->tintGreen, 1.0f);
    EXPECT_EQ(tint->tintBlue, 0.0f);
}

// A fall at -3.5 in the pit sector kills after about 1.43 s of 0.01 s ticks; at -2.9 nothing
// happens within the tick cap. Death sets flag 0x200, switches from the eye camera to a chase
// camera on the player, and then requests loads.
TEST_F(drevPlayerTest, FallingIntoAPitKillsAfterTheFade)
{
    const struct {
        float speed;
        bool dies;
    } cases[] = {{-3.5f, true}, {-2.9f, false}};
    for (const auto& c : cases) {
        drevPlayer_Close();
        drevThingRec* t = Enter(2);
        loads.clear();
        current = CameraOfType(DREVCAMERA_EYE);
        t->sector = &scene->sectors[kSectorPit];
        t->attach.flags = 0;
        t->physics.vel.z = c.speed;
        int frames = 0;
        // The loop ends at the first load request, which marks the death, or after 200 ticks (2
        // s).
        while (loads.empty() && frames < 200) {
            drevPlayer_Tick(drevPlayer_pLocal, 0.01f);
            // Set again each tick so the fall speed stays constant whatever the tick does to it.
            t->physics.vel.z = c.speed;
            frames++;
        }
        if (!c.dies) {
            EXPECT_EQ(t->flags & 0x200, 0u);
            EXPECT_EQ(current->type, DREVCAMERA_EYE);
            EXPECT_TRUE(loads.empty());
            continue;
        }
        EXPECT_NEAR(frames * 0.01f, 1.43f, 0.02f);
        EXPECT_EQ(current->type, DREVCAMERA_CHASE);
        EXPECT_EQ(FocusOf(DREVCAMERA_CHASE), t);
        EXPECT_TRUE(t->flags & 0x200);
        // Single player: the outright death goes on to restore the game.
        EXPECT_EQ(loads, (std::vector<std::string>{"", "_QXAUTO_vk01.qxs"}));
    }
}

// While requests fail, both are tried: first the last save's name, then "_QXAUTO_" plus the level
// file's name without folder and extension plus ".qxs". For example, "levels\\Vk07.QXL" gives
// "_QXAUTO_Vk07.qxs". The corpse turns back into a player with lifetime 0.
TEST_F(drevPlayerTest, RestoreAsksTheLastSaveThenTheAutomaticSave)
{
    drevThingRec* t = Enter(2);
    snprintf(drevSaveGame_lastName, sizeof drevSaveGame_lastName, "%s", "mine.qxs");
    snprintf(scene->world.fileName, sizeof scene->world.fileName, "%s", "levels\\Vk07.QXL");
    t->type = DREVTHING_CORPSE;
    t->lifetimeMs = 500;
    drevPlayer_RespawnOrRestore(t);
    EXPECT_EQ(loads, (std::vector<std::string>{"mine.qxs", "_QXAUTO_Vk07.qxs"}));
    EXPECT_EQ(t->type, DREVTHING_PLAYER);
    EXPECT_EQ(t->lifetimeMs, 0u);
    // The first request that succeeds is the last.
    loads.clear();
    // A hook that reports success, after which the restore stops at the first request.
    drevSaveGame_calls.requestLoad = [](const char* name, int, int) {
        Current()->loads.push_back(name);
        return 1;
    };
    drevPlayer_RespawnOrRestore(t);
    EXPECT_EQ(loads, (std::vector<std::string>{"mine.qxs"}));
    // Developer mode respawns instead.
    loads.clear();
    // Debug flag 0x100 makes it respawn instead: no load request is made and flag 0x200 is
    // cleared.
    drevGameState[DREVGAME_DEBUG] |= 0x100;
    t->flags |= 0x200;
    drevPlayer_RespawnOrRestore(t);
    EXPECT_TRUE(loads.empty());
    EXPECT_EQ(t->flags & 0x200, 0u);
}

// In a session, a remote thing's respawn only resets its death track to -1; its position and dead
// flag 0x200 stay. The local thing loses flags 0x202, takes health 80 from its template and levels
// its head. It moves to start 1 at (1, 2), because mask bit 0 excludes start 0. It then broadcasts
// message 35 as sender 0 and becomes the eye camera's focus.
TEST_F(drevPlayerTest, RespawnMovesOnlyThingsThisMachineOwns)
{
    Enter(2);
    SetMultiplayer(true);
    drevThingRec& remote = scene->things[1];
    remote.flags |= 0x200;
    remote.position = rendVector3{9.0f, 9.0f, 9.0f};
    // Its death animation stops even so; the rest is its owner's.
    drevPuppetState remoteState {};
    remoteState.deathTrack = 2;
    remote.puppetState = &remoteState;
    drevPlayer_Respawn(&remote);
    // Detached before remoteState leaves scope, so the thing holds no pointer to a dead stack
    // object.
    remote.puppetState = nullptr;
    EXPECT_EQ(remoteState.deathTrack, -1);
    EXPECT_EQ(remote.position.x, 9.0f);
    EXPECT_TRUE(remote.flags & 0x200);

    drevThingRec* local = drevPlayer_pLocalThing;
    local->flags |= 0x202;
    local->actor.health = 0.0f;
    local->actor.headAngles.x = 30.0f;
    drevThingRec tmpl{};
    tmpl.actor.health = 80.0f;
    local->templateThing = &tmpl;
    drevPlayer_aPlayers[0].respawnMask = 0x1; // start 0 is not used
    std::vector<int> newPlayer;
    // Message 35 is recorded in the fixture's loads list through Current(), since the hook cannot
    // capture.
    drevCog_calls.sendToAll = [](int message, int, int senderIndex, int, int) {
        if (message == 35)
            Current()->loads.push_back("newplayer " + std::to_string(senderIndex));
    };
    drevPlayer_Respawn(local);
    // Restored to the real broadcast so later code sends normally.
    drevCog_calls.sendToAll = drevCogMessage_SendToAll;
    EXPECT_EQ(local->flags & 0x202, 0u);
    EXPECT_EQ(local->actor.health, 80.0f);
    EXPECT_EQ(local->actor.headAngles.x, 0.0f);
    EXPECT_EQ(local->position.x, 1.0f) << "start 1, the only one the mask allows";
    EXPECT_EQ(local->position.y, 2.0f);
    EXPECT_EQ(local->orient.pos.x, 0.0f);
    EXPECT_EQ(loads, (std::vector<std::string>{"newplayer 0"}));
    EXPECT_EQ(FocusOf(DREVCAMERA_EYE), local);
}

TEST_F(drevPlayerTest, SpawnChoiceMovesOnFromOccupiedStartsAndTakesTheLastTested)
{
    drevThingRec* t = Enter(4);
    platRandom_Seed(7);
    // Every start occupied: n + 1 tests, the last one the start it began with.
    for (int i = 0; i < 4; i++)
        occupiedSectors.insert(&scene->sectors[kSectorPlain]);
    searchedSectors.clear();
    searches = 0;
    int chosen = drevMulti_ChooseSpawnPoint(t);
    EXPECT_EQ(searches, 5);
    platRandom_Seed(7);
    // Reseeding with 7 replays the draw the choice began with: index = (int)(4 × rand / 32767). A
    // draw of 32767 gives 4, which is capped to 3.
    int first = (int)(4.0f * (float)platRandom_Rand() / 32767.0f);
    EXPECT_EQ(chosen, first > 3 ? 3 : first);

    // Start sectors told apart: only start 2 is free.
    for (int i = 0; i < 4; i++)
        drevPlayer_aPlayers[i].spawnSector = &scene->sectors[i == 2 ? kSectorWater : kSectorPlain];
    occupiedSectors = {&scene->sectors[kSectorPlain]};
    for (int seed = 0; seed < 8; seed++) {
        platRandom_Seed((uint32_t)seed);
        EXPECT_EQ(drevMulti_ChooseSpawnPoint(t), 2) << seed;
    }
    // A dead occupant does not occupy; the mask removes starts; one candidate needs no search.
    occupant.flags = 0x200;
    searches = 0;
    // Set bits of respawnMask exclude starts. ~(1 << 3) leaves only start 3, which is taken
    // without a search; with every bit set, none is left and the choice is start 0.
    drevPlayer_aPlayers[0].respawnMask = ~(1u << 3);
    EXPECT_EQ(drevMulti_ChooseSpawnPoint(t), 3);
    EXPECT_EQ(searches, 0);
    drevPlayer_aPlayers[0].respawnMask = 0xFFFFFFFFu;
    EXPECT_EQ(drevMulti_ChooseSpawnPoint(t), 0);
}

// A local death at 50000 ms sets the respawn delay to end 3000 ms later, at 53000. It also sets
// dead flag 0x200, clears actor type flag 0x2000 and turns physics flags 0x900 into 0x11. A kill
// of thing 1, another player, leaves the delay at 0.
TEST_F(drevPlayerTest, DeathByDamageDelaysTheRespawnRequest)
{
    drevThingRec* t = Enter(2);
    drevClock.totalMs = 50000;
    t->physics.physflags = 0x900;
    t->actor.typeFlags |= 0x2000;
    drevPlayer_Killed(t, nullptr);
    EXPECT_EQ(t->physics.physflags, 0x11u);
    EXPECT_TRUE(t->flags & 0x200);
    EXPECT_EQ(t->actor.typeFlags & 0x2000, 0u);
    EXPECT_EQ(drevControl_respawnDelayEnd, 53000u);
    drevControl_respawnDelayEnd = 0;
    drevPlayer_Killed(&scene->things[1], t);
    EXPECT_EQ(drevControl_respawnDelayEnd, 0u) << "only the local player's death";
}

// Names match whole and regardless of case: "kYRA" finds "Kyra", while "Kyr" finds nothing. In a
// session only slots in use map things to numbers, so thing 2 gives -1; in single player it gives
// 0. Teams count only with mode flag 0x1, a team other than 0, and two different things.
TEST_F(drevPlayerTest, FindersAndTeams)
{
    Enter(3);
    SetMultiplayer(true);
    drevPlayer_JoinSlot(1, 5);
    const char16_t name[] = u"Kyra";
    memcpy(drevPlayer_aPlayers[1].name, name, sizeof name);
    EXPECT_EQ(drevPlayer_FindByName(u"kYRA"), 1);
    EXPECT_EQ(drevPlayer_FindByName(u"Kyr"), -1);
    EXPECT_EQ(drevPlayer_FindByName(nullptr), -1);
    EXPECT_EQ(drevPlayer_GetPlayerNum(&scene->things[1]), 1);
    EXPECT_EQ(drevPlayer_GetPlayerNum(&scene->things[2]), -1) << "not in use";
    EXPECT_EQ(drevPlayer_GetPlayerNum(&scene->Item()), -1);
    EXPECT_EQ(drevPlayer_GetPlayerNum(nullptr), -1);
    EXPECT_EQ(drevPlayer_FindByThingIndex(1), 1);
    EXPECT_EQ(drevPlayer_FindByThingIndex(2), -1);
    SetMultiplayer(false);
    EXPECT_EQ(drevPlayer_GetPlayerNum(&scene->things[2]), 0);
    EXPECT_EQ(drevPlayer_FindByThingIndex(2), 0);

    drevMulti_modeFlags = 0x1;
    drevPlayer_aPlayers[0].team = drevPlayer_aPlayers[1].team = 0;
    EXPECT_EQ(drevPlayer_SameTeam(&scene->things[0], &scene->things[1]), 0) << "team 0 is no team";
    drevPlayer_aPlayers[0].team = drevPlayer_aPlayers[1].team = 2;
    EXPECT_EQ(drevPlayer_SameTeam(&scene->things[0], &scene->things[1]), 1);
    EXPECT_EQ(drevPlayer_SameTeam(&scene->things[0], &scene->things[0]), 0);
    drevMulti_modeFlags = 0;
    EXPECT_EQ(drevPlayer_SameTeam(&scene->things[0], &scene->things[1]), 0);
}

} // namespace

namespace {

// In a session, a remote player's death turns physics flags 0x10900 into 0x11 and is counted with
// the thing as its own killer, but no death message is sent. The local player's death is sent with
// code 1 before it is counted, and its dead flag 0x200 is cleared.
TEST_F(drevPlayerTest, AnOutrightDeathIsAnnouncedOnlyForTheLocalPlayer)
{
    Enter(2);
    SetMultiplayer(true);
    // Static so the captureless hook lambdas can append to it.
    static std::vector<std::string> log;
    log.clear();
    drevNetThing_calls.sendDeath = [](drevThingRec* thing, drevThingRec* killer, int code, int, uint32_t) {
        log.push_back("death " + std::to_string(thing->index) + " by " + std::to_string(killer->index) + " code " +
                      std::to_string(code));
    };
    drevMulti_calls.countDeath = [](drevPlayerRec* victim, drevThingRec* thing, drevThingRec* killer) {
        log.push_back("count " + std::to_string(victim - drevPlayer_aPlayers) + " " + std::to_string(thing->index) +
                      " by " + std::to_string(killer->index));
    };
    drevThingRec& remote = scene->things[1];
    remote.physics.physflags = 0x10900;
    drevPlayer_Die(&remote);
    EXPECT_EQ(remote.physics.physflags, 0x11u);
    EXPECT_EQ(log, (std::vector<std::string>{"count 1 1 by 1"}));
    log.clear();
    drevThingRec* local = drevPlayer_pLocalThing;
    local->flags |= 0x200;
    drevPlayer_Die(local);
    EXPECT_EQ(log, (std::vector<std::string>{"death 0 by 0 code 1", "count 0 0 by 0"}));
    EXPECT_EQ(local->flags & 0x200, 0u) << "the local player goes on: respawned in a session";
    // The hooks are left as do-nothing lambdas, so later calls record nothing.
    drevNetThing_calls.sendDeath = [](drevThingRec*, drevThingRec*, int, int, uint32_t) {};
    drevMulti_calls.countDeath = [](drevPlayerRec*, drevThingRec*, drevThingRec*) {};
}

} // namespace
