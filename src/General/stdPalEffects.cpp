// Palette effects: up to 32 owners each hold a request (filter, tint, add,
// fade); the per-frame update sums them and rebuilds the palette only when
// the sum changed, because setting a hardware palette is slow.
#include "General/stdPalEffects.h"

#include <cstring>

// Holds the sums from the last SumRequests, the per-kind enable switches and the changed flags. A
// kind's changed flag is cleared only while that kind is enabled.
stdPalEffectsState stdPalEffects_state;
// A slot's index is the handle that NewRequest returns and that the setters take.
stdPalEffectRequest stdPalEffects_aRequests[STDPALEFFECTS_MAX_REQUESTS];
// Number of slots in use: raised by NewRequest, lowered by FreeRequest and zeroed by
// FlushAllEffects.
int stdPalEffects_numRequests;

namespace {

// May be null; UpdatePalette then still builds the palette but sends nothing.
stdPalEffectsApplyFn g_apply;
// 256 entries of three bytes each, channel i % 3, where 0 is red, 1 green and 2 blue. It is
// rebuilt from the source on every update that applies an effect.
uint8_t g_working[768];

// Indices come from stdPalEffects_NewRequest, whose failure is -1; anything
// outside the table is ignored rather than written through.
stdPalEffectRequest* RequestAt(int index)
{
    if (index < 0 || index >= STDPALEFFECTS_MAX_REQUESTS)
        return nullptr;
    return &stdPalEffects_aRequests[index];
}

uint8_t ClampChannel(int value)
{
    return (uint8_t)(value < 0 ? 0 : value > 255 ? 255 : value);
}

// Truncation toward zero of a float that may lie far outside 0..255.
int TruncBounded(float value)
{
    // The negated test also sends NaN to -1024, which ClampChannel turns into 0. The bounds keep
    // the int cast defined, and 300.7 gives 300, later clamped to 255.
    if (!(value > -1024.0f))
        return -1024;
    if (value > 1024.0f)
        return 1024;
    return (int)value;
}

bool FilterNeutral(const stdPalEffectsState& s)
{
    // Filter values are keep flags. All zero means no filter, and the filter is then skipped,
    // since three zero flags would quarter every channel.
    return !s.filterRed && !s.filterGreen && !s.filterBlue;
}
bool TintNeutral(const stdPalEffectsState& s)
{
    return s.tintRed == 0.0f && s.tintGreen == 0.0f && s.tintBlue == 0.0f;
}
bool AddNeutral(const stdPalEffectsState& s)
{
    return !s.addRed && !s.addGreen && !s.addBlue;
}
bool FadeNeutral(const stdPalEffectsState& s)
{
    // Any fade at or above 1, and NaN, counts as no fade.
    return !(s.fade < 1.0f);
}

// The working palette starts as a copy of the source for the first step applied.
void EnsureCopied(bool* copied, const uint8_t* source)
{
    // The first effect applied copies the source, and later effects stack on that copy. When no
    // effect applies, g_working keeps its old contents.
    if (!*copied) {
        std::memcpy(g_working, source, sizeof g_working);
        *copied = true;
    }
}

} // namespace

void stdPalEffects_ResetEffect(stdPalEffect* effect)
{
    std::memset(effect, 0, sizeof *effect);
    // A zeroed fade would black out the palette; 1 leaves it unchanged.
    effect->fade = 1.0f;
}

void stdPalEffects_ResetState(stdPalEffectsState* state)
{
    std::memset(state, 0, sizeof *state);
    state->fade = 1.0f;
}

int stdPalEffects_Open(stdPalEffectsApplyFn apply)
{
    g_apply = apply;
    // Order: drop every request, reset the sums, flags and bActive, then enable all four kinds.
    stdPalEffects_FlushAllEffects();
    stdPalEffects_ResetState(&stdPalEffects_state);
    stdPalEffects_EnableKinds(1, 1, 1, 1);
    return 1;
}

void stdPalEffects_Close() {}

void stdPalEffects_SetCallback(stdPalEffectsApplyFn apply)
{
    g_apply = apply;
}

int stdPalEffects_NewRequest(int ownerId)
{
    // Takes the first free slot, or returns -1 when all are taken. The effect is reset so the new
    // request stays neutral until a setter runs.
    for (int i = 0; i < STDPALEFFECTS_MAX_REQUESTS; ++i) {
        stdPalEffectRequest& request = stdPalEffects_aRequests[i];
        if (request.bInUse)
            continue;
        stdPalEffects_ResetEffect(&request.effect);
        request.bInUse = 1;
        request.ownerId = ownerId;
        ++stdPalEffects_numRequests;
        return i;
    }
    return -1;
}

