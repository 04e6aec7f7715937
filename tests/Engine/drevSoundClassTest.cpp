// Sound classes: the class file's lines, the section, the choice rules and
// playing an entry on a thing.
#include "soundTestUtil.h"

#include "Engine/drevSoundClass.h"

namespace {

struct SoundClassTest : SoundFixture {
    drevWorldRec* world = nullptr;
    void PutClass(const std::string& name, const std::string& text) { genText_MemPut("misc\\snd\\" + name, text); }
    drevWorldRec* LoadWithClasses(const std::vector<std::string>& classes)
    {
        genLevel level = genLevel_BoxRoom();
        level.soundsCount = 8;
        level.soundClasses = classes;
        world = Load(level);
        return world;
    }
    void SetUp() override
    {
        SoundFixture::SetUp();
        for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav"})
            PutWav(name, 22050);
    }
};

TEST_F(SoundClassTest, ClassFileLines)
{
    PutClass("actor.snd", "# a class\n"
                          "jump none\n"
                          "fire1 a.wav\n"
                          "fire1 b.wav 80 1.5 6 0.5\n"
                          "fire1 c.wav 4040\n"
                          "hurtimpact\n"
                          "--reserved-- a.wav\n"
                          "notamode a.wav\n"
                          "landhard missing.wav\n"
                          "CREATE D.WAV\n");
    ASSERT_NE(LoadWithClasses({"actor.snd", "missing.snd", "actor.snd"}), nullptr)
        << (gLog.empty() ? "" : gLog.front());
    EXPECT_EQ(world->numSoundClasses, 1);
    EXPECT_EQ(world->sizeSoundClasses, 3);
    drevSoundClassRec* c = &world->aSoundClasses[0];
    EXPECT_EQ(drevSoundClass_Load("actor.snd"), c);
    // "jump none": an entry that plays nothing.
    ASSERT_NE(c->aModes[36], nullptr);
    EXPECT_EQ(c->aModes[36]->sound, nullptr);
    // Three "fire1" lines: three entries in file order, the count in the first.
    const drevSoundClassEntry* e = c->aModes[71];
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->count, 3u);
    EXPECT_STREQ(e->sound->name, "a.wav");
    EXPECT_EQ(e->flags, 0x40u);
    EXPECT_FLOAT_EQ(e->volume, 1.0f);
    EXPECT_FLOAT_EQ(e->minDist, 0.5f);
    EXPECT_FLOAT_EQ(e->maxDist, 2.5f);
    e = e->next;
    EXPECT_STREQ(e->sound->name, "b.wav");
    EXPECT_EQ(e->flags, 0x80u);
    EXPECT_FLOAT_EQ(e->minDist, 1.5f);
    EXPECT_FLOAT_EQ(e->maxDist, 6.0f);
    EXPECT_FLOAT_EQ(e->volume, 0.5f);
    e = e->next;
    EXPECT_EQ(e->flags, 0x4040u);
    EXPECT_EQ(e->sound->flags & DREVSOUND_LOADED, DREVSOUND_LOADED); // 0x4000 loads at once
    EXPECT_EQ(e->next, nullptr);
    // A mode alone, "--reserved--", an unknown mode and a missing sound are left out; lines are lower-cased.
    EXPECT_EQ(c->aModes[56], nullptr);
    EXPECT_EQ(c->aModes[0], nullptr);
    EXPECT_EQ(c->aModes[40], nullptr);
    ASSERT_NE(c->aModes[1], nullptr);
    EXPECT_STREQ(c->aModes[1]->sound->name, "d.wav");
    // Each line left out says why.
    for (const char* line : {"line 6: no mode and sound; skipped.", "line 7: no such mode; skipped.",
                             "line 8: no such mode; skipped.", "line 9: the sound does not load; skipped."})
        EXPECT_TRUE(Logged(std::string("Sound class 'misc\\snd\\actor.snd', ") + line)) << line;
    // A name that is not plain is refused with a line too.
    ClearLog();
    EXPECT_EQ(drevSoundClass_Load("..\\actor.snd"), nullptr);
    EXPECT_TRUE(Logged("Sound class name '..\\actor.snd' is no plain name; refused."));
}

