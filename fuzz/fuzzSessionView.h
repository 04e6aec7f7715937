// What one machine of a session holds that a peer's message could change,
// taken whole before and after a message, and the comparison of the two that
// leaves out what belongs to one member: its player thing and the things in
// its numbering. Everything else must come out as it went in: every thing's
// existence, template, place, orientation, motion, health, flags, model,
// attachment and path state; every player slot (in use, network id, name,
// team, scores, every bin's amount and flags, the game layer's record of its
// blade and character); every script of the level (run state, flags, pulse,
// timer and the values of the symbols the level binds); the sectors, surfaces
// and animations. Of its own, the member's player may move, die and
// lose what it holds, never gain: its health and its bins go down or stay,
// but when it rises again after its death.
#pragma once
#include "Cog/drevCog.h"
#include "Engine/drevAnim.h"
#include "Gameplay/drevInventory.h"
#include "Gameplay/drevPlayer.h"
#include "Main/qxPlayer.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

struct fuzzThingView {
    bool live = false;
    int type = 0;
    uint32_t netId = 0;
    const drevThingRec* templ = nullptr;
    uint32_t flags = 0, typeFlags = 0;
    int collide = 0;
    float light = 0.0f;
    rendVector3 pos{}, look{}, right{}, up{}, vel{};
    float health = 0.0f;
    const void* model = nullptr;
    uint32_t attach = 0;
    uint32_t pathFlags = 0;
    int32_t goalFrame = 0;
};

struct fuzzPlayerView {
    bool inUse = false;
    int netId = 0;
    char16_t name[DREVPLAYER_NAME_SIZE] = {};
    int team = 0, kills = 0, killed = 0, suicides = 0, score = 0;
    // The game layer's record of the slot's player: its blade, weapon mesh and character.
    const void* weaponMesh = nullptr;
    float bladeLength = 0.0f, damage = 0.0f, reach = 0.0f;
    int twinkleMin = 0, twinkleMax = 0, superFlags = 0, personality = 0;
};

inline bool fuzzSession_SameGameRecord(const fuzzPlayerView& a, const fuzzPlayerView& b)
{
    const float fa[3] = {a.bladeLength, a.damage, a.reach}, fb[3] = {b.bladeLength, b.damage, b.reach};
    return a.weaponMesh == b.weaponMesh && memcmp(fa, fb, sizeof fa) == 0 && a.twinkleMin == b.twinkleMin &&
           a.twinkleMax == b.twinkleMax && a.superFlags == b.superFlags && a.personality == b.personality;
}

struct fuzzCogView {
    int32_t runState = 0;
    uint32_t flags = 0, pulsePeriod = 0, nextPulse = 0, timerTime = 0;
    size_t firstSymbol = 0, numSymbols = 0; // the bound symbols' value words in the view's symbols
};

// Filled in place, so that a view taken again reuses what it holds.
struct fuzzMachineView {
    std::vector<fuzzThingView> things;
    fuzzPlayerView players[DREVPLAYER_MAX];
    std::vector<drevBinState> bins; // the level's player slots', slot by slot
    std::vector<fuzzCogView> cogs;
    std::vector<uint32_t> symbols;
    std::vector<float> world;
};

inline bool fuzzSession_Same(const rendVector3& a, const rendVector3& b)
{
    return memcmp(&a, &b, sizeof a) == 0;
}

inline bool fuzzSession_Same(const fuzzThingView& a, const fuzzThingView& b)
{
    return a.live == b.live && a.type == b.type && a.netId == b.netId && a.templ == b.templ && a.flags == b.flags &&
           a.typeFlags == b.typeFlags && a.collide == b.collide && memcmp(&a.light, &b.light, sizeof a.light) == 0 &&
           fuzzSession_Same(a.pos, b.pos) && fuzzSession_Same(a.look, b.look) && fuzzSession_Same(a.right, b.right) &&
           fuzzSession_Same(a.up, b.up) && fuzzSession_Same(a.vel, b.vel) &&
           memcmp(&a.health, &b.health, sizeof a.health) == 0 && a.model == b.model && a.attach == b.attach &&
           a.pathFlags == b.pathFlags && a.goalFrame == b.goalFrame;
}

