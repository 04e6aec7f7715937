/*
 * Builds and runs the powers screen on top of the player's inventory bins, which it reads and
 * writes only through qxGUIForce_calls. Startup loads the power bitmaps and ties the four choose
 * labels to qxGUIForce_aChoose. Show moves earned stars into the spendable pool, calls Refresh,
 * and snapshots the stars and every power level into qxGUIForce_state before it runs the menu. A
 * power click either buys a level with stars or resets the power to its base with a refund, and
 * Reset restores the snapshot; each change calls Refresh and redraws. DrawStars paints each
 * power's level as star frames over the menu.
 */
#include "Gui/qxGUIForce.h"

#include "General/stdUtil.h"
#include "Gameplay/drevPlayer.h"
#include "Gui/qxGUI.h"
#include "Gui/qxGUIKeys.h"
#include "Gui/qxGUIDialog.h"
#include "Main/qxPlayer.h"
#include "Main/qxStrings.h"
#include "Main/qxWin.h"

#include <cmath>

const char* const qxGUIForce_aBitmapNames[QXGUIFORCE_NUM_BITMAPS] = {
    "foAbsorb.bm",  "foBlinding.bm",   "foChainLight.bm", "foDeadlySight.bm", "foDefense.bm",
    "foDestruct.bm", "foFarSight.bm",  "foGrip.bm",       "foHealth.bm",      "foJump.bm",
    "foPersuasion.bm", "foProjection.bm", "foProtection.bm", "foPull.bm",    "foPush.bm",
    "foBladeThrow.bm", "foSeeing.bm",  "foSpeed.bm",      "foStars.bm",
};
stdBitmap* qxGUIForce_aBitmaps[QXGUIFORCE_NUM_BITMAPS];

// Four columns of power bins, padded with -1, which every loop over a column skips. OwnsGroup
// reads them for the Defense rule, and Refresh counts the offered bins in each column.
const int qxGUIForce_aGroups[QXGUIFORCE_NUM_GROUPS][QXGUIFORCE_GROUP_SIZE] = {
    {21, 36, 23, 22, 38}, {24, 37, 31, 35, -1}, {26, 25, 27, 39, -1}, {28, 33, 34, 29, -1}};
// For each rank 0..8, how many powers of each column the choose label offers; Refresh shows the
// smaller of this limit and the number offered. Example: at rank 3 with all five column-0 powers
// offered, column 0 reads "choose 3" and columns 2 and 3 stay empty.
const int qxGUIForce_aGroupLimits[QXGUIFORCE_MAX_RANK + 1][QXGUIFORCE_NUM_GROUPS] = {
    {0, 0, 0, 0}, {2, 0, 0, 0}, {2, 1, 0, 0}, {3, 1, 0, 0}, {4, 1, 0, 0},
    {4, 2, 1, 0}, {4, 2, 2, 0}, {4, 2, 2, 1}, {4, 2, 2, 2}};
// Level 4 has no prerequisite.
const int qxGUIForce_aDefensePrereq[QXGUIFORCE_MAX_LEVEL] = {3, 2, 1, 0};

stdMenuRec qxGUIForce_menu;
char16_t qxGUIForce_aChoose[QXGUIFORCE_NUM_GROUPS][QXGUIFORCE_CHOOSE_CHARS];
qxGUIForceState qxGUIForce_state;
// Holds a copy of the shown name, so element 1 points at storage this file owns rather than at the
// caller's string.
static char16_t qxGUIForce_aName[QXGUI_NAME_CHARS * 2];
static const char16_t* qxGUIForce_pTitle;

#define QXGUIFORCE_EL(type, id, font, text, value, x, y, w, h, hint, draw, click) \
    {type, id, font, {text}, value, x, y, w, h, 1, 0, hint, draw, click, nullptr, {}, 0}
#define QXGUIFORCE_LABEL(x, y, w, h) \
    QXGUIFORCE_EL(STDMENU_LABEL, 0, QXGUI_FONT_MED0, nullptr, STDMENU_ALIGN_HCENTER, x, y, w, h, nullptr, nullptr, nullptr)
#define QXGUIFORCE_POWER(bin, bitmap, x, y, hint) \
    QXGUIFORCE_EL(STDMENU_PICTURE_BUTTON, bin, 0, nullptr, bitmap, x, y, -1, -1, hint, nullptr, qxGUIForce_PowerClick)
