/*
 * Lists the saved games in the current player's folder, previews the one selected, and saves,
 * loads or deletes them. Show calls Prepare, which sets the mode, reads episode titles, copies the
 * profile name into the engine's local player and builds the list; Show then runs the menu until a
 * load, a written save or another result ends it, and frees the list on every exit. Each row lives
 * in a calloc'd array, and each list item stores its row's index as its id. A row's text points
 * into its own header's description, so rows must not move while the list is bound. Outside
 * effects go through the swappable qxGUISaveLoad_calls table.
 */
#include "Gui/qxGUISaveLoad.h"

#include "Engine/drevState.h"
#include "General/stdByteIO.h"
#include "General/stdCore.h"
#include "General/stdDirectory.h"
#include "General/stdScan.h"
#include "General/stdUtil.h"
#include "Gameplay/drevPlayer.h"
#include "Gui/qxGUI.h"
#include "Gui/qxGUIKeys.h"
#include "Gui/qxGUIDialog.h"
#include "Gui/qxGUIObjectives.h"
#include "Gui/qxGUIStartGame.h"
#include "Main/qxEpisode.h"
#include "Main/qxMainState.h"
#include "Main/qxRes.h"
#include "Main/qxStrings.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

stdMenuRec qxGUISaveLoad_menu;
stdMenuList qxGUISaveLoad_list;
// Room for QXGUISL_MAX_ROWS rows, allocated by BuildList and freed by FreeList; only the first
// qxGUISaveLoad_numRows are filled.
qxGUISaveRow* qxGUISaveLoad_aRows;
int qxGUISaveLoad_numRows;
// The name box's buffer. In load mode RefreshPreview copies the selected row's text into it; in
// save mode it holds the name typed for the new save.
char16_t qxGUISaveLoad_aName[QXGUISL_NAME_CHARS];
char16_t qxGUISaveLoad_aEpisodeLine[QXGUISL_LINE_CHARS];
char16_t qxGUISaveLoad_aLevelLine[QXGUISL_LINE_CHARS];
char16_t qxGUISaveLoad_aHealthLine[QXGUISL_SHORT_LINE_CHARS];
char16_t qxGUISaveLoad_aShieldsLine[QXGUISL_SHORT_LINE_CHARS];
// 1 while the screen saves and 0 while it loads; Prepare sets it.
static int qxGUISaveLoad_save;

#define QXGUISL_EL(type, id, font, text, value, x, y, w, h, click) \
    {type, id, font, {text}, value, x, y, w, h, 1, 0, nullptr, nullptr, click, nullptr, {}, 0}
#define QXGUISL_LABEL(text, x, y, w, h) QXGUISL_EL(STDMENU_LABEL, 0, 0, text, 0, x, y, w, h, nullptr)
#define QXGUISL_BUTTON(id, text, x, y, w, h, click) \
    QXGUISL_EL(STDMENU_TEXT_BUTTON, id, 2, text, STDMENU_ALIGN_HCENTER | STDMENU_ALIGN_VCENTER, x, y, w, h, click)

