// Scripts and instances of a level: the "cogscripts" and "cogs" sections,
// binding values and links at level start, the link rules, level end,
// freeing a world and the "cogstatus" command.
#include "General/stdHashTable.h"
#include "General/stdTextFile.h"
#include "cogExecUtil.h"

using namespace cogtest;

namespace {

const char* kDoor =
    "flags=0x40\n"
    "symbols\n"
    "message startup\n"
    "message loading\n"
    "message shutdown\n"
    "thing door\n"
    "flex speed=2.5\n"
    "int hidden=4 local\n"
    "sector room linkid=3 mask=0x4\n"
    "surface wall=2 nolink\n"
    "end\n"
    "code\n"
    "loading: note(door); return;\n"
    "shutdown: note(-22); return;\n"
    "end\n";

const char* kLift = "symbols\nmessage startup\nvector where=(1/2/3)\nend\ncode\nstartup: return;\nend\n";

class CogLevel : public ExecTest {
protected:
    drevWorldRec loading{};
    drevThingRec things[13]{};
    drevSectorRec sectors[3]{};
    drevSurfaceRec surfaces[3]{};

    void SetUp() override
    {
        ExecTest::SetUp();
        drevCog_pScriptIndex = stdHashTable_New(256);
        files["cog\\door.cog"] = kDoor;
        files["cog\\lift.cog"] = kLift;
        for (int i = 0; i < 13; i++) {
            things[i].index = (uint32_t)i;
            things[i].type = i == 0 ? DREVTHING_FREE : DREVTHING_ACTOR;
        }
        current.aThings = things;
        current.numThings = 13;
        current.lastThing = 12;
        for (int i = 0; i < 3; i++) {
            sectors[i].index = (uint32_t)i;
            surfaces[i].index = (uint32_t)i;
            surfaces[i].sector = &sectors[0];
        }
        current.aSectors = sectors;
        current.numSectors = 3;
        current.aSurfaces = surfaces;
        current.numSurfaces = 3;
        drevCog_bLevelStarted = 0;
    }
    void TearDown() override
    {
        drevCogLevel_FreeWorld(&current);
        drevCogLevel_FreeWorld(&staticWorld);
        drevCogLevel_FreeWorld(&loading);
        drevWorld_pLoading = nullptr;
        drevCog_bLevelStarted = 0;
        stdHashTable_Free(drevCog_pScriptIndex);
        drevCog_pScriptIndex = nullptr;
        ExecTest::TearDown();
    }
    // Runs a section parser over the text as the level loader would.
    int ReadSection(int (*parser)(drevWorldRec*, int), drevWorldRec* world, const std::string& text, int mode = 0)
    {
        files["level.jkl"] = text;
        if (!stdTextFile_Open("level.jkl"))
            return -1;
        int ok = parser(world, mode);
        stdTextFile_Close();
        return ok;
    }
    // Room for scripts that the cogs section compiles as it goes.
    void ScriptRoom(drevWorldRec* world)
    {
        ASSERT_EQ(ReadSection(drevCogLevel_ReadScriptsSection, world, "world scripts 4\nend\n"), 1);
    }
    const drevCogValue& ValueOf(drevCogRec* cog, const char* name)
    {
        drevCogSymbol* s = drevCogParse_FindSymbol(cog->script->symbolTable, name);
        return cog->symbolTable->symbols[s->id].value;
    }
};

// The header's count of 4 sets sizeScripts, but only two scripts are compiled. "missing.cog" and
// "..\x.cog" load nothing, and each later door.cog line reuses the first compile of that name.
TEST_F(CogLevel, ScriptsSectionCompilesEachScriptOnce)
{
    ASSERT_EQ(ReadSection(drevCogLevel_ReadScriptsSection, &current,
                          "world scripts 4\n0 door.cog\n1 door.cog\n2 missing.cog\n3 ..\\x.cog\n4 lift.cog\n5 "
                          "door.cog\nend\n"),
              1);
    EXPECT_EQ(current.sizeScripts, 4);
    ASSERT_EQ(current.numScripts, 2);
    EXPECT_STREQ(current.aScripts[0].name, "door.cog");
    // The value 0x40 comes from the "flags=0x40" line at the head of kDoor.
    EXPECT_EQ(current.aScripts[0].flags, 0x40u);
    EXPECT_STREQ(current.aScripts[1].name, "lift.cog");
    // The script index maps a script's name to its record inside the world's own array.
    EXPECT_EQ(stdHashTable_Find(drevCog_pScriptIndex, "lift.cog"), &current.aScripts[1]);

    drevWorldRec other{};
    // A zero count succeeds and allocates nothing.
    EXPECT_EQ(ReadSection(drevCogLevel_ReadScriptsSection, &other, "world scripts 0\nend\n"), 1);
    EXPECT_EQ(other.aScripts, nullptr);
    // These headers fail: the wrong section name, a missing, non-numeric or negative count, and a
    // header without the leading "world".
    for (const char* bad : {"world cogs 2\nend\n", "world scripts\nend\n", "world scripts x\nend\n",
                            "world scripts -1\nend\n", "scripts 2\n"})
        EXPECT_EQ(ReadSection(drevCogLevel_ReadScriptsSection, &other, bad), 0) << bad;
    // A nonzero mode makes an otherwise valid header fail.
    EXPECT_EQ(ReadSection(drevCogLevel_ReadScriptsSection, &other, "world scripts 1\nend\n", 1), 0);
    // A second section in the same world fails and keeps the first one's scripts.
    EXPECT_EQ(ReadSection(drevCogLevel_ReadScriptsSection, &current, "world scripts 2\n0 lift.cog\nend\n"), 0);
    EXPECT_EQ(current.numScripts, 2);
    EXPECT_EQ(stdHashTable_Find(drevCog_pScriptIndex, "door.cog"), &current.aScripts[0]);
}

// Value texts follow the script name and fill the non-local symbols in order. On cog 0, door=12,
// speed="nolink", room=1 and wall=7, and "extra" has no symbol left to fill. The local "hidden"
// takes no text.
TEST_F(CogLevel, CogsSectionBindsValuesAndLinksAtLevelStart)
{
    // The "world cogs 5" count reserves five entries. Only three lines succeed, because
    // missing.cog fails.
    ScriptRoom(&current);
    ASSERT_EQ(ReadSection(drevCogLevel_ReadCogsSection, &current,
                          "world cogs 5\n"
                          "0 door.cog 12 nolink 1 7 extra\n"
                          "1 missing.cog 5\n"
                          "2 door.cog\n"
                          "3 lift.cog (4/5/6)\n"
                          "end\n"),
              1);
    ASSERT_EQ(current.numCogs, 3);
    drevCogRec* door = &current.aCogs[0];
    drevCogRec* plain = &current.aCogs[1];
    drevCogRec* lift = &current.aCogs[2];
    EXPECT_EQ(plain->index, 1u); // the failed line took no position
    // Instances of one script share its compiled record.
    EXPECT_EQ(door->script, plain->script);
    EXPECT_EQ(door->flags, 0x40u);
    EXPECT_STREQ(door->name, "door.cog");
    // The texts are kept on the cog until Start binds them.
    ASSERT_NE(door->valueTexts, nullptr);

    // Start binds the stored texts and makes the links. A second call returns 0 and does nothing.
    ASSERT_EQ(drevCogLevel_Start(), 1);
    EXPECT_EQ(drevCogLevel_Start(), 0);
    EXPECT_EQ(ValueOf(door, "door").intValue, 12);
    EXPECT_EQ(ValueOf(door, "speed").type, DREVCOG_VALUE_FLEX);
    EXPECT_FLOAT_EQ(ValueOf(door, "speed").flex, 0.0f); // "nolink" read as a number
    EXPECT_EQ(ValueOf(door, "hidden").intValue, 4);
    EXPECT_EQ(ValueOf(door, "room").intValue, 1);
    EXPECT_EQ(ValueOf(door, "wall").intValue, 7);
    // The plain cog had no texts, so the declared defaults remain: speed 2.5 and wall 2.
    EXPECT_FLOAT_EQ(ValueOf(plain, "speed").flex, 2.5f);
    EXPECT_EQ(ValueOf(plain, "wall").intValue, 2);
    // Lift's text (4/5/6) replaces its declared default (1/2/3).
    EXPECT_FLOAT_EQ(ValueOf(lift, "where").vector[2], 6.0f);
    // Separate values per instance.
    EXPECT_EQ(ValueOf(plain, "door").intValue, 0);

    // Door 12 of cog 0 is linked; cog 1's door 0 is a free slot; "nolink"
    // surfaces never link.
    ASSERT_EQ(drevCog_numThingLinks, 1u);
    EXPECT_EQ(drevCog_aThingLinks[0].thing, &things[12]);
    EXPECT_EQ(drevCog_aThingLinks[0].cog, door);
    // The door symbol declares no mask, so its link takes the default.
    EXPECT_EQ(drevCog_aThingLinks[0].mask, DREVCOG_DEFAULT_MASK);
    EXPECT_TRUE(things[12].flags & DREVCOG_THING_LINKED);
    EXPECT_TRUE(drevCog_IsThingLinked(&things[12]));
    EXPECT_FALSE(drevCog_IsThingLinked(&things[11]));
    // The plain cog's room has no text: its value 0 names sector 0.
    ASSERT_EQ(drevCog_numSectorLinks, 2u);
    // Links are added in cog order: the door cog's room 1 comes first, then the plain cog's room
    // 0.
    EXPECT_EQ(drevCog_aSectorLinks[0].sector, &sectors[1]);
    EXPECT_EQ(drevCog_aSectorLinks[1].sector, &sectors[0]);
    // The linkid=3 and mask=0x4 come from the sector's declaration in kDoor.
    EXPECT_EQ(drevCog_aSectorLinks[0].linkId, 3);
    EXPECT_EQ(drevCog_aSectorLinks[0].mask, 0x4u);
    EXPECT_TRUE(sectors[1].flags & DREVCOG_SECTOR_LINKED);
    // Both walls (7 and 2) are declared nolink, so no surface link is made.
    EXPECT_EQ(drevCog_numSurfaceLinks, 0u);
    // "loading" reached each cog after its own binding.
    EXPECT_EQ(verbLog, (std::vector<std::string>{"12", "0"}));

    // These globals are set to non-default values so the test can check that End resets them.
    drevCog_actionCog = door;
    drevCog_masterCog = door;
    drevCog_actionMask = 0;
    // End sends shutdown to each cog (the "-22" note) and empties all three link tables. It also
    // sets the action mask to all bits and clears the action and master cogs.
    drevCogLevel_End();
    EXPECT_EQ(verbLog.back(), "-22");
    EXPECT_EQ(drevCog_numThingLinks + drevCog_numSectorLinks + drevCog_numSurfaceLinks, 0u);
    EXPECT_EQ(drevCog_actionMask, 0xffffffffu);
    EXPECT_EQ(drevCog_actionCog, nullptr);
    EXPECT_EQ(drevCog_masterCog, nullptr);
    // A second End logs nothing more.
    size_t n = verbLog.size();
    drevCogLevel_End();
    EXPECT_EQ(verbLog.size(), n);
}

TEST_F(CogLevel, CogsSectionFailures)
{
    ScriptRoom(&current);
    // An empty cogs section succeeds without allocating an array.
    EXPECT_EQ(ReadSection(drevCogLevel_ReadCogsSection, &current, "world cogs 0\nend\n"), 1);
    EXPECT_EQ(current.aCogs, nullptr);
    ASSERT_EQ(ReadSection(drevCogLevel_ReadCogsSection, &current, "world cogs 1\n0 door.cog\nend\n"), 1);
    // A second cogs section in the same world fails and keeps the first section's cog.
    EXPECT_EQ(ReadSection(drevCogLevel_ReadCogsSection, &current, "world cogs 1\n0 lift.cog\nend\n"), 0);
    EXPECT_STREQ(current.aCogs[0].name, "door.cog");
    drevCogLevel_FreeWorld(&current);
    ScriptRoom(&current);
    // A line with an index but no script name fails the whole section.
    EXPECT_EQ(ReadSection(drevCogLevel_ReadCogsSection, &current, "world cogs 2\n0 door.cog\n1\nend\n"), 0);
    drevCogLevel_FreeWorld(&current);
    // A section headed with any other name fails.
    EXPECT_EQ(ReadSection(drevCogLevel_ReadCogsSection, &current, "world things 2\nend\n"), 0);
    ScriptRoom(&current);
    // A full array skips further lines, each with a line.
    errorLog.clear();
    // The count is 1, so door.cog at index 0 is kept. The next two lines are skipped, yet the
    // section still returns 1.
    EXPECT_EQ(ReadSection(drevCogLevel_ReadCogsSection, &current,
                          "world cogs 1\n0 door.cog\n1 door.cog\n2 lift.cog\nend\n"),
              1);
    EXPECT_EQ(current.numCogs, 1);
    EXPECT_NE(errorLog.find("No room for cog 'lift.cog': the level's 1 are loaded."), std::string::npos) << errorLog;
    // A script that does not compile is refused with a line naming it.
    drevCogLevel_FreeWorld(&current);
    ScriptRoom(&current);
    // A script whose text ends after "symbols" cannot compile.
    files["cog\\broken.cog"] = "symbols\n";
    errorLog.clear();
    // Only the cog count and the log are checked here, not the return value.
    ReadSection(drevCogLevel_ReadCogsSection, &current, "world cogs 1\n0 broken.cog\nend\n");
    EXPECT_EQ(current.numCogs, 0);
    EXPECT_NE(errorLog.find("COG script 'cog\\broken.cog' does not open or compile; refused."), std::string::npos)
        << errorLog;
}

// The static world and the current world each get their own script room. The current world's cog
// finds door.cog already compiled by the static world.
TEST_F(CogLevel, StaticCogsTakeDefaultsAndShareScripts)
{
    ScriptRoom(&staticWorld);
    ScriptRoom(&current);
    ASSERT_EQ(ReadSection(drevCogLevel_ReadCogsSection, &staticWorld, "world cogs 1\n0 door.cog 9\nend\n"), 1);
    ASSERT_EQ(ReadSection(drevCogLevel_ReadCogsSection, &current, "world cogs 1\n0 door.cog 11\nend\n"), 1);
    // The expected index of a cog in the static world is 0x8000. Current-world cogs count from 0.
    EXPECT_EQ(staticWorld.aCogs[0].index, 0x8000u);
    EXPECT_EQ(current.aCogs[0].script, staticWorld.aCogs[0].script);
    // The current world compiles nothing of its own because it reuses the static script.
    EXPECT_EQ(current.numScripts, 0);
    drevCogLevel_Start();
    EXPECT_EQ(ValueOf(&staticWorld.aCogs[0], "door").intValue, 0); // no value texts in the static world
    EXPECT_EQ(ValueOf(&staticWorld.aCogs[0], "wall").intValue, 2);
    // The static cog's loading note runs first. It has no texts, so its door stays 0.
    EXPECT_EQ(verbLog, (std::vector<std::string>{"0", "11"}));
    // Only thing 11 from the current world is linked, since the static cog's door 0 names the free
    // slot.
    EXPECT_EQ(drevCog_numThingLinks, 1u);
    // GetByIndex looks up 0x8000 in the static world and 0 in the current world. Any other index
    // gives null.
    EXPECT_EQ(drevCog_GetByIndex(0x8000), &staticWorld.aCogs[0]);
    EXPECT_EQ(drevCog_GetByIndex(0), &current.aCogs[0]);
    EXPECT_EQ(drevCog_GetByIndex(1), nullptr);
    EXPECT_EQ(drevCog_GetByIndex(-1), nullptr);
}

TEST_F(CogLevel, CreateFromScriptUsesTheWorldBeingLoaded)
{
    // CreateFromScript works only when drevWorld_pLoading is set and that world has allocated
    // arrays.
    EXPECT_EQ(drevCog_CreateFromScript("door.cog"), nullptr); // nothing loading
    drevWorld_pLoading = &loading;
    EXPECT_EQ(drevCog_CreateFromScript("door.cog"), nullptr); // no array yet
    ASSERT_EQ(drevCog_AllocCogs(&loading, 2), 1);
    ASSERT_EQ(drevCog_AllocScripts(&loading, 1), 1);
    drevCogRec* a = drevCog_CreateFromScript("door.cog");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->index, 0u);
    EXPECT_EQ(drevCog_LoadScript("door.cog", 0), a->script);
    // The lookup ignores letter case and returns the already compiled script.
    EXPECT_EQ(drevCog_LoadScript("DOOR.Cog", 0), a->script);
    // The single script slot is taken by door.cog, so a new script fails. Creating another
    // door.cog reuses its script.
    EXPECT_EQ(drevCog_CreateFromScript("lift.cog"), nullptr); // script array full
    EXPECT_NE(drevCog_CreateFromScript("door.cog"), nullptr);
    EXPECT_EQ(drevCog_CreateFromScript("door.cog"), nullptr); // cog array full
    // FreeWorld removes the world's names from the script index and zeroes its counts and sizes.
    drevCogLevel_FreeWorld(&loading);
    EXPECT_EQ(stdHashTable_Find(drevCog_pScriptIndex, "door.cog"), nullptr);
    EXPECT_EQ(loading.numCogs + loading.sizeCogs + loading.numScripts + loading.sizeScripts, 0);
}

