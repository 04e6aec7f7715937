// Thing verbs that make and remove things, set their lifetime, pulse and
// timer, and read or change their identity; the registrar of the whole
// thing library and the rule that decides whether a change is sent on.
#include "Cog/drevCogVerbsThing.h"

#include <cstring>
#include <initializer_list>

#include "Cog/drevCogInterp.h"
#include "Engine/drevPhysics.h"
#include "Engine/drevState.h"
#include "General/stdTextFile.h"
#include "Gameplay/drevPlayer.h"
#include "Net/drevNetMsg.h"
#include "Engine/drevCamera.h"
#include "Net/drevNetThing.h"
#include "Platform/platFpu.h"
#include "Render/rendMatrix.h"
#include "Render/rendModel.h"
#include "Render/rendSprite.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"

namespace {

// Size of the local copy that ParseArg tokenizes; longer text is cut to 2047 characters.
constexpr size_t kParseArgSize = 2048;

} // namespace

// ---- What the tables share ---------------------------------------------------------

void drevCogVerbsThing_Sync(const drevCogRec* cog, drevThingRec* thing, uint32_t bits)
{
    // Queues the given sync bits only when the cog's changes may be sent; setlifeleft passes
    // DREVTHING_SYNC_STATE.
    if (drevCogVerbs_MaySync(cog))
        drevThing_QueueSync(thing, bits);
}

bool drevCogVerbsThing_IsActor(const drevThingRec* thing)
{
    // Players count as actors too, so a player thing passes every actor check.
    return thing && (thing->type == DREVTHING_ACTOR || thing->type == DREVTHING_PLAYER);
}

bool drevCogVerbsThing_IsPhysics(const drevThingRec* thing)
{
    return thing && thing->moveType == DREVTHING_MOVE_PHYSICS;
}

bool drevCogVerbsThing_IsPath(const drevThingRec* thing) { return thing && thing->moveType == DREVTHING_MOVE_PATH; }

// Scripts name things by index, with -1 for none; PushThing relies on this.
int32_t drevCogVerbsThing_IndexOf(const drevThingRec* thing) { return thing ? thing->index : -1; }

// Seconds as whole ms, truncated, in the thing's 32-bit fields: a negative
// period is kept as given (two's complement), and a value past the 32-bit
// range saturates instead of converting out of range; NaN is 0.
uint32_t drevCogVerbsThing_SecondsToMs(float seconds)
{
    // For example, 1.5 s gives 1500 and 0.0015 s truncates to 1. -0.25 s gives -250, stored as
    // 4294967046, and 5e6 s saturates at the unsigned maximum.
    const float ms = seconds * 1000.0f;
    return ms >= 0.0f ? platFpu_TruncateHeldUnsigned(ms) : (uint32_t)platFpu_TruncateHeld(ms);
}

// Call this after a thing is placed. A physics thing with the floor-after-move flag looks for its
// floor again, and for the local player's thing the current camera is updated.
void drevCogVerbsThing_AfterPlace(drevThingRec* thing)
{
    if (drevCogVerbsThing_IsPhysics(thing) && (thing->physics.physflags & DREVPHYS_FLOOR_AFTER_MOVE))
        drevPhysics_FindFloor(thing, 1);
    if (thing == drevPlayer_pLocalThing)
        drevCamera_Update(drevCamera_pCurrent);
}

