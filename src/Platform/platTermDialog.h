// The developer console window on the terminal: a modeless dialog whose
// list box is shown on standard output and whose edit line is fed from
// standard input, one line at a time, each followed by Enter. Input is
// polled without blocking from the idle loop on the main thread; the end of
// input ends only the input.
#pragma once
#include <cstdint>

#include "Platform/platWindow.h"

enum : int {
    PLATTERMDIALOG_LIST = 1037, // the output list box
    PLATTERMDIALOG_EDIT = 1024, // the command line
    PLATTERMDIALOG_EDIT_SIZE = 2048,
};
enum : uint32_t {
    PLATTERMDIALOG_WM_INITDIALOG = 0x0110,
    PLATTERMDIALOG_WM_COMMAND = 0x0111,
    PLATTERMDIALOG_IDOK = 1,
};

// Opens the dialog with its procedure (sent the initialisation message);
// returns its handle, 0 when it is open already.
platHwnd platTermDialog_Open(platWndProc procedure);
void platTermDialog_Close();
platHwnd platTermDialog_Handle(); // 0 while closed
platHwnd platTermDialog_ListBox();
// The control that has the focus: on the terminal always the edit line.
int platTermDialog_FocusId();
// The edit line: copied out (at most size - 1 characters); its length.
int platTermDialog_GetEditText(char* out, int size);
void platTermDialog_SetEditText(const char* text);
// Shows a text appended to the list box: each of its lines on the output.
void platTermDialog_Show(const char* text);
// Reads what input waits, runs each whole line as the edit line and Enter;
// the number of lines run, -1 once the input has ended.
int platTermDialog_Poll();
// Tests: the input descriptor (standard input by default) and an output
// sink for the lines shown (null: standard output).
void platTermDialog_SetInput(int fd);
void platTermDialog_SetOutput(void (*sink)(const char* line));
