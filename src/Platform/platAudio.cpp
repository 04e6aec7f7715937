// The sound device stand-in: buffers, the software mixer, the SDL audio
// callback (behind one mutex shared with the main thread), the headless
// device and the WAV header parser.
#include "Platform/platAudio.h"

#include "Platform/platClock.h"
#include "Platform/platSystem.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

// Sound bytes shared between a buffer and its duplicates. refs counts the buffers that point at
// it, and platAudio_BufferRelease deletes it when the count reaches zero.
struct platAudioData {
    std::vector<uint8_t> bytes;
    int refs;
};

// One mixer voice. blockAlign is the number of bytes per frame (channels × bits / 8). frameCount
// counts whole frames only, so trailing bytes that do not fill a frame are never read. frequency
// is the playback rate, and baseRate is the creation rate that SetFrequency(0) restores.
struct platAudioBuffer {
    platAudioData* data;
    int channels;
    int bits;
    uint32_t blockAlign;
    uint32_t frameCount;
    uint32_t baseRate;
    uint32_t frequency;
    int32_t volume;
    int32_t pan;
    // Linear per-channel gains in 0 ... 1, multiplied after the decibel volumes. They start at 1
    // in BufferCreate.
    float chanLeft;
    float chanRight;
    bool playing;
    bool looping;
    uint64_t position; // frames, 32.32 fixed point
};

