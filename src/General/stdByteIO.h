// Bounded little-endian reading and writing of binary formats. Every field of
// a file or message is read through a reader that knows the data's real
// length: a read past the end yields zeros and sets the failure flag, so a
// parser checks once per record instead of before every field.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct stdByteReader {
    const uint8_t* data;
    size_t size;
    size_t pos;
    bool failed;

    stdByteReader(const void* d, size_t n) : data(static_cast<const uint8_t*>(d)), size(n), pos(0), failed(false) {}

    size_t Remaining() const { return pos <= size ? size - pos : 0; }
    bool Has(size_t n) const { return !failed && n <= Remaining(); }
    bool Ok() const { return !failed; }

    bool Seek(size_t p)
    {
        if (p > size) {
            failed = true;
            return false;
        }
        pos = p;
        return true;
    }
    bool Skip(size_t n)
    {
        if (!Has(n)) {
            failed = true;
            return false;
        }
        pos += n;
        return true;
    }
    bool Bytes(void* out, size_t n)
    {
        if (!Has(n)) {
            failed = true;
            memset(out, 0, n);
            return false;
        }
        memcpy(out, data + pos, n);
        pos += n;
        return true;
    }
    const uint8_t* Span(size_t n)
    {
        if (!Has(n)) {
            failed = true;
            return nullptr;
        }
        const uint8_t* p = data + pos;
        pos += n;
        return p;
    }
    uint8_t U8()
    {
        uint8_t b[1];
        Bytes(b, 1);
        return b[0];
    }
    uint16_t U16()
    {
        uint8_t b[2];
        Bytes(b, 2);
        return (uint16_t)(b[0] | (b[1] << 8));
    }
    uint32_t U32()
    {
        uint8_t b[4];
        Bytes(b, 4);
        return (uint32_t)b[0] | ((uint32_t)b[1] << 8) | ((uint32_t)b[2] << 16) | ((uint32_t)b[3] << 24);
    }
    int16_t S16() { return (int16_t)U16(); }
    int32_t S32() { return (int32_t)U32(); }
    float F32()
    {
        uint32_t u = U32();
        float f;
        memcpy(&f, &u, 4);
        return f;
    }
    // A fixed-size text field: always terminated inside out (outSize >= 1).
    void FixedString(char* out, size_t fieldSize, size_t outSize)
    {
        const uint8_t* p = Span(fieldSize);
        size_t n = 0;
        if (p)
            while (n < fieldSize && n + 1 < outSize && p[n])
                n++;
        if (p)
            memcpy(out, p, n);
        out[n] = 0;
    }
};

struct stdByteWriter {
    std::vector<uint8_t> bytes;

    void Bytes(const void* p, size_t n)
    {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
    void Zeros(size_t n) { bytes.insert(bytes.end(), n, 0); }
    void U8(uint8_t v) { bytes.push_back(v); }
    void U16(uint16_t v)
    {
        U8((uint8_t)v);
        U8((uint8_t)(v >> 8));
    }
    void U32(uint32_t v)
    {
        U16((uint16_t)v);
        U16((uint16_t)(v >> 16));
    }
    void S16(int16_t v) { U16((uint16_t)v); }
    void S32(int32_t v) { U32((uint32_t)v); }
    void F32(float f)
    {
        uint32_t u;
        memcpy(&u, &f, 4);
        U32(u);
    }
    // A fixed-size text field, zero-padded (cut to fieldSize-1 characters).
    void FixedString(const char* s, size_t fieldSize)
    {
        size_t n = strnlen(s, fieldSize ? fieldSize - 1 : 0);
        Bytes(s, n);
        Zeros(fieldSize - n);
    }
    // Patches a 32-bit value already written.
    void PatchU32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; i++)
            bytes[at + i] = (uint8_t)(v >> (8 * i));
    }
    size_t Size() const { return bytes.size(); }
};
