// Materials: what a face is painted with. A list of cels (solid colours or
// textures) and the textures with up to four mip levels in video buffers;
// the ".mat" reader and writer, loading by name through a settable hook, and
// the Direct3D upload state of every mip level.
#pragma once
#include <cstdint>

#include "General/stdColor.h"
#include "Win95/stdDisplay.h"

#include "Win95/std3D.h" // std3DCachedTexture

enum {
    RENDMATERIAL_MAX_CELS = 16,
    RENDMATERIAL_MAX_MIPS = 4,
    RENDMATERIAL_FILE_VERSION = 50,
    RENDMATERIAL_HEADER_SIZE = 76,
    RENDMATERIAL_CEL_SIZE = 24,
    RENDMATERIAL_CEL_TEXTURE_SIZE = 16,
    RENDMATERIAL_TEXTURE_HEADER_SIZE = 24,
};

// rendMaterial::type
enum {
    RENDMATERIAL_HAS_PALETTE = 0x1,
    RENDMATERIAL_TEXTURED = 0x2,
};
// rendCel::flags
enum { RENDCEL_TEXTURED = 0x8 };
// rendTexture::flags
enum { RENDTEXTURE_KEYED = 0x1 };

struct rendTexture {
    uint32_t flags;
    uint32_t word;
    uint32_t colorKey;
    int32_t log2Width;
    int32_t widthMask;
    int32_t heightMask;
    int32_t numMips;
    tVBuffer* apMips[RENDMATERIAL_MAX_MIPS];
    std3DCachedTexture aD3DStates[RENDMATERIAL_MAX_MIPS];
    std3DCachedTexture aD3DAlphaStates[RENDMATERIAL_MAX_MIPS];
};

struct rendCel {
    uint32_t flags;
    uint32_t color;
    uint32_t aWords[4];
    uint32_t textureWord;
    rendTexture* texture;
};

struct rendMaterial {
    uint32_t type;
    char name[32];
    int32_t index;
    stdColorFormat colorFormat;
    uint8_t* palette; // 768 bytes with type bit 0
    int32_t numCels;
    int32_t curCel;
    rendCel* apCels[RENDMATERIAL_MAX_CELS];
    int32_t numTextures;
    rendTexture* aTextures;
};

typedef rendMaterial* (*rendMaterial_LoadHook)(const char* name, int wantSurface, int allowVideoMemory);
typedef void (*rendMaterial_FreeHook)(rendMaterial* material);

rendMaterial_LoadHook rendMaterial_SetLoadHook(rendMaterial_LoadHook hook);
rendMaterial_FreeHook rendMaterial_SetFreeHook(rendMaterial_FreeHook hook);
rendMaterial* rendMaterial_Load(const char* fileName, int wantSurface, int allowVideoMemory);
int rendMaterial_Read(const char* fileName, rendMaterial* material, int wantSurface, int allowVideoMemory);
int rendMaterial_Write(const char* fileName, const rendMaterial* material);
void rendMaterial_FreeContents(rendMaterial* material);
void rendMaterial_Free(rendMaterial* material);
int rendMaterial_UploadTextureD3D(rendMaterial* material, rendTexture* texture, int mipLevel, int alpha);
void rendMaterial_ResetD3DTextures(rendMaterial* material);

// Parses ".mat" bytes already in memory (the file reader's body).
int rendMaterial_ReadBytes(const uint8_t* data, size_t size, rendMaterial* material, int wantSurface,
                           int allowVideoMemory);

// The character editor's preview hook: a fresh record read from "3do\mat",
// then "mat"; null when neither reads.
rendMaterial* rendMaterial_LoadPreview(const char* name, int wantSurface, int allowVideoMemory);