#define QXGUIFORCE_BUTTON(id, text, x, y, w, h, click)                                                                \
    QXGUIFORCE_EL(STDMENU_TEXT_BUTTON, id, QXGUI_FONT_MED0, text, STDMENU_ALIGN_HCENTER | STDMENU_ALIGN_VCENTER, x, y, \
                  w, h, nullptr, nullptr, click)

// Elements 3-20 are the powers, grouped by column with Defense last, and 21-24 are the choose
// labels, followed by OK, Reset, Quit and the stars painter. The *_EL constants and every loop
// over QXGUIFORCE_NUM_POWERS rely on this order.
stdMenuElement qxGUIForce_aElements[] = {
    QXGUIFORCE_LABEL(160, 350, 320, 30),
    QXGUIFORCE_LABEL(10, 15, 620, 30),
    QXGUIFORCE_LABEL(10, 46, 620, 30),
    QXGUIFORCE_POWER(21, 9, 146, 120, u"GUI_HINT_JUMP"),
    QXGUIFORCE_POWER(36, 11, 146, 150, u"GUI_HINT_PROJECTION"),
    QXGUIFORCE_POWER(23, 16, 146, 180, u"GUI_HINT_SEEING"),
    QXGUIFORCE_POWER(22, 17, 146, 210, u"GUI_HINT_SPEED"),
    QXGUIFORCE_POWER(38, 14, 146, 240, u"GUI_HINT_PUSH"),
    QXGUIFORCE_POWER(24, 13, 296, 120, u"GUI_HINT_PULL"),
    QXGUIFORCE_POWER(37, 15, 296, 150, u"GUI_HINT_BLADETHROW"),
    QXGUIFORCE_POWER(31, 7, 296, 180, u"GUI_HINT_GRIP"),
    QXGUIFORCE_POWER(35, 6, 296, 210, u"GUI_HINT_FARSIGHT"),
    QXGUIFORCE_POWER(26, 10, 446, 120, u"GUI_HINT_PERSUASION"),
    QXGUIFORCE_POWER(25, 8, 446, 150, u"GUI_HINT_HEALING"),
    QXGUIFORCE_POWER(27, 1, 446, 180, u"GUI_HINT_BLINDING"),
    QXGUIFORCE_POWER(39, 2, 446, 210, u"GUI_HINT_CHAINLIGHT"),
    QXGUIFORCE_POWER(28, 0, 596, 120, u"GUI_HINT_ABSORB"),
    QXGUIFORCE_POWER(33, 5, 596, 150, u"GUI_HINT_DESTRUCTION"),
    QXGUIFORCE_POWER(29, 12, 596, 180, u"GUI_HINT_PROTECTION"),
    QXGUIFORCE_POWER(34, 3, 596, 210, u"GUI_HINT_DEADLYSIGHT"),
    QXGUIFORCE_POWER(19, 4, 308, 300, u"GUI_HINT_DEFENSE"),
    QXGUIFORCE_LABEL(20, 90, 150, 30),
    QXGUIFORCE_LABEL(170, 90, 150, 30),
    QXGUIFORCE_LABEL(320, 90, 150, 30),
    QXGUIFORCE_LABEL(470, 90, 150, 30),
    QXGUIFORCE_BUTTON(1, u"GUI_OK", 550, 440, 80, 40, nullptr),
    QXGUIFORCE_BUTTON(0, u"GUI_RESET", 270, 440, 100, 30, qxGUIForce_ResetClick),
    QXGUIFORCE_BUTTON(12345, u"GUI_QUIT", 0, 440, 100, 40, nullptr),
    QXGUIFORCE_EL(STDMENU_CUSTOM, 0, QXGUI_FONT_MED0, nullptr, 0, 0, 390, 640, 30, nullptr, qxGUIForce_DrawStars,
                  nullptr),
    {STDMENU_END, 0, 0, {nullptr}, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, {}, 0},
};
// 29 is the number of elements before the END entry.
static qxGUIKeys<29> qxGUIForce_keys = qxGUIKeys_Of<29>(qxGUIForce_aElements);

