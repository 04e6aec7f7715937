#include "Net/drevSaveGame.h"

#include "Engine/drevCamera.h"
#include "Engine/drevSound.h"
#include "Engine/drevSoundMixer.h"
#include "Gameplay/drevConsole.h"
#include "Gameplay/drevPlayer.h"
#include "Net/drevNetCog.h"
#include "World/drevThing.h"
#include "genCore.h"
#include "genText.h"
#include "netTestUtil.h"
#include "genSaveGame.h"
#include "genSound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

int gPrinted = 0;
std::u16string gPrintedText;
// The module's own last step, kept before the fixture puts its spy in.
int (*const kRealCommit)(const char*, const char*, int) = drevSaveGame_calls.commitFile;

// Where two saves part: the offset and the record (tag, id) around it.
std::string FirstDifference(const std::string& a, const std::string& b)
{
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        at++;
    for (const SaveGameRecord& r : SaveGameLayout_Parse(a).records)
        if (at >= r.at && at < r.at + r.size)
            return "offset " + std::to_string(at) + " in record " + std::to_string(r.id) + " tag " +
                   std::to_string(r.tag & 0xFFFFFF) + " at +" + std::to_string(at - r.at);
    return "offset " + std::to_string(at);
}
int gOpens = 0;
int gCloses = 0;

// The demo level open under the name level1.qxl, the local player "tester",
// saved games in memory files; opening and closing levels are counted, not
// done, so a failed load leaves the fixture's level in place.
struct SaveGameTest : NetWorldFixture {
    void SetUp() override
    {
        NetWorldFixture::SetUp();
        drevMain_CloseLevel();
        world = Load(genLevel_Demo(), "level1.qxl");
        ASSERT_NE(world, nullptr);
        drevNetMsg_outputMask = 0;
        drevNetMsg_bSessionOpen = 0;
        drevGameState[DREVGAME_SESSION] = 0;
        SetName(u"tester");
        gPrinted = gOpens = gCloses = 0;
        Spy(&drevSaveGame_calls.commitFile, netTest_CommitMemFile);
        Spy(&drevSaveGame_calls.makeFolder, +[](const char*) { return 1; });
        Spy(&drevSaveGame_calls.openLevel, +[](const char*) {
            gOpens++;
            return 1;
        });
        Spy(&drevSaveGame_calls.closeLevel, +[] { gCloses++; });
        Spy(&drevConsole_calls.printWide, +[](const char16_t* text) {
            gPrinted++;
            gPrintedText = text;
        });
        drevSaveGame_lastName[0] = 0;
        ASSERT_EQ(drevCamera_Startup(), 1);
        // As at level start: a current camera.
        for (drevCameraRec* camera : drevCamera_aCameras)
            if (camera && drevCamera_SetCurrent(camera))
                break;
    }
    void TearDown() override
    {
        drevCamera_Shutdown();
        drevCamera_pCurrent = nullptr;
        genText_MemLimitWrites(-1);
        NetWorldFixture::TearDown();
    }
    void SetName(const char16_t* name)
    {
        char16_t* out = drevPlayer_aPlayers[drevPlayer_localNum].name;
        size_t i = 0;
        for (; name[i] && i + 1 < DREVPLAYER_NAME_SIZE; i++)
            out[i] = name[i];
        out[i] = 0;
    }
    // Saves at once; the file's bytes, empty when nothing was written.
    std::string Save(const char* name)
    {
        if (!drevSaveGame_RequestSave(name, 1, 1, nullptr))
            return "";
        drevSaveGame_ProcessPending();
        std::string bytes;
        genText_MemGet(std::string("player\\tester\\") + name, &bytes);
        return bytes;
    }
    int LoadBytes(const std::string& bytes)
    {
        genText_MemPut("player\\tester\\m.qxs", bytes);
        return drevSaveGame_Load("player\\tester\\m.qxs");
    }
    // The demo level opened afresh under the name level1.qxl, with its sounds, and a current camera.
    void FreshLevel()
    {
        for (const auto& [path, bytes] : genSound_Resources())
            genText_MemPut(path, bytes);
        drevSoundMixer_StopAll();
        drevCamera_pCurrent = nullptr;
        drevMain_CloseLevel();
        world = Load(genLevel_Demo(), "level1.qxl");
        ASSERT_NE(world, nullptr);
        SetName(u"tester");
        for (drevCameraRec* camera : drevCamera_aCameras)
            if (camera && drevCamera_SetCurrent(camera))
                break;
    }
    int LiveThings() const
    {
        int n = 0;
        for (int i = 0; i < world->numThings; i++)
            n += drevThing_GetByIndex(i) != nullptr;
        return n;
    }
};

