// The message names of a started script system against the trace names of
// the script machine: both are written out by hand, so a name given the wrong
// id in either shows up as a disagreement here.
#include <string>

#include "Cog/drevCog.h"
#include "Cog/drevCogInterp.h"
#include "Cog/drevCogParse.h"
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

} // namespace
