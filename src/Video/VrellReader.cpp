// The ".san" frame reader (see VrellReader.h).
#include "Video/VrellReader.h"

#include "General/stdByteIO.h"
#include "Video/VrellLog.h"
#include "Video/VrellStreamer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

VrellReaderState VrellReader_state{};
VrellDisplayRegion VrellReader_display{};

namespace {

VrellReaderState& R = VrellReader_state;

// Reader states: expecting an 8-byte chunk header, a file header payload, a frame payload, or the
// end of the stream.
enum { kStateHeader = 0, kStateFileHeader = 65, kStateFrame = 70, kStateEnd = 101 };
enum { kObjectHeader = 14 };

// Tags and chunk sizes are big-endian; fields inside objects are little-endian.
uint32_t BigEndian32(const uint8_t* p) { return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3]; }
int16_t BigEndian16(const uint8_t* p) { return (int16_t)(p[0] << 8 | p[1]); }
int16_t Little16(const uint8_t* p) { return (int16_t)(p[0] | p[1] << 8); }

// Accepts digits, capital letters and the punctuation between them.
bool IsTagChar(uint8_t c) { return c >= '0' && c <= 'Z'; }

// A frame object through the codec table, at the given position.
void DecodeObject(const uint8_t* obj, uint32_t size, int x, int y, uint32_t flags)
{
    stdByteReader in(obj, size);
    uint8_t number = in.U8();
    in.Skip(1);
    int objectX = in.S16(), objectY = in.S16(), width = in.U16(), height = in.U16();
    // The checks pass only for an object holding the full 14-byte header (codec number, a skipped
    // byte, x, y, width and height). Objects whose codec number has no registered codec are
    // silently ignored.
    if (!in.Ok() || size < kObjectHeader) {
        VrellLog_Error("KVTVrell: frame object of %lu bytes is too short\n", (unsigned long)size);
        return;
    }
    VrellCodecFn codec = R.codecs[number];
    if (!codec)
        return;
    // Without VRELLDECODE_ABSOLUTE the object's own position is added. VRELLDECODE_CENTRE then
    // shifts it by half its size, so width 64 moves x left by 32.
    if (!(flags & VRELLDECODE_ABSOLUTE)) {
        x += objectX;
        y += objectY;
    }
    if (flags & VRELLDECODE_CENTRE) {
        x -= width / 2;
        y -= height / 2;
    }
    VrellCodecCall call{};
    call.bitmap = R.pBitmap;
    call.viewport = &R.viewport;
    call.x = x;
    call.y = y;
    call.object = obj;
    call.size = size;
    call.flags = flags;
    codec(VRELLCODEC_DECODE, &call);
}

void ApplyXpal(const uint8_t* p, uint32_t size)
{
    if (size < 4)
        return;
    // Sub-chunk 0 loads the deltas, and 512 loads them plus a full palette that follows them. Any
    // other value steps every entry by its delta.
    uint16_t sub = (uint16_t)Little16(p + 2);
    if (sub == 0 || sub == 512) {
        uint32_t need = sub == 0 ? 4 + 2 * VRELLREADER_PALETTE_BYTES : 4 + 2 * VRELLREADER_PALETTE_BYTES + 768;
        if (size < need) {
            VrellLog_Error("KVTVrell: palette delta chunk of %lu bytes is too short\n", (unsigned long)size);
            return;
        }
        if (sub == 512)
            memcpy(R.palette, p + 4 + 2 * VRELLREADER_PALETTE_BYTES, VRELLREADER_PALETTE_BYTES);
        for (int i = 0; i < VRELLREADER_PALETTE_BYTES; i++) {
            R.deltas[i] = Little16(p + 4 + 2 * i);
            // Entries are fixed point with 7 fractional bits: colour 100 becomes 12800. Two steps
            // of delta 64 give 12928, which shows as 101. The 16-bit add wraps.
            R.fixedPalette[i] = (int16_t)(R.palette[i] * 128);
        }
        return;
    }
    for (int i = 0; i < VRELLREADER_PALETTE_BYTES; i++) {
        R.fixedPalette[i] = (int16_t)(uint16_t)((uint16_t)R.fixedPalette[i] + (uint16_t)R.deltas[i]);
        R.palette[i] = (uint8_t)(R.fixedPalette[i] >> 7);
    }
    // Only a stepping sub-chunk marks the palette changed, with value 1 rather than the 2 of a
    // whole new palette.
    R.paletteChange = 1;
}

