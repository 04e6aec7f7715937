/*
 * Helpers with no shared state for copying and converting 8-bit and 16-bit text, picking tokens
 * and quoted texts out of a line, finding a file along a folder list, testing and merging
 * rectangles, a running checksum and a timed wait. Every copy they allocate comes from the hook
 * table's allocator. Whenever the output buffer and its size are valid, each copying function
 * leaves a terminated result, cutting the text rather than overrunning.
 */
#include "General/stdUtil.h"

#include "General/stdCore.h"
#include "General/stdPath.h"
#include "Platform/platClock.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

char* stdUtil_StrDup(const char* text)
{
    if (!text)
        return nullptr;
    // The size counts the terminator, so memcpy copies it too; a null text gives null rather than
    // an empty copy.
    size_t size = strlen(text) + 1;
    char* copy = static_cast<char*>(stdPlatform_pHS->alloc(size));
    if (copy)
        memcpy(copy, text, size);
    return copy;
}

int stdUtil_Format(char* buffer, size_t size, const char* format, ...)
{
    if (!buffer || size == 0)
        return -1;
    va_list args;
    va_start(args, format);
    // vsnprintf returns the full length the text would need. The caller can therefore detect a cut
    // by comparing: with size 4 and "hello", the buffer holds "hel" and 5 is returned.
    int result = vsnprintf(buffer, size, format, args);
    va_end(args);
    buffer[size - 1] = 0;
    return result;
}

namespace {

// Copies at most outSize-1 of the length characters and terminates.
void stdUtil_CopyCut(char* out, size_t outSize, const char* text, size_t length)
{
    if (!out || outSize == 0)
        return;
    size_t n = std::min(length, outSize - 1);
    memcpy(out, text, n);
    out[n] = 0;
}

} // namespace

const char* stdUtil_CopyToken(const char* text, char* out, size_t outSize, const char* delimiters)
{
    if (out && outSize)
        out[0] = 0;
    if (!text)
        return nullptr;
    // Example: "  ab,cd" with delimiters " ," gives start "ab,cd" and length 2, so out is "ab" and
    // the ',' is returned. Passing that pointer back skips the ',' and yields "cd", then null.
    const char* start = text + strspn(text, delimiters);
    size_t length = strcspn(start, delimiters);
    stdUtil_CopyCut(out, outSize, start, length);
    return start[length] ? start + length : nullptr;
}

const char* stdUtil_CopyQuoted(const char* text, char* out, size_t outSize)
{
    if (out && outSize)
        out[0] = 0;
    if (!text)
        return nullptr;
    // Example: 'x "hi" y' copies "hi" and returns the position of " y". An empty pair copies an
    // empty text.
    const char* open = strchr(text, '"');
    if (!open)
        return nullptr;
    const char* close = strchr(open + 1, '"');
    if (!close)
        return nullptr;
    stdUtil_CopyCut(out, outSize, open + 1, (size_t)(close - open - 1));
    return close + 1;
}

int stdUtil_CharToWide(char16_t* out, const char* text, size_t outSize)
{
    if (!out || outSize == 0)
        return 0;
    size_t n = 0;
    // Casting through unsigned char keeps bytes 128-255 as 128-255 instead of sign-extending them
    // to huge values.
    if (text)
        for (; n + 1 < outSize && text[n]; n++)
            out[n] = (char16_t)(unsigned char)text[n];
    out[n] = 0;
    return (int)n;
}

namespace {

// Only 0-255 survive a wide-narrow round trip; anything above becomes '?'.
char stdUtil_NarrowChar(char16_t c) { return c < 256 ? (char)c : '?'; }

} // namespace

int stdUtil_WideToChar(char* out, const char16_t* text, size_t outSize)
{
    if (!out || outSize == 0)
        return 0;
    size_t n = 0;
    if (text)
        for (; n + 1 < outSize && text[n]; n++)
            out[n] = stdUtil_NarrowChar(text[n]);
    out[n] = 0;
    return (int)n;
}

size_t stdUtil_WideLength(const char16_t* text)
{
    size_t n = 0;
    if (text)
        while (text[n])
            n++;
    return n;
}

char16_t* stdUtil_DupCharToWide(const char* text)
{
    // A null text still allocates one character and returns a copy holding only the terminator.
    size_t size = (text ? strlen(text) : 0) + 1;
    char16_t* copy = static_cast<char16_t*>(stdPlatform_pHS->alloc(size * sizeof(char16_t)));
    if (copy)
        stdUtil_CharToWide(copy, text, size);
    return copy;
}

char* stdUtil_DupWideToChar(const char16_t* text)
{
    size_t size = stdUtil_WideLength(text) + 1;
    char* copy = static_cast<char*>(stdPlatform_pHS->alloc(size));
    if (copy)
        stdUtil_WideToChar(copy, text, size);
    return copy;
}

void stdUtil_WideDelete(char16_t* text, int position, int count)
{
    if (!text || position < 0 || count <= 0)
        return;
    size_t length = stdUtil_WideLength(text);
    size_t pos = (size_t)position;
    if (pos >= length)
        return;
    // The +1 in the move carries the terminator. Example: "abcdef", position 2, count 10 gives
    // removed 4 and moves only the terminator, leaving "ab".
    size_t removed = std::min((size_t)count, length - pos);
    memmove(text + pos, text + pos + removed, (length - pos - removed + 1) * sizeof(char16_t));
}

