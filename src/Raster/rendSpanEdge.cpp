// Span edges: set-up from a polygon side and the per-row steppers, one pair
// per cell (see rendSpanEdge.h). Every edge is built from its upper vertex
// whichever way the outline walks; the walk direction decides left or right.
#include "Raster/rendSpanEdge.h"

#include <cmath>
#include <cstdint>

#include "Raster/rendRasterCommon.h"
#include "Raster/rendSpanFace.h"
#include "Render/rendDrawList.h"

namespace {

// Row index of the first pixel row at or below y, taken as ceil(y). A NaN gives 0, and results are
// clamped to ±1073741824 so the conversion to int32_t stays defined.
int32_t rendSpanEdge_CeilRow(float y)
{
    const double c = std::ceil((double)y);
    if (!(c == c))
        return 0;
    if (c >= 1073741824.0)
        return 1073741824;
    if (c <= -1073741824.0)
        return -1073741824;
    return (int32_t)c;
}

// Adds through uint32_t, so a 16.16 value that runs past the int32_t range wraps around rather
// than being a signed overflow.
inline int32_t rendSpanEdge_Add(int32_t a, int32_t b) { return (int32_t)((uint32_t)a + (uint32_t)b); }

// What an edge carries besides x.
enum {
    CARRY_INVZ = 0x1,      // vertex-interpolated 1/z (non-perspective cells)
    CARRY_TEX = 0x2,       // 16.16 u, v
    CARRY_LIGHT = 0x4,     // 16.16 light
    CARRY_PERSP = 0x8,     // plane 1/z, u/z, v/z on left edges
    SLOPE_DIVIDE = 0x10,   // x slope by a division instead of times 1/height
};

// One cell's edge recipe. The carry bits pick which fields rendSpanEdge_Setup fills, and the other
// fields are left as they were. stepLeft is installed on left edges and stepRight on right edges.
struct rendSpanEdge_Kind {
    int carry;
    rendSpanEdge_StepFn stepLeft;
    rendSpanEdge_StepFn stepRight;
};

// The shared set-up of every cell.
int rendSpanEdge_Setup(rendSpanEdge* edge, const rendSpanFace* sf, int from, int to, const rendSpanEdge_Kind& kind)
{
    const rendDrawFace* face = sf->face;
    const rendVector3* verts = face->aVertices;
    // ya and yb are the first pixel rows at or below each end. Example: from.y = 10.25 and to.y =
    // 13.5 give ya = 11, yb = 14 and rows = 3, covering rows 11 to 13.
    const int32_t ya = rendSpanEdge_CeilRow(verts[from].y);
    const int32_t yb = rendSpanEdge_CeilRow(verts[to].y);
    int32_t rows = yb - ya;
    // A side whose ends round to the same row (horizontal, or too short to reach the next row)
    // gets no edge, and the 0 tells the caller so.
    if (rows == 0)
        return 0;

    int t, m;
    // Walking down (rows > 0) makes a left edge and walking up makes a right edge. Either way t is
    // the upper vertex and m the lower, so the same maths serves both. Example: from.y = 13.5 and
    // to.y = 10.25 give rows = -3, which becomes a right edge of 3 rows starting on row 11 from
    // vertex to.
    if (rows > 0) {
        edge->isLeft = 1;
        edge->startRow = ya;
        t = from;
        m = to;
        edge->step = kind.stepLeft;
    } else {
        edge->isLeft = 0;
        edge->startRow = yb;
        rows = -rows;
        t = to;
        m = from;
        edge->step = kind.stepRight;
    }
    edge->rows = rows;

    const float xt = verts[t].x;
    const float yt = verts[t].y;
    // Only left edges of perspective cells get the plane terms. A right edge of such a cell gets x
    // alone, plus light in a gouraud cell.
    const bool persp = (kind.carry & CARRY_PERSP) && edge->isLeft;
    const bool tex = (kind.carry & CARRY_TEX) != 0;
    const bool light = (kind.carry & CARRY_LIGHT) != 0;
    // pre is how far the first row lies below the upper vertex; without clamping it is in [0, 1).
    // Every start value is the vertex value plus its per-row slope times pre. Example: yt = 10.25
    // gives startRow 11 and pre 0.75.
    const float pre = (float)edge->startRow - yt;

    // A one-row edge takes x, u, v and light straight from the upper vertex, with no pre
    // correction, and no step field is written.
    if (rows == 1) {
        edge->x = rendRaster_FloorFixed(xt);
        if (kind.carry & CARRY_INVZ)
            edge->invZ = sf->invZ[t];
        if (tex) {
            edge->u = rendRaster_FloorFixed(face->aTexVertices[t].x);
            edge->v = rendRaster_FloorFixed(face->aTexVertices[t].y);
        }
        if (light)
            edge->light = rendRaster_FloorFixed(face->aIntensities[t]);
        if (persp) {
            // Moved down to the row along the plane, not sideways.
            edge->invZ = sf->invZ[t] + sf->dInvZdy * pre;
            edge->uOverZ = sf->uOverZ[t] + sf->dUZdy * pre;
            edge->vOverZ = sf->vOverZ[t] + sf->dVZdy * pre;
        }
        return 1;
    }

    const float xm = verts[m].x;
    const float ym = verts[m].y;
    // With at least 2 rows, ym - yt exceeds 1, so inv is finite. Every attribute slope here is per
    // row, that is, per unit of y.
    const float inv = 1.0f / (ym - yt);
    // kPerspUnlit and kPerspFlat take the x slope by a true division. Every other kind multiplies
    // by inv, which can differ from the division in the last bits.
    const float slope = (kind.carry & SLOPE_DIVIDE) ? (xm - xt) / (ym - yt) : (xm - xt) * inv;
    const float x0 = xt + slope * pre;
    // Slope and start are floored to 16.16 separately, so the stepped x can fall behind the exact
    // line by up to 1/65536 per row.
    edge->xStep = rendRaster_FloorFixed(slope);
    edge->x = rendRaster_FloorFixed(x0);

    // Vertex-interpolated 1/z: a per-row step along the edge, started on the first row by
    // advancing it pre rows from the upper vertex.
    if (kind.carry & CARRY_INVZ) {
        const float s = (sf->invZ[m] - sf->invZ[t]) * inv;
        edge->invZStep = s;
        edge->invZ = sf->invZ[t] + pre * s;
    }
    // u, v and light follow the same pattern. Each slope is the vertex difference times inv, each
    // start is the upper value plus slope times pre, and both are floored to 16.16.
    if (tex) {
        const float ut = face->aTexVertices[t].x;
        const float vt = face->aTexVertices[t].y;
        const float su = (face->aTexVertices[m].x - ut) * inv;
        const float sv = (face->aTexVertices[m].y - vt) * inv;
        edge->uStep = rendRaster_FloorFixed(su);
        edge->u = rendRaster_FloorFixed(ut + su * pre);
        edge->vStep = rendRaster_FloorFixed(sv);
        edge->v = rendRaster_FloorFixed(vt + sv * pre);
    }
    if (light) {
        const float lt = face->aIntensities[t];
        const float sl = (face->aIntensities[m] - lt) * inv;
        edge->lightStep = rendRaster_FloorFixed(sl);
        edge->light = rendRaster_FloorFixed(lt + sl * pre);
    }
    // The plane value at the edge's first point (x0, startRow) is the upper vertex value, plus the
    // x gradient times the sideways offset dxe, plus the y gradient times pre. Each row moves x by
    // slope and y by 1, so each step is the x gradient times slope plus the y gradient. Example:
    // slope 0.5, dInvZdx 0.002 and dInvZdy 0.001 give invZStep 0.002.
    if (persp) {
        const float dxe = x0 - xt;
        edge->invZ = sf->invZ[t] + sf->dInvZdx * dxe + sf->dInvZdy * pre;
        edge->invZStep = sf->dInvZdx * slope + sf->dInvZdy;
        edge->uOverZ = sf->uOverZ[t] + sf->dUZdx * dxe + sf->dUZdy * pre;
        edge->uOverZStep = sf->dUZdx * slope + sf->dUZdy;
        edge->vOverZ = sf->vOverZ[t] + sf->dVZdx * dxe + sf->dVZdy * pre;
        edge->vOverZStep = sf->dVZdx * slope + sf->dVZdy;
    }
    return 1;
}

// Advances x and invZ by one row; the cell steppers below combine it with the texture and light
// steps.
void rendSpanEdge_StepXInvZ(rendSpanEdge* e)
{
    e->x = rendSpanEdge_Add(e->x, e->xStep);
    e->invZ += e->invZStep;
}

void rendSpanEdge_StepTex(rendSpanEdge* e)
{
    e->u = rendSpanEdge_Add(e->u, e->uStep);
    e->v = rendSpanEdge_Add(e->v, e->vStep);
}

void rendSpanEdge_StepLight(rendSpanEdge* e) { e->light = rendSpanEdge_Add(e->light, e->lightStep); }

// Wireframe and solid kinds carry only vertex 1/z, gouraud adds light and affine adds u and v.
// Perspective kinds carry the plane terms instead of vertex 1/z, and only the gouraud one takes
// its x slope through inv rather than by dividing.
const rendSpanEdge_Kind kWireframe = {CARRY_INVZ, rendRasterSpanBuf_StepLeftWireframe,
                                      rendRasterSpanBuf_StepRightWireframe};
const rendSpanEdge_Kind kSolidUnlit = {CARRY_INVZ, rendRasterSpanBuf_StepLeftSolidUnlit,
                                       rendRasterSpanBuf_StepRightSolidUnlit};
const rendSpanEdge_Kind kSolidFlat = {CARRY_INVZ, rendRasterSpanBuf_StepLeftSolidFlat,
                                      rendRasterSpanBuf_StepRightSolidFlat};
const rendSpanEdge_Kind kSolidGouraud = {CARRY_INVZ | CARRY_LIGHT, rendRasterSpanBuf_StepLeftSolidGouraud,
                                         rendRasterSpanBuf_StepRightSolidGouraud};
const rendSpanEdge_Kind kAffineUnlit = {CARRY_INVZ | CARRY_TEX, rendRasterSpanBuf_StepLeftAffineUnlit,
                                        rendRasterSpanBuf_StepRightAffineUnlit};
const rendSpanEdge_Kind kAffineFlat = {CARRY_INVZ | CARRY_TEX, rendRasterSpanBuf_StepLeftAffineFlat,
                                       rendRasterSpanBuf_StepRightAffineFlat};
const rendSpanEdge_Kind kAffineGouraud = {CARRY_INVZ | CARRY_TEX | CARRY_LIGHT,
                                          rendRasterSpanBuf_StepLeftAffineGouraud,
                                          rendRasterSpanBuf_StepRightAffineGouraud};
const rendSpanEdge_Kind kPerspUnlit = {CARRY_PERSP | SLOPE_DIVIDE, rendRasterSpanBuf_StepLeftPerspUnlit,
                                       rendRasterSpanBuf_StepRightPerspUnlit};
const rendSpanEdge_Kind kPerspFlat = {CARRY_PERSP | SLOPE_DIVIDE, rendRasterSpanBuf_StepLeftPerspFlat,
                                      rendRasterSpanBuf_StepRightPerspFlat};
const rendSpanEdge_Kind kPerspGouraud = {CARRY_PERSP | CARRY_LIGHT, rendRasterSpanBuf_StepLeftPerspGouraud,
                                         rendRasterSpanBuf_StepRightPerspGouraud};

} // namespace

