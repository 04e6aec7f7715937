// Fixtures of the weapon and inventory tests: weapon templates, one per
// weapon behaviour, a long corridor of rooms to shoot along, and weapon
// settings blocks.
#pragma once
#include <string>
#include <vector>

#include "genLevel.h"

// Template lines: "+trail", "+boom", "+flesh", "+backpack", then the
// weapons "+ray" (trail, decay), "+wander", "+grenade" (bounces, explodes),
// "+primed", "+sticky", "+deflect", "+floorboom".
std::vector<std::string> genWeapons_Templates();
// genLevel_Chain(rooms) (rooms 2 units long along x) with those templates.
genLevel genWeapons_Range(int rooms);
// "full", "autoreload2" (third line gives 2), "missing3" (third line missing).
std::string genWeapons_SettingsBlock(const std::string& kind);
