// UDP sockets through the BSD socket calls, and the fake network: endpoints
// in this process whose queues a send appends to, with faults drawn from the
// program's one random generator.
#include "Platform/platNet.h"

#include "Platform/platRandom.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>
#include <vector>

// One socket of either kind: a real descriptor, or a fake endpoint whose arriving datagrams wait
// in its queue.
struct platNetSocket {
    int fd;           // -1 for a fake endpoint
    uint16_t port;    // bound port
    struct Datagram {
        platNetAddr from;
        std::vector<uint8_t> bytes;
    };
    std::deque<Datagram> queue; // fake endpoints only
};

namespace {

// The fake network's whole state; platNet_FakeEnable resets all of it except the endpoints and
// nextPort.
struct Fake {
    bool on = false;
    int dropPercent = 0;
    int duplicatePercent = 0;
    int reorderPercent = 0;
    platNetIdleFn idle = nullptr;
    void* idleContext = nullptr;
    std::vector<platNetSocket*> endpoints;
    // Next port tried for a fake endpoint opened on port 0.
    uint16_t nextPort = 40000;
    // sent counts every send from a fake endpoint, even ones that reach nobody; dropped counts
    // only fault drops.
    int sent = 0;
    int dropped = 0;
    // Fates for the next sends that reach an endpoint, used first in, first out.
    std::deque<platNetFate> script;
    uint32_t nonces = 0; // nonces handed out since the fake network was switched on
};

Fake gFake;
// Message of the last failed open; it stays "" until one fails.
const char* gLastError = "";

// With a percent of 0 or less no random number is drawn, so the shared generator advances only
// when a fault is possible; 100 or more always hits.
bool Chance(int percent) { return percent > 0 && platRandom_Rand() % 100 < percent; }

platNetSocket* FindFake(uint16_t port)
{
    for (platNetSocket* s : gFake.endpoints)
        if (s->port == port)
            return s;
    return nullptr;
}

bool PortInUse(uint16_t port) { return FindFake(port) != nullptr; }

// Port 0 takes the next free number from nextPort, and since uint16_t wraps from 65535 to 0, 0 is
// skipped. A named port that is already bound fails with EADDRINUSE's message.
platNetSocket* OpenFake(uint16_t port)
{
    if (port == 0) {
        do
            port = gFake.nextPort++;
        while (PortInUse(port) || port == 0);
    } else if (PortInUse(port)) {
        gLastError = strerror(EADDRINUSE);
        return nullptr;
    }
    platNetSocket* s = new platNetSocket{-1, port, {}};
    gFake.endpoints.push_back(s);
    return s;
}

// bReorder: put it before the last queued one; bChance: let the chance decide that.
void DeliverFake(platNetSocket* to, const platNetAddr& from, const void* data, size_t size, bool bReorder,
                 bool bChance)
{
    // The bytes are copied, so the caller's buffer may be reused at once.
    platNetSocket::Datagram d{from, std::vector<uint8_t>((const uint8_t*)data, (const uint8_t*)data + size)};
    // Reordering needs a datagram already queued to go in front of, so into an empty queue the
    // datagram just goes last. Example: queue A, B plus a reordered C gives A, C, B.
    if (!to->queue.empty() && (bReorder || (bChance && Chance(gFake.reorderPercent))))
        to->queue.insert(to->queue.end() - 1, std::move(d));
    else
        to->queue.push_back(std::move(d));
}

bool SendFake(platNetSocket* socket, const platNetAddr* to, const void* data, size_t size)
{
    gFake.sent++;
    // Only this machine exists on the fake network: other hosts, and the
    // broadcast address, reach the endpoint bound to the port.
    const bool local = to->host == PLATNET_LOOPBACK || to->host == PLATNET_BROADCAST;
    // A host other than loopback or broadcast finds no endpoint, so the send is counted but lost.
    platNetSocket* dest = local ? FindFake(to->port) : nullptr;
    // A send to its own endpoint is lost too; true is returned either way, as UDP reports no loss.
    if (!dest || dest == socket)
        return true; // lost on the way, as UDP would
    // A scripted fate goes first; without one the chances decide.
    platNetFate fate = PLATNET_FATE_DELIVER;
    // A scripted fate is used up only by a send that reaches an endpoint, and while the script
    // lasts, no reorder or duplicate chance is drawn either.
    const bool bScripted = !gFake.script.empty();
    if (bScripted) {
        fate = gFake.script.front();
        gFake.script.pop_front();
    } else if (Chance(gFake.dropPercent)) {
        fate = PLATNET_FATE_DROP;
    }
    if (fate == PLATNET_FATE_DROP) {
        gFake.dropped++;
        return true;
    }
    // The receiver sees the sender as loopback at the sender's bound port.
    const platNetAddr from{PLATNET_LOOPBACK, socket->port};
    DeliverFake(dest, from, data, size, fate == PLATNET_FATE_REORDER, !bScripted);
    // The duplicate is queued last and never reordered.
    if (fate == PLATNET_FATE_DUPLICATE || (!bScripted && Chance(gFake.duplicatePercent)))
        DeliverFake(dest, from, data, size, false, !bScripted);
    return true;
}

// Datagrams larger than capacity are dropped from the queue and the next one is tried; 0 means
// nothing waits or nothing fit.
int ReceiveFake(platNetSocket* socket, platNetAddr* from, void* buffer, size_t capacity)
{
    while (!socket->queue.empty()) {
        platNetSocket::Datagram d = std::move(socket->queue.front());
        socket->queue.pop_front();
        if (d.bytes.size() > capacity)
            continue;
        memcpy(buffer, d.bytes.data(), d.bytes.size());
        *from = d.from;
        return (int)d.bytes.size();
    }
    return 0;
}

sockaddr_in ToSockaddr(const platNetAddr& a)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(a.host);
    sa.sin_port = htons(a.port);
    return sa;
}

