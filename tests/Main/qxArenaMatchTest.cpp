// Two whole programs play a short deathmatch in the demo's arena as two
// players on one local network would: each runs in a network namespace of
// its own, the two joined by a virtual cable. Both are started through the
// lobby road (the launching program's environment): Ann hosts, Bob joins.
// Ann picks up the crossbow and a shield cell; Bob walks up to her and
// strikes her with the blade until she dies (her shields take half of each
// blow, and the fall strips them and the crossbow); she comes back into the
// fight with the blade in hand and says a line that Bob reads; the time limit
// ends the level; both see the score screen and reach the main menu. Then
// the two play again the other way round through the multiplayer screens
// (the main menu keeps its multiplayer button hidden, so its first button
// leads there, as a test reaches it): Bob hosts, Ann joins, both leave
// through the escape menu, and both programs end. The lobby's results
// channel must carry the kill.
//
// Each program's input is played through the input script's player (keys
// held and released, the mouse moved, clicks), step by step; each step waits
// for a state of the game (a screen shown, the other player present, a
// death seen), never for a time, and every wait is bounded in ticks of the
// program's own loop: a bound that runs out ends that program with a line
// that says which step it was.
#include "Engine/drevMain.h"
#include "Engine/drevState.h"
#include "Gameplay/drevControl.h"
#include "Gameplay/drevPlayer.h"
#include "Gui/qxGUICharacters.h"
#include "Gui/qxGUIDialog.h"
#include "Gui/qxGUIEsc.h"
#include "Gui/qxGUIMain.h"
#include "Gui/qxGUIMultiplayer.h"
#include "Gui/qxGUIMultiplayerScore.h"
#include "Gui/qxGUIPlayer.h"
#include "Gui/qxGUIStartGame.h"
#include "Gui/stdMenu.h"
#include "Main/qxConsole.h"
#include "Main/qxHud.h"
#include "Main/qxMain.h"
#include "Main/qxMainState.h"
#include "Main/qxPlayer.h"
#include "Platform/platClock.h"
#include "Platform/platInputScript.h"
#include "Platform/platWindow.h"
#include "Render/rendModel.h"
#include "Win95/stdDisplay.h"
#include "Win95/stdNet.h"
#include "Win95/stdWinApp.h"
#include "Win95/stdWinUtil.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"
#include "genCharacter.h"
#include "mainTestSupport.h"
#include "netNamespacePair.h"

#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ---- The two sides ---------------------------------------------------------------

struct Side {
    const char* name;        // the player's profile and session name
    const char16_t* peer;    // the other player's name
    bool bFirstHost;         // hosts the lobby game, joins the second
    const char* peerAddress; // the other side's address on the cable
};
const Side kAnn = {"Ann", u"Bob", true, netPair_kJoinAddress};
const Side kBob = {"Bob", u"Ann", false, netPair_kHostAddress};

const char kChatLine[] = "well struck";
constexpr uint16_t kSecondGamePort = 23926;

// What both sides share with the test: a folder per run, each side's report,
// and in a real-window run each side's own display.
std::string gRunRoot;
bool gRealWindow;
std::string gDisplays[2];

std::string ReportPath(const Side& side) { return gRunRoot + "/" + side.name + ".report"; }
std::string ResultsPath() { return gRunRoot + "/lobby.results"; }

// ---- One side's run (in its own process) ---------------------------------------------

const Side* gSide;
uint32_t gFakeMs;
uint32_t FakeClock() { return gFakeMs += 3; }
FILE* gReport;
bool gEnded; // the run is over: finished or failed

void Note(const std::string& line)
{
    if (gReport) {
        fprintf(gReport, "%s\n", line.c_str());
        fflush(gReport);
    }
}

// ---- Input, through the input script's player --------------------------------------

std::set<int> gHeld;

void Play(platInputStepKind kind, int scancode = 0, const std::string& text = "", int x = 0, int y = 0)
{
    platInputStep step{};
    step.kind = kind;
    step.scancode = scancode;
    step.text = text;
    step.x = x;
    step.y = y;
    platInputScript_Play(step);
}

void Press(int scancode, const std::string& text = "") { Play(PLAT_INPUT_KEY, scancode, text); }
void Click(int x, int y) { Play(PLAT_INPUT_CLICK, 0, "", x, y); }
void Mouse(int dx) { Play(PLAT_INPUT_MOUSE, 0, "", dx, 0); }

void Hold(int scancode)
{
    if (gHeld.insert(scancode).second)
        Play(PLAT_INPUT_HOLD, scancode);
}

void Release(int scancode)
{
    if (gHeld.erase(scancode))
        Play(PLAT_INPUT_RELEASE, scancode);
}

void ReleaseAll()
{
    for (int scancode : std::set<int>(gHeld))
        Release(scancode);
}

// The key of a letter, a digit or the space bar.
int KeyOf(char c)
{
    const char lower = (char)tolower((unsigned char)c);
    if (lower >= 'a' && lower <= 'z')
        return SDL_SCANCODE_A + (lower - 'a');
    if (c >= '1' && c <= '9')
        return SDL_SCANCODE_1 + (c - '1');
    return c == '0' ? SDL_SCANCODE_0 : SDL_SCANCODE_SPACE;
}

// Types a word key by key, as a player does.
void Type(const std::string& word)
{
    for (char c : word)
        Press(KeyOf(c), std::string(1, c));
}

