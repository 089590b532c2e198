#include "Network/MasterServer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "Platform/files.h"
#include "Platform/net.h"

namespace {

using Clock = std::chrono::steady_clock;

// A request as the worker sees it: an announcement, or a fetch of the list.
struct QueuedRequest {
  MasterServerRequest request;
  bool list;
};

// Everything the worker shares with the game thread, behind one lock. Built
// on first use so that no other static needs it before it exists; at exit
// its destructor stops the worker before the thread object goes.
struct MasterServerClient {
  std::mutex lock;  // guards every field below but `state`
  // Wakes the worker for a new request or a stop, and a leaving game when
  // the queue has emptied.
  std::condition_variable wake;
  std::deque<QueuedRequest> queue;
  std::string host;  // empty: no master server set
  i32 port = kMasterServerPort;
  bool stopping = false;
  // An add went out (was queued) and no del since.
  bool listed = false;
  // Fetches of the list asked for, and how many of them are answered: the
  // answer of a fetch counts for every request made before it began.
  u32 listAsked = 0;
  u32 listAnswered = 0;
  // The worker's socket while it talks to the master server, so that a stop
  // can wake it from a connect or a receive.
  NetSocket inFlight = kNoSocket;
  std::thread worker;
  std::vector<ServerRecord> list;
  std::atomic<int> state{static_cast<int>(MasterServerState::NotSet)};

  // Start and stop come from the game thread, but they must not overlap.
  std::mutex control;

