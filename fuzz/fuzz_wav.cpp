// The WAV header parser, through the hook table's file slots over memory.
#include "General/stdCore.h"
#include "Platform/platAudio.h"
#include "Win95/stdSound.h"
#include "fuzzSupport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// One stream shared by all the hooks, which ignore their handle. It is reset for every input.
const uint8_t* gData;
size_t gSize;
long gPos;

size_t MemRead(stdFile_t, void* buffer, size_t size)
{
    // A negative or past-the-end position reads nothing. Otherwise at most the remaining bytes are
    // copied and the position advances.
    if (gPos < 0 || (size_t)gPos >= gSize)
        return 0;
    size_t n = std::min(size, gSize - (size_t)gPos);
    memcpy(buffer, gData + gPos, n);
    gPos += (long)n;
    return n;
}
int MemSeek(stdFile_t, long offset, int origin)
{
    // Origin 0 is the start, 1 the current position, anything else the end. With gSize 40, origin
    // 2 and offset -8, gPos becomes 32. Only a negative result is refused; a position past the end
    // is kept, and MemRead then returns 0.
    long base = origin == 0 ? 0 : origin == 1 ? gPos : (long)gSize;
    if (base + offset < 0)
        return -1;
    gPos = base + offset;
    return 0;
}
long MemTell(stdFile_t) { return gPos; }
int MemEof(stdFile_t) { return (size_t)gPos >= gSize; }
int Quiet(const char*, ...) { return 0; }

} // namespace

static fuzzAim gHeader("a header parsed");

FUZZ_TARGET(data, size)
{
    // The hooks are set up and started on the first input only; later inputs reuse them.
    static stdPlatformHooks hs;
    static bool ready = false;
    if (!ready) {
        stdCore_InitDefaultHooks(&hs);
        hs.fileRead = MemRead;
        hs.fileSeek = MemSeek;
        hs.fileTell = MemTell;
        hs.fileEof = MemEof;
        hs.printWarning = Quiet;
        stdCore_Startup(&hs);
        ready = true;
    }
    gData = data;
    gSize = size;
    gPos = 0;
    int rate = 0, bits = 0, stereo = 0, offset = 0;
    // The handle value is only a placeholder, since every hook ignores it.
    uint32_t n = stdSound_ParseWav((stdFile_t)1, &rate, &bits, &stereo, &offset);
    // A nonzero size must fit in the input, with 8 or 16 bits and a rate of at least 1000. With
    // size 100, offset 44 and n 60, the sum is 104 and the run traps.
    if (n && ((size_t)offset + n > size || (bits != 8 && bits != 16) || rate < 1000))
        __builtin_trap();
    gHeader.Reached(n != 0);
    platWavInfo info;
    // The in-memory parser is held to the same bound.
    if (platAudio_ParseWavMemory(data, size, &info, nullptr) && (size_t)info.dataOffset + info.dataSize > size)
        __builtin_trap();
    return 0;
}
