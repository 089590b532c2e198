/*
 * Wraps POSIX IPv4 sockets in plain functions that take a descriptor and host-order NetAddress
 * values, converting to network order only at the system call. Blocking calls loop on EINTR, and
 * sends pass MSG_NOSIGNAL so a closed peer yields -1 instead of a signal. Connecting is split:
 * NetConnectStart switches the socket to non-blocking, and NetConnectPoll restores blocking once
 * the connection is made; NetConnect drives both against one deadline. Timed sends use
 * MSG_DONTWAIT plus poll, so the socket's own timeouts do not govern them.
 */
#include "Platform/net.h"

#include <arpa/inet.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

sockaddr_in ToSockaddr(NetAddress a) {
  sockaddr_in sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sin_family = AF_INET;
  sa.sin_port = htons(a.port);
  sa.sin_addr.s_addr = htonl(a.ip);
  return sa;
}

NetAddress FromSockaddr(const sockaddr_in &sa) {
  NetAddress a;
  a.ip = ntohl(sa.sin_addr.s_addr);
  a.port = ntohs(sa.sin_port);
  return a;
}

// Splits milliseconds into the timeval fields: 1500 becomes 1 s and 500000 µs. A value of 0 gives
// a zero timeval, which the kernel reads as no timeout.
bool SetTimeout(NetSocket s, int option, u32 ms) {
  if (s < 0) return false;
  timeval tv;
  tv.tv_sec = static_cast<time_t>(ms / 1000);
  tv.tv_usec = static_cast<suseconds_t>((ms % 1000) * 1000);
  return setsockopt(s, SOL_SOCKET, option, &tv, sizeof tv) == 0;
}

bool SetIntOption(NetSocket s, int level, int option, int value) {
  if (s < 0) return false;
  return setsockopt(s, level, option, &value, sizeof value) == 0;
}

}  // namespace

NetStartupResult NetStartup() {
  // A throwaway datagram socket is the only test; its errno tells a shortage of descriptors or
  // memory apart from IPv4 being unavailable.
  int probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (probe >= 0) {
    close(probe);
    return NetStartupResult::Ok;
  }
  if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
    return NetStartupResult::TooManyTasks;
  }
  return NetStartupResult::NotReady;
}

NetSocket NetOpenTcp() {
  int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  return s >= 0 ? s : kNoSocket;
}

NetSocket NetOpenUdp() {
  int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
  return s >= 0 ? s : kNoSocket;
}

void NetShutdown(NetSocket s) {
  // An unconnected UDP socket answers ENOTCONN yet still wakes its readers.
  if (s >= 0) shutdown(s, SHUT_RDWR);
}

void NetClose(NetSocket s) {
  if (s >= 0) close(s);
}

bool NetSetReuseAddress(NetSocket s) { return SetIntOption(s, SOL_SOCKET, SO_REUSEADDR, 1); }
bool NetSetNoDelay(NetSocket s) { return SetIntOption(s, IPPROTO_TCP, TCP_NODELAY, 1); }
bool NetSetSendBuffer(NetSocket s, u32 bytes) {
  // setsockopt takes an int, so sizes above INT_MAX are clamped rather than wrapping to a negative
  // value.
  return SetIntOption(s, SOL_SOCKET, SO_SNDBUF, bytes > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(bytes));
}
bool NetSetSendTimeout(NetSocket s, u32 ms) { return SetTimeout(s, SO_SNDTIMEO, ms); }
bool NetSetReceiveTimeout(NetSocket s, u32 ms) { return SetTimeout(s, SO_RCVTIMEO, ms); }

bool NetBind(NetSocket s, NetAddress at) {
  if (s < 0) return false;
  sockaddr_in sa = ToSockaddr(at);
  return bind(s, reinterpret_cast<const sockaddr *>(&sa), sizeof sa) == 0;
}

bool NetListen(NetSocket s, int backlog) { return s >= 0 && listen(s, backlog) == 0; }

NetSocket NetAccept(NetSocket s, NetAddress *peer) {
  if (s < 0) return kNoSocket;
  for (;;) {
    sockaddr_in sa;
    socklen_t len = sizeof sa;
    // accept4 sets close-on-exec atomically on the new descriptor, matching the sockets opened
    // here.
    int c = accept4(s, reinterpret_cast<sockaddr *>(&sa), &len, SOCK_CLOEXEC);
    if (c >= 0) {
      if (peer) *peer = FromSockaddr(sa);
      return c;
    }
    if (errno != EINTR) return kNoSocket;
  }
}

