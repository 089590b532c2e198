/*
 * Drives one client connection try as a state machine. Begin either parses a dotted address or
 * starts a detached lookup thread, and StartConnect begins the TCP connect. Each Poll then moves
 * through the Resolving, Connecting and Handshake phases within the caller's wait, until the
 * four-byte magic is read. The lookup thread and the try share a Lookup through a shared_ptr, so
 * either can let go first. Fail and Cancel both close the socket and drop the lookup, and
 * TakeSocket hands the socket out only once Connected.
 */
#include "Network/ConnectAttempt.h"

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "Network/Framing.h"
#include "Network/Network.h"

// What the lookup thread and the try share. The thread keeps its own
// reference, so a try that gives up may go before the answer comes.
struct CconnectAttempt::Lookup {
  std::mutex lock;
  std::condition_variable answered;
  // Set by the thread together with found and ip, under the lock; Poll's wait predicate reads it.
  bool done = false;
  bool found = false;
  u32 ip = 0;
};

namespace {

// The slice a blocking Wait sleeps in at most, so a phase's time limit is
// never overstepped by much.
constexpr u32 kWaitSliceMs = 50;

}  // namespace

CconnectAttempt::~CconnectAttempt() { Cancel(); }

// Dropping lookup_ leaves the thread's own reference alive, so its late answer lands in a Lookup
// nobody reads. Idle makes the next Poll return Failed.
void CconnectAttempt::Cancel() {
  NetClose(socket_);
  socket_ = kNoSocket;
  lookup_.reset();
  phase_ = Phase::Idle;
}

void CconnectAttempt::Begin(const char *host, i32 port, u32 magic) {
  // Clears any earlier try first, so its socket and lookup cannot carry over into this one.
  Cancel();
  errorText_[0] = '\0';
  port_ = port;
  magic_ = magic;
  receivedCount_ = 0;
  ip_ = 0;
  socket_ = NetOpenTcp();
  if (socket_ == kNoSocket) {
    Fail("Error in InitializeClient(): socket()");
    return;
  }
  if (!host) {
    Fail("Error in InitializeClient(): gethostbyname()");
    return;
  }
  phase_ = Phase::Resolving;
  // A dotted address fills ip_ directly, with no thread.
  if (NetParseIPv4(host, &ip_)) {
    phase_ = Phase::Connecting;
    StartConnect();
    return;
  }
  auto lookup = std::make_shared<Lookup>();
  lookup_ = lookup;
  // The thread gets its own copy of the name, because the caller's pointer need not outlive Begin.
  std::string name(host);
  std::thread([lookup, name] {
    u32 ip = 0;
    const bool found = NetResolveIPv4(name.c_str(), &ip);
    std::lock_guard<std::mutex> guard(lookup->lock);
    lookup->found = found;
    lookup->ip = ip;
    lookup->done = true;
    lookup->answered.notify_all();
  }).detach();
}

// The text is copied and cut to fit errorText_. Returning Status::Failed lets callers write
// `return Fail(...)`.
CconnectAttempt::Status CconnectAttempt::Fail(const char *text) {
  std::snprintf(errorText_, sizeof errorText_, "%s", text);
  NetClose(socket_);
  socket_ = kNoSocket;
  lookup_.reset();
  phase_ = Phase::Failed;
  return Status::Failed;
}

CconnectAttempt::Status CconnectAttempt::StartConnect() {
  // Ports outside 1..65534 fail with the connect text before any connect is tried.
  if (port_ <= 0 || port_ > 65534) return Fail("Error in InitializeClient(): connect()");
  const NetProgress progress = NetConnectStart(socket_, NetAddress{ip_, static_cast<u16>(port_)});
  if (progress == NetProgress::Failed) return Fail("Error in InitializeClient(): connect()");
  // A connect that finishes at once goes straight to the handshake, with its own deadline.
  if (progress == NetProgress::Done) {
    phase_ = Phase::Handshake;
    phaseEnd_ = Clock::now() + std::chrono::milliseconds(kNetHandshakeTimeoutMs);
  } else {
    phase_ = Phase::Connecting;
    phaseEnd_ = Clock::now() + std::chrono::milliseconds(kNetConnectTimeoutMs);
  }
  return Status::Waiting;
}

