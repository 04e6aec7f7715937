// Saved games: requests taken at any time and carried out at the end of the
// engine tick, the file written to a temporary name and renamed over the old
// one only when every byte reached it, and loading by replaying the records
// through the message handlers after the header and the level are in place.
#include "Net/drevSaveGame.h"

#include "Ai/drevAI.h"
#include "Cog/drevCog.h"
#include "Engine/drevAnim.h"
#include "Engine/drevCamera.h"
#include "Engine/drevEvent.h"
#include "Engine/drevMain.h"
#include "Engine/drevSoundMixer.h"
#include "Gameplay/drevConsole.h"
#include "Gameplay/drevInventory.h"
#include "Gameplay/drevPlayer.h"
#include "General/stdByteIO.h"
#include "General/stdPalEffects.h"
#include "General/stdStrTable.h"
#include "General/stdUtil.h"
#include "General/stdWFormat.h"
#include "Net/drevNetCog.h"
#include "Net/drevNetMsg.h"
#include "Net/drevNetThing.h"
#include "Net/drevNetWorld.h"
#include "Platform/platFile.h"
#include "World/drevStrings.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"

#include <cctype>
#include <cstdio>
#include <cstring>

// Set from the file-name part of the path and the header description only after an announced save
// or load succeeds; a failed attempt leaves them as they were.
char drevSaveGame_curName[DREVSAVEGAME_NAME_SIZE];
char16_t drevSaveGame_curDescription[DREVSAVEGAME_DESC_CHARS];
drevSaveHeader drevSaveGame_header;
// Nonzero only while SavePending or drevSaveGame_Load has the file open; both set it back to 0
// before closing, on success and on failure alike.
stdFile_t drevSaveGame_file = 0;

