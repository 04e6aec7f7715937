// Puppet classes, the keyframes of a world and playing keyframes on a puppet
// mixer (see drevPuppet.h).
#include "Engine/drevPuppet.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "Engine/drevState.h"
#include "General/stdCore.h"
#include "General/stdHashTable.h"
#include "General/stdScan.h"
#include "General/stdTextFile.h"
#include "Render/rendKeyframe.h"
#include "Render/rendPuppet.h"
#include "World/drevWorld.h"

// Entry 0 is never put in the lookup table, so no name maps to it.
const char* const drevPuppet_aSubmodeNames[DREVPUPPET_NUM_SUBMODES] = {
    "--RESERVED--", "stand",     "walk",      "run",           "walkback",     "strafeleft", "straferight",
    "death",        "fire",      "fire3",     "fire4",         "death2",       "hit",        "hit2",
    "rising",       "toss",      "place",     "drop",          "fire2",        "fall",       "land",
    "crouchforward", "crouchback", "activate", "magic",        "choke",        "leap",       "jump",
    "reserved",     "block",     "block2",    "turnleft",      "turnright",    "fidget",     "fidget2",
    "magic2",       "magic3",    "victory",   "windup",        "holster",      "drawfists",  "drawgun",
    "drawblade",    "charge",    "buttpunch",
};

