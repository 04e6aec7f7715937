// The debug console: a text screen of 80 x 25 cells titled "Debug" that the
// print channels can write to in colour, and small framed text windows with
// titles and a scrolling interior on the same screen.
#pragma once
#include <cstdint>

enum : int {
    STDCONSOLE_COLUMNS = 80,
    STDCONSOLE_ROWS = 25,
};

struct stdConsoleWindow {
    int32_t drawn;
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
    int32_t width;
    int32_t height;
    char title[80];
    uint8_t topStyle; // 0 single line, 1 double line
    uint8_t bottomStyle;
    uint8_t leftStyle;
    uint8_t rightStyle;
    uint16_t textAttribute;
    uint8_t frameAttribute;
    uint8_t titleAttribute;
    uint8_t titleAlignment; // 0 centred, 1 left, 2 right
    char* interior;         // (width - 2) x (height - 2) characters
    int32_t interiorSize;
    int32_t area;
    int32_t column;
    int32_t row;
};

// The print channel of the debug console (colour 7); returns 2048.
int stdCore_ConsolePrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

int stdConsole_Startup(const char* title, uint16_t attribute, int minimise);
void stdConsole_Shutdown();
void stdConsole_Print(const char* text, uint16_t attribute);
void stdConsole_PutChar(char c, uint16_t attribute);
void stdConsole_Clear();
void stdConsole_ClearLine(int row);
void stdConsole_SetCursorPos(int column, int row);
void stdConsole_GetCursorPos(int* column, int* row);
void stdConsole_ShowCursor(int show);
int stdConsole_SetDefaultAttribute(uint16_t attribute);
void stdConsole_SetAttribute(uint16_t attribute);
void stdConsole_FlushInput();
void stdConsole_PrintCentred(int row, const char* text, uint16_t textAttribute, uint16_t fillAttribute);

stdConsoleWindow* stdConsole_WindowNew(int left, int top, int width, int height, const char* title, int topStyle,
                                       int bottomStyle, int leftStyle, int rightStyle, uint16_t textAttribute,
                                       uint8_t frameAttribute, uint8_t titleAttribute, int titleAlignment);
void stdConsole_WindowFree(stdConsoleWindow* window);
void stdConsole_WindowDraw(stdConsoleWindow* window);
void stdConsole_WindowPrint(stdConsoleWindow* window, const char* text, int placeCursor);
void stdConsole_WindowRefresh(stdConsoleWindow* window);
void stdConsole_WindowClear(stdConsoleWindow* window);
void stdConsole_WindowClearLine(stdConsoleWindow* window, int line);
