// The sound registry: the "sounds" section, WAV lengths and refused files,
// the scratch record, lookups by index and the budget sweep.
#include "soundTestUtil.h"
#include "Cog/drevCog.h"

#include <cstring>

namespace {

using SoundTest = SoundFixture;

TEST_F(SoundTest, TheSoundsSectionLoadsEachNameOnceAndPreloadsOnAsk)
{
    PutWav("a.wav", 2205);
    PutWav("b.wav", 4410);
    drevWorldRec* world = LoadWithSounds(4, {"a.wav", "missing.wav", "b.wav", "a.wav preload"});
    ASSERT_NE(world, nullptr) << (gLog.empty() ? "" : gLog.front());
    EXPECT_EQ(world->sizeSounds, 5);
    ASSERT_EQ(world->numSounds, 2); // the missing file is skipped, the repeat finds the first record
    const drevSoundRec& a = world->aSounds[0];
    EXPECT_STREQ(a.name, "a.wav");
    EXPECT_EQ(a.index, 0u);
    EXPECT_EQ(a.flags & DREVSOUND_LOADED, DREVSOUND_LOADED); // loaded by the second line's preload
    EXPECT_EQ(a.bRecentlyUsed, 1);
    EXPECT_EQ(world->aSounds[1].flags & DREVSOUND_LOADED, 0u);
    EXPECT_EQ(drevSound_loadedBytes, 2205u);
    EXPECT_EQ(drevSound_Load("b.wav", 0), &world->aSounds[1]);
    EXPECT_EQ(drevSound_GetByIndex(1), &world->aSounds[1]);
    EXPECT_EQ(drevSound_GetByIndex(2), nullptr);
    EXPECT_EQ(drevSound_GetByIndex(-1), nullptr);
    EXPECT_EQ(drevSound_Load("none", 1), nullptr);
    // A script's "sound" value names the sound by its index.
    EXPECT_EQ(drevCogLevel_FindSound("b.wav"), 1);
    EXPECT_EQ(drevCogLevel_FindSound("none"), -1);
}

TEST_F(SoundTest, SectionHeadsAndEmptyArrays)
{
    PutWav("a.wav", 100);
    // No sounds: the world has no array, and every later load fails.
    drevWorldRec* world = LoadWithSounds(0, {});
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->aSounds, nullptr);
    EXPECT_EQ(drevSound_Load("a.wav", 0), nullptr);
    EXPECT_EQ(drevSound_LoadScratch("a.wav"), nullptr);
    drevMain_CloseLevel();

    genLevel level = genLevel_BoxRoom();
    level.extra = "section: sounds\nworld soundz 2\nend\n";
    ClearLog();
    EXPECT_EQ(Load(level), nullptr);
}

TEST_F(SoundTest, LengthsInWholeMilliseconds)
{
    struct Case {
        uint32_t bytes;
        int channels, bits;
        uint32_t rate, wantMs;
    } cases[] = {
        {88200, 2, 16, 22050, 1002}, // 88200 / 22 / 2 / 2
        {11025, 1, 8, 11025, 1002},  // 11025 / 11
        {44100, 1, 16, 44100, 501}, // 44100 / 44 / 2
        {8000, 2, 8, 8000, 500},
        {999, 1, 8, 1000, 999},
    };
    std::vector<std::string> lines;
    for (size_t i = 0; i < std::size(cases); i++) {
        std::string name = "s" + std::to_string(i) + ".wav";
        PutWav(name, cases[i].bytes, cases[i].channels, cases[i].bits, cases[i].rate);
        lines.push_back(name);
    }
    drevWorldRec* world = LoadWithSounds((int)lines.size(), lines);
    ASSERT_NE(world, nullptr);
    ASSERT_EQ(world->numSounds, (int)std::size(cases));
    for (size_t i = 0; i < std::size(cases); i++) {
        EXPECT_EQ(world->aSounds[i].lengthMs, cases[i].wantMs) << i;
        EXPECT_EQ(world->aSounds[i].dataSize, cases[i].bytes) << i;
        EXPECT_EQ(world->aSounds[i].dataOffset, 44u) << i;
    }
}

