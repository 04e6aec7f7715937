// Datagram stand-in of the network transport: non-blocking UDP sockets on
// IPv4, or, when the fake network is switched on, in-process endpoints that
// can drop, duplicate and reorder datagrams so tests see what a real network
// does without a real network. Datagrams are bounded in size both ways.
#pragma once
#include <cstddef>
#include <cstdint>

// Larger datagrams are neither sent nor accepted.
enum : size_t { PLATNET_MAX_DATAGRAM = 4096 };

struct platNetAddr {
    uint32_t host; // IPv4, host byte order
    uint16_t port;
};

inline bool platNet_SameAddr(const platNetAddr& a, const platNetAddr& b) { return a.host == b.host && a.port == b.port; }

enum : uint32_t {
    PLATNET_LOOPBACK = 0x7F000001u,  // 127.0.0.1
    PLATNET_BROADCAST = 0xFFFFFFFFu, // the local network
};

// "a.b.c.d" or "a.b.c.d:port", numbers only (no name lookup); an empty text
// is the broadcast address. The port defaults to defaultPort.
bool platNet_ParseAddr(const char* text, uint16_t defaultPort, platNetAddr* out);

struct platNetSocket;
// Bound to port (0: any free port) on every local address; null on failure,
// with the reason in platNet_LastError.
platNetSocket* platNet_Open(uint16_t port);
// Why the last platNet_Open failed ("Address already in use" ...).
const char* platNet_LastError();
void platNet_Close(platNetSocket* socket);
// The address peers on this machine reach the socket at (127.0.0.1:port).
bool platNet_LocalAddr(platNetSocket* socket, platNetAddr* out);
// False when the datagram is empty, larger than PLATNET_MAX_DATAGRAM or the
// send fails.
bool platNet_Send(platNetSocket* socket, const platNetAddr* to, const void* data, size_t size);
// The next datagram: its size (1..capacity) and its sender as the socket saw
// it; 0 when none is waiting. Datagrams larger than the capacity are dropped.
int platNet_Receive(platNetSocket* socket, platNetAddr* from, void* buffer, size_t capacity);
// Waits up to ms milliseconds for a datagram; true when one is waiting. On
// the fake network it never blocks: it runs the idle hook once instead.
bool platNet_Wait(platNetSocket* socket, int ms);
// A value no other machine can foresee, never 0: what a host puts in its
// answer so that a peer shows it receives at the address it sends from. On
// the fake network a repeatable sequence (restarted when it is switched on).
uint32_t platNet_Nonce();

// ---------------------------------------------------------------------------
// The results channel a launching program names: "fd:N", a descriptor it
// opened for this program, or a file path (each write appended, the file
// created when missing). Its descriptor, or -1 with the reason in *why; a
// file this layer opened is *owned and closed by platNet_CloseResults.
int platNet_OpenResults(const char* channel, bool* owned, const char** why);
// Writes all the bytes; false when the channel took them not all (a reader
// that went away never ends the program).
bool platNet_WriteResults(int fd, const void* data, size_t size);
void platNet_CloseResults(int fd, bool owned);

// ---------------------------------------------------------------------------
// The fake network. While on, platNet_Open makes in-process endpoints.
void platNet_FakeEnable(bool on);
bool platNet_FakeIsEnabled();
// Chances in percent for each datagram sent, drawn from platRandom.
void platNet_FakeSetFaults(int dropPercent, int duplicatePercent, int reorderPercent);
// The fates of the next datagrams that reach an endpoint, in the order they
// are sent (the chances above decide again once the script is used up).
enum platNetFate : uint8_t {
    PLATNET_FATE_DELIVER,
    PLATNET_FATE_DROP,
    PLATNET_FATE_DUPLICATE,
    PLATNET_FATE_REORDER, // put before the datagram last queued at its endpoint
};
void platNet_FakeScript(const platNetFate* fates, int n);
// Called by platNet_Wait on a fake endpoint, so a test can let the other end
// answer while this end waits.
typedef void (*platNetIdleFn)(void* context);
void platNet_FakeSetIdleHook(platNetIdleFn fn, void* context);
// Puts a datagram in the queue of the endpoint at to as if from, whatever
// endpoint that names: a sender that forges its source address, as anyone
// may on a real network. False when no endpoint is at to.
bool platNet_FakeForge(const platNetAddr* from, const platNetAddr* to, const void* data, size_t size);
// Datagrams sent and dropped since the fake network was switched on.
int platNet_FakeSentCount();
int platNet_FakeDroppedCount();
