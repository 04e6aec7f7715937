// Sector and surface verbs on a small world: two sectors joined by one
// adjoin, a square floor with texture vertices and coloured vertex light, a
// solid wall without texture vertices, and a material with four cels.
#include <cstring>

#include "Engine/drevAnim.h"
#include "Render/rendColormap.h"
#include "Render/rendMaterial.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "cogVerbTestUtil.h"

#include <cmath>

using namespace verbtest;

namespace {


// Fixture that owns a small world as member arrays, so each test starts from fresh copies, and
// links them into the shared world in SetUp; tests then mutate these arrays through verbs and read
// them back directly.
class WorldVerbTest : public VerbTest {
protected:
    drevSectorRec sectors[2]{};
    drevSurfaceRec surfaces[3]{};
    drevAdjoinRec adjoins[2]{};
    // Indices 0 to 3 are the corners of a 2 by 2 floor square at height 0; index 4, at (0,0,4), is
    // shared by the wall and the sector vertex list.
    rendVector3 vertices[5] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 4}};
    int floorIdx[4] = {0, 1, 2, 3};
    int floorTex[4] = {0, 1, 2, 3};
    int wallIdx[3] = {0, 1, 4};
    // The first four values are the plain light of the four floor vertices; the next three blocks
    // of four are read as red, green and blue per vertex, so vertex 1 reports (2,6,10) from
    // floorLight[5], floorLight[9] and floorLight[13].
    float floorLight[16] = {0.1f, 0.2f, 0.3f, 0.4f, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    float wallLight[3] = {0.5f, 0.5f, 0.5f};
    // Sector 0's vertex list picks world vertices 0, 2 and 4, so its third entry resolves to
    // (0,0,4).
    int32_t sectorVerts[3] = {0, 2, 4};
    // Sector 0 is given colormap index 1 and sector 1 none, which the colormap getters report as 1
    // and -1.
    rendColormap colormaps[2]{};
    rendMaterial materials[2]{};
    // Only the floor references these through aTexIdx, which decides whether setfacegeomode keeps
    // a textured geometry mode.
    rendVector2 texVertices[4] = {{0, 0}, {64, 0}, {64, 64}, {0, 64}};

    void SetUp() override
    {
        VerbTest::SetUp();
        for (int i = 0; i < 2; i++) {
            sectors[i].index = (uint32_t)i;
            // Four cels make 0 to 3 the valid cel numbers, so setwallcel with 4 is refused.
            materials[i].numCels = 4;
        }
        for (int i = 0; i < 3; i++)
            surfaces[i].index = (uint32_t)i;
        // Surface 0: floor of sector 0; 1: wall of sector 0; 2: surface of
        // sector 1 behind the adjoin of surface 0.
        sectors[0].numSurfaces = 2;
        // Surfaces 0 and 1 belong to sector 0 and surface 2 to sector 1, so getsectorsurfaceref on
        // sector 1, slot 0 yields surface index 2.
        sectors[0].firstSurface = &surfaces[0];
        sectors[1].numSurfaces = 1;
        sectors[1].firstSurface = &surfaces[2];
        sectors[0].numVertices = 3;
        sectors[0].aVertexIdx = sectorVerts;
        sectors[0].colormap = &colormaps[1];
        sectors[0].center = rendVector3{1, 1, 1};
        sectors[0].firstAdjoin = &adjoins[0];
        surfaces[0].sector = &sectors[0];
        surfaces[1].sector = &sectors[0];
        surfaces[2].sector = &sectors[1];
        // Adjoin 0 sits on surface 0 and opens into sector 1; adjoin 1 sits on surface 2 and opens
        // back into sector 0; each names the other as its mirror, so getsurfaceadjoin on surface 0
        // reaches surface 2.
        for (int i = 0; i < 2; i++) {
            adjoins[i].flags = DREVADJOIN_VISIBLE | DREVADJOIN_PASSABLE;
            adjoins[i].sector = &sectors[1 - i];
            adjoins[i].surface = &surfaces[2 * i];
            adjoins[i].mirror = &adjoins[1 - i];
        }
        surfaces[0].adjoin = &adjoins[0];
        surfaces[2].adjoin = &adjoins[1];
        // Only the floor carries coloured vertex light; the wall lacks this flag, so the RGB light
        // verbs read -1 and ignore writes on it.
        surfaces[0].flags = DREVSURFACE_RGB_LIGHT;
        surfaces[0].face.numVertices = 4;
        surfaces[0].face.aVertIdx = floorIdx;
        surfaces[0].face.aTexIdx = floorTex;
        surfaces[0].face.material = &materials[0];
        // A starting cel of 2 is what getwallcel first reports and what setsurfacecel returns as
        // the previous cel.
        surfaces[0].face.celNum = 2;
        surfaces[0].face.normal = rendVector3{0, 0, 1};
        surfaces[0].aLight = floorLight;
        // The wall gets no aTexIdx, making it the face without texture vertices.
        surfaces[1].face.numVertices = 3;
        surfaces[1].face.aVertIdx = wallIdx;
        surfaces[1].face.material = &materials[1];
        surfaces[1].aLight = wallLight;
        world.numSectors = 2;
        world.aSectors = sectors;
        world.numSurfaces = 3;
        world.aSurfaces = surfaces;
        world.numVertices = 5;
        world.aVertices = vertices;
        world.numColormaps = 2;
        world.aColormaps = colormaps;
        world.numMaterials = 2;
        world.aMaterials = materials;
        world.numTexVertices = 4;
        world.aTexVertices = texVertices;
        // Only material 0 is marked textured; material 1 keeps the zeroed type.
        materials[0].type = RENDMATERIAL_TEXTURED;
    }

    // Animation slots in use, lowest first.
    static std::vector<drevAnimSlot*> Anims()
    {
        // Slots are scanned in array order and counted as used when any flag is set, so index 0 is
        // the lowest used slot.
        std::vector<drevAnimSlot*> out;
        for (drevAnimSlot& slot : drevAnim_aSlots)
            if (slot.flags)
                out.push_back(&slot);
        return out;
    }

    // Flushes both sync queues with network output switched on, then turns output off, so changes
    // queued by one test are not left for the next.
    void TearDown() override
    {
        drevNetMsg_outputMask = DREVNETMSG_OUT_NETWORK;
        drevSector_FlushSync();
        drevSurface_FlushSync();
        drevNetMsg_outputMask = 0;
        VerbTest::TearDown();
    }
};

