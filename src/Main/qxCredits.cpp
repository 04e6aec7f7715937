// The credits screen (see qxCredits.h).
#include "Main/qxCredits.h"
#include "Main/qxMain.h"
#include "Main/qxVideo.h"
#include "Main/qxWin.h"
#include "Platform/platClock.h"
#include "Win95/stdCdAudio.h"
#include "Win95/stdInput.h"
#include "Win95/stdWinApp.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

qxCreditsState qxCredits_state;
static qxCreditsState& C = qxCredits_state;

void qxCredits_Startup(const char* tablePath)
{
    // The table counts as held only when it loaded; the fonts may come back null, which
    // qxCredits_Open checks.
    C.bTable = stdStrTable_Load(&C.table, tablePath) != 0;
    C.largeFont = stdFont_Load("ui\\sft\\creditlarge.sft", 0, 0);
    C.smallFont = stdFont_Load("ui\\sft\\creditsmall.sft", 0, 0);
    C.bStarted = 1;
}

void qxCredits_Shutdown()
{
    // Every field is reset, so Startup can run again afterwards.
    if (C.bTable)
        stdStrTable_Free(&C.table);
    C.bTable = 0;
    if (C.largeFont)
        stdFont_Free(C.largeFont);
    if (C.smallFont)
        stdFont_Free(C.smallFont);
    C.largeFont = C.smallFont = nullptr;
    C.bStarted = 0;
}

namespace {

// The colour both ramps rise to from black: a pale blue, so that the names
// read clearly on the black screen (a ramp to a deep blue left them dim).
constexpr int kCreditRed = 168, kCreditGreen = 196, kCreditBlue = 255;

// Fills entries first to first+steps-1 of an RGB palette. Entry first+k gets colour * k / divisor,
// so the first entry is black, and with steps equal to divisor the last entry stops one step short
// of the full colour.
void qxCredits_Ramp(uint8_t* p, int first, int steps, int divisor)
{
    for (int k = 0; k < steps; k++) {
        p[(first + k) * 3 + 0] = (uint8_t)(kCreditRed * k / divisor);
        p[(first + k) * 3 + 1] = (uint8_t)(kCreditGreen * k / divisor);
        p[(first + k) * 3 + 2] = (uint8_t)(kCreditBlue * k / divisor);
    }
}

} // namespace

void qxCredits_BuildPalette(uint8_t* p)
{
    // 768 bytes hold 256 RGB triples. Entries 2 to 220 form the text ramp and 224 to 254 a second
    // ramp; entries 0, 1, 221 to 223 and 255 stay black. Entry 254, for example, is 168*30/31,
    // 196*30/31, 255*30/31 = 162, 189, 246.
    memset(p, 0, 768);
    qxCredits_Ramp(p, 2, 219, 219);
    qxCredits_Ramp(p, 224, 31, 31);
}

void qxCredits_BuildFadeTable(uint8_t* table)
{
    // One 256-entry map per edge row r. Only indices 224 to 255 map to anything but 0: index 224+i
    // becomes 2 + 220*r*i/961. Row 0 therefore sends them all to 2, and row 10 sends 255 to 2 +
    // 68200/961 = 72. Every other index becomes black.
    memset(table, 0, QXCREDITS_EDGE * 256);
    for (int r = 0; r < QXCREDITS_EDGE; r++)
        for (int i = 0; i < 32; i++)
            table[r * 256 + 224 + i] = (uint8_t)(2 + (220 * r * i) / 961);
}

namespace {

void qxCredits_FadeRow(uint8_t* row, const uint8_t* map)
{
    // A group of four bytes that are all 0 is skipped, since index 0 maps to 0 in every row of the
    // fade table anyway.
    for (int x = 0; x < QXCREDITS_WIDTH; x += 4) {
        uint32_t group;
        memcpy(&group, row + x, 4);
        if (!group)
            continue;
        for (int k = 0; k < 4; k++)
            row[x + k] = map[row[x + k]];
    }
}

} // namespace

