// Taking paths apart and putting them together. Paths use backslashes; the
// file-name part is the text after the last backslash and the extension the
// text after the last '.' of the file-name part. Every routine that writes
// takes the buffer size and always terminates.
#pragma once
#include <cstddef>

const char* stdPath_FindFileName(const char* path);
inline char* stdPath_FindFileName(char* path)
{
    return const_cast<char*>(stdPath_FindFileName(static_cast<const char*>(path)));
}
// The text after the extension's '.', null when the file-name part has none.
const char* stdPath_FindExtension(const char* path);
inline char* stdPath_FindExtension(char* path)
{
    return const_cast<char*>(stdPath_FindExtension(static_cast<const char*>(path)));
}

// Appends "." + extension (cut to size-1) when the file-name part has no '.'.
int stdPath_AddDefaultExtension(char* path, size_t size, const char* extension);
void stdPath_StripExtension(char* path);
void stdPath_ChangeExtension(char* path, size_t size, const char* extension);
// Removes the extension's characters but keeps its '.'.
void stdPath_ClearExtensionText(char* path);
// In place: after the last ':', then after the last backslash, cut at the last '.'.
void stdPath_ToBaseName(char* path);

int stdPath_CopyExtension(char* out, size_t size, const char* path);
void stdPath_CopyFileName(char* out, size_t size, const char* path);
// The folder part without its final backslash; null (out holding the whole
// path) when the path has no backslash.
char* stdPath_CopyFolder(char* out, size_t size, const char* path);
void stdPath_CopyBaseName(char* out, size_t size, const char* path);

// Adds a backslash when needed and room allows, then the name, never beyond size-1.
char* stdPath_Append(char* path, const char* name, size_t size);
char* stdPath_Combine(char* out, size_t size, const char* folder, const char* name);
char* stdPath_Combine3(char* out, size_t size, const char* first, const char* second, const char* third);
