// The one number reader of every text file and line the program takes from
// outside: an integer that does not fit its field fails, never wraps. Besides
// the single readers, stdScan_Format takes the sscanf patterns the loaders use.
#pragma once
#include <cstdarg>
#include <cstdint>

// An optionally signed decimal integer after any blanks. Returns the position
// after its last digit, or null (out untouched) when there is no digit or the
// value does not fit 32 signed bits.
const char* stdScan_Int(const char* text, int32_t* out);
// Hex digits after any blanks, an optional '+' and an optional "0x": null when
// there is none or the value does not fit 32 bits. A minus sign is refused.
const char* stdScan_Hex(const char* text, uint32_t* out);

// atoi's reading, checked: the number at the head of the text, or 0 when the
// text does not start with one; false (out untouched) for a number that does not fit.
bool stdScan_LeadingInt(const char* text, int32_t* out);
bool stdScan_LeadingHex(const char* text, uint32_t* out);

// The whole text is one integer (decimal, or hex as above), nothing before or after it.
bool stdScan_IntText(const char* text, int32_t* out);
bool stdScan_HexText(const char* text, uint32_t* out);
// The whole text is one decimal integer within lo..hi.
bool stdScan_IntInRange(const char* text, int32_t lo, int32_t hi, int32_t* out);

// strtof (errno as it leaves it), with the common decimal forms converted
// without the C library and the same float to the bit.
float stdScan_StrToF(const char* text, char** end);

// sscanf over the conversions %d, %x, %f, %s and %n (a width on %d and %s),
// with blanks, literal characters and "%%" as sscanf reads them, and the same
// result: the conversions stored, or -1 when the text ends before the first.
// %d and %x fail where the value does not fit (see stdScan_Int, stdScan_Hex).
int stdScan_Format(const char* text, const char* pattern, ...) __attribute__((format(scanf, 2, 3)));
int stdScan_FormatV(const char* text, const char* pattern, va_list args) __attribute__((format(scanf, 2, 0)));
