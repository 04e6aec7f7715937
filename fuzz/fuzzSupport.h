// What the fuzz targets share.
// - A working folder: every process that runs inputs runs them in a fresh
//   temporary folder of its own, as the program runs in its data folder,
//   holding what the program finds there (a music folder with a track, so
//   the disc stand-in opens); the sound and input devices are the headless
//   ones. The run's own paths on the command line are made absolute first,
//   so they still name what they named. The folder is made as the first
//   input runs: a process that runs none (the one that starts the processes
//   of -jobs, -fork or -merge and waits for them) stays where it was started,
//   where the fuzzer writes the jobs' logs (fuzz-N.log).
// - Aims: each target names the code it feeds (fuzzAim) and counts the
//   inputs that reach it. A process that runs inputs over corpus folders
//   checks, once the corpus has been run, that every aim was reached, and
//   fails with a line naming the aim when one was not: the seeds or the
//   target's set-up no longer reach what the target is there for. A process
//   that runs no input has reached nothing and checks nothing; it ends as
//   the fuzzer makes of its jobs. Nor do the processes that run only part of
//   the corpus or run it for another end check: a fork run's jobs, each given
//   a share of it picked at random, and a merge's steps.
// - The file targets' hook table, set up once, whose file slots are the
//   generator's in-memory files and whose print slots say nothing, and the
//   input served as a file of those.
// Each target's entry is written FUZZ_TARGET(data, size) { ... }.
#pragma once
#include "General/stdCore.h"
#include "genCore.h"
#include "genText.h"
#include "genWav.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

inline int fuzzSupport_Quiet(const char*, ...) { return 0; }

// The first call starts the core over in-memory files with every print slot
// silent; more(hooks), when given, sets further slots before start-up. Later
// calls do nothing.
inline void fuzzSupport_Start(void (*more)(stdPlatformHooks*) = nullptr)
{
    static stdPlatformHooks hooks;
    static bool bReady = false;
    if (bReady)
        return;
    stdCore_InitDefaultHooks(&hooks);
    genText_MemInstall(&hooks);
    hooks.printError = hooks.printWarning = hooks.printStatus = hooks.printVerbose = hooks.printMessage =
        fuzzSupport_Quiet;
    if (more)
        more(&hooks);
    stdCore_Startup(&hooks);
    bReady = true;
}

// Forgets the files of the run before and serves the input as file name.
inline void fuzzSupport_PutInput(const char* name, const uint8_t* data, size_t size)
{
    genText_MemClear();
    genText_MemPut(name, std::string(reinterpret_cast<const char*>(data), size));
}

// ---- Aims ------------------------------------------------------------------------------

struct fuzzAim;

struct fuzzSupportRun {
    std::string name;                      // the target's, for the lines it writes
    std::string folder;                    // the working folder
    std::vector<fuzzAim*> aims;            // in the order the target declares them
    bool bCorpus = false;                  // run over corpus folders: the aims are checked
    bool bChecked = false;                 // and have been
    bool bStarted = false;                 // an input has run in this process
    size_t maxLen = 1 << 20;               // what the fuzzer cuts a corpus file to
    std::unordered_set<uint64_t> pending;  // corpus inputs not yet run, by content
};

inline fuzzSupportRun& fuzzSupport_Run()
{
    static fuzzSupportRun run;
    return run;
}

struct fuzzAim {
    const char* what;
    uint64_t reached = 0;
    explicit fuzzAim(const char* text) : what(text) { fuzzSupport_Run().aims.push_back(this); }
    void Reached(bool bReached = true) { reached += bReached ? 1 : 0; }
};

inline uint64_t fuzzSupport_Hash(const uint8_t* data, size_t size)
{
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < size; i++)
        h = (h ^ data[i]) * 1099511628211ull;
    return h;
}

