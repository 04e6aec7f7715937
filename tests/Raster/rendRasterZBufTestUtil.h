// Shared set-up of the z-buffer path tests: a colour buffer and a z-buffer on
// the current camera's canvas (depth shift 6), the encoding colormaps and
// textures of the no-z tests, faces built from vertex lists, and a slow model
// of the path written from the coverage rule, the side walk with 1/depth, the
// span depth and the row formulas.
#pragma once
#include <cmath>
#include <map>

#include "Raster/rendFillZBuf.h"
#include "Raster/rendRasterZBuf.h"
#include "Render/rendVector.h"
#include "rendRasterNoZTestUtil.h"

class rendZBufFixture : public rendNoZFixture {
protected:
    rendTestBuffer zbuf;

    void SetUp() override
    {
        rendNoZFixture::SetUp();
        UseZTarget(64, 48, 8);
    }
    // A colour buffer and a z-buffer of the same size, both with pitches wider
    // than their rows; the z-buffer cleared to 0.
    void UseZTarget(int width, int height, int bpp, int zShift = 6)
    {
        UseTarget(width, height, bpp);
        zbuf.Init(width, height, 16, width * 2 + 8);
        canvas.zBuffer = &zbuf.vb;
        canvas.zShift = zShift;
    }
    uint16_t Z(int x, int y) const { return (uint16_t)zbuf.Pixel(x, y); }
    void SetZ(int x, int y, uint16_t v) { zbuf.SetPixel(x, y, v); }
    void FillZ(uint16_t v)
    {
        for (int y = 0; y < zbuf.vb.format.height; y++)
            for (int x = 0; x < zbuf.vb.format.width; x++)
                SetZ(x, y, v);
    }
    void FillColor(uint32_t v)
    {
        for (int y = 0; y < target.vb.format.height; y++)
            for (int x = 0; x < target.vb.format.width; x++)
                target.SetPixel(x, y, v);
    }
    void RandomColor()
    {
        for (int y = 0; y < target.vb.format.height; y++)
            for (int x = 0; x < target.vb.format.width; x++)
                target.SetPixel(x, y, Rand(65536));
    }
    std::vector<uint8_t> Snapshot() const
    {
        std::vector<uint8_t> s(target.store);
        s.insert(s.end(), zbuf.store.begin(), zbuf.store.end());
        return s;
    }
};

// A face and its pools, with the draw list's top, bottom and winding.
struct ZTestFace {
    std::vector<rendVector3> verts; // x, y, depth
    std::vector<rendVector2> tex;
    std::vector<float> lights;
    rendDrawFace face{};

    rendDrawFace* Build(rendColormap* cmap, float minDepth = -1.0f)
    {
        face = rendDrawFace{};
        face.numVertices = (unsigned)verts.size();
        face.aVertices = verts.data();
        face.aTexVertices = tex.empty() ? nullptr : tex.data();
        face.aIntensities = lights.empty() ? nullptr : lights.data();
        face.colormap = cmap;
        int top = 0, bottom = 0;
        double area = 0;
        float nearest = verts.empty() ? 1.0f : verts[0].z;
        for (size_t i = 0; i < verts.size(); i++) {
            if (verts[i].y < verts[top].y)
                top = (int)i;
            if (verts[i].y > verts[bottom].y)
                bottom = (int)i;
            const rendVector3& a = verts[i];
            const rendVector3& b = verts[(i + 1) % verts.size()];
            area += (double)a.x * b.y - (double)b.x * a.y;
            nearest = std::min(nearest, verts[i].z);
        }
        face.topVertex = top;
        face.bottomVertex = bottom;
        face.winding = area > 0 ? 1 : 0;
        face.minDepth = minDepth >= 0 ? minDepth : nearest;
        return &face;
    }
};

// ---------------------------------------------------------------------------
// The model.

struct ZModelSide {
    int32_t x = 0, u = 0, v = 0, light = 0;
    float w = 0;
};

inline int32_t ZModelFloorFixed(double v) { return (int32_t)std::floor(v * 65536.0); }
inline int64_t ZModelFloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Values of a chain of sides on every row: the first row of a side from the
// vertex (one-row side) or prestepped; fixed-point values by whole steps, w as
// a float stepped once a row.
inline std::map<int, ZModelSide> ZModelChain(const ZTestFace& f, int dir)
{
    std::map<int, ZModelSide> rows;
    int n = (int)f.verts.size();
    int top = f.face.topVertex, bottom = f.face.bottomVertex;
    int cur = top;
    while (cur != bottom) {
        int next = ((cur + dir) % n + n) % n;
        const rendVector3 &a = f.verts[cur], &b = f.verts[next];
        int ys = (int)std::ceil(a.y), ye = (int)std::ceil(b.y);
        float wa = 1.0f / a.z, wb = 1.0f / b.z;
        double r = 1.0 / ((double)b.y - a.y);
        double pre = (double)ys - a.y;
        float wStep = (float)(((double)wb - wa) * r);
        float w = (float)(((double)wb - wa) * r * pre + wa);
        for (int y = ys; y < ye; y++) {
            auto q = [&](double q0, double q1) -> int32_t {
                if (ye - ys == 1)
                    return ZModelFloorFixed(q0);
                double dq = (q1 - q0) * r;
                int32_t start = ZModelFloorFixed(q0 + dq * pre);
                return (int32_t)((uint32_t)start + (uint32_t)(y - ys) * (uint32_t)ZModelFloorFixed(dq));
            };
            ZModelSide s;
            s.x = q(a.x, b.x);
            s.w = ye - ys == 1 ? wa : w;
            if (!f.tex.empty()) {
                s.u = q(f.tex[cur].x, f.tex[next].x);
                s.v = q(f.tex[cur].y, f.tex[next].y);
            }
            if (!f.lights.empty())
                s.light = q(f.lights[cur], f.lights[next]);
            rows[y] = s;
            w += wStep;
        }
        cur = next;
    }
    return rows;
}

