// A lit blade in a drawn frame: the blade demo level's wielder, linked with
// its red blade and given a small body, seen through the world renderer with
// the game layer's draw hook (the guard and the door, which stand in the
// view, left out); the frame with the blade's hook word set differs from the
// one without, in a small part of it.
#include "Engine/drevCamera.h"
#include "Engine/drevRender.h"
#include "World/drevModel.h"
#include "Render/rendDrawList.h"
#include "Win95/stdDisplay.h"
#include "World/worldTestUtil.h"
#include "genBlade.h"
#include "genScene.h"
#include "genText.h"
#include "genWorldFrame.h"
#include "bladeSceneTestUtil.h"
#include "qxGameTestUtil.h"

namespace {

struct BladeFrameTest : BladeSceneFixture {
    std::vector<uint16_t> Frame()
    {
        EXPECT_TRUE(genWorldFrame_Place({"blade", 1, {3.9f, 1.2f, 0.55f}, {0.0f, 90.0f, 0.0f}}));
        genWorldFrame_Draw(&target, DREVRENDER_VERTEX_LIGHT, 0);
        std::vector<uint16_t> pixels;
        stdDisplay_VBufferLock(target.color);
        for (int y = 0; y < GENSCENE_GOLDEN_HEIGHT; y++) {
            const uint16_t* row = reinterpret_cast<const uint16_t*>(target.color->pixels + y * target.color->format.pitch);
            pixels.insert(pixels.end(), row, row + GENSCENE_GOLDEN_WIDTH);
        }
        stdDisplay_VBufferUnlock(target.color);
        return pixels;
    }
};

TEST_F(BladeFrameTest, ALitBladeShowsInTheFrame)
{
    ASSERT_NE(LoadText(genBlade_Text(genBlade_DemoLevel())), nullptr) << (gLog.empty() ? "" : gLog.front());
    qxPlayer_RelinkInfos();
    // The demo guard wields a blade too; the one in view is the blader.
    ASSERT_EQ(qxPlayer_numBladeActors, 2);
    qxPlayerInfo& info = qxPlayer_aBladeActors[1];
    drevThingRec* wielder = info.thing;
    ASSERT_NE(wielder, nullptr);
    ASSERT_STREQ(wielder->name, "blader1");
    ASSERT_NE(wielder, nullptr);
    ASSERT_NE(wielder->puppetClass, nullptr);
    ASSERT_NE(info.bladePolyline.edgeFace.material, nullptr);

    ASSERT_TRUE(IsolateWielder(wielder));
    const std::vector<uint16_t> dark = Frame();
    wielder->hookWord = 0x1 | 0x80;
    qxBlade_Tick(wielder, 0.02f);
    ASSERT_FLOAT_EQ(info.bladePolyline.length, 0.12f);
    const std::vector<uint16_t> lit = Frame();
    int changed = 0;
    for (size_t i = 0; i < lit.size(); i++)
        changed += lit[i] != dark[i];
    EXPECT_GT(changed, 10);
    EXPECT_LT(changed, (int)lit.size() / 4);
}

} // namespace
