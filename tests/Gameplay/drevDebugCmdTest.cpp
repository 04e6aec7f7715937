// The engine's console commands through their handlers: registration by
// developer mode, the flag toggles' arguments, the session commands on a
// host and a client, jump, warp, activate, the cog commands and memdump.
#include "Cog/drevCog.h"
#include "Engine/drevRender.h"
#include "Render/rendMaterial.h"
#include "Win95/stdDisplay.h"
#include "Gameplay/drevConsole.h"
#include "Gameplay/drevDebugCmd.h"
#include "Gameplay/drevInventory.h"
#include "Gameplay/drevPlayer.h"
#include "Gameplay/drevPlayerAction.h"
#include "General/stdMemory.h"
#include "General/stdUtil.h"
#include "Net/drevMulti.h"
#include "World/drevThing.h"
#include "World/worldTestUtil.h"

#include <cmath>
#include <cstdarg>
#include <string>
#include <vector>

namespace {

// Recorders filled by the hooks installed in SetUp; SetUp clears each of them before every test.
std::vector<std::string> gPrinted;
std::vector<std::u16string> gPrintedWide;
std::vector<std::string> gRegistered;
std::vector<int> gKicked, gPinged, gWarpedTo;
std::vector<std::u16string> gChats;
std::vector<int> gBinCogAsked;
int gCogMessages;

// One fake player slot. Of the three slots set in SetUp, only 'gone' has flags 0, and kick treats
// it as not in use.
struct SlotPlayer {
    std::u16string name;
    uint32_t flags;
    int netId;
};
std::vector<SlotPlayer> gSlots;

// Calls console command handlers directly, with printing, slots, multiplayer sends, warps,
// inventory and cog messages all routed to recorders. It starts each test in single player, with
// debug off, not hosting and a 200 ms tick rate.
struct DebugCmdTest : EngineFixture, SlotSpies {
    drevWorldRec* world = nullptr;
    drevConsoleCmd cmd{};

    void SetUp() override
    {
        EngineFixture::SetUp();
        gPrinted.clear();
        gPrintedWide.clear();
        gRegistered.clear();
        gKicked.clear();
        gPinged.clear();
        gWarpedTo.clear();
        gChats.clear();
        gBinCogAsked.clear();
        gCogMessages = 0;
        gSlots = {{u"Host", 0x1, 0x10}, {u"BoB", 0x1, 0x20}, {u"gone", 0x0, 0x30}};
        // The unary '+' turns each lambda without captures into a plain function pointer that fits
        // the hook's type.
        Spy(&drevConsole_calls.print, +[](const char* text) { gPrinted.push_back(text); });
        Spy(&drevConsole_calls.printWide, +[](const char16_t* text) { gPrintedWide.push_back(text); });
        // Registration always succeeds and records each name in order, so the test can compare the
        // exact registered sequence.
        Spy(&drevConsole_calls.registerCommand, +[](drevConsoleCmdFn, const char* name, int) {
            gRegistered.push_back(name);
            return 1;
        });
        Spy(&drevPlayer_calls.getSlotInfo, +[](int i, const char16_t** name, uint32_t* flags, int* netId) {
            if (i < 0 || i >= (int)gSlots.size())
                return 0;
            *name = gSlots[(size_t)i].name.c_str();
            *flags = gSlots[(size_t)i].flags;
            *netId = gSlots[(size_t)i].netId;
            return 1;
        });
        Spy(&drevPlayer_calls.findByName, +[](const char16_t* name) {
            for (size_t i = 0; i < gSlots.size(); i++)
                if (gSlots[i].name == name)
                    return (int)i;
            return -1;
        });
        Spy(&drevMulti_calls.sendKick, +[](int netId) { gKicked.push_back(netId); });
        Spy(&drevMulti_calls.sendPing, +[](int player) { gPinged.push_back(player); });
        Spy(&drevMulti_calls.sendChat, +[](const char16_t* text, int, int) { gChats.push_back(text); });
        Spy(&drevPlayerAction_calls.warpToStart, +[](drevThingRec*, int start) { gWarpedTo.push_back(start); });
        // Every bin yields the same static cog, so activate has something to message; the bin
        // numbers show which requests reached the inventory.
        Spy(&drevInventory_calls.getBinCog, +[](drevThingRec*, int bin) -> drevCogRec* {
            gBinCogAsked.push_back(bin);
            static drevCogRec cog;
            return &cog;
        });
        Spy(&drevInventory_calls.isAvailable, +[](drevThingRec*, int) { return 1; });
        Spy(&drevCog_calls.sendMessage, +[](drevCogRec*, int, int, int, int, int, int) { gCogMessages++; });
        drevPlayer_numPlayers = (int)gSlots.size();
        drevGameState[DREVGAME_SESSION] = 0;
        drevGameState[DREVGAME_DEBUG] = 0;
        drevMulti_bHost = 0;
        // 200 lies inside the tick command's 100 to 300 range, so refused cases can be seen to
        // leave it at 200.
        drevMulti_tickRateMs = 200;
    }
    void TearDown() override
    {
        // Hooks are restored first, then the globals the tests set, and the engine fixture is torn
        // down last.
        RestoreSpies();
        drevPlayer_numPlayers = 0;
        drevPlayer_pLocalThing = nullptr;
        drevGameState[DREVGAME_SESSION] = 0;
        drevGameState[DREVGAME_DEBUG] = 0;
        drevMulti_bHost = 0;
        drevRender_flags = 0;
        EngineFixture::TearDown();
    }