TEST_F(SaveGameTest, SavingALoadedGameGivesTheSameBytesAndTheOpenLevelIsNotReloaded)
{
    const int things = LiveThings();
    ASSERT_GT(things, 0);
    const std::string first = Save("a.qxs");
    ASSERT_GT(first.size(), (size_t)DREVSAVEGAME_HEADER_SIZE + 60);
    EXPECT_EQ(gPrinted, 1); // "GAME_SAVED"
    EXPECT_STREQ(drevSaveGame_lastName, "a.qxs");
    EXPECT_STREQ(drevSaveGame_curName, "a.qxs");
    std::string none;
    EXPECT_FALSE(genText_MemGet("player\\tester\\a.qxs.tmp", &none) && !none.empty() && none != first);

    ASSERT_EQ(drevSaveGame_Load("player\\tester\\a.qxs"), 1) << ::testing::PrintToString(gLog);
    EXPECT_EQ(gOpens, 0);
    EXPECT_EQ(gCloses, 0);
    EXPECT_EQ(LiveThings(), things);
    SetName(u"tester"); // the local slot takes the profile's name again
    const std::string second = Save("a.qxs");
    ASSERT_EQ(second.size(), first.size());
    EXPECT_TRUE(second == first) << FirstDifference(first, second);
}

TEST_F(SaveGameTest, SavesAreRefusedInASessionWhileDeadOverAnOldFileOrForAnUnsafePlayerName)
{
    ASSERT_FALSE(Save("old.qxs").empty());
    drevThingRec* self = drevPlayer_pLocalThing;
    const struct {
        const char* name;
        uint32_t session;
        bool dead;
        const char* file;
        int overwrite;
        const char16_t* player;
    } cases[] = {
        {"multiplayer", DREVGAME_MULTIPLAYER, false, "x.qxs", 1, u"tester"},
        {"dead", 0, true, "x.qxs", 1, u"tester"},
        {"exists", 0, false, "old.qxs", 0, u"tester"},
        {"player name with a separator", 0, false, "x.qxs", 1, u"..\\up"},
        {"player name ..", 0, false, "x.qxs", 1, u".."},
        {"file name with a separator", 0, false, "..\\x.qxs", 1, u"tester"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        drevGameState[DREVGAME_SESSION] = c.session;
        if (self) {
            self->flags = c.dead ? (self->flags | DREVTHING_DEAD) : (self->flags & ~DREVTHING_DEAD);
        } else if (c.dead) {
            continue;
        }
        SetName(c.player);
        EXPECT_EQ(drevSaveGame_RequestSave(c.file, c.overwrite, 0, nullptr), 0);
        EXPECT_EQ(drevSaveGame_PendingOp(), DREVSAVEGAME_NONE);
    }
    drevGameState[DREVGAME_SESSION] = 0;
    SetName(u"tester");
    EXPECT_EQ(drevSaveGame_RequestSave("old.qxs", 1, 0, nullptr), 1);
}

TEST_F(SaveGameTest, TheLevelStartAsksForTheAutomaticSaveOfItsLevelFile)
{
    drevMain_StartLevel();
    EXPECT_EQ(drevSaveGame_PendingOp(), DREVSAVEGAME_SAVE);
    EXPECT_STREQ(drevSaveGame_PendingPath(), "player\\tester\\_QXAUTO_level1.qxs");
    drevSaveGame_ProcessPending();
    std::string bytes;
    EXPECT_TRUE(genText_MemGet("player\\tester\\_QXAUTO_level1.qxs", &bytes));
    EXPECT_EQ(gPrinted, 0); // not announced
}

// A write that comes up short, at any point, leaves the old save, the
// names and the level as they were.
TEST_F(SaveGameTest, AFailingWriteKeepsTheOldFileAndSaysWhy)
{
    const std::string old = Save("keep.qxs");
    ASSERT_FALSE(old.empty());
    drevSaveGame_lastName[0] = 0;
    drevSaveGame_curName[0] = 0;
    gPrinted = 0;
    for (long budget : {0L, 100L, (long)DREVSAVEGAME_HEADER_SIZE + 10, (long)old.size() - 5}) {
        SCOPED_TRACE(budget);
        gLog.clear();
        ASSERT_EQ(drevSaveGame_RequestSave("keep.qxs", 1, 1, nullptr), 1);
        genText_MemLimitWrites(budget);
        EXPECT_EQ(drevSaveGame_ProcessPending(), 0);
        genText_MemLimitWrites(-1);
        std::string now;
        ASSERT_TRUE(genText_MemGet("player\\tester\\keep.qxs", &now));
        EXPECT_EQ(now, old);
        EXPECT_FALSE(genText_MemGet("player\\tester\\keep.qxs.tmp", &now));
        EXPECT_EQ(gPrinted, 0);
        EXPECT_STREQ(drevSaveGame_lastName, "");
        EXPECT_STREQ(drevSaveGame_curName, "");
        ASSERT_FALSE(gLog.empty());
        EXPECT_NE(gLog.back().find("not written"), std::string::npos) << gLog.back();
        EXPECT_EQ(gLog.back().back(), '\n') << "the log line ends with its newline";
    }
}

// Over the real file system: a finished save takes its name and a save
// whose last step fails keeps the old file; neither leaves its temporary
// file behind.
TEST_F(SaveGameTest, ASaveOnDiskLeavesNoTemporaryFileWhetherItWorkedOrNot)
{
    const std::string dir = genCore_TempDir("savedisk");
    ASSERT_FALSE(dir.empty());
    const std::string cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    const stdPlatformHooks memory = *stdPlatform_pHS;
    stdPlatform_pHS->fileOpen = stdCore_FileOpen;
    stdPlatform_pHS->fileWrite = stdCore_FileWrite;
    stdPlatform_pHS->fileClose = stdCore_FileClose;
    drevSaveGame_calls.commitFile = kRealCommit;

    ASSERT_EQ(drevSaveGame_RequestSave("disk.qxs", 1, 0, nullptr), 1);
    EXPECT_EQ(drevSaveGame_ProcessPending(), 1);
    EXPECT_GT(std::filesystem::file_size("player/tester/disk.qxs"), (uintmax_t)DREVSAVEGAME_HEADER_SIZE);
    EXPECT_FALSE(std::filesystem::exists("player/tester/disk.qxs.tmp"));

    // The saved game's name is taken by a folder: the rename cannot happen.
    std::filesystem::create_directories("player/tester/taken.qxs/inside");
    ASSERT_EQ(drevSaveGame_RequestSave("taken.qxs", 1, 0, nullptr), 1);
    EXPECT_EQ(drevSaveGame_ProcessPending(), 0);
    EXPECT_TRUE(std::filesystem::is_directory("player/tester/taken.qxs/inside"));
    EXPECT_FALSE(std::filesystem::exists("player/tester/taken.qxs.tmp"));

    *stdPlatform_pHS = memory;
    std::filesystem::current_path(cwd);
    std::filesystem::remove_all(dir);
}

// Every save carried out at the end of the engine tick (the automatic one,
// the script's) that fails is told on the message line with its file.
TEST_F(SaveGameTest, ASaveThatFailsAtTheEndOfTheTickIsToldOnTheMessageLine)
{
    ASSERT_EQ(drevSaveGame_RequestSave("tick.qxs", 1, 0, nullptr), 1);
    genText_MemLimitWrites(0);
    gFakeTicks += 20;
    drevMain_Tick();
    genText_MemLimitWrites(-1);
    EXPECT_EQ(gPrinted, 1);
    EXPECT_NE(gPrintedText.find(u"tick.qxs"), std::u16string::npos);
    EXPECT_EQ(drevSaveGame_PendingOp(), DREVSAVEGAME_NONE);

    ASSERT_EQ(drevSaveGame_RequestSave("tick.qxs", 1, 0, nullptr), 1);
    gFakeTicks += 20;
    drevMain_Tick();
    EXPECT_EQ(gPrinted, 1) << "a save that worked and was not announced says nothing";
}

// Records of ids that have no handler are read and passed over; only their
// bounds are checked.
TEST_F(SaveGameTest, RecordsOfIdsWithoutAHandlerArePassedOver)
{
    const std::string good = Save("a.qxs");
    const SaveGameLayout layout = SaveGameLayout_Parse(good);
    ASSERT_TRUE(layout.ok);
    const uint32_t lastTag = layout.records.back().tag;
    for (uint16_t id : {0, 43, 52, 64, 65, 200, 0xFFFF}) {
        SCOPED_TRACE(id);
        stdByteWriter w;
        w.U32(lastTag);
        w.U16(id);
        w.U16(0);
        w.U32(3);
        w.U8(1);
        w.U8(2);
        w.U8(3);
        std::string bytes = good;
        bytes.append(w.bytes.begin(), w.bytes.end());
        gCloses = 0;
        EXPECT_EQ(LoadBytes(bytes), 1) << ::testing::PrintToString(gLog);
        EXPECT_EQ(gCloses, 0);
    }
}

TEST_F(SaveGameTest, AFileEndingAfterTheStateBlockLoadsWithNoThingsAndEqualTagsPass)
{
    const std::string good = Save("a.qxs");
    const SaveGameLayout layout = SaveGameLayout_Parse(good);
    ASSERT_TRUE(layout.ok);
    ASSERT_EQ(LoadBytes(good.substr(0, layout.recordsAt)), 1);
    EXPECT_EQ(LiveThings(), 0);

    // Two records of one tag: the same camera state twice.
    std::string twice = good;
    const SaveGameRecord& last = layout.records.back();
    twice += good.substr(last.at, last.size);
    EXPECT_EQ(LoadBytes(twice), 1) << ::testing::PrintToString(gLog);
}

// Every damaged file fails cleanly: the load reports failure and closes the level.
TEST_F(SaveGameTest, EveryMutatedFileFailsCleanlyAndClosesTheLevel)
{
    const std::string good = Save("a.qxs");
    const std::vector<SaveGameMutant> mutants = SaveGameMutator_All(good);
    ASSERT_GT(mutants.size(), 20u);
    for (const SaveGameMutant& m : mutants) {
        SCOPED_TRACE(m.name);
        gCloses = 0;
        EXPECT_EQ(LoadBytes(m.bytes), 0);
        EXPECT_EQ(gCloses, 1);
    }
}

TEST_F(SaveGameTest, ARecordItsHandlerCannotApplyFailsTheLoad)
{
    std::string bytes = Save("a.qxs");
    // A cog state for a cog the level does not have.
    stdByteWriter w;
    w.U32(DREVSAVEGAME_TAG_MARK | 0x0F0000 | 0xFFFF);
    w.U16(DREVNETMSG_COGSTATE);
    w.U16(0);
    w.U32(12);
    w.U32(999);
    w.U32(0);
    w.U32(0);
    bytes.append(w.bytes.begin(), w.bytes.end());
    EXPECT_EQ(LoadBytes(bytes), 0);
    EXPECT_EQ(gCloses, 1);
}

// Where the engine-state record (31) keeps its infrared levels and its music
// volume, from the start of its payload.
constexpr size_t kRecordHeader = 12;
constexpr size_t kIrLevelsAt = 228;
constexpr size_t kMusicVolumeAt = 241;

float FloatAt(const std::string& bytes, size_t at)
{
    float v;
    memcpy(&v, bytes.data() + at, sizeof v);
    return v;
}

void PutFloatAt(std::string& bytes, size_t at, float v) { memcpy(&bytes[at], &v, sizeof v); }

size_t EngineStateAt(const std::string& save)
{
    for (const SaveGameRecord& r : SaveGameLayout_Parse(save).records)
        if (r.id == DREVNETMSG_MUSICSTATE)
            return r.at + kRecordHeader;
    return 0;
}

// A saved game whose music volume or light levels are no number or out of
// range loads with them held at their range's ends (none reaches the CD
// volume's integer halves), and the next save writes the held values.
TEST_F(SaveGameTest, EngineStateValuesOutOfRangeLoadHeldAndAreNeverWrittenAgain)
{
    netTest_MusicDisc disc;
    const std::string good = Save("a.qxs");
    const size_t state = EngineStateAt(good);
    ASSERT_NE(state, 0u);
    const struct {
        float v, want;
        uint32_t aux;
    } cases[] = {{NAN, 0.0f, 0u}, {INFINITY, 1.0f, 0xFFFFFFFFu}, {-INFINITY, 0.0f, 0u}, {1e30f, 1.0f, 0xFFFFFFFFu}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        std::string bytes = good;
        for (size_t at : {kIrLevelsAt, kIrLevelsAt + 4, kMusicVolumeAt})
            PutFloatAt(bytes, state + at, c.v);
        ASSERT_EQ(LoadBytes(bytes), 1) << ::testing::PrintToString(gLog);
        EXPECT_EQ(drevMusic_state.scriptFactor, c.want);
        EXPECT_EQ(platCd_GetAuxVolume(), c.aux);
        SetName(u"tester"); // the local slot takes the profile's name again
        const std::string again = Save("b.qxs");
        const size_t written = EngineStateAt(again);
        ASSERT_NE(written, 0u);
        for (size_t at : {kIrLevelsAt, kIrLevelsAt + 4, kMusicVolumeAt})
            EXPECT_EQ(FloatAt(again, written + at), c.want) << at;
    }
}

TEST_F(SaveGameTest, ALoadRequestWithoutAFileFailsAndAPendingLoadThatFailsEndsTheLevel)
{
    EXPECT_EQ(drevSaveGame_RequestLoad("missing.qxs", 0, 0), 0);
    ASSERT_FALSE(Save("a.qxs").empty());
    ASSERT_EQ(drevSaveGame_RequestLoad("a.qxs", 1, 1), 1);
    EXPECT_EQ(drevSaveGame_PendingOp(), DREVSAVEGAME_LOAD_RESPAWN);
    genText_MemPut("player\\tester\\a.qxs", "short");
    drevSaveGame_ProcessPending();
    EXPECT_EQ(drevSaveGame_PendingOp(), DREVSAVEGAME_NONE);
    EXPECT_EQ(gCloses, 1);
    EXPECT_EQ(drevGameState[DREVGAME_STATE], (uint32_t)DREVGAME_ENDED);
}

TEST_F(SaveGameTest, PlayingSoundsStartAgainWithTheirIdsInAFreshWorld)
{
    FreshLevel();
    drevSoundRec* sound = drevSound_GetByIndex(1);
    ASSERT_NE(sound, nullptr);
    drevThingRec* guard = &world->aThings[3];
    ASSERT_NE(guard->type, DREVTHING_FREE);
    const uint32_t guardId = guard->netId;
    drevSoundChannel* onThing = drevSoundMixer_PlaySoundThing(sound, guard, 1.0f, 0.5f, 6.0f, DREVSOUND_LOOP);
    drevSoundChannel* flat = drevSoundMixer_PlaySound(sound, 0.75f, -0.25f, 0);
    ASSERT_NE(onThing, nullptr);
    ASSERT_NE(flat, nullptr);
    drevSoundMixer_ChangeVolume(flat, 0.0f, 2.0f); // a fade in progress is not carried over
    const uint32_t thingSoundId = onThing->id, flatId = flat->id;
    const std::string bytes = Save("a.qxs");
    ASSERT_FALSE(bytes.empty());

    FreshLevel();
    ASSERT_EQ(drevSoundMixer_GetChannelById(thingSoundId), nullptr);
    ASSERT_EQ(LoadBytes(bytes), 1) << ::testing::PrintToString(gLog);
    const drevSoundChannel* a = drevSoundMixer_GetChannelById(thingSoundId);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->sound, sound);
    ASSERT_NE(a->thing, nullptr);
    EXPECT_EQ(a->thing->netId, guardId);
    EXPECT_EQ(a->thing, drevThing_GetById(guardId));
    EXPECT_TRUE(a->flags & DREVSOUND_LOOP);
    EXPECT_EQ(a->minDist, 0.5f);
    EXPECT_EQ(a->maxDist, 6.0f);
    const drevSoundChannel* b = drevSoundMixer_GetChannelById(flatId);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->thing, nullptr);
    EXPECT_EQ(b->pan, -0.25f);
    EXPECT_FALSE(b->flags & (DREVSOUND_FADE_DOWN | DREVSOUND_FADE_UP));
    drevSoundMixer_StopAll();
}

} // namespace
