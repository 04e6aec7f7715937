// ".san" videos from code (see genVideo.h).
#include "genVideo.h"

#include "General/stdByteIO.h"
#include "Video/VrellCodec47.h"
#include "Video/VrellAudio.h"
#include "Video/VrellCodec48.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Always writes exactly four bytes: a tag shorter than four characters is padded with spaces, and
// anything past the fourth character is dropped.
void Tag(stdByteWriter& w, const std::string& tag)
{
    for (int i = 0; i < 4; i++)
        w.U8(i < (int)tag.size() ? (uint8_t)tag[i] : ' ');
}

// Writes the most significant byte first, so 0x12345678 becomes 12 34 56 78. The container's tag
// sizes use this order.
void BigEndian32(stdByteWriter& w, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        w.U8((uint8_t)(v >> shift));
}

// Builds the AVHD payload: the version, a zero byte, the frame count, two zero bytes, a 768-byte
// palette, the fps and two zero bytes. A negative frameCount means frames.size() + 1, so 10 frames
// give 11.
genBytes HeaderPayload(const genSanSpec& spec)
{
    stdByteWriter w;
    w.U8(spec.version);
    w.U8(0);
    int count = spec.frameCount >= 0 ? spec.frameCount : (int)spec.frames.size() + 1;
    w.U16((uint16_t)count);
    w.U16(0);
    // The palette is resized to 768 bytes, so a short palette is zero-filled and a longer one is
    // cut.
    genBytes pal = spec.palette;
    pal.resize(768, 0);
    w.Bytes(pal.data(), 768);
    w.U16(spec.fps);
    w.U16(0);
    return w.bytes;
}

// A linear congruential generator. Next drops the low 8 bits of the state, so Byte returns bits 8
// to 15 of the state. Range is inclusive on both ends and needs hi >= lo.
struct Lcg {
    uint32_t s;
    uint32_t Next()
    {
        s = s * 1664525u + 1013904223u;
        return s >> 8;
    }
    uint8_t Byte() { return (uint8_t)Next(); }
    int Range(int lo, int hi) { return lo + (int)(Next() % (uint32_t)(hi - lo + 1)); }
};

// True when the whole n-by-n block with its top-left corner at (x, y) lies inside width by height.
bool Inside(int x, int y, int n, int width, int height) { return x >= 0 && y >= 0 && x + n <= width && y + n <= height; }

// A motion index of table `vectors` that keeps an n-block at (x, y) inside.
bool MotionInside(int k, int x, int y, int n, int width, int height, int selector)
{
    int mx, my;
    // The selector picks which vector table index k is looked up in.
    VrellCodec48_Vector(selector, k, &mx, &my);
    return Inside(x + mx, y + my, n, width, height);
}

// Draws up to 64 random indices in 0..maxIndex and returns the first that keeps the block inside.
// If every draw fails, it falls back to index 0.
int ValidMotion(Lcg& rng, int x, int y, int n, int width, int height, int selector, int maxIndex)
{
    for (int tries = 0; tries < 64; tries++) {
        int k = rng.Range(0, maxIndex);
        if (MotionInside(k, x, y, n, width, height, selector))
            return k;
    }
    return 0; // vector (0, 0) in both tables
}

} // namespace

// Lays out a VKVD container: the AVHD header, then one FRAM per frame holding that frame's chunks.
// Both the VKVD size and each FRAM size are first written as zero, then patched once their
// contents are known.
genBytes genSan_Build(const genSanSpec& spec)
{
    stdByteWriter w;
    Tag(w, "VKVD");
    BigEndian32(w, 0);
    genBytes header = HeaderPayload(spec);
    Tag(w, "AVHD");
    BigEndian32(w, (uint32_t)header.size());
    w.Bytes(header.data(), header.size());
    for (const genSanFrame& frame : spec.frames) {
        Tag(w, "FRAM");
        size_t sizeAt = w.Size();
        BigEndian32(w, 0);
        for (const genSanChunk& c : frame) {
            // A padded chunk gets a zero byte first when the write position is odd, so its tag
            // starts on an even offset. The pad byte counts toward the frame's size.
            if (c.bPad && (w.Size() & 1))
                w.U8(0);
            Tag(w, c.tag);
            BigEndian32(w, (uint32_t)c.payload.size());
            w.Bytes(c.payload.data(), c.payload.size());
        }
        // The frame size covers only what follows the four size bytes. The FRAM tag and its size
        // field are excluded.
        uint32_t size = (uint32_t)(w.Size() - sizeAt - 4);
        for (int i = 0; i < 4; i++)
            w.bytes[sizeAt + i] = (uint8_t)(size >> (24 - 8 * i));
    }
    // The total leaves out the leading VKVD tag and its own size field, which are 8 bytes.
    uint32_t total = (uint32_t)(w.Size() - 8);
    for (int i = 0; i < 4; i++)
        w.bytes[4 + i] = (uint8_t)(total >> (24 - 8 * i));
    return w.bytes;
}

