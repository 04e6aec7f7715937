// The text reader's line rules, tokens and include stack, the writer, and the
// scrambler, all over in-memory files behind the hook table's file slots.
#include "General/stdCore.h"
#include "General/stdTextFile.h"
#include "genCore.h"
#include "genText.h"
#include "testSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The reader, its tokens, the writer and the scramble flag are all global, so TearDown has to undo
// whatever a test leaves open.
struct TextFileFixture : ::testing::Test {
    stdPlatformHooks hooks{};
    void SetUp() override
    {
        stdCore_InitDefaultHooks(&hooks);
        genText_MemInstall(&hooks);
        hooks.printError = CaptureLog;
        hooks.printWarning = CaptureLog;
        stdCore_Startup(&hooks);
        genText_MemClear();
        gLog.clear();
    }
    void TearDown() override
    {
        // Each Close takes one file off the include stack, so this loop empties a stack that a
        // test may have left full.
        while (stdTextFile_reader.bOpen)
            stdTextFile_Close();
        stdTextFile_CloseWrite();
        // The scramble flag would otherwise carry over to the next test's reads and writes.
        stdTextFile_bScramble = 0;
        EXPECT_EQ(genText_MemOpenCount(), 0);
        genText_MemClear();
        stdCore_Shutdown();
    }

    // The logical lines of a file as ReadLineEx hands them out, each with the
    // physical line count after it.
    static std::vector<std::pair<std::string, int>> AllLines(int bLowerCase)
    {
        // lineNumber counts physical lines, so a joined line reports the number of its last piece.
        std::vector<std::pair<std::string, int>> lines;
        while (stdTextFile_ReadLineEx(bLowerCase))
            lines.emplace_back(stdTextFile_reader.lineBuffer, stdTextFile_reader.lineNumber);
        return lines;
    }
    static std::vector<std::string> Tokens()
    {
        std::vector<std::string> out;
        for (int i = 0; i < stdTextFile_args.numTokens; i++)
            out.push_back(std::string(stdTextFile_args.tokens[i].key) + "|" + stdTextFile_args.tokens[i].value);
        return out;
    }
};

typedef std::vector<std::pair<std::string, int>> LineList;

} // namespace

TEST_F(TextFileFixture, LineRules)
{
    genText_MemPut("t.txt", "# comment\n"
                            "; semicolon\n"
                            "\n"
                            "\r\n"
                            "  # indented comment\n"
                            "Key=Value # tail\n"
                            "a=b=c\n"
                            "one \\\n"
                            "two\n"
                            "split \\\n"
                            "# a comment inside a continued line\n"
                            "joined\n"
                            "crlf line\r\n"
                            "archive \\\r\n"
                            "style\r\n"
                            "x\\\n"   // a line of two characters continues
                            "y\n"
                            "hash#at once\n"
                            "last");
    ASSERT_EQ(stdTextFile_Open("t.txt"), 1);
    // In this in-memory file the CR of a plain CR LF line is kept, while a backslash before CR LF
    // still joins and drops that CR; "hash#at once" is cut at the '#' even without a blank before
    // it, and "last" arrives without a line break.
    const LineList want = {
        {"  ", 5},         {"key=value ", 6}, {"a=b=c", 7},      {"one two", 9}, {"split joined", 12},
        {"crlf line\r", 13}, {"archive style\r", 15}, {"xy", 17}, {"hash", 18},  {"last", 19},
    };
    EXPECT_EQ(AllLines(1), want);
    // Once the file is used up, the plain ReadLine also returns 0.
    EXPECT_EQ(stdTextFile_ReadLine(), 0);
    stdTextFile_Close();
    EXPECT_EQ(stdTextFile_reader.bOpen, 0);

    ASSERT_EQ(stdTextFile_Open("t.txt"), 1);
    // With bLowerCase 0 the text keeps its case; the comment cutting stays the same.
    LineList mixed = AllLines(0);
    ASSERT_GE(mixed.size(), 2u);
    EXPECT_EQ(mixed[1].first, "Key=Value ");
}