inline void fuzzSupport_CheckAims()
{
    fuzzSupportRun& run = fuzzSupport_Run();
    if (!run.bCorpus || !run.bStarted || run.bChecked)
        return;
    run.bChecked = true;
    bool ok = true;
    for (const fuzzAim* aim : run.aims) {
        if (aim->reached)
            continue;
        fprintf(stderr, "%s: the corpus never reached %s\n", run.name.c_str(), aim->what);
        ok = false;
    }
    if (run.aims.empty()) {
        fprintf(stderr, "%s: the target names no aim\n", run.name.c_str());
        ok = false;
    }
    if (!ok) {
        fflush(stderr);
        // Ended at once (also from the run's own end), so the working folder
        // is removed here, and the temporary root when nothing else is in it.
        if (!run.folder.empty() && chdir("/") == 0) {
            genCore_RemoveTree(run.folder);
            rmdir(std::filesystem::path(run.folder).parent_path().c_str());
        }
        _Exit(1);
    }
}

// After each input: once every corpus input has run (the fuzzer runs them all,
// after one empty input, before it mutates any), the aims are checked.
inline void fuzzSupport_AfterInput(const uint8_t* data, size_t size)
{
    fuzzSupportRun& run = fuzzSupport_Run();
    if (!run.bCorpus || run.bChecked)
        return;
    run.pending.erase(fuzzSupport_Hash(data, size));
    if (run.pending.empty())
        fuzzSupport_CheckAims();
}

#define FUZZ_TARGET(data, size)                                                                                        \
    static int fuzzTarget_Run(const uint8_t* data, size_t size);                                                       \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)                                            \
    {                                                                                                                  \
        fuzzSupport_BeforeInput();                                                                                     \
        const int result = fuzzTarget_Run(data, size);                                                                 \
        fuzzSupport_AfterInput(data, size);                                                                            \
        return result;                                                                                                 \
    }                                                                                                                  \
    static int fuzzTarget_Run(const uint8_t* data, size_t size)

// ---- The working folder and the command line -----------------------------------------

inline bool fuzzSupport_IsFolder(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The contents of every file under folder, as the fuzzer will run them.
inline void fuzzSupport_AddCorpus(const std::string& folder, fuzzSupportRun& run)
{
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (!it->is_regular_file(error))
            continue;
        FILE* f = fopen(it->path().c_str(), "rb");
        if (!f)
            continue;
        std::vector<uint8_t> bytes(run.maxLen);
        const size_t n = fread(bytes.data(), 1, bytes.size(), f);
        fclose(f);
        run.pending.insert(fuzzSupport_Hash(bytes.data(), n));
    }
}

// The command line with its paths made absolute: the corpus folders and
// files, and the flags that name files or prefixes. Also notes whether the
// run is over corpus folders and what length it cuts inputs to.
inline std::vector<std::string> fuzzSupport_AbsoluteArgs(const std::vector<std::string>& args, const std::string& cwd,
                                                          fuzzSupportRun& run, std::vector<std::string>* folders)
{
    static const char* const kPathFlags[] = {"-artifact_prefix=", "-exact_artifact_path=", "-dict=",
                                             "-merge_control_file=", "-features_dir=", "-stop_file=",
                                             "-data_flow_trace=", "-mutation_graph_file=", "-seed_inputs="};
    const auto absolute = [&cwd](std::string_view path) {
        return path.empty() || path[0] == '/' ? std::string(path) : cwd + "/" + std::string(path);
    };
    std::vector<std::string> out;
    for (size_t i = 0; i < args.size(); i++) {
        const std::string& a = args[i];
        if (i == 0 || a.empty()) {
            out.push_back(a);
            continue;
        }
        if (a[0] != '-') {
            out.push_back(absolute(a));
            if (fuzzSupport_IsFolder(out.back()))
                folders->push_back(out.back());
            continue;
        }
        if (a.rfind("-max_len=", 0) == 0)
            run.maxLen = (size_t)strtoull(a.c_str() + 9, nullptr, 10);
        std::string arg = a;
        for (const char* flag : kPathFlags) {
            const size_t n = strlen(flag);
            if (a.compare(0, n, flag) != 0)
                continue;
            std::string_view value(a.c_str() + n);
            if (strcmp(flag, "-seed_inputs=") == 0) {
                // A list of files, or @file naming one.
                std::string list;
                if (!value.empty() && value[0] == '@') {
                    list = "@" + absolute(value.substr(1));
                } else {
                    for (size_t at = 0; at <= value.size();) {
                        const size_t comma = std::min(value.find(',', at), value.size());
                        list += (list.empty() ? "" : ",") + absolute(value.substr(at, comma - at));
                        at = comma + 1;
                    }
                }
                arg = std::string(flag) + list;
            } else {
                arg = std::string(flag) + absolute(value);
            }
        }
        out.push_back(arg);
    }
    return out;
}