bool NetConnect(NetSocket s, NetAddress to, u32 timeoutMs) {
  // One deadline for the whole wait: a poll that a signal cuts short goes on
  // for the time that is left, not for the whole timeout again.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  NetProgress progress = NetConnectStart(s, to);
  // The first poll may take the whole timeout; the loop runs only when a poll returned Pending
  // early, for example after EINTR.
  if (progress == NetProgress::Pending) progress = NetConnectPoll(s, timeoutMs);
  while (progress == NetProgress::Pending) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    progress = NetConnectPoll(s, static_cast<u32>(left.count()));
  }
  return progress == NetProgress::Done;
}

NetProgress NetConnectStart(NetSocket s, NetAddress to) {
  if (s < 0) return NetProgress::Failed;
  int flags = fcntl(s, F_GETFL, 0);
  // The original flags are kept so that a connect that finishes at once can restore them without
  // O_NONBLOCK.
  if (flags < 0 || fcntl(s, F_SETFL, flags | O_NONBLOCK) != 0) return NetProgress::Failed;
  sockaddr_in sa = ToSockaddr(to);
  if (connect(s, reinterpret_cast<const sockaddr *>(&sa), sizeof sa) == 0) {
    return fcntl(s, F_SETFL, flags & ~O_NONBLOCK) == 0 ? NetProgress::Done : NetProgress::Failed;
  }
  // An interrupted connect goes on in the background like one in progress.
  return errno == EINPROGRESS || errno == EINTR ? NetProgress::Pending : NetProgress::Failed;
}

NetProgress NetConnectPoll(NetSocket s, u32 waitMs) {
  if (s < 0) return NetProgress::Failed;
  pollfd p{s, POLLOUT, 0};
  int ready = poll(&p, 1, static_cast<int>(waitMs));
  // EINTR is reported as Pending, not Failed, so NetConnect polls again for the time left.
  if (ready < 0 && errno == EINTR) return NetProgress::Pending;
  if (ready < 0) return NetProgress::Failed;
  if (ready == 0) return NetProgress::Pending;
  int err = 0;
  socklen_t len = sizeof err;
  // A writable socket only means the attempt ended; SO_ERROR says whether it succeeded. A refused
  // connection, for example, makes err non-zero.
  if (getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) return NetProgress::Failed;
  int flags = fcntl(s, F_GETFL, 0);
  if (flags < 0 || fcntl(s, F_SETFL, flags & ~O_NONBLOCK) != 0) return NetProgress::Failed;
  return NetProgress::Done;
}

bool NetReadable(NetSocket s, u32 waitMs) {
  if (s < 0) return false;
  pollfd p{s, POLLIN, 0};
  int ready = poll(&p, 1, static_cast<int>(waitMs));
  // poll returns 1 for any event on the one descriptor, so a hang-up or an error counts as
  // readable. A timeout (0) and a poll error (-1) both give false.
  return ready == 1;
}

bool NetLocalAddress(NetSocket s, NetAddress *out) {
  if (s < 0 || !out) return false;
  sockaddr_in sa;
  socklen_t len = sizeof sa;
  if (getsockname(s, reinterpret_cast<sockaddr *>(&sa), &len) != 0 || sa.sin_family != AF_INET) return false;
  *out = FromSockaddr(sa);
  return true;
}

bool NetResolveIPv4(const char *host, u32 *ip) {
  if (!host || !ip) return false;
  addrinfo hints;
  std::memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_INET;
  // Asking for one socket type keeps getaddrinfo from listing each address once per type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo *found = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) return false;
  bool ok = false;
  for (addrinfo *a = found; a; a = a->ai_next) {
    // The first entry holding a full IPv4 address wins, and the list is freed on every path after
    // a successful lookup.
    if (a->ai_family == AF_INET && a->ai_addrlen >= sizeof(sockaddr_in)) {
      *ip = ntohl(reinterpret_cast<const sockaddr_in *>(a->ai_addr)->sin_addr.s_addr);
      ok = true;
      break;
    }
  }
  freeaddrinfo(found);
  return ok;
}

bool NetParseIPv4(const char *host, u32 *ip) {
  in_addr a;
  if (!host || !ip || inet_pton(AF_INET, host, &a) != 1) return false;
  *ip = ntohl(a.s_addr);
  return true;
}

bool NetIsLoopback(u32 ip) { return (ip >> 24) == 127; }

i32 NetSend(NetSocket s, const void *data, u32 size) {
  if (s < 0) return -1;
  for (;;) {
    ssize_t n = send(s, data, size, MSG_NOSIGNAL);
    if (n >= 0) return static_cast<i32>(n);
    if (errno != EINTR) return -1;
  }
}

i32 NetSendNow(NetSocket s, const void *data, u32 size) {
  if (s < 0) return -1;
  // An empty send returns 0 without a system call, the same value a full buffer gives.
  if (size == 0) return 0;
  for (;;) {
    ssize_t n = send(s, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n >= 0) return static_cast<i32>(n);
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
  }
}

