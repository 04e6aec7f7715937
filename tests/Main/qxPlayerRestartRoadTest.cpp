// The whole program on the demo data: in the second level the player stands
// still in the fighter's way and is cut down, once from each spot of a
// table, Use starting the level again after each death. Every death must
// come within a minute of standing there, and the line "Press Use to start
// the level again." must show three seconds after it. Among the spots is one
// where the fighter used to stop just out of its slash's reach and swing at
// the air for ever, so that the player never died and the line never came.
//
// A second run plays a table of deaths in both levels: the first of the
// level, one after the level was started again, one after a quick save and
// one after that quick save was loaded. Each must show its line (to start
// the level again, or to load the last saved game) over the view three
// seconds after the death, and Use must then do what it says.
//
// A third run dies in level 1 with a view smaller than the screen, so that
// the line stands on the border above the view, and then blanks the screen
// under it: the view made larger or smaller, the window back in front after
// a while behind another, or the screen cleared before every frame. The
// line must stay on every frame shown until it expires.
#include "Engine/drevState.h"
#include "Platform/platDisplay.h"
#include "Net/drevSaveGame.h"
#include "World/drevStrings.h"
#include "mainTestLevelRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kScSpace = 44;
constexpr int kScF9 = 66;
constexpr uint32_t kLongestWaitMs = 60000;

// Where the player stands, facing north: in the chamber south of the
// fighter (which starts at 1.5, 6.0) and in the corridor it comes down.
struct Spot {
    float x, y;
};
const Spot kSpots[] = {{1.5f, 5.0f}, {1.5f, 4.6f}, {1.2f, 5.2f}, {1.8f, 5.4f}, {2.4f, 4.8f}, {1.5f, 3.1f}};
constexpr int kNumSpots = sizeof kSpots / sizeof kSpots[0];

struct Death {
    bool died = false;
    int promptAfterMs = -1; // -1: not within the longest wait
};

struct Deaths {
    std::vector<Death> seen;
    bool standing = false; // placed at the current spot, alive
    uint32_t sinceMs = 0;  // game time when placed, then of the death
    int releaseFrame = -1;
};
Deaths gDeaths;

void StandAt(drevThingRec* player, const Spot& spot)
{
    const drevThingRec* fighter = mainTest_ThingOfTemplate("fighter");
    ASSERT_NE(fighter, nullptr);
    mainTest_PlaceFacingNorth(player, fighter, {spot.x, spot.y, player->position.z});
}

// Use after the line (or after the longest wait) starts the level again.
void GoOn(int frame)
{
    mainTest_GameKey(kScSpace, true);
    gDeaths.releaseFrame = frame + 2;
    gDeaths.standing = false;
}

void StandUntilCutDown(int frame)
{
    if (frame == 3 && mainTest_InLevel("demo1.qxl")) {
        qxMainState_GotoLevelNumber(2);
        return;
    }
    if (!mainTest_InLevel("demo2.qxl"))
        return;
    if (frame == gDeaths.releaseFrame)
        mainTest_GameKey(kScSpace, false);
    drevThingRec* player = drevPlayer_pLocalThing;
    const bool dead = (player->flags & DREVTHING_DEAD) != 0;
    const uint32_t since = drevClock.totalMs - gDeaths.sinceMs;
    if (!gDeaths.standing && !dead && (int)gDeaths.seen.size() < kNumSpots && frame > gDeaths.releaseFrame) {
        StandAt(player, kSpots[gDeaths.seen.size()]);
        gDeaths.seen.emplace_back();
        gDeaths.standing = true;
        gDeaths.sinceMs = drevClock.totalMs;
        return;
    }
    if (!gDeaths.standing) {
        if (!dead && (int)gDeaths.seen.size() == kNumSpots && frame > gDeaths.releaseFrame)
            mainTest_CloseWindow();
        return;
    }
    Death& death = gDeaths.seen.back();
    if (!death.died) {
        if (dead) {
            death.died = true;
            gDeaths.sinceMs = drevClock.totalMs;
        } else if (since > kLongestWaitMs) {
            mainTest_CloseWindow(); // the fighter never cut the player down
        }
        return;
    }
    if (mainTest_LineShown(drevStrings_Get("PRESS_ACTIVATE_TO_RESTART")))
        death.promptAfterMs = (int)since;
    if (death.promptAfterMs >= 0 || since > kLongestWaitMs)
        GoOn(frame);
}

