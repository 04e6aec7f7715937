/*
 * Draws the overlay map: each call to drevOverlayMap_Draw takes the current world's view thing as
 * the focus and builds a rotation from the current camera's y angle. It then walks sectors outward
 * from the focus's sector through drevMap_Walk with DrawSector as the callback. DrawSector draws
 * the edges of floor and water-top surfaces, coloured by height band against the focus, then the
 * sector's things, and it stops the walk when none of its edges showed and its centre lies off the
 * canvas. The file-scope state (gConfig, gCanvas, gCx/gCy, gWorld, gFocus, gRotate) is set by Open
 * and Draw and read by every helper, so the helpers only make sense inside a Draw call once gFocus
 * is set.
 */
#include "Gameplay/drevOverlayMap.h"

#include <cmath>
#include <cstdint>

#include "Engine/drevCamera.h"
#include "Engine/drevState.h"
#include "Gameplay/drevPlayer.h"
#include "Net/drevMulti.h"
#include "Platform/platFpu.h"
#include "Render/rendCanvas.h"
#include "Render/rendCore.h"
#include "Render/rendMatrix.h"
#include "Render/rendPrim2D.h"
#include "Render/rendPrim3D.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"

// The default hooks are the renderer's primitives. drawCircle3D is not called anywhere in this
// file.
drevMapDrawHooks drevMap_draw = {rendPrim2D_DrawLine, rendPrim2D_DrawCircle, rendPrim3D_DrawCircle};

namespace {

// The default team lookup gives -1 for a null thing, a thing that is not a player, or a player
// without a record. It does not range-check the team; drevMap_TeamColor does that.
int OwnGetThingTeam(const drevThingRec* thing)
{
    if (!thing || thing->type != DREVTHING_PLAYER || !thing->actor.player)
        return -1;
    return thing->actor.player->team;
}

} // namespace

// Forwards through the slot, so a replaced getThingTeam also reaches drevMap_TeamColor and every
// other caller.
int drevMap_GetThingTeam(const drevThingRec* thing) { return drevOverlayMap_calls.getThingTeam(thing); }

constexpr drevOverlayMapCalls drevOverlayMap_defaultCalls = {
    .getThingTeam = OwnGetThingTeam,
};
// Starts as a copy of the defaults; assigning drevOverlayMap_defaultCalls back restores them.
drevOverlayMapCalls drevOverlayMap_calls = drevOverlayMap_defaultCalls;

// Set by Open and cleared by Close; its only use here is to stop a second Open from replacing the
// config.
int drevOverlayMap_bOpen;
// Draw and both zoom calls do nothing while this is 0. Open and Close both reset it, so the map
// starts hidden until Toggle.
int drevOverlayMap_bVisible;
// Pixels per world unit. ZoomIn and ZoomOut keep it within [kMinScale, kMaxScale], and neither
// Open nor Close resets it.
float drevOverlayMap_scale = 100.0f;