namespace {

constexpr int kPathSize = 128;
// Bytes the game-state words take in the file: four per word, written and read as U32 right after
// the clock.
constexpr int kGameStateBytes = 4 * DREVGAME_NUM_WORDS;

// Record sections of the file, in the order they are written.
enum : uint32_t {
    kSecThings = 0x01,
    kSecAttach = 0x03,
    kSecAI = 0x04,
    kSecLevelCogs = 0x05,
    kSecStaticCogs = 0x06,
    kSecSurfaces = 0x07,
    kSecSectors = 0x08,
    kSecBins = 0x09,
    kSecAnims = 0x0A,
    kSecTimers = 0x0B,
    kSecPalette = 0x0C,
    kSecCamera = 0x0D,
    kSecSounds = 0x0E,
    kSecEngine = 0x0F,
};

// Only one operation waits at a time: a later request replaces the earlier one's kind and path,
// and ProcessPending clears it before acting.
int gPending = DREVSAVEGAME_NONE;
char gPath[kPathSize];
// Read when the pending operation is carried out, so the flag of the last request decides whether
// its result is announced.
int gAnnounce = 0;
// The header is taken at request time, so health, bins and names are those of the moment the save
// was asked for, not of the tick end when the file is written.
drevSaveHeader gPendingHeader;
drevSaveGameHook gSaveExtra, gLoadBegin, gLoadEnd, gSaveHeader;
drevSaveGameHeaderHook gLoadHeader;

void RunHook(drevSaveGameHook hook)
{
    if (hook)
        hook();
}

// Packs section and index into a record tag: section kSecThings with index 10 gives 0xFA000000 +
// 0x10000 + 10 = 0xFA01000A. Only the low 16 bits of the index are kept. The loader refuses any
// tag lower than the one before it, so records must be written in rising section and index order.
uint32_t Tag(uint32_t section, uint32_t index) { return DREVSAVEGAME_TAG_MARK + section * 0x10000u + (index & 0xFFFF); }

// Returns the text after the last backslash, or the whole path when there is none;
// "player\<name>\slot1" gives "slot1".
const char* FilePart(const char* path)
{
    const char* slash = strrchr(path, '\\');
    return slash ? slash + 1 : path;
}

// A null thing counts as alive, so a level with no local player thing can still be saved.
bool IsDead(const drevThingRec* thing) { return thing && (thing->flags & DREVTHING_DEAD); }

// ---------------------------------------------------------------- requests

int MakePath(char* out, int size, const char* fileName)
{
    // A null or empty buffer fails with nothing written; every later failure leaves out as an
    // empty string.
    if (!out || size <= 0)
        return 0;
    out[0] = 0;
    char player[DREVPLAYER_NAME_SIZE];
    const drevPlayerRec* local = &drevPlayer_aPlayers[drevPlayer_localNum];
    stdUtil_WideToChar(player, local->name, sizeof player);
    // The player's name becomes a folder, so it passes the same plain-name check as file names
    // before it goes into a path.
    if (!drevWorld_IsPlainName(player)) {
        STD_WARNING("player name \"%s\" is not a plain folder name: no saved-game folder\n", player);
        return 0;
    }
    const int n = snprintf(out, (size_t)size, "player\\%s\\%s", player, fileName ? fileName : "");
    // A negative result, or one of size or more, means the path was cut short. With size 128, a
    // 128-character path leaves no room for the terminator, so it is refused rather than used
    // truncated.
    if (n < 0 || n >= size) {
        out[0] = 0;
        return 0;
    }
    return 1;
}

bool Exists(const char* path)
{
    // Probes by opening for reading; a file that exists but cannot be opened counts as absent.
    stdFile_t f = stdPlatform_pHS->fileOpen(path, "rb");
    if (!f)
        return false;
    stdPlatform_pHS->fileClose(f);
    return true;
}

void FillHeader(drevSaveHeader& h, const char16_t* description, const char* fileName)
{
    // Zeroing first leaves every unused name, bin and description slot at 0, which also terminates
    // a description shorter than the field.
    memset(&h, 0, sizeof h);
    h.version = DREVSAVEGAME_VERSION;
    const drevWorldRec* world = drevMain_pCurrentWorld;
    snprintf(h.episodeName, sizeof h.episodeName, "%s", world ? world->episodeName : "");
    snprintf(h.levelName, sizeof h.levelName, "%s", world ? world->fileName : "");
    // Without a local thing, health and maxHealth stay 0.
    if (const drevThingRec* thing = drevPlayer_pLocalThing) {
        h.health = thing->actor.health;
        h.maxHealth = thing->actor.maxHealth;
    }
    // Copies only as many bins as both the header and the inventory hold.
    for (int i = 0; i < DREVSAVEGAME_NUM_BINS && i < DREVINVENTORY_NUM_BINS; i++)
        h.aBinAmounts[i] = drevPlayer_aPlayers[drevPlayer_localNum].aBins[i].amount;
    if (description) {
        // At most 255 characters are copied, so the last slot keeps the zero from the memset.
        const size_t n = std::min(stdUtil_WideLength(description), (size_t)DREVSAVEGAME_DESC_CHARS - 1);
        memcpy(h.description, description, n * sizeof(char16_t));
    } else {
        // With no description, the file name is stored in its place.
        stdUtil_CharToWide(h.description, fileName, DREVSAVEGAME_DESC_CHARS);
    }
}

int RequestSave(const char* fileName, int bOverwrite, int bAnnounce, const char16_t* description)
{
    // Saving is refused in multiplayer, with no level open, or when the local player thing is
    // dead; each case returns 0 with nothing queued.
    if (drevGameState[DREVGAME_SESSION] & DREVGAME_MULTIPLAYER)
        return 0;
    if (!drevMain_bLevelOpen || !drevMain_pCurrentWorld || IsDead(drevPlayer_pLocalThing))
        return 0;
    if (!fileName || !drevWorld_IsPlainName(fileName)) {
        STD_WARNING("saved game \"%s\" is not a plain file name\n", fileName ? fileName : "");
        return 0;
    }
    gAnnounce = bAnnounce;
    char folder[kPathSize];
    char path[kPathSize];
    // The folder path is built with an empty file name, giving "player\<name>\", and the folder is
    // made before the existence check. A folder that could not be made shows up later, when
    // SavePending cannot open the temporary file.
    if (!drevSaveGame_MakePath(folder, sizeof folder, "") || !drevSaveGame_MakePath(path, sizeof path, fileName))
        return 0;
    drevSaveGame_MakeFolder(folder);
    // Without bOverwrite, an existing save of that name refuses the request.
    if (!bOverwrite && Exists(path))
        return 0;
    FillHeader(gPendingHeader, description, fileName);
    // Only queued here; SavePending writes the file when ProcessPending runs at the tick end.
    gPending = DREVSAVEGAME_SAVE;
    snprintf(gPath, sizeof gPath, "%s", path);
    return 1;
}

int RequestLoad(const char* fileName, int bRespawn, int bAnnounce)
{
    char path[kPathSize];
    if (!fileName || !drevWorld_IsPlainName(fileName) || !drevSaveGame_MakePath(path, sizeof path, fileName))
        return 0;
    if (!Exists(path))
        return 0;
    gAnnounce = bAnnounce;
    // With no level running there is no tick end to wait for, so the load happens at once and its
    // result is returned.
    if (!drevMain_bLevelOpen)
        return drevSaveGame_Load(path);
    // Otherwise the load is queued like a save; bRespawn picks the kind that respawns the player
    // once loading is done.
    gPending = bRespawn ? DREVSAVEGAME_LOAD_RESPAWN : DREVSAVEGAME_LOAD;
    snprintf(gPath, sizeof gPath, "%s", path);
    return 1;
}

} // namespace

