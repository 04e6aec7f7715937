// Core verbs: flow and timing on a fake clock, messages, cog state, the
// heap, printing, values and maths, world state, effects, cameras and the
// weapon and multiplayer verbs.
#include <cmath>
#include <memory>
#include <set>

#include "Engine/drevAnim.h"
#include "Engine/drevCamera.h"
#include "Engine/drevRender.h"
#include "Gameplay/drevInventory.h"
#include "Gameplay/drevWeapon.h"
#include "General/stdPalEffects.h"
#include "Net/drevMulti.h"
#include "Net/drevNetCog.h"
#include "Net/drevSaveGame.h"
#include "Platform/platRandom.h"
#include "Render/rendKeyframe.h"
#include "Render/rendMaterial.h"
#include "cogTestUtil.h"
#include "cogVerbTestUtil.h"

using namespace verbtest;

namespace {

// Fixture that adds cog script loading and a clocked tick to VerbTest. SetUp routes the core's
// file access to cogtest's functions, so a script placed in cogtest::files can be parsed. Parsed
// scripts stay owned by the fixture until the test ends.
class CoreVerbTest : public VerbTest {
protected:
    // Each parsed script sits behind a unique_ptr. A cog's script pointer taken in Load therefore
    // stays valid when a later Load grows the vector.
    std::vector<std::unique_ptr<cogtest::Compiled>> compiled;
    // Cogs that Load gave a script. TearDown frees their copied symbol tables and clears their
    // pointers into compiled before those objects go away.
    std::vector<drevCogRec*> loaded;

    void SetUp() override
    {
        // The base setup runs first. The hooks must all be filled before stdCore_Startup takes
        // them.
        VerbTest::SetUp();
        hooks.fileOpen = cogtest::Open;
        hooks.fileClose = cogtest::Close;
        hooks.fileRead = cogtest::Read;
        hooks.fileGets = cogtest::Gets;
        hooks.fileEof = cogtest::Eof;
        hooks.fileTell = cogtest::Tell;
        hooks.fileSeek = cogtest::Seek;
        hooks.fileSize = cogtest::Size;
        hooks.printError = cogtest::PrintError;
        stdCore_Startup(&hooks);
        // Registers event type 4 with the cog timer handler. Without it, the timers made by
        // settimerex would never be delivered when Tick calls drevEvent_Tick.
        drevEvent_RegisterType(4, drevCog_OnTimerEvent, 0, DREVEVENT_TIMERS_ONLY);
    }

    void TearDown() override
    {
        // Frees each loaded cog's own symbol table copy. It then nulls both pointers, so no cog is
        // left holding a freed table or a script owned by compiled.
        for (drevCogRec* c : loaded) {
            drevCogParse_FreeSymbolTable(c->symbolTable);
            c->symbolTable = nullptr;
            c->script = nullptr;
        }
        VerbTest::TearDown();
        // The parser's node pool is freed last, after the base teardown has run.
        drevCogParse_FreeNodePool();
    }

    // Gives a cog (the test's by default) a compiled script with the body
    // as its code.
    void Load(const std::string& body, const std::string& symbols = "", drevCogRec* c = nullptr)
    {
        // With no cog given, the fixture's own cog gets the script.
        c = c ? c : cog;
        compiled.push_back(std::make_unique<cogtest::Compiled>());
        // Builds the source as a symbols block, then the code. For example, symbols "message
        // startup\n" and body "startup:..." give "symbols\nmessage
        // startup\nend\ncode\nstartup:...". Every Load reuses the name t.cog, but each one parses
        // at once, so overwriting the earlier text is harmless.
        cogtest::files["t.cog"] = "symbols\n" + symbols + "end\ncode\n" + body;
        // A failed parse returns from Load early and prints the parser's error log. The cog is
        // then left without the new script.
        ASSERT_TRUE(drevCogParse_ParseFile("t.cog", &compiled.back()->script, 0)) << cogtest::errorLog;
        c->script = &compiled.back()->script;
        // The cog gets its own copy of the script's symbol table, which TearDown frees. The parsed
        // script's table stays untouched.
        c->symbolTable = drevCogParse_CopySymbolTable(c->script->symbolTable);
        // Scripts start stopped. Tests start a handler explicitly with drevCogInterp_RunHandler.
        c->runState = DREVCOG_STOPPED;
        loaded.push_back(c);
    }

