// Weapon things in generated rooms: rays with trails, decay and adjoins,
// bounces, priming, rapid fire, auto-aim, the surface log and the backpack.
#include "Engine/collideTestUtil.h"
#include "Gameplay/drevConsole.h"
#include "Gameplay/drevInventory.h"
#include "Gameplay/drevPlayer.h"
#include "Gameplay/drevWeapon.h"
#include "Ai/drevAI.h"
#include "Net/drevNetMsg.h"
#include "Net/drevNetThing.h"
#include "World/drevTemplate.h"
#include "genDemo.h"
#include "genWeapons.h"

#include <cmath>
#include <limits>

namespace {

// One entry per fire message sent, holding the lead argument of that send.
inline std::vector<float> gFireLeads;
// Everything printed to the console since SetUp or the last clear.
inline std::string gConsole;

// Replaces the fire and console hooks with recorders and saves the view hook for the one test that
// replaces it; TearDown puts all three back.
struct WeaponThingTest : CollideFixture {
    decltype(drevNetThing_calls.sendFire) savedFire = nullptr;
    decltype(drevConsole_calls.print) savedPrint = nullptr;
    decltype(drevAI_calls.findThingsInView) savedView = nullptr;
    void SetUp() override
    {
        CollideFixture::SetUp();
        gFireLeads.clear();
        gConsole.clear();
        // Each hook is saved before it is replaced so TearDown can restore it; otherwise later
        // tests would keep writing into these globals.
        savedFire = drevNetThing_calls.sendFire;
        drevNetThing_calls.sendFire = [](drevThingRec*, drevThingRec*, const rendVector3*, const rendVector3*,
                                         drevSoundRec*, int, float, uint32_t, float lead, int, int, uint32_t,
                                         void*) { gFireLeads.push_back(lead); };
        savedPrint = drevConsole_calls.print;
        drevConsole_calls.print = [](const char* text) { gConsole += text; };
        // Only saved here: AutoAimWithBothAnglesZeroLeavesTheAim replaces it, and TearDown
        // restores it either way.
        savedView = drevAI_calls.findThingsInView;
    }
    void TearDown() override
    {
        drevNetThing_calls.sendFire = savedFire;
        drevConsole_calls.print = savedPrint;
        drevAI_calls.findThingsInView = savedView;
        // Globals the tests set are zeroed before the collision fixture tears down, so each test
        // starts with fire messages off, debug off, single player and no local player.
        drevNetMsg_outputMask = 0;
        drevGameState[DREVGAME_DEBUG] = 0;
        drevGameState[DREVGAME_SESSION] = 0;
        drevPlayer_pLocalThing = nullptr;
        CollideFixture::TearDown();
    }
    drevThingRec* Templ(const char* name)
    {
        // A missing template is reported with its name but null is still returned; callers that
        // need a thing assert on it.
        drevThingRec* t = drevTemplate_LoadByName(name);
        EXPECT_NE(t, nullptr) << name;
        return t;
    }
    // A weapon made from the template at the point, looking along +x.
    drevThingRec* Shoot(const char* name, rendVector3 at, int sector)
    {
        rendMatrix34 orient;
        rendVector3 look = V3(1, 0, 0);
        rendMatrix_BuildFromLook(&orient, &look);
        // The look matrix carries only the rotation; the position is passed to Create separately.
        orient.pos = V3(0, 0, 0);
        return drevThing_Create(Templ(name), &at, &orient, Sector(sector), nullptr);
    }
    std::vector<drevThingRec*> Made(const char* name)
    {
        std::vector<drevThingRec*> out;
        drevThingRec* templ = drevTemplate_LoadByName(name);
        for (int i = 0; i < world->numThings; i++) {
            drevThingRec* t = &world->aThings[i];
            // Removed things stay in the array until freed, so the removed flag is checked as well
            // as the free type; only things made from this template count.
            if (t->type != DREVTHING_FREE && !(t->flags & DREVTHING_REMOVED) && t->templateThing == templ)
                out.push_back(t);
        }
        return out;
    }
    // A shooter in a two-room range with this many slots, the game time,
    // the fire wait and the last fire time set, fire messages on.
    drevThingRec* RapidShooter(int slots, float now, float fireWait, float lastFire)
    {
        Open(genWeapons_Range(2), slots);
        // The network output bit turns fire messages on, so each shot reaches the recording
        // sendFire hook and adds to gFireLeads.
        drevNetMsg_outputMask = DREVNETMSG_OUT_NETWORK;
        drevClock.totalSecs = now;
        drevWeapon_state.fireWait = fireWait;
        drevWeapon_state.lastFireTime = lastFire;
        return Spawn(DREVTHING_ACTOR, DREVTHING_MOVE_NONE, V3(0.5f, 1, 1), 0);
    }
    // The first room's floor.
    drevSurfaceRec* Floor()
    {
        // Returns the first surface of room 0 flagged as floor, or null when there is none;
        // callers assert.
        for (int f = 0; f < Sector(0)->numSurfaces; f++)
            if (Surface(0, f)->flags & DREVSURFACE_FLOOR)
                return Surface(0, f);
        return nullptr;
    }
    // The room index is the pointer's offset into the world's room array.
    int SectorOf(const drevThingRec* t) const { return (int)(t->sector - world->aSectors); }
};

TEST_F(WeaponThingTest, RayWithoutAHitLaysItsTrailBelowTheRangeAndEnds)
{
    Open(genWeapons_Range(6), 100);
    drevThingRec* ray = Shoot("+ray", V3(0.5f, 1, 1), 0);
    ASSERT_NE(ray, nullptr);
    // With nothing to hit, one tick traces the whole ray and removes it.
    drevWeapon_Tick(ray, 0.02f);
    EXPECT_TRUE(ray->flags & DREVTHING_REMOVED);
    std::vector<drevThingRec*> trail = Made("+trail");
    ASSERT_EQ(trail.size(), 9u);
    for (size_t i = 0; i < trail.size(); i++) {
        // Pieces are one unit apart and the first lies one spacing past the muzzle at 0.5: piece i
        // at 1.5 + i, up to 9.5 for the ninth.
        EXPECT_NEAR(trail[i]->position.x, 0.5f + (float)(i + 1), 1e-4f);
        // Each lies in the room it is in, past the adjoins crossed.
        EXPECT_EQ(SectorOf(trail[i]), (int)(trail[i]->position.x / 2.0f)) << i;
    }
    // Without a hit there is no explosion.
    EXPECT_TRUE(Made("+boom").empty());
}

TEST_F(WeaponThingTest, RayDamageDecaysWithDistanceDownToTheMinimum)
{
    struct Case {
        float targetX;
        float damage;
    } cases[] = {{30.5f, 10.0f}, {5.7f, 50.0f - 2.0f * 5.0f}};
    Open(genWeapons_Range(16), 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.targetX);
        // Events are cleared per case so DamageTo counts only this case's ray.
        gEvents.clear();
        drevThingRec* target = Spawn(DREVTHING_DEBRIS, DREVTHING_MOVE_NONE, V3(c.targetX, 1, 1),
                                     (int)(c.targetX / 2.0f), 0.2f);
        target->flags |= DREVTHING_HAS_SCRIPTS;
        drevThingRec* ray = Shoot("+ray", V3(0.5f, 1, 1), 0);
        // Range raised so the ray reaches the target at 30.5.
        ray->weapon.range = 40.0f;
        drevWeapon_Tick(ray, 0.02f);
        EXPECT_NEAR(DamageTo(target), c.damage, 1e-3f);
        // The explosion is made where the ray ended, in that room.
        std::vector<drevThingRec*> booms = Made("+boom");
        ASSERT_FALSE(booms.empty());
        // The explosion's room is the target's, past every adjoin the ray crossed.
        EXPECT_EQ(SectorOf(booms.back()), (int)(c.targetX / 2.0f));
        // Target and explosions are destroyed so the next case starts without them.
        drevThing_Destroy(target);
        for (drevThingRec* b : booms)
            drevThing_Destroy(b);
    }
}

