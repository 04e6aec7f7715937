// String tables (".uni"): a "MSGS n" header, n lines of "key" number "text",
// then "END". Texts are 8-bit in the file and widened to 16 bits, byte for
// byte, when loaded.
#include "General/stdStrTable.h"

#include "General/stdScan.h"

#include <cstring>

// 254 characters and the terminator; longer lines are cut.
static const int stdStrTable_kLineSize = 255;
// Keys and texts are cut to this many characters by stdStrTable_CopyKey and stdStrTable_CopyWide.
static const int stdStrTable_kFieldMax = 255;
// stdStrTable_GetString returns this buffer on a miss. It is shared: each later miss overwrites
// the text an earlier returned pointer shows.
static char16_t stdStrTable_aKeyBuf[64];
// Distinct missed keys, each cut to STDSTRTABLE_MISS_CHARS - 1 characters. Once
// STDSTRTABLE_MAX_MISSES are held, new misses are not kept.
static char stdStrTable_aMisses[STDSTRTABLE_MAX_MISSES][STDSTRTABLE_MISS_CHARS];
static int stdStrTable_numMisses;

namespace {

// '\r' and '\n' are left out here so that stdStrTable_IsCommentStart sees them: a line of only
// blanks counts as a comment and is skipped.
bool stdStrTable_IsBlank(unsigned c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// A line whose first non-blank character is '#', a line end or the terminator (a blank last line
// with no newline) is skipped.
bool stdStrTable_IsCommentStart(unsigned c) { return c == 0 || c == '\n' || c == '\r' || c == '#'; }

bool stdStrTable_IsTokenEnd(char c) { return c == 0 || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Drops the rest of a line that did not fit the buffer.
void stdStrTable_DropRest(stdFile_t file)
{
    char rest[256];
    while (stdPlatform_pHS->fileGets(file, rest, sizeof rest)) {
        size_t n = strlen(rest);
        if (n == 0 || rest[n - 1] == '\n')
            return;
    }
}

} // namespace

// Returns 1 with the next non-comment line in buffer, leading blanks kept, or 0 at end of file.
// size must be at least 2 so that buffer[size - 1] and buffer[n - 1] exist.
int stdStrTable_ReadLine(stdFile_t file, char* buffer, int size)
{
    if (!file || !buffer || size < 2)
        return 0;
    for (;;) {
        if (!stdPlatform_pHS->fileGets(file, buffer, size))
            return 0;
        buffer[size - 1] = '\0';
        size_t n = strlen(buffer);
        // A full buffer without a newline means the line was cut, and the rest is dropped so the
        // next call starts on the next line. With size 255, a 254-character line plus its newline
        // fills the buffer, and stdStrTable_DropRest then reads just "\n".
        if (n == (size_t)size - 1 && buffer[n - 1] != '\n')
            stdStrTable_DropRest(file);
        const char* p = buffer;
        while (stdStrTable_IsBlank((unsigned char)*p))
            p++;
        if (!stdStrTable_IsCommentStart((unsigned char)*p))
            return 1;
    }
}

namespace {

void stdStrTable_DropRestW(stdFile_t file)
{
    char16_t rest[256];
    while (stdPlatform_pHS->fileGetws(file, rest, 256)) {
        size_t n = 0;
        // The scan stops at 255, so it never runs past the array whether or not fileGetws
        // terminated it.
        while (n < 255 && rest[n])
            n++;
        if (n == 0 || rest[n - 1] == u'\n')
            return;
    }
}

} // namespace

int stdStrTable_ReadLineW(stdFile_t file, char16_t* buffer, int size)
{
    if (!file || !buffer || size < 2)
        return 0;
    for (;;) {
        if (!stdPlatform_pHS->fileGetws(file, buffer, size))
            return 0;
        buffer[size - 1] = 0;
        size_t n = 0;
        // This count relies on the terminator forced just above.
        while (buffer[n])
            n++;
        if (n == (size_t)size - 1 && buffer[n - 1] != u'\n')
            stdStrTable_DropRestW(file);
        const char16_t* p = buffer;
        while (stdStrTable_IsBlank(*p))
            p++;
        if (!stdStrTable_IsCommentStart(*p))
            return 1;
    }
}

namespace {

// "MSGS %d": the word at the start, then optional white space, sign, digits.
bool stdStrTable_ParseHeader(const char* line, int64_t* count)
{
    // The match is case-sensitive, and "MSGS5" also passes, since blanks after the word are
    // optional.
    if (strncmp(line, "MSGS", 4) != 0)
        return false;
    const char* p = line + 4;
    while (stdStrTable_IsBlank((unsigned char)*p) || *p == '\r' || *p == '\n')
        p++;
    bool bNegative = *p == '-';
    if (*p == '-' || *p == '+')
        p++;
    if (*p < '0' || *p > '9')
        return false;
    int64_t n = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        // Accumulation stops once n reaches 2^40, so a very long digit string cannot overflow. The
        // result is still far too large, and stdStrTable_CountFits refuses it.
        if (n < ((int64_t)1 << 40))
            n = n * 10 + (*p - '0');
    }
    *count = bNegative ? -n : n;
    return true;
}

// Bytes left after the header, or -1 when neither the handle nor the path
// tell.
long stdStrTable_BytesLeft(stdFile_t file, const char* path)
{
    long here = stdPlatform_pHS->fileTell(file);
    if (here < 0)
        return -1;
    // The file's end is measured by seeking with origin 2 and then going back with origin 0. If
    // that fails or gives an end before here, the size comes from the fileSize hook, when there is
    // one.
    if (stdPlatform_pHS->fileSeek(file, 0, 2) == 0) {
        long end = stdPlatform_pHS->fileTell(file);
        stdPlatform_pHS->fileSeek(file, here, 0);
        if (end >= here)
            return end - here;
    }
    long size = stdPlatform_pHS->fileSize ? stdPlatform_pHS->fileSize(path) : -1;
    return size >= here ? size - here : -1;
}

// Every entry takes a line of at least one character and its line end (the
// last may lack it); a count above that cannot be in the file.
bool stdStrTable_CountFits(int64_t count, long bytesLeft)
{
    const int64_t kUnknownSizeLimit = 65536;
    if (count < 0)
        return false;
    if (bytesLeft < 0)
        return count <= kUnknownSizeLimit;
    // Each entry needs at least 2 bytes, except the last, which may lack its newline, so 9 bytes
    // left allow 9 / 2 + 1 = 5 entries. Passing this also keeps the count within int32 for
    // stdStrTable_ReadHeader's cast.
    return count <= bytesLeft / 2 + 1;
}

bool stdStrTable_StartsWithEnd(const char* line)
{
    // Compares the first three characters case-insensitively and stops at a terminator, which
    // matches no letter. "Endless" also matches, so inside the entry loop any line beginning with
    // those letters ends the read.
    for (int i = 0; i < 3; i++) {
        char c = line[i];
        if (c >= 'a' && c <= 'z')
            c = (char)(c - 'a' + 'A');
        if (c != "END"[i])
            return false;
    }
    return true;
}

bool stdStrTable_FirstTokenIsEnd(const char* line)
{
    const char* p = line;
    while (*p && stdStrTable_IsTokenEnd(*p))
        p++;
    // Unlike stdStrTable_StartsWithEnd, this needs END to stand as its own token after leading
    // blanks: "END" at end of file passes, "ENDX" fails.
    return stdStrTable_StartsWithEnd(p) && stdStrTable_IsTokenEnd(p[3]);
}

char* stdStrTable_CopyKey(const char* from, size_t n)
{
    if (n > (size_t)stdStrTable_kFieldMax)
        n = stdStrTable_kFieldMax;
    auto* key = static_cast<char*>(stdPlatform_pHS->alloc(n + 1));
    if (key) {
        memcpy(key, from, n);
        key[n] = '\0';
    }
    return key;
}

char16_t* stdStrTable_CopyWide(const char* from, size_t n)
{
    if (n > (size_t)stdStrTable_kFieldMax)
        n = stdStrTable_kFieldMax;
    auto* text = static_cast<char16_t*>(stdPlatform_pHS->alloc((n + 1) * sizeof(char16_t)));
    if (text) {
        // Each byte 0-255 becomes the code unit of the same value.
        for (size_t i = 0; i < n; i++)
            text[i] = (char16_t)(unsigned char)from[i];
        text[n] = 0;
    }
    return text;
}

// The text between the next pair of double quotes at or after p.
bool stdStrTable_Quoted(const char* p, const char** start, size_t* len, const char** after)
{
    // The first quote and the next one bound the text, with no escapes; "" gives length 0, and an
    // unmatched quote fails.
    const char* open = strchr(p, '"');
    const char* close = open ? strchr(open + 1, '"') : nullptr;
    if (!close)
        return false;
    *start = open + 1;
    *len = (size_t)(close - open - 1);
    *after = close + 1;
    return true;
}

void stdStrTable_ReportBadLine(const char* path, const char* line)
{
    STD_ERROR("Cannot understand this line in string table '%s'.\n   >>> %s\n", path, line);
}

void stdStrTable_TrimLineEnd(char* line)
{
    size_t n = strlen(line);
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r'))
        line[--n] = '\0';
}

// Fills one entry from its line; malformed lines are reported and leave the
// entry empty.
void stdStrTable_ParseEntry(stdStrTableRec* table, stdStrTableEntry* entry, char* line, const char* path)
{
    // Line ends are trimmed so they are left out of both the parsed fields and the reported line.
    stdStrTable_TrimLineEnd(line);
    const char* key;
    size_t keyLen;
    const char* p;
    if (!stdStrTable_Quoted(line, &key, &keyLen, &p)) {
        stdStrTable_ReportBadLine(path, line);
        return;
    }
    while (*p == ' ' || *p == '\t')
        p++;
    const char* number = p;
    while (*p && *p != ' ' && *p != '\t')
        p++;
    const char* text;
    size_t textLen;
    const char* after;
    // The number reads as atoi reads it; one that does not fit makes the line malformed.
    int32_t value = 0;
    // The number field runs to the next blank and is read like atoi: "12abc" gives 12 and "abc"
    // gives 0. Only an empty field or a value that does not fit 32 bits fails. The text is the
    // next quoted pair after that field.
    if (p == number || !stdScan_LeadingInt(number, &value) || !stdStrTable_Quoted(p, &text, &textLen, &after)) {
        stdStrTable_ReportBadLine(path, line);
        return;
    }
    entry->key = stdStrTable_CopyKey(key, keyLen);
    entry->text = stdStrTable_CopyWide(text, textLen);
    entry->number = value;
    // If either copy failed, the entry keeps what was allocated, for stdStrTable_Free to release,
    // but is not indexed.
    if (!entry->key || !entry->text)
        return;
    // For a duplicate key the first entry stays findable. The later one keeps its slot and memory
    // but cannot be looked up.
    if (stdHashTable_Find(table->hashTable, entry->key)) {
        STD_ERROR("The key '%s' is in the string table '%s' more than once.\n   >>>%s\n", entry->key, path, line);
        return;
    }
    stdHashTable_Insert(table->hashTable, entry->key, entry);
}

int stdStrTable_ReadEntries(stdStrTableRec* table, stdFile_t file, const char* path)
{
    char line[stdStrTable_kLineSize + 1];
    for (int32_t i = 0; i < table->numEntries; i++) {
        if (!stdStrTable_ReadLine(file, line, stdStrTable_kLineSize)) {
            // numEntries shrinks to the entries actually read. The caller still marks the table,
            // so it must be freed.
            table->numEntries = i;
            stdPlatform_pHS->printError("'END' not found in '%s'.  Enlarge number in 'MSG xxx' header.\n", path);
            return 0;
        }
        if (stdStrTable_StartsWithEnd(line)) {
            table->numEntries = i;
            stdPlatform_pHS->printError(
                "Premature 'END' found after only %d lines in '%s'.  Check number in 'MSG xxx' header.\n", (int)i, path);
            return 0;
        }
        stdStrTable_ParseEntry(table, &table->entries[i], line, path);
    }
    // After exactly numEntries entries, the next non-comment line must be END.
    if (!stdStrTable_ReadLine(file, line, stdStrTable_kLineSize) || !stdStrTable_FirstTokenIsEnd(line)) {
        stdPlatform_pHS->printError("'END' not found in '%s'.  Enlarge number in 'MSG xxx' header.\n", path);
        return 0;
    }
    return 1;
}

int stdStrTable_ReadHeader(stdFile_t file, const char* path, int32_t* count)
{
    char line[stdStrTable_kLineSize + 1];
    int64_t n = 0;
    if (!stdStrTable_ReadLine(file, line, stdStrTable_kLineSize) || !stdStrTable_ParseHeader(line, &n)) {
        stdPlatform_pHS->printError("Bad 'MSG n' line in string table file '%s'\n", path);
        return 0;
    }
    if (!stdStrTable_CountFits(n, stdStrTable_BytesLeft(file, path))) {
        STD_ERROR("The 'MSGS %lld' line of string table file '%s' asks for more entries than the file can hold.\n",
                  (long long)n, path);
        return 0;
    }
    *count = (int32_t)n;
    return 1;
}

int stdStrTable_Allocate(stdStrTableRec* table, int32_t count)
{
    // At least one entry is allocated, so "MSGS 0" still gets a non-null array.
    size_t bytes = (size_t)(count > 0 ? count : 1) * sizeof(stdStrTableEntry);
    table->entries = static_cast<stdStrTableEntry*>(stdPlatform_pHS->alloc(bytes));
    if (table->entries)
        memset(table->entries, 0, bytes);
    // The hash table is sized at half again the entry count: 100 entries ask for 150.
    table->hashTable = stdHashTable_New((int32_t)(count * 1.5));
    if (table->entries && table->hashTable) {
        table->numEntries = count;
        return 1;
    }
    if (stdPlatform_pHS->assert)
        (stdPlatform_pHS->assert)("Out of memory--cannot load string table", __FILE__, __LINE__);
    if (table->entries)
        stdPlatform_pHS->free(table->entries);
    if (table->hashTable)
        stdHashTable_Free(table->hashTable);
    // After a failure the record is zeroed, with no marker set.
    memset(table, 0, sizeof *table);
    return 0;
}

} // namespace

int stdStrTable_Load(stdStrTableRec* table, const char* path)
{
    // The table starts zeroed, so each early return leaves it empty with marker 0.
    memset(table, 0, sizeof *table);
    if (!path)
        return 0;
    stdFile_t file = stdPlatform_pHS->fileOpen(path, "rt");
    if (!file)
        return 0;
    int32_t count = 0;
    if (!stdStrTable_ReadHeader(file, path, &count) || !stdStrTable_Allocate(table, count)) {
        stdPlatform_pHS->fileClose(file);
        return 0;
    }
    int bOk = stdStrTable_ReadEntries(table, file, path);
    // The marker is set even when the entries fail to read, because the arrays and hash table
    // exist and stdStrTable_Free must release them.
    table->marker = STDSTRTABLE_MARKER;
    stdPlatform_pHS->fileClose(file);
    return bOk;
}

void stdStrTable_Free(stdStrTableRec* table)
{
    if (table->marker != STDSTRTABLE_MARKER)
        return;
    // Clearing the marker first makes a second call return at once.
    table->marker = 0;
    // The hash table holds pointers to the entries' keys, so it is freed before them.
    stdHashTable_Free(table->hashTable);
    for (int32_t i = 0; i < table->numEntries; i++) {
        if (table->entries[i].text)
            stdPlatform_pHS->free(table->entries[i].text);
        if (table->entries[i].key)
            stdPlatform_pHS->free(table->entries[i].key);
    }
    stdPlatform_pHS->free(table->entries);
    table->hashTable = nullptr;
    table->entries = nullptr;
    table->numEntries = 0;
}

const char16_t* stdStrTable_Find(const stdStrTableRec* table, const char* key)
{
    if (!table || !table->hashTable || !key)
        return nullptr;
    auto* entry = static_cast<const stdStrTableEntry*>(stdHashTable_Find(table->hashTable, key));
    return entry ? entry->text : nullptr;
}

const char16_t* stdStrTable_GetString(const stdStrTableRec* table, const char* key)
{
    // Never returns null: on a miss the key is recorded and its widened copy (up to 63 characters)
    // is returned in the shared buffer, valid until the next miss.
    if (const char16_t* text = stdStrTable_Find(table, key))
        return text;
    stdStrTable_RecordMiss(key);
    size_t n = 0;
    for (; key && key[n] && n < 63; n++)
        stdStrTable_aKeyBuf[n] = (char16_t)(unsigned char)key[n];
    stdStrTable_aKeyBuf[n] = 0;
    return stdStrTable_aKeyBuf;
}

void stdStrTable_RecordMiss(const char* key)
{
    char cut[STDSTRTABLE_MISS_CHARS];
    size_t n = 0;
    for (; key && key[n] && n < sizeof cut - 1; n++)
        cut[n] = key[n];
    cut[n] = 0;
    // A linear search keeps each cut key once; two keys that share their first
    // STDSTRTABLE_MISS_CHARS - 1 characters count as one.
    for (int i = 0; i < stdStrTable_numMisses; i++)
        if (strcmp(stdStrTable_aMisses[i], cut) == 0)
            return;
    if (stdStrTable_numMisses < STDSTRTABLE_MAX_MISSES)
        memcpy(stdStrTable_aMisses[stdStrTable_numMisses++], cut, sizeof cut);
}

int stdStrTable_NumMisses() { return stdStrTable_numMisses; }

const char* stdStrTable_GetMiss(int index)
{
    return index >= 0 && index < stdStrTable_numMisses ? stdStrTable_aMisses[index] : nullptr;
}

// Only the count is reset; the old strings stay in the array but stdStrTable_GetMiss can no longer
// reach them.
void stdStrTable_ClearMisses() { stdStrTable_numMisses = 0; }
