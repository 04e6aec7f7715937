// The character screens. Character names come from file names on disk and
// become paths again ("player\<player>\<character>.mpc"), so only names the
// player module accepts and that fit the name field are listed, read or
// removed.
#include "Gui/qxGUICharacters.h"

#include "Gameplay/drevPlayer.h"
#include "General/stdCore.h"
#include "General/stdDirectory.h"
#include "General/stdStrTable.h"
#include "General/stdUtil.h"
#include "Gui/qxGUI.h"
#include "Gui/qxGUIDialog.h"
#include "Gui/qxGUIEditCharacter.h"
#include "Gui/qxGUIStartGame.h"
#include "Main/qxEpisode.h"
#include "Main/qxPlayer.h"
#include "Main/qxRes.h"
#include "Main/qxStrings.h"

#include <cctype>
#include <cstdio>
#include <cstring>

// The three screens built on one element table each: the list screen (Done, New, Remove, Edit),
// the choice screen, which also shows the session's episode, level and rank limit and ends with
// OK, and the form for a new character.
stdMenuRec qxGUICharacters_listMenu;
stdMenuRec qxGUICharacters_chooseMenu;
stdMenuRec qxGUICharacters_newMenu;
// Forwards to the edit screen through the calls table, so a replaced table changes which screen
// runs. Callers write the file only when the result is QXEDIT_ID_SAVE.
int qxGUICharacters_pEdit(int isNew) { return qxGUICharacters_calls.edit(isNew); }

constexpr qxGUICharactersCalls qxGUICharacters_defaultCalls = {
    .edit = qxGUIEditCharacter_Show,
};
qxGUICharactersCalls qxGUICharacters_calls = qxGUICharacters_defaultCalls;

namespace {

// Size, in 16-bit characters, of every text buffer the labels below point at.
constexpr int kText = 128;

int gStarted;
// Characters read for the current list. A list item's id is an index into this array, and
// gNumSlots counts the entries that are filled.
qxCharacterRec gSlots[QXGUICHAR_MAX_SLOTS];
int gNumSlots;
stdMenuList gList;
// qxGUICharacters_Slot resolves rows through this pointer. Before any listing it names gList with
// no items, so every row resolves to null.
stdMenuList* gListed = &gList; // the list the slots were last read for
// Upper end of the rank arrows' wrap on the new form; NewForm sets it each time the form opens.
int gArrowMax = QXHOST_MAX_RANK;
int gNewRank;
// Labels point at these buffers, so each must be filled before its menu runs, not when the table
// is built.
char16_t gTitle[kText], gError[kText], gRankText[kText], gRankHead[kText];
char16_t gDetail[4][kText]; // name, personality, model, rank
char16_t gSession[3][kText]; // episode, level, maximum rank
char16_t gNewName[QXGUICHAR_NEW_NAME_CHARS];
stdMenuList gPersonalities;

int DetailClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick);
int ArrowClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick);
int TypeClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick);

// Builds an element from its type, id, font, text, value and rectangle, with every other field at
// the same fixed defaults.
#define CH_EL(type, id, font, text, value, x, y, w, h) \
    {type, id, font, {text}, value, x, y, w, h, 1, 0, nullptr, nullptr, nullptr, nullptr, {}, 0}
// The details' column keeps inside the screen's frame.
#define CH_HEAD(text, y) CH_EL(STDMENU_LABEL, 0, 2, text, 0, 20, y, 200, 20)
// A value label is twice the height of its heading, 40 against 20.
#define CH_VALUE(buffer, y) CH_EL(STDMENU_LABEL, 0, 1, buffer, 0, 20, y, 200, 40)
// Terminator: every walk over a table stops at STDMENU_END.
#define CH_END {STDMENU_END, 0, 0, {nullptr}, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, {}, 0}