// Calls every verb with nothing on the stack and checks how many values each pushes; note
// getsurfacelight is expected to push nothing here.
TEST_F(WorldVerbTest, EverySectorAndSurfaceVerbOnAnEmptyStackPushesWhatItsRowSays)
{
    const PushRow rows[] = {
        {"getsectortint", 1}, {"setsectortint", 0}, {"getsectorlight", 1}, {"setsectorlight", 0},
        {"sectorlight", 0}, {"getsectorambientlight", 1}, {"setsectorambientlight", 0}, {"setsectoradjoins", 0},
        {"sectoradjoins", 0}, {"getcolormap", 1}, {"getsectorcolormap", 1}, {"setcolormap", 0},
        {"setsectorcolormap", 0}, {"getsectorthrust", 1}, {"setsectorthrust", 0}, {"sectorthrust", 0},
        {"setsectorflags", 0}, {"clearsectorflags", 0}, {"getsectorflags", 1}, {"getsectorthingcount", 1},
        {"sectorthingcount", 1}, {"getsectorplayercount", 1}, {"sectorplayercount", 1}, {"getsectorcount", 1},
        {"getsectorcenter", 1}, {"getnumsectorvertices", 1}, {"getnumsectorsurfaces", 1},
        {"getsectorvertexpos", 1}, {"getsectorsurfaceref", 1}, {"syncsector", 0}, {"changeallsectorslight", 0},
        {"findsectoratpos", 1}, {"issphereinsector", 1},
        // surfaces
        {"getsurfaceadjoin", 1}, {"getsurfacesector", 1}, {"getnumsurfacevertices", 1},
        {"getsurfacevertexpos", 1}, {"getsurfacevertexlight", 1}, {"setsurfacevertexlight", 0},
        {"getsurfacevertexlightrgb", 1}, {"setsurfacevertexlightrgb", 0}, {"sethorizonskyoffset", 0},
        {"gethorizonskyoffset", 1}, {"setceilingskyoffset", 0}, {"getceilingskyoffset", 1},
        {"slidehorizonsky", 1}, {"slideceilingsky", 1}, {"surfacelightanim", 1}, {"slidewall", 1},
        {"slidesurface", 1}, {"getwallcel", 1}, {"getsurfacecel", 1}, {"setwallcel", 1}, {"setsurfacecel", 1},
        {"getsurfacemat", 1}, {"setsurfacemat", 1}, {"setsurfaceflags", 0}, {"clearsurfaceflags", 0},
        {"getsurfaceflags", 1}, {"setadjoinflags", 0}, {"clearadjoinflags", 0}, {"getadjoinflags", 1},
        {"setfacetype", 0}, {"clearfacetype", 0}, {"getfacetype", 1}, {"setfacegeomode", 0},
        {"getfacegeomode", 1}, {"setfacelightmode", 0}, {"getfacelightmode", 1}, {"setfacetexmode", 0},
        {"getfacetexmode", 1}, {"setsurfacelight", 0}, {"surfacelight", 0}, {"getsurfacelight", 0},
        {"getsurfacecenter", 1}, {"surfacecenter", 1}, {"getsurfacecount", 1}, {"getsurfacenormal", 1},
        {"syncsurface", 0},
    };
    // 33 sector rows plus 46 surface rows; the count fails if a row is dropped or added without
    // updating the split.
    EXPECT_EQ(sizeof(rows) / sizeof(rows[0]), 33u + 46u);
    ExpectPushes(rows);
    // The same table must hold with no current world, so every verb has to cope with a missing
    // world without changing its push count.
    drevMain_pCurrentWorld = nullptr;
    ExpectPushes(rows);
}

