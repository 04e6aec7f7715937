// The game string table and the lookup shared by the whole game layer.
#include "Main/qxStrings.h"

#include "General/stdCore.h"
#include "General/stdHashTable.h"
#include "General/stdUtil.h"
#include "Main/qxCog.h"

#include <cstring>

enum : int {
    QXSTRINGS_MAX_MISSING = 4096, // keys shown as themselves, each with its own text
    QXSTRINGS_KEY_CHARS = 64,
};

stdStrTableRec qxStrings_table;

// One widened key: the hash table keeps the key pointer, so key and text live
// in one block.
struct qxStringsMissing {
    char key[QXSTRINGS_KEY_CHARS];
    char16_t text[QXSTRINGS_KEY_CHARS];
};

static stdHashTableRec* qxStrings_missingTable;
static qxStringsMissing* qxStrings_aMissing[QXSTRINGS_MAX_MISSING];
static int qxStrings_numMissing;

void qxStrings_Startup() { stdStrTable_Load(&qxStrings_table, "ui\\qxstrings.uni"); }

namespace {

void qxStrings_FreeMissing()
{
    for (int i = 0; i < qxStrings_numMissing; i++)
        stdPlatform_pHS->free(qxStrings_aMissing[i]);
    qxStrings_numMissing = 0;
    if (qxStrings_missingTable)
        stdHashTable_Free(qxStrings_missingTable);
    qxStrings_missingTable = nullptr;
}

} // namespace

void qxStrings_Shutdown()
{
    stdStrTable_Free(&qxStrings_table);
    qxStrings_FreeMissing();
}

const char16_t* qxStrings_Find(const char* key)
{
    if (const char16_t* text = stdStrTable_Find(&qxStrings_table, key))
        return text;
    return stdStrTable_Find(&qxCog_scriptStrings, key);
}

namespace {

// The widened key of a key found nowhere, made once per key.
const char16_t* qxStrings_MissingText(const char* key)
{
    stdStrTable_RecordMiss(key);
    if (!stdPlatform_pHS)
        return stdStrTable_GetString(&qxCog_scriptStrings, key);
    char cut[QXSTRINGS_KEY_CHARS];
    stdUtil_Format(cut, sizeof cut, "%s", key ? key : "");
    if (!qxStrings_missingTable)
        qxStrings_missingTable = stdHashTable_New(256);
    if (qxStrings_missingTable)
        if (auto* known = static_cast<qxStringsMissing*>(stdHashTable_Find(qxStrings_missingTable, cut)))
            return known->text;
    if (!qxStrings_missingTable || qxStrings_numMissing >= QXSTRINGS_MAX_MISSING)
        return stdStrTable_GetString(&qxCog_scriptStrings, key);
    auto* entry = static_cast<qxStringsMissing*>(stdPlatform_pHS->alloc(sizeof(qxStringsMissing)));
    if (!entry)
        return stdStrTable_GetString(&qxCog_scriptStrings, key);
    memcpy(entry->key, cut, sizeof cut);
    stdUtil_CharToWide(entry->text, entry->key, QXSTRINGS_KEY_CHARS);
    stdHashTable_Insert(qxStrings_missingTable, entry->key, entry);
    qxStrings_aMissing[qxStrings_numMissing++] = entry;
    return entry->text;
}

} // namespace

const char16_t* qxStrings_Get(const char* key)
{
    if (const char16_t* text = qxStrings_Find(key))
        return text;
    return qxStrings_MissingText(key);
}
