// The whole program plays the demo episode as a player would, from the main
// menu of a first run to the credits, driven by the demo data's own input
// script (play.txt): keys held and released and the mouse moved in the
// levels; then the program started again loads the quick save taken in
// level 1 from Single player. What it checks is the game's state, not exact
// pixels: where the
// player went, the bins the pick-ups changed, the enemies' deaths and the
// damage they dealt, the archer's shots, the goals (each done only once its
// enemies are dead), the secret, the levels and the screens; a death in
// level 2 and the restart after it; a fight won holding the attack key;
// the view tilted up and down by the look keys and the mouse; the map that
// Tab shows over the view; the quick save F9 writes and says it wrote;
// that each held weapon's first-person model covers part of the view; that
// the renderer never drew the stand-in of a missing model or material; and
// that no text the episode showed is a string key or made from one.
#include "Engine/drevCamera.h"
#include "Gameplay/drevControl.h"
#include "Gameplay/drevInventory.h"
#include "Gameplay/drevOverlayMap.h"
#include "Gameplay/drevPlayer.h"
#include "Gameplay/drevWeapon.h"
#include "Gui/qxGUIMain.h"
#include "Gui/qxGUIPlayer.h"
#include "Gui/qxGUISaveLoad.h"
#include "Gui/qxGUISingleplayer.h"
#include "Main/qxConsole.h"
#include "Main/qxEpisode.h"
#include "Main/qxMain.h"
#include "Main/qxGame.h"
#include "Main/qxMainState.h"
#include "Main/qxPlayer.h"
#include "Main/qxStrings.h"
#include "Engine/drevMain.h"
#include "Platform/platClock.h"
#include "Platform/platWindow.h"
#include "Win95/stdDisplay.h"
#include "Win95/stdWinApp.h"
#include "World/drevThing.h"
#include "Render/rendCanvas.h"
#include "Render/rendDrawList.h"
#include "Render/rendMaterial.h"
#include "Render/rendModel.h"
#include "Render/rendKeyframe.h"
#include "Render/rendPuppet.h"
#include "World/drevWorld.h"
#include "mainTestSupport.h"
#include "mainTestTexts.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

uint32_t gFakeMs;
uint32_t FakeClock() { return gFakeMs += 4; }

// Faces the renderer draws with the engine's stand-ins: "dflt.mat", which a
// material that does not load becomes and of which the model a missing
// model becomes ("dflt.3do") is made. The demo data names neither, so such
// a face on the screen is a missing model or material the player sees.
// Both face-by-face head sets and the span buffer are watched.
namespace standIn {

long gFaces, gStandIns;
constexpr int kPlain = 2 * 22, kLit = 2 * 10; // the slots of the two head sets
rendDrawList_HeadFn gPlain[kPlain];
rendDrawList_LitHeadFn gLit[kLit];
void (*gSpanDraw)();

void Note(const rendDrawFace* face)
{
    gFaces++;
    gStandIns += face->material && strcmp(face->material->name, "dflt.mat") == 0;
}
template <int N>
void Plain(rendDrawFace* face, rendCel* cel)
{
    Note(face);
    gPlain[N](face, cel);
}
template <int N>
void Lit(rendDrawFace* face, rendCel* cel, float light)
{
    Note(face);
    gLit[N](face, cel, light);
}
void Span()
{
    for (int i = 0; i < rendDrawList_numFaces; i++)
        Note(&rendDrawList_aFaces[i]);
    gSpanDraw();
}
template <size_t... I>
std::array<rendDrawList_HeadFn, sizeof...(I)> PlainWatchers(std::index_sequence<I...>)
{
    return {Plain<(int)I>...};
}
template <size_t... I>
std::array<rendDrawList_LitHeadFn, sizeof...(I)> LitWatchers(std::index_sequence<I...>)
{
    return {Lit<(int)I>...};
}

void Slots(rendDrawList_HeadSet& set, std::vector<rendDrawList_HeadFn*>* plain,
           std::vector<rendDrawList_LitHeadFn*>* lit)
{
    plain->insert(plain->end(), {&set.points, &set.wireframe});
    for (auto* heads : {&set.solidUnlit, &set.solidGouraud})
        for (auto& head : *heads)
            plain->push_back(&head);
    for (auto* heads : {&set.texUnlit, &set.texGouraud})
        for (auto& row : *heads)
            for (auto& head : row)
                plain->push_back(&head);
    for (auto& head : set.solidFlat)
        lit->push_back(&head);
    for (auto& row : set.texFlat)
        for (auto& head : row)
            lit->push_back(&head);
}

// Puts the watchers in front of every head and the span buffer while it lives.
struct Watch {
    rendDrawList_HeadSet noZ = rendDrawList_noZHeads, zBuf = rendDrawList_zBufHeads;
    rendDrawList_SpanBufEntries span = rendDrawList_spanBuf;
    Watch()
    {
        gFaces = gStandIns = 0;
        std::vector<rendDrawList_HeadFn*> plain;
        std::vector<rendDrawList_LitHeadFn*> lit;
        Slots(rendDrawList_noZHeads, &plain, &lit);
        Slots(rendDrawList_zBufHeads, &plain, &lit);
        EXPECT_EQ(plain.size(), (size_t)kPlain);
        EXPECT_EQ(lit.size(), (size_t)kLit);
        static const auto plainWatchers = PlainWatchers(std::make_index_sequence<kPlain>());
        static const auto litWatchers = LitWatchers(std::make_index_sequence<kLit>());
        for (size_t i = 0; i < plain.size() && i < (size_t)kPlain; i++)
            if (*plain[i])
                gPlain[i] = *plain[i], *plain[i] = plainWatchers[i];
        for (size_t i = 0; i < lit.size() && i < (size_t)kLit; i++)
            if (*lit[i])
                gLit[i] = *lit[i], *lit[i] = litWatchers[i];
        gSpanDraw = rendDrawList_spanBuf.drawFaces;
        rendDrawList_spanBuf.drawFaces = Span;
    }
    ~Watch()
    {
        rendDrawList_noZHeads = noZ;
        rendDrawList_zBufHeads = zBuf;
        rendDrawList_spanBuf = span;
    }
};

} // namespace standIn

