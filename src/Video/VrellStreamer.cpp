// The video streamer (see VrellStreamer.h).
#include "Video/VrellStreamer.h"

#include "Platform/platClock.h"
#include "Video/VrellLog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// The streamer's single shared state. Value-initialised, so every position, flag and pointer is
// zero until VrellStreamer_Open sets up the block and marks bStop as 1 (no thread running).
VrellStreamerState VrellStreamer_state{};

namespace {

VrellStreamerState& S = VrellStreamer_state;

// With VRELLSTREAMER_IDLE_MS at 100, StopThread polls 50 times, so it waits about five seconds
// before it gives up and joins.
constexpr int kStopPolls = 50;
// An idle sleep of 100 ms is cut into ten 10 ms sleeps, so a stop request is seen within about 10
// ms.
constexpr uint32_t kSleepSliceMs = 10;

// Clears the low 11 bits, which works because the sector size 2048 is a power of two; for example
// 5000 becomes 4096.
uint32_t RoundDownSector(uint32_t v) { return v & ~(uint32_t)(VRELLSTREAMER_SECTOR - 1); }

// The idle sleep of the thread, cut short when it is asked to stop (and
// skipped on the main thread's own fill, when no thread runs).
void IdleSleep()
{
    for (uint32_t waited = 0; waited < VRELLSTREAMER_IDLE_MS; waited += kSleepSliceMs) {
        if (S.bStop.load(std::memory_order_acquire))
            return;
        platClock_Sleep(kSleepSliceMs);
    }
}

// Leaves no file and every flag cleared. FillStep then only idles, and GetChunk answers
// VRELLCHUNK_NOT_YET until a reposition reopens the file.
void CloseFile()
{
    if (S.file)
        platFile_Close(S.file);
    S.file = 0;
    S.fileSize = 0;
    S.filePos.store(0, std::memory_order_relaxed);
    S.bFileOpen.store(0, std::memory_order_release);
    S.bAtEnd.store(0, std::memory_order_release);
}

// Carries out a reposition request; false when the named file did not open.
bool Reposition()
{
    // The new file is opened before the old one is closed, so a failed open keeps the previous
    // file. Clearing the request on failure stops every later step from retrying the same name.
    if (S.bTargetHasName) {
        platFileHandle f = platFile_Open(S.targetName, "rb");
        if (!f) {
            VrellLog_Error("File Streamer:  Cannot open %s\n", S.targetName);
            S.bRepositionRequest.store(0, std::memory_order_release);
            return false;
        }
        CloseFile();
        S.file = f;
        // Seeks to the end (origin 2) to measure the size. A negative tell is taken as an empty
        // file.
        platFile_Seek(f, 0, 2);
        S.fileSize = std::max(platFile_Tell(f), 0L);
    }
    if (!S.file) {
        S.bRepositionRequest.store(0, std::memory_order_release);
        return false;
    }
    // Reads always start on a sector boundary. For example, a target of 5000 seeks to 4096 and
    // leaves a skip of 904, which GetChunk adds in front of the first chunk.
    uint32_t rounded = RoundDownSector(S.targetOffset);
    platFile_Seek(S.file, (long)rounded, 0);
    S.skip.store(S.targetOffset - rounded, std::memory_order_relaxed);
    S.filePos.store((long)rounded, std::memory_order_relaxed);
    S.bAtEnd.store(0, std::memory_order_relaxed);
    S.bFileOpen.store(1, std::memory_order_relaxed);
    // The restarted data begins at the current write position. GetChunk moves the read position
    // there, so bytes still unread from before the reposition are dropped.
    S.repositionStart.store(S.writePos.load(std::memory_order_relaxed), std::memory_order_relaxed);
    S.bReady.store(0, std::memory_order_relaxed);
    // Done is stored before the request is cleared. GetChunk tests the request first, so once it
    // sees no request it also sees the reposition as done.
    S.bRepositionDone.store(1, std::memory_order_release);
    S.bRepositionRequest.store(0, std::memory_order_release);
    return true;
}

// Bytes the thread may write at the write position now.
uint32_t FreeSpace()
{
    uint32_t write = S.writePos.load(std::memory_order_relaxed);
    uint32_t read = S.readPos.load(std::memory_order_acquire);
    // The writer stays more than a sector behind the reader, in whole sectors. For example, read
    // 10240 and write 2048 give 8192 - 2048 = 6144 bytes.
    if (write < read) {
        if (read - write < 2 * VRELLSTREAMER_SECTOR)
            return 0;
        return RoundDownSector(read - write - VRELLSTREAMER_SECTOR);
    }
    uint32_t toEnd = S.ringSize - write;
    // With the reader at 0 the writer stops a sector short of the ring's end. Otherwise it would
    // wrap onto the reader, and equal positions read as an empty ring.
    if (read != 0)
        return toEnd;
    return toEnd > VRELLSTREAMER_SECTOR ? toEnd - VRELLSTREAMER_SECTOR : 0;
}

} // namespace

