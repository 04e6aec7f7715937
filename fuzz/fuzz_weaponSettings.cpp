// The weapon settings block and the weapon template parameters on arbitrary
// text: the settings read stops cleanly at the first bad line, and every
// later line's tokens fill a weapon record without fault.
#include "Gameplay/drevWeapon.h"
#include "General/stdTextFile.h"
#include "World/drevThing.h"
#include "fuzzSupport.h"

#include <cstring>

// The parameter's id as the thing parser numbers them (1..), 0 when unknown.
static int ParamId(const char* key)
{
    for (int i = 0; i < DREVTHING_NUM_PARAMS; i++)
        if (strcmp(drevThing_aParamNames[i], key) == 0)
            return i + 1;
    return 0;
}

static fuzzAim gSettings("the settings read");
static fuzzAim gParam("a weapon parameter taken");

FUZZ_TARGET(data, size)
{
    static bool bReady = (fuzzSupport_Start(), true);
    (void)bReady;
    fuzzSupport_PutInput("weapon.txt", data, size);
    drevWeapon_SetDefaults();
    if (!stdTextFile_Open("weapon.txt"))
        return 0;
    gSettings.Reached(drevWeapon_ReadSettings() == 1);
    drevThingRec weapon;
    memset((void*)&weapon, 0, sizeof weapon);
    weapon.type = DREVTHING_WEAPON;
    for (int lines = 0; lines < 64 && stdTextFile_ReadArgs(); lines++) {
        for (int i = 0; i < stdTextFile_args.numTokens; i++)
            gParam.Reached(drevWeapon_ParseParam(&stdTextFile_args.tokens[i], &weapon,
                                                 ParamId(stdTextFile_args.tokens[i].key)) == 1);
    }
    while (stdTextFile_reader.bOpen)
        stdTextFile_Close();
    return 0;
}
