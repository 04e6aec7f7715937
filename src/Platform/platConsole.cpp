// The console screen model and its ANSI mirror on the terminal. Characters
// are code page 437 bytes; the box-drawing range goes out as UTF-8.
#include "Platform/platConsole.h"

#include "Platform/platSystem.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

// One screen position: a code page 437 byte and the attribute it was written in.
struct Cell {
    char c;
    uint16_t attribute;
};

// All state of the single screen. open gates every write and escape sequence; terminal decides
// whether escapes also reach stdout; Open and Close reset everything but the sink.
struct Console {
    bool open = false;
    bool terminal = false;
    Cell cells[PLATCONSOLE_ROWS][PLATCONSOLE_COLUMNS];
    uint16_t attribute = 7;
    int column = 0;
    int row = 0;
    int cursorSize = 8;
    bool cursorVisible = true;
    // Counts SetAttribute calls, including those made while closed or repeating the same value;
    // Open and Close reset it.
    int attributeChanges = 0;
    platConsoleSink sink = nullptr;
};

Console gConsole;

// Code page 437 0xB0-0xDF (shades, lines, blocks) in Unicode.
const uint16_t kBoxDrawing[48] = {
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
};

// The sink gets every byte even when stdout is not a terminal; flushing after each write makes the
// terminal show it at once.
void Emit(const std::string& s)
{
    if (gConsole.sink)
        gConsole.sink(s.data(), s.size());
    if (gConsole.terminal) {
        fwrite(s.data(), 1, s.size(), stdout);
        fflush(stdout);
    }
}

// Bytes 0xB0-0xDF go through the table; any other byte from 0x80 up, and every control except line
// feed, becomes '?'. Each table value takes three UTF-8 bytes: u = 0x2500 gives E2 94 80.
void AppendChar(std::string& out, uint8_t c)
{
    uint32_t u = c;
    if (c >= 0xB0 && c <= 0xDF)
        u = kBoxDrawing[c - 0xB0];
    else if (c >= 0x80 || (c < 0x20 && c != '\n'))
        u = '?';
    if (u < 0x80) {
        out.push_back((char)u);
    } else {
        out.push_back((char)(0xE0 | (u >> 12)));
        out.push_back((char)(0x80 | ((u >> 6) & 0x3F)));
        out.push_back((char)(0x80 | (u & 0x3F)));
    }
}

// The ANSI colour of a console colour (bits blue 1, green 2, red 4, bright 8).
int AnsiColor(int colour) { return ((colour & 4) ? 1 : 0) | ((colour & 2) ? 2 : 0) | ((colour & 1) ? 4 : 0); }

// Bright colours use the 90 and 100 bases. Example: 0x1E gives foreground 14 -> 93 and background
// 1 -> 44, so ESC[93;44m.
std::string Sgr(uint16_t attribute)
{
    const int fg = attribute & 0xF, bg = (attribute >> 4) & 0xF;
    char buf[32];
    snprintf(buf, sizeof buf, "\x1b[%d;%dm", (fg & 8 ? 90 : 30) + AnsiColor(fg), (bg & 8 ? 100 : 40) + AnsiColor(bg));
    return buf;
}

// Terminal positions count from 1: (0, 0) becomes ESC[1;1H.
std::string MoveTo(int column, int row)
{
    char buf[32];
    snprintf(buf, sizeof buf, "\x1b[%d;%dH", row + 1, column + 1);
    return buf;
}

// Rows lie next to each other, so one memmove lifts rows 1-24 to 0-23; the freed last row is
// blanked in the current attribute. Nothing is emitted here.
void ScrollUp()
{
    memmove(&gConsole.cells[0], &gConsole.cells[1], sizeof(Cell) * PLATCONSOLE_COLUMNS * (PLATCONSOLE_ROWS - 1));
    for (Cell& cell : gConsole.cells[PLATCONSOLE_ROWS - 1])
        cell = Cell{' ', gConsole.attribute};
}

// The cursor may stand one row past the screen after the last row's last
// cell or a line feed there; the screen scrolls when text comes to it.
void NextRow()
{
    gConsole.column = 0;
    gConsole.row++;
}

// Performs the deferred scroll: with the cursor at row 25 the screen scrolls and the text lands on
// row 24. It runs before each stored character or line feed, so a full last row scrolls only when
// more text arrives.
void EnsureRow()
{
    if (gConsole.row >= PLATCONSOLE_ROWS) {
        ScrollUp();
        gConsole.row = PLATCONSOLE_ROWS - 1;
    }
}

bool InScreen(int column, int row)
{
    return column >= 0 && column < PLATCONSOLE_COLUMNS && row >= 0 && row < PLATCONSOLE_ROWS;
}

} // namespace

