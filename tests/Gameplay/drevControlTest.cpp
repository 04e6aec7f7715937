// Bindings, reads, the text lines of profiles and control sets, and the
// per-frame dispatch with its idle camera.
#include "gameplayTestUtil.h"
#include "genBindings.h"

#include <fstream>
#include <sstream>

using namespace gptest;

namespace {

struct drevControlTest : GameplayFixture {
    void SetUp() override
    {
        GameplayFixture::SetUp();
        ClearInput();
    }

    static std::string Bindings(int function)
    {
        std::string out;
        const drevControlFunction& fn = drevControl_aFunctions[function];
        for (uint32_t i = 0; i < fn.count; i++)
            out += std::to_string(fn.aBindings[i].inputId) + ":" + std::to_string(fn.aBindings[i].flags) + " ";
        return out;
    }

    static std::string Written()
    {
        EXPECT_EQ(stdTextFile_OpenWrite("set0001.ctm"), 1);
        EXPECT_EQ(drevControl_WriteBindings(), 1);
        stdTextFile_CloseWrite();
        std::string text;
        EXPECT_TRUE(genText_MemGet("set0001.ctm", &text));
        return text;
    }

    static int Read(const std::string& text)
    {
        genText_MemPut("in.ctm", text);
        EXPECT_EQ(stdTextFile_Open("in.ctm"), 1);
        int result = drevControl_ReadBindings();
        stdTextFile_Close();
        return result;
    }