bool genSan_Write(const std::string& path, const genSanSpec& spec) { return genCore_WriteFile(path, genSan_Build(spec)); }

// Object payload: a 14-byte header (codec, a zero byte, x, y, width, height and four zero bytes)
// followed by the codec data.
genBytes genSan_Object(uint8_t codec, int16_t x, int16_t y, uint16_t width, uint16_t height, const genBytes& data)
{
    stdByteWriter w;
    w.U8(codec);
    w.U8(0);
    w.S16(x);
    w.S16(y);
    w.U16(width);
    w.U16(height);
    w.U32(0);
    w.Bytes(data.data(), data.size());
    return w.bytes;
}

// Writes the 26-byte codec 47 header. Bit 0 of the flags is set whenever an interpolation table is
// passed, and the table goes between the header and the data.
genBytes genSan_Codec47(const genSan47Header& h, const genBytes* interp, const genBytes& data)
{
    stdByteWriter w;
    w.U16(h.sequence);
    w.U8(h.type);
    w.U8(h.rotation);
    w.U8((uint8_t)(h.flags | (interp ? 1 : 0)));
    w.Zeros(3);
    w.Bytes(h.fill, 4);
    w.U8(h.olderFill);
    w.U8(h.previousFill);
    w.U32(h.rleCount);
    w.Zeros(8);
    if (interp)
        w.Bytes(interp->data(), interp->size());
    w.Bytes(data.data(), data.size());
    return w.bytes;
}

// Writes the 16-byte codec 48 header. Here a passed interpolation table sets flag value 8, and the
// table is again placed before the data.
genBytes genSan_Codec48(const genSan48Header& h, const genBytes* interp, const genBytes& data)
{
    stdByteWriter w;
    w.U8(h.type);
    w.U8(h.selector);
    w.U16(h.sequence);
    w.U32(h.count);
    w.Zeros(4);
    w.U8((uint8_t)(h.flags | (interp ? 8 : 0)));
    w.Zeros(3);
    if (interp)
        w.Bytes(interp->data(), interp->size());
    w.Bytes(data.data(), data.size());
    return w.bytes;
}

// Integer average rounded down, so 3 and 6 give 4.
uint8_t genSan_Average(uint8_t a, uint8_t b) { return (uint8_t)((a + b) / 2); }

// One entry for each pair a <= b, with a in the outer loop. That makes 256 * 257 / 2 = 32896
// entries.
genBytes genSan_InterpTable(uint8_t (*mix)(uint8_t, uint8_t))
{
    genBytes t;
    t.reserve(VRELL_INTERP_TABLE_BYTES);
    for (int a = 0; a < 256; a++)
        for (int b = a; b < 256; b++)
            t.push_back(mix((uint8_t)a, (uint8_t)b));
    return t;
}

// A run of 3 to 128 equal bytes becomes ((run - 1) << 1) | 1 plus the value. A literal stretch of
// 1 to 128 bytes becomes (lit - 1) << 1 plus the bytes. For example, A B C C C encodes as 02 A B
// 05 C.
genBytes genSan_Rle(const genBytes& raw)
{
    genBytes out;
    size_t i = 0;
    while (i < raw.size()) {
        size_t run = 1;
        while (i + run < raw.size() && run < 128 && raw[i + run] == raw[i])
            run++;
        if (run >= 3) {
            out.push_back((uint8_t)(((run - 1) << 1) | 1));
            out.push_back(raw[i]);
            i += run;
            continue;
        }
        size_t lit = 0;
        while (i + lit < raw.size() && lit < 128) {
            // A literal stops just before three equal bytes so that they can form a run. It always
            // holds at least one byte, because a run of three at i was already ruled out.
            if (i + lit + 2 < raw.size() && raw[i + lit] == raw[i + lit + 1] && raw[i + lit] == raw[i + lit + 2])
                break;
            lit++;
        }
        out.push_back((uint8_t)((lit - 1) << 1));
        out.insert(out.end(), raw.begin() + (long)i, raw.begin() + (long)(i + lit));
        i += lit;
    }
    return out;
}

