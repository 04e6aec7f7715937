// The top-level state machine: requests, the idle tick, the per-frame work
// of a running level, and the walk through the current episode.
#include "Main/qxMainState.h"

#include "Engine/drevState.h"
#include "General/stdCore.h"
#include "General/stdUtil.h"
#include "Main/qxMain.h"
#include "Main/qxRes.h"
#include "Main/qxWin.h"
#include "Platform/platClock.h"
#include "Win95/stdNet.h"
#include "World/drevWorld.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

// The one record the whole state machine reads and writes. Its in-class defaults hold before
// Startup runs: wasActive 1, previousEntry and nextEntry -1, advance 1.
qxMainStateRec qxMainState_state;

namespace {

// Every caller passes a buffer of QXSTATE_NAME_SIZE bytes. A null text is written as an empty
// string rather than dereferenced.
void qxMainState_Copy(char* out, const char* text)
{
    stdUtil_Format(out, QXSTATE_NAME_SIZE, "%s", text ? text : "");
}

// Turns an index kept in previousEntry or nextEntry into its entry. An index of -1, or an episode
// with no entries loaded, gives null, which Advance reads as "no such entry".
qxEpisodeEntry* qxMainState_Entry(int index)
{
    qxEpisodeRec* episode = &qxMainState_state.episode;
    if (!episode->entries || index < 0 || index > episode->count)
        return nullptr;
    return &episode->entries[index];
}

// The inverse of qxMainState_Entry, by pointer difference from the entries array: entries+3 gives
// 3. A null entry, such as qxEpisode_Follow returns when a branch leads nowhere, gives -1.
int qxMainState_EntryIndex(const qxEpisodeEntry* entry)
{
    return entry ? (int)(entry - qxMainState_state.episode.entries) : -1;
}

} // namespace

// Clears the state to none with nothing pending and always returns 1. The window layer's key calls
// get the escape request so that a key press can open the escape menu.
int qxMainState_Startup()
{
    qxMainState_state.started = 1;
    qxMainState_state.current = QXSTATE_NONE;
    qxMainState_state.pending = 0;
    qxMainState_state.requested = QXSTATE_NONE;
    qxWin_gameKeyCalls.qxMainState_RequestEscape = qxMainState_RequestEscape;
    return 1;
}

void qxMainState_Shutdown()
{
    qxMainStateRec* s = &qxMainState_state;
    // A window closed during play leaves the level loaded; its world is
    // freed here, before the engine that owns it shuts down.
    if (s->levelSetUp) {
        // Reports how many engine ticks the level ran before it is closed here.
        qxMain_LogPrint("Closing %s after %u engine ticks\n", s->target, (unsigned)drevMain_frameCount);
        qxMainState_CloseLevel();
    }
    // Left marked open, the display would refuse the next start-up's level.
    qxMainState_CloseGameDisplay();
    qxMainState_state.started = 0;
    // The indices go back to -1 with the freed episode, so that nothing later indexes the freed
    // entry table.
    qxEpisode_Free(&qxMainState_state.episode);
    qxMainState_state.previousEntry = qxMainState_state.nextEntry = -1;
}

int qxMainState_GetState() { return qxMainState_state.current; }

// Only records the wish; the next Tick makes the change. Tick never changes state while a menu
// loop runs, so a running menu is told to abort. A second request before that tick replaces the
// first.
void qxMainState_Request(int state)
{
    if (qxMainState_calls.isMenuRunning())
        qxMainState_calls.setMenuAbort(1);
    qxMainState_state.pending = 1;
    qxMainState_state.requested = state;
}

// ---- Requests -------------------------------------------------------------------

namespace {

// "video\<name>" on the search path into the target; 1 when found.
int qxMainState_FindVideoTarget(const char* name)
{
    char path[QXSTATE_NAME_SIZE];
    // On success the found path goes into target, where the video state reads it.
    if (!qxMainState_calls.findVideo(name, path, (int)sizeof path))
        return 0;
    qxMainState_Copy(qxMainState_state.target, path);
    return 1;
}

} // namespace