inline fuzzThingView fuzzSession_ThingView(const drevThingRec& t)
{
    fuzzThingView v;
    v.live = t.type != DREVTHING_FREE;
    if (!v.live)
        return v;
    v.type = t.type;
    v.netId = t.netId;
    v.templ = t.templateThing;
    v.flags = t.flags;
    v.typeFlags = t.typeFlags;
    v.collide = t.collideType;
    v.light = t.lightIntensity;
    v.pos = t.position;
    v.look = t.orient.look;
    v.right = t.orient.right;
    v.up = t.orient.up;
    if (t.moveType == DREVTHING_MOVE_PHYSICS)
        v.vel = t.physics.vel;
    if (t.type == DREVTHING_ACTOR || t.type == DREVTHING_PLAYER)
        v.health = t.actor.health;
    v.model = t.renderObj.model;
    v.attach = t.attach.flags;
    if (t.moveType == DREVTHING_MOVE_PATH) {
        v.pathFlags = t.path.pathFlags;
        v.goalFrame = t.path.goalFrame;
    }
    return v;
}

// The words of a symbol's value, by its type (a text is the symbol's own and never read).
inline void fuzzSession_PutValue(std::vector<uint32_t>* out, const drevCogValue& v)
{
    out->push_back((uint32_t)v.type);
    uint32_t words[3] = {};
    const int n = v.type == DREVCOG_VALUE_VECTOR ? 3 : v.type == DREVCOG_VALUE_STRING ? 0 : 1;
    if (n)
        memcpy(words, v.vector, sizeof(uint32_t) * (size_t)n);
    out->insert(out->end(), words, words + n);
}

inline fuzzCogView fuzzSession_CogView(const drevCogRec& cog, std::vector<uint32_t>* symbols)
{
    fuzzCogView v;
    v.runState = cog.runState;
    v.flags = cog.flags;
    v.pulsePeriod = cog.pulsePeriod;
    v.nextPulse = cog.nextPulse;
    v.timerTime = cog.timerTime;
    v.firstSymbol = symbols->size();
    // A handler's scratch symbols (declared local) hold what it last worked
    // on, its own business; the ones the level binds are the script's state.
    const drevCogScriptRec* script = cog.script;
    const drevCogSymbolTable* table = cog.symbolTable;
    for (uint32_t k = 0; script && table && table->symbols && k < script->numDescs; k++) {
        const drevCogSymbolDesc& desc = script->descs[k];
        if (!(desc.flags & DREVCOG_DESC_LOCAL) && desc.symbolIndex < table->count)
            fuzzSession_PutValue(symbols, table->symbols[desc.symbolIndex].value);
    }
    v.numSymbols = symbols->size() - v.firstSymbol;
    return v;
}

inline void fuzzSession_FillWorld(std::vector<float>* out, const drevWorldRec* world)
{
    std::vector<float>& v = *out;
    v.clear();
    for (int i = 0; world && i < world->numSectors; i++) {
        const drevSectorRec& s = world->aSectors[i];
        v.insert(v.end(), {(float)(s.flags & ~DREVSECTOR_SYNC), s.ambientLight, s.extraLight, s.thrust.x, s.thrust.y,
                           s.thrust.z, s.tint.x, s.tint.y, s.tint.z, (float)(s.colormap - world->aColormaps)});
    }
    for (int i = 0; world && i < world->numSurfaces; i++) {
        const drevSurfaceRec& s = world->aSurfaces[i];
        v.insert(v.end(), {(float)(s.flags & ~DREVSURFACE_SYNC), s.face.extraLight, (float)s.face.celNum,
                           s.face.texOffset.x, s.face.texOffset.y, (float)s.face.geometryMode,
                           (float)s.face.lightingMode, s.adjoin ? (float)s.adjoin->flags : -1.0f});
    }
    for (const drevAnimSlot& slot : drevAnim_aSlots)
        v.push_back((float)slot.flags);
}

inline std::vector<float> fuzzSession_WorldView(const drevWorldRec* world)
{
    std::vector<float> v;
    fuzzSession_FillWorld(&v, world);
    return v;
}

