/*
 * Runs a task on its own thread once per period until Stop, which wakes and joins that thread.
 */
#include "Network/PeriodicWorker.h"

#include <chrono>

void CperiodicWorker::Start(u32 periodMs, std::function<void()> task) {
  Stop();
  stopping_ = false;
  thread_ = std::thread([this, periodMs, task = std::move(task)] {
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
      if (wake_.wait_for(guard, std::chrono::milliseconds(periodMs), [this] { return stopping_; })) return;
      // Unlocked while the task runs, so Stop never waits for the lock behind a long task.
      guard.unlock();
      task();
      guard.lock();
    }
  });
}

void CperiodicWorker::Stop() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}
