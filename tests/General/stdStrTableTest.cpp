// String tables over in-memory ".uni" files: lookups, widening, and every way
// a file can disagree with its "MSGS" count.
#include "General/stdCore.h"
#include "General/stdStrTable.h"
#include "genText.h"
#include "testSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A null result becomes the visible text "<null>", so a lookup that misses can be compared as a
// string instead of dereferencing a null pointer; none of the texts these tests expect is
// "<null>".
std::u16string Wide(const char16_t* text) { return text ? std::u16string(text) : std::u16string(u"<null>"); }

// Each test starts from a fresh hook table and a zero-filled record, so the Free in TearDown has
// nothing to do when a test never loaded anything.
struct StrTableFixture : ::testing::Test {
    stdPlatformHooks hooks{};
    stdStrTableRec table{};
    void SetUp() override
    {
        // The hooks are filled in before stdCore_Startup sees them: defaults first, then the
        // in-memory file slots, then errors and assertions routed to the test's log and counter.
        stdCore_InitDefaultHooks(&hooks);
        genText_MemInstall(&hooks);
        hooks.printError = CaptureLog;
        hooks.assert = CountAssert;
        stdCore_Startup(&hooks);
        // The in-memory files and the log are emptied so that nothing from an earlier test can be
        // found or matched.
        genText_MemClear();
        ClearLog();
    }
    void TearDown() override
    {
        // Freed here so that any test may end with a table still loaded.
        stdStrTable_Free(&table);
        // Every Load, the failing ones included, must have closed the file it opened.
        EXPECT_EQ(genText_MemOpenCount(), 0);
        genText_MemClear();
        stdCore_Shutdown();
    }
    // The bytes always go in under the one name "t.uni" and replace any earlier contents, which is
    // why every expected message names 't.uni'.
    int Load(const std::string& bytes)
    {
        genText_MemPut("t.uni", bytes);
        return stdStrTable_Load(&table, "t.uni");
    }
};

} // namespace

TEST_F(StrTableFixture, LoadsAndFinds)
{
    // Comment lines and CR LF line ends are turned on so that the load also has to step over
    // comments and the CR before each LF.
    genTextStrTableOptions options;
    options.bComments = true;
    options.lineEnd = "\r\n";
    ASSERT_EQ(Load(genText_StrTable({{"GREETING", 1, "Hello there"}, {"ACCENT", 7, "caf\xe9 \xff"}, {"EMPTY", 3, ""},
                                     {"Mixed", 4, "case"}},
                                    options)),
              1);
    EXPECT_TRUE(gLog.empty());
    EXPECT_EQ(table.marker, STDSTRTABLE_MARKER);
    EXPECT_EQ(table.numEntries, 4);
    // stdStrTable_Find is case-sensitive: "mixed" is not found, while "Mixed" is.
    EXPECT_EQ(table.hashTable->numBuckets, 23); // wanted 4 x 1.5
    EXPECT_EQ(Wide(stdStrTable_Find(&table, "GREETING")), u"Hello there");
    // Bytes above 127 widen to the same value, not sign-extended.
    EXPECT_EQ(Wide(stdStrTable_Find(&table, "ACCENT")), std::u16string(u"caf\u00e9 \u00ff"));
    EXPECT_EQ(Wide(stdStrTable_Find(&table, "EMPTY")), u"");
    EXPECT_EQ(Wide(stdStrTable_Find(&table, "mixed")), u"<null>");
    EXPECT_EQ(Wide(stdStrTable_Find(&table, "Mixed")), u"case");
    // Entries keep their file order, so ACCENT sits at index 1; its number 7 is stored with it and
    // is not where it is kept.
    EXPECT_EQ(table.entries[1].number, 7);
    // When the key exists, GetString gives the same text as Find.
    EXPECT_EQ(Wide(stdStrTable_GetString(&table, "GREETING")), u"Hello there");
}

TEST_F(StrTableFixture, MissingKeyComesBackAsItself)
{
    ASSERT_EQ(Load(genText_StrTable({{"A", 1, "a"}})), 1);
    // A missing key is answered with the key itself, widened the same way the texts are.
    EXPECT_EQ(Wide(stdStrTable_GetString(&table, "NO_SUCH_KEY")), u"NO_SUCH_KEY");
    EXPECT_EQ(Wide(stdStrTable_GetString(&table, "\xe9t\xe9")), std::u16string(u"\u00e9t\u00e9"));
    std::string longKey(100, 'k');
    // A 100-character key comes back cut to 63 characters.
    EXPECT_EQ(Wide(stdStrTable_GetString(&table, longKey.c_str())), std::u16string(63, u'k'));
    // A record that was never loaded still answers: Find returns null and GetString falls back to
    // the key.
    stdStrTableRec empty{};
    EXPECT_EQ(stdStrTable_Find(&empty, "A"), nullptr);
    EXPECT_EQ(Wide(stdStrTable_GetString(&empty, "A")), u"A");
}

