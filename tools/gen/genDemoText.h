// The demo's texts: the game string table ("ui\qxstrings.uni"), the script
// table ("misc\cogStrings.uni"), the engine's table ("misc\drevStrings.uni")
// and the credits ("ui\credits.uni"), every text written for a player.
#pragma once
#include "genText.h"

#include <string>
#include <vector>

std::vector<genTextStrEntry> genDemo_GameStrings();
std::vector<genTextStrEntry> genDemo_CogStrings();
std::vector<genTextStrEntry> genDemo_EngineStrings();
std::vector<genTextStrEntry> genDemo_Credits();
// Keys whose text is the plain word the key spells ("GUI_QUIT" shows
// "Quit"), and key prefixes whose texts name what the key names (keyboard
// keys): the texts a check for texts made from keys lets pass.
std::vector<std::string> genDemo_WordKeys();
