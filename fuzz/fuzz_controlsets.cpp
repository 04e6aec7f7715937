// Fuzzes the control-set reader: the header, then the binding lines through
// the control module. Any file loads or is refused without fault; a refused
// file leaves the bindings as they were, and a read description is always
// terminated.
#include "Gameplay/drevControl.h"
#include "Gui/qxGUIControlSets.h"
#include "Gui/qxGUISetup.h"
#include "Platform/platInput.h"
#include "Platform/platSystem.h"
#include "fuzzSupport.h"

#include <cstdlib>
#include <cstring>

static fuzzAim gSet("a control set loaded");

FUZZ_TARGET(data, size)
{
    fuzzSupport_Start();
    static bool started = false;
    if (!started) {
        platSystem_SetHeadless(true);
        platInput_Create(PLAT_INPUT_FAKE);
        drevControl_Startup();
        qxGUISetup_calls.setWinKeyHook = [](int) {};
        started = true;
    }
    drevControl_SetDefaults();
    qxGUIControlSetHeader header;
    if (qxGUIControlSets_ParseHeader(data, size, &header)) {
        if (header.description[QXGUICONTROLSETS_DESC_CHARS - 1] != 0)
            abort();
    }
    static drevControlFunction before[DREVCONTROL_MAXFUNCTIONS];
    memcpy(before, drevControl_aFunctions, sizeof before);
    fuzzSupport_PutInput("controls\\in.ctm", data, size);
    if (!qxGUIControlSets_Load("in.ctm")) {
        if (memcmp(before, drevControl_aFunctions, sizeof before) != 0)
            abort();
        return 0;
    }
    gSet.Reached();
    for (const drevControlFunction& fn : drevControl_aFunctions)
        if (fn.count > DREVCONTROL_MAX_BINDINGS)
            abort();
    return 0;
}
