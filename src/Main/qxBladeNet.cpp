// The game layer's messages (48-60) and its saved-game, join and checksum
// hooks. Builders fill the layer's shared record and send it on the outputs
// each message wants; handlers decode the whole payload through one bounded
// reader, refuse anything malformed or sent by a machine that may not send
// it (0 and one log line), and only then change the world.
#include "Engine/drevEvent.h"
#include "Engine/drevPuppet.h"
#include "Engine/drevSoundClass.h"
#include "Engine/drevState.h"
#include "General/stdByteIO.h"
#include "General/stdCore.h"
#include "Gameplay/drevPlayer.h"
#include "Main/qxBlade.h"
#include "Main/qxBubble.h"
#include "Main/qxCog.h"
#include "Main/qxConsole.h"
#include "Main/qxEpisode.h"
#include "Main/qxHud.h"
#include "Main/qxMain.h"
#include "Main/qxMainState.h"
#include "Main/qxPlayer.h"
#include "Main/qxRes.h"
#include "Net/drevMulti.h"
#include "Net/drevNetCodec.h"
#include "Net/drevNetMsg.h"
#include "Net/drevSaveGame.h"
#include "Render/rendKeyframe.h"
#include "Render/rendMaterial.h"
#include "Render/rendModel.h"
#include "Render/rendPuppet.h"
#include "Render/rendThing.h"
#include "World/drevModel.h"
#include "World/drevTemplate.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// Encodes and decodes the game layer's network messages and runs its saved-game, join, retry-timer
// and checksum hooks. A builder writes its payload with a drevNetWriter into the shared record
// drevNetMsg_msg, which SendShared then sends. On the host, character and team requests go
// straight to their handler with the local net id as sender. Handlers check length and sender,
// read every field into locals, and only then touch world state. Outside calls go through
// qxBlade_calls so tests can swap them, and character answers that arrive before their player's
// join wait in gKept until qxBlade_OnJoin.
constexpr int kName = 32;
// An outputs mask with its low eight bits set, for messages that go to every output; the bubble
// and target builders pass DREVNETMSG_OUT_SAVEGAME instead.
constexpr uint32_t kEveryOutput = 255;
constexpr int kMaxBubbles = QXBUBBLE_MAX;
// The default character's model and sound class: used when a requested model fails to load, and
// for requests in default-character and team-model games.
const char* const kDefaultModel = "zz.3do";
const char* const kDefaultSound = "zq.snd";

// ---- Shared pieces -------------------------------------------------------------------

qxPlayerInfo* InfoOf(const drevThingRec* t) { return t ? static_cast<qxPlayerInfo*>(t->playerInfo) : nullptr; }

bool IsHost() { return drevMulti_bHost != 0; }

int LocalNetId()
{
    // A local slot number outside the player table gives net id 0.
    return drevPlayer_localNum >= 0 && drevPlayer_localNum < DREVPLAYER_MAX ? drevPlayer_aPlayers[drevPlayer_localNum].netId
                                                                            : 0;
}

// Records replayed from a saved game carry sender 0; the session's transport never does.
bool FromSavedGame(const drevNetMsgRec* msg) { return msg->sender == 0; }
bool FromHost(const drevNetMsgRec* msg) { return msg->sender == drevNetMsg_HostNetId(); }

// The player thing a machine plays, or null.
drevThingRec* ThingOfSender(int netId)
{
    // A slot outside 0..DREVPLAYER_MAX-1, including a failed lookup, gives null.
    const int n = drevPlayer_FindByNetId(netId);
    return n >= 0 && n < DREVPLAYER_MAX ? drevPlayer_aPlayers[n].thing : nullptr;
}

bool IsPlayerOrActor(const drevThingRec* t) { return t->type == DREVTHING_PLAYER || t->type == DREVTHING_ACTOR; }

int32_t ModelIndex(const rendModel* m) { return m ? m->index : -1; }
int32_t TemplateIndex(const drevThingRec* t) { return t ? t->index : -1; }

// A name field that ends within its bytes (an empty name is allowed).
bool ReadName(stdByteReader& r, char* out)
{
    // Always consumes a whole 32-byte field. The name must end inside it, so out never needs more
    // than 32 bytes; out is emptied first, so a failed read leaves an empty string.
    const uint8_t* p = r.Span(kName);
    out[0] = 0;
    if (!p)
        return false;
    const size_t n = strnlen(reinterpret_cast<const char*>(p), kName);
    if (n == (size_t)kName)
        return false;
    // For the bytes "ab\0..." n is 2, and three bytes are copied, terminator included.
    memcpy(out, p, n + 1);
    return true;
}

// A float the reader takes only when it is finite and in range.
bool ReadFinite(drevNetReader& r, float* out)
{
    *out = r.F32();
    // Returns the reader's state after the read, so a bad float and a short payload fail the same
    // way.
    return r.Ok();
}

// A plain file name of at most 31 characters with the given extension.
bool IsFileName(const char* name, const char* ext)
{
    const size_t n = strlen(name), e = strlen(ext);
    // For "zz.3do" with ".3do": n is 6 and e is 4, 6 > 4 and 6 < 32, and the tail matches without
    // regard to case. A bare ".3do" fails n > e, and any ".." fails wherever it appears.
    return drevWorld_IsPlainName(name) && strstr(name, "..") == nullptr && n > e && n < (size_t)kName &&
           strcasecmp(name + n - e, ext) == 0;
}

// An empty name stands for none (a thing without a model or sound class); it names no file.
bool IsFileNameOrNone(const char* name, const char* ext) { return !name[0] || IsFileName(name, ext); }

// A null input is written as empty, and longer names are cut to 31 characters; snprintf always
// terminates within kName.
void CopyName(char* out, const char* in) { snprintf(out, kName, "%.31s", in ? in : ""); }

const char* MaterialName(const rendFace& face) { return face.material ? face.material->name : ""; }

void SendShared(int target, uint32_t outputs, int reliable)
{
    // Sends what the most recent drevNetWriter put into drevNetMsg_msg, so each builder must call
    // it after its writes. The host branches below hand the same record to the handlers.
    drevNetMsg_Send(&drevNetMsg_msg, target, outputs, reliable);
}

// The weapon mesh (drawn without a thing of its own) when its model exists, and the twinkle counts.
void SetWeaponMesh(qxPlayerInfo* info, int32_t meshIndex, int twinkleMin, int twinkleMax)
{
    // An unknown mesh index leaves the previous weapon mesh in place, but the twinkle counts are
    // still replaced.
    if (rendModel* mesh = drevModel_GetByIndex(meshIndex)) {
        rendThing_Init(&info->weaponMesh, nullptr);
        rendThing_SetModel(&info->weaponMesh, mesh);
    }
    info->twinkleMin = twinkleMin;
    info->twinkleMax = twinkleMax;
}

// ---- Character records (57, 58) ---------------------------------------------------------

struct CharacterMsg {
    // On the wire: a 4-byte thing id, four 32-byte names and a 2-byte value, 4 + 128 + 2 = 134
    // bytes, the only length ReadCharacter accepts.
    int32_t thingId;
    char model[kName];
    char soundClass[kName];
    char edge[kName];
    char tip[kName];
    // In a request this is the personality. In a 58 it is whatever qxBlade_SendCharacter was
    // given: the personality on a join or a team change, 0 from a save.
    int16_t value;
};

void WriteCharacter(drevNetWriter& w, const CharacterMsg& c)
{
    w.S32(c.thingId);
    w.Name(c.model, kName);
    w.Name(c.soundClass, kName);
    w.Name(c.edge, kName);
    w.Name(c.tip, kName);
    w.S16(c.value);
}

