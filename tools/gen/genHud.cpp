// The HUD's demo bitmaps at both depths: the two status panels, the bars
// (n frames, the frame shows the level), the two-frame field light and the
// super power mark, each indicator carrying its place in its panel.
#include "genBitmap.h"
#include "genCore.h"

#include <string>

namespace {

constexpr uint8_t kKey = 0;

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

genBitmapFrame To565(const genBitmapFrame& f8, const genBytes& palette)
{
    genBitmapFrame f;
    f.width = f8.width;
    f.height = f8.height;
    for (uint8_t i : f8.pixels) {
        uint16_t v = 0xF81F;
        if (i != kKey) {
            v = (uint16_t)((palette[i * 3] >> 3) << 11 | (palette[i * 3 + 1] >> 2) << 5 | (palette[i * 3 + 2] >> 3));
            if (v == 0xF81F)
                v ^= 1;
        }
        f.pixels.push_back((uint8_t)v);
        f.pixels.push_back((uint8_t)(v >> 8));
    }
    return f;
}

bool WriteBoth(const std::string& folder, const char* name, std::vector<genBitmapFrame> frames, int x, int y)
{
    const genBytes palette = genBitmap_DemoPalette();
    genBitmapSpec s8;
    s8.flags = 1 | 2;
    s8.palette = palette;
    s8.xPos = x;
    s8.yPos = y;
    s8.transparentColor = kKey;
    s8.frames = frames;
    bool ok = genBitmap_Write(folder + "/ui/bm/" + name + ".bm", s8);
    genBitmapSpec s16;
    s16.format = stdColor_cfRGB565;
    s16.flags = 1;
    s16.xPos = x;
    s16.yPos = y;
    s16.transparentColor = 0xF81F;
    for (const genBitmapFrame& f : frames)
        s16.frames.push_back(To565(f, palette));
    ok &= genBitmap_Write(folder + "/ui/bm/" + name + "16.bm", s16);
    return ok;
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
