// Bitmap fonts: "SFNT" loading and writing, glyph lookup with a default
// glyph, measuring, line breaking and drawing by copying glyph rectangles
// out of the font's strip bitmap.
#include "General/stdFont.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "General/stdByteIO.h"
#include "General/stdVBuffer.h"

namespace {

// The four signature bytes that open every font file; ReadFont checks them and stdFont_Write
// writes them.
const char kMagic[4] = {'S', 'F', 'N', 'T'};
const char16_t kTab = 9;

// A local copy of a glyph's place in the strip; {0, 0} stands for "no glyph", which draws nothing
// and advances only by extraSpacing.
struct Glyph {
    int xOffset;
    int width;
};

// ---------------------------------------------------------------------------
// Glyphs and widths.

bool FindGlyph(const stdFontRec* font, char16_t ch, Glyph* out)
{
    // Ranges are searched in list order, starting with the range held in the record, so where two
    // ranges overlap the earlier one wins; the entry index is ch - first.
    for (const stdFontRange* r = &font->range; r; r = r->next) {
        if (ch >= r->first && ch <= r->last) {
            out->xOffset = r->glyphs[ch - r->first].xOffset;
            out->width = r->glyphs[ch - r->first].width;
            return true;
        }
    }
    // On a miss the output glyph is left as the caller set it.
    return false;
}

// Falls back to the glyph of defaultChar, then to a zero-width glyph. For example, with 'é' absent
// and defaultChar '?' present, the '?' glyph is used.
Glyph GlyphOrDefault(const stdFontRec* font, char16_t ch)
{
    Glyph g{0, 0};
    if (!FindGlyph(font, ch, &g) && !FindGlyph(font, font->defaultChar, &g))
        g = Glyph{0, 0};
    return g;
}

// White space as the run-time's wide test sees it: the space, the controls 9
// to 13 and, above 255, the spaces of the character tables.
bool IsBlank(char16_t ch)
{
    if (ch == 32 || (ch >= 9 && ch <= 13))
        return true;
    // No character from 14 to 255 is blank here, so 0x85 and 0xA0 get a glyph like any other
    // character.
    if (ch < 256)
        return false;
    return ch == 0x1680 || (ch >= 0x2000 && ch <= 0x200A) || ch == 0x2028 || ch == 0x2029 || ch == 0x202F ||
           ch == 0x205F || ch == 0x3000;
}

bool IsSeparator(char16_t ch) { return ch == 0x2028 || ch == 0x2029; }

// For example, spaceWidth 4 gives 32; spaceWidth 1 gives 8, which is below 9 and so becomes 16.
// Zero or negative space widths also give 16, and the 64-bit product cannot overflow.
int64_t TabWidth(const stdFontRec* font)
{
    const int64_t t = 8 * (int64_t)font->spaceWidth;
    return t < 9 ? 16 : t;
}

// The next tab stop after pen, counted from origin.
int64_t NextTab(const stdFontRec* font, int64_t pen, int64_t origin)
{
    const int64_t t = TabWidth(font);
    // For example, with t 32 and origin 10: pen 10 and pen 41 both give 42, and pen 42 gives 74.
    // For a pen at or past origin the stop always lies strictly beyond the pen.
    return origin + t * ((pen - origin + t) / t);
}

// Blanks, including the tab, advance by spaceWidth without extraSpacing, and glyphs advance by
// width plus extraSpacing. Only callers that test for kTab first give a tab its stop.
int64_t CharWidth(const stdFontRec* font, char16_t ch)
{
    if (IsBlank(ch))
        return font->spaceWidth;
    return (int64_t)GlyphOrDefault(font, ch).width + font->extraSpacing;
}

// This is 0 when there is no strip or no frame, which makes every glyph copy draw nothing.
int StripHeight(const stdFontRec* font)
{
    const tVBuffer* frame = font->strip && font->strip->numFrames > 0 ? font->strip->frames[0] : nullptr;
    return frame ? frame->format.height : 0;
}

// The vertical step between wrapped lines; for example, a 12-row strip with extraSpacing 2 steps
// 14 rows.
int LineHeight(const stdFontRec* font) { return font->extraSpacing + StripHeight(font); }

// Saturates the 64-bit pen sums to the int range of the public results.
int ClampInt(int64_t v) { return (int)std::clamp<int64_t>(v, INT_MIN, INT_MAX); }

// ---------------------------------------------------------------------------
// Drawing.

const stdFontObserver* gObserver;

// Tells the observer of a line about to be drawn (characters widened).
template <typename Char>
void ObserveText(const tVBuffer* buffer, const Char* text, size_t n)
{
    if (!gObserver || !gObserver->text || !text)
        return;
    // At most 255 characters are passed on, always NUL-terminated. The unsigned conversion makes
    // char bytes above 127 become 128..255 rather than negative values.
    char16_t line[256];
    int length = 0;
    for (; length < 255 && (size_t)length < n && text[length]; length++)
        line[length] = (char16_t)(std::make_unsigned_t<Char>)text[length];
    line[length] = 0;
    gObserver->text(buffer, line, length);
}

// Copies a glyph, its rectangle first cut to the strip (glyphs of scaled
// fonts may reach a pixel past it) and to `height` rows; the copy cuts it to
// the destination. Strips of another depth than the buffer are not drawn.
void BlitGlyph(tVBuffer* buffer, const stdFontRec* font, int64_t x, int y, const Glyph& g, int height, int flags)
{
    tVBuffer* frame = font->strip && font->strip->numFrames > 0 ? font->strip->frames[0] : nullptr;
    if (!frame || g.width <= 0 || height <= 0)
        return;
    if (frame->format.colorFormat.bpp != buffer->format.colorFormat.bpp)
        return;
    // A negative offset is cut at the strip's left edge and a right edge past the strip is cut at
    // its width.
    const int64_t left = std::max<int64_t>(g.xOffset, 0);
    const int64_t right = std::min<int64_t>((int64_t)g.xOffset + g.width, frame->format.width);
    const int rows = std::min(height, frame->format.height);
    if (right <= left || rows <= 0)
        return;
    // The destination moves right by whatever was cut on the left. For example, xOffset -1, width
    // 5 and x 100 give source columns 0..4 drawn at 101.
    const int64_t destX = x + (left - g.xOffset);
    // Only a glyph lying wholly left or right of the buffer is skipped here; any other cutting is
    // left to stdDisplay_VBufferCopy.
    if (destX >= buffer->format.width || destX + (right - left) <= 0)
        return;
    const stdRect source{(int32_t)left, 0, (int32_t)(right - left), rows};
    // The observer is shown the same rectangle and destination that the copy uses.
    if (gObserver && gObserver->glyph)
        gObserver->glyph(buffer, frame, (int)destX, y, &source, flags);
    stdDisplay_VBufferCopy(buffer, frame, (int)destX, y, &source, flags);
}

// One line: tabs, blanks and glyphs while each glyph ends before limit.
template <typename Char>
int64_t DrawLimited(tVBuffer* buffer, const stdFontRec* font, int x, int y, int64_t limit, const Char* text,
                    size_t n, int flags)
{
    const int height = StripHeight(font);
    int64_t pen = x;
    for (size_t i = 0; i < n && text[i]; i++) {
        const char16_t ch = (char16_t)(std::make_unsigned_t<Char>)text[i];
        // Tab stops are counted from this line's x.
        if (ch == kTab) {
            pen = NextTab(font, pen, x);
        } else if (IsBlank(ch)) {
            // Blanks never end the line; they move the pen even past the limit.
            pen += font->spaceWidth;
        } else {
            const Glyph g = GlyphOrDefault(font, ch);
            // A glyph ending exactly at the limit is not drawn. For example, limit 100, pen 90 and
            // width 10 stop the line.
            if (pen + g.width >= limit)
                break;
            BlitGlyph(buffer, font, pen, y, g, height, flags);
            pen += (int64_t)g.width + font->extraSpacing;
        }
    }
    // The advance from x, including the extraSpacing after the last glyph drawn.
    return pen - x;
}

template <typename Char>
int DrawLine(tVBuffer* buffer, const stdFontRec* font, int x, int y, int maxWidth, const Char* text, size_t n,
             int flags)
{
    if (!text)
        return 0;
    ObserveText(buffer, text, n);
    // For example, with a buffer 320 wide, x 300 and maxWidth 100, room is 20 and the limit is
    // 320.
    const int64_t room = std::min<int64_t>(maxWidth, (int64_t)buffer->format.width - x);
    return ClampInt(DrawLimited(buffer, font, x, y, (int64_t)x + room, text, n, flags));
}

// n characters of a wrapped line from (x, y): tabs to the next stop from
// origin, glyphs cut at bottom, no width limit.
void DrawSpan(tVBuffer* buffer, const stdFontRec* font, int64_t x, int y, const char16_t* text, int n,
              int64_t origin, int bottom, int flags)
{
    // Rows are cut at bottom. For example, bottom 100, y 95 and a 12-row strip give 5 rows; a line
    // at or below bottom gets 0 rows and so copies nothing, but its pen still moves.
    const int height = (int)std::clamp<int64_t>((int64_t)bottom - y, 0, StripHeight(font));
    ObserveText(buffer, text, (size_t)std::max(n, 0));
    int64_t pen = x;
    for (int i = 0; i < n && text[i]; i++) {
        const char16_t ch = text[i];
        if (ch == kTab) {
            pen = NextTab(font, pen, origin);
        } else if (IsBlank(ch)) {
            pen += font->spaceWidth;
        } else {
            const Glyph g = GlyphOrDefault(font, ch);
            BlitGlyph(buffer, font, pen, y, g, height, flags);
            pen += (int64_t)g.width + font->extraSpacing;
        }
    }
}

// The width of a line as drawn with tabs counted from its own start.
int64_t SpanWidth(const stdFontRec* font, const char16_t* text, int n)
{
    // Characters are measured as in CharWidth, except that tabs go to stops counted from 0.
    int64_t pen = 0;
    for (int i = 0; i < n && text[i]; i++)
        pen = text[i] == kTab ? NextTab(font, pen, 0) : pen + CharWidth(font, text[i]);
    return pen;
}

int CountLines(const stdFontRec* font, const char16_t* text, const stdRect* rect)
{
    int lines = 0;
    // stdFont_WrapLine returns null after the last line, so the count is the number of calls; any
    // non-null text, even an empty one, counts as one line.
    for (const char16_t* p = text; p; lines++) {
        int n = 0;
        p = stdFont_WrapLine(p, font, rect->x, rect, &n);
    }
    return lines;
}

// ---------------------------------------------------------------------------
// Loading.

int64_t ScaleValue(int64_t value, int scale) { return ((int64_t)scale * value + 500) / 1000; }

bool ReadExact(stdFile_t file, void* buffer, size_t size)
{
    // A short read counts as failure.
    return stdPlatform_pHS->fileRead(file, buffer, size) == size;
}

void SetNameFromPath(stdFontRec* font, const char* path)
{
    // Only the file name part is kept, cut to 31 characters and always terminated.
    const char* name = stdCore_FileNameFromAnyPath(path);
    size_t n = strnlen(name, sizeof font->name - 1);
    memcpy(font->name, name, n);
    font->name[n] = 0;
}

// Reads a range's glyph entries, each scaled; entries whose rectangle could
// not lie in any strip are refused here, the rest once the strip is known.
bool ReadGlyphs(stdFile_t file, stdFontGlyph* glyphs, int count, int xScale)
{
    // Each entry is two 32-bit values; count is at most 65536, so this is at most 524288 bytes.
    const size_t bytes = (size_t)count * 8;
    uint8_t* raw = (uint8_t*)stdPlatform_pHS->alloc(bytes);
    if (!raw)
        return false;
    bool ok = ReadExact(file, raw, bytes);
    if (!ok)
        STD_ERROR("Error: Font file ends inside its glyph entries.\n");
    stdByteReader in(raw, bytes);
    for (int i = 0; ok && i < count; i++) {
        const int32_t offset = in.S32();
        const int32_t width = in.S32();
        // The check runs on the values from the file, before scaling; the true strip width is
        // checked later by GlyphsInsideStrip.
        if (offset < 0 || width < 0 || (int64_t)offset + width > STDBITMAP_MAX_SIDE) {
            STD_ERROR("Error: Font glyph %d at %d, %d wide lies outside any strip.\n", i, offset, width);
            ok = false;
            break;
        }
        // Offset and width are rounded on their own, so their scaled sum may land one pixel past
        // the scaled strip.
        glyphs[i].xOffset = (int32_t)ScaleValue(offset, xScale);
        glyphs[i].width = (int32_t)ScaleValue(width, xScale);
    }
    stdPlatform_pHS->free(raw);
    return ok;
}

bool ReadRangeHeader(stdFile_t file, uint16_t* first, uint16_t* last)
{
    uint8_t b[4];
    if (!ReadExact(file, b, sizeof b)) {
        STD_ERROR("Error: Font file ends inside its ranges.\n");
        return false;
    }
    stdByteReader in(b, sizeof b);
    *first = in.U16();
    *last = in.U16();
    // first equal to last is allowed and gives a single-character range.
    if (*last < *first) {
        STD_ERROR("Error: Font range %u..%u ends before it starts.\n", *first, *last);
        return false;
    }
    return true;
}

stdFontRange* NewRange(uint16_t first, uint16_t last)
{
    const size_t count = (size_t)last - first + 1;
    // The range header and its glyph entries share one block, which stdFont_Free releases with one
    // free.
    stdFontRange* range = (stdFontRange*)stdPlatform_pHS->alloc(sizeof(stdFontRange) + count * sizeof(stdFontGlyph));
    if (!range)
        return nullptr;
    range->next = nullptr;
    range->first = first;
    range->last = last;
    range->glyphs = (stdFontGlyph*)(range + 1);
    // Glyphs not yet filled in stay zero-width.
    memset(range->glyphs, 0, count * sizeof(stdFontGlyph));
    return range;
}

void AppendRange(stdFontRec* font, stdFontRange* range)
{
    // Walks from the record's own range to the tail, so the lookup order is the order in which
    // ranges were added.
    stdFontRange* tail = &font->range;
    while (tail->next)
        tail = tail->next;
    tail->next = range;
}

stdFontRec* NewFont(uint16_t first, uint16_t last)
{
    const size_t count = (size_t)last - first + 1;
    // The record and the first range's glyphs share one block, and range.glyphs points just past
    // the record.
    stdFontRec* font = (stdFontRec*)stdPlatform_pHS->alloc(sizeof(stdFontRec) + count * sizeof(stdFontGlyph));
    if (!font)
        return nullptr;
    // Zeroing leaves strip, next and name empty, so stdFont_Free can release a font that is only
    // partly loaded.
    memset(font, 0, sizeof(stdFontRec) + count * sizeof(stdFontGlyph));
    font->range.first = first;
    font->range.last = last;
    font->range.glyphs = (stdFontGlyph*)(font + 1);
    return font;
}

// Every glyph inside frame 0 of the strip; a scaled font may round a glyph's
// right edge one pixel past the scaled strip (drawing cuts that pixel).
bool GlyphsInsideStrip(const stdFontRec* font, int xScale)
{
    // strip must be non-null here; ReadFont calls this only after the strip has loaded.
    const tVBuffer* frame = font->strip->numFrames > 0 ? font->strip->frames[0] : nullptr;
    if (!frame) {
        STD_ERROR("Error: Font strip has no frame.\n");
        return false;
    }
    // For example, with a strip 100 wide at scale 1500, a glyph at 95 that is 6 wide ends at 101
    // and still passes.
    const int64_t slack = xScale == 1000 ? 0 : 1;
    for (const stdFontRange* r = &font->range; r; r = r->next) {
        // Every entry is tested, including zero-filled ones.
        for (int i = 0; i <= r->last - r->first; i++) {
            if ((int64_t)r->glyphs[i].xOffset + r->glyphs[i].width > frame->format.width + slack) {
                STD_ERROR("Error: Glyph of character %d passes the font strip's width %d.\n", r->first + i,
                          frame->format.width);
                return false;
            }
        }
    }
    return true;
}

// Bytes from the file position to its end; -1 when the file cannot tell.
int64_t BytesLeft(stdFile_t file)
{
    const long at = stdPlatform_pHS->fileTell(file);
    // Measures by seeking to the end and back to the saved position; any failed tell or seek gives
    // -1 and turns off the size check.
    if (at < 0 || stdPlatform_pHS->fileSeek(file, 0, 2) != 0)
        return -1;
    const long end = stdPlatform_pHS->fileTell(file);
    if (stdPlatform_pHS->fileSeek(file, at, 0) != 0 || end < at)
        return -1;
    return end - at;
}

// Each range takes its 4-byte header and at least one 8-byte entry.
const int64_t kSmallestRange = 12;

stdFontRec* ReadFont(stdFile_t file, int wantSurface, int allowVideoMemory, int xScale, int yScale)
{
    // The header layout is signature, version, extra spacing, space width, default character, 2
    // unused bytes, range count and 16 padding bytes, which is what stdFont_Write produces.
    uint8_t head[STDFONT_HEADER_SIZE];
    if (!ReadExact(file, head, sizeof head)) {
        STD_ERROR("Error: Font file ends inside its header.\n");
        return nullptr;
    }
    stdByteReader in(head, sizeof head);
    char magic[4];
    in.Bytes(magic, 4);
    const int32_t version = in.S32();
    const int32_t extraSpacing = in.S32();
    const int32_t spaceWidth = in.S32();
    const uint16_t defaultChar = in.U16();
    // The two bytes after the default character are skipped.
    in.U16();
    const uint32_t numRanges = in.U32();
    if (memcmp(magic, kMagic, 4) != 0 || version != STDFONT_VERSION) {
        STD_ERROR("Error: Bad signature or version %d in font file.\n", version);
        return nullptr;
    }
    // A font needs at least one range, both spacings must lie within ±STDFONT_MAX_SPACING, and
    // both scales must be positive.
    if (numRanges < 1 || extraSpacing < -STDFONT_MAX_SPACING || extraSpacing > STDFONT_MAX_SPACING ||
        spaceWidth < -STDFONT_MAX_SPACING || spaceWidth > STDFONT_MAX_SPACING || xScale <= 0 || yScale <= 0) {
        STD_ERROR("Error: Bad font header (%u ranges, spacing %d, space %d).\n", numRanges, extraSpacing,
                  spaceWidth);
        return nullptr;
    }
    const int64_t left = BytesLeft(file);
    // Dividing, rather than multiplying numRanges by 12, cannot overflow. For example, 120 bytes
    // left allow at most 10 ranges.
    if (left >= 0 && numRanges > left / kSmallestRange) {
        STD_ERROR("Error: Font file of %lld bytes after its header cannot hold %u ranges.\n", (long long)left,
                  numRanges);
        return nullptr;
    }

    uint16_t first, last;
    if (!ReadRangeHeader(file, &first, &last))
        return nullptr;
    // The first range's glyphs live inside the record itself; later ranges get blocks of their
    // own.
    stdFontRec* font = NewFont(first, last);
    if (!font)
        return nullptr;
    // Only horizontal values are scaled, and by xScale alone; vertical size comes from the scaled
    // strip's height.
    font->extraSpacing = (int32_t)ScaleValue(extraSpacing, xScale);
    font->spaceWidth = (int32_t)ScaleValue(spaceWidth, xScale);
    font->defaultChar = defaultChar;
    bool ok = ReadGlyphs(file, font->range.glyphs, last - first + 1, xScale);
    stdFontRange* tail = &font->range; // appending at the tail keeps many ranges linear
    for (uint32_t i = 1; ok && i < numRanges; i++) {
        stdFontRange* range = nullptr;
        // If the header fails, range stays null and nothing is linked.
        ok = ReadRangeHeader(file, &first, &last) && (range = NewRange(first, last)) != nullptr;
        if (ok) {
            // The range is linked before its glyphs are read, so stdFont_Free releases it if the
            // read fails.
            tail->next = range;
            tail = range;
            ok = ReadGlyphs(file, range->glyphs, last - first + 1, xScale);
        }
    }
    if (ok) {
        // The strip bitmap follows the last range in the same file and is scaled on both axes.
        font->strip = stdBitmap_LoadFromFileScaled(file, wantSurface, allowVideoMemory, xScale, yScale);
        ok = font->strip != nullptr;
    }
    if (ok) {
        strcpy(font->strip->name, "FONTSTRIP");
        ok = GlyphsInsideStrip(font, xScale);
    }
    // Each failure path ends here, and a single stdFont_Free releases the strip and every range.
    if (!ok) {
        stdFont_Free(font);
        return nullptr;
    }
    return font;
}

} // namespace

