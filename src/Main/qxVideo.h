// The glue between the screen and the video player: sets the 640x480 8-bit
// page-flipped mode, starts the player with its sound output on the sound
// layer's device, and each frame copies the decoded picture to the front
// page and applies the player's palette changes.
#pragma once
#include "General/stdUtil.h"
#include "Win95/stdDisplay.h"

#include <cstdint>

enum { QXVIDEO_KIND_VIDEO = 4 };

struct qxVideoState {
    int32_t bStarted;
    int32_t bOpen;
    int32_t kind;
    int32_t bPaused;
    stdRect dest;
    uint8_t palette[768];
    int32_t subtitleId; // as last reported by the player
};
extern qxVideoState qxVideo_state;

void qxVideo_Startup();
void qxVideo_Shutdown();
int qxVideo_Open(const char* path, int kind, const stdDisplayDeviceCaps* device, const stdVideoMode* mode,
                 const stdRect* dest);
int qxVideo_Close();
int qxVideo_Step();
// Shows what was drawn onto the front page of a full-screen mode: the
// stand-in's visible page shows only when presented, where the hardware's
// showed every write. Nothing for a windowed screen, which shows by a flip.
void qxVideo_ShowFront();
void qxVideo_Pause(int on);

// Selects and opens the display device and a page-flipped mode close to the
// wanted one, leaving the back page cleared; 0 when either cannot be had.
int qxVideo_OpenDisplay(const stdDisplayDeviceCaps* device, const stdVideoMode* mode);
// The device and mode both full-screen screens ask for.
void qxVideo_WantedDisplay(stdDisplayDeviceCaps* device, stdVideoMode* mode);
