// GOB archives: directory loading (sound and damaged archives from the
// generator), lookup, open-file slots, and reads, lines and seeks inside
// entries sharing one handle.
#include "Win95/stdGob.h"

#include "General/stdCore.h"
#include "genGob.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Collects the text of every error and warning printed through the hooks; it is cleared in SetUp
// and before each damaged-archive case.
std::string gErrors;
// Net count of live blocks, raised by alloc and by realloc of null, and lowered by free of a
// non-null block; TearDown expects zero.
int gLiveBlocks;
// Records the mode string of each open made through the hooks, in order.
std::vector<std::string> gOpenModes;
// A positive N makes the Nth read from then on come back short; after that the count stays at 0
// and reads behave normally again.
int gReadsUntilFailure; // 0 = reads never fail

int CaptureError(const char* format, ...)
{
    char buf[2048];
    va_list args;
    va_start(args, format);
    // Text longer than the 2048-byte buffer is truncated before it is appended.
    vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    gErrors += buf;
    return 0;
}

void* CountingAlloc(size_t size)
{
    gLiveBlocks++;
    return malloc(size);
}
void CountingFree(void* block)
{
    // Freeing null is not counted, which mirrors realloc of null being counted as a new block.
    if (block)
        gLiveBlocks--;
    free(block);
}
void* CountingRealloc(void* block, size_t size)
{
    // Realloc of null acts as malloc, so it adds a block; resizing a live block leaves the count
    // unchanged.
    if (!block)
        gLiveBlocks++;
    return realloc(block, size);
}

stdFile_t RecordingOpen(const char* path, const char* mode)
{
    gOpenModes.push_back(mode);
    return stdCore_FileOpen(path, mode);
}

size_t FailingRead(stdFile_t file, void* buffer, size_t size)
{
    // With gReadsUntilFailure set to 2, the first read decrements it to 1 and reads normally; the
    // second read decrements it to 0 and returns half the requested size without touching the
    // buffer.
    if (gReadsUntilFailure > 0 && --gReadsUntilFailure == 0)
        return size / 2;
    return stdCore_FileRead(file, buffer, size);
}

// These hooks open nothing and read nothing; one test installs them after start-up to show that
// the archive module no longer reads through the fixture's table.
stdFile_t NoOpen(const char*, const char*) { return 0; }
size_t NoRead(stdFile_t, void*, size_t) { return 0; }

class stdGobTest : public ::testing::Test {
protected:
    // The table lives in the fixture so tests can change its slots after stdCore_Startup and
    // stdGob_Startup have received it.
    stdPlatformHooks hs;
    std::string dir;
    std::vector<stdGobArchive*> loaded;

    void SetUp() override
    {
        gErrors.clear();
        gOpenModes.clear();
        gLiveBlocks = 0;
        gReadsUntilFailure = 0;
        stdCore_InitDefaultHooks(&hs);
        hs.printError = CaptureError;
        hs.printWarning = CaptureError;
        hs.alloc = CountingAlloc;
        hs.free = CountingFree;
        hs.realloc = CountingRealloc;
        hs.fileOpen = RecordingOpen;
        hs.fileRead = FailingRead;
        stdCore_Startup(&hs);
        stdGob_Startup(&hs);
        // An empty directory name means the temporary directory could not be made, and every later
        // write would fail.
        dir = genCore_TempDir("gob");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override
    {
        // Every archive recorded is freed before the block count is checked, and stdGob_Shutdown
        // runs only after that.
        for (stdGobArchive* a : loaded)
            stdGob_Free(a);
        EXPECT_EQ(gLiveBlocks, 0) << "blocks left after every archive was freed";
        stdGob_Shutdown();
    }

    std::string WriteFile(const std::string& name, const genBytes& bytes)
    {
        std::string path = dir + "/" + name;
        EXPECT_TRUE(genCore_WriteFile(path, bytes));
        return path;
    }
    stdGobArchive* Load(const std::vector<genGobEntry>& entries, int slots = 16)
    {
        // Each call rewrites the same test.gob file; non-null archives are recorded so TearDown
        // frees them.
        stdGobArchive* a = stdGob_Load(WriteFile("test.gob", genGob_Build(entries)).c_str(), slots, 0);
        if (a)
            loaded.push_back(a);
        return a;
    }
};

std::string ReadAll(stdGobFile* f)
{
    std::string out;
    // A 7-byte chunk means most entry sizes end partway through a chunk, so the short final read
    // is exercised; the loop ends on the first read that returns 0.
    char buf[7];
    size_t n;
    while ((n = stdGob_FileRead(f, buf, sizeof buf)) > 0)
        out.append(buf, n);
    return out;
}

std::vector<std::string> AllLines(stdGobFile* f, int size = 256)
{
    std::vector<std::string> lines;
    std::vector<char> buf(size);
    // Each line is copied as a C string, so anything after an embedded zero byte is lost from the
    // recorded line.
    while (stdGob_FileGets(f, buf.data(), size))
        lines.push_back(buf.data());
    return lines;
}

std::vector<std::u16string> AllWideLines(stdGobFile* f, int count = 256)
{
    std::vector<std::u16string> lines;
    // The count is in char16_t units, not bytes.
    std::vector<char16_t> buf(count);
    while (stdGob_FileGetws(f, buf.data(), count))
        lines.push_back(buf.data());
    return lines;
}

genBytes Pattern(size_t n, uint8_t seed)
{
    genBytes b(n);
    // Byte i is seed + 7*i, wrapping mod 256; for example, seed 3 gives 3, 10, 17, and so on.
    for (size_t i = 0; i < n; i++)
        b[i] = (uint8_t)(seed + i * 7);
    return b;
}

std::string AsString(const genBytes& b) { return std::string(b.begin(), b.end()); }

} // namespace

