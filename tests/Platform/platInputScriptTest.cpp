// The input script: its lines, the lines it refuses (naming the first bad
// one and keeping nothing), and playing it on the input queue only on the
// ticks the game counts, each step its own number of counted ticks after
// the previous one.
#include "Platform/platInput.h"
#include "Platform/platInputScript.h"
#include "Platform/platSystem.h"
#include "Platform/platWindow.h"
#include "genCore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

TEST(PlatInputScriptTest, EachActionParsesToItsStep)
{
    const std::string text = "# a comment\n"
                             "\n"
                             "5 key A\n"
                             "  0\tkey Return\r\n"
                             "2 key 225\n"
                             "1 key 7\n"
                             "3 text Kyra\n"
                             "30 click 320 220\n"
                             "1000000 close\n"
                             "2 hold Up\n"
                             "40 release 224\n"
                             "1 mouse -60 25\n"
                             "3000 level 2\n";
    std::vector<platInputStep> steps;
    std::string error;
    // On failure Parse returns false and fills error, which is streamed into the assertion message
    // so a broken script names its own line.
    ASSERT_TRUE(platInputScript_Parse(text.data(), text.size(), &steps, &error)) << error;
    struct Want {
        int wait;
        platInputStepKind kind;
        int scancode;
        const char* text;
        int x, y;
        // The default of 0 lets every row but the level one leave this out.
        int level = 0;
    };
    // Named keys become scancodes (A 4, Return 40, Up 82); "7" is taken as the digit key (36, text
    // "7"), while 225 and 224 stand as scancodes with no text. Only a key step carries text here,
    // and only A and 7 have any.
    const std::vector<Want> want = {
        { 5, PLAT_INPUT_KEY, 4, "A", 0, 0 },        { 0, PLAT_INPUT_KEY, 40, "", 0, 0 },
        { 2, PLAT_INPUT_KEY, 225, "", 0, 0 },       { 1, PLAT_INPUT_KEY, 36, "7", 0, 0 },
        { 3, PLAT_INPUT_TEXT, 0, "Kyra", 0, 0 },    { 30, PLAT_INPUT_CLICK, 0, "", 320, 220 },
        { 1000000, PLAT_INPUT_CLOSE, 0, "", 0, 0 }, { 2, PLAT_INPUT_HOLD, 82, "", 0, 0 },
        { 40, PLAT_INPUT_RELEASE, 224, "", 0, 0 },  { 1, PLAT_INPUT_MOUSE, 0, "", -60, 25 },
        { 3000, PLAT_INPUT_LEVEL, 0, "", 0, 0, 2 },
    };
    ASSERT_EQ(steps.size(), want.size());
    for (size_t i = 0; i < want.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(steps[i].waitTicks, want[i].wait);
        EXPECT_EQ(steps[i].kind, want[i].kind);
        EXPECT_EQ(steps[i].scancode, want[i].scancode);
        EXPECT_EQ(steps[i].text, want[i].text);
        EXPECT_EQ(steps[i].x, want[i].x);
        EXPECT_EQ(steps[i].y, want[i].y);
        EXPECT_EQ(steps[i].level, want[i].level);
    }
    EXPECT_EQ(steps[0].line, 3) << "a step knows its line";
}

