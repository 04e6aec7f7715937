// Player profiles: "player\<name>\<name>.plr", a text file anybody may edit,
// so every number in it is clamped and every list bounded. A profile is
// written whole to a temporary file and then put in place, so a failed write
// keeps the old profile.
#include "Engine/drevState.h"
#include "Gameplay/drevControl.h"
#include "Gameplay/drevPlayer.h"
#include "Gameplay/drevWeapon.h"
#include "General/stdCore.h"
#include "General/stdScan.h"
#include "General/stdTextFile.h"
#include "General/stdUtil.h"
#include "Main/qxMain.h"
#include "Main/qxPlayer.h"
#include "Main/qxWin.h"
#include "Platform/platFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// The profile in memory holds the current name, the taunt strings and the seen-cutscene list with
// its count numSeen. Each taunt is a strdup copy owned here and freed when it is replaced.
qxPlayerProfileState qxPlayer_profile;

namespace {

// An empty routine, so every field of the default hook table can be called without a null test.
void None() {}

} // namespace

// The weapon and control modules write their own lines into the profile; the
// icon bar puts its keys in while it runs.
const qxPlayerProfileHooks qxPlayer_defaultProfileHooks = {
    .writeWeaponSettings = drevWeapon_WriteSettings,
    .readWeaponSettings = drevWeapon_ReadSettings,
    .writeBindings = drevControl_WriteBindings,
    .readBindings = drevControl_ReadBindings,
    .setDefaultBindings = drevControl_SetDefaults,
    .setDefaultIconKeys = None,
    .resetWeaponSettings = drevWeapon_SetDefaults,
    .setLocalBin = drevPlayer_SetLocalBin,
    .controlIsOpen = drevControl_IsOpen,
    .controlOpen = [] { drevControl_OpenInput(); },
    .controlClose = [] { drevControl_CloseInput(); },
    .controlSettings = []() -> uint32_t { return drevControl_settings; },
    .setWinKeyHook = qxWin_SetWinKeyHook,
};
// The hooks in use start as a copy of the defaults and can be replaced field by field. Every hook
// call in this file goes through this table.
qxPlayerProfileHooks qxPlayer_profileHooks = qxPlayer_defaultProfileHooks;

// Option keywords in file order. Entry k names the field that qxPlayer_Option(k) returns, so the
// two lists must keep the same order.
static const char* const kOptionNames[6] = {"fullsubtitles",  "disablecutscenes", "rotateoverlaymap",
                                            "drawstatus",     "crosshair",        "bladecam"};

namespace {

// Maps an option index to its field in qxMain_playerOptions. Callers pass only 0 to 5, since the
// index goes straight into a six-entry array.
int32_t* qxPlayer_Option(int index)
{
    qxPlayerOptions* o = &qxMain_playerOptions;
    int32_t* options[6] = {&o->fullsubtitles, &o->disablecutscenes, &o->rotateoverlaymap,
                           &o->drawstatus,    &o->crosshair,        &o->bladecam};
    return options[index];
}

// ---- Names ------------------------------------------------------------------------

int qxPlayer_IsNameChar(char16_t c)
{
    // Printable ASCII passes unless it is one of the ten characters in the string. For example,
    // 'a' passes while '\\' and '.' fail.
    if (c >= 0x20 && c <= 0x7E)
        return !strchr("\\/:*?\"<.>|", (char)c);
    // Outside printable ASCII, only codes inside one of these inclusive ranges pass. Everything
    // else is refused, including control codes below 0x20, because every range starts at 0xA1 or
    // above.
    static const char16_t kRanges[][2] = {{0xA1, 0xA1}, {0xBF, 0xC4}, {0xC7, 0xC8}, {0xCA, 0xCA}, {0xCD, 0xCD},
                                          {0xD1, 0xD2}, {0xD4, 0xD6}, {0xDA, 0xDA}, {0xDC, 0xDC}, {0xDF, 0xE4},
                                          {0xE7, 0xEF}, {0xF1, 0xF6}, {0xF9, 0xFC}};
    for (const auto& range : kRanges)
        if (c >= range[0] && c <= range[1])
            return 1;
    return 0;
}

int qxPlayer_IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

} // namespace

