// The demo data's texts of a multiplayer game: every line the session shows
// (a player joins, leaves, speaks, is defeated, falls by their own hand or
// dies; the time and score limits; the host leaving; being sent out; a ping),
// the texts of the multiplayer screens' error boxes and the names of the
// looks a character may take are real English, never a string key or made
// from one. The screens themselves, the waiting
// and score pages among them, are checked by the whole-program road.
#include "Engine/drevMain.h"
#include "Gameplay/drevConsole.h"
#include "Gameplay/drevPlayer.h"
#include "General/stdByteIO.h"
#include "General/stdCore.h"
#include "General/stdStrTable.h"
#include "General/stdUtil.h"
#include "Gui/qxGUIEditCharacter.h"
#include "Gui/qxGUIStartGame.h"
#include "Main/qxStrings.h"
#include "Net/drevMulti.h"
#include "Net/drevMultiInternal.h"
#include "Net/drevNetMsg.h"
#include "Platform/platRandom.h"
#include "World/drevStrings.h"
#include "World/drevThing.h"
#include "genDemoText.h"
#include "genDemoUi.h"
#include "genFont.h"
#include "genMultiMenu.h"
#include "genText.h"
#include "mainTestTexts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<std::u16string> gLines;

void Record(const char16_t* text)
{
    gLines.push_back(text);
    gShownTexts[text].draws++;
}

void RecordNarrow(const char* text)
{
    char16_t wide[256];
    stdUtil_CharToWide(wide, text, 256);
    Record(wide);
}

void SetName(drevPlayerRec& p, const char16_t* name)
{
    memset(p.name, 0, sizeof p.name);
    memcpy(p.name, name, std::char_traits<char16_t>::length(name) * 2);
}

std::vector<uint8_t> ChatRecord(const char* text, int32_t sender)
{
    stdByteWriter w;
    w.S16(1);
    w.S32(-1);
    w.S32(sender);
    w.U32((uint32_t)strlen(text) + 1);
    w.Bytes(text, strlen(text) + 1);
    return w.bytes;
}

// A module word the test changes, put back when the test ends.
template <class T> struct Kept {
    T& word;
    T value;
    explicit Kept(T& w) : word(w), value(w) {}
    ~Kept() { word = value; }
};

struct MultiTextsTest : ::testing::Test {
    stdPlatformHooks hooks{};
    drevPlayerRec savedPlayers[DREVPLAYER_MAX]{};
    Kept<drevMultiState> state{drevMulti_state};
    Kept<int> numPlayers{drevPlayer_numPlayers}, localNum{drevPlayer_localNum}, host{drevMulti_bHost},
        hostId{drevMulti_hostId}, sessionOver{drevMulti_bSessionOver};
    Kept<int32_t> scoreLimit{drevMulti_scoreLimit};
    Kept<uint32_t> flags{drevMulti_modeFlags}, clock{drevClock.totalMs}, mask{drevNetMsg_outputMask},
        timeLimit{drevMulti_timeLimitMs};
    Kept<drevThingRec*> localThing{drevPlayer_pLocalThing};
    Kept<drevPlayerRec*> localPlayer{drevPlayer_pLocal};
    Kept<drevConsoleCalls> console{drevConsole_calls};
    Kept<drevNetMsgCalls> msgCalls{drevNetMsg_calls};