// Mend: a WAV whose rate is below 1000 Hz, whose channels are not 1 or 2,
// whose samples are not 8 or 16 bits, or whose data runs past the end of the
// file is refused; the length never divides by a zero kilohertz.
TEST_F(SoundTest, DamagedWavFilesAreRefused)
{
    std::vector<std::string> lines;
    for (const auto& f : genWav_AllFaults()) {
        genBytes b = genWav_BuildFault(f.first);
        std::string name = "fault" + std::to_string(lines.size()) + ".wav";
        genText_MemPut("sound\\" + name, std::string(b.begin(), b.end()));
        lines.push_back(name);
    }
    genWavSpec cut;
    cut.data = genBytes(100, 0x80);
    genBytes b = genWav_Build(cut);
    b.resize(b.size() - 1); // the data chunk claims one byte more than the file has
    genText_MemPut("sound\\cut.wav", std::string(b.begin(), b.end()));
    lines.push_back("cut.wav");
    PutWav("good.wav", 100);
    lines.push_back("good.wav");
    drevWorldRec* world = LoadWithSounds((int)lines.size(), lines);
    ASSERT_NE(world, nullptr);
    ASSERT_EQ(world->numSounds, 1);
    EXPECT_STREQ(world->aSounds[0].name, "good.wav");
    for (size_t i = 0; i + 1 < lines.size(); i++) // each refusal names its file
        EXPECT_TRUE(Logged("Sound " + lines[i] + ": ")) << lines[i];
    EXPECT_EQ(drevSound_LoadStandalone("cut.wav"), nullptr);
    stdSoundBuffer* standalone = drevSound_LoadStandalone("good.wav");
    EXPECT_NE(standalone, nullptr);
    stdSound_BufferRelease(standalone);
}

TEST_F(SoundTest, NamesFromDataAreOpenedOnlyAsPlainNames)
{
    genText_MemPut("secret.wav", "");
    PutWav("a.wav", 100);
    drevWorldRec* world = LoadWithSounds(2, {"..\\secret.wav", "a.wav"});
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->numSounds, 1);
    EXPECT_TRUE(Logged("Sound name '..\\secret.wav' is no plain name; refused."));
}

// Mend: the last slot of the array belongs to the scratch record; a full
// array refuses a new name instead of writing over it.
TEST_F(SoundTest, TheScratchRecordKeepsItsSlot)
{
    PutWav("a.wav", 100);
    PutWav("b.wav", 200);
    PutWav("voice1.wav", 300);
    drevWorldRec* world = LoadWithSounds(1, {"a.wav"});
    ASSERT_NE(world, nullptr);
    drevSoundRec* scratch = drevSound_LoadScratch("voice1.wav");
    ASSERT_EQ(scratch, &world->aSounds[1]);
    EXPECT_EQ(scratch->index, 1u);
    EXPECT_EQ(scratch->flags & DREVSOUND_LOADED, DREVSOUND_LOADED);
    EXPECT_EQ(drevSound_Load("b.wav", 0), nullptr); // full
    EXPECT_TRUE(Logged("No room for sound 'b.wav': the level's 1 are loaded."));
    EXPECT_STREQ(world->aSounds[1].name, "voice1.wav");
    EXPECT_EQ(drevSound_Load("voice1.wav", 0), nullptr); // never hashed
    EXPECT_EQ(world->numSounds, 1);
    // A busy scratch record is not taken again.
    scratch->useCount = 1;
    EXPECT_EQ(drevSound_LoadScratch("b.wav"), nullptr);
    scratch->useCount = 0;
    EXPECT_EQ(drevSound_LoadScratch("b.wav"), scratch);
    EXPECT_EQ(drevSound_loadedBytes, 200u);
}

