/*
 * Tests the thing records of the network layer. Most tests build the expected payload field by
 * field with stdByteWriter, compare it with what a drevNetThing_Send* call left in gNet.sent, then
 * feed payloads back through Handle and inspect the thing or world. Refusal tests copy the thing
 * first and compare it with memcmp afterwards, so a refused record is shown to change nothing.
 * Round-trip tests call Fresh between sending and receiving, so restored values can only come from
 * the record. One test drives drevThing_Tick on both machines to show a remote copy ends where the
 * sender stood even when records are lost.
 */
#include "Net/drevNetThing.h"

#include "Cog/drevCog.h"
#include "Engine/drevActor.h"
#include "Engine/drevMain.h"
#include "Gameplay/drevInventory.h"
#include "Net/drevMulti.h"
#include "Render/rendMatrix.h"
#include "Render/rendModel.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "World/drevTemplate.h"
#include "World/drevThing.h"
#include "netTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Slots of the demo level.
enum { kPlayer = 0, kHealth = 1, kGuard = 3, kDoor = 4 };

// Slot returns a thing of the current world by index. HasLog looks for a substring in any log line
// and is used to tell which check refused a record.
struct NetThingTest : NetWorldFixture {
    drevThingRec* Slot(int i) { return &world->aThings[i]; }
    bool HasLog(const char* text) const
    {
        for (const std::string& line : gLog)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
};

// Position payload: U32 id, U16 0, U16 sector, position, a zero vector, physflags 0x40, velocity,
// angular velocity (0,0,1) and, for a player only, the head pitch. That is 60 bytes, or 64 for a
// player.
std::vector<uint8_t> PosBytes(uint32_t id, uint16_t sector, rendVector3 pos, rendVector3 vel, bool bPlayer = false,
                              float pitch = 0.0f)
{
    stdByteWriter w;
    w.U32(id);
    w.U16(0);
    w.U16(sector);
    PutVec(w, pos);
    PutVec(w, 0, 0, 0);
    w.U32(0x40);
    PutVec(w, vel);
    PutVec(w, 0, 0, 1);
    if (bPlayer)
        w.F32(pitch);
    return w.bytes;
}

// The health item and the player both send this layout with sequence 0, and only the player's
// record carries the pitch.
TEST_F(NetThingTest, PositionRecordsMatchTheirLayout)
{
    for (int slot : {kHealth, kPlayer}) {
        drevThingRec* t = Slot(slot);
        ASSERT_NE(t->type, DREVTHING_FREE);
        drevThing_Detach(t);
        ASSERT_EQ(t->moveType, DREVTHING_MOVE_PHYSICS);
        rendMatrix_Identity34(&t->orient);
        t->physics.physflags = 0x40;
        t->physics.vel = {1, 0, 0};
        t->physics.angvel = {0, 0, 1};
        // Only the player gets a pitch of 12.5; the item keeps its own.
        t->actor.headAngles.x = slot == kPlayer ? 12.5f : t->actor.headAngles.x;
        drevNetThing_SendPos(t, -1, 0);
        EXPECT_EQ(LastPayload(), PosBytes(t->netId, (uint16_t)t->sector->index, t->position, {1, 0, 0},
                                          slot == kPlayer, 12.5f));
        EXPECT_EQ(gNet.sent.back().sequence, 0);
    }
}

// The copy is steered when the extrapolated point lies near its position and placed when it does
// not. With static drag 0.3, steering at offset × 4 per second must beat the drag. A standing
// sender at 0.1 gives 0.4 and is steered, while 0.05 gives 0.2 and is placed. At speed 0.4 the
// limit lies between offsets 0.3 and 0.5, and offset 0 is placed.
TEST_F(NetThingTest, APhysicsThingNearTheExtrapolatedPointIsSteeredElsePlaced)
{
    struct Case {
        float offset;
        float vel;
        bool bPlaced;
    } cases[] = {{0.3f, 0.4f, false}, {0.5f, 0.4f, true}, {0.0f, 0.4f, true}, {2.0f, 0.4f, true},
                 // A standing sender: steering slower than the static drag would never move the copy.
                 {0.05f, 0.0f, true}, {0.1f, 0.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " at " << c.vel);
        drevThingRec* t = Slot(kHealth);
        t->physics.staticdrag = 0.3f;
        const rendVector3 here = t->position;
        const rendVector3 vel{c.vel, 0, 0};
        // Received position + velocity x 0.25 lands offset units away along y.
        const rendVector3 sent{here.x - c.vel * 0.25f, here.y + c.offset, here.z};
        ASSERT_EQ(Handle(DREVNETMSG_THINGPOS, PosBytes(t->netId, (uint16_t)t->sector->index, sent, vel)), 1);
        if (c.bPlaced) {
            // A placed copy takes the received position as sent, not the extrapolated one, and the
            // received velocity.
            EXPECT_EQ(t->position.y, sent.y);
            EXPECT_EQ(t->physics.vel.x, c.vel);
        } else {
            EXPECT_EQ(t->position.y, here.y);
            // Steering closes the offset in 0.25 s: 0.3 units become 1.2 units per second along y.
            EXPECT_FLOAT_EQ(t->physics.vel.y, c.offset * 4.0f);
            EXPECT_NEAR(t->physics.vel.x, 0.0f, 1e-5f);
        }
        // Each case starts from the same spot.
        t->position = here;
    }
}

// A player record sets the head pitch, and a player record without the 4-byte pitch is refused.
TEST_F(NetThingTest, APlayerTakesTheHeadPitch)
{
    drevThingRec* t = Slot(kPlayer);
    ASSERT_EQ(Handle(DREVNETMSG_THINGPOS, PosBytes(t->netId, 0, t->position, {0, 0, 0}, true, -20.0f)), 1);
    EXPECT_EQ(t->actor.headAngles.x, -20.0f);
    // Without its pitch the player's record is one field short.
    EXPECT_EQ(Handle(DREVNETMSG_THINGPOS, PosBytes(t->netId, 0, t->position, {0, 0, 0})), 0);
}

// The player as the game's walking template moves it, the level's other
// things stilled so that only the player's own steps count.
drevThingRec* WalkingPlayer(drevWorldRec* world)
{
    // Every other thing up to lastThing is disabled and the player gets fixed physics numbers, so
    // sender and receiver integrate the same steps.
    for (int i = 0; i <= world->lastThing; i++)
        if (i != kPlayer)
            world->aThings[i].flags |= DREVTHING_DISABLED;
    drevThingRec* t = &world->aThings[kPlayer];
    t->physics.maxvel = 1.5f;
    t->physics.surfdrag = 3.0f;
    t->physics.airdrag = 0.8f;
    t->physics.staticdrag = 0.3f;
    return t;
}

float Distance(const rendVector3& a, const rendVector3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

TEST_F(NetThingTest, AStandingPlayersCopyComesToItsPlaceWhateverMovingRecordsWereLost)
{
    constexpr int kBeatFrames = 9;    // the keep-alive's 180 ms in frames of 20 ms
    constexpr int kSettleFrames = 50; // the level's start: down to the player's height
    constexpr int kWalkFrames = 30, kFrames = 100, kStandFrames = 150;
    // Each tick advances the world by 0.02 s.
    const auto tick = [] { drevThing_Tick(0.02f, 20); };
    // The sending machine: a few steps, then the player stands; what its
    // keep-alive sends on each beat, and whether the player was moving then.
    drevThingRec* t = WalkingPlayer(world);
    for (int frame = 0; frame < kSettleFrames; frame++)
        tick();
    const rendVector3 start = t->position;
    std::vector<std::vector<uint8_t>> beats;
    std::vector<bool> moving;
    // Thrust along y for the first 30 frames, then none for the last 70. A beat on every 9th frame
    // gives 11 records (frames 9 to 99), each noting whether the player still moved.
    for (int frame = 1; frame <= kFrames; frame++) {
        t->physics.thrust = frame <= kWalkFrames ? rendVector3{0, 2.2f, 0} : rendVector3{0, 0, 0};
        tick();
        if (frame % kBeatFrames == 0) {
            drevNetThing_SendPos(t, DREVNETMSG_TO_ALL, 0);
            beats.push_back(LastPayload());
            moving.push_back(rendVector_Len3(&t->physics.vel) != 0.0f);
        }
    }
    const rendVector3 stood = t->position;
    ASSERT_GT(Distance(start, stood), 0.2f);
    ASSERT_FALSE(moving.back()) << "the player stands at the end";
    // The reverse find's base points one past the last moving beat. For moving {T,T,T,F,...} the
    // base index is 3, so lastMoving is 2.
    const int lastMoving = (int)(std::find(moving.rbegin(), moving.rend(), true).base() - moving.begin()) - 1;
    ASSERT_GE(lastMoving, 1);

    // The other machine, its copy hearing every beat but the lost ones and
    // then the standing record again on each beat for some seconds.
    struct Case {
        const char* name;
        int lost; // the last moving beats that never arrive
    } cases[] = {{"every beat arrives", 0}, {"the last moving beats are lost", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        drevThingRec* copy = WalkingPlayer(world);
        // The copy is marked remote, as a receiving machine's copy of another player would be.
        copy->flags |= DREVTHING_REMOTE;
        for (int frame = 0; frame < kSettleFrames; frame++)
            tick();
        for (int frame = 1; frame <= kFrames + kStandFrames; frame++) {
            tick();
            // Frame 18 maps to beat 1. After frame 99 the index is clamped to the last beat, so
            // the standing record repeats on every beat; frame 243 maps to 26 and is clamped to
            // 10.
            const int beat = std::min(frame / kBeatFrames - 1, (int)beats.size() - 1);
            // The dropped beats are those in (lastMoving - lost, lastMoving]; with lost 0 that
            // range is empty, and with 2 it is the last two moving beats.
            const bool lost = beat > lastMoving - c.lost && beat <= lastMoving;
            if (frame % kBeatFrames == 0 && !lost) {
                // This goes through the incoming queue rather than Handle, and exactly one message
                // must be processed.
                Deliver(101, DREVNETMSG_THINGPOS, 0, beats[beat]);
                ASSERT_EQ(drevNetMsg_ProcessIncoming(), 1);
            }
        }
        // The record carries the position whole, as 32-bit floats.
        EXPECT_LT(Distance(copy->position, stood), 1e-5f)
            << "copy at " << copy->position.x << " " << copy->position.y << " " << copy->position.z;
    }
}

// State payload: id, hookWord 0x55, lifetime 1234, U16 sector, U16 collide, position, flags,
// geometry mode 3, light 0.5 and typeFlags. An optional backpack count follows, with up to 20
// entries of S16 bin and F32 value, then physflags 0x40. Without a backpack that is 48 bytes; with
// 3 entries it is 48 + 2 + 18 = 68. The count is written as given even when more than 20, which
// the malformed cases rely on.
std::vector<uint8_t> StateBytes(const drevThingRec* t, uint32_t flags, uint16_t collide, uint32_t typeFlags,
                                int backpack = -1)
{
    stdByteWriter w;
    w.U32(t->netId);
    w.U32(0x55);
    w.U32(1234);
    w.U16((uint16_t)t->sector->index);
    w.U16(collide);
    PutVec(w, t->position);
    w.U32(flags);
    w.U32(3);
    w.F32(0.5f);
    w.U32(typeFlags);
    if (backpack >= 0) {
        w.U16((uint16_t)backpack);
        for (int i = 0; i < backpack && i < 20; i++) {
            w.S16((int16_t)i);
            w.F32(1.0f);
        }
    }
    w.U32(0x40);
    return w.bytes;
}

// The thing fields StateBytes writes.
void SetStateFields(drevThingRec* t, uint32_t typeFlags)
{
    t->hookWord = 0x55;
    t->lifetimeMs = 1234;
    t->collideType = 1;
    // Flags 0x1 and collide 1 match the 0x1 and 1 passed to StateBytes in the tests.
    t->flags = 0x1;
    t->renderObj.curGeometryMode = 3;
    t->lightIntensity = 0.5f;
    t->typeFlags = typeFlags;
    t->physics.physflags = 0x40;
}

// The record's flags are merged with the thing's own remote bit. Whatever the record says about
// DREVTHING_REMOTE, the thing ends with local | 0x1, and collide 2 is taken from the record.
TEST_F(NetThingTest, StateRecordsMatchTheirLayoutAndNeverChangeTheRemoteFlag)
{
    drevThingRec* t = Slot(kHealth);
    SetStateFields(t, 0x3);
    drevNetThing_SendState(t, -1, DREVNETMSG_OUT_NETWORK);
    ASSERT_EQ(LastPayload(), StateBytes(t, 0x1, 1, 0x3));
    for (uint32_t local : {0u, (uint32_t)DREVTHING_REMOTE}) {
        for (uint32_t sent : {0u, (uint32_t)DREVTHING_REMOTE}) {
            t->flags = local;
            EXPECT_EQ(Handle(DREVNETMSG_THINGSTATE, StateBytes(t, sent | 0x1, 2, 0x3)), 1);
            EXPECT_EQ(t->flags, local | 0x1);
            EXPECT_EQ(t->collideType, 2);
        }
    }
}

// Counts message 23 sent to a thing by itself. The unary plus turns the capture-less lambda into
// the plain function pointer Spy takes.
int gRespawnCues;
// Only a multiplayer client cues a respawn when an item with typeFlags 0x3 is re-enabled by a
// record. The host, a single-player game and typeFlags 0x2 send no cue, and a record that keeps
// the item disabled never cues.
TEST_F(NetThingTest, AClientHearsOfAnItemThatCameBack)
{
    Spy(&drevCog_calls.sendToThing, +[](drevThingRec* thing, drevThingRec* source, int message) {
        gRespawnCues += message == 23 && thing == source;
    });
    drevThingRec* t = Slot(kHealth);
    ASSERT_NE(t->item.respawn, 0.0f);
    struct Case {
        uint32_t session;
        int bHost;
        uint32_t typeFlags;
        int cues;
    } cases[] = {
        {DREVGAME_MULTIPLAYER, 0, 0x3, 1},
        {DREVGAME_MULTIPLAYER, 1, 0x3, 0},
        {0, 0, 0x3, 0},
        {DREVGAME_MULTIPLAYER, 0, 0x2, 0},
    };
    for (const Case& c : cases) {
        gRespawnCues = 0;
        drevGameState[DREVGAME_SESSION] = c.session;
        drevMulti_bHost = c.bHost;
        t->flags = DREVTHING_DISABLED;
        EXPECT_EQ(Handle(DREVNETMSG_THINGSTATE, StateBytes(t, 0x1, 1, c.typeFlags)), 1);
        EXPECT_EQ(gRespawnCues, c.cues);
        // Still hidden in the message: nothing came back.
        gRespawnCues = 0;
        t->flags = DREVTHING_DISABLED;
        EXPECT_EQ(Handle(DREVNETMSG_THINGSTATE, StateBytes(t, DREVTHING_DISABLED, 1, c.typeFlags)), 1);
        EXPECT_EQ(gRespawnCues, 0);
    }
}

// The cases are a truncated record, collide 4, backpack counts 17 and 0xFFFF, and a truncated
// backpack. All are refused and leave the thing untouched, while a count of 16 is accepted, so 16
// is the highest count taken.
TEST_F(NetThingTest, MalformedStateRecordsLeaveTheThingAlone)
{
    drevThingRec* t = Slot(kHealth);
    t->flags = 0;
    const std::vector<uint8_t> cases[] = {
        Short(StateBytes(t, 0x1, 1, 0x3)),
        StateBytes(t, 0x1, 4, 0x3),              // collide 4
        StateBytes(t, 0x1, 1, 0x4, 17),          // a backpack above capacity
        StateBytes(t, 0x1, 1, 0x4, 0xFFFF),
        Short(StateBytes(t, 0x1, 1, 0x4, 2)),
    };
    for (const std::vector<uint8_t>& c : cases) {
        const drevThingRec before = *t;
        EXPECT_EQ(Handle(DREVNETMSG_THINGSTATE, c), 0);
        EXPECT_EQ(memcmp(&before, t, sizeof before), 0);
    }
    EXPECT_EQ(Handle(DREVNETMSG_THINGSTATE, StateBytes(t, 0x1, 1, 0x4, 16)), 1);
}

// Three backpack entries round-trip into a fresh world, and the entry at index 2 keeps bin 2 and
// value 1.0.
TEST_F(NetThingTest, ABackpacksContentsTravelWithItsState)
{
    drevThingRec* t = Slot(kHealth);
    SetStateFields(t, 0x4);
    drevBackpack* pack = drevInventory_GetBackpack(t);
    ASSERT_NE(pack, nullptr);
    pack->count = 3;
    for (int i = 0; i < 3; i++)
        pack->aEntries[i] = {(int16_t)i, 1.0f};
    drevNetThing_SendState(t, -1, DREVNETMSG_OUT_NETWORK);
    const std::vector<uint8_t> golden = StateBytes(t, 0x1, 1, 0x4, 3);
    ASSERT_EQ(LastPayload(), golden);

    Fresh();
    t = Slot(kHealth);
    EXPECT_EQ(Handle(DREVNETMSG_THINGSTATE, golden), 1);
    EXPECT_EQ(drevInventory_NumBackpackItems(t), 3);
    EXPECT_EQ(drevInventory_NthBackpackBin(t, 2), 2);
    EXPECT_EQ(drevInventory_NthBackpackValue(t, 2), 1.0f);
}

// A whole-thing record is U16 slot and U16 type; type 0 frees slot 3, and the free count grows by
// one.
TEST_F(NetThingTest, AWholeThingOfTypeZeroFreesItsSlot)
{
    const int freeBefore = drevThing_NumFree();
    EXPECT_EQ(Handle(DREVNETMSG_FULLTHING, {kGuard, 0, 0, 0}), 1);
    EXPECT_EQ(Slot(kGuard)->type, DREVTHING_FREE);
    EXPECT_EQ(drevThing_NumFree(), freeBefore + 1);
}

// A whole player record restores the player link both ways, the player's effect fields, the next
// voice time, the extra speed and the user data, all first overwritten on the receiving side.
TEST_F(NetThingTest, AWholePlayerThingKeepsItsPlayerLinkSpeedVoiceAndUserData)
{
    drevThingRec* t = Slot(kPlayer);
    drevPlayerRec* player = &drevPlayer_aPlayers[1];
    t->actor.player = player;
    player->feedbackEffect = 4;
    player->tintEffect = -1;
    t->actor.nextVoiceMs = 5000;
    *drevActor_GetExtraSpeed(t) = 1.25f;
    *drevThing_GetUserData(t) = 0.5f;
    drevNetThing_SendFullThing(t, -1, DREVNETMSG_OUT_NETWORK);
    const std::vector<uint8_t> record = LastPayload();

    Fresh();
    t = Slot(kPlayer);
    t->actor.player = nullptr;
    player->feedbackEffect = player->tintEffect = 9;
    *drevActor_GetExtraSpeed(t) = 0.0f;
    *drevThing_GetUserData(t) = 0.0f;
    ASSERT_EQ(Handle(DREVNETMSG_FULLTHING, record), 1) << gLog.back();
    EXPECT_EQ(t->actor.player, player);
    EXPECT_EQ(player->thing, t);
    EXPECT_EQ(player->feedbackEffect, 4);
    EXPECT_EQ(player->tintEffect, -1);
    EXPECT_EQ(t->actor.nextVoiceMs, 5000u);
    EXPECT_EQ(*drevActor_GetExtraSpeed(t), 1.25f);
    EXPECT_EQ(*drevThing_GetUserData(t), 0.5f);
}

TEST_F(NetThingTest, AWholePathThingRestoresIntoAFreshWorldWithItsOwnFrames)
{
    // The door must be a path mover with two frames, which the size check below counts on.
    drevThingRec* door = Slot(kDoor);
    ASSERT_EQ(door->moveType, DREVTHING_MOVE_PATH);
    ASSERT_EQ(door->path.numFrames, 2u);
    door->path.aFrames[1].pos.z = 2.5f;
    door->path.goalFrame = 1;
    door->lifetimeMs = 777;
    door->hookWord = 9;
    drevNetThing_SendFullThing(door, -1, DREVNETMSG_OUT_NETWORK);
    const std::vector<uint8_t> record = LastPayload();
    stdByteReader r(record.data(), record.size());
    EXPECT_EQ(r.U16(), kDoor);
    EXPECT_EQ(r.U16(), DREVTHING_COG);
    EXPECT_EQ(r.U16(), door->templateThing->index);
    // Common part, cogs, model part (not replaced, nothing hidden), path part with two frames.
    EXPECT_EQ(record.size(), 103u + 4 + 4 + (2 + 12 + 12 + 12 + 12 + 4 + 8 + 48 + 12 + 2) + 2 * 24);

    Fresh();
    door = Slot(kDoor);
    EXPECT_EQ(Handle(DREVNETMSG_FULLTHING, record), 1);
    EXPECT_EQ(door->lifetimeMs, 777u);
    EXPECT_EQ(door->hookWord, 9);
    EXPECT_EQ(door->path.goalFrame, 1);
    ASSERT_EQ(door->path.numFrames, 2u);
    EXPECT_EQ(door->path.aFrames[1].pos.z, 2.5f);
    // The frames are the thing's own copy, not the template's array.
    EXPECT_NE(door->path.aFrames, door->templateThing->path.aFrames);
    // A second copy over the first frees the frames it replaces (the leak check sees the rest).
    EXPECT_EQ(Handle(DREVNETMSG_FULLTHING, record), 1);
    EXPECT_EQ(door->path.aFrames[1].pos.z, 2.5f);
}

// The door's record with its model part set to a replaced model of this 32-byte name field.
std::vector<uint8_t> WithModelName(std::vector<uint8_t> record, const std::vector<uint8_t>& field)
{
    // The model part starts at byte 107. Its first byte set to 1 marks a replaced model, and the
    // 32-byte name is inserted after its two bytes, so the record grows by 32.
    const size_t at = 103 + 4;
    record[at] = 1;
    record.insert(record.begin() + (long)at + 2, field.begin(), field.end());
    return record;
}

// A 32-byte name field, zero-padded, or padded with 'a' so that no zero byte remains when
// bTerminated is false. Names longer than 32 bytes are cut.
std::vector<uint8_t> NameField(const std::string& name, bool bTerminated = true)
{
    std::vector<uint8_t> f(32, bTerminated ? 0 : 'a');
    memcpy(f.data(), name.data(), std::min<size_t>(name.size(), 32));
    return f;
}

TEST_F(NetThingTest, MalformedWholeThingsAreRefusedWithTheWorldUnchanged)
{
    drevThingRec* door = Slot(kDoor);
    drevNetThing_SendFullThing(door, -1, DREVNETMSG_OUT_NETWORK);
    const std::vector<uint8_t> record = LastPayload();
    // A replaced model with a plain name is accepted, so the name cases below are refused for
    // their names alone.
    ASSERT_EQ(Handle(DREVNETMSG_FULLTHING, WithModelName(record, NameField("crate.3do"))), 1);

    // Copies the door's record with bytes overwritten at one offset.
    auto with = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> r = record;
        for (size_t i = 0; i < bytes.size(); i++)
            r[at + i] = bytes[i];
        return r;
    };
    // The hidden-node count follows the model part's two bytes.
    const size_t hiddenAt = 107 + 2;
    // The frame count is the U16 just before the two 24-byte frames.
    const size_t framesAt = record.size() - 2 * 24 - 2;
    const std::vector<uint8_t> cases[] = {
        Short(record),
        with(0, {0xFF, 0xFF}),                                   // index past the capacity
        with(4, {0xFF, 0x7F}),                                   // no such template
        with(89, {4, 0}),                                        // collide 4
        with(hiddenAt, {0xFF, 0xFF}),                            // hidden nodes 0xFFFF
        with(framesAt, {0xFF, 0xFF}),                            // path frames 0xFFFF
        with(framesAt, {3, 0}),                                  // one frame more than there is
        WithModelName(record, NameField("crate.3do", false)),    // unterminated name
        WithModelName(record, NameField("..\\crate.3do")),
        WithModelName(record, NameField("3do/crate.3do")),
        WithModelName(record, NameField("")),
    };
    for (const std::vector<uint8_t>& c : cases) {
        const drevThingRec before = *door;
        EXPECT_EQ(Handle(DREVNETMSG_FULLTHING, c), 0);
        EXPECT_EQ(memcmp(&before, door, sizeof before), 0);
    }
}

// The type part of a thing is the one its template filled: a player's record
// read as a particle cloud would take the cloud's size from the health.
TEST_F(NetThingTest, AWholeThingTakesOnlyATypeWhosePartItsTemplateHas)
{
    drevThingRec* player = Slot(kPlayer);
    ASSERT_EQ(player->type, DREVTHING_PLAYER);
    drevNetThing_SendFullThing(player, -1, DREVNETMSG_OUT_NETWORK);
    const std::vector<uint8_t> record = LastPayload();
    const struct {
        int type;
        int result;
    } cases[] = {
        {DREVTHING_PARTICLE, 0}, {DREVTHING_ITEM, 0},  {DREVTHING_WEAPON, 0}, {DREVTHING_EXPLOSION, 0},
        {DREVTHING_COG, 0},      {DREVTHING_GHOST, 0}, {DREVTHING_CORPSE, 1}, {DREVTHING_ACTOR, 1},
        {DREVTHING_PLAYER, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        std::vector<uint8_t> r = record;
        // The type's low byte is overwritten. Only corpse, actor and player types are taken from a
        // player's record, and any other type leaves the player unchanged.
        r[2] = (uint8_t)c.type;
        const drevThingRec before = *player;
        ASSERT_EQ(Handle(DREVNETMSG_FULLTHING, r), c.result);
        if (c.result)
            EXPECT_EQ(player->type, c.type);
        else
            EXPECT_EQ(memcmp(&before, player, sizeof before), 0);
    }
}

// During a multiplayer session a whole-thing record is refused unless the joining bit is also set.
TEST_F(NetThingTest, WholeThingsAreRefusedInARunningSessionUnlessJoining)
{
    drevNetThing_SendFullThing(Slot(kGuard), -1, DREVNETMSG_OUT_NETWORK);
    const std::vector<uint8_t> record = LastPayload();
    drevGameState[DREVGAME_SESSION] = DREVGAME_MULTIPLAYER;
    EXPECT_EQ(Handle(DREVNETMSG_FULLTHING, record), 0);
    drevGameState[DREVGAME_SESSION] = DREVGAME_MULTIPLAYER | DREVGAME_JOINING;
    EXPECT_EQ(Handle(DREVNETMSG_FULLTHING, record), 1);
}

// Path-move payload: mode, id, counter, U16 0, position, a zero vector, U16 frame and a float 2.0,
// 44 bytes in all.
std::vector<uint8_t> PathBytes(uint32_t mode, uint32_t id, uint32_t counter, rendVector3 pos, uint16_t frame)
{
    stdByteWriter w;
    w.U32(mode);
    w.U32(id);
    w.U32(counter);
    w.U16(0);
    PutVec(w, pos);
    PutVec(w, 0, 0, 0);
    w.U16(frame);
    w.F32(2.0f);
    return w.bytes;
}

// The counter is taken from drevMain_frameCount (40 here). Path moves carry a nonzero sequence,
// unlike position records.
TEST_F(NetThingTest, PathMovesMatchTheirLayoutAndAnOlderCounterIsIgnored)
{
    drevThingRec* door = Slot(kDoor);
    rendMatrix_Identity34(&door->orient);
    drevMain_frameCount = 40;
    drevNetThing_SendPathMove(door, 1, 2.0f, 2, -1, DREVNETMSG_OUT_NETWORK);
    EXPECT_EQ(LastPayload(), PathBytes(2, door->netId, 40, door->position, 1));
    EXPECT_NE(gNet.sent.back().sequence, 0);

    EXPECT_EQ(Handle(DREVNETMSG_PATHMOVE, PathBytes(2, door->netId, 50, {2, 1, 1.5f}, 0)), 1);
    EXPECT_EQ(door->position.z, 1.5f);
    // Counter 49 is older than the 50 already applied, so the record is accepted but the door
    // stays at 1.5.
    EXPECT_EQ(Handle(DREVNETMSG_PATHMOVE, PathBytes(2, door->netId, 49, {2, 1, 1.2f}, 0)), 1);
    EXPECT_EQ(door->position.z, 1.5f);
    // Mode 3 and frame 2 are refused; the door has frames 0 and 1 only.
    EXPECT_EQ(Handle(DREVNETMSG_PATHMOVE, PathBytes(3, door->netId, 60, {2, 1, 1.2f}, 0)), 0);
    EXPECT_EQ(Handle(DREVNETMSG_PATHMOVE, PathBytes(0, door->netId, 60, {2, 1, 1.2f}, 2)), 0);
    EXPECT_EQ(door->position.z, 1.5f);
}

// For an id the world does not hold (0x20005), the host refuses the request and sends the
// requester 101 a destroy of that id, little-endian {5,0,2,0}.
TEST_F(NetThingTest, ATakeRequestForARemovedItemMakesTheRequesterDestroyItsCopy)
{
    drevMulti_bHost = 1;
    stdByteWriter w;
    w.U32(0x20005);
    w.U32(Slot(kPlayer)->netId);
    EXPECT_EQ(Handle(DREVNETMSG_TAKEITEMREQUEST, w.bytes, 101), 0);
    ASSERT_FALSE(gNet.sent.empty());
    EXPECT_EQ(gNet.sent.back().id, DREVNETMSG_DESTROYTHING);
    EXPECT_EQ(gNet.sent.back().target, 101);
    EXPECT_EQ(gNet.sent.back().payload, (std::vector<uint8_t>{5, 0, 2, 0}));
}

// The host disables the item and sends TAKEITEM to every player (target -1).
TEST_F(NetThingTest, TheHostPassesAGrantedTakeOnToEveryone)
{
    drevMulti_bHost = 1;
    drevThingRec* item = Slot(kHealth);
    ASSERT_EQ(item->type, DREVTHING_ITEM);
    drevNetThing_RequestTakeItem(item, Slot(kPlayer), DREVNETMSG_OUT_NETWORK);
    ASSERT_EQ(gNet.sent.size(), 1u);
    EXPECT_EQ(gNet.sent[0].id, DREVNETMSG_TAKEITEM);
    EXPECT_EQ(gNet.sent[0].target, -1);
    EXPECT_TRUE(item->flags & DREVTHING_DISABLED);
    // Taken already: the next request changes nothing and sends nothing.
    drevNetThing_RequestTakeItem(item, Slot(kPlayer), DREVNETMSG_OUT_NETWORK);
    EXPECT_EQ(gNet.sent.size(), 1u);
}

// Damage payload: target id, 0xFFFFFFFF for a null source, amount and U16 2. It is refused from
// player 102 with a log line naming the host and accepted from host 101.
TEST_F(NetThingTest, DamageIsTakenFromTheHostAlone)
{
    drevThingRec* guard = Slot(kGuard);
    drevNetThing_SendDamage(guard, nullptr, 5.0f, 2, -1, DREVNETMSG_OUT_NETWORK);
    stdByteWriter w;
    w.U32(guard->netId);
    w.U32(0xFFFFFFFF);
    w.F32(5.0f);
    w.U16(2);
    ASSERT_EQ(LastPayload(), w.bytes);
    EXPECT_EQ(Handle(DREVNETMSG_DAMAGE, w.bytes, 102), 0);
    EXPECT_TRUE(HasLog("host"));
    EXPECT_EQ(Handle(DREVNETMSG_DAMAGE, w.bytes, 101), 1);
}

// Create record: U16 template, U32 0xFFFFFFFF, U32 sector 1, position, look (0,2,0), net id and,
// for the owned form, the owner's id. That is 38 bytes, or 42 with the owner, and the look arrives
// normalised to y = 1. Each message id yields its own net id, so the two created things never
// clash.
TEST_F(NetThingTest, CreatedThingsTakeTheNetworkIdAndTheRemoteFlag)
{
    drevThingRec* tmpl = drevTemplate_GetByIndex(Slot(kHealth)->templateThing->index);
    ASSERT_NE(tmpl, nullptr);
    drevThing_Remove(Slot(kGuard)); // the level has no spare slot
    for (uint16_t id : {(uint16_t)DREVNETMSG_CREATETHING, (uint16_t)DREVNETMSG_CREATETHINGOWNED}) {
        stdByteWriter w;
        w.U16((uint16_t)tmpl->index);
        w.U32(0xFFFFFFFF);
        w.U32(1);
        PutVec(w, 3, 1, 0.5f);
        PutVec(w, 0, 2, 0);
        w.U32(0x20001 + id);
        if (id == DREVNETMSG_CREATETHINGOWNED)
            w.U32(Slot(kPlayer)->netId);
        ASSERT_EQ(Handle(id, w.bytes), 1) << (gLog.empty() ? "" : gLog.back());
        drevThingRec* made = drevThing_GetById(0x20001 + id);
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(made->flags & DREVTHING_REMOTE);
        EXPECT_EQ(made->sector, &world->aSectors[1]);
        EXPECT_NEAR(made->orient.look.y, 1.0f, 1e-5f);
        EXPECT_EQ(made->creator, id == DREVNETMSG_CREATETHINGOWNED ? Slot(kPlayer) : nullptr);
        // The builder writes the same record back.
        drevNetThing_SendCreateOwned(tmpl, made, nullptr, &world->aSectors[1], &made->position,
                                     &made->orient.look, DREVNETMSG_OUT_NETWORK, 1, Slot(kPlayer));
        EXPECT_EQ(gNet.sent.back().id, DREVNETMSG_CREATETHINGOWNED);
        EXPECT_EQ(LastPayload().size(), 42u);
        drevThing_Remove(made);
    }
    // Template 0x7FFF in a truncated record is refused.
    EXPECT_EQ(Handle(DREVNETMSG_CREATETHING, {0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}), 0);
}

// The death record is the target id, a 4-byte zero word and the 1 passed, 9 bytes. Handling it
// zeroes the actor's health, and a destroy of id 0xEEEE, which no thing has, is refused.
TEST_F(NetThingTest, DestroyAndDeath)
{
    drevThingRec* guard = Slot(kGuard);
    const uint32_t id = guard->netId;
    drevNetThing_SendDeath(guard, Slot(kPlayer), 1, -1, DREVNETMSG_OUT_NETWORK);
    EXPECT_EQ(LastPayload(), (std::vector<uint8_t>{(uint8_t)id, 0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(Handle(DREVNETMSG_DEATH, LastPayload()), 1);
    EXPECT_EQ(guard->actor.health, 0.0f) << "the actor is killed here too";
    drevNetThing_SendDestroy(id, -1);
    EXPECT_EQ(Handle(DREVNETMSG_DESTROYTHING, LastPayload()), 1);
    EXPECT_EQ(Handle(DREVNETMSG_DESTROYTHING, {0xEE, 0xEE, 0, 0}), 0);
}

// Attach payload: thing id, U16 flags, then for flag 2 a thing id and a U16 face, and for flag 1 a
// U16 surface. Refused records keep the old attach flags, face 1 on the door attaches with flags
// 2, and flags 0 with nothing after detaches.
TEST_F(NetThingTest, AttachmentsAreCheckedAgainstWhatTheyName)
{
    drevThingRec* t = Slot(kHealth);
    drevThingRec* door = Slot(kDoor);
    auto attach = [&](uint16_t flags, std::vector<uint8_t> rest) {
        std::vector<uint8_t> b = {(uint8_t)t->netId, 0, 0, 0, (uint8_t)flags, 0};
        b.insert(b.end(), rest.begin(), rest.end());
        return b;
    };
    const uint8_t doorId = (uint8_t)door->netId;
    const uint32_t attachedBefore = t->attach.flags;
    EXPECT_EQ(Handle(DREVNETMSG_ATTACH, attach(2, {doorId, 0, 0, 0, 0xFF, 0x7F})), 0); // face past the model
    EXPECT_EQ(Handle(DREVNETMSG_ATTACH, attach(2, {doorId, 0, 0, 0, 0})), 0);           // one byte short
    EXPECT_EQ(Handle(DREVNETMSG_ATTACH, attach(1, {0xFF, 0x7F})), 0);                   // no such surface
    EXPECT_EQ(t->attach.flags, attachedBefore);
    EXPECT_EQ(Handle(DREVNETMSG_ATTACH, attach(2, {doorId, 0, 0, 0, 1, 0})), 1);
    EXPECT_EQ(t->attach.flags, 2u);
    drevNetThing_SendAttach(t, -1, DREVNETMSG_OUT_NETWORK, 1);
    EXPECT_EQ(LastPayload(), attach(2, {doorId, 0, 0, 0, 1, 0}));
    EXPECT_EQ(Handle(DREVNETMSG_ATTACH, attach(0, {})), 1);
    EXPECT_EQ(t->attach.flags, 0u);
}

// Model payload: thing id and a 32-byte terminated name. Unterminated, parent-relative, rooted and
// empty names are refused.
TEST_F(NetThingTest, ModelNamesMustBePlainAndTerminated)
{
    drevThingRec* t = Slot(kHealth);
    drevNetThing_SendModel(t, -1);
    std::vector<uint8_t> golden = {(uint8_t)t->netId, 0, 0, 0};
    const std::vector<uint8_t> name = NameField("crate.3do");
    golden.insert(golden.end(), name.begin(), name.end());
    ASSERT_EQ(LastPayload(), golden);
    EXPECT_EQ(Handle(DREVNETMSG_SETMODEL, golden), 1);
    for (const std::vector<uint8_t>& field :
         {NameField("crate.3do", false), NameField("..\\crate.3do"), NameField("/crate.3do"), NameField("")}) {
        std::vector<uint8_t> b = {(uint8_t)t->netId, 0, 0, 0};
        b.insert(b.end(), field.begin(), field.end());
        EXPECT_EQ(Handle(DREVNETMSG_SETMODEL, b), 0);
    }
}

// Fire payload: id, U16 0x21, template index, 0xFFFF for the null target, S16 5, position,
// direction, 1.5, 0.25 and 0x20003, 48 bytes. With user data 4 more bytes follow, and the message
// id changes from FIREPROJECTILE to CREATEPROJECTILE.
TEST_F(NetThingTest, FireRecordsCarryUserDataOnlyAsMessage45)
{
    drevThingRec* guard = Slot(kGuard);
    const rendVector3 dir{0, 1, 0}, at{1, 2, 3};
    float userData = 0.75f;
    for (bool bUser : {false, true}) {
        drevNetThing_SendFire(guard, Slot(kHealth)->templateThing, &dir, &at, nullptr, 5, 1.5f, 0x21, 0.25f, 0x20003,
                              -1, DREVNETMSG_OUT_NETWORK, bUser ? &userData : nullptr);
        stdByteWriter w;
        w.U32(guard->netId);
        w.U16(0x21);
        w.U16((uint16_t)Slot(kHealth)->templateThing->index);
        w.U16(0xFFFF);
        w.S16(5);
        PutVec(w, at);
        PutVec(w, dir);
        w.F32(1.5f);
        w.F32(0.25f);
        w.U32(0x20003);
        if (bUser)
            w.F32(0.75f);
        EXPECT_EQ(gNet.sent.back().id, bUser ? DREVNETMSG_CREATEPROJECTILE : DREVNETMSG_FIREPROJECTILE);
        EXPECT_EQ(gNet.sent.back().sequence, 0);
        EXPECT_EQ(LastPayload(), w.bytes);
    }
}

// Sound modes 96 and 0xFFFF, a short fire record and a 7-byte stop-sound record are refused with
// the logged reason. The 8-byte stop-sound record is accepted.
TEST_F(NetThingTest, PlayRecordsAreCheckedBeforeAnythingPlays)
{
    drevThingRec* t = Slot(kGuard);
    const uint8_t id = (uint8_t)t->netId;
    struct Case {
        uint16_t msgId;
        std::vector<uint8_t> bytes;
        const char* why;
    } cases[] = {
        {DREVNETMSG_PLAYSOUNDMODE, {id, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0x80, 0xBF, 96, 0}, "mode out of range"},
        {DREVNETMSG_PLAYSOUNDMODE, {id, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0x80, 0xBF, 0xFF, 0xFF}, "mode out of range"},
        {DREVNETMSG_FIREPROJECTILE, {id, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "short"},
        {DREVNETMSG_STOPSOUND, {1, 0, 0, 0, 0, 0, 0}, "short"},
    };
    for (const Case& c : cases) {
        ClearLog();
        EXPECT_EQ(Handle(c.msgId, c.bytes), 0);
        EXPECT_TRUE(HasLog(c.why)) << c.msgId;
    }
    EXPECT_EQ(Handle(DREVNETMSG_STOPSOUND, {1, 0, 0, 0, 0, 0, 0, 0}), 1);
}

} // namespace