// ---- What the game shows -------------------------------------------------------------

bool MenuIs(const stdMenuRec* menu) { return stdMenu_state.current == menu; }

bool OnMainMenu()
{
    return qxMainState_state.current == QXSTATE_MAIN_MENU && MenuIs(&qxGUIMain_menu) && !qxMainState_state.pending;
}

bool InLevel()
{
    const qxMainStateRec& s = qxMainState_state;
    return s.current == QXSTATE_LEVEL && s.levelOpen && !s.busy && drevMain_bLevelOpen && drevPlayer_pLocalThing &&
           !(drevGameState[DREVGAME_SESSION] & DREVGAME_JOINING);
}

drevPlayerRec* Slot(const char16_t* name)
{
    for (int i = 0; i < drevPlayer_numPlayers && i < DREVPLAYER_MAX; i++) {
        drevPlayerRec& p = drevPlayer_aPlayers[i];
        if ((p.flags & DREVPLAYER_IN_USE) && p.thing && std::u16string(p.name) == name)
            return &p;
    }
    return nullptr;
}

drevPlayerRec* Peer() { return Slot(gSide->peer); }
drevPlayerRec* Me() { return InLevel() ? drevPlayer_pLocal : nullptr; }

bool Dead(const drevThingRec* thing) { return (thing->flags & DREVTHING_DEAD) != 0; }

std::string Narrow(const char16_t* text)
{
    std::string out;
    for (; text && *text; text++)
        out += *text < 128 ? (char)*text : '?';
    return out;
}


// The screen on show, by name.
std::string MenuName()
{
    const struct {
        const stdMenuRec* menu;
        const char* name;
    } known[] = {
        {&qxGUIMain_menu, "main menu"},
        {&qxGUIPlayer_newMenu, "new player"},
        {&qxGUIPlayer_chooseMenu, "choose player"},
        {&qxGUIStartGame_menu, "host settings"},
        {&qxGUICharacters_chooseMenu, "character choice"},
        {&qxGUICharacters_newMenu, "new character"},
        {&qxGUIMultiplayer_choiceMenu, "multiplayer choice"},
        {&qxGUIMultiplayer_providerMenu, "provider"},
        {&qxGUIMultiplayer_gameListMenu, "game list"},
        {&qxGUIMultiplayer_waitMenu, "waiting"},
        {&qxGUIMultiplayerScore_playerMenu, "scores"},
        {&qxGUIMultiplayerScore_teamMenu, "team scores"},
        {&qxGUIEsc_menu, "escape menu"},
        {&qxGUIDialog_messageMenu, "message box"},
        {&qxGUIDialog_yesNoMenu, "question"},
    };
    if (!stdMenu_state.current)
        return "none";
    for (const auto& k : known)
        if (stdMenu_state.current == k.menu)
            return k.name;
    return "another";
}

// The texts of the screen's labels (a message box's lines).
std::string MenuTexts()
{
    std::string out;
    const stdMenuRec* menu = stdMenu_state.current;
    for (const stdMenuElement* e = menu ? menu->elements : nullptr; e && e->type != STDMENU_END; e++)
        if (e->type == STDMENU_LABEL && e->text && e->text[0])
            out += std::string(out.empty() ? "" : " | ") + Narrow(e->text);
    return out;
}

// Where the run stands, for a failure line.
std::string Describe()
{
    std::ostringstream out;
    out << "state " << qxMainState_state.current << (qxMainState_state.busy ? " busy" : "")
        << (qxMainState_state.levelOpen ? " level open" : "") << ", screen " << MenuName();
    if (MenuName() == "message box" || MenuName() == "question")
        out << " (" << MenuTexts() << ")";
    if (drevThingRec* me = drevPlayer_pLocalThing)
        out << ", me at (" << me->position.x << " " << me->position.y << ") health " << me->actor.health
            << (Dead(me) ? " dead" : "");
    if (drevPlayerRec* peer = Peer())
        out << ", peer at (" << peer->thing->position.x << " " << peer->thing->position.y << ") health "
            << peer->thing->actor.health << (Dead(peer->thing) ? " dead" : "");
    else
        out << ", no peer";
    if (drevPlayerRec* me = drevPlayer_pLocal) {
        const qxPlayerInfo* info = qxPlayer_GetLocalInfo();
        out << ", bins 1 " << me->aBins[1].amount << " 2 " << me->aBins[2].amount << " weapon " << me->curWeapon
            << " held " << (info && info->povModel.model ? info->povModel.model->name : "nothing");
    }
    return out.str();
}

// ---- Steps -----------------------------------------------------------------------------

// A step: what it waits for or does, at most this many ticks of the
// program's loop; its tick runs once a loop tick and says when it is done.
struct Step {
    std::string what;
    long bound;
    std::function<bool()> tick;
};
std::vector<Step> gSteps;
size_t gStep;
long gStepTicks;

void EndRun()
{
    gEnded = true;
    ReleaseAll();
    platWindow_PostMessage(stdWinUtil_GetWindow(), WM_CLOSE, 0, 0);
}

void RunSteps()
{
    if (gEnded)
        return;
    if (gStep >= gSteps.size()) {
        Note("all steps done");
        EndRun();
        return;
    }
    Step& step = gSteps[gStep];
    if (step.tick()) {
        Note("done: " + step.what);
        gStep++;
        gStepTicks = 0;
        return;
    }
    if (++gStepTicks > step.bound) {
        Note("FAILED: " + step.what + ", not within " + std::to_string(step.bound) + " ticks; " + Describe());
        EndRun();
    }
}

