// Picture load and save dispatch by extension.
#include "General/stdCoreImage.h"

#include "General/stdBmp.h"
#include "General/stdCore.h"
#include "General/stdGif.h"
#include "General/stdLbm.h"
#include "General/stdPcx.h"

#include <cstring>
#include <string>
#include <strings.h>

namespace {

enum class Format { None, Lbm, Pcx, Gif, Bm, Bmp };

// Extensions are matched on their first four characters, the '.' included.
Format FromDotExtension(const char* ext)
{
    struct Entry {
        const char* ext;
        Format format;
    } static const kTable[] = {
        {".lbm", Format::Lbm}, {".pcx", Format::Pcx}, {".gif", Format::Gif},
        {".bm", Format::Bm},   {".zbm", Format::Bm},  {".bmp", Format::Bmp},
    };
    // strncasecmp stops at either string's end, so ".bm" matches only ".bm" and ".bmp" falls
    // through to its own entry, while ".lbmx" still counts as ".lbm" because only four characters
    // are compared.
    for (const Entry& e : kTable)
        if (strncasecmp(ext, e.ext, 4) == 0)
            return e.format;
    return Format::None;
}

} // namespace

stdBitmap* stdCore_LoadImage(const char* path, int wantSurface, int allowVideoMemory)
{
    // The caller's text is never extended in place: the name is copied.
    std::string name(path);
    // The last '.' anywhere in the path is taken; without one, extAt points at the appended
    // ".lbm", e.g. "title" becomes "title.lbm" with extAt 5.
    const char* dot = strrchr(path, '.');
    if (!dot)
        name += ".lbm";
    const size_t extAt = dot ? (size_t)(dot - path) : name.size() - 4;
    switch (FromDotExtension(name.c_str() + extAt)) {
    case Format::Lbm:
        return stdLbm_Load(name.c_str(), wantSurface, allowVideoMemory);
    case Format::Pcx:
        return stdPcx_Load(name.c_str(), wantSurface, allowVideoMemory);
    case Format::Gif:
        return stdGif_Load(name.c_str(), wantSurface, allowVideoMemory);
    case Format::Bm:
        return stdBitmap_Load(name.c_str(), wantSurface, allowVideoMemory);
    case Format::Bmp:
        return stdBmp_Load(name.c_str(), wantSurface, allowVideoMemory);
    case Format::None:
        break;
    }
    // An unknown extension gives null without opening anything.
    return nullptr;
}

int stdCore_SaveImage(const char* path, const stdBitmap* bitmap)
{
    std::string name(path);
    // The file-name part of either separator's path decides.
    const char* dot = strrchr(stdCore_FileNameFromAnyPath(path), '.');
    if (!dot)
        name += ".lbm";
    // Here the whole extension is compared, case ignored, so ".lbmx" writes nothing and returns 0.
    const std::string ext = dot ? std::string(dot) : std::string(".lbm");
    if (strcasecmp(ext.c_str(), ".lbm") == 0)
        return stdLbm_Write(name.c_str(), bitmap) ? 1 : 0;
    if (strcasecmp(ext.c_str(), ".pcx") == 0)
        return stdPcx_Write(name.c_str(), bitmap) ? 1 : 0;
    if (strcasecmp(ext.c_str(), ".gif") == 0)
        return stdGif_Write(name.c_str(), bitmap) ? 1 : 0;
    if (strcasecmp(ext.c_str(), ".bm") == 0 || strcasecmp(ext.c_str(), ".zbm") == 0)
        return stdBitmap_Write(name.c_str(), bitmap) ? 1 : 0;
    if (strcasecmp(ext.c_str(), ".bmp") == 0)
        return stdBmp_Write(name.c_str(), bitmap) ? 1 : 0;
    return 0;
}
