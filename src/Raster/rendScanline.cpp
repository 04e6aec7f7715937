// The span-buffer visible-surface engine (see rendScanline.h). Per flush:
// accept the draw list's faces, bucket their edges by first row, then walk
// the rows with one x-sorted active edge list and a per-row front-to-back
// stack of open faces, emitting the front face's run whenever it changes.
#include "Raster/rendScanline.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "General/stdCore.h"
#include "Platform/platFpu.h"
#include "Raster/rendRasterCommon.h"
#include "Render/rendCore.h"
#include "Render/rendDrawList.h"
#include "Render/rendMaterial.h"
#include "Render/rendRasterTables.h"

rendSpanFace rendScanline_aSpanFaces[RENDSCANLINE_MAX_FACES];
int rendScanline_numSpanFaces = 0;
rendSpanEdge rendScanline_aEdges[RENDSCANLINE_MAX_EDGES];
int rendScanline_numEdges = 0;
rendSpan rendScanline_aSpans[RENDSCANLINE_MAX_SPANS];
int rendScanline_numSpans = 0;
int rendScanline_curRow = 0;
int rendScanline_numFacesAccepted = 0;

rendScanline_CellSetups rendScanline_cellSetups = {
    rendRasterSpanBuf_SetupWireframe,
    rendRasterSpanBuf_SetupSolidUnlit,
    rendRasterSpanBuf_SetupSolidFlat,
    rendRasterSpanBuf_SetupSolidGouraud,
    {{rendRasterSpanBuf_SetupAffineUnlit, rendRasterSpanBuf_SetupAffineUnlitKeyed},
     {rendRasterSpanBuf_SetupPerspUnlit, rendRasterSpanBuf_SetupPerspUnlitKeyed}},
    {{rendRasterSpanBuf_SetupAffineFlat, rendRasterSpanBuf_SetupAffineFlatKeyed},
     {rendRasterSpanBuf_SetupPerspFlat, rendRasterSpanBuf_SetupPerspFlatKeyed}},
    {{rendRasterSpanBuf_SetupAffineGouraud, rendRasterSpanBuf_SetupAffineGouraudKeyed},
     {rendRasterSpanBuf_SetupPerspGouraud, rendRasterSpanBuf_SetupPerspGouraudKeyed}},
};

