// The Direct3D device layer on the recording 3D device: device descriptions
// and batch limits, the complete render state, triangle runs with only the
// changed states, the vertex and buffer limits, the checks of the executing
// device, the z-buffer clear and the colour overlay.
#include <cstring>

#include "Win95/std3DTestUtil.h"

namespace {

using StateList = std::vector<std::pair<uint32_t, uint32_t>>;

plat3DTLVertex Vertex(float x, float y)
{
    plat3DTLVertex v = {};
    v.sx = x;
    v.sy = y;
    v.rhw = 1.0f;
    v.color = 0xFFFFFFFFu;
    return v;
}

std3DTriangle Tri(uint32_t a, uint32_t b, uint32_t c, uint32_t flags, std3DCachedTexture* texture = nullptr)
{
    return {{a, b, c}, flags, texture};
}

class std3DTest : public std3DFixture {
protected:
    // A batch of four vertices with the given triangles, executed.
    void RunBatch(const std::vector<std3DTriangle>& triangles, int vertexCount = 4)
    {
        // A batch has to run in this order: start, add vertices, emit the process-vertices
        // instruction, add triangles, then execute. Every step must return 1, so a refusal
        // anywhere stops the test at that step.
        ASSERT_EQ(std3D_StartBatch(), 1);
        std::vector<plat3DTLVertex> v(vertexCount, Vertex(1, 2));
        ASSERT_EQ(std3D_AddVertices(v.data(), vertexCount), 1);
        ASSERT_EQ(std3D_EmitProcessVertices(), 1);
        ASSERT_EQ(std3D_AddTriangles(triangles.data(), (int)triangles.size()), 1);
        ASSERT_EQ(std3D_ExecuteBatch(), 1);
    }
};

// ---------------------------------------------------------------------------
// Devices.

TEST_F(std3DTest, DeviceDescriptionsAndBatchLimits)
{
    // With the hardware colour model at 0 the device has no hardware description, so the emulation
    // description below is the one kept. Its last field of 1000 vertices still yields a batch
    // limit of 512, as the fourth row of want shows.
    plat3DDeviceInfo emulated = std3DTest_Device(0, 0, 0);
    emulated.hardware.colorModel = 0; // no hardware description: the emulation one is kept
    emulated.emulation = {PLAT3D_COLOR_MONO | PLAT3D_COLOR_RGB, PLAT3D_TEXCAPS_SQUAREONLY,
                          PLAT3D_SHADECAPS_ALPHAFLATSTIPPLED, 0, PLAT3D_CMPCAPS_LESS, PLAT3D_DEPTH_8 | PLAT3D_DEPTH_16,
                          0, 0, 1000};
    // Passing 300 to the alpha device gives it a 300-vertex batch limit. The other devices get
    // 512.
    const std::vector<plat3DDeviceInfo> list = {std3DTest_AlphaDevice(0), std3DTest_AlphaDevice(300),
                                                std3DTest_NoVertexAlphaDevice(), emulated};
    plat3DRecord_SetDevices(list.data(), (int)list.size());
    ASSERT_EQ(std3D_Startup(), 1);
    ASSERT_EQ(std3D_numDevices, 4);

    // Each row holds the flags expected of std3D_aDevices at the same index. The fourth row shows
    // that stippled alpha alone sets bVertexAlpha and adds a render depth (0x18 against 0x10).
    const struct {
        int hardware, perspective, zBuffer, alphaTextures, stippled, vertexAlpha, squareOnly;
        uint32_t renderDepths;
        int batchLimit;
    } want[] = {
        {1, 1, 1, 1, 0, 1, 0, 0x10, 512},
        {1, 1, 1, 1, 0, 1, 0, 0x10, 300},
        {1, 1, 1, 1, 0, 0, 0, 0x10, 512},
        {0, 0, 0, 0, 1, 1, 1, 0x18, 512}, // stippled alone counts as vertex alpha; 1000 vertices: 512
    };
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        const std3DDevice& d = std3D_aDevices[i];
        EXPECT_EQ(d.bHardware, want[i].hardware);
        EXPECT_EQ(d.bPerspective, want[i].perspective);
        EXPECT_EQ(d.bZBuffer, want[i].zBuffer);
        EXPECT_EQ(d.bAlphaTextures, want[i].alphaTextures);
        EXPECT_EQ(d.bStippledAlphaOnly, want[i].stippled);
        EXPECT_EQ(d.bVertexAlpha, want[i].vertexAlpha);
        EXPECT_EQ(d.bSquareOnly, want[i].squareOnly);
        EXPECT_EQ(d.renderDepths, want[i].renderDepths);
        EXPECT_EQ(d.maxTexWidth, 256);
        // The batch limit only exists while a device is open. Each device is therefore opened,
        // read and closed before the next one.
        ASSERT_EQ(std3D_Open(i, 1), 1);
        EXPECT_EQ(std3D_batchVertexLimit, want[i].batchLimit);
        std3D_Close();
    }
}

