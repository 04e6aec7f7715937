// The icon bar and the items file.
#include "Main/qxHudInv.h"

#include "Cog/drevCog.h"
#include "Engine/drevState.h"
#include "Gameplay/drevControl.h"
#include "Gameplay/drevInventory.h"
#include "General/stdBitmap.h"
#include "General/stdFont.h"
#include "General/stdScan.h"
#include "General/stdTextFile.h"
#include "General/stdUtil.h"
#include "Main/qxGame.h"
#include "Main/qxMain.h"
#include "Main/qxPlayer.h"
#include "Main/qxWin.h"
#include "Platform/platClock.h"
#include "Platform/platFpu.h"
#include "Win95/stdDisplay.h"
#include "World/drevThing.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// The one icon-bar state shared by every function here; being a global, it starts zeroed, so
// pointers begin null and counters at zero.
qxHudInvState qxHudInv_state;

namespace {

qxHudInvState& S() { return qxHudInv_state; }


// A script name from the items file names a file in the script folder and
// nothing else: no folders, no drive, no parent steps.
bool PlainName(const char* name)
{
    // Null and empty names are refused before any search.
    if (!name || !*name)
        return false;
    // A slash, backslash, colon or any ".." anywhere in the name refuses it, so "a..b" is refused
    // as well.
    return !strpbrk(name, "/\\:") && !strstr(name, "..");
}

// Scans the current items line from its sixth token on (after name, bin, min, max and flags) for
// "cog" keys that carry a value; the cog of the last accepted one is returned, or null when none
// is accepted.
drevCogRec* BinScript(int bin)
{
    drevCogRec* cog = nullptr;
    for (int i = 5; i < stdTextFile_args.numTokens; i++) {
        const stdTextFileArg& word = stdTextFile_args.tokens[i];
        // A token whose value pointer equals its key pointer is skipped, as is any key other than
        // "cog".
        if (strcmp(word.key, "cog") != 0 || word.value == word.key)
            continue;
        if (!PlainName(word.value)) {
            qxMain_LogPrint("items: the script name '%s' of bin %d is no plain name; ignored\n", word.value, bin);
            continue;
        }
        cog = drevCog_CreateFromScript(word.value);
        // In a multiplayer session the bin's script is flagged local.
        if (cog && (drevGameState[DREVGAME_SESSION] & DREVGAME_MULTIPLAYER))
            cog->flags |= DREVCOG_FLAG_LOCAL;
    }
    return cog;
}

// Takes the pointer by reference and nulls it, so freeing twice, or freeing a slot that was never
// loaded, does nothing.
void FreeBitmap(stdBitmap*& b)
{
    if (b)
        stdBitmap_Free(b);
    b = nullptr;
}

// Loads from the ui\bm folder; above 8 bits per pixel the bitmap is converted to the display's
// colour format, while 8-bit bitmaps stay as loaded.
stdBitmap* LoadConverted(const char* name)
{
    char path[128];
    stdUtil_Format(path, sizeof path, "ui\\bm\\%s", name);
    stdBitmap* b = stdBitmap_Load(path, 0, 0);
    if (b && stdDisplay_curVideoMode.format.colorFormat.bpp > 8)
        stdBitmap_ConvertColorFormat(&stdDisplay_curVideoMode.format.colorFormat, b);
    return b;
}

// Null unless the local thing exists and is of player type, so the bar is never drawn for other
// kinds of things.
drevThingRec* Player()
{
    drevThingRec* t = qxGame_LocalThing();
    return t && t->type == DREVTHING_PLAYER ? t : nullptr;
}

// Draws keyed onto the current target's back buffer; the frame is clamped, so frame 5 of a 3-frame
// bitmap draws frame 2, and -1 draws frame 0.
void Blit(stdBitmap* b, int frame, int x, int y)
{
    tVBuffer* back = qxHudInv_GetTarget().back;
    if (!b || !back || b->numFrames < 1)
        return;
    stdDisplay_VBufferCopy(back, b->frames[std::clamp(frame, 0, b->numFrames - 1)], x, y, nullptr,
                           STDVBUFFER_COPY_KEYED);
}

// Fills with colour 0, which is how the erase step clears old icons.
void Fill(int x, int y, int w, int h)
{
    tVBuffer* back = qxHudInv_GetTarget().back;
    if (!back)
        return;
    stdRect r{x, y, w, h};
    stdDisplay_VBufferFill(back, 0, &r);
}

// Stacks the activated bins that have icons down the right-hand column, skill bins first, then
// item bins in bin order, with row r at y = 8 + QXHUDINV_ROW_STEP * r, and stops at
// layout.maxRows.
void DrawColumn(drevThingRec* p)
{
    qxHudInvState& s = S();
    int rows = 0;
    auto tryBin = [&](int bin) {
        stdBitmap* icon = drevInventory_aBinDefs[bin].icon;
        if (rows >= s.layout.maxRows || !icon || !drevInventory_IsActivated(p, bin))
            return;
        Blit(icon, 0, s.layout.columnX, 8 + QXHUDINV_ROW_STEP * rows);
        rows++;
    };
    for (int i = 0; i < s.numSkillBins; i++)
        tryBin(s.aSkillBins[i]);
    for (int bin = 0; bin < QXHUDINV_NUM_BINS; bin++)
        if (drevInventory_aBinDefs[bin].flags & QXHUDINV_GROUP_ITEMS)
            tryBin(bin);
    // When the column shrinks, the vacated rows are queued for two erases; for example, going from
    // 4 rows to 2 sets first 2, last 3; a pending erase widens the range instead of replacing it.
    if (rows < s.columnRows) {
        s.columnFirst = s.columnErase > 0 ? std::min(s.columnFirst, rows) : rows;
        s.columnLast = std::max(s.columnLast, s.columnRows - 1);
        s.columnErase = 2;
    }
    s.columnRows = rows;
}

void StopShowing()
{
    S().showItems = 0;
    S().showSkills = 0;
}

// Draws one icon of the carousel; false when its amount is gone (the
// carousel stops).
bool DrawSlot(drevThingRec* p, int bin, int x)
{
    qxHudInvState& s = S();
    // Falls back to the default icon; with neither icon the slot is skipped but the carousel goes
    // on.
    stdBitmap* icon = drevInventory_aBinDefs[bin].icon ? drevInventory_aBinDefs[bin].icon : s.defaultIcon;
    if (!icon)
        return true;
    const int amount = platFpu_TruncateHeld(drevInventory_GetBinAmount(p, bin));
    // An empty bin ends the display of both groups, and the caller stops drawing the remaining
    // slots.
    if (amount <= 0) {
        StopShowing();
        return false;
    }
    Blit(icon, 0, x, s.layout.bracketY);
    tVBuffer* back = qxHudInv_GetTarget().back;
    // Counts are printed only for item bins holding 2 or more; numbers of 10 and up start 4 pixels
    // further left to fit the extra digit.
    if ((drevInventory_aBinDefs[bin].flags & QXHUDINV_GROUP_ITEMS) && amount >= 2 && s.numberFont && back) {
        char text[16];
        stdUtil_Format(text, sizeof text, "%d", amount);
        stdFont_DrawAscii(back, s.numberFont, x + (amount >= 10 ? 14 : 18), s.layout.bracketY + 2, 64, text, 0);
    }
    return true;
}

// Shows the current item or skill with up to two neighbours each side for QXHUDINV_SHOW_MS after
// the player last changed it, with an animated bracket behind the centre slot.
void DrawCarousel(drevThingRec* p)
{
    qxHudInvState& s = S();
    const int item = drevInventory_GetCurItem(p);
    const int skill = drevInventory_GetCurSkill(p);
    const uint32_t now = platClock_GetTicks();
    // The touch flags are consumed here; if both are set in one frame only the item flag is
    // handled, and the skill flag waits for the next frame.
    if (drevInventory_input.bItemTouched) {
        drevInventory_input.bItemTouched = 0;
        s.showUntilMs = now + QXHUDINV_SHOW_MS;
        s.showItems = 1;
    } else if (drevInventory_input.bSkillTouched) {
        drevInventory_input.bSkillTouched = 0;
        s.showUntilMs = now + QXHUDINV_SHOW_MS;
        s.showSkills = 1;
    }
    // The signed difference keeps the timeout correct when the tick counter wraps. When the
    // display ends, the bar area is queued for two erases, but only if something was shown.
    if ((int32_t)(now - s.showUntilMs) > 0 || drevInventory_input.bHotkeyTouched == 1) {
        if (s.shown) {
            s.barErase = 2;
            s.shown = 0;
        }
        StopShowing();
        return;
    }
    s.shown = 1;
    int group = 0;
    // Items win over skills when both are requested; a negative current bin in the chosen group
    // shows nothing.
    if (s.showItems && item >= 0)
        group = QXHUDINV_GROUP_ITEMS;
    else if (s.showSkills && skill >= 0)
        group = QXHUDINV_GROUP_SKILLS;
    else
        return;
    // Switching between the item and skill groups restarts the bracket animation and clears the
    // bar, since the two brackets differ in size.
    if (group != s.prevGroup) {
        s.nextFrameMs = now + QXHUDINV_BRACKET_MS;
        s.bracketFrame = 0;
        s.barErase = 2;
        s.prevGroup = group;
    }
    s.group = group;
    stdBitmap* bracket = group == QXHUDINV_GROUP_ITEMS ? s.itemBracket : s.powerBracket;
    // The bracket steps one frame every QXHUDINV_BRACKET_MS and wraps at its frame count;
    // single-frame brackets never advance.
    if (bracket && bracket->numFrames > 1 && (int32_t)(now - s.nextFrameMs) > 0) {
        s.bracketFrame = (s.bracketFrame + 1) % bracket->numFrames;
        s.nextFrameMs = now + QXHUDINV_BRACKET_MS;
    }
    if (group == QXHUDINV_GROUP_ITEMS)
        Blit(bracket, s.bracketFrame, s.layout.itemBracketX, s.layout.itemBracketY);
    else
        Blit(bracket, s.bracketFrame, s.layout.powerBracketX, s.layout.powerBracketY);
    const int centre = group == QXHUDINV_GROUP_ITEMS ? item : skill;
    if (!DrawSlot(p, centre, s.layout.bracketX))
        return;
    int left = centre, right = centre;
    // Neighbours are placed 32 and 64 pixels either side of the centre, each found from the
    // previous neighbour.
    for (int offset = 32; offset <= 64; offset += 32) {
        left = drevInventory_PrevInGroup(p, left, (uint32_t)group);
        right = drevInventory_NextInGroup(p, right, (uint32_t)group);
        // Once both directions reach the same bin, or both run out (-1 each), drawing stops, so a
        // small group never shows a bin twice.
        if (left == right)
            return;
        if (left != -1 && !DrawSlot(p, left, s.layout.bracketX - offset))
            return;
        if (right != -1 && !DrawSlot(p, right, s.layout.bracketX + offset))
            return;
    }
}

} // namespace

