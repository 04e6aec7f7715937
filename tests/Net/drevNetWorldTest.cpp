/*
 * Tests the net world's surface, sector, timer, palette-effect, animation and camera records by
 * round-tripping each one. The pattern is: set the world or module state, send it, compare the
 * payload with bytes written here, then replay the bytes through Handle into a fresh or reset
 * world. Malformed cases expect Handle to return 0 and the state to be unchanged. NetCameraTest
 * brackets each test with camera startup and shutdown. The last test sends every record kind into
 * a captured save file and feeds that stream back through drevNetMsg_Dispatch after the level is
 * rebuilt.
 */
#include "Net/drevNetThing.h"
#include "Net/drevNetWorld.h"

#include "Engine/drevAnim.h"
#include "Engine/drevCamera.h"
#include "Engine/drevEvent.h"
#include "General/stdPalEffects.h"
#include "Gameplay/drevInventory.h"
#include "Gameplay/drevWeapon.h"
#include "Render/rendMaterial.h"
#include "World/drevMaterial.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "World/drevThing.h"
#include "netTestUtil.h"

#include <gtest/gtest.h>

namespace {

struct NetWorldTest : NetWorldFixture {
    // Returns the first surface whose adjoin presence matches bAdjoin, or null if there is none. A
    // surface without an adjoin must also have a material, so the material index it sends is a
    // real one.
    drevSurfaceRec* SurfaceWithAdjoin(bool bAdjoin)
    {
        for (int i = 0; i < world->numSurfaces; i++)
            if ((world->aSurfaces[i].adjoin != nullptr) == bAdjoin && (bAdjoin || world->aSurfaces[i].face.material))
                return &world->aSurfaces[i];
        return nullptr;
    }
};

// Surface record layout: index (2 bytes), flags at 2, material at 6, cel at 10, texture offset and
// extra light at 12 to 23, face type at 24, geometry at 28, lighting at 32, texture at 36. That is
// 40 bytes, plus 4 bytes of adjoin flags only for an adjoined surface.
std::vector<uint8_t> SurfaceBytes(uint16_t index, int32_t material, int16_t cel, uint32_t geometry,
                                  bool bAdjoin, uint32_t adjoinFlags = 0x7)
{
    stdByteWriter w;
    w.U16(index);
    w.U32(0x1004);
    w.S32(material);
    w.S16(cel);
    w.F32(0.25f);
    w.F32(-0.5f);
    w.F32(0.75f);
    w.U32(0x2);
    w.U32(geometry);
    w.U32(2);
    w.U32(1);
    if (bAdjoin)
        w.U32(adjoinFlags);
    return w.bytes;
}

TEST_F(NetWorldTest, SurfaceRecordsMatchTheirLayoutAndRestoreTheSurface)
{
    for (bool bAdjoin : {false, true}) {
        SCOPED_TRACE(bAdjoin);
        drevSurfaceRec* s = SurfaceWithAdjoin(bAdjoin);
        ASSERT_NE(s, nullptr);
        // The index is kept because s is looked up again after the world is rebuilt.
        const uint32_t index = s->index;
        rendMaterial* material = drevMaterial_GetByIndex(0);
        ASSERT_NE(material, nullptr);
        s->flags = 0x1004;
        s->face.material = bAdjoin ? nullptr : material;
        // An adjoined surface here has no material and cel -1; it travels as material -1 and cel
        // -1.
        s->face.celNum = bAdjoin ? -1 : 0;
        s->face.texOffset = {0.25f, -0.5f};
        s->face.extraLight = 0.75f;
        s->face.type = 0x2;
        s->face.geometryMode = 4;
        s->face.lightingMode = 2;
        s->face.textureMode = 1;
        if (bAdjoin)
            s->adjoin->flags = 0x7;
        drevNetWorld_SendSurface(s, -1, DREVNETMSG_OUT_NETWORK);
        const std::vector<uint8_t> golden =
            SurfaceBytes((uint16_t)index, bAdjoin ? -1 : 0, bAdjoin ? -1 : 0, 4, bAdjoin);
        ASSERT_EQ(LastPayload(), golden);
        EXPECT_NE(gNet.sent.back().sequence, 0);

        Fresh();
        EXPECT_EQ(Handle(DREVNETMSG_SURFACESTATE, golden), 1);
        // s is looked up again in the rebuilt world before its fields are read.
        s = &world->aSurfaces[index];
        EXPECT_EQ(s->flags, 0x1004u);
        EXPECT_EQ(s->face.material, bAdjoin ? nullptr : drevMaterial_GetByIndex(0));
        EXPECT_EQ(s->face.celNum, bAdjoin ? -1 : 0);
        EXPECT_EQ(s->face.texOffset.y, -0.5f);
        EXPECT_EQ(s->face.extraLight, 0.75f);
        EXPECT_EQ(s->face.geometryMode, 4);
        EXPECT_EQ(s->face.lightingMode, 2);
        EXPECT_EQ(s->face.textureMode, 1);
        if (bAdjoin) {
            EXPECT_EQ(s->adjoin->flags, 0x7u);
        }
    }
}

TEST_F(NetWorldTest, ACelPastTheMaterialBecomesCurrent)
{
    drevSurfaceRec* s = SurfaceWithAdjoin(false);
    const rendMaterial* material = drevMaterial_GetByIndex(0);
    // A cel equal to numCels, a negative cel and 0x7FFF are all accepted but stored as -1.
    for (int16_t cel : {(int16_t)material->numCels, (int16_t)-5, (int16_t)0x7FFF}) {
        EXPECT_EQ(Handle(DREVNETMSG_SURFACESTATE, SurfaceBytes((uint16_t)s->index, 0, cel, 4, false)), 1);
        EXPECT_EQ(s->face.celNum, -1) << cel;
    }
}

TEST_F(NetWorldTest, MalformedSurfaceRecordsLeaveTheSurfaceAlone)
{
    drevSurfaceRec* s = SurfaceWithAdjoin(true);
    const uint16_t index = (uint16_t)s->index;
    const drevSurfaceRec before = *s;
    const uint32_t adjoinBefore = s->adjoin->flags;
    // Geometry 6 is refused; the next two copies patch a single byte, writing lighting 4 at offset
    // 32 and texture 2 at offset 36.
    std::vector<uint8_t> badGeometry = SurfaceBytes(index, -1, -1, 6, true);
    std::vector<uint8_t> badLighting = SurfaceBytes(index, -1, -1, 4, true);
    badLighting[32] = 4;
    std::vector<uint8_t> badTexture = SurfaceBytes(index, -1, -1, 4, true);
    badTexture[36] = 2;
    // Besides the patched copies, the cases include a record one byte short, an adjoined surface
    // sent without its adjoin flags, index numSurfaces (one past the end), and material 65535,
    // since the uint16 0xFFFF widens to a non-negative int32.
    const std::vector<uint8_t> cases[] = {
        Short(SurfaceBytes(index, -1, -1, 4, true)),        // adjoin flags one byte short
        SurfaceBytes(index, -1, -1, 4, false),              // no adjoin flags at all
        SurfaceBytes((uint16_t)world->numSurfaces, -1, -1, 4, true),
        SurfaceBytes(index, 0xFFFF, -1, 4, true),           // no such material
        badGeometry, badLighting, badTexture,
    };
    for (const std::vector<uint8_t>& c : cases) {
        EXPECT_EQ(Handle(DREVNETMSG_SURFACESTATE, c), 0);
        // The adjoin flags are checked on their own, since the adjoin is a separate record that
        // the surface only points to.
        EXPECT_EQ(memcmp(&before, s, sizeof before), 0);
        EXPECT_EQ(s->adjoin->flags, adjoinBefore);
    }
}

// Sector record: index, colormap, flags, ambient 0.5, extra 0.25, thrust only when
// DREVSECTOR_THRUST is set, then tint. That is 2+2+4+4+4+12 = 28 bytes, or 40 with thrust.
std::vector<uint8_t> SectorBytes(uint16_t index, uint16_t colormap, uint32_t flags)
{
    stdByteWriter w;
    w.U16(index);
    w.U16(colormap);
    w.U32(flags);
    w.F32(0.5f);
    w.F32(0.25f);
    if (flags & DREVSECTOR_THRUST)
        PutVec(w, 1, 2, 3);
    PutVec(w, 0.1f, 0.2f, 0.3f);
    return w.bytes;
}

TEST_F(NetWorldTest, SectorRecordsCarryThrustOnlyWithItsFlag)
{
    for (uint32_t flags : {0x0u, (uint32_t)DREVSECTOR_THRUST}) {
        SCOPED_TRACE(flags);
        drevSectorRec* s = &world->aSectors[1];
        s->flags = flags;
        s->ambientLight = 0.5f;
        s->extraLight = 0.25f;
        s->thrust = {1, 2, 3};
        s->tint = {0.1f, 0.2f, 0.3f};
        drevNetWorld_SendSector(s, -1, DREVNETMSG_OUT_NETWORK);
        const std::vector<uint8_t> golden = SectorBytes(1, 0, flags);
        ASSERT_EQ(LastPayload(), golden);
        EXPECT_EQ(golden.size(), flags ? 40u : 28u);

        Fresh();
        s = &world->aSectors[1];
        // Thrust is set to 9s before handling, so a record without the thrust flag must zero it
        // rather than leave it.
        s->thrust = {9, 9, 9};
        EXPECT_EQ(Handle(DREVNETMSG_SECTORSTATE, golden), 1);
        EXPECT_EQ(s->flags, flags);
        EXPECT_EQ(s->ambientLight, 0.5f);
        EXPECT_EQ(s->thrust.z, flags ? 3.0f : 0.0f);
        EXPECT_EQ(s->tint.y, 0.2f);
    }
}

TEST_F(NetWorldTest, AdjoinsAreToggledOnlyOnAChangeOfTheAdjoinsOffFlag)
{
    drevSectorRec* s = &world->aSectors[0];
    drevAdjoinRec* adjoin = s->firstAdjoin;
    ASSERT_NE(adjoin, nullptr);
    ASSERT_TRUE(adjoin->flags & DREVADJOIN_VISIBLE);
    // The adjoin's visibility changes only when the adjoins-off bit changes, whichever message
    // carries it. Repeating OFF, or sending a full state with an unchanged 0, leaves it as it was.
    struct Step {
        uint16_t id;
        uint32_t flags;
        bool bVisible;
    } steps[] = {
        {DREVNETMSG_SECTORSTATE, DREVSECTOR_ADJOINS_OFF, false},
        {DREVNETMSG_SECTORFLAGS, DREVSECTOR_ADJOINS_OFF, false},
        {DREVNETMSG_SECTORFLAGS, 0, true},
        {DREVNETMSG_SECTORSTATE, 0, true},
        {DREVNETMSG_SECTORFLAGS, DREVSECTOR_ADJOINS_OFF, false},
    };
    for (const Step& step : steps) {
        stdByteWriter w;
        w.U16(0);
        w.U32(step.flags);
        // A sector-flags payload is just the sector index and the flags, 6 bytes.
        const std::vector<uint8_t> bytes = step.id == DREVNETMSG_SECTORSTATE ? SectorBytes(0, 0, step.flags) : w.bytes;
        EXPECT_EQ(Handle(step.id, bytes), 1);
        EXPECT_EQ((adjoin->flags & DREVADJOIN_VISIBLE) != 0, step.bVisible);
    }
    // Unchanged on: an adjoin shown meanwhile is not hidden again.
    drevSurface_ShowAdjoin(adjoin);
    stdByteWriter again;
    again.U16(0);
    again.U32(DREVSECTOR_ADJOINS_OFF);
    EXPECT_EQ(Handle(DREVNETMSG_SECTORFLAGS, again.bytes), 1);
    EXPECT_TRUE(adjoin->flags & DREVADJOIN_VISIBLE);
}

TEST_F(NetWorldTest, SectorFlagsGoReliablyOnlyWhileTheAdjoinsAreOn)
{
    drevSectorRec* s = &world->aSectors[1];
    // 0x81 adds the 0x80 bit to 0x1; only the 0x1 send may carry a nonzero sequence.
    for (uint32_t flags : {0x1u, 0x81u}) {
        s->flags = flags;
        drevNetWorld_SendSectorFlags(s, -1, DREVNETMSG_OUT_NETWORK);
        stdByteWriter w;
        w.U16(1);
        w.U32(flags);
        EXPECT_EQ(LastPayload(), w.bytes);
        EXPECT_EQ(gNet.sent.back().sequence != 0, flags == 0x1u);
    }
}

TEST_F(NetWorldTest, MalformedSectorRecordsAreRefused)
{
    drevSectorRec* s = &world->aSectors[1];
    const drevSectorRec before = *s;
    // Two truncated records, colormap numColormaps (one past the end) and sector 0xFFFF must each
    // leave sector 1 byte-identical.
    const std::vector<uint8_t> cases[] = {
        Short(SectorBytes(1, 0, 0)),
        Short(SectorBytes(1, 0, DREVSECTOR_THRUST)),
        SectorBytes(1, (uint16_t)world->numColormaps, 0),
        SectorBytes(0xFFFF, 0, 0),
    };
    for (const std::vector<uint8_t>& c : cases) {
        EXPECT_EQ(Handle(DREVNETMSG_SECTORSTATE, c), 0);
        EXPECT_EQ(memcmp(&before, s, sizeof before), 0);
    }
    // A 5-byte sector-flags payload is one byte short, and index 0xFFFF names no sector.
    EXPECT_EQ(Handle(DREVNETMSG_SECTORFLAGS, {1, 0, 0x80, 0, 0}), 0);
    EXPECT_EQ(Handle(DREVNETMSG_SECTORFLAGS, {0xFF, 0xFF, 0x80, 0, 0, 0}), 0);
}

uint32_t gTimerWords[4];
// Copies the four params into gTimerWords and returns 1; registering it makes kinds 3 and 2 known
// for timers.
int TimerCallback(uint32_t, uint32_t* params)
{
    memcpy(gTimerWords, params, sizeof gTimerWords);
    return 1;
}

// Timer record: time left in ms, four params 11, 22, 33, 44, then the kind.
std::vector<uint8_t> TimerBytes(uint32_t left, uint16_t kind)
{
    stdByteWriter w;
    w.U32(left);
    for (uint32_t i = 1; i <= 4; i++)
        w.U32(i * 11);
    w.U16(kind);
    return w.bytes;
}

TEST_F(NetWorldTest, TimersTravelWithTheirTimeLeftAndAnExpiredOneWithNone)
{
    ASSERT_EQ(drevEvent_RegisterType(3, TimerCallback, 0, DREVEVENT_TIMERS_ONLY), 1);
    drevTimerRec timer{};
    timer.kind = 3;
    for (int i = 0; i < 4; i++)
        timer.params[i] = (uint32_t)(i + 1) * 11;
    for (int32_t due : {250, 0, -400}) {
        // The unsigned add wraps, so due -400 puts dueMs 400 ms before the clock. Expected time
        // left: 250 gives 250, while 0 and -400 both give 0.
        timer.dueMs = drevClock.totalMs + (uint32_t)due;
        drevNetWorld_SendTimer(&timer, -1, DREVNETMSG_OUT_NETWORK);
        EXPECT_EQ(LastPayload(), TimerBytes(due > 0 ? (uint32_t)due : 0, 3)) << due;
    }
    const int before = drevEvent_NumTimers();
    // A replayed timer with 0 left is added as one more timer, due at the current clock and first
    // in the list, with its last param 44.
    EXPECT_EQ(Handle(DREVNETMSG_TIMEREVENT, TimerBytes(0, 3)), 1);
    EXPECT_EQ(drevEvent_NumTimers(), before + 1);
    EXPECT_EQ(drevEvent_pTimerList->dueMs, drevClock.totalMs);
    EXPECT_EQ(drevEvent_pTimerList->params[3], 44u);
}

TEST_F(NetWorldTest, TimersOfAnUnknownKindOrWithoutCallbackAreRefused)
{
    const int before = drevEvent_NumTimers();
    // Kind 4 is made a kind without a callback for the test.
    const auto saved = drevEvent_aSlots[4].callback;
    drevEvent_aSlots[4].callback = nullptr;
    // Kind 6 is not registered here, 0xFFFF is no kind, and kind 4 has just lost its callback; all
    // three must be refused.
    for (uint16_t kind : {(uint16_t)6, (uint16_t)0xFFFF, (uint16_t)4})
        EXPECT_EQ(Handle(DREVNETMSG_TIMEREVENT, TimerBytes(10, kind)), 0) << kind;
    drevEvent_aSlots[4].callback = saved;
    EXPECT_EQ(Handle(DREVNETMSG_TIMEREVENT, Short(TimerBytes(10, 3))), 0);
    // No refused record, including the truncated one, may add a timer.
    EXPECT_EQ(drevEvent_NumTimers(), before);
}

TEST_F(NetWorldTest, PaletteEffectsRoundTripAndAreMarkedChanged)
{
    // Only the request below is in use (the player module holds its own after a level load).
    memset(stdPalEffects_aRequests, 0, sizeof stdPalEffects_aRequests);
    stdPalEffects_numRequests = 1;
    stdPalEffects_state.bTintEnabled = 1;
    stdPalEffects_aRequests[2].bInUse = 1;
    stdPalEffects_aRequests[2].ownerId = 7;
    stdPalEffects_aRequests[2].effect = {1, 0, 1, 0.5f, 0.25f, 0.125f, 3, 4, 5, 0.9f};
    drevNetWorld_SendPalEffects(-1, DREVNETMSG_OUT_NETWORK);
    // Expected layout: count 1, four state bytes with the tint-enabled byte second, then per
    // request slot an in-use word. Only slot 2 adds its fields. The first three effect values
    // travel as one word (5 here), and the floats and the integers are written in a different
    // order from the initializer's.
    stdByteWriter w;
    w.U16(1);
    w.U8(0);
    w.U8(1);
    w.U8(0);
    w.U8(0);
    for (int i = 0; i < STDPALEFFECTS_MAX_REQUESTS; i++) {
        w.U16(i == 2 ? 1 : 0);
        if (i != 2)
            continue;
        w.U16(5);
        w.F32(0.5f);
        w.F32(0.125f);
        w.F32(0.25f);
        w.U32(3);
        w.U32(5);
        w.U32(4);
        w.F32(0.9f);
        w.U16(7);
    }
    ASSERT_EQ(LastPayload(), w.bytes);
    // All requests and the changed flag are cleared first, so the values checked below must come
    // from the replayed record.
    memset(stdPalEffects_aRequests, 0, sizeof stdPalEffects_aRequests);
    stdPalEffects_state.bTintChanged = 0;
    EXPECT_EQ(Handle(DREVNETMSG_PALEFFECTS, w.bytes), 1);
    // The wire order differs from the initializer, so tintGreen 0.25, addBlue 5 and filterGreen 0
    // check that each value lands in its named field.
    EXPECT_EQ(stdPalEffects_aRequests[2].effect.tintGreen, 0.25f);
    EXPECT_EQ(stdPalEffects_aRequests[2].effect.addBlue, 5);
    EXPECT_EQ(stdPalEffects_aRequests[2].effect.filterGreen, 0);
    EXPECT_EQ(stdPalEffects_aRequests[2].ownerId, 7);
    EXPECT_EQ(Handle(DREVNETMSG_PALEFFECTS, Short(w.bytes)), 0);
    std::vector<uint8_t> tooMany = w.bytes;
    // A count of 33 in the first byte must be refused.
    tooMany[0] = 33;
    EXPECT_EQ(Handle(DREVNETMSG_PALEFFECTS, tooMany), 0);
    // The palette globals are reset so no request or tint state reaches later tests.
    memset(stdPalEffects_aRequests, 0, sizeof stdPalEffects_aRequests);
    stdPalEffects_numRequests = 0;
    stdPalEffects_state = stdPalEffectsState{};
}

// Animation record: id and flags, a surface index only with DREVANIM_SURFACE, two slide speeds and
// a velocity only with DREVANIM_SLIDE, and a material index only with DREVANIM_MATERIAL.
std::vector<uint8_t> AnimBytes(uint32_t id, uint32_t flags, uint32_t surface, uint32_t material = 0)
{
    stdByteWriter w;
    w.U32(id);
    w.U32(flags);
    if (flags & DREVANIM_SURFACE)
        w.U32(surface);
    if (flags & DREVANIM_SLIDE) {
        w.F32(0.5f);
        w.F32(-0.25f);
        PutVec(w, 1, 0, 0);
    }
    if (flags & DREVANIM_MATERIAL)
        w.U32(material);
    return w.bytes;
}

TEST_F(NetWorldTest, AnimationSlotsRoundTripAndFlagsZeroStopTheSlot)
{
    drevAnimSlot* slot = drevAnim_Alloc();
    ASSERT_NE(slot, nullptr);
    const uint32_t id = slot->id;
    slot->flags = DREVANIM_SURFACE | DREVANIM_SLIDE;
    slot->surface = &world->aSurfaces[2];
    slot->speedU = 0.5f;
    slot->speedV = -0.25f;
    slot->velocity = {1, 0, 0};
    drevNetWorld_SendAnim(slot, -1, DREVNETMSG_OUT_NETWORK);
    const std::vector<uint8_t> golden = AnimBytes(id, DREVANIM_SURFACE | DREVANIM_SLIDE, 2);
    ASSERT_EQ(LastPayload(), golden);

    Fresh();
    // The rebuilt world has no slot with this id, so the handler must create one.
    ASSERT_EQ(drevAnim_GetById(id), nullptr);
    EXPECT_EQ(Handle(DREVNETMSG_ANIMSTATE, golden), 1);
    drevAnimSlot* back = drevAnim_GetById(id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->surface, &world->aSurfaces[2]);
    // The record carries no material for a surface animation; the restored source must be that
    // surface's material.
    EXPECT_EQ(back->source, world->aSurfaces[2].face.material);
    EXPECT_EQ(back->speedV, -0.25f);
    // The same id again updates that slot; flags 0 stop it.
    EXPECT_EQ(Handle(DREVNETMSG_ANIMSTATE, AnimBytes(id, DREVANIM_MATERIAL, 0, 0)), 1);
    EXPECT_EQ(drevAnim_GetById(id), back);
    EXPECT_EQ(back->source, drevMaterial_GetByIndex(0));
    EXPECT_EQ(Handle(DREVNETMSG_ANIMSTATE, AnimBytes(id, 0, 0)), 1);
    EXPECT_EQ(drevAnim_GetById(id), nullptr);
}

TEST_F(NetWorldTest, AnimationRecordsNamingNothingAreRefused)
{
    // A thing animation naming thing 999 and a sector animation naming sector 99 are written by
    // hand, since AnimBytes writes neither part.
    stdByteWriter thing;
    thing.U32(0x10077);
    thing.U32(DREVANIM_THING);
    thing.U32(999);
    thing.U32(0);
    stdByteWriter sector;
    sector.U32(0x10077);
    sector.U32(DREVANIM_SECTOR);
    sector.U32(99);
    const std::vector<uint8_t> cases[] = {
        thing.bytes,
        sector.bytes,
        AnimBytes(0x10077, DREVANIM_SURFACE, 0xFFFF),
        AnimBytes(0x10077, DREVANIM_MATERIAL, 0, 0x7FFF),
        Short(AnimBytes(0x10077, DREVANIM_SURFACE | DREVANIM_SLIDE, 2)),
    };
    // None of the five records, including the truncated one, may leave a slot with id 0x10077.
    for (const std::vector<uint8_t>& c : cases) {
        EXPECT_EQ(Handle(DREVNETMSG_ANIMSTATE, c), 0);
        EXPECT_EQ(drevAnim_GetById(0x10077), nullptr);
    }
}

// Camera record: current camera index, two words (state word and cycle position here), the shake's
// two vectors and two floats, then six cameras of focus, second focus and fov, then two shorts.
// That is 2+4+4+24+8+72+4 = 118 bytes. Only camera 1 gets the given focus and fov.
std::vector<uint8_t> CameraBytes(uint16_t current, float fov, int16_t feedback, uint32_t focus = 0)
{
    stdByteWriter w;
    w.U16(current);
    w.U32(1);
    w.U32(1);
    PutVec(w, 1, 2, 3);
    PutVec(w, 0.1f, 0.2f, 0.3f);
    w.F32(4.0f);
    w.F32(0.5f);
    for (int i = 0; i < 6; i++) {
        w.U32(i == 1 ? focus : 0xFFFFFFFF);
        w.U32(0xFFFFFFFF);
        w.F32(i == 1 ? fov : 90.0f);
    }
    w.S16(feedback);
    w.S16(-1);
    return w.bytes;
}

struct NetCameraTest : NetWorldTest {
    void SetUp() override
    {
        NetWorldTest::SetUp();
        ASSERT_EQ(drevCamera_Startup(), 1);
    }
    void TearDown() override
    {
        // The camera module is shut down and its current camera and shake are cleared before the
        // base teardown, so no camera state reaches the next test.
        drevCamera_Shutdown();
        drevCamera_pCurrent = nullptr;
        drevCamera_povShake = drevCameraShake{};
        NetWorldTest::TearDown();
    }
};

TEST_F(NetCameraTest, CameraStatesMatchTheirLayoutAndRestoreTheCameras)
{
    drevCameraRec* chase = drevCamera_aCameras[DREVCAMERA_SLOT_CHASE];
    drevCamera_pCurrent = chase;
    drevCamera_stateWord = 1;
    drevCamera_cyclePos = 1;
    // The shake fields travel in a different order from this initializer: the wire carries 1, 2, 3
    // before 0.1, 0.2, 0.3, and 4.0 before 0.5.
    drevCamera_povShake = {{0.1f, 0.2f, 0.3f}, {1, 2, 3}, 0.5f, 4.0f};
    chase->primaryFocus = &world->aThings[0];
    chase->fov = 70.0f;
    drevNetWorld_SendCameraState(-1, DREVNETMSG_OUT_NETWORK);
    const std::vector<uint8_t> golden = CameraBytes(1, 70.0f, -1);
    ASSERT_EQ(LastPayload(), golden);
    EXPECT_EQ(golden.size(), 118u);

    // Instead of rebuilding the world, the camera state is changed by hand, so each check below
    // must show the replayed value.
    drevCamera_pCurrent = drevCamera_aCameras[0];
    drevCamera_cyclePos = 0;
    chase->primaryFocus = nullptr;
    chase->fov = 90.0f;
    EXPECT_EQ(Handle(DREVNETMSG_CAMERASTATE, golden), 1);
    EXPECT_EQ(drevCamera_pCurrent, chase);
    EXPECT_EQ(drevCamera_cyclePos, 1);
    EXPECT_EQ(chase->primaryFocus, &world->aThings[0]);
    EXPECT_EQ(chase->fov, 70.0f);
    EXPECT_EQ(drevCamera_povShake.posOffset.z, 0.3f);
}

TEST_F(NetCameraTest, AFieldOfViewOutsideFiveTo179BecomesNinety)
{
    // 4.9 and 179.5 lie just outside 5 to 179 and become 90, like 2 and 200; exactly 5 is kept.
    for (float fov : {2.0f, 200.0f, 4.9f, 179.5f}) {
        EXPECT_EQ(Handle(DREVNETMSG_CAMERASTATE, CameraBytes(1, fov, -1)), 1);
        EXPECT_EQ(drevCamera_aCameras[DREVCAMERA_SLOT_CHASE]->fov, 90.0f) << fov;
    }
    EXPECT_EQ(Handle(DREVNETMSG_CAMERASTATE, CameraBytes(1, 5.0f, -1)), 1);
    EXPECT_EQ(drevCamera_aCameras[DREVCAMERA_SLOT_CHASE]->fov, 5.0f);
}

TEST_F(NetCameraTest, MalformedCameraStatesLeaveTheCamerasAlone)
{
    drevCameraRec* chase = drevCamera_aCameras[DREVCAMERA_SLOT_CHASE];
    chase->fov = 60.0f;
    drevCamera_pCurrent = drevCamera_aCameras[0];
    // The cases cover a camera index one past the six slots, feedback 32 and -2, a focus on thing
    // 999, and a truncated record. None may change the chase camera's fov or the current camera.
    const std::vector<uint8_t> cases[] = {
        CameraBytes(6, 70.0f, -1),       // camera 6
        CameraBytes(1, 70.0f, 32),       // palette request 32
        CameraBytes(1, 70.0f, -2),
        CameraBytes(1, 70.0f, -1, 999),  // focus on no live thing
        Short(CameraBytes(1, 70.0f, -1)),
    };
    for (const std::vector<uint8_t>& c : cases) {
        EXPECT_EQ(Handle(DREVNETMSG_CAMERASTATE, c), 0);
        EXPECT_EQ(chase->fov, 60.0f);
        EXPECT_EQ(drevCamera_pCurrent, drevCamera_aCameras[0]);
    }
}

} // namespace

