// Span fillers of the span-buffer path: one visible span of an opaque textured
// face into the current camera's colour buffer (8 or 16 bits per pixel, affine
// or perspective, unlit, flat or gouraud lit), and the two writers that store
// a span's depths afterwards. Each filler group has a generic member and
// members for level widths 8..256 with the texel address constants built in.
#pragma once
#include <cstdint>
#include <xmmintrin.h>

#include "Raster/rendScanline.h"
#include "Raster/rendSpanFace.h"

#define RENDFILLSPANBUF_GROUP(name)                                                                        \
    void name(const rendSpan* span);                                                                       \
    void name##W8(const rendSpan* span);                                                                   \
    void name##W16(const rendSpan* span);                                                                  \
    void name##W32(const rendSpan* span);                                                                  \
    void name##W64(const rendSpan* span);                                                                  \
    void name##W128(const rendSpan* span);                                                                 \
    void name##W256(const rendSpan* span);

RENDFILLSPANBUF_GROUP(rendFillSpanBuf_Span8AffineUnlit)
RENDFILLSPANBUF_GROUP(rendFillSpanBuf_Span8AffineFlat)
RENDFILLSPANBUF_GROUP(rendFillSpanBuf_Span8AffineGouraud)
RENDFILLSPANBUF_GROUP(rendFillSpanBuf_Span8PerspUnlit)
RENDFILLSPANBUF_GROUP(rendFillSpanBuf_Span8PerspFlat)
RENDFILLSPANBUF_GROUP(rendFillSpanBuf_Span8PerspGouraud)
RENDFILLSPANBUF_GROUP(rendFillSpanBuf_Span16AffineUnlit)
RENDFILLSPANBUF_GROUP(rendFillSpanBuf_Span16AffineFlat)
RENDFILLSPANBUF_GROUP(rendFillSpanBuf_Span16AffineGouraud)
RENDFILLSPANBUF_GROUP(rendFillSpanBuf_Span16PerspUnlit)
RENDFILLSPANBUF_GROUP(rendFillSpanBuf_Span16PerspFlat)
RENDFILLSPANBUF_GROUP(rendFillSpanBuf_Span16PerspGouraud)
#undef RENDFILLSPANBUF_GROUP

// The members of each group in the order rendFillSpanBuf_ChooseMember takes:
// generic, W8, W16, W32, W64, W128, W256.
typedef rendRasterSpanBuf_SpanFillFn rendFillSpanBuf_Group[7];
extern const rendFillSpanBuf_Group rendFillSpanBuf_aSpan8AffineUnlit;
extern const rendFillSpanBuf_Group rendFillSpanBuf_aSpan8AffineFlat;
extern const rendFillSpanBuf_Group rendFillSpanBuf_aSpan8AffineGouraud;
extern const rendFillSpanBuf_Group rendFillSpanBuf_aSpan8PerspUnlit;
extern const rendFillSpanBuf_Group rendFillSpanBuf_aSpan8PerspFlat;
extern const rendFillSpanBuf_Group rendFillSpanBuf_aSpan8PerspGouraud;
extern const rendFillSpanBuf_Group rendFillSpanBuf_aSpan16AffineUnlit;
extern const rendFillSpanBuf_Group rendFillSpanBuf_aSpan16AffineFlat;
extern const rendFillSpanBuf_Group rendFillSpanBuf_aSpan16AffineGouraud;
extern const rendFillSpanBuf_Group rendFillSpanBuf_aSpan16PerspUnlit;
extern const rendFillSpanBuf_Group rendFillSpanBuf_aSpan16PerspFlat;
extern const rendFillSpanBuf_Group rendFillSpanBuf_aSpan16PerspGouraud;

// The member of a group for a level of mipRowLength bytes per row: the width
// member for 8, 16, 32, 64, 128 or 256, else the generic member.
rendRasterSpanBuf_SpanFillFn rendFillSpanBuf_ChooseMember(const rendFillSpanBuf_Group members, int mipRowLength);

// A face's whole span list (from head, through next) drawn by one member of
// a group: the pixels the member gives span by span, with the face's values
// read, and the rounding switched, once for the list. Each perspective group
// has its lists, in the order of its members.
typedef void (*rendFillSpanBuf_SpanListFn)(const rendSpan* head);
typedef rendFillSpanBuf_SpanListFn rendFillSpanBuf_ListGroup[7];
extern const rendFillSpanBuf_ListGroup rendFillSpanBuf_Span8PerspUnlitList;
extern const rendFillSpanBuf_ListGroup rendFillSpanBuf_Span8PerspFlatList;
extern const rendFillSpanBuf_ListGroup rendFillSpanBuf_Span8PerspGouraudList;
extern const rendFillSpanBuf_ListGroup rendFillSpanBuf_Span16PerspUnlitList;
extern const rendFillSpanBuf_ListGroup rendFillSpanBuf_Span16PerspFlatList;
extern const rendFillSpanBuf_ListGroup rendFillSpanBuf_Span16PerspGouraudList;
// The index of the member ChooseMember takes for mipRowLength (0 generic).
int rendFillSpanBuf_MemberIndex(int mipRowLength);

// A float to an integer rounding toward minus infinity, as a conversion under
// the round-down word gives it (out of range or NaN: 0x80000000), without a
// library call.
inline int32_t rendFillSpanBuf_Floor(float value)
{
    int32_t t = _mm_cvtt_ss2si(_mm_set_ss(value));
    if (t != INT32_MIN && (float)t > value)
        t--;
    return t;
}

// Span depth writers: floor(1/z x 65536) at the first pixel, stepped by the
// face state's depthStep per pixel, shifted right by 6 (or by the canvas's z
// shift) and stored as 16 bits without a test.
void rendFillSpanBuf_WriteSpanZ6(const rendSpan* span);
void rendFillSpanBuf_WriteSpanZ(const rendSpan* span);
// Every span of a face's list (from head, through next): the cells the two
// writers above store, the canvas's z shift choosing between them.
void rendFillSpanBuf_WriteListZ(const rendSpan* head);