// A spacing that never moves the trail on lays nothing and the ray still ends.
TEST_F(WeaponThingTest, TrailWithoutAUsableSpacingLaysNothing)
{
    Open(genWeapons_Range(3), 100);
    for (float size : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        for (const char* name : {"+ray", "+wander"}) {
            drevThingRec* ray = Shoot(name, V3(0.5f, 1, 1), 0);
            // Zero, negative, NaN and infinite spacing are each tried on the straight and the
            // wandering kind; none may lay a piece or leave the ray alive.
            ray->weapon.elementSize = size;
            drevWeapon_Tick(ray, 0.02f);
            EXPECT_TRUE(ray->flags & DREVTHING_REMOVED);
        }
    }
    EXPECT_TRUE(Made("+trail").empty());
}

TEST_F(WeaponThingTest, WanderingTrailStaysNearTheRayAndMovesOn)
{
    Open(genWeapons_Range(4), 200);
    drevThingRec* ray = Shoot("+wander", V3(0.5f, 1, 1), 0);
    drevWeapon_Tick(ray, 0.02f);
    std::vector<drevThingRec*> trail = Made("+trail");
    ASSERT_GE(trail.size(), 6u);
    // Unlike the straight ray, the wandering trail starts at the muzzle, x 0.5; every piece stays
    // below 7 in x and within one unit of the ray's y.
    EXPECT_NEAR(trail[0]->position.x, 0.5f, 1e-4f);
    for (drevThingRec* t : trail) {
        EXPECT_LT(t->position.x, 6.5f + 0.5f);
        EXPECT_LT(std::fabs(t->position.y - 1.0f), 1.0f);
    }
}