// Indices other code relies on: 3 is the list box, 6 and 7 the rank heading and value, 12 Done
// (the escape element) and 15 Edit (the enter element). Edit carries id 1, the same as a list
// choice, so a double-click and Edit both edit.
stdMenuElement gListEl[] = {
    CH_EL(STDMENU_LABEL, 0, 0, gError, 3, 0, 390, 640, 20),
    CH_EL(STDMENU_LABEL, 0, 5, u"GUI_EDIT_CHARACTER", 3, 240, 15, 400, 50),
    CH_EL(STDMENU_LABEL, 0, 1, gTitle, 3, 240, 60, 400, 30),
    CH_EL(STDMENU_LIST_BOX, 1, 0, nullptr, 0, 280, 100, 320, 251),
    CH_HEAD(u"GUI_NAME", 130),
    CH_VALUE(gDetail[0], 150),
    CH_HEAD(u"GUI_RANKLABEL", 310),
    CH_VALUE(gDetail[3], 330),
    CH_HEAD(u"GUI_MODEL", 250),
    CH_VALUE(gDetail[2], 270),
    CH_HEAD(u"GUI_PERSONALITY", 190),
    CH_VALUE(gDetail[1], 210),
    CH_EL(STDMENU_TEXT_BUTTON, -1, 2, u"GUI_DONE", 3, 30, 430, 128, 40),
    CH_EL(STDMENU_TEXT_BUTTON, QXGUICHAR_ID_NEW, 2, u"GUI_NEW", 3, 250, 430, 128, 40),
    CH_EL(STDMENU_TEXT_BUTTON, QXGUICHAR_ID_REMOVE, 2, u"GUI_REMOVE", 3, 380, 430, 128, 40),
    CH_EL(STDMENU_TEXT_BUTTON, 1, 2, u"GUI_EDIT", 3, 510, 430, 130, 40),
    CH_END,
};

// Indices other code relies on: 3 is the list box, 12 and 13 the rank heading and value, 18 Cancel
// (escape) and 22 OK (enter). Edit has its own id here, so id 1 means choose.
stdMenuElement gChooseEl[] = {
    CH_EL(STDMENU_LABEL, 0, 0, gError, 3, 200, 390, 440, 40),
    CH_EL(STDMENU_LABEL, 0, 5, u"GUI_LOAD_CHARACTER", 3, 240, 15, 400, 50),
    CH_EL(STDMENU_LABEL, 0, 1, gTitle, 3, 240, 60, 400, 30),
    CH_EL(STDMENU_LIST_BOX, 1, 0, nullptr, 0, 280, 100, 320, 251),
    CH_HEAD(u"GUI_SLEPISODE", 30),
    CH_VALUE(gSession[0], 50),
    CH_HEAD(u"GUI_SLLEVEL", 90),
    CH_VALUE(gSession[1], 110),
    CH_HEAD(u"GUI_MAXSTARS", 150),
    CH_VALUE(gSession[2], 170),
    CH_HEAD(u"GUI_NAME", 330),
    CH_VALUE(gDetail[0], 350),
    CH_HEAD(u"GUI_RANKLABEL", 270),
    CH_VALUE(gDetail[3], 290),
    CH_HEAD(u"GUI_MODEL", 210),
    CH_VALUE(gDetail[2], 230),
    CH_HEAD(u"GUI_PERSONALITY", 390),
    CH_EL(STDMENU_LABEL, 0, 1, gDetail[1], 0, 20, 410, 200, 20),
    CH_EL(STDMENU_TEXT_BUTTON, -1, 2, u"GUI_CANCEL", 3, 0, 430, 128, 40),
    CH_EL(STDMENU_TEXT_BUTTON, QXGUICHAR_ID_NEW, 2, u"GUI_NEW", 3, 128, 430, 128, 40),
    CH_EL(STDMENU_TEXT_BUTTON, QXGUICHAR_ID_REMOVE, 2, u"GUI_REMOVE", 3, 256, 430, 128, 40),
    CH_EL(STDMENU_TEXT_BUTTON, QXGUICHAR_ID_EDIT, 2, u"GUI_EDIT", 3, 384, 430, 128, 40),
    CH_EL(STDMENU_TEXT_BUTTON, 1, 2, u"GUI_OK", 3, 512, 430, 128, 40),
    CH_END,
};

// Indices into gNewEl. They must follow the table's order, because ShowRankControls, TypeClick and
// NewForm reach elements only through them.
enum : int {
    NEW_ERROR = 0,
    NEW_PERSONALITIES = 5,
    NEW_RANKED = 6,
    NEW_RANK_HEAD = 7,
    NEW_RANK_TEXT = 8,
    NEW_LEFT = 9,
    NEW_RIGHT = 10,
    NEW_PERSONALITY_HEAD = 11,
    NEW_PERSONALITY_LIST = 12,
    NEW_NAME = 14,
    NEW_CANCEL = 15,
    NEW_OK = 16,
};