// El() indexes this table by the QXGUISL_EL_ constants, so an inserted or reordered element shifts
// every one of them. The END entry closes the table.
stdMenuElement qxGUISaveLoad_aElements[] = {
    QXGUISL_EL(STDMENU_LABEL, 0, 5, u"GUI_SLSAVEGAME", 0, 50, 40, 500, 50, nullptr),
    QXGUISL_LABEL(u"GUI_SLENTERGAMENAME", 400, 130, 200, 40),
    QXGUISL_EL(STDMENU_TEXT_BOX, 0, 0, nullptr, QXGUISL_NAME_CHARS, 400, 175, 200, 20, nullptr),
    QXGUISL_LABEL(u"GUI_SLGAMESELECT", 40, 105, 330, 20),
    QXGUISL_EL(STDMENU_LIST_BOX, QXGUISL_ID_LIST, 0, nullptr, 0, 40, 130, 330, 271, qxGUISaveLoad_RowClick),
    QXGUISL_LABEL(u"GUI_SLEPISODE", 400, 210, 200, 20),
    QXGUISL_LABEL(nullptr, 420, 230, 200, 20),
    QXGUISL_LABEL(u"GUI_SLLEVEL", 400, 260, 200, 20),
    QXGUISL_LABEL(nullptr, 420, 280, 200, 40),
    QXGUISL_LABEL(nullptr, 400, 330, 200, 20),
    QXGUISL_LABEL(nullptr, 400, 360, 200, 20),
    QXGUISL_BUTTON(1, u"GUI_OK", 440, 430, 200, 40, nullptr),
    QXGUISL_BUTTON(-1, u"GUI_CANCEL", 0, 430, 200, 40, nullptr),
    QXGUISL_BUTTON(0, u"GUI_SLDELETE", 230, 430, 180, 40, qxGUISaveLoad_DeleteClick),
    {STDMENU_END, 0, 0, {nullptr}, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, {}, 0},
};
// Taken from the 14 elements before END at static initialisation; Startup passes it to
// qxGUIKeys_Restore before the menu is set up.
static qxGUIKeys<14> qxGUISaveLoad_keys = qxGUIKeys_Of<14>(qxGUISaveLoad_aElements);

const qxGUISaveLoadCalls qxGUISaveLoad_defaultCalls = {
    .runMenu = stdMenu_Run,
    .yesNo = qxGUIDialog_YesNo,
    .message = qxGUIDialog_Message,
    .loadInPlace = qxMainState_LoadGameInPlace,
    .requestLoadGame = qxMainState_RequestLoadGame,
    .requestSave = drevSaveGame_RequestSave,
    .processPending = drevSaveGame_ProcessPending,
};
// The table every outside call goes through; it starts as the defaults and can be swapped whole.
qxGUISaveLoadCalls qxGUISaveLoad_calls = qxGUISaveLoad_defaultCalls;

namespace {

stdMenuElement* El(int index) { return &qxGUISaveLoad_aElements[index]; }

const char16_t* qxGUISaveLoad_ProfileName() { return qxGUI_aPlayerName; }

} // namespace

int qxGUISaveLoad_Startup()
{
    // Saved games live in the current player's folder, which the engine's
    // local player names after the profile in use.
    drevPlayer_calls.getProfileName = qxGUISaveLoad_ProfileName;
    // Restoring comes first so that the defaults and InitMenu below work on the table as it was
    // built.
    qxGUIKeys_Restore(&qxGUISaveLoad_keys, qxGUISaveLoad_aElements);
    qxGUI_MenuDefaults(&qxGUISaveLoad_menu, qxGUISaveLoad_aElements, -1);
    El(QXGUISL_EL_NAME)->buffer = qxGUISaveLoad_aName;
    El(QXGUISL_EL_LIST)->bitmapPair = qxGUI_aListArrows;
    qxGUI_InitMenu(&qxGUISaveLoad_menu, qxGUI_aBitmaps[QXGUI_BM_SETUP]);
    El(QXGUISL_EL_EPISODE)->text = qxGUISaveLoad_aEpisodeLine;
    El(QXGUISL_EL_LEVEL)->text = qxGUISaveLoad_aLevelLine;
    El(QXGUISL_EL_HEALTH)->text = qxGUISaveLoad_aHealthLine;
    El(QXGUISL_EL_SHIELDS)->text = qxGUISaveLoad_aShieldsLine;
    return 1;
}

void qxGUISaveLoad_Shutdown() {}

// ---- Reading headers --------------------------------------------------------------

namespace {

// ReadHeader requires a '~' so that the scan in AddFile is certain to stop inside the description.
bool qxGUISaveLoad_HasTilde(const char16_t* text)
{
    for (; *text; text++)
        if (*text == u'~')
            return true;
    return false;
}

// Why the last header was refused, for the listing's line.
const char* qxGUISaveLoad_pWhy = "";

// Records the reason and returns 0, so a check can refuse with a single return statement.
int qxGUISaveLoad_Refuse(const char* why)
{
    qxGUISaveLoad_pWhy = why;
    return 0;
}

} // namespace

