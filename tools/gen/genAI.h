// AI data: class files ("misc\ai\<name>": a first line of key=value
// settings, then one instinct a line with its arguments) and the level's
// "aiclass" section naming the classes a level uses.
#pragma once
#include <string>
#include <vector>

struct genAIClass {
    std::string settings = "alignment=-1 rank=2 maxstep=0.5 sightdist=20 heardist=10 fov=120 accuracy=0.5";
    std::vector<std::string> instincts;
};

std::string genAI_ClassText(const genAIClass& aiClass);
// The section as a level file holds it; the count written is count unless
// -1 (then the number of names).
std::string genAI_SectionText(const std::vector<std::string>& names, int count = -1);
// Puts a class file into the in-memory files under the engine's path.
void genAI_MemPutClass(const std::string& name, const std::string& text);
// A class of every kind of line the reader meets: all eight keys among
// unknown ones, arguments to read as floats and floored integers.
genAIClass genAI_Soldier();
