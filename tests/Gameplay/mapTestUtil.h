// What the map tests share: the engine over a generated level, a focus
// thing placed by hand, and a recording canvas that keeps every line and
// circle the maps draw instead of drawing it.
#pragma once
#include "Engine/drevCamera.h"
#include "Gameplay/drevMapView.h"
#include "Gameplay/drevOverlayMap.h"
#include "Net/drevMulti.h"
#include "Render/rendCamera.h"
#include "Render/rendCanvas.h"
#include "Render/rendClip.h"
#include "Render/rendCore.h"
#include "Render/rendMatrix.h"
#include "Render/rendPrim2D.h"
#include "Win95/stdDisplay.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "World/drevThing.h"
#include "World/worldTestUtil.h"
#include "genMapLevel.h"

#include <cmath>
#include <vector>

// Keeps the endpoints as asked for, before clipping, plus whether clipping kept any part of the
// line.
struct MapLine {
    int x0, y0, x1, y1;
    uint32_t color, pattern;
    bool bShown;
};
struct MapCircle {
    float x, y, z; // pixels for the flat circles, camera space for the 3-D ones
    float radius, step;
    uint32_t color, pattern;
};

inline std::vector<MapLine> gMapLines;
inline std::vector<MapCircle> gMapCircles;
inline std::vector<MapCircle> gMapCircles3D;

struct RecordingCanvas {
    // Clips copies of the endpoints, so the recorded coordinates are the originals. It returns
    // whether any part lies on the canvas.
    static int Line(rendCanvas* canvas, int x0, int y0, int x1, int y1, uint32_t color, uint32_t pattern)
    {
        int cx0 = x0, cy0 = y0, cx1 = x1, cy1 = y1;
        const bool bShown = rendClip_Line2D(canvas, &cx0, &cy0, &cx1, &cy1) != 0;
        gMapLines.push_back({x0, y0, x1, y1, color, pattern, bShown});
        return bShown;
    }
    static void Circle(rendCanvas*, int cx, int cy, float radius, float step, uint32_t color, uint32_t pattern)
    {
        gMapCircles.push_back({(float)cx, (float)cy, 0.0f, radius, step, color, pattern});
    }
    static void Circle3D(const rendVector3* c, float radius, float step, uint32_t color, uint32_t pattern)
    {
        rendVector3 p;
        // Uses the current render camera's view matrix, so a render camera must be current, as
        // MakeCamera makes it.
        rendMatrix_TransformPoint(&p, c, &rendCamera_pCurrent->viewMatrix);
        gMapCircles3D.push_back({p.x, p.y, p.z, radius, step, color, pattern});
    }
};

// The team the fake getThingTeam answers for every thing; SetUp resets it to -1.
inline int gMapTeam = -1;

struct MapFixture : EngineFixture {
    drevWorldRec* world = nullptr;
    drevThingRec* focus = nullptr;
    tVBuffer* buffer = nullptr;
    rendCanvas* canvas = nullptr;
    rendCamera* camera = nullptr;
    drevMapDrawHooks savedDraw{};
    decltype(drevOverlayMap_calls.getThingTeam) savedTeam = nullptr;
    drevCameraRec viewCamera{};
    drevCameraRec* savedCamera = nullptr;
    bool bRenderer = false;

    // The engine starts first and the renderer second. Then the draw and team hooks are replaced,
    // a local view camera is made current, and a 640x480 indexed 8-bit buffer backs the canvas.
    void SetUp() override
    {
        EngineFixture::SetUp();
        StartRenderer();
        gMapLines.clear();
        gMapCircles.clear();
        gMapCircles3D.clear();
        savedDraw = drevMap_draw;
        drevMap_draw = {RecordingCanvas::Line, RecordingCanvas::Circle, RecordingCanvas::Circle3D};
        savedTeam = drevOverlayMap_calls.getThingTeam;
        gMapTeam = -1;
        drevOverlayMap_calls.getThingTeam = [](const drevThingRec*) { return gMapTeam; };
        savedCamera = drevCamera_pCurrent;
        drevCamera_pCurrent = &viewCamera;
        stdVBufferFormat format = {};
        format.width = 640;
        format.height = 480;
        format.colorFormat = stdColor_cfIndexed8;
        buffer = stdDisplay_VBufferNew(&format, 0, 0, nullptr);
        ASSERT_NE(buffer, nullptr);
        canvas = rendCanvas_New(0, buffer, nullptr, 0, 0, 0, 0, 6);
        ASSERT_NE(canvas, nullptr);
        drevGameState[DREVGAME_MAP] = 0;
    }
    void StartRenderer()
    {
        ASSERT_EQ(rendCore_Startup(&hooks), 1);
        bRenderer = true;
    }
    // Undoes SetUp in reverse order. It drops the render camera from current before freeing it
    // when it is still current, and resets the overlay scale to 100.
    void TearDown() override
    {
        drevOverlayMap_Close();
        drevMapView_Shutdown();
        drevOverlayMap_scale = 100.0f;
        drevGameState[DREVGAME_MAP] = 0;
        drevGameState[DREVGAME_SESSION] = 0;
        drevMulti_modeFlags = 0;
        drevMap_draw = savedDraw;
        drevOverlayMap_calls.getThingTeam = savedTeam;
        drevCamera_pCurrent = savedCamera;
        if (camera) {
            if (rendCamera_pCurrent == camera)
                rendCamera_pCurrent = nullptr;
            rendCamera_Free(camera);
        }
        rendCanvas_Free(canvas);
        if (buffer)
            stdDisplay_VBufferFree(buffer);
        if (bRenderer)
            rendCore_Shutdown();
        EngineFixture::TearDown();
    }

