// The scanner of script code bodies. Input arrives in blocks of at most
// 8192 bytes into a 16384-byte buffer; a token that spans a block boundary is
// moved to the front before the next block is read, so only a token larger
// than the whole buffer fails. Bytes above 127 belong to no token class and
// are skipped like any other stray character.
#include "Cog/drevCogLex.h"

#include <cstdlib>
#include <cstring>

#include "Cog/drevCogParse.h"

namespace {

struct LexState {
    stdFile_t file;
    char buffer[DREVCOG_LEX_BUFFER];
    uint32_t start;  // first byte of the token being scanned
    uint32_t end;    // bytes held
    bool bEof;
    bool bFailed;    // read failure or a token over the buffer
    bool bFull;      // a token reached past the end of a full buffer
    int line;
};

LexState lex;

constexpr int kEof = -1;
constexpr int kFull = -2;

// Brings more input behind the held bytes; false at the end of the input or
// when the buffer is full of one token.
bool Refill()
{
    if (lex.bEof || lex.bFailed)
        return false;
    if (lex.start > 0) {
        memmove(lex.buffer, lex.buffer + lex.start, lex.end - lex.start);
        lex.end -= lex.start;
        lex.start = 0;
    }
    uint32_t room = DREVCOG_LEX_BUFFER - lex.end;
    if (room == 0)
        return false;
    uint32_t want = room < DREVCOG_LEX_BLOCK ? room : DREVCOG_LEX_BLOCK;
    size_t got = stdPlatform_pHS->fileRead(lex.file, lex.buffer + lex.end, want);
    if (got > want) { // a negative count from the read slot
        lex.bFailed = true;
        STD_ERROR("COG scanner: read failure at line %d.\n", lex.line);
        return false;
    }
    if (got == 0) {
        lex.bEof = true;
        return false;
    }
    lex.end += (uint32_t)got;
    return true;
}

// The byte at offset i of the token being scanned; kEof at the end of the
// input, kFull when the token no longer fits the buffer.
int Peek(uint32_t i)
{
    while (lex.start + i >= lex.end) {
        if (!Refill()) {
            if (lex.bFailed)
                return kFull;
            if (!lex.bEof && lex.start == 0 && lex.end == DREVCOG_LEX_BUFFER) {
                lex.bFull = true;
                return kFull;
            }
            return kEof;
        }
    }
    return (unsigned char)lex.buffer[lex.start + i];
}

void Consume(uint32_t n) { lex.start += n; }

bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsHex(int c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsAlnum(int c) { return IsLetter(c) || IsDigit(c); }

drevCogLexToken Make(int32_t kind)
{
    drevCogLexToken t;
    memset(&t, 0, sizeof(t));
    t.kind = kind;
    return t;
}

drevCogLexToken Overflow()
{
    if (!lex.bFailed) {
        lex.bFailed = true;
        STD_ERROR("COG scanner: a token at line %d does not fit the %u-byte buffer.\n", lex.line,
                  (unsigned)DREVCOG_LEX_BUFFER);
    }
    return Make(DREVCOG_TOK_FAILED);
}

// Skips blanks, line ends and comments; false when the buffer overflowed.
bool SkipSpace()
{
    for (;;) {
        int c = Peek(0);
        if (c < 0)
            return c != kFull;
        if (c == ' ' || c == '\t' || c == '\v' || c == '\f') {
            Consume(1);
        } else if (c == '\r' || c == '\n') {
            lex.line++;
            Consume(1);
        } else if (c == '#' || (c == '/' && Peek(1) == '/')) {
            // a comment runs up to the line feed, which counts as a line end
            for (;;) {
                c = Peek(0);
                if (c == kFull)
                    return false;
                if (c == kEof || c == '\n')
                    break;
                Consume(1);
            }
        } else {
            return true;
        }
    }
}

// Length of an exponent ("e", optional sign, digits) at offset i, 0 if none.
uint32_t ExponentLength(uint32_t i)
{
    int c = Peek(i);
    if (c != 'e' && c != 'E')
        return 0;
    uint32_t j = i + 1;
    c = Peek(j);
    if (c == '+' || c == '-')
        c = Peek(++j);
    if (!IsDigit(c))
        return 0;
    while (IsDigit(Peek(j)))
        j++;
    return j - i;
}

uint32_t DigitsFrom(uint32_t i)
{
    uint32_t j = i;
    while (IsDigit(Peek(j)))
        j++;
    return j - i;
}

// The held text of the token's first n bytes, NUL-terminated in a copy.
char* CopyText(uint32_t offset, uint32_t n)
{
    char* text = (char*)stdPlatform_pHS->alloc(n + 1);
    if (!text)
        return nullptr;
    memcpy(text, lex.buffer + lex.start + offset, n);
    text[n] = 0;
    return text;
}

// At most n digits of the base from s, up to the first that is not one;
// false when the value does not fit 32 bits.
bool ReadDigits(const char* s, uint32_t n, uint32_t base, uint32_t* out)
{
    uint64_t v = 0;
    for (uint32_t i = 0; i < n; i++) {
        const int c = s[i];
        const uint32_t d = IsDigit(c) ? (uint32_t)(c - '0') : IsHex(c) ? (uint32_t)((c | 0x20) - 'a' + 10) : base;
        if (d >= base)
            break;
        v = v * base + d;
        if (v > 0xFFFFFFFFu)
            return false;
    }
    *out = (uint32_t)v;
    return true;
}

// A constant must fit 32 bits, as the hexadecimal ones are read; a larger
// one fails the script instead of wrapping.
drevCogLexToken NumberTooBig()
{
    if (!lex.bFailed) {
        lex.bFailed = true;
        STD_ERROR("COG scanner: the number at line %d does not fit 32 bits.\n", lex.line);
    }
    return Make(DREVCOG_TOK_FAILED);
}

// Numbers: the longest of the hexadecimal, float and integer forms.
drevCogLexToken ScanNumber()
{
    uint32_t digits = DigitsFrom(0);
    uint32_t hexLen = 0;
    if (digits == 1 && Peek(0) == '0' && (Peek(1) == 'x' || Peek(1) == 'X') && IsHex(Peek(2))) {
        hexLen = 2;
        while (IsHex(Peek(hexLen)))
            hexLen++;
    }
    uint32_t floatLen = 0;
    if (Peek(digits) == '.') {
        uint32_t frac = DigitsFrom(digits + 1);
        if (digits > 0 || frac > 0)
            floatLen = digits + 1 + frac + ExponentLength(digits + 1 + frac);
    } else if (digits > 0) {
        uint32_t e = ExponentLength(digits);
        if (e)
            floatLen = digits + e;
    }
    if (lex.bFull)
        return Overflow();
    const char* text = lex.buffer + lex.start;
    drevCogLexToken t;
    uint32_t value = 0;
    if (hexLen > 0) {
        if (!ReadDigits(text + 2, hexLen - 2, 16, &value))
            return NumberTooBig();
        t = Make(DREVCOG_TOK_CONSTANT_INT);
        t.intValue = (int32_t)value;
        Consume(hexLen);
    } else if (floatLen > digits) {
        char* copy = CopyText(0, floatLen);
        if (!copy)
            return Overflow();
        t = Make(DREVCOG_TOK_CONSTANT_FLOAT);
        t.flexValue = (float)strtod(copy, nullptr);
        stdPlatform_pHS->free(copy);
        Consume(floatLen);
    } else {
        // a leading zero reads as octal, up to the first digit 8 or 9
        if (!ReadDigits(text, digits, (digits > 1 && text[0] == '0') ? 8 : 10, &value))
            return NumberTooBig();
        t = Make(DREVCOG_TOK_CONSTANT_INT);
        t.intValue = (int32_t)value;
        Consume(digits);
    }
    return t;
}

struct Keyword {
    const char* text;
    int32_t kind;
};
const Keyword kKeywords[] = {
    {"if", DREVCOG_TOK_IF},         {"else", DREVCOG_TOK_ELSE},     {"while", DREVCOG_TOK_WHILE},
    {"do", DREVCOG_TOK_DO},         {"for", DREVCOG_TOK_FOR},       {"goto", DREVCOG_TOK_GOTO},
    {"call", DREVCOG_TOK_CALL},     {"return", DREVCOG_TOK_RETURN}, {"stop", DREVCOG_TOK_RETURN},
    {"break", DREVCOG_TOK_BREAK},   {"continue", DREVCOG_TOK_CONTINUE}, {"end", DREVCOG_TOK_END},
};

drevCogLexToken ScanWord()
{
    uint32_t n = 1;
    int c;
    while (IsAlnum(c = Peek(n)))
        n++;
    if (lex.bFull)
        return Overflow();
    char* word = CopyText(0, n);
    if (!word)
        return Overflow();
    for (uint32_t i = 0; i < n; i++)
        if (word[i] >= 'A' && word[i] <= 'Z')
            word[i] = (char)(word[i] + 32);
    Consume(n);
    for (const Keyword& k : kKeywords) {
        if (strcmp(word, k.text) == 0) {
            stdPlatform_pHS->free(word);
            return Make(k.kind);
        }
    }
    drevCogLexToken t = Make(DREVCOG_TOK_IDENTIFIER);
    t.symbolId = drevCogParse_LexIdentifier(word);
    stdPlatform_pHS->free(word);
    return t;
}

// Length of a quoted literal including both quotes, 0 when it is never
// closed; a backslash inside a string takes the next byte literally.
// `pEscaped` tells, when the buffer filled, whether its last byte was a
// backslash that takes the next one.
uint32_t QuotedLength(int quote, bool bEscapes, bool* pFull, bool* pEscaped)
{
    uint32_t i = 1;
    *pEscaped = false;
    for (;;) {
        int c = Peek(i);
        if (c == kFull) {
            *pFull = true;
            return 0;
        }
        if (c == kEof)
            return 0;
        if (c == quote)
            return i + 1;
        if (bEscapes && c == '\\') {
            int d = Peek(i + 1);
            if (d == kFull) {
                *pFull = true;
                *pEscaped = true;
                return 0;
            }
            if (d == kEof)
                return 0;
            i += 2;
            continue;
        }
        i++;
    }
}

// A quote still open when the buffer is full of its text: its partner, if
// there is one, lies further on in the file. The rest of the file is searched
// and the read position put back, so that a quote without a partner stays a
// stray character while a literal too long for the buffer fails. 1: the
// partner exists; 0: it does not; -1: the file could not be searched.
int PartnerFurtherOn(int quote, bool bEscapes, bool bEscaped)
{
    long back = stdPlatform_pHS->fileTell(lex.file);
    if (back < 0)
        return -1;
    char* block = (char*)stdPlatform_pHS->alloc(DREVCOG_LEX_BLOCK);
    if (!block)
        return -1;
    int found = 0;
    while (found == 0) {
        size_t got = stdPlatform_pHS->fileRead(lex.file, block, DREVCOG_LEX_BLOCK);
        if (got > DREVCOG_LEX_BLOCK)
            found = -1;
        if (got == 0 || found)
            break;
        for (size_t i = 0; i < got && found == 0; i++) {
            if (bEscaped)
                bEscaped = false;
            else if (block[i] == quote)
                found = 1;
            else if (bEscapes && block[i] == '\\')
                bEscaped = true;
        }
    }
    stdPlatform_pHS->free(block);
    if (stdPlatform_pHS->fileSeek(lex.file, back, 0) != 0)
        return -1;
    return found;
}

} // namespace

bool drevCogLex_ReadFloat(const char** ps, float* out)
{
    const char* s = *ps;
    while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r' || *s == '\v' || *s == '\f')
        s++;
    const char* p = s;
    if (*p == '+' || *p == '-')
        p++;
    const char* digits = p;
    while (IsDigit(*p))
        p++;
    bool any = p > digits;
    if (*p == '.') {
        p++;
        const char* frac = p;
        while (IsDigit(*p))
            p++;
        any = any || p > frac;
    }
    if (!any)
        return false;
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        if (*q == '+' || *q == '-')
            q++;
        if (IsDigit(*q)) {
            while (IsDigit(*q))
                q++;
            p = q;
        }
    }
    char number[64];
    size_t len = (size_t)(p - s);
    if (len >= sizeof(number)) {
        // only the value matters; a very long digit run still reads as a float
        char* copy = (char*)stdPlatform_pHS->alloc(len + 1);
        if (!copy)
            return false;
        memcpy(copy, s, len);
        copy[len] = 0;
        *out = (float)strtod(copy, nullptr);
        stdPlatform_pHS->free(copy);
    } else {
        memcpy(number, s, len);
        number[len] = 0;
        *out = (float)strtod(number, nullptr);
    }
    *ps = p;
    return true;
}

