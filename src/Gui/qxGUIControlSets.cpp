// The control-set screen and its files. The header is read field by field;
// names are opened only when plain (a listed name that holds a separator
// would open a file outside the folder), and a set is written beside the old
// file and renamed over it, so a failed write keeps the old set.
#include "Gui/qxGUIControlSets.h"

#include "General/stdByteIO.h"
#include "General/stdDirectory.h"
#include "General/stdTextFile.h"
#include "General/stdUtil.h"
#include "Gameplay/drevControl.h"
#include "Gui/qxGUI.h"
#include "Gui/qxGUIDialog.h"
#include "Gui/qxGUISetup.h"
#include "Main/qxMain.h"
#include "Main/qxStrings.h"
#include "Main/qxWin.h"
#include "Platform/platFile.h"
#include "Win95/stdPlatform.h"

#include <cstring>
#include <string>

// The control-set screen, built once by Startup from qxGUIControlSets_aElements and shared by the
// load and save forms; Show switches between them only by element visibility and the title text.
stdMenuRec qxGUIControlSets_menu;

// Indices into qxGUIControlSets_aElements, so they must follow that array's order. A path is
// "controls\" (9 chars) plus a plain name of at most 127 chars and a terminator, 137 in all, which
// fits in PATH_CHARS.
enum : int {
    QXGUICONTROLSETS_EL_TITLE = 0,
    QXGUICONTROLSETS_EL_NAMELABEL = 1,
    QXGUICONTROLSETS_EL_NAME = 2,
    QXGUICONTROLSETS_EL_SELECT = 3,
    QXGUICONTROLSETS_EL_LIST = 4,
    QXGUICONTROLSETS_EL_OK = 5,
    QXGUICONTROLSETS_EL_CANCEL = 6,
    QXGUICONTROLSETS_EL_DELETE = 7,
    QXGUICONTROLSETS_PATH_CHARS = 160,
};

// The name box's buffer: cleared by Show, filled from a row's description by a list click, and
// read by Accept both as the description to save and as the key for finding a set to overwrite.
static char16_t qxGUIControlSets_aName[QXGUICONTROLSETS_DESC_CHARS];
// Only rows 0 to numRows-1 are valid after a listing; each list item's id is its row index, which
// Selected relies on.
static qxGUIControlSetRow qxGUIControlSets_aRows[QXGUICONTROLSETS_MAX_SETS];
static int qxGUIControlSets_numRows;
static stdMenuList qxGUIControlSets_list;

namespace {

int qxGUIControlSets_ListClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick);
int qxGUIControlSets_DeleteClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick);

} // namespace

// The menu run returns 1 for OK and -1 for Cancel; Delete has id 0, and its work is done by its
// click handler.
static stdMenuElement qxGUIControlSets_aElements[] = {
    QXGUISETUP_ELEMENT(STDMENU_LABEL, 0, QXGUI_FONT_LARGE0, u"GUI_CSLSAVESET", 3, 70, 35, 500, 100, nullptr),
    QXGUISETUP_ELEMENT(STDMENU_LABEL, 0, QXGUI_FONT_SMALL0, u"GUI_CSLENTERSETNAME", 0, 400, 160, 200, 40, nullptr),
    QXGUISETUP_ELEMENT(STDMENU_TEXT_BOX, 0, QXGUI_FONT_SMALL0, nullptr, QXGUICONTROLSETS_DESC_CHARS, 400, 205, 200, 20, nullptr),
    QXGUISETUP_ELEMENT(STDMENU_LABEL, 0, QXGUI_FONT_SMALL0, u"GUI_CSLSETSELECT", 0, 40, 135, 330, 20, nullptr),
    QXGUISETUP_ELEMENT(STDMENU_LIST_BOX, QXGUICONTROLSETS_ID_LIST, QXGUI_FONT_SMALL0, nullptr, 0, 40, 160, 330, 241, nullptr),
    QXGUISETUP_BUTTON(1, QXGUI_FONT_MED0, u"GUI_OK", 440, 430, 200, 40, nullptr),
    QXGUISETUP_BUTTON(-1, QXGUI_FONT_MED0, u"GUI_CANCEL", 0, 430, 200, 40, nullptr),
    QXGUISETUP_BUTTON(0, QXGUI_FONT_MED0, u"GUI_CSLDELETE", 230, 430, 180, 40, nullptr),
    QXGUISETUP_END,
};
// Index 0 titles the load form and 1 the save form; Show picks one by its save flag.
static const char16_t* qxGUIControlSets_aTitles[2]; // load, save

