// What the picture fuzz targets share: the input served as a picture file
// read through the dispatch by extension; what loads is written back in the
// same format and must read again.
#pragma once
#include "General/stdBitmap.h"
#include "General/stdCoreImage.h"
#include "fuzzSupport.h"

#include <string>

inline fuzzAim fuzzPicture_read("a picture read");
inline fuzzAim fuzzPicture_written("a picture written and read back");

inline int fuzzPicture_Run(const uint8_t* data, size_t size, const char* ext)
{
    fuzzSupport_Start();
    const std::string name = std::string("fuzz") + ext;
    const std::string copy = std::string("copy") + ext;
    fuzzSupport_PutInput(name.c_str(), data, size);
    stdBitmap* bm = stdCore_LoadImage(name.c_str(), 0, 0);
    if (!bm)
        return 0;
    fuzzPicture_read.Reached();
    if (stdCore_SaveImage(copy.c_str(), bm)) {
        fuzzPicture_written.Reached();
        stdBitmap* again = stdCore_LoadImage(copy.c_str(), 0, 0);
        if (!again)
            __builtin_trap(); // what the writer wrote must read back
        stdBitmap_Free(again);
    }
    stdBitmap_Free(bm);
    return 0;
}
