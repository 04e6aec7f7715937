// The local player's weapon selection, firing state, weapon control handler
// and weapon settings.
#include <cstdio>
#include <cstring>

#include "Cog/drevCog.h"
#include "Engine/drevState.h"
#include "Gameplay/drevControl.h"
#include "Gameplay/drevInventory.h"
#include "Gameplay/drevPlayer.h"
#include "Gameplay/drevWeapon.h"
#include "General/stdScan.h"
#include "General/stdTextFile.h"
#include "Platform/platFpu.h"
#include "World/drevThing.h"

// Shared by the firing code above, the selection functions, PlayerTick and the control handler; -1
// marks a time or index as unset.
drevWeaponFiringState drevWeapon_state;
// Rows are single player and multiplayer, columns switch, pickup and reload;
// drevWeapon_SetDefaults writes the same numbers back.
int32_t drevWeapon_aAutoSettings[2][3] = {{3, 1, 0}, {3, 15, 3}};
uint32_t drevWeapon_autoAimSetting = 1;
// In field order: minDistance, searchDistance, easyFactor, hardFactor, chaseFactor.
drevWeaponAutoAimConsts drevWeapon_autoAim = {0.0f, 5.0f, 1.5f, 0.5f, 2.0f};

static constexpr int SENDER_NONE = 0;
static constexpr int SENDER_BIN = 1;
static constexpr int SOURCE_THING = 3;
static constexpr uint32_t PLAYER_CONTROLS_SUSPENDED = 0x200000;
// Cycling runs over the weapon numbers 1 to 20.
static constexpr int NUM_CYCLE = 20;
// The ten select keys run from 13 to 22; function − 12 gives the key numbers 1 to 10.
enum : int { FN_FIRE1 = 10, FN_FIRE2 = 11, FN_SELECT1 = 13, FN_SELECT0 = 22, FN_NEXTWEAPON = 28, FN_PREVWEAPON = 29 };
enum : int { EVENT_FIRE = 3, EVENT_WEAPON = 7 };

namespace {

drevWeaponFiringState& St() { return drevWeapon_state; }
float Now() { return drevClock.totalSecs; }

// Only bins flagged as weapons give a cog; the null otherwise makes SendTo do nothing.
drevCogRec* WeaponCog(drevThingRec* thing, int bin)
{
    drevBinDef* def = drevInventory_GetBinDef(thing, bin);
    return def && (def->flags & DREVBIN_WEAPON) ? def->cog : nullptr;
}

void SendTo(drevThingRec* thing, drevCogRec* cog, int message, int senderIndex)
{
    if (cog)
        drevCog_SendMessage(cog, message, SENDER_BIN, senderIndex, SOURCE_THING, thing->index, 0);
}

void SendToCurrent(drevThingRec* thing, int message, int senderIndex)
{
    SendTo(thing, WeaponCog(thing, drevInventory_GetCurWeapon(thing)), message, senderIndex);
}

float Ask(drevThingRec* thing, drevCogRec* cog, int senderType, int senderIndex)
{
    return drevInventory_AskCog(cog, DREVCOG_MSG_AUTOSELECT, senderType, senderIndex, SOURCE_THING, thing->index, 0,
                                0.0f, 0.0f, 0.0f, 0.0f);
}

} // namespace

// ---- Settings --------------------------------------------------------------------------

struct SettingLine {
    const char* name;
    int32_t* value;
};
// Both the writer and the reader walk this order, so a settings file must list its lines in it.
static const SettingLine kSettingLines[7] = {
    {"autoPickup", &drevWeapon_aAutoSettings[0][DREVWEAPON_AUTO_PICKUP]},
    {"autoSwitch", &drevWeapon_aAutoSettings[0][DREVWEAPON_AUTO_SWITCH]},
    {"autoReload", &drevWeapon_aAutoSettings[0][DREVWEAPON_AUTO_RELOAD]},
    {"multiAutoPickup", &drevWeapon_aAutoSettings[1][DREVWEAPON_AUTO_PICKUP]},
    {"multiAutoSwitch", &drevWeapon_aAutoSettings[1][DREVWEAPON_AUTO_SWITCH]},
    {"multiAutoReload", &drevWeapon_aAutoSettings[1][DREVWEAPON_AUTO_RELOAD]},
    {"autoAim", reinterpret_cast<int32_t*>(&drevWeapon_autoAimSetting)},
};

