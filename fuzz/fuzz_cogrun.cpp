// Script code run in the demo's first level: the input is a script file,
// placed in the level beside the level's own scripts (its symbols take their
// defaults), started with the level, sent every message a script hears from
// things, sectors, surfaces and cogs, run through a bounded number of engine
// ticks, and the world it leaves drawn by the software renderer. The demo
// data is written once into the working folder and served from memory along
// the game's search path, with the static world and the inventory's scripts
// loaded as the game loads them before any level; the CD stand-in (the
// folder's music) and the sound's headless device are open. A bound on the
// script machine's instructions and the fixed number of ticks keep every run
// short whatever the script does. Aims: the level opened with the script
// placed, and each verb called.
#include "Ai/drevAI.h"
#include "Cog/drevCog.h"
#include "Cog/drevCogInterp.h"
#include "Cog/drevCogParse.h"
#include "Cog/drevCogVerbsShared.h"
#include "Engine/drevCamera.h"
#include "Engine/drevMain.h"
#include "Engine/drevMusic.h"
#include "Engine/drevRender.h"
#include "Engine/drevSoundMixer.h"
#include "Gameplay/drevPlayer.h"
#include "Gameplay/drevWeapon.h"
#include "General/stdPalEffects.h"
#include "Main/qxBubble.h"
#include "Main/qxCog.h"
#include "Main/qxHudInv.h"
#include "Main/qxPlayer.h"
#include "Main/qxRes.h"
#include "Net/drevMulti.h"
#include "Platform/platRandom.h"
#include "Render/rendColormap.h"
#include "Render/rendCore.h"
#include "Win95/stdCdAudio.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"
#define FUZZ_OWN_INITIALIZE
#include "fuzzSupport.h"
#include "genCog.h"
#include "genWorldFrame.h"

#include <array>
#include <cstdarg>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* kLevel = "demo1.qxl";
constexpr const char* kScript = "fuzz.cog";
constexpr int64_t kStepBudget = 200000;
constexpr int kTicks = 80;
constexpr int kFrameWidth = 160;
constexpr int kFrameHeight = 100;
constexpr uint32_t kTickMs = 50;
constexpr size_t kMaxInput = 1 << 16;

uint32_t gNowMs = 1000;
uint32_t FakeTicks() { return gNowMs; }

int DebugPrint(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    return 0;
}
void FakeClock(stdPlatformHooks* hooks)
{
    hooks->getTicks = FakeTicks;
    if (getenv("COGRUN_DEBUG"))
        hooks->printError = hooks->printWarning = hooks->printStatus = DebugPrint;
}

// ---- The demo data ---------------------------------------------------------------

std::string ReadHostFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The files of the demo folder the level may ask for, under the names the
// engine opens them by.
std::map<std::string, std::string> ReadDemoFiles(const std::string& root)
{
    namespace fs = std::filesystem;
    std::map<std::string, std::string> files;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        if (!it->is_regular_file(error))
            continue;
        std::string rel = fs::relative(it->path(), root, error).generic_string();
        for (const char* skip : {"video/", "ui/", "episode/", "music/", "resource/ui/", "qxl/", "play.txt", "road.txt"})
            if (rel.rfind(skip, 0) == 0)
                rel.clear();
        if (rel.empty())
            continue;
        std::string name = rel;
        for (char& c : name)
            if (c == '/')
                c = '\\';
        files[name] = ReadHostFile(it->path().string());
    }
    return files;
}

// The colormaps with their 16-bit tables in the file: a colormap without
// them has them built from its palette at every load, which would be most of
// a run's time. The tables are the same either way.
void StoreColormapTables(std::map<std::string, std::string>* files)
{
    for (auto& [name, bytes] : *files) {
        if (name.rfind("misc\\cmp\\", 0) != 0)
            continue;
        genText_MemPut(name, bytes);
        rendColormap cmap{};
        if (rendColormap_Read(name.c_str(), &cmap) && (cmap.flags & RENDCOLORMAP_TRANSLUCENT)) {
            cmap.flags |= RENDCOLORMAP_16BIT;
            if (rendColormap_Write("stored.cmp", &cmap))
                genText_MemGet("stored.cmp", &bytes);
        }
        rendColormap_FreeContents(&cmap);
    }
    genText_MemClear();
}

