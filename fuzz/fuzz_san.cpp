// The ".san" reader over whole files: the streamer fills the ring on this
// thread, the reader walks every frame through both codecs, the audio
// decoder and the palette paths.
#include "Video/VrellAudio.h"
#include "Video/VrellCodec47.h"
#include "Video/VrellCodec48.h"
#include "Video/VrellLog.h"
#include "Video/VrellReader.h"
#include "Video/VrellStreamer.h"
#include "fuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int Quiet(const char*, ...) { return 0; }

std::vector<uint8_t> gRingBytes(VRELLAUDIO_RING_SIZE);
VrellAudioRing gRing{gRingBytes.data(), 0, 0, VRELLAUDIO_RING_SIZE, nullptr, 0};

void OnIact(const uint8_t* p, uint32_t size, uint32_t)
{
    if (size >= 18 && p[0] == 8 && p[1] == 0 && p[6] == 0 && p[7] == 0)
        VrellAudio_Decode(&gRing, p + 18, size - 18);
}

void Start()
{
    static stdPlatformHooks hooks{};
    hooks.printError = Quiet;
    VrellLog_pHooks = &hooks;
    VrellStreamer_Open(160 * 120 + 16384, 160 * 120 + 16384 + 65536);
    VrellReader_Open(160, 120, nullptr, nullptr);
    VrellReader_OpenObjects(OnIact, 0, 0);
    const VrellCodecFn fns[] = {VrellCodec48, VrellCodec47};
    const int numbers[] = {48, 47};
    VrellReader_RegisterCodecs(2, fns, numbers, 160, 120);
}

} // namespace

static fuzzAim gFrame("a frame decoded");

FUZZ_TARGET(data, size)
{
    static bool ready = (Start(), true);
    (void)ready;
    // The streamer reads a real file: one in the run's own working folder.
    static const std::string path = "in.san";
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    VrellAudio_DecoderReset();
    VrellStreamer_Reset();
    VrellReader_Reset();
    VrellReader_Start(path.c_str());
    int idle = 0;
    for (int reads = 0; reads < 400 && idle < 3; reads++) {
        int status = VrellReader_ReadNext(reads % 3 == 2 ? VRELLDECODE_LATE : 0);
        gFrame.Reached(status == VRELLREAD_FRAME || status == VRELLREAD_EARLY_FRAME);
        if (status == VRELLREAD_END || (status & VRELLREAD_ERROR_BIT))
            break;
        if (status == VRELLREAD_NOT_YET) {
            uint32_t before = VrellStreamer_state.writePos.load();
            VrellStreamer_FillStep(VRELLSTREAMER_THREAD_STEP);
            idle = VrellStreamer_state.writePos.load() == before ? idle + 1 : 0;
        }
    }
    return 0;
}
