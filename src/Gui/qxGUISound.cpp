// The Sound tab and the sound values kept between runs. Values read back are
// held to their ranges: a settings file edited by hand must not hand the
// mixer 40 channels or the sound layer a volume of 3.
#include "Gui/qxGUISound.h"

#include "Engine/drevMusic.h"
#include "Engine/drevSoundMixer.h"
#include "Gui/qxGUI.h"
#include "Gui/qxGUIDialog.h"
#include "Gui/qxGUISetup.h"
#include "Main/qxStrings.h"
#include "Win95/stdRegistry.h"
#include "Win95/stdSound.h"

#include <cmath>

// Music 1.0, effects 0.8, 16 channels and no positional sound until Startup reads the registry.
qxGUISoundSettings qxGUISound_settings = {1.0f, 0.8f, 16, 0};
stdMenuRec qxGUISound_menu;

// Indices into qxGUISound_aElements. The channel slider counts from the minimum, so its position 0
// means 8 channels.
enum : int {
    QXGUISOUND_EL_3D = 7,
    QXGUISOUND_EL_MUSIC = 10,
    QXGUISOUND_EL_SFX = 14,
    QXGUISOUND_EL_CHANNELS = 18,
    QXGUISOUND_EL_OK = 22,
    QXGUISOUND_EL_CANCEL = 23,
    QXGUISOUND_MIN_CHANNELS = 8,
    QXGUISOUND_MAX_CHANNELS = 24,
};

// Sliders are built with no maximum; Startup sets each one's range.
#define QXGUISOUND_SLIDER(max, x, y, hint) \
    QXGUISETUP_ELEMENT(STDMENU_SLIDER, 0, 0, nullptr, 0, x, y, 320, 30, hint)
#define QXGUISOUND_SMALL(text, x, y, w, h) \
    QXGUISETUP_ELEMENT(STDMENU_LABEL, 0, QXGUI_FONT_SMALL0, text, 3, x, y, w, h, nullptr)

static stdMenuElement qxGUISound_aElements[] = {
    QXGUISETUP_TOP_TABS,
    QXGUISETUP_CHECK(u"GUI_ENABLE3DSOUND", 30, 150, 240, 40, u"GUI_ENABLE3DSOUND_HINT"),
    QXGUISOUND_SMALL(nullptr, 0, 0, 0, 0), // unused slot 8
    QXGUISOUND_SMALL(u"GUI_MUSICVOLUME", 340, 140, 220, 20),
    QXGUISOUND_SLIDER(100, 300, 160, u"GUI_MUSICVOLUME_HINT"),
    QXGUISOUND_SMALL(u"GUI_OFF", 300, 190, 40, 20),
    QXGUISOUND_SMALL(u"GUI_MAX", 580, 190, 40, 20),
    QXGUISOUND_SMALL(u"GUI_SFXVOLUME", 340, 220, 220, 20),
    QXGUISOUND_SLIDER(100, 300, 245, u"GUI_SFXVOLUME_HINT"),
    QXGUISOUND_SMALL(u"GUI_OFF", 300, 280, 40, 20),
    QXGUISOUND_SMALL(u"GUI_MAX", 580, 280, 40, 20),
    QXGUISOUND_SMALL(u"GUI_DIGICHANNELS", 340, 310, 220, 20),
    QXGUISOUND_SLIDER(16, 300, 335, u"GUI_DIGICHANNELS_HINT"),
    QXGUISOUND_SMALL(u"GUI_8", 310, 370, 40, 20),
    QXGUISOUND_SMALL(u"GUI_16", 450, 370, 40, 20),
    QXGUISOUND_SMALL(u"GUI_24", 590, 370, 40, 20),
    QXGUISETUP_OK,
    QXGUISETUP_CANCEL,
    QXGUISETUP_END,
};

namespace {

// A non-finite value gives the fallback; anything else is clamped, so 3 becomes 1 and -0.5 becomes
// 0.
float qxGUISound_Volume(float value, float fallback)
{
    if (!std::isfinite(value))
        return fallback;
    return value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
}

// Clamped to 8..24: 40 becomes 24 and 2 becomes 8.
int32_t qxGUISound_Channels(int32_t value)
{
    return value < QXGUISOUND_MIN_CHANNELS ? QXGUISOUND_MIN_CHANNELS
           : value > QXGUISOUND_MAX_CHANNELS ? QXGUISOUND_MAX_CHANNELS
                                             : value;
}

// Whole percent, rounded down: 0.805 shows 80. The small allowance keeps a
// volume stored from a slider (80 x 0.01 is a hair under 0.8) at its
// position, so OK without a change does not lower it by one each time.
int32_t qxGUISound_Percent(float volume) { return (int32_t)(volume * 100.0f + 0.001f); }

} // namespace

// Pushes all three settings out; the positional-sound choice is not touched here.
void qxGUISound_Apply()
{
    drevMusic_SetUserVolume(qxGUISound_settings.musicVolume);
    stdSound_SetMasterVolume(qxGUISound_settings.sfxVolume);
    drevSoundMixer_limit = qxGUISound_settings.numChannels;
}