namespace {

// "'%f %f %f'": components that are not there stay 0.
void ReadVector(const char* text, float v[3])
{
    v[0] = v[1] = v[2] = 0.0f;
    const char* s = text + 1; // past the opening quote
    for (int k = 0; k < 3; k++) {
        if (k > 0)
            while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r' || *s == '\v' || *s == '\f')
                s++;
        if (!drevCogLex_ReadFloat(&s, &v[k]))
            return;
    }
}

// A quote that is never closed is a stray character; false leaves the caller
// to skip it.
bool ScanQuoted(int quote, drevCogLexToken* out)
{
    bool bFull = false, bEscaped = false;
    uint32_t n = QuotedLength(quote, quote == '"', &bFull, &bEscaped);
    if (bFull && lex.bFull && !lex.bFailed) {
        lex.bFull = false;
        if (PartnerFurtherOn(quote, quote == '"', bEscaped) == 0)
            return false;
        lex.bFull = true;
    }
    if (bFull) {
        *out = Overflow();
        return true;
    }
    if (n == 0)
        return false;
    if (quote == '"') {
        *out = Make(DREVCOG_TOK_STRING_LITERAL);
        out->symbolId = drevCogParse_LexString(lex.buffer + lex.start + 1, n - 2);
    } else {
        char* text = CopyText(0, n);
        if (!text) {
            *out = Overflow();
            return true;
        }
        *out = Make(DREVCOG_TOK_VECTOR_LITERAL);
        ReadVector(text, out->vector);
        stdPlatform_pHS->free(text);
    }
    Consume(n);
    return true;
}

int32_t TwoCharOperator(int c, int d)
{
    if (d == '=') {
        switch (c) {
        case '<': return DREVCOG_TOK_LE_OP;
        case '>': return DREVCOG_TOK_GE_OP;
        case '=': return DREVCOG_TOK_EQ_OP;
        case '!': return DREVCOG_TOK_NE_OP;
        }
    }
    if (c == '&' && d == '&')
        return DREVCOG_TOK_AND_OP;
    if (c == '|' && d == '|')
        return DREVCOG_TOK_OR_OP;
    return 0;
}

bool IsSingleToken(int c) { return c > 0 && c < 128 && strchr(";{},:=()[].&!~-+*/%<>^|", c) != nullptr; }

} // namespace

