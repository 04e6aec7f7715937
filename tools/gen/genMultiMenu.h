// Fixtures of the multiplayer menus: the character editor's blade and model
// tables (with lines the reader must drop) and their pictures.
#pragma once
#include "genBitmap.h"
#include "genRender.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Three blades at 0-2, plus a line past the count, a short line, a line with
// a picture name that climbs out of its folder and a text line.
std::string genMultiMenu_BladesText();
// Models of personality 1 at 0, 2 and 4 and of personality 2 at 1 and 3, plus
// lines the reader drops.
std::string genMultiMenu_ModelsText();
// Writes misc/blades.dat, misc/models.dat and the blade pictures under folder.
bool genMultiMenu_WriteTables(const std::string& folder);
// A blade's picture for the editor (50 x 260, the demo's palette): the blade
// upright over a dark ground, a core in its glow and a haze round it, over
// its hilt.
genBitmapSpec genMultiMenu_BladePicture(uint8_t glow, uint8_t core, uint8_t haze);

// The looks' figure, shown by the editor's preview and worn by the players in
// a level: a player's height, standing on the floor 0.3 below its origin, of
// 15 nodes (node 12 the right hand) painted with one material; the preview's
// run cycle swinging arms and legs, and the small model held at the hand.
enum { GENMULTIMENU_FIGURE_NODES = 15, GENMULTIMENU_HAND_NODE = 12 };
genModelSpec genMultiMenu_Figure(const std::string& material);
genKeyframeSpec genMultiMenu_RunCycle();
genModelSpec genMultiMenu_Held(const std::string& material);
// A look's material: its model's base name with ".mat" ("ky.3do": "ky.mat").
std::string genMultiMenu_LookMaterial(const std::string& model);
// Writes misc/cmp/UIColormap.cmp, 3do/key/previewrun.key,
// 3do/previewheld.3do and, for every name in models (file names relative to
// 3do), the figure and a stand-in of its material under 3do/mat.
bool genMultiMenu_WritePreview(const std::string& folder, const std::vector<std::string>& models);
// The looks in a level: the puppet "look.pup" (standing, walking, running,
// striking, hurt and falling; its joint 3, where the blade is drawn, the
// right hand) and its keyframes, by path under the data folder.
std::map<std::string, std::string> genMultiMenu_LookFiles();