// Each case gives a descriptor type and a text, and expects a return value, a resulting value type
// and a number. That number is the int, the flex or the third vector component, depending on the
// type.
TEST_F(CogLevel, ValueTextsByDescriptorType)
{
    drevCogSymbol symbol{};
    drevCogSymbolDesc desc{};
    struct Case {
        int32_t type;
        const char* text;
        int result;
        int32_t valueType;
        float value;
    } cases[] = {
        {DREVCOG_DESC_FLEX, "2.5", 1, DREVCOG_VALUE_FLEX, 2.5f},
        {DREVCOG_DESC_INT, "-12", 1, DREVCOG_VALUE_INT, -12},
        {DREVCOG_DESC_THING, "7", 1, DREVCOG_VALUE_INT, 7},
        {DREVCOG_DESC_COG, "x", 1, DREVCOG_VALUE_INT, 0},
        // A number past 32 bits names nothing.
        {DREVCOG_DESC_THING, "4294967299", 0, DREVCOG_VALUE_INT, -1},
        {DREVCOG_DESC_VECTOR, "(1/2/3)", 1, DREVCOG_VALUE_VECTOR, 3},
        {DREVCOG_DESC_VECTOR, "(1/2)", 0, DREVCOG_VALUE_VECTOR, 0},
        {DREVCOG_DESC_TEMPLATE, "crate", 0, DREVCOG_VALUE_INT, -1},
        {DREVCOG_DESC_SOUND, "x.wav", 0, DREVCOG_VALUE_INT, -1},
        {DREVCOG_DESC_MODEL, "none.3do", 0, DREVCOG_VALUE_INT, -1},
        {DREVCOG_DESC_MATERIAL, "none.mat", 0, DREVCOG_VALUE_INT, -1},
    };
    for (const Case& c : cases) {
        desc.type = c.type;
        EXPECT_EQ(drevCog_ParseSymbolValue(&symbol, &desc, c.text), c.result) << c.text;
        EXPECT_EQ(symbol.value.type, c.valueType) << c.text;
        // The comparison uses whichever field matches the expected value type.
        if (c.valueType == DREVCOG_VALUE_INT)
            EXPECT_EQ(symbol.value.intValue, (int32_t)c.value) << c.text;
        else if (c.valueType == DREVCOG_VALUE_FLEX)
            EXPECT_FLOAT_EQ(symbol.value.flex, c.value) << c.text;
        else
            EXPECT_FLOAT_EQ(symbol.value.vector[2], c.value) << c.text;
    }
}

