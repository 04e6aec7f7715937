/*
 * Drives two single-player screens: the objectives log and the level-end tally. Both read numbers
 * a script stored in bins. Goal texts are looked up from strings keyed off a bin number and drawn
 * by a custom element that puts a check mark beside each goal; the secrets line is formatted the
 * same way for both screens. Menu runs, bin reads, the yes/no dialog and the side balance all go
 * through qxGUIObjectives_calls, a replaceable copy of the defaults. Each Startup builds its menu
 * before its Show runs it; the tally loads its star bitmap once and Shutdown frees it.
 */
#include "Gui/qxGUIObjectives.h"

#include "General/stdUtil.h"
#include "Gameplay/drevPlayer.h"
#include "Gui/qxGUI.h"
#include "Gui/qxGUIKeys.h"
#include "Gui/qxGUIDialog.h"
#include "Main/qxPlayer.h"
#include "Main/qxStrings.h"

#include <cmath>

stdMenuRec qxGUIObjectives_menu;
// Goal texts for the current Show, null where there is none; filled by FindGoals and read by
// DrawGoals.
const char16_t* qxGUIObjectives_apGoals[QXGUIOBJ_NUM_GOALS];
static char16_t qxGUIObjectives_aSecrets[QXGUIOBJ_SECRETS_CHARS];

// Every element built this way is visible; draw holds its custom painter or null.
#define QXGUIOBJ_EL(type, id, font, text, value, x, y, w, h, draw) \
    {type, id, font, {text}, value, x, y, w, h, 1, 0, nullptr, draw, nullptr, nullptr, {}, 0}
#define QXGUIOBJ_END {STDMENU_END, 0, 0, {nullptr}, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, {}, 0}

// The null texts are set at run time through the QXGUIOBJ_EL_ indices.
stdMenuElement qxGUIObjectives_aElements[] = {
    QXGUIOBJ_EL(STDMENU_LABEL, 0, 11, u"GUI_OBJECTIVES", 0, 50, 50, 500, 20, nullptr),
    QXGUIOBJ_EL(STDMENU_LABEL, 0, 9, nullptr, 0, 50, 80, 500, 20, nullptr),
    QXGUIOBJ_EL(STDMENU_CUSTOM, 0, 8, nullptr, 0, 40, 110, 520, 290, qxGUIObjectives_DrawGoals),
    QXGUIOBJ_EL(STDMENU_LABEL, 0, 8, nullptr, 0, 40, 400, 520, 20, nullptr),
    QXGUIOBJ_EL(STDMENU_PICTURE_BUTTON, 1, 0, nullptr, 20, -1, -1, -1, -1, nullptr),
    QXGUIOBJ_END,
};
static qxGUIKeys<5> qxGUIObjectives_keys = qxGUIKeys_Of<5>(qxGUIObjectives_aElements);

namespace {

float qxGUIObjectives_SideBalance() { return qxPlayer_CalcSideBalance(0); }

} // namespace

// qxGUIObjectives_calls starts as a copy of these, and every bin read, menu run and confirmation
// in both screens goes through that copy.
const qxGUIObjectivesCalls qxGUIObjectives_defaultCalls = {
    .runMenu = stdMenu_Run,
    .getBin = drevPlayer_GetLocalBin,
    .yesNo = qxGUIDialog_YesNo,
    .sideBalance = qxGUIObjectives_SideBalance,
};
qxGUIObjectivesCalls qxGUIObjectives_calls = qxGUIObjectives_defaultCalls;

// Bins hold floats a script set: whole numbers, truncated, and no
// conversion that is undefined for huge or missing values.
int qxGUIObjectives_Whole(float value)
{
    // Examples: NaN or infinity gives 0, 3.9 gives 3 and -3.9 gives -3, as the cast truncates
    // toward zero. The literal 2147483647.0f rounds to 2^31, so the first clamp also catches that
    // value, whose cast would overflow.
    if (!std::isfinite(value))
        return 0;
    if (value >= 2147483647.0f)
        return 2147483647;
    if (value <= -2147483648.0f)
        return -2147483647 - 1;
    return (int)value;
}

namespace {

int qxGUIObjectives_BinWhole(int bin) { return qxGUIObjectives_Whole(qxGUIObjectives_calls.getBin(bin)); }

} // namespace

