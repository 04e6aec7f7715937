// Recording heads for the draw-list tests: installed in place of the
// rasteriser's heads for the whole test program, each notes that it was
// called and with what, under the name of the head it stands for.
#include "rendRasterStubsRecord.h"

#include "Render/rendDrawList.h"

#include <gtest/gtest.h>

namespace {

// One logged head call. head points at the string literal naming the head; face and cel are null
// for the three scanline heads. hasLight is 1 only for the heads that take a light argument, and
// light is 0 whenever hasLight is 0.
struct rendRasterStubCall {
    const char* head;
    const void* face;
    const void* cel;
    float light;
    int hasLight;
};

// Fixed capacity of the log. Calls beyond it are not stored but counted in
// rendRasterStubs_numDropped, so a test can tell whether the log is complete.
constexpr int RENDRASTERSTUBS_MAX_CALLS = 8192;
rendRasterStubCall rendRasterStubs_aCalls[RENDRASTERSTUBS_MAX_CALLS];
// Number of stored entries. Entries at indices below this count are valid; both counters go back
// to 0 only through rendRasterStubs_ClearCalls.
int rendRasterStubs_numCalls = 0;
int rendRasterStubs_numDropped = 0;

// Every recording head funnels into this function. It appends one entry in call order, or counts a
// drop once the log is full.
void rendRasterStubs_Note(const char* head, const void* face, const void* cel, float light, int hasLight)
{
    // With 8192 stored calls, call 8193 and any later ones only raise the drop count. What was
    // stored stays unchanged.
    if (rendRasterStubs_numCalls >= RENDRASTERSTUBS_MAX_CALLS) {
        rendRasterStubs_numDropped++;
        return;
    }
    // The post-increment stores at the old count and then advances it. After the first call the
    // count is 1 and entry 0 holds that call.
    rendRasterStubs_aCalls[rendRasterStubs_numCalls++] = {head, face, cel, light, hasLight};
}

// Defines Record_<name> with the unlit head signature. #name turns the head's name into the
// recorded string, so Record_rendRasterZBuf_DrawPoints logs "rendRasterZBuf_DrawPoints" with light
// 0 and hasLight 0.
#define RECORD_HEAD(name) \
    void Record_##name(rendDrawFace* face, rendCel* cel) { rendRasterStubs_Note(#name, face, cel, 0.0f, 0); }
// Same as RECORD_HEAD, for heads that take a float light. The light is logged with hasLight 1.
#define RECORD_LIT_HEAD(name) \
    void Record_##name(rendDrawFace* face, rendCel* cel, float light) { rendRasterStubs_Note(#name, face, cel, light, 1); }

// Thirty-two heads per rasteriser, no-Z first and Z-buffer second. Only the Flat variants use the
// lit form. RECORD_HEADSET pastes these exact names, so a renamed or missing line here stops that
// macro from compiling.
RECORD_HEAD(rendRasterNoZ_DrawPoints)
RECORD_HEAD(rendRasterNoZ_DrawWireframe)
RECORD_HEAD(rendRasterNoZ_DrawSolidUnlit)
RECORD_HEAD(rendRasterNoZ_DrawSolidUnlitBlend)
RECORD_LIT_HEAD(rendRasterNoZ_DrawSolidFlat)
RECORD_LIT_HEAD(rendRasterNoZ_DrawSolidFlatBlend)
RECORD_HEAD(rendRasterNoZ_DrawSolidGouraud)
RECORD_HEAD(rendRasterNoZ_DrawSolidGouraudBlend)
RECORD_HEAD(rendRasterNoZ_DrawAffineUnlit)
RECORD_HEAD(rendRasterNoZ_DrawAffineUnlitBlend)
RECORD_HEAD(rendRasterNoZ_DrawAffineUnlitKeyed)
RECORD_HEAD(rendRasterNoZ_DrawAffineUnlitKeyedBlend)
RECORD_LIT_HEAD(rendRasterNoZ_DrawAffineFlat)
RECORD_LIT_HEAD(rendRasterNoZ_DrawAffineFlatBlend)
RECORD_LIT_HEAD(rendRasterNoZ_DrawAffineFlatKeyed)
RECORD_LIT_HEAD(rendRasterNoZ_DrawAffineFlatKeyedBlend)
RECORD_HEAD(rendRasterNoZ_DrawAffineGouraud)
RECORD_HEAD(rendRasterNoZ_DrawAffineGouraudBlend)
RECORD_HEAD(rendRasterNoZ_DrawAffineGouraudKeyed)
RECORD_HEAD(rendRasterNoZ_DrawAffineGouraudKeyedBlend)
RECORD_HEAD(rendRasterNoZ_DrawPerspUnlit)
RECORD_HEAD(rendRasterNoZ_DrawPerspUnlitBlend)
RECORD_HEAD(rendRasterNoZ_DrawPerspUnlitKeyed)
RECORD_HEAD(rendRasterNoZ_DrawPerspUnlitKeyedBlend)
RECORD_LIT_HEAD(rendRasterNoZ_DrawPerspFlat)
RECORD_LIT_HEAD(rendRasterNoZ_DrawPerspFlatBlend)
RECORD_LIT_HEAD(rendRasterNoZ_DrawPerspFlatKeyed)
RECORD_LIT_HEAD(rendRasterNoZ_DrawPerspFlatKeyedBlend)
RECORD_HEAD(rendRasterNoZ_DrawPerspGouraud)
RECORD_HEAD(rendRasterNoZ_DrawPerspGouraudBlend)
RECORD_HEAD(rendRasterNoZ_DrawPerspGouraudKeyed)
RECORD_HEAD(rendRasterNoZ_DrawPerspGouraudKeyedBlend)
RECORD_HEAD(rendRasterZBuf_DrawPoints)
RECORD_HEAD(rendRasterZBuf_DrawWireframe)
RECORD_HEAD(rendRasterZBuf_DrawSolidUnlit)
RECORD_HEAD(rendRasterZBuf_DrawSolidUnlitBlend)
RECORD_LIT_HEAD(rendRasterZBuf_DrawSolidFlat)
RECORD_LIT_HEAD(rendRasterZBuf_DrawSolidFlatBlend)
RECORD_HEAD(rendRasterZBuf_DrawSolidGouraud)
RECORD_HEAD(rendRasterZBuf_DrawSolidGouraudBlend)
RECORD_HEAD(rendRasterZBuf_DrawAffineUnlit)
RECORD_HEAD(rendRasterZBuf_DrawAffineUnlitBlend)
RECORD_HEAD(rendRasterZBuf_DrawAffineUnlitKeyed)
RECORD_HEAD(rendRasterZBuf_DrawAffineUnlitKeyedBlend)
RECORD_LIT_HEAD(rendRasterZBuf_DrawAffineFlat)
RECORD_LIT_HEAD(rendRasterZBuf_DrawAffineFlatBlend)
RECORD_LIT_HEAD(rendRasterZBuf_DrawAffineFlatKeyed)
RECORD_LIT_HEAD(rendRasterZBuf_DrawAffineFlatKeyedBlend)
RECORD_HEAD(rendRasterZBuf_DrawAffineGouraud)
RECORD_HEAD(rendRasterZBuf_DrawAffineGouraudBlend)
RECORD_HEAD(rendRasterZBuf_DrawAffineGouraudKeyed)
RECORD_HEAD(rendRasterZBuf_DrawAffineGouraudKeyedBlend)
RECORD_HEAD(rendRasterZBuf_DrawPerspUnlit)
RECORD_HEAD(rendRasterZBuf_DrawPerspUnlitBlend)
RECORD_HEAD(rendRasterZBuf_DrawPerspUnlitKeyed)
RECORD_HEAD(rendRasterZBuf_DrawPerspUnlitKeyedBlend)
RECORD_LIT_HEAD(rendRasterZBuf_DrawPerspFlat)
RECORD_LIT_HEAD(rendRasterZBuf_DrawPerspFlatBlend)
RECORD_LIT_HEAD(rendRasterZBuf_DrawPerspFlatKeyed)
RECORD_LIT_HEAD(rendRasterZBuf_DrawPerspFlatKeyedBlend)
RECORD_HEAD(rendRasterZBuf_DrawPerspGouraud)
RECORD_HEAD(rendRasterZBuf_DrawPerspGouraudBlend)
RECORD_HEAD(rendRasterZBuf_DrawPerspGouraudKeyed)
RECORD_HEAD(rendRasterZBuf_DrawPerspGouraudKeyedBlend)

void Record_rendScanline_Reset() { rendRasterStubs_Note("rendScanline_Reset", nullptr, nullptr, 0.0f, 0); }
// The scanline heads get no face or cel, so they are logged with null pointers and no light.
void Record_rendScanline_DrawFaces() { rendRasterStubs_Note("rendScanline_DrawFaces", nullptr, nullptr, 0.0f, 0); }
void Record_rendScanline_ResetFaceCount() { rendRasterStubs_Note("rendScanline_ResetFaceCount", nullptr, nullptr, 0.0f, 0); }

// Builds a brace initialiser for one head set from the Record_ functions with prefix P. The order
// is points, wireframe, the solid unlit/flat/Gouraud pairs (plain, blend), then the textured
// unlit, flat and Gouraud groups. Each group is split into affine and perspective rows of plain,
// blend, keyed and keyed-blend. The nesting and order must follow the members of the head-set type
// assigned below.
#define RECORD_HEADSET(P) \
    {                                                                                                            \
        Record_##P##DrawPoints, Record_##P##DrawWireframe, {Record_##P##DrawSolidUnlit, Record_##P##DrawSolidUnlitBlend},                            \
            {Record_##P##DrawSolidFlat, Record_##P##DrawSolidFlatBlend}, {Record_##P##DrawSolidGouraud, Record_##P##DrawSolidGouraudBlend},          \
            {{Record_##P##DrawAffineUnlit, Record_##P##DrawAffineUnlitBlend, Record_##P##DrawAffineUnlitKeyed, Record_##P##DrawAffineUnlitKeyedBlend}, \
             {Record_##P##DrawPerspUnlit, Record_##P##DrawPerspUnlitBlend, Record_##P##DrawPerspUnlitKeyed, Record_##P##DrawPerspUnlitKeyedBlend}},    \
            {{Record_##P##DrawAffineFlat, Record_##P##DrawAffineFlatBlend, Record_##P##DrawAffineFlatKeyed, Record_##P##DrawAffineFlatKeyedBlend},     \
             {Record_##P##DrawPerspFlat, Record_##P##DrawPerspFlatBlend, Record_##P##DrawPerspFlatKeyed, Record_##P##DrawPerspFlatKeyedBlend}},        \
        {                                                                                                        \
            {Record_##P##DrawAffineGouraud, Record_##P##DrawAffineGouraudBlend, Record_##P##DrawAffineGouraudKeyed,                         \
             Record_##P##DrawAffineGouraudKeyedBlend},                                                                    \
                {Record_##P##DrawPerspGouraud, Record_##P##DrawPerspGouraudBlend, Record_##P##DrawPerspGouraudKeyed,                        \
                 Record_##P##DrawPerspGouraudKeyedBlend}                                                                  \
        }                                                                                                        \
    }

// A Google Test global environment. Its SetUp runs before the tests, so every draw-list test in
// the program reaches these recorders instead of the real rasteriser.
struct RecordingHeads : ::testing::Environment {
    void SetUp() override
    {
        rendDrawList_noZHeads = RECORD_HEADSET(rendRasterNoZ_);
        rendDrawList_zBufHeads = RECORD_HEADSET(rendRasterZBuf_);
        // The span buffer's three entries are reset, draw faces and reset face count, in that
        // order.
        rendDrawList_spanBuf = {Record_rendScanline_Reset, Record_rendScanline_DrawFaces, Record_rendScanline_ResetFaceCount};
    }
};
// Registration happens during static initialisation, and Google Test takes ownership of the
// environment object. The variable exists only to make that call run.
[[maybe_unused]] ::testing::Environment* const gRecordingHeads = ::testing::AddGlobalTestEnvironment(new RecordingHeads);

} // namespace

// The accessors below do not check bounds. i must lie in [0, rendRasterStubs_NumCalls()).
int rendRasterStubs_NumCalls() { return rendRasterStubs_numCalls; }
int rendRasterStubs_NumDropped() { return rendRasterStubs_numDropped; }
const char* rendRasterStubs_CallHead(int i) { return rendRasterStubs_aCalls[i].head; }
const void* rendRasterStubs_CallFace(int i) { return rendRasterStubs_aCalls[i].face; }
const void* rendRasterStubs_CallCel(int i) { return rendRasterStubs_aCalls[i].cel; }
float rendRasterStubs_CallLight(int i) { return rendRasterStubs_aCalls[i].light; }
int rendRasterStubs_CallHasLight(int i) { return rendRasterStubs_aCalls[i].hasLight; }
// Only the counters are reset. Old entries stay in the array but are hidden, because readers stay
// below the count.
void rendRasterStubs_ClearCalls()
{
    rendRasterStubs_numCalls = 0;
    rendRasterStubs_numDropped = 0;
}
