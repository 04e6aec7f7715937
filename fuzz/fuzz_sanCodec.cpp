// Codecs 47 and 48 over sequences of frame objects: each entry is a codec
// byte (48 or anything else for 47; bit 7 marks the player as late), a
// 16-bit length and the "FOBJ" payload.
#include "Video/VrellCodec47.h"
#include "Video/VrellCodec48.h"
#include "Video/VrellLog.h"
#include "fuzzSupport.h"

#include <cstring>
#include <vector>

namespace {

int Quiet(const char*, ...) { return 0; }

struct Bitmap {
    std::vector<uint8_t> store = std::vector<uint8_t>(sizeof(VrellRenderBitmap) + 160 * 120);
    VrellRenderBitmap* Get()
    {
        auto* b = reinterpret_cast<VrellRenderBitmap*>(store.data());
        b->pixels = store.data() + sizeof(VrellRenderBitmap);
        b->width = 160;
        b->height = 120;
        b->size = 160 * 120;
        return b;
    }
};

} // namespace

static fuzzAim g47("an object codec 47 decoded");
static fuzzAim g48("an object codec 48 decoded");

FUZZ_TARGET(data, size)
{
    static bool ready = false;
    static Bitmap bitmap;
    static VrellRect view{0, 0, 160, 120};
    if (!ready) {
        static stdPlatformHooks hooks{};
        hooks.printError = Quiet;
        VrellLog_pHooks = &hooks;
        VrellCodecCall open{};
        open.maxWidth = 160;
        open.maxHeight = 120;
        VrellCodec47(VRELLCODEC_OPEN, &open);
        VrellCodec48(VRELLCODEC_OPEN, &open);
        ready = true;
    }
    size_t pos = 0;
    while (pos + 3 <= size) {
        uint8_t codec = data[pos];
        size_t n = (size_t)data[pos + 1] | (size_t)data[pos + 2] << 8;
        pos += 3;
        n = std::min(n, size - pos);
        std::vector<uint8_t> object(data + pos, data + pos + n); // exactly n bytes, so reads past it are caught
        pos += n;
        VrellCodecCall call{};
        call.bitmap = bitmap.Get();
        call.viewport = &view;
        call.x = (int8_t)(object.empty() ? 0 : object[0]) / 4;
        call.object = object.data();
        call.size = (uint32_t)object.size();
        call.flags = codec & 0x80 ? VRELLDECODE_LATE : 0;
        if ((codec & 0x7F) == 48)
            g48.Reached(VrellCodec48(VRELLCODEC_DECODE, &call) >= 0);
        else
            g47.Reached(VrellCodec47(VRELLCODEC_DECODE, &call) >= 0);
    }
    return 0;
}
