// Two machines on one for the whole-program network tests: each side runs in
// a network namespace of its own, the two joined by a virtual cable (a veth
// pair) with the addresses netPair_kHostAddress and netPair_kJoinAddress.
// The namespaces belong to a user namespace the test makes, so no privilege
// is needed; where the machine refuses a step (no user namespaces, no `ip`
// command), the run reports why and does nothing else, and the test is
// skipped rather than passed. Datagrams of the two sides stay on the cable.
//
// Process tree: the test forks the host side, which makes the user and
// network namespaces and forks the join side, which makes a network
// namespace of its own inside the first; the host side moves one end of the
// cable into it; each side sets its address, then runs its function and
// exits with its result.
#pragma once
#include <fcntl.h>
#include <sched.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

inline constexpr const char* netPair_kHostAddress = "10.59.0.1";
inline constexpr const char* netPair_kJoinAddress = "10.59.0.2";

struct netPairResult {
    bool bRan = false;   // false: the namespaces could not be made (why says what was refused)
    std::string why;
    int hostStatus = -1; // wait statuses of the two sides
    int joinStatus = -1;
};

namespace netPair {

enum : int { kRefused = 77 };

// The `ip` command, or empty when there is none.
inline std::string FindIp()
{
    for (const char* path : {"/usr/sbin/ip", "/sbin/ip", "/usr/bin/ip", "/bin/ip"})
        if (access(path, X_OK) == 0)
            return path;
    return "";
}

inline void WriteAll(int fd, const std::string& text)
{
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t n = write(fd, p, left);
        if (n <= 0)
            return;
        p += n;
        left -= (size_t)n;
    }
}

inline std::string ReadAll(int fd)
{
    std::string out;
    char buffer[512];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        out.append(buffer, (size_t)n);
    return out;
}