  MasterServerClient();
  ~MasterServerClient() { Stop(); }
  void Stop();
};

MasterServerClient &Master() {
  static MasterServerClient client;
  return client;
}

void SetState(MasterServerState s) { Master().state.store(static_cast<int>(s)); }

// `text` is "host" or "host:port"; a port that is not 1..65535 stays part
// of the host (and the port is the default).
void SplitAddress(const std::string &text, std::string *host, i32 *port) {
  *host = text;
  *port = kMasterServerPort;
  size_t colon = text.rfind(':');
  if (colon == std::string::npos) return;
  char *end = nullptr;
  long value = std::strtol(text.c_str() + colon + 1, &end, 10);
  if (end && *end == '\0' && end != text.c_str() + colon + 1 && value >= 1 && value <= 65535) {
    *port = static_cast<i32>(value);
    host->resize(colon);
  }
}

// The configured master server: the environment's, else the file's, else none.
void ApplyConfigured(MasterServerClient &m) {
  m.host.clear();
  m.port = kMasterServerPort;
  const char *env = std::getenv(kMasterServerEnvironment);
  if (env && *env) {
    SplitAddress(env, &m.host, &m.port);
  } else if (FileHandle file = OpenFileHandle(kMasterServerFile, "rb")) {
    // A few lines of text: what lies past this is not read.
    char text[4096];
    const size_t n = std::fread(text, 1, sizeof text, file.get());
    char host[256];
    i32 port = kMasterServerPort;
    if (ReadMasterServerConfig(text, static_cast<u32>(n), host, sizeof host, &port)) {
      m.host = host;
      m.port = port;
    }
  }
  // Not through SetState: this runs while Master() is still being built.
  if (m.host.empty()) m.state.store(static_cast<int>(MasterServerState::NotSet));
  else if (m.state.load() == static_cast<int>(MasterServerState::NotSet))
    m.state.store(static_cast<int>(MasterServerState::NotContacted));
}

MasterServerClient::MasterServerClient() { ApplyConfigured(*this); }

// Requests still queued are dropped (a listed server's withdrawal with
// them: LeaveMasterServer comes first), whether a worker ran or not, and a
// fetch of the list still waiting is answered with nothing. A name lookup in
// progress is not interrupted: it ends by the resolver's own limit.
void MasterServerClient::Stop() {
  std::lock_guard<std::mutex> hold(control);
  if (worker.joinable()) {
    {
      std::lock_guard<std::mutex> guard(lock);
      stopping = true;
      // Wakes a connect in progress as well as a receive.
      if (inFlight != kNoSocket) NetShutdown(inFlight);
    }
    wake.notify_all();
    worker.join();
  }
  std::lock_guard<std::mutex> guard(lock);
  queue.clear();
  // With its requests gone, a server on the list is the stopped client's no more.
  listed = false;
  listAnswered = listAsked;
  wake.notify_all();
}

bool IsStopping() {
  MasterServerClient &m = Master();
  std::lock_guard<std::mutex> guard(m.lock);
  return m.stopping;
}

// Makes `s` the worker's socket in flight; false when a stop has begun.
bool RegisterInFlight(NetSocket s) {
  MasterServerClient &m = Master();
  std::lock_guard<std::mutex> guard(m.lock);
  if (m.stopping) return false;
  m.inFlight = s;
  return true;
}

void UnregisterInFlight() {
  MasterServerClient &m = Master();
  std::lock_guard<std::mutex> guard(m.lock);
  m.inFlight = kNoSocket;
}

// The exchange over a socket already made. The reply so far is kept when the
// peer closes, the receive fails or the time or size limit is reached.
bool Exchange(NetSocket s, u32 ip, const char *host, const char *path, i32 port, const char *formBody,
              std::vector<char> *replyBody) {
  if (!NetConnect(s, NetAddress{ip, static_cast<u16>(port)}, kMasterConnectTimeoutMs)) return false;

  std::string body = std::string(formBody) + "\r\n";
  char header[1024];
  int headerLength = std::snprintf(header, sizeof header,
                                   "POST %s HTTP/1.0\r\nHost: %s\r\nContent-type: application/x-www-form-urlencoded\r\n"
                                   "Content-length: %d\r\n\r\n",
                                   path, host, static_cast<int>(body.size()));
  if (headerLength <= 0 || static_cast<size_t>(headerLength) >= sizeof header) return false;
  if (!NetSendAll(s, header, static_cast<u32>(headerLength), kMasterSendTimeoutMs)) return false;
  if (!NetSendAll(s, body.data(), static_cast<u32>(body.size()), kMasterSendTimeoutMs)) return false;

  std::vector<char> reply;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kMasterReplyTimeoutMs);
  char piece[4096];
  while (reply.size() < kMaxMasterReplySize) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0 || !NetSetReceiveTimeout(s, static_cast<u32>(left))) break;
    u32 want = static_cast<u32>(std::min<size_t>(sizeof piece, kMaxMasterReplySize - reply.size()));
    i32 n = NetRecv(s, piece, want);
    if (n <= 0) break;
    reply.insert(reply.end(), piece, piece + n);
  }

  if (reply.size() <= 5) return false;
  static const char kBlankLine[] = "\r\n\r\n";
  for (size_t i = 0; i + 4 <= reply.size(); ++i) {
    if (std::memcmp(reply.data() + i, kBlankLine, 4) == 0) {
      replyBody->assign(reply.begin() + static_cast<std::ptrdiff_t>(i + 4), reply.end());
      return true;
    }
  }
  return false;
}

// Posts `formBody` to http://host:port/path and keeps the reply after its
// headers. The worker's posts can be interrupted by StopMasterServerWorker;
// the game thread's cannot (it is the one that would stop them).
bool HttpPost(const char *host, const char *path, i32 port, const char *formBody, std::vector<char> *replyBody,
              bool interruptible) {
  replyBody->clear();
  if (!host || !*host || !path || !formBody || port < 1 || port > 65535) return false;
  u32 ip = 0;
  if (!NetResolveIPv4(host, &ip)) return false;
  NetSocket s = NetOpenTcp();
  if (s == kNoSocket) return false;
  if (interruptible && !RegisterInFlight(s)) {
    NetClose(s);
    return false;
  }
  bool ok = Exchange(s, ip, host, path, port, formBody, replyBody);
  if (interruptible) UnregisterInFlight();
  NetClose(s);
  return ok;
}

