// Drives the text reader with includes over in-memory files: the input is a
// bundle of files split at zero bytes; "include=<name>" tokens open another.
#include "General/stdCore.h"
#include "General/stdTextFile.h"
#include "fuzzSupport.h"
#include "genText.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

static fuzzAim gLine("a line with words read");
static fuzzAim gInclude("an included file opened");

FUZZ_TARGET(data, size)
{
    fuzzSupport_Start();
    genText_MemClear();
    std::vector<std::string> files = genText_SplitBundle(data, size);
    for (size_t i = 0; i < files.size() && i < 8; i++)
        genText_MemPut(genText_BundleName(i), files[i]);
    // The first byte picks scrambling and letter case, as both reach the same rules.
    stdTextFile_bScramble = size > 0 && (data[0] & 1);
    int bLower = size > 0 && (data[0] & 2);

    if (!stdTextFile_Open("main.txt"))
        return 0;
    int lines = 0;
    while (stdTextFile_reader.bOpen && lines++ < 10000) {
        int bGot = bLower ? stdTextFile_ReadArgs() : stdTextFile_ReadLineEx(0);
        if (!bGot) {
            stdTextFile_Close();
            continue;
        }
        if (!bLower)
            stdTextFile_TokenizeString(stdTextFile_reader.lineBuffer);
        gLine.Reached(stdTextFile_args.numTokens > 0);
        for (int i = 0; i < stdTextFile_args.numTokens; i++) {
            if (strcmp(stdTextFile_args.tokens[i].key, "include") == 0)
                gInclude.Reached(stdTextFile_Open(stdTextFile_args.tokens[i].value) != 0);
        }
    }
    while (stdTextFile_reader.bOpen)
        stdTextFile_Close();

    // The writer with the same bytes, read back.
    if (stdTextFile_OpenWrite("out.txt")) {
        stdTextFile_WriteBuffer(data, (int)(size < 4096 ? size : 4096));
        stdTextFile_CloseWrite();
        if (stdTextFile_OpenMode("out.txt", "rb")) {
            static char back[4096];
            stdTextFile_ReadBytes(back, (int)(size < 4096 ? size : 4096));
            stdTextFile_Close();
        }
    }
    stdTextFile_bScramble = 0;
    return 0;
}
