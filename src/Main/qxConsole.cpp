// The on-screen message lines and the engine console's print hooks.
#include "Main/qxConsole.h"

#include "Gameplay/drevConsole.h"
#include "General/stdBitmap.h"
#include "General/stdFont.h"
#include "General/stdUtil.h"
#include "Main/qxGame.h"
#include "Main/qxHud.h"
#include "Platform/platClock.h"
#include "Win95/stdDisplay.h"

#include <algorithm>
#include <cstring>

// The single shared state behind every message-line function; qxConsole_Shutdown resets it to its
// defaults.
qxConsoleState qxConsole_state;

namespace {

// The command count and line count handed to the engine console at startup.
constexpr int kConsoleCommands = 64;
constexpr int kConsoleLines = 16;

} // namespace

// The view's width counts both edge columns, so a left of 0 and a right of 639 give 640. A view
// whose right edge is not past its left gives 0, and then WrapWidth uses the full screen.
qxConsoleTarget qxConsole_defaultTarget()
{
    const qxGameState& g = qxGame_state;
    const int viewWidth = g.view.right > g.view.left ? g.view.right - g.view.left + 1 : 0;
    return {g.backBuffer, g.screenWidth, g.view.left, g.view.top, viewWidth};
}

namespace {

qxConsoleState& S() { return qxConsole_state; }

// Both counts are set to 2, which covers the two pages that DrawLines switches between, so the row
// is erased and redrawn on each of them.
void Touch(int slot)
{
    S().aLines[slot].eraseCount = 2;
    S().aLines[slot].drawCount = 2;
}

// Removes lines whose expiry has passed and closes up the gaps, keeping the order. A negative
// expiry never expires here. Lines that moved up are touched so they are redrawn in their new row,
// and the freed slots at the end are cleared and touched so their old pixels get erased.
void DropExpired()
{
    qxConsoleState& s = S();
    const int32_t now = (int32_t)platClock_GetTicks();
    int kept = 0;
    bool moved = false;
    for (int i = 0; i < s.numLines; i++) {
        const qxConsoleLine& line = s.aLines[i];
        const bool expired = line.expiry >= 0 && now >= line.expiry;
        if (expired) {
            moved = true;
            continue;
        }
        if (kept != i)
            s.aLines[kept] = line;
        if (moved)
            Touch(kept);
        kept++;
    }
    for (int i = kept; i < s.numLines; i++) {
        s.aLines[i] = qxConsoleLine{};
        Touch(i);
    }
    if (kept != s.numLines)
        s.changed = 1;
    s.numLines = kept;
}

// Expires the first line that is not permanent and drops it at once. When every line is permanent,
// slot 0 is the one expired.
void ExpireOldest()
{
    qxConsoleState& s = S();
    int victim = 0;
    for (int i = 0; i < s.numLines; i++)
        if (s.aLines[i].expiry != QXCONSOLE_PERMANENT) {
            victim = i;
            break;
        }
    s.aLines[victim].expiry = 0;
    DropExpired();
}

// The caller must already have made room. The text is cut to QXCONSOLE_TEXT_SIZE-1 characters. The
// line starts as not shown, so its display time only starts counting when DrawLines first draws
// it.
int AddLine(const char16_t* text, int length)
{
    qxConsoleState& s = S();
    qxConsoleLine& line = s.aLines[s.numLines];
    line = qxConsoleLine{};
    const int n = std::min(length, QXCONSOLE_TEXT_SIZE - 1);
    memcpy(line.text, text, (size_t)n * sizeof(char16_t));
    line.text[n] = 0;
    line.expiry = QXCONSOLE_NOT_SHOWN;
    Touch(s.numLines);
    s.changed = 1;
    return s.numLines++;
}

// Gives the screen row of a slot; minus QXCONSOLE_TOP it is the row's offset inside the text
// buffer.
int RowY(int row) { return QXCONSOLE_TOP + row * S().lineHeight; }

void Widen(char16_t* out, const char* text)
{
    int i = 0;
    // Each byte becomes the code unit of the same value, from 0 to 255. A null text gives an empty
    // string.
    for (; text && text[i] && i < QXCONSOLE_TEXT_SIZE - 1; i++)
        out[i] = (char16_t)(uint8_t)text[i];
    out[i] = 0;
}

int FindLine(int id)
{
    // An id of 0 never matches, so lines printed without an id cannot be found or changed through
    // these calls.
    for (int i = 0; i < S().numLines; i++)
        if (S().aLines[i].id == id && id != 0)
            return i;
    return -1;
}

// The message lines wrap to the 3D view's width, so that none runs past the
// view onto the screen's border or off its edges.
int WrapWidth()
{
    // Needs the text buffer; every caller checks that it exists first.
    const int screen = S().textBuffer->format.width;
    const int view = qxConsole_GetTarget().viewWidth;
    return view > 0 ? std::min(screen, view) : screen;
}

// The width of a line's first n characters without the blanks that end it.
int InkWidth(const char16_t* text, int n)
{
    // Trailing blanks are not counted, so a line that ends in a space just past the edge does not
    // count as too wide.
    while (n > 0 && stdFont_IsBreakChar(text[n - 1]))
        n--;
    return stdFont_TextWidthN(S().font, text, n);
}

// How many of the first n characters fit in the width; at least one, so
// that every line moves on through the text.
int FittingCount(const char16_t* text, int n, int width)
{
    // Adds one character at a time while the text still fits. For example, if only 4 characters
    // fit in the width, it returns 4, and if not even the first one fits it still returns 1.
    int count = 1;
    while (count < n && stdFont_TextWidthN(S().font, text, count + 1) <= width)
        count++;
    return count;
}

void RenderRow(int row)
{
    qxConsoleState& s = S();
    qxConsoleLine& line = s.aLines[row];
    if (!s.textBuffer || !s.font)
        return;
    // Clears the row across the buffer's width with the transparent colour. Both min and max are
    // taken, so the cleared area never goes past the buffer.
    const int clearWidth = std::max(line.width, s.textBuffer->format.width);
    stdRect area{0, RowY(row) - QXCONSOLE_TOP, clearWidth, s.lineHeight};
    area.width = std::min(area.width, s.textBuffer->format.width);
    stdDisplay_VBufferFill(s.textBuffer, s.transparent, &area);
    // The stored width is the text's width capped at the wrap width, and DrawLines copies only
    // that many columns from the buffer.
    line.width = std::min(stdFont_TextWidth(s.font, line.text), WrapWidth());
    stdFont_Draw(s.textBuffer, s.font, 0, area.y, s.textBuffer->format.width, line.text, 0);
}

} // namespace

