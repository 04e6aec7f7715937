// Window messages made from keyboard, text and mouse input on the headless
// queue (the same synthesis the SDL events go through): key messages with
// their scan codes, characters in UTF-16 carrying the key's scan code, the
// characters that keys make themselves, mouse messages in logical
// coordinates after a set-cursor message, painting with erase-background,
// and the cursor's counter, position and pictures.
#include "Platform/platSystem.h"
#include "Platform/platWindow.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<platMsg> g_sent;
platLResult Proc(platHwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    g_sent.push_back(platMsg {hwnd, message, wParam, lParam, 0});
    return platWindow_DefWindowProc(hwnd, message, wParam, lParam);
}

struct Msg {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

class PlatWindowInputTest : public ::testing::Test {
protected:
    platHwnd window = 0;
    void SetUp() override
    {
        platSystem_SetHeadless(true);
        platWindow_Reset();
        g_sent.clear();
        ASSERT_TRUE(platWindow_RegisterClass("input", 0, Proc));
        window = platWindow_CreateWindow(0, "input", nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 1280, 960, 0);
        ASSERT_NE(window, 0u);
        Drain();
    }
    void TearDown() override { platWindow_Reset(); }

    static std::vector<Msg> Drain()
    {
        std::vector<Msg> out;
        platMsg m;
        while (platWindow_PeekMessage(&m, true))
            out.push_back(Msg {m.message, m.wParam, m.lParam});
        return out;
    }
    static void Expect(const std::vector<Msg>& got, const std::vector<Msg>& want)
    {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); i++) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].message, want[i].message);
            EXPECT_EQ(got[i].wParam, want[i].wParam);
            EXPECT_EQ(got[i].lParam, want[i].lParam);
        }
    }
};

constexpr intptr_t Key(int scan, bool extended = false) { return 1 | scan << 16 | (extended ? 1 << 24 : 0); }
constexpr intptr_t Up(intptr_t down) { return (intptr_t)((uint32_t)down | 3u << 30); }