TEST_F(stdGobTest, GeneratedArchiveReadsBackEntryForEntry)
{
    // The entries cover a text entry, one larger than 65535 bytes, an empty entry, and a single
    // byte, with backslash folder names stored as given.
    std::vector<genGobEntry> entries = {
        {"a.txt", genGob_Text("alpha\n")},
        {"3do\\mat\\big.mat", Pattern(70000, 3)},
        {"empty.dat", {}},
        {"misc\\z.bin", Pattern(1, 200)},
    };
    stdGobArchive* a = Load(entries);
    ASSERT_NE(a, nullptr) << gErrors;
    ASSERT_EQ(a->numEntries, entries.size());
    for (size_t i = 0; i < entries.size(); i++) {
        SCOPED_TRACE(entries[i].name);
        EXPECT_STREQ(a->entries[i].fileName, entries[i].name.c_str());
        stdGobFile* f = stdGob_FileOpen(a, entries[i].name.c_str());
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(ReadAll(f), AsString(entries[i].bytes));
        // After reading to the end, the position equals the entry size and end-of-file is set,
        // including for the empty entry at position 0.
        EXPECT_EQ(stdGob_FileTell(f), (long)entries[i].bytes.size());
        EXPECT_TRUE(stdGob_FileEof(f));
        stdGob_FileClose(f);
    }
    EXPECT_EQ(gErrors, "");
}

TEST_F(stdGobTest, ArchivesOpenReadOnlyThroughTheCopyTakenAtStartup)
{
    std::string path = WriteFile("copy.gob", genGob_Build({{"x.txt", genGob_Text("kept")}}));
    // The search path redirects the shared table after start-up; the archive
    // module must keep reading through the slots it copied.
    hs.fileOpen = NoOpen;
    hs.fileRead = NoRead;
    stdGobArchive* a = stdGob_Load(path.c_str(), 16, 0);
    ASSERT_NE(a, nullptr) << gErrors;
    loaded.push_back(a);
    stdGobFile* f = stdGob_FileOpen(a, "x.txt");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ReadAll(f), "kept");
    // Only one open went through the recording hook, the archive file itself, so opening an entry
    // does not open the file again.
    ASSERT_EQ(gOpenModes.size(), 1u);
    EXPECT_EQ(gOpenModes[0], "rb"); // "r+b" fails on read-only media
}

