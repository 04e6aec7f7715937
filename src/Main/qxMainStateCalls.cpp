// What the top-level states run outside the state machine: the engine, the
// input and window layers, the menus and the game-layer modules (game view,
// HUD, items, player characters and ranks, videos).
#include "Engine/drevCamera.h"
#include "Engine/drevMain.h"
#include "Engine/drevMusic.h"
#include "Engine/drevSoundMixer.h"
#include "Gameplay/drevControl.h"
#include "Gameplay/drevInventory.h"
#include "Gameplay/drevPlayer.h"
#include "General/stdUtil.h"
#include "Gui/qxGUI.h"
#include "Gui/qxGUIDialog.h"
#include "Gui/qxGUIDisplay.h"
#include "Gui/qxGUIEsc.h"
#include "Gui/qxGUIForce.h"
#include "Gui/qxGUIObjectives.h"
#include "Gui/qxGUILoading.h"
#include "Gui/qxGUIMain.h"
#include "Gui/qxGUIMultiplayer.h"
#include "Gui/qxGUIMultiplayerScore.h"
#include "Gui/stdMenu.h"
#include "Main/qxBlade.h"
#include "Main/qxBubble.h"
#include "Main/qxGame.h"
#include "Main/qxHudInv.h"
#include "Render/rendColormap.h"
#include "Win95/stdDisplay.h"
#include "World/drevWorld.h"
#include "Main/qxCredits.h"
#include "Main/qxCutscene.h"
#include "Main/qxMain.h"
#include "Main/qxMainState.h"
#include "Main/qxPlayer.h"
#include "Main/qxRes.h"
#include "Main/qxStrings.h"
#include "Main/qxWin.h"
#include "Net/drevMulti.h"
#include "Net/drevSaveGame.h"
#include "Platform/platClock.h"
#include "Platform/platWindow.h"
#include "Win95/stdInput.h"
#include "Win95/stdNet.h"
#include "Win95/stdWinUtil.h"

