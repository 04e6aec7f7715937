// The sweep primitives: a table of the cases that decide contacts (start on
// a plane, parallel moves, edge and corner masks, the end of a sweep, adjoins
// by sphere and by centre, the collide box), then random sweeps checked
// against a brute-force walk along the move in small steps.
#include "Engine/drevIntersect.h"
#include "Platform/platRandom.h"
#include "Render/rendFace.h"
#include "World/drevSector.h"
#include "World/worldTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// A 2 x 2 square at z = 0 facing +z, counter-clockwise seen from above.
struct Square {
    // Edge 0 runs from vertex 0 to vertex 1 along y = -1, so the cases that sit "outside the first
    // edge" have y below -1.
    rendVector3 aVerts[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    int aIdx[4] = {0, 1, 2, 3};
    rendFace face{};
    Square()
    {
        face.numVertices = 4;
        // The face points at this object's own aIdx array, so it is valid only while this Square
        // lives.
        face.aVertIdx = aIdx;
        face.normal = {0, 0, 1};
    }
};

rendVector3 V(float x, float y, float z) { return rendVector3{x, y, z}; }

TEST(IntersectTest, PlaneSweepCases)
{
    // n is +z and v is the origin, which matches the square's plane z = 0.
    const rendVector3 n = V(0, 0, 1), v = V(0, 0, 0), down = V(0, 0, -1), side = V(1, 0, 0);
    struct Case {
        const char* name;
        rendVector3 start, dir;
        float dist, r;
        uint32_t flags;
        int hit;
        float t;
    } cases[] = {
        {"starting on the plane touches at once", V(0, 0, 0), down, 1.0f, 0.5f, 0, 1, 0.0f},
        {"overlapping start in blast mode gives the centre's distance", V(0, 0, 0.3f), down, 1.0f, 0.5f, 0x400, 1, 0.3f},
        {"moving parallel never hits", V(0, 0, 1), side, 10.0f, 0.5f, 0, 0, 0.0f},
        {"moving away never hits", V(0, 0, 1), V(0, 0, 1), 10.0f, 0.5f, 0, 0, 0.0f},
        {"start behind the plane", V(0, 0, -1), down, 10.0f, 0.5f, 0, 0, 0.0f},
        {"falling onto the plane", V(0, 0, 2), down, 3.0f, 0.5f, 0, 1, 1.5f},
        {"stopping short of it", V(0, 0, 2), down, 1.4f, 0.5f, 0, 0, 0.0f},
        {"slanted approach", V(0, 0, 2), V(0.6f, 0, -0.8f), 3.0f, 0.5f, 0, 1, 1.5f / 0.8f},
    };
    // Example for "falling onto the plane": the centre starts at z 2 with radius 0.5, so it
    // touches once it has moved 1.5. A move of 1.4 falls short, and a slanted move with z
    // component -0.8 needs 1.5 / 0.8 = 1.875.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // t starts at -1, so a hit that never writes t fails the near check.
        float t = -1.0f;
        EXPECT_EQ(drevIntersect_SweepSpherePlane(&c.start, &c.dir, c.dist, c.r, &n, &v, &t, c.flags), c.hit);
        if (c.hit) {
            EXPECT_NEAR(t, c.t, 1e-5f);
        }
    }
}

