// Seeds for the execute-buffer fuzz target: a vertex count (16-bit) and an
// instruction stream as the 3D device runs it, well-formed and faulty.
#include "genCore.h"

#include <cstdint>
#include <string>

#include "General/stdByteIO.h"
#include "Platform/plat3D.h"

namespace {

// Writes three seed files for the execute-buffer fuzz target, each a 16-bit vertex count followed
// by an instruction stream. Instruction writes a header of opcode, size and count, and State and
// Triangle write the records that follow it. WellFormed, BadIndex and PastTheEnd build the streams
// with stdByteWriter, and WriteSeeds, registered through GEN_SEEDS, writes them into a folder.
void Instruction(stdByteWriter& w, uint8_t opcode, uint8_t size, uint16_t count)
{
    w.U8(opcode);
    w.U8(size);
    w.U16(count);
}

void State(stdByteWriter& w, uint32_t state, uint32_t value)
{
    w.U32(state);
    w.U32(value);
}

void Triangle(stdByteWriter& w, uint16_t a, uint16_t b, uint16_t c)
{
    w.U16(a);
    w.U16(b);
    w.U16(c);
    // A triangle record is three 16-bit indices plus a 16-bit flags word, 8 bytes, the size its
    // instruction headers give.
    w.U16(PLAT3D_TRIFLAG_EDGES);
}

// Four vertices: process them, two states, two triangles, exit.
genBytes WellFormed()
{
    stdByteWriter w;
    w.U16(4);
    Instruction(w, PLAT3D_OP_PROCESSVERTICES, 16, 1);
    w.U32(PLAT3D_PROCESSVERTICES_COPY);
    w.U16(0);
    w.U16(0);
    w.U32(4);
    w.U32(0);
    Instruction(w, PLAT3D_OP_STATERENDER, 8, 2);
    State(w, PLAT3D_RS_TEXTUREHANDLE, 0);
    State(w, PLAT3D_RS_ZFUNC, PLAT3D_CMP_GREATER);
    Instruction(w, PLAT3D_OP_TRIANGLE, 8, 2);
    Triangle(w, 0, 1, 2);
    Triangle(w, 0, 2, 3);
    Instruction(w, PLAT3D_OP_EXIT, 0, 0);
    return w.bytes;
}

genBytes BadIndex()
{
    stdByteWriter w;
    w.U16(3);
    Instruction(w, PLAT3D_OP_TRIANGLE, 8, 1);
    // Index 3 names a fourth vertex while the count written above is 3.
    Triangle(w, 0, 1, 3);
    Instruction(w, PLAT3D_OP_EXIT, 0, 0);
    return w.bytes;
}

genBytes PastTheEnd()
{
    stdByteWriter w;
    w.U16(0);
    // Announces 500 eight-byte states but writes one and no exit, so the stream ends long before
    // its stated length.
    Instruction(w, PLAT3D_OP_STATERENDER, 8, 500);
    State(w, PLAT3D_RS_ZENABLE, 1);
    return w.bytes;
}

bool WriteSeeds(const std::string& folder)
{
    return genCore_WriteFile(folder + "/well_formed.bin", WellFormed()) &&
           genCore_WriteFile(folder + "/bad_index.bin", BadIndex()) &&
           genCore_WriteFile(folder + "/past_the_end.bin", PastTheEnd());
}
GEN_SEEDS("fuzz_execbuf", WriteSeeds);

} // namespace
