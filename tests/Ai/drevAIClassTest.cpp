// AI classes: the class file by difficulty, keys and defaults, instinct lines
// and their arguments, loading once per name, the "aiclass" section and the
// fallback to "default.ai".
#include "aiTestUtil.h"
#include "Cog/drevCog.h"
#include "Cog/drevCogInterp.h"

#include <climits>

namespace {

// Difficulty lives in the global game state, so it is reset to 0 after every test, since one test
// here sets it to 2.
struct AIClassTest : AIFixture {
    void TearDown() override
    {
        drevGameState[DREVGAME_DIFFICULTY] = 0;
        AIFixture::TearDown();
    }
};

// Builds a class from a settings string and its instinct lines.
genAIClass WithSettings(const std::string& settings, std::vector<std::string> instincts = {})
{
    genAIClass c;
    c.settings = settings;
    c.instincts = std::move(instincts);
    return c;
}

TEST_F(AIClassTest, EveryKeyIsReadAndUnknownOnesAreSkipped)
{
    // Classes get their index in the order they are listed.
    OpenWithClasses(genLevel_BoxRoom(), {{"soldier.ai", genAI_ClassText(genAI_Soldier())},
                                         {"plain.ai", genAI_ClassText(WithSettings("colour=red size=3"))}});
    const drevAIClassRec* s = Class("soldier.ai");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->index, 0u);
    EXPECT_FLOAT_EQ(s->alignment, -1.0f); // the file writes "Alignment": lines come lower-cased
    EXPECT_FLOAT_EQ(s->rank, 3.0f);
    EXPECT_FLOAT_EQ(s->maxStep, 0.4f);
    EXPECT_FLOAT_EQ(s->sightDist, 15.0f);
    EXPECT_FLOAT_EQ(s->hearDist, 8.0f);
    EXPECT_FLOAT_EQ(s->wakeupDist, 4.0f);
    EXPECT_NEAR(s->fov, 0.7071f, 1e-3f);
    EXPECT_FLOAT_EQ(s->accuracy, 0.7f);

    const drevAIClassRec* p = Class("plain.ai");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->index, 1u);
    // Plain's two keys are unknown, so each value it holds is a default: alignment 0, max step
    // 0.5, sight 20, hearing 10, fov 0, accuracy 0.5.
    EXPECT_FLOAT_EQ(p->alignment, 0.0f);
    EXPECT_FLOAT_EQ(p->maxStep, 0.5f);
    EXPECT_FLOAT_EQ(p->sightDist, 20.0f);
    EXPECT_FLOAT_EQ(p->hearDist, 10.0f);
    EXPECT_FLOAT_EQ(p->fov, 0.0f);
    EXPECT_FLOAT_EQ(p->accuracy, 0.5f);
    EXPECT_EQ(p->numInstincts, 0u);
}

TEST_F(AIClassTest, InstinctLinesTakeTheRegistryMasksAndBothArgumentForms)
{
    // One name is unknown and is dropped; with r1, r2, r0 and the sixteen r3 lines that makes 19
    // usable lines, and only 16 are kept.
    genAIClass c = WithSettings("rank=1", {"r1 1500.7 -0.5", "nosuchinstinct 1", "r2", "r0 1e30 -1e30"});
    for (int i = 0; i < 16; i++)
        c.instincts.push_back("r3 " + std::to_string(i));
    OpenWithClasses(genLevel_BoxRoom(), {{"c.ai", genAI_ClassText(c)}});
    const drevAIClassRec* cls = Class("c.ai");
    ASSERT_NE(cls, nullptr);
    ASSERT_EQ(cls->numInstincts, 16u);
    const drevAIClassInstinct& first = cls->aInstincts[0];
    // The handler and both masks come from the registry entry the line names.
    EXPECT_EQ(first.handler, RecordingInstinct<1>);
    EXPECT_EQ(first.modeMask, DREVAI_MODE_IDLE | DREVAI_MODE_HAS_TARGET);
    EXPECT_EQ(first.eventMask, 0xFFFFu);
    EXPECT_FLOAT_EQ(first.aArgs[0], 1500.7f);
    // The int form is rounded down: 1500.7 gives 1500 and -0.5 gives -1, and an argument that is
    // not written gives 0.
    EXPECT_EQ(first.aIntArgs[0], 1500);
    EXPECT_FLOAT_EQ(first.aArgs[1], -0.5f);
    EXPECT_EQ(first.aIntArgs[1], -1);
    EXPECT_EQ(first.aIntArgs[2], 0);
    EXPECT_EQ(cls->aInstincts[1].handler, RecordingInstinct<2>);
    // Arguments past the int range are held at its ends.
    EXPECT_EQ(cls->aInstincts[2].aIntArgs[0], INT_MAX);
    EXPECT_EQ(cls->aInstincts[2].aIntArgs[1], INT_MIN);
    // Lines 4.. are r3 0..12; the rest do not fit.
    EXPECT_FLOAT_EQ(cls->aInstincts[15].aArgs[0], 12.0f);
}

