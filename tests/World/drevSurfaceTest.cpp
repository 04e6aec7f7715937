// Surfaces and adjoins read from "georesource": the line's fields and their
// ranges, light runs, the view-block mark, adjoin chains built at prepare,
// and hiding, damage and the change queue.
#include "Net/drevNetMsg.h"
#include "Net/drevNetWorld.h"
#include "World/drevScriptMsg.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "World/drevThing.h"
#include "World/worldTestUtil.h"

#include <vector>

namespace {

using SurfaceTest = EngineFixture;

// A box room whose floor (surface 4) is changed by the case.
genLevel Floor(void (*change)(genLevel*))
{
    // Three material entries make indexes 0 to 2 valid, so 3 lies at the entry count; the cases
    // use entry 1 as untextured and entry 2 as colour-keyed.
    genLevel level = genLevel_BoxRoom();
    level.materials = {"wall.mat", "solid.mat", "keyed.mat"};
    change(&level);
    return level;
}

// Surface 4 of the box room is its floor.
genLevelSurface& FloorOf(genLevel* level) { return level->surfaces[4]; }

// A floor of n corners over the room's four floor vertices.
void FloorCorners(genLevel* level, int n)
{
    genLevelSurface& s = FloorOf(level);
    s.corners.clear();
    // Corners cycle over the room's first four vertices and four texture vertices, so any n gives
    // indices in range: n = 6 uses vertices 0, 1, 2, 3, 0, 1.
    for (int i = 0; i < n; i++)
        s.corners.push_back({i % 4, i % 4});
}

// Each case changes the floor and says whether the level should still load; the cases allow 3 to
// 24 corners, vertex indices below the room's 8 and texture indices below its 4.
TEST_F(SurfaceTest, SurfaceLineTable)
{
    struct Case {
        const char* name;
        void (*change)(genLevel*);
        bool bLoads;
    } cases[] = {
        {"3 vertices", [](genLevel* l) { FloorCorners(l, 3); }, true},
        {"24 vertices", [](genLevel* l) { FloorCorners(l, 24); }, true},
        {"25 vertices", [](genLevel* l) { FloorCorners(l, 25); }, false},
        {"2 vertices", [](genLevel* l) { FloorCorners(l, 2); }, false},
        {"vertex index at the count", [](genLevel* l) { FloorOf(l).corners[1].first = 8; }, false},
        {"vertex index negative", [](genLevel* l) { FloorOf(l).corners[1].first = -1; }, false},
        {"texture vertex at the count", [](genLevel* l) { FloorOf(l).corners[2].second = 4; }, false},
        {"texture vertex negative", [](genLevel* l) { FloorOf(l).corners[2].second = -2; }, false},
        {"untextured: texture vertex not looked at",
         [](genLevel* l) {
             // Material 1 is untextured, so the texture vertex is never checked and 99 passes.
             FloorOf(l).material = 1;
             FloorOf(l).corners[2].second = 99;
         },
         true},
        {"material at the entry count", [](genLevel* l) { FloorOf(l).material = 3; }, false},
        {"material -7 is none", [](genLevel* l) { FloorOf(l).material = -7; }, true},
        {"adjoin beyond the adjoins", [](genLevel* l) { FloorOf(l).adjoin = 0; }, false},
        {"adjoin -2", [](genLevel* l) { FloorOf(l).adjoin = -2; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLog();
        drevWorldRec* world = Load(Floor(c.change));
        EXPECT_EQ(world != nullptr, c.bLoads) << (gLog.empty() ? "" : gLog.front());
        // Each case's level is closed so the next load starts with none open.
        drevMain_CloseLevel();
    }
}

TEST_F(SurfaceTest, ShortSurfaceLinesFail)
{
    // Each corner needs its two indices and four light values on the line.
    std::string text = genLevel_Text(genLevel_BoxRoom());
    // The floor's line begins with its index 4; the line itself starts after the newline found
    // here.
    size_t at = text.find("\n4: 0 0x5");
    ASSERT_NE(at, std::string::npos);
    size_t end = text.find('\n', at + 1);
    std::string line = text.substr(at + 1, end - at - 1);
    // Cutting at the last space at or before size - cut drops the final light value, and with
    // larger cuts several more, so each broken line is short of what its corners need.
    for (int cut : {1, 4, 16, 20}) {
        SCOPED_TRACE(cut);
        std::string broken = text;
        broken.replace(at + 1, line.size(), line.substr(0, line.rfind(' ', line.size() - (size_t)cut)));
        EXPECT_EQ(LoadText(broken), nullptr);
    }
}

TEST_F(SurfaceTest, ModesFollowTheMaterial)
{
    // One load checks several surfaces, each changed as the comment beside it says.
    genLevel level = Floor([](genLevel* l) {
        l->surfaces[0].material = 1; // untextured: geometry 3, no sky
        l->surfaces[0].flags = 0x604;
        l->surfaces[0].geometry = 4;
        l->surfaces[1].material = -1; // none: geometry 0
        l->surfaces[2].flags = 0x204; // sky: lighting 0
        l->surfaces[2].lighting = 3;
        l->surfaces[3].faceType = 0x6; // bit 0x4 dropped
    });
    drevWorldRec* world = Load(level);
    ASSERT_NE(world, nullptr);
    const drevSurfaceRec* s = world->aSurfaces;
    // The untextured material forces geometry 3 over the 4 set on the line and clears the 0x600
    // bits of the surface's flags.
    EXPECT_EQ(s[0].face.geometryMode, 3);
    EXPECT_EQ(s[0].flags & 0x600u, 0u);
    // Untextured surfaces keep no texture index list, while the textured floor does.
    EXPECT_EQ(s[0].face.aTexIdx, nullptr);
    EXPECT_EQ(s[1].face.geometryMode, 0);
    EXPECT_EQ(s[1].face.material, nullptr);
    EXPECT_EQ(s[2].face.lightingMode, 0);
    EXPECT_EQ(s[2].face.geometryMode, 4);
    EXPECT_EQ(s[3].face.type, 0x2);
    EXPECT_NE(s[4].face.aTexIdx, nullptr);
    EXPECT_EQ(s[4].face.aTexIdx[2], 2);
    EXPECT_EQ(s[4].face.aVertIdx[1], 1); // the floor winds 0, 1, 3, 2 (counter-clockwise seen from the room)
    EXPECT_FLOAT_EQ(s[4].face.normal.z, 1.0f);

    drevMain_CloseLevel();
    // The option is read while loading, so it is set after closing and before loading the same
    // level again; with it bit 0x4 of the face type is kept.
    drevGameState[DREVGAME_LOAD_OPTIONS] = DREVGAME_KEEP_FACE_4;
    world = Load(level);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->aSurfaces[3].face.type, 0x6);
}

// Light is stored value by value across corners: for a four-cornered surface aLight[c * 4 + k]
// holds value c of corner k.
TEST_F(SurfaceTest, LightRuns)
{
    genLevel level = genLevel_BoxRoom();
    // Grey corners whose fourth values differ keep one run.
    level.surfaces[0].light = {{0.1f, 0.1f, 0.1f, 0.9f}, {0.2f, 0.2f, 0.2f, 0.0f}, {0.3f, 0.3f, 0.3f, 0.5f},
                               {0.4f, 0.4f, 0.4f, 0.0f}};
    // One coloured corner makes four runs.
    level.surfaces[1].light = {{0.1f, 0.1f, 0.1f, 0.0f}, {0.2f, 0.5f, 0.2f, 0.7f}, {0.3f, 0.3f, 0.3f, 0.0f},
                               {0.4f, 0.4f, 0.4f, 0.0f}};
    drevWorldRec* world = Load(level);
    ASSERT_NE(world, nullptr);
    const drevSurfaceRec& grey = world->aSurfaces[0];
    // Matching first three values at every corner keep a single run of each corner's first value,
    // so aLight[3] is corner 3's 0.4.
    EXPECT_EQ(grey.flags & DREVSURFACE_RGB_LIGHT, 0u);
    EXPECT_FLOAT_EQ(grey.aLight[3], 0.4f);
    const drevSurfaceRec& colour = world->aSurfaces[1];
    // Corner 1 of this surface has 0.5 as its second value, so aLight[5], value 1 of corner 1, is
    // 0.5, and all four runs are kept.
    EXPECT_TRUE(colour.flags & DREVSURFACE_RGB_LIGHT);
    const float want[16] = {0.1f, 0.2f, 0.3f, 0.4f, 0.1f, 0.5f, 0.3f, 0.4f,
                            0.1f, 0.2f, 0.3f, 0.4f, 0.0f, 0.7f, 0.0f, 0.0f};
    for (int i = 0; i < 16; i++)
        EXPECT_FLOAT_EQ(colour.aLight[i], want[i]) << i;
}

// Surface 1 of the two-room level lies on adjoin 0; only an opaque face, textured or untextured,
// with nonzero geometry marks that adjoin as blocking the view.
TEST_F(SurfaceTest, ViewBlockFlagMarksOpaquePortals)
{
    struct Case {
        const char* name;
        int material;
        uint32_t faceType;
        int geometry;
        bool bBlocked;
    } cases[] = {
        {"textured opaque", 0, 0, 4, true},
        {"untextured", 1, 0, 4, true},
        {"colour-keyed texture", 2, 0, 4, false},
        {"translucent", 0, 0x2, 4, false},
        {"no material", -1, 0, 4, false},
        {"geometry 0", 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        genLevel level = genLevel_TwoRooms();
        level.materials = {"wall.mat", "solid.mat", "keyed.mat"};
        genLevelSurface& door = level.surfaces[1];
        door.material = c.material;
        door.faceType = c.faceType;
        door.geometry = c.geometry;
        drevWorldRec* world = Load(level);
        ASSERT_NE(world, nullptr);
        EXPECT_EQ((world->aAdjoins[0].flags & DREVADJOIN_VIEW_BLOCKED) != 0, c.bBlocked);
        // Adjoin 1 is the other room's side, whose surface no case changes, so it never gets the
        // mark.
        EXPECT_EQ(world->aAdjoins[1].flags & DREVADJOIN_VIEW_BLOCKED, 0u);
        drevMain_CloseLevel();
    }
}

// 130 rooms in a row share 129 faces, each with an adjoin on either side, which makes 258.
TEST_F(SurfaceTest, AdjoinsAreChainedAcrossAChainOf130Rooms)
{
    drevWorldRec* world = Load(genLevel_Chain(130));
    ASSERT_NE(world, nullptr) << (gLog.empty() ? "" : gLog.front());
    ASSERT_EQ(world->numSectors, 130);
    ASSERT_EQ(world->numAdjoins, 2 * 129);
    for (int i = 0; i < 130; i++) {
        SCOPED_TRACE(i);
        drevSectorRec* sector = &world->aSectors[i];
        std::vector<drevSectorRec*> beyond;
        // Each sector's chain must list its lower neighbour before its higher one, each adjoin's
        // surface must belong to the sector, and its mirror must point back to it.
        for (drevAdjoinRec* a = sector->firstAdjoin; a; a = a->next) {
            EXPECT_EQ(a->surface->sector, sector);
            EXPECT_EQ(a->mirror->mirror, a);
            beyond.push_back(a->sector);
        }
        std::vector<drevSectorRec*> want;
        if (i > 0)
            want.push_back(&world->aSectors[i - 1]);
        if (i < 129)
            want.push_back(&world->aSectors[i + 1]);
        EXPECT_EQ(beyond, want);
    }
}

// The added adjoin becomes index 2 after the level's two; no surface names it, so the load
// succeeds and both its surface and its sector stay null.
TEST_F(SurfaceTest, AnAdjoinNoSurfaceNamesKeepsANullSurface)
{
    genLevel level = genLevel_TwoRooms();
    level.adjoins.push_back({0x1, 2, 0.0f});
    drevWorldRec* world = Load(level);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->aAdjoins[2].surface, nullptr);
    EXPECT_EQ(world->aAdjoins[2].sector, nullptr);
    EXPECT_EQ(world->aAdjoins[0].surface, &world->aSurfaces[1]);
}

TEST_F(SurfaceTest, AdjoinMirrorAndSharingAreChecked)
{
    // The two-room level has two adjoins, so mirror 2 lies at the count.
    struct Case {
        const char* name;
        void (*change)(genLevel*);
    } cases[] = {
        {"mirror at the count", [](genLevel* l) { l->adjoins[0].mirror = 2; }},
        {"mirror -1", [](genLevel* l) { l->adjoins[1].mirror = -1; }},
        // Two faces on one portal would tie the sector's adjoin chain into a loop.
        {"adjoin named twice", [](genLevel* l) { l->surfaces[2].adjoin = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        genLevel level = genLevel_TwoRooms();
        c.change(&level);
        EXPECT_EQ(Load(level), nullptr);
    }
}

TEST_F(SurfaceTest, HideAndShowAdjoins)
{
    drevWorldRec* world = Load(genLevel_Chain(3));
    ASSERT_NE(world, nullptr);
    // The middle room of three has adjoins to both neighbours, reached through firstAdjoin and
    // next.
    drevSectorRec* middle = &world->aSectors[1];
    drevAdjoinRec* first = middle->firstAdjoin;
    drevAdjoinRec* second = first->next;
    ASSERT_NE(second, nullptr);
    // Hidden by other means before the sector's adjoins went off: stays hidden.
    second->flags &= ~DREVADJOIN_VISIBLE;
    // Disabling moves each adjoin's VISIBLE mark into WAS_VISIBLE: the first ends with WAS_VISIBLE
    // alone and the already hidden second with neither, while the neighbour's mirror keeps its
    // mark.
    drevSector_DisableAdjoins(middle);
    EXPECT_TRUE(middle->flags & DREVSECTOR_ADJOINS_OFF);
    EXPECT_EQ(first->flags & (DREVADJOIN_VISIBLE | DREVADJOIN_WAS_VISIBLE), DREVADJOIN_WAS_VISIBLE);
    EXPECT_EQ(second->flags & (DREVADJOIN_VISIBLE | DREVADJOIN_WAS_VISIBLE), 0u);
    EXPECT_TRUE(first->mirror->flags & DREVADJOIN_VISIBLE);
    // Enabling restores VISIBLE only where WAS_VISIBLE is set and clears WAS_VISIBLE, so the
    // second adjoin stays hidden.
    drevSector_EnableAdjoins(middle);
    EXPECT_FALSE(middle->flags & DREVSECTOR_ADJOINS_OFF);
    EXPECT_EQ(first->flags & (DREVADJOIN_VISIBLE | DREVADJOIN_WAS_VISIBLE), DREVADJOIN_VISIBLE);
    EXPECT_EQ(second->flags & DREVADJOIN_VISIBLE, 0u);
}

TEST_F(SurfaceTest, CenterAndLookups)
{
    drevWorldRec* world = Load(genLevel_BoxRoom());
    ASSERT_NE(world, nullptr);
    rendVector3 c;
    // The box room's floor has its center at (1, 1, 0), and the call returns 1 when it fills the
    // point.
    ASSERT_EQ(drevSurface_GetCenter(&world->aSurfaces[4], &c), 1);
    EXPECT_FLOAT_EQ(c.x, 1.0f);
    EXPECT_FLOAT_EQ(c.y, 1.0f);
    EXPECT_NEAR(c.z, 0.0f, 0.001f);
    // The box room has six surfaces, so 5 is the last valid index and 6 and -1 are refused.
    EXPECT_EQ(drevSurface_GetByIndex(5), &world->aSurfaces[5]);
    EXPECT_EQ(drevSurface_GetByIndex(6), nullptr);
    EXPECT_EQ(drevSurface_GetByIndex(-1), nullptr);
    EXPECT_TRUE(drevSurface_IsValid(&world->aSurfaces[0]));
    EXPECT_FALSE(drevSurface_IsValid(nullptr));
}

// Shared by the two tests below: the surface, and either the script message or the send target.
struct Sent {
    void* record;
    int kind;
};
std::vector<Sent> gSent;
// The first two float arguments the script hook received.
float gDamageSeen[2];

// Of three damage calls only the middle one reaches the script hook: before it the surface has no
// COG_LINKED mark, and the third comes from a remote thing during a multiplayer session.
TEST_F(SurfaceTest, DamageReachesLinkedScriptsUnlessTheSourceIsRemote)
{
    drevWorldRec* world = Load(genLevel_BoxRoom());
    ASSERT_NE(world, nullptr);
    auto saved = drevScriptMsg_calls.askSurface;
    gSent.clear();
    drevScriptMsg_calls.askSurface = [](drevSurfaceRec* s, drevThingRec*, int message, float p0, float p1, float,
                                        float) {
        gSent.push_back({s, message});
        gDamageSeen[0] = p0;
        gDamageSeen[1] = p1;
        return 0.0f;
    };
    drevSurfaceRec* surface = &world->aSurfaces[2];
    drevThingRec remote{};
    remote.flags = DREVTHING_REMOTE;
    drevSurface_Damage(surface, nullptr, 5.0f, 4); // no script links
    surface->flags |= DREVSURFACE_COG_LINKED;
    drevSurface_Damage(surface, &remote, 6.0f, 2);
    drevGameState[DREVGAME_SESSION] = DREVGAME_MULTIPLAYER;
    drevSurface_Damage(surface, &remote, 7.0f, 2); // remote in a session: nothing
    drevScriptMsg_calls.askSurface = saved;
    ASSERT_EQ(gSent.size(), 1u);
    EXPECT_EQ(gSent[0].record, surface);
    // The hook gets message 10 with the amount 6 and the last argument 2 as its first two values.
    EXPECT_EQ(gSent[0].kind, 10);
    EXPECT_FLOAT_EQ(gDamageSeen[0], 6.0f);
    EXPECT_FLOAT_EQ(gDamageSeen[1], 2.0f);
}

TEST_F(SurfaceTest, ChangeQueueHolds32AndFlushesOnlyWithNetworkOutput)
{
    // Six boxes give 36 surfaces, enough for index 32.
    drevWorldRec* world = Load(genLevel_Chain(6));
    ASSERT_NE(world, nullptr);
    auto saved = drevNetWorld_calls.sendSurface;
    gSent.clear();
    drevNetWorld_calls.sendSurface = [](drevSurfaceRec* s, int target, uint32_t) { gSent.push_back({s, target}); };
    // Surface 0 is queued twice and both entries are kept, unlike the sector queue, which merges
    // repeats.
    drevSurface_QueueSync(&world->aSurfaces[0]);
    drevSurface_QueueSync(&world->aSurfaces[0]);
    // Of 34 requests the queue keeps 32 entries, surfaces 0, 0 and 1 to 30; surface 32 still gets
    // its SYNC mark though it has no entry.
    for (int i = 1; i < 33; i++)
        drevSurface_QueueSync(&world->aSurfaces[i]);
    EXPECT_EQ(drevSurface_NumQueued(), 32);
    EXPECT_TRUE(world->aSurfaces[32].flags & DREVSURFACE_SYNC);
    // Without network output a flush sends nothing and keeps the entries for the next flush.
    drevSurface_FlushSync();
    EXPECT_TRUE(gSent.empty());
    drevNetMsg_outputMask = DREVNETMSG_OUT_NETWORK;
    drevSurface_FlushSync();
    drevNetMsg_outputMask = 0;
    drevNetWorld_calls.sendSurface = saved;
    ASSERT_EQ(gSent.size(), 32u);
    EXPECT_EQ(gSent[0].record, &world->aSurfaces[0]);
    EXPECT_EQ(gSent[1].record, &world->aSurfaces[0]);
    EXPECT_EQ(gSent[31].record, &world->aSurfaces[30]);
    // The first entry is sent with target -1.
    EXPECT_EQ(gSent[0].kind, -1);
    EXPECT_EQ(drevSurface_NumQueued(), 0);
}

} // namespace