// What one level of the episode showed while it ran.
struct LevelSeen {
    float maxX = -1e9f, maxY = -1e9f, minX = 1e9f, maxZ = -1e9f;
    float lowestHealth = 1e9f;
    bool healed = false;
    bool hurt = false;
    std::set<int> deadEnemies;
    std::map<int, float> firstBins, lastBins, mostBins;
    bool doorRose = false;
    // The archer's bolts flew.
    bool archerShot = false;
    // The guards' goal showed done while one of them still lived.
    bool goalBeforeTheGuardsDied = false;
    int deaths = 0;
    bool dead = false;
    // After a death the level started again and the idle camera came round
    // to the player, who is then in the picture.
    bool cameraOnThePlayerAfterTheRestart = false;
    // The fighter died while the attack key was held with the blade, held
    // since before its first wound.
    bool fighterCutDownHoldingTheKey = false;
    int holdStartFrame = -1;
    std::map<int, int> firstWoundFrame;
    std::set<int> alive;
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
    // The look until the quick save, and the map.
    mainTestLookSeen look;
    bool quickSavedLine = false;
    rendVector3 quickSavedAt{};
    // The quick save's version, read once the first run has ended.
    uint32_t quickSaveVersion = 0;
    // The program started again: what its load list offered, the states it
    // went through, and the level and place the save brought back.
    bool quickSaveListed = false;
    std::vector<int> restartStates;
    int reloadedLevel = 0;
    rendVector3 reloadedAt{};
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
    const bool dead = (player->flags & DREVTHING_DEAD) || health <= 0.0f;
    level.deaths += dead && !level.dead;
    level.dead = dead;
    if (!dead && level.deaths > 0 && drevCamera_pCurrent && drevCamera_pCurrent->type == DREVCAMERA_ORBIT)
        level.cameraOnThePlayerAfterTheRestart = true;
    const bool holding = drevWeapon_state.aModeHeld[0] != 0;
    if (!holding)
        level.holdStartFrame = -1;
    else if (level.holdStartFrame < 0)
        level.holdStartFrame = (int)drevMain_frameCount;
    for (int bin : kBins) {
        level.firstBins.emplace(bin, drevPlayer_GetLocalBin(bin));
        level.lastBins[bin] = drevPlayer_GetLocalBin(bin);
        level.mostBins[bin] = std::max(level.mostBins[bin], level.lastBins[bin]);
    }
    // The goal of defeating the guards: the second of level 1, the first of level 2.
    // Counted from the level's own start: its script sets the first goal's text (bin 99).
    const bool ownGoals = (int)drevPlayer_GetLocalBin(99) == number;
    const bool guardsGoalDone = ownGoals && ((int)drevPlayer_GetLocalBin(number == 1 ? 101 : 100) & 2);
    for (int i = 0; i <= world->lastThing; i++) {
        const drevThingRec& thing = world->aThings[i];
        if (thing.type != DREVTHING_FREE && thing.templateThing && strcmp(thing.templateThing->name, "+bolt") == 0)
            level.archerShot = true;
        if (!IsEnemy(thing))
            continue;
        if (IsDead(thing)) {
            level.deadEnemies.insert(i);
            const bool fighter = strcmp(thing.templateThing->name, "fighter") == 0;
            const auto wound = level.firstWoundFrame.find(i);
            if (level.alive.erase(i) && fighter && level.deaths > 0 && level.holdStartFrame >= 0 &&
                wound != level.firstWoundFrame.end() && level.holdStartFrame <= wound->second &&
                drevInventory_GetCurWeapon(player) == 2)
                level.fighterCutDownHoldingTheKey = true;
            continue;
        }
        level.alive.insert(i);
        level.goalBeforeTheGuardsDied |= guardsGoalDone;
        if (thing.actor.health >= thing.actor.maxHealth)
            level.firstWoundFrame.erase(i);
        else
            level.firstWoundFrame.emplace(i, (int)drevMain_frameCount);
    }
    for (int i = 0; i <= world->lastThing; i++) {
        const drevThingRec& thing = world->aThings[i];
        if (thing.type == DREVTHING_COG && thing.templateThing && strcmp(thing.templateThing->name, "door") == 0 &&
            thing.position.z > 1.0f)
            level.doorRose = true;
    }
    // Where the player is, for tuning the demo's script: VK_EPISODE_TRACE=1.
    if (std::getenv("VK_EPISODE_TRACE") && drevMain_frameCount % 25 == 0) {
        fprintf(stderr, "level %d frame %u at %.2f %.2f %.2f look %.2f %.2f health %.0f camera %d weapon %d held %d",
                number, drevMain_frameCount, p.x, p.y, p.z, player->orient.look.x, player->orient.look.y, health,
                drevCamera_pCurrent ? drevCamera_pCurrent->type : 0, drevInventory_GetCurWeapon(player),
                drevWeapon_state.aModeHeld[0]);
        for (int i = 0; i <= world->lastThing; i++)
            if (IsEnemy(world->aThings[i]))
                fprintf(stderr, " %s %.2f %.2f %.0f", world->aThings[i].templateThing->name,
                        world->aThings[i].position.x, world->aThings[i].position.y, world->aThings[i].actor.health);
        fprintf(stderr, "\n");
    }
}