TEST(PlatInputScriptTest, ABadLineRejectsTheWholeScriptAndIsNamed)
{
    struct Case {
        std::string text;
        const char* error;
    };
    std::string manySteps;
    // The loop runs kMaxSteps + 1 times, one step past the limit, so every line is good and only
    // the count can fail.
    for (size_t i = 0; i <= platInputScript_kMaxSteps; i++)
        manySteps += "1 close\n";
    // The accepted ranges these cases edge on: ticks up to 1000000, keys below 512, text shorter
    // than 32 characters, clicks with no negative coordinate, mouse motion within 10000 either
    // way, levels 1 to 1000.
    const std::vector<Case> cases = {
        { "1 key A\n2 hop\n", "line 2: unknown action" },
        { "1\n", "line 1: expected" },
        { "key A\n", "line 1: bad tick count" },
        { "-1 key A\n", "line 1: bad tick count" },
        { "1000001 key A\n", "line 1: bad tick count" },
        { "99999999999999999999 key A\n", "line 1: bad tick count" },
        { "1 key\n", "line 1: bad key" },
        { "1 key Enter\n", "line 1: bad key" },
        { "1 key 512\n", "line 1: bad key" },
        { "1 key A B\n", "line 1: bad key" },
        { "1 text\n", "line 1: bad text" },
        { "1 text \x1b[2J\n", "line 1: bad text" },
        { "1 text " + std::string(32, 'x') + "\n", "line 1: bad text" },
        { "1 click 5\n", "line 1: bad click position" },
        { "1 click 5 -1\n", "line 1: bad click position" },
        { "1 close now\n", "line 1: close takes nothing" },
        { "1 hold\n", "line 1: bad key" },
        { "1 release Up Down\n", "line 1: bad key" },
        { "1 mouse 5\n", "line 1: bad mouse motion" },
        { "1 mouse 5 10001\n", "line 1: bad mouse motion" },
        { "1 mouse -x 3\n", "line 1: bad mouse motion" },
        { "1 mouse --5 3\n", "line 1: bad mouse motion" },
        { "1 level\n", "line 1: bad level number" },
        { "1 level 0\n", "line 1: bad level number" },
        { "1 level 1001\n", "line 1: bad level number" },
        { "# fine\n1 key " + std::string(300, 'A') + "\n", "line 2: line too long" },
        { std::string("1 key A\n1 te\0xt a\n", 18), "line 2: nul byte" },
        { manySteps, "too many steps" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        // Starting with one entry shows that a failed parse empties the vector, not only that it
        // adds nothing.
        std::vector<platInputStep> steps(1);
        std::string error;
        EXPECT_FALSE(platInputScript_Parse(c.text.data(), c.text.size(), &steps, &error));
        EXPECT_TRUE(steps.empty());
        // Only the expected phrase must occur somewhere in the message, so wording around it may
        // change.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// What the active hook reports: nonzero when the game counts the current tick, so a waiting step
// advances.
int g_active;
int Active() { return g_active; }

platInputGamePlace g_place;
// The game hook copies the place the test set; in the cases below the first value is the running
// level and ticks the game's own tick count.
void Place(platInputGamePlace* out) { *out = g_place; }

// The lParam of each message the last Drain kept, in the same order as Drain's result.
std::vector<intptr_t> g_lParams;

class PlatInputScriptPlayTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        platSystem_SetHeadless(true);
        // Windows are reset here and again in TearDown, so each test registers the class and makes
        // its window afresh.
        platWindow_Reset();
        ASSERT_TRUE(platWindow_RegisterClass("script", 0, platWindow_DefWindowProc));
        // Twice the game's screen: clicks are given in the game's coordinates.
        ASSERT_NE(platWindow_CreateWindow(0, "script", nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 1280, 960, 0), 0u);
        // Messages from making the window are dropped, so the first Tick returns only what the
        // script posts.
        Drain();
        // The hooks and these globals are shared by every test, so each one starts from no counted
        // ticks and an empty place.
        platInputScript_SetActiveHook(Active);
        g_active = 0;
        g_place = {};
    }
    void TearDown() override
    {
        // The script and both hooks are global and would otherwise carry into the next test.
        platInputScript_Clear();
        platInputScript_SetActiveHook(nullptr);
        platInputScript_SetGameHook(nullptr);
        platInput_Destroy();
        platWindow_Reset();
    }
    static std::vector<uint32_t> Drain()
    {
        std::vector<uint32_t> out;
        platMsg m;
        g_lParams.clear();
        // Passing true takes each message off the queue; WM_SETCURSOR is left out so the lists
        // compare only the messages the tests name.
        while (platWindow_PeekMessage(&m, true))
            if (m.message != WM_SETCURSOR) {
                out.push_back(m.message);
                g_lParams.push_back(m.lParam);
            }
        return out;
    }
    // Ticks n times; the messages the script put on the queue.
    static std::vector<uint32_t> Tick(int n)
    {
        // Messages from all n ticks come back together in one list.
        for (int i = 0; i < n; i++)
            platInputScript_Tick();
        return Drain();
    }
    static void Load(const std::string& text)
    {
        std::vector<platInputStep> steps;
        std::string error;
        // An ASSERT in a void helper returns only from Load: a failed parse leaves the earlier
        // script in place and the test runs on to fail its later checks.
        ASSERT_TRUE(platInputScript_Parse(text.data(), text.size(), &steps, &error)) << error;
        platInputScript_Set(steps);
    }
};

TEST_F(PlatInputScriptPlayTest, StepsPlayOnlyOnCountedTicksEachAfterItsOwnWait)
{
    // Waits in counted ticks: A after 1, the text on that same tick, the click 3 ticks later, the
    // close 1 after that.
    Load("1 key A\n0 text n\n3 click 10 20\n1 close\n");
    using V = std::vector<uint32_t>;
    EXPECT_EQ(Tick(50), V {}) << "a video or a load before the menu counts nothing";
    EXPECT_EQ(platInputScript_Pending(), 4u);

    g_active = 1;
    // A key step posts down, char and up; the text "n" adds the last WM_CHAR.
    EXPECT_EQ(Tick(1), (V { WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_CHAR })) << "a wait of 0 plays on the same tick";
    // These are the click's first two of three counted ticks; the third comes only once ticks are
    // counted again.
    EXPECT_EQ(Tick(2), V {});
    g_active = 0;
    EXPECT_EQ(Tick(10), V {}) << "between menus the wait stands still";
    g_active = 1;
    // A click moves the pointer to its place, then presses and lets go.
    EXPECT_EQ(Tick(1), (V { WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP }));
    EXPECT_EQ(platInputScript_Pending(), 1u);
    EXPECT_EQ(Tick(1), V { WM_CLOSE });
    EXPECT_EQ(platInputScript_Pending(), 0u);
    EXPECT_EQ(Tick(5), V {});
}

TEST_F(PlatInputScriptPlayTest, WithoutAHookNothingPlays)
{
    Load("0 close\n");
    // Removing the hook counts no tick at all, so even a wait of 0 never plays.
    platInputScript_SetActiveHook(nullptr);
    EXPECT_TRUE(Tick(3).empty());
    EXPECT_EQ(platInputScript_Pending(), 1u);
}

// A running level counts the game's own ticks, however many pass between two
// looks; held keys reach the window and the keyboard device, and the mouse
// moves the mouse device.
TEST_F(PlatInputScriptPlayTest, InALevelHeldKeysAndTheMouseFollowTheGamesTicks)
{
    // The fake device lets the test read the keyboard and mouse state back.
    ASSERT_TRUE(platInput_Create(PLAT_INPUT_FAKE));
    ASSERT_TRUE(platInput_KeyboardAcquire(true));
    ASSERT_TRUE(platInput_MouseAcquire(true));
    platInputScript_SetGameHook(Place);
    // The level step waits 0 and plays on the first look; after it, waits count game ticks: Up
    // held at 100 + 10 = 110, released at 110 + 25 = 135, the mouse step with it.
    Load("0 level 1\n10 hold Up\n25 release Up\n0 mouse -40 7\n");
    using V = std::vector<uint32_t>;
    uint8_t keys[256];

    g_place = { 1, 100, false };
    EXPECT_EQ(Tick(1), V {}) << "the level step plays; the first look only starts the count";
    EXPECT_EQ(platInputScript_Pending(), 3u);
    // 109 is nine game ticks, one short of the hold.
    g_place.ticks = 109;
    EXPECT_EQ(Tick(5), V {}) << "idle ticks without game ticks count nothing";
    g_place.ticks = 110;
    // A held key posts only the key-down; the release posts the key-up.
    EXPECT_EQ(Tick(1), V { WM_KEYDOWN });
    ASSERT_TRUE(platInput_KeyboardState(keys));
    EXPECT_EQ(keys[200], 0x80) << "Up is down on the keyboard device (scan code 200)";
    g_place.ticks = 134;
    EXPECT_EQ(Tick(1), V {});
    g_place.ticks = 160;
    // 160 passes 135 in one look, so the release plays; the mouse step's wait of 0 plays on that
    // same look.
    EXPECT_EQ(Tick(1), (V { WM_KEYUP })) << "many game ticks between two looks count at once";
    ASSERT_TRUE(platInput_KeyboardState(keys));
    EXPECT_EQ(keys[200], 0);
    platMouseState mouse {};
    ASSERT_TRUE(platInput_MouseState(&mouse));
    // The motion reaches the mouse device only; the window got no mouse message.
    EXPECT_EQ(mouse.x, -40);
    EXPECT_EQ(mouse.y, 7);
    EXPECT_EQ(platInputScript_Pending(), 0u);
    EXPECT_EQ(platInputScript_StuckLine(), 0);
}

// A level step that can never play stops the script, naming its line, so the
// run ends instead of waiting for it.
TEST_F(PlatInputScriptPlayTest, ALevelStepThatCanNeverPlayStopsTheScript)
{
    struct Case {
        const char* why;
        platInputGamePlace place;
        int menuTicks;
        int stuckLine;
    };
    const std::vector<Case> cases = {
        { "a later level runs", { 3, 10, false }, 0, 2 },
        { "back on the main menu after a level", { 0, 0, true }, 1, 2 },
        { "its wait ran out on menus", { 0, 0, false }, 5, 2 },
        { "its wait ran out in another level", { 1, 0, false }, 0, 2 },
        { "still waiting: nothing stuck", { 0, 0, false }, 4, 0 },
        { "its level runs: it plays", { 2, 0, false }, 1, 0 },
    };
    platInputScript_SetGameHook(Place);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Load("# a comment\n5 level 2\n0 close\n");
        g_place = c.place;
        // With menu ticks the active hook counts that many ticks; otherwise one uncounted tick,
        // then five looks that move the game's ticks on by 2 each, 10 in all.
        g_active = c.menuTicks > 0;
        for (int i = 0; i < (c.menuTicks > 0 ? c.menuTicks : 1); i++)
            platInputScript_Tick();
        for (int i = 0; c.menuTicks == 0 && i < 5; i++) {
            g_place.ticks += 2;
            platInputScript_Tick();
        }
        EXPECT_EQ(platInputScript_StuckLine(), c.stuckLine);
        if (c.stuckLine) {
            // Once stuck, the steps after it, the close among them, are dropped.
            EXPECT_EQ(platInputScript_Pending(), 0u) << "nothing more plays";
        }
        // Messages a case posted are dropped before the next; the Load above replaces the script
        // each time.
        Drain();
    }
}