// Acting in a level waits for the engine's next frame, so that the input
// of one frame is read before the next is given.
uint32_t gActedFrame;
bool NewFrame()
{
    if (drevMain_frameCount == gActedFrame)
        return false;
    gActedFrame = drevMain_frameCount;
    return true;
}

Step Wait(const std::string& what, long bound, std::function<bool()> until)
{
    return {what, bound, std::move(until)};
}

// True once the level has run this many frames since the step began.
std::function<bool()> FramesPass(uint32_t frames)
{
    return [frames, start = std::make_shared<int64_t>(-1)] {
        if (!InLevel())
            return false;
        if (*start < 0)
            *start = drevMain_frameCount;
        return drevMain_frameCount - (uint32_t)*start >= frames;
    };
}

// Waits for a state, then acts once.
Step When(const std::string& what, long bound, std::function<bool()> until, std::function<void()> act)
{
    return {what, bound, [until = std::move(until), act = std::move(act)] {
                if (!until())
                    return false;
                act();
                return true;
            }};
}

// ---- Moving and fighting -----------------------------------------------------------------

constexpr float kDegreesPerCount = 0.353f;
constexpr int kMaxCounts = 60;

// The signed angle in degrees from the local player's view to a point on
// the floor plan, positive to the left; and the distance to it.
float AngleTo(const rendVector3& at, float* distance)
{
    const drevThingRec* me = drevPlayer_pLocalThing;
    const float dx = at.x - me->position.x, dy = at.y - me->position.y;
    *distance = std::sqrt(dx * dx + dy * dy);
    const float lx = me->orient.look.x, ly = me->orient.look.y;
    return std::atan2(lx * dy - ly * dx, lx * dx + ly * dy) * 57.29578f;
}

// Turns towards the point with the mouse; the angle left.
float Face(const rendVector3& at, float* distance)
{
    const float angle = AngleTo(at, distance);
    if (std::fabs(angle) > 3.0f) {
        const int counts = (int)std::lround(-angle / kDegreesPerCount);
        Mouse(counts > kMaxCounts ? kMaxCounts : (counts < -kMaxCounts ? -kMaxCounts : counts));
    }
    return angle;
}

// One frame of walking to a point; true once within reach of it.
bool WalkTo(const rendVector3& at, float reach)
{
    if (!InLevel() || !NewFrame())
        return false;
    float distance = 0.0f;
    const float angle = Face(at, &distance);
    if (distance <= reach) {
        Release(SDL_SCANCODE_UP);
        return true;
    }
    if (std::fabs(angle) < 25.0f)
        Hold(SDL_SCANCODE_UP);
    else
        Release(SDL_SCANCODE_UP);
    return false;
}

// One frame of the fight: close in on the other player and strike while in
// reach and facing it; true once it lies dead.
bool StrikeDown()
{
    if (!InLevel() || !NewFrame())
        return false;
    drevPlayerRec* peer = Peer();
    if (!peer)
        return false;
    if (Dead(peer->thing)) {
        ReleaseAll();
        return true;
    }
    float distance = 0.0f;
    const float angle = Face(peer->thing->position, &distance);
    if (distance > 0.3f && std::fabs(angle) < 25.0f)
        Hold(SDL_SCANCODE_UP);
    else
        Release(SDL_SCANCODE_UP);
    if (distance < 0.45f && std::fabs(angle) < 10.0f)
        Hold(SDL_SCANCODE_LCTRL);
    else
        Release(SDL_SCANCODE_LCTRL);
    return false;
}

// The courtyard's middle, seen from every start through its wing, and two
// of its corners: the crossbow's and the shield cell's.
const rendVector3 kYardMiddle = {1.5f, 1.5f, 0.3f};
const rendVector3 kCrossbowCorner = {0.5f, 2.5f, 0.3f};
const rendVector3 kShieldCorner = {2.5f, 0.5f, 0.3f};
// The starts (x, y).
const float kStarts[4][2] = {{1.5f, -1.5f}, {1.5f, 4.5f}, {-1.5f, 1.5f}, {4.5f, 1.5f}};

bool AtAStart(const drevThingRec* thing)
{
    for (const auto& s : kStarts)
        if (std::fabs(thing->position.x - s[0]) < 0.05f && std::fabs(thing->position.y - s[1]) < 0.05f)
            return true;
    return false;
}

// The bins of the demo's items the match looks at.
enum : int { kBinBlade = 2, kBinCrossbow = 3, kBinBolts = 11, kBinShields = 60 };
// The bolts that come with the crossbow.
constexpr float kBoltsInABox = 10.0f;

float LocalBin(int bin) { return drevPlayer_pLocal ? drevPlayer_pLocal->aBins[bin].amount : -1.0f; }

// A weapon in the local player's hand: its bin, the current weapon and the
// first-person model it shows.
bool InHand(int bin, const char* model)
{
    const qxPlayerInfo* info = qxPlayer_GetLocalInfo();
    return LocalBin(bin) >= 1.0f && drevPlayer_pLocal->curWeapon == bin && info && info->povModel.model &&
           strcmp(info->povModel.model->name, model) == 0;
}

