// Player profiles in a temporary folder: the round trip, the reader's
// clamps and taunt rule over generated ".plr" files, the name rule, a new
// player's seen list, a full list, and the mends (no file without a valid
// name, a failed write keeps the old file, an oversized seen count).
#include "Engine/drevMain.h"
#include "Gameplay/drevControl.h"
#include "Gameplay/drevWeapon.h"
#include "General/stdCore.h"
#include "Main/qxMain.h"
#include "Main/qxPlayer.h"
#include "Platform/platFile.h"
#include "genEpisode.h"
#include "mainTestSupport.h"
#include "testSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

namespace {

// Each test runs in its own "profile" folder, with errors and warnings captured for Logged and the
// profile cleared. The player options are saved here and put back by TearDown, which clears the
// profile before the core shuts down.
struct ProfileFixture : ::testing::Test {
    mainTestFolder folder;
    stdPlatformHooks hooks{};
    qxPlayerOptions savedOptions{};
    void SetUp() override
    {
        folder.Enter("profile");
        stdCore_InitDefaultHooks(&hooks);
        hooks.printError = hooks.printWarning = CaptureLog;
        ClearLog();
        stdCore_Startup(&hooks);
        savedOptions = qxMain_playerOptions;
        qxPlayer_ClearProfile();
        // Tests replace single hooks, such as writeBindings below, so each test starts again from
        // the default hooks.
        qxPlayer_profileHooks = qxPlayer_defaultProfileHooks;
    }
    void TearDown() override
    {
        qxPlayer_ClearProfile();
        qxMain_playerOptions = savedOptions;
        drevGameState[DREVGAME_DIFFICULTY] = 0;
        stdCore_Shutdown();
        folder.Leave();
    }
    // A profile sits at player/<name>/<name>.plr; the log spells the same path with backslashes.
    static std::string Path(const std::string& name) { return "player/" + name + "/" + name + ".plr"; }
    static void Put(const std::string& name, const std::string& text)
    {
        ASSERT_TRUE(platFile_MakeParentDirs(Path(name).c_str()));
        ASSERT_TRUE(platFile_WriteAtomic(Path(name).c_str(), text.data(), text.size()));
    }
    static std::string Get(const std::string& name)
    {
        std::string text;
        // The read's result is ignored; tests compare whatever text it filled in.
        platFile_ReadAll(Path(name).c_str(), text);
        return text;
    }
};

// The weapon and control modules keep their own lines in the profile: what
// the player set comes back when the profile is read.
TEST_F(ProfileFixture, WeaponSettingsAndBindingsComeBackWithTheProfile)
{
    // Restarting the control module gives a known binding table before key 4 is bound to input 16.
    drevControl_Shutdown();
    ASSERT_EQ(drevControl_Startup(), 1);
    qxPlayer_CreatePlayer(u"Cy");
    drevWeapon_aAutoSettings[0][DREVWEAPON_AUTO_SWITCH] = 7;
    ASSERT_NE(drevControl_BindKey(4, 16, DREVCONTROL_BIND_KEY), nullptr);
    ASSERT_EQ(qxPlayer_WritePlayerFile(u"Cy"), 1);
    EXPECT_NE(Get("Cy").find("autoSwitch 7"), std::string::npos);
    EXPECT_NE(Get("Cy").find("bind 4 16 0x2"), std::string::npos);

    // Both modules go back to their defaults, so only the read can restore the auto-switch value
    // and the binding.
    drevWeapon_SetDefaults();
    drevControl_SetDefaults();
    ASSERT_EQ(qxPlayer_ReadPlayerFile(u"Cy"), 1);
    EXPECT_EQ(drevWeapon_aAutoSettings[0][DREVWEAPON_AUTO_SWITCH], 7);
    bool bound = false;
    for (uint32_t i = 0; i < drevControl_aFunctions[4].count; i++)
        bound |= drevControl_aFunctions[4].aBindings[i].inputId == 16;
    EXPECT_TRUE(bound);
    drevWeapon_SetDefaults();
    drevControl_Shutdown();
}

TEST_F(ProfileFixture, TheRoundTripKeepsEverySetting)
{
    qxPlayer_CreatePlayer(u"Ann");
    drevGameState[DREVGAME_DIFFICULTY] = 2;
    qxMain_playerOptions.bladecam = 1;
    qxMain_playerOptions.crosshair = 0;
    // A taunt with capitals, spaces and a colon must come back as written, while slot 3, never
    // set, stays null.
    qxPlayer_profile.aTaunts[4] = strdup("Mind The Gap: Twice");
    ASSERT_EQ(qxPlayer_WritePlayerFile(u"Ann"), 1);

    qxPlayer_ClearProfile();
    drevGameState[DREVGAME_DIFFICULTY] = 0;
    qxMain_playerOptions.bladecam = 0;
    qxMain_playerOptions.crosshair = 1;
    ASSERT_EQ(qxPlayer_ReadPlayerFile(u"Ann"), 1);
    EXPECT_EQ(drevGameState[DREVGAME_DIFFICULTY], 2u);
    EXPECT_EQ(qxMain_playerOptions.bladecam, 1);
    EXPECT_EQ(qxMain_playerOptions.crosshair, 0);
    ASSERT_NE(qxPlayer_profile.aTaunts[4], nullptr);
    EXPECT_STREQ(qxPlayer_profile.aTaunts[4], "Mind The Gap: Twice");
    EXPECT_EQ(qxPlayer_profile.aTaunts[3], nullptr);
    EXPECT_TRUE(qxPlayer_profile.name == std::u16string(u"Ann"));
}

TEST_F(ProfileFixture, TheReaderClampsTheDifficultyAndKeepsATauntsCase)
{
    // The difficulty is clamped into 0 to 2: 7 reads as 2, -1 as 0, and 1 stays 1.
    struct Case {
        int diff;
        uint32_t want;
    } cases[] = {{7, 2}, {-1, 0}, {1, 1}};
    for (const Case& c : cases) {
        Put("Bo", genEpisode_Profile(2, c.diff, {"", "", "", "Ha: Got You:Again"}, {"a.san"}));
        ASSERT_EQ(qxPlayer_ReadPlayerFile(u"Bo"), 1);
        EXPECT_EQ(drevGameState[DREVGAME_DIFFICULTY], c.want) << c.diff;
        ASSERT_NE(qxPlayer_profile.aTaunts[3], nullptr);
        EXPECT_STREQ(qxPlayer_profile.aTaunts[3], "Ha: Got You:Again");
        EXPECT_EQ(qxPlayer_profile.numSeen, 1);
    }
}

TEST_F(ProfileFixture, AnotherVersionLeavesNormalDifficultyAndFails)
{
    for (int version : {1, 3}) {
        drevGameState[DREVGAME_DIFFICULTY] = 0;
        Put("Cy", genEpisode_Profile(version, 2, {}, {}));
        ClearLog();
        EXPECT_EQ(qxPlayer_ReadPlayerFile(u"Cy"), 0);
        // Versions 1 and 3 are refused, yet the difficulty still moves from 0 to 1, the normal
        // value.
        EXPECT_EQ(drevGameState[DREVGAME_DIFFICULTY], 1u);
        EXPECT_TRUE(Logged("Profile 'player\\Cy\\Cy.plr' is no version 2 profile; refused."));
    }
    // A missing profile fails, but its name still becomes the current profile name.
    EXPECT_EQ(qxPlayer_ReadPlayerFile(u"Nobody"), 0);
    EXPECT_TRUE(qxPlayer_profile.name == std::u16string(u"Nobody"));
}

// Numbers past 32 bits that read as fitting ones when wrapped make their line
// malformed: what the line would set keeps its value.
TEST_F(ProfileFixture, NumbersPastThirtyTwoBitsAreNoNumbers)
{
    const std::string good = genEpisode_Profile(2, 0, {}, {"a.san"});
    auto with = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // 4294967298 is 2^32 + 2 and would wrap to the accepted version 2, so its refusal shows the
    // reader checks the range instead of truncating.
    Put("Hal", with("version 2", "version 4294967298"));
    EXPECT_EQ(qxPlayer_ReadPlayerFile(u"Hal"), 0);
    Put("Hal", with("diff 0", "diff 4294967298"));
    ASSERT_EQ(qxPlayer_ReadPlayerFile(u"Hal"), 1);
    EXPECT_EQ(drevGameState[DREVGAME_DIFFICULTY], 1u);
    EXPECT_TRUE(Logged("Profile 'player\\Hal\\Hal.plr', line 2: no difficulty; normal is kept."));
    // Setting 7 first means an unchanged 7 shows that the malformed line set nothing.
    qxMain_playerOptions.crosshair = 7;
    Put("Hal", with("crosshair 1", "crosshair 4294967297"));
    ASSERT_EQ(qxPlayer_ReadPlayerFile(u"Hal"), 1);
    EXPECT_EQ(qxMain_playerOptions.crosshair, 7);
    EXPECT_TRUE(Logged("line 7: no option; skipped."));
    Put("Hal", with("numCutscenes 1", "numCutscenes 4294967297"));
    ASSERT_EQ(qxPlayer_ReadPlayerFile(u"Hal"), 1);
    // A seen count that would wrap to 1 is rejected, so the list stays empty.
    EXPECT_EQ(qxPlayer_profile.numSeen, 0);
    EXPECT_TRUE(Logged("the seen count '4294967297' is no number"));
}

TEST_F(ProfileFixture, TheNameRule)
{
    // Worked rule: leading spaces pass and trailing ones fail; blank, empty, dotted, slashed,
    // backslashed and colon names fail; é passes and × fails; 31 characters pass and 32 fail.
    struct Case {
        const char16_t* name;
        int valid;
    } cases[] = {{u"  Lead", 1}, {u"Trail ", 0}, {u"   ", 0},      {u"a.b", 0},       {u"", 0},
                 {u"x/y", 0},     {u"x\\y", 0},   {u"Zo\u00e9", 1}, {u"Zo\u00d7", 0}, {u"a:b", 0},
                 {u"0123456789012345678901234567890", 1}, {u"01234567890123456789012345678901", 0}};
    // The trace narrows each UTF-16 unit to a char, which is enough to tell the names apart.
    for (const Case& c : cases)
        EXPECT_EQ(qxPlayer_IsValidName(c.name), c.valid) << std::string(c.name, c.name + std::u16string(c.name).size());
}

TEST_F(ProfileFixture, ANewPlayerListsTheIntroAndTheFirstCutscene)
{
    qxPlayer_CreatePlayer(u"Dee");
    std::string text = Get("Dee");
    // Creating a player writes the profile at once; it starts with the version and difficulty
    // lines and lists the intro and the first cutscene.
    EXPECT_NE(text.find("numCutscenes 2\nqxmintro.san 1\ns1l1ocs.san 1\n"), std::string::npos) << text;
    EXPECT_EQ(text.rfind("version 2\ndiff ", 0), 0u);
}

TEST_F(ProfileFixture, AThirtyThirdCutsceneIsRefusedAndTheFileStays)
{
    qxPlayer_CreatePlayer(u"Eve");
    // Creation lists 2 cutscenes, so c2 to c31 fill the list to QXPLAYER_MAX_SEEN entries.
    for (int i = 2; i < QXPLAYER_MAX_SEEN; i++)
        ASSERT_EQ(qxPlayer_AddSeenCutscene(1, ("c" + std::to_string(i) + ".san").c_str()), 1);
    // Adding a name already in the list succeeds without taking a slot.
    EXPECT_EQ(qxPlayer_AddSeenCutscene(1, "c5.san"), 1) << "already listed";
    std::string before = Get("Eve");
    EXPECT_EQ(qxPlayer_AddSeenCutscene(1, "extra.san"), 0);
    EXPECT_EQ(Get("Eve"), before);
}

TEST_F(ProfileFixture, NothingIsWrittenWithoutAValidPlayerName)
{
    EXPECT_EQ(qxPlayer_AddSeenCutscene(1, "x.san"), 0);
    // The dot makes the name invalid, so nothing is written.
    EXPECT_EQ(qxPlayer_WritePlayerFile(u"bad.name"), 0);
    qxPlayer_CreatePlayer(u"");
    // The absence of even the player folder shows that no file was written for the empty name.
    EXPECT_FALSE(platFile_Exists("player"));
}

TEST_F(ProfileFixture, AFailedWriteKeepsTheOldFile)
{
    qxPlayer_CreatePlayer(u"Fay");
    std::string before = Get("Fay");
    // A bindings hook that returns 0 fails the whole write: the old file stays, and no .new file
    // is left beside it.
    qxPlayer_profileHooks.writeBindings = [] { return 0; };
    drevGameState[DREVGAME_DIFFICULTY] = 2;
    EXPECT_EQ(qxPlayer_WritePlayerFile(u"Fay"), 0);
    EXPECT_EQ(Get("Fay"), before);
    EXPECT_FALSE(platFile_Exists((Path("Fay") + ".new").c_str()));
}

TEST_F(ProfileFixture, ASeenCountOutsideTheListReadsAtMost32Entries)
{
    std::vector<std::string> many;
    for (int i = 0; i < 40; i++)
        many.push_back("v" + std::to_string(i) + ".san");
    // A count of 40 with 40 entries is more than the list holds, so the reader keeps the first 32,
    // ending at v31; a count of -3 gives an empty list.
    Put("Gil", genEpisode_Profile(2, 1, {}, many, 40));
    ASSERT_EQ(qxPlayer_ReadPlayerFile(u"Gil"), 1);
    EXPECT_EQ(qxPlayer_profile.numSeen, QXPLAYER_MAX_SEEN);
    EXPECT_STREQ(qxPlayer_profile.aSeen[31].file, "v31.san");
    Put("Gil", genEpisode_Profile(2, 1, {}, many, -3));
    ASSERT_EQ(qxPlayer_ReadPlayerFile(u"Gil"), 1);
    EXPECT_EQ(qxPlayer_profile.numSeen, 0);
}

} // namespace
