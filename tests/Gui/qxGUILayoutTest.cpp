// Every screen's texts in the demo's fonts and words stand whole inside the
// frame the demo draws round the screen (the dialog boxes' inside theirs):
// each element of every menu is drawn, the hidden ones too, with a stand-in
// for a text the screen fills in when it shows, a row in each list box and
// every hint in its screen's hint line; the font code's observer tells where
// each glyph's ink goes. The menus are drawn at 640 x 480 whatever the
// window's size (the window scales the picture), so one size covers them.
// Every entry of every list box, as its screen fills it when it runs, stands
// whole inside the box, each column of a row before the next.
#include "Gameplay/drevControl.h"
#include "General/stdFont.h"
#include "General/stdStrTable.h"
#include "Gui/qxGUICharacters.h"
#include "Gui/qxGUIControlSets.h"
#include "Gui/qxGUIDialog.h"
#include "Gui/qxGUIDisplay.h"
#include "Gui/qxGUIEditCharacter.h"
#include "Gui/qxGUIEsc.h"
#include "Gui/qxGUIForce.h"
#include "Gui/qxGUIKeyboard.h"
#include "Gui/qxGUILoading.h"
#include "Gui/qxGUIMain.h"
#include "Gui/qxGUIMap.h"
#include "Gui/qxGUIMouse.h"
#include "Gui/qxGUIMultiplayer.h"
#include "Gui/qxGUIMultiplayerScore.h"
#include "Gui/qxGUIObjectives.h"
#include "Gui/qxGUIPlayer.h"
#include "Gui/qxGUISaveLoad.h"
#include "Gui/qxGUISetup.h"
#include "Gui/qxGUISingleplayer.h"
#include "Gui/qxGUISound.h"
#include "Gui/qxGUIStartGame.h"
#include "Main/qxCog.h"
#include "Main/qxEpisode.h"
#include "Main/qxHudInv.h"
#include "Main/qxMainState.h"
#include "Main/qxPlayer.h"
#include "Main/qxRes.h"
#include "Net/drevMulti.h"
#include "Win95/stdInput.h"
#include "Win95/stdNet.h"
#include "genCharacter.h"
#include "genControlSet.h"
#include "genDemoText.h"
#include "genDemoUi.h"
#include "genEpisode.h"
#include "genSaveList.h"
#include "qxGUITestSupport.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace guiTest;

// A line of text the font code drew and where each of its glyphs' ink went.
struct DrawnLine {
    std::u16string text;
    int glyphsExpected = 0;
    int glyphsDrawn = 0;
    stdRect ink{0, 0, 0, 0}; // empty until a glyph with ink is drawn
    bool cut = false;        // a glyph lost ink rows at its place's bottom
};

std::vector<DrawnLine> gLines;

void ObserveText(const tVBuffer*, const char16_t* text, int length)
{
    DrawnLine line;
    line.text.assign(text, (size_t)length);
    for (char16_t c : line.text)
        line.glyphsExpected += c != u' ' && c != u'\t';
    gLines.push_back(line);
}

uint32_t FramePixel(const tVBuffer* frame, int x, int y)
{
    return frame->pixels[(size_t)y * frame->format.pitch + x];
}

void Include(stdRect* box, int left, int top, int right, int bottom)
{
    if (box->width <= 0) {
        *box = {left, top, right - left, bottom - top};
        return;
    }
    const int r = std::max(box->x + box->width, right), b = std::max(box->y + box->height, bottom);
    box->x = std::min(box->x, left);
    box->y = std::min(box->y, top);
    box->width = r - box->x;
    box->height = b - box->y;
}

// The ink of a glyph: its pixels other than the key colour (every pixel of a
// glyph copied without a key); rows past the copied part count as cut.
void ObserveGlyph(const tVBuffer*, const tVBuffer* frame, int x, int y, const stdRect* source, int flags)
{
    if (gLines.empty())
        return;
    DrawnLine& line = gLines.back();
    line.glyphsDrawn++;
    tVBuffer* f = const_cast<tVBuffer*>(frame);
    if (!stdDisplay_VBufferLock(f))
        return;
    const bool keyed = (flags & STDVBUFFER_COPY_KEYED) != 0;
    for (int gy = 0; gy < frame->format.height; gy++)
        for (int gx = 0; gx < source->width; gx++) {
            if (keyed && FramePixel(frame, source->x + gx, gy) == frame->transparentColor)
                continue;
            if (gy >= source->height)
                line.cut = true;
            else
                Include(&line.ink, x + gx, y + gy, x + gx + 1, y + gy + 1);
        }
    stdDisplay_VBufferUnlock(f);
}