// The level with the script placed after the level's own: a line in each
// of the two script sections, which leave room for more.
std::string PlaceScript(const std::string& level)
{
    std::string out = level;
    const auto addLine = [&out](const char* section, const std::string& line) {
        const size_t at = out.find(section);
        const size_t end = at == std::string::npos ? at : out.find("\nend\n", at);
        if (end == std::string::npos)
            return false;
        out.insert(end + 1, line);
        return true;
    };
    if (!addLine("section: cogscripts\n", "99 " + std::string(kScript) + "\n") ||
        !addLine("section: cogs\n", "99 " + std::string(kScript) + "\n"))
        return std::string();
    return out;
}

// ---- The fuzzer's dictionary ---------------------------------------------------------

// The words a script is made of: every verb as the script system and the
// game layer register them, message names, keywords, and numbers at and past
// the ends of the ranges verbs take.
std::string DictionaryFile()
{
    fuzzSupport_Start(FakeClock);
    std::string words;
    for (const std::string& verb : genCog_VerbNames())
        words += "\"" + verb + "(\"\n";
    for (const char* word :
         {"startup", "activated", "pulse", "timer", "touched", "damaged", "entered", "killed", "arrived", "user0",
          "message ", "thing ", "sector ", "surface ", "template ", "sound ", "keyframe ", "model ", "material ",
          "cog ", "ai ", "flex ", "int ", "vector ", " local", " mask=0xfff", " linkid=1", " nolink", "if (",
          "while (", "for (", "do ", "goto ", "call ", "return;", "else ", "sleep(", "2147483647", "-2147483648",
          "0x7fffffff", "0xffffffff", "1e30", "-1e30", "1e38", "-1", "0.0001", "'1e30 -1e30 1e30'", "' 0 0 0'",
          "getlocalplayerthing()", "getsenderref()", "getsourceref()", "getparam(0)"})
        words += "\"" + std::string(word) + "\"\n";
    const std::string folder = genCore_TempDir("fuzz_cogrun_dict");
    const std::string path = folder + "/cog.dict";
    return !folder.empty() && genCore_WriteFile(path, words) ? path : std::string();
}

// ---- Verbs counted as aims -----------------------------------------------------------

constexpr int kMaxVerbs = 1024;
std::array<drevCogVerbFn, kMaxVerbs> gVerbs;
std::deque<fuzzAim> gVerbAims;

template <int N> void CountedVerb(drevCogRec* cog)
{
    gVerbAims[N].Reached();
    gVerbs[N](cog);
}

template <int... N> constexpr std::array<drevCogVerbFn, sizeof...(N)> Counters(std::integer_sequence<int, N...>)
{
    return {CountedVerb<N>...};
}
constexpr std::array<drevCogVerbFn, kMaxVerbs> kCounters = Counters(std::make_integer_sequence<int, kMaxVerbs>());

// Every verb of the global table goes through a counter of its own.
std::deque<std::string> gVerbNames;
bool CountVerbs()
{
    drevCogSymbolTable* table = drevCog_pSymbolTable;
    int n = 0;
    for (uint32_t i = 0; table && i < table->count; i++) {
        drevCogSymbol& s = table->symbols[i];
        if (s.value.type != DREVCOG_VALUE_VERB || !s.value.verb || !s.name)
            continue;
        if (n == kMaxVerbs)
            return false;
        gVerbNames.push_back(std::string("a call of \"") + s.name + "\"");
        gVerbAims.emplace_back(gVerbNames.back().c_str());
        gVerbs[n] = s.value.verb;
        s.value.verb = kCounters[n++];
    }
    return n > 0;
}

// ---- State a run leaves behind ---------------------------------------------------------

