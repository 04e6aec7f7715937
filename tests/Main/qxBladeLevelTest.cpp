// The generated blade levels: a level of 65 wielders links 64 of them with
// red blades and puppet hands; the 65th has neither record nor blade, and a
// tick of every wielder's hook sweeps only the linked ones.
#include "Engine/collideTestUtil.h"
#include "genBlade.h"
#include "genText.h"
#include "World/drevTemplate.h"
#include "qxGameTestUtil.h"

namespace {

struct BladeLevelTest : CollideFixture {
    GameSlots slots;
    decltype(drevCollide_calls.traceSector) savedTrace = drevCollide_calls.traceSector;
    static inline std::vector<const rendVector3*> steps;

    void SetUp() override
    {
        CollideFixture::SetUp();
        slots.Install();
        genText_MemPut("misc\\pup\\blader.pup", genBlade_PuppetText(0));
        for (const auto& f : genLevel_Resources())
            genText_MemPut(f.first, f.second);
    }
    void TearDown() override
    {
        drevCollide_calls.traceSector = savedTrace;
        slots.Restore();
        CollideFixture::TearDown();
    }
};

TEST_F(BladeLevelTest, SixtyFiveWieldersLinkSixtyFour)
{
    world = LoadText(genBlade_Text(genBlade_Wielders(65)));
    ASSERT_NE(world, nullptr) << (gLog.empty() ? "" : gLog.front());
    qxPlayer_RelinkInfos();
    ASSERT_EQ(qxPlayer_numBladeActors, 64);
    std::vector<drevThingRec*> wielders;
    for (int i = 0; i <= world->lastThing; i++)
        if (world->aThings[i].type == DREVTHING_ACTOR)
            wielders.push_back(&world->aThings[i]);
    ASSERT_EQ(wielders.size(), 65u);
    for (int i = 0; i < 64; i++) {
        ASSERT_EQ(wielders[(size_t)i]->playerInfo, &qxPlayer_aBladeActors[i]);
        ASSERT_NE(wielders[(size_t)i]->puppetClass, nullptr);
        EXPECT_EQ(wielders[(size_t)i]->puppetClass->joints[QXBLADE_JOINT_FIRST], 0);
    }
    EXPECT_EQ(wielders[64]->playerInfo, nullptr);
    EXPECT_NE(drevTemplate_LoadByName("+ssparks_wall"), nullptr);
    EXPECT_EQ(qxPlayer_aBladeActors[0].wallSparks, drevTemplate_LoadByName("+ssparks_wall"));
    EXPECT_EQ(qxPlayer_aBladeActors[0].blockSparks, drevTemplate_LoadByName("+ssparks_blade"));

    // Every wielder armed, lit and colliding: one sweep step each, except the 65th.
    drevCollide_calls.traceSector = [](drevSectorRec*, const rendVector3*, rendVector3* to, float) -> drevSectorRec* {
        steps.push_back(to);
        return nullptr;
    };
    steps.clear();
    for (drevThingRec* w : wielders) {
        w->hookWord = 0x1 | 0x2 | 0x80;
        qxBlade_EnableCollision(w, 10.0f, 0.3f, 0.0f);
        qxBubble_ThingHook(w, 0.02f);
    }
    EXPECT_EQ(steps.size(), 64u);
    EXPECT_EQ(HookOf(wielders[64]), 0x82u);
    EXPECT_FLOAT_EQ(qxPlayer_aBladeActors[63].bladePolyline.length, 0.12f);
}

} // namespace
