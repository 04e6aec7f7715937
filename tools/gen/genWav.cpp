// WAV files from code: the demo's sounds and music tracks, the parser's
// good and damaged fixtures and the fuzz seeds.
#include "genWav.h"

#include "General/stdByteIO.h"

#include <cmath>
#include <cstdio>

namespace {

// Writes exactly four bytes: shorter ids are padded with spaces and longer ones cut, so "fmt"
// becomes "fmt ".
void Id(stdByteWriter& w, const std::string& id)
{
    for (int i = 0; i < 4; i++)
        w.U8(i < (int)id.size() ? (uint8_t)id[i] : ' ');
}

// The size field holds the unpadded length. An odd body gets one zero byte after it, so the next
// chunk starts at an even offset; a 5-byte body takes 4 + 4 + 6 bytes.
void Chunk(stdByteWriter& w, const std::string& id, const genBytes& bytes)
{
    Id(w, id);
    w.U32((uint32_t)bytes.size());
    w.Bytes(bytes.data(), bytes.size());
    if (bytes.size() & 1)
        w.U8(0);
}

// A 16-byte PCM format body plus extra zero bytes. Block align is channels x bits / 8 and byte
// rate is rate x block align, so 16-bit stereo at 22050 Hz gives 4 and 88200.
genBytes Format(int channels, uint32_t rate, int bits, uint32_t extra)
{
    stdByteWriter w;
    uint16_t blockAlign = (uint16_t)(channels * bits / 8);
    w.U16(1); // PCM
    w.U16((uint16_t)channels);
    w.U32(rate);
    w.U32(rate * blockAlign);
    w.U16(blockAlign);
    w.U16((uint16_t)bits);
    w.Zeros(extra);
    return w.bytes;
}

// A RIFF form of the given chunks, its size patched in.
genBytes Riff(const char* form, const std::vector<genWavChunk>& chunks)
{
    stdByteWriter w;
    Id(w, "RIFF");
    // A zero placeholder, later patched to the total size minus the 8 bytes of "RIFF" and this
    // field.
    w.U32(0);
    Id(w, form);
    for (const genWavChunk& c : chunks)
        Chunk(w, c.id, c.bytes);
    w.PatchU32(4, (uint32_t)(w.Size() - 8));
    return w.bytes;
}

// 64 frames of 8-bit mono at 11025 Hz, so 64 data bytes; this is the base of the mono seed and of
// most faults.
genWavSpec SmallSpec()
{
    genWavSpec s;
    s.data = genWav_Tone(1, 8, 11025, 64, 440.0, 0.5);
    s.rate = 11025;
    return s;
}

} // namespace

genBytes genWav_Build(const genWavSpec& spec)
{
    std::vector<genWavChunk> chunks;
    // The layout is fixed: "fmt " first, then the before-chunks, "data" last. With no extra format
    // bytes the fields sit at 20 (tag), 22 (channels), 24 (rate), 28 (byte rate), 32 (block align)
    // and 34 (bits). A first before-chunk has its size at 40; genWav_BuildFault patches these
    // offsets.
    chunks.push_back({"fmt ", Format(spec.channels, spec.rate, spec.bits, spec.fmtExtra)});
    for (const genWavChunk& c : spec.before)
        chunks.push_back(c);
    chunks.push_back({"data", spec.data});
    return Riff("WAVE", chunks);
}

bool genWav_Write(const std::string& path, const genWavSpec& spec) { return genCore_WriteFile(path, genWav_Build(spec)); }

bool genWav_WriteMusicFolder(const std::string& folder, int tracks, uint32_t frames)
{
    genWavSpec spec;
    spec.channels = 2;
    spec.bits = 16;
    // Four bytes per silent 16-bit stereo frame. The rate stays at the spec's 22050, and each
    // track gets the same bytes.
    spec.data = genBytes(frames * 4, 0);
    bool ok = true;
    for (int track = 1; track <= tracks; track++) {
        char name[32];
        snprintf(name, sizeof name, "/track%02d.wav", track);
        ok &= genWav_Write(folder + name, spec);
    }
    return ok;
}

