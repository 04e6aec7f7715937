/*
 * Tests drive stdRegistry against a settings file that each test gets in a fresh temporary folder.
 * They check how Open treats a stored "Version", the type and bytes each setter stores, how
 * getters deal with sizes and caller buffers, that calls fail quietly while no key is open, that
 * writes go through a ".tmp" file beside the settings, and that a malformed file still loads. The
 * fixture points platSettings at the file before any Open and resets it afterwards. Stored reads
 * raw values through platSettings so the checks do not depend on stdRegistry's own getters.
 */
#include "Win95/stdRegistry.h"
#include "Platform/platFile.h"
#include "Platform/platSettings.h"
#include "genCore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

// The key every test opens; the section headers written into the file by hand spell this same
// path.
const char kKey[] = "Software\\Quellmark\\Varkhollow\\Demo2";

// Every test gets its own settings file in a fresh folder.
class stdRegistryTest : public ::testing::Test {
protected:
    std::string dir;
    std::string file;

    // The settings path must be set before any stdRegistry_Open, since that call reads and creates
    // this file.
    void SetUp() override
    {
        dir = genCore_TempDir("reg");
        ASSERT_FALSE(dir.empty());
        file = dir + "/settings.ini";
        platSettings_SetPath(file.c_str());
    }
    // Closing first means no test starts with a key left open by an earlier one.
    void TearDown() override
    {
        stdRegistry_Close();
        platSettings_SetPath(nullptr);
    }

    void WriteFile(const std::string& text) { ASSERT_TRUE(genCore_WriteFile(file, text)); }
    std::string FileText()
    {
        std::string s;
        EXPECT_TRUE(platFile_ReadAll(file.c_str(), s));
        return s;
    }
    // Type and size of a value as stored, straight from the store.
    bool Stored(const char* name, uint32_t* type, std::string* data)
    {
        char buf[256];
        // Size goes in as the buffer capacity and comes back as the stored byte count; data takes
        // exactly that many bytes, so a string stored without a terminator compares equal to its
        // plain text.
        size_t size = sizeof buf;
        if (platSettings_QueryValue(HKEY_LOCAL_MACHINE, kKey, name, type, buf, &size) != platSettings_Ok)
            return false;
        data->assign(buf, size);
        return true;
    }
};

} // namespace

// Each case writes a file holding a Version, two values, a subkey and a sibling key, then opens
// with another version. When kept, the values and subkey survive; otherwise the key is emptied,
// subkey included. In every case the sibling key survives and Version is rewritten as the opened
// text.
TEST_F(stdRegistryTest, OpenKeepsOrEmptiesTheKeyByVersion)
{
    const struct {
        const char* stored; // null: no "Version" value
        const char* opened;
        bool kept;
    } cases[] = {
        {"0.1", "0.1", true},
        {"Demo-A", "demo-a", true}, // letter case alone is no difference
        {"0.2", "0.1", false},
        {"0.1", "0.10", false},
        {"", "0.1", false},
        {nullptr, "0.1", true}, // a missing version is not a mismatch
    };
    for (const auto& c : cases) {
        std::string text = "[HKEY_LOCAL_MACHINE\\Software\\Quellmark\\Varkhollow\\Demo2]\n";
        if (c.stored)
            text += std::string("Version=sz:") + c.stored + "\n";
        // The four bytes are little-endian, so tickRate reads back as 0x1E, which is the 30 the
        // kept cases expect.
        text += "tickRate=bin:1E000000\nplayerShortName=sz:Kyra\n";
        text += "[HKEY_LOCAL_MACHINE\\Software\\Quellmark\\Varkhollow\\Demo2\\Sub]\nx=bin:01\n";
        text += "[HKEY_LOCAL_MACHINE\\Software\\Quellmark\\Other]\nkeep=bin:07000000\n";
        WriteFile(text);

        EXPECT_EQ(stdRegistry_Open(HKEY_LOCAL_MACHINE, kKey, c.opened), 1);
        char name[32] = "";
        EXPECT_EQ(stdRegistry_GetInt("tickRate", -1), c.kept ? 30 : -1) << (c.stored ? c.stored : "(none)");
        EXPECT_EQ(stdRegistry_GetString("playerShortName", name, sizeof name, nullptr), c.kept ? 1 : 0);
        EXPECT_EQ(platSettings_KeyExists(HKEY_LOCAL_MACHINE, "Software\\Quellmark\\Varkhollow\\Demo2\\Sub"),
                  c.kept ? 1 : 0);
        uint32_t type;
        std::string version;
        ASSERT_TRUE(Stored("Version", &type, &version));
        EXPECT_EQ(type, (uint32_t)REG_SZ);
        // Even the kept "Demo-A" case ends with "demo-a", because the value stored is the opened
        // text.
        EXPECT_EQ(version, c.opened); // written as given, without a terminating zero
        EXPECT_EQ(platSettings_KeyExists(HKEY_LOCAL_MACHINE, "Software\\Quellmark\\Other"), 1);
        stdRegistry_Close();
    }
}