int qxMainState_PlayIntro(const char* videoName)
{
    // A quit while a join searched for its host: the close waits for the
    // loop, whose first turn ends the program before the title shows.
    const int lobby = qxMainState_calls.lobbyConnect();
    // A negative result other than a quit is fatal. Zero goes on to the intro. A positive result
    // or a quit skips the video and goes to the title.
    if (lobby < 0 && lobby != STDNET_LOBBY_QUIT) {
        // The launching program reads the line; a person at a display sees it in a box too.
        char line[600];
        snprintf(line, sizeof line, "%s\n", stdNet_LobbyError());
        qxMain_EndStartup(line, true);
    }
    if (!lobby && !qxMain_playerOptions.disablecutscenes &&
        qxMainState_FindVideoTarget(videoName)) {
        qxMainState_Request(QXSTATE_INTRO_VIDEO);
        return 1;
    }
    qxMainState_Request(QXSTATE_TITLE);
    return 1;
}

// Only when nothing is pending, so that a key press cannot overwrite a change already asked for,
// such as a level start.
void qxMainState_RequestEscape()
{
    if (!qxMainState_state.pending)
        qxMainState_Request(QXSTATE_ESCAPE_MENU);
}

void qxMainState_GotoMenu() { qxMainState_Request(QXSTATE_MAIN_MENU); }
void qxMainState_ResumeLevel() { qxMainState_Request(QXSTATE_LEVEL); }

void qxMainState_StartLevel(const char* levelFile)
{
    qxMainState_Copy(qxMainState_state.target, levelFile);
    qxMainState_state.loadMode = QXSTATE_LOAD_NEW;
    // Flag 1 makes the new level empty the whole inventory at its start.
    qxMainState_calls.setInventoryResetFlag(1);
    qxMainState_Request(QXSTATE_LEVEL);
}

void qxMainState_RequestLoadGame(const char* episode, const char* saveFile, const char* levelFile,
                                 const char16_t* title)
{
    // A loaded game keeps its inventory. The save file is the target, and episode, level and title
    // are kept for the load state.
    qxMainState_calls.setInventoryResetFlag(0);
    qxMainState_Copy(qxMainState_state.target, saveFile);
    qxMainState_Copy(qxMainState_state.saveEpisode, episode);
    qxMainState_Copy(qxMainState_state.saveLevel, levelFile);
    int n = 0;
    // Copies the title one unit at a time. It stops at the terminator or after 127 units, and a
    // null title gives an empty one.
    for (; title && title[n] && n < QXSTATE_NAME_SIZE - 1; n++)
        qxMainState_state.saveTitle[n] = title[n];
    qxMainState_state.saveTitle[n] = 0;
    // With advance 1, the next Advance follows a branch from the episode's current entry instead
    // of replaying it.
    qxMainState_state.advance = 1;
    qxMainState_Request(QXSTATE_LOAD_GAME);
}

namespace {

int qxMainState_LoadEpisode(const char* name)
{
    // qxEpisode_Load takes no name, so the resources are pointed at the episode first. The old
    // table is freed and the indices reset so that they cannot point into it.
    qxRes_SetEpisode(name);
    qxEpisode_Free(&qxMainState_state.episode);
    qxMainState_state.previousEntry = qxMainState_state.nextEntry = -1;
    return qxEpisode_Load(&qxMainState_state.episode);
}

} // namespace

int qxMainState_StartEpisode(const char* episodeName)
{
    qxMainState_calls.setInventoryResetFlag(1);
    if (!qxMainState_LoadEpisode(episodeName)) {
        qxMainState_calls.errorBox("ERR_CANNOT_LOAD_FILE %s", episodeName);
        return 0;
    }
    // With start set, previous and next both become the episode's current entry, so that entry is
    // the one started.
    return qxMainState_Advance(1, 1);
}

namespace {

// A session's names come from a peer: only plain names, so that a host can
// make a client open nothing outside the game's own folders.
int qxMainState_IsPlainName(const char* name)
{
    // strnlen stops one past the limit, so a long name is measured without reading it all. An
    // empty name, or one longer than 31 characters, is refused.
    size_t length = name ? strnlen(name, QXSTATE_PEER_NAME_MAX + 1) : 0;
    if (length == 0 || length > QXSTATE_PEER_NAME_MAX)
        return 0;
    // Refuses any separator, drive colon or "..". For example "a:b", "x/y" and "..lev" are all
    // refused.
    if (strchr(name, '/') || strchr(name, '\\') || strchr(name, ':') || strstr(name, ".."))
        return 0;
    return 1;
}

} // namespace