// A key answered with itself is recorded once; a key found, or only looked
// for, is not; the record keeps its first 256 keys, each cut to 63 characters.
TEST_F(StrTableFixture, KeysAnsweredWithThemselvesAreRecordedOnce)
{
    ASSERT_EQ(Load(genText_StrTable({{"A", 1, "a"}})), 1);
    // The miss record belongs to no table and lives outside the record, so it is cleared before
    // this test counts anything.
    stdStrTable_ClearMisses();
    // A key that is found adds nothing, and neither does the Find on the next line that misses.
    stdStrTable_GetString(&table, "A");
    EXPECT_EQ(stdStrTable_Find(&table, "PROBED"), nullptr);
    stdStrTable_GetString(&table, "GUI_NEWPLAYER");
    stdStrTable_GetString(&table, "GUI_NEWPLAYER");
    // The 100-character key is stored cut to 63 characters, as the second of the two misses.
    stdStrTable_GetString(&table, std::string(100, 'k').c_str());
    ASSERT_EQ(stdStrTable_NumMisses(), 2);
    EXPECT_STREQ(stdStrTable_GetMiss(0), "GUI_NEWPLAYER");
    EXPECT_EQ(std::string(stdStrTable_GetMiss(1)), std::string(63, 'k'));
    // Indices past the count, and negative ones, give null rather than reading outside the record.
    EXPECT_EQ(stdStrTable_GetMiss(2), nullptr);
    EXPECT_EQ(stdStrTable_GetMiss(-1), nullptr);
    // This calls RecordMiss directly 300 times; the count stops at STDSTRTABLE_MAX_MISSES.
    for (int i = 0; i < 300; i++)
        stdStrTable_RecordMiss(("KEY_" + std::to_string(i)).c_str());
    EXPECT_EQ(stdStrTable_NumMisses(), STDSTRTABLE_MAX_MISSES);
    stdStrTable_ClearMisses();
    EXPECT_EQ(stdStrTable_NumMisses(), 0);
}

TEST_F(StrTableFixture, CountsThatDisagreeWithTheFile)
{
    // The same entry lists are written with a header count that is too high, too low or correct,
    // and once with no END line, so each way of disagreeing is checked on its own.
    const std::vector<genTextStrEntry> three = {{"ONE", 1, "1"}, {"TWO", 2, "2"}, {"THREE", 3, "3"}};
    const std::vector<genTextStrEntry> two = {{"ONE", 1, "1"}, {"TWO", 2, "2"}};
    genTextStrTableOptions headerThree;
    headerThree.headerCount = 3;
    genTextStrTableOptions headerTwo;
    headerTwo.headerCount = 2;
    genTextStrTableOptions noEnd;
    noEnd.bEnd = false;
    const struct {
        const char* what;
        std::string file;
        int result;
        int entries;
        const char* message;
    } cases[] = {
        {"count too high", genText_StrTable(two, headerThree), 0, 2,
         "Premature 'END' found after only 2 lines in 't.uni'.  Check number in 'MSG xxx' header.\n"},
        {"count too low", genText_StrTable(three, headerTwo), 0, 2,
         "'END' not found in 't.uni'.  Enlarge number in 'MSG xxx' header.\n"},
        {"no END line", genText_StrTable(two, noEnd), 0, 2, "'END' not found in 't.uni'."},
        {"file ends early", "MSGS 5\n\"A\" 1 \"a\"\n", 0, 1, "'END' not found in 't.uni'."},
        {"END lower case", "MSGS 1\n\"A\" 1 \"a\"\n  end  \n", 1, 1, nullptr},
        {"END without line end", "MSGS 1\n\"A\" 1 \"a\"\nEND", 1, 1, nullptr},
        {"zero entries", "MSGS 0\nEND\n", 1, 0, nullptr},
    };
    // Even when Load returns 0 here, the record is marked and keeps the entries it read, so each
    // case frees it before the next one loads into the same record.
    for (const auto& c : cases) {
        gLog.clear();
        EXPECT_EQ(Load(c.file), c.result) << c.what;
        EXPECT_EQ(table.numEntries, c.entries) << c.what;
        EXPECT_EQ(table.marker, STDSTRTABLE_MARKER) << c.what;
        if (c.message) {
            EXPECT_TRUE(Logged(c.message)) << c.what;
        }
        else {
            EXPECT_TRUE(gLog.empty()) << c.what;
        }
        if (c.entries > 0) {
            // A table with two or more entries is probed with "TWO", the one-entry tables with
            // "A", to show that the entries read before the failure can still be found.
            EXPECT_EQ(Wide(stdStrTable_Find(&table, c.entries > 1 ? "TWO" : "A")), c.entries > 1 ? u"2" : u"a") << c.what;
        }
        stdStrTable_Free(&table);
        // Free clears the marker, so the next Load starts from an unmarked record.
        EXPECT_EQ(table.marker, 0u);
    }
}