TEST_F(TextFileFixture, EndOfFileInsideAContinuedLineLosesIt)
{
    // A continuation cut short by the end of the file is dropped instead of being returned
    // half-finished.
    genText_MemPut("t.txt", "first\nhalf \\\n");
    ASSERT_EQ(stdTextFile_Open("t.txt"), 1);
    EXPECT_EQ(AllLines(1), (LineList{{"first", 1}}));
}

TEST_F(TextFileFixture, LongLinesComeInPieces)
{
    // The 3000-character line is split into 2047 + 953; after the joined "a", only 2046 of the y's
    // fit, and the remaining 54 form their own line.
    genText_MemPut("t.txt", std::string(3000, 'x') + "\n" + "a\\\n" + std::string(2100, 'y') + "\nend\n");
    ASSERT_EQ(stdTextFile_Open("t.txt"), 1);
    LineList lines = AllLines(1);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].first, std::string(2047, 'x'));
    EXPECT_EQ(lines[1].first, std::string(3000 - 2047, 'x'));
    EXPECT_EQ(lines[2].first, "a" + std::string(2046, 'y'));
    EXPECT_EQ(lines[3].first, std::string(2100 - 2046, 'y'));
    // "end" is the fourth line in the file yet reports 6, because each cut piece also counts as a
    // line.
    EXPECT_EQ(lines[4], (std::pair<std::string, int>{"end", 6}));
}

TEST_F(TextFileFixture, ReadArgsTokens)
{
    genText_MemPut("t.txt", "   # only blanks stay\n"
                            "THING=Value # comment\n"
                            "a=b=c, d\te\r\n"
                            ",,=x  y=\n");
    ASSERT_EQ(stdTextFile_Open("t.txt"), 1);
    ASSERT_EQ(stdTextFile_ReadArgs(), 1);
    EXPECT_EQ(Tokens(), (std::vector<std::string>{"thing|value"}));
    EXPECT_EQ(stdTextFile_reader.lineNumber, 2);
    ASSERT_EQ(stdTextFile_ReadArgs(), 1);
    // Only the first '=' splits key from value; a comma, a tab or a CR ends a token, and keys and
    // values are lower-cased.
    EXPECT_EQ(Tokens(), (std::vector<std::string>{"a|b=c", "d|d", "e|e"}));
    // Without "=", key and value are the same text.
    EXPECT_EQ(stdTextFile_args.tokens[1].key, stdTextFile_args.tokens[1].value);
    ASSERT_EQ(stdTextFile_ReadArgs(), 1);
    // ",,=x" gives a token with an empty key, and "y=" one with an empty value.
    EXPECT_EQ(Tokens(), (std::vector<std::string>{"|x", "y|"}));
    EXPECT_EQ(stdTextFile_ReadArgs(), 0);
}

TEST_F(TextFileFixture, TokenizeStopsAtTheRecordSize)
{
    std::string line;
    for (int i = 0; i < 300; i++)
        line += "t" + std::to_string(i) + "=" + std::to_string(i) + " ";
    // TokenizeString takes a writable char*, so the line is copied into a NUL-terminated buffer.
    std::vector<char> text(line.begin(), line.end());
    text.push_back('\0');
    // Only the first STDTEXTFILE_MAX_ARGS tokens are kept, in order, the last one being t255, and
    // the overflow is logged exactly once.
    EXPECT_EQ(stdTextFile_TokenizeString(text.data()), STDTEXTFILE_MAX_ARGS);
    EXPECT_EQ(stdTextFile_args.numTokens, STDTEXTFILE_MAX_ARGS);
    EXPECT_STREQ(stdTextFile_args.tokens[255].key, "t255");
    EXPECT_STREQ(stdTextFile_args.tokens[255].value, "255");
    ASSERT_EQ(gLog.size(), 1u);
    EXPECT_NE(gLog[0].find("More than 256 tokens"), std::string::npos);

    gLog.clear();
    char exact[] = "a b c";
    // Exactly three tokens fit with no message, and a line made only of blank, comma, tab, CR and
    // LF gives none.
    EXPECT_EQ(stdTextFile_TokenizeString(exact), 3);
    EXPECT_TRUE(gLog.empty());
    char none[] = " ,\t\r\n";
    EXPECT_EQ(stdTextFile_TokenizeString(none), 0);
}

