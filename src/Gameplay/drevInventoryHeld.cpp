// What the machines of a session know of the weapons a player holds. The
// host keeps the record: each player's weapons come from what it witnessed
// (the level's starting gear its scripts give, the pick-ups it grants, which
// its scripts run for the taker), and a member's own word may only report a
// loss or agree with it. The host tells every machine of each weapon a
// player gains or loses in its record with the bin-state record; a member's
// machine tells the host of the weapons its own player loses (and agrees
// on). Every machine judges a shot from a player by what it was told. Which
// weapons can have fired a projectile follows from the data: the templates
// that the bins' scripts name.
#include "Cog/drevCog.h"
#include "Engine/drevState.h"
#include "Gameplay/drevInventory.h"
#include "Gameplay/drevPlayer.h"
#include "Net/drevNetMsg.h"
#include "Net/drevNetWorld.h"
#include "World/drevTemplate.h"
#include "World/drevThing.h"

#include <algorithm>
#include <iterator>

namespace {

bool Holds(const drevBinState& s) { return s.amount != 0.0f && (s.flags & DREVBINSTATE_AVAILABLE); }

// What this machine last told the others of a player's weapons, per bin, by
// the player's slot: every machine tells of its own player, the host of
// every player. Kept for one player thing per slot and forgotten at every
// level start.
struct Told {
    const drevThingRec* thing = nullptr;
    bool aHeld[DREVINVENTORY_NUM_BINS] = {};
};
Told gTold[DREVPLAYER_MAX];

bool InSession() { return (drevGameState[DREVGAME_SESSION] & DREVGAME_MULTIPLAYER) != 0; }

// The told record of the thing's player slot, made afresh for a new thing.
Told* TellingOf(drevThingRec* thing)
{
    const drevPlayerRec* player = drevInventory_PlayerOf(thing);
    const std::ptrdiff_t n = player ? player - drevPlayer_aPlayers : -1;
    if (n < 0 || n >= DREVPLAYER_MAX)
        return nullptr;
    Told& told = gTold[n];
    if (told.thing != thing)
        told = Told{thing, {}};
    return &told;
}

bool SpeaksFor(const drevThingRec* thing) { return thing == drevPlayer_pLocalThing || drevMulti_bHost; }

// A defined bin of the selection group.
int IsDefinedOfGroup(int bin, uint32_t group)
{
    if (bin < 0 || bin >= DREVINVENTORY_NUM_BINS)
        return 0;
    const uint32_t flags = drevInventory_aBinDefs[bin].flags;
    return (flags & DREVBIN_DEFINED) && (flags & group) ? 1 : 0;
}

} // namespace

int drevInventory_IsWeaponBin(int bin) { return IsDefinedOfGroup(bin, DREVBIN_WEAPON); }

int drevInventory_HoldsWeapon(drevThingRec* thing, int bin)
{
    const drevBinState* s = drevInventory_GetBinState(thing, bin);
    return s && drevInventory_IsWeaponBin(bin) && Holds(*s) ? 1 : 0;
}

int drevInventory_AddsWeapon(drevThingRec* thing, int bin, const drevBinState& record)
{
    return drevInventory_IsWeaponBin(bin) && Holds(record) && !drevInventory_HoldsWeapon(thing, bin) ? 1 : 0;
}

void drevInventory_ForgetToldWeapons()
{
    for (Told& told : gTold)
        told = Told{};
}

void drevInventory_TellWeapons(drevThingRec* thing)
{
    if (!InSession() || !SpeaksFor(thing))
        return;
    Told* told = TellingOf(thing);
    if (!told)
        return;
    // A member tells its host alone, whose record then tells everybody.
    const int target = drevMulti_bHost ? DREVNETMSG_TO_ALL : drevNetMsg_HostNetId();
    for (int bin = 0; bin < DREVINVENTORY_NUM_BINS; bin++) {
        const bool held = drevInventory_HoldsWeapon(thing, bin) != 0;
        if (held == told->aHeld[bin])
            continue;
        told->aHeld[bin] = held;
        drevNetWorld_SendBin(thing, bin, target, DREVNETMSG_OUT_NETWORK);
    }
}

void drevInventory_TellHeldWeapons(drevThingRec* thing, int target)
{
    if (!InSession() || !drevInventory_PlayerOf(thing) || target == 0)
        return;
    for (int bin = 0; bin < DREVINVENTORY_NUM_BINS; bin++)
        if (drevInventory_HoldsWeapon(thing, bin))
            drevNetWorld_SendBin(thing, bin, target, DREVNETMSG_OUT_NETWORK);
}

void drevInventory_TakeHostsWord(drevThingRec* thing, int bin, const drevBinState& word)
{
    drevBinState* s = drevInventory_GetBinState(thing, bin);
    if (!s)
        return;
    if (thing != drevPlayer_pLocalThing) {
        *s = word;
        return;
    }
    // The own player's bin keeps its firing state: the host speaks of what it holds.
    s->amount = word.amount;
    s->flags = (s->flags & ~DREVBINSTATE_AVAILABLE) | (word.flags & DREVBINSTATE_AVAILABLE);
    if (Told* told = InSession() ? TellingOf(thing) : nullptr)
        told->aHeld[bin] = drevInventory_HoldsWeapon(thing, bin) != 0;
}

