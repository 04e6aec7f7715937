// Message 12: a whole thing, for a joining player and for saved games. The
// handler reads the entire record into a local copy first, then replaces
// whatever occupied the slot.
#include "Cog/drevCog.h"
#include "Engine/drevActor.h"
#include "Engine/drevState.h"
#include "Gameplay/drevPlayer.h"
#include "Net/drevNetCodec.h"
#include "Net/drevNetMsg.h"
#include "Net/drevNetThing.h"
#include "Net/drevNetThingInternal.h"
#include "Render/rendModel.h"
#include "World/drevModel.h"
#include "World/drevSector.h"
#include "World/drevTemplate.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"

#include <cstring>

namespace {

// Width of the model name field, both when writing it with Name and when reading it with
// drevNet_ReadPlainName into FullThing::model.
constexpr int kNameSize = 32;
// Largest hidden-node count a record may carry. It sizes FullThing::aHidden, so ReadParts refuses
// any larger count before it reads the indexes.
constexpr int kMaxHidden = 256;
// Wire size of one path frame, read as a position and then a vector. A span of numFrames frames is
// numFrames * 24 bytes, so 3 frames take 72 bytes.
constexpr int kFrameBytes = 24;

// The decoded record. The handler fills every field and checks it before touching the thing's
// slot. The fields follow the order of the writes in drevNetThing_DoSendFullThing.
struct FullThing {
    uint16_t index, type, templateIndex;
    uint32_t serial, netId;
    rendVector3 pos;
    rendMatrix34 orient;
    uint16_t sector;
    uint32_t flags, lifetime, timer, pulse, period;
    uint8_t geometry;
    uint16_t collide;
    float size, light, userData;
    uint32_t hookWord;
    uint16_t classCog, captureCog;
    bool modelReplaced;
    char model[kNameSize];
    uint16_t numHidden;
    uint16_t aHidden[kMaxHidden];
    // Type part.
    uint32_t typeFlags;
    float health;
    rendVector3 head;
    float curLight, lightIntensity, extraSpeed;
    uint32_t voiceMs;
    int32_t playerNum, effects[2];
    uint16_t hasWeapon;
    float weaponReserved;
    uint16_t bounces;
    // Move part.
    uint32_t physflags;
    rendVector3 vel, angvel;
    int16_t pathFlags;
    rendVector3 direction, pivot, rotAngles, targetAngles;
    float moveTime, speed, rotRate, rotProgress;
    int16_t frames[4];
    rendMatrix34 savedOrient;
    uint16_t numFrames;
    // Points into the message's bytes rather than holding a copy. TakeFrames decodes from it
    // later, so it is only usable while the message is.
    const uint8_t* pFrames;
    bool bChecked; // the record's floats are a peer's
};

// 0xFFFF stands for "no cog" on the wire; CogByIndex maps it back to null.
uint16_t CogIndex(const drevCogRec* cog) { return cog ? (uint16_t)cog->index : 0xFFFF; }

drevCogRec* CogByIndex(uint16_t index) { return index == 0xFFFF ? nullptr : drevNet_CogByIndex(index); }

// The three types that share the actor part of the thing's type union.
bool IsActorLike(int type)
{
    return type == DREVTHING_ACTOR || type == DREVTHING_CORPSE || type == DREVTHING_PLAYER;
}

// The type part is a union that the template fills: a record may only give a
// thing a type whose part its template has. Actors turn into corpses and
// players back, all over the actor part.
bool FitsTemplate(int type, const drevThingRec* tmpl)
{
    // A corpse record on an actor template passes, because both types are actor-like. A weapon
    // record on an explosion template fails.
    return type == tmpl->type || (IsActorLike(type) && IsActorLike(tmpl->type));
}

// Writes the three axes and, only when asked, the position. A thing's own orient goes without
// position because its position is sent on its own; the path's saved orient goes with it.
void WriteMatrix(drevNetWriter& w, const rendMatrix34& m, bool withPos)
{
    w.Vec(m.right);
    w.Vec(m.look);
    w.Vec(m.up);
    if (withPos)
        w.Vec(m.pos);
}

// Zero-initialised, so pos stays zero when withPos is false.
rendMatrix34 ReadMatrix(drevNetReader& r, bool withPos)
{
    rendMatrix34 m{};
    m.right = r.Axis();
    m.look = r.Axis();
    m.up = r.Axis();
    if (withPos)
        m.pos = r.Offset();
    return m;
}

// Writes a flag, then the model name only when the thing's model differs from its template's. The
// hidden nodes follow as a count and then their indexes: with nodes 2 and 5 of 8 hidden, it writes
// 2, 2, 5.
void WriteModelPart(drevNetWriter& w, const drevThingRec* thing)
{
    const rendModel* model = thing->renderObj.model;
    const rendModel* original = thing->templateThing ? thing->templateThing->renderObj.model : nullptr;
    const bool replaced = model && model != original;
    w.U16(replaced ? 1 : 0);
    if (replaced)
        w.Name(model->name, kNameSize);
    int n = 0;
    const int32_t* hidden = thing->renderObj.aNodeHidden;
    const int numNodes = model ? model->numNodes : 0;
    // Counting and writing use the same condition, so the count always matches the indexes that
    // follow.
    for (int i = 0; hidden && i < numNodes; i++)
        n += hidden[i] != 0;
    w.U16((uint16_t)n);
    for (int i = 0; hidden && i < numNodes; i++)
        if (hidden[i])
            w.U16((uint16_t)i);
}

} // namespace

