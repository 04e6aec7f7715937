// The character screens and the editor: the blade and model tables and
// what the reader drops, model steps within a personality, the delayed
// preview load, Save and Cancel, and the character listing's filters over
// generated character files.
#include "Gameplay/drevPlayer.h"
#include "General/stdBitmap.h"
#include "Gui/qxGUICharacters.h"
#include "Gui/qxGUIDialog.h"
#include "Gui/qxGUIEditCharacter.h"
#include "Gui/qxGUIStartGame.h"
#include "Main/qxPlayer.h"
#include "Main/qxRes.h"
#include "Render/rendColormap.h"
#include "Render/rendCore.h"
#include "Win95/stdDisplay.h"
#include "genCharacter.h"
#include "genCore.h"
#include "genMultiMenu.h"
#include "qxGUITestSupport.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace guiTest;

TEST(QxEditTables, TheReaderKeepsGoodLinesAtTheirIndexAndDropsTheRest)
{
    const std::string blades = genMultiMenu_BladesText();
    qxEditBladeTable b{};
    ASSERT_EQ(qxGUIEditCharacter_ParseBlades(blades.data(), blades.size(), &b), 1);
    // The generated blade and model texts contain malformed lines on purpose; the stream messages
    // say which entry each one would have touched.
    ASSERT_EQ(b.count, 3);
    EXPECT_STREQ(b.entries[0].side, "bladegreen0.mat");
    EXPECT_STREQ(b.entries[1].tip, "bladered1.mat") << "the short line leaves blade 1 alone";
    EXPECT_STREQ(b.entries[2].picture, "blade2.bm") << "the climbing name is dropped";
    qxGUIEditCharacter_FreeBlades(&b);

    const std::string models = genMultiMenu_ModelsText();
    qxEditModelTable m{};
    ASSERT_EQ(qxGUIEditCharacter_ParseModels(models.data(), models.size(), &m), 1);
    ASSERT_EQ(m.count, 5);
    EXPECT_STREQ(m.entries[3].file, "kv.3do");
    EXPECT_STREQ(m.entries[4].file, "ku.3do");
    EXPECT_EQ(m.entries[1].personality, 2);
    qxGUIEditCharacter_FreeModels(&m);
}

TEST(QxEditTables, ACountOutsideTheFileGivesAnEmptyTable)
{
    // Every case must give count 0 and a null entry array: a declared count above the lines
    // present, a negative or zero count, no count line, empty text, or INT_MAX with no lines at
    // all.
    const char* cases[] = {
        "numblades: 3\n0: a.bm b.mat c.mat\n", // more than the lines
        "numblades: -1\n0: a.bm b.mat c.mat\n",
        "numblades: 0\n0: a.bm b.mat c.mat\n",
        "0: a.bm b.mat c.mat\n",
        "",
        "numblades: 2147483647\n",
    };
    for (const char* text : cases) {
        qxEditBladeTable b{};
        qxGUIEditCharacter_ParseBlades(text, strlen(text), &b);
        EXPECT_EQ(b.count, 0) << text;
        EXPECT_EQ(b.entries, nullptr) << text;
        // StepBlade on an empty table gives back 0.
        EXPECT_EQ(qxGUIEditCharacter_StepBlade(&b, 0, 1), 0) << "an empty table's arrows do nothing";
    }
}