// Opens the socket non-blocking and closed on exec, with broadcast allowed so the broadcast
// address can be sent to. Port 0 lets the kernel choose, and getsockname reads the port actually
// bound.
platNetSocket* OpenUdp(uint16_t port)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        gLastError = strerror(errno);
        return nullptr;
    }
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_ANY);
    sa.sin_port = htons(port);
    socklen_t len = sizeof sa;
    if (bind(fd, (sockaddr*)&sa, sizeof sa) != 0 || getsockname(fd, (sockaddr*)&sa, &len) != 0) {
        gLastError = strerror(errno);
        close(fd);
        return nullptr;
    }
    return new platNetSocket{fd, ntohs(sa.sin_port), {}};
}

int ReceiveUdp(platNetSocket* socket, platNetAddr* from, void* buffer, size_t capacity)
{
    for (;;) {
        sockaddr_in sa{};
        socklen_t len = sizeof sa;
        // MSG_TRUNC reports the datagram's real length, so an oversized one
        // is seen and dropped rather than read cut short.
        const ssize_t n =
            recvfrom(socket->fd, buffer, capacity, MSG_TRUNC | MSG_DONTWAIT, (sockaddr*)&sa, &len);
        if (n < 0)
            return 0; // nothing waiting (or an error, which waiting cannot mend)
        // Empty, oversized and non-IPv4 datagrams are discarded and the next one is read.
        if (n == 0 || (size_t)n > capacity || sa.sin_family != AF_INET)
            continue;
        from->host = ntohl(sa.sin_addr.s_addr);
        from->port = ntohs(sa.sin_port);
        return (int)n;
    }
}

} // namespace

namespace {

// A decimal number of at most maxValue at *p; moves p past it.
bool ParseNumber(const char*& p, unsigned maxValue, unsigned* out)
{
    // At least one digit is needed. The limit is checked after each digit, so with limits up to
    // 0xFFFFFF the running value cannot overflow unsigned; leading zeros are accepted.
    if (*p < '0' || *p > '9')
        return false;
    unsigned v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (unsigned)(*p++ - '0');
        if (v > maxValue)
            return false;
    }
    *out = v;
    return true;
}

} // namespace