void drevInventory_ForgetWeapons(drevThingRec* thing)
{
    drevPlayerRec* player = drevInventory_PlayerOf(thing);
    if (!player || thing == drevPlayer_pLocalThing)
        return;
    for (int bin = 0; bin < DREVINVENTORY_NUM_BINS; bin++)
        if (drevInventory_IsWeaponBin(bin))
            player->aBins[bin] = drevBinState{0.0f, 0.0f, 0, -1.0f, -1.0f, -1.0f};
    if (Told* told = TellingOf(thing))
        *told = Told{thing, {}};
}

namespace {

// How many steps of effects (a bolt's explosion, the explosion's debris) a
// named template leads to.
constexpr int kEffectSteps = 3;

// The template, or one it makes within steps, is tmpl.
bool LeadsTo(const drevThingRec* from, const drevThingRec* tmpl, int steps)
{
    if (!from)
        return false;
    if (from == tmpl)
        return true;
    if (steps == 0)
        return false;
    const drevThingRec* made[5] = {from->createThing};
    switch (from->type) {
    case DREVTHING_WEAPON:
        made[1] = from->weapon.explode, made[2] = from->weapon.fleshHit, made[3] = from->weapon.trail;
        break;
    case DREVTHING_EXPLOSION:
        std::copy(std::begin(from->explosion.aDebris), std::end(from->explosion.aDebris), made + 1);
        break;
    case DREVTHING_ACTOR:
    case DREVTHING_PLAYER:
        made[1] = from->actor.weapon, made[2] = from->actor.weapon2, made[3] = from->actor.explode;
        break;
    default:
        break;
    }
    for (const drevThingRec* t : made)
        if (t && t != from && LeadsTo(t, tmpl, steps - 1))
            return true;
    return false;
}

// A template symbol of the script leads to tmpl within steps of effects (0: names it).
bool ScriptLeadsTo(const drevCogRec* cog, const drevThingRec* tmpl, int steps)
{
    const drevCogScriptRec* script = cog ? cog->script : nullptr;
    const drevCogSymbolTable* table = cog ? cog->symbolTable : nullptr;
    if (!script || !script->descs || !table || !table->symbols)
        return false;
    for (uint32_t k = 0; k < script->numDescs; k++) {
        const drevCogSymbolDesc& desc = script->descs[k];
        if (desc.type != DREVCOG_DESC_TEMPLATE || desc.symbolIndex >= table->count)
            continue;
        const drevCogValue& value = table->symbols[desc.symbolIndex].value;
        if (value.type == DREVCOG_VALUE_INT && LeadsTo(drevTemplate_GetByIndex(value.intValue), tmpl, steps))
            return true;
    }
    return false;
}

} // namespace

drevInventoryShot drevInventory_WhoseShot(drevThingRec* shooter, const drevThingRec* projectileTemplate)
{
    if (!drevInventory_PlayerOf(shooter) || !projectileTemplate)
        return DREVINVENTORY_SHOT_NO_WEAPONS;
    bool namedByWeapon = false, namedByOther = false, held = false;
    for (int bin = 0; bin < DREVINVENTORY_NUM_BINS; bin++) {
        const drevBinDef& def = drevInventory_aBinDefs[bin];
        if (!(def.flags & DREVBIN_DEFINED) || !def.cog || !ScriptLeadsTo(def.cog, projectileTemplate, 0))
            continue;
        if (!(def.flags & DREVBIN_WEAPON)) {
            namedByOther = true;
            continue;
        }
        namedByWeapon = true;
        held |= drevInventory_HoldsWeapon(shooter, bin) != 0;
    }
    // An item or a skill of the player may fire it too: only weapons are told of.
    if (!namedByWeapon || namedByOther)
        return DREVINVENTORY_SHOT_NO_WEAPONS;
    return held ? DREVINVENTORY_SHOT_HELD_WEAPON : DREVINVENTORY_SHOT_UNHELD_WEAPON;
}

int drevInventory_IsPowerBin(int bin) { return IsDefinedOfGroup(bin, DREVBIN_SKILL); }

int drevInventory_MakesTemplate(drevThingRec* player, const drevThingRec* tmpl)
{
    if (!drevInventory_PlayerOf(player) || !tmpl)
        return 0;
    const drevThingRec* own = player->templateThing;
    if (own && own != tmpl && LeadsTo(own, tmpl, kEffectSteps))
        return 1;
    if (ScriptLeadsTo(player->classCog, tmpl, kEffectSteps))
        return 1;
    for (int bin = 0; bin < DREVINVENTORY_NUM_BINS; bin++) {
        const drevBinDef& def = drevInventory_aBinDefs[bin];
        if (!(def.flags & DREVBIN_DEFINED) || !def.cog)
            continue;
        if ((def.flags & DREVBIN_WEAPON) && !drevInventory_HoldsWeapon(player, bin))
            continue;
        if (ScriptLeadsTo(def.cog, tmpl, kEffectSteps))
            return 1;
    }
    return 0;
}
