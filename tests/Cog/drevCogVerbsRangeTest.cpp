// Numbers past every range, from a script in a level with the CD stand-in
// open: each verb of the script system and of the game layer is called with
// the int ends, -1, no number, the infinities and 1e30 in each argument
// position (the others 0 or 1, which name a thing, sector, surface, sound
// and the like), and the world then runs a tick on what the verb
// stored. Under the sanitizers any conversion or sum out of range ends the
// run. Then what the verbs that turn such numbers into tracks, priorities,
// scores, colour adds, counts and times make of them.
#include "Cog/drevCog.h"
#include "Cog/drevCogInterp.h"
#include "Cog/drevCogParse.h"
#include "Cog/drevCogVerbsShared.h"
#include "Engine/drevMusic.h"
#include "General/stdPalEffects.h"
#include "Main/qxBubble.h"
#include "Main/qxCog.h"
#include "Main/qxPlayer.h"
#include "Net/drevMulti.h"
#include "Platform/platAudio.h"
#include "Platform/platCd.h"
#include "Render/rendPuppet.h"
#include "Win95/stdCdAudio.h"
#include "World/drevThing.h"
#include "World/worldTestUtil.h"
#include "genCore.h"
#include "genWav.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kArgs = 10;
constexpr int kMusicTracks = 3;

// The caller: "callee" holds the verb under test and a0..a9 its arguments,
// set by the test in the cog's own table before each call.
const char* kCaller = "symbols\nmessage user0\nend\ncode\n"
                      "user0:\n  callee(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9);\n  return;\nend\n";

drevCogValue Int(int32_t i)
{
    drevCogValue v{};
    v.type = DREVCOG_VALUE_INT;
    v.intValue = i;
    return v;
}
drevCogValue Flex(float f)
{
    drevCogValue v{};
    v.type = DREVCOG_VALUE_FLEX;
    v.flex = f;
    return v;
}
drevCogValue Vector(float x, float y, float z)
{
    drevCogValue v{};
    v.type = DREVCOG_VALUE_VECTOR;
    v.vector[0] = x, v.vector[1] = y, v.vector[2] = z;
    return v;
}

struct Extreme {
    const char* name;
    drevCogValue value;
};
const Extreme kExtremes[] = {
    {"INT_MAX", Int(INT32_MAX)},
    {"INT_MIN", Int(INT32_MIN)},
    {"-1", Int(-1)},
    {"NaN", Flex(NAN)},
    {"+inf", Flex(INFINITY)},
    {"-inf", Flex(-INFINITY)},
    {"1e30", Flex(1e30f)},
    {"-1e30", Flex(-1e30f)},
    {"vector(inf, NaN, 1e30)", Vector(INFINITY, NAN, 1e30f)},
};

// The demo test level, its guard a puppet that walks with keyframes, and
// the caller placed as its one cog.
genLevel CallerLevel()
{
    genLevel level = genLevel_Demo();
    level.aiClasses = "section: keyframes\nworld keyframes 4\n0: stand.key\n1: walk.key\nend\n\n"
                      "section: animclass\nworld puppets 1\n0: walker.pup\nend\n\n";
    for (std::string& line : level.templates)
        if (line.rfind("guard ", 0) == 0)
            line += " puppet=walker.pup";
    level.extra = "section: cogscripts\nworld scripts 2\n0 caller.cog\nend\n"
                  "section: cogs\nworld cogs 2\n0 caller.cog\nend\n";
    return level;
}

class VerbRangeTest : public EngineFixture {
protected:
    std::string music;
    drevCogRec* cog = nullptr;

    void SetUp() override
    {
        music = genCore_TempDir("verbrange") + "/music";
        ASSERT_TRUE(genWav_WriteMusicFolder(music, kMusicTracks));
        platCd_SetMusicFolder(music.c_str());
        EngineFixture::SetUp();
        ASSERT_EQ(qxCog_RegisterVerbs(drevCog_pSymbolTable), 1);
        ASSERT_TRUE(stdCdAudio_bOpen) << "the music folder is the disc";
        ASSERT_TRUE(platAudio_IsOpen()) << "the headless sound device";
        memcpy(savedState, drevGameState, sizeof savedState);
        savedMultiFlags = drevMulti_modeFlags;
    }
    void TearDown() override
    {
        drevCogInterp_stepBudget = -1;
        drevMusic_Stop();
        EngineFixture::TearDown();
        platCd_SetMusicFolder(nullptr);
        memset(drevCogPlayer_aStandIn, 0, sizeof drevCogPlayer_aStandIn);
    }