namespace {

int gControlsOpen;

int IsForeground()
{
    platHwnd window = stdWinUtil_GetWindow();
    return window == 0 || platWindow_GetActiveWindow() == window;
}

void SetJoinable(int on) { stdNet_SetJoinable(on); }

// The session keeps its own player limit, never more than there are player
// slots. The name goes on naming the episode before the level: a joiner's
// game list reads "game:episode:level" and refuses a game whose episode it
// does not have.
void UpdateSessionName(const char* level)
{
    stdNetSession session{};
    int maxPlayers = DREVPLAYER_MAX;
    const int haveDesc = stdNet_GetSessionDesc(&session);
    if (haveDesc && session.maxPlayers > 0 && session.maxPlayers < maxPlayers)
        maxPlayers = session.maxPlayers;
    char text[2 * STDNET_NAME_CHARS];
    if (haveDesc && session.secondField[0])
        stdUtil_Format(text, sizeof text, "%s:%s", session.secondField, level);
    else
        stdUtil_Format(text, sizeof text, "%s", level);
    stdNet_UpdateSessionName(text, maxPlayers);
}

// The game's bit says so while a session's level is open; the session's own
// state says so before the level opens and after its close clears the bit.
int IsMultiplayer()
{
    return (drevGameState[DREVGAME_SESSION] & DREVGAME_MULTIPLAYER) != 0 || drevMulti_InSession();
}
int IsHost() { return drevMulti_bHost; }
int MultiGameFlags() { return (int)drevMulti_modeFlags; }

int TakeEngineAdvance()
{
    int advance = drevMain_bQuitRequested;
    drevMain_bQuitRequested = 0;
    return advance;
}

uint32_t EngineGameState() { return drevGameState[DREVGAME_STATE]; }

int LoadStaticWorld(const char* name)
{
    int ok = drevMain_LoadStaticWorld(name);
    if (!ok)
        qxMain_LogPrint("The static world %s did not load\n", name);
    return ok;
}

int RequestLoadSave(const char* name, int) { return drevSaveGame_RequestLoad(name, 0, 1); }

void ControlOpen()
{
    drevControl_Open();
    gControlsOpen = 1;
}
void ControlClose()
{
    drevControl_Close();
    gControlsOpen = 0;
}
int ControlIsOpen() { return gControlsOpen; }

// A level started afresh empties the whole inventory at its start.
void SetInventoryResetFlag(int on) { drevInventory_input.bFullReset = on ? 1 : 0; }

int AddSeenCutscene(int value, const char* file) { return qxPlayer_AddSeenCutscene(value, file); }

// 0: the host announces the end of the level; 1: the level-start request of the local character.
void Blade(int what)
{
    if (what == 0)
        qxBlade_SendEndLevel();
    else
        qxBlade_LevelStart();
}

void SetLocalPersonality()
{
    if (qxPlayerInfo* info = qxPlayer_GetLocalInfo())
        info->personality = qxPlayer_sessionCharacter.personality;
}

void CutsceneClose() { qxCutscene_Close(); }

// The main menu follows the credits once they have ended.
void CreditsTick()
{
    if (qxCredits_Tick())
        qxMainState_Request(QXSTATE_MAIN_MENU);
}
void CreditsClose() { qxCredits_Close(); }

// The level keeps the display the device gives it: a full-screen device's
// level covers the screen as the menus do; only a windowed device makes the
// window a framed one of the mode's size.
void EnterGameWindow()
{
    const int fullScreen = stdDisplay_pCurDevice && stdDisplay_pCurDevice->caps.bFullScreen;
    qxWin_EnterGameWindow(fullScreen, stdDisplay_curVideoMode.format.width, stdDisplay_curVideoMode.format.height);
}

void LoadingShowLevel(const char* level)
{
    qxMain_LogPrint("Loading %s\n", level);
    qxGUILoading_ShowLevel(level, nullptr);
}
void SetLevelName(const char* level) { qxGUI_SetLevelName(level); }

int EnterMenuMode() { return qxGUI_EnterMenuMode(nullptr); }

void DialogMessage(const char* titleKey, const char* textKey)
{
    qxGUIDialog_Message(qxStrings_Get(titleKey), qxStrings_Get(textKey));
}

void ErrorBox(const char* key, const char* name) { qxWin_ErrorBox(key, {stdWFormatArg(name)}); }

int FindVideo(const char* name, char* path, int size)
{
    char wanted[QXSTATE_NAME_SIZE];
    stdUtil_Format(wanted, sizeof wanted, "video%c%s", '\\', name ? name : "");
    return qxRes_GetFoundPath(wanted, path, size);
}

int RestartSave(const char* save) { return RequestLoadSave(save, 0); }

// The game mode opens with the palette of the level's first colormap.
int GameOpenMode()
{
    drevWorldRec* world = drevMain_pCurrentWorld;
    const uint8_t* palette = world && world->numColormaps > 0 ? world->aColormaps[0].palette : nullptr;
    return qxGame_OpenMode(palette);
}

// After a level the screen is ranked; the choice between branches is not.
int ShowPowers(int mode) { return qxGUIForce_Show(mode == 0, 0, 0, nullptr, nullptr, 1); }

// The session's limits end the level: the flag is read once.
int TakeLevelOver()
{
    const int over = drevMulti_bSessionOver;
    drevMulti_bSessionOver = 0;
    return over;
}

void InventoryDeathReset()
{
    if (drevPlayer_pLocalThing)
        drevInventory_DeathReset(drevPlayer_pLocalThing);
}

} // namespace

