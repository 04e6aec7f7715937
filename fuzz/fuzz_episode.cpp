// Reads arbitrary bytes as an episode file from memory, then walks it.
#include "Main/qxEpisode.h"
#include "fuzzSupport.h"

#include <cstddef>
#include <cstdint>

// Writes the input as an in-memory episode file, opens it through the platform file hooks and
// reads it; when the read leaves a positive count, it selects by level 1, then by file name, and
// asks for the current entry.
static fuzzAim gEpisode("an episode with entries");

FUZZ_TARGET(data, size)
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
        gEpisode.Reached();
        qxEpisode_SelectByLevel(&episode, 1);
        qxEpisode_SelectByFile(&episode, "one.qxl");
        qxEpisode_Current(&episode);
    }
    // Runs whether or not any entries were read.
    qxEpisode_Free(&episode);
    return 0;
}