bool BladeInHand() { return InHand(kBinBlade, "bladepov.3do"); }

// ---- The roads into a game ---------------------------------------------------------------

constexpr long kMenuBound = 20000; // a screen to come up, a peer to answer on it
constexpr long kLevelBound = 40000; // a level to load, a peer to come into it
constexpr long kFightBound = 3000;  // walking up and fighting (a level ticks the game once a loop tick)
constexpr long kArmBound = 500;     // a weapon taken in hand
constexpr long kMatchBound = 5000;  // the time limit (a minute: 723 ticks of the game) to run out

// The player's multiplayer character, made before the first character
// choice: personality 2 at rank 7, what a game of personalities admits.
void WriteCharacter()
{
    genCharacterSpec spec;
    spec.levels[1] = 7.0f;
    spec.model = "kz.3do";
    spec.soundClass = "kz.snd";
    spec.edgeMaterial = gSide->bFirstHost ? "bladegreen0.mat" : "bladered0.mat";
    spec.tipMaterial = gSide->bFirstHost ? "bladegreen1.mat" : "bladered1.mat";
    genCore_WriteFile(std::string("player/") + gSide->name + "/fighter.mpc",
                      genCharacter_Scramble("fighter.mpc", genCharacter_MpcText(spec)));
}

void FirstRunPlayer()
{
    gSteps.push_back(When("the new-player form", kMenuBound, [] { return MenuIs(&qxGUIPlayer_newMenu); }, [] {
        Type(gSide->name);
        Press(SDL_SCANCODE_RETURN);
    }));
}

// The host's settings: a time limit of one minute (the shortest the screen
// takes), on top of the stored settings.
constexpr int kTimeCheck = 8, kTimeMinutes = 9; // the screen's elements

void HostSettings()
{
    gSteps.push_back(When("the host-settings screen", kMenuBound, [] { return MenuIs(&qxGUIStartGame_menu); }, [] {
        WriteCharacter();
        Click(40, 235);
    }));
    gSteps.push_back(When("the time limit ticked", kMenuBound,
                          [] { return qxGUIStartGame_menu.elements[kTimeCheck].value == 1; }, [] {
                              Click(257, 230);
                              Press(SDL_SCANCODE_BACKSPACE);
                              Press(SDL_SCANCODE_BACKSPACE);
                              Type("1");
                          }));
    gSteps.push_back(When("one minute typed", kMenuBound,
                          [] { return std::u16string(qxGUIStartGame_menu.elements[kTimeMinutes].buffer) == u"1"; },
                          [] { Press(SDL_SCANCODE_RETURN); }));
}

void ChooseCharacter()
{
    gSteps.push_back(When("the character choice", kLevelBound, [] { return MenuIs(&qxGUICharacters_chooseMenu); },
                          [] { Press(SDL_SCANCODE_RETURN); }));
}

void LevelWithPeer(const std::string& what)
{
    gSteps.push_back(Wait(what, kLevelBound, [] {
        drevPlayerRec* peer = Peer();
        return InLevel() && peer && !(peer->thing->flags & DREVTHING_DISABLED) && !Dead(drevPlayer_pLocalThing);
    }));
    gSteps.push_back(Wait("the blade in hand", kArmBound, BladeInHand));
}

void LobbyHost()
{
    FirstRunPlayer();
    HostSettings();
    ChooseCharacter();
    LevelWithPeer("the lobby game's level with the other player in it");
}

void LobbyJoin()
{
    FirstRunPlayer();
    gSteps.push_back(When("the wait for the host's settings", kMenuBound,
                          [] { return MenuIs(&qxGUIMultiplayer_waitMenu); }, WriteCharacter));
    ChooseCharacter();
    LevelWithPeer("the lobby game's level with the other player in it");
}

// The multiplayer screens from the main menu (its first button leads there),
// their choice to host or join, and the provider with the addresses the
// transport takes: a host binds the second game's port, a joiner asks the
// other side's address.
void MultiplayerScreens(bool host)
{
    gSteps.push_back(When(host ? "the main menu before hosting" : "the main menu before joining", kLevelBound,
                          OnMainMenu, [] { Click(320, 220); }));
    gSteps.push_back(When("the multiplayer choice", kMenuBound, [] { return MenuIs(&qxGUIMultiplayer_choiceMenu); },
                          [host] { Click(host ? 400 : 150, 100); }));
    gSteps.push_back(When("the provider", kMenuBound, [] { return MenuIs(&qxGUIMultiplayer_providerMenu); }, [host] {
        if (host)
            stdNet_SetAddresses(kSecondGamePort, "");
        else
            stdNet_SetAddresses(0, (std::string(gSide->peerAddress) + ":" + std::to_string(kSecondGamePort)).c_str());
        Press(SDL_SCANCODE_RETURN);
    }));
}

void ScreensHost()
{
    MultiplayerScreens(true);
    gSteps.push_back(When("the host-settings screen again", kMenuBound,
                          [] { return MenuIs(&qxGUIStartGame_menu); }, [] { Press(SDL_SCANCODE_RETURN); }));
    ChooseCharacter();
    LevelWithPeer("the second game's level with the other player in it");
}