// Returns 1 only when the header is long enough, reads fully, has this version, holds a '~' in its
// description and names a plain episode and level. The fields are read in file order from the
// first DREVSAVEGAME_HEADER_SIZE bytes. Zeroing out first means a refused header leaves no bytes
// from a previous row.
int qxGUISaveLoad_ReadHeader(const uint8_t* bytes, size_t size, drevSaveHeader* out)
{
    memset(out, 0, sizeof *out);
    if (!bytes || size < (size_t)DREVSAVEGAME_HEADER_SIZE)
        return qxGUISaveLoad_Refuse("its header is cut short");
    stdByteReader r(bytes, DREVSAVEGAME_HEADER_SIZE);
    out->version = r.U32();
    r.FixedString(out->episodeName, sizeof out->episodeName, sizeof out->episodeName);
    r.FixedString(out->levelName, sizeof out->levelName, sizeof out->levelName);
    out->health = r.F32();
    out->maxHealth = r.F32();
    for (float& amount : out->aBinAmounts)
        amount = r.F32();
    for (int i = 0; i < DREVSAVEGAME_DESC_CHARS; i++)
        out->description[i] = (char16_t)r.U16();
    // Forces a terminator, so the description is a string even when every stored unit was nonzero.
    out->description[DREVSAVEGAME_DESC_CHARS - 1] = 0;
    if (!r.Ok() || out->version != DREVSAVEGAME_VERSION)
        return qxGUISaveLoad_Refuse("it is a saved game of another version");
    if (!qxGUISaveLoad_HasTilde(out->description))
        return qxGUISaveLoad_Refuse("its description has no '~'");
    // The episode is mounted by name and the level opened by name.
    if (!drevWorld_IsPlainName(out->episodeName) || !drevWorld_IsPlainName(out->levelName))
        return qxGUISaveLoad_Refuse("it names an episode or level that is not a plain name");
    return 1;
}

namespace {

// Reads at most one header's worth of bytes. A shorter file gives got below the header size, and
// ReadHeader refuses it. A path that cannot be made or a file that does not open returns 0 without
// a warning.
int qxGUISaveLoad_ReadFile(const char* fileName, qxGUISaveRow* row)
{
    char path[260];
    if (!drevSaveGame_MakePath(path, sizeof path, fileName))
        return 0;
    stdFile_t file = stdPlatform_pHS->fileOpen(path, "rb");
    if (!file)
        return 0;
    uint8_t bytes[DREVSAVEGAME_HEADER_SIZE];
    const size_t got = stdPlatform_pHS->fileRead(file, bytes, sizeof bytes);
    stdPlatform_pHS->fileClose(file);
    if (qxGUISaveLoad_ReadHeader(bytes, got, &row->header))
        return 1;
    STD_WARNING("Saved game '%s' is not listed: %s.\n", fileName, qxGUISaveLoad_pWhy);
    return 0;
}

// Folds only ASCII capitals: u'Q' (0x51) becomes 0x71, and every other character is returned
// unchanged.
char16_t qxGUISaveLoad_Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? (char16_t)(c + 32) : c; }

// Returns the difference of the first pair of folded characters that differ, or 0 when both
// strings end together. For example, "Abc" against "abd" gives 'c' - 'd' = -1.
int qxGUISaveLoad_CompareText(const char16_t* a, const char16_t* b)
{
    for (;; a++, b++) {
        const char16_t x = qxGUISaveLoad_Lower(*a), y = qxGUISaveLoad_Lower(*b);
        if (x != y || !x)
            return (int)x - (int)y;
    }
}

// Rows with empty text sort after all others. Two empty rows compare as equal, so the stable sort
// keeps them in directory order.
bool qxGUISaveLoad_RowBefore(const qxGUISaveRow& a, const qxGUISaveRow& b)
{
    const bool emptyA = !a.text[0], emptyB = !b.text[0];
    if (emptyA != emptyB)
        return emptyB;
    return qxGUISaveLoad_CompareText(a.text, b.text) < 0;
}

