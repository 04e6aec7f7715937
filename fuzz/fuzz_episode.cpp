// Reads arbitrary bytes as an episode file from memory, then walks it.
#include "Main/qxEpisode.h"
#include "fuzzSupport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzSupport_Start();
    fuzzSupport_PutInput("episode.qx", data, size);
    stdFile_t file = stdPlatform_pHS->fileOpen("episode.qx", "rt");
    if (!file)
        return 0;
    qxEpisodeRec episode = {};
    qxEpisode_Read(&episode, file);
    stdPlatform_pHS->fileClose(file);
    if (episode.count > 0) {
        qxEpisode_SelectByLevel(&episode, 1);
        qxEpisode_SelectByFile(&episode, "one.qxl");
        qxEpisode_Current(&episode);
    }
    qxEpisode_Free(&episode);
    return 0;
}