// What scripts change beyond their level, as it stood after start-up; every
// run starts from it, so that a run does what its input says alone.
struct Snapshot {
    std::vector<drevCogValue> globals;
    uint32_t gameState[6];
    uint32_t multiMode;
    int32_t teamScores[5];
    int32_t scoreLimit;
    uint32_t timeLimit;
    int32_t autoSettings[2][3];
    drevAIAlignmentPriority priorities[DREVAI_NUM_PRIORITIES];
    float playerAlignment;
    uint32_t cameraFlags;
    drevRenderFlash flash;
    drevRenderIRMode irMode;
    drevMusicState music;
    // The static world's cogs (the inventory's scripts) and their values.
    std::vector<drevCogRec> staticCogs;
    std::vector<std::vector<drevCogValue>> staticValues;
};
Snapshot gSnapshot;

void Take(Snapshot* s)
{
    const drevCogSymbolTable* table = drevCog_pSymbolTable;
    s->globals.clear();
    for (uint32_t i = 0; i < table->count; i++)
        s->globals.push_back(table->symbols[i].value);
    memcpy(s->gameState, drevGameState, sizeof s->gameState);
    s->multiMode = drevMulti_modeFlags;
    memcpy(s->teamScores, drevMulti_aTeamScores, sizeof s->teamScores);
    s->scoreLimit = drevMulti_scoreLimit;
    s->timeLimit = drevMulti_timeLimitMs;
    memcpy(s->autoSettings, drevWeapon_aAutoSettings, sizeof s->autoSettings);
    memcpy(s->priorities, drevAI_aAlignmentPriorities, sizeof s->priorities);
    s->playerAlignment = drevAI_playerAlignment;
    s->cameraFlags = drevCamera_stateFlags;
    s->flash = drevRender_flash;
    s->irMode = drevRender_irMode;
    s->music = drevMusic_state;
    s->staticCogs.clear();
    s->staticValues.clear();
    const drevWorldRec* world = drevMain_pStaticWorld;
    for (int i = 0; world && i < world->numCogs; i++) {
        const drevCogRec& cog = world->aCogs[i];
        s->staticCogs.push_back(cog);
        std::vector<drevCogValue> values;
        for (uint32_t k = 0; cog.symbolTable && k < cog.symbolTable->count; k++)
            values.push_back(cog.symbolTable->symbols[k].value);
        s->staticValues.push_back(values);
    }
}

void Restore(const Snapshot& s)
{
    drevCogSymbolTable* table = drevCog_pSymbolTable;
    for (uint32_t i = 0; i < table->count && i < s.globals.size(); i++)
        table->symbols[i].value = s.globals[i];
    memcpy(drevGameState, s.gameState, sizeof s.gameState);
    drevMulti_modeFlags = s.multiMode;
    memcpy(drevMulti_aTeamScores, s.teamScores, sizeof s.teamScores);
    drevMulti_scoreLimit = s.scoreLimit;
    drevMulti_timeLimitMs = s.timeLimit;
    memcpy(drevWeapon_aAutoSettings, s.autoSettings, sizeof s.autoSettings);
    memcpy(drevAI_aAlignmentPriorities, s.priorities, sizeof s.priorities);
    drevAI_playerAlignment = s.playerAlignment;
    drevCamera_stateFlags = s.cameraFlags;
    drevRender_flash = s.flash;
    drevRender_irMode = s.irMode;
    drevMusic_Stop();
    drevMusic_state = s.music;
    for (int i = 0; i < STDPALEFFECTS_MAX_REQUESTS; i++)
        if (stdPalEffects_aRequests[i].bInUse)
            stdPalEffects_FreeRequest(i);
    qxCog_StringClear();
    qxCog_pCutsceneCog = nullptr;
    qxBubble_Clear();
    qxPlayer_FreeAllInfos();
    memset(drevCogPlayer_aStandIn, 0, sizeof drevCogPlayer_aStandIn);
    drevWorldRec* world = drevMain_pStaticWorld;
    for (size_t i = 0; world && i < s.staticCogs.size() && (int)i < world->numCogs; i++) {
        drevCogRec& cog = world->aCogs[i];
        if (cog.heap != s.staticCogs[i].heap)
            drevWorld_FreeBlock(cog.heap);
        cog = s.staticCogs[i];
        for (size_t k = 0; cog.symbolTable && k < cog.symbolTable->count && k < s.staticValues[i].size(); k++)
            cog.symbolTable->symbols[k].value = s.staticValues[i][k];
    }
}