// Each public set-up binds one kind to rendSpanEdge_Setup, which gives it the
// rendSpanFace_SetupEdgeFn signature that a face stores in setupEdge.
int rendRasterSpanBuf_EdgeSetupWireframe(rendSpanEdge* edge, rendSpanFace* sf, int from, int to)
{
    return rendSpanEdge_Setup(edge, sf, from, to, kWireframe);
}
int rendRasterSpanBuf_EdgeSetupSolidUnlit(rendSpanEdge* edge, rendSpanFace* sf, int from, int to)
{
    return rendSpanEdge_Setup(edge, sf, from, to, kSolidUnlit);
}
int rendRasterSpanBuf_EdgeSetupSolidFlat(rendSpanEdge* edge, rendSpanFace* sf, int from, int to)
{
    return rendSpanEdge_Setup(edge, sf, from, to, kSolidFlat);
}
int rendRasterSpanBuf_EdgeSetupSolidGouraud(rendSpanEdge* edge, rendSpanFace* sf, int from, int to)
{
    return rendSpanEdge_Setup(edge, sf, from, to, kSolidGouraud);
}
int rendRasterSpanBuf_EdgeSetupAffineUnlit(rendSpanEdge* edge, rendSpanFace* sf, int from, int to)
{
    return rendSpanEdge_Setup(edge, sf, from, to, kAffineUnlit);
}
int rendRasterSpanBuf_EdgeSetupAffineFlat(rendSpanEdge* edge, rendSpanFace* sf, int from, int to)
{
    return rendSpanEdge_Setup(edge, sf, from, to, kAffineFlat);
}
int rendRasterSpanBuf_EdgeSetupAffineGouraud(rendSpanEdge* edge, rendSpanFace* sf, int from, int to)
{
    return rendSpanEdge_Setup(edge, sf, from, to, kAffineGouraud);
}
int rendRasterSpanBuf_EdgeSetupPerspUnlit(rendSpanEdge* edge, rendSpanFace* sf, int from, int to)
{
    return rendSpanEdge_Setup(edge, sf, from, to, kPerspUnlit);
}
int rendRasterSpanBuf_EdgeSetupPerspFlat(rendSpanEdge* edge, rendSpanFace* sf, int from, int to)
{
    return rendSpanEdge_Setup(edge, sf, from, to, kPerspFlat);
}
int rendRasterSpanBuf_EdgeSetupPerspGouraud(rendSpanEdge* edge, rendSpanFace* sf, int from, int to)
{
    return rendSpanEdge_Setup(edge, sf, from, to, kPerspGouraud);
}