TEST_F(WeaponThingTest, GrenadeBouncesTwiceAndExplodesOnTheThirdContact)
{
    Open(genWeapons_Range(1), 50);
    drevThingRec* shot = Shoot("+grenade", V3(1, 1, 0.5f), 0);
    // The fixture's sound class makes SoundModes list each sound mode played.
    shot->soundClass = &modes.soundClass;
    shot->physics.vel = V3(0, 0, -2);
    drevSurfaceRec* floor = Floor();
    ASSERT_NE(floor, nullptr);
    drevCollideHit hit{};
    hit.flags = DREVHIT_SURFACE;
    hit.surface = floor;
    hit.normal = V3(0, 0, 1);
    for (int contact = 1; contact <= 2; contact++) {
        SCOPED_TRACE(contact);
        // Within a collision move heading down onto the floor.
        shot->physics.vel = V3(0, 0, -2);
        shot->moveVector = V3(0, 0, -0.1f);
        // The hit lies within the move: 0.05 along a 0.1 step.
        hit.distance = 0.05f;
        EXPECT_EQ(drevWeapon_HitSurface(shot, floor, &hit), 1);
        EXPECT_FALSE(shot->flags & DREVTHING_REMOVED);
        EXPECT_EQ(shot->weapon.bounceCount, (uint32_t)contact);
        EXPECT_GT(shot->physics.vel.z, 0.0f);
    }
    // The bounce sound after each contact's own hit sound.
    EXPECT_EQ(SoundModes(), std::vector<int>({46, 49, 46, 49}));
    // The third contact keeps the upward velocity the second bounce left, yet ends the shot, so
    // two bounces already recorded are enough for the next contact to explode it.
    EXPECT_EQ(drevWeapon_HitSurface(shot, floor, &hit), 1);
    EXPECT_TRUE(shot->flags & DREVTHING_REMOVED);
    EXPECT_EQ(Made("+boom").size(), 1u);
}

TEST_F(WeaponThingTest, PrimedWeaponArmsOnTouchAndExplodesThroughItsLifetime)
{
    Open(genWeapons_Range(1), 50);
    drevThingRec* shot = Shoot("+primed", V3(0.5f, 1, 1), 0);
    shot->soundClass = &modes.soundClass;
    drevThingRec* crate = Spawn(DREVTHING_DEBRIS, DREVTHING_MOVE_NONE, V3(1.0f, 1, 1), 0);
    drevCollideHit hit{};
    hit.flags = DREVHIT_THING;
    hit.thing = crate;
    hit.normal = V3(-1, 0, 0);
    // Touching the crate does not end the shot: it returns 0, drops the primed flag and keeps only
    // explode-on-expiry.
    EXPECT_EQ(drevWeapon_HitThing(shot, crate, &hit, 0), 0);
    EXPECT_EQ(shot->weapon.typeFlags & (DREVWEAPON_PRIMED | DREVWEAPON_EXPLODE_ON_EXPIRY),
              DREVWEAPON_EXPLODE_ON_EXPIRY);
    // The touch sets a 550 ms fuse and stops the shot moving.
    EXPECT_EQ(shot->lifetimeMs, 550u);
    EXPECT_EQ(shot->moveSize, 0.0f);
    EXPECT_EQ(SoundModes(), std::vector<int>({2}));
    // Expiry then removes it and leaves one explosion.
    drevWeapon_Expire(shot);
    EXPECT_TRUE(shot->flags & DREVTHING_REMOVED);
    EXPECT_EQ(Made("+boom").size(), 1u);
}

