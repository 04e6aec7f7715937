// The character editor. The blade and model tables are data files: a count
// larger than the lines that follow, or a name that could leave the game's
// folders, never reaches an allocation or a path. With an empty table there
// is nothing to choose: nothing is drawn for it, its arrows do nothing, and
// Save keeps what the character had.
#include "Gui/qxGUIEditCharacter.h"

#include "General/stdBitmap.h"
#include "General/stdCore.h"
#include "General/stdDirectory.h"
#include "General/stdScan.h"
#include "Gui/qxGUI.h"
#include "Gui/qxGUIEditPreview.h"
#include "Gui/qxGUIForce.h"
#include "Gui/qxGUIStartGame.h"
#include "Main/qxPlayer.h"
#include "Main/qxStrings.h"
#include "Platform/platClock.h"
#include "Win95/stdDisplay.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

// The menu record that Startup binds to gElements and that Show runs; DrawPreview also restores
// the background through it.
stdMenuRec qxGUIEditCharacter_menu;

const qxGUIEditCharacterCalls qxGUIEditCharacter_defaultCalls = {
    .showPowers = [](int ranked, const char16_t* name) { return qxGUIForce_Show(ranked, 1, 0, name, nullptr, 0); },
    .loadPreviewModel = qxGUIEditPreview_LoadModel,
    .freePreviewModel = qxGUIEditPreview_FreeModel,
};
// Show and DrawPreview call through this copy, so replacing one of its members changes what they
// reach, while qxGUIEditCharacter_defaultCalls keeps the initial set to copy back from.
qxGUIEditCharacterCalls qxGUIEditCharacter_calls = qxGUIEditCharacter_defaultCalls;

namespace {

// ReadFile stops once this many bytes have been appended, though the last 4096-byte chunk can
// carry the string a little past it.
constexpr size_t kMaxFile = 1 << 16;

// The single editor state: both tables, the indices selected in them, and the character's fields
// as read in Show, which Save writes back wherever no table entry is selected.
struct Editor {
    qxEditBladeTable blades;
    qxEditModelTable models;
    // Indices into the tables; they can be 0 with an empty table, so every reader checks them
    // against count and present.
    int blade;
    int model;
    uint32_t changeMs; // 0: no change pending
    // Nonzero while the preview holds a model that freePreviewModel must release before another
    // load or on exit.
    int modelLoaded;
    char16_t name[QXPLAYER_NAME_CHARS];
    char modelFile[QXPLAYER_FILE_SIZE];
    char soundClass[QXPLAYER_FILE_SIZE];
    char side[QXPLAYER_FILE_SIZE];
    char tip[QXPLAYER_FILE_SIZE];
} E;

// Text buffers that Startup points labels 1, 2 and 8 at and that Show and SetModelName fill;
// gModelName holds at most 16 UTF-16 units.
char16_t gTitle[128];
char16_t gRank[128];
char16_t gModelName[16];

void PreviewDraw(stdMenuElement* element, stdMenuRec* menu, tVBuffer* surface, int erase);
void BladeDraw(stdMenuElement* element, stdMenuRec* menu, tVBuffer* surface, int erase);
int StepClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick);

// One element with visible set to 1 and no callbacks; ED_CLICK adds StepClick as the click
// handler, so the arrow buttons act inside the running menu.
#define ED_EL(type, id, font, text, value, x, y, w, h) \
    {type, id, font, {text}, value, x, y, w, h, 1, 0, nullptr, nullptr, nullptr, nullptr, {}, 0}
#define ED_CLICK(id, bitmap, x, y) \
    {STDMENU_PICTURE_BUTTON, id, 0, {nullptr}, bitmap, x, y, 24, 24, 1, 0, nullptr, nullptr, StepClick, nullptr, {}, 0}
#define ED_CUSTOM(x, y, w, h, fn) {STDMENU_CUSTOM, 0, 0, {nullptr}, 0, x, y, w, h, 1, 0, nullptr, fn, nullptr, nullptr, {}, 0}