    // Loads the level with thing slots; every sector seen unless asked not to.
    void Open(const genLevel& level, bool bSeen = true)
    {
        // Allocates 64 thing slots after loading, then sets or clears the seen flag on every
        // sector.
        world = Load(level);
        ASSERT_NE(world, nullptr);
        ASSERT_EQ(drevThing_AllocWorldThings(64), 1);
        for (int i = 0; i < world->numSectors; i++) {
            if (bSeen)
                world->aSectors[i].flags |= DREVSECTOR_SEEN;
            else
                world->aSectors[i].flags &= ~DREVSECTOR_SEEN;
        }
    }
    drevSectorRec* Sector(int i) { return &world->aSectors[i]; }
    // True only for a sector whose stamp equals the current global visit stamp.
    bool Visited(int i) const { return world->aSectors[i].visitStamp == drevMain_visitStamp; }

    drevThingRec* Spawn(int type, rendVector3 pos, int sector, float size = 0.2f)
    {
        // Returns nullptr when no slot can be allocated; otherwise the thing is placed and linked
        // into the sector.
        drevThingRec* thing = drevThing_AllocIndex(type);
        if (!thing)
            return nullptr;
        thing->moveSize = size;
        thing->position = pos;
        thing->orient = rendMatrix_identity34;
        drevThing_LinkToSector(thing, Sector(sector), 1, 1);
        return thing;
    }
    // The local player's thing as the world's focus.
    void Focus(rendVector3 pos, int sector)
    {
        // The same thing becomes both the view thing and the control thing.
        focus = Spawn(DREVTHING_PLAYER, pos, sector, 0.2f);
        ASSERT_NE(focus, nullptr);
        world->viewThing = focus;
        world->controlThing = focus;
    }

    // A camera on the canvas at eye, turned by angles (pitch, yaw, roll).
    void MakeCamera(rendVector3 eye, rendVector3 angles)
    {
        camera = rendCamera_New(90.0f, 0, 1.0f, 1000.0f, 1.0f);
        ASSERT_NE(camera, nullptr);
        rendCamera_SetCanvas(camera, canvas);
        rendCamera_SetCurrent(camera);
        rendMatrix34 eyeMatrix;
        // Builds the eye's world matrix from the angles and position, then inverts it to get the
        // view matrix.
        rendMatrix_BuildRotateTranslate(&eyeMatrix, &angles, &eye);
        rendMatrix_InvertOrtho(&camera->viewMatrix, &eyeMatrix);
    }
    // Where the camera puts a world vertex on the canvas, as the view draws its ends.
    void Project(int vertex, int* x, int* y)
    {
        rendVector3 p, s;
        rendMatrix_TransformPoint(&p, &world->aVertices[vertex], &camera->viewMatrix);
        // Truncates toward zero, so a screen x of -3.7 becomes -3.
        camera->projectPoint(&s, &p);
        *x = (int)std::trunc(s.x);
        *y = (int)std::trunc(s.y);
    }
    // Whether a recorded line runs between the two vertices' screen points.
    bool DrewEdge(int a, int b)
    {
        int ax, ay, bx, by;
        Project(a, &ax, &ay);
        Project(b, &bx, &by);
        for (const MapLine& l : gMapLines) {
            // A line counts in either direction, but its unclipped ends must equal both projected
            // points exactly.
            if ((l.x0 == ax && l.y0 == ay && l.x1 == bx && l.y1 == by) ||
                (l.x0 == bx && l.y0 == by && l.x1 == ax && l.y1 == ay))
                return true;
        }
        return false;
    }
    int FindVertex(float x, float y, float z) const
    {
        // Exact float comparison; returns the first matching vertex, or -1 when there is none.
        for (int i = 0; i < world->numVertices; i++) {
            const rendVector3& v = world->aVertices[i];
            if (v.x == x && v.y == y && v.z == z)
                return i;
        }
        return -1;
    }
};

// Brace-free shorthand for building a rendVector3 in test calls.
inline rendVector3 MV3(float x, float y, float z) { return rendVector3{x, y, z}; }
