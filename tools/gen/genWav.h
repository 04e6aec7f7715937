// Writer of WAV sound files for the demo data, the tests and the fuzz seeds:
// 8-bit mono and 16-bit stereo PCM, extra chunks before the data, odd chunk
// sizes with their pad byte, and damaged files, one per fault a reader must
// refuse.
#pragma once
#include "genCore.h"

#include <string>
#include <vector>

struct genWavChunk {
    std::string id; // four characters
    genBytes bytes; // odd sizes get a pad byte
};

struct genWavSpec {
    int channels = 1;
    uint32_t rate = 22050;
    int bits = 8;
    genBytes data;                    // the sample bytes
    std::vector<genWavChunk> before;  // chunks between "fmt " and "data"
    uint32_t fmtExtra = 0;            // bytes of format beyond the 16 (a cbSize field and padding)
};

genBytes genWav_Build(const genWavSpec& spec);
bool genWav_Write(const std::string& path, const genWavSpec& spec);

// A disc for the CD-audio stand-in: folder/track01.wav ... trackNN.wav, each
// `frames` frames of silent 16-bit stereo at 22050 Hz.
bool genWav_WriteMusicFolder(const std::string& folder, int tracks, uint32_t frames = 2205);

// Sample bytes: a sine tone of `frames` frames of `channels` x `bits` at `rate`, at
// `hz` and amplitude 0 ... 1, the same on every channel.
genBytes genWav_Tone(int channels, int bits, uint32_t rate, uint32_t frames, double hz, double amplitude);

enum class genWavFault {
    NotWave,          // "WAVX" at offset 8
    ShortHeader,      // cut inside the format chunk
    FmtTooSmall,      // format chunk of 14 bytes
    NoFmtFirst,       // a "LIST" chunk where "fmt " belongs
    ZeroChannels,     //
    ThreeChannels,    //
    Bits24,           // block align 3 for mono
    Bits4,            // block align 1 for stereo
    LowRate,          // 999 Hz
    HugeRate,         // 0xe8030001 Hz (negative as a signed rate)
    NoData,           // chunks end without "data"
    ChunkPastEnd,     // a chunk before "data" claims more than the file
    HugeChunk,        // a chunk of size 0xffffffff before "data"
    NotRiff,          // "RIFX" (big-endian RIFF) at offset 0
    Adpcm,            // format tag 2, block align 1 as 8-bit mono
    Float,            // format tag 3, 32-bit float stereo of block align 4 as 16-bit stereo
};
genBytes genWav_BuildFault(genWavFault fault);
// Every fault, with a short name for each.
std::vector<std::pair<genWavFault, const char*>> genWav_AllFaults();
