// Two-region locks of a looping sound buffer (see platAudioLoop.h).
#include "Platform/platAudioLoop.h"

#include <algorithm>

bool platAudio_BufferLock(platAudioBuffer* b, uint32_t offset, uint32_t bytes, platAudioRegions* out)
{
    *out = platAudioRegions{};
    uint32_t size = 0;
    uint8_t* data = platAudio_BufferData(b, &size);
    if (!data || !size || !bytes)
        return false;
    // Taken only after the checks, so a false return holds nothing. Each true return must be
    // matched by platAudio_BufferUnlock on this thread.
    platAudio_LockMixer();
    offset %= size;
    bytes = std::min(bytes, size);
    out->first = data + offset;
    out->firstSize = std::min(bytes, size - offset);
    // With size 1000, offset 900 and 300 bytes, this gives 100 bytes at 900, then 200 bytes at 0.
    if (out->firstSize < bytes) {
        out->second = data;
        out->secondSize = bytes - out->firstSize;
    }
    return true;
}

void platAudio_BufferUnlock(platAudioBuffer*) { platAudio_UnlockMixer(); }