    void SetUp() override
    {
        stdCore_InitDefaultHooks(&hooks);
        genText_MemInstall(&hooks);
        stdCore_Startup(&hooks);
        genText_MemClear();
        genText_MemPut("misc\\drevStrings.uni", genText_StrTable(genDemo_EngineStrings()));
        genText_MemPut("ui\\qxstrings.uni", genText_StrTable(genDemo_GameStrings()));
        drevStrings_Shutdown();
        drevStrings_Startup();
        qxStrings_Shutdown();
        qxStrings_Startup();
        stdStrTable_ClearMisses();
        gShownTexts.clear();
        gLines.clear();

        memcpy(static_cast<void*>(savedPlayers), drevPlayer_aPlayers, sizeof savedPlayers);
        // Nothing goes out, and no world is open.
        drevNetMsg_outputMask = 0;
        drevPlayer_pLocalThing = nullptr;
        drevPlayer_pLocal = nullptr;
        drevConsole_calls.printWide = Record;
        drevConsole_calls.print = RecordNarrow;
        drevNetMsg_calls.hostNetId = [] { return 101; };

        // Ann (this machine, 100) and Bob (101, the host) play; slot 2 is free.
        drevMulti_state = drevMultiState{};
        drevMulti_state.ownId = 100;
        drevMulti_state.bActive = 1;
        drevMulti_hostId = 101;
        for (drevPlayerRec& p : drevPlayer_aPlayers)
            p = drevPlayerRec{};
        drevPlayer_numPlayers = 3;
        drevPlayer_localNum = 0;
        for (int n = 0; n < 2; n++) {
            drevPlayer_aPlayers[n].netId = 100 + n;
            drevPlayer_aPlayers[n].flags = DREVPLAYER_IN_USE | DREVPLAYER_CONNECTED;
        }
        SetName(drevPlayer_aPlayers[0], u"Ann");
        SetName(drevPlayer_aPlayers[1], u"Bob");
    }
    void TearDown() override
    {
        memcpy(static_cast<void*>(drevPlayer_aPlayers), savedPlayers, sizeof savedPlayers);
        drevGameState[DREVGAME_STATE] = 0;
        drevStrings_Shutdown();
        qxStrings_Shutdown();
        genText_MemClear();
        stdCore_Shutdown();
    }
    static int Handle(int (*handler)(drevNetMsgRec*), const std::vector<uint8_t>& payload, int sender)
    {
        static drevNetMsgRec msg;
        msg = drevNetMsgRec{};
        msg.sender = sender;
        msg.length = (uint32_t)payload.size();
        memcpy(msg.payload, payload.data(), payload.size());
        return handler(&msg);
    }
};

