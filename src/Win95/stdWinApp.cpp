#include "Win95/stdWinApp.h"
int stdWinApp_Main(intptr_t, intptr_t, const char*, int, const char*) { return 0; }
