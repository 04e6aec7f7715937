// Frame codec 47 (see VrellCodec47.h).
#include "Video/VrellCodec47.h"

#include "Video/VrellLog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Buffers, tables and sequence tracking shared by every codec call between Open and Close.
VrellCodec47State VrellCodec47_state{};

// Each entry is a pixel step of (x, y). SetTables turns the entries into byte offsets for the
// current row width.
const int8_t VrellMotionVectors[VRELL_MOTION_VECTORS][2] = {
    {0, 0}, {-1, -43}, {6, -43}, {-9, -42}, {13, -41}, {-16, -40}, {19, -39}, {-23, -36},
    {26, -34}, {-2, -33}, {4, -33}, {-29, -32}, {-9, -32}, {11, -31}, {-16, -29}, {32, -29},
    {18, -28}, {-34, -26}, {-22, -25}, {-1, -25}, {3, -25}, {-7, -24}, {8, -24}, {24, -23},
    {36, -23}, {-12, -22}, {13, -21}, {-38, -20}, {0, -20}, {-27, -19}, {-4, -19}, {4, -19},
    {-17, -18}, {-8, -17}, {8, -17}, {18, -17}, {28, -17}, {39, -17}, {-12, -15}, {12, -15},
    {-21, -14}, {-1, -14}, {1, -14}, {-41, -13}, {-5, -13}, {5, -13}, {21, -13}, {-31, -12},
    {-15, -11}, {-8, -11}, {8, -11}, {15, -11}, {-2, -10}, {1, -10}, {31, -10}, {-23, -9},
    {-11, -9}, {-5, -9}, {4, -9}, {11, -9}, {42, -9}, {6, -8}, {24, -8}, {-18, -7},
    {-7, -7}, {-3, -7}, {-1, -7}, {2, -7}, {18, -7}, {-43, -6}, {-13, -6}, {-4, -6},
    {4, -6}, {8, -6}, {-33, -5}, {-9, -5}, {-2, -5}, {0, -5}, {2, -5}, {5, -5},
    {13, -5}, {-25, -4}, {-6, -4}, {-3, -4}, {3, -4}, {9, -4}, {-19, -3}, {-7, -3},
    {-4, -3}, {-2, -3}, {-1, -3}, {0, -3}, {1, -3}, {2, -3}, {4, -3}, {6, -3},
    {33, -3}, {-14, -2}, {-10, -2}, {-5, -2}, {-3, -2}, {-2, -2}, {-1, -2}, {0, -2},
    {1, -2}, {2, -2}, {3, -2}, {5, -2}, {7, -2}, {14, -2}, {19, -2}, {25, -2},
    {43, -2}, {-7, -1}, {-3, -1}, {-2, -1}, {-1, -1}, {0, -1}, {1, -1}, {2, -1},
    {3, -1}, {10, -1}, {-5, 0}, {-3, 0}, {-2, 0}, {-1, 0}, {1, 0}, {2, 0},
    {3, 0}, {5, 0}, {7, 0}, {-10, 1}, {-7, 1}, {-3, 1}, {-2, 1}, {-1, 1},
    {0, 1}, {1, 1}, {2, 1}, {3, 1}, {-43, 2}, {-25, 2}, {-19, 2}, {-14, 2},
    {-5, 2}, {-3, 2}, {-2, 2}, {-1, 2}, {0, 2}, {1, 2}, {2, 2}, {3, 2},
    {5, 2}, {7, 2}, {10, 2}, {14, 2}, {-33, 3}, {-6, 3}, {-4, 3}, {-2, 3},
    {-1, 3}, {0, 3}, {1, 3}, {2, 3}, {4, 3}, {19, 3}, {-9, 4}, {-3, 4},
    {3, 4}, {7, 4}, {25, 4}, {-13, 5}, {-5, 5}, {-2, 5}, {0, 5}, {2, 5},
    {5, 5}, {9, 5}, {33, 5}, {-8, 6}, {-4, 6}, {4, 6}, {13, 6}, {43, 6},
    {-18, 7}, {-2, 7}, {0, 7}, {2, 7}, {7, 7}, {18, 7}, {-24, 8}, {-6, 8},
    {-42, 9}, {-11, 9}, {-4, 9}, {5, 9}, {11, 9}, {23, 9}, {-31, 10}, {-1, 10},
    {2, 10}, {-15, 11}, {-8, 11}, {8, 11}, {15, 11}, {31, 12}, {-21, 13}, {-5, 13},
    {5, 13}, {41, 13}, {-1, 14}, {1, 14}, {21, 14}, {-12, 15}, {12, 15}, {-39, 17},
    {-28, 17}, {-18, 17}, {-8, 17}, {8, 17}, {17, 18}, {-4, 19}, {0, 19}, {4, 19},
    {27, 19}, {38, 20}, {-13, 21}, {12, 22}, {-36, 23}, {-24, 23}, {-8, 24}, {7, 24},
    {-3, 25}, {1, 25}, {22, 25}, {34, 26}, {-18, 28}, {-32, 29}, {16, 29}, {-11, 31},
    {9, 32}, {29, 32}, {-4, 33}, {2, 33}, {-26, 34}, {23, 36}, {-19, 39}, {16, 40},
    {-13, 41}, {9, 42}, {-6, 43}, {1, 43}, {0, 0}, {0, 0}, {0, 0},
};