TEST_F(stdGobTest, TwoEntriesReadAlternatelyEachGetTheirOwnData)
{
    // At 13 bytes a turn, first.bin ends after 77 turns, and at 5 bytes, second.bin ends after
    // 156; the 200 turns carry both past their ends, where reads return 0.
    genBytes first = Pattern(1000, 1), second = Pattern(777, 99);
    stdGobArchive* a = Load({{"first.bin", first}, {"second.bin", second}});
    ASSERT_NE(a, nullptr);
    stdGobFile* f1 = stdGob_FileOpen(a, "first.bin");
    stdGobFile* f2 = stdGob_FileOpen(a, "second.bin");
    ASSERT_TRUE(f1 && f2);
    std::string got1, got2;
    char buf[13];
    for (int turn = 0; turn < 200; turn++) {
        size_t n1 = stdGob_FileRead(f1, buf, 13);
        got1.append(buf, n1);
        size_t n2 = stdGob_FileRead(f2, buf, 5);
        got2.append(buf, n2);
        if (turn == 20) { // a seek and a close in between must not disturb the other file
            // Origin 1 with offset 0 leaves f2 where it was; f3 opens and reads the same entry as
            // f1, then closes, without moving f1.
            stdGob_FileSeek(f2, 0, 1);
            stdGobFile* f3 = stdGob_FileOpen(a, "first.bin");
            stdGob_FileRead(f3, buf, 3);
            stdGob_FileClose(f3);
        }
    }
    EXPECT_EQ(got1, AsString(first));
    EXPECT_EQ(got2, AsString(second));
}

TEST_F(stdGobTest, SeventeenthOpenFailsUntilOneIsClosed)
{
    stdGobArchive* a = Load({{"one.txt", genGob_Text("1")}, {"two.txt", genGob_Text("2")}});
    ASSERT_NE(a, nullptr);
    std::vector<stdGobFile*> open;
    // Sixteen opens fill the 16 slots Load asks for; alternating names shows the slots are shared
    // by the whole archive, not counted per entry.
    for (int i = 0; i < 16; i++) {
        open.push_back(stdGob_FileOpen(a, i % 2 ? "one.txt" : "two.txt"));
        ASSERT_NE(open.back(), nullptr) << i;
    }
    EXPECT_EQ(stdGob_FileOpen(a, "one.txt"), nullptr);
    // Closing one slot frees it for a new open, which reads its entry from the start; the next
    // open finds the slots full again.
    stdGob_FileClose(open[5]);
    stdGobFile* again = stdGob_FileOpen(a, "two.txt");
    ASSERT_NE(again, nullptr);
    char c = 0;
    EXPECT_EQ(stdGob_FileRead(again, &c, 1), 1u);
    EXPECT_EQ(c, '2');
    EXPECT_EQ(stdGob_FileOpen(a, "two.txt"), nullptr);
}

TEST_F(stdGobTest, LookupLowersTheAskedNameOnly)
{
    // A 127-character stored name is the longest the lookup cases compare.
    std::string longName(127, 'n');
    stdGobArchive* a = Load({
        {"dir\\file.txt", genGob_Text("lower")},
        {"Upper.txt", genGob_Text("upper")},
        {longName, genGob_Text("long")},
        {"dup.txt", genGob_Text("first")},
        {"dup.txt", genGob_Text("second")},
    });
    ASSERT_NE(a, nullptr);
    const struct {
        std::string ask;
        const char* want; // null: not found
    } cases[] = {
        {"dir\\file.txt", "lower"},
        {"DIR\\FILE.TXT", "lower"},
        {"Dir\\File.Txt", "lower"},
        {"dir/file.txt", nullptr}, // folders are backslashes only
        {"file.txt", nullptr},
        {"Upper.txt", nullptr}, // stored with a capital: never found
        {"upper.txt", nullptr},
        {longName + "ignored past 127", "long"},
        {"dup.txt", "first"},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ask);
        stdGobFile* f = stdGob_FileOpen(a, c.ask.c_str());
        if (!c.want) {
            EXPECT_EQ(f, nullptr);
            continue;
        }
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(ReadAll(f), c.want);
        stdGob_FileClose(f);
    }
}