// Draws into the game's back buffer, clipped to the view rectangle.
qxHudInvTarget qxHudInv_defaultTarget()
{
    const qxGameState& g = qxGame_state;
    return {g.backBuffer, g.view.left, g.view.top, g.view.right, g.view.bottom};
}

// Every blit, fill and erase test goes through the replaceable calls table, so swapping getTarget
// redirects all drawing.
qxHudInvTarget qxHudInv_GetTarget() { return qxHudInv_calls.getTarget(); }

constexpr qxHudInvCalls qxHudInv_defaultCalls = {
    .getTarget = qxHudInv_defaultTarget,
};
qxHudInvCalls qxHudInv_calls = qxHudInv_defaultCalls;

// ---- Items file -------------------------------------------------------------------

int qxHudInv_ReadItemsFile(const char* fileName)
{
    // A file that cannot be opened counts as a failure.
    if (!stdTextFile_Open(fileName))
        return 0;
    int ok = 1;
    // Each line is "name bin min max [hexflags] [cog=script]..." and reading stops at an "end"
    // line or at the end of the file.
    while (stdTextFile_ReadArgs()) {
        const stdTextFileArgs& a = stdTextFile_args;
        if (strcmp(a.tokens[0].key, "end") == 0)
            break;
        int32_t bin = -1;
        uint32_t flags = 0;
        // A negative bin is refused like one past the table: it would write
        // the saved maxima below their start. Flags that do not fit 32 bits
        // make the line malformed too.
        if (a.numTokens < 4 || !stdScan_IntInRange(a.tokens[1].key, 0, QXHUDINV_NUM_BINS - 1, &bin) ||
            (a.numTokens >= 5 && !stdScan_LeadingHex(a.tokens[4].key, &flags))) {
            qxMain_LogPrint("items: line %d of %s is no bin definition\n", (int)stdTextFile_reader.lineNumber,
                            fileName);
            // Reading stops at the first malformed line, but bins defined by earlier lines stay
            // defined.
            ok = 0;
            break;
        }
        // strtof yields 0 for text it cannot parse, so a non-numeric min or max becomes 0 rather
        // than an error.
        const float min = strtof(a.tokens[2].key, nullptr);
        const float max = strtof(a.tokens[3].key, nullptr);
        drevCogRec* cog = BinScript(bin);
        drevInventory_DefineBin(bin, cog, a.tokens[0].key, min, max, flags);
        // The file's maximum is kept so qxHudInv_RestoreBinMaxima can undo later changes to the
        // bin's max.
        S().aSavedMax[bin] = max;
    }
    stdTextFile_Close();
    return ok;
}