// ---------------------------------------------------------------------------
// Loading, writing and building.

stdFontRec* stdFont_LoadScaled(const char* path, int wantSurface, int allowVideoMemory, int xScale, int yScale)
{
    stdFile_t file = stdPlatform_pHS->fileOpen(path, "rb");
    if (!file) {
        STD_ERROR("Error: Invalid load filename '%s'.\n", path);
        return nullptr;
    }
    stdFontRec* font = ReadFont(file, wantSurface, allowVideoMemory, xScale, yScale);
    // The file is closed whether or not the read succeeded.
    stdPlatform_pHS->fileClose(file);
    if (font)
        SetNameFromPath(font, path);
    return font;
}

stdFontRec* stdFont_Load(const char* path, int wantSurface, int allowVideoMemory)
{
    // Scale 1000 on both axes loads the font unscaled.
    return stdFont_LoadScaled(path, wantSurface, allowVideoMemory, 1000, 1000);
}

int stdFont_Write(const char* path, const stdFontRec* font)
{
    // A font without a strip is refused, since the file must end with the bitmap.
    if (!font->strip) {
        STD_ERROR("Error: Font '%s' has no strip to write.\n", font->name);
        return 0;
    }
    stdFile_t file = stdPlatform_pHS->fileOpen(path, "wb+");
    if (!file) {
        STD_ERROR("Error: Invalid write filename '%s'.\n", path);
        return 0;
    }
    // The count includes the range held in the record.
    uint32_t numRanges = 0;
    for (const stdFontRange* r = &font->range; r; r = r->next)
        numRanges++;
    stdByteWriter out;
    out.Bytes(kMagic, 4);
    out.S32(STDFONT_VERSION);
    out.S32(font->extraSpacing);
    out.S32(font->spaceWidth);
    out.U16(font->defaultChar);
    out.U16(0);
    out.U32(numRanges);
    // The padding brings the header to STDFONT_HEADER_SIZE bytes.
    out.Zeros(16);
    // A font loaded at a scale may hold a glyph one pixel past its strip,
    // which drawing cuts; the file gets the glyph as drawn, so that it loads again.
    const tVBuffer* frame = font->strip->numFrames > 0 ? font->strip->frames[0] : nullptr;
    // With no frame, widths are written uncut.
    const int64_t stripWidth = frame ? frame->format.width : INT32_MAX;
    for (const stdFontRange* r = &font->range; r; r = r->next) {
        out.U16(r->first);
        out.U16(r->last);
        for (int i = 0; i <= r->last - r->first; i++) {
            const int32_t offset = r->glyphs[i].xOffset;
            out.S32(offset);
            // For example, with a strip 100 wide, a glyph at 95 that is 6 wide is written 5 wide;
            // a glyph starting past the strip is written 0 wide.
            out.S32((int32_t)std::min<int64_t>(r->glyphs[i].width, std::max<int64_t>(stripWidth - offset, 0)));
        }
    }
    // Header and ranges go out in one write; the bitmap is written only if that write succeeded.
    int ok = stdPlatform_pHS->fileWrite(file, out.bytes.data(), out.Size()) == out.Size();
    if (!ok)
        STD_ERROR("Error: Unable to write %d bytes to file.\n", (int)out.Size());
    ok = ok && stdBitmap_WriteFile(file, font->strip);
    stdPlatform_pHS->fileClose(file);
    return ok;
}

