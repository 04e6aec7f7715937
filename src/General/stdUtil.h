// Small text helpers shared by the whole library: copying and converting
// 8-bit and 16-bit text, picking tokens and quoted texts out of a line,
// rectangle tests, a busy wait and the running checksum over level data.
#pragma once
#include <cstddef>
#include <cstdint>

struct stdRect {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

// A copy of the text from the table's allocator (null when out of memory).
char* stdUtil_StrDup(const char* text);
// snprintf that always leaves a terminator at buffer[size-1].
int stdUtil_Format(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Skips leading delimiters and copies one token (cut to outSize-1) into out
// (which may be null). Returns the delimiter ending the token, or null when
// the token runs to the end of the text.
const char* stdUtil_CopyToken(const char* text, char* out, size_t outSize, const char* delimiters);
// Copies the text between the first two double quotes (cut to outSize-1).
// Returns the position after the closing quote, null without a pair.
const char* stdUtil_CopyQuoted(const char* text, char* out, size_t outSize);

// Widens bytes 0-255 into out, at most outSize-1 characters; out is always
// terminated (outSize > 0). Returns the number of characters copied.
int stdUtil_CharToWide(char16_t* out, const char* text, size_t outSize);
// Narrows; characters of 256 and above become '?'. Same size rule.
int stdUtil_WideToChar(char* out, const char16_t* text, size_t outSize);
char16_t* stdUtil_DupCharToWide(const char* text);
char* stdUtil_DupWideToChar(const char16_t* text);
size_t stdUtil_WideLength(const char16_t* text);

// Removes count characters at position (fewer when the text ends first).
void stdUtil_WideDelete(char16_t* text, int position, int count);
// Inserts text at position of a buffer of bufferLength characters; what does
// not fit is dropped and the last character is always a terminator.
void stdUtil_WideInsert(char16_t* buffer, int bufferLength, int position, const char16_t* text);

// Lower-cases A-Z in place; other bytes are left alone.
void stdUtil_ToLower(char* text);

// 1 when the path opens for reading through the table's file slots, so files
// inside archives count too.
int stdUtil_FileExists(const char* path);
// Tries fileName in each folder of a ';'-separated list; the first that
// opens is copied to out (cut to outSize-1) and 1 returned.
int stdUtil_FindFileInPath(char* out, size_t outSize, const char* fileName, const char* folderList);

int stdUtil_RectsTouch(const stdRect* a, const stdRect* b);
int stdUtil_RectsOverlap(const stdRect* a, const stdRect* b);
stdRect* stdUtil_RectUnion(stdRect* a, const stdRect* b);

// Rotate-left-and-xor over the bytes; chaining calls through the seed gives
// the same value as one call over the whole data.
uint32_t stdUtil_Checksum(const void* data, size_t length, uint32_t seed);

// Busy-waits on the platform millisecond clock.
void stdUtil_Delay(uint32_t milliseconds);

// One entry of a table of calls a lower layer makes upward: the call given,
// or the neutral one when the layer above gives none.
template <class Fn>
void stdUtil_TakeCall(Fn& slot, Fn given, Fn none)
{
    slot = given ? given : none;
}
