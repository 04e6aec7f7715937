// The scanner of script code bodies: reads the rest of an open script file
// through the hook table's read slot, in blocks into a bounded buffer, and
// hands the grammar one token at a time.
#pragma once
#include <cstdint>

#include "General/stdCore.h"

// Token kinds: a single-character token is its own character code; the rest
// follow from 256. 0 is the end of input ("end" or the end of the file).
enum drevCogToken : int32_t {
    DREVCOG_TOK_END = 0,
    DREVCOG_TOK_IDENTIFIER = 256,
    DREVCOG_TOK_CONSTANT_INT,
    DREVCOG_TOK_CONSTANT_FLOAT,
    DREVCOG_TOK_STRING_LITERAL,
    DREVCOG_TOK_VECTOR_LITERAL,
    DREVCOG_TOK_LE_OP,
    DREVCOG_TOK_GE_OP,
    DREVCOG_TOK_EQ_OP,
    DREVCOG_TOK_NE_OP,
    DREVCOG_TOK_AND_OP,
    DREVCOG_TOK_OR_OP,
    DREVCOG_TOK_IF,
    DREVCOG_TOK_ELSE,
    DREVCOG_TOK_WHILE,
    DREVCOG_TOK_DO,
    DREVCOG_TOK_FOR,
    DREVCOG_TOK_GOTO,
    DREVCOG_TOK_CALL,
    DREVCOG_TOK_RETURN,
    DREVCOG_TOK_BREAK,
    DREVCOG_TOK_CONTINUE,
    // Not a token of the language: the input could not be read, or one token
    // did not fit the buffer. The compilation fails.
    DREVCOG_TOK_FAILED = -1,
};

struct drevCogLexToken {
    int32_t kind;
    union {
        uint32_t symbolId;   // identifiers and strings
        int32_t intValue;
        float flexValue;
        float vector[3];
    };
};

constexpr uint32_t DREVCOG_LEX_BUFFER = 16384;
constexpr uint32_t DREVCOG_LEX_BLOCK = 8192;

// Starts scanning at the current position of an open file; the line number
// restarts at 1.
void drevCogLex_Start(stdFile_t file);
// Scans the next token. Identifiers and strings create their symbols through
// drevCogParse_LexIdentifier / drevCogParse_LexString.
drevCogLexToken drevCogLex_Next();
int drevCogLex_GetLine();
// One number as the C library's "%f" reads it (blanks, sign, digits with an
// optional fraction and exponent; no hexadecimal, infinity or NaN forms).
// False, with nothing consumed, when no number is there.
bool drevCogLex_ReadFloat(const char** ps, float* out);