bool platNet_ParseAddr(const char* text, uint16_t defaultPort, platNetAddr* out)
{
    if (!text || !*text) {
        *out = {PLATNET_BROADCAST, defaultPort};
        return true;
    }
    const char* p = text;
    uint32_t host = 0;
    for (int i = 0; i < 4; i++) {
        unsigned part;
        // A dot is consumed only between parts, so after the fourth part p rests on ':' or the
        // end.
        if (!ParseNumber(p, 255, &part) || (i < 3 && *p++ != '.'))
            return false;
        // The host is built in host byte order, first part most significant.
        host = (host << 8) | part;
    }
    unsigned port = defaultPort;
    if (*p == ':' && (!ParseNumber(++p, 65535, &port) || port == 0))
        return false;
    if (*p)
        return false;
    *out = {host, (uint16_t)port};
    return true;
}

// The kind is fixed at open: sockets opened before the fake network is switched on stay real.
platNetSocket* platNet_Open(uint16_t port) { return gFake.on ? OpenFake(port) : OpenUdp(port); }

const char* platNet_LastError() { return gLastError; }

// A fake endpoint is taken off the list so its port can be opened again; its queued datagrams are
// freed with it.
void platNet_Close(platNetSocket* socket)
{
    if (!socket)
        return;
    if (socket->fd >= 0) {
        close(socket->fd);
    } else {
        for (size_t i = 0; i < gFake.endpoints.size(); i++)
            if (gFake.endpoints[i] == socket) {
                gFake.endpoints.erase(gFake.endpoints.begin() + (long)i);
                break;
            }
    }
    delete socket;
}

// Reports the loopback host for either kind, with the bound port.
bool platNet_LocalAddr(platNetSocket* socket, platNetAddr* out)
{
    if (!socket)
        return false;
    *out = {PLATNET_LOOPBACK, socket->port};
    return true;
}

bool platNet_Send(platNetSocket* socket, const platNetAddr* to, const void* data, size_t size)
{
    // Empty and oversized sends fail for both kinds.
    if (!socket || size == 0 || size > PLATNET_MAX_DATAGRAM)
        return false;
    if (socket->fd < 0)
        return SendFake(socket, to, data, size);
    const sockaddr_in sa = ToSockaddr(*to);
    // A real send succeeds only if the whole datagram went out.
    return sendto(socket->fd, data, size, 0, (const sockaddr*)&sa, sizeof sa) == (ssize_t)size;
}

int platNet_Receive(platNetSocket* socket, platNetAddr* from, void* buffer, size_t capacity)
{
    if (!socket || capacity == 0)
        return 0;
    return socket->fd < 0 ? ReceiveFake(socket, from, buffer, capacity) : ReceiveUdp(socket, from, buffer, capacity);
}

// For a fake endpoint ms is not used: when nothing is queued the idle hook, if set, runs once, and
// then the queue is checked. For a real socket a negative ms polls without waiting.
bool platNet_Wait(platNetSocket* socket, int ms)
{
    if (!socket)
        return false;
    if (socket->fd < 0) {
        if (socket->queue.empty() && gFake.idle)
            gFake.idle(gFake.idleContext);
        return !socket->queue.empty();
    }
    pollfd p{socket->fd, POLLIN, 0};
    return poll(&p, 1, ms < 0 ? 0 : ms) > 0;
}

namespace {

// A 32-bit hash finaliser: a bijection, so no two counts give one value.
uint32_t Mix(uint32_t x)
{
    x += 0x9E3779B9u;
    x = (x ^ (x >> 16)) * 0x85EBCA6Bu;
    x = (x ^ (x >> 13)) * 0xC2B2AE35u;
    return x ^ (x >> 16);
}

} // namespace

// While the fake network is on, nonces follow a fixed sequence from a counter that FakeEnable
// resets, so runs repeat; otherwise they come from getrandom without blocking.
uint32_t platNet_Nonce()
{
    uint32_t value = 0;
    if (gFake.on) {
        value = Mix(++gFake.nonces);
    } else if (getrandom(&value, sizeof value, GRND_NONBLOCK) != (ssize_t)sizeof value) {
        // No entropy to be had: the clock's finest bits still differ from one answer to the next.
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        static uint32_t counter;
        value = Mix((uint32_t)t.tv_nsec ^ ((uint32_t)t.tv_sec << 20) ^ (++counter << 8));
    }
    // 0 is never returned; it becomes 1.
    return value ? value : 1;
}

