/*
 * Builds small test levels whose rooms share vertices. The scenes come from the box helpers in
 * genLevel.h, then genMapLevel_Weld merges vertices at equal positions and rewrites surface
 * corners and sector vertex lists to the merged indices. Chain, Steps, Grid and Comb weld their
 * rooms. SplitFloor builds one sector by hand, and BackFacing changes the middle room of a welded
 * chain.
 */
#include "genMapLevel.h"

#include <map>

// Positions compare exactly, so only identical coordinates merge, and first occurrences keep their
// order. For example, two rooms joined along x hold 16 vertices, and the 4 on the shared face
// merge, leaving 12. Texture vertices are left as they are.
void genMapLevel_Weld(genLevel* level)
{
    std::map<std::array<float, 3>, int> first;
    std::vector<int> remap(level->vertices.size());
    std::vector<std::array<float, 3>> kept;
    for (size_t i = 0; i < level->vertices.size(); i++) {
        auto it = first.find(level->vertices[i]);
        if (it == first.end()) {
            // The new index is the count kept so far, so kept[remap[i]] always equals the old
            // vertices[i].
            it = first.emplace(level->vertices[i], (int)kept.size()).first;
            kept.push_back(level->vertices[i]);
        }
        remap[i] = it->second;
    }
    level->vertices = kept;
    for (genLevelSurface& s : level->surfaces)
        for (auto& corner : s.corners)
            corner.first = remap[corner.first];
    // Remapping can make two entries of one sector's list equal, so each list keeps the first of
    // each index, in order, by a linear scan.
    for (genLevelSector& sector : level->sectors) {
        std::vector<int> unique;
        for (int v : sector.vertices) {
            const int w = remap[v];
            bool bSeen = false;
            for (int u : unique)
                bSeen = bSeen || u == w;
            if (!bSeen)
                unique.push_back(w);
        }
        sector.vertices = unique;
    }
}

genLevel genMapLevel_Chain(int rooms)
{
    return genMapLevel_Steps(std::vector<float>((size_t)rooms, 0.0f));
}

genLevel genMapLevel_Steps(const std::vector<float>& heights)
{
    genLevel level;
    for (size_t i = 0; i < heights.size(); i++) {
        // Room i spans x from 2i to 2i + 2, with its floor at heights[i] and 3 units of height.
        // With unequal heights the joined faces are offset, and the weld merges only corners that
        // land on the same point.
        const float x = 2.0f * (float)i, z = heights[i];
        genLevel_AddBox(&level, {x, 0.0f, z}, {x + 2.0f, 2.0f, z + 3.0f});
        if (i > 0)
            genLevel_JoinAlongX(&level, (int)i - 1, (int)i);
    }
    genMapLevel_Weld(&level);
    return level;
}

genLevel genMapLevel_Grid(int cols, int rows)
{
    genLevel level = genLevel_Grid(cols, rows);
    genMapLevel_Weld(&level);
    return level;
}

genLevel genMapLevel_Comb(int cols, int rows)
{
    genLevel level;
    for (int r = 0; r < rows; r++) {
        for (int c = 0; c < cols; c++) {
            const float x = 2.0f * (float)c, y = 2.0f * (float)r;
            const int s = genLevel_AddBox(&level, {x, y, 0.0f}, {x + 2.0f, y + 2.0f, 3.0f});
            // Rooms after the first in a row join only their left neighbour. A row's first room
            // joins the room below it (s - cols). With cols 3 and rows 2, sector 3 joins 0, and
            // sector 4 joins only 3.
            if (c > 0)
                genLevel_JoinAlongX(&level, s - 1, s);
            else if (r > 0)
                genLevel_JoinAlongY(&level, s - cols, s);
        }
    }
    genMapLevel_Weld(&level);
    return level;
}

genLevel genMapLevel_SplitFloor()
{
    genLevel level;
    // Each surface's corner k uses texture vertex k, so every surface here has exactly four
    // corners.
    level.texVertices = {{0.0f, 0.0f}, {64.0f, 0.0f}, {64.0f, 64.0f}, {0.0f, 64.0f}};
    // Vertex of column c (x = 2c), row r (y = 2r), layer l (z = 2l).
    auto v = [](int c, int r, int l) { return l * 6 + r * 3 + c; };
    // The loop order l, r, c matches v, so v(2, 1, 1) is 11, the last of the 12.
    for (int l = 0; l < 2; l++)
        for (int r = 0; r < 2; r++)
            for (int c = 0; c < 3; c++)
                level.vertices.push_back({2.0f * (float)c, 2.0f * (float)r, 2.0f * (float)l});
    auto add = [&](std::vector<int> corners, std::array<float, 3> normal, uint32_t flags) {
        genLevelSurface s;
        s.flags = flags;
        s.normal = normal;
        for (size_t k = 0; k < corners.size(); k++)
            s.corners.push_back({corners[k], (int)k});
        level.surfaces.push_back(s);
    };
    // Half h covers x from 2h to 2h + 2, so the floor, ceiling and long walls are each two faces,
    // and the single 4 x 2 x 2 sector has 10 surfaces.
    for (int h = 0; h < 2; h++) {
        add({v(h, 0, 0), v(h + 1, 0, 0), v(h + 1, 1, 0), v(h, 1, 0)}, {0, 0, 1}, 0x5);  // floor
        add({v(h, 0, 1), v(h, 1, 1), v(h + 1, 1, 1), v(h + 1, 0, 1)}, {0, 0, -1}, 0x4); // ceiling
        add({v(h, 0, 0), v(h, 0, 1), v(h + 1, 0, 1), v(h + 1, 0, 0)}, {0, 1, 0}, 0x4);  // -y wall
        add({v(h, 1, 0), v(h + 1, 1, 0), v(h + 1, 1, 1), v(h, 1, 1)}, {0, -1, 0}, 0x4); // +y wall
    }
    add({v(0, 0, 0), v(0, 1, 0), v(0, 1, 1), v(0, 0, 1)}, {1, 0, 0}, 0x4);  // -x wall
    add({v(2, 0, 0), v(2, 0, 1), v(2, 1, 1), v(2, 1, 0)}, {-1, 0, 0}, 0x4); // +x wall
    genLevelSector sector;
    sector.numSurfaces = (int)level.surfaces.size();
    for (int i = 0; i < 12; i++)
        sector.vertices.push_back(i);
    sector.boundBox = {0, 0, 0, 4, 2, 2};
    sector.center = {2, 1, 1};
    sector.radius = 8;
    level.sectors.push_back(sector);
    return level;
}

genLevel genMapLevel_BackFacing()
{
    genLevel level = genMapLevel_Chain(3);
    const genLevelSector& middle = level.sectors[1];
    // Face 0 of the middle room keeps its geometry, and faces 1 to 5 get 0.
    for (int f = 1; f < 6; f++)
        level.surfaces[(size_t)(middle.firstSurface + f)].geometry = 0;
    return level;
}
