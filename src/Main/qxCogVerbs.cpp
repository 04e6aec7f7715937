// The game layer's script verbs. Each pops its arguments last first and
// pushes exactly one value when it has a result; an invalid thing makes the
// verb do nothing or push its "none" value.
#include <bit>
#include <cmath>
#include <cstring>

#include "Cog/drevCog.h"
#include "Cog/drevCogInterp.h"
#include "Cog/drevCogVerbsShared.h"
#include "Engine/drevPuppet.h"
#include "Gameplay/drevPlayer.h"
#include "General/stdUtil.h"
#include "General/stdWFormat.h"
#include "Main/qxBlade.h"
#include "Main/qxBubble.h"
#include "Main/qxCog.h"
#include "Main/qxGame.h"
#include "Main/qxHud.h"
#include "Main/qxMain.h"
#include "Main/qxMainState.h"
#include "Main/qxPlayer.h"
#include "Net/drevNetMsg.h"
#include "Platform/platFpu.h"
#include "Render/rendMaterial.h"
#include "Render/rendModel.h"
#include "Render/rendThing.h"
#include "World/drevThing.h"

namespace {

// Returns the thing's player info, or null for a null thing or one without player info.
qxPlayerInfo* InfoOf(const drevThingRec* thing)
{
    return thing ? static_cast<qxPlayerInfo*>(thing->playerInfo) : nullptr;
}

// True only for a non-null thing whose type is actor or player; the first-person and weapon verbs
// use this to skip every other kind of thing.
bool IsActorOrPlayer(const drevThingRec* thing)
{
    return thing && (thing->type == DREVTHING_ACTOR || thing->type == DREVTHING_PLAYER);
}

// Pushes the thing's index, or -1 for a null thing, so a script always gets exactly one value
// back.
void PushThing(drevCogRec* cog, const drevThingRec* thing)
{
    drevCogInterp_PushInt(cog, thing ? thing->index : -1);
}

// Queues a state sync only when drevCogVerbs_MaySync allows it for this cog, so the verbs that
// change a thing share one rule for when other machines hear of it.
void QueueStateSync(drevCogRec* cog, drevThingRec* thing)
{
    if (drevCogVerbs_MaySync(cog))
        drevThing_QueueSync(thing, DREVTHING_SYNC_STATE);
}

// ---- the game-layer word, levels and texts

void GetLocalPlayer(drevCogRec* cog) { PushThing(cog, drevCogVerbs_LocalPlayerThing()); }

// Pops the flag mask and then the thing, because arguments come off last first. A sync is queued
// only when the word really changes. For example, with a word of 0x5, setting 0x4 leaves it at 0x5
// and sends nothing, while clearing 0x4 gives 0x1 and queues a sync.
void ChangeFlags(drevCogRec* cog, bool set)
{
    uint32_t flags = (uint32_t)drevCogInterp_PopInt(cog);
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    if (!thing)
        return;
    // Works on the unsigned value so that setting or clearing the top bit behaves like any other
    // bit.
    uint32_t old = (uint32_t)thing->hookWord;
    uint32_t now = set ? old | flags : old & ~flags;
    thing->hookWord = (int32_t)now;
    if (now != old)
        QueueStateSync(cog, thing);
}
void SetFlags(drevCogRec* cog) { ChangeFlags(cog, true); }
void ClearFlags(drevCogRec* cog) { ChangeFlags(cog, false); }

// Pushes 0 for an invalid thing, so a script cannot tell a missing thing from one with no flags
// set.
void GetFlags(drevCogRec* cog)
{
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    drevCogInterp_PushInt(cog, thing ? thing->hookWord : 0);
}

// In single player, a nonzero branch becomes 1 and zero stays 0. In multiplayer only the host
// sends game message 56; every other machine does nothing and waits for that message.
void EndLevel(drevCogRec* cog)
{
    int32_t branch = drevCogInterp_PopInt(cog);
    if (!drevCogVerbs_IsMulti())
        qxMainState_EndLevel(branch != 0 ? 1 : 0);
    else if (drevCogVerbs_IsHost() && qxCog_calls.sendEndLevel)
        qxCog_calls.sendEndLevel();
}

// A destination of 0 or more is a thing index: the player it belongs to.
int PlayerOfDestination(int32_t destination)
{
    // A negative destination passes through unchanged, so the everyone and local values from the
    // header reach qxCog_Route as they are.
    return destination >= 0 ? drevPlayer_FindByThingIndex(destination) : destination;
}

void PrintText(drevCogRec* cog, int32_t destination, int32_t number)
{
    // Passes the text number so that qxCog_Route can send it as game message 55. There is no chat
    // text, and the sender is -1.
    qxCog_Route(cog, PlayerOfDestination(destination), qxCog_GetText(number), number, nullptr, -1);
}

// Pops the number first because the script pushed it last.
void PrintUniString(drevCogRec* cog)
{
    int32_t number = drevCogInterp_PopInt(cog);
    int32_t destination = drevCogInterp_PopInt(cog);
    PrintText(cog, destination, number);
}

// Always four values, whatever the subtitle option: a count that followed
// the option would leave the script's stack unbalanced under one setting.
void PrintUniVoice(drevCogRec* cog)
{
    // The text number and destination are the last two arguments; the two values under them are
    // popped and dropped.
    int32_t number = drevCogInterp_PopInt(cog);
    int32_t destination = drevCogInterp_PopInt(cog);
    drevCogValue unused;
    drevCogInterp_PopValue(cog, &unused);
    drevCogInterp_PopValue(cog, &unused);
    if (qxMain_playerOptions.fullsubtitles)
        PrintText(cog, destination, number);
}

// ---- first-person model, weapon mesh and blade

void SetPovModel(drevCogRec* cog)
{
    // Pops the model before the thing. A thing that is neither actor nor player, or that has no
    // player info, leaves the first-person model untouched.
    rendModel* model = drevCogInterp_PopModel(cog);
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    if (IsActorOrPlayer(thing) && InfoOf(thing))
        qxPlayer_SetPovModel(InfoOf(thing), model);
}

// Returns null when there is no first-person puppet to animate; both key verbs check this before
// they touch the puppet.
rendPuppet* PovPuppet(const drevThingRec* thing)
{
    qxPlayerInfo* info = IsActorOrPlayer(thing) ? InfoOf(thing) : nullptr;
    return info ? info->povModel.puppet : nullptr;
}

void PlayPovKey(drevCogRec* cog)
{
    uint32_t flags = (uint32_t)drevCogInterp_PopInt(cog);
    // Maps the script's priority through drevCogVerbs_KeyPriority. The key then plays between that
    // priority and one step above it.
    int32_t priority = drevCogVerbs_KeyPriority(drevCogInterp_PopInt(cog));
    rendKeyframe* keyframe = drevCogInterp_PopKeyframe(cog);
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    rendPuppet* puppet = PovPuppet(thing);
    // Starts at -1, so a missing puppet or keyframe still pushes a result the script can test.
    int track = -1;
    if (puppet && keyframe)
        track = drevPuppet_PlayKey(puppet, keyframe, priority, priority + DREVCOG_KEY_PRIORITY_STEP, flags, nullptr);
    drevCogInterp_PushInt(cog, track);
}

void StopPovKey(drevCogRec* cog)
{
    // Pops the delay, the track and then the thing, last argument first.
    float delay = drevCogInterp_PopFlex(cog);
    int32_t track = drevCogInterp_PopInt(cog);
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    rendPuppet* puppet = PovPuppet(thing);
    // Only tracks 0 to 3 are passed on. A track of -1, as returned by a failed qxplaypovkey, stops
    // nothing.
    if (puppet && track >= 0 && track <= 3)
        drevPuppet_StopKey(puppet, track, delay);
}

// Sends game message 59 when this cog may sync and a sender is installed. qxsetweaponmesh and
// qxsetpersuasioninfo both end here.
void SendWeaponMesh(drevCogRec* cog, drevThingRec* thing)
{
    if (drevCogVerbs_MaySync(cog) && qxCog_calls.sendWeaponMesh)
        qxCog_calls.sendWeaponMesh(thing);
}

void SetWeaponMesh(drevCogRec* cog)
{
    rendModel* model = drevCogInterp_PopModel(cog);
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    if (!thing)
        return;
    qxPlayerInfo* info = InfoOf(thing);
    // A thing without player info gets one created for it here, so scripts can give a weapon mesh
    // to a thing that had none.
    if (!info)
        info = qxPlayer_NewDynamicInfo(thing);
    if (!info)
        return;
    // Only a model with exactly one geoset holding exactly one mesh is installed. Any other model
    // keeps the old mesh, but the message below is still sent.
    if (model && model->numGeosets == 1 && model->aGeosets[0].numMeshes == 1) {
        rendThing_Init(&info->weaponMesh, thing);
        rendThing_SetModel(&info->weaponMesh, model);
    }
    SendWeaponMesh(cog, thing);
}

void EnableBlade(drevCogRec* cog)
{
    // Pops the three numbers in reverse, so a, b and c keep the order the script wrote them in.
    float c = drevCogInterp_PopFlex(cog);
    float b = drevCogInterp_PopFlex(cog);
    float a = drevCogInterp_PopFlex(cog);
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    if (!thing || thing->type != DREVTHING_PLAYER)
        return;
    qxBlade_EnableCollision(thing, a, b, c);
    // Unlike the other syncing verbs, this one sends whenever network output is on, without asking
    // drevCogVerbs_MaySync.
    if (drevNetMsg_outputMask != 0 && qxCog_calls.sendCollision)
        qxCog_calls.sendCollision(thing);
}

void DisableBlade(drevCogRec* cog)
{
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    if (thing && thing->type == DREVTHING_PLAYER)
        qxBlade_DisableCollision(thing);
}

// The value passed with game message 58 when blade settings change.
constexpr int kCharacterBladeInfo = 1000;

void SetBladeInfo(drevCogRec* cog)
{
    // Pops nine arguments in reverse: the three templates, the three numbers, the tip material,
    // the side material and finally the thing.
    drevThingRec* templateZ = drevCogInterp_PopTemplate(cog);
    drevThingRec* templateY = drevCogInterp_PopTemplate(cog);
    drevThingRec* templateX = drevCogInterp_PopTemplate(cog);
    float c = drevCogInterp_PopFlex(cog);
    float b = drevCogInterp_PopFlex(cog);
    float a = drevCogInterp_PopFlex(cog);
    rendMaterial* tip = drevCogInterp_PopMaterial(cog);
    rendMaterial* side = drevCogInterp_PopMaterial(cog);
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    if (!InfoOf(thing))
        return;
    // Each material is handed on by name, and a missing material becomes a null name.
    qxBlade_SetupBlade(thing, side ? side->name : nullptr, tip ? tip->name : nullptr, a, b, c, templateX, templateY,
                       templateZ);
    // The blade is set up locally either way. Only a cog allowed to sync sends game message 58
    // with value 1000, then game message 49.
    if (!drevCogVerbs_MaySync(cog))
        return;
    if (qxCog_calls.sendCharacter)
        qxCog_calls.sendCharacter(thing, kCharacterBladeInfo);
    if (qxCog_calls.sendBladeInfo)
        qxCog_calls.sendBladeInfo(thing);
}

void GetBladeSideMat(drevCogRec* cog)
{
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    qxPlayerInfo* info = InfoOf(thing);
    if (!info)
        return;
    // Pushes the index of the side material on the blade's edge face, or -1 when the face has no
    // material.
    const rendMaterial* side = info->bladePolyline.edgeFace.material;
    drevCogInterp_PushInt(cog, side ? side->index : -1);
}

// The twinkle counts travel to the other machines as 16-bit numbers, and the
// view scales a random fraction by them into an int.
int32_t HeldShort(int32_t v) { return v > INT16_MAX ? INT16_MAX : v < INT16_MIN ? INT16_MIN : v; }

void SetPersuasionInfo(drevCogRec* cog)
{
    // Pops b first, so a is the first number the script passed and becomes the minimum, and b
    // becomes the maximum.
    int32_t b = drevCogInterp_PopInt(cog);
    int32_t a = drevCogInterp_PopInt(cog);
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    qxPlayerInfo* info = InfoOf(thing);
    if (!info)
        return;
    info->twinkleMin = HeldShort(a);
    info->twinkleMax = HeldShort(b);
    SendWeaponMesh(cog, thing);
}

// ---- powers and the local player

void SetForceSpeed(drevCogRec* cog)
{
    // Only the local player is changed, so calls made for other players do nothing here. The
    // float's bit pattern is stored unchanged in the 32-bit word.
    float speed = drevCogInterp_PopFlex(cog);
    if (drevThingRec* local = drevCogVerbs_LocalPlayerThing())
        local->actor.gameplayWord = std::bit_cast<uint32_t>(speed);
}

void SetInvis(drevCogRec* cog)
{
    int32_t on = drevCogInterp_PopInt(cog);
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    if (!thing)
        return;
    // A positive argument forces geometry mode 1. Zero or a negative argument restores the mode
    // the thing wants.
    thing->renderObj.curGeometryMode = on > 0 ? 1 : thing->renderObj.wantedGeometryMode;
    QueueStateSync(cog, thing);
}

void SetInvulnerable(drevCogRec* cog)
{
    int32_t on = drevCogInterp_PopInt(cog);
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    if (!thing)
        return;
    // Only the invulnerable bit of the type flags changes; all other bits are kept.
    if (on > 0)
        thing->typeFlags |= QXCOG_INVULNERABLE;
    else
        thing->typeFlags &= ~QXCOG_INVULNERABLE;
    QueueStateSync(cog, thing);
}

void SyncForcePowers(drevCogRec*)
{
    // Passes the rank from getRank, or 0 when no getRank is installed, together with whether the
    // game is multiplayer.
    if (qxCog_calls.syncForcePowers)
        qxCog_calls.syncForcePowers(qxCog_calls.getRank ? qxCog_calls.getRank() : 0, drevCogVerbs_IsMulti());
}

void SetWaggle(drevCogRec* cog)
{
    float speed = drevCogInterp_PopFlex(cog);
    rendVector3 vector;
    drevCogVerbs_PopVec(cog, &vector);
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    // The vector and speed are still popped for any other thing, so the stack stays balanced, but
    // only the local player is affected.
    if (thing && thing == drevCogVerbs_LocalPlayerThing())
        qxPlayer_SetWaggle(thing, &vector, speed);
}

void ChangeSuperFlags(drevCogRec* cog, int32_t value)
{
    // Bits 1, 2 and 4 each choose one of the three fields, and other bits are ignored. For
    // example, a mask of 5 sets superFlag1 and superFlag4.
    uint32_t flags = (uint32_t)drevCogInterp_PopInt(cog);
    qxPlayerInfo* info = InfoOf(drevCogVerbs_LocalPlayerThing());
    if (!info)
        return;
    if (flags & 1)
        info->superFlag1 = value;
    if (flags & 2)
        info->superFlag2 = value;
    if (flags & 4)
        info->superFlag4 = value;
}
void SetSuperFlags(drevCogRec* cog) { ChangeSuperFlags(cog, 1); }
void ClearSuperFlags(drevCogRec* cog) { ChangeSuperFlags(cog, 0); }

void GetSuperFlags(drevCogRec* cog)
{
    qxPlayerInfo* info = InfoOf(drevCogVerbs_LocalPlayerThing());
    // Rebuilds the same mask from the three fields, so after qxsetsuperflags(7) this pushes 7.
    // Without player info it pushes 0.
    int32_t flags = 0;
    if (info)
        flags = (info->superFlag1 ? 1 : 0) | (info->superFlag2 ? 2 : 0) | (info->superFlag4 ? 4 : 0);
    drevCogInterp_PushInt(cog, flags);
}

// ---- the HUD's target

void SetTarget(drevCogRec* cog) { qxHud_SetTarget(drevCogInterp_PopThing(cog)); }
void EndTarget(drevCogRec*) { qxHud_EndTarget(); }

void SetTargetColors(drevCogRec* cog)
{
    // Pops the colours in reverse so that c1, c2 and c3 reach the HUD in script order.
    int32_t c3 = drevCogInterp_PopInt(cog);
    int32_t c2 = drevCogInterp_PopInt(cog);
    int32_t c1 = drevCogInterp_PopInt(cog);
    qxHud_SetTargetColors(c1, c2, c3);
}

// ---- the string buffer

void AppendNarrow(const char* text)
{
    // Sized like the string buffer: 128 characters, a terminator and one spare slot.
    char16_t wide[QXCOG_STRING_MAX + 2];
    // A text with more than 128 characters is skipped as a whole here, so the buffer never keeps a
    // cut-off piece of it.
    stdUtil_CharToWide(wide, text, QXCOG_STRING_MAX + 2);
    // A text longer than the buffer could never fit whole.
    if (strlen(text) <= QXCOG_STRING_MAX)
        qxCog_StringAppend(wide);
}

void StringClear(drevCogRec*) { qxCog_StringClear(); }
void StringConcatSpace(drevCogRec*) { qxCog_StringAppend(u" "); }
void StringConcatUniString(drevCogRec* cog) { qxCog_StringAppend(qxCog_GetText(drevCogInterp_PopInt(cog))); }

void StringConcatAsciiString(drevCogRec* cog)
{
    // A null string adds nothing.
    if (const char* text = drevCogInterp_PopString(cog))
        AppendNarrow(text);
}

void StringConcatPlayerName(drevCogRec* cog)
{
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    if (!thing || thing->type != DREVTHING_PLAYER)
        return;
    // Only a player thing with a non-empty name adds text; any other thing leaves the buffer as it
    // was.
    drevPlayerRec* player = thing->actor.player;
    if (player && player->name[0])
        qxCog_StringAppend(player->name);
}

void AppendFormatted(const char16_t* format, stdWFormatArg arg)
{
    char16_t piece[QXCOG_STRING_MAX + 2];
    // Formats into a separate piece first, so qxCog_StringAppend can drop the piece as a whole if
    // it would overflow the buffer.
    stdWFormat_Format(piece, sizeof piece / sizeof piece[0], format, {arg});
    qxCog_StringAppend(piece);
}

// A script's own format goes through the checked formatter: %n or a
// conversion that does not fit the one argument leaves the format as it
// stands.
void AppendScriptFormatted(const char* format, const char16_t* fallback, stdWFormatArg arg)
{
    // With no format string the verb's default conversion is used instead, either %d or %f.
    if (!format) {
        AppendFormatted(fallback, arg);
        return;
    }
    // A script format longer than the wide buffer is cut short by the conversion before it is
    // used.
    char16_t wide[QXCOG_STRING_MAX + 2];
    stdUtil_CharToWide(wide, format, QXCOG_STRING_MAX + 2);
    AppendFormatted(wide, arg);
}

void StringConcatInt(drevCogRec* cog) { AppendFormatted(u"%d", stdWFormatArg(drevCogInterp_PopInt(cog))); }

void StringConcatFormattedInt(drevCogRec* cog)
{
    // The format string is the last argument, so it is popped before the value.
    const char* format = drevCogInterp_PopString(cog);
    int32_t value = drevCogInterp_PopInt(cog);
    AppendScriptFormatted(format, u"%d", stdWFormatArg(value));
}

void StringConcatFlex(drevCogRec* cog) { AppendFormatted(u"%f", stdWFormatArg((double)drevCogInterp_PopFlex(cog))); }

void StringConcatFormattedFlex(drevCogRec* cog)
{
    const char* format = drevCogInterp_PopString(cog);
    float value = drevCogInterp_PopFlex(cog);
    AppendScriptFormatted(format, u"%f", stdWFormatArg((double)value));
}

void StringConcatVector(drevCogRec* cog)
{
    float v[3] = {0, 0, 0};
    // When the value is not a vector, the literal marker is appended in place of the three
    // numbers.
    if (!drevCogInterp_PopVector(cog, v)) {
        qxCog_StringAppend(u"<Bad Vector>");
        return;
    }
    char16_t piece[QXCOG_STRING_MAX + 2];
    stdWFormat_Format(piece, sizeof piece / sizeof piece[0], u"<%f %f %f>",
                      {(double)v[0], (double)v[1], (double)v[2]});
    qxCog_StringAppend(piece);
}

void StringOutput(drevCogRec* cog)
{
    // Pops the sender first, because it is the last argument. Both values turn thing indices into
    // player numbers, and negatives pass through.
    int32_t sender = PlayerOfDestination(drevCogInterp_PopInt(cog));
    int32_t destination = PlayerOfDestination(drevCogInterp_PopInt(cog));
    char16_t chat[QXCOG_CHAT_MAX + 1];
    // The chat copy is cut to 127 characters and always terminated. For example, a 128-character
    // buffer sends its first 127 characters as chat, while the local display gets the full buffer.
    // A text number of 0 goes with it.
    size_t n = stdUtil_WideLength(qxCog_aString);
    if (n > QXCOG_CHAT_MAX)
        n = QXCOG_CHAT_MAX;
    memcpy(chat, qxCog_aString, n * sizeof(char16_t));
    chat[n] = 0;
    qxCog_Route(cog, destination, qxCog_aString, 0, chat, sender);
}

// ---- options, cutscenes and the multiplayer character

void GetBladeCam(drevCogRec* cog) { drevCogInterp_PushInt(cog, qxMain_playerOptions.bladecam); }

constexpr int kChoiceBin = 18;
void GetChoice(drevCogRec* cog)
{
    // Reads the local player's bin 18 and converts it to an int with platFpu_TruncateHeld before
    // pushing it.
    drevCogInterp_PushInt(cog, platFpu_TruncateHeld(drevPlayer_GetLocalBin(kChoiceBin)));
}

void SetCutsceneFlag(bool on)
{
    // With no local player the HUD flag cannot be set, but the cutscene cog is still recorded or
    // cleared by the caller.
    drevThingRec* local = drevCogVerbs_LocalPlayerThing();
    if (!local)
        return;
    if (on)
        local->typeFlags |= QXCOG_CUTSCENE_NO_HUD;
    else
        local->typeFlags &= ~QXCOG_CUTSCENE_NO_HUD;
}

void BeginCutscene(drevCogRec* cog)
{
    // The last cog to begin a cutscene replaces any earlier one, and qxendcutscene from any cog
    // clears it.
    qxCog_pCutsceneCog = cog;
    SetCutsceneFlag(true);
}

void EndCutscene(drevCogRec*)
{
    qxCog_pCutsceneCog = nullptr;
    SetCutsceneFlag(false);
}

void StartupCutscene(drevCogRec* cog)
{
    // A null string requests no video.
    if (const char* video = drevCogInterp_PopString(cog))
        qxMainState_RequestLevelVideo(video);
}

void GetMultiParam(drevCogRec* cog)
{
    // Pushes 0.0 when there is no parameter source, or when the index falls outside 0 to 255.
    int32_t index = drevCogInterp_PopInt(cog);
    const float* params = qxCog_calls.multiParams ? qxCog_calls.multiParams() : nullptr;
    float value = 0.0f;
    if (params && index >= 0 && index < QXCOG_NUM_MULTI_PARAMS)
        value = params[index];
    drevCogInterp_PushFlex(cog, value);
}

// Pops nothing and always pushes 0.
void InsideBren(drevCogRec* cog) { drevCogInterp_PushInt(cog, 0); }

// ---- bubbles

qxBubbleRec* BubbleOf(const drevThingRec* thing)
{
    // Searches every bubble slot in turn and returns the first one whose thing matches, or null.
    if (!thing)
        return nullptr;
    for (qxBubbleRec& b : qxBubble_aBubbles)
        if (b.thing == thing)
            return &b;
    return nullptr;
}

void CreateBubble(drevCogRec* cog)
{
    int32_t type = drevCogInterp_PopInt(cog);
    float radius = drevCogInterp_PopFlex(cog);
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    // A radius of zero or less creates nothing.
    if (thing && radius > 0.0f)
        qxBubble_Create(thing, radius, type);
}

void DestroyBubble(drevCogRec* cog)
{
    if (drevThingRec* thing = drevCogInterp_PopThing(cog))
        qxBubble_Destroy(thing);
}

void GetBubbleDistance(drevCogRec* cog)
{
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    // Starts at 1000000, which is what the script sees when no bubble is found.
    float distance = QXCOG_NO_BUBBLE_DISTANCE;
    // The local player reads the distance stored on its player info, and only while it is inside a
    // bubble. Any other thing asks qxBubble_FindNearest.
    if (thing && thing == drevCogVerbs_LocalPlayerThing()) {
        if (qxPlayerInfo* info = InfoOf(thing); info && info->inBubble)
            distance = info->bubbleDistance;
    } else if (thing) {
        int type = -1;
        drevThingRec* owner = nullptr;
        float found = 0.0f;
        if (qxBubble_FindNearest(thing, &type, &owner, &found))
            distance = found;
    }
    drevCogInterp_PushFlex(cog, distance);
}

void ThingInBubble(drevCogRec* cog)
{
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    int type = -1;
    drevThingRec* owner = nullptr;
    float distance = 0.0f;
    // Pushes the index of the nearest bubble's owner, or -1 when there is no thing, no bubble or
    // no owner.
    if (thing && qxBubble_FindNearest(thing, &type, &owner, &distance) && owner)
        drevCogInterp_PushInt(cog, owner->index);
    else
        drevCogInterp_PushInt(cog, -1);
}

// Remembers the slot it found so that the next call continues after it. For example, with bubbles
// only in slots 2 and 5, the first call gives slot 2, the next gives slot 5, and the one after
// pushes -1 and leaves the index at QXBUBBLE_MAX.
void PushBubbleFrom(drevCogRec* cog, int start)
{
    for (int i = start; i < QXBUBBLE_MAX; i++) {
        if (qxBubble_aBubbles[i].thing) {
            qxCog_bubbleIndex = i;
            drevCogInterp_PushInt(cog, qxBubble_aBubbles[i].thing->index);
            return;
        }
    }
    // Parks the index at the end, so every later next call also pushes -1 until a first call
    // starts again.
    qxCog_bubbleIndex = QXBUBBLE_MAX;
    drevCogInterp_PushInt(cog, -1);
}
void GetFirstBubble(drevCogRec* cog) { PushBubbleFrom(cog, 0); }
void GetNextBubble(drevCogRec* cog) { PushBubbleFrom(cog, qxCog_bubbleIndex + 1); }

void GetBubbleType(drevCogRec* cog)
{
    qxBubbleRec* b = BubbleOf(drevCogInterp_PopThing(cog));
    drevCogInterp_PushInt(cog, b ? b->type : -1);
}

void GetBubbleRadius(drevCogRec* cog)
{
    qxBubbleRec* b = BubbleOf(drevCogInterp_PopThing(cog));
    // The radius is stored squared, so the square root gives it back. A missing bubble reads as
    // 0.0.
    drevCogInterp_PushFlex(cog, b ? std::sqrt(b->radiusSquared) : 0.0f);
}

void SetBubbleType(drevCogRec* cog)
{
    int32_t type = drevCogInterp_PopInt(cog);
    if (qxBubbleRec* b = BubbleOf(drevCogInterp_PopThing(cog)))
        b->type = type;
}

void SetBubbleRadius(drevCogRec* cog)
{
    float radius = drevCogInterp_PopFlex(cog);
    // Stores the square, so a negative radius acts like its positive value.
    if (qxBubbleRec* b = BubbleOf(drevCogInterp_PopThing(cog)))
        b->radiusSquared = radius * radius;
}

// ---- the game view

void Screenshot(drevCogRec*) { qxGame_Screenshot(); }
// Pushes the game's frame counter cast to 32 bits.
void GetOpenFrames(drevCogRec* cog) { drevCogInterp_PushInt(cog, (int32_t)qxGame_state.frameCounter); }

} // namespace

