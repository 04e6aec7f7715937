// The whole program on the demo data: the first level's door opens with one
// press of Space from where a player stands at it. From each of three spots
// in the start room the player walks north toward the door and lets go of
// the walk key once the door fills the view from side to side (or once the
// player can go no further); when the player has come to rest, Space is
// pressed once and the door must rise. The level is started again for the
// next spot.
#include "Engine/drevCamera.h"
#include "Render/rendModel.h"
#include "mainTestLevelRun.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace {

constexpr int kScUp = 82, kScSpace = 44;

enum Phase { kPlace, kWalk, kSettle, kPress, kWatch, kNext };

struct Approach {
    float x;                // where the walk starts, at y = 1.0 facing north
    float restY = 0.0f;     // where the player came to rest
    bool doorFilledView = false;
    bool opened = false;
};

struct DoorRun {
    std::vector<Approach> approaches{{1.5f}, {1.35f}, {1.65f}};
    size_t current = 0;
    Phase phase = kPlace;
    int phaseFrame = 0;
    float closedZ = 0.0f;
    float lastY = 0.0f;
};
DoorRun gDoor;

void Enter(Phase phase, int frame)
{
    gDoor.phase = phase;
    gDoor.phaseFrame = frame;
}

void PlaceFacingNorth(drevThingRec* player, float x)
{
    mainTest_PlaceFacingNorth(player, player, {x, 1.0f, player->position.z});
}

// Whether the door's near face spans the view from its left edge to its
// right edge, seen from the player's eye looking north.
bool DoorFillsTheView(const drevThingRec* player, const drevThingRec* door)
{
    const rendModel* model = door->renderObj.model;
    if (!model || !drevCamera_pCurrent || model->numGeosets < 1 || model->aGeosets[0].numMeshes < 1)
        return false;
    float left = FLT_MAX, right = -FLT_MAX, near = FLT_MAX;
    const rendMesh& mesh = model->aGeosets[0].aMeshes[0];
    for (int i = 0; i < mesh.numVertices; i++) {
        left = std::min(left, mesh.aVertices[i].x);
        right = std::max(right, mesh.aVertices[i].x);
        near = std::min(near, mesh.aVertices[i].y);
    }
    const float depth = door->position.y + near - player->position.y;
    const float halfView = std::tan(drevCamera_pCurrent->fov * 0.5f * 3.14159265f / 180.0f);
    return depth > 0.0f && (door->position.x + left - player->position.x) / depth <= -halfView &&
           (door->position.x + right - player->position.x) / depth >= halfView;
}

void WalkToTheDoor(int frame)
{
    if (!mainTest_InLevel("demo1.qxl"))
        return;
    drevThingRec* player = drevPlayer_pLocalThing;
    drevThingRec* door = mainTest_ThingOfTemplate("door");
    if (!door)
        return;
    if (gDoor.current >= gDoor.approaches.size()) {
        mainTest_CloseWindow();
        return;
    }
    Approach& a = gDoor.approaches[gDoor.current];
    const int inPhase = frame - gDoor.phaseFrame;
    switch (gDoor.phase) {
    case kPlace:
        if (inPhase < 5)
            return; // the level's start settles
        gDoor.closedZ = door->position.z;
        PlaceFacingNorth(player, a.x);
        mainTest_GameKey(kScUp, true);
        gDoor.lastY = player->position.y;
        Enter(kWalk, frame);
        return;
    case kWalk: {
        const bool stopped = inPhase > 10 && player->position.y - gDoor.lastY < 0.0005f;
        gDoor.lastY = player->position.y;
        if (DoorFillsTheView(player, door))
            a.doorFilledView = true;
        if (a.doorFilledView || stopped || inPhase > 400) {
            mainTest_GameKey(kScUp, false);
            Enter(kSettle, frame);
        }
        return;
    }
    case kSettle:
        if (player->position.y - gDoor.lastY >= 0.0001f || inPhase < 10) {
            gDoor.lastY = player->position.y;
            return;
        }
        a.restY = player->position.y;
        mainTest_GameKey(kScSpace, true);
        Enter(kPress, frame);
        return;
    case kPress:
        mainTest_GameKey(kScSpace, false);
        Enter(kWatch, frame);
        return;
    case kWatch:
        a.opened |= door->position.z > gDoor.closedZ + 0.1f;
        if (inPhase > 150) {
            gDoor.current++;
            Enter(kNext, frame);
        }
        return;
    case kNext:
        if (gDoor.current < gDoor.approaches.size())
            qxMainState_GotoLevelNumber(1);
        Enter(kPlace, frame);
        return;
    }
}

TEST(WholeProgramDoorTest, OnePressOfSpaceOpensTheFirstDoorFromWhereAPlayerStandsAtIt)
{
    gDoor = DoorRun{};
    EXPECT_EQ(mainTest_RunLevels("door", WalkToTheDoor, 200000), 0);
    ASSERT_EQ(gDoor.current, gDoor.approaches.size());
    for (const Approach& a : gDoor.approaches) {
        EXPECT_GT(a.restY, 1.5f) << "the walk from x " << a.x << " came up to the door";
        EXPECT_TRUE(a.opened) << "from x " << a.x << ", at rest at y " << a.restY
                              << (a.doorFilledView ? " after the door filled the view" : " against the door");
    }
    EXPECT_TRUE(gBoxes.empty());
}

} // namespace
