// The slot tables the video player's modules hand out.
#pragma once

typedef int (*VrellModuleFn)();

// Handed out by KVTVrell_Initialize and VrellDS_Initialize when asked for.
struct VrellModuleTable {
    int (*Initialize)(struct stdPlatformHooks* hooks, VrellModuleTable* table);
    VrellModuleFn Shutdown;
    VrellModuleFn SysStartup;
    VrellModuleFn SysShutdown;
    VrellModuleFn unused1;
    VrellModuleFn unused2;
    VrellModuleFn Pause;
    VrellModuleFn Resume;
};

// The initialise and start-up rules both modules share: a second call reports
// its message and fails; start-up needs initialisation.
int VrellModule_Initialize(int* bInitialised, const char* reinitialiseMessage);
int VrellModule_SysStartup(int bInitialised, int* bStarted, const char* restartMessage);
