// Tests of the palette effects: request slots (33rd refused, reuse, bad
// indices ignored), the summed filter, tint, add and fade applied to the
// palette, and the callback rule (only on a change; one call when the
// effects end; disabled kinds).
#include "General/stdPalEffects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Every palette the apply callback has received, in order, each as its own 768-byte copy; SetUp
// clears it, and the tests count its entries to see whether an update called back.
std::vector<std::vector<uint8_t>> g_applied;

// Apply callback given to stdPalEffects_Open: it copies the 256 RGB triples (768 bytes) it is
// handed, so later effects can't alter what a test checks.
int RecordApply(const uint8_t* palette)
{
    g_applied.emplace_back(palette, palette + 768);
    return 1;
}

// Because source is a grey ramp, every channel of entry i starts at i, so each expected value
// below can be traced from the entry number alone.
class stdPalEffectsTest : public ::testing::Test {
protected:
    uint8_t source[768];
    void SetUp() override
    {
        for (int i = 0; i < 768; ++i)
            source[i] = (uint8_t)(i / 3); // entry i = (i, i, i)
        g_applied.clear();
        // The tests expect each Open to start from an empty request table with no effect applied;
        // EffectsOnThePalette relies on this when it calls SetUp once per case.
        stdPalEffects_Open(RecordApply);
    }
    // Only valid when at least one palette was recorded, which is why callers assert the size
    // first.
    const uint8_t* Last() const { return g_applied.back().data(); }
};

TEST_F(stdPalEffectsTest, RequestSlots)
{
    // A fresh table hands out slots 0 to 31 in order.
    for (int i = 0; i < 32; ++i) {
        ASSERT_EQ(stdPalEffects_NewRequest(100 + i), i);
    }
    EXPECT_EQ(stdPalEffects_NewRequest(7), -1) << "a 33rd request is refused";
    EXPECT_EQ(stdPalEffects_numRequests, 32);
    stdPalEffects_FreeRequest(4);
    // The gap left by slot 4 is filled before any later slot, since all 32 were in use.
    EXPECT_EQ(stdPalEffects_NewRequest(9), 4) << "the freed slot is reused";
    EXPECT_EQ(stdPalEffects_aRequests[4].ownerId, 9);
    // A reused slot starts neutral.
    EXPECT_EQ(stdPalEffects_GetEffect(4)->fade, 1.0f);
    stdPalEffects_FreeRequest(4);
    // After the reuse the count is back to 32, and the two frees bring it to 31, not 30.
    stdPalEffects_FreeRequest(4); // freeing twice counts once
    EXPECT_EQ(stdPalEffects_numRequests, 31);
    stdPalEffects_FlushAllEffects();
    EXPECT_EQ(stdPalEffects_numRequests, 0);
    EXPECT_EQ(stdPalEffects_NewRequest(1), 0);
}

TEST_F(stdPalEffectsTest, IndicesOutsideTheTableAreIgnored)
{
    const int refused = -1; // what a failed request hands back
    // -1 is what NewRequest returns when refused, 32 is one past the last slot, and the others lie
    // far outside the table on either side.
    for (int bad : {refused, 32, 1000, -50}) {
        stdPalEffects_SetFilter(bad, 1, 0, 0);
        stdPalEffects_SetTint(bad, 1, 1, 1);
        stdPalEffects_SetAdd(bad, 10, 10, 10);
        stdPalEffects_SetFade(bad, 0.1f);
        stdPalEffects_FreeRequest(bad);
        EXPECT_EQ(stdPalEffects_GetEffect(bad), nullptr) << bad;
    }
    EXPECT_EQ(stdPalEffects_numRequests, 0);
    stdPalEffects_UpdatePalette(source);
    EXPECT_TRUE(g_applied.empty());
}

