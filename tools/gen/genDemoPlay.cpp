// The input script that plays the demo episode as a player would: a first
// run's new player and New game, then keys held and released and the mouse
// moved through both levels to the credits, with a death in level 2 and the
// level started again after it. Ticks in a level are the game's
// 20 ms steps; the player walks about 0.73 units a second and a mouse count
// turns the view by about 0.18 degrees.
#include "genDemo.h"

#include <cmath>
#include <string>

namespace {

constexpr float kTicksPerSecond = 50.0f;
constexpr float kWalkSpeed = 0.733f;
constexpr float kDegreesPerCount = 0.353f;
constexpr int kMaxCountsPerTick = 60;
// SDL scan codes the player's keys have.
const char kFire[] = "224";  // left Ctrl
const char kActivate[] = "Space";
const char kLookUp[] = "75";   // Page Up
const char kLookDown[] = "78"; // Page Down
const char kCentre[] = "74";   // Home
const char kQuickSave[] = "66"; // F9

struct Script {
    std::string text;
    int pending = 0;

    void Step(const std::string& action)
    {
        text += std::to_string(pending) + " " + action + "\n";
        pending = 0;
    }
    void Note(const std::string& comment) { text += "# " + comment + "\n"; }
    void Wait(int ticks) { pending += ticks; }
    void WaitSeconds(float seconds) { Wait((int)std::lround(seconds * kTicksPerSecond)); }
    // Turns right by the degrees (left when negative) with the mouse, a
    // little on each tick so that no tick's turn passes the turn rate.
    void Turn(float degrees)
    {
        int counts = (int)std::lround(degrees / kDegreesPerCount);
        while (counts != 0) {
            const int step = counts > kMaxCountsPerTick ? kMaxCountsPerTick
                                                       : (counts < -kMaxCountsPerTick ? -kMaxCountsPerTick : counts);
            Step("mouse " + std::to_string(step) + " 0");
            Wait(1);
            counts -= step;
        }
        Wait(5);
    }
    // Walks forward about this far: held long enough to reach the walking
    // speed and cover the distance, less what the player slides on after.
    void Walk(float units, const char* key = "Up")
    {
        Step(std::string("hold ") + key);
        WaitSeconds((units + 0.1f) / kWalkSpeed);
        Step(std::string("release ") + key);
        Wait(25);
    }
    void Press(const char* key)
    {
        Step(std::string("key ") + key);
        Wait(2);
    }
    void Hold(const char* key, float seconds)
    {
        Step(std::string("hold ") + key);
        WaitSeconds(seconds);
        Step(std::string("release ") + key);
        Wait(10);
    }
    // Moves the mouse toward the player (positive) or away, a step a tick.
    void Nod(int counts, int steps)
    {
        for (int i = 0; i < steps; i++) {
            Step("mouse 0 " + std::to_string(counts));
            Wait(1);
        }
        Wait(20);
    }
    void Fire(float seconds)
    {
        Step(std::string("hold ") + kFire);
        WaitSeconds(seconds);
        Step(std::string("release ") + kFire);
        Wait(5);
    }
};

void Menus(Script* s)
{
    s->Note("A first run's new player, Single player and New game.");
    s->text += "5 key A\n2 key n\n2 key n\n2 key Return\n30 click 320 220\n30 key Return\n";
}

void Level1(Script* s)
{
    s->Note("Level 1: a look up and down with the keys and the mouse, the map, a quick save.");
    s->Step("level 1");
    s->Wait(60);
    s->Hold(kLookUp, 0.5f);
    s->Hold(kCentre, 0.8f);
    s->Hold(kLookDown, 0.5f);
    s->Hold(kCentre, 0.8f);
    s->Nod(-60, 3);
    s->Nod(70, 5);
    s->Hold(kCentre, 0.8f);
    s->Press("Tab");
    s->Wait(30);
    s->Press("Tab");
    s->Wait(10);
    s->Press(kQuickSave);
    s->Wait(30);
    s->Note("The health vial beside the start, then the door.");
    s->Turn(90.0f);
    s->Walk(1.0f);
    s->Turn(-90.0f);
    s->Walk(1.6f);
    s->Press(kActivate);
    s->Wait(100);
    s->Note("Down the corridor: the blade fighter comes from the hall; wait for it and cut it down.");
    s->Walk(2.3f);
    s->Fire(7.0f);
    s->Note("Into the hall, along its south wall over the crossbow and its bolts.");
    s->Walk(1.5f);
    s->Turn(-90.0f);
    s->Walk(1.0f);
    s->Turn(-90.0f);
    s->Walk(0.6f);
    s->Turn(90.0f);
    s->Walk(1.0f);
    s->Note("Onto the lift in the hall's corner, which rises to the secret room.");
    s->Turn(90.0f);
    s->Walk(2.4f);
    s->Wait(200);
    s->Turn(-90.0f);
    s->Walk(1.3f);
    s->Note("Back onto the lift before it goes down.");
    s->Turn(180.0f);
    s->Walk(1.4f);
    s->Wait(300);
    s->Note("Across the hall toward the side room, where the archer has seen the player: shoot it from the hall.");
    s->Turn(90.0f);
    s->Walk(1.0f);
    s->Turn(-90.0f);
    s->Walk(1.6f);
    s->Turn(-18.0f);
    s->Fire(4.0f);
    s->Turn(18.0f);
    s->Note("Into the side room, past the second vial to the exit.");
    s->Walk(2.3f);
    s->Walk(1.5f);
    s->Turn(-90.0f);
    s->Walk(1.0f);
    s->Turn(90.0f);
    s->Walk(1.2f);
}

// The end of a level: its tally screen waits for the player.
void Tally(Script* s)
{
    s->Note("The tally of the level: on to the next.");
    s->Wait(40);
    s->Press("Return");
}

void Level2(Script* s)
{
    s->Note("Level 2: the crossbow beside the start, then up the corridor.");
    s->Step("level 2");
    s->Wait(60);
    s->Turn(90.0f);
    s->Walk(1.0f);
    s->Turn(-90.0f);
    s->Note("Over the bolts: the blade fighter comes down the corridor; stand still and be cut down.");
    s->Walk(2.1f);
    s->WaitSeconds(30.0f);
    s->Note("Dead: the level starts again, from where it began.");
    s->Press(kActivate);
    s->Note("Idle after the restart: after half a minute the camera comes round to look at the player.");
    s->WaitSeconds(33.0f);
    s->Note("The crossbow again, then the blade in hand up the corridor along its right wall.");
    s->Turn(90.0f);
    s->Walk(1.4f);
    s->Turn(-90.0f);
    s->Press("1");
    s->Walk(2.1f);
    s->Note("The fighter closes in from the left, the archer in view ahead: hold the attack key and cut the fighter down.");
    s->Fire(8.0f);
    s->Note("The crossbow for the archer in the chamber, then on to the ending.");
    s->WaitSeconds(0.6f); // the blade's last cut ends before another weapon is taken
    s->Press("2");
    s->Walk(1.5f);
    s->Turn(15.0f);
    s->Fire(5.0f);
    s->Turn(-15.0f);
    s->Walk(3.5f);
}

} // namespace

std::string genDemo_PlayScript()
{
    Script s;
    s.Note("The demo episode played from the main menu of a first run to the credits.");
    Menus(&s);
    s.Wait(3000);
    Level1(&s);
    Tally(&s);
    s.Wait(3000);
    Level2(&s);
    return s.text;
}

namespace {
bool WritePlay(const std::string& folder) { return genCore_WriteFile(folder + "/play.txt", genDemo_PlayScript()); }
GEN_DEMO("play", 91, WritePlay);
} // namespace