// Positions here are referenced by number: QXEDIT_EL_PREVIEW (6), QXEDIT_EL_BLADE (7),
// QXEDIT_EL_MODEL_NAME (8), and 1 to 5, 13 and 15 in Startup and Show; inserting an element shifts
// them all.
stdMenuElement gElements[] = {
    ED_EL(STDMENU_LABEL, 0, 5, u"GUI_EDIT_CHARACTER", 3, 240, 15, 400, 50),
    ED_EL(STDMENU_LABEL, 0, 1, nullptr, 3, 240, 60, 400, 30),
    ED_EL(STDMENU_LABEL, 0, 0, nullptr, 0, 30, 60, 140, 20),
    ED_EL(STDMENU_LABEL, 0, 2, nullptr, 3, 310, 90, 270, 20),
    ED_EL(STDMENU_PICTURE_BUTTON, 105, 0, nullptr, QXGUI_BM_ARROW_LEFT, 6, 90, 24, 24),
    ED_EL(STDMENU_PICTURE_BUTTON, 104, 0, nullptr, QXGUI_BM_ARROW_RIGHT, 170, 90, 24, 24),
    ED_CUSTOM(QXEDIT_PREVIEW_X, QXEDIT_PREVIEW_Y, QXEDIT_PREVIEW_SIZE, QXEDIT_PREVIEW_SIZE, PreviewDraw),
    ED_CUSTOM(80, 115, 50, 260, BladeDraw),
    ED_EL(STDMENU_LABEL, 0, 0, nullptr, 3, 336, 380, 216, 30),
    ED_CLICK(QXEDIT_ID_MODEL_PREV, QXGUI_BM_ARROW_LEFT, 312, 380),
    ED_CLICK(QXEDIT_ID_MODEL_NEXT, QXGUI_BM_ARROW_RIGHT, 552, 380),
    ED_CLICK(QXEDIT_ID_BLADE_PREV, QXGUI_BM_ARROW_LEFT, 70, 380),
    ED_CLICK(QXEDIT_ID_BLADE_NEXT, QXGUI_BM_ARROW_RIGHT, 113, 380),
    ED_EL(STDMENU_TEXT_BUTTON, -1, 2, u"GUI_CANCEL", 3, 20, 430, 170, 40),
    ED_EL(STDMENU_TEXT_BUTTON, QXEDIT_ID_POWERS, 2, u"GUI_FORCEPOWERS", 3, 290, 430, 170, 40),
    ED_EL(STDMENU_TEXT_BUTTON, QXEDIT_ID_SAVE, 2, u"GUI_SAVE", 3, 470, 430, 170, 40),
    {STDMENU_END, 0, 0, {nullptr}, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, {}, 0},
};

// A name from data that may become part of a path.
bool Plain(const char* name)
{
    // Rejects an empty name, any '/', '\\' or ':', and ".." anywhere, so "saber.bm" passes but
    // "a..b" does not.
    return name[0] && !strchr(name, '/') && !strchr(name, '\\') && !strchr(name, ':') && !strstr(name, "..");
}

