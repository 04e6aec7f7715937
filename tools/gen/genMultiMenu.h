// Fixtures of the multiplayer menus: the character editor's blade and model
// tables (with lines the reader must drop) and their pictures.
#pragma once
#include <string>

// Three blades at 0-2, plus a line past the count, a short line, a line with
// a picture name that climbs out of its folder and a text line.
std::string genMultiMenu_BladesText();
// Models of personality 1 at 0, 2 and 4 and of personality 2 at 1 and 3, plus
// lines the reader drops.
std::string genMultiMenu_ModelsText();
// Writes misc/blades.dat, misc/models.dat and the blade pictures under folder.
bool genMultiMenu_WriteTables(const std::string& folder);
