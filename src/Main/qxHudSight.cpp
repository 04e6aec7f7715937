// The sight and frame overlays.
#include "Main/qxHudSight.h"

#include "General/stdBitmap.h"
#include "General/stdUtil.h"
#include "General/stdWFormat.h"
#include "Main/qxGame.h"
#include "Main/qxMain.h"
#include "Main/qxWin.h"
#include "Win95/stdDisplay.h"
#include "World/drevThing.h"

namespace {

// One element, centred ('C') on the design point 320,240, which is the middle of the 640 x 480
// design space. Open picks name8 or name16 by the display's depth.
qxHudOverlayElement gSight[] = {
    {nullptr, "00SiteA8.bm", "00SiteA16.bm", 'C', 320, 240, 0, 0},
};
// Four corner pieces, each centred 50 design units in from one corner. qxHudScreen_overlay gives
// the count 4, which must match the number of entries here.
qxHudOverlayElement gScreen[] = {
    {nullptr, "HudA8.bm", "HudA16.bm", 'C', 50, 50, 0, 0},
    {nullptr, "HudC8.bm", "HudC16.bm", 'C', 590, 430, 0, 0},
    {nullptr, "HudD8.bm", "HudD16.bm", 'C', 50, 430, 0, 0},
    {nullptr, "HudB8.bm", "HudB16.bm", 'C', 590, 50, 0, 0},
};

// Asks qxGame for the view sizes of the current video mode and picks the one set by viewSize. An
// out-of-range setting is clamped into the table: a negative one becomes 0, and one past the end
// becomes the last size.
qxHudOverlayView CurrentView()
{
    qxGameViewSize sizes[QXGAME_NUM_VIEW_SIZES];
    const int w = stdDisplay_curVideoMode.format.width;
    const int h = stdDisplay_curVideoMode.format.height;
    qxGame_ComputeViewSizes(w, h, sizes);
    int size = qxMain_displaySettings.viewSize;
    size = size < 0 ? 0 : size >= QXGAME_NUM_VIEW_SIZES ? QXGAME_NUM_VIEW_SIZES - 1 : size;
    const qxGameViewSize& v = sizes[size];
    return {v.width, v.height, v.centerX, v.centerY};
}

// The scales are worked out again on every call, but bitmaps are loaded and placed only on the
// first call after a Close. The result is 1 when this call loaded the bitmaps and 0 when they were
// already loaded.
int Open(qxHudOverlay* o)
{
    const qxHudOverlayView view = CurrentView();
    qxHudOverlay_Scale(view, &o->scaleX, &o->scaleY);
    if (o->loaded)
        return 0;
    const bool deep = stdDisplay_curVideoMode.format.colorFormat.bpp > 8;
    for (int i = 0; i < o->numElements; i++) {
        qxHudOverlayElement& e = o->aElements[i];
        char path[128];
        stdUtil_Format(path, sizeof path, "ui\\bm\\%s", deep ? e.name16 : e.name8);
        e.bitmap = stdBitmap_LoadScaled(path, 0, 0, o->scaleX, o->scaleY);
        // A bitmap that fails to load, or has no frame, is reported as a fatal error naming its
        // path.
        if (!e.bitmap || e.bitmap->numFrames < 1)
            qxWin_FatalError("ERR_CANNOT_LOAD_FILE %s", {stdWFormatArg(path)});
        // Placement uses the first frame's scaled size, and runs before the colour conversion.
        qxHudOverlay_Place(view, &e, e.bitmap->frames[0]->format.width, e.bitmap->frames[0]->format.height);
        if (deep)
            stdBitmap_ConvertColorFormat(&stdDisplay_curVideoMode.format.colorFormat, e.bitmap);
    }
    o->loaded = 1;
    return 1;
}

// Each pointer is cleared after it is freed, so a later Close or Shutdown frees nothing twice.
// Clearing loaded lets the next Open load again.
void Close(qxHudOverlay* o)
{
    for (int i = 0; i < o->numElements; i++) {
        if (o->aElements[i].bitmap)
            stdBitmap_Free(o->aElements[i].bitmap);
        o->aElements[i].bitmap = nullptr;
    }
    o->loaded = 0;
}

void Draw(const qxHudOverlay* o)
{
    drevThingRec* p = qxGame_LocalThing();
    tVBuffer* back = qxGame_state.backBuffer;
    // Nothing is drawn until Open has loaded the bitmaps, nor without a back page or a local
    // player thing.
    if (!o->loaded || !back || !p || p->type != DREVTHING_PLAYER)
        return;
    for (int i = 0; i < o->numElements; i++) {
        const qxHudOverlayElement& e = o->aElements[i];
        if (e.bitmap && e.bitmap->numFrames > 0)
            stdDisplay_VBufferCopy(back, e.bitmap->frames[0], e.screenX, e.screenY, nullptr, STDVBUFFER_COPY_KEYED);
    }
}

} // namespace

// Scales start at 1000, that is 1:1, until the first Open sets them from the view.
qxHudOverlay qxHudSight_overlay = {gSight, 1, 0, 1000, 1000};
qxHudOverlay qxHudScreen_overlay = {gScreen, 4, 0, 1000, 1000};

// Each scale is rounded to the nearest thousandth. For a 512 x 384 view: (512000 + 320) / 640 =
// 800 and (384000 + 240) / 480 = 800.
void qxHudOverlay_Scale(const qxHudOverlayView& view, int* scaleX, int* scaleY)
{
    *scaleX = (1000 * view.width + 320) / 640;
    *scaleY = (1000 * view.height + 240) / 480;
}

// The view's top-left comes from its centre minus half its size. The design point is scaled into
// the view, then the anchor shifts it by the bitmap's size. For a 640 x 480 view centred at
// 320,240, a 'C' element at 590,430 with a 64 x 64 bitmap lands at 558,398.
void qxHudOverlay_Place(const qxHudOverlayView& view, qxHudOverlayElement* e, int width, int height)
{
    const int left = (int)(view.centerX - (float)(view.width / 2));
    const int top = (int)(view.centerY - (float)(view.height / 2));
    int x = left + view.width * e->designX / 640;
    int y = top + view.height * e->designY / 480;
    switch (e->anchor) {
    case 'B':
        x -= width / 2;
        y -= height;
        break;
    case 'C':
        x -= width / 2;
        y -= height / 2;
        break;
    case 'L':
        y -= height / 2;
        break;
    case 'R':
        x -= width;
        y -= height / 2;
        break;
    case 'T':
        x -= width / 2;
        break;
    default:
        break;
    }
    e->screenX = x;
    e->screenY = y;
}

// Start-up and shut-down change nothing the drawing depends on.
int qxHudSight_Startup() { return 1; }
// Shut-down frees the bitmaps just as Close does.
void qxHudSight_Shutdown() { Close(&qxHudSight_overlay); }
int qxHudSight_Open() { return Open(&qxHudSight_overlay); }
void qxHudSight_Close() { Close(&qxHudSight_overlay); }
// The overlays lie inside the 3D view, which the world drawing covers anew
// every frame: there is nothing to erase.
void qxHudSight_Erase() {}
void qxHudSight_Draw() { Draw(&qxHudSight_overlay); }

int qxHudScreen_Startup() { return 1; }
void qxHudScreen_Shutdown() { Close(&qxHudScreen_overlay); }
int qxHudScreen_Open() { return Open(&qxHudScreen_overlay); }
void qxHudScreen_Close() { Close(&qxHudScreen_overlay); }
void qxHudScreen_Erase() {}
void qxHudScreen_Draw() { Draw(&qxHudScreen_overlay); }