TEST_F(SoundClassTest, SectionHeadsAndMultiplayerRoom)
{
    PutClass("x.snd", "create a.wav\n");
    genLevel level = genLevel_BoxRoom();
    level.extra = "section: soundclass\nworld soundclasses 0\nend\n";
    ASSERT_NE(Load(level), nullptr);
    EXPECT_EQ(drevMain_pCurrentWorld->aSoundClasses, nullptr);
    EXPECT_EQ(drevSoundClass_Load("x.snd"), nullptr); // no array to load into
    drevMain_CloseLevel();

    level.extra = "section: soundclass\nworld classes 1\n0: x.snd\nend\n";
    EXPECT_EQ(Load(level), nullptr);

    drevGameState[DREVGAME_SESSION] = DREVGAME_MULTIPLAYER;
    std::vector<std::string> names(10, "x.snd");
    ASSERT_NE(LoadWithClasses(names), nullptr);
    drevGameState[DREVGAME_SESSION] = 0;
    EXPECT_EQ(world->sizeSoundClasses, 42);
    EXPECT_EQ(world->numSoundClasses, 1);
}

TEST(SoundClassChoice, RandomAndIndexedRules)
{
    // Random: k = n x r / 32767, at most n - 1.
    struct {
        int n, r, want;
    } random[] = {{4, 0, 0}, {4, 8191, 0}, {4, 8192, 1}, {4, 24575, 2}, {4, 24576, 3}, {4, 32767, 3}, {1, 32767, 0}};
    for (const auto& c : random)
        EXPECT_EQ(drevSoundClass_RandomIndex(c.n, c.r), c.want) << c.n << " " << c.r;
    // Indexed: one entry lower than k from 2 on, so the last of two or more is never chosen.
    struct {
        int n;
        float x;
        int want;
    } indexed[] = {{4, 0.0f, 0}, {4, 0.4f, 0}, {4, 0.5f, 1}, {4, 0.75f, 2}, {4, 1.0f, 2},
                   {2, 1.0f, 0}, {3, 1.0f, 1}, {1, 1.0f, 0}, {4, -1.0f, 0}};
    for (const auto& c : indexed)
        EXPECT_EQ(drevSoundClass_IndexedIndex(c.n, c.x), c.want) << c.n << " " << c.x;
}

TEST_F(SoundClassTest, PlayingModesOnThings)
{
    PutClass("t.snd", "fire1 a.wav 40 1 10\n"
                      "fire1 b.wav 80 1 10\n"
                      "fire1 c.wav 80 1 10\n"
                      "hurtimpact b.wav 880 1 10\n"
                      "deflected a.wav 480 1 10\n");
    ASSERT_NE(LoadWithClasses({"t.snd"}), nullptr);
    drevSoundClassRec* c = &world->aSoundClasses[0];
    drevThingRec thing{};
    thing.type = DREVTHING_ACTOR;
    thing.position = {0.0f, 1.0f, 0.0f};
    thing.sector = &world->aSectors[0];
    EXPECT_EQ(drevSoundClass_PlayModeFirst(&thing, 71), nullptr); // no class
    EXPECT_EQ(drevSoundClass_SetThingClass(&thing, c), 1);
    EXPECT_EQ(drevSoundClass_SetThingClass(&thing, c), 0);
    drevSoundChannel* first = drevSoundClass_PlayModeFirst(&thing, 71);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->flags & (DREVSOUND_POS | DREVSOUND_THING), (uint32_t)DREVSOUND_POS);
    drevSoundChannel* indexed = drevSoundClass_PlayModeIndexed(&thing, 71, 1.0f);
    ASSERT_NE(indexed, nullptr);
    EXPECT_STREQ(indexed->sound->name, "b.wav");
    EXPECT_EQ(indexed->thing, &thing);
    drevSoundChannel* scaled = drevSoundClass_PlayModeScaled(&thing, 71, 0.5f);
    EXPECT_FLOAT_EQ(scaled->volume, 0.5f);
    EXPECT_EQ(drevSoundClass_PlayModeFirst(&thing, 96), nullptr);
    EXPECT_EQ(drevSoundClass_PlayModeFirst(&thing, 2), nullptr);
    // 0x800: not while this thing plays the sound; another thing may.
    EXPECT_EQ(drevSoundClass_PlayModeFirst(&thing, 56), nullptr);
    drevThingRec other = thing;
    EXPECT_NE(drevSoundClass_PlayModeFirst(&other, 56), nullptr);
    // 0x400: not while any channel plays it.
    EXPECT_EQ(drevSoundClass_PlayModeFirst(&other, 49), nullptr);
    drevSoundClass_StopMode(&thing, 71); // a.wav on the thing: the first was at a position, not on it
    EXPECT_EQ(first->sound != nullptr, true);
    drevSoundClass_StopMode(&thing, 56);
    EXPECT_EQ(indexed->sound, nullptr);
    EXPECT_EQ(drevSoundMixer_FindChannel(&thing, &world->aSounds[1]), -1);
}

} // namespace
