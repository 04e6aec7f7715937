// Frame codec 48 (see VrellCodec48.h).
#include "Video/VrellCodec48.h"

#include "Video/VrellLog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

VrellCodec48State VrellCodec48_state{};

// Selector 1 takes x from entry k mod 16 and y from entry k div 16: k = 17 gives (1, 1), k = 254
// gives (-17, -21).
const int8_t VrellCodec48_steps[16] = {0, 1, 2, 3, 5, 8, 13, 21, -1, -2, -3, -5, -8, -13, -17, -21};

void VrellCodec48_Vector(int selector, int k, int* x, int* y)
{
    if (selector == 1) {
        *x = VrellCodec48_steps[k % 16];
        *y = VrellCodec48_steps[k / 16];
    } else {
        *x = VrellMotionVectors[k][0];
        *y = VrellMotionVectors[k][1];
    }
}

namespace {

// Short alias for the codec's single global state, shared by every function below.
VrellCodec48State& C = VrellCodec48_state;

// One block-coded frame: the current buffer, the reference and the input.
struct BlockDecode {
    uint8_t* cur;
    const uint8_t* ref;
    // Row distance of both buffers, a multiple of 8 (blocks across × 8).
    int pitch;
    // Bytes of one padded picture (pitch × block rows × 8), the bound every reference copy is
    // checked against.
    size_t area;
    const uint8_t* in;
    const uint8_t* end;
    // The 256 × 256 interpolation table, indexed a * 256 + b.
    const uint8_t* T;
    // Set by short input or an out-of-picture copy; the block loops and the per-part loops stop as
    // soon as it is set.
    bool bFailed;

    // On a shortfall it also marks the whole frame failed, so callers only need to skip their
    // work.
    bool Need(size_t n)
    {
        if ((size_t)(end - in) >= n)
            return true;
        bFailed = true;
        return false;
    }
    // Little-endian signed 16 bits; the caller must already have checked the two bytes with Need.
    int16_t S16()
    {
        int16_t v = (int16_t)(in[0] | in[1] << 8);
        in += 2;
        return v;
    }
    // Copies an n x n part from the reference at its own position plus offset.
    void CopyAt(size_t dst, int64_t offset, int n)
    {
        int64_t src = (int64_t)dst + offset;
        // Only the source is checked: its last byte, at src + (n - 1) × pitch + n - 1, must lie
        // inside the picture. With n = 8 and pitch 320 this needs src + 2248 ≤ area.
        if (src < 0 || (size_t)src + (size_t)(n - 1) * pitch + n > area) {
            bFailed = true;
            return;
        }
        for (int r = 0; r < n; r++)
            memcpy(cur + dst + (size_t)r * pitch, ref + src + (size_t)r * pitch, (size_t)n);
    }
    // Index 255 has no vector and fails the frame; the rest use the offsets SetMotion precomputed
    // for the current pitch and selector.
    void CopyByIndex(size_t dst, uint8_t k, int n)
    {
        if (k >= VRELL_MOTION_VECTORS) {
            bFailed = true;
            return;
        }
        CopyAt(dst, C.motion[k], n);
    }
    void Fill2(size_t dst, uint8_t colour)
    {
        // One 2 × 2 square; the caller keeps dst inside a block.
        cur[dst] = cur[dst + 1] = cur[dst + pitch] = cur[dst + pitch + 1] = colour;
    }
    // Draws a 4 x 4 picture as 2 x 2 pixels each.
    void Draw4x4(size_t dst, const uint8_t M[4][4])
    {
        for (int r = 0; r < 4; r++)
            for (int c = 0; c < 4; c++)
                Fill2(dst + (size_t)2 * r * pitch + 2 * c, M[r][c]);
    }
    // A pixel next to the block; outside the picture (above the first block
    // row, or left of the very first pixel) the block's own colour stands in.
    uint8_t Near(size_t dst, int64_t offset, uint8_t own) const
    {
        int64_t at = (int64_t)dst + offset;
        // At column 0 of a later block row, offset -1 reads the last pixel of the row above.
        return at < 0 ? own : cur[at];
    }
    uint8_t I(uint8_t a, uint8_t b) const { return T[a * 256 + b]; }