int qxMainState_StartMultiLevel(const char* episodeName, const char* levelFile)
{
    // Both names are checked before any state is touched, so a refused session changes nothing.
    if (!qxMainState_IsPlainName(episodeName) || !qxMainState_IsPlainName(levelFile)) {
        qxMain_LogPrint("Refused a session episode or level that is no plain name\n");
        qxMainState_calls.errorBox("ERR_CANNOT_LOAD_FILE %s", episodeName ? episodeName : "");
        return 0;
    }
    qxMainState_Copy(qxMainState_state.target, levelFile);
    qxMainState_state.loadMode = QXSTATE_LOAD_MULTI;
    if (!qxMainState_LoadEpisode(episodeName)) {
        qxMainState_calls.errorBox("ERR_CANNOT_LOAD_FILE %s", episodeName);
        return 0;
    }
    // The episode's current entry is set to the given level so that later walks start from it.
    qxEpisode_SelectByFile(&qxMainState_state.episode, levelFile);
    qxMainState_state.advance = 1;
    qxMainState_Request(QXSTATE_LEVEL);
    return 1;
}

void qxMainState_ShowCutscenes() { qxMainState_Request(QXSTATE_CUTSCENE_VIEWER); }

void qxMainState_PlayVideo(const char* videoPath)
{
    char found[QXSTATE_NAME_SIZE];
    // Falls back to the path as given when the search path does not find it.
    if (qxRes_GetFoundPath(videoPath, found, (int)sizeof found))
        qxMainState_Copy(qxMainState_state.target, found);
    else
        qxMainState_Copy(qxMainState_state.target, videoPath);
    qxMainState_Request(QXSTATE_VIEWER_VIDEO);
}

void qxMainState_ShowCredits() { qxMainState_Request(QXSTATE_CREDITS); }

int qxMainState_RequestLevelVideo(const char* videoName)
{
    // The video is counted as seen before the search, so even a missing video is recorded. The
    // found path goes into levelVideo, not target.
    qxMainState_calls.addSeenCutscene(1, videoName);
    char path[QXSTATE_NAME_SIZE];
    if (!qxMainState_calls.findVideo(videoName, path, (int)sizeof path))
        return 0;
    qxMainState_Copy(qxMainState_state.levelVideo, path);
    return 1;
}

int qxMainState_RestartLevel()
{
    qxMainState_state.advance = 1;
    const char* level = drevMain_pCurrentWorld ? drevMain_pCurrentWorld->fileName : "";
    char save[QXSTATE_NAME_SIZE];
    // Builds the autosave name from the current world's file: "level1.lev" becomes
    // "_QXAUTO_level1.qxs". The extension is replaced only when ".qxs" and its terminator fit; a
    // name with no dot is kept as it is.
    stdUtil_Format(save, sizeof save, "_QXAUTO_%s", level);
    char* dot = strrchr(save, '.');
    if (dot && (size_t)(dot - save) + 4 < sizeof save)
        strcpy(dot, ".qxs");
    return qxMainState_calls.restartSave(save);
}

int qxMainState_LoadGameInPlace(const char* saveFile)
{
    qxMainState_state.advance = 1;
    return qxMainState_calls.requestLoadSave(saveFile, 1);
}

// ---- The episode walk -----------------------------------------------------------