namespace {

// Name tables. Classes and keyframes point into world arrays and are removed again by the Free
// functions; submodes map to index + 1.
stdHashTableRec* drevPuppet_pClassTable = nullptr;
stdHashTableRec* drevPuppet_pKeyframeTable = nullptr;
stdHashTableRec* drevPuppet_pSubmodeTable = nullptr;

// What a section may declare before anything is allocated.
constexpr int32_t kMaxClasses = 1024;
// Highest count a keyframes count line may give.
constexpr int32_t kMaxKeyframes = 0x7fff;
// Fade-in time of tracks not started at full weight.
constexpr float kFadeSecs = 0.1f;

// The submode table maps names to index + 1 so that a found entry is never
// a null pointer.
void drevPuppet_FillSubmodeTable()
{
    // Starts at 1 and stores index + 1... as the value i itself, so a failed lookup, which gives
    // 0, is told apart from every real submode.
    for (intptr_t i = 1; i < DREVPUPPET_NUM_SUBMODES; i++)
        stdHashTable_Insert(drevPuppet_pSubmodeTable, drevPuppet_aSubmodeNames[i], (void*)i);
}

int drevPuppet_IndexOf(const drevWorldRec* world, const void* record, const void* base, size_t size)
{
    // Index from the record's place in the array; records of a static world get
    // DREVWORLD_STATIC_INDEX, which GetKeyframeByIndex uses to pick the world.
    int index = (int)(((const char*)record - (const char*)base) / (ptrdiff_t)size);
    if (world->flags & DREVWORLD_STATIC)
        index |= DREVWORLD_STATIC_INDEX;
    return index;
}

// True only when one integer was scanned.
bool drevPuppet_ParseInt(const char* text, int* out) { return text && stdScan_Format(text, "%d", out) == 1; }

// A "mode=n [basedon=m]" line. Rows outside the class's six are refused
// with a log line: the rest of the file then fills the row it was on.
void drevPuppet_ModeLine(drevPuppetClass* c, int* mode)
{
    const stdTextFileArgs& a = stdTextFile_args;
    int n = 0;
    if (!drevPuppet_ParseInt(a.tokens[0].value, &n))
        return;
    if (n < 0 || n >= DREVPUPPET_NUM_ROWS) {
        STD_WARNING("Puppet '%s': mode %d is not a mode 0 to 5; line %d ignored.\n", c->name, n,
                    (int)stdTextFile_reader.lineNumber);
        return;
    }
    *mode = n;
    int m = 0;
    if (a.numTokens < 2 || strcmp(a.tokens[1].key, "basedon") != 0 || !drevPuppet_ParseInt(a.tokens[1].value, &m))
        return;
    if (m < 0 || m >= DREVPUPPET_NUM_ROWS) {
        STD_WARNING("Puppet '%s': basedon %d is not a mode 0 to 5; ignored.\n", c->name, m);
        return;
    }
    // basedon copies the whole row m into row n, so it must come after row m's lines; lines that
    // follow then override single entries.
    memcpy(c->modes[n], c->modes[m], sizeof c->modes[n]);
}

void drevPuppet_JointLines(drevPuppetClass* c)
{
    while (stdTextFile_ReadArgs()) {
        const stdTextFileArgs& a = stdTextFile_args;
        if (strcmp(a.tokens[0].key, "end") == 0)
            return;
        int joint = 0, node = 0;
        // A token without a value part (value equal to key) is refused, as is a joint outside
        // 0..DREVPUPPET_NUM_JOINTS-1.
        if (a.tokens[0].value == a.tokens[0].key || !drevPuppet_ParseInt(a.tokens[0].key, &joint) ||
            !drevPuppet_ParseInt(a.tokens[0].value, &node) || joint < 0 || joint >= DREVPUPPET_NUM_JOINTS) {
            STD_WARNING("Puppet '%s', line %d: no joint %d..%d=node; skipped.\n", c->name,
                        (int)stdTextFile_reader.lineNumber, 0, DREVPUPPET_NUM_JOINTS - 1);
            continue;
        }
        // Joints not named keep the -1 ReadClass set.
        c->joints[joint] = node;
    }
}

void drevPuppet_SubmodeLine(drevPuppetClass* c, int mode, int submode)
{
    const stdTextFileArgs& a = stdTextFile_args;
    drevPuppetSubmode& e = c->modes[mode][submode];
    char name[DREVPUPPET_NAME_SIZE];
    snprintf(name, sizeof name, "%s", a.tokens[1].key);
    // Further lines of this file would overwrite the tokens while the
    // keyframe reads: take them first.
    unsigned int flags = 0;
    int low = 0, high = 0;
    if (a.numTokens > 2)
        stdScan_Format(a.tokens[2].key, "%x", &flags);
    if (a.numTokens > 3)
        drevPuppet_ParseInt(a.tokens[3].key, &low);
    // The high priority defaults to the low one: "stand k.key 0 3" gives 3 and 3.
    high = low;
    if (a.numTokens > 4)
        drevPuppet_ParseInt(a.tokens[4].key, &high);
    // "none" leaves the entry empty; any other name is found or loaded as a keyframe.
    e.keyframe = strcmp(name, "none") == 0 ? nullptr : drevPuppet_LoadKeyframe(name);
    e.flags = flags;
    e.lowPriority = low;
    e.highPriority = high;
}

// The next free class slot of the world being loaded takes the file: counted
// and listed only when it reads.
drevPuppetClass* drevPuppet_LoadInto(drevWorldRec* world, const char* name)
{
    // Classes can be loaded only while a world with a class array is being built.
    if (!world || !world->aPuppets)
        return nullptr;
    if (!drevWorld_AcceptName("Puppet", name) ||
        !drevWorld_RoomFor("puppet", name, world->numPuppets, world->sizePuppets))
        return nullptr;
    drevPuppetClass* c = &world->aPuppets[world->numPuppets];
    memset(c, 0, sizeof *c);
    snprintf(c->name, sizeof c->name, "%s", name);
    char path[DREVWORLD_PATH_SIZE];
    snprintf(path, sizeof path, "misc\\pup\\%s", c->name);
    // A failed read leaves the count unchanged, so the next class reuses the slot.
    if (!drevPuppet_ReadClass(c, path))
        return nullptr;
    world->numPuppets++;
    stdHashTable_Insert(drevPuppet_pClassTable, c->name, c);
    return c;
}

} // namespace

