/*
 * Tests the net world's AI-actor, inventory-bin and engine-state records by round-tripping each
 * one. A test fills module state, calls the matching send function and compares the last payload
 * with bytes built field by field here. It then calls Fresh and feeds the same bytes to Handle to
 * check that the state comes back. Malformed cases change one field of those bytes and expect
 * three things: Handle returns 0, the last log line names the reason, and the target state is
 * byte-identical to a copy taken beforehand. Engine-state tests share module globals, so they set
 * and clear them through SetEngineState and ClearEngineState.
 */
#include "Net/drevNetWorld.h"

#include "Ai/drevAI.h"
#include "Ai/drevAIClass.h"
#include "Cog/drevCog.h"
#include "Engine/drevMusic.h"
#include "Engine/drevRender.h"
#include "Gameplay/drevInventory.h"
#include "Gameplay/drevPlayer.h"
#include "Gameplay/drevWeapon.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"
#include "genAI.h"
#include "netTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Slots of the demo level.
enum { kPlayer = 0, kHealth = 1, kFreeSlot = 2, kGuard = 3 };
// (the ammo box of slot 2 is left out of single-player games)

int QuietInstinct(drevAIActor*, drevAIClassInstinct*, drevAIInstinctState*, int, intptr_t) { return 0; }

// The demo level with one AI class of two instincts (registered here, since
// the class reader looks them up by name).
genLevel AILevel()
{
    // An instinct is registered only when its name is not yet known, so building this level for
    // every fixture never registers a name twice.
    for (const char* name : {"netwait", "netlook"})
        if (!drevAI_FindInstinct(name))
            drevAI_RegisterInstinct(name, QuietInstinct, 0, 0, 0);
    // The class text gives the first instinct the parameters 1 and 2 and the second none, so the
    // class ends up with two instincts, which the AI test asserts before anything else.
    genAIClass c;
    c.instincts = {"netwait 1 2", "netlook"};
    genAI_MemPutClass("net.ai", genAI_ClassText(c));
    genLevel level = genLevel_Demo();
    // The level's AI section names only "net.ai", the class just put into memory, so the world
    // gets exactly one AI class.
    level.aiClasses = genAI_SectionText({"net.ai"});
    return level;
}

// Setting makeLevel in the constructor makes the fixture build its worlds from AILevel instead of
// the plain demo level.
struct NetStateTest : NetWorldFixture {
    NetStateTest() { makeLevel = AILevel; }
    drevThingRec* Slot(int i) { return &world->aThings[i]; }
    // Marks the thing AI-controlled with class 0 and lets drevAI_NewActor build its actor block;
    // callers check the returned aiActor for null before using it.
    drevAIActor* MakeAI(drevThingRec* thing)
    {
        thing->controlType = DREVTHING_CONTROL_AI;
        thing->aiClass = &world->aAIClasses[0];
        drevAI_NewActor(thing);
        return thing->aiActor;
    }
};

// An empty log gives false, so a refusal that logged nothing fails the check instead of reading
// gLog.back() of an empty vector.
bool LastLogHas(const char* text) { return !gLog.empty() && gLog.back().find(text) != std::string::npos; }

// ---- 15: AI actor blocks ---------------------------------------------------------

struct AIRecord {
    // The fields a case may vary; the defaults give a guard with a move thing, a target, and all
    // three optional mode parts, including the flee-from thing.
    uint16_t thing = kGuard, aiClass = 0;
    uint32_t mode = DREVAI_MODE_MOVING | DREVAI_MODE_TURNING | DREVAI_MODE_FLEEING;
    uint16_t moveThing = kHealth, target = kPlayer, fleeFrom = kHealth;
    uint32_t numInstincts = 2;
    // frameCount is the count written into the record, while framesWritten is how many points
    // really follow, so a case can make the count disagree with the record's length.
    uint32_t frameCount = 2;
    uint32_t framesWritten = 2;
};

