// Multiplayer characters in a temporary folder: the character file's round
// trip and its failures, personality files and their bin maxima, the power
// sync table, the rank, the side balance and the checksum of the personality
// files.
#include "General/stdCore.h"
#include "Gameplay/drevInventory.h"
#include "Gameplay/drevPlayer.h"
#include "Main/qxPlayer.h"
#include "Platform/platFile.h"
#include "genCharacter.h"
#include "mainTestSupport.h"
#include "testSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

// Counts calls to the restoreBinMaxima hook that SetUp installs. It is reset to zero before each
// test, so loading one personality should leave it at one.
int gRestores;

// Each test starts core with errors and warnings routed to the capture log, and local player slot
// 0, the character and the personality table all cleared. The bin definitions and the restore hook
// are saved first and put back in TearDown, because personality loads rewrite maxima in the global
// bin table.
struct CharacterFixture : ::testing::Test {
    mainTestFolder folder;
    stdPlatformHooks hooks{};
    // A copy of every bin definition. TearDown copies it back, so maxima a test raises or lowers
    // do not reach later tests.
    drevBinDef savedDefs[DREVINVENTORY_NUM_BINS];
    // The engine's own hook, held here while a counting lambda takes its place for the test.
    decltype(qxPlayer_calls.restoreBinMaxima) savedRestore = qxPlayer_calls.restoreBinMaxima;

    void SetUp() override
    {
        folder.Enter("character");
        stdCore_InitDefaultHooks(&hooks);
        // Errors and warnings share one capture, so Logged can find either kind. ClearLog runs
        // before startup, so anything startup reports is also captured.
        hooks.printError = hooks.printWarning = CaptureLog;
        ClearLog();
        stdCore_Startup(&hooks);
        memcpy(savedDefs, drevInventory_aBinDefs, sizeof savedDefs);
        drevPlayer_aPlayers[0] = drevPlayerRec{};
        // Slot 0 becomes the local player. Bin and Set reach it through the local accessors, while
        // Assigned and ClearBins index the same slot directly.
        drevPlayer_pLocal = &drevPlayer_aPlayers[0];
        qxPlayer_character = qxPlayerCharacter{};
        memset(qxPlayer_aPersonality, 0, sizeof qxPlayer_aPersonality);
        gRestores = 0;
        // The lambda captures nothing and touches only the global counter.
        qxPlayer_calls.restoreBinMaxima = [] { gRestores++; };
    }
    void TearDown() override
    {
        // Undone in reverse order of SetUp: hook, bin table, local slot, then core shutdown and
        // leaving the folder.
        qxPlayer_calls.restoreBinMaxima = savedRestore;
        memcpy(drevInventory_aBinDefs, savedDefs, sizeof savedDefs);
        drevPlayer_pLocal = nullptr;
        drevPlayer_aPlayers[0] = drevPlayerRec{};
        stdCore_Shutdown();
        folder.Leave();
    }
    static float Bin(int b) { return drevPlayer_GetLocalBin(b); }
    static void Set(int b, float v) { drevPlayer_SetLocalBin(b, v); }
    // True when the bin's state carries DREVBINSTATE_ASSIGNED, whatever its level. A bin can hold
    // 0 and still be assigned, as the round-trip test shows.
    static bool Assigned(int b) { return (drevPlayer_aPlayers[0].aBins[b].flags & DREVBINSTATE_ASSIGNED) != 0; }
    static const std::string kMpc;
    // Scrambles the plain text with the file name "Hero.mpc" before writing it to kMpc, the same
    // place the character reader looks for profile Ann's Hero.
    static void PutMpc(const std::string& plain)
    {
        ASSERT_TRUE(genCore_WriteFile(kMpc, genCharacter_Scramble("Hero.mpc", plain)));
    }
    // Personality index i maps to misc/per/<genCharacter_aPersonalities[i]>.per. The tests use
    // indices 0 to 4.
    static void PutPersonality(int index, const std::string& text)
    {
        ASSERT_TRUE(genCore_WriteFile(std::string("misc/per/") + genCharacter_aPersonalities[index] + ".per", text));
    }
    // Resets value and flags of every bin, so each reads 0 and is unassigned.
    static void ClearBins()
    {
        for (int b = 0; b < DREVINVENTORY_NUM_BINS; b++)
            drevPlayer_aPlayers[0].aBins[b] = drevBinState{};
    }
};
// WriteMpcFile(u"Ann", u"Hero") writes to this path, and ReadMpcFile with the same names reads
// from it.
const std::string CharacterFixture::kMpc = "player/Ann/Hero.mpc";