void stdPalEffects_FreeRequest(int index)
{
    stdPalEffectRequest* request = RequestAt(index);
    // An out-of-range index or a second free is ignored, so the count stays right.
    if (!request || !request->bInUse)
        return;
    request->bInUse = 0;
    --stdPalEffects_numRequests;
}

stdPalEffect* stdPalEffects_GetEffect(int index)
{
    stdPalEffectRequest* request = RequestAt(index);
    // A slot not in use still yields its effect. Writes to it are skipped by SumRequests and wiped
    // when NewRequest reuses the slot.
    return request ? &request->effect : nullptr;
}

void stdPalEffects_FlushAllEffects()
{
    for (stdPalEffectRequest& request : stdPalEffects_aRequests) {
        request.bInUse = 0;
        request.ownerId = 0;
        stdPalEffects_ResetEffect(&request.effect);
    }
    stdPalEffects_numRequests = 0;
}

void stdPalEffects_SetFilter(int index, int red, int green, int blue)
{
    // An index outside the table, including -1, changes nothing.
    if (stdPalEffect* e = stdPalEffects_GetEffect(index)) {
        e->filterRed = red;
        e->filterGreen = green;
        e->filterBlue = blue;
    }
}

void stdPalEffects_SetTint(int index, float red, float green, float blue)
{
    if (stdPalEffect* e = stdPalEffects_GetEffect(index)) {
        e->tintRed = red;
        e->tintGreen = green;
        e->tintBlue = blue;
    }
}

void stdPalEffects_SetAdd(int index, int red, int green, int blue)
{
    if (stdPalEffect* e = stdPalEffects_GetEffect(index)) {
        e->addRed = red;
        e->addGreen = green;
        e->addBlue = blue;
    }
}

void stdPalEffects_SetFade(int index, float fade)
{
    if (stdPalEffect* e = stdPalEffects_GetEffect(index))
        e->fade = fade;
}

void stdPalEffects_EnableKinds(int filter, int tint, int add, int fade)
{
    stdPalEffects_state.bFilterEnabled = filter;
    stdPalEffects_state.bTintEnabled = tint;
    stdPalEffects_state.bAddEnabled = add;
    stdPalEffects_state.bFadeEnabled = fade;
}

void stdPalEffects_Refresh()
{
    stdPalEffectsState& s = stdPalEffects_state;
    // Forces the next UpdatePalette past its early return even when the sums are unchanged.
    s.bFilterChanged = s.bTintChanged = s.bAddChanged = s.bFadeChanged = 1;
    s.bActive = 1;
}

void stdPalEffects_SumRequests()
{
    int filterRed = 0, filterGreen = 0, filterBlue = 0;
    float tintRed = 0.0f, tintGreen = 0.0f, tintBlue = 0.0f;
    int addRed = 0, addGreen = 0, addBlue = 0;
    // Fade is the minimum over the requests, starting at 1, so a request above 1 never brightens
    // the palette.
    float fade = 1.0f;
    for (const stdPalEffectRequest& request : stdPalEffects_aRequests) {
        if (!request.bInUse)
            continue;
        const stdPalEffect& e = request.effect;
        // Filters are ORed, so any owner keeping a channel keeps it. For example, (1,0,0) and
        // (0,1,0) give (1,1,0), and blue is quartered.
        filterRed |= e.filterRed;
        filterGreen |= e.filterGreen;
        filterBlue |= e.filterBlue;
        tintRed += e.tintRed;
        tintGreen += e.tintGreen;
        tintBlue += e.tintBlue;
        addRed += e.addRed;
        addGreen += e.addGreen;
        addBlue += e.addBlue;
        if (e.fade < fade)
            fade = e.fade;
    }

    stdPalEffectsState& s = stdPalEffects_state;
    // Flags are only set here, with exact float comparison. They stay set until UpdatePalette
    // processes an enabled kind.
    if (filterRed != s.filterRed || filterGreen != s.filterGreen || filterBlue != s.filterBlue)
        s.bFilterChanged = 1;
    if (tintRed != s.tintRed || tintGreen != s.tintGreen || tintBlue != s.tintBlue)
        s.bTintChanged = 1;
    if (addRed != s.addRed || addGreen != s.addGreen || addBlue != s.addBlue)
        s.bAddChanged = 1;
    if (fade != s.fade)
        s.bFadeChanged = 1;
    s.filterRed = filterRed;
    s.filterGreen = filterGreen;
    s.filterBlue = filterBlue;
    s.tintRed = tintRed;
    s.tintGreen = tintGreen;
    s.tintBlue = tintBlue;
    s.addRed = addRed;
    s.addGreen = addGreen;
    s.addBlue = addBlue;
    s.fade = fade;
}