TEST(WholeProgramRestartLineTest, EveryDeathInTheFightersWayShowsTheLineThreeSecondsLater)
{
    gDeaths = Deaths{};
    EXPECT_EQ(mainTest_RunLevels("restartline", StandUntilCutDown, 1000000), 0);
    EXPECT_EQ((int)gDeaths.seen.size(), kNumSpots) << "the run ended at the first spot where nobody died";
    for (int i = 0; i < (int)gDeaths.seen.size(); i++) {
        const Death& d = gDeaths.seen[i];
        EXPECT_TRUE(d.died) << "the fighter cut the player down at " << kSpots[i].x << ", " << kSpots[i].y;
        EXPECT_GE(d.promptAfterMs, 3000) << "standing at " << kSpots[i].x << ", " << kSpots[i].y;
        EXPECT_LE(d.promptAfterMs, 3100) << "standing at " << kSpots[i].x << ", " << kSpots[i].y;
    }
    EXPECT_TRUE(gBoxes.empty());
}

// ---- What the two tables share ------------------------------------------------------

// A game key pressed for a moment: it comes up two frames later.
struct KeyPress {
    int releaseFrame = -1;
    int key = 0;
    void Press(int scancode, int frame)
    {
        mainTest_GameKey(scancode, true);
        key = scancode;
        releaseFrame = frame + 2;
    }
    void ReleaseWhenDue(int frame)
    {
        if (frame == releaseFrame)
            mainTest_GameKey(key, false);
    }
    bool Settling(int frame) const { return frame <= releaseFrame + 1; }
};

// The row of a table playing: the last one seen, or the next while preparing it.
int PlayingRow(size_t seen, bool preparing) { return (int)seen - (preparing ? 0 : 1); }

// ---- The table of deaths ----------------------------------------------------------

// What comes before a death, in the order the run plays them in each level.
enum class Before { LevelStart, Restart, QuickSave, Load };

struct TableRow {
    int level;
    Before before;
    const char* line; // the line the death must show
    const char* what;
};
const TableRow kTable[] = {
    {1, Before::LevelStart, "PRESS_ACTIVATE_TO_RESTART", "level 1, the first death"},
    {1, Before::Restart, "PRESS_ACTIVATE_TO_RESTART", "level 1, after the level started again"},
    {1, Before::QuickSave, "PRESS_ACTIVATE_TO_RESTORE", "level 1, after a quick save"},
    {1, Before::Load, "PRESS_ACTIVATE_TO_RESTORE", "level 1, after the quick save was loaded"},
    {2, Before::LevelStart, "PRESS_ACTIVATE_TO_RESTART", "level 2, the first death"},
    {2, Before::Restart, "PRESS_ACTIVATE_TO_RESTART", "level 2, after the level started again"},
    {2, Before::QuickSave, "PRESS_ACTIVATE_TO_RESTORE", "level 2, after a quick save"},
    {2, Before::Load, "PRESS_ACTIVATE_TO_RESTORE", "level 2, after the quick save was loaded"},
};
constexpr int kTableRows = sizeof kTable / sizeof kTable[0];

struct TableDeath {
    bool died = false;
    int lineAfterMs = -1; // -1: not within the longest wait
    bool lineDrawn = false; // over the view, with its width, on the page just drawn
    std::string lastSave;   // the saved game Use then loads
};

enum class Step { Prepare, QuickSaved, Standing, Dead, GoingOn };

struct Table {
    std::vector<TableDeath> seen;
    Step step = Step::Prepare;
    uint32_t sinceMs = 0;
    KeyPress key;
};
Table gTable;

const char* LevelFile(int level) { return level == 1 ? "demo1.qxl" : "demo2.qxl"; }

