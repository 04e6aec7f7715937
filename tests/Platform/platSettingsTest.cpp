/*
 * Exercises a settings store that keeps registry-style keys and typed values in a text file. The
 * tests cover how the file's path is found from an override and then from environment variables,
 * and that the text format round-trips any bytes. They also check the limits at which parsed lines
 * are dropped and counted, and how create, exists, set, query and delete behave on a real file.
 * The path set through platSettings_SetPath outlives each test, so every test that sets it clears
 * it with nullptr before ending. EnvGuard puts back the environment variables the path test
 * changes.
 */
#include "Platform/platFile.h"
#include "Platform/platSettings.h"
#include "genCore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Restores an environment variable when the test ends.
struct EnvGuard {
    // had tells an unset variable apart from one set to empty, so the destructor can restore
    // either exactly.
    std::string name;
    bool had;
    std::string value;
    explicit EnvGuard(const char* n) : name(n)
    {
        const char* v = getenv(n);
        had = v != nullptr;
        value = v ? v : "";
    }
    ~EnvGuard()
    {
        if (had)
            setenv(name.c_str(), value.c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};

// Each of the 256 byte values appears once, including NUL, newline, '=', '[' and '%'.
std::string AllBytes()
{
    std::string s;
    for (int i = 0; i < 256; i++)
        s += (char)i;
    return s;
}

} // namespace

TEST(platSettings, FileLocationFollowsOverrideThenEnvironment)
{
    // The guards are declared first, so their destructors restore the environment after every case
    // has run.
    EnvGuard g1("VARKHOLLOW_SETTINGS"), g2("XDG_CONFIG_HOME"), g3("HOME");
    // Clears any override so that only the environment decides the path.
    platSettings_SetPath(nullptr);
    const struct {
        const char* settings;
        const char* xdg;
        const char* home;
        // An empty VARKHOLLOW_SETTINGS counts as unset, and the XDG value "relative" is passed
        // over for HOME/.config. With no variable set at all, the path is empty.
        std::string want;
    } cases[] = {
        {"/tmp/x/s.ini", "/cfg", "/home/u", "/tmp/x/s.ini"},
        {nullptr, "/cfg", "/home/u", "/cfg/varkhollow/settings.ini"},
        {"", "/cfg", "/home/u", "/cfg/varkhollow/settings.ini"},
        {nullptr, "relative", "/home/u", "/home/u/.config/varkhollow/settings.ini"},
        {nullptr, nullptr, "/home/u", "/home/u/.config/varkhollow/settings.ini"},
        {nullptr, nullptr, nullptr, ""},
    };
    for (const auto& c : cases) {
        c.settings ? setenv("VARKHOLLOW_SETTINGS", c.settings, 1) : unsetenv("VARKHOLLOW_SETTINGS");
        c.xdg ? setenv("XDG_CONFIG_HOME", c.xdg, 1) : unsetenv("XDG_CONFIG_HOME");
        c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
        EXPECT_EQ(platSettings_GetPath(), c.want);
    }
    // An explicit path is returned unchanged; at this point every variable is unset.
    platSettings_SetPath("/elsewhere/t.ini");
    EXPECT_EQ(platSettings_GetPath(), "/elsewhere/t.ini");
    platSettings_SetPath(nullptr);
    // With no place for the file, nothing can be stored.
    EXPECT_EQ(platSettings_CreateKey(HKEY_CURRENT_USER, "Software"), 0);
}

TEST(platSettings, AnyBytesRoundTripThroughTheText)
{
    const std::string all = AllBytes();
    // Each string holds something the text format could mistake for syntax: '=', brackets, ';' or
    // '#', '%', line breaks, a leading blank. The set also includes the empty string and all 256
    // bytes.
    const std::string odd[] = {"", "a=b", "=", "[x]", ";c", "#c", "%41", "line\nnext", "\r\n", " lead", all};
    platSettingsStore store;
    // The key path itself carries ']', '%' and a newline, so headers must be escaped as well as
    // values.
    store.keys.push_back({HKEY_LOCAL_MACHINE, "Software\\Odd]Key\\%\n", {}});
    for (const std::string& s : odd) {
        // Names are bounded, so a long one keeps its first bytes only.
        store.keys[0].values.push_back({"sz" + s.substr(0, 200), REG_SZ, s});
        store.keys[0].values.push_back({"bin" + s.substr(0, 200), REG_BINARY, s});
    }
    // A second key with an empty path and an empty value name checks the smallest possible
    // entries.
    store.keys.push_back({HKEY_USERS, "", {{"", REG_SZ, "root value"}}});

    std::string text = platSettings_Format(store);
    platSettingsStore back;
    platSettings_Parse(text.data(), text.size(), &back);
    ASSERT_EQ(back.keys.size(), store.keys.size()) << text;
    for (size_t k = 0; k < store.keys.size(); k++) {
        EXPECT_EQ(back.keys[k].root, store.keys[k].root);
        EXPECT_EQ(back.keys[k].path, store.keys[k].path);
        ASSERT_EQ(back.keys[k].values.size(), store.keys[k].values.size());
        for (size_t v = 0; v < store.keys[k].values.size(); v++) {
            EXPECT_EQ(back.keys[k].values[v].name, store.keys[k].values[v].name);
            EXPECT_EQ(back.keys[k].values[v].type, store.keys[k].values[v].type);
            EXPECT_EQ(back.keys[k].values[v].data, store.keys[k].values[v].data);
        }
    }
    // One line per value: no stored byte can start a line of its own.
    size_t lines = 0;
    for (char c : text)
        lines += c == '\n';
    // The 11 strings give 2 * 11 = 22 value lines under the first key and one under the second.
    // The other 1 + 2 + 2 = 5 newlines come from the format's remaining lines, among them the two
    // key headers.
    EXPECT_EQ(lines, 1u + 2u + 2u * std::size(odd) + 2u + 1u);
}

TEST(platSettings, ParsingIsBounded)
{
    // A name one byte over kMaxValueName is dropped, while one of exactly that length is kept.
    const std::string nameTooLong(platSettings_kMaxValueName + 1, 'n');
    // As the cases show, bin data takes two text characters per byte. So 2 * kMaxValueData
    // characters decode to the limit, and two more exceed it, whereas sz text counts one character
    // per byte.
    const std::string dataMax(platSettings_kMaxValueData * 2, 'A');
    const struct {
        std::string line;
        bool kept;
    } cases[] = {
        {nameTooLong + "=sz:x", false},
        {std::string(platSettings_kMaxValueName, 'n') + "=sz:x", true},
        {"v=bin:" + dataMax, true},
        {"v=bin:" + dataMax + "AA", false},
        {"v=sz:" + std::string(platSettings_kMaxValueData + 1, 'x'), false},
        {"v=sz:" + std::string(platSettings_kMaxValueData, 'x'), true},
        {"v=sz:%", false},
        {"v=sz:%zz", false},
        {"v%=sz:x", false},
        {"v=bin:", true},
        {"v=Sz:x", false},
    };
    for (const auto& c : cases) {
        // Each line sits under a valid key header, so only the value line can be dropped.
        std::string text = "[HKEY_CURRENT_USER\\K]\n" + c.line + "\n";
        platSettingsStore store;
        // Every line dropped is counted, for the loader's line.
        EXPECT_EQ(platSettings_Parse(text.data(), text.size(), &store), c.kept ? 0u : 1u) << c.line.substr(0, 40);
        // The key survives even when its only value is dropped.
        ASSERT_EQ(store.keys.size(), 1u);
        EXPECT_EQ(store.keys[0].values.size(), c.kept ? 1u : 0u) << c.line.substr(0, 40);
    }
    const std::string longPath = "[HKEY_CURRENT_USER\\" + std::string(platSettings_kMaxKeyPath + 1, 'p') + "]\nv=sz:x\n";
    platSettingsStore store;
    EXPECT_EQ(platSettings_Parse(longPath.data(), longPath.size(), &store), 2u); // the key and the value under it
    EXPECT_TRUE(store.keys.empty());
}

TEST(platSettings, RegistryShapedCalls)
{
    // The file lies two folders below the temp dir; CreateKey at 258 returning 1 shows the store
    // can write there.
    std::string dir = genCore_TempDir("settings");
    std::string file = dir + "/deep/er/settings.ini";
    platSettings_SetPath(file.c_str());

    EXPECT_EQ(platSettings_KeyExists(HKEY_CURRENT_USER, "Software\\A"), 0);
    // SetValue does not create a missing key; it fails with 0.
    EXPECT_EQ(platSettings_SetValue(HKEY_CURRENT_USER, "Software\\A", "v", REG_SZ, "x", 1), 0); // no key yet
    ASSERT_EQ(platSettings_CreateKey(HKEY_CURRENT_USER, "Software\\A"), 1);
    ASSERT_EQ(platSettings_CreateKey(HKEY_CURRENT_USER, "Software\\A\\B"), 1);
    ASSERT_EQ(platSettings_CreateKey(HKEY_CURRENT_USER, "Software\\AB"), 1);
    // Key paths match regardless of case, but each root is separate (262).
    EXPECT_EQ(platSettings_KeyExists(HKEY_CURRENT_USER, "software\\a"), 1);
    EXPECT_EQ(platSettings_KeyExists(HKEY_LOCAL_MACHINE, "Software\\A"), 0);
    // Type 4 is refused and nothing is stored, which leaves v free for the binary value at 264.
    EXPECT_EQ(platSettings_SetValue(HKEY_CURRENT_USER, "Software\\A", "v", 4 /* DWORD */, "xxxx", 4), 0);
    EXPECT_EQ(platSettings_SetValue(HKEY_CURRENT_USER, "Software\\A", "v", REG_BINARY, "xy", 2), 1);

    // size is both in and out: 1 byte is too small for the 2 stored, so the call reports MoreData
    // and writes back the 2 it needs. The name "V" finds "v".
    char buf[4];
    size_t size = 1;
    uint32_t type = 0;
    EXPECT_EQ(platSettings_QueryValue(HKEY_CURRENT_USER, "Software\\A", "V", &type, buf, &size),
              platSettings_MoreData);
    EXPECT_EQ(size, 2u);
    // Resets the in/out size to the buffer's real capacity before reading.
    size = sizeof buf;
    EXPECT_EQ(platSettings_QueryValue(HKEY_CURRENT_USER, "Software\\A", "v", &type, buf, &size), platSettings_Ok);
    EXPECT_EQ(type, (uint32_t)REG_BINARY);
    EXPECT_EQ(std::string(buf, size), "xy");
    EXPECT_EQ(platSettings_QueryValue(HKEY_CURRENT_USER, "Software\\A", "w", &type, buf, &size),
              platSettings_NoValue);

    // Deleting a key takes the keys below it, not its namesakes beside it.
    ASSERT_EQ(platSettings_DeleteKey(HKEY_CURRENT_USER, "SOFTWARE\\A"), 1);
    EXPECT_EQ(platSettings_KeyExists(HKEY_CURRENT_USER, "Software\\A"), 0);
    EXPECT_EQ(platSettings_KeyExists(HKEY_CURRENT_USER, "Software\\A\\B"), 0);
    EXPECT_EQ(platSettings_KeyExists(HKEY_CURRENT_USER, "Software\\AB"), 1);
    // The key is already gone, so a second delete reports 0.
    EXPECT_EQ(platSettings_DeleteKey(HKEY_CURRENT_USER, "Software\\A"), 0);
    // Clears the override so later tests do not touch this file.
    platSettings_SetPath(nullptr);
}

TEST(platSettings, AnOversizedFileIsLeftAlone)
{
    std::string dir = genCore_TempDir("settings");
    std::string file = dir + "/settings.ini";
    std::string big = "[HKEY_CURRENT_USER\\K]\n";
    // Padding with ';' makes the file one byte larger than kMaxFileSize.
    big.resize(platSettings_kMaxFileSize + 1, ';');
    ASSERT_TRUE(genCore_WriteFile(file, big));
    platSettings_SetPath(file.c_str());
    testing::internal::CaptureStderr();
    EXPECT_EQ(platSettings_KeyExists(HKEY_CURRENT_USER, "K"), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Settings file " + file + " is larger than"),
              std::string::npos);
    // The store refuses to write, and the unchanged size at 301 shows the file was not rewritten.
    EXPECT_EQ(platSettings_CreateKey(HKEY_CURRENT_USER, "K2"), 0);
    EXPECT_EQ(platFile_Size(file.c_str()), (long)big.size());
    platSettings_SetPath(nullptr);
}

TEST(platSettings, DroppedLinesAreCountedInALine)
{
    std::string dir = genCore_TempDir("settings");
    std::string file = dir + "/settings.ini";
    // "garbage", the header "[nowhere]" with no known root, and "w=sz:y" under that rejected
    // header make the 3 dropped lines. K and its v are kept.
    ASSERT_TRUE(genCore_WriteFile(file, std::string("[HKEY_CURRENT_USER\\K]\nv=sz:x\ngarbage\n[nowhere]\nw=sz:y\n")));
    platSettings_SetPath(file.c_str());
    testing::internal::CaptureStderr();
    EXPECT_EQ(platSettings_KeyExists(HKEY_CURRENT_USER, "K"), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Settings file " + file +
                                                          ": 3 lines that are no key or value were dropped"),
              std::string::npos);
    platSettings_SetPath(nullptr);
}