int qxGUISound_Startup()
{
    stdMenuElement* e = qxGUISound_aElements;
    e[8].visible = 0;
    e[QXGUISOUND_EL_MUSIC].maximum = 100;
    e[QXGUISOUND_EL_SFX].maximum = 100;
    // 24 - 8 gives 16 steps, one for each channel count from 8 to 24.
    e[QXGUISOUND_EL_CHANNELS].maximum = QXGUISOUND_MAX_CHANNELS - QXGUISOUND_MIN_CHANNELS;
    for (int slider : {QXGUISOUND_EL_MUSIC, QXGUISOUND_EL_SFX, QXGUISOUND_EL_CHANNELS})
        e[slider].bitmapPair = qxGUI_aSliderPictures;
    qxGUISetup_PrepareMenu(&qxGUISound_menu, qxGUISound_aElements, 0xFFFF, 0xFFFF);
    qxGUISoundSettings& s = qxGUISound_settings;
    // Each registry read falls back to the current value and is then clamped, so a missing key
    // keeps the default and a bad one is pulled into range.
    s.musicVolume = qxGUISound_Volume(stdRegistry_GetFloat("musicVolume", s.musicVolume), 1.0f);
    s.sfxVolume = qxGUISound_Volume(stdRegistry_GetFloat("sfxVolume", s.sfxVolume), 0.8f);
    s.numChannels = qxGUISound_Channels(stdRegistry_GetInt("numChannels", s.numChannels));
    stdSound_state.bLowRate = stdRegistry_GetInt("bLowRes", stdSound_state.bLowRate) != 0;
    // At start-up the stored choice becomes both the live positional state and the remembered
    // choice.
    const int32_t want3D = stdRegistry_GetInt("b3DSound", s.b3DChoice) != 0;
    stdSound_state.b3D = want3D;
    s.b3DChoice = want3D;
    qxGUISound_Apply();
    return 1;
}

void qxGUISound_Shutdown()
{
    stdRegistry_SetFloat("musicVolume", qxGUISound_settings.musicVolume);
    stdRegistry_SetFloat("sfxVolume", qxGUISound_settings.sfxVolume);
    stdRegistry_SetInt("numChannels", qxGUISound_settings.numChannels);
}

int qxGUISound_Show()
{
    stdMenuRec* menu = &qxGUISound_menu;
    stdMenuElement* e = menu->elements;
    qxGUISoundSettings& s = qxGUISound_settings;
    // The 3D box is shown only when the sound layer reports bVendor; while hidden, its choice is
    // never changed.
    const int hasPositional = stdSound_state.bVendor != 0;
    qxGUI_HighlightTab(menu, QXGUI_ID_TAB_FIRST, 104, 103);
    e[QXGUISOUND_EL_3D].value = s.b3DChoice;
    e[QXGUISOUND_EL_3D].visible = hasPositional;
    e[QXGUISOUND_EL_MUSIC].value = qxGUISound_Percent(s.musicVolume);
    e[QXGUISOUND_EL_SFX].value = qxGUISound_Percent(s.sfxVolume);
    // 16 channels puts the slider at 8.
    e[QXGUISOUND_EL_CHANNELS].value = s.numChannels - QXGUISOUND_MIN_CHANNELS;
    qxGUI_DisableSetupTabs(menu, 0);
    stdMenu_SetEnterElement(menu, &e[QXGUISOUND_EL_OK]);
    stdMenu_SetEscapeElement(menu, &e[QXGUISOUND_EL_CANCEL]);
    // Any result but OK leaves the settings and the sound layer untouched.
    if (stdMenu_Run(menu) != QXGUI_ID_OK)
        return QXGUI_ID_CANCEL;
    // Slider 80 gives 0.8; the old value is the fallback only if the product is not finite.
    s.musicVolume = qxGUISound_Volume((float)e[QXGUISOUND_EL_MUSIC].value * 0.01f, s.musicVolume);
    s.sfxVolume = qxGUISound_Volume((float)e[QXGUISOUND_EL_SFX].value * 0.01f, s.sfxVolume);
    s.numChannels = qxGUISound_Channels(e[QXGUISOUND_EL_CHANNELS].value + QXGUISOUND_MIN_CHANNELS);
    const int32_t box = e[QXGUISOUND_EL_3D].value != 0;
    // A changed 3D choice is saved at once and the live state is left alone, with a message that a
    // restart is needed. Volumes and channels are saved only at Shutdown.
    if (hasPositional && box != s.b3DChoice) {
        qxGUIDialog_Message(qxStrings_Get("GUISOUND_WARNING"), qxStrings_Get("GUISOUND_MUSTRESTART"));
        s.b3DChoice = box;
        stdRegistry_SetBool("b3DSound", box);
    }
    qxGUISound_Apply();
    return QXGUI_ID_OK;
}
