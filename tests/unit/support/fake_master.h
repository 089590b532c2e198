// A master server of a test's own on 127.0.0.1: it serves one connection
// at a time, records each request (its whole text and its body) and answers
// with the next planned answer, an empty list once the plan is used up.
// Its port is found free at run time; every wait is bounded.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/net.h"

namespace fixture {

// The longest any wait of the fake takes.
constexpr u32 kFakeMasterWaitMs = 5000;

struct Answer {
  // Held: the reply waits until the test releases it.
  enum Kind { Reply, Close, Silent, Held } kind = Reply;
  std::string text;
};

inline Answer HttpReply(const std::string &body) {
  return Answer{Answer::Reply, "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + body};
}

struct Request {
  std::string raw;
  std::string body;
};

class FakeMaster {
 public:
  bool Start() {
    listen_ = NetOpenTcp();
    if (listen_ == kNoSocket || !NetSetReuseAddress(listen_) || !NetBind(listen_, NetAddress{kNetLoopback, 0}) ||
        !NetListen(listen_, 8)) {
      return false;
    }
    NetAddress at;
    if (!NetLocalAddress(listen_, &at)) return false;
    port_ = at.port;
    thread_ = std::thread([this] { Serve(); });
    return true;
  }
  ~FakeMaster() {
    {
      std::lock_guard<std::mutex> guard(lock_);
      stop_ = true;
      if (connection_ != kNoSocket) NetShutdown(connection_);
    }
    NetShutdown(listen_);
    if (thread_.joinable()) thread_.join();
    NetClose(listen_);
  }
  i32 Port() const { return port_; }
  void Plan(std::vector<Answer> answers) {
    std::lock_guard<std::mutex> guard(lock_);
    plan_.insert(plan_.end(), answers.begin(), answers.end());
  }
  // The requests seen so far, once there are at least `count` (or the time is up).
  std::vector<Request> WaitFor(size_t count) {
    std::unique_lock<std::mutex> guard(lock_);
    seen_.wait_for(guard, std::chrono::milliseconds(kFakeMasterWaitMs), [&] { return requests_.size() >= count; });
    return requests_;
  }
  // Lets a held reply go.
  void Release() {
    std::lock_guard<std::mutex> guard(lock_);
    released_ = true;
    seen_.notify_all();
  }
  std::vector<std::string> Bodies(size_t count) {
    std::vector<std::string> out;
    for (const Request &r : WaitFor(count)) out.push_back(r.body);
    return out;
  }

 private:
  void Serve() {
    for (;;) {
      NetSocket c = NetAccept(listen_, nullptr);
      {
        std::lock_guard<std::mutex> guard(lock_);
        if (stop_) {
          NetClose(c);
          return;
        }
        if (c == kNoSocket) continue;
        connection_ = c;
      }
      NetSetReceiveTimeout(c, 500);
      Request request = ReadRequest(c);
      Answer answer;
      {
        std::lock_guard<std::mutex> guard(lock_);
        if (!plan_.empty()) {
          answer = plan_.front();
          plan_.pop_front();
        } else {
          answer = HttpReply("");
        }
        requests_.push_back(request);
      }
      seen_.notify_all();
      if (answer.kind == Answer::Held) {
        std::unique_lock<std::mutex> guard(lock_);
        seen_.wait_for(guard, std::chrono::milliseconds(kFakeMasterWaitMs), [this] { return released_ || stop_; });
        released_ = false;
      }
      if (answer.kind == Answer::Reply || answer.kind == Answer::Held) {
        NetSendAll(c, answer.text.data(), static_cast<u32>(answer.text.size()), kFakeMasterWaitMs);
      } else if (answer.kind == Answer::Silent) {
        // Holds the connection until the client gives up or the test ends.
        char byte;
        while (!Stopping() && NetRecv(c, &byte, 1) < 0) {
        }
      }
      {
        std::lock_guard<std::mutex> guard(lock_);
        connection_ = kNoSocket;
      }
      NetClose(c);
    }
  }
  bool Stopping() {
    std::lock_guard<std::mutex> guard(lock_);
    return stop_;
  }
  static Request ReadRequest(NetSocket c) {
    std::string raw;
    size_t want = std::string::npos;
    char piece[512];
    while (raw.size() < 65536 && (want == std::string::npos || raw.size() < want)) {
      i32 n = NetRecv(c, piece, sizeof piece);
      if (n <= 0) break;
      raw.append(piece, static_cast<size_t>(n));
      size_t blank = raw.find("\r\n\r\n");
      size_t length = raw.find("Content-length: ");
      if (blank != std::string::npos && length != std::string::npos && length < blank) {
        want = blank + 4 + std::strtoul(raw.c_str() + length + 16, nullptr, 10);
      }
    }
    size_t blank = raw.find("\r\n\r\n");
    return Request{raw, blank == std::string::npos ? "" : raw.substr(blank + 4)};
  }

  NetSocket listen_ = kNoSocket;
  i32 port_ = 0;
  std::thread thread_;
  std::mutex lock_;
  std::condition_variable seen_;
  bool stop_ = false;
  bool released_ = false;
  NetSocket connection_ = kNoSocket;
  std::deque<Answer> plan_;
  std::vector<Request> requests_;
};

}  // namespace fixture