int qxGUIObjectives_Startup()
{
    qxGUIKeys_Restore(&qxGUIObjectives_keys, qxGUIObjectives_aElements);
    qxGUI_MenuDefaults(&qxGUIObjectives_menu, qxGUIObjectives_aElements, -1);
    qxGUI_InitMenu(&qxGUIObjectives_menu, qxGUI_aBitmaps[QXGUI_BM_FIELDLOG]);
    return 1;
}

void qxGUIObjectives_Shutdown() {}

void qxGUIObjectives_FormatSecrets(char16_t* out, size_t outSize)
{
    // The no-secrets branch tests the raw float total, not the truncated one. Example: 2 found of
    // 5 prints the found label, then 2/5.
    const int secrets = qxGUIObjectives_BinWhole(QXGUIOBJ_BIN_SECRETS);
    if (qxGUIObjectives_calls.getBin(QXGUIOBJ_BIN_SECRETS) <= 0.0f) {
        stdWFormat_Format(out, outSize, u"%ls %ls",
                          {qxStrings_Get("GUI_SECRETS_FOUND"), qxStrings_Get("GUI_NO_SECRETS")});
        return;
    }
    stdWFormat_Format(out, outSize, u"%ls %d/%d",
                      {qxStrings_Get("GUI_SECRETS_FOUND"), qxGUIObjectives_BinWhole(QXGUIOBJ_BIN_SECRETS_FOUND),
                       secrets});
}

namespace {

void qxGUIObjectives_FindGoals()
{
    for (auto& goal : qxGUIObjectives_apGoals)
        goal = nullptr;
    const int first = qxGUIObjectives_BinWhole(QXGUIOBJ_BIN_FIRST_GOAL);
    // A first goal of 0 means no goals, and every slot stays null.
    if (first == 0)
        return;
    for (int i = 0; i < QXGUIOBJ_NUM_GOALS; i++) {
        char key[32];
        // The unsigned sum keeps a first number near the int limit from overflowing. Example:
        // first 120 looks up GOAL_00120, then GOAL_00121 and on.
        stdUtil_Format(key, sizeof key, "GOAL_%05d", (int)((unsigned)first + (unsigned)i));
        qxGUIObjectives_apGoals[i] = qxStrings_Find(key);
    }
}

} // namespace

int qxGUIObjectives_Show()
{
    // Goals and secrets are rebuilt on every Show, so bin changes since the last one appear.
    qxGUIObjectives_FindGoals();
    qxGUIObjectives_FormatSecrets(qxGUIObjectives_aSecrets, QXGUIOBJ_SECRETS_CHARS);
    qxGUIObjectives_aElements[QXGUIOBJ_EL_SECRETS].text = qxGUIObjectives_aSecrets;
    qxGUIObjectives_aElements[QXGUIOBJ_EL_TITLE].text = qxGUI_GetLevelTitle();
    // OK is the screen's only way out: Return and Escape take it too.
    stdMenu_SetEnterElement(&qxGUIObjectives_menu, &qxGUIObjectives_aElements[QXGUIOBJ_EL_OK]);
    stdMenu_SetEscapeElement(&qxGUIObjectives_menu, &qxGUIObjectives_aElements[QXGUIOBJ_EL_OK]);
    return qxGUIObjectives_calls.runMenu(&qxGUIObjectives_menu);
}

namespace {

int qxGUIObjectives_FrameHeight(const tVBuffer* frame) { return frame ? (int)frame->format.height : 0; }

} // namespace