stdFontRec* stdFont_New(int extraSpacing, int spaceWidth, uint16_t defaultChar, uint16_t first, uint16_t last)
{
    // A range that ends before it starts gives no font.
    if (last < first)
        return nullptr;
    // The glyphs start zero-width and strip is null, so drawing copies nothing until a strip is
    // set. Unlike ReadFont, the spacings are neither scaled nor bounds-checked.
    stdFontRec* font = NewFont(first, last);
    if (!font)
        return nullptr;
    font->extraSpacing = extraSpacing;
    font->spaceWidth = spaceWidth;
    font->defaultChar = defaultChar;
    return font;
}

stdFontRange* stdFont_AddRange(stdFontRec* font, uint16_t first, uint16_t last)
{
    if (last < first)
        return nullptr;
    // The new range goes at the tail, so it loses to earlier ranges wherever they overlap.
    stdFontRange* range = NewRange(first, last);
    if (range)
        AppendRange(font, range);
    return range;
}

void stdFont_Free(stdFontRec* font)
{
    if (!font)
        return;
    if (font->strip)
        stdBitmap_Free(font->strip);
    // The first range lies inside the record and is released together with it.
    stdFontRange* r = font->range.next;
    while (r) {
        stdFontRange* next = r->next;
        stdPlatform_pHS->free(r);
        r = next;
    }
    stdPlatform_pHS->free(font);
}

