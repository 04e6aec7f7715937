// Machines on one for the whole-program network tests: a host and one or
// more joiners, each in a network namespace of its own, each joiner joined
// to the host by a virtual cable of its own (a veth pair): joiner i has the
// address netPair_JoinAddress(i) and reaches the host at
// netPair_HostAddress(i) (joiner 0: netPair_kJoinAddress and
// netPair_kHostAddress). The namespaces belong to a user namespace the test
// makes, so no privilege is needed; where the machine refuses a step (no user
// namespaces, no `ip` command), the run reports why and does nothing else,
// and the test is skipped rather than passed. Datagrams stay on the cables.
//
// Process tree: the test forks the host side, which makes the user and
// network namespaces and forks each join side, which makes a network
// namespace of its own inside the first; the host side moves one end of each
// cable into its joiner's namespace; each side sets its address, then runs
// its function and exits with its result.
#pragma once
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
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

// The addresses on joiner i's cable: the host's end and the joiner's.
inline std::string netPair_HostAddress(int joiner) { return "10.59." + std::to_string(joiner) + ".1"; }
inline std::string netPair_JoinAddress(int joiner) { return "10.59." + std::to_string(joiner) + ".2"; }

struct netPairResult {
    bool bRan = false;   // false: the namespaces could not be made (why says what was refused)
    std::string why;
    int hostStatus = -1; // wait statuses of the sides
    int joinStatus = -1; // joiner 0's
    std::vector<int> joinStatuses;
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

// A join side: its own network namespace, its end of its cable once the
// host side has moved it in, then its run.
[[noreturn]] inline void JoinSide(const std::string& ip, int joiner, int reportFd, int toHost, int fromHost,
                                  int (*side)())
{
    if (unshare(CLONE_NEWNET) != 0)
        Refuse(reportFd, "unshare(network namespace): " + std::string(strerror(errno)));
    WriteAll(toHost, "r");
    if (ReadByte(fromHost) != 'g')
        _exit(kRefused);
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"link", "set", "lo", "up"},
             {"addr", "add", netPair_JoinAddress(joiner) + "/24", "dev", "vkjoin"},
             {"link", "set", "vkjoin", "up"}})
        if (std::string why = RunIp(ip, args); !why.empty())
            Refuse(reportFd, why);
    WriteAll(toHost, "c");
    close(toHost);
    close(fromHost);
    close(reportFd);
    _exit(side());
}

// One joiner as the host side sees it: its process and the two pipes to it.
struct Joiner {
    pid_t pid = -1;
    int fromJoin = -1, toJoin = -1;
};

// Forks joiner i; its pipes stay open on the host side.
inline Joiner ForkJoiner(const std::string& ip, int joiner, int reportFd, int statusFd, int (*side)())
{
    int up[2], down[2];
    if (pipe(up) != 0 || pipe(down) != 0)
        Refuse(reportFd, "pipe: " + std::string(strerror(errno)));
    Joiner j;
    j.pid = fork();
    if (j.pid < 0)
        Refuse(reportFd, "fork: " + std::string(strerror(errno)));
    if (j.pid == 0) {
        close(up[0]);
        close(down[1]);
        close(statusFd);
        JoinSide(ip, joiner, reportFd, up[1], down[0], side);
    }
    close(up[1]);
    close(down[0]);
    j.fromJoin = up[0];
    j.toJoin = down[1];
    return j;
}

// The cable to joiner i: the host's end "vkhost<i>" with its address, the
// other end moved into the joiner's namespace as "vkjoin". Empty on success.
inline std::string LayCable(const std::string& ip, int joiner, const Joiner& j)
{
    const std::string hostEnd = "vkhost" + std::to_string(joiner);
    if (ReadByte(j.fromJoin) != 'r')
        return "the join side " + std::to_string(joiner) + " could not make its namespace";
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"link", "add", hostEnd, "type", "veth", "peer", "name", "vkjoin", "netns", std::to_string(j.pid)},
             {"addr", "add", netPair_HostAddress(joiner) + "/24", "dev", hostEnd},
             {"link", "set", hostEnd, "up"}})
        if (std::string why = RunIp(ip, args); !why.empty())
            return why;
    WriteAll(j.toJoin, "g");
    return ReadByte(j.fromJoin) == 'c' ? "" : "the join side " + std::to_string(joiner) + " refused its address";
}