void ScreensJoin()
{
    MultiplayerScreens(false);
    gSteps.push_back(When(
        "the other player's game in the list", kLevelBound,
        [] {
            return MenuIs(&qxGUIMultiplayer_gameListMenu) && stdNet_numSessions > 0 &&
                   !qxGUIMultiplayer_gameListMenu.elements[QXGUIMULTI_LIST_EL_LIST].disabled;
        },
        [] {
            Click(200, 160);
            Press(SDL_SCANCODE_RETURN);
        }));
    ChooseCharacter();
    LevelWithPeer("the second game's level with the other player in it");
}

// ---- The match ----------------------------------------------------------------------------

// A bolt the other player shot, made on this machine from its fire message:
// a weapon thing of the crossbow's shot in the other machine's numbering.
void WatchForPeersBolt()
{
    static bool bSeen = false;
    drevPlayerRec* peer = Peer();
    const drevWorldRec* world = drevMain_pCurrentWorld;
    if (bSeen || !peer || !world)
        return;
    const uint32_t numbering = (uint32_t)(peer - drevPlayer_aPlayers) + 1;
    for (int i = 0; i <= world->lastThing && i < world->numThings; i++) {
        const drevThingRec& t = world->aThings[i];
        if (t.type == DREVTHING_WEAPON && t.templateThing && strcmp(t.templateThing->name, "+playerbolt") == 0 &&
            (t.netId >> 16) == numbering) {
            bSeen = true;
            Note("the other player's bolt seen");
            return;
        }
    }
}

void AttackerFight()
{
    gSteps.push_back(Wait("the other player armed in the shield cell's corner", kFightBound, [] {
        WatchForPeersBolt();
        drevPlayerRec* peer = Peer();
        if (!InLevel() || !peer)
            return false;
        const float dx = peer->thing->position.x - kShieldCorner.x, dy = peer->thing->position.y - kShieldCorner.y;
        return dx * dx + dy * dy < 0.35f * 0.35f;
    }));
    gSteps.push_back(Wait("the walk to the courtyard's middle", kFightBound, [] { return WalkTo(kYardMiddle, 0.3f); }));
    gSteps.push_back(Wait("the fight", kFightBound, StrikeDown));
    gSteps.push_back(Wait("the kill counted", kMenuBound, [] { return Me() && Me()->kills == 1; }));
    gSteps.push_back(Wait("the other player back in the fight", kFightBound, [] {
        drevPlayerRec* peer = Peer();
        if (!peer || Dead(peer->thing) || !AtAStart(peer->thing))
            return false;
        Note("peer back at " + std::to_string(peer->thing->position.x) + " " + std::to_string(peer->thing->position.y));
        return true;
    }));
    gSteps.push_back(Wait("the other player's line", kFightBound, [] {
        for (const qxConsoleLine& line : qxConsole_state.aLines)
            if (Narrow(line.text).find(kChatLine) != std::string::npos) {
                Note("chat: " + Narrow(line.text));
                return true;
            }
        return false;
    }));
}

std::string Amount(float v) { return std::to_string((int)std::lround(v)); }

// The victim arms itself first: over the crossbow's corner, which puts the
// crossbow in hand, and the shield cell's, where it waits for the fight.
void VictimArms()
{
    gSteps.push_back(Wait("the walk to the courtyard's middle", kFightBound, [] { return WalkTo(kYardMiddle, 0.3f); }));
    gSteps.push_back(Wait("the walk over the crossbow", kFightBound, [] { return WalkTo(kCrossbowCorner, 0.2f); }));
    gSteps.push_back(Wait("the crossbow in hand", kArmBound, [] { return InHand(kBinCrossbow, "bowpov.3do"); }));
    gSteps.push_back(Wait("the walk back to the middle", kFightBound, [] { return WalkTo(kYardMiddle, 0.3f); }));
    // A bolt across the courtyard, away from the other player: the other machine makes it too.
    gSteps.push_back(When("the crossbow aimed", kArmBound, [] { return InLevel() && NewFrame(); },
                          [] { Hold(SDL_SCANCODE_LCTRL); }));
    gSteps.push_back(Wait("a bolt shot", kArmBound, [] {
        if (LocalBin(kBinBolts) >= kBoltsInABox)
            return false;
        Release(SDL_SCANCODE_LCTRL);
        Note("a bolt shot, bolts " + Amount(LocalBin(kBinBolts)));
        return true;
    }));
    gSteps.push_back(Wait("the walk over the shield cell", kFightBound, [] { return WalkTo(kShieldCorner, 0.2f); }));
    gSteps.push_back(Wait("the shields on", kArmBound, [] { return LocalBin(kBinShields) > 0.0f; }));
}