// Points on the border of a 4 by 4 and an 8 by 8 block, given as (x, y). A glyph is built from a
// line between two of these points.
const int8_t VrellGlyphEdge4[16][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {3, 3}, {2, 3},
                                       {1, 3}, {0, 3}, {0, 2}, {0, 1}, {1, 1}, {2, 1}, {2, 2}, {1, 2}};
const int8_t VrellGlyphEdge8[16][2] = {{0, 0}, {2, 0}, {5, 0}, {7, 0}, {7, 1}, {7, 3}, {7, 4}, {7, 6},
                                       {7, 7}, {5, 7}, {2, 7}, {0, 7}, {0, 6}, {0, 4}, {0, 3}, {0, 1}};

namespace {

VrellCodec47State& C = VrellCodec47_state;

enum Side { kTop, kBottom, kLeft, kRight, kInner };
enum Extend { kUp, kDown, kToLeft, kToRight, kNone };
// Row: side of the line's end point; column: side of its start point.
constexpr Extend kExtendRule[5][5] = {
    {kUp, kToRight, kUp, kUp, kUp},
    {kToRight, kDown, kDown, kDown, kDown},
    {kUp, kDown, kToLeft, kUp, kToLeft},
    {kUp, kDown, kUp, kToRight, kToRight},
    {kUp, kDown, kToLeft, kToRight, kNone},
};

// The top and bottom rows are tested first, so corner cells count as top or bottom and never as
// left or right.
Side SideOf(int x, int y, int n)
{
    if (y == 0)
        return kTop;
    if (y == n - 1)
        return kBottom;
    if (x == 0)
        return kLeft;
    if (x == n - 1)
        return kRight;
    return kInner;
}

// Sets the cell, then fills from it to the block edge in the given direction, so one side of the
// line becomes a solid region.
void Mark(uint8_t* grid, int n, int x, int y, Extend e)
{
    grid[y * n + x] = 1;
    switch (e) {
    case kUp:
        for (int r = y; r >= 0; r--)
            grid[r * n + x] = 1;
        break;
    case kDown:
        for (int r = y; r < n; r++)
            grid[r * n + x] = 1;
        break;
    case kToLeft:
        for (int c = x; c >= 0; c--)
            grid[y * n + c] = 1;
        break;
    case kToRight:
        for (int c = x; c < n; c++)
            grid[y * n + c] = 1;
        break;
    case kNone:
        break;
    }
}

} // namespace