void drevSaveGame_SetHooks(drevSaveGameHook saveExtra, drevSaveGameHook loadBegin, drevSaveGameHook loadEnd,
                           drevSaveGameHook saveHeader, drevSaveGameHeaderHook loadHeader)
{
    // Replaces all five hooks at once. RunHook skips a null entry, and a null load-header hook
    // lets every header through.
    gSaveExtra = saveExtra;
    gLoadBegin = loadBegin;
    gLoadEnd = loadEnd;
    gSaveHeader = saveHeader;
    gLoadHeader = loadHeader;
}

namespace {

// ---------------------------------------------------------------- writing

void HeaderBytes(stdByteWriter& w, const drevSaveHeader& h)
{
    // Field order and widths must match ParseHeader: 4 + 128 + 128 + 4 + 4 + 200*4 + 256*2 = 1580
    // bytes, the DREVSAVEGAME_HEADER_SIZE the loader reads in one piece.
    w.U32(h.version);
    w.FixedString(h.episodeName, sizeof h.episodeName);
    w.FixedString(h.levelName, sizeof h.levelName);
    w.F32(h.health);
    w.F32(h.maxHealth);
    for (float amount : h.aBinAmounts)
        w.F32(amount);
    bool ended = false;
    for (int i = 0; i < DREVSAVEGAME_DESC_CHARS; i++) {
        // Once a zero or the last slot is reached, every later character is written as 0. The
        // stored description therefore always has a terminator, even if the struct's did not.
        ended = ended || h.description[i] == 0 || i == DREVSAVEGAME_DESC_CHARS - 1;
        w.U16(ended ? 0 : (uint16_t)h.description[i]);
    }
}

bool WriteBytes(stdFile_t f, const stdByteWriter& w)
{
    // A short write counts as failure; the remainder is not retried.
    return stdPlatform_pHS->fileWrite(f, w.bytes.data(), w.bytes.size()) == w.bytes.size();
}

} // namespace