// ---- Character files ----------------------------------------------------------------

TEST_F(CharacterFixture, ACharacterComesBackFromItsScrambledFile)
{
    qxPlayer_SetMpcInfo(u"Hero", "zqpr.3do", "zq.snd", "edge.mat", "tip.mat");
    qxPlayer_character.personality = 3;
    // Bin 20 gets 5; each other bin gets b % 4, for example 19 gets 3, 21 gets 1 and 24 gets 0.
    // The bins at 0 must still come back assigned.
    for (int b = 19; b <= 39; b++)
        Set(b, b == 20 ? 5.0f : (float)(b % 4));
    Set(QXBIN_STARS, 2.0f);
    ASSERT_EQ(qxPlayer_WriteMpcFile(u"Ann", u"Hero"), 1);

    std::string stored;
    ASSERT_TRUE(platFile_ReadAll(kMpc.c_str(), stored));
    // "model" is a key of the plain text, as the hand-written file below shows. It must not appear
    // in the stored bytes.
    EXPECT_EQ(stored.find("model"), std::string::npos) << "the file is scrambled";

    // Everything read back must come from the file, not from memory left by the write.
    qxPlayer_character = qxPlayerCharacter{};
    ClearBins();
    qxCharacterRec rec{};
    // The last argument 1 loads the power levels too. The next test passes 0 and bin 21 stays 0.
    ASSERT_EQ(qxPlayer_ReadMpcFile(&rec, u"Ann", u"Hero", 1), 1);
    EXPECT_STREQ(rec.model, "zqpr.3do");
    EXPECT_STREQ(rec.soundClass, "zq.snd");
    EXPECT_STREQ(rec.edgeMaterial, "edge.mat");
    EXPECT_STREQ(rec.tipMaterial, "tip.mat");
    EXPECT_EQ(rec.personality, 3);
    EXPECT_EQ(rec.rank, 5);
    EXPECT_EQ(std::u16string(rec.name), u"Hero");
    for (int b = 19; b <= 39; b++) {
        EXPECT_EQ(Bin(b), b == 20 ? 5.0f : (float)(b % 4)) << "bin " << b;
        EXPECT_TRUE(Assigned(b)) << "bin " << b;
    }
    EXPECT_EQ(Bin(QXBIN_STARS), 2.0f);
    char model[32];
    // Null pointers skip the fields not wanted. The model comes from the global character that the
    // read updated.
    ASSERT_EQ(qxPlayer_GetMpcInfo(nullptr, model, nullptr, nullptr, nullptr), 1);
    EXPECT_STREQ(model, "zqpr.3do");
}

TEST_F(CharacterFixture, TheGeneratorsCharacterFileReadsWithoutPowersWhenAsked)
{
    genCharacterSpec spec;
    // levels[i] feeds bin 19 + i, so index 2 is bin 21.
    spec.levels[2] = 9.0f; // bin 21
    PutMpc(genCharacter_MpcText(spec));
    qxCharacterRec rec{};
    ASSERT_EQ(qxPlayer_ReadMpcFile(&rec, u"Ann", u"Hero", 0), 1);
    EXPECT_STREQ(rec.model, "zqh4.3do");
    EXPECT_EQ(Bin(21), 0.0f);
    EXPECT_EQ(rec.rank, 0);
}

TEST_F(CharacterFixture, AFailureBeforeThePowersKeepsWhatWasReadAndLeavesTheRecord)
{
    qxPlayer_SetMpcInfo(u"Old", "old.3do", "old.snd", "old0.mat", "old1.mat");
    // The file has no power section, so the read fails after the model and sound class lines.
    PutMpc("version 2\nmodel: new.3do\nsoundclass: new.snd\n");
    qxCharacterRec rec{};
    strcpy(rec.model, "untouched");
    // On failure the caller's record is left as it was, while the global character already holds
    // the model and sound class that were read. The edge material keeps its old value, and the
    // name is taken from the file name passed in.
    EXPECT_EQ(qxPlayer_ReadMpcFile(&rec, u"Ann", u"Hero", 1), 0);
    EXPECT_STREQ(rec.model, "untouched");
    EXPECT_STREQ(qxPlayer_character.model, "new.3do");
    EXPECT_STREQ(qxPlayer_character.soundClass, "new.snd");
    EXPECT_STREQ(qxPlayer_character.edgeMaterial, "old0.mat");
    EXPECT_EQ(std::u16string(qxPlayer_character.name), u"Hero");
}