genBytes genWav_Tone(int channels, int bits, uint32_t rate, uint32_t frames, double hz, double amplitude)
{
    stdByteWriter w;
    const double twoPi = 6.283185307179586;
    for (uint32_t i = 0; i < frames; i++) {
        double v = amplitude * std::sin(twoPi * hz * i / rate);
        for (int c = 0; c < channels; c++) {
            // 8-bit samples are unsigned around 128 and 16-bit ones signed. At amplitude 0.5 on a
            // sine peak, 128 + 63.5 rounds to 192.
            if (bits == 8)
                w.U8((uint8_t)std::lround(128.0 + v * 127.0));
            else
                w.S16((int16_t)std::lround(v * 32767.0));
        }
    }
    return w.bytes;
}

genBytes genWav_BuildFault(genWavFault fault)
{
    genWavSpec s = SmallSpec();
    genBytes b;
    auto patch16 = [&](size_t at, uint16_t v) {
        b[at] = (uint8_t)v;
        b[at + 1] = (uint8_t)(v >> 8);
    };
    auto patch32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; i++)
            b[at + i] = (uint8_t)(v >> (8 * i));
    };
    switch (fault) {
    case genWavFault::NotWave:
        b = genWav_Build(s);
        // Byte 11 is the last byte of the form id.
        b[11] = 'X';
        break;
    case genWavFault::ShortHeader:
        b = genWav_Build(s);
        // 30 bytes end inside the format body, which runs from offset 20 to 36.
        b.resize(30);
        break;
    case genWavFault::FmtTooSmall: {
        genBytes fmt = Format(1, 11025, 8, 0);
        // 14 bytes stop just before the bits field.
        fmt.resize(14);
        b = Riff("WAVE", {{"fmt ", fmt}, {"data", s.data}});
        break;
    }
    case genWavFault::NoFmtFirst:
        b = Riff("WAVE", {{"LIST", genBytes(4, 'x')}, {"fmt ", Format(1, 11025, 8, 0)}, {"data", s.data}});
        break;
    case genWavFault::ZeroChannels:
        b = genWav_Build(s);
        patch16(22, 0);
        break;
    case genWavFault::ThreeChannels:
        b = genWav_Build(s);
        patch16(22, 3);
        // Block align also becomes 3, to match 8-bit samples on three channels.
        patch16(32, 3);
        break;
    case genWavFault::Bits24:
        b = genWav_Build(s);
        patch16(32, 3);
        patch16(34, 24);
        break;
    case genWavFault::Bits4:
        b = genWav_Build(s);
        patch16(22, 2);
        patch16(32, 1);
        patch16(34, 4);
        break;
    case genWavFault::LowRate:
        b = genWav_Build(s);
        // Only the rate changes; the byte rate stays at 11025.
        patch32(24, 999);
        break;
    case genWavFault::HugeRate:
        b = genWav_Build(s);
        patch32(24, 0xE8030001u);
        break;
    case genWavFault::NoData:
        b = Riff("WAVE", {{"fmt ", Format(1, 11025, 8, 0)}, {"LIST", genBytes(6, 'x')}});
        break;
    case genWavFault::ChunkPastEnd:
        s.before.push_back({"LIST", genBytes(4, 'x')});
        b = genWav_Build(s);
        patch32(40, 1000000); // the LIST chunk's size
        break;
    case genWavFault::HugeChunk:
        s.before.push_back({"LIST", genBytes(4, 'x')});
        b = genWav_Build(s);
        patch32(40, 0xFFFFFFFFu);
        break;
    case genWavFault::NotRiff:
        b = genWav_Build(s);
        b[3] = 'X';
        break;
    case genWavFault::Adpcm:
        b = genWav_Build(s);
        patch16(20, 2);
        break;
    case genWavFault::Float:
        s.channels = 2;
        s.bits = 16;
        b = genWav_Build(s);
        patch16(20, 3);
        // Tag 3 and 32 bits, with block align left at 4 from the 16-bit stereo build.
        patch16(34, 32);
        break;
    }
    return b;
}

