// The level file frame, its "header", "copyright" and "georesource"
// sections, the section table, and what a loaded world is prepared into.
#include "Engine/drevEvent.h"
#include "Gameplay/drevPlayer.h"
#include "Render/rendMaterial.h"
#include "World/drevMaterial.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "World/drevThing.h"
#include "World/worldTestUtil.h"

#include <algorithm>
#include <cstring>

namespace {

using WorldTest = EngineFixture;

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    // Only the first occurrence is replaced. If the text is not found, a non-fatal failure names
    // the missing pattern and the text comes back unchanged, so a case whose pattern no longer
    // matches fails loudly instead of quietly testing the good level.
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// The counts and header values are the ones genLevel_BoxRoom writes. The load must also prepare
// the world, build the transformed vertex array, leave the level open with visit stamp 1, and set
// the game state to running.
TEST_F(WorldTest, BoxRoomLoadsAndValidates)
{
    drevWorldRec* world = Load(genLevel_BoxRoom());
    // The failure message is the last logged line, or empty when nothing was logged.
    ASSERT_NE(world, nullptr) << (gLog.empty() ? "" : gLog.back());
    EXPECT_EQ(world->numSectors, 1);
    EXPECT_EQ(world->numSurfaces, 6);
    EXPECT_EQ(world->numVertices, 8);
    EXPECT_EQ(world->numTexVertices, 4);
    EXPECT_EQ(world->numColormaps, 1);
    EXPECT_EQ(world->numMaterials, 1);
    EXPECT_FLOAT_EQ(world->worldGravity, 4.0f);
    EXPECT_FLOAT_EQ(world->mipmapDistances[3], 4.0f);
    EXPECT_FLOAT_EQ(world->horizonPixelsPerRev, 768.0f);
    EXPECT_FLOAT_EQ(world->gouraudDistance, 4.0f);
    EXPECT_TRUE(world->flags & DREVWORLD_PREPARED);
    EXPECT_STREQ(world->fileName, "test.qxl");
    // Each of the six surfaces must be linked to the one sector after loading.
    for (int i = 0; i < world->numSurfaces; i++)
        EXPECT_EQ(world->aSurfaces[i].sector, &world->aSectors[0]);
    EXPECT_NE(world->aTransformedVertices, nullptr);
    EXPECT_EQ(drevMain_bLevelOpen, 1);
    EXPECT_EQ(drevMain_visitStamp, 1u);
    EXPECT_EQ(drevGameState[DREVGAME_STATE], DREVGAME_RUNNING);
}

TEST_F(WorldTest, EveryGeneratedSceneLoads)
{
    // Each case pairs a generated level with the sector count it must load with.
    struct Case {
        const char* name;
        genLevel level;
        int sectors;
    } cases[] = {
        {"box room", genLevel_BoxRoom(), 1},
        {"two rooms", genLevel_TwoRooms(), 2},
        {"chain of 130", genLevel_Chain(130), 130},
        {"fewer than 12 thing slots", genLevel_FewThings(8), 1},
        {"every optional part", genLevel_Full(), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is cleared per case, so gLog.front() in the failure message is the first line
        // this load logged.
        ClearLog();
        drevWorldRec* world = Load(c.level);
        ASSERT_NE(world, nullptr) << (gLog.empty() ? "" : gLog.front());
        EXPECT_EQ(world->numSectors, c.sectors);
        EXPECT_EQ(drevWorld_Validate(world), 1);
        // Closing between cases means each load starts with no level open.
        drevMain_CloseLevel();
    }
}

// The default file slots under a folder of their own.
std::string gRoot;
// RootedOpen and RootedSize prefix gRoot and a '/' to every path, so the engine's file hooks see
// only the temporary folder.
stdFile_t RootedOpen(const char* path, const char* mode) { return stdCore_FileOpen((gRoot + "/" + path).c_str(), mode); }
long RootedSize(const char* path) { return stdCore_FileSize((gRoot + "/" + path).c_str()); }

TEST_F(WorldTest, LevelLoadsFromAPlainFolderOnDisk)
{
    gRoot = genCore_TempDir("drevWorld");
    // Names on disk in any letter case, as data from other systems has them.
    for (const auto& f : genLevel_Resources()) {
        // Backslashes become slashes and letters are upper-cased, so "misc\cmp\level.cmp" is
        // written as MISC/CMP/LEVEL.CMP. The load below passes only if the level and its resources
        // are found whatever their case.
        std::string host = f.first;
        for (char& c : host)
            c = c == '\\' ? '/' : (char)toupper(c);
        ASSERT_TRUE(genCore_WriteFile(gRoot + "/" + host, f.second));
    }
    // The level is stored as Qxl/Rooms.qxl but opened as "rooms.qxl".
    ASSERT_TRUE(genCore_WriteFile(gRoot + "/Qxl/Rooms.qxl", genLevel_Text(genLevel_Full())));
    // The hooks start from the defaults. Error output, ticks and file open and size are then
    // replaced, so reports reach gLog and files come from gRoot.
    stdCore_InitDefaultHooks(&hooks);
    hooks.printError = CaptureLog;
    hooks.getTicks = FakeTicks;
    hooks.fileOpen = RootedOpen;
    hooks.fileSize = RootedSize;
    drevWorldRec* world = nullptr;
    ClearLog();
    ASSERT_EQ(drevMain_OpenLevel("rooms.qxl"), 1) << (gLog.empty() ? "" : gLog.front());
    world = drevMain_pCurrentWorld;
    EXPECT_EQ(world->numSectors, 2);
    EXPECT_EQ(world->numModels, 2);
    EXPECT_EQ(world->numSprites, 1);
    drevMain_CloseLevel();
    // The in-memory file hooks are put back into hooks, replacing the rooted disk hooks.
    genText_MemInstall(&hooks);
}

// Each case breaks one rule of the frame, "header", "copyright" or
// "georesource"; the load must fail with the one report, and free all.
TEST_F(WorldTest, BrokenLevelsFailWithTheParseReport)
{
    const std::string good = genLevel_Text(genLevel_BoxRoom());
    const std::string demo = genLevel_Text(genLevel_Demo());
    const std::string puppets = good + genLevel_PuppetSections("walker.pup");
    // puppetsAt is the offset of the animclass section in the puppet text. It lets a case append
    // the animclass section alone, without a second keyframes section.
    const size_t puppetsAt = genLevel_PuppetSections("walker.pup").find("section: animclass");
    std::string picture;
    for (const char* row : drevWorld_aCopyright)
        picture += std::string(row) + "\n";
    std::string lastRow = std::string(drevWorld_aCopyright[DREVWORLD_COPYRIGHT_ROWS - 1]) + "\n";
    // shortPicture drops the last row, so a file ending with it stops inside the picture.
    std::string shortPicture = picture.substr(0, picture.size() - lastRow.size());
    // Numbers that wrap are 2^32 plus the good value: 4294967300 is 4 and 4294967304 is 8 once cut
    // to 32 bits. Those levels must still be refused.
    struct Case {
        const char* name;
        std::string text;
        const char* message = nullptr; // a further line the failure must log
    } cases[] = {
        {"no copyright section", Replace(good, "section: copyright\n" + picture, "")},
        {"one character differs", Replace(good, "*   varkhollow world engine    *", "*   varkhollow world engine   .*")},
        {"a row too short", Replace(good, "*   varkhollow world engine    *", "*   varkhollow world engine")},
        {"picture cut at the file's end", Replace(good, "section: copyright\n" + picture, "") +
                                              "section: copyright\n" + shortPicture},
        {"version 3", Replace(good, "version 4", "version 3")},
        {"version line without a number", Replace(good, "version 4", "version four")},
        {"version 4 only when wrapped to 32 bits", Replace(good, "version 4", "version 4294967300")},
        {"vertex count 8 only when wrapped", Replace(good, "world vertices 8", "world vertices 4294967304")},
        {"header cut short", good.substr(0, good.find("lod distances"))},
        {"colormap count negative", Replace(good, "world colormaps 1", "world colormaps -1"), "out of range"},
        {"colormap missing", Replace(good, "0: level.cmp", "0: nothere.cmp")},
        {"colormap with a path", Replace(good, "0: level.cmp", "0: ..\\level.cmp")},
        {"vertex count negative", Replace(good, "world vertices 8", "world vertices -8"), "out of range"},
        {"vertex count beyond the file", Replace(good, "world vertices 8", "world vertices 2000000000"), "out of range"},
        {"vertex line short", Replace(good, "world vertices 8\n0: 0 0 0", "world vertices 8\n0: 0 0")},
        {"texture vertex count too big", Replace(good, "world texture vertices 4", "world texture vertices 5")},
        {"adjoin count negative", Replace(good, "world adjoins 0", "world adjoins -3"), "out of range"},
        {"surface count beyond the file", Replace(good, "world surfaces 6", "world surfaces 99999999"), "out of range"},
        {"sector count negative", Replace(good, "world sectors 1", "world sectors -1"), "out of range"},
        {"sector count beyond the limit", Replace(good, "world sectors 1", "world sectors 40000"), "out of range"},
        {"material count negative", Replace(good, "world materials 1", "world materials -5"), "out of range"},
        {"normals missing", good.substr(0, good.find("\n0: 1 0 0")) + "\n"},
        // Surfaces and things point into the first sections' arrays.
        {"a second sectors section after the things", demo + demo.substr(demo.find("section: sectors")),
         "A second sectors section"},
        {"a second georesource section", demo + demo.substr(demo.find("section: georesource")),
         "A second georesource section"},
        {"a second keyframes section", puppets + genLevel_PuppetSections("walker.pup"), "A second keyframes section"},
        {"a second animclass section", puppets + genLevel_PuppetSections("walker.pup").substr(puppetsAt),
         "A second animclass section"},
    };
    // Each broken text must return null and log the parse report naming 'qxl\broken.qxl'. It must
    // also leave no current world, no open level and no open text reader.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLog();
        EXPECT_EQ(LoadText(c.text, "broken.qxl"), nullptr);
        EXPECT_TRUE(Logged("Parse problem in file 'qxl\\broken.qxl'.")) << c.name;
        if (c.message) {
            EXPECT_TRUE(Logged(c.message)) << c.name;
        }
        EXPECT_EQ(drevMain_pCurrentWorld, nullptr);
        EXPECT_EQ(drevMain_bLevelOpen, 0);
        EXPECT_EQ(stdTextFile_reader.bOpen, 0);
    }
    // The same level with every part in place loads.
    EXPECT_NE(LoadText(good, "good.qxl"), nullptr);
}

// A name longer than its field is cut to the field, not written past it.
TEST_F(WorldTest, LongNamesAreCutToTheirField)
{
    // 27 'c' characters plus ".cmp" give a 31-character name. The level lists it with 300 'z'
    // characters after it.
    std::string name31(27, 'c');
    name31 += ".cmp";
    ASSERT_EQ(name31.size(), 31u);
    genLevel level = genLevel_BoxRoom();
    level.colormaps = {name31 + std::string(300, 'z')};
    // The colormap is stored only under the 31-character name, so the load succeeds only if the
    // listed name is cut to that length.
    genText_MemPut("misc\\cmp\\" + name31, genLevel_Resources()["misc\\cmp\\level.cmp"]);
    drevWorldRec* world = Load(level);
    ASSERT_NE(world, nullptr) << (gLog.empty() ? "" : gLog.front());
    EXPECT_EQ(world->numColormaps, 1);
    drevMain_CloseLevel();

    std::string text = genLevel_Text(genLevel_BoxRoom());
    // A 600-character section name is an unknown section after a complete level, and the load must
    // still succeed.
    text += "section: " + std::string(600, 'q') + "\n";
    EXPECT_NE(LoadText(text), nullptr);
}

TEST_F(WorldTest, UnknownSectionIsSkippedUpToTheNextSection)
{
    genLevel level = genLevel_BoxRoom();
    // Lines that would break a parser, were they read as one.
    std::string text = genLevel_Text(level);
    // The unknown section holds a negative vertex count and version 3, which the header would
    // reject. They are skipped because reading resumes only at the next "section:" line.
    text = Replace(text, "section: header", "section: nonsense\nworld vertices -1\nversion 3\nend\nsection: header");
    ASSERT_NE(LoadText(text), nullptr) << (gLog.empty() ? "" : gLog.back());
}

TEST_F(WorldTest, LevelFileNameKeepsItsFirst31CharactersLowerCased)
{
    // The literal is 39 characters, and resize appends one 'x'. The first 31 characters,
    // lower-cased, are "level_name_of_forty_characters_".
    std::string name = "Level_Name_Of_Forty_Characters_AAAA.qxl";
    name.resize(40, 'x');
    drevWorldRec* world = Load(genLevel_BoxRoom(), name);
    ASSERT_NE(world, nullptr);
    std::string kept = name.substr(0, 31);
    for (char& c : kept)
        c = (char)tolower(c);
    EXPECT_EQ(std::string(world->fileName), kept);
}

TEST_F(WorldTest, EpisodeNameIsCopiedIntoTheWorld)
{
    drevMain_SetEpisodeName("an episode name longer than thirty-one characters");
    drevWorldRec* world = Load(genLevel_BoxRoom());
    ASSERT_NE(world, nullptr);
    // These are the first 31 characters of the episode name given above.
    EXPECT_STREQ(world->episodeName, "an episode name longer than thi");
}

int gParsed;
// CountingParser returns the new count, which is never zero. Every call therefore reports success
// while gParsed records how often it ran.
int CountingParser(drevWorldRec*, int) { return ++gParsed; }
int OtherParser(drevWorldRec*, int) { return 1; }

TEST_F(WorldTest, SectionTableReplacesInPlaceAndRefusesThe33rd)
{
    // This is an ASSERT because every index checked below depends on there being exactly 17
    // built-in sections.
    ASSERT_EQ(drevWorld_numSections, 17);
    EXPECT_STREQ(drevWorld_aSections[0].name, "georesource");
    EXPECT_STREQ(drevWorld_aSections[16].name, "archlighting");
    // Section lookup ignores letter case, and an unknown name gives -1.
    EXPECT_EQ(drevWorld_FindSection("GeoResource"), 0);
    EXPECT_EQ(drevWorld_FindSection("nothere"), -1);

    // Registering a name already in the table replaces that entry where it stands. The index stays
    // 5, the count stays 17, and the new spelling "Sprites" is stored.
    ASSERT_EQ(drevWorld_RegisterSection("Sprites", CountingParser), 1);
    EXPECT_EQ(drevWorld_numSections, 17);
    EXPECT_EQ(drevWorld_FindSection("sprites"), 5);
    EXPECT_EQ(drevWorld_aSections[5].parser, CountingParser);
    EXPECT_STREQ(drevWorld_aSections[5].name, "Sprites");

    // A 40-character name is kept as its first 31 characters.
    std::string longName(40, 'n');
    // A new name is appended at index 17.
    ASSERT_EQ(drevWorld_RegisterSection(longName.c_str(), OtherParser), 1);
    EXPECT_EQ(std::string(drevWorld_aSections[17].name), longName.substr(0, 31));
    // Names extra18 through the last free slot fill the table to DREVWORLD_MAX_SECTIONS. The next
    // new name is then refused and is not found.
    for (int i = 18; i < DREVWORLD_MAX_SECTIONS; i++)
        ASSERT_EQ(drevWorld_RegisterSection(("extra" + std::to_string(i)).c_str(), OtherParser), 1);
    EXPECT_EQ(drevWorld_RegisterSection("thirtythird", OtherParser), 0);
    EXPECT_EQ(drevWorld_FindSection("thirtythird"), -1);
    // A known name is still replaced when the table is full.
    EXPECT_EQ(drevWorld_RegisterSection("extra20", CountingParser), 1);

    // Removing "header" moves later entries down one, so "sectors" ends up at index 2. A second
    // removal finds nothing and returns 0, and the count drops by one.
    EXPECT_EQ(drevWorld_UnregisterSection("header"), 1);
    EXPECT_EQ(drevWorld_FindSection("sectors"), 2);
    EXPECT_EQ(drevWorld_UnregisterSection("header"), 0);
    EXPECT_EQ(drevWorld_numSections, DREVWORLD_MAX_SECTIONS - 1);
}

TEST_F(WorldTest, RegisteredSectionParsesItsLinesWithMode0)
{
    gParsed = 0;
    drevWorld_RegisterSection("qx", CountingParser);
    genLevel level = genLevel_BoxRoom();
    // The parser is called once for each of the two section lines, matched regardless of case. It
    // reads no lines itself, so gParsed ends at 2.
    level.extra = "section: qx\nanything at all\nsection: QX\n";
    ASSERT_NE(Load(level), nullptr);
    EXPECT_EQ(gParsed, 2);
}

std::vector<float> gProgress;
void RecordProgress(float p) { gProgress.push_back(p); }

TEST_F(WorldTest, ProgressHookSeesTheSectionsInTurn)
{
    gProgress.clear();
    // The hook receives load percentages: 5 first, 100 last, with 50 and 70 among them. It is
    // cleared afterwards so later loads do not call RecordProgress.
    drevWorld_SetLoadProgressHook(RecordProgress);
    genLevel level = genLevel_BoxRoom();
    level.models = {"crate.3do"};
    ASSERT_NE(Load(level), nullptr);
    drevWorld_SetLoadProgressHook(nullptr);
    ASSERT_FALSE(gProgress.empty());
    EXPECT_FLOAT_EQ(gProgress.front(), 5.0f);
    EXPECT_FLOAT_EQ(gProgress.back(), 100.0f);
    EXPECT_NE(std::find(gProgress.begin(), gProgress.end(), 50.0f), gProgress.end());
    EXPECT_NE(std::find(gProgress.begin(), gProgress.end(), 70.0f), gProgress.end());
}

TEST_F(WorldTest, WorldWithoutVerticesIsPreparedWithoutValidation)
{
    drevWorldRec* world = drevWorld_New();
    ASSERT_NE(world, nullptr);
    // A world without vertices is prepared without validation. Three things with no thing array
    // still succeed, and no transformed vertex array is made.
    world->numThings = 3; // would fail validation: no thing array
    EXPECT_EQ(drevWorld_Prepare(world), 1);
    EXPECT_TRUE(world->flags & DREVWORLD_PREPARED);
    EXPECT_EQ(world->aTransformedVertices, nullptr);
    // The count is set back to 0 before the world is freed.
    world->numThings = 0;
    drevWorld_Free(world);
    drevWorld_FreeBlock(world);
}

TEST_F(WorldTest, ValidationReportsTheFirstProblemInItsOrder)
{
    drevWorldRec* world = Load(genLevel_BoxRoom());
    ASSERT_NE(world, nullptr);
    struct Case {
        void (*breakIt)(drevWorldRec*);
        const char* message;
    } cases[] = {
        {[](drevWorldRec* w) { w->numThings = 1; }, "Problem with things array, should not be NULL."},
        {[](drevWorldRec* w) { w->numSprites = 1; }, "Problem with spriates array, should not be NULL."},
        {[](drevWorldRec* w) { w->numModels = 1; }, "Problem with models array, should not be NULL."},
        {[](drevWorldRec* w) { w->aSurfaces[3].sector = nullptr; }, "Surface resources did not pass validation."},
    };
    for (const Case& c : cases) {
        drevWorldRec copy = *world;
        c.breakIt(&copy);
        ClearLog();
        // Each case breaks one check, and validation must return 0 and log that check's own
        // message.
        EXPECT_EQ(drevWorld_Validate(&copy), 0) << c.message;
        EXPECT_TRUE(Logged(c.message)) << c.message;
        world->aSurfaces[3].sector = &world->aSectors[0];
    }
    drevWorldRec noGeometry = *world;
    // With no vertex array, validation reports the missing geometry section. The untouched world
    // still validates afterwards.
    noGeometry.aVertices = nullptr;
    ClearLog();
    EXPECT_EQ(drevWorld_Validate(&noGeometry), 0);
    EXPECT_TRUE(Logged("A required geometry section is missing from the level file."));
    EXPECT_EQ(drevWorld_Validate(world), 1);
}

TEST_F(WorldTest, LevelWithoutSectorsFailsValidation)
{
    std::string text = genLevel_Text(genLevel_BoxRoom());
    // The text is cut before "section: sectors", so the level has no sectors and the load fails
    // with the missing-geometry report.
    text = text.substr(0, text.find("section: sectors"));
    EXPECT_EQ(LoadText(text), nullptr);
    EXPECT_TRUE(Logged("A required geometry section is missing from the level file."));
    EXPECT_EQ(drevMain_pCurrentWorld, nullptr);
}

// A level that fails its checks after the player slots were taken from its
// things leaves nothing pointing into it, so a following level cannot make a
// freed thing the local player; a level without geometry is refused.
TEST_F(WorldTest, AFailedLoadLeavesNoPointerIntoItsWorld)
{
    genLevel broken = genLevel_Demo();
    // The last sector claims one surface fewer, leaving a surface with no sector. Validation then
    // fails after the player slots were already filled from the level's things.
    broken.sectors.back().numSurfaces--; // a surface of no sector fails the checks
    EXPECT_EQ(Load(broken, "broken.qxl"), nullptr);
    EXPECT_TRUE(Logged("Surface resources did not pass validation."));
    // After the failure there must be no players, no slot holding a thing or spawn sector, no
    // local thing, and no world being loaded.
    EXPECT_EQ(drevPlayer_numPlayers, 0);
    for (const drevPlayerRec& p : drevPlayer_aPlayers) {
        EXPECT_EQ(p.thing, nullptr);
        EXPECT_EQ(p.spawnSector, nullptr);
    }
    EXPECT_EQ(drevPlayer_pLocalThing, nullptr);
    EXPECT_EQ(drevWorld_pLoading, nullptr);

    const std::string text = genLevel_Text(genLevel_Demo());
    ClearLog();
    // A level cut before its materials section is refused with a report that names the file.
    EXPECT_EQ(LoadText(text.substr(0, text.find("section: materials")), "bare.qxl"), nullptr);
    EXPECT_TRUE(Logged("The level bare.qxl has no geometry."));
    EXPECT_EQ(drevMain_pCurrentWorld, nullptr);
    EXPECT_EQ(drevPlayer_pLocalThing, nullptr);

    // A static world that does not load leaves no world being loaded behind.
    EXPECT_EQ(drevMain_LoadStaticWorld("missing.qxl"), 0);
    EXPECT_EQ(drevMain_pStaticWorld, nullptr);
    EXPECT_EQ(drevWorld_pLoading, nullptr);

    // A good level loading afterwards shows the failed loads left nothing behind, and it sets a
    // local thing again.
    ASSERT_NE(Load(genLevel_Demo()), nullptr) << "a good level loads after them";
    EXPECT_NE(drevPlayer_pLocalThing, nullptr);
}

TEST_F(WorldTest, FurtherSectionsReadIntoALoadedWorld)
{
    drevWorldRec* world = Load(genLevel_BoxRoom());
    ASSERT_NE(world, nullptr);
    // A second file's arch lighting replaces the first with a non-zero mode.
    genText_MemPut("qxl\\more.qxl", "section: archlighting\nnum archobjects 2\n0\nnomeshes 0\n1\nnomeshes 0\n");
    // Mode 1 reads a further file into the loaded world. Each archlighting section replaces the
    // previous one, so the count goes from 2 to 1.
    ASSERT_EQ(drevWorld_LoadSections(world, "more.qxl", 1), 1);
    EXPECT_EQ(world->numArchObjects, 2);
    genText_MemPut("qxl\\more.qxl", "section: archlighting\nnum archobjects 1\n0\nnomeshes 0\n");
    ASSERT_EQ(drevWorld_LoadSections(world, "more.qxl", 1), 1);
    EXPECT_EQ(world->numArchObjects, 1);
    // Sections that take only mode 0 refuse others.
    genText_MemPut("qxl\\more.qxl", "section: header\nversion 4\n");
    ClearLog();
    // The header takes only mode 0, so reading it with mode 1 fails with the parse report.
    EXPECT_EQ(drevWorld_LoadSections(world, "more.qxl", 1), 0);
    EXPECT_TRUE(Logged("Parse problem in file 'qxl\\more.qxl'."));
    EXPECT_EQ(drevWorld_LoadSections(world, "absent.qxl", 0), 0);
    // An unknown section name given to ParseSection returns 1.
    EXPECT_EQ(drevWorld_ParseSection(world, "nothere", 0), 1);
}

TEST_F(WorldTest, DynamicStateResets)
{
    drevWorldRec* world = Load(genLevel_TwoRooms());
    ASSERT_NE(world, nullptr);
    world->aMaterials[0].curCel = 3;
    world->aSectors[1].tint = {0.5f, 0.5f, 0.5f};
    world->aSectors[1].thrust = {1.0f, 0.0f, 0.0f};
    // The reset sets material cels back to 0 and zeroes sector tint and thrust.
    drevWorld_ResetDynamicState(world);
    EXPECT_EQ(world->aMaterials[0].curCel, 0);
    EXPECT_FLOAT_EQ(world->aSectors[1].tint.x, 0.0f);
    EXPECT_FLOAT_EQ(world->aSectors[1].thrust.x, 0.0f);
}

uint32_t gHookSeen;
// This hook records the sum it was given and returns it doubled. Checksum must pass its own result
// through the hook and return the hook's value.
uint32_t DoubleChecksum(uint32_t sum)
{
    gHookSeen = sum;
    return sum * 2u;
}

TEST_F(WorldTest, ChecksumCoversVerticesAndGoesThroughTheHook)
{
    drevWorldRec* world = Load(genLevel_TwoRooms());
    ASSERT_NE(world, nullptr);
    // The checksum is repeatable for the same seed. It changes with the seed (7 against 8) and
    // with any vertex position.
    uint32_t a = drevWorld_Checksum(world, 7);
    EXPECT_EQ(drevWorld_Checksum(world, 7), a);
    EXPECT_NE(drevWorld_Checksum(world, 8), a);
    world->aVertices[5].z += 0.5f;
    uint32_t b = drevWorld_Checksum(world, 7);
    EXPECT_NE(b, a);
    drevWorld_SetChecksumHook(DoubleChecksum);
    EXPECT_EQ(drevWorld_Checksum(world, 7), b * 2u);
    EXPECT_EQ(gHookSeen, b);
    drevWorld_SetChecksumHook(nullptr);
}

TEST_F(WorldTest, FrameMarksAndVisitStampWrap)
{
    drevWorldRec* world = Load(genLevel_TwoRooms());
    ASSERT_NE(world, nullptr);
    world->aVertexVisitStamps[3] = 9;
    world->aVertexLightStamps[4] = 9;
    world->aSectors[1].visitStamp = 9;
    world->aSurfaces[7].visitStamp = 9;
    // At 0xffffffff the next stamp wraps to 1, and every stored vertex, light, sector and surface
    // stamp is cleared to 0. No old stamp can then equal one handed out after the wrap.
    drevMain_visitStamp = 0xffffffffu;
    drevMain_NextVisitStamp();
    EXPECT_EQ(drevMain_visitStamp, 1u);
    EXPECT_EQ(world->aVertexVisitStamps[3], 0u);
    EXPECT_EQ(world->aVertexLightStamps[4], 0u);
    EXPECT_EQ(world->aSectors[1].visitStamp, 0u);
    EXPECT_EQ(world->aSurfaces[7].visitStamp, 0u);
    drevMain_NextVisitStamp();
    EXPECT_EQ(drevMain_visitStamp, 2u);
}

TEST_F(WorldTest, MemoryStatsCountTheWorld)
{
    drevWorldRec* world = Load(genLevel_TwoRooms());
    ASSERT_NE(world, nullptr);
    drevWorldMemStats sizes, counts;
    // Both outputs are indexed by category: counts hold how many, sizes hold bytes. Two rooms give
    // 16 vertices of 12 bytes, and 12 surfaces of 92 + 4 × 12 = 140 bytes each, 1680 in all.
    drevWorld_GetMemoryStats(world, &sizes, &counts);
    EXPECT_EQ(counts.words[0], 1u);  // materials
    EXPECT_EQ(counts.words[1], 16u); // vertices
    EXPECT_EQ(sizes.words[1], 16u * 12u);
    EXPECT_EQ(counts.words[3], 12u); // surfaces
    EXPECT_EQ(sizes.words[3], 12u * (92u + 4u * 12u));
    EXPECT_EQ(counts.words[4], 2u);  // adjoins
    EXPECT_EQ(counts.words[5], 2u);  // sectors
    EXPECT_EQ(counts.words[9], 0u);
    EXPECT_EQ(counts.words[16], 0u);
}

TEST_F(WorldTest, StaticWorldSharesItsResourcesWithTheLevel)
{
    genLevel_MemPut("static.qxl", genLevel_Text(genLevel_BoxRoom()));
    // The static world is flagged DREVWORLD_STATIC, and its material takes DREVWORLD_STATIC_INDEX.
    ASSERT_EQ(drevMain_LoadStaticWorld("static.qxl"), 1);
    ASSERT_NE(drevMain_pStaticWorld, nullptr);
    EXPECT_TRUE(drevMain_pStaticWorld->flags & DREVWORLD_STATIC);
    rendMaterial* shared = &drevMain_pStaticWorld->aMaterials[0];
    EXPECT_EQ(shared->index, DREVWORLD_STATIC_INDEX);
    drevWorldRec* world = Load(genLevel_TwoRooms());
    ASSERT_NE(world, nullptr);
    // The level's materials line names the same file: it is not loaded again.
    EXPECT_EQ(world->numMaterials, 0);
    EXPECT_EQ(world->aSurfaces[0].face.material, shared);
    EXPECT_EQ(drevMaterial_GetByIndex(DREVWORLD_STATIC_INDEX), shared);
    EXPECT_EQ(drevMaterial_GetByIndex(0), nullptr);
    drevMain_CloseLevel();
    EXPECT_EQ(drevMain_pCurrentWorld, nullptr);
    EXPECT_EQ(drevMaterial_GetByIndex(DREVWORLD_STATIC_INDEX), shared);
}

} // namespace