TEST_F(CharacterFixture, ABrokenPowerSectionKeepsTheLevelsReadSoFar)
{
    struct Case {
        const char* what;
        // How many lines after "forcepowers:" to skip. With 3, the row replaced is the fourth, bin
        // 22's, after bins 19 to 21.
        int brokenRow; // line of the section replaced
        std::string line;
    };
    const Case cases[] = {
        {"a bin number that unscrambles to another bin", 3, "bin: 5 value: 7.000000"},
        {"a level that is not a number", 3, "bin: " + std::to_string(qxPlayer_ScrambleBinNumber(22, 3)) + " value: nan"},
        {"a line of another kind", 3, "hello"},
    };
    for (const Case& c : cases) {
        genCharacterSpec spec;
        for (float& l : spec.levels)
            l = 2.0f;
        std::string text = genCharacter_MpcText(spec);
        // 13 is the length of "forcepowers:\n", so at now points at the section's first row. Each
        // loop step moves past one more newline.
        size_t at = text.find("forcepowers:\n") + 13;
        for (int i = 0; i < c.brokenRow; i++)
            at = text.find('\n', at) + 1;
        const size_t end = text.find('\n', at);
        // Replaces the row up to, not including, its newline, so the lines after it stay intact.
        text.replace(at, end - at, c.line);
        PutMpc(text);
        ClearBins();
        qxCharacterRec rec{};
        ClearLog();
        // The read still succeeds. Bin 21, read before the broken row, keeps 2, while bins 22 and
        // 23 are never set.
        EXPECT_EQ(qxPlayer_ReadMpcFile(&rec, u"Ann", u"Hero", 1), 1) << c.what;
        EXPECT_TRUE(Logged("no power line; the powers end there.")) << c.what;
        EXPECT_EQ(Bin(21), 2.0f) << c.what;
        EXPECT_EQ(Bin(22), 0.0f) << c.what;
        EXPECT_EQ(Bin(23), 0.0f) << c.what;
    }
}

TEST_F(CharacterFixture, AFailedWriteReportsZeroAndKeepsTheOldFile)
{
    qxPlayer_SetMpcInfo(u"Hero", "first.3do", "zq.snd", "a.mat", "b.mat");
    ASSERT_EQ(qxPlayer_WriteMpcFile(u"Ann", u"Hero"), 1);
    std::string before;
    ASSERT_TRUE(platFile_ReadAll(kMpc.c_str(), before));
    // Creates a directory named Hero.mpc.tmp beside the file. The second write then reports 0 and
    // the stored bytes stay those of first.3do.
    ASSERT_TRUE(platFile_MakeDirs((kMpc + ".tmp/x").c_str()));
    qxPlayer_SetMpcInfo(u"Hero", "second.3do", "zq.snd", "a.mat", "b.mat");
    EXPECT_EQ(qxPlayer_WriteMpcFile(u"Ann", u"Hero"), 0);
    std::string after;
    ASSERT_TRUE(platFile_ReadAll(kMpc.c_str(), after));
    EXPECT_EQ(after, before);
    // A character name with a dot is also refused with 0.
    EXPECT_EQ(qxPlayer_WriteMpcFile(u"Ann", u"bad.name"), 0);
}

// ---- Personalities -----------------------------------------------------------------

TEST_F(CharacterFixture, APersonalitySetsParametersAndBinMaxima)
{
    // Both maxima start at 5, so the test can see whether they are overwritten.
    drevInventory_aBinDefs[61].max = 5.0f;
    drevInventory_aBinDefs[63].max = 5.0f;
    // Parameters 50 to 57 come in pairs of a bin number and a maximum. 50/51 give bin 61 a maximum
    // of 250, and 52/53 give 63.9, truncated to bin 63, a maximum of 12.
    PutPersonality(3, genCharacter_PersonalityText(
                          {{50, 61}, {51, 250}, {52, 63.9f}, {53, 12}, {54, 200}, {55, 7}, {56, -1}, {57, 7}, {122, 1}}));
    EXPECT_EQ(qxPlayer_LoadPersonality(3), 1);
    EXPECT_EQ(gRestores, 1);
    EXPECT_EQ(drevInventory_aBinDefs[61].max, 250.0f);
    EXPECT_EQ(drevInventory_aBinDefs[63].max, 12.0f) << "the bin number is truncated";
    EXPECT_EQ(qxPlayer_aPersonality[122], 1.0f);
    // An index out of range reads the first personality, which is missing here.
    EXPECT_EQ(qxPlayer_LoadPersonality(7), 0);
}

