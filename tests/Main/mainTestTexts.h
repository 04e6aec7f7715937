// What a whole-program run showed as text, and two checks a test can make on
// it after any run: no text shown is a string key or made from one, and
// every text stands out from what lies under it. The recorder watches the
// font code (every line and every glyph it draws) and the string tables'
// record of keys they answered with the key itself.
#pragma once
#include "General/stdFont.h"
#include "General/stdStrTable.h"
#include "Win95/stdDisplay.h"
#include "genText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

struct mainTestShownText {
    std::vector<double> inkContrast; // per drawn glyph pixel, brightness against what lay under it
    int draws = 0;
};

inline std::map<std::u16string, mainTestShownText> gShownTexts;
inline std::u16string gShownLine;

// Perceived brightness (0..255) of a colour: sqrt(0.299 r^2 + 0.587 g^2 + 0.114 b^2).
inline double mainTest_Brightness(int r, int g, int b)
{
    return std::sqrt(0.299 * r * r + 0.587 * g * g + 0.114 * b * b);
}

// The colour of a pixel value in a buffer of the given depth: palette entries
// for 8-bit pixels, 5-6-5 fields for 16-bit ones.
inline double mainTest_PixelBrightness(uint32_t v, int bpp, const uint8_t* palette)
{
    if (bpp <= 8)
        return palette ? mainTest_Brightness(palette[3 * (v & 255)], palette[3 * (v & 255) + 1], palette[3 * (v & 255) + 2])
                       : 0.0;
    return mainTest_Brightness((int)((v >> 11) & 31) * 255 / 31, (int)((v >> 5) & 63) * 255 / 63, (int)(v & 31) * 255 / 31);
}

inline uint32_t mainTest_PixelAt(const tVBuffer* b, int x, int y)
{
    const uint8_t* row = b->pixels + (size_t)y * b->format.pitch;
    return b->format.colorFormat.bpp <= 8 ? row[x] : (uint32_t)(row[2 * x] | row[2 * x + 1] << 8);
}

inline void mainTest_ObserveText(const tVBuffer*, const char16_t* text, int length)
{
    gShownLine.assign(text, (size_t)length);
    gShownTexts[gShownLine].draws++;
}

// Each glyph pixel that is not the key colour is ink; what lies under it is
// the buffer's pixel for a keyed copy, and the glyph's own key colour for a
// copy that draws the key too.
inline void mainTest_ObserveGlyph(const tVBuffer* dest, const tVBuffer* frame, int x, int y, const stdRect* source,
                                  int flags)
{
    tVBuffer* d = const_cast<tVBuffer*>(dest);
    tVBuffer* f = const_cast<tVBuffer*>(frame);
    const int bpp = dest->format.colorFormat.bpp;
    if (bpp != frame->format.colorFormat.bpp || !stdDisplay_VBufferLock(d))
        return;
    if (!stdDisplay_VBufferLock(f)) {
        stdDisplay_VBufferUnlock(d);
        return;
    }
    uint8_t palette[768];
    stdDisplay_GetShownPalette(palette);
    const uint32_t key = frame->transparentColor;
    mainTestShownText& shown = gShownTexts[gShownLine];
    for (int gy = 0; gy < source->height; gy++)
        for (int gx = 0; gx < source->width; gx++) {
            const int dx = x + gx, dy = y + gy;
            if (dx < 0 || dy < 0 || dx >= dest->format.width || dy >= dest->format.height)
                continue;
            const uint32_t ink = mainTest_PixelAt(frame, source->x + gx, source->y + gy);
            if (ink == key)
                continue;
            const uint32_t under = (flags & STDVBUFFER_COPY_KEYED) ? mainTest_PixelAt(dest, dx, dy) : key;
            shown.inkContrast.push_back(std::fabs(mainTest_PixelBrightness(ink, bpp, palette) -
                                                  mainTest_PixelBrightness(under, bpp, palette)));
        }
    stdDisplay_VBufferUnlock(f);
    stdDisplay_VBufferUnlock(d);
}

