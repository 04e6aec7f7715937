// IFF reading and writing. Chunks are found along the form's chunk list;
// every chunk size, the header's sides, the body's plain length and each
// ByteRun1 run are checked against the file and the frame before use.
#include "General/stdLbm.h"

#include "General/stdByteIO.h"
#include "General/stdCore.h"
#include "General/stdPictureFile.h"

#include <cstring>

namespace {

// Big-endian fields of the format.
uint16_t Be16(const uint8_t* p) { return (uint16_t)((p[0] << 8) | p[1]); }
uint32_t Be32(const uint8_t* p) { return ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | p[3]; }
void PutBe16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back((uint8_t)(v >> 8));
    out.push_back((uint8_t)v);
}
void PutBe32(std::vector<uint8_t>& out, uint32_t v)
{
    PutBe16(out, (uint16_t)(v >> 16));
    PutBe16(out, (uint16_t)v);
}
void PatchBe32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        out[at + i] = (uint8_t)(v >> (24 - 8 * i));
}

// The data of the first chunk of that name in the form's chunk list; null
// when there is none or its size passes the file's end. The list is walked
// chunk by chunk (each padded to an even length), so pixel or palette bytes
// that happen to spell a chunk name are never taken for one.
const uint8_t* FindChunk(const std::vector<uint8_t>& file, const char* name, uint32_t* size)
{
    size_t at = 12;
    while (at + 8 <= file.size()) {
        const uint32_t n = Be32(file.data() + at + 4);
        if (n > file.size() - (at + 8))
            return nullptr;
        if (memcmp(file.data() + at, name, 4) == 0) {
            *size = n;
            return file.data() + at + 8;
        }
        at += 8 + (size_t)n + (n & 1);
    }
    return nullptr;
}

struct Header {
    int width;
    int height;
    int compression;
};

