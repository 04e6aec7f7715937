// Fuzzes the settings file parser: any text parses without fault, and what it
// keeps writes out and reads back to the same text.
#include "Platform/platSettings.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    platSettingsStore store;
    platSettings_Parse(reinterpret_cast<const char*>(data), size, &store);
    std::string text = platSettings_Format(store);
    platSettingsStore again;
    platSettings_Parse(text.data(), text.size(), &again);
    if (platSettings_Format(again) != text)
        abort();
    return 0;
}
