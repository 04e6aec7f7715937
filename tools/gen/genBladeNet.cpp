/*
 * Serialises the golden message payloads of the fixed scene described by the genBladeNet
 * constants, each as a separate byte vector. The save-extra and save-header builders reuse the
 * same record writers, and WriteSeeds turns every payload into fuzz seeds with a two-byte prefix.
 * The byte order and width of each field follow from the stdByteWriter call used. Any change to a
 * field order here changes the golden bytes the tests compare against.
 */
#include "genBladeNet.h"

#include "General/stdByteIO.h"
#include "genCore.h"

#include <cstdio>
#include <string>

using namespace genBladeNet;

namespace {

// Names are fixed 32-byte fields, so every name adds exactly 32 bytes to a record.
void Name(stdByteWriter& w, const char* s) { w.FixedString(s, 32); }

} // namespace

genBytes genBladeNet_Collision()
{
    stdByteWriter w;
    w.U16(1);
    w.F32(kDamage);
    w.F32(kReach);
    w.F32(kSpare);
    return w.bytes;
}

// The field sum is 114 bytes: 28 bytes of ids, model, twinkle range and three sizes, two 32-byte
// material names, then the length, three template slots (the last -1) and three super values.
genBytes genBladeNet_BladeInfoPlayer()
{
    stdByteWriter w;
    w.S16(0);
    w.S16(0);
    w.S32((int32_t)(kIdBase + 1));
    w.S32(kMeshModel);
    w.S16(kTwinkleMin);
    w.S16(kTwinkleMax);
    w.F32(kFullLength);
    w.F32(kBase);
    w.F32(kTip);
    Name(w, "edge.mat");
    Name(w, "tip.mat");
    w.F32(kLength);
    w.S32(kWallTemplate);
    w.S32(kBloodTemplate);
    w.S32(-1);
    w.S16(kSuper1);
    w.S16(kSuper2);
    w.S16(kSuper4);
    return w.bytes;
}

// Same opening fields as the player record but with no blade: model -1, zero sizes, no material
// names and no length. This brings it to 42 bytes.
genBytes genBladeNet_BladeInfoActor()
{
    stdByteWriter w;
    w.S16(1);
    w.S16(0);
    w.S32((int32_t)kIdBase);
    w.S32(-1);
    w.S16(0);
    w.S16(0);
    w.F32(0.0f);
    w.F32(0.0f);
    for (int i = 0; i < 3; i++)
        w.S32(-1);
    for (int i = 0; i < 3; i++)
        w.S16(0);
    return w.bytes;
}

genBytes genBladeNet_PovState()
{
    stdByteWriter w;
    w.S32(0);
    w.S32(kPovModel);
    w.S32((int32_t)kTrackFlags);
    w.S32(kKeyframe);
    w.S32((int32_t)kTrackWord);
    w.S16(kTrackLow);
    w.S16(kTrackHigh);
    w.F32(kTrackSpeed);
    w.F32(kTrackWeight);
    w.F32(kTrackFrame);
    w.F32(kTrackPrev);
    for (int i = 0; i < 3; i++)
        w.S32(0);
    return w.bytes;
}

// Ten bytes: the thing index and keyframe as 16-bit values, then 2 and the 32-bit 0x10.
genBytes genBladeNet_PovKey(int thingIndex)
{
    stdByteWriter w;
    w.U16((uint16_t)thingIndex);
    w.U16(kKeyframe);
    w.S16(2);
    w.S32(0x10);
    return w.bytes;
}

genBytes genBladeNet_Target()
{
    stdByteWriter w;
    w.S16(1);
    w.S16(2);
    for (int c : kTargetColors)
        w.S16((int16_t)c);
    return w.bytes;
}

// Waggle vector and rate, then a list of one bubble (thing 0x10003, type, squared radius), then a
// list of one membership (type, distance).
genBytes genBladeNet_Bubbles()
{
    stdByteWriter w;
    for (float v : kWaggle)
        w.F32(v);
    w.F32(kWaggleRate);
    w.S16(1);
    w.S32((int32_t)(kIdBase + 3));
    w.S32(kBubbleType);
    w.F32(kBubbleRadius2);
    w.S16(1);
    w.S32(kBubbleType);
    w.F32(kBubbleDistance);
    return w.bytes;
}