// The rank controls (7 to 10) and the personality heading and list (11, 12) take the same area,
// and ShowRankControls shows only one of the two sets. The text box's value is its length limit.
stdMenuElement gNewEl[] = {
    CH_EL(STDMENU_LABEL, 0, 0, gError, 0, 20, 180, 260, 60),
    CH_EL(STDMENU_LABEL, 0, 5, u"GUI_NEW_CHARACTER", 3, 240, 15, 400, 50),
    CH_EL(STDMENU_LABEL, 0, 1, gTitle, 3, 240, 60, 400, 30),
    CH_EL(STDMENU_LABEL, 0, 2, u"GUI_NEW_CHARACTER_CONFIG", 0, 240, 110, 400, 20),
    CH_EL(STDMENU_LABEL, 0, 2, u"GUI_TYPEOFGAME", 0, 300, 220, 240, 30),
    CH_EL(STDMENU_CHECK_BOX, 0, 0, u"GUI_TYPEPERSONALITIES", 0, 300, 250, 340, 20),
    CH_EL(STDMENU_CHECK_BOX, 0, 0, u"GUI_TYPEVAELONLY", 0, 300, 270, 340, 20),
    CH_EL(STDMENU_LABEL, 0, 2, gRankHead, 0, 300, 320, 240, 30),
    CH_EL(STDMENU_LABEL, 0, 0, gRankText, 0, 360, 360, 192, 30),
    CH_EL(STDMENU_PICTURE_BUTTON, QXGUICHAR_ID_RANK_DOWN, 0, nullptr, QXGUI_BM_ARROW_LEFT, 300, 360, 24, 24),
    CH_EL(STDMENU_PICTURE_BUTTON, QXGUICHAR_ID_RANK_UP, 0, nullptr, QXGUI_BM_ARROW_RIGHT, 326, 360, 24, 24),
    CH_EL(STDMENU_LABEL, 0, 2, u"GUI_PERSONALITY", 0, 300, 310, 240, 30),
    CH_EL(STDMENU_LIST_BOX, 1, 0, nullptr, 0, 300, 345, 240, 66),
    CH_EL(STDMENU_LABEL, 0, 2, u"GUI_NAME", 0, 300, 145, 240, 30),
    CH_EL(STDMENU_TEXT_BOX, 0, 0, nullptr, QXGUICHAR_NEW_NAME_CHARS, 300, 180, 240, 20),
    CH_EL(STDMENU_TEXT_BUTTON, -1, 2, u"GUI_CANCEL", 3, 0, 430, 200, 40),
    CH_EL(STDMENU_TEXT_BUTTON, 1, 2, u"GUI_OK", 3, 460, 430, 180, 40),
    CH_END,
};

// A null key clears the error line.
void SetError(const char* key) { qxGUINet_Copy16(gError, key ? qxStrings_Get(key) : u"", kText); }

void SetTitle() { qxGUI_FormatKey(gTitle, kText, "GUI_S_MULTIPLAYER_CHARACTERS", {qxGUI_aPlayerName}); }

// The build-load bitmap's palette, or null when that bitmap is missing.
const uint8_t* CharPalette()
{
    const stdBitmap* bitmap = qxGUI_aBitmaps[QXGUI_BM_BUILDLOAD];
    return bitmap ? bitmap->palette : nullptr;
}

// The file name of an .mpc entry as a character name: no extension, fits
// the name field and passes the name rule; 0 otherwise.
int EntryName(const char* file, char16_t* out)
{
    // For example "abc.mpc" becomes "abc", and "abc.txt" gives 0. A name that fills all 64 bytes
    // is refused rather than cut.
    char base[64];
    const size_t length = strnlen(file, sizeof base);
    if (length >= sizeof base)
        return 0; // cut short, it would name another file
    memcpy(base, file, length + 1);
    char* dot = strrchr(base, '.');
    if (!dot || strcasecmp(dot, ".mpc") != 0)
        return 0;
    *dot = 0;
    // The name must leave room for a terminator in the name field.
    if (strlen(base) > QXGUICHAR_NAME_CHARS - 1)
        return 0;
    stdUtil_CharToWide(out, base, QXGUICHAR_NAME_CHARS);
    return qxPlayer_IsValidName(out);
}