inline void fuzzSession_Fill(fuzzMachineView* v, const drevWorldRec* world)
{
    v->things.clear();
    for (int i = 0; world && i < world->numThings; i++)
        v->things.push_back(fuzzSession_ThingView(world->aThings[i]));
    v->bins.clear();
    for (int n = 0; n < DREVPLAYER_MAX; n++) {
        const drevPlayerRec& p = drevPlayer_aPlayers[n];
        fuzzPlayerView& pv = v->players[n];
        pv.inUse = (p.flags & DREVPLAYER_IN_USE) != 0;
        pv.netId = p.netId;
        memcpy(pv.name, p.name, sizeof pv.name);
        pv.team = p.team;
        pv.kills = p.kills;
        pv.killed = p.killed;
        pv.suicides = p.suicides;
        pv.score = p.score;
        const qxPlayerInfo& info = qxPlayer_aPlayers[n];
        pv.weaponMesh = info.weaponMesh.model;
        pv.bladeLength = info.fullBladeLength;
        pv.damage = info.collision.damage;
        pv.reach = info.collision.reach;
        pv.twinkleMin = info.twinkleMin;
        pv.twinkleMax = info.twinkleMax;
        pv.superFlags = info.superFlag1 | info.superFlag2 << 8 | info.superFlag4 << 16;
        pv.personality = info.personality;
        // Only the level's player slots have things whose bins anything uses.
        if (n < drevPlayer_numPlayers)
            v->bins.insert(v->bins.end(), p.aBins, p.aBins + DREVINVENTORY_NUM_BINS);
    }
    v->cogs.clear();
    v->symbols.clear();
    for (int i = 0; world && world->aCogs && i < world->numCogs; i++)
        v->cogs.push_back(fuzzSession_CogView(world->aCogs[i], &v->symbols));
    fuzzSession_FillWorld(&v->world, world);
}

// Whose the thing of a view is: the member's player thing (its slot and
// type) or a thing in the member's numbering.
inline bool fuzzSession_IsOwn(const fuzzThingView& v, int index, int ownThing, int ownSlot)
{
    return v.live && ((index == ownThing && v.type == DREVTHING_PLAYER) || drevThing_NetIdMaker(v.netId) == ownSlot);
}

inline std::string fuzzSession_Line(const char* format, int a, int b = 0)
{
    char line[160];
    snprintf(line, sizeof line, format, a, b);
    return line;
}

// Whose the member's things are, whether its player rose again (and may have
// what a player rises with), and on a machine other than the host the
// host's word of the player slots: the host's player list, sent when the
// member's record changed the member's own scores, carries what the host
// holds of every slot, news the machine may not have heard yet, which is no
// change of the member's.
struct fuzzSessionOwner {
    int thing; // its player thing's index
    int slot;  // its player slot, whose numbering its things carry
    bool bRose;
    const fuzzPlayerView* hostsWord = nullptr; // DREVPLAYER_MAX slots
};

// Two names are the same up to their terminators: what lies after one is never shown.
inline bool fuzzSession_SameName(const char16_t* a, const char16_t* b)
{
    for (int i = 0; i < DREVPLAYER_NAME_SIZE; i++) {
        if (a[i] != b[i])
            return false;
        if (!a[i])
            return true;
    }
    return true;
}

// The slot's name, team and scores are as the host holds them.
inline bool fuzzSession_AsHostSays(const fuzzPlayerView& v, const fuzzSessionOwner& owner, int n)
{
    if (!owner.hostsWord)
        return false;
    const fuzzPlayerView& h = owner.hostsWord[n];
    return v.inUse == h.inUse && v.netId == h.netId && fuzzSession_SameName(v.name, h.name) &&
           v.team == h.team && v.kills == h.kills && v.killed == h.killed && v.suicides == h.suicides &&
           v.score == h.score;
}

inline std::string fuzzSession_CompareThings(const fuzzMachineView& was, const fuzzMachineView& is,
                                             const fuzzSessionOwner& own)
{
    const int ownThing = own.thing, ownSlot = own.slot;
    if (was.things.size() != is.things.size())
        return "the thing pool changed size";
    for (size_t i = 0; i < was.things.size(); i++) {
        const fuzzThingView& a = was.things[i];
        const fuzzThingView& b = is.things[i];
        const bool ownA = fuzzSession_IsOwn(a, (int)i, ownThing, ownSlot);
        const bool ownB = fuzzSession_IsOwn(b, (int)i, ownThing, ownSlot);
        if (ownA && ownB) {
            // The member's own player may be hurt or die, never healed.
            if ((int)i == ownThing && !own.bRose && b.health > a.health)
                return fuzzSession_Line("the member's player (thing %d) gained health", (int)i);
            continue;
        }
        const bool othersA = a.live && !ownA, othersB = b.live && !ownB;
        if (!othersA && !othersB)
            continue;
        if (othersA != othersB)
            return fuzzSession_Line(othersA ? "thing %d (id 0x%x) went" : "thing %d (id 0x%x) came",
                                    (int)i, (int)(othersA ? a.netId : b.netId));
        if (!fuzzSession_Same(a, b))
            return fuzzSession_Line("thing %d (id 0x%x) changed", (int)i, (int)a.netId);
    }
    return "";
}