TEST_F(stdPalEffectsTest, EffectsOnThePalette)
{
    struct Case {
        const char* what;
        void (*set)(int slot);
        int entry;
        uint8_t red, green, blue;
    };
    // For filter, entry 200 keeps its red channel, while green and blue drop to a quarter: 200 / 4
    // = 50. For add, 200 + 100 = 300 clamps to 255, 200 - 300 clamps to 0, and 200 + 5 = 205. For
    // fade, 101 x 0.5 = 50.5, then + 0.5 = 51.
    const Case cases[] = {
        {"filter keeps red", [](int s) { stdPalEffects_SetFilter(s, 1, 0, 0); }, 200, 200, 50, 50},
        // Red x 1.5, green and blue x 0.75 with +0.5 truncated toward zero: 100 -> -24.5 -> -24.
        {"tint 0.5 red", [](int s) { stdPalEffects_SetTint(s, 0.5f, 0, 0); }, 100, 150, 76, 76},
        {"tint clamps", [](int s) { stdPalEffects_SetTint(s, 0.5f, 0, 0); }, 200, 255, 151, 151},
        // 101 x -0.25 + 0.5 = -24.75, truncated toward zero: -24.
        {"tint truncates toward zero", [](int s) { stdPalEffects_SetTint(s, 0.5f, 0, 0); }, 101, 152, 77, 77},
        {"add clamps both ways", [](int s) { stdPalEffects_SetAdd(s, 100, -300, 5); }, 200, 255, 0, 205},
        {"fade", [](int s) { stdPalEffects_SetFade(s, 0.5f); }, 101, 51, 51, 51},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh table and an empty record, so it gets a new first slot and
        // exactly one callback.
        SetUp();
        const int slot = stdPalEffects_NewRequest(1);
        c.set(slot);
        stdPalEffects_UpdatePalette(source);
        ASSERT_EQ(g_applied.size(), 1u) << c.what;
        EXPECT_EQ(Last()[3 * c.entry], c.red) << c.what;
        EXPECT_EQ(Last()[3 * c.entry + 1], c.green) << c.what;
        EXPECT_EQ(Last()[3 * c.entry + 2], c.blue) << c.what;
        EXPECT_EQ(stdPalEffects_state.bActive, 1) << c.what;
    }
}

TEST_F(stdPalEffectsTest, NeutralFilterDoesNothing)
{
    const int slot = stdPalEffects_NewRequest(1);
    // A filter with no channel set counts as no effect, so the update makes no call.
    stdPalEffects_SetFilter(slot, 0, 0, 0);
    stdPalEffects_UpdatePalette(source);
    EXPECT_TRUE(g_applied.empty());
}

TEST_F(stdPalEffectsTest, SumsOfRequests)
{
    const int a = stdPalEffects_NewRequest(1);
    const int b = stdPalEffects_NewRequest(2);
    stdPalEffects_SetFade(a, 0.8f);
    stdPalEffects_SetFade(b, 0.5f);
    stdPalEffects_SetAdd(a, 10, 0, 0);
    stdPalEffects_SetAdd(b, 5, 1, 0);
    stdPalEffects_SetFilter(a, 1, 0, 0);
    stdPalEffects_SetFilter(b, 0, 0, 1);
    stdPalEffects_UpdatePalette(source);
    // The combined fade is the smallest of the requests' fades, the adds are summed, and a filter
    // channel is set when any request sets it.
    EXPECT_EQ(stdPalEffects_state.fade, 0.5f);
    EXPECT_EQ(stdPalEffects_state.addRed, 15);
    EXPECT_EQ(stdPalEffects_state.addGreen, 1);
    EXPECT_EQ(stdPalEffects_state.filterRed, 1);
    EXPECT_EQ(stdPalEffects_state.filterBlue, 1);
    // Entry 100: filter (100, 25, 100), add (115, 26, 100), fade (58, 13, 50).
    ASSERT_EQ(g_applied.size(), 1u);
    EXPECT_EQ(Last()[300], 58);
    EXPECT_EQ(Last()[301], 13);
    EXPECT_EQ(Last()[302], 50);
    // A fade above 1 counts as 1.
    stdPalEffects_SetFade(a, 2.0f);
    stdPalEffects_SetFade(b, 3.0f);
    // SumRequests recomputes the combined state without applying the palette.
    stdPalEffects_SumRequests();
    EXPECT_EQ(stdPalEffects_state.fade, 1.0f);
}