const qxMainStateCalls qxMainState_defaultCalls = {
    .isForeground = IsForeground,
    .now = platClock_GetTicks,
    .isMenuRunning = stdMenu_IsRunning,
    .setMenuAbort = stdMenu_SetAbort,
    .inputSetActive = stdInput_SetActive,
    .inputFlush = stdInput_Flush,
    .isMultiplayer = IsMultiplayer,
    .isHost = IsHost,
    .multiGameFlags = MultiGameFlags,
    .takeLevelOver = TakeLevelOver,
    .multiReportResults = [] { drevMulti_ReportResults(); },
    .multiLeaveGame = [] { drevMulti_LeaveGame(); },
    .netSetJoinable = SetJoinable,
    .netUpdateSessionName = UpdateSessionName,
    .lobbyConnect = [] { return drevMulti_LobbyConnect(); },
    .engineTick = drevMain_Tick,
    .engineGameState = EngineGameState,
    .takeEngineAdvance = TakeEngineAdvance,
    .loadStaticWorld = LoadStaticWorld,
    .openLevel = drevMain_OpenLevel,
    .openMultiplayerLevel = drevMain_OpenMultiplayerLevel,
    .requestLoadSave = RequestLoadSave,
    .startLevel = drevMain_StartLevel,
    .closeLevel = drevMain_CloseLevel,
    .pauseClock = drevMain_PauseClock,
    .resumeClock = drevMain_ResumeClock,
    .soundPauseAll = drevSoundMixer_PauseAll,
    .soundResumeAll = drevSoundMixer_ResumeAll,
    .musicTick = drevMusic_Tick,
    .cameraResetForLevel = drevCamera_ResetForLevel,
    .controlOpen = ControlOpen,
    .controlClose = ControlClose,
    .controlIsOpen = ControlIsOpen,
    .setInventoryResetFlag = SetInventoryResetFlag,
    .inventoryDeathReset = InventoryDeathReset,
    .getLocalBin = drevPlayer_GetLocalBin,
    .setLocalBin = drevPlayer_SetLocalBin,
    .playerUpdateRank = qxPlayer_UpdateRank,
    .playerFreeStaleInfos = qxPlayer_FreeStaleInfos,
    .playerLoadPersonality = [](int index) { qxPlayer_LoadPersonality(index); },
    .playerPersonality = [] { return (int)qxPlayer_sessionCharacter.personality; },
    .playerUpdatePowerAvailability = qxPlayer_UpdatePowerAvailability,
    .playerInitLevelPlayers = qxPlayer_InitLevelPlayers,
    .playerRelinkInfos = qxPlayer_RelinkInfos,
    .playerLoadLevelCharacter = qxPlayer_LoadLevelCharacter,
    .playerFreeInfoTables = qxPlayer_FreeAllInfos,
    .setLocalPersonality = SetLocalPersonality,
    .addSeenCutscene = AddSeenCutscene,
    .blade = Blade,
    .bubbleClear = qxBubble_Clear,
    .hudLoadItems = [] { qxHudInv_LoadItems(); },
    .cutsceneOpen = qxCutscene_Open,
    .cutsceneTick = qxCutscene_Tick,
    .cutsceneClose = CutsceneClose,
    .cutsceneRefresh = qxCutscene_Refresh,
    .creditsOpen = qxCredits_Open,
    .creditsTick = CreditsTick,
    .creditsClose = CreditsClose,
    .gameOpenMode = GameOpenMode,
    .gameCloseMode = qxGame_CloseMode,
    .gameClearPages = qxGame_ClearPages,
    .gameDrawFrame = qxGame_DrawFrame,
    .restoreDisplaySettings = qxGame_RestoreDisplaySettings,
    .updateViewSizes = qxGUIDisplay_UpdateViewSizes,
    .enterGameWindow = EnterGameWindow,
    .leaveGameWindow = qxWin_LeaveGameWindow,
    .loadingShowTitle = qxGUILoading_ShowTitle,
    .loadingShowLevel = LoadingShowLevel,
    .loadingClose = qxGUILoading_Close,
    .setLevelName = SetLevelName,
    .mainShow = qxGUIMain_Show,
    .escShow = qxGUIEsc_Show,
    .tallyShow = qxGUITally_Show,
    .forceShow = ShowPowers,
    .mainShowCutscenes = qxGUIMain_ShowCutscenes,
    .showSynchronizing = qxGUIMultiplayer_ShowSynchronizing,
    // The pages count down while the session goes on (to the next level), not after it was left.
    .multiScoreShow = [] { return qxGUIMultiplayerScore_Show(drevMulti_InSession()); },
    .enterMenuMode = EnterMenuMode,
    .leaveMenuMode = qxGUI_LeaveMenuMode,
    .dialogMessage = DialogMessage,
    .errorBox = ErrorBox,
    .findVideo = FindVideo,
    .restartSave = RestartSave,
};
qxMainStateCalls qxMainState_calls = qxMainState_defaultCalls;
