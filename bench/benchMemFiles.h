// Scripts for benchmarks: the core started once over the generator's
// in-memory files, with the print slots silent.
#pragma once
#include "General/stdCore.h"
#include "genText.h"

inline int benchMemFiles_Quiet(const char*, ...) { return 0; }

inline void benchMemFiles_Start()
{
    static stdPlatformHooks hooks;
    static bool bReady = false;
    if (bReady)
        return;
    stdCore_InitDefaultHooks(&hooks);
    genText_MemInstall(&hooks);
    hooks.printError = benchMemFiles_Quiet;
    stdCore_Startup(&hooks);
    bReady = true;
}