TEST_F(stdRegistryTest, OpenCreatesTheKeyAndTheFile)
{
    EXPECT_EQ(stdRegistry_Open(HKEY_LOCAL_MACHINE, kKey, "0.1"), 1);
    std::string text = FileText();
    EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\Software\\Quellmark\\Varkhollow\\Demo2]\nVersion=sz:0.1\n"),
              std::string::npos)
        << text;
    // Opening again with a changed version leaves only the new version.
    EXPECT_EQ(stdRegistry_SetInt("viewSize", 3), 1);
    // The new version empties the key, so viewSize is gone and the getter falls back to its
    // default of 99.
    EXPECT_EQ(stdRegistry_Open(HKEY_LOCAL_MACHINE, kKey, "0.2"), 1);
    EXPECT_EQ(stdRegistry_GetInt("viewSize", 99), 99);
}

// Every numeric setter stores four little-endian bytes as REG_BINARY. For example, -2 becomes fe
// ff ff ff, and 0.75f, whose float bits are 0x3F400000, is stored low byte first as 00 00 40 3f.
TEST_F(stdRegistryTest, ValuesAreStoredWithTheirTypesAndSizes)
{
    ASSERT_EQ(stdRegistry_Open(HKEY_LOCAL_MACHINE, kKey, "0.1"), 1);
    const uint8_t guid[16] = {0xde, 0xad, 0xbe, 0xef, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0x0a, 0xff};
    EXPECT_EQ(stdRegistry_SetInt("displayMode", -2), 1);
    EXPECT_EQ(stdRegistry_SetFloat("sfxVolume", 0.75f), 1);
    EXPECT_EQ(stdRegistry_SetBool("b3DAccel", 5), 1);
    EXPECT_EQ(stdRegistry_SetBinary("3DDeviceGUID", guid, sizeof guid), 1);
    EXPECT_EQ(stdRegistry_SetString("playerShortName", "Kyra"), 1);
    EXPECT_EQ(stdRegistry_SetString("empty", ""), 1);

    const struct {
        const char* name;
        uint32_t type;
        std::string data;
    } cases[] = {
        {"displayMode", REG_BINARY, std::string("\xfe\xff\xff\xff", 4)},
        {"sfxVolume", REG_BINARY, std::string("\x00\x00\x40\x3f", 4)},
        {"b3DAccel", REG_BINARY, std::string("\x05\x00\x00\x00", 4)}, // the caller's value, unchanged
        {"3DDeviceGUID", REG_BINARY, std::string(reinterpret_cast<const char*>(guid), 16)},
        {"playerShortName", REG_SZ, "Kyra"}, // no terminating zero
        {"empty", REG_SZ, ""},
    };
    for (const auto& c : cases) {
        uint32_t type = 0;
        std::string data;
        ASSERT_TRUE(Stored(c.name, &type, &data)) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(data, c.data) << c.name;
    }

    EXPECT_EQ(stdRegistry_GetInt("displayMode", 0), -2);
    EXPECT_EQ(stdRegistry_GetFloat("sfxVolume", 0.0f), 0.75f);
    EXPECT_EQ(stdRegistry_GetBool("b3DAccel", 0), 5);
    uint8_t back[16] = {};
    EXPECT_EQ(stdRegistry_GetBinary("3DDeviceGUID", back, sizeof back), 1);
    EXPECT_EQ(memcmp(back, guid, 16), 0);
    // Value names compare without regard to case, as registry names do.
    EXPECT_EQ(stdRegistry_GetInt("DISPLAYMODE", 0), -2);
}

