// Fuzzes LBM picture reading, and writing what loaded.
#include "fuzzPicture.h"

FUZZ_TARGET(data, size) { return fuzzPicture_Run(data, size, ".lbm"); }
