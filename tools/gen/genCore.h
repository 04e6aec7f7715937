// Shared pieces of the data generator: writing files and folders of the
// demo data and of test fixtures.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

typedef std::vector<uint8_t> genBytes;

// Writes bytes to a host path, creating folders; false on failure.
bool genCore_WriteFile(const std::string& path, const void* data, size_t size);
inline bool genCore_WriteFile(const std::string& path, const genBytes& b) { return genCore_WriteFile(path, b.data(), b.size()); }
inline bool genCore_WriteFile(const std::string& path, const std::string& s) { return genCore_WriteFile(path, s.data(), s.size()); }
// A fresh empty temporary folder for a test, in one folder under $TMPDIR (or
// /tmp) that the first process to ask removes, with all in it, when it ends.
std::string genCore_TempDir(const char* tag);
// Removes a folder and everything in it, read-only folders too.
void genCore_RemoveTree(const std::string& path);

// Writers register themselves so that `vkgen` finds them without a central
// list: a seed writer fills one folder of fuzz seeds for the target it names;
// a demo writer adds its files to the demo data folder, in rising order.
typedef bool (*genWriterFn)(const std::string& folder);
struct genRegistrar {
    genRegistrar(const char* kind, const char* name, int order, genWriterFn fn);
};
#define GEN_CONCAT2(a, b) a##b
#define GEN_CONCAT(a, b) GEN_CONCAT2(a, b)
#define GEN_SEEDS(target, fn) static genRegistrar GEN_CONCAT(genSeeds_, __LINE__)("seeds", target, 0, fn)
#define GEN_DEMO(name, order, fn) static genRegistrar GEN_CONCAT(genDemo_, __LINE__)("demo", name, order, fn)

// Runs every registered writer of a kind ("seeds": each into folder/<name>,
// "demo": all into folder). False when any fails; failures are printed.
bool genCore_RunWriters(const char* kind, const std::string& folder);