void WatchingDrawHud()
{
    if (!gSeen.quickSavedLine)
        mainTest_NotePitch(&gSeen.look);
    mainTest_DrawHudNotingTheMap(&gSeen.look);
}

void WatchingDrawLines()
{
    if (!gSeen.quickSavedLine && mainTest_LineShown(qxStrings_Get("GUI_SLGAMEQUICKSAVED"))) {
        gSeen.quickSavedLine = true;
        if (drevPlayer_pLocalThing)
            gSeen.quickSavedAt = drevPlayer_pLocalThing->position;
    }
    qxGame_defaultFrame.drawLines();
}

// The program started again: the player the settings name, Single player,
// the Load tab, the quick save's row (Down to it, then Return); four frames
// of the level it loads, then the window's close box.
enum : int { kScDown = 81, kScReturn = 40 };
int gQuickRow, gDownsLeft, gReloadFrames;

void ChooseTheQuickSave()
{
    const stdMenuElement& list = qxGUISaveLoad_aElements[QXGUISL_EL_LIST];
    gQuickRow = -1;
    for (int i = 0; list.items && list.items[i].text; i++) {
        const int row = list.items[i].id;
        if (row >= 0 && row < qxGUISaveLoad_numRows &&
            strcmp(qxGUISaveLoad_aRows[row].fileName, "quicksave.qxs") == 0)
            gQuickRow = i;
    }
    gSeen.quickSaveListed = gQuickRow >= 0;
    gDownsLeft = std::max(gQuickRow, 0);
}
void DownToTheQuickSaveThenLoad()
{
    if (gDownsLeft-- > 0)
        mainTest_Key(kScDown, nullptr);
    else
        mainTest_Key(kScReturn, nullptr);
}

