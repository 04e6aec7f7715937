/*
 * Tests the network side of cogs: drevNetCog_SendMessage and drevNetCog_SendCogState build records
 * that the fixture captures in gNet.sent, and Handle feeds captured or hand-built records back
 * through the receiving side. NetCogTest swaps three traced cogs into the world's cog array in
 * SetUp and restores the saved array in TearDown. Delivery is seen only indirectly: traced cogs
 * print lines through the console print hook, which the fixture collects into gTrace. CogMessage
 * writes the message layout that the send test compares against and the receive tests inject.
 */
#include "Net/drevNetCog.h"

#include "Cog/drevCog.h"
#include "Gameplay/drevConsole.h"
#include "World/drevThing.h"
#include "netTestUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Global because the spy installed in SetUp is a captureless lambda turned into a plain function
// pointer with unary plus, so it cannot reach the fixture.
std::vector<std::string> gTrace;

// Three traced cogs on the demo level: what a message runs shows as the
// cogs' trace lines on the console.
struct NetCogTest : NetWorldFixture {
    static constexpr int kCogs = 3;
    // Every cog is traced so that running a message prints a line, but only cogs[1] gets the
    // symbol table, so only its state records carry symbol bytes.
    drevCogRec cogs[kCogs] = {};
    // codeLength bounds the code position a received state may set: a record with position 40 is
    // refused below.
    drevCogScriptRec script{};
    drevCogSymbol symbols[6] = {};
    drevCogSymbolTable table{};
    char text[8] = "door";
    // Saved in SetUp and put back in TearDown so the world's own cogs survive each test.
    drevCogRec* savedCogs = nullptr;
    int savedNum = 0;

    void SetUp() override
    {
        NetWorldFixture::SetUp();
        script.codeLength = 40;
        table.symbols = symbols;
        table.count = 6;
        table.capacity = 6;
        table.isCopy = 1;
        for (int i = 0; i < kCogs; i++) {
            cogs[i].index = (uint32_t)i;
            cogs[i].flags = DREVCOG_FLAG_TRACE;
            cogs[i].script = &script;
            snprintf(cogs[i].name, sizeof cogs[i].name, "cog%d", i);
        }
        cogs[1].symbolTable = &table;
        savedCogs = world->aCogs;
        savedNum = world->numCogs;
        world->aCogs = cogs;
        world->numCogs = kCogs;
        gTrace.clear();
        // The unary plus turns the lambda into the function pointer the print hook holds, so every
        // console line lands in gTrace.
        Spy(&drevConsole_calls.print, +[](const char* line) { gTrace.push_back(line); });
    }
    void TearDown() override
    {
        world->aCogs = savedCogs;
        world->numCogs = savedNum;
        NetWorldFixture::TearDown();
    }
    // A live thing of the level that was created in the session (its id is not its index).
    drevThingRec* SessionThing()
    {
        // Takes the first live thing from index 1 and gives it network id 0x30007, so a record
        // naming 0x30007 differs from one naming the thing's index.
        for (int i = 1; i <= world->lastThing; i++)
            if (drevThing_GetByIndex(i)) {
                world->aThings[i].netId = 0x30007;
                return &world->aThings[i];
            }
        return nullptr;
    }
    int Delivered(const std::string& cogName) const
    {
        int n = 0;
        for (const std::string& line : gTrace)
            if (line.rfind("Cog " + cogName + ": MessageEx", 0) == 0)
                n++;
        return n;
    }
    void FillSymbols()
    {
        symbols[0].value.type = DREVCOG_VALUE_FLEX;
        symbols[0].value.flex = 2.5f;
        symbols[1].value.type = DREVCOG_VALUE_INT;
        symbols[1].value.intValue = -7;
        symbols[2].value.type = DREVCOG_VALUE_VECTOR;
        symbols[2].value.vector[0] = 1.0f;
        symbols[2].value.vector[1] = 2.0f;
        symbols[2].value.vector[2] = 3.0f;
        symbols[3].value.type = DREVCOG_VALUE_STRING;
        symbols[3].value.text = text;
        symbols[4].value.type = DREVCOG_VALUE_SYMBOL;
        symbols[4].value.symbolId = 300;
        symbols[5].value.type = DREVCOG_VALUE_INT;
        symbols[5].value.intValue = 99;
    }
};

