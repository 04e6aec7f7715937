// The script compiler on arbitrary script files: each input either compiles
// or fails cleanly, and a compiled script's jumps all land on instructions
// inside its code or carry the "no target" value.
#include "Cog/drevCog.h"
#include "Cog/drevCogDisasm.h"
#include "Cog/drevCogParse.h"
#include "General/stdCore.h"
#define FUZZ_OWN_INITIALIZE
#include "fuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// A global table like a started script system's: message names and a verb.
static void SetGlobalSymbols()
{
    drevCogSymbolTable* global = drevCogParse_NewSymbolTable(DREVCOG_GLOBAL_SYMBOLS);
    global->firstId = DREVCOG_GLOBAL_ID_BASE;
    const char* messages[] = {"activated", "startup", "timer", "arrived", "touched", "pulse"};
    const int ids[] = {1, 3, 4, 11, 14, 13};
    for (int i = 0; i < 6; i++) {
        drevCogSymbol* s = drevCogParse_AddSymbol(global, messages[i]);
        s->value.type = DREVCOG_VALUE_INT;
        s->value.intValue = ids[i];
    }
    drevCogParse_AddSymbol(global, "print");
    drevCog_pSymbolTable = global;
}

// Inputs up to 64 KiB, four times the scanner's buffer, so that tokens past
// the buffer, closing quotes beyond it and refills across blocks are reached.
// Put before the given flags: a -max_len given on the command line still wins.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    return fuzzSupport_Initialize(argc, argv, {"-max_len=65536"});
}

static fuzzAim gScript("a script compiled");

FUZZ_TARGET(data, size)
{
    static bool bReady = (fuzzSupport_Start(), SetGlobalSymbols(), true);
    (void)bReady;
    fuzzSupport_PutInput("fuzz.cog", data, size);
    drevCogScriptRec script;
    if (drevCogParse_ParseFile("fuzz.cog", &script, size > 0 && (data[0] & 1))) {
        if (script.codeLength == 0 || script.code[script.codeLength - 1] != 29)
            abort();
        if (!drevCogDisasm_CheckJumps(script.code, script.codeLength))
            abort();
        for (uint32_t i = 0; i < script.numHandlers; i++) {
            int32_t pos = script.handlers[i].codePos;
            if (pos != -1 && (pos < 0 || (uint32_t)pos >= script.codeLength))
                abort();
        }
        gScript.Reached();
        drevCogParse_FreeScript(&script);
    }
    return 0;
}
