// Multiplayer characters: the scrambled ".mpc" files beside a profile, the
// personality files that set minimum power levels and bin maxima, the rules
// that keep the power levels in line with the rank, and the side balance.
// Files from disk are untrusted: every number is range-checked and a value
// that is not finite ends the file like a bad line.
#include "General/stdCore.h"
#include "General/stdScan.h"
#include "General/stdTextFile.h"
#include "General/stdUtil.h"
#include "Gameplay/drevInventory.h"
#include "Gameplay/drevPlayer.h"
#include "Main/qxHudInv.h"
#include "Main/qxMain.h"
#include "Main/qxPlayer.h"
#include "Main/qxWin.h"
#include "Platform/platFile.h"
#include "Platform/platFpu.h"

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

// The character whose header fields and name the character-file readers and writers fill and read;
// bSet is 1 once the header fields hold real values, while the name can be set without it.
qxPlayerCharacter qxPlayer_character;
qxCharacterRec qxPlayer_sessionCharacter;
// Indexed by the parameter number from a personality file; entry 100 + bin holds the minimum level
// of that bin, and entries 50 to 59 hold five bin/maximum pairs.
float qxPlayer_aPersonality[QXPLAYER_NUM_PARAMS];
// Indexed by personality number; out-of-range numbers are mapped to index 0 by
// qxPlayer_LoadPersonality.
const char* const qxPlayer_aPersonalityNames[QXPLAYER_NUM_PERSONALITIES] = {"single", "vael", "bounty", "scout",
                                                                            "soldier"};
void qxPlayer_pRestoreBinMaxima() { qxPlayer_calls.restoreBinMaxima(); }