// One "action=list" exchange; the list and the state then hold its answer.
bool FetchList(bool interruptible) {
  MasterServerClient &m = Master();
  std::string host;
  i32 port;
  {
    std::lock_guard<std::mutex> guard(m.lock);
    host = m.host;
    port = m.port;
  }
  std::vector<char> reply;
  const bool ok = !host.empty() && HttpPost(host.c_str(), kMasterServerScript, port, "action=list", &reply, interruptible);
  std::vector<ServerRecord> list;
  if (ok) ParseServerList(reply.data(), static_cast<u32>(reply.size()), &list);
  {
    std::lock_guard<std::mutex> guard(m.lock);
    m.list.swap(list);
  }
  if (host.empty()) SetState(MasterServerState::NotSet);
  else SetState(ok ? MasterServerState::Reachable : MasterServerState::Unreachable);
  return ok;
}

void WorkerLoop() {
  MasterServerClient &m = Master();
  for (;;) {
    QueuedRequest next;
    std::string host;
    i32 port;
    u32 asked;
    {
      std::unique_lock<std::mutex> guard(m.lock);
      m.wake.wait(guard, [&m] { return m.stopping || !m.queue.empty(); });
      if (m.stopping) return;
      next = m.queue.front();
      host = m.host;
      port = m.port;
      asked = m.listAsked;
    }
    if (next.list) {
      FetchList(true);
      if (IsStopping()) return;
      std::lock_guard<std::mutex> guard(m.lock);
      m.listAnswered = std::max(m.listAnswered, asked);
    } else {
      std::vector<char> reply;
      bool ok = HttpPost(host.c_str(), kMasterServerScript, port, next.request.body, &reply, true);
      if (!ok && !IsStopping()) ok = HttpPost(host.c_str(), kMasterServerScript, port, next.request.body, &reply, true);
      if (IsStopping()) return;
      SetState(ok ? MasterServerState::Reachable : MasterServerState::Unreachable);
    }
    std::lock_guard<std::mutex> guard(m.lock);
    if (!m.queue.empty()) m.queue.pop_front();
    // A leaving game waits for the queue to empty.
    m.wake.notify_all();
  }
}

// Queues an announcement; with no master server set it is dropped. Called
// with the lock held.
bool QueueLocked(MasterServerClient &m, const char *body, int length) {
  // A body that did not fit would be a request with its last fields cut off.
  if (length <= 0 || length >= static_cast<int>(sizeof(MasterServerRequest::body))) return false;
  if (m.host.empty() || static_cast<int>(m.queue.size()) >= kMaxQueuedMasterRequests) return false;
  QueuedRequest q;
  std::memset(&q, 0, sizeof q);
  std::memcpy(q.request.body, body, static_cast<size_t>(length));
  q.list = false;
  m.queue.push_back(q);
  m.wake.notify_all();
  return true;
}

// Reports of a server on the list: dropped unless it is on it.
void QueueReport(const char *body, int length) {
  MasterServerClient &m = Master();
  std::lock_guard<std::mutex> guard(m.lock);
  if (m.listed) QueueLocked(m, body, length);
}