void drevWeapon_SetDefaults()
{
    const int32_t defaults[2][3] = {{3, 1, 0}, {3, 15, 3}};
    memcpy(drevWeapon_aAutoSettings, defaults, sizeof defaults);
    drevWeapon_autoAimSetting = 1;
    drevWeapon_autoAim = {0.0f, 5.0f, 1.5f, 0.5f, 2.0f};
}

int drevWeapon_WriteSettings()
{
    // Stops at the first failed print and returns 0; the lines before it are already written.
    for (const SettingLine& line : kSettingLines)
        if (!stdTextFile_Printf("%s %d\n", line.name, (int)*line.value))
            return 0;
    return 1;
}

namespace {

// "key value": the key as the reader hands it (lower case), a decimal value.
bool ReadSettingLine(const char* name, int32_t* out)
{
    // Each setting consumes exactly one line, so a missing or reordered line fails that setting.
    if (!stdTextFile_ReadLine())
        return false;
    const char* line = stdTextFile_reader.lineBuffer;
    char key[32];
    size_t n = strlen(name);
    if (n >= sizeof(key))
        return false;
    // Lowercases the name into key; i runs to n so the terminator is copied too.
    for (size_t i = 0; i <= n; i++)
        key[i] = (char)(name[i] >= 'A' && name[i] <= 'Z' ? name[i] - 'A' + 'a' : name[i]);
    // The key must be followed by a space or tab, so a line starting "autoaimx" does not match
    // "autoaim".
    if (strncmp(line, key, n) != 0 || (line[n] != ' ' && line[n] != '\t'))
        return false;
    int value = 0;
    // Scans the value after the key: "autopickup 15" gives 15.
    if (stdScan_Format(line + n, "%d", &value) != 1)
        return false;
    *out = value;
    return true;
}

} // namespace

int drevWeapon_ReadSettings()
{
    for (const SettingLine& line : kSettingLines) {
        // The first line that fails reports and stops; values read before it stay stored.
        if (!ReadSettingLine(line.name, line.value)) {
            STD_ERROR("Weapon settings in '%s', line %d: no \"%s\" value; the rest are not read.\n",
                      stdTextFile_reader.fileName, (int)stdTextFile_reader.lineNumber, line.name);
            return 0;
        }
    }
    return 1;
}

// ---- Firing state ----------------------------------------------------------------------

namespace {

void ResetLevel()
{
    drevWeaponFiringState& s = St();
    s.pendingWeapon = -1;
    s.pendingMark = 0;
    s.curMode = -1;
    s.aModeHeld[0] = s.aModeHeld[1] = 0;
    s.aActivationTime[0] = s.aActivationTime[1] = -1.0f;
    s.nextFireTime = -1.0f;
    s.fireWait = -1.0f;
    s.lastFireTime = -1.0f;
    // A mount wait end of 0 lets the control handler take input at once.
    s.mountWaitEnd = 0.0f;
    s.bActivateAfterMount = 0;
}

} // namespace

// Only the firing state's start values; the level reset leaves the weapon
// number and the slot memory as they are.
static struct FiringStateInit {
    FiringStateInit()
    {
        // Runs during static initialization, before any level opens, and also sets the two fields
        // ResetLevel leaves alone.
        ResetLevel();
        drevWeapon_state.curWeaponNum = -1;
        // Slot k holds the number key k last chose; slot 0 belongs to key 10 (10 % 10), and slots
        // 0 and 1 start on the variants 10 and 11.
        const int32_t memory[10] = {10, 11, 2, 3, 4, 5, 6, 7, 8, 9};
        memcpy(drevWeapon_state.aSlotMemory, memory, sizeof(memory));
    }
} gFiringStateInit;

void drevWeapon_ResetLevel() { drevWeapon_calls.resetLevel(); }