bool Inside(const stdRect& inner, const stdRect& outer)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

std::string Narrow(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s)
        out += c < 128 ? (char)c : '?';
    return out;
}

std::string RectText(const stdRect& r)
{
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + " x " +
           std::to_string(r.height) + ")";
}

// What is wrong with a line drawn in its place (a frame, a box): lost
// letters, ink cut at the bottom of its row, ink outside the place.
template <class Add>
void LineFaults(const DrawnLine& line, const std::string& where, const stdRect& place, const char* placeName,
                const char* rowName, Add add)
{
    if (line.glyphsDrawn < line.glyphsExpected)
        add(where + " lost " + std::to_string(line.glyphsExpected - line.glyphsDrawn) + " of its letters");
    if (line.cut)
        add(where + " is cut at its " + rowName + "'s bottom");
    if (line.ink.width > 0 && !Inside(line.ink, place))
        add(where + " stands at " + RectText(line.ink) + ", outside the " + placeName + " " + RectText(place));
}

class QxGuiLayoutTest : public GuiFixture {
protected:
    // The demo's menu fonts, pictures and words over the generated ones.
    bool WriteMoreAssets(const std::string& folder) override
    {
        const std::string resource = folder + "/resource";
        return genDemo_WriteMenuLook(folder) &&
               genCore_WriteFile(resource + "/ui/qxstrings.uni", genText_StrTable(genDemo_GameStrings())) &&
               genCore_WriteFile(resource + "/misc/cogStrings.uni", genText_StrTable(genDemo_CogStrings()));
    }

    void SetUp() override
    {
        GuiFixture::SetUp();
        if (HasFatalFailure())
            return;
        for (auto startup :
             {qxGUIMultiplayer_Startup, qxGUIStartGame_Startup, qxGUISetup_Startup, qxGUIDisplay_Startup,
              qxGUIForce_Startup, qxGUIMain_Startup, qxGUIPlayer_Startup, qxGUISound_Startup, qxGUIEsc_Startup,
              qxGUIMap_Startup, qxGUIKeyboard_Startup, qxGUIJoystick_Startup, qxGUIDialog_Startup, qxGUIMouse_Startup,
              qxGUIControlOptions_Startup, qxGUIObjectives_Startup, qxGUITally_Startup, qxGUIMultiplayerScore_Startup,
              qxGUIEditCharacter_Startup, qxGUILoading_Startup, qxGUIGeneral_Startup, qxGUIGameplay_Startup,
              qxGUISingleplayer_Startup, qxGUICharacters_Startup, qxGUISaveLoad_Startup, qxGUIControlSets_Startup})
            ASSERT_EQ(startup(), 1);
        // The cutscene viewer is made on its first show, which the empty
        // script ends at once.
        std::filesystem::create_directories("player/Ann");
        std::ofstream("player/Ann/Ann.plr") << "version 2\ndiff 1\n";
        memcpy(qxGUI_aPlayerName, u"Ann", sizeof u"Ann");
        qxGUIMain_ShowCutscenes();
        stdMenu_SetAbort(0);
        stdBitmap* main = qxGUI_aBitmaps[QXGUI_BM_MAIN];
        ASSERT_EQ(qxGUI_EnterMenuMode(main ? main->palette : nullptr), 1);
    }
    void TearDown() override
    {
        qxGUI_aPlayerName[0] = 0;
        GuiFixture::TearDown();
    }

