// Shared set-up of the span-buffer engine tests: draw-list faces built from
// screen polygons, a recording solid cell that keeps every span handed to
// it, and a reference model of the coverage rule.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "General/stdCore.h"
#include "Raster/rendScanline.h"
#include "Render/rendCamera.h"
#include "Render/rendCore.h"
#include "Render/rendDrawList.h"
#include "Render/rendMaterial.h"
#include "Render/rendRasterTables.h"

// One span as the recording cell saw it: the face's index in rendDrawList_aFaces, the
// rendScanline_curRow value at the moment the spans were handed over, and a by-value copy of the
// span node, whose next pointer is copied along with it.
struct rendScanlineTest_Span {
    int face;
    int handOverRow;
    rendSpan span;
};

// Everything the recording cell and the warning hook gather during one test; SetUp replaces it
// with a default-constructed record so counts start at zero.
struct rendScanlineTest_Record {
    std::vector<rendScanlineTest_Span> spans;
    int drawCalls = 0;
    int flushes = 0; // hand-overs before the final one
    int warnings = 0;
};
// An inline variable, so every translation unit that includes this header shares this one record.
inline rendScanlineTest_Record rendScanlineTest_rec;

// Installed as the printWarning hook in SetUp; it ignores the format and its arguments and only
// counts the calls.
inline int rendScanlineTest_Warn(const char*, ...)
{
    rendScanlineTest_rec.warnings++;
    return 0;
}

// Pointer difference against rendDrawList_aFaces, so it gives a meaningful index only for faces
// taken from that array, as AddFace's faces are.
inline int rendScanlineTest_FaceIndex(const rendSpanFace* sf) { return (int)(sf->face - rendDrawList_aFaces); }

// Counts one draw call per hand-over, even when spanHead is null, then copies each node of the
// list in link order until a null next ends it.
inline void rendScanlineTest_DrawSpans(rendSpanFace* sf)
{
    rendScanlineTest_rec.drawCalls++;
    for (const rendSpan* s = sf->spanHead; s; s = s->next)
        rendScanlineTest_rec.spans.push_back({rendScanlineTest_FaceIndex(sf), rendScanline_curRow, *s});
}

// The recording solid cell: 1/z per vertex, the face index as colour.
inline void rendScanlineTest_SetupSolid(rendSpanFace* sf, rendCel*)
{
    // Keeps 1/z for every vertex of the face.
    for (unsigned i = 0; i < sf->face->numVertices; i++)
        sf->invZ[i] = 1.0f / sf->face->aVertices[i].z;
    sf->colour = rendScanlineTest_FaceIndex(sf);
    // The engine's solid unlit edge set-up is kept, so only the drawing step is replaced by the
    // recorder.
    sf->setupEdge = rendRasterSpanBuf_EdgeSetupSolidUnlit;
    sf->drawSpans = rendScanlineTest_DrawSpans;
}
// Flat faces get the same recording set-up; the light level is dropped, so flat and unlit faces
// record alike.
inline void rendScanlineTest_SetupSolidLit(rendSpanFace* sf, rendCel* cel, float) { rendScanlineTest_SetupSolid(sf, cel); }

struct rendScanlineFixture : ::testing::Test {
    // One hooks struct shared by every test of the fixture; each SetUp refills it with the
    // defaults before changing the warning hook.
    static inline stdPlatformHooks hs;
    rendScanline_CellSetups savedSetups{};
    rendMaterial material{};
    rendCel cel{};
    rendTexture texture{};
    std::vector<std::vector<rendVector3>> verts;
    std::vector<std::vector<rendVector2>> texVerts;
    std::vector<std::vector<float>> lights;

    void SetUp() override
    {
        stdCore_InitDefaultHooks(&hs);
        // The counting hook is put in place before stdCore_Startup is given the hooks.
        hs.printWarning = rendScanlineTest_Warn;
        stdCore_Startup(&hs);
        rendRasterTables_Build();
        rendCore_maxGeometryMode = 4;
        rendCore_maxLightingMode = 3;
        rendCore_maxTextureMode = 2;
        rendCore_zMode = RENDCORE_Z_WRITE;
        rendCore_flags = 0;
        rendCamera_mipScale = 1;
        rendDrawList_numFaces = 0;
        rendScanlineTest_rec = rendScanlineTest_Record{};
        // The engine's own cell set-ups are saved before four of them are replaced, so TearDown
        // can put them back.
        savedSetups = rendScanline_cellSetups;
        rendScanline_cellSetups.wireframe = rendScanlineTest_SetupSolid;
        rendScanline_cellSetups.solidUnlit = rendScanlineTest_SetupSolid;
        rendScanline_cellSetups.solidFlat = rendScanlineTest_SetupSolidLit;
        // Gouraud faces also go to the plain solid recorder, so their intensities never reach the
        // record.
        rendScanline_cellSetups.solidGouraud = rendScanlineTest_SetupSolid;
        cel.flags = 0;
        cel.color = 7;
        material.numCels = 1;
        material.curCel = 0;
        material.apCels[0] = &cel;
        verts.reserve(4096);
        texVerts.reserve(4096);
        lights.reserve(4096);
        // Started last, after the cell set-ups are swapped and the draw list is emptied.
        rendScanline_Startup();
    }
    // Restores the saved set-ups so the replacements do not carry over into other tests.
    void TearDown() override { rendScanline_cellSetups = savedSetups; }

