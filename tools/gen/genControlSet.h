// Control-set files (".ctm"): a version word, a 64-character description and
// the binding lines. Paths are host paths.
#pragma once
#include "genCore.h"

#include <string>

// A set of the given version and settings flags with one key binding.
genBytes genControlSet_Bytes(int version, const std::u16string& description, unsigned flags);
bool genControlSet_Write(const std::string& path, int version, const std::u16string& description, unsigned flags);
// A file shorter than its header.
bool genControlSet_WriteShort(const std::string& path);
// A version 1 header whose 64 description characters have no terminator.
bool genControlSet_WriteRawDescription(const std::string& path, const std::u16string& description);
// A version 1 header and no binding lines.
bool genControlSet_WriteHeaderOnly(const std::string& path);