TEST(QxEditTables, ModelStepsWrapWithinThePersonality)
{
    const std::string models = genMultiMenu_ModelsText();
    qxEditModelTable m{};
    qxGUIEditCharacter_ParseModels(models.data(), models.size(), &m);
    // As the cases expect, models 0, 2 and 4 are personality 1 and models 1 and 3 are personality
    // 2. So stepping +1 from 4 in personality 1 wraps to 0, and -1 from 0 wraps to 4. Personality
    // 9 has no models, and the start index 0 comes back.
    const struct {
        int from, step, personality, want;
    } cases[] = {
        {0, 1, 1, 2}, {2, 1, 1, 4}, {4, 1, 1, 0}, {0, -1, 1, 4}, {1, 1, 2, 3}, {3, 1, 2, 1}, {0, 1, 9, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qxGUIEditCharacter_StepModel(&m, c.from, c.step, c.personality), c.want)
            << c.from << " by " << c.step << " in personality " << c.personality;
    qxGUIEditCharacter_FreeModels(&m);
}

// ---- Screens over generated files ----------------------------------------------------

std::vector<std::string> g_loaded;
// g_loaded and g_frees record what the replaced preview load and free calls receive; SetUp clears
// them for each test.
int g_frees = 0;

class QxGuiCharTest : public GuiFixture {
protected:
    // The fixture exits after GuiFixture's own fatal failure so nothing starts on a broken base.
    // It then starts dialogs and resources, writes the personalities into the working directory,
    // and starts both screens. It also resets the local player, names it "hero" (the character
    // files live under player/hero), and swaps the preview calls for recorders.
    void SetUp() override
    {
        GuiFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(qxGUIDialog_Startup(), 1);
        qxRes_Startup();
        ASSERT_EQ(qxRes_InstallHooks(&hooks), 1);
        ASSERT_TRUE(genCharacter_WritePersonalities("."));
        ASSERT_EQ(qxGUIEditCharacter_Startup(), 1);
        ASSERT_EQ(qxGUICharacters_Startup(), 1);
        drevPlayer_aPlayers[0] = drevPlayerRec{};
        drevPlayer_pLocal = &drevPlayer_aPlayers[0];
        qxGUINetName(u"hero");
        g_loaded.clear();
        g_frees = 0;
        qxGUIEditCharacter_calls.loadPreviewModel = [](const char* file) {
            g_loaded.push_back(file);
            return 1;
        };
        qxGUIEditCharacter_calls.freePreviewModel = [] { g_frees++; };
    }
    void TearDown() override
    {
        // The replaced calls are put back first, and the modules are then shut down in reverse
        // order of their startup.
        qxGUIEditCharacter_calls = qxGUIEditCharacter_defaultCalls;
        qxGUICharacters_calls.edit = qxGUIEditCharacter_Show;
        drevPlayer_pLocal = nullptr;
        qxGUICharacters_Shutdown();
        qxRes_RemoveHooks();
        qxRes_Shutdown();
        qxGUIDialog_Shutdown();
        GuiFixture::TearDown();
    }
    // Copies the name, with its terminator, into the global player name that the screens read.
    static void qxGUINetName(const char16_t* name)
    {
        int i = 0;
        for (; name[i]; i++)
            qxGUI_aPlayerName[i] = name[i];
        qxGUI_aPlayerName[i] = 0;
    }
    // player/hero/<name>.mpc of a personality and rank.
    static void Character(const std::string& name, int personality, int rank)
    {
        // Writes a character file with the given personality and rank, scrambled by its file name
        // as the loader expects.
        genCharacterSpec spec;
        spec.personality = personality;
        spec.levels[1] = (float)rank; // bin 20
        const std::string file = name + ".mpc";
        ASSERT_TRUE(genCore_WriteFile("player/hero/" + file,
                                      genCharacter_Scramble(file, genCharacter_MpcText(spec))));
    }
    // Lists the characters that pass the filter and collects each row's name from its slot before
    // the list is freed. The row count is the value List returns.
    static int Rows(const qxGUICharFilter& filter, std::vector<std::u16string>* names = nullptr)
    {
        static stdMenuList list;
        static stdMenuElement box;
        const int rows = qxGUICharacters_List(&list, &box, 0, &filter);
        for (int i = 0; names && i < rows; i++)
            names->push_back(qxGUICharacters_Slot(i)->name);
        stdMenu_ListFree(&list);
        return rows;
    }
};

TEST_F(QxGuiCharTest, TheListingFiltersBySessionRulesAndListsOnlyValidNames)
{
    Character("ranked2", 1, 2);
    Character("ranked5", 1, 5);
    Character("guard", 2, 7);
    Character("bounty", 3, 7);
    Character("odd\ttab", 1, 2);
    Character("namewaytoolongforthirtyonecharacters", 1, 1);
    ClearLog();
    // Six files are written, but only four rows come back: the file with a tab in its name and the
    // over-long one are each left out with a warning.
    EXPECT_EQ(Rows({1, 0, 0, 0}), 4);
    for (const char* file : {"odd\ttab.mpc", "namewaytoolongforthirtyonecharacters.mpc"})
        EXPECT_TRUE(Logged(std::string("Character file '") + file + "' of player\\hero has no valid character name"))
            << file;
    std::vector<std::u16string> ranked;
    // With this filter only ranked2 passes; ranked5, guard and bounty are excluded.
    EXPECT_EQ(Rows({0, 1, 0, 3}, &ranked), 1);
    EXPECT_EQ(ranked, std::vector<std::u16string>{u"ranked2"});
    std::vector<std::u16string> personalities;
    EXPECT_EQ(Rows({0, 0, 0, 8}, &personalities), 2);
    EXPECT_EQ(Rows({0, 1, 3, 5}), 1);
}

// A personalities game's characters are all of rank 7; only one of the
// ranked type shows it. Moving the selection between such characters shows
// or hides the rank with each, on the list and on the choice alike.
TEST_F(QxGuiCharTest, TheRankShowsWithEachSelectedCharacterOfTheRankedType)
{
    Character("guard", 1, 7);
    Character("scout", 2, 7);
    // One sample per look: the personality of the slot named by element 3's value (-1 when there
    // is none), whether the rank heading and its value are visible, and the value's text.
    struct Seen {
        int personality;
        bool head, value;
        std::u16string text;
    };
    // These are static so that the capture-free look lambda can reach them.
    static std::vector<Seen> seen;
    static stdMenuRec* screen;
    static int head;
    const auto look = [] {
        const stdMenuElement* e = screen->elements;
        const qxCharacterRec* c = qxGUICharacters_Slot(e[3].value);
        seen.push_back({c ? c->personality : -1, e[head].visible != 0, e[head + 1].visible != 0, e[head + 1].text});
    };
    char16_t rank7[128];
    qxGUINet_RankText(rank7, 128, 7);
    for (const bool choice : {false, true}) {
        SCOPED_TRACE(choice ? "the choice" : "the list");
        screen = choice ? &qxGUICharacters_chooseMenu : &qxGUICharacters_listMenu;
        // The rank heading is element 12 on the choice screen and element 6 on the list screen;
        // its value is the next element.
        head = choice ? 12 : 6;
        seen.clear();
        // Three looks are taken: before moving down, after moving down (before moving up), and
        // after moving up (before escaping).
        Script({[=] {
                    look();
                    Press(SC_DOWN);
                },
                [=] {
                    look();
                    Press(SC_UP);
                },
                [=] {
                    look();
                    Press(SC_ESCAPE);
                }});
        if (choice) {
            qxCharacterRec chosen{};
            // Escaping the choice gives -1; element 9 must then hold the text for rank 7, the rank
            // passed in.
            EXPECT_EQ(qxGUICharacters_ShowChoose(&chosen, "mp", "one.qxl", 0, 7, 0), -1);
            EXPECT_EQ(std::u16string(qxGUICharacters_chooseMenu.elements[9].text), rank7) << "the game's rank";
        } else {
            qxGUICharacters_Show();
        }
        ASSERT_EQ(seen.size(), 3u);
        EXPECT_NE(seen[0].personality, seen[1].personality) << "both characters were looked at";
        for (const Seen& s : seen) {
            SCOPED_TRACE("personality " + std::to_string(s.personality));
            // Only the personality 1 character shows the rank heading and its value.
            EXPECT_EQ(s.head, s.personality == 1);
            EXPECT_EQ(s.value, s.personality == 1);
            if (s.personality == 1) {
                EXPECT_EQ(s.text, std::u16string(rank7));
            }
        }
    }
}

TEST_F(QxGuiCharTest, ThirtyThreeAdmissibleCharactersListThirtyTwo)
{
    for (int i = 0; i < 33; i++)
        Character("c" + std::to_string(100 + i), 2, 7);
    // Thirty-three characters pass the filter, but the listing returns 32 rows.
    EXPECT_EQ(Rows({1, 0, 0, 0}), 32);
}

TEST_F(QxGuiCharTest, ThreeModelClicksWithinASecondLoadOnlyTheLastAndSaveStoresTheChoice)
{
    ASSERT_TRUE(genMultiMenu_WriteTables("."));
    // The character starts on ky.3do with the red blade, so the preview's first load is ky.3do and
    // blade 1 is selected.
    qxPlayer_SetMpcInfo(u"knight", "ky.3do", "ky.snd", "bladered0.mat", "bladered1.mat");
    qxPlayer_character.personality = 1;
    qxPlayer_character.bSet = 1;
    // Model clicks come 100 ms apart, and the blade click follows 100 ms after the last one. Then
    // 700 ms pass with nothing new loaded, and after 300 more only kw.3do loads. The empty step
    // gives the loop one pass at the later time before Return saves.
    Script({[] {
                EXPECT_EQ(qxGUIEditCharacter_SelectedBlade(), 1) << "the character's own blade";
                ClickAt(560, 388);
                g_now += 100;
            },
            [] {
                ClickAt(560, 388);
                g_now += 100;
            },
            [] {
                ClickAt(318, 388); // back: ky -> kw -> ku -> kw
                g_now += 100;
            },
            [] { ClickAt(120, 388); }, // next blade
            [] { g_now += 700; },
            [] { EXPECT_EQ(g_loaded.size(), 1u) << "nothing loads within the second"; },
            [] { g_now += 300; },
            [] {},
            [] { Press(SC_RETURN); }});
    // Save stores the chosen model with its matching sound and the next blade's materials. The
    // count of frees equals the count of loads.
    EXPECT_EQ(qxGUIEditCharacter_Show(0), QXEDIT_ID_SAVE);
    EXPECT_EQ(g_loaded, (std::vector<std::string>{"ky.3do", "kw.3do"})) << "the first model, then only the last choice";
    char16_t name[32];
    char model[32], sound[32], side[32], tip[32];
    qxPlayer_GetMpcInfo(name, model, sound, side, tip);
    EXPECT_STREQ(model, "kw.3do");
    EXPECT_STREQ(sound, "kw.snd");
    EXPECT_STREQ(side, "saberblue0.mat");
    EXPECT_STREQ(tip, "saberblue1.mat");
    EXPECT_EQ(g_frees, 2);
}

TEST_F(QxGuiCharTest, WithoutTablesSaveKeepsTheCharactersModelAndBlade)
{
    // No tables are written here, so neither the model clicks nor the blade clicks can change
    // anything, and no preview is loaded.
    qxPlayer_SetMpcInfo(u"knight", "own.3do", "own.snd", "own0.mat", "own1.mat");
    qxPlayer_character.personality = 1;
    Script({[] {
                ClickAt(560, 388);
                ClickAt(120, 388);
            },
            [] { Press(SC_RETURN); }});
    EXPECT_EQ(qxGUIEditCharacter_Show(0), QXEDIT_ID_SAVE);
    char16_t name[32];
    char model[32], sound[32], side[32], tip[32];
    qxPlayer_GetMpcInfo(name, model, sound, side, tip);
    EXPECT_STREQ(model, "own.3do");
    EXPECT_STREQ(side, "own0.mat");
    EXPECT_TRUE(g_loaded.empty());
}

TEST_F(QxGuiCharTest, CancellingTheEditorOfANewCharacterLeavesNoFile)
{
    // A second file is written so the check can show that Cancel removes only the new character's
    // file.
    Character("fresh", 1, 0);
    Character("other", 1, 0);
    qxPlayer_SetMpcInfo(u"fresh", "", "", "", "");
    Script({[] { Press(SC_ESCAPE); }});
    // Show(1) opens the editor for a new character; escaping gives -1 and deletes fresh.mpc.
    EXPECT_EQ(qxGUIEditCharacter_Show(1), -1);
    EXPECT_FALSE(std::filesystem::exists("player/hero/fresh.mpc"));
    EXPECT_TRUE(std::filesystem::exists("player/hero/other.mpc"));
}

TEST_F(QxGuiCharTest, NoAdmissibleCharacterOpensTheNewFormWithTheSessionsTypeFixed)
{
    // The one character is personality 2, and with these ShowChoose arguments none is admissible,
    // so the screen opens with the box about it.
    Character("guard", 2, 7);
    static int edits;
    edits = 0;
    qxGUICharacters_calls.edit = [](int isNew) {
        edits += isNew;
        return -1;
    };
    // The box about no valid character, then the form: rank arrows wrap within 0..3.
    Script({[] { Press(SC_RETURN); },
            [] {
                EXPECT_FALSE(qxGUICharacters_newMenu.elements[5].visible) << "the personalities type is hidden";
                EXPECT_TRUE(qxGUICharacters_newMenu.elements[6].value);
                ClickAt(335, 370); // up: 3 -> 0
            },
            [] {
                EXPECT_EQ(qxPlayer_GetRank(), 0);
                ClickAt(310, 370); // down: 0 -> 3
            },
            [] {
                EXPECT_EQ(qxPlayer_GetRank(), 3);
                Press(SC_ESCAPE);
            },
            [] { Press(SC_ESCAPE); }});
    qxCharacterRec chosen{};
    // The choice returns the new form's id, yet the editor was never opened for a new character.
    EXPECT_EQ(qxGUICharacters_ShowChoose(&chosen, "mp", "one.qxl", 0, 3, 1), QXGUICHAR_ID_NEW);
    EXPECT_EQ(edits, 0);
}

// The first character of a session: the new form opens with its name field
// taking the keys, OK without a name says so inside the screen's frame, and
// once a name is given the choice under the form no longer shows it.
TEST_F(QxGuiCharTest, TheNewFormTakesTypingInItsNameAndItsComplaintCloses)
{
    // Stands in for the editor: it keeps the typed name, gives the character a model, sound and
    // blades, and reports Save, so that a file is written.
    qxGUICharacters_calls.edit = [](int) {
        char16_t name[32];
        char model[32], sound[32], side[32], tip[32];
        qxPlayer_GetMpcInfo(name, model, sound, side, tip);
        qxPlayer_SetMpcInfo(name, "ky.3do", "ky.snd", "bladered0.mat", "bladered1.mat");
        return (int)QXEDIT_ID_SAVE;
    };
    static const stdMenuElement* nameBox;
    static std::u16string complaint;
    static const stdMenuElement* errorLine;
    // Starts as a value that cannot pass the last check, so the test fails if the choice screen's
    // step never runs.
    static std::u16string choiceError = u"(not shown)";
    nameBox = nullptr;
    Script({[] { Press(SC_RETURN); }, // the box about no valid character
            [] {
                // Records which element has focus when the form first opens.
                nameBox = qxGUICharacters_newMenu.focused;
                // Pressing OK with the name still empty draws the complaint.
                Press(SC_RETURN);
            },
            [] {
                errorLine = &qxGUICharacters_newMenu.elements[0];
                complaint = errorLine->text;
                platWindow_ScriptText("Kay");
            },
            [] { Press(SC_RETURN); },
            [] {
                choiceError = qxGUICharacters_chooseMenu.elements[0].text;
                Press(SC_ESCAPE);
            }});
    qxCharacterRec chosen{};
    EXPECT_EQ(qxGUICharacters_ShowChoose(&chosen, "mp", "one.qxl", 0, 7, 0), -1);
    ASSERT_NE(nameBox, nullptr);
    EXPECT_EQ(nameBox->type, STDMENU_TEXT_BOX) << "the name field has the keys, not the personality list";
    EXPECT_EQ(complaint, std::u16string(qxStrings_Get("ERR_NO_PLAYER_NAME")));
    EXPECT_GT(errorLine->x, 10) << "inside the screen's frame";
    EXPECT_GT(errorLine->y, 10);
    // The complaint ends left of the name field, so it does not cover it.
    EXPECT_LE(errorLine->x + errorLine->width, nameBox->x) << "beside the name field, not over it";
    EXPECT_TRUE(std::filesystem::exists("player/hero/Kay.mpc")) << "the typed name made the character";
    EXPECT_EQ(choiceError, u"") << "the choice does not repeat the form's complaint";
}

TEST_F(QxGuiCharTest, RemoveDeletesExactlyTheSelectedCharactersFile)
{
    Character("alpha", 2, 7);
    Character("beta", 2, 7);
    static std::u16string removed;
    Script({[] {
                // The listing order is not fixed, so the test records which character is in slot 0
                // and checks the files against that.
                removed = qxGUICharacters_Slot(0)->name;
                ClickAt(440, 450); // Remove
            },
            [] { Press(SC_RETURN); }, // Yes
            [] { Press(SC_ESCAPE); }});
    qxGUICharacters_Show();
    const bool alphaGone = removed == u"alpha";
    ASSERT_TRUE(alphaGone || removed == u"beta");
    EXPECT_EQ(std::filesystem::exists("player/hero/alpha.mpc"), !alphaGone);
    EXPECT_EQ(std::filesystem::exists("player/hero/beta.mpc"), alphaGone);
    // Removing a character keeps the player/hero directory.
    EXPECT_TRUE(std::filesystem::exists("player/hero"));
}

TEST_F(QxGuiCharTest, AnInvalidNewNameEmptiesTheBox)
{
    Script({[] {
                platWindow_ScriptText("a*b");
                Press(SC_RETURN);
            },
            [] {
                EXPECT_EQ(qxGUICharacters_newMenu.elements[14].buffer[0], 0);
                Press(SC_ESCAPE);
            }});
    // After "a*b" is rejected, the name box (element 14) must be empty; escaping the form gives
    // -1.
    EXPECT_EQ(qxGUICharacters_ShowNew(-1, 0, 0), -1);
}

// Each blade's picture, as the editor loads it, is one upright blade over
// its ground in a few colours, not noise: the pixels off the ground make a
// single connected shape, tall and narrow; each blade glows in its own colour.
TEST_F(QxGuiCharTest, EachBladePictureIsOneUprightBladeInAFewColours)
{
    ASSERT_TRUE(genMultiMenu_WriteTables("."));
    std::set<uint8_t> cores;
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE("blade " + std::to_string(i));
        const std::string path = "ui\\bm\\blade" + std::to_string(i) + ".bm";
        stdBitmap* bitmap = stdBitmap_Load(path.c_str(), 0, 0);
        ASSERT_NE(bitmap, nullptr);
        tVBuffer* frame = stdMenu_BitmapFrame(bitmap, 0);
        ASSERT_NE(frame, nullptr);
        const int w = frame->format.width, h = frame->format.height;
        EXPECT_EQ(w, 50);
        EXPECT_EQ(h, 260);
        ASSERT_TRUE(stdDisplay_VBufferLock(frame));
        // Reads one pixel through the row pitch, which can be wider than the bitmap.
        const auto at = [&](int x, int y) { return frame->pixels[(size_t)y * frame->format.pitch + x]; };
        // The ground colour is taken from the top-left pixel.
        const uint8_t ground = at(0, 0);
        std::set<uint8_t> colours;
        std::vector<char> seen((size_t)w * h, 0);
        int shapes = 0, top = h, bottom = -1, left = w, right = -1;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                colours.insert(at(x, y));
                // Each pixel off the ground not yet seen starts a new shape.
                if (at(x, y) == ground || seen[(size_t)y * w + x])
                    continue;
                shapes++;
                // A stack-based flood fill over the four neighbours marks the whole shape and
                // widens its bounding box.
                std::vector<std::pair<int, int>> todo = {{x, y}};
                seen[(size_t)y * w + x] = 1;
                while (!todo.empty()) {
                    const auto [px, py] = todo.back();
                    todo.pop_back();
                    top = std::min(top, py), bottom = std::max(bottom, py);
                    left = std::min(left, px), right = std::max(right, px);
                    const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
                    for (const auto& d : steps) {
                        const int nx = px + d[0], ny = py + d[1];
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h || at(nx, ny) == ground ||
                            seen[(size_t)ny * w + nx])
                            continue;
                        seen[(size_t)ny * w + nx] = 1;
                        todo.push_back({nx, ny});
                    }
                }
            }
        // Each blade's core colour is sampled at the centre column, a third of the way down.
        cores.insert(at(w / 2, h / 3));
        stdDisplay_VBufferUnlock(frame);
        stdBitmap_Free(bitmap);
        EXPECT_LE(colours.size(), 12u) << "a few colours";
        EXPECT_EQ(shapes, 1) << "one connected shape";
        // The shape must be more than four times as tall as it is wide, and taller than 195 of the
        // 260 rows.
        EXPECT_GT(bottom - top + 1, 4 * (right - left + 1)) << "tall and narrow, upright";
        EXPECT_GT(bottom - top + 1, h * 3 / 4) << "the length of the picture";
    }
    EXPECT_EQ(cores.size(), 3u) << "each blade glows in its own colour";
}