namespace {

int qxGUIForce_IsOffered(int bin)
{
    // 0 without a local player or for a bin outside the inventory; otherwise the bin's
    // QXGUIFORCE_OFFERED flag decides.
    return drevPlayer_pLocal && bin >= 0 && bin < DREVINVENTORY_NUM_BINS &&
           (drevPlayer_pLocal->aBins[bin].flags & QXGUIFORCE_OFFERED) != 0;
}
int qxGUIForce_Personality() { return qxPlayer_character.personality; }
int qxGUIForce_DefenseBase() { return qxGUIForce_Level(qxPlayer_aPersonality[100 + QXGUIFORCE_BIN_DEFENSE]); }

} // namespace

const qxGUIForceCalls qxGUIForce_defaultCalls = {
    .runMenu = stdMenu_Run,
    .yesNo = qxGUIDialog_YesNo,
    .getBin = drevPlayer_GetLocalBin,
    .setBin = drevPlayer_SetLocalBin,
    .isOffered = qxGUIForce_IsOffered,
    .syncPowers = qxPlayer_SyncForcePowers,
    .personality = qxGUIForce_Personality,
    .defenseBase = qxGUIForce_DefenseBase,
};
qxGUIForceCalls qxGUIForce_calls = qxGUIForce_defaultCalls;

namespace {

stdMenuElement* El(int index) { return &qxGUIForce_aElements[index]; }
float Bin(int bin) { return qxGUIForce_calls.getBin(bin); }
void SetBin(int bin, float value) { qxGUIForce_calls.setBin(bin, value); }

} // namespace

int qxGUIForce_Level(float value)
{
    // NaN, infinities and values up to 0 give 0, values of 4 and above give 4, and the rest are
    // truncated: 2.7 gives 2.
    if (!std::isfinite(value) || value <= 0.0f)
        return 0;
    return value >= (float)QXGUIFORCE_MAX_LEVEL ? QXGUIFORCE_MAX_LEVEL : (int)value;
}

namespace {

int qxGUIForce_Rank()
{
    // Clamped the same way to 0..8, so the result can index qxGUIForce_aGroupLimits directly.
    const float rank = Bin(QXGUIFORCE_BIN_RANK);
    if (!std::isfinite(rank) || rank <= 0.0f)
        return 0;
    return rank >= (float)QXGUIFORCE_MAX_RANK ? QXGUIFORCE_MAX_RANK : (int)rank;
}

} // namespace

int qxGUIForce_Startup()
{
    for (int i = 0; i < QXGUIFORCE_NUM_BITMAPS; i++) {
        char path[128];
        // For example "foJump.bm" becomes ui\bm\foJump.bm; a file that does not load is a fatal
        // error.
        stdUtil_Format(path, sizeof path, "ui\\bm\\%s", qxGUIForce_aBitmapNames[i]);
        qxGUIForce_aBitmaps[i] = stdBitmap_Load(path, 0, 0);
        if (!qxGUIForce_aBitmaps[i])
            qxWin_FatalError("ERR_CANNOT_LOAD_FILE %s", {path});
    }
    qxGUIKeys_Restore(&qxGUIForce_keys, qxGUIForce_aElements);
    qxGUI_MenuDefaults(&qxGUIForce_menu, qxGUIForce_aElements, 0);
    qxGUIForce_menu.caretColor = 225;
    qxGUIForce_menu.frameColor = 255;
    // Picture buttons use their value as an index into this array, so Jump's value 9 selects
    // foJump.bm.
    qxGUIForce_menu.bitmaps = qxGUIForce_aBitmaps;
    qxGUI_InitMenu(&qxGUIForce_menu, qxGUI_aBitmaps[QXGUI_BM_FORCE]);
    // The choose labels show the qxGUIForce_aChoose rows, which Refresh rewrites in place.
    for (int i = 0; i < QXGUIFORCE_NUM_GROUPS; i++)
        El(QXGUIFORCE_CHOOSE_EL + i)->text = qxGUIForce_aChoose[i];
    return 1;
}

void qxGUIForce_Shutdown()
{
    for (stdBitmap*& bitmap : qxGUIForce_aBitmaps) {
        if (bitmap)
            stdBitmap_Free(bitmap);
        // Nulled so that a second Shutdown frees nothing twice.
        bitmap = nullptr;
    }
}