// Byte layout: a four-byte lead word at 0-3, cog index at 4-5, sender type at 6, source type at 7,
// sender id at 8-11, source id at 12-15, message at 16-17 and four floats at 18-33, 34 bytes in
// all.
std::vector<uint8_t> CogMessage(int16_t cog, int senderType, uint32_t sender, int message)
{
    stdByteWriter w;
    w.S32(5);
    w.S16(cog);
    w.U8((uint8_t)senderType);
    w.U8(0);
    w.U32(sender);
    w.U32(0);
    w.U16((uint16_t)message);
    for (float p : {1.0f, 2.0f, 3.0f, 4.0f})
        w.F32(p);
    return w.bytes;
}

TEST_F(NetCogTest, ForwardedMessagesNameThingsByNetworkIdAndOnlyTouchedGoesUnqueued)
{
    drevThingRec* thing = SessionThing();
    ASSERT_NE(thing, nullptr);
    const struct {
        int message;
        bool queued;
    } cases[] = {{14, false}, {5, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        drevNetMsg_ClearQueues();
        gNet.sent.clear();
        drevNetCog_SendMessage(&cogs[1], c.message, DREVCOG_SENDER_THING, thing->index, DREVCOG_SENDER_SECTOR, 4, 5, 1.0f, 2.0f,
                               3.0f, 4.0f, 101);
        ASSERT_EQ(gNet.sent.size(), 1u);
        // The thing's index goes out as its network id 0x30007; bytes 7 and 12 are patched to the
        // sector source with id 4, which the bytes written for 0x30007 and 4 show is
        // little-endian.
        std::vector<uint8_t> golden = CogMessage(1, DREVCOG_SENDER_THING, 0x30007, c.message & 0xFF);
        golden[7] = DREVCOG_SENDER_SECTOR;
        golden[12] = 4;
        EXPECT_EQ(LastPayload(), golden);
        EXPECT_EQ(gNet.sent.back().target, 101);
        // Summing both queues checks only how many records were queued: message 14 leaves none,
        // message 5 leaves one.
        EXPECT_EQ(drevNetMsg_NumQueued(1) + drevNetMsg_NumQueued(0), c.queued ? 1 : 0);
    }
}

TEST_F(NetCogTest, AForwardedMessageRunsOnItsCogOnlyWhileTheThingSenderCanSpeak)
{
    drevThingRec* thing = SessionThing();
    ASSERT_NE(thing, nullptr);
    const std::string index = "senderIndex=" + std::to_string(thing->index) + ",";
    const struct {
        const char* name;
        uint32_t thingFlags;
        uint32_t sender;
        int delivered;
    } cases[] = {
        {"linked thing by network id", DREVTHING_HAS_SCRIPTS, 0x30007, 1},
        {"thing without cog link", 0, 0x30007, 0},
        {"unknown id names no thing", DREVTHING_HAS_SCRIPTS, 0x50001, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gTrace.clear();
        // Only the script bit changes, so the thing's other flags are kept between cases.
        thing->flags = (thing->flags & ~DREVTHING_HAS_SCRIPTS) | c.thingFlags;
        // Handle returns 1 even when no cog runs: the record is accepted and only delivery depends
        // on the sender.
        EXPECT_EQ(Handle(DREVNETMSG_COGMESSAGE, CogMessage(1, DREVCOG_SENDER_THING, c.sender, 9)), 1);
        EXPECT_EQ(Delivered("cog1"), c.delivered);
        EXPECT_EQ(Delivered("cog0") + Delivered("cog2"), 0);
        if (c.delivered) {
            // The trace shows the thing's local index, so the network id was turned back into an
            // index.
            EXPECT_NE(gTrace.front().find(index), std::string::npos) << gTrace.front();
        }
    }
    // A sector sender keeps its index as sent.
    gTrace.clear();
    EXPECT_EQ(Handle(DREVNETMSG_COGMESSAGE, CogMessage(0, DREVCOG_SENDER_SECTOR, 6, 9)), 1);
    ASSERT_EQ(Delivered("cog0"), 1);
    EXPECT_NE(gTrace.front().find("senderIndex=6,"), std::string::npos);
}

TEST_F(NetCogTest, CogIndexMinusOneReachesEveryCogAndShortRecordsAreRefused)
{
    // Cog index -1 sends the message to every cog, so each of the three prints exactly once.
    EXPECT_EQ(Handle(DREVNETMSG_COGMESSAGE, CogMessage(-1, DREVCOG_SENDER_SECTOR, 1, 9)), 1);
    for (int i = 0; i < kCogs; i++)
        EXPECT_EQ(Delivered("cog" + std::to_string(i)), 1) << i;
    gTrace.clear();
    EXPECT_EQ(Handle(DREVNETMSG_COGMESSAGE, Short(CogMessage(0, DREVCOG_SENDER_SECTOR, 1, 9))), 0);
    // Cog 7 is past the three cogs: the record is accepted but nothing runs, unlike the cut
    // record, which returns 0.
    EXPECT_EQ(Handle(DREVNETMSG_COGMESSAGE, CogMessage(7, DREVCOG_SENDER_SECTOR, 1, 9)), 1);
    EXPECT_TRUE(gTrace.empty());
}

// Saves the cog, scrambles it, and replays the record.
TEST_F(NetCogTest, CogStateRoundTripsWithAndWithoutRunStatePulseTimerAndSymbols)
{
    const struct {
        int cog;
        int32_t runState;
        uint32_t flags;
        // Worked example for the second case: 12 header + 28 run words + 8 pulse + 4 timer + 6
        // type bytes + 28 value bytes (flex 4, int 4, vector 12, symbol 4, int 4; the string
        // carries none) = 86.
        uint32_t length; // 12 + run words + pulse + timer + symbols
    } cases[] = {
        {1, DREVCOG_STOPPED, 0, 12 + 6 + 4 + 4 + 12 + 4 + 4},
        {1, DREVCOG_SLEEPING, DREVCOG_FLAG_PULSE | DREVCOG_FLAG_TIMER, 12 + 28 + 8 + 4 + 6 + 4 + 4 + 12 + 4 + 4},
        {0, DREVCOG_STOPPED, DREVCOG_FLAG_TIMER, 12 + 4},
        {0, DREVCOG_WAITING, 0, 12 + 28},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.cog << " " << c.runState << " " << c.flags);
        FillSymbols();
        drevCogRec& cog = cogs[c.cog];
        cog.runState = c.runState;
        cog.flags = c.flags;
        cog.waitArg = 1234;
        cog.codePos = 17;
        cog.linkId = 3;
        cog.senderIndex = 8;
        cog.senderType = DREVCOG_SENDER_THING;
        cog.sourceIndex = 9;
        cog.sourceType = DREVCOG_SENDER_SURFACE;
        cog.pulsePeriod = 500;
        cog.nextPulse = 2500;
        cog.timerTime = 7000;
        gNet.sent.clear();
        ASSERT_EQ(drevNetCog_SendCogState(&cog, -1, DREVNETMSG_OUT_NETWORK), 1);
        const std::vector<uint8_t> record = LastPayload();
        EXPECT_EQ(record.size(), c.length);

        // The cog is copied, then scrambled, so that each field the record restores can be told
        // apart from leftovers.
        const drevCogRec before = cog;
        cog.runState = DREVCOG_RUNNING;
        cog.flags = 0;
        cog.codePos = cog.waitArg = 0;
        cog.senderIndex = cog.sourceIndex = -1;
        cog.pulsePeriod = cog.nextPulse = cog.timerTime = 0;
        symbols[0].value.flex = 0;
        symbols[1].value.intValue = 0;
        symbols[2].value.vector[1] = 0;
        symbols[4].value.symbolId = 0;
        ASSERT_EQ(Handle(DREVNETMSG_COGSTATE, record), 1);
        EXPECT_EQ(cog.runState, before.runState);
        EXPECT_EQ(cog.flags, before.flags);
        // Only a nonzero run state carries the run words; a stopped record leaves the scrambled
        // code position at 0.
        if (c.runState) {
            EXPECT_EQ(cog.codePos, 17u);
            EXPECT_EQ(cog.waitArg, 1234u);
            EXPECT_EQ(cog.senderIndex, 8);
            EXPECT_EQ(cog.sourceType, DREVCOG_SENDER_SURFACE);
        } else {
            EXPECT_EQ(cog.codePos, 0u); // not carried
        }
        EXPECT_EQ(cog.nextPulse, (c.flags & DREVCOG_FLAG_PULSE) ? 2500u : 0u);
        EXPECT_EQ(cog.timerTime, (c.flags & DREVCOG_FLAG_TIMER) ? 7000u : 0u);
        // Only cogs[1] has a symbol table, so the symbol checks are skipped for cog 0.
        if (cog.symbolTable) {
            EXPECT_EQ(symbols[0].value.flex, 2.5f);
            EXPECT_EQ(symbols[1].value.intValue, -7);
            EXPECT_EQ(symbols[2].value.vector[1], 2.0f);
            EXPECT_EQ(symbols[3].value.text, text);
            EXPECT_EQ(symbols[4].value.symbolId, 300u);
        }
    }
}

// A record may not turn a value into a handler or text reference, nor
// overwrite one; a run state or code position the cog cannot have fails it.
TEST_F(NetCogTest, CogStatesThatWouldCorruptTheCogAreRefusedWhole)
{
    FillSymbols();
    drevCogRec& cog = cogs[1];
    cog.runState = DREVCOG_RUNNING;
    cog.codePos = 5;
    ASSERT_EQ(drevNetCog_SendCogState(&cog, -1, DREVNETMSG_OUT_NETWORK), 1);
    const std::vector<uint8_t> good = LastPayload();
    // With a running cog the symbol type bytes start after the 12-byte header and 28 run words, so
    // types + k is symbol k's type byte.
    const size_t types = 12 + 28;

    std::vector<uint8_t> retype = good;
    retype[types + 1] = DREVCOG_VALUE_STRING; // the int symbol claims to be text: its value is skipped
    retype[types + 3] = DREVCOG_VALUE_INT;    // the text symbol claims to be an int
    // The int's four value bytes are gone and the text's four arrive, so the lengths still agree.
    ASSERT_EQ(Handle(DREVNETMSG_COGSTATE, retype), 1);
    EXPECT_EQ(symbols[1].value.type, DREVCOG_VALUE_INT);
    EXPECT_EQ(symbols[3].value.type, DREVCOG_VALUE_STRING);
    EXPECT_EQ(symbols[3].value.text, text);

    std::vector<uint8_t> verb = good;
    verb[types + 5] = DREVCOG_VALUE_VERB;
    // A verb type is refused for that symbol too: symbol 5 stays an int holding 99 while the
    // record itself is accepted.
    ASSERT_EQ(Handle(DREVNETMSG_COGSTATE, verb), 1);
    EXPECT_EQ(symbols[5].value.type, DREVCOG_VALUE_INT);
    EXPECT_EQ(symbols[5].value.intValue, 99);

    // Copies the good record and writes v little-endian over the four bytes at offset at.
    const auto withWord = [&](size_t at, uint32_t v) {
        std::vector<uint8_t> b = good;
        for (int i = 0; i < 4; i++)
            b[at + i] = (uint8_t)(v >> (8 * i));
        return b;
    };
    const struct {
        const char* name;
        std::vector<uint8_t> record;
    } bad[] = {
        {"run state 5", withWord(4, 5)},
        {"run state -1", withWord(4, 0xFFFFFFFF)},
        {"code position at the end", withWord(16, 40)},
        {"no such cog", withWord(0, 9)},
        {"cut in the symbols", Short(good)},
        {"cut in the run words", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        // Distinct values are set before each bad record, so any part applied before the refusal
        // would show in the three checks after it.
        cog.runState = DREVCOG_SLEEPING;
        cog.codePos = 3;
        symbols[0].value.flex = -1.0f;
        EXPECT_EQ(Handle(DREVNETMSG_COGSTATE, c.record), 0);
        EXPECT_EQ(cog.runState, DREVCOG_SLEEPING);
        EXPECT_EQ(cog.codePos, 3u);
        EXPECT_EQ(symbols[0].value.flex, -1.0f);
    }
}

} // namespace