// Runs `ip` with the arguments; empty on success, else what it said.
inline std::string RunIp(const std::string& ip, const std::vector<std::string>& args)
{
    int err[2];
    if (pipe(err) != 0)
        return "pipe: " + std::string(strerror(errno));
    const pid_t child = fork();
    if (child == 0) {
        dup2(err[1], 2);
        dup2(err[1], 1);
        close(err[0]);
        std::vector<char*> argv = {const_cast<char*>(ip.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(ip.c_str(), argv.data());
        _exit(127);
    }
    close(err[1]);
    const std::string said = child > 0 ? ReadAll(err[0]) : "";
    close(err[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return "fork: " + std::string(strerror(errno));
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return "";
    std::string line = "ip";
    for (const std::string& a : args)
        line += " " + a;
    return line + ": " + (said.empty() ? "failed" : said);
}

inline bool WriteFile(const char* path, const std::string& text)
{
    const int fd = open(path, O_WRONLY);
    if (fd < 0)
        return false;
    const bool ok = write(fd, text.data(), text.size()) == (ssize_t)text.size();
    close(fd);
    return ok;
}

// Root in a new user namespace that maps the caller's own user and group,
// with a network namespace of its own.
inline std::string EnterUserAndNetNamespaces(uid_t uid, gid_t gid)
{
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
        return "unshare(user and network namespaces): " + std::string(strerror(errno));
    if (!WriteFile("/proc/self/setgroups", "deny") ||
        !WriteFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !WriteFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
        return "writing the user namespace's maps: " + std::string(strerror(errno));
    return "";
}

// Refuses the run: says why on the report pipe and ends the process.
[[noreturn]] inline void Refuse(int reportFd, const std::string& why)
{
    WriteAll(reportFd, why + "\n");
    _exit(kRefused);
}

inline char ReadByte(int fd)
{
    char c = 0;
    return read(fd, &c, 1) == 1 ? c : 0;
}

// The join side: its own network namespace, its end of the cable once the
// host side has moved it in, then its run.
[[noreturn]] inline void JoinSide(const std::string& ip, int reportFd, int toHost, int fromHost, int (*side)())
{
    if (unshare(CLONE_NEWNET) != 0)
        Refuse(reportFd, "unshare(network namespace): " + std::string(strerror(errno)));
    WriteAll(toHost, "r");
    if (ReadByte(fromHost) != 'g')
        _exit(kRefused);
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"link", "set", "lo", "up"},
             {"addr", "add", std::string(netPair_kJoinAddress) + "/24", "dev", "vkjoin"},
             {"link", "set", "vkjoin", "up"}})
        if (std::string why = RunIp(ip, args); !why.empty())
            Refuse(reportFd, why);
    WriteAll(toHost, "c");
    close(toHost);
    close(fromHost);
    close(reportFd);
    _exit(side());
}

// The host side: the namespaces, the cable, the join side, then its run;
// it waits for the join side and hands its status on.
[[noreturn]] inline void HostSide(const std::string& ip, uid_t uid, gid_t gid, int reportFd, int statusFd,
                                  int (*hostSide)(), int (*joinSide)())
{
    if (std::string why = EnterUserAndNetNamespaces(uid, gid); !why.empty())
        Refuse(reportFd, why);
    int up[2], down[2];
    if (pipe(up) != 0 || pipe(down) != 0)
        Refuse(reportFd, "pipe: " + std::string(strerror(errno)));
    const pid_t join = fork();
    if (join < 0)
        Refuse(reportFd, "fork: " + std::string(strerror(errno)));
    if (join == 0) {
        close(up[0]);
        close(down[1]);
        close(statusFd);
        JoinSide(ip, reportFd, up[1], down[0], joinSide);
    }
    close(up[1]);
    close(down[0]);
    auto refuse = [&](const std::string& why) {
        WriteAll(down[1], "x");
        close(down[1]);
        waitpid(join, nullptr, 0);
        Refuse(reportFd, why);
    };
    if (ReadByte(up[0]) != 'r')
        refuse("");
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"link", "set", "lo", "up"},
             {"link", "add", "vkhost", "type", "veth", "peer", "name", "vkjoin", "netns", std::to_string(join)},
             {"addr", "add", std::string(netPair_kHostAddress) + "/24", "dev", "vkhost"},
             {"link", "set", "vkhost", "up"}})
        if (std::string why = RunIp(ip, args); !why.empty())
            refuse(why);
    WriteAll(down[1], "g");
    if (ReadByte(up[0]) != 'c') {
        waitpid(join, nullptr, 0);
        Refuse(reportFd, "");
    }
    close(up[0]);
    close(down[1]);
    close(reportFd);
    const int hostResult = hostSide();
    int joinStatus = -1;
    if (waitpid(join, &joinStatus, 0) != join)
        joinStatus = -1;
    WriteAll(statusFd, std::string((const char*)&joinStatus, sizeof joinStatus));
    _exit(hostResult);
}

} // namespace netPair

// Runs the two sides, each a function whose result is its exit code, and
// waits for both.
inline netPairResult netPair_Run(int (*hostSide)(), int (*joinSide)())
{
    netPairResult result;
    const std::string ip = netPair::FindIp();
    if (ip.empty()) {
        result.why = "no `ip` command to make the virtual cable with";
        return result;
    }
    int report[2], status[2];
    if (pipe(report) != 0 || pipe(status) != 0) {
        result.why = "pipe: " + std::string(strerror(errno));
        return result;
    }
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    const pid_t host = fork();
    if (host == 0) {
        close(report[0]);
        close(status[0]);
        netPair::HostSide(ip, uid, gid, report[1], status[1], hostSide, joinSide);
    }
    close(report[1]);
    close(status[1]);
    const std::string said = host > 0 ? netPair::ReadAll(report[0]) : "fork failed";
    const std::string joinStatus = host > 0 ? netPair::ReadAll(status[0]) : "";
    close(report[0]);
    close(status[0]);
    if (host < 0 || waitpid(host, &result.hostStatus, 0) != host) {
        result.why = "the host side could not be waited for";
        return result;
    }
    if (WIFEXITED(result.hostStatus) && WEXITSTATUS(result.hostStatus) == netPair::kRefused && joinStatus.empty()) {
        result.why = said.empty() ? "the namespaces could not be made" : said.substr(0, said.find('\n'));
        return result;
    }
    result.bRan = true;
    if (joinStatus.size() == sizeof result.joinStatus)
        memcpy(&result.joinStatus, joinStatus.data(), sizeof result.joinStatus);
    return result;
}