namespace {

bool qxGUIForce_PersonalityMode()
{
    // Character mode with any personality other than 1. In this mode the screen shows only the
    // powers already owned and keeps no stars.
    return qxGUIForce_state.characterMode && qxGUIForce_calls.personality() != 1;
}

} // namespace

void qxGUIForce_Refresh()
{
    const int rank = qxGUIForce_Rank();
    // Stars handed back by syncPowers join the pool before anything is counted.
    const int given = qxGUIForce_calls.syncPowers(rank, qxGUIForce_state.characterMode);
    if (given)
        SetBin(QXGUIFORCE_BIN_STARS, Bin(QXGUIFORCE_BIN_STARS) + (float)given);
    // The loop below also sets Defense from isOffered, but the last line of Refresh replaces that
    // value: character mode keeps the visibility Defense had on entry, and level mode hides it.
    const int defenseVisible = El(QXGUIFORCE_DEFENSE_EL)->visible;
    for (int i = 0; i < QXGUIFORCE_NUM_POWERS; i++) {
        stdMenuElement* e = El(QXGUIFORCE_FIRST_POWER_EL + i);
        e->visible = qxGUIForce_calls.isOffered(e->id) != 0;
    }
    for (int g = 0; g < QXGUIFORCE_NUM_GROUPS; g++) {
        int offered = 0;
        for (int bin : qxGUIForce_aGroups[g])
            if (bin >= 0 && qxGUIForce_calls.isOffered(bin))
                offered++;
        const int limit = qxGUIForce_aGroupLimits[rank][g];
        // n is the smaller of offered and limit; when n is 0 the label stays empty.
        const int n = offered < limit ? offered : limit;
        qxGUIForce_aChoose[g][0] = 0;
        if (n)
            qxGUI_FormatKey(qxGUIForce_aChoose[g], QXGUIFORCE_CHOOSE_CHARS, "GUI_CHOOSE_N", {n});
    }
    // Personality mode zeroes the pool, shows only powers with a level above 0, and blanks every
    // choose label.
    if (qxGUIForce_PersonalityMode()) {
        SetBin(QXGUIFORCE_BIN_STARS, 0.0f);
        for (int i = 0; i < QXGUIFORCE_NUM_POWERS; i++) {
            stdMenuElement* e = El(QXGUIFORCE_FIRST_POWER_EL + i);
            e->visible = Bin(e->id) > 0.0f;
        }
        for (auto& line : qxGUIForce_aChoose)
            line[0] = 0;
    }
    El(QXGUIFORCE_DEFENSE_EL)->visible = qxGUIForce_state.characterMode ? defenseVisible : 0;
}

namespace {

bool qxGUIForce_OwnsGroup(int group)
{
    for (int bin : qxGUIForce_aGroups[group])
        if (bin >= 0 && Bin(bin) > 0.0f)
            return true;
    return false;
}

int qxGUIForce_Base(const stdMenuElement* element)
{
    if (qxGUIForce_state.characterMode)
        return element->id == QXGUIFORCE_BIN_DEFENSE ? qxGUIForce_calls.defenseBase() : 0;
    // The pointer distance from the first power element is the same index that Show used to fill
    // aLevelsAtOpen.
    const int index = (int)(element - El(QXGUIFORCE_FIRST_POWER_EL));
    return qxGUIForce_Level(qxGUIForce_state.aLevelsAtOpen[index]);
}

} // namespace