// ---- The preview over generated models -------------------------------------------------

class QxGuiPreviewTest : public QxGuiCharTest {
protected:
    void SetUp() override
    {
        QxGuiCharTest::SetUp();
        if (HasFatalFailure())
            return;
        // Restores the real preview calls that the base SetUp replaced with recorders, so models
        // are actually loaded and drawn.
        qxGUIEditCharacter_calls = qxGUIEditCharacter_defaultCalls;
        ASSERT_EQ(rendCore_Startup(stdPlatform_pHS), 1);
        ASSERT_TRUE(genMultiMenu_WriteTables("."));
        qxPlayer_SetMpcInfo(u"knight", "ky.3do", "ky.snd", "bladered0.mat", "bladered1.mat");
        qxPlayer_character.personality = 1;
        qxPlayer_character.bSet = 1;
    }
    void TearDown() override
    {
        rendCore_Shutdown();
        QxGuiCharTest::TearDown();
    }

    static std::vector<uint8_t> Screen()
    {
        // Copies the surface row by row and drops the pitch padding. It gives an empty vector when
        // there is no surface or the lock fails.
        tVBuffer* s = stdMenu_state.drawSurface;
        std::vector<uint8_t> pixels;
        if (!s || !stdDisplay_VBufferLock(s))
            return pixels;
        for (int y = 0; y < s->format.height; y++)
            pixels.insert(pixels.end(), s->pixels + (size_t)y * s->format.pitch,
                          s->pixels + (size_t)y * s->format.pitch + s->format.width);
        stdDisplay_VBufferUnlock(s);
        return pixels;
    }
    static bool Inside(int x, int y)
    {
        return x >= QXEDIT_PREVIEW_X && x < QXEDIT_PREVIEW_X + QXEDIT_PREVIEW_SIZE && y >= QXEDIT_PREVIEW_Y &&
               y < QXEDIT_PREVIEW_Y + QXEDIT_PREVIEW_SIZE;
    }
    struct Frame {
        int changedOutside = 0;
        // changedOutside counts pixels outside the preview rectangle that differ after drawing.
        int lit = 0; // pixels inside the rectangle that are neither background nor cleared
        std::vector<uint8_t> pixels;
    };
    // One preview frame at the fake clock over the menu's background.
    static Frame DrawOnce()
    {
        // The rectangle's background is restored first, so pixels drawn there by an earlier frame
        // are not counted as new ones.
        const stdRect rect = {QXEDIT_PREVIEW_X, QXEDIT_PREVIEW_Y, QXEDIT_PREVIEW_SIZE, QXEDIT_PREVIEW_SIZE};
        stdMenu_RestoreBackground(&qxGUIEditCharacter_menu, &rect);
        const std::vector<uint8_t> before = Screen();
        qxGUIEditCharacter_DrawPreview(g_now);
        Frame f;
        f.pixels = Screen();
        const int width = stdMenu_state.drawSurface->format.width;
        // Pixels are compared up to the shorter of the two snapshots; the index is turned into x
        // and y with the surface width.
        for (size_t i = 0; i < before.size() && i < f.pixels.size(); i++) {
            const int x = (int)(i % (size_t)width), y = (int)(i / (size_t)width);
            if (!Inside(x, y))
                f.changedOutside += before[i] != f.pixels[i];
            else if (f.pixels[i] != 0 && f.pixels[i] != before[i])
                f.lit++;
        }
        return f;
    }
};

