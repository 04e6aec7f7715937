// Text data files: the reader of logical lines and tokens with its include
// stack, the single text writer, and the scrambler that hides the lines of a
// few files from casual reading.
#include "General/stdTextFile.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

stdTextFileReader stdTextFile_reader;
stdTextFileArgs stdTextFile_args;
stdTextFileWriter stdTextFile_writer = {0, "NOT_OPEN", {0}};
int stdTextFile_bScramble;

// One level of the include stack: everything a loader may have in hand when
// it opens another file.
struct stdTextFileIncludeLevel {
    stdTextFileReader reader;
    stdTextFileArgs args;
    uint8_t scrambleState;
};

static stdTextFileIncludeLevel stdTextFile_aIncludeStack[STDTEXTFILE_INCLUDE_DEPTH];
static int stdTextFile_includeDepth;
// Reader and writer keep their own running state, so reading one file while
// writing another (or reading an include) leaves both streams in step.
static uint8_t stdTextFile_readState;
static uint8_t stdTextFile_writeState;

// ---------------------------------------------------------------------------
// The scrambler. Coded bytes range over the 253 values that are not 0, CR or
// LF; a byte is rotated within that range by an amount taken from the state,
// and the state then absorbs the plain byte.

static const int stdTextFile_kCodeRange = 253;

namespace {

bool stdTextFile_PassesPlain(uint8_t c) { return c == 0 || c == '\r' || c == '\n'; }

int stdTextFile_CodeIndex(uint8_t c) { return c < '\n' ? c - 1 : c < '\r' ? c - 2 : c - 3; }

uint8_t stdTextFile_CodeByte(int index) { return (uint8_t)(index < 9 ? index + 1 : index < 11 ? index + 2 : index + 3); }

int stdTextFile_Rotation(uint8_t state) { return (state * 109 + 63) % stdTextFile_kCodeRange; }

void stdTextFile_Advance(uint8_t* state, uint8_t plain) { *state = (uint8_t)(*state * 29 + plain + 91); }

} // namespace

uint8_t stdTextFile_ScrambleSeed(const char* fileName)
{
    const char* part = fileName;
    for (const char* p = fileName; *p; p++) {
        if (*p == '\\' || *p == '/')
            part = p + 1;
    }
    uint8_t seed = 0xA5;
    for (const char* p = part; *p; p++) {
        char c = (*p >= 'A' && *p <= 'Z') ? (char)(*p - 'A' + 'a') : *p;
        seed = (uint8_t)(seed * 31 + (uint8_t)c);
    }
    return seed;
}

// Bytes that pass plain leave the state alone: a text-mode read drops the CR
// of a CR LF, and the bytes after it must still decode.
uint8_t stdTextFile_ScrambleByte(uint8_t* state, uint8_t plain)
{
    if (stdTextFile_PassesPlain(plain))
        return plain;
    uint8_t coded = stdTextFile_CodeByte((stdTextFile_CodeIndex(plain) + stdTextFile_Rotation(*state)) % stdTextFile_kCodeRange);
    stdTextFile_Advance(state, plain);
    return coded;
}

uint8_t stdTextFile_UnscrambleByte(uint8_t* state, uint8_t coded)
{
    if (stdTextFile_PassesPlain(coded))
        return coded;
    int index = stdTextFile_CodeIndex(coded) - stdTextFile_Rotation(*state);
    if (index < 0)
        index += stdTextFile_kCodeRange;
    uint8_t plain = stdTextFile_CodeByte(index);
    stdTextFile_Advance(state, plain);
    return plain;
}

namespace {

// Unscrambles text in place up to its first zero byte, at most n bytes.
void stdTextFile_UnscrambleText(char* text, size_t n)
{
    for (size_t i = 0; i < n && text[i]; i++)
        text[i] = (char)stdTextFile_UnscrambleByte(&stdTextFile_readState, (uint8_t)text[i]);
}

// ---------------------------------------------------------------------------
// Reading.

void stdTextFile_CopyName(char* dest, const char* name)
{
    strncpy(dest, name, STDTEXTFILE_NAME_SIZE - 1);
    dest[STDTEXTFILE_NAME_SIZE - 1] = '\0';
}

int stdTextFile_PushReader()
{
    if (stdTextFile_includeDepth >= STDTEXTFILE_INCLUDE_DEPTH) {
        STD_ERROR("Cannot open another file while '%s' is read: %d files are already stacked.\n",
                  stdTextFile_reader.fileName, STDTEXTFILE_INCLUDE_DEPTH);
        return 0;
    }
    stdTextFileIncludeLevel* level = &stdTextFile_aIncludeStack[stdTextFile_includeDepth++];
    level->reader = stdTextFile_reader;
    level->args = stdTextFile_args;
    level->scrambleState = stdTextFile_readState;
    stdTextFile_reader.lineNumber = 0;
    stdTextFile_reader.handle = 0;
    return 1;
}

void stdTextFile_PopReader()
{
    stdTextFileIncludeLevel* level = &stdTextFile_aIncludeStack[--stdTextFile_includeDepth];
    stdTextFile_reader = level->reader;
    stdTextFile_args = level->args;
    stdTextFile_readState = level->scrambleState;
}

} // namespace

