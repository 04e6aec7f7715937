// Locking a looping sound buffer for writing, as a streaming writer needs
// it: a range that runs past the buffer's end comes back as two regions
// (the tail, then the start). The mixer is held from lock to unlock, so it
// never plays half-written samples.
#pragma once
#include "Platform/platAudio.h"

#include <cstdint>

struct platAudioRegions {
    uint8_t* first;
    uint32_t firstSize;
    uint8_t* second; // null when the range does not wrap
    uint32_t secondSize;
};

// Locks bytes (at most the buffer's size) from offset (taken modulo the
// size); false, and nothing locked, for a dead buffer or an empty range.
bool platAudio_BufferLock(platAudioBuffer* b, uint32_t offset, uint32_t bytes, platAudioRegions* out);
void platAudio_BufferUnlock(platAudioBuffer* b);