int qxHudInv_LoadItems()
{
    char path[64];
    stdUtil_Format(path, sizeof path, "misc\\%s", "items.dat");
    if (!qxHudInv_ReadItemsFile(path))
        return 0;
    // Hotkeys are rebuilt only after the whole file has been read successfully.
    drevInventory_BuildHotkeys();
    qxHudInvState& s = S();
    free(s.aSkillBins);
    s.aSkillBins = nullptr;
    s.numSkillBins = 0;
    // Counts the skill bins first so the list is allocated at its exact size, then fills it in bin
    // order; with no skill bins the list stays null and loading still succeeds.
    int count = 0;
    for (const drevBinDef& def : drevInventory_aBinDefs)
        count += (def.flags & QXHUDINV_GROUP_SKILLS) != 0;
    if (count == 0)
        return 1;
    s.aSkillBins = static_cast<int*>(malloc(sizeof(int) * (size_t)count));
    if (!s.aSkillBins)
        return 0;
    for (int bin = 0; bin < QXHUDINV_NUM_BINS; bin++)
        if (drevInventory_aBinDefs[bin].flags & QXHUDINV_GROUP_SKILLS)
            s.aSkillBins[s.numSkillBins++] = bin;
    return 1;
}

void qxHudInv_RestoreBinMaxima()
{
    // Bins the file never defined get whatever aSavedMax holds, which is zero unless an earlier
    // read set it.
    for (int bin = 0; bin < QXHUDINV_NUM_BINS; bin++)
        drevInventory_aBinDefs[bin].max = S().aSavedMax[bin];
}