int qxPlayer_IsValidName(const char16_t* name)
{
    // Null and empty names are refused before any character is read.
    if (!name || !name[0])
        return 0;
    int length = 0;
    int allBlank = 1;
    for (; name[length]; length++) {
        // The length test comes before the character test, so a name of QXPLAYER_NAME_CHARS
        // characters or more fails. That leaves at most QXPLAYER_NAME_CHARS - 1 characters plus a
        // terminator.
        if (length >= QXPLAYER_NAME_CHARS - 1 || !qxPlayer_IsNameChar(name[length]))
            return 0;
        if (!qxPlayer_IsBlank(name[length]))
            allBlank = 0;
    }
    // Length is at least 1 here. "Kyle" passes, "Kyle " fails on its trailing blank, and "  "
    // fails as all blank; a leading blank is allowed.
    return !allBlank && !qxPlayer_IsBlank(name[length - 1]);
}

namespace {

// Keeps the low byte of each character. Every character that IsNameChar accepts is below 0x100, so
// for a valid name the byte is the whole code. The output is cut at size - 1 and at
// QXPLAYER_NAME_CHARS - 1 characters.
void qxPlayer_Narrow(const char16_t* name, char* out, int size)
{
    int i = 0;
    for (; name && name[i] && i < size - 1 && i < QXPLAYER_NAME_CHARS - 1; i++)
        out[i] = (char)(name[i] & 0xFF);
    out[i] = '\0';
}

} // namespace

// A valid name "Kyle" gives "player\Kyle\Kyle.plr". The result is 1 only when the value
// stdUtil_Format returns is below size, so a cut path is never used.
int qxPlayer_ProfilePath(const char16_t* name, char* path, int size)
{
    if (!qxPlayer_IsValidName(name))
        return 0;
    char narrow[QXPLAYER_NAME_CHARS];
    qxPlayer_Narrow(name, narrow, (int)sizeof narrow);
    return stdUtil_Format(path, (size_t)size, "player\\%s\\%s.plr", narrow, narrow) < size;
}

namespace {

// Copies at most QXPLAYER_NAME_CHARS - 1 characters and always terminates; the name is not
// validated here.
void qxPlayer_SetCurrentName(const char16_t* name)
{
    int i = 0;
    for (; name && name[i] && i < QXPLAYER_NAME_CHARS - 1; i++)
        qxPlayer_profile.name[i] = name[i];
    qxPlayer_profile.name[i] = 0;
}

// Frees the slot's old string before storing a fresh copy of text, or null.
void qxPlayer_SetTaunt(int slot, const char* text)
{
    free(qxPlayer_profile.aTaunts[slot]);
    qxPlayer_profile.aTaunts[slot] = text ? strdup(text) : nullptr;
}

} // namespace

// Frees every taunt and empties the name and the seen list. Options, bindings, weapon settings and
// difficulty are left as they are.
void qxPlayer_ClearProfile()
{
    for (int i = 0; i < QXPLAYER_NUM_TAUNTS; i++)
        qxPlayer_SetTaunt(i, nullptr);
    qxPlayer_profile.name[0] = 0;
    qxPlayer_profile.numSeen = 0;
}

// ---- Read -------------------------------------------------------------------------

