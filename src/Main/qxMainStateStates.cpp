// The enter, tick and leave routines of the sixteen top-level states.
#include "Main/qxCog.h"
#include "Main/qxMain.h"
#include "Main/qxMainState.h"
#include "Main/qxPlayer.h"
#include "Main/qxRes.h"
#include "Render/rendMatrix.h"

#include <cstring>

namespace {

// Every outside call made by the state routines below goes through this table, qxMainState_calls.
qxMainStateCalls& C() { return qxMainState_calls; }

// ---- Video states -----------------------------------------------------------------

void qxMainState_VideoEnter(int state, int)
{
    // When the cutscene named by target opens, the state stays and VideoTick drives playback;
    // otherwise an error box is shown and the switch picks the next state.
    if (C().cutsceneOpen(qxMainState_state.target))
        return;
    C().errorBox("ERR_CANNOT_LOAD_FILE %s", qxMainState_state.target);
    // These failure exits match VideoTick's end-of-video exits for the intro, viewer and
    // level-start videos. Both cutscene states advance the walk instead of going to END_LEVEL or
    // LEVEL, and any unlisted video state falls back to the main menu.
    switch (state) {
    case QXSTATE_INTRO_VIDEO: qxMainState_Request(QXSTATE_TITLE); break;
    case QXSTATE_VIEWER_VIDEO: qxMainState_Request(QXSTATE_CUTSCENE_VIEWER); break;
    case QXSTATE_CUTSCENE_IN_LEVEL:
    case QXSTATE_CUTSCENE: qxMainState_Advance(0, 1); break;
    case QXSTATE_LEVEL_START_VIDEO: qxMainState_Request(QXSTATE_LEVEL); break;
    default: qxMainState_Request(QXSTATE_MAIN_MENU); break;
    }
}

void qxMainState_VideoTick(int state)
{
    // A zero return keeps the state playing; any other return moves it on.
    if (!C().cutsceneTick())
        return;
    switch (state) {
    case QXSTATE_INTRO_VIDEO: qxMainState_Request(QXSTATE_TITLE); break;
    case QXSTATE_VIEWER_VIDEO: qxMainState_Request(QXSTATE_CUTSCENE_VIEWER); break;
    case QXSTATE_CUTSCENE_IN_LEVEL: qxMainState_Request(QXSTATE_END_LEVEL); break;
    case QXSTATE_CUTSCENE:
    case QXSTATE_LEVEL_START_VIDEO: qxMainState_Request(QXSTATE_LEVEL); break;
    // Unlisted video states stay put even after cutsceneTick reports a non-zero result.
    default: break;
    }
}

void qxMainState_VideoLeave(int state, int)
{
    // The cutscene is closed on every leave, whatever state comes next.
    C().cutsceneClose();
    // Leaving either cutscene state steps the walk one entry on, whether playback ended or the
    // state was left some other way.
    if (state == QXSTATE_CUTSCENE_IN_LEVEL || state == QXSTATE_CUTSCENE)
        qxMainState_Advance(0, 1);
}

// ---- Title and menus --------------------------------------------------------------

void qxMainState_TitleEnter(int, int)
{
    // The loading title stays up while the static world and the HUD items load; TitleTick closes
    // it.
    C().loadingShowTitle();
    C().loadStaticWorld("static.qxl");
    C().hudLoadItems();
}

void qxMainState_TitleTick(int)
{
    // The title lasts a single tick: the loading screen closes and the main menu is requested.
    C().loadingClose();
    qxMainState_Request(QXSTATE_MAIN_MENU);
}

void qxMainState_MainMenuEnter(int, int) { C().mainShow(); }

} // namespace

// ---- Level ------------------------------------------------------------------------

void qxMainState_CloseGameDisplay()
{
    // A second close does nothing, because only OpenGameDisplay sets gameDisplay.
    if (!qxMainState_state.gameDisplay)
        return;
    C().leaveGameWindow();
    C().gameCloseMode();
    qxMainState_state.gameDisplay = 0;
}