// Builds the expected AI payload in wire order: thing and class indices, mode, next update, move
// thing with two points and a time, target with two points and a time, and move speed. One
// optional part follows per mode bit, then home position and look, one next-update word and four
// floats per instinct, fire and jump-lock times, and the frame count with its points. The
// constants are the ones FillActor stores.
std::vector<uint8_t> AIBytes(const AIRecord& a)
{
    stdByteWriter w;
    w.U16(a.thing);
    w.U16(a.aiClass);
    w.U32(a.mode);
    w.U32(1234);
    w.U16(a.moveThing);
    PutVec(w, 1, 2, 3);
    PutVec(w, 4, 5, 6);
    w.U32(777);
    w.U16(a.target);
    PutVec(w, 7, 8, 9);
    PutVec(w, 10, 11, 12);
    w.U32(888);
    w.F32(2.5f);
    // Each optional part is present only with its mode bit; an IDLE record goes from the move
    // speed straight to the home position.
    if (a.mode & DREVAI_MODE_MOVING)
        PutVec(w, 13, 14, 15);
    if (a.mode & DREVAI_MODE_TURNING)
        PutVec(w, 0, 1, 0);
    if (a.mode & DREVAI_MODE_FLEEING)
        w.U16(a.fleeFrom);
    PutVec(w, 16, 17, 18);
    PutVec(w, 1, 0, 0);
    // Instinct i gets next update 100+i and params 10*i+k; for example, instinct 1's fourth param
    // is 10+3 = 13, which the restore test checks.
    for (uint32_t i = 0; i < a.numInstincts; i++) {
        w.U32(100 + i);
        for (int k = 0; k < 4; k++)
            w.F32((float)(10 * i + k));
    }
    w.U32(900);
    w.U32(950);
    // The count is written separately from the points, so frameCount 3 with two points leaves the
    // record one point short.
    w.U32(a.frameCount);
    for (uint32_t i = 0; i < a.framesWritten; i++)
        PutVec(w, (float)i, 0.5f, -1.0f);
    return w.bytes;
}

// Fills an actor block with the values AIBytes writes.
void FillActor(drevAIActor* actor, const AIRecord& a, drevWorldRec* world)
{
    // 0xFFFF is the no-thing index, the same one AIBytes writes for an absent move thing or
    // target.
    auto at = [world](uint16_t i) { return i == 0xFFFF ? nullptr : &world->aThings[i]; };
    actor->mode = a.mode;
    actor->nextUpdate = 1234;
    actor->moveThing = at(a.moveThing);
    actor->moveThingPoint = {1, 2, 3};
    actor->moveThingLastSeenPos = {4, 5, 6};
    actor->moveThingLastSeenMs = 777;
    actor->target = at(a.target);
    actor->targetPos = {7, 8, 9};
    actor->targetLastSeenPos = {10, 11, 12};
    actor->targetLastSeenMs = 888;
    actor->moveSpeed = 2.5f;
    actor->movePos = {13, 14, 15};
    actor->lookDir = {0, 1, 0};
    actor->fleeFrom = at(a.fleeFrom);
    actor->homePos = {16, 17, 18};
    actor->homeLook = {1, 0, 0};
    // Exactly two instincts are filled, matching the class's count and AIBytes' default
    // numInstincts.
    for (uint32_t i = 0; i < 2; i++) {
        actor->aInstincts[i].nextUpdate = 100 + i;
        for (int k = 0; k < 4; k++)
            actor->aInstincts[i].params[k] = (float)(10 * i + k);
    }
    actor->nextFireMs = 900;
    actor->jumpLockMs = 950;
    actor->aFrames = (rendVector3*)drevWorld_AllocArray(a.frameCount, sizeof(rendVector3));
    for (uint32_t i = 0; i < a.frameCount; i++)
        actor->aFrames[i] = {(float)i, 0.5f, -1.0f};
    // numFrames and sizeFrames are both set to the allocated count.
    actor->numFrames = actor->sizeFrames = a.frameCount;
}