TEST_F(PlatWindowInputTest, KeysMakeKeyMessagesAndTheirCharacters)
{
    struct Case {
        int sdl;
        std::vector<Msg> down;
    };
    const Case cases[] = {
        {4, {{WM_KEYDOWN, 'A', Key(30)}}}, // a letter's character comes from the text input
        {42, {{WM_KEYDOWN, VK_BACK, Key(14)}, {WM_CHAR, 8, Key(14)}}},
        {43, {{WM_KEYDOWN, VK_TAB, Key(15)}, {WM_CHAR, 9, Key(15)}}},
        {40, {{WM_KEYDOWN, VK_RETURN, Key(28)}, {WM_CHAR, 13, Key(28)}}},
        {88, {{WM_KEYDOWN, VK_RETURN, Key(28, true)}, {WM_CHAR, 13, Key(28, true)}}}, // keypad Enter
        {41, {{WM_KEYDOWN, VK_ESCAPE, Key(1)}, {WM_CHAR, 27, Key(1)}}},
        {44, {{WM_KEYDOWN, VK_SPACE, Key(57)}, {WM_CHAR, 32, Key(57)}}},
        {79, {{WM_KEYDOWN, VK_RIGHT, Key(77, true)}}},
        {227, {{WM_KEYDOWN, VK_LWIN, Key(91, true)}}},
        {231, {{WM_KEYDOWN, VK_RWIN, Key(92, true)}}},
        {225, {{WM_KEYDOWN, VK_SHIFT, Key(42)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sdl);
        platWindow_ScriptKey(c.sdl, true);
        Expect(Drain(), c.down);
        platWindow_ScriptKey(c.sdl, false);
        Expect(Drain(), {{WM_KEYUP, c.down[0].wParam, Up(c.down[0].lParam)}});
    }
}

TEST_F(PlatWindowInputTest, TextBecomesUtf16CharactersWithTheScanCodeOfItsKey)
{
    platWindow_ScriptKey(4, true); // A
    platWindow_ScriptText("a\xC3\xA9\xF0\x9F\x98\x80");
    Expect(Drain(), {{WM_KEYDOWN, 'A', Key(30)},
                     {WM_CHAR, 'a', Key(30)},
                     {WM_CHAR, 0xE9, Key(30)},
                     {WM_CHAR, 0xD83D, Key(30)},
                     {WM_CHAR, 0xDE00, Key(30)}});

    // Space makes its own character; the text input's blank for it is not a second one.
    platWindow_ScriptKey(44, true);
    platWindow_ScriptText(" ");
    platWindow_ScriptText(" "); // a blank that no key made
    Expect(Drain(), {{WM_KEYDOWN, VK_SPACE, Key(57)}, {WM_CHAR, 32, Key(57)}, {WM_CHAR, 32, Key(57)}});

    // A held key repeats with bit 30 set, and so does its character.
    platWindow_ScriptKey(42, true, true);
    const intptr_t repeated = Key(14) | 1 << 30;
    Expect(Drain(), {{WM_KEYDOWN, VK_BACK, repeated}, {WM_CHAR, 8, repeated}});
}

TEST_F(PlatWindowInputTest, MouseMessagesCarryLogicalCoordinatesAfterSetCursor)
{
    const intptr_t setCursorMove = (intptr_t)(HTCLIENT | WM_MOUSEMOVE << 16);
    platWindow_ScriptMouseMove(641, 479); // the window is twice the logical size
    platWindow_ScriptMouseButton(1, true);
    platWindow_ScriptMouseButton(1, false);
    platWindow_ScriptMouseMove(5000, -7); // held inside the logical area
    Expect(Drain(), {{WM_SETCURSOR, window, setCursorMove},
                     {WM_MOUSEMOVE, 0, 320 | 239 << 16},
                     {WM_SETCURSOR, window, (intptr_t)(HTCLIENT | WM_LBUTTONDOWN << 16)},
                     {WM_LBUTTONDOWN, MK_LBUTTON, 320 | 239 << 16},
                     {WM_SETCURSOR, window, (intptr_t)(HTCLIENT | WM_LBUTTONUP << 16)},
                     {WM_LBUTTONUP, 0, 320 | 239 << 16},
                     {WM_SETCURSOR, window, setCursorMove},
                     {WM_MOUSEMOVE, 0, 639}});
    int x, y;
    platWindow_GetCursorPos(&x, &y);
    EXPECT_EQ(x, 639);
    EXPECT_EQ(y, 0);

    platWindow_SetLogicalSize(320, 200);
    platWindow_ScriptMouseMove(640, 480);
    std::vector<Msg> got = Drain();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].lParam, 160 | 100 << 16);
    platWindow_SetCursorPos(-3, 900);
    platWindow_GetCursorPos(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 199);
}

// On a screen of another shape the picture keeps its aspect: as large as
// fits, centred between black bars; the mouse maps that part of the window.
TEST(PlatWindowFitTest, ThePictureKeepsItsAspectCentredBetweenBars)
{
    struct Case {
        int clientW, clientH, pictureW, pictureH;
        platRect want;
    };
    const Case cases[] = {
        {1280, 720, 640, 480, {160, 0, 1120, 720}},  // wide screen: bars left and right
        {1024, 768, 640, 480, {0, 0, 1024, 768}},    // the same shape: no bars
        {640, 960, 640, 480, {0, 240, 640, 720}},    // tall: bars above and below
        {1281, 721, 640, 480, {160, 0, 1121, 721}},  // odd sizes stay centred
        {0, 0, 640, 480, {0, 0, 0, 0}},              // nothing to show it in
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clientW << "x" << c.clientH);
        const platRect r = platWindow_FitPicture(c.clientW, c.clientH, c.pictureW, c.pictureH);
        EXPECT_EQ(r.left, c.want.left);
        EXPECT_EQ(r.top, c.want.top);
        EXPECT_EQ(r.right, c.want.right);
        EXPECT_EQ(r.bottom, c.want.bottom);
    }

    platSystem_SetHeadless(true);
    platWindow_Reset();
    ASSERT_TRUE(platWindow_RegisterClass("wide", 0, Proc));
    ASSERT_NE(platWindow_CreateWindow(0, "wide", nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 1280, 720, 0), 0u);
    const struct {
        int x, y, lx, ly;
    } points[] = {{160, 0, 0, 0}, {1119, 719, 639, 479}, {640, 360, 320, 240}, {40, 360, 0, 240}, {1270, 0, 639, 0}};
    for (const auto& p : points) {
        platWindow_ScriptMouseMove(p.x, p.y);
        int x, y;
        platWindow_GetCursorPos(&x, &y);
        EXPECT_EQ(x, p.lx) << p.x << "," << p.y;
        EXPECT_EQ(y, p.ly) << p.x << "," << p.y;
    }
    int cx, cy;
    platWindow_ScriptLogicalToClient(320, 240, &cx, &cy);
    EXPECT_EQ(cx, 640);
    EXPECT_EQ(cy, 360);
    platWindow_Reset();
}

