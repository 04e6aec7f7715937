// The whole program on the demo data: the player is cut down by the
// fighter's blow in the first level's start room, twice: once in the level
// as it began and once after Use started it again. Through the death view
// (the camera over the body) the figure drawn on each frame falls within the
// fall's second and then lies on the floor until Use, as an enemy cut down
// does.
#include "Engine/drevActor.h"
#include "Engine/drevCamera.h"
#include "Render/rendCore.h"
#include "Render/rendModel.h"
#include "World/drevSector.h"
#include "World/worldTestUtil.h"
#include "mainTestLevelRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <vector>

namespace {

constexpr int kScSpace = 44;
constexpr int kDeaths = 2;
constexpr float kBlow = 1000.0f;
constexpr uint32_t kSettleMs = 1000;
// The death keyframe takes a second to lay the body down; the line to go on
// shows three seconds after the death.
constexpr uint32_t kFallMs = 1100;
constexpr uint32_t kDeathViewMs = 3500;
// The figure stands 0.4 high; its joints then reach 0.3 above the floor.
// Lying, none is a third of that above it.
constexpr float kLyingJointHeight = 0.1f;

struct DeathView {
    bool died = false;
    int framesDrawn = 0;        // after the fall, with the death camera on the body
    int framesStanding = 0;     // of those, with a joint higher than a lying body's
    float highestJoint = -FLT_MAX; // above the floor, over those frames
};

enum class Step { Strike, Dead, GoingOn };

struct DeathRun {
    std::vector<DeathView> seen;
    Step step = Step::Strike;
    uint32_t sinceMs = 0;
    int releaseFrame = -1;
};
DeathRun gRun;

// The highest joint of the figure as the renderer posed it for this frame,
// above the floor; -FLT_MAX when the figure was not drawn in it.
float DrawnJointHeight(const drevThingRec* thing)
{
    const rendThing& look = thing->renderObj;
    if (look.type != RENDTHING_MODEL || !look.model || !look.aNodeMatrices || look.frame != rendCore_frameNumber)
        return -FLT_MAX;
    float top = -FLT_MAX;
    for (int k = 0; k < look.model->numNodes; k++)
        top = std::max(top, look.aNodeMatrices[k].pos.z);
    return top - worldTest_FloorUnder(thing, drevMain_pCurrentWorld);
}

void WatchTheBody(drevThingRec* player, uint32_t since)
{
    DeathView& view = gRun.seen.back();
    const drevCameraRec* camera = drevCamera_pCurrent;
    if (since < kFallMs || !camera || camera != drevCamera_aCameras[DREVCAMERA_SLOT_EXTERNAL] ||
        camera->primaryFocus != player)
        return;
    const float height = DrawnJointHeight(player);
    if (height == -FLT_MAX)
        return;
    view.framesDrawn++;
    view.framesStanding += height >= kLyingJointHeight;
    view.highestJoint = std::max(view.highestJoint, height);
}

void CutDownTwice(int frame)
{
    if (!mainTest_InLevel("demo1.qxl"))
        return;
    if (gRun.sinceMs == 0)
        gRun.sinceMs = drevClock.totalMs;
    if (frame == gRun.releaseFrame)
        mainTest_GameKey(kScSpace, false);
    if (frame <= gRun.releaseFrame + 1)
        return;
    drevThingRec* player = drevPlayer_pLocalThing;
    const bool dead = (player->flags & DREVTHING_DEAD) != 0;
    const uint32_t since = drevClock.totalMs - gRun.sinceMs;
    switch (gRun.step) {
    case Step::Strike: {
        // A moment in the level first: its automatic save, which Use
        // loads, keeps the player as the level began.
        if (dead || since < kSettleMs)
            return;
        if ((int)gRun.seen.size() == kDeaths) {
            mainTest_CloseWindow();
            return;
        }
        drevThingRec* fighter = mainTest_ThingOfTemplate("fighter");
        ASSERT_NE(fighter, nullptr);
        drevThing_Damage(player, fighter, kBlow, DREVDAMAGE_IMPACT);
        gRun.seen.emplace_back();
        gRun.seen.back().died = (player->flags & DREVTHING_DEAD) != 0;
        gRun.step = Step::Dead;
        gRun.sinceMs = drevClock.totalMs;
        return;
    }
    case Step::Dead:
        WatchTheBody(player, since);
        if (since < kDeathViewMs)
            return;
        // Use: the level starts again.
        mainTest_GameKey(kScSpace, true);
        gRun.releaseFrame = frame + 2;
        gRun.step = Step::GoingOn;
        return;
    case Step::GoingOn:
        if (!dead) {
            gRun.step = Step::Strike;
            gRun.sinceMs = drevClock.totalMs;
        }
        return;
    }
}

TEST(WholeProgramPlayerDeathTest, ACutDownPlayerLiesOnTheFloorThroughTheDeathView)
{
    gRun = DeathRun{};
    EXPECT_EQ(mainTest_RunLevels("deathview", CutDownTwice), 0);
    ASSERT_EQ((int)gRun.seen.size(), kDeaths) << "the level did not start again";
    for (int i = 0; i < kDeaths; i++) {
        const DeathView& v = gRun.seen[i];
        SCOPED_TRACE(i == 0 ? "the first death" : "the death after the level started again");
        EXPECT_TRUE(v.died);
        EXPECT_GT(v.framesDrawn, 20) << "the death view shows the body";
        EXPECT_EQ(v.framesStanding, 0) << "highest joint " << v.highestJoint << " above the floor";
    }
    EXPECT_TRUE(gBoxes.empty());
}

} // namespace
