// Drives the keyframe reader over any text and reads every entry it keeps.
#include "General/stdCore.h"
#include "Render/rendKeyframe.h"
#include "fuzzSupport.h"

#include <cstddef>
#include <cstdint>

static fuzzAim gKey("a keyframe read");

FUZZ_TARGET(data, size)
{
    fuzzSupport_Start();
    fuzzSupport_PutInput("in.key", data, size);
    rendKeyframe* key = rendKeyframe_Load("in.key");
    if (!key)
        return 0;
    gKey.Reached();
    // The volatile sink forces every frame value to be read, so each entry and marker the loader
    // counted is actually touched.
    volatile float sink = 0.0f;
    // The loops follow the loader's own counts, and a count of zero or less reads nothing.
    for (int n = 0; n < key->numNodes; n++)
        for (int e = 0; e < key->aNodes[n].numEntries; e++)
            sink = sink + key->aNodes[n].aEntries[e].frame;
    for (int m = 0; m < key->numMarkers; m++)
        sink = sink + key->aMarkerFrames[m];
    (void)sink;
    rendKeyframe_Free(key);
    return 0;
}
