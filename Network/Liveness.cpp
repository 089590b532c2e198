/*
 * Keeps the process-wide NetLiveness figures behind one mutex, so threads read and replace them
 * whole.
 */
#include "Network/Liveness.h"

#include <mutex>

namespace {

std::mutex g_lock;
NetLiveness g_liveness;

}  // namespace

NetLiveness GetNetLiveness() {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_liveness;
}

void SetNetLiveness(const NetLiveness &liveness) {
  std::lock_guard<std::mutex> guard(g_lock);
  g_liveness = liveness;
}