// Sends one thing slot; the handler reads it back field for field, so any change to this order
// must be made there too. A free slot carries only its index and type, which tells the receiver to
// empty that slot.
void drevNetThing_DoSendFullThing(drevThingRec* thing, int target, uint32_t outputs)
{
    if (!thing)
        return;
    drevNetWriter w(DREVNETMSG_FULLTHING);
    w.U16((uint16_t)thing->index);
    w.U16((uint16_t)thing->type);
    if (thing->type != DREVTHING_FREE) {
        w.U16((uint16_t)(thing->templateThing ? thing->templateThing->index : 0));
        w.U32(thing->serial);
        w.U32(thing->netId);
        w.Vec(thing->position);
        WriteMatrix(w, thing->orient, false);
        w.U16(drevNetThing_SectorIndex(thing->sector));
        w.U32(thing->flags);
        w.U32(thing->lifetimeMs);
        w.U32(thing->timerDueMs);
        w.U32(thing->pulseDueMs);
        w.U32(thing->pulsePeriodMs);
        // A thing without user data sends 0.
        const float* userData = drevThing_GetUserData(thing);
        w.F32(userData ? *userData : 0.0f);
        w.U8((uint8_t)thing->renderObj.curGeometryMode);
        w.U16((uint16_t)thing->collideType);
        w.F32(thing->collideSize);
        w.F32(thing->lightIntensity);
        w.U32((uint32_t)thing->hookWord);
        // The cog indexes are present only under this flag; the handler tests the same flag on the
        // received flags before reading them.
        if (thing->flags & DREVTHING_HAS_SCRIPTS) {
            w.U16(CogIndex(thing->classCog));
            w.U16(CogIndex(thing->captureCog));
        }
        if (thing->renderObj.type == RENDTHING_MODEL)
            WriteModelPart(w, thing);
        if (IsActorLike(thing->type)) {
            w.U32(thing->actor.typeFlags);
            w.F32(thing->actor.health);
            const float* extraSpeed = drevActor_GetExtraSpeed(thing);
            w.F32(extraSpeed ? *extraSpeed : 0.0f);
            w.Vec(thing->actor.headAngles);
            w.F32(thing->curLight);
            w.F32(thing->actor.lightIntensity);
            w.U32(thing->actor.nextVoiceMs);
            // The player number is the player's offset in drevPlayer_aPlayers. A -1 means no
            // player, and then neither effect is written; the reader skips them on -1 too.
            if (const drevPlayerRec* player = thing->actor.player) {
                w.S32((int32_t)(player - drevPlayer_aPlayers));
                w.S32(player->feedbackEffect);
                w.S32(player->tintEffect);
            } else {
                w.S32(-1);
            }
            // Only whether a weapon is held goes out; the receiver can only clear the pointer from
            // it.
            w.U16(thing->actor.weapon ? 1 : 0);
        } else if (thing->type == DREVTHING_WEAPON) {
            w.U32(thing->weapon.typeFlags);
            w.F32(thing->weapon.reserved);
            w.U16((uint16_t)thing->weapon.bounceCount);
        } else if (thing->type == DREVTHING_EXPLOSION) {
            w.U32(thing->explosion.typeFlags);
        }
        if (thing->moveType == DREVTHING_MOVE_PHYSICS) {
            w.U32(thing->physics.physflags);
            w.Vec(thing->physics.vel);
            w.Vec(thing->physics.angvel);
        } else if (thing->moveType == DREVTHING_MOVE_PATH) {
            const drevThingPathMove& p = thing->path;
            w.S16((int16_t)p.pathFlags);
            w.Vec(p.direction);
            w.F32(p.moveTime);
            w.F32(p.speed);
            w.F32(p.rotRate);
            w.Vec(p.pivot);
            w.Vec(p.rotAngles);
            w.F32(p.rotProgress);
            w.S16((int16_t)p.curFrame);
            w.S16((int16_t)p.nextFrame);
            // The third frame slot is written as 0; the reader takes four slots and StoreParts
            // ignores the third.
            w.S16(0);
            w.S16((int16_t)p.goalFrame);
            WriteMatrix(w, p.savedOrient, true);
            w.Vec(p.targetAngles);
            w.U16((uint16_t)p.numFrames);
            // Each frame is its position then its angles, the kFrameBytes layout that CheckFrames
            // and TakeFrames read.
            for (uint32_t i = 0; i < p.numFrames && p.aFrames; i++) {
                w.Vec(p.aFrames[i].pos);
                w.Vec(p.aFrames[i].angles);
            }
        }
    }
    // A writer that ran out of room sends nothing, rather than a cut-off record.
    if (w.failed)
        return;
    drevNetMsg_Send(w.msg, target, outputs, 1);
}