void drevCogLex_Start(stdFile_t file)
{
    lex.file = file;
    lex.start = 0;
    lex.end = 0;
    lex.bEof = false;
    lex.bFailed = false;
    lex.bFull = false;
    lex.line = 1;
}

int drevCogLex_GetLine() { return lex.line; }

drevCogLexToken drevCogLex_Next()
{
    if (lex.bFailed)
        return Make(DREVCOG_TOK_FAILED);
    for (;;) {
        if (!SkipSpace() || lex.bFull)
            return Overflow();
        int c = Peek(0);
        if (c == kEof)
            return Make(lex.bFailed ? DREVCOG_TOK_FAILED : DREVCOG_TOK_END);
        if (c == kFull)
            return Overflow();
        if (IsLetter(c))
            return ScanWord();
        if (IsDigit(c) || (c == '.' && IsDigit(Peek(1))))
            return ScanNumber();
        if (c == '"' || c == '\'') {
            drevCogLexToken t;
            if (ScanQuoted(c, &t))
                return t;
            Consume(1);
            continue;
        }
        int32_t two = TwoCharOperator(c, Peek(1));
        if (two) {
            Consume(2);
            return Make(two);
        }
        Consume(1);
        if (IsSingleToken(c))
            return Make(c);
        // anything else, bytes above 127 included, is skipped
    }
}