// Splits on '\n' and drops '\r' and NUL bytes, so CRLF files give the same lines; blank lines
// inside stay as empty strings, and a last line without a newline is kept only if it is not empty.
std::vector<std::string> Lines(const char* text, size_t size)
{
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < size; i++) {
        const char c = text[i];
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r' && c != 0) {
            line += c;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// The announced count, or -1 when the first line is no count or it exceeds the lines.
int Count(const std::vector<std::string>& lines, const char* format)
{
    int count = -1;
    // The first line must match the format, e.g. "numblades: %d"; a missing or unmatched first
    // line gives -1.
    if (lines.empty() || stdScan_Format(lines[0].c_str(), format, &count) != 1)
        return -1;
    // lines.size() - 1 is safe because lines is not empty here; e.g. "numblades: 5" followed by
    // three lines gives -1, and so does any count above QXEDIT_MAX_ENTRIES (256).
    if (count < 0 || (size_t)count > lines.size() - 1 || count > QXEDIT_MAX_ENTRIES) {
        STD_WARNING("a table announces %d entries with %zu lines after it; it stays empty", count, lines.size() - 1);
        return -1;
    }
    return count;
}

// Splits "index: a b c" into the index and up to three words (each cut to 31).
int Fields(const std::string& line, int* index, char words[3][QXEDIT_NAME_CHARS])
{
    // The character right after the number must be ':', otherwise the line yields no words.
    const char* p = stdScan_Int(line.c_str(), index);
    if (!p || *p != ':')
        return 0;
    p++;
    int n = 0;
    // At most three words are taken; anything after the third is ignored.
    while (n < 3) {
        while (*p == ' ' || *p == '\t')
            p++;
        if (!*p)
            break;
        int k = 0;
        while (*p && *p != ' ' && *p != '\t') {
            // A longer word keeps its first 31 characters and the rest of it is skipped, so the
            // terminator always fits.
            if (k < QXEDIT_NAME_CHARS - 1)
                words[n][k++] = *p;
            p++;
        }
        words[n][k] = 0;
        n++;
    }
    // The number of words found, 0 to 3; both parsers accept only 3.
    return n;
}

std::string ReadFile(const char* path)
{
    std::string data;
    stdFile_t f = stdPlatform_pHS->fileOpen(path, "rb");
    // A file that does not open gives an empty string, which has no count line and so parses to an
    // empty table.
    if (!f)
        return data;
    char buffer[4096];
    size_t got;
    // Reading ends on a zero-length read or once the size reaches kMaxFile.
    while (data.size() < kMaxFile && (got = stdPlatform_pHS->fileRead(f, buffer, sizeof buffer)) > 0)
        data.append(buffer, got);
    stdPlatform_pHS->fileClose(f);
    return data;
}

void SetModelName()
{
    // Cleared first, so an out-of-range or absent selection leaves the label blank.
    gModelName[0] = 0;
    if (E.model < 0 || E.model >= E.models.count || !E.models.entries[E.model].present)
        return;
    char base[QXEDIT_NAME_CHARS];
    // The file name, cut to 31 characters, loses its last extension and is uppercased to form the
    // string key: "kyle.3do" looks up "KYLE".
    snprintf(base, sizeof base, "%s", E.models.entries[E.model].file);
    if (char* dot = strrchr(base, '.'))
        *dot = 0;
    for (char* c = base; *c; c++)
        *c = (char)toupper((unsigned char)*c);
    const char16_t* text = qxStrings_Get(base);
    // The looked-up text is cut to the 16 units of gModelName.
    qxGUINet_Copy16(gModelName, text, 16);
}

int StepClick(stdMenuElement* element, stdMenuRec* menu, int, int, int)
{
    switch (element->id) {
    case QXEDIT_ID_MODEL_PREV:
    case QXEDIT_ID_MODEL_NEXT: {
        // Only models of the character's personality are reachable; when no other one matches, the
        // index comes back unchanged and nothing is redrawn or reloaded.
        const int next = qxGUIEditCharacter_StepModel(&E.models, E.model,
                                                      element->id == QXEDIT_ID_MODEL_NEXT ? 1 : -1,
                                                      qxPlayer_character.personality);
        if (next != E.model) {
            E.model = next;
            SetModelName();
            stdMenu_DrawElement(&gElements[QXEDIT_EL_MODEL_NAME], menu, 1);
            // The "| 1" keeps the stamp nonzero, since 0 means nothing pending; DrawPreview waits
            // QXEDIT_MODEL_DELAY_MS after the last click, so clicking quickly through several
            // models loads only the last one.
            E.changeMs = platClock_GetTicks() | 1;
        }
        break;
    }
    case QXEDIT_ID_BLADE_PREV:
    case QXEDIT_ID_BLADE_NEXT:
        // Steps only to present blades; with an empty table StepBlade returns the same index.
        E.blade = qxGUIEditCharacter_StepBlade(&E.blades, E.blade, element->id == QXEDIT_ID_BLADE_NEXT ? 1 : -1);
        // Erase is 1, so the previous blade picture is cleared before the new one is drawn.
        stdMenu_DrawElement(&gElements[QXEDIT_EL_BLADE], menu, 1);
        break;
    }
    return 0;
}

void PreviewIdle(stdMenuRec* menu)
{
    // Called on each idle pass without erasing, which is what animates the turning preview.
    if (stdMenu_DrawAllowed())
        stdMenu_DrawElement(&gElements[QXEDIT_EL_PREVIEW], menu, 0);
}

void PreviewDraw(stdMenuElement* element, stdMenuRec* menu, tVBuffer*, int)
{
    (void)element;
    (void)menu;
    // The element and menu are unused; the work goes through DrawPreview with the current time,
    // the same entry that tests call with a time of their own.
    qxGUIEditCharacter_DrawPreview(platClock_GetTicks());
}

void BladeDraw(stdMenuElement* element, stdMenuRec* menu, tVBuffer* surface, int erase)
{
    const stdRect rect = stdMenu_ElementRect(element);
    if (erase)
        stdMenu_RestoreBackground(menu, &rect);
    // After the erase, an out-of-range blade, a missing bitmap or a missing frame leaves the area
    // empty.
    if (!surface || E.blade < 0 || E.blade >= E.blades.count)
        return;
    const stdBitmap* bitmap = E.blades.entries[E.blade].bitmap;
    tVBuffer* frame = bitmap ? stdMenu_BitmapFrame(bitmap, 0) : nullptr;
    if (!frame)
        return;
    // The copy is clipped to the smaller of frame and element: a 64x300 frame in the 50x260
    // element copies its top-left 50x260.
    stdRect source = {0, 0, frame->format.width < element->width ? (int)frame->format.width : element->width,
                      frame->format.height < element->height ? (int)frame->format.height : element->height};
    stdDisplay_VBufferCopy(surface, frame, element->x, element->y, &source, 0);
}

void LoadBladePictures()
{
    for (int i = 0; i < E.blades.count; i++) {
        qxEditBlade& b = E.blades.entries[i];
        if (!b.present)
            continue;
        char path[96];
        // The picture name passed Plain, so the path stays under ui\bm; a failed load leaves
        // bitmap null, which BladeDraw skips and FreeBlades does not free.
        snprintf(path, sizeof path, "ui\\bm\\%s", b.picture);
        b.bitmap = stdBitmap_Load(path, 1, 0);
    }
}

void SelectInitial(int isNew)
{
    // With no blade matching both side and tip (case-insensitively), index 0 is selected, even
    // when entry 0 is not present; Save then keeps the old side and tip.
    E.blade = 0;
    for (int i = 0; i < E.blades.count; i++) {
        const qxEditBlade& b = E.blades.entries[i];
        if (b.present && strcasecmp(b.side, E.side) == 0 && strcasecmp(b.tip, E.tip) == 0) {
            E.blade = i;
            break;
        }
    }
    E.model = 0;
    for (int i = 0; i < E.models.count; i++) {
        const qxEditModel& m = E.models.entries[i];
        if (!m.present)
            continue;
        // A new or unset character takes the first model of its personality; an existing one takes
        // the model whose file matches its saved one.
        const bool match = (isNew || !qxPlayer_character.bSet) ? m.personality == qxPlayer_character.personality
                                                                : strcasecmp(m.file, E.modelFile) == 0;
        if (match) {
            E.model = i;
            break;
        }
    }
}

void Save()
{
    // Model and blade fall back independently: with an empty blade table but a chosen model, the
    // new model and sound class are written with the old side and tip.
    const bool haveModel = E.model >= 0 && E.model < E.models.count && E.models.entries[E.model].present;
    const bool haveBlade = E.blade >= 0 && E.blade < E.blades.count && E.blades.entries[E.blade].present;
    const qxEditModel* m = haveModel ? &E.models.entries[E.model] : nullptr;
    const qxEditBlade* b = haveBlade ? &E.blades.entries[E.blade] : nullptr;
    qxPlayer_SetMpcInfo(E.name, m ? m->file : E.modelFile, m ? m->soundClass : E.soundClass, b ? b->side : E.side,
                        b ? b->tip : E.tip);
}

void DeleteNewCharacter()
{
    char path[QXPLAYER_PATH_SIZE];
    // When no path can be built for the player and character names, nothing is deleted.
    if (qxPlayer_MpcPath(qxGUI_aPlayerName, E.name, path, sizeof path))
        stdDirectory_DeleteFile(path);
}

const uint8_t* EditorPalette()
{
    const stdBitmap* bitmap = qxGUI_aBitmaps[QXGUI_BM_BUILDMULTI];
    // Null when the build-multi bitmap is not loaded.
    return bitmap ? bitmap->palette : nullptr;
}

} // namespace