namespace {

// The frames are taken later from the record's bytes: their values are checked here.
bool CheckFrames(const FullThing& f)
{
    // With no span there is nothing to check; a short record is caught by the Ok test at the end
    // of ReadParts.
    if (!f.pFrames)
        return true;
    // Uses the outer reader's checked flag, so Pos range-checks positions only when the floats
    // came from a peer.
    drevNetReader r(f.pFrames, (size_t)f.numFrames * kFrameBytes, f.bChecked);
    for (int i = 0; i < f.numFrames; i++) {
        r.Pos();
        r.Vec();
    }
    return r.Ok();
}

// Reads the parts after the common fields; the template says which parts there are.
bool ReadParts(drevNetReader& r, const drevThingRec* tmpl, FullThing& f, const drevNetMsgRec* msg)
{
    // The template, not the record, decides whether a model part follows.
    if (tmpl->renderObj.type == RENDTHING_MODEL) {
        const uint16_t replaced = r.U16();
        if (replaced > 1)
            return drevNet_Refuse(msg, "model flag out of range");
        f.modelReplaced = replaced == 1;
        if (f.modelReplaced && !drevNet_ReadPlainName(r, kNameSize, f.model))
            return r.Ok() ? drevNet_Refuse(msg, "model name is not a plain terminated name") : false;
        f.numHidden = r.U16();
        if (f.numHidden > kMaxHidden)
            return drevNet_Refuse(msg, "hidden node count out of range");
        // The indexes are not checked against the model here; StoreParts drops any at or past the
        // node count.
        for (int i = 0; i < f.numHidden; i++)
            f.aHidden[i] = r.U16();
    }
    if (IsActorLike(f.type)) {
        f.typeFlags = r.U32();
        f.health = r.F32();
        f.extraSpeed = r.F32();
        f.head = r.Vec();
        f.curLight = r.F32();
        f.lightIntensity = r.F32();
        f.voiceMs = r.U32();
        f.playerNum = r.S32();
        // A player number must be -1 or 0..31. After a real player come two effect handles, each
        // -1..31.
        if (f.playerNum != -1) {
            if (f.playerNum < 0 || f.playerNum >= 32)
                return drevNet_Refuse(msg, "player number out of range");
            for (int32_t& e : f.effects) {
                e = r.S32();
                if (e < -1 || e >= 32)
                    return drevNet_Refuse(msg, "palette-effect handle out of range");
            }
        }
        f.hasWeapon = r.U16();
    } else if (f.type == DREVTHING_WEAPON) {
        f.typeFlags = r.U32();
        f.weaponReserved = r.F32();
        f.bounces = r.U16();
    } else if (f.type == DREVTHING_EXPLOSION) {
        f.typeFlags = r.U32();
    }
    if (tmpl->moveType == DREVTHING_MOVE_PHYSICS) {
        f.physflags = r.U32();
        f.vel = r.Motion();
        f.angvel = r.Vec();
    } else if (tmpl->moveType == DREVTHING_MOVE_PATH) {
        f.pathFlags = r.S16();
        f.direction = r.Vec();
        f.moveTime = r.F32();
        f.speed = r.Speed();
        f.rotRate = r.F32();
        f.pivot = r.Vec();
        f.rotAngles = r.Vec();
        f.rotProgress = r.F32();
        // Four frame slots are read to match the writer; only slots 0, 1 and 3 are used.
        for (int16_t& n : f.frames)
            n = r.S16();
        f.savedOrient = ReadMatrix(r, true);
        f.targetAngles = r.Vec();
        f.numFrames = r.U16();
        // A count the record cannot hold leaves the reader failed.
        f.pFrames = r.Span((size_t)f.numFrames * kFrameBytes);
        // Kept so that CheckFrames applies the same checking the record's other floats got.
        f.bChecked = r.bChecked;
        if (!CheckFrames(f))
            return drevNet_Refuse(msg, "a path frame is far outside the level");
    }
    // The reader keeps its failure, so this one test covers every read above.
    if (!r.Ok())
        return drevNet_RefuseRead(msg, r, "short record");
    return true;
}

// Allocates the frames from the platform heap and decodes them unchecked, since CheckFrames has
// already passed. It returns null for zero frames or a failed allocation.
drevPathFrame* TakeFrames(const FullThing& f)
{
    if (f.numFrames == 0)
        return nullptr;
    auto* frames = static_cast<drevPathFrame*>(stdPlatform_pHS->alloc((size_t)f.numFrames * sizeof(drevPathFrame)));
    if (!frames)
        return nullptr;
    drevNetReader r(f.pFrames, (size_t)f.numFrames * kFrameBytes, false);
    for (int i = 0; i < f.numFrames; i++) {
        frames[i].pos = r.Vec();
        frames[i].angles = r.Vec();
    }
    return frames;
}

// Runs after CopyTemplate. The model is set first, so the hidden indexes are compared with the new
// model's node count. Listed nodes are only set to hidden; nodes not listed keep their current
// state.
void StoreParts(drevThingRec* thing, const FullThing& f, rendModel* model)
{
    if (model)
        drevThing_SetModel(thing, model);
    const rendModel* current = thing->renderObj.model;
    for (int i = 0; i < f.numHidden && current && thing->renderObj.aNodeHidden; i++)
        if (f.aHidden[i] < current->numNodes)
            thing->renderObj.aNodeHidden[f.aHidden[i]] = 1;
    if (IsActorLike(f.type)) {
        thing->actor.typeFlags = f.typeFlags;
        thing->actor.health = f.health;
        thing->actor.headAngles = f.head;
        thing->curLight = f.curLight;
        thing->actor.lightIntensity = f.lightIntensity;
        thing->actor.nextVoiceMs = f.voiceMs;
        if (float* extraSpeed = drevActor_GetExtraSpeed(thing))
            *extraSpeed = f.extraSpeed;
        // Links the player and the thing both ways and restores the player's two effect handles.
        if (f.playerNum != -1) {
            drevPlayerRec* player = &drevPlayer_aPlayers[f.playerNum];
            thing->actor.player = player;
            player->thing = thing;
            player->feedbackEffect = f.effects[0];
            player->tintEffect = f.effects[1];
        }
        // A set weapon flag leaves the pointer as it is; only a clear one empties it.
        if (!f.hasWeapon)
            thing->actor.weapon = nullptr;
    } else if (f.type == DREVTHING_WEAPON) {
        thing->weapon.typeFlags = f.typeFlags;
        thing->weapon.reserved = f.weaponReserved;
        thing->weapon.bounceCount = f.bounces;
    } else if (f.type == DREVTHING_EXPLOSION) {
        thing->explosion.typeFlags = f.typeFlags;
    }
    // Tests the move type the thing took from its template, the same one ReadParts tested.
    if (thing->moveType == DREVTHING_MOVE_PHYSICS) {
        thing->physics.physflags = f.physflags;
        thing->physics.vel = f.vel;
        thing->physics.angvel = f.angvel;
    } else if (thing->moveType == DREVTHING_MOVE_PATH) {
        drevThingPathMove& p = thing->path;
        // The template's frames copied in with it give way to the record's.
        if (p.aFrames)
            stdPlatform_pHS->free(p.aFrames);
        p.aFrames = TakeFrames(f);
        // If 5 frames were allocated, numFrames and capacity are both 5. A failed allocation sets
        // both to 0, so no count outlives its array.
        p.numFrames = p.capacity = p.aFrames ? f.numFrames : 0;
        // Widened through uint16, so a wire value of -1 becomes 0xFFFF rather than sign-extending
        // to 0xFFFFFFFF.
        p.pathFlags = (uint32_t)(uint16_t)f.pathFlags;
        p.direction = f.direction;
        p.moveTime = f.moveTime;
        p.speed = f.speed;
        p.rotRate = f.rotRate;
        p.pivot = f.pivot;
        p.rotAngles = f.rotAngles;
        p.rotProgress = f.rotProgress;
        p.curFrame = f.frames[0];
        p.nextFrame = f.frames[1];
        p.goalFrame = f.frames[3];
        p.savedOrient = f.savedOrient;
        p.targetAngles = f.targetAngles;
    }
}

} // namespace

