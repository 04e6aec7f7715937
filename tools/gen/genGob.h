// Writer of GOB archives for the demo data, the tests and the fuzz seeds:
// entries {name, bytes} become a header, the entries' data and a directory at
// the end. Also builds damaged archives, one per kind of fault a reader must
// refuse (or, for an unterminated name, survive).
#pragma once
#include "genCore.h"

#include <string>
#include <vector>

struct genGobEntry {
    std::string name; // stored as given: lower case with backslashes in real data
    genBytes bytes;
};

genBytes genGob_Build(const std::vector<genGobEntry>& entries);
bool genGob_Write(const std::string& path, const std::vector<genGobEntry>& entries);

// Text as entry bytes, and 16-bit text as UTF-16LE entry bytes.
genBytes genGob_Text(const std::string& text);
genBytes genGob_Wide(const std::u16string& text);

enum class genGobFault {
    EmptyFile,           // no bytes at all
    ShortHeader,         // the header cut after 8 bytes
    BadSignature,        // "GOX " instead of "GOB "
    BadVersion,          // version 21
    DirectoryPastEnd,    // directory offset at the file's end
    DirectoryOffsetHuge, // directory offset 0xffffffff
    CountTooLarge,       // one entry more than the file holds
    CountHuge,           // 0x80000000 entries (negative as a signed count)
    TruncatedDirectory,  // the file cut inside the last entry
    EntryOffsetPastEnd,  // an entry's data begins past the file's end
    EntrySizePastEnd,    // an entry's data runs past the file's end
    EntryRangeWraps,     // offset + size wraps around 32 bits
    NameUnterminated,    // a 128-byte name without terminator (still loads)
};

// Every fault, in declaration order, with a short name for seed files.
struct genGobFaultInfo {
    genGobFault fault;
    const char* name;
};
const std::vector<genGobFaultInfo>& genGob_Faults();

// The base archive of the damaged variants: two entries, "one.txt" and
// "dir\two.bin".
std::vector<genGobEntry> genGob_FaultBase();
genBytes genGob_BuildFaulty(genGobFault fault);
