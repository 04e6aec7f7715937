// Video sound: the audio ring shared by the player and its audio driver, the
// driver's slots, and the decoder of the compressed stereo blocks that the
// "IACT" chunks carry (a continuous stream; blocks may be split anywhere).
//
// Block: big-endian 16-bit length L of what follows, one byte of shifts
// (high nibble left, low nibble right), then 1024 left/right sample pairs:
// a signed byte shifted by its channel's shift, or 0x80 and a big-endian
// 16-bit sample. Decodes to 4096 bytes of 16-bit little-endian stereo.
#pragma once
#include <cstdint>

enum {
    VRELLAUDIO_RING_SIZE = 0x78000,
    VRELLAUDIO_BLOCK_OUT = 4096,
    VRELLAUDIO_BLOCK_MAX = 4100, // a block with its length field
    VRELLAUDIO_PAIRS = 1024,
};

struct VrellAudioRing {
    uint8_t* buffer;
    uint32_t writeOffset; // bytes since the start of the video, never wrapped
    uint32_t readOffset;  // the same kind, advanced by the driver
    uint32_t size;
    void* driverBuffer; // the driver's sound buffer
    uint32_t driverWord;
};

struct VrellAudioDriver {
    int (*Open)(int rate, int channels, int bits, VrellAudioRing* ring);
    int (*Close)(VrellAudioRing* ring);
    int (*Pause)(VrellAudioRing* ring);
    int (*Resume)(VrellAudioRing* ring);
    void (*Update)(VrellAudioRing* ring);
    uint32_t (*GetPosition)(VrellAudioRing* ring);
};

struct VrellAudioDecoder {
    uint8_t block[VRELLAUDIO_BLOCK_MAX];
    uint32_t have;     // bytes of the block collected
    uint32_t dropLeft; // bytes of a refused block still to pass over
    uint32_t writeOffset;
};
extern VrellAudioDecoder VrellAudio_decoder;

void VrellAudio_DecoderReset();
// One part of the stream into the ring at the decoder's write offset.
void VrellAudio_Decode(VrellAudioRing* ring, const uint8_t* data, uint32_t size);
// One whole block (length field included) into 1024 stereo pairs.
void VrellAudio_DecodeBlock(const uint8_t* block, uint32_t size, uint8_t* out);