TEST_F(SoundTest, TheStaticWorldsRecordsCarryBit15)
{
    PutWav("s.wav", 100);
    PutWav("l.wav", 100);
    genLevel staticLevel = genLevel_BoxRoom();
    staticLevel.soundsCount = 6;
    for (int i = 0; i < 6; i++) {
        PutWav("s" + std::to_string(i) + ".wav", 100);
        staticLevel.sounds.push_back("s" + std::to_string(i) + ".wav");
    }
    genLevel_MemPut("static.qxl", genLevel_Text(staticLevel));
    ASSERT_EQ(drevMain_LoadStaticWorld("static.qxl"), 1);
    drevWorldRec* world = LoadWithSounds(6, {"l.wav", "s5.wav"});
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->numSounds, 1); // s5.wav is the static world's record
    EXPECT_EQ(drevSound_GetByIndex(0x8005), &drevMain_pStaticWorld->aSounds[5]);
    EXPECT_EQ(drevSound_GetByIndex(0x8005)->index, 0x8005u);
    EXPECT_EQ(drevSound_GetByIndex(0x0000), &world->aSounds[0]);
    EXPECT_EQ(drevSound_GetByIndex(0x8006), nullptr);
}

TEST_F(SoundTest, TheBudgetSweepGivesASecondChanceAndSparesBusySounds)
{
    // A first line makes the record; a second with more tokens loads it.
    std::vector<std::string> lines;
    for (int i = 0; i < 4; i++) {
        lines.push_back("s" + std::to_string(i) + ".wav");
        PutWav("s" + std::to_string(i) + ".wav", 1000);
    }
    for (int i = 0; i < 4; i++)
        lines.push_back("s" + std::to_string(i) + ".wav preload");
    drevWorldRec* world = LoadWithSounds(4, lines);
    ASSERT_NE(world, nullptr);
    ASSERT_EQ(drevSound_loadedBytes, 4000u);
    drevSound_sweepIndex = 0;
    drevSound_sweepWorld = 0;
    drevSoundRec* s = world->aSounds;
    s[1].useCount = 1;
    // Every record was used recently: the first pass only clears the marks,
    // the (empty) static world's pass finds nothing, and the third comes
    // round to the first record again.
    drevSound_FreeBufferMemory(1000);
    EXPECT_EQ(drevSound_loadedBytes, 3000u);
    EXPECT_EQ(s[0].flags & DREVSOUND_LOADED, 0u);
    for (int i = 1; i < 4; i++)
        EXPECT_EQ(s[i].bRecentlyUsed, i == 1 ? 1 : 0) << i;
    EXPECT_EQ(drevSound_sweepIndex, 1);
    // The next starts where that one stopped and frees until it has enough.
    s[0].bRecentlyUsed = 1;
    drevSound_FreeBufferMemory(1500);
    EXPECT_EQ(s[1].flags & DREVSOUND_LOADED, DREVSOUND_LOADED);
    EXPECT_EQ(s[2].flags & DREVSOUND_LOADED, 0u);
    EXPECT_EQ(s[3].flags & DREVSOUND_LOADED, 0u);
    EXPECT_EQ(drevSound_sweepIndex, 4);
    EXPECT_EQ(drevSound_loadedBytes, 1000u);
    // A busy record survives any number of sweeps.
    for (int i = 0; i < 5; i++)
        drevSound_FreeBufferMemory(100000);
    EXPECT_EQ(s[1].flags & DREVSOUND_LOADED, DREVSOUND_LOADED);
    EXPECT_EQ(drevSound_loadedBytes, 1000u);
    s[1].useCount = 0;
}

TEST_F(SoundTest, FreeingTheWorldUnloadsAndUnhashes)
{
    PutWav("a.wav", 300);
    drevWorldRec* world = LoadWithSounds(1, {"a.wav", "a.wav preload"});
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(drevSound_loadedBytes, 300u);
    drevMain_CloseLevel();
    EXPECT_EQ(drevSound_loadedBytes, 0u);
    world = LoadWithSounds(1, {});
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(drevSound_Load("a.wav", 0), &world->aSounds[0]); // a new record, not the freed one
}

} // namespace
