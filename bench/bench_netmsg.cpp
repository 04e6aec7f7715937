// The message layer's receive loop in a full session (31 peers sending
// keep-alives every 100 ms and a burst of 128 reliable messages, both resend
// queues full), and building plus handling records of the demo level, each
// beside a copy of the same bytes.
#include "Engine/drevMain.h"
#include "General/stdCore.h"
#include "Gameplay/drevPlayer.h"
#include "Net/drevMulti.h"
#include "Net/drevNetMsg.h"
#include "Net/drevNetThing.h"
#include "Net/drevNetWorld.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"
#include "genLevel.h"
#include "genText.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// Swallows every printf-style message from the engine hooks and returns 0.
int Quiet(const char*, ...) { return 0; }

constexpr int kPeers = 31;
constexpr int kBurst = 128;
constexpr uint32_t kFrameMs = 20;

// One incoming datagram. size is the number of bytes of body actually used (8 for a keep-alive, 6
// for a burst message), and sender is a peer net id.
struct Datagram {
    int sender;
    uint8_t body[DREVNETMSG_WIRE_HEADER + 16];
    int size;
};
std::vector<Datagram> gFrame;
size_t gNext;
uint16_t gSequence = 1;

// Stands in for the transport's receive. It hands over the next datagram of the current frame and
// returns 0 once the frame is used up.
int ReceiveFrame(drevNetMsgRec* msg)
{
    if (gNext >= gFrame.size())
        return 0;
    const Datagram& d = gFrame[gNext++];
    return drevMulti_AcceptRaw(msg, (uint32_t)d.sender, d.body, d.size);
}

// Runs once per process. It opens the demo level as a 32-player session with local player 0 and
// replaces the transport with stubs that feed gFrame.
void Start()
{
    static bool bStarted = false;
    if (bStarted)
        return;
    bStarted = true;
    static stdPlatformHooks hooks;
    stdCore_InitDefaultHooks(&hooks);
    genText_MemInstall(&hooks);
    hooks.printError = hooks.printWarning = hooks.printStatus = hooks.printVerbose = hooks.printMessage = Quiet;
    stdCore_Startup(&hooks);
    drevMain_Startup(&hooks);
    genLevel_MemPut("bench.qxl", genLevel_Text(genLevel_Demo()));
    drevMain_OpenLevel("bench.qxl");
    drevPlayer_numPlayers = kPeers + 1;
    drevPlayer_localNum = 0;
    // Player n gets net id 100 + n, so peers 1 to 31 are ids 101 to 131, which are the sender ids
    // MakeFrame writes.
    drevNetMsg_calls.playerNetId = [](int n) { return 100 + n; };
    drevNetMsg_calls.playerInUse = [](int) { return 1; };
    // Sending reports success without going anywhere.
    drevMulti_calls.sendRaw = [](drevNetMsgRec*, int) { return 1; };
    drevMulti_calls.receiveRaw = ReceiveFrame;
    // The handler for id 50, the id used by every message here, does nothing and returns 1.
    drevNetMsg_SetHandler(50, [](drevNetMsgRec*) { return 1; });
}

// One frame's datagrams: keep-alives from the peers whose 100 ms came up, and the burst.
void MakeFrame(uint32_t frame)
{
    gFrame.clear();
    gNext = 0;
    for (int p = 1; p <= kPeers; p++)
        if ((frame * kFrameMs + (uint32_t)p * 7) % 100 < kFrameMs)
            gFrame.push_back({100 + p, {50, 0, 0, 0, 1, 2, 3, 4}, 8});
    if (frame % 5 == 0)
        for (int i = 0; i < kBurst; i++) {
            const uint16_t seq = gSequence++ ? gSequence : gSequence++;
            // Burst messages are spread round-robin over senders 101 to 131. The sequence goes
            // little-endian into body bytes 2 and 3.
            gFrame.push_back({100 + 1 + i % kPeers, {50, 0, (uint8_t)seq, (uint8_t)(seq >> 8), 9, 9}, 6});
        }
}

void FillQueues()
{
    // FillQueues sends enough messages to fill both the small and the large resend queue.
    drevNetMsg_ClearQueues();
    drevNetMsg_outputMask = DREVNETMSG_OUT_NETWORK;
    for (int i = 0; i < DREVNETMSG_SMALL_QUEUE + DREVNETMSG_LARGE_QUEUE; i++) {
        drevNetMsg_msg.id = 50;
        drevNetMsg_msg.length = i < DREVNETMSG_SMALL_QUEUE ? 16 : 256;
        drevNetMsg_Send(&drevNetMsg_msg, -1, DREVNETMSG_OUT_NETWORK, 1);
        // Moves the engine clock forward 3 ms between sends.
        drevClock.totalMs += 3;
    }
}

