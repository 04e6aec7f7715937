// The game layer's share of a 640 x 480 frame in 8 and 16 bits: the message
// lines (five shown), the status panels in their steady state (nothing
// changed, copied to the screen), the icon bar and the sight overlay; beside
// the present of the same frame.
#include "General/stdBitmap.h"
#include "General/stdCore.h"
#include "General/stdFont.h"
#include "Gameplay/drevPlayer.h"
#include "Main/qxConsole.h"
#include "Main/qxGame.h"
#include "Main/qxHud.h"
#include "Main/qxHudInv.h"
#include "Main/qxHudSight.h"
#include "Main/qxMain.h"
#include "Platform/platSystem.h"
#include "Win95/stdDisplay.h"
#include "World/drevThing.h"
#include "genBitmap.h"
#include "genFont.h"
#include "genText.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Swallows every print hook's text and returns 0, so engine messages never reach the console while
// the game layer is being timed.
int Quiet(const char*, ...) { return 0; }

// The local player that drevPlayer_pLocalThing points at; Setup resets it on every call.
drevThingRec gPlayer;

// Builds a sample bitmap of the given depth, frame count, size and seed, stores its bytes as an
// in-memory file under name, then loads it back through stdBitmap_Load as any file would be.
stdBitmap* Bitmap(const std::string& name, int bpp, int frames, int w, int h, uint32_t seed)
{
    const genBytes bytes = genBitmap_Build(genBitmap_Sample(bpp, 0, frames, w, h, seed));
    genText_MemPut(name, std::string(bytes.begin(), bytes.end()));
    return stdBitmap_Load(name.c_str(), 0, 0);
}

// Engine start-up and the display device open only once per process (bStarted); the video mode,
// console lines, panels, sight and player are set again on each call, so each depth argument
// switches the whole layer. Returns false when no device opens or the chosen mode has another
// depth.
bool Setup(int bpp)
{
    static stdPlatformHooks hooks;
    static bool bStarted = false;
    if (!bStarted) {
        platSystem_SetHeadless(true);
        stdCore_InitDefaultHooks(&hooks);
        genText_MemInstall(&hooks);
        hooks.printError = hooks.printWarning = hooks.printStatus = hooks.printVerbose = hooks.printMessage = Quiet;
        stdCore_Startup(&hooks);
        stdDisplay_Startup();
        const stdDisplayDeviceCaps caps = {1, 0, 0, 1, 1};
        if (!stdDisplay_Open(stdDisplay_FindClosestDevice(&caps)))
            return false;
        bStarted = true;
    }
    stdVideoMode wanted{};
    wanted.format.width = 640;
    wanted.format.height = 480;
    wanted.format.colorFormat.colorMode = bpp == 8 ? 0 : 1;
    wanted.format.colorFormat.bpp = bpp;
    // A ramp palette: entry i holds i mod 256.
    uint8_t palette[768];
    for (int i = 0; i < 768; i++)
        palette[i] = (uint8_t)i;
    const int mode = stdDisplay_FindClosestMode(&wanted, stdDisplay_aVideoModes, stdDisplay_numVideoModes);
    // The closest mode may have another depth, so that case fails here and the benchmark is
    // skipped.
    if (!stdDisplay_SetMode(mode, palette, 1) || stdDisplay_curVideoMode.format.colorFormat.bpp != bpp)
        return false;

    qxMain_displaySettings.viewSize = 8;
    qxGameViewSize sizes[QXGAME_NUM_VIEW_SIZES];
    qxGame_ComputeViewSizes(640, 480, sizes);
    qxGame_state.backBuffer = &stdDisplay_backBuffer;
    qxGame_state.screenWidth = 640;
    qxGame_state.screenHeight = 480;
    // The view rectangle of size 8 on the 640 x 480 screen, the same size just set in
    // qxMain_displaySettings.
    qxGame_state.view = qxGame_ViewRectOf(sizes[8], 640, 480);

    const genBytes font = genFont_Build(genFont_TestFont(bpp, 12));
    genText_MemPut("msg.sft", std::string(font.begin(), font.end()));
    stdFontRec* message = stdFont_Load("msg.sft", 0, 0);
    if (!message || !qxConsole_OpenLinesWith(message, 640))
        return false;
    // Every console line gets text, so each erase and draw handles the full set of lines.
    for (int i = 0; i < QXCONSOLE_NUM_LINES; i++)
        qxConsole_SetLineNarrow(200 + i, "A message line of the game layer");

    qxHud_Startup();
    // The first two bitmaps are 160 x 64 with one frame, the rest 90 x 8 with eight frames, each
    // with its index as seed.
    for (int i = 0; i < QXHUD_NUM_BITMAPS; i++)
        qxHud_state.aBitmaps[i] = Bitmap("hud" + std::to_string(i) + ".bm", bpp, i < 2 ? 1 : 8, i < 2 ? 160 : 90,
                                         i < 2 ? 64 : 8, (uint32_t)i);
    for (int i = 0; i < QXHUD_NUM_FONTS; i++)
        qxHud_state.aFonts[i] = stdFont_Load("msg.sft", 0, 0);
    // The panels sit in the bottom corners: the right one at 640 - 160 = 480, both 64 rows up, the
    // height of the 160 x 64 bitmaps.
    qxHud_state.leftX = 0;
    qxHud_state.leftY = 480 - 64;
    qxHud_state.rightX = 640 - 160;
    qxHud_state.rightY = 480 - 64;
    qxHud_state.opened = 1;

    // Static because qxHudSight_overlay keeps a pointer to it; 288 and 208 are 320 and 240 less
    // half of the 64-pixel sight bitmap.
    static qxHudOverlayElement sight{nullptr, "", "", 'C', 320, 240, 288, 208};
    sight.bitmap = Bitmap("sight.bm", bpp, 1, 64, 64, 9);
    qxHudSight_overlay.aElements = &sight;
    qxHudSight_overlay.loaded = 1;

    gPlayer = drevThingRec{};
    gPlayer.type = DREVTHING_PLAYER;
    gPlayer.typeFlags = 0x20000000;
    gPlayer.actor.health = gPlayer.actor.maxHealth = 100.0f;
    drevPlayer_pLocalThing = &gPlayer;
    return true;
}

void GameLayer()
{
    // Every element is erased before any is drawn, so no erase wipes out a freshly drawn element.
    qxConsole_EraseLines();
    qxHudInv_Erase();
    qxHud_Erase();
    qxHudSight_Erase();
    qxHudSight_Draw();
    qxHud_Draw();
    qxConsole_DrawLines();
    qxHudInv_Draw();
}

void BM_GameLayer(benchmark::State& state)
{
    if (!Setup((int)state.range(0))) {
        state.SkipWithError("no 640 x 480 mode of that depth");
        return;
    }
    for (auto _ : state)
        GameLayer();
}
BENCHMARK(BM_GameLayer)->Arg(8)->Arg(16)->Unit(benchmark::kMicrosecond);

void BM_Present(benchmark::State& state)
{
    if (!Setup((int)state.range(0))) {
        state.SkipWithError("no 640 x 480 mode of that depth");
        return;
    }
    // The present of the frame alone, the baseline beside the game layer's time.
    for (auto _ : state)
        stdDisplay_Flip();
}
BENCHMARK(BM_Present)->Arg(8)->Arg(16)->Unit(benchmark::kMicrosecond);

} // namespace