// ---------------------------------------------------------------------------
// Glyph questions.

int stdFont_GetGlyph(const stdFontRec* font, char16_t ch, int* xOffset, int* width)
{
    Glyph g{0, 0};
    // The default character is not used here, and both outputs are 0 on a miss.
    const bool found = FindGlyph(font, ch, &g);
    *xOffset = found ? g.xOffset : 0;
    *width = found ? g.width : 0;
    return found ? 1 : 0;
}

int stdFont_HasChar(const stdFontRec* font, char16_t ch)
{
    Glyph g;
    // A plain space counts as present without a glyph because drawing advances it by spaceWidth;
    // no other blank gets this exception.
    return ch == 32 || FindGlyph(font, ch, &g) ? 1 : 0;
}

int stdFont_IsBreakChar(char16_t ch) { return IsBlank(ch) || IsSeparator(ch) ? 1 : 0; }

// The pointer itself is kept, so the observer must stay valid while it is set.
void stdFont_SetObserver(const stdFontObserver* observer) { gObserver = observer; }

// ---------------------------------------------------------------------------
// Drawing.

int stdFont_Draw(tVBuffer* buffer, const stdFontRec* font, int x, int y, int maxWidth, const char16_t* text,
                 int copyFlags)
{
    // SIZE_MAX as the length means the text is read up to its NUL.
    return DrawLine(buffer, font, x, y, maxWidth, text, SIZE_MAX, copyFlags);
}