    // Appends a draw-list face over the screen points (x, y, z); walking order
    // counter-clockwise on screen for winding 0.
    rendDrawFace* AddFace(const std::vector<rendVector3>& pts, int geometry = 3, int lighting = 0, int texture = 0)
    {
        // Each face gets its own vertex, texture-vertex and intensity arrays, one entry per point:
        // texture coordinates (0, 0) and intensity 0. The face points into these inner vectors, so
        // they must stay alive while it is drawn.
        verts.push_back(pts);
        texVerts.emplace_back(pts.size(), rendVector2{0.0f, 0.0f});
        lights.emplace_back(pts.size(), 0.0f);
        rendDrawFace* f = &rendDrawList_aFaces[rendDrawList_numFaces++];
        *f = rendDrawFace{};
        f->geometryMode = geometry;
        f->lightingMode = lighting;
        f->textureMode = texture;
        f->numVertices = (unsigned)pts.size();
        f->aVertices = verts.back().data();
        f->aTexVertices = texVerts.back().data();
        f->aIntensities = lights.back().data();
        f->material = &material;
        f->celNum = -1;
        f->winding = 0;
        // The top vertex is the smallest y and the bottom the largest; the strict comparisons keep
        // the first index on ties. For (0, 0), (4, 0), (0, 4): top 0, bottom 2. minDepth becomes
        // the smallest z.
        int top = 0, bottom = 0;
        float minZ = pts[0].z;
        for (size_t i = 1; i < pts.size(); i++) {
            if (pts[i].y < pts[top].y)
                top = (int)i;
            if (pts[i].y > pts[bottom].y)
                bottom = (int)i;
            minZ = std::min(minZ, pts[i].z);
        }
        f->topVertex = top;
        f->bottomVertex = bottom;
        f->minDepth = minZ;
        return f;
    }

    void Flush()
    {
        // Reset comes before DrawFaces, so faces added since the last flush are drawn from a fresh
        // engine state.
        rendScanline_Reset();
        rendScanline_DrawFaces();
    }
};

// Reference coverage: x of a side on a row by the edge rule (16.16 floor of
// the float position at the first row, stepped by the floored slope).
struct rendScanlineRef_Side {
    // isLeft is set for an edge that runs downward in rows, from its first point to its second;
    // rows counts the rows from ceil of the upper y, exclusive of ceil of the lower y.
    int isLeft, startRow, rows;
    int32_t x, xStep;
};

// The product is formed in float, then floored in double: 1.5 gives 98304 and -0.25 gives -16384.
inline int32_t rendScanlineRef_Fix(float v) { return (int32_t)std::floor((double)(v * 65536.0f)); }

// An edge whose two ends round up to the same row covers no row and returns false. For a = (0,
// 0.5) and b = (10, 4.5): rows 1 to 4, slope 2.5, a pre-step of 0.5 row, x = Fix(1.25) = 81920 and
// xStep = Fix(2.5) = 163840.
inline bool rendScanlineRef_MakeSide(const rendVector3& a, const rendVector3& b, rendScanlineRef_Side* s)
{
    const int ya = (int)std::ceil(a.y), yb = (int)std::ceil(b.y);
    if (ya == yb)
        return false;
    const rendVector3& t = ya < yb ? a : b;
    const rendVector3& m = ya < yb ? b : a;
    s->isLeft = ya < yb;
    s->startRow = std::min(ya, yb);
    s->rows = std::abs(yb - ya);
    // A one-row edge takes the top point's x unstepped and has no step.
    if (s->rows == 1) {
        s->x = rendScanlineRef_Fix(t.x);
        s->xStep = 0;
        return true;
    }
    const float pre = (float)s->startRow - t.y;
    const float slope = (m.x - t.x) * (1.0f / (m.y - t.y));
    s->xStep = rendScanlineRef_Fix(slope);
    s->x = rendScanlineRef_Fix(t.x + slope * pre);
    return true;
}

// Pixels [first, end) a convex face covers on row y; false when none.
inline bool rendScanlineRef_RowSpan(const std::vector<rendVector3>& pts, int y, int* first, int* end)
{
    // Each edge covering row y gives its x at that row; if more than one left or right edge covers
    // the row, the last one met wins. That is only right for convex faces.
    int64_t xl = 0, xr = 0;
    bool hasL = false, hasR = false;
    for (size_t j = 0; j < pts.size(); j++) {
        rendScanlineRef_Side s;
        if (!rendScanlineRef_MakeSide(pts[j], pts[(j + 1) % pts.size()], &s))
            continue;
        if (y < s.startRow || y >= s.startRow + s.rows)
            continue;
        const int64_t x = (int64_t)s.x + (int64_t)(y - s.startRow) * s.xStep;
        if (s.isLeft) {
            xl = x;
            hasL = true;
        } else {
            xr = x;
            hasR = true;
        }
    }
    // A row that has no left or no right edge is not covered.
    if (!hasL || !hasR)
        return false;
    *first = (int)((xl + 0xffff) >> 16);
    *end = (int)((xr + 0xffff) >> 16);
    // Both ends round up from 16.16 to whole pixels. xl = 81920 (1.25) gives first 2 and xr =
    // 327680 (5.0) gives end 5, so pixels 2 to 4; a row whose end does not pass first is empty.
    return *end > *first;
}