int stdTextFile_Open(const char* name) { return stdTextFile_OpenMode(name, "r"); }

int stdTextFile_OpenMode(const char* name, const char* mode)
{
    if (!name || !mode)
        return 0;
    int bPushed = 0;
    if (stdTextFile_reader.bOpen) {
        if (!stdTextFile_PushReader())
            return 0;
        bPushed = 1;
    }
    stdFile_t handle = 0;
    if (strcmp(name, "none") != 0)
        handle = stdPlatform_pHS->fileOpen(name, mode);
    char* lineBuffer = nullptr;
    if (handle || strcmp(name, "none") == 0)
        lineBuffer = static_cast<char*>(stdPlatform_pHS->alloc(STDTEXTFILE_LINE_SIZE));
    if (!lineBuffer) {
        if (handle)
            stdPlatform_pHS->fileClose(handle);
        if (bPushed)
            stdTextFile_PopReader();
        return 0;
    }
    lineBuffer[0] = '\0';
    stdTextFile_CopyName(stdTextFile_reader.fileName, name);
    stdTextFile_reader.handle = handle;
    stdTextFile_reader.lineNumber = 0;
    stdTextFile_reader.lineBuffer = lineBuffer;
    stdTextFile_reader.bOpen = 1;
    if (stdTextFile_bScramble)
        stdTextFile_readState = stdTextFile_ScrambleSeed(stdTextFile_reader.fileName);
    return 1;
}

void stdTextFile_Close()
{
    if (!stdTextFile_reader.bOpen)
        return;
    if (stdTextFile_reader.handle)
        stdPlatform_pHS->fileClose(stdTextFile_reader.handle);
    if (stdTextFile_reader.lineBuffer)
        stdPlatform_pHS->free(stdTextFile_reader.lineBuffer);
    stdTextFile_reader.handle = 0;
    stdTextFile_reader.lineBuffer = nullptr;
    if (stdTextFile_includeDepth == 0) {
        stdTextFile_reader.bOpen = 0;
        stdTextFile_args.numTokens = 0;
        return;
    }
    stdTextFile_PopReader();
}

namespace {

bool stdTextFile_IsDroppedLine(char first) { return first == '\n' || first == '\r' || first == '#' || first == ';'; }

void stdTextFile_LowerCase(char* text)
{
    for (; *text; text++) {
        if (*text >= 'A' && *text <= 'Z')
            *text = (char)(*text - 'A' + 'a');
    }
}

// Where the next physical line goes when the gathered line ends in a
// backslash and its line break (LF, or CR LF as in files read in binary
// mode); -1 when the line does not continue.
long stdTextFile_ContinuationAt(const char* line, size_t len)
{
    if (len < 2 || line[len - 1] != '\n')
        return -1;
    if (line[len - 2] == '\\')
        return (long)len - 2;
    if (len >= 3 && line[len - 2] == '\r' && line[len - 3] == '\\')
        return (long)len - 3;
    return -1;
}

} // namespace

int stdTextFile_ReadLineEx(int bLowerCase)
{
    if (!stdTextFile_reader.bOpen || !stdTextFile_reader.handle || !stdTextFile_reader.lineBuffer)
        return 0;
    char* line = stdTextFile_reader.lineBuffer;
    size_t pos = 0;
    for (;;) {
        int room = (int)(STDTEXTFILE_LINE_SIZE - pos);
        if (!stdPlatform_pHS->fileGets(stdTextFile_reader.handle, line + pos, room))
            return 0;
        line[STDTEXTFILE_LINE_SIZE - 1] = '\0';
        char* piece = line + pos;
        if (stdTextFile_bScramble)
            stdTextFile_UnscrambleText(piece, (size_t)room);
        stdTextFile_reader.lineNumber++;
        if (stdTextFile_IsDroppedLine(piece[0]))
            continue;
        if (char* comment = strchr(piece, '#'))
            *comment = '\0';
        if (bLowerCase)
            stdTextFile_LowerCase(piece);
        size_t len = pos + strlen(piece);
        long next = stdTextFile_ContinuationAt(line, len);
        if (next >= 0) {
            pos = (size_t)next;
            continue;
        }
        if (len > 0 && (line[len - 1] == '\r' || line[len - 1] == '\n'))
            line[len - 1] = '\0';
        return 1;
    }
}

int stdTextFile_ReadLine() { return stdTextFile_ReadLineEx(1); }

