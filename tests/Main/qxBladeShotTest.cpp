// A lit blade in a recorded frame: the blade demo level's wielder seen by the
// game view's frame drawing with recording on; the shot taken after the test
// sets the blade's hook word differs from the one before in a small part.
#include "Engine/drevCamera.h"
#include "Engine/drevRender.h"
#include "Main/qxGame.h"
#include "Main/qxMain.h"
#include "Render/rendDrawList.h"
#include "Win95/stdDisplay.h"
#include "World/drevModel.h"
#include "World/worldTestUtil.h"
#include "genBlade.h"
#include "genScene.h"
#include <cstring>
#include "genText.h"
#include "genWorldFrame.h"
#include "pcxTestRead.h"
#include "bladeSceneTestUtil.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

constexpr int kW = GENSCENE_GOLDEN_WIDTH;

struct BladeShotTest : BladeSceneFixture {
    std::filesystem::path dir;
    std::filesystem::path cwd;

    int Depth() const override { return 8; } // the shots are 8-bit pictures
    void SetUp() override
    {
        BladeSceneFixture::SetUp();
        // A whole program run earlier in this process leaves its shot count
        // behind; the names here start from the first.
        qxGame_state = qxGameState{};
        dir = std::filesystem::temp_directory_path() / ("bladeshot-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        cwd = std::filesystem::current_path();
        std::filesystem::current_path(dir);
    }
    void TearDown() override
    {
        std::filesystem::current_path(cwd);
        std::filesystem::remove_all(dir);
        qxGame_frame = qxGame_defaultFrame;
        qxGame_state = qxGameState{};
        qxMain_devOptions.record = 0;
        BladeSceneFixture::TearDown();
    }
    // One recorded frame drawn by the game view into the test's page: the
    // shot read back.
    Picture RecordedFrame(const char* name)
    {
        EXPECT_TRUE(genWorldFrame_Place({"blade", 1, {3.9f, 1.2f, 0.55f}, {0.0f, 90.0f, 0.0f}}));
        stdDisplay_VBufferFill(target.color, 0, nullptr);
        rendCore_SetFlags(RENDCORE_BACKFACE_CULL | RENDCORE_AMBIENT_EXTRA | RENDCORE_CLEAR_ZBUFFER);
        rendDrawList_Reset();
        drevRender_SetFlags(DREVRENDER_VERTEX_LIGHT);
        qxGame_DrawFrame();
        return ReadPcx8(name);
    }
};

void Nothing() {}

TEST_F(BladeShotTest, ALitBladeShowsInARecordedShot)
{
    ASSERT_NE(LoadText(genBlade_Text(genBlade_DemoLevel())), nullptr) << (gLog.empty() ? "" : gLog.front());
    qxPlayer_RelinkInfos();
    // The demo guard wields a blade too; the one in view is the blader.
    drevThingRec* wielder = nullptr;
    for (int i = 0; i < qxPlayer_numBladeActors; i++)
        if (qxPlayer_aBladeActors[i].thing && !strcmp(qxPlayer_aBladeActors[i].thing->name, "blader1"))
            wielder = qxPlayer_aBladeActors[i].thing;
    ASSERT_NE(wielder, nullptr);
    ASSERT_TRUE(IsolateWielder(wielder));

    // The game view draws into the test's page; what needs a display (palette,
    // overlays, lines, the flip) stays out.
    qxGame_state.backBuffer = target.color;
    qxGame_state.zBuffer = target.zBuffer;
    qxGameFrameCalls frame = qxGame_defaultFrame;
    frame.clearBack = frame.eraseLines = frame.eraseIcons = frame.eraseHud = frame.eraseSight = frame.eraseScreen =
        frame.updatePalette = frame.drawPov = frame.stats = frame.drawSight = frame.drawScreen = frame.drawHud =
            frame.drawLines = frame.drawIcons = frame.colorOverlay = frame.present = Nothing;
    qxGame_frame = frame;
    qxMain_devOptions.record = 1;

    const Picture dark = RecordedFrame("SHOT0000.PCX");
    wielder->hookWord = 0x1 | 0x80;
    qxBlade_Tick(wielder, 0.02f);
    const Picture lit = RecordedFrame("SHOT0001.PCX");
    ASSERT_EQ(dark.width, kW);
    ASSERT_EQ(lit.width, kW);
    ASSERT_EQ(lit.pixels.size(), dark.pixels.size());
    int changed = 0;
    for (size_t i = 0; i < lit.pixels.size(); i++)
        changed += lit.pixels[i] != dark.pixels[i];
    EXPECT_GT(changed, 10) << "the blade's pixels appear in the second shot";
    EXPECT_LT(changed, (int)lit.pixels.size() / 4);
}

} // namespace