namespace {

// The frequency bounds limit buffer rates and playback frequencies, and kMaxFrequency also caps
// device and WAV rates. kMaxCatchUpMs caps how much clock time one headless catch-up turns into
// mixing.
enum { kMinFrequency = 100, kMaxFrequency = 200000, kMaxCatchUpMs = 1000 };

// The single output device. bits only records what SetFormat asked for, because the mixer always
// writes 16-bit stereo at rate.
struct Device {
    bool open = false;
    bool headless = false;
    uint32_t rate = 22050;
    int bits = 16;
    int32_t masterVolume = 0;
    SDL_AudioDeviceID sdlDevice = 0;
    // Clock reading at the last headless catch-up or at open; the next catch-up mixes the span
    // that starts here.
    uint32_t lastTicks = 0;
    uint32_t tickRemainder = 0; // ms x rate not yet turned into frames
};

// Recursive, so a thread that holds it through platAudio_LockMixer can still call the buffer
// functions that lock it. The SDL callback takes it too, so a mix never overlaps a buffer change
// made under the lock.
std::recursive_mutex gLock;
Device gDevice;
// Each buffer created or duplicated and not yet released. IsLive looks pointers up here, so the
// functions that check it ignore a pointer that was already released.
std::vector<platAudioBuffer*> gBuffers;
// Scratch sums, two per frame. The vector only grows and is reused by every mix, so sums past 16
// bits are clamped once at the end.
std::vector<int32_t> gAccum;

// Hundredths of a decibel: -10000 is -100 dB and 0 is unity.
int32_t ClampVolume(int32_t v) { return std::clamp<int32_t>(v, -10000, 0); }

// One frame of a buffer as 16-bit left and right.
inline void ReadFrame(const platAudioBuffer* b, const uint8_t* p, uint32_t index, int32_t* l, int32_t* r)
{
    // The size_t cast keeps the byte offset from wrapping at 32 bits. For example, frame 3 of
    // 16-bit stereo (blockAlign 4) starts at byte 12.
    const uint8_t* f = p + (size_t)index * b->blockAlign;
    // 8-bit samples are unsigned around 128: 0x80 maps to 0 (silence) and 0xFF maps to 127 × 256 =
    // 32512. Mono copies the left sample into the right. 16-bit samples are signed little-endian.
    if (b->bits == 8) {
        *l = ((int32_t)f[0] - 128) * 256;
        *r = b->channels == 2 ? ((int32_t)f[1] - 128) * 256 : *l;
    } else {
        *l = (int16_t)(f[0] | (f[1] << 8));
        *r = b->channels == 2 ? (int16_t)(f[2] | (f[3] << 8)) : *l;
    }
}

// Buffer volume and master volume multiply, so their decibels add. Pan then cuts only the far
// side: pan 2000 leaves right alone and scales left by 10^(-2000/2000) = 0.1. Both gains come back
// as Q16, with 65536 meaning unity.
void VoiceGains(const platAudioBuffer* b, int32_t* gl, int32_t* gr)
{
    double g = platAudio_GainOfVolume(b->volume) * platAudio_GainOfVolume(gDevice.masterVolume);
    double left = g * b->chanLeft, right = g * b->chanRight;
    if (b->pan > 0)
        left *= platAudio_GainOfVolume(-b->pan);
    else if (b->pan < 0)
        right *= platAudio_GainOfVolume(b->pan);
    *gl = platAudio_GainQ16(left);
    *gr = platAudio_GainQ16(right);
}

// Adds one voice into the accumulator; stops a one-shot at its end.
void MixVoice(platAudioBuffer* b, int32_t* acc, uint32_t frames)
{
    // A buffer smaller than one frame has nothing to read, and it would also make end zero.
    if (!b->frameCount)
        return;
    int32_t gl, gr;
    VoiceGains(b, &gl, &gr);
    const uint8_t* p = b->data->bytes.data();
    // Source frames per output frame, in 32.32 fixed point. An 11025 Hz buffer on a 22050 Hz
    // device gets 0x80000000, half a frame, so each source frame is heard twice.
    const uint64_t step = ((uint64_t)b->frequency << 32) / gDevice.rate;
    const uint64_t end = (uint64_t)b->frameCount << 32;
    for (uint32_t i = 0; i < frames; i++) {
        // At or past the end, a one-shot stops and rewinds, so the next Play starts from the top.
        // A loop wraps by modulo, which also copes with a step longer than the whole buffer.
        if (b->position >= end) {
            if (!b->looping) {
                b->playing = false;
                b->position = 0;
                return;
            }
            b->position %= end;
        }
        uint32_t index = (uint32_t)(b->position >> 32);
        // The top 16 bits of the fraction (0 ... 65535) weight the next frame in the
        // interpolation.
        int32_t frac = (int32_t)((b->position >> 16) & 0xFFFF);
        // The frame to blend toward. At the last frame this is frame 0 for a loop, or the same
        // frame for a one-shot, so nothing past the data is read.
        uint32_t next = index + 1 < b->frameCount ? index + 1 : (b->looping ? 0 : index);
        int32_t l0, r0, l1, r1;
        ReadFrame(b, p, index, &l0, &r0);
        ReadFrame(b, p, next, &l1, &r1);
        // Linear interpolation: l0 1000, l1 2000 and frac 0x8000 give 1000 + (1000 × 32768 >> 16)
        // = 1500.
        int32_t l = l0 + (((l1 - l0) * frac) >> 16);
        int32_t r = r0 + (((r1 - r0) * frac) >> 16);
        // The Q16 gain is multiplied in 64 bits and shifted back, so a sample of 10000 at gain
        // 32768 (one half) adds 5000.
        acc[2 * i] += (int32_t)(((int64_t)l * gl) >> 16);
        acc[2 * i + 1] += (int32_t)(((int64_t)r * gr) >> 16);
        b->position += step;
    }
    // A one-shot that lands exactly on its end during the last frame reports stopped now, rather
    // than on the next mix.
    if (!b->looping && b->position >= end) {
        b->playing = false;
        b->position = 0;
    }
}

// The caller holds gLock. The accumulator is zeroed for frames, each playing voice is added, and
// the sums are clamped into out. With out null, voices still advance and one-shots still end,
// which is how the headless device keeps time.
void MixLocked(int16_t* out, uint32_t frames)
{
    if (gAccum.size() < (size_t)frames * 2)
        gAccum.resize((size_t)frames * 2);
    int32_t* acc = gAccum.data();
    std::fill(acc, acc + (size_t)frames * 2, 0);
    for (platAudioBuffer* b : gBuffers)
        if (b->playing)
            MixVoice(b, acc, frames);
    if (out)
        for (size_t i = 0; i < (size_t)frames * 2; i++)
            out[i] = (int16_t)std::clamp<int32_t>(acc[i], -32768, 32767);
}

// Runs on SDL's audio thread. The stream is signed 16-bit stereo as opened, 4 bytes a frame, so
// len / 4 frames are mixed.
void SdlCallback(void*, Uint8* stream, int len)
{
    std::lock_guard<std::recursive_mutex> hold(gLock);
    MixLocked(reinterpret_cast<int16_t*>(stream), (uint32_t)len / 4);
}

// Starts the audio subsystem if it is not running and opens the default output for 16-bit stereo
// at rate. Each callback asks for 1024 frames above 22050 Hz and 512 otherwise. On failure the
// subsystem is quit again and false is returned.
bool OpenSdl(uint32_t rate)
{
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    SDL_AudioSpec want{}, have{};
    want.freq = (int)rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = rate > 22050 ? 1024 : 512;
    want.callback = SdlCallback;
    // No changes allowed: SDL converts to the hardware, the mixer keeps its rate.
    SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!dev) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    gDevice.sdlDevice = dev;
    // Unpausing starts the callback, which from here on competes for gLock.
    SDL_PauseAudioDevice(dev, 0);
    return true;
}