TEST_F(WeaponThingTest, HitsOnThingsByKindAndFlags)
{
    struct Case {
        const char* what;
        int type;
        uint32_t targetFlags; // actor or item type flags
        int bReverse;
        int result;
        bool bEnds;
        const char* made; // template of the thing made where the shot ends
        float damage;
    } cases[] = {
        {"actor: flesh hit", DREVTHING_ACTOR, 0, 0, 1, true, "+flesh", 10.0f},
        {"actor that explodes shots", DREVTHING_ACTOR, 0x100, 0, 1, true, "+boom", 10.0f},
        {"debris: explodes on impact", DREVTHING_DEBRIS, 0, 0, 1, true, "+boom", 10.0f},
        {"item without the weapons flag", DREVTHING_ITEM, 0, 0, 0, false, nullptr, 0.0f},
        {"cog thing touched in reverse", DREVTHING_COG, 0, 1, 0, false, nullptr, 0.0f},
    };
    Open(genWeapons_Range(1), 60);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gEvents.clear();
        // A fresh shot and target per case, so one case's removal or damage cannot carry into the
        // next.
        drevThingRec* shot = Shoot("+deflect", V3(0.5f, 1, 1), 0);
        drevThingRec* other = Spawn(c.type, DREVTHING_MOVE_NONE, V3(1.0f, 1, 1), 0);
        other->flags |= DREVTHING_HAS_SCRIPTS;
        // The flags go into typeFlags for every kind; 0x100 on the actor is the case where the
        // shot explodes instead of leaving flesh.
        other->typeFlags = c.targetFlags;
        if (c.type == DREVTHING_ACTOR)
            other->actor.health = other->actor.maxHealth = 100.0f;
        // Counts are taken before the hit, so only what this hit makes is compared.
        size_t flesh = Made("+flesh").size(), booms = Made("+boom").size();
        drevCollideHit hit{};
        hit.flags = DREVHIT_THING;
        hit.thing = other;
        hit.normal = V3(-1, 0, 0);
        // A result of 0 with the shot kept means it passes on: the item without the weapons flag
        // and the cog touched in reverse take no damage.
        EXPECT_EQ(drevWeapon_HitThing(shot, other, &hit, c.bReverse), c.result);
        EXPECT_EQ((shot->flags & DREVTHING_REMOVED) != 0, c.bEnds);
        EXPECT_NEAR(DamageTo(other), c.damage, 1e-4f);
        size_t madeFlesh = Made("+flesh").size() - flesh, madeBooms = Made("+boom").size() - booms;
        // c.made is checked for null first because std::string cannot be built from a null
        // pointer.
        EXPECT_EQ(madeFlesh, c.made && std::string(c.made) == "+flesh" ? 1u : 0u);
        EXPECT_EQ(madeBooms, c.made && std::string(c.made) == "+boom" ? 1u : 0u);
        drevThing_Destroy(shot);
        drevThing_Destroy(other);
    }
}

TEST_F(WeaponThingTest, SkySurfacesEndShotsAndStickyShotsStick)
{
    Open(genWeapons_Range(1), 30);
    drevSurfaceRec* floor = Floor();
    ASSERT_NE(floor, nullptr);
    drevCollideHit hit{};
    hit.flags = DREVHIT_SURFACE;
    hit.surface = floor;
    hit.normal = V3(0, 0, 1);
    hit.distance = 0.05f;
    drevThingRec* sticky = Shoot("+sticky", V3(1, 1, 0.5f), 0);
    sticky->physics.vel = V3(0, 0, -2);
    sticky->moveVector = V3(0, 0, -0.1f);
    // The sticky shot is not removed; it attaches to the surface and its collide size drops to 0.
    EXPECT_EQ(drevWeapon_HitSurface(sticky, floor, &hit), 1);
    EXPECT_FALSE(sticky->flags & DREVTHING_REMOVED);
    EXPECT_TRUE(sticky->attach.flags & DREVTHING_ATTACH_SURFACE);
    EXPECT_TRUE(sticky->physics.physflags & 0x400000);
    EXPECT_EQ(sticky->collideSize, 0.0f);

    // The floor's flags are saved and put back at the end so the floor is left as generated.
    uint32_t saved = floor->flags;
    floor->flags |= DREVSURFACE_CEILING_SKY;
    drevThingRec* shot = Shoot("+grenade", V3(1, 1, 0.5f), 0);
    // A sky surface removes even a grenade that has not bounced, and no explosion is made.
    EXPECT_EQ(drevWeapon_HitSurface(shot, floor, &hit), 1);
    EXPECT_TRUE(shot->flags & DREVTHING_REMOVED);
    EXPECT_TRUE(Made("+boom").empty()) << "the sky takes the shot without an explosion";
    floor->flags = saved;
}

