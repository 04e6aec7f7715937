// A reader's view of compiled scripts: bytecode as one instruction per line,
// with symbol names where a table is given, and a check that every jump of a
// code array lands inside it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "Cog/drevCog.h"

// The mnemonic of an opcode ("?" for numbers outside the set).
const char* drevCogDisasm_OpName(uint32_t opcode);

// Writes "<pos>: <mnemonic> [operand]" lines into the buffer (always
// terminated when size > 0) and returns the length the whole text needs.
// Symbol operands show as names (string literals quoted) when `table` is
// given; otherwise as ids.
size_t drevCogDisasm_Format(const uint32_t* code, uint32_t length, const drevCogSymbolTable* table, char* buffer,
                            size_t size);

// 1 when every instruction fits the array and every jump or call target is
// an instruction start inside the code or DREVCOG_NO_TARGET; 0 otherwise.
int drevCogDisasm_CheckJumps(const uint32_t* code, uint32_t length);