bool ReadCharacter(const drevNetMsgRec* msg, CharacterMsg* c, const char** why)
{
    stdByteReader r = drevNet_Reader(msg);
    *why = "the length is not 134";
    // The exact length is checked before any read, so no field can run past the payload.
    if (msg->length != (uint32_t)QXBLADE_LEN_CHARACTER)
        return false;
    c->thingId = r.S32();
    *why = "a name does not end within its field";
    if (!ReadName(r, c->model) || !ReadName(r, c->soundClass) || !ReadName(r, c->edge) || !ReadName(r, c->tip))
        return false;
    c->value = r.S16();
    *why = "a file name is not a plain name with its extension";
    // Each of the four names may be empty or a plain file name with its extension.
    return r.Ok() && IsFileNameOrNone(c->model, ".3do") && IsFileNameOrNone(c->soundClass, ".snd") &&
           IsFileNameOrNone(c->edge, ".mat") && IsFileNameOrNone(c->tip, ".mat");
}

// What a thing looks like now, as a 58 carries it.
CharacterMsg DescribeThing(drevThingRec* thing, int value)
{
    CharacterMsg c{};
    c.thingId = (int32_t)thing->netId;
    // A thing drawn by something other than a model is described with an empty model name, which
    // ApplyCharacter then keeps model-less.
    CopyName(c.model, thing->renderObj.type == RENDTHING_MODEL && thing->renderObj.model ? thing->renderObj.model->name
                                                                                         : "");
    CopyName(c.soundClass, thing->soundClass ? thing->soundClass->name : "");
    // A thing without a blade record sends empty material names, since c starts zeroed.
    if (qxPlayerInfo* info = InfoOf(thing)) {
        CopyName(c.edge, MaterialName(info->bladePolyline.edgeFace));
        CopyName(c.tip, MaterialName(info->bladePolyline.capFace));
    }
    c.value = (int16_t)value;
    return c;
}

void SendCharacterMsg(const CharacterMsg& c)
{
    drevNetWriter w(DREVNETMSG_CHARACTER);
    WriteCharacter(w, c);
    SendShared(DREVNETMSG_TO_ALL, kEveryOutput, 1);
}

// A character gives a blade its colours, not its size. A blade the record
// already has keeps its radii and full length: a level's script may have
// sized it, and a saved game and a join tell the blade's info before the
// character, so the character's blade would otherwise undo them (a blade set
// to grow longer grew to the default length after every load). Only a record
// without a blade takes the default character's.
struct CharacterBlade {
    // The sizes a record without a blade object gets when a character sets up its blade.
    float baseRadius = QXBLADE_DEFAULT_BASE_RADIUS;
    float tipRadius = QXBLADE_DEFAULT_TIP_RADIUS;
    float fullLength = QXBLADE_DEFAULT_LENGTH;
};

CharacterBlade CharacterBladeSize(const qxPlayerInfo* info)
{
    // A record that already has a blade object returns its current widths and full length, so
    // SetupBlade rebuilds it at the same size with the new materials.
    if (!info || !info->bladeObj.pObject)
        return {};
    return {info->bladePolyline.baseWidth, info->bladePolyline.tipWidth, info->fullBladeLength};
}

// Loads a model, falling back to the default character; the names used come back in c.
// An empty model name describes a thing drawn without a model (a saved game's
// player in a level whose player template has none): it keeps having none.
void ApplyCharacter(drevThingRec* thing, CharacterMsg* c)
{
    // When the named model fails, both model and sound class switch to the default character's,
    // even if the named sound class exists. If the default model fails too, the thing keeps its
    // current model.
    if (c->model[0]) {
        rendModel* model = qxBlade_pLoadModel(c->model);
        if (!model) {
            CopyName(c->model, kDefaultModel);
            CopyName(c->soundClass, kDefaultSound);
            model = qxBlade_pLoadModel(c->model);
        }
        if (model)
            drevThing_SetModel(thing, model);
    }
    // A sound class that does not load, an empty name included, leaves the thing's current sound
    // class.
    if (drevSoundClassRec* sound = qxBlade_pLoadSoundClass(c->soundClass))
        thing->soundClass = sound;
    const CharacterBlade size = CharacterBladeSize(InfoOf(thing));
    // The three spark templates are looked up by name on every character application.
    qxBlade_SetupBlade(thing, c->edge, c->tip, size.baseRadius, size.tipRadius, size.fullLength,
                       drevTemplate_LoadByName("+ssparks_wall"), drevTemplate_LoadByName("+ssparks_blood"),
                       drevTemplate_LoadByName("+ssparks_blade"));
}

bool IsKnownPlayerThing(const drevThingRec* thing)
{
    // A player thing with a slot number and a blade record; characters are applied only to such
    // things.
    return thing && thing->type == DREVTHING_PLAYER && drevPlayer_GetPlayerNum(thing) >= 0 && InfoOf(thing);
}

// The host's character of a player whose join this machine has not heard of
// yet (the join and the character travel apart and may arrive in either
// order): kept, the latest per thing, until the join is announced here.
CharacterMsg gKept[DREVPLAYER_MAX];
int gNumKept;

void ForgetKept(int32_t thingId)
{
    // Swap-removes the entry with this id: the last entry moves into its place, so order is not
    // kept.
    for (int i = 0; i < gNumKept; i++)
        if (gKept[i].thingId == thingId) {
            gKept[i] = gKept[--gNumKept];
            return;
        }
}

void Keep(const CharacterMsg& c)
{
    ForgetKept(c.thingId);
    // With the table full, the new character is dropped and logged, and the older entries stay.
    if (gNumKept == DREVPLAYER_MAX) {
        STD_WARNING("a character for thing %d not kept: %d wait for their players already\n", (int)c.thingId,
                    gNumKept);
        return;
    }
    gKept[gNumKept++] = c;
}

// A character for a known player's thing; the answer about the local player
// ends its request's repeats.
void TakeCharacter(drevThingRec* thing, CharacterMsg* c)
{
    // Clearing the flag stops qxBlade_RetryTimer from sending the request again.
    if (thing == drevPlayer_pLocalThing)
        qxBlade_bRequestPending = 0;
    ForgetKept(c->thingId);
    ApplyCharacter(thing, c);
}

void TakeKeptCharacters()
{
    // i advances only past entries whose thing is still unknown. A taken entry shrinks gNumKept,
    // so the loop ends.
    for (int i = 0; i < gNumKept;) {
        drevThingRec* thing = drevThing_GetById((uint32_t)gKept[i].thingId);
        if (!IsKnownPlayerThing(thing)) {
            i++;
            continue;
        }
        // A copy, because TakeCharacter's ForgetKept overwrites gKept[i] with the last entry
        // before ApplyCharacter reads c.
        CharacterMsg c = gKept[i];
        TakeCharacter(thing, &c); // forgets entry i: the last one moves into it
    }
}

// ---- Bubbles (54) ---------------------------------------------------------------------

struct BubbleMsg {
    // On the wire: a 12-byte vector, a 4-byte rate, a 2-byte count, 12 bytes per bubble, then 2 +
    // 4 + 4 bytes of local state, 28 + 12n in all. Decoded values wait here until every one has
    // passed its checks.
    rendVector3 waggle;
    float rate;
    int count;
    drevThingRec* things[kMaxBubbles];
    int32_t types[kMaxBubbles];
    float radii[kMaxBubbles];
    int16_t inBubble;
    int32_t type;
    float distance;
};

// ---- First-person state (50) ------------------------------------------------------------

