// The icon bar's carousel on a memory page: how long it shows, the bracket's
// frames, which neighbours appear, and where an item's count goes.
#include "General/stdBitmap.h"
#include "General/stdCore.h"
#include "General/stdFont.h"
#include "Gameplay/inventoryTestUtil.h"
#include "Main/qxHudInv.h"
#include "Platform/platClock.h"
#include "Win95/stdDisplay.h"
#include "genFont.h"
#include "genText.h"

#include <cmath>

namespace {

// Fake clock in milliseconds; Now is installed as the clock source so a test moves time by
// assigning gMs.
uint32_t gMs;
uint32_t Now() { return gMs; }
tVBuffer* gPage;
// Right clip edge of the drawing target; one test lowers it to push the column outside the canvas.
int gClipRight = 639;

// Icon colour index; brackets use 10..11 and 20..22 (Solid adds the frame number), so Cell can
// tell icons, brackets and digits apart.
constexpr uint8_t kIcon = 200;

// Each frame i is filled with colour + i, so frames of one bitmap differ by pixel value.
stdBitmap* Solid(int w, int h, int frames, uint8_t colour)
{
    stdBitmap* b = stdBitmap_New(frames, nullptr, 0, 0, &stdColor_cfIndexed8);
    for (int i = 0; i < frames; i++) {
        stdVBufferFormat f{};
        f.width = w;
        f.height = h;
        f.colorFormat = stdColor_cfIndexed8;
        tVBuffer* v = stdDisplay_VBufferNew(&f, 0, 0, nullptr);
        stdDisplay_VBufferFill(v, (uint32_t)(colour + i), nullptr);
        stdBitmap_SetFrame(b, i, v);
    }
    return b;
}

struct CarouselTest : InventoryFixture {
    stdPlatformHooks hooks{};
    stdBitmap* aIcons[3] = {};

