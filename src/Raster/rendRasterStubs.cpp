// Stand-ins for the software rasteriser's entry points until its paths are
// built: every head and span-buffer entry only notes that it was called, with
// what, so the draw list's dispatch can be checked call by call. The notes are
// read through the accessors at the end (declared for tests only).
#include "Raster/rendRasterNoZ.h"
#include "Raster/rendRasterZBuf.h"
#include "Raster/rendScanline.h"

namespace {

// Records each call to a rasteriser head or scanline entry as one fixed-size entry in a static
// log, in call order. Heads made by the macros store their own function name, face and cel; the
// flat forms also store their light, with a flag set. Up to 8192 entries are kept, and later calls
// only raise a dropped count. Tests read entries by index through the accessors, and the clear
// call resets both counts while leaving old entries in place to be overwritten.
struct rendRasterStubCall {
    // Only the pointer is kept: a string literal, either from the macro's stringised name or
    // written inline, so it outlives the log.
    const char* head;
    const void* face;
    const void* cel;
    // Unlit heads store 0 here, so hasLight is what tells a head that received light 0 from one
    // that received no light at all.
    float light;
    int hasLight;
};

// Capacity of the log; entries past it are counted, not stored.
constexpr int RENDRASTERSTUBS_MAX_CALLS = 8192;
rendRasterStubCall rendRasterStubs_aCalls[RENDRASTERSTUBS_MAX_CALLS];
// Next free slot and the number of entries held, from 0 up to RENDRASTERSTUBS_MAX_CALLS.
int rendRasterStubs_numCalls = 0;
// Calls lost because the log was full; a non-zero value tells a test that NumCalls no longer
// covers every call.
int rendRasterStubs_numDropped = 0;

// Appends one entry while room remains. Once full, the entry is discarded and only the drop
// counter rises, so the stored order stays the order of the first 8192 calls.
void rendRasterStubs_Note(const char* head, const void* face, const void* cel, float light, int hasLight)
{
    if (rendRasterStubs_numCalls >= RENDRASTERSTUBS_MAX_CALLS) {
        rendRasterStubs_numDropped++;
        return;
    }
    rendRasterStubs_aCalls[rendRasterStubs_numCalls++] = {head, face, cel, light, hasLight};
}

} // namespace

