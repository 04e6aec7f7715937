// Episode files, episode trees and the fixture string tables the tests load,
// with their fuzz seeds (the demo's own texts are in genDemoText.cpp).
#include "genEpisode.h"

#include "genUi.h"

#include "genGob.h"

// Fields are space-separated after a leading space and a colon, with two fixed "0 0" fields
// between the file and the targets: entry {10, 1, 1, "Level", "one.qxl", 20, -1} gives " 10: 1 1
// Level one.qxl 0 0 20 -1".
std::string genEpisode_EntryLine(const genEpisodeEntry& e)
{
    return " " + std::to_string(e.line) + ": " + std::to_string(e.disc) + " " + std::to_string(e.level) + " " +
           e.kind + " " + e.file + " 0 0 " + std::to_string(e.gotoA) + " " + std::to_string(e.gotoB);
}

std::string genEpisode_File(const std::vector<genEpisodeEntry>& entries, const genEpisodeOptions& o)
{
    const std::string eol = o.lineEnd;
    // With bComments, each line from the title on is followed by a "#" line, an empty line and a
    // line holding only a tab; otherwise nothing is added.
    const std::string gap = o.bComments ? "# a comment" + eol + eol + "\t" + eol : "";
    std::string out;
    // The leading comment comes only before the title, so the quoted title is still the first line
    // that is not comment or blank.
    if (o.bComments)
        out += "# episode file" + eol + eol;
    out += "\"" + o.titleKey + "\"" + eol + gap;
    // A non-empty typeLine replaces the whole TYPE line, so a seed can write a wrong keyword such
    // as "TYPO 1".
    out += (o.typeLine.empty() ? "TYPE " + std::to_string(o.type) : o.typeLine) + eol + gap;
    // By default SEQ counts the entries written; a seqLine override lets the count disagree with
    // them, as "SEQ 99999" over five entries.
    out += (o.seqLine.empty() ? "SEQ " + std::to_string(entries.size()) : o.seqLine) + eol + gap;
    for (const genEpisodeEntry& e : entries)
        out += genEpisode_EntryLine(e) + eol + gap;
    // With bEnd false the text stops after the last entry's line and its gap.
    if (o.bEnd)
        out += "end" + eol;
    return out;
}

// The first number of an entry is a label that the targets name, and -1 ends the episode: 10 goes
// to 20, 20 to 30, the choice at 30 to 40 or 50. Entries 40 and 50 use the kind words "l" and "D"
// as written.
std::vector<genEpisodeEntry> genEpisode_Branching()
{
    return {
        {10, 1, 1, "Level", "one.qxl", 20, -1},
        {20, 1, 1, "Cutscene", "one.san", 30, -1},
        {30, 1, 2, "Choice", "none", 40, 50},
        {40, 1, 2, "l", "two.qxl", -1, -1},
        {50, 2, 3, "D", "three.qxl", -1, -1},
    };
}

// A one-entry file whose level is "<name>.qxl", with the item's title key and type.
static std::string genEpisode_TreeFile(const genEpisodeTreeItem& item)
{
    genEpisodeOptions options;
    options.titleKey = item.titleKey;
    options.type = item.type;
    return genEpisode_File({{1, 1, 1, "Level", item.name + ".qxl", -1, -1}}, options);
}

bool genEpisode_WriteTree(const std::string& root, const std::vector<genEpisodeTreeItem>& items)
{
    bool ok = true;
    for (const genEpisodeTreeItem& item : items) {
        std::string folder = root + "/episode/" + item.name;
        // A folder item without bEpisodeFile still gets a file, "readme.txt" with the same text,
        // so the folder exists but lacks "episode.qx".
        if (item.bFolder)
            ok &= genCore_WriteFile(folder + "/" + (item.bEpisodeFile ? "episode.qx" : "readme.txt"),
                                    genEpisode_TreeFile(item));
        // The archive sits beside the folder as "<name>.goo"; it always holds a cog string table
        // with COG_00001 set to the item's name, and "episode.qx" only when bEpisodeFile is set.
        if (item.bArchive) {
            std::vector<genGobEntry> entries;
            if (item.bEpisodeFile)
                entries.push_back({"episode.qx", genGob_Text(genEpisode_TreeFile(item))});
            entries.push_back({"misc\\cogstrings.uni", genGob_Text(genText_StrTable({{"COG_00001", 1, item.name}}))});
            ok &= genGob_Write(root + "/episode/" + item.name + ".goo", entries);
        }
    }
    // Each write is folded in with &=, so one failure does not stop later items; the result is
    // false if any write failed.
    return ok;
}