TEST_F(WeaponThingTest, DamagedWeaponFusesAt250Ms)
{
    Open(genWeapons_Range(1), 50);
    drevThingRec* shot = Shoot("+grenade", V3(0.5f, 1, 1), 0);
    shot->weapon.typeFlags |= DREVWEAPON_EXPLODE_WHEN_DAMAGED;
    struct Case {
        uint32_t lifetime;
        float damage;
        uint32_t want;
    } cases[] = {{0, 1.0f, 0}, {0, 1.5f, 250}, {100, 5.0f, 100}, {5000, 5.0f, 250}};
    for (const Case& c : cases) {
        shot->lifetimeMs = c.lifetime;
        drevWeapon_Damaged(shot, nullptr, c.damage);
        EXPECT_EQ(shot->lifetimeMs, c.want);
    }
}

TEST_F(WeaponThingTest, RapidFireCatchesUpWithLeads)
{
    // The last shot was at 10.0 with a 0.1 s wait and it is now 10.35, so the call is more than
    // one shot behind.
    drevThingRec* shooter = RapidShooter(60, 10.35f, 0.1f, 10.0f);
    ASSERT_NE(drevWeapon_FireProjectile(shooter, Templ("+grenade"), nullptr, -1, nullptr, nullptr, 1.0f,
                                        DREVFIRE_RAPID, 0.0f, 0.0f, nullptr),
              nullptr);
    // One call sends three fire messages, each with its own lead, and the last fire time moves to
    // now.
    ASSERT_EQ(gFireLeads.size(), 3u);
    EXPECT_NEAR(gFireLeads[0], 0.15f, 1e-4f);
    EXPECT_NEAR(gFireLeads[1], 0.05f, 1e-4f);
    EXPECT_NEAR(gFireLeads[2], 0.05f, 1e-4f);
    EXPECT_EQ(drevWeapon_state.lastFireTime, 10.35f);
    // Without rapid fire the last fire time is forgotten and there is no lead.
    gFireLeads.clear();
    // A call without the rapid flag sends one shot with lead 0 and forgets the last fire time.
    drevWeapon_FireProjectile(shooter, Templ("+grenade"), nullptr, -1, nullptr, nullptr, 1.0f, 0, 0.0f, 0.0f, nullptr);
    EXPECT_EQ(gFireLeads, std::vector<float>({0.0f}));
    EXPECT_EQ(drevWeapon_state.lastFireTime, -1.0f);
    // Clock and level state are reset so later tests do not inherit the last fire time.
    drevClock.totalSecs = 0.0f;
    drevWeapon_ResetLevel();
}

// An old last fire time with a tiny wait would ask for millions of shots in
// one frame; the catch-up ends at the first shot the pool cannot take.
TEST_F(WeaponThingTest, RapidFireCatchUpStopsWhenThePoolIsFull)
{
    // 4999 s behind at a 0.0001 s wait is about 49.99 million due shots; a pool of 30 things caps
    // that.
    drevThingRec* shooter = RapidShooter(30, 5000.0f, 0.0001f, 1.0f);
    drevWeapon_FireProjectile(shooter, Templ("+grenade"), nullptr, -1, nullptr, nullptr, 1.0f, DREVFIRE_RAPID, 0.0f,
                              0.0f, nullptr);
    // At most one send per slot of the 30-thing pool, and at least one.
    EXPECT_LE(gFireLeads.size(), 30u);
    EXPECT_GT(gFireLeads.size(), 0u);
    drevClock.totalSecs = 0.0f;
    drevWeapon_ResetLevel();
}

