// The game and script string tables: lookup order (game table, script
// table, the key itself), a text of its own for every missing key, and the
// numbered script texts.
#include "General/stdCore.h"
#include "Main/qxCog.h"
#include "Main/qxStrings.h"
#include "genText.h"
#include "mainTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Tests string lookup against two tables written fresh for each test, a game table and a script
// table that share one plain key and one numbered script key. SetUp writes both files into the
// test folder, starts the core and the game strings, and then loads the script table. TearDown
// shuts these down in the reverse order. Each test checks which table answers a key, what a
// missing key returns and records, and how numbered script texts are found.
struct StringsFixture : ::testing::Test {
    mainTestFolder folder;
    stdPlatformHooks hooks{};
    void SetUp() override
    {
        folder.Enter("strings");
        stdCore_InitDefaultHooks(&hooks);
        stdCore_Startup(&hooks);
        // Both tables hold SHARED and COG_00004 with different texts, so each result shows which
        // table answered.
        ASSERT_TRUE(genCore_WriteFile("ui/qxstrings.uni", genText_StrTable({{"SHARED", 0, "from game"},
                                                                              {"GAME_ONLY", 0, "game text"},
                                                                              {"COG_00002", 2, "game cog"},
                                                                              {"COG_00004", 4, "game four"}})));
        ASSERT_TRUE(genCore_WriteFile("misc/cogStrings.uni", genText_StrTable({{"SHARED", 0, "from script"},
                                                                                 {"SCRIPT_ONLY", 0, "script text"},
                                                                                 {"COG_00001", 1, "script one"},
                                                                                 {"COG_00004", 4, "script four"}})));
        // The game strings start before the script table loads, and the test stops unless the load
        // returns 1.
        qxStrings_Startup();
        ASSERT_EQ(qxCog_LoadStrings(), 1);
    }
    void TearDown() override
    {
        qxCog_Shutdown();
        qxStrings_Shutdown();
        stdCore_Shutdown();
        folder.Leave();
    }
};

// Turns a null result into "<null>" so that a failed comparison prints a readable value instead of
// building a string from null.
std::u16string Text(const char16_t* t) { return t ? std::u16string(t) : u"<null>"; }

TEST_F(StringsFixture, LookupGoesGameTableThenScriptTableThenKey)
{
    EXPECT_EQ(Text(qxStrings_Get("SHARED")), u"from game");
    EXPECT_EQ(Text(qxStrings_Get("GAME_ONLY")), u"game text");
    EXPECT_EQ(Text(qxStrings_Get("SCRIPT_ONLY")), u"script text");
    // A key in neither table comes back from Get as the key itself, while Find gives null for it.
    EXPECT_EQ(Text(qxStrings_Get("NOWHERE")), u"NOWHERE");
    EXPECT_EQ(Text(qxStrings_Find("SCRIPT_ONLY")), u"script text");
    EXPECT_EQ(qxStrings_Find("NOWHERE"), nullptr);
}

// Only the key shown as its own text is recorded: a probe by Find is not.
TEST_F(StringsFixture, AKeyShownAsItselfIsRecorded)
{
    stdStrTable_ClearMisses();
    qxStrings_Get("SCRIPT_ONLY");
    EXPECT_EQ(qxStrings_Find("PROBED"), nullptr);
    EXPECT_EQ(stdStrTable_NumMisses(), 0);
    qxStrings_Get("NOWHERE");
    ASSERT_EQ(stdStrTable_NumMisses(), 1);
    EXPECT_STREQ(stdStrTable_GetMiss(0), "NOWHERE");
}

TEST_F(StringsFixture, EachMissingKeyKeepsItsOwnText)
{
    const char16_t* caption = qxStrings_Get("ERROR");
    const char16_t* text = qxStrings_Get("ERR_CANNOT_LOAD_LEVEL");
    EXPECT_EQ(Text(caption), u"ERROR") << "a second missing key must not overwrite the first";
    EXPECT_EQ(Text(text), u"ERR_CANNOT_LOAD_LEVEL");
    EXPECT_EQ(qxStrings_Get("ERROR"), caption) << "the same key gives the same text";
    std::string longKey(100, 'K');
    // A 100-character key comes back as its first 63 characters.
    EXPECT_EQ(Text(qxStrings_Get(longKey.c_str())), std::u16string(63, u'K'));
}

TEST_F(StringsFixture, ScriptTextsLookInTheScriptTableFirstThenTheGameLookup)
{
    EXPECT_EQ(Text(qxCog_GetText(1)), u"script one");
    // Number 2 exists only in the game table, as COG_00002, so the lookup falls through to it.
    // Number 4 is in both tables, and the script table's text wins.
    EXPECT_EQ(Text(qxCog_GetText(2)), u"game cog");
    EXPECT_EQ(Text(qxCog_GetText(4)), u"script four");
    // Number 3 is in neither table, so its key comes back padded to five digits, while 123456
    // already has more digits and is kept whole.
    EXPECT_EQ(Text(qxCog_GetText(3)), u"COG_00003");
    EXPECT_EQ(Text(qxCog_GetText(123456)), u"COG_123456");
}

TEST_F(StringsFixture, ReloadingTheScriptTableReplacesItsTexts)
{
    ASSERT_TRUE(genCore_WriteFile("misc/cogStrings.uni", genText_StrTable({{"COG_00001", 1, "reloaded"}})));
    EXPECT_EQ(qxCog_LoadStrings(), 1);
    EXPECT_EQ(Text(qxCog_GetText(1)), u"reloaded");
    // The reloaded file has no SCRIPT_ONLY, so the old texts are replaced, not merged, and the key
    // itself comes back.
    EXPECT_EQ(Text(qxStrings_Get("SCRIPT_ONLY")), u"SCRIPT_ONLY");
}

} // namespace