struct TrackMsg {
    // An active track takes 32 bytes on the wire: flags, keyframe, word, two priorities and four
    // floats. An idle one takes only its 4-byte flags.
    int32_t flags;
    int32_t keyframe;
    int32_t word;
    int16_t lowPriority, highPriority;
    float speed, weight, curFrame, prevFrame;
};

bool ReadTrack(drevNetReader& r, TrackMsg* t)
{
    *t = TrackMsg{};
    t->flags = r.S32();
    // Zero flags end the track after 4 bytes; the rest of its fields are not on the wire.
    if (t->flags == 0)
        return r.Ok();
    t->keyframe = r.S32();
    t->word = r.S32();
    t->lowPriority = r.S16();
    t->highPriority = r.S16();
    return ReadFinite(r, &t->speed) && ReadFinite(r, &t->weight) && ReadFinite(r, &t->curFrame) &&
           ReadFinite(r, &t->prevFrame) && r.Ok();
}

void ApplyTrack(rendPuppetTrack* track, const TrackMsg& t)
{
    // Flags with a keyframe index that names no keyframe make the track idle, as zero flags do.
    rendKeyframe* kf = t.flags ? drevPuppet_GetKeyframeByIndex(t.keyframe) : nullptr;
    if (!kf) {
        // A track whose keyframe names nothing stays idle.
        track->flags = 0;
        track->keyframe = nullptr;
        return;
    }
    track->flags = (uint32_t)t.flags;
    track->keyframe = kf;
    // The word carries the track's hostId, as qxBlade_SendPovState writes it.
    track->hostId = (uint32_t)t.word;
    track->lowPriority = t.lowPriority;
    track->highPriority = t.highPriority;
    track->speed = t.speed;
    track->weight = t.weight;
    track->curFrame = t.curFrame;
    track->prevFrame = t.prevFrame;
}

// ---- Team models -----------------------------------------------------------------------

int PlayerTeam(const drevThingRec* thing)
{
    const int n = drevPlayer_GetPlayerNum(thing);
    // -1 for a thing that is not a player; qxBlade_TeamModel maps it to the default model.
    return n >= 0 && n < DREVPLAYER_MAX ? drevPlayer_aPlayers[n].team : -1;
}

void ScheduleEnd()
{
    // The level ends 10 000 ms after the current clock. The flag lets qxBlade_OnJoin repeat the
    // announcement on the host to machines that join during the countdown.
    drevMulti_ScheduleEnd(drevClock.totalMs + QXBLADE_END_DELAY_MS, 1);
    qxBlade_bEndScheduled = 1;
}

void SendEpisodeEntry(int level)
{
    // Three copies, each built afresh. A receiver handles every copy, selecting the same level and
    // scheduling the end again from its own clock.
    for (int i = 0; i < 3; i++) {
        drevNetWriter w(DREVNETMSG_EPISODEENTRY);
        w.S32(level);
        SendShared(DREVNETMSG_TO_ALL, kEveryOutput, 1);
    }
}

int CurrentLevelNumber()
{
    // 0 when the episode has no current entry.
    const qxEpisodeEntry* entry = qxEpisode_Current(&qxMainState_state.episode);
    return entry ? entry->level : 0;
}

// The join reply belongs to the multiplayer screens; without them it is only checked.
int DefaultJoinReply(drevNetMsgRec* msg)
{
    // Checks the length and that the host sent it, and changes nothing.
    if (msg->length != 8)
        return drevNet_Refuse(msg, "a join reply is 8 bytes");
    if (!FromHost(msg))
        return drevNet_Refuse(msg, "a join reply comes from the host alone");
    return 1;
}

// Calls through qxBlade_pJoinReply, so a later change of qxBlade_calls.joinReply takes effect
// without registering the handler again.
int JoinReplyTrampoline(drevNetMsgRec* msg) { return qxBlade_pJoinReply(msg); }

} // namespace

qxBladeTarget qxBlade_pGetTarget()
{
    const qxHudState& hud = qxHud_state;
    // A snapshot of the HUD's target fields, copied out by value.
    return qxBladeTarget{hud.targetOn, hud.target, {hud.aTargetColors[0], hud.aTargetColors[1], hud.aTargetColors[2]}};
}
void qxBlade_pSetTarget(const qxBladeTarget* t)
{
    qxHud_SetTarget(t->thing);
    // With no thing the marker is forced off, whatever on says.
    qxHud_state.targetOn = t->thing ? t->on : 0;
    qxHud_SetTargetColors(t->aColors[0], t->aColors[1], t->aColors[2]);
}
int qxBlade_pJoinReply(drevNetMsgRec* msg) { return qxBlade_calls.joinReply(msg); }

namespace {

int TopLevelState() { return (int)qxMainState_state.current; }

} // namespace

int qxBlade_pTopLevelState() { return qxBlade_calls.topLevelState(); }
void qxBlade_pFreePlayerInfo() { qxBlade_calls.freePlayerInfo(); }

namespace {

// A model that is not there fails the load rather than giving the engine's
// stand-in, so the default character takes its place.
rendModel* LoadModel(const char* name) { return drevModel_Load(name, 1); }

} // namespace

rendModel* qxBlade_pLoadModel(const char* fileName) { return qxBlade_calls.loadModel(fileName); }
drevSoundClassRec* qxBlade_pLoadSoundClass(const char* fileName) { return qxBlade_calls.loadSoundClass(fileName); }

namespace {

// qxEpisode_Load takes no name, so the resource episode is set first; the old entries are freed
// before the new ones load.
void OpenEpisode(const char* name)
{
    qxRes_SetEpisode(name);
    qxEpisode_Free(&qxMainState_state.episode);
    qxEpisode_Load(&qxMainState_state.episode);
}

} // namespace

void qxBlade_pOpenEpisode(const char* name) { qxBlade_calls.openEpisode(name); }

namespace {

// The sound class's own pick, called through its public name so that a spy put
// in its place hears the blade too.
drevSoundChannel* PlayModeRandom(drevThingRec* thing, int mode)
{
    return drevSoundClass_PlayModeRandom(thing, mode);
}

} // namespace

// The entries each replaceable call starts with; a test puts them back by copying this table into
// qxBlade_calls.
constexpr qxBladeCalls qxBlade_defaultCalls = {
    .playModeRandom = PlayModeRandom,
    .joinReply = DefaultJoinReply,
    .topLevelState = TopLevelState,
    .freePlayerInfo = qxMainState_FreePlayerInfo,
    .openEpisode = OpenEpisode,
    .loadModel = LoadModel,
    .loadSoundClass = drevSoundClass_Load,
};
// The table every qxBlade_p* function calls through.
qxBladeCalls qxBlade_calls = qxBlade_defaultCalls;

// Both flags are cleared in qxBlade_Startup, and qxBlade_bEndScheduled also in qxBlade_LevelStart.
int qxBlade_bRequestPending = 0;
int qxBlade_bEndScheduled = 0;

// Rows are personalities 0..4 and columns teams 0..4. qxBlade_HandleTeam only sets teams 1..4, so
// column 0 serves requests from players whose team is still 0.
const char* const qxBlade_aTeamModels[5][5] = {
    {"zq.3do", "zqX0.3do", "zqU0.3do", "zqV0.3do", "zqT0.3do"},
    {"zq.3do", "zqX0.3do", "zqU0.3do", "zqV0.3do", "zqT0.3do"},
    {"zqh4.3do", "zqh4r.3do", "zqh4y.3do", "zqh4b.3do", "zqh4g.3do"},
    {"zqpr.3do", "zqprr.3do", "zqpry.3do", "zqprb.3do", "zqprg.3do"},
    {"zqm13.3do", "zqm13r.3do", "zqm13y.3do", "zqm13b.3do", "zqm13g.3do"},
};