int qxMainState_Advance(int start, int branch)
{
    qxMainStateRec* s = &qxMainState_state;
    qxEpisodeRec* episode = &s->episode;
    // An empty or unloaded episode falls back to the main menu and returns 0.
    if (!episode->entries || episode->count <= 0) {
        qxMainState_Request(QXSTATE_MAIN_MENU);
        return 0;
    }
    if (start) {
        s->previousEntry = s->nextEntry = episode->current;
        s->advance = 0;
    }
    // Only a walk that has not been taken yet moves the indices. Every detour below returns with
    // advance still 0, so when the requested state calls Advance again it reuses the same previous
    // and next.
    if (s->advance) {
        s->previousEntry = episode->current;
        s->nextEntry = qxMainState_EntryIndex(qxEpisode_Follow(episode, branch));
        s->advance = 0;
    }
    qxEpisodeEntry* previous = qxMainState_Entry(s->previousEntry);
    qxEpisodeEntry* next = qxMainState_Entry(s->nextEntry);
    // With no next entry, a finished single-player episode (previous entry's gotoA is -1) rolls
    // the credits. Every other case goes to the main menu.
    if (!next) {
        // A session's game ends on the main menu, where the level's leave
        // leaves the session; the credits end a single-player episode.
        if (previous && previous->gotoA == -1 && !qxMainState_calls.isMultiplayer()) {
            qxMainState_Request(QXSTATE_CREDITS);
            return 1;
        }
        qxMainState_Request(QXSTATE_MAIN_MENU);
        return 0;
    }
    if (qxMainState_calls.isMultiplayer() && (qxMainState_calls.multiGameFlags() & 0x80)) {
        qxMainState_Request(QXSTATE_MAIN_MENU);
        return 0;
    }
    // Example: the previous entry is in level 2, the next is in level 3, and the state is Level.
    // End Level is requested first. When it calls Advance again, current is END_LEVEL, so the walk
    // goes on to StartEntry.
    if (previous && next->level != previous->level && s->current != QXSTATE_END_LEVEL) {
        qxMainState_Request(QXSTATE_END_LEVEL);
        return 1;
    }
    // A cutscene reached from inside a running level leaves the level through its own state first.
    if (next->kind == QXEPISODE_CUTSCENE && s->current == QXSTATE_LEVEL) {
        qxMainState_Request(QXSTATE_LEAVE_FOR_CUTSCENE);
        return 1;
    }
    // Set before starting the entry, so the next Advance follows a branch from this entry.
    s->advance = 1;
    qxMainState_StartEntry(next);
    return 1;
}

int qxMainState_StartEntry(qxEpisodeEntry* entry)
{
    qxMainStateRec* s = &qxMainState_state;
    if (!entry)
        return 0;
    switch (entry->kind) {
    case QXEPISODE_LEVEL:
        qxMainState_Copy(s->target, entry->file);
        s->levelVideo[0] = '\0';
        // In a session the level opens as a multiplayer one; otherwise it opens afresh.
        s->loadMode = qxMainState_calls.isMultiplayer() ? QXSTATE_LOAD_MULTI : QXSTATE_LOAD_NEW;
        qxMainState_Request(QXSTATE_LEVEL);
        return 1;
    case QXEPISODE_CUTSCENE:
        qxMainState_calls.addSeenCutscene(entry->disc, entry->file);
        if (!qxMain_playerOptions.disablecutscenes && qxMainState_FindVideoTarget(entry->file)) {
            // From any state not listed, nothing is requested, but 1 is still returned.
            if (s->current == QXSTATE_MAIN_MENU || s->current == QXSTATE_END_LEVEL)
                qxMainState_Request(QXSTATE_CUTSCENE);
            else if (s->current == QXSTATE_LEVEL || s->current == QXSTATE_LEAVE_FOR_CUTSCENE ||
                     s->current == QXSTATE_CUTSCENE_IN_LEVEL)
                qxMainState_Request(QXSTATE_CUTSCENE_IN_LEVEL);
            return 1;
        }
        // A disabled or missing cutscene is skipped by walking on along branch 1. A run of missing
        // videos recurses once per entry.
        return qxMainState_Advance(0, 1);
    case QXEPISODE_DECISION:
        qxMainState_Request(QXSTATE_CHOICE);
        return 1;
    // Other entry kinds start nothing and count as started.
    default:
        return 1;
    }
}

int qxMainState_EndLevel(int branch)
{
    // The rank is updated before the walk, which may end on the credits or the menu.
    qxMainState_calls.playerUpdateRank();
    return qxMainState_Advance(0, branch);
}

int qxMainState_GotoLevelNumber(int level)
{
    qxEpisodeRec* episode = &qxMainState_state.episode;
    qxEpisode_SelectByLevel(episode, level);
    // Starts the selected entry directly, bypassing Advance's end-level and leave detours.
    // previousEntry and nextEntry are left unchanged.
    return qxMainState_StartEntry(qxEpisode_Current(episode));
}

// ---- The idle tick --------------------------------------------------------------