// Takes the server off the list. Called with the lock held.
void WithdrawLocked(MasterServerClient &m) {
  if (!m.listed) return;
  m.listed = false;
  static const char kDel[] = "action=del";
  QueueLocked(m, kDel, static_cast<int>(sizeof kDel - 1));
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// ---- the list reply ----

struct Key {
  const char *name;
  bool numeric;
};

// In the order the fields stand in a record and in ServerRecord.
constexpr Key kKeys[10] = {{"ID", true},        {"ServerName", false}, {"IPAddress", false}, {"IPName", false},
                           {"Players", true},   {"Map", false},        {"Port", true},       {"Comment", false},
                           {"Lastlogin", false}, {"MaxPlayers", true}};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number at `at`: an optional sign and at least one digit. Returns
// the characters it takes (0 when there is none); `fits` tells whether it
// fits an i32.
u32 ReadNumber(const char *text, u32 length, u32 at, i32 *value, bool *fits) {
  u32 p = at;
  bool negative = false;
  if (p < length && (text[p] == '-' || text[p] == '+')) {
    negative = text[p] == '-';
    ++p;
  }
  if (p >= length || !IsDigit(text[p])) return 0;
  const i64 limit = negative ? 0x80000000LL : 0x7FFFFFFFLL;
  i64 v = 0;
  *fits = true;
  for (; p < length && IsDigit(text[p]); ++p) {
    if (!*fits) continue;
    v = v * 10 + (text[p] - '0');
    if (v > limit) *fits = false;
  }
  *value = *fits ? static_cast<i32>(negative ? -v : v) : 0;
  return p - at;
}

// "key=" at `at`, and for a numeric key a number after it.
bool KeyAt(const char *text, u32 length, u32 at, const Key &key, u32 *valueAt) {
  u32 n = static_cast<u32>(std::strlen(key.name));
  if (length - at < n + 1) return false;
  if (std::memcmp(text + at, key.name, n) != 0 || text[at + n] != '=') return false;
  if (key.numeric) {
    i32 unused;
    bool fits;
    if (ReadNumber(text, length, at + n + 1, &unused, &fits) == 0) return false;
  }
  *valueAt = at + n + 1;
  return true;
}

// A line that begins with an ID is the start of a record.
bool RecordStartsAt(const char *text, u32 length, u32 at) {
  if (at > 0 && text[at - 1] != '\n' && text[at - 1] != '\r') return false;
  u32 valueAt;
  return KeyAt(text, length, at, kKeys[0], &valueAt);
}

// The value ends at the line's end: '\n', or '\r' of a CRLF line end.
u32 StoreText(const char *text, u32 length, u32 at, char *field, u32 size) {
  u32 end = at;
  while (end < length && text[end] != '\n' && text[end] != '\r') ++end;
  u32 n = std::min<u32>(end - at, size - 1);
  std::memcpy(field, text + at, n);
  field[n] = '\0';
  return end;
}

bool IsDottedIPv4(const char *s) {
  for (int part = 0; part < 4; ++part) {
    if (part > 0 && *s++ != '.') return false;
    int digits = 0;
    int value = 0;
    while (IsDigit(*s) && digits < 4) {
      value = value * 10 + (*s++ - '0');
      ++digits;
    }
    if (digits == 0 || digits > 3 || value > 255) return false;
  }
  return *s == '\0';
}

bool IsJoinable(const ServerRecord &r) {
  return std::strcmp(r.comment, kMasterServerVersion) == 0 && IsDottedIPv4(r.ipAddress) && r.port >= 1 &&
         r.port <= 65535 && r.players >= 0 && r.maxPlayers >= 0;
}

char *TextField(ServerRecord &r, int key) {
  switch (key) {
    case 1: return r.serverName;
    case 2: return r.ipAddress;
    case 3: return r.ipName;
    case 5: return r.map;
    case 7: return r.comment;
    default: return r.lastLogin;
  }
}

i32 *NumberField(ServerRecord &r, int key) {
  switch (key) {
    case 0: return &r.id;
    case 4: return &r.players;
    case 6: return &r.port;
    default: return &r.maxPlayers;
  }
}

}  // namespace

void SetMasterServer(const char *host, i32 port) {
  MasterServerClient &m = Master();
  std::lock_guard<std::mutex> guard(m.lock);
  if (!host || !*host) {
    ApplyConfigured(m);
    return;
  }
  m.host = host;
  m.port = port;
  if (m.state.load() == static_cast<int>(MasterServerState::NotSet)) SetState(MasterServerState::NotContacted);
}

