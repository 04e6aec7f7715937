// Materials: ".mat" files of cels and mip-mapped textures in video buffers,
// loaded by name through a settable hook, and the lazy Direct3D upload of
// each mip level.
#include "Render/rendMaterial.h"

#include <cstdio>
#include <cstring>

#include "General/stdBitmap.h"
#include "General/stdByteIO.h"
#include "General/stdCore.h"

namespace {

// Every material file starts with these four bytes; rendMaterial_ReadBytes checks them and
// rendMaterial_Write emits them.
const uint8_t kMagic[4] = {'M', 'A', 'T', ' '};
// No texture of the format is larger than 4096 x 4096 texels with its mips;
// a bigger file is not a material.
const size_t kLargestFile = 64u << 20;
// Together with the power-of-two test this keeps each texture side in 1..4096.
const int kLargestSide = 4096;

// When set, the load hook replaces rendMaterial_Load entirely and the free hook replaces the
// built-in release in rendMaterial_Load and rendMaterial_Free.
rendMaterial_LoadHook rendMaterial_pfnLoadHook = nullptr;
rendMaterial_FreeHook rendMaterial_pfnFreeHook = nullptr;

// Reads a whole file (at most `limit` bytes, one more to notice a bigger
// one) through the hook table; null when it does not open or fit.
uint8_t* ReadWholeFile(const char* fileName, size_t limit, size_t* outSize)
{
    stdFile_t file = stdPlatform_pHS->fileOpen(fileName, "rb");
    if (!file)
        return nullptr;
    // The buffer starts at 64 KiB and doubles only when full. A 100 KiB file fills the first 65536
    // bytes, grows to 131072, reads the other 36864, then a read of 0 ends the loop.
    size_t capacity = 65536, got = 0;
    uint8_t* data = (uint8_t*)stdPlatform_pHS->alloc(capacity);
    while (data) {
        size_t n = stdPlatform_pHS->fileRead(file, data + got, capacity - got);
        got += n;
        if (n == 0 || got > limit)
            break;
        if (got == capacity) {
            capacity *= 2;
            // On a failed realloc the old block is freed here, since realloc leaves it allocated.
            uint8_t* bigger = (uint8_t*)stdPlatform_pHS->realloc(data, capacity);
            if (!bigger) {
                stdPlatform_pHS->free(data);
                data = nullptr;
                break;
            }
            data = bigger;
        }
    }
    stdPlatform_pHS->fileClose(file);
    // A file over the limit is dropped whole rather than returned truncated; outSize still reports
    // the bytes read.
    if (data && got > limit) {
        stdPlatform_pHS->free(data);
        data = nullptr;
    }
    *outSize = got;
    return data;
}

// n & (n - 1) clears the lowest set bit, leaving 0 only for a single bit: 64 & 63 is 0, while 48 &
// 47 is 32.
bool IsPowerOfTwo(int32_t n) { return n > 0 && (n & (n - 1)) == 0; }

void ReadColorFormat(stdByteReader& in, stdColorFormat* f)
{
    f->colorMode = in.S32();
    f->bpp = in.S32();
    f->redBits = in.S32();
    f->greenBits = in.S32();
    f->blueBits = in.S32();
    f->redShift = in.S32();
    f->greenShift = in.S32();
    f->blueShift = in.S32();
    f->redLoss = in.S32();
    f->greenLoss = in.S32();
    f->blueLoss = in.S32();
    f->alphaBits = in.S32();
    f->alphaShift = in.S32();
    f->alphaLoss = in.S32();
}

// Must list the fourteen fields in the order ReadColorFormat reads them, or written files will not
// read back.
void WriteColorFormat(stdByteWriter& out, const stdColorFormat* f)
{
    const int32_t fields[14] = {f->colorMode, f->bpp,       f->redBits,  f->greenBits, f->blueBits,
                                f->redShift,  f->greenShift, f->blueShift, f->redLoss,  f->greenLoss,
                                f->blueLoss,  f->alphaBits,  f->alphaShift, f->alphaLoss};
    for (int32_t v : fields)
        out.S32(v);
}

// Why the last read failed: the file reader names the file with it.
const char* rendMaterial_pWhy = nullptr;

// Records the reason and returns false so a check can end with return Refuse(...). Failures that
// skip it, such as allocation, keep the reason set earlier.
bool Refuse(const char* what)
{
    rendMaterial_pWhy = what;
    return false;
}

bool ReadCel(stdByteReader& in, rendMaterial* mat, int celIndex, int32_t* textureIndex)
{
    rendCel* cel = (rendCel*)stdPlatform_pHS->alloc(sizeof(rendCel));
    if (!cel)
        return false;
    memset(cel, 0, sizeof *cel);
    // The cel is stored before its fields are read, so rendMaterial_FreeContents releases it even
    // when this read fails.
    mat->apCels[celIndex] = cel;
    cel->flags = in.U32();
    cel->color = in.U32();
    for (uint32_t& w : cel->aWords)
        w = in.U32();
    *textureIndex = -1;
    // A cel takes 24 bytes, plus 16 when textured: the texture word, 8 skipped bytes and the
    // texture index. Untextured cels report index -1.
    if (cel->flags & RENDCEL_TEXTURED) {
        cel->textureWord = in.U32();
        in.Skip(8);
        *textureIndex = in.S32();
    }
    if (!in.Ok())
        return Refuse("a cel is cut short");
    // This check relies on numTextures having been set before any cel is read; the texture pointer
    // itself is linked later, once the array exists.
    if ((cel->flags & RENDCEL_TEXTURED) && (*textureIndex < 0 || *textureIndex >= mat->numTextures))
        return Refuse("a cel names a texture outside the list");
    return true;
}

// Texels of one mip level, row by row (a surface's pitch may exceed its width).
bool ReadMip(stdByteReader& in, tVBuffer* buffer, int width, int height)
{
    // Rows are copied width bytes at a time to rows pitch bytes apart, since texels are one byte
    // each; a buffer narrower than the mip is refused.
    if (!stdDisplay_VBufferLock(buffer))
        return false;
    const int32_t pitch = buffer->format.pitch;
    bool ok = buffer->pixels && pitch >= width;
    for (int y = 0; ok && y < height; y++)
        ok = in.Bytes(buffer->pixels + (size_t)y * (size_t)pitch, (size_t)width);
    stdDisplay_VBufferUnlock(buffer);
    return ok;
}

bool ReadTexture(stdByteReader& in, rendMaterial* mat, rendTexture* tex, int wantSurface, int allowVideoMemory)
{
    const int32_t width = in.S32();
    const int32_t height = in.S32();
    tex->flags = in.U32();
    tex->word = in.U32();
    tex->colorKey = in.U32();
    const int32_t numMips = in.S32();
    if (!in.Ok())
        return Refuse("a texture header is cut short");
    if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height) || width > kLargestSide || height > kLargestSide)
        return Refuse("a texture size is not a power of two");
    if (numMips < 1 || numMips > RENDMATERIAL_MAX_MIPS)
        return Refuse("a mip count is outside 1..4");
    // Each mip halves both sides, so the smallest must still be at least 1: a 4 x 64 texture with
    // 4 mips would shrink its width to 4 >> 3 = 0.
    if ((width >> (numMips - 1)) < 1 || (height >> (numMips - 1)) < 1)
        return Refuse("a mip chain goes below 1 x 1");
    // All texels must be in the file before any buffer is made.
    size_t texels = 0;
    // For 64 x 32 with 3 mips this totals 2048 + 512 + 128 = 2688 bytes, all of which must remain
    // before any buffer is made.
    for (int level = 0; level < numMips; level++)
        texels += (size_t)(width >> level) * (size_t)(height >> level);
    if (!in.Has(texels))
        return Refuse("texels are cut short");

    tex->numMips = numMips;
    tex->log2Width = stdCore_Log2(width);
    // rendMaterial_Write recovers each side as mask + 1.
    tex->widthMask = width - 1;
    tex->heightMask = height - 1;
    for (int level = 0; level < numMips; level++) {
        const int w = width >> level, h = height >> level;
        // Cleared so the first rendMaterial_UploadTextureD3D of each level and mode loads it.
        tex->aD3DStates[level].loaded = 0;
        tex->aD3DAlphaStates[level].loaded = 0;
        stdVBufferFormat format;
        memset(&format, 0, sizeof format);
        format.width = w;
        format.height = h;
        format.colorFormat = mat->colorFormat;
        tVBuffer* buffer = stdDisplay_VBufferNew(&format, wantSurface, allowVideoMemory, nullptr);
        // Each buffer goes into apMips as soon as it exists, so a later failure leaves it for
        // rendMaterial_FreeContents; these failures leave the earlier reason.
        if (!buffer)
            return false;
        tex->apMips[level] = buffer;
        if (tex->flags & RENDTEXTURE_KEYED)
            stdDisplay_VBufferSetColorKey(buffer, tex->colorKey);
        if (!ReadMip(in, buffer, w, h))
            return false;
    }
    return true;
}