    // The right column runs from the pixel above the block's column 7 down to c, with c in the
    // bottom-right. Each row's other entries are blended from the pixel left of the block toward
    // that row's right-hand entry.
    void OneColour(size_t dst, uint8_t c)
    {
        uint8_t M[4][4] = {};
        uint8_t a7 = Near(dst, 7 - (int64_t)pitch, c);
        M[3][3] = c;
        M[1][3] = I(a7, c);
        M[0][3] = I(a7, M[1][3]);
        M[2][3] = I(c, M[1][3]);
        for (int r = 0; r < 4; r++) {
            uint8_t L = Near(dst, (int64_t)2 * r * pitch - 1, M[r][3]);
            M[r][1] = I(L, M[r][3]);
            M[r][0] = I(L, M[r][1]);
            M[r][2] = I(M[r][3], M[r][1]);
        }
        Draw4x4(dst, M);
    }
    // The four colours sit at the odd cells (1,1), (1,3), (3,1) and (3,3). Row 0 blends them with
    // the pixels above columns 3 and 7, and row 2 blends between the colours' rows. Column 0
    // blends from the left neighbour, and column 2 lies between columns 3 and 1.
    void FourColours(size_t dst, const uint8_t* c)
    {
        uint8_t M[4][4] = {};
        M[1][1] = c[0];
        M[1][3] = c[1];
        M[3][1] = c[2];
        M[3][3] = c[3];
        M[0][1] = I(Near(dst, 3 - (int64_t)pitch, c[0]), c[0]);
        M[0][3] = I(Near(dst, 7 - (int64_t)pitch, c[1]), c[1]);
        M[2][3] = I(c[3], c[1]);
        M[2][1] = I(c[2], c[0]);
        for (int r = 0; r < 4; r++) {
            uint8_t L = Near(dst, (int64_t)2 * r * pitch - 1, M[r][1]);
            M[r][0] = I(L, M[r][1]);
            M[r][2] = I(M[r][3], M[r][1]);
        }
        Draw4x4(dst, M);
    }