// ---- sectors

TEST_F(WorldVerbTest, SectorTintLightAndAmbient)
{
    // NaN and negative infinity clamp to 0 and positive infinity to 1, giving (0,1,0).
    Call("setsectortint", {0, Vec(NAN, INFINITY, -INFINITY)});
    EXPECT_TRUE(VecEq(sectors[0].tint, 0, 1, 0)) << "no number is out of range, at the low end";
    // Each component is clamped into 0 to 1: (2,-1,0.5) becomes (1,0,0.5).
    Call("setsectortint", {0, Vec(2, -1, 0.5f)});
    EXPECT_TRUE(VecEq(sectors[0].tint, 1, 0, 0.5f));
    EXPECT_TRUE(VecEq(CallVec("getsectortint", {0}), 1, 0, 0.5f));
    // An unknown sector yields a zero vector.
    EXPECT_TRUE(VecEq(CallVec("getsectortint", {9}), 0, 0, 0));

    sectors[0].extraLight = 0.5f;
    // A negative light is refused, so extraLight stays 0.5.
    Call("setsectorlight", {0, -1.0f, 0.0f});
    EXPECT_EQ(sectors[0].extraLight, 0.5f);
    Call("sectorlight", {0, 0.5f, 2.0f});
    EXPECT_TRUE(Anims().empty()) << "no ramp when the value is already reached";
    // A nonzero time starts a ramp instead of setting the value: (0.8 - 0.5) / 2 gives a rate of
    // 0.15 per second.
    Call("setsectorlight", {0, 0.8f, 2.0f});
    ASSERT_EQ(Anims().size(), 1u);
    EXPECT_EQ(Anims()[0]->sector, &sectors[0]);
    EXPECT_EQ(Anims()[0]->lightTarget, 0.8f);
    EXPECT_FLOAT_EQ(Anims()[0]->lightRate, 0.15f) << "over 2 seconds";
    EXPECT_EQ(sectors[0].extraLight, 0.5f) << "the ramp changes it, not the verb";
    // A zero time sets the light at once.
    Call("setsectorlight", {0, 0.75f, 0.0f});
    EXPECT_EQ(CallFlex("getsectorlight", {0}), 0.75f);
    EXPECT_EQ(CallFlex("getsectorlight", {-1}), 0.0f);

    // The negative ambient value is refused and the following 0.3 is kept.
    Call("setsectorambientlight", {1, -0.1f});
    Call("setsectorambientlight", {1, 0.3f});
    EXPECT_EQ(CallFlex("getsectorambientlight", {1}), 0.3f);

    // The amount is added to every sector's extraLight: 0.75 - 2 = -1.25 for sector 0 and 0 - 2 =
    // -2 for sector 1.
    Call("changeallsectorslight", {-2.0f});
    EXPECT_EQ(sectors[0].extraLight, -1.25f) << "no clamping";
    EXPECT_EQ(sectors[1].extraLight, -2.0f);
}

