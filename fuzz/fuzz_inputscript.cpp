// Fuzzes the input script parser: any text parses without fault, and what it
// keeps is within the bounds the player relies on.
#include "Platform/platInputScript.h"
#include "fuzzSupport.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

static fuzzAim gSteps("a script with steps");

FUZZ_TARGET(data, size)
{
    std::vector<platInputStep> steps;
    std::string error;
    const bool ok = platInputScript_Parse(reinterpret_cast<const char*>(data), size, &steps, &error);
    if (ok != error.empty() || (!ok && !steps.empty()) || steps.size() > platInputScript_kMaxSteps)
        abort();
    gSteps.Reached(!steps.empty());
    for (const platInputStep& step : steps)
        if (step.waitTicks < 0 || step.waitTicks > (int)platInputScript_kMaxWait || step.text.size() >= 32)
            abort();
    return 0;
}