TEST_F(WeaponThingTest, AutoAimWithBothAnglesZeroLeavesTheAim)
{
    Open(genWeapons_Range(2), 30);
    drevThingRec* shooter = Spawn(DREVTHING_PLAYER, DREVTHING_MOVE_NONE, V3(0.5f, 1, 1), 0);
    drevThingRec* target = Spawn(DREVTHING_ACTOR, DREVTHING_MOVE_NONE, V3(2.5f, 1.5f, 1), 1);
    // Static because the hook takes a function pointer, and a lambda converted to one cannot
    // capture.
    static drevThingRec* sTarget;
    static int calls;
    sTarget = target;
    calls = 0;
    // The search always reports the one target, so what is tested is whether AutoAim calls it and
    // how it turns toward the target.
    drevAI_calls.findThingsInView = [](drevSectorRec*, const rendMatrix34*, float, float, int, drevThingRec** out,
                                       uint32_t, float) {
        calls++;
        out[0] = sTarget;
        return 1;
    };
    rendMatrix34 frame;
    rendVector3 look = V3(1, 0, 0);
    rendMatrix_BuildFromLook(&frame, &look);
    frame.pos = V3(0, 0, 0);
    rendMatrix34 out;
    drevWeapon_AutoAim(&out, shooter, &frame, &shooter->position, 0.0f, 0.0f);
    // Both angles zero returns the frame unchanged byte for byte, without a search.
    EXPECT_EQ(memcmp(&out, &frame, sizeof out), 0);
    EXPECT_EQ(calls, 0);
    drevWeapon_AutoAim(&out, shooter, &frame, &shooter->position, 10.0f, 10.0f);
    EXPECT_EQ(calls, 1);
    // From the shooter at (0.5, 1, 1) to the target at (2.5, 1.5, 1) is (2, 0.5, 0); its length is
    // √4.25 ≈ 2.062, so the look should be about (0.970, 0.243).
    rendVector3 want = {2.0f, 0.5f, 0.0f};
    float len = std::sqrt(want.x * want.x + want.y * want.y);
    EXPECT_NEAR(out.look.x, want.x / len, 1e-3f);
    EXPECT_NEAR(out.look.y, want.y / len, 1e-3f);
}

TEST_F(WeaponThingTest, TrackShotsLogsTheSurfaceWithMaterialNone)
{
    Open(genWeapons_Range(1), 30);
    drevThingRec* shot = Shoot("+floorboom", V3(1, 1, 0.5f), 0);
    drevSurfaceRec* floor = Floor();
    ASSERT_NE(floor, nullptr);
    // With no material the log names it 'none'.
    floor->face.material = nullptr;
    // The debug bit that turns on the surface log for weapon hits.
    drevGameState[DREVGAME_DEBUG] = 0x40;
    gConsole.clear();
    drevCollideHit hit{};
    hit.flags = DREVHIT_SURFACE;
    hit.surface = floor;
    hit.normal = V3(0, 0, 1);
    EXPECT_EQ(drevWeapon_HitSurface(shot, floor, &hit), 1);
    char want[128];
    snprintf(want, sizeof want, "Weapon hit surface %d, sector 0, material 'none'.\n", (int)floor->index);
    EXPECT_EQ(gConsole, want);
    // The floor explodes it.
    EXPECT_TRUE(shot->flags & DREVTHING_REMOVED);
    EXPECT_EQ(Made("+boom").size(), 1u);
}

