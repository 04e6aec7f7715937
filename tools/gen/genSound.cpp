/*
 * Synthesizes short sound effects as byte samples centred on 128, either as falling tone sweeps or
 * as seeded noise, and wraps them as WAV bytes. It also pairs them with sound-class texts whose
 * lines name a mode, a sound and optional fields. genSound_Resources maps engine paths to all of
 * these bytes, and genSound_Dress writes the matching names into a level. Two registered writers
 * put the same files on disk: one for the demo, and one as parser fuzz seeds that adds a file of
 * lines a reader must skip.
 */
#include "genSound.h"

#include "genWav.h"

#include <cmath>

namespace {

std::string Bytes(const genBytes& b) { return std::string(b.begin(), b.end()); }

// A tone that falls from hz to a quarter of it over the frames, with a
// fading envelope: thuds, hurts and blasts.
genBytes Sweep(uint32_t rate, uint32_t frames, double hz, double amplitude)
{
    genBytes out;
    double phase = 0.0;
    for (uint32_t i = 0; i < frames; i++) {
        double t = (double)i / frames;
        // The step frequency is hz * (1 - 0.75t). Accumulating the phase keeps the glide
        // continuous instead of jumping between pitches. For example, with hz 300 at t = 0.5 the
        // tone is at 187.5 Hz.
        phase += 2.0 * M_PI * hz * (1.0 - 0.75 * t) / rate;
        double v = std::sin(phase) * amplitude * (1.0 - t);
        // Maps v in [-1, 1] onto 1..255 around the silent value 128. Amplitude and the (1 - t)
        // fade shrink the swing toward the end.
        out.push_back((uint8_t)std::lround(128.0 + 127.0 * v));
    }
    return out;
}

// Noise shaped by a fading envelope: steps and the explosion.
genBytes Noise(uint32_t frames, double amplitude, uint32_t seed)
{
    genBytes out;
    uint32_t x = seed;
    for (uint32_t i = 0; i < frames; i++) {
        // A linear congruential step, so the same seed always gives the same noise.
        x = x * 1103515245u + 12345u;
        // Takes 15 bits (0..32767) and spreads them over -1..+1. A value of 0 gives -1 and 32767
        // gives +1.
        double r = ((x >> 16) & 0x7fff) / 16383.5 - 1.0;
        out.push_back((uint8_t)std::lround(128.0 + 127.0 * r * amplitude * (1.0 - (double)i / frames)));
    }
    return out;
}

// Only the rate and the data are set here; every other field of the spec keeps its default.
std::string Effect(const genBytes& samples, uint32_t rate = 11025)
{
    genWavSpec s;
    s.rate = rate;
    s.data = samples;
    return Bytes(genWav_Build(s));
}

// The demo's classes: the player, the guard and the pick-ups.
const std::map<std::string, std::vector<std::string>>& Classes()
{
    // Built once on first use. std::map keeps the files sorted by name (actor, door, item,
    // player), and that order reaches the level's class list and the resource map. Each line is a
    // mode, a sound from genSound_Resources or "none", then optional fields.
    static const std::map<std::string, std::vector<std::string>> classes = {
        {"player.snd",
         {"lwalkhard step01.wav 0x80 0.5 4", "rwalkhard step02.wav 0x80 0.5 4", "jump jump01.wav 0x80",
          "landhard land01.wav 0x80", "hurtimpact hurt01.wav 0x10080 0.5 4", "hurtimpact hurt02.wav 0x10080 0.5 4",
          "hurtimpact hurt03.wav 0x10080 0.5 4", "drowning hurt03.wav 0x10080", "death1 death01.wav 0x80 1 6",
          "death2 death02.wav 0x80 1 6", "gasp land01.wav 0x880", "breath step02.wav 0x880 0.5 2 0.5"}},
        {"actor.snd",
         {"create pickup01.wav", "lwalkhard step01.wav 0x40 0.5 3", "rwalkhard step02.wav 0x40 0.5 3",
          "hurtimpact hurt01.wav 0x10080 1 5", "hurtimpact hurt02.wav 0x10080 1 5", "death1 death01.wav 0x80 1 8",
          "death2 death02.wav 0x80 1 8", "alert hurt03.wav 0x10080 1 8 0.8", "deflected land01.wav 0x40 1 4"}},
        {"item.snd", {"create none", "activate pickup01.wav 0x4040 0.5 3", "landhard land01.wav 0x40 0.2 2 0.5"}},
        {"door.snd", {"startmove hum01.wav 0x81 1 6", "moving hum01.wav 0x881 1 6 0.6", "stopmove land01.wav 0x40 1 6"}},
    };
    return classes;
}

} // namespace