// Files whose names start with "_qxauto_", in any case, are never listed.
bool qxGUISaveLoad_IsAutoSave(const char* name) { return strncasecmp(name, "_QXAUTO_", 8) == 0; }

// A file name becomes an open and delete path: it must stay a plain name.
bool qxGUISaveLoad_IsPlainFile(const char* name)
{
    // The length limit means the name fits row->fileName whole, and the copy in AddFile never cuts
    // it.
    return strlen(name) < QXGUISL_FILE_CHARS && !strchr(name, '\\') && drevWorld_IsPlainName(name);
}

// Fills the next free slot. numRows grows only on success, so a refused file's slot is reused by
// the next file.
void qxGUISaveLoad_AddFile(const char* name)
{
    if (qxGUISaveLoad_IsAutoSave(name))
        return;
    if (!qxGUISaveLoad_IsPlainFile(name)) {
        STD_WARNING("Saved game '%s' is not listed: its file name is not a plain name.\n", name);
        return;
    }
    if (qxGUISaveLoad_numRows >= QXGUISL_MAX_ROWS) {
        STD_WARNING("more than %d saved games: the rest are not listed", QXGUISL_MAX_ROWS);
        return;
    }
    qxGUISaveRow* row = &qxGUISaveLoad_aRows[qxGUISaveLoad_numRows];
    if (!qxGUISaveLoad_ReadFile(name, row))
        return;
    int i = 0;
    for (; name[i] && i < QXGUISL_FILE_CHARS - 1; i++)
        row->fileName[i] = (char)tolower((unsigned char)name[i]);
    row->fileName[i] = 0;
    // Splits the description at its first '~'. The part before it stays in header.description as
    // the level title, and the part after it becomes the row's text. For example, "Canyon~My save"
    // gives the level title "Canyon" and the text "My save".
    char16_t* tilde = row->header.description;
    while (*tilde != u'~')
        tilde++;
    *tilde = 0;
    row->text = tilde + 1;
    qxGUISaveLoad_numRows++;
}

} // namespace

void qxGUISaveLoad_FreeList()
{
    if (qxGUISaveLoad_list.items.data)
        stdMenu_ListFree(&qxGUISaveLoad_list);
    // Resetting to an empty list leaves items.data null, so a second FreeList does nothing to the
    // list.
    qxGUISaveLoad_list = stdMenuList {};
    free(qxGUISaveLoad_aRows);
    qxGUISaveLoad_aRows = nullptr;
    qxGUISaveLoad_numRows = 0;
}

// If the allocation or the folder path fails, the list holds only its closing entry and no rows.
void qxGUISaveLoad_BuildList()
{
    qxGUISaveLoad_FreeList();
    qxGUISaveLoad_aRows = (qxGUISaveRow*)calloc(QXGUISL_MAX_ROWS, sizeof(qxGUISaveRow));
    stdMenu_ListInit(&qxGUISaveLoad_list, QXGUISL_INITIAL_ROWS, 1);
    char folder[260];
    if (qxGUISaveLoad_aRows && drevSaveGame_MakePath(folder, sizeof folder, "")) {
        const size_t n = strlen(folder);
        // The folder's trailing backslash is cut off before it is searched.
        if (n > 0 && folder[n - 1] == '\\')
            folder[n - 1] = 0;
        if (stdDirSearch* search = stdDirectory_BeginSearch(folder, STDDIR_BY_EXTENSION, "qxs")) {
            stdDirEntry entry;
            while (stdDirectory_NextEntry(search, &entry))
                if (!entry.folderFlag)
                    qxGUISaveLoad_AddFile(entry.aFileName);
            stdDirectory_EndSearch(search);
        }
    }
    // Rows stay where they are (their texts point into them); the list is sorted.
    int order[QXGUISL_MAX_ROWS];
    for (int i = 0; i < qxGUISaveLoad_numRows; i++)
        order[i] = i;
    std::stable_sort(order, order + qxGUISaveLoad_numRows, [](int a, int b) {
        return qxGUISaveLoad_RowBefore(qxGUISaveLoad_aRows[a], qxGUISaveLoad_aRows[b]);
    });
    for (int i = 0; i < qxGUISaveLoad_numRows; i++)
        stdMenu_ListAdd(&qxGUISaveLoad_list, qxGUISaveLoad_aRows[order[i]].text, order[i]);
    // The null entry closes the list, as in the player list.
    stdMenu_ListAdd(&qxGUISaveLoad_list, nullptr, 0);
    stdMenu_ListBind(El(QXGUISL_EL_LIST), &qxGUISaveLoad_list);
    El(QXGUISL_EL_LIST)->value = 0;
}