TEST_F(WorldVerbTest, ChangesAreQueuedForTheOtherMachinesOnlyUnderTheReplicationRule)
{
    struct Row {
        uint32_t mask;
        uint32_t cogFlags;
        int message;
        int queued;
    };
    // Each row sets the output mask, the cog flags and the running message id; only the first row,
    // with network output, no NO_SYNC flag and message 10, expects a sector and a surface change
    // to be queued.
    const Row rows[] = {
        {DREVNETMSG_OUT_NETWORK, 0, 10, 1},
        {0, 0, 10, 0},
        {DREVNETMSG_OUT_NETWORK, DREVCOG_FLAG_NO_SYNC, 10, 0},
        {DREVNETMSG_OUT_NETWORK, 0, 3, 0},
        {DREVNETMSG_OUT_NETWORK, 0, 22, 0},
    };
    for (const Row& r : rows) {
        drevNetMsg_outputMask = r.mask;
        cog->flags = r.cogFlags;
        cog->messageId = r.message;
        // Cleared every row so a sync mark left by an earlier row cannot decide whether the tint
        // change gets queued.
        sectors[0].flags &= ~DREVSECTOR_SYNC;
        Call("setsectortint", {0, Vec(0.5f, 0.5f, 0.5f)});
        EXPECT_EQ(drevSector_NumQueued(), r.queued) << r.mask << " " << r.cogFlags << " " << r.message;
        // A sector verb must not queue anything for surfaces.
        EXPECT_EQ(drevSurface_NumQueued(), 0);
        Call("setsurfaceflags", {1, 0x10000});
        EXPECT_EQ(drevSurface_NumQueued(), r.queued);
        // The queues are flushed with network output on so each row starts with both counts at
        // zero.
        drevNetMsg_outputMask = DREVNETMSG_OUT_NETWORK;
        drevSector_FlushSync();
        drevSurface_FlushSync();
    }
    // The sync verbs queue whatever the rule says.
    drevNetMsg_outputMask = DREVNETMSG_OUT_NETWORK;
    // NO_SYNC is set to show the explicit sync verbs queue regardless of the rule.
    cog->flags = DREVCOG_FLAG_NO_SYNC;
    Call("syncsector", {1});
    Call("syncsurface", {2});
    EXPECT_EQ(drevSector_NumQueued(), 1);
    EXPECT_EQ(drevSurface_NumQueued(), 1);
}