TEST_F(StrTableFixture, BadHeadersAreRefused)
{
    const struct {
        const char* what;
        std::string file;
        const char* message;
    } cases[] = {
        {"no header", "\"A\" 1 \"a\"\nEND\n", "Bad 'MSG n' line in string table file 't.uni'\n"},
        {"no number", "MSGS many\nEND\n", "Bad 'MSG n' line"},
        {"empty file", "", "Bad 'MSG n' line"},
        {"negative count", "MSGS -1\nEND\n", "asks for more entries than the file can hold"},
        {"count the file cannot hold", "MSGS 2000000000\nEND\n", "asks for more entries than the file can hold"},
        {"count past 32 bits", "MSGS 99999999999999999999\nEND\n", "asks for more entries than the file can hold"},
        {"count just past the lines", "MSGS 12\n\"A\" 1 \"a\"\nEND\n", "asks for more entries than the file can hold"},
    };
    // There is no Free between cases: a refused header must leave nothing allocated and the marker
    // unset, and the checks below confirm it.
    for (const auto& c : cases) {
        gLog.clear();
        EXPECT_EQ(Load(c.file), 0) << c.what;
        EXPECT_TRUE(Logged(c.message)) << c.what;
        EXPECT_EQ(table.marker, 0u) << c.what;
        EXPECT_EQ(table.entries, nullptr) << c.what;
        EXPECT_EQ(table.hashTable, nullptr) << c.what;
    }
    // None of these failures raises the assertion; that is kept for running out of memory.
    EXPECT_EQ(gAsserts, 0);
    // A file that cannot be opened also returns 0 and leaves the record unmarked.
    EXPECT_EQ(stdStrTable_Load(&table, "missing.uni"), 0);
    EXPECT_EQ(table.marker, 0u);
}

TEST_F(StrTableFixture, MalformedLinesAndDuplicatesAreReportedAndSkipped)
{
    // Seven non-comment lines come before END; only FIRST and LAST are good, and the indented '#'
    // line is skipped without being counted.
    ASSERT_EQ(Load("MSGS 7\n"
                   "\"FIRST\" 1 \"first\"\n"
                   "no quotes at all\n"
                   "\"NONUMBER\"\n"
                   "\"NOTEXT\" 5\n"
                   "\"BIGNUMBER\" 4294967297 \"past 32 bits\"\n"
                   "\"FIRST\" 2 \"second\"\n"
                   "   # comment line indented\n"
                   "\t\"LAST\"\t6\t\"tab separated\" trailing\n"
                   "END\n"),
              1);
    // The count matches the 7 lines read, although only two of those keys can be found.
    EXPECT_EQ(table.numEntries, 7);
    // On a duplicate key the first text stays and the later line is only reported.
    EXPECT_EQ(Wide(stdStrTable_Find(&table, "FIRST")), u"first");
    // A number past 32 bits rejects the whole line instead of wrapping round.
    EXPECT_EQ(stdStrTable_Find(&table, "BIGNUMBER"), nullptr);
    EXPECT_TRUE(Logged(">>> \"BIGNUMBER\" 4294967297"));
    // Tabs work as separators, and text after the closing quote is ignored.
    EXPECT_EQ(Wide(stdStrTable_Find(&table, "LAST")), u"tab separated");
    EXPECT_EQ(stdStrTable_Find(&table, "NONUMBER"), nullptr);
    EXPECT_EQ(stdStrTable_Find(&table, "NOTEXT"), nullptr);
    EXPECT_TRUE(Logged("Cannot understand this line in string table 't.uni'.\n   >>> no quotes at all\n"));
    EXPECT_TRUE(Logged(">>> \"NONUMBER\"\n"));
    EXPECT_TRUE(Logged(">>> \"NOTEXT\" 5\n"));
    EXPECT_TRUE(Logged("The key 'FIRST' is in the string table 't.uni' more than once.\n   >>>\"FIRST\" 2 \"second\"\n"));
}

