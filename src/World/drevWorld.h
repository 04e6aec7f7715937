// Worlds. A world holds everything one level (or the static world shared by
// every level) is made of. This module owns the record, the section table
// and what the section parsers of every owning module share (reading lines
// and counts of the open level file, names, blocks), and validates,
// checksums and reports a world. Reading, preparing and freeing a whole level
// is drevWorldLoad's, which calls those owners.
#pragma once
#include <cstddef>
#include <cstdint>

#include "Render/rendVector.h"

struct rendColormap;
struct rendMaterial;
struct rendModel;
struct rendSprite;
struct rendParticle;
struct rendKeyframe;
struct drevSectorRec;
struct drevSurfaceRec;
struct drevAdjoinRec;
struct drevThingRec;
struct drevSoundRec;
struct drevSoundClassRec;
struct drevCogScriptRec;
struct drevCogRec;
struct drevAIClassRec;
struct drevPuppetClass;
struct drevArchLightingObject;

// drevWorldRec::flags
enum : uint32_t {
    DREVWORLD_STATIC = 0x1,
    DREVWORLD_PREPARED = 0x2,
};

// Records of the static world carry this bit in their index.
constexpr int32_t DREVWORLD_STATIC_INDEX = 0x8000;

constexpr int DREVWORLD_NAME_SIZE = 32;
constexpr int DREVWORLD_PATH_SIZE = 128;
constexpr int DREVWORLD_MAX_SECTIONS = 32;
constexpr int DREVWORLD_COPYRIGHT_ROWS = 34;
constexpr int DREVWORLD_COPYRIGHT_COLS = 32;
constexpr int DREVWORLD_HEADER_VERSION = 4;

// What a level may ask for before anything is allocated: no count read from
// a file reaches the allocator unless it is within these.
constexpr int32_t DREVWORLD_MAX_COLORMAPS = 64;
constexpr int32_t DREVWORLD_MAX_VERTICES = 1 << 20;
constexpr int32_t DREVWORLD_MAX_TEX_VERTICES = 1 << 20;
constexpr int32_t DREVWORLD_MAX_ADJOINS = 1 << 18;
constexpr int32_t DREVWORLD_MAX_SURFACES = 1 << 18;
// Sector indices share 15 bits with the static-world bit.
constexpr int32_t DREVWORLD_MAX_SECTORS = 0x7fff;
// Materials, models and sprites are indexed in 15 bits as well.
constexpr int32_t DREVWORLD_MAX_RESOURCES = 0x7fff;

struct drevWorldRec {
    uint32_t flags;
    char fileName[DREVWORLD_NAME_SIZE];
    char episodeName[DREVWORLD_NAME_SIZE];

    int32_t numColormaps;
    rendColormap* aColormaps;

    int32_t numSectors;
    drevSectorRec* aSectors;

    int32_t numMaterials;
    int32_t sizeMaterials;
    rendMaterial* aMaterials;
    float (*aMaterialValues)[2];

    int32_t numModels;
    int32_t sizeModels;
    rendModel* aModels;

    int32_t numSprites;
    int32_t sizeSprites;
    rendSprite* aSprites;

    int32_t numParticles;
    int32_t sizeParticles;
    rendParticle* aParticles;

    int32_t numVertices;
    rendVector3* aVertices;
    rendVector3* aTransformedVertices;
    uint32_t* aVertexVisitStamps; // per-frame
    uint32_t* aVertexLightStamps; // per-frame
    uint32_t* aVertexMarks;

    int32_t numTexVertices;
    rendVector2* aTexVertices;

    int32_t numSurfaces;
    drevSurfaceRec* aSurfaces;

    int32_t numAdjoins;
    int32_t sizeAdjoins;
    drevAdjoinRec* aAdjoins;

    int32_t numThings;
    int32_t lastThing; // highest used slot, -1 when none
    drevThingRec* aThings;

    int32_t numTemplates;
    int32_t sizeTemplates;
    drevThingRec* aTemplates;

    float worldGravity;
    uint32_t headerWord;
    float ceilingSkyZ;
    float horizonDistance;
    float horizonPixelsPerRev;
    rendVector2 horizonSkyOffset;
    rendVector2 ceilingSkyOffset;
    float mipmapDistances[4];
    float lodDistances[4];
    float perspectiveDistance;
    float gouraudDistance;

    drevThingRec* viewThing;
    drevThingRec* controlThing;
    uint32_t word;

    int32_t numSounds;
    int32_t sizeSounds;
    drevSoundRec* aSounds;

    int32_t numSoundClasses;
    int32_t sizeSoundClasses;
    drevSoundClassRec* aSoundClasses;

    int32_t numScripts;
    int32_t sizeScripts;
    drevCogScriptRec* aScripts;

    int32_t numCogs;
    int32_t sizeCogs;
    drevCogRec* aCogs;

    int32_t numAIClasses;
    int32_t sizeAIClasses;
    drevAIClassRec* aAIClasses;

