// The whole program on the demo data: F11 steps the brightness, and what the
// display presents changes with it. Every frame the first level draws, the
// picture the display presented is compared, pixel by pixel, with the page
// it presented taken through the level's palette after the gamma step of the
// level then set (exponents 1/1.0, 1/1.1, 1/1.2, 1/1.4, 1/1.6 for levels 1
// to 5; level 0 takes the palette as it is).
#include "Main/qxGame.h"
#include "Platform/platDisplay.h"
#include "mainTestLevelRun.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>

namespace {

constexpr int kScF11 = 68;

struct LevelSeen {
    int frames = 0;
    int framesAsGammaSays = 0;      // every pixel the level's palette after the gamma step
    int framesWithBrighterPixels = 0; // some pixel brighter than the palette without gamma
};
std::map<int, LevelSeen> gSeen;

// The level's palette after the gamma step of a brightness level.
std::array<uint32_t, 256> ShownColours(const uint8_t* palette, int level)
{
    static const double kExponents[] = {1 / 1.0, 1 / 1.1, 1 / 1.2, 1 / 1.4, 1 / 1.6};
    std::array<uint32_t, 256> out{};
    for (int i = 0; i < 256; i++) {
        uint32_t rgb = 0xFF000000u;
        for (int c = 0; c < 3; c++) {
            double v = palette[3 * i + c];
            if (level > 0)
                v = std::min(255.0, 255.0 * std::pow(v / 255.0, kExponents[level - 1]));
            rgb |= (uint32_t)v << (16 - 8 * c);
        }
        out[i] = rgb;
    }
    return out;
}

void NotePresentedFrame()
{
    const int level = qxMain_displaySettings.gammaLevel;
    int w = 0, h = 0;
    const uint32_t* shown = platDisplay_GetLastFrame(&w, &h);
    tVBuffer* page = &stdDisplay_frontBuffer;
    if (!shown || level > 5 || !stdDisplay_VBufferLock(page))
        return;
    const auto withGamma = ShownColours(qxGame_state.palette, level);
    const auto without = ShownColours(qxGame_state.palette, 0);
    bool asSaid = w == page->format.width && h == page->format.height;
    bool brighter = false;
    for (int y = 0; asSaid && y < h; y++) {
        const uint8_t* row = page->pixels + (size_t)y * page->format.pitch;
        for (int x = 0; x < w; x++) {
            const uint32_t seen = shown[(size_t)y * w + x];
            asSaid &= seen == withGamma[row[x]];
            brighter |= seen != without[row[x]];
        }
    }
    stdDisplay_VBufferUnlock(page);
    LevelSeen& s = gSeen[level];
    s.frames++;
    s.framesAsGammaSays += asSaid;
    s.framesWithBrighterPixels += brighter;
}

// Five presses of F11, 30 frames apart, from brightness 0 to 5.
void StepTheBrightness(int frame)
{
    NotePresentedFrame();
    if (frame % 30 == 0 && frame <= 150)
        mainTest_GameKey(kScF11, true);
    if (frame % 30 == 2 && frame <= 152)
        mainTest_GameKey(kScF11, false);
    if (frame == 180)
        mainTest_CloseWindow();
}

TEST(WholeProgramGammaTest, EachBrightnessStepChangesThePresentedPicture)
{
    gSeen.clear();
    qxMain_displaySettings.gammaLevel = 0;
    EXPECT_EQ(mainTest_RunLevels("gamma", StepTheBrightness), 0);
    qxMain_displaySettings.gammaLevel = 0;

    // Level 1's exponent is 1.0: it shows the palette as level 0 does.
    const struct {
        int level;
        bool brighter;
    } kCases[] = {{0, false}, {1, false}, {2, true}, {3, true}, {4, true}, {5, true}};
    for (const auto& c : kCases) {
        const LevelSeen& s = gSeen[c.level];
        EXPECT_GE(s.frames, 20) << "brightness " << c.level;
        EXPECT_EQ(s.framesAsGammaSays, s.frames) << "brightness " << c.level << ": presented through its palette";
        EXPECT_EQ(s.framesWithBrighterPixels, c.brighter ? s.frames : 0) << "brightness " << c.level;
    }
    EXPECT_TRUE(gBoxes.empty());
}

} // namespace
