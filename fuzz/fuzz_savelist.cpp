// The save and load screen's header reader: any bytes give a listable
// header or a refusal, and a listed header's texts end inside their fields.
#include "Gui/qxGUISaveLoad.h"
#include "fuzzSupport.h"

#include <cstring>

static fuzzAim gHeader("a header listed");

FUZZ_TARGET(data, size)
{
    static bool started = (fuzzSupport_Start(), true);
    (void)started;
    drevSaveHeader header;
    if (qxGUISaveLoad_ReadHeader(data, size, &header)) {
        gHeader.Reached();
        if (!memchr(header.episodeName, 0, sizeof header.episodeName) ||
            !memchr(header.levelName, 0, sizeof header.levelName) ||
            header.description[DREVSAVEGAME_DESC_CHARS - 1] != 0)
            __builtin_trap();
    }
    return 0;
}