    // Runs a command of the table with the rest of a typed line (null: none).
    int Run(const char* name, const char* rest)
    {
        // Compares names exactly and fills the fixture's cmd with the entry's name, handler and
        // argument. The handler receives a writable copy of the rest of the line, or null; an
        // unknown name fails the test and returns -1.
        for (const drevDebugCmdEntry& e : drevDebugCmd_aTable) {
            if (std::string(e.name) != name)
                continue;
            snprintf(cmd.name, sizeof cmd.name, "%s", e.name);
            cmd.handler = e.handler;
            cmd.argument = e.argument;
            std::string line = rest ? rest : "";
            return e.handler(&cmd, rest ? line.data() : nullptr);
        }
        ADD_FAILURE() << "no command " << name;
        return -1;
    }
    // Loads a two-sector chain level and allocates 8 things. It places a player of move size 0.2
    // at (1,1,1) in sector 0 with identity orientation, as the view thing, the control thing and
    // the local player.
    drevThingRec* OpenWithPlayer()
    {
        world = Load(genLevel_Chain(2));
        EXPECT_NE(world, nullptr);
        EXPECT_EQ(drevThing_AllocWorldThings(8), 1);
        drevThingRec* thing = drevThing_AllocIndex(DREVTHING_PLAYER);
        thing->moveSize = 0.2f;
        thing->position = {1, 1, 1};
        thing->orient = rendMatrix_identity34;
        drevThing_LinkToSector(thing, &world->aSectors[0], 1, 1);
        world->viewThing = world->controlThing = thing;
        drevPlayer_pLocalThing = thing;
        return thing;
    }
};

// Without developer mode only the eight always-available commands register; with
// DREVDEBUG_DEVELOPER the twenty-two others follow in the listed order.
TEST_F(DebugCmdTest, RegistersEightAlwaysAndTwentyTwoInDeveloperMode)
{
    drevDebugCmd_Register();
    const std::vector<std::string> always = {"players", "coords", "trackshots", "ping",
                                             "kick",    "boot",   "tick",       "session"};
    EXPECT_EQ(gRegistered, always);

    gRegistered.clear();
    drevGameState[DREVGAME_DEBUG] = DREVDEBUG_DEVELOPER;
    drevDebugCmd_Register();
    std::vector<std::string> all = always;
    for (const char* name : {"help", "disableai", "notarget", "outline", "disablepuppet", "cogtrace", "coglist",
                             "cogstatus", "noaishots", "aistatus", "ailist", "fly", "mem", "dynamicmem", "memdump",
                             "invul", "cogpause", "matlist", "warp", "activate", "slowmo", "jump"})
        all.push_back(name);
    EXPECT_EQ(gRegistered, all);
}

TEST_F(DebugCmdTest, ToggleArguments)
{
    struct Case {
        const char* rest;
        uint32_t before, after;
        const char16_t* shown;
    };
    // 'on' or '1' sets the bit and 'off' or '0' clears it; any other word, or none, leaves it as
    // it was. Each case prints the resulting state exactly once.
    const Case cases[] = {
        {"on", 0, DREVDEBUG_TRACK_SHOTS, u"trackshots_IS_ON"}, {"1", 0, DREVDEBUG_TRACK_SHOTS, u"trackshots_IS_ON"},
        {"off", DREVDEBUG_TRACK_SHOTS, 0, u"trackshots_IS_OFF"}, {"0", DREVDEBUG_TRACK_SHOTS, 0, u"trackshots_IS_OFF"},
        {"yes", 0, 0, u"trackshots_IS_OFF"},                     {"yes", DREVDEBUG_TRACK_SHOTS, DREVDEBUG_TRACK_SHOTS, u"trackshots_IS_ON"},
        {nullptr, DREVDEBUG_TRACK_SHOTS, DREVDEBUG_TRACK_SHOTS, u"trackshots_IS_ON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rest ? c.rest : "(none)");
        drevGameState[DREVGAME_DEBUG] = c.before;
        gPrintedWide.clear();
        EXPECT_EQ(Run("trackshots", c.rest), 1);
        EXPECT_EQ(drevGameState[DREVGAME_DEBUG], c.after);
        ASSERT_EQ(gPrintedWide.size(), 1u);
        EXPECT_EQ(gPrintedWide[0], c.shown);
    }
    // The other words: the renderer's outline bit and the player's invulnerability.
    EXPECT_EQ(Run("outline", "on"), 1);
    // outline with 'on' sets bit 0x1 of drevRender_flags, which TearDown sets back to 0.
    EXPECT_EQ(drevRender_flags, 0x1u);
    // invul needs a local player thing and returns 0 when there is none.
    EXPECT_EQ(Run("invul", "on"), 0); // no player thing
    drevThingRec* thing = OpenWithPlayer();
    EXPECT_EQ(Run("invul", "on"), 1);
    EXPECT_EQ(thing->actor.typeFlags & 0x8, 0x8u);
    EXPECT_EQ(Run("slowmo", "1"), 1);
    EXPECT_EQ(drevGameState[DREVGAME_DEBUG] & DREVDEBUG_SLOW_MOTION, DREVDEBUG_SLOW_MOTION);
}

TEST_F(DebugCmdTest, PlayersCoordsAndFly)
{
    EXPECT_EQ(Run("players", nullptr), 1);
    // The slot count comes first, then one line per slot, with flags and net id in hex: 0x10
    // prints as 10.
    const std::vector<std::string> players = {"Maxplayers = 3", "Player 0:  Name: Host  Flags: 1  ID: 10",
                                              "Player 1:  Name: BoB  Flags: 1  ID: 20",
                                              "Player 2:  Name: gone  Flags: 0  ID: 30"};
    EXPECT_EQ(gPrinted, players);
    Run("coords", nullptr);
    EXPECT_EQ(gPrinted.back(), "No world.");
    Run("fly", nullptr);
    EXPECT_EQ(gPrinted.back(), "No world.");
    drevThingRec* thing = OpenWithPlayer();
    Run("coords", nullptr);
    // Position to two decimals, pitch, yaw and roll of 0 for the identity orientation, then the
    // sector's index.
    EXPECT_EQ(gPrinted.back(), "Pos: (1.00, 1.00, 1.00) PYR: (0.00, 0.00, 0.00) Sector: 0.");
    Run("fly", nullptr);
    // fly works only on a thing that moves by physics.
    EXPECT_EQ(gPrinted.back(), "Not physics thing.");
    thing->moveType = DREVTHING_MOVE_PHYSICS;
    thing->physics.physflags = 0x1;
    Run("fly", nullptr);
    // The first fly turns physflags 0x1 into 0x2000 and the second brings back 0x1, each with a
    // wide-text notice.
    EXPECT_EQ(thing->physics.physflags, 0x2000u);
    EXPECT_EQ(gPrintedWide.back(), u"FLYING_ON");
    Run("fly", nullptr);
    EXPECT_EQ(thing->physics.physflags, 0x1u);
    EXPECT_EQ(gPrintedWide.back(), u"FLYING_OFF");
}

TEST_F(DebugCmdTest, TickRange)
{
    // tick is refused outside a multiplayer session.
    EXPECT_EQ(Run("tick", "150"), 0); // single player
    drevGameState[DREVGAME_SESSION] = DREVGAME_MULTIPLAYER;
    struct Case {
        const char* rest;
        int result;
        uint32_t rate;
        const char* shown;
    };
    // Rates from 100 to 300 ms inclusive are taken silently, while 99 and 301 are refused. No
    // argument, or one that is not a number, prints the current rate.
    const Case cases[] = {
        {"99", 0, 200, "New tick is out of range"}, {"301", 0, 200, "New tick is out of range"},
        {"100", 1, 100, nullptr},                   {"300", 1, 300, nullptr},
        {nullptr, 1, 300, "Current tick rate is 300 msec"}, {"abc", 1, 300, "Current tick rate is 300 msec"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rest ? c.rest : "(none)");
        gPrinted.clear();
        EXPECT_EQ(Run("tick", c.rest), c.result);
        EXPECT_EQ(drevMulti_tickRateMs, c.rate);
        if (c.shown) {
            ASSERT_EQ(gPrinted.size(), 1u);
            EXPECT_EQ(gPrinted[0], c.shown);
        } else {
            EXPECT_TRUE(gPrinted.empty());
        }
    }
}

TEST_F(DebugCmdTest, KickOnlyFromTheHostWithAName)
{
    drevGameState[DREVGAME_SESSION] = DREVGAME_MULTIPLAYER;
    // A client cannot kick, and the host needs a name to kick; boot acts like kick.
    EXPECT_EQ(Run("kick", "bob"), 0); // a client
    drevMulti_bHost = 1;
    EXPECT_EQ(Run("kick", nullptr), 0);
    EXPECT_TRUE(gKicked.empty());
    EXPECT_EQ(Run("boot", "bob"), 1);
    EXPECT_EQ(gKicked, std::vector<int>{0x20});
    ASSERT_EQ(gChats.size(), 1u);
    // A successful kick is announced both by chat and on the local console.
    EXPECT_EQ(gChats[0], u"BoB has been Kicked.");
    EXPECT_EQ(gPrinted.back(), "Kicked BoB");
    // A slot not in use is never kicked.
    gKicked.clear();
    // 'gone' has flags 0, so the command returns 1 but sends nothing.
    EXPECT_EQ(Run("kick", "gone"), 1);
    EXPECT_TRUE(gKicked.empty());
}

// Names with printf directives, typed or taken from a slot, appear literally in the output, so
// they are passed as data and not as formats.
TEST_F(DebugCmdTest, TypedNamesAreNeverFormats)
{
    drevGameState[DREVGAME_SESSION] = DREVGAME_MULTIPLAYER;
    EXPECT_EQ(Run("ping", "%n%s%x"), 1);
    EXPECT_TRUE(gPinged.empty());
    EXPECT_EQ(gPrinted.back(), "Player %n%s%x not found");
    gSlots[1].name = u"%n%s";
    drevMulti_bHost = 1;
    EXPECT_EQ(Run("kick", "%n%s"), 1);
    ASSERT_EQ(gChats.size(), 1u);
    EXPECT_EQ(gChats[0], u"%n%s has been Kicked.");
    // ping with no name pings slot 0.
    EXPECT_EQ(Run("ping", nullptr), 1);
    EXPECT_EQ(gPinged, std::vector<int>{0});
}

TEST_F(DebugCmdTest, JumpWarpAndActivate)
{
    drevThingRec* thing = OpenWithPlayer();
    struct JumpCase {
        const char* rest;
        std::vector<int> starts;
    };
    // jump takes a start number counted from 1: '1' warps to start 0 and '3' to start 2, while
    // '0', negatives, non-numbers and no argument warp nowhere.
    for (const JumpCase& c : {JumpCase{"1", {0}}, JumpCase{"0", {}}, JumpCase{"3", {2}}, JumpCase{"x", {}},
                              JumpCase{nullptr, {}}, JumpCase{"-4", {}}}) {
        gWarpedTo.clear();
        Run("jump", c.rest);
        EXPECT_EQ(gWarpedTo, c.starts) << (c.rest ? c.rest : "(none)");
    }

    gPrinted.clear();
    // Fewer than three coordinates are refused without a message, and the player stays where it
    // was.
    EXPECT_EQ(Run("warp", "3 1"), 0);
    EXPECT_TRUE(gPrinted.empty());
    EXPECT_EQ(thing->sector, &world->aSectors[0]);
    EXPECT_EQ(Run("warp", "3 1 1"), 1);
    EXPECT_EQ(thing->sector, &world->aSectors[1]);
    EXPECT_FLOAT_EQ(thing->position.x, 3.0f);
    // Commas also work as separators, and three more numbers give pitch, yaw and roll; a yaw of 90
    // turns the look vector onto the x axis.
    EXPECT_EQ(Run("warp", "1.5, 1, 1, 0, 90, 0"), 1);
    EXPECT_EQ(thing->sector, &world->aSectors[0]);
    EXPECT_NEAR(std::fabs(thing->orient.look.x), 1.0f, 1e-4f);
    // A point outside every sector is reported, and the player stays in its sector.
    EXPECT_EQ(Run("warp", "50 50 50"), 1);
    EXPECT_EQ(gPrinted.back(), "Position not in world");
    EXPECT_EQ(thing->sector, &world->aSectors[0]);
    EXPECT_EQ(Run("warp", nullptr), 1);
    EXPECT_EQ(gPrinted.back(), "Format: WARP x y z");

    // Bins below 0, above 199, too large to read or not numeric never reach the inventory or a
    // cog.
    for (const char* bin : {"-1", "200", "99999999999", "abc"})
        Run("activate", bin);
    EXPECT_TRUE(gBinCogAsked.empty());
    EXPECT_EQ(gCogMessages, 0);
    Run("activate", "199");
    EXPECT_EQ(gBinCogAsked, std::vector<int>{199});
    EXPECT_EQ(gCogMessages, 1);
}

TEST_F(DebugCmdTest, CogCommandsCheckTheirNumber)
{
    // Without a world both commands return 1, each with its own message.
    EXPECT_EQ(Run("cogtrace", "0"), 1);
    EXPECT_EQ(gPrinted.back(), "no world open.");
    EXPECT_EQ(Run("cogpause", "0"), 1);
    EXPECT_EQ(gPrinted.back(), "No world.");
    OpenWithPlayer();
    // Two zeroed cogs are put into the world so that ids 0 and 1 are valid and 2 and -1 are out of
    // range; the originals are restored at the end.
    drevCogRec cogs[2]{};
    drevCogRec* savedCogs = world->aCogs;
    const int savedCount = world->numCogs;
    world->aCogs = cogs;
    world->numCogs = 2;
    struct Case {
        const char* command;
        const char* rest;
        const char* shown;
    };
    // Repeating a command on the same cog toggles it: trace goes on and then off, and pause
    // disables and then enables.
    const Case cases[] = {
        {"cogtrace", nullptr, "syntax error."},     {"cogtrace", "2", "cog id out of range."},
        {"cogtrace", "-1", "cog id out of range."}, {"cogtrace", "1", "Cog trace enabled."},
        {"cogtrace", "1", "Cog trace disabled."},   {"cogpause", "2", "cog id out of range."},
        {"cogpause", "0", "Cog disabled."},         {"cogpause", "0", "Cog enabled."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.command, c.rest), 1);
        EXPECT_EQ(gPrinted.back(), c.shown) << c.command << " " << (c.rest ? c.rest : "(none)");
    }
    cogs[1].flags = DREVCOG_FLAG_TRACE | DREVCOG_FLAG_DISABLED;
    snprintf(cogs[1].name, sizeof cogs[1].name, "door");
    gPrinted.clear();
    Run("coglist", nullptr);
    ASSERT_EQ(gPrinted.size(), 3u);
    EXPECT_EQ(gPrinted[0], "World cogs = 2.");
    // Each cog line holds its index, its name padded to a fixed width, and one tag each for the
    // disabled and trace flags.
    EXPECT_EQ(gPrinted[2], "1: door                              (paused) (trace)  ");
    world->aCogs = savedCogs;
    world->numCogs = savedCount;
}

TEST_F(DebugCmdTest, MatlistFromTheSmallestBytesPerFace)
{
    OpenWithPlayer();
    // Three materials of known texture sizes on the level's surfaces.
    tVBuffer mips[3]{};
    rendTexture textures[3]{};
    rendMaterial materials[3]{};
    const char* names[3] = {"big", "small", "unused"};
    // Each material has one mip of this size; bytes per face is the mip size divided by the number
    // of faces that use the material.
    const int bytes[3] = {4096, 256, 64};
    for (int i = 0; i < 3; i++) {
        mips[i].format.sizeInBytes = bytes[i];
        textures[i].numMips = 1;
        textures[i].apMips[0] = &mips[i];
        materials[i].numTextures = 1;
        materials[i].aTextures = &textures[i];
        snprintf(materials[i].name, sizeof materials[i].name, "%s", names[i]);
    }
    rendMaterial* savedMaterials = world->aMaterials;
    const int savedCount = world->numMaterials;
    std::vector<rendMaterial*> savedFaces;
    for (int s = 0; s < world->numSurfaces; s++)
        savedFaces.push_back(world->aSurfaces[s].face.material);
    world->aMaterials = materials;
    world->numMaterials = 3;
    for (int s = 0; s < world->numSurfaces; s++)
        world->aSurfaces[s].face.material = s < 2 ? &materials[0] : s < 6 ? &materials[1] : nullptr;
    gPrinted.clear();
    EXPECT_EQ(Run("matlist", nullptr), 1);
    // small: 256 / 4 = 64 bytes per face; big: 4096 / 2 = 2048. The smaller ratio is listed first,
    // and 'unused', with no faces, is not listed.
    const std::vector<std::string> expected = {"small           : 4 faces, 256 bytes, 64 bytes/face.",
                                               "big             : 2 faces, 4096 bytes, 2048 bytes/face."};
    EXPECT_EQ(gPrinted, expected);
    // Surfaces and the material table are restored so the world is back as it was loaded.
    for (int s = 0; s < world->numSurfaces; s++)
        world->aSurfaces[s].face.material = savedFaces[(size_t)s];
    world->aMaterials = savedMaterials;
    world->numMaterials = savedCount;
}

// Text written to the fake memdump file.
std::string gDump;
// When nonzero, the fake file open fails.
int gOpenFails;

// Replaces the platform's file printf and appends each formatted piece to gDump. A piece over 511
// characters is cut, but the count returned is the full length that vsnprintf reports.
int DumpPrintf(stdFile_t, const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    gDump += line;
    return n;
}

TEST_F(DebugCmdTest, MemdumpWritesItsFile)
{
    // The platform hooks are copied here and restored at the end, since this test replaces open,
    // printf and close.
    stdPlatformHooks saved = *stdPlatform_pHS;
    // Open succeeds only for memdump.txt in mode w+; it returns handle 1 and starts a fresh dump.
    stdPlatform_pHS->fileOpen = [](const char* path, const char* mode) -> stdFile_t {
        if (gOpenFails || std::string(path) != "memdump.txt" || std::string(mode) != "w+")
            return 0;
        gDump.clear();
        return 1;
    };
    stdPlatform_pHS->filePrintf = DumpPrintf;
    stdPlatform_pHS->fileClose = [](stdFile_t) { return 0; };
    gOpenFails = 0;
    void* block = stdMemory_DebugAlloc(40, "drevMapTest.cpp", 12);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Run("memdump", nullptr), 1);
    stdMemory_DebugFree(block);
    char line[128];
    // The expected entry: the file name right-aligned in 25 columns, the line number in 3 and the
    // size in 8.
    snprintf(line, sizeof line, "%25s:  line %3d   %8d bytes   #", "drevMapTest.cpp", 12, 40);
    EXPECT_NE(gDump.find(line), std::string::npos) << gDump;
    EXPECT_EQ(gPrinted.back(), "Memory dump file 'memdump.txt' written.");
    // The dump starts with the total, reports the allocation count and ends its summary with a
    // blank line.
    EXPECT_EQ(gDump.rfind("Total Memory allocated: ", 0), 0u) << gDump;
    EXPECT_NE(gDump.find(" bytes   # Allocations: "), std::string::npos);
    EXPECT_NE(gDump.find(" bytes\n\n"), std::string::npos);
    gOpenFails = 1;
    gPrinted.clear();
    // When the file cannot be opened, memdump returns 0 and prints nothing.
    EXPECT_EQ(Run("memdump", nullptr), 0);
    EXPECT_TRUE(gPrinted.empty());
    *stdPlatform_pHS = saved;
}

} // namespace