std::vector<genTextStrEntry> genEpisode_GameStrings()
{
    std::vector<genTextStrEntry> strings = {
        {"ERROR", 0, "Error"},
        {"ERR_NEED_256_COLOR", 0, "This program needs a desktop of 256 colours or more."},
        {"ERR_OUT_OF_MEMORY", 0, "Out of memory."},
        {"ERR_BAD_EPISODE_FILE %d %d", 0, "The episode file is damaged (entry %d names line %d)."},
        {"ERR_INVALID_EPISODE %s", 0, "Damaged episode: %s"},
        {"ERR_CANNOT_LOAD_LEVEL", 0, "The level could not be loaded."},
        {"EPISODE_DEMO", 0, "The Demo Episode"},
        {"GUI_PAUSED", 0, "Paused"},
        // The demo intro's subtitles: "|" texts show always, the other only
        // with full subtitles.
        {"COG_70166", 70166, "|The valley has been quiet for a long time."},
        {"COG_90012", 90012, "Too quiet, some say."},
        {"COG_50148", 50148, "|Something stirs below Varkhollow."},
        {"EPISODE_ARENA", 0, "The Arena"},
        {"DEMO1_TEXT_00", 0, "^The courtyard"},
        {"DEMO1_TEXT_01", 0, "Find the way out of the demo's first rooms."},
    };
    // The menu strings from genUi go after the game's own; duplicate keys are not checked here.
    const std::vector<genTextStrEntry> menus = genUi_GameStrings();
    strings.insert(strings.end(), menus.begin(), menus.end());
    return strings;
}

std::vector<genTextStrEntry> genEpisode_CogStrings()
{
    std::vector<genTextStrEntry> strings = {
        {"COG_00001", 1, "The gatehouse door grinds open."},
        {"COG_00002", 2, "You hear footsteps."},
        {"COG_00100", 100, "The way is shut."},
        {"COG_00042", 42, "A blade hums awake."},
    };
    // As with the game strings, the menu cog strings follow the fixture's four entries.
    const std::vector<genTextStrEntry> menus = genUi_CogStrings();
    strings.insert(strings.end(), menus.begin(), menus.end());
    return strings;
}

static bool genEpisode_WriteSeeds(const std::string& folder)
{
    const auto branching = genEpisode_Branching();
    genEpisodeOptions commented;
    commented.bComments = true;
    commented.lineEnd = "\r\n";
    genEpisodeOptions noEnd;
    noEnd.bEnd = false;
    genEpisodeOptions badSeq;
    badSeq.seqLine = "SEQ 99999";
    genEpisodeOptions badType;
    badType.typeLine = "TYPO 1";
    // Eight seeds: the plain story, CRLF with comments, no "end", a SEQ count that disagrees, a
    // wrong TYPE keyword, no entries, a 200-character file name and a file name that climbs with
    // "..\".
    const std::string files[] = {
        genEpisode_File(branching),
        genEpisode_File(branching, commented),
        genEpisode_File(branching, noEnd),
        genEpisode_File(branching, badSeq),
        genEpisode_File(branching, badType),
        genEpisode_File({}),
        genEpisode_File({{1, 1, 1, "Level", std::string(200, 'x'), -1, -1}}),
        genEpisode_File({{1, 1, 1, "Level", "..\\up.qxl", -1, -1}}),
    };
    bool ok = true;
    // A seed's name comes from its place in the array, "seed0.qx" to "seed7.qx", so reordering the
    // array renames the seeds.
    for (size_t i = 0; i < sizeof files / sizeof files[0]; i++)
        ok &= genCore_WriteFile(folder + "/seed" + std::to_string(i) + ".qx", files[i]);
    return ok;
}
GEN_SEEDS("fuzz_episode", genEpisode_WriteSeeds);
