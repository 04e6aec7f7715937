// Fuzzes "SFNT" font loading (with its embedded ".bm" strip), then measures
// and draws text of every kind with what loaded into small 8-bit and 16-bit
// buffers. The input is served by the generator's in-memory file layer.
#include "General/stdCore.h"
#include "General/stdFont.h"
#include "Win95/stdDisplay.h"
#include "fuzzSupport.h"

namespace {

// Each buffer is 64 by 24 pixels. Exercise draws at negative offsets and near the right and bottom
// edges of that size, so text that falls partly outside the buffer is drawn too.
tVBuffer* NewBuffer(const stdColorFormat& format)
{
    stdVBufferFormat f{};
    f.width = 64;
    f.height = 24;
    f.colorFormat = format;
    return stdDisplay_VBufferNew(&f, 0, 0, nullptr);
}

void Exercise(const stdFontRec* font, tVBuffer* buffer)
{
    // The texts cover tabs, a newline, U+2028, trailing spaces, an accented letter, an ideographic
    // space and the empty string.
    static const char16_t* const kTexts[] = {
        u"The quick\tbrown fox", u"AB CD\nEF\u2028GH  ", u"\t\t0123456789", u"\u00e9\u3000x", u"",
    };
    static const int kStops[] = {10, 30, 0};
    // The rectangle starts at x = -5, left of the buffer, for the wrapped and aligned calls and
    // the measurements.
    const stdRect rect{-5, 3, 50, 15};
    for (const char16_t* text : kTexts) {
        stdFont_Draw(buffer, font, -3, -2, 60, text, 1);
        stdFont_DrawTabbed(buffer, font, 2, 4, 40, kStops, text, 0);
        stdFont_DrawCentered(buffer, font, 1, 1, 60, 20, 3, text, 1);
        stdFont_DrawWrapped(buffer, font, 0, 0, &rect, text, 1);
        stdFont_DrawAligned(buffer, font, 0, &rect, 3, text, 0);
        stdFont_TextHeight(font, text, &rect);
        stdFont_MaxLineWidth(font, text, &rect);
    }
    // The last byte is above 0x7f, so the ASCII path meets a non-ASCII byte.
    stdFont_DrawAscii(buffer, font, 60, 20, 10, "xyz\xff", 1);
    stdFont_DrawChar(buffer, font, -1, 22, u'A', 1);
}

} // namespace

static fuzzAim gFont("a font read and drawn");

FUZZ_TARGET(data, size)
{
    fuzzSupport_Start();
    fuzzSupport_PutInput("fuzz.sft", data, size);
    // Each input is loaded twice, at scale 1000 and at 750, with the same value on both axes.
    for (int scale : {1000, 750}) {
        stdFontRec* font = stdFont_LoadScaled("fuzz.sft", 0, 0, scale, scale);
        if (!font)
            continue;
        gFont.Reached();
        // One indexed 8-bit buffer and one RGB565 buffer, so each font is drawn through both pixel
        // formats.
        tVBuffer* b8 = NewBuffer(stdColor_cfIndexed8);
        tVBuffer* b16 = NewBuffer(stdColor_cfRGB565);
        Exercise(font, b8);
        Exercise(font, b16);
        stdDisplay_VBufferFree(b8);
        stdDisplay_VBufferFree(b16);
        // The font is written back out only once per input, from the scale-1000 load.
        if (scale == 1000)
            stdFont_Write("copy.sft", font);
        stdFont_Free(font);
    }
    return 0;
}
