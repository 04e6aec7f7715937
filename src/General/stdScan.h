// Numbers in text data read fast, with the C library's results to the bit.
// The forms data files are written in (decimal integers, hexadecimal words,
// decimal fractions of a few digits) are converted here; anything else, and
// any input these do not fully settle, goes to the C library's own routine.
#pragma once
#include <cstdarg>

// Drop-in forms of strtol, strtoul and strtof (errno as they leave it).
long stdScan_StrToL(const char* text, char** end, int base);
unsigned long stdScan_StrToUL(const char* text, char** end, int base);
float stdScan_StrToF(const char* text, char** end);

// sscanf and vsscanf. Patterns of white space, plain characters and the
// conversions %d, %x and %f are matched here; other patterns, and lines whose
// numbers take an unusual form, go to vsscanf.
int stdScan_Line(const char* text, const char* pattern, ...) __attribute__((format(scanf, 2, 3)));
int stdScan_LineV(const char* text, const char* pattern, va_list args);