namespace {

int OwnSelect(drevThingRec* thing, int bin, int mark)
{
    drevBinState* state = drevInventory_GetBinState(thing, bin);
    drevBinDef* def = drevInventory_GetBinDef(thing, bin);
    // Refuses a missing bin, the current weapon, an empty or unavailable bin, and any request
    // while another switch is still pending.
    if (!state || !def || bin == drevInventory_GetCurWeapon(thing) || state->amount == 0.0f ||
        !(state->flags & DREVBINSTATE_AVAILABLE) || St().pendingWeapon != -1)
        return 0;
    if (def->cog) {
        // The autoselect question is asked with the 2 bit of both auto-switch settings cleared;
        // afterwards only that bit is put back, so other bits the cog changes during the question
        // stay.
        int32_t& single = drevWeapon_aAutoSettings[0][DREVWEAPON_AUTO_SWITCH];
        int32_t& multi = drevWeapon_aAutoSettings[1][DREVWEAPON_AUTO_SWITCH];
        int32_t saved = single, savedMulti = multi;
        single &= ~2;
        multi &= ~2;
        float answer = Ask(thing, def->cog, SENDER_BIN, -1);
        single |= saved & 2;
        multi |= savedMulti & 2;
        // A negative answer means the weapon's cog refuses the selection.
        if (answer < 0.0f)
            return 0;
    }
    // The old weapon is deselected and each mode with an activation time is deactivated before the
    // switch is recorded.
    SendToCurrent(thing, DREVCOG_MSG_DESELECTED, -1);
    for (int mode = 0; mode < 2; mode++)
        if (St().aActivationTime[mode] != -1.0f)
            SendToCurrent(thing, DREVCOG_MSG_DEACTIVATED, mode);
    // SELECTED is not sent here; drevWeapon_PlayerTick sends it once the mount wait ends.
    // curWeaponNum changes now, so cycling continues from the new weapon.
    St().pendingWeapon = bin;
    St().pendingMark = mark ? 1 : 0;
    St().curWeaponNum = drevInventory_BinToWeapon(bin);
    return 1;
}

} // namespace

void drevWeapon_PlayerTick(drevThingRec* thing, float)
{
    drevWeaponFiringState& s = St();
    float now = Now();
    // Each tick does at most one of three stages, returning after the first two: send SELECTED to
    // the pending weapon, then on a later tick send ACTIVATED for a held mode, otherwise repeat
    // the fire. A pending bin with no weapon cog is dropped unselected.
    if (s.pendingWeapon != -1 && now >= s.mountWaitEnd) {
        drevCogRec* cog = WeaponCog(thing, s.pendingWeapon);
        if (cog) {
            s.lastFireTime = -1.0f;
            SendTo(thing, cog, DREVCOG_MSG_SELECTED, s.pendingMark);
            s.bActivateAfterMount = 1;
        }
        s.pendingWeapon = -1;
        return;
    }
    if (s.bActivateAfterMount && now >= s.mountWaitEnd) {
        if (s.curMode != -1)
            SendToCurrent(thing, DREVCOG_MSG_ACTIVATED, s.curMode);
        s.bActivateAfterMount = 0;
        return;
    }
    // Repeat fire needs an active mode, a positive period and a due time; the next time is counted
    // from now, not from the missed time.
    if (s.curMode != -1 && s.fireWait > 0.0f && now >= s.nextFireTime) {
        drevCogRec* cog = WeaponCog(thing, drevInventory_GetCurWeapon(thing));
        if (cog) {
            s.nextFireTime = now + s.fireWait;
            SendTo(thing, cog, DREVCOG_MSG_FIRE, s.curMode);
        }
    }
}

namespace {

bool ModeInRange(int mode) { return mode == 0 || mode == 1; }

} // namespace

void drevWeapon_Activate(drevThingRec* thing, drevCogRec* cog, float fireWait, int mode)
{
    // Only modes 0 and 1 are taken; anything else is ignored.
    if (!ModeInRange(mode))
        return;
    drevWeaponFiringState& s = St();
    float now = Now();
    s.fireWait = fireWait;
    s.curMode = mode;
    s.aActivationTime[mode] = now;
    // Written as a negation so that NaN, 0 and negative waits all clear the schedule.
    if (!(fireWait > 0.0f))
        s.nextFireTime = -1.0f;
    // An immediate fire happens only when a scheduled time exists and has passed.
    if (s.nextFireTime != -1.0f && now >= s.nextFireTime) {
        if (cog && thing)
            drevCog_SendMessage(cog, DREVCOG_MSG_FIRE, SENDER_BIN, mode, SOURCE_THING, thing->index, 0);
        s.nextFireTime = now + s.fireWait;
    }
}

