// Instance lock: an abstract Unix socket named from the user, the class and
// the title. It disappears with the process, so a crash leaves nothing stale.
#include "Platform/platWindowLock.h"

#include "Platform/platWindow.h"
#include "Platform/platWindowState.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

// Hashes the class and the title into 64 bits: each byte is xored in and the value multiplied by a
// fixed prime. One extra fixed byte mixed in between the two strings keeps the pair ("ab", "c")
// apart from ("a", "bc").
uint64_t platWindow_LockHash(const char* className, const char* title)
{
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const char* s) {
        for (; *s; s++) {
            h ^= (uint8_t)*s;
            h *= 1099511628211ull;
        }
    };
    mix(className);
    h ^= 0x1f;
    h *= 1099511628211ull;
    mix(title);
    return h;
}

// Returns snprintf's count, which is the length of the whole name even when it did not fit in
// size.
int platWindow_FormatLockName(const char* className, const char* title, char* name, size_t size)
{
    return snprintf(name, size, "varkhollow-window-%u-%016llx", (unsigned)getuid(),
                    (unsigned long long)platWindow_LockHash(className, title));
}

} // namespace

int platWindow_ClaimLock(const char* className, const char* title)
{
    // SOCK_CLOEXEC keeps the socket out of programs started with exec, so the lock goes away with
    // this process alone.
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -2;
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    char name[96];
    int len = platWindow_FormatLockName(className, title, name, sizeof name);
    // sun_path[0] stays zero from the brace initialisation. No terminating NUL is copied, because
    // an abstract name is exactly the bytes counted in the size passed to bind.
    memcpy(addr.sun_path + 1, name, (size_t)len); // leading NUL: abstract name space
    socklen_t size = (socklen_t)(offsetof(sockaddr_un, sun_path) + 1 + len);
    if (bind(fd, (const sockaddr*)&addr, size) == 0)
        return fd;
    int error = errno;
    close(fd);
    // Only EADDRINUSE means another process holds the name; any other bind failure is reported as
    // locks not being available.
    return error == EADDRINUSE ? -1 : -2;
}

void platWindow_ReleaseLock(platWindowRec* rec)
{
    if (rec->lockFd >= 0)
        close(rec->lockFd);
    rec->lockFd = -1;
}

// The name as it is displayed: the formatted name starts at the second byte, and '@' takes the
// first, where the socket address holds its leading NUL.
void platWindow_LockName(const char* className, const char* title, char* name, size_t size)
{
    if (size > 1)
        platWindow_FormatLockName(className, title, name + 1, size - 1);
    if (size > 0)
        name[0] = '@';
}