// ---- Video mode -------------------------------------------------------------------

int qxHudInv_Startup()
{
    // Clearing formatKnown makes the next Open load the bitmaps whatever the video mode.
    S().formatKnown = 0;
    // A new player, and the keyboard setup's restore, get the icon-bar keys from here.
    qxPlayer_profileHooks.setDefaultIconKeys = qxHudInv_SetDefaultBindings;
    return 1;
}

qxHudInvLayout qxHudInv_ComputeLayout(int w, int h, int itemW, int itemH, int powerW, int powerH)
{
    qxHudInvLayout l{};
    // The centre slot is centred horizontally, 36 pixels above the bottom, and each bracket is
    // centred on that slot.
    l.bracketX = (w - QXHUDINV_ICON_SIZE) / 2;
    l.bracketY = h - 36;
    l.itemBracketX = (w - itemW) / 2;
    l.itemBracketY = h - (itemH - QXHUDINV_ICON_SIZE) / 2 - 36;
    l.powerBracketX = (w - powerW) / 2;
    l.powerBracketY = h - (powerH - QXHUDINV_ICON_SIZE) / 2 - 36;
    l.barX = l.bracketX - 64;
    l.barWidth = 184;
    // The bar rectangle is the vertical union of the slot row and both brackets, so one fill
    // erases whichever was drawn; it starts 64 pixels left of the centre slot and is 184 wide.
    const int top = std::min({l.bracketY, l.itemBracketY, l.powerBracketY});
    const int bottom = std::max({l.bracketY + QXHUDINV_ICON_SIZE, l.itemBracketY + itemH, l.powerBracketY + powerH});
    l.barY = top;
    l.barHeight = bottom - top;
    l.columnX = w - 32;
    // For a 480-pixel-high screen this gives 404 / QXHUDINV_ROW_STEP rows, rounded down.
    l.maxRows = (h - 76) / QXHUDINV_ROW_STEP;
    return l;
}