const char* qxBlade_TeamModel(int personality, int team)
{
    // Any index out of range, or an empty entry, gives the default model; a team of -1 from
    // PlayerTeam is one such case.
    if (personality < 0 || personality > 4 || team < 0 || team > 4 || !qxBlade_aTeamModels[personality][team][0])
        return kDefaultModel;
    return qxBlade_aTeamModels[personality][team];
}

// The script verbs and console commands reach the builders and the power rules through these calls.
void qxBlade_ConnectVerbs()
{
    // Fills the script layer's call table; lambdas without captures turn into plain function
    // pointers where the signatures differ.
    qxCogCalls& c = qxCog_calls;
    c.sendText = qxBlade_SendText;
    c.sendEndLevel = qxBlade_SendEndLevel;
    c.sendCollision = qxBlade_SendCollision;
    c.sendBladeInfo = qxBlade_SendBladeInfo;
    c.sendCharacter = qxBlade_SendCharacter;
    c.sendWeaponMesh = qxBlade_SendWeaponMesh;
    c.sendTeam = qxBlade_SendTeam;
    c.sendChat = [](const char16_t* text, int recipient, int sender) { drevMulti_SendChat(text, recipient, sender); };
    c.syncForcePowers = [](int rank, int bMulti) { qxPlayer_SyncForcePowers(rank, bMulti); };
    c.getRank = qxPlayer_GetRank;
    c.setRank = qxPlayer_SetRank;
    c.multiParams = []() -> const float* { return qxPlayer_aPersonality; };
}

// ---- Start-up --------------------------------------------------------------------------

int qxBlade_Startup()
{
    // The game layer's messages, in id order (52 stays empty).
    static const struct {
        // Messages 57 and 58 share qxBlade_HandleCharacter, which tells them apart by msg->id.
        int id;
        drevNetMsgHandler handler;
    } kHandlers[] = {
        {DREVNETMSG_JOINREPLY, JoinReplyTrampoline},
        {DREVNETMSG_BLADEDAMAGE, qxBlade_HandleCollision},
        {DREVNETMSG_BLADEINFO, qxBlade_HandleBladeInfo},
        {DREVNETMSG_POVSTATE, qxBlade_HandlePovState},
        {DREVNETMSG_POVKEY, qxBlade_HandlePovKey},
        {DREVNETMSG_TARGETSTATE, qxBlade_HandleTarget},
        {DREVNETMSG_BUBBLESTATE, qxBlade_HandleBubbles},
        {DREVNETMSG_TEXTMESSAGE, qxBlade_HandleText},
        {DREVNETMSG_EPISODEENTRY, qxBlade_HandleEpisodeEntry},
        {DREVNETMSG_CHARACTERREQUEST, qxBlade_HandleCharacter},
        {DREVNETMSG_CHARACTER, qxBlade_HandleCharacter},
        {DREVNETMSG_POVMODEL, qxBlade_HandlePovModel},
        {DREVNETMSG_CHARACTERCHOICE, qxBlade_HandleTeam},
    };
    // Registering again replaces the handlers, so a second start-up leaves the same table.
    for (const auto& h : kHandlers)
        drevNetMsg_SetHandler(h.id, h.handler);
    // The five saved-game hooks in the order drevSaveGame_SetHooks takes them: extra save, load
    // begin, load end, header save, header load.
    drevSaveGame_SetHooks(qxBlade_SaveExtra, qxBlade_LoadBegin, qxBlade_LoadEnd, qxBlade_SaveHeader,
                          qxBlade_LoadHeader);
    drevMulti_SetJoinHook(qxBlade_OnJoin);
    drevWorld_SetChecksumHook(qxPlayer_ChecksumHook);
    // Timer events of kind 5 run qxBlade_RetryTimer, which re-sends the local character request.
    drevEvent_RegisterType(QXBLADE_TIMER_KIND, qxBlade_RetryTimer, 0, DREVEVENT_TIMERS_ONLY);
    qxBlade_ConnectVerbs();
    // Start-up clears the pending request, the end countdown and every kept character.
    qxBlade_bRequestPending = 0;
    qxBlade_bEndScheduled = 0;
    gNumKept = 0;
    return 1;
}

void qxBlade_Shutdown() {}

// ---- Builders --------------------------------------------------------------------------

void qxBlade_SendCollision(drevThingRec* thing)
{
    qxPlayerInfo* info = InfoOf(thing);
    if (!info)
        return;
    drevNetWriter w(DREVNETMSG_BLADEDAMAGE);
    // The thing index is cut to 16 bits; 2 + 3 * 4 = 14 bytes, sent unreliably.
    w.U16((uint16_t)thing->index);
    w.F32(info->collision.damage);
    w.F32(info->collision.reach);
    w.F32(info->collision.spare);
    SendShared(DREVNETMSG_TO_ALL, kEveryOutput, 0);
}

void qxBlade_SendBladeInfo(drevThingRec* thing)
{
    qxPlayerInfo* info = InfoOf(thing);
    // Corpses go out as kind 1 and are looked up in the blade-actor table like actors.
    if (!info || (thing->type != DREVTHING_PLAYER && thing->type != DREVTHING_ACTOR && thing->type != DREVTHING_CORPSE))
        return;
    const int kind = thing->type == DREVTHING_PLAYER ? 0 : 1;
    const qxPlayerInfo* table = kind == 0 ? qxPlayer_aPlayers : qxPlayer_aBladeActors;
    const int size = kind == 0 ? QXPLAYER_MAX_PLAYERS : QXPLAYER_MAX_BLADE_ACTORS;
    // The record's position in its fixed table; a record outside both tables sends nothing.
    const long record = info - table;
    if (record < 0 || record >= size)
        return; // a record linked on demand has no number another machine knows
    drevNetWriter w(DREVNETMSG_BLADEINFO);
    w.S16((int16_t)kind);
    w.S16((int16_t)record);
    w.S32((int32_t)thing->netId);
    w.S32(ModelIndex(info->weaponMesh.model));
    w.S16((int16_t)info->twinkleMin);
    w.S16((int16_t)info->twinkleMax);
    w.F32(info->fullBladeLength);
    // With a blade: 20 bytes of head, base and tip widths, two 32-byte names and the current
    // length, then 12 bytes of templates and 6 of flags: 20 + 76 + 12 + 6 = 114.
    if (info->bladeObj.pObject) {
        w.F32(info->bladePolyline.baseWidth);
        w.F32(info->bladePolyline.tipWidth);
        w.Name(MaterialName(info->bladePolyline.edgeFace), kName);
        w.Name(MaterialName(info->bladePolyline.capFace), kName);
        w.F32(info->bladePolyline.length);
    } else {
        // Without a blade this zero sits where the base width goes, and the handler reads a zero
        // base as no blade: 20 + 4 + 12 + 6 = 42 bytes.
        w.F32(0.0f);
    }
    w.S32(TemplateIndex(info->wallSparks));
    w.S32(TemplateIndex(info->bloodSparks));
    w.S32(TemplateIndex(info->blockSparks));
    w.S16((int16_t)info->superFlag1);
    w.S16((int16_t)info->superFlag2);
    w.S16((int16_t)info->superFlag4);
    SendShared(DREVNETMSG_TO_ALL, kEveryOutput, 1);
}

