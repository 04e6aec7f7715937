// The overlay map on generated levels: zoom, visibility, the sector walk,
// edge classes, height bands, things by map-mode flags, rotation and team
// colours, every line and circle kept by the recording canvas.
#include "Gameplay/drevPlayer.h"
#include "mapTestUtil.h"

namespace {

const float kLimits[5] = {0.2f, 0.4f, 0.8f, 1.0f, 2.0f};
const uint32_t kBands[5] = {10, 11, 12, 13, 14};

drevOverlayMapConfig Config(uint32_t bRotate = 0)
{
    return {5, kLimits, kBands, 1, 2, 3, 4, 5, 6, 7, bRotate, {20, 21, 22, 23, 24}};
}

struct OverlayMapTest : MapFixture {
    void OpenMap(uint32_t bRotate = 0)
    {
        const drevOverlayMapConfig config = Config(bRotate);
        ASSERT_EQ(drevOverlayMap_Open(&config), 1);
        drevOverlayMap_Toggle();
    }
    void Draw()
    {
        gMapLines.clear();
        gMapCircles.clear();
        drevOverlayMap_Draw(canvas);
    }
    // Lines at a map x on both ends (edges running along y).
    int CountVertical(int x) const
    {
        int n = 0;
        for (const MapLine& l : gMapLines)
            n += l.x0 == x && l.x1 == x;
        return n;
    }
};

TEST_F(OverlayMapTest, OpensOnceHiddenAndZoomsOnlyWhileVisible)
{
    const drevOverlayMapConfig config = Config();
    ASSERT_EQ(drevOverlayMap_Open(&config), 1);
    EXPECT_EQ(drevOverlayMap_Open(&config), 0);
    EXPECT_EQ(drevOverlayMap_bVisible, 0);
    drevOverlayMap_ZoomIn();
    drevOverlayMap_ZoomOut();
    EXPECT_EQ(drevOverlayMap_scale, 100.0f);

    struct Case {
        float from;
        bool bIn;
        float to;
    };
    const Case cases[] = {{295.0f, true, 300.0f}, {12.0f, false, 11.0f}, {11.0f, false, 10.0f}, {100.0f, true, 100.0f + 90.0f / 290.0f * 20.0f},
                          {10.5f, true, 11.5f},    {300.0f, true, 300.0f}, {10.0f, false, 10.0f}};
    drevOverlayMap_Toggle();
    for (const Case& c : cases) {
        drevOverlayMap_scale = c.from;
        c.bIn ? drevOverlayMap_ZoomIn() : drevOverlayMap_ZoomOut();
        EXPECT_NEAR(drevOverlayMap_scale, c.to, 1e-4f) << c.from << (c.bIn ? " in" : " out");
    }
}

TEST_F(OverlayMapTest, HiddenMapDrawsNothing)
{
    Open(genLevel_Chain(2));
    Focus(MV3(1, 1, 0), 0);
    const drevOverlayMapConfig config = Config();
    ASSERT_EQ(drevOverlayMap_Open(&config), 1);
    Draw();
    EXPECT_TRUE(gMapLines.empty());
    EXPECT_TRUE(gMapCircles.empty());
    drevOverlayMap_Toggle();
    Draw();
    EXPECT_FALSE(gMapLines.empty());
}

// Focus at (1, 1): map x of world x is 320 + 100 (x - 1).
TEST_F(OverlayMapTest, EdgeClasses)
{
    struct Case {
        const char* name;
        genLevel level;
        int linesAtJoin; // edges along x = 2
        int lines;
    };
    const Case cases[] = {
        {"edge inside a floor", genMapLevel_SplitFloor(), 0, 6},
        {"floor continued across an adjoin", genMapLevel_Chain(2), 0, 6},
        {"open edges at an adjoin", genLevel_Chain(2), 2, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.level);
        Focus(MV3(1, 1, 0), 0);
        OpenMap();
        Draw();
        EXPECT_EQ(CountVertical(420), c.linesAtJoin);
        EXPECT_EQ((int)gMapLines.size() - 1, c.lines); // the last line is the heading
        for (size_t i = 0; i + 1 < gMapLines.size(); i++) {
            const MapLine& l = gMapLines[i];
            // Walls at the player's height are band 0; open edges band 0 + 3.
            EXPECT_EQ(l.color, (l.x0 == 420 && l.x1 == 420) ? 13u : 10u);
            EXPECT_EQ(l.pattern, RENDPRIM2D_SOLID);
        }
        drevOverlayMap_Close();
        drevMain_CloseLevel();
    }
}

TEST_F(OverlayMapTest, HeightBandsOfFloorsAbove)
{
    // Room i's floor at heights[i]; the player stands on room 0's.
    const std::vector<float> heights = {0.0f, 0.1f, 0.3f, 0.5f, 0.9f, 1.5f, 3.0f};
    Open(genMapLevel_Steps(heights));
    Focus(MV3(1, 1, 0), 0);
    OpenMap();
    drevOverlayMap_scale = 20.0f;
    Draw();
    struct Expect {
        uint32_t wall, wallPattern;
        int open; // colour of the open edges, -1 for none
    };
    const Expect expects[] = {{10, RENDPRIM2D_SOLID, 13}, {10, RENDPRIM2D_SOLID, 13}, {11, RENDPRIM2D_SOLID, 14},
                              {12, RENDPRIM2D_SOLID, 14}, {13, RENDPRIM2D_SOLID, 14}, {14, RENDPRIM2D_SOLID, 14},
                              {14, DREVMAP_DOTTED, -1}};
    for (size_t i = 0; i < heights.size(); i++) {
        SCOPED_TRACE(heights[i]);
        const int left = 320 + 20 * (2 * (int)i - 1), right = left + 40;
        int walls = 0, open = 0;
        for (const MapLine& l : gMapLines) {
            const bool bAlongX = l.y0 == l.y1 && std::min(l.x0, l.x1) == left && std::max(l.x0, l.x1) == right;
            if (bAlongX) {
                walls++;
                EXPECT_EQ(l.color, expects[i].wall);
                EXPECT_EQ(l.pattern, expects[i].wallPattern);
            }
            // Room i's own open edge on its left side (room i - 1's right one is another colour).
            if (i > 0 && l.x0 == left && l.x1 == left && l.color == (uint32_t)expects[i].open &&
                expects[i].open != expects[i - 1].open)
                open++;
        }
        EXPECT_EQ(walls, 2);
        if (i > 0 && expects[i].open >= 0 && expects[i].open != expects[i - 1].open) {
            EXPECT_EQ(open, 1);
        }
    }
    // The floor 3.0 above has no open edge at all: nothing at its left but room 5's right edge.
    const int left = 320 + 20 * 11;
    EXPECT_EQ(CountVertical(left), 1);
}

TEST_F(OverlayMapTest, ThingsByMapModeFlags)
{
    Open(genLevel_Chain(1));
    Focus(MV3(1, 1, 0), 0);
    const int types[] = {DREVTHING_PLAYER, DREVTHING_ACTOR, DREVTHING_ITEM, DREVTHING_WEAPON, DREVTHING_DEBRIS};
    const uint32_t colors[] = {1, 3, 5, 6, 7};
    for (int i = 0; i < 5; i++)
        ASSERT_NE(Spawn(types[i], MV3(0.2f + 0.3f * (float)i, 0.5f, 0.1f), 0), nullptr);
    drevThingRec* hidden = Spawn(DREVTHING_ITEM, MV3(1.8f, 1.8f, 0.1f), 0);
    hidden->flags |= DREVTHING_HIDDEN;
    OpenMap();
    struct Case {
        uint32_t mode;
        std::vector<uint32_t> circles; // colours of the things' circles in the sector's order
    };
    const Case cases[] = {
        {0x10, {}},
        {0x20, {}},
        {0x10 | 0x40, {1, 3, 5, 6, 7}},
        {0x40, {1, 3, 5, 6, 7}},
        {0x4, {1}},
        {0x8, {1, 3}},
        {0x4 | 0x10, {1, 5}},
        {0x8 | 0x20, {1, 3, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        drevGameState[DREVGAME_MAP] = c.mode;
        Draw();
        ASSERT_FALSE(gMapCircles.empty());
        // The focus marker comes last, at the centre.
        EXPECT_EQ(gMapCircles.back().x, 320.0f);
        EXPECT_EQ(gMapCircles.back().y, 240.0f);
        std::vector<uint32_t> got;
        for (size_t i = 0; i + 1 < gMapCircles.size(); i++)
            got.push_back(gMapCircles[i].color);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.circles);
    }
    (void)colors;
}

TEST_F(OverlayMapTest, RotationKeepsTheHeadingUp)
{
    Open(genLevel_Chain(2));
    Focus(MV3(1, 1, 0), 0);
    OpenMap(1);
    std::vector<std::vector<int>> walls;
    for (float yaw : {0.0f, 37.0f, 90.0f}) {
        viewCamera.angles = MV3(0, yaw, 0);
        Draw();
        const MapLine& heading = gMapLines.back();
        EXPECT_EQ(heading.x0, 320);
        EXPECT_EQ(heading.y0, 240);
        EXPECT_EQ(heading.x1, 320);
        EXPECT_EQ(heading.y1, 240 - 40);
        std::vector<int> ends;
        for (const MapLine& l : gMapLines)
            ends.insert(ends.end(), {l.x0, l.y0, l.x1, l.y1});
        walls.push_back(ends);
    }
    EXPECT_NE(walls[0], walls[1]);
    EXPECT_NE(walls[1], walls[2]);

    // Without rotation the level stays put and the heading turns.
    drevOverlayMap_Close();
    OpenMap(0);
    viewCamera.angles = MV3(0, 90, 0);
    Draw();
    const MapLine& heading = gMapLines.back();
    EXPECT_EQ(heading.y1, 240);
    // trunc(x + 0.5) of -40 is -39.
    EXPECT_NEAR(std::abs(heading.x1 - 320), 40, 1);
}

// The focus marker's size comes from the thing's template: one far beyond the
// canvas, or no number (the low end), gives a heading line held far off the
// canvas, never converted out of the int range or past it with the centre.
TEST_F(OverlayMapTest, AFocusSizeBeyondAnyCanvasHoldsTheHeading)
{
    Open(genLevel_Chain(2));
    Focus(MV3(1, 1, 0), 0);
    const struct {
        float size;
        int turning, still; // the heading's length upward
    } cases[] = {{1e30f, 1000000000, 1000000000}, {NAN, -1000000000, 1000000000}, {-3e38f, -1000000000, -1000000000}};
    for (uint32_t bRotate : {1u, 0u}) {
        OpenMap(bRotate);
        viewCamera.angles = MV3(0, 0, 0);
        for (const auto& c : cases) {
            focus->moveSize = c.size;
            Draw();
            ASSERT_FALSE(gMapLines.empty());
            const MapLine& heading = gMapLines.back();
            EXPECT_EQ(heading.y0, 240);
            EXPECT_EQ(240 - heading.y1, bRotate ? c.turning : c.still) << c.size << (bRotate ? " turning" : " still");
        }
        drevOverlayMap_Close();
    }
}

TEST_F(OverlayMapTest, WalkSkipsUnseenSectorsAndPassesHiddenOnes)
{
    Open(genLevel_Chain(3));
    Focus(MV3(1, 1, 0), 0);
    OpenMap();
    Sector(1)->flags &= ~DREVSECTOR_SEEN;
    Draw();
    EXPECT_TRUE(Visited(0));
    EXPECT_FALSE(Visited(1));
    EXPECT_FALSE(Visited(2));
    const size_t onlyFirst = gMapLines.size();

    drevGameState[DREVGAME_MAP] = DREVMAP_ALL_SECTORS;
    Draw();
    EXPECT_TRUE(Visited(1));
    EXPECT_TRUE(Visited(2));
    EXPECT_GT(gMapLines.size(), onlyFirst);

    // A sector flagged 0x10 draws nothing but leads on.
    drevGameState[DREVGAME_MAP] = 0;
    Sector(1)->flags |= DREVSECTOR_SEEN | DREVMAP_SECTOR_HIDDEN;
    Draw();
    EXPECT_TRUE(Visited(2));
    for (const MapLine& l : gMapLines)
        EXPECT_FALSE(l.y0 == l.y1 && std::min(l.x0, l.x1) == 420 && std::max(l.x0, l.x1) == 620)
            << l.x0 << "," << l.y0 << " " << l.x1 << "," << l.y1;
    EXPECT_GT(CountVertical(820), 0); // room 2's far wall
}

TEST_F(OverlayMapTest, TeamColoursOutsideTheFiveTeamsFallBackToThePlayerColour)
{
    Open(genLevel_Chain(1));
    Focus(MV3(1, 1, 0), 0);
    OpenMap();
    drevGameState[DREVGAME_SESSION] = DREVGAME_MULTIPLAYER;
    drevMulti_modeFlags = 0x1;
    struct Case {
        int team;
        uint32_t color;
    };
    for (const Case& c : {Case{0, 20}, Case{4, 24}, Case{5, 1}, Case{77, 1}, Case{-2, 1}}) {
        gMapTeam = c.team;
        Draw();
        EXPECT_EQ(gMapCircles.back().color, c.color) << c.team;
        EXPECT_EQ(gMapLines.back().color, c.color) << c.team;
    }
    // Outside a team game the player colours hold.
    drevMulti_modeFlags = 0;
    gMapTeam = 2;
    Draw();
    EXPECT_EQ(gMapCircles.back().color, 1u);
    EXPECT_EQ(gMapLines.back().color, 2u);
}

// Without a test's replacement the team comes from the player thing's record.
TEST(OverlayMapTeamTest, TheTeamIsThePlayerRecordsOwn)
{
    static drevThingRec player, actor;
    static drevPlayerRec record;
    player = {};
    actor = {};
    record = {};
    record.team = 3;
    player.type = DREVTHING_PLAYER;
    player.actor.player = &record;
    EXPECT_EQ(drevMap_GetThingTeam(&player), 3);
    actor.type = DREVTHING_ACTOR;
    EXPECT_EQ(drevMap_GetThingTeam(&actor), -1);
    player.actor.player = nullptr;
    EXPECT_EQ(drevMap_GetThingTeam(&player), -1);
    EXPECT_EQ(drevMap_GetThingTeam(nullptr), -1);
}

} // namespace
