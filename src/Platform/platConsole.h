// The text console stand-in: a screen of 80 x 25 cells (a character and a
// colour attribute each) with a cursor, shown on the terminal the program
// runs in through ANSI escape sequences (colours, cursor moves, title). The
// cells are kept in memory as well, so tests read what the screen holds;
// headless, or when the output is not a terminal, only the cells change.
#pragma once
#include <cstddef>
#include <cstdint>

enum : int {
    PLATCONSOLE_COLUMNS = 80,
    PLATCONSOLE_ROWS = 25,
};

// Attributes: bits 0-3 foreground (1 blue, 2 green, 4 red, 8 bright), bits
// 4-7 the background likewise.
bool platConsole_Open(const char* title);
void platConsole_Close();
bool platConsole_IsOpen();
void platConsole_SetTitle(const char* title);
void platConsole_SetAttribute(uint16_t attribute);
// Writes at the cursor in the current attribute; a line feed goes to the
// start of the next row; the screen scrolls up past the last row.
void platConsole_Write(const char* text, size_t length);
// Fills count cells from (column, row) with the character, keeping their
// colours; the cursor stays.
void platConsole_FillCharacters(char c, int column, int row, int count);
void platConsole_SetCursorPos(int column, int row);
void platConsole_GetCursorPos(int* column, int* row);
void platConsole_SetCursorInfo(int size, bool visible);
void platConsole_GetCursorInfo(int* size, bool* visible);
void platConsole_FlushInput();
// Nothing to minimise on a terminal; the call is kept for the caller's flag.
void platConsole_Minimize();

// What the screen holds (tests).
char platConsole_CharAt(int column, int row);
uint16_t platConsole_AttributeAt(int column, int row);
uint16_t platConsole_GetAttribute();
// How often the attribute was set since opening.
int platConsole_AttributeChanges();
// Receives the terminal's byte stream too (tests); null: none.
typedef void (*platConsoleSink)(const char* bytes, size_t length);
void platConsole_SetSink(platConsoleSink sink);
