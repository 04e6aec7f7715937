// The Direct3D flush: every solid or textured face of the queue becomes
// transformed-and-lit vertices whose colours carry the light, the colormap
// tint and the colour effect, its texture is made available at the right
// mip level, and the polygon is cut into triangles sent in std3D batches.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "Platform/platFpu.h"
#include "Render/rendCamera.h"
#include "Render/rendColormap.h"
#include "Render/rendCore.h"
#include "Render/rendDrawList.h"
#include "Render/rendFace.h"
#include "Render/rendMaterial.h"
#include "Win95/std3D.h"

namespace {

// A batch closes before the vertex limit (at most 512) would be reached, so
// it never holds more than the limit plus one face.
constexpr int kMaxBatchVertices = (int)STD3D_DEFAULT_BATCH_VERTICES + (int)RENDDRAWLIST_MAX_FACE_VERTICES;

struct BatchD3D {
    plat3DTLVertex aVertices[kMaxBatchVertices];
    int numVertices;
    std3DTriangle aUntextured[kMaxBatchVertices];
    int numUntextured;
    std3DTriangle aTextured[kMaxBatchVertices];
    int numTextured;
};
BatchD3D g_batch;

// The values fixed for one flush.
struct FlushValues {
    uint32_t baseFlags;
    bool tint;
    float dR, dG, dB;
    bool filter;
    float fade;
    float inverseFar;
    int alphaVariant;
};

constexpr uint8_t kTranslucentAlpha = 90;

// Truncation toward zero of a colour or light value. The extra light has no
// upper bound, so a value is first held where the conversion is defined (the
// channels are clamped to 0..255 in the end anyway); not-a-number gives 0.
int Trunc(float v)
{
    if (!(v == v))
        return 0;
    return platFpu_Truncate(std::clamp(v, -1.0e6f, 1.0e6f));
}

uint32_t BaseFlags()
{
    static const uint32_t kByZMode[4] = {0x33, 0x1033, 0x1833, 0x0833};
    return (rendCore_zMode >= 0 && rendCore_zMode < 4) ? kByZMode[rendCore_zMode] : kByZMode[0];
}

FlushValues ComputeFlushValues()
{
    const stdPalEffect& e = rendCore_colorEffect;
    FlushValues v = {};
    v.tint = e.tintRed > 0.0f || e.tintGreen > 0.0f || e.tintBlue > 0.0f;
    if (v.tint) {
        v.dR = e.tintRed - (e.tintGreen + e.tintBlue) / 2.0f;
        v.dG = e.tintGreen - (e.tintRed + e.tintBlue) / 2.0f;
        v.dB = e.tintBlue - (e.tintRed + e.tintGreen) / 2.0f;
    }
    v.filter = e.filterRed != 0 || e.filterGreen != 0 || e.filterBlue != 0;
    v.fade = e.fade;
    v.baseFlags = BaseFlags();
    if (v.tint || v.filter || rendCore_rgbLighting == 1)
        v.baseFlags |= STD3D_RS_RGB;
    const rendCamera* camera = rendCamera_pCurrent;
    const float far = (camera && camera->frustum) ? camera->frustum->farDist : 0.0f;
    v.inverseFar = far != 0.0f ? 1.0f / far : 0.0f;
    v.alphaVariant = 0;
    return v;
}

void ResetCounts()
{
    g_batch.numVertices = 0;
    g_batch.numUntextured = 0;
    g_batch.numTextured = 0;
}

void StartBatch()
{
    std3D_StartBatch();
    ResetCounts();
}

// Steps 1 to 5 of a batch's submission.
void SubmitBatch()
{
    if (!std3D_AddVertices(g_batch.aVertices, g_batch.numVertices)) {
        // The refused batch runs as it stands; the vertices go into a fresh one.
        std3D_ExecuteBatch();
        std3D_StartBatch();
        std3D_AddVertices(g_batch.aVertices, g_batch.numVertices);
    }
    std3D_EmitProcessVertices();
    if (rendCore_zMode == RENDCORE_Z_TEST_WRITE)
        std::sort(g_batch.aTextured, g_batch.aTextured + g_batch.numTextured,
                  [](const std3DTriangle& a, const std3DTriangle& b) {
                      return rendDrawList_CompareBatchTextures(&a, &b) < 0;
                  });
    if (g_batch.numUntextured)
        std3D_AddTriangles(g_batch.aUntextured, g_batch.numUntextured);
    if (g_batch.numTextured)
        std3D_AddTriangles(g_batch.aTextured, g_batch.numTextured);
    std3D_ExecuteBatch();
}

void CloseBatch()
{
    if (g_batch.numVertices > 0)
        SubmitBatch();
    StartBatch();
}

// The level of a texture by the face's scaled depth.
int MipLevel(const rendTexture* texture, float minDepth)
{
    if (texture->numMips <= 1)
        return 0;
    const float d = rendCamera_GetMipScale() * minDepth;
    const float* D = rendCore_mipmapDistances;
    switch (texture->numMips) {
    case 2:
        return d > D[1] ? 1 : 0;
    case 3:
        return d <= D[0] ? 0 : (d <= D[1] ? 1 : 2);
    default:
        return d <= D[0] ? 0 : (d <= D[1] ? 1 : (d <= D[2] ? 2 : 3));
    }
}

// What a face draws with once its texture is available.
struct FaceTexture {
    std3DCachedTexture* entry;
    float su, sv;
};

// Step 6: the texture uploaded (or marked used); one retry into a fresh
// batch. False when even that fails.
bool MakeTextureAvailable(rendDrawFace* face, rendTexture* texture, int alphaVariant, FaceTexture* out)
{
    const int m = std::min(MipLevel(texture, face->minDepth), RENDMATERIAL_MAX_MIPS - 1);
    if (!rendMaterial_UploadTextureD3D(face->material, texture, m, alphaVariant)) {
        CloseBatch();
        if (!rendMaterial_UploadTextureD3D(face->material, texture, m, alphaVariant))
            return false;
    }
    out->entry = alphaVariant ? &texture->aD3DAlphaStates[m] : &texture->aD3DStates[m];
    int w = 1, h = 1;
    const tVBuffer* mip = texture->apMips[m];
    std3D_GetValidDimensions(mip ? mip->format.width : 1, mip ? mip->format.height : 1, &w, &h);
    out->su = (float)(w << m);
    out->sv = (float)(h << m);
    return true;
}

// Step 8: the face's light on the scale K (63 solid, 255 textured). Every
// colour channel is raised once, also for solid faces whose red pool is the
// intensity pool.
void ScaleLight(rendDrawFace* face, int g, int l, float extra)
{
    const float K = g == 3 ? 63.0f : 255.0f;
    const unsigned n = face->numVertices;
    switch (l) {
    case 1:
        face->light = rendDrawList_LimitLight(face->faceLight, extra) * K;
        break;
    case 2:
        face->light = rendDrawList_LimitLight(face->faceLight + face->light, extra) * K;
        break;
    case 3:
        if (rendCore_rgbLighting) {
            float* channels[3] = {face->aRed, face->aGreen, face->aBlue};
            for (float* c : channels)
                for (unsigned i = 0; i < n; i++)
                    c[i] = rendDrawList_LimitLight(c[i] + face->faceLight, extra) * K;
        } else {
            for (unsigned i = 0; i < n; i++)
                face->aIntensities[i] = rendDrawList_LimitLight(face->faceLight + face->aIntensities[i], extra) * K;
        }
        break;
    default:
        break;
    }
}

const uint8_t* PaletteEntry(const rendColormap* cmap, int row, uint32_t color)
{
    const uint8_t index = cmap->aLightLevels ? cmap->aLightLevels[(row & 63) * 256 + (color & 0xFF)]
                                             : (uint8_t)(color & 0xFF);
    return &cmap->palette[3 * index];
}

// Step 9's colour before the effects, as red, green, blue.
void BaseColor(const rendDrawFace* face, const rendCel* cel, int g, int l, unsigned i, int rgb[3])
{
    if (g == 4) {
        int c[3] = {255, 255, 255};
        if (l == 1 || l == 2)
            c[0] = c[1] = c[2] = Trunc(face->light);
        else if (l == 3 && !rendCore_rgbLighting)
            c[0] = c[1] = c[2] = Trunc(face->aIntensities[i]);
        else if (l == 3) {
            c[0] = Trunc(face->aRed[i]);
            c[1] = Trunc(face->aGreen[i]);
            c[2] = Trunc(face->aBlue[i]);
        }
        std::copy(c, c + 3, rgb);
        return;
    }
    const rendColormap* cmap = face->colormap ? face->colormap : rendColormap_pPalette;
    if (!cmap) {
        rgb[0] = rgb[1] = rgb[2] = 255;
        return;
    }
    const uint32_t color = cel->color;
    const uint8_t* p;
    if (l == 1 || l == 2)
        p = PaletteEntry(cmap, Trunc(face->light), color);
    else if (l == 3 && !rendCore_rgbLighting)
        p = PaletteEntry(cmap, Trunc(face->aIntensities[i]), color);
    else if (l == 3) {
        // RGB light on a solid face: each raised channel (0..63) on the
        // 0..255 scale, added to the light-row-0 shade of the cel colour.
        p = PaletteEntry(cmap, 0, color);
        const float* channels[3] = {face->aRed, face->aGreen, face->aBlue};
        for (int k = 0; k < 3; k++)
            rgb[k] = std::clamp(Trunc(channels[k][i] / 63.0f * 255.0f + 0.5f) + p[k], 0, 255);
        return;
    } else
        p = &cmap->palette[3 * (color & 0xFF)];
    rgb[0] = p[0];
    rgb[1] = p[1];
    rgb[2] = p[2];
}

// The colormap tint, the filter, the tint and fade of the colour effect,
// the clamp, and the packing with the alpha.
uint32_t FinishColor(const rendDrawFace* face, int rgb[3], uint8_t alpha, const FlushValues& v)
{
    const rendColormap* cmap = face->colormap;
    if (cmap && cmap != rendColormap_pPalette) {
        const float tints[3] = {cmap->tintRed, cmap->tintGreen, cmap->tintBlue};
        for (int k = 0; k < 3; k++)
            rgb[k] = Trunc((float)rgb[k] * tints[k]) & 0xFF;
    }
    if (v.filter) {
        const int32_t keep[3] = {rendCore_colorEffect.filterRed, rendCore_colorEffect.filterGreen,
                                 rendCore_colorEffect.filterBlue};
        for (int k = 0; k < 3; k++)
            if (keep[k] == 0)
                rgb[k] = 0;
    }
    if (v.tint) {
        const float d[3] = {v.dR, v.dG, v.dB};
        for (int k = 0; k < 3; k++)
            rgb[k] += Trunc((float)rgb[k] * d[k]);
    }
    if (v.fade < 1.0f)
        for (int k = 0; k < 3; k++)
            rgb[k] = Trunc((float)rgb[k] * v.fade);
    uint32_t packed = (uint32_t)alpha << 24;
    for (int k = 0; k < 3; k++)
        packed |= (uint32_t)std::clamp(rgb[k], 0, 255) << (16 - 8 * k);
    return packed;
}

// Step 9: one vertex per face vertex at the batch's end.
void AddFaceVertices(const rendDrawFace* face, const rendCel* cel, int g, int l, uint8_t alpha,
                     const FaceTexture* tex, const FlushValues& v)
{
    const bool greater = std3D_zFunc == PLAT3D_CMP_GREATER;
    for (unsigned i = 0; i < face->numVertices; i++) {
        plat3DTLVertex& out = g_batch.aVertices[g_batch.numVertices + (int)i];
        const rendVector3& p = face->aVertices[i];
        // The ceilings the round-up word gives, and nothing else rounded up.
        out.sx = std::ceil(p.x);
        out.sy = std::ceil(p.y);
        const float w = p.z == 0.0f ? 0.0f : 1.0f / p.z;
        out.sz = greater ? w * v.inverseFar : 1.0f - w * v.inverseFar;
        out.rhw = w * 0.03125f;
        out.specular = 0;
        out.tu = g == 4 ? face->aTexVertices[i].x / tex->su : 0.0f;
        out.tv = g == 4 ? face->aTexVertices[i].y / tex->sv : 0.0f;
        int rgb[3];
        BaseColor(face, cel, g, l, i, rgb);
        out.color = FinishColor(face, rgb, alpha, v);
    }
}

// Step 10: triangles closing the polygon from both ends, each against the
// polygon's vertex order.
void AddFaceTriangles(int first, unsigned n, uint32_t flags, std3DCachedTexture* entry)
{
    std3DTriangle* list = entry ? g_batch.aTextured : g_batch.aUntextured;
    int& count = entry ? g_batch.numTextured : g_batch.numUntextured;
    const auto add = [&](int a, int b, int c) {
        list[count++] = {{(uint32_t)(first + a), (uint32_t)(first + b), (uint32_t)(first + c)}, flags, entry};
    };
    if (n <= 3) {
        add(2, 1, 0);
        return;
    }
    int back = (int)n - 1, front = 1, third = 0;
    for (unsigned k = 0; k < n - 2; k++) {
        add(back, front, third);
        if (k % 2 == 0) {
            third = front;
            front++;
        } else {
            third = back;
            back--;
        }
    }
}

// One face; false when its texture cannot be made available.
bool FlushFace(rendDrawFace* face, FlushValues& v)
{
    const std3DDevice* device = std3D_pCurDevice;
    const unsigned n = face->numVertices;
    if (n > RENDDRAWLIST_MAX_FACE_VERTICES)
        return true;
    const float extra = (rendCore_flags & RENDCORE_AMBIENT_EXTRA) ? face->extraLight : 0.0f;
    if (g_batch.numVertices + (int)n >= std3D_batchVertexLimit)
        CloseBatch();

    int g = std::min(face->geometryMode, rendCore_maxGeometryMode);
    const int l = std::min(face->lightingMode, rendCore_maxLightingMode);
    uint32_t flags = v.baseFlags;
    uint8_t alpha = 255;
    if (face->type & RENDFACE_TRANSLUCENT) {
        alpha = kTranslucentAlpha;
        flags |= STD3D_RS_BLEND_MODULATE;
    }
    if (alpha != 255 && !device->bVertexAlpha && !device->bStippledAlphaOnly) {
        alpha = 255;
        v.alphaVariant = 1;
    }
    const rendCel* cel = rendDrawList_PickCel(face);
    if (!cel)
        return true;
    const bool textured = rendDrawList_CelIsTextured(cel);
    if (g == 4 && !textured)
        g = 3;
    FaceTexture tex = {nullptr, 1.0f, 1.0f};
    if (textured) {
        if (rendDrawList_CelIsKeyed(cel) && device->bAlphaTextures)
            flags |= STD3D_RS_BLEND_MODALPHA;
        if (!MakeTextureAvailable(face, cel->texture, v.alphaVariant, &tex))
            return false;
    }
    // A polygon needs three corners; fewer would name vertices it does not own.
    if ((g != 3 && g != 4) || n < 3)
        return true;

    ScaleLight(face, g, l, extra);
    if (g == 3 || (face->colormap && face->colormap != rendColormap_pPalette))
        flags |= STD3D_RS_RGB;
    // The face's first vertex is taken here, after any batch change above.
    const int first = g_batch.numVertices;
    AddFaceVertices(face, cel, g, l, alpha, &tex, v);
    AddFaceTriangles(first, n, flags, g == 4 ? tex.entry : nullptr);
    g_batch.numVertices += (int)n;
    return true;
}

} // namespace

int rendDrawList_FlushD3D()
{
    if (!std3D_bOpen || !std3D_pCurDevice)
        return 0;
    FlushValues v = ComputeFlushValues();
    StartBatch();
    for (int i = 0; i < rendDrawList_numFaces; i++)
        if (!FlushFace(&rendDrawList_aFaces[i], v))
            return 0;
    if (g_batch.numVertices > 0)
        CloseBatch();
    return 1;
}

int rendDrawList_BeginBatchD3D()
{
    StartBatch();
    return 0;
}

void rendDrawList_SubmitBatchD3D()
{
    if (g_batch.numVertices > 0)
        SubmitBatch();
}

int rendDrawList_CompareBatchTextures(const std3DTriangle* a, const std3DTriangle* b)
{
    const int alphaA = a->texture ? a->texture->alpha : 0, alphaB = b->texture ? b->texture->alpha : 0;
    if (alphaA != alphaB)
        return alphaA < alphaB ? -1 : 1;
    if (std::less<const std3DCachedTexture*>()(a->texture, b->texture))
        return -1;
    if (std::less<const std3DCachedTexture*>()(b->texture, a->texture))
        return 1;
    return 0;
}