namespace {

// The count line, the entries allocated for it, and each line with all its
// fields and an index inside the table handed to take(entry, words, line).
template <typename Table, typename Take>
int ParseTable(const char* text, size_t size, const char* countFormat, Table* table, Take take)
{
    *table = {};
    // The table is cleared before parsing, so every failure below leaves it empty.
    const std::vector<std::string> lines = Lines(text, size);
    const int count = Count(lines, countFormat);
    // A count of 0 returns 1 with no entries; -1 returns 0.
    if (count <= 0)
        return count == 0;
    using Entry = std::remove_pointer_t<decltype(table->entries)>;
    // calloc zeroes every entry, so an index no line fills stays with present 0 and bitmap null.
    table->entries = static_cast<Entry*>(calloc((size_t)count, sizeof(Entry)));
    // On allocation failure count is still 0, so the table stays empty and freeing it is harmless.
    if (!table->entries)
        return 0;
    table->count = count;
    // i counts from 1 after the count line and is handed to take for its warnings; a later line
    // with the same index overwrites an earlier accepted one.
    for (size_t i = 1; i < lines.size(); i++) {
        int index = -1;
        char words[3][QXEDIT_NAME_CHARS] = {};
        // Lines with only blanks are skipped without a warning.
        if (Fields(lines[i], &index, words) == 3 && index >= 0 && index < count)
            take(table->entries[index], words, i);
        else if (lines[i].find_first_not_of(" \t") != std::string::npos)
            STD_WARNING("table line %zu is no entry of the %d; dropped", i, count);
    }
    return 1;
}

} // namespace