    static std::string Golden()
    {
        std::ifstream in(std::string(VK_TESTS_SOURCE_DIR) + "/Gameplay/golden/default_bindings.ctm");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(drevControlTest, BindingAKeyTakesItFromTheFunctionItDrove)
{
    drevControl_SetDefaults();
    ASSERT_EQ(Bindings(DREVCONTROL_ACTIVATE), "57:2 258:2 ");
    ASSERT_NE(drevControl_BindKey(DREVCONTROL_JUMP, 57, 0), nullptr);
    EXPECT_EQ(Bindings(DREVCONTROL_ACTIVATE), "258:2 ");
    EXPECT_EQ(Bindings(DREVCONTROL_JUMP), "78:2 45:2 259:2 297:2 57:2 ");
    // Binding a key again to the function it drives moves it to the end.
    drevControl_BindKey(DREVCONTROL_JUMP, 78, 0);
    EXPECT_EQ(Bindings(DREVCONTROL_JUMP), "45:2 259:2 297:2 57:2 78:2 ");
}

TEST_F(drevControlTest, ANinthBindingAndUnbindableFunctionsAreRefused)
{
    for (int key = 2; key < 10; key++)
        ASSERT_NE(drevControl_BindKey(DREVCONTROL_FIRE1, key, 0), nullptr);
    std::string before = Bindings(DREVCONTROL_FIRE1);
    EXPECT_EQ(drevControl_BindKey(DREVCONTROL_FIRE1, 20, 0), nullptr);
    EXPECT_EQ(drevControl_BindAxis(DREVCONTROL_FIRE1, 12, 0), nullptr);
    EXPECT_EQ(Bindings(DREVCONTROL_FIRE1), before);

    // DEBUG is bindable in developer mode only; hotkeys until the inventory gives them a bin.
    EXPECT_EQ(drevControl_BindKey(DREVCONTROL_DEBUG, 14, 0), nullptr);
    EXPECT_EQ(drevControl_BindKey(DREVCONTROL_ACTIVATE0 + 3, 59, 0), nullptr);
    drevControl_SetKeyFunction(DREVCONTROL_ACTIVATE0 + 3);
    EXPECT_NE(drevControl_BindKey(DREVCONTROL_ACTIVATE0 + 3, 59, 0), nullptr);
    // An axis the input layer lacks (joystick 2) is refused.
    EXPECT_EQ(drevControl_BindAxis(DREVCONTROL_TURN, 6, 0), nullptr);
}

TEST_F(drevControlTest, AKeyBindingKeepsOnlyItsKeyFlags)
{
    drevControlBinding* b = drevControl_BindKey(DREVCONTROL_TURN, 30, 0x1 | 0x4 | 0x8 | 0x10);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->flags, 0x2u | 0x4u | 0x10u);
    b = drevControl_BindAxis(DREVCONTROL_TURN, 13, 0x2 | 0x8 | 0x10);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->flags, 0x1u | 0x8u | 0x10u);
    EXPECT_TRUE(stdInput_aAxes[13].flags & STDINPUT_AXIS_NO_DEADZONE);
    // The same axis bound elsewhere leaves the first function.
    drevControl_BindAxis(DREVCONTROL_PITCH, 13, 0);
    EXPECT_EQ(Bindings(DREVCONTROL_TURN), "30:22 ");
}

TEST_F(drevControlTest, DisabledJoystickIsSilentWhileMouseButtonsStillWork)
{
    drevControl_SetDefaults();
    drevControl_settings |= DREVCONTROL_JOYSTICK_DISABLED;
    Press(256);                          // joystick button 1 on FIRE1
    stdInput_aAxisRaw[0] = 65535;        // joystick X on TURN
    int presses = -1;
    EXPECT_EQ(drevControl_ReadKey(DREVCONTROL_FIRE1, &presses), 0);
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(drevControl_ReadAxis(DREVCONTROL_TURN), 0.0f);
    EXPECT_EQ(drevControl_ReadAbsolute(DREVCONTROL_TURN), 0.0f);
    Press(296); // mouse button 1
    EXPECT_EQ(drevControl_ReadKey(DREVCONTROL_FIRE1, &presses), 1);
    EXPECT_EQ(presses, 1);

    drevControl_settings &= ~DREVCONTROL_JOYSTICK_DISABLED;
    EXPECT_EQ(drevControl_ReadKey(DREVCONTROL_FIRE1, &presses), 1);
    EXPECT_EQ(presses, 2);
    EXPECT_LT(drevControl_ReadAxis(DREVCONTROL_TURN), -0.9f); // reversed
}

TEST_F(drevControlTest, ReadsSumClampAndReverse)
{
    drevControl_SetDefaults();
    const struct {
        const char* what;
        std::vector<int> keys;
        int heldMs;
        float axis;
        float absolute;
    } cases[] = {
        {"two TURN keys", {203, 75}, 20, 1.0f, 2.0f},
        {"reversed key held half the frame", {205}, 10, -0.5f, -0.5f},
        {"opposed keys cancel", {203, 205}, 20, 0.0f, 0.0f},
        {"nothing held", {}, 20, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        ClearInput();
        for (int key : c.keys) {
            stdInput_aKeyDown[key] = c.heldMs == 20;
            stdInput_aKeyHeld[key] = c.heldMs;
        }
        EXPECT_FLOAT_EQ(drevControl_ReadAxis(DREVCONTROL_TURN), c.axis) << c.what;
        EXPECT_FLOAT_EQ(drevControl_ReadAbsolute(DREVCONTROL_TURN), c.absolute) << c.what;
    }
    // The mouse is read as movement: its relative binding, reversed and scaled by 0.4.
    ClearInput();
    MouseX(10);
    EXPECT_FLOAT_EQ(drevControl_ReadRelative(DREVCONTROL_TURN), -4.0f);
    EXPECT_FLOAT_EQ(drevControl_ReadAbsolute(DREVCONTROL_TURN), 0.0f);
}

TEST_F(drevControlTest, DefaultsWriteTheGoldenTextAndReadBackAlike)
{
    drevControl_SetDefaults();
    drevControlFunction table[DREVCONTROL_MAXFUNCTIONS];
    memcpy(table, drevControl_aFunctions, sizeof table);
    std::string text = Written();
    EXPECT_EQ(text, Golden());
    EXPECT_NE(text.find("bind 1 12 0xd 0.400000\n"), std::string::npos);

    drevControl_settings = 0;
    ASSERT_EQ(Read(text), 1);
    EXPECT_EQ(drevControl_settings, DREVCONTROL_DEFAULT_SETTINGS);
    for (int f = 0; f < DREVCONTROL_MAXFUNCTIONS; f++) {
        ASSERT_EQ(drevControl_aFunctions[f].count, table[f].count) << drevControl_aFunctionNames[f];
        for (uint32_t i = 0; i < table[f].count; i++) {
            EXPECT_EQ(drevControl_aFunctions[f].aBindings[i].inputId, table[f].aBindings[i].inputId);
            EXPECT_EQ(drevControl_aFunctions[f].aBindings[i].flags, table[f].aBindings[i].flags);
            EXPECT_EQ(drevControl_aFunctions[f].aBindings[i].scale, table[f].aBindings[i].scale);
        }
    }
}

TEST_F(drevControlTest, BadBindLinesAreSkipped)
{
    const char* lines[] = {
        "bind 74 30 0x2",              // no such function
        "bind -1 30 0x2",              //
        "bind 0 300 0x2",              // no such key
        "bind 0 15 0x1",               // no such axis
        "bind 24 14 0x2",              // DEBUG outside developer mode
        "axis 0 1 0x1",                // the old axis lines
        "bind 0 30 zz",                // flags not hexadecimal
        "bind 0 99999999999 0x2",      // id overflows
        "bind 4294967296 30 0x2",      // function overflows
        "bind 0 30 0x100000000",       // flags overflow
        "bind 1 12 0xd nan",           // scale not finite
        "bind 1 12 0xd inf",           //
        "bind 0 31",                   // too few words
    };
    for (const char* line : lines) {
        std::string text = std::string("flags=24\n") + line + "\nbind 6 42 0x2\nend.\n";
        ClearLog();
        ASSERT_EQ(Read(text), 1) << line;
        // Each skipped line says so; the old axis lines are passed over by design.
        EXPECT_EQ(Logged("Bindings in 'in.ctm', line 2: no binding; skipped."), strncmp(line, "axis", 4) != 0) << line;
        int total = 0;
        for (const drevControlFunction& fn : drevControl_aFunctions)
            total += (int)fn.count;
        EXPECT_EQ(total, 1) << line;
        EXPECT_EQ(Bindings(DREVCONTROL_FAST), "42:2 ") << line;
    }
    // A key line's scale is not applied; an axis line's is.
    ASSERT_EQ(Read("flags=0\nbind 0 17 0x2 3.5\nbind 8 13 0x9 0.300000\nend.\n"), 1);
    EXPECT_EQ(drevControl_aFunctions[0].aBindings[0].scale, 0.0f);
    EXPECT_FLOAT_EQ(drevControl_aFunctions[8].aBindings[0].scale, 0.3f);
}

TEST_F(drevControlTest, WithoutTheSettingsLineTheTableIsEmptyAndTheReadFails)
{
    drevControl_SetDefaults();
    EXPECT_EQ(Read("bind 0 17 0x2\nflags=24\nend.\n"), 0);
    for (const drevControlFunction& fn : drevControl_aFunctions)
        EXPECT_EQ(fn.count, 0u);
    // An empty file and one whose settings are garbage are refused with a line.
    for (const char* text : {"", "flags=xyz\n"}) {
        ClearLog();
        EXPECT_EQ(Read(text), 0) << text;
        EXPECT_TRUE(Logged("Bindings in 'in.ctm' start with no \"flags=\" line; none are read.")) << text;
    }
}

TEST_F(drevControlTest, DeviceResetsRestoreOnlyTheirDevice)
{
    drevControl_SetDefaults();
    std::string defaults = Written();
    drevControl_UnbindInput(DREVCONTROL_BIND_KEY, 57);      // Space
    drevControl_UnbindInput(DREVCONTROL_BIND_KEY, 296);     // mouse button 1
    drevControl_UnbindInput(DREVCONTROL_BIND_AXIS, 1);      // joystick Y
    drevControl_BindKey(DREVCONTROL_TALK, 258, 0);          // joystick button 3 moved
    drevControl_ResetKeyboard();
    drevControl_ResetMouse();
    drevControl_ResetJoystick();
    EXPECT_EQ(Bindings(DREVCONTROL_TALK), "20:2 ");
    // Resets append, so the order within a function may differ: compare as sets of lines.
    auto lines = [](const std::string& text) {
        std::multiset<std::string> out;
        std::stringstream s(text);
        for (std::string line; std::getline(s, line);)
            out.insert(line);
        return out;
    };
    EXPECT_EQ(lines(Written()), lines(defaults));
}

TEST_F(drevControlTest, EnumerationOffersEmptyRowsAndStopsOnZero)
{
    drevControl_SetDefaults();
    struct Row {
        int function, index, id;
        uint32_t flags;
    };
    std::vector<Row> rows;
    auto collect = [](int f, const char*, uint32_t, int index, int id, uint32_t flags, drevControlBinding*,
                      void* user) {
        static_cast<std::vector<Row>*>(user)->push_back({f, index, id, flags});
        return 1;
    };
    drevControl_EnumBindings(collect, 0, 0, 1, &rows); // the mouse only
    std::vector<std::string> turn;
    for (const Row& r : rows)
        if (r.function == DREVCONTROL_TURN)
            turn.push_back(std::to_string(r.index) + "/" + std::to_string(r.id) + "/" + std::to_string(r.flags));
    // The mouse axis, then an empty key row and an empty reversed-key row.
    EXPECT_EQ(turn, (std::vector<std::string>{"5/12/13", "-1/0/2", "-1/0/6"}));
    rows.clear();
    drevControl_EnumBindings([](int, const char*, uint32_t, int, int, uint32_t, drevControlBinding*,
                                void* user) {
        static_cast<std::vector<Row>*>(user)->push_back({});
        return 0;
    },
                             1, 1, 1, &rows);
    EXPECT_EQ(rows.size(), 1u);
}

// ---------------------------------------------------------------- dispatch

std::vector<std::string> calls;
int HandlerA(drevThingRec*, float) { calls.push_back("a"); return 0; }
int HandlerB(drevThingRec*, float) { calls.push_back("b"); return 1; }
int HandlerC(drevThingRec*, float) { calls.push_back("c"); return 0; }

TEST_F(drevControlTest, HandlersRunInOrderUntilOneAnswers)
{
    Enter(2);
    calls.clear();
    drevControl_ClearHandlers();
    ASSERT_EQ(drevControl_RegisterHandler(HandlerA), 1);
    ASSERT_EQ(drevControl_RegisterHandler(HandlerB), 1);
    ASSERT_EQ(drevControl_RegisterHandler(HandlerC), 1);
    for (int i = 3; i < DREVCONTROL_MAX_HANDLERS; i++)
        ASSERT_EQ(drevControl_RegisterHandler(HandlerC), 1);
    EXPECT_EQ(drevControl_RegisterHandler(HandlerA), 0);
    drevControl_Tick(0.02f, 20);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));