// Edges of these cells carry only x and 1/z, so left and right step alike.
void rendRasterSpanBuf_StepLeftWireframe(rendSpanEdge* e) { rendSpanEdge_StepXInvZ(e); }
void rendRasterSpanBuf_StepRightWireframe(rendSpanEdge* e) { rendSpanEdge_StepXInvZ(e); }
void rendRasterSpanBuf_StepLeftSolidUnlit(rendSpanEdge* e) { rendSpanEdge_StepXInvZ(e); }
void rendRasterSpanBuf_StepRightSolidUnlit(rendSpanEdge* e) { rendSpanEdge_StepXInvZ(e); }
void rendRasterSpanBuf_StepLeftSolidFlat(rendSpanEdge* e) { rendSpanEdge_StepXInvZ(e); }
void rendRasterSpanBuf_StepRightSolidFlat(rendSpanEdge* e) { rendSpanEdge_StepXInvZ(e); }

void rendRasterSpanBuf_StepLeftSolidGouraud(rendSpanEdge* e)
{
    rendSpanEdge_StepXInvZ(e);
    rendSpanEdge_StepLight(e);
}
// In every non-perspective cell a right edge carries the same fields as a left one, so each right
// stepper forwards to its left twin.
void rendRasterSpanBuf_StepRightSolidGouraud(rendSpanEdge* e) { rendRasterSpanBuf_StepLeftSolidGouraud(e); }