namespace {

rendSpanEdge* rendScanline_aRowStart[RENDSCANLINE_MAX_ROWS]; // start-row buckets, sorted by x
rendSpanEdge* rendScanline_aRowEnd[RENDSCANLINE_MAX_ROWS];   // edges whose last row this is
int rendScanline_firstRow = INT32_MAX;
int rendScanline_lastRow = 0;
rendSpanEdge rendScanline_head; // sentinels bounding the active list
rendSpanEdge rendScanline_tail;

// 16.16 rounded up to a whole pixel, as 16.16.
inline int64_t rendScanline_CeilFixed(int32_t x) { return (((int64_t)x + 0xffff) >> 16) << 16; }
// 16.16 rounded up to a whole pixel, in pixels.
inline int64_t rendScanline_CeilPixel(int32_t x) { return ((int64_t)x + 0xffff) >> 16; }

// The float reciprocal of a row width in pixels; none for an empty row.
float rendScanline_Recip(int64_t n)
{
    if (n <= 0)
        return 0.0f;
    if (n < RENDRASTERTABLES_SIZE)
        return rendRasterTables_aRecip[n];
    return 1.0f / (float)n;
}

int64_t rendScanline_Recip16(int64_t n)
{
    if (n <= 0)
        return 0;
    if (n < RENDRASTERTABLES_SIZE)
        return rendRasterTables_aRecip16[n];
    return 65536 / n;
}

float rendScanline_LimitLight(float x, float extra)
{
    const float c = platFpu_Clamp(x, 0.0f, 1.0f);
    const float l = c > extra ? c : extra;
    // An extra light above 1 would leave the colormap's 64 rows.
    return l > 1.0f ? 1.0f : l;
}

rendCel* rendScanline_PickCel(const rendDrawFace* face)
{
    const rendMaterial* material = face->material;
    if (!material)
        return nullptr;
    const int numCels = std::min(material->numCels, (int32_t)RENDMATERIAL_MAX_CELS);
    if (numCels <= 0)
        return nullptr;
    int n = face->celNum == -1 ? material->curCel : face->celNum;
    n = std::clamp(n, 0, numCels - 1);
    return material->apCels[n];
}

bool rendScanline_CelIsTextured(const rendCel* cel)
{
    return cel && (cel->flags & RENDCEL_TEXTURED) && cel->texture;
}

// Step 6 of accepting a face: light levels 0..63 written back into the face.
float rendScanline_FaceLight(rendDrawFace* face, int lighting)
{
    const float extra = (rendCore_flags & RENDCORE_AMBIENT_EXTRA) ? face->extraLight : 0.0f;
    if (lighting == 1 || lighting == 2) {
        const float base = lighting == 1 ? face->faceLight : face->faceLight + face->light;
        face->light = rendScanline_LimitLight(base, extra) * 63.0f;
        return face->light;
    }
    if (lighting == 3 && face->aIntensities) {
        for (unsigned int i = 0; i < face->numVertices; i++)
            face->aIntensities[i] = rendScanline_LimitLight(face->aIntensities[i] + face->faceLight, extra) * 63.0f;
    }
    return 0.0f;
}

// The set-up of a cell, or none. Unlit and gouraud set-ups go in *plain, flat
// ones in *lit.
void rendScanline_ChooseSetup(int g, int l, int t, const rendCel* cel, rendScanline_SetupFn* plain,
                              rendScanline_LitSetupFn* lit)
{
    const rendScanline_CellSetups& s = rendScanline_cellSetups;
    *plain = nullptr;
    *lit = nullptr;
    if (g == 2) {
        if (l >= 0 && l <= 4)
            *plain = s.wireframe;
        return;
    }
    if (l < 0 || l > 3)
        return;
    if (g == 3) {
        if (l == 0)
            *plain = s.solidUnlit;
        else if (l == 3)
            *plain = s.solidGouraud;
        else
            *lit = s.solidFlat;
        return;
    }
    if (g != 4 || t < 0 || t > 2)
        return;
    const int persp = t == 0 ? 0 : 1;
    const int keyed = (cel->texture->flags & RENDTEXTURE_KEYED) ? 1 : 0;
    if (l == 0)
        *plain = s.texUnlit[persp][keyed];
    else if (l == 3)
        *plain = s.texGouraud[persp][keyed];
    else
        *lit = s.texFlat[persp][keyed];
}

// Whether the face carries what the cell of its modes reads.
bool rendScanline_FaceIsUsable(const rendDrawFace* face, int g, int l)
{
    if (!face->aVertices || face->numVertices < 1 || face->numVertices > RENDSPANFACE_MAX_VERTS)
        return false;
    if (g == 4 && !face->aTexVertices)
        return false;
    if (g >= 3 && l == 3 && !face->aIntensities)
        return false;
    return true;
}

void rendScanline_EmptyLists()
{
    for (int i = 0; i < rendScanline_numSpanFaces; i++) {
        rendScanline_aSpanFaces[i].spanHead = nullptr;
        rendScanline_aSpanFaces[i].spanTail = nullptr;
    }
    rendScanline_numSpans = 0;
}

// Inserts the face's freshly built edges [first, last) into their buckets.
void rendScanline_FileEdges(rendSpanFace* sf, int first, int last)
{
    for (int i = first; i < last; i++) {
        rendSpanEdge* e = &rendScanline_aEdges[i];
        e->spanFace = sf;
        rendSpanEdge** link = &rendScanline_aRowStart[e->startRow];
        while (*link && (*link)->x < e->x)
            link = &(*link)->next;
        e->next = *link;
        e->prev = nullptr;
        *link = e;
        const int endRow = e->startRow + e->rows - 1;
        e->nextEnding = rendScanline_aRowEnd[endRow];
        rendScanline_aRowEnd[endRow] = e;
        rendScanline_firstRow = std::min(rendScanline_firstRow, e->startRow);
        rendScanline_lastRow = std::max(rendScanline_lastRow, endRow);
    }
}

// Builds every edge of one face. A face whose edges do not all fit the edge
// table or the rows 0..1023 is dropped whole.
void rendScanline_BuildFaceEdges(rendSpanFace* sf)
{
    if (!sf->setupEdge)
        return;
    const rendDrawFace* face = sf->face;
    const int n = (int)face->numVertices;
    const int first = rendScanline_numEdges;
    int built = first;
    for (int j = 0; j < n; j++) {
        const int next = j + 1 < n ? j + 1 : 0;
        if (built >= RENDSCANLINE_MAX_EDGES) {
            STD_WARNING("Span buffer: edge table full, face of %d sides dropped\n", n);
            return;
        }
        rendSpanEdge* e = &rendScanline_aEdges[built];
        const int ok = face->winding == 0 ? sf->setupEdge(e, sf, j, next) : sf->setupEdge(e, sf, next, j);
        if (!ok)
            continue;
        if (e->rows < 1 || e->startRow < 0 || e->startRow > RENDSCANLINE_MAX_ROWS - e->rows) {
            STD_WARNING("Span buffer: face outside rows 0..%d dropped\n", RENDSCANLINE_MAX_ROWS - 1);
            return;
        }
        built++;
    }
    rendScanline_numEdges = built;
    rendScanline_FileEdges(sf, first, built);
}

void rendScanline_Unlink(rendSpanEdge* e)
{
    e->prev->next = e->next;
    e->next->prev = e->prev;
}

void rendScanline_InsertAfter(rendSpanEdge* p, rendSpanEdge* e)
{
    e->prev = p;
    e->next = p->next;
    p->next->prev = e;
    p->next = e;
}

// Step 1 of a row: the row's bucket joins the active list.
void rendScanline_MergeRow(int row)
{
    rendSpanEdge* at = rendScanline_head.next;
    rendSpanEdge* e = rendScanline_aRowStart[row];
    while (e) {
        rendSpanEdge* following = e->next;
        while (at != &rendScanline_tail && at->x < e->x)
            at = at->next;
        rendScanline_InsertAfter(at->prev, e);
        if (e->isLeft)
            e->spanFace->leftEdge = e;
        else
            e->spanFace->rightEdge = e;
        e = following;
    }
    rendScanline_aRowStart[row] = nullptr;
}

void rendScanline_RetireRow(int row)
{
    for (rendSpanEdge* e = rendScanline_aRowEnd[row]; e; e = e->nextEnding)
        rendScanline_Unlink(e);
    rendScanline_aRowEnd[row] = nullptr;
}

// Step 4 of a row: every edge one row down, the list kept sorted by local moves.
void rendScanline_StepActive()
{
    rendSpanEdge* e = rendScanline_head.next;
    while (e != &rendScanline_tail) {
        rendSpanEdge* following = e->next;
        // The perspective cells' steppers without a call through the pointer.
        const rendSpanEdge_StepFn step = e->step;
        if (step == rendRasterSpanBuf_StepRightPerspFlat || step == rendRasterSpanBuf_StepRightPerspUnlit)
            rendSpanEdge_StepX(e);
        else if (step == rendRasterSpanBuf_StepLeftPerspFlat || step == rendRasterSpanBuf_StepLeftPerspUnlit)
            rendSpanEdge_StepPersp(e);
        else
            step(e);
        if (e->x < e->prev->x && e->prev != &rendScanline_head) {
            rendSpanEdge* p = e->prev;
            while (p != &rendScanline_head && p->x > e->x)
                p = p->prev;
            rendScanline_Unlink(e);
            rendScanline_InsertAfter(p, e);
        }
        e = following;
    }
}

// Whether face f, entering at its edge e, lies in front of face g.
bool rendScanline_InFront(const rendSpanFace* f, const rendSpanFace* g, const rendSpanEdge* e)
{
    const uint32_t kf = (uint32_t)f->face->faceKey;
    const uint32_t kg = (uint32_t)g->face->faceKey;
    if ((kf & 0xffff) == (kg & 0xffff) && (kf >> 16) != (kg >> 16))
        return (kf >> 16) > (kg >> 16);
    // g's 1/z at e's x is compared, never stored: it keeps double precision,
    // so an exact tie is a real one and not one made by rounding to a float.
    const rendSpanEdge* l = g->leftEdge;
    const double gz = (double)l->invZ + (double)g->dInvZdx * (double)((int64_t)e->x - l->x) / 65536.0;
    const double ez = e->invZ;
    if (ez > gz)
        return true;
    if (ez == gz)
        return f->dInvZdx > g->dInvZdx;
    return false;
}

// The 1/z gradient of a non-perspective face on the current row.
void rendScanline_RowSlope(rendSpanFace* f)
{
    const rendSpanEdge* l = f->leftEdge;
    const rendSpanEdge* r = f->rightEdge;
    if (!l || !r) {
        f->dInvZdx = 0.0f;
        f->depthStep = 0;
        return;
    }
    const int64_t n = rendScanline_CeilPixel(r->x) - rendScanline_CeilPixel(l->x);
    f->dInvZdx = (float)(((double)r->invZ - l->invZ) * rendScanline_Recip(n));
    f->depthStep = rendRaster_FloorFixed(f->dInvZdx);
}

// A visible run of g from s to t (16.16 whole pixels) becomes a span.
void rendScanline_EmitRun(rendSpanFace* g, int64_t s, int64_t t)
{
    const int64_t count = (t - s) >> 16;
    if (count <= 0)
        return;
    if (rendScanline_numSpans >= RENDSCANLINE_MAX_SPANS)
        rendScanline_FlushSpans();

    rendSpan* sp = &rendScanline_aSpans[rendScanline_numSpans++];
    // A reused node carries the words of an earlier face: start clean.
    std::memset(sp, 0, sizeof(*sp));
    sp->x = (int32_t)(s >> 16);
    sp->count = (int32_t)count;
    sp->y = rendScanline_curRow;

    const rendSpanEdge* l = g->leftEdge;
    // A face whose right edge has not been met (an outline that is not convex)
    // steps nothing across the row.
    const rendSpanEdge* r = g->rightEdge ? g->rightEdge : l;
    // Start values are stored as floats; what leads to them keeps double precision.
    const int64_t p = s - l->x;
    const double pf = (double)p / 65536.0;
    sp->invZ = (float)(l->invZ + g->dInvZdx * pf);
    const int64_t w = rendScanline_CeilPixel(r->x) - rendScanline_CeilPixel(l->x);
    const int64_t recip = rendScanline_Recip16(w);

    switch (g->spanKind) {
    case RENDSPANFACE_SPAN_AFFINE: {
        const int mip = g->mipLevel;
        const int64_t du = (((int64_t)r->u - l->u) * recip) >> 16;
        const int64_t dv = (((int64_t)r->v - l->v) * recip) >> 16;
        sp->uStep = (int32_t)(du >> mip);
        sp->vStep = (int32_t)(dv >> mip);
        sp->u = (int32_t)((((p * du) >> 16) + l->u) >> mip);
        sp->v = (int32_t)((((p * dv) >> 16) + l->v) >> mip);
        break;
    }
    case RENDSPANFACE_SPAN_PERSP:
        sp->uOverZ = (float)(l->uOverZ + g->dUZdx * pf);
        sp->vOverZ = (float)(l->vOverZ + g->dVZdx * pf);
        break;
    default:
        sp->u = g->colour;
        break;
    }
    if (g->gouraud) {
        int64_t step = (((int64_t)r->light - l->light) * recip) >> 16;
        if (step < 0 && step > -1310)
            step = 0;
        sp->lightStep = (int32_t)step;
        sp->light = (int32_t)(((p * step) >> 16) + l->light);
    }

    if (g->spanTail)
        g->spanTail->next = sp;
    else
        g->spanHead = sp;
    g->spanTail = sp;
}

// The row walk under way; a face's crossings count from 0 on each walk.
uint32_t rendScanline_walk = 0;

// The face's crossings on this walk: what an earlier walk left counts no more.
int32_t& rendScanline_Crossings(rendSpanFace* f)
{
    if (f->crossingsWalk != rendScanline_walk) {
        f->crossingsWalk = rendScanline_walk;
        f->crossings = 0;
    }
    return f->crossings;
}

void rendScanline_LeftEdge(rendSpanEdge* e, rendSpanFace** pFront)
{
    rendSpanFace* f = e->spanFace;
    if (++rendScanline_Crossings(f) != 1)
        return;
    if (f->spanKind != RENDSPANFACE_SPAN_PERSP)
        rendScanline_RowSlope(f);
    rendSpanFace* g = *pFront;
    const int64_t at = rendScanline_CeilFixed(e->x);
    if (!g) {
        f->prevOpen = nullptr;
        f->nextOpen = nullptr;
        f->spanStartX = (int32_t)at;
        *pFront = f;
        return;
    }
    if (rendScanline_InFront(f, g, e)) {
        rendScanline_EmitRun(g, g->spanStartX, at);
        f->nextOpen = g;
        g->prevOpen = f;
        f->prevOpen = nullptr;
        f->spanStartX = (int32_t)at;
        *pFront = f;
        return;
    }
    rendSpanFace* last = g;
    rendSpanFace* h = g->nextOpen;
    while (h && !rendScanline_InFront(f, h, e)) {
        last = h;
        h = h->nextOpen;
    }
    f->prevOpen = last;
    f->nextOpen = h;
    last->nextOpen = f;
    if (h)
        h->prevOpen = f;
}

void rendScanline_RightEdge(rendSpanEdge* e, rendSpanFace** pFront)
{
    rendSpanFace* f = e->spanFace;
    if (--rendScanline_Crossings(f) != 0)
        return;
    if (f == *pFront) {
        const int64_t at = rendScanline_CeilFixed(e->x);
        rendScanline_EmitRun(f, f->spanStartX, at);
        rendSpanFace* b = f->nextOpen;
        if (b) {
            b->prevOpen = nullptr;
            b->spanStartX = (int32_t)at;
        }
        *pFront = b;
        return;
    }
    if (f->prevOpen)
        f->prevOpen->nextOpen = f->nextOpen;
    if (f->nextOpen)
        f->nextOpen->prevOpen = f->prevOpen;
}

} // namespace