// Indices outside 1 to VRELLREADER_CONDITIONS count as unset.
bool Condition(int k) { return k >= 1 && k <= VRELLREADER_CONDITIONS && R.conditions[k]; }

// Per-frame parse state: the last FOBJ (for GOST), and one-shot flags to store or skip the next
// sub-chunk.
struct ParseState {
    const uint8_t* lastObject = nullptr;
    uint32_t lastObjectSize = 0;
    bool bStoreNext = false;
    bool bSkipNext = false;
};

void StoreObject(ParseState& ps, const uint8_t* chunk, uint32_t size, uint32_t flags)
{
    ps.bStoreNext = false;
    // The whole chunk, with its 8-byte header, must fit strictly inside the overlay. Otherwise
    // nothing is stored or drawn, but the store flag is still used up.
    if ((uint64_t)size + 8 >= R.overlaySize)
        return;
    memcpy(R.pOverlay, chunk, size + 8);
    R.storedSize = size;
    DecodeObject(R.pOverlay + 8, size, 0, 0, flags);
}

// One sub-chunk; false for a broken stream.
bool Dispatch(ParseState& ps, uint32_t tag, const uint8_t* p, uint32_t size, uint32_t flags)
{
    switch (tag) {
    case VRELLTAG_FOBJ:
        ps.lastObject = p;
        ps.lastObjectSize = size;
        DecodeObject(p, size, 0, 0, flags);
        return true;
    case VRELLTAG_GOST:
        if (ps.lastObject && size >= 6) {
            int mode = Little16(p);
            // Modes 0, 1 and 2 add flag bits 0x2000, 0x4000 and 0x6000. The last object is drawn
            // again at the given offset.
            uint32_t extra = mode == 0 ? 0x2000 : mode == 1 ? 0x4000 : mode == 2 ? 0x6000 : 0;
            DecodeObject(ps.lastObject, ps.lastObjectSize, Little16(p + 2), Little16(p + 4), flags | extra);
        }
        return true;
    case VRELLTAG_STOR:
        ps.bStoreNext = true;
        return true;
    case VRELLTAG_FTCH:
        if (R.storedSize) {
            int dx = 0, dy = 0;
            // A 12-byte fetch carries big-endian offsets at bytes 6 and 10. Other fetches of 6 or
            // more bytes carry little-endian offsets at 2 and 4, and shorter ones use (0, 0).
            if (size == 12) {
                dx = BigEndian16(p + 6);
                dy = BigEndian16(p + 10);
            } else if (size >= 6) {
                dx = Little16(p + 2);
                dy = Little16(p + 4);
            }
            DecodeObject(R.pOverlay + 8, R.storedSize, dx, dy, flags);
        }
        return true;
    case VRELLTAG_IACT:
        if (R.iact)
            R.iact(p, size, flags);
        return true;
    case VRELLTAG_TRES:
        // The subtitle index sits at byte 16.
        if (size >= 18 && R.subtitle)
            R.subtitle(Little16(p + 16));
        return true;
    case VRELLTAG_NPAL:
        if (size < VRELLREADER_PALETTE_BYTES) {
            VrellLog_Error("KVTVrell: palette chunk of %lu bytes is too short\n", (unsigned long)size);
            return true;
        }
        memcpy(R.palette, p, VRELLREADER_PALETTE_BYTES);
        R.paletteChange = 2;
        return true;
    case VRELLTAG_XPAL:
        ApplyXpal(p, size);
        return true;
    case VRELLTAG_SKIP:
        if (size >= 4) {
            int a = Little16(p), b = Little16(p + 2);
            // With b = 0 the next sub-chunk is skipped when condition a is set. Otherwise it is
            // skipped when exactly one of a and b is set.
            ps.bSkipNext = b == 0 ? Condition(a) : Condition(a) != Condition(b);
        }
        return true;
    default: // "TEXT", "LOAD", "VMSK", "PSAD", "SAUD" and unknown well-formed tags
        return true;
    }
}

