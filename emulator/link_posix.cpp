#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "emulator/link.h"
#include "platform/platform.h"

namespace tovira::emulator {
namespace {

std::atomic<bool> stopRequested{false};

void OnStopSignal(int) { stopRequested = true; }

speed_t SpeedOf(int32_t baud) {
  switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B9600;
  }
}

}  // namespace

bool StartNetworking(std::string&) {
  // A peer that goes away while an answer is sent must not end the emulator.
  signal(SIGPIPE, SIG_IGN);
  return true;
}

Socket Listen(const std::string& host, uint16_t port, uint16_t& boundPort, std::string& error) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
    error = "not a numeric IPv4 address: " + host;
    return kNoSocket;
  }
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::strerror(errno);
    return kNoSocket;
  }
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 8) != 0) {
    error = std::strerror(errno);
    close(fd);
    return kNoSocket;
  }
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  boundPort = ntohs(address.sin_port);
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  return fd;
}

Socket Accept(Socket listener) {
  int fd = accept4(static_cast<int>(listener), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (fd < 0) return kNoSocket;
  int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return fd;
}

int64_t Receive(Socket socket, char* buffer, size_t size) {
  ssize_t got = recv(static_cast<int>(socket), buffer, size, 0);
  if (got > 0) return got;
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return -1;
  return 0;
}

bool SendAll(Socket socket, std::string_view bytes, int32_t timeoutMs) {
  int64_t deadline = platform::MonotonicMilliseconds() + timeoutMs;
  while (!bytes.empty()) {
    ssize_t sent = send(static_cast<int>(socket), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent > 0) {
      bytes.remove_prefix(static_cast<size_t>(sent));
      continue;
    }
    if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
    int64_t left = deadline - platform::MonotonicMilliseconds();
    if (left <= 0) return false;
    pollfd entry{static_cast<int>(socket), POLLOUT, 0};
    poll(&entry, 1, static_cast<int>(left));
  }
  return true;
}

void CloseSocket(Socket socket) {
  if (socket != kNoSocket) close(static_cast<int>(socket));
}

void WaitReadable(const std::vector<Socket>& sockets, int32_t timeoutMs) {
  std::vector<pollfd> entries;
  for (Socket socket : sockets) entries.push_back({static_cast<int>(socket), POLLIN, 0});
  poll(entries.data(), entries.size(), timeoutMs);
}

bool SerialDevice::Open(const std::string& path, int32_t baud, std::string& error) {
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  termios settings{};
  if (tcgetattr(fd, &settings) == 0) {
    cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    settings.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
    cfsetispeed(&settings, SpeedOf(baud));
    cfsetospeed(&settings, SpeedOf(baud));
    tcsetattr(fd, TCSANOW, &settings);
  }
  handle_ = fd;
  return true;
}

int64_t SerialDevice::Read(char* buffer, size_t size) {
  ssize_t got = read(static_cast<int>(handle_), buffer, size);
  if (got >= 0) return got;
  // A pseudo-terminal whose other end is not open yet (or closed) reads as EIO: nothing there.
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == EIO) return 0;
  return -1;
}

bool SerialDevice::Write(std::string_view bytes, int32_t timeoutMs) {
  int64_t deadline = platform::MonotonicMilliseconds() + timeoutMs;
  while (!bytes.empty()) {
    ssize_t written = write(static_cast<int>(handle_), bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<size_t>(written));
      continue;
    }
    if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
    int64_t left = deadline - platform::MonotonicMilliseconds();
    if (left <= 0) return false;
    pollfd entry{static_cast<int>(handle_), POLLOUT, 0};
    poll(&entry, 1, static_cast<int>(std::min<int64_t>(left, 10)));
  }
  return true;
}

void SerialDevice::Close() {
  if (handle_ != kNoSocket) close(static_cast<int>(handle_));
  handle_ = kNoSocket;
}

void CatchStopRequests() {
  struct sigaction action{};
  action.sa_handler = OnStopSignal;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool StopRequested() { return stopRequested; }

}  // namespace tovira::emulator