// In the fighter's way: in level 1 in front of it in the hall, in level 2 in
// the chamber south of it.
void StandInTheFightersWay(drevThingRec* player, int level)
{
    const drevThingRec* fighter = mainTest_ThingOfTemplate("fighter");
    ASSERT_NE(fighter, nullptr);
    const rendVector3 at = level == 1 ? rendVector3{fighter->position.x, fighter->position.y - 0.6f, 0.0f}
                                      : rendVector3{1.5f, 5.0f, 0.0f};
    mainTest_PlaceFacingNorth(player, fighter, {at.x, at.y, player->position.z});
}

// Whether the line reads the text and was drawn on the page just drawn.
bool LineDrawn(const char16_t* text)
{
    const qxConsoleState& c = qxConsole_state;
    const int i = mainTest_LineRow(text);
    return i >= 0 && c.aDrawnWidth[c.page ^ 1][i] > 0 && c.aLines[i].expiry != QXCONSOLE_NOT_SHOWN;
}

void PlayTheTable(int frame)
{
    const int row = PlayingRow(gTable.seen.size(), gTable.step == Step::Prepare);
    if (row >= kTableRows) {
        mainTest_CloseWindow();
        return;
    }
    const TableRow& r = kTable[row];
    if (!mainTest_InLevel(LevelFile(r.level)))
        return;
    gTable.key.ReleaseWhenDue(frame);
    if (gTable.key.Settling(frame))
        return;
    drevThingRec* player = drevPlayer_pLocalThing;
    const bool dead = (player->flags & DREVTHING_DEAD) != 0;
    const uint32_t since = drevClock.totalMs - gTable.sinceMs;
    switch (gTable.step) {
    case Step::Prepare:
        if (dead)
            return;
        gTable.seen.emplace_back();
        gTable.step = Step::QuickSaved;
        if (r.before == Before::QuickSave)
            gTable.key.Press(kScF9, frame);
        return;
    case Step::QuickSaved:
        StandInTheFightersWay(player, r.level);
        gTable.step = Step::Standing;
        gTable.sinceMs = drevClock.totalMs;
        return;
    case Step::Standing:
        if (dead) {
            gTable.seen.back().died = true;
            gTable.step = Step::Dead;
            gTable.sinceMs = drevClock.totalMs;
        } else if (since > kLongestWaitMs) {
            mainTest_CloseWindow(); // the fighter never cut the player down
        }
        return;
    case Step::Dead: {
        TableDeath& death = gTable.seen.back();
        const char16_t* line = drevStrings_Get(r.line);
        if (mainTest_LineShown(line)) {
            death.lineAfterMs = (int)since;
            death.lineDrawn = LineDrawn(line);
            death.lastSave = drevSaveGame_lastName;
        }
        if (death.lineAfterMs < 0 && since <= kLongestWaitMs)
            return;
        // Use: the level starts again, or the quick save is loaded.
        gTable.key.Press(kScSpace, frame);
        gTable.step = Step::GoingOn;
        return;
    }
    case Step::GoingOn:
        if (dead)
            return;
        gTable.step = Step::Prepare;
        // The next row plays in level 2: go there once level 1's rows are done.
        if (row + 1 < kTableRows && kTable[row + 1].level != r.level)
            qxMainState_GotoLevelNumber(kTable[row + 1].level);
        return;
    }
}

TEST(WholeProgramRestartLineTest, EveryDeathOfTheTableShowsItsLineThreeSecondsLater)
{
    gTable = Table{};
    EXPECT_EQ(mainTest_RunLevels("restarttable", PlayTheTable, 1000000), 0);
    ASSERT_EQ((int)gTable.seen.size(), kTableRows) << "the run ended at a death that never came";
    for (int i = 0; i < kTableRows; i++) {
        const TableDeath& d = gTable.seen[i];
        SCOPED_TRACE(kTable[i].what);
        EXPECT_TRUE(d.died);
        EXPECT_GE(d.lineAfterMs, 3000) << kTable[i].line;
        EXPECT_LE(d.lineAfterMs, 3100) << kTable[i].line;
        EXPECT_TRUE(d.lineDrawn) << "the line was drawn over the view";
        const bool quick = kTable[i].before == Before::QuickSave || kTable[i].before == Before::Load;
        EXPECT_EQ(d.lastSave, quick ? "quicksave.qxs" : std::string("_QXAUTO_demo") + std::to_string(kTable[i].level) +
                                                            ".qxs");
    }
    EXPECT_TRUE(gBoxes.empty());
}

