// The connection layer's POSIX links: TCP sockets, serial lines through termios, parallel ports
// and USB printers as device files (/dev/lp*, /dev/usb/lp*). There are no Windows printer queues.
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "drivers/connection/connection.h"
#include "platform/platform.h"

namespace tovira::connection {
namespace {

// Deadlines in milliseconds of platform::MonotonicMilliseconds().
using Deadline = int64_t;

std::string SystemError(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

// Waits for events on fd until the deadline; false on timeout or error.
bool WaitFor(int fd, short events, Deadline deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    int r = poll(&p, 1, RemainingMs(deadline));
    if (r > 0) return true;
    if (r == 0) return false;
    if (errno != EINTR) return false;
  }
}

// A file descriptor opened non-blocking, written with poll against a deadline: the base of every
// POSIX link.
class DescriptorLink : public Link {
 public:
  ~DescriptorLink() override { Close(); }
  void Close() override {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  bool IsOpen() const override { return fd_ >= 0; }

  bool WriteAll(const uint8_t* data, size_t size, int32_t timeoutMs, std::string& error) override {
    Deadline deadline = DeadlineIn(timeoutMs);
    size_t done = 0;
    while (done < size) {
      ssize_t n = Send(data + done, size - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
        error = SystemError("write", errno);
        return false;
      }
      if (!WaitFor(fd_, POLLOUT, deadline) || RemainingMs(deadline) == 0) {
        error = WriteTimedOut(timeoutMs, done, size);
        return false;
      }
    }
    return true;
  }

  size_t Read(uint8_t* data, size_t size, int32_t timeoutMs) override {
    Deadline deadline = DeadlineIn(timeoutMs);
    size_t done = 0;
    while (done < size) {
      ssize_t n = ::read(fd_, data + done, size - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
        continue;
      }
      if (n == 0 && ZeroReadEnds()) break;
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) break;
      if (!WaitFor(fd_, POLLIN, deadline)) break;
    }
    return done;
  }

 protected:
  virtual ssize_t Send(const uint8_t* data, size_t size) { return ::write(fd_, data, size); }
  // A socket reads 0 at its end; a serial line (VMIN 0) whenever nothing has come yet.
  virtual bool ZeroReadEnds() const { return true; }
  int fd_ = -1;
};

class NetworkLink : public DescriptorLink {
 public:
  explicit NetworkLink(const Target& target) : target_(target) {}

  bool Open(std::string& error) override {
    Close();
    std::string host;
    uint16_t port = 0;
    if (!NetworkEndpoint(target_, host, port, error)) return false;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int r = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (r != 0) {
      error = "cannot resolve \"" + host + "\": " + gai_strerror(r);
      return false;
    }
    Deadline deadline = DeadlineIn(target_.timeouts.connectMs);
    error = "no address for \"" + host + "\"";
    for (addrinfo* a = found; a != nullptr && fd_ < 0; a = a->ai_next) {
      int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
      if (fd < 0) continue;
      if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0 && errno != EINPROGRESS) {
        error = SystemError("connect", errno);
        ::close(fd);
        continue;
      }
      if (!WaitFor(fd, POLLOUT, deadline)) {
        error = "connect timed out after " + std::to_string(target_.timeouts.connectMs) + " ms";
        ::close(fd);
        continue;
      }
      int soError = 0;
      socklen_t length = sizeof soError;
      getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &length);
      if (soError != 0) {
        error = SystemError("connect", soError);
        ::close(fd);
        continue;
      }
      int on = 1, idle = 10, interval = 2, count = 3;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
      setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
      setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
      setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
      fd_ = fd;
    }
    freeaddrinfo(found);
    return fd_ >= 0;
  }

  bool PeerGone() override {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return false;
    if (p.revents & (POLLERR | POLLHUP)) return true;
    uint8_t byte = 0;
    ssize_t n = ::recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
  }

  bool CanRead() const override { return true; }
  void DiscardInput() override {
    uint8_t buffer[256];
    while (::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
    }
  }

