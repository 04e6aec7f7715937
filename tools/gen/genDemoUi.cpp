// The demo's look outside the 3-D view, in the designed palette: the menu
// screens' pictures and fonts, the HUD's panels, bars and digits, the message,
// subtitle and credits fonts. Each picture button is drawn where it sits and
// every state of a button, check box or slider looks different.
#include "genBitmap.h"
#include "genCore.h"
#include "genDemoArt.h"
#include "genDemoPalette.h"
#include "genDemoUi.h"
#include "genFont.h"
#include "genUi.h"

#include "Gui/qxGUI.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace {

using R = genDemoRamp;

// ---- Pictures ---------------------------------------------------------------

struct Canvas {
    genBitmapFrame f;
    Canvas(int w, int h, uint8_t fill = GENDEMO_BLACK)
    {
        f.width = w;
        f.height = h;
        f.pixels.assign((size_t)w * h, fill);
    }
    void Put(int x, int y, uint8_t v)
    {
        if (x >= 0 && y >= 0 && x < f.width && y < f.height)
            f.pixels[(size_t)y * f.width + x] = v;
    }
    uint8_t At(int x, int y) const { return f.pixels[(size_t)y * f.width + x]; }
    void Fill(int x0, int y0, int w, int h, uint8_t v)
    {
        for (int y = y0; y < y0 + h; y++)
            for (int x = x0; x < x0 + w; x++)
                Put(x, y, v);
    }
    // A raised (or sunken) bevelled box: light top-left, dark bottom-right.
    void Bevel(int x0, int y0, int w, int h, uint8_t light, uint8_t dark, uint8_t fill, int depth = 2)
    {
        Fill(x0, y0, w, h, fill);
        for (int d = 0; d < depth; d++) {
            Fill(x0 + d, y0 + d, w - 2 * d, 1, light);
            Fill(x0 + d, y0 + d, 1, h - 2 * d, light);
            Fill(x0 + d, y0 + h - 1 - d, w - 2 * d, 1, dark);
            Fill(x0 + w - 1 - d, y0 + d, 1, h - 2 * d, dark);
        }
    }
    void Outline(int x0, int y0, int w, int h, uint8_t v)
    {
        Fill(x0, y0, w, 1, v);
        Fill(x0, y0 + h - 1, w, 1, v);
        Fill(x0, y0, 1, h, v);
        Fill(x0 + w - 1, y0, 1, h, v);
    }
};

// The 8-bit glyphs of a rasterised font, to draw text into pictures.
struct Glyphs {
    genFontSpec spec;
    bool Find(uint16_t c, int* x, int* w) const
    {
        for (const genFontRange& r : spec.ranges)
            if (c >= r.first && c <= r.last) {
                *x = r.glyphs[c - r.first].first;
                *w = r.glyphs[c - r.first].second;
                return true;
            }
        return false;
    }
    int Width(const std::string& text) const
    {
        int w = 0;
        for (char c : text) {
            int gx, gw;
            w += c == ' ' ? spec.spaceWidth : Find((uint8_t)c, &gx, &gw) ? gw + spec.extraSpacing : 0;
        }
        return w;
    }
    int Height() const { return spec.strip.frames[0].height; }
    // Draws text with its glyph pixels as given (0 is empty).
    void Draw(Canvas* c, int x, int y, const std::string& text) const
    {
        const genBitmapFrame& strip = spec.strip.frames[0];
        for (char ch : text) {
            int gx, gw;
            if (ch == ' ') {
                x += spec.spaceWidth;
                continue;
            }
            if (!Find((uint8_t)ch, &gx, &gw))
                continue;
            for (int yy = 0; yy < strip.height; yy++)
                for (int xx = 0; xx < gw; xx++) {
                    const uint8_t v = strip.pixels[(size_t)yy * strip.width + gx + xx];
                    if (v)
                        c->Put(x + xx, y + yy, v);
                }
            x += gw + spec.extraSpacing;
        }
    }
    void DrawCentred(Canvas* c, int cx, int y, const std::string& text) const { Draw(c, cx - Width(text) / 2, y, text); }
};

// ---- Fonts ------------------------------------------------------------------

// How a glyph is set off from what it is drawn over: a shadow below and right
// of every pixel (the menus, over their own backgrounds), or an outline all
// round it (the lines and lists over the 3-D view, bright or dark).
enum class Edge { None, Shadow, Outline };

// The glyph strip recoloured: coverage (1..63 from the rasteriser) picks a
// shade of `shades` (darkest first); a shadow gives each glyph one more
// column and row, an outline one more on every side, in the edge colour.
genFontSpec Recolour(const genFontSpec& raw, const std::vector<uint8_t>& shades, int edgeColour, Edge edge)
{
    genFontSpec out = raw;
    const genBitmapFrame& src = raw.strip.frames[0];
    const int extra = edge == Edge::Outline ? 2 : edge == Edge::Shadow ? 1 : 0;
    const int inset = edge == Edge::Outline ? 1 : 0;
    int glyphs = 0;
    for (const genFontRange& r : raw.ranges)
        glyphs += (int)r.glyphs.size();
    genBitmapFrame dst;
    dst.width = src.width + glyphs * extra;
    dst.height = src.height + extra;
    dst.pixels.assign((size_t)dst.width * dst.height, 0);
    auto edgeAt = [&](int x, int y) {
        uint8_t& p = dst.pixels[(size_t)y * dst.width + x];
        if (!p)
            p = (uint8_t)edgeColour;
    };
    int shift = 0;
    for (genFontRange& r : out.ranges)
        for (auto& g : r.glyphs) {
            const int from = g.first;
            g.first = from + shift;
            for (int y = 0; y < src.height; y++)
                for (int x = 0; x < g.second; x++) {
                    const uint8_t v = src.pixels[(size_t)y * src.width + from + x];
                    if (!v)
                        continue;
                    const uint8_t shade = shades[std::min(shades.size() - 1, (size_t)(v * shades.size() / 64))];
                    const int px = g.first + x + inset, py = y + inset;
                    dst.pixels[(size_t)py * dst.width + px] = shade;
                    if (edge == Edge::Shadow)
                        edgeAt(px + 1, py + 1);
                    if (edge == Edge::Outline)
                        for (int dy = -1; dy <= 1; dy++)
                            for (int dx = -1; dx <= 1; dx++)
                                edgeAt(px + dx, py + dy);
                }
            g.second += extra;
            shift += extra;
        }
    out.strip.frames[0] = dst;
    out.strip.palette = genDemo_PaletteBytes();
    out.spaceWidth = raw.spaceWidth + extra;
    return out;
}