// Goes through the installable hook, so tests or other modules can point the lines at another
// surface.
qxConsoleTarget qxConsole_GetTarget() { return qxConsole_calls.getTarget(); }

constexpr qxConsoleCalls qxConsole_defaultCalls = {
    .getTarget = qxConsole_defaultTarget,
};
qxConsoleCalls qxConsole_calls = qxConsole_defaultCalls;

// Opens the dialog and the engine console before the print hooks are installed, and registers the
// commands and cheats after them. Shutdown works only once started is set.
int qxConsole_Startup()
{
    qxConsole_OpenDialog();
    drevConsole_Startup(kConsoleCommands);
    drevConsole_OpenLines(kConsoleLines);
    drevConsole_SetPrintHooks(qxConsole_PrintNarrow, [](const char16_t* text) { qxConsole_PrintMessage(text); });
    qxConsole_StartupCheats();
    qxConsole_RegisterCommands();
    qxConsole_AddCheats();
    S().started = 1;
    return 1;
}

// Does nothing unless Startup ran. It then resets all line state, including started, so a second
// call also does nothing.
void qxConsole_Shutdown()
{
    if (!S().started)
        return;
    qxConsole_ShutdownCheats();
    qxConsole_CloseDialog();
    qxConsole_CloseLines();
    drevConsole_CloseLines();
    drevConsole_Shutdown();
    S() = qxConsoleState{};
}

// The widened copy goes to the on-screen lines and the original narrow text goes to the dialog.
void qxConsole_PrintNarrow(const char* text)
{
    char16_t wide[QXCONSOLE_TEXT_SIZE];
    Widen(wide, text);
    qxConsole_PrintMessage(wide);
    qxConsole_DialogAppend(text);
}