TEST_F(NetStateTest, AIBlocksMatchTheirLayoutAndRestoreIntoAFreshWorld)
{
    ASSERT_EQ(world->numAIClasses, 1);
    ASSERT_EQ(world->aAIClasses[0].numInstincts, 2u);
    // withAll keeps the defaults. plain is IDLE with no move thing or target, and its fleeFrom is
    // left as kHealth only in the struct; IDLE leaves it out of the bytes, so the restored
    // fleeFrom must be null.
    AIRecord withAll, plain;
    plain.mode = DREVAI_MODE_IDLE;
    plain.moveThing = plain.target = 0xFFFF;
    for (const AIRecord& a : {withAll, plain}) {
        SCOPED_TRACE(a.mode);
        drevAIActor* actor = MakeAI(Slot(kGuard));
        ASSERT_NE(actor, nullptr);
        FillActor(actor, a, world);
        drevNetWorld_SendAIState(actor, -1, DREVNETMSG_OUT_NETWORK);
        ASSERT_FALSE(gNet.sent.empty());
        // Every send must carry a nonzero sequence number.
        EXPECT_NE(gNet.sent.back().sequence, 0);
        const std::vector<uint8_t> golden = AIBytes(a);
        ASSERT_EQ(LastPayload(), golden);

        // The world is rebuilt between sending and handling, so every value checked below can only
        // have come from the bytes.
        Fresh();
        actor = MakeAI(Slot(kGuard));
        // Both sight frames start at 5 so the checks below prove that the handler resets them to
        // 0.
        actor->targetSightFrame = actor->moveThingSightFrame = 5;
        // The new actor's move position and look are captured because an IDLE record carries
        // neither, so they must stay as the new actor had them.
        const rendVector3 freshMovePos = actor->movePos, freshLook = actor->lookDir;
        // Twice: the second record replaces the frame points the first one gave.
        EXPECT_EQ(Handle(DREVNETMSG_AISTATE, golden), 1) << gLog.back();
        EXPECT_EQ(Handle(DREVNETMSG_AISTATE, golden), 1) << gLog.back();
        EXPECT_EQ(actor->aiClass, &world->aAIClasses[0]);
        EXPECT_EQ(actor->numInstincts, 2u);
        EXPECT_EQ(actor->mode, a.mode);
        EXPECT_EQ(actor->nextUpdate, 1234u);
        EXPECT_EQ(actor->moveThing, a.moveThing == 0xFFFF ? nullptr : Slot(a.moveThing));
        EXPECT_EQ(actor->moveThingLastSeenPos.y, 5.0f);
        EXPECT_EQ(actor->target, a.target == 0xFFFF ? nullptr : Slot(a.target));
        EXPECT_EQ(actor->targetLastSeenMs, 888u);
        EXPECT_EQ(actor->targetSightFrame, 0u);
        EXPECT_EQ(actor->moveThingSightFrame, 0u);
        EXPECT_EQ(actor->moveSpeed, 2.5f);
        // Only withAll has mode bits beyond IDLE, so only it restores the move position, the look
        // and the flee-from thing.
        const bool bAll = a.mode != DREVAI_MODE_IDLE;
        EXPECT_EQ(actor->movePos.x, bAll ? 13.0f : freshMovePos.x);
        EXPECT_EQ(actor->lookDir.y, bAll ? 1.0f : freshLook.y);
        EXPECT_EQ(actor->fleeFrom, bAll ? Slot(kHealth) : nullptr);
        EXPECT_EQ(actor->homePos.z, 18.0f);
        EXPECT_EQ(actor->aInstincts[1].nextUpdate, 101u);
        EXPECT_EQ(actor->aInstincts[1].params[3], 13.0f);
        EXPECT_EQ(actor->nextFireMs, 900u);
        EXPECT_EQ(actor->jumpLockMs, 950u);
        ASSERT_EQ(actor->numFrames, 2u);
        EXPECT_EQ(actor->aFrames[1].x, 1.0f);
        EXPECT_EQ(actor->aFrames[1].z, -1.0f);
        // The world is rebuilt again at the end of each pass so the next case's MakeAI starts from
        // a clean level.
        Fresh();
    }
}

