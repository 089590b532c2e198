// The socket layer: IPv4 TCP and UDP over POSIX sockets, kept thin.
//
// Only the transport (Network/) calls this. Every call retries on EINTR, sends
// never raise SIGPIPE, and a socket value of kNoSocket (-1) means "none": 0 is
// a valid descriptor (stdin), never a marker. Addresses are IPv4 with the
// address and port in host byte order.
#pragma once
#include "Platform/types.h"

using NetSocket = int;
constexpr NetSocket kNoSocket = -1;

constexpr u32 kNetAnyAddress = 0x00000000u;  // every interface
constexpr u32 kNetLoopback = 0x7F000001u;    // 127.0.0.1

struct NetAddress {
  u32 ip = 0;    // host byte order: 127.0.0.1 is 0x7F000001
  u16 port = 0;  // host byte order
};

// Whether the socket layer can make IPv4 sockets at all. There is no library
// to start on POSIX; this probe is what can still fail (no IPv4 in the
// network namespace, no descriptors left).
enum class NetStartupResult { Ok, NotReady, TooManyTasks };
NetStartupResult NetStartup();

NetSocket NetOpenTcp();
NetSocket NetOpenUdp();
// Shuts both directions: a thread blocked in accept, recv or recvfrom on the
// socket wakes up. The descriptor stays open until NetClose.
void NetShutdown(NetSocket s);
// Closes a valid descriptor; kNoSocket is ignored.
void NetClose(NetSocket s);

bool NetSetReuseAddress(NetSocket s);
bool NetSetNoDelay(NetSocket s);
// Fixes the kernel's send buffer at about `bytes` (Linux keeps twice that
// for its own bookkeeping) instead of letting it grow to megabytes for a
// peer that does not read.
bool NetSetSendBuffer(NetSocket s, u32 bytes);
// 0 means wait forever. A send that times out fails.
bool NetSetSendTimeout(NetSocket s, u32 milliseconds);
bool NetSetReceiveTimeout(NetSocket s, u32 milliseconds);

bool NetBind(NetSocket s, NetAddress at);
bool NetListen(NetSocket s, int backlog);
// The next connection, or kNoSocket when accept fails (or the socket was shut down).
NetSocket NetAccept(NetSocket s, NetAddress *peer);
// Gives up after the timeout. A connected socket is left blocking; one that
// failed is left to be closed.
bool NetConnect(NetSocket s, NetAddress to, u32 timeoutMilliseconds);

// A connect in two halves, for a thread that must not wait on it: the start
// never blocks, and each poll waits at most `waitMilliseconds` (0 only
// looks). Done leaves the socket blocking again; Failed leaves it to be
// closed.
enum class NetProgress { Done, Pending, Failed };
NetProgress NetConnectStart(NetSocket s, NetAddress to);
NetProgress NetConnectPoll(NetSocket s, u32 waitMilliseconds);
// Whether a receive would return at once (data, the peer's close or an
// error), waiting at most `waitMilliseconds`.
bool NetReadable(NetSocket s, u32 waitMilliseconds);
// The address the socket is bound to (a port asked as 0 reads back here).
bool NetLocalAddress(NetSocket s, NetAddress *out);

// The host's first IPv4 address: a dotted address or a name (getaddrinfo).
// A name may keep the caller waiting on the system's resolver.
bool NetResolveIPv4(const char *host, u32 *ip);
// Only a dotted IPv4 address, read without asking anyone.
bool NetParseIPv4(const char *host, u32 *ip);
bool NetIsLoopback(u32 ip);

// Bytes sent (possibly fewer than asked), or -1.
i32 NetSend(NetSocket s, const void *data, u32 size);
// What the socket's buffer takes right now, without waiting: the bytes
// sent, 0 when it is full, -1 when the connection is broken.
i32 NetSendNow(NetSocket s, const void *data, u32 size);
// Repeats the send until every byte is out; false on any failure, or when
// the bytes are not all out within `timeoutMilliseconds` in total.
bool NetSendAll(NetSocket s, const void *data, u32 size, u32 timeoutMilliseconds);
// Bytes received, 0 when the peer closed (or the socket was shut down), -1 on error.
i32 NetRecv(NetSocket s, void *buffer, u32 size);
// Repeats the receive until `size` bytes arrived; false on close, error or timeout.
bool NetRecvAll(NetSocket s, void *buffer, u32 size);

i32 NetSendTo(NetSocket s, const void *data, u32 size, NetAddress to);
// `count` datagrams to one address in a single call, without waiting on a
// full buffer; how many went (each whole), -1 on error before any went.
i32 NetSendToMany(NetSocket s, const u8 *const *datagrams, const u32 *sizes, u32 count, NetAddress to);
// One datagram (cut to `size`), 0 for an empty one or a shut-down socket, -1 on error.
i32 NetRecvFrom(NetSocket s, void *buffer, u32 size, NetAddress *from);

// The calling thread's last socket error, in words (for a log line).
const char *NetLastErrorText();
