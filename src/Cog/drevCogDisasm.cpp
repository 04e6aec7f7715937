// Bytecode as text, for diagnostics and the compiler's tests.
#include "Cog/drevCogDisasm.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Cog/drevCogBytecode.h"
#include "Cog/drevCogParse.h"
#include "General/stdCore.h"

namespace {

// Entry n is the mnemonic of opcode n, since drevCogDisasm_OpName indexes this array with the
// opcode itself.
const char* const kNames[DREVCOG_NUM_OPCODES] = {
    "nop",  "pushint", "pushflex", "pushsym", "index", "callv", "assign", "pushvec",
    "add",  "sub",     "mul",      "div",     "mod",   "not",   "neg",    "gt",
    "lt",   "eq",      "le",       "ge",      "and",   "or",    "ne",     "band",
    "bor",  "bxor",    "jz",       "jnz",     "jmp",   "ret",   "op30",   "call",
};

// length counts every character asked for, including those that did not fit, so it can exceed size
// and tells the caller how large a buffer the whole text needs.
struct TextOut {
    char* buffer;
    size_t size;
    size_t length;
};

void Append(TextOut* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Each call formats into a 512-byte piece, so one call adds at most 511 characters. Only what fits
// before the last byte is copied, and a terminator follows. With size 8, length 5 and the piece
// "abcd", two characters are copied, length becomes 9 and byte 7 is set to 0.
void Append(TextOut* out, const char* format, ...)
{
    char piece[512];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(piece, sizeof(piece), format, args);
    va_end(args);
    // A formatting error adds nothing, not even to length.
    if (n < 0)
        return;
    size_t len = (size_t)n < sizeof(piece) ? (size_t)n : sizeof(piece) - 1;
    if (out->size > 0 && out->length < out->size - 1) {
        size_t room = out->size - 1 - out->length;
        memcpy(out->buffer + out->length, piece, len < room ? len : room);
    }
    out->length += len;
    if (out->size > 0)
        out->buffer[out->length < out->size ? out->length : out->size - 1] = 0;
}

// The operand word holds a float's bits, and memcpy reads them without breaking aliasing rules.
float Float(uint32_t bits)
{
    float f;
    memcpy(&f, &bits, 4);
    return f;
}

void AppendSymbol(TextOut* out, uint32_t id, const drevCogSymbolTable* table)
{
    // Without a table, every symbol operand prints as its id.
    const drevCogSymbol* symbol =
        table ? drevCogParse_GetSymbol(const_cast<drevCogSymbolTable*>(table), id) : nullptr;
    if (!symbol)
        Append(out, " #%u", (unsigned)id);
    else if (symbol->name)
        Append(out, " %s", symbol->name);
    else if (symbol->value.type == DREVCOG_VALUE_STRING && symbol->value.text)
        Append(out, " \"%.400s\"", symbol->value.text);
    else
        Append(out, " #%u", (unsigned)id);
}

} // namespace

const char* drevCogDisasm_OpName(uint32_t opcode) { return opcode < DREVCOG_NUM_OPCODES ? kNames[opcode] : "?"; }

size_t drevCogDisasm_Format(const uint32_t* code, uint32_t length, const drevCogSymbolTable* table, char* buffer,
                            size_t size)
{
    TextOut out = {buffer, size, 0};
    if (size > 0)
        buffer[0] = 0;
    uint32_t pos = 0;
    while (pos < length) {
        uint32_t op = code[pos];
        uint32_t words = drevCogBytecode_InstrSize(op);
        // A zero size still advances one word, so the walk always ends.
        if (words == 0)
            words = 1;
        Append(&out, "%u: %s", (unsigned)pos, drevCogDisasm_OpName(op));
        // An instruction whose operands would run past length keeps its position and name but ends
        // the listing with "<cut>". For example, a two-word instruction at position 6 of a 7-word
        // array prints "6: name <cut>".
        if (pos + words > length) {
            Append(&out, " <cut>\n");
            break;
        }
        switch (op) {
        case DREVCOG_OP_PUSHINT: Append(&out, " %d", (int)code[pos + 1]); break;
        case DREVCOG_OP_PUSHFLEX: Append(&out, " %g", (double)Float(code[pos + 1])); break;
        case DREVCOG_OP_PUSHSYM: AppendSymbol(&out, code[pos + 1], table); break;
        case DREVCOG_OP_PUSHVEC:
            Append(&out, " (%g %g %g)", (double)Float(code[pos + 1]), (double)Float(code[pos + 2]),
                   (double)Float(code[pos + 3]));
            break;
        default:
            if (drevCogBytecode_IsJump(op)) {
                if (code[pos + 1] == DREVCOG_NO_TARGET)
                    Append(&out, " none");
                else
                    Append(&out, " %u", (unsigned)code[pos + 1]);
            }
            break;
        }
        Append(&out, "\n");
        pos += words;
    }
    return out.length;
}

// Takes one byte per position plus one, so an empty array still gets a nonzero allocation. A
// failed allocation also gives 0.
int drevCogDisasm_CheckJumps(const uint32_t* code, uint32_t length)
{
    // first mark where instructions start, then test each target against it
    bool* starts = (bool*)stdPlatform_pHS->alloc(length + 1);
    if (!starts)
        return 0;
    memset(starts, 0, length + 1);
    int ok = 1;
    uint32_t pos = 0;
    while (pos < length) {
        uint32_t words = drevCogBytecode_InstrSize(code[pos]);
        // A zero size or an instruction running past the end fails the check. The second walk runs
        // only when this one finished, so it follows the same instruction starts.
        if (words == 0 || pos + words > length) {
            ok = 0;
            break;
        }
        starts[pos] = true;
        pos += words;
    }
    for (pos = 0; ok && pos < length; pos += drevCogBytecode_InstrSize(code[pos])) {
        if (!drevCogBytecode_IsJump(code[pos]))
            continue;
        uint32_t target = code[pos + 1];
        // The target must lie below length and be the start of an instruction, not an operand word
        // inside one.
        if (target != DREVCOG_NO_TARGET && (target >= length || !starts[target]))
            ok = 0;
    }
    stdPlatform_pHS->free(starts);
    return ok;
}
