// GOB archive writer: header, entry data in order, then the directory.
#include "genGob.h"

#include "General/stdByteIO.h"

#include <cstring>

namespace {
// A directory entry is a 4-byte offset, a 4-byte size and a 128-byte name field, 136 bytes in all.
// The directory starts with a 4-byte count.
const uint32_t kEntrySize = 136;
const uint32_t kNameSize = 128;

// Writes v little-endian into existing bytes. It is only used on an archive from genGob_Build,
// whose positions are all in range.
void PatchU32(genBytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b[at + i] = (uint8_t)(v >> (8 * i));
}

uint32_t ReadU32(const genBytes& b, size_t at)
{
    stdByteReader in(b.data(), b.size());
    in.Seek(at);
    return in.U32();
}

// The directory offset sits at byte 8, after "GOB " and the version. Entry i follows the 4-byte
// count. In the base archive, with a 12-byte header and 13 plus 10 data bytes, the directory is at
// 35 and entry 1 at 35 + 4 + 136 = 175.
size_t DirectoryAt(const genBytes& b) { return ReadU32(b, 8); }
size_t EntryAt(const genBytes& b, size_t i) { return DirectoryAt(b) + 4 + i * kEntrySize; }
} // namespace

genBytes genGob_Build(const std::vector<genGobEntry>& entries)
{
    stdByteWriter out;
    out.Bytes("GOB ", 4);
    out.U32(20);
    out.U32(0); // directory offset, patched below
    std::vector<uint32_t> offsets;
    for (const genGobEntry& e : entries) {
        // Each entry's offset is the write position before its bytes, so the first entry's offset
        // is 12, just past the header.
        offsets.push_back((uint32_t)out.Size());
        out.Bytes(e.bytes.data(), e.bytes.size());
    }
    // The offset can be filled in only once all the entry data is written: it is the size at that
    // point.
    out.PatchU32(8, (uint32_t)out.Size());
    out.U32((uint32_t)entries.size());
    for (size_t i = 0; i < entries.size(); i++) {
        out.U32(offsets[i]);
        out.U32((uint32_t)entries[i].bytes.size());
        out.FixedString(entries[i].name.c_str(), kNameSize);
    }
    return out.bytes;
}

bool genGob_Write(const std::string& path, const std::vector<genGobEntry>& entries)
{
    return genCore_WriteFile(path, genGob_Build(entries));
}

genBytes genGob_Text(const std::string& text) { return genBytes(text.begin(), text.end()); }

genBytes genGob_Wide(const std::u16string& text)
{
    stdByteWriter out;
    for (char16_t c : text)
        out.U16((uint16_t)c);
    return out.bytes;
}

const std::vector<genGobFaultInfo>& genGob_Faults()
{
    static const std::vector<genGobFaultInfo> faults = {
        {genGobFault::EmptyFile, "empty_file"},
        {genGobFault::ShortHeader, "short_header"},
        {genGobFault::BadSignature, "bad_signature"},
        {genGobFault::BadVersion, "bad_version"},
        {genGobFault::DirectoryPastEnd, "directory_past_end"},
        {genGobFault::DirectoryOffsetHuge, "directory_offset_huge"},
        {genGobFault::CountTooLarge, "count_too_large"},
        {genGobFault::CountHuge, "count_huge"},
        {genGobFault::TruncatedDirectory, "truncated_directory"},
        {genGobFault::EntryOffsetPastEnd, "entry_offset_past_end"},
        {genGobFault::EntrySizePastEnd, "entry_size_past_end"},
        {genGobFault::EntryRangeWraps, "entry_range_wraps"},
        {genGobFault::NameUnterminated, "name_unterminated"},
    };
    return faults;
}

std::vector<genGobEntry> genGob_FaultBase()
{
    return {{"one.txt", genGob_Text("first entry\r\n")}, {"dir\\two.bin", genGob_Text("0123456789")}};
}

genBytes genGob_BuildFaulty(genGobFault fault)
{
    genBytes b = genGob_Build(genGob_FaultBase());
    // The size is taken before any damage and used as the "past the end" value: 35 + 4 + 2 * 136 =
    // 311 for the base archive.
    const uint32_t size = (uint32_t)b.size();
    switch (fault) {
    case genGobFault::EmptyFile: b.clear(); break;
    case genGobFault::ShortHeader: b.resize(8); break;
    case genGobFault::BadSignature: memcpy(b.data(), "GOX ", 4); break;
    case genGobFault::BadVersion: PatchU32(b, 4, 21); break;
    case genGobFault::DirectoryPastEnd: PatchU32(b, 8, size); break;
    case genGobFault::DirectoryOffsetHuge: PatchU32(b, 8, 0xffffffffu); break;
    // The directory still holds only two entries.
    case genGobFault::CountTooLarge: PatchU32(b, DirectoryAt(b), 3); break;
    case genGobFault::CountHuge: PatchU32(b, DirectoryAt(b), 0x80000000u); break;
    // Removing 10 bytes cuts into the last entry's 128-byte name field.
    case genGobFault::TruncatedDirectory: b.resize(b.size() - 10); break;
    case genGobFault::EntryOffsetPastEnd: PatchU32(b, EntryAt(b, 1), size); break;
    case genGobFault::EntrySizePastEnd: PatchU32(b, EntryAt(b, 1) + 4, size); break;
    case genGobFault::EntryRangeWraps:
        // 0xfffffff0 + 0x20 wraps to 0x10 in 32 bits, so a sum checked without widening would look
        // in range.
        PatchU32(b, EntryAt(b, 1), 0xfffffff0u);
        PatchU32(b, EntryAt(b, 1) + 4, 0x20);
        break;
    // Fills entry 0's name field, which starts 8 bytes into the entry, with 128 'x' characters and
    // no zero byte.
    case genGobFault::NameUnterminated: memset(&b[EntryAt(b, 0) + 8], 'x', kNameSize); break;
    }
    return b;
}

namespace {
// Fuzz seeds: a sound archive of every kind of entry, then each damaged one.
bool WriteGobSeeds(const std::string& folder)
{
    // The list has an empty entry and a name used twice.
    std::vector<genGobEntry> entries = {
        {"misc\\lines.txt", genGob_Text("# comment\r\nfirst line\r\nsecond\r\nx")},
        {"misc\\wide.uni", genGob_Wide(u"MSGS 2\r\nKEY \"value\"\r\nEND\r\n")},
        {"3do\\cube.bin", genBytes{0, 1, 2, 3, 0xff, 0xfe, 0, 0, 10, 13}},
        {"empty.dat", genBytes{}},
        {"misc\\lines.txt", genGob_Text("a duplicate name\n")},
    };
    bool ok = genGob_Write(folder + "/sound.gob", entries);
    // With no entries, the directory follows the 12-byte header directly and holds a count of 0.
    // Putting ok last keeps every later write running after a failure.
    ok = genGob_Write(folder + "/none.gob", {}) && ok;
    for (const genGobFaultInfo& f : genGob_Faults())
        ok = genCore_WriteFile(folder + "/" + f.name + ".gob", genGob_BuildFaulty(f.fault)) && ok;
    return ok;
}
} // namespace

GEN_SEEDS("fuzz_gob", WriteGobSeeds);