void SetName(rendMaterial* mat, const char* fileName)
{
    // Keeps only the file-name part of the path, cut to 31 characters and always terminated.
    strncpy(mat->name, stdCore_FileNameFromPath(fileName), sizeof mat->name - 1);
    mat->name[sizeof mat->name - 1] = '\0';
}

void FreeRecord(rendMaterial* mat)
{
    rendMaterial_FreeContents(mat);
    stdPlatform_pHS->free(mat);
}

// A name from data is opened only as a plain file name.
bool IsPlainName(const char* name)
{
    // Refuses empty names, names of 128 or more characters, any slash, backslash or colon, and "."
    // or "..", so the preview path is always a folder followed by one file name.
    size_t n = strnlen(name, 128);
    return n > 0 && n < 128 && !strpbrk(name, "/\\:") && strcmp(name, ".") != 0 && strcmp(name, "..") != 0;
}

} // namespace

rendMaterial_LoadHook rendMaterial_SetLoadHook(rendMaterial_LoadHook hook)
{
    // Returns the previous hook so a caller can put it back.
    rendMaterial_LoadHook previous = rendMaterial_pfnLoadHook;
    rendMaterial_pfnLoadHook = hook;
    return previous;
}

rendMaterial_FreeHook rendMaterial_SetFreeHook(rendMaterial_FreeHook hook)
{
    rendMaterial_FreeHook previous = rendMaterial_pfnFreeHook;
    rendMaterial_pfnFreeHook = hook;
    return previous;
}

