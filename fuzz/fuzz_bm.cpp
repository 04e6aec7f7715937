// Fuzzes ".bm" reading at full size and scaled, then writes what loaded and
// reads it back. The input is served as the file by the generator's
// in-memory file layer installed in the hook table.
#include "General/stdBitmap.h"
#include "General/stdCore.h"
#include "fuzzSupport.h"

namespace {

fuzzAim gRead("a bitmap read");
fuzzAim gWritten("a bitmap written and read back");

void LoadAndRewrite(int xScale, int yScale)
{
    stdBitmap* bm = stdBitmap_LoadScaled("fuzz.bm", 0, 0, xScale, yScale);
    if (!bm)
        return;
    gRead.Reached();
    if (stdBitmap_Write("copy.bm", bm)) {
        gWritten.Reached();
        stdBitmap* again = stdBitmap_Load("copy.bm", 0, 0);
        if (!again)
            __builtin_trap(); // what the writer wrote must read back
        stdBitmap_Free(again);
    }
    stdBitmap_ConvertColorFormat(&stdColor_cfRGB565, bm);
    stdBitmap_Free(bm);
}

} // namespace

FUZZ_TARGET(data, size)
{
    fuzzSupport_Start();
    fuzzSupport_PutInput("fuzz.bm", data, size);
    LoadAndRewrite(1000, 1000);
    LoadAndRewrite(500, 1500);
    return 0;
}