    // Closed controls dispatch nothing.
    calls.clear();
    drevControl_CloseInput();
    drevControl_Tick(0.02f, 20);
    EXPECT_TRUE(calls.empty());
    drevControl_ClearHandlers();
}

TEST_F(drevControlTest, TheOrbitCameraTakesOverAfterThirtyIdleSeconds)
{
    Enter(2);
    drevControl_ClearHandlers();
    drevControl_idleMs = 0;
    for (int frame = 0; frame < 1500; frame++) {
        stdInput_bNoInput = 1;
        drevControl_Tick(0.02f, 20);
    }
    EXPECT_EQ(current->type, DREVCAMERA_EYE) << "30 s exactly is not yet over 30 s";
    stdInput_bNoInput = 1;
    drevControl_Tick(0.02f, 20);
    EXPECT_EQ(current->type, DREVCAMERA_ORBIT);
    stdInput_bNoInput = 0; // an input was read
    drevControl_Tick(0.02f, 20);
    EXPECT_EQ(current->type, DREVCAMERA_EYE);
    EXPECT_EQ(drevControl_idleMs, 0u);

    // A key pressed in the last poll that no read found down (a tap shorter
    // than the frame, a key bound to nothing) is input too.
    for (int slot : {57, 37, 296}) {
        current = CameraOfType(DREVCAMERA_ORBIT);
        stdInput_bNoInput = 1;
        stdInput_aKeyPresses[slot] = 1;
        drevControl_Tick(0.02f, 20);
        stdInput_aKeyPresses[slot] = 0;
        EXPECT_EQ(current->type, DREVCAMERA_EYE) << slot;
    }

    // A dead player or a script's camera flag keeps the orbit camera away.
    current = CameraOfType(DREVCAMERA_ORBIT);
    drevPlayer_pLocalThing->flags |= 0x200;
    stdInput_bNoInput = 1;
    drevControl_Tick(0.02f, 20);
    EXPECT_EQ(current->type, DREVCAMERA_EYE);
}

} // namespace

namespace {

TEST_F(drevControlTest, TheGeneratedBadLinesFileKeepsOnlyItsGoodLines)
{
    ASSERT_EQ(Read(genBindings_BadLinesText()), 1);
    EXPECT_EQ(drevControl_settings, 0x20u);
    std::string text = Written();
    EXPECT_EQ(text, "flags=20\nbind 0 17 0x2\nbind 6 42 0x2\nend.\n");
    ASSERT_EQ(Read(genBindings_GoodText()), 1);
    EXPECT_EQ(Written(), genBindings_GoodText());
}

} // namespace
