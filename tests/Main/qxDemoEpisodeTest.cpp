// The whole program plays the demo episode as a player would, from the main
// menu of a first run to the credits, driven by the demo data's own input
// script (play.txt): keys held and released and the mouse moved in the
// levels. What it checks is the game's state, not exact pixels: where the
// player went, the bins the pick-ups changed, the enemies' deaths and the
// damage they dealt, the goals, the secret, the levels and the screens;
// that each held weapon's first-person model covers part of the view; and
// that no text the episode showed is a string key or made from one.
#include "Gameplay/drevPlayer.h"
#include "Gui/qxGUIMain.h"
#include "Main/qxEpisode.h"
#include "Main/qxMain.h"
#include "Main/qxGame.h"
#include "Main/qxMainState.h"
#include "Main/qxPlayer.h"
#include "Engine/drevMain.h"
#include "Platform/platClock.h"
#include "Platform/platWindow.h"
#include "Win95/stdDisplay.h"
#include "Win95/stdWinApp.h"
#include "World/drevThing.h"
#include "Render/rendCanvas.h"
#include "Render/rendModel.h"
#include "Render/rendKeyframe.h"
#include "Render/rendPuppet.h"
#include "World/drevWorld.h"
#include "mainTestSupport.h"
#include "mainTestTexts.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

uint32_t gFakeMs;
uint32_t FakeClock() { return gFakeMs += 4; }

// What one level of the episode showed while it ran.
struct LevelSeen {
    float maxX = -1e9f, maxY = -1e9f, minX = 1e9f, maxZ = -1e9f;
    float lowestHealth = 1e9f;
    bool healed = false;
    bool hurt = false;
    std::set<int> deadEnemies;
    std::map<int, float> firstBins, lastBins;
    bool doorRose = false;
};

struct EpisodeSeen {
    std::vector<int> states;
    std::map<int, LevelSeen> levels;
    float lastHealth = -1.0f;
    int lastLevel = 0;
    // Per first-person model, the largest share of the lower half of the
    // view its drawing changed.
    std::map<std::string, double> heldCover;
    // Per first-person model, the keyframes seen playing on it.
    std::map<std::string, std::set<std::string>> heldKeys;
};
EpisodeSeen gSeen;

// The blade, the crossbow, bolts, the swift rune, shields, secrets found and there are, the first goal, goals.
const int kBins[] = {2, 3, 11, 21, 60, 70, 71, 99, 100, 101, 102};

int RunningLevel()
{
    qxMainStateRec* s = &qxMainState_state;
    if (s->current != QXSTATE_LEVEL || !s->levelOpen || !drevMain_pCurrentWorld)
        return 0;
    const qxEpisodeEntry* entry = qxEpisode_Current(&s->episode);
    return entry ? entry->level : 0;
}

// An enemy's thing keeps its template when it dies and becomes a corpse.
bool IsEnemy(const drevThingRec& thing)
{
    return thing.type != DREVTHING_FREE && thing.templateThing &&
           (strcmp(thing.templateThing->name, "fighter") == 0 || strcmp(thing.templateThing->name, "archer") == 0);
}

bool IsDead(const drevThingRec& thing)
{
    return (thing.flags & DREVTHING_DEAD) || thing.type == DREVTHING_CORPSE || thing.actor.health <= 0.0f;
}

void WatchLevel(int number)
{
    LevelSeen& level = gSeen.levels[number];
    if (number != gSeen.lastLevel)
        gSeen.lastHealth = -1.0f;
    gSeen.lastLevel = number;
    drevThingRec* player = drevPlayer_pLocalThing;
    const drevWorldRec* world = drevMain_pCurrentWorld;
    if (!player)
        return;
    const rendVector3& p = player->position;
    level.maxX = std::max(level.maxX, p.x), level.minX = std::min(level.minX, p.x);
    level.maxY = std::max(level.maxY, p.y), level.maxZ = std::max(level.maxZ, p.z);
    const float health = player->actor.health;
    level.lowestHealth = std::min(level.lowestHealth, health);
    if (gSeen.lastHealth >= 0.0f && health < gSeen.lastHealth)
        level.hurt = true;
    if (gSeen.lastHealth >= 0.0f && health > gSeen.lastHealth)
        level.healed = true;
    gSeen.lastHealth = health;
    for (int bin : kBins) {
        level.firstBins.emplace(bin, drevPlayer_GetLocalBin(bin));
        level.lastBins[bin] = drevPlayer_GetLocalBin(bin);
    }
    for (int i = 0; i <= world->lastThing; i++) {
        const drevThingRec& thing = world->aThings[i];
        if (IsEnemy(thing) && IsDead(thing))
            level.deadEnemies.insert(i);
        if (thing.type == DREVTHING_COG && thing.templateThing && strcmp(thing.templateThing->name, "door") == 0 &&
            thing.position.z > 1.0f)
            level.doorRose = true;
    }
    // Where the player is, for tuning the demo's script: VK_EPISODE_TRACE=1.
    if (std::getenv("VK_EPISODE_TRACE") && drevMain_frameCount % 25 == 0)
        fprintf(stderr, "level %d frame %u at %.2f %.2f %.2f look %.2f %.2f health %.0f\n", number,
                drevMain_frameCount, p.x, p.y, p.z, player->orient.look.x, player->orient.look.y, health);
}