    // Takes an absolute time, not a step. Sleep, pulse and timer checks run in
    // drevCogMessage_TickAll before the event timers in drevEvent_Tick.
    void Tick(uint32_t toMs)
    {
        drevClock.totalMs = toMs;
        drevCogMessage_TickAll();
        drevEvent_Tick();
    }
};

// For each library, the count of registered names is compared with the count of distinct handler
// functions. A smaller handler count means several names share one handler; sector, for example,
// has 33 names on 26 handlers.
TEST_F(CoreVerbTest, EveryNameOfTheLibrariesIsRegisteredWithTheirHandlerCounts)
{
    struct Library {
        const char* name;
        void (*reg)(drevCogSymbolTable*);
        uint32_t names;
        size_t handlers;
    };
    const Library libraries[] = {
        {"core", drevCogVerbsCore_RegisterAll, 136, 136},  {"player", drevCogVerbsPlayer_RegisterAll, 42, 42},
        {"sector", drevCogVerbsSector_RegisterAll, 33, 26}, {"sound", drevCogVerbsSound_RegisterAll, 19, 15},
        {"surface", drevCogVerbsSurface_RegisterAll, 46, 41}, {"ai", drevCogVerbsAI_RegisterAll, 27, 26},
    };
    for (const Library& lib : libraries) {
        // Each library gets a fresh table, so names of one cannot be counted for another.
        drevCogSymbolTable* table = drevCogParse_NewSymbolTable(DREVCOG_GLOBAL_SYMBOLS);
        lib.reg(table);
        // A set of function pointers drops repeats. Aliases of one handler are counted once.
        std::set<drevCogVerbFn> handlers;
        for (uint32_t i = 0; i < table->count; i++) {
            EXPECT_EQ(table->symbols[i].value.type, DREVCOG_VALUE_VERB) << table->symbols[i].name;
            handlers.insert(table->symbols[i].value.verb);
        }
        EXPECT_EQ(table->count, lib.names) << lib.name;
        EXPECT_EQ(handlers.size(), lib.handlers) << lib.name;
        drevCogParse_FreeSymbolTable(table);
    }
    // No name of one library shadows another's.
    EXPECT_EQ(drevCog_pSymbolTable->count, 136u + 42 + 33 + 19 + 46 + 27 + 4) << "the four message names of the fixture";
}

// Every verb run on an empty stack in an empty world: the count it pushes.
TEST_F(CoreVerbTest, EveryCoreVerbOnAnEmptyStackPushesWhatItsRowSays)
{
    // Each row pairs a core verb with the number of values it must push when it finds no
    // arguments.
    const PushRow rows[] = {
        {"sleep", 0}, {"wakeup", 0}, {"reset", 0}, {"setpulse", 0}, {"settimer", 0}, {"settimerex", 0},
        {"killtimerex", 0}, {"getsenderid", 1}, {"getsenderref", 1}, {"getsendertype", 1}, {"getsourceref", 1},
        {"getsourcetype", 1}, {"sendmessage", 0}, {"sendmessageex", 0}, {"sendmessageexradius", 0},
        {"sendtrigger", 0}, {"returnex", 0}, {"getparam", 1}, {"setparam", 0}, {"getselfcog", 1},
        {"getmastercog", 1}, {"setmastercog", 0}, {"getactioncog", 1}, {"setactioncog", 0}, {"getcogflags", 1},
        {"setcogflags", 0}, {"clearcogflags", 0}, {"debugbreak", 0}, {"heapnew", 0}, {"heapset", 0},
        {"heapget", 1}, {"heapfree", 0}, {"print", 0}, {"printint", 0}, {"printflex", 0}, {"printvector", 0},
        // values and world state
        {"rand", 1}, {"randvec", 1}, {"vectorset", 1}, {"vectoradd", 1}, {"vectorsub", 1}, {"vectordot", 1},
        {"vectorcross", 1}, {"vectorlen", 1}, {"vectorscale", 1}, {"vectordist", 1}, {"vectorx", 1},
        {"vectory", 1}, {"vectorz", 1}, {"vectornorm", 1}, {"vectorequal", 1}, {"bitset", 1}, {"bittest", 1},
        {"bitclear", 1}, {"sin", 1}, {"cos", 1}, {"tan", 1}, {"pow", 1}, {"getleveltime", 1},
        {"getgametime", 1}, {"getflexgametime", 1}, {"getsysdate", 1}, {"getsystime", 1}, {"getthingcount", 1},
        {"getthingtemplatecount", 0}, {"getgravity", 1}, {"setgravity", 0}, {"getdrevmode", 1},
        {"getdifficulty", 1}, {"setsubmodeflags", 0}, {"getsubmodeflags", 1}, {"clearsubmodeflags", 0},
        {"setdebugmodeflags", 0}, {"getdebugmodeflags", 1}, {"cleardebugmodeflags", 0}, {"setmapmodeflags", 0},
        {"getmapmodeflags", 1}, {"clearmapmodeflags", 0}, {"loadtemplate", 1}, {"loadkeyframe", 1},
        {"loadmodel", 1}, {"getkeylen", 1}, {"autosavegame", 0},
        // animations, effects, cameras
        {"surfaceanim", 1}, {"materialanim", 1}, {"stopanim", 0}, {"stopsurfaceanim", 0}, {"getsurfaceanim", 1},
        {"getmaterialcel", 1}, {"setmaterialcel", 1}, {"newcoloreffect", 1}, {"modifycoloreffect", 0},
        {"freecoloreffect", 0}, {"adddynamictint", 0}, {"adddynamicadd", 0}, {"worldflash", 0},
        {"enableirmode", 0}, {"disableirmode", 0}, {"setcamerafocus", 0}, {"getprimaryfocus", 1},
        {"getsecondaryfocus", 1}, {"setcurrentcamera", 0}, {"getcurrentcamera", 1}, {"cyclecamera", 0},
        {"setpovshake", 0}, {"setcamerastateflags", 0}, {"getcamerastateflags", 1}, {"setcamerazoom", 0},
        // weapons and multiplayer settings
        {"fireprojectile", 1}, {"fireprojectiledata", 1}, {"fireprojectilelocal", 1}, {"activateweapon", 0},
        {"deactivateweapon", 1}, {"setmountwait", 0}, {"setfirewait", 0}, {"changefirerate", 0},
        {"selectweapon", 0}, {"assignweapon", 0}, {"autoselectweapon", 1}, {"getweaponpriority", 1},
        {"setcurweapon", 0}, {"getcurweapon", 1}, {"getcurweaponmode", 1}, {"getweaponbin", 1},
        {"setinvflags", 0}, {"setmultimodeflags", 0}, {"getmultimodeflags", 1}, {"clearmultimodeflags", 0},
        {"ismulti", 1}, {"isserver", 1}, {"getteamscore", 1}, {"setteamscore", 0}, {"gettimelimit", 1},
        {"settimelimit", 0}, {"getscorelimit", 1}, {"setscorelimit", 0},
    };
    // 136 rows match the 136 core names registered above, so no core verb lacks a row.
    EXPECT_EQ(sizeof(rows) / sizeof(rows[0]), 136u);
    // With no current world, verbs that read the world must take their empty path and still push
    // their row's count.
    drevMain_pCurrentWorld = nullptr;
    ExpectPushes(rows);
}

// ---- flow and timing

TEST_F(CoreVerbTest, SleepStopsTheRunAndTheTickResumesItOnlyPastTheWakeTime)
{
    // The script sleeps half a second before printing 7. Started at 1000 ms, it should wake at
    // 1000 + 500 = 1500.
    Load("startup:\n  sleep(0.5);\n  printint(7);\n  stop;\nend\n", "message startup\n");
    drevClock.totalMs = 1000;
    drevCogInterp_RunHandler(cog, 0);
    EXPECT_EQ(cog->runState, DREVCOG_SLEEPING);
    EXPECT_EQ(cog->waitArg, 1500u);
    EXPECT_TRUE(gConsole.empty());
    // At exactly 1500 nothing runs. Resuming needs the clock strictly past waitArg, so only the
    // tick at 1501 prints.
    Tick(1500);
    EXPECT_TRUE(gConsole.empty()) << "woke at the wake time, not past it";
    Tick(1501);
    ASSERT_EQ(gConsole.size(), 1u);
    EXPECT_EQ(gConsole[0], "7");
    // The stop after the print leaves the cog stopped, not sleeping.
    EXPECT_EQ(cog->runState, DREVCOG_STOPPED);
}

// Zero and negative durations both sleep 0.1 s. From 200 ms that gives 300 for each.
TEST_F(CoreVerbTest, SleepOfZeroOrLessSleepsATenthAndTracesOnlyWhenTracing)
{
    drevClock.totalMs = 200;
    for (float s : {0.0f, -3.0f}) {
        gConsole.clear();
        Call("sleep", {s});
        EXPECT_EQ(cog->waitArg, 300u) << s;
        EXPECT_EQ(cog->runState, DREVCOG_SLEEPING);
        // Without DREVCOG_FLAG_TRACE, sleeping writes nothing to the console.
        EXPECT_TRUE(gConsole.empty());
    }
    // With tracing on, sleep(2.0) wakes at 200 + 2000 = 2200 and prints the duration with %f
    // formatting.
    cog->flags |= DREVCOG_FLAG_TRACE;
    Call("sleep", {2.0f});
    EXPECT_EQ(cog->waitArg, 2200u);
    EXPECT_EQ(ConsoleText(), "Cog cog0: Sleeping for 2.000000 seconds.\n");
}

TEST_F(CoreVerbTest, PulseAndTimerSetFlagsAndTimesAndFireOnTheFakeClock)
{
    cog->flags |= DREVCOG_FLAG_TRACE;
    drevClock.totalMs = 1000;
    // A pulse of 0.25 s at 1000 ms sets a period of 250 and a first pulse at 1250. A timer of 1.5
    // s is due at 1000 + 1500 = 2500.
    Call("setpulse", {0.25f});
    EXPECT_TRUE(cog->flags & DREVCOG_FLAG_PULSE);
    EXPECT_EQ(cog->pulsePeriod, 250u);
    EXPECT_EQ(cog->nextPulse, 1250u);
    Call("settimer", {1.5f});
    EXPECT_TRUE(cog->flags & DREVCOG_FLAG_TIMER);
    EXPECT_EQ(cog->timerTime, 2500u);
    EXPECT_EQ(ConsoleText(), "Cog cog0: Pulse set to 0.250000 seconds.\nCog cog0: Timer set for 1.500000 seconds.\n");

    gConsole.clear();
    // Unlike sleep, a pulse fires when the clock equals nextPulse: 1249 is silent and 1250
    // delivers. The next pulse is then due at 1250 + 250 = 1500.
    Tick(1249);
    EXPECT_TRUE(gConsole.empty());
    Tick(1250);
    EXPECT_NE(ConsoleText().find("Message 13 delivered"), std::string::npos) << ConsoleText();
    EXPECT_EQ(cog->nextPulse, 1500u);
    gConsole.clear();
    // The timer fires at 2500 and clears its own flag, so it runs once.
    Tick(2500);
    EXPECT_NE(ConsoleText().find("Message 4 delivered"), std::string::npos) << ConsoleText();
    EXPECT_FALSE(cog->flags & DREVCOG_FLAG_TIMER);

    gConsole.clear();
    // A zero duration turns each one off, and each is traced with its own text.
    Call("setpulse", {0.0f});
    Call("settimer", {0.0f});
    EXPECT_FALSE(cog->flags & (DREVCOG_FLAG_PULSE | DREVCOG_FLAG_TIMER));
    EXPECT_EQ(ConsoleText(), "Cog cog0: Pulse disabled.\nCog cog0: Timer cancelled.\n");
}

TEST_F(CoreVerbTest, TimerExFiresWithItsIdAndValuesAndKillRemovesOnlyPositiveIds)
{
    cog->flags |= DREVCOG_FLAG_TRACE;
    // settimerex takes a delay in seconds, an id and two values. The delay is added to 100 ms, so
    // id 7 is due at 1100.
    drevClock.totalMs = 100;
    Call("settimerex", {0.0f, 0, 1.0f, 2.0f});    // id 0: due at once
    Call("settimerex", {1.0f, 7, 1.5f, 2.5f});    // id 7: due at 1100
    Call("settimerex", {-0.0005f, 9, 0.0f, 0.0f}); // -1 ms: nothing
    // Only the timers with ids 0 and 7 are queued. The negative delay queues nothing.
    EXPECT_EQ(drevEvent_NumTimers(), 2);
    Call("killtimerex", {0});
    EXPECT_EQ(drevEvent_NumTimers(), 2) << "id 0 is never killed";

    gConsole.clear();
    // The zero-delay timer and id 7 both fire by 1101. Each carries its id as linkId and its two
    // values as param0 and param1.
    Tick(1100);
    EXPECT_EQ(ConsoleText().find("linkId=7"), std::string::npos) << "due at 1100, fired after it";
    Tick(1101);
    std::string text = ConsoleText();
    EXPECT_NE(text.find("MessageEx 4 delivered, senderType=9, senderIndex=0, sourceType=0, sourceIndex=0, linkId=7, "
                        "param0=1.5, param1=2.5"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("linkId=0, param0=1, param1=2"), std::string::npos) << text;

    // Two timers of this cog share id 3, and cogs[1] has one more with id 3. killtimerex(3)
    // removes both of this cog's but not the other cog's. With the fired timers already gone, two
    // remain.
    Call("settimerex", {5.0f, 3, 0.0f, 0.0f});
    Call("settimerex", {6.0f, 4, 0.0f, 0.0f});
    Call("settimerex", {7.0f, 3, 0.0f, 0.0f});
    Call("settimerex", {7.0f, 3, 0.0f, 0.0f}, &cogs[1]);
    Call("killtimerex", {3});
    EXPECT_EQ(drevEvent_NumTimers(), 2) << "this cog's id 4 and the other cog's id 3 stay";
}

TEST_F(CoreVerbTest, WakeupAndResetAndTheCurrentMessageReaders)
{
    // wakeup only records the request and the cog in globals. reset brings the call depth back to
    // 0.
    Call("wakeup");
    EXPECT_EQ(drevCog_bWakeupRequested, 1);
    EXPECT_EQ(drevCog_pWakeupCog, cog);
    cog->callDepth = 3;
    Call("reset");
    EXPECT_EQ(cog->callDepth, 0u);

    // Comma operators set all five message fields in one statement.
    cog->linkId = 11, cog->senderIndex = 12, cog->senderType = 3, cog->sourceIndex = 14, cog->sourceType = 5;
    // getsenderid reads linkId; each of the other readers returns one of the fields set above.
    EXPECT_EQ(CallInt("getsenderid"), 11);
    EXPECT_EQ(CallInt("getsenderref"), 12);
    EXPECT_EQ(CallInt("getsendertype"), 3);
    EXPECT_EQ(CallInt("getsourceref"), 14);
    EXPECT_EQ(CallInt("getsourcetype"), 5);
    cog->params[2] = 4.5f;
    EXPECT_EQ(CallFlex("getparam", {2}), 4.5f);
    // Indices 4 and -1 are outside the parameters and read as -9999. setparam(4, 9) must leave the
    // parameters alone while index 3 takes 8.
    EXPECT_EQ(CallFlex("getparam", {4}), -9999.0f);
    EXPECT_EQ(CallFlex("getparam", {-1}), -9999.0f);
    Call("setparam", {3, 8.0f});
    Call("setparam", {4, 9.0f});
    EXPECT_EQ(cog->params[3], 8.0f);
    // returnex stores its value in returnValue, where sendmessageex reads the answer.
    Call("returnex", {2.25f});
    EXPECT_EQ(cog->returnValue, 2.25f);
}

// ---- messages

TEST_F(CoreVerbTest, SendMessageExAnswersForAValidCogAndPushesNothingOtherwise)
{
    cogs[2].flags |= DREVCOG_FLAG_TRACE;
    cog->sourceType = 3, cog->sourceIndex = 6;
    // sendmessageex takes a cog, a message and four values. Cog 2 has no script, so the call
    // answers DREVCOG_NO_ANSWER, yet the trace shows the delivery. The source fields are copied
    // from the calling cog.
    EXPECT_EQ(CallFlex("sendmessageex", {2, 27, 1.0f, 2.0f, 3.0f, 4.0f}), DREVCOG_NO_ANSWER);
    EXPECT_NE(ConsoleText().find("Cog cog2: MessageEx 27 delivered, senderType=9, senderIndex=0, sourceType=3, "
                                 "sourceIndex=6, linkId=0, param0=1, param1=2, param2=3, param3=4."),
              std::string::npos)
        << ConsoleText();
    // Cog 9 and message 45 are out of range, and no value is pushed at all. Message 44 is the
    // highest accepted.
    EXPECT_TRUE(Call("sendmessageex", {9, 27, 0.0f, 0.0f, 0.0f, 0.0f}).empty());
    EXPECT_TRUE(Call("sendmessageex", {2, 45, 0.0f, 0.0f, 0.0f, 0.0f}).empty());
    gConsole.clear();
    // Plain sendmessage delivers nothing for -1 or 45 but delivers 44, again with the caller's
    // source fields.
    Call("sendmessage", {2, -1});
    Call("sendmessage", {2, 45});
    EXPECT_TRUE(gConsole.empty());
    Call("sendmessage", {2, 44});
    EXPECT_NE(ConsoleText().find("Message 44 delivered, senderType=9, senderIndex=0, sourceType=3, sourceIndex=6"),
              std::string::npos)
        << ConsoleText();
}

TEST_F(CoreVerbTest, ScriptsAnswerEachOtherThroughSendMessageExAndReturnEx)
{
    // Cog 1's handler answers twice param0 plus the sender's index. Called from cog 0 with 20, it
    // gives 20 * 2 + 0 = 40.
    Load("user0:\n  returnex(getparam(0) * 2 + getsenderref());\n  return;\nend\n", "message user0\n", &cogs[1]);
    Load("startup:\n  heapnew(2);\n  heapset(1, sendmessageex(1, user0, 20, 0, 0, 0));\n"
         "  printflex(heapget(1));\n  heapfree();\n  printint(heapget(1));\n  stop;\nend\n",
         "message startup\n");
    // The startup handler stores the answer in heap entry 1 and prints it. It then frees the heap
    // and reads entry 1 again.
    drevCogInterp_RunHandler(cog, 0);
    ASSERT_EQ(gConsole.size(), 2u) << cogtest::errorLog;
    EXPECT_EQ(gConsole[0], "40.000000") << "20 * 2 + the sender, cog 0";
    EXPECT_EQ(gConsole[1], "0") << "a freed heap reads as 0";
    EXPECT_EQ(cog->heap, nullptr);
}

TEST_F(CoreVerbTest, SendMessageExRadiusPicksThingsByTypeFlagsPlayersAndDistanceFromTheTopDown)
{
    drevCogRec* probe = &cogs[3];
    probe->flags |= DREVCOG_FLAG_TRACE;
    // Things are placed around the origin, and the query uses radius 5 and the actor type bit.
    // Only 0 and 1 pass. Thing 1 at (3, 4, 0) is at distance 5 exactly, so the compare includes
    // the edge.
    Thing(0, DREVTHING_ACTOR, 1, 0, 0);                  // in
    Thing(1, DREVTHING_ACTOR, 3, 4, 0);                  // exactly at the radius: in
    Thing(2, DREVTHING_ACTOR, 5.1f, 0, 0);               // too far
    Thing(3, DREVTHING_ITEM, 1, 0, 0);                   // type not in the mask
    Thing(4, DREVTHING_PLAYER, 1, 0, 0);                 // player without bit 0x400
    Thing(5, DREVTHING_ACTOR, 0, 0, 0)->flags = 0x200;   // dead
    Thing(6, DREVTHING_ACTOR, 0, 0, 0)->flags = 0x80000; // disabled
    Thing(7, DREVTHING_ACTOR, 0, 0, 1)->flags = 0x2;     // being removed
    // Every thing's class cog is the traced probe. Each delivery then appears in cog 3's trace,
    // with senderType 3 and the thing's index as senderIndex.
    for (drevThingRec& t : things)
        t.classCog = probe;
    uint32_t mask = 1u << DREVTHING_ACTOR;
    Call("sendmessageexradius", {Vec(0, 0, 0), 5.0f, (int)mask, 27, 1.0f, 0.0f, 0.0f, 0.0f});
    std::vector<int> got;
    for (const std::string& line : gConsole) {
        int index;
        if (sscanf(line.c_str(), "Cog cog3: MessageEx 27 delivered, senderType=3, senderIndex=%d", &index) == 1)
            got.push_back(index);
    }
    // The order 1 then 0 shows the things are visited from the highest index downward.
    EXPECT_EQ(got, (std::vector<int>{1, 0}));

    gConsole.clear();
    got.clear();
    mask |= 1u << DREVTHING_PLAYER; // the type bit and the players bit are the same bit
    Call("sendmessageexradius", {Vec(0, 0, 0), 5.0f, (int)mask, 27, 0.0f, 0.0f, 0.0f, 0.0f});
    for (const std::string& line : gConsole) {
        int index;
        if (sscanf(line.c_str(), "Cog cog3: MessageEx 27 delivered, senderType=3, senderIndex=%d", &index) == 1)
            got.push_back(index);
    }
    // Things 5 to 7 sit inside the radius with an accepted type, yet their flags keep them out
    // even with the players bit set.
    EXPECT_EQ(got, (std::vector<int>{4, 1, 0}));

    gConsole.clear();
    // A non-vector first argument, or message 45, sends to no thing.
    Call("sendmessageexradius", {3, 5.0f, (int)mask, 27, 0.0f, 0.0f, 0.0f, 0.0f});
    Call("sendmessageexradius", {Vec(0, 0, 0), 5.0f, (int)mask, 45, 0.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_TRUE(gConsole.empty()) << "no vector or a message past 44 sends nothing";
}

// One call recorded from the network send override.
struct NetSend {
    int message, senderType, senderIndex, sourceType, sourceIndex, target;
};
// Kept global because a captureless lambda, needed for the conversion to a function pointer with
// +, cannot capture locals.
std::vector<NetSend> gNetSends;

TEST_F(CoreVerbTest, SendTriggerForwardsToAnotherPlayerAndDeliversLocallyForTheLocalOneOrEverybody)
{
    gNetSends.clear();
    Override(drevNetCog_calls.sendMessage, +[](drevCogRec*, int message, int senderType, int senderIndex,
                                               int sourceType, int sourceIndex, int, float, float, float, float,
                                               int target) {
        gNetSends.push_back({message, senderType, senderIndex, sourceType, sourceIndex, target});
    });
    // Thing 1 maps to slot 0 and every other thing to slot 1.
    Override(drevCogThing_calls.getPlayerSlot, +[](const drevThingRec* t) { return t->index == 1 ? 0 : 1; });
    drevThingRec* local = Thing(1, DREVTHING_PLAYER);
    drevThingRec* other = Thing(2, DREVTHING_PLAYER);
    (void)other;
    drevPlayer_pLocalThing = local;
    // Both slots are in use. Their second fields, 100 and 200, are what the network send receives
    // as the target.
    drevCogPlayer_aStandIn[0] = {DREVCOG_PLAYER_IN_USE, 100, local, 0, 0, 0, 0, 0, 0};
    drevCogPlayer_aStandIn[1] = {DREVCOG_PLAYER_IN_USE, 200, other, 0, 0, 0, 0, 0, 0};
    cogs[3].flags |= DREVCOG_FLAG_TRACE;

    // Aimed at the other player, the trigger goes out as message 40 to target 200. The sender
    // index is the local thing's index 1, and the argument 55 is the source index. Nothing is
    // delivered here.
    Call("sendtrigger", {2, 55, 1.0f, 2.0f, 3.0f, 4.0f});
    ASSERT_EQ(gNetSends.size(), 1u);
    EXPECT_EQ(gNetSends[0].message, 40);
    EXPECT_EQ(gNetSends[0].target, 200);
    EXPECT_EQ(gNetSends[0].senderIndex, 1);
    EXPECT_EQ(gNetSends[0].sourceIndex, 55);
    EXPECT_EQ(ConsoleText().find("MessageEx 40"), std::string::npos) << "nothing delivered here";

    // Aimed at the local player, nothing is sent over the network and the message is delivered
    // locally.
    Call("sendtrigger", {1, 56, 0.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_EQ(gNetSends.size(), 1u);
    EXPECT_NE(ConsoleText().find("Cog cog3: Message"), std::string::npos) << ConsoleText();

    gConsole.clear();
    // A target of -1 does both: it sends with target -1 and delivers locally.
    Call("sendtrigger", {-1, 57, 0.0f, 0.0f, 0.0f, 0.0f});
    ASSERT_EQ(gNetSends.size(), 2u);
    EXPECT_EQ(gNetSends[1].target, -1);
    EXPECT_NE(ConsoleText().find("Cog cog3: Message"), std::string::npos);

    drevCogPlayer_aStandIn[1].flags = 0;
    Call("sendtrigger", {2, 58, 0.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_EQ(gNetSends.size(), 2u) << "a slot not in use gets nothing";
}

// ---- cog state

TEST_F(CoreVerbTest, MasterActionCogsAndCogFlagsLeaveUnnamedCogsAlone)
{
    // The fixture's cog is cog 0, and no master cog is set at first (-1).
    EXPECT_EQ(CallInt("getselfcog"), 0);
    EXPECT_EQ(CallInt("getmastercog"), -1);
    Call("setmastercog", {2});
    EXPECT_EQ(CallInt("getmastercog"), 2);
    // Cog 99 does not exist, so the master goes back to -1 instead of keeping 2.
    Call("setmastercog", {99});
    EXPECT_EQ(CallInt("getmastercog"), -1);
    // The mask of setactioncog is stored in the global drevCog_actionMask.
    Call("setactioncog", {1, 0x5});
    EXPECT_EQ(CallInt("getactioncog"), 1);
    EXPECT_EQ(drevCog_actionMask, 0x5u);

    cogs[1].flags = 0x10;
    // Set ORs: 0x10 | 0x3 = 0x13. Clear removes bits: 0x13 & ~0x11 = 0x2.
    Call("setcogflags", {1, 0x3});
    EXPECT_EQ(CallInt("getcogflags", {1}), 0x13);
    Call("clearcogflags", {1, 0x11});
    EXPECT_EQ(cogs[1].flags, 0x2u);
    // Cog 77 does not exist. Setting and clearing its flags do nothing, and reading them gives 0.
    Call("setcogflags", {77, 0x3});
    Call("clearcogflags", {77, 0x3});
    EXPECT_EQ(CallInt("getcogflags", {77}), 0);
}

// ---- heap

TEST_F(CoreVerbTest, HeapLifecycleKeepsTypesAndBoundsAndRefusesHugeSizes)
{
    // Before heapnew, reads give 0 and the write at index 0 is dropped.
    EXPECT_EQ(CallInt("heapget", {0}), 0) << "no heap yet";
    Call("heapset", {0, 5});
    Call("heapnew", {3});
    ASSERT_EQ(cog->heapCount, 3u);
    Call("heapset", {0, 5});
    Call("heapset", {1, Vec(1, 2, 3)});
    // heapnew(3) allows indices 0 to 2. Writes at 3 and -1 are dropped, and a read at 3 gives 0.
    Call("heapset", {3, 9});  // past the end
    Call("heapset", {-1, 9}); // before the start
    EXPECT_EQ(CallInt("heapget", {0}), 5);
    EXPECT_TRUE(VecEq(CallVec("heapget", {1}), 1, 2, 3));
    auto unset = Call("heapget", {2});
    ASSERT_EQ(unset.size(), 1u);
    EXPECT_EQ(unset[0].type, 0) << "an entry never set is all zero";
    EXPECT_EQ(CallInt("heapget", {3}), 0);

    // Zero, one past DREVCOG_MAX_HEAP and INT32_MAX are all refused without touching the heap.
    // Entry 0 still reads 5 afterward.
    Call("heapnew", {0});
    EXPECT_EQ(cog->heapCount, 3u) << "a count of 0 keeps the heap";
    Call("heapnew", {DREVCOG_MAX_HEAP + 1});
    EXPECT_EQ(cog->heapCount, 3u) << "a size past the cap is refused";
    Call("heapnew", {INT32_MAX});
    EXPECT_EQ(cog->heapCount, 3u);
    EXPECT_EQ(CallInt("heapget", {0}), 5);

    // A second heapfree on a freed heap does nothing more. The pointer stays null and the count
    // stays 0.
    Call("heapfree");
    Call("heapfree");
    EXPECT_EQ(cog->heap, nullptr);
    EXPECT_EQ(cog->heapCount, 0u);
    // A heap of exactly DREVCOG_MAX_HEAP entries is accepted. Its last index pushes one value that
    // was never set.
    Call("heapnew", {DREVCOG_MAX_HEAP});
    EXPECT_EQ(cog->heapCount, (uint32_t)DREVCOG_MAX_HEAP);
    auto zero = Call("heapget", {DREVCOG_MAX_HEAP - 1});
    ASSERT_EQ(zero.size(), 1u);
    EXPECT_EQ(drevCogInterp_PopInt(cog), -1) << "an all-zero value pops as int -1";
}

// ---- printing

TEST_F(CoreVerbTest, PrintedNumbersAreCutTo31Characters)
{
    struct Row {
        const char* verb;
        Arg arg;
        const char* text;
    };
    // Every printed line must fit in 31 characters. The float 1e30 prints as exactly 31 digits.
    // The large vector is cut after "3000.0", and a non-vector prints "Bad vector".
    const Row rows[] = {
        {"printint", Arg(-2147483647 - 1), "-2147483648"},
        {"printflex", Arg(1.5f), "1.500000"},
        {"printflex", Arg(1e30f), "1000000015047466219876688855040"},
        {"printvector", Vec(1, 2, 3), "<1.000000 2.000000 3.000000>"},
        {"printvector", Vec(1000, 2000, 3000), "<1000.000000 2000.000000 3000.0"},
        {"printvector", Arg(4), "Bad vector"},
    };
    for (const Row& row : rows) {
        gConsole.clear();
        Call(row.verb, {row.arg});
        ASSERT_EQ(gConsole.size(), 1u) << row.verb;
        EXPECT_EQ(gConsole[0], row.text) << row.verb;
        EXPECT_LE(gConsole[0].size(), 31u);
    }
    gConsole.clear();
    // A string is printed as given, with %s and %n left unformatted. An integer argument to print
    // writes nothing, so one line remains.
    Call("print", {Str("hello %s %n")});
    Call("print", {7});
    ASSERT_EQ(gConsole.size(), 1u);
    EXPECT_EQ(gConsole[0], "hello %s %n");
}

// ---- values and maths

TEST_F(CoreVerbTest, RandomNumbersReachBothZeroAndOne)
{
    bool zero = false, one = false;
    // Each seed is checked for a first draw inside [0, 1], until both endpoints have been seen or
    // 200000 seeds are tried.
    for (uint32_t seed = 0; seed < 200000 && !(zero && one); seed++) {
        platRandom_Seed(seed);
        float r = CallFlex("rand");
        ASSERT_GE(r, 0.0f);
        ASSERT_LE(r, 1.0f);
        zero = zero || r == 0.0f;
        one = one || r == 1.0f;
    }
    // Seeding each time gives the first draw of many streams; also draw on.
    for (int i = 0; i < 400000 && !(zero && one); i++) {
        float r = CallFlex("rand");
        zero = zero || r == 0.0f;
        one = one || r == 1.0f;
    }
    EXPECT_TRUE(zero);
    EXPECT_TRUE(one);
    // Reseeding with 5 makes randvec start from the same draw. Its x must equal that raw value
    // times 1 / 32767.
    platRandom_Seed(5);
    int first = platRandom_Rand();
    platRandom_Seed(5);
    rendVector3 v = CallVec("randvec");
    EXPECT_EQ(v.x, (float)first * (1.0f / 32767.0f)) << "x is drawn first";
}

TEST_F(CoreVerbTest, VectorAndMathsRows)
{
    EXPECT_TRUE(VecEq(CallVec("vectorset", {1.0f, 2.0f, 3.0f}), 1, 2, 3));
    EXPECT_TRUE(VecEq(CallVec("vectoradd", {Vec(1, 2, 3), Vec(10, 20, 30)}), 11, 22, 33));
    EXPECT_TRUE(VecEq(CallVec("vectorsub", {Vec(1, 2, 3), Vec(10, 20, 30)}), -9, -18, -27));
    // Worked values: the dot product is 1*4 + 2*5 + 3*6 = 32, and the distance from (1,1,1) to
    // (4,5,1) is the length of (3,4,0), which is 5.
    EXPECT_EQ(CallFlex("vectordot", {Vec(1, 2, 3), Vec(4, 5, 6)}), 32.0f);
    EXPECT_TRUE(VecEq(CallVec("vectorcross", {Vec(1, 0, 0), Vec(0, 1, 0)}), 0, 0, 1));
    EXPECT_EQ(CallFlex("vectorlen", {Vec(3, 4, 0)}), 5.0f);
    EXPECT_TRUE(VecEq(CallVec("vectorscale", {Vec(1, -2, 3), 2.0f}), 2, -4, 6));
    EXPECT_EQ(CallFlex("vectordist", {Vec(1, 1, 1), Vec(4, 5, 1)}), 5.0f);
    EXPECT_EQ(CallFlex("vectorx", {Vec(7, 8, 9)}), 7.0f);
    EXPECT_EQ(CallFlex("vectory", {Vec(7, 8, 9)}), 8.0f);
    EXPECT_EQ(CallFlex("vectorz", {Vec(7, 8, 9)}), 9.0f);
    EXPECT_EQ(CallFlex("vectorx", {5}), 0.0f) << "a non-vector reads as zero";
    // Normalising the zero vector gives zero. (0, 3, 4) of length 5 becomes (0, 0.6, 0.8).
    EXPECT_TRUE(VecEq(CallVec("vectornorm", {Vec(0, 0, 0)}), 0, 0, 0));
    rendVector3 n = CallVec("vectornorm", {Vec(0, 3, 4)});
    EXPECT_NEAR(n.y, 0.6f, 1e-6);
    EXPECT_NEAR(n.z, 0.8f, 1e-6);
    // 0 and -0 compare equal, while a difference of 0.0001 in z makes the vectors unequal.
    EXPECT_EQ(CallInt("vectorequal", {Vec(0, 0, 0), Vec(-0.0f, 0, 0)}), 1);
    EXPECT_EQ(CallInt("vectorequal", {Vec(0, 0, 1), Vec(0, 0, 1.0001f)}), 0);

    // bittest returns the common bits, not a boolean: 0x5 & 0x6 = 0x4.
    EXPECT_EQ(CallInt("bitset", {0x5, 0x2}), 0x7);
    EXPECT_EQ(CallInt("bittest", {0x5, 0x6}), 0x4);
    EXPECT_EQ(CallInt("bitclear", {0x7, 0x2}), 0x5);
    // The trig verbs take degrees, so sin(30) is 0.5 and tan(45) is 1.
    EXPECT_NEAR(CallFlex("sin", {30.0f}), 0.5f, 1e-4);
    EXPECT_NEAR(CallFlex("cos", {60.0f}), 0.5f, 1e-3);
    EXPECT_NEAR(CallFlex("tan", {45.0f}), 1.0f, 1e-3);
    EXPECT_NEAR(CallFlex("sin", {-90.0f}), -1.0f, 1e-4);
    // pow(0, 0) pushes 0 here, unlike std::pow, which gives 1.
    EXPECT_EQ(CallFlex("pow", {0.0f, 0.0f}), 0.0f);
    EXPECT_NEAR(CallFlex("pow", {2.0f, 0.5f}), 1.4142f, 1e-4);
    EXPECT_EQ(CallFlex("pow", {3.0f, 2.0f}), 9.0f);
}

TEST_F(CoreVerbTest, ClocksAndLocalDate)
{
    // getgametime returns whole milliseconds from totalMs. Both flex readers return totalSecs.
    drevClock.totalMs = 12345;
    drevClock.totalSecs = 12.345f;
    EXPECT_EQ(CallInt("getgametime"), 12345);
    EXPECT_FLOAT_EQ(CallFlex("getleveltime"), 12.345f);
    EXPECT_FLOAT_EQ(CallFlex("getflexgametime"), 12.345f);
    // The date comes back as year, month and day in x, y and z. The time comes back as hours,
    // minutes and seconds, and z may reach 60.
    rendVector3 date = CallVec("getsysdate");
    EXPECT_GE(date.x, 2000.0f);
    EXPECT_TRUE(date.y >= 1 && date.y <= 12 && date.z >= 1 && date.z <= 31);
    rendVector3 time = CallVec("getsystime");
    EXPECT_TRUE(time.x >= 0 && time.x < 24 && time.y >= 0 && time.y < 60 && time.z >= 0 && time.z <= 60);
}

// Global so the captureless getTemplate override can reach the local array.
drevThingRec* gTemplates;

TEST_F(CoreVerbTest, WorldStateWordsGravityAndThingCounts)
{
    drevThingRec templates[3]{};
    gTemplates = templates;
    world.aTemplates = templates;
    world.numTemplates = 3;
    // Thing 3 maps to template 2 and every other thing to template 1.
    Override(drevCogThing_calls.getTemplate, +[](const drevThingRec* t) -> drevThingRec* {
        return t->index == 3 ? &gTemplates[2] : &gTemplates[1];
    });
    Thing(0, DREVTHING_ACTOR);
    Thing(2, DREVTHING_CORPSE);
    Thing(5, DREVTHING_ITEM);
    Thing(7, DREVTHING_ACTOR); // the highest used index counts
    Thing(3, DREVTHING_ACTOR);
    EXPECT_EQ(CallInt("getthingtemplatecount", {1}), 3);
    // Only thing 3 uses template 2. Template 5 is outside the 3 templates, so nothing is pushed.
    EXPECT_EQ(CallInt("getthingtemplatecount", {2}), 1);
    EXPECT_TRUE(Call("getthingtemplatecount", {5}).empty());
    // getthingcount returns kThings even after thing 0 is freed, because it counts records.
    EXPECT_EQ(CallInt("getthingcount"), kThings);
    things[0].type = DREVTHING_FREE;
    EXPECT_EQ(CallInt("getthingcount"), kThings) << "records, not live things";

    world.worldGravity = 4.0f;
    EXPECT_EQ(CallFlex("getgravity"), 4.0f);
    Call("setgravity", {1.5f});
    EXPECT_EQ(world.worldGravity, 1.5f);

    // Game state word 0 is read by getdrevmode and word 4 by getdifficulty.
    drevGameState[0] = 3;
    drevGameState[4] = 2;
    EXPECT_EQ(CallInt("getdrevmode"), 3);
    EXPECT_EQ(CallInt("getdifficulty"), 2);
    struct Row {
        const char *set, *get, *clear;
        int word;
    };
    for (Row r : {Row{"setsubmodeflags", "getsubmodeflags", "clearsubmodeflags", 1},
                  Row{"setdebugmodeflags", "getdebugmodeflags", "cleardebugmodeflags", 3},
                  Row{"setmapmodeflags", "getmapmodeflags", "clearmapmodeflags", 5}}) {
        // Each flag verb works on its own game state word. Set ORs, clearing 0 changes nothing,
        // and clearing 0x11 leaves 0x2.
        drevGameState[r.word] = 0x10;
        Call(r.set, {0x3});
        EXPECT_EQ(CallInt(r.get), 0x13) << r.set;
        Call(r.clear, {0});
        EXPECT_EQ(drevGameState[r.word], 0x13u) << r.clear;
        Call(r.clear, {0x11});
        EXPECT_EQ(drevGameState[r.word], 0x2u) << r.clear;
    }
}

std::string gSaveName;

TEST_F(CoreVerbTest, AutoSaveNameIsBoundedAndTakesOnlyTheLevelFileName)
{
    // The override stores the name and checks the other arguments: overwrite 1, announce 0 and no
    // description.
    Override(drevSaveGame_calls.requestSave, +[](const char* name, int overwrite, int announce, const char16_t* desc) {
        gSaveName = name;
        EXPECT_EQ(overwrite, 1);
        EXPECT_EQ(announce, 0);
        EXPECT_EQ(desc, nullptr);
        return 1;
    });
    struct Row {
        const char* level;
        const char* save;
    };
    // The name is the level's file name without its folders and extension, between a fixed prefix
    // and ".qxs". Both backslash and slash count as folder separators, and a name with no
    // extension is used whole.
    const Row rows[] = {
        {"01cistern.lvl", "_QXAUTO_01cistern.qxs"},
        {"..\\..\\evil.lvl", "_QXAUTO_evil.qxs"},
        {"/tmp/x/hall.lvl", "_QXAUTO_hall.qxs"},
        {"noext", "_QXAUTO_noext.qxs"},
    };
    for (const Row& r : rows) {
        snprintf(world.fileName, sizeof(world.fileName), "%s", r.level);
        gSaveName.clear();
        Call("autosavegame");
        EXPECT_EQ(gSaveName, r.save) << r.level;
    }
    char small[12];
    // Written into a 12-byte buffer, the name is cut but still ends inside it.
    drevCogVerbs_AutoSaveName("abcdefghijklmnop.lvl", small, sizeof(small));
    EXPECT_LT(strlen(small), sizeof(small));
    // With an unterminated level name, the result stays within the 8 prefix characters, at most 31
    // name characters and ".qxs".
    memset(world.fileName, 'a', sizeof(world.fileName)); // not terminated
    Call("autosavegame");
    EXPECT_LE(gSaveName.size(), 8u + 31 + 4);
}

TEST_F(CoreVerbTest, KeyLengthAndResourceLoadsByName)
{
    rendKeyframe keys[2]{};
    keys[0].numFrames = 30;
    keys[0].fps = 15.0f;
    keys[1].numFrames = 30;
    world.aKeyframes = keys;
    world.numKeyframes = 2;
    // Key length is frames over frame rate: 30 / 15 = 2 seconds. A rate of 0 gives 0.
    EXPECT_EQ(CallFlex("getkeylen", {0}), 2.0f);
    EXPECT_EQ(CallFlex("getkeylen", {1}), 0.0f) << "a frame rate of 0";
    EXPECT_EQ(CallFlex("getkeylen", {5}), 0.0f) << "invalid keyframe pushes exactly one 0.0";
    // An unknown template name, a non-string argument and a missing model each push -1.
    EXPECT_EQ(CallInt("loadtemplate", {Str("+none")}), -1);
    EXPECT_EQ(CallInt("loadtemplate", {3}), -1);
    EXPECT_EQ(CallInt("loadmodel", {Str("missing.3do")}), -1);
}

// ---- animations, effects, cameras

TEST_F(CoreVerbTest, The32EffectSlotsAreHandedOutAndFreedThroughTheVerbs)
{
    // Slots are handed out in order, 0 to 31. The arguments run: three filters, three tints, three
    // adds, then the fade, as the checks on slot 5 show.
    stdPalEffects_Open(nullptr);
    std::vector<int> got;
    for (int i = 0; i < 32; i++)
        got.push_back(CallInt("newcoloreffect", {1, 0, 1, 0.5f, 0.25f, 1.0f, 10, 20, 30, 0.75f}));
    for (int i = 0; i < 32; i++)
        EXPECT_EQ(got[i], i);
    const stdPalEffectRequest& r = stdPalEffects_aRequests[5];
    EXPECT_EQ(r.ownerId, 1);
    EXPECT_EQ(r.effect.filterRed, 1);
    EXPECT_EQ(r.effect.filterGreen, 0);
    EXPECT_EQ(r.effect.tintGreen, 0.25f);
    EXPECT_EQ(r.effect.addBlue, 30);
    EXPECT_EQ(r.effect.fade, 0.75f);
    // A 33rd request gets -1 when all 32 slots are in use.
    EXPECT_EQ(CallInt("newcoloreffect", {0, 0, 0, 0.0f, 0.0f, 0.0f, 0, 0, 0, 1.0f}), -1) << "all 32 in use";

    // modifycoloreffect takes the slot and then the same ten values, so slot 5's red add becomes
    // 1. Slot 32, and freeing -1 or 32, leave every slot in use.
    Call("modifycoloreffect", {5, 0, 1, 0, 0.0f, 0.0f, 0.0f, 1, 2, 3, 1.0f});
    EXPECT_EQ(stdPalEffects_aRequests[5].effect.addRed, 1);
    Call("modifycoloreffect", {32, 0, 1, 0, 0.0f, 0.0f, 0.0f, 1, 2, 3, 1.0f});
    Call("freecoloreffect", {-1});
    Call("freecoloreffect", {32});
    for (int i = 0; i < 32; i++)
        EXPECT_TRUE(stdPalEffects_aRequests[i].bInUse) << i;
    Call("freecoloreffect", {7});
    EXPECT_FALSE(stdPalEffects_aRequests[7].bInUse);
    // Freeing slot 7 again changes nothing. The next request reuses 7, the only free slot.
    Call("freecoloreffect", {7});
    EXPECT_EQ(CallInt("newcoloreffect", {0, 0, 0, 0.0f, 0.0f, 0.0f, 0, 0, 0, 1.0f}), 7);
    stdPalEffects_Close();
}

TEST_F(CoreVerbTest, CameraNumbersOutside0To6AreIgnored)
{
    // Camera globals are saved here and restored at the end, so later tests see the original
    // cameras.
    drevCameraRec* savedSlots[DREVCAMERA_NUM_SLOTS];
    memcpy(savedSlots, drevCamera_aCameras, sizeof(savedSlots));
    drevCameraRec* savedCurrent = drevCamera_pCurrent;
    drevCameraRec cams[DREVCAMERA_NUM_SLOTS]{};
    // Every slot but DREVCAMERA_EMPTY_SLOT points at a local camera.
    for (int i = 0; i < DREVCAMERA_NUM_SLOTS; i++)
        drevCamera_aCameras[i] = i == DREVCAMERA_EMPTY_SLOT ? nullptr : &cams[i];
    drevCamera_pCurrent = nullptr;
    Thing(3, DREVTHING_ACTOR);

    EXPECT_EQ(CallInt("getcurrentcamera"), -1);
    // None of these numbers makes a camera current.
    for (int n : {-1, 7, 100, 3})
        Call("setcurrentcamera", {n});
    EXPECT_EQ(drevCamera_pCurrent, nullptr);
    Call("setcurrentcamera", {2});
    EXPECT_EQ(CallInt("getcurrentcamera"), 2);
    // Camera 6 has priority 5 and camera 2 has 0. Once 6 is current, asking for 2 leaves 6
    // current.
    cams[6].priority = 5;
    Call("setcurrentcamera", {6});
    EXPECT_EQ(CallInt("getcurrentcamera"), 6);
    Call("setcurrentcamera", {2});
    EXPECT_EQ(CallInt("getcurrentcamera"), 6) << "a camera of higher priority is current";

    // An unknown camera number, or focusing on the free thing 6, sets nothing.
    Call("setcamerafocus", {7, 3});
    Call("setcamerafocus", {1, 6}); // a free thing
    EXPECT_EQ(cams[1].primaryFocus, nullptr);
    // Focusing camera 0 on thing 3 replaces the primary focus and clears the secondary one set
    // here. The readers give a thing index, or -1 when there is none.
    cams[0].secondaryFocus = &things[0];
    Call("setcamerafocus", {0, 3});
    EXPECT_EQ(cams[0].primaryFocus, &things[3]);
    EXPECT_EQ(cams[0].secondaryFocus, nullptr) << "no secondary focus";
    EXPECT_EQ(CallInt("getprimaryfocus", {0}), 3);
    EXPECT_EQ(CallInt("getsecondaryfocus", {0}), -1);
    EXPECT_EQ(CallInt("getprimaryfocus", {7}), -1);
    EXPECT_EQ(CallInt("getprimaryfocus", {3}), -1);

    // Each call replaces the state flags. They are reset to 0 before the globals are restored.
    Call("setcamerastateflags", {0x4});
    Call("setcamerastateflags", {0x1});
    EXPECT_EQ(CallInt("getcamerastateflags"), 0x1) << "replaced, not OR-ed";
    Call("setcamerastateflags", {0});
    memcpy(drevCamera_aCameras, savedSlots, sizeof(savedSlots));
    drevCamera_pCurrent = savedCurrent;
}

TEST_F(CoreVerbTest, MaterialCelsAndSurfaceAnimationRates)
{
    rendMaterial mats[1]{};
    mats[0].numCels = 4;
    mats[0].curCel = 1;
    world.aMaterials = mats;
    world.numMaterials = 1;
    // setmaterialcel pushes -1 either way. It changes the cel only while it is below numCels, so 4
    // of 4 is refused.
    EXPECT_EQ(CallInt("getmaterialcel", {0}), 1);
    EXPECT_EQ(CallInt("setmaterialcel", {0, 3}), -1) << "always -1";
    EXPECT_EQ(mats[0].curCel, 3);
    EXPECT_EQ(CallInt("setmaterialcel", {0, 4}), -1);
    EXPECT_EQ(mats[0].curCel, 3);
    // The id carries the local player's number + 1 above bit 16 and the animation slot below.
    int32_t id = CallInt("materialanim", {0, 0.0f, 0x12341});
    ASSERT_NE(id, -1);
    EXPECT_EQ(id >> 16, drevPlayer_localNum + 1) << "the local player's number + 1 above the slot";
    drevAnimSlot* slot = AnimOf(id);
    // A rate of 0 means 15 frames per second: 1000 / 15 truncates to 66 ms. The flags keep 0x12341
    // & 0xffff = 0x2341.
    EXPECT_EQ(slot->periodMs, 66u) << "a rate of 0 animates at 15 frames per second";
    EXPECT_EQ(slot->flags & 0xffff, 0x2341u) << "the low 16 bits of the flags";
    // Material 3 is outside the single material, so no animation is made.
    EXPECT_EQ(CallInt("materialanim", {3, 8.0f, 0}), -1);
    Call("stopanim", {id});
    EXPECT_EQ(slot->flags, 0u) << "stopped";
}

// ---- weapons and multiplayer

struct FireCall {
    // One call recorded by the fire override, with drevNetMsg_outputMask as it was during the
    // call.
    int firer, submode;
    rendVector3 offset, error;
    float scale, aimAngle, aimDistance;
    uint32_t flags;
    bool hasData;
    int32_t data;
    uint32_t outputMask;
};
// Global, like the other recorders, for the captureless override.
std::vector<FireCall> gFires;

TEST_F(CoreVerbTest, ProjectileVerbsPopTheirTenArgumentsInOrder)
{
    gFires.clear();
    // Static so the captureless lambda can return the projectile it points to.
    static drevThingRec* projectile;
    projectile = Thing(6, DREVTHING_WEAPON);
    Override(drevWeapon_calls.fireProjectile,
             +[](drevThingRec* firer, drevThingRec*, drevSoundRec*, int submode, const rendVector3* offset,
                 const rendVector3* error, float scale, uint32_t flags, float aimAngle, float aimDistance,
                 void* userData) -> drevThingRec* {
                 // The data verb passes its integer through userData; the other verbs pass null.
                 const int32_t* data = (const int32_t*)userData;
                 gFires.push_back({(int)firer->index, submode, *offset, *error, scale, aimAngle, aimDistance, flags,
                                   data != nullptr, data ? *data : 0, drevNetMsg_outputMask});
                 return projectile;
             });
    Thing(1, DREVTHING_PLAYER);
    // Each verb returns the index of the projectile, here 6.
    EXPECT_EQ(CallInt("fireprojectile", {1, -1, -1, 8, Vec(1, 2, 3), Vec(4, 5, 6), 0.5f, 0x20, 10.0f, 2.0f}), 6);
    // The error argument 7 is not a vector. The 42 at the end reaches the override through
    // userData.
    EXPECT_EQ(CallInt("fireprojectiledata", {1, -1, -1, 9, Vec(0, 0, 1), 7, 1.0f, 0x1, 0.0f, 0.0f, 42}), 6);
    // During a local firing the output mask reads 0. Afterward it is back to the 0x5 set here.
    drevNetMsg_outputMask = 0x5;
    EXPECT_EQ(CallInt("fireprojectilelocal", {1, -1, -1, 1, 0, 0, 1.0f, 0, 0.0f, 0.0f}), 6);
    EXPECT_EQ(drevNetMsg_outputMask, 0x5u) << "restored after the call";
    // Thing 5 was never made, so the verb returns -1 and nothing is recorded.
    EXPECT_EQ(CallInt("fireprojectile", {5, -1, -1, 1, 0, 0, 1.0f, 0, 0.0f, 0.0f}), -1) << "free thing";
    ASSERT_EQ(gFires.size(), 3u);
    const FireCall& a = gFires[0];
    EXPECT_EQ(a.firer, 1);
    EXPECT_EQ(a.submode, 8);
    EXPECT_TRUE(VecEq(a.offset, 1, 2, 3));
    EXPECT_TRUE(VecEq(a.error, 4, 5, 6));
    EXPECT_EQ(a.scale, 0.5f);
    EXPECT_EQ(a.flags, 0x20u);
    EXPECT_EQ(a.aimAngle, 10.0f);
    EXPECT_EQ(a.aimDistance, 2.0f);
    EXPECT_FALSE(a.hasData);
    EXPECT_TRUE(gFires[1].hasData);
    EXPECT_EQ(gFires[1].data, 42);
    EXPECT_TRUE(VecEq(gFires[1].error, 0, 0, 0)) << "a non-vector error is the zero vector";
    EXPECT_EQ(gFires[1].submode, 9);
    EXPECT_EQ(gFires[2].outputMask, 0u) << "nothing of a local firing is sent";
}

std::vector<std::pair<int, int>> gSelects;

TEST_F(CoreVerbTest, WeaponSelectionConvertsWeaponNumbersToBins)
{
    gSelects.clear();
    // Weapons 0 to 3 map to bins 0, 10, 20 and 30. Bins map back by dividing by 10.
    Override(drevInventory_calls.weaponToBin, +[](int w) { return w >= 0 && w <= 3 ? 10 * w : -1; });
    Override(drevInventory_calls.binToWeapon, +[](int b) { return b >= 0 ? b / 10 : -1; });
    // Each selection records the bin and the flag the verb passed.
    Override(drevWeapon_calls.select, +[](drevThingRec*, int bin, int flag) {
        gSelects.push_back({bin, flag});
        return 1;
    });
    // Only thing 1 has a player slot.
    Override(drevCogThing_calls.getPlayerSlot, +[](const drevThingRec* t) { return t->index == 1 ? 0 : -1; });
    Thing(1, DREVTHING_PLAYER);
    Thing(2, DREVTHING_PLAYER); // no record
    Call("selectweapon", {1, 0});
    Call("selectweapon", {1, 7});  // no such weapon
    Call("selectweapon", {1, 55}); // a bin
    Call("selectweapon", {2, 1});
    Call("assignweapon", {1, 0}); // bin 0: nothing
    Call("assignweapon", {1, 2});
    // Three calls reach select: weapon 0 as bin 0 with flag 0, the raw 55 with flag 0, and
    // assignweapon's weapon 2 as bin 20 with flag 1. Weapon 7, thing 2 and bin 0 are dropped.
    EXPECT_EQ(gSelects, (std::vector<std::pair<int, int>>{{0, 0}, {55, 0}, {20, 1}}));

    // getweaponbin converts a weapon to its bin, and -3 has none.
    EXPECT_EQ(CallInt("getweaponbin", {2}), 20);
    EXPECT_EQ(CallInt("getweaponbin", {-3}), -1);
    EXPECT_EQ(CallInt("getweaponpriority", {1, 2, 3}), -1) << "mode 3: int -1";
    EXPECT_EQ(CallFlex("getweaponpriority", {4, 2, 0}), -1.0f) << "not a player: flex -1";
    Override(drevWeapon_calls.getPriority, +[](drevThingRec*, int bin, float mode) { return (float)bin + mode; });
    // Weapon 2 becomes bin 20, and the override adds mode 1, giving 21.
    EXPECT_EQ(CallFlex("getweaponpriority", {2, 2, 1}), 21.0f);
    EXPECT_EQ(CallFlex("getweaponpriority", {1, 250, 1}), -1.0f) << "bin past 199";
    Override(drevWeapon_calls.autoSelect, +[](drevThingRec*, float) { return 30; });
    // The selected bin 30 goes back to weapon 3. Thing 2, which has no slot, gets -1, and the call
    // with 3 also gets -1.
    EXPECT_EQ(CallInt("autoselectweapon", {1, 2}), 3);
    EXPECT_EQ(CallInt("autoselectweapon", {1, 3}), -1);
    EXPECT_EQ(CallInt("autoselectweapon", {2, 0}), -1);

    // Static so both captureless overrides share one current bin.
    static int curBin;
    curBin = -5;
    Override(drevInventory_calls.setCurWeapon, +[](drevThingRec*, int bin) { curBin = bin; });
    Override(drevInventory_calls.getCurWeapon, +[](drevThingRec*) { return curBin; });
    Call("setcurweapon", {1, -1}); // negative: unsigned compare keeps it
    EXPECT_EQ(curBin, -1);
    // Weapon 3 is stored as bin 30, and reading converts it back to 3.
    Call("setcurweapon", {1, 3});
    EXPECT_EQ(curBin, 30);
    EXPECT_EQ(CallInt("getcurweapon", {1}), 3);
    EXPECT_EQ(CallInt("getcurweapon", {2}), -1);
}

TEST_F(CoreVerbTest, WaitsOnlyForTheLocalPlayer)
{
    static std::vector<float> waits;
    waits.clear();
    // Each override records its value with its own offset: mount waits +100 and rate changes +200.
    Override(drevWeapon_calls.setFireWait, +[](drevThingRec*, float d) { waits.push_back(d); });
    Override(drevWeapon_calls.setMountWait, +[](drevThingRec*, float d) { waits.push_back(100 + d); });
    Override(drevWeapon_calls.setFireRate, +[](drevThingRec*, float d) { waits.push_back(200 + d); });
    drevPlayer_pLocalThing = Thing(1, DREVTHING_PLAYER);
    Thing(2, DREVTHING_PLAYER);
    // Only the local player, thing 1, counts. Thing 2 is dropped, as are a fire wait of -1.5 and a
    // rate of 0. Fire wait -1, mount wait 0.5 and rate 0.25 are recorded.
    Call("setfirewait", {2, 1.0f});
    Call("setfirewait", {1, -1.5f});
    Call("setfirewait", {1, -1.0f});
    Call("setmountwait", {1, 0.5f});
    Call("changefirerate", {1, 0.0f});
    Call("changefirerate", {1, 0.25f});
    EXPECT_EQ(waits, (std::vector<float>{-1.0f, 100.5f, 200.25f}));
    EXPECT_EQ(CallFlex("deactivateweapon", {1, 2}), -1.0f);
}

TEST_F(CoreVerbTest, MultiplayerSettings)
{
    drevMulti_modeFlags = 0x10;
    // Set ORs into 0x10, giving 0x13. Clearing 0x12 leaves 0x1.
    Call("setmultimodeflags", {0x3});
    EXPECT_EQ(CallInt("getmultimodeflags"), 0x13);
    Call("clearmultimodeflags", {0x12});
    EXPECT_EQ(drevMulti_modeFlags, 0x1u);
    EXPECT_EQ(CallInt("ismulti"), 0);
    // ismulti needs the session word set to multiplayer, and isserver follows stdNet_bIsHost.
    drevGameState[DREVGAME_SESSION] = DREVGAME_MULTIPLAYER;
    stdNet_bIsHost = 1;
    EXPECT_EQ(CallInt("ismulti"), 1);
    EXPECT_EQ(CallInt("isserver"), 1);
    // Teams 0, 5 and -1 read as -999999. Setting team 0 is dropped, and team 4 keeps 12.
    for (int team : {0, 5, -1})
        EXPECT_EQ(CallInt("getteamscore", {team}), -999999) << team;
    Call("setteamscore", {4, 12});
    Call("setteamscore", {0, 99});
    EXPECT_EQ(CallInt("getteamscore", {4}), 12);
    EXPECT_EQ(drevMulti_aTeamScores[0], 0);
    // The time limit is in minutes: 1.5 * 60000 = 90000 ms. A negative limit is dropped, but a
    // negative score limit is kept.
    Call("settimelimit", {1.5f});
    EXPECT_EQ(drevMulti_timeLimitMs, 90000u);
    EXPECT_EQ(CallFlex("gettimelimit"), 1.5f);
    Call("settimelimit", {-1.0f});
    EXPECT_EQ(drevMulti_timeLimitMs, 90000u);
    Call("setscorelimit", {-4});
    EXPECT_EQ(CallInt("getscorelimit"), -4);
    // These multiplayer globals are reset so later tests start from zero.
    drevMulti_modeFlags = 0;
    drevMulti_timeLimitMs = 0;
    drevMulti_scoreLimit = 0;
    memset(drevMulti_aTeamScores, 0, sizeof(drevMulti_aTeamScores));
}

} // namespace
