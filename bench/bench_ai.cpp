// The AI's finders and awareness spreading in a generated level of 500 rooms
// (a 25 x 20 grid, every room joined to its neighbours both ways):
// - the cone finder over 1000 things beside a plain loop of the same dot products;
// - the view finder from a corner room, walking the rooms, beside the same loop;
// - a pass of 32 awareness events beside a breadth-first walk of the same
//   adjoins from the same 32 rooms.
#include "Ai/drevAI.h"
#include "Ai/drevAIAwareness.h"
#include "Engine/drevMain.h"
#include "General/stdCore.h"
#include "Platform/platRandom.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"
#include "genLevel.h"
#include "genText.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// Replaces every print hook, so loading the level writes nothing.
int Quiet(const char*, ...) { return 0; }

// 25 x 20 gives the 500 rooms. 1000 things go to the cone finder, and each awareness pass posts 32
// events.
constexpr int kCols = 25, kRows = 20, kConeThings = 1000, kEvents = 32;
constexpr float kAdjoinDistance = 0.5f, kLoudness = 8.0f;

// Divides by 32767, so a draw of 32767 gives 1.0.
float Rand01() { return (float)platRandom_Rand() / 32767.0f; }

// Builds the level once and caches it in a static. If the load fails, world stays null and the
// next call runs the whole set-up again.
drevWorldRec* OpenGrid()
{
    static stdPlatformHooks hooks;
    static drevWorldRec* world = nullptr;
    if (world)
        return world;
    stdCore_InitDefaultHooks(&hooks);
    genText_MemInstall(&hooks);
    hooks.printError = hooks.printWarning = hooks.printStatus = hooks.printVerbose = hooks.printMessage = Quiet;
    stdCore_Startup(&hooks);
    drevMain_Startup(&hooks);
    // The generated grid's text is stored under the name that the next line opens.
    genLevel_MemPut("grid.qxl", genLevel_Text(genLevel_Grid(kCols, kRows)));
    if (!drevMain_OpenLevel("grid.qxl") || !drevThing_AllocWorldThings(DREVTHING_MAX))
        return nullptr;
    world = drevMain_pCurrentWorld;
    // Every adjoin gets the same distance, whatever the generator set.
    for (int i = 0; i < world->numAdjoins; i++)
        world->aAdjoins[i].distance = kAdjoinDistance;
    // A thing in every room, ahead of the corner view more or less.
    platRandom_Seed(500);
    for (int s = 0; s < world->numSectors; s++) {
        drevSectorRec* sector = &world->aSectors[s];
        drevThingRec* t = drevThing_AllocIndex(DREVTHING_ITEM);
        // Stops at the first failed allocation, which leaves the remaining rooms empty.
        if (!t)
            break;
        // Each thing lies within 2 units of its room's lower bound corner in x and y, at height
        // 1.5.
        t->position = {sector->boundBoxMin.x + 2.0f * Rand01(), sector->boundBoxMin.y + 2.0f * Rand01(), 1.5f};
        drevThing_LinkToSector(t, sector, 1, 1);
    }
    return world;
}

// Looking from the corner room across the grid diagonally.
rendMatrix34 CornerView()
{
    // k is 1/sqrt(2). The first two rows are unit vectors at 45 degrees in the xy plane, the third
    // is z, and the last is the position (0.5, 0.5, 1.5).
    const float k = 0.70710678f;
    return rendMatrix34{{k, -k, 0}, {k, k, 0}, {0, 0, 1}, {0.5f, 0.5f, 1.5f}};
}

// The same rectangle test as the finders, over an array of positions.
int PlainDotLoop(const rendMatrix34& view, const std::vector<rendVector3>& positions, float hx, float hy)
{
    // For each position, it normalises the offset from the view position and counts those whose up
    // and right dots are within hy and hx, whose look dot is not negative and that lie within
    // 1000. A position exactly at the viewer keeps a zero offset, so all its dots are 0 and it is
    // counted.
    int found = 0;
    for (const rendVector3& p : positions) {
        rendVector3 d{p.x - view.pos.x, p.y - view.pos.y, p.z - view.pos.z};
        float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (len > 0.0f)
            d = {d.x / len, d.y / len, d.z / len};
        float up = view.up.x * d.x + view.up.y * d.y + view.up.z * d.z;
        float right = view.right.x * d.x + view.right.y * d.y + view.right.z * d.z;
        float look = view.look.x * d.x + view.look.y * d.y + view.look.z * d.z;
        // The four comparisons are summed as 0 or 1.
        found += std::fabs(up) <= hy && std::fabs(right) <= hx && look >= 0.0f && len <= 1000.0f;
    }
    return found;
}

// 1000 things for the cone finder: the world's slots are swapped for these
// while it runs.
struct ConeThings {
    std::vector<drevThingRec> things;
    std::vector<rendVector3> positions;
    ConeThings()
    {
        // Seed 1000 makes every ConeThings instance identical, so the finder and its baseline see
        // the same positions. Things spread over 50 x 40 x 3.
        platRandom_Seed(1000);
        things.resize(kConeThings);
        for (int i = 0; i < kConeThings; i++) {
            drevThingRec& t = things[i];
            t.index = i;
            t.type = DREVTHING_ITEM;
            t.position = {50.0f * Rand01(), 40.0f * Rand01(), 3.0f * Rand01()};
            positions.push_back(t.position);
        }
    }
};