void qxBlade_SendPovState(int playerRecord)
{
    if (playerRecord < 0 || playerRecord >= QXPLAYER_MAX_PLAYERS)
        return;
    const qxPlayerInfo* info = &qxPlayer_aPlayers[playerRecord];
    // Index -1 when the first-person object is not a model; then no tracks follow and the payload
    // is 8 bytes.
    const rendModel* model = info->povModel.type == RENDTHING_MODEL ? info->povModel.model : nullptr;
    drevNetWriter w(DREVNETMSG_POVSTATE);
    w.S32(playerRecord);
    w.S32(ModelIndex(model));
    if (model && info->povModel.puppet) {
        // Each track adds 4 bytes when idle and 32 when active; qxBlade_HandlePovState reads
        // exactly these shapes.
        for (const rendPuppetTrack& t : info->povModel.puppet->aTracks) {
            w.S32((int32_t)t.flags);
            if (!t.flags)
                continue;
            w.S32(t.keyframe ? t.keyframe->index : -1);
            w.S32((int32_t)t.hostId);
            w.S16((int16_t)t.lowPriority);
            w.S16((int16_t)t.highPriority);
            w.F32(t.speed);
            w.F32(t.weight);
            w.F32(t.curFrame);
            w.F32(t.prevFrame);
        }
    }
    SendShared(DREVNETMSG_TO_ALL, kEveryOutput, 1);
}

void qxBlade_SendBubbles()
{
    drevNetWriter w(DREVNETMSG_BUBBLESTATE);
    w.Vec(qxPlayer_waggleVector);
    w.F32(qxPlayer_waggleRate);
    int n = 0;
    // The first pass counts the bubbles, because the count must precede their entries.
    for (const qxBubbleRec& b : qxBubble_aBubbles)
        n += b.thing ? 1 : 0;
    w.S16((int16_t)n);
    for (const qxBubbleRec& b : qxBubble_aBubbles) {
        if (!b.thing)
            continue;
        w.S32((int32_t)b.thing->netId);
        w.S32(b.type);
        w.F32(b.radiusSquared);
    }
    const qxPlayerInfo* local = InfoOf(drevPlayer_pLocalThing);
    // Without a local blade record the three local fields are sent as zeros.
    w.S16(local ? (int16_t)local->inBubble : 0);
    w.S32(local ? local->bubbleType : 0);
    w.F32(local ? local->bubbleDistance : 0.0f);
    // Bubble state goes only to the saved-game output.
    SendShared(DREVNETMSG_TO_ALL, DREVNETMSG_OUT_SAVEGAME, 1);
}

void qxBlade_SendTarget()
{
    const qxBladeTarget t = qxBlade_pGetTarget();
    drevNetWriter w(DREVNETMSG_TARGETSTATE);
    w.S16((int16_t)t.on);
    // 2 + 2 + 3 * 2 = 10 bytes; the thing index is cut to 16 bits, and -1 means no target.
    w.S16(t.thing ? (int16_t)t.thing->index : (int16_t)-1);
    for (int32_t c : t.aColors)
        w.S16((int16_t)c);
    SendShared(DREVNETMSG_TO_ALL, DREVNETMSG_OUT_SAVEGAME, 1);
}

void qxBlade_SendText(int stringNumber, int playerSlot)
{
    int target = DREVNETMSG_TO_ALL;
    // -1 sends to everyone. Any other slot must be in range, in use and have a nonzero net id, or
    // nothing is sent.
    if (playerSlot != -1) {
        if (playerSlot < 0 || playerSlot >= drevPlayer_numPlayers || playerSlot >= DREVPLAYER_MAX)
            return;
        const drevPlayerRec& p = drevPlayer_aPlayers[playerSlot];
        if (!(p.flags & DREVPLAYER_IN_USE) || p.netId == 0)
            return;
        target = p.netId;
    }
    drevNetWriter w(DREVNETMSG_TEXTMESSAGE);
    w.S32(stringNumber);
    SendShared(target, kEveryOutput, 1);
}

void qxBlade_SendEndLevel()
{
    SendEpisodeEntry(CurrentLevelNumber());
    ScheduleEnd();
}

// The request is armed before it is sent. The 5000 ms timer asks again while
// qxBlade_bRequestPending stays set, and a client's copy goes to the host unreliably.
void qxBlade_RequestCharacter(drevThingRec* thing, const char* model, const char* soundClass, const char* edgeMaterial,
                              const char* tipMaterial, int personality)
{
    if (!thing)
        return;
    CharacterMsg c{};
    c.thingId = (int32_t)thing->netId;
    CopyName(c.model, model);
    CopyName(c.soundClass, soundClass);
    CopyName(c.edge, edgeMaterial);
    CopyName(c.tip, tipMaterial);
    c.value = (int16_t)personality;
    drevNetWriter w(DREVNETMSG_CHARACTERREQUEST);
    WriteCharacter(w, c);
    // The thing's net id is stored with the timer, but qxBlade_RetryTimer ignores it and asks
    // again for the local player.
    const uint32_t params[4] = {thing->netId, 0, 0, 0};
    drevEvent_SetTimer(QXBLADE_TIMER_KIND, params, QXBLADE_RETRY_MS);
    qxBlade_bRequestPending = 1;
    if (IsHost()) {
        // The host handles its own request with its own net id as sender, so the handler's check
        // that the sender plays the thing passes.
        drevNetMsg_msg.sender = LocalNetId();
        qxBlade_HandleCharacter(&drevNetMsg_msg);
    } else {
        SendShared(drevNetMsg_HostNetId(), kEveryOutput, 0);
    }
}

void qxBlade_SendCharacter(drevThingRec* thing, int value)
{
    if (thing)
        SendCharacterMsg(DescribeThing(thing, value));
}

void qxBlade_SendWeaponMesh(drevThingRec* thing)
{
    qxPlayerInfo* info = InfoOf(thing);
    if (!info)
        return;
    drevNetWriter w(DREVNETMSG_POVMODEL);
    // 4 + 4 + 2 + 2 = 12 bytes, the length qxBlade_HandlePovModel demands.
    w.S32((int32_t)thing->netId);
    w.S32(ModelIndex(info->weaponMesh.model));
    w.S16((int16_t)info->twinkleMin);
    w.S16((int16_t)info->twinkleMax);
    SendShared(DREVNETMSG_TO_ALL, kEveryOutput, 1);
}

void qxBlade_SendTeam(int team)
{
    drevNetWriter w(DREVNETMSG_CHARACTERCHOICE);
    // 6 bytes: the local slot, the team and the session personality. Only the host handles them.
    w.S16((int16_t)drevPlayer_localNum);
    w.S16((int16_t)team);
    w.S16((int16_t)qxPlayer_sessionCharacter.personality);
    if (IsHost()) {
        drevNetMsg_msg.sender = LocalNetId();
        qxBlade_HandleTeam(&drevNetMsg_msg);
    } else {
        SendShared(drevNetMsg_HostNetId(), kEveryOutput, 1);
    }
}

void qxBlade_LevelStart()
{
    qxBlade_bEndScheduled = 0;
    // Kept characters from the previous level are dropped before the new request goes out.
    gNumKept = 0;
    qxBlade_RequestLocalCharacter();
}

void qxBlade_RequestLocalCharacter()
{
    const qxCharacterRec& c = qxPlayer_sessionCharacter;
    qxBlade_RequestCharacter(drevPlayer_pLocalThing, c.model, c.soundClass, c.edgeMaterial, c.tipMaterial,
                             c.personality);
}

// ---- Handlers --------------------------------------------------------------------------

