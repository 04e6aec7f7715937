// Cog script text for tests, fuzz seeds, benchmarks and the demo data.
#include "genCog.h"

#include "genCore.h"

namespace {

// Linear congruential generator: the same seed always gives the same sequence, so every generated
// script is reproducible. Next returns bits 8 to 23 of the new state, a value in 0..65535.
struct Lcg {
    uint32_t state;
    uint32_t Next()
    {
        state = state * 1103515245u + 12345u;
        return (state >> 8) & 0xFFFFu;
    }
    // Reduces Next modulo n, so n must be nonzero; the results for n are 0..n-1.
    uint32_t Below(uint32_t n) { return Next() % n; }
};

// Sixteen operators, matched by the Below(16) in Expr; adding one here needs that bound raised
// too.
const char* const kOps[] = {"+", "-", "*", "/", "%", "<", ">", "<=", ">=", "==", "!=", "&&", "||", "&", "|", "^"};

std::string Operand(Lcg& r)
{
    switch (r.Below(6)) {
    case 0: return "v" + std::to_string(r.Below(16));
    case 1: return std::to_string(r.Below(1000));
    case 2: return std::to_string(r.Below(100)) + "." + std::to_string(r.Below(100));
    case 3: return "-v" + std::to_string(r.Below(16));
    case 4: return "arr[" + std::to_string(r.Below(4)) + "]";
    default: return "(v" + std::to_string(r.Below(16)) + " + 1)";
    }
}

// One operand followed by zero to two operator and operand pairs, with no grouping; for example
// Below(3) giving 2 yields a shape like "v3 * 17 - arr[1]".
std::string Expr(Lcg& r)
{
    std::string e = Operand(r);
    for (uint32_t i = r.Below(3); i > 0; i--)
        e += std::string(" ") + kOps[r.Below(16)] + " " + Operand(r);
    return e;
}

} // namespace

// Whatever the body ends with, a newline is put before the closing "end", so the bodies "x" and
// "x\n" give the same text, and an empty body gives an empty line.
std::string genCog_File(const std::string& flags, const std::vector<std::string>& declarations, const std::string& body)
{
    std::string text = "# generated script\n";
    if (!flags.empty())
        text += "flags=" + flags + "\n";
    text += "symbols\n";
    for (const std::string& d : declarations)
        text += d + "\n";
    text += "end\n\ncode\n" + body;
    if (body.empty() || body.back() != '\n')
        text += "\n";
    return text + "end\n";
}

// Appends 21 declarations on every call, then counts emitted body lines in n; cases adding six
// lines can overshoot the requested count by up to five.
std::string genCog_Body(int lines, uint32_t seed, std::vector<std::string>* declarations)
{
    Lcg r{seed};
    declarations->push_back("message startup");
    declarations->push_back("message activated");
    declarations->push_back("message timer");
    for (int i = 0; i < 16; i++)
        declarations->push_back("flex v" + std::to_string(i) + "=" + std::to_string(i) + " local");
    declarations->push_back("int arr0 local");
    declarations->push_back("thing door=3 mask=0x405");
    // a script holds at most 256 symbols and 1023 labels: control forms,
    // subroutines and string literals draw on a budget, plain lines do not
    int labels = 200, symbols = 200 - (int)declarations->size();
    std::string body = "startup:\n";
    int n = 0;
    int sub = 0;
    while (n < lines) {
        std::string v = "v" + std::to_string(r.Below(16));
        uint32_t pick = r.Below(10);
        // When the label or symbol budget runs low, the choice falls back to case 8, which spends
        // neither, so the loop always keeps adding lines until n reaches lines.
        if ((pick <= 4 && labels < 3) || (pick == 4 && symbols < 2) || (pick == 7 && symbols < 3))
            pick = 8;
        switch (pick) {
        // Each case charges its lines to n and its control forms to the budgets: a plain if costs
        // one label, if/else and while two.
        case 0: body += "if (" + Expr(r) + ") " + v + " = " + Expr(r) + ";\n"; n += 1; labels -= 1; break;
        case 1:
            body += "if (" + Expr(r) + ")\n{\n  " + v + " = " + Expr(r) + ";\n}\nelse\n  " + v + " = 0;\n";
            n += 6;
            labels -= 2;
            break;
        case 2: body += "while (" + v + " > 0) " + v + " = " + v + " - 1;\n"; n += 1; labels -= 2; break;
        case 3: body += "do { " + v + " = " + v + " + 1; } while (" + v + " < 10);\n"; n += 1; labels -= 1; break;
        case 4:
            // The string literal "step" draws one symbol from the budget, on top of the four
            // labels the loop form takes.
            body += "for (i = 0; i < 4; i = i + 1) print(\"step\", i);\n";
            n += 1;
            labels -= 4;
            symbols -= 1;
            break;
        case 5: body += "sleep(" + Expr(r) + ");  // wait a little\n"; n += 1; break;
        // A vector literal in single quotes with a random first component 0..8.
        case 6: body += "v = '" + std::to_string(r.Below(9)) + " 1.5 -2';\n"; n += 1; break;
        case 7:
            // The running sub counter makes every subN and overN label unique; the goto jumps over
            // the subroutine, so its body runs only through the call, which uses the two symbols.
            body += "call sub" + std::to_string(sub) + ";\ngoto over" + std::to_string(sub) + ";\nsub" +
                    std::to_string(sub) + ":\n  " + v + " = " + Expr(r) + ";\n  return;\nover" +
                    std::to_string(sub) + ":\n";
            sub++;
            n += 6;
            symbols -= 2;
            labels -= 2;
            break;
        case 8:
            // The same assignment split across two lines, so it counts twice in n and tests a
            // statement that spans lines.
            body += v + " =\n  " + Expr(r) + ";\n";
            n += 2;
            break;
        default: body += v + " = " + Expr(r) + ";\n"; n += 1; break;
        }
    }
    // Ends the startup handler, then gives the declared activated and timer messages one shared
    // handler.
    body += "return;\n\nactivated:\ntimer:\n  stop;\n";
    return body;
}

