// Compressed audio blocks of the video stream (see VrellAudio.h).
#include "Video/VrellAudio.h"

#include "Video/VrellLog.h"

#include <algorithm>
#include <cstring>

// The only decoder state, kept between calls so that a block split across several chunks resumes
// where the last chunk ended.
VrellAudioDecoder VrellAudio_decoder{};

namespace {

VrellAudioDecoder& D = VrellAudio_decoder;

// The first two collected bytes read big-endian: bytes 0x10, 0x02 give 4098, so the whole block
// with its length field is 4100 bytes, which is the most the buffer accepts.
uint32_t BlockLength() { return (uint32_t)D.block[0] << 8 | D.block[1]; }

} // namespace

// Zeroing the write offset makes the next decoded block land at the start of the ring. Any
// half-collected block or pending skip is dropped.
void VrellAudio_DecoderReset()
{
    D.have = 0;
    D.dropLeft = 0;
    D.writeOffset = 0;
}

void VrellAudio_DecodeBlock(const uint8_t* block, uint32_t size, uint8_t* out)
{
    // Reading starts after the length field and the shift byte. Even outputs are left samples and
    // use the high nibble; odd outputs are right samples and use the low nibble.
    uint32_t pos = 3;
    int shifts[2] = {size > 2 ? block[2] >> 4 : 0, size > 2 ? block[2] & 15 : 0};
    for (int i = 0; i < 2 * VRELLAUDIO_PAIRS; i++) {
        int16_t sample = 0;
        // Once the input runs out, the remaining pairs decode as silence, so the output is always
        // 4096 bytes.
        if (pos < size) {
            int8_t v = (int8_t)block[pos++];
            // The escape byte 0x80 introduces a big-endian 16-bit sample. If that sample is cut
            // short it decodes as 0 and reading stops at the end.
            if (v == -128) {
                if (pos + 2 <= size)
                    sample = (int16_t)(block[pos] << 8 | block[pos + 1]);
                pos = std::min(pos + 2, size);
            } else {
                // A byte of -3 with a shift of 4 gives -48.
                sample = (int16_t)(v * (1 << shifts[i & 1]));
            }
        }
        out[2 * i] = (uint8_t)sample;
        out[2 * i + 1] = (uint8_t)((uint16_t)sample >> 8);
    }
}

void VrellAudio_Decode(VrellAudioRing* ring, const uint8_t* data, uint32_t size)
{
    // A small state machine that accepts the stream split at any byte. It first skips a refused
    // block, then gathers the two length bytes, then the body.
    while (size) {
        if (D.dropLeft) {
            uint32_t n = std::min(D.dropLeft, size);
            D.dropLeft -= n;
            data += n;
            size -= n;
            continue;
        }
        if (D.have < 2) {
            D.block[D.have++] = *data++;
            size--;
            // A block too long for the buffer is not collected; its L following bytes are passed
            // over instead.
            if (D.have == 2 && BlockLength() + 2 > VRELLAUDIO_BLOCK_MAX) {
                VrellLog_Error("KVTVrell: audio block of %u bytes is longer than the block buffer\n", BlockLength());
                D.dropLeft = BlockLength();
                D.have = 0;
            }
            continue;
        }
        uint32_t total = BlockLength() + 2;
        // Only the bytes still missing from the current block are taken; the rest of the chunk
        // starts the next block.
        uint32_t n = std::min(total - D.have, size);
        memcpy(D.block + D.have, data, n);
        D.have += n;
        data += n;
        size -= n;
        if (D.have < total)
            continue;
        // With an unusable ring the block is still counted, so later blocks keep their place. The
        // ring size is a whole number of blocks, so a block never straddles the wrap point.
        if (ring && ring->buffer && ring->size >= VRELLAUDIO_BLOCK_OUT && ring->size % VRELLAUDIO_BLOCK_OUT == 0)
            VrellAudio_DecodeBlock(D.block, total, ring->buffer + D.writeOffset % ring->size);
        D.writeOffset += VRELLAUDIO_BLOCK_OUT;
        D.have = 0;
    }
}