int drevSaveGame_WriteState(uint32_t outputs)
{
    // Writes nothing and returns 0 unless a requested output is enabled in the message mask;
    // SavePending enables only the saved-game output before calling this.
    if (!(outputs & drevNetMsg_outputMask))
        return 0;
    drevWorldRec* world = drevMain_pCurrentWorld;
    if (!world)
        return 0;
    // Thing i takes tag indexes 2i and 2i+1, so its puppet state follows its full record and comes
    // before the next thing's. Thing 3 is 0xFA010006 and its puppet state 0xFA010007.
    for (int i = 0; i <= world->lastThing && i < world->numThings; i++) {
        drevThingRec* t = &world->aThings[i];
        if (!drevThing_IsSyncable(t))
            continue;
        drevNetMsg_saveTag = Tag(kSecThings, 2u * (uint32_t)i);
        drevNetThing_SendFullThing(t, 0, outputs);
        if (t->puppetState) {
            drevNetMsg_saveTag = Tag(kSecThings, 2u * (uint32_t)i + 1);
            drevNetWorld_SendPuppetState(t, 0, outputs);
        }
    }
    // Attach records form a later section, so on loading every thing has been replayed before any
    // attachment is.
    for (int i = 0; i <= world->lastThing && i < world->numThings; i++) {
        drevThingRec* t = &world->aThings[i];
        if (!drevThing_IsSyncable(t) || !t->attach.flags)
            continue;
        if (t->moveType == DREVTHING_MOVE_PHYSICS && !(t->attach.flags & 0x18))
            continue;
        drevNetMsg_saveTag = Tag(kSecAttach, (uint32_t)i);
        drevNetThing_SendAttach(t, 0, outputs, 1);
    }
    // Actor slots without a thing are passed over; the slot number is the tag index.
    for (int i = 0; i <= drevAI_highestActor && i < DREVAI_MAX_ACTORS; i++) {
        if (!drevAI_aActors[i].thing)
            continue;
        drevNetMsg_saveTag = Tag(kSecAI, (uint32_t)i);
        drevNetWorld_SendAIState(&drevAI_aActors[i], 0, outputs);
    }
    // Level cogs and static-world cogs go in two sections so their indexes cannot collide. A
    // missing static world or cog array writes nothing for that world.
    const drevWorldRec* cogWorlds[2] = {world, drevMain_pStaticWorld};
    const uint32_t cogSections[2] = {kSecLevelCogs, kSecStaticCogs};
    for (int k = 0; k < 2; k++) {
        const drevWorldRec* w = cogWorlds[k];
        for (int i = 0; w && w->aCogs && i < w->numCogs; i++) {
            drevNetMsg_saveTag = Tag(cogSections[k], (uint32_t)i);
            drevNetCog_SendCogState(&w->aCogs[i], 0, outputs);
        }
    }
    for (int i = 0; i < world->numSurfaces; i++) {
        drevNetMsg_saveTag = Tag(kSecSurfaces, (uint32_t)i);
        drevNetWorld_SendSurface(&world->aSurfaces[i], 0, outputs);
    }
    for (int i = 0; i < world->numSectors; i++) {
        drevNetMsg_saveTag = Tag(kSecSectors, (uint32_t)i);
        drevNetWorld_SendSector(&world->aSectors[i], 0, outputs);
    }
    // Bins are written only when there is a local player thing, and only for bins whose definition
    // is marked defined.
    if (drevThingRec* player = drevPlayer_pLocalThing) {
        for (int bin = 0; bin < DREVINVENTORY_NUM_BINS; bin++) {
            if (!(drevInventory_aBinDefs[bin].flags & DREVBIN_DEFINED))
                continue;
            drevNetMsg_saveTag = Tag(kSecBins, (uint32_t)bin);
            drevNetWorld_SendBin(player, bin, 0, outputs);
        }
    }
    // From here on a section's records share a single tag. The loader accepts equal tags in a row;
    // only a decrease fails.
    drevNetMsg_saveTag = Tag(kSecAnims, 0);
    drevAnim_SendAll(outputs);
    uint32_t position = 0;
    // Timers are numbered by list position, so replaying them in tag order keeps the list order.
    for (drevTimerRec* t = drevEvent_pTimerList; t; t = t->next) {
        drevNetMsg_saveTag = Tag(kSecTimers, position++);
        drevNetWorld_SendTimer(t, 0, outputs);
    }
    drevNetMsg_saveTag = Tag(kSecPalette, 0);
    drevNetWorld_SendPalEffects(0, outputs);
    drevNetMsg_saveTag = Tag(kSecCamera, 0);
    drevNetWorld_SendCameraState(0, outputs);
    drevNetMsg_saveTag = Tag(kSecSounds, 0);
    drevSoundMixer_SendAllChannels(outputs);
    drevNetMsg_saveTag = Tag(kSecEngine, 0);
    drevNetWorld_SendMusicState(0, outputs);
    return 1;
}

