// The script system's global state: the global symbol table, the link tables
// and the single cogs and flags that message delivery consults.
#include "Cog/drevCog.h"

drevCogSymbolTable* drevCog_pSymbolTable = nullptr;

drevCogThingLink drevCog_aThingLinks[DREVCOG_LINKS];
uint32_t drevCog_numThingLinks = 0;
drevCogSectorLink drevCog_aSectorLinks[DREVCOG_LINKS];
uint32_t drevCog_numSectorLinks = 0;
drevCogSurfaceLink drevCog_aSurfaceLinks[DREVCOG_LINKS];
uint32_t drevCog_numSurfaceLinks = 0;

drevCogRec* drevCog_actionCog = nullptr;
uint32_t drevCog_actionMask = 0xffffffffu;
drevCogRec* drevCog_masterCog = nullptr;
int drevCog_bWakeupRequested = 0;
drevCogRec* drevCog_pWakeupCog = nullptr;
int drevCog_bStarted = 0;
int drevCog_bLevelStarted = 0;