    // Draws an element as its screen would once it shows: a stand-in for a
    // text filled in then, a row in a list box.
    static void DrawFilled(stdMenuElement* e, stdMenuRec* menu)
    {
        static char16_t probe[] = u"Probe";
        static stdMenuListItem rows[] = {{probe, 0}, {nullptr, 0}};
        const stdMenuElement kept = *e;
        e->visible = 1;
        if (e->type == STDMENU_LABEL && (!e->text || !e->text[0]))
            e->text = probe;
        if (e->type == STDMENU_LIST_BOX) {
            e->items = rows;
            e->value = 0;
        }
        if (e->type == STDMENU_TEXT_BOX && e->buffer && !e->buffer[0] && e->value > 5)
            memcpy(e->buffer, u"Probe", sizeof u"Probe");
        stdMenu_DrawElement(e, menu, 0);
        if (e->type == STDMENU_TEXT_BOX && e->buffer && e->value > 5 && std::u16string(e->buffer) == u"Probe")
            e->buffer[0] = 0;
        *e = kept;
    }
};

struct Screen {
    const char* name;
    stdMenuRec* menu;
    bool dialog;
};

// Every menu of the game.
const std::vector<Screen>& Screens()
{
    static const std::vector<Screen> screens = {
        {"title", &qxGUILoading_titleMenu, false},
        {"level loading", &qxGUILoading_levelMenu, false},
        {"main menu", &qxGUIMain_menu, false},
        {"cutscene viewer", &qxGUIMain_viewerMenu, false},
        {"choose player", &qxGUIPlayer_chooseMenu, false},
        {"new player", &qxGUIPlayer_newMenu, false},
        {"single player", &qxGUISingleplayer_choiceMenu, false},
        {"episodes", &qxGUISingleplayer_episodeMenu, false},
        {"levels", &qxGUISingleplayer_levelMenu, false},
        {"setup", &qxGUISetup_menu, false},
        {"setup controls", &qxGUISetup_controlsMenu, false},
        {"general", &qxGUIGeneral_menu, false},
        {"gameplay", &qxGUIGameplay_menu, false},
        {"display", &qxGUIDisplay_menu, false},
        {"display advanced", &qxGUIDisplay_advancedMenu, false},
        {"sound", &qxGUISound_menu, false},
        {"keyboard", &qxGUIKeyboard_menu, false},
        {"mouse", &qxGUIMouse_menu, false},
        {"joystick", &qxGUIJoystick_menu, false},
        {"control options", &qxGUIControlOptions_menu, false},
        {"control sets", &qxGUIControlSets_menu, false},
        {"save and load", &qxGUISaveLoad_menu, false},
        {"escape menu", &qxGUIEsc_menu, false},
        {"map", &qxGUIMap_menu, false},
        {"powers", &qxGUIForce_menu, false},
        {"objectives", &qxGUIObjectives_menu, false},
        {"tally", &qxGUITally_menu, false},
        {"multiplayer", &qxGUIMultiplayer_choiceMenu, false},
        {"providers", &qxGUIMultiplayer_providerMenu, false},
        {"game list", &qxGUIMultiplayer_gameListMenu, false},
        {"waiting", &qxGUIMultiplayer_waitMenu, false},
        {"host settings", &qxGUIStartGame_menu, false},
        {"host advanced", &qxGUIStartGame_advancedMenu, false},
        {"player scores", &qxGUIMultiplayerScore_playerMenu, false},
        {"team scores", &qxGUIMultiplayerScore_teamMenu, false},
        {"character list", &qxGUICharacters_listMenu, false},
        {"load character", &qxGUICharacters_chooseMenu, false},
        {"new character", &qxGUICharacters_newMenu, false},
        {"character editor", &qxGUIEditCharacter_menu, false},
        {"message box", &qxGUIDialog_messageMenu, true},
        {"yes/no box", &qxGUIDialog_yesNoMenu, true},
    };
    return screens;
}