namespace {

void qxMainState_ShowLevel()
{
    // On success, input is switched on, pending input is flushed and one frame is drawn before the
    // level runs. A 0 return, which includes the case where the display was already open, requests
    // the main menu here.
    if (qxMainState_OpenGameDisplay()) {
        C().inputSetActive(1);
        C().inputFlush();
        C().gameDrawFrame();
        qxMain_LogPrint("Level %s is running\n", qxMainState_state.target);
    } else {
        qxMainState_Request(QXSTATE_MAIN_MENU);
    }
    // levelOpen is set whether or not the display opened.
    qxMainState_state.levelOpen = 1;
}

int qxMainState_LoadLevel()
{
    qxMainStateRec* s = &qxMainState_state;
    // Cleared so that a level-start video from an earlier level is not replayed; LevelEnter plays
    // it when it is non-empty after the load.
    s->levelVideo[0] = '\0';
    // For a save load, target names the save to request, so the name shown is the save's level.
    const char* shown = s->loadMode == QXSTATE_LOAD_SAVE ? s->saveLevel : s->target;
    C().setLevelName(shown);
    C().loadingShowLevel(shown);
    C().bubbleClear();
    int ok = 0;
    switch (s->loadMode) {
    case QXSTATE_LOAD_NEW:
        C().playerLoadPersonality(0);
        ok = C().openLevel(s->target);
        break;
    case QXSTATE_LOAD_SAVE:
        C().playerLoadPersonality(0);
        ok = C().requestLoadSave(s->target, 1);
        break;
    case QXSTATE_LOAD_MULTI:
        // Only a multiplayer load uses the chosen personality; new and save loads take personality
        // 0.
        C().playerLoadPersonality(C().playerPersonality());
        ok = C().openMultiplayerLevel(s->target);
        break;
    // Any other load mode leaves ok at 0, so LevelEnter treats it as a failed load.
    default: break;
    }
    C().loadingClose();
    return ok;
}

// A client waits for the host's world; 0 when it gave up (back to the menu).
int qxMainState_Synchronize()
{
    qxMainStateRec* s = &qxMainState_state;
    // busy stays 1 for as long as the synchronizing screen blocks.
    s->busy = 1;
    C().inputSetActive(0);
    // Any result other than 1 counts as giving up: the level that LoadLevel opened is closed and
    // the session is left.
    if (C().showSynchronizing() != 1) {
        C().closeLevel();
        C().multiLeaveGame();
        qxMainState_Request(QXSTATE_MAIN_MENU);
        s->busy = 0;
        return 0;
    }
    s->busy = 0;
    C().inputSetActive(1);
    return 1;
}

void qxMainState_LevelEnter(int, int previous)
{
    qxMainStateRec* s = &qxMainState_state;
    // When coming back from the level-start video, target still names the video. The level name
    // saved before it played is restored, and the already loaded level is shown without loading it
    // again.
    if (previous == QXSTATE_LEVEL_START_VIDEO) {
        memcpy(s->target, s->savedLevel, sizeof s->target);
        qxMainState_ShowLevel();
        return;
    }
    // Back from the escape menu, the level is still loaded; sound and music resume where
    // LevelLeave paused them.
    if (previous == QXSTATE_ESCAPE_MENU) {
        C().soundResumeAll();
        C().musicTick(1);
        qxMainState_ShowLevel();
        return;
    }
    // A restart reuses the loaded world: the records are relinked, the players are set up again
    // and the level starts without a load.
    if (s->loadMode == QXSTATE_LOAD_RESTART) {
        qxMainState_ResetPovMatrix();
        C().playerUpdatePowerAvailability();
        s->levelSetUp = 1;
        C().playerInitLevelPlayers();
        C().startLevel();
        qxMainState_ShowLevel();
        return;
    }
    // On a failed load the display is closed before the menu request and the error dialog.
    if (!qxMainState_LoadLevel()) {
        qxMainState_CloseGameDisplay();
        qxMainState_Request(QXSTATE_MAIN_MENU);
        C().dialogMessage("ERROR", "ERR_CANNOT_LOAD_LEVEL");
        return;
    }
    int multi = C().isMultiplayer();
    if (multi) {
        // Only a client waits for the host. If it gives up, Synchronize has already requested the
        // main menu.
        if (!C().isHost() && !qxMainState_Synchronize())
            return;
        C().inventoryDeathReset();
        C().playerLoadLevelCharacter();
    }
    qxMainState_ResetPovMatrix();
    C().playerUpdatePowerAvailability();
    s->levelSetUp = 1;
    // Only new and multiplayer loads reset the camera, set up the players and start the level; a
    // save load does none of these.
    if (s->loadMode == QXSTATE_LOAD_NEW || s->loadMode == QXSTATE_LOAD_MULTI) {
        C().cameraResetForLevel();
        C().playerInitLevelPlayers();
        C().startLevel();
    }
    if (multi) {
        if (C().isHost()) {
            C().netSetJoinable(1);
            C().netUpdateSessionName(s->target);
        }
        C().blade(1);
    }
    // Bin 16 is cleared at each level start. EndLevelEnter reads it together with bin 17 to decide
    // whether the rank page shows.
    C().setLocalBin(16, 0.0f);
    // The level name is parked in savedLevel and the video name put in target. The
    // LEVEL_START_VIDEO state then plays it, its tick requests LEVEL, and LevelEnter restores
    // target.
    if (s->levelVideo[0]) {
        memcpy(s->savedLevel, s->target, sizeof s->savedLevel);
        memcpy(s->target, s->levelVideo, sizeof s->target);
        qxMainState_Request(QXSTATE_LEVEL_START_VIDEO);
        return;
    }
    qxMainState_ShowLevel();
}

void qxMainState_LevelTick(int current) { qxMainState_GameplayTick(current); }

// Steps 3 to 5 of leaving a level, shared with the escape menu's leave.
void qxMainState_LeaveLevelWorld(int requested)
{
    qxMainStateRec* s = &qxMainState_state;
    // The display closes on every leave. A leave to the escape menu then returns before the level
    // itself is touched.
    qxMainState_CloseGameDisplay();
    if (requested == QXSTATE_ESCAPE_MENU)
        return;
    // Closing the level clears the game's multiplayer bit: whether this was a
    // session game, and this machine its host, is read before.
    const int multi = C().isMultiplayer();
    const int host = multi && C().isHost();
    // CloseLevel runs only when LevelEnter got as far as setting the level up.
    if (s->levelSetUp)
        qxMainState_CloseLevel();
    if (!multi)
        return;
    s->levelOpen = 0;
    C().multiReportResults();
    // Closed to joiners while the score pages show, and before a leave ends the session.
    if (host)
        C().netSetJoinable(0);
    // A leave to the main menu leaves the session before the score pages. Other destinations keep
    // the session unless the score pages return -1.
    if (requested == QXSTATE_MAIN_MENU)
        C().multiLeaveGame();
    s->busy = 1;
    // busy is held while the score pages block.
    const int score = C().multiScoreShow();
    s->busy = 0;
    // -1 means quit: the session is left if it has not been already, and the main menu request
    // replaces whatever was requested.
    if (score == -1) {
        if (requested != QXSTATE_MAIN_MENU)
            C().multiLeaveGame();
        qxMainState_Request(QXSTATE_MAIN_MENU);
    }
}

void qxMainState_LevelLeave(int, int requested)
{
    // A trip to the level-start video keeps the world and the display open.
    if (requested == QXSTATE_LEVEL_START_VIDEO)
        return;
    // Input is switched off and sound paused here; LevelEnter resumes sound when the escape menu
    // returns to the level.
    if (requested == QXSTATE_ESCAPE_MENU) {
        C().inputSetActive(0);
        C().soundPauseAll();
    }
    qxMainState_LeaveLevelWorld(requested);
}

// ---- Escape menu ------------------------------------------------------------------

void qxMainState_EscapeEnter(int, int)
{
    // The clock pauses only in single player. In a session the game keeps running, and EscapeTick
    // keeps ticking gameplay.
    if (!C().isMultiplayer())
        C().pauseClock();
    C().enterMenuMode();
    C().escShow();
}

void qxMainState_EscapeTick(int current)
{
    if (C().isMultiplayer())
        qxMainState_GameplayTick(current);
}

void qxMainState_EscapeLeave(int, int requested)
{
    if (!C().isMultiplayer())
        C().resumeClock();
    // A return to the level, directly or through the start video, keeps the world. Any other
    // destination runs the part of the level leave that LevelLeave skipped when this menu opened.
    if (requested != QXSTATE_LEVEL && requested != QXSTATE_LEVEL_START_VIDEO)
        qxMainState_LeaveLevelWorld(requested);
    C().leaveMenuMode();
}

// ---- The walk's own states --------------------------------------------------------

void qxMainState_LeaveForCutsceneEnter(int, int) { qxMainState_Advance(0, 1); }

void qxMainState_EndLevelEnter(int, int)
{
    qxMainStateRec* s = &qxMainState_state;
    // In a multiplayer load, an episode whose type is not 1 skips the tally and rank pages.
    if (s->episode.type != 1 && s->loadMode == QXSTATE_LOAD_MULTI) {
        qxMainState_Advance(0, 1);
        return;
    }
    // A quit ends the walk here: the advance would request the next entry
    // over the main menu.
    if (C().tallyShow() == -1) {
        qxMainState_Request(QXSTATE_MAIN_MENU);
        return;
    }
    // The rank page shows only when bin 16 or bin 17 is positive, and the rank is updated before
    // it shows.
    if (C().getLocalBin(16) > 0.0f || C().getLocalBin(17) > 0.0f) {
        C().playerUpdateRank();
        if (C().forceShow(0) == -1) {
            qxMainState_Request(QXSTATE_MAIN_MENU);
            return;
        }
    }
    qxMainState_Advance(0, 1);
}

void qxMainState_ChoiceEnter(int, int)
{
    // The page's result is passed as Advance's second argument; -1 is a quit.
    int branch = C().forceShow(1);
    if (branch == -1)
        qxMainState_Request(QXSTATE_MAIN_MENU);
    else
        qxMainState_Advance(0, branch);
}

void qxMainState_ViewerEnter(int, int) { C().mainShowCutscenes(); }

void qxMainState_CreditsEnter(int, int)
{
    // A failed open goes back to the main menu; otherwise CreditsTick drives the credits and
    // CreditsLeave closes them.
    if (!C().creditsOpen())
        qxMainState_Request(QXSTATE_MAIN_MENU);
}
void qxMainState_CreditsTick(int) { C().creditsTick(); }
void qxMainState_CreditsLeave(int, int) { C().creditsClose(); }

void qxMainState_LoadGameEnter(int, int) { C().playerLoadPersonality(0); }

void qxMainState_LoadGameTick(int)
{
    qxMainStateRec* s = &qxMainState_state;
    // The save's episode becomes current and the episode record is reloaded. LoadLevel then reads
    // loadMode SAVE when LEVEL is entered.
    qxRes_SetEpisode(s->saveEpisode);
    qxEpisode_Free(&s->episode);
    qxEpisode_Load(&s->episode);
    s->loadMode = QXSTATE_LOAD_SAVE;
    qxMainState_Request(QXSTATE_LEVEL);
}

} // namespace