int rendMaterial_ReadBytes(const uint8_t* data, size_t size, rendMaterial* mat, int wantSurface,
                           int allowVideoMemory)
{
    // Cleared first so that after a failure the record holds only what this call allocated;
    // callers release that partial record themselves.
    memset(mat, 0, sizeof *mat);
    // Preset because allocation failures return without a reason of their own.
    rendMaterial_pWhy = "it does not fit in memory";
    stdByteReader in(data, size);
    uint8_t magic[4];
    in.Bytes(magic, 4);
    const int32_t version = in.S32();
    mat->type = in.U32();
    const int32_t numCels = in.S32();
    const int32_t numTextures = in.S32();
    ReadColorFormat(in, &mat->colorFormat);
    // The header is 76 bytes: magic, version, type, the two counts and the fourteen colour-format
    // fields.
    if (!in.Ok() || memcmp(magic, kMagic, 4) != 0 || version != RENDMATERIAL_FILE_VERSION)
        return Refuse("it has no material header of this version");
    // The texture surfaces and the Direct3D side convert through these fields.
    if (!stdBitmap_IsColorFormatUsable(&mat->colorFormat))
        return Refuse("the colour format's bits, shifts or losses are out of range");
    if (numCels < 0 || numCels > RENDMATERIAL_MAX_CELS)
        return Refuse("the cel count is outside 0..16");
    // Each texture needs at least 24 header bytes, so 1000 remaining bytes allow at most 41
    // textures, keeping the array allocation in proportion to the file.
    if (numTextures < 0 || (size_t)numTextures > in.Remaining() / RENDMATERIAL_TEXTURE_HEADER_SIZE)
        return Refuse("the texture count is more than the file holds");
    // Texels are read one byte each, so textures need an 8-bit format.
    if (numTextures > 0 && mat->colorFormat.bpp != 8)
        return Refuse("texels are not 8-bit");
    mat->numTextures = numTextures;
    mat->curCel = 0;

    int32_t textureIndex[RENDMATERIAL_MAX_CELS];
    for (int i = 0; i < numCels; i++) {
        if (!ReadCel(in, mat, i, &textureIndex[i]))
            return 0;
        // numCels counts only cels read in full.
        mat->numCels = i + 1;
    }
    if (numTextures > 0) {
        mat->aTextures = (rendTexture*)stdPlatform_pHS->alloc(sizeof(rendTexture) * (size_t)numTextures);
        if (!mat->aTextures)
            return 0;
        memset(mat->aTextures, 0, sizeof(rendTexture) * (size_t)numTextures);
    }
    for (int t = 0; t < numTextures; t++)
        if (!ReadTexture(in, mat, &mat->aTextures[t], wantSurface, allowVideoMemory))
            return 0;
    // Cels are linked only now, after the texture array exists; their indices were checked in
    // ReadCel.
    for (int i = 0; i < numCels; i++)
        if (textureIndex[i] >= 0)
            mat->apCels[i]->texture = &mat->aTextures[textureIndex[i]];
    // The 768 palette bytes come last, after all texels.
    if (mat->type & RENDMATERIAL_HAS_PALETTE) {
        mat->palette = (uint8_t*)stdPlatform_pHS->alloc(768);
        if (!mat->palette)
            return 0;
        if (!in.Bytes(mat->palette, 768))
            return Refuse("the palette is cut short");
    }
    return 1;
}