TEST_F(stdGobTest, SeekAndTell)
{
    // pad.bin sits before digits.txt, so positions inside digits.txt must be counted from its own
    // start rather than from the file's start.
    stdGobArchive* a = Load({{"pad.bin", genGob_Text("padding")}, {"digits.txt", genGob_Text("0123456789")}});
    ASSERT_NE(a, nullptr);
    stdGobFile* f = stdGob_FileOpen(a, "digits.txt");
    ASSERT_NE(f, nullptr);
    const struct {
        // Each case first seeks to startAt from the start, then applies offset with origin 0
        // (start), 1 (current) or 2 (end); a refused seek must leave the position at startAt.
        long startAt, offset;
        int origin;
        int wantOk;
        long wantPos;
        const char* wantRead; // a read of 10 bytes afterwards
    } cases[] = {
        {0, -4, 2, 1, 6, "6789"},
        {0, 3, 0, 1, 3, "3456789"},
        {3, 2, 1, 1, 5, "56789"},
        {5, 0, 2, 1, 10, ""},
        {0, 25, 0, 1, 25, ""},   // past the end is allowed, reads nothing
        {4, -1, 0, 0, 4, "456789"}, // negative positions are refused
        {4, -11, 2, 0, 4, "456789"},
        {4, -5, 1, 0, 4, "456789"},
        {4, LONG_MAX, 1, 0, 4, "456789"}, // overflow
        {4, 1, 3, 0, 4, "456789"},  // unknown origin
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.startAt << " " << c.offset << " " << c.origin);
        ASSERT_EQ(stdGob_FileSeek(f, c.startAt, 0), 1);
        EXPECT_EQ(stdGob_FileSeek(f, c.offset, c.origin), c.wantOk);
        EXPECT_EQ(stdGob_FileTell(f), c.wantPos);
        char buf[10];
        size_t n = stdGob_FileRead(f, buf, 10);
        EXPECT_EQ(std::string(buf, n), c.wantRead);
    }
}

TEST_F(stdGobTest, EofIsReportedWhenThePositionReachesTheEntrySize)
{
    // next.txt follows x.txt, so a line reader that ran past its entry's end would pick up "NEXT".
    stdGobArchive* a = Load({{"x.txt", genGob_Text("ab\nc")}, {"next.txt", genGob_Text("NEXT\n")}});
    ASSERT_NE(a, nullptr);
    stdGobFile* f = stdGob_FileOpen(a, "x.txt");
    ASSERT_NE(f, nullptr);
    char buf[32];
    ASSERT_NE(stdGob_FileGets(f, buf, sizeof buf), nullptr);
    EXPECT_STREQ(buf, "ab\n");
    EXPECT_FALSE(stdGob_FileEof(f)); // one byte left is not the end
    // The final one-character line without a line end is delivered, and the
    // line stops at the entry's end rather than running into the next entry.
    ASSERT_NE(stdGob_FileGets(f, buf, sizeof buf), nullptr);
    EXPECT_STREQ(buf, "c");
    EXPECT_TRUE(stdGob_FileEof(f));
    // Once at the end, FileGets returns null and leaves the position at the size, 4.
    EXPECT_EQ(stdGob_FileGets(f, buf, sizeof buf), nullptr);
    EXPECT_EQ(stdGob_FileTell(f), 4);
}

TEST_F(stdGobTest, LinesKeepCarriageReturnsAndStayInsideTheCallersBuffer)
{
    stdGobArchive* a = Load({{"crlf.txt", genGob_Text("one\r\ntwo\r\n\r\nabcdefgh\nend")}});
    ASSERT_NE(a, nullptr);
    stdGobFile* f = stdGob_FileOpen(a, "crlf.txt");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(AllLines(f), (std::vector<std::string>{"one\r\n", "two\r\n", "\r\n", "abcdefgh\n", "end"}));

    // Offset 12 is "one\r\n" (5) + "two\r\n" (5) + "\r\n" (2), the start of "abcdefgh\n".
    ASSERT_EQ(stdGob_FileSeek(f, 12, 0), 1);
    char guarded[8];
    memset(guarded, '#', sizeof guarded);
    std::vector<std::string> pieces;
    // A size of 4 allows 3 characters plus the terminator, so "abcdefgh\n" comes back as "abc",
    // "def" and "gh\n", and bytes 4 to 7 must keep their '#'.
    while (stdGob_FileGets(f, guarded, 4)) {
        pieces.push_back(guarded);
        EXPECT_EQ(std::string(guarded + 4, 4), "####");
    }
    EXPECT_EQ(pieces, (std::vector<std::string>{"abc", "def", "gh\n", "end"}));
}