TEST_F(stdPalEffectsTest, CallbackOnlyOnChangeAndOnceAtTheEnd)
{
    const int slot = stdPalEffects_NewRequest(1);
    stdPalEffects_SetAdd(slot, 20, 0, 0);
    stdPalEffects_UpdatePalette(source);
    EXPECT_EQ(g_applied.size(), 1u);
    stdPalEffects_UpdatePalette(source);
    stdPalEffects_UpdatePalette(source);
    EXPECT_EQ(g_applied.size(), 1u) << "no change, no call";

    stdPalEffects_SetAdd(slot, 30, 0, 0);
    stdPalEffects_UpdatePalette(source);
    ASSERT_EQ(g_applied.size(), 2u);
    // Entry 10 + 30 = 40: the new add replaces the earlier 20 rather than being added to it.
    EXPECT_EQ(Last()[3 * 10], 40);

    stdPalEffects_FreeRequest(slot);
    stdPalEffects_UpdatePalette(source);
    ASSERT_EQ(g_applied.size(), 3u);
    EXPECT_EQ(0, std::memcmp(Last(), source, 768)) << "the plain source once when the effects end";
    EXPECT_EQ(stdPalEffects_state.bActive, 0);
    stdPalEffects_UpdatePalette(source);
    stdPalEffects_UpdatePalette(source);
    EXPECT_EQ(g_applied.size(), 3u) << "then silent";

    // Refresh applies the palette again on the next update.
    stdPalEffects_Refresh();
    stdPalEffects_UpdatePalette(source);
    EXPECT_EQ(g_applied.size(), 4u);
    EXPECT_EQ(0, std::memcmp(Last(), source, 768));
}

TEST_F(stdPalEffectsTest, DisabledKindIsNotApplied)
{
    // With add disabled here, the add of 20 is left out of the palette and does not trigger a
    // callback.
    stdPalEffects_EnableKinds(1, 1, 0, 1);
    const int slot = stdPalEffects_NewRequest(1);
    stdPalEffects_SetAdd(slot, 20, 0, 0);
    stdPalEffects_UpdatePalette(source);
    EXPECT_TRUE(g_applied.empty());
    EXPECT_EQ(stdPalEffects_state.bAddChanged, 1) << "a disabled kind keeps its changed flag";

    stdPalEffects_SetFade(slot, 0.5f);
    stdPalEffects_UpdatePalette(source);
    ASSERT_EQ(g_applied.size(), 1u);
    // 100 x 0.5 = 50; had the add of 20 counted, the result would be 60.
    EXPECT_EQ(Last()[3 * 100], 50) << "fade only, no add";
}

TEST_F(stdPalEffectsTest, ApplyHelpers)
{
    uint8_t p[768];
    std::memcpy(p, source, 768);
    // With only green kept, red of entry 200 drops to 200 / 4 = 50 and green stays at 200.
    stdPalEffects_ApplyFilter(p, 0, 1, 0);
    EXPECT_EQ(p[3 * 200], 50);
    EXPECT_EQ(p[3 * 200 + 1], 200);
    std::memcpy(p, source, 768);
    stdPalEffects_ApplyFade(p, 0.25f);
    EXPECT_EQ(p[3 * 10], 3); // 2.5 + 0.5 = 3
    std::memcpy(p, source, 768);
    // At entry 10, red 10 - 20 clamps to 0 and blue 10 + 300 clamps to 255.
    stdPalEffects_ApplyAdd(p, -20, 0, 300);
    EXPECT_EQ(p[3 * 10], 0);
    EXPECT_EQ(p[3 * 10 + 2], 255);
}

} // namespace
