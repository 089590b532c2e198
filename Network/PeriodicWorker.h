// A thread that runs one task at a fixed period until it is stopped: the
// network's keeper, which keeps every connection alive and judges its
// silence whatever the game thread is doing.
#pragma once
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "Platform/types.h"

class CperiodicWorker {
 public:
  CperiodicWorker() = default;
  ~CperiodicWorker() { Stop(); }
  CperiodicWorker(const CperiodicWorker &) = delete;
  CperiodicWorker &operator=(const CperiodicWorker &) = delete;

  // Runs `task` every `periodMs` (the first time one period from now) on a
  // thread of its own. A worker already running is stopped first.
  void Start(u32 periodMs, std::function<void()> task);
  // Wakes the thread and joins it; a task in progress finishes first.
  // Idempotent.
  void Stop();

 private:
  std::mutex lock_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};