TEST_F(PlatWindowInputTest, PaintComesLastOnceForEachInvalidationAndErasesWhenAsked)
{
    platWindow_ScriptExpose();
    platWindow_PostMessage(window, WM_USER, 1, 0);
    platWindow_InvalidateRect(window, nullptr, false);
    platRect r;
    ASSERT_TRUE(platWindow_GetUpdateRect(window, &r));
    EXPECT_EQ(r.right, 1280);
    EXPECT_EQ(r.bottom, 960);

    platMsg m;
    ASSERT_TRUE(platWindow_PeekMessage(&m, true));
    EXPECT_EQ(m.message, (uint32_t)WM_USER);
    ASSERT_TRUE(platWindow_PeekMessage(&m, false));
    EXPECT_EQ(m.message, (uint32_t)WM_PAINT) << "a peek that leaves it keeps it due";
    ASSERT_TRUE(platWindow_PeekMessage(&m, true));
    EXPECT_EQ(m.message, (uint32_t)WM_PAINT);
    EXPECT_FALSE(platWindow_PeekMessage(&m, true)) << "one paint per invalidation";

    g_sent.clear();
    platWindow_DispatchMessage(&m); // the default procedure paints: erases, then validates
    ASSERT_EQ(g_sent.size(), 2u);
    EXPECT_EQ(g_sent[1].message, (uint32_t)WM_ERASEBKGND);
    EXPECT_FALSE(platWindow_GetUpdateRect(window, nullptr));

    platWindow_InvalidateRect(window, nullptr, false);
    platPaint paint;
    g_sent.clear();
    ASSERT_TRUE(platWindow_BeginPaint(window, &paint));
    EXPECT_TRUE(g_sent.empty()) << "no erase without an erasing invalidation";
    EXPECT_FALSE(platWindow_PeekMessage(&m, true)) << "painting validated the window";

    platWindow_ScriptClose();
    Expect(Drain(), {{WM_CLOSE, 0, 0}});
}

TEST_F(PlatWindowInputTest, CursorCounterAndPictures)
{
    EXPECT_EQ(platWindow_ShowCursor(false), -1);
    EXPECT_EQ(platWindow_ShowCursor(false), -2);
    EXPECT_EQ(platWindow_ShowCursor(true), -1);
    EXPECT_EQ(platWindow_GetCursorCounter(), -1);

    const platHcursor menu = platWindow_LoadCursor(PLAT_CURSOR_MENU);
    ASSERT_NE(menu, 0u);
    EXPECT_EQ(platWindow_LoadCursor(PLAT_CURSOR_MENU), menu) << "loaded once and kept";
    EXPECT_EQ(platWindow_LoadCursor(1234), 0u);
    EXPECT_EQ(platWindow_SetCursor(menu), 0u);
    EXPECT_EQ(platWindow_CursorResource(platWindow_GetCursor()), PLAT_CURSOR_MENU);

    uint32_t image[32 * 32];
    int hotX = -1, hotY = -1;
    ASSERT_TRUE(platWindow_CursorImage(PLAT_CURSOR_MENU, image, &hotX, &hotY));
    EXPECT_EQ(image[hotY * 32 + hotX] >> 24, 0xFFu) << "the hot spot is on the arrow";
    EXPECT_EQ(image[31 * 32 + 31], 0u) << "the corner is transparent";

    // Over the client area the default procedure puts the arrow back.
    platWindow_DefWindowProc(window, WM_SETCURSOR, window, HTCLIENT | WM_MOUSEMOVE << 16);
    EXPECT_EQ(platWindow_CursorResource(platWindow_GetCursor()), PLAT_IDC_ARROW);
}

} // namespace
