// The cutscene screen: a full-screen video with subtitles under the picture
// and a pause key that stops picture and sound behind a banner.
#pragma once
#include "General/stdFont.h"
#include "General/stdUtil.h"
#include "Platform/platWindow.h"
#include "Win95/stdWinApp.h"

#include <cstdint>

struct qxCutsceneState {
    int32_t bStarted;
    int32_t bOpen;
    int32_t bPaused;
    stdFontRec* subtitleFont; // null: no subtitles are drawn
    stdRect subtitleRect;
    stdRect bannerRect;
    int32_t shownId; // subtitle id shown last
};
extern qxCutsceneState qxCutscene_state;

void qxCutscene_Startup();
void qxCutscene_Shutdown();
int qxCutscene_Open(const char* path);
int qxCutscene_Tick();
int qxCutscene_Close();
void qxCutscene_Refresh();
int qxCutscene_KeyHandler(platHwnd window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                          platLResult* result);

// The string key ("COG_%05d") a subtitle id names; false for id 0 (bit 31
// ignored), which clears the subtitle.
bool qxCutscene_SubtitleKey(int32_t id, char* key, int size);