namespace {

int qxMainState_IsVideoState(int state)
{
    return state == QXSTATE_INTRO_VIDEO || state == QXSTATE_VIEWER_VIDEO || state == QXSTATE_CUTSCENE_IN_LEVEL ||
           state == QXSTATE_CUTSCENE || state == QXSTATE_LEVEL_START_VIDEO;
}

// Runs once each time the window comes back to the foreground. A video is redrawn, and a level
// turns input back on and clears its pages. Input is flushed so that keys pressed elsewhere are
// not acted on.
void qxMainState_ComeBack()
{
    qxMainStateRec* s = &qxMainState_state;
    if (qxMainState_IsVideoState(s->current))
        qxMainState_calls.cutsceneRefresh();
    if (s->current == QXSTATE_LEVEL) {
        qxMainState_calls.inputSetActive(1);
        qxMainState_calls.gameClearPages();
    }
    qxMainState_calls.inputFlush();
    s->wasActive = 1;
}

void qxMainState_Change()
{
    qxMainStateRec* s = &qxMainState_state;
    // Cleared first so that the new state's menus are not aborted by the request that caused this
    // change.
    qxMainState_calls.setMenuAbort(0);
    int previous = s->current;
    if (previous >= 0 && previous < QXSTATE_COUNT && qxMainStateTable[previous].leave)
        qxMainStateTable[previous].leave(previous, s->requested);
    // Read after leave, so a request made inside leave replaces the target. A request made inside
    // enter sets pending again and is handled on a later tick.
    int next = s->requested;
    s->pending = 0;
    // An out-of-range request lands on the main menu.
    if (next < 0 || next >= QXSTATE_COUNT)
        next = QXSTATE_MAIN_MENU;
    s->current = next;
    if (qxMainStateTable[next].enter)
        qxMainStateTable[next].enter(next, previous);
}

} // namespace

void qxMainState_Tick()
{
    qxMainStateRec* s = &qxMainState_state;
    // In the background, input is switched off once. A session's open level keeps ticking so the
    // game goes on for the other players.
    if (!qxMainState_calls.isForeground()) {
        if (s->wasActive)
            qxMainState_calls.inputSetActive(0);
        if (s->levelOpen && qxMainState_calls.isMultiplayer() && !s->busy)
            qxMainState_GameplayTick(s->current);
        s->wasActive = 0;
        return;
    }
    if (!s->wasActive)
        qxMainState_ComeBack();
    if (s->pending && !qxMainState_calls.isMenuRunning())
        qxMainState_Change();
    // The current state's tick is skipped while a request is still pending. On a tick where a
    // change happened, the new state ticks at once.
    if (!s->pending && s->current >= 0 && s->current < QXSTATE_COUNT && qxMainStateTable[s->current].tick)
        qxMainStateTable[s->current].tick(s->current);
}

int qxMainState_GameplayTick(int current)
{
    qxMainStateRec* s = &qxMainState_state;
    // Returns 0 when no level is open or a load is busy, so nothing runs.
    if (s->busy || !s->levelOpen)
        return 0;
    uint32_t start = qxMainState_calls.now();
    // The engine ticks only when more than 20 ms have passed; unsigned subtraction keeps this
    // right across a wrap. With lastTickMs 1000, now 1021 ticks, while now 1020 waits until 1021.
    if (start - s->lastTickMs > QXSTATE_TICK_MS) {
        s->lastTickMs = start;
        // A nonzero engine result ends this frame's work before any drawing.
        if (qxMainState_calls.engineTick())
            return 0;
    }
    // The idle wait lasts until the next engine tick is due.
    platClock_WakeBy(s->lastTickMs + QXSTATE_TICK_MS + 1);
    if (qxMainState_calls.engineGameState() == 5) {
        qxMainState_Request(QXSTATE_MAIN_MENU);
        return 0;
    }
    // The flag is read and cleared every frame, but only the host announces the end of the level.
    if (qxMainState_calls.takeLevelOver() && qxMainState_calls.isHost())
        qxMainState_calls.blade(0);
    // An engine advance request walks the episode along branch 1, after the rank update.
    if (qxMainState_calls.takeEngineAdvance()) {
        qxMainState_calls.playerUpdateRank();
        qxMainState_Advance(0, 1);
    }
    qxMainState_calls.playerFreeStaleInfos();
    uint32_t worked = qxMainState_calls.now();
    // gameplayMs and drawMs keep running totals of work time and draw time.
    s->gameplayMs += worked - start;
    // No frame is drawn in the background or under the escape menu.
    if (qxMainState_calls.isForeground() && current != QXSTATE_ESCAPE_MENU) {
        qxMainState_calls.gameDrawFrame();
        s->drawMs += qxMainState_calls.now() - worked;
    }
    return 1;
}