void VictimFight()
{
    VictimArms();
    gSteps.push_back(Wait("struck down", kFightBound, [first = std::make_shared<bool>(true)] {
        drevThingRec* me = drevPlayer_pLocalThing;
        if (!InLevel())
            return false;
        if (*first && me->actor.health < me->actor.maxHealth) {
            *first = false;
            Note("first blow: health lost " + Amount(me->actor.maxHealth - me->actor.health) + ", shields lost " +
                 Amount(50.0f - LocalBin(kBinShields)));
        }
        if (!Dead(me))
            return false;
        drevPlayerRec* peer = Peer();
        Note("killed " + std::to_string(drevPlayer_pLocal->killed) + ", peer kills " +
             std::to_string(peer ? peer->kills : -1));
        Note("fallen with crossbow " + Amount(LocalBin(kBinCrossbow)) +
             ((drevPlayer_pLocal->aBins[kBinCrossbow].flags & DREVBINSTATE_AVAILABLE) ? " (available)" : "") +
             ", shields " + Amount(LocalBin(kBinShields)));
        return true;
    }));
    gSteps.push_back(When("the prompt to go back into the fight", kFightBound,
                          [] { return InLevel() && Dead(drevPlayer_pLocalThing) && drevControl_respawnDelayEnd == 0; },
                          [] { Press(SDL_SCANCODE_SPACE); }));
    gSteps.push_back(Wait("back in the fight at a start with full health", kFightBound, [] {
        const drevThingRec* me = drevPlayer_pLocalThing;
        return InLevel() && !Dead(me) && AtAStart(me) && me->actor.health == me->actor.maxHealth;
    }));
    gSteps.push_back(Wait("the blade in hand again", kArmBound, BladeInHand));
    // A line to the other player: the talk key opens the line, then the words and Return.
    gSteps.push_back(When("the talk key", kMenuBound, [] { return InLevel() && NewFrame(); },
                          [] { Hold(SDL_SCANCODE_T); }));
    gSteps.push_back(When("the talk line open", kMenuBound, [] { return NewFrame() && qxHud_IsTalkOpen(); }, [] {
        Release(SDL_SCANCODE_T);
        Type(kChatLine);
        Press(SDL_SCANCODE_RETURN);
    }));
    gSteps.push_back(Wait("the talk line sent", kMenuBound, [] { return !qxHud_IsTalkOpen(); }));
}

// The score screen at a level's end: what its rows show and which of them
// stands out as this player's own (its own font), then OK.
void ScoreScreen(const std::string& when, long bound)
{
    gSteps.push_back(When(when, bound, [] { return MenuIs(&qxGUIMultiplayerScore_playerMenu); }, [when] {
        const stdMenuElement* e = qxGUIMultiplayerScore_playerMenu.elements;
        std::string own = "none";
        for (int row = 0; row < 2; row++) {
            const std::string name = Narrow(e[QXSCORE_EL_NAMES + row].text);
            Note(when + " row " + std::to_string(row) + ": " + name + " score " +
                 Narrow(e[QXSCORE_EL_SCORES + row].text) + " kills " + Narrow(e[QXSCORE_EL_KILLS + row].text) +
                 " deaths " + Narrow(e[QXSCORE_EL_DEATHS + row].text));
            if (e[QXSCORE_EL_NAMES + row].font == 1)
                own = name;
        }
        Note(when + ": own row " + own);
        Press(SDL_SCANCODE_RETURN);
    }));
}

// Out of the level through the escape menu's abort and its question.
void LeaveThroughEscape(const std::string& when, std::function<bool()> until)
{
    gSteps.push_back(When(when, kLevelBound, std::move(until), [] { Press(SDL_SCANCODE_ESCAPE); }));
    gSteps.push_back(When("the escape menu", kMenuBound, [] { return MenuIs(&qxGUIEsc_menu); },
                          [] { Click(520, 440); }));
    gSteps.push_back(When("the question whether to leave", kMenuBound, [] { return MenuIs(&qxGUIDialog_yesNoMenu); },
                          [] { Press(SDL_SCANCODE_RETURN); }));
    ScoreScreen("the scores of the second game", kMenuBound);
    gSteps.push_back(Wait("the main menu after the second game", kLevelBound, OnMainMenu));
}

void BuildSteps()
{
    gSteps.clear();
    gStep = 0;
    gStepTicks = 0;
    if (gSide->bFirstHost) {
        LobbyHost();
        VictimFight();
    } else {
        LobbyJoin();
        AttackerFight();
    }
    ScoreScreen("the scores of the lobby game", kMatchBound);
    gSteps.push_back(Wait("the main menu after the lobby game", kLevelBound, OnMainMenu));
    if (gSide->bFirstHost) {
        ScreensJoin();
        LeaveThroughEscape("a second in the second game", FramesPass(12));
    } else {
        ScreensHost();
        LeaveThroughEscape("the other player gone", [] { return InLevel() && !Peer(); });
    }
}

// ---- The program's loop ----------------------------------------------------------------

// Neither program runs far ahead of the other: while the other player's
// last word is more than two seconds of game time old, each loop tick waits
// a little for the next datagram; while it is recent, a tick gives the other
// program's datagrams a moment to arrive; in a session without the other
// player in the level (menus, a level loading, a join) each tick waits about
// as long as it took on the fake clock, so that a peer stalled by a busy
// machine never looks silent to the session; outside one a tick gives the
// processor back for a moment. So the bounds of the steps that wait for the
// other program are not used up by ticks that only spin.
void PaceByPeer()
{
    drevPlayerRec* peer = InLevel() ? Peer() : nullptr;
    if (peer && (int32_t)(drevClock.totalMs - peer->lastMessageMs) > 2000)
        stdNet_Wait(20);
    else if (peer)
        stdNet_Wait(2);
    else if (stdNet_bSessionOpen)
        mainTest_WaitForPeer(gFakeMs);
    else
        platClock_Sleep(1);
}

void SideTick()
{
    qxMainState_Tick();
    PaceByPeer();
    RunSteps();
}

