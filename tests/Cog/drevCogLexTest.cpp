// The scanner: token forms, numbers, strings and vectors, comments, line
// counting, stray bytes, tokens across read blocks and over the buffer.
#include "cogTestUtil.h"

#include "Cog/drevCogLex.h"

using namespace cogtest;

namespace {

class CogLex : public CogTest {
protected:
    // Scans a whole text and describes each token, "@line" after each.
    std::string Scan(const std::string& text, bool withLines = false)
    {
        // The text is served from the in-memory files map through the file hooks. The scanner then
        // reads from that handle.
        files["lex.txt"] = text;
        stdFile_t h = hooks.fileOpen("lex.txt", "r");
        drevCogLex_Start(h);
        std::string out;
        // The guard caps the scan at 1000 tokens, so a scanner that never yields END or FAILED
        // cannot hang the test.
        for (int guard = 0; guard < 1000; guard++) {
            drevCogLexToken t = drevCogLex_Next();
            if (!out.empty())
                out += " ";
            out += Describe(t);
            if (withLines)
                out += "@" + std::to_string(drevCogLex_GetLine());
            // The final END or FAILED is included in the output before the scan stops.
            if (t.kind == DREVCOG_TOK_END || t.kind == DREVCOG_TOK_FAILED)
                break;
        }
        hooks.fileClose(h);
        return out;
    }