void stdUtil_WideInsert(char16_t* buffer, int bufferLength, int position, const char16_t* text)
{
    if (!buffer || bufferLength <= 0)
        return;
    size_t room = (size_t)bufferLength - 1; // characters before the final terminator
    // Forcing a terminator at the last slot keeps WideLength inside the buffer even when it
    // arrives unterminated.
    buffer[room] = 0;
    size_t length = stdUtil_WideLength(buffer);
    // A position past the end inserts at the end rather than beyond the text.
    size_t pos = position < 0 ? 0 : std::min((size_t)position, length);
    // Example: bufferLength 6 (room 5), buffer "abc", position 1, text "XYZ". Then insert is 3,
    // tailDest 4 and tail min(2,1) = 1, so "b" moves to 4, "XYZ" goes at 1, and the result is
    // "aXYZb" with "c" dropped.
    size_t insert = std::min(stdUtil_WideLength(text), room - pos);
    size_t tailDest = pos + insert;
    size_t tail = std::min(length - pos, room - tailDest);
    // memmove, because the tail slides right over itself.
    memmove(buffer + tailDest, buffer + pos, tail * sizeof(char16_t));
    memcpy(buffer + pos, text, insert * sizeof(char16_t));
    buffer[tailDest + tail] = 0;
}

void stdUtil_ToLower(char* text)
{
    if (!text)
        return;
    for (; *text; text++)
        if (*text >= 'A' && *text <= 'Z')
            *text = (char)(*text - 'A' + 'a');
}

int stdUtil_FileExists(const char* path)
{
    stdFile_t f = stdPlatform_pHS->fileOpen(path, "r");
    if (!f)
        return 0;
    stdPlatform_pHS->fileClose(f);
    return 1;
}

int stdUtil_FindFileInPath(char* out, size_t outSize, const char* fileName, const char* folderList)
{
    static const size_t kMaxFolder = 127;
    const char* p = folderList ? folderList : "";
    while (*p) {
        while (*p == ' ' || *p == '\t')
            p++;
        // Leading blanks of each entry are skipped, but trailing ones are kept; entries longer
        // than 127 characters are cut. A null or empty list returns 0 and leaves out as it was.
        size_t length = strcspn(p, ";");
        char folder[kMaxFolder + 1];
        stdUtil_CopyCut(folder, sizeof folder, p, length);
        p += length;
        if (*p == ';')
            p++;
        char candidate[512];
        stdPath_Combine(candidate, sizeof candidate, folder, fileName);
        if (stdUtil_FileExists(candidate)) {
            stdUtil_CopyCut(out, outSize, candidate, strlen(candidate));
            return 1;
        }
    }
    return 0;
}

namespace {

// Edges are compared in 64 bits so that huge rectangles cannot wrap.
int64_t stdUtil_Right(const stdRect* r) { return (int64_t)r->x + r->width; }
int64_t stdUtil_Bottom(const stdRect* r) { return (int64_t)r->y + r->height; }

} // namespace

int stdUtil_RectsTouch(const stdRect* a, const stdRect* b)
{
    // Shared edges count here: a at x 0 with width 10 touches b at x 10, since 10 >= 10, but does
    // not overlap it below, since 10 > 10 fails.
    return stdUtil_Right(a) >= b->x && stdUtil_Right(b) >= a->x && stdUtil_Bottom(a) >= b->y &&
           stdUtil_Bottom(b) >= a->y;
}

int stdUtil_RectsOverlap(const stdRect* a, const stdRect* b)
{
    return stdUtil_Right(a) > b->x && stdUtil_Right(b) > a->x && stdUtil_Bottom(a) > b->y &&
           stdUtil_Bottom(b) > a->y;
}

stdRect* stdUtil_RectUnion(stdRect* a, const stdRect* b)
{
    // The far edges must be taken before a->x and a->y are overwritten. Example: a {0,0,10,10} and
    // b {5,5,10,10} give right 15 and x 0, so width 15.
    int64_t right = std::max(stdUtil_Right(a), stdUtil_Right(b));
    int64_t bottom = std::max(stdUtil_Bottom(a), stdUtil_Bottom(b));
    a->x = std::min(a->x, b->x);
    a->y = std::min(a->y, b->y);
    a->width = (int32_t)(right - a->x);
    a->height = (int32_t)(bottom - a->y);
    return a;
}

uint32_t stdUtil_Checksum(const void* data, size_t length, uint32_t seed)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    uint32_t value = seed;
    // value is the only state carried between bytes, which is why passing one call's result as the
    // next seed matches a single call.
    for (size_t i = 0; i < length; i++)
        value = ((value << 1) | (value >> 31)) ^ bytes[i];
    return value;
}

// The wait sleeps rather than spins: the processor is given back meanwhile.
void stdUtil_Delay(uint32_t milliseconds)
{
    const uint32_t start = platClock_GetTicks();
    // The loop re-checks after every delay and sleeps only for the time still left, so an early
    // wake-up is made good. Zero milliseconds returns at once.
    for (uint32_t gone; (gone = platClock_Elapsed(start, platClock_GetTicks())) < milliseconds;)
        platClock_Delay(milliseconds - gone);
}