    // What the verbs change beyond their level (the session and debug
    // words, the multiplayer flags, the screen's colour effects) is put back
    // for each level: a client's session, say, would send every message on.
    uint32_t savedState[6];
    uint32_t savedMultiFlags = 0;

    void OpenLevel()
    {
        drevMain_CloseLevel();
        memcpy(drevGameState, savedState, sizeof savedState);
        drevMulti_modeFlags = savedMultiFlags;
        for (int i = 0; i < STDPALEFFECTS_MAX_REQUESTS; i++)
            if (stdPalEffects_aRequests[i].bInUse)
                stdPalEffects_FreeRequest(i);
        // As the game's level change does: bubbles and the game layer's
        // records name the old level's things.
        qxBubble_Clear();
        qxPlayer_FreeAllInfos();
        genText_MemPut("cog\\caller.cog", kCaller);
        ASSERT_NE(Load(CallerLevel()), nullptr) << (gLog.empty() ? "" : gLog.back());
        drevWorldRec* world = drevMain_pCurrentWorld;
        ASSERT_EQ(world->numCogs, 1);
        cog = &world->aCogs[0];
        drevMain_StartLevel();
    }

    drevCogValue* Slot(const char* name)
    {
        const drevCogSymbol* s = drevCogParse_FindSymbol(cog->script->symbolTable, name);
        return s ? &cog->symbolTable->symbols[s->id].value : nullptr;
    }

    // The verb called from the script with these arguments, then a tick.
    void Call(drevCogVerbFn verb, const std::vector<drevCogValue>& args)
    {
        drevCogValue callee{};
        callee.type = DREVCOG_VALUE_VERB;
        callee.verb = verb;
        *Slot("callee") = callee;
        for (int i = 0; i < kArgs; i++) {
            char name[4] = {'a', (char)('0' + i), 0, 0};
            *Slot(name) = i < (int)args.size() ? args[i] : Int(0);
        }
        // A bound on what the level's scripts run for the call and its tick.
        drevCogInterp_stepBudget = 100000;
        drevCog_SendMessage(cog, DREVCOG_MSG_USER0, 0, 0, 0, 0, 0);
        gFakeTicks += 50;
        if (drevMain_pCurrentWorld)
            drevMain_Tick();
    }
    // The last `n` arguments, as a verb of n arguments pops them.
    void CallLast(const char* verb, const std::vector<drevCogValue>& args)
    {
        std::vector<drevCogValue> all(kArgs - args.size(), Int(0));
        all.insert(all.end(), args.begin(), args.end());
        const drevCogSymbol* s = drevCogParse_FindSymbol(drevCog_pSymbolTable, verb);
        ASSERT_TRUE(s && s->value.type == DREVCOG_VALUE_VERB) << verb;
        Call(s->value.verb, all);
    }
};

TEST_F(VerbRangeTest, EveryVerbTakesNumbersPastEveryRangeInEachPosition)
{
    std::vector<std::pair<std::string, drevCogVerbFn>> verbs;
    for (uint32_t i = 0; i < drevCog_pSymbolTable->count; i++) {
        const drevCogSymbol& s = drevCog_pSymbolTable->symbols[i];
        if (s.value.type == DREVCOG_VALUE_VERB && s.value.verb && s.name)
            verbs.push_back({s.name, s.value.verb});
    }
    ASSERT_GT(verbs.size(), 500u);
    // The other arguments 0 and then 1: each names a record of every kind,
    // and the verbs that stop at a 0 (a song's start track, a count) go on at 1.
    for (const auto& [name, verb] : verbs) {
        SCOPED_TRACE(name);
        OpenLevel();
        for (int32_t other : {0, 1}) {
            for (const Extreme& e : kExtremes) {
                SCOPED_TRACE(e.name);
                for (int position = 0; position < kArgs && drevMain_pCurrentWorld; position++) {
                    std::vector<drevCogValue> args(kArgs, Int(other));
                    args[position] = e.value;
                    Call(verb, args);
                }
            }
        }
    }
    drevMain_CloseLevel();
}