// Builds 256 glyphs for every ordered pair of edge points, indexed 16 * i + j. A line is drawn
// from point j to point i and extended by the rule for their two sides. Marked cells go to part 0
// and the others to part 1.
void VrellGlyph_Build(int n, VrellGlyph* glyphs)
{
    const int8_t(*edge)[2] = n == 4 ? VrellGlyphEdge4 : VrellGlyphEdge8;
    for (int i = 0; i < 16; i++) {
        for (int j = 0; j < 16; j++) {
            uint8_t grid[64] = {};
            int xi = edge[i][0], yi = edge[i][1], xj = edge[j][0], yj = edge[j][1];
            int t = std::max(std::abs(xi - xj), std::abs(yi - yj));
            Extend e = kExtendRule[SideOf(xi, yi, n)][SideOf(xj, yj, n)];
            for (int k = 0; k <= t; k++) {
                // The line is stepped with rounding: from x = 0 to x = 3, t is 3 and step k = 1
                // gives (0 * 2 + 3 + 1) / 3 = 1.
                int x = t ? (xj * (t - k) + xi * k + t / 2) / t : xi;
                int y = t ? (yj * (t - k) + yi * k + t / 2) / t : yi;
                Mark(grid, n, x, y, e);
            }
            VrellGlyph& g = glyphs[16 * i + j];
            g.count[0] = g.count[1] = 0;
            // Cells are listed from the highest index down, so each part holds them in descending
            // order.
            for (int c = n * n - 1; c >= 0; c--) {
                int part = grid[c] ? 0 : 1;
                g.cells[part][g.count[part]++] = (uint8_t)c;
            }
        }
    }
}

// Cell c of an n-wide block becomes the byte offset c % n + (c / n) * width. For n = 8 and width
// 320, cell 10 gives 2 + 320 = 322.
void VrellGlyph_SetOffsets(int n, VrellGlyph* glyphs, int width)
{
    for (int g = 0; g < 256; g++)
        for (int part = 0; part < 2; part++)
            for (int k = 0; k < glyphs[g].count[part]; k++) {
                int c = glyphs[g].cells[part][k];
                glyphs[g].offsets[part][k] = (int16_t)(c % n + c / n * width);
            }
}

// Open and decode return their own result, close returns 0, and any other command returns -1.
int VrellCodec_Dispatch(const VrellCodecOps& ops, int command, const VrellCodecCall* call)
{
    switch (command) {
    case VRELLCODEC_OPEN:
        return ops.open(call->maxWidth, call->maxHeight);
    case VRELLCODEC_CLOSE:
        ops.close();
        return 0;
    case VRELLCODEC_DECODE:
        return ops.decode(call);
    default:
        return -1;
    }
}

// Each code byte covers (code >> 1) + 1 bytes, from 1 to 128. An odd code repeats the next byte;
// an even code copies that many literal bytes. For example, 0x07 writes four copies of one byte.
// Runs are clipped to the room left in the output and to the input, and the count of bytes written
// is returned.
size_t VrellRle_Decode(uint8_t* dst, size_t count, const uint8_t* src, size_t srcSize)
{
    size_t out = 0, in = 0;
    while (out < count && in < srcSize) {
        uint8_t code = src[in++];
        size_t n = std::min<size_t>((code >> 1) + 1, count - out);
        if (code & 1) {
            if (in >= srcSize)
                break;
            memset(dst + out, src[in++], n);
        } else {
            n = std::min(n, srcSize - in);
            memcpy(dst + out, src + in, n);
            in += n;
        }
        out += n;
    }
    return out;
}

bool VrellInterp_Read(uint8_t* table, const uint8_t* src, size_t srcSize)
{
    if (srcSize < VRELL_INTERP_TABLE_BYTES)
        return false;
    // Only pairs with a <= b are stored, row by row. Each value is written to both (a, b) and (b,
    // a), so the table is symmetric.
    for (int a = 0; a < 256; a++)
        for (int b = a; b < 256; b++) {
            uint8_t v = *src++;
            table[a * 256 + b] = v;
            table[b * 256 + a] = v;
        }
    return true;
}

// Doubles a half-size picture. Odd rows hold the source pixels in odd columns, with the even
// columns taken from the table for the left and right neighbours. Row 0 copies row 1, and the
// other even rows use the table for the rows above and below. Only as many source rows as the
// input holds are used.
void VrellInterp_Upscale(uint8_t* dst, int rowDistance, int width, int height, const uint8_t* src, size_t srcSize,
                         const uint8_t* table)
{
    int halfW = width / 2, halfH = height / 2;
    if (halfW <= 0 || halfH <= 0)
        return;
    int rows = (int)std::min<size_t>((size_t)halfH, srcSize / (size_t)halfW);
    for (int r = 0; r < rows; r++) {
        const uint8_t* in = src + (size_t)r * halfW;
        uint8_t* out = dst + (size_t)(2 * r + 1) * rowDistance;
        uint8_t prev = in[0];
        // The first pixel has no left neighbour, so it is doubled instead of interpolated.
        out[0] = out[1] = prev;
        for (int i = 1; i < halfW; i++) {
            uint8_t q = in[i];
            out[2 * i] = table[prev * 256 + q];
            out[2 * i + 1] = q;
            prev = q;
        }
    }
    if (rows > 0)
        memcpy(dst, dst + rowDistance, (size_t)halfW * 2);
    for (int r = 1; r < rows; r++) {
        uint8_t* out = dst + (size_t)(2 * r) * rowDistance;
        const uint8_t* above = out - rowDistance;
        const uint8_t* below = out + rowDistance;
        for (int i = 0; i < halfW * 2; i++)
            out[i] = table[below[i] * 256 + above[i]];
    }
}