TEST_F(QxGuiPreviewTest, TheModelIsDrawnTurningInsideThePreviewAndNowhereElse)
{
    ASSERT_TRUE(genMultiMenu_WritePreview(".", {"ky.3do", "kw.3do", "ku.3do"}));
    static Frame first, later;
    Script({[] { first = DrawOnce(); },
            [] {
                g_now += 500;
                later = DrawOnce();
            },
            [] { Press(SC_ESCAPE); }});
    EXPECT_EQ(qxGUIEditCharacter_Show(0), -1);
    EXPECT_GT(first.lit, 2000) << "the figure covers a good part of the preview";
    EXPECT_EQ(first.changedOutside, 0);
    EXPECT_EQ(later.changedOutside, 0);
    // The two frames, drawn 500 ms apart on the fake clock, must differ.
    EXPECT_NE(first.pixels, later.pixels) << "half a second later the figure has turned and moved";
    // After the editor closes, the preview's colormap is cleared.
    EXPECT_EQ(rendColormap_pCurrent, nullptr) << "the preview's colormap is gone";
    // Opening the renderer in mode 1 must still work after the preview closes it.
    ASSERT_EQ(rendCore_Open(1), 1);
    EXPECT_EQ(rendCore_hardware, 1) << "the renderer was left closed for the level to open in its mode";
    rendCore_Close();
    // The hardware flag is reset by hand because the global carries over to later tests.
    rendCore_hardware = 0;
}