int qxGUIEditCharacter_ParseBlades(const char* text, size_t size, qxEditBladeTable* table)
{
    return ParseTable(text, size, "numblades: %d", table,
                      [](qxEditBlade& b, char words[3][QXEDIT_NAME_CHARS], size_t line) {
                          // A blade needs three plain names: picture, side and tip.
                          if (!Plain(words[0]) || !Plain(words[1]) || !Plain(words[2])) {
                              STD_WARNING("blade line %zu names no plain file; dropped", line);
                              return;
                          }
                          b.present = 1;
                          // Each word is zero-terminated within its 32 bytes, so copying the whole
                          // array is enough.
                          memcpy(b.picture, words[0], sizeof b.picture);
                          memcpy(b.side, words[1], sizeof b.side);
                          memcpy(b.tip, words[2], sizeof b.tip);
                      });
}

int qxGUIEditCharacter_ParseModels(const char* text, size_t size, qxEditModelTable* table)
{
    return ParseTable(text, size, "nummodels: %d", table,
                      [](qxEditModel& m, char words[3][QXEDIT_NAME_CHARS], size_t line) {
                          int32_t personality = 0;
                          // The third word must be an integer personality; this is checked before
                          // the names.
                          if (!stdScan_IntText(words[2], &personality)) {
                              STD_WARNING("model line %zu gives no personality number; dropped", line);
                              return;
                          }
                          if (!Plain(words[0]) || !Plain(words[1])) {
                              STD_WARNING("model line %zu names no plain file; dropped", line);
                              return;
                          }
                          m.present = 1;
                          memcpy(m.file, words[0], sizeof m.file);
                          memcpy(m.soundClass, words[1], sizeof m.soundClass);
                          m.personality = personality;
                      });
}