int drevPuppet_ParseAnimClassSection(drevWorldRec* world, int)
{
    int32_t n = 0;
    if (!drevWorld_ReadWorldCountLine("puppets", kMaxClasses, &n))
        return 0;
    // A count of 0 succeeds without allocating.
    if (n == 0)
        return 1;
    // Templates already point into the first section's classes.
    if (world->aPuppets) {
        STD_ERROR("A second animclass section, line %d.\n", drevWorld_LineNumber());
        return 0;
    }
    if (!drevPuppet_AllocClasses(world, n))
        return 0;
    while (drevWorld_NextEntryLine()) {
        if (stdTextFile_args.numTokens < 2)
            continue;
        char name[DREVPUPPET_NAME_SIZE];
        snprintf(name, sizeof name, "%s", stdTextFile_args.tokens[1].key);
        // Names already known are skipped; a class that fails to load does not fail the section.
        if (stdHashTable_Find(drevPuppet_pClassTable, name))
            continue;
        drevPuppet_LoadInto(world, name);
    }
    return 1;
}

int drevPuppet_ParseKeyframesSection(drevWorldRec* world, int)
{
    int32_t n = 0;
    if (!drevWorld_ReadWorldCountLine("keyframes", kMaxKeyframes, &n))
        return 0;
    if (n == 0)
        return 1;
    // Classes and templates already point into the first section's keyframes.
    if (world->aKeyframes) {
        STD_ERROR("A second keyframes section, line %d.\n", drevWorld_LineNumber());
        return 0;
    }
    if (!drevPuppet_AllocKeyframes(world, n)) {
        STD_ERROR("Memory error while reading keyframes, line %d.\n", drevWorld_LineNumber());
        return 0;
    }
    float progress = 80.0f;
    while (drevWorld_NextEntryLine()) {
        // Unlike classes, any keyframe that fails aborts the section.
        if (stdTextFile_args.numTokens < 2 || !drevPuppet_LoadKeyframe(stdTextFile_args.tokens[1].key)) {
            STD_ERROR("Parse error while reading keyframes, line %d.\n", drevWorld_LineNumber());
            return 0;
        }
        // Progress climbs from 80 toward 95 by 15/n per entry: 0.5 each for 30 keyframes.
        progress += 15.0f / (float)n;
        if (progress > 95.0f)
            progress = 95.0f;
        drevWorld_ReportProgress(progress);
    }
    return 1;
}

void drevPuppet_FreeKeyframes(drevWorldRec* world)
{
    for (int i = 0; i < world->numKeyframes; i++) {
        rendKeyframe* key = &world->aKeyframes[i];
        // The entry is removed only when it points at this very record, so an entry for the same
        // name held by another world stays.
        if (drevPuppet_pKeyframeTable && stdHashTable_Find(drevPuppet_pKeyframeTable, key->name) == key)
            stdHashTable_Remove(drevPuppet_pKeyframeTable, key->name);
        // The array itself is kept; only the contents and the count are dropped.
        rendKeyframe_FreeContents(key);
    }
    world->numKeyframes = 0;
}

void drevPuppet_FreeClasses(drevWorldRec* world)
{
    // The class array is kept; table entries are removed the same way as for keyframes.
    for (int i = 0; i < world->numPuppets; i++) {
        drevPuppetClass* c = &world->aPuppets[i];
        if (drevPuppet_pClassTable && stdHashTable_Find(drevPuppet_pClassTable, c->name) == c)
            stdHashTable_Remove(drevPuppet_pClassTable, c->name);
    }
    world->numPuppets = 0;
}

int drevPuppet_Startup()
{
    drevPuppet_pClassTable = stdHashTable_New(64);
    drevPuppet_pKeyframeTable = stdHashTable_New(256);
    drevPuppet_pSubmodeTable = stdHashTable_New(90);
    // On any failed table, Shutdown frees those that were made.
    if (!drevPuppet_pClassTable || !drevPuppet_pKeyframeTable || !drevPuppet_pSubmodeTable) {
        STD_ERROR("Could not allocate memory of puppets.\n");
        drevPuppet_Shutdown();
        return 0;
    }
    drevPuppet_FillSubmodeTable();
    return 1;
}