// ByteRun1 rows of `width` bytes, one after another, from the body.
bool Unpack(const uint8_t* body, uint32_t bodySize, uint8_t* out, int width, int height)
{
    stdByteReader in(body, bodySize);
    for (int y = 0; y < height; y++) {
        uint8_t* row = out + (size_t)y * width;
        int x = 0;
        while (x < width) {
            const int8_t n = (int8_t)in.U8();
            if (!in.Ok())
                return false;
            if (n >= 0) {
                if (n + 1 > width - x || !in.Bytes(row + x, (size_t)n + 1))
                    return false;
                x += n + 1;
            } else if (n != -128) {
                const int run = 1 - n;
                const uint8_t value = in.U8();
                if (!in.Ok() || run > width - x)
                    return false;
                memset(row + x, value, (size_t)run);
                x += run;
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// The row packer's state.
enum class PackState { Start, Held, Literal, Repeat };

struct Packer {
    std::vector<uint8_t>* out = nullptr;
    PackState state = PackState::Start;
    uint8_t held = 0;
    uint8_t last = 0;
    size_t control = 0; // where the open run's control byte is
    int length = 0;     // bytes in the open run
    int equal = 0;      // equal bytes at the end of a literal
};

Packer gPack;

void OpenRun(int8_t control)
{
    gPack.control = gPack.out->size();
    gPack.out->push_back((uint8_t)control);
}

void SetControl(int8_t control) { (*gPack.out)[gPack.control] = (uint8_t)control; }

} // namespace

void stdLbm_PackRowStart(std::vector<uint8_t>* out)
{
    gPack = Packer{};
    gPack.out = out;
}

void stdLbm_PackRow(uint8_t pixel)
{
    Packer& p = gPack;
    std::vector<uint8_t>& out = *p.out;
    switch (p.state) {
    case PackState::Start:
        p.held = pixel;
        p.state = PackState::Held;
        return;
    case PackState::Held:
        if (pixel == p.held) {
            OpenRun(-1);
            out.push_back(pixel);
            p.length = 2;
            p.state = PackState::Repeat;
        } else {
            OpenRun(1);
            out.push_back(p.held);
            out.push_back(pixel);
            p.length = 2;
            p.equal = 1;
            p.state = PackState::Literal;
        }
        p.last = pixel;
        return;
    case PackState::Literal:
        p.equal = pixel == p.last ? p.equal + 1 : 1;
        p.last = pixel;
        if (p.equal == 4) {
            // The literal gives up its last two bytes to a repeat run of 3.
            out.resize(out.size() - 2);
            p.length -= 2;
            SetControl((int8_t)(p.length - 1));
            OpenRun(-2);
            out.push_back(pixel);
            p.length = 3;
            p.state = PackState::Repeat;
            return;
        }
        out.push_back(pixel);
        p.length++;
        SetControl((int8_t)(p.length - 1));
        if (p.length == 128)
            p.state = PackState::Start;
        return;
    case PackState::Repeat:
        if (pixel != p.last) {
            p.held = pixel;
            p.state = PackState::Held;
            return;
        }
        p.length++;
        SetControl((int8_t)(1 - p.length));
        if (p.length == 128)
            p.state = PackState::Start;
        return;
    }
}

void stdLbm_PackRowEnd()
{
    if (gPack.state == PackState::Held) {
        gPack.out->push_back(0);
        gPack.out->push_back(gPack.held);
    }
    gPack.state = PackState::Start;
}

stdBitmap* stdLbm_Load(const char* path, int wantSurface, int allowVideoMemory)
{
    std::vector<uint8_t> file;
    if (!stdPictureFile_ReadWhole(path, file))
        return nullptr;
    if (file.size() < 12 || memcmp(file.data(), "FORM", 4) != 0) {
        STD_ERROR("Error: '%s' is not an IFF file.\n", path);
        return nullptr;
    }
    uint32_t headerSize = 0, bodySize = 0, mapSize = 0;
    const uint8_t* bmhd = FindChunk(file, "BMHD", &headerSize);
    if (!bmhd || headerSize < 20) {
        STD_ERROR("Error: IFF file '%s' has no picture header.\n", path);
        return nullptr;
    }
    const Header h{Be16(bmhd), Be16(bmhd + 2), bmhd[10]};
    const uint8_t* body = FindChunk(file, "BODY", &bodySize);
    const uint8_t* cmap = FindChunk(file, "CMAP", &mapSize);
    if (!body || !cmap) {
        STD_ERROR("Error: IFF file '%s' has no %s.\n", path, body ? "colour map" : "body");
        return nullptr;
    }
    // Stored rows hold an even number of bytes: the frame takes the pad byte.
    const int width = h.width + (h.width & 1);
    if (!stdPictureFile_SideOk(width) || !stdPictureFile_SideOk(h.height) || h.compression > 1) {
        STD_ERROR("Error: Bad IFF picture %d x %d, compression %d.\n", h.width, h.height, h.compression);
        return nullptr;
    }
    std::vector<uint8_t> pixels((size_t)width * h.height, 0);
    if (h.compression == 0) {
        if (bodySize > pixels.size()) {
            STD_ERROR("Error: IFF body of %u bytes is larger than its %d x %d picture.\n", bodySize, width, h.height);
            return nullptr;
        }
        memcpy(pixels.data(), body, bodySize);
    } else if (!Unpack(body, bodySize, pixels.data(), width, h.height)) {
        STD_ERROR("Error: IFF body of '%s' ends early or has a run past its row.\n", path);
        return nullptr;
    }
    return stdPictureFile_NewIndexed(path, width, h.height, pixels.data(), width, cmap, mapSize, wantSurface,
                                     allowVideoMemory);
}

int stdLbm_Write(const char* path, const stdBitmap* bitmap)
{
    std::vector<uint8_t> rows;
    int width, height;
    if (!stdPictureFile_Get8BitRows(bitmap, rows, &width, &height, "IFF"))
        return 0;
    const char* head = "FORMxxxxPBM BMHD";
    std::vector<uint8_t> out(head, head + 16);
    PutBe32(out, 20);
    const size_t headerAt = out.size();
    out.resize(out.size() + 20);
    out.insert(out.end(), {'C', 'M', 'A', 'P'});
    PutBe32(out, 768);
    if (bitmap->palette)
        out.insert(out.end(), bitmap->palette, bitmap->palette + 768);
    else
        out.resize(out.size() + 768, 0);
    out.insert(out.end(), {'B', 'O', 'D', 'Y'});
    const size_t bodySizeAt = out.size();
    PutBe32(out, 0);
    // Rows of an odd width get a pad byte: stored rows are even.
    for (int y = 0; y < height; y++) {
        stdLbm_PackRowStart(&out);
        for (int x = 0; x < width; x++)
            stdLbm_PackRow(rows[(size_t)y * width + x]);
        if (width & 1)
            stdLbm_PackRow(0);
        stdLbm_PackRowEnd();
    }
    PatchBe32(out, bodySizeAt, (uint32_t)(out.size() - bodySizeAt - 4));
    if (out.size() & 1)
        out.push_back(0); // chunks end on an even byte
    PatchBe32(out, 4, (uint32_t)(out.size() - 8));
    std::vector<uint8_t> bmhd;
    PutBe16(bmhd, (uint16_t)width);
    PutBe16(bmhd, (uint16_t)height);
    PutBe16(bmhd, 0);
    PutBe16(bmhd, 0);
    bmhd.insert(bmhd.end(), {8, 0, 1, 0});
    PutBe16(bmhd, 0);
    bmhd.insert(bmhd.end(), {6, 5});
    PutBe16(bmhd, (uint16_t)width);
    PutBe16(bmhd, (uint16_t)height);
    memcpy(out.data() + headerAt, bmhd.data(), 20);
    return stdPictureFile_WriteWhole(path, out);
}