// GetInt, GetBool and GetFloat give the default only for a missing value or one over four bytes.
// Shorter data is zero-padded, so the two bytes 34 12 read as 0x1234, and the text "abcd" (61 62
// 63 64) reads as 0x64636261.
TEST_F(stdRegistryTest, FourByteGettersUseOnlyTheSize)
{
    ASSERT_EQ(stdRegistry_Open(HKEY_LOCAL_MACHINE, kKey, "0.1"), 1);
    const uint8_t eight[8] = {1, 0, 0, 0, 2, 0, 0, 0};
    const uint8_t two[2] = {0x34, 0x12};
    ASSERT_EQ(stdRegistry_SetBinary("eight", eight, 8), 1);
    ASSERT_EQ(stdRegistry_SetBinary("two", two, 2), 1);
    ASSERT_EQ(stdRegistry_SetString("text", "abcd"), 1);
    ASSERT_EQ(stdRegistry_SetString("long", "abcde"), 1);

    const struct {
        const char* name;
        int32_t want; // with default 77
    } cases[] = {
        {"eight", 77},                   // longer than 4 bytes: the default
        {"long", 77},                    // the same for a 5-byte text
        {"two", 0x1234},                 // shorter: the missing bytes read as zero
        {"text", 0x64636261},            // the stored type is not checked
        {"missing", 77},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stdRegistry_GetInt(c.name, 77), c.want) << c.name;
        EXPECT_EQ(stdRegistry_GetBool(c.name, 77), c.want) << c.name;
    }
    EXPECT_EQ(stdRegistry_GetFloat("eight", 1.5f), 1.5f);
    EXPECT_EQ(stdRegistry_GetFloat("missing", 2.5f), 2.5f);
}

// Each buffer is filled with '#' and ends in a zero at index 63, so std::string(buf) always stops
// inside it. The byte at index size must still be '#' after the call, which proves nothing was
// written past the given size.
TEST_F(stdRegistryTest, StringsAreCutAsTheBufferAllows)
{
    ASSERT_EQ(stdRegistry_Open(HKEY_LOCAL_MACHINE, kKey, "0.1"), 1);
    const std::string s31(31, 'a'), s32(32, 'b'), s33(33, 'c'), d40(40, 'd');
    ASSERT_EQ(stdRegistry_SetString("s31", s31.c_str()), 1);
    ASSERT_EQ(stdRegistry_SetString("s32", s32.c_str()), 1);
    ASSERT_EQ(stdRegistry_SetString("s33", s33.c_str()), 1);
    // This text holds '=', a newline, brackets, ';', '%' and bytes outside ASCII, all of which
    // mean something in a line of the file; the last case shows they read back unchanged.
    ASSERT_EQ(stdRegistry_SetString("line", "a=b\n[c];%d\x01\xff"), 1);

    const struct {
        const char* name;
        int size;
        const char* def;
        int result;
        std::string want; // buffer contents up to the terminator; "#" = untouched
    } cases[] = {
        {"s31", 32, "x", 1, s31},
        {"s32", 32, "x", 1, std::string(31, 'b')}, // fits, but the terminator takes the last byte
        {"s33", 32, "x", 0, "x"},                  // longer than the buffer: not read
        {"s33", 32, nullptr, 0, "#"},
        {"missing", 32, d40.c_str(), 0, std::string(31, 'd')}, // at most size-1 of the default
        {"missing", 32, nullptr, 0, "#"},
        {"missing", 1, "abc", 0, ""},
        {"line", 32, nullptr, 1, "a=b\n[c];%d\x01\xff"},
    };
    for (const auto& c : cases) {
        char buf[64];
        memset(buf, '#', sizeof buf);
        buf[sizeof buf - 1] = 0;
        EXPECT_EQ(stdRegistry_GetString(c.name, buf, c.size, c.def), c.result) << c.name << " " << c.size;
        if (c.want == "#") {
            EXPECT_EQ(buf[0], '#') << c.name;
        }
        else {
            EXPECT_EQ(std::string(buf), c.want) << c.name << " " << c.size;
        }
        EXPECT_EQ(buf[c.size], '#') << "wrote past the buffer: " << c.name;
    }
}

