// GIF reading and writing. The decoder refuses a minimum code size outside
// 2..8 and a code beyond the next free one (which would index past the
// table); data that merely ends early leaves the rest of the picture 255.
#include "General/stdGif.h"

#include "General/stdByteIO.h"
#include "General/stdCore.h"
#include "General/stdPictureFile.h"

#include <cstring>
#include <strings.h>

namespace {

// Reads the first image of a GIF file into a one-frame indexed bitmap, and writes an 8-bit bitmap
// back as a single-image GIF with a 256-colour global table. Loading parses the header and colour
// tables with a byte reader. DecodeImage then fills the pixels through NextPixel, which pulls
// variable-width codes from stdGif_DecodeLzw and expands them through the string table. Writing
// runs EncodePixels, which matches strings in a hash table and packs codes through stdGif_PutCode
// into 255-byte sub-blocks. Both directions share the one global Codec, so only one picture can be
// coded at a time, and codes of at most 12 bits cap the table at 4096 entries.
const int kMaxCodes = 4096;
const int kMaxBits = 12;
const int kHashSize = 5003;

// The codec's module state: string table, decode stack and code sizes.
struct Codec {
    // Table string i is string prefix[i] followed by byte suffix[i]; codes below the clear code
    // stand for single bytes and have no entry.
    uint16_t prefix[kMaxCodes];
    uint8_t suffix[kMaxCodes];
    // Holds a decoded string last byte first, so popping yields its bytes in order; stackTop
    // counts the bytes still to hand out.
    uint8_t stack[kMaxCodes + 1];
    int stackTop;
    int codeSize;
    int initialSize;
    int clearCode;
    int endCode;
    int nextFree;
    int maxCode; // the largest code of the current size (writer)
    // The last code read, or -1 right after a clear, when no entry can be added yet.
    int previous;
    // First byte of the last expanded string: the suffix of the next entry, and the extra byte
    // when a code equals nextFree.
    uint8_t firstByte;
    bool ended;
    bool bad;
    bool clearPending; // writer: reset the size after the clear code goes out
    // Writer hash: a slot whose key is -1 is free, and hashCode holds the table code of the string
    // keyed there.
    int32_t hashKey[kHashSize];
    uint16_t hashCode[kHashSize];
};

Codec gCodec;

// Returns the decoder to its state right after a clear code, so the next code must be a literal
// byte.
void ResetDecoder()
{
    gCodec.codeSize = gCodec.initialSize;
    gCodec.nextFree = gCodec.clearCode + 2;
    gCodec.previous = -1;
}

// The next pixel: from the stack, else from the next code's string.
uint8_t NextPixel(stdGifSource* source)
{
    // The stack is drained before any new code is read, so a string's bytes are all handed out
    // even after the end code.
    Codec& c = gCodec;
    if (c.stackTop > 0)
        return c.stack[--c.stackTop];
    while (!c.ended) {
        int code = stdGif_DecodeLzw(source);
        if (code < 0 || code == c.endCode) {
            c.ended = true;
            break;
        }
        if (code == c.clearCode) {
            ResetDecoder();
            continue;
        }
        // The first code after a clear only sets the previous string and adds no entry.
        if (c.previous < 0) {
            if (code >= c.clearCode) { // nothing yet to stand for
                c.bad = c.ended = true;
                break;
            }
            c.previous = code;
            c.firstByte = (uint8_t)code;
            return (uint8_t)code;
        }
        const int incoming = code;
        // A code above nextFree has no meaning yet; a code equal to it stands for the previous
        // string plus that string's own first byte, and needs a free slot to become an entry.
        if (code > c.nextFree || (code == c.nextFree && c.nextFree >= kMaxCodes)) {
            c.bad = c.ended = true;
            break;
        }
        if (code == c.nextFree) { // the previous string plus its first byte
            c.stack[c.stackTop++] = c.firstByte;
            code = c.previous;
        }
        while (code >= c.clearCode) { // table codes always point to lower ones
            c.stack[c.stackTop++] = c.suffix[code];
            code = c.prefix[code];
        }
        c.firstByte = (uint8_t)code;
        c.stack[c.stackTop++] = c.firstByte;
        if (c.nextFree < kMaxCodes) {
            c.prefix[c.nextFree] = (uint16_t)c.previous;
            c.suffix[c.nextFree] = c.firstByte;
            c.nextFree++;
            // With an 8-bit minimum, codes stay 9 bits until nextFree reaches 512, then 10, up to
            // 12; once 4096 entries exist nothing is added until a clear.
            if (c.nextFree >= (1 << c.codeSize) && c.codeSize < kMaxBits)
                c.codeSize++;
        }
        // The code as read, not the prefix it was swapped for, is the prefix of the next entry.
        c.previous = incoming;
        return c.stack[--c.stackTop];
    }
    return 255;
}

// Skips sub-blocks (a length byte, then that many bytes) through the zero-length terminator; false
// if the data ends first.
bool SkipSubBlocks(stdByteReader& in)
{
    for (;;) {
        const uint8_t n = in.U8();
        if (!in.Ok())
            return false;
        if (n == 0)
            return true;
        if (!in.Skip(n))
            return false;
    }
}

bool ReadColorTable(stdByteReader& in, int flags, stdBitmap* bitmap)
{
    // The low three flag bits n give 2 << n three-byte entries: 0 gives 6 bytes, 7 gives 768.
    const size_t bytes = 3u * (2u << (flags & 7));
    if (!stdPictureFile_EnsurePalette(bitmap) || !in.Has(bytes))
        return false;
    in.Bytes(bitmap->palette, bytes);
    return true;
}

// Row order: top to bottom, or the four interlace passes.
int RowAt(int index, int height, bool interlaced)
{
    if (!interlaced)
        return index;
    static const int kStart[4] = {0, 4, 2, 1};
    static const int kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; pass++) {
        // Rows of this pass below height; for height 10 the passes hold 2, 1, 2 and 5 rows, so
        // index 3 lands in pass 2 at row 2. The passes cover every row once, so each index below
        // height finds a row.
        const int rows = kStart[pass] < height ? (height - kStart[pass] + kStep[pass] - 1) / kStep[pass] : 0;
        if (index < rows)
            return kStart[pass] + index * kStep[pass];
        index -= rows;
    }
    return -1;
}