bool IsMasterServerSet() {
  MasterServerClient &m = Master();
  std::lock_guard<std::mutex> guard(m.lock);
  return !m.host.empty();
}

bool ReadMasterServerConfig(const char *text, u32 length, char *host, u32 hostSize, i32 *port) {
  if (!text || !host || hostSize == 0 || !port) return false;
  static const char kKey[] = "host";
  const u32 keyLength = sizeof kKey - 1;
  for (u32 at = 0; at < length;) {
    u32 end = at;
    while (end < length && text[end] != '\n' && text[end] != '\r') ++end;
    u32 p = at;
    while (p < end && IsBlank(text[p])) ++p;
    bool isKey = end - p > keyLength;
    for (u32 k = 0; isKey && k < keyLength; ++k) isKey = (text[p + k] | 0x20) == kKey[k];
    if (isKey) {
      p += keyLength;
      while (p < end && IsBlank(text[p])) ++p;
      if (p < end && text[p] == '=') {
        ++p;
        while (p < end && IsBlank(text[p])) ++p;
        u32 valueEnd = end;
        while (valueEnd > p && IsBlank(text[valueEnd - 1])) --valueEnd;
        // The first Host line decides: empty, or with a space or NUL inside,
        // it names no host.
        std::string value(text + p, valueEnd - p);
        if (value.empty() || value.size() >= hostSize || value.find_first_of(std::string(" \t\0", 3)) != std::string::npos)
          return false;
        std::string name;
        SplitAddress(value, &name, port);
        std::snprintf(host, hostSize, "%s", name.c_str());
        return !name.empty();
      }
    }
    at = end + 1;
  }
  return false;
}

void StartMasterServerWorker() {
  MasterServerClient &m = Master();
  std::lock_guard<std::mutex> control(m.control);
  if (m.worker.joinable()) return;
  {
    std::lock_guard<std::mutex> guard(m.lock);
    m.stopping = false;
  }
  m.worker = std::thread(WorkerLoop);
}

void StopMasterServerWorker() { Master().Stop(); }

void LeaveMasterServer(u32 waitMs) {
  MasterServerClient &m = Master();
  std::lock_guard<std::mutex> control(m.control);
  std::unique_lock<std::mutex> guard(m.lock);
  WithdrawLocked(m);
  // Without a worker nothing would go out: no reason to wait.
  if (!m.worker.joinable()) return;
  m.wake.wait_for(guard, std::chrono::milliseconds(waitMs), [&m] { return m.queue.empty(); });
}

int EncodeFormValue(const char *value, char *out, int outSize) {
  if (!out || outSize <= 0) return 0;
  static const char kHex[] = "0123456789ABCDEF";
  const int limit = std::min(kMaxFormValueLength, outSize - 1);
  int n = 0;
  for (const char *p = value ? value : ""; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(static_cast<char>(c)) || c == '-' ||
                 c == '.' || c == '_' || c == '~';
    int width = plain || c == ' ' ? 1 : 3;
    if (n + width > limit) break;
    if (plain) {
      out[n++] = static_cast<char>(c);
    } else if (c == ' ') {
      out[n++] = '+';
    } else {
      out[n++] = '%';
      out[n++] = kHex[c >> 4];
      out[n++] = kHex[c & 15];
    }
  }
  out[n] = '\0';
  return n;
}

void AddServer(const char *serverName, const char *map, i32 port, i32 maxPlayers) {
  char name[kMaxFormValueLength + 1], level[kMaxFormValueLength + 1], comment[kMaxFormValueLength + 1];
  EncodeFormValue(serverName, name, sizeof name);
  EncodeFormValue(map, level, sizeof level);
  EncodeFormValue(kMasterServerVersion, comment, sizeof comment);
  char body[sizeof(MasterServerRequest::body) + 1];
  int n = std::snprintf(body, sizeof body,
                        "action=add&map=%s&players=1&servername=%s&port=%d&comment=%s&maxplayers=%d", level, name,
                        port, comment, maxPlayers);
  MasterServerClient &m = Master();
  std::lock_guard<std::mutex> guard(m.lock);
  if (QueueLocked(m, body, n)) m.listed = true;
}

