// The console dialog's terminal stand-in.
#include "Platform/platTermDialog.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// State of the one dialog; a non-zero listBox means open. pending gathers the bytes of the line
// being read until its newline turns it into edit.
struct TermDialog {
    platHwnd listBox;
    platWndProc procedure;
    char edit[PLATTERMDIALOG_EDIT_SIZE];
    char pending[PLATTERMDIALOG_EDIT_SIZE];
    int pendingLength;
    bool inputEnded;
};
TermDialog gDialog;
int gInputFd = STDIN_FILENO;
void (*gSink)(const char* line);

void Emit(const char* line)
{
    if (gSink) {
        gSink(line);
        return;
    }
    fputs(line, stdout);
    fputc('\n', stdout);
    fflush(stdout);
}

void RunLine()
{
    // pending never holds more than EDIT_SIZE - 1 bytes, so the terminator fits; the procedure
    // then gets IDOK as if Enter were pressed.
    gDialog.pending[gDialog.pendingLength] = '\0';
    platTermDialog_SetEditText(gDialog.pending);
    gDialog.pendingLength = 0;
    if (gDialog.procedure)
        gDialog.procedure(gDialog.listBox, PLATTERMDIALOG_WM_COMMAND, PLATTERMDIALOG_IDOK, 0);
}

// Takes the bytes read; the number of whole lines run.
int Take(const char* bytes, int count)
{
    int lines = 0;
    // Stops when the procedure closed the dialog while handling a line; the bytes left in this
    // read are then dropped.
    for (int i = 0; i < count && gDialog.listBox; i++) {
        if (bytes[i] == '\n') {
            RunLine();
            lines++;
        } else if (gDialog.pendingLength < PLATTERMDIALOG_EDIT_SIZE - 1) {
            // Past the edit line's size the rest of the line is dropped.
            gDialog.pending[gDialog.pendingLength++] = bytes[i];
        }
    }
    return lines;
}

} // namespace

platHwnd platTermDialog_Open(platWndProc procedure)
{
    // A second Open while one is open returns 0 and leaves the first untouched.
    if (gDialog.listBox)
        return 0;
    gDialog = TermDialog{};
    gDialog.listBox = platWindow_ListBoxCreate(0);
    if (!gDialog.listBox)
        return 0;
    gDialog.procedure = procedure;
    if (procedure)
        procedure(gDialog.listBox, PLATTERMDIALOG_WM_INITDIALOG, 0, 0);
    return gDialog.listBox;
}

void platTermDialog_Close()
{
    if (gDialog.listBox)
        platWindow_DestroyWindow(gDialog.listBox);
    gDialog = TermDialog{};
}

platHwnd platTermDialog_Handle() { return gDialog.listBox; }
platHwnd platTermDialog_ListBox() { return gDialog.listBox; }
int platTermDialog_FocusId() { return gDialog.listBox ? PLATTERMDIALOG_EDIT : 0; }

int platTermDialog_GetEditText(char* out, int size)
{
    if (!out || size <= 0)
        return 0;
    // E.g. size 4 with edit "hello" copies "hel" and returns 3.
    int n = (int)strnlen(gDialog.edit, sizeof gDialog.edit);
    if (n > size - 1)
        n = size - 1;
    memcpy(out, gDialog.edit, (size_t)n);
    out[n] = '\0';
    return n;
}

void platTermDialog_SetEditText(const char* text)
{
    snprintf(gDialog.edit, sizeof gDialog.edit, "%s", text ? text : "");
}

void platTermDialog_Show(const char* text)
{
    if (!gDialog.listBox || !text)
        return;
    char line[PLATTERMDIALOG_EDIT_SIZE];
    for (const char* p = text; *p;) {
        const char* end = strchr(p, '\n');
        size_t n = end ? (size_t)(end - p) : strlen(p);
        // Lines longer than EDIT_SIZE - 1 are cut; a trailing newline adds no empty last line, so
        // "a\nb\n" emits "a" and "b".
        snprintf(line, sizeof line, "%.*s", (int)(n < sizeof line ? n : sizeof line - 1), p);
        Emit(line);
        if (!end)
            break;
        p = end + 1;
    }
}

int platTermDialog_Poll()
{
    if (!gDialog.listBox)
        return 0;
    if (gDialog.inputEnded)
        return -1;
    int lines = 0;
    for (;;) {
        pollfd p{gInputFd, POLLIN, 0};
        // A zero timeout keeps the check from blocking; POLLHUP is accepted so a closed pipe
        // reaches the read that reports the end.
        if (poll(&p, 1, 0) <= 0 || !(p.revents & (POLLIN | POLLHUP)))
            return lines;
        char bytes[512];
        ssize_t got = read(gInputFd, bytes, sizeof bytes);
        // An interrupted or would-block read leaves the input open for the next poll.
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            return lines;
        if (got <= 0) {
            // The end of input ends only the input: a last unfinished line still runs.
            if (gDialog.pendingLength > 0) {
                RunLine();
                lines++;
            }
            gDialog.inputEnded = true;
            // A call that runs a final partial line returns its count; only later calls report -1.
            return lines > 0 ? lines : -1;
        }
        lines += Take(bytes, (int)got);
    }
}

// A negative descriptor restores standard input.
void platTermDialog_SetInput(int fd) { gInputFd = fd >= 0 ? fd : STDIN_FILENO; }
void platTermDialog_SetOutput(void (*sink)(const char* line)) { gSink = sink; }