TEST_F(std3DTest, ClosestDeviceScores)
{
    // The software device copies the hardware description into its emulation one, then narrows it
    // to mono colour with no z-buffer depths. A hardware colour model of 0 then marks it as not
    // hardware.
    plat3DDeviceInfo software = std3DTest_Device(0, 0, 0);
    software.emulation = software.hardware;
    software.emulation.colorModel = PLAT3D_COLOR_MONO;
    software.emulation.zBufferDepths = 0;
    software.hardware.colorModel = 0;
    const std::vector<plat3DDeviceInfo> list = {software, std3DTest_AlphaDevice(), std3DTest_AlphaDevice()};
    plat3DRecord_SetDevices(list.data(), 3);
    ASSERT_EQ(std3D_Startup(), 1);
    // The same want is reused for every row, and only these four fields are filled in. With no
    // exact match, the first device with the highest score wins.
    std3DDevice want = {};
    const struct {
        int hardware, perspective, zBuffer;
        uint32_t colorModels;
        int best;
    } rows[] = {
        {1, 1, 1, PLAT3D_COLOR_RGB, 1}, // exact: the first hardware device
        {0, 0, 0, PLAT3D_COLOR_MONO, 0}, // exact: the software device
        {0, 1, 1, PLAT3D_COLOR_RGB, 1}, // no exact match: the first scoring 3
        {1, 0, 0, 0x4, 0},               // no colour model shared: the first scoring 2
    };
    for (const auto& row : rows) {
        want.bHardware = row.hardware;
        want.bPerspective = row.perspective;
        want.bZBuffer = row.zBuffer;
        want.colorModels = row.colorModels;
        EXPECT_EQ(std3D_FindClosestDevice(&want), row.best);
    }
}

TEST_F(std3DTest, OpenRefusalsAndTheZFunction)
{
    const std::vector<plat3DDeviceInfo> list = {std3DTest_AlphaDevice(),
                                                std3DTest_Device(PLAT3D_TEXCAPS_PERSPECTIVE, 0, 0, 0, 0,
                                                                 PLAT3D_CMPCAPS_LESS)};
    plat3DRecord_SetDevices(list.data(), 2);
    ASSERT_EQ(std3D_Startup(), 1);
    // Indices 2 and -1 both lie outside the two devices, so both opens return 0.
    EXPECT_EQ(std3D_Open(2, 1), 0);
    EXPECT_EQ(std3D_Open(-1, 1), 0);
    ASSERT_EQ(std3D_Open(0, 1), 1);
    // Only one device can be open at a time, so a second open is refused until std3D_Close.
    EXPECT_EQ(std3D_Open(0, 1), 0) << "a device is open already";
    EXPECT_EQ(std3D_bHasZBuffer, 1);
    // The alpha device gets a GREATER z function, so the z-buffer clear writes 0.
    EXPECT_EQ(std3D_zFunc, (uint32_t)PLAT3D_CMP_GREATER);
    plat3DRecord_ClearEvents();
    ASSERT_EQ(std3D_ClearZBuffer(), 1);
    auto clears = EventsOf(PLAT3D_REC_CLEARZ);
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0].a, 0u) << "'greater' keeps larger depths: cleared to 0";
    // The clear packs width into the low 16 bits and height into the high: 640 | 480 << 16 is
    // 0x01E00280.
    EXPECT_EQ(clears[0].c, 640u | 480u << 16);
    std3D_Close();

    // Device 1 lists only the LESS comparison, so LESS is chosen. The clear value is then the
    // largest 16-bit depth, 0xFFFF.
    ASSERT_EQ(std3D_Open(1, 1), 1);
    EXPECT_EQ(std3D_zFunc, (uint32_t)PLAT3D_CMP_LESS);
    plat3DRecord_ClearEvents();
    ASSERT_EQ(std3D_ClearZBuffer(), 1);
    EXPECT_EQ(EventsOf(PLAT3D_REC_CLEARZ).at(0).a, 0xFFFFu);
    std3D_Close();

    // The render-state word is set before std3D_Open and read by it. Removing both z bits yields a
    // device with no z-buffer and a clear that returns 0.
    std3D_renderState = STD3D_RS_INITIAL & ~(STD3D_RS_ZTEST | STD3D_RS_ZWRITE);
    ASSERT_EQ(std3D_Open(0, 1), 1);
    EXPECT_EQ(std3D_bHasZBuffer, 0) << "no z bits in the word: no z-buffer";
    EXPECT_EQ(std3D_ClearZBuffer(), 0);
}

