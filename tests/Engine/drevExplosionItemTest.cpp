// Explosions and items: the blast's falloff, walls that shield things, the
// light ramp, debris; items touched at most every 500 ms, taken for good or
// until they respawn within their window, and the multiplayer take report.
#include "Ai/drevAIAwareness.h"
#include "Cog/drevCog.h"
#include "Engine/drevActor.h"
#include "Engine/drevAnim.h"
#include "Engine/drevCollide.h"
#include "Engine/drevExplosion.h"
#include "Engine/drevItem.h"
#include "Engine/drevPhysics.h"
#include "Gameplay/drevPlayer.h"
#include "Net/drevMulti.h"
#include "Net/drevNetThing.h"
#include "Platform/platRandom.h"
#include "Render/rendMaterial.h"
#include "Render/rendSprite.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "collideTestUtil.h"
#include "World/thingTestUtil.h"

#include <cmath>

namespace {

// A closed door: the adjoins of the sector let nothing through and show nothing.
void CloseAdjoins(drevSectorRec* sector)
{
    for (drevAdjoinRec* adjoin = sector->firstAdjoin; adjoin; adjoin = adjoin->next)
        adjoin->flags &= ~(DREVADJOIN_PASSABLE | DREVADJOIN_VISIBLE);
}

// Explosions in the generated rooms (2 units a side, joined along x), with
// the collision module's own search and sight.
struct ExplosionTest : CollideFixture, SlotSpies {
    void SetUp() override
    {
        CollideFixture::SetUp();
        Open(genLevel_TwoRooms(), 32);
    }
    void TearDown() override
    {
        RestoreSpies();
        CollideFixture::TearDown();
    }
    drevThingRec* Explosion(float range, float damage, float force, rendVector3 at = V3(1.0f, 1.0f, 1.0f))
    {
        drevThingRec* t = Spawn(DREVTHING_EXPLOSION, DREVTHING_MOVE_NONE, at, 0, 0.0f);
        t->collideType = 0;
        t->explosion.range = range;
        t->explosion.damage = damage;
        t->explosion.force = force;
        t->explosion.damageClass = DREVDAMAGE_FIRE;
        t->explosion.typeFlags = DREVEXPLOSION_BLAST;
        return t;
    }
    drevThingRec* Target(rendVector3 at, int sector = 0)
    {
        drevThingRec* t = Spawn(DREVTHING_ACTOR, DREVTHING_MOVE_PHYSICS, at, sector, 0.1f);
        t->actor.health = 100.0f;
        t->physics.physflags = DREVPHYS_BLAST_PUSH;
        t->physics.mass = 1.0f;
        return t;
    }
};

TEST(ExplosionFalloff, ShareOfTheBlastByDistance)
{
    struct {
        float h, want;
    } cases[] = {{0.0f, 1.0f}, {1.0f, 0.99f}, {5.0f, 0.75f}, {8.0f, 0.36f}, {9.0f, 0.25f}, {10.0f, 0.25f}, {12.0f, 0.25f}};
    for (const auto& c : cases)
        EXPECT_NEAR(drevExplosion_Falloff(c.h, 10.0f), c.want, 1e-6f) << c.h;
    // A template's range that is no number gives the floor share, as one too short does.
    EXPECT_EQ(drevExplosion_Falloff(1.0f, NAN), 0.25f);
}

TEST_F(ExplosionTest, TheBlastHurtsAndPushesWhatItSees)
{
    static std::vector<float> surfaceDamage;
    surfaceDamage.clear();
    Spy(&drevCog_calls.sendToSurfaceEx,
        +[](drevSurfaceRec*, drevThingRec*, int message, float amount, float, float, float) {
        if (message == 10)
            surfaceDamage.push_back(amount);
        return 0.0f;
    });
    static int noises;
    noises = 0;
    Spy(&drevAIAwareness_calls.postEvent,
        +[](drevSectorRec*, const rendVector3*, int kind, float loudness, drevThingRec*) {
            noises += kind == DREVAIAWARENESS_BLAST && loudness == 3.0f;
            return 1;
        });
    drevThingRec* boom = Explosion(1.8f, 40.0f, 2.0f, V3(1.5f, 1.0f, 1.0f));
    drevThingRec* near = Target(V3(1.5f + 0.9f, 1.0f, 1.0f), 1); // half the range, through the open adjoin
    drevThingRec* far = Target(V3(1.5f - 1.62f + 0.1f, 1.0f, 1.0f)); // 0.9 of the range: outside the room
    drevThingRec* creator = Target(V3(1.5f, 1.5f, 1.0f));
    far->position = V3(0.1f, 1.0f, 1.0f); // at 1.4: share 1 - (1.4/1.8)^2
    creator->actor.typeFlags = DREVACTOR_UNSCALED_DAMAGE;
    boom->creator = creator;
    boom->creatorSerial = creator->serial;
    boom->explosion.typeFlags |= DREVEXPLOSION_SPARE_CREATOR;
    Surface(0, 1)->flags |= DREVSURFACE_COG_LINKED; // the +x wall holds the adjoin; the -x wall:
    Surface(0, 0)->flags |= DREVSURFACE_COG_LINKED;
    boom->lifetimeMs = 0; // no lifetime and blast time 0: the first tick blasts
    drevExplosion_Tick(boom);
    EXPECT_EQ(noises, 1);
    EXPECT_EQ(drevCollide_SearchDepth(), 0);
    EXPECT_EQ(boom->explosion.typeFlags & DREVEXPLOSION_BLAST, 0u);
    float nearShare = drevExplosion_Falloff(0.9f, 1.8f), farShare = drevExplosion_Falloff(1.4f, 1.8f);
    EXPECT_NEAR(100.0f - near->actor.health, 40.0f * nearShare, 0.5f);
    EXPECT_NEAR(100.0f - far->actor.health, 40.0f * farShare, 0.5f);
    EXPECT_FLOAT_EQ(creator->actor.health, 100.0f);
    EXPECT_GT(near->physics.vel.x, 0.0f); // pushed away from the blast
    EXPECT_LT(far->physics.vel.x, 0.0f);
    EXPECT_FLOAT_EQ(creator->physics.vel.y, 0.0f);
    EXPECT_FALSE(surfaceDamage.empty()); // surfaces need no sight
    for (float d : surfaceDamage)
        EXPECT_LE(d, 40.0f);
    // Once only.
    float health = near->actor.health;
    drevExplosion_Tick(boom);
    EXPECT_FLOAT_EQ(near->actor.health, health);
}

TEST_F(ExplosionTest, AClosedAdjoinShieldsTheRoomBeyond)
{
    drevThingRec* boom = Explosion(1.8f, 40.0f, 2.0f, V3(1.5f, 1.0f, 1.0f));
    drevThingRec* beyond = Target(V3(2.4f, 1.0f, 1.0f), 1);
    CloseAdjoins(Sector(0));
    CloseAdjoins(Sector(1));
    drevExplosion_Blast(boom);
    EXPECT_FLOAT_EQ(beyond->actor.health, 100.0f);
    EXPECT_FLOAT_EQ(beyond->physics.vel.x, 0.0f);
}

TEST_F(ExplosionTest, BlastTimeAgainstTheRemainingLifetime)
{
    drevThingRec* boom = Explosion(1.0f, 10.0f, 0.0f);
    boom->explosion.blastTime = 500;
    boom->lifetimeMs = 1000;
    drevExplosion_Tick(boom);
    EXPECT_NE(boom->explosion.typeFlags & DREVEXPLOSION_BLAST, 0u);
    boom->lifetimeMs = 500;
    drevExplosion_Tick(boom);
    EXPECT_EQ(boom->explosion.typeFlags & DREVEXPLOSION_BLAST, 0u);
    // A blast time of 0 never comes while a lifetime is left to tick.
    drevThingRec* late = Explosion(1.0f, 10.0f, 0.0f);
    late->lifetimeMs = 1;
    drevExplosion_Tick(late);
    EXPECT_NE(late->explosion.typeFlags & DREVEXPLOSION_BLAST, 0u);
}

TEST_F(ExplosionTest, LightRampsUpToTheBlastAndDownAfter)
{
    drevThingRec* boom = Explosion(0.0f, 0.0f, 0.0f);
    boom->flags |= DREVTHING_LIGHT;
    boom->lightIntensity = 0.5f;
    boom->explosion.typeFlags = DREVEXPLOSION_LIGHT_RAMP;
    boom->explosion.maxLight = 2.0f;
    boom->explosion.blastClock = 1000;
    boom->explosion.blastTime = 600;
    struct {
        uint32_t remaining;
        float want;
    } cases[] = {{1000, 0.5f}, {800, 1.5f}, {600, 2.5f}, {300, 1.5f}, {1, 0.5f + 2.0f / 600.0f}};
    for (const auto& c : cases) {
        boom->lifetimeMs = c.remaining;
        drevExplosion_Tick(boom);
        EXPECT_NEAR(boom->curLight, c.want, 1e-5f) << c.remaining;
    }
}

// Mend: an explosion with an unlimited lifetime, or with no time between its
// creation and its blast, or a blast time of 0, gives its light a finite
// value instead of dividing by zero.
TEST_F(ExplosionTest, TheLightRampNeverDividesByZero)
{
    struct {
        uint32_t clock, blastTime, remaining;
        float want;
    } cases[] = {
        {0, 0, 0, 0.5f},       // unlimited lifetime, blast time 0
        {0, 400, 0, 0.5f},     // unlimited lifetime
        {400, 400, 400, 2.5f}, // created at its blast time
        {300, 400, 300, 2.0f}, // created after it
        {1000, 0, 10, 2.48f},  // blast time 0: rising till the end
    };
    for (const auto& c : cases) {
        drevThingRec* boom = Explosion(0.0f, 0.0f, 0.0f);
        boom->flags |= DREVTHING_LIGHT;
        boom->lightIntensity = 0.5f;
        boom->explosion.typeFlags = DREVEXPLOSION_LIGHT_RAMP;
        boom->explosion.maxLight = 2.0f;
        boom->explosion.blastClock = c.clock;
        boom->explosion.blastTime = c.blastTime;
        boom->lifetimeMs = c.remaining;
        drevExplosion_Tick(boom);
        EXPECT_TRUE(std::isfinite(boom->curLight)) << c.clock << " " << c.blastTime;
        EXPECT_NEAR(boom->curLight, c.want, 1e-5f) << c.clock << " " << c.blastTime;
    }
}

TEST_F(ExplosionTest, DebrisIsThrownEvenWithoutDamage)
{
    static drevThingRec bit{};
    drevThing_Reset(&bit);
    bit.type = DREVTHING_DEBRIS;
    drevThingRec* boom = Explosion(0.0f, 0.0f, 0.0f);
    boom->explosion.aDebris[0] = &bit;
    boom->explosion.aDebris[2] = &bit;
    int before = drevThing_NumFree();
    drevExplosion_Blast(boom);
    EXPECT_EQ(drevThing_NumFree(), before - 2);
}

TEST_F(ExplosionTest, InitRecordsTheClockAndDropsAnAnimationWithoutCels)
{
    drevThingRec t{};
    drevThing_Reset(&t);
    t.type = DREVTHING_EXPLOSION;
    t.lifetimeMs = 1500;
    t.explosion.typeFlags = DREVEXPLOSION_ANIMATE;
    rendVector3 at = V3(1.0f, 1.0f, 1.0f);
    drevThingRec* boom = drevThing_Create(&t, &at, &rendMatrix_identity34, Sector(0), nullptr);
    ASSERT_NE(boom, nullptr);
    EXPECT_EQ(boom->explosion.blastClock, 1500u);
    EXPECT_EQ(boom->explosion.typeFlags & DREVEXPLOSION_ANIMATE, 0u); // no sprite: no cels to run
}

// Mend: the cels of an explosion without a lifetime are not run over it (no
// division by a lifetime of 0); with one they run once over it.
TEST_F(ExplosionTest, CelsRunOnceOverTheLifetime)
{
    static rendMaterial material{};
    material.numCels = 4;
    static rendSprite sprite{};
    sprite.face.material = &material;
    // The cel runs of the explosion, as the animation slots hold them: the
    // period of a cel (ms) and the loop flags.
    std::vector<std::pair<uint32_t, uint32_t>> runs;
    drevAnim_Reset();
    drevThingRec* boom = Explosion(0.0f, 0.0f, 0.0f);
    for (uint32_t lifetime : {2000u, 0u}) {
        boom->renderObj.type = RENDTHING_SPRITE;
        boom->renderObj.sprite = &sprite;
        boom->lifetimeMs = lifetime;
        boom->explosion.typeFlags = DREVEXPLOSION_ANIMATE;
        drevExplosion_Init(boom);
        EXPECT_EQ(boom->explosion.typeFlags, lifetime ? (uint32_t)DREVEXPLOSION_ANIMATE : 0u) << lifetime;
    }
    for (const drevAnimSlot& slot : drevAnim_aSlots)
        if ((slot.flags & DREVANIM_THING) && slot.thing == boom)
            runs.emplace_back(slot.periodMs, slot.flags & (DREVANIM_LOOP | DREVANIM_LOOP_FROM_1 | DREVANIM_LOOP_FROM_2));
    // Four cels over two seconds: two a second, once.
    EXPECT_EQ(runs, (std::vector<std::pair<uint32_t, uint32_t>>{{500u, 0u}}));
    drevAnim_Reset();
    boom->renderObj = rendThing{};
}

// ---- Items -----------------------------------------------------------------------------

inline std::vector<std::pair<int, drevThingRec*>> gItemMessages;

struct ItemTest : ThingFixture {
    drevSectorRec room{};
    void SetUp() override
    {
        ThingFixture::SetUp();
        MakeSlots(8);
        gItemMessages.clear();
        Spy(&drevCog_calls.sendToThing, +[](drevThingRec*, drevThingRec* source, int message) {
            gItemMessages.push_back({message, source});
        });
        drevClock.totalMs = 1000;
    }
    void TearDown() override
    {
        drevPlayer_pLocalThing = nullptr;
        drevClock.totalMs = 0;
        ThingFixture::TearDown();
    }
    drevThingRec* Item(uint32_t typeFlags, float respawn)
    {
        drevThingRec* t = Template(DREVTHING_ITEM);
        t->item.typeFlags = typeFlags;
        t->item.respawn = respawn;
        t->collideType = 1;
        rendVector3 pos{1.0f, 2.0f, 3.0f};
        return drevThing_Create(t, &pos, &rendMatrix_identity34, &room, nullptr);
    }
};

using ItemTouchTest = CollideFixture;

TEST_F(ItemTouchTest, TouchedAtMostEveryHalfSecond)
{
    Open(genLevel_TwoRooms(), 8);
    drevThingRec* item = Spawn(DREVTHING_ITEM, DREVTHING_MOVE_NONE, V3(1.0f, 1.0f, 0.2f), 0, 0.1f);
    drevThingRec* player = Spawn(DREVTHING_PLAYER, DREVTHING_MOVE_NONE, V3(1.3f, 1.0f, 0.2f), 0, 0.2f);
    item->flags |= DREVTHING_HAS_SCRIPTS;
    const struct {
        uint32_t now;
        int touches;
    } steps[] = {{1000, 1}, {1200, 1}, {1500, 1}, {1501, 2}, {1700, 2}, {2100, 3}};
    for (const auto& st : steps) {
        drevClock.totalMs = st.now;
        EXPECT_EQ(drevItem_Touched(item, player, nullptr, 0), 0); // the player walks on
        EXPECT_EQ(CountEvents(item, 14), st.touches) << st.now;
    }
    // Players that take no items hear nothing; nor does one out of sight.
    drevClock.totalMs = 5000;
    player->actor.typeFlags = 0x40000;
    drevItem_Touched(item, player, nullptr, 0);
    player->actor.typeFlags = 0;
    drevThingRec* away = Spawn(DREVTHING_ITEM, DREVTHING_MOVE_NONE, V3(3.0f, 1.0f, 0.2f), 1, 0.1f);
    CloseAdjoins(Sector(0));
    CloseAdjoins(Sector(1));
    drevItem_Touched(away, player, nullptr, 0);
    EXPECT_EQ(CountEvents(item, 14), 3);
    EXPECT_EQ(CountEvents(away, 14), 0);
    drevClock.totalMs = 0;
}

TEST_F(ItemTest, TakenForGoodOrUntilItRespawnsInItsWindow)
{
    drevThingRec* player = Create(Template(DREVTHING_PLAYER));
    drevPlayer_pLocalThing = player;
    EXPECT_FLOAT_EQ(Item(0, 0.0f)->item.respawnFactor, 0.9f);
    // No respawn in this kind of game: gone.
    drevThingRec* once = Item(DREVITEM_RESPAWN_MULTI, 10.0f);
    drevItem_Take(once, player, 0);
    EXPECT_NE(once->flags & DREVTHING_REMOVED, 0u);
    EXPECT_EQ(gItemMessages, (std::vector<std::pair<int, drevThingRec*>>{{26, player}}));
    // Respawning: disabled for 0.75 to 1.25 of its respawn time.
    uint32_t lo = UINT32_MAX, hi = 0;
    platRandom_Seed(1);
    for (int i = 0; i < 200; i++) {
        drevThingRec* item = Item(DREVITEM_RESPAWN_SINGLE, 10.0f);
        drevItem_Take(item, player, 0);
        EXPECT_NE(item->flags & DREVTHING_DISABLED, 0u);
        lo = std::min(lo, item->lifetimeMs);
        hi = std::max(hi, item->lifetimeMs);
        drevThing_Remove(item);
    }
    EXPECT_GE(lo, 7500u);
    EXPECT_LE(hi, 12500u);
    EXPECT_LT(lo, 8000u);
    EXPECT_GT(hi, 12000u);
}

TEST_F(ItemTest, RespawnPutsItBackWhereItWasCreated)
{
    drevThingRec* item = Item(DREVITEM_RESPAWN_SINGLE, 1.0f);
    drevItem_Take(item, nullptr, 0);
    item->position = {9.0f, 9.0f, 9.0f};
    gItemMessages.clear();
    drevItem_Respawn(item);
    EXPECT_EQ(item->flags & DREVTHING_DISABLED, 0u);
    EXPECT_FLOAT_EQ(item->position.x, 1.0f);
    EXPECT_FLOAT_EQ(item->position.z, 3.0f);
    EXPECT_EQ(item->sector, &room);
    EXPECT_EQ(item->lifetimeMs, 0u);
    EXPECT_EQ(gItemMessages, (std::vector<std::pair<int, drevThingRec*>>{{23, item}}));
    // One that does not come back lingers while in view, and goes when not.
    drevThingRec* gone = Item(0, 1.0f);
    drevMain_frameCount = 10;
    gone->lastDrawnFrame = 9;
    drevItem_Respawn(gone);
    EXPECT_EQ(gone->lifetimeMs, 3000u);
    gone->lastDrawnFrame = 3;
    drevItem_Respawn(gone);
    EXPECT_NE(gone->flags & DREVTHING_REMOVED, 0u);
    drevMain_frameCount = 0;
}

TEST_F(ItemTest, AClientReportsTheTakeAndHidesTheItem)
{
    static int reports;
    reports = 0;
    Spy(&drevNetThing_calls.requestTakeItem, +[](drevThingRec*, drevThingRec*, uint32_t) { reports++; });
    drevThingRec* player = Create(Template(DREVTHING_PLAYER));
    drevThingRec* item = Item(DREVITEM_RESPAWN_MULTI, 10.0f);
    drevGameState[DREVGAME_SESSION] = DREVGAME_MULTIPLAYER;
    drevItem_Take(item, player, 0);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(item->collideType, 0);
    EXPECT_NE(item->flags & DREVTHING_HIDDEN, 0u);
    EXPECT_EQ(item->flags & DREVTHING_DISABLED, 0u);
    // A client's respawn waits for the host.
    item->lifetimeMs = 500;
    drevMulti_bHost = 0;
    drevItem_Respawn(item);
    EXPECT_EQ(item->lifetimeMs, 0u);
    // The host takes it with the host flag; with 3 players the factor applies twice.
    drevMulti_bHost = 1;
    drevPlayer_numPlayers = 3;
    platRandom_Seed(7);
    drevItem_Take(item, player, 1);
    drevPlayer_numPlayers = 0;
    drevMulti_bHost = 0;
    EXPECT_EQ(reports, 1);
    EXPECT_NE(item->flags & DREVTHING_DISABLED, 0u);
    EXPECT_EQ(item->collideType, 1);
    EXPECT_EQ(item->flags & DREVTHING_HIDDEN, 0u);
    EXPECT_GE(item->lifetimeMs, (uint32_t)(0.75 * 8.1 * 1000) - 1);
    EXPECT_LE(item->lifetimeMs, (uint32_t)(1.25 * 8.1 * 1000) + 1);
}

} // namespace
