// The cutscene screen (see qxCutscene.h).
#include "Main/qxCutscene.h"
#include "Main/qxMain.h"
#include "Main/qxStrings.h"
#include "Main/qxVideo.h"
#include "Main/qxWin.h"
#include "Win95/stdDisplay.h"
#include "Win95/stdInput.h"

#include <cstdio>

// Every function in this file reads and writes the shared state through this alias.
qxCutsceneState qxCutscene_state;
static qxCutsceneState& S = qxCutscene_state;

void qxCutscene_Startup()
{
    S.subtitleFont = stdFont_Load("ui\\sft\\subtitlefont.sft", 0, 0);
    if (!S.subtitleFont)
        qxMain_LogPrint("No subtitle font: videos play without subtitles\n");
    S.subtitleRect = stdRect{10, 385, 620, 95};
    S.bannerRect = stdRect{0, 10, 640, 40};
    S.bStarted = 1;
}

void qxCutscene_Shutdown()
{
    if (S.subtitleFont)
        stdFont_Free(S.subtitleFont);
    S.subtitleFont = nullptr;
    S.bStarted = 0;
}

// Returns 0 if a cutscene is already open or the video fails to open. The cursor is hidden before
// the video opens and shown again if it fails.
int qxCutscene_Open(const char* path)
{
    if (S.bOpen)
        return 0;
    S.bPaused = 0;
    S.shownId = 0;
    stdInput_ShowCursor(0);
    stdDisplayDeviceCaps device;
    stdVideoMode mode;
    qxVideo_WantedDisplay(&device, &mode);
    const stdRect dest{0, 25, 640, 350};
    if (!qxVideo_Open(path, QXVIDEO_KIND_VIDEO, &device, &mode, &dest)) {
        stdInput_ShowCursor(1);
        return 0;
    }
    stdWinApp_SetDisplayMode(!qxMain_devOptions.windowGUI, 640, 480);
    stdWinApp_AddMsgHandler(qxCutscene_KeyHandler);
    S.bOpen = 1;
    return 1;
}

// Example: id 10123 gives "COG_70123", 20005 gives "COG_90005" and 30166 gives "COG_50166". Any
// quotient other than 1 or 2, 0 included, maps to 8. The remainder is below 10000, so the number
// always has five digits.
bool qxCutscene_SubtitleKey(int32_t id, char* key, int size)
{
    const uint32_t value = (uint32_t)id & 0x7FFFFFFFu;
    if (!value)
        return false;
    const uint32_t q = value / 10000;
    const uint32_t r = value % 10000;
    uint32_t c = q == 1 ? 7 : q == 2 ? 9 : 8;
    if (c == 8 && (r == 166 || r == 148))
        c = 5;
    snprintf(key, (size_t)size, "COG_%05u", c * 10000 + r);
    return true;
}

namespace {

void qxCutscene_FlipWindowed()
{
    if (qxMain_devOptions.windowGUI)
        stdDisplay_Flip();
}

// A subtitle or the banner drawn onto the front page shows at once.
void qxCutscene_ShowDrawn()
{
    if (!qxMain_devOptions.windowGUI)
        qxVideo_ShowFront();
}

void qxCutscene_ShowSubtitle(int32_t id)
{
    // The rectangle is cleared before any early return, so id 0, a missing font or a missing
    // string still erases the previous subtitle.
    stdDisplay_VBufferFillSync(&stdDisplay_frontBuffer, 0, &S.subtitleRect);
    char key[32];
    if (!S.subtitleFont || !qxCutscene_SubtitleKey(id, key, sizeof key))
        return;
    const char16_t* text = qxStrings_Get(key);
    if (!text)
        return;
    // A leading '|' marks a line that is always shown, without the marker. Other lines appear only
    // with full subtitles on.
    if (text[0] == u'|')
        text++;
    else if (!qxMain_playerOptions.fullsubtitles)
        return;
    stdFont_DrawAligned(&stdDisplay_frontBuffer, S.subtitleFont, S.subtitleRect.y, &S.subtitleRect,
                        STDFONT_ALIGN_HCENTER, text, STDVBUFFER_COPY_KEYED);
}

} // namespace

// Returns 1 when nothing is open or the video has just ended and been closed. Returns 0 while it
// plays, is paused or the window is in the background; those last two skip the step entirely.
int qxCutscene_Tick()
{
    if (!S.bOpen)
        return 1;
    if (S.bPaused || !stdWinApp_state.foreground)
        return 0;
    if (qxVideo_Step()) {
        qxCutscene_Close();
        return 1;
    }
    const int32_t id = qxVideo_state.subtitleId;
    // The subtitle area is redrawn only when the id changes, not every frame.
    if (id != S.shownId) {
        qxCutscene_ShowSubtitle(id);
        S.shownId = id;
        qxCutscene_ShowDrawn();
    }
    qxCutscene_FlipWindowed();
    return 0;
}

// Returns 0 when nothing is open. The handler is removed before the video closes.
int qxCutscene_Close()
{
    if (!S.bOpen)
        return 0;
    stdWinApp_RemoveMsgHandler(qxCutscene_KeyHandler);
    qxVideo_Close();
    S.bOpen = 0;
    stdInput_ShowCursor(1);
    return 1;
}

namespace {

void qxCutscene_DrawBanner()
{
    stdDisplay_VBufferFillSync(&stdDisplay_frontBuffer, 0, &S.bannerRect);
    if (S.bPaused && S.subtitleFont) {
        const stdRect& b = S.bannerRect;
        stdFont_DrawCentered(&stdDisplay_frontBuffer, S.subtitleFont, b.x, b.y, b.width, b.height,
                             STDFONT_ALIGN_HCENTER | STDFONT_ALIGN_VCENTER, qxStrings_Get("GUI_PAUSED"),
                             STDVBUFFER_COPY_KEYED);
    }
}

} // namespace

// Draws the banner ("paused" text or blank), puts it on screen at once and flips in windowed mode.
void qxCutscene_Refresh()
{
    qxCutscene_DrawBanner();
    qxCutscene_ShowDrawn();
    qxCutscene_FlipWindowed();
}

// Escape closes the cutscene and reports the key as handled. Space toggles the pause in both the
// state and the video, then redraws the banner. Setting the cursor is claimed with result 1.
int qxCutscene_KeyHandler(platHwnd, uint32_t message, uintptr_t wParam, intptr_t, platLResult* result)
{
    switch (message) {
    case QXWIN_MSG_CLOSE:
        qxVideo_Close();
        return 0;
    case QXWIN_MSG_SETCURSOR:
        if (result)
            *result = 1;
        return 1;
    case QXWIN_MSG_CHAR:
        if (wParam == QXWIN_VK_ESCAPE) {
            qxCutscene_Close();
            return 1;
        }
        if (wParam == ' ') {
            S.bPaused = !S.bPaused;
            qxVideo_Pause(S.bPaused);
            qxCutscene_Refresh();
        }
        return 0;
    default: return 0;
    }
}
