// The program's persistent settings: typed values under one registry key,
// opened once at start-up with a version text. Every call opens the key,
// reads or writes one value and closes it; failures are silent (setters
// return 0, getters the caller's default) and nothing is ever reported.
#pragma once
#include "Platform/platSettings.h"

#include <cstddef>
#include <cstdint>

// Remembers the key and writes its "Version". A stored version that differs
// (letter case aside) empties the key first. 1 when the version was written.
int stdRegistry_Open(platSettingsRoot rootKey, const char* keyPath, const char* version);
void stdRegistry_Close();

int stdRegistry_SetInt(const char* valueName, int32_t value);
int stdRegistry_SetFloat(const char* valueName, float value);
int stdRegistry_SetBool(const char* valueName, int32_t value);
int stdRegistry_SetBinary(const char* valueName, const void* data, size_t size);
int stdRegistry_SetString(const char* valueName, const char* text);

// The stored 4 bytes, or the default when the key cannot be opened or the
// value is missing or longer than 4 bytes. The stored type is not checked.
int32_t stdRegistry_GetInt(const char* valueName, int32_t defaultValue);
float stdRegistry_GetFloat(const char* valueName, float defaultValue);
int32_t stdRegistry_GetBool(const char* valueName, int32_t defaultValue);
// 1 when the value (at most size bytes) was read; else 0, buffer untouched.
int stdRegistry_GetBinary(const char* valueName, void* buffer, size_t size);
// 1 when the value (at most size bytes) was read, terminated inside the
// buffer. Otherwise at most size-1 characters of the default (when given)
// are copied and terminated, and 0 is returned.
int stdRegistry_GetString(const char* valueName, char* buffer, int size, const char* defaultText);