// Three filters: all admits every character; rankLimited admits only personality 1 with a rank
// from minRank to maxRank inclusive; otherwise only characters whose rank is QXHOST_ANY_RANK.
int Admits(const qxCharacterRec& c, const qxGUICharFilter* f)
{
    if (f->all)
        return 1;
    if (f->rankLimited)
        return c.personality == 1 && c.rank >= f->minRank && c.rank <= f->maxRank;
    return c.rank == QXHOST_ANY_RANK;
}

void SetDetails(int row)
{
    // All four lines are cleared first, so a null row shows nothing, and a character that is not
    // personality 1 has no rank text.
    for (auto& d : gDetail)
        d[0] = 0;
    const qxCharacterRec* c = qxGUICharacters_Slot(row);
    if (!c)
        return;
    qxGUINet_Copy16(gDetail[0], c->name, kText);
    char key[48];
    snprintf(key, sizeof key, "GUI_PERSONALITY%d", c->personality);
    qxGUINet_Copy16(gDetail[1], qxStrings_Get(key), kText);
    char base[QXPLAYER_FILE_SIZE];
    // The model's file name with its extension removed and in upper case is its string key, e.g.
    // "abc.xyz" looks up "ABC".
    snprintf(base, sizeof base, "%s", c->model);
    if (char* dot = strrchr(base, '.'))
        *dot = 0;
    for (char* p = base; *p; p++)
        *p = (char)toupper((unsigned char)*p);
    qxGUINet_Copy16(gDetail[2], qxStrings_Get(base), kText);
    if (c->personality == 1)
        qxGUINet_RankText(gDetail[3], kText, c->rank);
}

// The row's details on the list or the choice screen; the rank's heading
// and value only for a character of the ranked type.
void ShowDetails(stdMenuElement* elements, int row)
{
    SetDetails(row);
    // The rank heading's index in each table; its value label follows it.
    const int head = elements == gChooseEl ? 12 : 6;
    const qxCharacterRec* c = qxGUICharacters_Slot(row);
    const int show = c && c->personality == 1;
    elements[head].visible = show;
    elements[head + 1].visible = show;
}

int DetailClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick)
{
    // The stock list box click runs first, so element->value already holds the new row when the
    // details are redrawn.
    const int result = stdMenuTypeHandlers[STDMENU_LIST_BOX].click(element, menu, x, y, doubleClick);
    ShowDetails(menu->elements, element->value);
    stdMenu_Redraw(menu);
    return result;
}

// The selected row's name when it passes the name rule; null otherwise.
const char16_t* SelectedName(stdMenuElement* box)
{
    // On failure it also writes the error line. The pointer it returns points into gSlots, which
    // the next listing overwrites, so callers copy the name.
    const qxCharacterRec* c = qxGUICharacters_Slot(box->value);
    if (!c || !qxPlayer_IsValidName(c->name)) {
        SetError("ERR_BAD_PLAYER_NAME");
        return nullptr;
    }
    return c->name;
}

void EditSelected(stdMenuElement* box)
{
    const char16_t* selected = SelectedName(box);
    if (!selected)
        return;
    char16_t name[QXGUICHAR_NAME_CHARS];
    qxGUINet_Copy16(name, selected, QXGUICHAR_NAME_CHARS);
    // The file is read into the session character that the edit screen works on, and a failed read
    // leaves everything unchanged.
    if (!qxPlayer_ReadMpcFile(&qxPlayer_sessionCharacter, qxGUI_aPlayerName, name, 1))
        return;
    if (qxGUICharacters_pEdit(0) == QXEDIT_ID_SAVE)
        qxPlayer_WriteMpcFile(qxGUI_aPlayerName, name);
}

void RemoveSelected(stdMenuElement* box)
{
    const char16_t* selected = SelectedName(box);
    if (!selected)
        return;
    char16_t question[kText];
    qxGUI_FormatKey(question, kText, "GUI_CONFIRM_REMOVE_PLAYER", {selected});
    if (!qxGUIDialog_YesNo(qxStrings_Get("GUI_REMOVE"), question))
        return;
    char path[QXPLAYER_PATH_SIZE];
    // Nothing is deleted when no path can be built for the name. The selection then returns to the
    // first row, since the removed row is gone from the next listing.
    if (qxPlayer_MpcPath(qxGUI_aPlayerName, selected, path, sizeof path))
        stdDirectory_DeleteFile(path);
    box->value = 0;
}

