// The sight overlay (a scope over the 3D view) and the frame overlay of four
// corner pieces: bitmaps placed in a 640 x 480 design space mapped onto the
// 3D view and scaled with it.
#pragma once

struct stdBitmap;

struct qxHudOverlayElement {
    stdBitmap* bitmap;
    const char* name8;
    const char* name16;
    char anchor; // 'B', 'C', 'L', 'R', 'T', other: top left
    int designX, designY;
    int screenX, screenY;
};

struct qxHudOverlay {
    qxHudOverlayElement* aElements;
    int numElements;
    int loaded;
    int scaleX, scaleY; // thousandths
};
extern qxHudOverlay qxHudSight_overlay;
extern qxHudOverlay qxHudScreen_overlay;

// The view an overlay maps onto.
struct qxHudOverlayView {
    int width, height;
    float centerX, centerY;
};

// The scales (thousandths) of a view, and an element's top-left corner for a
// bitmap of the given size.
void qxHudOverlay_Scale(const qxHudOverlayView& view, int* scaleX, int* scaleY);
void qxHudOverlay_Place(const qxHudOverlayView& view, qxHudOverlayElement* element, int width, int height);

int qxHudSight_Startup();
void qxHudSight_Shutdown();
int qxHudSight_Open();
void qxHudSight_Close();
void qxHudSight_Erase();
void qxHudSight_Draw();

int qxHudScreen_Startup();
void qxHudScreen_Shutdown();
int qxHudScreen_Open();
void qxHudScreen_Close();
void qxHudScreen_Erase();
void qxHudScreen_Draw();
