// Compile errors with their exact texts and lines, the parser's stack limit,
// symbol tables, and the faults the compiler guards against.
#include "cogTestUtil.h"

#include "Cog/drevCogGrammar.h"

using namespace cogtest;

namespace {

class CogErrors : public CogTest {};

TEST_F(CogErrors, SyntaxErrorTable)
{
    const struct {
        const char* body;
        int line;
    } cases[] = {
        {"end\n", 1},                            // no statement at all
        {"\n\nend\n", 3},
        {"x = 1;\nbreak;\nend\n", 2},
        {"continue;\nend\n", 1},
        {"return x;\nend\n", 1},
        {"x = ~y;\nend\n", 1},
        {"a.b;\nend\n", 1},
        {"for (;;) f();\nend\n", 1},
        {"x = 1;\nlabel:\nend\n", 3},            // a label with no statement after it
        {"a + b = 3;\nend\n", 1},
        {"x = (1;\nend\n", 1},
        {"if a) x;\nend\n", 1},
        {"x = 1\ny = 2;\nend\n", 2},
        {"{ x = 1;", 1},                         // the end of the file inside a block
        {"{ x = 1;\n\n", 3},
        {"x = \"abc\ndef\" +;\nend\n", 1},       // line ends inside strings do not count
        {"if (a) x = 1; else else x = 2;\nend\n", 1},
        {"do x = 1; while (a)\nend\n", 2},
        {"goto 5;\nend\n", 1},
        {"x = 1;\n}\nend\n", 2},
        {"f(a,);\nend\n", 1},
        {"x[];\nend\n", 1},
        {"x = 1;\n\n  @ $ ;; 3 4;\nend\n", 3},
    };
    for (auto t : cases) {
        Compiled c;
        Compile(c, t.body);
        EXPECT_EQ(c.ok, 0) << t.body;
        EXPECT_EQ(c.log, "PARSER syntax error: line " + std::to_string(t.line) + ".\n") << t.body;
    }
}

// The parser holds at most 300 states: parentheses nest 295 deep inside an
// assignment; the 296th trips on its closing parenthesis, the 297th already
// on the number inside.
TEST_F(CogErrors, StackOverflowAtTheLimit)
{
    const struct {
        int depth;
        const char* log;
    } cases[] = {
        {295, ""},
        {296, "PARSER yacc stack overflow: line 2.\n"},
        {297, "PARSER yacc stack overflow: line 1.\n"},
        {400, "PARSER yacc stack overflow: line 1.\n"},
    };
    for (auto t : cases) {
        Compiled c;
        Compile(c, "x = " + std::string(t.depth, '(') + "1\n" + std::string(t.depth, ')') + ";\nend\n");
        EXPECT_EQ(c.ok, t.log[0] ? 0 : 1) << t.depth;
        EXPECT_EQ(c.log, t.log) << t.depth;
    }
    // blocks: each "{" holds one state; 297 of them still take "x;"
    for (int depth : {297, 298}) {
        Compiled c;
        Compile(c, std::string(depth, '{') + "\nx;\n" + std::string(depth, '}') + "\nend\n");
        EXPECT_EQ(c.ok, depth == 297 ? 1 : 0) << depth;
        if (depth == 298) {
            EXPECT_EQ(c.log, "PARSER yacc stack overflow: line 2.\n");
        }
    }
    // a syntax error at the limit is still a syntax error
    Compiled e;
    Compile(e, "x = " + std::string(297, '(') + ";\nend\n");
    EXPECT_EQ(e.log, "PARSER syntax error: line 1.\n");
}

// Right-recursive and unary chains count one state per token.
TEST_F(CogErrors, StackDepthOfChains)
{
    const struct {
        std::string body;
        int ok;
    } cases[] = {
        {"x = " + std::string(296, '-') + "1;\nend\n", 1},
        {"x = " + std::string(297, '-') + "1;\nend\n", 0},
        {"if (a) x = 1; else if (b) x = 2; else x = 3;\nend\n", 1},
    };
    for (const auto& t : cases) {
        Compiled c;
        Compile(c, t.body);
        EXPECT_EQ(c.ok, t.ok) << t.body.substr(0, 12) << c.log;
    }
    std::string assigns;
    for (int i = 0; i < 150; i++)
        assigns += "a = ";
    Compiled a, b;
    Compile(a, assigns.substr(4) + "1;\nend\n"); // 149 assignments: 299 symbols at "1"
    Compile(b, assigns + "1;\nend\n");
    EXPECT_EQ(a.ok, 1) << a.log;
    EXPECT_EQ(b.log, "PARSER yacc stack overflow: line 1.\n");
}

TEST_F(CogErrors, SymbolTableLimits)
{
    drevCogSymbolTable* t = drevCogParse_NewSymbolTable(DREVCOG_SCRIPT_SYMBOLS);
    ASSERT_NE(t, nullptr);
    char name[16];
    for (int i = 0; i < 256; i++) {
        snprintf(name, sizeof(name), "s%d", i);
        drevCogSymbol* s = drevCogParse_AddSymbol(t, name);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->id, (uint32_t)i);
    }
    errorLog.clear();
    EXPECT_EQ(drevCogParse_AddSymbol(t, "extra"), nullptr);
    EXPECT_NE(errorLog.find("No space for COG symbol extra.\n"), std::string::npos) << errorLog;