void qxGUIEditCharacter_FreeBlades(qxEditBladeTable* table)
{
    // Bitmaps are freed before the array that holds their pointers, and the cleared table can be
    // freed again without effect.
    for (int i = 0; i < table->count; i++)
        if (table->entries[i].bitmap)
            stdBitmap_Free(table->entries[i].bitmap);
    free(table->entries);
    *table = {};
}

void qxGUIEditCharacter_FreeModels(qxEditModelTable* table)
{
    free(table->entries);
    *table = {};
}

void qxGUIEditCharacter_ReadBlades(qxEditBladeTable* table)
{
    const std::string data = ReadFile("misc\\blades.dat");
    // The result is not used: an unreadable or malformed file just leaves the table empty.
    qxGUIEditCharacter_ParseBlades(data.data(), data.size(), table);
}

void qxGUIEditCharacter_ReadModels(qxEditModelTable* table)
{
    const std::string data = ReadFile("misc\\models.dat");
    qxGUIEditCharacter_ParseModels(data.data(), data.size(), table);
}

int qxGUIEditCharacter_StepModel(const qxEditModelTable* table, int from, int step, int personality)
{
    const int n = table->count;
    for (int k = 1; k <= n; k++) {
        // The index wraps both ways: with n = 5, from = 0 and step = -1, k = 1 gives ((-1 % 5) +
        // 5) % 5 = 4; at k = n it comes back to from, so from is returned when it is the only
        // match, and n = 0 skips the loop with no division.
        const int i = (((from + step * k) % n) + n) % n;
        if (table->entries[i].present && table->entries[i].personality == personality)
            return i;
    }
    return from;
}

int qxGUIEditCharacter_StepBlade(const qxEditBladeTable* table, int from, int step)
{
    const int n = table->count;
    for (int k = 1; k <= n; k++) {
        const int i = (((from + step * k) % n) + n) % n;
        if (table->entries[i].present)
            return i;
    }
    return from;
}

void qxGUIEditCharacter_DrawPreview(uint32_t nowMs)
{
    stdMenuElement* element = &gElements[QXEDIT_EL_PREVIEW];
    const stdRect rect = stdMenu_ElementRect(element);
    // While a change is pending and younger than the delay, only the background is restored; after
    // it, the old model is freed, the selected one loaded and the change cleared.
    if (E.changeMs) {
        if (platClock_Elapsed(E.changeMs, nowMs) < QXEDIT_MODEL_DELAY_MS) {
            stdMenu_RestoreBackground(&qxGUIEditCharacter_menu, &rect);
            return;
        }
        if (E.modelLoaded)
            qxGUIEditCharacter_calls.freePreviewModel();
        E.modelLoaded = E.model >= 0 && E.model < E.models.count && E.models.entries[E.model].present &&
                        qxGUIEditCharacter_calls.loadPreviewModel(E.models.entries[E.model].file);
        E.changeMs = 0;
    }
    // The preview is drawn onto the menu's draw surface at the element's position, and only while
    // the menu allows drawing.
    if (stdMenu_DrawAllowed())
        qxGUIEditPreview_Draw(stdMenu_state.drawSurface, rect.x, rect.y, nowMs);
}