// Getting the value back needs a buffer of at least 64 bytes, and exactly 64 bytes are written,
// even into 100. A smaller or zero size fails and leaves the buffer untouched.
TEST_F(stdRegistryTest, BinaryReadsAtMostTheBufferSize)
{
    ASSERT_EQ(stdRegistry_Open(HKEY_LOCAL_MACHINE, kKey, "0.1"), 1);
    std::string name(64, 0);
    for (int i = 0; i < 64; i++)
        name[i] = (char)(i * 5 + 1);
    ASSERT_EQ(stdRegistry_SetBinary("gameName", name.data(), name.size()), 1);

    const struct {
        size_t size;
        int result;
    } cases[] = {{64, 1}, {100, 1}, {63, 0}, {0, 0}};
    for (const auto& c : cases) {
        char buf[128];
        memset(buf, '#', sizeof buf);
        EXPECT_EQ(stdRegistry_GetBinary("gameName", buf, c.size), c.result) << c.size;
        if (c.result) {
            EXPECT_EQ(std::string(buf, 64), name);
        }
        else {
            EXPECT_EQ(buf[0], '#') << "buffer changed on a failed read";
        }
        EXPECT_EQ(buf[64], '#');
    }
    // Only buf[0] is '#' here; it must survive a failed read of a missing value.
    char buf[4] = {'#'};
    EXPECT_EQ(stdRegistry_GetBinary("missing", buf, sizeof buf), 0);
    EXPECT_EQ(buf[0], '#');
}

// Before any Open, setters return 0 and getters return their defaults. GetString still copies an
// empty default, which is why buf[0] becomes zero.
TEST_F(stdRegistryTest, EverythingFailsQuietlyWhileClosed)
{
    char buf[8] = "#";
    EXPECT_EQ(stdRegistry_SetInt("viewSize", 1), 0);
    EXPECT_EQ(stdRegistry_GetInt("viewSize", 9), 9);
    EXPECT_EQ(stdRegistry_GetString("CD Path", buf, sizeof buf, ""), 0);
    EXPECT_EQ(buf[0], 0);

    ASSERT_EQ(stdRegistry_Open(HKEY_LOCAL_MACHINE, kKey, "0.1"), 1);
    ASSERT_EQ(stdRegistry_SetInt("viewSize", 1), 1);
    stdRegistry_Close();
    EXPECT_EQ(stdRegistry_GetInt("viewSize", 9), 9);
    EXPECT_EQ(stdRegistry_SetInt("viewSize", 2), 0);

    // A key removed behind our back cannot be opened: setters say so.
    ASSERT_EQ(stdRegistry_Open(HKEY_LOCAL_MACHINE, kKey, "0.1"), 1);
    // The key is deleted under the open registry; from then on setters fail and getters fall back
    // to their defaults.
    ASSERT_EQ(platSettings_DeleteKey(HKEY_LOCAL_MACHINE, kKey), 1);
    EXPECT_EQ(stdRegistry_SetInt("viewSize", 2), 0);
    EXPECT_EQ(stdRegistry_GetInt("viewSize", 9), 9);
}