// Returns null for an empty list, for the closing entry (which has no text) and for an id outside
// the filled rows.
qxGUISaveRow* qxGUISaveLoad_Selected()
{
    const stdMenuListItem* item = stdMenu_ListGetItem(&qxGUISaveLoad_list, El(QXGUISL_EL_LIST)->value);
    if (!item || !item->text || item->id < 0 || item->id >= qxGUISaveLoad_numRows)
        return nullptr;
    return &qxGUISaveLoad_aRows[item->id];
}

// Only the numbers 0..numRows are tracked. With n rows at most n of these n+1 numbers are taken,
// so one is always free. For example, with msav0000.qxs and msav0002.qxs, tracked is 3, used[0]
// and used[2] are set, and the result is "msav0001.qxs".
void qxGUISaveLoad_NextFileName(char* out, size_t outSize)
{
    const int tracked = qxGUISaveLoad_numRows + 1;
    bool used[QXGUISL_MAX_ROWS + 1] = {};
    for (int i = 0; i < qxGUISaveLoad_numRows; i++) {
        const char* name = qxGUISaveLoad_aRows[i].fileName;
        int number = 0, end = 0;
        // %n together with !name[end] accepts only names that end right after ".qxs". Numbers of
        // tracked or more cannot block the search, so they are ignored.
        if (stdScan_Format(name, "msav%4d.qxs%n", &number, &end) == 1 && end > 0 && !name[end] && number >= 0 &&
            number < tracked)
            used[number] = true;
    }
    int number = 0;
    while (number < tracked && used[number])
        number++;
    stdUtil_Format(out, outSize, "msav%04d.qxs", number);
}

// ---- Preview ----------------------------------------------------------------------

namespace {

// Shows the title of the episode whose folder matches exactly, or the raw episode name when none
// matches.
void qxGUISaveLoad_SetEpisodeLine(const char* episode)
{
    for (int i = 0; i < qxEpisode_list.count; i++) {
        if (strcmp(qxEpisode_list.items[i].folder, episode) == 0) {
            stdWFormat_Format(qxGUISaveLoad_aEpisodeLine, QXGUISL_LINE_CHARS, u"%ls", {qxEpisode_list.items[i].title});
            return;
        }
    }
    stdUtil_CharToWide(qxGUISaveLoad_aEpisodeLine, episode, QXGUISL_LINE_CHARS);
}

// The health values are truncated to whole numbers by qxGUIObjectives_Whole before formatting, and
// a null level title shows as empty.
void qxGUISaveLoad_SetLines(const char* episode, const char16_t* levelTitle, float health, float maxHealth,
                            float shields)
{
    qxGUISaveLoad_SetEpisodeLine(episode);
    stdWFormat_Format(qxGUISaveLoad_aLevelLine, QXGUISL_LINE_CHARS, u"%ls", {levelTitle ? levelTitle : u""});
    qxGUI_FormatKey(qxGUISaveLoad_aHealthLine, QXGUISL_SHORT_LINE_CHARS, "GUI_SLHEALTH",
                    {qxGUIObjectives_Whole(health), qxGUIObjectives_Whole(maxHealth)});
    qxGUI_FormatKey(qxGUISaveLoad_aShieldsLine, QXGUISL_SHORT_LINE_CHARS, "GUI_SLSHIELDS",
                    {qxGUIObjectives_Whole(shields)});
}

// This is an exact compare, but it catches any case on disk because AddFile lowered the stored
// name.
bool qxGUISaveLoad_IsQuickSave(const qxGUISaveRow* row)
{
    return row && strcmp(row->fileName, "quicksave.qxs") == 0;
}

// With no world or no local thing, the episode line is empty and health shows as zero.
void qxGUISaveLoad_PreviewOpenGame()
{
    const drevWorldRec* world = drevMain_pCurrentWorld;
    const drevThingRec* thing = drevPlayer_pLocalThing;
    qxGUISaveLoad_SetLines(world ? world->episodeName : "", qxGUI_GetLevelTitle(),
                           thing ? thing->actor.health : 0.0f, thing ? thing->actor.maxHealth : 0.0f,
                           drevPlayer_GetLocalBin(QXGUISL_BIN_SHIELDS));
}

} // namespace

