// Writer of ".par" particle cloud files for the demo data, the tests and the
// fuzz seeds, in the layout the renderer's own writer produces, plus damaged
// variants a reader must refuse.
#pragma once
#include "genCore.h"

#include <array>
#include <string>
#include <vector>

struct genParticleSpec {
    std::string name = "sparks.par";
    std::string source = "vkgen";
    float size = 0.05f;
    std::string material = "solid.mat";
    int lightingMode = 1;
    float radius = 0.5f;
    std::array<float, 3> insertOffset{};
    std::vector<std::array<float, 3>> positions;
    std::vector<int> cels; // one per position
    int countOverride = -1; // written instead of the particle count unless -1
};

// The file text, byte for byte as rendParticle_Write lays it out.
std::string genParticle_Text(const genParticleSpec& spec);
// count particles on a ring of the given radius in the x-z plane, cels
// cycling through 0..numCels-1.
genParticleSpec genParticle_Ring(int count, int numCels, const std::string& material);