TEST_F(StrTableFixture, LongLinesAreCutNotCarriedOver)
{
    // The long line is cut inside its text, so its closing quote is lost; the
    // rest of it must not be taken as the next entry.
    std::string tail(400, 'x');
    // After 400 characters the tail holds a closing quote followed by a complete entry, which
    // would be read as an entry if the rest of the cut line were carried over.
    tail += "\" \"INJECTED\" 9 \"bad\"";
    // The count is 2, for LONG and NEXT, so END comes exactly where expected only if the cut tail
    // is not taken as an extra line.
    ASSERT_EQ(Load("MSGS 2\n\"LONG\" 1 \"" + tail + "\n\"NEXT\" 2 \"next\"\nEND\n"), 1);
    EXPECT_EQ(stdStrTable_Find(&table, "LONG"), nullptr);
    EXPECT_EQ(stdStrTable_Find(&table, "INJECTED"), nullptr);
    EXPECT_EQ(Wide(stdStrTable_Find(&table, "NEXT")), u"next");
    EXPECT_TRUE(Logged("Cannot understand this line"));

    // A text that fits the 254 characters is kept whole.
    stdStrTable_Free(&table);
    // 240 characters fit within the limit, and they come back unchanged.
    std::string fits(240, 'y');
    ASSERT_EQ(Load("MSGS 1\n\"K\" 1 \"" + fits + "\"\nEND\n"), 1);
    EXPECT_EQ(Wide(stdStrTable_Find(&table, "K")), std::u16string(fits.begin(), fits.end()));
}

TEST_F(StrTableFixture, FreeOnlyWhenLoaded)
{
    stdStrTable_Free(&table); // a cleared record: nothing
    ASSERT_EQ(Load(genText_StrTable({{"A", 1, "a"}})), 1);
    stdStrTable_Free(&table);
    stdStrTable_Free(&table); // second time: the marker is gone
    // After the second Free the hash table pointer is still null; that call found no marker and
    // did nothing.
    EXPECT_EQ(table.hashTable, nullptr);
}

TEST_F(StrTableFixture, ReadLineSkipsComments)
{
    // Empty lines, blank lines, an indented '#' line and a line of only blanks before CR LF are
    // all skipped; a line that starts with ';' is kept here, unlike in stdTextFile.
    genText_MemPut("c.txt", "\n   \n\t# c\r\n  \r\n;kept\n");
    stdFile_t file = hooks.fileOpen("c.txt", "rt");
    char buf[64];
    // The line comes back with its line break still on it, and once the file is used up the call
    // returns 0.
    EXPECT_EQ(stdStrTable_ReadLine(file, buf, sizeof buf), 1);
    EXPECT_STREQ(buf, ";kept\n");
    EXPECT_EQ(stdStrTable_ReadLine(file, buf, sizeof buf), 0);
    hooks.fileClose(file);

    // The wide text is stored as 16-bit little-endian units, low byte first, which is how
    // ReadLineW is fed here.
    std::u16string wide = u"# c\n  \nline\n";
    std::string bytes;
    for (char16_t c : wide) {
        bytes += (char)(c & 0xff);
        bytes += (char)(c >> 8);
    }
    genText_MemPut("w.txt", bytes);
    file = hooks.fileOpen("w.txt", "rb");
    char16_t wbuf[32];
    // The buffer size is given as the number of char16_t elements in wbuf, and the same skipping
    // rules apply to wide lines.
    EXPECT_EQ(stdStrTable_ReadLineW(file, wbuf, 32), 1);
    EXPECT_EQ(std::u16string(wbuf), u"line\n");
    EXPECT_EQ(stdStrTable_ReadLineW(file, wbuf, 32), 0);
    hooks.fileClose(file);
}

TEST_F(StrTableFixture, OutOfMemoryRaisesTheAssertion)
{
    // alloc is replaced after Startup and the load still uses the new slot, so the test relies on
    // the core reading its hooks through the table it was given.
    hooks.alloc = [](size_t) -> void* { return nullptr; };
    EXPECT_EQ(Load(genText_StrTable({{"A", 1, "a"}})), 0);
    // Exactly one assertion is raised, and the record is left unmarked.
    EXPECT_EQ(gAsserts, 1);
    EXPECT_TRUE(Logged("Out of memory--cannot load string table"));
    EXPECT_EQ(table.marker, 0u);
}