void ShowRankControls(int show)
{
    // The rank controls and the personality list are never shown together.
    for (int i : {NEW_RANK_HEAD, NEW_RANK_TEXT, NEW_LEFT, NEW_RIGHT})
        gNewEl[i].visible = show;
    gNewEl[NEW_PERSONALITY_HEAD].visible = !show;
    gNewEl[NEW_PERSONALITY_LIST].visible = !show;
}

void SetNewRankText()
{
    // The rank goes to the player module as well as to the label.
    qxPlayer_SetRank(gNewRank);
    qxGUINet_RankText(gRankText, kText, gNewRank);
}

int ArrowClick(stdMenuElement* element, stdMenuRec* menu, int, int, int)
{
    // Wraps at both ends: with gArrowMax 5, down from 0 gives 5 and up from 5 gives 0.
    if (element->id == QXGUICHAR_ID_RANK_DOWN)
        gNewRank = gNewRank <= 0 ? gArrowMax : gNewRank - 1;
    else
        gNewRank = gNewRank >= gArrowMax ? 0 : gNewRank + 1;
    SetNewRankText();
    // Only the rank text is redrawn, not the whole menu.
    stdMenu_DrawElement(&gNewEl[NEW_RANK_TEXT], menu, 1);
    return 0;
}

int TypeClick(stdMenuElement* element, stdMenuRec* menu, int, int, int)
{
    // The two type check boxes act as a pair: the one clicked is set, the other is cleared, and
    // the matching controls are shown.
    const int ranked = element == &gNewEl[NEW_RANKED];
    gNewEl[NEW_RANKED].value = ranked;
    gNewEl[NEW_PERSONALITIES].value = !ranked;
    ShowRankControls(ranked);
    stdMenu_Redraw(menu);
    return 0;
}

void FillPersonalities(int rankLimited)
{
    if (gPersonalities.items.data)
        stdMenu_ListFree(&gPersonalities);
    // Rows follow personality numbers from 1 up, and listing stops at the first missing key.
    // NewForm relies on this order when it turns row n into personality n+1.
    stdMenu_ListInit(&gPersonalities, 8, 1);
    for (int p = 1; p <= 8; p++) {
        char key[32];
        snprintf(key, sizeof key, "GUI_PERSONALITY%d", p);
        const char16_t* text = qxStrings_Find(key);
        if (!text)
            break;
        stdMenu_ListAdd(&gPersonalities, text, p);
        // A rank-limited form offers only personality 1.
        if (rankLimited)
            break;
    }
    // A null item ends the list, as in qxGUICharacters_List.
    stdMenu_ListAdd(&gPersonalities, nullptr, 0);
    stdMenu_ListBind(&gNewEl[NEW_PERSONALITY_LIST], &gPersonalities);
    // Each fill selects the first row again.
    gNewEl[NEW_PERSONALITY_LIST].value = 0;
}

int CharacterExists(const char16_t* name)
{
    char path[QXPLAYER_PATH_SIZE];
    // A name that no path can be built for counts as absent.
    if (!qxPlayer_MpcPath(qxGUI_aPlayerName, name, path, sizeof path))
        return 0;
    stdFile_t f = stdPlatform_pHS->fileOpen(path, "rb");
    if (!f)
        return 0;
    stdPlatform_pHS->fileClose(f);
    return 1;
}