struct ZModelPixel {
    int x, y;
    uint16_t depth; // the 16-bit value the pixel would store (shift 6 unless given)
    uint8_t t;      // texel
    int g;          // gouraud level
    int k;          // index in its row
    int n;          // pixels in its row
    int32_t l0, dl; // gouraud light at the row's first pixel and its step
};

struct ZModelTex {
    const uint8_t* texels = nullptr;
    int width = 1, height = 1, mip = 0;
    int32_t uBias = 0x8000, vBias = 0x8000;
};

// The row formulas: pixel count n, pre-step, depth start and step from the two
// sides' w and the float 1/n, u, v and light from the 65536/n table.
inline void ZModelRow(int y, const ZModelSide& l, const ZModelSide& r, const ZModelTex& lv, int zShift, int clipW,
                      int clipH, std::vector<ZModelPixel>* out)
{
    int64_t first = ZModelFloorDiv((int64_t)l.x + 0xffff, 65536), end = ZModelFloorDiv((int64_t)r.x + 0xffff, 65536);
    int64_t n = end - first;
    if (n <= 0)
        return;
    int64_t p = first * 65536 - l.x;
    int64_t rec = 65536 / n;
    float recF = n < 2048 ? rendRasterTables_aRecip[n] : 1.0f / (float)n;
    float dw = (r.w - l.w) * recF;
    float pre = (float)p * (1.0f / 65536.0f);
    int32_t zStep = (int32_t)std::floor((double)dw * 65536.0);
    int32_t z0 = (int32_t)std::floor(((double)dw * pre + l.w) * 65536.0);
    auto step = [&](int32_t a, int32_t b) {
        return (int32_t)(((int64_t)(int32_t)((uint32_t)b - (uint32_t)a) * rec) >> 16);
    };
    auto start = [&](int32_t a, int32_t d) { return (int32_t)((uint32_t)a + (uint32_t)(int32_t)((p * d) >> 16)); };
    int32_t du0 = step(l.u, r.u), dv0 = step(l.v, r.v), dl = step(l.light, r.light);
    if (dl < 0 && dl > -1310)
        dl = 0;
    int32_t u = (start(l.u, du0) >> lv.mip) + lv.uBias, v = (start(l.v, dv0) >> lv.mip) + lv.vBias;
    int32_t light = start(l.light, dl);
    for (int64_t k = 0; k < n; k++) {
        int64_t x = first + k;
        if (x < 0 || x >= clipW || y < 0 || y >= clipH)
            continue;
        int32_t zk = (int32_t)((uint32_t)z0 + (uint32_t)k * (uint32_t)zStep);
        int32_t uk = (int32_t)((uint32_t)u + (uint32_t)k * (uint32_t)(du0 >> lv.mip));
        int32_t vk = (int32_t)((uint32_t)v + (uint32_t)k * (uint32_t)(dv0 >> lv.mip));
        int32_t lk = (int32_t)((uint32_t)light + (uint32_t)k * (uint32_t)dl);
        int64_t col = ((ZModelFloorDiv(uk, 65536) % lv.width) + lv.width) % lv.width;
        int64_t row = ((ZModelFloorDiv(vk, 65536) % lv.height) + lv.height) % lv.height;
        out->push_back({(int)x, y, (uint16_t)((zk >> zShift) & 0xffff),
                        lv.texels ? lv.texels[row * lv.width + col] : (uint8_t)0, (lk >> 16) & 63, (int)k, (int)n,
                        light, dl});
    }
}

// Every pixel a face covers, in drawing order.
inline std::vector<ZModelPixel> ZModelPixels(const ZTestFace& f, const ZModelTex& lv, int clipW, int clipH,
                                             int zShift = 6)
{
    std::vector<ZModelPixel> out;
    auto left = ZModelChain(f, f.face.winding ? -1 : +1);
    auto right = ZModelChain(f, f.face.winding ? +1 : -1);
    for (auto& [y, l] : left) {
        auto it = right.find(y);
        if (it == right.end())
            continue;
        ZModelRow(y, l, it->second, lv, zShift, clipW, clipH, &out);
    }
    return out;
}
