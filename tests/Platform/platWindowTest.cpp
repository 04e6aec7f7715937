// The window stand-in's headless queue: activation messages, destroy order,
// dropped messages of destroyed windows, the per-user instance lock and the
// key-code tables.
#include "Platform/platSystem.h"
#include "Platform/platWindow.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

std::vector<platMsg> g_sent; // messages sent (not posted) to the test procedure
// Records every message sent straight to a window and returns 0 without calling the default
// procedure.
platLResult RecordProc(platHwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    g_sent.push_back(platMsg {hwnd, message, wParam, lParam, 0});
    return 0;
}

class PlatWindowTest : public ::testing::Test {
protected:
    // Reset clears the registered classes, so "test" must be registered again in each test; 715
    // relies on it being present.
    void SetUp() override
    {
        platSystem_SetHeadless(true);
        platWindow_Reset();
        g_sent.clear();
        ASSERT_TRUE(platWindow_RegisterClass("test", 0, RecordProc));
    }
    void TearDown() override { platWindow_Reset(); }

    // Makes a 100 x 100 window at the origin with no parent; by default it is visible, which
    // activates it.
    static platHwnd TopLevel(uint32_t style = WS_POPUP | WS_VISIBLE)
    {
        return platWindow_CreateWindow(0, "test", nullptr, style, 0, 0, 100, 100, 0);
    }
    // Removes queued messages until the queue is empty and returns them in order.
    static std::vector<platMsg> Drain()
    {
        std::vector<platMsg> out;
        platMsg m;
        while (platWindow_PeekMessage(&m, true))
            out.push_back(m);
        return out;
    }
};

// Windows are named by index, so expectations can be written as plain data and matched against
// handles made at run time.
struct Expected {
    int window; // index into the test's windows
    uint32_t message;
    uintptr_t wParam;
    int lParamWindow; // index, -1 for 0
};

void ExpectMessages(const std::vector<platMsg>& got, const std::vector<Expected>& want,
                    const std::vector<platHwnd>& windows)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].hwnd, windows[(size_t)want[i].window]);
        EXPECT_EQ(got[i].message, want[i].message);
        EXPECT_EQ(got[i].wParam, want[i].wParam);
        EXPECT_EQ(got[i].lParam, want[i].lParamWindow < 0 ? 0 : (intptr_t)windows[(size_t)want[i].lParamWindow]);
    }
}

TEST_F(PlatWindowTest, ActivationMessages)
{
    // WM_CREATE is sent to the procedure at once, while activation messages are posted and show up
    // only in Drain.
    platHwnd main = TopLevel();
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(g_sent[0].message, (uint32_t)WM_CREATE);
    platHwnd dialog = TopLevel(WS_POPUP); // hidden: not activated yet
    platHwnd foreign = platWindow_HeadlessForeignWindow();
    const std::vector<platHwnd> w = {main, dialog, foreign};

    // Shown visible at creation: the application and the window became active.
    ExpectMessages(Drain(), {{0, WM_ACTIVATEAPP, 1, -1}, {0, WM_ACTIVATE, WA_ACTIVE, -1}}, w);
    EXPECT_EQ(platWindow_GetActiveWindow(), main);
    EXPECT_EQ(platWindow_GetFocus(), main);

    // To a window of our own: no application change.
    platWindow_ShowWindow(dialog, SW_SHOWNORMAL);
    // The window losing activation gets the gaining one in lParam (index 1), and the gaining one
    // gets the loser (index 0).
    ExpectMessages(Drain(), {{0, WM_ACTIVATE, WA_INACTIVE, 1}, {1, WM_ACTIVATE, WA_ACTIVE, 0}}, w);

    // To another program: the application goes inactive; the foreign window hears nothing.
    platWindow_SetActiveWindow(foreign);
    // The inactive messages go to the dialog because it was the active window; lParam 2 is the
    // foreign window.
    ExpectMessages(Drain(), {{1, WM_ACTIVATEAPP, 0, -1}, {1, WM_ACTIVATE, WA_INACTIVE, 2}}, w);
    EXPECT_EQ(platWindow_GetFocus(), 0u);

    // And back.
    EXPECT_EQ(platWindow_SetActiveWindow(main), foreign);
    ExpectMessages(Drain(), {{0, WM_ACTIVATEAPP, 1, -1}, {0, WM_ACTIVATE, WA_ACTIVE, 2}}, w);
    EXPECT_EQ(platWindow_GetWindowProcessId(main), platWindow_GetCurrentProcessId());
    EXPECT_NE(platWindow_GetWindowProcessId(foreign), platWindow_GetCurrentProcessId());
}

