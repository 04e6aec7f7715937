// The message names of a started script system against the trace names of
// the script machine: both are written out by hand, so a name given the wrong
// id in either shows up as a disagreement here. And what the world tells
// scripts reaching the script system while it runs.
#include <cstdio>
#include <string>
#include <vector>

#include "Cog/drevCog.h"
#include "Cog/drevCogInterp.h"
#include "Cog/drevCogParse.h"
#include "World/drevScriptMsg.h"
#include "World/worldTestUtil.h"

namespace {

using CogMsg = EngineFixture;

// The script names whose trace text is shorter; every other message has one
// text for both.
std::string ScriptNameOf(const std::string& traceName)
{
    if (traceName == "load")
        return "loading";
    if (traceName == "deactivate")
        return "deactivated";
    return traceName;
}

TEST_F(CogMsg, EveryEngineMessageIsNamedByItsTraceName)
{
    for (int32_t id = DREVCOG_MSG_ACTIVATED; id <= DREVCOG_MSG_LAST_ENGINE; id++) {
        const std::string name = ScriptNameOf(drevCogInterp_MessageName(id));
        const drevCogSymbol* symbol = drevCogParse_FindSymbol(drevCog_pSymbolTable, name.c_str());
        ASSERT_NE(symbol, nullptr) << "message " << id << " \"" << name << "\"";
        EXPECT_EQ(symbol->value.type, DREVCOG_VALUE_INT) << name;
        EXPECT_EQ(symbol->value.intValue, id) << name;
    }
    const drevCogSymbol* alias = drevCogParse_FindSymbol(drevCog_pSymbolTable, "activated");
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(alias->value.intValue, DREVCOG_MSG_ACTIVATED);
    EXPECT_STREQ(drevCogInterp_MessageName(DREVCOG_MSG_NONE), "invalid");
    EXPECT_STREQ(drevCogInterp_MessageName(DREVCOG_MSG_LAST_ENGINE + 1), "***MISSING***");
}

// What the script system's deliveries were asked, one line each.
std::vector<std::string> gHeard;
void Heard(const std::string& line) { gHeard.push_back(line); }
std::string From(const drevThingRec* source) { return source ? std::to_string(source->index) : "none"; }

void ListenToDeliveries()
{
    drevCog_calls.sendToThing = [](drevThingRec* t, drevThingRec* from, int message) {
        Heard("thing " + std::to_string(t->index) + " from " + From(from) + " msg " + std::to_string(message));
    };
    drevCog_calls.sendToThingEx = [](drevThingRec* t, drevThingRec* from, int message, float p0, float p1, float p2,
                                     float p3) {
        Heard("ask thing " + std::to_string(t->index) + " from " + From(from) + " msg " + std::to_string(message) +
              " " + std::to_string((int)p0) + std::to_string((int)p1) + std::to_string((int)p2) +
              std::to_string((int)p3));
        return 1.5f;
    };
    drevCog_calls.sendToSector = [](drevSectorRec* s, drevThingRec* from, int message) {
        Heard("sector " + std::to_string(s->index) + " from " + From(from) + " msg " + std::to_string(message));
    };
    drevCog_calls.sendToSurface = [](drevSurfaceRec* s, drevThingRec* from, int message) {
        Heard("surface " + std::to_string(s->index) + " from " + From(from) + " msg " + std::to_string(message));
    };
    drevCog_calls.sendToSurfaceEx = [](drevSurfaceRec* s, drevThingRec* from, int message, float p0, float p1,
                                       float p2, float p3) {
        Heard("ask surface " + std::to_string(s->index) + " from " + From(from) + " msg " + std::to_string(message) +
              " " + std::to_string((int)p0) + std::to_string((int)p1) + std::to_string((int)p2) +
              std::to_string((int)p3));
        return 2.5f;
    };
    drevCog_calls.sendMessage = [](drevCogRec* cog, int message, int senderType, int senderIndex, int sourceType,
                                   int sourceIndex, int linkId) {
        Heard(std::string(cog->name) + " msg " + std::to_string(message) + " sender " + std::to_string(senderType) +
              ":" + std::to_string(senderIndex) + " source " + std::to_string(sourceType) + ":" +
              std::to_string(sourceIndex) + " link " + std::to_string(linkId));
    };
    drevCog_calls.thingTick = [](drevThingRec* t) { Heard("pulse and timer " + std::to_string(t->index)); };
}

// Every delivery once; the answers of the two that ask.
std::vector<float> DeliverAll()
{
    static drevThingRec thing, source;
    static drevSectorRec sector;
    static drevSurfaceRec surface;
    static drevCogRec cog;
    thing.index = 4;
    source.index = 7;
    sector.index = 2;
    surface.index = 3;
    snprintf(cog.name, sizeof cog.name, "class");
    std::vector<float> answers;
    drevScriptMsg_ToThing(&thing, &source, DREVCOG_MSG_TOUCHED);
    answers.push_back(drevScriptMsg_AskThing(&thing, nullptr, DREVCOG_MSG_DAMAGED, 5.0f, 1.0f, 0.0f, 2.0f));
    drevScriptMsg_ToSector(&sector, &source, DREVCOG_MSG_ENTERED);
    drevScriptMsg_ToSurface(&surface, &source, DREVCOG_MSG_CROSSED);
    answers.push_back(drevScriptMsg_AskSurface(&surface, &source, DREVCOG_MSG_DAMAGED, 6.0f, 2.0f, 3.0f, 0.0f));
    drevScriptMsg_ToThingScript(&cog, &thing, DREVCOG_MSG_SPLASH, 9);
    drevScriptMsg_ThingPulseAndTimer(&thing);
    return answers;
}

TEST_F(CogMsg, TheWorldsMessagesReachTheScriptSystemOnlyWhileItRuns)
{
    const drevCogCalls saved = drevCog_calls;
    ListenToDeliveries();
    gHeard.clear();
    EXPECT_EQ(DeliverAll(), (std::vector<float>{1.5f, 2.5f}));
    // A thing's own script hears it as the sender, the other party as the source.
    EXPECT_EQ(gHeard, (std::vector<std::string>{"thing 4 from 7 msg 14", "ask thing 4 from none msg 10 5102",
                                                "sector 2 from 7 msg 6", "surface 3 from 7 msg 8",
                                                "ask surface 3 from 7 msg 10 6230",
                                                "class msg 39 sender 3:4 source 0:9 link 0", "pulse and timer 4"}));
    // Shut down, it takes its deliveries back: the world reaches no one and
    // no script answers.
    drevCog_Shutdown();
    gHeard.clear();
    EXPECT_EQ(DeliverAll(), (std::vector<float>{DREVCOG_NO_ANSWER, DREVCOG_NO_ANSWER}));
    EXPECT_TRUE(gHeard.empty());
    drevCog_calls = saved;
    ASSERT_EQ(drevCog_Startup(), 1); // the fixture shuts it down again
}

} // namespace
