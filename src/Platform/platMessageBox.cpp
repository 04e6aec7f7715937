// The stand-in's own message box (see platMessageBox.h).
#include "Platform/platMessageBox.h"

#include "Platform/platDisplayFont.h"
#include "Platform/platSystem.h"
#include "Platform/platWindow.h"

#include <SDL.h>
#include <algorithm>
#include <cstring>

namespace {

// Horizontal advance of one character in font pixels; times the scale it gives screen pixels.
constexpr int kGlyphColumns = 6; // 5 of the glyph and one of space
constexpr int kLineRows = 11;    // 7 of the glyph, 2 of tails and 2 of space
// Lines never grow past this many characters, however wide the screen.
constexpr int kMaxLineChars = 72;
// The button's width in characters, which is also the least text width allowed.
constexpr int kButtonChars = 8;
constexpr char kButtonText[] = "OK";

int Margin(int scale) { return 8 * scale; }
int BarHeight(int scale) { return 4 * scale; }

// Words of one paragraph onto lines of at most `width` characters.
void WrapParagraph(const std::string& paragraph, size_t width, std::vector<std::string>* lines)
{
    // Fills a line greedily and pushes it when the next word would not fit; a word wider than
    // width is cut into pieces of exactly width, and the last piece starts the next line. Example
    // with width 5 and "abcdefghij k": "abcde" is pushed, "fghij" becomes the line, then "k" does
    // not fit after it and starts a new one.
    std::string line;
    size_t at = 0;
    while (at < paragraph.size()) {
        while (at < paragraph.size() && paragraph[at] == ' ')
            at++;
        size_t end = paragraph.find(' ', at);
        std::string word = paragraph.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? paragraph.size() : end;
        // Only trailing spaces leave an empty word, so the loop ends there.
        if (word.empty())
            break;
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines->push_back(line);
            line.clear();
        }
        while (word.size() > width) {
            if (!line.empty()) {
                lines->push_back(line);
                line.clear();
            }
            lines->push_back(word.substr(0, width));
            word.erase(0, width);
        }
        line += (line.empty() ? "" : " ") + word;
    }
    // The last line is always pushed, so an empty paragraph still yields one empty line and blank
    // lines in the text stay as gaps.
    lines->push_back(line);
}

