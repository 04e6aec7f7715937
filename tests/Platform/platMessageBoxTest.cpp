// The stand-in's message box: the text wrapped into a box that fits the
// screen, every line drawn with ink, the button and its label; and, under
// Xvfb, the box shown as a window and ended by a key.
#include "Platform/platMessageBox.h"
#include "Platform/platSystem.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The message is long enough to wrap onto several lines at every tested size, and its one trailing
// newline must vanish from the layout. The test at 46 rebuilds the text as the lines joined by
// single spaces plus "\n", so wrapping may only break at a single blank and must keep every other
// character.
const char kNoData[] =
    "Varkhollow: no game data found: ui/qxstrings.uni is not in /home/someone/a/rather/long/folder/name nor in "
    "its resource folder. Start the program in its data folder (./run.sh writes one to data/).\n";

// Puts one space between neighbouring lines and none before the first, because the string is still
// empty then; {"a", "b"} gives "a b".
std::string Joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines)
        all += (all.empty() ? "" : " ") + line;
    return all;
}

TEST(platMessageBoxLayoutTest, TheTextIsWrappedIntoABoxInsideTheScreen)
{
    struct Case {
        const char* what;
        int width, height;
    };
    // The 320 x 200 case is the one where the text is allowed not to fit whole; see the height
    // check at 45.
    for (const Case& c : {Case{"1024 x 768", 1024, 768}, Case{"640 x 480", 640, 480}, Case{"320 x 200", 320, 200}}) {
        const platMessageBoxLayout b = platMessageBox_Layout(kNoData, c.width, c.height);
        EXPECT_LE(b.width, c.width) << c.what;
        EXPECT_LE(b.height, c.height) << c.what;
        EXPECT_GT(b.lines.size(), 1u) << c.what;
        // The test takes each character to advance 6 pixels times the scale. With scale 2 and
        // textX 16, a 40-character line ends at 16 + 40 * 12 = 496, which must not pass the box's
        // width.
        const int advance = 6 * b.scale;
        for (const std::string& line : b.lines)
            EXPECT_LE(b.textX + (int)line.size() * advance, b.width) << c.what << ": " << line;
        EXPECT_LE(b.buttonY + b.buttonHeight, b.height) << c.what;
        // textY plus lines times lineHeight is the bottom of the text block, so the button may not
        // overlap any line.
        EXPECT_GE(b.buttonY, b.textY + (int)b.lines.size() * b.lineHeight) << c.what;
        // Below a height of 480 the layout may drop text, so only the taller screens must keep
        // every word.
        if (c.height >= 480) {
            EXPECT_EQ(Joined(b.lines) + "\n", kNoData) << c.what << ": every word, in order";
        }
    }
}

TEST(platMessageBoxLayoutTest, NewlinesLongWordsAndTooManyLines)
{
    // Both parts would fit on one line, so the split can come only from the newline.
    const platMessageBoxLayout two = platMessageBox_Layout("first\nsecond line", 1024, 768);
    EXPECT_EQ(two.lines, (std::vector<std::string>{"first", "second line"}));

    // A 200-character word is wider than any line at 1024, so it must be split. "a" stays alone
    // because the word does not fit after it, which leaves at least three lines.
    const std::string word(200, 'x');
    const platMessageBoxLayout cut = platMessageBox_Layout(("a " + word).c_str(), 1024, 768);
    ASSERT_GE(cut.lines.size(), 3u);
    EXPECT_EQ(cut.lines[0], "a");
    std::string rest;
    for (size_t i = 1; i < cut.lines.size(); i++)
        rest += cut.lines[i];
    // The pieces are joined without spaces, so breaking inside a word may neither add nor lose a
    // character.
    EXPECT_EQ(rest, word) << "the long word is broken where each line ends";

    // 400 lines cannot fit in 480 pixels; the layout must stop early and mark the cut with a last
    // line of "...".
    std::string many;
    for (int i = 0; i < 400; i++)
        many += "line\n";
    const platMessageBoxLayout capped = platMessageBox_Layout(many.c_str(), 640, 480);
    EXPECT_LE(capped.height, 480);
    EXPECT_EQ(capped.lines.back(), "...");
}

TEST(platMessageBoxLayoutTest, EveryLineAndTheButtonAreDrawnWithInk)
{
    const platMessageBoxLayout b = platMessageBox_Layout(kNoData, 1024, 768);
    // The buffer is zero-filled, so any pixel the renderer leaves untouched stays 0 and never
    // counts as ink. Rows are b.width pixels long.
    std::vector<uint32_t> pixels((size_t)b.width * b.height, 0);
    platMessageBox_Render(b, MB_ICONERROR, pixels.data());
    // Counts the pixels in a rectangle that exactly equal the ink colour 0xFF101010.
    auto inkIn = [&](int x0, int y0, int w, int h) {
        int ink = 0;
        for (int y = y0; y < y0 + h; y++)
            for (int x = x0; x < x0 + w; x++)
                ink += pixels[(size_t)y * b.width + x] == 0xFF101010u;
        return ink;
    };
    for (size_t i = 0; i < b.lines.size(); i++)
        EXPECT_GT(inkIn(b.textX, b.textY + (int)i * b.lineHeight, b.width - b.textX, b.lineHeight), 0) << i;
    EXPECT_GT(inkIn(b.buttonX, b.buttonY, b.buttonWidth, b.buttonHeight), 0) << "the button's label";
    // The strip below the button must stay empty of ink; when the button touches the bottom the
    // strip's height is 0 and nothing is checked.
    EXPECT_EQ(inkIn(0, b.buttonY + b.buttonHeight, b.width, b.height - b.buttonY - b.buttonHeight), 0);
    // Pixel (1, 0) lies in the top bar, whose colour depends on the icon passed to the renderer.
    EXPECT_EQ(pixels[1], 0xFFB02828u) << "an error box's bar";
}

// On a real display (run under xvfb-run): the box opens its own window and a
// key ends it.
TEST(platMessageBoxXvfbTest, TheBoxShowsAsAWindowUntilAKeyEndsIt)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no DISPLAY; run under xvfb-run";
    // Show only opens a real window when not headless; 106 turns headless back on for the tests
    // that follow.
    platSystem_SetHeadless(false);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // The Return key is queued before Show starts, so the box finds it waiting and returns without
    // anyone pressing a key.
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_RETURN;
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    EXPECT_TRUE(platMessageBox_Show("Varkhollow", kNoData, MB_ICONERROR));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    platSystem_SetHeadless(true);
}

} // namespace