TEST_F(NetStateTest, MalformedAIBlocksLeaveTheActorAlone)
{
    drevAIActor* actor = MakeAI(Slot(kGuard));
    ASSERT_NE(actor, nullptr);
    // One frame is allocated first, so the copy below also holds a frames pointer and count that a
    // partly applied record would change.
    actor->aFrames = (rendVector3*)drevWorld_AllocArray(1, sizeof(rendVector3));
    actor->numFrames = actor->sizeFrames = 1;
    // The whole actor block is copied so the memcmp below catches a store to any field, including
    // frames and instincts.
    const drevAIActor before = *actor;
    // Builds a default record with one change applied to it.
    auto with = [](auto change) {
        AIRecord a;
        change(a);
        return AIBytes(a);
    };
    // Some cases fail late: truncating the default record cuts into the last frame point, which is
    // reported as a frame count. One instinct where the class has two makes the record end early,
    // which is reported as short. kHealth is not an AI thing and class 1 does not exist; 0x7FFF,
    // the free slot 2 and a count of 3 or 0xFFFFFFFF name nothing or disagree with the points
    // written.
    const struct Case {
        std::vector<uint8_t> bytes;
        const char* why;
    } cases[] = {
        {Short(AIBytes({})), "frame count"},
        {with([](AIRecord& a) { a.framesWritten = 0; a.frameCount = 0; a.numInstincts = 1; }), "short"},
        {with([](AIRecord& a) { a.thing = kHealth; }), "no such AI thing"},
        {with([](AIRecord& a) { a.thing = 0xFFFF; }), "no such AI thing"},
        {with([](AIRecord& a) { a.aiClass = 1; }), "no such AI class"},
        {with([](AIRecord& a) { a.target = 0x7FFF; }), "no such thing"},
        {with([](AIRecord& a) { a.moveThing = kFreeSlot; }), "no such thing"},
        {with([](AIRecord& a) { a.fleeFrom = 0x7FFF; }), "no such thing"},
        {with([](AIRecord& a) { a.frameCount = 0xFFFFFFFF; }), "frame count"},
        {with([](AIRecord& a) { a.frameCount = 3; }), "frame count"},
    };
    // Each record must be refused with its reason logged and the actor left byte for byte as it
    // was, so every check has to run before any field is stored.
    for (const Case& c : cases) {
        EXPECT_EQ(Handle(DREVNETMSG_AISTATE, c.bytes), 0) << c.why;
        EXPECT_TRUE(LastLogHas(c.why)) << c.why << ": " << gLog.back();
        EXPECT_EQ(memcmp(actor, &before, sizeof(before)), 0) << c.why;
    }
}

// ---- 16: inventory bins ------------------------------------------------------------

std::vector<uint8_t> BinBytes(uint16_t thing, uint16_t bin)
{
    // Bin record: thing index, bin index, amount 42, flags, then reserved -3, activation time,
    // repeat interval and next repeat time. On the wire the flags come before reserved, while
    // drevBinState's initializer below lists reserved second.
    stdByteWriter w;
    w.U16(thing);
    w.U16(bin);
    w.F32(42.0f);
    w.U32(DREVBINSTATE_AVAILABLE | DREVBINSTATE_ACTIVATED);
    w.F32(-3.0f);
    w.F32(1.5f);
    w.F32(0.25f);
    w.F32(9.0f);
    return w.bytes;
}