void qxCredits_FadeEdges(uint8_t* pixels, int pitch, const uint8_t* fadeTable)
{
    // Row r from the top and row r from the bottom share map r, so the outermost rows, which use
    // map 0, are the darkest.
    for (int r = 0; r < QXCREDITS_EDGE; r++) {
        qxCredits_FadeRow(pixels + (size_t)r * pitch, fadeTable + r * 256);
        qxCredits_FadeRow(pixels + (size_t)(QXCREDITS_HEIGHT - 1 - r) * pitch, fadeTable + r * 256);
    }
}

namespace {

tVBuffer* qxCredits_NewBuffer(int height)
{
    // Copies the back buffer's pixel format and changes only the size. The pitch is the width
    // times the bytes per pixel, with at least 1 byte per pixel, and the new buffer starts filled
    // with 0.
    stdVBufferFormat format = stdDisplay_backBuffer.format;
    format.width = QXCREDITS_WIDTH;
    format.height = height;
    format.pitch = format.width * std::max(1, format.colorFormat.bpp / 8);
    format.pitchInPixels = format.width;
    format.sizeInBytes = format.pitch * height;
    tVBuffer* b = stdDisplay_VBufferNew(&format, 0, 0, C.palette);
    if (b)
        stdDisplay_VBufferFill(b, 0, nullptr);
    return b;
}

void qxCredits_FreeBuffers()
{
    if (C.textBuffer)
        stdDisplay_VBufferFree(C.textBuffer);
    if (C.edgeBuffer)
        stdDisplay_VBufferFree(C.edgeBuffer);
    free(C.fadeTable);
    C.textBuffer = C.edgeBuffer = nullptr;
    C.fadeTable = nullptr;
}

} // namespace

int qxCredits_Open()
{
    if (C.bOpen)
        return 0;
    // Fails without a table or either font, and also when the credits are already open.
    if (!C.bTable || !C.largeFont || !C.smallFont) {
        qxMain_LogPrint("The credits table or its fonts are missing\n");
        return 0;
    }
    C.bFinished = 0;
    stdInput_ShowCursor(0);
    // The front buffer is blanked before the display is reopened.
    stdDisplay_VBufferFillSync(&stdDisplay_frontBuffer, 0, nullptr);
    stdDisplayDeviceCaps device;
    stdVideoMode mode;
    qxVideo_WantedDisplay(&device, &mode);
    if (!qxVideo_OpenDisplay(&device, &mode)) {
        stdInput_ShowCursor(1);
        return 0;
    }
    stdWinApp_SetDisplayMode(!qxMain_devOptions.windowGUI, QXCREDITS_WIDTH, QXCREDITS_HEIGHT);
    stdWinApp_AddMsgHandler(qxCredits_KeyHandler);
    qxCredits_BuildPalette(C.palette);
    stdDisplay_SetPalette(C.palette);
    C.textBuffer = qxCredits_NewBuffer(QXCREDITS_HEIGHT);
    C.edgeBuffer = qxCredits_NewBuffer(2 * QXCREDITS_EDGE);
    C.fadeTable = (uint8_t*)malloc(QXCREDITS_EDGE * 256);
    // On any failed allocation, everything made so far is freed and the message handler and cursor
    // are restored.
    if (!C.textBuffer || !C.edgeBuffer || !C.fadeTable) {
        qxCredits_FreeBuffers();
        stdWinApp_RemoveMsgHandler(qxCredits_KeyHandler);
        stdInput_ShowCursor(1);
        return 0;
    }
    qxCredits_BuildFadeTable(C.fadeTable);
    stdCdAudio_PlayTracks(6, 9);
    // The scroll is timed from here. The block counters start empty, so the first Scroll calls
    // qxCredits_NextBlock for the first entry.
    C.startTime = platClock_GetTicks();
    C.scrolled = 0;
    C.blockLeft = C.blockTaken = 0;
    C.bBlankBlock = 0;
    C.nextEntry = 0;
    C.bOpen = 1;
    return 1;
}