// While saving with the name box focused, it shows the game being played. With no rows it clears
// the lines. Otherwise it shows the selected row and copies that row's text into the name box. A
// draw of 0 only fills the buffers, which is how Prepare calls it before the menu runs.
void qxGUISaveLoad_RefreshPreview(int draw)
{
    stdMenuRec* menu = &qxGUISaveLoad_menu;
    if (qxGUISaveLoad_save && menu->focused == El(QXGUISL_EL_NAME)) {
        qxGUISaveLoad_PreviewOpenGame();
    } else if (qxGUISaveLoad_numRows == 0) {
        qxGUISaveLoad_aEpisodeLine[0] = qxGUISaveLoad_aLevelLine[0] = 0;
        qxGUISaveLoad_aHealthLine[0] = qxGUISaveLoad_aShieldsLine[0] = 0;
        if (!draw)
            return;
    } else if (const qxGUISaveRow* row = qxGUISaveLoad_Selected()) {
        stdWFormat_Format(qxGUISaveLoad_aName, QXGUISL_NAME_CHARS, u"%ls", {row->text});
        const drevSaveHeader& h = row->header;
        qxGUISaveLoad_SetLines(h.episodeName, h.description, h.health, h.maxHealth,
                               h.aBinAmounts[QXGUISL_BIN_SHIELDS]);
        // The quicksave can be loaded or overwritten but never deleted.
        El(QXGUISL_EL_DELETE)->visible = !qxGUISaveLoad_IsQuickSave(row);
    }
    if (!draw)
        return;
    for (int index : {QXGUISL_EL_DELETE, QXGUISL_EL_NAME, QXGUISL_EL_EPISODE, QXGUISL_EL_LEVEL, QXGUISL_EL_HEALTH,
                      QXGUISL_EL_SHIELDS})
        stdMenu_DrawElement(El(index), menu, 1);
}

// A double-click returns the list's id, which Show treats like OK. A single click only updates the
// preview.
int qxGUISaveLoad_RowClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick)
{
    stdMenu_ListClick(element, menu, x, y, doubleClick);
    if (doubleClick)
        return QXGUISL_ID_LIST;
    qxGUISaveLoad_RefreshPreview(1);
    return 0;
}

namespace {

void qxGUISaveLoad_SetOkVisibility()
{
    // Saving always offers OK; loading offers it only when there is a game to load.
    El(QXGUISL_EL_OK)->visible = qxGUISaveLoad_save || qxGUISaveLoad_numRows > 0;
}

} // namespace