// Records from its making to its end; the string tables' misses start empty.
struct mainTestTextRecorder {
    mainTestTextRecorder()
    {
        gShownTexts.clear();
        gShownLine.clear();
        stdStrTable_ClearMisses();
        stdFont_SetObserver(&observer);
    }
    ~mainTestTextRecorder() { stdFont_SetObserver(nullptr); }
    stdFontObserver observer{mainTest_ObserveText, mainTest_ObserveGlyph};
};

inline std::string mainTest_Narrow(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s)
        out += c < 128 ? (char)c : '?';
    return out;
}

// Lower case with underscores as blanks: "Newplayer" and the tail of
// "GUI_NEWPLAYER" both read "newplayer" ("New player" does not).
inline std::string mainTest_Folded(const std::string& s)
{
    std::string out;
    for (char c : s)
        out += c == '_' ? ' ' : (char)std::tolower((unsigned char)c);
    return out;
}

// A word of a key's shape: two or more groups of capitals and digits joined
// by underscores ("GUI_TITLE_LEGAL1", "COG_00042").
inline bool mainTest_IsKeyShaped(const std::string& word)
{
    if (word.empty() || word.front() == '_' || word.back() == '_' || word.find('_') == std::string::npos)
        return false;
    return std::all_of(word.begin(), word.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; });
}

// The texts shown that are string keys or made from them, each with the
// reason: a key a table answered with the key itself; a word shaped like a
// key; a table's text that only spells its key's name over again ("Newplayer"
// for "GUI_NEWPLAYER"), unless the key is one of wordKeys (keys whose name is
// the plain word they show, or a prefix of such keys).
inline std::vector<std::string> mainTest_KeyTexts(const std::vector<genTextStrEntry>& tables,
                                                  const std::vector<std::string>& wordKeys)
{
    std::vector<std::string> found;
    std::set<std::string> misses;
    for (int i = 0; i < stdStrTable_NumMisses(); i++)
        misses.insert(stdStrTable_GetMiss(i));
    auto isWordKey = [&](const std::string& key) {
        for (const std::string& w : wordKeys)
            if (key == w || (w.back() == '_' && key.rfind(w, 0) == 0))
                return true;
        return false;
    };
    for (const auto& [wide, shown] : gShownTexts) {
        const std::string text = mainTest_Narrow(wide);
        if (misses.count(text))
            found.push_back("\"" + text + "\": a key without a text");
        std::string word;
        for (size_t i = 0; i <= text.size(); i++) {
            const char c = i < text.size() ? text[i] : ' ';
            if (std::isalnum((unsigned char)c) || c == '_') {
                word += c;
                continue;
            }
            if (mainTest_IsKeyShaped(word))
                found.push_back("\"" + text + "\": shows the key " + word);
            word.clear();
        }
        for (const genTextStrEntry& e : tables) {
            const size_t underscore = e.key.find('_');
            const std::string tail = underscore == std::string::npos ? e.key : e.key.substr(underscore + 1);
            if (e.text == text && !text.empty() && mainTest_Folded(text) == mainTest_Folded(tail) && !isWordKey(e.key))
                found.push_back("\"" + text + "\": made from the key " + e.key);
        }
    }
    return found;
}

// The ink's contrast of a text: the brightness difference that a quarter of
// its glyph pixels reach or pass (edges, shadows and blended pixels are the
// rest), 0 for a text without ink.
inline double mainTest_TextContrast(const mainTestShownText& shown)
{
    if (shown.inkContrast.empty())
        return 0.0;
    std::vector<double> v = shown.inkContrast;
    std::sort(v.begin(), v.end());
    return v[v.size() * 3 / 4];
}

// The texts whose ink does not stand out from what lies under it.
inline std::vector<std::string> mainTest_FaintTexts(double minContrast)
{
    std::vector<std::string> found;
    for (const auto& [wide, shown] : gShownTexts)
        if (!shown.inkContrast.empty() && mainTest_TextContrast(shown) < minContrast)
            found.push_back("\"" + mainTest_Narrow(wide) + "\": contrast " +
                            std::to_string((int)mainTest_TextContrast(shown)));
    return found;
}