int stdFont_DrawAscii(tVBuffer* buffer, const stdFontRec* font, int x, int y, int maxWidth, const char* text,
                      int copyFlags)
{
    return DrawLine(buffer, font, x, y, maxWidth, text, SIZE_MAX, copyFlags);
}

// Blanks, the tab included, are neither observed nor drawn and return spaceWidth.
int stdFont_DrawChar(tVBuffer* buffer, const stdFontRec* font, int x, int y, char16_t ch, int copyFlags)
{
    if (IsBlank(ch))
        return font->spaceWidth;
    ObserveText(buffer, &ch, 1);
    const Glyph g = GlyphOrDefault(font, ch);
    // No width limit applies here; BlitGlyph and the copy cut the glyph to the buffer.
    BlitGlyph(buffer, font, x, y, g, StripHeight(font), copyFlags);
    return ClampInt((int64_t)g.width + font->extraSpacing);
}

int stdFont_DrawCentered(tVBuffer* buffer, const stdFontRec* font, int x, int y, int width, int height, int flags,
                         const char16_t* text, int copyFlags)
{
    int dx = 0;
    int dy = 0;
    if (flags & STDFONT_ALIGN_HCENTER)
        dx = std::max(0, ClampInt(((int64_t)width - stdFont_TextWidth(font, text)) / 2));
    if (flags & STDFONT_ALIGN_VCENTER)
        dy = std::max(0, (height - StripHeight(font)) / 2);
    return stdFont_Draw(buffer, font, x + dx, y + dy, width - dx, text, copyFlags);
}