void StartAgainAndLoadTheQuickSave(bool real)
{
    drevControl_Shutdown(); // the first run's handlers are not added a second time
    platWindow_Reset();
    unsetenv("VARKHOLLOW_INPUT");
    setenv("VARKHOLLOW_TICKS", "3000", 1);
    gReloadFrames = 0;
    mainTestStateRecorder states;
    qxMainState_calls.gameDrawFrame = [] {
        if (qxMainState_GetState() != QXSTATE_LEVEL || ++gReloadFrames != 4)
            return;
        gSeen.reloadedLevel = RunningLevel();
        if (drevPlayer_pLocalThing)
            gSeen.reloadedAt = drevPlayer_pLocalThing->position;
        mainTest_CloseWindow();
    };
    gMainTestPlan = {
        {&qxGUIPlayer_chooseMenu, {[] { mainTest_Key(kScReturn, nullptr); }}},
        {&qxGUIMain_menu, {[] { mainTest_Click(320, 220); }}},
        {&qxGUISingleplayer_choiceMenu, {[] { mainTest_Click(530, 110); }}},
        {&qxGUISaveLoad_menu, std::vector<void (*)()>(8, DownToTheQuickSaveThenLoad)},
    };
    gMainTestPlan[&qxGUISaveLoad_menu].insert(gMainTestPlan[&qxGUISaveLoad_menu].begin(), ChooseTheQuickSave);
    gMainTestDone.clear();
    for (auto& entry : gMainTestPlan)
        entry.first->idle = mainTest_PlayStep;
    qxGUIMain_Reset();
    const std::string title = "episode-again-" + std::to_string(getpid());
    EXPECT_EQ(stdWinApp_Main(0, 0, real ? "-windowGUI" : "", SW_SHOWNORMAL, title.c_str()), 0);
    for (auto& entry : gMainTestPlan)
        entry.first->idle = nullptr;
    gSeen.restartStates = gMainTestStates;
    qxMainState_calls = qxMainState_defaultCalls;
    stdDisplay_ReleaseAll();
    unsetenv("VARKHOLLOW_TICKS");
    qxMain_devOptions = qxDevOptions {};
    qxMainState_state = qxMainStateRec {};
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
    drevControl_Shutdown(); // the handlers of a whole-program run before are not added a second time
    mainTestFolder folder;
    folder.Enter("episode");
    platSystem_SetHeadless(!real);
    platWindow_Reset();
    ASSERT_TRUE(mainTest_WriteDemoWithoutIntro(folder.root));
    setenv("VARKHOLLOW_INPUT", (folder.root + "/play.txt").c_str(), 1);
    setenv("VARKHOLLOW_TICKS", "20", 1);
    platClock_SetSource(FakeClock);
    qxGUIMain_Reset();
    const stdWinAppGameCalls calls = {qxMain_Startup, WatchingTick, qxMain_Shutdown};
    stdWinApp_SetGameCalls(&calls);
    mainTestNoSoundDevice noSound(real);
    qxGame_frame.drawPov = WatchingDrawPov;
    qxGame_frame.drawHud = WatchingDrawHud;
    qxGame_frame.drawLines = WatchingDrawLines;
    {
        const standIn::Watch watchStandIns;
        const std::string title = "episode-test-" + std::to_string(getpid());
        EXPECT_EQ(stdWinApp_Main(0, 0, real ? "-windowGUI" : "", SW_SHOWNORMAL, title.c_str()), 0);
    }
    qxGame_frame = qxGame_defaultFrame;

    stdDisplay_ReleaseAll();
    stdWinApp_SetGameCalls(nullptr);
    qxMain_devOptions = qxDevOptions {};
    qxMainState_state = qxMainStateRec {};
    std::ifstream save(folder.root + "/player/Ann/quicksave.qxs", std::ios::binary);
    unsigned char version[4] = {};
    save.read(reinterpret_cast<char*>(version), 4);
    gSeen.quickSaveVersion = (uint32_t)(version[0] | version[1] << 8 | version[2] << 16 | version[3] << 24);
    save.close();

    StartAgainAndLoadTheQuickSave(real);
    platClock_SetSource(nullptr);
    unsetenv("VARKHOLLOW_TICKS");
    unsetenv("VARKHOLLOW_INPUT");
    folder.Leave();
    std::error_code ignored;
    std::filesystem::remove_all(folder.root, ignored);
}

