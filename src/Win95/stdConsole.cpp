// The debug console over the platform's text screen. The current attribute
// is cached so that text in one colour sets it once.
#include "Win95/stdConsole.h"

#include "General/stdCore.h"
#include "Platform/platConsole.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Console state shared by the functions below; Startup and Shutdown reset all of it.
struct State {
    bool open = false;
    // The attribute last sent to the platform; stdConsole_SetAttribute skips the call when it asks
    // for the same one.
    uint16_t current = 0;
    // Clear and ClearLine use this attribute; its background half gives the fill colour.
    uint16_t defaultAttribute = 7;
    // How deep ShowCursor(0) calls are nested; the cursor comes back only when the depth returns
    // to 0.
    int hideCount = 0;
};

State gState;
// One buffer shared by every stdCore_ConsolePrint call; vsnprintf cuts longer output to 2047
// characters.
char gPrintBuffer[2048];

// Frame characters (code page 437) by style: 0 single, 1 double.
const uint8_t kHorizontal[2] = {196, 205};
const uint8_t kVertical[2] = {179, 186};
const uint8_t kBracketLeft[2] = {180, 181};
const uint8_t kBracketRight[2] = {195, 198};
// Corners by [edge style][side style].
const uint8_t kTopLeft[2][2] = {{218, 214}, {213, 201}};
const uint8_t kTopRight[2][2] = {{191, 183}, {184, 187}};
const uint8_t kBottomLeft[2][2] = {{192, 211}, {212, 200}};
const uint8_t kBottomRight[2][2] = {{217, 189}, {190, 188}};

} // namespace

void stdConsole_SetAttribute(uint16_t attribute)
{
    // Repeated text in one colour costs no further platform call.
    if (attribute != gState.current) {
        platConsole_SetAttribute(attribute);
        gState.current = attribute;
    }
}

namespace {

// The cursor is moved before writing, so it ends up after the written text.
void WriteAt(int column, int row, const char* text, size_t length, uint16_t attribute)
{
    platConsole_SetCursorPos(column, row);
    stdConsole_SetAttribute(attribute);
    platConsole_Write(text, length);
}

void PutAt(int column, int row, uint8_t c, uint16_t attribute)
{
    const char ch = (char)c;
    WriteAt(column, row, &ch, 1, attribute);
}

// A window 1 or 2 cells wide gives -1 or 0 here, so callers check that the width is positive
// before using it.
int InteriorWidth(const stdConsoleWindow* w) { return w->width - 2; }
int InteriorHeight(const stdConsoleWindow* w) { return w->height - 2; }

// Any nonzero style is drawn as double.
int Style(uint8_t s) { return s ? 1 : 0; }

} // namespace

int stdCore_ConsolePrint(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Formats into the shared buffer; the return value is 2048 whatever the length.
    vsnprintf(gPrintBuffer, sizeof gPrintBuffer, format, args);
    va_end(args);
    stdConsole_Print(gPrintBuffer, 7);
    return 2048;
}

int stdConsole_Startup(const char* title, uint16_t attribute, int minimise)
{
    platConsole_Open(title);
    // State is reset, then the cached attribute is read from the platform, so the first
    // SetAttribute compares with the screen's real attribute.
    gState = State{};
    gState.open = true;
    gState.defaultAttribute = attribute;
    gState.current = platConsole_GetAttribute();
    // Cursor size 8, visible.
    platConsole_SetCursorInfo(8, true);
    // Blanks in the background alone; the colours of the cells stay.
    stdConsole_SetAttribute(attribute & 0xF0);
    // The blanks cover all 80 x 25 cells, starting from the top-left.
    platConsole_FillCharacters(' ', 0, 0, STDCONSOLE_COLUMNS * STDCONSOLE_ROWS);
    stdConsole_SetAttribute(attribute);
    if (minimise)
        platConsole_Minimize();
    return 1;
}

void stdConsole_Shutdown()
{
    platConsole_Close();
    gState = State{};
}

void stdConsole_Print(const char* text, uint16_t attribute)
{
    stdConsole_SetAttribute(attribute);
    platConsole_Write(text, strlen(text));
}

void stdConsole_PutChar(char c, uint16_t attribute)
{
    stdConsole_SetAttribute(attribute);
    platConsole_Write(&c, 1);
}

void stdConsole_Clear()
{
    stdConsole_SetAttribute(gState.defaultAttribute & 0xF0);
    platConsole_FillCharacters(' ', 0, 0, STDCONSOLE_COLUMNS * STDCONSOLE_ROWS);
    stdConsole_SetAttribute(gState.defaultAttribute);
}

