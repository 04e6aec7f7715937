// What the other machines of a session know of the weapons a player holds.
// The bins live on the player's own machine, which tells the others of each
// weapon its player gains or loses with the bin-state record; they keep what
// they are told in their copy of the player's record and judge a shot from
// that player by it. Which weapons can have fired a projectile follows from
// the data: the templates that the bins' scripts name.
#include "Cog/drevCog.h"
#include "Engine/drevState.h"
#include "Gameplay/drevInventory.h"
#include "Gameplay/drevPlayer.h"
#include "Net/drevNetMsg.h"
#include "Net/drevNetWorld.h"
#include "World/drevTemplate.h"
#include "World/drevThing.h"

namespace {

bool Holds(const drevBinState& s) { return s.amount != 0.0f && (s.flags & DREVBINSTATE_AVAILABLE); }

// What the local player's machine last told the others, per bin; kept for
// one player thing and forgotten at every level start.
struct Told {
    const drevThingRec* thing = nullptr;
    bool aHeld[DREVINVENTORY_NUM_BINS] = {};
};
Told gTold;

bool InSession() { return (drevGameState[DREVGAME_SESSION] & DREVGAME_MULTIPLAYER) != 0; }

} // namespace

int drevInventory_IsWeaponBin(int bin)
{
    if (bin < 0 || bin >= DREVINVENTORY_NUM_BINS)
        return 0;
    const uint32_t flags = drevInventory_aBinDefs[bin].flags;
    return (flags & DREVBIN_DEFINED) && (flags & DREVBIN_WEAPON) ? 1 : 0;
}

int drevInventory_HoldsWeapon(drevThingRec* thing, int bin)
{
    const drevBinState* s = drevInventory_GetBinState(thing, bin);
    return s && drevInventory_IsWeaponBin(bin) && Holds(*s) ? 1 : 0;
}

void drevInventory_ForgetToldWeapons() { gTold = Told{}; }

void drevInventory_TellWeapons(drevThingRec* thing)
{
    if (!InSession() || !drevInventory_PlayerOf(thing) || thing != drevPlayer_pLocalThing)
        return;
    if (gTold.thing != thing)
        gTold = Told{thing, {}};
    for (int bin = 0; bin < DREVINVENTORY_NUM_BINS; bin++) {
        const bool held = drevInventory_HoldsWeapon(thing, bin) != 0;
        if (held == gTold.aHeld[bin])
            continue;
        gTold.aHeld[bin] = held;
        drevNetWorld_SendBin(thing, bin, DREVNETMSG_TO_ALL, DREVNETMSG_OUT_NETWORK);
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

void drevInventory_ForgetWeapons(drevThingRec* thing)
{
    drevPlayerRec* player = drevInventory_PlayerOf(thing);
    if (!player || thing == drevPlayer_pLocalThing)
        return;
    for (int bin = 0; bin < DREVINVENTORY_NUM_BINS; bin++)
        if (drevInventory_IsWeaponBin(bin))
            player->aBins[bin] = drevBinState{0.0f, 0.0f, 0, -1.0f, -1.0f, -1.0f};
}

namespace {

// The bin's script names the template among its symbols.
bool NamesTemplate(const drevCogRec* cog, const drevThingRec* projectileTemplate)
{
    const drevCogScriptRec* script = cog->script;
    const drevCogSymbolTable* table = cog->symbolTable;
    if (!script || !script->descs || !table || !table->symbols)
        return false;
    for (uint32_t k = 0; k < script->numDescs; k++) {
        const drevCogSymbolDesc& desc = script->descs[k];
        if (desc.type != DREVCOG_DESC_TEMPLATE || desc.symbolIndex >= table->count)
            continue;
        const drevCogValue& value = table->symbols[desc.symbolIndex].value;
        if (value.type == DREVCOG_VALUE_INT && drevTemplate_GetByIndex(value.intValue) == projectileTemplate)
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
        if (!(def.flags & DREVBIN_DEFINED) || !def.cog || !NamesTemplate(def.cog, projectileTemplate))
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
