// The player control handler: input frames to thrust, turn and pitch, the
// action script's refusals, the dead player's prompt, and a walk under
// scripted input through the per-frame dispatch.
#include "Engine/drevActor.h"
#include "gameplayTestUtil.h"

#include "Gameplay/drevInventory.h"

using namespace gptest;

namespace {

// Key codes as bound by `drevControl_SetDefaults`, named for the controls the cases use.
enum : int {
    kUp = 200, kDown = 208, kLeft = 203, kKeyA = 30, kShift = 42, kCaps = 58, kDuck = 46, kMlook = 47,
    kPageUp = 201, kPageDown = 209, kHome = 199, kSpace = 57, kJumpKey = 45, kCtrl = 29, kTab = 15,
};

struct drevControlPlayerTest : GameplayFixture {
    // The player thing, entered at start 2 in SetUp. A test that needs another start replaces it.
    drevThingRec* t = nullptr;

    void SetUp() override
    {
        GameplayFixture::SetUp();
        drevControl_SetDefaults();
        t = Enter(2);
        // Input is cleared after entering, so every test begins with no key held.
        ClearInput();
    }

    // One handler frame, 20 ms by default. At this step the look keys move the pitch by 1.8
    // degrees a frame, and centring moves it by at most 3.6.
    void Frame(float dt = 0.02f) { drevControl_PlayerHandler(t, dt); }
};

TEST_F(drevControlPlayerTest, InputFramesBecomeThrustTurnAndPitch)
{
    // Settings 0x20 is the base, 0x22 adds always run and 0x24 adds free look. Worked values:
    // forward is 2 and fast is 4. Walking backwards, crouching or standing on slow ground halves
    // the speed to 1; swimming backwards keeps it at 2. Strafing is 0.7 of forward speed (-1.4).
    // The turn key gives 180 at fov 90 and 90 at fov 45. Ten mouse counts give -200 at fov 90 and
    // -100 at fov 45 on the ground, but -200 when swimming at fov 45. A vertical mouse move of 10
    // counts gives 3 degrees of pitch.
    const struct {
        const char* what;
        std::vector<int> keys;
        uint32_t settings;
        int floor;       // surface stood on; -1 in the water
        float fov;
        int mouseX, mouseY;
        float thrustX, thrustY, turn, pitch;
    } cases[] = {
        {"forward", {kUp}, 0x20, kFloorPlain, 90, 0, 0, 0, 2.0f, 0, 0},
        {"fast", {kUp, kShift}, 0x20, kFloorPlain, 90, 0, 0, 0, 4.0f, 0, 0},
        {"fast with always run", {kUp, kShift}, 0x22, kFloorPlain, 90, 0, 0, 0, 4.0f, 0, 0},
        {"always run, fast and slow", {kUp, kShift, kCaps}, 0x22, kFloorPlain, 90, 0, 0, 0, 2.0f, 0, 0},
        {"backwards walking", {kDown}, 0x20, kFloorPlain, 90, 0, 0, 0, -1.0f, 0, 0},
        {"backwards swimming", {kDown}, 0x20, -1, 90, 0, 0, 0, -2.0f, 0, 0},
        {"crouching", {kUp, kDuck}, 0x20, kFloorPlain, 90, 0, 0, 0, 1.0f, 0, 0},
        {"slow ground", {kUp}, 0x20, kFloorSlow, 90, 0, 0, 0, 1.0f, 0, 0},
        {"strafe", {kKeyA}, 0x20, kFloorPlain, 90, 0, 0, -1.4f, 0, 0, 0},
        {"turn key", {kLeft}, 0x20, kFloorPlain, 90, 0, 0, 0, 0, 180.0f, 0},
        {"turn key, fov 45", {kLeft}, 0x20, kFloorPlain, 45, 0, 0, 0, 0, 90.0f, 0},
        {"mouse turn", {}, 0x20, kFloorPlain, 90, 10, 0, 0, 0, -200.0f, 0},
        {"mouse turn, fov 45", {}, 0x20, kFloorPlain, 45, 10, 0, 0, 0, -100.0f, 0},
        {"mouse turn swimming, fov 45", {}, 0x20, -1, 45, 10, 0, 0, 0, -200.0f, 0},
        {"mlook tilts instead of moving", {kUp, kMlook}, 0x20, kFloorPlain, 90, 0, 0, 0, 0, 0, 1.8f},
        // A positive pitch raises the view: Page Up and a mouse pushed away look up.
        {"free look page up", {kPageUp}, 0x24, kFloorPlain, 90, 0, 0, 0, 0, 0, 1.8f},
        {"free look page down", {kPageDown}, 0x24, kFloorPlain, 90, 0, 0, 0, 0, 0, -1.8f},
        {"free look mouse pushed away", {}, 0x24, kFloorPlain, 90, 0, -10, 0, 0, 0, 3.0f},
        {"free look mouse pulled back", {}, 0x24, kFloorPlain, 90, 0, 10, 0, 0, 0, -3.0f},
        {"no free look, mouse", {}, 0x20, kFloorPlain, 90, 0, 10, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        ClearInput();
        // The handler is reset between cases so that no held state, such as crouch or centring,
        // carries from one case into the next.
        drevControl_ResetPlayerHandler();
        drevControl_settings = c.settings;
        for (int key : c.keys)
            Hold(key);
        MouseX(c.mouseX);
        MouseY(c.mouseY);
        current->fov = c.fov;
        // Physics and head angles are zeroed so that each value read afterwards comes from this
        // frame alone.
        t->physics = drevThingPhysics{};
        t->physics.physflags = 0;
        t->actor.headAngles = rendVector3{0, 0, 0};
        // A floor index below 0 means the thing is detached and in the water sector.
        if (c.floor >= 0) {
            StandOn(t, &scene->surfaces[c.floor]);
            t->sector = &scene->sectors[kSectorPlain];
        } else {
            Unattach(t);
            t->sector = &scene->sectors[kSectorWater];
        }
        Frame();
        EXPECT_FLOAT_EQ(t->physics.thrust.x, c.thrustX) << c.what;
        EXPECT_FLOAT_EQ(t->physics.thrust.y, c.thrustY) << c.what;
        EXPECT_FLOAT_EQ(t->physics.angvel.y, c.turn) << c.what;
        EXPECT_FLOAT_EQ(t->actor.headAngles.x, c.pitch) << c.what;
    }
}

TEST_F(drevControlPlayerTest, ARefusedEventCancelsOnlyItsMovement)
{
    drevControl_settings = 0x20;
    Hold(kUp);
    Hold(kKeyA);
    refused = {DREVCONTROL_EVENT_FORWARD};
    // With forward refused, the slide still applies. The forward event is still sent, carrying the
    // full 2.0 that was refused.
    Frame();
    EXPECT_FLOAT_EQ(t->physics.thrust.x, -1.4f);
    EXPECT_FLOAT_EQ(t->physics.thrust.y, 0.0f);
    EXPECT_TRUE(Sent(DREVCONTROL_EVENT_FORWARD, 2.0f));

    refused = {DREVCONTROL_EVENT_TURN};
    Hold(kLeft);
    // Refusing TURN zeroes an angular velocity that was already set, and skips the sideways step
    // while forward goes through.
    t->physics.angvel.y = 50.0f;
    Frame();
    EXPECT_FLOAT_EQ(t->physics.angvel.y, 0.0f);
    EXPECT_FLOAT_EQ(t->physics.thrust.x, 0.0f) << "the sideways step is skipped";
    EXPECT_FLOAT_EQ(t->physics.thrust.y, 2.0f);

    // Releasing sends the stop events once.
    refused.clear();
    ClearInput();
    actions.clear();
    // The first frame after release sends the turn, slide and forward stops with 0, once each. The
    // second frame sends nothing more, so exactly three events are recorded.
    Frame();
    Frame();
    std::vector<ActionEvent> stops = {{DREVCONTROL_EVENT_TURN, 0, 0.0f},
                                      {DREVCONTROL_EVENT_SLIDE, 0, 0.0f},
                                      {DREVCONTROL_EVENT_FORWARD, 0, 0.0f}};
    EXPECT_EQ(actions, stops);
}

TEST_F(drevControlPlayerTest, CrouchJumpAndActivateAskTheScript)
{
    drevControl_settings = 0x20;
    Hold(kDuck);
    // While DUCK is held, physics flag 0x10000 is set. The crouch events carry 1 on the first
    // frame, 2 while the key stays held and 0 on release.
    Frame();
    Frame();
    EXPECT_TRUE(t->physics.physflags & 0x10000);
    ClearInput();
    Frame();
    EXPECT_EQ(t->physics.physflags & 0x10000, 0u);
    std::vector<float> crouch;
    for (const ActionEvent& a : actions)
        if (a.event == DREVCONTROL_EVENT_CROUCH)
            crouch.push_back(a.value);
    EXPECT_EQ(crouch, (std::vector<float>{1.0f, 2.0f, 0.0f}));

    // With CROUCH refused, the flag stays clear and forward thrust keeps its full 2.0 instead of
    // being halved.
    refused = {DREVCONTROL_EVENT_CROUCH};
    Hold(kDuck);
    Hold(kUp);
    Frame();
    EXPECT_EQ(t->physics.physflags & 0x10000, 0u);
    EXPECT_FLOAT_EQ(t->physics.thrust.y, 2.0f);

    ClearInput();
    // A refused JUMP gives no upward velocity. An allowed one sets vel.z to 1.5.
    refused = {DREVCONTROL_EVENT_JUMP};
    Press(kJumpKey);
    Frame();
    EXPECT_EQ(t->physics.vel.z, 0.0f);
    refused.clear();
    Press(kJumpKey);
    Frame();
    EXPECT_FLOAT_EQ(t->physics.vel.z, 1.5f);

    // ACTIVATE probes only when the script allows it.
    ClearInput();
    // One thing is queued as a probe hit, and `searches` counts the probes. The refused frame
    // makes none; the next frame, with the refusal lifted, makes one.
    hits = {TestHit(DREVHIT_THING, nullptr, nullptr, 0.0f)};
    refused = {DREVCONTROL_EVENT_ACTIVATE};
    searches = 0;
    Press(kSpace);
    Frame();
    EXPECT_EQ(searches, 0);
    refused.clear();
    Frame();
    EXPECT_EQ(searches, 1);
}

TEST_F(drevControlPlayerTest, HeadPitchStaysWithinLimitsAndCentresAtMostHalfATurnASecond)
{
    drevControl_settings = 0x24;
    Hold(kPageUp);
    // 100 frames at 1.8 degrees would reach 180, but the pitch stops at the 80 limit.
    for (int i = 0; i < 100; i++)
        Frame();
    EXPECT_FLOAT_EQ(t->actor.headAngles.x, 80.0f);

    // CENTER levels the view with free look on (the default) as with it off.
    for (uint32_t settings : {0x20u, 0x24u}) {
        SCOPED_TRACE(settings);
        drevControl_settings = settings;
        ClearInput();
        // Bits 0x10 and 0x2 are cleared so centring starts fresh. The loop runs until the handler
        // sets 0x10, and 0x2 must be clear at the end.
        t->actor.typeFlags &= ~0x12u;
        t->actor.headAngles.x = 45.0f;
        Hold(kHome);
        Frame();
        EXPECT_FLOAT_EQ(t->actor.headAngles.x, 45.0f - 3.6f);
        ClearInput();
        int frames = 1;
        float last = t->actor.headAngles.x;
        while (!(t->actor.typeFlags & 0x10) && frames < 100) {
            Frame();
            EXPECT_LE(last - t->actor.headAngles.x, 3.6f + 1e-4f);
            last = t->actor.headAngles.x;
            frames++;
        }
        EXPECT_EQ(t->actor.headAngles.x, 0.0f);
        // 45 / 3.6 = 12.5, so 13 steps are needed: the Home frame to 41.4, then eleven more of
        // 3.6, then a last one of 1.8.
        EXPECT_EQ(frames, 14) << "13 steps, then the frame that finds nothing left";
        EXPECT_EQ(t->actor.typeFlags & 0x2, 0u);
    }

    // A look that moves the pitch wins over centring in its frame and ends it.
    drevControl_settings = 0x24;
    ClearInput();
    t->actor.headAngles.x = 45.0f;
    Hold(kHome);
    // With HOME and PAGE UP held in the same frame, the pitch rises by 1.8 and the centring bit
    // 0x2 is cleared.
    Hold(kPageUp);
    Frame();
    EXPECT_FLOAT_EQ(t->actor.headAngles.x, 45.0f + 1.8f);
    EXPECT_EQ(t->actor.typeFlags & 0x2, 0u);
}

// Head-pitch limits come from templates: limits far beyond any angle hold the
// pitch there, and the step handed to the action script stays an int.
TEST_F(drevControlPlayerTest, HeadPitchLimitsBeyondAnyAngleHoldThePitch)
{
    drevControl_settings = 0x24;
    const struct {
        float min, max, want;
    } cases[] = {{1e30f, 1e30f, 1e30f}, {-3e38f, -3e38f, -3e38f}, {1e30f, 80.0f, 80.0f}};
    for (const auto& c : cases) {
        t->actor.headAngles.x = 0.0f;
        t->actor.minHeadPitch = c.min;
        t->actor.maxHeadPitch = c.max;
        Hold(kPageDown);
        Frame();
        EXPECT_EQ(t->actor.headAngles.x, c.want) << c.min << " .. " << c.max;
        ClearInput();
    }
}

TEST_F(drevControlPlayerTest, TheDeadWaitThreeSecondsThenGetOnePrompt)
{
    drevClock.totalMs = 10000;
    // The player dies at 10000 ms. For the next 3000 ms, presses bring neither a prompt nor a load
    // request.
    drevPlayer_Killed(t, nullptr);
    for (int ms = 0; ms < 3000; ms += 100) {
        drevClock.totalMs = 10000 + (uint32_t)ms;
        ClearInput();
        Press(kSpace);
        Frame();
    }
    EXPECT_TRUE(loads.empty());
    EXPECT_TRUE(wide.empty());
    drevClock.totalMs = 13000;
    ClearInput();
    Frame();
    // At 13000 ms, two frames produce exactly one prompt, and it is not repeated.
    Frame();
    EXPECT_EQ(wide, (std::vector<std::string>{"PRESS_ACTIVATE_TO_RESTORE"}));
    Press(kCtrl); // FIRE1 asks too
    Frame();
    // FIRE1 then asks for a load naming the auto save.
    EXPECT_EQ(loads, (std::vector<std::string>{"", "_QXAUTO_vk01.qxs"}));

    // In multiplayer the prompt is respawn. In single player it is restart when the last save is
    // the auto save (the name compared regardless of case) and restore when it is any other save.
    const struct {
        bool multi;
        const char* last;
        const char* prompt;
    } prompts[] = {{true, "", "PRESS_ACTIVATE_TO_RESPAWN"},
                   {false, "_qxAuto_vk01.qxs", "PRESS_ACTIVATE_TO_RESTART"},
                   {false, "mine.qxs", "PRESS_ACTIVATE_TO_RESTORE"}};
    for (const auto& p : prompts) {
        wide.clear();
        SetMultiplayer(p.multi);
        snprintf(drevSaveGame_lastName, sizeof drevSaveGame_lastName, "%s", p.last);
        // Each case sets 0x200 and moves the delay end to now, so the prompt is shown afresh.
        t->flags |= 0x200;
        drevControl_respawnDelayEnd = drevClock.totalMs;
        ClearInput();
        Frame();
        EXPECT_EQ(wide, (std::vector<std::string>{p.prompt}));
    }
    // Falling to death: no prompt, no request.
    wide.clear();
    // Typeflag 0x400000 marks a fall to death, which gets neither a prompt nor a request.
    t->actor.typeFlags |= 0x400000;
    drevControl_respawnDelayEnd = drevClock.totalMs;
    Press(kSpace);
    Frame();
    EXPECT_TRUE(wide.empty());
}

TEST_F(drevControlPlayerTest, SwimmingRisesAndSinksAndMovesWhereItLooks)
{
    drevControl_settings = 0x20;
    Unattach(t);
    t->sector = &scene->sectors[kSectorWater];
    // In water, JUMP thrusts up by 1 and DUCK thrusts down by 1.
    Hold(kJumpKey);
    Frame();
    EXPECT_FLOAT_EQ(t->physics.thrust.z, 1.0f);
    ClearInput();
    Hold(kDuck);
    Frame();
    EXPECT_FLOAT_EQ(t->physics.thrust.z, -1.0f);
    // Looking 90 degrees down, forward thrust goes down.
    ClearInput();
    // With the head pitched -90 degrees, the full forward speed of 2 goes into negative z.
    t->actor.headAngles = rendVector3{-90.0f, 0.0f, 0.0f};
    Hold(kUp);
    Frame();
    EXPECT_NEAR(t->physics.thrust.z, -2.0f, 1e-4f);
    EXPECT_NEAR(t->physics.thrust.y, 0.0f, 1e-4f);
    // In the air DUCK crouches.
    t->sector = &scene->sectors[kSectorPlain];
    ClearInput();
    Hold(kDuck);
    Frame();
    EXPECT_TRUE(t->physics.physflags & 0x10000);
}

TEST_F(drevControlPlayerTest, ALevelIsWalkedUnderScriptedInput)
{
    // Only the player handler is registered, so `drevControl_Tick` runs it alone.
    drevControl_ClearHandlers();
    ASSERT_EQ(drevControl_RegisterHandler(drevControl_PlayerHandler), 1);
    drevControl_settings = 0x20;
    // The input window starts at the current tick. Since the key goes down at 1005 and the first
    // 20 ms frame sees 15 ms of it, the clock stands at 1000 here.
    stdInput_lastPoll = gTicks;
    static std::vector<float> thrust;
    thrust.clear();
    // Up held from 1005 to 1065, then the map key tapped.
    platInput_FakeKey(kUp, true, 1005);
    for (int frame = 0; frame < 6; frame++) {
        gTicks += 20;
        // On the frame ending at 1080, the release is stamped 1065, so the key was held for 5 of
        // that frame's 20 ms.
        if (gTicks == 1080)
            platInput_FakeKey(kUp, false, 1065);
        drevControl_Tick(0.02f, 20);
        thrust.push_back(t->physics.thrust.y);
    }
    ASSERT_EQ(thrust.size(), 6u);
    // Thrust is scaled by the part of the frame the key was held: 2 × 15/20 = 1.5.
    EXPECT_NEAR(thrust[0], 2.0f * 0.75f, 1e-4f) << "held 15 of 20 ms";
    EXPECT_FLOAT_EQ(thrust[1], 2.0f);
    EXPECT_FLOAT_EQ(thrust[2], 2.0f);
    EXPECT_NEAR(thrust[3], 2.0f * 0.25f, 1e-4f) << "released 5 ms into the frame";
    EXPECT_FLOAT_EQ(thrust[4], 0.0f);
    EXPECT_TRUE(Sent(DREVCONTROL_EVENT_FORWARD, 0.0f));
    // The map key shows the overlay map; the zoom keys, held, zoom it.
    drevOverlayMap_bVisible = 0;
    drevOverlayMap_scale = 100.0f;
    // A tap whose press and release both fall inside one frame still toggles the map.
    platInput_FakeKey(kTab, true, gTicks + 2);
    platInput_FakeKey(kTab, false, gTicks + 4);
    gTicks += 20;
    drevControl_Tick(0.02f, 20);
    EXPECT_EQ(drevOverlayMap_bVisible, 1);
    // The zoom keys change the scale only while held across a tick.
    const int kIncrease = 13, kDecrease = 12;
    platInput_FakeKey(kIncrease, true, gTicks + 1);
    gTicks += 20;
    drevControl_Tick(0.02f, 20);
    const float zoomedIn = drevOverlayMap_scale;
    EXPECT_GT(zoomedIn, 100.0f);
    platInput_FakeKey(kIncrease, false, gTicks + 1);
    platInput_FakeKey(kDecrease, true, gTicks + 1);
    gTicks += 20;
    drevControl_Tick(0.02f, 20);
    EXPECT_LT(drevOverlayMap_scale, zoomedIn);
    platInput_FakeKey(kDecrease, false, gTicks + 1);
    // A second tap of the map key hides the map again.
    platInput_FakeKey(kTab, true, gTicks + 2);
    platInput_FakeKey(kTab, false, gTicks + 4);
    gTicks += 20;
    drevControl_Tick(0.02f, 20);
    EXPECT_EQ(drevOverlayMap_bVisible, 0);
    // The handler list is cleared so that later tests don't tick this handler.
    drevControl_ClearHandlers();
}

} // namespace

namespace {

TEST_F(drevControlPlayerTest, AnActionScriptWithoutAnAnswerAllowsTheMove)
{
    // The level's action script takes every event but has no handler: its
    // "no return value" mark (-9999.987) is not a refusal.
    drevCogRec cog{};
    cog.flags = DREVCOG_FLAG_TRACE;
    snprintf(cog.name, sizeof cog.name, "%s", "actions.cog");
    drevCogRec* savedCog = drevCog_actionCog;
    uint32_t savedMask = drevCog_actionMask;
    drevCog_actionCog = &cog;
    drevCog_actionMask = 0xFFFFFFFFu;
    // Player actions go through the real message sender, so the handler reaches the cog above.
    drevCog_calls.sendPlayerAction = drevCogMessage_SendPlayerAction;
    EXPECT_EQ(drevCog_SendMessageEx(&cog, 44, 0, 0, 0, 0, 0, 6.0f, 0.0f, 2.0f, 0.0f), DREVCOG_NO_ANSWER);
    drevControl_settings = 0x20;
    Hold(kUp);
    Frame();
    // An unanswered message counts as permission, so forward keeps its full 2.0.
    EXPECT_FLOAT_EQ(t->physics.thrust.y, 2.0f);
    drevCog_actionCog = savedCog;
    drevCog_actionMask = savedMask;
}

} // namespace

namespace {

TEST_F(drevControlPlayerTest, TheDeveloperCameraHoldsTheThingAndAnswersTheFrame)
{
    enum { kBackspace = 14, kKey3 = 4 };
    drevPlayer_Close();
    // The player re-enters at start 4, so warping to start 2 visibly moves it, to x = 2.
    t = Enter(4);
    // Bit 0x100 of the debug state turns on developer mode. Without it, DEBUG makes the handler
    // return 0.
    drevGameState[DREVGAME_DEBUG] |= 0x100;
    drevControl_SetKeyFunction(DREVCONTROL_DEBUG);
    ASSERT_NE(drevControl_BindKey(DREVCONTROL_DEBUG, kBackspace, 0), nullptr);
    static std::vector<std::string> damage;
    damage.clear();
    // A player's damage passes the inventory's filter first: it tells who hurt whom, how much and how; the
    // filter keeps the health as it is.
    auto savedFilter = drevInventory_calls.filterDamage;
    // The filter records whether the source is the damaged thing itself, the amount and the kind,
    // and returns 0.
    drevInventory_calls.filterDamage = [](drevThingRec* thing, int, int sourceIndex, int, int, float amount,
                                          uint32_t kind, int, int) {
        damage.push_back(std::to_string(thing->index == sourceIndex) + " " + std::to_string((int)amount) + " " +
                         std::to_string(kind));
        return 0.0f;
    };

    t->physics.thrust.y = 3.0f;
    Hold(kBackspace);
    Press(kKey3);
    Press(kSpace);
    Press(kTab);
    // With DEBUG held, the handler takes the frame and returns 1. It stops the thing's thrust, and
    // TAB sets map bits 0x42.
    EXPECT_EQ(drevControl_PlayerHandler(t, 0.02f), 1);
    EXPECT_EQ(t->physics.thrust.y, 0.0f) << "the thing stands still";
    EXPECT_EQ(t->position.x, 2.0f) << "SELECT3 warps to start 2";
    EXPECT_EQ(current->type, DREVCAMERA_FIXED);
    EXPECT_EQ(drevGameState[DREVGAME_MAP] & 0x42u, 0x42u);
    // The camera looks back at the thing from 0.2 along its direction (0, -1, 0).
    EXPECT_NEAR(drevCamera_fixedMatrix.pos.y, -0.2f, 1e-5f);
    EXPECT_NEAR(drevCamera_fixedMatrix.look.y, 1.0f, 1e-5f);
    EXPECT_NEAR(drevCamera_fixedMatrix.up.z, 1.0f, 1e-5f);
    EXPECT_TRUE(damage.empty());

    ClearInput();
    Hold(kBackspace);
    Press(kSpace);
    EXPECT_EQ(drevControl_PlayerHandler(t, 0.02f), 1);
    EXPECT_EQ(current->type, DREVCAMERA_EYE) << "ACTIVATE again brings the view camera back";
    Hold(kJumpKey);
    EXPECT_EQ(drevControl_PlayerHandler(t, 0.02f), 1);
    // In developer mode, JUMP makes the thing deal itself 200 damage of kind 1.
    EXPECT_EQ(damage, (std::vector<std::string>{"1 200 1"}));
    // Without developer mode DEBUG does nothing special.
    drevGameState[DREVGAME_DEBUG] &= ~0x100u;
    ClearInput();
    Hold(kBackspace);
    EXPECT_EQ(drevControl_PlayerHandler(t, 0.02f), 0);
    // The saved filter is restored so that later tests see the original inventory filter.
    drevInventory_calls.filterDamage = savedFilter;
}

} // namespace