namespace {

// Consumes up to six lines whatever they hold and matches each by keyword, so the order of the
// option lines does not matter. For example, "crosshair 1" sets qxMain_playerOptions.crosshair to
// 1. An unknown keyword is read and ignored.
void qxPlayer_ReadOptions()
{
    for (int i = 0; i < 6; i++) {
        if (!stdTextFile_ReadLine())
            return;
        char word[32];
        int value = 0;
        // %31s keeps the word inside its 32-byte buffer.
        if (stdScan_Format(stdTextFile_reader.lineBuffer, "%31s %d", word, &value) != 2) {
            STD_WARNING("Profile '%s', line %d: no option; skipped.\n", stdTextFile_reader.fileName,
                        (int)stdTextFile_reader.lineNumber);
            continue;
        }
        for (int k = 0; k < 6; k++)
            if (strcmp(word, kOptionNames[k]) == 0)
                *qxPlayer_Option(k) = value;
    }
}

void qxPlayer_ReadTaunts()
{
    for (int i = 0; i < QXPLAYER_NUM_TAUNTS; i++) {
        if (!stdTextFile_ReadLineEx(0))
            return;
        const char* line = stdTextFile_reader.lineBuffer;
        int number = 0;
        // The slot is chosen by the line's position i; the number after "taunt" only has to be
        // present. Once a line fails, slots from i onward keep whatever strings they held.
        if (stdScan_Format(line, "taunt %d", &number) != 1) {
            STD_WARNING("Profile '%s', line %d: no taunt; the taunts end there.\n", stdTextFile_reader.fileName,
                        (int)stdTextFile_reader.lineNumber);
            return;
        }
        const char* colon = strchr(line, ':');
        // The text after the first colon becomes the taunt. "taunt 3:Hello" stores "Hello", while
        // "taunt 3" with no colon stores null.
        qxPlayer_SetTaunt(i, colon ? colon + 1 : nullptr);
    }
}

// A count beyond the list's room reads only what fits; the rest is ignored.
void qxPlayer_ReadSeenList()
{
    // Resetting the count first means a profile without this section ends with an empty list.
    qxPlayer_profile.numSeen = 0;
    if (!stdTextFile_ReadLine() || !stdTextFile_TokenizeString(stdTextFile_reader.lineBuffer))
        return;
    // The header must be "numcutscenes <count>" with that exact lowercase key.
    if (stdTextFile_args.numTokens < 2 || strcmp(stdTextFile_args.tokens[0].key, "numcutscenes") != 0)
        return;
    int32_t wanted = 0;
    if (!stdScan_IntText(stdTextFile_args.tokens[1].key, &wanted)) {
        STD_WARNING("Profile '%s': the seen count '%s' is no number; no seen cutscene is read.\n",
                    stdTextFile_reader.fileName, stdTextFile_args.tokens[1].key);
        return;
    }
    if (wanted < 0 || wanted > QXPLAYER_MAX_SEEN)
        qxMain_LogPrint("A profile lists %d seen cutscenes; at most %d are read\n", wanted, QXPLAYER_MAX_SEEN);
    // Clamps the count to 0..QXPLAYER_MAX_SEEN after logging the raw value. A count of -4 reads
    // nothing; a count above the limit reads only QXPLAYER_MAX_SEEN lines.
    wanted = wanted < 0 ? 0 : (wanted > QXPLAYER_MAX_SEEN ? QXPLAYER_MAX_SEEN : wanted);
    for (int i = 0; i < wanted; i++) {
        if (!stdTextFile_ReadLine() || stdTextFile_TokenizeString(stdTextFile_reader.lineBuffer) < 2)
            return;
        qxPlayerSeenCutscene* seen = &qxPlayer_profile.aSeen[qxPlayer_profile.numSeen];
        int32_t value = 0;
        if (!stdScan_IntText(stdTextFile_args.tokens[1].key, &value)) {
            STD_WARNING("Profile '%s', line %d: no seen cutscene; the list ends there.\n", stdTextFile_reader.fileName,
                        (int)stdTextFile_reader.lineNumber);
            return;
        }
        // Names are cut to 31 characters, the same cut AppendSeen uses, so FindSeen compares names
        // of the same form.
        stdUtil_Format(seen->file, sizeof seen->file, "%.31s", stdTextFile_args.tokens[0].key);
        seen->value = value;
        qxPlayer_profile.numSeen++;
    }
}

} // namespace