void drevPuppet_Shutdown()
{
    // Nulls each pointer, so Shutdown can run again or after a partial Startup.
    for (stdHashTableRec** t : {&drevPuppet_pClassTable, &drevPuppet_pKeyframeTable, &drevPuppet_pSubmodeTable}) {
        if (*t)
            stdHashTable_Free(*t);
        *t = nullptr;
    }
}

int drevPuppet_FindSubmode(const char* name)
{
    if (!drevPuppet_pSubmodeTable || !name)
        return 0;
    // 0 means unknown, since stored values start at 1.
    return (int)(intptr_t)stdHashTable_Find(drevPuppet_pSubmodeTable, name);
}

drevPuppetClass* drevPuppet_DoLoadClass(const char* fileName)
{
    if (!drevPuppet_pClassTable || !fileName)
        return nullptr;
    // A known class is returned from the table; otherwise it loads into the world being built.
    if (drevPuppetClass* known = (drevPuppetClass*)stdHashTable_Find(drevPuppet_pClassTable, fileName))
        return known;
    return drevPuppet_LoadInto(drevWorld_pLoading, fileName);
}


int drevPuppet_ReadClass(drevPuppetClass* c, const char* path)
{
    if (!stdTextFile_Open(path))
        return 0;
    // Unnamed joints stay -1.
    for (int32_t& joint : c->joints)
        joint = -1;
    // Submode lines before any mode line go to row 0.
    int mode = 0;
    while (stdTextFile_ReadArgs()) {
        const stdTextFileArgs& a = stdTextFile_args;
        // Only "mode" with a value is a mode line; other lines with two tokens whose first names a
        // known submode fill that submode of the current row, and all else is ignored.
        if (strcmp(a.tokens[0].key, "mode") == 0 && a.tokens[0].value != a.tokens[0].key) {
            drevPuppet_ModeLine(c, &mode);
        } else if (strcmp(a.tokens[0].key, "joints") == 0) {
            drevPuppet_JointLines(c);
        } else if (a.numTokens >= 2) {
            const int submode = drevPuppet_FindSubmode(a.tokens[0].key);
            if (submode > 0)
                drevPuppet_SubmodeLine(c, mode, submode);
        }
    }
    stdTextFile_Close();
    // Succeeds whenever the file opens, whatever its lines held.
    return 1;
}

int drevPuppet_AllocClasses(drevWorldRec* world, int count)
{
    world->aPuppets = (drevPuppetClass*)drevWorld_AllocArray(count, sizeof(drevPuppetClass));
    if (!world->aPuppets)
        return 0;
    // The array starts empty; sizePuppets bounds what drevWorld_RoomFor accepts.
    world->sizePuppets = count;
    world->numPuppets = 0;
    return 1;
}

int drevPuppet_AllocKeyframes(drevWorldRec* world, int count)
{
    world->aKeyframes = (rendKeyframe*)drevWorld_AllocArray(count, sizeof(rendKeyframe));
    if (!world->aKeyframes)
        return 0;
    world->sizeKeyframes = count;
    world->numKeyframes = 0;
    return 1;
}

rendKeyframe* drevPuppet_LoadKeyframe(const char* fileName)
{
    if (!drevPuppet_pKeyframeTable || !fileName)
        return nullptr;
    // A loaded keyframe is shared by name.
    if (rendKeyframe* known = (rendKeyframe*)stdHashTable_Find(drevPuppet_pKeyframeTable, fileName))
        return known;
    drevWorldRec* world = drevWorld_pLoading;
    if (!world || !world->aKeyframes)
        return nullptr;
    if (!drevWorld_AcceptName("Keyframe", fileName) ||
        !drevWorld_RoomFor("keyframe", fileName, world->numKeyframes, world->sizeKeyframes))
        return nullptr;
    rendKeyframe* key = &world->aKeyframes[world->numKeyframes];
    char path[DREVWORLD_PATH_SIZE];
    snprintf(path, sizeof path, "3do\\key\\%s", fileName);
    // On a failed read the slot's contents are freed and zeroed, and the count is not advanced, so
    // the next load starts clean in the same slot.
    if (!rendKeyframe_Read(path, key)) {
        rendKeyframe_FreeContents(key);
        memset(key, 0, sizeof *key);
        return nullptr;
    }
    key->index = drevPuppet_IndexOf(world, key, world->aKeyframes, sizeof *key);
    world->numKeyframes++;
    stdHashTable_Insert(drevPuppet_pKeyframeTable, key->name, key);
    return key;
}

