// The 3-D map view on generated levels through a camera on the recording
// canvas: the coplanar edge test, the depth-limited walk, surfaces seen from
// behind, depth bands, start-up and colours.
#include "mapTestUtil.h"

namespace {

// Depth limits in rising order, one per band in kBands; a line deeper than the last limit keeps
// the last band and is drawn dotted, as the depth-band test checks.
const float kLimits[3] = {5.0f, 10.0f, 20.0f};
const uint32_t kBands[3] = {0x1231, 0x1232, 0x1233};

drevMapViewConfig Config()
{
    // The player colour 0xAB01 is among the five colours after the bands; the last five values are
    // looked up by team, team 2 giving 22.
    return {3, kLimits, kBands, 0xAB01, 0xAB02, 0xAB03, 0xAB04, 0xAB05, {20, 21, 22, 23, 24}};
}

struct MapViewTest : MapFixture {
    rendMatrix34 placement = rendMatrix_identity34;

    void Start()
    {
        const drevMapViewConfig config = Config();
        ASSERT_EQ(drevMapView_Startup(&config), 1);
    }
    // A camera high above (x, y) looking straight down.
    void LookDown(float x, float y, float height) { MakeCamera(MV3(x, y, height), MV3(-90, 0, 0)); }
    // The recordings are cleared before each draw so a test sees only what that draw produced.
    void Draw()
    {
        gMapLines.clear();
        gMapCircles3D.clear();
        drevMapView_Draw(camera, &placement);
    }
};

TEST_F(MapViewTest, CoplanarSurfacesShowNoSharedEdge)
{
    Open(genMapLevel_SplitFloor());
    Focus(MV3(1, 1, 0.5f), 0);
    Start();
    // Each floor half and wall half is its own surface on one plane, so their shared edges are
    // skipped while edges where floor meets wall are drawn.
    LookDown(2, 1, 8);
    Draw();
    ASSERT_FALSE(gMapLines.empty());
    const int f00 = FindVertex(0, 0, 0), f20 = FindVertex(2, 0, 0), f22 = FindVertex(2, 2, 0);
    const int f40 = FindVertex(4, 0, 0), c20 = FindVertex(2, 0, 2);
    EXPECT_FALSE(DrewEdge(f20, f22)); // the two floor halves
    EXPECT_FALSE(DrewEdge(f20, c20)); // the two halves of a wall
    EXPECT_TRUE(DrewEdge(f00, f20));  // floor meets wall
    EXPECT_TRUE(DrewEdge(f20, f40));
}

TEST_F(MapViewTest, FloorContinuedAcrossAnAdjoinShowsNoEdge)
{
    Open(genMapLevel_Chain(2));
    Focus(MV3(1, 1, 0.5f), 0);
    Start();
    LookDown(2, 1, 10);
    Draw();
    // The floor edge at x = 2 lies on the adjoin between the two rooms' coplanar floors and is not
    // drawn.
    EXPECT_FALSE(DrewEdge(FindVertex(2, 0, 0), FindVertex(2, 2, 0)));
    EXPECT_TRUE(DrewEdge(FindVertex(0, 0, 0), FindVertex(2, 0, 0)));
    EXPECT_TRUE(DrewEdge(FindVertex(2, 0, 0), FindVertex(4, 0, 0)));
}

TEST_F(MapViewTest, WalkStopsEighteenAdjoinsAway)
{
    Open(genMapLevel_Chain(21));
    Focus(MV3(1, 1, 0.5f), 0);
    Start();
    LookDown(21, 1, 40);
    Draw();
    // Each room is 2 wide, so room 18 spans x 36 to 38 and is drawn, while room 19, from 38 to 40,
    // lies past the 18-adjoin limit.
    for (int i = 0; i <= 18; i++)
        EXPECT_TRUE(Visited(i)) << i;
    EXPECT_FALSE(Visited(19));
    EXPECT_FALSE(Visited(20));
    EXPECT_FALSE(DrewEdge(FindVertex(38, 0, 0), FindVertex(40, 0, 0)));
    EXPECT_TRUE(DrewEdge(FindVertex(36, 0, 0), FindVertex(38, 0, 0)));
}

TEST_F(MapViewTest, SectorSeenOnlyFromBehindStopsTheWalk)
{
    struct Case {
        const char* name;
        genLevel level;
        bool bBeyond;
    };
    const Case cases[] = {{"all drawn", genMapLevel_Chain(3), true}, {"middle from behind", genMapLevel_BackFacing(), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.level);
        Focus(MV3(0.5f, 1, 0.5f), 0);
        Start();
        // Behind the first room, looking along +x through the chain.
        MakeCamera(MV3(-3, 1, 1.5f), MV3(0, -90, 0));
        Draw();
        EXPECT_TRUE(Visited(1));
        EXPECT_EQ(Visited(2), c.bBeyond);
        // The middle room's face towards the camera's room faces away from it: never taken.
        EXPECT_NE(Sector(1)->firstSurface[0].visitStamp, drevMain_visitStamp);
        // Each case undoes its start-up, camera and level, since a second Start without Shutdown
        // returns 0.
        drevMapView_Shutdown();
        rendCamera_Free(camera);
        camera = nullptr;
        drevMain_CloseLevel();
    }
}

TEST_F(MapViewTest, DepthBandsAndLowEightBitColours)
{
    Open(genMapLevel_Chain(1));
    Focus(MV3(1, 1, 0.5f), 0);
    Start();
    struct Case {
        float height; // of the camera above the floor
        uint32_t color, pattern;
    };
    // Depths 4, 8 and 15 fall under the limits 5, 10 and 20 and take bands 0x1231 to 0x1233, drawn
    // as their low eight bits; 30 is past every limit, keeps the last band and is dotted.
    for (const Case& c : {Case{4.0f, 0x31, RENDPRIM2D_SOLID}, Case{8.0f, 0x32, RENDPRIM2D_SOLID},
                          Case{15.0f, 0x33, RENDPRIM2D_SOLID}, Case{30.0f, 0x33, DREVMAP_DOTTED}}) {
        SCOPED_TRACE(c.height);
        LookDown(1, 1, c.height);
        Draw();
        const int f00 = FindVertex(0, 0, 0), f20 = FindVertex(2, 0, 0);
        ASSERT_TRUE(DrewEdge(f00, f20));
        int x, y;
        Project(f00, &x, &y);
        for (const MapLine& l : gMapLines) {
            if ((l.x0 == x && l.y0 == y) || (l.x1 == x && l.y1 == y)) {
                // The floor edges start at the floor, the depth of the camera's height.
                if (l.x0 == x && l.y0 == y) {
                    EXPECT_EQ(l.color, c.color);
                    EXPECT_EQ(l.pattern, c.pattern);
                }
            }
        }
        ASSERT_FALSE(gMapCircles3D.empty());
        // The focus circle is drawn last, in the player colour 0xAB01 cut to its low eight bits.
        EXPECT_EQ(gMapCircles3D.back().color, 0x01u);
        EXPECT_FLOAT_EQ(gMapCircles3D.back().radius, 0.4f);
        rendCamera_Free(camera);
        camera = nullptr;
    }
}

TEST_F(MapViewTest, SecondStartupKeepsTheFirstConfiguration)
{
    Start();
    drevMapViewConfig other = Config();
    other.playerColor = 0x99;
    // A start-up while one is active returns 0 and keeps the active configuration; after Shutdown
    // the new one is taken.
    EXPECT_EQ(drevMapView_Startup(&other), 0);
    EXPECT_EQ(drevMapView_config.playerColor, 0xAB01u);
    drevMapView_Shutdown();
    EXPECT_EQ(drevMapView_Startup(&other), 1);
    EXPECT_EQ(drevMapView_config.playerColor, 0x99u);
}

TEST_F(MapViewTest, ThingsAndTeamColours)
{
    Open(genMapLevel_Chain(1));
    Focus(MV3(1, 1, 0.5f), 0);
    const int types[] = {DREVTHING_PLAYER, DREVTHING_ACTOR, DREVTHING_ITEM, DREVTHING_WEAPON, DREVTHING_DEBRIS};
    for (int i = 0; i < 5; i++)
        ASSERT_NE(Spawn(types[i], MV3(0.2f + 0.3f * (float)i, 0.5f, 0.1f), 0), nullptr);
    Start();
    LookDown(1, 1, 6);
    struct Case {
        uint32_t mode;
        int team;
        std::vector<uint32_t> colors; // the things' circles, sorted, then the focus
    };
    drevGameState[DREVGAME_SESSION] = DREVGAME_MULTIPLAYER;
    drevMulti_modeFlags = 0x1;
    // Mode 0x10 draws only the focus; under 0x40 the things show in 0x02 to 0x05 and team 2's 22,
    // which also colours the focus; with team 9 or -1 the focus keeps 0x01.
    const Case cases[] = {
        {0x10, 2, {22}},
        {0x40, 2, {0x02, 0x03, 0x04, 0x05, 22, 22}},
        {0x8, 9, {0x01, 0x02, 0x01}},
        {0x4, -1, {0x01, 0x01}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        drevGameState[DREVGAME_MAP] = c.mode;
        gMapTeam = c.team;
        Draw();
        std::vector<uint32_t> got;
        for (const MapCircle& m : gMapCircles3D)
            got.push_back(m.color);
        ASSERT_FALSE(got.empty());
        // Only the things' circles are sorted, leaving the focus, drawn last, at the end.
        std::sort(got.begin(), got.end() - 1);
        EXPECT_EQ(got, c.colors);
    }
}

} // namespace