// Shades from a ramp between two points of it, darkest first.
std::vector<uint8_t> Shades(R ramp, float from, float to, int n = 8)
{
    std::vector<uint8_t> s;
    for (int i = 0; i < n; i++)
        s.push_back(genDemo_Shade(ramp, from + (to - from) * (float)i / (float)(n - 1)));
    return s;
}

// Entries first..last of whatever palette the font is drawn in, in order.
std::vector<uint8_t> Entries(int first, int last)
{
    std::vector<uint8_t> s;
    for (int i = first; i <= last; i++)
        s.push_back((uint8_t)i);
    return s;
}

const std::vector<std::pair<uint16_t, uint16_t>> kText = {{32, 126}, {160, 255}};

bool Rasterised(int size, const std::vector<std::pair<uint16_t, uint16_t>>& ranges, genFontSpec* out)
{
    const std::string system = genFont_SystemFontPath();
    std::string error;
    return !system.empty() && genFont_Rasterize(system, size, ranges, 8, out, &error);
}

// A font of the demo: rasterised from the system font, or the procedural
// test font where none is installed, recoloured.
genFontSpec TextFont(int size, const std::vector<uint8_t>& shades, int shadow,
                     const std::vector<std::pair<uint16_t, uint16_t>>& ranges = kText, Edge edge = Edge::Shadow)
{
    genFontSpec raw;
    if (!Rasterised(size, ranges, &raw))
        raw = genFont_TestFont(8, size);
    return Recolour(raw, shades, shadow, shadow >= 0 ? edge : Edge::None);
}

// The same font with 5-6-5 pixels (key 0) through the designed palette.
genFontSpec Deep(const genFontSpec& font)
{
    genFontSpec out = font;
    const std::array<uint8_t, 768>& p = genDemo_Palette();
    const genBitmapFrame& src = font.strip.frames[0];
    genBitmapFrame dst;
    dst.width = src.width;
    dst.height = src.height;
    for (uint8_t i : src.pixels) {
        uint16_t v = 0;
        if (i) {
            v = (uint16_t)((p[3 * i] >> 3) << 11 | (p[3 * i + 1] >> 2) << 5 | (p[3 * i + 2] >> 3));
            if (!v)
                v = 1 << 5; // never the key
        }
        dst.pixels.push_back((uint8_t)v);
        dst.pixels.push_back((uint8_t)(v >> 8));
    }
    out.strip.format = stdColor_cfRGB565;
    out.strip.flags = 1;
    out.strip.encoding = 0;
    out.strip.palette.clear();
    out.strip.transparentColor = 0;
    out.strip.frames = {dst};
    return out;
}