int qxBlade_HandleCollision(drevNetMsgRec* msg)
{
    // The exact length comes first, so the three float reads cannot run short.
    if (msg->length != (uint32_t)QXBLADE_LEN_COLLISION)
        return drevNet_Refuse(msg, "a blade collision is 14 bytes");
    drevNetReader r = drevNet_Reader(msg);
    const uint16_t index = r.U16();
    float damage, reach, spare;
    if (!ReadFinite(r, &damage) || !ReadFinite(r, &reach) || !ReadFinite(r, &spare))
        return drevNet_RefuseRead(msg, r, "a blade collision value is not finite");
    drevThingRec* thing = drevThing_GetByIndex(index);
    if (!InfoOf(thing) || !IsPlayerOrActor(thing))
        return drevNet_Refuse(msg, "blade collision for a thing without a blade record");
    // The blade's damage is its wielder's machine's (or the host's scripts') to set.
    if (!drevNet_SenderRuns(msg, thing))
        return drevNet_Refuse(msg, "blade collision for a thing its sender does not run");
    qxBlade_EnableCollision(thing, damage, reach, spare);
    return 1;
}

int qxBlade_HandleBladeInfo(drevNetMsgRec* msg)
{
    // Two lengths are allowed, and which one a message must have depends on its base width.
    if (msg->length != (uint32_t)QXBLADE_LEN_BLADEINFO && msg->length != (uint32_t)QXBLADE_LEN_BLADEINFO_NOBLADE)
        return drevNet_Refuse(msg, "blade info is 42 or 114 bytes");
    drevNetReader r = drevNet_Reader(msg);
    const int16_t kind = r.S16();
    const int16_t record = r.S16();
    const int32_t thingId = r.S32();
    const int32_t meshIndex = r.S32();
    const int16_t twinkleMin = r.S16();
    const int16_t twinkleMax = r.S16();
    float fullLength = 0.0f, base = 0.0f, tip = 0.0f, length = 0.0f;
    char edgeName[kName] = "", tipName[kName] = "";
    if (!ReadFinite(r, &fullLength) || !ReadFinite(r, &base))
        return drevNet_RefuseRead(msg, r, "a blade value is not finite");
    // A zero base width means no blade, so a 114-byte message with base 0.0 is refused, and so is
    // a 42-byte one with any other base.
    const bool withBlade = base != 0.0f;
    if (withBlade != (msg->length == (uint32_t)QXBLADE_LEN_BLADEINFO))
        return drevNet_Refuse(msg, "the blade info's length does not match its blade");
    if (withBlade) {
        if (!ReadFinite(r, &tip))
            return drevNet_RefuseRead(msg, r, "a blade value is not finite");
        if (!ReadName(r, edgeName) || !ReadName(r, tipName))
            return drevNet_Refuse(msg, "a blade material name does not end within its field");
        if (!IsFileNameOrNone(edgeName, ".mat") || !IsFileNameOrNone(tipName, ".mat"))
            return drevNet_Refuse(msg, "a blade material is not a plain material name");
        if (!ReadFinite(r, &length))
            return drevNet_RefuseRead(msg, r, "a blade value is not finite");
    }
    int32_t templates[3];
    for (int32_t& t : templates)
        t = r.S32();
    int16_t super[3];
    for (int16_t& s : super)
        s = r.S16();
    if (!r.Ok())
        return drevNet_Refuse(msg, "blade info is cut short");
    // Records are positions in the fixed tables: a saved game's own records arrive after loading freed them.
    const int count = kind == 0 ? QXPLAYER_MAX_PLAYERS : QXPLAYER_MAX_BLADE_ACTORS;
    if ((kind != 0 && kind != 1) || record < 0 || record >= count)
        return drevNet_Refuse(msg, "blade info names no record");
    qxPlayerInfo* info = kind == 0 ? &qxPlayer_aPlayers[record] : &qxPlayer_aBladeActors[record];
    drevThingRec* thing = drevThing_GetById((uint32_t)thingId);
    if (!thing)
        return 1;
    if (!drevNet_SenderRuns(msg, thing))
        return drevNet_Refuse(msg, "blade info for a thing its sender does not run");
    // The record and the thing are linked both ways before the blade is rebuilt on them.
    info->thing = thing;
    info->thingId = thingId;
    thing->playerInfo = info;
    SetWeaponMesh(info, meshIndex, twinkleMin, twinkleMax);
    info->fullBladeLength = fullLength;
    if (withBlade) {
        // Setup gets no spark templates; they are taken from the message's indexes just below. The
        // current length is written after setup, so the sent growth is what remains.
        qxBlade_SetupBlade(thing, edgeName, tipName, base, tip, fullLength, nullptr, nullptr, nullptr);
        info->bladePolyline.length = length;
    }
    info->wallSparks = drevTemplate_GetByIndex(templates[0]);
    info->bloodSparks = drevTemplate_GetByIndex(templates[1]);
    info->blockSparks = drevTemplate_GetByIndex(templates[2]);
    info->superFlag1 = super[0];
    info->superFlag2 = super[1];
    info->superFlag4 = super[2];
    return 1;
}

int qxBlade_HandlePovState(drevNetMsgRec* msg)
{
    // Only the world keeper may send first-person state. The length varies with the tracks, so it
    // is checked through the reads and the remainder.
    if (!drevNet_FromWorldKeeper(msg))
        return drevNet_Refuse(msg, drevNet_kNotWorldKeeper);
    drevNetReader r = drevNet_Reader(msg);
    const int32_t record = r.S32();
    const int32_t modelIndex = r.S32();
    if (!r.Ok())
        return drevNet_Refuse(msg, "a first-person state is cut short");
    TrackMsg tracks[RENDPUPPET_MAX_TRACKS]{};
    // Tracks follow only when the payload is longer than its 8-byte head; when they do, all
    // RENDPUPPET_MAX_TRACKS must be there.
    const bool withTracks = msg->length > 8;
    for (int i = 0; withTracks && i < RENDPUPPET_MAX_TRACKS; i++)
        if (!ReadTrack(r, &tracks[i]))
            return drevNet_RefuseRead(msg, r, "a first-person track is cut short or not finite");
    // After every track is read, no byte may be left over.
    if (r.Remaining() != 0)
        return drevNet_Refuse(msg, "a first-person state is longer than its tracks");
    if (record < 0 || record >= QXPLAYER_MAX_PLAYERS)
        return drevNet_Refuse(msg, "a first-person state names no player record");
    rendModel* model = drevModel_GetByIndex(modelIndex);
    // A model index that names nothing is accepted and changes nothing.
    if (!model)
        return 1;
    qxPlayerInfo* info = &qxPlayer_aPlayers[record];
    qxPlayer_SetPovModel(info, model);
    if (!withTracks || !info->povModel.puppet)
        return 1;
    for (int i = 0; i < RENDPUPPET_MAX_TRACKS; i++)
        ApplyTrack(&info->povModel.puppet->aTracks[i], tracks[i]);
    return 1;
}

