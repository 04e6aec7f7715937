// Blade fixtures: the blade materials, the spark and twinkle templates, a
// first-person model whose node 5 holds the blade, a puppet class with both
// hand joints, and levels with blade wielders.
#pragma once
#include "genLevel.h"
#include "genRender.h"

#include <string>

// The four templates the game layer loads by name.
extern const char* const genBlade_aTemplates[4];
// A blade material: a one-colour texture (a beam face needs a texture).
genBytes genBlade_Material(uint32_t color);
// A six-node chain; node 5 is the hand.
genModelSpec genBlade_PovModel(const std::string& material);
// The puppet class text: joint 3 (and 4) at the given node.
std::string genBlade_PuppetText(int handNode);
// A level's text with the puppet class section the blade templates need.
std::string genBlade_Text(const genLevel& level);
// The demo level with the spark templates, a blade-wielding guard (type
// flag 0x200, puppet "blader.pup") beside the player start.
genLevel genBlade_DemoLevel();
// A row of rooms holding the given number of blade wielders.
genLevel genBlade_Wielders(int count);
