// The two-process network tests' harness: a forked child runs the host and
// writes the port it listens on to a pipe; the test process joins that port
// and at the end takes the child's exit status.
#pragma once
#include <cstdint>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

struct twoProcessHost {
    pid_t child;   // -1 when the pipe or the fork failed
    bool portRead; // the child wrote its port whole
    uint16_t port;
};

// Forks a child that exits with runHost(the pipe's write end) and reads the
// port it writes there.
inline twoProcessHost twoProcessHost_Start(int (*runHost)(int portPipe))
{
    twoProcessHost host{-1, false, 0};
    int fds[2];
    if (pipe(fds) != 0)
        return host;
    host.child = fork();
    if (host.child == 0) {
        close(fds[0]);
        _exit(runHost(fds[1]));
    }
    close(fds[1]);
    if (host.child >= 0)
        host.portRead = read(fds[0], &host.port, sizeof host.port) == (ssize_t)sizeof host.port;
    close(fds[0]);
    return host;
}

// Waits for the child; false when it could not be taken. *status is its wait status.
inline bool twoProcessHost_Wait(const twoProcessHost& host, int* status)
{
    return waitpid(host.child, status, 0) == host.child;
}
