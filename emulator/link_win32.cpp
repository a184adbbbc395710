#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <algorithm>
#include <atomic>

#include "emulator/link.h"
#include "platform/platform.h"

namespace tovira::emulator {
namespace {

std::atomic<bool> stopRequested{false};

BOOL WINAPI OnConsoleControl(DWORD) {
  stopRequested = true;
  return TRUE;
}

std::string SocketError() { return "Winsock error " + std::to_string(WSAGetLastError()); }

}  // namespace

bool StartNetworking(std::string& error) {
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
    error = "WSAStartup failed";
    return false;
  }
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
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) {
    error = SocketError();
    return kNoSocket;
  }
  // Exclusive: a second emulator on the same port fails instead of sharing it.
  BOOL on = TRUE;
  setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on), sizeof on);
  if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(s, 8) != 0) {
    error = SocketError();
    closesocket(s);
    return kNoSocket;
  }
  int length = sizeof address;
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
  boundPort = ntohs(address.sin_port);
  u_long nonBlocking = 1;
  ioctlsocket(s, FIONBIO, &nonBlocking);
  return static_cast<Socket>(s);
}

Socket Accept(Socket listener) {
  SOCKET s = accept(static_cast<SOCKET>(listener), nullptr, nullptr);
  if (s == INVALID_SOCKET) return kNoSocket;
  u_long nonBlocking = 1;
  ioctlsocket(s, FIONBIO, &nonBlocking);
  BOOL on = TRUE;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
  return static_cast<Socket>(s);
}

int64_t Receive(Socket socket, char* buffer, size_t size) {
  int got = recv(static_cast<SOCKET>(socket), buffer, static_cast<int>(std::min<size_t>(size, 1 << 20)), 0);
  if (got > 0) return got;
  if (got == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) return -1;
  return 0;
}

bool SendAll(Socket socket, std::string_view bytes, int32_t timeoutMs) {
  int64_t deadline = platform::MonotonicMilliseconds() + timeoutMs;
  while (!bytes.empty()) {
    int sent = send(static_cast<SOCKET>(socket), bytes.data(),
                    static_cast<int>(std::min<size_t>(bytes.size(), 1 << 20)), 0);
    if (sent > 0) {
      bytes.remove_prefix(static_cast<size_t>(sent));
      continue;
    }
    if (WSAGetLastError() != WSAEWOULDBLOCK) return false;
    int64_t left = deadline - platform::MonotonicMilliseconds();
    if (left <= 0) return false;
    fd_set writable;
    FD_ZERO(&writable);
    FD_SET(static_cast<SOCKET>(socket), &writable);
    timeval wait{0, static_cast<long>(std::min<int64_t>(left, 100) * 1000)};
    select(0, nullptr, &writable, nullptr, &wait);
  }
  return true;
}

void CloseSocket(Socket socket) {
  if (socket != kNoSocket) closesocket(static_cast<SOCKET>(socket));
}

void WaitReadable(const std::vector<Socket>& sockets, int32_t timeoutMs) {
  if (sockets.empty()) {
    Sleep(static_cast<DWORD>(timeoutMs));
    return;
  }
  fd_set readable;
  FD_ZERO(&readable);
  for (Socket socket : sockets) FD_SET(static_cast<SOCKET>(socket), &readable);
  timeval wait{timeoutMs / 1000, static_cast<long>((timeoutMs % 1000) * 1000)};
  select(0, &readable, nullptr, nullptr, &wait);
}

bool SerialDevice::Open(const std::string& path, int32_t baud, std::string& error) {
  std::string name = path.rfind("\\\\.\\", 0) == 0 ? path : "\\\\.\\" + path;
  HANDLE handle = CreateFileW(platform::WidePath(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = path + ": cannot be opened (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  DCB settings{};
  settings.DCBlength = sizeof settings;
  if (GetCommState(handle, &settings)) {
    settings.BaudRate = static_cast<DWORD>(baud);
    settings.ByteSize = 8;
    settings.Parity = NOPARITY;
    settings.StopBits = ONESTOPBIT;
    settings.fBinary = TRUE;
    settings.fOutxCtsFlow = FALSE;
    settings.fOutxDsrFlow = FALSE;
    settings.fOutX = FALSE;
    settings.fInX = FALSE;
    settings.fRtsControl = RTS_CONTROL_ENABLE;
    settings.fDtrControl = DTR_CONTROL_ENABLE;
    SetCommState(handle, &settings);
  }
  // Reads return at once with what has arrived; writes give up after a second.
  COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = MAXDWORD;
  timeouts.WriteTotalTimeoutConstant = 1000;
  SetCommTimeouts(handle, &timeouts);
  handle_ = reinterpret_cast<intptr_t>(handle);
  return true;
}

int64_t SerialDevice::Read(char* buffer, size_t size) {
  DWORD got = 0;
  if (!ReadFile(reinterpret_cast<HANDLE>(handle_), buffer, static_cast<DWORD>(std::min<size_t>(size, 1 << 20)),
                &got, nullptr)) {
    return -1;
  }
  return got;
}

bool SerialDevice::Write(std::string_view bytes, int32_t) {
  DWORD written = 0;
  // A write that cannot go on returns after the write timeout with fewer bytes: the count says.
  return WriteFile(reinterpret_cast<HANDLE>(handle_), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                   nullptr) &&
         written == bytes.size();
}

void SerialDevice::Close() {
  if (handle_ != kNoSocket) CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = kNoSocket;
}

void CatchStopRequests() { SetConsoleCtrlHandler(OnConsoleControl, TRUE); }

bool StopRequested() { return stopRequested; }

}  // namespace tovira::emulator
