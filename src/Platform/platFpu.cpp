#include "Platform/platFpu.h"

#include <xmmintrin.h>

// MXCSR rounding field (bits 13-14): 0 nearest, 1 down, 2 up, 3 toward zero.
// The x87 field uses the same encoding, so the value moves across unchanged.
static const uint32_t kMxcsrRoundShift = 13;
static const uint16_t kDefaultLowByte = 0x7f; // every exception masked
static const uint16_t kPrecision53 = 0x0200;

uint16_t platFpu_GetControlWord()
{
    unsigned rc = (_mm_getcsr() >> kMxcsrRoundShift) & 3u;
    return (uint16_t)(kDefaultLowByte | kPrecision53 | (rc << 10));
}

void platFpu_SetControlWord(uint16_t word)
{
    uint32_t csr = _mm_getcsr();
    csr &= ~(3u << kMxcsrRoundShift);
    csr |= (uint32_t)platFpu_RoundingOf(word) << kMxcsrRoundShift;
    _mm_setcsr(csr);
}