// The HUD's digits: 5 x 7 pixel figures in an 8-row cell, so that the health
// figures (drawn 8 rows above the shield figures, without a key) never cover
// them. Characters '0'..':'.
const char* const kDigitRows[11][7] = {
    {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}, {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."},
    {".###.", "#...#", "....#", "..##.", ".#...", "#....", "#####"}, {"####.", "....#", "....#", ".###.", "....#", "....#", "####."},
    {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}, {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."},
    {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}, {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."},
    {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}, {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."},
    {".....", "..#..", "..#..", ".....", "..#..", "..#..", "....."},
};

} // namespace

// The HUD draws its figures without a key into a panel that goes onto the
// screen with key 0: a cell of 0 would let the figure drawn before show
// through, so every cell is near-black.
genFontSpec genDemo_DigitFont(uint8_t ink, uint8_t edge)
{
    genFontSpec spec;
    spec.extraSpacing = 0;
    spec.spaceWidth = 6;
    spec.defaultChar = '0';
    genFontRange range{'0', ':', {}};
    genBitmapFrame f;
    f.width = 11 * 6;
    f.height = 8;
    f.pixels.assign((size_t)f.width * f.height, GENDEMO_NEAR_BLACK);
    for (int d = 0; d < 11; d++) {
        range.glyphs.push_back({d * 6, 6});
        for (int y = 0; y < 7; y++)
            for (int x = 0; x < 5; x++)
                if (kDigitRows[d][y][x] == '#')
                    f.pixels[(size_t)y * f.width + d * 6 + x] = (x == 0 || y == 0) ? edge : ink;
    }
    spec.ranges = {range};
    spec.strip.encoding = 1;
    spec.strip.flags = 1 | 2;
    spec.strip.palette = genDemo_PaletteBytes();
    spec.strip.frames = {f};
    return spec;
}

namespace {

// The menu fonts in qxGUI_aFontNames's order: small, medium and large trios
// (normal, hovered, pressed), the field-log trio and its title. Faces of a
// trio share their size; the hovered face is brighter, the pressed orange.
struct MenuFace {
    int size;
    int look; // 0 normal, 1 hovered, 2 pressed
};
const MenuFace kMenuFaces[12] = {{11, 0}, {11, 1}, {14, 0}, {14, 1}, {14, 2}, {22, 0},
                                 {22, 1}, {22, 2}, {12, 0}, {12, 1}, {12, 2}, {15, 0}};

std::vector<uint8_t> MenuShades(int look)
{
    switch (look) {
    case 1: return Shades(R::Gold, 0.45f, 1.0f);
    case 2: return Shades(R::Fire, 0.3f, 0.7f);
    default: return Shades(R::Gold, 0.2f, 0.72f);
    }
}

// ---- Menu pictures ------------------------------------------------------------

genBitmapSpec Keyed(std::vector<genBitmapFrame> frames, int x = 0, int y = 0)
{
    genBitmapSpec s;
    s.encoding = 1;
    s.flags = 1 | 2;
    s.palette = genDemo_PaletteBytes();
    s.transparentColor = 0;
    s.xPos = x;
    s.yPos = y;
    s.frames = std::move(frames);
    return s;
}

genBitmapSpec Opaque(const Canvas& c)
{
    genBitmapSpec s;
    s.encoding = 1;
    s.flags = 2;
    s.palette = genDemo_PaletteBytes();
    s.frames = {c.f};
    return s;
}

const Glyphs& TitleGlyphs()
{
    static const Glyphs g{TextFont(64, Shades(R::Gold, 0.25f, 1.0f, 12), GENDEMO_SHADOW, {{32, 126}})};
    return g;
}

const Glyphs& HeadingGlyphs()
{
    static const Glyphs g{TextFont(18, Shades(R::Gold, 0.3f, 0.9f), GENDEMO_SHADOW, {{32, 126}})};
    return g;
}

// A dark backdrop: a vertical gradient over faint stone blocks, framed by a
// thin gold line.
Canvas Backdrop(R tint, uint32_t seed)
{
    Canvas c(640, 480);
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) {
            const float shade = 0.34f - 0.26f * (float)y / 479.0f;
            const int bx = (x + ((y / 24) % 2) * 24) % 48, by = y % 24;
            const float block = (bx == 0 || by == 0) ? -0.08f : 0.05f * genDemo_Hash((x + ((y / 24) % 2) * 24) / 48, y / 24, seed);
            const float grain = 0.025f * genDemo_Noise(x, y, 640, 20, seed + 3);
            c.Put(x, y, genDemo_Shade(tint, shade + block + grain));
        }
    const int outer = GENDEMO_FRAME_INSET - 2, inner = GENDEMO_FRAME_INSET;
    c.Outline(outer, outer, 640 - 2 * outer, 480 - 2 * outer, genDemo_Shade(R::Gold, 0.35f));
    c.Outline(inner, inner, 640 - 2 * inner, 480 - 2 * inner, genDemo_Shade(R::Gold, 0.15f));
    return c;
}

// A darker panel for lists and text inside a backdrop.
void Panel(Canvas* c, int x, int y, int w, int h)
{
    for (int yy = y; yy < y + h; yy++)
        for (int xx = x; xx < x + w; xx++)
            c->Put(xx, yy, genDemo_Shade(R::Blue, 0.06f + 0.03f * genDemo_Hash(xx / 4, yy / 4, 5)));
    c->Outline(x, y, w, h, genDemo_Shade(R::Gold, 0.3f));
}

Canvas MainBackdrop(bool title)
{
    Canvas c = Backdrop(R::Blue, 101);
    const Glyphs& t = TitleGlyphs();
    t.DrawCentred(&c, 320, title ? 120 : 40, "VARKHOLLOW");
    if (!title)
        HeadingGlyphs().DrawCentred(&c, 320, 40 + t.Height() + 2, "The Hollow Gate");
    return c;
}

Canvas ScreenBackdrop(int index)
{
    const std::string name = qxGUI_aBitmapNames[index];
    if (name == "bkMain.bm")
        return MainBackdrop(false);
    if (name == "bkLoading.bm") {
        // The level loading screen: a picture of the gate on the left, the
        // title, bar and text on the right.
        Canvas c = Backdrop(R::Stone, 103);
        Panel(&c, 30, 50, 250, 380);
        for (int y = 60; y < 420; y++)
            for (int x = 40; x < 270; x++) {
                const float dx = (float)(x - 155) / 80.0f, dy = (float)(y - 250) / 120.0f;
                const bool arch = dx * dx + dy * dy < 1.0f && y < 330;
                const bool gate = std::fabs((float)(x - 155)) < 80.0f && y >= 250 && y < 380;
                c.Put(x, y, arch || gate ? genDemo_Shade(R::Fire, 0.15f + 0.5f * (float)(y - 130) / 250.0f)
                                         : genDemo_Shade(R::Stone, 0.1f + 0.12f * genDemo_Hash(x / 16, y / 8, 7)));
            }
        Panel(&c, 300, 190, 310, 270);
        return c;
    }
    const std::map<std::string, std::pair<R, const char*>> kScreens = {
        {"bkSingle.bm", {R::Blue, ""}},      {"bkMulti.bm", {R::Metal, ""}},   {"bkSetup.bm", {R::Metal, ""}},
        {"bkEsc.bm", {R::Stone, ""}},        {"bkFieldLog.bm", {R::Wood, ""}}, {"bkForce.bm", {R::Blue, ""}},
        {"bkTally.bm", {R::Blue, ""}},       {"bkBuildMulti.bm", {R::Metal, ""}}, {"bkBuildLoad.bm", {R::Stone, ""}},
    };
    const auto it = kScreens.find(name);
    Canvas c = Backdrop(it == kScreens.end() ? R::Blue : it->second.first, 100 + (uint32_t)index);
    if (name == "bkFieldLog.bm") {
        // The map view's black window, which the objectives' title and goal
        // list share (their texts are drawn with black behind them).
        c.Fill(40, 40, 520, 320, GENDEMO_BLACK);
        c.Outline(37, 37, 526, 326, genDemo_Shade(R::Gold, 0.5f));
    }
    if (name == "bkForce.bm") {
        // The star line's text is drawn with black behind it.
        c.Fill(150, 388, 340, 34, GENDEMO_BLACK);
        c.Outline(148, 386, 344, 38, genDemo_Shade(R::Gold, 0.4f));
    }
    return c;
}

// The dialog frame, stored where it is drawn.
genBitmapSpec Dialog()
{
    Canvas c(GENUI_DIALOG_W, GENUI_DIALOG_H);
    c.Bevel(0, 0, GENUI_DIALOG_W, GENUI_DIALOG_H, genDemo_Shade(R::Gold, 0.6f), genDemo_Shade(R::Gold, 0.15f),
            genDemo_Shade(R::Blue, 0.12f), 3);
    const int inset = GENDEMO_DIALOG_INSET;
    c.Outline(inset, inset, GENUI_DIALOG_W - 2 * inset, GENUI_DIALOG_H - 2 * inset, genDemo_Shade(R::Blue, 0.35f));
    return Keyed({c.f}, GENUI_DIALOG_X, GENUI_DIALOG_Y);
}

// Three faces of a button: normal, hovered, pressed.
struct Face {
    uint8_t light, dark, fill, ink;
};
Face ButtonFace(int face)
{
    switch (face) {
    case 1: return {genDemo_Shade(R::Gold, 0.9f), genDemo_Shade(R::Blue, 0.1f), genDemo_Shade(R::Blue, 0.5f), GENDEMO_TEXT_WHITE};
    case 2: return {genDemo_Shade(R::Blue, 0.1f), genDemo_Shade(R::Gold, 0.9f), genDemo_Shade(R::Blue, 0.25f), genDemo_Shade(R::Fire, 0.6f)};
    default: return {genDemo_Shade(R::Gold, 0.55f), genDemo_Shade(R::Blue, 0.05f), genDemo_Shade(R::Blue, 0.3f), genDemo_Shade(R::Gold, 0.75f)};
    }
}

// An icon as rows of '#' (ink) drawn centred on a w x h button.
typedef std::vector<std::string> Icon;

genBitmapFrame IconButton(int w, int h, int face, const Icon& icon)
{
    const Face f = ButtonFace(face);
    Canvas c(w, h);
    c.Bevel(0, 0, w, h, f.light, f.dark, f.fill);
    c.Put(0, 0, 0);
    c.Put(w - 1, 0, 0);
    c.Put(0, h - 1, 0);
    c.Put(w - 1, h - 1, 0);
    const int ih = (int)icon.size(), iw = ih ? (int)icon[0].size() : 0;
    const int x0 = (w - iw) / 2 + (face == 2 ? 1 : 0), y0 = (h - ih) / 2 + (face == 2 ? 1 : 0);
    for (int y = 0; y < ih; y++)
        for (int x = 0; x < iw; x++)
            if (icon[y][x] == '#')
                c.Put(x0 + x, y0 + y, f.ink);
    return c.f;
}

genBitmapSpec IconButtons(int w, int h, const Icon& icon, int x, int y)
{
    return Keyed({IconButton(w, h, 0, icon), IconButton(w, h, 1, icon), IconButton(w, h, 2, icon)}, x, y);
}

Icon Mirror(Icon icon)
{
    for (std::string& row : icon)
        std::reverse(row.begin(), row.end());
    return icon;
}

Icon Flip(Icon icon)
{
    std::reverse(icon.begin(), icon.end());
    return icon;
}

Icon Turn(const Icon& icon) // a quarter turn clockwise
{
    const int h = (int)icon.size(), w = (int)icon[0].size();
    Icon out(w, std::string(h, '.'));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            out[x][h - 1 - y] = icon[y][x];
    return out;
}

const Icon kArrowLeft = {"....#......", "...##......", "..###......", ".##########", "###########",
                         ".##########", "..###......", "...##......", "....#......"};
const Icon kRotateLeft = {"...######..", "..#......#.", ".#........#", "###.......#", ".#........#",
                          "..........#", ".........#.", "..#######..", "..........."};
const Icon kPlus = {"....##....", "....##....", "....##....", "##########", "##########",
                    "....##....", "....##....", "....##....", "....##...."};
const Icon kMinus = {"..........", "..........", "..........", "##########", "##########",
                     "..........", "..........", "..........", ".........."};
const Icon kSpin = {"..#####..", ".#.....#.", "#.......#", "#...#...#", "#..###..#", "#...#...#",
                    "#.......#", ".#.....##", "..#####.#"};
const Icon kReset = {"#.......#", ".#.....#.", "..#...#..", "...#.#...", "....#....", "...#.#...",
                     "..#...#..", ".#.....#.", "#.......#"};
const Icon kOk = {"..........#", ".........##", "........##.", "#......##..", "##....##...",
                  ".##..##....", "..####.....", "...##......"};
// Translation arrows: an outlined arrow, so they read apart from the turns.
const Icon kMoveLeft = {"....#......", "...#.......", "..#........", ".#.########", "#.........#",
                        ".#.########", "..#........", "...#.......", "....#......"};

// The map screen's twelve view buttons in a row under its view, then OK at
// the bottom right (where the objectives screen shows it too).
const int kMapButtonY = 396, kMapButtonW = 36, kMapButtonH = 36;
int MapButtonX(int slot) { return 40 + slot * 40; }

genBitmapSpec FlButton(int index)
{
    const std::string name = qxGUI_aBitmapNames[index];
    if (name == "flOk.bm")
        return IconButtons(72, 40, kOk, 548, 420);
    const std::map<std::string, std::pair<int, Icon>> kMap = {
        {"flRotLef.bm", {0, kRotateLeft}},       {"flRotRig.bm", {1, Mirror(kRotateLeft)}},
        {"flRotUp.bm", {2, Turn(kRotateLeft)}},  {"flRotDow.bm", {3, Flip(Turn(kRotateLeft))}},
        {"flPlus.bm", {4, kPlus}},               {"flMinus.bm", {5, kMinus}},
        {"flTransLeft.bm", {6, kMoveLeft}},      {"flTransRight.bm", {7, Mirror(kMoveLeft)}},
        {"flTransUp.bm", {8, Turn(Mirror(kMoveLeft))}}, {"flTransDown.bm", {9, Turn(kMoveLeft)}},
        {"flSpin.bm", {10, kSpin}},              {"flReset.bm", {11, kReset}},
    };
    const auto it = kMap.find(name);
    const int slot = it == kMap.end() ? 0 : it->second.first;
    return IconButtons(kMapButtonW, kMapButtonH, it == kMap.end() ? kPlus : it->second.second, MapButtonX(slot),
                       kMapButtonY);
}

// A check box: an empty sunken box, and the same with a green tick.
genBitmapSpec CheckBox(int size)
{
    std::vector<genBitmapFrame> frames;
    for (int checked = 0; checked < 2; checked++) {
        Canvas c(size, size);
        c.Bevel(0, 0, size, size, genDemo_Shade(R::Blue, 0.05f), genDemo_Shade(R::Gold, 0.6f),
                genDemo_Shade(R::Blue, 0.12f));
        if (checked)
            for (int i = 0; i < size - 6; i++) {
                // A tick: down from the left third, then up to the top right.
                const int x = 3 + i;
                const int y = i < (size - 6) / 3 ? size / 2 + i : size / 2 + (size - 6) / 3 - (i - (size - 6) / 3);
                for (int t = 0; t < 2 + size / 10; t++)
                    c.Put(x, y + t - 1, GENDEMO_CHECK_GREEN);
            }
        frames.push_back(c.f);
    }
    return Keyed(frames);
}

genBitmapSpec Arrow(bool up, int size)
{
    Icon icon = {"....#....", "...###...", "..#####..", ".#######.", "#########"};
    if (!up)
        icon = Flip(icon);
    return Keyed({IconButton(size, size, 0, icon), IconButton(size, size, 1, icon), IconButton(size, size, 2, icon)});
}

genBitmapSpec SideArrow(bool right, int size)
{
    const Icon icon = {"....#", "...##", "..###", ".####", "#####", ".####", "..###", "...##", "....#"};
    const Icon shown = right ? Mirror(icon) : icon;
    return Keyed({IconButton(size, size, 0, shown), IconButton(size, size, 1, shown), IconButton(size, size, 2, shown)});
}

genBitmapSpec SliderTrack(int width, int height)
{
    std::vector<genBitmapFrame> frames;
    for (int lit = 0; lit < 2; lit++) {
        Canvas c(width, height);
        const int y = height / 2 - 3;
        c.Bevel(2, y, width - 4, 6, genDemo_Shade(R::Blue, 0.05f), genDemo_Shade(R::Gold, lit ? 0.8f : 0.5f),
                genDemo_Shade(R::Blue, lit ? 0.25f : 0.15f), 1);
        for (int x = 2; x < width - 2; x += (width - 4) / 10)
            c.Fill(x, y + 8, 1, 4, genDemo_Shade(R::Gold, 0.4f));
        frames.push_back(c.f);
    }
    return Keyed(frames);
}

genBitmapSpec SliderThumb(int width, int height)
{
    std::vector<genBitmapFrame> frames;
    for (int lit = 0; lit < 2; lit++) {
        const Face f = ButtonFace(lit);
        Canvas c(width, height);
        c.Bevel(0, 0, width, height, f.light, f.dark, lit ? genDemo_Shade(R::Gold, 0.6f) : genDemo_Shade(R::Gold, 0.35f));
        c.Fill(width / 2 - 1, 4, 2, height - 8, f.dark);
        frames.push_back(c.f);
    }
    return Keyed(frames);
}

genBitmapSpec MenuPicture(int index)
{
    const std::string name = qxGUI_aBitmapNames[index];
    if (name == "bkDialog.bm")
        return Dialog();
    if (name.rfind("bk", 0) == 0)
        return Opaque(ScreenBackdrop(index));
    if (name == "up15.bm" || name == "down15.bm")
        return Arrow(name == "up15.bm", 15);
    if (name == "check.bm" || name == "objectivescheck.bm")
        return CheckBox(name == "check.bm" ? 16 : 20);
    if (name == "sliderThumb.bm")
        return SliderThumb(12, 24);
    if (name == "sliderBack.bm")
        return SliderTrack(320, 30);
    if (name == "sliderBack200.bm")
        return SliderTrack(200, 30);
    if (name == "arrowLeft.bm" || name == "arrowRight.bm")
        return SideArrow(name == "arrowRight.bm", 24);
    return FlButton(index);
}

// A power's icon (24 x 24: the screen's rows are 30 apart): a disc in the
// power's colour with its initial; frames unavailable, available, hovered
// and chosen.
genBitmapSpec PowerIcon(int i)
{
    static const R kTints[] = {R::Teal, R::Gold, R::Sky, R::Red, R::Metal, R::Fire, R::Sky, R::Cloth, R::Foliage,
                               R::Teal, R::Gold, R::Blue, R::Metal, R::Blue, R::Red, R::Grey, R::Teal, R::Fire};
    const std::string name = genUi_aPowerNames[i];
    const char initial = name.size() > 2 ? name[2] : '?';
    static const Glyphs letters{TextFont(13, Shades(R::Grey, 0.7f, 1.0f), GENDEMO_SHADOW, {{32, 126}})};
    std::vector<genBitmapFrame> frames;
    for (int face = 0; face < 4; face++) {
        Canvas c(24, 24);
        const float bright = face == 0 ? 0.2f : face == 1 ? 0.5f : 0.75f;
        for (int y = 0; y < 24; y++)
            for (int x = 0; x < 24; x++) {
                const float dx = (float)x - 11.5f, dy = (float)y - 11.5f, r = std::sqrt(dx * dx + dy * dy);
                if (r < 10.5f)
                    c.Put(x, y, genDemo_Shade(kTints[i % 18], bright - r / 40.0f));
                else if (r < 12.0f)
                    c.Put(x, y, face == 3 ? (uint8_t)GENDEMO_TEXT_WHITE : genDemo_Shade(R::Gold, face == 0 ? 0.2f : 0.6f));
            }
        letters.DrawCentred(&c, 12, 12 - letters.Height() / 2, std::string(1, initial));
        frames.push_back(c.f);
    }
    return Keyed(frames);
}

// The star counts beside each power: frame n shows n stars (0..4), frames
// 5..9 the same in gold.
genBitmapSpec Stars()
{
    std::vector<genBitmapFrame> frames;
    for (int gold = 0; gold < 2; gold++)
        for (int n = 0; n < 5; n++) {
            Canvas c(16, 16);
            for (int s = 0; s < n; s++)
                for (int y = 0; y < 3; y++)
                    for (int x = 0; x < 3; x++)
                        c.Put(2 + (s % 2) * 6 + x + (y == 1 ? 0 : 0), 2 + (s / 2) * 6 + y,
                              gold ? genDemo_Shade(R::Gold, 0.95f) : (uint8_t)GENDEMO_TEXT_GREY);
            frames.push_back(c.f);
        }
    return Keyed(frames);
}

genBitmapFrame Star(int size)
{
    Canvas c(size, size);
    const float cx = (size - 1) / 2.0f;
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            const float dx = x - cx, dy = y - cx, r = std::sqrt(dx * dx + dy * dy);
            const float edge = cx * (0.5f + 0.5f * std::cos(5 * std::atan2(dy, dx) + 1.5707963f));
            if (r <= edge)
                c.Put(x, y, genDemo_Shade(R::Gold, 1.0f - r / (cx * 1.6f)));
        }
    return c.f;
}

// ---- HUD --------------------------------------------------------------------

// A status panel (160 x 64): a bevelled metal plate with recessed near-black
// windows where the figures are drawn (the figures' cells are near-black too)
// and grooves for the bars.
genBitmapFrame StatusPanel(bool left)
{
    Canvas c(160, 64);
    c.Bevel(0, 0, 160, 64, genDemo_Shade(R::Metal, 0.7f), genDemo_PanelEdge(), genDemo_Shade(R::Metal, 0.3f));
    for (int y = 3; y < 61; y += 4)
        c.Fill(3, y, 154, 1, genDemo_Shade(R::Metal, 0.26f));
    auto window = [&](int x, int y, int w, int h) {
        c.Bevel(x - 2, y - 2, w + 4, h + 4, genDemo_Shade(R::Metal, 0.1f), genDemo_Shade(R::Metal, 0.7f),
                GENDEMO_NEAR_BLACK, 1);
    };
    if (left) {
        window(11, 33, 32, 19);  // health figures at (13, 35), shield figures at (23, 43)
        window(62, 36, 90, 8);   // health bar
        window(62, 48, 90, 8);   // shield bar
        c.Put(6, 38, genDemo_Shade(R::Red, 0.8f));   // a red mark for health
        c.Put(6, 47, genDemo_Shade(R::Teal, 0.8f));  // a teal mark for shields
        c.Fill(5, 37, 3, 3, genDemo_Shade(R::Red, 0.8f));
        c.Fill(5, 46, 3, 3, genDemo_Shade(R::Teal, 0.8f));
    } else {
        window(11, 17, 22, 10);  // ammunition figures at (13, 19)
        window(62, 8, 90, 8);    // battery bar
        window(62, 22, 90, 8);   // power bar
        window(140, 46, 10, 10); // field light
    }
    return c.f;
}

// Frame i of n: a bar lit from the left by (n - 1 - i) / (n - 1), on black.
std::vector<genBitmapFrame> Bars(int n, int width, int height, R ramp)
{
    std::vector<genBitmapFrame> frames;
    for (int i = 0; i < n; i++) {
        Canvas c(width, height, GENDEMO_NEAR_BLACK);
        const int filled = n > 1 ? width * (n - 1 - i) / (n - 1) : width;
        for (int y = 0; y < height; y++)
            for (int x = 0; x < filled; x++)
                c.Put(x, y, genDemo_Shade(ramp, (y == 0 || y == height - 1) ? 0.45f : 0.75f + 0.2f * (float)x / (float)width));
        frames.push_back(c.f);
    }
    return frames;
}

genBitmapFrame Lamp(bool on)
{
    Canvas c(10, 10, GENDEMO_NEAR_BLACK);
    for (int y = 1; y < 9; y++)
        for (int x = 1; x < 9; x++) {
            const float dx = x - 4.5f, dy = y - 4.5f;
            if (dx * dx + dy * dy < 14)
                c.Put(x, y, on ? genDemo_Shade(R::Gold, 1.0f - (dx * dx + dy * dy) / 30.0f) : genDemo_Shade(R::Metal, 0.2f));
        }
    return c.f;
}

// The frames as an 8-bit picture (key 0) and a 5-6-5 one (key magenta).
bool WritePair(const std::string& path8, const std::string& path16, const std::vector<genBitmapFrame>& frames, int x,
               int y)
{
    return genBitmap_WriteBothDepths(path8, path16, frames, x, y, genDemo_PaletteBytes());
}

bool WriteBoth(const std::string& folder, const std::string& name, const std::vector<genBitmapFrame>& frames, int x,
               int y)
{
    return WritePair(folder + "/ui/bm/" + name + ".bm", folder + "/ui/bm/" + name + "16.bm", frames, x, y);
}

bool WriteHud(const std::string& folder)
{
    bool ok = WriteBoth(folder, "statusLeft", {StatusPanel(true)}, 0, 0);
    ok &= WriteBoth(folder, "statusRight", {StatusPanel(false)}, 0, 0);
    ok &= WriteBoth(folder, "stHealth", Bars(8, 90, 8, R::Red), 62, 36);
    ok &= WriteBoth(folder, "stShield", Bars(8, 90, 8, R::Teal), 62, 48);
    ok &= WriteBoth(folder, "stBat", Bars(8, 90, 8, R::Gold), 62, 8);
    ok &= WriteBoth(folder, "stFrc", Bars(8, 90, 8, R::Blue), 62, 22);
    ok &= WriteBoth(folder, "stFrcSuper", Bars(1, 90, 8, R::Fire), 62, 22);
    ok &= WriteBoth(folder, "stFieldLite", {Lamp(false), Lamp(true)}, 140, 46);
    return ok;
}

// The inventory's pictures: the carousel bracket, the power bracket's three
// sizes, the item icons, the sight and the frame overlay's corners. The items
// writer (genItems.cpp) writes stand-ins first; these replace them.
genBitmapFrame Bracket(int width, int height, uint8_t colour)
{
    Canvas c(width, height);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            const bool bar = x < 2 || x >= width - 2;
            const bool hook = (y < 2 || y >= height - 2) && (x < 7 || x >= width - 7);
            if (bar || hook)
                c.Put(x, y, colour);
        }
    return c.f;
}

genBitmapFrame ItemIcon(R ramp, const Icon& icon)
{
    Canvas c(24, 24);
    c.Bevel(0, 0, 24, 24, genDemo_Shade(ramp, 0.8f), genDemo_Shade(ramp, 0.15f), genDemo_Shade(ramp, 0.35f));
    const int ih = (int)icon.size(), iw = (int)icon[0].size();
    for (int y = 0; y < ih; y++)
        for (int x = 0; x < iw; x++)
            if (icon[y][x] == '#')
                c.Put((24 - iw) / 2 + x, (24 - ih) / 2 + y, GENDEMO_TEXT_WHITE);
    return c.f;
}

genBitmapFrame Sight()
{
    Canvas c(64, 64);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            const float dx = x - 31.5f, dy = y - 31.5f, r = std::sqrt(dx * dx + dy * dy);
            if ((r > 22.0f && r < 24.0f) || ((x == 31 || x == 32) && (y < 20 || y > 43)) ||
                ((y == 31 || y == 32) && (x < 20 || x > 43)))
                c.Put(x, y, GENDEMO_CROSSHAIR);
        }
    return c.f;
}