// playsong's tracks: a range whose last track lies past the disc plays from
// its start to the disc's end; a start past any disc plays nothing.
TEST_F(VerbRangeTest, SongTracksPastTheDisc)
{
    OpenLevel();
    const struct {
        drevCogValue start, last, loop;
        bool bPlaying;
        int track; // playing now
    } rows[] = {
        {Int(1), Int(INT32_MAX), Int(1), true, 1},
        {Int(2), Flex(INFINITY), Int(2), true, 2},
        {Int(1), Flex(1e30f), Int(1), true, 1},
        {Int(1), Int(-1), Int(1), true, 1},
        {Int(INT32_MAX), Int(INT32_MAX), Int(INT32_MAX), false, 0},
        {Flex(INFINITY), Int(3), Int(1), true, 3}, // a start past the last track starts at the last
        {Flex(NAN), Int(3), Int(1), false, 0}, // no number: 0, which stops the music
    };
    for (const auto& r : rows) {
        drevMusic_Stop();
        CallLast("playsong", {r.start, r.last, r.loop});
        EXPECT_EQ(drevMusic_state.bPlaying != 0, r.bPlaying) << r.start.intValue << " " << r.last.intValue;
        EXPECT_EQ(platCd_CurrentTrack(), r.track) << r.start.intValue << " " << r.last.intValue;
    }
    // A disc's last track needs no track after it to end on.
    EXPECT_EQ(stdCdAudio_PlayTracks(kMusicTracks, kMusicTracks), 1);
    EXPECT_EQ(stdCdAudio_PlayTracks(0, INT32_MAX), 0);
    EXPECT_EQ(stdCdAudio_PlayTracks(INT32_MIN, INT32_MIN), 0);
}

// Times past the clock's range are never due, rather than due at once.
TEST_F(VerbRangeTest, TimesPastTheClockAreNeverDue)
{
    OpenLevel();
    drevThingRec* player = &drevMain_pCurrentWorld->aThings[0];
    for (float seconds : {1e30f, INFINITY, 5e6f}) {
        CallLast("settimer", {Flex(seconds)});
        EXPECT_EQ(cog->timerTime, UINT32_MAX) << seconds;
        CallLast("setpulse", {Flex(seconds)});
        EXPECT_EQ(cog->nextPulse, UINT32_MAX) << seconds;
        CallLast("setthingtimer", {Int(0), Flex(seconds)});
        EXPECT_EQ(player->timerDueMs, UINT32_MAX) << seconds;
        CallLast("setthingpulse", {Int(0), Flex(seconds)});
        EXPECT_EQ(player->pulseDueMs, UINT32_MAX) << seconds;
    }
    CallLast("setpulse", {Flex(0.0f)});
    CallLast("settimer", {Flex(0.0f)});
    const uint32_t now = drevClock.totalMs;
    CallLast("sleep", {Flex(INFINITY)});
    EXPECT_EQ(cog->runState, DREVCOG_SLEEPING);
    EXPECT_EQ(cog->waitArg, UINT32_MAX);
    for (int i = 0; i < 5; i++) {
        gFakeTicks += 50;
        drevMain_Tick();
    }
    EXPECT_EQ(cog->runState, DREVCOG_SLEEPING) << "still asleep " << drevClock.totalMs - now << " ms on";
    // A negative period is kept as given: the thing pulses at once.
    CallLast("setthingpulse", {Int(0), Flex(-1.0f)});
    EXPECT_EQ(player->pulsePeriodMs, (uint32_t)-1000);
    EXPECT_EQ(player->pulseDueMs, drevClock.totalMs - 1000);
}

