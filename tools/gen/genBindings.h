// Control bindings text as player profiles and control sets store it: a set
// of good lines, and a file of lines the reader must skip.
#pragma once
#include <string>

// A settings line, a few key, axis and mouse bindings, and the end line.
std::string genBindings_GoodText();
// Every kind of bad line between two good ones (function 6 key 42, function 0 key 17).
std::string genBindings_BadLinesText();