namespace {

void qxHudInv_LoadBitmaps(int bpp)
{
    qxHudInvState& s = S();
    FreeBitmap(s.itemBracket);
    FreeBitmap(s.powerBracket);
    FreeBitmap(s.defaultIcon);
    char name[64];
    stdUtil_Format(name, sizeof name, "icBrack%d.bm", bpp);
    s.itemBracket = LoadConverted(name);
    stdUtil_Format(name, sizeof name, "forceBrack%d.bm", bpp);
    s.powerBracket = LoadConverted(name);
    stdUtil_Format(name, sizeof name, "IcDefau%d.bm", bpp);
    s.defaultIcon = LoadConverted(name);
    for (drevBinDef& def : drevInventory_aBinDefs) {
        if (!(def.flags & (QXHUDINV_GROUP_ITEMS | QXHUDINV_GROUP_SKILLS)))
            continue;
        FreeBitmap(def.icon);
        // Each icon file name takes up to the first five characters of the bin name plus the depth
        // (8 or 16); bins in neither group keep their icons untouched.
        stdUtil_Format(name, sizeof name, "ic%.5s%d.bm", def.name, bpp);
        def.icon = LoadConverted(name);
    }
}

} // namespace

void qxHudInv_Open()
{
    qxHudInvState& s = S();
    StopShowing();
    const stdVBufferFormat& mode = stdDisplay_curVideoMode.format;
    const int bpp = mode.colorFormat.bpp > 8 ? 16 : 8;
    // Bitmaps are reloaded only when the colour format differs from the one they were loaded for;
    // the number font, by contrast, is reloaded on every Open.
    if (!s.formatKnown || memcmp(&s.format, &mode.colorFormat, sizeof s.format) != 0) {
        s.format = mode.colorFormat;
        s.formatKnown = 1;
        qxHudInv_LoadBitmaps(bpp);
    }
    char path[64];
    stdUtil_Format(path, sizeof path, "ui\\sft\\%s", bpp == 8 ? "HelthNum.sft" : "HelthNum16.sft");
    if (s.numberFont)
        stdFont_Free(s.numberFont);
    s.numberFont = stdFont_Load(path, 0, 0);
    // A missing number font is fatal, so later drawing may use its strip without another check.
    if (!s.numberFont)
        qxWin_FatalError("ERR_CANNOT_LOAD_FILE %s", {stdWFormatArg(path)});
    if (bpp > 8 && s.numberFont->strip)
        stdBitmap_ConvertColorFormat(&mode.colorFormat, s.numberFont->strip);
    // A missing or frameless bracket is measured as one icon square, so the layout still works.
    auto size = [](stdBitmap* b, int* w, int* h) {
        *w = b && b->numFrames > 0 ? b->frames[0]->format.width : QXHUDINV_ICON_SIZE;
        *h = b && b->numFrames > 0 ? b->frames[0]->format.height : QXHUDINV_ICON_SIZE;
    };
    int iw, ih, pw, ph;
    size(s.itemBracket, &iw, &ih);
    size(s.powerBracket, &pw, &ph);
    s.screenWidth = mode.width;
    s.screenHeight = mode.height;
    s.layout = qxHudInv_ComputeLayout(mode.width, mode.height, iw, ih, pw, ph);
    // Animation and pending erases are reset so nothing queued for the old mode's layout is drawn
    // or erased in the new one.
    s.group = s.prevGroup = 0;
    s.bracketFrame = 0;
    s.nextFrameMs = s.showUntilMs = 0;
    s.shown = 0;
    s.columnRows = 0;
    s.columnErase = s.columnFirst = s.columnLast = 0;
    s.barErase = 0;
}