genBitmapFrame Corner()
{
    Canvas c(40, 40);
    c.Fill(0, 0, 40, 4, genDemo_Shade(R::Metal, 0.6f));
    c.Fill(0, 0, 4, 40, genDemo_Shade(R::Metal, 0.6f));
    c.Fill(4, 4, 20, 2, genDemo_Shade(R::Metal, 0.3f));
    c.Fill(4, 4, 2, 20, genDemo_Shade(R::Metal, 0.3f));
    return c.f;
}

bool WriteInventory(const std::string& folder)
{
    auto both = [&](const std::string& stem, const std::vector<genBitmapFrame>& frames) {
        return WritePair(folder + "/ui/bm/" + stem + "8.bm", folder + "/ui/bm/" + stem + "16.bm", frames, 0, 0);
    };
    bool ok = both("icBrack", {Bracket(48, 40, genDemo_Shade(R::Gold, 0.9f)), Bracket(48, 40, genDemo_Shade(R::Gold, 0.5f))});
    ok &= both("forceBrack", {Bracket(40, 40, genDemo_Shade(R::Blue, 0.7f)), Bracket(40, 40, genDemo_Shade(R::Blue, 0.85f)),
                              Bracket(40, 40, genDemo_Shade(R::Blue, 1.0f))});
    ok &= both("IcDefau", {ItemIcon(R::Grey, {"..##..", ".#..#.", "....#.", "...#..", "......", "...#.."})});
    ok &= both("icfield", {ItemIcon(R::Gold, {"..###..", ".#####.", ".#####.", "..###..", "...#...", "..###.."})});
    ok &= both("icmedki", {ItemIcon(R::Red, {"..##..", "..##..", "######", "######", "..##..", "..##.."})});
    ok &= both("icspeed", {ItemIcon(R::Teal, {"#..#..", ".#..#.", "..#..#", "..#..#", ".#..#.", "#..#.."})});
    ok &= both("00SiteA", {Sight()});
    for (const char* corner : {"HudA", "HudB", "HudC", "HudD"})
        ok &= both(corner, {Corner()});
    return ok;
}