TEST_F(TextFileFixture, NoneOpensWithoutAFile)
{
    // "none" counts as opened without any file being opened: the handle is 0 and no open is ever
    // attempted, yet a line buffer exists, so reads simply return 0.
    ASSERT_EQ(stdTextFile_Open("none"), 1);
    EXPECT_EQ(stdTextFile_reader.handle, 0);
    EXPECT_EQ(stdTextFile_GetReadHandle(), 0);
    EXPECT_NE(stdTextFile_reader.lineBuffer, nullptr);
    EXPECT_EQ(stdTextFile_ReadLine(), 0);
    EXPECT_EQ(stdTextFile_ReadArgs(), 0);
    char buf[4];
    EXPECT_EQ(stdTextFile_ReadBytes(buf, 4), 0);
    stdTextFile_Close();
    EXPECT_EQ(stdTextFile_reader.bOpen, 0);
    EXPECT_EQ(genText_MemOpenAttempts("none"), 0);
}

TEST_F(TextFileFixture, FailedOpenChangesNothing)
{
    EXPECT_EQ(stdTextFile_Open("missing.txt"), 0);
    EXPECT_EQ(stdTextFile_reader.bOpen, 0);

    genText_MemPut("outer.txt", "first=1 second=2\nnext\n");
    ASSERT_EQ(stdTextFile_Open("outer.txt"), 1);
    ASSERT_EQ(stdTextFile_ReadArgs(), 1);
    // The whole reader is saved and compared byte for byte, to show that a failed nested open
    // changes nothing in it.
    const stdTextFileReader before = stdTextFile_reader;
    EXPECT_EQ(stdTextFile_Open("missing.txt"), 0);
    EXPECT_EQ(memcmp(&before, &stdTextFile_reader, sizeof before), 0);
    EXPECT_EQ(Tokens(), (std::vector<std::string>{"first|1", "second|2"}));
    ASSERT_EQ(stdTextFile_ReadLine(), 1);
    EXPECT_STREQ(stdTextFile_reader.lineBuffer, "next");
}

TEST_F(TextFileFixture, IncludesRestoreTheOuterFile)
{
    genText_MemPut("outer.txt", "include=middle.txt\nafter=1\n");
    genText_MemPut("middle.txt", "m=1\ninclude=missing.txt\nm=2\n");
    ASSERT_EQ(stdTextFile_Open("outer.txt"), 1);
    ASSERT_EQ(stdTextFile_ReadArgs(), 1);
    // The outer line buffer is saved so the test can check that it is the same buffer after the
    // include closes.
    char* outerBuffer = stdTextFile_reader.lineBuffer;

    ASSERT_EQ(stdTextFile_Open(stdTextFile_args.tokens[0].value), 1);
    EXPECT_STREQ(stdTextFile_reader.fileName, "middle.txt");
    EXPECT_EQ(stdTextFile_reader.lineNumber, 0);
    ASSERT_EQ(stdTextFile_ReadArgs(), 1);
    EXPECT_EQ(Tokens(), (std::vector<std::string>{"m|1"}));
    ASSERT_EQ(stdTextFile_ReadArgs(), 1);
    // The innermost open fails: the middle file stays current, tokens and all.
    EXPECT_EQ(stdTextFile_Open(stdTextFile_args.tokens[0].value), 0);
    EXPECT_EQ(Tokens(), (std::vector<std::string>{"include|missing.txt"}));
    EXPECT_EQ(stdTextFile_reader.lineNumber, 2);
    ASSERT_EQ(stdTextFile_ReadArgs(), 1);
    EXPECT_EQ(Tokens(), (std::vector<std::string>{"m|2"}));
    EXPECT_EQ(stdTextFile_ReadArgs(), 0);
    stdTextFile_Close();

    // Closing the included file restores the outer one completely: its name, its buffer, its line
    // count and the tokens of the include line.
    EXPECT_STREQ(stdTextFile_reader.fileName, "outer.txt");
    EXPECT_EQ(stdTextFile_reader.lineBuffer, outerBuffer);
    EXPECT_EQ(stdTextFile_reader.lineNumber, 1);
    EXPECT_EQ(Tokens(), (std::vector<std::string>{"include|middle.txt"}));
    ASSERT_EQ(stdTextFile_ReadArgs(), 1);
    EXPECT_EQ(Tokens(), (std::vector<std::string>{"after|1"}));
    stdTextFile_Close();
    EXPECT_EQ(stdTextFile_reader.bOpen, 0);
}