// The list and choice screens' shared loop body for New, Edit and Remove; 1
// when the screen goes on.
int RunListOrChoice(stdMenuRec* menu, stdMenuElement* elements, const qxGUICharFilter* filter, int editId,
                    int maxRank, int rankLimited, int chooseMode, qxCharacterRec* chosen)
{
    // The list box sits at index 3 in both tables.
    stdMenuElement* box = &elements[3];
    int result = 0;
    for (;;) {
        // A quit in the screen or box just closed has shut the game down
        // beneath this one: it must not run again.
        if (qxGUI_IsQuitting())
            return STDMENU_RESULT_CANCEL;
        // The list is read again on every pass, so characters created, edited or removed show at
        // once, and the selection is kept while it stays in range.
        const int rows = qxGUICharacters_List(&gList, box, box->value, filter);
        ShowDetails(elements, box->value);
        if (rows > 0) {
            stdMenu_SetEnterElement(menu, &elements[chooseMode ? 22 : 15]);
            stdMenu_SetEscapeElement(menu, &elements[chooseMode ? 18 : 12]);
            result = stdMenu_Run(menu);
            if (result == STDMENU_RESULT_LIST_CHOICE)
                result = 1;
        } else {
            // An empty list skips the menu and opens the new form straight away.
            result = QXGUICHAR_ID_NEW;
        }
        // A quit is ignored only for result 1, so a choice or edit the player made is still
        // handled.
        if (qxGUI_IsQuitting() && result != 1)
            return STDMENU_RESULT_CANCEL;
        if (result == QXGUICHAR_ID_NEW) {
            // The list screen opens the form without a rank limit. The choice screen passes its
            // limits, and says there is no valid character only when its list is empty.
            const int created = qxGUICharacters_ShowNew(chooseMode ? maxRank : -1, chooseMode ? rankLimited : 0,
                                                        chooseMode && rows == 0);
            // The screen ends only when nothing was created and the list was empty. Both screens
            // then return QXGUICHAR_ID_NEW.
            if (created == 1 || rows > 0)
                continue;
            return chooseMode ? QXGUICHAR_ID_NEW : result;
        }
        if (result == editId) {
            EditSelected(box);
            continue;
        }
        if (result == 1 && chooseMode) {
            const char16_t* selected = SelectedName(box);
            if (!selected)
                continue;
            char16_t name[QXGUICHAR_NAME_CHARS];
            qxGUINet_Copy16(name, selected, QXGUICHAR_NAME_CHARS);
            // A failed read keeps the choice screen open instead of returning an empty character.
            if (qxPlayer_ReadMpcFile(chosen, qxGUI_aPlayerName, name, 1))
                return 1;
            continue;
        }
        if (result == QXGUICHAR_ID_REMOVE) {
            RemoveSelected(box);
            continue;
        }
        // Any other result runs the screen again.
        if (result == STDMENU_RESULT_CANCEL)
            return result;
    }
}

} // namespace

const qxCharacterRec* qxGUICharacters_Slot(int row)
{
    // The row's item id selects the slot. The terminating null item and any id outside the filled
    // slots give null.
    const stdMenuListItem* item = gListed->items.data ? stdMenu_ListGetItem(gListed, row) : nullptr;
    if (!item || !item->text || item->id < 0 || item->id >= gNumSlots)
        return nullptr;
    return &gSlots[item->id];
}

int qxGUICharacters_List(stdMenuList* list, stdMenuElement* box, int selected, const qxGUICharFilter* filter)
{
    if (list->items.data)
        stdMenu_ListFree(list);
    // Each call replaces the list's items and makes it the one Slot reads from, and the slot table
    // starts empty again.
    stdMenu_ListInit(list, 8, 1);
    gListed = list;
    gNumSlots = 0;
    int rows = 0;
    int playerRow = -1;
    char folder[QXPLAYER_PATH_SIZE], player[QXGUICHAR_NAME_CHARS];
    stdUtil_WideToChar(player, qxGUI_aPlayerName, sizeof player);
    snprintf(folder, sizeof folder, "player\\%s", player);
    if (stdDirSearch* search = stdDirectory_BeginSearch(folder, STDDIR_BY_EXTENSION, "mpc")) {
        stdDirEntry entry;
        // At most QXGUICHAR_MAX_SLOTS characters are read. A file that cannot be read or that the
        // filter refuses does not advance gNumSlots, so its slot is used again by the next file.
        while (gNumSlots < QXGUICHAR_MAX_SLOTS && stdDirectory_NextEntry(search, &entry)) {
            char16_t name[QXGUICHAR_NAME_CHARS];
            if (entry.folderFlag)
                continue;
            if (!EntryName(entry.aFileName, name)) {
                STD_WARNING("Character file '%s' of %s has no valid character name; not listed.\n", entry.aFileName,
                            folder);
                continue;
            }
            qxCharacterRec& slot = gSlots[gNumSlots];
            slot = qxCharacterRec{};
            if (!qxPlayer_ReadMpcFile(&slot, qxGUI_aPlayerName, name, 1) || !Admits(slot, filter))
                continue;
            stdMenu_ListAdd(list, slot.name, gNumSlots);
            // The whole name array is compared, not only the text before the terminator.
            if (stdUtil_WideLength(slot.name) && memcmp(slot.name, qxGUI_aPlayerName, sizeof slot.name) == 0)
                playerRow = rows;
            gNumSlots++;
            rows++;
        }
        stdDirectory_EndSearch(search);
    }
    stdMenu_ListAdd(list, nullptr, 0);
    stdMenu_ListBind(box, list);
    // A selection still in range stays. Otherwise the row whose name equals the player name is
    // chosen, or else row 0. For example, selected 7 with 3 rows and the player on row 2 gives 2.
    box->value = selected >= 0 && selected < rows ? selected : (playerRow >= 0 ? playerRow : 0);
    return rows;
}