void qxGUIObjectives_DrawGoals(stdMenuElement* element, stdMenuRec* menu, tVBuffer* surface, int erase)
{
    if (!surface)
        return;
    const stdRect whole = stdMenu_ElementRect(element);
    if (erase)
        stdMenu_RestoreBackground(menu, &whole);
    stdFontRec* normal = stdMenu_GetFont(menu, QXGUI_FONT_FL0);
    stdFontRec* alternate = stdMenu_GetFont(menu, 10);
    stdFontRec* own = stdMenu_GetFont(menu, element->font);
    // The gap between goals is the element's own font height.
    const int gap = stdMenu_FontHeight(own);
    const char16_t* firstText = nullptr;
    for (const char16_t* goal : qxGUIObjectives_apGoals)
        if (goal && !firstText)
            firstText = goal;
    // Every row's rectangle uses the height of the first non-null goal in the normal font,
    // measured 30 pixels in from the left, leaving room for the check mark.
    const stdRect narrow {element->x + 30, element->y, element->width - 30, element->height};
    const int height = normal && firstText ? stdFont_TextHeight(normal, firstText, &narrow) : 0;
    const stdBitmap* check = stdMenu_GetBitmap(menu, QXGUI_BM_OBJECTIVESCHECK);
    int top = element->y;
    int drawn = 0;
    for (int i = 0; i < QXGUIOBJ_NUM_GOALS; i++) {
        // Each goal has its own flags bin; it is drawn only when its shown flag is set and its
        // text exists, and a hidden goal leaves no gap.
        const int flags = qxGUIObjectives_BinWhole(QXGUIOBJ_BIN_GOAL_FLAGS + i);
        const char16_t* text = qxGUIObjectives_apGoals[i];
        if (!(flags & QXGUIOBJ_GOAL_SHOWN) || !text)
            continue;
        stdFontRec* font = (flags & QXGUIOBJ_GOAL_ALTERNATE) ? alternate : normal;
        const stdRect rect {element->x + 30, top, element->width - 30, height + gap};
        int textHeight = 0;
        if (font) {
            stdFont_DrawAligned(surface, font, top, &rect, STDFONT_ALIGN_HCENTER, text, 0);
            textHeight = stdFont_TextHeight(font, text, &rect);
        }
        // Frame 1 marks a done goal and frame 0 an open one, centred on the text. Example: text 20
        // high and a frame 16 high put the frame 2 pixels below top.
        tVBuffer* frame = stdMenu_BitmapFrame(check, (flags & QXGUIOBJ_GOAL_DONE) ? 1 : 0);
        if (frame)
            stdDisplay_VBufferCopy(surface, frame, element->x, top + (textHeight - qxGUIObjectives_FrameHeight(frame)) / 2,
                                   nullptr, STDVBUFFER_COPY_KEYED);
        top += textHeight + gap;
        drawn++;
    }
    // The placeholder appears only when no goal was drawn.
    if (drawn == 0 && own)
        stdFont_Draw(surface, own, element->x + 30, element->y, element->width, qxStrings_Get("GUI_NO_OBJECTIVES"), 0);
}

// ---- Tally ------------------------------------------------------------------------

stdMenuRec qxGUITally_menu;
// Null means no stars are drawn.
stdBitmap* qxGUITally_pStar;
static char16_t qxGUITally_aSecrets[QXGUITALLY_SECRETS_CHARS];

#define QXGUITALLY_LABEL(text, y) \
    QXGUIOBJ_EL(STDMENU_LABEL, 0, QXGUI_FONT_MED0, text, STDMENU_ALIGN_HCENTER, 0, y, 640, 40, nullptr)

stdMenuElement qxGUITally_aElements[] = {
    QXGUITALLY_LABEL(nullptr, 20),
    QXGUITALLY_LABEL(nullptr, 60),
    QXGUITALLY_LABEL(nullptr, 120),
    QXGUITALLY_LABEL(u"GUI_STARS_EARNED", 180),
    QXGUIOBJ_EL(STDMENU_CUSTOM, 0, QXGUI_FONT_MED0, nullptr, STDMENU_ALIGN_HCENTER, 0, 220, 640, 40,
                qxGUITally_DrawStars),
    QXGUIOBJ_EL(STDMENU_TEXT_BUTTON, -1, QXGUI_FONT_MED0, u"GUI_QUIT", STDMENU_ALIGN_HCENTER, 0, 420, 150, 40,
                nullptr),
    QXGUIOBJ_EL(STDMENU_TEXT_BUTTON, 1, QXGUI_FONT_MED0, u"GUI_OK", STDMENU_ALIGN_HCENTER, 490, 420, 150, 40,
                nullptr),
    QXGUIOBJ_END,
};
static qxGUIKeys<7> qxGUITally_keys = qxGUIKeys_Of<7>(qxGUITally_aElements);

int qxGUITally_Startup()
{
    // A repeated Startup keeps the bitmap already loaded.
    if (!qxGUITally_pStar) {
        qxGUITally_pStar = stdBitmap_Load("ui\\bm\\oneStar.bm", 0, 0);
        if (!qxGUITally_pStar)
            STD_WARNING("ui\\bm\\oneStar.bm could not be loaded: no stars are drawn");
    }
    qxGUIKeys_Restore(&qxGUITally_keys, qxGUITally_aElements);
    qxGUI_MenuDefaults(&qxGUITally_menu, qxGUITally_aElements, -1);
    qxGUI_InitMenu(&qxGUITally_menu, qxGUI_aBitmaps[QXGUI_BM_TALLY]);
    return 1;
}

