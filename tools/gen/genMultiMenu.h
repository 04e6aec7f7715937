// Fixtures of the multiplayer menus: the character editor's blade and model
// tables (with lines the reader must drop) and their pictures.
#pragma once
#include "genRender.h"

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

// The editor's preview: a standing figure of 14 nodes (node 12 the right
// hand) painted with one solid material, its run cycle swinging arms and
// legs, the small model held at the hand, and the colormap.
enum { GENMULTIMENU_FIGURE_NODES = 14, GENMULTIMENU_HAND_NODE = 12 };
genModelSpec genMultiMenu_Figure(const std::string& material);
genKeyframeSpec genMultiMenu_RunCycle();
genModelSpec genMultiMenu_Held(const std::string& material);
// Writes misc/cmp/UIColormap.cmp, 3do/key/previewrun.key,
// 3do/previewheld.3do, the figure's material and the figure under every name
// in models (file names relative to 3do).
bool genMultiMenu_WritePreview(const std::string& folder, const std::vector<std::string>& models);
