// For the tests of how long a peer may stay silent, on the wall clock:
// figures short enough to wait through for real, and a peer's network that
// goes on speaking whatever its game does.
#pragma once
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "Network/Liveness.h"
#include "Platform/types.h"

namespace fixture {

// Keep-alives every 100 ms; a client gives its server up after 1.5 s, the
// server a client after 2 s; the keepers look every 20 ms. Short enough to
// wait through, long enough that a machine with several busy loops per core
// never starves a network thread that long (at 0.4 s it did).
inline NetLiveness QuickLiveness() {
  NetLiveness quick;
  quick.keepAliveMs = 100;
  quick.serverSilenceMs = 1500;
  quick.clientSilenceMs = 2000;
  quick.periodMs = 20;
  return quick;
}

// A thread that says something every period until stopped (at the latest
// when the object goes, so a failed assertion never leaves it running).
class KeepTalking {
 public:
  KeepTalking(u32 periodMs, std::function<void()> say)
      : thread_([this, periodMs, say = std::move(say)] {
          while (talking_.load()) {
            say();
            std::this_thread::sleep_for(std::chrono::milliseconds(periodMs));
          }
        }) {}
  ~KeepTalking() { Stop(); }
  KeepTalking(const KeepTalking &) = delete;
  KeepTalking &operator=(const KeepTalking &) = delete;

  // The peer falls silent.
  void Stop() {
    talking_.store(false);
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::atomic<bool> talking_{true};
  std::thread thread_;
};

}  // namespace fixture
