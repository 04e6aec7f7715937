// Golden bytecode of the compiler: every statement form and operator, jumps
// in both directions, handler positions, precedence and associativity.
#include "cogTestUtil.h"

#include "Cog/drevCogBytecode.h"
#include "genCog.h"

using namespace cogtest;

namespace {

// CogCode uses CogTest's setup unchanged.
class CogCode : public CogTest {};

TEST_F(CogCode, HandlerScriptCompilesToTenWords)
{
    Compiled c;
    Compile(c, "startup: n = n + 1; return;\nend\n", "message startup\nint n local\n");
    ASSERT_EQ(c.ok, 1) << c.log;
    // Ten words: three two-word pushes, the add, the assign, the written return, and the return
    // the compiler appends after the last handler.
    EXPECT_EQ(c.Code(), (std::vector<uint32_t>{3, 1, 3, 1, 1, 1, 8, 6, 29, 29}));
    // Symbols are numbered in the order the symbols block declares them, starting at 0.
    EXPECT_EQ(c.Id("startup"), 0u);
    EXPECT_EQ(c.Id("n"), 1u);
    ASSERT_EQ(c.script.numHandlers, 1u);
    EXPECT_EQ(c.script.handlers[0].messageId, 3);
    // The label starts the code block, so the handler begins at position 0.
    EXPECT_EQ(c.script.handlers[0].codePos, 0);
}

// Pairs a code body with its expected disassembly text.
struct GoldenCase {
    const char* body;
    const char* disasm;
};

// One row per statement form, operator and jump shape: the body (followed by
// "end") and its disassembly.
const GoldenCase kGolden[] = {
    {"x = 2.5;", "0: pushsym x\n2: pushflex 2.5\n4: assign\n5: ret\n"},
    {"x = 1 + 2 * 3;",
     "0: pushsym x\n2: pushint 1\n4: pushint 2\n6: pushint 3\n8: mul\n9: add\n10: assign\n11: ret\n"},
    {"x = -y * 2;", "0: pushsym x\n2: pushsym y\n4: neg\n5: pushint 2\n7: mul\n8: assign\n9: ret\n"},
    {"x = !a == b;", "0: pushsym x\n2: pushsym a\n4: not\n5: pushsym b\n7: eq\n8: assign\n9: ret\n"},
    {"x = - - y;", "0: pushsym x\n2: pushsym y\n4: neg\n5: neg\n6: assign\n7: ret\n"},
    {"a = b = 3;", "0: pushsym a\n2: pushsym b\n4: pushint 3\n6: assign\n7: assign\n8: ret\n"},
    {"x = a - b - c;", "0: pushsym x\n2: pushsym a\n4: pushsym b\n6: sub\n7: pushsym c\n9: sub\n10: assign\n11: ret\n"},
    {"x = a / (b / c);",
     "0: pushsym x\n2: pushsym a\n4: pushsym b\n6: pushsym c\n8: div\n9: div\n10: assign\n11: ret\n"},
    {"f(a, 1);", "0: pushsym a\n2: pushint 1\n4: pushsym f\n6: callv\n7: ret\n"},
    {"print();", "0: pushsym print\n2: callv\n3: ret\n"},
    {"f(a, b, c);", "0: pushsym a\n2: pushsym b\n4: pushsym c\n6: pushsym f\n8: callv\n9: ret\n"},
    {"x = a[2];", "0: pushsym x\n2: pushsym a\n4: pushint 2\n6: index\n7: assign\n8: ret\n"},
    {"a[i + 1] = f(2)[3];",
     "0: pushsym a\n2: pushsym i\n4: pushint 1\n6: add\n7: index\n8: pushint 2\n10: pushsym f\n12: callv\n"
     "13: pushint 3\n15: index\n16: assign\n17: ret\n"},
    {"v = '1 2 3';", "0: pushsym v\n2: pushvec (1 2 3)\n6: assign\n7: ret\n"},
    {"print(\"hi there\");", "0: pushsym \"hi there\"\n2: pushsym print\n4: callv\n5: ret\n"},
    {"; { } x = 1; {;;}", "0: pushsym x\n2: pushint 1\n4: assign\n5: ret\n"},
    {"a, b;", "0: pushsym a\n2: pushsym b\n4: ret\n"},
    {"f() = 3;", "0: pushsym f\n2: callv\n3: pushint 3\n5: assign\n6: ret\n"},
    {"global3 = 5;", "0: pushsym global3\n2: pushint 5\n4: assign\n5: ret\n"},
    {"x = f() && g();",
     "0: pushsym x\n2: pushsym f\n4: callv\n5: pushsym g\n7: callv\n8: and\n9: assign\n10: ret\n"},
    {"if (a) b = 1; c = 2;",
     "0: pushsym a\n2: jz 9\n4: pushsym b\n6: pushint 1\n8: assign\n9: pushsym c\n11: pushint 2\n13: assign\n"
     "14: ret\n"},
    {"if (a) b = 1; else b = 2;",
     "0: pushsym a\n2: jz 11\n4: pushsym b\n6: pushint 1\n8: assign\n9: jmp 16\n11: pushsym b\n13: pushint 2\n"
     "15: assign\n16: ret\n"},
    {"if (a) if (b) x = 1; else x = 2;",
     "0: pushsym a\n2: jz 20\n4: pushsym b\n6: jz 15\n8: pushsym x\n10: pushint 1\n12: assign\n13: jmp 20\n"
     "15: pushsym x\n17: pushint 2\n19: assign\n20: ret\n"},
    {"while (a) b = 1;",
     "0: pushsym a\n2: jz 11\n4: pushsym b\n6: pushint 1\n8: assign\n9: jmp 0\n11: ret\n"},
    {"do b = 1; while (a);", "0: pushsym b\n2: pushint 1\n4: assign\n5: pushsym a\n7: jnz 0\n9: ret\n"},
    {"for (i = 0; i < 3; i = i + 1) f();",
     "0: pushsym i\n2: pushint 0\n4: assign\n5: pushsym i\n7: pushint 3\n9: lt\n10: jz 25\n12: pushsym f\n"
     "14: callv\n15: pushsym i\n17: pushsym i\n19: pushint 1\n21: add\n22: assign\n23: jmp 5\n25: ret\n"},
    {"for (;;i = i + 1) f();",
     "0: jz 15\n2: pushsym f\n4: callv\n5: pushsym i\n7: pushsym i\n9: pushint 1\n11: add\n12: assign\n"
     "13: jmp 0\n15: ret\n"},
    {"goto done; top: x = 1; goto top; done: return;",
     "0: jmp 9\n2: pushsym x\n4: pushint 1\n6: assign\n7: jmp 2\n9: ret\n10: ret\n"},
    {"call sub; return; sub: x = 1; stop;",
     "0: call 3\n2: ret\n3: pushsym x\n5: pushint 1\n7: assign\n8: ret\n9: ret\n"},
    {"goto nowhere;", "0: jmp none\n2: ret\n"},
    {"a: b: x = 1;", "0: pushsym x\n2: pushint 1\n4: assign\n5: ret\n"},
};

TEST_F(CogCode, GoldenDisassembly)
{
    for (const GoldenCase& g : kGolden) {
        Compiled c;
        // Each row compiles on its own with "end" appended. Every disassembly ends with the
        // appended ret, which is why bodies that end in return or stop show two.
        Compile(c, std::string(g.body) + "\nend\n");
        ASSERT_EQ(c.ok, 1) << g.body << "\n" << c.log;
        EXPECT_EQ(c.Disasm(), g.disasm) << g.body;
        // The jump check passes for every row, including the unresolved "jmp none" from the goto
        // to an undeclared label.
        EXPECT_EQ(drevCogDisasm_CheckJumps(c.script.code, c.script.codeLength), 1) << g.body;
    }
}

TEST_F(CogCode, EveryTwoOperandOperator)
{
    const struct {
        const char* op;
        const char* name;
    } ops[] = {{"+", "add"}, {"-", "sub"}, {"*", "mul"}, {"/", "div"}, {"%", "mod"}, {">", "gt"}, {"<", "lt"},
               {"==", "eq"}, {"<=", "le"}, {">=", "ge"}, {"&&", "and"}, {"||", "or"}, {"!=", "ne"}, {"&", "band"},
               {"|", "bor"}, {"^", "bxor"}};
    for (auto o : ops) {
        Compiled c;
        // Each operator compiles to a single one-word instruction at position 6, so the assign
        // always lands at 7.
        Compile(c, std::string("x = a ") + o.op + " b;\nend\n");
        ASSERT_EQ(c.ok, 1) << o.op << c.log;
        EXPECT_EQ(c.Disasm(), std::string("0: pushsym x\n2: pushsym a\n4: pushsym b\n6: ") + o.name +
                                  "\n7: assign\n8: ret\n")
            << o.op;
    }
}

// The operators from loosest to tightest: written without parentheses, the
// expression evaluates in the order of its reverse Polish form.
TEST_F(CogCode, PrecedenceLadder)
{
    Compiled c;
    Compile(c, "x = a || b && c | d ^ e & f == g < h + i * -j;\nend\n");
    ASSERT_EQ(c.ok, 1) << c.log;
    std::string want;
    uint32_t pos = 0;
    // The eleven operands are pushed first, at even positions 0 to 20, so j sits at 20.
    for (const char* name : {"x", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}) {
        want += std::to_string(pos) + ": pushsym " + name + "\n";
        pos += 2;
    }
    // The operators follow from position 22, tightest first: neg at 22, mul at 23, and so on up to
    // ret at 33.
    for (const char* op : {"neg", "mul", "add", "lt", "eq", "band", "bxor", "bor", "and", "or", "assign", "ret"})
        want += std::to_string(pos++) + ": " + op + "\n";
    EXPECT_EQ(c.Disasm(), want);
}

TEST_F(CogCode, LeftAssociativeAtEveryLevel)
{
    const struct {
        const char* ops[2];
        const char* names[2];
    } pairs[] = {{{"||", "||"}, {"or", "or"}},   {{"&&", "&&"}, {"and", "and"}}, {{"|", "|"}, {"bor", "bor"}},
                 {{"^", "^"}, {"bxor", "bxor"}}, {{"&", "&"}, {"band", "band"}}, {{"==", "!="}, {"eq", "ne"}},
                 {{"<", ">="}, {"lt", "ge"}},    {{"-", "+"}, {"sub", "add"}},   {{"/", "%"}, {"div", "mod"}}};
    for (auto p : pairs) {
        Compiled c;
        // Both operators come from the same level. Left association shows as the first operator
        // being emitted before c is pushed; for example, "a - b + c" puts sub at 6, pushsym c at 7
        // and add at 9.
        Compile(c, std::string("x = a ") + p.ops[0] + " b " + p.ops[1] + " c;\nend\n");
        ASSERT_EQ(c.ok, 1) << p.ops[0] << c.log;
        EXPECT_EQ(c.Disasm(), std::string("0: pushsym x\n2: pushsym a\n4: pushsym b\n6: ") + p.names[0] +
                                  "\n7: pushsym c\n9: " + p.names[1] + "\n10: assign\n11: ret\n")
            << p.ops[0] << p.ops[1];
    }
}

TEST_F(CogCode, HandlersTakeTheirLabelPositions)
{
    Compiled c;
    // Handlers are listed in the order their messages are declared, not the order of their labels.
    Compile(c, "x = 1; startup: x = 2; activated: return;\nend\n",
            "message startup\nmessage activated\nmessage touched\n");
    ASSERT_EQ(c.ok, 1) << c.log;
    ASSERT_EQ(c.script.numHandlers, 3u);
    EXPECT_EQ(c.script.handlers[0].messageId, 3);
    // "x = 1;" takes five words, so startup begins at 5; "x = 2;" takes five more, so activated
    // begins at 10.
    EXPECT_EQ(c.script.handlers[0].codePos, 5);
    EXPECT_EQ(c.script.handlers[1].messageId, 1);
    EXPECT_EQ(c.script.handlers[1].codePos, 10);
    EXPECT_EQ(c.script.handlers[2].messageId, 14);
    EXPECT_EQ(c.script.handlers[2].codePos, -1); // never placed
    // Twelve words: the ten of the two assignments, the written return and the appended ret.
    EXPECT_EQ(c.script.codeLength, 12u);
}

TEST_F(CogCode, VectorAndFloatOperandsAreRawBits)
{
    Compiled c;
    Compile(c, "v = '-1.5 0 2e1'; x = .25;\nend\n");
    ASSERT_EQ(c.ok, 1) << c.log;
    std::vector<uint32_t> code = c.Code();
    // 13 words: pushsym v (2), pushvec (4), assign (1), pushsym x (2), pushflex (2), assign (1)
    // and ret (1).
    ASSERT_EQ(code.size(), 13u);
    // The words at 2 and 9 are the instruction words of the vector push and the flex push; their
    // operands follow them.
    EXPECT_EQ(code[2], 7u);
    // Operands are stored as IEEE-754 single-precision bits: -1.5 is 0xbfc00000, 0 is 0, 20
    // (written 2e1) is 0x41a00000, and .25 is 0x3e800000.
    EXPECT_EQ(code[3], 0xbfc00000u);
    EXPECT_EQ(code[4], 0u);
    EXPECT_EQ(code[5], 0x41a00000u);
    EXPECT_EQ(code[9], 2u);
    EXPECT_EQ(code[10], 0x3e800000u);
}

// Label numbers and the label table start afresh for every script.
TEST_F(CogCode, SecondCompilationStartsAfresh)
{
    const char* body = "top: if (a) goto top; else x = 1;\nend\n";
    Compiled first, second;
    Compile(first, body);
    Compile(second, body);
    ASSERT_EQ(first.ok, 1);
    ASSERT_EQ(second.ok, 1);
    EXPECT_EQ(first.Code(), second.Code());
    EXPECT_EQ(first.Sym("top")->label, second.Sym("top")->label);
    // The first label of each compilation is numbered 1, which shows the label counter starts over
    // for every script.
    EXPECT_EQ(first.Sym("top")->label, 1u);
}

// The generator's scripts compile (except the one written to fail), their
// jumps land on instructions, and the large body is deterministic.
TEST_F(CogCode, GeneratedScriptsCompile)
{
    for (const auto& s : genCog_SampleScripts()) {
        Compiled c;
        CompileFile(c, s.second, s.first.c_str());
        // errors.cog is the one sample expected to fail; every other sample must compile, and its
        // jumps must land on instructions.
        EXPECT_EQ(c.ok, s.first == "errors.cog" ? 0 : 1) << s.first << c.log;
        if (c.ok) {
            EXPECT_EQ(drevCogDisasm_CheckJumps(c.script.code, c.script.codeLength), 1) << s.first;
        }
    }
    Compiled a, b;
    CompileFile(a, genCog_LargeScript(2000, 5));
    CompileFile(b, genCog_LargeScript(2000, 5));
    ASSERT_EQ(a.ok, 1) << a.log;
    // Generating and compiling the same large script twice must give identical code.
    EXPECT_EQ(a.Code(), b.Code());
    EXPECT_EQ(drevCogDisasm_CheckJumps(a.script.code, a.script.codeLength), 1);
    EXPECT_EQ(a.script.numHandlers, 3u);
    EXPECT_EQ(a.script.handlers[0].codePos, 0);
    EXPECT_GT(a.script.handlers[1].codePos, 0);
    // The large script has three handlers: the first starts the code, and the last two share one
    // position, so two message labels stand at the same place.
    EXPECT_EQ(a.script.handlers[1].codePos, a.script.handlers[2].codePos);
}

} // namespace