// Returns 1 only after reading the file through. It returns 0 for an invalid name, a file that
// will not open, or a wrong version. The sections are read in the writer's order: version,
// difficulty, six options, taunts, weapon settings, bindings, seen list.
int qxPlayer_ReadPlayerFile(const char16_t* name)
{
    char path[QXPLAYER_PATH_SIZE];
    if (!qxPlayer_ProfilePath(name, path, (int)sizeof path))
        return 0;
    // The name is stored before the open, so a failed read still makes it the current name, which
    // later writes use.
    qxPlayer_SetCurrentName(name);
    if (!stdTextFile_Open(path))
        return 0;
    int version = 0;
    // The second ReadLine loads the difficulty line, so a file that ends after its version line is
    // refused too.
    if (!stdTextFile_ReadLine() || stdScan_Format(stdTextFile_reader.lineBuffer, "version %d", &version) != 1 ||
        version != QXPLAYER_PROFILE_VERSION || !stdTextFile_ReadLine()) {
        STD_ERROR("Profile '%s' is no version %d profile; refused.\n", path, QXPLAYER_PROFILE_VERSION);
        stdTextFile_Close();
        // A refused file sets difficulty to 1 and the default bindings; the rest of the state is
        // left untouched.
        drevGameState[DREVGAME_DIFFICULTY] = 1;
        qxPlayer_profileHooks.setDefaultBindings();
        return 0;
    }
    int difficulty = 1;
    if (stdScan_Format(stdTextFile_reader.lineBuffer, "diff %d", &difficulty) != 1)
        STD_WARNING("Profile '%s', line %d: no difficulty; normal is kept.\n", path,
                    (int)stdTextFile_reader.lineNumber);
    // Clamped to 0..2: "diff 5" gives 2, "diff -1" gives 0, and a missing line keeps 1.
    drevGameState[DREVGAME_DIFFICULTY] = (uint32_t)(difficulty < 0 ? 0 : (difficulty > 2 ? 2 : difficulty));
    qxPlayer_ReadOptions();
    qxPlayer_ReadTaunts();
    qxPlayer_profileHooks.readWeaponSettings();
    qxPlayer_profileHooks.readBindings();
    // The win-key hook is set from bit 0x40 of the control settings, after the bindings are read.
    qxPlayer_profileHooks.setWinKeyHook((qxPlayer_profileHooks.controlSettings() & 0x40) != 0);
    qxPlayer_ReadSeenList();
    stdTextFile_Close();
    return 1;
}

// ---- Write ------------------------------------------------------------------------

namespace {

// The && chain stops at the first failed header, option or taunt line. The later &= steps still
// run after a failure, so the result is 1 only if every write succeeded.
int qxPlayer_WriteLines()
{
    int ok = stdTextFile_Printf("version %d\n", QXPLAYER_PROFILE_VERSION) &&
             stdTextFile_Printf("diff %d\n", (int)drevGameState[DREVGAME_DIFFICULTY]);
    for (int i = 0; ok && i < 6; i++)
        ok = stdTextFile_Printf("%s %d\n", kOptionNames[i], (int)*qxPlayer_Option(i));
    for (int i = 0; ok && i < QXPLAYER_NUM_TAUNTS; i++) {
        const char* taunt = qxPlayer_profile.aTaunts[i];
        // A null taunt is written without a colon, which reads back as null.
        ok = taunt ? stdTextFile_Printf("taunt %d:%s\n", i, taunt) : stdTextFile_Printf("taunt %d\n", i);
    }
    ok &= qxPlayer_profileHooks.writeWeaponSettings() != 0;
    ok &= qxPlayer_profileHooks.writeBindings() != 0;
    ok &= stdTextFile_Printf("numCutscenes %d\n", (int)qxPlayer_profile.numSeen) != 0;
    for (int i = 0; i < qxPlayer_profile.numSeen; i++)
        ok &= stdTextFile_Printf("%s %d\n", qxPlayer_profile.aSeen[i].file, (int)qxPlayer_profile.aSeen[i].value) != 0;
    return ok;
}

} // namespace

// Written beside the profile first; only a complete file replaces it.
int qxPlayer_WritePlayerFile(const char16_t* name)
{
    // Returns 1 only if every line, the close, the read-back and the atomic replace all succeeded.
    char path[QXPLAYER_PATH_SIZE];
    if (!qxPlayer_ProfilePath(name, path, (int)sizeof path)) {
        qxMain_LogPrint("No profile is written without a valid player name\n");
        return 0;
    }
    char temp[QXPLAYER_PATH_SIZE + 8];
    // The temporary name is the path plus ".new", which the 8 extra bytes of temp leave room for.
    stdUtil_Format(temp, sizeof temp, "%s.new", path);
    platFile_MakeParentDirs(temp);
    if (!stdTextFile_OpenWrite(temp)) {
        qxMain_LogPrint("The profile %s could not be written\n", path);
        qxWin_NoteUserWrite(path, 0);
        return 0;
    }
    int ok = qxPlayer_WriteLines();
    // The handle is taken from the writer and cleared there, so this close reports its result and
    // CloseWrite does not close it again.
    stdFile_t handle = stdTextFile_writer.handle;
    stdTextFile_writer.handle = 0;
    ok &= stdPlatform_pHS->fileClose(handle) == 0;
    stdTextFile_CloseWrite();
    std::string text;
    // The finished temporary file is read back whole and written atomically over the real path.
    // Any earlier failure skips both steps, so the old profile stays.
    ok = ok && platFile_ReadAll(temp, text) && platFile_WriteAtomic(path, text.data(), text.size());
    // The temporary file is removed in every outcome.
    platFile_Remove(temp);
    if (!ok)
        qxMain_LogPrint("The profile %s could not be written; the old one is kept\n", path);
    qxWin_NoteUserWrite(path, ok);
    return ok;
}

