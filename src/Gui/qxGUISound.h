// The user's sound settings: music and effects volumes, mixing channels and
// positional sound, read at start-up, edited on the Sound tab and written
// back at shut-down (positional sound when it is changed).
#pragma once
#include "Gui/stdMenu.h"

#include <cstdint>

struct qxGUISoundSettings {
    float musicVolume;   // 0..1
    float sfxVolume;     // 0..1
    int32_t numChannels; // 8..24
    int32_t b3DChoice;   // the positional-sound choice, taking effect at the next start
};
extern qxGUISoundSettings qxGUISound_settings;
extern stdMenuRec qxGUISound_menu;

int qxGUISound_Startup();
void qxGUISound_Shutdown();
int qxGUISound_Show();
// Applies the music and effects volumes to the music module and the sound layer.
void qxGUISound_Apply();