// ---- Writers ----------------------------------------------------------------

bool WriteMenuFonts(const std::string& folder)
{
    bool ok = true;
    for (int i = 0; i < 12; i++)
        ok &= genFont_Write(folder + "/resource/ui/sft/" + qxGUI_aFontNames[i], genDemo_MenuFont(i));
    return ok;
}

bool WriteFonts(const std::string& folder)
{
    bool ok = WriteMenuFonts(folder);
    const genFontSpec message = genDemo_MessageFont(false);
    const genFontSpec messageSmall = genDemo_MessageFont(true);
    ok &= genFont_Write(folder + "/ui/sft/msgFont.sft", message);
    ok &= genFont_Write(folder + "/ui/sft/msgFont16.sft", Deep(message));
    ok &= genFont_Write(folder + "/ui/sft/msgFonts.sft", messageSmall);
    ok &= genFont_Write(folder + "/ui/sft/msgFont16s.sft", Deep(messageSmall));
    // Subtitles are drawn over black in the video's own palette, whose high
    // entries are its bright ones.
    ok &= genFont_Write(folder + "/ui/sft/subtitlefont.sft", TextFont(16, Entries(232, 255), -1, {{32, 126}}));
    // The credits draw in their own palette: entries 224..254 are the text
    // ramp the fade table knows (255 is black there).
    ok &= genFont_Write(folder + "/ui/sft/creditlarge.sft", TextFont(24, Entries(232, 254), -1, {{32, 126}}));
    ok &= genFont_Write(folder + "/ui/sft/creditsmall.sft", TextFont(14, Entries(232, 254), -1, {{32, 126}}));
    // The HUD's figures: health red, shields and ammunition teal, their
    // "super" faces gold.
    const struct {
        const char* name;
        R ramp;
    } kDigits[] = {{"HelthNum", R::Red}, {"ArmorNum", R::Teal}, {"ArmorNumsSuper", R::Gold},
                   {"AmoNums", R::Teal}, {"AmoNumsSuper", R::Gold}};
    for (const auto& d : kDigits) {
        const genFontSpec digits = genDemo_DigitFont(genDemo_Shade(d.ramp, 0.8f), genDemo_Shade(d.ramp, 1.0f));
        ok &= genFont_Write(folder + "/ui/sft/" + d.name + ".sft", digits);
        ok &= genFont_Write(folder + "/ui/sft/" + d.name + "16.sft", Deep(digits));
    }
    return ok;
}