namespace {

// Encodes cur against the previous and older frames; all three buffers share the stride width.
// Each block takes the first code that fits: unchanged from prev, unchanged from older (0xFC), one
// colour (0xFE), raw 2x2 pixels, or a split (0xFF).
struct Encoder47 {
    const uint8_t* cur;
    const uint8_t* prev;
    const uint8_t* older;
    int width;
    genBytes out;

    // Compares the n-by-n square at offset `at` in a with the same square in cur, row by row.
    bool Same(const uint8_t* a, size_t at, int n) const
    {
        for (int r = 0; r < n; r++)
            if (memcmp(a + at + (size_t)r * width, cur + at + (size_t)r * width, (size_t)n) != 0)
                return false;
        return true;
    }
    bool Flat(size_t at, int n) const
    {
        for (int r = 0; r < n; r++)
            for (int c = 0; c < n; c++)
                if (cur[at + (size_t)r * width + c] != cur[at])
                    return false;
        return true;
    }
    void Block(size_t at, int n)
    {
        if (Same(prev, at, n)) {
            out.push_back(0x00); // motion vector 0 is (0, 0)
        } else if (Same(older, at, n)) {
            out.push_back(0xFC);
        } else if (Flat(at, n)) {
            out.push_back(0xFE);
            out.push_back(cur[at]);
        } else if (n == 2) {
            out.push_back(0xFF);
            out.insert(out.end(), {cur[at], cur[at + 1], cur[at + width], cur[at + width + 1]});
        } else {
            out.push_back(0xFF);
            int h = n / 2;
            // The quadrants are coded in order: top-left, top-right, bottom-left, bottom-right.
            for (size_t q : {at, at + h, at + (size_t)h * width, at + (size_t)h * width + h})
                Block(q, h);
        }
    }
};

} // namespace

// Blocks are coded in raster order as full 8x8 squares, so width and height are expected to be
// multiples of 8.
genBytes genSan_Encode47(const uint8_t* cur, const uint8_t* previous, const uint8_t* older, int width, int height)
{
    Encoder47 e{cur, previous, older, width, {}};
    for (int y = 0; y < height; y += 8)
        for (int x = 0; x < width; x += 8)
            e.Block((size_t)y * width + x, 8);
    return e.out;
}

// Cycles through count codes, beginning with firstSpecial..count-1 and then 0..firstSpecial-1.
// With firstSpecial 0xF8 and count 256, turn 0 gives 0xF8, turn 8 gives 0, turn 255 gives 0xF7,
// and turn 256 gives 0xF8 again.
int genSan_CodeInTurn(int turn, int firstSpecial, int count)
{
    int k = turn % count, specials = count - firstSpecial;
    return k < specials ? firstSpecial + k : k - specials;
}

namespace {

// Builds a codec 47 stream with random contents that cycles through the block codes. The 8, 4 and
// 2 levels each keep their own counter.
struct AllCodes47 {
    Lcg rng;
    int width, height; // height rounded up to 8
    int count8 = 0, count4 = 0, count2 = 0;
    genBytes out;