// The sub-chunks of one frame payload; false for a broken stream.
bool ParseFrame(const uint8_t* p, uint32_t n, uint32_t flags)
{
    ParseState ps;
    uint32_t pos = 0;
    while (n - pos > 4) {
        // Sub-chunks start at even stream offsets; a zero byte at an odd offset is padding.
        if (((R.chunkOffset + pos) & 1) && p[pos] == 0) {
            pos++;
            if (n - pos <= 4)
                break;
        }
        if (n - pos < 8) {
            VrellLog_Error("KVTVrell: sub-chunk header cut at %lx\n", (unsigned long)(R.chunkOffset + pos));
            break;
        }
        const uint8_t* chunk = p + pos;
        uint32_t tag = BigEndian32(chunk), size = BigEndian32(chunk + 4);
        if (!IsTagChar(chunk[0]) || !IsTagChar(chunk[1]) || !IsTagChar(chunk[2]) || !IsTagChar(chunk[3])) {
            VrellLog_Error("Bad IFF Header found %lx at %lx\n", (unsigned long)tag, (unsigned long)(R.chunkOffset + pos));
            return false;
        }
        if (size > n - pos - 8) {
            VrellLog_Error("KVTVrell: sub-chunk %lx of %lu bytes runs past its frame at %lx\n", (unsigned long)tag,
                           (unsigned long)size, (unsigned long)(R.chunkOffset + pos));
            return false;
        }
        // Storing takes precedence over skipping. An IACT chunk is never stored and leaves the
        // store flag set for the next chunk.
        if (ps.bStoreNext && R.pOverlay && tag != VRELLTAG_IACT) {
            StoreObject(ps, chunk, size, flags);
        } else if (ps.bSkipNext) {
            ps.bSkipNext = false;
        } else if (!Dispatch(ps, tag, chunk + 8, size, flags)) {
            return false;
        }
        pos += 8 + size;
    }
    return true;
}

void DecodeFrame(const uint8_t* payload, uint32_t size, uint32_t lateFlag)
{
    if (R.frameStart)
        R.frameStart(R.frameNumber, R.frameCount);
    // A broken frame is still finished with its callbacks. The error is reported by the next
    // VrellReader_ReadNext call.
    if (!ParseFrame(payload, size, R.frameFlags | lateFlag))
        R.bPendingError = 1;
    if (R.frameEnd)
        R.frameEnd(R.frameNumber, R.frameCount);
    // The callback gets whether the palette changed at all and whether it was replaced whole.
    if (R.frameDone)
        R.frameDone(R.paletteChange != 0, R.paletteChange == 2);
    R.paletteChange = 0;
}

bool ReadFileHeader(const uint8_t* p, uint32_t size)
{
    // Layout: version byte, one skipped byte, 16-bit frame count, two skipped bytes, the palette,
    // then (from version 2) the frame rate.
    stdByteReader in(p, size);
    uint8_t version = in.U8();
    in.Skip(1);
    int frameCount = in.U16();
    in.Skip(2);
    const uint8_t* palette = in.Span(VRELLREADER_PALETTE_BYTES);
    if (!palette) {
        VrellLog_Error("KVTVrell: header chunk of %lu bytes is too short\n", (unsigned long)size);
        return false;
    }
    memcpy(R.palette, palette, VRELLREADER_PALETTE_BYTES);
    R.paletteChange = 2;
    R.frameCount = frameCount;
    int rate = in.U16();
    if (version >= 2 && in.Ok() && rate && R.frameRate)
        R.frameRate(rate);
    if (R.pBitmap)
        R.viewport = VrellRect{0, 0, R.pBitmap->width, R.pBitmap->height};
    else
        R.viewport = VrellRect{0, 0, 320, 200};
    return true;
}

// The streamer's answer as a reader status; 0 when the bytes are there.
int ChunkStatus(int answer)
{
    switch (answer) {
    case VRELLCHUNK_NOT_YET:
        return VRELLREAD_NOT_YET;
    case VRELLCHUNK_CUT:
        VrellLog_Error("File Streamer:  the file ends inside a chunk\n");
        return VRELLREAD_ERROR_STREAM;
    case VRELLCHUNK_TOO_LARGE:
        return VRELLREAD_ERROR_STREAM;
    default:
        return 0;
    }
}

} // namespace

