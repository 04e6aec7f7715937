// The items file's reader and the icon bar's carousel and column on a
// memory page.
#include "Cog/drevCog.h"
#include "Gameplay/drevInventory.h"
#include "General/stdCore.h"
#include "Main/qxHudInv.h"
#include "Platform/platClock.h"
#include "genItems.h"
#include "genText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct ItemsFixture : testing::Test {
    stdPlatformHooks hooks{};
    void SetUp() override
    {
        stdCore_InitDefaultHooks(&hooks);
        genText_MemInstall(&hooks);
        stdCore_Startup(&hooks);
        genText_MemClear();
        memset(drevInventory_aBinDefs, 0, sizeof drevInventory_aBinDefs);
        memset(qxHudInv_state.aSavedMax, 0, sizeof qxHudInv_state.aSavedMax);
    }
    void TearDown() override
    {
        memset(drevInventory_aBinDefs, 0, sizeof drevInventory_aBinDefs);
        genText_MemClear();
        stdCore_Shutdown();
    }
    int Read(const std::string& name)
    {
        genText_MemPut("items.dat", genItems_Fixtures().at(name));
        return qxHudInv_ReadItemsFile("items.dat");
    }
};

TEST_F(ItemsFixture, ParseTable)
{
    const struct {
        const char* file;
        int result;
        int bin;         // a bin to look at
        bool defined;    // whether it got a definition
        uint32_t flags;
    } cases[] = {
        {"endfirst.dat", 1, 40, false, 0},     // "end" first: nothing defined, success
        {"fourwords.dat", 1, 40, true, 0},     // no flags word: no flags
        {"bin200.dat", 0, 40, true, 2},        // the bins before the bad line stay
        {"bin200.dat", 0, 41, false, 0},       // and nothing after it is read
        {"binminus.dat", 0, 40, true, 2},      // a negative bin is refused too
        {"flags33bits.dat", 0, 41, false, 0},  // and flags past 32 bits
        {"twocogs.dat", 1, 40, true, 2},
    };
    for (const auto& c : cases) {
        SetUp();
        SCOPED_TRACE(std::string(c.file) + " bin " + std::to_string(c.bin));
        EXPECT_EQ(Read(c.file), c.result);
        const drevBinDef& def = drevInventory_aBinDefs[c.bin];
        EXPECT_EQ(def.name[0] != '\0', c.defined);
        if (c.defined) {
            EXPECT_EQ(def.flags & ~(uint32_t)DREVBIN_DEFINED, c.flags);
            EXPECT_FLOAT_EQ(qxHudInv_state.aSavedMax[c.bin], def.max);
        }
        TearDown();
    }
}

std::vector<std::string> gScripts;

TEST_F(ItemsFixture, ScriptWordsTheLastWinsAndOnlyPlainNamesAreUsed)
{
    auto saved = drevCog_calls.createFromScript;
    static drevCogRec cogs[2];
    drevCog_calls.createFromScript = [](const char* name) -> drevCogRec* {
        gScripts.push_back(name);
        return &cogs[gScripts.size() % 2];
    };
    gScripts.clear();
    EXPECT_EQ(Read("twocogs.dat"), 1);
    EXPECT_EQ(gScripts, (std::vector<std::string>{"first.cog", "second.cog"}));
    EXPECT_EQ(drevInventory_aBinDefs[40].cog, &cogs[0]);
    EXPECT_TRUE(cogs[0].flags & DREVCOG_FLAG_LOCAL)
        << "read before any session starts, a bin's script still runs on its player's own machine in one";

    gScripts.clear();
    EXPECT_EQ(Read("cogpath.dat"), 1);
    EXPECT_TRUE(gScripts.empty()) << "a script name with a folder is never opened";
    EXPECT_EQ(drevInventory_aBinDefs[40].cog, nullptr);
    EXPECT_STREQ(drevInventory_aBinDefs[40].name, "medkit");
    drevCog_calls.createFromScript = saved;
}

TEST(HudInvLayoutTest, BracketsCentreAtTheBottomAndTheColumnSitsAtTheRightEdge)
{
    const qxHudInvLayout l = qxHudInv_ComputeLayout(640, 480, 48, 40, 40, 40);
    EXPECT_EQ(l.bracketX, 308);
    EXPECT_EQ(l.bracketY, 444);
    EXPECT_EQ(l.itemBracketX, 296);
    EXPECT_EQ(l.itemBracketY, 436);
    EXPECT_EQ(l.barX, 244);
    EXPECT_EQ(l.barWidth, 184);
    EXPECT_LE(l.barY, l.itemBracketY);
    EXPECT_GE(l.barY + l.barHeight, l.itemBracketY + 40);
    EXPECT_EQ(l.columnX, 608);
    EXPECT_EQ(l.maxRows, 14);
}

} // namespace

// ---- The icon-bar keys of a new player --------------------------------------------

#include "Gameplay/drevControl.h"
#include "Main/qxPlayer.h"
#include "mainTestSupport.h"

namespace {

bool KeyBound(int function, int key)
{
    const drevControlFunction& f = drevControl_aFunctions[function];
    for (uint32_t i = 0; i < f.count; i++)
        if (f.aBindings[i].inputId == key)
            return true;
    return false;
}

void UnbindAll()
{
    for (drevControlFunction& f : drevControl_aFunctions)
        f.count = 0;
}

// The profile's icon-key hook is how both a new player and the keyboard
// setup's "restore defaults" reach the icon bar's F1..F8.
TEST(HudInvKeysTest, ANewPlayerGetsTheFunctionKeysOnlyWhileTheIconBarRuns)
{
    mainTestFolder folder;
    folder.Enter("iconkeys");
    stdPlatformHooks hooks{};
    stdCore_InitDefaultHooks(&hooks);
    stdCore_Startup(&hooks);
    qxPlayer_profileHooks = qxPlayer_defaultProfileHooks;
    drevControl_Shutdown(); // a whole-program test earlier in this process may have left it started
    ASSERT_EQ(drevControl_Startup(), 1);
    for (int hotkey : {0, 1, 2, 3, 17, 18, 19}) // as the items file's hotkey bins make them
        drevControl_aFunctionFlags[DREVCONTROL_ACTIVATE0 + hotkey] = DREVCONTROL_FN_BINDABLE | DREVCONTROL_FN_KEY;

    ASSERT_EQ(qxHudInv_Startup(), 1);
    qxPlayer_CreatePlayer(u"Ann");
    const struct {
        int function, key;
    } want[] = {{DREVCONTROL_CAMERAMODE, 59},     {DREVCONTROL_ACTIVATE0 + 19, 60}, {DREVCONTROL_ACTIVATE0 + 17, 62},
                {DREVCONTROL_ACTIVATE0, 63},      {DREVCONTROL_ACTIVATE0 + 3, 66}};
    for (const auto& w : want)
        EXPECT_TRUE(KeyBound(w.function, w.key)) << w.key;

    UnbindAll();
    qxHudInv_Shutdown();
    qxPlayer_profileHooks.setDefaultIconKeys();
    EXPECT_FALSE(KeyBound(DREVCONTROL_CAMERAMODE, 59)) << "the hook is the profile's own again";

    qxPlayer_ClearProfile();
    drevControl_Shutdown();
    stdCore_Shutdown();
    folder.Leave();
}

} // namespace
