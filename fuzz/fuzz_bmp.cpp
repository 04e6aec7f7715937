// Fuzzes BMP picture reading, and writing what loaded.
#include "fuzzPicture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzzPicture_Run(data, size, ".bmp"); }