int qxGUIForce_PowerClick(stdMenuElement* element, stdMenuRec* menu, int, int, int)
{
    // When unranked, clicks change nothing, as when the screen is opened from a level.
    if (!qxGUIForce_state.ranked)
        return 0;
    const bool defense = element->id == QXGUIFORCE_BIN_DEFENSE;
    const int cost = defense ? 2 : 1;
    const float stars = Bin(QXGUIFORCE_BIN_STARS);
    const int level = qxGUIForce_Level(Bin(element->id));
    // Raising Defense is refused while the player owns any power in the column that aDefensePrereq
    // names for Defense's current level: at level 0 that is column 3, and at level 3 it is column
    // 0.
    if (defense && level < QXGUIFORCE_MAX_LEVEL && qxGUIForce_OwnsGroup(qxGUIForce_aDefensePrereq[level]))
        return 0;
    // With room to rise and enough stars, a click buys one level. Otherwise (at level 4, or short
    // of stars) the power falls back to its base and refunds the cost for each level above it.
    // Example: a power opened at 1 and raised to 3 with 0 stars left goes back to 1 and returns 2
    // stars; Defense at 4 over a base of 1 returns 6.
    if (level < QXGUIFORCE_MAX_LEVEL && stars >= (float)cost) {
        SetBin(element->id, (float)(level + 1));
        SetBin(QXGUIFORCE_BIN_STARS, stars - (float)cost);
    } else {
        const int base = qxGUIForce_Base(element);
        // Outside character mode a power already at its opening level stays as it is, so levels
        // held before the screen opened cannot be sold.
        if (!qxGUIForce_state.characterMode && level == base)
            return 0;
        SetBin(QXGUIFORCE_BIN_STARS, stars + (float)(cost * (level - base)));
        SetBin(element->id, (float)base);
    }
    qxGUIForce_Refresh();
    stdMenu_Redraw(menu);
    return 0;
}

int qxGUIForce_ResetClick(stdMenuElement*, stdMenuRec* menu, int, int, int)
{
    if (!qxGUIForce_state.ranked)
        return 0;
    // Puts back the stars and levels captured by Show, then recounts and redraws.
    SetBin(QXGUIFORCE_BIN_STARS, qxGUIForce_state.starsAtOpen);
    for (int i = 0; i < QXGUIFORCE_NUM_POWERS; i++)
        SetBin(El(QXGUIFORCE_FIRST_POWER_EL + i)->id, qxGUIForce_state.aLevelsAtOpen[i]);
    qxGUIForce_Refresh();
    stdMenu_Redraw(menu);
    return 0;
}

namespace {

void qxGUIForce_SetTitles(const char16_t* characterName)
{
    // A character name is used only in character mode; otherwise the player's name is shown.
    const char16_t* name = qxGUIForce_state.characterMode && characterName ? characterName : qxGUI_aPlayerName;
    stdWFormat_Format(qxGUIForce_aName, sizeof qxGUIForce_aName / sizeof qxGUIForce_aName[0], u"%ls", {name});
    El(1)->text = qxGUIForce_aName;
    char key[32];
    if (qxGUIForce_PersonalityMode())
        stdUtil_Format(key, sizeof key, "GUI_PERSONALITY%d", qxGUIForce_calls.personality());
    else
        stdUtil_Format(key, sizeof key, "RANK_%d_L", qxGUIForce_Rank());
    qxGUIForce_pTitle = qxStrings_Get(key);
    El(2)->text = qxGUIForce_pTitle;
}

} // namespace

int qxGUIForce_Show(int ranked, int characterMode, int, const char16_t* characterName, int* done, int quitAllowed)
{
    qxGUIForce_state.ranked = ranked;
    qxGUIForce_state.characterMode = characterMode;
    El(QXGUIFORCE_RESET_EL)->visible = ranked != 0;
    El(QXGUIFORCE_QUIT_EL)->visible = quitAllowed != 0;
    const stdBitmap* back = qxGUI_aBitmaps[QXGUI_BM_FORCE];
    qxGUI_EnterMenuMode(back ? back->palette : nullptr);
    qxGUIForce_SetTitles(characterName);
    // Earned stars move into the spendable pool and the earned bin is emptied, so they are counted
    // only once.
    SetBin(QXGUIFORCE_BIN_STARS, Bin(QXGUIFORCE_BIN_STARS) + Bin(QXGUIFORCE_BIN_EARNED));
    SetBin(QXGUIFORCE_BIN_EARNED, 0.0f);
    // Refresh runs before the snapshot, so stars handed back by syncPowers count as stars at open
    // and Reset does not take them away.
    qxGUIForce_Refresh();
    qxGUIForce_state.starsAtOpen = Bin(QXGUIFORCE_BIN_STARS);
    for (int i = 0; i < QXGUIFORCE_NUM_POWERS; i++)
        qxGUIForce_state.aLevelsAtOpen[i] = Bin(El(QXGUIFORCE_FIRST_POWER_EL + i)->id);
    int result;
    for (;;) {
        // Enter and Escape both press OK; they are set again on each pass.
        stdMenu_SetEnterElement(&qxGUIForce_menu, El(QXGUIFORCE_OK_EL));
        stdMenu_SetEscapeElement(&qxGUIForce_menu, El(QXGUIFORCE_OK_EL));
        const int r = qxGUIForce_calls.runMenu(&qxGUIForce_menu);
        if (r == STDMENU_RESULT_OK || r == STDMENU_RESULT_CANCEL) {
            result = 1;
            break;
        }
        // A list-choice result that the player confirms returns -1; a refusal runs the menu again.
        if (r == STDMENU_RESULT_LIST_CHOICE &&
            qxGUIForce_calls.yesNo(qxGUI_Localise(u"GUI_ABORT_GAME"), qxGUI_Localise(u"GUI_CONFIRM_ABORTCD"))) {
            result = -1;
            break;
        }
        if (qxGUI_IsQuitting()) {
            result = 1;
            break;
        }
    }
    // Character mode always leaves both the earned and the spendable bins at 0.
    if (characterMode) {
        SetBin(QXGUIFORCE_BIN_EARNED, 0.0f);
        SetBin(QXGUIFORCE_BIN_STARS, 0.0f);
    }
    qxGUI_LeaveMenuMode();
    if (done)
        *done = 1;
    return result;
}

