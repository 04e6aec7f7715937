// The video player core: owns the streaming block, starts the streamer
// thread, asks the frame reader for the next frame once the last one has been
// shown, feeds the decoded sound to the audio driver, keeps the pictures in
// step with the audio clock, runs palette changes and fades, and copies the
// decoded picture into the caller's surface, optionally pixel-doubled.
// Entry points return 0 for success; all run on the main thread.
#pragma once
#include "General/stdCore.h"
#include "Video/KVTVrellTypes.h"
#include "Video/VrellAudio.h"

#include <cstdint>

enum {
    KVTVRELL_PLAY_DOUBLE = 0x1,      // choose pixel doubling from the rectangle
    KVTVRELL_PLAY_ALWAYS_DRAW = 0x8, // never skip a draw when late
    KVTVRELL_DEFAULT_FPS = 12,
    KVTVRELL_FRAME_AREA_EXTRA = 204800,
    KVTVRELL_WAIT_STEP_MS = 25,
    KVTVRELL_WAIT_LIMIT_MS = 10000, // a step never waits longer for data
};

// Palette modes reported by KVTVrell_Step.
enum { KVTVRELL_PALETTE_NONE = 0, KVTVRELL_PALETTE_AFTER = 1, KVTVRELL_PALETTE_BEFORE = 2 };

// The caller's surface: the byte of picture position (0, 0) and the row distance.
struct VrellBlitTarget {
    uint8_t* pixels;
    int pitch;
};
// The visible part in picture coordinates.
struct VrellBlitRect {
    int x, y, width, height;
};

struct KVTVrellFade {
    uint32_t from[256];
    uint32_t to[256];
    int start;
    int length;
    int remaining;
};

struct KVTVrellState {
    stdPlatformHooks* pHooks;
    int bInitialised;
    int bStarted;
    int bOpen;
    uint32_t playFlags;
    int bPaused;
    int bStopped;
    int bAudioPaused;
    int bFirstFrame;
    int bLate;
    int skipCount;
    int frameRate;
    int frameCount;
    int decodedFrame;
    int shownFrame;
    int audioFrame; // frame of the last audio chunk, -1 for none
    int bFramePending;
    int pendingPaletteMode;
    int subtitleId;
    int lastStatus;
    uint32_t startTime;
    uint32_t lastFrameTime;
    int bClockBase;
    uint32_t clockBase;
    uint32_t palette[256]; // red bits 0-7, green 8-15, blue 16-23
    KVTVrellFade fade;
    VrellAudioDriver driver;
    VrellAudioRing ring;
    int bHeapRing;
};
extern KVTVrellState KVTVrell_state;

int KVTVrell_Initialize(stdPlatformHooks* hooks, VrellModuleTable* table);
int KVTVrell_Shutdown();
int KVTVrell_SysStartup();
int KVTVrell_SysShutdown();
void KVTVrell_SetAudioDriver(const VrellAudioDriver* driver);
// A handle (non-null) on success.
KVTVrellState* KVTVrell_Open(uint32_t blockSize, int width, int height);
int KVTVrell_Play(const char* fileName, uint32_t playFlags);
int KVTVrell_Step(int* frameReady, int* finished, int* subtitleId, int* paletteMode, uint32_t* palette);
void KVTVrell_Blit(const VrellBlitTarget* target, const VrellBlitRect* rect);
int KVTVrell_Pause();
int KVTVrell_Resume();
int KVTVrell_Stop();
int KVTVrell_Close();
// The sleep of the step's wait for data (tests put a fake clock's here).
void KVTVrell_SetSleep(void (*sleep)(uint32_t ms));
// The frames due now (1 before the first frame or after a 200 ms pause).
int KVTVrell_FramesDue();