// Splits at '\n' into paragraphs, drops '\r' anywhere and wraps each one; trailing newlines are
// removed first so they add no empty lines. A null text gives one empty line.
std::vector<std::string> Wrap(const char* text, size_t width)
{
    std::vector<std::string> lines;
    std::string all = text ? text : "";
    while (!all.empty() && (all.back() == '\n' || all.back() == '\r'))
        all.pop_back();
    size_t start = 0;
    for (;;) {
        const size_t end = all.find('\n', start);
        std::string paragraph = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
        paragraph.erase(std::remove(paragraph.begin(), paragraph.end(), '\r'), paragraph.end());
        WrapParagraph(paragraph, width, &lines);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

uint32_t BarColour(unsigned type)
{
    // Only the icon bits of type choose the colour; any other value, no icon included, gives grey.
    switch (type & 0xF0) {
    case MB_ICONERROR: return 0xFFB02828u;
    case MB_ICONWARNING: return 0xFFC89020u;
    case MB_ICONINFORMATION: return 0xFF3060B0u;
    default: return 0xFF808080u;
    }
}

// A view of width x height packed ARGB pixels that it does not own; every Fill is clipped to it,
// so shapes partly outside are cut instead of written out of range.
struct Canvas {
    uint32_t* pixels;
    int width, height;
    void Fill(int x, int y, int w, int h, uint32_t colour)
    {
        for (int row = std::max(y, 0); row < std::min(y + h, height); row++)
            for (int col = std::max(x, 0); col < std::min(x + w, width); col++)
                pixels[(size_t)row * width + col] = colour;
    }
    // Draws each glyph's 5 columns as scale x scale squares, with bit 0x10 of a row as the
    // leftmost; characters advance kGlyphColumns * scale pixels.
    void Text(int x, int y, const std::string& text, int scale, uint32_t colour)
    {
        for (size_t i = 0; i < text.size(); i++) {
            uint8_t rows[PLATDISPLAYFONT_CASED_ROWS];
            platDisplayFont_CasedGlyph(text[i], rows);
            const int left = x + (int)i * kGlyphColumns * scale;
            for (int row = 0; row < PLATDISPLAYFONT_CASED_ROWS; row++)
                for (int col = 0; col < 5; col++)
                    if (rows[row] & (0x10 >> col))
                        Fill(left + col * scale, y + row * scale, scale, scale, colour);
        }
    }
};

} // namespace

// Example for a 640 x 480 screen: scale 1, margin 8, advance 6, room (576 - 16) / 6 = 93
// characters, capped at 72. The button is 48 x 15, so chrome is 4 + 24 + 15 = 43, and (432 - 43) /
// 11 allows at most 35 lines.
platMessageBoxLayout platMessageBox_Layout(const char* text, int screenWidth, int screenHeight)
{
    platMessageBoxLayout b;
    // The larger scale is used only when the screen is at least 800 x 600.
    b.scale = screenWidth >= 800 && screenHeight >= 600 ? 2 : 1;
    const int margin = Margin(b.scale), advance = kGlyphColumns * b.scale;
    const int room = std::max((screenWidth * 9 / 10 - 2 * margin) / advance, kButtonChars);
    b.lines = Wrap(text, (size_t)std::min(room, kMaxLineChars));
    b.lineHeight = kLineRows * b.scale;
    b.buttonWidth = kButtonChars * advance;
    b.buttonHeight = b.lineHeight + 4 * b.scale;
    // Lines past what the screen holds are dropped, the last kept one says so.
    const int chrome = BarHeight(b.scale) + 3 * margin + b.buttonHeight;
    // At least one line is always kept, even on a screen too small for the chrome.
    const int fit = std::max((screenHeight * 9 / 10 - chrome) / b.lineHeight, 1);
    if ((int)b.lines.size() > fit) {
        b.lines.resize((size_t)fit);
        // The last line that fits is replaced, so the count stays at fit.
        b.lines.back() = "...";
    }
    size_t widest = 0;
    for (const std::string& line : b.lines)
        widest = std::max(widest, line.size());
    // The box is as wide as its widest line or the button, whichever is more, plus a margin on
    // each side.
    b.width = std::max((int)widest * advance, b.buttonWidth) + 2 * margin;
    b.textX = margin;
    b.textY = BarHeight(b.scale) + margin;
    b.buttonX = (b.width - b.buttonWidth) / 2;
    b.buttonY = b.textY + (int)b.lines.size() * b.lineHeight + margin;
    b.height = b.buttonY + b.buttonHeight + margin;
    return b;
}

// pixels must hold b.width * b.height values; the layout's own sizes bound every write through
// Canvas.
void platMessageBox_Render(const platMessageBoxLayout& b, unsigned type, uint32_t* pixels)
{
    Canvas c{pixels, b.width, b.height};
    const uint32_t ink = 0xFF101010u;
    c.Fill(0, 0, b.width, b.height, 0xFFD8D4CCu);
    c.Fill(0, 0, b.width, BarHeight(b.scale), BarColour(type));
    for (size_t i = 0; i < b.lines.size(); i++)
        c.Text(b.textX, b.textY + (int)i * b.lineHeight, b.lines[i], b.scale, ink);
    c.Fill(b.buttonX, b.buttonY, b.buttonWidth, b.buttonHeight, 0xFF404040u);
    c.Fill(b.buttonX + b.scale, b.buttonY + b.scale, b.buttonWidth - 2 * b.scale, b.buttonHeight - 2 * b.scale,
           0xFFF0ECE4u);
    // The label's width leaves out the blank column after its last glyph, so the ink is centred;
    // vertically it centres the 7 rows of the glyph body.
    const int labelWidth = (int)strlen(kButtonText) * kGlyphColumns * b.scale - b.scale;
    c.Text(b.buttonX + (b.buttonWidth - labelWidth) / 2, b.buttonY + (b.buttonHeight - 7 * b.scale) / 2, kButtonText,
           b.scale, ink);
}

namespace {

// Wraps the rendered pixels in a surface without copying them and blits it to the window's
// surface, which belongs to the window and is not freed here.
void Draw(SDL_Window* window, const std::vector<uint32_t>& pixels, const platMessageBoxLayout& b)
{
    SDL_Surface* target = SDL_GetWindowSurface(window);
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels.data()), b.width,
                                                             b.height, 32, b.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (target && source) {
        SDL_BlitSurface(source, nullptr, target, nullptr);
        SDL_UpdateWindowSurface(window);
    }
    SDL_FreeSurface(source);
}

// Any of the listed keys ends the box with no window check, as does a quit. A button release
// counts only inside the OK button's rectangle, with the right and bottom edges excluded.
bool Ends(const SDL_Event& e, uint32_t id, const platMessageBoxLayout& b)
{
    switch (e.type) {
    case SDL_QUIT: return true;
    case SDL_WINDOWEVENT: return e.window.windowID == id && e.window.event == SDL_WINDOWEVENT_CLOSE;
    case SDL_KEYDOWN: {
        const SDL_Scancode key = e.key.keysym.scancode;
        return key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER || key == SDL_SCANCODE_ESCAPE ||
               key == SDL_SCANCODE_SPACE;
    }
    case SDL_MOUSEBUTTONUP:
        return e.button.windowID == id && e.button.x >= b.buttonX && e.button.x < b.buttonX + b.buttonWidth &&
               e.button.y >= b.buttonY && e.button.y < b.buttonY + b.buttonHeight;
    default: return false;
    }
}

} // namespace

