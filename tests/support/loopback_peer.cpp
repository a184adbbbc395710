#include "support/loopback_peer.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
using SocketLength = int;
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>
using SocketLength = socklen_t;
#endif

#include <stdexcept>

namespace tovira::test {
namespace {

#ifdef _WIN32
using Socket = SOCKET;
void CloseSocket(Socket s) { closesocket(s); }
bool StartSockets() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}
#else
using Socket = int;
void CloseSocket(Socket s) { ::close(s); }
bool StartSockets() { return true; }
#endif

// Waits up to ms for the socket to be readable.
bool Readable(Socket s, int32_t ms) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(s, &set);
  timeval wait{ms / 1000, (ms % 1000) * 1000};
  return select(static_cast<int>(s) + 1, &set, nullptr, nullptr, &wait) > 0;
}

}  // namespace

LoopbackPeer::LoopbackPeer(Mode mode, size_t closeAfter) : mode_(mode), closeAfter_(closeAfter) {
  if (!StartSockets()) throw std::runtime_error("sockets did not start");
  Socket s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  if (mode_ == Mode::Stall) {
    // A printer that never reads: its receive buffer small, so that a sender's queue fills soon.
    int small = 4096;
    setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&small), sizeof small);
  }
  if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(s, 8) != 0) {
    CloseSocket(s);
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  SocketLength length = sizeof address;
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  listener_ = static_cast<intptr_t>(s);
  thread_ = std::thread([this] { Serve(); });
}

LoopbackPeer::~LoopbackPeer() {
  stop_ = true;
  thread_.join();
  CloseSocket(static_cast<Socket>(listener_));
}

void LoopbackPeer::SetStatus(uint8_t printer, uint8_t offlineCause, uint8_t paperSensor) {
  std::lock_guard<std::mutex> lock(mutex_);
  status_[0] = printer;
  status_[1] = offlineCause;
  status_[2] = paperSensor;
}

void LoopbackPeer::SetLabelStatus(uint8_t status) {
  std::lock_guard<std::mutex> lock(mutex_);
  labelStatus_ = status;
}

// One connection at a time, as a printer serves one host at a time; each is served until its
// client closes it (or the peer stops).
void LoopbackPeer::Serve() {
  std::vector<std::thread> servers;
  while (!stop_) {
    if (!Readable(static_cast<Socket>(listener_), 50)) continue;
    Socket client = accept(static_cast<Socket>(listener_), nullptr, nullptr);
    if (client == static_cast<Socket>(-1)) continue;
    size_t index;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      index = received_.size();
      received_.emplace_back();
      ++open_;
    }
    changed_.notify_all();
    servers.emplace_back([this, client, index] { ServeConnection(static_cast<intptr_t>(client), index); });
  }
  for (std::thread& t : servers) t.join();
}

void LoopbackPeer::ServeConnection(intptr_t handle, size_t index) {
  Socket s = static_cast<Socket>(handle);
  bool closeEarly = mode_ == Mode::CloseAfter && index == 0;
  std::string pending;  // the last two bytes read: a DLE EOT or <ESC>! may go on in the next read
  while (!stop_) {
    if (mode_ == Mode::Stall) {
      // Accepted and never read: only the end of the test ends it.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    if (!Readable(s, 50)) continue;
    char buffer[4096];
    size_t wanted = sizeof buffer;
    if (closeEarly) {
      std::lock_guard<std::mutex> lock(mutex_);
      wanted = std::min(wanted, closeAfter_ - received_[index].size());
    }
    int n = recv(s, buffer, static_cast<int>(wanted), 0);
    if (n <= 0) break;
    std::string answers;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      received_[index].append(buffer, static_cast<size_t>(n));
      // Each DLE EOT n and <ESC>!? is answered once, also when it was split between two reads.
      std::string window = pending + std::string(buffer, static_cast<size_t>(n));
      for (size_t at = 0; at + 2 < window.size(); ++at) {
        if (at + 2 < pending.size()) continue;
        uint8_t which = static_cast<uint8_t>(window[at + 2]);
        if (window.compare(at, 2, "\x10\x04") == 0) {
          if (which == 1) answers += static_cast<char>(status_[0]);
          if (which == 2) answers += static_cast<char>(status_[1]);
          if (which == 4) answers += static_cast<char>(status_[2]);
        } else if (window.compare(at, 2, "\x1b!") == 0 && which == '?') {
          answers += static_cast<char>(labelStatus_);
        }
      }
      pending = window.size() > 2 ? window.substr(window.size() - 2) : window;
    }
    if (!answers.empty() && mode_ != Mode::NoAnswer) send(s, answers.data(), static_cast<int>(answers.size()), 0);
    if (closeEarly) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (received_[index].size() >= closeAfter_) break;
    }
  }
  CloseSocket(s);
  std::lock_guard<std::mutex> lock(mutex_);
  --open_;
  changed_.notify_all();
}

std::vector<std::string> LoopbackPeer::Received(size_t connections, int32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                    [&] { return open_ == 0 && received_.size() >= connections; });
  return received_;
}

std::string LoopbackPeer::AllReceived(size_t connections, int32_t timeoutMs) {
  std::string all;
  for (const std::string& part : Received(connections, timeoutMs)) all += part;
  return all;
}

int32_t LoopbackPeer::Connections(size_t atLeast, int32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return received_.size() >= atLeast; });
  return static_cast<int32_t>(received_.size());
}

}  // namespace tovira::test
