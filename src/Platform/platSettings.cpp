// Settings store of the platform stand-in: registry-shaped keys and typed
// values in one text file per user, read whole on every call and rewritten
// through the file layer's atomic write.
#include "Platform/platSettings.h"

#include "Platform/platFile.h"
#include "Platform/platSystem.h"

#include <cstdlib>
#include <cstring>

namespace {

// Read only while gHasOverride is set, so an empty override path counts as set;
// platSettings_GetPath then returns empty and every settings call fails.
std::string gPathOverride;
bool gHasOverride = false;

// Both RootName and RootFromName scan this table; a root missing from it can be neither written to
// the file nor read back.
const struct {
    platSettingsRoot root;
    const char* name;
} kRootNames[] = {
    {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT"},
    {HKEY_CURRENT_USER, "HKEY_CURRENT_USER"},
    {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"},
    {HKEY_USERS, "HKEY_USERS"},
};

// Only ASCII letters are folded, so bytes at or above 0x80 must match exactly.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }

// The length check comes first, so "Software" and "SoftwareX" never compare equal.
bool SameName(const std::string& a, const char* b, size_t bLen)
{
    if (a.size() != bLen)
        return false;
    for (size_t i = 0; i < bLen; i++)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}
bool SameName(const std::string& a, const std::string& b) { return SameName(a, b.data(), b.size()); }

const char* RootName(platSettingsRoot root)
{
    for (const auto& r : kRootNames)
        if (r.root == root)
            return r.name;
    return nullptr;
}

bool RootFromName(const std::string& name, platSettingsRoot* root)
{
    for (const auto& r : kRootNames) {
        // Root names compare without case, so "[hkey_current_user]" reads as HKEY_CURRENT_USER.
        if (SameName(name, r.name, strlen(r.name))) {
            *root = r.root;
            return true;
        }
    }
    return false;
}

// platSettings_SetValue refuses any other type, and platSettings_Format writes every value that is
// not REG_SZ as "bin:".
bool IsKnownType(uint32_t type) { return type == REG_SZ || type == REG_BINARY; }

// ---- text form ----------------------------------------------------------

bool NeedsEscape(unsigned char c) { return c < 0x20 || c > 0x7e || strchr("%=[];#", c) != nullptr; }

// Each escaped byte becomes '%' and two uppercase hex digits, e.g. "a=b" becomes "a%3Db". The
// backslash is printable and not in the set, so key paths keep it as their separator.
void AppendEscaped(std::string& out, const std::string& s)
{
    static const char kHex[] = "0123456789ABCDEF";
    for (unsigned char c : s) {
        if (NeedsEscape(c)) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += (char)c;
        }
    }
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The limit counts decoded bytes and is checked before each byte is added, so exactly limit bytes
// pass and a byte more fails. Bytes other than '%' are copied as they are, even ones the writer
// would have escaped.
bool Unescape(const char* s, size_t n, size_t limit, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < n; i++) {
        if (out.size() >= limit)
            return false;
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // A '%' needs two more characters after it; a truncated "%4" at the end fails the whole
        // item.
        if (n - i < 3)
            return false;
        int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
        if (hi < 0 || lo < 0)
            return false;
        out += (char)(hi * 16 + lo);
        i += 2;
    }
    return true;
}

// Odd lengths and more than platSettings_kMaxValueData bytes fail; an empty hex text gives an
// empty value.
bool DecodeHex(const char* s, size_t n, std::string& out)
{
    out.clear();
    if (n % 2 != 0 || n / 2 > platSettings_kMaxValueData)
        return false;
    for (size_t i = 0; i < n; i += 2) {
        int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out += (char)(hi * 16 + lo);
    }
    return true;
}

// Returns the first match; keys are added only through AddKey, which merges same-named paths, so
// there is at most one.
platSettingsKey* FindKey(platSettingsStore& store, platSettingsRoot root, const std::string& path)
{
    for (platSettingsKey& k : store.keys)
        if (k.root == root && SameName(k.path, path))
            return &k;
    return nullptr;
}

platSettingsValue* FindValue(platSettingsKey& key, const std::string& name)
{
    for (platSettingsValue& v : key.values)
        if (SameName(v.name, name))
            return &v;
    return nullptr;
}

// Replacing keeps the value's position and the case of the name it was first stored with.
void PutValue(platSettingsKey& key, const std::string& name, uint32_t type, std::string data)
{
    if (platSettingsValue* v = FindValue(key, name)) {
        v->type = type;
        v->data = std::move(data);
    } else {
        key.values.push_back({name, type, std::move(data)});
    }
}

// The pointer returned points into store.keys and stays valid only until the next key is added to
// the vector.
platSettingsKey* AddKey(platSettingsStore& store, platSettingsRoot root, const std::string& path)
{
    if (platSettingsKey* k = FindKey(store, root, path))
        return k;
    store.keys.push_back({root, path, {}});
    return &store.keys.back();
}

// "[ROOT]" or "[ROOT\path]"; null when the line names no key we can hold.
platSettingsKey* ParseKeyLine(platSettingsStore& store, const char* s, size_t n)
{
    // The caller has already seen '[' at s[0]. For "[HKEY_CURRENT_USER\Software\X]", rootLen is 17
    // and the path is "Software\X"; "[]" fails because its empty root name matches nothing.
    if (n < 2 || s[n - 1] != ']')
        return nullptr;
    const char* body = s + 1;
    size_t len = n - 2;
    const char* sep = static_cast<const char*>(memchr(body, '\\', len));
    size_t rootLen = sep ? (size_t)(sep - body) : len;
    platSettingsRoot root;
    if (!RootFromName(std::string(body, rootLen), &root))
        return nullptr;
    std::string path;
    // Only the first backslash splits root from path. "[HKEY_USERS\]" yields an empty path, the
    // same key as "[HKEY_USERS]".
    if (sep && !Unescape(sep + 1, len - rootLen - 1, platSettings_kMaxKeyPath, path))
        return nullptr;
    // A key line repeated in the file reopens the existing key, so its values merge.
    return AddKey(store, root, path);
}

// "name=sz:text" or "name=bin:hex"; false when the line is not one of them.
bool ParseValueLine(platSettingsKey& key, const char* s, size_t n)
{
    // The first '=' ends the name, because a literal '=' in a written name is always escaped; any
    // '=' after it belongs to the data.
    const char* eq = static_cast<const char*>(memchr(s, '=', n));
    if (!eq)
        return false;
    std::string name, data;
    if (!Unescape(s, (size_t)(eq - s), platSettings_kMaxValueName, name))
        return false;
    const char* rest = eq + 1;
    size_t restLen = n - (size_t)(rest - s);
    // The type prefixes are case-sensitive; any other prefix makes the line count as dropped.
    if (restLen >= 3 && memcmp(rest, "sz:", 3) == 0) {
        if (!Unescape(rest + 3, restLen - 3, platSettings_kMaxValueData, data))
            return false;
        PutValue(key, name, REG_SZ, std::move(data));
        return true;
    }
    if (restLen >= 4 && memcmp(rest, "bin:", 4) == 0) {
        if (!DecodeHex(rest + 4, restLen - 4, data))
            return false;
        PutValue(key, name, REG_BINARY, std::move(data));
        return true;
    }
    return false;
}

std::string Str(const char* s) { return s ? std::string(s) : std::string(); }

// A null path means the root key itself, which Str turns into the empty path.
bool ValidPath(const char* path) { return !path || strlen(path) <= platSettings_kMaxKeyPath; }

} // namespace

// ---- file location --------------------------------------------------------

std::string platSettings_GetPath()
{
    // Lookup order: the override, then VARKHOLLOW_SETTINGS, then XDG_CONFIG_HOME (only when it is
    // absolute), then HOME.
    if (gHasOverride)
        return gPathOverride;
    const char* env = getenv("VARKHOLLOW_SETTINGS");
    if (env && *env)
        return env;
    const char* xdg = getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/')
        return std::string(xdg) + "/varkhollow/settings.ini";
    const char* home = getenv("HOME");
    if (home && *home)
        return std::string(home) + "/.config/varkhollow/settings.ini";
    return std::string();
}

void platSettings_SetPath(const char* path)
{
    gHasOverride = path != nullptr;
    gPathOverride = Str(path);
}

// ---- text form ------------------------------------------------------------

size_t platSettings_Parse(const char* text, size_t size, platSettingsStore* store)
{
    // The store is cleared first, so its old contents are replaced rather than merged.
    store->keys.clear();
    platSettingsKey* current = nullptr;
    size_t dropped = 0;
    size_t pos = 0;
    while (pos < size) {
        const char* line = text + pos;
        const char* nl = static_cast<const char*>(memchr(line, '\n', size - pos));
        size_t n = nl ? (size_t)(nl - line) : size - pos;
        // Skips past the newline; a last line without one still counts.
        pos += nl ? n + 1 : n;
        // Accepts CRLF line ends.
        if (n > 0 && line[n - 1] == '\r')
            n--;
        // Blank and comment lines are not counted as dropped.
        if (n == 0 || line[0] == ';' || line[0] == '#')
            continue;
        if (line[0] == '[') {
            // A key line we cannot read drops the values under it, so that
            // they never land in the key above.
            current = ParseKeyLine(*store, line, n);
            // current becomes null here, so every value line until the next readable key line also
            // counts as dropped.
            dropped += current == nullptr;
            continue;
        }
        // Value lines that come before any key line are dropped.
        dropped += !current || !ParseValueLine(*current, line, n);
    }
    return dropped;
}

std::string platSettings_Format(const platSettingsStore& store)
{
    static const char kHex[] = "0123456789ABCDEF";
    // The leading line is a comment, which the parser skips.
    std::string out = "; Varkhollow settings\n";
    for (const platSettingsKey& k : store.keys) {
        const char* root = RootName(k.root);
        // Keys with a root that is not in the table are left out of the file silently.
        if (!root)
            continue;
        out += '\n';
        out += '[';
        out += root;
        // An empty path is written as "[ROOT]" with no backslash.
        if (!k.path.empty()) {
            out += '\\';
            AppendEscaped(out, k.path);
        }
        out += "]\n";
        for (const platSettingsValue& v : k.values) {
            AppendEscaped(out, v.name);
            if (v.type == REG_SZ) {
                out += "=sz:";
                AppendEscaped(out, v.data);
            } else {
                out += "=bin:";
                for (unsigned char c : v.data) {
                    out += kHex[c >> 4];
                    out += kHex[c & 15];
                }
            }
            out += '\n';
        }
    }
    return out;
}

bool platSettings_Load(platSettingsStore* store)
{
    // The store is cleared even on failure, so callers never see stale keys.
    store->keys.clear();
    std::string path = platSettings_GetPath();
    if (path.empty())
        return false;
    // A missing file gives an empty store and true, so platSettings_CreateKey can then write a new
    // file.
    if (!platFile_Exists(path.c_str()))
        return true;
    platFileHandle h = platFile_Open(path.c_str(), "rb");
    if (!h)
        return false;
    std::string text;
    char buf[8192];
    size_t n;
    bool tooLarge = false;
    while ((n = platFile_Read(h, buf, sizeof buf)) > 0) {
        // Stops once the total would pass platSettings_kMaxFileSize; a file of exactly that size
        // is read.
        if (text.size() + n > platSettings_kMaxFileSize) {
            tooLarge = true;
            break;
        }
        text.append(buf, n);
    }
    platFile_Close(h);
    if (tooLarge) {
        platSystem_DebugOutput(("Settings file " + path + " is larger than the settings may be; not read\n").c_str());
        return false;
    }
    // Dropped lines are only reported, and the load still succeeds.
    if (size_t dropped = platSettings_Parse(text.data(), text.size(), store))
        platSystem_DebugOutput(("Settings file " + path + ": " + std::to_string(dropped) +
                                " lines that are no key or value were dropped\n")
                                   .c_str());
    return true;
}

static platSettingsSaveFn platSettings_saveHook;

void platSettings_SetSaveHook(platSettingsSaveFn fn) { platSettings_saveHook = fn; }

bool platSettings_Save(const platSettingsStore& store)
{
    std::string path = platSettings_GetPath();
    if (path.empty())
        return false;
    std::string text = platSettings_Format(store);
    const bool written = platFile_WriteAtomic(path.c_str(), text.data(), text.size());
    // The hook is called for failed writes as well, with written 0.
    if (platSettings_saveHook)
        platSettings_saveHook(path.c_str(), written ? 1 : 0);
    return written;
}

// ---- registry-shaped calls ------------------------------------------------

int platSettings_KeyExists(platSettingsRoot root, const char* path)
{
    // Every call loads the file anew; no store is kept between calls.
    platSettingsStore store;
    if (!ValidPath(path) || !platSettings_Load(&store))
        return 0;
    return FindKey(store, root, Str(path)) != nullptr;
}

int platSettings_CreateKey(platSettingsRoot root, const char* path)
{
    platSettingsStore store;
    // Unknown roots are refused because platSettings_Format would leave them out of the saved
    // file.
    if (!RootName(root) || !ValidPath(path) || !platSettings_Load(&store))
        return 0;
    // A key that already exists returns 1 without rewriting the file.
    if (FindKey(store, root, Str(path)))
        return 1;
    AddKey(store, root, Str(path));
    return platSettings_Save(store);
}

int platSettings_DeleteKey(platSettingsRoot root, const char* path)
{
    platSettingsStore store;
    if (!ValidPath(path) || !platSettings_Load(&store))
        return 0;
    std::string p = Str(path);
    // The trailing backslash keeps "Soft" from matching "Software\X". An empty path matches every
    // key under the root.
    std::string below = p.empty() ? std::string() : p + "\\";
    bool found = false;
    for (size_t i = 0; i < store.keys.size();) {
        const platSettingsKey& k = store.keys[i];
        // For the path "Software\A", this removes "Software\A" and "software\a\B" but keeps
        // "Software\AB".
        bool match = k.root == root &&
                     (SameName(k.path, p) || p.empty() ||
                      (k.path.size() > below.size() && SameName(below, k.path.data(), below.size())));
        if (match) {
            // i is not advanced after an erase, because the next key has moved into slot i.
            store.keys.erase(store.keys.begin() + (ptrdiff_t)i);
            found = true;
        } else {
            i++;
        }
    }
    // When nothing matched, the result is 0 and the file is not rewritten.
    return found && platSettings_Save(store);
}

platSettingsStatus platSettings_QueryValue(platSettingsRoot root, const char* path, const char* name,
                                           uint32_t* type, void* buffer, size_t* size)
{
    platSettingsStore store;
    if (!ValidPath(path) || !platSettings_Load(&store))
        return platSettings_NoKey;
    platSettingsKey* key = FindKey(store, root, Str(path));
    if (!key)
        return platSettings_NoKey;
    const platSettingsValue* v = FindValue(*key, Str(name));
    if (!v)
        return platSettings_NoValue;
    // A null size means capacity 0, so any non-empty value returns platSettings_MoreData; an empty
    // value returns platSettings_Ok and leaves buffer untouched.
    size_t capacity = size ? *size : 0;
    if (size)
        *size = v->data.size();
    if (type)
        *type = v->type;
    // *size and *type are set before this return, so a caller can grow its buffer and ask again.
    if (v->data.size() > capacity)
        return platSettings_MoreData;
    if (!v->data.empty())
        memcpy(buffer, v->data.data(), v->data.size());
    return platSettings_Ok;
}

int platSettings_SetValue(platSettingsRoot root, const char* path, const char* name, uint32_t type,
                          const void* data, size_t size)
{
    std::string n = Str(name);
    // Arguments are checked before the file is loaded. Data may be null only when size is 0.
    if (!IsKnownType(type) || !ValidPath(path) || n.size() > platSettings_kMaxValueName ||
        size > platSettings_kMaxValueData || (size > 0 && !data))
        return 0;
    platSettingsStore store;
    if (!platSettings_Load(&store))
        return 0;
    platSettingsKey* key = FindKey(store, root, Str(path));
    // SetValue never creates a key; a missing key returns 0 and leaves the file unwritten.
    if (!key)
        return 0;
    // A size of 0 stores an empty value.
    std::string bytes = size > 0 ? std::string(static_cast<const char*>(data), size) : std::string();
    PutValue(*key, n, type, std::move(bytes));
    return platSettings_Save(store);
}