// The host side: the namespaces, a cable to each join side, then its run;
// it waits for the join sides and hands their statuses on.
[[noreturn]] inline void HostSide(const std::string& ip, uid_t uid, gid_t gid, int reportFd, int statusFd,
                                  int (*hostSide)(), const std::vector<int (*)()>& joinSides)
{
    if (std::string why = EnterUserAndNetNamespaces(uid, gid); !why.empty())
        Refuse(reportFd, why);
    if (std::string why = RunIp(ip, {"link", "set", "lo", "up"}); !why.empty())
        Refuse(reportFd, why);
    std::vector<pid_t> joiners;
    for (size_t i = 0; i < joinSides.size(); i++) {
        const Joiner j = ForkJoiner(ip, (int)i, reportFd, statusFd, joinSides[i]);
        const std::string why = LayCable(ip, (int)i, j);
        if (!why.empty())
            WriteAll(j.toJoin, "x");
        // Closed before the next fork, so that no joiner holds another's pipes.
        close(j.fromJoin);
        close(j.toJoin);
        joiners.push_back(j.pid);
        if (!why.empty()) {
            for (pid_t pid : joiners) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
            Refuse(reportFd, why);
        }
    }
    close(reportFd);
    const int hostResult = hostSide();
    for (pid_t pid : joiners) {
        int joinStatus = -1;
        if (waitpid(pid, &joinStatus, 0) != pid)
            joinStatus = -1;
        WriteAll(statusFd, std::string((const char*)&joinStatus, sizeof joinStatus));
    }
    _exit(hostResult);
}

} // namespace netPair

// Runs the host side and the join sides, each a function whose result is its
// exit code, and waits for all of them.
inline netPairResult netPair_RunGroup(int (*hostSide)(), const std::vector<int (*)()>& joinSides)
{
    netPairResult result;
    const std::string ip = netPair::FindIp();
    if (ip.empty()) {
        result.why = "no `ip` command to make the virtual cables with";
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
        netPair::HostSide(ip, uid, gid, report[1], status[1], hostSide, joinSides);
    }
    close(report[1]);
    close(status[1]);
    const std::string said = host > 0 ? netPair::ReadAll(report[0]) : "fork failed";
    const std::string statuses = host > 0 ? netPair::ReadAll(status[0]) : "";
    close(report[0]);
    close(status[0]);
    if (host < 0 || waitpid(host, &result.hostStatus, 0) != host) {
        result.why = "the host side could not be waited for";
        return result;
    }
    if (WIFEXITED(result.hostStatus) && WEXITSTATUS(result.hostStatus) == netPair::kRefused && statuses.empty()) {
        result.why = said.empty() ? "the namespaces could not be made" : said.substr(0, said.find('\n'));
        return result;
    }
    result.bRan = true;
    for (size_t at = 0; at + sizeof(int) <= statuses.size(); at += sizeof(int)) {
        int joinStatus;
        memcpy(&joinStatus, statuses.data() + at, sizeof joinStatus);
        result.joinStatuses.push_back(joinStatus);
    }
    result.joinStatuses.resize(joinSides.size(), -1);
    result.joinStatus = result.joinStatuses.empty() ? -1 : result.joinStatuses[0];
    return result;
}

// Runs a host and one joiner.
inline netPairResult netPair_Run(int (*hostSide)(), int (*joinSide)())
{
    return netPair_RunGroup(hostSide, {joinSide});
}