// Each row holds the enter, tick and leave routines of one state, in state-number order. Row 0 has
// none, and a null entry means that step has no routine.
qxMainStateSlot qxMainStateTable[QXSTATE_COUNT] = {
    {nullptr, nullptr, nullptr},
    {qxMainState_VideoEnter, qxMainState_VideoTick, qxMainState_VideoLeave},
    {qxMainState_TitleEnter, qxMainState_TitleTick, nullptr},
    {qxMainState_MainMenuEnter, nullptr, nullptr},
    {qxMainState_VideoEnter, qxMainState_VideoTick, qxMainState_VideoLeave},
    {qxMainState_LevelEnter, qxMainState_LevelTick, qxMainState_LevelLeave},
    {qxMainState_EscapeEnter, qxMainState_EscapeTick, qxMainState_EscapeLeave},
    {qxMainState_LeaveForCutsceneEnter, nullptr, nullptr},
    {qxMainState_VideoEnter, qxMainState_VideoTick, qxMainState_VideoLeave},
    {qxMainState_EndLevelEnter, nullptr, nullptr},
    {qxMainState_VideoEnter, qxMainState_VideoTick, qxMainState_VideoLeave},
    {qxMainState_ChoiceEnter, nullptr, nullptr},
    {qxMainState_ViewerEnter, nullptr, nullptr},
    {qxMainState_CreditsEnter, qxMainState_CreditsTick, qxMainState_CreditsLeave},
    {qxMainState_LoadGameEnter, qxMainState_LoadGameTick, nullptr},
    {qxMainState_VideoEnter, qxMainState_VideoTick, qxMainState_VideoLeave},
};

