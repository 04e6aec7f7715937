// The script machine's instruction set: one opcode word, then its operand
// words. Code positions are word indexes from the start of a script's code.
#pragma once
#include <cstdint>

enum drevCogOpcode : uint32_t {
    DREVCOG_OP_NOP = 0,        // nothing (never emitted)
    DREVCOG_OP_PUSHINT = 1,    // +1 word: push the int
    DREVCOG_OP_PUSHFLEX = 2,   // +1 word: push the float of these bits
    DREVCOG_OP_PUSHSYM = 3,    // +1 word: push a reference to the symbol id
    DREVCOG_OP_INDEX = 4,      // i = pop; base = pop; push reference (base id + i)
    DREVCOG_OP_CALLV = 5,      // pop; call the verb it holds
    DREVCOG_OP_ASSIGN = 6,     // v = pop; target = pop; target's symbol := v
    DREVCOG_OP_PUSHVEC = 7,    // +3 words: push the vector x, y, z
    DREVCOG_OP_ADD = 8,        // b = pop, a = pop; push a + b
    DREVCOG_OP_SUB = 9,        // push a - b
    DREVCOG_OP_MUL = 10,       // push a * b
    DREVCOG_OP_DIV = 11,       // push a / b
    DREVCOG_OP_MOD = 12,       // push the remainder of a by b
    DREVCOG_OP_NOT = 13,       // push !pop
    DREVCOG_OP_NEG = 14,       // push -pop
    DREVCOG_OP_GT = 15,        // push a > b
    DREVCOG_OP_LT = 16,        // push a < b
    DREVCOG_OP_EQ = 17,        // push a == b
    DREVCOG_OP_LE = 18,        // push a <= b
    DREVCOG_OP_GE = 19,        // push a >= b
    DREVCOG_OP_AND = 20,       // push a && b (both sides were evaluated)
    DREVCOG_OP_OR = 21,        // push a || b (both sides were evaluated)
    DREVCOG_OP_NE = 22,        // push a != b
    DREVCOG_OP_BAND = 23,      // push a & b
    DREVCOG_OP_BOR = 24,       // push a | b
    DREVCOG_OP_BXOR = 25,      // push a ^ b
    DREVCOG_OP_JZ = 26,        // +1 word: jump there when pop is zero
    DREVCOG_OP_JNZ = 27,       // +1 word: jump there when pop is not zero
    DREVCOG_OP_JMP = 28,       // +1 word: jump there
    DREVCOG_OP_RET = 29,       // return from a call, or stop
    DREVCOG_OP_UNUSED30 = 30,  // never emitted
    DREVCOG_OP_CALL = 31,      // +1 word: nested call to the position
};

constexpr uint32_t DREVCOG_NUM_OPCODES = 32;
// The target a jump carries when its label was never placed.
constexpr uint32_t DREVCOG_NO_TARGET = 0xffffffffu;

// Words an instruction takes, opcode word included; 0 for the opcode 0 of a
// sequence node, which emits nothing.
inline uint32_t drevCogBytecode_InstrSize(uint32_t opcode)
{
    switch (opcode) {
    case DREVCOG_OP_NOP: return 0;
    case DREVCOG_OP_PUSHINT:
    case DREVCOG_OP_PUSHFLEX:
    case DREVCOG_OP_PUSHSYM:
    case DREVCOG_OP_JZ:
    case DREVCOG_OP_JNZ:
    case DREVCOG_OP_JMP:
    case DREVCOG_OP_CALL: return 2;
    case DREVCOG_OP_PUSHVEC: return 4;
    default: return 1;
    }
}

inline bool drevCogBytecode_IsJump(uint32_t opcode)
{
    return opcode == DREVCOG_OP_JZ || opcode == DREVCOG_OP_JNZ || opcode == DREVCOG_OP_JMP || opcode == DREVCOG_OP_CALL;
}