void stdConsole_ClearLine(int row)
{
    static const char kBlanks[STDCONSOLE_COLUMNS + 1] =
        "                                                                                ";
    int column, cursorRow;
    platConsole_GetCursorPos(&column, &cursorRow);
    // Cleared with the default attribute's background; the cursor is saved and put back because
    // WriteAt moves it.
    WriteAt(0, row, kBlanks, STDCONSOLE_COLUMNS, gState.defaultAttribute & 0xF0);
    platConsole_SetCursorPos(column, cursorRow);
}

void stdConsole_SetCursorPos(int column, int row) { platConsole_SetCursorPos(column, row); }

void stdConsole_GetCursorPos(int* column, int* row) { platConsole_GetCursorPos(column, row); }

void stdConsole_ShowCursor(int show)
{
    if (!show) {
        // Only the first hide reaches the platform; a show at depth 0 is ignored, so extra shows
        // cannot go negative.
        if (gState.hideCount++ == 0)
            platConsole_SetCursorInfo(8, false);
    } else if (gState.hideCount > 0 && --gState.hideCount == 0) {
        platConsole_SetCursorInfo(8, true);
    }
}

int stdConsole_SetDefaultAttribute(uint16_t attribute)
{
    gState.defaultAttribute = attribute;
    return 1;
}

void stdConsole_FlushInput() { platConsole_FlushInput(); }

void stdConsole_PrintCentred(int row, const char* text, uint16_t textAttribute, uint16_t fillAttribute)
{
    stdConsole_ShowCursor(0);
    const int length = (int)strlen(text);
    // A 10-character text starts at 40 - 5 = 35 and fills columns 35 to 44. A text of 80 or more
    // characters starts at 0, and shown cuts it to the row.
    const int start = length >= STDCONSOLE_COLUMNS ? 0 : STDCONSOLE_COLUMNS / 2 - length / 2;
    const int shown = length < STDCONSOLE_COLUMNS - start ? length : STDCONSOLE_COLUMNS - start;
    for (int x = 0; x < start; x++)
        PutAt(x, row, ' ', fillAttribute);
    WriteAt(start, row, text, (size_t)shown, textAttribute);
    for (int x = start + shown; x < STDCONSOLE_COLUMNS; x++)
        PutAt(x, row, ' ', fillAttribute);
    stdConsole_ShowCursor(1);
}

// ---------------------------------------------------------------------------
// Text windows.

stdConsoleWindow* stdConsole_WindowNew(int left, int top, int width, int height, const char* title, int topStyle,
                                       int bottomStyle, int leftStyle, int rightStyle, uint16_t textAttribute,
                                       uint8_t frameAttribute, uint8_t titleAttribute, int titleAlignment)
{
    // An origin off the screen is clipped by shrinking the size: left -3 with width 10 becomes
    // left 0, width 7.
    if (left < 0) {
        width += left;
        left = 0;
    }
    if (top < 0) {
        height += top;
        top = 0;
    }
    // The far edges are pulled in to the last column and row.
    if (left + width - 1 > STDCONSOLE_COLUMNS - 1)
        width = STDCONSOLE_COLUMNS - left;
    if (top + height - 1 > STDCONSOLE_ROWS - 1)
        height = STDCONSOLE_ROWS - top;
    if (width < 1 || height < 1)
        return nullptr; // nothing of it is on the screen
    // Allocated through the stdPlatform_pHS hooks, which stdConsole_WindowFree uses to free it.
    stdConsoleWindow* w = (stdConsoleWindow*)stdPlatform_pHS->alloc(sizeof(stdConsoleWindow));
    if (!w)
        return nullptr;
    memset(w, 0, sizeof *w);
    w->left = left;
    w->top = top;
    w->width = width;
    w->height = height;
    w->right = left + width - 1;
    w->bottom = top + height - 1;
    if (title) {
        strncpy(w->title, title, sizeof w->title - 1);
        w->title[sizeof w->title - 1] = 0;
    }
    w->topStyle = (uint8_t)topStyle;
    w->bottomStyle = (uint8_t)bottomStyle;
    w->leftStyle = (uint8_t)leftStyle;
    w->rightStyle = (uint8_t)rightStyle;
    w->textAttribute = textAttribute;
    w->frameAttribute = frameAttribute;
    w->titleAttribute = titleAttribute;
    w->titleAlignment = (uint8_t)titleAlignment;
    // A window 2 or fewer cells on a side has no interior, and a 1-byte buffer is still allocated
    // so interior is never null.
    w->interiorSize = width > 2 && height > 2 ? (width - 2) * (height - 2) : 0;
    w->area = width * height;
    w->interior = (char*)stdPlatform_pHS->alloc((size_t)(w->interiorSize ? w->interiorSize : 1));
    if (!w->interior) {
        stdPlatform_pHS->free(w);
        return nullptr;
    }
    memset(w->interior, ' ', (size_t)w->interiorSize);
    return w;
}

