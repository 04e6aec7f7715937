// The heads-up display.
#include "Main/qxHud.h"

#include "Engine/drevState.h"
#include "Gameplay/drevConsole.h"
#include "Engine/drevCamera.h"
#include "Gameplay/drevInventory.h"
#include "Gameplay/drevOverlayMap.h"
#include "Gameplay/drevPlayer.h"
#include "General/stdBitmap.h"
#include "General/stdFont.h"
#include "General/stdUtil.h"
#include "General/stdWFormat.h"
#include "Main/qxConsole.h"
#include "Main/qxGame.h"
#include "Main/qxMain.h"
#include "Main/qxPlayer.h"
#include "Main/qxStrings.h"
#include "Main/qxWin.h"
#include "Net/drevMulti.h"
#include "Platform/platFpu.h"
#include "Render/rendPrim3D.h"
#include "Win95/stdDisplay.h"
#include "Win95/stdInput.h"
#include "World/drevThing.h"

#include "Render/rendModel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Shared state of the HUD; every function here reaches it through S().
qxHudState qxHud_state;

// The ammo bin each weapon index draws from. A -1 entry means the weapon shows no ammo count:
// qxHud_AmmoOf and qxHud_GetAmmo return QXHUD_NO_AMMO for it, and the panel shows ":::".
const int qxHud_aAmmoBins[QXHUD_NUM_WEAPONS] = {-1, -1, 11, 11,  124, 90, 12, 15, 128, 12, 92,
                                                -1, 11, 11, 134, 12,  -1, 91, 128, -1, 90};