TEST_F(PlatInputScriptPlayTest, AFileThatCannotBeUsedLeavesNoScript)
{
    const std::string dir = genCore_TempDir("inputscript");
    ASSERT_TRUE(genCore_WriteFile(dir + "/good.txt", std::string("1 key A\n2 close\n")));
    ASSERT_TRUE(genCore_WriteFile(dir + "/bad.txt", std::string("1 key A\n2 jump\n")));
    // One byte over the size limit; the content would parse, being comments only.
    ASSERT_TRUE(genCore_WriteFile(dir + "/huge.txt", std::string(platInputScript_kMaxFileSize + 1, '#')));

    EXPECT_TRUE(platInputScript_Load((dir + "/good.txt").c_str()));
    EXPECT_EQ(platInputScript_Pending(), 2u);
    for (const char* name : { "/bad.txt", "/huge.txt", "/missing.txt" }) {
        SCOPED_TRACE(name);
        // Loading the good file first shows that a failed load also removes a script already
        // loaded.
        platInputScript_Load((dir + "/good.txt").c_str());
        EXPECT_FALSE(platInputScript_Load((dir + name).c_str()));
        EXPECT_EQ(platInputScript_Pending(), 0u) << "the earlier script is gone too";
    }
    platInputScript_Load((dir + "/good.txt").c_str());
    // No name loads nothing, succeeds, and leaves no script.
    EXPECT_TRUE(platInputScript_Load(nullptr));
    EXPECT_EQ(platInputScript_Pending(), 0u);
}

} // namespace
