// What the whole-program arena matches share. Each player is a whole program
// in a process (and a network namespace) of its own, started through the
// lobby road or the multiplayer screens; its input is played through the
// input script's player (keys held and released, the mouse moved, clicks),
// step by step. Each step waits for a state of the game (a screen shown, the
// other players present, a death seen), never for a time, and every wait is
// bounded in ticks of the program's own loop: a bound that runs out ends
// that program with a line that says which step it was. Each program writes
// what it did to a report that the test reads afterwards, and the host's
// lobby results channel is read as set-property records.
#pragma once
#include "Engine/drevMain.h"
#include "Engine/drevRender.h"
#include "Engine/drevState.h"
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
#include "Main/qxMain.h"
#include "Main/qxMainState.h"
#include "Main/qxPlayer.h"
#include "Platform/platClock.h"
#include "Platform/platInputScript.h"
#include "Platform/platWindow.h"
#include "Render/rendMaterial.h"
#include "Render/rendModel.h"
#include "Win95/stdNet.h"
#include "Win95/stdWinApp.h"
#include "Win95/stdWinUtil.h"
#include "World/drevThing.h"
#include "genCharacter.h"
#include "mainTestSupport.h"

#include <SDL.h>
#include <fcntl.h>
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

namespace arena {

// ---- The run: a folder shared with the test, each program's report --------------------

inline std::string gRunRoot;
inline bool gRealWindow;
inline uint32_t gFakeMs;
inline uint32_t FakeClock() { return gFakeMs += 3; }
inline FILE* gReport;
inline bool gEnded; // the run is over: finished or failed

inline std::string ReportPath(const char* name) { return gRunRoot + "/" + name + ".report"; }
inline std::string ResultsPath() { return gRunRoot + "/lobby.results"; }

inline void Note(const std::string& line)
{
    if (gReport) {
        fprintf(gReport, "%s\n", line.c_str());
        fflush(gReport);
    }
}

// ---- Input, through the input script's player --------------------------------------

inline std::set<int> gHeld;

inline void Play(platInputStepKind kind, int scancode = 0, const std::string& text = "", int x = 0, int y = 0)
{
    platInputStep step{};
    step.kind = kind;
    step.scancode = scancode;
    step.text = text;
    step.x = x;
    step.y = y;
    platInputScript_Play(step);
}

inline void Press(int scancode, const std::string& text = "") { Play(PLAT_INPUT_KEY, scancode, text); }
inline void Click(int x, int y) { Play(PLAT_INPUT_CLICK, 0, "", x, y); }
inline void Mouse(int dx) { Play(PLAT_INPUT_MOUSE, 0, "", dx, 0); }

inline void Hold(int scancode)
{
    if (gHeld.insert(scancode).second)
        Play(PLAT_INPUT_HOLD, scancode);
}

inline void Release(int scancode)
{
    if (gHeld.erase(scancode))
        Play(PLAT_INPUT_RELEASE, scancode);
}

inline void ReleaseAll()
{
    for (int scancode : std::set<int>(gHeld))
        Release(scancode);
}

// The key of a letter, a digit or the space bar.
inline int KeyOf(char c)
{
    const char lower = (char)tolower((unsigned char)c);
    if (lower >= 'a' && lower <= 'z')
        return SDL_SCANCODE_A + (lower - 'a');
    if (c >= '1' && c <= '9')
        return SDL_SCANCODE_1 + (c - '1');
    return c == '0' ? SDL_SCANCODE_0 : SDL_SCANCODE_SPACE;
}

// Types a word key by key, as a player does.
inline void Type(const std::string& word)
{
    for (char c : word)
        Press(KeyOf(c), std::string(1, c));
}

// ---- What the game shows -------------------------------------------------------------

inline bool MenuIs(const stdMenuRec* menu) { return stdMenu_state.current == menu; }

inline bool OnMainMenu()
{
    return qxMainState_state.current == QXSTATE_MAIN_MENU && MenuIs(&qxGUIMain_menu) && !qxMainState_state.pending;
}

inline bool InLevel()
{
    const qxMainStateRec& s = qxMainState_state;
    return s.current == QXSTATE_LEVEL && s.levelOpen && !s.busy && drevMain_bLevelOpen && drevPlayer_pLocalThing &&
           !(drevGameState[DREVGAME_SESSION] & DREVGAME_JOINING);
}

// The slot of a player in the game by its name, with its thing.
inline drevPlayerRec* Slot(const char16_t* name)
{
    for (int i = 0; i < drevPlayer_numPlayers && i < DREVPLAYER_MAX; i++) {
        drevPlayerRec& p = drevPlayer_aPlayers[i];
        if ((p.flags & DREVPLAYER_IN_USE) && p.thing && std::u16string(p.name) == name)
            return &p;
    }
    return nullptr;
}

inline drevPlayerRec* Me() { return InLevel() ? drevPlayer_pLocal : nullptr; }

inline bool Dead(const drevThingRec* thing) { return (thing->flags & DREVTHING_DEAD) != 0; }

inline std::string Narrow(const char16_t* text)
{
    std::string out;
    for (; text && *text; text++)
        out += *text < 128 ? (char)*text : '?';
    return out;
}

// The screen on show, by name.
inline std::string MenuName()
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
inline std::string MenuTexts()
{
    std::string out;
    const stdMenuRec* menu = stdMenu_state.current;
    for (const stdMenuElement* e = menu ? menu->elements : nullptr; e && e->type != STDMENU_END; e++)
        if (e->type == STDMENU_LABEL && e->text && e->text[0])
            out += std::string(out.empty() ? "" : " | ") + Narrow(e->text);
    return out;
}

// The other players of this program's match, by name.
inline std::vector<std::u16string> gPeers;

// Where the run stands, for a failure line.
inline std::string Describe()
{
    std::ostringstream out;
    out << "state " << qxMainState_state.current << (qxMainState_state.busy ? " busy" : "")
        << (qxMainState_state.levelOpen ? " level open" : "") << ", screen " << MenuName();
    if (MenuName() == "message box" || MenuName() == "question")
        out << " (" << MenuTexts() << ")";
    if (drevThingRec* me = drevPlayer_pLocalThing)
        out << ", me at (" << me->position.x << " " << me->position.y << ") health " << me->actor.health
            << (Dead(me) ? " dead" : "");
    for (const std::u16string& name : gPeers) {
        const std::string who = gPeers.size() == 1 ? "peer" : Narrow(name.c_str());
        if (drevPlayerRec* peer = Slot(name.c_str()))
            out << ", " << who << " at (" << peer->thing->position.x << " " << peer->thing->position.y
                << ") health " << peer->thing->actor.health << (Dead(peer->thing) ? " dead" : "");
        else
            out << ", no " << who;
    }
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
inline std::vector<Step> gSteps;
inline size_t gStep;
inline long gStepTicks;

inline void EndRun()
{
    gEnded = true;
    ReleaseAll();
    platWindow_PostMessage(stdWinUtil_GetWindow(), WM_CLOSE, 0, 0);
}

inline void RunSteps()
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
inline uint32_t gActedFrame;
inline bool NewFrame()
{
    if (drevMain_frameCount == gActedFrame)
        return false;
    gActedFrame = drevMain_frameCount;
    return true;
}

inline Step Wait(const std::string& what, long bound, std::function<bool()> until)
{
    return {what, bound, std::move(until)};
}

// True once the level has run this many frames since the step began.
inline std::function<bool()> FramesPass(uint32_t frames)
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
inline Step When(const std::string& what, long bound, std::function<bool()> until, std::function<void()> act)
{
    return {what, bound, [until = std::move(until), act = std::move(act)] {
                if (!until())
                    return false;
                act();
                return true;
            }};
}

// ---- Moving --------------------------------------------------------------------------

inline constexpr float kDegreesPerCount = 0.353f;
inline constexpr int kMaxCounts = 60;

// The signed angle in degrees from the local player's view to a point on
// the floor plan, positive to the left; and the distance to it.
inline float AngleTo(const rendVector3& at, float* distance)
{
    const drevThingRec* me = drevPlayer_pLocalThing;
    const float dx = at.x - me->position.x, dy = at.y - me->position.y;
    *distance = std::sqrt(dx * dx + dy * dy);
    const float lx = me->orient.look.x, ly = me->orient.look.y;
    return std::atan2(lx * dy - ly * dx, lx * dx + ly * dy) * 57.29578f;
}

// Turns towards the point with the mouse; the angle left.
inline float Face(const rendVector3& at, float* distance)
{
    const float angle = AngleTo(at, distance);
    if (std::fabs(angle) > 3.0f) {
        const int counts = (int)std::lround(-angle / kDegreesPerCount);
        Mouse(counts > kMaxCounts ? kMaxCounts : (counts < -kMaxCounts ? -kMaxCounts : counts));
    }
    return angle;
}

// One frame of walking to a point; true once within reach of it.
inline bool WalkTo(const rendVector3& at, float reach)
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

// The courtyard's middle, seen from every start through its wing, and two
// of its corners: the crossbow's and the shield cell's.
inline const rendVector3 kYardMiddle = {1.5f, 1.5f, 0.3f};
inline const rendVector3 kCrossbowCorner = {0.5f, 2.5f, 0.3f};
inline const rendVector3 kShieldCorner = {2.5f, 0.5f, 0.3f};
// The starts (x, y).
inline const float kStarts[4][2] = {{1.5f, -1.5f}, {1.5f, 4.5f}, {-1.5f, 1.5f}, {4.5f, 1.5f}};

inline bool AtAStart(const drevThingRec* thing)
{
    for (const auto& s : kStarts)
        if (std::fabs(thing->position.x - s[0]) < 0.05f && std::fabs(thing->position.y - s[1]) < 0.05f)
            return true;
    return false;
}

// The bins of the demo's items the matches look at.
enum : int { kBinBlade = 2, kBinCrossbow = 3, kBinBolts = 11, kBinShields = 60 };
// The bolts that come with the crossbow.
constexpr float kBoltsInABox = 10.0f;

inline float LocalBin(int bin) { return drevPlayer_pLocal ? drevPlayer_pLocal->aBins[bin].amount : -1.0f; }

// A weapon in the local player's hand: its bin, the current weapon and the
// first-person model it shows.
inline bool InHand(int bin, const char* model)
{
    const qxPlayerInfo* info = qxPlayer_GetLocalInfo();
    return LocalBin(bin) >= 1.0f && drevPlayer_pLocal->curWeapon == bin && info && info->povModel.model &&
           strcmp(info->povModel.model->name, model) == 0;
}

inline bool BladeInHand() { return InHand(kBinBlade, "bladepov.3do"); }

// The local player's blade has grown.
inline bool BladeGrown()
{
    return InLevel() && mainTest_BladeGrown(drevPlayer_pLocalThing, qxPlayer_GetLocalInfo());
}

inline std::string BladeLength(float length)
{
    char text[32];
    snprintf(text, sizeof text, "%.2f", (double)length);
    return text;
}

// The blades as this machine shows them: the local player's full length and
// edge material, and the other player's full length.
inline std::string BladesSeen(const char16_t* peer)
{
    const qxPlayerInfo* info = qxPlayer_GetLocalInfo();
    const rendMaterial* edge = info ? info->bladePolyline.edgeFace.material : nullptr;
    const drevPlayerRec* p = Slot(peer);
    const qxPlayerInfo* other = p && p->thing ? static_cast<const qxPlayerInfo*>(p->thing->playerInfo) : nullptr;
    return "own blade grown to " + (info ? BladeLength(info->fullBladeLength) : std::string("none")) + " in " +
           (edge ? edge->name : "none") + ", the other player's " +
           (other ? BladeLength(other->fullBladeLength) : std::string("none"));
}

// ---- The roads into a game ---------------------------------------------------------------

inline constexpr long kMenuBound = 20000;  // a screen to come up, a peer to answer on it
inline constexpr long kLevelBound = 40000; // a level to load, a peer to come into it
inline constexpr long kFightBound = 3000;  // walking up and fighting (a level ticks the game once a loop tick)
inline constexpr long kArmBound = 500;     // a weapon taken in hand
inline constexpr long kMatchBound = 5000;  // the time limit (a minute: 723 ticks of the game) to run out

// A player's multiplayer character, made before the first character choice:
// personality 2 at rank 7, what a game of personalities admits.
struct Look {
    const char* model;
    const char* soundClass;
    const char* edgeMaterial;
    const char* tipMaterial;
};

inline void WriteCharacter(const char* player, const Look& look)
{
    genCharacterSpec spec;
    spec.levels[1] = 7.0f;
    spec.model = look.model;
    spec.soundClass = look.soundClass;
    spec.edgeMaterial = look.edgeMaterial;
    spec.tipMaterial = look.tipMaterial;
    genCore_WriteFile(std::string("player/") + player + "/fighter.mpc",
                      genCharacter_Scramble("fighter.mpc", genCharacter_MpcText(spec)));
}

inline void FirstRunPlayer(const char* name)
{
    gSteps.push_back(When("the new-player form", kMenuBound, [] { return MenuIs(&qxGUIPlayer_newMenu); }, [name] {
        Type(name);
        Press(SDL_SCANCODE_RETURN);
    }));
}

inline void ChooseCharacter()
{
    gSteps.push_back(When("the character choice", kLevelBound, [] { return MenuIs(&qxGUICharacters_chooseMenu); },
                          [] { Press(SDL_SCANCODE_RETURN); }));
}

// The score screen at a level's end: what its rows show and which of them
// stands out as this player's own (its own font), then OK.
inline void ScoreScreen(const std::string& when, long bound, int rows)
{
    gSteps.push_back(When(when, bound, [] { return MenuIs(&qxGUIMultiplayerScore_playerMenu); }, [when, rows] {
        const stdMenuElement* e = qxGUIMultiplayerScore_playerMenu.elements;
        std::string own = "none";
        for (int row = 0; row < rows; row++) {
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

// Out of the level through the escape menu's abort and its question, once a
// state is reached; the score screen follows.
inline void LeaveThroughEscape(const std::string& when, std::function<bool()> until)
{
    gSteps.push_back(When(when, kLevelBound, std::move(until), [] { Press(SDL_SCANCODE_ESCAPE); }));
    gSteps.push_back(When("the escape menu", kMenuBound, [] { return MenuIs(&qxGUIEsc_menu); },
                          [] { Click(520, 440); }));
    gSteps.push_back(When("the question whether to leave", kMenuBound, [] { return MenuIs(&qxGUIDialog_yesNoMenu); },
                          [] { Press(SDL_SCANCODE_RETURN); }));
}

// ---- What this machine draws of the other players ------------------------------------

// While on, every draw of another player's thing is checked: its model's
// root is drawn where the thing's record stands (the root stands on the
// thing's own point of the floor plan), so a pose left from an earlier frame
// shows as a draw at the place the player stood then. The first draw
// elsewhere fails the run with both places.
inline bool gWatchDraws;
inline long gOthersDrawn;
inline constexpr float kDrawnOffRecord = 0.1f;

inline void WatchDraw(drevThingRec* thing)
{
    qxPlayer_DrawThingHook(thing);
    const rendThing& r = thing->renderObj;
    if (gEnded || thing == drevPlayer_pLocalThing || thing->type != DREVTHING_PLAYER || !r.aNodeMatrices ||
        r.frozen)
        return;
    gOthersDrawn++;
    const rendVector3& drawn = r.aNodeMatrices[0].pos;
    const rendVector3& record = thing->position;
    const float dx = drawn.x - record.x, dy = drawn.y - record.y;
    if (dx * dx + dy * dy <= kDrawnOffRecord * kDrawnOffRecord)
        return;
    std::ostringstream line;
    line << "FAILED: " << (thing->actor.player ? Narrow(thing->actor.player->name) : std::string("a player"))
         << " drawn at (" << drawn.x << " " << drawn.y << ") while its record stands at (" << record.x << " "
         << record.y << "), draw " << gOthersDrawn << " of the watch";
    Note(line.str());
    EndRun();
}

// The game view sets its own hook each time it opens (after every menu):
// the watch takes its place again before the next frame.
inline void KeepWatchingDraws()
{
    if (gWatchDraws && drevRender_drawHook == qxPlayer_DrawThingHook)
        drevRender_drawHook = WatchDraw;
}

// ---- The program's loop ----------------------------------------------------------------

// No program runs far ahead of the others: while another player's last word
// is more than two seconds of game time old, each loop tick waits a little
// for the next datagram; while all are recent, a tick gives the other
// programs' datagrams a moment to arrive; in a session without another
// player in the level (menus, a level loading, a join) each tick waits about
// as long as it took on the fake clock, so that a peer stalled by a busy
// machine never looks silent to the session; outside one a tick gives the
// processor back for a moment. So the bounds of the steps that wait for the
// other programs are not used up by ticks that only spin.
inline void PaceByPeers()
{
    bool present = false, silent = false;
    for (const std::u16string& name : gPeers)
        if (drevPlayerRec* peer = InLevel() ? Slot(name.c_str()) : nullptr) {
            present = true;
            silent = silent || (int32_t)(drevClock.totalMs - peer->lastMessageMs) > 2000;
        }
    if (silent)
        stdNet_Wait(20);
    else if (present)
        stdNet_Wait(2);
    else if (stdNet_bSessionOpen)
        mainTest_WaitForPeer(gFakeMs);
    else
        platClock_Sleep(1);
}

inline void SideTick()
{
    qxMainState_Tick();
    PaceByPeers();
    RunSteps();
    KeepWatchingDraws();
}

// One player's whole program in a folder of its own under the run's, on its
// own screen in a real-window run; its exit code. The lobby environment is
// the caller's; the report says what the program did.
inline int RunProgram(const char* name, const std::string& display, const char* commandLine)
{
    gReport = fopen(ReportPath(name).c_str(), "w");
    const std::string folder = gRunRoot + "/" + name;
    std::filesystem::create_directories(folder);
    if (chdir(folder.c_str()) != 0 || !mainTest_WriteDemoWithoutIntro(folder)) {
        Note("FAILED: the demo data could not be written");
        return 90;
    }
    platSettings_SetPath((folder + "/settings.ini").c_str());
    platSystem_SetMessageBoxHook(mainTest_PrintBox);
    gMainTestRealWindow = gRealWindow;
    if (gRealWindow)
        setenv("DISPLAY", display.c_str(), 1);
    platSystem_SetHeadless(!gRealWindow);
    platWindow_Reset();
    setenv("VARKHOLLOW_TICKS", "1000000", 1);
    platClock_SetSource(FakeClock);
    qxGUIMain_Reset();
    qxGUIMain_calls.singleShow = qxGUIMultiplayer_Show;
    const stdWinAppGameCalls calls = {qxMain_Startup, SideTick, qxMain_Shutdown};
    stdWinApp_SetGameCalls(&calls);
    mainTestNoSoundDevice noSound(gRealWindow);
    const std::string title = std::string("arena-") + name + "-" + std::to_string(getpid());
    const int exitCode = stdWinApp_Main(0, 0, commandLine, SW_SHOWNORMAL, title.c_str());
    if (!gEnded)
        Note("FAILED: the program ended before its steps; step " + std::to_string(gStep) + " of " +
             std::to_string(gSteps.size()));
    Note("exit " + std::to_string(exitCode));
    fclose(gReport);
    return exitCode;
}

// The lobby's settings in the environment: the host names the session and
// the results channel, a joiner the host's address.
inline void SetLobbyEnvironment(const char* player, const char* hostAddress)
{
    setenv("VARKHOLLOW_LOBBY", hostAddress ? "join" : "host", 1);
    setenv("VARKHOLLOW_LOBBY_PLAYER", player, 1);
    if (!hostAddress) {
        setenv("VARKHOLLOW_LOBBY_SESSION", "Arena match", 1);
        setenv("VARKHOLLOW_LOBBY_RESULTS", ResultsPath().c_str(), 1);
    } else {
        setenv("VARKHOLLOW_LOBBY_ADDRESS", hostAddress, 1);
    }
}

// ---- What the test reads afterwards --------------------------------------------------------

inline std::vector<std::string> ReadLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

inline bool Has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

inline std::string Failures(const std::vector<std::string>& lines)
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
inline uint32_t U32(const std::string& b, size_t p)
{
    return (uint32_t)(uint8_t)b[p] | (uint32_t)(uint8_t)b[p + 1] << 8 | (uint32_t)(uint8_t)b[p + 2] << 16 |
           (uint32_t)(uint8_t)b[p + 3] << 24;
}
inline uint16_t U16(const std::string& b, size_t p) { return (uint16_t)((uint8_t)b[p] | (uint8_t)b[p + 1] << 8); }

// The results channel as set-property records (type 5, request id, player
// GUID, property GUID, data size, data, 4 zero bytes): their data, or
// false when the channel does not hold whole records.
inline bool ReadRecords(std::vector<std::string>* data)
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
inline bool ReadResultRows(const std::string& d, std::vector<ResultRow>* rows)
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

// A virtual display of its own for one player of a real-window run: each
// machine has a screen, and of two windows on one screen only one would be in
// the foreground. The X server writes its display number on a pipe once it
// takes connections.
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

// A screen for each of n players of a real-window run; false when one cannot be started.
inline bool StartDisplays(OwnDisplay* displays, std::string* names, int n)
{
    for (int i = 0; i < n; i++) {
        if (!displays[i].Start())
            return false;
        names[i] = displays[i].name;
    }
    return true;
}

// A player's report on standard error, for a failed run.
inline void PrintReport(const char* name, const std::vector<std::string>& lines)
{
    fprintf(stderr, "%s's report:\n", name);
    for (const std::string& line : lines)
        fprintf(stderr, "  %s\n", line.c_str());
}

} // namespace arena
