// Emulation of the four x87 control words on x86-64. Only the rounding field
// matters here: it is mapped onto MXCSR, which governs every SSE conversion
// that honours the current mode (lrint, cvtss2si). Code that needs 24-bit
// precision computes in float. Conversions the renderer relies on go through
// the explicit helpers below, never through a bare cast.
#pragma once
#include <cmath>
#include <cstdint>

enum platFpuRounding : uint16_t {
    PLAT_FPU_NEAREST = 0,
    PLAT_FPU_DOWN = 1,
    PLAT_FPU_UP = 2,
    PLAT_FPU_CHOP = 3,
};

// The word in force: precision 53-bit, all exceptions masked, the rounding
// field taken from MXCSR.
uint16_t platFpu_GetControlWord();
// Loads a word: its rounding field (bits 10-11) becomes MXCSR's rounding.
void platFpu_SetControlWord(uint16_t word);
// Rounding field of a word.
inline unsigned platFpu_RoundingOf(uint16_t word) { return (word >> 10) & 3u; }

// Conversions under a fixed rule.
inline int32_t platFpu_Truncate(double v) { return (int32_t)std::trunc(v); }
inline int32_t platFpu_Floor(double v) { return (int32_t)std::floor(v); }
inline int32_t platFpu_Ceil(double v) { return (int32_t)std::ceil(v); }
// Round half to even whatever the rounding in force.
inline int32_t platFpu_NearestEven(double v)
{
    double r = std::floor(v);
    double d = v - r;
    if (d > 0.5 || (d == 0.5 && std::fmod(r, 2.0) != 0.0))
        r += 1.0;
    return (int32_t)r;
}
// Truncation of a value that data or a script chose: held at the target's
// range, NaN giving 0, so it never converts out of range.
inline int32_t platFpu_TruncateHeld(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return (int32_t)v;
}
inline uint32_t platFpu_TruncateHeldUnsigned(double v)
{
    if (!(v > 0.0))
        return 0;
    return v >= 4294967295.0 ? UINT32_MAX : (uint32_t)v;
}
inline int32_t platFpu_FloorHeld(double v) { return platFpu_TruncateHeld(std::floor(v)); }
// A float that data, a peer or a script chose, held to lo..hi (the high end
// wins should data give lo above hi). NaN compares false with everything, so
// it is taken as out of range: it gives the low end and never travels on to
// a stored value or a conversion.
inline float platFpu_Clamp(float v, float lo, float hi)
{
    const float held = v >= lo ? v : lo;
    return held > hi ? hi : held;
}
// Conversion under the rounding of the word in force (like fistp).
inline int32_t platFpu_ToIntCurrent(double v) { return (int32_t)std::lrint(v); }
inline int32_t platFpu_ToIntCurrentF(float v) { return (int32_t)std::lrintf(v); }