TEST_F(PlatWindowTest, DestroySendsDestroyParentFirstAndDropsQueuedMessages)
{
    platHwnd parent = TopLevel(WS_POPUP);
    platHwnd child = platWindow_CreateWindow(0, "test", nullptr, WS_CHILD, 0, 0, 10, 10, parent);
    platHwnd other = TopLevel(WS_POPUP);
    platWindow_PostMessage(parent, WM_USER, 1, 0);
    platWindow_PostMessage(child, WM_USER, 2, 0);
    platWindow_PostMessage(other, WM_USER, 3, 0);
    g_sent.clear();

    // WM_DESTROY goes to the parent before its child, and the messages queued for both are
    // dropped.
    EXPECT_TRUE(platWindow_DestroyWindow(parent));
    ASSERT_EQ(g_sent.size(), 2u);
    EXPECT_EQ(g_sent[0].hwnd, parent);
    EXPECT_EQ(g_sent[0].message, (uint32_t)WM_DESTROY);
    EXPECT_EQ(g_sent[1].hwnd, child);
    EXPECT_FALSE(platWindow_IsWindow(child));
    // Once destroyed, the handle fails both a second destroy and a post.
    EXPECT_FALSE(platWindow_DestroyWindow(parent));
    EXPECT_FALSE(platWindow_PostMessage(parent, WM_USER, 0, 0));

    std::vector<platMsg> left = Drain();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].hwnd, other);
}

TEST_F(PlatWindowTest, QueueBasics)
{
    platHwnd window = TopLevel(WS_POPUP);
    platMsg m;
    // Headless with nothing queued, Get hands back an empty message instead of waiting.
    EXPECT_TRUE(platWindow_GetMessage(&m));
    EXPECT_EQ(m.message, (uint32_t)WM_NULL);

    platWindow_PostMessage(window, WM_USER, 5, 6);
    // The quit message waits behind WM_USER; a peek that does not remove leaves both, so the queue
    // length is 2.
    platWindow_PostQuitMessage(3);
    EXPECT_TRUE(platWindow_PeekMessage(&m, false));
    EXPECT_EQ(platWindow_QueueLength(), 2);
    EXPECT_TRUE(platWindow_GetMessage(&m));
    EXPECT_EQ(platWindow_DispatchMessage(&m), 0);
    EXPECT_EQ(g_sent.back().message, (uint32_t)WM_USER);
    EXPECT_EQ(g_sent.back().lParam, 6);
    // GetMessage returns false for WM_QUIT and carries the exit code in wParam.
    EXPECT_FALSE(platWindow_GetMessage(&m)); // the quit message
    EXPECT_EQ(m.message, (uint32_t)WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);

    EXPECT_FALSE(platWindow_RegisterClass("TEST", 0, RecordProc)); // names ignore case
    EXPECT_EQ(platWindow_CreateWindow(0, "nosuch", nullptr, 0, 0, 0, 1, 1, 0), 0u);
}