TEST_F(MultiTextsTest, EverySessionLineErrorBoxAndLookIsRealEnglish)
{
    // Joining, speaking, a ping.
    drevMulti_AnnounceJoin(1);
    ASSERT_EQ(Handle(drevMulti_HandleChat, ChatRecord("well met", 1), 101), 1);
    drevMulti_SendPing(101);
    ASSERT_EQ(Handle(drevMulti_HandlePong, {(uint8_t)drevClock.totalMs, (uint8_t)(drevClock.totalMs >> 8),
                                         (uint8_t)(drevClock.totalMs >> 16), (uint8_t)(drevClock.totalMs >> 24)},
                       101),
              1);
    // Defeats: by another player, every way of falling by one's own hand, and otherwise.
    drevThingRec things[2] = {};
    things[0].type = things[1].type = DREVTHING_PLAYER;
    drevPlayer_aPlayers[0].thing = &things[0];
    drevPlayer_aPlayers[1].thing = &things[1];
    drevMulti_CountDeath(&drevPlayer_aPlayers[0], &things[0], &things[1]);
    platRandom_Seed(1);
    std::set<std::u16string> ownHand;
    for (int i = 0; i < 200 && ownHand.size() < 4; i++) {
        drevMulti_CountDeath(&drevPlayer_aPlayers[1], &things[1], &things[1]);
        ownHand.insert(gLines.back());
    }
    EXPECT_EQ(ownHand.size(), 4u) << "every way of falling by one's own hand was shown";
    drevMulti_CountDeath(&drevPlayer_aPlayers[0], &things[0], nullptr);
    drevPlayer_aPlayers[0].thing = drevPlayer_aPlayers[1].thing = nullptr;
    // Being sent out, the limits, the host leaving.
    ASSERT_EQ(Handle(drevMulti_HandleKick, {100, 0, 0, 0}, 101), 1);
    drevMulti_bHost = 1;
    drevMulti_modeFlags = DREVMULTI_SCORE_LIMIT | DREVMULTI_TIME_LIMIT;
    drevMulti_scoreLimit = 1;
    drevPlayer_aPlayers[1].kills = 3;
    drevPlayer_aPlayers[1].suicides = 0;
    drevMulti_UpdateScores();
    drevMulti_modeFlags = DREVMULTI_TIME_LIMIT;
    drevMulti_timeLimitMs = drevClock.totalMs;
    drevClock.totalMs += 1;
    drevMulti_Tick(16);
    drevMulti_bHost = 0;
    drevMulti_PlayerLeft(101);
    const std::vector<std::u16string> expected = {u"Bob has joined the game.",
                                                  u"Bob: well met",
                                                  u"Ping time to Bob is 0 msec",
                                                  u"Ann was defeated by Bob.",
                                                  u"Ann died.",
                                                  u"You were sent out of the game.",
                                                  u"The score limit has been reached.",
                                                  u"Time is up.",
                                                  u"Bob has left the game.",
                                                  u"The host has left the game."};
    for (const std::u16string& line : expected)
        EXPECT_TRUE(gShownTexts.count(line)) << mainTest_Narrow(line);

    // The multiplayer screens' error boxes, title and text as the screens pair them.
    const char* const boxes[][2] = {
        {"GUINET_NETERROR", "GUINET_NOTAVAIL"},      {"GUINET_NETERROR", "GUINET_NOCONNECT"},
        {"GUINET_HOSTERROR", "GUINET_USERCANCEL"},   {"GUINET_HOSTERROR", "GUINET_NOCONNECT"},
        {"GUINET_JOINERROR", "GUINET_WRONGLEVEL"},   {"GUINET_JOINERROR", "GUINET_WRONGVERSION"},
        {"GUINET_JOINERROR", "GUINET_GAMEFULL"},     {"GUINET_JOINERROR", "GUINET_WRONGPASSWORD"},
        {"GUINET_JOINERROR", "GUINET_NOGAMECONNECT"}, {"GUINET_JOINERROR", "GUINET_JOINCANCEL"},
        {"GUINET_JOINERROR", "GUINET_WRONGCHECKSUM"}, {"GUI_ABORT_GAME", "GUI_CONFIRM_ABORT"},
    };
    for (const auto& box : boxes)
        for (const char* key : box)
            Record(qxStrings_Get(key));
    // The looks a character may take, named by their model's base name in
    // capitals (the character editor, and the HUD's score list after the name).
    const std::string models = genMultiMenu_ModelsText();
    qxEditModelTable table{};
    ASSERT_EQ(qxGUIEditCharacter_ParseModels(models.data(), models.size(), &table), 1);
    int looks = 0;
    for (int i = 0; i < table.count; i++) {
        if (!table.entries[i].present)
            continue;
        std::string base = table.entries[i].file;
        base = base.substr(0, base.find('.'));
        for (char& c : base)
            c = (char)toupper((unsigned char)c);
        Record(qxStrings_Get(base.c_str()));
        looks++;
    }
    qxGUIEditCharacter_FreeModels(&table);
    EXPECT_GT(looks, 1);

    const std::vector<std::string> found = mainTest_DemoKeyTexts();
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

// The rank a character has, in every field the character screens show it
// (the editor's, the new-character form's, the list's and the choice's
// details), is shown whole in the menus' fonts: its lines fit the field's
// width and height. The editor's own buttons fit theirs, and its save button
// says nothing of a game: it saves the character.
TEST_F(MultiTextsTest, TheCharacterScreensShowEveryRankWholeAndTheEditorsOwnButtons)
{
    stdFontRec* fonts[3] = {};
    for (int i = 0; i < 3; i++) {
        const genBytes bytes = genFont_Build(genDemo_MenuFont(i));
        const std::string name = "font" + std::to_string(i) + ".sft";
        genText_MemPut(name, std::string(bytes.begin(), bytes.end()));
        fonts[i] = stdFont_Load(name.c_str(), 0, 0);
        ASSERT_NE(fonts[i], nullptr);
    }
    const auto fits = [&](int font, const stdRect& field, const char16_t* text) {
        return stdFont_MaxLineWidth(fonts[font], text, &field) <= field.width &&
               stdFont_TextHeight(fonts[font], text, &field) <= field.height;
    };
    const struct {
        const char* screen;
        int font;
        stdRect field;
    } rankFields[] = {
        {"the character editor", 0, {30, 60, 140, 20}},
        {"the new-character form", 0, {360, 360, 192, 30}},
        {"the character list", 1, {0, 330, 200, 40}},
        {"the character choice", 1, {0, 290, 200, 40}},
    };
    for (int rank = 0; rank <= 8; rank++) {
        char16_t text[128];
        qxGUINet_RankText(text, 128, rank);
        Record(text);
        for (const auto& f : rankFields)
            EXPECT_TRUE(fits(f.font, f.field, text))
                << f.screen << ": \"" << mainTest_Narrow(text) << "\" is "
                << stdFont_TextWidth(fonts[f.font], text) << " wide";
    }
    const struct {
        const char* key;
        stdRect field;
    } buttons[] = {{"GUI_CANCEL", {20, 430, 170, 40}}, {"GUI_FORCEPOWERS", {290, 430, 170, 40}},
                   {"GUI_SAVE", {470, 430, 170, 40}}};
    for (const auto& b : buttons) {
        const char16_t* text = qxStrings_Get(b.key);
        Record(text);
        EXPECT_TRUE(fits(2, b.field, text)) << b.key << ": \"" << mainTest_Narrow(text) << "\"";
    }
    const std::u16string save = qxStrings_Get("GUI_SAVE");
    EXPECT_EQ(save.find(u"Game"), std::u16string::npos) << mainTest_Narrow(save);
    const std::vector<std::string> found = mainTest_DemoKeyTexts();
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
    for (stdFontRec* font : fonts)
        stdFont_Free(font);
}

} // namespace