TEST_F(stdGobTest, WideLinesToTheEnd)
{
    stdGobArchive* a = Load({
        {"w.uni", genGob_Wide(u"one\r\ntwo\r\nz")},
        {"odd.uni", genBytes{'a', 0, 'b'}}, // a half character at the end
    });
    ASSERT_NE(a, nullptr);
    stdGobFile* f = stdGob_FileOpen(a, "w.uni");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(AllWideLines(f), (std::vector<std::u16string>{u"one\r\n", u"two\r\n", u"z"}));
    EXPECT_TRUE(stdGob_FileEof(f));

    ASSERT_EQ(stdGob_FileSeek(f, 0, 0), 1);
    char16_t guarded[6];
    for (char16_t& c : guarded)
        c = u'#';
    std::vector<std::u16string> pieces;
    // A count of 3 holds 2 units plus the terminator, so "one\r\n" splits into "on", "e\r" and
    // "\n".
    while (stdGob_FileGetws(f, guarded, 3)) {
        pieces.push_back(guarded);
        EXPECT_EQ(std::u16string(guarded + 3, 3), u"###");
    }
    EXPECT_EQ(pieces, (std::vector<std::u16string>{u"on", u"e\r", u"\n", u"tw", u"o\r", u"\n", u"z"}));

    stdGobFile* odd = stdGob_FileOpen(a, "odd.uni");
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(AllWideLines(odd), (std::vector<std::u16string>{u"a"}));
}

TEST_F(stdGobTest, ZeroBytesInsideALineDoNotStallTheReader)
{
    // The text entry is "ab", a zero byte, then "cd\nef\n"; the wide entry places a zero unit
    // after x the same way.
    genBytes text = genGob_Text("ab");
    text.push_back(0);
    genBytes rest = genGob_Text("cd\nef\n");
    text.insert(text.end(), rest.begin(), rest.end());
    genBytes wide = genGob_Wide(u"x");
    wide.push_back(0), wide.push_back(0);
    genBytes wideRest = genGob_Wide(u"y\nz\n");
    wide.insert(wide.end(), wideRest.begin(), wideRest.end());
    stdGobArchive* a = Load({{"z.txt", genBytes{0, 'q', '\n', 'r', '\n'}}, {"mid.txt", text}, {"w.uni", wide}});
    ASSERT_NE(a, nullptr);

    stdGobFile* z = stdGob_FileOpen(a, "z.txt");
    // "\0q\n" shows as an empty line because the copy stops at the zero, yet the reader moves past
    // it to "r\n" instead of stalling.
    EXPECT_EQ(AllLines(z), (std::vector<std::string>{"", "r\n"}));
    stdGobFile* mid = stdGob_FileOpen(a, "mid.txt");
    EXPECT_EQ(AllLines(mid), (std::vector<std::string>{"ab", "ef\n"}));
    // The position reaching the full size shows every byte was consumed, including the ones hidden
    // behind the zero.
    EXPECT_EQ(stdGob_FileTell(mid), (long)text.size());
    stdGobFile* w = stdGob_FileOpen(a, "w.uni");
    EXPECT_EQ(AllWideLines(w), (std::vector<std::u16string>{u"x", u"z\n"}));
    EXPECT_EQ(stdGob_FileTell(w), (long)wide.size());
}