    // Codes 0xF7 to 0xFF select the special forms below; every lower code is a table index that
    // copies the whole 8 × 8 block.
    void Block(size_t dst)
    {
        if (!Need(1))
            return;
        uint8_t code = *in++;
        // Top-left corners of the four 4 × 4 quarters, in reading order.
        size_t quarter4[4] = {dst, dst + 4, dst + (size_t)4 * pitch, dst + (size_t)4 * pitch + 4};
        switch (code) {
        // 64 raw bytes, row by row.
        case 0xF7:
            if (Need(64)) {
                for (int r = 0; r < 8; r++)
                    memcpy(cur + dst + (size_t)r * pitch, in + 8 * r, 8);
                in += 64;
            }
            break;
        // Sixteen explicit offsets, one per 2 × 2 part; k / 4 is the part's row and k % 4 its
        // column.
        case 0xF8:
            if (Need(32))
                for (int k = 0; k < 16 && !bFailed; k++)
                    CopyAt(dst + (size_t)(k / 4) * 2 * pitch + (k % 4) * 2, S16(), 2);
            break;
        // Sixteen table indices, one per 2 × 2 part.
        case 0xF9:
            if (Need(16))
                for (int k = 0; k < 16 && !bFailed; k++)
                    CopyByIndex(dst + (size_t)(k / 4) * 2 * pitch + (k % 4) * 2, *in++, 2);
            break;
        // Sixteen colours, each drawn as a 2 × 2 square.
        case 0xFA:
            if (Need(16)) {
                uint8_t M[4][4];
                memcpy(M, in, 16);
                in += 16;
                Draw4x4(dst, M);
            }
            break;
        // Four explicit offsets, one per 4 × 4 quarter.
        case 0xFB:
            if (Need(8))
                for (int k = 0; k < 4 && !bFailed; k++)
                    CopyAt(quarter4[k], S16(), 4);
            break;
        // Four table indices, one per quarter.
        case 0xFC:
            if (Need(4))
                for (int k = 0; k < 4 && !bFailed; k++)
                    CopyByIndex(quarter4[k], *in++, 4);
            break;
        case 0xFD:
            if (Need(4)) {
                FourColours(dst, in);
                in += 4;
            }
            break;
        // One explicit offset for the whole block.
        case 0xFE:
            if (Need(2))
                CopyAt(dst, S16(), 8);
            break;
        case 0xFF:
            if (Need(1))
                OneColour(dst, *in++);
            break;
        default:
            CopyByIndex(dst, code, 8);
            break;
        }
    }
};

// Turns each vector into a linear byte offset x + y × rowDistance. For example, selector 1, k = 17
// and pitch 320 give 321. It records both inputs so Decode rebuilds the table only when the pitch
// or the selector changes.
void SetMotion(int rowDistance, int selector)
{
    for (int k = 0; k < VRELL_MOTION_VECTORS; k++) {
        int x, y;
        VrellCodec48_Vector(selector, k, &x, &y);
        C.motion[k] = x + y * rowDistance;
    }
    C.tableRowDistance = rowDistance;
    C.tableSelector = selector;
}

int Refuse(const char* why)
{
    VrellLog_Error("Codec 48: %s\n", why);
    return -1;
}

// Returns 0 on success and 1 for a non-positive size or a failed allocation. It replaces any
// earlier pair of zeroed buffers, each maxWidth × maxHeight bytes.
int Open(int maxWidth, int maxHeight)
{
    if (maxWidth <= 0 || maxHeight <= 0)
        return 1;
    free(C.pBuffers);
    C.bufferSize = (size_t)maxWidth * maxHeight;
    C.pBuffers = static_cast<uint8_t*>(calloc(C.bufferSize, 2));
    if (!C.pBuffers)
        return 1;
    C.current = 0;
    C.bEnabled = 1;
    C.maxWidth = maxWidth;
    C.maxHeight = maxHeight;
    C.lastSequence = 0;
    // Larger than any real block count, so the first sequence-0 frame always clears both buffers.
    C.lastBlocksAcross = C.lastBlocksDown = 10000;
    // Forces SetMotion on the first decode.
    C.tableRowDistance = -1;
    C.tableSelector = -1;
    return 0;
}

void Close()
{
    free(C.pBuffers);
    C.pBuffers = nullptr;
    C.bufferSize = 0;
    C.bEnabled = 0;
}

// The blend of both buffers, written straight into the render bitmap.
void Blend(const VrellCodecCall* call, int width, int height, int pitch)
{
    VrellRenderBitmap* bm = call->bitmap;
    VrellRect r;
    int ox, oy;
    if (!bm || !VrellReader_Clip(call, width, height, &r, &ox, &oy))
        return;
    // Each output pixel is interp[a × 256 + b], with a from the current buffer and b from the
    // other one.
    const uint8_t* a = C.pBuffers + C.current * C.bufferSize;
    const uint8_t* b = C.pBuffers + (1 - C.current) * C.bufferSize;
    int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    // Also clipped to the bitmap itself, which the viewport alone might exceed.
    int x1 = std::min(r.x + r.width, (int)bm->width), y1 = std::min(r.y + r.height, (int)bm->height);
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            // Maps the bitmap pixel back into the buffer through the clip offsets.
            size_t s = (size_t)(y - r.y + oy) * pitch + (x - r.x + ox);
            bm->pixels[(size_t)y * bm->width + x] = C.interp[a[s] * 256 + b[s]];
        }
}