namespace {

constexpr int kTiers = 4;
// The power bins of each tier; -1 pads the rows that hold four bins, so every loop over a row
// skips negative entries.
const int kTierBins[kTiers][5] = {{21, 36, 23, 22, 38}, {24, 37, 31, 35, -1}, {26, 25, 27, 39, -1}, {28, 33, 34, 29, -1}};
// How many powers each tier may hold, indexed by rank, which must already be clamped to
// 0..QXPLAYER_MAX_RANK; for example rank 5 allows 4, 2, 1 and 0 powers in tiers 0 to 3.
const int kAllowed[QXPLAYER_MAX_RANK + 1][kTiers] = {{0, 0, 0, 0}, {2, 0, 0, 0}, {2, 1, 0, 0}, {3, 1, 0, 0}, {4, 1, 0, 0},
                                                     {4, 2, 1, 0}, {4, 2, 2, 0}, {4, 2, 2, 1}, {4, 2, 2, 2}};
// Highest open tier by the level of bin 19 (0..4); -1 opens none.
const int kOpenTier[5] = {3, 2, 1, 0, -1};

// A level as a whole number; a value that is not finite counts as 0.
int Level(float v)
{
    if (!std::isfinite(v))
        return 0;
    // Clamped before the cast because converting a float outside the int range is undefined
    // behaviour.
    if (v > 1e9f)
        return 1000000000;
    if (v < -1e9f)
        return -1000000000;
    // The cast truncates toward zero, so 2.9 gives 2 and -0.5 gives 0.
    return (int)v;
}

int LevelOf(int bin) { return Level(drevPlayer_GetLocalBin(bin)); }
int MinOf(int bin) { return Level(qxPlayer_aPersonality[100 + bin]); }
void SetLevel(int bin, int level) { drevPlayer_SetLocalBin(bin, (float)level); }

// The loops from QXBIN_LIMIT_POWER to QXBIN_LAST_POWER use this test to skip any bin between the
// limit power and the first power.
bool IsPowerBin(int bin) { return bin == QXBIN_LIMIT_POWER || (bin >= QXBIN_FIRST_POWER && bin <= QXBIN_LAST_POWER); }

// Keeps the rank a valid row index for kAllowed.
int ClampRank(int rank) { return rank < 0 ? 0 : (rank > QXPLAYER_MAX_RANK ? QXPLAYER_MAX_RANK : rank); }

void CopyName16(char16_t* out, const char16_t* in)
{
    int i = 0;
    // Copies at most QXPLAYER_NAME_CHARS - 1 units and always terminates, so out must hold
    // QXPLAYER_NAME_CHARS units; a null input gives an empty name.
    for (; in && in[i] && i < QXPLAYER_NAME_CHARS - 1; i++)
        out[i] = in[i];
    out[i] = 0;
}

// Keeps at most 31 characters and turns a null input into an empty string; out must hold
// QXPLAYER_FILE_SIZE bytes.
void CopyName(char* out, const char* in) { stdUtil_Format(out, QXPLAYER_FILE_SIZE, "%.31s", in ? in : ""); }

void Narrow(const char16_t* name, char* out, int size)
{
    int i = 0;
    for (; name && name[i] && i < size - 1; i++)
        out[i] = (char)(name[i] & 0xFF);
    out[i] = '\0';
}

// Reads the next line with its case kept; the scrambler is already running.
bool NextLine() { return stdTextFile_ReadLineEx(0) != 0; }

bool ReadName(const char* format, char* out)
{
    char value[QXPLAYER_FILE_SIZE];
    // Fails when the file has ended or the line does not match the format; the %31s in the
    // callers' formats keeps the scan within value.
    if (!NextLine() || stdScan_Format(stdTextFile_reader.lineBuffer, format, value) != 1)
        return false;
    CopyName(out, value);
    return true;
}

// The header lines into the current character; false at the first that fails.
bool ReadMpcHeader()
{
    int version = 0;
    // The version must match exactly, so files of any other version are refused.
    if (!NextLine() || stdScan_Format(stdTextFile_reader.lineBuffer, "version %d", &version) != 1 ||
        version != QXPLAYER_MPC_VERSION)
        return false;
    qxPlayerCharacter* c = &qxPlayer_character;
    // The lines must come in this order; a failure part way leaves the fields read before it
    // already overwritten in qxPlayer_character.
    if (!ReadName("model: %31s", c->model) || !ReadName("soundclass: %31s", c->soundClass) ||
        !ReadName("sidemat: %31s", c->edgeMaterial) || !ReadName("tipmat: %31s", c->tipMaterial))
        return false;
    int personality = 0;
    if (!NextLine() || stdScan_Format(stdTextFile_reader.lineBuffer, "personality: %d", &personality) != 1)
        return false;
    // Not range-checked here; qxPlayer_LoadPersonality maps an out-of-range number to personality
    // 0.
    c->personality = personality;
    return true;
}

// One "bin: %d value: %f" line whose number must unscramble to the expected bin.
bool ReadBinLine(int expected, int line, float* value)
{
    int code = 0;
    float v = 0.0f;
    if (!NextLine() || stdScan_Format(stdTextFile_reader.lineBuffer, "bin: %d value: %f", &code, &v) != 2)
        return false;
    if (qxPlayer_UnscrambleBinNumber(code, line) != expected || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

void RefusePowers()
{
    STD_WARNING("Character file '%s', line %d: no power line; the powers end there.\n", stdTextFile_reader.fileName,
                (int)stdTextFile_reader.lineNumber);
}

// The power section; a failure keeps the levels read so far.
void ReadMpcPowers()
{
    // Without an exact "forcepowers:" line the power bins keep their current values and no warning
    // is given.
    if (!NextLine() || strcmp(stdTextFile_reader.lineBuffer, "forcepowers:") != 0)
        return;
    // The line counter runs on through the power lines and the filler lines, matching MpcText, so
    // each code depends on its position.
    int line = 0;
    for (int bin = QXBIN_LIMIT_POWER; bin <= QXBIN_LAST_POWER; bin++, line++) {
        float v = 0.0f;
        if (!ReadBinLine(bin, line, &v))
            return RefusePowers();
        // Each level is stored and marked assigned as soon as its line is read, so a failure later
        // keeps the earlier levels.
        drevPlayer_SetLocalBin(bin, v);
        drevPlayer_SetLocalBinAssigned(bin, 1);
    }
    // Filler lines must decode correctly, but their values are thrown away.
    for (int k = 0; k < QXPLAYER_MPC_FILLERS; k++, line++) {
        float v = 0.0f;
        if (!ReadBinLine(QXBIN_LAST_POWER + 1 + k, line, &v))
            return RefusePowers();
    }
    float stars = 0.0f;
    if (!NextLine() || stdScan_Format(stdTextFile_reader.lineBuffer, "spendable stars: %f", &stars) != 1 ||
        !std::isfinite(stars))
        return RefusePowers();
    // Stars are stored as read, with no range check beyond being finite.
    drevPlayer_SetLocalBin(QXBIN_STARS, stars);
}

// The printf format attribute lets the compiler check the arguments against the format.
void AppendLine(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void AppendLine(std::string& text, const char* format, ...)
{
    char line[256];
    va_list args;
    va_start(args, format);
    // vsnprintf cuts a longer line at 255 characters rather than overflowing the buffer.
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    text += line;
}

// Writes the same lines in the same order that ReadMpcHeader and ReadMpcPowers expect; a change to
// one side needs the same change to the other.
std::string MpcText()
{
    const qxPlayerCharacter* c = &qxPlayer_character;
    std::string text;
    AppendLine(text, "version %d\n", QXPLAYER_MPC_VERSION);
    AppendLine(text, "model: %s\n", c->model);
    AppendLine(text, "soundclass: %s\n", c->soundClass);
    AppendLine(text, "sidemat: %s\n", c->edgeMaterial);
    AppendLine(text, "tipmat: %s\n", c->tipMaterial);
    AppendLine(text, "personality: %d\n", (int)c->personality);
    AppendLine(text, "\nforcepowers:\n");
    int line = 0;
    for (int bin = QXBIN_LIMIT_POWER; bin <= QXBIN_LAST_POWER; bin++, line++)
        AppendLine(text, "bin: %d value: %f\n", qxPlayer_ScrambleBinNumber(bin, line),
                   (double)drevPlayer_GetLocalBin(bin));
    for (int k = 0; k < QXPLAYER_MPC_FILLERS; k++, line++)
        AppendLine(text, "bin: %d value: %f\n", qxPlayer_ScrambleBinNumber(QXBIN_LAST_POWER + 1 + k, line), 0.0);
    AppendLine(text, "spendable stars: %f\n", (double)drevPlayer_GetLocalBin(QXBIN_STARS));
    return text;
}

// The personality file's parameter lines until the end or a bad line; false at a bad line.
bool ReadParamLines(void (*take)(int number, float value, void* ctx), void* ctx)
{
    // Stops at the end of the file, which counts as success, or at the first bad line.
    while (stdTextFile_ReadLine()) {
        int number = -1;
        float value = 0.0f;
        // The number check keeps the index inside qxPlayer_aPersonality, and a value that is not
        // finite ends the read like any other bad line.
        if (stdScan_Format(stdTextFile_reader.lineBuffer, "param %d: %f", &number, &value) != 2 || number < 0 ||
            number >= QXPLAYER_NUM_PARAMS || !std::isfinite(value))
            return false;
        take(number, value, ctx);
    }
    return true;
}

// Leaves the file open on success so the caller can read the parameter lines and must close it; on
// a version mismatch it closes the file itself. The index is not checked here.
bool OpenPersonality(int index)
{
    char path[64];
    stdUtil_Format(path, sizeof path, "misc\\per\\%s.per", qxPlayer_aPersonalityNames[index]);
    if (!stdTextFile_Open(path))
        return false;
    int version = 0;
    if (!stdTextFile_ReadLine() || stdScan_Format(stdTextFile_reader.lineBuffer, "version %d", &version) != 1 ||
        version != QXPLAYER_PER_VERSION) {
        STD_ERROR("Personality '%s' is no version %d file; refused.\n", path, QXPLAYER_PER_VERSION);
        stdTextFile_Close();
        return false;
    }
    return true;
}

void SetBinMaxima()
{
    // The maxima are restored first, so a limit set by a previous personality does not carry over.
    qxPlayer_pRestoreBinMaxima();
    // Parameters 50/51, 52/53, up to 58/59 each hold a bin number and that bin's maximum.
    for (int pair = 50; pair <= 58; pair += 2) {
        const float bin = qxPlayer_aPersonality[pair];
        // Written as a negated range test so any value outside the bin table is skipped; a
        // fractional bin number is truncated by the cast.
        if (!(bin >= 0.0f && bin < (float)DREVINVENTORY_NUM_BINS))
            continue;
        drevInventory_BinDef((int)bin)->max = qxPlayer_aPersonality[pair + 1];
    }
}

} // namespace

// ---- Bin numbers of the power section ---------------------------------------------

int qxPlayer_ScrambleBinNumber(int bin, int line) { return bin * 53 + 1009 + 17 * line; }

int qxPlayer_UnscrambleBinNumber(int code, int line)
{
    // Reverses qxPlayer_ScrambleBinNumber; a code that is not 1009 + 17 * line plus a multiple of
    // 53 returns -1.
    const long rest = (long)code - 1009 - 17L * line;
    return rest >= 0 && rest % 53 == 0 ? (int)(rest / 53) : -1;
}

// ---- The current character ---------------------------------------------------------

void qxPlayer_SetMpcInfo(const char16_t* name, const char* model, const char* soundClass, const char* edgeMaterial,
                         const char* tipMaterial)
{
    qxPlayerCharacter* c = &qxPlayer_character;
    CopyName16(c->name, name);
    CopyName(c->model, model);
    CopyName(c->soundClass, soundClass);
    CopyName(c->edgeMaterial, edgeMaterial);
    CopyName(c->tipMaterial, tipMaterial);
    // The personality is not touched here, only the name and the four header fields.
    c->bSet = 1;
}

void qxPlayer_SetMpcName(const char16_t* name) { CopyName16(qxPlayer_character.name, name); }

int qxPlayer_GetMpcInfo(char16_t* name, char* model, char* soundClass, char* edgeMaterial, char* tipMaterial)
{
    const qxPlayerCharacter* c = &qxPlayer_character;
    // The name is copied even when the header fields are not set; with bSet at 0 the other outputs
    // are left as they were and 0 is returned.
    if (name)
        CopyName16(name, c->name);
    if (!c->bSet)
        return 0;
    if (model)
        CopyName(model, c->model);
    if (soundClass)
        CopyName(soundClass, c->soundClass);
    if (edgeMaterial)
        CopyName(edgeMaterial, c->edgeMaterial);
    if (tipMaterial)
        CopyName(tipMaterial, c->tipMaterial);
    return 1;
}

int qxPlayer_MpcPath(const char16_t* playerName, const char16_t* characterName, char* path, int size)
{
    // Both names must pass qxPlayer_IsValidName before they become parts of the path.
    if (!qxPlayer_IsValidName(playerName) || !qxPlayer_IsValidName(characterName))
        return 0;
    char player[QXPLAYER_NAME_CHARS];
    char character[QXPLAYER_NAME_CHARS];
    Narrow(playerName, player, (int)sizeof player);
    Narrow(characterName, character, (int)sizeof character);
    // A result of size or more is treated as a cut path and gives 0.
    return stdUtil_Format(path, (size_t)size, "player\\%s\\%s.mpc", player, character) < size;
}

// ---- Character files --------------------------------------------------------------

int qxPlayer_ReadMpcFile(qxCharacterRec* record, const char16_t* playerName, const char16_t* characterName,
                         int bReadPowers)
{
    // The requested name is stored before the path check, so it stays in place even when the read
    // fails.
    qxPlayer_SetMpcName(characterName);
    if (record)
        CopyName16(record->name, characterName);
    char path[QXPLAYER_PATH_SIZE];
    if (!qxPlayer_MpcPath(playerName, characterName, path, (int)sizeof path))
        return 0;
    // The reader descrambles while this flag is set, so it is set before the open and cleared on
    // every way out.
    stdTextFile_bScramble = 1;
    if (!stdTextFile_Open(path)) {
        stdTextFile_bScramble = 0;
        return 0;
    }
    if (!ReadMpcHeader()) {
        stdTextFile_Close();
        stdTextFile_bScramble = 0;
        // Fields read before the failing header line stay in qxPlayer_character.
        qxMain_LogPrint("The character file %s is not complete\n", path);
        return 0;
    }
    const qxPlayerCharacter* c = &qxPlayer_character;
    if (record) {
        CopyName(record->model, c->model);
        CopyName(record->soundClass, c->soundClass);
        CopyName(record->edgeMaterial, c->edgeMaterial);
        CopyName(record->tipMaterial, c->tipMaterial);
        record->personality = c->personality;
    }
    // Without bReadPowers the power bins keep whatever levels they already hold.
    if (bReadPowers)
        ReadMpcPowers();
    if (record)
        record->rank = ClampRank(LevelOf(QXBIN_RANK));
    stdTextFile_Close();
    stdTextFile_bScramble = 0;
    // Called after the close and after scrambling is turned off, because the personality file is
    // read unscrambled through the same stdTextFile reader.
    qxPlayer_LoadPersonality(c->personality);
    // Set even when the power section failed, since a failure there does not make the read fail.
    qxPlayer_character.bSet = 1;
    return 1;
}

// Made whole in memory and put in place at once, so a failed write keeps the old file.
int qxPlayer_WriteMpcFile(const char16_t* playerName, const char16_t* characterName)
{
    char path[QXPLAYER_PATH_SIZE];
    if (!qxPlayer_MpcPath(playerName, characterName, path, (int)sizeof path)) {
        qxMain_LogPrint("No character file is written without valid names\n");
        return 0;
    }
    std::string text = MpcText();
    // Each byte goes through stdTextFile_ScrambleByte in order, with state seeded from the path
    // and advanced for every byte.
    uint8_t state = stdTextFile_ScrambleSeed(path);
    for (char& ch : text)
        ch = (char)stdTextFile_ScrambleByte(&state, (uint8_t)ch);
    // Creates the profile folder first, since a new player may not have one yet.
    platFile_MakeParentDirs(path);
    const int written = platFile_WriteAtomic(path, text.data(), text.size()) ? 1 : 0;
    if (!written)
        qxMain_LogPrint("The character file %s could not be written; the old one is kept\n", path);
    // Reported with its result, success or failure.
    qxWin_NoteUserWrite(path, written);
    return written;
}

// ---- Personalities ----------------------------------------------------------------

int qxPlayer_LoadPersonality(int index)
{
    if (index < 0 || index >= QXPLAYER_NUM_PERSONALITIES)
        index = 0;
    if (!OpenPersonality(index))
        return 0;
    // Cleared only after the file has opened, so a failed open keeps the previous parameters;
    // parameters the file does not list stay 0.
    memset(qxPlayer_aPersonality, 0, sizeof qxPlayer_aPersonality);
    // A parameter listed twice keeps the value of its last line.
    const bool whole = ReadParamLines([](int number, float value, void*) { qxPlayer_aPersonality[number] = value; },
                                      nullptr);
    stdTextFile_Close();
    // After a bad line the parameters read so far stay, but the bin maxima are not applied.
    if (!whole) {
        qxMain_LogPrint("The personality file %s has a bad line\n", qxPlayer_aPersonalityNames[index]);
        return 0;
    }
    SetBinMaxima();
    return 1;
}

// Each personality file that opens adds to the checksum, and a file that fails to open leaves it
// unchanged.
uint32_t qxPlayer_ChecksumHook(uint32_t checksum)
{
    struct Ctx {
        uint32_t sum;
        uint32_t file;
    };
    for (int i = 0; i < QXPLAYER_NUM_PERSONALITIES; i++) {
        if (!OpenPersonality(i))
            continue;
        // Each file starts from the running checksum plus 2, and its index is mixed into every
        // term.
        Ctx ctx{checksum + 2, (uint32_t)i};
        ReadParamLines(
            [](int number, float value, void* p) {
                Ctx* c = static_cast<Ctx*>(p);
                // The value is scaled by 1000 and turned into an integer by platFpu_TruncateHeld,
                // so small differences in a value still change the sum.
                const int32_t thousandths = platFpu_TruncateHeld((double)value * 1000.0);
                const uint32_t term = ((uint32_t)number * 0x01000193u) ^ (c->file * 0x85EBCA77u) ^ (uint32_t)thousandths;
                // Terms are added with wrapping unsigned arithmetic, so line order inside a file
                // does not change the result, while a line listed twice counts twice.
                c->sum += term * 0x9E3779B1u + 0x7F4A7C15u;
            },
            &ctx);
        // A bad line ends that file's share, but the sum up to that line is kept.
        stdTextFile_Close();
        checksum = ctx.sum;
    }
    return checksum;
}

// ---- Powers and ranks ---------------------------------------------------------------

void qxPlayer_LoadLevelCharacter()
{
    // The record only receives the read and is discarded; the result of the read is ignored.
    qxCharacterRec scratch{};
    qxPlayer_ReadMpcFile(&scratch, qxPlayer_profile.name, qxPlayer_character.name, 1);
    qxPlayer_UpdatePowerAvailability();
    const int choice = qxPlayer_GetChoice();
    // The balance is reset unless the choice bin holds 1 or 2.
    if (choice != 1 && choice != 2)
        drevPlayer_SetLocalBin(QXBIN_BALANCE, 0.0f);
}

void qxPlayer_UpdatePowerAvailability()
{
    if (!drevPlayer_pLocal)
        return;
    for (int bin = QXBIN_LIMIT_POWER; bin <= QXBIN_LAST_POWER; bin++) {
        if (!IsPowerBin(bin))
            continue;
        drevBinState* s = &drevPlayer_pLocal->aBins[bin];
        // A power is available only when its amount is above 0 and it is marked assigned.
        if (s->amount > 0.0f && (s->flags & DREVBINSTATE_ASSIGNED))
            s->flags |= DREVBINSTATE_AVAILABLE;
        else
            s->flags &= ~DREVBINSTATE_AVAILABLE;
    }
}

namespace {

int qxPlayer_SpentPoints()
{
    // The limit power costs 2 points per level, the other powers 1, and unspent stars count as
    // spent; for example 3 stars, limit 1 and powers 2 and 1 give 3 + 2 + 3 = 8.
    int spent = LevelOf(QXBIN_STARS) + 2 * LevelOf(QXBIN_LIMIT_POWER);
    for (int bin = QXBIN_FIRST_POWER; bin <= QXBIN_LAST_POWER; bin++)
        spent += LevelOf(bin);
    return spent;
}

// Step 1 with the personality: the budget, and every power raised to its minimum.
int qxPlayer_ApplyMinimums(int rank)
{
    // The budget is 3 points per rank plus the cost of the minimum levels; for example rank 2 with
    // a minimum limit of 1 and other minimums summing to 2 gives 6 + 2 + 2 = 10.
    int budget = 3 * rank + 2 * MinOf(QXBIN_LIMIT_POWER);
    for (int bin = QXBIN_FIRST_POWER; bin <= QXBIN_LAST_POWER; bin++)
        budget += MinOf(bin);
    // The raise happens before qxPlayer_SpentPoints runs, so raised levels count as spent.
    for (int bin = QXBIN_LIMIT_POWER; bin <= QXBIN_LAST_POWER; bin++)
        if (IsPowerBin(bin) && LevelOf(bin) < MinOf(bin))
            SetLevel(bin, MinOf(bin));
    return budget;
}

// Step 1 without the personality: the starting powers bought with stars as the rank opens them.
void qxPlayer_GrantStartingPowers(int rank)
{
    // Without a personality the limit power always starts at 0.
    SetLevel(QXBIN_LIMIT_POWER, 0);
    // Each pair is a rank and the bin it opens; they are bought in this order, one star each, so
    // when stars run out the later bins are not bought.
    static const int kThreshold[4][2] = {{1, 21}, {2, 24}, {4, 23}, {5, 26}};
    for (const auto& t : kThreshold) {
        if (rank >= t[0] && drevPlayer_GetLocalBin(t[1]) < 1.0f && drevPlayer_GetLocalBin(QXBIN_STARS) > 0.0f) {
            SetLevel(t[1], 1);
            drevPlayer_SetLocalBin(QXBIN_STARS, drevPlayer_GetLocalBin(QXBIN_STARS) - 1.0f);
        }
    }
}

// Step 3: spending above the budget comes out of stars, then bin 19, then the powers in order.
int qxPlayer_TakeOverspend(int excess)
{
    // For example, an excess of 5 with 2 stars leaves 3; two steps down of the limit power take 4,
    // so 1 point is returned as a refund.
    const int stars = LevelOf(QXBIN_STARS);
    if (stars >= excess) {
        drevPlayer_SetLocalBin(QXBIN_STARS, drevPlayer_GetLocalBin(QXBIN_STARS) - (float)excess);
        return 0;
    }
    excess -= stars;
    drevPlayer_SetLocalBin(QXBIN_STARS, 0.0f);
    // Each level of the limit power is worth 2, so the last step can overshoot by one point, which
    // is returned.
    while (excess > 0 && LevelOf(QXBIN_LIMIT_POWER) > MinOf(QXBIN_LIMIT_POWER)) {
        SetLevel(QXBIN_LIMIT_POWER, LevelOf(QXBIN_LIMIT_POWER) - 1);
        excess -= 2;
    }
    if (excess <= 0)
        return -excess;
    // The powers are lowered one point at a time in bin order, never below their minimum; any
    // excess left once all of them sit at their minimum is dropped.
    for (int bin = QXBIN_FIRST_POWER; bin <= QXBIN_LAST_POWER && excess > 0; bin++) {
        while (excess > 0 && LevelOf(bin) > MinOf(bin)) {
            SetLevel(bin, LevelOf(bin) - 1);
            excess--;
        }
    }
    return 0;
}

// Step 5: each tier holds at most the powers the rank allows; extra ones without a minimum are refunded.
int qxPlayer_FitTiers(int rank, int refund)
{
    const int limit = LevelOf(QXBIN_LIMIT_POWER);
    // A limit level of 0 to 4 reads kOpenTier, a negative level opens all tiers, and one above 4
    // opens none; for example limit 1 gives tier 2, which opens tiers 0 to 2.
    const int openTier = limit >= 0 && limit <= 4 ? kOpenTier[limit] : (limit < 0 ? 3 : -1);
    for (int tier = kTiers - 1; tier >= 0; tier--) {
        // A tier above the open tier allows no powers at all.
        const int allowed = tier <= openTier ? kAllowed[rank][tier] : 0;
        int count = 0;
        for (int bin : kTierBins[tier])
            if (bin >= 0 && drevPlayer_GetLocalBin(bin) > 0.0f)
                count++;
        // With room to spare, every bin in the tier is marked assigned so that more of them can be
        // chosen.
        if (count < allowed) {
            for (int bin : kTierBins[tier])
                if (bin >= 0)
                    drevPlayer_SetLocalBinAssigned(bin, 1);
            continue;
        }
        // Over the limit, every bin in the tier whose minimum is below 1 is cleared and refunded,
        // not only the extra ones; bins with a minimum of 1 or more keep their levels.
        if (count > allowed) {
            for (int bin : kTierBins[tier]) {
                if (bin < 0 || MinOf(bin) >= 1)
                    continue;
                refund += LevelOf(bin);
                SetLevel(bin, 0);
            }
        }
        // Only the bins that still hold a level stay assigned.
        for (int bin : kTierBins[tier])
            if (bin >= 0 && drevPlayer_GetLocalBin(bin) > 0.0f)
                drevPlayer_SetLocalBinAssigned(bin, 1);
    }
    return refund;
}

} // namespace

int qxPlayer_SyncForcePowers(int rank, int bApplyMinimums)
{
    rank = ClampRank(rank);
    int budget = 0;
    // Minimum raising and starting powers exclude each other; without minimums there is no budget
    // and no refund before the tier fit.
    if (bApplyMinimums)
        budget = qxPlayer_ApplyMinimums(rank);
    else
        qxPlayer_GrantStartingPowers(rank);
    const int spent = qxPlayer_SpentPoints();
    int refund = 0;
    if (bApplyMinimums)
        refund = spent <= budget ? budget - spent : qxPlayer_TakeOverspend(spent - budget);
    // Every assigned mark is cleared first, so afterwards only the bins marked here or by
    // qxPlayer_FitTiers are assigned.
    for (int bin = QXBIN_LIMIT_POWER; bin <= QXBIN_LAST_POWER; bin++)
        if (IsPowerBin(bin))
            drevPlayer_SetLocalBinAssigned(bin, 0);
    if (rank > 0 || drevPlayer_GetLocalBin(QXBIN_LIMIT_POWER) > 0.0f)
        drevPlayer_SetLocalBinAssigned(QXBIN_LIMIT_POWER, 1);
    return qxPlayer_FitTiers(rank, refund);
}

void qxPlayer_ClearForcePowers()
{
    // Only the levels are zeroed; the flags and the stars stay as they are.
    for (int bin = QXBIN_LIMIT_POWER; bin <= QXBIN_LAST_POWER; bin++)
        if (IsPowerBin(bin))
            drevPlayer_SetLocalBin(bin, 0.0f);
}

void qxPlayer_UpdateRank()
{
    // Summed in long so that several levels near the clamp limit in Level cannot overflow int.
    const long points = (long)LevelOf(QXBIN_STARS) + LevelOf(QXBIN_RANK_STARS) + 2L * LevelOf(QXBIN_LIMIT_POWER) +
                        [] {
                            long sum = 0;
                            for (int bin = QXBIN_FIRST_POWER; bin <= QXBIN_LAST_POWER; bin++)
                                sum += LevelOf(bin);
                            return sum;
                        }();
    // Three points per rank, so 10 points give rank 3, clamped to 0..QXPLAYER_MAX_RANK.
    const long rank = points / 3;
    qxPlayer_SetRank(rank < 0 ? 0 : (rank > QXPLAYER_MAX_RANK ? QXPLAYER_MAX_RANK : (int)rank));
}

int qxPlayer_GetRank() { return LevelOf(QXBIN_RANK); }

void qxPlayer_SetRank(int rank) { drevPlayer_SetLocalBin(QXBIN_RANK, (float)rank); }

int qxPlayer_GetChoice() { return LevelOf(QXBIN_CHOICE); }

float qxPlayer_CalcSideBalance(int bNoCounters)
{
    const float choice = drevPlayer_GetLocalBin(QXBIN_CHOICE);
    // A fixed choice returns 100 or -100 at once and does not write the balance bin.
    if (choice == 1.0f)
        return 100.0f;
    if (choice == 2.0f)
        return -100.0f;
    float balance = 0.0f;
    if (!bNoCounters) {
        const float total = drevPlayer_GetLocalBin(QXBIN_BALANCE_B);
        // For example, A = 1 and B = 2 give 20 - 50 = -30; when B is not positive the balance
        // stays at 20.
        balance = total > 0.0f ? 20.0f - 100.0f * drevPlayer_GetLocalBin(QXBIN_BALANCE_A) / total : 20.0f;
    }
    if (!std::isfinite(balance))
        balance = 0.0f;
    balance = balance < -100.0f ? -100.0f : (balance > 100.0f ? 100.0f : balance);
    // Stored after the finite check and the clamp, so the bin always holds a value in -100..100.
    drevPlayer_SetLocalBin(QXBIN_BALANCE, balance);
    return balance;
}