// Example: the phase ends in 30 ms and the caller allows 50, so the result is 30; past the phase's
// end it is 0.
u32 CconnectAttempt::WaitSlice(u32 waitMs) const {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(phaseEnd_ - Clock::now()).count();
  if (left <= 0) return 0;
  return static_cast<u32>(left) < waitMs ? static_cast<u32>(left) : waitMs;
}

CconnectAttempt::Status CconnectAttempt::Poll(u32 waitMs) {
  // The end is fixed on entry, so phases passed in one call share a single budget. Poll(50) that
  // spends 20 ms connecting leaves 30 ms for the handshake.
  const Clock::time_point until = Clock::now() + std::chrono::milliseconds(waitMs);
  auto allowed = [&until] {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    return left > 0 ? static_cast<u32>(left) : 0u;
  };
  for (;;) {
    switch (phase_) {
      case Phase::Idle:
      case Phase::Failed:
        return Status::Failed;
      case Phase::Connected:
        return Status::Connected;
      case Phase::Resolving: {
        // In Resolving, lookup_ is always set, because Begin creates it in the same call that
        // leaves this phase standing.
        std::unique_lock<std::mutex> guard(lookup_->lock);
        lookup_->answered.wait_for(guard, std::chrono::milliseconds(allowed()), [this] { return lookup_->done; });
        if (!lookup_->done) return Status::Waiting;
        const bool found = lookup_->found;
        ip_ = lookup_->ip;
        // Unlocked before the reset, since the reset may destroy the Lookup, and its mutex must
        // not be held then.
        guard.unlock();
        lookup_.reset();
        if (!found) return Fail("Error in InitializeClient(): gethostbyname()");
        if (StartConnect() == Status::Failed) return Status::Failed;
        break;
      }
      case Phase::Connecting: {
        const NetProgress progress = NetConnectPoll(socket_, WaitSlice(allowed()));
        if (progress == NetProgress::Failed) return Fail("Error in InitializeClient(): connect()");
        if (progress == NetProgress::Pending) {
          if (PhaseTimedOut()) return Fail("Error in InitializeClient(): connect()");
          return Status::Waiting;
        }
        phase_ = Phase::Handshake;
        phaseEnd_ = Clock::now() + std::chrono::milliseconds(kNetHandshakeTimeoutMs);
        break;
      }
      case Phase::Handshake: {
        // A server that is full, or is not a game server, never sends the
        // magic; one that sends nothing must not hold the try for ever.
        if (!NetReadable(socket_, WaitSlice(allowed()))) {
          if (PhaseTimedOut()) return Fail("");
          return Status::Waiting;
        }
        // Only the missing part of the magic is requested, so bytes the server sends after it stay
        // in the socket for whoever takes it.
        const i32 n = NetRecv(socket_, received_ + receivedCount_, sizeof received_ - receivedCount_);
        if (n <= 0) return Fail("");
        receivedCount_ += static_cast<u32>(n);
        // Part of the magic has come; the loop waits for the rest within what remains of the
        // budget.
        if (receivedCount_ < sizeof received_) break;
        if (ReadU32LE(received_) != magic_) return Fail("");
        phase_ = Phase::Connected;
        return Status::Connected;
      }
    }
  }
}

// In Resolving, only the resolver's answer ends this loop; the other phases end at their
// deadlines.
CconnectAttempt::Status CconnectAttempt::Wait() {
  Status status;
  while ((status = Poll(kWaitSliceMs)) == Status::Waiting) {
  }
  return status;
}

// Clearing socket_ keeps the destructor's Cancel from closing a socket that has been handed over.
NetSocket CconnectAttempt::TakeSocket() {
  if (phase_ != Phase::Connected) return kNoSocket;
  NetSocket s = socket_;
  socket_ = kNoSocket;
  phase_ = Phase::Idle;
  return s;
}