// After a delete the list is rebuilt, so the selection returns to the first row.
int qxGUISaveLoad_DeleteClick(stdMenuElement*, stdMenuRec* menu, int, int, int)
{
    stdMenu_PlaySound(menu->clickSound);
    const qxGUISaveRow* row = qxGUISaveLoad_Selected();
    if (!row || qxGUISaveLoad_IsQuickSave(row))
        return 0;
    if (!qxGUISaveLoad_calls.yesNo(qxGUI_Localise(u"GUI_SLDELETE"), qxGUI_Localise(u"GUI_SLCONFIRM_DELETE")))
        return 0;
    char path[260];
    if (drevSaveGame_MakePath(path, sizeof path, row->fileName) && !stdDirectory_DeleteFile(path))
        STD_WARNING("the saved game %s could not be deleted", path);
    qxGUISaveLoad_BuildList();
    qxGUISaveLoad_SetOkVisibility();
    qxGUISaveLoad_RefreshPreview(1);
    // Set again after the refresh because RefreshPreview touches Delete only when a row is
    // selected; with no rows left, Delete would otherwise stay visible.
    El(QXGUISL_EL_DELETE)->visible = qxGUISaveLoad_numRows > 0 && !qxGUISaveLoad_IsQuickSave(qxGUISaveLoad_Selected());
    stdMenu_Redraw(menu);
    return 0;
}

// ---- The screen -------------------------------------------------------------------