// The looks are a player's height, taller than the preview's eye holds at
// its own place: the figure shows whole, head to feet, as it turns, and
// fills a good part of the preview's height.
TEST_F(QxGuiPreviewTest, ATallFigureShowsWholeAsItTurns)
{
    ASSERT_TRUE(genMultiMenu_WritePreview(".", {"ky.3do"}));
    static std::vector<Frame> frames;
    static int width;
    frames.clear();
    const auto draw = [] {
        // Each frame is drawn 1700 ms after the one before, so the four frames show different
        // angles.
        g_now += 1700;
        frames.push_back(DrawOnce());
        width = stdMenu_state.drawSurface->format.width;
    };
    Script({draw, draw, draw, draw, [] { Press(SC_ESCAPE); }});
    qxGUIEditCharacter_Show(0);
    ASSERT_EQ(frames.size(), 4u);
    for (size_t n = 0; n < frames.size(); n++) {
        SCOPED_TRACE("frame " + std::to_string(n));
        int top = INT_MAX, bottom = -1, left = INT_MAX, right = -1;
        // The bounding box of non-zero pixels inside the preview must stay clear of all four edges
        // and span more than half its height.
        for (int y = 0; y < QXEDIT_PREVIEW_SIZE; y++)
            for (int x = 0; x < QXEDIT_PREVIEW_SIZE; x++)
                if (frames[n].pixels[(size_t)(QXEDIT_PREVIEW_Y + y) * width + QXEDIT_PREVIEW_X + x] != 0) {
                    top = std::min(top, y), bottom = std::max(bottom, y);
                    left = std::min(left, x), right = std::max(right, x);
                }
        ASSERT_GE(bottom, 0) << "the figure is drawn";
        EXPECT_GT(top, 0) << "the head is inside the preview";
        EXPECT_LT(bottom, QXEDIT_PREVIEW_SIZE - 1) << "the feet are inside the preview";
        EXPECT_GT(left, 0);
        EXPECT_LT(right, QXEDIT_PREVIEW_SIZE - 1);
        EXPECT_GT(bottom - top, QXEDIT_PREVIEW_SIZE / 2) << "the figure fills a good part of the preview";
    }
}