std::string genSound_ClassText(const std::vector<std::string>& lines)
{
    // The comment header is always written, so an empty list still gives a one-line file.
    std::string text = "; sound class written by the varkhollow data generator\n";
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

std::map<std::string, std::string> genSound_Resources()
{
    std::map<std::string, std::string> files;
    // Seeds 1 and 2 give two different 1100-frame step noises, each about a tenth of a second at
    // 11025 samples per second.
    files["sound\\step01.wav"] = Effect(Noise(1100, 0.5, 1));
    files["sound\\step02.wav"] = Effect(Noise(1100, 0.5, 2));
    files["sound\\jump01.wav"] = Effect(Sweep(11025, 2200, 300.0, 0.6));
    files["sound\\land01.wav"] = Effect(Sweep(11025, 1600, 120.0, 0.8));
    files["sound\\hurt01.wav"] = Effect(Sweep(11025, 3300, 500.0, 0.7));
    files["sound\\hurt02.wav"] = Effect(Sweep(11025, 4400, 420.0, 0.8));
    files["sound\\hurt03.wav"] = Effect(Sweep(11025, 5500, 360.0, 0.9));
    files["sound\\death01.wav"] = Effect(Sweep(11025, 8800, 260.0, 0.9));
    // 11025 frames at 11025 per second makes this effect exactly one second long.
    files["sound\\death02.wav"] = Effect(Sweep(11025, 11025, 200.0, 1.0));
    files["sound\\pickup01.wav"] = Effect(genWav_Tone(1, 8, 11025, 2200, 1320.0, 0.5));
    files["sound\\boom01.wav"] = Effect(Noise(11025, 1.0, 3));
    genWavSpec hum;
    hum.channels = 2;
    hum.bits = 16;
    hum.data = genWav_Tone(2, 16, 22050, 11025, 110.0, 0.4);
    files["sound\\hum01.wav"] = Bytes(genWav_Build(hum));
    for (const auto& c : Classes())
        files["misc\\snd\\" + c.first] = genSound_ClassText(c.second);
    return files;
}

void genSound_Dress(genLevel* level)
{
    level->sounds = {"hum01.wav preload", "boom01.wav", "pickup01.wav", "hum01.wav preload"};
    level->soundsCount = 16;
    for (const auto& c : Classes())
        level->soundClasses.push_back(c.first);
    // The ambient sound is set only when the level has at least one sector.
    if (!level->sectors.empty()) {
        level->sectors[0].sound = "hum01.wav";
        level->sectors[0].soundVolume = 0.3f;
    }
    const std::map<std::string, std::string> classOf = {
        {"_walkplayer", "player.snd"}, {"_actor", "actor.snd"}, {"_item", "item.snd"}, {"door", "door.snd"}};
    for (std::string& line : level->templates) {
        // Matches on the first word of each template line; a line with no space is matched whole.
        // For example, a line starting "_actor " gets " soundclass=actor.snd" appended, and lines
        // with other names are left as they are.
        auto found = classOf.find(line.substr(0, line.find(' ')));
        if (found != classOf.end())
            line += " soundclass=" + found->second;
    }
}

namespace {

bool WriteDemoSoundClasses(const std::string& folder)
{
    bool ok = true;
    for (const auto& f : genSound_Resources()) {
        std::string path = f.first;
        // Turns the engine's backslash paths into '/' paths, so "sound\step01.wav" is written as
        // folder/sound/step01.wav.
        for (char& ch : path)
            if (ch == '\\')
                ch = '/';
        // Using &= keeps writing the remaining files after one fails; the result is false if any
        // write failed.
        ok &= genCore_WriteFile(folder + "/" + path, f.second);
    }
    return ok;
}
GEN_DEMO("soundclasses", 31, WriteDemoSoundClasses);

bool WriteSoundClassSeeds(const std::string& folder)
{
    bool ok = true;
    for (const auto& c : Classes())
        ok &= genCore_WriteFile(folder + "/" + c.first, genSound_ClassText(c.second));
    // Lines a reader must leave out: too few tokens, unknown modes, numbers
    // that do not scan, the reserved name, a missing sound.
    ok &= genCore_WriteFile(folder + "/odd.snd",
                            genSound_ClassText({"jump", "--reserved-- a.wav", "notamode a.wav", "fire1 a.wav zz 1x",
                                                "fire1 a.wav 80 1 2 3 4 5", "fire1 none", "landhard missing.wav",
                                                "hurtimpact a.wav 0xffffffff -1 -2 -3"}));
    return ok;
}
GEN_SEEDS("fuzz_soundclass", WriteSoundClassSeeds);

} // namespace