int Decode(const VrellCodecCall* call)
{
    if (!C.bEnabled || !C.pBuffers)
        return Refuse("not open");
    if (call->size < VRELL_OBJECT_HEADER + VRELL48_HEADER)
        return Refuse("object too short");
    const uint8_t* obj = call->object;
    int width = obj[6] | obj[7] << 8, height = obj[8] | obj[9] << 8;
    // Sizes are rounded up to whole blocks: width 321 gives 41 blocks across and a pitch of 328.
    int across = (width + 7) / 8, down = (height + 7) / 8, pitch = across * 8;
    size_t area = (size_t)pitch * down * 8;
    if (width > C.maxWidth || height > C.maxHeight || area > C.bufferSize)
        return Refuse("object larger than the picture");
    const uint8_t* hdr = obj + VRELL_OBJECT_HEADER;
    const uint8_t* in = hdr + VRELL48_HEADER;
    const uint8_t* end = obj + call->size;
    // Object header bytes 6 to 9 give the size. In the codec header, byte 0 is the frame type,
    // byte 1 equal to 1 selects vector table 1 (anything else selects 0), and byte 12 holds the
    // flags.
    uint8_t type = hdr[0], selector = hdr[1] == 1 ? 1 : 0, flags = hdr[12];
    uint16_t sequence = (uint16_t)(hdr[2] | hdr[3] << 8);
    uint32_t count = (uint32_t)hdr[4] | (uint32_t)hdr[5] << 8 | (uint32_t)hdr[6] << 16 | (uint32_t)hdr[7] << 24;
    if (pitch != C.tableRowDistance || selector != C.tableSelector)
        SetMotion(pitch, selector);
    if (sequence == 0) {
        // Both buffers are cleared only when the picture has fewer blocks across or down than at
        // the last sequence-0 frame.
        if (across < C.lastBlocksAcross || down < C.lastBlocksDown)
            memset(C.pBuffers, 0, C.bufferSize * 2);
        C.lastBlocksAcross = across;
        C.lastBlocksDown = down;
    }
    // Flag 8 puts a new interpolation table between the header and the picture data.
    if (flags & 8) {
        if (!VrellInterp_Read(C.interp, in, (size_t)(end - in)))
            return Refuse("interpolation table cut short");
        in += VRELL_INTERP_TABLE_BYTES;
    }
    size_t avail = (size_t)(end - in);
    uint8_t* cur = C.pBuffers + C.current * C.bufferSize;
    switch (type) {
    case 0:
        // Raw frame: the copy is bounded by the stated count, one buffer and the input left.
        memcpy(cur, in, std::min({(size_t)count, C.bufferSize, avail}));
        break;
    case 2:
        VrellRle_Decode(cur, std::min<size_t>(count, C.bufferSize), in, avail);
        break;
    case 3: {
        // A frame that is not sequence 0 and not the successor of the last one is not decoded. Its
        // sequence number is still recorded and the current buffer is shown. The uint16_t cast
        // lets 65535 be followed by 0.
        if (sequence != 0 && sequence != (uint16_t)(C.lastSequence + 1))
            break;
        bool bParity = (flags & 1) && !(flags & 16);
        // In parity mode (flag 1 without flag 16) even frames decode into the same buffer against
        // the other one. Every other frame swaps buffers, so the reference is the frame just
        // decoded.
        if (!(bParity && sequence % 2 == 0))
            C.current = 1 - C.current;
        // In parity mode a late odd frame without flag 32 is dropped after the swap. Its sequence
        // is kept and 1 is returned without anything shown.
        if (bParity && sequence % 2 == 1 && (call->flags & VRELLDECODE_LATE) && !(flags & 32)) {
            C.lastSequence = (int16_t)sequence;
            return 1;
        }
        cur = C.pBuffers + C.current * C.bufferSize;
        const uint8_t* ref = C.pBuffers + (1 - C.current) * C.bufferSize;
        BlockDecode d{cur, ref, pitch, area, in, end, C.interp, false};
        for (int by = 0; by < down && !d.bFailed; by++)
            for (int bx = 0; bx < across && !d.bFailed; bx++)
                d.Block((size_t)by * 8 * pitch + bx * 8);
        // A failed frame leaves its partly decoded buffer current, does not record its sequence
        // and returns -1.
        if (d.bFailed)
            return Refuse("block data cut short or a copy leaves the picture");
        break;
    }
    case 5:
        // The half-resolution input fills the whole padded picture.
        VrellInterp_Upscale(cur, pitch, across * 8, down * 8, in, avail, C.interp);
        break;
    default:
        break;
    }
    C.lastSequence = (int16_t)sequence;
    // Flag 2 decodes without showing; flag 16 blends both buffers into the bitmap; otherwise the
    // current buffer becomes the display region.
    if (flags & 2)
        return 0;
    if (flags & 16) {
        Blend(call, width, height, pitch);
        return 0;
    }
    VrellReader_ShowBuffer(C.pBuffers + C.current * C.bufferSize, pitch, call, width, height);
    return 0;
}

} // namespace

int VrellCodec48(int command, const VrellCodecCall* call)
{
    // Open, Close and Decode reached through the shared command switch.
    static const VrellCodecOps ops = {Open, Close, Decode};
    return VrellCodec_Dispatch(ops, command, call);
}