// Switching either way also resets the counters, faults, idle hook, fate script and nonce counter;
// existing endpoints are kept.
void platNet_FakeEnable(bool on)
{
    gFake.on = on;
    gFake.sent = gFake.dropped = 0;
    gFake.dropPercent = gFake.duplicatePercent = gFake.reorderPercent = 0;
    gFake.idle = nullptr;
    gFake.idleContext = nullptr;
    gFake.script.clear();
    gFake.nonces = 0;
}

bool platNet_FakeIsEnabled() { return gFake.on; }

void platNet_FakeSetFaults(int dropPercent, int duplicatePercent, int reorderPercent)
{
    gFake.dropPercent = dropPercent;
    gFake.duplicatePercent = duplicatePercent;
    gFake.reorderPercent = reorderPercent;
}

void platNet_FakeSetIdleHook(platNetIdleFn fn, void* context)
{
    gFake.idle = fn;
    gFake.idleContext = context;
}

int platNet_FakeSentCount() { return gFake.sent; }
int platNet_FakeDroppedCount() { return gFake.dropped; }

// Appends to any fates already waiting.
void platNet_FakeScript(const platNetFate* fates, int n)
{
    for (int i = 0; i < n; i++)
        gFake.script.push_back(fates[i]);
}

// Queues a datagram with any sender address straight into an endpoint, with no faults, no script
// and no sent count; unlike a send, only the loopback host reaches an endpoint.
bool platNet_FakeForge(const platNetAddr* from, const platNetAddr* to, const void* data, size_t size)
{
    platNetSocket* dest = to->host == PLATNET_LOOPBACK ? FindFake(to->port) : nullptr;
    if (!dest || size == 0 || size > PLATNET_MAX_DATAGRAM)
        return false;
    DeliverFake(dest, *from, data, size, false, false);
    return true;
}

// ---------------------------------------------------------------------------
// The results channel.

int platNet_OpenResults(const char* channel, bool* owned, const char** why)
{
    *owned = false;
    if (!channel || !*channel) {
        *why = "it names no file or descriptor";
        return -1;
    }
    // "fd:N" uses a descriptor that is already open and leaves it open on close, so owned stays
    // false; the descriptor must be open for writing.
    if (strncmp(channel, "fd:", 3) == 0) {
        const char* p = channel + 3;
        unsigned fd = 0;
        // Everything after "fd:" must be digits, with a value of at most 0xFFFFFF.
        if (!ParseNumber(p, 0xFFFFFF, &fd) || *p) {
            *why = "fd: must be followed by a descriptor number";
            return -1;
        }
        const int flags = fcntl((int)fd, F_GETFL);
        if (flags < 0) {
            *why = "that descriptor is not open";
            return -1;
        }
        if ((flags & O_ACCMODE) == O_RDONLY) {
            *why = "that descriptor is open for reading only";
            return -1;
        }
        return (int)fd;
    }
    // Not blocking on a pipe that has no reader yet: that fails at once.
    const int fd = open(channel, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) {
        *why = strerror(errno);
        return -1;
    }
    // Blocking mode is restored once the file is open, so each write waits for the reader instead
    // of failing with EAGAIN.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    *owned = true;
    return fd;
}

// Writes the whole buffer, resuming after partial writes and retrying on EINTR; a write of 0
// counts as EIO. True only when every byte went out.
bool platNet_WriteResults(int fd, const void* data, size_t size)
{
    // A pipe whose reader has gone raises SIGPIPE, which would end the
    // program: it is held back for the write and taken if it came.
    sigset_t pipeSignal, old;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &old);
    const uint8_t* p = static_cast<const uint8_t*>(data);
    size_t left = size;
    int error = 0;
    while (left > 0) {
        const ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        p += n;
        left -= (size_t)n;
    }
    // A write that hit EPIPE leaves SIGPIPE pending; taking it with a zero timeout before the mask
    // is restored keeps it from being delivered then.
    if (error == EPIPE) {
        const timespec now{};
        sigtimedwait(&pipeSignal, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return left == 0;
}

// Only descriptors opened here are closed; "fd:" descriptors stay open.
void platNet_CloseResults(int fd, bool owned)
{
    if (fd >= 0 && owned)
        close(fd);
}