bool DecodeImage(stdByteReader& in, const uint8_t* data, size_t size, int width, int height, bool interlaced,
                 std::vector<uint8_t>& pixels)
{
    // The clear code is 1 << minSize and codes start one bit wider: 8 gives clear 256, end 257 and
    // 9-bit codes.
    const int minSize = in.U8();
    if (!in.Ok() || minSize < 2 || minSize > 8) {
        STD_ERROR("Error: Bad LZW code size %d in GIF file.\n", minSize);
        return false;
    }
    Codec& c = gCodec;
    c.clearCode = 1 << minSize;
    c.endCode = c.clearCode + 1;
    c.initialSize = minSize + 1;
    c.stackTop = 0;
    c.ended = c.bad = false;
    ResetDecoder();
    // The source starts with no block or bits held and reads the file's bytes directly from the
    // reader's position, so the reader is moved past the data afterwards.
    stdGifSource source{};
    source.data = data;
    source.size = size;
    source.pos = in.pos;
    // Every pixel is preset because interlaced rows fill out of order and decoding can stop early.
    pixels.assign((size_t)width * height, 255);
    for (int i = 0; i < height; i++) {
        uint8_t* row = pixels.data() + (size_t)RowAt(i, height, interlaced) * width;
        for (int x = 0; x < width; x++)
            row[x] = NextPixel(&source);
    }
    // A bad code is reported only after the whole frame has been walked.
    if (c.bad) {
        STD_ERROR("Error: Bad LZW code in GIF file.\n");
        return false;
    }
    in.Seek(source.pos <= size ? source.pos : size);
    return true;
}

// Each failure after the bitmap exists goes through here, so the bitmap is freed.
stdBitmap* Fail(stdBitmap* bitmap, const char* path)
{
    STD_ERROR("Error: Unable to read GIF file '%s'.\n", path);
    stdBitmap_Free(bitmap);
    return nullptr;
}

// ---------------------------------------------------------------------------
// Writing.

void Emit(stdGifSink* sink, const uint8_t* bytes, size_t n) { sink->out.insert(sink->out.end(), bytes, bytes + n); }

// An empty block is never written, so this never emits the zero length byte that ends the data;
// stdGif_Write adds it.
void FlushBlock(stdGifSink* sink)
{
    if (sink->blockLength == 0)
        return;
    const uint8_t count = (uint8_t)sink->blockLength;
    Emit(sink, &count, 1);
    Emit(sink, sink->block, (size_t)sink->blockLength);
    sink->blockLength = 0;
}

