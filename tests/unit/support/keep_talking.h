// A peer's network that goes on speaking whatever its game does: a thread
// that says something every period until stopped (at the latest when the
// object goes, so a failed assertion never leaves it running).
#pragma once
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "Platform/types.h"

namespace fixture {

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
