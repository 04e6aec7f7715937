// The "sectors" section, the sector at a point, counts of what stands in a
// sector and the sector change queue.
#include "Engine/drevSound.h"
#include "genWav.h"
#include "Net/drevNetMsg.h"
#include "Net/drevNetWorld.h"
#include "Render/rendColormap.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "World/drevThing.h"
#include "World/worldTestUtil.h"

#include <climits>
#include <cstring>
#include <vector>

namespace {

using SectorTest = EngineFixture;

// Sector 0 gets every optional line and sector 1 none, so one load checks both the values read and
// the defaults a missing line leaves.
TEST_F(SectorTest, OptionalLinesAndTheirDefaults)
{
    genLevel level = genLevel_TwoRooms();
    genLevelSector& a = level.sectors[0];
    a.bTint = true;
    a.tint = {0.25f, 0.5f, 0.75f};
    a.bCollideBox = true;
    a.collideBox = {0.5f, 0.5f, 0.5f, 1.5f, 1.5f, 1.5f};
    // The name is longer than the sector's sound field, and the loaded sector is expected to keep
    // only its first 31 characters.
    a.sound = "wind_of_a_name_longer_than_its_field.wav";
    a.soundVolume = 0.5f;
    a.ambientValues = 4;
    a.flags = 0x2002;
    genWavSpec wav;
    wav.data = genBytes(100, 0x80);
    genBytes bytes = genWav_Build(wav);
    // The WAV is stored under the cut name, so the sound resolves only if it is looked up after
    // cutting; the 100 bytes are just a body for the built file.
    genText_MemPut("sound\\wind_of_a_name_longer_than_its_", std::string(bytes.begin(), bytes.end()));
    level.soundsCount = 1;
    drevWorldRec* world = Load(level);
    ASSERT_NE(world, nullptr) << (gLog.empty() ? "" : gLog.front());
    const drevSectorRec& s0 = world->aSectors[0];
    // The collide box line adds DREVSECTOR_HAS_COLLIDE_BOX to the flags read from the file.
    EXPECT_EQ(s0.flags, 0x2002u | DREVSECTOR_HAS_COLLIDE_BOX);
    EXPECT_FLOAT_EQ(s0.tint.y, 0.5f);
    EXPECT_FLOAT_EQ(s0.collideBoxMax.x, 1.5f);
    ASSERT_NE(s0.sound, nullptr);
    EXPECT_STREQ(s0.sound->name, "wind_of_a_name_longer_than_its_");
    EXPECT_FLOAT_EQ(s0.soundVolume, 0.5f);
    EXPECT_FLOAT_EQ(s0.ambientLight, 0.5f);
    EXPECT_EQ(s0.colormap, &world->aColormaps[0]);
    EXPECT_EQ(s0.numVertices, 8);
    EXPECT_EQ(s0.aVertexIdx[7], 7);
    // Without tint, collide box and sound lines.
    const drevSectorRec& s1 = world->aSectors[1];
    EXPECT_EQ(s1.flags, 0u);
    EXPECT_FLOAT_EQ(s1.tint.x + s1.tint.y + s1.tint.z, 0.0f);
    EXPECT_EQ(s1.sound, nullptr);
    EXPECT_EQ(s1.index, 1u);
    // Sector 0 is a box of six surfaces, so sector 1's run starts at surface 6 and takes the next
    // six, up to the 12 the level holds.
    EXPECT_EQ(s1.firstSurface, &world->aSurfaces[6]);
    EXPECT_EQ(s1.numSurfaces, 6);
    EXPECT_FLOAT_EQ(s1.center.x, 3.0f);
}

// Each case breaks one field of the two-room level, and the whole load must then fail.
TEST_F(SectorTest, MalformedSectorsFail)
{
    struct Case {
        const char* name;
        void (*change)(genLevel*);
    } cases[] = {
        {"ambient light with two numbers", [](genLevel* l) { l->sectors[1].ambientValues = 2; }},
        {"colormap beyond the colormaps", [](genLevel* l) { l->sectors[0].colormap = 1; }},
        {"colormap negative", [](genLevel* l) { l->sectors[0].colormap = -1; }},
        {"surfaces past the end", [](genLevel* l) { l->sectors[1].numSurfaces = 7; }},
        {"first surface negative", [](genLevel* l) { l->sectors[0].firstSurface = -1; }},
        {"vertex index at the count", [](genLevel* l) { l->sectors[1].vertices[2] = 16; }},
        {"vertex index negative", [](genLevel* l) { l->sectors[1].vertices[2] = -1; }},
        // The range's end is past the largest int: the report names it all the same.
        {"surface range past the largest int", [](genLevel* l) { l->sectors[1].numSurfaces = INT_MAX; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        genLevel level = genLevel_TwoRooms();
        c.change(&level);
        // The log is cleared for every case, so only the last case's messages are left for the
        // check after the loop.
        ClearLog();
        EXPECT_EQ(Load(level), nullptr);
    }
    // Sector 1 starts at surface 6, so a count of INT_MAX ends the range at 6 + 2147483647 =
    // 2147483653; the message shows that sum unwrapped, which needs arithmetic wider than int.
    EXPECT_TRUE(Logged("surfaces 6..2147483653 outside the 12 surfaces"));
    std::string text = genLevel_Text(genLevel_TwoRooms());
    // Each of these lines is required: removing any one of them must fail the load.
    for (const char* line : {"radius 6\n", "boundbox 0 0 0 2 2 2\n", "extra light 0\n"}) {
        SCOPED_TRACE(line);
        std::string broken = text;
        // find takes the first match, so only the first sector's copy of the line is removed.
        broken.erase(broken.find(line), strlen(line));
        EXPECT_EQ(LoadText(broken), nullptr);
    }
    std::string huge = text;
    // The first "vertices 8\n" line, 11 characters long, gets a count far beyond the level's
    // vertices.
    huge.replace(huge.find("vertices 8\n"), 11, "vertices 99999999\n");
    EXPECT_EQ(LoadText(huge), nullptr);
    // Numbers past 32 bits that read as fitting ones when wrapped.
    for (const char* wrapped : {"vertices 4294967304\n", "surfaces 6 4294967302\n", "colormap 4294967296\n"}) {
        SCOPED_TRACE(wrapped);
        std::string broken = text;
        // 2^32 + 8, 2^32 + 6 and 2^32 would wrap to 8, 6 and 0, values sector 1 can hold, so they
        // must be refused rather than wrapped; the key is the word before the first space.
        const std::string key = std::string(wrapped).substr(0, std::string(wrapped).find(' '));
        // Searching from "sector 1" finds the key's line inside the second sector, not the first.
        const size_t at = broken.find(key + " ", broken.find("sector 1"));
        // The replaced span runs through the old line's newline, which the new text brings back.
        broken.replace(at, broken.find('\n', at) + 1 - at, wrapped);
        EXPECT_EQ(LoadText(broken), nullptr);
    }
}

// The three rooms lie along x, covering 0 to 2, 2 to 4 and 4 to 6, so the cases probe inside, on
// shared faces, at a corner and just outside.
TEST_F(SectorTest, SectorAtAPoint)
{
    drevWorldRec* world = Load(genLevel_Chain(3));
    ASSERT_NE(world, nullptr);
    struct Case {
        rendVector3 p;
        int sector; // -1: none
    } cases[] = {
        {{1.0f, 1.0f, 1.0f}, 0},
        {{3.0f, 0.5f, 1.5f}, 1},
        {{5.9f, 1.9f, 0.1f}, 2},
        {{2.0f, 1.0f, 1.0f}, 0}, // on the face the first two share
        {{4.0f, 1.0f, 1.0f}, 1},
        {{0.0f, 0.0f, 0.0f}, 0}, // a corner
        {{7.0f, 1.0f, 1.0f}, -1},
        {{1.0f, 1.0f, -0.01f}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p.x);
        drevSectorRec* found = drevSector_FindAtPos(world, &c.p);
        EXPECT_EQ(found, c.sector < 0 ? nullptr : &world->aSectors[c.sector]);
    }
    // The bounding box alone is not enough: the surface planes decide.
    world->aSectors[0].boundBoxMax.x = 6.0f;
    rendVector3 inSecond = {3.0f, 1.0f, 1.0f};
    EXPECT_EQ(drevSector_FindAtPos(world, &inSecond), &world->aSectors[1]);
}

TEST_F(SectorTest, LookupsAndCounts)
{
    drevWorldRec* world = Load(genLevel_TwoRooms());
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(drevSector_GetByIndex(1), &world->aSectors[1]);
    // Only two sectors are loaded, so index 2 is one past the end.
    EXPECT_EQ(drevSector_GetByIndex(2), nullptr);
    EXPECT_TRUE(drevSector_IsValid(&world->aSectors[1]));
    // A copy holds the same fields at another address and is refused, so validity needs the
    // pointer to lie in the world's array as well as the index to match its slot.
    drevSectorRec stray = world->aSectors[1];
    EXPECT_FALSE(drevSector_IsValid(&stray));
    world->aSectors[1].index = 0;
    EXPECT_FALSE(drevSector_IsValid(&world->aSectors[1]));
    // Restored so the rest of the test and the fixture see a consistent sector.
    world->aSectors[1].index = 1;

    // Two players and an actor are linked through nextInSector, so the counts should be 3 things
    // and 2 players, while the empty sector 1 counts 0.
    drevThingRec things[3] = {};
    things[0].type = DREVTHING_PLAYER;
    things[1].type = DREVTHING_ACTOR;
    things[2].type = DREVTHING_PLAYER;
    things[0].nextInSector = &things[1];
    things[1].nextInSector = &things[2];
    world->aSectors[0].firstThing = &things[0];
    EXPECT_EQ(drevSector_CountThings(&world->aSectors[0]), 3);
    EXPECT_EQ(drevSector_CountPlayers(&world->aSectors[0]), 2);
    EXPECT_EQ(drevSector_CountThings(&world->aSectors[1]), 0);
    // The things live on the stack, so the sector is unlinked before they go out of scope.
    world->aSectors[0].firstThing = nullptr;
}

// bFull is true when the flush sent through sendSector and false when it sent through
// sendSectorFlags.
struct Sent {
    drevSectorRec* sector;
    bool bFull;
};
// Global because the hooks are captureless lambdas converted to function pointers, which cannot
// capture a local.
std::vector<Sent> gSent;

TEST_F(SectorTest, ChangeQueueMergesAndHolds16)
{
    drevWorldRec* world = Load(genLevel_Chain(20));
    ASSERT_NE(world, nullptr);
    // Without network output only the full mark is set.
    EXPECT_EQ(drevSector_QueueSync(&world->aSectors[0], 1), 0);
    EXPECT_TRUE(world->aSectors[0].flags & DREVSECTOR_SYNC);
    EXPECT_EQ(drevSector_NumQueued(), 0);

    drevNetMsg_outputMask = DREVNETMSG_OUT_NETWORK;
    // With network output on, QueueSync returns the slot the sector holds: 0 for sector 3, then 1
    // for sector 4.
    EXPECT_EQ(drevSector_QueueSync(&world->aSectors[3], 0), 0);
    EXPECT_EQ(drevSector_QueueSync(&world->aSectors[4], 0), 1);
    // Queuing sector 3 again returns its existing slot 0 instead of adding an entry, and the full
    // request upgrades that entry, as the first send shows.
    EXPECT_EQ(drevSector_QueueSync(&world->aSectors[3], 1), 0);
    // Sectors 5 to 19 are 15 more on top of the 2 queued, but the queue stops at 16 entries, so
    // sector 19 is left out and sector 18 is the last sent.
    for (int i = 5; i < 20; i++)
        drevSector_QueueSync(&world->aSectors[i], 0);
    EXPECT_EQ(drevSector_NumQueued(), 16);

    // The hooks are swapped only around the flush and put back after, so later code sends through
    // the originals.
    auto savedFull = drevNetWorld_calls.sendSector;
    auto savedFlags = drevNetWorld_calls.sendSectorFlags;
    gSent.clear();
    drevNetWorld_calls.sendSector = [](drevSectorRec* s, int, uint32_t) { gSent.push_back({s, true}); };
    drevNetWorld_calls.sendSectorFlags = [](drevSectorRec* s, int, uint32_t) { gSent.push_back({s, false}); };
    drevSector_FlushSync();
    drevNetWorld_calls.sendSector = savedFull;
    drevNetWorld_calls.sendSectorFlags = savedFlags;
    // The mask goes back to zero, as the test found it.
    drevNetMsg_outputMask = 0;
    ASSERT_EQ(gSent.size(), 16u);
    EXPECT_EQ(gSent[0].sector, &world->aSectors[3]);
    EXPECT_TRUE(gSent[0].bFull);
    EXPECT_EQ(gSent[1].sector, &world->aSectors[4]);
    EXPECT_FALSE(gSent[1].bFull);
    EXPECT_EQ(gSent[15].sector, &world->aSectors[18]);
    EXPECT_EQ(drevSector_NumQueued(), 0);
}

} // namespace
