// The per-frame queue of screen-space faces. Drawers take a free face, fill
// its vertex pools through the face pipeline and commit it; the flush draws
// the whole queue, optionally farthest first, on the Direct3D path, through
// the span buffer, or face by face through the no-z or z-buffer dispatcher,
// which caps each face's modes, picks its cel, scales its light to 0..63 and
// calls the rasteriser head for its combination.
#pragma once
#include "Render/rendVector.h"

struct rendDrawFace;
struct rendMaterial;
struct rendCel;
struct rendColormap;
struct rendSpanFace;

enum {
    RENDDRAWLIST_MAX_FACES = 1024,
    RENDDRAWLIST_POOL_SIZE = 32768,
    RENDDRAWLIST_MAX_FACE_VERTICES = 32, // the clippers may write this many corners into a face
};

// Pool mask bits of rendDrawList_AddFace.
enum {
    RENDDRAWLIST_POOL_VERTICES = 0x1,
    RENDDRAWLIST_POOL_TEXVERTICES = 0x2,
    RENDDRAWLIST_POOL_INTENSITIES = 0x4, // intensity (red), green and blue together
};

// rendDrawFace::flags
enum {
    RENDDRAWFACE_CUSTOM = 0x1, // drawn by its own drawFunc / spanSetupFunc
};

typedef void (*rendDrawFace_DrawFn)(rendDrawFace* face, rendCel* cel, float light);
// light: the level L for the flat cells, 0 for the others.
typedef void (*rendDrawFace_SpanSetupFn)(rendSpanFace* spanFace, rendCel* cel, float light);

struct rendDrawFace {
    int flags;
    int type; // the polygon's face type; bit 1 (RENDFACE_TRANSLUCENT) draws it blended
    int geometryMode;
    int lightingMode;
    int textureMode;
    rendDrawFace_DrawFn drawFunc;
    rendDrawFace_SpanSetupFn spanSetupFunc;
    unsigned int numVertices;
    rendVector3* aVertices; // screen x, screen y, depth
    rendVector2* aTexVertices;
    float* aIntensities; // after dispatch of a per-vertex lit face: light levels 0..63
    float* aRed;         // the same entries as aIntensities
    float* aGreen;
    float* aBlue;
    rendMaterial* material;
    int celNum; // -1: the material's current cel
    float extraLight;
    float light;
    float faceLight;
    rendColormap* colormap;
    int winding;
    int minX, maxX, minY, maxY;
    float minDepth, maxDepth;
    int topVertex;
    int bottomVertex;
    int faceKey;
};

extern rendDrawFace rendDrawList_aFaces[RENDDRAWLIST_MAX_FACES];
extern int rendDrawList_numFaces;
extern rendVector3 rendDrawList_aVertexPool[RENDDRAWLIST_POOL_SIZE];
extern int rendDrawList_numVertices;
extern rendVector2 rendDrawList_aTexVertexPool[RENDDRAWLIST_POOL_SIZE];
extern int rendDrawList_numTexVertices;
extern float rendDrawList_aIntensityPool[RENDDRAWLIST_POOL_SIZE]; // doubles as the red pool
extern float rendDrawList_aGreenPool[RENDDRAWLIST_POOL_SIZE];
extern float rendDrawList_aBluePool[RENDDRAWLIST_POOL_SIZE];
extern int rendDrawList_numIntensities;
extern int rendDrawList_facesDrawn;

int rendDrawList_Startup();
rendDrawFace* rendDrawList_NewFace();
int rendDrawList_AddFace(int flags, unsigned int numVertices, int poolMask);
void rendDrawList_Flush();
int rendDrawList_DrawFaceNoZ(rendDrawFace* face);
int rendDrawList_DrawFaceZBuf(rendDrawFace* face);
int rendDrawList_DrawFaceCustom(rendDrawFace* face);
int rendDrawList_CompareDepth(const rendDrawFace* a, const rendDrawFace* b);
int rendDrawList_Reset();
void rendDrawList_ResetStats();
void rendDrawList_EndScene();

// The flush's depth sort on its own: the queued faces, farthest first.
void rendDrawList_SortByDepth();

