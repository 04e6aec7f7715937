// The whole program on the demo data: the first level's blade, which the
// level's script sizes and lights a moment after the level starts, grows to
// its full length in a new game, after the level is started again and after
// a saved game taken while it grew is loaded; each time its blow lands on
// the fighter a whole blade's length away. The level's automatic save is
// taken at its first tick: the test has that tick come 100 ms after the
// start, as on a machine where the first frame takes that long to draw, so
// that save too holds the blade sized and growing.
#include "Engine/drevState.h"
#include "Main/qxBlade.h"
#include "Main/qxPlayer.h"
#include "Net/drevSaveGame.h"
#include "genCog.h"
#include "mainTestLevelRun.h"

#include <gtest/gtest.h>

namespace {

constexpr int kScCtrl = 224;
constexpr char kGrowingSave[] = "growing.qxs";
// Frames a step may take: the blade grows in 1.5 s of game time, a level
// comes back within a few frames, a blow lands within a swing.
constexpr int kStepFrames = 600;

enum Life { kNewGame, kRestarted, kLoaded, kLives };
const char* const kLifeNames[kLives] = {"a new game", "the level started again", "a save taken while growing, loaded"};

struct LifeSeen {
    bool grew = false;   // reached its full length and stopped growing
    float full = 0.0f;   // the full length it grew to
    bool struck = false; // the blow took health from the fighter
};

enum class Step { Back, Grow, Strike, Next };

struct BladeRun {
    LifeSeen seen[kLives];
    int life = kNewGame;
    Step step = Step::Grow;
    int stepFrame = 0;
    float lengthBefore = 0.0f; // the blade's length when the level was asked to come back
    bool savedGrowing = false;
    float fighterHealth = 0.0f;
};
BladeRun gRun;

void Begin(Step step, int frame)
{
    gRun.step = step;
    gRun.stepFrame = frame;
}

bool Growing(const drevThingRec* player, const qxPlayerInfo* info)
{
    const float length = info->bladePolyline.length;
    return ((uint32_t)player->hookWord & QXHOOK_EXTENDING) && length > 0.0f && length < info->fullBladeLength;
}

// The player a whole blade's length south of the fighter, facing it; the
// fighter stands still (the AI off) and the blade strikes.
void StrikeTheFighter(drevThingRec* player)
{
    drevThingRec* fighter = mainTest_ThingOfTemplate("fighter");
    ASSERT_NE(fighter, nullptr);
    drevGameState[DREVGAME_DEBUG] |= DREVGAME_AI_OFF;
    const rendVector3 at = {fighter->position.x, fighter->position.y - genCog_kPlayerBladeLength,
                            player->position.z};
    mainTest_PlaceFacingNorth(player, fighter, at);
    gRun.fighterHealth = fighter->actor.health;
    mainTest_GameKey(kScCtrl, true);
}

bool FighterHurt()
{
    const drevThingRec* fighter = mainTest_ThingOfTemplate("fighter");
    return fighter && fighter->actor.health < gRun.fighterHealth;
}

void NextLife(drevThingRec* player, const qxPlayerInfo* info, int frame)
{
    mainTest_GameKey(kScCtrl, false);
    drevGameState[DREVGAME_DEBUG] &= ~DREVGAME_AI_OFF;
    player->actor.health = player->actor.maxHealth;
    gRun.lengthBefore = info->bladePolyline.length;
    Begin(Step::Back, frame);
    if (++gRun.life == kRestarted)
        qxMainState_RestartLevel();
    else if (gRun.life == kLoaded)
        qxMainState_LoadGameInPlace(kGrowingSave);
    else
        mainTest_CloseWindow();
}

void WatchTheBlade(int frame)
{
    if (frame == 1)
        gMainTestMs += 100; // the level's first tick comes late
    if (!mainTest_InLevel("demo1.qxl") || gRun.life >= kLives)
        return;
    drevThingRec* player = drevPlayer_pLocalThing;
    qxPlayerInfo* info = qxPlayer_GetLocalInfo();
    if (!player || !info)
        return;
    LifeSeen& seen = gRun.seen[gRun.life];
    const bool late = frame - gRun.stepFrame > kStepFrames;
    switch (gRun.step) {
    case Step::Back:
        // The level has come back once the blade is shorter than it was.
        if (info->bladePolyline.length < gRun.lengthBefore)
            Begin(Step::Grow, frame);
        else if (late)
            mainTest_CloseWindow();
        return;
    case Step::Grow:
        if (gRun.life == kNewGame && !gRun.savedGrowing && Growing(player, info))
            gRun.savedGrowing = drevSaveGame_RequestSave(kGrowingSave, 1, 0, nullptr) != 0;
        if (mainTest_BladeGrown(player, info)) {
            seen.grew = true;
            seen.full = info->fullBladeLength;
        }
        if (seen.grew || late) {
            StrikeTheFighter(player);
            Begin(Step::Strike, frame);
        }
        return;
    case Step::Strike:
        seen.struck = FighterHurt();
        if (seen.struck || late)
            Begin(Step::Next, frame);
        return;
    case Step::Next:
        NextLife(player, info, frame);
        return;
    }
}

TEST(WholeProgramBladeLengthTest, TheBladeGrowsWholeAfterARestartAndALoadAndStrikesAsFar)
{
    gRun = BladeRun{};
    EXPECT_EQ(mainTest_RunLevels("bladelength", WatchTheBlade, 1000000), 0);
    drevGameState[DREVGAME_DEBUG] &= ~DREVGAME_AI_OFF;
    EXPECT_TRUE(gRun.savedGrowing) << "no save was taken while the blade grew";
    ASSERT_EQ(gRun.life, kLives) << "the run ended in " << kLifeNames[std::min(gRun.life, kLives - 1)];
    for (int life = 0; life < kLives; life++) {
        SCOPED_TRACE(kLifeNames[life]);
        const LifeSeen& seen = gRun.seen[life];
        EXPECT_TRUE(seen.grew);
        EXPECT_FLOAT_EQ(seen.full, genCog_kPlayerBladeLength);
        EXPECT_TRUE(seen.struck) << "the blow did not reach the fighter a whole blade's length away";
    }
    EXPECT_TRUE(gBoxes.empty());
}

} // namespace