// The name buffer, the list arrows and both click handlers are put into the elements before the
// menu is built from them.
int qxGUIControlSets_Startup()
{
    stdMenuElement* e = qxGUIControlSets_aElements;
    e[QXGUICONTROLSETS_EL_NAME].buffer = qxGUIControlSets_aName;
    e[QXGUICONTROLSETS_EL_LIST].bitmapPair = qxGUI_aListArrows;
    e[QXGUICONTROLSETS_EL_LIST].click = qxGUIControlSets_ListClick;
    e[QXGUICONTROLSETS_EL_DELETE].click = qxGUIControlSets_DeleteClick;
    qxGUIControlSets_menu = stdMenuRec {};
    qxGUI_MenuDefaults(&qxGUIControlSets_menu, e, -1);
    qxGUI_InitMenu(&qxGUIControlSets_menu, qxGUI_aBitmaps[QXGUI_BM_SETUP]);
    qxGUIControlSets_aTitles[0] = qxStrings_Get("GUI_CSLLOADSET");
    qxGUIControlSets_aTitles[1] = qxStrings_Get("GUI_CSLSAVESET");
    return 1;
}

void qxGUIControlSets_Shutdown() {}

// ---- Files --------------------------------------------------------------------------------

bool qxGUIControlSets_ParseHeader(const uint8_t* data, size_t size, qxGUIControlSetHeader* out)
{
    // The header is a 4-byte version and 64 16-bit units, 132 bytes; success is judged once, after
    // all reads, by the reader's Ok state and the version, so a short buffer gives false.
    stdByteReader r(data, size);
    out->version = r.S32();
    for (int i = 0; i < QXGUICONTROLSETS_DESC_CHARS; i++)
        out->description[i] = (char16_t)r.U16();
    // A description filling all 64 units with no zero loses its last unit here, so every parsed
    // description is terminated.
    out->description[QXGUICONTROLSETS_DESC_CHARS - 1] = 0;
    return r.Ok() && out->version == QXGUICONTROLSETS_VERSION;
}

namespace {

// A name the folder path may take: no separator, no parent, bounded.
bool qxGUIControlSets_IsPlain(const char* name)
{
    // strnlen stops at 128, so an unterminated name is not read past that; the length must be 1 to
    // 127. A name holding a backslash, slash or colon, or ".." anywhere (as in "a..b.ctm"), is
    // refused.
    const size_t n = strnlen(name, QXGUICONTROLSETS_FILE_CHARS);
    return n > 0 && n < QXGUICONTROLSETS_FILE_CHARS && !strpbrk(name, "\\/:") && !strstr(name, "..");
}

bool qxGUIControlSets_Path(char* out, size_t size, const char* fileName)
{
    if (!qxGUIControlSets_IsPlain(fileName)) {
        qxMain_LogPrint("Control set name '%s' is not a plain file name\n", fileName);
        return false;
    }
    // The path is accepted only when stdUtil_Format's return value is below the buffer size.
    return stdUtil_Format(out, size, "controls\\%s", fileName) < (int)size;
}

// Opens the set for reading and reads its header; the text reader stays open
// on the binding lines when true.
bool qxGUIControlSets_OpenHeader(const char* fileName, qxGUIControlSetHeader* header)
{
    char path[QXGUICONTROLSETS_PATH_CHARS];
    if (!qxGUIControlSets_Path(path, sizeof path, fileName) || !stdTextFile_Open(path))
        return false;
    uint8_t bytes[QXGUICONTROLSETS_HEADER_SIZE];
    // Exactly HEADER_SIZE bytes are taken through the text reader, leaving it at the first binding
    // line; after true the caller must call stdTextFile_Close.
    if (stdTextFile_ReadBytes(bytes, (int)sizeof bytes) && qxGUIControlSets_ParseHeader(bytes, sizeof bytes, header))
        return true;
    STD_ERROR("Control set '%s' has no version %d header; refused.\n", path, QXGUICONTROLSETS_VERSION);
    // After a failure the reader is closed here, so callers close it only after true.
    stdTextFile_Close();
    return false;
}

} // namespace