float drevWeapon_Deactivate(drevThingRec*, drevCogRec*, int mode)
{
    if (!ModeInRange(mode))
        return 0.0f;
    drevWeaponFiringState& s = St();
    float now = Now();
    // The seconds the mode was held: activated at 10.0 and released at 12.5 gives 2.5; an unset
    // activation time gives 0.
    float result = s.aActivationTime[mode] == -1.0f ? 0.0f : now - s.aActivationTime[mode];
    s.aActivationTime[mode] = -1.0f;
    if (s.fireWait > 0.0f)
        s.mountWaitEnd = now + s.fireWait;
    s.lastFireTime = -1.0f;
    s.fireWait = 0.0f;
    // curMode clears only once neither fire key is held.
    if (!s.aModeHeld[0] && !s.aModeHeld[1])
        s.curMode = -1;
    return result;
}

namespace {

void OwnSetFireWait(drevThingRec*, float seconds)
{
    // A value of -1 stops repeat fire; any other value schedules the next fire that many seconds
    // from now.
    if (seconds != -1.0f) {
        St().fireWait = seconds;
        St().nextFireTime = Now() + seconds;
    } else {
        St().fireWait = -1.0f;
        St().nextFireTime = -1.0f;
    }
}

void OwnSetMountWait(drevThingRec*, float seconds) { St().mountWaitEnd = Now() + seconds; }
// Changes the period without moving the already scheduled fire time.
void OwnSetFireRate(drevThingRec*, float seconds) { St().fireWait = seconds; }

} // namespace

int drevWeapon_GetCurMode() { return St().curMode; }

void drevWeapon_DeactivateCurMode(drevThingRec* thing)
{
    if (St().curMode != -1)
        SendToCurrent(thing, DREVCOG_MSG_DEACTIVATED, St().curMode);
}

namespace {

int OwnAutoSelect(drevThingRec* thing, float value)
{
    int best = -1;
    float bestAnswer = -1.0f;
    // The highest answer above -1 wins; on a tie the earlier bin is kept, and -1 comes back when
    // no weapon answers above -1.
    for (int bin = 0; bin < DREVINVENTORY_NUM_BINS; bin++) {
        drevCogRec* cog = WeaponCog(thing, bin);
        if (!cog)
            continue;
        // The sender index is the value truncated to an int.
        float answer = Ask(thing, cog, SENDER_BIN, platFpu_TruncateHeld(value));
        if (answer > -1.0f && answer > bestAnswer) {
            best = bin;
            bestAnswer = answer;
        }
    }
    return best;
}

float OwnGetPriority(drevThingRec* thing, int bin, float value)
{
    drevCogRec* cog = WeaponCog(thing, bin);
    return cog ? Ask(thing, cog, SENDER_BIN, platFpu_TruncateHeld(value)) : -1.0f;
}

// ---- Cycling ---------------------------------------------------------------------------

int NextNumber(int n)
{
    // Visits 1, 11, 2, 12, …, 10, 20 and back to 1; 20 is caught before the n > 10 rule.
    if (n >= NUM_CYCLE)
        return 1;
    return n > 10 ? n - 9 : n + 10;
}

int PrevNumber(int n)
{
    // The reverse of NextNumber: 1, 20, 10, 19, 9, …, 11, 1.
    if (n <= 1)
        return NUM_CYCLE;
    return n > 10 ? n - 10 : n + 9;
}

bool Cyclable(drevThingRec* thing, int bin)
{
    drevBinState* s = drevInventory_GetBinState(thing, bin);
    drevCogRec* cog = WeaponCog(thing, bin);
    if (!s || !cog || s->amount == 0.0f || !(s->flags & DREVBINSTATE_AVAILABLE))
        return false;
    // An answer of exactly -1 keeps the weapon out of the cycle.
    return Ask(thing, cog, SENDER_NONE, 0) != -1.0f;
}

void Cycle(drevThingRec* thing, int (*step)(int), bool bSkipMissing)
{
    int n = St().curWeaponNum;
    // An out-of-range start is chosen so the first step lands at the near end: next steps from 20
    // to 1, prev from 1 to 20.
    if (n < 1 || n > NUM_CYCLE)
        n = bSkipMissing ? 1 : NUM_CYCLE;
    // At most 20 numbers are tried. Next maps a number with no bin to weapon 0's bin; prev skips
    // it.
    for (int visited = 0; visited < NUM_CYCLE; visited++) {
        n = step(n);
        int bin = drevInventory_WeaponToBin(n);
        if (bin < 0) {
            if (bSkipMissing)
                continue;
            bin = drevInventory_WeaponToBin(0);
        }
        if (bin >= 0 && Cyclable(thing, bin)) {
            // Returns after the first cyclable bin even when drevWeapon_Select refuses it.
            drevWeapon_Select(thing, bin, 0);
            return;
        }
    }
}

} // namespace