namespace {

bool WriteFile(stdFile_t f)
{
    // The file holds the header bytes, then whatever the save-header hook writes, a 32-byte
    // level-name field, the clock and the game-state words, then the tagged records and anything
    // the save-extra hook adds. LoadBody reads the parts before the records in this same order.
    stdByteWriter head;
    HeaderBytes(head, gPendingHeader);
    if (!WriteBytes(f, head))
        return false;
    // Runs after the header and before the level block, so its bytes sit where the load-header
    // hook reads them.
    RunHook(gSaveHeader);
    stdByteWriter block;
    block.FixedString(drevMain_pCurrentWorld->fileName, DREVSAVEGAME_LEVEL_FIELD);
    block.U32(drevClock.totalMs);
    for (uint32_t word : drevGameState)
        block.U32(word);
    if (!WriteBytes(f, block))
        return false;
    // Its result is not checked here; SavePending instead requires drevNetMsg_saveWriteErrors,
    // reset before writing, to still be 0 afterwards.
    drevSaveGame_WriteState(DREVNETMSG_OUT_SAVEGAME);
    RunHook(gSaveExtra);
    return true;
}

// Every write and the close are checked; only a complete file, flushed to
// the disk, replaces the old one, so a full disk never costs the player the
// save they had, and a failed save leaves no temporary file behind.
bool SavePending()
{
    // Checked again at the tick end, since the player may have died or the level may have closed
    // since the request.
    if (!drevMain_pCurrentWorld || IsDead(drevPlayer_pLocalThing)) {
        STD_WARNING("saved game %s not written: no level or the player is dead\n", gPath);
        return false;
    }
    char tmp[kPathSize + 4];
    // The temporary name is the final path plus ".tmp". The extra 4 bytes of tmp make room for the
    // suffix: a 127-character path plus 4 plus the terminator is 132.
    snprintf(tmp, sizeof tmp, "%s.tmp", gPath);
    stdFile_t f = stdPlatform_pHS->fileOpen(tmp, "wb");
    if (!f) {
        STD_WARNING("saved game %s not written: cannot open %s for writing\n", gPath, tmp);
        return false;
    }
    // The output mask is narrowed to the saved-game output and restored afterwards on every path.
    // Records built during the save go only to the file, and session output resumes with its old
    // mask.
    const uint32_t savedMask = drevNetMsg_outputMask;
    drevNetMsg_outputMask = DREVNETMSG_OUT_SAVEGAME;
    drevNetMsg_saveFile = f;
    drevSaveGame_file = f;
    drevNetMsg_saveWriteErrors = 0;
    // WriteFile stops at the first failed header or block write; a failure inside the records
    // shows only in the error count.
    const bool written = WriteFile(f) && drevNetMsg_saveWriteErrors == 0;
    drevNetMsg_saveFile = 0;
    drevSaveGame_file = 0;
    drevNetMsg_outputMask = savedMask;
    // A failing close also refuses the commit, even when every write succeeded.
    const bool closed = stdPlatform_pHS->fileClose(f) == 0;
    // Called even when writing failed, with the flag false, so the commit step removes the
    // temporary file instead of renaming it.
    if (!drevSaveGame_CommitFile(tmp, gPath, written && closed)) {
        STD_WARNING("saved game %s not written: %s\n", gPath,
                    !written ? "a write failed" : !closed ? "closing failed" : "flushing or renaming failed");
        return false;
    }
    // Only success updates the stored header and last name; a failed save leaves the previous
    // ones.
    drevSaveGame_header = gPendingHeader;
    snprintf(drevSaveGame_lastName, sizeof drevSaveGame_lastName, "%s", FilePart(gPath));
    if (gAnnounce) {
        snprintf(drevSaveGame_curName, sizeof drevSaveGame_curName, "%s", drevSaveGame_lastName);
        memcpy(drevSaveGame_curDescription, gPendingHeader.description, sizeof drevSaveGame_curDescription);
        drevConsole_PrintWide(drevStrings_Get("GAME_SAVED"));
    }
    return true;
}

// ---------------------------------------------------------------- loading

bool ReadExact(stdFile_t f, void* out, size_t n) { return stdPlatform_pHS->fileRead(f, out, n) == n; }

// A text field must hold its terminator.
bool Terminated(const uint8_t* field, size_t n) { return memchr(field, 0, n) != nullptr; }

bool ParseHeader(const uint8_t* bytes, drevSaveHeader& h)
{
    // Fails on a version other than DREVSAVEGAME_VERSION, an episode or level name with no zero in
    // its 128 bytes, or a description with no zero in its 256 characters. Offsets 4 and 132 are
    // where the two name fields start after the version word.
    stdByteReader r(bytes, DREVSAVEGAME_HEADER_SIZE);
    h.version = r.U32();
    if (h.version != DREVSAVEGAME_VERSION) {
        STD_WARNING("saved game version %u, not %u\n", h.version, DREVSAVEGAME_VERSION);
        return false;
    }
    if (!Terminated(bytes + 4, 128) || !Terminated(bytes + 132, 128)) {
        STD_WARNING("saved game header names are not terminated\n");
        return false;
    }
    r.FixedString(h.episodeName, 128, sizeof h.episodeName);
    r.FixedString(h.levelName, 128, sizeof h.levelName);
    h.health = r.F32();
    h.maxHealth = r.F32();
    for (float& amount : h.aBinAmounts)
        amount = r.F32();
    bool ended = false;
    // Every character is read even after a zero, so the reader reaches the end of the header;
    // ended only records whether a zero appeared.
    for (char16_t& c : h.description) {
        c = (char16_t)r.U16();
        ended = ended || c == 0;
    }
    if (!ended) {
        STD_WARNING("saved game description is not terminated\n");
        return false;
    }
    return r.Ok();
}

bool OpenSavedLevel(const char* levelName)
{
    drevWorldRec* world = drevMain_pCurrentWorld;
    // When the saved level is the one already open, its dynamic state is reset in place instead of
    // closing and reopening it; the name compare ignores case.
    if (drevMain_bLevelOpen && world && strcasecmp(world->fileName, levelName) == 0) {
        drevWorld_ResetDynamicState(world);
        return true;
    }
    if (drevMain_bLevelOpen)
        drevSaveGame_CloseLevel();
    return drevSaveGame_OpenLevel(levelName) != 0;
}

void ResetTransientState()
{
    // Stops the running level's sounds, animations, events and palette effects before any record
    // is replayed, so none of them remain alongside the restored ones.
    drevSoundMixer_StopAll();
    drevAnim_Reset();
    drevEvent_Reset();
    stdPalEffects_FlushAllEffects();
    stdPalEffects_ResetState(&stdPalEffects_state);
}

enum class RecordRead { End, Ok, Fail };

RecordRead ReadRecord(stdFile_t f, uint32_t* lastTag, drevNetMsgRec* msg)
{
    // 12 bytes: tag U32, id U16, sequence U16 and payload length U32.
    uint8_t head[12];
    const size_t got = stdPlatform_pHS->fileRead(f, head, 4);
    // Zero bytes at a record boundary is the normal end of the file; from 1 to 11 bytes is a
    // cut-off header.
    if (got == 0)
        return RecordRead::End;
    if (got != 4 || !ReadExact(f, head + 4, 8)) {
        STD_WARNING("saved game ends inside a record header\n");
        return RecordRead::Fail;
    }
    stdByteReader r(head, sizeof head);
    const uint32_t tag = r.U32();
    const uint16_t id = r.U16();
    const uint16_t sequence = r.U16();
    const uint32_t length = r.U32();
    // A tag must carry the 0xFA mark in its top byte and must never decrease. Equal tags are
    // allowed, since a section can write several records under one tag.
    if ((tag & 0xFF000000u) != DREVSAVEGAME_TAG_MARK || tag < *lastTag) {
        STD_WARNING("saved game record tag %08x after %08x\n", tag, *lastTag);
        return RecordRead::Fail;
    }
    // A record of an id no handler has is read and passed over by the dispatch.
    if (length > (uint32_t)DREVNETMSG_MAX_PAYLOAD) {
        STD_WARNING("saved game record %u of %u bytes refused\n", id, length);
        return RecordRead::Fail;
    }
    if (!ReadExact(f, msg->payload, length)) {
        STD_WARNING("saved game ends inside record %u\n", id);
        return RecordRead::Fail;
    }
    *lastTag = tag;
    // lastTag moves on only for a record read whole.
    msg->id = id;
    msg->sequence = sequence;
    msg->length = length;
    // Replayed records carry sender 0 and the restored clock as their time.
    msg->sender = 0;
    msg->time = drevClock.totalMs;
    return RecordRead::Ok;
}

bool LoadRecords(stdFile_t f)
{
    // Static, so the payload buffer is not on the stack; it is reused for every record.
    static drevNetMsgRec msg;
    uint32_t lastTag = 0;
    for (;;) {
        switch (ReadRecord(f, &lastTag, &msg)) {
        case RecordRead::End:
            return true;
        case RecordRead::Fail:
            return false;
        case RecordRead::Ok:
            // A false dispatch ends the load, with the records before it already applied.
            if (!drevNetMsg_Dispatch(&msg)) {
                STD_WARNING("saved game record %u (tag %08x) could not be applied\n", msg.id, lastTag);
                return false;
            }
        }
    }
}

bool LoadBody(stdFile_t f, drevSaveHeader& header, uint32_t* clockMs)
{
    // Follows WriteFile's order: header, load-header hook, level field. The level is then opened
    // and reset before the clock, state words and records are read, since the records rebuild
    // things inside the opened level.
    uint8_t bytes[DREVSAVEGAME_HEADER_SIZE];
    if (!ReadExact(f, bytes, sizeof bytes)) {
        STD_WARNING("saved game header is cut short\n");
        return false;
    }
    if (!ParseHeader(bytes, header))
        return false;
    if (gLoadHeader && !gLoadHeader()) {
        STD_WARNING("saved game header refused by the game layer\n");
        return false;
    }
    uint8_t field[DREVSAVEGAME_LEVEL_FIELD];
    if (!ReadExact(f, field, sizeof field)) {
        STD_WARNING("saved game level name is cut short\n");
        return false;
    }
    char level[DREVSAVEGAME_LEVEL_FIELD];
    if (!Terminated(field, sizeof field)) {
        STD_WARNING("saved game level name is not terminated\n");
        return false;
    }
    memcpy(level, field, sizeof level);
    // Lowercased before the plain-name check and opening, so a stored "Level01.map" opens as
    // "level01.map".
    for (char& c : level)
        c = (char)tolower((unsigned char)c);
    if (!drevWorld_IsPlainName(level)) {
        STD_WARNING("saved game level \"%s\" is not a plain level file name\n", level);
        return false;
    }
    if (!OpenSavedLevel(level)) {
        STD_WARNING("saved game level %s does not open\n", level);
        return false;
    }
    // Runs after the level is open, with the load-begin hook after it, so neither acts on the
    // world being replaced.
    ResetTransientState();
    RunHook(gLoadBegin);
    uint8_t block[4 + kGameStateBytes];
    if (!ReadExact(f, block, 4)) {
        STD_WARNING("saved game clock is missing\n");
        return false;
    }
    if (!ReadExact(f, block + 4, kGameStateBytes)) {
        STD_WARNING("saved game state block is cut short\n");
        return false;
    }
    stdByteReader r(block, sizeof block);
    *clockMs = r.U32();
    // The clock is set before the records, so ReadRecord stamps each replayed message with the
    // saved time.
    drevMain_SetGameTime(*clockMs);
    for (uint32_t& word : drevGameState)
        word = r.U32();
    // All things are removed so the thing records recreate them. If loading fails after this
    // point, the level is left partly rebuilt and drevSaveGame_Load closes it.
    drevThing_RemoveAll(drevMain_pCurrentWorld);
    return LoadRecords(f);
}

} // namespace

