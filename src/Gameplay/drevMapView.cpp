/*
 * Draws a wireframe map of the world around the view thing. drevMap_Walk goes out from the view
 * thing's sector up to DREVMAPVIEW_MAX_DEPTH and calls DrawSector for each sector. DrawSector
 * draws the outline edges of every surface facing the eye as 2D lines, coloured by depth band, and
 * a circle for each thing. drevMapView_Draw fills the file globals (camera, placement, view
 * matrix, eye) that these callbacks read, so they are valid only inside a Draw call. Visit stamps
 * let each surface and each vertex be transformed at most once per Draw.
 */
#include "Gameplay/drevMapView.h"

#include <cmath>

#include "Engine/drevState.h"
#include "Platform/platFpu.h"
#include "Render/rendCamera.h"
#include "Render/rendClip.h"
#include "Render/rendCore.h"
#include "Render/rendMatrix.h"
#include "Render/rendPrim2D.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"

int drevMapView_bStarted;
drevMapViewConfig drevMapView_config;

namespace {

constexpr float kCircleStep = 20.0f;

rendCamera* gCamera;
drevWorldRec* gWorld;
drevThingRec* gFocus;
const rendMatrix34* gPlacement;
rendMatrix34 gView;
rendVector3 gEye;

// Only the low byte of a config colour is passed on.
uint32_t Color(uint32_t color) { return color & 0xFFu; }

// Two surfaces count as one plane when the dot product of their normals exceeds
// DREVMAPVIEW_COPLANAR.
bool Coplanar(const drevSurfaceRec* a, const drevSurfaceRec* b)
{
    return rendVector_Dot3(&a->face.normal, &b->face.normal) > DREVMAPVIEW_COPLANAR;
}

// An edge shared with a surface in practically the same plane is no outline.
bool KeepsEdge(const drevSurfaceRec* surface, int a, int b)
{
    // Among the sector's own solid surfaces, the first one sharing the edge in reverse decides.
    // Failing that, the surfaces beyond each adjoin can only hide the edge, and only when
    // coplanar. An edge matched nowhere is drawn.
    const drevSectorRec* sector = surface->sector;
    for (int s = 0; s < sector->numSurfaces; s++) {
        const drevSurfaceRec* other = &sector->firstSurface[s];
        if (other != surface && !other->adjoin && drevMap_HasReversedEdge(other, a, b))
            return !Coplanar(surface, other);
    }
    for (const drevAdjoinRec* adj = sector->firstAdjoin; adj; adj = adj->next) {
        const drevSectorRec* beyond = adj->sector;
        if (!beyond)
            continue;
        for (int s = 0; s < beyond->numSurfaces; s++) {
            const drevSurfaceRec* other = &beyond->firstSurface[s];
            if (drevMap_HasReversedEdge(other, a, b) && Coplanar(surface, other))
                return false;
        }
    }
    return true;
}

// Vertices shared by several surfaces are transformed into view space only once per Draw.
void TransformVertices(drevSurfaceRec* surface)
{
    if (surface->visitStamp == drevMain_visitStamp)
        return;
    surface->visitStamp = drevMain_visitStamp;
    for (int i = 0; i < surface->face.numVertices; i++) {
        const int v = surface->face.aVertIdx[i];
        if (gWorld->aVertexVisitStamps[v] == drevMain_visitStamp)
            continue;
        gWorld->aVertexVisitStamps[v] = drevMain_visitStamp;
        rendMatrix_TransformPoint(&gWorld->aTransformedVertices[v], &gWorld->aVertices[v], &gView);
    }
}

// The edge is clipped to the frustum in view space, then projected. Its band comes from the
// absolute projected z. A depth past every limit (band -1) takes the last band's colour and is
// dotted. With no bands nothing is drawn.
bool DrawEdge(int a, int b)
{
    rendVector3 start = gWorld->aTransformedVertices[a];
    rendVector3 end = gWorld->aTransformedVertices[b];
    int moved0 = 0, moved1 = 0;
    if (!rendClip_Line3D(gCamera->frustum, &start, &end, &moved0, &moved1))
        return false;
    rendVector3 s0, s1;
    gCamera->projectPoint(&s0, &start);
    gCamera->projectPoint(&s1, &end);
    const drevMapViewConfig& cfg = drevMapView_config;
    if (cfg.numBands == 0)
        return false;
    const int band = drevMap_FindBand(cfg.numBands, cfg.aBandLimits, std::fabs(s0.z));
    const uint32_t color = Color(cfg.aBandColors[band < 0 ? cfg.numBands - 1 : (uint32_t)band]);
    const uint32_t pattern = band < 0 ? DREVMAP_DOTTED : RENDPRIM2D_SOLID;
    return drevMap_draw.drawLine(gCamera->canvas, platFpu_Truncate(s0.x), platFpu_Truncate(s0.y),
                                 platFpu_Truncate(s1.x), platFpu_Truncate(s1.y), color, pattern) != 0;
}

uint32_t ThingColor(const drevThingRec* thing)
{
    const drevMapViewConfig& cfg = drevMapView_config;
    switch (thing->type) {
    case DREVTHING_PLAYER:
        return drevMap_InTeamGame() ? drevMap_TeamColor(thing, cfg.aTeamColors, cfg.playerColor) : cfg.playerColor;
    case DREVTHING_ACTOR:
        return cfg.actorColor;
    case DREVTHING_ITEM:
        return cfg.itemColor;
    case DREVTHING_WEAPON:
        return cfg.weaponColor;
    default:
        return cfg.otherColor;
    }
}

// The circle's centre goes through the placement here; the primitive applies
// the camera's view matrix, which together make the view transform.
void DrawThingCircle(const drevThingRec* thing, uint32_t color)
{
    rendVector3 p;
    rendMatrix_TransformPoint(&p, &thing->position, gPlacement);
    drevMap_draw.drawCircle3D(&p, 2.0f * thing->moveSize, kCircleStep, Color(color), RENDPRIM2D_SOLID);
}

void DrawThing(const drevThingRec* thing) { DrawThingCircle(thing, ThingColor(thing)); }

// A surface is skipped unless the eye lies on the front side of its plane, measured from its first
// vertex. Edges wrap around, so the last vertex joins the first through (i + 1) % n. The things
// are drawn even when no edge is. The result tells drevMap_Walk whether any edge was drawn.
bool DrawSector(drevSectorRec* sector)
{
    bool bShown = false;
    for (int s = 0; s < sector->numSurfaces; s++) {
        drevSurfaceRec* surface = &sector->firstSurface[s];
        if (surface->face.geometryMode == 0 || surface->face.numVertices <= 0)
            continue;
        rendVector3 toEye;
        rendVector_Sub3(&toEye, &gEye, &gWorld->aVertices[surface->face.aVertIdx[0]]);
        if (!(rendVector_Dot3(&toEye, &surface->face.normal) > 0.0f))
            continue;
        TransformVertices(surface);
        const int n = surface->face.numVertices;
        for (int i = 0; i < n; i++) {
            const int a = surface->face.aVertIdx[i], b = surface->face.aVertIdx[(i + 1) % n];
            if (KeepsEdge(surface, a, b) && DrawEdge(a, b))
                bShown = true;
        }
    }
    drevMap_DrawThings(gWorld, sector, DrawThing);
    return bShown;
}

} // namespace