TEST_F(QxGuiPreviewTest, TheHeldModelIsDrawnAtTheHand)
{
    ASSERT_TRUE(genMultiMenu_WritePreview(".", {"ky.3do"}));
    static Frame frame;
    // The same script from the same time shows the same pose; the first run
    // only warms what the screen loads once.
    const auto run = [] {
        g_now = 100000;
        Script({[] { frame = DrawOnce(); }, [] { Press(SC_ESCAPE); }});
        qxGUIEditCharacter_Show(0);
        return frame;
    };
    // The first run's frame is discarded; it only loads what the screen keeps after the first
    // show.
    run();
    const Frame with = run();
    const Frame again = run();
    // With the held model's file removed, the next run draws the figure without it.
    std::filesystem::remove("3do/previewheld.3do");
    const Frame without = run();
    ASSERT_EQ(with.pixels, again.pixels) << "the runs are alike";
    int added = 0, lost = 0;
    for (size_t i = 0; i < with.pixels.size(); i++) {
        // Pixels lit only with the held model count as added, and pixels lit only without it count
        // as lost.
        added += with.pixels[i] != 0 && without.pixels[i] == 0;
        lost += with.pixels[i] == 0 && without.pixels[i] != 0;
    }
    EXPECT_GT(added, 40);
    EXPECT_EQ(lost, 0) << "the held model only adds to the figure";
}