int drevSaveGame_Load(const char* path)
{
    // A null path fails the same way as a file that does not open.
    stdFile_t f = path ? stdPlatform_pHS->fileOpen(path, "rb") : 0;
    if (!f) {
        STD_WARNING("saved game %s does not open\n", path ? path : "");
        return 0;
    }
    drevSaveGame_file = f;
    // Only the read handle is set; the message layer's save-file handle stays 0 throughout the
    // load.
    drevNetMsg_saveFile = 0;
    drevSaveHeader header;
    uint32_t clockMs = 0;
    const bool ok = LoadBody(f, header, &clockMs);
    if (!ok) {
        // On failure the free list is rebuilt and the level closed, so no half-loaded level keeps
        // running.
        STD_WARNING("saved game %s refused", path);
        drevSaveGame_file = 0;
        stdPlatform_pHS->fileClose(f);
        drevThing_RebuildFreeList();
        drevSaveGame_CloseLevel();
        return 0;
    }
    // After the records, the free list is rebuilt and the local player is set up before the
    // load-end hook runs.
    drevThing_RebuildFreeList();
    drevPlayer_MakeLocal(0);
    RunHook(gLoadEnd);
    drevSaveGame_file = 0;
    stdPlatform_pHS->fileClose(f);
    drevSaveGame_header = header;
    snprintf(drevSaveGame_lastName, sizeof drevSaveGame_lastName, "%s", FilePart(path));
    if (gAnnounce) {
        snprintf(drevSaveGame_curName, sizeof drevSaveGame_curName, "%s", drevSaveGame_lastName);
        memcpy(drevSaveGame_curDescription, header.description, sizeof drevSaveGame_curDescription);
    }
    // Set again after the hook and the player setup, so the saved clock is what the game resumes
    // with.
    drevMain_SetGameTime(clockMs);
    if (drevCamera_pCurrent)
        drevCamera_SetCurrent(drevCamera_pCurrent);
    return 1;
}

