// Face pipeline and debugging primitives in 3D (see rendPrim3D.h).
#include "Render/rendPrim3D.h"

#include "Platform/platFpu.h"
#include "Render/rendCamera.h"
#include "Render/rendCanvas.h"
#include "Render/rendClip.h"
#include "Render/rendFace.h"
#include "Render/rendMatrix.h"
#include "Render/rendPrim2D.h"

namespace {

// How colour is gathered for per-vertex lit faces.
enum rendPrim3D_ColorForm {
    RENDPRIM3D_INTENSITY,      // one intensity per corner
    RENDPRIM3D_RGB_PER_VERTEX, // red, green, blue indexed by vertex (models)
    RENDPRIM3D_RGB_PER_CORNER, // red, green, blue given per corner (world surfaces)
};

// The modes the pipeline handles; anything else leaves the out polygon alone.
bool rendPrim3D_ModesHandled(int g, int l)
{
    // Accepts geometry 0 to 4. Lighting is only checked for geometry 3 and 4, where it must be 0
    // to 3: geometry 2 with lighting 7 passes, geometry 3 with lighting 7 does not.
    if (g < 0 || g > 4)
        return false;
    if ((g == 3 || g == 4) && (l < 0 || l > 3))
        return false;
    return true;
}

// Only lighting 3 on geometry 3 or 4 carries per-corner light through gather and clip; every other
// combination copies positions and texture only.
bool rendPrim3D_IsPerVertexLit(int g, int l)
{
    return (g == 3 || g == 4) && l == 3;
}

// With no current camera the perspective clippers are chosen.
bool rendPrim3D_IsPerspective()
{
    return !rendCamera_pCurrent || rendCamera_pCurrent->projectionType == RENDCAMERA_PERSPECTIVE;
}

// Copies corner i's attributes by the face's modes. vertIdx / texIdx are the
// index lists to follow, n their length (at most RENDCLIP_MAX_CORNERS).
void rendPrim3D_Gather(int g, int l, rendPrim3D_ColorForm form, const rendPolygon* in, const int* vertIdx,
                       const int* texIdx, unsigned int n, const rendVector2* texOffset, rendPolygon* out)
{
    // A null texture offset shifts nothing. Otherwise the offset is added to every gathered
    // texture coordinate: (10, 4) plus offset (0.5, 0) gives (10.5, 4).
    const float du = texOffset ? texOffset->x : 0.0f, dv = texOffset ? texOffset->y : 0.0f;
    for (unsigned int i = 0; i < n; i++) {
        // Output corner i takes the position of vertex vertIdx[i], so one vertex can serve several
        // corners; texture follows texIdx[i] separately.
        const int idx = vertIdx[i];
        out->aVertices[i] = in->aVertices[idx];
        if (g == 4) {
            const rendVector2& t = in->aTexVertices[texIdx[i]];
            out->aTexVertices[i].x = t.x + du;
            out->aTexVertices[i].y = t.y + dv;
        }
        if (!rendPrim3D_IsPerVertexLit(g, l))
            continue;
        switch (form) {
        case RENDPRIM3D_INTENSITY: {
            // The extra is indexed by corner and the base intensity by vertex. The sum is clamped,
            // so 0.8 plus 0.5 stores 1.0 and -0.2 stores 0.
            const float extra = in->aCornerIntensities ? in->aCornerIntensities[i] : 0.0f;
            out->aIntensities[i] = platFpu_Clamp(in->aIntensities[idx] + extra, 0.0f, 1.0f);
            break;
        }
        case RENDPRIM3D_RGB_PER_VERTEX:
            out->aRed[i] = platFpu_Clamp(in->aRed[idx] + in->aIntensities[idx], 0.0f, 1.0f);
            out->aGreen[i] = platFpu_Clamp(in->aGreen[idx] + in->aIntensities[idx], 0.0f, 1.0f);
            out->aBlue[i] = platFpu_Clamp(in->aBlue[idx] + in->aIntensities[idx], 0.0f, 1.0f);
            break;
        case RENDPRIM3D_RGB_PER_CORNER:
            // Here colour is taken per corner i, while the added intensity is still taken per
            // vertex idx.
            out->aRed[i] = platFpu_Clamp(in->aRed[i] + in->aIntensities[idx], 0.0f, 1.0f);
            out->aGreen[i] = platFpu_Clamp(in->aGreen[i] + in->aIntensities[idx], 0.0f, 1.0f);
            out->aBlue[i] = platFpu_Clamp(in->aBlue[i] + in->aIntensities[idx], 0.0f, 1.0f);
            break;
        }
    }
}

// The clipper of the mode table for the current projection; returns the new count.
int rendPrim3D_RunClipper(const rendFrustum* frustum, int g, int l, rendPrim3D_ColorForm form, rendPolygon* p,
                          int n)
{
    // Picks one clipper by geometry, per-vertex light and colour form, choosing the perspective or
    // orthographic variant; the RGB forms use the same clipper under either projection. Each
    // clipper works on p's arrays and returns the new corner count.
    const bool persp = rendPrim3D_IsPerspective();
    const bool lit = rendPrim3D_IsPerVertexLit(g, l);
    const bool rgb = lit && form != RENDPRIM3D_INTENSITY;
    rendVector3* pos = p->aVertices;
    switch (g) {
    // Geometry 0 uses the wide clippers, as geometry 3 does when it carries no per-corner light.
    case 0:
        return persp ? rendClip_PolygonWide(frustum, pos, n) : rendClip_PolygonOrthoWide(frustum, pos, n);
    case 1:
    case 2:
        return persp ? rendClip_Polygon(frustum, pos, n) : rendClip_PolygonOrtho(frustum, pos, n);
    case 3:
        if (rgb)
            return rendClip_PolygonRgb(frustum, pos, p->aRed, p->aGreen, p->aBlue, n);
        if (lit)
            return persp ? rendClip_PolygonLit(frustum, pos, p->aIntensities, n)
                         : rendClip_PolygonLitOrtho(frustum, pos, p->aIntensities, n);
        return persp ? rendClip_PolygonWide(frustum, pos, n) : rendClip_PolygonOrthoWide(frustum, pos, n);
    case 4:
        if (rgb)
            return rendClip_PolygonTexRgb(frustum, pos, p->aTexVertices, p->aRed, p->aGreen, p->aBlue, n);
        if (lit)
            return persp ? rendClip_PolygonTexLit(frustum, pos, p->aTexVertices, p->aIntensities, n)
                         : rendClip_PolygonTexLitOrtho(frustum, pos, p->aTexVertices, p->aIntensities, n);
        return persp ? rendClip_PolygonTex(frustum, pos, p->aTexVertices, n)
                     : rendClip_PolygonTexOrtho(frustum, pos, p->aTexVertices, n);
    default:
        return n;
    }
}

// Gathers by the face's own index lists and, when a frustum is given, clips.
void rendPrim3D_GatherAndClip(const rendFrustum* frustum, int g, int l, rendPrim3D_ColorForm form,
                              const rendPolygon* in, rendPolygon* out, const rendVector2* texOffset)
{
    // Unhandled modes return without touching out, so its count stays whatever the caller left
    // there.
    if (!rendPrim3D_ModesHandled(g, l))
        return;
    // The out arrays hold 32 corners; a longer polygon cannot be gathered.
    if (in->numVertices > RENDCLIP_MAX_CORNERS) {
        out->numVertices = 0;
        return;
    }
    rendPrim3D_Gather(g, l, form, in, in->aVertIdx, in->aTexIdx, in->numVertices, texOffset, out);
    // Without a frustum the gathered corners are kept as they are; this is what separates the Copy
    // functions from the Clip ones.
    if (!frustum) {
        out->numVertices = in->numVertices;
        return;
    }
    const int n = rendPrim3D_RunClipper(frustum, g, l, form, out, static_cast<int>(in->numVertices));
    // A clipper result of zero or below becomes a count of 0.
    out->numVertices = n > 0 ? static_cast<unsigned int>(n) : 0u;
}

// Camera-space point projected by the current camera; false when it lies
// outside the current frustum.
bool rendPrim3D_ProjectToScreen(const rendVector3* world, rendVector3* screen)
{
    // The given point goes through the view matrix before the frustum test; rendCamera_pCurrent
    // must be set.
    const rendCamera* camera = rendCamera_pCurrent;
    rendVector3 cam;
    rendMatrix_TransformPoint(&cam, world, &camera->viewMatrix);
    if (!rendClip_PointInFrustum(camera->frustum, &cam))
        return false;
    camera->projectPoint(screen, &cam);
    return true;
}

// A null out is allowed, so callers can ask only whether a point is visible. x and y are truncated
// to whole pixels, while depth keeps its fraction.
void rendPrim3D_StoreScreenPoint(rendScreenPoint* out, const rendVector3* screen)
{
    if (!out)
        return;
    out->x = platFpu_Truncate(screen->x);
    out->y = platFpu_Truncate(screen->y);
    out->depth = screen->z;
}

} // namespace

