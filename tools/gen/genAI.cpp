// AI class files and the "aiclass" section, with seeds for the class reader.
#include "genAI.h"

#include "genCore.h"
#include "genText.h"

// Builds the text of AI class files and of the "aiclass" section, and writes fuzz seeds for the
// class reader. ClassText puts the settings line first, then one line per instinct; SectionText
// writes a header count, then one numbered line per name, then "end"; MemPutClass stores a class
// text in the in-memory files under misc\ai. WriteSeeds, registered through GEN_SEEDS, writes
// well-formed, odd and empty classes and sections as seed0.ai onward.
std::string genAI_ClassText(const genAIClass& aiClass)
{
    std::string out = aiClass.settings + "\n";
    for (const std::string& line : aiClass.instincts)
        out += line + "\n";
    return out;
}

std::string genAI_SectionText(const std::vector<std::string>& names, int count)
{
    // A count of -1 writes the real number of names; any other count is written as given, so
    // ({"soldier.ai"}, -3) gives "world aiclasses -3" above one name line.
    int written = count == -1 ? (int)names.size() : count;
    std::string out = "section: aiclass\nworld aiclasses " + std::to_string(written) + "\n";
    for (size_t i = 0; i < names.size(); i++)
        out += std::to_string(i) + ": " + names[i] + "\n";
    return out + "end\n";
}

void genAI_MemPutClass(const std::string& name, const std::string& text) { genText_MemPut("misc\\ai\\" + name, text); }

genAIClass genAI_Soldier()
{
    genAIClass c;
    c.settings = "# a soldier\nAlignment=-1 colour=red rank=3 maxstep=0.4 sightdist=15 heardist=8 wakeupdist=4 fov=90 "
                 "accuracy=0.7 bogus";
    c.instincts = {"wander 1500.7 -0.5", "listen 500 12", "unknowninstinct 1 2 3",
                   "wander 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17"};
    return c;
}

namespace {

bool WriteSeeds(const std::string& folder)
{
    genAIClass many;
    for (int i = 0; i < 20; i++)
        many.instincts.push_back("wander " + std::to_string(i));
    genAIClass odd;
    odd.settings = "fov=nan maxstep=inf accuracy=1e40 rank=";
    odd.instincts = {"wander 1e30 -1e30 nan", "listen", "wander x"};
    const std::string files[] = {
        genAI_ClassText(genAI_Soldier()),
        genAI_ClassText(many),
        genAI_ClassText(odd),
        genAI_ClassText(genAIClass{}),
        "",
        genAI_SectionText({"soldier.ai", "guard.ai"}),
        genAI_SectionText({"..\\up.ai", "/abs.ai", std::string(40, 'x')}),
        genAI_SectionText({"soldier.ai"}, -3),
        genAI_SectionText({"soldier.ai"}, 0),
    };
    bool ok = true;
    // The seed number is the position in files, so the empty text becomes seed4.ai; the &= keeps
    // writing after a failed file.
    for (size_t i = 0; i < sizeof files / sizeof files[0]; i++)
        ok &= genCore_WriteFile(folder + "/seed" + std::to_string(i) + ".ai", files[i]);
    return ok;
}

} // namespace

GEN_SEEDS("fuzz_aiclass", WriteSeeds);