TEST_F(QxGuiPreviewTest, APreviewThatCannotLoadDrawsNothingAndTheEditorStillWorks)
{
    const struct {
        const char* name;
        std::vector<std::string> models; // written as figures
        const char* damaged;             // model file written with junk
        bool colormap;
    } cases[] = {
        {"no model file", {}, nullptr, true},
        {"a damaged model file", {}, "3do/ky.3do", true},
        {"no colormap", {"ky.3do"}, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        // Each case starts from an empty 3do directory; an error from a directory that does not
        // exist is ignored.
        std::filesystem::remove_all("3do", ignored);
        ASSERT_TRUE(genMultiMenu_WritePreview(".", c.models));
        if (c.damaged) {
            // This junk overwrites the model file that the editor will try to load.
            ASSERT_TRUE(genCore_WriteFile(c.damaged, std::string("3DO 2.1\nsection: junk\n")));
        }
        if (!c.colormap)
            std::filesystem::remove("misc/cmp/UIColormap.cmp");
        static Frame f;
        Script({[] { f = DrawOnce(); }, [] { Press(SC_RETURN); }});
        EXPECT_EQ(qxGUIEditCharacter_Show(0), QXEDIT_ID_SAVE);
        // Even when the preview fails, nothing is drawn, the editor still saves, and the character
        // keeps ky.3do.
        EXPECT_EQ(f.lit, 0);
        EXPECT_EQ(f.changedOutside, 0);
        char16_t name[32];
        char model[32], sound[32], side[32], tip[32];
        qxPlayer_GetMpcInfo(name, model, sound, side, tip);
        EXPECT_STREQ(model, "ky.3do");
    }
}

} // namespace