int qxGUICharacters_Startup()
{
    stdMenuRec* menus[3] = {&qxGUICharacters_listMenu, &qxGUICharacters_chooseMenu, &qxGUICharacters_newMenu};
    stdMenuElement* elements[3] = {gListEl, gChooseEl, gNewEl};
    for (int i = 0; i < 3; i++) {
        // No screen has a hint element. InitMenu replaces the element keys with their texts before
        // the buffers and click handlers are attached.
        qxGUI_MenuDefaults(menus[i], elements[i], -1);
        qxGUI_InitMenu(menus[i], qxGUI_aBitmaps[QXGUI_BM_BUILDLOAD]);
        elements[i][3].bitmapPair = qxGUI_aListArrows;
    }
    gListEl[3].click = DetailClick;
    gChooseEl[3].click = DetailClick;
    gNewEl[NEW_PERSONALITY_LIST].bitmapPair = qxGUI_aListArrows;
    gNewEl[NEW_NAME].buffer = gNewName;
    // Typing on the new form goes to the name box first.
    qxGUICharacters_newMenu.firstFocus = &gNewEl[NEW_NAME];
    gNewEl[NEW_LEFT].click = gNewEl[NEW_RIGHT].click = ArrowClick;
    gNewEl[NEW_RANKED].click = gNewEl[NEW_PERSONALITIES].click = TypeClick;
    gStarted = 1;
    return 1;
}

void qxGUICharacters_Shutdown() { gStarted = 0; }

int qxGUICharacters_Show()
{
    qxGUI_EnterMenuMode(CharPalette());
    SetTitle();
    SetError(nullptr);
    const qxGUICharFilter all = {1, 0, 0, 0};
    // Every character is listed and id 1 means edit. There is no rank limit and nothing is chosen.
    const int result = RunListOrChoice(&qxGUICharacters_listMenu, gListEl, &all, 1, -1, 0, 0, nullptr);
    // The items are freed before the menu mode is left; the next listing starts a fresh list.
    stdMenu_ListFree(&gList);
    qxGUI_LeaveMenuMode();
    return result;
}

int qxGUICharacters_ShowChoose(qxCharacterRec* character, const char* episode, const char* level, int minRank,
                               int maxRank, int rankLimited)
{
    qxGUI_EnterMenuMode(CharPalette());
    SetTitle();
    SetError(nullptr);
    for (auto& s : gSession)
        s[0] = 0;
    qxEpisode_BuildList();
    // The episode whose folder matches supplies the title and also becomes the current episode for
    // resources.
    for (int i = 0; i < qxEpisode_list.count; i++)
        if (episode && strcasecmp(qxEpisode_list.items[i].folder, episode) == 0) {
            qxGUINet_Copy16(gSession[0], qxEpisode_list.items[i].title, kText);
            qxRes_SetEpisode(qxEpisode_list.items[i].folder);
        }
    stdStrTableRec table{};
    // A level title is looked up in this table first and in the game's strings after that. The
    // table is freed only if it loaded.
    const int haveTable = stdStrTable_Load(&table, "misc\\cogStrings.uni");
    qxGUINet_Copy16(gSession[1], qxGUILoading_GetLevelTitle(haveTable ? &table : nullptr, level), kText);
    qxGUINet_RankText(gSession[2], kText, maxRank);
    const qxGUICharFilter filter = {0, rankLimited, minRank, maxRank};
    // Starting at row 0 means the first pass keeps that row and does not jump to the player's own
    // name.
    gChooseEl[3].value = 0;
    const int result = RunListOrChoice(&qxGUICharacters_chooseMenu, gChooseEl, &filter, QXGUICHAR_ID_EDIT, maxRank,
                                       rankLimited, 1, character);
    stdMenu_ListFree(&gList);
    if (haveTable)
        stdStrTable_Free(&table);
    qxGUI_LeaveMenuMode();
    return result;
}

