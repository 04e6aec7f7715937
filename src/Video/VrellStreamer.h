// The video streamer: a thread of its own reads the video file (a plain
// file, never one inside an archive) in large
// sector-aligned reads into a ring, and the frame reader takes whole chunks
// from it as contiguous bytes (a chunk that crosses the ring's end is finished
// in the frame area behind it). The two threads share only atomics: each side
// publishes its position after it is done with the bytes.
#pragma once
#include "Platform/platFile.h"

#include <atomic>
#include <cstdint>
#include <thread>

enum {
    VRELLSTREAMER_SECTOR = 2048,
    VRELLSTREAMER_THREAD_STEP = 0x6000,
    VRELLSTREAMER_IDLE_MS = 100,
    VRELLSTREAMER_NAME_MAX = 260,
};

// Answers of VrellStreamer_GetChunk.
enum VrellChunkAnswer {
    VRELLCHUNK_OK = 0,
    VRELLCHUNK_RESTART = 1,   // the streamer has just repositioned: ask again
    VRELLCHUNK_NOT_YET = -1,  // the bytes have not been streamed yet
    VRELLCHUNK_TOO_LARGE = -2, // no chunk of that size can ever be handed out
    VRELLCHUNK_CUT = -3,      // the file ends before the bytes asked for
};

struct VrellStreamerState {
    uint8_t* pBlock;
    uint8_t* pRingBase;
    uint8_t* pRingEnd;
    uint32_t ringSize;
    uint32_t frameAreaSize;
    std::atomic<uint32_t> writePos;       // ring offset, thread
    std::atomic<uint32_t> readPos;        // ring offset, main
    uint32_t pending;                     // main only
    bool bRequestInProgress;              // main only
    platFileHandle file;                  // thread (main only while no thread runs)
    long fileSize;                        // thread
    std::atomic<long> filePos;            // thread
    std::atomic<int> bFileOpen;           // thread
    std::atomic<int> bAtEnd;              // thread: every byte of the file is in the ring
    std::atomic<uint32_t> skip;           // thread at a reposition, main at the first chunk
    std::atomic<int> bRepositionRequest;  // main sets, thread clears
    char targetName[VRELLSTREAMER_NAME_MAX]; // main, published by bRepositionRequest
    int bTargetHasName;
    uint32_t targetOffset;
    std::atomic<int> bRepositionDone;     // thread sets, main clears
    std::atomic<uint32_t> repositionStart; // thread
    std::atomic<int> bReady;              // thread
    std::atomic<int> bStop;               // 1 while no thread runs or while it is asked to end
    std::atomic<uint32_t> fillSteps;      // fill steps run, for tests
    int openCount;
    std::thread thread;
};

extern VrellStreamerState VrellStreamer_state;

// First open allocates the block (ring, then the frame area); 0 on success.
int VrellStreamer_Open(uint32_t frameAreaSize, uint32_t blockSize);
void VrellStreamer_Close();
void VrellStreamer_Reset();
// name null keeps the open file.
void VrellStreamer_RequestReposition(const char* name, uint32_t offset);
void VrellStreamer_FillStep(uint32_t stepSize);
// *out points at size contiguous bytes when the answer is VRELLCHUNK_OK.
int VrellStreamer_GetChunk(uint32_t size, const uint8_t** out);
// Whether a reposition has been carried out and not yet seen by GetChunk.
bool VrellStreamer_JustRepositioned();
// The thread: started by the player's play, ended by its stop. Stop waits in
// 100 ms steps, at most about five seconds, then joins the thread.
bool VrellStreamer_StartThread();
void VrellStreamer_StopThread();
bool VrellStreamer_ThreadRuns();