TEST_F(QxGuiLayoutTest, EveryScreensTextsStandWholeInsideTheirFrame)
{
    const int screenInset = GENDEMO_FRAME_INSET + 1;
    const stdRect screenFrame{screenInset, screenInset, QXGUI_MENU_WIDTH - 2 * screenInset,
                              QXGUI_MENU_HEIGHT - 2 * screenInset};
    const int dialogInset = GENDEMO_DIALOG_INSET + 1;
    const stdRect dialogFrame{GENUI_DIALOG_X + dialogInset, GENUI_DIALOG_Y + dialogInset,
                              GENUI_DIALOG_W - 2 * dialogInset, GENUI_DIALOG_H - 2 * dialogInset};
    const stdFontObserver observer{ObserveText, ObserveGlyph};
    stdFont_SetObserver(&observer);
    std::vector<std::string> faults;
    size_t linesSeen = 0;
    for (const Screen& s : Screens()) {
        stdMenuRec* menu = s.menu;
        if (!menu->elements) {
            faults.push_back(std::string(s.name) + " has no elements after start-up");
            continue;
        }
        const stdRect& frame = s.dialog ? dialogFrame : screenFrame;
        stdMenu_state.current = menu;
        auto check = [&](const std::string& what) {
            for (const DrawnLine& line : gLines)
                LineFaults(line, std::string(s.name) + ", " + what + ": \"" + Narrow(line.text) + "\"", frame, "frame",
                           "place", [&](const std::string& fault) { faults.push_back(fault); });
            linesSeen += gLines.size();
            gLines.clear();
        };
        for (int i = 0; menu->elements[i].type != STDMENU_END; i++) {
            stdMenuElement* e = &menu->elements[i];
            // The hint line shows the other elements' hints; a slot of no size is unused.
            if (i == menu->hintElement || e->width == 0 || e->height == 0)
                continue;
            gLines.clear();
            DrawFilled(e, menu);
            check("element " + std::to_string(i));
            if (menu->hintElement >= 0 && e->hint) {
                stdMenuElement* hint = &menu->elements[menu->hintElement];
                const char16_t* kept = hint->text;
                hint->text = e->hint;
                stdMenu_DrawElement(hint, menu, 0);
                hint->text = kept;
                check("the hint of element " + std::to_string(i));
            }
        }
    }
    stdMenu_state.current = nullptr;
    stdFont_SetObserver(nullptr);
    EXPECT_GT(linesSeen, 300u) << "the screens' texts were drawn";
    std::string list;
    for (const std::string& f : faults)
        list += "  " + f + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " texts out of place:\n" << list;
}

// The level's goals, one done and one in the other font, stand right of
// their check boxes, each whole inside the goal list's black window.
TEST_F(QxGuiLayoutTest, EachGoalStandsBesideItsCheckBox)
{
    static std::map<int, float> bins;
    bins = {{QXGUIOBJ_BIN_FIRST_GOAL, 1.0f},
            {QXGUIOBJ_BIN_GOAL_FLAGS, QXGUIOBJ_GOAL_SHOWN},
            {QXGUIOBJ_BIN_GOAL_FLAGS + 1, QXGUIOBJ_GOAL_SHOWN | QXGUIOBJ_GOAL_DONE},
            {QXGUIOBJ_BIN_GOAL_FLAGS + 2, QXGUIOBJ_GOAL_SHOWN | QXGUIOBJ_GOAL_ALTERNATE}};
    qxGUIObjectives_calls.getBin = [](int bin) { return bins.count(bin) ? bins[bin] : 0.0f; };
    // The screen drawn as it opens, and left at once.
    qxGUIObjectives_calls.runMenu = [](stdMenuRec* menu) {
        stdMenu_Open(menu);
        stdMenu_Close();
        return 1;
    };
    // The goals' texts are the level scripts' strings.
    ASSERT_NE(stdStrTable_Load(&qxCog_scriptStrings, "misc\\cogStrings.uni"), 0);
    const stdFontObserver observer{ObserveText, ObserveGlyph};
    stdFont_SetObserver(&observer);
    gLines.clear();
    qxGUIObjectives_Show();
    stdFont_SetObserver(nullptr);
    qxGUIObjectives_calls = qxGUIObjectives_defaultCalls;

    const stdMenuElement& list = qxGUIObjectives_aElements[QXGUIOBJ_EL_GOALS];
    const tVBuffer* box = stdMenu_BitmapFrame(qxGUI_aBitmaps[QXGUI_BM_OBJECTIVESCHECK], 0);
    ASSERT_NE(box, nullptr);
    const int boxRight = list.x + box->format.width;
    const stdRect window{list.x, list.y, list.width, list.height};
    std::set<std::u16string> goals;
    for (const DrawnLine& line : gLines) {
        bool goal = false;
        for (int i = 0; i < QXGUIOBJ_NUM_GOALS; i++)
            goal |= qxGUIObjectives_apGoals[i] && line.text == qxGUIObjectives_apGoals[i];
        if (!goal)
            continue;
        goals.insert(line.text);
        SCOPED_TRACE(Narrow(line.text));
        EXPECT_EQ(line.glyphsDrawn, line.glyphsExpected);
        EXPECT_GE(line.ink.x, boxRight) << "right of its box";
        EXPECT_TRUE(Inside(line.ink, window)) << RectText(line.ink);
    }
    EXPECT_EQ(goals.size(), 3u);
    stdStrTable_Free(&qxCog_scriptStrings);
}