    // ids from 256 name the global table; ids at or past a table's count nothing
    EXPECT_EQ(drevCogParse_GetSymbol(t, 256), &drevCog_pSymbolTable->symbols[0]);
    EXPECT_EQ(drevCogParse_GetSymbol(t, 255), &t->symbols[255]);
    EXPECT_EQ(drevCogParse_GetSymbol(t, 256 + drevCog_pSymbolTable->count), nullptr);
    EXPECT_EQ(drevCogParse_GetSymbol(t, DREVCOG_NO_SYMBOL), nullptr);
    EXPECT_EQ(drevCogParse_FindSymbol(t, "s7"), &t->symbols[7]);
    EXPECT_EQ(drevCogParse_FindSymbol(t, "startup"), &drevCog_pSymbolTable->symbols[2]);
    EXPECT_EQ(drevCogParse_FindSymbol(t, "nothing"), nullptr);

    // an instance's copy shares names and texts; freeing it leaves them alone
    t->symbols[3].value.type = DREVCOG_VALUE_STRING;
    t->symbols[3].value.text = (char*)hooks.alloc(4);
    strcpy(t->symbols[3].value.text, "abc");
    drevCogSymbolTable* copy = drevCogParse_CopySymbolTable(t);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->count, 256u);
    EXPECT_EQ(copy->capacity, 256u);
    EXPECT_EQ(copy->isCopy, 1u);
    EXPECT_EQ(copy->nameIndex, nullptr);
    drevCogParse_FreeSymbolTable(copy);
    EXPECT_STREQ(t->symbols[7].name, "s7");
    EXPECT_STREQ(t->symbols[3].value.text, "abc");

    drevCogParse_TrimSymbolTable(t);
    EXPECT_EQ(t->nameIndex, nullptr);
    EXPECT_EQ(t->symbols[7].name, nullptr);
    drevCogParse_FreeSymbolTable(t);
}

// The scanner's names beyond 256 symbols are reported and compiled as
// references to no symbol; the compilation goes on.
TEST_F(CogErrors, FullTableInTheBody)
{
    std::string body;
    for (int i = 0; i < 258; i++)
        body += "a" + std::to_string(i) + " = 1;\n";
    Compiled c;
    Compile(c, body + "print(\"late\");\nend\n");
    EXPECT_EQ(c.ok, 1);
    EXPECT_NE(c.log.find("No space for COG symbol a256.\n"), std::string::npos) << c.log;
    EXPECT_NE(c.log.find("No space for COG symbol .\n"), std::string::npos) << c.log;
    EXPECT_EQ(c.script.symbolTable->count, 256u);
    EXPECT_NE(c.Disasm().find("pushsym #4294967295"), std::string::npos);
}

// Mend: more label numbers than the 1024-entry table holds fail the
// compilation with a log line instead of writing past the table.
TEST_F(CogErrors, LabelTableIsBounded)
{
    std::string fits, over;
    for (int i = 0; i < 1000; i++)
        fits += "if (a) ;\n";
    for (int i = 0; i < 1100; i++)
        over += "if (a) ;\n";
    Compiled ok, failed;
    Compile(ok, fits + "end\n");
    Compile(failed, over + "end\n");
    EXPECT_EQ(ok.ok, 1) << ok.log;
    EXPECT_EQ(failed.ok, 0);
    EXPECT_NE(failed.log.find("needs more than 1023 labels"), std::string::npos) << failed.log;
    // while loops take two labels each and jump back across the whole body
    std::string loops;
    for (int i = 0; i < 600; i++)
        loops += "while (a) x = x + 1;\n";
    Compiled l;
    Compile(l, loops + "end\n");
    EXPECT_EQ(l.ok, 0);
}

// Mend: an array step never leaves the base's table.
TEST_F(CogErrors, IndexedIdsStayInTheirTable)
{
    const struct {
        uint32_t base;
        int32_t index;
        uint32_t want;
    } cases[] = {
        {10, 5, 15},
        {250, 5, 255},
        {250, 6, DREVCOG_NO_SYMBOL},   // would be the global table's first symbol
        {255, 1000, DREVCOG_NO_SYMBOL},
        {10, -10, 0},
        {10, -11, DREVCOG_NO_SYMBOL},
        {260, -4, 256},
        {260, -5, DREVCOG_NO_SYMBOL},  // would reach back into the script's table
        {300, 2, 302},
        {0xfffffff0u, 100, DREVCOG_NO_SYMBOL},
    };
    for (auto t : cases) {
        EXPECT_EQ(drevCogParse_OffsetSymbolId(t.base, t.index), t.want) << t.base << " " << t.index;
    }
}

// Mend: names from the script never reach a format string.
TEST_F(CogErrors, ScriptTextIsNeverAFormat)
{
    std::string over;
    for (int i = 0; i < 1100; i++)
        over += "if (a) ;\n";
    Compiled c;
    CompileFile(c, "symbols\nthing %s%n%s\nend\ncode\n" + over + "end\n", "%s%n%x.cog");
    EXPECT_EQ(c.ok, 0);
    EXPECT_NE(c.log.find("%s%n%x.cog"), std::string::npos) << c.log;
}

} // namespace