namespace {

int ProcessPending()
{
    const int op = gPending;
    // Cleared before acting, so a failed save or load is not retried on the next tick, and a
    // request made while it runs stays pending.
    gPending = DREVSAVEGAME_NONE;
    if (op == DREVSAVEGAME_SAVE)
        return SavePending() ? 1 : 0;
    // NONE and any unknown value mean there is nothing to do, and return 1.
    if (op != DREVSAVEGAME_LOAD && op != DREVSAVEGAME_LOAD_RESPAWN)
        return 1;
    if (!drevSaveGame_Load(gPath)) {
        // drevSaveGame_Load has already closed the level on failure; drevMain_EndLevel is called
        // as well.
        drevMain_EndLevel();
        return 0;
    }
    if (op == DREVSAVEGAME_LOAD_RESPAWN && drevPlayer_pLocalThing)
        drevPlayer_Respawn(drevPlayer_pLocalThing);
    return 1;
}

int CommitFile(const char* temp, const char* path, int bWritten)
{
    // A false bWritten asks for the temporary file to be removed rather than committed.
    return platFile_CommitAtomic(temp, path, bWritten != 0) ? 1 : 0;
}
int MakeFolder(const char* path) { return platFile_MakeDirs(path) ? 1 : 0; }
void CloseLevel()
{
    // Does nothing with no level open, so the failure path of drevSaveGame_Load can call it
    // without checking.
    if (drevMain_bLevelOpen)
        drevMain_CloseLevel();
}

} // namespace

