// Episodes and the episode file. The file comes from a data folder or an
// archive anybody may edit: every count and name in it is checked before use.
#include "Main/qxEpisode.h"

#include "General/stdCore.h"
#include "General/stdDirectory.h"
#include "General/stdScan.h"
#include "General/stdUtil.h"
#include "General/stdWFormat.h"
#include "Main/qxCog.h"
#include "Main/qxRes.h"
#include "Main/qxStrings.h"
#include "Main/qxWin.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

qxEpisodeList qxEpisode_list;

static const char kEpisodeFile[] = "episode.qx";

#define QXEPISODE_ERROR(...) \
    (stdPlatform_pHS ? stdCore_Report(stdPlatform_pHS->printError, "qxEpisode", __LINE__, __VA_ARGS__) : 0)
#define QXEPISODE_WARNING(...) \
    (stdPlatform_pHS ? stdCore_Report(stdPlatform_pHS->printWarning, "qxEpisode", __LINE__, __VA_ARGS__) : 0)

// ---- Lines --------------------------------------------------------------------

namespace {

const char* qxEpisode_SkipBlanks(const char* text)
{
    while (*text == ' ' || *text == '\t')
        text++;
    return text;
}

bool qxEpisode_IsContent(const char* line)
{
    const char* p = qxEpisode_SkipBlanks(line);
    return *p && *p != '\n' && *p != '\r' && *p != '#';
}

// One line into the 128-byte buffer; the rest of a longer line is read and
// dropped in 64-byte pieces up to its newline. 0 at the end of the file.
int qxEpisode_ReadLine(stdFile_t file, char* line)
{
    if (!stdPlatform_pHS->fileGets(file, line, QXEPISODE_LINE_SIZE))
        return 0;
    size_t n = strlen(line);
    if (n + 1 < QXEPISODE_LINE_SIZE || line[n - 1] == '\n')
        return 1;
    char piece[64];
    while (stdPlatform_pHS->fileGets(file, piece, sizeof piece)) {
        size_t m = strlen(piece);
        if (m && piece[m - 1] == '\n')
            break;
    }
    return 1;
}

int qxEpisode_NextContentLine(stdFile_t file, char* line)
{
    while (qxEpisode_ReadLine(file, line))
        if (qxEpisode_IsContent(line))
            return 1;
    return 0;
}

bool qxEpisode_StartsWithEnd(const char* line)
{
    return strncasecmp(qxEpisode_SkipBlanks(line), "end", 3) == 0;
}

bool qxEpisode_FirstWordIsEnd(const char* line)
{
    char word[8];
    return stdScan_Format(line, "%7s", word) == 1 && strcasecmp(word, "end") == 0;
}

// ---- Entries ------------------------------------------------------------------

// A name from the file may only name a file beside the others: no folder
// separator, no "..", no drive and no absolute path.
bool qxEpisode_IsPlainName(const char* name)
{
    return name[0] && !strpbrk(name, "\\/:") && !strstr(name, "..");
}

// The first letter decides: "L" a level, "C" a cutscene, anything else a
// decision; "Choice" is the one "C" word that names a decision.
int32_t qxEpisode_KindOf(const char* word)
{
    switch (word[0]) {
    case 'l': case 'L': return QXEPISODE_LEVEL;
    case 'c': case 'C': return (word[1] == 'h' || word[1] == 'H') ? QXEPISODE_DECISION : QXEPISODE_CUTSCENE;
    default: return QXEPISODE_DECISION;
    }
}

// Scans one entry line. A file name longer than the field keeps its first 31
// characters; a kept name that is not plain is refused like a malformed line,
// so no entry ever names a file outside the episode's folders.
bool qxEpisode_ParseEntry(const char* line, qxEpisodeEntry* entry)
{
    static_assert(QXEPISODE_LINE_SIZE == 128, "a word of the line fits the %127s below");
    char kind[QXEPISODE_LINE_SIZE];
    char file[QXEPISODE_LINE_SIZE];
    qxEpisodeEntry e = {};
    if (stdScan_Format(line, " %d: %d %d %127s %127s %d %d %d %d", &e.line, &e.disc, &e.level, kind, file, &e.extra1,
                       &e.extra2, &e.gotoA, &e.gotoB) != 9)
        return false;
    e.kind = qxEpisode_KindOf(kind);
    stdUtil_Format(e.file, sizeof e.file, "%s", file);
    if (!qxEpisode_IsPlainName(e.file))
        return false;
    *entry = e;
    return true;
}

bool qxEpisode_ReadHeaderValue(stdFile_t file, char* line, const char* pattern, int* value)
{
    return qxEpisode_NextContentLine(file, line) && stdScan_Format(qxEpisode_SkipBlanks(line), pattern, value) == 1;
}

} // namespace

