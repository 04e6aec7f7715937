/*
 * Linear congruential generator: each call advances the 32-bit state and returns its bits 16 to
 * 30.
 */
#include "Platform/platRandom.h"

static uint32_t platRandom_state = 1;

void platRandom_Seed(uint32_t seed) { platRandom_state = seed; }

int platRandom_Rand()
{
    platRandom_state = platRandom_state * 214013u + 2531011u;
    return (int)((platRandom_state >> 16) & 0x7fff);
}
