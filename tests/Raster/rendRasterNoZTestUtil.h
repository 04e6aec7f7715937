// Shared set-up of the no-z rasteriser tests: memory colour buffers whose pitch
// exceeds their width, a current camera on them, a colormap whose tables encode
// their inputs (a 16-bit light entry is row << 8 | index), textures with mip
// levels, and a seeded generator.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "General/stdCore.h"
#include "Raster/rendFillNoZ.h"
#include "Raster/rendRasterNoZ.h"
#include "Render/rendCamera.h"
#include "Render/rendCanvas.h"
#include "Render/rendColormap.h"
#include "Render/rendCore.h"
#include "Render/rendDrawList.h"
#include "Render/rendMaterial.h"
#include "Render/rendRasterTables.h"
#include "Win95/stdDisplay.h"

// A memory tVBuffer over owned pixels; pitch in bytes may exceed the row.
struct rendTestBuffer {
    tVBuffer vb{};
    std::vector<uint8_t> store;

    void Init(int width, int height, int bpp, int pitch)
    {
        vb = tVBuffer{};
        vb.kind = STDVBUFFER_MEMORY;
        vb.format.width = width;
        vb.format.height = height;
        vb.format.pitch = pitch;
        vb.format.pitchInPixels = pitch / (bpp / 8);
        vb.format.sizeInBytes = pitch * height;
        vb.format.colorFormat.bpp = bpp;
        store.assign((size_t)pitch * height + 16, 0);
        vb.pixels = store.data();
    }
    uint32_t Pixel(int x, int y) const
    {
        if (vb.format.colorFormat.bpp == 8)
            return vb.pixels[(size_t)y * vb.format.pitch + x];
        uint16_t v;
        std::memcpy(&v, vb.pixels + (size_t)y * vb.format.pitch + 2 * x, 2);
        return v;
    }
    void SetPixel(int x, int y, uint32_t value)
    {
        if (vb.format.colorFormat.bpp == 8) {
            vb.pixels[(size_t)y * vb.format.pitch + x] = (uint8_t)value;
        } else {
            uint16_t v = (uint16_t)value;
            std::memcpy(vb.pixels + (size_t)y * vb.format.pitch + 2 * x, &v, 2);
        }
    }
};

// Encoding tables. 8-bit results cannot hold both inputs, so they mix them.
inline uint8_t rendTest_L8(int row, int index) { return (uint8_t)((index * 7 + row * 13 + 5) & 255); }
inline uint16_t rendTest_L16(int row, int index) { return (uint16_t)((row << 8) | index); }
inline uint8_t rendTest_T(int src, int dst) { return (uint8_t)((src * 3 + dst * 5 + 1) & 255); }
inline uint8_t rendTest_I(uint16_t colour) { return (uint8_t)((colour * 31u + (colour >> 8) * 7u + 3u) & 255u); }

struct rendTestColormap {
    rendColormap cmap{};
    std::vector<uint8_t> light8Store, transStore, index16;
    std::vector<uint16_t> light16;

    void Init(bool with16 = true, bool withTrans = true)
    {
        cmap = rendColormap{};
        light8Store.assign(64 * 256 + 256, 0);
        uint8_t* l8 = (uint8_t*)(((uintptr_t)light8Store.data() + 255) & ~(uintptr_t)255);
        for (int r = 0; r < 64; r++)
            for (int i = 0; i < 256; i++)
                l8[r * 256 + i] = rendTest_L8(r, i);
        cmap.aLightLevels = l8;
        if (withTrans) {
            transStore.assign(65536 + 256, 0);
            uint8_t* t = (uint8_t*)(((uintptr_t)transStore.data() + 255) & ~(uintptr_t)255);
            for (int a = 0; a < 256; a++)
                for (int b = 0; b < 256; b++)
                    t[a * 256 + b] = rendTest_T(a, b);
            cmap.aTranslucency = t;
            cmap.flags |= RENDCOLORMAP_TRANSLUCENT;
        }
        if (with16) {
            light16.resize(64 * 256);
            for (int r = 0; r < 64; r++)
                for (int i = 0; i < 256; i++)
                    light16[r * 256 + i] = rendTest_L16(r, i);
            cmap.aLightLevels16 = light16.data();
            index16.resize(65536);
            for (int c = 0; c < 65536; c++)
                index16[c] = rendTest_I((uint16_t)c);
            cmap.aRgbToIndex = index16.data();
            cmap.flags |= RENDCOLORMAP_16BIT;
        }
    }
};

// A texture of square-or-not power-of-two levels; texel (c, r) of level 0 is
// given by a function, smaller levels get their own values.
struct rendTestTexture {
    rendTexture tex{};
    rendCel cel{};
    rendTestBuffer levels[RENDMATERIAL_MAX_MIPS];

    void Init(int log2W, int log2H, int numMips, uint8_t (*texel)(int level, int c, int r))
    {
        tex = rendTexture{};
        tex.log2Width = log2W;
        tex.widthMask = (1 << log2W) - 1;
        tex.heightMask = (1 << log2H) - 1;
        tex.numMips = numMips;
        for (int m = 0; m < numMips; m++) {
            int w = 1 << (log2W - m), h = 1 << (log2H - m);
            levels[m].Init(w, h, 8, w);
            for (int r = 0; r < h; r++)
                for (int c = 0; c < w; c++)
                    levels[m].vb.pixels[r * w + c] = texel(m, c, r);
            tex.apMips[m] = &levels[m].vb;
        }
        cel = rendCel{};
        cel.color = 0x5a;
        cel.texture = &tex;
    }
};

// The core, the raster tables, mip distances of 10/20/40/80 at scale 1, and
// the face and palette colormaps, the palette one current.
inline void rendTest_StartRaster(rendTestColormap& faceMap, rendTestColormap& paletteMap)
{
    static stdPlatformHooks hs;
    stdCore_InitDefaultHooks(&hs);
    stdCore_Startup(&hs);
    rendRasterTables_Build();
    rendCore_mipmapDistances[0] = 10.0f;
    rendCore_mipmapDistances[1] = 20.0f;
    rendCore_mipmapDistances[2] = 40.0f;
    rendCore_mipmapDistances[3] = 80.0f;
    rendCamera_SetMipScale(1.0f);
    faceMap.Init();
    paletteMap.Init();
    rendColormap_pPalette = &paletteMap.cmap;
}

class rendNoZFixture : public ::testing::Test {
protected:
    rendTestBuffer target;
    rendCanvas canvas{};
    rendCamera camera{};
    rendTestColormap faceMap, paletteMap;
    std::mt19937 rng{12345};

    void SetUp() override
    {
        rendTest_StartRaster(faceMap, paletteMap);
        UseTarget(64, 48, 8);
    }
    void TearDown() override
    {
        rendCamera_pCurrent = nullptr;
        rendColormap_pPalette = nullptr;
    }
    // A colour buffer whose pitch is wider than its rows by 24 bytes.
    void UseTarget(int width, int height, int bpp)
    {
        target.Init(width, height, bpp, width * (bpp / 8) + 24);
        canvas = rendCanvas{};
        canvas.colorBuffer = &target.vb;
        canvas.clipX1 = width - 1;
        canvas.clipY1 = height - 1;
        camera = rendCamera{};
        camera.canvas = &canvas;
        rendCamera_pCurrent = &camera;
    }
    uint32_t Rand(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng); }
};
