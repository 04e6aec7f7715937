/*
 * Runs the escape menu's map screen. Show resets the shared qxGUIMap_state, and Open builds an
 * off-screen 8-bit buffer, a canvas and a camera, then marks the state live. The menu run-time
 * then loops until it returns, and Close frees everything in reverse order. While the menu runs,
 * qxGUIMap_Idle polls the held direction button and the spin toggle every QXGUIMAP_STEP_MS,
 * changes the eye matrix or the view and spin angles, and redraws only the view element. The
 * renderer, the menu loop and the clock all go through qxGUIMap_calls so they can be swapped out.
 */
#include "Gui/qxGUIMap.h"

#include "Gameplay/drevMapView.h"
#include "Gameplay/drevPlayer.h"
#include "Gui/qxGUI.h"
#include "Platform/platClock.h"
#include "Render/rendCamera.h"
#include "Render/rendCanvas.h"
#include "Render/rendCore.h"
#include "World/drevThing.h"

qxGUIMapState qxGUIMap_state;
stdMenuRec qxGUIMap_menu;
// Set only after openRenderer has succeeded, so Close calls closeRenderer just for a renderer that
// is open, even when the canvas or camera made after it failed.
static int qxGUIMap_rendererOpen;

// Eleven limits paired by index with the eleven colours below; the 11 that opens qxGUIMap_config
// is their shared count, so both tables must keep that length.
static const float qxGUIMap_aBandLimits[] = {0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 2.5f, 3.0f, 3.5f, 4.0f, 4.5f, 5.0f};
static const uint32_t qxGUIMap_aBandColors[] = {24, 25, 26, 18, 10, 19, 27, 28, 20, 21, 22};
static const drevMapViewConfig qxGUIMap_config = {
    11, qxGUIMap_aBandLimits, qxGUIMap_aBandColors, 255, 1, 251, 208, 44, {0, 56, 1, 55, 24},
};
// Start of the eye, two units back along -y; Step reads -eye.pos.y as the zoom distance, so a
// fresh view starts at distance 2.
static const rendVector3 qxGUIMap_eyeStart = {0.0f, -2.0f, 0.3f};
// Added to spinAngles on each spin tick, 5 on y per QXGUIMAP_STEP_MS, so 72 ticks add up to 360.
static const rendVector3 qxGUIMap_spinStep = {0.0f, 5.0f, 0.0f};

#define QXGUIMAP_EL(type, id, font, value, x, y, w, h, draw, click) \
    {type, id, font, {nullptr}, value, x, y, w, h, 1, 0, nullptr, draw, click, nullptr, {}, 0}
#define QXGUIMAP_BUTTON(id, bitmap, click) \
    QXGUIMAP_EL(STDMENU_PICTURE_BUTTON, id, 0, bitmap, -1, -1, -1, -1, nullptr, click)

// Index 1 must stay the custom view, because Redraw reaches it through QXGUIMAP_EL_VIEW. The
// button with id 1 is OK, which Show makes the Enter and Escape element. The ten direction buttons
// share HeldClick, which does nothing on a click: they act from Idle while held.
stdMenuElement qxGUIMap_aElements[] = {
    QXGUIMAP_EL(STDMENU_LABEL, 0, QXGUI_FONT_FL0, 0, 40, 360, 520, 20, nullptr, nullptr),
    QXGUIMAP_EL(STDMENU_CUSTOM, 0, 0, 0, QXGUIMAP_X, QXGUIMAP_Y, QXGUIMAP_WIDTH, QXGUIMAP_HEIGHT, qxGUIMap_DrawView,
                nullptr),
    QXGUIMAP_BUTTON(QXGUIMAP_ID_ZOOM_IN, 25, qxGUIMap_HeldClick),
    QXGUIMAP_BUTTON(QXGUIMAP_ID_ZOOM_OUT, 26, qxGUIMap_HeldClick),
    QXGUIMAP_BUTTON(QXGUIMAP_ID_LEFT, 21, qxGUIMap_HeldClick),
    QXGUIMAP_BUTTON(QXGUIMAP_ID_RIGHT, 22, qxGUIMap_HeldClick),
    QXGUIMAP_BUTTON(QXGUIMAP_ID_UP, 23, qxGUIMap_HeldClick),
    QXGUIMAP_BUTTON(QXGUIMAP_ID_DOWN, 24, qxGUIMap_HeldClick),
    QXGUIMAP_BUTTON(QXGUIMAP_ID_MOVE_LEFT, 27, qxGUIMap_HeldClick),
    QXGUIMAP_BUTTON(QXGUIMAP_ID_MOVE_RIGHT, 28, qxGUIMap_HeldClick),
    QXGUIMAP_BUTTON(QXGUIMAP_ID_MOVE_UP, 29, qxGUIMap_HeldClick),
    QXGUIMAP_BUTTON(QXGUIMAP_ID_MOVE_DOWN, 30, qxGUIMap_HeldClick),
    QXGUIMAP_BUTTON(QXGUIMAP_ID_SPIN, 31, qxGUIMap_SpinClick),
    QXGUIMAP_BUTTON(QXGUIMAP_ID_RESET, 32, qxGUIMap_ResetClick),
    QXGUIMAP_BUTTON(1, 20, nullptr),
    {STDMENU_END, 0, 0, {nullptr}, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, {}, 0},
};