void drevWeapon_NextWeapon(drevThingRec* thing) { Cycle(thing, NextNumber, false); }
void drevWeapon_PrevWeapon(drevThingRec* thing) { Cycle(thing, PrevNumber, true); }

// ---- The control handler ---------------------------------------------------------------

namespace {

// The player-action result decides whether the input goes ahead.
bool Allowed(int event, int intArg, float flexArg) { return drevCog_SendPlayerAction(event, intArg, flexArg); }

bool Holds(drevThingRec* thing, int number)
{
    int bin = drevInventory_WeaponToBin(number);
    return bin >= 0 && drevInventory_GetBinAmount(thing, bin) != 0.0f && drevInventory_IsAvailable(thing, bin);
}

bool SelectNumber(drevThingRec* thing, int number)
{
    int bin = drevInventory_WeaponToBin(number);
    return bin >= 0 && drevWeapon_Select(thing, bin, 0);
}

// SELECTk: the remembered variant of the key, the current weapon giving way
// to its variant, and the other variant when the first cannot be selected.
bool SelectKey(drevThingRec* thing, int n)
{
    // Key n in 1..10 uses slot n % 10. Pressing key 3 while weapon 3 is current selects 13;
    // pressing it again while 13 is current selects 3 when the player holds 3.
    int slot = n % 10;
    int curNum = drevInventory_BinToWeapon(drevInventory_GetCurWeapon(thing));
    // Coming from another slot, the key goes back to the variant it last chose.
    if ((curNum < 0 || curNum % 10 != slot) && St().aSlotMemory[slot] != n)
        n = St().aSlotMemory[slot];
    if (drevInventory_WeaponToBin(n) == drevInventory_GetCurWeapon(thing) && n <= 10)
        n += 10;
    else if (n <= 10 && !Holds(thing, n))
        n += 10;
    St().aSlotMemory[slot] = n;
    if (SelectNumber(thing, n))
        return true;
    // When the chosen variant cannot be selected, the other one is tried and remembered in its
    // place.
    n = n > 10 ? n - 10 : n + 10;
    St().aSlotMemory[slot] = n;
    return SelectNumber(thing, n);
}

void FireKey(drevThingRec* thing, int function)
{
    // Mode 0 belongs to FIRE1 and mode 1 to FIRE2.
    int m = function - FN_FIRE1;
    int other = 1 - m;
    drevWeaponFiringState& s = St();
    bool bDown = drevControl_ReadKey(function, nullptr);
    // Releasing a key deactivates its mode and hands back to the other key if it is still held;
    // pressing one, when allowed, deactivates the other first, so the latest pressed mode is the
    // active one.
    if (!bDown && s.aModeHeld[m]) {
        s.aModeHeld[m] = 0;
        SendToCurrent(thing, DREVCOG_MSG_DEACTIVATED, m);
        if (s.aModeHeld[other])
            SendToCurrent(thing, DREVCOG_MSG_ACTIVATED, other);
    } else if (bDown && !s.aModeHeld[m] && Allowed(EVENT_FIRE, 0, (float)m)) {
        s.aModeHeld[m] = 1;
        if (s.aModeHeld[other])
            SendToCurrent(thing, DREVCOG_MSG_DEACTIVATED, other);
        SendToCurrent(thing, DREVCOG_MSG_ACTIVATED, m);
    }
}

} // namespace