// ---- Create and seen cutscenes ----------------------------------------------------

namespace {

// The control module is closed while a profile is rewritten (its bindings are
// read and written meanwhile) and opened again afterwards.
int qxPlayer_PauseControls()
{
    // Returns whether the controls were open, so the caller reopens only what it closed.
    int open = qxPlayer_profileHooks.controlIsOpen();
    if (open)
        qxPlayer_profileHooks.controlClose();
    return open;
}

void qxPlayer_ResumeControls(int open)
{
    if (open)
        qxPlayer_profileHooks.controlOpen();
}

// Exact-match linear search; returns -1 when the name is absent.
int qxPlayer_FindSeen(const char* file)
{
    for (int i = 0; i < qxPlayer_profile.numSeen; i++)
        if (strcmp(qxPlayer_profile.aSeen[i].file, file) == 0)
            return i;
    return -1;
}

// Appends to the in-memory list and writes; 1 listed or added.
int qxPlayer_AppendSeen(int value, const char* file)
{
    // A name already listed is not added twice, and nothing is written.
    if (qxPlayer_FindSeen(file) >= 0)
        return 1;
    // A full list refuses the entry without writing.
    if (qxPlayer_profile.numSeen >= QXPLAYER_MAX_SEEN)
        return 0;
    qxPlayerSeenCutscene* seen = &qxPlayer_profile.aSeen[qxPlayer_profile.numSeen++];
    stdUtil_Format(seen->file, sizeof seen->file, "%.31s", file);
    seen->value = value;
    // The result is that of writing the whole profile under the current name.
    return qxPlayer_WritePlayerFile(qxPlayer_profile.name);
}

} // namespace

// Sets every default, then reads any existing file at the path over them; a missing file leaves
// the defaults. It then marks two cutscenes seen and writes the profile.
void qxPlayer_CreatePlayer(const char16_t* name)
{
    char path[QXPLAYER_PATH_SIZE];
    if (!qxPlayer_ProfilePath(name, path, (int)sizeof path)) {
        qxMain_LogPrint("No profile is made for a name that is not valid\n");
        return;
    }
    platFile_MakeParentDirs(path);
    qxPlayer_profileHooks.setDefaultBindings();
    qxPlayer_profileHooks.setDefaultIconKeys();
    qxPlayer_profileHooks.setLocalBin(20, 0.0f);
    qxPlayer_profileHooks.setLocalBin(18, 0.0f);
    qxPlayer_profileHooks.resetWeaponSettings();
    qxMain_ResetPlayerOptions();
    qxPlayer_SetCurrentName(name);
    qxPlayer_profile.numSeen = 0;
    // The controls stay closed while the profile is read and written.
    int controls = qxPlayer_PauseControls();
    qxPlayer_ReadPlayerFile(name);
    // Each AppendSeen writes only when it adds an entry; the final write covers the case where
    // both names were already listed.
    qxPlayer_AppendSeen(1, "qxmintro.san");
    qxPlayer_AppendSeen(1, "s1l1ocs.san");
    qxPlayer_WritePlayerFile(name);
    qxPlayer_ResumeControls(controls);
}

// Refuses a null file or an invalid current name. Otherwise it rereads the profile so the append
// starts from the list on disk, then returns AppendSeen's result.
int qxPlayer_AddSeenCutscene(int value, const char* file)
{
    if (!file || !qxPlayer_IsValidName(qxPlayer_profile.name))
        return 0;
    int controls = qxPlayer_PauseControls();
    qxPlayer_ReadPlayerFile(qxPlayer_profile.name);
    int result = qxPlayer_AppendSeen(value, file);
    qxPlayer_ResumeControls(controls);
    return result;
}