// What the dispatchers and the Direct3D flush share: the face's cel (its
// number or the material's current one, limited to the material's cels;
// null without a material), whether a cel is textured or keyed, and a light
// limited to 0..1 then raised to at least the extra light.
rendCel* rendDrawList_PickCel(const rendDrawFace* face);
bool rendDrawList_CelIsTextured(const rendCel* cel);
bool rendDrawList_CelIsKeyed(const rendCel* cel);
float rendDrawList_LimitLight(float x, float extra);

// The Direct3D flush (rendDrawListD3D.cpp): the whole queue as batches of
// transformed-and-lit vertices; 0 when a texture could not be made available.
struct std3DTriangle;
int rendDrawList_FlushD3D();
int rendDrawList_BeginBatchD3D();
void rendDrawList_SubmitBatchD3D();
int rendDrawList_CompareBatchTextures(const std3DTriangle* a, const std3DTriangle* b);

// The heads of one software family, as the dispatchers index them. Variant
// index of a solid head: [translucent]; of a textured head: [keyed * 2 +
// translucent] (opaque, translucent, keyed, keyed translucent). The tables
// start with the rasteriser's heads; tests may install heads of their own.
typedef void (*rendDrawList_HeadFn)(rendDrawFace* face, rendCel* cel);
typedef void (*rendDrawList_LitHeadFn)(rendDrawFace* face, rendCel* cel, float light);
struct rendDrawList_HeadSet {
    rendDrawList_HeadFn points;
    rendDrawList_HeadFn wireframe;
    rendDrawList_HeadFn solidUnlit[2];
    rendDrawList_LitHeadFn solidFlat[2];
    rendDrawList_HeadFn solidGouraud[2];
    rendDrawList_HeadFn texUnlit[2][4]; // [texture mode 0 affine / 1 perspective]
    rendDrawList_LitHeadFn texFlat[2][4];
    rendDrawList_HeadFn texGouraud[2][4];
};
// The rasteriser gives the draw list its heads: each path defines its set
// beside its heads (P is the path's prefix), and the span-buffer engine its
// entries. Tests may put their own in.
#define RENDDRAWLIST_HEADSET(P)                                                                                  \
    {                                                                                                            \
        P##DrawPoints, P##DrawWireframe, {P##DrawSolidUnlit, P##DrawSolidUnlitBlend},                            \
            {P##DrawSolidFlat, P##DrawSolidFlatBlend}, {P##DrawSolidGouraud, P##DrawSolidGouraudBlend},          \
            {{P##DrawAffineUnlit, P##DrawAffineUnlitBlend, P##DrawAffineUnlitKeyed, P##DrawAffineUnlitKeyedBlend}, \
             {P##DrawPerspUnlit, P##DrawPerspUnlitBlend, P##DrawPerspUnlitKeyed, P##DrawPerspUnlitKeyedBlend}},    \
            {{P##DrawAffineFlat, P##DrawAffineFlatBlend, P##DrawAffineFlatKeyed, P##DrawAffineFlatKeyedBlend},     \
             {P##DrawPerspFlat, P##DrawPerspFlatBlend, P##DrawPerspFlatKeyed, P##DrawPerspFlatKeyedBlend}},        \
        {                                                                                                        \
            {P##DrawAffineGouraud, P##DrawAffineGouraudBlend, P##DrawAffineGouraudKeyed,                         \
             P##DrawAffineGouraudKeyedBlend},                                                                    \
                {P##DrawPerspGouraud, P##DrawPerspGouraudBlend, P##DrawPerspGouraudKeyed,                        \
                 P##DrawPerspGouraudKeyedBlend}                                                                  \
        }                                                                                                        \
    }
extern rendDrawList_HeadSet rendDrawList_noZHeads;
extern rendDrawList_HeadSet rendDrawList_zBufHeads;

// The span-buffer engine's entries the flush and the frame start call.
struct rendDrawList_SpanBufEntries {
    void (*reset)();
    void (*drawFaces)();
    void (*resetFaceCount)();
};
extern rendDrawList_SpanBufEntries rendDrawList_spanBuf;
// Starts the span-buffer engine (the rasteriser defines it beside the entries).
int rendDrawList_StartSpanBuf();