namespace {

// A frame drawn keyed at (x, y), cut to at most w x h.
void qxGUIForce_CopyFrame(tVBuffer* surface, tVBuffer* frame, int x, int y, int w, int h)
{
    if (!frame)
        return;
    const int fw = (int)frame->format.width, fh = (int)frame->format.height;
    // Each side is the smaller of the limit and the frame's size, so the 1 << 16 that DrawStars
    // passes leaves the frame uncut.
    const stdRect source {0, 0, w < fw ? w : fw, h < fh ? h : fh};
    stdDisplay_VBufferCopy(surface, frame, x, y, &source, STDVBUFFER_COPY_KEYED);
}

} // namespace

void qxGUIForce_DrawStars(stdMenuElement* element, stdMenuRec* menu, tVBuffer* surface, int erase)
{
    if (!surface)
        return;
    const stdRect whole = stdMenu_ElementRect(element);
    if (erase)
        stdMenu_RestoreBackground(menu, &whole);
    if (stdFontRec* font = stdMenu_GetFont(menu, QXGUI_FONT_MED0))
        stdFont_DrawAligned(surface, font, element->y, &whole, STDFONT_ALIGN_HCENTER | STDFONT_ALIGN_VCENTER,
                            qxStrings_Get("GUI_NO_STARS"), 0);
    const stdBitmap* stars = qxGUIForce_aBitmaps[QXGUIFORCE_BM_STARS];
    for (int i = 0; i < QXGUIFORCE_NUM_POWERS; i++) {
        const stdMenuElement* e = El(QXGUIFORCE_FIRST_POWER_EL + i);
        const bool defense = e->id == QXGUIFORCE_BIN_DEFENSE;
        // Defense stars are drawn only in character mode.
        if (defense && !qxGUIForce_state.characterMode)
            continue;
        const int n = qxGUIForce_Level(Bin(e->id));
        // A hidden power gets frame 3 of its own bitmap, cut to the size of this stars element.
        if (!e->visible)
            qxGUIForce_CopyFrame(surface, stdMenu_BitmapFrame(stdMenu_GetBitmap(menu, e->value), 3), e->x, e->y,
                                 element->width, element->height);
        const tVBuffer* level = stdMenu_BitmapFrame(stars, n);
        const int width = level ? (int)level->format.width : 0;
        // Frame n + 5 goes left of the button, shifted left by the width of frame n plus 19 and
        // down by 3; Defense also gets frame n to its right. Example: level 2 draws frame 7 on the
        // left and, for Defense, frame 2 on the right.
        qxGUIForce_CopyFrame(surface, stdMenu_BitmapFrame(stars, n + 5), e->x - width - QXGUIFORCE_STAR_GAP,
                             e->y + QXGUIFORCE_STAR_DROP, 1 << 16, 1 << 16);
        if (defense)
            qxGUIForce_CopyFrame(surface, stdMenu_BitmapFrame(stars, n), e->x + e->width + QXGUIFORCE_STAR_GAP,
                                 e->y + QXGUIFORCE_STAR_DROP, 1 << 16, 1 << 16);
    }
}
