// The names of the inputs: fifteen axes and the keyboard scan codes, joystick
// buttons and hat directions and mouse buttons, as string-table keys.
#include "Gui/qxGUIKeyboard.h"

#include "Main/qxStrings.h"

#include <cstdint>

namespace {

// A code and its string-table key; kKeyNames is searched for a code by a linear scan.
struct KeyName {
    int32_t code;
    const char* name;
};

// Indexed directly by axis id, so ids 0..14 each have a name and any other id gets AXIS_UNKNOWN.
const char* const kAxisNames[] = {
    "AXIS_JOY1_X", "AXIS_JOY1_Y", "AXIS_JOY1_Z", "AXIS_JOY1_R", "AXIS_JOY1_U",  "AXIS_JOY1_V",  "AXIS_JOY2_X", "AXIS_JOY2_Y",
    "AXIS_JOY2_Z", "AXIS_JOY2_R", "AXIS_JOY2_U", "AXIS_JOY2_V", "AXIS_MOUSE_X", "AXIS_MOUSE_Y", "AXIS_MOUSE_Z",
};

// Codes below 256 are keyboard scan codes, with gaps where no key is named. Codes 256 to 299 cover
// the two joysticks, each with eight buttons and four hat directions, and then four mouse buttons.
// The order affects only search time, since the lookup scans entries until a code matches.
const KeyName kKeyNames[QXGUIKEYBOARD_NUM_KEY_NAMES] = {
    {1, "DIK_ESCAPE"}, {2, "DIK_1"}, {3, "DIK_2"}, {4, "DIK_3"}, {5, "DIK_4"}, {6, "DIK_5"}, {7, "DIK_6"},
    {8, "DIK_7"}, {9, "DIK_8"}, {10, "DIK_9"}, {11, "DIK_0"}, {12, "DIK_MINUS"}, {13, "DIK_EQUALS"},
    {14, "DIK_BACK"}, {15, "DIK_TAB"}, {16, "DIK_Q"}, {17, "DIK_W"}, {18, "DIK_E"}, {19, "DIK_R"}, {20, "DIK_T"},
    {21, "DIK_Y"}, {22, "DIK_U"}, {23, "DIK_I"}, {24, "DIK_O"}, {25, "DIK_P"}, {26, "DIK_LBRACKET"},
    {27, "DIK_RBRACKET"}, {28, "DIK_RETURN"}, {29, "DIK_LCONTROL"}, {30, "DIK_A"}, {31, "DIK_S"}, {32, "DIK_D"},
    {33, "DIK_F"}, {34, "DIK_G"}, {35, "DIK_H"}, {36, "DIK_J"}, {37, "DIK_K"}, {38, "DIK_L"}, {39, "DIK_SEMICOLON"},
    {40, "DIK_APOSTROPHE"}, {41, "DIK_GRAVE"}, {42, "DIK_LSHIFT"}, {43, "DIK_BACKSLASH"}, {44, "DIK_Z"},
    {45, "DIK_X"}, {46, "DIK_C"}, {47, "DIK_V"}, {48, "DIK_B"}, {49, "DIK_N"}, {50, "DIK_M"}, {51, "DIK_COMMA"},
    {52, "DIK_PERIOD"}, {53, "DIK_SLASH"}, {54, "DIK_RSHIFT"}, {55, "DIK_MULTIPLY"}, {56, "DIK_LMENU"},
    {57, "DIK_SPACE"}, {58, "DIK_CAPITAL"}, {59, "DIK_F1"}, {60, "DIK_F2"}, {61, "DIK_F3"}, {62, "DIK_F4"},
    {63, "DIK_F5"}, {64, "DIK_F6"}, {65, "DIK_F7"}, {66, "DIK_F8"}, {67, "DIK_F9"}, {68, "DIK_F10"},
    {69, "DIK_NUMLOCK"}, {70, "DIK_SCROLL"}, {71, "DIK_NUMPAD7"}, {72, "DIK_NUMPAD8"}, {73, "DIK_NUMPAD9"},
    {74, "DIK_SUBTRACT"}, {75, "DIK_NUMPAD4"}, {76, "DIK_NUMPAD5"}, {77, "DIK_NUMPAD6"}, {78, "DIK_ADD"},
    {79, "DIK_NUMPAD1"}, {80, "DIK_NUMPAD2"}, {81, "DIK_NUMPAD3"}, {82, "DIK_NUMPAD0"}, {83, "DIK_DECIMAL"},
    {87, "DIK_F11"}, {88, "DIK_F12"}, {100, "DIK_F13"}, {101, "DIK_F14"}, {102, "DIK_F15"}, {112, "DIK_KANA"},
    {121, "DIK_CONVERT"}, {123, "DIK_NOCONVERT"}, {125, "DIK_YEN"}, {141, "DIK_NUMPADEQUALS"},
    {144, "DIK_CIRCUMFLEX"}, {145, "DIK_AT"}, {146, "DIK_COLON"}, {147, "DIK_UNDERLINE"}, {148, "DIK_KANJI"},
    {149, "DIK_STOP"}, {150, "DIK_AX"}, {151, "DIK_UNLABELED"}, {156, "DIK_NUMPADENTER"}, {157, "DIK_RCONTROL"},
    {179, "DIK_NUMPADCOMMA"}, {181, "DIK_DIVIDE"}, {183, "DIK_SYSRQ"}, {184, "DIK_RMENU"}, {199, "DIK_HOME"},
    {200, "DIK_UP"}, {201, "DIK_PRIOR"}, {203, "DIK_LEFT"}, {205, "DIK_RIGHT"}, {207, "DIK_END"}, {208, "DIK_DOWN"},
    {209, "DIK_NEXT"}, {210, "DIK_INSERT"}, {211, "DIK_DELETE"}, {219, "DIK_LWIN"}, {220, "DIK_RWIN"},
    {221, "DIK_APPS"},
    {256, "KEY_JOY1_B1"}, {257, "KEY_JOY1_B2"}, {258, "KEY_JOY1_B3"}, {259, "KEY_JOY1_B4"}, {260, "KEY_JOY1_B5"},
    {261, "KEY_JOY1_B6"}, {262, "KEY_JOY1_B7"}, {263, "KEY_JOY1_B8"}, {272, "KEY_JOY1_HLEFT"}, {273, "KEY_JOY1_HUP"},
    {274, "KEY_JOY1_HRIGHT"}, {275, "KEY_JOY1_HDOWN"}, {276, "KEY_JOY2_B1"}, {277, "KEY_JOY2_B2"},
    {278, "KEY_JOY2_B3"}, {279, "KEY_JOY2_B4"}, {280, "KEY_JOY2_B5"}, {281, "KEY_JOY2_B6"}, {282, "KEY_JOY2_B7"},
    {283, "KEY_JOY2_B8"}, {292, "KEY_JOY2_HLEFT"}, {293, "KEY_JOY2_HUP"}, {294, "KEY_JOY2_HRIGHT"},
    {295, "KEY_JOY2_HDOWN"}, {296, "KEY_MOUSE_B1"}, {297, "KEY_MOUSE_B2"}, {298, "KEY_MOUSE_B3"},
    {299, "KEY_MOUSE_B4"},
};

} // namespace

// Returns a key, not display text. Axis 2 gives AXIS_JOY1_Z, key code 299 gives KEY_MOUSE_B4, and
// code 84, which has no entry, gives KEY_UNKNOWN.
const char* qxGUIKeyboard_InputKey(int id, int isAxis)
{
    if (isAxis)
        return id >= 0 && id < (int)(sizeof kAxisNames / sizeof kAxisNames[0]) ? kAxisNames[id] : "AXIS_UNKNOWN";
    for (const KeyName& k : kKeyNames)
        if (k.code == id)
            return k.name;
    // The fallback key means callers always get a key they can look up, even for a code with no
    // entry.
    return "KEY_UNKNOWN";
}

// The key is localised through qxStrings_Get, so unnamed inputs show the text stored for the two
// UNKNOWN keys.
const char16_t* qxGUIKeyboard_InputText(int id, int isAxis) { return qxStrings_Get(qxGUIKeyboard_InputKey(id, isAxis)); }