// Designated initializers must follow the member order of drevSaveGameCalls.
constexpr drevSaveGameCalls drevSaveGame_defaultCalls = {
    .processPending = ProcessPending,
    .requestSave = RequestSave,
    .requestLoad = RequestLoad,
    .makePath = MakePath,
    .commitFile = CommitFile,
    .makeFolder = MakeFolder,
    .openLevel = drevMain_OpenLevelFromSave,
    .closeLevel = CloseLevel,
};
// Starts as a copy of the defaults; tests overwrite single entries, then copy
// drevSaveGame_defaultCalls back.
drevSaveGameCalls drevSaveGame_calls = drevSaveGame_defaultCalls;

int drevSaveGame_ProcessPending() { return drevSaveGame_calls.processPending(); }
int drevSaveGame_RequestSave(const char* fileName, int bOverwrite, int bAnnounce, const char16_t* description)
{
    return drevSaveGame_calls.requestSave(fileName, bOverwrite, bAnnounce, description);
}
int drevSaveGame_RequestLoad(const char* fileName, int bRespawn, int bAnnounce)
{
    return drevSaveGame_calls.requestLoad(fileName, bRespawn, bAnnounce);
}
int drevSaveGame_MakePath(char* out, int size, const char* fileName)
{
    return drevSaveGame_calls.makePath(out, size, fileName);
}
int drevSaveGame_CommitFile(const char* temp, const char* path, int bWritten)
{
    return drevSaveGame_calls.commitFile(temp, path, bWritten);
}
int drevSaveGame_MakeFolder(const char* path) { return drevSaveGame_calls.makeFolder(path); }
int drevSaveGame_OpenLevel(const char* fileName) { return drevSaveGame_calls.openLevel(fileName); }
void drevSaveGame_CloseLevel() { drevSaveGame_calls.closeLevel(); }

int drevSaveGame_PendingOp() { return gPending; }
const char* drevSaveGame_PendingPath() { return gPath; }

const char16_t* drevSaveGame_NotSavedText(const char* name)
{
    // Without the engine's texts the player is still told which file it was.
    const char16_t* format = stdStrTable_Find(&drevStrings_table, "GAME_NOTSAVED");
    if (!format)
        format = u"The game was not saved: %s could not be written.";
    // Static, so each call overwrites the text the previous call returned; it holds
    // DREVSAVEGAME_DESC_CHARS characters.
    static char16_t text[DREVSAVEGAME_DESC_CHARS];
    // A null name is formatted as an empty string.
    stdWFormat_Format(text, DREVSAVEGAME_DESC_CHARS, format, {stdWFormatArg(name ? name : "")});
    return text;
}