// Every bad line makes the load return 0. Parameter 2, read before it, keeps 3. Parameter 9 is
// cleared to 0, so the table is reset as the load begins, and parameter 5 after the bad line is
// never read. Bin maxima from 50/51 are not applied when the load fails.
TEST_F(CharacterFixture, ABadPersonalityLineEndsTheFileWithTheParametersReadSoFar)
{
    // 4294967296 is parameter 0 when wrapped to 32 bits.
    const char* bad[] = {"param 256: 1", "param 3 1", "param 4: nan", "param 4: inf", "param 4294967296: 1"};
    for (const char* line : bad) {
        drevInventory_aBinDefs[61].max = 5.0f;
        qxPlayer_aPersonality[9] = 99.0f;
        PutPersonality(0, std::string("version 2\nparam 50: 61\nparam 51: 8\nparam 2: 3\n") + line + "\nparam 5: 1\n");
        EXPECT_EQ(qxPlayer_LoadPersonality(0), 0) << line;
        EXPECT_EQ(qxPlayer_aPersonality[2], 3.0f) << line;
        EXPECT_EQ(qxPlayer_aPersonality[9], 0.0f) << line;
        EXPECT_EQ(qxPlayer_aPersonality[5], 0.0f) << line;
        EXPECT_EQ(qxPlayer_aPersonality[0], 0.0f) << line;
        EXPECT_EQ(drevInventory_aBinDefs[61].max, 5.0f) << line << ": the old maxima stay";
    }
    // 4294967298 wraps to 2 in 32 bits, yet it is refused like version 3. The log message names
    // the file with backslashes.
    for (const char* version : {"version 3", "version 4294967298"}) {
        PutPersonality(0, std::string(version) + "\nparam 2: 3\n");
        ClearLog();
        EXPECT_EQ(qxPlayer_LoadPersonality(0), 0) << version;
        EXPECT_TRUE(Logged(std::string("Personality 'misc\\per\\") + genCharacter_aPersonalities[0] +
                           ".per' is no version 2 file; refused."))
            << version;
    }
}

// ---- Powers and ranks ---------------------------------------------------------------

TEST_F(CharacterFixture, SyncClampsTheRank)
{
    // A rank of 9 acts as 8, and -3 acts as 0: each gives the same refund and the same bins 16 to
    // 39 as the clamped rank.
    for (auto [given, used] : {std::pair{9, 8}, std::pair{-3, 0}}) {
        ClearBins();
        Set(QXBIN_LIMIT_POWER, 0);
        Set(QXBIN_STARS, 6);
        int a = qxPlayer_SyncForcePowers(given, 1);
        std::vector<float> first;
        for (int b = 16; b <= 39; b++)
            first.push_back(Bin(b));
        ClearBins();
        Set(QXBIN_STARS, 6);
        EXPECT_EQ(qxPlayer_SyncForcePowers(used, 1), a) << given;
        for (int b = 16; b <= 39; b++)
            EXPECT_EQ(Bin(b), first[(size_t)(b - 16)]) << given << " bin " << b;
    }
    ClearBins();
    // With no power above 0 and no minimums, the whole budget of 3 × 8 points is refunded.
    EXPECT_EQ(qxPlayer_SyncForcePowers(9, 1), 24) << "rank 8 budgets 24 points";
}

TEST_F(CharacterFixture, WithoutThePersonalityTheRankBuysStartingPowersWithStars)
{
    Set(QXBIN_STARS, 4);
    Set(QXBIN_LIMIT_POWER, 2);
    // With 0 as the second argument, the 4 stars buy level 1 in bins 21, 24, 23 and 26, and the
    // stars and the power limit end at 0.
    qxPlayer_SyncForcePowers(5, 0);
    for (int b : {21, 24, 23, 26})
        EXPECT_EQ(Bin(b), 1.0f) << b;
    EXPECT_EQ(Bin(QXBIN_STARS), 0.0f);
    EXPECT_EQ(Bin(QXBIN_LIMIT_POWER), 0.0f);

    ClearBins();
    Set(QXBIN_STARS, 1);
    qxPlayer_SyncForcePowers(5, 0);
    EXPECT_EQ(Bin(21), 1.0f);
    EXPECT_EQ(Bin(24), 0.0f) << "no star left";
}

