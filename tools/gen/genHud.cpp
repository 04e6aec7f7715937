// The HUD's demo bitmaps at both depths: the two status panels, the bars
// (n frames, the frame shows the level), the two-frame field light and the
// super power mark, each indicator carrying its place in its panel.
#include "genBitmap.h"
#include "genCore.h"

#include <string>

namespace {

genBitmapFrame Solid(int width, int height, uint8_t fill, uint8_t border)
{
    genBitmapFrame f;
    f.width = width;
    f.height = height;
    f.pixels.assign((size_t)width * height, fill);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            if (x == 0 || y == 0 || x == width - 1 || y == height - 1)
                f.pixels[(size_t)y * width + x] = border;
    return f;
}

// Frame i of n: a bar filled from the left by (n - 1 - i) / (n - 1).
genBitmapFrame Bar(int width, int height, int i, int n, uint8_t colour)
{
    genBitmapFrame f = Solid(width, height, 8, 40);
    const int filled = n > 1 ? (width - 2) * (n - 1 - i) / (n - 1) : width - 2;
    for (int y = 1; y < height - 1; y++)
        for (int x = 1; x <= filled; x++)
            f.pixels[(size_t)y * width + x] = colour;
    return f;
}

bool WriteBoth(const std::string& folder, const char* name, std::vector<genBitmapFrame> frames, int x, int y)
{
    return genBitmap_WriteBothDepths(folder + "/ui/bm/" + name + ".bm", folder + "/ui/bm/" + name + "16.bm", frames, x, y);
}

std::vector<genBitmapFrame> Bars(int n, int width, int height, uint8_t colour)
{
    std::vector<genBitmapFrame> frames;
    for (int i = 0; i < n; i++)
        frames.push_back(Bar(width, height, i, n, colour));
    return frames;
}

bool WriteDemo(const std::string& folder)
{
    constexpr int kW = 160, kH = 64, kBars = 8;
    bool ok = WriteBoth(folder, "statusLeft", {Solid(kW, kH, 12, 60)}, 0, 0);
    ok &= WriteBoth(folder, "statusRight", {Solid(kW, kH, 12, 60)}, 0, 0);
    ok &= WriteBoth(folder, "stHealth", Bars(kBars, 90, 8, 100), 62, 36);
    ok &= WriteBoth(folder, "stShield", Bars(kBars, 90, 8, 230), 62, 48);
    ok &= WriteBoth(folder, "stBat", Bars(kBars, 90, 8, 160), 62, 8);
    ok &= WriteBoth(folder, "stFrc", Bars(kBars, 90, 8, 200), 62, 22);
    ok &= WriteBoth(folder, "stFrcSuper", {Solid(90, 8, 250, 63)}, 62, 22);
    ok &= WriteBoth(folder, "stFieldLite", {Solid(10, 10, 20, 40), Solid(10, 10, 120, 63)}, 140, 46);
    return ok;
}
GEN_DEMO("hud", 52, WriteDemo);

} // namespace
