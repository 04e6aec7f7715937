// A host and a client in one process on the fake network: the transport's
// module state is swapped between them, and while the client waits for an
// answer the host takes its turn (and the fake clock moves on, so
// unanswered events go out again). The client runs in the module state, the
// host waits in `other`.
#pragma once
#include "Platform/platNet.h"
#include "Win95/stdNet.h"

#include <cstdint>

struct netTwoMachines {
    stdNetState* other = nullptr; // the side not running now
    bool hostRunning = false;
    uint32_t* pNow = nullptr;

    static void Idle(void* context)
    {
        auto* self = static_cast<netTwoMachines*>(context);
        *self->pNow += 50;
        self->Swap();
        stdNet_Pump();
        self->Swap();
    }
    void Swap()
    {
        stdNet_SwapState(other);
        hostRunning = !hostRunning;
    }
    void AsHost()
    {
        if (!hostRunning)
            Swap();
    }
    void AsClient()
    {
        if (hostRunning)
            Swap();
    }
    // Both machines handle what has come, rounds times, the clock moving on
    // between rounds (events are acknowledged or sent again).
    void Settle(int rounds = 20, uint32_t stepMs = 50)
    {
        for (int i = 0; i < rounds; i++) {
            *pNow += stepMs;
            AsHost();
            stdNet_Pump();
            AsClient();
            stdNet_Pump();
        }
    }
    // Starts the transport on both machines over the fake network, the idle
    // turns moving the clock now; false when a step fails.
    bool StartBoth(uint32_t* now)
    {
        pNow = now;
        platNet_FakeEnable(true);
        platNet_FakeSetIdleHook(Idle, this);
        other = stdNet_NewState();
        if (stdNet_Startup() != 1 || stdNet_InitConnection(0) != 0)
            return false;
        stdNet_SetWaitSlices(40, 0);
        AsHost();
        if (stdNet_Startup() != 1 || stdNet_InitConnection(0) != 0)
            return false;
        stdNet_SetAddresses(0, "");
        AsClient();
        return true;
    }
    void StopBoth()
    {
        AsHost();
        stdNet_Shutdown();
        AsClient();
        stdNet_Shutdown();
        stdNet_FreeState(other);
        other = nullptr;
        platNet_FakeEnable(false);
    }
};
