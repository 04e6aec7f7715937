// Thing sectors with their messages, water, landing and attachment.
#include "Cog/drevCog.h"
#include "Engine/drevAnim.h"
#include "Engine/drevCollide.h"
#include "Engine/drevPuppet.h"
#include "Engine/drevSoundClass.h"
#include "Gameplay/drevPlayer.h"
#include "World/drevScriptMsg.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "thingTestUtil.h"

namespace {

struct ThingSectorTest : ThingFixture {
    // Each sector gets its own index and the cog-linked flag, so entering or leaving it sends
    // messages that the sector spy can log; tests that need water or silent sectors overwrite
    // these flags afterwards.
    drevSectorRec sectors[3]{};
    ThingSoundModes modes;
    void SetUp() override
    {
        ThingFixture::SetUp();
        // The sound modes are opened after the base setup and closed in TearDown before the base
        // teardown.
        modes.Open();
        for (int i = 0; i < 3; i++) {
            sectors[i].index = (uint32_t)i;
            sectors[i].flags = DREVSECTOR_COG_LINKED;
        }
        // The sector spy logs "entered N" for the entered message and "exited N" for any other
        // message, so a third kind of message would show up as an exit.
        Spy(&drevScriptMsg_calls.toSector, +[](drevSectorRec* s, drevThingRec*, int msg) {
            ThingCall(std::string(msg == DREVCOG_MSG_ENTERED ? "entered " : "exited ") + std::to_string(s->index));
        });
        Spy(&drevScriptMsg_calls.toThing, +[](drevThingRec* t, drevThingRec*, int msg) {
            ThingCall("thing " + std::to_string(t->index) + " msg " + std::to_string(msg));
        });
        Spy(&drevScriptMsg_calls.toSurface, +[](drevSurfaceRec* s, drevThingRec*, int msg) {
            ThingCall("surface " + std::to_string(s->index) + " msg " + std::to_string(msg));
        });
        // Script messages are logged as "cog <msg> <thing index> <source>".
        Spy(&drevScriptMsg_calls.toThingScript, +[](drevCogRec*, drevThingRec* t, int msg, int source) {
            ThingCall("cog " + std::to_string(msg) + " " + std::to_string(t->index) + " " + std::to_string(source));
        });
        // Four slots, so the things these tests create take indices 0 to 3.
        MakeSlots(4);
    }
    void TearDown() override
    {
        modes.Close();
        ThingFixture::TearDown();
    }
    // Empties the message log and drops the sounds recorded so far by taking them, so the next
    // check sees only what follows.
    void ClearCalls()
    {
        gThingCalls.clear();
        modes.Take();
    }
    // The calls since the last clear against a list of them: the sounds in
    // their own order, the rest in theirs.
    void ExpectCalls(const std::vector<std::string>& want, const std::string& what)
    {
        // The expected list mixes both kinds: its non-sound entries are compared with the message
        // log, and its sound entries with what the sound modes recorded.
        EXPECT_EQ(gThingCalls, ThingSoundCalls(want, false)) << what;
        EXPECT_EQ(modes.Take(), ThingSoundCalls(want, true)) << what;
    }
    // These are static so that the captureless handlers, turned into plain function pointers by
    // unary plus, can reach them.
    static inline drevThingRec* gMover;
    static inline drevSectorRec* gElsewhere;
};

// Walks the sector's list from firstThing through nextInSector; the cap of ten ends the walk if a
// broken list loops back on itself.
std::vector<drevThingRec*> List(const drevSectorRec& s)
{
    std::vector<drevThingRec*> out;
    for (drevThingRec* t = s.firstThing; t && out.size() < 10; t = t->nextInSector)
        out.push_back(t);
    return out;
}

TEST_F(ThingSectorTest, EnteredAndExitedInOrder)
{
    drevThingRec* a = Create(Template(DREVTHING_GHOST), &sectors[0]);
    drevThingRec* b = Create(Template(DREVTHING_GHOST), &sectors[0]);
    // The later thing heads the list: each thing entering a sector is put at the front.
    EXPECT_EQ(List(sectors[0]), (std::vector<drevThingRec*>{b, a}));
    EXPECT_EQ(gThingCalls, (std::vector<std::string>{"entered 0", "entered 0"}));
    ClearCalls();
    // One move sends the exit from the old sector before the entry into the new; the repeat on the
    // next line adds nothing.
    drevThing_EnterSector(a, &sectors[1], 0);
    drevThing_EnterSector(a, &sectors[1], 0); // already there: nothing
    EXPECT_EQ(gThingCalls, (std::vector<std::string>{"exited 0", "entered 1"}));
    EXPECT_EQ(List(sectors[0]), std::vector<drevThingRec*>{b});
    EXPECT_EQ(List(sectors[1]), std::vector<drevThingRec*>{a});
    // Remote or disabled things, or the no-message flag: no messages.
    ClearCalls();
    b->flags |= DREVTHING_REMOTE;
    drevThing_EnterSector(b, &sectors[2], 0);
    // With the last argument 1, a still sends "exited 1" but no entry into sector 2; remote b
    // sends nothing at all.
    drevThing_EnterSector(a, &sectors[2], 1);
    EXPECT_EQ(gThingCalls, std::vector<std::string>{"exited 1"});
    // a was linked after b, so it heads sector 2's list.
    EXPECT_EQ(List(sectors[2]), (std::vector<drevThingRec*>{a, b}));
}

TEST_F(ThingSectorTest, AnExitedHandlerThatMovesTheThingHasTheLastWord)
{
    drevThingRec* a = Create(Template(DREVTHING_GHOST), &sectors[0]);
    gMover = a;
    gElsewhere = &sectors[2];
    // This replaces the fixture's sector spy for this test alone, keeping its log format.
    Spy(&drevScriptMsg_calls.toSector, +[](drevSectorRec* s, drevThingRec*, int msg) {
        ThingCall(std::string(msg == DREVCOG_MSG_ENTERED ? "entered " : "exited ") + std::to_string(s->index));
        if (msg == DREVCOG_MSG_EXITED && s->index == 0 && gMover) {
            drevThingRec* mover = gMover;
            gMover = nullptr; // once: its own move leaves sector 0 too
            mover->position.x += 1.0f; // a teleport
            // A nested move that starts while the outer move is still handling its exit from
            // sector 0.
            drevThing_EnterSector(mover, gElsewhere, 0);
            return;
        }
    });
    ClearCalls();
    // The outer move's own entry into sector 1 never happens: the nested move decides where the
    // thing ends up.
    drevThing_EnterSector(a, &sectors[1], 0);
    // The handler's own move leaves sector 0 again, then enters sector 2.
    EXPECT_EQ(gThingCalls, (std::vector<std::string>{"exited 0", "exited 0", "entered 2"}));
    EXPECT_EQ(a->sector, &sectors[2]);
    EXPECT_TRUE(List(sectors[0]).empty());
    EXPECT_TRUE(List(sectors[1]).empty());
    EXPECT_EQ(List(sectors[2]), std::vector<drevThingRec*>{a});
    // Removal leaves no list pointing at the slot, even when the handler
    // moves the thing on its way out.
    drevThing_LinkToSector(a, &sectors[0], 1, 1);
    EXPECT_TRUE(List(sectors[2]).empty());
    gMover = a;
    gElsewhere = &sectors[1];
    ClearCalls();
    // On removal the exit from sector 0 again runs the handler, which moves a to sector 1; the
    // removal still ends with no sector and no list holding a.
    drevThing_Remove(a);
    EXPECT_EQ(gThingCalls, (std::vector<std::string>{"exited 0", "exited 0", "entered 1"}));
    EXPECT_EQ(a->sector, nullptr);
    EXPECT_TRUE(List(sectors[0]).empty());
    EXPECT_TRUE(List(sectors[1]).empty());
}

TEST_F(ThingSectorTest, WaterEntryAndSplashes)
{
    // Static so the template can keep pointing at the cog after the loop iteration ends; the local
    // player is set here and cleared at the end of the test.
    static drevCogRec classCog, captureCog;
    drevThingRec localPlayer{};
    localPlayer.captureCog = &captureCog;
    drevPlayer_pLocalThing = &localPlayer;
    // Sector 0 loses its cog link, so only water effects are logged and no entered or exited
    // messages.
    sectors[1].flags = DREVSECTOR_UNDERWATER;
    sectors[0].flags = 0;
    struct Case {
        uint32_t flags;
        float velZ;
        int bNoSplash;
        std::vector<std::string> in, out;
    } cases[] = {
        {0, -0.5f, 0, {"sound 27"}, {"sound 29"}},
        {0, -3.0f, 0, {"sound 26"}, {"sound 28"}},
        {0, -3.0f, 1, {}, {"sound 28"}},
        {DREVTHING_SPLASH_MESSAGE, -3.0f, 0, {"sound 26", "cog 39 0 1", "cog 39 0 1"},
         {"sound 28", "cog 39 0 0", "cog 39 0 0"}},
        {DREVTHING_SPLASH_MESSAGE | DREVTHING_REMOTE, -3.0f, 0, {"sound 26"}, {"sound 28"}},
        {DREVTHING_DIE_IN_WATER | DREVTHING_HAS_SCRIPTS, -3.0f, 0, {"thing 0 msg 2"}, {"sound 28"}},
        {DREVTHING_DIE_OUT_OF_WATER | DREVTHING_HAS_SCRIPTS, -3.0f, 0, {"sound 26"}, {"sound 28", "thing 0 msg 2"}},
    };
    // Per case: a slow fall of 0.5 gives sounds 27 in and 29 out, a fast one of 3.0 gives 26 and
    // 28; no-splash silences only the entry; the splash-message flag sends message 39 twice, with
    // source 1 in and 0 out, unless the thing is remote; the die flags send message 2 on the
    // matching side, and die-in-water also drops the entry sound.
    for (const Case& c : cases) {
        drevThingRec* tmpl = Template(DREVTHING_GHOST, DREVTHING_MOVE_PHYSICS);
        tmpl->soundClass = &modes.soundClass;
        tmpl->classCog = &classCog;
        tmpl->flags = c.flags;
        // The velocity is in world coordinates, so its z is the speed of entry into the water.
        tmpl->physics.physflags = DREVTHING_PHYS_VEL_IN_WORLD;
        tmpl->physics.vel.z = c.velZ;
        drevThingRec* t = Create(tmpl, &sectors[0]);
        ClearCalls();
        // The thing is unlinked and then linked rather than moved, because only the link call
        // takes the no-splash argument.
        drevThing_LeaveSector(t);
        drevThing_LinkToSector(t, &sectors[1], c.bNoSplash, 0);
        ExpectCalls(c.in, std::to_string(c.flags) + " " + std::to_string(c.velZ));
        EXPECT_TRUE(t->flags & DREVTHING_IN_WATER);
        // The splashed flag is set unless the entry was marked no-splash or the thing dies in
        // water.
        EXPECT_EQ((t->physics.physflags & DREVTHING_PHYS_SPLASHED) != 0,
                  !c.bNoSplash && !(c.flags & DREVTHING_DIE_IN_WATER));
        ClearCalls();
        // Any removed flag left over from the entry is cleared, so the move back is handled as for
        // a live thing.
        t->flags &= ~DREVTHING_REMOVED;
        drevThing_EnterSector(t, &sectors[0], 0);
        ExpectCalls(c.out, std::to_string(c.flags) + " " + std::to_string(c.velZ));
        EXPECT_FALSE(t->flags & DREVTHING_IN_WATER);
        drevThing_Remove(t);
    }
    drevPlayer_pLocalThing = nullptr;
}

TEST_F(ThingSectorTest, EnteringWaterDetachesAllButRigidThings)
{
    sectors[1].flags = DREVSECTOR_UNDERWATER;
    drevSurfaceRec floor{};
    floor.face.normal = rendVector3{0, 0, 1};
    drevThingRec* tmpl = Template(DREVTHING_GHOST, DREVTHING_MOVE_PHYSICS);
    drevThingRec* a = Create(tmpl, &sectors[0]);
    drevThingRec* b = Create(tmpl, &sectors[0]);
    drevThing_AttachToSurface(a, &floor, 1);
    drevThing_AttachToSurface(b, &floor, 1);
    // The rigid flag is set after the attachment is made, so both things are attached the same way
    // before they enter the water.
    b->attach.flags |= DREVTHING_ATTACH_RIGID;
    drevThing_EnterSector(a, &sectors[1], 0);
    drevThing_EnterSector(b, &sectors[1], 0);
    // a is detached, leaving all its attach flags clear; rigid b stays attached.
    EXPECT_EQ(a->attach.flags, 0u);
    EXPECT_NE(b->attach.flags, 0u);
}

TEST_F(ThingSectorTest, LandingOnSurfaces)
{
    static drevCogRec soundClass;
    struct Case {
        float impact;
        uint32_t surfaceFlags;
        std::vector<std::string> calls;
    } cases[] = {
        {2.5f, 0, {"sound 40", "puppet 20"}},
        {2.6f, 0, {"fall 2.6", "sound 45", "sound 40", "puppet 20"}},
        {1.0f, 0x10000, {"sound 41", "puppet 20"}},
        {1.0f, 0x20000, {"sound 42", "puppet 20"}},
        {1.0f, 0x40000 | 0x80000, {"sound 43", "puppet 20"}},
        {1.0f, 0x100000, {"sound 44", "puppet 20"}},
        {1.0f, DREVSURFACE_COG_LINKED, {"surface 7 msg 6", "sound 40", "puppet 20"}},
    };
    Spy(&drevCollide_calls.fallDamage, +[](drevThingRec*, float impact) {
        char buf[32];
        // One decimal is enough to tell 2.5 from 2.6 in the log.
        snprintf(buf, sizeof buf, "fall %.1f", impact);
        ThingCall(buf);
    });
    Spy(&drevPuppet_calls.playMode, +[](drevThingRec*, int submode, void*) {
        ThingCall("puppet " + std::to_string(submode));
        return 0;
    });
    for (const Case& c : cases) {
        drevSurfaceRec floor{};
        floor.index = 7;
        floor.flags = c.surfaceFlags;
        floor.face.normal = rendVector3{0, 0, 1};
        drevThingRec* tmpl = Template(DREVTHING_GHOST, DREVTHING_MOVE_PHYSICS);
        tmpl->soundClass = &modes.soundClass;
        tmpl->puppetClass = (drevPuppetClass*)&soundClass;
        tmpl->physics.physflags = DREVTHING_PHYS_VEL_IN_WORLD | DREVTHING_PHYS_AIRBORNE;
        // The downward speed is the impact that the landing sees.
        tmpl->physics.vel.z = -c.impact;
        // Created with no sector, so no sector messages mix into the log.
        drevThingRec* t = Create(tmpl);
        ClearCalls();
        drevThing_AttachToSurface(t, &floor, 0);
        ExpectCalls(c.calls, std::to_string(c.impact) + " " + std::to_string(c.surfaceFlags));
        // After the landing the thing is attached to that surface and is no longer airborne.
        EXPECT_EQ(t->attach.flags, DREVTHING_ATTACH_SURFACE);
        EXPECT_EQ(t->attach.surface, &floor);
        EXPECT_FALSE(t->physics.physflags & DREVTHING_PHYS_AIRBORNE);
        // A second landing on the same surface changes nothing.
        ClearCalls();
        drevThing_AttachToSurface(t, &floor, 0);
        EXPECT_TRUE(gThingCalls.empty());
        EXPECT_TRUE(modes.Take().empty());
        drevThing_Remove(t);
    }
}

TEST_F(ThingSectorTest, ScrollingSurfacesTakeAndGiveBackTheirSlide)
{
    // Every scrolling surface slides at one unit per second along x in this test.
    Spy(&drevAnim_calls.getSurfaceSlide, +[](const drevSurfaceRec*, rendVector3* out) { *out = rendVector3{1, 0, 0}; });
    drevSurfaceRec belt{};
    belt.flags = DREVSURFACE_SCROLLING;
    belt.face.normal = rendVector3{0, 0, 1};
    drevThingRec* tmpl = Template(DREVTHING_GHOST, DREVTHING_MOVE_PHYSICS);
    tmpl->physics.physflags = DREVTHING_PHYS_VEL_IN_WORLD;
    tmpl->physics.vel = rendVector3{3, 0, 0};
    drevThingRec* t = Create(tmpl);
    drevThing_AttachToSurface(t, &belt, 1);
    // Attaching takes the slide out of the velocity: 3 − 1 = 2.
    EXPECT_FLOAT_EQ(t->physics.vel.x, 2.0f);
    drevThing_Detach(t);
    // Detaching gives the slide back: 2 + 1 = 3, and the attachment is cleared.
    EXPECT_FLOAT_EQ(t->physics.vel.x, 3.0f);
    EXPECT_EQ(t->attach.flags, 0u);
    EXPECT_EQ(t->attach.surface, nullptr);
}

TEST_F(ThingSectorTest, AttachAndDetachWithTheParentsVelocity)
{
    // The lift is a scripted path mover rising along z at 0.5.
    drevThingRec* lift = Create(Template(DREVTHING_COG, DREVTHING_MOVE_PATH));
    lift->flags |= DREVTHING_HAS_SCRIPTS | DREVTHING_LAND_KIND_1;
    lift->position = rendVector3{1, 1, 0};
    lift->path.direction = rendVector3{0, 0, 1};
    lift->path.speed = 0.5f;
    drevThingRec* tmpl = Template(DREVTHING_GHOST, DREVTHING_MOVE_PHYSICS);
    tmpl->physics.physflags = DREVTHING_PHYS_VEL_IN_WORLD;
    tmpl->physics.vel = rendVector3{0, 0, -1.0f};
    tmpl->soundClass = &modes.soundClass;
    drevThingRec* rider = Create(tmpl);
    rider->position = rendVector3{1.5f, 1, 0.5f};
    rendFace top{};
    top.normal = rendVector3{0, 0, 1};
    int corners[1] = {0};
    top.numVertices = 1;
    top.aVertIdx = corners;
    rendVector3 liftVertices[1] = {{0.1f, 0.2f, 0.3f}};
    ClearCalls();
    // The face has one corner, vertex 0 of liftVertices, which becomes the contact point.
    drevThing_AttachToThingFace(rider, lift, &top, liftVertices, 0);
    // The lift, index 0, gets message 6 from its scripts' spy, and the rider's landing plays sound
    // 41.
    ExpectCalls({"thing 0 msg 6", "sound 41"}, "lift");
    EXPECT_TRUE(drevThing_IsAttached(rider));
    EXPECT_EQ(lift->firstChild, rider);
    // −1 − 0.5 = −1.5: the rider's fall is measured against the rising lift.
    EXPECT_FLOAT_EQ(rider->physics.vel.z, -1.5f); // relative to the rising lift
    // The offset is the rider's position minus the lift's: 1.5 − 1 = 0.5.
    EXPECT_FLOAT_EQ(rider->attach.offset.x, 0.5f);
    EXPECT_FLOAT_EQ(rider->attach.contact.z, 0.3f);
    // Detaching a thing carried on a moving path thing gives it the lift's velocity.
    ClearCalls();
    drevThing_Detach(rider);
    // Detaching sends message 7 to the lift.
    EXPECT_EQ(gThingCalls, std::vector<std::string>{"thing 0 msg 7"});
    // The lift's 0.5 is added back: −1.5 + 0.5 = −1.0.
    EXPECT_FLOAT_EQ(rider->physics.vel.z, -1.0f);
    EXPECT_EQ(lift->firstChild, nullptr);
    EXPECT_FALSE(drevThing_IsAttached(rider));
    // A plain attachment: no landing effects; children go when the parent goes.
    drevThingRec* other = Create(tmpl);
    drevThing_AttachToThing(rider, lift);
    drevThing_AttachToThing(other, lift);
    // Children are added at the front, so other, attached last, comes before rider.
    EXPECT_EQ(lift->firstChild, other);
    EXPECT_EQ(other->nextSibling, rider);
    // Removing the parent detaches both of its children.
    drevThing_Remove(lift);
    EXPECT_FALSE(drevThing_IsAttached(rider));
    EXPECT_FALSE(drevThing_IsAttached(other));
}

} // namespace