TEST_F(WeaponThingTest, BackpackCarriesTheFirst16InItsOrder)
{
    Open(genWeapons_Range(1), 30);
    drevPlayerRec player{};
    drevThingRec* owner = Spawn(DREVTHING_PLAYER, DREVTHING_MOVE_NONE, V3(1, 1, 1), 0);
    owner->actor.player = &player;
    // Bin definitions are cleared so only the flagged bins carry the backpack flag; they are
    // cleared again at the end so later tests do not see them.
    memset(drevInventory_aBinDefs, 0, sizeof drevInventory_aBinDefs);
    std::vector<int> flagged = {5,   11,  60,  119, 120, 121, 122, 123, 124, 125,
                                126, 127, 128, 129, 130, 131, 140, 141, 150, 199};
    for (int bin : flagged) {
        drevInventory_DefineBin(bin, nullptr, "bin", 0.0f, 100.0f, DREVBIN_BACKPACK);
        // Each amount equals its bin number, so every value read back names its bin.
        player.aBins[bin].amount = (float)bin;
    }
    // Outside a multiplayer session no backpack is made.
    EXPECT_EQ(drevInventory_CreateBackpack(owner), nullptr); // single player
    drevGameState[DREVGAME_SESSION] = DREVGAME_MULTIPLAYER;
    drevThingRec* pack = drevInventory_CreateBackpack(owner);
    ASSERT_NE(pack, nullptr);
    // Twenty bins are flagged but sixteen are carried: 120 to 131, then 140, then 11, 60 and 119,
    // while 5, 141, 150 and 199 are left out.
    std::vector<int> want = {120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 140, 11, 60, 119};
    std::vector<int> got;
    for (int n = 0; n < drevInventory_NumBackpackItems(pack); n++) {
        got.push_back(drevInventory_NthBackpackBin(pack, n));
        EXPECT_EQ(drevInventory_NthBackpackValue(pack, n), (float)got.back());
    }
    EXPECT_EQ(got, want);
    // Index 16 is past the last entry and -1 before the first; both read -1.
    EXPECT_EQ(drevInventory_NthBackpackBin(pack, 16), -1);
    EXPECT_EQ(drevInventory_NthBackpackValue(pack, -1), -1.0f);

    // A count from a peer past the 16 entries reads 16, never beyond.
    drevBackpack* contents = drevInventory_GetBackpack(pack);
    // A count far past 16 is clamped when read.
    contents->count = 30000;
    EXPECT_EQ(drevInventory_NumBackpackItems(pack), 16);
    EXPECT_EQ(drevInventory_NthBackpackBin(pack, 16), -1);
    // All amounts are zeroed so the pick-up's result alone shows.
    for (drevBinState& s : player.aBins)
        s.amount = 0.0f;
    drevInventory_PickupBackpack(owner, pack);
    // Bin 140 carried 140, over its maximum of 100, so the pick-up clamps it; 141 was not carried
    // and stays 0.
    EXPECT_EQ(player.aBins[140].amount, 100.0f); // clamped to max
    EXPECT_EQ(player.aBins[11].amount, 11.0f);
    EXPECT_EQ(player.aBins[141].amount, 0.0f);
    memset(drevInventory_aBinDefs, 0, sizeof drevInventory_aBinDefs);
}

} // namespace

namespace {

// The demo's blade fired as its script fires it, at an enemy in reach just
// off the line of sight while a farther one lies nearer that line: the cut
// strikes the one in reach. Aimed at the farther one (auto-aim) it would
// pass the near one by and fall short of the far one.
TEST_F(WeaponThingTest, TheDemoBladeStrikesTheEnemyInReachNotOneNearerTheLineOfSight)
{
    genLevel level = genWeapons_Range(3);
    // The demo's second player shot is added, the +cut template loaded below.
    level.templates.push_back(genDemo_PlayerShots()[1]);
    Open(level, 30);
    drevThingRec* cut = Templ("+cut");
    ASSERT_NE(cut, nullptr);
    // Positions around (1, 1, 1) in the xy plane: the near enemy at 0.45 and 20° sits at about
    // (1.42, 1.15), the far one at 3 and -10° at about (3.95, 0.48), in room 1.
    auto at = [](float distance, float degrees) {
        const float r = degrees * 3.14159265f / 180.0f;
        return V3(1.0f + distance * std::cos(r), 1.0f + distance * std::sin(r), 1.0f);
    };
    drevThingRec* player = Spawn(DREVTHING_PLAYER, DREVTHING_MOVE_NONE, V3(1, 1, 1), 0, 0.1f);
    drevThingRec* near = Spawn(DREVTHING_ACTOR, DREVTHING_MOVE_NONE, at(0.45f, 20.0f), 0, 0.1f);
    drevThingRec* far = Spawn(DREVTHING_ACTOR, DREVTHING_MOVE_NONE, at(3.0f, -10.0f), 1, 0.1f);
    for (drevThingRec* t : {player, near, far}) {
        ASSERT_NE(t, nullptr);
        t->actor.health = t->actor.maxHealth = 50.0f;
    }
    rendVector3 look = V3(1, 0, 0);
    rendMatrix_BuildFromLook(&player->orient, &look);
    player->orient.pos = V3(0, 0, 0);

    // Flags and aim angles are taken from the demo rather than written here.
    const genDemoFire fire = genDemo_BladeFire();
    drevThingRec* ray = drevWeapon_FireProjectile(player, cut, nullptr, 8, nullptr, nullptr, 1.0f, fire.flags,
                                                  fire.aimH, fire.aimV, nullptr);
    ASSERT_NE(ray, nullptr);
    drevWeapon_Tick(ray, 0.02f);
    EXPECT_LT(near->actor.health, 50.0f) << "the enemy in reach was struck";
    // The far enemy, closer to the line of sight, is untouched.
    EXPECT_EQ(far->actor.health, 50.0f);
}

} // namespace