// The texture mode is ignored. The out polygon must supply the position, texture, intensity and
// colour arrays its modes use, each with room for RENDCLIP_MAX_CORNERS entries.
void rendPrim3D_ClipFace(const rendFrustum* frustum, int geometryMode, int lightingMode, int /*textureMode*/,
                         const rendPolygon* in, rendPolygon* out, const rendVector2* texOffset)
{
    rendPrim3D_GatherAndClip(frustum, geometryMode, lightingMode, RENDPRIM3D_INTENSITY, in, out, texOffset);
}

// Works as ClipFace does, but colour comes from the input's red, green and blue, indexed by
// vertex.
void rendPrim3D_ClipFaceRgb(const rendFrustum* frustum, int geometryMode, int lightingMode, int /*textureMode*/,
                            const rendPolygon* in, rendPolygon* out, const rendVector2* texOffset)
{
    rendPrim3D_GatherAndClip(frustum, geometryMode, lightingMode, RENDPRIM3D_RGB_PER_VERTEX, in, out, texOffset);
}

// Works as ClipFace does, but red, green and blue are read per corner while intensity stays per
// vertex.
void rendPrim3D_ClipFaceRgbCorners(const rendFrustum* frustum, int geometryMode, int lightingMode, int /*textureMode*/,
                                   const rendPolygon* in, rendPolygon* out, const rendVector2* texOffset)
{
    rendPrim3D_GatherAndClip(frustum, geometryMode, lightingMode, RENDPRIM3D_RGB_PER_CORNER, in, out, texOffset);
}

