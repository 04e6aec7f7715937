// The character editor: the model of the current multiplayer character
// (among its personality's models) and its blade (side and tip materials),
// with a preview of the model, and the powers screen for the character.
#pragma once
#include "Gui/stdMenu.h"

#include <cstddef>
#include <cstdint>

struct stdBitmap;

enum : int {
    QXEDIT_NAME_CHARS = 32,
    QXEDIT_MAX_ENTRIES = 256,
    QXEDIT_PREVIEW_X = 315,
    QXEDIT_PREVIEW_Y = 115,
    QXEDIT_PREVIEW_SIZE = 260,
    QXEDIT_MODEL_DELAY_MS = 1000,
};

enum : int32_t {
    QXEDIT_ID_MODEL_PREV = 100,
    QXEDIT_ID_MODEL_NEXT = 101,
    QXEDIT_ID_BLADE_PREV = 102,
    QXEDIT_ID_BLADE_NEXT = 103,
    QXEDIT_ID_SAVE = 106,
    QXEDIT_ID_POWERS = 109,
    QXEDIT_EL_PREVIEW = 6,
    QXEDIT_EL_BLADE = 7,
    QXEDIT_EL_MODEL_NAME = 8,
};

struct qxEditBlade {
    int32_t present;
    char picture[QXEDIT_NAME_CHARS];
    char side[QXEDIT_NAME_CHARS];
    char tip[QXEDIT_NAME_CHARS];
    stdBitmap* bitmap;
};

struct qxEditModel {
    int32_t present;
    char file[QXEDIT_NAME_CHARS];
    char soundClass[QXEDIT_NAME_CHARS];
    int32_t personality;
};

struct qxEditBladeTable {
    int32_t count;
    qxEditBlade* entries; // count records, owned
};

struct qxEditModelTable {
    int32_t count;
    qxEditModel* entries;
};

extern stdMenuRec qxGUIEditCharacter_menu;

// The screens the editor opens and the model its preview loads (tests replace them).
struct qxGUIEditCharacterCalls {
    int (*showPowers)(int ranked, const char16_t* name);
    int (*loadPreviewModel)(const char* file); // 1 loaded
    void (*freePreviewModel)();
};
extern qxGUIEditCharacterCalls qxGUIEditCharacter_calls;
extern const qxGUIEditCharacterCalls qxGUIEditCharacter_defaultCalls;

int qxGUIEditCharacter_Startup();
void qxGUIEditCharacter_Shutdown();
// 106 when saved, -1 when cancelled.
int qxGUIEditCharacter_Show(int isNew);

// The two tables from their text: a count outside 0..lines-after-the-first
// gives an empty table; a line without all fields, with an index outside
// the table or a name that is no plain name is dropped. 1 when the count
// line was read.
int qxGUIEditCharacter_ParseBlades(const char* text, size_t size, qxEditBladeTable* table);
int qxGUIEditCharacter_ParseModels(const char* text, size_t size, qxEditModelTable* table);
void qxGUIEditCharacter_FreeBlades(qxEditBladeTable* table);
void qxGUIEditCharacter_FreeModels(qxEditModelTable* table);
// Read "misc\blades.dat" / "misc\models.dat" (missing: empty).
void qxGUIEditCharacter_ReadBlades(qxEditBladeTable* table);
void qxGUIEditCharacter_ReadModels(qxEditModelTable* table);
// The next (step +1) or previous (-1) model of the personality after from,
// wrapping; from itself when none has it.
int qxGUIEditCharacter_StepModel(const qxEditModelTable* table, int from, int step, int personality);
int qxGUIEditCharacter_StepBlade(const qxEditBladeTable* table, int from, int step);
// The preview's idle work with the time given (tests drive it).
void qxGUIEditCharacter_DrawPreview(uint32_t nowMs);
// The selections of the running editor.
int qxGUIEditCharacter_SelectedModel();
int qxGUIEditCharacter_SelectedBlade();