std::vector<std::pair<genWavFault, const char*>> genWav_AllFaults()
{
    // WriteWavSeeds turns these names into the file names bad_<name>.wav.
    return {
        {genWavFault::NotWave, "not_wave"},         {genWavFault::ShortHeader, "short_header"},
        {genWavFault::FmtTooSmall, "fmt_too_small"}, {genWavFault::NoFmtFirst, "no_fmt_first"},
        {genWavFault::ZeroChannels, "zero_channels"}, {genWavFault::ThreeChannels, "three_channels"},
        {genWavFault::Bits24, "bits_24"},            {genWavFault::Bits4, "bits_4"},
        {genWavFault::LowRate, "low_rate"},  {genWavFault::HugeRate, "huge_rate"},          {genWavFault::NoData, "no_data"},
        {genWavFault::ChunkPastEnd, "chunk_past_end"}, {genWavFault::HugeChunk, "huge_chunk"},
        {genWavFault::NotRiff, "not_riff"},           {genWavFault::Adpcm, "adpcm"},
        {genWavFault::Float, "float"},
    };
}

namespace {

bool WriteWavSeeds(const std::string& folder)
{
    // One good mono file, one good stereo file, then one file per fault.
    bool ok = genWav_Write(folder + "/mono8.wav", SmallSpec());
    genWavSpec stereo;
    stereo.channels = 2;
    stereo.bits = 16;
    stereo.data = genWav_Tone(2, 16, 22050, 32, 1000.0, 0.8);
    stereo.before.push_back({"LIST", genBytes(5, 'i')}); // odd: padded
    // Two extra format bytes make an 18-byte "fmt " chunk.
    stereo.fmtExtra = 2;
    ok &= genWav_Write(folder + "/stereo16_list.wav", stereo);
    for (const auto& f : genWav_AllFaults())
        ok &= genCore_WriteFile(folder + "/bad_" + f.second + ".wav", genWav_BuildFault(f.first));
    return ok;
}
GEN_SEEDS("fuzz_wav", WriteWavSeeds);

// A short tune per track: a few notes of a chord, 16-bit stereo.
genBytes MusicTrack(int track, uint32_t rate)
{
    static const double kRoots[] = {220.0, 196.0, 246.94};
    // Tracks cycle through the three roots, so track 4 uses 220 Hz again.
    const double root = kRoots[(track - 1) % 3];
    const double steps[] = {1.0, 1.25, 1.5, 2.0};
    genBytes all;
    for (double step : steps) {
        // Each note is rate / 2 frames, half a second, so a track lasts 2 seconds; the steps are
        // frequency ratios of the root.
        genBytes note = genWav_Tone(2, 16, rate, rate / 2, root * step, 0.3);
        all.insert(all.end(), note.begin(), note.end());
    }
    return all;
}

bool WriteDemoSounds(const std::string& folder)
{
    bool ok = true;
    genWavSpec beep;
    // 2205 frames at 11025 Hz are 0.2 seconds.
    beep.data = genWav_Tone(1, 8, 11025, 2205, 880.0, 0.6);
    beep.rate = 11025;
    ok &= genWav_Write(folder + "/sound/beep01.wav", beep);
    genWavSpec hum;
    hum.channels = 2;
    hum.bits = 16;
    // 11025 frames at 22050 Hz are half a second.
    hum.data = genWav_Tone(2, 16, 22050, 11025, 110.0, 0.4);
    ok &= genWav_Write(folder + "/sound/hum01.wav", hum);
    for (int track = 1; track <= 3; track++) {
        genWavSpec music;
        music.channels = 2;
        music.bits = 16;
        music.data = MusicTrack(track, 22050);
        char name[32];
        snprintf(name, sizeof name, "/music/track%02d.wav", track);
        ok &= genWav_Write(folder + name, music);
    }
    return ok;
}
GEN_DEMO("sounds", 30, WriteDemoSounds);

} // namespace
