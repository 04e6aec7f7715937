// The character editor's blade and model tables from arbitrary text: the
// first byte picks the table ('b' blades, else models); whatever the count
// and lines say, every entry read is inside the table and names plain files.
#include "Gui/qxGUIEditCharacter.h"
#include "fuzzSupport.h"

#include <cstring>

static fuzzAim gBlades("a blade table with entries");
static fuzzAim gModels("a model table with entries");

FUZZ_TARGET(data, size)
{
    if (size < 1 || size > 1 << 16)
        return 0;
    fuzzSupport_Start();
    const char* text = reinterpret_cast<const char*>(data + 1);
    if (data[0] == 'b') {
        qxEditBladeTable table{};
        qxGUIEditCharacter_ParseBlades(text, size - 1, &table);
        gBlades.Reached(table.count > 0);
        for (int i = 0; i < table.count; i++)
            if (table.entries[i].present && (strstr(table.entries[i].picture, "..") || !table.entries[i].tip[0]))
                __builtin_trap();
        if (table.count > 0)
            qxGUIEditCharacter_StepBlade(&table, 0, -1);
        qxGUIEditCharacter_FreeBlades(&table);
    } else {
        qxEditModelTable table{};
        qxGUIEditCharacter_ParseModels(text, size - 1, &table);
        gModels.Reached(table.count > 0);
        for (int i = 0; i < table.count; i++)
            if (table.entries[i].present && strchr(table.entries[i].file, '\\'))
                __builtin_trap();
        if (table.count > 0)
            qxGUIEditCharacter_StepModel(&table, 0, 1, 1);
        qxGUIEditCharacter_FreeModels(&table);
    }
    return 0;
}