TEST_F(WorldVerbTest, SectorAdjoinsColormapsThrustAndFlags)
{
    drevNetMsg_outputMask = DREVNETMSG_OUT_NETWORK;
    // Adjoins start on, so asking to turn them on changes nothing and queues nothing.
    Call("sectoradjoins", {0, 1});
    EXPECT_EQ(drevSector_NumQueued(), 0) << "already on: nothing";
    // Turning adjoins off sets ADJOINS_OFF and queues the sector, since network output is on.
    Call("setsectoradjoins", {0, 0});
    EXPECT_TRUE(sectors[0].flags & DREVSECTOR_ADJOINS_OFF);
    EXPECT_EQ(drevSector_NumQueued(), 1);
    drevSector_FlushSync();
    Call("sectoradjoins", {0, 0});
    EXPECT_EQ(drevSector_NumQueued(), 0) << "already off: nothing sent";
    // Any nonzero value, here 5, turns the adjoins back on.
    Call("sectoradjoins", {0, 5});
    EXPECT_FALSE(sectors[0].flags & DREVSECTOR_ADJOINS_OFF);
    drevSector_FlushSync();
    // Output is switched off so the remaining changes in this test are not queued.
    drevNetMsg_outputMask = 0;

    EXPECT_EQ(CallInt("getsectorcolormap", {0}), 1);
    EXPECT_EQ(CallInt("getcolormap", {1}), -1) << "no colormap";
    // Colormap index 2 is out of range for two colormaps and -1 is invalid, so both calls leave
    // sector 0 on colormap 1.
    Call("setcolormap", {0, 2});
    Call("setsectorcolormap", {0, -1});
    EXPECT_EQ(CallInt("getsectorcolormap", {0}), 1);
    Call("setsectorcolormap", {0, 0});
    EXPECT_EQ(sectors[0].colormap, &colormaps[0]);

    // The stored thrust is the vector times the scale, (0,0,2) * 3 = (0,0,6), and a nonzero thrust
    // sets the THRUST flag.
    Call("setsectorthrust", {0, Vec(0, 0, 2), 3.0f});
    EXPECT_TRUE(sectors[0].flags & DREVSECTOR_THRUST);
    EXPECT_TRUE(VecEq(CallVec("getsectorthrust", {0}), 0, 0, 6));
    // A plain number where a vector is expected is ignored, leaving the previous thrust.
    Call("sectorthrust", {0, 4, 3.0f});
    EXPECT_TRUE(VecEq(sectors[0].thrust, 0, 0, 6)) << "needs a vector argument";
    // A zero vector clears both the thrust and its flag.
    Call("sectorthrust", {0, Vec(0, 0, 0), 3.0f});
    EXPECT_FALSE(sectors[0].flags & DREVSECTOR_THRUST);
    EXPECT_TRUE(VecEq(sectors[0].thrust, 0, 0, 0));

    sectors[1].flags = 0x100;
    // Flags are ORed in and cleared with AND NOT: 0x100 | 0x3 = 0x103, then clearing 0x101 leaves
    // 0x2; an unknown sector reports -1.
    Call("setsectorflags", {1, 0x3});
    EXPECT_EQ(CallInt("getsectorflags", {1}), 0x103);
    Call("clearsectorflags", {1, 0x101});
    EXPECT_EQ(sectors[1].flags, 0x2u);
    EXPECT_EQ(CallInt("getsectorflags", {2}), -1);
}

TEST_F(WorldVerbTest, SectorGeometryQueries)
{
    EXPECT_EQ(CallInt("getsectorcount"), 2);
    EXPECT_TRUE(VecEq(CallVec("getsectorcenter", {0}), 1, 1, 1));
    EXPECT_EQ(CallInt("getnumsectorvertices", {0}), 3);
    EXPECT_EQ(CallInt("getnumsectorsurfaces", {0}), 2);
    EXPECT_EQ(CallInt("getnumsectorvertices", {5}), -1);
    // The vertex number indexes the sector's own list, so slot 2 maps to world vertex 4 at
    // (0,0,4).
    EXPECT_TRUE(VecEq(CallVec("getsectorvertexpos", {0, 2}), 0, 0, 4));
    // Slots below zero or past the sector's three vertices give a zero vector.
    EXPECT_TRUE(VecEq(CallVec("getsectorvertexpos", {0, -1}), 0, 0, 0));
    EXPECT_TRUE(VecEq(CallVec("getsectorvertexpos", {0, 3}), 0, 0, 0));
    EXPECT_EQ(CallInt("getsectorsurfaceref", {1, 0}), 2);
    // Sector 0 has two surfaces, so slot 2 is out of range and gives -1.
    EXPECT_EQ(CallInt("getsectorsurfaceref", {0, 2}), -1);

    // Things are counted by walking firstThing and nextInSector; only the thing typed as a player
    // counts toward the player count.
    drevThingRec* a = Thing(1, DREVTHING_PLAYER);
    drevThingRec* b = Thing(2, DREVTHING_ACTOR);
    sectors[1].firstThing = a;
    a->nextInSector = b;
    EXPECT_EQ(CallInt("getsectorthingcount", {1}), 2);
    EXPECT_EQ(CallInt("sectorplayercount", {1}), 1);
    EXPECT_EQ(CallInt("sectorthingcount", {-4}), -1);
    // A negative radius or an unknown sector makes the sphere test answer 0.
    EXPECT_EQ(CallInt("issphereinsector", {Vec(1, 1, 1), -1.0f, 0}), 0);
    EXPECT_EQ(CallInt("issphereinsector", {Vec(1, 1, 1), 0.5f, 7}), 0);
}