namespace {

constexpr float kMinScale = 10.0f;
constexpr float kMaxScale = 300.0f;
// Passed as the step argument of every circle this map draws.
constexpr float kCircleStep = 20.0f;

// A copy taken at Open. Its band arrays are only pointed to, so they must stay valid while the map
// can draw.
drevOverlayMapConfig gConfig;
rendCanvas* gCanvas;
// The canvas centre, floored; the focus always maps to this pixel.
int gCx, gCy;
drevWorldRec* gWorld;
drevThingRec* gFocus;
// Rebuilt by every Draw from the negated camera y angle. MapPoint applies it only when bRotate is
// set, and the focus marker applies it only when bRotate is clear.
rendMatrix34 gRotate;

// Map points far off the canvas stay far off without overflowing an int,
// also once the canvas centre is added.
constexpr float kPixelLimit = 1.0e9f;
// Floors after clamping to ±1e9, so 2.7 gives 2 and -2.3 gives -3. TruncToPixel below would give
// -2 for -2.3.
int ToPixel(float v) { return platFpu_FloorHeld(platFpu_Clamp(v, -kPixelLimit, kPixelLimit)); }
// An offset from the centre truncated, as the focus marker is drawn.
int TruncToPixel(float v) { return platFpu_TruncateHeld(platFpu_Clamp(v, -kPixelLimit, kPixelLimit)); }

// Takes the offset from the focus and rotates it when bRotate is set. It then scales and adds the
// x offset, but subtracts y, because canvas y grows downward; z never moves the point. For
// example, an offset (0.5, 0.2), scale 100 and centre (320, 240) give pixel (370, 220).
void MapPoint(const rendVector3* p, int* x, int* y)
{
    rendVector3 d;
    rendVector_Sub3(&d, p, &gFocus->position);
    if (gConfig.bRotate)
        rendMatrix_RotateVectorInPlace(&d, &gRotate);
    *x = gCx + ToPixel(d.x * drevOverlayMap_scale);
    *y = gCy - ToPixel(d.y * drevOverlayMap_scale);
}

float ZoomStep()
{
    // The step grows linearly with the distance above the minimum, from 0 at scale 10 to 20 at
    // scale 300. At scale 100 it is 90 / 290 * 20 ≈ 6.2. Below scale 24.5 it falls under 1 and is
    // raised to 1.
    const float step = (drevOverlayMap_scale - kMinScale) * (1.0f / 290.0f) * 20.0f;
    return step < 1.0f ? 1.0f : step;
}

// The surface other than skip of the sector, without an adjoin, that has the edge reversed.
const drevSurfaceRec* FindReversed(const drevSectorRec* sector, const drevSurfaceRec* skip, int a, int b)
{
    // Only surfaces without an adjoin count, and the first match in surface order wins.
    for (int s = 0; s < sector->numSurfaces; s++) {
        const drevSurfaceRec* other = &sector->firstSurface[s];
        if (other != skip && !other->adjoin && drevMap_HasReversedEdge(other, a, b))
            return other;
    }
    return nullptr;
}

enum EdgeClass { EDGE_NONE = 0, EDGE_WALL = 1, EDGE_OPEN = 2 };

// An edge shared, reversed, with a solid floor of the same sector lies inside the floor and is not
// drawn, while one shared with a solid non-floor surface is a wall. Failing that, a reversed floor
// edge in any adjoined sector means the floor carries on there, so the edge is not drawn either.
// Any edge left is open.
EdgeClass ClassifyEdge(const drevSurfaceRec* surface, int a, int b)
{
    const drevSectorRec* sector = surface->sector;
    if (const drevSurfaceRec* other = FindReversed(sector, surface, a, b))
        return (other->flags & DREVSURFACE_FLOOR) ? EDGE_NONE : EDGE_WALL;
    for (const drevAdjoinRec* adj = sector->firstAdjoin; adj; adj = adj->next) {
        const drevSectorRec* beyond = adj->sector;
        // An adjoin without a sector is passed over.
        if (!beyond)
            continue;
        for (int s = 0; s < beyond->numSurfaces; s++) {
            const drevSurfaceRec* other = &beyond->firstSurface[s];
            if ((other->flags & DREVSURFACE_FLOOR) && drevMap_HasReversedEdge(other, a, b))
                return EDGE_NONE;
        }
    }
    return EDGE_OPEN;
}

// Floors always take part. So does a surface whose adjoin leads into an underwater sector from a
// sector that is not underwater.
bool TakesPart(const drevSurfaceRec* surface)
{
    if (surface->flags & DREVSURFACE_FLOOR)
        return true;
    // A water surface seen from above.
    return surface->adjoin && surface->adjoin->sector && (surface->adjoin->sector->flags & DREVSECTOR_UNDERWATER) &&
           !(surface->sector->flags & DREVSECTOR_UNDERWATER);
}

// Draws one edge; whether a line showed.
bool DrawEdge(const drevSurfaceRec* surface, int a, int b)
{
    // The band comes from vertex a's height against the focus alone. A wall past every band limit
    // is drawn dotted in the last colour. An open edge past every limit is not drawn, and
    // otherwise takes the colour three bands further on, capped at the last. With 6 bands, band 1
    // gives a wall colour 1 and an open colour 4, and band 4 gives an open colour 5.
    const EdgeClass cls = ClassifyEdge(surface, a, b);
    if (cls == EDGE_NONE)
        return false;
    const rendVector3* pa = &gWorld->aVertices[a];
    const rendVector3* pb = &gWorld->aVertices[b];
    // With zero bands, last is -1 and nothing is drawn, which also keeps the colour array from
    // being indexed.
    const int last = (int)gConfig.numBands - 1;
    if (last < 0)
        return false;
    const int band = drevMap_FindBand(gConfig.numBands, gConfig.aBandLimits, std::fabs(pa->z - gFocus->position.z));
    uint32_t color, pattern = RENDPRIM2D_SOLID;
    if (cls == EDGE_WALL) {
        color = gConfig.aBandColors[band < 0 ? last : band];
        if (band < 0)
            pattern = DREVMAP_DOTTED;
    } else {
        if (band < 0)
            return false;
        color = gConfig.aBandColors[band + 3 > last ? last : band + 3];
    }
    int x0, y0, x1, y1;
    MapPoint(pa, &x0, &y0);
    MapPoint(pb, &x1, &y1);
    // The line hook's nonzero result is what DrawSector counts as the edge having shown.
    return drevMap_draw.drawLine(gCanvas, x0, y0, x1, y1, color, pattern) != 0;
}

void ThingColors(const drevThingRec* thing, uint32_t* circle, uint32_t* heading)
{
    switch (thing->type) {
    case DREVTHING_PLAYER:
        // In a team game, the circle and heading of a player share the team colour, and a team out
        // of range falls back to playerColor.
        if (drevMap_InTeamGame()) {
            *circle = *heading = drevMap_TeamColor(thing, gConfig.aTeamColors, gConfig.playerColor);
        } else {
            *circle = gConfig.playerColor;
            *heading = gConfig.playerHeadingColor;
        }
        return;
    case DREVTHING_ACTOR:
        *circle = gConfig.actorColor;
        *heading = gConfig.actorHeadingColor;
        return;
    case DREVTHING_ITEM:
        *circle = *heading = gConfig.itemColor;
        return;
    case DREVTHING_WEAPON:
        *circle = *heading = gConfig.weaponColor;
        return;
    default:
        *circle = *heading = gConfig.otherColor;
        return;
    }
}

void DrawThing(const drevThingRec* thing)
{
    uint32_t circle, heading;
    ThingColors(thing, &circle, &heading);
    int x, y;
    MapPoint(&thing->position, &x, &y);
    // The radius is the thing's moveSize in pixels: moveSize 0.1 at scale 100 gives 10.
    drevMap_draw.drawCircle(gCanvas, x, y, thing->moveSize * drevOverlayMap_scale, kCircleStep, circle,
                            RENDPRIM2D_SOLID);
    if (thing->type != DREVTHING_ACTOR && thing->type != DREVTHING_PLAYER)
        return;
    // The heading line runs from the circle's centre to a point two move sizes along the look
    // vector, mapped the same way as the thing.
    const float reach = 2.0f * thing->moveSize;
    const rendVector3 tip = {thing->position.x + thing->orient.look.x * reach,
                             thing->position.y + thing->orient.look.y * reach,
                             thing->position.z + thing->orient.look.z * reach};
    int hx, hy;
    MapPoint(&tip, &hx, &hy);
    drevMap_draw.drawLine(gCanvas, x, y, hx, hy, heading, RENDPRIM2D_SOLID);
}

bool CentreShows(const drevSectorRec* sector)
{
    int x, y;
    MapPoint(&sector->center, &x, &y);
    // The sector radius in pixels widens the clip rectangle that the projected centre is tested
    // against.
    const float r = sector->radius * drevOverlayMap_scale;
    const float fx = (float)x, fy = (float)y;
    return (fx >= (float)gCanvas->clipX0 - r && fx <= (float)gCanvas->clipX1 + r) ||
           (fy >= (float)gCanvas->clipY0 - r && fy <= (float)gCanvas->clipY1 + r);
}

// Whether the walk goes on beyond the sector.
bool DrawSector(drevSectorRec* sector)
{
    // numEdges counts only the edges of surfaces that take part, and each edge runs from vertex i
    // to the next, with the last wrapping to the first. If none showed, the centre test decides. A
    // sector with no such edges always lets the walk go on.
    bool bShown = false;
    int numEdges = 0;
    for (int s = 0; s < sector->numSurfaces; s++) {
        const drevSurfaceRec* surface = &sector->firstSurface[s];
        if (!TakesPart(surface))
            continue;
        const int n = surface->face.numVertices;
        for (int i = 0; i < n; i++, numEdges++) {
            if (DrawEdge(surface, surface->face.aVertIdx[i], surface->face.aVertIdx[(i + 1) % n]))
                bShown = true;
        }
    }
    if (!bShown && numEdges > 0)
        bShown = CentreShows(sector);
    // The things are drawn whatever the sector returns.
    drevMap_DrawThings(gWorld, sector, DrawThing);
    return bShown || numEdges == 0;
}

// Drawn after the walk, at the canvas centre. drevMap_ShowsThing leaves out the world's control
// thing, so when the focus is that thing, this marker is its only drawing.
void DrawFocusMarker()
{
    uint32_t circle = gConfig.playerColor, heading = gConfig.playerHeadingColor;
    if (drevMap_InTeamGame() && gFocus->type == DREVTHING_PLAYER)
        circle = heading = drevMap_TeamColor(gFocus, gConfig.aTeamColors, gConfig.playerColor);
    const float r = gFocus->moveSize * drevOverlayMap_scale;
    drevMap_draw.drawCircle(gCanvas, gCx, gCy, r, kCircleStep, circle, RENDPRIM2D_SOLID);
    // With bRotate set the map turns with the camera, so the heading always points straight up, 2r
    // pixels long.
    if (gConfig.bRotate) {
        drevMap_draw.drawLine(gCanvas, gCx, gCy, gCx, gCy - TruncToPixel(2.0f * r), heading, RENDPRIM2D_SOLID);
        return;
    }
    // Otherwise the up vector is turned by gRotate. 0.5 is added before truncating toward zero, so
    // 3.7 becomes 4 and -3.7 becomes -3.
    rendVector3 v = {0.0f, -2.0f * r, 0.0f};
    rendMatrix_RotateVectorInPlace(&v, &gRotate);
    drevMap_draw.drawLine(gCanvas, gCx, gCy, gCx + TruncToPixel(v.x + 0.5f), gCy + TruncToPixel(v.y + 0.5f), heading,
                          RENDPRIM2D_SOLID);
}

} // namespace