rendKeyframe* drevPuppet_GetKeyframeByIndex(int index)
{
    // The static bit picks the static world, otherwise the current world is used; an index out of
    // range gives null.
    const drevWorldRec* world = (index & DREVWORLD_STATIC_INDEX) ? drevMain_pStaticWorld : drevMain_pCurrentWorld;
    const int i = index & ~DREVWORLD_STATIC_INDEX;
    if (!world || !world->aKeyframes || i < 0 || i >= world->numKeyframes)
        return nullptr;
    return &world->aKeyframes[i];
}

int drevPuppet_PlayKey(rendPuppet* puppet, rendKeyframe* keyframe, int lowPriority, int highPriority, uint32_t flags,
                       drevPuppet_MarkerFn callback)
{
    if (!puppet || !keyframe)
        return -1;
    int track = -1;
    // With DREVPUPPET_RESTART, a track already playing this keyframe is rewound and reused instead
    // of starting a second one.
    if (flags & DREVPUPPET_RESTART) {
        for (int i = 0; i < RENDPUPPET_MAX_TRACKS; i++) {
            if ((puppet->aTracks[i].flags & RENDPUPPET_TRACK_IN_USE) && puppet->aTracks[i].keyframe == keyframe) {
                rendPuppet_RewindTrack(puppet, i);
                track = i;
                break;
            }
        }
    }
    if (track < 0)
        track = rendPuppet_StartTrack(puppet, keyframe, lowPriority, highPriority);
    if (track < 0)
        return -1;
    // Without a callback, drevPuppet_MarkerCallback handles markers.
    rendPuppet_SetTrackCallback(puppet, track, callback ? callback : drevPuppet_MarkerCallback);
    uint32_t trackFlags = 0;
    // Only the first set of HOLD_END, FADE_END and STOP_END, in that order, picks the end
    // behaviour.
    if (flags & DREVPUPPET_HOLD_END)
        trackFlags = RENDPUPPET_TRACK_END_STOP;
    else if (flags & DREVPUPPET_FADE_END)
        trackFlags = RENDPUPPET_TRACK_END_FADE;
    else if (flags & DREVPUPPET_STOP_END)
        trackFlags = RENDPUPPET_TRACK_END_HOLD;
    rendPuppet_SetTrackFlags(puppet, track, trackFlags);
    // Speed 0 for tracks driven by distance.
    if (flags & DREVPUPPET_BY_DISTANCE)
        rendPuppet_SetTrackSpeed(puppet, track, 0.0f);
    if (flags & DREVPUPPET_FULL_WEIGHT)
        rendPuppet_PlayTrack(puppet, track);
    else
        rendPuppet_FadeInTrack(puppet, track, kFadeSecs);
    // hostId holds track + 1 in the low 16 bits and the local player number + 1 above them: track
    // 2 for player 0 gives 0x00010003.
    puppet->aTracks[track].hostId = (uint32_t)(track + 1) | ((uint32_t)(drevPlayer_localNum + 1) << 16);
    return track;
}

int drevPuppet_StopKey(rendPuppet* puppet, int track, float fadeTime)
{
    // Only a track in range that holds a keyframe can be stopped.
    if (!puppet || track < 0 || track >= RENDPUPPET_MAX_TRACKS || !puppet->aTracks[track].keyframe)
        return 0;
    // A positive fade time fades the track out; otherwise it stops at once.
    if (fadeTime > 0.0f)
        rendPuppet_FadeOutTrack(puppet, track, fadeTime);
    else
        rendPuppet_StopTrack(puppet, track);
    return 1;
}