TEST_F(std3DTest, CompleteRenderStateInItsOrder)
{
    Open({std3DTest_AlphaDevice()});
    // Initialising writes the whole state list inside one BEGINSCENE/ENDSCENE pair.
    ASSERT_EQ(std3D_InitRenderState(), 1);
    const auto& ev = plat3DRecord_Events();
    ASSERT_GE(ev.size(), 2u);
    EXPECT_EQ(ev.front().kind, PLAT3D_REC_BEGINSCENE);
    EXPECT_EQ(ev.back().kind, PLAT3D_REC_ENDSCENE);
    // All 25 states are expected in exactly this order. On this alpha device the z function is
    // GREATER.
    const StateList want = {
        {PLAT3D_RS_TEXTUREPERSPECTIVE, 1},
        {PLAT3D_RS_TEXTUREMAG, PLAT3D_FILTER_LINEAR},
        {PLAT3D_RS_TEXTUREMIN, PLAT3D_FILTER_LINEAR},
        {PLAT3D_RS_SUBPIXEL, 1},
        {PLAT3D_RS_SUBPIXELX, 1},
        {PLAT3D_RS_WRAPU, 0},
        {PLAT3D_RS_WRAPV, 0},
        {PLAT3D_RS_ALPHABLENDENABLE, 0},
        {PLAT3D_RS_TEXTUREMAPBLEND, PLAT3D_TBLEND_MODULATE},
        {PLAT3D_RS_SRCBLEND, PLAT3D_BLEND_ONE},
        {PLAT3D_RS_DESTBLEND, PLAT3D_BLEND_ZERO},
        {PLAT3D_RS_ALPHATESTENABLE, 1},
        {PLAT3D_RS_ALPHAFUNC, PLAT3D_CMP_NOTEQUAL},
        {PLAT3D_RS_STIPPLEDALPHA, 0},
        {PLAT3D_RS_SHADEMODE, PLAT3D_SHADE_GOURAUD},
        {PLAT3D_RS_MONOENABLE, 1},
        {PLAT3D_RS_SPECULARENABLE, 0},
        {PLAT3D_RS_FOGENABLE, 0},
        {PLAT3D_RS_FILLMODE, PLAT3D_FILL_SOLID},
        {PLAT3D_RS_DITHERENABLE, 1},
        {PLAT3D_RS_ANTIALIAS, 0},
        {PLAT3D_RS_ZENABLE, 1},
        {PLAT3D_RS_ZWRITEENABLE, 1},
        {PLAT3D_RS_ZFUNC, PLAT3D_CMP_GREATER},
        {PLAT3D_RS_CULLMODE, PLAT3D_CULL_NONE},
    };
    EXPECT_EQ(StatesAndRuns(), want);

    // A software device's word: the set-up bits cleared, then set whole.
    plat3DRecord_ClearEvents();
    // Setting a word with the mask removed still writes all 25 states, not only the changed ones.
    // The checks below show the effect: magnification becomes nearest and dither goes off.
    // Afterwards std3D_GetRenderState returns the word exactly as it was set.
    std3D_SetRenderState(STD3D_RS_INITIAL & ~0x1B2u);
    const StateList got = StatesAndRuns();
    ASSERT_EQ(got.size(), 25u);
    EXPECT_EQ(got[1].second, (uint32_t)PLAT3D_FILTER_NEAREST);
    EXPECT_EQ(got[19].second, 0u) << "dither off";
    EXPECT_EQ(std3D_GetRenderState(), STD3D_RS_INITIAL & ~0x1B2u);
}

