// What the fuzz targets over files share: one hook table, set up once, whose
// file slots are the generator's in-memory files and whose print slots say
// nothing, and the input served as a file of those.
#pragma once
#include "General/stdCore.h"
#include "genText.h"

#include <cstddef>
#include <cstdint>
#include <string>

inline int fuzzSupport_Quiet(const char*, ...) { return 0; }

// The first call starts the core over in-memory files with every print slot
// silent; more(hooks), when given, sets further slots before start-up. Later
// calls do nothing.
inline void fuzzSupport_Start(void (*more)(stdPlatformHooks*) = nullptr)
{
    static stdPlatformHooks hooks;
    static bool bReady = false;
    if (bReady)
        return;
    stdCore_InitDefaultHooks(&hooks);
    genText_MemInstall(&hooks);
    hooks.printError = hooks.printWarning = hooks.printStatus = hooks.printVerbose = hooks.printMessage =
        fuzzSupport_Quiet;
    if (more)
        more(&hooks);
    stdCore_Startup(&hooks);
    bReady = true;
}

// Forgets the files of the run before and serves the input as file name.
inline void fuzzSupport_PutInput(const char* name, const uint8_t* data, size_t size)
{
    genText_MemClear();
    genText_MemPut(name, std::string(reinterpret_cast<const char*>(data), size));
}