int rendMaterial_Read(const char* fileName, rendMaterial* mat, int wantSurface, int allowVideoMemory)
{
    memset(mat, 0, sizeof *mat);
    size_t size = 0;
    uint8_t* data = ReadWholeFile(fileName, kLargestFile, &size);
    if (!data)
        return 0;
    // The file bytes are freed whether the parse succeeds or not; the name is set only on success
    // and a failure is reported with the recorded reason.
    int ok = rendMaterial_ReadBytes(data, size, mat, wantSurface, allowVideoMemory);
    stdPlatform_pHS->free(data);
    if (ok)
        SetName(mat, fileName);
    else
        STD_WARNING("Material '%s' refused: %s.\n", fileName, rendMaterial_pWhy);
    return ok;
}

rendMaterial* rendMaterial_Load(const char* fileName, int wantSurface, int allowVideoMemory)
{
    if (rendMaterial_pfnLoadHook)
        return rendMaterial_pfnLoadHook(fileName, wantSurface, allowVideoMemory);
    rendMaterial* mat = (rendMaterial*)stdPlatform_pHS->alloc(sizeof(rendMaterial));
    if (!mat)
        return nullptr;
    if (rendMaterial_Read(fileName, mat, wantSurface, allowVideoMemory))
        return mat;
    // The partial record is released by the free hook when one is set, otherwise by the built-in
    // release.
    if (rendMaterial_pfnFreeHook)
        rendMaterial_pfnFreeHook(mat);
    else
        FreeRecord(mat);
    return nullptr;
}

int rendMaterial_Write(const char* fileName, const rendMaterial* mat)
{
    // Builds the whole file in memory and writes it in one call, returning 1 only when every byte
    // is written.
    stdByteWriter out;
    out.Bytes(kMagic, 4);
    out.S32(RENDMATERIAL_FILE_VERSION);
    out.U32(mat->type);
    out.S32(mat->numCels);
    out.S32(mat->numTextures);
    WriteColorFormat(out, &mat->colorFormat);
    for (int i = 0; i < mat->numCels && i < RENDMATERIAL_MAX_CELS; i++) {
        const rendCel* cel = mat->apCels[i];
        rendCel blank = {};
        // A missing cel is written as an all-zero cel, so the count in the header still matches.
        if (!cel)
            cel = &blank;
        out.U32(cel->flags);
        out.U32(cel->color);
        for (uint32_t w : cel->aWords)
            out.U32(w);
        if (cel->flags & RENDCEL_TEXTURED) {
            out.U32(cel->textureWord);
            out.Zeros(8);
            // The texture index is the cel's offset into aTextures, or 0 when the cel has no
            // linked texture.
            out.S32(cel->texture && mat->aTextures ? (int32_t)(cel->texture - mat->aTextures) : 0);
        }
    }
    // Bytes per texel: bpp 16 gives 2; 8 or less gives 1.
    const int bytesPerPixel = mat->colorFormat.bpp > 8 ? mat->colorFormat.bpp / 8 : 1;
    for (int t = 0; t < mat->numTextures; t++) {
        const rendTexture* tex = &mat->aTextures[t];
        const int width = tex->widthMask + 1, height = tex->heightMask + 1;
        out.S32(width);
        out.S32(height);
        out.U32(tex->flags);
        out.U32(tex->word);
        out.U32(tex->colorKey);
        out.S32(tex->numMips);
        for (int level = 0; level < tex->numMips && level < RENDMATERIAL_MAX_MIPS; level++) {
            const int w = width >> level, h = height >> level;
            const size_t rowBytes = (size_t)w * (size_t)bytesPerPixel;
            tVBuffer* buffer = tex->apMips[level];
            // A missing mip or one that will not lock is written as zeros of its size, keeping
            // later data where the header says.
            if (!buffer || !stdDisplay_VBufferLock(buffer)) {
                out.Zeros(rowBytes * (size_t)h);
                continue;
            }
            for (int y = 0; y < h; y++)
                out.Bytes(buffer->pixels + (size_t)y * (size_t)buffer->format.pitch, rowBytes);
            stdDisplay_VBufferUnlock(buffer);
        }
    }
    if (mat->type & RENDMATERIAL_HAS_PALETTE) {
        if (mat->palette)
            out.Bytes(mat->palette, 768);
        else
            out.Zeros(768);
    }
    stdFile_t file = stdPlatform_pHS->fileOpen(fileName, "wb+");
    if (!file)
        return 0;
    size_t written = stdPlatform_pHS->fileWrite(file, out.bytes.data(), out.Size());
    stdPlatform_pHS->fileClose(file);
    return written == out.Size() ? 1 : 0;
}

