// AI verbs: speed clamps, alignment priorities, mode changes and their
// events, frames, interest, flight, the view query and its iterator.
#include "Ai/drevAI.h"
#include "Ai/drevAIClass.h"
#include "Engine/drevPuppet.h"
#include "Gameplay/drevPlayerAction.h"
#include "cogVerbTestUtil.h"

#include <cmath>

using namespace verbtest;

namespace {

// Indexed by thing index; the getAIActor override below returns an entry only for things 1 and 2,
// so every other thing reads as having no AI block.
drevAIActor gActors[kThings];
std::vector<std::pair<int, int>> gEvents; // (thing, old mode)
// Every position handed to setMovePos, in call order; the hook also writes the position and speed
// into the actor, so later reads of movePos and moveSpeed see them.
std::vector<rendVector3> gMoves;
// SetUp puts this back to 1.0 each test; a test can preset another value, such as 9.0, to show
// that no setPlayerAlignment call happened.
float gPlayerAlignment;
// What the findThingsInView override copies out, and how many, so each view test chooses the
// result list.
drevThingRec* gView[3];
int gViewCount;

class AIVerbTest : public VerbTest {
protected:
    // Class 0 gives actors 1 and 2 a shared alignment of -1; class 1 exists so aisetclass has a
    // different class with 6 instincts to copy.
    drevAIClassRec classes[2]{};
    rendVector3 frames[2] = {{1, 1, 1}, {2, 2, 2}};

    void SetUp() override
    {
        VerbTest::SetUp();
        // The actor blocks and the alignment priority table are globals, so each test starts them
        // from zero; TearDown clears the priorities again.
        memset(gActors, 0, sizeof(gActors));
        memset(drevAI_aAlignmentPriorities, 0, sizeof(drevAI_aAlignmentPriorities));
        gEvents.clear();
        gMoves.clear();
        gPlayerAlignment = 1.0f;
        // Things 1 and 2 are AI actors of class 0; thing 3 an actor without AI.
        for (int i : {1, 2}) {
            // Thing i stands at (i, 0, 0); aisetmovething later reads thing 2's position back as
            // (2, 0, 0).
            Thing(i, DREVTHING_ACTOR, (float)i, 0, 0);
            gActors[i].thing = &things[i];
            gActors[i].aiClass = &classes[0];
            gActors[i].moveSpeed = 1.5f;
            gActors[i].numFrames = 2;
            gActors[i].aFrames = frames;
        }
        Thing(3, DREVTHING_ACTOR);
        // The unary plus turns each capture-less lambda into a plain function pointer.
        Override(drevCogThing_calls.getAIActor, +[](const drevThingRec* t) -> drevAIActor* {
            return t->index == 1 || t->index == 2 ? &gActors[t->index] : nullptr;
        });
        Override(drevAI_calls.sendEvent, +[](drevAIActor* a, uint32_t event, void* arg) {
            EXPECT_EQ(event, 256u);
            gEvents.push_back({(int)a->thing->index, (int)(uintptr_t)arg});
        });
        Override(drevAI_calls.setMovePos, +[](drevAIActor* a, const rendVector3* pos, float speed) {
            gMoves.push_back(*pos);
            a->movePos = *pos;
            a->moveSpeed = speed;
        });
        Override(drevAI_calls.setPlayerAlignment, +[](float a) { gPlayerAlignment = a; });
        classes[0].alignment = -1.0f;
        classes[1].numInstincts = 6;
        world.numAIClasses = 2;
        // A capture-less lambda cannot reach this fixture's members, so the class array is reached
        // through a static pointer set on every SetUp.
        static drevAIClassRec* sClasses;
        sClasses = classes;
        Override(drevCogInterp_calls.aiClassAt, +[](drevWorldRec*, int32_t i) { return &sClasses[i]; });
    }