// Reads and checks the whole record before changing anything. Only then does it remove the old
// occupant, reset the slot, copy the template, apply the record, rebuild the free list, enter the
// sector and initialise by type. Returns 1 on success and 0 on refusal.
int drevNetThing_HandleFullThing(drevNetMsgRec* msg)
{
    // In an open multiplayer session the record is taken only while joining.
    if ((drevGameState[DREVGAME_SESSION] & DREVGAME_MULTIPLAYER) &&
        !(drevGameState[DREVGAME_SESSION] & DREVGAME_JOINING) && drevNetMsg_bSessionOpen)
        return drevNet_Refuse(msg, "whole things are taken only while joining");
    if (!drevNet_FromSavedGame(msg) && !drevNet_FromHost(msg))
        return drevNet_Refuse(msg, "whole things come from the host alone");
    // Static, so it is cleared with an empty record on each call and nothing carries over from the
    // previous message.
    static FullThing f;
    f = FullThing{};
    drevNetReader r = drevNet_Reader(msg);
    f.index = r.U16();
    f.type = r.U16();
    drevWorldRec* world = drevMain_pCurrentWorld;
    if (!r.Ok() || !world || f.index >= world->numThings)
        return drevNet_Refuse(msg, "thing index out of range");
    if (f.type >= DREVTHING_NUM_TYPES)
        return drevNet_Refuse(msg, "thing type out of range");
    const drevThingRec* tmpl = nullptr;
    rendModel* model = nullptr;
    drevSectorRec* sector = nullptr;
    if (f.type != DREVTHING_FREE) {
        f.templateIndex = r.U16();
        f.serial = r.U32();
        f.netId = r.U32();
        f.pos = r.Vec();
        f.orient = ReadMatrix(r, false);
        f.sector = r.U16();
        f.flags = r.U32();
        f.lifetime = r.U32();
        f.timer = r.U32();
        f.pulse = r.U32();
        f.period = r.U32();
        f.userData = r.F32();
        f.geometry = r.U8();
        f.collide = r.U16();
        f.size = r.F32();
        f.light = r.F32();
        f.hookWord = r.U32();
        // No cogs unless the flags say they follow.
        f.classCog = f.captureCog = 0xFFFF;
        if (f.flags & DREVTHING_HAS_SCRIPTS) {
            f.classCog = r.U16();
            f.captureCog = r.U16();
        }
        // Checked before templateIndex and the sector are used to look anything up.
        if (!r.Ok())
            return drevNet_RefuseRead(msg, r, "short record");
        tmpl = f.templateIndex < world->numTemplates ? drevTemplate_GetByIndex(f.templateIndex) : nullptr;
        if (!tmpl)
            return drevNet_Refuse(msg, "no such template");
        if (!FitsTemplate(f.type, tmpl))
            return drevNet_Refuse(msg, "thing type is not its template's");
        if (f.collide > DREVNET_MAX_COLLIDE || f.geometry > DREVNET_MAX_GEOMETRY_MODE)
            return drevNet_Refuse(msg, "mode out of range");
        // ReadParts has already refused with its own reason, or returned false after a short name
        // read, so 0 is returned without another refusal.
        if (!ReadParts(r, tmpl, f, msg))
            return 0;
        if ((f.classCog != 0xFFFF && !CogByIndex(f.classCog)) || (f.captureCog != 0xFFFF && !CogByIndex(f.captureCog)))
            return drevNet_Refuse(msg, "no such cog");
        // 0xFFFF places the thing outside any sector.
        sector = f.sector == 0xFFFF ? nullptr : drevSector_GetByIndex(f.sector);
        if (f.sector != 0xFFFF && !sector)
            return drevNet_Refuse(msg, "no such sector");
        // A thing in a sector stands in the level; one outside any sector is never placed.
        if (sector && r.bChecked && !drevNet_WithinLevel(f.pos))
            return drevNet_Refuse(msg, "a position is far outside the level");
        // The model is loaded last among the checks, so a refused record loads nothing.
        if (f.modelReplaced && !(model = drevModel_Load(f.model, 1)))
            return drevNet_Refuse(msg, "no such model");
    }
    // Nothing has changed up to here; from here the slot is replaced.
    drevThingRec* thing = &world->aThings[f.index];
    // The old occupant is removed whatever the new type is, so a free record empties the slot.
    if (thing->type != DREVTHING_FREE)
        drevThing_Remove(thing);
    // Grows lastThing so that the slot falls within the range of used slots.
    if (f.index > world->lastThing)
        world->lastThing = f.index;
    if (f.type == DREVTHING_FREE) {
        drevThing_RebuildFreeList();
        return 1;
    }
    // Reset and template copy come first, so the record's fields below override the template's
    // values.
    drevThing_Reset(thing);
    drevThing_CopyTemplate(thing, tmpl);
    thing->type = f.type;
    thing->serial = f.serial;
    thing->netId = f.netId;
    thing->position = f.pos;
    thing->orient = f.orient;
    thing->flags = f.flags;
    thing->lifetimeMs = f.lifetime;
    thing->timerDueMs = f.timer;
    thing->pulseDueMs = f.pulse;
    thing->pulsePeriodMs = f.period;
    thing->renderObj.curGeometryMode = f.geometry;
    thing->collideType = f.collide;
    thing->collideSize = f.size;
    thing->lightIntensity = f.light;
    thing->hookWord = (int32_t)f.hookWord;
    if (f.flags & DREVTHING_HAS_SCRIPTS) {
        thing->classCog = CogByIndex(f.classCog);
        thing->captureCog = CogByIndex(f.captureCog);
    }
    if (float* userData = drevThing_GetUserData(thing))
        *userData = f.userData;
    // Type and move parts go in after the common fields and before the thing enters its sector.
    StoreParts(thing, f, model);
    // Rebuilt so the list no longer holds a slot that is now in use.
    drevThing_RebuildFreeList();
    if (sector)
        drevThing_EnterSector(thing, sector, 1);
    // Called last, once the thing is complete and placed.
    drevThing_InitByType(thing);
    return 1;
}

