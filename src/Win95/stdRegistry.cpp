// The program's persistent settings as values of one registry key, kept by
// the settings store of the platform stand-in.
#include "Win95/stdRegistry.h"

#include "General/stdByteIO.h"

#include <cstring>
#include <strings.h>

namespace {

// The root key and the path of the settings key, while open.
int stdRegistry_bOpen;
platSettingsRoot stdRegistry_hRoot;
char stdRegistry_aKeyPath[platSettings_kMaxKeyPath + 1];

const char kVersionValue[] = "Version";
const size_t kVersionBufferSize = 128;

// Reads a value of at most capacity bytes; its size in *size. 0 when the key
// cannot be opened, the value is missing or it does not fit.
int ReadValue(const char* valueName, void* buffer, size_t capacity, size_t* size)
{
    if (!stdRegistry_bOpen)
        return 0;
    *size = capacity;
    return platSettings_QueryValue(stdRegistry_hRoot, stdRegistry_aKeyPath, valueName, nullptr, buffer, size) ==
           platSettings_Ok;
}

int WriteValue(const char* valueName, uint32_t type, const void* data, size_t size)
{
    if (!stdRegistry_bOpen)
        return 0;
    return platSettings_SetValue(stdRegistry_hRoot, stdRegistry_aKeyPath, valueName, type, data, size);
}

// A 32-bit value as little-endian bytes; a shorter value reads as if the
// missing high bytes were zero.
bool Read4(const char* valueName, uint32_t* out)
{
    uint8_t bytes[4] = {0, 0, 0, 0};
    size_t size;
    if (!ReadValue(valueName, bytes, sizeof bytes, &size))
        return false;
    stdByteReader r(bytes, sizeof bytes);
    *out = r.U32();
    return true;
}

int Write4(const char* valueName, uint32_t value)
{
    stdByteWriter w;
    w.U32(value);
    return WriteValue(valueName, REG_BINARY, w.bytes.data(), w.bytes.size());
}

// A stored "Version" differs when it exists and does not equal the given
// text without regard to case; a version too long to read differs too.
bool StoredVersionDiffers(const char* version)
{
    char stored[kVersionBufferSize + 1];
    size_t size = kVersionBufferSize;
    switch (platSettings_QueryValue(stdRegistry_hRoot, stdRegistry_aKeyPath, kVersionValue, nullptr, stored, &size)) {
    case platSettings_Ok:
        stored[size] = 0;
        return strcasecmp(stored, version) != 0;
    case platSettings_MoreData:
        return true;
    default:
        return false;
    }
}

} // namespace

int stdRegistry_Open(platSettingsRoot rootKey, const char* keyPath, const char* version)
{
    if (!keyPath || !version || strlen(keyPath) > platSettings_kMaxKeyPath)
        return 0;
    stdRegistry_bOpen = 1;
    stdRegistry_hRoot = rootKey;
    memcpy(stdRegistry_aKeyPath, keyPath, strlen(keyPath) + 1);

    if (!platSettings_CreateKey(rootKey, keyPath))
        return 0;
    if (StoredVersionDiffers(version)) {
        platSettings_DeleteKey(rootKey, keyPath);
        if (!platSettings_CreateKey(rootKey, keyPath))
            return 0;
    }
    return WriteValue(kVersionValue, REG_SZ, version, strlen(version));
}

void stdRegistry_Close() { stdRegistry_bOpen = 0; }

int stdRegistry_SetInt(const char* valueName, int32_t value) { return Write4(valueName, (uint32_t)value); }

int stdRegistry_SetFloat(const char* valueName, float value)
{
    stdByteWriter w;
    w.F32(value);
    return WriteValue(valueName, REG_BINARY, w.bytes.data(), w.bytes.size());
}

int stdRegistry_SetBool(const char* valueName, int32_t value) { return Write4(valueName, (uint32_t)value); }

int stdRegistry_SetBinary(const char* valueName, const void* data, size_t size)
{
    return WriteValue(valueName, REG_BINARY, data, size);
}

int stdRegistry_SetString(const char* valueName, const char* text)
{
    if (!text)
        return 0;
    return WriteValue(valueName, REG_SZ, text, strlen(text));
}

int32_t stdRegistry_GetInt(const char* valueName, int32_t defaultValue)
{
    uint32_t v;
    return Read4(valueName, &v) ? (int32_t)v : defaultValue;
}

float stdRegistry_GetFloat(const char* valueName, float defaultValue)
{
    uint32_t v;
    if (!Read4(valueName, &v))
        return defaultValue;
    float f;
    memcpy(&f, &v, sizeof f);
    return f;
}

int32_t stdRegistry_GetBool(const char* valueName, int32_t defaultValue)
{
    uint32_t v;
    return Read4(valueName, &v) ? (int32_t)v : defaultValue;
}

int stdRegistry_GetBinary(const char* valueName, void* buffer, size_t size)
{
    if (!buffer)
        return 0;
    // The store copies only a value that fits, so a failed read leaves the
    // caller's buffer as it was.
    size_t got;
    return ReadValue(valueName, buffer, size, &got);
}

int stdRegistry_GetString(const char* valueName, char* buffer, int size, const char* defaultText)
{
    if (!buffer || size <= 0)
        return 0;
    size_t got;
    if (ReadValue(valueName, buffer, (size_t)size, &got)) {
        buffer[got < (size_t)size ? got : (size_t)size - 1] = 0;
        return 1;
    }
    if (defaultText) {
        size_t n = strnlen(defaultText, (size_t)size - 1);
        memcpy(buffer, defaultText, n);
        buffer[n] = 0;
    }
    return 0;
}