bool qxGUIControlSets_Load(const char* fileName)
{
    qxGUIControlSetHeader header;
    if (!qxGUIControlSets_OpenHeader(fileName, &header))
        return false;
    // The reader empties the table before it reads; a broken body must not
    // leave the player without bindings.
    static drevControlFunction saved[DREVCONTROL_MAXFUNCTIONS];
    memcpy(saved, drevControl_aFunctions, sizeof saved);
    const uint32_t savedSettings = drevControl_settings;
    // ReadBindings reads from the reader OpenHeader left just after the header.
    const bool ok = drevControl_ReadBindings() != 0;
    // The reader is closed on both outcomes, before anything is restored.
    stdTextFile_Close();
    if (!ok) {
        memcpy(drevControl_aFunctions, saved, sizeof saved);
        drevControl_settings = savedSettings;
        qxMain_LogPrint("Control set %s has no bindings; the current ones are kept\n", fileName);
        return false;
    }
    // Only a successful load changes the Windows-key hook, following the flag in the settings just
    // read.
    qxGUISetup_pSetWinKeyHook((drevControl_settings & DREVCONTROL_NO_WINDOWS_KEY) != 0);
    return true;
}

// Bindings are written as text to "<path>.new", read back into memory and the temporary file
// removed; the header is then put before that text and the whole written over path in one atomic
// step, the only step that touches the old set.
bool qxGUIControlSets_Save(const char* fileName, const char16_t* description)
{
    char path[QXGUICONTROLSETS_PATH_CHARS];
    if (!qxGUIControlSets_Path(path, sizeof path, fileName))
        return false;
    // Eight extra chars leave room for the ".new" suffix.
    char temp[QXGUICONTROLSETS_PATH_CHARS + 8];
    stdUtil_Format(temp, sizeof temp, "%s.new", path);
    platFile_MakeParentDirs(temp);
    if (!stdTextFile_OpenWrite(temp)) {
        qxMain_LogPrint("The control set %s could not be written\n", path);
        qxWin_NoteUserWrite(path, 0);
        return false;
    }
    int ok = drevControl_WriteBindings();
    // The writer's handle is taken and closed here so that a failing close makes ok false;
    // CloseWrite then runs with a zero handle.
    stdFile_t handle = stdTextFile_writer.handle;
    stdTextFile_writer.handle = 0;
    ok &= stdPlatform_pHS->fileClose(handle) == 0;
    stdTextFile_CloseWrite();
    std::string text;
    // The && skips the read back when writing or closing already failed.
    ok = ok && platFile_ReadAll(temp, text);
    // The temporary file is removed on every path once it was opened.
    platFile_Remove(temp);
    if (ok) {
        stdByteWriter w;
        w.S32(QXGUICONTROLSETS_VERSION);
        // The description is capped at 63 units: one of 70 units keeps its first 63, followed by
        // zeros up to 64, so the header is always 132 bytes, as ParseHeader reads it.
        size_t n = description ? stdUtil_WideLength(description) : 0;
        if (n > QXGUICONTROLSETS_DESC_CHARS - 1)
            n = QXGUICONTROLSETS_DESC_CHARS - 1;
        for (int i = 0; i < QXGUICONTROLSETS_DESC_CHARS; i++)
            w.U16(i < (int)n ? (uint16_t)description[i] : 0);
        w.Bytes(text.data(), text.size());
        ok = platFile_WriteAtomic(path, w.bytes.data(), w.bytes.size());
    }
    if (!ok)
        qxMain_LogPrint("The control set %s could not be written; the old one is kept\n", path);
    // The write is reported with its outcome on success and on failure alike.
    qxWin_NoteUserWrite(path, ok);
    return ok != 0;
}

// ---- The list -----------------------------------------------------------------------------

void qxGUIControlSets_FreeList()
{
    // The list is freed only once allocated; numRows is reset so Row and Selected return null.
    if (qxGUIControlSets_list.items.data)
        stdMenu_ListFree(&qxGUIControlSets_list);
    qxGUIControlSets_numRows = 0;
}

