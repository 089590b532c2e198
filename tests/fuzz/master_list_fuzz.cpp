// Feeds arbitrary bytes to the master server's list reply parser. The bytes
// are copied into a buffer of exactly their length, so any read past the
// reply is caught; every record handed out must keep its own rules.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Network/MasterServer.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

bool Terminated(const char (&field)[256]) { return std::memchr(field, '\0', sizeof field) != nullptr; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::vector<char> text(data, data + size);
  std::vector<ServerRecord> list;
  ParseServerList(text.data(), static_cast<u32>(text.size()), &list);
  Check(list.size() <= static_cast<size_t>(kMaxServerRecords));
  for (const ServerRecord &r : list) {
    Check(Terminated(r.serverName) && Terminated(r.ipAddress) && Terminated(r.ipName) && Terminated(r.map) &&
          Terminated(r.comment) && Terminated(r.lastLogin));
    Check(std::strcmp(r.comment, kMasterServerVersion) == 0);
    Check(r.port >= 1 && r.port <= 65535 && r.players >= 0 && r.maxPlayers >= 0);
  }
  return 0;
}
