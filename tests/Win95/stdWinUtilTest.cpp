// The developer console's list-box append and the frame-size helper.
#include "Platform/platSystem.h"
#include "Platform/platWindow.h"
#include "Win95/stdWinUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Reads every row of the list box back, in order, so each case can compare the whole contents with
// one expected vector.
std::vector<std::string> Lines(platHwnd box)
{
    std::vector<std::string> lines;
    for (int i = 0; i < platWindow_ListBoxGetCount(box); i++)
        lines.emplace_back(platWindow_ListBoxGetText(box, i));
    return lines;
}

// One table row: the lines already in the box, the text to append, the line limit for that append,
// and the expected lines, return value and horizontal extent afterwards.
struct AppendCase {
    const char* name;
    std::vector<std::string> before;
    const char* text;
    int maxLines;
    std::vector<std::string> after;
    // In every row this equals the index of the last line after the append (after.size() - 1), the
    // same index the selection check below expects.
    int result;
    // The widest line of the box decides it, including lines added before: "ccc" gives 3 * 8 = 24,
    // and "wide line" keeps 9 * 8 = 72 after "n" is added.
    int extent; // 8 pixels a character
};

TEST(WinUtil, ListBoxAppend)
{
    const AppendCase cases[] = {
        {"three lines limited to two", {}, "a\nbb\nccc", 2, {"bb", "ccc"}, 1, 24},
        {"trailing newline adds no empty line", {}, "one\n", 10, {"one"}, 0, 24},
        {"empty text adds one empty line", {"x"}, "", 10, {"x", ""}, 1, 8},
        {"empty line in the middle is kept", {}, "x\n\nyy", 10, {"x", "", "yy"}, 2, 16},
        {"old lines scroll off the top", {"0", "1", "2"}, "3\n4", 3, {"2", "3", "4"}, 2, 8},
        {"a narrower line keeps the extent", {"wide line"}, "n", 10, {"wide line", "n"}, 1, 72},
    };
    for (const AppendCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both calls run before every case's box is created, so no case depends on state left by
        // the one before it.
        platSystem_SetHeadless(true);
        platWindow_Reset();
        platHwnd box = platWindow_ListBoxCreate(0);
        for (const std::string& line : c.before) {
            // The append takes a mutable char pointer, so each line is copied first; the limit of
            // 100 keeps these setup lines from being trimmed.
            std::string copy = line;
            stdWinUtil_ListBoxAppend(box, copy.data(), 100);
        }
        std::string text = c.text;
        EXPECT_EQ(stdWinUtil_ListBoxAppend(box, text.data(), c.maxLines), c.result);
        EXPECT_EQ(Lines(box), c.after);
        // The last line is expected to be the selected one, whatever was trimmed from the top.
        EXPECT_EQ(platWindow_ListBoxGetCurSel(box), (int)c.after.size() - 1);
        EXPECT_EQ(platWindow_ListBoxGetHorizontalExtent(box), c.extent);
    }
}

TEST(WinUtil, AddFrameSize)
{
    // dw and dh are the expected growth of a 100 by 50 size for the given style bits and menu
    // flag.
    struct Case {
        const char* name;
        uint32_t style;
        int hasMenu;
        int dw, dh;
    };
    // Frame 4, border 1, caption 19, menu 19, scroll bars 16.
    const Case cases[] = {
        {"pop-up", WS_POPUP, 0, 0, 0},
        {"border bit is a caption bit too", WS_BORDER, 0, 2, 2 + 18},
        {"sizing frame", WS_BORDER | WS_THICKFRAME, 0, 8, 8 + 18},
        {"sizing frame without border bit", WS_THICKFRAME, 0, 0, 0},
        {"caption", WS_CAPTION, 0, 2, 2 + 18},
        {"dialog frame bit alone counts as caption", WS_DLGFRAME, 0, 0, 18},
        {"overlapped window with menu", WS_OVERLAPPEDWINDOW, 1, 8, 8 + 18 + 19},
        {"scroll bars", WS_VSCROLL | WS_HSCROLL, 0, 16, 16},
    };
    // Worked example: WS_OVERLAPPEDWINDOW with a menu grows by 8 across (a 4-pixel frame on each
    // side) and by 8 + 18 + 19 down (frames, caption, menu).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int w = 100, h = 50;
        stdWinUtil_AddFrameSize(&w, &h, c.style, c.hasMenu);
        EXPECT_EQ(w, 100 + c.dw);
        EXPECT_EQ(h, 50 + c.dh);
    }
}

TEST(WinUtil, KeepsWindowInstanceAndGuid)
{
    stdWinUtil_SetWindow(42);
    stdWinUtil_SetInstance(0x400000);
    uint8_t guid[16];
    // Byte i is i * 17, so byte 0 is 0 and byte 15 is 255, the two ends checked below.
    for (int i = 0; i < 16; i++)
        guid[i] = (uint8_t)(i * 17);
    stdWinUtil_SetAppGuid(guid);
    guid[0] = 0xFF; // a copy is kept
    // The window, instance and GUID set above are read back unchanged.
    EXPECT_EQ(stdWinUtil_GetWindow(), 42u);
    EXPECT_EQ(stdWinUtil_GetInstance(), 0x400000);
    EXPECT_EQ(stdWinUtil_GetAppGuid()[0], 0);
    EXPECT_EQ(stdWinUtil_GetAppGuid()[15], 255);
}

} // namespace