    // The next code of a level's cycle: every third block splits; the others
    // take the codes in turn, the special ones (0xF8 and up) first.
    int NextCode(int& counter)
    {
        int c = counter++;
        if (c % 3 == 0)
            return 0xFF;
        // The index skips the split turns. For c = 1, 2, 4 and 5 it is 0, 1, 2 and 3, giving 0xF8,
        // 0xF9, 0xFA and 0xFB. Count 255 keeps 0xFF out of this cycle.
        return genSan_CodeInTurn(c - c / 3 - 1, 0xF8, 255);
    }
    void Motion(int code, int x, int y, int n)
    {
        // Looks the motion index up in the selector 0 table. A vector that would leave the frame
        // is replaced by 0xFC.
        out.push_back(MotionInside(code, x, y, n, width, height, 0) ? (uint8_t)code : 0xFC);
    }
    void Block2(int x, int y)
    {
        // At the 2x2 level all 256 codes cycle. 0xFD is sent as a motion index, 0xFE carries one
        // byte, 0xFF carries four bytes, and 0xF8 to 0xFC stand alone.
        int code = genSan_CodeInTurn(count2++, 0xF8, 256);
        if (code <= 0xF7 || code == 0xFD)
            Motion(code, x, y, 2);
        else if (code == 0xFE)
            out.insert(out.end(), {0xFE, rng.Byte()});
        else if (code == 0xFF)
            out.insert(out.end(), {0xFF, rng.Byte(), rng.Byte(), rng.Byte(), rng.Byte()});
        else
            out.push_back((uint8_t)code);
    }
    void Block(int x, int y, int n)
    {
        // The 8 and 4 levels cycle independently. 0xFD carries three random bytes, and a split at
        // size 8 recurses to size 4, while a split at size 4 goes to Block2.
        int code = NextCode(n == 8 ? count8 : count4);
        if (code <= 0xF7) {
            Motion(code, x, y, n);
        } else if (code == 0xFD) {
            out.insert(out.end(), {0xFD, rng.Byte(), rng.Byte(), rng.Byte()});
        } else if (code == 0xFE) {
            out.insert(out.end(), {0xFE, rng.Byte()});
        } else if (code == 0xFF) {
            out.push_back(0xFF);
            int h = n / 2;
            int xs[4] = {x, x + h, x, x + h}, ys[4] = {y, y, y + h, y + h};
            for (int q = 0; q < 4; q++) {
                if (n == 8)
                    Block(xs[q], ys[q], 4);
                else
                    Block2(xs[q], ys[q]);
            }
        } else {
            out.push_back((uint8_t)code);
        }
    }
};

} // namespace

genBytes genSan_AllCodes47(int width, int height, uint32_t seed)
{
    // Height is rounded up to 8, so motion checks on the last partial block row use its full
    // extent, for example 100 becomes 104. Width is not rounded.
    AllCodes47 a{Lcg{seed}, width, (height + 7) & ~7, 0, 0, 0, {}};
    for (int y = 0; y < height; y += 8)
        for (int x = 0; x < width; x += 8)
            a.Block(x, y, 8);
    return a.out;
}

// Builds a codec 48 stream over the padded grid, cycling the codes from 0xF7. A motion code whose
// vector leaves the grid is sent as 0xFE with a random in-grid offset instead.
genBytes genSan_AllCodes48(int width, int height, int selector, uint32_t seed)
{
    Lcg rng{seed};
    int across = (width + 7) / 8, down = (height + 7) / 8, w = across * 8, h = down * 8;
    stdByteWriter out;
    // Returns dx + dy * w for a random shift in -8..8 that keeps the block inside, so dx -2, dy 3
    // at w 320 gives 958. It returns 0 after 64 failures.
    auto offset = [&](int x, int y, int n) {
        for (int tries = 0; tries < 64; tries++) {
            int dx = rng.Range(-8, 8), dy = rng.Range(-8, 8);
            if (Inside(x + dx, y + dy, n, w, h))
                return (int16_t)(dx + dy * w);
        }
        return (int16_t)0;
    };
    int turn = 0;
    for (int by = 0; by < down; by++) {
        for (int bx = 0; bx < across; bx++) {
            int code = genSan_CodeInTurn(turn++, 0xF7, 256);
            int x = bx * 8, y = by * 8;
            if (code <= 0xF6) {
                out.U8(MotionInside(code, x, y, 8, w, h, selector) ? (uint8_t)code : 0xFE);
                if (!MotionInside(code, x, y, 8, w, h, selector))
                    out.S16(offset(x, y, 8));
                continue;
            }
            out.U8((uint8_t)code);
            switch (code) {
            case 0xF7:
                // 0xF7 carries 64 random bytes.
                for (int i = 0; i < 64; i++)
                    out.U8(rng.Byte());
                break;
            case 0xF8:
                // 0xF8 carries 16 offsets, one for each 2x2 sub-block in raster order. 0xF9
                // carries 16 motion indices for the same sub-blocks.
                for (int k = 0; k < 16; k++)
                    out.S16(offset(x + (k % 4) * 2, y + (k / 4) * 2, 2));
                break;
            case 0xF9:
                for (int k = 0; k < 16; k++)
                    out.U8((uint8_t)ValidMotion(rng, x + (k % 4) * 2, y + (k / 4) * 2, 2, w, h, selector, 254));
                break;
            case 0xFA:
                // 0xFA carries 16 random bytes.
                for (int i = 0; i < 16; i++)
                    out.U8(rng.Byte());
                break;
            case 0xFB:
                // 0xFB and 0xFC do the same for the four 4x4 quadrants, with offsets and indices
                // respectively.
                for (int k = 0; k < 4; k++)
                    out.S16(offset(x + (k % 2) * 4, y + (k / 2) * 4, 4));
                break;
            case 0xFC:
                for (int k = 0; k < 4; k++)
                    out.U8((uint8_t)ValidMotion(rng, x + (k % 2) * 4, y + (k / 2) * 4, 4, w, h, selector, 254));
                break;
            case 0xFD:
                // 0xFD carries four random bytes, 0xFE carries a single offset for the whole
                // block, and 0xFF carries one random byte.
                for (int i = 0; i < 4; i++)
                    out.U8(rng.Byte());
                break;
            case 0xFE:
                out.S16(offset(x, y, 8));
                break;
            default: // 0xFF
                out.U8(rng.Byte());
                break;
            }
        }
    }
    return out.bytes;
}

