// The save and load screen's header reader: any bytes give a listable
// header or a refusal, and a listed header's texts end inside their fields.
#include "Gui/qxGUISaveLoad.h"
#include "fuzzSupport.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = (fuzzSupport_Start(), true);
    (void)started;
    drevSaveHeader header;
    if (qxGUISaveLoad_ReadHeader(data, size, &header)) {
        if (!memchr(header.episodeName, 0, sizeof header.episodeName) ||
            !memchr(header.levelName, 0, sizeof header.levelName) ||
            header.description[DREVSAVEGAME_DESC_CHARS - 1] != 0)
            __builtin_trap();
    }
    return 0;
}