TEST_F(TextFileFixture, IncludeStackRefusesTheTwentySecondFile)
{
    // Files f0 to f21 are written, one more than can be opened.
    for (int i = 0; i <= STDTEXTFILE_INCLUDE_DEPTH + 1; i++)
        genText_MemPut("f" + std::to_string(i), "level=" + std::to_string(i) + "\n");
    // One current file and 20 stacked ones fit.
    for (int i = 0; i <= STDTEXTFILE_INCLUDE_DEPTH; i++) {
        ASSERT_EQ(stdTextFile_Open(("f" + std::to_string(i)).c_str()), 1) << i;
    }
    EXPECT_TRUE(gLog.empty());
    // The 22nd open is refused before any open is tried, so f21 is never touched and f20 stays
    // current.
    EXPECT_EQ(stdTextFile_Open("f21"), 0);
    ASSERT_EQ(gLog.size(), 1u);
    EXPECT_NE(gLog[0].find("20 files are already stacked"), std::string::npos);
    EXPECT_EQ(genText_MemOpenAttempts("f21"), 0);
    EXPECT_STREQ(stdTextFile_reader.fileName, "f20");
    // Closing goes newest first, and each file still gives its own token after the ones above it
    // have closed.
    for (int i = STDTEXTFILE_INCLUDE_DEPTH; i >= 0; i--) {
        ASSERT_TRUE(stdTextFile_reader.bOpen);
        EXPECT_STREQ(stdTextFile_reader.fileName, ("f" + std::to_string(i)).c_str());
        ASSERT_EQ(stdTextFile_ReadArgs(), 1);
        EXPECT_EQ(Tokens(), (std::vector<std::string>{"level|" + std::to_string(i)}));
        stdTextFile_Close();
    }
    EXPECT_EQ(stdTextFile_reader.bOpen, 0);
}

TEST_F(TextFileFixture, ReadBytesAndHandle)
{
    // The data holds a NUL byte, to show that ReadBytes does not stop at zero.
    genText_MemPut("save.bin", std::string("\x01\x02\x00\x04xyz", 7));
    ASSERT_EQ(stdTextFile_OpenMode("save.bin", "rb"), 1);
    EXPECT_NE(stdTextFile_GetReadHandle(), 0);
    char buf[8] = {};
    // ReadBytes returns 1 only when all the bytes asked for were read.
    EXPECT_EQ(stdTextFile_ReadBytes(buf, 4), 1);
    EXPECT_EQ(std::string(buf, 4), std::string("\x01\x02\x00\x04", 4));
    EXPECT_EQ(stdTextFile_ReadBytes(buf, 4), 0); // only 3 left
    stdTextFile_Close();
    // After Close there is nothing left to read from.
    EXPECT_EQ(stdTextFile_ReadBytes(buf, 1), 0);
}