// Accepts null. Frees each cel, each mip buffer, the texture array and the palette, resetting
// pointers and counts so a second call frees nothing again.
void rendMaterial_FreeContents(rendMaterial* mat)
{
    if (!mat)
        return;
    for (rendCel*& cel : mat->apCels) {
        if (cel)
            stdPlatform_pHS->free(cel);
        cel = nullptr;
    }
    if (mat->aTextures) {
        for (int t = 0; t < mat->numTextures; t++)
            for (tVBuffer*& buffer : mat->aTextures[t].apMips) {
                if (buffer)
                    stdDisplay_VBufferFree(buffer);
                buffer = nullptr;
            }
        stdPlatform_pHS->free(mat->aTextures);
    }
    mat->aTextures = nullptr;
    mat->numTextures = 0;
    mat->numCels = 0;
    if (mat->palette)
        stdPlatform_pHS->free(mat->palette);
    mat->palette = nullptr;
}

void rendMaterial_Free(rendMaterial* mat)
{
    if (!mat)
        return;
    if (rendMaterial_pfnFreeHook) {
        rendMaterial_pfnFreeHook(mat);
        return;
    }
    FreeRecord(mat);
}

int rendMaterial_UploadTextureD3D(rendMaterial* /*material*/, rendTexture* texture, int mipLevel, int alpha)
{
    if (!texture || mipLevel < 0 || mipLevel >= texture->numMips || mipLevel >= RENDMATERIAL_MAX_MIPS)
        return 0;
    // Plain and alpha uploads keep separate states per level. A level already loaded is only
    // marked used; otherwise the keyed flag goes to std3D_LoadTexture.
    std3DCachedTexture* state = alpha ? &texture->aD3DAlphaStates[mipLevel] : &texture->aD3DStates[mipLevel];
    if (state->loaded) {
        std3D_MarkTextureUsed(state);
        return 1;
    }
    return std3D_LoadTexture(texture->apMips[mipLevel], state, (int)(texture->flags & RENDTEXTURE_KEYED), alpha) ? 1
                                                                                                               : 0;
}

// Only clears the loaded flags on all four levels of both state arrays, so the next upload of each
// level loads it again from its video buffer.
void rendMaterial_ResetD3DTextures(rendMaterial* mat)
{
    if (!mat || !mat->aTextures)
        return;
    for (int t = 0; t < mat->numTextures; t++)
        for (int level = 0; level < RENDMATERIAL_MAX_MIPS; level++) {
            mat->aTextures[t].aD3DStates[level].loaded = 0;
            mat->aTextures[t].aD3DAlphaStates[level].loaded = 0;
        }
}

rendMaterial* rendMaterial_LoadPreview(const char* name, int wantSurface, int allowVideoMemory)
{
    if (!name || !IsPlainName(name))
        return nullptr;
    rendMaterial* mat = (rendMaterial*)stdPlatform_pHS->alloc(sizeof(rendMaterial));
    if (!mat)
        return nullptr;
    // Folders are tried in this order; the longest folder plus a name under 128 characters fits in
    // the 160-byte path.
    static const char* const kFolders[] = {"3do\\mat\\", "mat\\"};
    for (const char* folder : kFolders) {
        char path[160];
        snprintf(path, sizeof path, "%s%s", folder, name);
        if (rendMaterial_Read(path, mat, wantSurface, allowVideoMemory))
            return mat;
        // The record is emptied and reused for the next folder; rendMaterial_Read clears it again
        // before reading.
        rendMaterial_FreeContents(mat);
    }
    stdPlatform_pHS->free(mat);
    return nullptr;
}