// The lower half of the 3D view: where a held weapon is drawn.
struct ViewHalf {
    const tVBuffer* buffer = nullptr;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

ViewHalf LowerHalfOfTheView()
{
    const rendCanvas* canvas = qxGame_state.canvas;
    const tVBuffer* buffer = canvas ? canvas->colorBuffer : nullptr;
    if (!buffer || !buffer->pixels || buffer->format.colorFormat.bpp != 8)
        return {};
    return {buffer, canvas->clipX0, (canvas->clipY0 + canvas->clipY1) / 2, canvas->clipX1, canvas->clipY1};
}

// The keyframes playing on the local player's first-person model.
void NoteHeldKeyframes()
{
    const qxPlayerInfo* info = qxPlayer_GetLocalInfo();
    if (!info || !info->povModel.model || !info->povModel.puppet)
        return;
    for (const rendPuppetTrack& track : info->povModel.puppet->aTracks)
        if ((track.flags & RENDPUPPET_TRACK_PLAYING) && track.keyframe)
            gSeen.heldKeys[info->povModel.model->name].insert(track.keyframe->name);
}

// Every tenth frame, the view's lower half before and after the local
// player's first-person model is drawn over the world.
void WatchingDrawPov()
{
    const ViewHalf half = drevMain_frameCount % 10 == 0 ? LowerHalfOfTheView() : ViewHalf {};
    std::vector<uint8_t> before;
    for (int y = half.y0; half.buffer && y <= half.y1; y++) {
        const uint8_t* row = half.buffer->pixels + (size_t)y * half.buffer->format.pitch;
        before.insert(before.end(), row + half.x0, row + half.x1 + 1);
    }
    qxPlayer_DrawPov();
    NoteHeldKeyframes();
    const qxPlayerInfo* info = qxPlayer_GetLocalInfo();
    if (!half.buffer || before.empty() || !info || info->povModel.type != RENDTHING_MODEL || !info->povModel.model)
        return;
    size_t changed = 0, at = 0;
    for (int y = half.y0; y <= half.y1; y++) {
        const uint8_t* row = half.buffer->pixels + (size_t)y * half.buffer->format.pitch;
        for (int x = half.x0; x <= half.x1; x++)
            changed += row[x] != before[at++];
    }
    double& cover = gSeen.heldCover[info->povModel.model->name];
    cover = std::max(cover, (double)changed / (double)before.size());
}

void WatchingTick()
{
    qxMainState_Tick();
    const int state = qxMainState_state.current;
    if (gSeen.states.empty() || gSeen.states.back() != state)
        gSeen.states.push_back(state);
    if (const int level = RunningLevel())
        WatchLevel(level);
}

void PlayTheEpisode(bool real)
{
    gMainTestRealWindow = real;
    gSeen = EpisodeSeen {};
    mainTestFolder folder;
    folder.Enter("episode");
    platSystem_SetHeadless(!real);
    platWindow_Reset();
    ASSERT_TRUE(genCore_RunWriters("demo", folder.root));
    // Without the intro video the run goes straight on to the title.
    std::filesystem::remove(folder.root + "/video/qxmintro.san");
    setenv("VARKHOLLOW_INPUT", (folder.root + "/play.txt").c_str(), 1);
    setenv("VARKHOLLOW_TICKS", "20", 1);
    platClock_SetSource(FakeClock);
    qxGUIMain_Reset();
    const stdWinAppGameCalls calls = {qxMain_Startup, WatchingTick, qxMain_Shutdown};
    stdWinApp_SetGameCalls(&calls);
    mainTestNoSoundDevice noSound(real);
    qxGame_frame.drawPov = WatchingDrawPov;

    const std::string title = "episode-test-" + std::to_string(getpid());
    EXPECT_EQ(stdWinApp_Main(0, 0, real ? "-windowGUI" : "", SW_SHOWNORMAL, title.c_str()), 0);
    qxGame_frame = qxGame_defaultFrame;

    stdDisplay_ReleaseAll();
    stdWinApp_SetGameCalls(nullptr);
    platClock_SetSource(nullptr);
    unsetenv("VARKHOLLOW_TICKS");
    unsetenv("VARKHOLLOW_INPUT");
    qxMain_devOptions = qxDevOptions {};
    qxMainState_state = qxMainStateRec {};
    folder.Leave();
    std::error_code ignored;
    std::filesystem::remove_all(folder.root, ignored);
}

bool Saw(int state) { return std::find(gSeen.states.begin(), gSeen.states.end(), state) != gSeen.states.end(); }

void ExpectThePlayedEpisode()
{
    ASSERT_TRUE(gSeen.levels.count(1)) << "level 1 ran";
    const LevelSeen& one = gSeen.levels[1];
    EXPECT_TRUE(one.doorRose) << "the door was opened";
    EXPECT_GT(one.maxY, 5.5f) << "through the door and the corridor into the hall";
    EXPECT_GT(one.maxZ, 1.1f) << "up the lift";
    EXPECT_LT(one.minX, -1.2f) << "into the secret room";
    EXPECT_GT(one.maxX, 5.0f) << "to the exit";
    EXPECT_EQ(one.lastBins.at(2), 1.0f) << "the blade is the player's";
    EXPECT_EQ(one.firstBins.at(3), 0.0f);
    EXPECT_EQ(one.lastBins.at(3), 1.0f) << "the crossbow was picked up";
    EXPECT_GT(one.lastBins.at(11), 0.0f) << "and its bolts";
    EXPECT_EQ(one.lastBins.at(60), 50.0f) << "the shield cell";
    EXPECT_EQ(one.lastBins.at(21), 1.0f) << "the swift rune";
    EXPECT_TRUE(one.healed) << "a health vial healed the player";
    EXPECT_TRUE(one.hurt) << "the enemies hurt the player";
    EXPECT_GT(one.lowestHealth, 0.0f) << "and the player lived";
    EXPECT_EQ(one.deadEnemies.size(), 2u) << "both enemies were killed";
    EXPECT_EQ(one.lastBins.at(70), 1.0f) << "the secret was found";
    EXPECT_EQ(one.lastBins.at(71), 1.0f);
    for (int goal : {100, 101, 102})
        EXPECT_EQ((int)one.lastBins.at(goal) & 3, 3) << "goal bin " << goal << " shown and done";

    ASSERT_TRUE(gSeen.levels.count(2)) << "level 2 ran";
    const LevelSeen& two = gSeen.levels[2];
    EXPECT_EQ(two.deadEnemies.size(), 2u) << "level 2's encounter was won";
    EXPECT_TRUE(two.hurt);
    EXPECT_GT(two.lowestHealth, 0.0f);
    EXPECT_GT(two.maxY, 7.0f) << "to the ending";
    for (int goal : {100, 101})
        EXPECT_EQ((int)two.lastBins.at(goal) & 3, 3) << "goal bin " << goal << " shown and done";
    EXPECT_TRUE(Saw(QXSTATE_END_LEVEL)) << "the tally between the levels";
    EXPECT_TRUE(Saw(QXSTATE_CREDITS)) << "the episode ended on the credits";
    EXPECT_TRUE(gBoxes.empty());

    // The blade's hilt and the crossbow are seen in the player's hand: each
    // covers a good part of the lower half of the view.
    for (const char* held : {"bladepov.3do", "bowpov.3do"}) {
        const auto seen = gSeen.heldCover.find(held);
        ASSERT_TRUE(seen != gSeen.heldCover.end()) << held << " was held";
        EXPECT_GT(seen->second, 0.08) << held << " changed so much of the view's lower half";
    }
    // Each strike swings the held blade.
    EXPECT_EQ(gSeen.heldKeys["bladepov.3do"], std::set<std::string>{"bladeswing.key"});
    const std::vector<std::string> keys = mainTest_DemoKeyTexts();
    EXPECT_TRUE(keys.empty()) << ::testing::PrintToString(keys);
}

TEST(WholeProgramDemoEpisodeTest, APlayerWalksFightsAndFinishesBothLevelsToTheCredits)
{
    mainTestTextRecorder texts;
    PlayTheEpisode(false);
    ExpectThePlayedEpisode();
}

// The same episode in a real window, the script's keys and mouse going
// through SDL's queue (run under xvfb-run).
TEST(WholeProgramDemoEpisodeXvfbTest, TheEpisodePlaysToTheCreditsInARealWindow)
{
    if (mainTest_NoDisplay())
        GTEST_SKIP() << "no DISPLAY; run under xvfb-run";
    mainTestTextRecorder texts;
    PlayTheEpisode(true);
    ExpectThePlayedEpisode();
}

} // namespace