// An 18-byte header (code, four zero bytes, subCode, ten zero bytes) followed by the data.
genBytes genSan_Iact(int16_t subCode, const genBytes& data, uint16_t code)
{
    stdByteWriter w;
    w.U16(code);
    w.Zeros(4);
    w.S16(subCode);
    w.Zeros(10);
    w.Bytes(data.data(), data.size());
    return w.bytes;
}

genBytes genSan_Xpal(uint16_t subCode, const std::vector<int16_t>& deltas, const genBytes& palette)
{
    stdByteWriter w;
    w.U16(0);
    w.U16(subCode);
    // Only subCodes 0 and 512 carry 768 deltas: missing entries become 0 and extra ones are
    // ignored. 512 also appends a 768-byte palette, and any other subCode yields four bytes.
    if (subCode == 0 || subCode == 512)
        for (int i = 0; i < 768; i++)
            w.S16(i < (int)deltas.size() ? deltas[i] : 0);
    if (subCode == 512) {
        genBytes pal = palette;
        pal.resize(768, 0);
        w.Bytes(pal.data(), 768);
    }
    return w.bytes;
}

// 20 bytes, all zero except textId at offset 16.
genBytes genSan_Tres(int16_t textId)
{
    stdByteWriter w;
    w.Zeros(4);
    w.U16(0); // flags
    w.Zeros(10);
    w.S16(textId);
    w.Zeros(2);
    return w.bytes;
}

genBytes genSan_AudioBlock(const int16_t* pairs, int leftShift, int rightShift)
{
    stdByteWriter body;
    // Left shift in the high nibble and right shift in the low one, so each shift must be 0 to 15.
    // Samples alternate left and right.
    body.U8((uint8_t)(leftShift << 4 | rightShift));
    for (int i = 0; i < 2 * VRELLAUDIO_PAIRS; i++) {
        int shift = i % 2 ? rightShift : leftShift;
        int v = pairs[i] >> shift;
        // A sample is stored as one signed byte only when shifting loses nothing and the result is
        // within -127..127. Otherwise it becomes 0x80 followed by the 16-bit value, high byte
        // first. With shift 2, a sample of 40 gives 0A and 41 gives 80 00 29.
        if ((v << shift) == pairs[i] && v >= -127 && v <= 127) {
            body.U8((uint8_t)(int8_t)v);
        } else {
            body.U8(0x80);
            body.U8((uint8_t)((uint16_t)pairs[i] >> 8));
            body.U8((uint8_t)pairs[i]);
        }
    }
    stdByteWriter out;
    // The body is prefixed with its length as two bytes, high byte first.
    out.U8((uint8_t)(body.Size() >> 8));
    out.U8((uint8_t)body.Size());
    out.Bytes(body.bytes.data(), body.Size());
    return out.bytes;
}

std::vector<genBytes> genSan_SplitAudio(const genBytes& stream, const std::vector<size_t>& cuts)
{
    std::vector<genBytes> parts;
    size_t from = 0;
    for (size_t cut : cuts) {
        // Each cut is clamped to lie between the previous cut and the stream's end. For a 100-byte
        // stream, cuts {40, 30, 150} give parts [0,40), [40,40), [40,100) and [100,100), so empty
        // parts are kept.
        cut = std::min(std::max(cut, from), stream.size());
        parts.push_back(genSan_Iact(0, genBytes(stream.begin() + (long)from, stream.begin() + (long)cut)));
        from = cut;
    }
    parts.push_back(genSan_Iact(0, genBytes(stream.begin() + (long)from, stream.end())));
    return parts;
}