// Splits the text into at most QXCONSOLE_MAX_PIECES wrapped lines and makes room by expiring the
// oldest non-permanent lines. It returns the slot of the last piece, or -1 for a null text.
// Without a font or text buffer the whole text becomes one piece, which AddLine cuts to the line
// size.
int qxConsole_PrintMessage(const char16_t* text)
{
    if (!text)
        return -1;
    qxConsoleState& s = S();
    const char16_t* aPieces[QXCONSOLE_MAX_PIECES];
    int aLengths[QXCONSOLE_MAX_PIECES];
    int pieces = 0;
    if (s.textBuffer && s.font) {
        const int width = WrapWidth();
        // The rectangle is very tall, so only the width decides where a line breaks.
        const stdRect rect{0, 0, width, 1 << 20};
        for (const char16_t* p = text; p && pieces < QXCONSOLE_MAX_PIECES; pieces++) {
            int n = 0;
            const char16_t* next = stdFont_WrapLine(p, s.font, 0, &rect, &n);
            if (InkWidth(p, n) > width) {
                // A word wider than the view stays whole on its line: it breaks where it reaches the edge.
                n = FittingCount(p, n, width);
                // A null next ends the loop once the text is used up.
                next = p[n] ? p + n : nullptr;
            }
            aPieces[pieces] = p;
            aLengths[pieces] = n;
            p = next;
        }
    } else {
        aPieces[0] = text;
        aLengths[0] = (int)stdUtil_WideLength(text);
        pieces = 1;
    }
    // Expires old lines one at a time until all the new pieces fit.
    while (s.numLines + pieces > QXCONSOLE_NUM_LINES)
        ExpireOldest();
    int last = -1;
    for (int i = 0; i < pieces; i++)
        last = AddLine(aPieces[i], aLengths[i]);
    return last;
}

void qxConsole_SetLine(int id, const char16_t* text)
{
    if (!text)
        return;
    // An existing line with this id is rewritten in place and keeps its slot and expiry. It is
    // only marked for redraw when the text, cut to the line size, really differs.
    const int at = FindLine(id);
    if (at >= 0) {
        qxConsoleLine& line = S().aLines[at];
        char16_t kept[QXCONSOLE_TEXT_SIZE] = {};
        for (int i = 0; i < QXCONSOLE_TEXT_SIZE - 1 && text[i]; i++)
            kept[i] = text[i];
        // The comparison includes the terminator, so a new text that is only a prefix of the old
        // one still counts as a change.
        if (memcmp(kept, line.text, (stdUtil_WideLength(kept) + 1) * sizeof(char16_t)) != 0) {
            memcpy(line.text, kept, sizeof kept);
            Touch(at);
            S().changed = 1;
        }
        return;
    }
    // A new id is printed as a normal message and then made permanent. If the text wraps, only its
    // last piece carries the id and the permanent expiry.
    const int slot = qxConsole_PrintMessage(text);
    if (slot < 0)
        return;
    S().aLines[slot].id = id;
    S().aLines[slot].expiry = QXCONSOLE_PERMANENT;
}

void qxConsole_SetLineNarrow(int id, const char* text)
{
    char16_t wide[QXCONSOLE_TEXT_SIZE];
    Widen(wide, text);
    qxConsole_SetLine(id, wide);
}

void qxConsole_RemoveLine(int id)
{
    const int at = FindLine(id);
    // Setting the expiry to 0 makes the next DropExpired remove the line.
    if (at >= 0)
        S().aLines[at].expiry = 0;
}

int qxConsole_LineWidth() { return S().textBuffer ? WrapWidth() : 0; }

void qxConsole_ExpireLines()
{
    // Permanent lines stay. Every other line, even one not shown yet, is removed at the next
    // erase.
    for (int i = 0; i < S().numLines; i++)
        if (S().aLines[i].expiry != QXCONSOLE_PERMANENT)
            S().aLines[i].expiry = 0;
}

void qxConsole_RedrawLines()
{
    // Marks every line for erasing and redrawing on both pages.
    for (int i = 0; i < S().numLines; i++)
        Touch(i);
}

int qxConsole_OpenLinesWith(const stdFontRec* font, int screenWidth)
{
    qxConsoleState& s = S();
    qxConsole_CloseLines();
    // Refuses a missing font, a font strip with no frames, or a width of zero or less. The earlier
    // buffer has already been freed by then.
    if (!font || !font->strip || font->strip->numFrames < 1 || screenWidth <= 0)
        return 0;
    s.font = font;
    // The row height is the font's extra spacing plus the height of its first frame, for example 2
    // + 12 = 14.
    s.lineHeight = font->extraSpacing + font->strip->frames[0]->format.height;
    s.transparent = font->strip->transparentColor;
    stdVBufferFormat format = font->strip->frames[0]->format;
    format.width = screenWidth;
    format.height = s.lineHeight * QXCONSOLE_NUM_LINES;
    // Uses the font frame's pixel format with no padding. For example, 640 pixels at 16 bits per
    // pixel give a pitch of 1280 bytes.
    format.pitch = screenWidth * (format.colorFormat.bpp / 8);
    format.pitchInPixels = screenWidth;
    format.sizeInBytes = format.pitch * format.height;
    s.textBuffer = stdDisplay_VBufferNew(&format, 0, 0, nullptr);
    if (!s.textBuffer)
        return 0;
    stdDisplay_VBufferSetColorKey(s.textBuffer, s.transparent);
    // The buffer starts fully transparent, so rows that were never rendered copy nothing visible.
    stdDisplay_VBufferFill(s.textBuffer, s.transparent, nullptr);
    for (int i = 0; i < QXCONSOLE_NUM_LINES; i++) {
        Touch(i);
        s.aLines[i].width = 0;
    }
    memset(s.aDrawnX, 0, sizeof s.aDrawnX);
    memset(s.aDrawnWidth, 0, sizeof s.aDrawnWidth);
    s.changed = 1;
    return 1;
}