int VrellStreamer_Open(uint32_t frameAreaSize, uint32_t blockSize)
{
    // Nested opens only count; their sizes are not checked.
    if (S.openCount > 0) {
        S.openCount++;
        return 0;
    }
    if (blockSize <= frameAreaSize)
        return 1;
    // The ring is what is left of the block after the frame area, rounded down to whole sectors.
    // For example, a 0x40000 block with a 0x10000 frame area gives a 0x30000 ring.
    uint32_t ringSize = RoundDownSector(blockSize - frameAreaSize);
    if (ringSize < 4 * VRELLSTREAMER_SECTOR)
        return 1;
    // A sector of slack behind the frame area: the first chunk after a
    // reposition is handed out with its skip in front of it.
    S.pBlock = static_cast<uint8_t*>(calloc((size_t)ringSize + frameAreaSize + VRELLSTREAMER_SECTOR, 1));
    if (!S.pBlock)
        return 1;
    S.pRingBase = S.pBlock;
    S.pRingEnd = S.pBlock + ringSize;
    S.ringSize = ringSize;
    S.frameAreaSize = frameAreaSize;
    S.openCount = 1;
    S.bStop.store(1, std::memory_order_release);
    VrellStreamer_Reset();
    return 0;
}

void VrellStreamer_Close()
{
    // Only the last close releases anything. The thread is stopped before the file and block go,
    // because it reads into the block.
    if (S.openCount <= 0 || --S.openCount > 0)
        return;
    VrellStreamer_StopThread();
    CloseFile();
    free(S.pBlock);
    S.pBlock = S.pRingBase = S.pRingEnd = nullptr;
    S.ringSize = S.frameAreaSize = 0;
}

void VrellStreamer_Reset()
{
    S.writePos.store(0, std::memory_order_relaxed);
    S.readPos.store(0, std::memory_order_relaxed);
    S.bRepositionRequest.store(0, std::memory_order_relaxed);
    S.bRepositionDone.store(0, std::memory_order_relaxed);
    S.bReady.store(0, std::memory_order_relaxed);
    S.skip.store(0, std::memory_order_relaxed);
    S.pending = 0;
    S.bRequestInProgress = false;
    CloseFile();
}

void VrellStreamer_RequestReposition(const char* name, uint32_t offset)
{
    S.bTargetHasName = name != nullptr;
    if (name) {
        // Names longer than 259 characters are truncated. The name is written before the release
        // store of the request, so the thread reading it sees it complete.
        strncpy(S.targetName, name, sizeof S.targetName - 1);
        S.targetName[sizeof S.targetName - 1] = 0;
    }
    S.targetOffset = offset;
    S.bRepositionRequest.store(1, std::memory_order_release);
}

void VrellStreamer_FillStep(uint32_t stepSize)
{
    S.fillSteps.fetch_add(1, std::memory_order_relaxed);
    uint32_t limit = stepSize;
    // The step that carries out a reposition may fill up to the whole frame area instead of
    // stepSize.
    if (S.bRepositionRequest.load(std::memory_order_acquire) && Reposition())
        limit = S.frameAreaSize;
    long filePos = S.filePos.load(std::memory_order_relaxed);
    if (!S.file || filePos >= S.fileSize) {
        // Every byte is in the ring already, also when the file holds none:
        // a reader waiting for more learns that the file ends.
        if (S.file)
            S.bAtEnd.store(1, std::memory_order_release);
        IdleSleep();
        return;
    }
    uint32_t window = std::min(FreeSpace(), limit);
    // The step waits unless at least a sector is free or the file's remaining tail fits the
    // window.
    if (window < VRELLSTREAMER_SECTOR && window < (uint32_t)(S.fileSize - filePos)) {
        IdleSleep();
        return;
    }
    uint32_t count = (uint32_t)std::min<long>(window, S.fileSize - filePos);
    uint32_t write = S.writePos.load(std::memory_order_relaxed);
    size_t got = platFile_Read(S.file, S.pRingBase + write, count);
    // On a short read the file is put back where this step began and nothing is published, so the
    // next step reads the same bytes again.
    if (got != count) {
        platFile_Seek(S.file, filePos, 0);
        return;
    }
    // Only the bytes really read are published, so a cut file never hands
    // out stale ring bytes as data.
    filePos += count;
    write += count;
    if (write >= S.ringSize)
        write = 0;
    S.filePos.store(filePos, std::memory_order_relaxed);
    S.writePos.store(write, std::memory_order_release);
    // Published after the write position: whoever sees the end sees every byte.
    S.bAtEnd.store(filePos >= S.fileSize, std::memory_order_release);
    // bReady becomes 1 only on the first fill after a reposition that GetChunk has not yet seen.
    if (S.bRepositionDone.load(std::memory_order_relaxed))
        S.bReady.store(1, std::memory_order_release);
}