bool platMessageBox_Show(const char* caption, const char* text, unsigned type)
{
    // Nothing is shown when headless or when the video subsystem cannot be started.
    if (platSystem_IsHeadless() || (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0))
        return false;
    // 640 x 480 is used when neither the usable bounds nor the desktop mode can be read.
    SDL_Rect screen{0, 0, 640, 480};
    if (SDL_GetDisplayUsableBounds(0, &screen) != 0) {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0)
            screen = {0, 0, mode.w, mode.h};
    }
    const platMessageBoxLayout b = platMessageBox_Layout(text, screen.w, screen.h);
    SDL_Window* window = SDL_CreateWindow(caption ? caption : "", screen.x + (screen.w - b.width) / 2,
                                          screen.y + (screen.h - b.height) / 2, b.width, b.height,
                                          SDL_WINDOW_SHOWN | SDL_WINDOW_ALWAYS_ON_TOP);
    if (!window)
        return false;
    // The box is made modal over the game's window when one exists.
    if (SDL_Window* owner = platWindow_GetSdlWindow())
        SDL_SetWindowModalFor(window, owner);
    SDL_RaiseWindow(window);
    std::vector<uint32_t> pixels((size_t)b.width * b.height);
    platMessageBox_Render(b, type, pixels.data());
    Draw(window, pixels, b);
    const uint32_t id = SDL_GetWindowID(window);
    bool quit = false;
    // A quit signal ends the box too and is left for the window layer.
    for (SDL_Event e; !quit && !platSystem_QuitSignalWaits();) {
        // The box is redrawn after every 250 ms without events, as well as on an expose event for
        // its window.
        if (!SDL_WaitEventTimeout(&e, 250)) {
            Draw(window, pixels, b);
            continue;
        }
        if (e.type == SDL_WINDOWEVENT && e.window.windowID == id && e.window.event == SDL_WINDOWEVENT_EXPOSED)
            Draw(window, pixels, b);
        if (Ends(e, id, b)) {
            // The program's own loop still has to see a quit.
            if (e.type == SDL_QUIT)
                SDL_PushEvent(&e);
            quit = true;
        }
    }
    SDL_DestroyWindow(window);
    // True once the box was shown, however it ended.
    return true;
}