// ---- surfaces

TEST_F(WorldVerbTest, SurfaceAdjoinsSectorsVerticesAndLight)
{
    EXPECT_EQ(CallInt("getsurfaceadjoin", {0}), 2);
    EXPECT_EQ(CallInt("getsurfaceadjoin", {1}), -1) << "a solid wall";
    EXPECT_EQ(CallInt("getsurfacesector", {2}), 1);
    EXPECT_EQ(CallInt("getnumsurfacevertices", {0}), 4);
    EXPECT_TRUE(VecEq(CallVec("getsurfacevertexpos", {1, 2}), 0, 0, 4));
    // The wall has three vertices, so vertex 3 gives a zero vector.
    EXPECT_TRUE(VecEq(CallVec("getsurfacevertexpos", {1, 3}), 0, 0, 0));
    // The plain light comes from the first block of floorLight, so vertex 3 reads 0.4; vertex 4 is
    // past the four floor vertices and reads -1.
    EXPECT_EQ(CallFlex("getsurfacevertexlight", {0, 3}), 0.4f);
    EXPECT_EQ(CallFlex("getsurfacevertexlight", {0, 4}), -1.0f);
    Call("setsurfacevertexlight", {0, 1, 7.0f});
    EXPECT_EQ(floorLight[1], 7.0f) << "no clamping";
    EXPECT_TRUE(VecEq(CallVec("getsurfacevertexlightrgb", {0, 1}), 2, 6, 10));
    EXPECT_TRUE(VecEq(CallVec("getsurfacevertexlightrgb", {1, 1}), -1, -1, -1)) << "no coloured light";
    // Vertex 3's colour is written into the red, green and blue blocks at offsets 4, 8 and 12.
    Call("setsurfacevertexlightrgb", {0, 3, Vec(0.1f, 0.2f, 0.3f)});
    EXPECT_EQ(floorLight[4 + 3], 0.1f);
    EXPECT_EQ(floorLight[8 + 3], 0.2f);
    EXPECT_EQ(floorLight[12 + 3], 0.3f);
    // The wall has no coloured light, so the write is ignored and its plain light stays 0.5.
    Call("setsurfacevertexlightrgb", {1, 0, Vec(9, 9, 9)});
    EXPECT_EQ(wallLight[0], 0.5f);

    // An unknown surface makes getsurfacelight push nothing at all.
    EXPECT_TRUE(Call("getsurfacelight", {9}).empty());
    // The negative value is refused; the 0.6 with zero time is then applied at once.
    Call("setsurfacelight", {0, -1.0f, 0.0f});
    Call("surfacelight", {0, 0.6f, 0.0f});
    EXPECT_EQ(CallFlex("getsurfacelight", {0}), 0.6f);
    // A timed change creates a one-shot ramp, unlike surfacelightanim.
    Call("surfacelight", {0, 0.9f, 2.0f});
    ASSERT_EQ(Anims().size(), 1u);
    EXPECT_EQ(Anims()[0]->lightTarget, 0.9f);
    EXPECT_FALSE(Anims()[0]->flags & DREVANIM_LOOP) << "no loop";

    EXPECT_TRUE(VecEq(CallVec("getsurfacenormal", {0}), 0, 0, 1));
    EXPECT_EQ(CallInt("getsurfacecount"), 3);
}