bool VrellReader_Clip(const VrellCodecCall* call, int width, int height, VrellRect* out, int* offsetX, int* offsetY)
{
    // The viewport comes from the call, else the whole bitmap, else 320 × 200.
    VrellRect view = call->viewport ? *call->viewport
                     : call->bitmap ? VrellRect{0, 0, call->bitmap->width, call->bitmap->height}
                                    : VrellRect{0, 0, 320, 200};
    int x0 = std::max(call->x, view.x), y0 = std::max(call->y, view.y);
    int x1 = std::min(call->x + width, view.x + view.width), y1 = std::min(call->y + height, view.y + view.height);
    if (x1 <= x0 || y1 <= y0)
        return false;
    *out = VrellRect{x0, y0, x1 - x0, y1 - y0};
    *offsetX = x0 - call->x;
    *offsetY = y0 - call->y;
    return true;
}

bool VrellReader_ShowBuffer(const uint8_t* buffer, int rowDistance, const VrellCodecCall* call, int width, int height)
{
    VrellRect r;
    int ox, oy;
    if (!VrellReader_Clip(call, width, height, &r, &ox, &oy)) {
        // No overlap empties the display region.
        VrellReader_display = VrellDisplayRegion{};
        return false;
    }
    VrellReader_display = VrellDisplayRegion{buffer + (size_t)oy * rowDistance + ox, rowDistance, r.x, r.y, r.width,
                                             r.height};
    return true;
}

// Reference counted: only the first open allocates the bitmap, with its pixels placed right after
// the struct. Every open replaces the frame callbacks and resets the reader.
int VrellReader_Open(int maxWidth, int maxHeight, VrellFrameFn frameStart, VrellFrameFn frameEnd)
{
    if (R.openCount++ == 0) {
        size_t pixels = (size_t)std::max(maxWidth, 0) * (size_t)std::max(maxHeight, 0);
        auto* bitmap = static_cast<VrellRenderBitmap*>(calloc(sizeof(VrellRenderBitmap) + pixels, 1));
        if (!bitmap) {
            VrellLog_Error("Cannot allocate render bitmap.\n");
            R.openCount = 0;
            return 1;
        }
        bitmap->pixels = reinterpret_cast<uint8_t*>(bitmap + 1);
        bitmap->width = (uint16_t)maxWidth;
        bitmap->height = (uint16_t)maxHeight;
        bitmap->size = (uint32_t)pixels;
        R.pBitmap = bitmap;
    }
    R.frameStart = frameStart;
    R.frameEnd = frameEnd;
    VrellReader_Reset();
    return 0;
}

void VrellReader_Close()
{
    // Only the last matching close frees the bitmap.
    if (R.openCount <= 0 || --R.openCount > 0)
        return;
    free(R.pBitmap);
    R.pBitmap = nullptr;
}

// The IACT callback is replaced on every call, but the buffers are allocated only on the first. A
// zero size allocates nothing. A failed allocation frees what was made and resets the count.
int VrellReader_OpenObjects(VrellIactFn iact, uint32_t overlaySize, uint32_t preloadSize)
{
    R.iact = iact;
    if (R.objectOpenCount++ > 0)
        return 0;
    R.overlaySize = overlaySize;
    R.preloadSize = preloadSize;
    R.storedSize = 0;
    if (overlaySize && !(R.pOverlay = static_cast<uint8_t*>(calloc(overlaySize, 1)))) {
        VrellLog_Error("Cannot allocate overlay buffer of %ld bytes\n", (long)overlaySize);
        R.objectOpenCount = 0;
        return 1;
    }
    if (preloadSize && !(R.pPreload = static_cast<uint8_t*>(calloc(preloadSize, 1)))) {
        VrellLog_Error("Cannot allocate preload buffer of %ld bytes\n", (long)preloadSize);
        free(R.pOverlay);
        R.pOverlay = nullptr;
        R.objectOpenCount = 0;
        return 1;
    }
    return 0;
}