TEST_F(CharacterFixture, ALimitOfFourClosesEveryTierAndRefundsPowersWithoutMinimum)
{
    // Personality parameter 100 + b set to 1 gives bin b a minimum. Here that bin is 36, which
    // keeps its level.
    qxPlayer_aPersonality[100 + 36] = 1.0f;
    Set(QXBIN_LIMIT_POWER, 4);
    for (int b : {21, 36, 24, 26, 28})
        Set(b, 2);
    // Budget 3 x 8 + 1 = 25, spent 8 + 10: 7 points back, then 2 for each of the four refunded powers.
    EXPECT_EQ(qxPlayer_SyncForcePowers(8, 1), 15);
    for (int b : {21, 24, 26, 28}) {
        EXPECT_EQ(Bin(b), 0.0f) << b;
        EXPECT_FALSE(Assigned(b)) << b;
    }
    EXPECT_EQ(Bin(36), 2.0f) << "a power with a minimum stays";
    EXPECT_TRUE(Assigned(36));
}

TEST_F(CharacterFixture, TheBudgetRefundsOrTakesBackPoints)
{
    qxPlayer_aPersonality[100 + 19] = 1.0f;
    qxPlayer_aPersonality[100 + 21] = 1.0f;
    // Rank 2 budgets 3 x 2 + 2 x 1 + 1 = 9 points.
    struct Case {
        const char* what;
        std::vector<std::pair<int, float>> before;
        int refund;
        std::vector<std::pair<int, float>> after;
    };
    // A trace of the third case, with bin 19 at 2 points a level and one point a level for the
    // others: 3 × 2 + 1 + 3 = 10 against a budget of 9. Bin 19 drops to 2, leaving 8 spent and 1
    // refunded. In the fourth case 2 + 1 + 5 + 3 = 11, so bin 24 drops by 2.
    const Case cases[] = {
        {"the minimums are raised and the rest refunded", {}, 6, {{19, 1}, {21, 1}}},
        {"stars pay an overspend", {{17, 2}, {19, 2}, {21, 1}, {36, 3}, {24, 1}}, 0, {{17, 0}, {19, 2}, {36, 3}}},
        {"bin 19 pays two points a level", {{19, 3}, {21, 1}, {36, 3}}, 1, {{19, 2}, {36, 3}}},
        {"then the powers in order above their minimum", {{19, 1}, {21, 1}, {24, 5}, {36, 3}}, 0,
         {{19, 1}, {21, 1}, {24, 3}, {36, 3}}},
    };
    for (const Case& c : cases) {
        ClearBins();
        for (auto [b, v] : c.before)
            Set(b, v);
        EXPECT_EQ(qxPlayer_SyncForcePowers(2, 1), c.refund) << c.what;
        for (auto [b, v] : c.after)
            EXPECT_EQ(Bin(b), v) << c.what << ": bin " << b;
    }
}

TEST_F(CharacterFixture, TheRankCountsEveryPointAndIsClamped)
{
    Set(QXBIN_STARS, 10);
    qxPlayer_UpdateRank();
    EXPECT_EQ(qxPlayer_GetRank(), 3);
    // Rank stars and a level in bin 19 add to the 10 stars, and the result is held at 8.
    Set(QXBIN_RANK_STARS, 20);
    Set(19, 1);
    qxPlayer_UpdateRank();
    EXPECT_EQ(qxPlayer_GetRank(), 8);
    ClearBins();
    Set(QXBIN_STARS, -10);
    qxPlayer_UpdateRank();
    EXPECT_EQ(qxPlayer_GetRank(), 0);
}