TEST_F(PlatWindowTest, CloseThroughTheDefaultProcedureDestroys)
{
    platHwnd window = TopLevel(WS_POPUP);
    EXPECT_EQ(platWindow_DefWindowProc(window, WM_USER, 0, 0), 0);
    EXPECT_TRUE(platWindow_IsWindow(window));
    // Unlike RecordProc, the default procedure answers WM_CLOSE by destroying the window.
    platWindow_DefWindowProc(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(platWindow_IsWindow(window));
}

// The lock that keeps one copy per user, class and title, across processes.
TEST_F(PlatWindowTest, FindWindowSeesTheSameWindowOfAnotherProcess)
{
    // The pid in the title keeps concurrent test runs from sharing one lock.
    const std::string title = "plat-lock-" + std::to_string(getpid());
    EXPECT_EQ(platWindow_FindWindow("test", title.c_str()), 0u);

    // ready tells the parent that the child has created its window; release holds the child, and
    // so its lock, until the parent has finished checking.
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    pid_t child = fork();
    if (child == 0) {
        // Reset drops the window state copied from the parent before the child claims the title.
        platWindow_Reset();
        platWindow_RegisterClass("test", 0, RecordProc);
        char c = platWindow_CreateWindow(0, "test", title.c_str(), WS_POPUP, 0, 0, 1, 1, 0) ? 1 : 0;
        (void)!write(ready[1], &c, 1);
        (void)!read(release[0], &c, 1);
        // _exit ends the child without running the test framework's exit handlers.
        _exit(0);
    }
    char created = 0;
    ASSERT_EQ(read(ready[0], &created, 1), 1);
    ASSERT_EQ(created, 1);

    platHwnd found = platWindow_FindWindow("test", title.c_str());
    EXPECT_NE(found, 0u);
    EXPECT_NE(platWindow_GetWindowProcessId(found), platWindow_GetCurrentProcessId());
    EXPECT_EQ(platWindow_FindWindow("test", (title + "x").c_str()), 0u);
    EXPECT_EQ(platWindow_FindWindow("other", title.c_str()), 0u);
    // Creating the same window here fails while the other process holds it.
    EXPECT_EQ(platWindow_CreateWindow(0, "test", title.c_str(), WS_POPUP, 0, 0, 1, 1, 0), 0u);

    char c = 0;
    ASSERT_EQ(write(release[1], &c, 1), 1);
    int status = 0;
    // After the child exits its lock is gone, so the title is free to find and create again.
    waitpid(child, &status, 0);
    EXPECT_EQ(platWindow_FindWindow("test", title.c_str()), 0u);
    platHwnd mine = platWindow_CreateWindow(0, "test", title.c_str(), WS_POPUP, 0, 0, 1, 1, 0);
    EXPECT_NE(mine, 0u);
    EXPECT_EQ(platWindow_FindWindow("test", title.c_str()), mine);
    for (int fd : {ready[0], ready[1], release[0], release[1]})
        close(fd);
}

TEST(PlatWindowKeys, ScanCodesAndVirtualKeys)
{
    struct Case {
        int sdl, scan, vk;
    };
    // SDL scan codes are the USB usage numbers.
    const Case cases[] = {
        {82, 200, 0x26}, // up
        {80, 203, 0x25}, // left
        {79, 205, 0x27}, // right
        {81, 208, 0x28}, // down
        {4, 30, 'A'},    {41, 1, 0x1B}, {40, 28, 0x0D}, {44, 57, 0x20},
        {88, 156, 0x0D}, // keypad enter is extended
        {228, 157, 0x11}, {58, 59, 0x70}, {69, 88, 0x7B},
        {0, 0, 0},       {300, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sdl);
        EXPECT_EQ(platWindow_ScanFromSdlScancode(c.sdl), c.scan);
        EXPECT_EQ(platWindow_VkFromSdlScancode(c.sdl), c.vk);
    }
}

TEST_F(PlatWindowTest, ListBoxSelectionFollowsDeletes)
{
    platHwnd box = platWindow_ListBoxCreate(0);
    for (const char* line : {"a", "b", "c"})
        platWindow_ListBoxAddString(box, line);
    // Deleting a line above the selection moves the selection up by one, and DeleteString returns
    // the number of lines left. Deleting the selected line clears the selection to LB_ERR.
    EXPECT_EQ(platWindow_ListBoxSetCurSel(box, 2), 2);
    EXPECT_EQ(platWindow_ListBoxDeleteString(box, 0), 2);
    EXPECT_EQ(platWindow_ListBoxGetCurSel(box), 1);
    EXPECT_EQ(platWindow_ListBoxDeleteString(box, 1), 1);
    EXPECT_EQ(platWindow_ListBoxGetCurSel(box), LB_ERR);
    EXPECT_EQ(platWindow_ListBoxDeleteString(box, 5), LB_ERR);
    EXPECT_EQ(platWindow_ListBoxGetText(box, 1), nullptr);
    // A window that is not a list box answers the list box calls with LB_ERR.
    EXPECT_EQ(platWindow_ListBoxAddString(TopLevel(WS_POPUP), "x"), LB_ERR); // not a list box
}

} // namespace