    void SetUp() override
    {
        InventoryFixture::SetUp();
        stdCore_InitDefaultHooks(&hooks);
        genText_MemInstall(&hooks);
        stdCore_Startup(&hooks);
        stdVBufferFormat f{};
        f.width = 640;
        f.height = 480;
        f.colorFormat = stdColor_cfIndexed8;
        gPage = stdDisplay_VBufferNew(&f, 0, 0, nullptr);
        gClipRight = 639;
        // The carousel draws onto gPage, clipped to x 0..gClipRight and y 0..399.
        qxHudInv_calls.getTarget = [] { return qxHudInvTarget{gPage, 0, 0, gClipRight, 399}; };
        gMs = 10000;
        platClock_SetSource(Now);
        qxHudInvState& s = qxHudInv_state;
        s = qxHudInvState{};
        s.layout = qxHudInv_ComputeLayout(640, 480, 48, 40, 48, 40);
        s.itemBracket = Solid(48, 40, 2, 10);
        s.powerBracket = Solid(48, 40, 3, 20);
        // The number font is built in memory and stored under "num.sft" in the memory file store
        // before stdFont_Load reads it back.
        const genBytes font = genFont_Build(genFont_TestFont(8, 8));
        genText_MemPut("num.sft", std::string(font.begin(), font.end()));
        s.numberFont = stdFont_Load("num.sft", 0, 0);
        DefineStandardBins();
        // Bins 40, 41 and 42 get solid 24 x 24 icons in kIcon; TearDown detaches them before
        // freeing.
        for (int i = 0; i < 3; i++) {
            aIcons[i] = Solid(24, 24, 1, kIcon);
            drevInventory_aBinDefs[40 + i].icon = aIcons[i];
        }
    }
    void TearDown() override
    {
        for (int i = 0; i < 3; i++)
            drevInventory_aBinDefs[40 + i].icon = nullptr;
        for (stdBitmap* b : aIcons)
            stdBitmap_Free(b);
        stdBitmap_Free(qxHudInv_state.itemBracket);
        stdBitmap_Free(qxHudInv_state.powerBracket);
        stdFont_Free(qxHudInv_state.numberFont);
        qxHudInv_state = qxHudInvState{};
        qxHudInv_calls.getTarget = qxHudInv_defaultTarget;
        platClock_SetSource(nullptr);
        stdDisplay_VBufferFree(gPage);
        genText_MemClear();
        stdCore_Shutdown();
        InventoryFixture::TearDown();
    }
    void Have(int bin, float amount)
    {
        // Makes the bin available to the fixture's thing and sets its amount.
        drevInventory_SetAvailable(&thing, bin, 1);
        player.aBins[bin].amount = amount;
    }
    // Icon pixels and other non-zero pixels in the 24 x 24 cell at x.
    void Cell(int x, int* icon, int* other) const
    {
        *icon = *other = 0;
        // Scans 24 rows down from bracketY; "other" counts non-zero pixels that are neither icon
        // nor bracket colours (10..22), which leaves digit pixels.
        const int y0 = qxHudInv_state.layout.bracketY;
        for (int y = y0; y < y0 + 24; y++)
            for (int i = x; i < x + 24; i++) {
                const uint8_t p = gPage->pixels[(size_t)y * gPage->format.pitch + i];
                *icon += p == kIcon;
                *other += p != kIcon && p != 0 && (p < 10 || p > 22);
            }
    }
    void Frame()
    {
        // Clearing the page to 0 first means the counts see only this frame's drawing.
        stdDisplay_VBufferFill(gPage, 0, nullptr);
        qxHudInv_Draw();
    }
};

TEST_F(CarouselTest, OneItemShowsOnlyTheCentreAndAnAmountOfOneNoNumber)
{
    Have(40, 1.0f);
    player.curItem = 40;
    // The touch flag starts the carousel, which is then in the items group.
    drevInventory_input.bItemTouched = 1;
    Frame();
    const int x = qxHudInv_state.layout.bracketX;
    int icon = 0, other = 0;
    Cell(x, &icon, &other);
    EXPECT_EQ(icon, 24 * 24);
    EXPECT_EQ(other, 0) << "an amount of 1 shows no number";
    // With a single item, cells 32 and 64 pixels to either side of the centre stay empty.
    for (int offset : {-64, -32, 32, 64}) {
        Cell(x + offset, &icon, &other);
        EXPECT_EQ(icon, 0) << offset;
    }
}

TEST_F(CarouselTest, NeighboursAndTheCountAtTheTwoDigitPlace)
{
    Have(40, 150.0f);
    Have(41, 2.0f);
    Have(42, 3.0f);
    player.curItem = 40;
    drevInventory_input.bItemTouched = 1;
    Frame();
    const int x = qxHudInv_state.layout.bracketX;
    int icon = 0, other = 0;
    Cell(x - 32, &icon, &other);
    EXPECT_GT(icon, 0) << "left neighbour";
    Cell(x + 32, &icon, &other);
    EXPECT_GT(icon, 0) << "right neighbour";
    // "150" starts at the two-digit place: nothing of it left of x + 14.
    int first = -1;
    const int y0 = qxHudInv_state.layout.bracketY;
    // Scans column by column from the left and stops at the first column holding any non-icon,
    // non-zero pixel, the leftmost digit.
    for (int i = x; i < x + 24 && first < 0; i++)
        for (int y = y0; y < y0 + 24; y++) {
            const uint8_t p = gPage->pixels[(size_t)y * gPage->format.pitch + i];
            if (p != kIcon && p != 0) {
                first = i;
                break;
            }
        }
    EXPECT_GE(first, x + 14);
    EXPECT_LT(first, x + 18);
}

// Amounts are floats that scripts, saved games and peers set: one beyond the
// int range still shows its icon and a number; one that is no number is none.
TEST_F(CarouselTest, AmountsBeyondTheIntRangeOrNoNumberStillDraw)
{
    const struct {
        float amount;
        bool shown;
    } cases[] = {{3e38f, true}, {NAN, false}, {-INFINITY, false}};
    for (const auto& c : cases) {
        Have(40, c.amount);
        player.curItem = 40;
        drevInventory_input.bItemTouched = 1;
        Frame();
        int icon = 0, other = 0;
        Cell(qxHudInv_state.layout.bracketX, &icon, &other);
        EXPECT_EQ(icon > 0, c.shown) << c.amount;
        EXPECT_EQ(other > 0, c.shown) << c.amount;
    }
}

TEST_F(CarouselTest, ShowsForFiveSecondsWithBracketFramesEvery100MsAndSkillsThenRestartTheBracket)
{
    Have(40, 1.0f);
    Have(22, 1.0f);
    player.curItem = 40;
    player.curSkill = 22;
    drevInventory_input.bItemTouched = 1;
    Frame();
    EXPECT_EQ(qxHudInv_state.group, QXHUDINV_GROUP_ITEMS);
    EXPECT_EQ(qxHudInv_state.bracketFrame, 0);
    const struct {
        uint32_t at;
        int frame;
    } steps[] = {{10100, 0}, {10101, 1}, {10150, 1}, {10202, 0}};
    for (auto s : steps) {
        gMs = s.at;
        Frame();
        EXPECT_EQ(qxHudInv_state.bracketFrame, s.frame) << s.at;
    }
    // At exactly QXHUDINV_SHOW_MS after the touch the carousel still shows; one millisecond later
    // it hides.
    gMs = 10000 + QXHUDINV_SHOW_MS;
    Frame();
    EXPECT_EQ(qxHudInv_state.shown, 1) << "still within the five seconds";
    EXPECT_EQ(qxHudInv_state.bracketFrame, 1);
    gMs += 1;
    Frame();
    EXPECT_EQ(qxHudInv_state.shown, 0);
    EXPECT_EQ(qxHudInv_state.barErase, 2) << "the bar is erased on both pages";

    // A skill touch 500 ms after hiding switches the group.
    drevInventory_input.bSkillTouched = 1;
    gMs += 500;
    Frame();
    EXPECT_EQ(qxHudInv_state.group, QXHUDINV_GROUP_SKILLS);
    EXPECT_EQ(qxHudInv_state.bracketFrame, 0) << "a new group starts its bracket over";
}

TEST_F(CarouselTest, TheColumnIsErasedOnlyWhereItLeavesTheCanvas)
{
    qxHudInvState& s = qxHudInv_state;
    // The column's second row: an icon-sized square at columnX, QXHUDINV_ROW_STEP below y = 8.
    const stdRect row{s.layout.columnX, 8 + QXHUDINV_ROW_STEP, QXHUDINV_ICON_SIZE, QXHUDINV_ICON_SIZE};
    auto cleared = [&] {
        int n = 0;
        for (int y = row.y; y < row.y + row.height; y++)
            for (int x = row.x; x < row.x + row.width; x++)
                n += gPage->pixels[(size_t)y * gPage->format.pitch + x] == 0;
        return n;
    };
    for (int right : {639, 599}) {
        SCOPED_TRACE(right);
        gClipRight = right;
        s.columnErase = 2;
        s.columnFirst = 0;
        s.columnLast = 1;
        // The column counts as outside when the clip's right edge falls short of its right side.
        const bool outside = right < s.layout.columnX + QXHUDINV_ICON_SIZE;
        for (int frame = 0; frame < 3; frame++) {
            // Filling with 5 before each erase makes every pixel the erase clears read as 0.
            stdDisplay_VBufferFill(gPage, 5, nullptr);
            qxHudInv_Erase();
            // Outside the canvas, rows 0..1 are cleared on the first two frames (columnErase 2
            // counts down to 0) and nothing on the third.
            EXPECT_EQ(cleared(), outside && frame < 2 ? row.width * row.height : 0) << "frame " << frame;
        }
        EXPECT_EQ(s.columnErase, outside ? 0 : 2) << "inside the canvas the countdown waits";
    }
}

} // namespace