// Gathers and offsets as ClipFace does but never clips, so for handled modes the out count equals
// the input count.
void rendPrim3D_CopyFace(int geometryMode, int lightingMode, int /*textureMode*/, const rendPolygon* in,
                         rendPolygon* out, const rendVector2* texOffset)
{
    rendPrim3D_GatherAndClip(nullptr, geometryMode, lightingMode, RENDPRIM3D_INTENSITY, in, out, texOffset);
}

void rendPrim3D_CopyFaceRgb(int geometryMode, int lightingMode, int /*textureMode*/, const rendPolygon* in,
                            rendPolygon* out, const rendVector2* texOffset)
{
    rendPrim3D_GatherAndClip(nullptr, geometryMode, lightingMode, RENDPRIM3D_RGB_PER_VERTEX, in, out, texOffset);
}

// Gathers by the face's index lists instead of the polygon's, reading positions, texture and
// intensities from source, with no texture offset and no clipping. The signed face count is
// checked for negatives as well as against the corner limit.
void rendPrim3D_GatherFace(const rendFace* face, int geometryMode, int lightingMode, int /*textureMode*/,
                           const rendPolygon* source, rendPolygon* out)
{
    if (!rendPrim3D_ModesHandled(geometryMode, lightingMode))
        return;
    if (face->numVertices < 0 || face->numVertices > RENDCLIP_MAX_CORNERS) {
        out->numVertices = 0;
        return;
    }
    const unsigned int n = static_cast<unsigned int>(face->numVertices);
    rendPrim3D_Gather(geometryMode, lightingMode, RENDPRIM3D_INTENSITY, source, face->aVertIdx, face->aTexIdx, n,
                      nullptr, out);
    out->numVertices = n;
}

// Clips an already gathered polygon in place; the count check keeps a longer polygon from reaching
// the clippers.
void rendPrim3D_ClipPolygon(const rendFrustum* frustum, int geometryMode, int lightingMode, int /*textureMode*/,
                            rendPolygon* polygon)
{
    if (!rendPrim3D_ModesHandled(geometryMode, lightingMode))
        return;
    if (polygon->numVertices > RENDCLIP_MAX_CORNERS) {
        polygon->numVertices = 0;
        return;
    }
    const int n = rendPrim3D_RunClipper(frustum, geometryMode, lightingMode, RENDPRIM3D_INTENSITY, polygon,
                                        static_cast<int>(polygon->numVertices));
    polygon->numVertices = n > 0 ? static_cast<unsigned int>(n) : 0u;
}