int stdFont_DrawTabbed(tVBuffer* buffer, const stdFontRec* font, int x, int y, int maxWidth, const int* tabStops,
                       const char16_t* text, int copyFlags)
{
    if (!tabStops)
        return stdFont_Draw(buffer, font, x, y, maxWidth, text, copyFlags);
    if (!text)
        return 0;
    int64_t pos = 0;
    const char16_t* p = text;
    // Segments are drawn while each one starts inside the buffer.
    while ((int64_t)x + pos < buffer->format.width) {
        const char16_t* end = p;
        while (*end && *end != kTab)
            end++;
        pos += DrawLine(buffer, font, ClampInt(x + pos), y, ClampInt(maxWidth - pos), p, (size_t)(end - p),
                        copyFlags);
        // Drawing stops at the end of the text or at a tab with nothing after it.
        if (*end != kTab || !end[1])
            break;
        p = end + 1;
        int i = 0;
        // tabStops is a zero-terminated list relative to x. For example, with {50, 100, 0}, pos 60
        // moves to 100, and pos 120, past every stop, moves by one TabWidth.
        while (tabStops[i] && tabStops[i] < pos)
            i++;
        pos = tabStops[i] ? tabStops[i] : pos + TabWidth(font);
    }
    return ClampInt(pos);
}

