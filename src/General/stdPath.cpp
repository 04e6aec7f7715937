/*
 * Path helpers built on two bounded writers: Cat appends to a terminated buffer within its size,
 * and Copy empties the buffer and then appends. The finders return pointers into the caller's own
 * string. The in-place editors cut that string by writing a terminator where a finder points.
 */
#include "General/stdPath.h"

#include <algorithm>
#include <cstring>

namespace {

// Appends text to a terminated buffer, never beyond size-1 characters.
void stdPath_Cat(char* buffer, size_t size, const char* text)
{
    if (!buffer || size == 0 || !text)
        return;
    // strnlen stops at size-1, so an unterminated buffer counts as full. For example, with size 8,
    // 5 characters used and text "abc.txt", n = min(7, 2) = 2.
    size_t used = strnlen(buffer, size - 1);
    size_t n = std::min(strlen(text), size - 1 - used);
    memcpy(buffer + used, text, n);
    buffer[used + n] = 0;
}

void stdPath_Copy(char* out, size_t size, const char* text)
{
    if (!out || size == 0)
        return;
    out[0] = 0;
    stdPath_Cat(out, size, text);
}

} // namespace

const char* stdPath_FindFileName(const char* path)
{
    const char* slash = strrchr(path, '\\');
    return slash ? slash + 1 : path;
}

const char* stdPath_FindExtension(const char* path)
{
    // Only the file-name part is searched, so "dir.v2\\file" has no extension.
    const char* dot = strrchr(stdPath_FindFileName(path), '.');
    return dot ? dot + 1 : nullptr;
}

int stdPath_AddDefaultExtension(char* path, size_t size, const char* extension)
{
    // A path ending in '.' returns an empty, non-null extension, so nothing is added.
    if (stdPath_FindExtension(path))
        return 0;
    stdPath_Cat(path, size, ".");
    stdPath_Cat(path, size, extension);
    return 1;
}

void stdPath_StripExtension(char* path)
{
    // ext[-1] is the '.' that FindExtension stepped past.
    if (char* ext = stdPath_FindExtension(path))
        ext[-1] = 0;
}

void stdPath_ChangeExtension(char* path, size_t size, const char* extension)
{
    stdPath_StripExtension(path);
    stdPath_Cat(path, size, ".");
    stdPath_Cat(path, size, extension);
}

void stdPath_ClearExtensionText(char* path)
{
    if (char* ext = stdPath_FindExtension(path))
        *ext = 0;
}

void stdPath_ToBaseName(char* path)
{
    const char* start = path;
    if (const char* colon = strrchr(start, ':'))
        start = colon + 1;
    start = stdPath_FindFileName(start);
    // For "C:dir\\a.b.txt", start lands on "a.b.txt", which is moved to the front and cut at its
    // last '.', giving "a.b".
    memmove(path, start, strlen(start) + 1);
    if (char* dot = strrchr(path, '.'))
        *dot = 0;
}

int stdPath_CopyExtension(char* out, size_t size, const char* path)
{
    const char* ext = stdPath_FindExtension(path);
    stdPath_Copy(out, size, ext ? ext : "");
    return ext ? 1 : 0;
}

void stdPath_CopyFileName(char* out, size_t size, const char* path)
{
    stdPath_Copy(out, size, stdPath_FindFileName(path));
}

char* stdPath_CopyFolder(char* out, size_t size, const char* path)
{
    stdPath_Copy(out, size, path);
    // With a null out or zero size, Copy wrote nothing, so the result is null.
    if (!out || size == 0)
        return nullptr;
    char* slash = strrchr(out, '\\');
    if (!slash)
        return nullptr;
    *slash = 0;
    return out;
}

void stdPath_CopyBaseName(char* out, size_t size, const char* path)
{
    stdPath_CopyFileName(out, size, path);
    if (out && size)
        stdPath_StripExtension(out);
}

char* stdPath_Append(char* path, const char* name, size_t size)
{
    if (!path || size == 0)
        return path;
    size_t used = strnlen(path, size - 1);
    // Terminating at used also cuts a buffer that held no terminator within size-1.
    path[used] = 0;
    // No backslash is added to an empty path, to one already ending in a backslash, or when only
    // the terminator's byte is left.
    if (used > 0 && path[used - 1] != '\\' && used < size - 1)
        stdPath_Cat(path, size, "\\");
    stdPath_Cat(path, size, name);
    return path;
}

char* stdPath_Combine(char* out, size_t size, const char* folder, const char* name)
{
    stdPath_Copy(out, size, folder);
    return stdPath_Append(out, name, size);
}

char* stdPath_Combine3(char* out, size_t size, const char* first, const char* second, const char* third)
{
    stdPath_Combine(out, size, first, second);
    return stdPath_Append(out, third, size);
}