namespace {

void qxCredits_CopyRows(tVBuffer* to, int toRow, tVBuffer* from, int fromRow, int rows)
{
    if (rows <= 0)
        return;
    // The row length comes from the destination's depth, and each row is placed by its own
    // buffer's pitch, so buffers with different pitches can be mixed.
    const size_t bytes = (size_t)QXCREDITS_WIDTH * std::max(1, to->format.colorFormat.bpp / 8);
    for (int i = 0; i < rows; i++)
        memmove(to->pixels + (size_t)(toRow + i) * to->format.pitch,
                from->pixels + (size_t)(fromRow + i) * from->format.pitch, bytes);
}

// The next block: the next entry drawn into the text buffer, or after the
// last one a blank screen; 0 when that blank screen has scrolled through.
int qxCredits_NextBlock()
{
    // Before the next block is drawn, this clears only the rows the previous block took, or the
    // whole buffer when it took none.
    const stdRect used{0, 0, QXCREDITS_WIDTH, C.blockTaken ? C.blockTaken : QXCREDITS_HEIGHT};
    stdDisplay_VBufferFill(C.textBuffer, 0, &used);
    C.blockTaken = 0;
    if (C.bBlankBlock)
        return 0;
    if (C.nextEntry >= C.table.numEntries) {
        C.bBlankBlock = 1;
        C.blockLeft = QXCREDITS_HEIGHT;
        return 1;
    }
    const stdStrTableEntry& e = C.table.entries[C.nextEntry++];
    // Entries whose key contains "big" use the large font.
    stdFontRec* font = strstr(e.key, "big") ? C.largeFont : C.smallFont;
    const char16_t* text = e.text ? e.text : u"";
    const stdRect all{0, 0, QXCREDITS_WIDTH, QXCREDITS_HEIGHT};
    stdFont_DrawAligned(C.textBuffer, font, 0, &all, STDFONT_ALIGN_HCENTER, text, 0);
    // The block's height is the text's height, clamped to one screen; a height of 0 makes
    // qxCredits_FillBottom ask for the next block at once.
    C.blockLeft = std::clamp(stdFont_TextHeight(font, text, &all), 0, (int)QXCREDITS_HEIGHT);
    return 1;
}

void qxCredits_FillBottom(tVBuffer* back, int d)
{
    // Fills the bottom d rows of the back buffer from the blocks in turn. With d = 5 and 3 rows
    // left in the block, 3 rows are copied, the next block is drawn, and 2 of its rows follow.
    int row = QXCREDITS_HEIGHT - d;
    while (row < QXCREDITS_HEIGHT) {
        // Once the trailing blank block is spent, the remaining rows are filled with 0 and the
        // credits are marked finished.
        if (C.blockLeft == 0 && !qxCredits_NextBlock()) {
            C.bFinished = 1;
            const stdRect rest{0, row, QXCREDITS_WIDTH, QXCREDITS_HEIGHT - row};
            stdDisplay_VBufferFill(back, 0, &rest);
            return;
        }
        const int n = std::min(C.blockLeft, QXCREDITS_HEIGHT - row);
        qxCredits_CopyRows(back, row, C.textBuffer, C.blockTaken, n);
        C.blockTaken += n;
        C.blockLeft -= n;
        row += n;
        // The credits are finished as soon as the blank block has been fully copied.
        if (C.bBlankBlock && C.blockLeft == 0)
            C.bFinished = 1;
    }
}

int qxCredits_Growth()
{
    // Ticks per second come from the main hooks, or are 1000 without them.
    float perSecond = qxMain_pHooks && qxMain_pHooks->ticksPerSecond > 0 ? qxMain_pHooks->ticksPerSecond : 1000.0f;
    const uint32_t elapsed = platClock_GetTicks() - C.startTime;
    // The rows due since qxCredits_Open, minus those already scrolled. At 1000 ticks a second, for
    // example, 2500 ticks owe 2.5 seconds' worth of QXCREDITS_ROWS_PER_SECOND.
    const int total = (int)((float)elapsed * (1.0f / perSecond) * (float)QXCREDITS_ROWS_PER_SECOND);
    const int d = total - C.scrolled;
    // scrolled takes the full total even when the result is clamped, so rows beyond one screen are
    // skipped rather than owed later.
    C.scrolled = total;
    // After a long absence of the window a tick can owe more than a screen.
    return std::min(d, (int)QXCREDITS_HEIGHT);
}

} // namespace

