// Loads arbitrary bytes as a ".uni" string table from memory and looks keys up.
#include "General/stdCore.h"
#include "General/stdStrTable.h"
#include "genText.h"

#include <cstddef>
#include <cstdint>

static int QuietPrint(const char*, ...) { return 0; }

static void FuzzAssert(const char*, const char*, int) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static stdPlatformHooks hooks;
    static bool bReady = false;
    if (!bReady) {
        stdCore_InitDefaultHooks(&hooks);
        genText_MemInstall(&hooks);
        hooks.printError = hooks.printWarning = hooks.printStatus = hooks.printVerbose = hooks.printMessage = QuietPrint;
        hooks.assert = FuzzAssert;
        stdCore_Startup(&hooks);
        bReady = true;
    }
    genText_MemClear();
    genText_MemPut("fuzz.uni", std::string(reinterpret_cast<const char*>(data), size));
    stdStrTableRec table;
    stdStrTable_Load(&table, "fuzz.uni");
    const char* keys[] = {"GREETING", "ACCENT", "", "END", "a"};
    for (const char* key : keys) {
        stdStrTable_Find(&table, key);
        stdStrTable_GetString(&table, key);
    }
    for (int32_t i = 0; i < table.numEntries; i++) {
        if (table.entries[i].key)
            stdStrTable_Find(&table, table.entries[i].key);
    }
    stdStrTable_Free(&table);
    return 0;
}