void SetLobbyEnvironment(const Side& side)
{
    setenv("VARKHOLLOW_LOBBY", side.bFirstHost ? "host" : "join", 1);
    setenv("VARKHOLLOW_LOBBY_PLAYER", side.name, 1);
    if (side.bFirstHost) {
        setenv("VARKHOLLOW_LOBBY_SESSION", "Arena match", 1);
        setenv("VARKHOLLOW_LOBBY_RESULTS", ResultsPath().c_str(), 1);
    } else {
        setenv("VARKHOLLOW_LOBBY_ADDRESS", side.peerAddress, 1);
    }
}

// One side's whole program; its exit code. The report says what it did.
int RunSide(const Side& side)
{
    gSide = &side;
    gReport = fopen(ReportPath(side).c_str(), "w");
    const std::string folder = gRunRoot + "/" + side.name;
    std::filesystem::create_directories(folder);
    if (chdir(folder.c_str()) != 0 || !mainTest_WriteDemoWithoutIntro(folder)) {
        Note("FAILED: the demo data could not be written");
        return 90;
    }
    platSettings_SetPath((folder + "/settings.ini").c_str());
    platSystem_SetMessageBoxHook(mainTest_PrintBox);
    gMainTestRealWindow = gRealWindow;
    if (gRealWindow)
        setenv("DISPLAY", gDisplays[side.bFirstHost ? 0 : 1].c_str(), 1);
    platSystem_SetHeadless(!gRealWindow);
    platWindow_Reset();
    SetLobbyEnvironment(side);
    setenv("VARKHOLLOW_TICKS", "1000000", 1);
    platClock_SetSource(FakeClock);
    qxGUIMain_Reset();
    qxGUIMain_calls.singleShow = qxGUIMultiplayer_Show;
    const stdWinAppGameCalls calls = {qxMain_Startup, SideTick, qxMain_Shutdown};
    stdWinApp_SetGameCalls(&calls);
    mainTestNoSoundDevice noSound(gRealWindow);
    BuildSteps();
    const std::string title = std::string("arena-") + side.name + "-" + std::to_string(getpid());
    const int exitCode =
        stdWinApp_Main(0, 0, gRealWindow ? "-fixed -windowGUI" : "-fixed", SW_SHOWNORMAL, title.c_str());
    if (!gEnded)
        Note("FAILED: the program ended before its steps; step " + std::to_string(gStep) + " of " +
             std::to_string(gSteps.size()));
    Note("exit " + std::to_string(exitCode));
    fclose(gReport);
    return exitCode;
}

int RunAnn() { return RunSide(kAnn); }
int RunBob() { return RunSide(kBob); }

// ---- What the test reads afterwards --------------------------------------------------------

std::vector<std::string> ReadLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool Has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string Failures(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines)
        if (line.rfind("FAILED", 0) == 0)
            out += line + "\n";
    return out;
}

// A lobby results record: the player's session name, kills, killed, suicides.
struct ResultRow {
    std::u16string name;
    int kills, killed, suicides;
};

// Little-endian words of a byte string.
uint32_t U32(const std::string& b, size_t p)
{
    return (uint32_t)(uint8_t)b[p] | (uint32_t)(uint8_t)b[p + 1] << 8 | (uint32_t)(uint8_t)b[p + 2] << 16 |
           (uint32_t)(uint8_t)b[p + 3] << 24;
}
uint16_t U16(const std::string& b, size_t p) { return (uint16_t)((uint8_t)b[p] | (uint8_t)b[p + 1] << 8); }

