// Bitmap fonts: character ranges whose glyphs lie side by side in one strip
// bitmap, loaded from and written to "SFNT" files; measuring, line breaking
// and drawing of 16-bit text (single, tabbed, wrapped and aligned lines) into
// video buffers.
#pragma once
#include <cstdint>

#include "General/stdBitmap.h"
#include "General/stdCore.h"
#include "General/stdUtil.h" // stdRect

struct tVBuffer;

struct stdFontGlyph {
    int32_t xOffset; // in the strip
    int32_t width;
};

struct stdFontRange {
    stdFontRange* next;
    uint16_t first;
    uint16_t last;
    stdFontGlyph* glyphs; // last - first + 1 entries, stored right behind the range
};

struct stdFontRec {
    char name[32];
    int32_t extraSpacing; // after every glyph and between lines
    int32_t spaceWidth;   // advance of a blank; tab stops every 8 x spaceWidth (16 below 9)
    uint16_t defaultChar;
    stdBitmap* strip; // frame 0 holds every glyph
    stdFontRange range; // the first range; its glyphs follow the record
};

enum : int {
    STDFONT_VERSION = 10,
    STDFONT_HEADER_SIZE = 40,
    STDFONT_MAX_SPACING = 4096, // larger spacings in a file are refused
};

enum : int {
    STDFONT_ALIGN_HCENTER = 0x1,
    STDFONT_ALIGN_VCENTER = 0x2,
};

// Watches what the font code draws, for checks of the texts a run shows:
// `text` is told each line before it is drawn, `glyph` each glyph before it
// is copied (its frame, where it goes and the part of the frame copied).
struct stdFontObserver {
    void (*text)(const tVBuffer* buffer, const char16_t* text, int length);
    void (*glyph)(const tVBuffer* buffer, const tVBuffer* frame, int x, int y, const stdRect* source, int copyFlags);
};
// Null removes the observer.
void stdFont_SetObserver(const stdFontObserver* observer);

stdFontRec* stdFont_Load(const char* path, int wantSurface, int allowVideoMemory);
stdFontRec* stdFont_LoadScaled(const char* path, int wantSurface, int allowVideoMemory, int xScale, int yScale);
int stdFont_Write(const char* path, const stdFontRec* font);
stdFontRec* stdFont_New(int extraSpacing, int spaceWidth, uint16_t defaultChar, uint16_t first, uint16_t last);
stdFontRange* stdFont_AddRange(stdFontRec* font, uint16_t first, uint16_t last);
void stdFont_Free(stdFontRec* font);

int stdFont_GetGlyph(const stdFontRec* font, char16_t ch, int* xOffset, int* width);
int stdFont_HasChar(const stdFontRec* font, char16_t ch);
int stdFont_IsBreakChar(char16_t ch);

int stdFont_Draw(tVBuffer* buffer, const stdFontRec* font, int x, int y, int maxWidth, const char16_t* text,
                 int copyFlags);
int stdFont_DrawAscii(tVBuffer* buffer, const stdFontRec* font, int x, int y, int maxWidth, const char* text,
                      int copyFlags);
int stdFont_DrawChar(tVBuffer* buffer, const stdFontRec* font, int x, int y, char16_t ch, int copyFlags);
int stdFont_DrawCentered(tVBuffer* buffer, const stdFontRec* font, int x, int y, int width, int height, int flags,
                         const char16_t* text, int copyFlags);
int stdFont_DrawTabbed(tVBuffer* buffer, const stdFontRec* font, int x, int y, int maxWidth, const int* tabStops,
                       const char16_t* text, int copyFlags);
int stdFont_DrawWrapped(tVBuffer* buffer, const stdFontRec* font, int x, int y, const stdRect* rect,
                        const char16_t* text, int copyFlags);
int stdFont_DrawAligned(tVBuffer* buffer, const stdFontRec* font, int y, const stdRect* rect, int flags,
                        const char16_t* text, int copyFlags);

const char16_t* stdFont_WrapLine(const char16_t* text, const stdFontRec* font, int x, const stdRect* rect,
                                 int* count);
int stdFont_TextWidth(const stdFontRec* font, const char16_t* text);
int stdFont_TextWidthN(const stdFontRec* font, const char16_t* text, int n);
int stdFont_MaxLineWidth(const stdFontRec* font, const char16_t* text, const stdRect* rect);
int stdFont_TextHeight(const stdFontRec* font, const char16_t* text, const stdRect* rect);