// ---- Start-up ---------------------------------------------------------------------------

struct Setup {
    std::map<std::string, std::string> files;
    std::string level;
    genSceneTarget target;
    bool ok = false;
};

Setup Start()
{
    Setup s;
    fuzzSupport_Start(FakeClock);
    // Files are found along the game's search path, as the verbs that name
    // a file (a cutscene's video) expect.
    qxRes_Startup();
    qxRes_InstallHooks(stdPlatform_pHS);
    const std::string root = fuzzSupport_Run().folder + "/demo";
    if (!genCore_RunWriters("demo", root))
        return s;
    s.files = ReadDemoFiles(root);
    s.level = PlaceScript(ReadHostFile(root + "/qxl/" + kLevel));
    s.files["qxl\\static.qxl"] = ReadHostFile(root + "/qxl/static.qxl");
    StoreColormapTables(&s.files);
    // The software renderer draws the last frame of each run.
    rendCore_Startup(stdPlatform_pHS);
    rendCore_Close();
    rendCore_Open(0);
    rendCore_hardwareHooks = {nullptr, nullptr, nullptr};
    s.ok = !s.level.empty() && drevMain_Startup(stdPlatform_pHS) == 1 && qxCog_RegisterVerbs(drevCog_pSymbolTable) &&
           qxBubble_Startup() && stdCdAudio_bOpen && CountVerbs() && drevCamera_Startup() == 1 &&
           genScene_NewTarget(&s.target, kFrameWidth, kFrameHeight, 16);
    if (s.ok)
        genWorldFrame_Attach(&s.target);
    // What the game holds before any level: the static world (the weapons'
    // shots and first-person models) and the inventory's bins with their
    // scripts, made in it.
    for (const auto& [name, bytes] : s.files)
        genText_MemPut(name, bytes);
    s.ok = s.ok && drevMain_LoadStaticWorld("static.qxl") && qxHudInv_LoadItems();
    Take(&gSnapshot);
    return s;
}

// ---- One run --------------------------------------------------------------------------

drevCogRec* FindScriptCog(drevWorldRec* world)
{
    for (int i = 0; i < world->numCogs; i++)
        if (world->aCogs[i].script && strcmp(world->aCogs[i].script->name, kScript) == 0)
            return &world->aCogs[i];
    return nullptr;
}

// The thing pool of the running level, as fuzzWorld_CheckThingPool checks
// it, but for the things a script gave the type "free" ("setthingtype"
// allows it): they keep their sector and their slot, outside the free list.
void CheckThingPool(const drevWorldRec* world)
{
    int live = 0, retyped = 0;
    for (int i = 0; i < world->numThings; i++) {
        const drevThingRec& t = world->aThings[i];
        if (t.index != i)
            __builtin_trap();
        if (t.sector && (t.sector < world->aSectors || t.sector >= world->aSectors + world->numSectors))
            __builtin_trap();
        if (t.type == DREVTHING_FREE) {
            retyped += t.sector != nullptr;
            continue;
        }
        live++;
        if (t.moveType == DREVTHING_MOVE_PATH && t.path.numFrames && !t.path.aFrames)
            __builtin_trap();
    }
    if (live + retyped + drevThing_NumFree() != world->numThings)
        __builtin_trap();
}

struct Sender {
    int type;
    int index;
};