int qxGUIControlSets_List()
{
    qxGUIControlSets_FreeList();
    stdMenu_ListInit(&qxGUIControlSets_list, QXGUICONTROLSETS_MAX_SETS, 1);
    stdDirectory_Create("controls");
    stdDirSearch* search = stdDirectory_BeginSearch("controls", STDDIR_BY_EXTENSION, "ctm");
    stdDirEntry entry;
    // Listing stops after 50 rows; further files are not shown.
    while (search && qxGUIControlSets_numRows < QXGUICONTROLSETS_MAX_SETS && stdDirectory_NextEntry(search, &entry)) {
        // Folders and names that fail IsPlain are skipped before any open.
        if (entry.folderFlag || !qxGUIControlSets_IsPlain(entry.aFileName))
            continue;
        qxGUIControlSetRow& row = qxGUIControlSets_aRows[qxGUIControlSets_numRows];
        stdUtil_Format(row.fileName, sizeof row.fileName, "%s", entry.aFileName);
        // The lower-cased copy is the row's file name, which NewName and Accept compare against.
        stdUtil_ToLower(row.fileName);
        // A file that cannot be opened or lacks a version 1 header is skipped; numRows does not
        // advance, so the next file reuses this slot.
        if (!qxGUIControlSets_OpenHeader(row.fileName, &row.header))
            continue;
        stdTextFile_Close();
        // The item shows the description and carries the row index as its id.
        stdMenu_ListAdd(&qxGUIControlSets_list, row.header.description, qxGUIControlSets_numRows);
        qxGUIControlSets_numRows++;
    }
    if (search)
        stdDirectory_EndSearch(search);
    // A final item with null text and id 0 follows the rows.
    stdMenu_ListAdd(&qxGUIControlSets_list, nullptr, 0);
    return qxGUIControlSets_numRows;
}

const qxGUIControlSetRow* qxGUIControlSets_Row(int index)
{
    return index >= 0 && index < qxGUIControlSets_numRows ? &qxGUIControlSets_aRows[index] : nullptr;
}

// Takes the first free number: with set0000.ctm and set0002.ctm listed it gives set0001.ctm. There
// are at most 50 rows, so a free name turns up within 51 tries.
void qxGUIControlSets_NewName(char* out, size_t size)
{
    for (int number = 0;; number++) {
        stdUtil_Format(out, size, "set%04d.ctm", number);
        bool used = false;
        for (int i = 0; i < qxGUIControlSets_numRows && !used; i++)
            used = strcmp(qxGUIControlSets_aRows[i].fileName, out) == 0;
        if (!used)
            return;
    }
}

// ---- The screen ---------------------------------------------------------------------------

namespace {

stdMenuElement* qxGUIControlSets_El(int index) { return &qxGUIControlSets_menu.elements[index]; }

const qxGUIControlSetRow* qxGUIControlSets_Selected()
{
    const int row = qxGUIControlSets_El(QXGUICONTROLSETS_EL_LIST)->value;
    // A position counts only when its item's id equals it; the final null item at position numRows
    // has id 0, so it gives -1, except when numRows is 0, where Row(0) returns null anyway.
    return qxGUIControlSets_Row(stdMenu_ListGetId(&qxGUIControlSets_list, row) == row ? row : -1);
}

// Set by Show; Relist and Accept choose the form by it.
int qxGUIControlSets_save;

void qxGUIControlSets_Relist()
{
    qxGUIControlSets_List();
    stdMenuElement* list = qxGUIControlSets_El(QXGUICONTROLSETS_EL_LIST);
    stdMenu_ListBind(list, &qxGUIControlSets_list);
    // Each listing selects the first row again.
    list->value = 0;
    // Delete shows only with rows; OK shows always on the save form, but on the load form only
    // with rows.
    qxGUIControlSets_El(QXGUICONTROLSETS_EL_DELETE)->visible = qxGUIControlSets_numRows > 0;
    qxGUIControlSets_El(QXGUICONTROLSETS_EL_OK)->visible = qxGUIControlSets_save || qxGUIControlSets_numRows > 0;
}

int qxGUIControlSets_ListClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick)
{
    stdMenu_ListClick(element, menu, x, y, doubleClick);
    const qxGUIControlSetRow* row = qxGUIControlSets_Selected();
    if (row) {
        size_t n = stdUtil_WideLength(row->header.description);
        // A description of at most 63 units plus its terminator fits in the 64-unit name buffer.
        memcpy(qxGUIControlSets_aName, row->header.description, (n + 1) * sizeof(char16_t));
        stdMenu_DrawElement(qxGUIControlSets_El(QXGUICONTROLSETS_EL_NAME), menu, 1);
    }
    // A double click returns the list id, which Show handles like OK.
    return doubleClick ? QXGUICONTROLSETS_ID_LIST : 0;
}