bool NetSendAll(NetSocket s, const void *data, u32 size, u32 timeoutMs) {
  if (s < 0) return false;
  const u8 *p = static_cast<const u8 *>(data);
  // One deadline for the whole buffer: a peer that takes a few bytes now and
  // then must not stretch the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (size > 0) {
    // MSG_DONTWAIT keeps each attempt from blocking, so only the poll below waits. The deadline
    // therefore holds even on a blocking socket with no send timeout.
    ssize_t n = send(s, p, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      p += n;
      size -= static_cast<u32>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // With bytes still left, a send of 0 counts as a failure; only EAGAIN or EWOULDBLOCK lead to
    // waiting.
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd w{s, POLLOUT, 0};
    // Waits for room in the buffer for at most the time left. A timeout or EINTR just loops back
    // to try the send again.
    if (poll(&w, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) return false;
  }
  return true;
}

i32 NetRecv(NetSocket s, void *buffer, u32 size) {
  if (s < 0) return -1;
  for (;;) {
    ssize_t n = recv(s, buffer, size, 0);
    if (n >= 0) return static_cast<i32>(n);
    if (errno != EINTR) return -1;
  }
}

bool NetRecvAll(NetSocket s, void *buffer, u32 size) {
  u8 *p = static_cast<u8 *>(buffer);
  while (size > 0) {
    i32 n = NetRecv(s, p, size);
    // A return of 0 is the peer's close and ends the read as a failure, like an error does.
    if (n <= 0) return false;
    p += n;
    size -= static_cast<u32>(n);
  }
  return true;
}

i32 NetSendTo(NetSocket s, const void *data, u32 size, NetAddress to) {
  if (s < 0) return -1;
  sockaddr_in sa = ToSockaddr(to);
  for (;;) {
    ssize_t n = sendto(s, data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr *>(&sa), sizeof sa);
    if (n >= 0) return static_cast<i32>(n);
    if (errno != EINTR) return -1;
  }
}

i32 NetSendToMany(NetSocket s, const u8 *const *datagrams, const u32 *sizes, u32 count, NetAddress to) {
  if (s < 0 || !datagrams || !sizes) return -1;
  constexpr u32 kBatch = 64;
  sockaddr_in sa = ToSockaddr(to);
  u32 sent = 0;
  while (sent < count) {
    mmsghdr messages[kBatch];
    iovec parts[kBatch];
    // Datagrams go in batches of at most 64, each built on the stack: a count of 150 is sent as
    // 64, 64 and 22.
    const u32 n = std::min(count - sent, kBatch);
    for (u32 i = 0; i < n; ++i) {
      parts[i].iov_base = const_cast<u8 *>(datagrams[sent + i]);
      parts[i].iov_len = sizes[sent + i];
      std::memset(&messages[i], 0, sizeof messages[i]);
      // Every message points at the same destination and has a single buffer, so each datagram
      // goes whole.
      messages[i].msg_hdr.msg_name = &sa;
      messages[i].msg_hdr.msg_namelen = sizeof sa;
      messages[i].msg_hdr.msg_iov = &parts[i];
      messages[i].msg_hdr.msg_iovlen = 1;
    }
    const int done = sendmmsg(s, messages, n, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (done < 0) {
      if (errno == EINTR) continue;
      // An error after earlier batches went out reports those batches rather than -1.
      return sent > 0 ? static_cast<i32>(sent) : -1;
    }
    sent += static_cast<u32>(done);
    // Fewer messages taken than offered means the buffer is full; the rest are left to the caller,
    // not waited for.
    if (static_cast<u32>(done) < n) break;
  }
  return static_cast<i32>(sent);
}

i32 NetRecvFrom(NetSocket s, void *buffer, u32 size, NetAddress *from) {
  if (s < 0) return -1;
  for (;;) {
    sockaddr_in sa;
    std::memset(&sa, 0, sizeof sa);
    socklen_t len = sizeof sa;
    ssize_t n = recvfrom(s, buffer, size, 0, reinterpret_cast<sockaddr *>(&sa), &len);
    if (n >= 0) {
      if (from) *from = FromSockaddr(sa);
      return static_cast<i32>(n);
    }
    if (errno != EINTR) return -1;
  }
}

const char *NetLastErrorText() {
  // Each thread keeps its own copy: the reason is read after the failing
  // call, on the same thread, and may be printed from any.
  thread_local char text[96];
  const int error = errno;
  // The GNU strerror_r returns its text, which may be a static string rather than the buffer. In
  // that case the text is copied into the buffer, so the returned pointer is always the thread's
  // own.
  const char *words = strerror_r(error, text, sizeof text);
  if (words != text) std::snprintf(text, sizeof text, "%s", words);
  return text;
}