 protected:
  ssize_t Send(const uint8_t* data, size_t size) override {
    return ::send(fd_, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
  }

 private:
  Target target_;
};

speed_t BaudConstant(int32_t baud) {
  switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    default: return B0;
  }
}

class SerialLink : public DescriptorLink {
 public:
  explicit SerialLink(const Target& target) : target_(target) {}

  bool Open(std::string& error) override {
    Close();
    const SerialLine& line = target_.line;
    if (!CheckSerialLine(line, error)) return false;
    speed_t speed = BaudConstant(line.baudRate);
    if (speed == B0) {
      error = "unsupported serial settings: baud " + std::to_string(line.baudRate) + " is not a speed termios sets";
      return false;
    }
    std::string path = DevicePath(Kind::Serial, target_.name);
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      error = SystemError(path.c_str(), errno);
      return false;
    }
    termios t{};
    if (tcgetattr(fd, &t) != 0) {
      error = SystemError("tcgetattr", errno);
      ::close(fd);
      return false;
    }
    cfmakeraw(&t);
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARENB | PARODD | CRTSCTS | CMSPAR);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag |= line.dataBits == 5 ? CS5 : line.dataBits == 6 ? CS6 : line.dataBits == 7 ? CS7 : CS8;
    if (line.stopBits == 2) t.c_cflag |= CSTOPB;
    if (line.parity == 1) t.c_cflag |= PARENB | PARODD;
    if (line.parity == 2) t.c_cflag |= PARENB;
    if (line.parity == 3) t.c_cflag |= PARENB | PARODD | CMSPAR;
    if (line.parity == 4) t.c_cflag |= PARENB | CMSPAR;
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    if (line.flowControl == 1) t.c_iflag |= IXON | IXOFF;
    // DTR/DSR has no termios flag: hardware flow control is the nearest the system offers.
    if (line.flowControl == 2 || line.flowControl == 3) t.c_cflag |= CRTSCTS;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &t) != 0) {
      error = SystemError("tcsetattr", errno);
      ::close(fd);
      return false;
    }
    fd_ = fd;
    return true;
  }

  bool CanRead() const override { return true; }
  bool ZeroReadEnds() const override { return false; }
  void DiscardInput() override {
    tcflush(fd_, TCIFLUSH);
    uint8_t buffer[256];
    while (::read(fd_, buffer, sizeof buffer) > 0) {
    }
  }

 private:
  Target target_;
};

// A parallel port or a USB printer: a device (or plain) file, written only.
class FileLink : public DescriptorLink {
 public:
  FileLink(const Target& target) : target_(target) {}

  bool Open(std::string& error) override {
    Close();
    std::string path;
    if (!FileLinkPath(target_, path, error)) return false;
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      error = SystemError(path.c_str(), errno);
      return false;
    }
    fd_ = fd;
    return true;
  }

 private:
  Target target_;
};

class NoQueueLink : public Link {
 public:
  bool Open(std::string& error) override {
    error = "Windows printer queues exist only on Windows";
    return false;
  }
  void Close() override {}
  bool IsOpen() const override { return false; }
  bool WriteAll(const uint8_t*, size_t, int32_t, std::string& error) override {
    error = "no queue";
    return false;
  }
};

}  // namespace


std::unique_ptr<Link> MakeLink(const Target& target) {
  switch (target.kind) {
    case Kind::Network: return std::make_unique<NetworkLink>(target);
    case Kind::Serial: return std::make_unique<SerialLink>(target);
    case Kind::Parallel:
    case Kind::Usb: return std::make_unique<FileLink>(target);
    case Kind::Queue: break;
  }
  return std::make_unique<NoQueueLink>();
}

// The kernel's USB printer class driver names its devices /dev/usb/lp0, lp1, ...
std::vector<std::string> SystemUsbPrinters() {
  std::vector<std::string> paths;
  if (DIR* dir = opendir("/dev/usb")) {
    while (dirent* entry = readdir(dir)) {
      if (std::strncmp(entry->d_name, "lp", 2) == 0) paths.push_back(std::string("/dev/usb/") + entry->d_name);
    }
    closedir(dir);
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

}  // namespace tovira::connection
