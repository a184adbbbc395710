// The emulator's links to its hosts: loopback TCP listeners and their connections, and serial
// devices. One small implementation per platform (BSD sockets and termios; Winsock and the Win32
// communications functions), the only code of the emulator that differs between the builds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tovira::emulator {

using Socket = intptr_t;
inline constexpr Socket kNoSocket = -1;

// Starts the sockets library (Winsock); false with error when it cannot be.
bool StartNetworking(std::string& error);

// A TCP socket listening on host (a numeric IPv4 address) and port (0: one the system chooses).
// kNoSocket with error when it cannot listen; boundPort is the port it listens on.
Socket Listen(const std::string& host, uint16_t port, uint16_t& boundPort, std::string& error);

// A connection waiting on listener, or kNoSocket when none is.
Socket Accept(Socket listener);

// Reads what has arrived, up to size bytes, without waiting: the bytes read, 0 when the peer
// closed the connection (or it broke), -1 when nothing is there yet.
int64_t Receive(Socket socket, char* buffer, size_t size);

// Sends all bytes, waiting at most timeoutMs; false when they did not all go.
bool SendAll(Socket socket, std::string_view bytes, int32_t timeoutMs);

void CloseSocket(Socket socket);

// Waits until one of sockets has something to read (or a connection to accept), at most
// timeoutMs milliseconds.
void WaitReadable(const std::vector<Socket>& sockets, int32_t timeoutMs);

// A serial device (a COM port on Windows, a tty or pseudo-terminal elsewhere) in raw mode, 8N1, no
// flow control, at the baud rate given. It is polled (Read never waits), the same on both builds.
class SerialDevice {
 public:
  SerialDevice() = default;
  SerialDevice(const SerialDevice&) = delete;
  SerialDevice& operator=(const SerialDevice&) = delete;
  ~SerialDevice() { Close(); }

  bool Open(const std::string& path, int32_t baud, std::string& error);
  bool IsOpen() const { return handle_ != kNoSocket; }
  // Reads what has arrived without waiting: bytes read, 0 when none, -1 when the device failed.
  int64_t Read(char* buffer, size_t size);
  bool Write(std::string_view bytes, int32_t timeoutMs);
  void Close();

 private:
  intptr_t handle_ = kNoSocket;
};

// True once the process was asked to stop (SIGINT, SIGTERM; on Windows Ctrl+C or Ctrl+Break).
void CatchStopRequests();
bool StopRequested();

}  // namespace tovira::emulator