TEST_F(WorldVerbTest, SurfaceLightAnimAndSlides)
{
    surfaces[0].face.extraLight = 0.3f;
    // Arguments are start, end and time; a start above the end is refused and returns -1 without
    // touching the light, as is a zero time on the next line.
    EXPECT_EQ(CallInt("surfacelightanim", {0, 1.0f, 0.5f, 2.0f}), -1);
    EXPECT_EQ(surfaces[0].face.extraLight, 0.3f);
    EXPECT_EQ(CallInt("surfacelightanim", {0, 0.2f, 0.8f, 0.0f}), -1);
    // A valid call sets the light to the start at once and loops between the bounds: (0.8 - 0.2)
    // over half of 2 seconds gives a rate of 0.6.
    int32_t id = CallInt("surfacelightanim", {0, 0.2f, 0.8f, 2.0f});
    ASSERT_NE(id, -1);
    EXPECT_EQ(surfaces[0].face.extraLight, 0.2f);
    drevAnimSlot* ramp = AnimOf(id);
    EXPECT_EQ(ramp->lightTarget, 0.8f);
    EXPECT_EQ(ramp->lightStart, 0.2f);
    EXPECT_FLOAT_EQ(ramp->lightRate, 0.6f) << "over half the time";
    EXPECT_TRUE(ramp->flags & DREVANIM_LOOP) << "loops";
    // Clears the animation slots so the slide and sky animations below are looked up on their own.
    drevAnim_Reset();

    drevNetMsg_outputMask = DREVNETMSG_OUT_NETWORK;
    // The velocity is direction times speed divided by 10, so (1,0,0) at speed 10 gives (1,0,0).
    id = CallInt("slidewall", {0, Vec(1, 0, 0), 10.0f});
    ASSERT_NE(id, -1);
    EXPECT_TRUE(VecEq(AnimOf(id)->velocity, 1, 0, 0)) << "speed 10 slides one world unit per second";
    EXPECT_EQ(drevSurface_NumQueued(), 1) << "a slide is synced";
    // A surface without a material cannot slide, and a number in place of the direction vector is
    // refused as well.
    surfaces[1].face.material = nullptr;
    EXPECT_EQ(CallInt("slidesurface", {1, Vec(1, 0, 0), 10.0f}), -1);
    EXPECT_EQ(CallInt("slidesurface", {0, 3, 10.0f}), -1) << "needs a vector";

    // Each sky slide gets its own animation slot marked with its sky flag; the second argument is
    // kept as the vertical speed.
    drevAnimSlot* horizon = AnimOf(CallInt("slidehorizonsky", {1.0f, 2.0f}));
    drevAnimSlot* ceiling = AnimOf(CallInt("slideceilingsky", {3.0f, 4.0f}));
    ASSERT_TRUE(horizon && ceiling);
    EXPECT_TRUE(horizon->flags & DREVANIM_HORIZON_SKY);
    EXPECT_TRUE(ceiling->flags & DREVANIM_CEILING_SKY);
    EXPECT_EQ(ceiling->speedV, 4.0f);
    // Sky offsets keep only x and y, so the z component reads back as 0.
    Call("sethorizonskyoffset", {Vec(5, 6, 7)});
    Call("setceilingskyoffset", {Vec(8, 9, 10)});
    EXPECT_TRUE(VecEq(CallVec("gethorizonskyoffset"), 5, 6, 0));
    EXPECT_TRUE(VecEq(CallVec("getceilingskyoffset"), 8, 9, 0));
}