namespace {

// One block-coded frame: three buffers at the same offsets, and the input.
struct BlockDecode {
    // The buffer being written; previous and older are only read, through motion and copy codes.
    uint8_t* work;
    const uint8_t* previous;
    const uint8_t* older;
    int width;
    size_t area; // bytes of the picture in each buffer
    const uint8_t* in;
    const uint8_t* end;
    const uint8_t* fill; // the four header colours
    bool bFailed;

    // A shortfall sets bFailed, which stays set. Each block routine checks it and stops.
    bool Need(size_t n)
    {
        if ((size_t)(end - in) >= n)
            return true;
        bFailed = true;
        return false;
    }
    // On failure this returns 0, so callers must check bFailed before using the value.
    uint8_t Byte() { return Need(1) ? *in++ : 0; }

    // Rows of a fixed size, so each is a word move or two.
    template <int N>
    void Copy(size_t dst, const uint8_t* src)
    {
        for (int r = 0; r < N; r++)
            memcpy(work + dst + (size_t)r * width, src + (size_t)r * width, N);
    }
    template <int N>
    void Fill(size_t dst, uint8_t colour)
    {
        for (int r = 0; r < N; r++)
            memset(work + dst + (size_t)r * width, colour, N);
    }
    // A motion copy from the previous frame; refused when it leaves the picture.
    template <int N>
    void Motion(size_t dst, int code)
    {
        int64_t src = (int64_t)dst + C.motion[code];
        // The whole N by N source block must lie inside the picture area of the previous buffer. A
        // negative start or a block running past the area fails the frame.
        if (src < 0 || (size_t)src + (size_t)(N - 1) * width + N > area) {
            bFailed = true;
            return;
        }
        Copy<N>(dst, previous + src);
    }
    // Part 0 cells, the side marked by the line, take colour a; part 1 cells take colour b.
    void Glyph(size_t dst, const VrellGlyph& g, uint8_t a, uint8_t b)
    {
        uint8_t* p = work + dst;
        for (int k = 0; k < g.count[0]; k++)
            p[g.offsets[0][k]] = a;
        for (int k = 0; k < g.count[1]; k++)
            p[g.offsets[1][k]] = b;
    }

    void Block2(size_t dst)
    {
        // For 2 by 2 blocks, 0xFD is a motion code, since there is no 2 by 2 glyph. 0xFF reads
        // four raw pixels in row order.
        uint8_t code = Byte();
        if (bFailed)
            return;
        if (code <= 0xF7 || code == 0xFD) {
            Motion<2>(dst, code);
        } else if (code <= 0xFB) {
            Fill<2>(dst, fill[code - 0xF8]);
        } else if (code == 0xFC) {
            Copy<2>(dst, older + dst);
        } else if (code == 0xFE) {
            Fill<2>(dst, Byte());
        } else if (Need(4)) {
            work[dst] = in[0];
            work[dst + 1] = in[1];
            work[dst + width] = in[2];
            work[dst + width + 1] = in[3];
            in += 4;
        }
    }