int drevMap_InTeamGame()
{
    // A multiplayer session with bit 0x1 of the multiplayer mode flags, the same bit drevPlayer's
    // SameTeam checks.
    return (drevGameState[DREVGAME_SESSION] & DREVGAME_MULTIPLAYER) && (drevMulti_modeFlags & 0x1);
}

uint32_t drevMap_TeamColor(const drevThingRec* thing, const uint32_t* aTeamColors, uint32_t playerColor)
{
    // A script may set any team number; only the five teams have colours.
    const int team = drevMap_GetThingTeam(thing);
    if (team < 0 || team >= DREVMAP_NUM_TEAMS)
        return playerColor;
    return aTeamColors[team];
}

// Looks for b followed by a among consecutive vertices, including the pair from the last vertex to
// the first. A face with no vertices gives 0.
int drevMap_HasReversedEdge(const drevSurfaceRec* surface, int a, int b)
{
    const int n = surface->face.numVertices;
    for (int i = 0; i < n; i++) {
        if (surface->face.aVertIdx[i] == b && surface->face.aVertIdx[(i + 1) % n] == a)
            return 1;
    }
    return 0;
}

void drevMap_Walk(drevSectorRec* sector, int depth, int maxDepth, bool (*draw)(drevSectorRec* sector))
{
    // The stamp is set before draw, so cycles through adjoins end. Each sector is drawn at most
    // once per stamp, and drevOverlayMap_Draw advances the stamp every frame.
    if (depth >= maxDepth || sector->visitStamp == drevMain_visitStamp)
        return;
    // An unseen sector is not stamped, so another path can reach it again, only to be turned away
    // the same way.
    if (!(sector->flags & DREVSECTOR_SEEN) && !(drevGameState[DREVGAME_MAP] & DREVMAP_ALL_SECTORS))
        return;
    sector->visitStamp = drevMain_visitStamp;
    // A hidden sector skips draw and always passes the walk on. Any other sector passes it on only
    // when draw returns true.
    if (!(sector->flags & DREVMAP_SECTOR_HIDDEN) && !draw(sector))
        return;
    // Depth-first: the recursion gets as deep as the longest chain of new sectors, since Draw
    // passes INT32_MAX as maxDepth.
    for (drevAdjoinRec* adj = sector->firstAdjoin; adj; adj = adj->next) {
        if (adj->sector)
            drevMap_Walk(adj->sector, depth + 1, maxDepth, draw);
    }
}