int stdFont_DrawWrapped(tVBuffer* buffer, const stdFontRec* font, int x, int y, const stdRect* rect,
                        const char16_t* text, int copyFlags)
{
    if (!text || !*text)
        return 0;
    const int bottom = rect->y + rect->height;
    int lines = 0;
    int64_t lineY = y;
    for (const char16_t* p = text; p; lines++) {
        int n = 0;
        // Each line is measured from x against the right edge of rect.
        const char16_t* next = stdFont_WrapLine(p, font, x, rect, &n);
        DrawSpan(buffer, font, x, ClampInt(lineY), p, n, x, bottom, copyFlags);
        // The loop goes on below bottom; those lines copy no rows but are still counted in the
        // result.
        lineY += LineHeight(font);
        p = next;
    }
    return lines;
}

int stdFont_DrawAligned(tVBuffer* buffer, const stdFontRec* font, int y, const stdRect* rect, int flags,
                        const char16_t* text, int copyFlags)
{
    if (!text || !*text)
        return 0;
    const int lineHeight = LineHeight(font);
    if (flags & STDFONT_ALIGN_VCENTER)
        y = ClampInt(rect->y + ((int64_t)rect->height - (int64_t)CountLines(font, text, rect) * lineHeight) / 2);
    if (!(flags & STDFONT_ALIGN_HCENTER))
        return stdFont_DrawWrapped(buffer, font, rect->x, y, rect, text, copyFlags);
    const int bottom = rect->y + rect->height;
    int lines = 0;
    int64_t lineY = y;
    for (const char16_t* p = text; p; lines++) {
        int n = 0;
        const char16_t* next = stdFont_WrapLine(p, font, rect->x, rect, &n);
        const int64_t left = rect->x + ((int64_t)rect->width - SpanWidth(font, p, n)) / 2;
        DrawSpan(buffer, font, left, ClampInt(lineY), p, n, 0, bottom, copyFlags);
        lineY += lineHeight;
        p = next;
    }
    return lines;
}