// All 57 slots are filled, in the order the verbs are registered. A script calls each handler by
// the name on its left.
const qxCogVerbName qxCog_aVerbs[QXCOG_NUM_VERBS] = {
    {"qxgetlocalplayer", GetLocalPlayer},
    {"qxsetflags", SetFlags},
    {"qxgetflags", GetFlags},
    {"qxclearflags", ClearFlags},
    {"qxendlevel", EndLevel},
    {"qxprintunistring", PrintUniString},
    {"qxprintunivoice", PrintUniVoice},
    {"qxsetpovmodel", SetPovModel},
    {"qxplaypovkey", PlayPovKey},
    {"qxstoppovkey", StopPovKey},
    {"qxsetweaponmesh", SetWeaponMesh},
    {"qxenableblade", EnableBlade},
    {"qxdisableblade", DisableBlade},
    {"qxsetbladeinfo", SetBladeInfo},
    {"qxgetbladesidemat", GetBladeSideMat},
    {"qxsetpersuasioninfo", SetPersuasionInfo},
    {"qxsetforcespeed", SetForceSpeed},
    {"qxsetinvis", SetInvis},
    {"qxsetinvulnerable", SetInvulnerable},
    {"qxsyncforcepowers", SyncForcePowers},
    {"qxsetwaggle", SetWaggle},
    {"qxsetsuperflags", SetSuperFlags},
    {"qxclearsuperflags", ClearSuperFlags},
    {"qxgetsuperflags", GetSuperFlags},
    {"qxsettarget", SetTarget},
    {"qxendtarget", EndTarget},
    {"qxsettargetcolors", SetTargetColors},
    {"qxstringclear", StringClear},
    {"qxstringconcatspace", StringConcatSpace},
    {"qxstringconcatunistring", StringConcatUniString},
    {"qxstringconcatasciistring", StringConcatAsciiString},
    {"qxstringconcatplayername", StringConcatPlayerName},
    {"qxstringconcatint", StringConcatInt},
    {"qxstringconcatformattedint", StringConcatFormattedInt},
    {"qxstringconcatflex", StringConcatFlex},
    {"qxstringconcatformattedflex", StringConcatFormattedFlex},
    {"qxstringconcatvector", StringConcatVector},
    {"qxstringoutput", StringOutput},
    {"qxgetbladecam", GetBladeCam},
    {"qxgetchoice", GetChoice},
    {"qxbegincutscene", BeginCutscene},
    {"qxendcutscene", EndCutscene},
    {"qxstartupcutscene", StartupCutscene},
    {"qxgetmultiparam", GetMultiParam},
    {"insidebren", InsideBren},
    {"qxcreatebubble", CreateBubble},
    {"qxdestroybubble", DestroyBubble},
    {"qxgetbubbledistance", GetBubbleDistance},
    {"qxthinginbubble", ThingInBubble},
    {"qxgetfirstbubble", GetFirstBubble},
    {"qxgetnextbubble", GetNextBubble},
    {"qxgetbubbletype", GetBubbleType},
    {"qxgetbubbleradius", GetBubbleRadius},
    {"qxsetbubbletype", SetBubbleType},
    {"qxsetbubbleradius", SetBubbleRadius},
    {"qxscreenshot", Screenshot},
    {"qxgetopenframes", GetOpenFrames},
};