namespace {

// Inventory bins the panels read. SHOWN_UNSET is stored in aShown so that the next Changed on that
// slot reports a change and the indicator is redrawn.
enum : int {
    BIN_BATTERY = 13,
    BIN_POWER = 14,
    BIN_FIELD_LIGHT = 42,
    BIN_SHIELD = 60,
    SHOWN_UNSET = -100000,
};

// Indexed by the QXHUD bitmap indices; LoadBitmap adds the folder, the depth suffix and the
// extension.
const char* const kBitmapNames[QXHUD_NUM_BITMAPS] = {"statusLeft", "statusRight", "stFieldLite", "stFrc",
                                                     "stBat",      "stHealth",    "stShield",    "stFrcSuper"};
// Indexed by the QXHUD font indices. The message font has a separate small-screen file, which
// LoadFont picks.
const char* const kFontNames[QXHUD_NUM_FONTS] = {"HelthNum", "ArmorNum", "ArmorNumsSuper",
                                                 "AmoNums",  "AmoNumsSuper", "msgFont"};

qxHudState& S() { return qxHud_state; }

// Above 8 bits per pixel, the "16" variants of bitmaps and fonts are loaded and converted to the
// screen's colour format.
bool Deep() { return stdDisplay_curVideoMode.format.colorFormat.bpp > 8; }

[[noreturn]] void CannotLoad(const char* path) { qxWin_FatalError("ERR_CANNOT_LOAD_FILE %s", {stdWFormatArg(path)}); }

// Builds the path from the name and the current video mode. For example, "statusLeft" in a 16-bit
// mode becomes "ui\bm\statusLeft16.bm". A missing file is a fatal error, so the result is never
// null.
stdBitmap* LoadBitmap(const char* name)
{
    char path[128];
    stdUtil_Format(path, sizeof path, "ui\\bm\\%s%s.bm", name, Deep() ? "16" : "");
    stdBitmap* bitmap = stdBitmap_Load(path, 0, 0);
    if (!bitmap)
        CannotLoad(path);
    if (Deep())
        stdBitmap_ConvertColorFormat(&stdDisplay_curVideoMode.format.colorFormat, bitmap);
    return bitmap;
}

// A screen narrower than 512 or lower than 384 takes the message font's small file, e.g. a 320x200
// 8-bit mode loads "ui\sft\msgFonts.sft". Every other font keeps its name plus the depth suffix.
// The glyph strip is converted in deep modes as bitmaps are.
stdFontRec* LoadFont(int index)
{
    const bool small = stdDisplay_curVideoMode.format.width < 512 || stdDisplay_curVideoMode.format.height < 384;
    char path[128];
    if (index == QXHUD_MESSAGE_FONT && small)
        stdUtil_Format(path, sizeof path, "ui\\sft\\%s", Deep() ? "msgFont16s.sft" : "msgFonts.sft");
    else
        stdUtil_Format(path, sizeof path, "ui\\sft\\%s%s.sft", kFontNames[index], Deep() ? "16" : "");
    stdFontRec* font = stdFont_Load(path, 0, 0);
    if (!font)
        CannotLoad(path);
    if (Deep() && font->strip)
        stdBitmap_ConvertColorFormat(&stdDisplay_curVideoMode.format.colorFormat, font->strip);
    return font;
}

// Marks every indicator as not drawn, so the next DrawPanels redraws all of them.
void ResetShown()
{
    for (int32_t& v : S().aShown)
        v = SHOWN_UNSET;
}

// The first frame of a bitmap, which for the two panel bitmaps is the panel image itself. It is
// null when the bitmap is not loaded or has no frames.
tVBuffer* Panel(int which)
{
    stdBitmap* b = S().aBitmaps[which];
    return b && b->numFrames > 0 ? b->frames[0] : nullptr;
}

// An indicator's frame goes into a panel at the indicator's own offsets.
void PutFrame(int panel, int indicator, int frame)
{
    stdBitmap* b = S().aBitmaps[indicator];
    tVBuffer* dest = Panel(panel);
    if (!b || !dest || b->numFrames < 1)
        return;
    frame = frame < 0 ? 0 : frame >= b->numFrames ? b->numFrames - 1 : frame;
    stdDisplay_VBufferCopy(dest, b->frames[frame], b->xPos, b->yPos, nullptr, 0);
}

// Draws the three-character form from qxHud_FormatNumber into the panel bitmap. The width is
// clipped to the panel's right edge.
void PutNumber(int panel, int font, int x, int y, int value)
{
    stdFontRec* f = S().aFonts[font];
    tVBuffer* dest = Panel(panel);
    if (!f || !dest)
        return;
    char digits[4];
    qxHud_FormatNumber(value, digits);
    stdFont_DrawAscii(dest, f, x, y, dest->format.width - x, digits, 0);
}

// Returns 1 for an absent bitmap, so a (Frames - 1) * x product gives frame 0 instead of a
// negative index.
int Frames(int indicator) { return S().aBitmaps[indicator] ? S().aBitmaps[indicator]->numFrames : 1; }

// True when the value (or look) differs from the one drawn last.
bool Changed(int slot, int32_t value)
{
    if (S().aShown[slot] == value)
        return false;
    S().aShown[slot] = value;
    return true;
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// A bin the thing does not hold counts as 0.
float Amount(drevThingRec* p, int bin)
{
    return drevInventory_GetBinState(p, bin) ? drevInventory_GetBinAmount(p, bin) : 0.0f;
}

// Draws into the panel bitmaps themselves, not into the back buffer. An indicator is drawn only
// when its value differs from the one drawn last; CopyPanels then puts the panels on screen each
// frame. The three super flags are packed into one look value, e.g. flags 1,0,1 give 5. A new look
// unsets every slot before QXHUD_SHOWN_SUPER, so all numbers and bars are redrawn with the
// matching fonts and frames.
void DrawPanels(drevThingRec* p)
{
    const qxPlayerInfo* info = qxPlayer_GetLocalInfo();
    const int super1 = info && info->superFlag1;
    const int super2 = info && info->superFlag2;
    const int super4 = info && info->superFlag4;
    const int32_t superLook = super1 | super2 << 1 | super4 << 2;
    const bool superChanged = Changed(QXHUD_SHOWN_SUPER, superLook);
    if (superChanged)
        for (int i = 0; i < QXHUD_SHOWN_SUPER; i++)
            S().aShown[i] = SHOWN_UNSET;

    // Battery 0..200 maps linearly onto the bar, e.g. 100 with a 21-frame bar gives frame 20 * 100
    // / 200 = 10.
    const int battery = Clamp(platFpu_TruncateHeld(Amount(p, BIN_BATTERY)), 0, 200);
    if (Changed(QXHUD_SHOWN_BATTERY, battery))
        PutFrame(QXHUD_RIGHT_PANEL, QXHUD_BATTERY_BAR, (Frames(QXHUD_BATTERY_BAR) - 1) * battery / 200);
    // The field light is 1 only when the bin is held and activated, and it picks frame 1 or frame
    // 0.
    const int field = drevInventory_GetBinState(p, BIN_FIELD_LIGHT) && drevInventory_IsActivated(p, BIN_FIELD_LIGHT);
    if (Changed(QXHUD_SHOWN_FIELD, field))
        PutFrame(QXHUD_RIGHT_PANEL, QXHUD_FIELD_LIGHT, field);
    // Power runs inversely: 400 draws frame 0 and 0 draws the last frame. With super flag 4 set,
    // frame 0 of the super bitmap is drawn whatever the power.
    const int power = Clamp(platFpu_TruncateHeld(Amount(p, BIN_POWER)), 0, 400);
    if (Changed(QXHUD_SHOWN_POWER, power)) {
        if (super4)
            PutFrame(QXHUD_RIGHT_PANEL, QXHUD_SUPER_POWER, 0);
        else
            PutFrame(QXHUD_RIGHT_PANEL, QXHUD_POWER_BAR, (Frames(QXHUD_POWER_BAR) - 1) * (400 - power) / 400);
    }
    // Shield bars read against a fixed maximum of 200. Health bars read against the actor's own
    // maxHealth, while its number is the truncated health.
    const int shield = platFpu_TruncateHeld(Amount(p, BIN_SHIELD));
    if (Changed(QXHUD_SHOWN_SHIELD, shield)) {
        PutNumber(QXHUD_LEFT_PANEL, super2 ? QXHUD_SUPER_DIGITS : QXHUD_SHIELD_DIGITS, 23, 43, shield);
        PutFrame(QXHUD_LEFT_PANEL, QXHUD_SHIELD_BAR, qxHud_BarFrame(Frames(QXHUD_SHIELD_BAR), (float)shield, 200.0f));
    }
    const int health = platFpu_TruncateHeld(p->actor.health);
    if (Changed(QXHUD_SHOWN_HEALTH, health)) {
        PutNumber(QXHUD_LEFT_PANEL, super2 ? QXHUD_SUPER_DIGITS : QXHUD_HEALTH_DIGITS, 13, 35, health);
        PutFrame(QXHUD_LEFT_PANEL, QXHUD_HEALTH_BAR,
                 qxHud_BarFrame(Frames(QXHUD_HEALTH_BAR), p->actor.health, p->actor.maxHealth));
    }
    const int ammo = qxHud_GetAmmo(p);
    if (Changed(QXHUD_SHOWN_AMMO, ammo))
        PutNumber(QXHUD_RIGHT_PANEL, super1 ? QXHUD_SUPER_AMMO_DIGITS : QXHUD_AMMO_DIGITS, 13, 19, ammo);
}

// Keyed copies of both panels at the corners fixed in qxHud_Open, made every frame because the
// back buffer is redrawn.
void CopyPanels()
{
    tVBuffer* back = qxGame_state.backBuffer;
    if (!back)
        return;
    if (tVBuffer* left = Panel(QXHUD_LEFT_PANEL))
        stdDisplay_VBufferCopy(back, left, S().leftX, S().leftY, nullptr, STDVBUFFER_COPY_KEYED);
    if (tVBuffer* right = Panel(QXHUD_RIGHT_PANEL))
        stdDisplay_VBufferCopy(back, right, S().rightX, S().rightY, nullptr, STDVBUFFER_COPY_KEYED);
}

// Blanks the screen areas the panels cover with colour 0. qxHud_Erase uses this when the status
// panels stop being drawn.
void FillPanelAreas()
{
    tVBuffer* back = qxGame_state.backBuffer;
    tVBuffer* left = Panel(QXHUD_LEFT_PANEL);
    tVBuffer* right = Panel(QXHUD_RIGHT_PANEL);
    if (!back)
        return;
    if (left) {
        stdRect r{S().leftX, S().leftY, left->format.width, left->format.height};
        stdDisplay_VBufferFill(back, 0, &r);
    }
    if (right) {
        stdRect r{S().rightX, S().rightY, right->format.width, right->format.height};
        stdDisplay_VBufferFill(back, 0, &r);
    }
}

// The prompt and the typed text from its character `first` on.
void ComposeTalkLine(const char16_t* prompt, int first, char16_t line[256])
{
    int n = 0;
    for (; prompt && prompt[n] && n < 200; n++)
        line[n] = prompt[n];
    for (int i = first; i < S().talkLength && n < 255; i++)
        line[n++] = (char16_t)(uint8_t)S().talk[i];
    line[n] = 0;
}

// The line being typed keeps to the view like the lines sent, and its end,
// where the next character goes, stays in sight: a text too wide for the
// view shows the prompt and as much of the text's end as fits.
void ShowTalkLine()
{
    char16_t line[256];
    const char16_t* prompt = qxStrings_Get(S().talkMode == -1 ? "HUD_SENDTOALL" : "HUD_COMMAND");
    const stdFontRec* font = S().aFonts[QXHUD_MESSAGE_FONT];
    const int room = qxConsole_LineWidth();
    int first = 0;
    ComposeTalkLine(prompt, first, line);
    while (font && room > 0 && first < S().talkLength && stdFont_TextWidth(font, line) > room)
        ComposeTalkLine(prompt, ++first, line);
    qxConsole_SetLine(QXCONSOLE_TALK_LINE, line);
}

} // namespace

// Clears the typed text and the talking flag, drops the keyboard suppression set by
// qxHud_BeginTalk, removes the talk line and flushes pending input. It is also qxWin's close-talk
// callback.
void qxHud_EndTalk()
{
    S().talk[0] = 0;
    S().talkLength = 0;
    S().talking = 0;
    stdInput_bKeyboardSuppressed = 0;
    qxConsole_RemoveLine(QXCONSOLE_TALK_LINE);
    stdInput_Flush();
}

namespace {

bool InSession() { return (drevGameState[DREVGAME_SESSION] & DREVGAME_MULTIPLAYER) != 0; }

// A game-string format with its values through the checked formatter; a
// refused format shows nothing.
void ShowFormatted(const char* key, std::initializer_list<stdWFormatArg> args)
{
    char16_t text[256];
    if (stdWFormat_Format(text, 256, qxStrings_Get(key), args))
        qxConsole_PrintMessage(text);
}

// An empty line still ends talking. Text in mode -1 goes out as chat only while a multiplayer
// session is on. Otherwise it is first tried as a cheat, and any text not taken as a cheat runs as
// a console command.
void SubmitTalk()
{
    if (S().talkLength > 0) {
        // The handlers get a copy of the text; qxHud_EndTalk clears the original afterwards.
        char line[QXHUD_TALK_SIZE];
        memcpy(line, S().talk, sizeof line);
        if (S().talkMode == -1 && InSession())
            qxHud_SubmitChat(line);
        else if (!qxConsole_TryCheat(line))
            drevConsole_Execute(line);
    }
    qxHud_EndTalk();
}

void Lower(char* text)
{
    for (; *text; text++)
        *text = (char)tolower((unsigned char)*text);
}

// The message is always echoed locally through HUD_YOUSAY. To all, it is widened and sent with
// target -1. To a list, it is sent only when there is at least one recipient, so with none found
// only the local echo shows.
void SendLocal(const char* message, const int* recipients, int count, bool toAll)
{
    ShowFormatted("HUD_YOUSAY", {stdWFormatArg(message)});
    if (toAll) {
        char16_t wide[QXHUD_TALK_SIZE];
        stdUtil_CharToWide(wide, message, QXHUD_TALK_SIZE);
        drevMulti_SendChat(wide, -1, drevPlayer_localNum);
    } else if (count > 0) {
        drevMulti_SendChatList(message, count, recipients, drevPlayer_localNum);
    }
}

// A palette index as a pixel of the screen (itself in 8-bit modes).
uint32_t Pixel(int index)
{
    const stdColorFormat& f = stdDisplay_curVideoMode.format.colorFormat;
    const uint8_t* palette = stdDisplay_GetPalette();
    if (f.bpp <= 8 || !palette)
        return (uint32_t)index;
    return stdColor_PaletteIndexToPixel(index, palette, &f);
}

// Caches the target circles' screen pixels so DrawTarget converts nothing per frame. It must run
// again whenever the indices or the mode change, which qxHud_Open and qxHud_SetTargetColors do.
void ConvertTargetColors()
{
    for (int i = 0; i < 3; i++)
        S().aTargetPixels[i] = Pixel(S().aTargetColors[i]);
}

// Five distance bands with their colours, plus player, actor, item, weapon, other and team
// colours, all taken from palette indices. aBands is static like kLimits, so the pointers stored
// in the config stay valid after this returns.
void OpenMap()
{
    static const float kLimits[5] = {0.2f, 0.4f, 0.8f, 1.0f, 2.0f};
    static uint32_t aBands[5];
    for (int i = 0; i < 5; i++)
        aBands[i] = Pixel(1 + i);
    drevOverlayMapConfig c{};
    c.numBands = 5;
    c.aBandLimits = kLimits;
    c.aBandColors = aBands;
    c.playerColor = Pixel(6);
    c.playerHeadingColor = Pixel(7);
    c.actorColor = Pixel(114);
    c.actorHeadingColor = Pixel(116);
    c.itemColor = Pixel(11);
    c.weaponColor = Pixel(17);
    c.otherColor = Pixel(48);
    c.bRotate = (uint32_t)qxMain_playerOptions.rotateoverlaymap;
    // The same team palette indices as kTeamColors of the score lists.
    const int kTeams[DREVMAP_NUM_TEAMS] = {0, 6, 105, 31, 2};
    for (int i = 0; i < DREVMAP_NUM_TEAMS; i++)
        c.aTeamColors[i] = Pixel(kTeams[i]);
    drevOverlayMap_Open(&c);
}

// Draws only with the crosshair option on, a current camera of type 1, a local thing with neither
// tested flag bit set, and a canvas.
void DrawCrosshair(drevThingRec* local)
{
    if (!qxMain_playerOptions.crosshair || !drevCamera_pCurrent || drevCamera_pCurrent->type != 1 || !local ||
        (local->flags & 0x200) || (local->typeFlags & 0x20000000) || !qxGame_state.canvas)
        return;
    // Four segments, each {x0, y0, x1, y1}, from qxHud_CrosshairLines.
    int lines[4][4];
    qxHud_CrosshairLines(qxGame_state.screenWidth, qxGame_state.screenHeight, qxGame_state.view.centerX,
                         qxGame_state.view.centerY, lines);
    const uint32_t colour = Pixel(48);
    for (const auto& l : lines)
        drevMap_draw.drawLine(qxGame_state.canvas, l[0], l[1], l[2], l[3], colour, 0xFFFFFFFFu);
}

// The marked thing's position is projected to the screen; a point that does not project draws
// nothing this frame. The three circles take their pulsing radii from the game clock.
void DrawTarget()
{
    qxHudState& s = S();
    if (!s.targetOn || !s.target || !qxGame_state.canvas)
        return;
    rendScreenPoint at{};
    if (!rendPrim3D_ProjectPoint(&s.target->position, &at))
        return;
    float radii[3];
    qxHud_TargetRadii(drevClock.totalSecs, radii);
    for (int i = 0; i < 3; i++)
        drevMap_draw.drawCircle(qxGame_state.canvas, at.x, at.y, radii[i], 20.0f, s.aTargetPixels[i], 0xFFFFFFFFu);
}

// A development line showing power, the current item, and the current skill under a second
// "power:" label. Each append is guarded by n staying inside the buffer, so a failed or full first
// format stops the rest.
void ShowStatsLine(drevThingRec* p)
{
    if (!qxMain_devOptions.dispStats || !p || p->type != DREVTHING_PLAYER)
        return;
    char line[256];
    int n = stdUtil_Format(line, sizeof line, "power: %3.0f, ", Amount(p, BIN_POWER));
    const int item = drevInventory_GetCurItem(p);
    if (item >= 0 && n > 0 && n < (int)sizeof line)
        n += stdUtil_Format(line + n, sizeof line - (size_t)n, " item: %s,", drevInventory_aBinDefs[item].name);
    const int skill = drevInventory_GetCurSkill(p);
    if (skill > 0 && n > 0 && n < (int)sizeof line)
        stdUtil_Format(line + n, sizeof line - (size_t)n, " power: %s,", drevInventory_aBinDefs[skill].name);
    qxConsole_SetLineNarrow(QXCONSOLE_HUD_STATS_LINE, line);
}

// ---- Score lists ----

const int kTeamColors[QXHUD_NUM_TEAMS] = {0, 6, 105, 31, 2};

// Team 0 and any index out of range both give "GUI_NONE".
const char* TeamName(int team)
{
    static const char* const kNames[QXHUD_NUM_TEAMS] = {"GUI_NONE", "GUI_RED", "GUI_GOLD", "GUI_BLUE", "GUI_GREEN"};
    return team > 0 && team < QXHUD_NUM_TEAMS ? kNames[team] : kNames[0];
}

bool TeamGame() { return (drevMulti_modeFlags & 0x1) != 0; }

// The model's short name: "<BASE>_SHORT" from the game strings, else the base name looked up itself.
void ModelShortName(const drevThingRec* thing, char16_t* out, int size)
{
    out[0] = 0;
    const rendModel* model = thing ? thing->renderObj.model : nullptr;
    if (!model || !model->name[0])
        return;
    const char* base = model->name;
    for (const char* c = model->name; *c; c++)
        if (*c == '\\' || *c == '/')
            base = c + 1;
    char upper[16];
    int n = 0;
    for (; base[n] && base[n] != '.' && n < 15; n++)
        upper[n] = (char)toupper((unsigned char)base[n]);
    upper[n] = 0;
    char key[32];
    stdUtil_Format(key, sizeof key, "%s_SHORT", upper);
    const char16_t* text = qxStrings_Find(key);
    if (!text)
        text = qxStrings_Get(upper);
    int i = 0;
    for (; text && text[i] && i < size - 1; i++)
        out[i] = text[i];
    out[i] = 0;
}

// Shared drawing parameters of one score list. lineHeight is glyph height plus the font's extra
// spacing, and squareHeight is glyph height minus 2.
struct ScoreText {
    tVBuffer* back;
    const stdFontRec* font;
    int x;
    int lineHeight;
    int squareHeight;
};

// A keyed draw, clipped at the back buffer's right edge.
void Text(const ScoreText& t, int x, int y, const char16_t* text)
{
    stdFont_Draw(t.back, t.font, x, y, t.back->format.width - x, text, STDVBUFFER_COPY_KEYED);
}

// A score or count as the lists show it: "%4d".
void NumberText(int value, char16_t out[16])
{
    stdWFormat_Format(out, 16, u"%4d", {stdWFormatArg(value)});
}

void Number(const ScoreText& t, int x, int y, int value)
{
    char16_t digits[16];
    NumberText(value, digits);
    Text(t, x, y, digits);
}

// A 9-pixel-wide team colour square, starting one pixel below the text's top. Nothing is drawn for
// a team outside 0..QXHUD_NUM_TEAMS-1 or a font too low for a square.
void Square(const ScoreText& t, int x, int y, int team)
{
    if (team < 0 || team >= QXHUD_NUM_TEAMS || t.squareHeight < 1)
        return;
    stdRect r{x, y + 1, 9, t.squareHeight};
    stdDisplay_VBufferFill(t.back, Pixel(kTeamColors[team]), &r);
}

// Centred in the list's width: a text 100 wide in a list W wide starts at t.x + (W - 100) / 2.
void Title(const ScoreText& t, int y, const char* key)
{
    const char16_t* text = qxStrings_Get(key);
    const int width = stdFont_TextWidth(t.font, text);
    Text(t, t.x + (QXHUD_SCORE_WIDTH - width) / 2, y, text);
}

// The gap kept between a column's widest text and the next column.
constexpr int kColumnGap = 8;

// Each column starts where the list's layout puts it, or further right when
// the widest text of the column before would reach it (a long name or look).
void PlaceColumns(int count, const int* layout, const int* widest, int* out)
{
    for (int c = 0; c < count; c++)
        out[c] = c == 0 ? layout[0] : std::max(layout[c], out[c - 1] + widest[c - 1] + kColumnGap);
}

int NumberWidth(const ScoreText& t, int value)
{
    char16_t digits[16];
    NumberText(value, digits);
    return stdFont_TextWidth(t.font, digits);
}

// The team list's columns: name, player count and score, each a heading over
// its values (the counts and scores 10 right of their headings).
void DrawTeams(const ScoreText& t)
{
    const char16_t* heads[3] = {qxStrings_Get("HUD_TEAMNAME"), qxStrings_Get("HUD_TEAMPLAYERS"),
                                qxStrings_Get("HUD_TEAMSCORE")};
    int widest[3];
    for (int c = 0; c < 3; c++)
        widest[c] = stdFont_TextWidth(t.font, heads[c]);
    // Only teams qxHud_BuildScores marked present take a row, both when measuring and when
    // drawing.
    for (const qxHudTeamEntry& team : S().aTeams) {
        if (!team.present)
            continue;
        widest[0] = std::max(widest[0], stdFont_TextWidth(t.font, qxStrings_Get(TeamName(team.team))));
        widest[1] = std::max(widest[1], 10 + NumberWidth(t, team.players));
    }
    const int layout[3] = {t.x + 40, t.x + 80, t.x + 140};
    int x[3];
    PlaceColumns(3, layout, widest, x);
    Title(t, QXHUD_SCORE_TOP, "HUD_TEAMSCORESTITLE");
    for (int c = 0; c < 3; c++)
        Text(t, x[c], 80, heads[c]);
    // Headings sit at y 80, and rows start at y 100, one lineHeight apart.
    int y = 100;
    for (const qxHudTeamEntry& team : S().aTeams) {
        if (!team.present)
            continue;
        Square(t, t.x + 20, y, team.team);
        Text(t, x[0], y, qxStrings_Get(TeamName(team.team)));
        Number(t, x[1] + 10, y, team.players);
        Number(t, x[2] + 10, y, team.score);
        y += t.lineHeight;
    }
}

// Names are cut to 16 characters and looks to 10 inside parentheses. The measuring and drawing
// loops both call this, so the widths match the drawn texts.
void PlayerTexts(const qxHudScoreEntry& e, char16_t name[64], char16_t model[64])
{
    stdWFormat_Format(name, 64, u"%.16s", {stdWFormatArg(e.name)});
    stdWFormat_Format(model, 64, u"(%.10s)", {stdWFormatArg(e.model)});
}

// The player list's columns: name, look and score.
void DrawPlayers(const ScoreText& t)
{
    const qxHudState& s = S();
    const int last = std::min(s.numScores, s.scoreFirst + QXHUD_SCORE_PAGE);
    int widest[3] = {};
    char16_t name[64], model[64];
    for (int i = s.scoreFirst; i < last; i++) {
        PlayerTexts(s.aScores[i], name, model);
        widest[0] = std::max(widest[0], stdFont_TextWidth(t.font, name));
        widest[1] = std::max(widest[1], stdFont_TextWidth(t.font, model));
    }
    const int layout[3] = {t.x + 10, t.x + 130, t.x + 190};
    int x[3];
    PlaceColumns(3, layout, widest, x);
    Title(t, QXHUD_SCORE_TOP, "HUD_PLAYERSCORES");
    int y = 80;
    for (int i = s.scoreFirst; i < last; i++) {
        const qxHudScoreEntry& e = s.aScores[i];
        if (TeamGame() && e.team > 0)
            Square(t, t.x, y, e.team);
        PlayerTexts(e, name, model);
        Text(t, x[0], y, name);
        Text(t, x[1], y, model);
        Number(t, x[2], y, e.score);
        y += t.lineHeight;
    }
}

// Lists are rebuilt from the player table on every drawn frame. State 1 draws teams and state 2
// draws players. A message font without a glyph strip or frame draws nothing.
void DrawScores()
{
    qxHudState& s = S();
    const stdFontRec* font = s.aFonts[QXHUD_MESSAGE_FONT];
    tVBuffer* back = qxGame_state.backBuffer;
    if (s.scoreState == 0 || !font || !font->strip || font->strip->numFrames < 1 || !back)
        return;
    qxHud_BuildScores();
    const int glyphHeight = font->strip->frames[0]->format.height;
    const ScoreText t{back, font, s.scoreX, font->extraSpacing + glyphHeight, glyphHeight - 2};
    if (s.scoreState == 1)
        DrawTeams(t);
    else
        DrawPlayers(t);
}

// True when the whole score rectangle lies within the view rectangle, whose corners are inclusive.
bool ScoreAreaInsideView()
{
    const qxGameViewRect& v = qxGame_state.view;
    const int x = S().scoreX;
    return x >= v.left && QXHUD_SCORE_TOP >= v.top && x + QXHUD_SCORE_WIDTH - 1 <= v.right &&
           QXHUD_SCORE_TOP + QXHUD_SCORE_HEIGHT - 1 <= v.bottom;
}

// A score area lying wholly inside the view is not filled here. Otherwise it is blanked while a
// list shows, and for scoreClear more frames after it closes; qxHud_ToggleScores sets that count
// to 2.
void EraseScores()
{
    qxHudState& s = S();
    tVBuffer* back = qxGame_state.backBuffer;
    if (back && !ScoreAreaInsideView() && (s.scoreState != 0 || s.scoreClear > 0)) {
        stdRect r{s.scoreX, QXHUD_SCORE_TOP, QXHUD_SCORE_WIDTH, QXHUD_SCORE_HEIGHT};
        stdDisplay_VBufferFill(back, 0, &r);
    }
    if (s.scoreState == 0 && s.scoreClear > 0)
        s.scoreClear--;
}

} // namespace

// The list's left edge is 110 pixels left of the rounded view centre, e.g. a centre of 320 gives
// 210.
void qxHud_PlaceScoreArea() { S().scoreX = (int)std::lround(qxGame_state.view.centerX) - 110; }

// Every team entry is reset with its own team number. Each player slot in use adds one score entry
// with a truncated name and a short model name, and counts toward its team when the team index is
// in range. The stable sort keeps slot order among equal scores. In team games the team scores
// come from the session and are sorted too, so aTeams is then no longer indexed by team; each
// entry's team field says which one it is.
void qxHud_BuildScores()
{
    qxHudState& s = S();
    s.numScores = 0;
    for (int i = 0; i < QXHUD_NUM_TEAMS; i++)
        s.aTeams[i] = qxHudTeamEntry{i, 0, 0, 0};
    for (const drevPlayerRec& p : drevPlayer_aPlayers) {
        if (!(p.flags & DREVPLAYER_IN_USE))
            continue;
        qxHudScoreEntry& e = s.aScores[s.numScores++];
        int n = 0;
        for (; p.name[n] && n < QXHUD_SCORE_NAME - 1; n++)
            e.name[n] = p.name[n];
        e.name[n] = 0;
        ModelShortName(p.thing, e.model, QXHUD_SCORE_NAME);
        e.score = p.score;
        e.team = p.team;
        if (p.team >= 0 && p.team < QXHUD_NUM_TEAMS) {
            s.aTeams[p.team].present = 1;
            s.aTeams[p.team].players++;
        }
    }
    auto higher = [](const auto& a, const auto& b) { return a.score > b.score; };
    std::stable_sort(s.aScores, s.aScores + s.numScores, higher);
    if (TeamGame()) {
        for (int i = 0; i < QXHUD_NUM_TEAMS; i++)
            s.aTeams[i].score = drevMulti_aTeamScores[i];
        std::stable_sort(s.aTeams, s.aTeams + QXHUD_NUM_TEAMS, higher);
    }
}

// The scale factors are width/640 and height/480. For 640x480 with centre (320, 240): s = t = 1,
// the centre becomes (322, 242), the arms span 6..18 pixels from it, and the horizontal segments
// are 304..316 and 328..340. Arm lengths use the width scale on both axes.
void qxHud_CrosshairLines(int width, int height, float centerX, float centerY, int out[4][4])
{
    const float s = (float)width * 0.0015625f;
    const float t = (float)height * 0.0020833334f;
    const int x = (int)(centerX + 2.0f * s + 0.5f);
    const int y = (int)(centerY + 2.0f * t + 0.5f);
    const int j = (int)(18.0f * s + 0.5f);
    const int k = (int)(6.0f * s + 0.5f);
    const int lines[4][4] = {{x - j, y, x - k, y}, {x + k, y, x + j, y}, {x, y - j, x, y - k}, {x, y + k, x, y + j}};
    memcpy(out, lines, sizeof lines);
}

// Each radius is 20 * sin(200 degrees per second), with each circle 0.1 s behind the previous one.
// At 0.45 s the first radius is 20 * sin 90 = 20 and the second 20 * sin 70, about 18.8. The sine
// also goes negative.
void qxHud_TargetRadii(float seconds, float out[3])
{
    constexpr float kDegrees = 3.14159265f / 180.0f;
    for (int i = 0; i < 3; i++)
        out[i] = 20.0f * std::sin(200.0f * (seconds - 0.1f * (float)i) * kDegrees);
}

// QXHUD_NO_AMMO shows as ":::". Other values are clamped to 0..999 and zero-padded, e.g. 7 gives
// "007" and 1234 gives "999". out holds three characters and the terminator.
void qxHud_FormatNumber(int value, char out[4])
{
    if (value == QXHUD_NO_AMMO) {
        memcpy(out, ":::", 4);
        return;
    }
    stdUtil_Format(out, 4, "%03d", Clamp(value, 0, 999));
}

// Frame 0 means full and the last frame means empty. With 11 frames and health 75 of 100: 10 * 25
// / 100 = 2.5, truncated to frame 2. A maximum that is not positive, NaN included, gives the last
// frame, and no frames give 0.
int qxHud_BarFrame(int frames, float value, float maximum)
{
    if (frames < 1)
        return 0;
    if (!(maximum > 0.0f))
        return frames - 1;
    const float v = platFpu_Clamp(value, 0.0f, maximum);
    return platFpu_TruncateHeld((float)(frames - 1) * (maximum - v) / maximum);
}

// Returns QXHUD_NO_AMMO for an index out of range, a weapon without an ammo bin, or no amount. A
// negative amount shows as 0.
int qxHud_AmmoOf(int weapon, const float* amount)
{
    if (weapon < 0 || weapon >= QXHUD_NUM_WEAPONS || qxHud_aAmmoBins[weapon] < 0 || !amount)
        return QXHUD_NO_AMMO;
    const int value = platFpu_TruncateHeld(*amount);
    return value < 0 ? 0 : value;
}

// Follows current weapon bin, then weapon index, then ammo bin. Any missing link, or an ammo bin
// not held, gives QXHUD_NO_AMMO.
int qxHud_GetAmmo(drevThingRec* player)
{
    if (!player)
        return QXHUD_NO_AMMO;
    const int bin = drevInventory_GetCurWeapon(player);
    if (bin < 0)
        return QXHUD_NO_AMMO;
    const int weapon = drevInventory_BinToWeapon(bin);
    if (weapon < 0 || weapon >= QXHUD_NUM_WEAPONS || qxHud_aAmmoBins[weapon] < 0)
        return QXHUD_NO_AMMO;
    const int ammoBin = qxHud_aAmmoBins[weapon];
    if (!drevInventory_GetBinState(player, ammoBin))
        return QXHUD_NO_AMMO;
    const float amount = drevInventory_GetBinAmount(player, ammoBin);
    return qxHud_AmmoOf(weapon, &amount);
}

// Hands the talk callbacks to qxWin's game-key handling, clears any target and sets the default
// target palette indices 1, 2 and 3. No HUD files load until qxHud_Open.
int qxHud_Startup()
{
    S().started = 1;
    qxWin_gameKeyCalls.qxHud_IsTalkOpen = qxHud_IsTalkOpen;
    qxWin_gameKeyCalls.qxHud_CloseTalk = qxHud_EndTalk;
    qxWin_gameKeyCalls.qxHud_TalkChar = qxHud_TalkChar;
    qxHud_EndTarget();
    S().aTargetColors[0] = 1;
    S().aTargetColors[1] = 2;
    S().aTargetColors[2] = 3;
    return 1;
}

// The HUD is closed before the callbacks are removed, so a running talk line is ended first.
void qxHud_Shutdown()
{
    qxHud_Close();
    qxWin_gameKeyCalls.qxHud_IsTalkOpen = nullptr;
    qxWin_gameKeyCalls.qxHud_CloseTalk = nullptr;
    qxWin_gameKeyCalls.qxHud_TalkChar = nullptr;
    S().started = 0;
}

// Refused when not started, already open, or with the HUD disabled. It must follow the video mode
// change, because file variants, colour conversion and panel corners all read the current mode.
// Panels sit at the bottom corners: a 200x80 right panel on 640x480 goes at (440, 400). A missing
// file is fatal.
int qxHud_Open()
{
    qxHudState& s = S();
    if (!s.started || s.opened || qxMain_devOptions.noHUD)
        return 0;
    for (int i = 0; i < QXHUD_NUM_BITMAPS; i++)
        s.aBitmaps[i] = LoadBitmap(kBitmapNames[i]);
    ResetShown();
    const int w = stdDisplay_curVideoMode.format.width;
    const int h = stdDisplay_curVideoMode.format.height;
    tVBuffer* left = Panel(QXHUD_LEFT_PANEL);
    tVBuffer* right = Panel(QXHUD_RIGHT_PANEL);
    s.leftX = 0;
    s.leftY = left ? h - left->format.height : h;
    s.rightX = right ? w - right->format.width : w;
    s.rightY = right ? h - right->format.height : h;
    for (int i = 0; i < QXHUD_NUM_FONTS; i++)
        s.aFonts[i] = LoadFont(i);
    OpenMap();
    ConvertTargetColors();
    qxHud_PlaceScoreArea();
    s.scoreState = 0;
    s.statusCountdown = 0;
    s.statusHidden = 0;
    s.opened = 1;
    return 1;
}

// The overlay map is closed only when qxHud_Open opened it, which it does not do with the HUD
// disabled. Freed pointers are nulled, so a second call frees nothing.
void qxHud_Close()
{
    qxHudState& s = S();
    if (s.talking)
        qxHud_EndTalk();
    if (s.opened && !qxMain_devOptions.noHUD)
        drevOverlayMap_Close();
    for (stdBitmap*& b : s.aBitmaps) {
        if (b)
            stdBitmap_Free(b);
        b = nullptr;
    }
    for (stdFontRec*& f : s.aFonts) {
        if (f)
            stdFont_Free(f);
        f = nullptr;
    }
    // The target is a thing of the world being closed, and the score list
    // belongs to its session: neither may show in the next level.
    qxHud_EndTarget();
    s.scoreState = s.scoreFirst = s.scoreClear = 0;
    s.opened = 0;
}

// Erases the score area. While the local thing has the tested type flag set, the panel areas are
// blanked on the first two frames, and only with a view size below 10. Clearing the flag resets
// statusHidden, so the next hiding counts down again.
void qxHud_Erase()
{
    qxHudState& s = S();
    if (!s.opened)
        return;
    EraseScores();
    drevThingRec* local = qxGame_LocalThing();
    const bool hidden = local && (local->typeFlags & 0x800000);
    if (!hidden) {
        s.statusHidden = 0;
        return;
    }
    if (!s.statusHidden) {
        s.statusHidden = 1;
        s.statusCountdown = 2;
    }
    if (s.statusCountdown > 0 && qxMain_displaySettings.viewSize < 10) {
        FillPanelAreas();
        s.statusCountdown--;
    }
}

// The stats line is shown even with the HUD disabled. Crosshair, target and overlay map draw into
// the locked back buffer. Panels are then updated in their own bitmaps, and copied to the screen
// only for view sizes below 10.
void qxHud_Draw()
{
    qxHudState& s = S();
    if (!s.opened)
        return;
    drevThingRec* p = qxGame_LocalThing();
    ShowStatsLine(p);
    if (qxMain_devOptions.noHUD)
        return;
    // The lines go straight into the back buffer, whose pixels are there
    // only while it is locked, with or without a 3D device.
    tVBuffer* back = qxGame_state.backBuffer;
    const bool locked = back && stdDisplay_VBufferLock(back);
    if (drevOverlayMap_bVisible && qxGame_state.canvas)
        drevOverlayMap_Draw(qxGame_state.canvas);
    DrawCrosshair(p);
    DrawTarget();
    if (locked)
        stdDisplay_VBufferUnlock(back);
    // Panels show only for a local thing of the player type.
    if (p && p->type == DREVTHING_PLAYER)
        DrawPanels(p);
    DrawScores();
    if (qxMain_displaySettings.viewSize < 10)
        CopyPanels();
}

// Mode -1 sends to all and is chosen in multiplayer; mode -2 is the command prompt. It sets the
// keyboard suppression flag that qxHud_EndTalk clears.
void qxHud_BeginTalk()
{
    qxHudState& s = S();
    s.talk[0] = 0;
    s.talkLength = 0;
    s.talkMode = (drevGameState[DREVGAME_SESSION] & DREVGAME_MULTIPLAYER) ? -1 : -2;
    s.talking = 1;
    stdInput_bKeyboardSuppressed = 1;
    ShowTalkLine();
}

// Backspace drops the last character. Tab switches between chat and command only in multiplayer.
// Enter or newline submits and returns without redrawing, as the talk line is gone by then. Other
// characters are appended until QXHUD_TALK_SIZE - 1, and further ones are dropped.
void qxHud_TalkChar(int character)
{
    qxHudState& s = S();
    if (!s.talking)
        return;
    if (character == '\b') {
        if (s.talkLength > 0)
            s.talk[--s.talkLength] = 0;
    } else if (character == '\t') {
        if (drevGameState[DREVGAME_SESSION] & DREVGAME_MULTIPLAYER)
            s.talkMode = s.talkMode == -1 ? -2 : -1;
    } else if (character == '\r' || character == '\n') {
        SubmitTalk();
        return;
    } else if (s.talkLength < QXHUD_TALK_SIZE - 1) {
        s.talk[s.talkLength++] = (char)character;
        s.talk[s.talkLength] = 0;
    }
    ShowTalkLine();
}

int qxHud_IsTalkOpen() { return S().talking; }

// A null thing clears the pointer but leaves targetOn as it was; DrawTarget checks both.
void qxHud_SetTarget(drevThingRec* thing)
{
    S().target = thing;
    if (thing)
        S().targetOn = 1;
}

void qxHud_EndTarget()
{
    S().targetOn = 0;
    S().target = nullptr;
}

// All three indices must lie in 0..255, or nothing changes. The pixels are converted now only when
// the HUD is open; otherwise qxHud_Open converts them.
int qxHud_SetTargetColors(int a, int b, int c)
{
    for (int v : {a, b, c})
        if (v < 0 || v > 255) {
            qxMain_LogPrint("Target colours %d %d %d refused: palette indices are 0..255\n", a, b, c);
            return 0;
        }
    S().aTargetColors[0] = a;
    S().aTargetColors[1] = b;
    S().aTargetColors[2] = c;
    if (S().opened)
        ConvertTargetColors();
    return 1;
}

// Works only in a multiplayer session. From closed it opens the team list when the team flag is
// set and the 0x200 flag is clear, else the player list. Teams move on to players. Each later
// press pages 8 on, and closes once past the player count: with 10 players, first goes 0, 8, then
// 16 closes the list and sets two clearing frames.
void qxHud_ToggleScores()
{
    qxHudState& s = S();
    if (!InSession())
        return;
    s.scoreCount = 0;
    for (const drevPlayerRec& p : drevPlayer_aPlayers)
        s.scoreCount += (p.flags & DREVPLAYER_IN_USE) != 0;
    if (s.scoreState == 0) {
        const bool teams = (drevMulti_modeFlags & 0x1) && !(drevMulti_modeFlags & 0x200);
        s.scoreState = teams ? 1 : 2;
        s.scoreFirst = 0;
    } else if (s.scoreState == 1) {
        s.scoreState = 2;
        s.scoreFirst = 0;
    } else {
        s.scoreFirst += 8;
        if (s.scoreFirst > s.scoreCount) {
            s.scoreState = 0;
            s.scoreClear = 2;
        }
    }
}

// Leading blanks are skipped. A lone digit, optionally followed by blanks, is replaced by that
// profile taunt, e.g. "3" becomes taunt 3, while "3 apples" stays as typed. An undefined taunt
// prints a message and leaves out empty.
void qxHud_ExpandTaunt(const char* text, char* out, int outSize)
{
    while (*text == ' ' || *text == '\t')
        text++;
    stdUtil_Format(out, outSize, "%s", text);
    if (!isdigit((unsigned char)text[0]))
        return;
    const char* rest = text + 1;
    while (*rest == ' ' || *rest == '\t')
        rest++;
    // A digit that starts a longer text (a number in a sentence) is text.
    if (*rest)
        return;
    const int d = text[0] - '0';
    if (const char* taunt = qxPlayer_profile.aTaunts[d]) {
        stdUtil_Format(out, outSize, "%s", taunt);
        return;
    }
    ShowFormatted("TAUNT_UNDEFINED", {stdWFormatArg(d)});
    out[0] = 0;
}

// Never counts the local player and stops at max.
int qxHud_FindRecipients(const char* word, int* out, int max)
{
    int count = 0;
    // A one-character word only ever selects a team, by its position in "rgbn" plus one, e.g. "b"
    // is team 3. Any other letter gives -1 and matches only players whose team is -1.
    if (strlen(word) == 1) {
        const char* const kTeams = "rgbn";
        const char* at = strchr(kTeams, tolower((unsigned char)word[0]));
        const int team = at ? (int)(at - kTeams) + 1 : -1;
        for (int i = 0; i < DREVPLAYER_MAX && count < max; i++)
            if (i != drevPlayer_localNum && (drevPlayer_aPlayers[i].flags & DREVPLAYER_IN_USE) &&
                drevPlayer_aPlayers[i].team == team)
                out[count++] = i;
        return count;
    }
    // Longer words match any player whose name contains them, case ignored, e.g. "ann" matches
    // "Joanna".
    char wanted[QXHUD_TALK_SIZE];
    stdUtil_Format(wanted, sizeof wanted, "%s", word);
    Lower(wanted);
    for (int i = 0; i < DREVPLAYER_MAX && count < max; i++) {
        const drevPlayerRec& p = drevPlayer_aPlayers[i];
        if (i == drevPlayer_localNum || !(p.flags & DREVPLAYER_IN_USE))
            continue;
        char name[DREVPLAYER_NAME_SIZE * 2];
        stdUtil_WideToChar(name, p.name, sizeof name);
        Lower(name);
        if (strstr(name, wanted))
            out[count++] = i;
    }
    return count;
}

// "d=text" defines taunt d, replacing and freeing the old one, and writes the player file. A word
// ending in a colon before any blank sends privately: "b:3" sends taunt 3 to team 3, while "say
// this: now" goes to all, because the blank comes first. A colon in first place also sends to all.
void qxHud_SubmitChat(const char* text)
{
    if (isdigit((unsigned char)text[0]) && text[1] == '=') {
        // Taunts belong to the player: the profile keeps them for the next session.
        const int d = text[0] - '0';
        free(qxPlayer_profile.aTaunts[d]);
        qxPlayer_profile.aTaunts[d] = strdup(text + 2);
        ShowFormatted("TAUNT_DEFINED", {stdWFormatArg(d), stdWFormatArg(text + 2)});
        qxPlayer_WritePlayerFile(qxPlayer_profile.name);
        return;
    }
    char expanded[QXHUD_TALK_SIZE];
    const char* colon = strchr(text, ':');
    const char* blank = strchr(text, ' ');
    if (colon && colon > text && (!blank || colon < blank)) {
        char word[QXHUD_TALK_SIZE];
        stdUtil_Format(word, sizeof word, "%.*s", (int)(colon - text), text);
        int recipients[DREVPLAYER_MAX];
        const int count = qxHud_FindRecipients(word, recipients, DREVPLAYER_MAX);
        qxHud_ExpandTaunt(colon + 1, expanded, sizeof expanded);
        SendLocal(expanded, recipients, count, false);
        return;
    }
    qxHud_ExpandTaunt(text, expanded, sizeof expanded);
    SendLocal(expanded, nullptr, 0, true);
}

// Null while the HUD is closed, since qxHud_Close frees and nulls the fonts.
const stdFontRec* qxHud_GetMessageFont() { return S().aFonts[QXHUD_MESSAGE_FONT]; }
