// Reads an 8-bit run-length PCX file of a test back into its pixel indices.
#pragma once
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// An 8-bit run-length picture: width, height and the pixel indices.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    uint8_t At(int x, int y) const { return pixels[(size_t)y * width + x]; }
};

inline Picture ReadPcx8(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Picture p;
    if (d.size() < 128 + 769 || d[65] != 1)
        return p;
    p.width = (d[8] | d[9] << 8) - (d[4] | d[5] << 8) + 1;
    p.height = (d[10] | d[11] << 8) - (d[6] | d[7] << 8) + 1;
    const int pitch = d[66] | d[67] << 8;
    std::vector<uint8_t> rows;
    for (size_t i = 128; i < d.size() - 769 && rows.size() < (size_t)pitch * p.height;) {
        const uint8_t b = d[i++];
        if (b >= 0xC0)
            rows.insert(rows.end(), b & 0x3F, d[i++]);
        else
            rows.push_back(b);
    }
    for (int y = 0; y < p.height; y++)
        p.pixels.insert(p.pixels.end(), rows.begin() + (size_t)y * pitch, rows.begin() + (size_t)y * pitch + p.width);
    return p;
}