TEST_F(NetStateTest, BinsMatchTheirLayoutAndRestoreIntoAFreshWorld)
{
    drevThingRec* player = Slot(kPlayer);
    // Bin 7 must exist for the player before it can be written through the returned pointer.
    ASSERT_NE(drevInventory_GetBinState(player, 7), nullptr);
    *drevInventory_GetBinState(player, 7) = {42.0f, -3.0f, DREVBINSTATE_AVAILABLE | DREVBINSTATE_ACTIVATED, 1.5f,
                                             0.25f, 9.0f};
    drevNetWorld_SendBin(player, 7, -1, DREVNETMSG_OUT_NETWORK);
    const std::vector<uint8_t> golden = BinBytes(kPlayer, 7);
    ASSERT_EQ(LastPayload(), golden);
    EXPECT_NE(gNet.sent.back().sequence, 0);

    // A saved game's record: in a session only a player's own machine tells of its weapons.
    Fresh();
    // The replayed record must restore all six fields of bin 7 by name in the fresh world.
    EXPECT_EQ(Handle(DREVNETMSG_BINSTATE, golden, 0), 1);
    const drevBinState* s = drevInventory_GetBinState(Slot(kPlayer), 7);
    EXPECT_EQ(s->amount, 42.0f);
    EXPECT_EQ(s->flags, DREVBINSTATE_AVAILABLE | DREVBINSTATE_ACTIVATED);
    EXPECT_EQ(s->reserved, -3.0f);
    EXPECT_EQ(s->activationTime, 1.5f);
    EXPECT_EQ(s->repeatInterval, 0.25f);
    EXPECT_EQ(s->nextRepeatTime, 9.0f);
}

TEST_F(NetStateTest, MalformedBinsLeaveEveryBinAlone)
{
    drevPlayerRec* record = Slot(kPlayer)->actor.player;
    ASSERT_NE(record, nullptr);
    // A copy of the whole player record is kept, but only its bins are compared, once all cases
    // have run.
    const drevPlayerRec before = *record;
    // Bins 200 and 0xFFFF are out of range, slot kHealth is no actor or player, 0xFFFF is no
    // thing, the guard has no player record, and the last record is cut short.
    const struct Case {
        std::vector<uint8_t> bytes;
        const char* why;
    } cases[] = {
        {BinBytes(kPlayer, 200), "bin out of range"},
        {BinBytes(kPlayer, 0xFFFF), "bin out of range"},
        {BinBytes(kHealth, 5), "no such actor or player"},
        {BinBytes(0xFFFF, 5), "no such actor or player"},
        {BinBytes(kGuard, 5), "no player record"},
        {Short(BinBytes(kPlayer, 5)), "short record"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Handle(DREVNETMSG_BINSTATE, c.bytes), 0);
        EXPECT_TRUE(LastLogHas(c.why)) << c.why << ": " << gLog.back();
    }
    EXPECT_EQ(memcmp(record->aBins, before.aBins, sizeof(before.aBins)), 0);
}

// ---- 31: further engine state ---------------------------------------------------

struct EngineRecord {
    // Only the fields a case varies; the defaults name no master cog (-1), firing mode 1, pending
    // weapon 12 and current item 4, which is what SetEngineState sets.
    int32_t master = -1, mode = 1, pending = 12, bin = 4;
    bool bPlaying = true;
    float irSector = 0.25f, irThing = 0.75f, musicFactor = 0.5f;
};