void stdPalEffects_ApplyFilter(uint8_t* palette768, int keepRed, int keepGreen, int keepBlue)
{
    const int keep[3] = {keepRed, keepGreen, keepBlue};
    for (int i = 0; i < 768; ++i)
        if (!keep[i % 3])
            palette768[i] >>= 2;
}

void stdPalEffects_ApplyTint(uint8_t* palette768, float tintRed, float tintGreen, float tintBlue)
{
    // Each channel gains its own tint less half of the other two. With tint (0.5,0,0), red 100
    // gives 100+trunc(50.5)=150, and green 100 gives 100+trunc(-24.5)=76.
    const float factor[3] = {tintRed - (tintGreen + tintBlue) * 0.5f, tintGreen - (tintRed + tintBlue) * 0.5f,
                             tintBlue - (tintRed + tintGreen) * 0.5f};
    for (int i = 0; i < 768; ++i) {
        const int c = palette768[i];
        palette768[i] = ClampChannel(c + TruncBounded(factor[i % 3] * (float)c + 0.5f));
    }
}

void stdPalEffects_ApplyAdd(uint8_t* palette768, int red, int green, int blue)
{
    const int add[3] = {red, green, blue};
    for (int i = 0; i < 768; ++i)
        palette768[i] = ClampChannel(palette768[i] + add[i % 3]);
}

void stdPalEffects_ApplyFade(uint8_t* palette768, float fade)
{
    // Adding 0.5 rounds half up, so 101 at fade 0.5 gives 51. A negative fade clamps to 0.
    for (int i = 0; i < 768; ++i)
        palette768[i] = ClampChannel(TruncBounded((float)palette768[i] * fade + 0.5f));
}

void stdPalEffects_UpdatePalette(const uint8_t* palette768)
{
    stdPalEffects_SumRequests();
    stdPalEffectsState& s = stdPalEffects_state;
    // Summing runs on every call; the rebuild runs only when some flag is set. A disabled kind's
    // flag is never cleared, so this return is not taken while that flag stays set.
    if (!s.bFilterChanged && !s.bTintChanged && !s.bAddChanged && !s.bFadeChanged)
        return;

    // Fixed order: filter, tint, add, fade. Fade is last, so it also scales the added colour.
    bool copied = false;
    if (s.bFilterEnabled) {
        if (!FilterNeutral(s)) {
            EnsureCopied(&copied, palette768);
            stdPalEffects_ApplyFilter(g_working, s.filterRed, s.filterGreen, s.filterBlue);
        }
        s.bFilterChanged = 0;
    }
    if (s.bTintEnabled) {
        if (!TintNeutral(s)) {
            EnsureCopied(&copied, palette768);
            stdPalEffects_ApplyTint(g_working, s.tintRed, s.tintGreen, s.tintBlue);
        }
        s.bTintChanged = 0;
    }
    if (s.bAddEnabled) {
        if (!AddNeutral(s)) {
            EnsureCopied(&copied, palette768);
            stdPalEffects_ApplyAdd(g_working, s.addRed, s.addGreen, s.addBlue);
        }
        s.bAddChanged = 0;
    }
    if (s.bFadeEnabled) {
        if (!FadeNeutral(s)) {
            EnsureCopied(&copied, palette768);
            stdPalEffects_ApplyFade(g_working, s.fade);
        }
        s.bFadeChanged = 0;
    }

    if (copied) {
        s.bActive = 1;
        if (g_apply)
            g_apply(g_working);
    } else if (s.bActive) {
        // With nothing applied but a modified palette possibly on screen, the unmodified source is
        // sent. This happens only when some enabled kind is neutral.
        const bool someEnabledNeutral = (s.bFilterEnabled && FilterNeutral(s)) || (s.bTintEnabled && TintNeutral(s)) ||
                                        (s.bAddEnabled && AddNeutral(s)) || (s.bFadeEnabled && FadeNeutral(s));
        if (someEnabledNeutral && g_apply)
            g_apply(palette768);
    }
    // bActive is cleared only when all four sums are neutral, whatever the enable switches say.
    if (FilterNeutral(s) && TintNeutral(s) && AddNeutral(s) && FadeNeutral(s))
        s.bActive = 0;
}