// Keeps the sink across the reset, so a sink set before opening goes on receiving. The terminal
// mirror is on only when not headless and stdout is a tty. Always returns true.
bool platConsole_Open(const char* title)
{
    const platConsoleSink sink = gConsole.sink;
    gConsole = Console{};
    gConsole.sink = sink;
    for (auto& row : gConsole.cells)
        for (Cell& cell : row)
            cell = Cell{' ', 7};
    gConsole.open = true;
    gConsole.terminal = !platSystem_IsHeadless() && isatty(STDOUT_FILENO);
    platConsole_SetTitle(title);
    return true;
}

void platConsole_Close()
{
    // Restores default colours and shows the cursor, only when escapes went to the terminal.
    if (gConsole.open && gConsole.terminal)
        Emit("\x1b[0m\x1b[?25h\n");
    const platConsoleSink sink = gConsole.sink;
    gConsole = Console{};
    gConsole.sink = sink;
}

bool platConsole_IsOpen() { return gConsole.open; }

void platConsole_SetTitle(const char* title)
{
    // An OSC 0 sequence ended by BEL; it reaches the sink even with no terminal.
    if (gConsole.open && title)
        Emit(std::string("\x1b]0;") + title + "\x07");
}

void platConsole_SetAttribute(uint16_t attribute)
{
    gConsole.attribute = attribute;
    gConsole.attributeChanges++;
    if (gConsole.open)
        Emit(Sgr(attribute));
}

// Collects the mirror of the whole text and emits it once. Example: at row 24, a line feed moves
// the cursor to row 25 without scrolling; the next character scrolls first.
void platConsole_Write(const char* text, size_t length)
{
    if (!gConsole.open)
        return;
    std::string out;
    for (size_t i = 0; i < length; i++) {
        const uint8_t c = (uint8_t)text[i];
        if (c == '\n') {
            EnsureRow();
            NextRow();
            out.push_back('\n');
            continue;
        }
        EnsureRow();
        gConsole.cells[gConsole.row][gConsole.column] = Cell{(char)c, gConsole.attribute};
        AppendChar(out, c);
        if (++gConsole.column >= PLATCONSOLE_COLUMNS)
            NextRow();
    }
    Emit(out);
}

void platConsole_FillCharacters(char c, int column, int row, int count)
{
    if (!gConsole.open)
        return;
    std::string out = MoveTo(column, row);
    // Stops at the end of the screen; a start outside the screen fills nothing.
    for (int i = 0; i < count && InScreen(column, row); i++) {
        gConsole.cells[row][column].c = c;
        // Each cell keeps its own attribute, so every character is preceded by its own SGR.
        out += Sgr(gConsole.cells[row][column].attribute);
        AppendChar(out, (uint8_t)c);
        if (++column >= PLATCONSOLE_COLUMNS) {
            column = 0;
            row++;
            out += MoveTo(column, row);
        }
    }
    // The fill moved both the terminal's colour and cursor, so both are restored from the stored
    // state.
    Emit(out + Sgr(gConsole.attribute) + MoveTo(gConsole.column, gConsole.row));
}

void platConsole_SetCursorPos(int column, int row)
{
    // Off-screen positions are ignored; inside the screen, the position is stored even while
    // closed.
    if (!InScreen(column, row))
        return;
    gConsole.column = column;
    gConsole.row = row;
    if (gConsole.open)
        Emit(MoveTo(column, row));
}

// Reports row 24 while a scroll is pending at row 25.
void platConsole_GetCursorPos(int* column, int* row)
{
    *column = gConsole.column;
    *row = gConsole.row < PLATCONSOLE_ROWS ? gConsole.row : PLATCONSOLE_ROWS - 1;
}

void platConsole_SetCursorInfo(int size, bool visible)
{
    // The size is only stored; the terminal gets just the visibility.
    gConsole.cursorSize = size;
    gConsole.cursorVisible = visible;
    if (gConsole.open)
        Emit(visible ? "\x1b[?25h" : "\x1b[?25l");
}

void platConsole_GetCursorInfo(int* size, bool* visible)
{
    *size = gConsole.cursorSize;
    *visible = gConsole.cursorVisible;
}

void platConsole_FlushInput()
{
    // Discards typed input not yet read, only when the console mirrors to a terminal and stdin is
    // a tty.
    if (gConsole.terminal && isatty(STDIN_FILENO))
        tcflush(STDIN_FILENO, TCIFLUSH);
}

void platConsole_Minimize() {}

char platConsole_CharAt(int column, int row) { return InScreen(column, row) ? gConsole.cells[row][column].c : 0; }

uint16_t platConsole_AttributeAt(int column, int row)
{
    return InScreen(column, row) ? gConsole.cells[row][column].attribute : 0;
}

uint16_t platConsole_GetAttribute() { return gConsole.attribute; }

int platConsole_AttributeChanges() { return gConsole.attributeChanges; }

void platConsole_SetSink(platConsoleSink sink) { gConsole.sink = sink; }
