// Fuzzes the bindings reader over in-memory files: any text reads without
// fault, every kept binding is in range, and what was kept writes out and
// reads back to the same text once the six-decimal scales have settled.
#include "Gameplay/drevControl.h"
#include "General/stdTextFile.h"
#include "Platform/platInput.h"
#include "Platform/platSystem.h"
#include "Win95/stdInput.h"
#include "fuzzSupport.h"

#include <cstdlib>
#include <string>

namespace {

std::string WriteBack()
{
    if (!stdTextFile_OpenWrite("out.ctm"))
        abort();
    if (!drevControl_WriteBindings())
        abort();
    stdTextFile_CloseWrite();
    std::string text;
    genText_MemGet("out.ctm", &text);
    return text;
}

int ReadFile(const char* name)
{
    if (!stdTextFile_Open(name))
        return 0;
    int result = drevControl_ReadBindings();
    while (stdTextFile_reader.bOpen)
        stdTextFile_Close();
    return result;
}

} // namespace

static fuzzAim gRead("bindings read, written and read back");

FUZZ_TARGET(data, size)
{
    fuzzSupport_Start();
    static bool started = false;
    if (!started) {
        platSystem_SetHeadless(true);
        platInput_Create(PLAT_INPUT_FAKE);
        drevControl_Startup();
        started = true;
    }
    fuzzSupport_PutInput("in.ctm", data, size);
    if (!ReadFile("in.ctm"))
        return 0;
    gRead.Reached();
    for (const drevControlFunction& fn : drevControl_aFunctions) {
        if (fn.count > DREVCONTROL_MAX_BINDINGS)
            abort();
        for (uint32_t i = 0; i < fn.count; i++) {
            const drevControlBinding& b = fn.aBindings[i];
            int limit = (b.flags & DREVCONTROL_BIND_KEY) ? DREVCONTROL_NUM_KEYS : DREVCONTROL_NUM_AXES;
            if (b.inputId < 0 || b.inputId >= limit)
                abort();
        }
    }
    // The file keeps scales to six decimals, so a scale too small to show
    // reads back as none: one write and read settle it, and from then on the
    // text must come back the same.
    std::string text = WriteBack();
    genText_MemPut("again.ctm", text);
    if (!ReadFile("again.ctm"))
        abort();
    text = WriteBack();
    genText_MemPut("again.ctm", text);
    if (!ReadFile("again.ctm") || WriteBack() != text)
        abort();
    return 0;
}