int qxGUIControlSets_DeleteClick(stdMenuElement*, stdMenuRec* menu, int, int, int)
{
    qxGUISetup_Click(menu);
    const qxGUIControlSetRow* row = qxGUIControlSets_Selected();
    // The file is deleted only after Yes; the list is rebuilt afterwards so rows and selection
    // follow the folder.
    if (row && qxGUIDialog_YesNo(qxStrings_Get("GUI_CSLDELETE"), qxStrings_Get("GUI_CSLCONFIRM_DELETE"))) {
        char path[QXGUICONTROLSETS_PATH_CHARS];
        if (qxGUIControlSets_Path(path, sizeof path, row->fileName))
            stdDirectory_DeleteFile(path);
        qxGUIControlSets_Relist();
    }
    // The screen is redrawn after the dialog whether or not a set was deleted.
    stdMenu_Redraw(menu);
    return 0;
}

// One pass of the screen's OK: 0 to run the menu again, else the result.
int qxGUIControlSets_Accept(int result)
{
    // Load form: a failed load gives Cancel; with no selected row the menu's result (1 or 12345)
    // is returned unchanged.
    if (!qxGUIControlSets_save) {
        const qxGUIControlSetRow* row = qxGUIControlSets_Selected();
        if (row && !qxGUIControlSets_Load(row->fileName))
            return QXGUI_ID_CANCEL;
        return result;
    }
    // An empty name shows a message and returns 0, so the menu runs again.
    if (!qxGUIControlSets_aName[0]) {
        qxGUIDialog_Message(qxStrings_Get("ERROR"), qxStrings_Get("GUI_CSLMUSTENTERNAME"));
        return 0;
    }
    char fileName[QXGUICONTROLSETS_FILE_CHARS] = {};
    // The first row with the same description is overwritten after Yes; No returns 0 and the menu
    // runs again.
    for (int i = 0; i < qxGUIControlSets_numRows; i++) {
        const qxGUIControlSetRow& row = qxGUIControlSets_aRows[i];
        if (std::u16string_view(row.header.description) != std::u16string_view(qxGUIControlSets_aName))
            continue;
        if (!qxGUIDialog_YesNo(qxStrings_Get("GUI_CSLOVERWRITE"), qxStrings_Get("GUI_CSLCONFIRM_OVERWRITE")))
            return 0;
        stdUtil_Format(fileName, sizeof fileName, "%s", row.fileName);
        break;
    }
    // With no matching description a fresh set name is chosen.
    if (!fileName[0])
        qxGUIControlSets_NewName(fileName, sizeof fileName);
    return qxGUIControlSets_Save(fileName, qxGUIControlSets_aName) ? QXGUI_ID_OK : QXGUI_ID_CANCEL;
}

} // namespace

int qxGUIControlSets_Show(int save)
{
    qxGUIControlSets_save = save != 0;
    stdMenuRec* menu = &qxGUIControlSets_menu;
    qxGUIControlSets_Relist();
    qxGUIControlSets_El(QXGUICONTROLSETS_EL_SELECT)->visible = !save;
    qxGUIControlSets_El(QXGUICONTROLSETS_EL_NAMELABEL)->visible = save != 0;
    qxGUIControlSets_El(QXGUICONTROLSETS_EL_NAME)->visible = save != 0;
    qxGUIControlSets_El(QXGUICONTROLSETS_EL_TITLE)->text = qxGUIControlSets_aTitles[save ? 1 : 0];
    stdMenu_SetEnterElement(menu, qxGUIControlSets_El(QXGUICONTROLSETS_EL_OK));
    stdMenu_SetEscapeElement(menu, qxGUIControlSets_El(QXGUICONTROLSETS_EL_CANCEL));
    qxGUIControlSets_aName[0] = 0;
    int result = QXGUI_ID_CANCEL;
    // Results other than OK or a list double click end the loop at once; when Accept returns 0 the
    // result becomes Cancel and the menu runs again, so Cancel is returned if quitting stops the
    // loop there.
    while (!qxGUI_IsQuitting()) {
        result = stdMenu_Run(menu);
        if (result != QXGUI_ID_OK && result != QXGUICONTROLSETS_ID_LIST)
            break;
        const int accepted = qxGUIControlSets_Accept(result);
        if (accepted) {
            result = accepted;
            break;
        }
        result = QXGUI_ID_CANCEL;
    }
    // Rows are freed when the screen closes; Row returns null afterwards.
    qxGUIControlSets_FreeList();
    return result;
}