TEST_F(TextFileFixture, Writer)
{
    // With no writer open, every write returns 0 and the writer's name reads "NOT_OPEN".
    EXPECT_EQ(stdTextFile_WriteString("x"), 0);
    EXPECT_EQ(stdTextFile_Printf("%d", 1), 0);
    EXPECT_STREQ(stdTextFile_writer.fileName, "NOT_OPEN");
    ASSERT_EQ(stdTextFile_OpenWrite("out.txt"), 1);
    // Only one writer can be open; a second OpenWrite is refused and out.txt stays the target.
    EXPECT_EQ(stdTextFile_OpenWrite("other.txt"), 0);
    EXPECT_EQ(stdTextFile_WriteString(nullptr), 0);
    EXPECT_EQ(stdTextFile_WriteString("name=hero\n"), 1);
    EXPECT_EQ(stdTextFile_Printf("rank=%d %s\n", 3, "x"), 1);
    // WriteBuffer writes exactly the length given, embedded NUL included.
    EXPECT_EQ(stdTextFile_WriteBuffer("ab\0cd", 5), 1);
    EXPECT_EQ(stdTextFile_Printf("%s", std::string(3000, 'z').c_str()), 0); // cut to the format buffer
    stdTextFile_CloseWrite();
    EXPECT_STREQ(stdTextFile_writer.fileName, "NOT_OPEN");
    std::string bytes;
    ASSERT_TRUE(genText_MemGet("out.txt", &bytes));
    // The first 24 bytes are 10 + 9 + 5 from the three writes, followed by the 2047 z's that were
    // written even though that Printf returned 0.
    EXPECT_EQ(bytes, std::string("name=hero\nrank=3 x\nab\0cd", 24) + std::string(2047, 'z'));

    ASSERT_EQ(stdTextFile_OpenWrite("short.txt"), 1);
    // Writes are limited to 3 bytes, so a 6-byte string counts as failed.
    genText_MemLimitWrites(3);
    EXPECT_EQ(stdTextFile_WriteString("abcdef"), 0);
    stdTextFile_CloseWrite();
}

TEST(stdTextFileScrambler, NeverEmitsLineBytesAndUndoesItself)
{
    // Every seed is paired with every byte value, so the pass-through and round-trip rules are
    // checked for every possible input.
    for (int seed = 0; seed < 256; seed++) {
        for (int c = 0; c < 256; c++) {
            uint8_t writeState = (uint8_t)seed, readState = (uint8_t)seed;
            uint8_t coded = stdTextFile_ScrambleByte(&writeState, (uint8_t)c);
            // NUL, CR and LF pass through unchanged, and no other byte is ever coded into one of
            // them, so line ends and string ends stay where they are in the coded file.
            bool bPassed = c == 0 || c == '\r' || c == '\n';
            if (bPassed) {
                EXPECT_EQ(coded, c);
            }
            else {
                ASSERT_TRUE(coded != 0 && coded != '\r' && coded != '\n') << seed << " " << c;
            }
            // Decoding gives back the byte, and both states advance the same way, so a reader
            // stays in step with the writer byte by byte.
            ASSERT_EQ(stdTextFile_UnscrambleByte(&readState, coded), c) << seed << " " << c;
            ASSERT_EQ(readState, writeState);
        }
    }
    // The seed depends on the file name part only, whatever the folder.
    EXPECT_EQ(stdTextFile_ScrambleSeed("player\\hero.plr"), stdTextFile_ScrambleSeed("hero.plr"));
    EXPECT_EQ(stdTextFile_ScrambleSeed("a/b\\hero.plr"), stdTextFile_ScrambleSeed("hero.plr"));
    EXPECT_NE(stdTextFile_ScrambleSeed("hero.plr"), stdTextFile_ScrambleSeed("other.plr"));
}

TEST_F(TextFileFixture, ScrambledRoundTripLeavesCallerTextAlone)
{
    // With the flag set, writes are coded and reads are decoded.
    stdTextFile_bScramble = 1;
    char line[] = "Name=Hero # keep\n";
    char buffer[] = "tail \\\nmore\n";
    ASSERT_EQ(stdTextFile_OpenWrite("hero.plr"), 1);
    EXPECT_EQ(stdTextFile_WriteString(line), 1);
    EXPECT_EQ(stdTextFile_Printf("rank=%d\r\n", 7), 1);
    EXPECT_EQ(stdTextFile_WriteBuffer(buffer, (int)strlen(buffer)), 1);
    stdTextFile_CloseWrite();
    // The caller's buffers are unchanged afterwards, so coding does not happen in place.
    EXPECT_STREQ(line, "Name=Hero # keep\n");
    EXPECT_STREQ(buffer, "tail \\\nmore\n");

    std::string coded;
    ASSERT_TRUE(genText_MemGet("hero.plr", &coded));
    const std::string plain = "Name=Hero # keep\nrank=7\r\ntail \\\nmore\n";
    // The coded file has one byte for each plain byte; only the CR and LF bytes are the same as in
    // the plain text, and none of the coded bytes is NUL.
    ASSERT_EQ(coded.size(), plain.size());
    EXPECT_NE(coded, plain);
    for (size_t i = 0; i < plain.size(); i++) {
        bool bLineByte = plain[i] == '\n' || plain[i] == '\r';
        EXPECT_EQ(coded[i] == plain[i], bLineByte) << i;
        EXPECT_NE(coded[i], '\0');
    }

    // Read back from another folder: only the file name part seeds.
    genText_MemPut("players\\hero.plr", coded);
    ASSERT_EQ(stdTextFile_Open("players\\hero.plr"), 1);
    EXPECT_EQ(AllLines(0), (LineList{{"Name=Hero ", 1}, {"rank=7\r", 2}, {"tail more", 4}}));
    stdTextFile_Close();

    // ReadBytes in "rb" mode decodes as well and gives back the plain text.
    ASSERT_EQ(stdTextFile_OpenMode("hero.plr", "rb"), 1);
    std::vector<char> raw(plain.size() + 1, 0);
    EXPECT_EQ(stdTextFile_ReadBytes(raw.data(), (int)plain.size()), 1);
    EXPECT_EQ(std::string(raw.data()), plain);
}