void qxCredits_Scroll(int d)
{
    tVBuffer* front = &stdDisplay_frontBuffer;
    tVBuffer* back = &stdDisplay_backBuffer;
    if (!stdDisplay_VBufferLock(front))
        return;
    if (!stdDisplay_VBufferLock(back)) {
        stdDisplay_VBufferUnlock(front);
        return;
    }
    const int E = QXCREDITS_EDGE;
    // Moves the last frame up by d rows. The front buffer's edge rows were faded, so they are
    // replaced by the unfaded copies that edgeBuffer kept: the part of the saved top band still on
    // screen, and the whole saved bottom band, now d rows higher.
    qxCredits_CopyRows(back, 0, front, d, QXCREDITS_HEIGHT - d);
    if (d < E)
        qxCredits_CopyRows(back, 0, C.edgeBuffer, d, E - d);
    if (d < QXCREDITS_HEIGHT - E)
        qxCredits_CopyRows(back, QXCREDITS_HEIGHT - E - d, C.edgeBuffer, E, E);
    // The front buffer is no longer read once its rows are copied.
    stdDisplay_VBufferUnlock(front);
    qxCredits_FillBottom(back, d);
    // The new top and bottom bands are saved before fading, ready for the next call.
    qxCredits_CopyRows(C.edgeBuffer, 0, back, 0, E);
    qxCredits_CopyRows(C.edgeBuffer, E, back, QXCREDITS_HEIGHT - E, E);
    // The fade table maps palette indices, so only 8-bit buffers are faded.
    if (back->format.colorFormat.bpp == 8)
        qxCredits_FadeEdges(back->pixels, back->format.pitch, C.fadeTable);
    stdDisplay_VBufferUnlock(back);
}

int qxCredits_Tick()
{
    // Nothing scrolls while the credits are closed or the window is in the background; the ticks
    // keep counting, and qxCredits_Growth caps the catch-up at one screen.
    if (!C.bOpen || !stdWinApp_state.foreground)
        return C.bFinished;
    const int d = qxCredits_Growth();
    // There is no flip while no whole row is due yet.
    if (d <= 0)
        return C.bFinished;
    qxCredits_Scroll(d);
    stdDisplay_Flip();
    return C.bFinished;
}

int qxCredits_KeyHandler(platHwnd, uint32_t message, uintptr_t wParam, intptr_t, platLResult* result)
{
    switch (message) {
    // Ends the credits but returns 0, so the message is not reported as handled.
    case QXWIN_MSG_CLOSE: C.bFinished = 1; return 0;
    case QXWIN_MSG_SETCURSOR:
        if (result)
            *result = 1;
        return 1;
    case QXWIN_MSG_CHAR:
        // Only the Escape character ends the credits; other characters are not handled.
        if (wParam != QXWIN_VK_ESCAPE)
            return 0;
        C.bFinished = 1;
        return 1;
    default: return 0;
    }
}

int qxCredits_Close()
{
    if (!C.bOpen)
        return 0;
    // The message handler is removed first, then the buffers are freed and the music is stopped.
    stdWinApp_RemoveMsgHandler(qxCredits_KeyHandler);
    C.bOpen = 0;
    stdInput_ShowCursor(1);
    qxCredits_FreeBuffers();
    stdCdAudio_Stop();
    return 1;
}