// ---- The line above the view, the screen blanked under it ------------------------------

constexpr int kScMinus = 45;
constexpr int kScEquals = 46;
// How long after the screen was blanked the line is watched: well within
// the five seconds it shows.
constexpr uint32_t kWatchMs = 1500;

enum class Blank { LargerView, SmallerView, WindowBack, EveryFrame };

struct BlankRow {
    int viewSize; // at the death
    Blank blank;
    const char* what;
};
const BlankRow kBlanks[] = {
    {5, Blank::LargerView, "the view made larger: the line, in the view before, is above it now"},
    {4, Blank::SmallerView, "the view made smaller"},
    {6, Blank::WindowBack, "the window back in front after a while behind another"},
    {2, Blank::EveryFrame, "the screen cleared before every frame"},
};
constexpr int kBlankRows = sizeof kBlanks / sizeof kBlanks[0];

struct BlankSeen {
    bool died = false;
    bool lineShown = false;
    bool aboveView = true; // the line's row lay above the view on every frame watched
    int framesWatched = 0;
    int framesWithoutTheLine = 0;
};

enum class BlankStep { Prepare, Standing, Dead, Blanking, Watching, GoingOn };

struct BlankRun {
    std::vector<BlankSeen> seen;
    BlankStep step = BlankStep::Prepare;
    uint32_t sinceMs = 0;
    KeyPress key;
    int lineFrames = 0;      // frames the line has shown before the screen is blanked
    int backgroundTicks = 0; // idle ticks the window spends behind another
};
BlankRun gBlank;

int (*gRealForeground)();

// The window behind another for a few idle ticks: the level stands still,
// and coming back to the front blanks both pages, as a real window does.
int ForegroundAfterAWhile()
{
    if (gBlank.backgroundTicks > 0) {
        gBlank.backgroundTicks--;
        return 0;
    }
    return gRealForeground();
}

void SetViewSize(int size)
{
    while (qxMain_displaySettings.viewSize < size)
        qxGame_ViewBigger();
    while (qxMain_displaySettings.viewSize > size)
        qxGame_ViewSmaller();
}

// Whether the frame just shown has the line's ink in its row: above the view
// the border is black, so any other colour there is the line's.
bool InkInRow(int row)
{
    const qxConsoleState& c = qxConsole_state;
    const qxConsoleLine& line = c.aLines[row];
    int w = 0, h = 0;
    const uint32_t* shown = platDisplay_GetLastFrame(&w, &h);
    if (!shown || w != qxGame_state.screenWidth || line.width <= 0)
        return false;
    const int x0 = std::max(0, (w - line.width) / 2);
    const int y0 = QXCONSOLE_TOP + row * c.lineHeight;
    for (int y = y0; y < std::min(h, y0 + c.lineHeight); y++)
        for (int x = x0; x < std::min(w, x0 + line.width); x++)
            if (shown[(size_t)y * w + x] & 0xffffff)
                return true;
    return false;
}

// Blanks the screen as the row says, once the line has shown a few frames.
void BlankTheScreen(const BlankRow& r, int frame)
{
    switch (r.blank) {
    case Blank::LargerView: gBlank.key.Press(kScEquals, frame); break;
    case Blank::SmallerView: gBlank.key.Press(kScMinus, frame); break;
    case Blank::WindowBack: gBlank.backgroundTicks = 5; break;
    case Blank::EveryFrame: break;
    }
}

bool Blanked(const BlankRow& r)
{
    switch (r.blank) {
    case Blank::LargerView: return qxMain_displaySettings.viewSize == r.viewSize + 1;
    case Blank::SmallerView: return qxMain_displaySettings.viewSize == r.viewSize - 1;
    case Blank::WindowBack: return gBlank.backgroundTicks == 0;
    case Blank::EveryFrame: return true;
    }
    return true;
}