void BM_FindThingsInCone(benchmark::State& state)
{
    drevWorldRec* world = OpenGrid();
    if (!world) {
        state.SkipWithError("level did not load");
        return;
    }
    // Built once. Swapping the world's thing array and lastThing makes the finder scan these 1000
    // things. Both are restored after the loop, so the other benchmarks see the level's own
    // things.
    static ConeThings cone;
    drevThingRec* savedThings = world->aThings;
    int savedLast = world->lastThing;
    world->aThings = cone.things.data();
    world->lastThing = kConeThings - 1;
    rendMatrix34 view = CornerView();
    drevThingRec* list[DREVAI_CONE_MAX];
    for (auto _ : state)
        benchmark::DoNotOptimize(drevAI_FindThingsInCone(&view, 90.0f, 60.0f, DREVAI_CONE_MAX, list, ~0u, 1000.0f));
    world->aThings = savedThings;
    world->lastThing = savedLast;
}
BENCHMARK(BM_FindThingsInCone);

void BM_ConeBaselineDotLoop(benchmark::State& state)
{
    static ConeThings cone;
    rendMatrix34 view = CornerView();
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainDotLoop(view, cone.positions, 0.7071f, 0.5f));
}
BENCHMARK(BM_ConeBaselineDotLoop);

void BM_FindThingsInView(benchmark::State& state)
{
    drevWorldRec* world = OpenGrid();
    if (!world) {
        state.SkipWithError("level did not load");
        return;
    }
    rendMatrix34 view = CornerView();
    // The list is sized to the maximum passed on the next line.
    std::vector<drevThingRec*> list(DREVTHING_MAX);
    int found = 0;
    for (auto _ : state) {
        found = drevAI_FindThingsInView(&world->aSectors[0], &view, 90.0f, 60.0f, DREVTHING_MAX, list.data(), ~0u,
                                        1000.0f);
        benchmark::DoNotOptimize(found);
    }
    // Reports the count from the last iteration only.
    state.counters["found"] = found;
}
BENCHMARK(BM_FindThingsInView);

void BM_ViewBaselineDotLoop(benchmark::State& state)
{
    drevWorldRec* world = OpenGrid();
    if (!world) {
        state.SkipWithError("level did not load");
        return;
    }
    std::vector<rendVector3> positions;
    // Copies the position of every slot from 0 to lastThing, the same things OpenGrid placed.
    for (int i = 0; i <= world->lastThing; i++)
        positions.push_back(world->aThings[i].position);
    rendMatrix34 view = CornerView();
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainDotLoop(view, positions, 0.7071f, 0.5f));
}
BENCHMARK(BM_ViewBaselineDotLoop);

std::vector<int> EventRooms(const drevWorldRec* world)
{
    std::vector<int> rooms;
    // A fixed seed gives the awareness pass and its baseline the same 32 rooms.
    platRandom_Seed(32);
    for (int i = 0; i < kEvents; i++)
        rooms.push_back(platRandom_Rand() % world->numSectors);
    return rooms;
}

void BM_AwarenessPass(benchmark::State& state)
{
    drevWorldRec* world = OpenGrid();
    if (!world) {
        state.SkipWithError("level did not load");
        return;
    }
    std::vector<int> rooms = EventRooms(world);
    for (auto _ : state) {
        for (int i = 0; i < kEvents; i++) {
            drevSectorRec* s = &world->aSectors[rooms[i]];
            // The third argument cycles 0, 1, 2 across the events. All 32 are posted before the
            // single periodic call.
            drevAIAwareness_PostEvent(s, &s->center, i % 3, kLoudness, nullptr);
        }
        drevAIAwareness_Periodic();
    }
}
BENCHMARK(BM_AwarenessPass);

void BM_AwarenessBaselineBreadthFirst(benchmark::State& state)
{
    drevWorldRec* world = OpenGrid();
    if (!world) {
        state.SkipWithError("level did not load");
        return;
    }
    std::vector<int> rooms = EventRooms(world);
    // Instead of clearing seen for each start, the stamp is bumped. A room counts as seen only
    // when its entry equals the current stamp.
    std::vector<uint32_t> seen(world->numSectors, 0);
    // Each room is queued at most once per start, so tail never passes numSectors.
    std::vector<int> queue(world->numSectors);
    uint32_t stamp = 0;
    for (auto _ : state) {
        int reached = 0;
        for (int start : rooms) {
            stamp++;
            int head = 0, tail = 0;
            queue[tail++] = start;
            seen[start] = stamp;
            while (head < tail) {
                const drevSectorRec& s = world->aSectors[queue[head++]];
                for (const drevAdjoinRec* a = s.firstAdjoin; a; a = a->next) {
                    // The pointer difference gives the neighbour's index in aSectors.
                    int n = (int)(a->sector - world->aSectors);
                    if (seen[n] != stamp) {
                        seen[n] = stamp;
                        queue[tail++] = n;
                    }
                }
            }
            // tail is the number of rooms reached from this start, the start included.
            reached += tail;
        }
        benchmark::DoNotOptimize(reached);
    }
}
BENCHMARK(BM_AwarenessBaselineBreadthFirst);

} // namespace
