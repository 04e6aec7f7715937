#include "World/drevStrings.h"

#include "General/stdStrTable.h"

stdStrTableRec drevStrings_table;

// The engine runs without its texts: lookups then give the keys back.
int drevStrings_Startup()
{
    stdStrTable_Load(&drevStrings_table, "misc\\drevStrings.uni");
    return 1;
}

void drevStrings_Shutdown() { stdStrTable_Free(&drevStrings_table); }

const char16_t* drevStrings_Get(const char* key) { return stdStrTable_GetString(&drevStrings_table, key); }