// The tally's secrets line, held in a buffer of 32 characters, keeps the
// demo's words whole with and without secrets in the level.
TEST_F(QxGuiLayoutTest, TheTallysSecretsLineIsWhole)
{
    static std::map<int, float> bins;
    qxGUIObjectives_calls.getBin = [](int bin) { return bins.count(bin) ? bins[bin] : 0.0f; };
    qxGUIObjectives_calls.runMenu = [](stdMenuRec*) { return 1; };
    const std::u16string found = qxStrings_Get("GUI_SECRETS_FOUND");
    const struct {
        float found, secrets;
        std::u16string ending;
    } cases[] = {{0, 0, qxStrings_Get("GUI_NO_SECRETS")}, {100, 100, u"100/100"}};
    for (const auto& c : cases) {
        bins = {{QXGUIOBJ_BIN_SECRETS_FOUND, c.found}, {QXGUIOBJ_BIN_SECRETS, c.secrets}};
        ASSERT_EQ(qxGUITally_Show(), 1);
        const std::u16string shown = qxGUITally_aElements[QXGUITALLY_EL_SECRETS].text;
        EXPECT_EQ(shown.substr(0, found.size()), found) << Narrow(shown);
        EXPECT_TRUE(shown.size() >= c.ending.size() && shown.substr(shown.size() - c.ending.size()) == c.ending)
            << Narrow(shown) << " ends with " << Narrow(c.ending);
    }
    qxGUIObjectives_calls = qxGUIObjectives_defaultCalls;
}

// ---- List entries ----------------------------------------------------------------

// A name as long as a player's, a character's or a game's may be, in the
// demo font's widest letter: what a player can type that a list shows.
const std::u16string kLongestName(16, u'W');

// What the walk over the running screens' list boxes found: the entries
// each box showed, and each entry that did not stand whole in its box.
std::map<const stdMenuElement*, std::set<std::u16string>> gShownEntries;
std::set<std::string> gListFaults;

std::string ScreenName(const stdMenuRec* menu)
{
    for (const Screen& s : Screens())
        if (s.menu == menu)
            return s.name;
    return "an unnamed screen";
}

// Each entry of a list box as the box shows it: with each entry selected in
// turn (the list scrolls to the selection), every line drawn keeps all its
// letters inside the box's outline.
void WalkEntries(stdMenuElement* e, stdMenuRec* menu, tVBuffer* page, const std::string& where)
{
    const stdMenuDrawFn draw = e->draw ? e->draw : stdMenuTypeHandlers[STDMENU_LIST_BOX].draw;
    const stdRect inside{e->x + 1, e->y + 1, e->width - 2, e->height - 2};
    for (int selected = 0; e->items[selected].text; selected++) {
        e->value = selected;
        gLines.clear();
        draw(e, menu, page, 0);
        for (const DrawnLine& line : gLines)
            LineFaults(line, where + ": \"" + Narrow(line.text) + "\"", inside, "box", "row",
                       [](const std::string& fault) { gListFaults.insert(fault); });
    }
}

// The columns of an entry, as the tabbed drawing splits it.
std::vector<std::u16string> Columns(const std::u16string& entry)
{
    std::vector<std::u16string> columns;
    size_t start = 0;
    for (;;) {
        const size_t tab = entry.find(u'\t', start);
        columns.push_back(entry.substr(start, tab == std::u16string::npos ? tab : tab - start));
        if (tab == std::u16string::npos || tab + 1 == entry.size())
            return columns;
        start = tab + 1;
    }
}