inline std::string fuzzSession_ComparePlayers(const fuzzMachineView& was, const fuzzMachineView& is,
                                              const fuzzSessionOwner& owner)
{
    for (int n = 0; n < DREVPLAYER_MAX; n++) {
        const fuzzPlayerView& a = was.players[n];
        const fuzzPlayerView& b = is.players[n];
        const bool own = n == owner.slot;
        if (!own && !fuzzSession_SameGameRecord(a, b))
            return fuzzSession_Line("player slot %d's blade, weapon mesh or character changed", n);
        if (!own && fuzzSession_AsHostSays(b, owner, n))
            continue;
        if (a.inUse != b.inUse || a.netId != b.netId)
            return fuzzSession_Line("player slot %d changed hands", n);
        if (a.kills != b.kills)
            return fuzzSession_Line("player slot %d's kills changed", n);
        if (!own && (!fuzzSession_SameName(a.name, b.name) || a.team != b.team || a.killed != b.killed ||
                     a.suicides != b.suicides || a.score != b.score))
            return fuzzSession_Line("player slot %d's name, team or scores changed", n);
        if (own && b.score > a.score)
            return fuzzSession_Line("player slot %d's score rose", n);
    }
    if (was.bins.size() != is.bins.size())
        return "the player slots with things came or went";
    for (size_t i = 0; i < was.bins.size(); i++) {
        const int n = (int)(i / DREVINVENTORY_NUM_BINS), bin = (int)(i % DREVINVENTORY_NUM_BINS);
        const drevBinState& a = was.bins[i];
        const drevBinState& b = is.bins[i];
        const bool own = n == owner.slot;
        if (!own && (memcmp(&a.amount, &b.amount, sizeof a.amount) != 0 || a.flags != b.flags))
            return fuzzSession_Line("player slot %d's bin %d changed", n, bin);
        const uint32_t gained = b.flags & ~a.flags;
        if (own && !owner.bRose && (b.amount > a.amount || (gained & DREVBINSTATE_AVAILABLE)))
            return fuzzSession_Line("player slot %d's bin %d rose", n, bin);
    }
    return "";
}

// What changed of what is not the member's between the two views; empty when nothing did.
inline std::string fuzzSession_Compare(const fuzzMachineView& was, const fuzzMachineView& is,
                                       const fuzzSessionOwner& own)
{
    std::string why = fuzzSession_CompareThings(was, is, own);
    if (why.empty())
        why = fuzzSession_ComparePlayers(was, is, own);
    if (why.empty() && was.cogs.size() != is.cogs.size())
        why = "the level's scripts changed in number";
    for (size_t i = 0; why.empty() && i < was.cogs.size(); i++) {
        const fuzzCogView& a = was.cogs[i];
        const fuzzCogView& b = is.cogs[i];
        const bool sameSymbols =
            a.numSymbols == b.numSymbols &&
            std::equal(was.symbols.begin() + (std::ptrdiff_t)a.firstSymbol,
                       was.symbols.begin() + (std::ptrdiff_t)(a.firstSymbol + a.numSymbols),
                       is.symbols.begin() + (std::ptrdiff_t)b.firstSymbol);
        if (a.runState != b.runState || a.flags != b.flags || a.pulsePeriod != b.pulsePeriod ||
            a.nextPulse != b.nextPulse || a.timerTime != b.timerTime || !sameSymbols)
            why = fuzzSession_Line("script %d changed", (int)i);
    }
    const bool sameWorld = was.world.size() == is.world.size() &&
                           memcmp(was.world.data(), is.world.data(), sizeof(float) * was.world.size()) == 0;
    if (why.empty() && !sameWorld)
        why = "a sector, a surface or an animation changed";
    return why;
}
