// The whole program on the demo data: the first level's archer, struck with
// the blade from point-blank range, reacts to the harm: it steps back out of
// the range it cannot shoot at and shoots at the player. The player then
// shoots it with the crossbow until it dies, and it dies as the other
// enemies do, playing its death animation and leaving a body.
#include "Ai/drevAI.h"
#include "Engine/drevCollide.h"
#include "Engine/drevPuppet.h"
#include "Engine/drevState.h"
#include "Gameplay/drevInventory.h"
#include "Gameplay/drevWeapon.h"
#include "mainTestLevelRun.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kScCtrl = 224;
constexpr uint32_t kCorpse = 9;

struct ArcherSeen {
    bool struckUpClose = false;  // the blade took health while it stood within 0.3 of the player
    float farthestAfterBlow = 0.0f; // from the player, between the blow and the bolts
    int shotsAtThePlayer = 0;
    bool died = false;
    bool deathAnimation = false;
    bool bodyAfterTwoSeconds = false;
};
ArcherSeen gArcher;
drevThingRec* gArcherThing;
uint32_t gDiedMs;
int gBowFrame = -1;

drevThingRec* (*gFireSlot)(drevThingRec*, drevThingRec*, const rendVector3*, const rendVector3*, void*, int, float,
                           uint32_t, float);
drevThingRec* CountingFireSlot(drevThingRec* shooter, drevThingRec* templ, const rendVector3* dir,
                               const rendVector3* from, void* sound, int submode, float scale, uint32_t flags,
                               float lead)
{
    if (shooter && shooter == gArcherThing)
        gArcher.shotsAtThePlayer++;
    return gFireSlot(shooter, templ, dir, from, sound, submode, scale, flags, lead);
}

float Distance(const drevThingRec* a, const drevThingRec* b)
{
    return std::hypot(a->position.x - b->position.x, a->position.y - b->position.y);
}

void Face(drevThingRec* player, const drevThingRec* at)
{
    const float d = Distance(player, at);
    if (d < 0.001f)
        return;
    const float x = (at->position.x - player->position.x) / d, y = (at->position.y - player->position.y) / d;
    player->orient.look = {x, y, 0.0f};
    player->orient.right = {y, -x, 0.0f};
    player->orient.up = {0.0f, 0.0f, 1.0f};
}

// Point-blank: a quarter of a unit west of the archer, facing it.
void StandBeside(drevThingRec* player, drevThingRec* archer)
{
    rendVector3 to = {archer->position.x - 0.25f, archer->position.y, player->position.z};
    drevSectorRec* sector = drevCollide_TraceSector(archer->sector, &archer->position, &to, 0.0f);
    ASSERT_NE(sector, nullptr);
    player->position = to;
    drevThing_EnterSector(player, sector, 1);
    Face(player, archer);
}

void TakeTheCrossbow(drevThingRec* player)
{
    drevInventory_SetBinAmount(player, 3, 1);
    drevInventory_SetAvailable(player, 3, 1);
    drevInventory_ChangeBinAmount(player, 11, 30);
    drevWeapon_Select(player, 3, 0);
}

void FightTheArcher(int frame)
{
    if (!mainTest_InLevel("demo1.qxl"))
        return;
    drevThingRec* player = drevPlayer_pLocalThing;
    if (frame == 5) {
        gArcherThing = mainTest_ThingOfTemplate("archer");
        ASSERT_NE(gArcherThing, nullptr);
        StandBeside(player, gArcherThing);
        player->actor.health = 1000.0f; // the archer's bolts must not end the test
        mainTest_GameKey(kScCtrl, true);
        return;
    }
    drevThingRec* archer = gArcherThing;
    if (!archer || frame < 5)
        return;
    const float health = archer->actor.health;
    if (gBowFrame < 0 && frame < 80) {
        if (health < archer->actor.maxHealth && Distance(player, archer) < 0.3f) {
            gArcher.struckUpClose = true;
            mainTest_GameKey(kScCtrl, false); // one blow
            gBowFrame = frame + 150;          // three seconds to react
        }
        return;
    }
    if (gBowFrame < 0)
        return;
    if (frame < gBowFrame) {
        gArcher.farthestAfterBlow = std::max(gArcher.farthestAfterBlow, Distance(player, archer));
        return;
    }
    if (frame == gBowFrame) {
        TakeTheCrossbow(player);
        mainTest_GameKey(kScCtrl, true);
    }
    if (!gArcher.died && archer->type == DREVTHING_ACTOR)
        Face(player, archer);
    if (!gArcher.died && (archer->flags & DREVTHING_DEAD)) {
        gArcher.died = true;
        gDiedMs = drevClock.totalMs;
        mainTest_GameKey(kScCtrl, false);
    }
    if (gArcher.died && archer->puppetState && archer->puppetState->deathTrack >= 0)
        gArcher.deathAnimation = true;
    if (gArcher.died && drevClock.totalMs - gDiedMs > 2000) {
        gArcher.bodyAfterTwoSeconds = archer->type == kCorpse;
        mainTest_CloseWindow();
    }
    if (frame > gBowFrame + 1500)
        mainTest_CloseWindow();
}

TEST(WholeProgramArcherTest, StruckAtPointBlankTheArcherStepsBackShootsAndDiesLeavingABody)
{
    gArcher = ArcherSeen{};
    gArcherThing = nullptr;
    gBowFrame = -1;
    gFireSlot = drevAI_calls.fireSlot;
    drevAI_calls.fireSlot = CountingFireSlot;
    EXPECT_EQ(mainTest_RunLevels("archer", FightTheArcher, 200000), 0);
    drevAI_calls.fireSlot = gFireSlot;

    EXPECT_TRUE(gArcher.struckUpClose) << "the blade struck the archer from point-blank range";
    EXPECT_GT(gArcher.farthestAfterBlow, 0.5f) << "the blow made the archer step back";
    EXPECT_GT(gArcher.shotsAtThePlayer, 0) << "and shoot back";
    EXPECT_TRUE(gArcher.died);
    EXPECT_TRUE(gArcher.deathAnimation);
    EXPECT_TRUE(gArcher.bodyAfterTwoSeconds) << "its body lies there";
    EXPECT_TRUE(gBoxes.empty());
}

} // namespace