int qxBlade_HandlePovKey(drevNetMsgRec* msg)
{
    if (msg->length != (uint32_t)QXBLADE_LEN_POVKEY)
        return drevNet_Refuse(msg, "a first-person key is 10 bytes");
    stdByteReader r = drevNet_Reader(msg);
    const uint16_t index = r.U16();
    const uint16_t keyIndex = r.U16();
    const int16_t priority = r.S16();
    const int32_t flags = r.S32();
    const drevWorldRec* world = drevMain_pCurrentWorld;
    // The index is held to the current world's last thing before the lookup; with no world, no
    // thing is found.
    drevThingRec* thing = world && (int)index <= world->lastThing ? drevThing_GetByIndex(index) : nullptr;
    qxPlayerInfo* info = thing && IsPlayerOrActor(thing) ? InfoOf(thing) : nullptr;
    rendPuppet* puppet = info && info->povModel.model ? info->povModel.puppet : nullptr;
    rendKeyframe* kf = puppet ? drevPuppet_GetKeyframeByIndex(keyIndex) : nullptr;
    if (!kf)
        return drevNet_Refuse(msg, "a first-person key names no thing, puppet or keyframe");
    if (!drevNet_SenderRuns(msg, thing))
        return drevNet_Refuse(msg, "a first-person key for a thing its sender does not run");
    // The key plays at the sent priority, with priority + 2 as its high priority.
    drevPuppet_PlayKey(puppet, kf, priority, priority + 2, (uint32_t)flags, nullptr);
    return 1;
}

int qxBlade_HandleTarget(drevNetMsgRec* msg)
{
    if (!drevNet_FromWorldKeeper(msg))
        return drevNet_Refuse(msg, drevNet_kNotWorldKeeper);
    if (msg->length != (uint32_t)QXBLADE_LEN_TARGET)
        return drevNet_Refuse(msg, "a target state is 10 bytes");
    drevNetReader r = drevNet_Reader(msg);
    qxBladeTarget t{};
    t.on = r.S16();
    const int16_t index = r.S16();
    for (int32_t& c : t.aColors) {
        c = r.S16();
        // Each colour must fit 0..255; one out of range refuses the message before the HUD
        // changes.
        if (c < 0 || c > 255)
            return drevNet_Refuse(msg, "a target colour is outside 0..255");
    }
    t.thing = index >= 0 ? drevThing_GetByIndex(index) : nullptr;
    // An index that names no thing turns the marker off.
    if (!t.thing)
        t.on = 0;
    qxBlade_pSetTarget(&t);
    return 1;
}

int qxBlade_HandleBubbles(drevNetMsgRec* msg)
{
    if (!drevNet_FromWorldKeeper(msg))
        return drevNet_Refuse(msg, drevNet_kNotWorldKeeper);
    drevNetReader r = drevNet_Reader(msg);
    BubbleMsg b{};
    b.waggle = r.Vec();
    b.rate = r.F32();
    const int16_t n = r.S16();
    if (!r.Ok())
        return drevNet_RefuseRead(msg, r, "a bubble state is cut short");
    // The count is held to 0..kMaxBubbles before the length formula uses it; with 2 bubbles the
    // payload must be 28 + 24 = 52 bytes.
    if (n < 0 || n > kMaxBubbles)
        return drevNet_Refuse(msg, "a bubble count is outside 0..64");
    if (msg->length != (uint32_t)(28 + 12 * n))
        return drevNet_Refuse(msg, "a bubble state's length does not match its count");
    b.count = n;
    for (int i = 0; i < n; i++) {
        const int32_t id = r.S32();
        b.types[i] = r.S32();
        if (!ReadFinite(r, &b.radii[i]))
            return drevNet_RefuseRead(msg, r, "a bubble radius is not finite");
        b.things[i] = drevThing_GetById((uint32_t)id);
        // Every named thing must exist, or the whole state is refused and the current bubbles
        // stay.
        if (!b.things[i])
            return drevNet_Refuse(msg, "a bubble names an unknown thing");
    }
    b.inBubble = r.S16();
    b.type = r.S32();
    if (!ReadFinite(r, &b.distance))
        return drevNet_RefuseRead(msg, r, "a bubble distance is not finite");
    qxPlayer_waggleVector = b.waggle;
    qxPlayer_waggleRate = b.rate;
    // The old bubbles go only after all checks pass; the new ones fill slots from 0 up.
    qxBubble_Clear();
    for (int i = 0; i < b.count; i++) {
        qxBubble_aBubbles[i] = {b.things[i], b.radii[i], b.types[i]};
        // Each bubble's thing gets the QXHOOK_BUBBLE bit, and its other hook bits stay.
        b.things[i]->hookWord = (int32_t)((uint32_t)b.things[i]->hookWord | QXHOOK_BUBBLE);
    }
    if (qxPlayerInfo* local = InfoOf(drevPlayer_pLocalThing)) {
        local->inBubble = b.inBubble;
        local->bubbleType = b.type;
        local->bubbleDistance = b.distance;
    }
    return 1;
}

int qxBlade_HandleText(drevNetMsgRec* msg)
{
    if (msg->length != (uint32_t)QXBLADE_LEN_TEXT)
        return drevNet_Refuse(msg, "a text message is 4 bytes");
    stdByteReader r = drevNet_Reader(msg);
    // Any machine may send a text; the string number goes to qxCog_GetText as received.
    qxConsole_PrintMessage(qxCog_GetText(r.S32()));
    return 1;
}

int qxBlade_HandleEpisodeEntry(drevNetMsgRec* msg)
{
    if (msg->length != 4)
        return drevNet_Refuse(msg, "an episode entry is 4 bytes");
    // Only the host may end a level; the chosen level becomes current and the end counts down.
    if (!FromHost(msg))
        return drevNet_Refuse(msg, "an episode entry comes from the host alone");
    stdByteReader r = drevNet_Reader(msg);
    qxEpisode_SelectByLevel(&qxMainState_state.episode, r.S32());
    ScheduleEnd();
    return 1;
}

int qxBlade_HandleCharacter(drevNetMsgRec* msg)
{
    const bool request = msg->id == DREVNETMSG_CHARACTERREQUEST;
    // A client ignores a request and accepts it rather than refusing it.
    if (request && !IsHost())
        return 1;
    CharacterMsg c;
    const char* why = nullptr;
    if (!ReadCharacter(msg, &c, &why))
        return drevNet_Refuse(msg, why);
    drevThingRec* thing = drevThing_GetById((uint32_t)c.thingId);
    if (!IsKnownPlayerThing(thing)) {
        // A player thing not in the game here yet, or one this level has not made yet.
        const bool mayBeAPlayer = !thing || thing->type == DREVTHING_PLAYER;
        // Only a host's 58 for an unknown, or a not-yet-known, player thing is kept until the
        // join; requests, saved-game records and client messages are refused.
        if (!request && !FromSavedGame(msg) && FromHost(msg) && mayBeAPlayer) {
            Keep(c);
            return 1;
        }
        return drevNet_Refuse(msg, "a character names no player thing with a record");
    }
    const bool ownThing = ThingOfSender(msg->sender) == thing;
    // A request may only be about the sender's own thing.
    if (request && !ownThing)
        return drevNet_Refuse(msg, "a character request about another player's thing");
    // A 58 from a client may only describe its own thing; the host and saved games may describe
    // any.
    if (!request && !FromSavedGame(msg) && !FromHost(msg) && !ownThing)
        return drevNet_Refuse(msg, "a character about another player's thing from a client");
    // Team models come after the default character, so with both flags set the team model wins;
    // the sound class is the default either way.
    if (request && (drevMulti_modeFlags & QXBLADE_GAME_DEFAULT_CHARACTER)) {
        CopyName(c.model, kDefaultModel);
        CopyName(c.soundClass, kDefaultSound);
    }
    if (request && (drevMulti_modeFlags & QXBLADE_GAME_TEAM_MODELS)) {
        CopyName(c.soundClass, kDefaultSound);
        CopyName(c.model, qxBlade_TeamModel(c.value, PlayerTeam(thing)));
    }
    if (!request) {
        TakeCharacter(thing, &c);
        return 1;
    }
    // The host answers its own request here and now: nothing is left to repeat.
    if (thing == drevPlayer_pLocalThing)
        qxBlade_bRequestPending = 0;
    ApplyCharacter(thing, &c);
    // The host broadcasts the names ApplyCharacter actually used, which may be the default
    // character's after a failed load.
    SendCharacterMsg(c);
    return 1;
}