// platAudio_Close and SetFormat release gLock before calling this.
void CloseSdl()
{
    if (gDevice.sdlDevice) {
        // Closing waits for a running callback, which needs the lock.
        SDL_CloseAudioDevice(gDevice.sdlDevice);
        gDevice.sdlDevice = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

// The headless device plays in step with the millisecond clock.
void CatchUpLocked()
{
    // Only the headless device catches up here; the SDL device advances through its callback.
    if (!gDevice.open || !gDevice.headless)
        return;
    uint32_t now = platClock_GetTicks();
    uint32_t ms = platClock_Elapsed(gDevice.lastTicks, now);
    gDevice.lastTicks = now;
    // After a long pause at most one second is mixed, and the rest of the elapsed time is dropped.
    if (ms > kMaxCatchUpMs)
        ms = kMaxCatchUpMs;
    // At 22050 Hz, 3 ms gives 66150: 66 frames are mixed and 150 carry into the next call, so
    // fractions of a frame add up instead of being lost.
    uint64_t total = (uint64_t)ms * gDevice.rate + gDevice.tickRemainder;
    gDevice.tickRemainder = (uint32_t)(total % 1000);
    uint32_t frames = (uint32_t)(total / 1000);
    while (frames) {
        // Chunks of at most 4096 frames bound how far the accumulator grows.
        uint32_t n = std::min<uint32_t>(frames, 4096);
        MixLocked(nullptr, n);
        frames -= n;
    }
}

bool IsLive(platAudioBuffer* b) { return b && std::find(gBuffers.begin(), gBuffers.end(), b) != gBuffers.end(); }

} // namespace

// For example, -2000 gives 0.1, -600 gives about 0.501 and -10000 gives 0.00001. Values outside
// -10000 ... 0 are clamped first.
double platAudio_GainOfVolume(int32_t volume) { return std::pow(10.0, ClampVolume(volume) / 2000.0); }

// Rounded to nearest: gain 0.5 gives 32768 and gain 1 gives 65536.
int32_t platAudio_GainQ16(double gain) { return (int32_t)std::lround(gain * 65536.0); }

// The rate must be 1000 ... kMaxFrequency, and an already open device refuses. AUTO chooses
// headless when platSystem_IsHeadless says so. lastTicks starts the headless clock span here.
bool platAudio_Open(platAudioBackend backend, uint32_t rate)
{
    std::unique_lock<std::recursive_mutex> hold(gLock);
    if (gDevice.open || rate < 1000 || rate > kMaxFrequency)
        return false;
    bool headless = backend == PLAT_AUDIO_HEADLESS || (backend == PLAT_AUDIO_AUTO && platSystem_IsHeadless());
    gDevice.rate = rate;
    gDevice.bits = 16;
    gDevice.headless = headless;
    gDevice.lastTicks = platClock_GetTicks();
    gDevice.tickRemainder = 0;
    if (!headless) {
        hold.unlock(); // the callback may start at once
        if (!OpenSdl(rate))
            return false;
        hold.lock();
    }
    // Marked open only after SDL succeeded and the lock was taken back.
    gDevice.open = true;
    return true;
}

// open is cleared under the lock, which is then dropped before SDL is closed. Buffers stay alive
// across close. A headless device has no SDL device, so CloseSdl does nothing for it.
void platAudio_Close()
{
    std::unique_lock<std::recursive_mutex> hold(gLock);
    if (!gDevice.open)
        return;
    gDevice.open = false;
    hold.unlock();
    CloseSdl();
}

bool platAudio_IsOpen()
{
    std::lock_guard<std::recursive_mutex> hold(gLock);
    return gDevice.open;
}

bool platAudio_IsHeadless()
{
    std::lock_guard<std::recursive_mutex> hold(gLock);
    return gDevice.open && gDevice.headless;
}

uint32_t platAudio_GetRate()
{
    std::lock_guard<std::recursive_mutex> hold(gLock);
    return gDevice.rate;
}

// bits is only recorded. For a headless rate change, time already elapsed is mixed at the old rate
// before switching. An SDL device is closed and reopened at the new rate; if that fails the device
// is marked closed and false is returned.
bool platAudio_SetFormat(int bits, uint32_t rate)
{
    std::unique_lock<std::recursive_mutex> hold(gLock);
    if (!gDevice.open || (bits != 8 && bits != 16) || rate < 1000 || rate > kMaxFrequency)
        return false;
    gDevice.bits = bits;
    if (rate == gDevice.rate)
        return true;
    if (gDevice.headless) {
        CatchUpLocked();
        gDevice.rate = rate;
        return true;
    }
    hold.unlock();
    CloseSdl();
    gDevice.rate = rate;
    if (OpenSdl(rate))
        return true;
    hold.lock();
    gDevice.open = false;
    return false;
}

int platAudio_GetFormatBits()
{
    std::lock_guard<std::recursive_mutex> hold(gLock);
    return gDevice.bits;
}

void platAudio_SetMasterVolume(int32_t volume)
{
    std::lock_guard<std::recursive_mutex> hold(gLock);
    gDevice.masterVolume = ClampVolume(volume);
}

int32_t platAudio_GetMasterVolume()
{
    std::lock_guard<std::recursive_mutex> hold(gLock);
    return gDevice.masterVolume;
}

// The data starts as silence: 0x80 for unsigned 8-bit, 0 for 16-bit. Volume 0 (unity) and pan 0
// (centre) come from the value initialisation. frameCount rounds down, so 1001 bytes of 16-bit
// stereo give 250 frames.
platAudioBuffer* platAudio_BufferCreate(int channels, uint32_t rate, int bits, uint32_t size)
{
    if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16) || rate < kMinFrequency ||
        rate > kMaxFrequency || size == 0 || size > (1u << 30))
        return nullptr;
    auto* b = new platAudioBuffer{};
    b->data = new platAudioData{std::vector<uint8_t>(size, bits == 8 ? 0x80 : 0), 1};
    b->channels = channels;
    b->bits = bits;
    b->blockAlign = (uint32_t)(channels * bits / 8);
    b->frameCount = size / b->blockAlign;
    b->baseRate = rate;
    b->frequency = rate;
    b->chanLeft = b->chanRight = 1.0f;
    std::lock_guard<std::recursive_mutex> hold(gLock);
    gBuffers.push_back(b);
    return b;
}