void rendRasterSpanBuf_StepLeftAffineUnlit(rendSpanEdge* e)
{
    rendSpanEdge_StepXInvZ(e);
    rendSpanEdge_StepTex(e);
}
void rendRasterSpanBuf_StepRightAffineUnlit(rendSpanEdge* e) { rendRasterSpanBuf_StepLeftAffineUnlit(e); }
// Flat affine edges carry the same fields as unlit ones, so both flat steppers reuse the unlit
// one.
void rendRasterSpanBuf_StepLeftAffineFlat(rendSpanEdge* e) { rendRasterSpanBuf_StepLeftAffineUnlit(e); }
void rendRasterSpanBuf_StepRightAffineFlat(rendSpanEdge* e) { rendRasterSpanBuf_StepLeftAffineUnlit(e); }

void rendRasterSpanBuf_StepLeftAffineGouraud(rendSpanEdge* e)
{
    rendSpanEdge_StepXInvZ(e);
    rendSpanEdge_StepTex(e);
    rendSpanEdge_StepLight(e);
}
void rendRasterSpanBuf_StepRightAffineGouraud(rendSpanEdge* e) { rendRasterSpanBuf_StepLeftAffineGouraud(e); }

// A perspective left edge was set up with plane 1/z, u/z and v/z, while its right edge was given
// only x, so the two sides use different steppers.
void rendRasterSpanBuf_StepLeftPerspUnlit(rendSpanEdge* e) { rendSpanEdge_StepPersp(e); }
void rendRasterSpanBuf_StepRightPerspUnlit(rendSpanEdge* e) { rendSpanEdge_StepX(e); }
void rendRasterSpanBuf_StepLeftPerspFlat(rendSpanEdge* e) { rendSpanEdge_StepPersp(e); }
void rendRasterSpanBuf_StepRightPerspFlat(rendSpanEdge* e) { rendSpanEdge_StepX(e); }

void rendRasterSpanBuf_StepLeftPerspGouraud(rendSpanEdge* e)
{
    rendSpanEdge_StepPersp(e);
    rendSpanEdge_StepLight(e);
}
// The right edge of a perspective gouraud cell still carries light, so it steps light after x.
void rendRasterSpanBuf_StepRightPerspGouraud(rendSpanEdge* e)
{
    rendSpanEdge_StepX(e);
    rendSpanEdge_StepLight(e);
}
