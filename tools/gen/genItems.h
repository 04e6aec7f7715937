// The items file: the demo one (bins with scripts and icons) and the small
// files the tests and the fuzz target start from.
#pragma once
#include <map>
#include <string>

std::string genItems_DemoText();
// Named items files: "end" first, four words, bin 200, bin -1, two script
// words on one line, a script name with a folder.
std::map<std::string, std::string> genItems_Fixtures();