namespace {

std::vector<uint8_t> gFile;
// Appends every byte written to gFile and reports all n bytes as written.
size_t CaptureFile(stdFile_t, const void* p, size_t n)
{
    gFile.insert(gFile.end(), (const uint8_t*)p, (const uint8_t*)p + n);
    return n;
}

// Every record kind this level has, written as a saved game writes them and
// replayed into the level loaded afresh through the same handlers.
TEST_F(NetCameraTest, ARecordOfEveryKindReplaysIntoAFreshWorld)
{
    // The platform hooks are copied with only fileWrite replaced, and the old pointer is restored
    // once the sends are done.
    stdPlatformHooks hooks = *stdPlatform_pHS;
    hooks.fileWrite = CaptureFile;
    stdPlatformHooks* saved = stdPlatform_pHS;
    stdPlatform_pHS = &hooks;
    gFile.clear();
    // Only save-game output is enabled, with tag 7; each record in the stream begins with that
    // tag.
    drevNetMsg_outputMask = DREVNETMSG_OUT_SAVEGAME;
    drevNetMsg_saveFile = 1;
    drevNetMsg_saveTag = 7;
    const uint32_t out = DREVNETMSG_OUT_SAVEGAME;

    // Values that differ from the level as loaded, so the checks after the replay can only pass if
    // the records restored them.
    world->aSectors[1].extraLight = 0.75f;
    world->aSurfaces[3].face.extraLight = 0.5f;
    world->aThings[4].lifetimeMs = 4321;
    ASSERT_NE(drevInventory_GetBinState(&world->aThings[0], 7), nullptr);
    drevInventory_GetBinState(&world->aThings[0], 7)->amount = 3.0f;
    drevWeapon_state.fireWait = 0.25f;
    ASSERT_EQ(drevEvent_RegisterType(2, TimerCallback, 0, DREVEVENT_TIMERS_ONLY), 1);
    drevTimerRec timer{};
    timer.kind = 2;
    timer.dueMs = drevClock.totalMs + 300;
    drevAnimSlot* slot = drevAnim_Alloc();
    slot->flags = DREVANIM_SECTOR | DREVANIM_LIGHT;
    slot->sector = &world->aSectors[1];
    slot->lightTarget = 1.0f;
    for (int i = 0; i < world->numThings; i++)
        drevNetThing_SendFullThing(&world->aThings[i], -1, out);
    for (int i = 0; i < world->numSectors; i++)
        drevNetWorld_SendSector(&world->aSectors[i], -1, out);
    for (int i = 0; i < world->numSurfaces; i++)
        drevNetWorld_SendSurface(&world->aSurfaces[i], -1, out);
    drevNetWorld_SendTimer(&timer, -1, out);
    drevNetWorld_SendAnim(slot, -1, out);
    drevNetWorld_SendCameraState(-1, out);
    drevNetWorld_SendPalEffects(-1, out);
    drevNetThing_SendAttach(&world->aThings[1], -1, out, 1);
    drevNetWorld_SendBin(&world->aThings[0], 7, -1, out);
    drevNetWorld_SendMusicState(-1, out);
    drevNetMsg_saveFile = 0;
    stdPlatform_pHS = saved;
    // With only save-game output enabled, no record may reach the network.
    EXPECT_TRUE(gNet.sent.empty());

    Fresh();
    // fireWait is zeroed after the rebuild, so 0.25 afterwards proves that the engine-state record
    // restored it.
    drevWeapon_state.fireWait = 0.0f;
    stdByteReader r(gFile.data(), gFile.size());
    std::vector<int> kinds;
    // Each stored record is a tag word, a 16-bit id, a 16-bit zero, a 32-bit length and that many
    // payload bytes. Each one is dispatched as if it had arrived as a message.
    while (r.Remaining() > 0) {
        static drevNetMsgRec msg;
        msg = drevNetMsgRec{};
        EXPECT_EQ(r.U32(), 7u); // the tag
        msg.id = r.U16();
        EXPECT_EQ(r.U16(), 0);
        msg.length = r.U32();
        // A length above the payload maximum, or one running past the end of the file, stops the
        // test before reading into msg.
        ASSERT_TRUE(msg.length <= (uint32_t)DREVNETMSG_MAX_PAYLOAD && r.Bytes(msg.payload, msg.length));
        EXPECT_EQ(drevNetMsg_Dispatch(&msg), 1) << "record " << msg.id << ": " << (gLog.empty() ? "" : gLog.back());
        // Consecutive records of one kind collapse into one entry, so kinds lists the record kinds
        // in the order they were sent.
        if (kinds.empty() || kinds.back() != msg.id)
            kinds.push_back(msg.id);
    }
    EXPECT_EQ(kinds, (std::vector<int>{12, 18, 14, 23, 17, 24, 30, 22, 16, 31}));
    EXPECT_EQ(drevInventory_GetBinState(&world->aThings[0], 7)->amount, 3.0f);
    EXPECT_EQ(drevWeapon_state.fireWait, 0.25f);
    EXPECT_EQ(world->aSectors[1].extraLight, 0.75f);
    EXPECT_EQ(world->aSurfaces[3].face.extraLight, 0.5f);
    EXPECT_EQ(world->aThings[4].lifetimeMs, 4321u);
    ASSERT_NE(drevEvent_pTimerList, nullptr);
    EXPECT_EQ(drevEvent_pTimerList->kind, 2);
}

} // namespace