void qxHudInv_Close()
{
    // Only the font is freed; the bitmaps stay for the next Open.
    if (S().numberFont)
        stdFont_Free(S().numberFont);
    S().numberFont = nullptr;
}

int qxHudInv_Shutdown()
{
    qxHudInvState& s = S();
    qxHudInv_Close();
    free(s.aSkillBins);
    s.aSkillBins = nullptr;
    s.numSkillBins = 0;
    FreeBitmap(s.itemBracket);
    FreeBitmap(s.powerBracket);
    FreeBitmap(s.defaultIcon);
    for (drevBinDef& def : drevInventory_aBinDefs)
        FreeBitmap(def.icon);
    // Clearing formatKnown makes a later Open reload the bitmaps just freed.
    s.formatKnown = 0;
    // Puts back the default icon-key hook that Startup replaced.
    qxPlayer_profileHooks.setDefaultIconKeys = qxPlayer_defaultProfileHooks.setDefaultIconKeys;
    return 1;
}

// ---- Drawing ----------------------------------------------------------------------

void qxHudInv_Erase()
{
    qxHudInvState& s = S();
    const qxHudInvTarget t = qxHudInv_GetTarget();
    // The column is cleared only when its right edge reaches past the target's clipX1; after the
    // second pass the queued range is reset.
    if (s.columnErase > 0 && s.layout.columnX + QXHUDINV_ICON_SIZE > t.clipX1) {
        for (int row = s.columnFirst; row <= s.columnLast; row++)
            Fill(s.layout.columnX, 8 + QXHUDINV_ROW_STEP * row, QXHUDINV_ICON_SIZE, QXHUDINV_ICON_SIZE);
        if (--s.columnErase == 0)
            s.columnFirst = s.columnLast = 0;
    }
    // The bar is cleared only when its bottom reaches below the target's clipY1.
    if (s.barErase > 0 && s.layout.barY + s.layout.barHeight > t.clipY1) {
        Fill(s.layout.barX, s.layout.barY, s.layout.barWidth, s.layout.barHeight);
        s.barErase--;
    }
}

void qxHudInv_Draw()
{
    // Nothing is drawn unless the local thing is a player.
    drevThingRec* p = Player();
    if (!p)
        return;
    DrawColumn(p);
    DrawCarousel(p);
}

void qxHudInv_SetDefaultBindings()
{
    // F1 goes to camera mode, F2 to F4 to activation slots 19, 18 and 17, and F5 to F8 to slots 0
    // to 3.
    static const int kFunctions[8] = {DREVCONTROL_CAMERAMODE,    DREVCONTROL_ACTIVATE0 + 19, DREVCONTROL_ACTIVATE0 + 18,
                                      DREVCONTROL_ACTIVATE0 + 17, DREVCONTROL_ACTIVATE0,      DREVCONTROL_ACTIVATE0 + 1,
                                      DREVCONTROL_ACTIVATE0 + 2,  DREVCONTROL_ACTIVATE0 + 3};
    constexpr int kF1 = 59; // F1..F8 are 59..66
    for (int i = 0; i < 8; i++)
        drevControl_BindKey(kFunctions[i], kF1 + i, 0);
}