void drevMap_DrawThings(const drevWorldRec* world, const drevSectorRec* sector, void (*draw)(const drevThingRec*))
{
    const uint32_t mode = drevGameState[DREVGAME_MAP];
    // The mode is read once per sector and the list is skipped when no thing could show.
    if (!(mode & DREVMAP_ANY_THINGS))
        return;
    for (const drevThingRec* thing = sector->firstThing; thing; thing = thing->nextInSector) {
        if (drevMap_ShowsThing(world, thing, mode))
            draw(thing);
    }
}

int drevMap_ShowsThing(const drevWorldRec* world, const drevThingRec* thing, uint32_t mode)
{
    // The controlThing and skip-flagged test comes first, so no mode flag can bring those things
    // back.
    if (thing == world->controlThing || (thing->flags & DREVMAP_THING_SKIP))
        return 0;
    if (mode & DREVMAP_ALL_THINGS)
        return 1;
    // Items and weapons show only when PLAYERS, ACTORS or ALL_THINGS is also set, since ITEMS and
    // WEAPONS lie outside DREVMAP_ANY_THINGS. Players show whenever any of those three bits is
    // set.
    if (!(mode & DREVMAP_ANY_THINGS))
        return 0;
    switch (thing->type) {
    case DREVTHING_PLAYER:
        return 1;
    case DREVTHING_ACTOR:
        return (mode & DREVMAP_ACTORS) != 0;
    case DREVTHING_ITEM:
        return (mode & DREVMAP_ITEMS) != 0;
    case DREVTHING_WEAPON:
        return (mode & DREVMAP_WEAPONS) != 0;
    default:
        return 0;
    }
}