void VrellReader_CloseObjects()
{
    if (R.objectOpenCount <= 0 || --R.objectOpenCount > 0)
        return;
    free(R.pOverlay);
    free(R.pPreload);
    R.pOverlay = R.pPreload = nullptr;
    R.overlaySize = R.preloadSize = R.storedSize = 0;
    R.iact = nullptr;
}

void VrellReader_RegisterCodecs(int count, const VrellCodecFn* fns, const int* numbers, int width, int height)
{
    for (int i = 0; i < count; i++) {
        // Codec numbers are taken modulo 256. A slot stays null when the codec's open answers
        // anything but 0.
        int number = numbers[i] & 0xFF;
        VrellCodecCall call{};
        call.maxWidth = width;
        call.maxHeight = height;
        R.codecs[number] = fns[i](VRELLCODEC_OPEN, &call) == 0 ? fns[i] : nullptr;
    }
}

void VrellReader_CloseCodecs()
{
    VrellCodecCall call{};
    for (VrellCodecFn& fn : R.codecs) {
        // Every slot is closed if set and cleared.
        if (fn)
            fn(VRELLCODEC_CLOSE, &call);
        fn = nullptr;
    }
}

void VrellReader_SetFrameDone(VrellFrameDoneFn fn) { R.frameDone = fn; }

void VrellReader_SetHeaderCallbacks(VrellValueFn frameRate, VrellValueFn subtitle)
{
    R.frameRate = frameRate;
    R.subtitle = subtitle;
}

void VrellReader_Reset()
{
    R.state = kStateHeader;
    R.frameNumber = 0;
    R.bPendingError = 0;
    // The first chunk header sits 8 bytes into the file.
    R.streamOffset = 8;
    memset(R.conditions, 0, sizeof R.conditions);
}

void VrellReader_Start(const char* fileName)
{
    VrellStreamer_RequestReposition(fileName, 8);
    R.frameFlags = 0;
}

int VrellReader_ReadNext(uint32_t lateFlag)
{
    if (R.bPendingError) {
        R.bPendingError = 0;
        return VRELLREAD_ERROR_PARSE;
    }
    for (;;) {
        const uint8_t* p = nullptr;
        // The end state holds until the streamer reports a reposition.
        if (R.state == kStateEnd) {
            if (!VrellStreamer_JustRepositioned())
                return VRELLREAD_END;
            R.state = kStateHeader;
        }
        // A header read wants 8 bytes; a payload read wants the size that header gave.
        uint32_t want = R.state == kStateHeader ? 8 : R.chunkSize;
        int answer = VrellStreamer_GetChunk(want, &p);
        if (answer == VRELLCHUNK_RESTART) {
            R.state = kStateHeader;
            R.streamOffset = 8;
            continue;
        }
        if (int status = ChunkStatus(answer))
            return status;
        if (R.state == kStateHeader) {
            R.chunkSize = BigEndian32(p + 4);
            // chunkOffset is the payload's stream offset, used for the padding rule and in error
            // messages.
            R.chunkOffset = R.streamOffset + 8;
            R.streamOffset = R.chunkOffset;
            // Only the first letter of the tag is checked: 'A' starts a file header, 'F' a frame.
            if (p[0] == 'A') {
                R.state = kStateFileHeader;
            } else if (p[0] == 'F') {
                R.state = kStateFrame;
            } else {
                VrellLog_Error("Read invalid frame header -- CD may be dirty or damaged.\n");
                return VRELLREAD_ERROR_STREAM;
            }
            continue;
        }
        R.streamOffset += R.chunkSize;
        if (R.state == kStateFileHeader) {
            if (!ReadFileHeader(p, R.chunkSize))
                return VRELLREAD_ERROR_STREAM;
            R.state = kStateHeader;
            continue;
        }
        R.frameNumber++;
        R.pFrame = p;
        DecodeFrame(p, R.chunkSize, lateFlag);
        // With a frame count of 100, the reader ends after frame 99, unless the streamer has just
        // repositioned.
        R.state = R.frameNumber < R.frameCount - 1 || VrellStreamer_JustRepositioned() ? kStateHeader : kStateEnd;
        // The first nine frames are reported as early frames.
        return R.frameNumber < 10 ? VRELLREAD_EARLY_FRAME : VRELLREAD_FRAME;
    }
}

const uint8_t* VrellReader_GetPalette() { return R.palette; }