// Each column of a tabbed entry ends before the next column's stop, so no
// column pushes the next out of line: the entry alone in the box, selected
// and not.
void CheckColumns(stdMenuElement* e, stdMenuRec* menu, tVBuffer* page, const std::string& where)
{
    if (!menu->tabStops)
        return;
    const stdMenuDrawFn draw = e->draw ? e->draw : stdMenuTypeHandlers[STDMENU_LIST_BOX].draw;
    stdMenuListItem* items = e->items;
    for (int i = 0; items[i].text; i++) {
        const std::vector<std::u16string> columns = Columns(items[i].text);
        for (int selected = 0; selected < 2 && columns.size() > 1; selected++) {
            stdMenuListItem alone[] = {items[i], {const_cast<char16_t*>(u"-"), 0}, {nullptr, 0}};
            e->items = alone;
            e->value = selected ? 0 : 1;
            gLines.clear();
            draw(e, menu, page, 0);
            for (size_t c = 0; c + 1 < columns.size() && c < gLines.size() && menu->tabStops[c]; c++) {
                const int stop = e->x + 6 + menu->tabStops[c];
                const stdRect& ink = gLines[c].ink;
                if (ink.width > 0 && ink.x + ink.width >= stop)
                    gListFaults.insert(where + ": \"" + Narrow(columns[c]) + "\" runs to " +
                                       std::to_string(ink.x + ink.width) + ", into the next column at " +
                                       std::to_string(stop));
            }
        }
    }
    e->items = items;
}

// An entry that reads as a key of the string tables shows a text they lack.
void CheckTexts(const stdMenuElement* e, const std::string& where)
{
    for (int i = 0; e->items[i].text; i++)
        for (int m = 0; m < stdStrTable_NumMisses(); m++)
            if (Narrow(e->items[i].text) == stdStrTable_GetMiss(m))
                gListFaults.insert(where + ": \"" + stdStrTable_GetMiss(m) + "\" is a key the texts lack");
}

// Walks each list box of the running screen, on a page of its own.
void WalkLists()
{
    stdMenuRec* menu = stdMenu_state.current;
    if (!menu || !menu->elements)
        return;
    stdVBufferFormat format = {};
    format.width = QXGUI_MENU_WIDTH;
    format.height = QXGUI_MENU_HEIGHT;
    format.colorFormat = stdColor_cfIndexed8;
    tVBuffer* page = stdDisplay_VBufferNew(&format, 0, 0, nullptr);
    const stdFontObserver observer{ObserveText, ObserveGlyph};
    stdFont_SetObserver(&observer);
    for (int i = 0; menu->elements[i].type != STDMENU_END; i++) {
        stdMenuElement* e = &menu->elements[i];
        if (e->type != STDMENU_LIST_BOX || !e->items)
            continue;
        const stdMenuElement kept = *e;
        const std::string where = ScreenName(menu) + ", list " + std::to_string(i);
        for (int k = 0; e->items[k].text; k++)
            gShownEntries[e].insert(e->items[k].text);
        WalkEntries(e, menu, page, where);
        CheckColumns(e, menu, page, where);
        CheckTexts(e, where);
        *e = kept;
    }
    stdFont_SetObserver(nullptr);
    gLines.clear();
    stdDisplay_VBufferFree(page);
}

// The steps of a screen: each walks the lists of the screen running at its
// tick and then acts.
std::function<void()> WalkThen(std::function<void()> act)
{
    return [act] {
        WalkLists();
        act();
    };
}

// A new player's keys: the defaults and the icon keys.
void NewPlayersKeys()
{
    drevControl_SetDefaults();
    qxHudInv_SetDefaultBindings();
}

// Every key a player may bind, each to a function the keyboard lists (as
// many to each as it holds): the key column shows every key's name.
void EveryKeyBound()
{
    drevControl_SetDefaults();
    int function = 0;
    for (int code = 1; code < DREVCONTROL_JOY_KEY_FIRST + 64; code++) {
        if (strcmp(qxGUIKeyboard_InputKey(code, 0), "KEY_UNKNOWN") == 0)
            continue;
        while (function < DREVCONTROL_MAXFUNCTIONS &&
               (!qxStrings_Find(drevControl_aFunctionNames[function]) ||
                (drevControl_aFunctionFlags[function] & DREVCONTROL_FN_AXIS) ||
                drevControl_aFunctions[function].count >= (uint32_t)DREVCONTROL_MAX_BINDINGS))
            function++;
        ASSERT_LT(function, DREVCONTROL_MAXFUNCTIONS) << "room for every key";
        drevControl_BindKey(function, code, 0);
    }
}

