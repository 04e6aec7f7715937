// The sound-class file reader over an in-memory file, with the sound system
// started on the headless device and one WAV to find, so entries with and
// without sounds are both made. Every list must hold as many entries as its
// first entry counts, and mode 0 stays empty.
#include "Engine/drevSound.h"
#include "Engine/drevSoundClass.h"
#include "World/drevWorld.h"
#include "fuzzSupport.h"
#include "genWav.h"

#include <cstdlib>

namespace {

void Start()
{
    setenv("VARKHOLLOW_HEADLESS", "1", 1);
    fuzzSupport_Start();
    drevSound_Startup();
    drevSoundClass_Startup();
}

std::string Wav()
{
    genWavSpec s;
    s.data = genBytes(64, 0x80);
    genBytes b = genWav_Build(s);
    return std::string(b.begin(), b.end());
}

} // namespace

static fuzzAim gClass("a sound class read");

FUZZ_TARGET(data, size)
{
    static bool bReady = (Start(), true);
    static const std::string wav = Wav();
    (void)bReady;
    fuzzSupport_PutInput("misc\\snd\\fuzz.snd", data, size);
    genText_MemPut("sound\\a.wav", wav);
    drevWorldRec world{};
    world.aSounds = (drevSoundRec*)drevWorld_AllocArray(9, sizeof(drevSoundRec));
    world.sizeSounds = 9;
    world.aSoundClasses = (drevSoundClassRec*)drevWorld_AllocArray(2, sizeof(drevSoundClassRec));
    world.sizeSoundClasses = 2;
    drevWorld_pLoading = &world;
    if (drevSoundClassRec* c = drevSoundClass_Load("fuzz.snd")) {
        gClass.Reached();
        if (c->aModes[0])
            __builtin_trap();
        for (const drevSoundClassEntry* first : c->aModes) {
            uint32_t n = 0;
            for (const drevSoundClassEntry* e = first; e; e = e->next)
                n++;
            if (first && first->count != n)
                __builtin_trap();
        }
    }
    drevSoundClass_FreeWorldClasses(&world);
    drevSound_FreeWorldSounds(&world);
    drevWorld_pLoading = nullptr;
    return 0;
}