TEST(IntersectTest, PolygonMasksAndNearestFeature)
{
    Square sq;
    struct Case {
        const char* name;
        rendVector3 p;
        float r;
        // A nonzero mask bit marks an edge within the radius. Kind 4 is the interior, 8 an edge,
        // 16 a corner and 0 no feature.
        int inside;
        uint32_t mask;
        int kind;
    } cases[] = {
        {"centre", V(0, 0, 0), 0.2f, 1, 0x0, 4},
        {"0.1 outside the first edge, radius 0.2", V(0, -1.1f, 0), 0.2f, 1, 0x1, 8},
        {"0.1 outside the first edge, radius 0", V(0, -1.1f, 0), 0.0f, 0, 0x0, 0},
        {"0.3 outside the first edge, radius 0.2", V(0, -1.3f, 0), 0.2f, 0, 0x0, 0},
        {"outside a corner on the diagonal", V(1.1f, -1.1f, 0), 0.2f, 1, 0x3, 16},
        {"outside a corner beyond the radius", V(1.15f, -1.15f, 0), 0.2f, 1, 0x3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mask is seeded with junk so the check shows it is overwritten.
        uint32_t mask = 0xdead;
        EXPECT_EQ(drevIntersect_PointInPolygon(&c.p, c.r, &sq.face, sq.aVerts, &mask), c.inside);
        // The mask and the feature kind are only defined for points reported inside.
        if (!c.inside)
            continue;
        EXPECT_EQ(mask, c.mask);
        EXPECT_EQ(drevIntersect_PointInFace(&c.p, c.r, &sq.face, sq.aVerts), c.kind);
    }
}

TEST(IntersectTest, FaceSweepKindsAndNormals)
{
    Square sq;
    const rendVector3 down = V(0, 0, -1);
    struct Case {
        const char* name;
        rendVector3 start, dir;
        int kind;
        float t;
        rendVector3 normal;
    } cases[] = {
        {"face interior", V(0.5f, 0.5f, 2), down, 4, 1.5f, V(0, 0, 1)},
        {"over an edge: the normal points from the edge to the start", V(0, -1.1f, 0.5f), down, 8, 0.0f,
         V(0, -0.1f / std::sqrt(0.26f), 0.5f / std::sqrt(0.26f))},
        {"beside the square", V(3, 0, 2), down, 0, 0.0f, V(0, 0, 0)},
        {"rising away from it", V(0, 0, 0.2f), V(0, 0, 1), 0, 0.0f, V(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float t = -1.0f;
        rendVector3 n{};
        // Every case shares a move length of 5 and a radius of 0.5.
        EXPECT_EQ(drevIntersect_SweepSphereFace(&c.start, &c.dir, 5.0f, 0.5f, &sq.face, sq.aVerts, &t, &n, 0), c.kind);
        if (!c.kind)
            continue;
        EXPECT_NEAR(t, c.t, 1e-5f);
        EXPECT_NEAR(n.x, c.normal.x, 1e-4f);
        EXPECT_NEAR(n.y, c.normal.y, 1e-4f);
        EXPECT_NEAR(n.z, c.normal.z, 1e-4f);
    }
}

TEST(IntersectTest, AdjoinBySphereAndByCentre)
{
    Square sq;
    rendVector3 s = V(3, 0, 1), down = V(0, 0, -1);
    float t = -1.0f;
    // The sphere reaches the plane well outside the polygon: an adjoin is entered.
    EXPECT_EQ(drevIntersect_SweepSphereAdjoin(&s, &down, 2.0f, 0.5f, &sq.face, sq.aVerts, &t, 0), 4);
    // The plane is reached at the height of 1 less the radius of 0.5.
    EXPECT_FLOAT_EQ(t, 0.5f);
    // Its centre crosses outside the polygon: no change of sector.
    EXPECT_EQ(drevIntersect_SweepSphereAdjoin(&s, &down, 2.0f, 0.0f, &sq.face, sq.aVerts, &t, 0), 0);
    s = V(0.5f, 0.5f, 1);
    EXPECT_EQ(drevIntersect_SweepSphereAdjoin(&s, &down, 2.0f, 0.0f, &sq.face, sq.aVerts, &t, 0), 4);
    // With radius 0, the centre reaches the plane after the full height of 1, at (0.5, 0.5), which
    // is inside the square.
    EXPECT_FLOAT_EQ(t, 1.0f);
}

TEST(IntersectTest, SphereSweepCases)
{
    // Both radii are 0.5, so contact happens at a centre distance of 1. Head on, from the origin
    // toward x = 5, that is t 4, and a move of 3.99 stops short of it. At y = 1 the spheres only
    // graze, which counts as a miss.
    const rendVector3 x = V(1, 0, 0), c = V(5, 0, 0);
    struct Case {
        const char* name;
        rendVector3 start;
        float dist;
        int allow;
        uint32_t flags;
        int hit;
        float t;
    } cases[] = {
        {"head on", V(0, 0, 0), 10.0f, 0, 0, 1, 4.0f},
        {"meeting it just after the end is a miss", V(0, 0, 0), 3.99f, 0, 0, 0, 0.0f},
        {"passing beside", V(0, 1.0f, 0), 10.0f, 0, 0, 0, 0.0f},
        {"already overlapping", V(4.5f, 0, 0), 10.0f, 0, 0, 1, 0.0f},
        {"overlap behind the start only with allow", V(5.5f, 0.2f, 0), 10.0f, 0, 0, 0, 0.0f},
        {"overlap behind the start with allow", V(5.5f, 0.2f, 0), 10.0f, 1, 0, 1, 0.0f},
        {"blast overlap reports the distance", V(5.5f, 0, 0), 0.0f, 0, 0x400, 1, 0.5f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        float t = -1.0f;
        // The argument before the flags is the allow value, which lets an overlap behind the start
        // count as a hit.
        EXPECT_EQ(drevIntersect_SweepSphereSphere(&k.start, &x, k.dist, 0.5f, &c, 0.5f, &t, k.allow, k.flags), k.hit);
        if (k.hit) {
            EXPECT_NEAR(t, k.t, 1e-5f);
        }
    }
}

float Rand01() { return (float)platRandom_Rand() / 32767.0f; }
// Maps Rand01 linearly onto lo to hi.
float RandRange(float lo, float hi) { return lo + (hi - lo) * Rand01(); }

// Distance from p to the square, and whether the nearest point is inside it.
float DistToSquare(const rendVector3& p, bool* bInterior)
{
    // The square lies in z = 0, so clamping x and y gives its nearest point, and the full height z
    // adds to the distance.
    float cx = std::clamp(p.x, -1.0f, 1.0f), cy = std::clamp(p.y, -1.0f, 1.0f);
    *bInterior = std::fabs(cx) < 1.0f && std::fabs(cy) < 1.0f;
    return std::sqrt((p.x - cx) * (p.x - cx) + (p.y - cy) * (p.y - cy) + p.z * p.z);
}

TEST(IntersectTest, RandomSweepsAgreeWithSampledSweeps)
{
    Square sq;
    // A fixed seed makes the 400 sweeps the same on every run, so a failing iter trace can be
    // replayed.
    platRandom_Seed(1717);
    constexpr int kSteps = 4000;
    int faceHits = 0, edgeHits = 0;
    for (int iter = 0; iter < 400; iter++) {
        SCOPED_TRACE(iter);
        rendVector3 s = V(RandRange(-2, 2), RandRange(-2, 2), RandRange(0.05f, 2.0f));
        // Dir always has a negative z, so every move heads toward the plane. Starts stay above it.
        rendVector3 dir = V(RandRange(-1, 1), RandRange(-1, 1), RandRange(-1, -0.05f));
        float len = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
        dir = V(dir.x / len, dir.y / len, dir.z / len);
        float dist = RandRange(0.0f, 4.0f), r = RandRange(0.0f, 0.5f);
        // First contact along the move, sampled.
        float tb = -1.0f;
        bool bInterior = false;
        // The walk takes 4001 samples from 0 to dist. tb is the first travelled distance within r,
        // or -1 if none touches. bInterior is left from the touching sample.
        for (int k = 0; k <= kSteps; k++) {
            float w = dist * k / kSteps;
            rendVector3 p = V(s.x + dir.x * w, s.y + dir.y * w, s.z + dir.z * w);
            if (DistToSquare(p, &bInterior) <= r) {
                tb = w;
                break;
            }
        }
        // The tolerance is one sample spacing plus some slack. For example, dist 4 gives 0.001 +
        // 0.0001.
        float step = dist / kSteps + 1e-4f;
        float t = -1.0f;
        rendVector3 n;
        int kind = drevIntersect_SweepSphereFace(&s, &dir, dist, r, &sq.face, sq.aVerts, &t, &n, 0);
        if (kind == 4) {
            faceHits++;
            ASSERT_GE(tb, 0.0f) << "a face hit the samples never touch";
            EXPECT_NEAR(t, tb, step);
        } else if (kind) {
            // Edge and corner contacts report the plane contact, which comes first.
            edgeHits++;
            if (tb >= 0.0f) {
                // Only an upper bound holds here, because the reported plane contact may come
                // before the sampled one.
                EXPECT_LE(t, tb + step);
            }
        }
        // A face hit is demanded only if the first sampled touch is inside the square and the
        // sphere starts clear of the plane by more than a step.
        if (tb >= 0.0f && bInterior && s.z > r + step) {
            EXPECT_EQ(kind, 4) << "the samples first touch the inside of the face";
        }

        // The same move against a sphere has an exact answer.
        rendVector3 c = V(RandRange(-2, 2), RandRange(-2, 2), RandRange(-2, 0));
        float rc = RandRange(0.1f, 1.0f), ts = -1.0f, tsb = -1.0f;
        for (int k = 0; k <= kSteps; k++) {
            float w = dist * k / kSteps;
            float dx = s.x + dir.x * w - c.x, dy = s.y + dir.y * w - c.y, dz = s.z + dir.z * w - c.z;
            // The comparison is strict, so grazing does not count, the same as the "passing
            // beside" case.
            if (std::sqrt(dx * dx + dy * dy + dz * dz) < r + rc) {
                tsb = w;
                break;
            }
        }
        int hit = drevIntersect_SweepSphereSphere(&s, &dir, dist, r, &c, rc, &ts, 0, 0);
        // An overlap at the start depends on allow and the flags, so those iterations are not
        // checked.
        bool bStartsInside = tsb == 0.0f;
        if (!bStartsInside) {
            EXPECT_EQ(hit, tsb >= 0.0f ? 1 : 0);
            if (hit && tsb >= 0.0f) {
                EXPECT_NEAR(ts, tsb, step);
            }
        }
    }
    // These minimum counts show that the random cases reached both the face path and the edge or
    // corner path.
    EXPECT_GT(faceHits, 20);
    EXPECT_GT(edgeHits, 5);
}

using IntersectWorldTest = EngineFixture;

TEST_F(IntersectWorldTest, CollideBoxAnswersWithoutTheSurfaces)
{
    genLevel level = genLevel_BoxRoom();
    level.sectors[0].bCollideBox = true;
    // Larger than the room, so only the box can say inside for a sphere across a wall.
    level.sectors[0].collideBox = {-5, -5, -5, 10, 10, 10};
    drevWorldRec* world = Load(level);
    ASSERT_NE(world, nullptr);
    drevSectorRec* sector = &world->aSectors[0];
    const rendVector3& lo = sector->boundBoxMin;
    // The point is 0.1 inside the wall at minimum x, halfway across y and z. A radius of 0.2 pokes
    // through the wall, but 0.05 does not.
    rendVector3 nearWall = V(lo.x + 0.1f, (lo.y + sector->boundBoxMax.y) / 2, (lo.z + sector->boundBoxMax.z) / 2);
    EXPECT_EQ(drevIntersect_IsSphereInSector(&nearWall, 0.2f, sector), 1);
    // With the flag cleared, the sector's surfaces decide instead of the box.
    sector->flags &= ~DREVSECTOR_HAS_COLLIDE_BOX;
    EXPECT_EQ(drevIntersect_IsSphereInSector(&nearWall, 0.2f, sector), 0);
    EXPECT_EQ(drevIntersect_IsSphereInSector(&nearWall, 0.05f, sector), 1);
}

} // namespace