// The screens with list boxes, shown as a player meets them: the demo's
// episodes, texts and fonts, the program's own rows (devices, modes, keys,
// providers) and a player's files holding the longest names.
class QxGuiListTest : public QxGuiLayoutTest {
protected:
    stdInputAxis keptAxes[STDINPUT_NUM_AXES];
    stdInputJoystick keptJoysticks[2];

    void SetUp() override
    {
        QxGuiLayoutTest::SetUp();
        if (HasFatalFailure())
            return;
        gShownEntries.clear();
        gListFaults.clear();
        stdStrTable_ClearMisses();
        qxRes_Startup();
        ASSERT_EQ(qxRes_InstallHooks(&hooks), 1);
        ASSERT_EQ(drevControl_Startup(), 1);
        drevControl_SetDefaults();
        ASSERT_EQ(stdNet_Startup(), 1);
        ASSERT_TRUE(genEpisode_WriteDemoEpisodes("."));
        ASSERT_TRUE(genCharacter_WritePersonalities("."));
        memcpy(keptAxes, stdInput_aAxes, sizeof keptAxes);
        memcpy(keptJoysticks, stdInput_aJoysticks, sizeof keptJoysticks);
    }
    void TearDown() override
    {
        memcpy(stdInput_aAxes, keptAxes, sizeof keptAxes);
        memcpy(stdInput_aJoysticks, keptJoysticks, sizeof keptJoysticks);
        qxMain_devOptions = {};
        // The episodes' loads took their scripts' texts and the story.
        stdStrTable_Free(&qxCog_scriptStrings);
        qxEpisode_Free(&qxMainState_state.episode);
        qxGUIMultiplayer_calls = qxGUIMultiplayer_defaultCalls;
        drevMulti_calls = drevMulti_defaultCalls;
        stdNet_numSessions = 0;
        stdNet_Shutdown();
        drevControl_Shutdown();
        qxRes_RemoveHooks();
        qxRes_Shutdown();
        QxGuiLayoutTest::TearDown();
    }
};