// ---- Helpers ----------------------------------------------------------------------

int qxMainState_OpenGameDisplay()
{
    qxMainStateRec* s = &qxMainState_state;
    // An already open display returns 0 without requesting anything.
    if (s->gameDisplay)
        return 0;
    C().setLocalPersonality();
    // After a first failure, single player shows a dialog, with the controls closed around it and
    // busy set. The display settings are then restored, the view sizes updated and the mode tried
    // once more; a second failure aborts to the main menu.
    if (!C().gameOpenMode()) {
        if (!C().isMultiplayer()) {
            s->busy = 1;
            C().controlClose();
            C().dialogMessage("ERR_CHANGING_VIDEO_MODE", "ERR_CHANGING_VIDEO_DESC");
            C().controlOpen();
            s->busy = 0;
        }
        C().restoreDisplaySettings();
        C().updateViewSizes();
        if (!C().gameOpenMode()) {
            if (C().controlIsOpen())
                C().controlClose();
            qxMainState_Request(QXSTATE_MAIN_MENU);
            C().dialogMessage("ERR_CHANGING_VIDEO_MODE", "ERR_CHANGING_VIDEO_ABORT");
            return 0;
        }
    }
    C().enterGameWindow();
    s->gameDisplay = 1;
    return 1;
}

void qxMainState_FreePlayerInfo() { C().playerFreeInfoTables(); }

void qxMainState_CloseLevel()
{
    qxMainState_FreePlayerInfo();
    qxCog_ForgetLevel();
    C().closeLevel();
    qxMainState_state.levelSetUp = 0;
    qxMainState_state.levelOpen = 0;
}

void qxMainState_ResetPovMatrix()
{
    // Resetting the first-person matrix also relinks every record to its thing.
    C().playerRelinkInfos();
    rendMatrix_Identity34(&qxPlayer_povMatrix);
}