int rendScanline_Startup()
{
    rendScanline_Reset();
    return 1;
}

void rendScanline_Reset()
{
    std::memset(rendScanline_aRowStart, 0, sizeof(rendScanline_aRowStart));
    std::memset(rendScanline_aRowEnd, 0, sizeof(rendScanline_aRowEnd));
    rendScanline_head.x = -65536;
    rendScanline_tail.x = INT32_MAX;
    rendScanline_head.prev = nullptr;
    rendScanline_head.next = &rendScanline_tail;
    rendScanline_tail.prev = &rendScanline_head;
    rendScanline_tail.next = nullptr;
    rendScanline_firstRow = INT32_MAX;
    rendScanline_lastRow = 0;
    rendScanline_numSpanFaces = 0;
    rendScanline_numEdges = 0;
    rendScanline_numSpans = 0;
}

void rendScanline_ResetFaceCount() { rendScanline_numFacesAccepted = 0; }

int rendScanline_AddFace(rendDrawFace* face)
{
    if (rendScanline_numSpanFaces >= RENDSCANLINE_MAX_FACES)
        return 0;
    int g = std::min(face->geometryMode, rendCore_maxGeometryMode);
    const int l = std::min(face->lightingMode, rendCore_maxLightingMode);
    const int t = std::min(face->textureMode, rendCore_maxTextureMode);
    if (g < 2 || g > 4)
        return 0;

    rendCel* cel = rendScanline_PickCel(face);
    if (!cel)
        return 0;
    if (g == 4 && !rendScanline_CelIsTextured(cel))
        g = 3;
    if (!rendScanline_FaceIsUsable(face, g, l))
        return 0;

    rendScanline_SetupFn plain;
    rendScanline_LitSetupFn lit;
    rendScanline_ChooseSetup(g, l, t, cel, &plain, &lit);
    if (!plain && !lit)
        return 0;
    const bool custom = (face->flags & RENDDRAWFACE_CUSTOM) != 0;
    if (custom ? !face->spanSetupFunc : rendCore_zMode != RENDCORE_Z_WRITE)
        return 0;

    rendSpanFace* sf = &rendScanline_aSpanFaces[rendScanline_numSpanFaces];
    sf->face = face;
    sf->spanHead = nullptr;
    sf->spanTail = nullptr;
    sf->leftEdge = nullptr;
    sf->rightEdge = nullptr;
    sf->crossings = 0;
    sf->crossingsWalk = 0;
    // A set-up that installs no callbacks must not inherit the slot's last ones.
    sf->setupEdge = nullptr;
    sf->drawSpans = nullptr;
    sf->spanKind = g == 4 ? (t == 0 ? RENDSPANFACE_SPAN_AFFINE : RENDSPANFACE_SPAN_PERSP) : RENDSPANFACE_SPAN_SOLID;
    sf->gouraud = (g >= 3 && l == 3) ? 1 : 0;

    const float light = g >= 3 ? rendScanline_FaceLight(face, l) : 0.0f;
    if (custom)
        face->spanSetupFunc(sf, cel, lit ? light : 0.0f);
    else if (plain)
        plain(sf, cel);
    else
        lit(sf, cel, light);

    rendScanline_numSpanFaces++;
    rendScanline_numFacesAccepted++;
    return 1;
}