TEST_F(QxGuiListTest, EveryEntryOfEveryListBoxStandsWholeInsideItsBox)
{
    // A player's files: players of each difficulty, a character, a saved
    // game and a control set, each named as long as it may be.
    const std::string longest(kLongestName.begin(), kLongestName.end());
    for (int difficulty = 0; difficulty < 3; difficulty++) {
        const std::string name = difficulty == 2 ? longest : "Player" + std::to_string(difficulty);
        std::filesystem::create_directories("player/" + name);
        std::ofstream("player/" + name + "/" + name + ".plr") << "version 2\ndiff " << difficulty << "\n";
    }
    genCharacterSpec character;
    character.personality = 1; // of a rank a ranked game admits
    const std::string mpc = longest + ".mpc";
    ASSERT_TRUE(
        genCore_WriteFile("player/Ann/" + mpc, genCharacter_Scramble(mpc, genCharacter_MpcText(character))));
    genSaveListHeader save;
    save.description = u"Level one~" + kLongestName;
    ASSERT_TRUE(genCore_WriteFile("player/Ann/msav0000.qxs", genSaveList_Header(save)));
    ASSERT_TRUE(genControlSet_Write("controls/set0000.ctm", QXGUICONTROLSETS_VERSION, kLongestName, 0));
    // The story's cutscenes, seen.
    std::vector<std::string> cutscenes;
    for (const genEpisodeEntry& entry : genEpisode_Demo())
        if (entry.kind == "Cutscene")
            cutscenes.push_back(entry.file);
    ASSERT_FALSE(cutscenes.empty());
    ASSERT_TRUE(genCore_WriteFile("player/Ann/Ann.plr", genEpisode_Profile(2, 1, {}, cutscenes)));
    // Every input a mouse and two joysticks can have.
    for (stdInputAxis& axis : stdInput_aAxes)
        axis.flags |= STDINPUT_AXIS_PRESENT;
    for (stdInputJoystick& joystick : stdInput_aJoysticks)
        joystick = {1, 1, 1, 16, 0};
    // The games open to join: none, then one of the longest name.
    static std::vector<stdNetSession> games;
    games.clear();
    drevMulti_calls.enumSessions = [](int, const char16_t*) {
        stdNet_numSessions = (int)games.size();
        for (size_t i = 0; i < games.size(); i++)
            stdNet_aSessions[i] = games[i];
        return 0;
    };
    drevMulti_calls.initConnection = [](int) { return 0; };
    drevMulti_calls.closeConnection = [] {};
    qxMain_devOptions.devMode = qxMain_devOptions.displayConfig = 1;
    ASSERT_EQ(qxGUISingleplayer_Startup(), 1);

    const auto escape = [] { Press(SC_ESCAPE); };
    const auto walkAndLeave = WalkThen(escape);
    const struct {
        const char* name;
        std::function<void()> show;
        std::vector<std::function<void()>> steps;
    } screens[] = {
        {"display and its advanced screen", [] { qxGUIDisplay_Show(); },
         {WalkThen([] { ClickAt(320, 450); }), walkAndLeave, walkAndLeave}},
        {"cutscene viewer", [] { qxGUIMain_ShowCutscenes(); }, {walkAndLeave}},
        {"choose player", [] { qxGUIPlayer_ShowChoosePlayer(0); }, {walkAndLeave}},
        // Both episodes' levels: the first row's, then the second's.
        {"single player's episodes and levels", [] { qxGUISingleplayer_Show(); },
         {WalkThen([] { ClickAt(98, 110); }), WalkThen([] { Press(SC_RETURN); }), walkAndLeave,
          WalkThen([] { ClickAt(98, 110); }), WalkThen([] {
              Press(SC_DOWN);
              Press(SC_RETURN);
          }),
          walkAndLeave, walkAndLeave}},
        {"keyboard with a new player's keys", [] {
             NewPlayersKeys();
             qxGUIKeyboard_Show();
         },
         {walkAndLeave}},
        {"keyboard with every key bound", [] {
             EveryKeyBound();
             qxGUIKeyboard_Show();
         },
         {walkAndLeave}},
        {"mouse", [] {
             NewPlayersKeys();
             qxGUIMouse_Show();
         },
         {walkAndLeave}},
        {"joystick, turned on", [] {
             NewPlayersKeys();
             drevControl_settings &= ~DREVCONTROL_JOYSTICK_DISABLED;
             qxGUIJoystick_Show();
         },
         {walkAndLeave}},
        {"control sets", [] { qxGUIControlSets_Show(0); }, {walkAndLeave}},
        {"load", [] { qxGUISaveLoad_Show(0); }, {walkAndLeave}},
        {"providers and games", [] { qxGUIMultiplayer_Show(); },
         {[] { ClickAt(180, 100); }, WalkThen([] { Press(SC_RETURN); }), WalkThen([] {}),
          WalkThen([] {
              stdNetSession game{};
              std::copy(kLongestName.begin(), kLongestName.end(), game.name);
              games.push_back(game);
              g_now += QXGUIMULTI_REFRESH_MS; // the list is asked again
          }),
          WalkThen([] {}), walkAndLeave, walkAndLeave}},
        {"host settings", [] {
             qxHostSettings settings{};
             qxGUIStartGame_Show(&settings);
         },
         {walkAndLeave}},
        {"characters", [] { qxGUICharacters_Show(); }, {walkAndLeave}},
        {"load character", [] {
             qxCharacterRec character{};
             qxGUICharacters_ShowChoose(&character, "arena", "arena.qxl", 0, 8, 1);
         },
         {walkAndLeave}},
        {"new character", [] { qxGUICharacters_ShowNew(-1, 0, 0); }, {walkAndLeave}},
    };
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.name);
        Script(screen.steps);
        screen.show();
        EXPECT_EQ(g_next, screen.steps.size()) << "every step played";
        stdMenu_SetAbort(0);
    }

    // Every list box of every screen showed entries.
    for (const Screen& s : Screens())
        for (int i = 0; s.menu->elements && s.menu->elements[i].type != STDMENU_END; i++)
            if (s.menu->elements[i].type == STDMENU_LIST_BOX && gShownEntries[&s.menu->elements[i]].empty())
                gListFaults.insert(std::string(s.name) + ", list " + std::to_string(i) + " showed no entry");
    std::string list;
    for (const std::string& f : gListFaults)
        list += "  " + f + "\n";
    EXPECT_TRUE(gListFaults.empty()) << gListFaults.size() << " list entries out of place:\n" << list;
}

} // namespace