// Returns 1, and fills out if it is given, only when the point lies in the frustum.
int rendPrim3D_ProjectPoint(const rendVector3* world, rendScreenPoint* out)
{
    rendVector3 screen;
    if (!rendPrim3D_ProjectToScreen(world, &screen))
        return 0;
    rendPrim3D_StoreScreenPoint(out, &screen);
    return 1;
}

// Returns 1 for any point inside the frustum, drawn or not: a missing canvas, buffer or pixels, or
// a rounded position off the buffer, still counts as visible.
int rendPrim3D_DrawPoint(const rendVector3* world, rendScreenPoint* out, uint32_t color)
{
    rendVector3 screen;
    if (!rendPrim3D_ProjectToScreen(world, &screen))
        return 0;
    rendScreenPoint p;
    rendPrim3D_StoreScreenPoint(&p, &screen);
    if (out)
        *out = p;
    const tVBuffer* buffer = rendCamera_pCurrent->canvas ? rendCamera_pCurrent->canvas->colorBuffer : nullptr;
    if (!buffer || !buffer->pixels)
        return 1;
    const stdVBufferFormat& f = buffer->format;
    // Rounding at the frustum's edge can land half a pixel outside the buffer.
    if (p.x < 0 || p.y < 0 || p.x >= f.width || p.y >= f.height)
        return 1;
    // 8-bit buffers are addressed by byte pitch, the others as 16-bit pixels by pitchInPixels;
    // only the low bits of color are stored.
    if (f.colorFormat.bpp == 8)
        buffer->pixels[p.y * f.pitch + p.x] = static_cast<uint8_t>(color);
    else
        reinterpret_cast<uint16_t*>(buffer->pixels)[p.y * f.pitchInPixels + p.x] = static_cast<uint16_t>(color);
    return 1;
}

// Clips in camera space before projecting, so the 2D line needs no clipping of its own. clippedA
// and clippedB are handed to rendClip_Line3D, and outA and outB may be null.
int rendPrim3D_DrawLine(const rendVector3* worldA, const rendVector3* worldB, rendScreenPoint* outA,
                        rendScreenPoint* outB, int* clippedA, int* clippedB, uint32_t color, uint32_t pattern)
{
    const rendCamera* camera = rendCamera_pCurrent;
    rendVector3 a, b;
    rendMatrix_TransformPoint(&a, worldA, &camera->viewMatrix);
    rendMatrix_TransformPoint(&b, worldB, &camera->viewMatrix);
    if (!rendClip_Line3D(camera->frustum, &a, &b, clippedA, clippedB))
        return 0;
    rendVector3 screenA, screenB;
    camera->projectPoint(&screenA, &a);
    camera->projectPoint(&screenB, &b);
    rendPrim3D_StoreScreenPoint(outA, &screenA);
    rendPrim3D_StoreScreenPoint(outB, &screenB);
    rendPrim2D_DrawLineNoClip(camera->canvas, platFpu_Truncate(screenA.x), platFpu_Truncate(screenA.y),
                              platFpu_Truncate(screenB.x), platFpu_Truncate(screenB.y), color, pattern);
    return 1;
}

// Only the centre must lie in front of the camera (positive camera y). The circle is not clipped
// in 3D; the 2D circle clips each of its segments to the canvas.
void rendPrim3D_DrawCircle(const rendVector3* worldCentre, float worldRadius, float step, uint32_t color,
                           uint32_t pattern)
{
    const rendCamera* camera = rendCamera_pCurrent;
    rendVector3 centre;
    rendMatrix_TransformPoint(&centre, worldCentre, &camera->viewMatrix);
    if (!(centre.y > 0.0f))
        return;
    rendVector3 edge = centre;
    edge.x += worldRadius;
    rendVector3 screenCentre, screenEdge;
    camera->projectPoint(&screenCentre, &centre);
    camera->projectPoint(&screenEdge, &edge);
    // The screen radius is how far the centre moves on screen when pushed worldRadius along camera
    // x, so it follows the projection's scale at that depth. A projection scaling x by 2 there
    // turns a radius of 3 into 6.
    const float radius = screenEdge.x - screenCentre.x;
    rendPrim2D_DrawCircle(camera->canvas, platFpu_Truncate(screenCentre.x + 0.5f),
                          platFpu_Truncate(screenCentre.y + 0.5f), radius, step, color, pattern);
}