// Builds the expected engine payload in this order: master and action cog indices (-1 for none),
// action mask, then two held-mode and activation-time pairs, last and next fire times, mount wait
// end, activate-after-mount and fire wait. Then come firing mode, pending weapon, current item,
// weapon and skill, one word per hotkey, six inventory input words, the IR mode with its two light
// levels, music playing and volume, optional track fields, and one triple per AI alignment
// priority.
std::vector<uint8_t> EngineBytes(const EngineRecord& e)
{
    stdByteWriter w;
    w.S32(e.master);
    w.S32(-1);
    w.U32(0x30);
    w.S32(1);
    w.F32(2.0f);
    w.S32(0);
    w.F32(3.0f);
    w.F32(-1.0f);
    w.F32(4.0f);
    w.F32(5.0f);
    w.F32(6.0f);
    w.S32(1);
    w.F32(0.5f);
    w.S32(e.mode);
    w.S32(e.pending);
    w.S32(e.bin);
    w.S32(11);
    w.S32(-1);
    for (int i = 0; i < DREVINVENTORY_NUM_HOTKEYS; i++)
        w.S32(i == 3 ? 1 : 0);
    for (int32_t v : {1, 0, 1, 0, 1, 1})
        w.S32(v);
    w.S32(1);
    w.F32(e.irSector);
    w.F32(e.irThing);
    w.U32(0);
    w.U8(e.bPlaying ? 1 : 0);
    w.F32(e.musicFactor);
    // The looping flag and the first and last tracks appear only while music is playing, so a
    // stopped record restores them as 0.
    if (e.bPlaying) {
        w.U8(1);
        w.U8(2);
        w.U8(5);
    }
    // Only priority 2 is set, to {1, -1, 7}, the same entry SetEngineState writes.
    for (int i = 0; i < DREVAI_NUM_PRIORITIES; i++) {
        w.S32(i == 2 ? 1 : 0);
        w.F32(i == 2 ? -1.0f : 0.0f);
        w.S32(i == 2 ? 7 : 0);
    }
    return w.bytes;
}

// The state EngineBytes({}) carries, set in the modules.
void SetEngineState(bool bPlaying)
{
    // Sets, module by module, every value that EngineBytes with the default record carries, so the
    // send can be compared with that payload.
    drevCog_masterCog = drevCog_actionCog = nullptr;
    drevCog_actionMask = 0x30;
    drevWeaponFiringState& f = drevWeapon_state;
    f.aModeHeld[0] = 1;
    f.aActivationTime[0] = 2.0f;
    f.aModeHeld[1] = 0;
    f.aActivationTime[1] = 3.0f;
    f.lastFireTime = 4.0f;
    f.nextFireTime = 5.0f;
    f.mountWaitEnd = 6.0f;
    f.bActivateAfterMount = 1;
    f.fireWait = 0.5f;
    f.curMode = 1;
    f.pendingWeapon = 12;
    drevPlayer_pLocal->curItem = 4;
    drevPlayer_pLocal->curWeapon = 11;
    drevPlayer_pLocal->curSkill = -1;
    for (int i = 0; i < DREVINVENTORY_NUM_HOTKEYS; i++)
        drevInventory_aHotkeys[i].bDown = i == 3;
    drevInventory_input = {};
    drevInventory_input.bItemInUse = 1;
    drevInventory_input.bFullReset = 1;
    drevInventory_input.bItemTouched = 1;
    drevInventory_input.bSkillTouched = 1;
    drevRender_irMode = {1, 0.25f, 0.75f};
    drevMusic_state.bPlaying = bPlaying;
    drevMusic_state.bLooping = 1;
    drevMusic_state.firstTrack = 2;
    drevMusic_state.lastTrack = 5;
    drevMusic_state.scriptFactor = 0.5f;
    // All alignment priorities are zeroed first, so only entry 2 differs from zero.
    for (drevAIAlignmentPriority& a : drevAI_aAlignmentPriorities)
        a = {};
    drevAI_aAlignmentPriorities[2] = {1, -1.0f, 7};
}

void ClearEngineState()
{
    // Zeroes what SetEngineState set, except that scriptFactor goes to 1.0, so a restored 0.5 can
    // be told apart from the cleared value. The music's bOpen flag is left as it is.
    drevCog_actionMask = 0;
    drevWeapon_state = {};
    drevPlayer_pLocal->curItem = drevPlayer_pLocal->curWeapon = drevPlayer_pLocal->curSkill = 0;
    for (drevHotkeySlot& h : drevInventory_aHotkeys)
        h.bDown = 0;
    drevInventory_input = {};
    drevRender_irMode = {};
    drevMusic_state.bPlaying = drevMusic_state.bLooping = 0;
    drevMusic_state.firstTrack = drevMusic_state.lastTrack = 0;
    drevMusic_state.scriptFactor = 1.0f;
    for (drevAIAlignmentPriority& a : drevAI_aAlignmentPriorities)
        a = {};
}