namespace {

void PushThing(drevCogRec* cog, const drevThingRec* thing)
{
    drevCogInterp_PushInt(cog, drevCogVerbsThing_IndexOf(thing));
}

// ---- Creation ------------------------------------------------------------------------

enum class Echo { None, Reliable };

void CreateAtThing(drevCogRec* cog, Echo echo)
{
    // The target thing must be in a sector. The new thing's index, or -1, is pushed, and only
    // Echo::Reliable sends the creation to the network outputs.
    drevThingRec* at = drevCogInterp_PopThing(cog);
    drevThingRec* templateThing = drevCogInterp_PopTemplate(cog);
    drevThingRec* made = nullptr;
    if (at && at->sector && templateThing)
        made = drevThing_CreateAtThing(templateThing, at);
    if (made && echo == Echo::Reliable && drevCogVerbs_MaySync(cog))
        drevNetThing_SendCreateThing(templateThing, made, at, made->sector, &made->position, &made->orient.look,
                                     DREVNETMSG_OUT_NETWORK, 1);
    PushThing(cog, made);
}

void CreateThing(drevCogRec* cog) { CreateAtThing(cog, Echo::Reliable); }
void CreateThingNr(drevCogRec* cog) { CreateAtThing(cog, Echo::Reliable); }
void CreateThingLocal(drevCogRec* cog) { CreateAtThing(cog, Echo::None); }

// Where a template's model or sprite is inserted relative to the point given.
rendVector3 InsertOffset(const drevThingRec* templateThing)
{
    // A model gives its insertOffset and a sprite its offset. Anything else, or a model or sprite
    // pointer that is null, gives zero.
    const rendThing* look = &templateThing->renderObj;
    if (look->type == RENDTHING_MODEL && look->model)
        return look->model->insertOffset;
    if (look->type == RENDTHING_SPRITE && look->sprite)
        return look->sprite->offset;
    return rendVector3{0.0f, 0.0f, 0.0f};
}

bool IsZero(const rendVector3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

void SendCreated(drevCogRec* cog, drevThingRec* templateThing, drevThingRec* made, drevSectorRec* sector,
                 const rendVector3* pos, const rendVector3* look, int bReliable, drevThingRec* creator)
{
    if (!drevCogVerbs_MaySync(cog))
        return;
    if (creator)
        drevNetThing_SendCreateOwned(templateThing, made, nullptr, sector, pos, look, DREVNETMSG_OUT_NETWORK, 1, creator);
    else
        drevNetThing_SendCreateThing(templateThing, made, nullptr, sector, pos, look, DREVNETMSG_OUT_NETWORK, bReliable);
}

} // namespace

// The body shared by the creation verbs that take a position.
void drevCogVerbsThing_CreateAtPos(drevCogRec* cog, int bReliable, int bOwner)
{
    // The owner is popped first, and only when bOwner is set, since it was the last argument
    // pushed; after it come look, position, sector and template.
    drevThingRec* creator = bOwner ? drevCogInterp_PopThing(cog) : nullptr;
    rendVector3 look, pos;
    drevCogVerbs_PopVec(cog, &look);
    drevCogVerbs_PopVec(cog, &pos);
    drevSectorRec* sector = drevCogInterp_PopSector(cog);
    drevThingRec* templateThing = drevCogInterp_PopTemplate(cog);
    if (!sector || !templateThing) {
        drevCogInterp_PushInt(cog, -1);
        return;
    }
    // The thing is made at pos plus the unturned insertion offset, with identity orientation and
    // the creator (null unless owned). Pos (1,2,3) with offset (0,0,0.5) creates it at (1,2,3.5).
    rendVector3 offset = InsertOffset(templateThing);
    rendVector3 at;
    rendVector_Add3(&at, &pos, &offset);
    drevThingRec* made = drevThing_Create(templateThing, &at, &rendMatrix_identity34, sector, creator);
    if (!made) {
        drevCogInterp_PushInt(cog, -1);
        return;
    }
    // A zero look keeps the identity rotation. Otherwise the rotation is built from the normalised
    // look, and the position is saved and put back around the build so that only the axes change.
    if (!IsZero(look)) {
        rendVector3 unit = look;
        rendVector_Normalize3InPlace(&unit);
        rendVector3 kept = made->orient.pos;
        rendMatrix_BuildFromLook(&made->orient, &unit);
        made->orient.pos = kept;
    }
    // The message carries the script's pos and raw look, not the offset point.
    SendCreated(cog, templateThing, made, sector, &pos, &look, bReliable, creator);
    PushThing(cog, made);
}

namespace {

void CreateThingAtPos(drevCogRec* cog) { drevCogVerbsThing_CreateAtPos(cog, 1, 0); }
void CreateThingAtPosNr(drevCogRec* cog) { drevCogVerbsThing_CreateAtPos(cog, 0, 0); }
void CreateThingAtPosOwner(drevCogRec* cog) { drevCogVerbsThing_CreateAtPos(cog, 1, 1); }

// The insertion offset turned by the orientation the look gives.
void CreateThingAtPosOld(drevCogRec* cog)
{
    rendVector3 look, pos;
    drevCogVerbs_PopVec(cog, &look);
    drevCogVerbs_PopVec(cog, &pos);
    drevSectorRec* sector = drevCogInterp_PopSector(cog);
    drevThingRec* templateThing = drevCogInterp_PopTemplate(cog);
    if (!sector || !templateThing) {
        drevCogInterp_PushInt(cog, -1);
        return;
    }
    rendVector3 unit = look;
    // A zero look is neither normalised nor used, which leaves the identity rotation. The
    // orientation's position is zeroed because only its axes take part in turning the offset.
    if (!IsZero(unit))
        rendVector_Normalize3InPlace(&unit);
    rendMatrix34 orient = rendMatrix_identity34;
    if (!IsZero(unit))
        rendMatrix_BuildFromLook(&orient, &unit);
    orient.pos = rendVector3{0.0f, 0.0f, 0.0f};
    rendVector3 o = InsertOffset(templateThing);
    // The offset goes into world space as right·x + look·y + up·z. With up (0,0,1), an offset of
    // (0,0,1) places the thing one unit along z from pos.
    rendVector3 at{pos.x + orient.right.x * o.x + orient.look.x * o.y + orient.up.x * o.z,
                   pos.y + orient.right.y * o.x + orient.look.y * o.y + orient.up.y * o.z,
                   pos.z + orient.right.z * o.x + orient.look.z * o.y + orient.up.z * o.z};
    // Unlike the other position verbs, the creator here is the local player's thing, while the
    // message is sent as a plain reliable creation with no owner.
    drevThingRec* made = drevThing_Create(templateThing, &at, &orient, sector, drevPlayer_pLocalThing);
    if (!made) {
        drevCogInterp_PushInt(cog, -1);
        return;
    }
    SendCreated(cog, templateThing, made, sector, &pos, &look, 1, nullptr);
    PushThing(cog, made);
}

void DestroyThing(drevCogRec* cog)
{
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    if (!thing)
        return;
    // The net id is read and sent before drevThing_Destroy runs on the record.
    if (drevCogVerbs_MaySync(cog))
        drevNetThing_SendDestroy(thing->netId, DREVNETMSG_TO_ALL);
    drevThing_Destroy(thing);
}

// ---- Lifetime, pulse and timer ---------------------------------------------------------

// When a time from now falls due: one ahead is held within the clock's
// range; one behind (a negative time, kept as given) falls due at once.
uint32_t DueAfter(float seconds, uint32_t ms)
{
    // 2 s falls due at DueMs(2000). For -0.5 s the sum is totalMs + 4294966796, which wraps to
    // totalMs - 500.
    return seconds > 0.0f ? drevCogVerbs_DueMs(ms) : drevClock.totalMs + ms;
}

void SetLifeLeft(drevCogRec* cog)
{
    float seconds = drevCogInterp_PopFlex(cog);
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    // The negated test also refuses NaN, which fails every comparison, as well as negative
    // lifetimes.
    if (!thing || !(seconds >= 0.0f))
        return;
    thing->lifetimeMs = drevCogVerbsThing_SecondsToMs(seconds);
    drevCogVerbsThing_Sync(cog, thing, DREVTHING_SYNC_STATE);
}

void GetLifeLeft(drevCogRec* cog)
{
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    if (thing)
        drevCogInterp_PushFlex(cog, (float)thing->lifetimeMs * 0.001f);
}

void SetThingPulse(drevCogRec* cog)
{
    float seconds = drevCogInterp_PopFlex(cog);
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    if (!thing)
        return;
    // Zero turns the pulse off and clears its period and due time. Any other value, negative
    // included, sets the flag, the period and the first due time; none of this is sent.
    if (seconds == 0.0f) {
        thing->flags &= ~DREVTHING_PULSE;
        thing->pulsePeriodMs = 0;
        thing->pulseDueMs = 0;
        return;
    }
    thing->flags |= DREVTHING_PULSE;
    thing->pulsePeriodMs = drevCogVerbsThing_SecondsToMs(seconds);
    thing->pulseDueMs = DueAfter(seconds, thing->pulsePeriodMs);
}

void SetThingTimer(drevCogRec* cog)
{
    float seconds = drevCogInterp_PopFlex(cog);
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    if (!thing)
        return;
    if (seconds == 0.0f) {
        thing->flags &= ~DREVTHING_TIMER;
        thing->timerDueMs = 0;
        return;
    }
    // The timer stores only a due time, with no period; this is not sent either.
    thing->flags |= DREVTHING_TIMER;
    thing->timerDueMs = DueAfter(seconds, drevCogVerbsThing_SecondsToMs(seconds));
}

// ---- Identity --------------------------------------------------------------------------

void GetThingType(drevCogRec* cog)
{
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    drevCogInterp_PushInt(cog, thing ? thing->type : -1);
}

void SetThingType(drevCogRec* cog)
{
    int32_t type = drevCogInterp_PopInt(cog);
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    // Types outside 0..DREVTHING_NUM_TYPES-1 are ignored, and a change is not sent.
    if (thing && type >= 0 && type < DREVTHING_NUM_TYPES)
        thing->type = type;
}

} // namespace

// Looks for the array that holds the pointer, first in the current world and then in the static
// one. A static template's slot has DREVWORLD_STATIC_INDEX ORed in, so static slot 3 gives 3 |
// DREVWORLD_STATIC_INDEX; a pointer in neither array gives -1.
int32_t drevCogVerbsThing_TemplateIndex(const drevThingRec* templateThing)
{
    const drevWorldRec* world = drevMain_pCurrentWorld;
    if (!templateThing)
        return -1;
    // When the current world is also the static world, the first pass matches, so the flag is not
    // added.
    for (const drevWorldRec* w : {world, (const drevWorldRec*)drevMain_pStaticWorld}) {
        if (w && w->aTemplates && templateThing >= w->aTemplates && templateThing < w->aTemplates + w->numTemplates)
            return (int32_t)(templateThing - w->aTemplates) | (w == world ? 0 : DREVWORLD_STATIC_INDEX);
    }
    return -1;
}

namespace {

void GetThingTemplate(drevCogRec* cog)
{
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    drevCogInterp_PushInt(cog, thing ? drevCogVerbsThing_TemplateIndex(thing->templateThing) : -1);
}

void GetThingSignature(drevCogRec* cog)
{
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    // The serial and net id are cast to signed ints for the script.
    drevCogInterp_PushInt(cog, thing ? (int32_t)thing->serial : -1);
}

void GetThingGuid(drevCogRec* cog)
{
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    drevCogInterp_PushInt(cog, thing ? (int32_t)thing->netId : -1);
}

void GetGuidThing(drevCogRec* cog)
{
    int32_t id = drevCogInterp_PopInt(cog);
    // The script's id is looked up as unsigned. An unknown id pushes -1 through PushThing.
    PushThing(cog, drevThing_GetById((uint32_t)id));
}

void GetThingParent(drevCogRec* cog)
{
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    // This is the root of the creator chain, not the direct parent.
    PushThing(cog, thing ? drevThing_GetRootParent(thing) : nullptr);
}

void SetThingParent(drevCogRec* cog)
{
    int32_t id = drevCogInterp_PopInt(cog);
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    drevThingRec* parent = drevThing_GetById((uint32_t)id);
    if (!thing || !parent)
        return;
    // Only the creator link and its serial change; the id is a net id, looked up as in
    // getguidthing.
    thing->creator = parent;
    thing->creatorSerial = parent->serial;
}

void CaptureThing(drevCogRec* cog)
{
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    if (!thing)
        return;
    // Capturing sets DREVTHING_HAS_SCRIPTS.
    thing->captureCog = cog;
    thing->flags |= DREVTHING_HAS_SCRIPTS;
}

void ReleaseThing(drevCogRec* cog)
{
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    if (!thing)
        return;
    thing->captureCog = nullptr;
    // The flag is cleared only when neither a class cog nor a cog link still holds the thing.
    if (!thing->classCog && !drevCog_IsThingLinked(thing))
        thing->flags &= ~DREVTHING_HAS_SCRIPTS;
}

void PushCog(drevCogRec* cog, const drevCogRec* which)
{
    // Cogs are pushed by index, with -1 for none.
    drevCogInterp_PushInt(cog, which ? (int32_t)which->index : -1);
}

// The member pointer chooses the class cog or the capture cog, so both getter and setter pairs
// share these bodies.
void GetThingCogField(drevCogRec* cog, drevCogRec* drevThingRec::*field)
{
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    PushCog(cog, thing ? thing->*field : nullptr);
}

// Flag 0x400 is left as it is: the caller knows whether the thing has scripts.
void SetThingCogField(drevCogRec* cog, drevCogRec* drevThingRec::*field)
{
    drevCogRec* which = drevCogInterp_PopCog(cog);
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    // A null cog is ignored, so these setters never clear the field; releasething clears the
    // capture cog.
    if (thing && which)
        thing->*field = which;
}

void GetThingClassCog(drevCogRec* cog) { GetThingCogField(cog, &drevThingRec::classCog); }
void SetThingClassCog(drevCogRec* cog) { SetThingCogField(cog, &drevThingRec::classCog); }
void GetThingCaptureCog(drevCogRec* cog) { GetThingCogField(cog, &drevThingRec::captureCog); }
void SetThingCaptureCog(drevCogRec* cog) { SetThingCogField(cog, &drevThingRec::captureCog); }

// Thing parameters as text, applied as the level file's would be; what a
// parameter refuses is simply without effect.
void ParseArg(drevCogRec* cog)
{
    const char* text = drevCogInterp_PopString(cog);
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    if (!thing || !text)
        return;
    // The popped text is copied into a writable local buffer for the tokenizer. strncpy leaves
    // text that fills the buffer unterminated, so the last byte is set by hand.
    char buffer[kParseArgSize];
    strncpy(buffer, text, sizeof buffer - 1);
    buffer[sizeof buffer - 1] = '\0';
    int n = stdTextFile_TokenizeString(buffer);
    // Each token is applied through the thing's parameter parser. The loop is bounded by
    // STDTEXTFILE_MAX_ARGS as well as by the token count.
    for (int i = 0; i < n && i < STDTEXTFILE_MAX_ARGS; i++)
        drevThing_ParseParam(&stdTextFile_args.tokens[i], thing);
}

} // namespace

// The health, motion, path and actor tables are registered together with this one in
// drevCogVerbsThing_RegisterAll.
const drevThingVerbEntry drevCogVerbsThing_aCreate[] = {
    {"creatething", CreateThing},
    {"createthingnr", CreateThingNr},
    {"createthinglocal", CreateThingLocal},
    {"createthingatpos", CreateThingAtPos},
    {"createthingatposnr", CreateThingAtPosNr},
    {"createthingatposowner", CreateThingAtPosOwner},
    {"createthingatposold", CreateThingAtPosOld},
    {"destroything", DestroyThing},
    {"setlifeleft", SetLifeLeft},
    {"getlifeleft", GetLifeLeft},
    {"setthingpulse", SetThingPulse},
    {"setthingtimer", SetThingTimer},
    {"getthingtype", GetThingType},
    {"setthingtype", SetThingType},
    {"getthingtemplate", GetThingTemplate},
    {"getthingsignature", GetThingSignature},
    {"getthingguid", GetThingGuid},
    {"getguidthing", GetGuidThing},
    {"getthingparent", GetThingParent},
    {"setthingparent", SetThingParent},
    {"capturething", CaptureThing},
    {"releasething", ReleaseThing},
    {"getthingclasscog", GetThingClassCog},
    {"setthingclasscog", SetThingClassCog},
    {"getthingcapturecog", GetThingCaptureCog},
    {"setthingcapturecog", SetThingCaptureCog},
    {"parsearg", ParseArg},
};
const int drevCogVerbsThing_numCreate = (int)(sizeof drevCogVerbsThing_aCreate / sizeof drevCogVerbsThing_aCreate[0]);

// Registers the five groups in order and counts only the verbs the symbol table accepted. A
// refused name therefore lowers the total without stopping the others.
int drevCogVerbsThing_RegisterAll(drevCogSymbolTable* table)
{
    struct Group {
        const drevThingVerbEntry* entries;
        int count;
    };
    const Group groups[] = {
        {drevCogVerbsThing_aCreate, drevCogVerbsThing_numCreate}, {drevCogVerbsThing_aHealth, drevCogVerbsThing_numHealth},
        {drevCogVerbsThing_aMotion, drevCogVerbsThing_numMotion}, {drevCogVerbsThing_aPath, drevCogVerbsThing_numPath},
        {drevCogVerbsThing_aActor, drevCogVerbsThing_numActor},
    };
    int n = 0;
    for (const Group& group : groups)
        for (int i = 0; i < group.count; i++)
            if (drevCog_RegisterVerb(table, group.entries[i].handler, group.entries[i].name))
                n++;
    return n;
}