// ---------------------------------------------------------------------------
// Measuring and breaking.

const char16_t* stdFont_WrapLine(const char16_t* text, const stdFontRec* font, int x, const stdRect* rect,
                                 int* count)
{
    // A line is built from units, each a word followed by the blanks after it; units are accepted
    // while they end before the right edge.
    const int64_t right = (int64_t)rect->x + rect->width;
    int64_t acceptedWidth = 0;
    int acceptedCount = 0;
    bool anyAccepted = false;
    const char16_t* p = text;
    for (;;) {
        const char16_t* unit = p;
        int64_t unitWidth = 0;
        int unitCount = 0;
        while (*p && !stdFont_IsBreakChar(*p)) {
            unitWidth += CharWidth(font, *p++);
            unitCount++;
        }
        // Before each blank of the run and at the end of the text: does the
        // line still end before the right edge?
        for (;;) {
            const bool atEnd = !*p;
            if (!atEnd && !stdFont_IsBreakChar(*p))
                break; // the run ends with the next word
            // The first unit is always accepted even if it is too wide, so every line makes
            // progress. Blanks already added to the unit count too, so blanks reaching the edge
            // also push the word down.
            if (anyAccepted && x + acceptedWidth + unitWidth >= right) {
                *count = acceptedCount;
                return unit;
            }
            if (atEnd)
                break;
            // Tabs advance to the next stop from the line's start, as drawn.
            const int64_t pen = acceptedWidth + unitWidth;
            // A tab's width is measured from the line's start, as DrawSpan draws it there.
            unitWidth += *p == kTab ? NextTab(font, pen, 0) - pen : font->spaceWidth;
            p++;
            unitCount++;
        }
        if (!*p) {
            *count = acceptedCount + unitCount;
            return nullptr;
        }
        // For example, with right 100, x 0, words 40 wide and spaces 5 wide: "aaa " is accepted at
        // 45, the next word plus its space brings the total to 90, and the third word would end at
        // 130, so the line breaks before it.
        acceptedWidth += unitWidth;
        acceptedCount += unitCount;
        anyAccepted = true;
    }
}

int stdFont_TextWidthN(const stdFontRec* font, const char16_t* text, int n)
{
    int64_t width = 0;
    // Tabs count as spaceWidth here; a null text measures 0.
    for (int i = 0; text && i < n && text[i]; i++)
        width += CharWidth(font, text[i]);
    return ClampInt(width);
}

int stdFont_TextWidth(const stdFontRec* font, const char16_t* text) { return stdFont_TextWidthN(font, text, INT_MAX); }

int stdFont_MaxLineWidth(const stdFontRec* font, const char16_t* text, const stdRect* rect)
{
    if (!text || !*text)
        return 0;
    int widest = 0;
    for (const char16_t* p = text; p;) {
        int n = 0;
        const char16_t* next = stdFont_WrapLine(p, font, rect->x, rect, &n);
        // Widths come from stdFont_TextWidthN, so a tab on a line counts as one space.
        widest = std::max(widest, stdFont_TextWidthN(font, p, n));
        p = next;
    }
    return widest;
}

int stdFont_TextHeight(const stdFontRec* font, const char16_t* text, const stdRect* rect)
{
    if (!text || !*text)
        return 0;
    // The line count times LineHeight, saturated to int.
    return ClampInt((int64_t)CountLines(font, text, rect) * LineHeight(font));
}