// The results channel as set-property records (type 5, request id, player
// GUID, property GUID, data size, data, 4 zero bytes): their data, or
// false when the channel does not hold whole records.
bool ReadRecords(std::vector<std::string>* data)
{
    std::ifstream in(ResultsPath(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = 0;
    while (at + 44 <= bytes.size()) {
        const uint32_t size = U32(bytes, at + 40);
        if (U32(bytes, at) != 5 || size > bytes.size() || at + 44 + size + 4 > bytes.size())
            return false;
        data->push_back(bytes.substr(at + 44, size));
        at += 44 + size + 4;
    }
    return at == bytes.size();
}

// The players of a report's results data: game flags, five team scores, the
// number of players, then per player the session name (32 16-bit
// characters), kills, killed, suicides, team and score.
bool ReadResultRows(const std::string& d, std::vector<ResultRow>* rows)
{
    const size_t kHead = 26, kPerPlayer = 64 + 4 * 2 + 4;
    if (d.size() < kHead || d.size() != kHead + kPerPlayer * U16(d, 24))
        return false;
    for (size_t p = kHead; p < d.size(); p += kPerPlayer) {
        ResultRow row{};
        for (size_t c = 0; c < 32 && U16(d, p + 2 * c); c++)
            row.name += (char16_t)U16(d, p + 2 * c);
        row.kills = (int16_t)U16(d, p + 64);
        row.killed = (int16_t)U16(d, p + 66);
        row.suicides = (int16_t)U16(d, p + 68);
        rows->push_back(row);
    }
    return true;
}

// A virtual display of its own for one side of a real-window run: two
// machines have a screen each, and of two windows on one screen only one
// would be in the foreground. The X server writes its display number on a
// pipe once it takes connections.
struct OwnDisplay {
    pid_t server = -1;
    std::string name;

    bool Start()
    {
        int ready[2];
        if (pipe(ready) != 0)
            return false;
        server = fork();
        if (server == 0) {
            close(ready[0]);
            const std::string fd = std::to_string(ready[1]);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 1);
            dup2(quiet, 2);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp",
                   (char*)nullptr);
            _exit(127);
        }
        close(ready[1]);
        std::string number;
        char c;
        while (server > 0 && read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(ready[0]);
        if (number.empty())
            return false;
        name = ":" + number;
        return true;
    }
    ~OwnDisplay()
    {
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
    }
};

void PlayTheMatch(bool realWindow)
{
    gRealWindow = realWindow;
    OwnDisplay displays[2];
    if (realWindow)
        for (int i = 0; i < 2; i++) {
            if (!displays[i].Start())
                GTEST_SKIP() << "no Xvfb to give each player a screen of its own";
            gDisplays[i] = displays[i].name;
        }
    gRunRoot = genCore_TempDir("arena");
    ASSERT_FALSE(gRunRoot.empty());
    const netPairResult run = netPair_Run(RunAnn, RunBob);
    if (!run.bRan)
        GTEST_SKIP() << "two network namespaces cannot be made here: " << run.why;
    const std::vector<std::string> ann = ReadLines(ReportPath(kAnn));
    const std::vector<std::string> bob = ReadLines(ReportPath(kBob));
    const auto both = [&](const std::string& line) {
        EXPECT_TRUE(Has(ann, line)) << "Ann: " << line;
        EXPECT_TRUE(Has(bob, line)) << "Bob: " << line;
    };
    EXPECT_EQ(Failures(ann), "");
    EXPECT_EQ(Failures(bob), "");
    EXPECT_TRUE(WIFEXITED(run.hostStatus) && WEXITSTATUS(run.hostStatus) == 0) << "Ann's program ended normally";
    EXPECT_TRUE(WIFEXITED(run.joinStatus) && WEXITSTATUS(run.joinStatus) == 0) << "Bob's program ended normally";
    both("all steps done");
    EXPECT_TRUE(Has(ann, "killed 1, peer kills 1")) << "the host counted the kill";
    EXPECT_TRUE(Has(ann, "first blow: health lost 6, shields lost 6")) << "the shields took half the blade's blow";
    EXPECT_TRUE(Has(ann, "fallen with crossbow 0, shields 0")) << "a fallen player loses the crossbow and shields";
    EXPECT_TRUE(Has(ann, "a bolt shot, bolts 9")) << "the crossbow shoots";
    EXPECT_TRUE(Has(bob, "the other player's bolt seen")) << "a bolt from the crossbow its player picked up is made "
                                                                 "on the other machine";
    const auto chat = std::find_if(bob.begin(), bob.end(), [](const std::string& l) { return l.rfind("chat: ", 0) == 0; });
    EXPECT_NE(chat, bob.end()) << "Ann's line reached Bob";
    if (chat != bob.end()) {
        EXPECT_NE(chat->find("Ann"), std::string::npos) << *chat << ": the line names who said it";
        EXPECT_EQ(chat->find("_SAYS_"), std::string::npos) << *chat << ": the line is a text, not a string key";
    }
    both("the scores of the lobby game row 0: Bob score 1 kills 1 deaths 0");
    both("the scores of the lobby game row 1: Ann score 0 kills 0 deaths 1");
    for (const char* game : {"the scores of the lobby game", "the scores of the second game"}) {
        EXPECT_TRUE(Has(ann, std::string(game) + ": own row Ann")) << game << ": Ann's own row stands out on her screen";
        EXPECT_TRUE(Has(bob, std::string(game) + ": own row Bob")) << game << ": Bob's own row stands out on his screen";
    }

    std::vector<std::string> records;
    std::vector<ResultRow> rows;
    EXPECT_TRUE(ReadRecords(&records)) << "the lobby results channel holds whole records";
    EXPECT_EQ(records.size(), 3u) << "the lobby's game reported once: its results, then the values 2 and 1";
    EXPECT_TRUE(!records.empty() && ReadResultRows(records[0], &rows)) << "the results name their players";
    bool annSeen = false, bobSeen = false;
    for (const ResultRow& row : rows) {
        SCOPED_TRACE(std::string(row.name.begin(), row.name.end()));
        EXPECT_EQ(row.suicides, 0);
        if (row.name == u"Ann") {
            annSeen = true;
            EXPECT_EQ(row.kills, 0);
            EXPECT_EQ(row.killed, 1);
        }
        if (row.name == u"Bob") {
            bobSeen = true;
            EXPECT_EQ(row.kills, 1);
            EXPECT_EQ(row.killed, 0);
        }
    }
    EXPECT_TRUE(annSeen && bobSeen) << "both players are in the results";
    if (::testing::Test::HasFailure())
        for (const auto& [name, lines] : {std::pair{"Ann", ann}, std::pair{"Bob", bob}}) {
            fprintf(stderr, "%s's report:\n", name);
            for (const std::string& line : lines)
                fprintf(stderr, "  %s\n", line.c_str());
        }
}

TEST(WholeProgramArenaMatchTest, TwoPlayersStartedByTheLobbyFightTalkSeeTheScoresAndPlayAgain)
{
    PlayTheMatch(false);
}

// The same match in two real windows (run under xvfb-run).
TEST(WholeProgramArenaMatchXvfbTest, TwoPlayersPlayTheMatchInRealWindows)
{
    if (mainTest_NoDisplay())
        GTEST_SKIP() << "no DISPLAY; run under xvfb-run";
    PlayTheMatch(true);
}

} // namespace
