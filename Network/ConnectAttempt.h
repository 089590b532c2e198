// One try at opening a game client's connection to a game server, made
// without ever holding the caller for long.
//
// A try runs through: the server's name looked up, the TCP connection made,
// and the server's handshake magic read (the first four bytes it sends).
// Begin starts it; each Poll moves it on as far as it can without waiting
// longer than asked and tells where it stands. The game thread polls once
// per step with no wait, so the window keeps being drawn and answering while
// a server that does not answer holds the try; a caller that may wait polls
// with a wait (Wait).
//
// A dotted address needs no lookup. A name is looked up on a thread of its
// own, since the system's resolver can take seconds; a try abandoned during
// the lookup leaves that thread to finish alone, and its answer is dropped.
//
// The connect and the handshake each have their own time limit
// (kNetConnectTimeoutMs, kNetHandshakeTimeoutMs, real time). The socket
// belongs to the try until TakeSocket; the destructor closes it otherwise.
#pragma once
#include <chrono>
#include <memory>

#include "Platform/net.h"
#include "Platform/types.h"

class CconnectAttempt {
 public:
  enum class Status { Waiting, Connected, Failed };

  CconnectAttempt() = default;
  ~CconnectAttempt();
  CconnectAttempt(const CconnectAttempt &) = delete;
  CconnectAttempt &operator=(const CconnectAttempt &) = delete;

  // Starts a try at `host` (a name or a dotted address) on `port`, expecting
  // `magic` first. A try in progress is dropped.
  void Begin(const char *host, i32 port, u32 magic);
  // Moves the try on, waiting at most `waitMs` in all (0 only looks).
  Status Poll(u32 waitMs);
  // Polls until the try has an outcome.
  Status Wait();
  // Drops the try: the socket is closed, a lookup's answer will be ignored.
  void Cancel();

  // Where a failed try stopped, as the transport reports it ("Error in
  // InitializeClient(): connect()" ...); empty when the server answered but
  // is not a game server with room (wrong magic, closed, silent).
  const char *ErrorText() const { return errorText_; }

  // After Connected: the connection, handed over with the handshake read
  // (and blocking again), and the server's address.
  NetSocket TakeSocket();
  u32 ServerIp() const { return ip_; }
  i32 Port() const { return port_; }

 private:
  struct Lookup;
  enum class Phase { Idle, Resolving, Connecting, Handshake, Connected, Failed };
  using Clock = std::chrono::steady_clock;

  Status Fail(const char *text);
  Status StartConnect();
  // Milliseconds to wait now: what the caller allows, cut to the phase's end.
  u32 WaitSlice(u32 waitMs) const;
  bool PhaseTimedOut() const { return Clock::now() >= phaseEnd_; }

  Phase phase_ = Phase::Idle;
  NetSocket socket_ = kNoSocket;
  u32 ip_ = 0;
  i32 port_ = 0;
  u32 magic_ = 0;
  u8 received_[4] = {};
  u32 receivedCount_ = 0;
  Clock::time_point phaseEnd_{};
  std::shared_ptr<Lookup> lookup_;
  char errorText_[128] = {};
};