    void TearDown() override
    {
        memset(drevAI_aAlignmentPriorities, 0, sizeof(drevAI_aAlignmentPriorities));
        VerbTest::TearDown();
    }
};

TEST_F(AIVerbTest, EveryAIVerbOnAnEmptyStackPushesWhatItsRowSays)
{
    const PushRow rows[] = {
        {"aisetmovespeed", 0},   {"aisetdistractor", 0},  {"aiaddalignmentpriority", 1},
        {"airemovealignmentpriority", 0}, {"aisetmovepos", 0}, {"aijump", 0}, {"aisetmoveframe", 0},
        {"aisetmovething", 0},   {"aisetlookpos", 0},     {"aisetlookframe", 0}, {"aigetmovepos", 0},
        {"aisetmode", 0},        {"aigetmode", 1},        {"aiclearmode", 0},  {"aigetalignment", 1},
        {"aisetalignment", 0},   {"aisetinterest", 0},    {"aigetinterest", 1}, {"firstthinginview", 1},
        {"firstthingincone", 1}, {"nextthinginview", 1},  {"nextthingincone", 1}, {"thingviewdot", 1},
        {"aisetfiretarget", 0},  {"isaitargetinsight", 1}, {"aiflee", 0},      {"aisetclass", 0},
    };
    // Counting the rows makes a verb added to or dropped from the list fail here instead of
    // silently going unchecked.
    EXPECT_EQ(sizeof(rows) / sizeof(rows[0]), 27u);
    ExpectPushes(rows);
}

TEST_F(AIVerbTest, MoveSpeedIsClampedTo0To2)
{
    struct Row {
        float in, out;
    };
    // The clamp is inclusive at both ends: 2.0 stays 2.0, NAN becomes 0 and INFINITY becomes 2.
    for (Row r : {Row{5.0f, 2.0f}, Row{-1.0f, 0.0f}, Row{1.25f, 1.25f}, Row{2.0f, 2.0f}, Row{NAN, 0.0f},
                   Row{INFINITY, 2.0f}}) {
        Call("aisetmovespeed", {1, r.in});
        EXPECT_EQ(gActors[1].moveSpeed, r.out) << r.in;
    }
    Call("aisetmovespeed", {3, 1.0f}); // no actor block: nothing
}

TEST_F(AIVerbTest, AlignmentPrioritiesPickTheHighestFirstEntry)
{
    // Each add returns its slot. With 0.5 at priority 3, -1 at 7 and 0.2 at 7, priority 7 is
    // highest and its first entry, -1, wins; removing slot 1 leaves 0.2. Slots 10 and -2 are
    // ignored, while -1 empties the table, which sends the alignment back to 1.0 and hands slot 0
    // out again.
    EXPECT_EQ(CallInt("aiaddalignmentpriority", {0.5f, 3}), 0);
    EXPECT_EQ(gPlayerAlignment, 0.5f);
    EXPECT_EQ(CallInt("aiaddalignmentpriority", {-1.0f, 7}), 1);
    EXPECT_EQ(CallInt("aiaddalignmentpriority", {0.2f, 7}), 2);
    EXPECT_EQ(gPlayerAlignment, -1.0f) << "priority 7, first entry of that priority";
    Call("airemovealignmentpriority", {1});
    EXPECT_EQ(gPlayerAlignment, 0.2f);
    Call("airemovealignmentpriority", {10});
    Call("airemovealignmentpriority", {-2});
    EXPECT_EQ(gPlayerAlignment, 0.2f);
    Call("airemovealignmentpriority", {-1});
    EXPECT_EQ(gPlayerAlignment, 1.0f);

    EXPECT_EQ(CallInt("aiaddalignmentpriority", {0.3f, -1000}), 0);
    EXPECT_EQ(gPlayerAlignment, 1.0f) << "-1000 never wins";
    // Slots 1 to 9 fill the table to ten entries, so the next add returns -1 and leaves the
    // alignment untouched.
    for (int i = 1; i < 10; i++)
        EXPECT_EQ(CallInt("aiaddalignmentpriority", {0.4f, 1}), i);
    EXPECT_EQ(gPlayerAlignment, 0.4f);
    gPlayerAlignment = 9.0f;
    EXPECT_EQ(CallInt("aiaddalignmentpriority", {0.9f, 100}), -1) << "the eleventh";
    EXPECT_EQ(gPlayerAlignment, 9.0f) << "unchanged";
}

TEST_F(AIVerbTest, ModeChangesSendTheModeEventOnlyOnAChange)
{
    // aisetmode ORs bits in and aiclearmode takes them out, and the event carries the old mode.
    // Setting 0x2 on 0x4 sends 0x4 and gives 0x6; clearing 0x4 sends 0x6 and gives 0x2. Setting a
    // bit already present, or clearing one already absent, sends nothing.
    gActors[1].mode = 0x4;
    Call("aisetmode", {1, 0x4});
    EXPECT_TRUE(gEvents.empty());
    Call("aisetmode", {1, 0x2});
    Call("aiclearmode", {1, 0x4});
    Call("aiclearmode", {1, 0x4});
    EXPECT_EQ(gEvents, (std::vector<std::pair<int, int>>{{1, 0x4}, {1, 0x6}}));
    EXPECT_EQ(CallInt("aigetmode", {1}), 0x2);
    EXPECT_EQ(CallInt("aigetmode", {3}), -1);

    gEvents.clear();
    // The repeated target changes nothing and sends no event; -1 clears the flag, so only two
    // events are sent.
    Call("aisetfiretarget", {1, 2});
    EXPECT_EQ(gActors[1].target, &things[2]);
    EXPECT_TRUE(gActors[1].mode & DREVAI_MODE_HAS_FIRE_TARGET);
    Call("aisetfiretarget", {1, 2});
    Call("aisetfiretarget", {1, -1});
    EXPECT_FALSE(gActors[1].mode & DREVAI_MODE_HAS_FIRE_TARGET);
    EXPECT_EQ(gEvents.size(), 2u);

    gEvents.clear();
    // fleeFrom is still updated when the actor is already fleeing; the event is sent only when the
    // fleeing bit is new, as for actor 1, whose old mode 0x2 is reported.
    gActors[2].mode = DREVAI_MODE_FLEEING;
    Call("aiflee", {2, 1});
    EXPECT_EQ(gActors[2].fleeFrom, &things[1]);
    EXPECT_TRUE(gEvents.empty()) << "already fleeing";
    Call("aiflee", {1, 2});
    EXPECT_EQ(gEvents, (std::vector<std::pair<int, int>>{{1, 0x2}}));
}

TEST_F(AIVerbTest, FramesAreCheckedAtBothEnds)
{
    // With two frames only index 1 is accepted for the move, giving (2, 2, 2); 2, -1 and the most
    // negative int are all rejected.
    Call("aisetmoveframe", {1, 1});
    Call("aisetmoveframe", {1, 2});
    Call("aisetmoveframe", {1, -1});
    Call("aisetmoveframe", {1, -2147483647 - 1});
    ASSERT_EQ(gMoves.size(), 1u);
    EXPECT_TRUE(VecEq(gMoves[0], 2, 2, 2));
    static std::vector<rendVector3> looks;
    looks.clear();
    Override(drevAI_calls.setLookPos, +[](drevAIActor*, const rendVector3* p) { looks.push_back(*p); });
    Call("aisetlookframe", {1, 0});
    Call("aisetlookframe", {1, -1});
    Call("aisetlookframe", {1, 2});
    ASSERT_EQ(looks.size(), 1u);
    EXPECT_TRUE(VecEq(looks[0], 1, 1, 1));
    // With no frame array even index 0 is refused.
    gActors[1].aFrames = nullptr;
    Call("aisetmoveframe", {1, 0});
    EXPECT_EQ(gMoves.size(), 1u);

    // Moving to a thing records it as the target and moves to its position; aigetmovepos on a
    // thing without AI pushes nothing.
    Call("aisetmovething", {1, 2});
    EXPECT_EQ(gActors[1].target, &things[2]);
    EXPECT_TRUE(VecEq(gMoves.back(), 2, 0, 0));
    EXPECT_TRUE(VecEq(CallVec("aigetmovepos", {1}), 2, 0, 0));
    EXPECT_TRUE(Call("aigetmovepos", {3}).empty());
}

TEST_F(AIVerbTest, JumpNeedsAFootholdAndLocksTheMove)
{
    static int jumps;
    jumps = 0;
    Override(drevPlayerAction_calls.jump, +[](drevThingRec*, float) { jumps++; });
    // The clock is set to 500 so the jump lock can be read as 2500, that is 2000 ms after now.
    drevClock.totalMs = 500;
    Call("aijump", {1, Vec(5, 5, 5), 1.0f});
    EXPECT_EQ(jumps, 0) << "not standing on anything";
    // With attach flags present and no puppet jump submode, the jump goes through the player
    // action at full speed 2.0 and sets the moving bit.
    Override(drevCogThing_calls.getAttachFlags, +[](const drevThingRec*) -> uint32_t { return 1; });
    Call("aijump", {1, Vec(5, 5, 5), 1.0f});
    EXPECT_EQ(jumps, 1) << "no puppet jump submode";
    EXPECT_EQ(gActors[1].moveSpeed, 2.0f);
    EXPECT_TRUE(VecEq(gActors[1].movePos, 5, 5, 5));
    EXPECT_EQ(gActors[1].jumpLockMs, 2500u);
    EXPECT_TRUE(gActors[1].mode & DREVAI_MODE_MOVING);
    // A puppet that answers submode 27 does the jump itself, so the player action count stays at
    // 1.
    Override(drevPuppet_calls.playMode, +[](drevThingRec*, int submode, void*) { return submode == 27 ? 3 : -1; });
    Call("aijump", {2, Vec(5, 5, 5), 1.0f});
    EXPECT_EQ(jumps, 1) << "the puppet jumps instead";
}

TEST_F(AIVerbTest, AlignmentInterestSightAndClass)
{
    // Alignment is stored on the class, so setting it through actor 2 is seen through actor 1; a
    // thing without AI reads 0.
    EXPECT_EQ(CallFlex("aigetalignment", {1}), -1.0f);
    Call("aisetalignment", {2, 0.5f});
    EXPECT_EQ(CallFlex("aigetalignment", {1}), 0.5f) << "shared by the class";
    EXPECT_EQ(CallFlex("aigetalignment", {3}), 0.0f);

    // Naming the local player as the interest clears it to -1, the same as passing -1.
    drevPlayer_pLocalThing = Thing(4, DREVTHING_PLAYER);
    Call("aisetinterest", {1, 2});
    EXPECT_EQ(CallInt("aigetinterest", {1}), 2);
    Call("aisetinterest", {1, 4});
    EXPECT_EQ(CallInt("aigetinterest", {1}), -1) << "the local player clears it";
    Call("aisetinterest", {1, 2});
    Call("aisetinterest", {1, -1});
    EXPECT_EQ(CallInt("aigetinterest", {1}), -1);

    gActors[1].targetSight = 0;
    gActors[2].targetSight = 1;
    EXPECT_EQ(CallInt("isaitargetinsight", {1}), 1);
    EXPECT_EQ(CallInt("isaitargetinsight", {2}), 0);
    EXPECT_EQ(CallInt("isaitargetinsight", {3}), 0);

    // aisetclass updates both the thing's and the actor's class pointer and copies the class's
    // instinct count into the actor.
    Call("aisetclass", {1, 1});
    EXPECT_EQ(things[1].aiClass, &classes[1]);
    EXPECT_EQ(gActors[1].aiClass, &classes[1]);
    EXPECT_EQ(gActors[1].numInstincts, 6);
}

TEST_F(AIVerbTest, ViewQueryIteratorRunsOutAndStaysOut)
{
    // The in-view and in-cone verbs share one iterator. Once it runs out, both next verbs keep
    // returning -1, and an empty cone result also ends the earlier view's iteration. Both
    // field-of-view axes receive the single angle given, and at most 32 things are asked for.
    gView[0] = &things[2];
    gView[1] = &things[3];
    gViewCount = 2;
    static float gotFov[2], gotRange;
    static uint32_t gotMask;
    Override(drevAI_calls.findThingsInView, +[](drevSectorRec*, const rendMatrix34*, float fx, float fy, int max,
                                                drevThingRec** out, uint32_t mask, float range) {
        EXPECT_EQ(max, 32);
        gotFov[0] = fx, gotFov[1] = fy, gotMask = mask, gotRange = range;
        for (int i = 0; i < gViewCount; i++)
            out[i] = gView[i];
        return gViewCount;
    });
    EXPECT_EQ(CallInt("firstthinginview", {1, 90.0f, 5.0f, 0x404}), 2);
    EXPECT_EQ(gotFov[0], 90.0f);
    EXPECT_EQ(gotFov[1], 90.0f);
    EXPECT_EQ(gotMask, 0x404u);
    EXPECT_EQ(gotRange, 5.0f);
    EXPECT_EQ(CallInt("nextthinginview"), 3);
    EXPECT_EQ(CallInt("nextthingincone"), -1);
    EXPECT_EQ(CallInt("nextthinginview"), -1);
    Override(drevAI_calls.findThingsInCone,
             +[](const rendMatrix34*, float, float, int, drevThingRec**, uint32_t, float) { return 0; });
    EXPECT_EQ(CallInt("firstthingincone", {1, 90.0f, 5.0f, 0x4}), -1) << "an empty cone ends the view's iteration";
    EXPECT_EQ(CallInt("nextthinginview"), -1);
    gViewCount = 0;
    EXPECT_EQ(CallInt("firstthinginview", {1, 90.0f, 5.0f, 0x4}), -1);
    EXPECT_EQ(CallInt("firstthinginview", {-1, 90.0f, 5.0f, 0x4}), -1);
}

TEST_F(AIVerbTest, TheViewerFrameOfAnActorIsTurnedByItsHeadPitchAndMovedToItsEyes)
{
    // Identity orientation and a head pitch of 90 turn the look axis to +z and up to -y, so an eye
    // offset of 0.5 on z lands at y = -0.5 while x stays at 10.
    drevThingRec* actor = Thing(5, DREVTHING_ACTOR);
    rendMatrix_Identity34(&actor->orient);
    actor->position = rendVector3{10, 0, 0};
    actor->actor.headAngles = rendVector3{90, 0, 0};
    actor->actor.eyeOffset = rendVector3{0, 0, 0.5f};
    rendMatrix34 frame;
    drevCogVerbs_ViewFrame(actor, &frame);
    EXPECT_NEAR(frame.look.z, 1.0f, 1e-4) << "pitched up: looking along +z";
    EXPECT_NEAR(frame.look.y, 0.0f, 1e-4);
    EXPECT_NEAR(frame.up.y, -1.0f, 1e-4);
    EXPECT_NEAR(frame.pos.x, 10.0f, 1e-4);
    EXPECT_NEAR(frame.pos.y, -0.5f, 1e-4) << "the eye offset along the turned up axis";
    // For a non-actor the head angles are not applied, so the look axis stays the identity's +y.
    drevThingRec* item = Thing(6, DREVTHING_ITEM);
    rendMatrix_Identity34(&item->orient);
    item->actor.headAngles = rendVector3{90, 0, 0}; // not an actor: no head
    drevCogVerbs_ViewFrame(item, &frame);
    EXPECT_EQ(frame.look.y, 1.0f);
}

TEST_F(AIVerbTest, ThingViewDotLooksAlongTheViewerFrame)
{
    // The viewer faces +y from (1, 0, 0). Thing 2 at (1, 5, 0) lies straight ahead, giving a dot
    // of 1, and thing 4 at (1, 0, 3) lies along +z, giving 0. A missing target or viewer answers
    // -1000.
    Override(drevCogThing_calls.getViewFrame, +[](const drevThingRec*, rendMatrix34* out) {
        *out = rendMatrix_identity34; // looking along +y
        return 1;
    });
    thingPos[2] = rendVector3{1, 5, 0};
    thingPos[4] = rendVector3{1, 0, 3};
    Thing(4, DREVTHING_ITEM, 1, 0, 3);
    things[2].type = DREVTHING_ACTOR;
    thingPos[1] = rendVector3{1, 0, 0};
    EXPECT_FLOAT_EQ(CallFlex("thingviewdot", {1, 2}), 1.0f);
    EXPECT_FLOAT_EQ(CallFlex("thingviewdot", {1, 4}), 0.0f);
    EXPECT_EQ(CallFlex("thingviewdot", {1, 7}), -1000.0f);
    EXPECT_EQ(CallFlex("thingviewdot", {-1, 2}), -1000.0f);
}

} // namespace