// The copy keeps the format, volume, pan, frequency and channel gains, and shares the data by
// raising refs. It starts stopped, not looping, at position 0.
platAudioBuffer* platAudio_BufferDuplicate(platAudioBuffer* src)
{
    std::lock_guard<std::recursive_mutex> hold(gLock);
    if (!IsLive(src))
        return nullptr;
    auto* b = new platAudioBuffer(*src);
    b->data->refs++;
    b->playing = false;
    b->looping = false;
    b->position = 0;
    gBuffers.push_back(b);
    return b;
}

// A pointer not found in gBuffers is ignored, so releasing the same pointer a second time returns
// at once.
void platAudio_BufferRelease(platAudioBuffer* b)
{
    std::lock_guard<std::recursive_mutex> hold(gLock);
    auto it = std::find(gBuffers.begin(), gBuffers.end(), b);
    if (it == gBuffers.end())
        return;
    gBuffers.erase(it);
    if (--b->data->refs == 0)
        delete b->data;
    delete b;
}

// Takes no lock and does not consult gBuffers. Writers racing the mixer hold platAudio_LockMixer,
// as platAudio_BufferLock does.
uint8_t* platAudio_BufferData(platAudioBuffer* b, uint32_t* size)
{
    if (size)
        *size = b ? (uint32_t)b->data->bytes.size() : 0;
    return b ? b->data->bytes.data() : nullptr;
}

// The headless catch-up runs first, so the newly started voice is not mixed over time that passed
// before Play. Play neither rewinds nor resets the position.
bool platAudio_BufferPlay(platAudioBuffer* b, bool loop)
{
    std::lock_guard<std::recursive_mutex> hold(gLock);
    if (!gDevice.open || !IsLive(b))
        return false;
    CatchUpLocked();
    b->playing = true;
    b->looping = loop;
    return true;
}