int qxBlade_HandlePovModel(drevNetMsgRec* msg)
{
    if (msg->length != (uint32_t)QXBLADE_LEN_POVMODEL)
        return drevNet_Refuse(msg, "a weapon mesh message is 12 bytes");
    stdByteReader r = drevNet_Reader(msg);
    const int32_t thingId = r.S32();
    const int32_t meshIndex = r.S32();
    const int16_t twinkleMin = r.S16();
    const int16_t twinkleMax = r.S16();
    drevThingRec* thing = drevThing_GetById((uint32_t)thingId);
    if (!thing)
        return drevNet_Refuse(msg, "a weapon mesh for an unknown thing");
    if (!drevNet_SenderRuns(msg, thing))
        return drevNet_Refuse(msg, "a weapon mesh for a thing its sender does not run");
    // A thing without a record gets a dynamic one; with none free the message is refused.
    qxPlayerInfo* info = InfoOf(thing) ? InfoOf(thing) : qxPlayer_NewDynamicInfo(thing);
    if (!info)
        return drevNet_Refuse(msg, "no record is free for a weapon mesh");
    SetWeaponMesh(info, meshIndex, twinkleMin, twinkleMax);
    return 1;
}

int qxBlade_HandleTeam(drevNetMsgRec* msg)
{
    if (msg->length != (uint32_t)QXBLADE_LEN_TEAM)
        return drevNet_Refuse(msg, "a team choice is 6 bytes");
    // Only the host takes team choices; its own come in through qxBlade_SendTeam with its local
    // net id.
    if (!IsHost())
        return drevNet_Refuse(msg, "a team choice goes to the host");
    stdByteReader r = drevNet_Reader(msg);
    const int16_t slot = r.S16();
    const int16_t team = r.S16();
    const int16_t personality = r.S16();
    if (slot < 0 || slot >= drevPlayer_numPlayers || slot >= DREVPLAYER_MAX)
        return drevNet_Refuse(msg, "a team choice names no player slot");
    drevPlayerRec& player = drevPlayer_aPlayers[slot];
    // A player may only choose the team for its own slot.
    if (player.netId != msg->sender)
        return drevNet_Refuse(msg, "a team choice for another player's slot");
    if (team < 1 || team > 4)
        return drevNet_Refuse(msg, "a team is outside 1..4");
    const uint32_t wanted = QXBLADE_GAME_TEAMS | QXBLADE_GAME_TEAM_MODELS;
    // Without both teams and team models the choice is accepted and ignored.
    if ((drevMulti_modeFlags & wanted) != wanted)
        return 1;
    player.team = team;
    // A personality outside 0..4 still sets the team but leaves the model as it is; a model that
    // does not load does the same.
    if (player.thing && personality >= 0 && personality <= 4) {
        if (rendModel* model = qxBlade_pLoadModel(qxBlade_TeamModel(personality, team))) {
            drevThing_SetModel(player.thing, model);
            qxBlade_SendCharacter(player.thing, personality);
        }
    }
    drevMulti_RequestPlayerList();
    return 1;
}

// ---- Timer, join --------------------------------------------------------------------------

int qxBlade_RetryTimer(uint32_t, uint32_t*)
{
    // Each request arms a new timer, so the repeats go on until an answer clears the flag.
    if (qxBlade_bRequestPending)
        qxBlade_RequestLocalCharacter();
    return 1;
}

void qxBlade_OnJoin(int)
{
    // Kept characters go first, since the join may have just made their things known.
    TakeKeptCharacters();
    drevThingRec* local = drevPlayer_pLocalThing;
    if (!local)
        return;
    if (IsHost() && qxBlade_bEndScheduled)
        qxBlade_SendEndLevel();
    // Blade info goes before the character so the character keeps the blade's size.
    qxBlade_SendBladeInfo(local);
    qxBlade_SendCharacter(local, qxPlayer_sessionCharacter.personality);
}

// ---- Saved-game hooks ------------------------------------------------------------------------

void qxBlade_SaveExtra()
{
    // Order matters as on a join: blade info first, then the character with value 0.
    drevThingRec* local = drevPlayer_pLocalThing;
    if (local) {
        qxBlade_SendBladeInfo(local);
        qxBlade_SendCharacter(local, 0);
    }
    qxBlade_SendPovState(drevPlayer_localNum);
    qxBlade_SendBubbles();
    for (const qxPlayerInfo& info : qxPlayer_aBladeActors)
        if (info.thing)
            qxBlade_SendBladeInfo(info.thing);
    qxBlade_SendTarget();
}

void qxBlade_LoadBegin()
{
    // Old console lines are expired and the level's scripts forgotten before the saved game's
    // records are replayed.
    qxConsole_ExpireLines();
    // The saved game brings its own script states, and no record of a
    // running script cutscene.
    qxCog_ForgetLevel();
    const int state = qxBlade_pTopLevelState();
    // Player records are freed only while a level or its escape menu is up.
    if (state == QXSTATE_LEVEL || state == QXSTATE_ESCAPE_MENU)
        qxBlade_pFreePlayerInfo();
}

void qxBlade_LoadEnd() {}

void qxBlade_SaveHeader()
{
    stdByteWriter w;
    // A 32-byte name and a 4-byte entry index: 36 bytes, QXBLADE_SAVE_HEADER_SIZE.
    w.FixedString(qxRes_state.episode, kName);
    w.S32(qxMainState_state.episode.current);
    // A short write fails the save like a short record does.
    stdFile_t f = drevSaveGame_file;
    if (f && stdPlatform_pHS->fileWrite(f, w.bytes.data(), w.bytes.size()) != w.bytes.size())
        drevNetMsg_saveWriteErrors++;
}

int qxBlade_ApplyLoadHeader(const uint8_t* bytes, int size)
{
    // A short read gives a size below 36 and fails the load before any field is read.
    if (size != QXBLADE_SAVE_HEADER_SIZE) {
        qxMain_LogPrint("The saved game's episode header is cut short\n");
        return 0;
    }
    stdByteReader r(bytes, (size_t)size);
    char name[kName];
    if (!ReadName(r, name) || !drevWorld_IsPlainName(name)) {
        qxMain_LogPrint("The saved game's episode name is not a plain name\n");
        return 0;
    }
    const int32_t entry = r.S32();
    qxEpisodeRec* episode = &qxMainState_state.episode;
    // The episode is reopened when the name differs, without regard to case, or when no entries
    // are loaded.
    if (strcasecmp(name, qxRes_state.episode) != 0 || episode->count <= 0)
        qxBlade_pOpenEpisode(name);
    // The entry is checked against the count after any reopen, so it must lie in the saved game's
    // episode.
    if (entry < 0 || entry >= episode->count) {
        qxMain_LogPrint("The saved game's episode entry %d is not in the episode\n", (int)entry);
        return 0;
    }
    episode->current = entry;
    return 1;
}

int qxBlade_LoadHeader()
{
    stdFile_t f = drevSaveGame_file;
    if (!f)
        return 0;
    uint8_t bytes[QXBLADE_SAVE_HEADER_SIZE];
    // A short read passes its byte count on, and qxBlade_ApplyLoadHeader refuses it.
    const size_t got = stdPlatform_pHS->fileRead(f, bytes, sizeof bytes);
    return qxBlade_ApplyLoadHeader(bytes, (int)got);
}
