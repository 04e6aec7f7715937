// Writer of ".san" videos from code: the container (with the pad rule of
// sub-chunks at odd offsets), every sub-chunk kind the reader handles,
// codec 47 and 48 objects (raw, interpolated, run-length and block-coded,
// with encoders that use every block code), compressed audio blocks split
// at arbitrary points, palettes, palette deltas, fades and subtitles. It
// writes the demo's intro video and the fuzz seeds.
#pragma once
#include "genCore.h"

#include <cstdint>
#include <string>
#include <vector>

struct genSanChunk {
    std::string tag; // four characters
    genBytes payload;
    bool bPad = true; // a pad byte first when the chunk would start at an odd offset
};
typedef std::vector<genSanChunk> genSanFrame;

struct genSanSpec {
    uint8_t version = 2;
    int frameCount = -1; // -1: every frame plays (frames + 1)
    genBytes palette;    // 768 bytes (zeros when empty)
    uint16_t fps = 12;
    std::vector<genSanFrame> frames;
};

genBytes genSan_Build(const genSanSpec& spec);
bool genSan_Write(const std::string& path, const genSanSpec& spec);

// A frame object: codec number, position, size, then the codec's data.
genBytes genSan_Object(uint8_t codec, int16_t x, int16_t y, uint16_t width, uint16_t height, const genBytes& data);

struct genSan47Header {
    uint16_t sequence = 0;
    uint8_t type = 0;
    uint8_t rotation = 2;
    uint8_t flags = 0; // bit 0 is set by genSan_Codec47 when a table is given
    uint8_t fill[4] = {0, 0, 0, 0};
    uint8_t olderFill = 0;
    uint8_t previousFill = 0;
    uint32_t rleCount = 0;
};
// The codec data: header, the interpolation table when given, the frame data.
genBytes genSan_Codec47(const genSan47Header& h, const genBytes* interp, const genBytes& data);

struct genSan48Header {
    uint8_t type = 3;
    uint8_t selector = 0;
    uint16_t sequence = 0;
    uint32_t count = 0;
    uint8_t flags = 0; // bit 3 is set by genSan_Codec48 when a table is given
};
genBytes genSan_Codec48(const genSan48Header& h, const genBytes* interp, const genBytes& data);

// The 32896-byte interpolation table of a symmetric function (a <= b).
genBytes genSan_InterpTable(uint8_t (*mix)(uint8_t a, uint8_t b));
uint8_t genSan_Average(uint8_t a, uint8_t b);
// Run-length coding of raw bytes (runs of 3 or more, literals up to 128).
genBytes genSan_Rle(const genBytes& raw);
// A lossless codec-47 block frame of cur against the decoder's previous and
// older pictures (width a multiple of 8): unchanged blocks are motion copies,
// flat ones fills, the rest split down to raw 2 x 2 pixels.
genBytes genSan_Encode47(const uint8_t* cur, const uint8_t* previous, const uint8_t* older, int width, int height);
// Block data that uses every code of codec 47 (every 8 x 8 code, then every
// 4 x 4 and 2 x 2 code inside splits), cycling over the blocks of the picture;
// motion codes are only used where the vector stays inside the picture.
genBytes genSan_AllCodes47(int width, int height, uint32_t seed);
// The same for codec 48 (every block code, offsets kept inside the picture).
// Each needs about 800 blocks (320 x 160 pixels) to use every code.
genBytes genSan_AllCodes48(int width, int height, int selector, uint32_t seed);
// The turn-th of count codes, those from firstSpecial up coming first.
int genSan_CodeInTurn(int turn, int firstSpecial, int count);

// "IACT" payload: code, sub-code and data at +18.
genBytes genSan_Iact(int16_t subCode, const genBytes& data, uint16_t code = 8);
// "XPAL": sub-code 0 or 512 carry the deltas (and for 512 a palette); others are steps.
genBytes genSan_Xpal(uint16_t subCode, const std::vector<int16_t>& deltas, const genBytes& palette);
genBytes genSan_Tres(int16_t textId);
// One compressed audio block of 1024 stereo pairs (left, right, ...) with the
// given shifts; samples that the shift cannot hold exactly are escaped.
genBytes genSan_AudioBlock(const int16_t* pairs, int leftShift, int rightShift);
// Cuts a byte stream at the given offsets into "IACT" audio payloads.
std::vector<genBytes> genSan_SplitAudio(const genBytes& stream, const std::vector<size_t>& cuts);

// The intro of the demo data: a short 640 x 480 video with sound, a fade and subtitles.
genSanSpec genSan_DemoIntro();
// Small videos that together hold every sub-chunk kind and every codec path.
std::vector<genSanSpec> genSan_SeedVideos();