bool Saw(int state) { return std::find(gSeen.states.begin(), gSeen.states.end(), state) != gSeen.states.end(); }

void ExpectThePlayedEpisode()
{
    EXPECT_GT(standIn::gFaces, 0) << "the renderer's faces were watched";
    EXPECT_EQ(standIn::gStandIns, 0) << "faces drawn with the stand-in of a missing model or material";

    EXPECT_EQ(gSeen.look.pitches, "LULDLUDL") << "Page Up and the mouse pushed away look up, Page Down and the mouse "
                                         "pulled back look down, Home levels the view";
    EXPECT_GT(gSeen.look.mapFrames, 0) << "Tab showed the map";
    EXPECT_GT(gSeen.look.mostMapPixels, 200) << "the map's lines cover part of the view";
    EXPECT_EQ(gSeen.look.mostOtherPixels, 0) << "without the map the HUD leaves the view alone";
    EXPECT_EQ(gSeen.quickSaveVersion, 2006u) << "F9 wrote the quick save";
    EXPECT_TRUE(gSeen.quickSavedLine) << "and said so";
    EXPECT_TRUE(gSeen.quickSaveListed) << "the program started again lists the quick save";
    const std::vector<int> again = {QXSTATE_TITLE, QXSTATE_MAIN_MENU, QXSTATE_LOAD_GAME, QXSTATE_LEVEL};
    EXPECT_EQ(gSeen.restartStates, again);
    EXPECT_EQ(gSeen.reloadedLevel, 1) << "the quick save brought level 1 back";
    EXPECT_NEAR(gSeen.reloadedAt.x, gSeen.quickSavedAt.x, 0.05f) << "with the player where it was saved";
    EXPECT_NEAR(gSeen.reloadedAt.y, gSeen.quickSavedAt.y, 0.05f);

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
    EXPECT_EQ(one.mostBins.at(60), 50.0f) << "the shield cell";
    EXPECT_LT(one.lastBins.at(60), 50.0f) << "and the shields took part of the blows after it";
    EXPECT_EQ(one.lastBins.at(21), 1.0f) << "the swift rune";
    EXPECT_TRUE(one.healed) << "a health vial healed the player";
    EXPECT_TRUE(one.hurt) << "the enemies hurt the player";
    EXPECT_GT(one.lowestHealth, 0.0f) << "and the player lived";
    EXPECT_EQ(one.deadEnemies.size(), 2u) << "both enemies were killed";
    EXPECT_TRUE(one.archerShot) << "the archer noticed the player and shot";
    EXPECT_FALSE(one.goalBeforeTheGuardsDied) << "the guards' goal was done only once both had died";
    EXPECT_EQ(one.deaths, 0);
    EXPECT_EQ(one.lastBins.at(70), 1.0f) << "the secret was found";
    EXPECT_EQ(one.lastBins.at(71), 1.0f);
    for (int goal : {100, 101, 102})
        EXPECT_EQ((int)one.lastBins.at(goal) & 3, 3) << "goal bin " << goal << " shown and done";

    ASSERT_TRUE(gSeen.levels.count(2)) << "level 2 ran";
    const LevelSeen& two = gSeen.levels[2];
    EXPECT_EQ(two.deadEnemies.size(), 2u) << "level 2's encounter was won";
    EXPECT_TRUE(two.hurt);
    EXPECT_EQ(two.deaths, 1) << "the player was cut down once, and lived after the restart";
    EXPECT_TRUE(two.cameraOnThePlayerAfterTheRestart) << "the idle camera showed the player after the restart";
    EXPECT_TRUE(two.fighterCutDownHoldingTheKey) << "the fighter fell to the blade with the attack key held";
    EXPECT_TRUE(two.archerShot);
    EXPECT_FALSE(two.goalBeforeTheGuardsDied);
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