TEST_F(WorldVerbTest, CelsMaterialsFlagsAndFaceModes)
{
    // The cel setters return the previous cel; setsurfacecel accepts -1 and stores it.
    EXPECT_EQ(CallInt("getwallcel", {0}), 2);
    EXPECT_EQ(CallInt("setsurfacecel", {0, -1}), 2);
    EXPECT_EQ(surfaces[0].face.celNum, -1);
    EXPECT_EQ(CallInt("setwallcel", {0, 3}), -1) << "the previous cel was -1";
    // Cel 4 equals the material's cel count and is refused with -1, leaving cel 3 from the call
    // before; -2 is refused too.
    EXPECT_EQ(CallInt("setwallcel", {0, 4}), -1) << "the cel count is refused";
    EXPECT_EQ(surfaces[0].face.celNum, 3);
    EXPECT_EQ(CallInt("setwallcel", {0, -2}), -1);

    EXPECT_EQ(CallInt("getsurfacemat", {1}), 1);
    // setsurfacemat returns the previous material index: 1 here, then 0 when index 9, out of
    // range, clears the material.
    EXPECT_EQ(CallInt("setsurfacemat", {1, 0}), 1);
    EXPECT_EQ(surfaces[1].face.material, &materials[0]);
    EXPECT_EQ(CallInt("setsurfacemat", {1, 9}), 0) << "an invalid material removes it";
    EXPECT_EQ(surfaces[1].face.material, nullptr);
    EXPECT_EQ(CallInt("getsurfacemat", {1}), -1);
    EXPECT_EQ(CallInt("getwallcel", {1}), -1);
    // An unknown surface returns -1.
    EXPECT_EQ(CallInt("setsurfacemat", {7, 0}), -1);

    // Mode 4 is kept only for a face with texture vertices; a material without them caps the mode
    // at 3, and a face without a material drops to 0.
    Call("setfacegeomode", {0, 4});
    EXPECT_EQ(CallInt("getfacegeomode", {0}), 4) << "texture vertices: kept";
    surfaces[2].face.material = &materials[0];
    Call("setfacegeomode", {2, 4});
    EXPECT_EQ(surfaces[2].face.geometryMode, 3) << "no texture vertices";
    Call("setfacegeomode", {1, 4});
    EXPECT_EQ(surfaces[1].face.geometryMode, 0) << "no material";
    Call("setfacelightmode", {0, 2});
    Call("setfacetexmode", {0, 1});
    EXPECT_EQ(CallInt("getfacelightmode", {0}), 2);
    EXPECT_EQ(CallInt("getfacetexmode", {0}), 1);
    EXPECT_EQ(CallInt("getfacetexmode", {8}), -1);

    // setfacetype ORs bits in, so setting 0 keeps 0x2; clearfacetype removes them.
    Call("setfacetype", {0, 0x2});
    Call("setfacetype", {0, 0});
    EXPECT_EQ(CallInt("getfacetype", {0}), 0x2);
    Call("clearfacetype", {0, 0x2});
    EXPECT_EQ(surfaces[0].face.type, 0);

    Call("setsurfaceflags", {1, 0x4});
    EXPECT_EQ(CallInt("getsurfaceflags", {1}), 0x4);
    Call("clearsurfaceflags", {1, 0x4});
    EXPECT_EQ(surfaces[1].flags, 0u);

    // A valid surface without an adjoin pushes nothing, while an invalid index pushes -1.
    EXPECT_TRUE(Call("getadjoinflags", {1}).empty()) << "no adjoin: nothing pushed";
    EXPECT_EQ(CallInt("getadjoinflags", {-1}), -1);
    // The adjoin starts with its visible and passable bits, which this test reads back as 0x3
    // before 0x10 is ORed in; clearing 0x2 then leaves 0x11.
    Call("setadjoinflags", {0, 0x10});
    EXPECT_EQ(CallInt("getadjoinflags", {0}), 0x13);
    Call("clearadjoinflags", {0, 0x2});
    EXPECT_EQ(adjoins[0].flags, 0x11u);
    Call("setadjoinflags", {1, 0x10});
}

} // namespace