// Sums a script feeds with its numbers are held at their range.
TEST_F(VerbRangeTest, ScoresPrioritiesAndColourAddsAreHeld)
{
    OpenLevel();
    drevPlayer_numPlayers = 2;
    drevCogPlayer_aStandIn[0] = drevCogPlayerFields{DREVCOG_PLAYER_IN_USE, 1, nullptr, 3, INT32_MAX - 5, 0, 0, 0, 0};
    drevCogPlayer_aStandIn[1] = drevCogPlayerFields{DREVCOG_PLAYER_IN_USE, 2, nullptr, 3, INT32_MIN + 5, 0, 0, 0, 0};
    CallLast("addscoretoteammembers", {Int(3), Int(INT32_MAX)});
    EXPECT_EQ(drevCogPlayer_aStandIn[0].score, INT32_MAX);
    EXPECT_EQ(drevCogPlayer_aStandIn[1].score, 4);
    CallLast("addscoretoteammembers", {Int(3), Int(INT32_MIN)});
    EXPECT_EQ(drevCogPlayer_aStandIn[0].score, -1);
    EXPECT_EQ(drevCogPlayer_aStandIn[1].score, INT32_MIN + 4);
    CallLast("addscoretoteammembers", {Int(3), Int(INT32_MIN)});
    EXPECT_EQ(drevCogPlayer_aStandIn[0].score, INT32_MIN);
    EXPECT_EQ(drevCogPlayer_aStandIn[1].score, INT32_MIN);
    drevPlayer_numPlayers = 0;

    // Two effects of the largest adds still sum within an int.
    for (int i = 0; i < 2; i++)
        CallLast("newcoloreffect", {Int(0), Int(0), Int(0), Flex(0), Flex(0), Flex(0), Int(INT32_MAX),
                                    Int(INT32_MIN), Int(-1), Flex(1.0f)});
    stdPalEffects_SumRequests();
    EXPECT_EQ(stdPalEffects_state.addRed, 2 * 0xffff);
    EXPECT_EQ(stdPalEffects_state.addGreen, -2 * 0xffff);
    EXPECT_EQ(stdPalEffects_state.addBlue, -2);

    // The guard's key at the highest priority: the track's own priority
    // two above it is still a number.
    const int track = [&] {
        CallLast("playkey", {Int(3), Int(0), Int(INT32_MAX), Int(0)});
        const drevCogValue* got = cog->stackCount ? &cog->stack[cog->stackCount - 1] : nullptr;
        return got && got->type == DREVCOG_VALUE_INT ? got->intValue : -1;
    }();
    drevThingRec* guard = &drevMain_pCurrentWorld->aThings[3];
    ASSERT_NE(guard->renderObj.puppet, nullptr) << "the guard walks a puppet";
    ASSERT_GE(track, 0);
    EXPECT_EQ(guard->renderObj.puppet->aTracks[track].highPriority, INT32_MAX);
    EXPECT_EQ(guard->renderObj.puppet->aTracks[track].lowPriority, INT32_MAX - DREVCOG_KEY_PRIORITY_STEP);
}

// The list the view queries leave for "nextthinginview" outlives the level
// whose things it names: the next level's script reads numbers from it, not
// the freed things.
TEST_F(VerbRangeTest, TheViewListOutlivesItsLevel)
{
    OpenLevel();
    std::vector<int32_t> seen;
    int32_t viewer = 0;
    for (; viewer < 5; viewer++) {
        seen.clear();
        CallLast("firstthingincone", {Int(viewer), Flex(179.0f), Flex(100.0f), Int(-1)});
        for (int32_t found = cog->stack[cog->stackCount - 1].intValue; found >= 0;) {
            seen.push_back(found);
            CallLast("nextthinginview", {});
            found = cog->stack[cog->stackCount - 1].intValue;
        }
        if (seen.size() >= 2)
            break;
    }
    ASSERT_GE(seen.size(), 2u) << "some thing sees two others";
    CallLast("firstthingincone", {Int(viewer), Flex(179.0f), Flex(100.0f), Int(-1)});
    const int32_t first = cog->stack[cog->stackCount - 1].intValue;
    ASSERT_GE(first, 0);
    OpenLevel();
    CallLast("nextthinginview", {});
    const drevCogValue& next = cog->stack[cog->stackCount - 1];
    EXPECT_EQ(next.type, DREVCOG_VALUE_INT);
    EXPECT_GE(next.intValue, -1);
}

// The game layer's numbers: the twinkle counts of a thing's weapon travel to
// the other machines in 16 bits and are held to them; the first-person key's
// priority is held as the thing's own is.
TEST_F(VerbRangeTest, TwinkleCountsAndFirstPersonKeysAreHeld)
{
    OpenLevel();
    drevThingRec* player = &drevMain_pCurrentWorld->aThings[0];
    qxPlayerInfo* info = qxPlayer_NewDynamicInfo(player);
    ASSERT_NE(info, nullptr);
    player->playerInfo = info;
    CallLast("qxsetpersuasioninfo", {Int(0), Int(INT32_MIN), Int(INT32_MAX)});
    EXPECT_EQ(info->twinkleMin, INT16_MIN);
    EXPECT_EQ(info->twinkleMax, INT16_MAX);
    CallLast("qxsetpersuasioninfo", {Int(0), Flex(-1e30f), Int(40)});
    EXPECT_EQ(info->twinkleMin, INT16_MIN);
    EXPECT_EQ(info->twinkleMax, 40);

    CallLast("qxsetpovmodel", {Int(0), Int(0)});
    ASSERT_NE(info->povModel.puppet, nullptr);
    CallLast("qxplaypovkey", {Int(0), Int(0), Int(INT32_MAX), Int(0)});
    const int32_t track = cog->stack[cog->stackCount - 1].intValue;
    ASSERT_GE(track, 0);
    EXPECT_EQ(info->povModel.puppet->aTracks[track].highPriority, INT32_MAX);
    player->playerInfo = nullptr;
}

} // namespace
