// Golden payloads of the game layer's messages 48-60 for one fixed scene, and
// the record stream and header bytes a saved game gets from the game layer.
// The scene: a blade actor (thing 0, actor record 0, no blade), the local
// player (thing 1, slot 0, player record 0, a full blade and a first-person
// model with one busy track), a second player (thing 2, slot 1) and a bubble
// thing (thing 3); thing ids are 0x10000 + index.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

typedef std::vector<uint8_t> genBytes;

namespace genBladeNet {
constexpr uint32_t kIdBase = 0x10000;
constexpr int kMeshModel = 2;  // "mesh.3do"
constexpr int kPovModel = 1;   // "pov.3do"
constexpr int kKeyframe = 1;
constexpr int kWallTemplate = 1, kBloodTemplate = 2;
// A blade sized apart from the default character's (0.0032, 0.0018, 0.12), so that a
// record that loses its size shows.
constexpr float kFullLength = 0.45f, kBase = 0.006f, kTip = 0.004f, kLength = 0.2f;
constexpr int kTwinkleMin = 8, kTwinkleMax = 16;
constexpr int kSuper1 = 1, kSuper2 = 0, kSuper4 = 4;
// The busy first-person track (track 0).
constexpr uint32_t kTrackFlags = 0x1, kTrackWord = 0x20000;
constexpr int kTrackLow = 1, kTrackHigh = 3;
constexpr float kTrackSpeed = 15.0f, kTrackWeight = 1.0f, kTrackFrame = 2.5f, kTrackPrev = 2.0f;
// Waggle, the bubble on thing 3 and the local player inside it.
constexpr float kWaggle[3] = {0.1f, 0.2f, 0.3f};
constexpr float kWaggleRate = 2.0f;
constexpr int kBubbleType = 1;
constexpr float kBubbleRadius2 = 4.0f, kBubbleDistance = 2.25f;
// The target: on, thing 2, three colours.
constexpr int kTargetColors[3] = {10, 20, 30};
// The collision values of the local player's blade.
constexpr float kDamage = 5.0f, kReach = 0.5f, kSpare = 0.0f;
constexpr int kEpisodeEntry = 2;
} // namespace genBladeNet

genBytes genBladeNet_Collision();                     // 48
genBytes genBladeNet_BladeInfoPlayer();               // 49, 114 bytes
genBytes genBladeNet_BladeInfoActor();                // 49, 42 bytes
genBytes genBladeNet_PovState();                      // 50
genBytes genBladeNet_PovKey(int thingIndex);          // 51
genBytes genBladeNet_Target();                        // 53
genBytes genBladeNet_Bubbles();                       // 54
genBytes genBladeNet_Text(int number);                // 55
genBytes genBladeNet_EpisodeEntry(int level);         // 56
genBytes genBladeNet_Character(uint32_t thingId, const char* model, const char* sound, const char* edge,
                               const char* tip, int value); // 57 and 58
genBytes genBladeNet_WeaponMesh();                    // 59
genBytes genBladeNet_Team(int slot, int team, int personality); // 60
// The records of the save-extra hook in order: (id, payload).
std::vector<std::pair<int, genBytes>> genBladeNet_SaveExtra();
// The 36 bytes of the save-header hook for an episode and entry.
genBytes genBladeNet_SaveHeader(const char* episode, int entry);
