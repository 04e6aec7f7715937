// Bindings text: good lines, lines the reader skips, and fuzz seeds of both.
#include "genBindings.h"

#include "genCore.h"

std::string genBindings_GoodText()
{
    return "flags=24\n"
           "bind 0 200 0x2\n"
           "bind 0 208 0x6\n"
           "bind 0 1 0x5\n"
           "bind 1 203 0x2\n"
           "bind 1 12 0xd 0.400000\n"
           "bind 8 13 0x9 0.300000\n"
           "bind 10 296 0x2\n"
           "bind 12 57 0x2\n"
           "end.\n";
}

std::string genBindings_BadLinesText()
{
    return "flags=20\n"
           "bind 6 42 0x2\n"
           "bind 74 30 0x2\n"
           "bind 0 300 0x2\n"
           "bind 0 15 0x1\n"
           "axis 0 1 0x1\n"
           "axis 1 12 0xd 0.4\n"
           "bind 0 30 zz\n"
           "bind 0 99999999999 0x2\n"
           "bind 4294967296 30 0x2\n"
           "bind 0 30 0x100000000\n"
           "bind 1 12 0xd nan\n"
           "bind 1 12 0xd -inf\n"
           "bind 0 31\n"
           "bind\n"
           "bind 0 17 0x2\n"
           "end.\n"
           "bind 2 30 0x2\n";
}

namespace {

bool WriteSeeds(const std::string& folder)
{
    // Writes four seeds: the good text, the bad-line text, and two small files that each lack one
    // framing line.
    bool ok = genCore_WriteFile(folder + "/good.ctm", genBindings_GoodText());
    // Each write sits before the && so that it still runs after an earlier failure; ok ends false
    // if any write failed.
    ok = genCore_WriteFile(folder + "/bad_lines.ctm", genBindings_BadLinesText()) && ok;
    ok = genCore_WriteFile(folder + "/no_flags.ctm", std::string("bind 0 17 0x2\nend.\n")) && ok;
    // The file lacking the end line also carries the optional fourth argument in exponent form.
    ok = genCore_WriteFile(folder + "/no_end.ctm", std::string("flags=ffffffff\nbind 0 17 0x12 1e38\n")) && ok;
    return ok;
}

} // namespace

GEN_SEEDS("fuzz_bindings", WriteSeeds);
