// The demo's single-player story: an episode folder "episode/demo" (level 1,
// a cutscene of the same level number, level 2 ending the episode), its
// levels and the static world in "qxl", and the same story as a ".goo"
// archive for tests. A multiplayer-only episode "arena" of one level sits
// beside it. Profiles ".plr" for the profile tests are here too.
#include "genCog.h"
#include "genDemo.h"
#include "genEpisode.h"
#include "genGob.h"
#include "genLevel.h"
#include "genVideo.h"

#include <cstdio>

// The story runs 1, 2, 3 by its goto fields, and 3 ends it with -1; the cutscene keeps disc 1 and
// level 1 of the first level, and the third entry moves to level 2.
std::vector<genEpisodeEntry> genEpisode_Demo()
{
    return {{1, 1, 1, "Level", "demo1.qxl", 2, -1},
            {2, 1, 1, "Cutscene", "demo1cs.san", 3, -1},
            {3, 1, 2, "Level", "demo2.qxl", -1, -1}};
}

// The same text goes into the demo folder and into the demo archive.
std::string genEpisode_DemoFile()
{
    genEpisodeOptions options;
    options.titleKey = "EPISODE_DEMO";
    options.type = 1;
    return genEpisode_File(genEpisode_Demo(), options);
}

// The map is keyed by file name, so the levels come out sorted: demo1.qxl, demo2.qxl, static.qxl.
std::map<std::string, std::string> genEpisode_DemoLevels()
{
    // The static world holds the scripts of the items file's bins, what
    // they fire and the weapons' first-person models.
    genLevel staticWorld = genLevel_BoxRoom();
    staticWorld.models = {"bolt.3do", "bladepov.3do", "bowpov.3do"};
    staticWorld.templates = genDemo_PlayerShots();
    // The AI classes are the cog sections built from an empty argument, with a newline appended.
    staticWorld.aiClasses = genDemo_CogSections({}) + "\n";
    return {{"demo1.qxl", genLevel_Text(genDemo_Level1())},
            {"demo2.qxl", genLevel_Text(genDemo_Level2())},
            {"static.qxl", genLevel_Text(staticWorld)}};
}

std::string genEpisode_ArenaLevel() { return genLevel_Text(genDemo_ArenaLevel()); }

// Reads the whole file in binary; a file that cannot be opened gives an empty string and no error.
static std::string genEpisode_ReadAll(const std::string& path)
{
    std::string out;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        out.append(buffer, n);
    fclose(f);
    return out;
}

// The archive holds the story as "episode.qx", each level but "static.qxl" under "qxl\", and the
// cutscene under "video\".
bool genEpisode_WriteDemoArchive(const std::string& root)
{
    std::vector<genGobEntry> entries = {{"episode.qx", genGob_Text(genEpisode_DemoFile())}};
    for (const auto& level : genEpisode_DemoLevels())
        if (level.first != "static.qxl")
            entries.push_back({"qxl\\" + level.first, genGob_Text(level.second)});
    // genSan_Write takes a path, so the cutscene goes to a temporary file under root, is read back
    // into the archive, and the file is then removed; if the write fails the archive lacks the
    // video and no failure is reported.
    std::string video = root + "/demo1cs.san.tmp";
    if (genSan_Write(video, genSan_DemoIntro())) {
        entries.push_back({"video\\demo1cs.san", genGob_Text(genEpisode_ReadAll(video))});
        std::remove(video.c_str());
    }
    // The "episode/.keep" write comes first; by && the archive is not written when it fails.
    return genCore_WriteFile(root + "/episode/.keep", "") && genGob_Write(root + "/episode/demo.goo", entries);
}

bool genEpisode_WriteDemoEpisodes(const std::string& root)
{
    genEpisodeOptions arena;
    arena.titleKey = "EPISODE_ARENA";
    arena.type = 2;
    // The arena is type 2 with the single level "arena.qxl", which WriteDemo writes into "qxl".
    return genCore_WriteFile(root + "/episode/demo/episode.qx", genEpisode_DemoFile()) &&
           genCore_WriteFile(root + "/episode/arena/episode.qx",
                             genEpisode_File({{1, 1, 1, "Level", "arena.qxl", -1, -1}}, arena));
}

std::string genEpisode_Profile(int version, int difficulty, const std::vector<std::string>& taunts,
                               const std::vector<std::string>& seen, int seenCount)
{
    std::string out = "version " + std::to_string(version) + "\ndiff " + std::to_string(difficulty) + "\n";
    // All six display options are written as on.
    for (const char* option : {"fullsubtitles", "disablecutscenes", "rotateoverlaymap", "drawstatus", "crosshair",
                               "bladecam"})
        out += std::string(option) + " 1\n";
    // Exactly ten taunt lines: a taunt with text gets ":text" after the index, while an empty or
    // absent one ends at the index, as "taunt 1"; taunts past the tenth are dropped.
    for (int i = 0; i < 10; i++)
        out += "taunt " + std::to_string(i) + (i < (int)taunts.size() && !taunts[i].empty() ? ":" + taunts[i] : "") +
               "\n";
    // The weapon settings and the bindings, as the weapon and control modules write them.
    for (const char* setting : {"autoPickup 3", "autoSwitch 1", "autoReload 0", "multiAutoPickup 3", "multiAutoSwitch 15",
                                "multiAutoReload 3", "autoAim 1"})
        out += std::string(setting) + "\n";
    // "end." closes the settings; the cutscene count and its lines follow it.
    out += "flags=0\nend.\n";
    // A seenCount of -1 writes the list's size; any other value is written as given, so the count
    // can disagree with the lines below, as -5 over one name.
    out += "numCutscenes " + std::to_string(seenCount == -1 ? (int)seen.size() : seenCount) + "\n";
    for (const std::string& s : seen)
        out += s + " 1\n";
    return out;
}

namespace {

bool WriteDemo(const std::string& folder)
{
    bool ok = genEpisode_WriteDemoEpisodes(folder);
    // The demo folder's cutscene goes under "episode/demo/video", unlike the archive's "video\"
    // entry.
    ok &= genSan_Write(folder + "/episode/demo/video/demo1cs.san", genSan_DemoIntro());
    ok &= genCore_WriteFile(folder + "/qxl/arena.qxl", genEpisode_ArenaLevel());
    for (const auto& level : genEpisode_DemoLevels())
        ok &= genCore_WriteFile(folder + "/qxl/" + level.first, level.second);
    return ok;
}
GEN_DEMO("episode", 61, WriteDemo);

// Four profile seeds: version 2 with taunts that include empty ones and one holding colons,
// version 1 with nothing, forty seen cutscenes at difficulty 7, and a negative difficulty with a
// count of -5.
bool WriteProfileSeeds(const std::string& folder)
{
    std::vector<std::string> many;
    for (int i = 0; i < 40; i++)
        many.push_back("cut" + std::to_string(i) + ".san");
    bool ok = genCore_WriteFile(folder + "/good.plr", genEpisode_Profile(2, 1, {"hi", "", "", "A:b:C"}, {"qxmintro.san"}));
    ok &= genCore_WriteFile(folder + "/old.plr", genEpisode_Profile(1, 1, {}, {}));
    ok &= genCore_WriteFile(folder + "/many.plr", genEpisode_Profile(2, 7, {}, many, 40));
    ok &= genCore_WriteFile(folder + "/negative.plr", genEpisode_Profile(2, -1, {}, {"a.san"}, -5));
    return ok;
}
GEN_SEEDS("fuzz_profile", WriteProfileSeeds);

} // namespace