void rendScanline_BuildEdges()
{
    for (int i = 0; i < rendDrawList_numFaces && i < RENDDRAWLIST_MAX_FACES; i++)
        rendScanline_AddFace(&rendDrawList_aFaces[i]);
    for (int i = 0; i < rendScanline_numSpanFaces; i++)
        rendScanline_BuildFaceEdges(&rendScanline_aSpanFaces[i]);
}

void rendScanline_EmitSpans()
{
    if (rendScanline_numEdges == 0)
        return;
    rendSpanFace* front = nullptr;
    // Walk 0 is never under way, so a face added since counts from 0 too.
    if (++rendScanline_walk == 0)
        rendScanline_walk = 1;
    for (rendSpanEdge* e = rendScanline_head.next; e != &rendScanline_tail; e = e->next) {
        if (e->isLeft)
            rendScanline_LeftEdge(e, &front);
        else
            rendScanline_RightEdge(e, &front);
    }
}

void rendScanline_FlushSpans()
{
    for (int i = 0; i < rendScanline_numSpanFaces; i++) {
        rendSpanFace* sf = &rendScanline_aSpanFaces[i];
        if (sf->spanHead && sf->drawSpans)
            sf->drawSpans(sf);
    }
    rendScanline_EmptyLists();
}

void rendScanline_DrawFaces()
{
    rendScanline_BuildEdges();
    for (int row = rendScanline_firstRow; row <= rendScanline_lastRow; row++) {
        rendScanline_curRow = row;
        rendScanline_MergeRow(row);
        rendScanline_EmitSpans();
        rendScanline_RetireRow(row);
        rendScanline_StepActive();
    }
    rendScanline_FlushSpans();
}

// The draw list and the renderer reach the span-buffer engine through these.
rendDrawList_SpanBufEntries rendDrawList_spanBuf = {rendScanline_Reset, rendScanline_DrawFaces, rendScanline_ResetFaceCount};
int rendDrawList_StartSpanBuf() { return rendScanline_Startup(); }
