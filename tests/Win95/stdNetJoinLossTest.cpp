// A member's join of the transport session through a link that loses,
// repeats or reorders one datagram: whichever datagram it is, the member
// ends in the session with its player, as both machines see it.
#include "Win95/stdNet.h"

#include "General/stdCore.h"
#include "Platform/platClock.h"
#include "Platform/platNet.h"
#include "Platform/platRandom.h"

#include "netTwoMachines.h"
#include "stdNetTestUtil.h"
#include "testSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

const uint8_t kAppGuid[16] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3};
uint32_t gNow = 1000;
uint32_t FakeNow() { return gNow; }
stdPlatformHooks gHooks;

// The players a machine's transport lists, in the order of their ids.
std::vector<uint32_t> Listed()
{
    std::vector<uint32_t> ids;
    if (stdNet_EnumPlayers(0) == 1)
        for (int i = 0; i < stdNet_numPlayers; i++)
            ids.push_back(stdNet_aPlayers[i].id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

struct stdNetJoinLossTest : ::testing::Test, netTwoMachines {
    void SetUp() override
    {
        stdNetTest_StartCore(&gHooks, kAppGuid);
        platClock_SetSource(FakeNow);
    }
    void TearDown() override { platClock_SetSource(nullptr); }
};

TEST_F(stdNetJoinLossTest, AJoinEndsInTheSessionWhicheverDatagramIsLostRepeatedOrLate)
{
    const struct {
        platNetFate fate;
        const char* name;
    } fates[] = {{PLATNET_FATE_DROP, "lost"}, {PLATNET_FATE_DUPLICATE, "repeated"}, {PLATNET_FATE_REORDER, "late"}};
    // The datagrams of an undisturbed join, counted below: a case for each of them and a few beyond.
    int undisturbed = 0;
    for (int k = -1; k < undisturbed + 3; k++) {
        for (const auto& f : fates) {
            if (k < 0 && f.fate != PLATNET_FATE_DROP)
                continue;
            SCOPED_TRACE("datagram " + std::to_string(k) + " " + f.name);
            platRandom_Seed(7);
            ASSERT_TRUE(StartBoth(&gNow));
            AsHost();
            stdNetSession s{};
            memcpy(s.name, u"A", 4);
            strcpy(s.secondField, "B");
            strcpy(s.thirdField, "C");
            s.maxPlayers = 4;
            ASSERT_EQ(stdNet_HostSession(&s), 0);
            const uint16_t port = stdNet_GetLocalPort();
            const uint32_t hostId = stdNet_CreatePlayer(u"Host", u"Host");
            AsClient();
            stdNet_SetAddresses(0, ("127.0.0.1:" + std::to_string(port)).c_str());
            ASSERT_EQ(stdNet_EnumSessions(0, nullptr), 0);
            ASSERT_EQ(stdNet_numSessions, 1);
            const int sentBefore = platNet_FakeSentCount();
            std::vector<platNetFate> script(k < 0 ? 0 : (size_t)k, PLATNET_FATE_DELIVER);
            if (k >= 0)
                script.push_back(f.fate);
            platNet_FakeScript(script.data(), (int)script.size());
            EXPECT_EQ(stdNet_JoinSession(0, u""), 0);
            const uint32_t guestId = stdNet_CreatePlayer(u"Guest", u"Guest");
            EXPECT_NE(guestId, 0u);
            Settle(40);
            if (k < 0)
                undisturbed = platNet_FakeSentCount() - sentBefore;
            EXPECT_EQ(Listed(), (std::vector<uint32_t>{hostId, guestId})) << "the member's view";
            AsHost();
            EXPECT_EQ(Listed(), (std::vector<uint32_t>{hostId, guestId})) << "the host's view";
            AsClient();
            StopBoth();
            stdNet_SetAddresses(STDNET_DEFAULT_PORT, ""); // as a transport never told where to host
        }
    }
    EXPECT_GT(undisturbed, 3);
}

} // namespace