namespace {

// Saved games are found through the local player's record, which takes the
// profile's name only when a level starts: before the first level of a run,
// or after another player was chosen, it would name no folder or the wrong one.
void qxGUISaveLoad_FollowProfile()
{
    // With no valid local player slot, the name is left as it is.
    if (drevPlayer_localNum < 0 || drevPlayer_localNum >= DREVPLAYER_MAX)
        return;
    qxGUINet_Copy16(drevPlayer_aPlayers[drevPlayer_localNum].name, qxGUI_aPlayerName, DREVPLAYER_NAME_SIZE);
}

// The episode line names an episode by its title in the episode list, which
// the screens that choose an episode read. A load chosen from the main menu
// comes before any of them, so the list is read here when nothing has read
// it yet. Reading it mounts every episode in turn; the one mounted before is
// mounted again, and in a level (where the list has been read to start it)
// nothing is remounted.
void qxGUISaveLoad_ReadEpisodeTitles()
{
    if (qxEpisode_list.count > 0 || drevMain_bLevelOpen)
        return;
    // A copy is kept because qxRes_state.episode may change while each episode is mounted.
    char mounted[QXRES_EPISODE_SIZE];
    stdUtil_Format(mounted, sizeof mounted, "%s", qxRes_state.episode);
    qxEpisode_BuildList();
    qxRes_SetEpisode(mounted);
}

// Titles are read and the profile followed before the list is built, so the list comes from the
// right folder and the preview can name episodes.
void qxGUISaveLoad_Prepare(int save)
{
    qxGUISaveLoad_save = save;
    qxGUISaveLoad_ReadEpisodeTitles();
    qxGUISaveLoad_FollowProfile();
    qxGUISaveLoad_BuildList();
    El(QXGUISL_EL_SELECT_LABEL)->visible = !save;
    El(QXGUISL_EL_NAME_LABEL)->visible = save;
    El(QXGUISL_EL_NAME)->visible = save;
    El(QXGUISL_EL_DELETE)->visible = qxGUISaveLoad_numRows > 0;
    qxGUISaveLoad_SetOkVisibility();
    El(QXGUISL_EL_TITLE)->text = qxGUI_Localise(save ? u"GUI_SLSAVEGAME" : u"GUI_SLLOADGAME");
    stdMenu_SetEnterElement(&qxGUISaveLoad_menu, El(QXGUISL_EL_OK));
    stdMenu_SetEscapeElement(&qxGUISaveLoad_menu, El(QXGUISL_EL_CANCEL));
    qxGUISaveLoad_menu.focused = save ? El(QXGUISL_EL_NAME) : nullptr;
    // In save mode the name box has focus, so the preview shows the open game and nothing is
    // copied into the name.
    qxGUISaveLoad_RefreshPreview(0);
    // Emptied last, so each visit starts with an empty name box.
    qxGUISaveLoad_aName[0] = 0;
}

// If the open level matches the saved episode and level, the game is loaded in place and 1 is
// returned. Otherwise the load is requested and QXGUISL_RESULT_OTHER_LEVEL is returned. With no
// selection, the result comes back unchanged.
int qxGUISaveLoad_Load(int result)
{
    const qxGUISaveRow* row = qxGUISaveLoad_Selected();
    if (!row)
        return result;
    const drevSaveHeader& h = row->header;
    const drevWorldRec* world = drevMain_pCurrentWorld;
    if (drevMain_bLevelOpen && world && strcmp(world->episodeName, h.episodeName) == 0 &&
        strcmp(world->fileName, h.levelName) == 0) {
        qxGUISaveLoad_calls.loadInPlace(row->fileName);
        return 1;
    }
    qxGUISaveLoad_calls.requestLoadGame(h.episodeName, row->fileName, h.levelName, row->text);
    return QXGUISL_RESULT_OTHER_LEVEL;
}

// An exact, case-sensitive compare, unlike the sort's CompareText. Two empty strings match.
bool qxGUISaveLoad_SameText(const char16_t* a, const char16_t* b)
{
    for (; *a && *a == *b; a++, b++) {
    }
    return *a == *b;
}

// 0 when the user chose not to overwrite or the save was not written (the
// user has been told, and the screen stays).
int qxGUISaveLoad_Save()
{
    // A name equal to an existing row's text overwrites that row's file after a yes. Any other
    // name goes to the next free msav file.
    char fileName[QXGUISL_FILE_CHARS];
    const qxGUISaveRow* match = nullptr;
    for (int i = 0; i < qxGUISaveLoad_numRows && !match; i++)
        if (qxGUISaveLoad_SameText(qxGUISaveLoad_aRows[i].text, qxGUISaveLoad_aName))
            match = &qxGUISaveLoad_aRows[i];
    if (match) {
        if (!qxGUISaveLoad_calls.yesNo(qxGUI_Localise(u"GUI_SLOVERWRITE"), qxGUI_Localise(u"GUI_SLCONFIRM_OVERWRITE")))
            return 0;
        stdUtil_Format(fileName, sizeof fileName, "%s", match->fileName);
    } else {
        qxGUISaveLoad_NextFileName(fileName, sizeof fileName);
    }
    char16_t description[DREVSAVEGAME_DESC_CHARS];
    // Written as "<level title>~<name>", the form that AddFile splits when the list is read again.
    stdWFormat_Format(description, DREVSAVEGAME_DESC_CHARS, u"%ls~%ls", {qxGUI_GetLevelTitle(), qxGUISaveLoad_aName});
    // The save counts as written only when both the request and the processing succeed.
    if (!qxGUISaveLoad_calls.requestSave(fileName, 1, 1, description) || !qxGUISaveLoad_calls.processPending()) {
        qxGUISaveLoad_calls.message(qxGUI_Localise(u"ERROR"), drevSaveGame_NotSavedText(fileName));
        return 0;
    }
    return 1;
}

} // namespace

// OK and a list double-click go on to save or load; every other result ends the screen. An empty
// save name or a failed save shows the screen again, unless the program is quitting. A load always
// ends the screen.
int qxGUISaveLoad_Show(int save)
{
    qxGUISaveLoad_Prepare(save);
    int result;
    for (;;) {
        result = qxGUISaveLoad_calls.runMenu(&qxGUISaveLoad_menu);
        if (result != STDMENU_RESULT_OK && result != QXGUISL_ID_LIST)
            break;
        if (save && !qxGUISaveLoad_aName[0]) {
            qxGUISaveLoad_calls.message(qxGUI_Localise(u"ERROR"), qxGUI_Localise(u"GUI_CSLMUSTENTERNAME"));
        } else if (!save) {
            result = qxGUISaveLoad_Load(result);
            break;
        } else if (qxGUISaveLoad_Save()) {
            result = 1;
            break;
        }
        if (qxGUI_IsQuitting())
            break;
    }
    qxGUISaveLoad_FreeList();
    return result;
}