    // Literal kinds get fixed names. The kinds from LE_OP through CONTINUE index the table below,
    // so its order must match those kinds. Any other kind is a single character whose code is the
    // kind.
    static std::string Describe(const drevCogLexToken& t)
    {
        char text[128];
        switch (t.kind) {
        case DREVCOG_TOK_END: return "END";
        case DREVCOG_TOK_FAILED: return "FAILED";
        case DREVCOG_TOK_IDENTIFIER: return "id";
        case DREVCOG_TOK_STRING_LITERAL: return "str";
        case DREVCOG_TOK_CONSTANT_INT: return "int:" + std::to_string(t.intValue);
        case DREVCOG_TOK_CONSTANT_FLOAT: snprintf(text, sizeof(text), "float:%g", (double)t.flexValue); return text;
        case DREVCOG_TOK_VECTOR_LITERAL:
            snprintf(text, sizeof(text), "vec:%g,%g,%g", (double)t.vector[0], (double)t.vector[1],
                     (double)t.vector[2]);
            return text;
        }
        const char* names[] = {"<=", ">=", "==", "!=", "&&", "||", "if", "else", "while", "do", "for", "goto",
                               "call", "return", "break", "continue"};
        if (t.kind >= DREVCOG_TOK_LE_OP && t.kind <= DREVCOG_TOK_CONTINUE)
            return names[t.kind - DREVCOG_TOK_LE_OP];
        return std::string(1, (char)t.kind);
    }
};

TEST_F(CogLex, Tokens)
{
    // A leading zero reads as octal, and the digits 8 and 9 end the value without a token of their
    // own: "08" gives 0 and "0129" gives 10. An unfinished exponent or hex prefix splits off as an
    // identifier: "1e" gives 1 and then "e".
    const struct {
        const char* text;
        const char* tokens;
    } cases[] = {
        {"x = 1.5;", "id = float:1.5 ; END"},
        {"1..2", "float:1 float:0.2 END"},
        {"12abc", "int:12 id END"},
        {"0x1F 0X1f 0xffffffff 010 08 0129 007 0 42", "int:31 int:31 int:-1 int:8 int:0 int:10 int:7 int:0 int:42 END"},
        {"1e3 1.e2 .5e1 2.5 1E+2 3e-1 0123.5", "float:1000 float:100 float:5 float:2.5 float:100 float:0.3 float:123.5 END"},
        {"1e 0x 1e+", "int:1 id int:0 id int:1 id + END"},
        // Constants fit 32 bits, as the hexadecimal ones are read; a larger one fails the script.
        {"4294967295 037777777777 0x00000000ffffffff", "int:-1 int:-1 int:-1 END"},
        {"a 4294967297", "id FAILED"},
        {"040000000000", "FAILED"},
        {"0x100000000", "FAILED"},
        {"<= >= == != && || < > = ! & | ^ ~ . [ ] ( ) { } , : ; % * / + -",
         "<= >= == != && || < > = ! & | ^ ~ . [ ] ( ) { } , : ; % * / + - END"},
        {"if ELSE While DO for GoTo CALL return STOP break continue", "if else while do for goto call return return break continue END"},
        {"a eNd b", "id END"},
        {"iffy do_ _x9 end_", "id id id id END"},
        {"\"a\\\"b\" 'x'", "str vec:0,0,0 END"},
        {"'1 2 3' '1.5 -2' '7' '1,2,3' '  4  5  6  '", "vec:1,2,3 vec:1.5,-2,0 vec:7,0,0 vec:1,0,0 vec:4,5,6 END"},
        {"a \" b", "id id END"},
        {"a ' b", "id id END"},
        {"a @ $ ` ? \\ b", "id id END"},
        {"a\xff\x80\xc3\xa9 b\x7f", "id id END"},
        {"a // x = 1;\n# y\nb", "id id END"},
        {"", "END"},
    };
    for (auto c : cases) {
        EXPECT_EQ(Scan(c.text), c.tokens) << c.text;
    }
}

TEST_F(CogLex, LineCounting)
{
    const struct {
        const char* text;
        const char* tokens;
    } cases[] = {
        {"a\nb\n\nc", "id@1 id@2 id@4 END@4"},
        {"a\r\nb", "id@1 id@3 END@3"},
        {"a // note\r\nb", "id@1 id@2 END@2"}, // the CR belongs to the comment
        {"a \"x\ny\" b\nc", "id@1 str@1 id@1 id@2 END@2"},
        {"'1\n2\n3' a", "vec:1,2,3@1 id@1 END@1"},
        {"a\n\n", "id@1 END@3"},
    };
    for (auto c : cases) {
        EXPECT_EQ(Scan(c.text, true), c.tokens) << c.text;
    }
}

// A string keeps its characters unchanged, escapes included.
TEST_F(CogLex, StringSymbolKeepsText)
{
    Compiled c;
    Compile(c, "print(\"a\\\\n\\\"q\\\"\nline\");\nend\n");
    ASSERT_EQ(c.ok, 1) << c.log;
    const drevCogSymbol& s = c.script.symbolTable->symbols[0];
    // The literal becomes the first, unnamed symbol in the table.
    EXPECT_EQ(s.name, nullptr);
    ASSERT_EQ(s.value.type, DREVCOG_VALUE_STRING);
    EXPECT_STREQ(s.value.text, "a\\\\n\\\"q\\\"\nline");
}

// Undeclared names become local flex variables; keywords and names ignore
// letter case.
TEST_F(CogLex, IdentifiersAndCase)
{
    Compiled c;
    // Speed, SPEED and speed all resolve to the declared flex. The table still holds one symbol,
    // so none of these names, nor Global3, adds another.
    Compile(c, "Speed = 2; SPEED = speed + Global3; WHILE (0) STOP;\nEND\n", "flex speed=1\n");
    ASSERT_EQ(c.ok, 1) << c.log;
    EXPECT_EQ(c.script.symbolTable->count, 1u);
    Compiled d;
    Compile(d, "newname = 1;\nend\n");
    ASSERT_EQ(d.ok, 1);
    const drevCogSymbol* s = d.Sym("newname");
    ASSERT_NE(s, nullptr);
    // A new name is added as a flex with value 0.
    EXPECT_EQ(s->value.type, DREVCOG_VALUE_FLEX);
    EXPECT_EQ(s->value.flex, 0.0f);
}

// The same script read in blocks of any size compiles to the same code,
// including a token that spans the 8192-byte read boundary.
TEST_F(CogLex, TokenAcrossReadBlocks)
{
    std::string head = "symbols\nend\ncode\n";
    std::string body;
    // The filler brings the body near 8180 bytes, so the long name and the string that follow
    // straddle the 8192-byte boundary.
    while (body.size() < 8180)
        body += "x = x + 1;\n";
    body += "verylongname_across_the_block = \"a string that crosses the block boundary\";\nend\n";
    std::string reference;
    // readChunk limits how much each read returns. Every size must produce the disassembly of the
    // first run.
    for (size_t chunk : {0, 1, 7, 8191}) {
        readChunk = chunk;
        Compiled c;
        CompileFile(c, head + body);
        ASSERT_EQ(c.ok, 1) << chunk << c.log;
        ASSERT_NE(c.Sym("verylongname_across_the_block"), nullptr) << chunk;
        if (reference.empty())
            reference = c.Disasm();
        EXPECT_EQ(c.Disasm(), reference) << chunk;
    }
    EXPECT_NE(reference.find("\"a string that crosses the block boundary\""), std::string::npos);
}

// One token larger than the scanner's buffer fails the compilation with a
// log line; a long token that fits compiles.
TEST_F(CogLex, TokenOverTheBufferFails)
{
    const struct {
        std::string body;
        int ok;
    } cases[] = {
        {std::string(16000, 'a') + " = 1;\nend\n", 1},
        {std::string(20000, 'a') + " = 1;\nend\n", 0},
        {"print(\"" + std::string(20000, 's') + "\");\nend\n", 0},
        {"v = '" + std::string(20000, ' ') + "';\nend\n", 0},
        {"x = " + std::string(20000, '1') + ";\nend\n", 0},
        {"// " + std::string(40000, 'c') + "\nx = 1;\nend\n", 1}, // comments are not tokens
        {"x = 1;" + std::string(40000, ' ') + "\nend\n", 1},
        // a quote without a partner is skipped however much text follows it
        {"x = 1; \" " + std::string(20000, ' ') + "y = 2;\nend\n", 1},
        {"x = 1; ' " + std::string(20000, ' ') + "y = 2;\nend\n", 1},
        {"x = 1; \" " + std::string(20000, ' ') + "\\\" y = 2;\nend\n", 1}, // only an escaped partner
        {"x = 1; ' " + std::string(20000, ' ') + "\\' y = 2;\nend\n", 0},     // no escapes in vectors
    };
    for (const auto& t : cases) {
        for (size_t chunk : {0, 5000}) {
            readChunk = chunk;
            Compiled c;
            Compile(c, t.body);
            EXPECT_EQ(c.ok, t.ok) << t.body.substr(0, 20) << " chunk " << chunk;
            if (!t.ok) {
                // The failure is reported by the scanner's "does not fit" line and never as a
                // parser error.
                EXPECT_NE(c.log.find("does not fit"), std::string::npos) << c.log;
                EXPECT_EQ(c.log.find("PARSER"), std::string::npos) << c.log;
            }
        }
    }
}

TEST_F(CogLex, ReadFailureFails)
{
    std::string text = "symbols\nend\ncode\nx = 1;\n" + std::string(10000, ' ') + "y = 2;\nend\n";
    // The read fails after 5000 bytes, inside the run of spaces before "y = 2;".
    failReadAfter = 5000;
    Compiled c;
    CompileFile(c, text);
    EXPECT_EQ(c.ok, 0);
    EXPECT_NE(c.log.find("read failure"), std::string::npos) << c.log;
}

} // namespace
