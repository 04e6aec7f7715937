// The one random generator of the program: the classic C `rand` contract
// (values 0..32767) with a seed of its own, so results never depend on the
// host C library.
#pragma once
#include <cstdint>

#define PLAT_RAND_MAX 32767

void platRandom_Seed(uint32_t seed);
int platRandom_Rand();
