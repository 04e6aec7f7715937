// The grammar of script code bodies: reads the scanner's tokens and builds
// the code tree, rule by rule, as an LALR(1) parser with a 300-entry state
// stack would, stopping at the same token with the same message.
#pragma once
#include "Cog/drevCogParse.h"

constexpr int DREVCOG_PARSER_STACK = 300;

// Parses one body from the scanner; 1 with the tree's root, or 0 after the
// error has been reported.
int drevCogGrammar_Parse(drevCogNodeRef* pRoot);
