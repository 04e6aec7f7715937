// The head of a script file: flags, the symbols block with every declaration
// kind and option, handlers, ignored lines, the limits, and files that fail.
#include "cogTestUtil.h"

using namespace cogtest;

namespace {

class CogHead : public CogTest {};

const char* kBody = "code\nreturn;\nend\n";

// Each case puts its line before "symbols": "40" without a prefix still reads as 0x40, the key and
// the "0X" prefix match in any case, and the empty line leaves the flags at 0.
TEST_F(CogHead, FlagsReadAsHex)
{
    const struct {
        const char* line;
        uint32_t flags;
    } cases[] = {{"flags=40\n", 0x40}, {"flags=0x40\n", 0x40}, {"FLAGS=0X2a0\n", 0x2a0}, {"", 0}};
    for (auto t : cases) {
        Compiled c;
        CompileFile(c, std::string(t.line) + "symbols\nend\n" + kBody);
        ASSERT_EQ(c.ok, 1) << t.line;
        EXPECT_EQ(c.script.flags, t.flags) << t.line;
    }
}

// "float" declares a flex just as "flex" does, "010" reads as decimal 10 rather than octal, and
// the vector's "=1" and "desc=dir" change nothing: its three parts stay 0.
TEST_F(CogHead, NumberDeclarations)
{
    Compiled c;
    CompileFile(c, "symbols\nflex speed=2.5\nfloat slow\nint n=010\nint m=-7\nvector v=1 desc=dir\nend\n" +
                       std::string(kBody));
    ASSERT_EQ(c.ok, 1) << c.log;
    const struct {
        const char* name;
        int32_t type;
        float flex;
        int32_t i;
    } want[] = {{"speed", DREVCOG_VALUE_FLEX, 2.5f, 0},
                {"slow", DREVCOG_VALUE_FLEX, 0.0f, 0},
                {"n", DREVCOG_VALUE_INT, 0, 10},
                {"m", DREVCOG_VALUE_INT, 0, -7},
                {"v", DREVCOG_VALUE_VECTOR, 0, 0}};
    // No declaration here is local, so each gets a descriptor in declaration order and descriptor
    // i names symbol i.
    ASSERT_EQ(c.script.numDescs, 5u);
    const int32_t descTypes[] = {DREVCOG_DESC_FLEX, DREVCOG_DESC_FLEX, DREVCOG_DESC_INT, DREVCOG_DESC_INT,
                                 DREVCOG_DESC_VECTOR};
    for (uint32_t i = 0; i < 5; i++) {
        const drevCogSymbol* s = c.Sym(want[i].name);
        ASSERT_NE(s, nullptr) << want[i].name;
        EXPECT_EQ(s->value.type, want[i].type) << want[i].name;
        if (want[i].type == DREVCOG_VALUE_FLEX) {
            EXPECT_EQ(s->value.flex, want[i].flex) << want[i].name;
        }
        if (want[i].type == DREVCOG_VALUE_INT) {
            EXPECT_EQ(s->value.intValue, want[i].i) << want[i].name;
        }
        if (want[i].type == DREVCOG_VALUE_VECTOR) {
            EXPECT_EQ(s->value.vector[0] + s->value.vector[1] + s->value.vector[2], 0.0f);
        }
        const drevCogSymbolDesc& d = c.script.descs[i];
        EXPECT_EQ(d.type, descTypes[i]);
        EXPECT_EQ(d.flags, 0u);
        // Number descriptors carry linkId -1 and mask 0, unlike the resource kinds below, which
        // start at linkId 0 and mask 0x401.
        EXPECT_EQ(d.linkId, -1);
        EXPECT_EQ(d.mask, 0u);
        EXPECT_EQ(d.symbolIndex, i);
        EXPECT_EQ(d.description, nullptr); // descriptions were not asked for
        EXPECT_STREQ(d.defaultValue, "");
    }
}

// Options apply left to right, so "nolink" then "linkid=3" ends at 3 while "linkid=3 nolink" ends
// at -1; masks read as hex with or without "0x"; "local" sets flag 1; "bogus=1" is skipped; a
// default text is cut to its first 31 characters.
TEST_F(CogHead, ResourceKindsAndOptions)
{
    const struct {
        const char* line;
        int32_t type;
        uint32_t flags;
        int32_t linkId;
        uint32_t mask;
        const char* defaultText;
    } cases[] = {
        {"thing door=5 nolink mask=0x404", DREVCOG_DESC_THING, 0, -1, 0x404, "5"},
        {"thing door linkid=3 nolink", DREVCOG_DESC_THING, 0, -1, 0x401, ""},
        {"thing door nolink linkid=3", DREVCOG_DESC_THING, 0, 3, 0x401, ""},
        {"surface s=12 local", DREVCOG_DESC_SURFACE, 1, 0, 0x401, "12"},
        {"sector s mask=404", DREVCOG_DESC_SECTOR, 0, 0, 0x404, ""},
        {"sound s=door.wav", DREVCOG_DESC_SOUND, 0, 0, 0x401, "door.wav"},
        {"template t=+debris bogus=1", DREVCOG_DESC_TEMPLATE, 0, 0, 0x401, "+debris"},
        {"model m", DREVCOG_DESC_MODEL, 0, 0, 0x401, ""},
        {"keyframe k", DREVCOG_DESC_KEYFRAME, 0, 0, 0x401, ""},
        {"cog c", DREVCOG_DESC_COG, 0, 0, 0x401, ""},
        {"material m", DREVCOG_DESC_MATERIAL, 0, 0, 0x401, ""},
        {"ai a", DREVCOG_DESC_AI, 0, 0, 0x401, ""},
        {"thing t=abcdefghijklmnopqrstuvwxyz0123456789", DREVCOG_DESC_THING, 0, 0, 0x401,
         "abcdefghijklmnopqrstuvwxyz01234"},
        // options that take a value are unknown words without one
        {"thing door mask=404 mask linkid=3 linkid", DREVCOG_DESC_THING, 0, 3, 0x404, ""},
        {"sector s nolink linkid mask", DREVCOG_DESC_SECTOR, 0, -1, 0x401, ""},
        // a number past 32 bits is refused: the option keeps what it had
        {"thing door linkid=4294967299 mask=1ffffffff", DREVCOG_DESC_THING, 0, 0, 0x401, ""},
    };
    for (auto t : cases) {
        Compiled c;
        CompileFile(c, std::string("symbols\n") + t.line + "\nend\n" + kBody);
        ASSERT_EQ(c.ok, 1) << t.line;
        ASSERT_EQ(c.script.numDescs, 1u) << t.line;
        const drevCogSymbolDesc& d = c.script.descs[0];
        EXPECT_EQ(d.type, t.type) << t.line;
        EXPECT_EQ(d.flags, t.flags) << t.line;
        EXPECT_EQ(d.linkId, t.linkId) << t.line;
        EXPECT_EQ(d.mask, t.mask) << t.line;
        EXPECT_STREQ(d.defaultValue, t.defaultText) << t.line;
        // Whatever default text a resource names, its symbol holds int 0 after compiling; the text
        // is kept only in the descriptor's defaultValue.
        const drevCogSymbol& s = c.script.symbolTable->symbols[0];
        EXPECT_EQ(s.value.type, DREVCOG_VALUE_INT) << t.line;
        EXPECT_EQ(s.value.intValue, 0) << t.line;
    }
}

// Without "=" a number declaration has no default: the name is not read as
// one. A default is a plain decimal number; other words read as 0.
TEST_F(CogHead, NumberDefaultsComeOnlyFromTheValue)
{
    // Words such as "info", "nan" and "infinity" stay names; a value is read as far as its leading
    // decimal digits go, so "-1.5e2abc" gives -150 and "12abc" gives 12, while "0x10" and "inf"
    // give 0.
    const struct {
        const char* line;
        const char* name;
        int32_t type;
        float flex;
        int32_t i;
    } cases[] = {
        {"flex info", "info", DREVCOG_VALUE_FLEX, 0.0f, 0},
        {"flex nan", "nan", DREVCOG_VALUE_FLEX, 0.0f, 0},
        {"float infinity local", "infinity", DREVCOG_VALUE_FLEX, 0.0f, 0},
        {"flex x=inf", "x", DREVCOG_VALUE_FLEX, 0.0f, 0},
        {"flex x=0x10", "x", DREVCOG_VALUE_FLEX, 0.0f, 0},
        {"flex x=-1.5e2abc", "x", DREVCOG_VALUE_FLEX, -150.0f, 0},
        {"flex x=.5", "x", DREVCOG_VALUE_FLEX, 0.5f, 0},
        {"int 7up", "7up", DREVCOG_VALUE_INT, 0, 0},
        {"int n=12abc", "n", DREVCOG_VALUE_INT, 0, 12},
        {"int n=4294967308", "n", DREVCOG_VALUE_INT, 0, 0}, // past 32 bits: refused, not 12
    };
    for (auto t : cases) {
        Compiled c;
        CompileFile(c, std::string("symbols\n") + t.line + "\nend\n" + kBody);
        ASSERT_EQ(c.ok, 1) << t.line;
        const drevCogSymbol* s = c.Sym(t.name);
        ASSERT_NE(s, nullptr) << t.line;
        ASSERT_EQ(s->value.type, t.type) << t.line;
        if (t.type == DREVCOG_VALUE_FLEX) {
            EXPECT_EQ(s->value.flex, t.flex) << t.line;
        } else {
            EXPECT_EQ(s->value.intValue, t.i) << t.line;
        }
    }
}

// The local "x" takes symbol 0 without a descriptor, so "door" is symbol 1 while being descriptor
// 0: once a local is declared, descriptor and symbol indexes no longer match.
TEST_F(CogHead, LocalNumberHasNoDescriptor)
{
    Compiled c;
    CompileFile(c, "symbols\nflex x=3 local\nthing door\nend\n" + std::string(kBody));
    ASSERT_EQ(c.ok, 1);
    ASSERT_NE(c.Sym("x"), nullptr);
    EXPECT_EQ(c.Sym("x")->value.flex, 3.0f);
    ASSERT_EQ(c.script.numDescs, 1u);
    EXPECT_EQ(c.script.descs[0].symbolIndex, 1u);
}

// The fourth argument to CompileFile asks for descriptions; only then are the "desc=" texts kept
// on the descriptors.
TEST_F(CogHead, DescriptionsKeptOnlyWhenAsked)
{
    const std::string text =
        "symbols\nthing door desc=main_door\nflex f desc=speed\nthing bare desc\nflex g desc\nend\n" +
        std::string(kBody);
    Compiled kept, dropped;
    CompileFile(kept, text, "test.cog", 1);
    CompileFile(dropped, text, "test.cog", 0);
    ASSERT_EQ(kept.ok, 1);
    ASSERT_EQ(dropped.ok, 1);
    ASSERT_NE(kept.script.descs[0].description, nullptr);
    EXPECT_STREQ(kept.script.descs[0].description, "main_door");
    EXPECT_STREQ(kept.script.descs[1].description, "speed");
    EXPECT_EQ(dropped.script.descs[0].description, nullptr);
    // "desc" without a value gives no description
    EXPECT_EQ(kept.script.descs[2].description, nullptr);
    EXPECT_EQ(kept.script.descs[3].description, nullptr);
}

// "activate" and "activated" both map to message id 1; "nosuchmessage" gives neither a handler nor
// a symbol.
TEST_F(CogHead, HandlerDeclarations)
{
    Compiled c;
    CompileFile(c, "symbols\nmessage activate\nmessage activated\nmessage activated\nmessage nosuchmessage\n"
                   "end\ncode\nactivated: return;\nend\n");
    ASSERT_EQ(c.ok, 1) << c.log;
    ASSERT_EQ(c.script.numHandlers, 3u);
    for (uint32_t i = 0; i < 3; i++) {
        EXPECT_EQ(c.script.handlers[i].messageId, 1);
    }
    // the first "activated" symbol holds the name; the second's label is never placed
    EXPECT_EQ(c.script.handlers[0].codePos, -1);
    EXPECT_EQ(c.script.handlers[1].codePos, 0);
    EXPECT_EQ(c.script.handlers[2].codePos, -1);
    // The repeated "activated" still adds its own symbol, so three handler lines make three
    // symbols, and handlers add no descriptors.
    EXPECT_EQ(c.script.symbolTable->count, 3u);
    EXPECT_EQ(c.script.numDescs, 0u);
    EXPECT_EQ(c.Sym("nosuchmessage"), nullptr);
}

// Comment lines, blank lines, unknown words and declarations with no name ("thing", "flex",
// "message" alone) are all skipped without a log line; only "door" becomes a symbol.
TEST_F(CogHead, IgnoredLines)
{
    Compiled c;
    CompileFile(c, "# a comment\nflags=1\n\nsymbols\n; note\nwhatever goes here\nthing\nflex\nmessage\n"
                   "thing door   # trailing comment\nend\n" +
                       std::string(kBody));
    ASSERT_EQ(c.ok, 1);
    EXPECT_EQ(c.script.flags, 1u);
    EXPECT_EQ(c.script.symbolTable->count, 1u);
    EXPECT_EQ(c.script.numDescs, 1u);
    EXPECT_EQ(c.log, "");
}

// The symbol table stops at 256, descriptors at 128 and handlers at 32.
TEST_F(CogHead, Limits)
{
    std::string many;
    for (int i = 0; i < 300; i++)
        many += "int i" + std::to_string(i) + " local\n";
    Compiled symbols;
    CompileFile(symbols, "symbols\n" + many + "end\n" + kBody);
    ASSERT_EQ(symbols.ok, 1);
    EXPECT_EQ(symbols.script.symbolTable->count, 256u);
    EXPECT_EQ(symbols.log, ""); // the head skips the rest without a message

    std::string things;
    for (int i = 0; i < 130; i++)
        things += "thing t" + std::to_string(i) + "\n";
    Compiled descs;
    CompileFile(descs, "symbols\n" + things + "flex f\nflex g local\nend\n" + kBody);
    ASSERT_EQ(descs.ok, 1);
    EXPECT_EQ(descs.script.numDescs, 128u);
    // Once 128 descriptors are taken, any declaration that needs one is dropped along with its
    // symbol, so t128 and the non-local f are missing while the local g, needing only a symbol, is
    // still added.
    EXPECT_EQ(descs.Sym("t128"), nullptr);
    EXPECT_EQ(descs.Sym("f"), nullptr);
    EXPECT_NE(descs.Sym("g"), nullptr);

    std::string messages;
    for (int i = 0; i < 33; i++)
        messages += "message startup\n";
    Compiled handlers;
    CompileFile(handlers, "symbols\n" + messages + "end\n" + kBody);
    ASSERT_EQ(handlers.ok, 1);
    // The 33rd "message startup" is dropped with its symbol, so handlers and symbols both stop at
    // 32.
    EXPECT_EQ(handlers.script.numHandlers, 32u);
    EXPECT_EQ(handlers.script.symbolTable->count, 32u);
}

TEST_F(CogHead, NameIsTheLowerCaseFileName)
{
    Compiled c;
    // The directory part is dropped and the rest is lowered: "cog\Door_Switch.COG" becomes
    // "door_switch.cog".
    CompileFile(c, "symbols\nend\n" + std::string(kBody), "cog\\Door_Switch.COG");
    ASSERT_EQ(c.ok, 1);
    EXPECT_STREQ(c.script.name, "door_switch.cog");
}

// Files that fail leave the record zeroed and owning nothing (the leak check
// of the test build sees anything left behind).
TEST_F(CogHead, MissingLinesFailTheFile)
{
    const char* texts[] = {
        "thing door\nend\ncode\nreturn;\nend\n",         // no "symbols"
        "symbols\nthing door\nend\nreturn;\nend\n",      // no "code"
        "flags=4\n",                                     // nothing after the flags
        "symbols\nthing door desc=x\n",                  // cut inside the block
        "",                                              // empty file
        "symbols\nthing door\nend\ncode\nx = ;\nend\n",  // code that does not compile
    };
    drevCogScriptRec zero;
    memset(&zero, 0, sizeof(zero));
    for (const char* text : texts) {
        Compiled c;
        CompileFile(c, text, "test.cog", 1);
        EXPECT_EQ(c.ok, 0) << text;
        // A failed file must leave every byte of the record zero, whichever step it failed at.
        EXPECT_EQ(memcmp(&c.script, &zero, sizeof(zero)), 0) << text;
    }
    drevCogScriptRec rec;
    // Filling the record with 0x5a first shows that the parser zeroes the record itself when the
    // file cannot be found, rather than leaving it untouched.
    memset(&rec, 0x5a, sizeof(rec));
    EXPECT_EQ(drevCogParse_ParseFile("missing.cog", &rec, 0), 0);
    EXPECT_EQ(memcmp(&rec, &zero, sizeof(zero)), 0);
}

} // namespace

