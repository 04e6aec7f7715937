// Loads arbitrary bytes as a ".uni" string table from memory and looks keys up.
#include "General/stdCore.h"
#include "General/stdStrTable.h"
#include "fuzzSupport.h"

#include <cstddef>
#include <cstdint>

// FuzzAssert ignores its arguments. QuietAsserts puts it in the hook table given to
// fuzzSupport_Start, so assertions raised in the table code call this empty function.
static void FuzzAssert(const char*, const char*, int) {}

static void QuietAsserts(stdPlatformHooks* hooks) { hooks->assert = FuzzAssert; }

static fuzzAim gTable("a table with entries");

FUZZ_TARGET(data, size)
{
    fuzzSupport_Start(QuietAsserts);
    fuzzSupport_PutInput("fuzz.uni", data, size);
    stdStrTableRec table;
    // The aim counts only a load that returns 1 and keeps at least one entry.
    gTable.Reached(stdStrTable_Load(&table, "fuzz.uni") == 1 && table.numEntries > 0);
    // The fixed keys include the empty string and a lower-case key. They are looked up whether or
    // not the load succeeded.
    const char* keys[] = {"GREETING", "ACCENT", "", "END", "a"};
    for (const char* key : keys) {
        stdStrTable_Find(&table, key);
        stdStrTable_GetString(&table, key);
    }
    // Each stored key is looked up again; null keys are skipped.
    for (int32_t i = 0; i < table.numEntries; i++) {
        if (table.entries[i].key)
            stdStrTable_Find(&table, table.entries[i].key);
    }
    stdStrTable_Free(&table);
    return 0;
}