// The limits are tested in order, strictly. With limits {1, 3, 6}, value 2 gives 1, value 6 gives
// -1, and zero bands always give -1.
int drevMap_FindBand(uint32_t numBands, const float* aLimits, float value)
{
    for (uint32_t i = 0; i < numBands; i++) {
        if (aLimits[i] > value)
            return (int)i;
    }
    return -1;
}

int drevOverlayMap_Open(const drevOverlayMapConfig* config)
{
    // A second Open returns 0 and keeps the first config.
    if (drevOverlayMap_bOpen)
        return 0;
    gConfig = *config;
    drevOverlayMap_bVisible = 0;
    drevOverlayMap_bOpen = 1;
    return 1;
}

void drevOverlayMap_Close()
{
    drevOverlayMap_bVisible = 0;
    drevOverlayMap_bOpen = 0;
}

void drevOverlayMap_Toggle() { drevOverlayMap_bVisible = !drevOverlayMap_bVisible; }

// Ignored while hidden. From 100 it steps by about 6.2 to 106.2, and it is clamped at 300.
void drevOverlayMap_ZoomIn()
{
    if (!drevOverlayMap_bVisible)
        return;
    drevOverlayMap_scale += ZoomStep();
    if (drevOverlayMap_scale > kMaxScale)
        drevOverlayMap_scale = kMaxScale;
}

void drevOverlayMap_ZoomOut()
{
    if (!drevOverlayMap_bVisible)
        return;
    // The step is computed from the scale before subtracting, and the result is clamped at 10.
    drevOverlayMap_scale -= ZoomStep();
    if (drevOverlayMap_scale < kMinScale)
        drevOverlayMap_scale = kMinScale;
}

void drevOverlayMap_Draw(rendCanvas* canvas)
{
    // Returns before any rendering state changes when hidden or without a canvas.
    if (!drevOverlayMap_bVisible || !canvas)
        return;
    // A new stamp makes every sector count as unvisited for this frame's walk.
    drevMain_NextVisitStamp();
    // These limits are set even when the map then finds no focus and returns.
    rendCore_SetMaxGeometryMode(2);
    rendCore_SetMaxLightingMode(1);
    gWorld = drevMain_pCurrentWorld;
    gFocus = gWorld ? gWorld->viewThing : nullptr;
    if (!gFocus || !gFocus->sector)
        return;
    gCanvas = canvas;
    gCx = (int)std::floor(canvas->centerX);
    gCy = (int)std::floor(canvas->centerY);
    // Without a current camera the angle is 0.
    const rendVector3 angles = {0.0f, drevCamera_pCurrent ? -drevCamera_pCurrent->angles.y : 0.0f, 0.0f};
    rendMatrix_BuildRotate(&gRotate, &angles);
    // Starts at depth 1; the INT32_MAX limit never stops the walk.
    drevMap_Walk(gFocus->sector, 1, INT32_MAX, DrawSector);
    DrawFocusMarker();
}