int drevWeapon_InputHandler(drevThingRec* thing, float)
{
    // Only a living player thing with a player record is handled; every path returns 0.
    if (!thing || thing->type != DREVTHING_PLAYER || (thing->flags & DREVTHING_DEAD) || !thing->actor.player)
        return 0;
    drevWeaponFiringState& s = St();
    // While controls are suspended, held modes are released and nothing else is read.
    if (thing->actor.typeFlags & PLAYER_CONTROLS_SUSPENDED) {
        for (int m = 0; m < 2; m++)
            if (s.aModeHeld[m]) {
                s.aModeHeld[m] = 0;
                SendToCurrent(thing, DREVCOG_MSG_DEACTIVATED, m);
            }
        return 0;
    }
    // During a mount wait no weapon input is read.
    if (Now() < s.mountWaitEnd)
        return 0;
    for (int function = FN_SELECT1; function <= FN_SELECT0; function++) {
        int presses = 0;
        drevControl_ReadKey(function, &presses);
        // The first select key that is allowed and selects a weapon ends this tick's handling.
        if (presses > 0 && Allowed(EVENT_WEAPON, 0, (float)function) && SelectKey(thing, function - 12))
            return 0;
    }
    int presses = 0;
    drevControl_ReadKey(FN_NEXTWEAPON, &presses);
    // Each press counts: two presses of the next key in one tick step twice.
    for (; presses > 0; presses--)
        if (Allowed(EVENT_WEAPON, 1, 1.0f))
            drevWeapon_NextWeapon(thing);
    presses = 0;
    drevControl_ReadKey(FN_PREVWEAPON, &presses);
    for (; presses > 0; presses--)
        if (Allowed(EVENT_WEAPON, 1, -1.0f))
            drevWeapon_PrevWeapon(thing);
    // Fire keys are read only while no switch is pending; FIRE2 is read before FIRE1, which orders
    // their messages.
    if (s.pendingWeapon == -1) {
        FireKey(thing, FN_FIRE2);
        FireKey(thing, FN_FIRE1);
    }
    return 0;
}

void drevWeapon_SetMountWait(drevThingRec* thing, float seconds) { drevWeapon_calls.setMountWait(thing, seconds); }

void drevWeapon_SetFireWait(drevThingRec* thing, float seconds) { drevWeapon_calls.setFireWait(thing, seconds); }

void drevWeapon_SetFireRate(drevThingRec* thing, float seconds) { drevWeapon_calls.setFireRate(thing, seconds); }

int drevWeapon_Select(drevThingRec* thing, int bin, int mark) { return drevWeapon_calls.select(thing, bin, mark); }

int drevWeapon_AutoSelect(drevThingRec* thing, float value) { return drevWeapon_calls.autoSelect(thing, value); }

float drevWeapon_GetPriority(drevThingRec* thing, int bin, float value)
{
    return drevWeapon_calls.getPriority(thing, bin, value);
}

// The defaults the module's other sources define.
void drevWeapon_ExpireImpl(drevThingRec* weapon);
void drevWeapon_DamagedImpl(drevThingRec* weapon, drevThingRec* source, float damage);
drevThingRec* drevWeapon_FireProjectileImpl(drevThingRec* shooter, drevThingRec* projectileTemplate,
                                            drevSoundRec* sound, int submode, const rendVector3* offset,
                                            const rendVector3* errorAngles, float scale, uint32_t fireFlags,
                                            float angleH, float angleV, void* userData);

// Tests overwrite entries of drevWeapon_calls and restore them from this table.
constexpr drevWeaponCalls drevWeapon_defaultCalls = {
    .expire = drevWeapon_ExpireImpl,
    .damaged = drevWeapon_DamagedImpl,
    .fireProjectile = drevWeapon_FireProjectileImpl,
    .resetLevel = ResetLevel,
    .select = OwnSelect,
    .setFireWait = OwnSetFireWait,
    .setMountWait = OwnSetMountWait,
    .setFireRate = OwnSetFireRate,
    .autoSelect = OwnAutoSelect,
    .getPriority = OwnGetPriority,
};
drevWeaponCalls drevWeapon_calls = drevWeapon_defaultCalls;