// Catching up first counts the sound up to now as played. The position is kept, so a later Play
// resumes from it.
void platAudio_BufferStop(platAudioBuffer* b)
{
    std::lock_guard<std::recursive_mutex> hold(gLock);
    if (IsLive(b)) {
        CatchUpLocked();
        b->playing = false;
    }
}

// Bytes become whole frames: 1003 bytes of 16-bit stereo give frame 250. The value is clamped to
// frameCount, where the next mix stops a one-shot or wraps a loop to frame 0.
void platAudio_BufferSetPosition(platAudioBuffer* b, uint32_t bytes)
{
    std::lock_guard<std::recursive_mutex> hold(gLock);
    if (IsLive(b))
        b->position = (uint64_t)std::min(bytes / b->blockAlign, b->frameCount) << 32;
}

// Catching up first makes the headless position match the clock. The position comes back in bytes,
// so frame 250 at blockAlign 4 reports 1000.
int platAudio_BufferStatus(platAudioBuffer* b, uint32_t* playPosition)
{
    std::lock_guard<std::recursive_mutex> hold(gLock);
    if (!IsLive(b))
        return -1;
    CatchUpLocked();
    if (playPosition)
        *playPosition = (uint32_t)std::min<uint64_t>(b->position >> 32, b->frameCount) * b->blockAlign;
    return b->playing ? 1 : 0;
}

void platAudio_BufferSetVolume(platAudioBuffer* b, int32_t volume)
{
    std::lock_guard<std::recursive_mutex> hold(gLock);
    if (IsLive(b))
        b->volume = ClampVolume(volume);
}

int32_t platAudio_BufferGetVolume(platAudioBuffer* b)
{
    std::lock_guard<std::recursive_mutex> hold(gLock);
    return IsLive(b) ? b->volume : 0;
}

void platAudio_BufferSetPan(platAudioBuffer* b, int32_t pan)
{
    std::lock_guard<std::recursive_mutex> hold(gLock);
    if (IsLive(b))
        b->pan = std::clamp<int32_t>(pan, -10000, 10000);
}

int32_t platAudio_BufferGetPan(platAudioBuffer* b)
{
    std::lock_guard<std::recursive_mutex> hold(gLock);
    return IsLive(b) ? b->pan : 0;
}

// 0 restores the creation rate; any other value is clamped to 100 ... 200000 Hz.
void platAudio_BufferSetFrequency(platAudioBuffer* b, uint32_t hz)
{
    std::lock_guard<std::recursive_mutex> hold(gLock);
    if (IsLive(b))
        b->frequency = hz == 0 ? b->baseRate : std::clamp<uint32_t>(hz, kMinFrequency, kMaxFrequency);
}

uint32_t platAudio_BufferGetFrequency(platAudioBuffer* b)
{
    std::lock_guard<std::recursive_mutex> hold(gLock);
    return IsLive(b) ? b->frequency : 0;
}

void platAudio_BufferSetChannelGains(platAudioBuffer* b, float left, float right)
{
    std::lock_guard<std::recursive_mutex> hold(gLock);
    if (IsLive(b)) {
        b->chanLeft = std::clamp(left, 0.0f, 1.0f);
        b->chanRight = std::clamp(right, 0.0f, 1.0f);
    }
}

// Mixes under the lock whether or not a device is open, advancing every playing voice.
void platAudio_Mix(int16_t* out, uint32_t frames)
{
    std::lock_guard<std::recursive_mutex> hold(gLock);
    MixLocked(out, frames);
}

// Each call needs a matching platAudio_UnlockMixer on the same thread, because a recursive_mutex
// must be unlocked by its owner.
void platAudio_LockMixer() { gLock.lock(); }

void platAudio_UnlockMixer() { gLock.unlock(); }

// Does not move lastTicks, so the clock-driven catch-ups still add their own frames on top of
// these.
void platAudio_HeadlessAdvance(uint32_t frames, int16_t* out)
{
    std::lock_guard<std::recursive_mutex> hold(gLock);
    if (!gDevice.open || !gDevice.headless)
        return;
    MixLocked(out, frames);
}

// ---------------------------------------------------------------------------
// WAV header.