// The messages a script hears, each from the kinds of sender that send it.
void SendMessages(drevWorldRec* world, drevCogRec* cog)
{
    drevThingRec* player = drevPlayer_pLocalThing;
    const int playerIndex = player ? (int)player->index : -1;
    const Sender senders[] = {{DREVCOG_SENDER_THING, playerIndex}, {DREVCOG_SENDER_THING, 5}, {5, 0}, {6, 3},
                              {DREVCOG_SENDER_COG, (int)cog->index}, {0, 0}};
    for (int message = 0; message <= DREVCOG_MSG_EXITBUBBLE; message++) {
        if (message == DREVCOG_MSG_STARTUP || message == DREVCOG_MSG_SHUTDOWN || message == DREVCOG_MSG_LOADING)
            continue;
        for (const Sender& from : senders)
            drevCog_SendMessageEx(cog, message, from.type, from.index, DREVCOG_SENDER_THING, playerIndex, 1,
                                  message == DREVCOG_MSG_DAMAGED ? 25.0f : 1.0f, 4.0f, 0.5f, -1.0f);
    }
    // And as the engine delivers them: to a thing and what the script linked.
    for (int i = 0; i < world->numThings && i <= world->lastThing; i++) {
        drevThingRec* thing = &world->aThings[i];
        if (thing->type == DREVTHING_FREE || !(thing->flags & DREVTHING_HAS_SCRIPTS))
            continue;
        drevCog_SendToThingEx(thing, player, DREVCOG_MSG_TOUCHED, 0.0f, 0.0f, 0.0f, 0.0f);
        drevCog_SendToThingEx(thing, player, DREVCOG_MSG_DAMAGED, 10.0f, 1.0f, 0.0f, 0.0f);
    }
    for (int i = 0; i < world->numSectors; i++)
        drevCog_SendToSector(&world->aSectors[i], player, DREVCOG_MSG_ENTERED);
    drevCog_SendPlayerAction(1, 0, 0.0f);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static const std::string dict = DictionaryFile();
    static const std::string dictFlag = "-dict=" + dict;
    if (dict.empty())
        return fuzzSupport_Initialize(argc, argv, {"-max_len=65536"});
    return fuzzSupport_Initialize(argc, argv, {"-max_len=65536", dictFlag.c_str()});
}

static fuzzAim gPlaced("the level opened with the script in it");

FUZZ_TARGET(data, size)
{
    static Setup setup = Start();
    if (!setup.ok)
        __builtin_trap();
    if (size > kMaxInput)
        return 0;
    Restore(gSnapshot);
    genText_MemClear();
    for (const auto& [name, bytes] : setup.files)
        genText_MemPut(name, bytes);
    genText_MemPut(std::string("qxl\\") + kLevel, setup.level);
    genText_MemPut(std::string("cog\\") + kScript, std::string(reinterpret_cast<const char*>(data), size));
    platRandom_Seed(1);
    gNowMs = 1000;
    drevCogInterp_stepBudget = kStepBudget;
    if (!drevMain_OpenLevel(kLevel))
        __builtin_trap();
    drevWorldRec* world = drevMain_pCurrentWorld;
    drevCogRec* cog = FindScriptCog(world);
    if (cog) {
        gPlaced.Reached();
        drevMain_StartLevel();
        // The view is the player's eyes, until a script says otherwise.
        drevCameraRec* eye = drevCamera_GetSlot(DREVCAMERA_SLOT_EYE);
        if (eye && drevPlayer_pLocalThing) {
            drevCamera_SetFocus(eye, drevPlayer_pLocalThing, nullptr);
            drevCamera_SetCurrent(eye);
        }
        SendMessages(world, cog);
        for (int tick = 0; tick < kTicks && drevMain_pCurrentWorld == world; tick++) {
            gNowMs += kTickMs;
            drevMain_Tick();
        }
        if (drevMain_pCurrentWorld == world) {
            CheckThingPool(world);
            // The world as the scripts left it, through either software path.
            genWorldFrame_Draw(&setup.target,
                               DREVRENDER_VERTEX_LIGHT | ((size & 1) ? DREVRENDER_NO_SPANBUF : 0), 0);
        }
    }
    drevCogInterp_stepBudget = -1;
    drevMain_CloseLevel();
    drevSoundMixer_StopAll();
    return 0;
}