void PutByte(stdGifSink* sink, uint8_t b)
{
    sink->block[sink->blockLength++] = b;
    // 255 is the most a sub-block's length byte can count.
    if (sink->blockLength == 255)
        FlushBlock(sink);
}

void ClearTable(stdGifSink* sink)
{
    Codec& c = gCodec;
    for (int32_t& key : c.hashKey)
        key = -1;
    c.nextFree = c.clearCode + 2;
    // Set before the clear code goes out, so that code keeps the old width and the codes after it
    // start at 9 bits.
    c.clearPending = true;
    stdGif_PutCode(sink, c.clearCode);
}

void EncodePixels(stdGifSink* sink, const uint8_t* pixels, size_t count)
{
    Codec& c = gCodec;
    // The writer always uses an 8-bit minimum code size, matching the 8 that stdGif_Write puts
    // before the data.
    c.clearCode = 256;
    c.endCode = 257;
    c.initialSize = c.codeSize = 9;
    c.maxCode = (1 << c.codeSize) - 1;
    c.clearPending = false;
    ClearTable(sink);
    // Needs at least one pixel, which stdGif_Write checks; string is the code of the longest match
    // so far.
    int string = pixels[0];
    for (size_t i = 1; i < count; i++) {
        const int pixel = pixels[i];
        const int32_t key = (pixel << kMaxBits) + string;
        // pixel << 4 is at most 4080 and string at most 4095, so the first slot is below 4096,
        // inside the table.
        int probe = (pixel << 4) ^ string;
        const int step = probe == 0 ? 1 : kHashSize - probe;
        bool found = false;
        // Each step is coprime with the prime table size, so probing reaches every slot, and the
        // table holds fewer keys than slots, so a miss ends at a free slot.
        while (c.hashKey[probe] >= 0) {
            if (c.hashKey[probe] == key) {
                found = true;
                break;
            }
            probe -= step;
            if (probe < 0)
                probe += kHashSize;
        }
        if (found) {
            string = c.hashCode[probe];
            continue;
        }
        // On a miss the matched string's code goes out, the pixel starts a new string, and string
        // plus pixel takes the next code in the free slot; with 4096 codes used the table is
        // cleared instead.
        stdGif_PutCode(sink, string);
        string = pixel;
        if (c.nextFree < kMaxCodes) {
            c.hashCode[probe] = (uint16_t)c.nextFree++;
            c.hashKey[probe] = key;
        } else {
            ClearTable(sink);
        }
    }
    stdGif_PutCode(sink, string);
    stdGif_PutCode(sink, c.endCode);
    // Pushes out the last partial byte before the final sub-block.
    if (sink->bitCount > 0)
        PutByte(sink, (uint8_t)sink->bits);
    sink->bits = 0;
    sink->bitCount = 0;
    FlushBlock(sink);
}

} // namespace

// Codes are packed least significant bit first across sub-blocks; bytes are added above the held
// bits until a whole code is there, e.g. 9-bit codes from bits 0x3FF give 0x1FF and leave one bit.
int stdGif_DecodeLzw(stdGifSource* s)
{
    const int size = gCodec.codeSize;
    while (s->bitCount < size) {
        if (s->blockPos >= s->blockLength) {
            if (s->pos >= s->size)
                return -1;
            const int n = s->data[s->pos++];
            // A zero length byte (the terminator) or a block running past the file yields -1.
            if (n == 0 || (size_t)n > s->size - s->pos)
                return -1;
            memcpy(s->block, s->data + s->pos, (size_t)n);
            s->pos += (size_t)n;
            s->blockLength = n;
            s->blockPos = 0;
        }
        s->bits |= (uint32_t)s->block[s->blockPos++] << s->bitCount;
        s->bitCount += 8;
    }
    const int code = (int)(s->bits & ((1u << size) - 1));
    s->bits >>= size;
    s->bitCount -= size;
    return code;
}

void stdGif_PutCode(stdGifSink* sink, int code)
{
    Codec& c = gCodec;
    sink->bits |= (uint32_t)code << sink->bitCount;
    sink->bitCount += c.codeSize;
    while (sink->bitCount >= 8) {
        PutByte(sink, (uint8_t)sink->bits);
        sink->bits >>= 8;
        sink->bitCount -= 8;
    }
    // After a clear the width returns to 9 bits; otherwise it grows once nextFree passes maxCode.
    // At 12 bits maxCode is 4096, which nextFree never passes, so the width stops there.
    if (c.clearPending) {
        c.codeSize = c.initialSize;
        c.maxCode = (1 << c.codeSize) - 1;
        c.clearPending = false;
    } else if (c.nextFree > c.maxCode) {
        c.codeSize++;
        c.maxCode = c.codeSize == kMaxBits ? kMaxCodes : (1 << c.codeSize) - 1;
    }
}