// Returns 0 and keeps the old config when already started.
int drevMapView_Startup(const drevMapViewConfig* config)
{
    if (drevMapView_bStarted)
        return 0;
    drevMapView_config = *config;
    drevMapView_bStarted = 1;
    return 1;
}

void drevMapView_Shutdown() { drevMapView_bStarted = 0; }

void drevMapView_Draw(rendCamera* camera, const rendMatrix34* placement)
{
    if (!camera || !placement)
        return;
    // A fresh stamp comes before any transform, so stamps left from an earlier Draw cannot skip
    // vertices.
    drevMain_NextVisitStamp();
    rendCore_SetMaxGeometryMode(2);
    rendCore_SetMaxLightingMode(1);
    gCamera = camera;
    gPlacement = placement;
    if (rendCamera_pCurrent != camera)
        rendCamera_SetCurrent(camera);
    // The eye is the translation of the inverted combined transform, so it is in the same space as
    // the world vertices used in the back-face test.
    rendMatrix_Multiply(&gView, &camera->viewMatrix, placement);
    rendMatrix34 inverse;
    rendMatrix_InvertOrtho(&inverse, &gView);
    gEye = inverse.pos;
    gWorld = drevMain_pCurrentWorld;
    // Nothing is drawn without a view thing in a sector. At the end the view thing's circle is
    // drawn again with its team colour.
    gFocus = gWorld ? gWorld->viewThing : nullptr;
    if (!gFocus || !gFocus->sector)
        return;
    drevMap_Walk(gFocus->sector, 1, DREVMAPVIEW_MAX_DEPTH, DrawSector);
    const drevMapViewConfig& cfg = drevMapView_config;
    const uint32_t color = drevMap_InTeamGame() && gFocus->type == DREVTHING_PLAYER
                               ? drevMap_TeamColor(gFocus, cfg.aTeamColors, cfg.playerColor)
                               : cfg.playerColor;
    DrawThingCircle(gFocus, color);
}
