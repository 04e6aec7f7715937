// Palette effects: owners take request slots with a channel filter, tint,
// additive colour and fade; once a frame the requests are summed and, when
// the sum changed, one modified palette goes to the apply callback.
#pragma once
#include <cstdint>

// One owner's request. All zero with fade 1 is neutral. The filter fields are keep flags, tints
// are float factors, adds are signed channel offsets, and fade is a multiplier.
struct stdPalEffect {
    int32_t filterRed;
    int32_t filterGreen;
    int32_t filterBlue;
    float tintRed;
    float tintGreen;
    float tintBlue;
    int32_t addRed;
    int32_t addGreen;
    int32_t addBlue;
    float fade;
};

struct stdPalEffectRequest {
    // Nonzero while the slot is taken; SumRequests reads only slots with this set.
    int32_t bInUse;
    int32_t ownerId;
    stdPalEffect effect;
};

// The sums mirror stdPalEffect, the enables choose which kinds UpdatePalette applies, and bActive
// is nonzero while a modified palette may be in use. The changed flags are set by SumRequests or
// Refresh and cleared when UpdatePalette processes an enabled kind.
struct stdPalEffectsState {
    int32_t bActive;
    int32_t bFilterEnabled;
    int32_t bTintEnabled;
    int32_t bAddEnabled;
    int32_t bFadeEnabled;
    int32_t filterRed;
    int32_t filterGreen;
    int32_t filterBlue;
    float tintRed;
    float tintGreen;
    float tintBlue;
    int32_t addRed;
    int32_t addGreen;
    int32_t addBlue;
    float fade;
    int32_t bFilterChanged;
    int32_t bTintChanged;
    int32_t bAddChanged;
    int32_t bFadeChanged;
};

// NewRequest returns -1 once all 32 slots are taken.
enum : int { STDPALEFFECTS_MAX_REQUESTS = 32 };

// Receives 768 bytes, three channels per entry; UpdatePalette ignores the return value.
typedef int (*stdPalEffectsApplyFn)(const uint8_t* palette768);

extern stdPalEffectsState stdPalEffects_state;
extern stdPalEffectRequest stdPalEffects_aRequests[STDPALEFFECTS_MAX_REQUESTS];
extern int stdPalEffects_numRequests;

int stdPalEffects_Open(stdPalEffectsApplyFn apply);
void stdPalEffects_Close();
void stdPalEffects_SetCallback(stdPalEffectsApplyFn apply);
int stdPalEffects_NewRequest(int ownerId);
void stdPalEffects_FreeRequest(int index);
stdPalEffect* stdPalEffects_GetEffect(int index);
void stdPalEffects_FlushAllEffects();
void stdPalEffects_SetFilter(int index, int red, int green, int blue);
void stdPalEffects_SetTint(int index, float red, float green, float blue);
void stdPalEffects_SetAdd(int index, int red, int green, int blue);
void stdPalEffects_SetFade(int index, float fade);
void stdPalEffects_EnableKinds(int filter, int tint, int add, int fade);
void stdPalEffects_Refresh();
// The source pointer itself is passed to the callback when the effects fall back to neutral.
void stdPalEffects_UpdatePalette(const uint8_t* palette768);
void stdPalEffects_ResetState(stdPalEffectsState* state);
void stdPalEffects_ResetEffect(stdPalEffect* effect);
void stdPalEffects_SumRequests();
void stdPalEffects_ApplyFilter(uint8_t* palette768, int keepRed, int keepGreen, int keepBlue);
void stdPalEffects_ApplyTint(uint8_t* palette768, float tintRed, float tintGreen, float tintBlue);
void stdPalEffects_ApplyAdd(uint8_t* palette768, int red, int green, int blue);
void stdPalEffects_ApplyFade(uint8_t* palette768, float fade);