// ---------------------------------------------------------------------------
// Batches.

TEST_F(std3DTest, RunsShareOneInstructionAndOnlyChangedStatesAreWritten)
{
    Open({std3DTest_AlphaDevice()});
    std3DCachedTexture texA = {}, texB = {};
    texA.handle = 7;
    texB.handle = 9;
    // Every row starts from the initial word. A triangle's flags that differ from it are what
    // cause state writes.
    const uint32_t w = STD3D_RS_INITIAL;
    // In each want list, a pair whose state is 0 stands for a triangle run of that many triangles.
    // The first row reads as: texture 7, a run of 3, the blend states for the 0x200 bit, then a
    // run of 1.
    const struct {
        const char* what;
        std::vector<std3DTriangle> triangles;
        StateList want;
    } rows[] = {
        {"three alike, then a blended fourth",
         {Tri(0, 1, 2, w, &texA), Tri(0, 2, 3, w, &texA), Tri(1, 2, 3, w, &texA), Tri(0, 1, 3, w | 0x200, &texA)},
         {{PLAT3D_RS_TEXTUREHANDLE, 7},
          {0, 3},
          {PLAT3D_RS_SRCBLEND, PLAT3D_BLEND_SRCALPHA},
          {PLAT3D_RS_DESTBLEND, PLAT3D_BLEND_INVSRCALPHA},
          {PLAT3D_RS_TEXTUREMAPBLEND, PLAT3D_TBLEND_MODULATE},
          {PLAT3D_RS_ALPHABLENDENABLE, 1},
          {0, 1}}},
        {"untextured after textured sets handle 0; same word writes no state",
         {Tri(0, 1, 2, w, &texB), Tri(0, 2, 3, w, nullptr), Tri(1, 2, 3, w, nullptr)},
         {{PLAT3D_RS_TEXTUREHANDLE, 9}, {0, 1}, {PLAT3D_RS_TEXTUREHANDLE, 0}, {0, 2}}},
        {"z test off, RGB on, modulate-alpha",
         {Tri(0, 1, 2, (w & ~STD3D_RS_ZTEST) | STD3D_RS_RGB | STD3D_RS_BLEND_MODALPHA)},
         {{PLAT3D_RS_MONOENABLE, 0},
          {PLAT3D_RS_SRCBLEND, PLAT3D_BLEND_SRCALPHA},
          {PLAT3D_RS_DESTBLEND, PLAT3D_BLEND_INVSRCALPHA},
          {PLAT3D_RS_TEXTUREMAPBLEND, PLAT3D_TBLEND_MODULATEALPHA},
          {PLAT3D_RS_ALPHABLENDENABLE, 1},
          {PLAT3D_RS_ZFUNC, PLAT3D_CMP_ALWAYS},
          {PLAT3D_RS_ZWRITEENABLE, 1},
          {PLAT3D_RS_TEXTUREHANDLE, 0},
          {0, 1}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Resetting the state here means each row's changes are measured against the initial word,
        // not against what the previous row left behind.
        std3D_InitRenderState(); // every row starts from the word in force
        plat3DRecord_ClearEvents();
        RunBatch(row.triangles);
        EXPECT_EQ(StatesAndRuns(), row.want);
    }

    // Fog on writes its five states with the stored colour and range.
    std3D_InitRenderState();
    // Fog colour 1, 2, 3 is stored packed as 0x010203, and the range 10 to 20 as the table start
    // and end. All of it is written only when a triangle's word turns fog on.
    std3D_SetFogColor(1, 2, 3);
    std3D_SetFogRange(10, 20);
    plat3DRecord_ClearEvents();
    RunBatch({Tri(0, 1, 2, w | STD3D_RS_FOG)});
    const StateList fog = {{PLAT3D_RS_FOGENABLE, 1},      {PLAT3D_RS_FOGCOLOR, 0x010203},
                           {PLAT3D_RS_FOGTABLEMODE, 3},   {PLAT3D_RS_FOGTABLESTART, 10},
                           {PLAT3D_RS_FOGTABLEEND, 20},   {PLAT3D_RS_TEXTUREHANDLE, 0},
                           {0, 1}};
    EXPECT_EQ(StatesAndRuns(), fog);
}

TEST_F(std3DTest, TrianglesKeepTheirIndicesAndEdgeFlags)
{
    Open({std3DTest_AlphaDevice()});
    // Slot 0x10002 becomes vertex 2, since only the low 16 bits are kept. The flags 0x0700 come
    // from the layer, not from the triangle's word.
    RunBatch({Tri(0x10002, 1, 3, STD3D_RS_INITIAL)});
    auto runs = EventsOf(PLAT3D_REC_TRIANGLES);
    ASSERT_EQ(runs.size(), 1u);
    const plat3DTriangleRecord& t = runs[0].tris.at(0);
    EXPECT_EQ(t.v1, 2) << "only the low 16 bits of a slot are used";
    EXPECT_EQ(t.v2, 1);
    EXPECT_EQ(t.v3, 3);
    EXPECT_EQ(t.flags, 0x0700);
    auto process = EventsOf(PLAT3D_REC_PROCESS);
    ASSERT_EQ(process.size(), 1u);
    // A single COPY process instruction covers all four vertices of the batch.
    EXPECT_EQ(process[0].a, (uint32_t)PLAT3D_PROCESSVERTICES_COPY);
    EXPECT_EQ(process[0].b, 4u);
    EXPECT_EQ(plat3DRecord_LastVertices().size(), 4u);
}

TEST_F(std3DTest, VertexLimitRefusesWithoutAdding)
{
    // With a 300-vertex limit, 301 vertices are refused and none are added, so 300 still fit
    // afterwards. The batch is then full and even one more is refused. Execute reports exactly
    // 300.
    Open({std3DTest_AlphaDevice(300)});
    ASSERT_EQ(std3D_StartBatch(), 1);
    std::vector<plat3DTLVertex> v(301, Vertex(0, 0));
    EXPECT_EQ(std3D_AddVertices(v.data(), 301), 0);
    EXPECT_EQ(std3D_AddVertices(v.data(), 300), 1);
    EXPECT_EQ(std3D_AddVertices(v.data(), 1), 0);
    ASSERT_EQ(std3D_EmitProcessVertices(), 1);
    ASSERT_EQ(std3D_ExecuteBatch(), 1);
    EXPECT_EQ(EventsOf(PLAT3D_REC_EXECUTE).at(0).a, 300u);
}

// Mend: the batch writers keep within the execute buffer (the layer itself
// left that to its callers), so a small buffer refuses instead of overflowing.
TEST_F(std3DTest, SmallExecuteBufferRefusesInsteadOfOverflowing)
{
    // 16 vertices take 512 bytes, so each is 32 bytes. Three vertices (96 bytes) fit in the
    // 256-byte buffer. Two triangles also fit, but 64 do not, and room remains for the exit
    // instruction.
    Open({std3DTest_AlphaDevice(0, 256)}); // 256 bytes: room for a few vertices only
    ASSERT_EQ(std3D_StartBatch(), 1);
    std::vector<plat3DTLVertex> v(16, Vertex(0, 0));
    EXPECT_EQ(std3D_AddVertices(v.data(), 16), 0) << "16 vertices are 512 bytes";
    ASSERT_EQ(std3D_AddVertices(v.data(), 3), 1);
    ASSERT_EQ(std3D_EmitProcessVertices(), 1);
    std::vector<std3DTriangle> many(64, Tri(0, 1, 2, STD3D_RS_INITIAL));
    EXPECT_EQ(std3D_AddTriangles(many.data(), 64), 0);
    EXPECT_EQ(std3D_AddTriangles(many.data(), 2), 1);
    ASSERT_EQ(std3D_ExecuteBatch(), 1) << "the exit instruction still fits";
    EXPECT_TRUE(EventsOf(PLAT3D_REC_REJECTED).empty());
    EXPECT_EQ(EventsOf(PLAT3D_REC_TRIANGLES).at(0).a, 2u);
}

// Mend: the executing device checks every record against the buffer and
// every index against the vertex count.
TEST_F(std3DTest, ExecutingDeviceRejectsFaultyInstructions)
{
    Open({std3DTest_AlphaDevice()});
    ASSERT_EQ(std3D_StartBatch(), 1);
    std::vector<plat3DTLVertex> four(4, Vertex(1, 2));
    ASSERT_EQ(std3D_AddVertices(four.data(), 4), 1);
    ASSERT_EQ(std3D_EmitProcessVertices(), 1);
    // Index 4 is one past the four vertices. Adding the triangle succeeds, but executing fails
    // with one rejection and no triangle run recorded.
    const std3DTriangle bad = Tri(0, 1, 4, STD3D_RS_INITIAL);
    ASSERT_EQ(std3D_AddTriangles(&bad, 1), 1);
    EXPECT_EQ(std3D_ExecuteBatch(), 0);
    EXPECT_TRUE(EventsOf(PLAT3D_REC_TRIANGLES).empty()) << "index 4 of 4 vertices";
    EXPECT_EQ(EventsOf(PLAT3D_REC_REJECTED).size(), 1u);

    // Hand-made streams straight to the device.
    plat3DDevice* device = std3D_GetPlatDevice();
    // Each row below is copied into the start of this 256-byte buffer. Its whole length is then
    // marked as instructions with no vertices, and executed directly, bypassing std3D.
    plat3DExecuteBuffer* buffer = plat3D_CreateExecuteBuffer(device, 256);
    ASSERT_NE(buffer, nullptr);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        bool ok;
    } rows[] = {
        {"exit only", {11, 0, 0, 0}, true},
        {"no exit", {8, 8, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0}, false},
        {"record size wrong", {8, 4, 1, 0, 1, 0, 0, 0, 11, 0, 0, 0}, false},
        {"count past the end", {3, 8, 200, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        {"unknown opcode", {13, 0, 0, 0, 11, 0, 0, 0}, false},
        {"processes vertices it lacks", {9, 16, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 11, 0, 0, 0},
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        uint32_t size = 0;
        uint8_t* bytes = plat3D_LockExecuteBuffer(buffer, &size);
        ASSERT_NE(bytes, nullptr);
        std::memcpy(bytes, row.bytes.data(), row.bytes.size());
        plat3D_UnlockExecuteBuffer(buffer);
        // The arguments are the vertex count, the instruction offset and the instruction length.
        // Here that means zero vertices and instructions starting at byte 0.
        ASSERT_TRUE(plat3D_SetExecuteData(buffer, 0, 0, (uint32_t)row.bytes.size()));
        EXPECT_EQ(plat3D_Execute(device, buffer, 0), row.ok);
    }
    // Four 32-bit... four 32-byte vertices fill bytes 0 to 127, so instructions starting at 0
    // would overlap them. An offset of 200 with length 100 ends at 300, which is past the 256-byte
    // buffer.
    EXPECT_FALSE(plat3D_SetExecuteData(buffer, 4, 0, 8)) << "instructions may not overlap the vertices";
    EXPECT_FALSE(plat3D_SetExecuteData(buffer, 0, 200, 100)) << "nor run past the buffer";
    plat3D_ReleaseExecuteBuffer(buffer);
}

// ---------------------------------------------------------------------------
// The colour overlay.

class std3DOverlayTest : public std3DTest {
protected:
    // Marks the palette effect active and sets only its additive colour. The overlay is drawn from
    // these three values.
    void SetAdd(int r, int g, int b)
    {
        stdPalEffects_state.bActive = 1;
        stdPalEffects_state.addRed = r;
        stdPalEffects_state.addGreen = g;
        stdPalEffects_state.addBlue = b;
    }
};

TEST_F(std3DOverlayTest, VertexAlphaDevicesDrawAColouredQuad)
{
    const plat3DDeviceInfo stippled =
        std3DTest_Device(PLAT3D_TEXCAPS_PERSPECTIVE, PLAT3D_SHADECAPS_ALPHAFLATSTIPPLED, 0);
    // color packs alpha into the top byte over RGB. With adds of 40, 20, 0, the largest add is
    // scaled to 255, so green becomes 20 * 255 / 40 = 127.5, truncated to 0x7F, giving 0xFF7F00.
    // An add of 300 gives the opaque alpha of 255.
    const struct {
        plat3DDeviceInfo device;
        int r, g, b;
        uint32_t color; // 0: nothing drawn
    } rows[] = {
        {std3DTest_AlphaDevice(), 40, 20, 0, 35u << 24 | 0xFF7F00},
        {stippled, 40, 20, 0, 29u << 24 | 0xFF7F00},
        {std3DTest_AlphaDevice(), 0, 0, 0, 0},
        {std3DTest_AlphaDevice(), 0, 0, 1, 0}, // alpha 0.9 truncates to 0
        {std3DTest_AlphaDevice(), 300, 0, 0, 255u << 24 | 0xFF0000},
        {std3DTest_AlphaDevice(), -40, 0, 0, 0}, // darkening only: no largest add to scale by
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.color);
        // Each row opens its own device, so the loop closes and shuts down at its end. Without
        // that, the next Open would be refused.
        Open({row.device});
        SetAdd(row.r, row.g, row.b);
        std3D_DrawColorOverlay();
        auto runs = EventsOf(PLAT3D_REC_TRIANGLES);
        if (row.color == 0) {
            EXPECT_TRUE(runs.empty());
        } else {
            ASSERT_EQ(runs.size(), 1u);
            ASSERT_EQ(runs[0].tris.size(), 2u);
            // The quad is two triangles that share the vertex in slot 2. Vertex 2 lies at the
            // screen corner, 640 by 480.
            EXPECT_EQ(runs[0].tris[1].v2, 2);
            const auto& v = plat3DRecord_LastVertices();
            ASSERT_EQ(v.size(), 4u);
            EXPECT_EQ(v[0].color, row.color);
            EXPECT_EQ(v[2].sx, 640.0f);
            EXPECT_EQ(v[2].sy, 480.0f);
            EXPECT_EQ(plat3DRecord_Events().front().kind, PLAT3D_REC_BEGINSCENE);
        }
        std3D_Close();
        std3D_Shutdown();
    }
}

TEST_F(std3DOverlayTest, OtherDevicesDrawThroughATemporaryAlphaTexture)
{
    Open({std3DTest_NoVertexAlphaDevice()});
    // A device without vertex alpha gets an overlay buffer at open. The overlay colour then comes
    // from a texture rather than the vertices.
    ASSERT_NE(std3D_pOverlayBuffer, nullptr);
    SetAdd(40, 20, 0);
    std3D_DrawColorOverlay();
    auto runs = EventsOf(PLAT3D_REC_TRIANGLES);
    ASSERT_EQ(runs.size(), 1u);
    const auto& v = plat3DRecord_LastVertices();
    // The vertices stay opaque white, so only the texture tints the screen.
    EXPECT_EQ(v.at(0).color, 0xFFFFFFFFu) << "white, opaque vertices";
    bool textured = false;
    // A texture-handle state with a non-zero value shows the quad was drawn textured.
    for (const auto& e : plat3DRecord_Events())
        textured |= e.kind == PLAT3D_REC_STATE && e.a == PLAT3D_RS_TEXTUREHANDLE && e.b != 0;
    EXPECT_TRUE(textured);
    // The texture is released after the draw, leaving no video textures and an empty cache.
    EXPECT_EQ(plat3DRecord_VideoTextureCount(), 0) << "the temporary texture is released";
    EXPECT_EQ(std3D_numCachedTextures, 0);
}

} // namespace