bool WritePictures(const std::string& folder)
{
    const std::string bm = folder + "/resource/ui/bm/";
    bool ok = true;
    for (int i = 0; i < 35; i++)
        ok &= genBitmap_Write(bm + qxGUI_aBitmapNames[i], MenuPicture(i));
    for (int i = 0; i < 19; i++)
        ok &= genBitmap_Write(bm + genUi_aPowerNames[i],
                              std::string(genUi_aPowerNames[i]) == "foStars.bm" ? Stars() : PowerIcon(i));
    ok &= genBitmap_Write(bm + "oneStar.bm", Keyed({Star(16)}));
    ok &= genBitmap_Write(folder + "/ui/bm/oneStar.bm", Keyed({Star(24)}));
    return ok;
}

bool WriteDemo(const std::string& folder)
{
    return WriteFonts(folder) && WritePictures(folder) && WriteHud(folder) && WriteInventory(folder);
}
GEN_DEMO("demo look", 54, WriteDemo);

} // namespace

bool genDemo_WriteMenuLook(const std::string& folder) { return WriteMenuFonts(folder) && WritePictures(folder); }

uint8_t genDemo_PanelEdge() { return genDemo_Shade(genDemoRamp::Metal, 0.1f); }

genFontSpec genDemo_MenuFont(int index)
{
    const MenuFace& face = kMenuFaces[index < 0 || index >= 12 ? 0 : index];
    return TextFont(face.size, MenuShades(face.look), GENDEMO_SHADOW);
}

// The message lines and the score lists are drawn over the 3-D view, whose
// sky is as pale as their gold: each glyph is outlined all round.
genFontSpec genDemo_MessageFont(bool small)
{
    const std::vector<uint8_t> gold = Shades(R::Gold, 0.5f, 1.0f);
    return small ? TextFont(9, gold, GENDEMO_SHADOW, {{32, 126}}, Edge::Outline)
                 : TextFont(12, gold, GENDEMO_SHADOW, kText, Edge::Outline);
}