    int32_t numKeyframes;
    int32_t sizeKeyframes;
    rendKeyframe* aKeyframes;

    int32_t numPuppets;
    int32_t sizePuppets;
    drevPuppetClass* aPuppets;

    int32_t numArchObjects;
    drevArchLightingObject* aArchObjects;
};

typedef int (*drevSectionParser)(drevWorldRec* world, int mode);

struct drevSectionEntry {
    char name[DREVWORLD_NAME_SIZE];
    drevSectionParser parser;
};

typedef void (*drevWorldProgressHook)(float percent);
typedef uint32_t (*drevWorldChecksumHook)(uint32_t checksum);

// The memory report: word k of each record is one kind, in the order of
// the "mem" console command.
constexpr int DREVWORLD_MEM_KINDS = 17;
struct drevWorldMemStats {
    uint32_t words[DREVWORLD_MEM_KINDS];
};

extern drevSectionEntry drevWorld_aSections[DREVWORLD_MAX_SECTIONS];
extern int drevWorld_numSections;
extern drevWorldRec* drevWorld_pLoading;
extern int drevWorld_bCopyrightMatched;
extern int drevWorld_bLevelLoaded;
// Whether the time each section took to parse goes to the engine console,
// whose lines the game shows over the view; otherwise to the verbose debug
// channel only. Set by the game for its developers (off at start-up).
extern int drevWorld_bShowParseTimes;

// The program's own copyright picture: a level loads only when its
// "copyright" section shows exactly these rows.
extern const char drevWorld_aCopyright[DREVWORLD_COPYRIGHT_ROWS][DREVWORLD_COPYRIGHT_COLS + 1];

// Bytes of the level file being read, 0 when unknown (the loader sets it):
// no count of lines may exceed what the file can hold.
extern long drevWorld_fileBytes;

drevWorldRec* drevWorld_New();
int drevWorld_RegisterSection(const char* name, drevSectionParser parser);
int drevWorld_UnregisterSection(const char* name);
int drevWorld_FindSection(const char* name);
void drevWorld_SetLoadProgressHook(drevWorldProgressHook hook);
void drevWorld_ReportProgress(float percent);
void drevWorld_SetChecksumHook(drevWorldChecksumHook hook);
uint32_t drevWorld_Checksum(const drevWorldRec* world, uint32_t seed);
void drevWorld_ClearFrameMarks(drevWorldRec* world);
// Steps the engine's visit stamp (drevState); when it wraps to 0, the current
// world's marks are cleared and the stamp starts again at 1.
void drevMain_NextVisitStamp();
void drevWorld_ResetDynamicState(drevWorldRec* world);
int drevWorld_SetupPlayers(drevWorldRec* world);
int drevWorld_Validate(const drevWorldRec* world);
void drevWorld_GetMemoryStats(const drevWorldRec* world, drevWorldMemStats* sizes, drevWorldMemStats* counts);

// Helpers the section parsers share.
// Reads the next line of the open level file; 0 at its end.
int drevWorld_NextLine();
// The last line read (lower-cased, without comments).
const char* drevWorld_Line();
// The reader's physical line number, for messages.
int drevWorld_LineNumber();
// Reads the next line and scans it with a pattern that must match `want`
// conversions; 0 when the file ends or the line does not scan.
int drevWorld_ScanLine(int want, const char* pattern, ...) __attribute__((format(scanf, 2, 3)));
// Whether a count read from the open file is 0..limit and no more lines
// than the file can hold.
int drevWorld_CountFits(int64_t count, int32_t limit);
// The same with a lowest count other than 0.
int drevWorld_CountFitsFrom(int64_t count, int32_t lowest, int32_t limit);
// Reads a "<prefix> %d" count line and checks 0 <= n <= limit.
int drevWorld_ReadCount(const char* pattern, int32_t limit, int32_t* out);
// A line of exactly the three tokens "world", <kind> and a count within
// limit; and the next entry line of a registry section, 0 at "end" or the
// file's end (its tokens are then in stdTextFile_args).
int drevWorld_ReadWorldCountLine(const char* kind, int32_t limit, int32_t* out);
// The registries' refusals, each with a line naming the kind and the name:
// a name that is not plain, and a table at its capacity.
bool drevWorld_AcceptName(const char* kind, const char* name);
bool drevWorld_RoomFor(const char* kind, const char* name, int32_t count, int32_t capacity);
int drevWorld_ReadWorldCountLineFrom(const char* kind, int32_t lowest, int32_t limit, int32_t* out);
int drevWorld_NextEntryLine();
// A name from data is opened only as a plain file name: no folders, no
// drive, not "." or "..".
bool drevWorld_IsPlainName(const char* name);
// The world (current, static or being loaded) whose array holds the sector.
const drevWorldRec* drevWorld_OfSector(const drevSectorRec* sector);
// A zeroed block of count records from the platform allocator, or null
// (count 0 gives null without failing: *bOk says whether it failed).
void* drevWorld_AllocArray(int64_t count, size_t size);
void drevWorld_FreeBlock(void* block);