std::string genCog_LargeScript(int lines, uint32_t seed)
{
    std::vector<std::string> declarations;
    std::string body = genCog_Body(lines, seed, &declarations);
    return genCog_File("0x40", declarations, body);
}

// The script body in errors.cog holds a syntax error; WriteDemo leaves that one out of the demo
// data.
std::vector<std::pair<std::string, std::string>> genCog_SampleScripts()
{
    std::vector<std::pair<std::string, std::string>> scripts;
    scripts.push_back({"door.cog", genCog_File("", {"thing door", "sound opensnd=dooropen.wav", "flex wait=3.0",
                                                    "message activated", "message arrived", "message timer"},
                                               "activated:\n  if (isopen) return;\n  isopen = 1;\n"
                                               "  playsound(opensnd, door);\n  sleep(wait);\n  isopen = 0;\n"
                                               "  stop;\narrived:\ntimer:\n  return;\n")});
    scripts.push_back({"switch.cog", genCog_File("0x240", {"surface switch linkid=1", "cog target nolink",
                                                           "message activated", "int count=0 local"},
                                                 "activated:\n  count = count + 1;\n"
                                                 "  for (i = 0; i < count; i = i + 1) print(\"pressed\");\n"
                                                 "  while (count > 3) count = count - 3;\n  return;\n")});
    std::vector<std::string> declarations;
    std::string body = genCog_Body(40, 7, &declarations);
    // A 40-line body from seed 7, so mixed.cog comes out the same every run.
    scripts.push_back({"mixed.cog", genCog_File("", declarations, body)});
    scripts.push_back({"errors.cog", genCog_File("", {"message startup"}, "startup:\n  x = (1 + ;\n")});
    return scripts;
}

namespace {

// The fuzz target reads up to this much; the scanner's buffer holds a quarter.
enum { kSeedMax = 65536 };

// A script whose body reaches about `bytes` bytes, kept under the fuzz limit.
std::string SizedScript(size_t bytes, uint32_t seed)
{
    // Scales the line count by the ratio of wanted to actual size plus one until the text reaches
    // bytes: if 64 lines gave 2000 bytes and 20000 are wanted, the next try uses 641 lines.
    int lines = 64;
    std::string text = genCog_LargeScript(lines, seed);
    while (text.size() < bytes) {
        lines = (int)((double)lines * (double)bytes / (double)text.size()) + 1;
        text = genCog_LargeScript(lines, seed);
    }
    // Then cuts the lines by a tenth until the text fits kSeedMax, which can leave it somewhat
    // under the size asked for.
    while (text.size() > kSeedMax) {
        lines = lines * 9 / 10;
        text = genCog_LargeScript(lines, seed);
    }
    return text;
}

// Tokens and comments longer than a block or than the whole scanner buffer.
std::vector<std::pair<std::string, std::string>> LongTokenScripts()
{
    const std::vector<std::string> decls = {"message startup"};
    // 16400 characters, just past a quarter of kSeedMax (16384).
    const std::string lines16k(16400, 'x');
    std::string comments;
    // Adds numbered comment lines of about 75 characters each until the block holds at least 20000
    // bytes.
    for (int i = 0; comments.size() < 20000; i++)
        comments += "  // note " + std::to_string(i) + std::string(60, '-') + "\n";
    return {
        {"string_12k.cog", genCog_File("", decls, "startup:\n  print(\"" + std::string(12000, 's') + "\");\n")},
        {"string_over_buffer.cog", genCog_File("", decls, "startup:\n  print(\"" + lines16k + "\");\n")},
        {"string_unclosed.cog", genCog_File("", decls, "startup:\n  print(\"" + std::string(30000, 'u') + "\n")},
        {"vector_over_buffer.cog", genCog_File("", decls, "startup:\n  v = '" + lines16k + "';\n")},
        {"name_over_block.cog", genCog_File("", decls, "startup:\n  " + std::string(9000, 'n') + " = 1;\n")},
        {"comments.cog", genCog_File("", decls, "startup:\n" + comments + "  return;\n")},
    };
}

bool WriteSeeds(const std::string& folder)
{
    // Each write is combined into ok with &=, so one failure does not stop the files after it from
    // being written.
    bool ok = true;
    for (const auto& s : genCog_SampleScripts())
        ok &= genCore_WriteFile(folder + "/" + s.first, s.second);
    ok &= genCore_WriteFile(folder + "/large.cog", genCog_LargeScript(200, 11));
    // Named large_20k, large_40k and large_63k by size over 1000, each from its own seed 31, 32 or
    // 33.
    const size_t sizes[] = {20000, 40000, 63000};
    for (size_t i = 0; i < 3; i++)
        ok &= genCore_WriteFile(folder + "/large_" + std::to_string(sizes[i] / 1000) + "k.cog",
                                SizedScript(sizes[i], 31 + (uint32_t)i));
    for (const auto& s : LongTokenScripts())
        ok &= genCore_WriteFile(folder + "/" + s.first, s.second);
    return ok;
}
GEN_SEEDS("fuzz_cog", WriteSeeds);

bool WriteDemo(const std::string& folder)
{
    bool ok = true;
    // Only the sample scripts other than errors.cog go into the cog folder of the demo data.
    for (const auto& s : genCog_SampleScripts())
        if (s.first != "errors.cog")
            ok &= genCore_WriteFile(folder + "/cog/" + s.first, s.second);
    return ok;
}
GEN_DEMO("cogs", 40, WriteDemo);

} // namespace