namespace {

// Wraps rendCore_Open(0) to fit the openRenderer slot, which takes no argument.
int qxGUIMap_OpenRenderer() { return rendCore_Open(0); }

} // namespace

const qxGUIMapCalls qxGUIMap_defaultCalls = {
    .runMenu = stdMenu_Run,
    .openRenderer = qxGUIMap_OpenRenderer,
    .closeRenderer = rendCore_Close,
    .now = platClock_GetTicks,
};
// Starts as the real calls; tests overwrite it and can put qxGUIMap_defaultCalls back.
qxGUIMapCalls qxGUIMap_calls = qxGUIMap_defaultCalls;

int qxGUIMap_Startup()
{
    qxGUI_MenuDefaults(&qxGUIMap_menu, qxGUIMap_aElements, -1);
    // Idle is what repeats held buttons and turns a spinning view.
    qxGUIMap_menu.idle = qxGUIMap_Idle;
    qxGUI_InitMenu(&qxGUIMap_menu, qxGUI_aBitmaps[QXGUI_BM_FIELDLOG]);
    return 1;
}

void qxGUIMap_Shutdown() {}

namespace {

void qxGUIMap_ResetEye()
{
    // Puts the eye back at its start, dropping any zoom and sideways moves.
    rendMatrix_BuildTranslate(&qxGUIMap_state.eye, &qxGUIMap_eyeStart);
}

// Moves the world by minus the local player's position, so the player becomes the origin the later
// rotations turn around; with no local player the translation is zero.
void qxGUIMap_PlainPlacement()
{
    const drevThingRec* player = drevPlayer_pLocalThing;
    const rendVector3 minus = player ? rendVector3 {-player->position.x, -player->position.y, -player->position.z}
                                     : rendVector3 {0.0f, 0.0f, 0.0f};
    rendMatrix_BuildTranslate(&qxGUIMap_state.placement, &minus);
}

} // namespace

// Rebuilds the placement from scratch on each call, so the angles live only in spinAngles and
// viewAngles and a turn never compounds on an earlier matrix. The spin is pre-rotated in first,
// then the view angles.
void qxGUIMap_RebuildPlacement()
{
    qxGUIMap_PlainPlacement();
    rendMatrix_PreRotate(&qxGUIMap_state.placement, &qxGUIMap_state.spinAngles);
    rendMatrix_PreRotate(&qxGUIMap_state.placement, &qxGUIMap_state.viewAngles);
    rendMatrix_Normalize(&qxGUIMap_state.placement);
}

