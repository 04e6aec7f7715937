// The one reader of the program's text data files and the one writer of its
// text output files. The reader hands out logical lines (comments dropped,
// continuations joined) and key/value tokens, with an include stack so a
// loader may open another file mid-read. Everything goes through the hook
// table's file slots, so names resolve along the resource search path.
#pragma once
#include "General/stdCore.h"

#include <cstddef>
#include <cstdint>

#define STDTEXTFILE_LINE_SIZE 2048
#define STDTEXTFILE_NAME_SIZE 128
#define STDTEXTFILE_MAX_ARGS 256
#define STDTEXTFILE_INCLUDE_DEPTH 20

struct stdTextFileReader {
    char fileName[STDTEXTFILE_NAME_SIZE];
    stdFile_t handle;   // 0 when "none" was opened
    int32_t lineNumber; // physical lines read, comments and continuations too
    char* lineBuffer;   // STDTEXTFILE_LINE_SIZE bytes, the current logical line
    int bOpen;
};

struct stdTextFileArg {
    char* key;
    char* value;
};

// Points into the current line buffer; valid until the next line is read or
// the file is closed.
struct stdTextFileArgs {
    int32_t numTokens;
    stdTextFileArg tokens[STDTEXTFILE_MAX_ARGS];
};

struct stdTextFileWriter {
    stdFile_t handle; // 0 when none
    char fileName[STDTEXTFILE_NAME_SIZE]; // "NOT_OPEN" after closing
    char formatBuffer[STDTEXTFILE_LINE_SIZE];
};

extern stdTextFileReader stdTextFile_reader;
extern stdTextFileArgs stdTextFile_args;
extern stdTextFileWriter stdTextFile_writer;
// The game layer switches this on around writing and checking the files
// whose lines are hidden from casual reading.
extern int stdTextFile_bScramble;

int stdTextFile_Open(const char* name);
int stdTextFile_OpenMode(const char* name, const char* mode);
void stdTextFile_Close();
int stdTextFile_ReadLine();
int stdTextFile_ReadLineEx(int bLowerCase);
int stdTextFile_ReadArgs();
int stdTextFile_TokenizeString(char* text);
int stdTextFile_ReadBytes(void* buffer, int n);
stdFile_t stdTextFile_GetReadHandle();

int stdTextFile_OpenWrite(const char* name);
void stdTextFile_CloseWrite();
int stdTextFile_WriteString(const char* text);
int stdTextFile_WriteBuffer(const void* buffer, int n);
int stdTextFile_Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The scrambler: an 8-bit running state seeded from a file name. Bytes 0, CR
// and LF pass unchanged; every other byte maps to a byte that is none of them.
uint8_t stdTextFile_ScrambleSeed(const char* fileName);
// Both return the byte to emit and advance *state; Unscramble undoes Scramble.
uint8_t stdTextFile_ScrambleByte(uint8_t* state, uint8_t plain);
uint8_t stdTextFile_UnscrambleByte(uint8_t* state, uint8_t coded);