stdBitmap* stdGif_Load(const char* path, int wantSurface, int allowVideoMemory)
{
    std::vector<uint8_t> bytes;
    if (!stdPictureFile_ReadWhole(path, bytes))
        return nullptr;
    stdBitmap* bitmap = stdPictureFile_NewBitmap(path, &stdColor_cfIndexed8, STDBITMAP_PALETTE);
    if (!bitmap)
        return nullptr;
    stdByteReader in(bytes.data(), bytes.size());
    char signature[4] = {}, version[4] = {};
    in.Bytes(signature, 3);
    in.Bytes(version, 3);
    if (!in.Ok() || strncasecmp(signature, "GIF", 3) != 0)
        return Fail(bitmap, path);
    in.U16(); // logical screen width and height
    in.U16();
    const uint8_t screenFlags = in.U8();
    in.U8(); // background
    in.U8(); // aspect
    if (!in.Ok() || ((screenFlags & 0x80) && !ReadColorTable(in, screenFlags, bitmap)))
        return Fail(bitmap, path);
    // Extensions are skipped only in 89a files; in an 87a file a 0x21 fails the load.
    const bool is89a = version[0] == '8' && version[1] == '9' && (version[2] | 0x20) == 'a';
    uint8_t separator = in.U8();
    while (is89a && in.Ok() && separator == 0x21) {
        in.U8(); // label
        if (!SkipSubBlocks(in))
            return Fail(bitmap, path);
        separator = in.U8();
    }
    if (!in.Ok() || separator != 0x2C)
        return Fail(bitmap, path);
    in.U16(); // left and top are not kept
    in.U16();
    const int width = in.U16();
    const int height = in.U16();
    const uint8_t imageFlags = in.U8();
    if (!in.Ok() || !stdPictureFile_SideOk(width) || !stdPictureFile_SideOk(height)) {
        STD_ERROR("Error: Bad GIF picture size %d x %d.\n", width, height);
        return Fail(bitmap, path);
    }
    // A local table is read into the same palette, replacing the global one.
    if ((imageFlags & 0x80) && !ReadColorTable(in, imageFlags, bitmap))
        return Fail(bitmap, path);
    // A picture without any colour table still carries the palette it flags.
    std::vector<uint8_t> pixels;
    if (!stdPictureFile_EnsurePalette(bitmap) ||
        !DecodeImage(in, bytes.data(), bytes.size(), width, height, (imageFlags & 0x40) != 0, pixels) ||
        !stdPictureFile_AddFrame(bitmap, width, height, pixels.data(), width, wantSurface, allowVideoMemory))
        return Fail(bitmap, path);
    // The trailer byte is read but not checked.
    in.U8(); // the trailer
    return bitmap;
}

int stdGif_Write(const char* path, const stdBitmap* bitmap)
{
    std::vector<uint8_t> rows;
    int width, height;
    if (!stdPictureFile_Get8BitRows(bitmap, rows, &width, &height, "GIF") || rows.empty())
        return 0;
    stdByteWriter out;
    out.Bytes("GIF89a", 6);
    out.U16((uint16_t)width);
    out.U16((uint16_t)height);
    // Flag bit 0x80 and low bits 7 declare the 256-entry global table of 768 bytes written next.
    out.U8(0xF7);
    out.U8(0);
    out.U8(0);
    if (bitmap->palette)
        out.Bytes(bitmap->palette, 768);
    else
        out.Zeros(768);
    out.U8(0x2C);
    out.U16(0);
    out.U16(0);
    out.U16((uint16_t)width);
    out.U16((uint16_t)height);
    // No local table and rows in plain order.
    out.U8(0);
    out.U8(8);
    stdGifSink sink{};
    EncodePixels(&sink, rows.data(), rows.size());
    out.Bytes(sink.out.data(), sink.out.size());
    // A zero-length sub-block ends the image data, and ';' is the trailer.
    out.U8(0);
    out.U8(';');
    return stdPictureFile_WriteWhole(path, out.bytes);
}