namespace {

void qxGUIMap_UseEye()
{
    // The camera exists only once Open has got through; before that, and after Close, nothing is
    // set.
    if (!qxGUIMap_state.live)
        return;
    rendCamera_SetCurrent(qxGUIMap_state.camera);
    rendCamera_SetEyeMatrix(&qxGUIMap_state.eye);
}

// The view covers its whole rectangle, so it is drawn without erasing; an
// element drawn so is not shown by itself, and the new picture must be.
void qxGUIMap_Redraw()
{
    stdMenuElement* view = &qxGUIMap_aElements[QXGUIMAP_EL_VIEW];
    stdMenu_DrawElement(view, &qxGUIMap_menu, 0);
    const stdRect rect = stdMenu_ElementRect(view);
    stdMenu_Present(&qxGUIMap_menu, &rect);
}

void qxGUIMap_Open()
{
    qxGUIMapState* s = &qxGUIMap_state;
    stdVBufferFormat format = {};
    format.width = QXGUIMAP_WIDTH;
    format.height = QXGUIMAP_HEIGHT;
    format.colorFormat = stdColor_cfIndexed8;
    // The buffer is cleared before the renderer is tried, so it is blank whatever fails next.
    s->buffer = stdDisplay_VBufferNew(&format, 0, 0, nullptr);
    if (s->buffer)
        stdDisplay_VBufferFill(s->buffer, 0, nullptr);
    // On any failure from here on, live stays 0: DrawView then only restores the background, and
    // Close still frees whatever was made.
    if (!s->buffer || !qxGUIMap_calls.openRenderer())
        return;
    // Recorded before the canvas and camera are made, so Close closes the renderer even if either
    // of them fails.
    qxGUIMap_rendererOpen = 1;
    // The canvas bounds are inclusive: 0..519 by 0..319 covers the 520 x 320 buffer.
    s->canvas = rendCanvas_New(0, s->buffer, nullptr, 0, 0, QXGUIMAP_WIDTH - 1, QXGUIMAP_HEIGHT - 1, 0);
    s->camera = rendCamera_New(90.0f, 1, 0.2f, 10.0f, 1.0f);
    if (!s->canvas || !s->camera)
        return;
    rendCamera_SetCanvas(s->camera, s->canvas);
    drevMapView_Startup(&qxGUIMap_config);
    qxGUIMap_ResetEye();
    qxGUIMap_PlainPlacement();
    // With zero angles the plain translation equals what RebuildPlacement would build.
    s->viewAngles = s->spinAngles = rendVector3 {0.0f, 0.0f, 0.0f};
    s->spinning = 0;
    // live is set last, after every object exists; UseEye and DrawView test it.
    s->live = 1;
    qxGUIMap_UseEye();
}

void qxGUIMap_Close()
{
    qxGUIMapState* s = &qxGUIMap_state;
    // Frees in reverse order of making: the camera, which holds the canvas, goes before the
    // canvas, then the renderer closes, then the buffer the canvas drew into is freed.
    drevMapView_Shutdown();
    if (s->camera)
        rendCamera_Free(s->camera);
    if (s->canvas)
        rendCanvas_Free(s->canvas);
    if (qxGUIMap_rendererOpen)
        qxGUIMap_calls.closeRenderer();
    qxGUIMap_rendererOpen = 0;
    if (s->buffer)
        stdDisplay_VBufferFree(s->buffer);
    *s = qxGUIMapState {};
}

} // namespace

int qxGUIMap_Show()
{
    // Clears a previous show's pointers and angles, so Open starts from zero and the nextStepMs
    // and nextSpinMs deadlines are 0.
    qxGUIMap_state = qxGUIMapState {};
    qxGUIMap_Open();
    // OK is the screen's only way out: Return and Escape take it too.
    stdMenuElement* ok = stdMenu_FindElement(&qxGUIMap_menu, 1);
    stdMenu_SetEnterElement(&qxGUIMap_menu, ok);
    stdMenu_SetEscapeElement(&qxGUIMap_menu, ok);
    // Close runs whatever the menu returns, so each Show frees what its Open made.
    const int result = qxGUIMap_calls.runMenu(&qxGUIMap_menu);
    qxGUIMap_Close();
    return result;
}

// Each draw clears the buffer to colour 0, renders one frame of the map with the current
// placement, and copies the whole buffer onto the surface at the view's position, 40, 40. When the
// state is not live it renders nothing and, if asked to erase, restores the menu background behind
// the view.
void qxGUIMap_DrawView(stdMenuElement* element, stdMenuRec* menu, tVBuffer* surface, int erase)
{
    qxGUIMapState* s = &qxGUIMap_state;
    if (!surface || !stdMenu_DrawAllowed())
        return;
    if (!s->live) {
        if (erase) {
            const stdRect r = stdMenu_ElementRect(element);
            stdMenu_RestoreBackground(menu, &r);
        }
        return;
    }
    rendCamera_SetCurrent(s->camera);
    stdDisplay_VBufferFill(s->buffer, 0, nullptr);
    rendCore_StartFrame();
    drevMapView_Draw(s->camera, &s->placement);
    rendCore_EndFrame();
    stdDisplay_VBufferCopy(surface, s->buffer, QXGUIMAP_X, QXGUIMAP_Y, nullptr, 0);
}

// Held buttons act from Idle, which reads menu->pressed; the click itself changes nothing.
int qxGUIMap_HeldClick(stdMenuElement*, stdMenuRec*, int, int, int) { return 0; }

int qxGUIMap_SpinClick(stdMenuElement*, stdMenuRec*, int, int, int)
{
    // Only toggles the flag. Idle does the turning while it is set, and a second click stops the
    // view at its current angle.
    qxGUIMap_state.spinning = !qxGUIMap_state.spinning;
    return 0;
}

// Puts the eye, the placement and both angle sets back to their start and redraws at once.
// spinning is left as it was, so a spinning view keeps turning from zero.
int qxGUIMap_ResetClick(stdMenuElement*, stdMenuRec*, int, int, int)
{
    qxGUIMapState* s = &qxGUIMap_state;
    qxGUIMap_ResetEye();
    qxGUIMap_PlainPlacement();
    s->viewAngles = s->spinAngles = rendVector3 {0.0f, 0.0f, 0.0f};
    qxGUIMap_UseEye();
    qxGUIMap_Redraw();
    return 0;
}