void BM_drevNetMsg_ProcessIncoming31Peers(benchmark::State& state)
{
    Start();
    drevNetMsg_bSessionOpen = 1;
    FillQueues();
    uint32_t frame = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MakeFrame(frame++);
        // The refill and the frame building run outside the timed region. The queues are refilled
        // once drevNetMsg_NumQueued(1) drops below the small-queue size.
        if (drevNetMsg_NumQueued(1) < DREVNETMSG_SMALL_QUEUE)
            FillQueues();
        state.ResumeTiming();
        // Advances the clock one 20 ms frame per iteration, the same cadence MakeFrame uses for
        // keep-alives.
        drevClock.totalMs += kFrameMs;
        benchmark::DoNotOptimize(drevNetMsg_ProcessIncoming());
    }
    // Closes the session and turns output off, so the record benchmarks start from their own
    // settings.
    drevNetMsg_bSessionOpen = 0;
    drevNetMsg_outputMask = 0;
}
BENCHMARK(BM_drevNetMsg_ProcessIncoming31Peers)->Unit(benchmark::kMicrosecond);

// Baseline: copying the bytes of a burst frame.
void BM_drevNetMsg_MemcpyOfAFrame(benchmark::State& state)
{
    std::vector<uint8_t> from((size_t)(kBurst + kPeers) * sizeof(drevNetMsgRec) / 64, 1), to(from.size());
    for (auto _ : state) {
        memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
    }
}
BENCHMARK(BM_drevNetMsg_MemcpyOfAFrame);

// Build and handle one record of a kind, the network output on (a session of two).
void BuildAndHandle(benchmark::State& state, void (*build)(), size_t* bytes)
{
    Start();
    drevNetMsg_outputMask = DREVNETMSG_OUT_NETWORK;
    drevPlayer_numPlayers = 1; // nobody to wait for: nothing queues
    // The record is dispatched as a copy with a peer's sender id (101 is player 1), which keeps
    // drevNetMsg_msg as build() wrote it.
    static drevNetMsgRec copy;
    for (auto _ : state) {
        build();
        copy = drevNetMsg_msg;
        copy.sender = 101;
        benchmark::DoNotOptimize(drevNetMsg_Dispatch(&copy));
    }
    *bytes = drevNetMsg_msg.length;
    drevNetMsg_outputMask = 0;
    drevPlayer_numPlayers = kPeers + 1;
}

size_t gBytes[65];
void BM_drevNetMsg_Surface(benchmark::State& state)
{
    // The first surface of the opened level is sent to everyone (-1), and the same pattern holds
    // for the other record benchmarks.
    BuildAndHandle(state, [] { drevNetWorld_SendSurface(&drevMain_pCurrentWorld->aSurfaces[0], -1, 1); }, &gBytes[14]);
}
void BM_drevNetMsg_Sector(benchmark::State& state)
{
    BuildAndHandle(state, [] { drevNetWorld_SendSector(&drevMain_pCurrentWorld->aSectors[0], -1, 1); }, &gBytes[18]);
}
void BM_drevNetMsg_ThingPos(benchmark::State& state)
{
    BuildAndHandle(state, [] { drevNetThing_SendPos(&drevMain_pCurrentWorld->aThings[1], -1, 0); }, &gBytes[1]);
}
void BM_drevNetMsg_ThingState(benchmark::State& state)
{
    BuildAndHandle(state, [] { drevNetThing_SendState(&drevMain_pCurrentWorld->aThings[1], -1, 1); }, &gBytes[11]);
}
void BM_drevNetMsg_Bin(benchmark::State& state)
{
    BuildAndHandle(state, [] { drevNetWorld_SendBin(&drevMain_pCurrentWorld->aThings[0], 7, -1, 1); }, &gBytes[16]);
}
void BM_drevNetMsg_EngineState(benchmark::State& state)
{
    BuildAndHandle(state, [] { drevNetWorld_SendMusicState(-1, 1); }, &gBytes[31]);
}
void BM_drevNetMsg_MemcpyOfARecord(benchmark::State& state)
{
    static drevNetMsgRec from, to;
    from.length = 64;
    for (auto _ : state) {
        memcpy(&to, &from, sizeof to.time * 9 + from.length);
        benchmark::DoNotOptimize(&to);
    }
}
BENCHMARK(BM_drevNetMsg_Surface);
BENCHMARK(BM_drevNetMsg_Sector);
BENCHMARK(BM_drevNetMsg_ThingPos);
BENCHMARK(BM_drevNetMsg_ThingState);
BENCHMARK(BM_drevNetMsg_Bin);
BENCHMARK(BM_drevNetMsg_EngineState);
BENCHMARK(BM_drevNetMsg_MemcpyOfARecord);

} // namespace
