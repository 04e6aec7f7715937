// Control-set files: the current control bindings saved under a name into
// "controls\set%04d.ctm" and loaded back, from the Control options tab.
// A file is a version word (1), a 64-character description and the binding
// lines the control module writes.
#pragma once
#include "Gui/stdMenu.h"

#include <cstddef>
#include <cstdint>

enum : int {
    QXGUICONTROLSETS_VERSION = 1,
    QXGUICONTROLSETS_DESC_CHARS = 64,
    QXGUICONTROLSETS_HEADER_SIZE = 4 + 2 * QXGUICONTROLSETS_DESC_CHARS,
    QXGUICONTROLSETS_FILE_CHARS = 128,
    QXGUICONTROLSETS_MAX_SETS = 50,
    QXGUICONTROLSETS_ID_LIST = 12345,
};

struct qxGUIControlSetHeader {
    int32_t version;
    char16_t description[QXGUICONTROLSETS_DESC_CHARS]; // always terminated once read
};

// One listed set: its header and its file name (lower case, plain).
struct qxGUIControlSetRow {
    qxGUIControlSetHeader header;
    char fileName[QXGUICONTROLSETS_FILE_CHARS];
};

extern stdMenuRec qxGUIControlSets_menu;

int qxGUIControlSets_Startup();
void qxGUIControlSets_Shutdown();
// Save form (true) or load form: 1 or 12345 when done, -1 on Cancel or when
// a file could not be read or written.
int qxGUIControlSets_Show(int save);

// Reads a header from the bytes of a file; false when short or not version 1.
bool qxGUIControlSets_ParseHeader(const uint8_t* data, size_t size, qxGUIControlSetHeader* out);
// Loads the bindings of the file "controls\<fileName>" (plain names only);
// false when it cannot be read.
bool qxGUIControlSets_Load(const char* fileName);
// Writes the current bindings under the description into "controls\<fileName>";
// false (the old file kept) when it cannot be written.
bool qxGUIControlSets_Save(const char* fileName, const char16_t* description);
// The listed sets (valid after a listing) and their number.
int qxGUIControlSets_List();
const qxGUIControlSetRow* qxGUIControlSets_Row(int index);
void qxGUIControlSets_FreeList();
// The first "set%04d.ctm" name no listed set uses.
void qxGUIControlSets_NewName(char* out, size_t size);