namespace {

// True only if the whole range lies within the declared size and the reader returns every byte.
bool ReadAt(const platWavSource* src, uint64_t offset, void* buf, size_t n)
{
    return offset + n <= src->size && src->read(src->ctx, offset, buf, n) == n;
}

// Little-endian fields of the fixed-size header and chunk heads, read after the bytes are known to be there.
uint32_t Le16(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8; }
uint32_t Le32(const uint8_t* p) { return Le16(p) | Le16(p + 2) << 16; }

// Stores the reason when whyNot is given, and always returns false so callers can return it
// directly.
bool Fail(const char** whyNot, const char* why)
{
    if (whyNot)
        *whyNot = why;
    return false;
}

struct MemorySource {
    const uint8_t* data;
    size_t size;
};

// Returns fewer bytes near the end of the memory and 0 at or past it.
size_t ReadMemory(void* ctx, uint64_t offset, void* buf, size_t n)
{
    auto* m = static_cast<MemorySource*>(ctx);
    if (offset >= m->size)
        return 0;
    size_t k = std::min<uint64_t>(n, m->size - offset);
    memcpy(buf, m->data + offset, k);
    return k;
}

} // namespace

bool platAudio_ParseWav(const platWavSource* src, platWavInfo* out, const char** whyNot)
{
    // Holds the 12-byte RIFF header, the 8-byte fmt chunk head and the first 16 bytes of the
    // format body.
    uint8_t head[36];
    if (!ReadAt(src, 0, head, sizeof head))
        return Fail(whyNot, "too short");
    if (memcmp(head, "RIFF", 4) != 0)
        return Fail(whyNot, "no RIFF header");
    if (memcmp(head + 8, "WAVE", 4) != 0)
        return Fail(whyNot, "no WAVE form");
    if (memcmp(head + 12, "fmt ", 4) != 0)
        return Fail(whyNot, "no format chunk");
    uint32_t fmtSize = Le32(head + 16);
    if (fmtSize < 16)
        return Fail(whyNot, "format chunk too small");
    // Only plain PCM mixes as it stands; ADPCM or float data would play as noise.
    if (Le16(head + 20) != 1)
        return Fail(whyNot, "not PCM");
    int channels = (int)Le16(head + 22);
    uint32_t rate = Le32(head + 24);
    // The sample size comes from blockAlign, not from the bits field: a stereo blockAlign of 4
    // gives 16 bits, and a blockAlign of 3 with 2 channels fails the modulo check.
    uint32_t blockAlign = Le16(head + 32);
    if (channels < 1 || channels > 2)
        return Fail(whyNot, "bad channel count");
    uint32_t bits = blockAlign / (uint32_t)channels * 8;
    if (blockAlign % (uint32_t)channels != 0 || (bits != 8 && bits != 16))
        return Fail(whyNot, "bad sample size");
    if (rate < 1000 || rate > kMaxFrequency)
        return Fail(whyNot, "bad rate");
    // The format body starts at byte 20 and is padded to an even size, so fmtSize 16 puts the next
    // chunk at 36 and fmtSize 18 puts it at 38.
    uint64_t pos = 20 + (uint64_t)fmtSize + (fmtSize & 1);
    while (pos + 8 <= src->size) {
        uint8_t chunk[8];
        if (!ReadAt(src, pos, chunk, 8))
            break;
        uint32_t size = Le32(chunk + 4);
        if (memcmp(chunk, "data", 4) == 0) {
            uint64_t offset = pos + 8;
            // Cannot underflow, because the loop condition guarantees pos + 8 <= size.
            uint64_t avail = src->size - offset;
            if (offset > UINT32_MAX)
                return Fail(whyNot, "data beyond 4 GB");
            out->rate = rate;
            out->bits = (int)bits;
            out->channels = channels;
            out->dataOffset = (uint32_t)offset;
            // A size larger than the file is cut to what is present: a declared 1000000 bytes with
            // 500000 left gives 500000.
            out->dataSize = (uint32_t)std::min<uint64_t>(size, avail);
            return true;
        }
        // Skips the chunk head, the body and the pad byte of an odd size, so a 25-byte chunk moves
        // pos ahead by 34.
        pos += 8 + (uint64_t)size + (size & 1);
    }
    return Fail(whyNot, "no data chunk");
}

bool platAudio_ParseWavMemory(const void* data, size_t size, platWavInfo* out, const char** whyNot)
{
    MemorySource m{static_cast<const uint8_t*>(data), size};
    platWavSource src{&m, size, ReadMemory};
    return platAudio_ParseWav(&src, out, whyNot);
}