void WatchTheLine(int frame)
{
    BlankSeen& seen = gBlank.seen.back();
    const int row = mainTest_LineRow(drevStrings_Get("PRESS_ACTIVATE_TO_RESTART"));
    const bool watching = drevClock.totalMs - gBlank.sinceMs <= kWatchMs;
    if (row >= 0 && watching) {
        const int top = QXCONSOLE_TOP + row * qxConsole_state.lineHeight;
        seen.aboveView &= top + qxConsole_state.lineHeight <= qxGame_state.view.top;
        seen.framesWatched++;
        seen.framesWithoutTheLine += !InkInRow(row);
        return;
    }
    gBlank.key.Press(kScSpace, frame);
    gBlank.step = BlankStep::GoingOn;
}

void BlankUnderTheLine(int frame)
{
    const int rowIndex = PlayingRow(gBlank.seen.size(), gBlank.step == BlankStep::Prepare);
    if (rowIndex >= kBlankRows) {
        mainTest_CloseWindow();
        return;
    }
    const BlankRow& r = kBlanks[rowIndex];
    if (!mainTest_InLevel("demo1.qxl"))
        return;
    gBlank.key.ReleaseWhenDue(frame);
    if (gBlank.key.Settling(frame) && gBlank.step != BlankStep::Blanking)
        return;
    drevThingRec* player = drevPlayer_pLocalThing;
    const bool dead = (player->flags & DREVTHING_DEAD) != 0;
    switch (gBlank.step) {
    case BlankStep::Prepare:
        if (dead)
            return;
        gBlank.seen.emplace_back();
        SetViewSize(r.viewSize);
        qxMain_displaySettings.bClearDisplay = r.blank == Blank::EveryFrame;
        StandInTheFightersWay(player, 1);
        gBlank.step = BlankStep::Standing;
        gBlank.sinceMs = drevClock.totalMs;
        return;
    case BlankStep::Standing:
        if (dead) {
            gBlank.seen.back().died = true;
            gBlank.step = BlankStep::Dead;
            gBlank.lineFrames = 0;
        } else if (drevClock.totalMs - gBlank.sinceMs > kLongestWaitMs) {
            mainTest_CloseWindow(); // the fighter never cut the player down
        }
        return;
    case BlankStep::Dead:
        if (mainTest_LineRow(drevStrings_Get("PRESS_ACTIVATE_TO_RESTART")) < 0)
            return;
        gBlank.seen.back().lineShown = true;
        if (++gBlank.lineFrames < 4)
            return;
        BlankTheScreen(r, frame);
        gBlank.step = BlankStep::Blanking;
        return;
    case BlankStep::Blanking:
        if (!Blanked(r))
            return;
        gBlank.step = BlankStep::Watching;
        gBlank.sinceMs = drevClock.totalMs;
        return;
    case BlankStep::Watching:
        WatchTheLine(frame);
        return;
    case BlankStep::GoingOn:
        if (!dead)
            gBlank.step = BlankStep::Prepare;
        return;
    }
}

TEST(WholeProgramRestartLineTest, TheLineAboveTheViewStaysWhenTheScreenIsBlankedUnderIt)
{
    gBlank = BlankRun{};
    gRealForeground = qxMainState_calls.isForeground;
    qxMainState_calls.isForeground = ForegroundAfterAWhile;
    EXPECT_EQ(mainTest_RunLevels("restartblank", BlankUnderTheLine, 1000000), 0);
    qxMainState_calls.isForeground = gRealForeground;
    qxMain_displaySettings.bClearDisplay = 0;
    ASSERT_EQ((int)gBlank.seen.size(), kBlankRows) << "the run ended at a death that never came";
    for (int i = 0; i < kBlankRows; i++) {
        const BlankSeen& s = gBlank.seen[i];
        SCOPED_TRACE(kBlanks[i].what);
        EXPECT_TRUE(s.died);
        EXPECT_TRUE(s.lineShown);
        EXPECT_TRUE(s.aboveView) << "the line stood in the view, where every frame draws it";
        EXPECT_GE(s.framesWatched, 5);
        EXPECT_EQ(s.framesWithoutTheLine, 0) << "of " << s.framesWatched << " frames";
    }
    EXPECT_TRUE(gBoxes.empty());
}

} // namespace