TEST_F(AIClassTest, NumbersThatAreNotFiniteSkipTheirKeyOrLine)
{
    // nan, inf, abc and 1e39, which is beyond the float range, each make their key keep its
    // default, while accuracy=0.25 is read. Lines with nan, inf or x are dropped whole, so only
    // "r1 2" is left.
    genAIClass c = WithSettings("fov=nan sightdist=inf rank=abc heardist=1e39 accuracy=0.25",
                                {"r0 1 nan", "r0 inf", "r0 x", "r1 2"});
    OpenWithClasses(genLevel_BoxRoom(), {{"c.ai", genAI_ClassText(c)}});
    const drevAIClassRec* cls = Class("c.ai");
    ASSERT_NE(cls, nullptr);
    EXPECT_FLOAT_EQ(cls->fov, 0.0f);
    EXPECT_FLOAT_EQ(cls->sightDist, 20.0f);
    EXPECT_FLOAT_EQ(cls->rank, 0.0f);
    EXPECT_FLOAT_EQ(cls->hearDist, 10.0f);
    EXPECT_FLOAT_EQ(cls->accuracy, 0.25f);
    ASSERT_EQ(cls->numInstincts, 1u);
    EXPECT_FLOAT_EQ(cls->aInstincts[0].aArgs[0], 2.0f);
}

TEST_F(AIClassTest, DifficultyFileComesFirstAndEachNameIsReadOnce)
{
    // At difficulty 2 the loader tries "both.ai2" before "both.ai", so rank 2 wins. Plain has no
    // such file and loads from its own name.
    drevGameState[DREVGAME_DIFFICULTY] = 2;
    genAI_MemPutClass("both.ai2", genAI_ClassText(WithSettings("rank=2")));
    genAI_MemPutClass("plain.ai", genAI_ClassText(WithSettings("rank=7")));
    OpenWithClasses(genLevel_BoxRoom(), {{"both.ai", genAI_ClassText(WithSettings("rank=1"))},
                                         {"plain.ai", genAI_ClassText(WithSettings("rank=7"))}});
    EXPECT_FLOAT_EQ(Class("both.ai")->rank, 2.0f);
    drevAIClassRec* plain = drevAIClass_Load("plain.ai");
    ASSERT_NE(plain, nullptr);
    EXPECT_FLOAT_EQ(plain->rank, 7.0f);
    // Open attempts are counted before the second load, to show that it opens nothing.
    int opens = genText_MemOpenAttempts("misc\\ai\\plain.ai");
    // A name already loaded returns the same record without reading the file again.
    EXPECT_EQ(drevAIClass_Load("plain.ai"), plain);
    EXPECT_EQ(genText_MemOpenAttempts("misc\\ai\\plain.ai"), opens);
    // A script's "ai" value names the class by its index in the world, and pops it back.
    const int32_t index = drevCogLevel_FindAIClass("plain.ai");
    EXPECT_EQ(index, (int32_t)plain->index);
    EXPECT_EQ(drevCogInterp_AIClassAt(world, index), plain);
    // An index equal to the class count is past the end and gives null.
    EXPECT_EQ(drevCogInterp_AIClassAt(world, world->numAIClasses), nullptr);
}