TEST_F(stdGobTest, EveryDamagedArchiveFromTheGenerator)
{
    const struct {
        genGobFault fault;
        // The message is searched for as a substring of everything printed during the load.
        const char* message; // null: the archive loads
    } cases[] = {
        {genGobFault::EmptyFile, "Short header"},
        {genGobFault::ShortHeader, "Short header"},
        {genGobFault::BadSignature, "Error: Bad signature in header of gob file.\n"},
        {genGobFault::BadVersion, "Error: Bad version 21 for gob file\n"},
        {genGobFault::DirectoryPastEnd, "lies outside gob file"},
        {genGobFault::DirectoryOffsetHuge, "lies outside gob file"},
        {genGobFault::CountTooLarge, "Directory of 3 entries does not fit"},
        {genGobFault::CountHuge, "Directory of 2147483648 entries does not fit"},
        {genGobFault::TruncatedDirectory, "does not fit"},
        {genGobFault::EntryOffsetPastEnd, "Entry 1 of gob file"},
        {genGobFault::EntrySizePastEnd, "Entry 1 of gob file"},
        {genGobFault::EntryRangeWraps, "Entry 1 of gob file"},
        {genGobFault::NameUnterminated, nullptr},
    };
    // The table must list every fault the generator offers, so a new fault cannot go untested.
    ASSERT_EQ(std::size(cases), genGob_Faults().size());
    for (const auto& c : cases) {
        const char* name = "";
        // The generator's name for the fault labels the trace and the file; it stays "" if the
        // fault is not listed.
        for (const genGobFaultInfo& info : genGob_Faults())
            if (info.fault == c.fault)
                name = info.name;
        SCOPED_TRACE(name);
        gErrors.clear();
        std::string path = WriteFile(std::string(name) + ".gob", genGob_BuildFaulty(c.fault));
        stdGobArchive* a = stdGob_Load(path.c_str(), 16, 0);
        if (c.message) {
            EXPECT_EQ(a, nullptr);
            EXPECT_NE(gErrors.find(c.message), std::string::npos) << gErrors;
            // A refused load must release every block it allocated along the way.
            EXPECT_EQ(gLiveBlocks, 0) << "a failed load keeps nothing";
            continue;
        }
        ASSERT_NE(a, nullptr) << gErrors;
        loaded.push_back(a);
        // The unterminated 128-byte name is cut to 127 characters, and the archive's other entry
        // still reads normally.
        EXPECT_EQ(strlen(a->entries[0].fileName), 127u); // terminator forced
        stdGobFile* f = stdGob_FileOpen(a, "dir\\two.bin");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(ReadAll(f), "0123456789");
    }
}

TEST_F(stdGobTest, ShortReadsDuringLoadFailTheLoad)
{
    std::string path = WriteFile("short.gob", genGob_Build(genGob_FaultBase()));
    // Each load opens the file again, and the countdown makes read number failAt come back short.
    for (int failAt = 1; failAt <= 2; failAt++) { // the header, then the entry count
        SCOPED_TRACE(failAt);
        gErrors.clear();
        gReadsUntilFailure = failAt;
        EXPECT_EQ(stdGob_Load(path.c_str(), 16, 0), nullptr);
        EXPECT_NE(gErrors, "");
        EXPECT_EQ(gLiveBlocks, 0);
    }
    // The third read is the directory itself, which has its own message.
    gReadsUntilFailure = 3; // the directory itself
    gErrors.clear();
    EXPECT_EQ(stdGob_Load(path.c_str(), 16, 0), nullptr);
    EXPECT_NE(gErrors.find("Cannot read the directory"), std::string::npos) << gErrors;
}

TEST_F(stdGobTest, LoadRefusals)
{
    EXPECT_EQ(stdGob_Load((dir + "/missing.gob").c_str(), 16, 0), nullptr);
    std::string path = WriteFile("ok.gob", genGob_Build(genGob_FaultBase()));
    // Zero open-file slots are refused even for a sound archive.
    EXPECT_EQ(stdGob_Load(path.c_str(), 0, 0), nullptr);
    stdGob_Shutdown();
    // Once stdGob_Shutdown has run, loads are refused until stdGob_Startup is called again.
    EXPECT_EQ(stdGob_Load(path.c_str(), 16, 0), nullptr); // not started
    stdGob_Startup(&hs);
    // Free with null is called here, and the test goes on only if it returns.
    stdGob_Free(nullptr);

    stdGobArchive* a = stdGob_Load(path.c_str(), 16, 0);
    ASSERT_NE(a, nullptr);
    loaded.push_back(a);
    stdGobFile* f = stdGob_FileOpen(a, "one.txt");
    ASSERT_NE(f, nullptr);
    // The archive stays in the list so TearDown still frees it; after stdGob_Unload, lookups fail,
    // and the already open file reads nothing.
    stdGob_Unload(a);
    EXPECT_EQ(stdGob_FileOpen(a, "one.txt"), nullptr);
    char buf[4];
    EXPECT_EQ(stdGob_FileRead(f, buf, 4), 0u); // its entry went with the directory
}

TEST_F(stdGobTest, EmptyArchiveLoads)
{
    // An archive with no entries loads, has zero entries, and finds no name.
    stdGobArchive* a = Load({});
    ASSERT_NE(a, nullptr) << gErrors;
    EXPECT_EQ(a->numEntries, 0u);
    EXPECT_EQ(stdGob_FileOpen(a, "anything"), nullptr);
}
