// Sounds for the demo data, the tests and the fuzz seeds: short effects,
// sound-class files that give the demo's player, actors and items their
// modes, and the level sections that list them.
#pragma once
#include "genCore.h"
#include "genLevel.h"

#include <map>
#include <string>
#include <vector>

// Engine paths ("sound\..." and "misc\snd\...") to file bytes.
std::map<std::string, std::string> genSound_Resources();
// Sound-class file text from lines of mode, sound and the optional fields.
std::string genSound_ClassText(const std::vector<std::string>& lines);
// Gives a level its "sounds" and "soundclass" sections, an ambient sound in
// its first sector, and the class parameter on the demo's base templates.
void genSound_Dress(genLevel* level);