void qxGUITally_Shutdown()
{
    if (qxGUITally_pStar)
        stdBitmap_Free(qxGUITally_pStar);
    // Nulling lets a later Startup load it again.
    qxGUITally_pStar = nullptr;
}

// Example: rank 3.7 and balance -0.2 give RANK_3_D. Ranks below 0 become 0, ranks above
// QXGUITALLY_MAX_RANK become that maximum, and a balance of 0 counts as L.
void qxGUITally_RankKey(char* out, size_t outSize, float rank, float balance)
{
    int r = qxGUIObjectives_Whole(rank);
    r = r < 0 ? 0 : (r > QXGUITALLY_MAX_RANK ? QXGUITALLY_MAX_RANK : r);
    stdUtil_Format(out, outSize, "RANK_%d_%c", r, balance >= 0.0f ? 'L' : 'D');
}

int qxGUITally_Show()
{
    const stdBitmap* back = qxGUI_aBitmaps[QXGUI_BM_TALLY];
    qxGUI_EnterMenuMode(back ? back->palette : nullptr);
    stdMenu_SetEnterElement(&qxGUITally_menu, &qxGUITally_aElements[QXGUITALLY_EL_OK]);
    stdMenu_SetEscapeElement(&qxGUITally_menu, &qxGUITally_aElements[QXGUITALLY_EL_QUIT]);
    qxGUITally_aElements[QXGUITALLY_EL_NAME].text = qxGUI_aPlayerName;
    char key[32];
    qxGUITally_RankKey(key, sizeof key, qxGUIObjectives_calls.getBin(QXGUITALLY_BIN_RANK),
                       qxGUIObjectives_calls.sideBalance());
    qxGUITally_aElements[QXGUITALLY_EL_RANK].text = qxStrings_Get(key);
    qxGUIObjectives_FormatSecrets(qxGUITally_aSecrets, QXGUITALLY_SECRETS_CHARS);
    qxGUITally_aElements[QXGUITALLY_EL_SECRETS].text = qxGUITally_aSecrets;
    int result;
    // A confirmed Cancel, or one declined while the program is quitting, returns the Cancel
    // result; any other result reruns the menu unless it is OK or the program is quitting.
    for (;;) {
        result = qxGUIObjectives_calls.runMenu(&qxGUITally_menu);
        if (result == STDMENU_RESULT_CANCEL) {
            if (qxGUIObjectives_calls.yesNo(qxGUI_Localise(u"GUI_ABORT_GAME"), qxGUI_Localise(u"GUI_CONFIRM_ABORTCD")))
                break;
            if (qxGUI_IsQuitting())
                break;
            continue;
        }
        if (result == STDMENU_RESULT_OK || qxGUI_IsQuitting())
            break;
    }
    qxGUI_LeaveMenuMode();
    // The menu's raw result, not 1 or -1 as the score pages return.
    return result;
}

void qxGUITally_DrawStars(stdMenuElement* element, stdMenuRec* menu, tVBuffer* surface, int erase)
{
    if (!surface)
        return;
    const stdRect whole = stdMenu_ElementRect(element);
    if (erase)
        stdMenu_RestoreBackground(menu, &whole);
    const int n = qxGUIObjectives_BinWhole(QXGUITALLY_BIN_STARS);
    tVBuffer* star = stdMenu_BitmapFrame(qxGUITally_pStar, 0);
    // Zero or negative counts, or a missing bitmap, draw nothing.
    if (n <= 0 || !star)
        return;
    const int width = (int)star->format.width;
    if (width <= 0)
        return;
    // A script may set any number: only the stars that fit the row are drawn.
    const int shown = n < element->width / width ? n : element->width / width;
    // Example: a 640-wide element fits 16 stars 40 wide; 3 stars start 260 pixels in, centred.
    const int left = element->x + (element->width - shown * width) / 2;
    for (int i = 0; i < shown; i++)
        stdDisplay_VBufferCopy(surface, star, left + i * width, element->y, nullptr, STDVBUFFER_COPY_KEYED);
}