int VrellStreamer_GetChunk(uint32_t size, const uint8_t** out)
{
    *out = nullptr;
    if (!S.bFileOpen.load(std::memory_order_acquire) || S.bRepositionRequest.load(std::memory_order_acquire))
        return VRELLCHUNK_NOT_YET;
    // A chunk bigger than the ring can hold would never arrive: refused like
    // one bigger than the frame area.
    if (size > S.frameAreaSize || size > S.ringSize - 2 * VRELLSTREAMER_SECTOR) {
        VrellLog_Error("File Streamer:  Invalid frame size %ld\n", (long)size);
        return VRELLCHUNK_TOO_LARGE;
    }
    uint32_t read = S.readPos.load(std::memory_order_relaxed);
    // The previous chunk's bytes (pending) are released only when a new request begins. A pointer
    // handed out stays valid until the next call, and repeated NOT_YET answers do not release
    // anything twice.
    if (!S.bRequestInProgress) {
        read += S.pending;
        if (read >= S.ringSize)
            read -= S.ringSize;
        S.pending = 0;
        S.readPos.store(read, std::memory_order_release);
        S.bRequestInProgress = true;
    }
    // After a reposition the read position jumps to where the new data starts. The caller gets
    // RESTART and must ask again for its chunk at the new offset.
    if (S.bRepositionDone.load(std::memory_order_acquire)) {
        S.bRepositionDone.store(0, std::memory_order_relaxed);
        S.bReady.store(0, std::memory_order_relaxed);
        read = S.repositionStart.load(std::memory_order_relaxed);
        S.readPos.store(read, std::memory_order_release);
        S.pending = 0;
        S.bRequestInProgress = false;
        return VRELLCHUNK_RESTART;
    }
    uint32_t skip = S.skip.load(std::memory_order_relaxed);
    // The skip applies only to the first chunk after a reposition. It is consumed with the chunk
    // and cleared once that chunk is handed out.
    uint32_t need = size + skip;
    bool atEnd = S.bAtEnd.load(std::memory_order_acquire);
    uint32_t write = S.writePos.load(std::memory_order_acquire);
    uint32_t avail = write >= read ? write - read : write + S.ringSize - read;
    if (avail < need)
        return atEnd ? VRELLCHUNK_CUT : VRELLCHUNK_NOT_YET;
    S.pending = need;
    S.bRequestInProgress = false;
    // For a chunk crossing the ring's end, the wrapped part is copied from the ring's start into
    // the frame area behind it. For example, with a 0x30000 ring, read 0x2F000 and need 0x2000,
    // 0x1000 bytes are copied.
    if (read + need > S.ringSize)
        memcpy(S.pRingEnd, S.pRingBase, read + need - S.ringSize);
    S.skip.store(0, std::memory_order_relaxed);
    *out = S.pRingBase + read + skip;
    return VRELLCHUNK_OK;
}

bool VrellStreamer_JustRepositioned() { return S.bRepositionDone.load(std::memory_order_acquire) != 0; }

bool VrellStreamer_StartThread()
{
    // Refused while a thread is already joinable or before Open has allocated the block.
    if (S.thread.joinable() || !S.pBlock)
        return false;
    S.bStop.store(0, std::memory_order_release);
    S.thread = std::thread([] {
        while (!S.bStop.load(std::memory_order_acquire))
            VrellStreamer_FillStep(VRELLSTREAMER_THREAD_STEP);
        // Clearing bStop on exit is the thread's acknowledgement, which StopThread polls for.
        S.bStop.store(0, std::memory_order_release);
    });
    return true;
}

void VrellStreamer_StopThread()
{
    if (!S.thread.joinable())
        return;
    S.bStop.store(1, std::memory_order_release);
    int polls = 0;
    while (S.bStop.load(std::memory_order_acquire) && polls++ < kStopPolls)
        platClock_Sleep(VRELLSTREAMER_IDLE_MS);
    if (S.bStop.load(std::memory_order_acquire))
        VrellLog_Error("File Streamer:  thread did not stop in time\n");
    S.thread.join();
    // Set again after the join because 1 marks that no thread runs.
    S.bStop.store(1, std::memory_order_release);
}

bool VrellStreamer_ThreadRuns() { return S.thread.joinable(); }