namespace {

// Each refused head says which file, why, and at which line when it has
// lines; a file that compiles says nothing.
TEST_F(CogHead, RefusedFilesSayWhy)
{
    const struct {
        const char* text;
        const char* line; // the log's line, or null for a file that compiles
    } cases[] = {
        {"", "COG script test.cog: the file is empty; refused."},
        {"thing door\nend\ncode\nreturn;\nend\n", "COG script test.cog, line 1: \"symbols\" expected, found \"thing\""},
        {"# only a comment\n\n", "COG script test.cog, line 2: the file ends before its \"symbols\" line"},
        {"flags=4\n", "COG script test.cog, line 1: the file ends before its \"symbols\" line"},
        {"symbols\nthing door\nend\nreturn;\nend\n",
         "COG script test.cog, line 4: \"code\" expected after the symbols block, found \"return;\""},
        {"symbols\nthing door\nend\n", "COG script test.cog, line 3: the file ends before its \"code\" line"},
        {"symbols\nthing door desc=x\nmessage startup\n",
         "COG script test.cog, line 3: the symbols block runs to the end of the file without \"end\""},
        {"symbols\rthing door\rend\rcode\rreturn;\rend\r",
         "COG script test.cog, line 1: its lines end in a lone carriage return"},
        {"symbols\r\nthing door\r\nend\r\ncode\r\nreturn;\r\nend\r\n", nullptr},
        {"symbols\nend\ncode\nreturn;\nend\n", nullptr},
    };
    for (const auto& t : cases) {
        Compiled c;
        CompileFile(c, t.text);
        EXPECT_EQ(c.ok, t.line ? 0 : 1) << t.text;
        if (!t.line) {
            EXPECT_EQ(c.log, "") << t.text;
            continue;
        }
        EXPECT_NE(c.log.find(t.line), std::string::npos) << t.text << "\nlogged: " << c.log;
        EXPECT_NE(c.log.find("; refused.\n"), std::string::npos) << c.log;
        // The single newline must be the log's last character, so each refusal is exactly one
        // line.
        EXPECT_EQ(c.log.find('\n'), c.log.size() - 1) << "one line: " << c.log;
    }
}

} // namespace