int qxEpisode_Read(qxEpisodeRec* episode, intptr_t file)
{
    char line[QXEPISODE_LINE_SIZE];
    if (!qxEpisode_NextContentLine(file, line)) // the title: the list reads it, not the loader
        line[0] = 0;
    if (!qxEpisode_ReadHeaderValue(file, line, "TYPE %d", &episode->type)) {
        QXEPISODE_ERROR("Bad 'TYPE n' line in sequence list 'episode.qxl'\n");
        return 0;
    }
    int numEntries = 0;
    if (!qxEpisode_ReadHeaderValue(file, line, "SEQ %d", &numEntries) || numEntries < 0 ||
        numEntries > QXEPISODE_MAX_SEQ) {
        QXEPISODE_ERROR("Bad 'SEQ n' line in sequence list 'episode.qxl'\n");
        return 0;
    }
    size_t bytes = (size_t)(numEntries + 1) * sizeof(qxEpisodeEntry);
    episode->entries = static_cast<qxEpisodeEntry*>(stdPlatform_pHS->alloc(bytes));
    if (!episode->entries)
        qxWin_FatalError("ERR_OUT_OF_MEMORY");
    memset(episode->entries, 0, bytes);
    // A short file or a bad entry line keeps the entries read but leaves the
    // count at 0: the episode loads empty and its start returns to the menu.
    for (int i = 0; i < numEntries; i++) {
        if (!qxEpisode_NextContentLine(file, line)) {
            QXEPISODE_WARNING("'%s' ends after %d of its %d entries; the episode is empty\n", kEpisodeFile, i,
                              numEntries);
            return 1;
        }
        if (qxEpisode_StartsWithEnd(line)) {
            QXEPISODE_ERROR("Premature 'end' found in episode file 'episode.qxl' after %d lines.\n", i);
            return 0;
        }
        if (!qxEpisode_ParseEntry(line, &episode->entries[i])) {
            QXEPISODE_ERROR("Bad line or wrong number of messages in 'episode.qxl'.  Check 'SEQ xxx' header.\n");
            return 1;
        }
    }
    episode->count = numEntries;
    if (!qxEpisode_NextContentLine(file, line) || !qxEpisode_FirstWordIsEnd(line))
        QXEPISODE_ERROR("'END' not found in 'episode.qxl'.  Check number in 'MSG xxx' header.\n");
    return 1;
}

int qxEpisode_Load(qxEpisodeRec* episode)
{
    episode->count = 0;
    episode->current = 0;
    episode->entries = nullptr;
    stdFile_t file = stdPlatform_pHS->fileOpen(kEpisodeFile, "rt");
    if (!file)
        return 0;
    int result = qxEpisode_Read(episode, file);
    stdPlatform_pHS->fileClose(file);
    qxCog_LoadStrings();
    return result;
}

void qxEpisode_Free(qxEpisodeRec* episode)
{
    if (episode->entries)
        stdPlatform_pHS->free(episode->entries);
    episode->entries = nullptr;
    episode->count = 0;
    episode->current = 0;
}

qxEpisodeEntry* qxEpisode_Current(qxEpisodeRec* episode)
{
    if (!episode->entries || episode->current < 0 || episode->current > episode->count)
        return nullptr;
    return &episode->entries[episode->current];
}

qxEpisodeEntry* qxEpisode_Follow(qxEpisodeRec* episode, int branch)
{
    qxEpisodeEntry* current = qxEpisode_Current(episode);
    if (!current)
        return nullptr;
    int target = branch ? current->gotoA : current->gotoB;
    if (target == -1)
        return nullptr;
    for (int i = 0; i < episode->count; i++) {
        if (episode->entries[i].line == target) {
            episode->current = i;
            return &episode->entries[i];
        }
    }
    qxWin_FatalError("ERR_BAD_EPISODE_FILE %d %d", {episode->current, target});
}