namespace {

int NewForm(int maxRank, int rankLimited, int noValidCharacter)
{
    // The form's rank limit applies to the arrows only when there is no valid character and
    // maxRank is not negative. Otherwise the arrows run up to QXHOST_MAX_RANK.
    gArrowMax = noValidCharacter && maxRank >= 0 ? maxRank : QXHOST_MAX_RANK;
    FillPersonalities(rankLimited);
    gNewName[0] = 0;
    if (noValidCharacter) {
        qxGUIDialog_Message(qxStrings_Get("GUI_NOVALIDCHARTITLE"), qxStrings_Get("GUI_NOVALIDCHARACTERS"));
        // The quit that ended the box has shut the game down beneath it.
        if (qxGUI_IsQuitting())
            return STDMENU_RESULT_CANCEL;
    }
    SetTitle();
    if (maxRank < 0)
        qxGUINet_Copy16(gRankHead, qxStrings_Get("GUI_RANKLABEL"), kText);
    else
        qxGUI_FormatKey(gRankHead, kText, "GUI_RANKLABELMAX", {maxRank});
    // The form starts at the rank limit when it is above 0, and at 0 otherwise.
    gNewRank = maxRank > 0 ? maxRank : 0;
    SetNewRankText();
    SetError(nullptr);
    gNewEl[NEW_RANKED].value = rankLimited != 0;
    gNewEl[NEW_PERSONALITIES].value = !rankLimited;
    ShowRankControls(rankLimited);
    // When the player has no valid character, only the type the session needs can be picked.
    gNewEl[NEW_RANKED].visible = !noValidCharacter || rankLimited;
    gNewEl[NEW_PERSONALITIES].visible = !noValidCharacter || !rankLimited;
    for (;;) {
        stdMenu_SetEnterElement(&qxGUICharacters_newMenu, &gNewEl[NEW_OK]);
        stdMenu_SetEscapeElement(&qxGUICharacters_newMenu, &gNewEl[NEW_CANCEL]);
        const int result = stdMenu_Run(&qxGUICharacters_newMenu);
        // Every result except OK, and any quit, cancels without creating a file.
        if (result != STDMENU_RESULT_OK || qxGUI_IsQuitting())
            return STDMENU_RESULT_CANCEL;
        // The form runs again after each error until the name is present, valid and not in use.
        if (!gNewName[0]) {
            SetError("ERR_NO_PLAYER_NAME");
        } else if (!qxPlayer_IsValidName(gNewName)) {
            gNewName[0] = 0;
            SetError("ERR_BAD_PLAYER_NAME");
        } else if (CharacterExists(gNewName)) {
            SetError("ERR_PLAYER_ALREADY_EXISTS");
        } else {
            break;
        }
    }
    // The stars are three times the rank, so rank 2 gives 6. The rank stars start at zero.
    drevPlayer_SetLocalBin(QXBIN_STARS, (float)(gNewRank * 3));
    drevPlayer_SetLocalBin(QXBIN_RANK_STARS, 0.0f);
    qxPlayer_SetMpcInfo(gNewName, "", "", "", "");
    int personality = 1;
    // A personality-type character has no rank of its own, and its personality number is the list
    // row plus 1.
    if (gNewEl[NEW_PERSONALITIES].value) {
        gNewRank = QXHOST_ANY_RANK;
        personality = gNewEl[NEW_PERSONALITY_LIST].value + 1;
    }
    qxPlayer_SetRank(gNewRank);
    qxPlayer_character.personality = personality;
    qxPlayer_LoadPersonality(personality);
    qxPlayer_ClearForcePowers();
    qxPlayer_SyncForcePowers(gNewRank, 1);
    qxPlayer_SetMpcName(gNewName);
    qxPlayer_character.bSet = 0;
    // The file is written only if the edit screen returns save. The form returns 1 either way.
    if (qxGUICharacters_pEdit(1) == QXEDIT_ID_SAVE)
        qxPlayer_WriteMpcFile(qxGUI_aPlayerName, gNewName);
    return 1;
}

} // namespace

int qxGUICharacters_ShowNew(int maxRank, int rankLimited, int noValidCharacter)
{
    const int result = NewForm(maxRank, rankLimited, noValidCharacter);
    // The form's word about its name was answered when it closed: the list
    // or choice under it shares the error line and must not repeat it.
    SetError(nullptr);
    return result;
}