void stdConsole_WindowFree(stdConsoleWindow* window)
{
    if (!window)
        return;
    stdPlatform_pHS->free(window->interior);
    stdPlatform_pHS->free(window);
}

void stdConsole_WindowDraw(stdConsoleWindow* w)
{
    stdConsole_ShowCursor(0);
    const uint8_t frame = w->frameAttribute;
    const int t = Style(w->topStyle), b = Style(w->bottomStyle), l = Style(w->leftStyle), r = Style(w->rightStyle);
    PutAt(w->left, w->top, kTopLeft[t][l], frame);
    PutAt(w->right, w->top, kTopRight[t][r], frame);
    PutAt(w->left, w->bottom, kBottomLeft[b][l], frame);
    PutAt(w->right, w->bottom, kBottomRight[b][r], frame);
    for (int x = w->left + 1; x < w->right; x++) {
        PutAt(x, w->top, kHorizontal[t], frame);
        PutAt(x, w->bottom, kHorizontal[b], frame);
    }
    for (int y = w->top + 1; y < w->bottom; y++) {
        PutAt(w->left, y, kVertical[l], frame);
        PutAt(w->right, y, kVertical[r], frame);
    }
    const int length = (int)strlen(w->title);
    if (length > 0) {
        // Centred by default: with left 0, width 40 and a 10-character title, x = 0 + 20 - 5 - 1 =
        // 14, giving a bracket at 14, the text at 15 to 24 and a bracket at 25.
        int x = w->left + w->width / 2 - length / 2 - 1;
        if (w->titleAlignment == 1)
            x = w->left + 3;
        else if (w->titleAlignment == 2)
            x = w->right - length - 3;
        PutAt(x, w->top, kBracketLeft[t], frame);
        WriteAt(x + 1, w->top, w->title, (size_t)length, w->titleAttribute);
        PutAt(x + 1 + length, w->top, kBracketRight[t], frame);
    }
    // Drawing empties the interior and resets the write position before painting it.
    stdConsole_WindowClear(w);
    stdConsole_WindowRefresh(w);
    stdConsole_ShowCursor(1);
    w->drawn = 1;
}

void stdConsole_WindowRefresh(stdConsoleWindow* w)
{
    int column, row;
    // Refresh writes the interior line by line, and the cursor is put back afterwards.
    platConsole_GetCursorPos(&column, &row);
    stdConsole_ShowCursor(0);
    const int width = InteriorWidth(w);
    for (int line = 0; line < InteriorHeight(w) && width > 0; line++)
        WriteAt(w->left + 1, w->top + 1 + line, w->interior + (size_t)line * width, (size_t)width, w->textAttribute);
    platConsole_SetCursorPos(column, row);
    stdConsole_ShowCursor(1);
}

void stdConsole_WindowClear(stdConsoleWindow* w)
{
    memset(w->interior, ' ', (size_t)w->interiorSize);
    w->column = 0;
    w->row = 0;
}

void stdConsole_WindowClearLine(stdConsoleWindow* w, int line)
{
    if (line >= 0 && line < InteriorHeight(w) && InteriorWidth(w) > 0)
        memset(w->interior + (size_t)line * InteriorWidth(w), ' ', (size_t)InteriorWidth(w));
}

void stdConsole_WindowPrint(stdConsoleWindow* w, const char* text, int placeCursor)
{
    // Windows with no interior take no text.
    if (w->width < 3 || w->height < 3)
        return;
    const int width = InteriorWidth(w), height = InteriorHeight(w);
    for (const char* p = text; *p; p++) {
        // Wrapping is checked before each character, so a filled line moves down only when the
        // next character arrives.
        if (w->column >= width) {
            w->column = 0;
            w->row++;
        }
        // Past the last line, the interior scrolls up one line and the bottom line is blanked.
        if (w->row >= height) {
            memmove(w->interior, w->interior + width, (size_t)width * (height - 1));
            memset(w->interior + (size_t)width * (height - 1), ' ', (size_t)width);
            w->row--;
        }
        // A newline only moves the position and writes nothing.
        if (*p == '\n') {
            w->column = 0;
            w->row++;
            continue;
        }
        w->interior[(size_t)w->row * width + w->column++] = *p;
    }
    stdConsole_WindowRefresh(w);
    if (placeCursor)
        platConsole_SetCursorPos(w->left + w->column + 1, w->top + w->row + 1);
}