TEST_F(NetStateTest, EngineStateMatchesItsLayoutAndIsStoredBack)
{
    ASSERT_NE(drevPlayer_pLocal, nullptr);
    // bOpen is saved here and put back at the end, so the test does not leave it changed for later
    // tests.
    const int savedOpen = drevMusic_state.bOpen;
    drevMusic_state.bOpen = 1; // the script volume is kept only while music can play
    for (bool bPlaying : {true, false}) {
        SCOPED_TRACE(bPlaying);
        SetEngineState(bPlaying);
        drevNetWorld_SendMusicState(-1, DREVNETMSG_OUT_NETWORK);
        EngineRecord e;
        e.bPlaying = bPlaying;
        const std::vector<uint8_t> golden = EngineBytes(e);
        ASSERT_EQ(LastPayload(), golden);
        EXPECT_NE(gNet.sent.back().sequence, 0);

        // Everything is cleared before the record is handled, so each value checked below must
        // have been stored from the bytes.
        ClearEngineState();
        EXPECT_EQ(Handle(DREVNETMSG_MUSICSTATE, golden), 1);
        EXPECT_EQ(drevCog_actionMask, 0x30u);
        EXPECT_EQ(drevWeapon_state.aModeHeld[0], 1);
        EXPECT_EQ(drevWeapon_state.aActivationTime[1], 3.0f);
        EXPECT_EQ(drevWeapon_state.mountWaitEnd, 6.0f);
        EXPECT_EQ(drevWeapon_state.fireWait, 0.5f);
        EXPECT_EQ(drevWeapon_state.curMode, 1);
        EXPECT_EQ(drevWeapon_state.pendingWeapon, 12);
        EXPECT_EQ(drevPlayer_pLocal->curItem, 4);
        EXPECT_EQ(drevPlayer_pLocal->curWeapon, 11);
        EXPECT_EQ(drevPlayer_pLocal->curSkill, -1);
        EXPECT_EQ(drevInventory_aHotkeys[3].bDown, 1);
        EXPECT_EQ(drevInventory_input.bFullReset, 1);
        EXPECT_EQ(drevInventory_input.bSkillTouched, 1);
        EXPECT_EQ(drevRender_irMode.thingLight, 0.75f);
        EXPECT_EQ(drevMusic_state.scriptFactor, 0.5f);
        // A stopped record carries no tracks, so after ClearEngineState the tracks read 0.
        EXPECT_EQ(drevMusic_state.firstTrack, bPlaying ? 2u : 0u);
        EXPECT_EQ(drevMusic_state.lastTrack, bPlaying ? 5u : 0u);
        // The keep-alive ran at once: with no disc here the range cannot restart, so the music stands stopped.
        EXPECT_EQ(drevMusic_state.bPlaying, 0);
        EXPECT_EQ(drevAI_aAlignmentPriorities[2].priority, 7);
    }
    // Clears the engine state and restores bOpen, so later tests see neither the test's values nor
    // its bOpen setting.
    ClearEngineState();
    drevMusic_state.bOpen = savedOpen;
}

