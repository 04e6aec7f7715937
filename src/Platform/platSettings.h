// Settings store of the platform stand-in: registry-shaped keys and typed
// values kept in one text file per user. Every call reads the file, and every
// change rewrites it atomically, so a crash never leaves a half-written file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Root keys. A key is named by its root and a path below it ("Software\...").
typedef int platSettingsRoot;
enum : platSettingsRoot {
    HKEY_CLASSES_ROOT = 1,
    HKEY_CURRENT_USER = 2,
    HKEY_LOCAL_MACHINE = 3,
    HKEY_USERS = 4,
};

// Value types, numbered as the registry numbers them.
enum : uint32_t {
    REG_SZ = 1,
    REG_BINARY = 3,
};

// Bounds on what the file may hold; longer items are refused when written
// and skipped when read.
enum : size_t {
    platSettings_kMaxKeyPath = 1024,
    platSettings_kMaxValueName = 256,
    platSettings_kMaxValueData = 65536,
    platSettings_kMaxFileSize = 16u << 20,
};

// Results of platSettings_QueryValue.
enum platSettingsStatus {
    platSettings_Ok = 0,
    platSettings_NoKey,     // the key does not exist (or the file is unreadable)
    platSettings_NoValue,   // the key has no value of that name
    platSettings_MoreData,  // the buffer is smaller than the value; nothing copied
};

// The settings file: VARKHOLLOW_SETTINGS, else $XDG_CONFIG_HOME/varkhollow/
// settings.ini, else $HOME/.config/varkhollow/settings.ini. Empty when none
// of these is known, and then every call fails.
std::string platSettings_GetPath();
// Points the store at another file (tests); null goes back to the default.
void platSettings_SetPath(const char* path);

int platSettings_KeyExists(platSettingsRoot root, const char* path);
// Opens or creates the key; 1 when it exists afterwards.
int platSettings_CreateKey(platSettingsRoot root, const char* path);
// Removes the key with its values and every key below it; 1 when saved.
int platSettings_DeleteKey(platSettingsRoot root, const char* path);
// Reads a value into buffer (capacity *size). On platSettings_Ok and
// platSettings_MoreData, *size is the value's size; type may be null.
platSettingsStatus platSettings_QueryValue(platSettingsRoot root, const char* path, const char* name,
                                           uint32_t* type, void* buffer, size_t* size);
// Stores a value under an existing key; 1 when the file was written.
int platSettings_SetValue(platSettingsRoot root, const char* path, const char* name, uint32_t type,
                          const void* data, size_t size);

// The file's contents in memory. Names compare without regard to ASCII case
// and keep the case they were first written with.
struct platSettingsValue {
    std::string name;
    uint32_t type;
    std::string data;
};
struct platSettingsKey {
    platSettingsRoot root;
    std::string path;
    std::vector<platSettingsValue> values;
};
struct platSettingsStore {
    std::vector<platSettingsKey> keys;
};

// Text form: "[ROOT\path]" lines open a key, "name=sz:text" and
// "name=bin:hexbytes" lines give its values; ';' and '#' start comments.
// Bytes outside printable ASCII, and %=[];#, are written as %HH.
// Parsing skips every line it cannot read and never fails; it returns how many.
size_t platSettings_Parse(const char* text, size_t size, platSettingsStore* store);
std::string platSettings_Format(const platSettingsStore& store);
// False when the file exists but cannot be read or is too large; a missing
// file is an empty store.
bool platSettings_Load(platSettingsStore* store);
bool platSettings_Save(const platSettingsStore& store);
// Told of every save of the settings file: its path and whether it was
// written (null: nobody is told).
typedef void (*platSettingsSaveFn)(const char* path, int written);
void platSettings_SetSaveHook(platSettingsSaveFn fn);