namespace {

// The demo's blows, the player's cut and the fighter's slash, at an enemy
// 0.6 ahead with a pick-up lying between, beside or behind: a blow passes
// what a shot passes, so only an item that takes weapon hits stops it.
TEST_F(WeaponThingTest, BlowsPassItemsThatShotsPass)
{
    // The item type bit this test treats as taking weapon hits.
    constexpr uint32_t kTakesWeaponHits = 0x10;
    struct Case {
        const char* what;
        rendVector3 item; // from the wielder, which looks along +x
        uint32_t itemFlags;
        bool bTargetStruck;
    } cases[] = {
        {"a vial between", V3(0.24f, 0, 0), 0, true},
        {"a vial beside the blow's line", V3(0.3f, 0.25f, 0), 0, true},
        {"a vial behind the target", V3(0.95f, 0, 0), 0, true},
        {"an item that takes weapon hits between", V3(0.24f, 0, 0), kTakesWeaponHits, false},
        {"an item that takes weapon hits behind", V3(0.95f, 0, 0), kTakesWeaponHits, true},
    };
    struct Blow {
        const char* templ;
        float damage;
    } blows[] = {{"+cut", 12.0f}, {"+slash", 6.0f}};
    genLevel level = genWeapons_Range(2);
    // Adds the demo's player cut; the loop below adds the slash.
    level.templates.push_back(genDemo_PlayerShots()[1]);
    // The fighter's slash: the line of the demo's templates that names it.
    for (const std::string& line : genDemo_Templates())
        if (line.rfind("+slash ", 0) == 0)
            level.templates.push_back(line);
    Open(level, 40);
    const rendVector3 from = V3(0.5f, 1, 1);
    for (const Blow& blow : blows) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(blow.templ) + ": " + c.what);
            gEvents.clear();
            drevThingRec* wielder = Spawn(DREVTHING_ACTOR, DREVTHING_MOVE_NONE, from, 0, 0.1f);
            // The target stands 0.6 ahead at x 1.1; item offsets are from the wielder, so 0.24
            // lies between and 0.95, at 1.45, lies behind the target.
            drevThingRec* target = Spawn(DREVTHING_PLAYER, DREVTHING_MOVE_NONE, V3(from.x + 0.6f, 1, 1), 0, 0.1f);
            // A pick-up as the demo lays it: a sphere of 0.3 that does not move.
            drevThingRec* item = Spawn(DREVTHING_ITEM, DREVTHING_MOVE_NONE,
                                       V3(from.x + c.item.x, from.y + c.item.y, from.z + c.item.z), 0, 0.3f);
            ASSERT_TRUE(wielder && target && item);
            for (drevThingRec* t : {wielder, target, item})
                t->flags |= DREVTHING_HAS_SCRIPTS;
            wielder->actor.health = wielder->actor.maxHealth = 50.0f;
            target->actor.health = target->actor.maxHealth = 100.0f;
            // Only the weapon-hit bit varies between cases.
            item->item.typeFlags = c.itemFlags;
            rendVector3 look = V3(1, 0, 0);
            rendMatrix_BuildFromLook(&wielder->orient, &look);
            wielder->orient.pos = V3(0, 0, 0);

            drevThingRec* ray = drevWeapon_FireProjectile(wielder, Templ(blow.templ), nullptr, -1, nullptr, nullptr,
                                                          1.0f, 0, 0.0f, 0.0f, nullptr);
            ASSERT_NE(ray, nullptr);
            drevWeapon_Tick(ray, 0.02f);
            EXPECT_NEAR(DamageTo(target), c.bTargetStruck ? blow.damage : 0.0f, 1e-4f);
            // The item takes damage only when it takes weapon hits and lies between, the one case
            // where the target is spared.
            const bool bItemStruck = (c.itemFlags & kTakesWeaponHits) && !c.bTargetStruck;
            EXPECT_NEAR(DamageTo(item), bItemStruck ? blow.damage : 0.0f, 1e-4f);
            EXPECT_FALSE(item->flags & DREVTHING_REMOVED) << "the blow takes nothing away";
            // Everything is destroyed per case so the next blow starts with none of these things.
            for (drevThingRec* t : {wielder, target, item})
                drevThing_Destroy(t);
        }
    }
}

} // namespace
