#include "Network/ConnectionLog.h"

#include <atomic>
#include <cstdio>

namespace {

std::atomic<ConnectionLogSink> g_sink{nullptr};

}  // namespace

void LogConnectionEnd(const char *who, bool lost, const char *reason) {
  char line[192];
  std::snprintf(line, sizeof line, "net: %s: %s: %s", who, lost ? "lost" : "closed",
                reason && reason[0] ? reason : "no reason given");
  if (ConnectionLogSink sink = g_sink.load()) {
    sink(line);
    return;
  }
  // One call per line: the stream's own lock keeps lines of several
  // threads whole.
  std::fprintf(stderr, "%s\n", line);
}

void SetConnectionLogSink(ConnectionLogSink sink) { g_sink.store(sink); }