namespace {

// Compares through a signed difference so the test holds when the millisecond clock wraps. For
// example, with when = 0xFFFFFFF0 and now = 5, now - when is 21, so the step is due.
bool qxGUIMap_Due(uint32_t now, uint32_t when) { return (int32_t)(now - when) >= 0; }

void qxGUIMap_MoveEye(float x, float y, float z)
{
    const rendVector3 v = {x, y, z};
    rendMatrix_PostTranslate(&qxGUIMap_state.eye, &v);
    // The new eye is set on the camera before the redraw renders with it.
    qxGUIMap_UseEye();
    qxGUIMap_Redraw();
}

void qxGUIMap_Turn(float pitch, float yaw)
{
    qxGUIMap_state.viewAngles.x += pitch;
    qxGUIMap_state.viewAngles.y += yaw;
    qxGUIMap_RebuildPlacement();
    qxGUIMap_Redraw();
}

// Zoom moves the eye along y in 0.1 steps: in while the distance -eye.pos.y is above 0.3, out
// while it is below 10. Pitch changes in 5-degree steps and is checked before each step, so from 0
// it stops at exactly -90 or 90: -85 steps to -90, and -90 does not move. Yaw has no limit.
void qxGUIMap_Step(int id)
{
    qxGUIMapState* s = &qxGUIMap_state;
    const float distance = -s->eye.pos.y;
    switch (id) {
    case QXGUIMAP_ID_ZOOM_IN:
        if (distance > 0.3f)
            qxGUIMap_MoveEye(0.0f, 0.1f, 0.0f);
        break;
    case QXGUIMAP_ID_ZOOM_OUT:
        if (distance < 10.0f)
            qxGUIMap_MoveEye(0.0f, -0.1f, 0.0f);
        break;
    case QXGUIMAP_ID_MOVE_LEFT: qxGUIMap_MoveEye(0.1f, 0.0f, 0.0f); break;
    case QXGUIMAP_ID_MOVE_RIGHT: qxGUIMap_MoveEye(-0.1f, 0.0f, 0.0f); break;
    case QXGUIMAP_ID_MOVE_UP: qxGUIMap_MoveEye(0.0f, 0.0f, -0.1f); break;
    case QXGUIMAP_ID_MOVE_DOWN: qxGUIMap_MoveEye(0.0f, 0.0f, 0.1f); break;
    case QXGUIMAP_ID_LEFT: qxGUIMap_Turn(0.0f, 5.0f); break;
    case QXGUIMAP_ID_RIGHT: qxGUIMap_Turn(0.0f, -5.0f); break;
    case QXGUIMAP_ID_UP:
        if (s->viewAngles.x > -90.0f)
            qxGUIMap_Turn(-5.0f, 0.0f);
        break;
    case QXGUIMAP_ID_DOWN:
        if (s->viewAngles.x < 90.0f)
            qxGUIMap_Turn(5.0f, 0.0f);
        break;
    default: break;
    }
}

} // namespace

// Runs as the menu's idle hook. A held button with id 100 to 109 steps once, then again each
// QXGUIMAP_STEP_MS while it stays held. SPIN and RESET, ids 110 and 111, fall outside the range
// and act only on a click. In a tick where a held button's step is due, the spin waits for a later
// tick.
void qxGUIMap_Idle(stdMenuRec* menu)
{
    qxGUIMapState* s = &qxGUIMap_state;
    const uint32_t now = qxGUIMap_calls.now();
    const stdMenuElement* held = menu->pressed;
    if (held && held->id >= QXGUIMAP_ID_ZOOM_IN && held->id <= QXGUIMAP_ID_MOVE_DOWN &&
        qxGUIMap_Due(now, s->nextStepMs)) {
        qxGUIMap_Step(held->id);
        // The next step comes 50 ms after this one: a step at 1000 makes the next one due at 1050.
        s->nextStepMs = now + QXGUIMAP_STEP_MS;
    } else if (s->spinning && qxGUIMap_Due(now, s->nextSpinMs)) {
        s->spinAngles.x += qxGUIMap_spinStep.x;
        s->spinAngles.y += qxGUIMap_spinStep.y;
        s->spinAngles.z += qxGUIMap_spinStep.z;
        qxGUIMap_RebuildPlacement();
        qxGUIMap_Redraw();
        s->nextSpinMs = now + QXGUIMAP_STEP_MS;
    }
}
