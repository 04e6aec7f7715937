// Frame codec 48: 8-bit pictures in two buffers that alternate by sequence
// number: raw, run-length, 2x interpolated and 8 x 8 block-coded frames
// (motion copies from a table or explicit offsets per block, 4 x 4 or 2 x 2
// part, raw blocks and blocks interpolated from one to four colours), shown
// through the player's blit or blended straight into the render bitmap.
#pragma once
#include "Video/VrellCodec47.h"

// Table selector 1: vectors (V[k mod 16], V[k div 16]).
extern const int8_t VrellCodec48_steps[16];

struct VrellCodec48State {
    uint8_t* pBuffers;
    size_t bufferSize; // of each of the two
    int current;       // 0 or 1
    int bEnabled;
    int maxWidth, maxHeight;
    int16_t lastSequence;
    int lastBlocksAcross, lastBlocksDown;
    int tableRowDistance; // -1 for none
    int tableSelector;
    int32_t motion[VRELL_MOTION_VECTORS];
    uint8_t interp[256 * 256];
};
extern VrellCodec48State VrellCodec48_state;

int VrellCodec48(int command, const VrellCodecCall* call);
// The vector (x, y) of index k of a table selector (0 or 1).
void VrellCodec48_Vector(int selector, int k, int* x, int* y);