genBytes genBladeNet_Text(int number)
{
    stdByteWriter w;
    w.S32(number);
    return w.bytes;
}

genBytes genBladeNet_EpisodeEntry(int level)
{
    stdByteWriter w;
    w.S32(level);
    return w.bytes;
}

genBytes genBladeNet_Character(uint32_t thingId, const char* model, const char* sound, const char* edge,
                               const char* tip, int value)
{
    stdByteWriter w;
    w.S32((int32_t)thingId);
    Name(w, model);
    Name(w, sound);
    Name(w, edge);
    Name(w, tip);
    w.S16((int16_t)value);
    return w.bytes;
}

genBytes genBladeNet_WeaponMesh()
{
    stdByteWriter w;
    w.S32((int32_t)(kIdBase + 1));
    w.S32(kMeshModel);
    w.S16(kTwinkleMin);
    w.S16(kTwinkleMax);
    return w.bytes;
}

genBytes genBladeNet_Team(int slot, int team, int personality)
{
    stdByteWriter w;
    w.S16((int16_t)slot);
    w.S16((int16_t)team);
    w.S16((int16_t)personality);
    return w.bytes;
}

// The order matters and id 49 appears twice, player record before actor record.
std::vector<std::pair<int, genBytes>> genBladeNet_SaveExtra()
{
    return {
        {49, genBladeNet_BladeInfoPlayer()},
        {58, genBladeNet_Character(kIdBase + 1, "zz.3do", "zq.snd", "edge.mat", "tip.mat", 0)},
        {50, genBladeNet_PovState()},
        {54, genBladeNet_Bubbles()},
        {49, genBladeNet_BladeInfoActor()},
        {53, genBladeNet_Target()},
    };
}

// 32 bytes of episode name plus the 32-bit entry give the 36 bytes of the header hook.
genBytes genBladeNet_SaveHeader(const char* episode, int entry)
{
    stdByteWriter w;
    Name(w, episode);
    w.S32(entry);
    return w.bytes;
}

namespace {

// Seeds of the message target: a byte of the message id, a byte of the
// sender (0 saved game, 1 host, 2 the other client), then the payload.
bool WriteSeeds(const std::string& folder)
{
    std::vector<std::pair<int, genBytes>> all = genBladeNet_SaveExtra();
    all.push_back({48, genBladeNet_Collision()});
    all.push_back({51, genBladeNet_PovKey(1)});
    all.push_back({55, genBladeNet_Text(7)});
    all.push_back({56, genBladeNet_EpisodeEntry(3)});
    all.push_back({57, genBladeNet_Character(kIdBase + 2, "zqh4.3do", "zq.snd", "red0.mat", "red1.mat", 2)});
    all.push_back({59, genBladeNet_WeaponMesh()});
    all.push_back({60, genBladeNet_Team(1, 2, 3)});
    all.push_back({36, genBytes(8, 0)});
    all.push_back({255, genBladeNet_SaveHeader("demo", kEpisodeEntry)});
    int n = 0;
    // Each payload yields three seeds, one per sender. n is the payload's place in the list, so
    // the two id-49 records get distinct file names such as "msg49_0_1" and "msg49_4_1". The first
    // failed write ends the loop and returns false.
    for (const auto& [id, payload] : all) {
        for (uint8_t sender = 0; sender < 3; sender++) {
            genBytes seed = {(uint8_t)id, sender};
            seed.insert(seed.end(), payload.begin(), payload.end());
            char name[32];
            snprintf(name, sizeof name, "/msg%02d_%d_%d", id, n, sender);
            if (!genCore_WriteFile(folder + name, seed))
                return false;
        }
        n++;
    }
    return true;
}

} // namespace

GEN_SEEDS("fuzz_bladenet", WriteSeeds);
