// The script string table and the numbered script texts.
#include "Main/qxCog.h"

#include "General/stdUtil.h"
#include "Main/qxStrings.h"

stdStrTableRec qxCog_scriptStrings;

// The verbs land with the game-layer script verbs; nothing to register yet.
int qxCog_Startup() { return 1; }

void qxCog_Shutdown() { stdStrTable_Free(&qxCog_scriptStrings); }

int qxCog_LoadStrings()
{
    stdStrTable_Free(&qxCog_scriptStrings);
    return stdStrTable_Load(&qxCog_scriptStrings, "misc\\cogStrings.uni");
}

const char16_t* qxCog_GetText(int number)
{
    char key[32];
    stdUtil_Format(key, sizeof key, "COG_%05d", number);
    if (const char16_t* text = stdStrTable_Find(&qxCog_scriptStrings, key))
        return text;
    return qxStrings_Get(key);
}
