// What the message tests share: a scripted network of machines behind the
// transport glue (each datagram can be dropped, duplicated or held back,
// and strangers can send), the player table the layer reads, and the
// message layer started and stopped around each test.
#pragma once
#include "Engine/drevMain.h"
#include "Gameplay/drevPlayer.h"
#include "Net/drevMulti.h"
#include "Net/drevNetMsg.h"
#include "World/worldTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <vector>

struct SentDatagram {
    int target;
    uint16_t id;
    uint16_t sequence;
    std::vector<uint8_t> payload;
    uint32_t atMs;
};

struct IncomingDatagram {
    int sender;
    std::vector<uint8_t> body; // the wire body: id, sequence, payload
};

// The machines of the session as the local one sees them.
struct FakeNet {
    int netIds[DREVPLAYER_MAX] = {};
    int inUse[DREVPLAYER_MAX] = {};
    std::vector<SentDatagram> sent;
    std::deque<IncomingDatagram> inbox;
    int hostNetId = 0;
    int refuseTo = -2; // sends to this id fail
    std::vector<int> kicked;
};
inline FakeNet gNet;

inline std::vector<uint8_t> Body(uint16_t id, uint16_t sequence, const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> b = {(uint8_t)id, (uint8_t)(id >> 8), (uint8_t)sequence, (uint8_t)(sequence >> 8)};
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

struct NetFixture : SlotSpies {
    uint32_t savedMask = 0;
    int savedPlayers = 0, savedLocal = 0, savedHost = 0;
    void StartNet()
    {
        gNet = FakeNet{};
        savedMask = drevNetMsg_outputMask;
        savedPlayers = drevPlayer_numPlayers;
        savedLocal = drevPlayer_localNum;
        savedHost = drevMulti_bHost;
        drevNetMsg_Shutdown();
        ASSERT_EQ(drevNetMsg_Startup(), 1);
        drevNetMsg_ClearQueues();
        Spy(&drevNetMsg_calls.playerNetId, +[](int n) { return gNet.netIds[n]; });
        Spy(&drevNetMsg_calls.playerInUse, +[](int n) { return gNet.inUse[n]; });
        Spy(&drevNetMsg_calls.hostNetId, +[] { return gNet.hostNetId; });
        Spy(&drevMulti_calls.sendKick, +[](int id) { gNet.kicked.push_back(id); });
        Spy(&drevMulti_calls.sendRaw, +[](drevNetMsgRec* msg, int target) {
            gNet.sent.push_back({target, msg->id, msg->sequence,
                                 std::vector<uint8_t>(msg->payload, msg->payload + msg->length), drevClock.totalMs});
            return target == gNet.refuseTo ? 0 : 1;
        });
        Spy(&drevMulti_calls.receiveRaw, +[](drevNetMsgRec* msg) {
            while (!gNet.inbox.empty()) {
                IncomingDatagram d = gNet.inbox.front();
                gNet.inbox.pop_front();
                if (drevMulti_AcceptRaw(msg, (uint32_t)d.sender, d.body.data(), (int)d.body.size()))
                    return 1;
            }
            return 0;
        });
        drevNetMsg_bSessionOpen = 1;
        drevNetMsg_outputMask = DREVNETMSG_OUT_NETWORK;
        drevMulti_bHost = 0;
    }
    void StopNet()
    {
        RestoreSpies();
        drevNetMsg_ClearQueues();
        drevNetMsg_bSessionOpen = 0;
        drevNetMsg_outputMask = savedMask;
        drevPlayer_numPlayers = savedPlayers;
        drevPlayer_localNum = savedLocal;
        drevMulti_bHost = savedHost;
        drevGameState[DREVGAME_SESSION] = 0;
        drevNetMsg_Shutdown();
    }
    // Players 0..n-1 with network ids 100 + n; this machine is player `local`.
    void Players(int n, int local = 0)
    {
        drevPlayer_numPlayers = n;
        drevPlayer_localNum = local;
        for (int i = 0; i < n; i++) {
            gNet.netIds[i] = 100 + i;
            gNet.inUse[i] = 1;
        }
    }
    void Deliver(int sender, uint16_t id, uint16_t sequence, const std::vector<uint8_t>& payload = {})
    {
        gNet.inbox.push_back({sender, Body(id, sequence, payload)});
    }
    std::vector<SentDatagram> SentWithId(uint16_t id) const
    {
        std::vector<SentDatagram> out;
        for (const SentDatagram& d : gNet.sent)
            if (d.id == id)
                out.push_back(d);
        return out;
    }
};

#include "Engine/drevMusic.h"
#include "General/stdByteIO.h"
#include "Platform/platCd.h"
#include "Render/rendVector.h"
#include "genWav.h"

// A player-info record (message 33): the slot, its network id and the name.
inline std::vector<uint8_t> netTest_PlayerInfo(uint32_t slot, int32_t netId, const char16_t* name)
{
    stdByteWriter w;
    w.U32(slot);
    w.S32(netId);
    const std::u16string n(name);
    for (size_t i = 0; i < 16; i++)
        w.U16(i < n.size() ? (uint16_t)n[i] : 0);
    return w.bytes;
}

// Cedr's join request (message 34) for a level and its checksum.
inline std::vector<uint8_t> netTest_JoinRequest(const char* level, uint32_t checksum)
{
    stdByteWriter w;
    w.FixedString(level, 32);
    for (int i = 0; i < 16; i++)
        w.U16(i < 4 ? (uint16_t)"Cedr"[i] : 0);
    w.Zeros(64);
    w.U32(checksum);
    return w.bytes;
}

// A host's player list (message 32) of the given players: each slot with an
// id is connected and in use, one without is a free start.
inline std::vector<uint8_t> netTest_PlayerList(int32_t hostId,
                                               const std::vector<std::pair<int32_t, const char*>>& players)
{
    stdByteWriter w;
    w.U32(0);
    w.S32(hostId);
    w.S16((int16_t)players.size());
    for (const auto& [netId, name] : players) {
        w.U32(DREVPLAYER_HAS_START | (netId ? DREVPLAYER_CONNECTED | DREVPLAYER_IN_USE : 0));
        if (!netId)
            continue;
        w.S32(netId);
        w.FixedString(name, 16);
        w.U8(0);
        for (int k = 0; k < 4; k++)
            w.S16(0);
    }
    return w.bytes;
}

// The demo level with four player starts, for a game of four.
inline genLevel netTest_FourStarts()
{
    genLevel level = genLevel_Demo();
    const float at[3][2] = {{0.5f, 0.5f}, {1.5f, 1.5f}, {0.5f, 1.0f}};
    for (int i = 0; i < 3; i++)
        level.things.push_back({(int)level.things.size(), "walkplayer", "start" + std::to_string(i + 2),
                                {at[i][0], at[i][1], 0.5f}, {}, 0, -1, ""});
    return level;
}

// The saved-game writer's last step over memory files: a whole temporary
// file takes the saved game's name, any other is dropped.
inline int netTest_CommitMemFile(const char* temp, const char* path, int bWritten)
{
    std::string bytes;
    const bool ok = bWritten && genText_MemGet(temp, &bytes);
    if (ok)
        genText_MemPut(path, bytes);
    genText_MemRemove(temp);
    return ok ? 1 : 0;
}

// A message test over the demo level: the layer sends on the network output
// to one other machine (player 1, network id 101, also the host).
struct NetWorldFixture : EngineFixture, NetFixture {
    drevWorldRec* world = nullptr;
    // The level each test starts with and Fresh() loads again.
    genLevel (*makeLevel)() = genLevel_Demo;
    void SetUp() override
    {
        EngineFixture::SetUp();
        world = Load(makeLevel());
        ASSERT_NE(world, nullptr) << (gLog.empty() ? "" : gLog.front());
        StartNet();
        Players(2);
        gNet.hostNetId = 101;
    }
    void TearDown() override
    {
        StopNet();
        EngineFixture::TearDown();
    }
    // The level loaded again from its file: what a machine that never saw the changes holds.
    // The level loaded afresh; loading takes the player slots from the level's starts, so the session's players
    // are put back.
    void Fresh()
    {
        const int players = drevPlayer_numPlayers, local = drevPlayer_localNum;
        drevMain_CloseLevel();
        world = Load(makeLevel());
        ASSERT_NE(world, nullptr);
        drevPlayer_numPlayers = players;
        drevPlayer_localNum = local;
    }
    const std::vector<uint8_t>& LastPayload() const { return gNet.sent.back().payload; }
    int Handle(uint16_t id, const std::vector<uint8_t>& payload, int sender = 101)
    {
        static drevNetMsgRec msg;
        msg = drevNetMsgRec{};
        msg.id = id;
        msg.sender = sender;
        msg.length = (uint32_t)payload.size();
        memcpy(msg.payload, payload.data(), payload.size());
        return drevNetMsg_Dispatch(&msg);
    }
};

// The music module started on a disc of two short tracks in a folder of the
// test's own, so that script volumes reach the CD volume; closed at the end.
struct netTest_MusicDisc {
    netTest_MusicDisc()
    {
        const std::string folder = genCore_TempDir("disc") + "/music";
        EXPECT_TRUE(genWav_WriteMusicFolder(folder, 2));
        drevMusic_Shutdown();
        platCd_SetMusicFolder(folder.c_str());
        drevMusic_Startup();
        EXPECT_EQ(drevMusic_state.bOpen, 1);
    }
    ~netTest_MusicDisc()
    {
        drevMusic_Shutdown();
        platCd_SetMusicFolder(nullptr);
        platCd_SetAuxVolume(0xFFFFFFFF);
    }
};

inline void PutVec(stdByteWriter& w, float x, float y, float z)
{
    w.F32(x);
    w.F32(y);
    w.F32(z);
}
inline void PutVec(stdByteWriter& w, const rendVector3& v) { PutVec(w, v.x, v.y, v.z); }
inline std::vector<uint8_t> Short(std::vector<uint8_t> b)
{
    b.pop_back();
    return b;
}

// Messages 4 and 45: a shot's record, by default the guard's of the demo
// level in player 1's numbering.
struct netTestShot {
    uint16_t msgId = DREVNETMSG_FIREPROJECTILE;
    uint32_t shooter = 3;
    uint16_t templ = 0, sound = 0xFFFF;
    int16_t submode = -1;
    rendVector3 from{3, 1, 0.5f}, dir{0, 1, 0};
    float scale = 1.0f, lead = 0.0f;
    uint32_t id = 0x20003;
    float userData = 0.75f; // message 45 only
    bool bShort = false;
};
inline std::vector<uint8_t> netTest_FireBytes(const netTestShot& f)
{
    stdByteWriter w;
    w.U32(f.shooter);
    w.U16(0);
    w.U16(f.templ);
    w.U16(f.sound);
    w.S16(f.submode);
    PutVec(w, f.from);
    PutVec(w, f.dir);
    w.F32(f.scale);
    w.F32(f.lead);
    w.U32(f.id);
    if (f.msgId == DREVNETMSG_CREATEPROJECTILE)
        w.F32(f.userData);
    if (f.bShort)
        w.bytes.pop_back();
    return w.bytes;
}