// Light levels and the music volume outside 0..1 are held at the range's
// ends as the verbs that set them hold them: the record is taken, no such
// value reaches the CD volume's integer halves, and what is sent or saved
// afterwards carries the held values. A peer's value that is no number at
// all, or far too large, refuses the record (a saved game's is held, as its
// own test shows).
TEST_F(NetStateTest, EngineStateHoldsItsLevelsAndMusicVolumeInRange)
{
    ASSERT_NE(drevPlayer_pLocal, nullptr);
    netTest_MusicDisc disc;
    const struct Case {
        float v, want;
        uint32_t aux;
    } cases[] = {{3.0f, 1.0f, 0xFFFFFFFFu}, {-3.0f, 0.0f, 0u}, {0.5f, 0.5f, 0x7FFF7FFFu}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        ClearEngineState();
        EngineRecord e;
        e.bPlaying = false;
        // One value is used for both IR light levels and the music volume, so one case checks all
        // three holds.
        e.irSector = e.irThing = e.musicFactor = c.v;
        EXPECT_EQ(Handle(DREVNETMSG_MUSICSTATE, EngineBytes(e)), 1);
        EXPECT_EQ(drevMusic_state.scriptFactor, c.want);
        EXPECT_EQ(platCd_GetAuxVolume(), c.aux);
        EXPECT_EQ(drevRender_irMode.sectorLight, c.want);
        EXPECT_EQ(drevRender_irMode.thingLight, c.want);
        // Sending again must carry the held value, not the one received.
        drevNetWorld_SendMusicState(-1, DREVNETMSG_OUT_NETWORK);
        EngineRecord held = e;
        held.irSector = held.irThing = held.musicFactor = c.want;
        EXPECT_EQ(LastPayload(), EngineBytes(held));
    }
    // Not-a-number, the infinities and magnitudes near the float maximum must each refuse the
    // whole record and leave scriptFactor unchanged.
    for (float v : {NAN, -NAN, INFINITY, -INFINITY, 3e38f, -3e38f}) {
        SCOPED_TRACE(v);
        ClearEngineState();
        const float before = drevMusic_state.scriptFactor;
        EngineRecord e;
        e.bPlaying = false;
        e.irSector = e.irThing = e.musicFactor = v;
        EXPECT_EQ(Handle(DREVNETMSG_MUSICSTATE, EngineBytes(e)), 0);
        EXPECT_EQ(drevMusic_state.scriptFactor, before);
    }
    ClearEngineState();
}

TEST_F(NetStateTest, MalformedEngineStatesAreRefusedWithNothingStored)
{
    ASSERT_NE(drevPlayer_pLocal, nullptr);
    ClearEngineState();
    // The weapon state after ClearEngineState is the baseline that no refused record may change.
    const drevWeaponFiringState before = drevWeapon_state;
    auto with = [](auto change) {
        EngineRecord e;
        change(e);
        return EngineBytes(e);
    };
    // Bins 200 and -2, firing modes 2 and -2, pending weapon 200 and master cog 5 are out of
    // range. Truncation is tried both with and without the optional track fields at the end.
    const struct Case {
        std::vector<uint8_t> bytes;
        const char* why;
    } cases[] = {
        {with([](EngineRecord& e) { e.bin = 200; }), "current bin out of range"},
        {with([](EngineRecord& e) { e.bin = -2; }), "current bin out of range"},
        {with([](EngineRecord& e) { e.mode = 2; }), "firing mode out of range"},
        {with([](EngineRecord& e) { e.mode = -2; e.bPlaying = false; }), "firing mode out of range"},
        {with([](EngineRecord& e) { e.pending = 200; }), "pending weapon out of range"},
        {with([](EngineRecord& e) { e.master = 5; }), "no such cog"},
        {Short(EngineBytes({})), "short record"},
        {Short(with([](EngineRecord& e) { e.bPlaying = false; })), "short record"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Handle(DREVNETMSG_MUSICSTATE, c.bytes), 0);
        EXPECT_TRUE(LastLogHas(c.why)) << c.why << ": " << gLog.back();
        // The weapon state, the action mask and the current weapon all stay cleared, so validation
        // must finish before any module is written.
        EXPECT_EQ(memcmp(&drevWeapon_state, &before, sizeof(before)), 0) << c.why;
        EXPECT_EQ(drevCog_actionMask, 0u);
        EXPECT_EQ(drevPlayer_pLocal->curWeapon, 0);
    }
}

} // namespace
