// The whole program on the demo data: in the second level the player stands
// still in the fighter's way and is cut down, once from each spot of a
// table, Use starting the level again after each death. Every death must
// come within a minute of standing there, and the line "Press Use to start
// the level again." must show three seconds after it. Among the spots is one
// where the fighter used to stop just out of its slash's reach and swing at
// the air for ever, so that the player never died and the line never came.
#include "Engine/drevState.h"
#include "World/drevStrings.h"
#include "mainTestLevelRun.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kScSpace = 44;
constexpr uint32_t kLongestWaitMs = 60000;

// Where the player stands, facing north: in the chamber south of the
// fighter (which starts at 1.5, 6.0) and in the corridor it comes down.
struct Spot {
    float x, y;
};
const Spot kSpots[] = {{1.5f, 5.0f}, {1.5f, 4.6f}, {1.2f, 5.2f}, {1.8f, 5.4f}, {2.4f, 4.8f}, {1.5f, 3.1f}};
constexpr int kNumSpots = sizeof kSpots / sizeof kSpots[0];

struct Death {
    bool died = false;
    int promptAfterMs = -1; // -1: not within the longest wait
};

struct Deaths {
    std::vector<Death> seen;
    bool standing = false; // placed at the current spot, alive
    uint32_t sinceMs = 0;  // game time when placed, then of the death
    int releaseFrame = -1;
};
Deaths gDeaths;

void StandAt(drevThingRec* player, const Spot& spot)
{
    const drevThingRec* fighter = mainTest_ThingOfTemplate("fighter");
    ASSERT_NE(fighter, nullptr);
    mainTest_PlaceFacingNorth(player, fighter, {spot.x, spot.y, player->position.z});
}

// Use after the line (or after the longest wait) starts the level again.
void GoOn(int frame)
{
    mainTest_GameKey(kScSpace, true);
    gDeaths.releaseFrame = frame + 2;
    gDeaths.standing = false;
}

void StandUntilCutDown(int frame)
{
    if (frame == 3 && mainTest_InLevel("demo1.qxl")) {
        qxMainState_GotoLevelNumber(2);
        return;
    }
    if (!mainTest_InLevel("demo2.qxl"))
        return;
    if (frame == gDeaths.releaseFrame)
        mainTest_GameKey(kScSpace, false);
    drevThingRec* player = drevPlayer_pLocalThing;
    const bool dead = (player->flags & DREVTHING_DEAD) != 0;
    const uint32_t since = drevClock.totalMs - gDeaths.sinceMs;
    if (!gDeaths.standing && !dead && (int)gDeaths.seen.size() < kNumSpots && frame > gDeaths.releaseFrame) {
        StandAt(player, kSpots[gDeaths.seen.size()]);
        gDeaths.seen.emplace_back();
        gDeaths.standing = true;
        gDeaths.sinceMs = drevClock.totalMs;
        return;
    }
    if (!gDeaths.standing) {
        if (!dead && (int)gDeaths.seen.size() == kNumSpots && frame > gDeaths.releaseFrame)
            mainTest_CloseWindow();
        return;
    }
    Death& death = gDeaths.seen.back();
    if (!death.died) {
        if (dead) {
            death.died = true;
            gDeaths.sinceMs = drevClock.totalMs;
        } else if (since > kLongestWaitMs) {
            mainTest_CloseWindow(); // the fighter never cut the player down
        }
        return;
    }
    if (mainTest_LineShown(drevStrings_Get("PRESS_ACTIVATE_TO_RESTART")))
        death.promptAfterMs = (int)since;
    if (death.promptAfterMs >= 0 || since > kLongestWaitMs)
        GoOn(frame);
}

TEST(WholeProgramRestartLineTest, EveryDeathInTheFightersWayShowsTheLineThreeSecondsLater)
{
    gDeaths = Deaths{};
    EXPECT_EQ(mainTest_RunLevels("restartline", StandUntilCutDown, 1000000), 0);
    EXPECT_EQ((int)gDeaths.seen.size(), kNumSpots) << "the run ended at the first spot where nobody died";
    for (int i = 0; i < (int)gDeaths.seen.size(); i++) {
        const Death& d = gDeaths.seen[i];
        EXPECT_TRUE(d.died) << "the fighter cut the player down at " << kSpots[i].x << ", " << kSpots[i].y;
        EXPECT_GE(d.promptAfterMs, 3000) << "standing at " << kSpots[i].x << ", " << kSpots[i].y;
        EXPECT_LE(d.promptAfterMs, 3100) << "standing at " << kSpots[i].x << ", " << kSpots[i].y;
    }
    EXPECT_TRUE(gBoxes.empty());
}

} // namespace