// A fresh folder of the target's own with what the program finds in its
// data folder, made the working folder; removed when the run ends.
inline void fuzzSupport_EnterWorkFolder(const std::string& name)
{
    const std::string folder = genCore_TempDir(("fuzz_" + name).c_str());
    fuzzSupport_Run().folder = folder;
    if (folder.empty() || !genWav_WriteMusicFolder(folder + "/music", 2) || chdir(folder.c_str()) != 0) {
        fprintf(stderr, "%s: no working folder could be made\n", name.c_str());
        _Exit(1);
    }
}

// Before each input: the first makes this a process that runs inputs, which
// enters its working folder and checks its aims as it ends.
inline void fuzzSupport_BeforeInput()
{
    fuzzSupportRun& run = fuzzSupport_Run();
    if (run.bStarted)
        return;
    run.bStarted = true;
    fuzzSupport_EnterWorkFolder(run.name);
    // Should the corpus not run to its end (cut short, or files the fuzzer
    // could not read), the aims are checked as the run ends.
    if (run.bCorpus)
        atexit(fuzzSupport_CheckAims);
}

// The value the fuzzer takes for a numeric flag (written "-name="): the last
// given, else 0.
inline long fuzzSupport_FlagValue(const std::vector<std::string>& args, std::string_view flag)
{
    long value = 0;
    for (size_t i = 1; i < args.size(); i++)
        if (args[i].compare(0, flag.size(), flag) == 0)
            value = strtol(args[i].c_str() + flag.size(), nullptr, 10);
    return value;
}

// Set by a fork run for its jobs, which each fuzz a share of the corpus.
inline constexpr char kFuzzSupportShareVariable[] = "VARKHOLLOW_FUZZ_SHARE";

// Whether this process, should it run inputs, runs the corpus as a fuzzing
// run does: not a fork run's job (its share of the corpus is picked at
// random, so it need not reach every aim), nor a merge's step (it runs the
// corpus to learn what each input covers, and its exit status tells the
// merge whether it got through).
inline bool fuzzSupport_RunsWholeCorpus(const std::vector<std::string>& args)
{
    return !getenv(kFuzzSupportShareVariable) && fuzzSupport_FlagValue(args, "-merge_inner=") == 0;
}

// A fork run's jobs are started with the run's own flags, less -fork, so
// only the environment they inherit tells them what they are.
inline void fuzzSupport_MarkForkJobs(const std::vector<std::string>& args)
{
    if (fuzzSupport_FlagValue(args, "-fork=") > 0)
        setenv(kFuzzSupportShareVariable, "1", 1);
}

// The shared start of every target; `defaults` are put before the command
// line's flags (so a flag given there still wins).
inline int fuzzSupport_Initialize(int* argc, char*** argv, std::initializer_list<const char*> defaults = {})
{
    static std::vector<std::string> storage;
    static std::vector<char*> pointers;
    fuzzSupportRun& run = fuzzSupport_Run();
    std::vector<std::string> args(*argv, *argv + *argc);
    if (!args.empty())
        args.insert(args.begin() + 1, defaults.begin(), defaults.end());
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd))
        _Exit(1);
    run.name = args.empty() ? "fuzz" : std::filesystem::path(args[0]).filename().string();
    std::vector<std::string> folders;
    storage = fuzzSupport_AbsoluteArgs(args, cwd, run, &folders);
    pointers.clear();
    for (std::string& s : storage)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    *argc = (int)storage.size();
    *argv = pointers.data();
    if (fuzzSupport_RunsWholeCorpus(storage) && !folders.empty()) {
        run.bCorpus = true;
        run.pending.insert(fuzzSupport_Hash(nullptr, 0));
        for (const std::string& folder : folders)
            fuzzSupport_AddCorpus(folder, run);
    }
    fuzzSupport_MarkForkJobs(storage);
    setenv("VARKHOLLOW_HEADLESS", "1", 1);
    return 0;
}

#ifndef FUZZ_OWN_INITIALIZE
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) { return fuzzSupport_Initialize(argc, argv); }
#endif