int qxConsole_OpenLines() { return qxConsole_OpenLinesWith(qxHud_GetMessageFont(), qxGame_state.screenWidth); }

void qxConsole_CloseLines()
{
    qxConsoleState& s = S();
    if (s.textBuffer)
        stdDisplay_VBufferFree(s.textBuffer);
    s.textBuffer = nullptr;
    s.font = nullptr;
}

void qxConsole_EraseLines()
{
    qxConsoleState& s = S();
    // Expired lines are dropped first, so the rows rendered next are already in their final slots.
    DropExpired();
    if (s.changed) {
        s.changed = 0;
        // Only rows still waiting to be drawn are rendered into the text buffer again.
        for (int i = 0; i < s.numLines; i++)
            if (s.aLines[i].drawCount > 0)
                RenderRow(i);
    }
    const qxConsoleTarget t = qxConsole_GetTarget();
    for (int row = 0; row < QXCONSOLE_NUM_LINES; row++) {
        qxConsoleLine& line = s.aLines[row];
        if (line.eraseCount <= 0)
            continue;
        const int y = RowY(row);
        // Uses where this row was drawn on the current page; Erase and Draw both index the same
        // page.
        const int x = s.aDrawnX[s.page][row];
        const bool insideView = y >= t.viewTop && x >= t.viewLeft;
        // Only drawings not starting inside the view, that is above its top or left of its left
        // edge, are filled with colour 0 on the back buffer.
        if (!insideView && t.back && s.aDrawnWidth[s.page][row] > 0) {
            stdRect rect{x, y, s.aDrawnWidth[s.page][row], s.lineHeight};
            stdDisplay_VBufferFill(t.back, 0, &rect);
        }
        // The draw count picks up the erase count before it is lowered, so each erase of a row is
        // followed by a draw on the same frame.
        line.drawCount = line.eraseCount;
        line.eraseCount = std::max(0, line.eraseCount - 1);
    }
}

void qxConsole_DrawLines()
{
    qxConsoleState& s = S();
    const qxConsoleTarget t = qxConsole_GetTarget();
    const int32_t now = (int32_t)platClock_GetTicks();
    int32_t showFor = QXCONSOLE_SHOW_MS;
    for (int row = 0; row < s.numLines; row++) {
        qxConsoleLine& line = s.aLines[row];
        const int y = RowY(row);
        // Rows reaching down into the view are copied every frame. Rows wholly above it are copied
        // only while they still have draws left.
        const bool reachesView = y + s.lineHeight > t.viewTop;
        if (!reachesView && line.drawCount <= 0)
            continue;
        // Centres the line on the screen and never starts left of column 0.
        const int x = std::max(0, (t.screenWidth - line.width) / 2);
        if (s.textBuffer && t.back && line.width > 0) {
            stdRect src{0, y - QXCONSOLE_TOP, line.width, s.lineHeight};
            stdDisplay_VBufferCopy(t.back, s.textBuffer, x, y, &src, STDVBUFFER_COPY_KEYED);
        }
        s.aDrawnX[s.page][row] = x;
        s.aDrawnWidth[s.page][row] = line.width;
        // Each line drawn for the first time in this pass gets a later expiry than the one before
        // it. For example, three new lines last SHOW_MS, SHOW_MS plus one stagger, and SHOW_MS
        // plus two staggers, so they leave one at a time.
        if (line.expiry == QXCONSOLE_NOT_SHOWN) {
            line.expiry = now + showFor;
            showFor += QXCONSOLE_STAGGER_MS;
        }
    }
    for (qxConsoleLine& line : s.aLines)
        if (line.drawCount > 0)
            line.drawCount--;
    // Switches page, so the next frame's erase uses what was recorded for the other page.
    s.page ^= 1;
}
