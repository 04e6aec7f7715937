// Placeholder until the window layer lands.
#pragma once
#include <cstdint>
int stdWinApp_Main(intptr_t instance, intptr_t prevInstance, const char* commandLine, int showCommand,
                   const char* title);
