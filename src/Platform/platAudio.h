// Sound device of the platform stand-in: our own mixer of DirectSound-like
// buffers (8/16-bit, mono/stereo, any rate, resampled to the device rate) on
// SDL's audio callback, or on a silent headless device whose clock tests drive.
#pragma once
#include <cstddef>
#include <cstdint>

struct platAudioBuffer;

enum platAudioBackend {
    PLAT_AUDIO_AUTO = 0, // headless when platSystem_IsHeadless(), else SDL
    PLAT_AUDIO_SDL,
    PLAT_AUDIO_HEADLESS,
};

// ---------------------------------------------------------------------------
// The device. Output is always 16-bit stereo at the device rate.
bool platAudio_Open(platAudioBackend backend, uint32_t rate);
void platAudio_Close();
bool platAudio_IsOpen();
bool platAudio_IsHeadless();
uint32_t platAudio_GetRate();
// The primary format: the device is reopened at the new rate (bits 8 or 16;
// the mixer always produces 16 bits). False when closed or unsupported.
bool platAudio_SetFormat(int bits, uint32_t rate);
int platAudio_GetFormatBits();
// Master (primary) volume in hundredths of a decibel, -10000 ... 0.
void platAudio_SetMasterVolume(int32_t volume);
int32_t platAudio_GetMasterVolume();

// ---------------------------------------------------------------------------
// Buffers. A buffer outlives the device; it is freed only by Release. A
// duplicate shares the sound data of the buffer it copies.
platAudioBuffer* platAudio_BufferCreate(int channels, uint32_t rate, int bits, uint32_t size);
platAudioBuffer* platAudio_BufferDuplicate(platAudioBuffer* b);
void platAudio_BufferRelease(platAudioBuffer* b);
// The sound data (writable; the mixer only reads it) and its size in bytes.
uint8_t* platAudio_BufferData(platAudioBuffer* b, uint32_t* size);
// Plays from the current position, once or looping.
bool platAudio_BufferPlay(platAudioBuffer* b, bool loop);
void platAudio_BufferStop(platAudioBuffer* b);
// Play position in bytes (rounded down to a whole frame, clamped to the size).
void platAudio_BufferSetPosition(platAudioBuffer* b, uint32_t bytes);
// -1 for no buffer, 0 stopped, 1 playing; the play position in bytes when asked.
int platAudio_BufferStatus(platAudioBuffer* b, uint32_t* playPosition);
// Volume in hundredths of a decibel (-10000 ... 0; gain 10^(v/2000)).
void platAudio_BufferSetVolume(platAudioBuffer* b, int32_t volume);
int32_t platAudio_BufferGetVolume(platAudioBuffer* b);
// Pan -10000 (left only) ... 10000 (right only); the far side is attenuated
// by |pan| hundredths of a decibel.
void platAudio_BufferSetPan(platAudioBuffer* b, int32_t pan);
int32_t platAudio_BufferGetPan(platAudioBuffer* b);
// Playback rate in hertz (100 ... 200000; 0 restores the buffer's own rate).
void platAudio_BufferSetFrequency(platAudioBuffer* b, uint32_t hz);
uint32_t platAudio_BufferGetFrequency(platAudioBuffer* b);
// Extra linear gain per channel (0 ... 1), for the CD volume.
void platAudio_BufferSetChannelGains(platAudioBuffer* b, float left, float right);

// ---------------------------------------------------------------------------
// The mixer: adds every playing buffer into `frames` stereo frames of `out`
// (overwritten). Called by the device; callable directly by benchmarks.
void platAudio_Mix(int16_t* out, uint32_t frames);
// Holds the mixer between calls, so that several buffers start in the same
// sample (calls from this thread still work while it is held).
void platAudio_LockMixer();
void platAudio_UnlockMixer();
// Q16 gain of a volume in hundredths of a decibel: round(10^(v/2000) x 65536).
int32_t platAudio_GainQ16(double gain);
double platAudio_GainOfVolume(int32_t volume);

// Headless device: runs the mixer for `frames` frames (the output, when
// asked, is written to out). Elsewhere the headless device follows the
// millisecond clock on its own at every status read and play.
void platAudio_HeadlessAdvance(uint32_t frames, int16_t* out);

// ---------------------------------------------------------------------------
// WAV files. The parser reads through a positional reader and accepts only
// PCM layouts the mixer plays: a "RIFF" "WAVE" file, format tag 1 (the sample
// size still from the block align), unsigned sizes, "fmt " first with at least 16
// bytes, 1-2 channels, 8 or 16 bits, 1000 ... 200000 Hz, chunks padded to even
// sizes, the walk stopping at the end of the file, data clamped to the file.
struct platWavInfo {
    uint32_t rate;
    int bits;
    int channels;
    uint32_t dataOffset;
    uint32_t dataSize;
};
struct platWavSource {
    void* ctx;
    uint64_t size; // bytes in the file
    // Reads n bytes at offset; the count actually read.
    size_t (*read)(void* ctx, uint64_t offset, void* buffer, size_t n);
};
// True for a playable WAV; else false and *whyNot names the fault.
bool platAudio_ParseWav(const platWavSource* src, platWavInfo* out, const char** whyNot);
// Parses a WAV held in memory.
bool platAudio_ParseWavMemory(const void* data, size_t size, platWavInfo* out, const char** whyNot);