// #name turns the defined function's own name into the head string, so each entry names exactly
// the head that the dispatch reached.
#define RENDRASTERSTUBS_HEAD(name) \
    void name(rendDrawFace* face, rendCel* cel) { rendRasterStubs_Note(#name, face, cel, 0.0f, 0); }
// The lit variant differs only in recording the light argument and setting hasLight to 1.
#define RENDRASTERSTUBS_LIT_HEAD(name) \
    void name(rendDrawFace* face, rendCel* cel, float light) { rendRasterStubs_Note(#name, face, cel, light, 1); }


// Every no-z and z-buffer head gets a recording body: points, wireframe, and the solid, affine and
// perspective kinds in all their blend and keyed forms.
RENDRASTERSTUBS_HEAD(rendRasterNoZ_DrawPoints)
RENDRASTERSTUBS_HEAD(rendRasterNoZ_DrawWireframe)
RENDRASTERSTUBS_HEAD(rendRasterNoZ_DrawSolidUnlit)
RENDRASTERSTUBS_HEAD(rendRasterNoZ_DrawSolidUnlitBlend)
RENDRASTERSTUBS_LIT_HEAD(rendRasterNoZ_DrawSolidFlat)
RENDRASTERSTUBS_LIT_HEAD(rendRasterNoZ_DrawSolidFlatBlend)
RENDRASTERSTUBS_HEAD(rendRasterNoZ_DrawSolidGouraud)
RENDRASTERSTUBS_HEAD(rendRasterNoZ_DrawSolidGouraudBlend)
RENDRASTERSTUBS_HEAD(rendRasterNoZ_DrawAffineUnlit)
RENDRASTERSTUBS_HEAD(rendRasterNoZ_DrawAffineUnlitBlend)
RENDRASTERSTUBS_HEAD(rendRasterNoZ_DrawAffineUnlitKeyed)
RENDRASTERSTUBS_HEAD(rendRasterNoZ_DrawAffineUnlitKeyedBlend)
RENDRASTERSTUBS_LIT_HEAD(rendRasterNoZ_DrawAffineFlat)
RENDRASTERSTUBS_LIT_HEAD(rendRasterNoZ_DrawAffineFlatBlend)
RENDRASTERSTUBS_LIT_HEAD(rendRasterNoZ_DrawAffineFlatKeyed)
RENDRASTERSTUBS_LIT_HEAD(rendRasterNoZ_DrawAffineFlatKeyedBlend)
RENDRASTERSTUBS_HEAD(rendRasterNoZ_DrawAffineGouraud)
RENDRASTERSTUBS_HEAD(rendRasterNoZ_DrawAffineGouraudBlend)
RENDRASTERSTUBS_HEAD(rendRasterNoZ_DrawAffineGouraudKeyed)
RENDRASTERSTUBS_HEAD(rendRasterNoZ_DrawAffineGouraudKeyedBlend)
RENDRASTERSTUBS_HEAD(rendRasterNoZ_DrawPerspUnlit)
RENDRASTERSTUBS_HEAD(rendRasterNoZ_DrawPerspUnlitBlend)
RENDRASTERSTUBS_HEAD(rendRasterNoZ_DrawPerspUnlitKeyed)
RENDRASTERSTUBS_HEAD(rendRasterNoZ_DrawPerspUnlitKeyedBlend)
RENDRASTERSTUBS_LIT_HEAD(rendRasterNoZ_DrawPerspFlat)
RENDRASTERSTUBS_LIT_HEAD(rendRasterNoZ_DrawPerspFlatBlend)
RENDRASTERSTUBS_LIT_HEAD(rendRasterNoZ_DrawPerspFlatKeyed)
RENDRASTERSTUBS_LIT_HEAD(rendRasterNoZ_DrawPerspFlatKeyedBlend)
RENDRASTERSTUBS_HEAD(rendRasterNoZ_DrawPerspGouraud)
RENDRASTERSTUBS_HEAD(rendRasterNoZ_DrawPerspGouraudBlend)
RENDRASTERSTUBS_HEAD(rendRasterNoZ_DrawPerspGouraudKeyed)
RENDRASTERSTUBS_HEAD(rendRasterNoZ_DrawPerspGouraudKeyedBlend)

RENDRASTERSTUBS_HEAD(rendRasterZBuf_DrawPoints)
RENDRASTERSTUBS_HEAD(rendRasterZBuf_DrawWireframe)
RENDRASTERSTUBS_HEAD(rendRasterZBuf_DrawSolidUnlit)
RENDRASTERSTUBS_HEAD(rendRasterZBuf_DrawSolidUnlitBlend)
RENDRASTERSTUBS_LIT_HEAD(rendRasterZBuf_DrawSolidFlat)
RENDRASTERSTUBS_LIT_HEAD(rendRasterZBuf_DrawSolidFlatBlend)
RENDRASTERSTUBS_HEAD(rendRasterZBuf_DrawSolidGouraud)
RENDRASTERSTUBS_HEAD(rendRasterZBuf_DrawSolidGouraudBlend)
RENDRASTERSTUBS_HEAD(rendRasterZBuf_DrawAffineUnlit)
RENDRASTERSTUBS_HEAD(rendRasterZBuf_DrawAffineUnlitBlend)
RENDRASTERSTUBS_HEAD(rendRasterZBuf_DrawAffineUnlitKeyed)
RENDRASTERSTUBS_HEAD(rendRasterZBuf_DrawAffineUnlitKeyedBlend)
RENDRASTERSTUBS_LIT_HEAD(rendRasterZBuf_DrawAffineFlat)
RENDRASTERSTUBS_LIT_HEAD(rendRasterZBuf_DrawAffineFlatBlend)
RENDRASTERSTUBS_LIT_HEAD(rendRasterZBuf_DrawAffineFlatKeyed)
RENDRASTERSTUBS_LIT_HEAD(rendRasterZBuf_DrawAffineFlatKeyedBlend)
RENDRASTERSTUBS_HEAD(rendRasterZBuf_DrawAffineGouraud)
RENDRASTERSTUBS_HEAD(rendRasterZBuf_DrawAffineGouraudBlend)
RENDRASTERSTUBS_HEAD(rendRasterZBuf_DrawAffineGouraudKeyed)
RENDRASTERSTUBS_HEAD(rendRasterZBuf_DrawAffineGouraudKeyedBlend)
RENDRASTERSTUBS_HEAD(rendRasterZBuf_DrawPerspUnlit)
RENDRASTERSTUBS_HEAD(rendRasterZBuf_DrawPerspUnlitBlend)
RENDRASTERSTUBS_HEAD(rendRasterZBuf_DrawPerspUnlitKeyed)
RENDRASTERSTUBS_HEAD(rendRasterZBuf_DrawPerspUnlitKeyedBlend)
RENDRASTERSTUBS_LIT_HEAD(rendRasterZBuf_DrawPerspFlat)
RENDRASTERSTUBS_LIT_HEAD(rendRasterZBuf_DrawPerspFlatBlend)
RENDRASTERSTUBS_LIT_HEAD(rendRasterZBuf_DrawPerspFlatKeyed)
RENDRASTERSTUBS_LIT_HEAD(rendRasterZBuf_DrawPerspFlatKeyedBlend)
RENDRASTERSTUBS_HEAD(rendRasterZBuf_DrawPerspGouraud)
RENDRASTERSTUBS_HEAD(rendRasterZBuf_DrawPerspGouraudBlend)
RENDRASTERSTUBS_HEAD(rendRasterZBuf_DrawPerspGouraudKeyed)
RENDRASTERSTUBS_HEAD(rendRasterZBuf_DrawPerspGouraudKeyedBlend)

int rendScanline_Startup()
{
    // Startup reports success and writes no entry, so a test's log begins with the first draw or
    // reset call.
    return 1;
}
// The scanline entries record null face and cel with no light, so a test can check where they fall
// among the head calls.
void rendScanline_Reset() { rendRasterStubs_Note("rendScanline_Reset", nullptr, nullptr, 0.0f, 0); }
void rendScanline_DrawFaces() { rendRasterStubs_Note("rendScanline_DrawFaces", nullptr, nullptr, 0.0f, 0); }
void rendScanline_ResetFaceCount() { rendRasterStubs_Note("rendScanline_ResetFaceCount", nullptr, nullptr, 0.0f, 0); }

// Accessors for tests.
int rendRasterStubs_NumCalls() { return rendRasterStubs_numCalls; }
int rendRasterStubs_NumDropped() { return rendRasterStubs_numDropped; }
// i must lie in 0 to NumCalls()-1; the accessors read the array slot directly and nothing checks
// the index.
const char* rendRasterStubs_CallHead(int i) { return rendRasterStubs_aCalls[i].head; }
const void* rendRasterStubs_CallFace(int i) { return rendRasterStubs_aCalls[i].face; }
const void* rendRasterStubs_CallCel(int i) { return rendRasterStubs_aCalls[i].cel; }
float rendRasterStubs_CallLight(int i) { return rendRasterStubs_aCalls[i].light; }
int rendRasterStubs_CallHasLight(int i) { return rendRasterStubs_aCalls[i].hasLight; }
// Resets both counters only; the old entries stay in the array until new notes overwrite them.
void rendRasterStubs_ClearCalls()
{
    rendRasterStubs_numCalls = 0;
    rendRasterStubs_numDropped = 0;
}