// Each case sets the descriptor type, link id and index, then expects LinkSymbol to report whether
// a link was made.
TEST_F(CogLevel, LinkRules)
{
    drevCogRec cog{};
    drevCogSymbolDesc desc{};
    desc.type = DREVCOG_DESC_THING;
    desc.mask = DREVCOG_DEFAULT_MASK;
    drevCogSymbol symbol{};
    symbol.value.type = DREVCOG_VALUE_INT;
    struct Case {
        int32_t type;
        int32_t index;
        int32_t linkId;
        int linked;
    } cases[] = {
        {DREVCOG_DESC_THING, 5, 0, 1},      {DREVCOG_DESC_THING, -1, 0, 0},     {DREVCOG_DESC_THING, 13, 0, 0},
        {DREVCOG_DESC_THING, 0, 0, 0},      {DREVCOG_DESC_THING, 5, -1, 0},     {DREVCOG_DESC_SECTOR, 2, 1, 1},
        {DREVCOG_DESC_SECTOR, 3, 1, 0},     {DREVCOG_DESC_SURFACE, 2, 1, 1},    {DREVCOG_DESC_SURFACE, 3, 1, 0},
        {DREVCOG_DESC_COG, 1, 0, 0},        {DREVCOG_DESC_INT, 1, 0, 0},
    };
    for (const Case& c : cases) {
        desc.type = c.type;
        desc.linkId = c.linkId;
        symbol.value.intValue = c.index;
        EXPECT_EQ(drevCog_LinkSymbol(&cog, &desc, &symbol), c.linked) << c.type << " " << c.index;
    }
    // The eleven cases leave exactly one link in each table.
    EXPECT_EQ(drevCog_numThingLinks, 1u);
    EXPECT_EQ(drevCog_numSectorLinks, 1u);
    EXPECT_EQ(drevCog_numSurfaceLinks, 1u);
    EXPECT_TRUE(surfaces[2].flags & DREVCOG_SURFACE_LINKED);

    // Direct links: a negative link id succeeds without adding; invalid records fail.
    EXPECT_EQ(drevCog_LinkThing(&cog, &things[3], -1, 1), 1);
    EXPECT_EQ(drevCog_LinkThing(&cog, &things[0], 0, 1), 0);
    EXPECT_EQ(drevCog_LinkThing(&cog, nullptr, 0, 1), 0);
    drevSectorRec stray{};
    // A sector that is not in the world's array is refused.
    EXPECT_EQ(drevCog_LinkSector(&cog, &stray, 0, 1), 0);
    EXPECT_EQ(drevCog_LinkSurface(&cog, &surfaces[1], -5, 1), 1);
    EXPECT_EQ(drevCog_numThingLinks, 1u);
    EXPECT_EQ(drevCog_numSurfaceLinks, 1u);

    // Each table holds 512 entries.
    for (int i = 0; i < 600; i++)
        drevCog_LinkThing(&cog, &things[1 + i % 12], i, 1);
    EXPECT_EQ(drevCog_numThingLinks, DREVCOG_LINKS);
    EXPECT_EQ(drevCog_LinkThing(&cog, &things[1], 0, 1), 0);
}

TEST_F(CogLevel, CogStatusText)
{
    ScriptRoom(&current);
    // The lift cog's text sets "where" to (1/2/3).
    ASSERT_EQ(ReadSection(drevCogLevel_ReadCogsSection, &current, "world cogs 1\n0 lift.cog (1/2/3)\nend\n"), 1);
    drevCogLevel_Start();
    consoleLog.clear();
    EXPECT_EQ(drevCog_CogStatus("0"), 1);
    // The status output is a header line followed by one line per symbol, with each value printed
    // as an integer.
    EXPECT_EQ(consoleLog, "Cog #0: Name:lift.cog  Script lift.cog\n"
                          "  Symbol 0: 'startup'  = 3\n"
                          "  Symbol 1: 'where'  = 1065353216\n");
    // An index with no cog, a negative index, non-numbers, an empty string and a bare "0x" all
    // give the same error and return 0.
    for (const char* bad : {"1", "-1", "abc", "", "0x"}) {
        consoleLog.clear();
        EXPECT_EQ(drevCog_CogStatus(bad), 0) << bad;
        EXPECT_EQ(consoleLog, "Error, bad parameters.\n") << bad;
    }
}

} // namespace
