/*
 * Builds saved-game header bytes for the save-list fuzz target. genSaveList_Header writes the
 * fields in order: a 4-byte version, two 128-byte names, health and max health, 200 float bins
 * with shields in bin 60, and a 256-unit UTF-16 description, which totals 1580 bytes.
 * genSaveList_Fixtures starts from the default header and changes one field or the file name for
 * each variant. WriteSeeds writes every fixture under its own name into the seed folder.
 */
#include "genSaveList.h"

#include "genCore.h"

#include <cstdint>
#include <cstring>

namespace {

void PutU32(std::string& b, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b += (char)((v >> (8 * i)) & 0xFF);
}

void PutF32(std::string& b, float f)
{
    uint32_t u;
    memcpy(&u, &f, 4);
    PutU32(b, u);
}

// With terminate set, at most field-1 characters are kept, so at least one zero byte ends the
// field. Without it, the text is padded with 'x' to the full width and has no zero at all. For
// example, "demo" unterminated in 128 bytes becomes "demo" followed by 124 x's.
void PutText(std::string& b, const std::string& text, size_t field, bool terminate)
{
    std::string t = text.substr(0, terminate ? field - 1 : field);
    if (!terminate)
        t.resize(field, 'x');
    t.resize(field, '\0');
    b += t;
}

} // namespace

std::string genSaveList_Header(const genSaveListHeader& h)
{
    std::string b;
    PutU32(b, h.version);
    PutText(b, h.episode, 128, h.terminateEpisode);
    PutText(b, h.level, 128, h.terminateLevel);
    PutF32(b, h.health);
    PutF32(b, h.maxHealth);
    for (int bin = 0; bin < 200; bin++)
        PutF32(b, bin == 60 ? h.shields : 0.0f);
    // The same rule applies in UTF-16: 255 units followed by zeros, or padding with 'y' to all 256
    // units. Each unit is then written low byte first.
    std::u16string d = h.description.substr(0, h.terminateDescription ? 255 : 256);
    if (!h.terminateDescription)
        d.resize(256, u'y');
    d.resize(256, 0);
    for (char16_t c : d) {
        b += (char)(c & 0xFF);
        b += (char)(c >> 8);
    }
    return b;
}

std::vector<genSaveListFile> genSaveList_Fixtures()
{
    std::vector<genSaveListFile> out;
    auto add = [&](const std::string& name, const genSaveListHeader& h, bool listed) {
        out.push_back({name, genSaveList_Header(h), listed});
    };
    genSaveListHeader good;
    add("good.qxs", good, true);
    genSaveListHeader other = good;
    other.version = 2005;
    add("version2005.qxs", other, false);
    genSaveListHeader noTilde = good;
    noTilde.description = u"No separator";
    add("notilde.qxs", noTilde, false);
    add("_QXAUTO_level1.qxs", good, false);
    add("_qxAuto_level2.qxs", good, false);
    genSaveListHeader quick = good;
    quick.description = u"Level one~Quick save";
    add("quicksave.qxs", quick, true);
    genSaveListHeader m0 = good, m2 = good;
    m0.description = u"Level one~alpha";
    m2.description = u"Level one~Beta";
    add("msav0000.qxs", m0, true);
    add("msav0002.qxs", m2, true);
    // One byte short of the 1580-byte header.
    out.push_back({"short.qxs", genSaveList_Header(good).substr(0, 1579), false});
    genSaveListHeader unterminated = good;
    unterminated.terminateEpisode = false;
    add("episodefull.qxs", unterminated, true); // cut to 127 letters inside its field: still a plain name
    unterminated = good;
    unterminated.terminateDescription = false;
    add("descfull.qxs", unterminated, true);
    genSaveListHeader climb = good;
    climb.episode = "..\\x";
    add("climb.qxs", climb, false);
    genSaveListHeader levelPath = good;
    levelPath.level = "sub\\level1.qxl";
    add("levelpath.qxs", levelPath, false);
    return out;
}

namespace {

bool WriteSeeds(const std::string& folder)
{
    bool ok = true;
    for (const genSaveListFile& f : genSaveList_Fixtures())
        ok &= genCore_WriteFile(folder + "/" + f.name, f.bytes);
    return ok;
}

} // namespace

GEN_SEEDS("fuzz_savelist", WriteSeeds);