void UpdateServer(i32 players) {
  char body[64];
  QueueReport(body, std::snprintf(body, sizeof body, "action=upd&players=%d", players));
}

void RemoveServer() {
  MasterServerClient &m = Master();
  std::lock_guard<std::mutex> guard(m.lock);
  WithdrawLocked(m);
}

void SendPlayerUpdate(const char *name, i32 kills, i32 deaths, i32 wins) {
  char player[kMaxFormValueLength + 1];
  EncodeFormValue(name, player, sizeof player);
  char body[sizeof(MasterServerRequest::body) + 1];
  int n = std::snprintf(body, sizeof body, "action=playerupd&playername=%s&kills=%d&deaths=%d&wins=%d", player,
                        kills, deaths, wins);
  QueueReport(body, n);
}

void RequestServerList() {
  MasterServerClient &m = Master();
  std::lock_guard<std::mutex> control(m.control);
  {
    std::lock_guard<std::mutex> guard(m.lock);
    ++m.listAsked;
    // A fetch queued and not yet begun answers this request too.
    bool queued = false;
    for (size_t i = 1; i < m.queue.size() && !queued; ++i) queued = m.queue[i].list;
    if (!m.host.empty() && m.worker.joinable() && !m.stopping &&
        (queued || static_cast<int>(m.queue.size()) < kMaxQueuedMasterRequests)) {
      if (!queued) {
        QueuedRequest q;
        std::memset(&q, 0, sizeof q);
        std::snprintf(q.request.body, sizeof q.request.body, "%s", "action=list");
        q.list = true;
        m.queue.push_back(q);
        m.wake.notify_all();
      }
      return;
    }
    // Nobody to ask: the answer is an empty list, now.
    m.list.clear();
    m.listAnswered = m.listAsked;
    SetState(m.host.empty() ? MasterServerState::NotSet : MasterServerState::Unreachable);
  }
}

bool IsServerListPending() {
  MasterServerClient &m = Master();
  std::lock_guard<std::mutex> guard(m.lock);
  return m.listAnswered != m.listAsked;
}

bool FetchServerList() { return FetchList(false); }

std::vector<ServerRecord> GetServerList() {
  MasterServerClient &m = Master();
  std::lock_guard<std::mutex> guard(m.lock);
  return m.list;
}

MasterServerState GetMasterServerState() { return static_cast<MasterServerState>(Master().state.load()); }

void ParseServerList(const char *text, u32 length, std::vector<ServerRecord> *list) {
  if (!text || !list) return;
  u32 pos = 0;
  while (pos < length && static_cast<int>(list->size()) < kMaxServerRecords) {
    ServerRecord record;
    std::memset(&record, 0, sizeof record);
    bool numbersFit = true;
    bool complete = true;
    for (int k = 0; k < 10 && complete; ++k) {
      u32 valueAt = 0;
      u32 at = pos;
      while (at < length && !KeyAt(text, length, at, kKeys[k], &valueAt)) {
        // A key missing from this record must not be taken from the next.
        if (k > 0 && RecordStartsAt(text, length, at)) break;
        ++at;
      }
      if (at >= length) return;  // the text ended inside this record
      if (valueAt == 0) {
        complete = false;  // the next record begins at `at`
        pos = at;
      } else if (kKeys[k].numeric) {
        bool fits = true;
        pos = valueAt + ReadNumber(text, length, valueAt, NumberField(record, k), &fits);
        numbersFit = numbersFit && fits;
      } else {
        pos = StoreText(text, length, valueAt, TextField(record, k), sizeof record.serverName);
      }
    }
    if (complete && numbersFit && IsJoinable(record)) list->push_back(record);
  }
}
