// The script machine: every opcode's meaning as scripts see it, the pops'
// conversions, the stack's overflow rule, nested calls and handlers, and
// symbol references that step out of their table.
#include "Cog/drevCogBytecode.h"
#include "cogExecUtil.h"

#include <cmath>

using namespace cogtest;

namespace {

// Each test compiles a script and runs it through an Instance; sending message 3 runs the startup
// handler, as the trace test below shows.
class CogInterp : public ExecTest {};

// The expected value is kept as a float and cast to int32 when the case's type is int.
struct ValueCase {
    const char* body;
    int32_t type;
    float expected; // the int's value for ints
};

TEST_F(CogInterp, EveryOpcodeAsScriptsSeeIt)
{
    const ValueCase cases[] = {
        {"x = 1 + 2;", DREVCOG_VALUE_FLEX, 3.0f},
        {"x = 5 - 7;", DREVCOG_VALUE_FLEX, -2.0f},
        {"x = 2 * 3.5;", DREVCOG_VALUE_FLEX, 7.0f},
        {"x = 7 / 2;", DREVCOG_VALUE_FLEX, 3.5f},
        {"x = 7 / 0;", DREVCOG_VALUE_FLEX, 0.0f},
        {"x = 7 % 2;", DREVCOG_VALUE_FLEX, 1.0f},
        {"x = -7 % 2;", DREVCOG_VALUE_FLEX, -1.0f},
        {"x = 5.5 % 2;", DREVCOG_VALUE_FLEX, 1.5f},
        {"x = -(3);", DREVCOG_VALUE_FLEX, -3.0f},
        {"x = !0;", DREVCOG_VALUE_INT, 1},
        {"x = !2.5;", DREVCOG_VALUE_INT, 0},
        {"x = !0.5;", DREVCOG_VALUE_INT, 1},
        {"x = 3 > 2;", DREVCOG_VALUE_INT, 1},
        {"x = 1.5 < 1.7;", DREVCOG_VALUE_INT, 1},
        {"x = 1.5 == 1.7;", DREVCOG_VALUE_INT, 0},
        {"x = 2 == 2.0;", DREVCOG_VALUE_INT, 1},
        {"x = 2 <= 2;", DREVCOG_VALUE_INT, 1},
        {"x = 1 >= 2;", DREVCOG_VALUE_INT, 0},
        {"x = 1.5 != 1.7;", DREVCOG_VALUE_INT, 0},
        {"x = 1 != 2;", DREVCOG_VALUE_INT, 1},
        {"x = 1 && 0;", DREVCOG_VALUE_INT, 0},
        {"x = 2 && 3;", DREVCOG_VALUE_INT, 1},
        {"x = 0 || 0.5;", DREVCOG_VALUE_INT, 0},
        {"x = 0 || -0.5;", DREVCOG_VALUE_INT, 1},
        {"x = 6 & 3;", DREVCOG_VALUE_INT, 2},
        {"x = 6 | 3;", DREVCOG_VALUE_INT, 7},
        {"x = 6 ^ 3;", DREVCOG_VALUE_INT, 5},
        {"x = -0.5 & 7;", DREVCOG_VALUE_INT, 7},
        {"x = 9;", DREVCOG_VALUE_INT, 9},
        {"x = 2.25;", DREVCOG_VALUE_FLEX, 2.25f},
        {"if (0.5) x = 1; else x = 2;", DREVCOG_VALUE_INT, 2},
        {"if (-0.5) x = 1; else x = 2;", DREVCOG_VALUE_INT, 1},
        {"x = 0; while (x < 5) x = x + 1;", DREVCOG_VALUE_FLEX, 5.0f},
        {"x = 0; do x = x + 2; while (x < 5);", DREVCOG_VALUE_FLEX, 6.0f},
        {"y = 0; for (x = 0; x < 3; x = x + 1) y = y + 10; x = y;", DREVCOG_VALUE_FLEX, 30.0f},
        {"x = 1; goto skip; x = 2; skip: x = x + 1;", DREVCOG_VALUE_FLEX, 2.0f},
        {"x = pushfive();", DREVCOG_VALUE_INT, 5},
        {"x = 4; x = x;", DREVCOG_VALUE_INT, 4},
    };
    for (const ValueCase& c : cases) {
        Compiled compiled;
        CompileStartup(compiled, c.body);
        Instance in(&compiled.script);
        in.Send(3);
        const drevCogValue& x = in.Value("x");
        EXPECT_EQ(x.type, c.type) << c.body;
        if (c.type == DREVCOG_VALUE_INT)
            EXPECT_EQ(x.intValue, (int32_t)c.expected) << c.body;
        else
            EXPECT_FLOAT_EQ(x.flex, c.expected) << c.body;
        // Every body must run through to its end, leaving the cog stopped rather than waiting.
        EXPECT_EQ(in.cog.runState, DREVCOG_STOPPED) << c.body;
    }
}

TEST_F(CogInterp, VectorsAndStringsKeepTheirType)
{
    Compiled c;
    // Single quotes give a vector literal and double quotes a string; assigning s to t carries the
    // string type over.
    CompileStartup(c, "v = '1 2.5 -3'; s = \"hi\"; t = s;");
    Instance in(&c.script);
    in.Send(3);
    const drevCogValue& v = in.Value("v");
    ASSERT_EQ(v.type, DREVCOG_VALUE_VECTOR);
    EXPECT_FLOAT_EQ(v.vector[0], 1.0f);
    EXPECT_FLOAT_EQ(v.vector[1], 2.5f);
    EXPECT_FLOAT_EQ(v.vector[2], -3.0f);
    ASSERT_EQ(in.Value("t").type, DREVCOG_VALUE_STRING);
    EXPECT_STREQ(in.Value("t").text, "hi");
}

TEST_F(CogInterp, UnusedOpcodesPopTwoAndPushNothing)
{
    Compiled c;
    CompileStartup(c, "x = 1;");
    Instance in(&c.script);
    for (uint32_t op : {(uint32_t)DREVCOG_OP_UNUSED30, 32u, 0x7fffffffu}) {
        // Three pushes, then the opcode under test: it pops 2 and 3 and pushes nothing, so only
        // the 1 pushed first remains.
        uint32_t code[] = {DREVCOG_OP_PUSHINT, 1, DREVCOG_OP_PUSHINT, 2, DREVCOG_OP_PUSHINT, 3, op, DREVCOG_OP_RET};
        // A copy of the compiled record keeps its symbol table and other fields while only the
        // code is swapped for the hand-built array.
        drevCogScriptRec script = c.script;
        script.code = code;
        script.codeLength = 8;
        in.cog.script = &script;
        in.cog.codePos = 0;
        // Position and stack are reset each round so every opcode starts from the same empty
        // stack.
        in.cog.stackCount = 0;
        drevCogInterp_Execute(&in.cog);
        ASSERT_EQ(in.cog.stackCount, 1u) << op;
        EXPECT_EQ(in.cog.stack[0].intValue, 1) << op;
    }
    // The loop's record copy and code array are local to it, so the cog is pointed back at the
    // compiled script before they go out of scope.
    in.cog.script = &c.script;
}

TEST_F(CogInterp, FetchPastTheEndReadsReturn)
{
    Compiled c;
    CompileStartup(c, "x = 1;");
    Instance in(&c.script);
    // At the last position the fetch gives RET without moving codePos; at 0 it gives the first
    // word and moves on by one.
    in.cog.codePos = c.script.codeLength - 1;
    EXPECT_EQ(drevCogInterp_FetchWord(&in.cog), (uint32_t)DREVCOG_OP_RET);
    EXPECT_EQ(in.cog.codePos, c.script.codeLength - 1);
    in.cog.codePos = 0;
    EXPECT_EQ(drevCogInterp_FetchWord(&in.cog), c.script.code[0]);
    EXPECT_EQ(in.cog.codePos, 1u);
}

TEST_F(CogInterp, PopConversions)
{
    Compiled c;
    CompileStartup(c, "s = \"text\"; v = '1 2 3'; n = 4;");
    Instance in(&c.script);
    // Running startup first gives s, v and n their values, so the references pushed below have
    // something to resolve to.
    in.Send(3);
    drevCogRec* cog = &in.cog;
    // Pushes a reference to the named symbol rather than its value, so each pop below shows
    // whether and how it resolves references.
    auto ref = [&](const char* name) {
        drevCogValue v{};
        v.type = DREVCOG_VALUE_SYMBOL;
        v.symbolId = c.Id(name);
        drevCogInterp_PushValue(cog, &v);
    };

    struct IntCase {
        float flex;
        int32_t expected;
    };
    // Flex to int floors (2.7 to 2, -0.5 to -1), clamps to the int32 range (3e10 gives INT32_MAX)
    // and turns NaN into 0.
    for (IntCase ic : {IntCase{2.7f, 2}, {-0.5f, -1}, {-2.0f, -2}, {0.999f, 0}, {3e10f, INT32_MAX}, {-3e10f, INT32_MIN},
                       {NAN, 0}}) {
        drevCogInterp_PushFlex(cog, ic.flex);
        EXPECT_EQ(drevCogInterp_PopInt(cog), ic.expected) << ic.flex;
    }
    ref("n");
    EXPECT_EQ(drevCogInterp_PopInt(cog), 4);
    ref("n");
    EXPECT_FLOAT_EQ(drevCogInterp_PopFlex(cog), 4.0f);
    ref("s");
    // A string read as an int gives -1 and a vector read as a flex gives 0; an int read as a
    // string gives null.
    EXPECT_EQ(drevCogInterp_PopInt(cog), -1);
    ref("v");
    EXPECT_FLOAT_EQ(drevCogInterp_PopFlex(cog), 0.0f);
    ref("s");
    EXPECT_STREQ(drevCogInterp_PopString(cog), "text");
    drevCogInterp_PushInt(cog, 1);
    EXPECT_EQ(drevCogInterp_PopString(cog), nullptr);
    float out[3] = {9, 9, 9};
    ref("v");
    EXPECT_EQ(drevCogInterp_PopVector(cog, out), 1);
    EXPECT_FLOAT_EQ(out[2], 3.0f);
    drevCogInterp_PushInt(cog, 1);
    // A failed vector pop returns 0 and still zeroes the output, overwriting the 9s.
    EXPECT_EQ(drevCogInterp_PopVector(cog, out), 0);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    ref("n");
    EXPECT_EQ(drevCogInterp_PopSymbolId(cog), c.Id("n"));
    ref("n");
    EXPECT_EQ(drevCogInterp_PopAddress(cog), &cog->symbolTable->symbols[c.Id("n")].value);
    drevCogValue raw{};
    ref("n");
    // PopRaw keeps the reference as it stands, while PopValue resolves it to the symbol's int.
    EXPECT_EQ(drevCogInterp_PopRaw(cog, &raw), 1);
    EXPECT_EQ(raw.type, DREVCOG_VALUE_SYMBOL);
    ref("n");
    EXPECT_EQ(drevCogInterp_PopValue(cog, &raw), 1);
    EXPECT_EQ(raw.type, DREVCOG_VALUE_INT);

    // An empty stack gives each pop's failure value.
    ASSERT_EQ(cog->stackCount, 0u);
    EXPECT_EQ(drevCogInterp_PopInt(cog), -1);
    EXPECT_EQ(drevCogInterp_PopFlex(cog), 0.0f);
    EXPECT_EQ(drevCogInterp_PopVector(cog, out), 0);
    EXPECT_EQ(drevCogInterp_PopString(cog), nullptr);
    EXPECT_EQ(drevCogInterp_PopRaw(cog, &raw), 0);
    EXPECT_EQ(drevCogInterp_PopValue(cog, &raw), 0);
    EXPECT_EQ(drevCogInterp_PopSymbolId(cog), 0u);
    EXPECT_EQ(drevCogInterp_PopCog(cog), nullptr);
    EXPECT_EQ(drevCogInterp_PopThing(cog), nullptr);
    EXPECT_EQ(drevCogInterp_PopSector(cog), nullptr);
    EXPECT_EQ(drevCogInterp_PopTemplate(cog), nullptr);
    EXPECT_EQ(drevCogInterp_PopMaterial(cog), nullptr);
}

// The stack holds 64 entries, and a push returns the new count. The 65th push returns 64 and
// shifts every entry down one, so the bottom 0 is lost: stack[0] becomes 1 and stack[63] is the
// new 64.
TEST_F(CogInterp, TheSixtyFifthPushDropsTheBottom)
{
    Compiled c;
    CompileStartup(c, "x = 1;");
    Instance in(&c.script);
    for (int i = 0; i < 64; i++)
        EXPECT_EQ(drevCogInterp_PushInt(&in.cog, i), i + 1);
    EXPECT_EQ(drevCogInterp_PushInt(&in.cog, 64), 64);
    EXPECT_EQ(in.cog.stack[0].intValue, 1);
    EXPECT_EQ(in.cog.stack[63].intValue, 64);
    // Pushing a stack entry onto a full stack copies it before the move.
    drevCogInterp_PushValue(&in.cog, &in.cog.stack[0]);
    EXPECT_EQ(in.cog.stack[63].intValue, 1);
    EXPECT_EQ(in.cog.stack[0].intValue, 2);
    drevCogInterp_ClearStack(&in.cog);
    EXPECT_EQ(in.cog.stackCount, 0u);
}

TEST_F(CogInterp, ExpressionStatementsFillTheStackWithoutHarm)
{
    Compiled c;
    // Each "x;" leaves its value on the stack. A hundred runs push well past 64, yet the overflow
    // rule keeps the stack bounded and the loop ends normally.
    CompileStartup(c, "for (x = 0; x < 100; x = x + 1) x;");
    Instance in(&c.script);
    in.Send(3);
    EXPECT_LE(in.cog.stackCount, 64u);
    EXPECT_GE(in.cog.stackCount, 60u);
    EXPECT_FLOAT_EQ(in.Flex("x"), 100.0f);
}

TEST_F(CogInterp, RecordPopsCheckTheirRange)
{
    Compiled c;
    CompileStartup(c, "x = 1;");
    Instance in(&c.script);
    drevCogRec cogs[2]{};
    drevCogRec staticCogs[1]{};
    current.aCogs = cogs;
    current.numCogs = 2;
    staticWorld.aCogs = staticCogs;
    staticWorld.numCogs = 1;
    drevThingRec things[3]{};
    things[0].type = DREVTHING_ACTOR;
    things[2].type = DREVTHING_PLAYER;
    current.aThings = things;
    current.numThings = 3;
    // With lastThing set to 1, thing 2 is out of range despite its player type; thing 1 is in
    // range but has type 0.
    current.lastThing = 1;
    drevThingRec templates[2]{};
    current.aTemplates = templates;
    current.numTemplates = 2;
    drevSectorRec sectors[2]{};
    current.aSectors = sectors;
    current.numSectors = 2;

    // Pushes i as an int and pops it back through the given record pop.
    auto pop = [&](auto popFn, int32_t i) {
        drevCogInterp_PushInt(&in.cog, i);
        return popFn(&in.cog);
    };
    EXPECT_EQ(pop(drevCogInterp_PopCog, 1), &cogs[1]);
    EXPECT_EQ(pop(drevCogInterp_PopCog, 2), nullptr);
    EXPECT_EQ(pop(drevCogInterp_PopCog, -1), nullptr);
    // Ids from 0x8000 select the static world: 0x8000 is its only cog and 0x8001 lies past it.
    EXPECT_EQ(pop(drevCogInterp_PopCog, 0x8000), &staticCogs[0]);
    EXPECT_EQ(pop(drevCogInterp_PopCog, 0x8001), nullptr);
    // A flex id goes through the same flooring, so 1.9 picks cog 1.
    drevCogInterp_PushFlex(&in.cog, 1.9f);
    EXPECT_EQ(drevCogInterp_PopCog(&in.cog), &cogs[1]);
    EXPECT_EQ(pop(drevCogInterp_PopThing, 0), &things[0]);
    EXPECT_EQ(pop(drevCogInterp_PopThing, 1), nullptr); // free slot
    EXPECT_EQ(pop(drevCogInterp_PopThing, 2), nullptr); // past the highest used index
    // Template 0 is refused even though two templates exist; only index 1 resolves.
    EXPECT_EQ(pop(drevCogInterp_PopTemplate, 0), nullptr);
    EXPECT_EQ(pop(drevCogInterp_PopTemplate, 1), &templates[1]);
    EXPECT_EQ(pop(drevCogInterp_PopTemplate, 2), nullptr);
    drevCogInterp_PushInt(&in.cog, 1);
    EXPECT_EQ(drevCogInterp_PopSector(&in.cog), &sectors[1]);
    drevCogInterp_PushInt(&in.cog, 0x8001); // sectors are never searched in the static world
    EXPECT_EQ(drevCogInterp_PopSector(&in.cog), nullptr);
    // With no current world set, even thing 0 resolves to null.
    drevMain_pCurrentWorld = nullptr;
    drevCogInterp_PushInt(&in.cog, 0);
    EXPECT_EQ(drevCogInterp_PopThing(&in.cog), nullptr);
}

TEST_F(CogInterp, CallsNestFourDeepAndTheFifthIsSkipped)
{
    Compiled c;
    // The calls go startup, f1, f2, f3, f4: four deep. f4's call to f5 is skipped, so d5 keeps its
    // declared 0, while f4 carries on to "after = 1" and every frame unwinds back to "done = 1".
    Compile(c,
            "startup: call f1; done = 1; return;\n"
            "f1: d1 = 1; call f2; return;\n"
            "f2: d2 = 1; call f3; return;\n"
            "f3: d3 = 1; call f4; return;\n"
            "f4: d4 = 1; call f5; after = 1; return;\n"
            "f5: d5 = 1; return;\n",
            "message startup\nint d5=0 local\n");
    ASSERT_TRUE(c.ok) << c.log;
    Instance in(&c.script);
    in.Send(3);
    EXPECT_EQ(in.Int("d1"), 1);
    EXPECT_EQ(in.Int("d4"), 1);
    EXPECT_EQ(in.Int("after"), 1);
    EXPECT_EQ(in.Int("done"), 1);
    EXPECT_EQ(in.Int("d5"), 0);
    EXPECT_EQ(in.cog.callDepth, 0u);
    EXPECT_EQ(in.cog.runState, DREVCOG_STOPPED);
}

TEST_F(CogInterp, AJumpToALabelNeverPlacedEndsTheHandler)
{
    Compiled c;
    // Traced: x = 1; the call to sub sets x = 2, and sub's goto to the unplaced label ends only
    // the call, so the handler goes on with x = 3; its own goto then ends the handler, so x = 4 is
    // never reached.
    CompileStartup(c, "x = 1; call sub; x = 3; goto nowhere; x = 4; return; sub: x = 2; goto nowhere; x = 5;");
    Instance in(&c.script);
    in.Send(3);
    EXPECT_EQ(in.Int("x"), 3);
    EXPECT_EQ(in.cog.runState, DREVCOG_STOPPED);
}

// Element i of an array is the symbol i places after its base, inside the
// base's own table only.
TEST_F(CogInterp, IndexingStaysInsideTheBaseTable)
{
    Compiled c;
    CompileStartup(c,
                   "a0[1] = 5; r1 = a0[1]; a0[k] = 9; rk = a0[k]; far = a0[100]; a0[100] = 3; g = global0[2];"
                   "global0[2] = 7;",
                   "int a0=0 local\nint a1=0 local\nint k=0 local\n");
    // k reaches id 256: the first symbol of the global table.
    Instance in(&c.script);
    uint32_t a0 = c.Id("a0");
    // k is set to the distance from a0 to DREVCOG_GLOBAL_ID_BASE, so a0[k] names the first global
    // id.
    in.cog.symbolTable->symbols[c.Id("k")].value.intValue = (int32_t)(DREVCOG_GLOBAL_ID_BASE - a0);
    drevCogSymbol* activate = &drevCog_pSymbolTable->symbols[0];
    // Global symbol 0 starts at 1, so finding 1 there after the run shows that a0[k] = 9 changed
    // nothing.
    ASSERT_EQ(activate->value.intValue, 1);
    // global2 is given 1.5 so that g = global0[2] shows that indexing a global base reads two
    // places on inside the global table.
    drevCogParse_FindSymbol(drevCog_pSymbolTable, "global2")->value.flex = 1.5f;
    in.Send(3);
    EXPECT_EQ(in.Int("a1"), 5);
    EXPECT_EQ(in.Int("r1"), 5);
    EXPECT_EQ(in.Int("rk"), 0);             // read across into the global table: 0
    EXPECT_EQ(activate->value.intValue, 1); // and the write is ignored
    EXPECT_EQ(in.Int("far"), 0);            // past the script's own symbols
    EXPECT_FLOAT_EQ(in.Flex("g"), 1.5f);    // global arrays index the global table
    // The write through global0[2] stores an int 7 into global2, replacing its flex.
    EXPECT_EQ(drevCogParse_FindSymbol(drevCog_pSymbolTable, "global2")->value.intValue, 7);
}

TEST_F(CogInterp, AGlobalNeverKeepsAScriptsText)
{
    Compiled c;
    CompileStartup(c, "global3 = \"gone with the world\"; x = global3;");
    Instance in(&c.script);
    drevCogSymbol* g3 = drevCogParse_FindSymbol(drevCog_pSymbolTable, "global3");
    in.Send(3);
    // After the string assignment global3 still holds a flex, and reading it back gives 0.
    EXPECT_EQ(g3->value.type, DREVCOG_VALUE_FLEX);
    EXPECT_FLOAT_EQ(in.Flex("x"), 0.0f);
}

TEST_F(CogInterp, AssigningToAGlobalNameChangesItForEveryCog)
{
    Compiled c;
    CompileStartup(c, "global4 = 5; x = global4;");
    Compiled d;
    CompileStartup(d, "x = global4;");
    Instance a(&c.script), b(&d.script);
    a.Send(3);
    b.Send(3);
    // Instance b, running another script, reads the 5 that a stored, since both resolve global4 in
    // the one global table.
    EXPECT_EQ(b.Int("x"), 5);
}

TEST_F(CogInterp, VerbsOnlyRunFromVerbSymbols)
{
    Compiled c;
    // "x()" names an int, so it runs nothing; only note(x) reaches a verb and logs "3". "y = note"
    // stores a verb-typed value, and "-note" gives 0.
    CompileStartup(c, "x = 3; x(); note(x); y = note; z = -note;");
    Instance in(&c.script);
    in.Send(3);
    EXPECT_EQ(verbLog, std::vector<std::string>{"3"});
    EXPECT_EQ(in.Value("y").type, DREVCOG_VALUE_VERB);
    EXPECT_FLOAT_EQ(in.Flex("z"), 0.0f);
}

TEST_F(CogInterp, TraceFileFramesEachRun)
{
    Compiled c;
    CompileStartup(c, "x = 1;");
    Instance in(&c.script, "door.cog");
    std::string written;
    // The write hook treats the file handle as a std::string and appends to it, so the trace lands
    // in memory.
    hooks.fileWrite = [](stdFile_t file, const void* buffer, size_t size) -> size_t {
        ((std::string*)file)->append((const char*)buffer, size);
        return size;
    };
    // Starts the core again with the changed hooks, so the trace writes go through the new
    // fileWrite.
    stdCore_Startup(&hooks);
    drevCogInterp_traceFile = (stdFile_t)&written;
    in.Send(3);
    // The trace file is reset to 0 right after the run, so later runs write no trace.
    drevCogInterp_traceFile = 0;
    // A run is framed by a "Begin:" line naming the cog's file and the message, and an indented
    // "End:" line.
    EXPECT_EQ(written, "Begin: door.cog (msg=startup)\n  End: door.cog\n");
    EXPECT_STREQ(drevCogInterp_MessageName(16), "load");
    EXPECT_STREQ(drevCogInterp_MessageName(44), "playeraction");
    // Ids 45 and -1 both give the same "***MISSING***" text rather than a name.
    EXPECT_STREQ(drevCogInterp_MessageName(45), "***MISSING***");
    EXPECT_STREQ(drevCogInterp_MessageName(-1), "***MISSING***");
}

} // namespace