    // A block of N (8 or 4) pixels; 0xFF splits it into four of N / 2.
    template <int N>
    void Block(size_t dst)
    {
        // Codes 0xF8 to 0xFB pick one of the four header fill colours. 0xFC copies the same place
        // from the older buffer, and 0xFE fills with the next byte. 0xFF decodes four quarter
        // blocks in raster order.
        uint8_t code = Byte();
        if (bFailed)
            return;
        if (code <= 0xF7) {
            Motion<N>(dst, code);
        } else if (code <= 0xFB) {
            Fill<N>(dst, fill[code - 0xF8]);
        } else if (code == 0xFC) {
            Copy<N>(dst, older + dst);
        } else if (code == 0xFD) {
            if (Need(3)) {
                Glyph(dst, (N == 8 ? C.glyph8 : C.glyph4)[in[0]], in[1], in[2]);
                in += 3;
            }
        } else if (code == 0xFE) {
            Fill<N>(dst, Byte());
        } else {
            constexpr int h = N / 2;
            const size_t quarters[4] = {dst, dst + h, dst + (size_t)h * width, dst + (size_t)h * width + h};
            for (size_t q : quarters) {
                if constexpr (N == 8)
                    Block<4>(q);
                else
                    Block2(q);
                if (bFailed)
                    return;
            }
        }
    }
};

// Each vector becomes dx + dy * width, so (2, -3) at width 320 is 2 - 960 = -958. Glyph offsets
// are rebuilt for the same width.
void SetTables(int width)
{
    for (int k = 0; k < VRELL_MOTION_VECTORS; k++)
        C.motion[k] = VrellMotionVectors[k][0] + VrellMotionVectors[k][1] * width;
    VrellGlyph_SetOffsets(4, C.glyph4, width);
    VrellGlyph_SetOffsets(8, C.glyph8, width);
    C.tableWidth = width;
}

int Refuse(const char* why)
{
    VrellLog_Error("Codec 47: %s\n", why);
    return -1;
}

// Type 2, 3 and 4 frames with rotation 0 may be skipped when the player is late.
bool SkipWhenLate(uint8_t type, uint8_t rotation, uint32_t flags)
{
    // These types only repeat or patch earlier pictures and keep the buffers in place, so dropping
    // them leaves the history intact.
    return type >= 2 && type <= 4 && rotation == 0 && (flags & VRELLDECODE_LATE);
}

// Rotation 1 swaps the work and previous buffers. Rotation 2 makes the decoded picture the
// previous one, the previous one the older one, and reuses the older buffer for work. Rotation 0
// leaves the buffers as they are.
void Rotate(uint8_t rotation)
{
    if (rotation == 1) {
        std::swap(C.pWork, C.pPrevious);
    } else if (rotation == 2) {
        uint8_t* decoded = C.pWork;
        C.pWork = C.pOlder;
        C.pOlder = C.pPrevious;
        C.pPrevious = decoded;
    }
}

// Returns 1 on failure. The height is rounded up to a multiple of 8 (201 becomes 208), so whole 8
// by 8 blocks fit. Three zeroed buffers share one allocation. lastSequence of -1 makes sequence 0
// count as in order, and tableWidth of -1 forces SetTables on the first frame.
int Open(int maxWidth, int maxHeight)
{
    if (maxWidth <= 0 || maxHeight <= 0)
        return 1;
    VrellGlyph_Build(4, C.glyph4);
    VrellGlyph_Build(8, C.glyph8);
    // Freeing first lets a second Open replace the buffers of the first.
    free(C.pBuffers);
    C.bufferSize = (size_t)((maxHeight + 7) & ~7) * maxWidth;
    C.pBuffers = static_cast<uint8_t*>(calloc(C.bufferSize, 3));
    if (!C.pBuffers)
        return 1;
    C.pWork = C.pBuffers;
    C.pPrevious = C.pBuffers + C.bufferSize;
    C.pOlder = C.pBuffers + 2 * C.bufferSize;
    C.maxWidth = maxWidth;
    C.maxHeight = maxHeight;
    C.lastSequence = -1;
    C.tableWidth = -1;
    return 0;
}

void Close()
{
    free(C.pBuffers);
    C.pBuffers = C.pWork = C.pPrevious = C.pOlder = nullptr;
    C.bufferSize = 0;
}

int Decode(const VrellCodecCall* call)
{
    if (!C.pBuffers)
        return Refuse("not open");
    if (call->size < VRELL_OBJECT_HEADER + VRELL47_HEADER)
        return Refuse("object too short");
    const uint8_t* obj = call->object;
    // Width and height are little-endian at bytes 6 to 9 of the object header. Both must fit
    // inside the buffers made by Open.
    int width = obj[6] | obj[7] << 8, height = obj[8] | obj[9] << 8;
    if (width > C.maxWidth || height > C.maxHeight)
        return Refuse("object larger than the picture");
    const uint8_t* hdr = obj + VRELL_OBJECT_HEADER;
    const uint8_t* in = hdr + VRELL47_HEADER;
    const uint8_t* end = obj + call->size;
    uint16_t sequence = (uint16_t)(hdr[0] | hdr[1] << 8);
    uint8_t type = hdr[2], rotation = hdr[3], flags = hdr[4];
    size_t area = (size_t)((height + 7) & ~7) * width;
    // The offsets follow the object's row distance on every frame, so glyphs
    // and motion copies never reach past the rows they were made for.
    if (width != C.tableWidth)
        SetTables(width);
    // Sequence 0 starts over: the older and previous buffers are filled with the header colours at
    // offsets 12 and 13.
    if (sequence == 0) {
        C.lastSequence = -1;
        memset(C.pOlder, hdr[12], area);
        memset(C.pPrevious, hdr[13], area);
    }
    // Flag bit 0 means an interpolation table comes before the picture data. It is kept for later
    // type 1 frames.
    if (flags & 1) {
        if (!VrellInterp_Read(C.interp, in, (size_t)(end - in)))
            return Refuse("interpolation table cut short");
        in += VRELL_INTERP_TABLE_BYTES;
    }
    size_t avail = (size_t)(end - in);
    // Compared in 16 bits, so 65535 followed by 0 is in order, and -1 followed by 0 is too.
    bool bInSequence = (uint16_t)(C.lastSequence + 1) == sequence;
    // A skipped frame still advances the sequence, so the next frame stays in order. It returns 1
    // and shows nothing.
    if (SkipWhenLate(type, rotation, call->flags)) {
        C.lastSequence = (int16_t)sequence;
        return 1;
    }
    switch (type) {
    case 0:
        // Raw pixels, clipped to the input that is present.
        memcpy(C.pWork, in, std::min(avail, (size_t)width * height));
        break;
    case 1:
        VrellInterp_Upscale(C.pWork, width, width, height, in, avail, C.interp);
        break;
    case 2: {
        // Block data builds on the previous frames, so an out-of-order frame is dropped with 0.
        // Nothing is shown and the buffers are not rotated.
        if (!bInSequence)
            return 0;
        if (width % 8)
            return Refuse("block-coded width not a multiple of 8");
        BlockDecode d{C.pWork, C.pPrevious, C.pOlder, width, area, in, end, hdr + 8, false};
        // Blocks run in raster order. The area is rounded to whole block rows, so the last row of
        // blocks stays inside the buffer.
        for (int by = 0; by < height && !d.bFailed; by += 8)
            for (int bx = 0; bx < width && !d.bFailed; bx += 8)
                d.Block<8>((size_t)by * width + bx);
        if (d.bFailed)
            return Refuse("block data cut short or a motion copy leaves the picture");
        break;
    }
    case 3:
        memcpy(C.pWork, C.pPrevious, (size_t)width * height);
        break;
    case 4:
        memcpy(C.pWork, C.pOlder, (size_t)width * height);
        break;
    case 5: {
        // The output byte count is a little-endian 32-bit value at header bytes 14 to 17, clipped
        // to the area.
        uint32_t count = (uint32_t)hdr[14] | (uint32_t)hdr[15] << 8 | (uint32_t)hdr[16] << 16 | (uint32_t)hdr[17] << 24;
        VrellRle_Decode(C.pWork, std::min<size_t>(count, area), in, avail);
        break;
    }
    default:
        break;
    }
    // Unknown types decode nothing and show nothing, but they still rotate below when they are in
    // order.
    if (type <= 5)
        VrellReader_ShowBuffer(C.pWork, width, call, width, height);
    // Only frames in order rotate the buffers and advance the sequence.
    if (bInSequence) {
        Rotate(rotation);
        C.lastSequence = (int16_t)sequence;
    }
    return 0;
}

} // namespace

// Entry point for the player. The operations table is built once and passed to the shared
// dispatcher.
int VrellCodec47(int command, const VrellCodecCall* call)
{
    static const VrellCodecOps ops = {Open, Close, Decode};
    return VrellCodec_Dispatch(ops, command, call);
}