TEST_F(TextFileFixture, ScrambledCrLfReadInTextModeKeepsTheStream)
{
    // A real file read in text mode loses the CR of each CR LF; the lines
    // after it must still come back as written.
    stdCore_InitDefaultHooks(&hooks);
    std::string path = genCore_TempDir("scramble") + "/hero.plr";
    stdTextFile_bScramble = 1;
    ASSERT_EQ(stdTextFile_OpenWrite(path.c_str()), 1);
    EXPECT_EQ(stdTextFile_WriteString("rank=7\r\nname=Hero\r\nlevel=3\n"), 1);
    stdTextFile_CloseWrite();
    ASSERT_EQ(stdTextFile_Open(path.c_str()), 1);
    // The CRs are gone from the lines read back, yet every line after them still decodes
    // correctly.
    EXPECT_EQ(AllLines(0), (LineList{{"rank=7", 1}, {"name=Hero", 2}, {"level=3", 3}}));
}

TEST_F(TextFileFixture, ScrambledIncludeKeepsTheOuterStream)
{
    stdTextFile_bScramble = 1;
    const struct {
        const char* name;
        const char* text;
    } files[] = {{"outer.plr", "a=1\nb=2\nc=3\n"}, {"inner.plr", "x=9\ny=8\n"}};
    for (auto f : files) {
        ASSERT_EQ(stdTextFile_OpenWrite(f.name), 1);
        stdTextFile_WriteString(f.text);
        stdTextFile_CloseWrite();
    }
    ASSERT_EQ(stdTextFile_Open("outer.plr"), 1);
    ASSERT_EQ(stdTextFile_ReadArgs(), 1);
    // The inner file is opened between two reads of the outer one, so the outer file's decoding
    // state has to survive the include for b and c to decode afterwards.
    ASSERT_EQ(stdTextFile_Open("inner.plr"), 1);
    ASSERT_EQ(stdTextFile_ReadArgs(), 1);
    EXPECT_EQ(Tokens(), (std::vector<std::string>{"x|9"}));
    stdTextFile_Close();
    ASSERT_EQ(stdTextFile_ReadArgs(), 1);
    EXPECT_EQ(Tokens(), (std::vector<std::string>{"b|2"}));
    ASSERT_EQ(stdTextFile_ReadArgs(), 1);
    EXPECT_EQ(Tokens(), (std::vector<std::string>{"c|3"}));
}

TEST_F(TextFileFixture, CutPieceEndingInBackslashIsNotJoined)
{
    // The first 2047-character piece ends in a backslash and one more
    // character; without a line break after the backslash nothing joins, so
    // no character is overwritten.
    std::string line = std::string(2045, 'p') + "\\q" + "rest";
    genText_MemPut("t.txt", line + "\nnext\n");
    ASSERT_EQ(stdTextFile_Open("t.txt"), 1);
    EXPECT_EQ(AllLines(1), (LineList{{line.substr(0, 2047), 1}, {"rest", 2}, {"next", 3}}));
}