TEST_F(AIClassTest, MissingAndBadNamesFallBackToDefault)
{
    // "up.ai" exists, but every name with path parts below is refused before any open. The section
    // lists "default.ai" with a count of 3.
    genAI_MemPutClass("up.ai", genAI_ClassText(WithSettings("rank=9")));
    genAI_MemPutClass("default.ai", genAI_ClassText(WithSettings("rank=5")));
    genLevel level = genLevel_BoxRoom();
    level.aiClasses = genAI_SectionText({"default.ai"}, 3);
    Open(level);
    drevWorldRec* w = world;
    const drevAIClassRec* def = Class("default.ai");
    ASSERT_NE(def, nullptr);
    // A name with no file falls back to the default class.
    EXPECT_EQ(drevAIClass_Load("missing.ai"), def);
    for (const std::string& name : {std::string("..\\up.ai"), std::string("ai\\up.ai"),
                                    std::string("/up.ai"), std::string("c:up.ai"), std::string(".."),
                                    std::string(40, 'u')}) {
        EXPECT_EQ(drevAIClass_Load(name.c_str()), def) << name;
        // Zero open attempts shows that each bad name was refused before any file was tried.
        EXPECT_EQ(genText_MemOpenAttempts("misc\\ai\\" + name), 0) << name;
    }
    // The fallbacks add no records: only the default class is in the world.
    EXPECT_EQ(w->numAIClasses, 1);
}

// Every class file or line that is refused says so, naming the file.
TEST_F(AIClassTest, RefusedFilesAndLinesLogALine)
{
    genAI_MemPutClass("default.ai", genAI_ClassText(WithSettings("rank=5")));
    // An empty file, a bad name and a file with a bad key and two bad lines each produce their own
    // log lines.
    genAI_MemPutClass("empty.ai", "");
    genAI_MemPutClass("odd.ai", genAI_ClassText(WithSettings("rank=abc", {"nosuch 1", "r0 x"})));
    genLevel level = genLevel_BoxRoom();
    level.aiClasses = genAI_SectionText({"default.ai"}, 4);
    Open(level);
    const struct {
        const char* name;
        std::vector<std::string> lines;
    } cases[] = {
        {"empty.ai", {"AI class 'misc\\ai\\empty.ai' is empty; refused."}},
        {"..\\up.ai", {"AI class name '..\\up.ai' is no plain name"}},
        {"odd.ai",
         {"AI class 'misc\\ai\\odd.ai': 'rank' gives no number", "line 2: no instinct is named 'nosuch'",
          "line 3: argument 1 is no number"}},
    };
    for (const auto& c : cases) {
        // The log is cleared before each load, so a match can only come from that load.
        ClearLog();
        drevAIClass_Load(c.name);
        for (const std::string& line : c.lines)
            EXPECT_TRUE(Logged(line)) << c.name << ": " << line;
    }
}

TEST_F(AIClassTest, SectionCountsAndFailures)
{
    struct Case {
        const char* what;
        std::string section;
        bool bLoads;
        const char* log;
    } cases[] = {
        {"zero classes", genAI_SectionText({}, 0), true, nullptr},
        {"negative", genAI_SectionText({"a.ai"}, -3), false, nullptr},
        {"too many", genAI_SectionText({"a.ai"}, 5000000), false, nullptr},
        {"more names than room", genAI_SectionText({"a.ai", "b.ai"}, 1), false, "Parse error while reading aiclasses"},
        {"missing without default", genAI_SectionText({"missing.ai"}), false, "Parse error while reading aiclasses"},
        {"wrong first line", "section: aiclass\nworld classes 1\n0: a.ai\nend\n", false, nullptr},
        {"no end", "section: aiclass\nworld aiclasses 1\n0: a.ai\n", true, nullptr},
    };
    for (const Case& c : cases) {
        // Memory is cleared for each case, so no class from an earlier case is left behind; a.ai
        // and b.ai are put again.
        genText_MemClear();
        ClearLog();
        genAI_MemPutClass("a.ai", genAI_ClassText(WithSettings("rank=1")));
        genAI_MemPutClass("b.ai", genAI_ClassText(WithSettings("rank=2")));
        genLevel level = genLevel_BoxRoom();
        level.aiClasses = c.section;
        drevWorldRec* w = Load(level);
        EXPECT_EQ(w != nullptr, c.bLoads) << c.what;
        if (c.log) {
            EXPECT_TRUE(Logged(c.log)) << c.what;
        }
        // With zero classes there is no array, and a load has no default to fall back to, so it
        // returns null.
        if (w && std::string(c.what) == "zero classes") {
            EXPECT_EQ(w->aAIClasses, nullptr);
            EXPECT_EQ(drevAIClass_Load("a.ai"), nullptr);
        }
        drevMain_CloseLevel();
    }
}

} // namespace