TEST_F(CharacterFixture, TheSideBalanceFollowsTheChoiceAndTheCounters)
{
    struct Case {
        float choice, a, b;
        int noCounters;
        float balance;
        bool stored;
    };
    // Choices 1 and 2 give ±100 without storing it, so the balance bin keeps 55. With choice 0 the
    // counters decide and the result is stored, and a nonzero noCounters gives 0.
    const Case cases[] = {
        {1, 0, 0, 0, 100, false}, {2, 0, 0, 0, -100, false}, {0, 3, 0, 0, 20, true},  {0, 1, 2, 0, -30, true},
        {0, 10, 2, 0, -100, true}, {0, -10, 1, 0, 100, true}, {0, 1, 2, 1, 0, true},
    };
    for (const Case& c : cases) {
        ClearBins();
        Set(QXBIN_BALANCE, 55);
        Set(QXBIN_CHOICE, c.choice);
        Set(QXBIN_BALANCE_A, c.a);
        Set(QXBIN_BALANCE_B, c.b);
        EXPECT_EQ(qxPlayer_CalcSideBalance(c.noCounters), c.balance) << c.choice << " " << c.a << "/" << c.b;
        EXPECT_EQ(Bin(QXBIN_BALANCE), c.stored ? c.balance : 55.0f);
    }
}

TEST_F(CharacterFixture, AvailabilityNeedsALevelAndTheAssignedFlag)
{
    // Bin 21 has a level and is assigned; 22 has only a level; 23 is only assigned. Bin 24 starts
    // flagged available with no level and must lose the flag.
    Set(21, 1);
    drevPlayer_SetLocalBinAssigned(21, 1);
    Set(22, 1);
    drevPlayer_SetLocalBinAssigned(23, 1);
    drevPlayer_aPlayers[0].aBins[24].flags = DREVBINSTATE_AVAILABLE;
    qxPlayer_UpdatePowerAvailability();
    auto available = [](int b) { return (drevPlayer_aPlayers[0].aBins[b].flags & DREVBINSTATE_AVAILABLE) != 0; };
    EXPECT_TRUE(available(21));
    EXPECT_FALSE(available(22));
    EXPECT_FALSE(available(23));
    EXPECT_FALSE(available(24));
}

TEST_F(CharacterFixture, TheLevelCharacterLoadsPowersAndResetsTheBalanceWithoutAChoice)
{
    for (int i = 0; i < 5; i++)
        PutPersonality(i, genCharacter_DemoPersonality(i));
    genCharacterSpec spec;
    spec.levels[2] = 2.0f;
    PutMpc(genCharacter_MpcText(spec));
    // The profile is named Ann by hand, so the level loader finds kMpc. The name is cleared at the
    // end because the fixture never resets the profile.
    qxPlayer_profile.name[0] = u'A';
    qxPlayer_profile.name[1] = u'n';
    qxPlayer_profile.name[2] = u'n';
    qxPlayer_profile.name[3] = 0;
    qxPlayer_SetMpcName(u"Hero");
    Set(QXBIN_BALANCE, 40);
    qxPlayer_LoadLevelCharacter();
    EXPECT_EQ(Bin(21), 2.0f);
    EXPECT_TRUE(drevPlayer_aPlayers[0].aBins[21].flags & DREVBINSTATE_AVAILABLE);
    // No choice is set, so the balance of 40 is reset to 0.
    EXPECT_EQ(Bin(QXBIN_BALANCE), 0.0f);
    EXPECT_EQ(qxPlayer_aPersonality[200], 0.5f) << "the file's personality (bounty) is loaded";
    qxPlayer_profile.name[0] = 0;
}

TEST_F(CharacterFixture, TheChecksumFollowsEveryParameterOfEveryPersonality)
{
    // The seed 1234 passes through unchanged when no personality file opens.
    const uint32_t none = qxPlayer_ChecksumHook(1234);
    EXPECT_EQ(none, 1234u) << "files that do not open add nothing";
    for (int i = 0; i < 5; i++)
        PutPersonality(i, genCharacter_DemoPersonality(i));
    const uint32_t base = qxPlayer_ChecksumHook(1234);
    EXPECT_NE(base, 1234u);
    EXPECT_EQ(qxPlayer_ChecksumHook(1234), base);
    PutPersonality(3, genCharacter_PersonalityText({{50, 63}, {51, 250}, {122, 1}, {131, 1.001f}, {200, 0.75f}}));
    const uint32_t changed = qxPlayer_ChecksumHook(1234);
    EXPECT_NE(changed, base);
    PutPersonality(3, genCharacter_DemoPersonality(3));
    // Personality 3 is back to its demo text, but personality 4 is now a version 1 file. The
    // result differs from base because that file no longer adds its parameters.
    PutPersonality(4, "version 1\nparam 1: 1\n");
    EXPECT_NE(qxPlayer_ChecksumHook(1234), base) << "another version adds nothing";
}

} // namespace