// A leftover ".tmp" is neither read nor copied into the settings by Open, and the next write
// simply replaces it. Once a folder holds that name, setters fail, the file stays byte for byte
// the same, and getters still return the values from before the failed writes.
TEST_F(stdRegistryTest, ACrashBeforeTheRenameLosesNothing)
{
    ASSERT_EQ(stdRegistry_Open(HKEY_LOCAL_MACHINE, kKey, "0.1"), 1);
    ASSERT_EQ(stdRegistry_SetInt("tickRate", 30), 1);
    ASSERT_EQ(stdRegistry_SetString("playerShortName", "Kyra"), 1);
    const std::string before = FileText();

    // A write that died before its rename leaves a half-written temporary
    // file beside the settings: it is never read, and the next write works.
    ASSERT_TRUE(genCore_WriteFile(file + ".tmp", std::string("[HKEY_LOCAL_MACHINE\\Softw")));
    EXPECT_EQ(stdRegistry_Open(HKEY_LOCAL_MACHINE, kKey, "0.1"), 1);
    EXPECT_EQ(FileText(), before);
    EXPECT_EQ(stdRegistry_GetInt("tickRate", 0), 30);
    EXPECT_EQ(stdRegistry_SetInt("timeLimit", 5), 1);
    EXPECT_EQ(stdRegistry_GetInt("timeLimit", 0), 5);
    const std::string after = FileText();

    // A write that cannot finish (here the temporary name is taken by a
    // folder) reports failure and keeps the old file whole.
    ASSERT_EQ(mkdir((file + ".tmp").c_str(), 0755), 0);
    EXPECT_EQ(stdRegistry_SetInt("tickRate", 60), 0);
    EXPECT_EQ(stdRegistry_SetString("playerShortName", "Other"), 0);
    EXPECT_EQ(FileText(), after);
    char name[32];
    EXPECT_EQ(stdRegistry_GetString("playerShortName", name, sizeof name, nullptr), 1);
    EXPECT_STREQ(name, "Kyra");
    EXPECT_EQ(stdRegistry_GetInt("tickRate", 0), 30);
    EXPECT_EQ(stdRegistry_GetInt("timeLimit", 0), 5);
}

// Each line that cannot be read is skipped on its own, so later good lines still load. scoreLimit
// reads despite its "\r\n". The second header for the same key adds sessionFlags to that key, and
// the last line, with no newline, reads as the single byte 01.
TEST_F(stdRegistryTest, MalformedFileNeverCrashes)
{
    WriteFile("garbage without structure\n"
              "tickRate=bin:1E000000\n" // before any key: belongs nowhere
              "[HKEY_LOCAL_MACHINE\\Software\\Quellmark\\Varkhollow\\Demo2]\n"
              "Version=sz:0.1\n"
              "viewSize=bin:0300000\n"   // odd number of digits
              "maxRank=bin:0G000000\n"   // not hex
              "gameFlags=dword:5\n"      // unknown type
              "timeLimit=sz:%4\n"        // cut escape
              "no equals sign\n"
              "scoreLimit=bin:0A000000\r\n"
              "[HKEY_NOWHERE\\Software\\Quellmark\\Varkhollow\\Demo2]\n"
              "numChannels=bin:08000000\n" // under an unknown root: dropped
              "[HKEY_LOCAL_MACHINE\\Software\\Quellmark\\Varkhollow\\Demo2\n"
              "maxPlayers=bin:04000000\n" // under an unclosed key line: dropped
              "[HKEY_LOCAL_MACHINE\\Software\\Quellmark\\Varkhollow\\Demo2]\n"
              "sessionFlags=bin:02000000\n"
              "displayMode=bin:01"); // truncated last line still reads as one byte
    ASSERT_EQ(stdRegistry_Open(HKEY_LOCAL_MACHINE, kKey, "0.1"), 1);
    const struct {
        const char* name;
        int32_t want;
    } cases[] = {
        {"tickRate", -1},   {"viewSize", -1},    {"maxRank", -1},     {"gameFlags", -1},
        {"timeLimit", -1},  {"scoreLimit", 10},  {"numChannels", -1}, {"maxPlayers", -1},
        {"sessionFlags", 2}, {"displayMode", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stdRegistry_GetInt(c.name, -1), c.want) << c.name;
    }
    // The next write keeps what was readable and drops the rest.
    ASSERT_EQ(stdRegistry_SetInt("viewSize", 4), 1);
    EXPECT_EQ(stdRegistry_GetInt("scoreLimit", -1), 10);
    EXPECT_EQ(FileText().find("garbage"), std::string::npos);
}