namespace {

// The separators ", \t\n\r", tested in place: on the short tokens of a
// level file's lines, strspn and strcspn cost more than the tokens.
bool stdTextFile_IsSeparator(char c) { return c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r'; }

} // namespace

int stdTextFile_TokenizeString(char* text)
{
    int count = 0;
    char* p = text;
    for (;;) {
        while (stdTextFile_IsSeparator(*p))
            p++;
        if (!*p)
            break;
        if (count >= STDTEXTFILE_MAX_ARGS) {
            STD_WARNING("More than %d tokens on one line (line %d of '%s'); the rest are ignored.\n", STDTEXTFILE_MAX_ARGS,
                        (int)stdTextFile_reader.lineNumber, stdTextFile_reader.fileName);
            break;
        }
        char* token = p;
        char* equals = nullptr;
        for (; *p && !stdTextFile_IsSeparator(*p); p++)
            if (*p == '=' && !equals)
                equals = p;
        if (*p)
            *p++ = '\0';
        char* value = token;
        if (equals) {
            *equals = '\0';
            value = equals + 1;
        }
        stdTextFile_args.tokens[count].key = token;
        stdTextFile_args.tokens[count].value = value;
        count++;
    }
    stdTextFile_args.numTokens = count;
    return count;
}

int stdTextFile_ReadArgs()
{
    while (stdTextFile_ReadLineEx(1)) {
        if (stdTextFile_TokenizeString(stdTextFile_reader.lineBuffer) > 0)
            return 1;
    }
    return 0;
}

int stdTextFile_ReadBytes(void* buffer, int n)
{
    if (!stdTextFile_reader.bOpen || !stdTextFile_reader.handle || !buffer || n < 0)
        return 0;
    size_t got = stdPlatform_pHS->fileRead(stdTextFile_reader.handle, buffer, (size_t)n);
    if (stdTextFile_bScramble)
        stdTextFile_UnscrambleText(static_cast<char*>(buffer), got);
    return got == (size_t)n;
}

stdFile_t stdTextFile_GetReadHandle() { return stdTextFile_reader.handle; }

// ---------------------------------------------------------------------------
// Writing.

int stdTextFile_OpenWrite(const char* name)
{
    if (stdTextFile_writer.handle || !name)
        return 0;
    stdFile_t handle = stdPlatform_pHS->fileOpen(name, "wb");
    if (!handle)
        return 0;
    stdTextFile_writer.handle = handle;
    stdTextFile_CopyName(stdTextFile_writer.fileName, name);
    if (stdTextFile_bScramble)
        stdTextFile_writeState = stdTextFile_ScrambleSeed(stdTextFile_writer.fileName);
    return 1;
}

void stdTextFile_CloseWrite()
{
    if (stdTextFile_writer.handle)
        stdPlatform_pHS->fileClose(stdTextFile_writer.handle);
    stdTextFile_writer.handle = 0;
    stdTextFile_CopyName(stdTextFile_writer.fileName, "NOT_OPEN");
}

namespace {

void stdTextFile_ScrambleInto(char* dest, const char* src, size_t n)
{
    for (size_t i = 0; i < n; i++)
        dest[i] = (char)stdTextFile_ScrambleByte(&stdTextFile_writeState, (uint8_t)src[i]);
}

// Writes n bytes, the first textLen of them scrambled when scrambling is on.
// Scrambling works on a copy: the caller's bytes are never changed.
int stdTextFile_WriteScrambled(const char* data, size_t n, size_t textLen)
{
    if (!stdTextFile_bScramble)
        return stdPlatform_pHS->fileWrite(stdTextFile_writer.handle, data, n) == n;
    char chunk[512];
    size_t done = 0;
    while (done < n) {
        size_t part = n - done < sizeof chunk ? n - done : sizeof chunk;
        size_t coded = done >= textLen ? 0 : (textLen - done < part ? textLen - done : part);
        stdTextFile_ScrambleInto(chunk, data + done, coded);
        memcpy(chunk + coded, data + done + coded, part - coded);
        if (stdPlatform_pHS->fileWrite(stdTextFile_writer.handle, chunk, part) != part)
            return 0;
        done += part;
    }
    return 1;
}

} // namespace

int stdTextFile_WriteString(const char* text)
{
    if (!stdTextFile_writer.handle || !text)
        return 0;
    size_t n = strlen(text);
    return stdTextFile_WriteScrambled(text, n, n);
}

int stdTextFile_WriteBuffer(const void* buffer, int n)
{
    if (!stdTextFile_writer.handle || !buffer || n < 0)
        return 0;
    const char* data = static_cast<const char*>(buffer);
    return stdTextFile_WriteScrambled(data, (size_t)n, strnlen(data, (size_t)n));
}

int stdTextFile_Printf(const char* format, ...)
{
    if (!stdTextFile_writer.handle || !format)
        return 0;
    va_list args;
    va_start(args, format);
    int len = vsnprintf(stdTextFile_writer.formatBuffer, sizeof stdTextFile_writer.formatBuffer, format, args);
    va_end(args);
    if (len < 0)
        return 0;
    bool bCut = (size_t)len >= sizeof stdTextFile_writer.formatBuffer;
    size_t n = bCut ? sizeof stdTextFile_writer.formatBuffer - 1 : (size_t)len;
    int bWritten = stdTextFile_WriteScrambled(stdTextFile_writer.formatBuffer, n, n);
    return bWritten && !bCut;
}