int qxEpisode_SelectByLevel(qxEpisodeRec* episode, int level)
{
    for (int i = 0; episode->entries && i < episode->count; i++) {
        if (episode->entries[i].level == level) {
            episode->current = i;
            return 1;
        }
    }
    return 0;
}

int qxEpisode_SelectByFile(qxEpisodeRec* episode, const char* file)
{
    for (int i = 0; episode->entries && file && i < episode->count; i++) {
        if (strcasecmp(episode->entries[i].file, file) == 0) {
            episode->current = i;
            return 1;
        }
    }
    return 0;
}

// ---- The episode list -----------------------------------------------------------

namespace {

void qxEpisode_AddItem(const char* name)
{
    qxEpisodeList& list = qxEpisode_list;
    if (list.count >= QXEPISODE_LIST_MAX || !name[0])
        return;
    char cut[QXEPISODE_FILE_SIZE];
    stdUtil_Format(cut, sizeof cut, "%s", name);
    for (int i = 0; i < list.count; i++)
        if (strncasecmp(list.items[i].folder, cut, QXEPISODE_FILE_SIZE) == 0)
            return;
    qxEpisodeListItem& item = list.items[list.count++];
    memset(&item, 0, sizeof item);
    memcpy(item.folder, cut, sizeof cut);
    item.type = 1;
}

// Adds every entry the search gives: folders as they are, files without
// their extension. Names beginning with "." are skipped.
void qxEpisode_AddFound(const char* folder, int mode, const char* extension)
{
    stdDirSearch* search = stdDirectory_BeginSearch(folder, mode, extension);
    if (!search)
        return;
    stdDirEntry entry;
    while (stdDirectory_NextEntry(search, &entry)) {
        if (entry.aFileName[0] == '.')
            continue;
        if (mode == STDDIR_FOLDERS) {
            if (entry.folderFlag)
                qxEpisode_AddItem(entry.aFileName);
            continue;
        }
        if (entry.folderFlag)
            continue;
        if (char* dot = strrchr(entry.aFileName, '.'))
            *dot = 0;
        qxEpisode_AddItem(entry.aFileName);
    }
    stdDirectory_EndSearch(search);
}

void qxEpisode_ReadListTitle(qxEpisodeListItem* item)
{
    qxRes_SetEpisode(item->folder);
    stdFile_t file = stdPlatform_pHS->fileOpen(kEpisodeFile, "rt");
    if (!file) {
        stdWFormat_Format(item->title, QXEPISODE_TITLE_CHARS, qxStrings_Get("ERR_INVALID_EPISODE %s"),
                          {item->folder});
        return;
    }
    char line[QXEPISODE_LINE_SIZE];
    char key[QXEPISODE_LINE_SIZE];
    key[0] = 0;
    if (qxEpisode_NextContentLine(file, line))
        stdUtil_CopyQuoted(line, key, sizeof key);
    const char16_t* title = qxStrings_Get(key);
    size_t n = 0;
    for (; title[n] && n + 1 < QXEPISODE_TITLE_CHARS; n++)
        item->title[n] = title[n];
    item->title[n] = 0;
    int type = 0;
    if (qxEpisode_NextContentLine(file, line) && stdScan_Format(qxEpisode_SkipBlanks(line), "TYPE %d", &type) == 1)
        item->type = type;
    stdPlatform_pHS->fileClose(file);
}

} // namespace

void qxEpisode_BuildList()
{
    qxRes_HooksOff();
    qxEpisode_list.count = 0;
    qxEpisode_AddFound("episode", STDDIR_FOLDERS, nullptr);
    qxEpisode_AddFound("episode", STDDIR_BY_EXTENSION, "goo");
    if (qxRes_state.discFolder[0]) {
        char folder[QXRES_PATH_SIZE + 32];
        stdUtil_Format(folder, sizeof folder, "%s\\gamedata\\episode", qxRes_state.discFolder);
        qxEpisode_AddFound(folder, STDDIR_BY_EXTENSION, "goo");
    }
    qxRes_HooksOn();
    for (int i = 0; i < qxEpisode_list.count; i++)
        qxEpisode_ReadListTitle(&qxEpisode_list.items[i]);
}