int qxGUIEditCharacter_SelectedModel() { return E.model; }
int qxGUIEditCharacter_SelectedBlade() { return E.blade; }

int qxGUIEditCharacter_Startup()
{
    // Must run before Show: binds the elements and background, installs the idle callback, hides
    // elements 4 and 5, and points labels 1, 2 and 8 at their text buffers.
    qxGUI_MenuDefaults(&qxGUIEditCharacter_menu, gElements, -1);
    qxGUI_InitMenu(&qxGUIEditCharacter_menu, qxGUI_aBitmaps[QXGUI_BM_BUILDMULTI]);
    qxGUIEditCharacter_menu.idle = PreviewIdle;
    gElements[4].visible = gElements[5].visible = 0;
    gElements[1].text = gTitle;
    gElements[2].text = gRank;
    gElements[QXEDIT_EL_MODEL_NAME].text = gModelName;
    return 1;
}

void qxGUIEditCharacter_Shutdown() {}

int qxGUIEditCharacter_Show(int isNew)
{
    qxGUI_EnterMenuMode(EditorPalette());
    qxGUINet_RankText(gRank, 128, qxPlayer_GetRank());
    // The rank label shows only for personality 1, the case that opens the powers screen as
    // ranked.
    gElements[2].visible = qxPlayer_character.personality == 1;
    qxPlayer_SyncForcePowers(qxPlayer_GetRank(), 1);
    qxGUI_FormatKey(gTitle, 128, "GUI_S_MULTIPLAYER_CHARACTERS", {qxGUI_aPlayerName});
    // The character's fields are read before the tables so that SelectInitial can match them and
    // Save can fall back on them.
    qxPlayer_GetMpcInfo(E.name, E.modelFile, E.soundClass, E.side, E.tip);
    gElements[3].text = E.name;
    qxGUIEditCharacter_ReadBlades(&E.blades);
    LoadBladePictures();
    qxGUIEditCharacter_ReadModels(&E.models);
    SelectInitial(isNew);
    SetModelName();
    // The preview is opened first because LoadModel returns 0 while it is not open.
    qxGUIEditPreview_Open();
    E.modelLoaded = E.model < E.models.count && E.models.entries[E.model].present &&
                    qxGUIEditCharacter_calls.loadPreviewModel(E.models.entries[E.model].file);
    E.changeMs = 0;
    int result;
    // The powers screen returns here and the menu runs again; Enter (Save, 15) and Escape (Cancel,
    // 13) are set again on every pass.
    for (;;) {
        stdMenu_SetEnterElement(&qxGUIEditCharacter_menu, &gElements[15]);
        stdMenu_SetEscapeElement(&qxGUIEditCharacter_menu, &gElements[13]);
        result = stdMenu_Run(&qxGUIEditCharacter_menu);
        if (result == STDMENU_RESULT_CANCEL) {
            if (isNew)
                DeleteNewCharacter();
            break;
        }
        if (result == QXEDIT_ID_SAVE) {
            Save();
            break;
        }
        // Any other result, or a quit, ends the editor with that result.
        if (result != QXEDIT_ID_POWERS || qxGUI_IsQuitting())
            break;
        qxGUIEditCharacter_calls.showPowers(qxPlayer_character.personality == 1, E.name);
        // A quit in the powers screen has shut the game down beneath this one.
        if (qxGUI_IsQuitting()) {
            result = STDMENU_RESULT_CANCEL;
            break;
        }
    }
    // Every exit from the loop reaches this cleanup: the model is freed before the preview closes,
    // then the tables and blade bitmaps, then menu mode ends.
    if (E.modelLoaded)
        qxGUIEditCharacter_calls.freePreviewModel();
    E.modelLoaded = 0;
    qxGUIEditPreview_Close();
    qxGUIEditCharacter_FreeBlades(&E.blades);
    qxGUIEditCharacter_FreeModels(&E.models);
    qxGUI_LeaveMenuMode();
    return result;
}
