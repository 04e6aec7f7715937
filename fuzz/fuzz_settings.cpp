// Fuzzes the settings file parser: any text parses without fault, and what it
// keeps writes out and reads back to the same text.
#include "Platform/platSettings.h"
#include "fuzzSupport.h"

#include <cstdlib>
#include <string>

static fuzzAim gKept("a setting kept");

FUZZ_TARGET(data, size)
{
    platSettingsStore store;
    platSettings_Parse(reinterpret_cast<const char*>(data), size, &store);
    std::string text = platSettings_Format(store);
    gKept.Reached(!text.empty());
    platSettingsStore again;
    platSettings_Parse(text.data(), text.size(), &again);
    if (platSettings_Format(again) != text)
        abort();
    return 0;
}
