// The connection layer's Windows links: Winsock TCP, serial ports (DCB and COMMTIMEOUTS),
// parallel ports and USB printers as files written with overlapped I/O against a deadline, USB
// printer-class devices found through SetupDi, and printer queues spooled raw through winspool.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <mstcpip.h>
#include <windows.h>
#include <setupapi.h>
#include <winspool.h>

#include <algorithm>
#include <mutex>

#include "drivers/connection/connection.h"
#include "platform/platform.h"

namespace tovira::connection {
namespace {

// Deadlines in milliseconds of platform::MonotonicMilliseconds().
using Deadline = int64_t;

std::string SystemError(const char* what, DWORD code) { return std::string(what) + ": error " + std::to_string(code); }

// The text a host gives (GBK) as the wide text the system takes.
std::wstring Wide(const std::string& gbk) { return platform::WideFrom(platform::kGbkCodePage, gbk); }

bool StartWinsock() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

timeval Timeval(int32_t ms) { return timeval{ms / 1000, (ms % 1000) * 1000}; }

class NetworkLink : public Link {
 public:
  explicit NetworkLink(const Target& target) : target_(target) {}
  ~NetworkLink() override { Close(); }

  bool Open(std::string& error) override {
    Close();
    if (!StartWinsock()) {
      error = "Winsock did not start";
      return false;
    }
    std::string host;
    uint16_t port = 0;
    if (!NetworkEndpoint(target_, host, port, error)) return false;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    if (int r = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found); r != 0) {
      error = SystemError(("cannot resolve \"" + host + "\"").c_str(), static_cast<DWORD>(r));
      return false;
    }
    Deadline deadline = DeadlineIn(target_.timeouts.connectMs);
    error = "no address for \"" + host + "\"";
    for (addrinfo* a = found; a != nullptr && socket_ == INVALID_SOCKET; a = a->ai_next) {
      SOCKET s = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
      if (s == INVALID_SOCKET) continue;
      u_long nonBlocking = 1;
      ioctlsocket(s, FIONBIO, &nonBlocking);
      if (::connect(s, a->ai_addr, static_cast<int>(a->ai_addrlen)) != 0 &&
          WSAGetLastError() != WSAEWOULDBLOCK) {
        error = SystemError("connect", static_cast<DWORD>(WSAGetLastError()));
        closesocket(s);
        continue;
      }
      fd_set writable, failed;
      FD_ZERO(&writable);
      FD_ZERO(&failed);
      FD_SET(s, &writable);
      FD_SET(s, &failed);
      timeval wait = Timeval(RemainingMs(deadline));
      int r = select(0, nullptr, &writable, &failed, &wait);
      int soError = 0;
      int length = sizeof soError;
      getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soError), &length);
      if (r <= 0 || FD_ISSET(s, &failed) || soError != 0) {
        error = r == 0 ? "connect timed out after " + std::to_string(target_.timeouts.connectMs) + " ms"
                       : SystemError("connect", static_cast<DWORD>(soError != 0 ? soError : WSAGetLastError()));
        closesocket(s);
        continue;
      }
      BOOL on = TRUE;
      setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
      setsockopt(s, SOL_SOCKET, SO_KEEPALIVE, reinterpret_cast<const char*>(&on), sizeof on);
      tcp_keepalive keepAlive{1, 10000, 2000};
      DWORD returned = 0;
      WSAIoctl(s, SIO_KEEPALIVE_VALS, &keepAlive, sizeof keepAlive, nullptr, 0, &returned, nullptr, nullptr);
      socket_ = s;
    }
    freeaddrinfo(found);
    return socket_ != INVALID_SOCKET;
  }

  void Close() override {
    if (socket_ != INVALID_SOCKET) closesocket(socket_);
    socket_ = INVALID_SOCKET;
  }
  bool IsOpen() const override { return socket_ != INVALID_SOCKET; }

  bool PeerGone() override {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket_, &readable);
    timeval now{0, 0};
    if (select(0, &readable, nullptr, nullptr, &now) <= 0) return false;
    char byte = 0;
    int n = recv(socket_, &byte, 1, MSG_PEEK);
    return n == 0 || (n < 0 && WSAGetLastError() != WSAEWOULDBLOCK);
  }

  bool WriteAll(const uint8_t* data, size_t size, int32_t timeoutMs, std::string& error) override {
    Deadline deadline = DeadlineIn(timeoutMs);
    size_t done = 0;
    while (done < size) {
      int chunk = static_cast<int>(std::min<size_t>(size - done, 1 << 20));
      int n = send(socket_, reinterpret_cast<const char*>(data + done), chunk, 0);
      if (n > 0) {
        done += static_cast<size_t>(n);
        continue;
      }
      if (WSAGetLastError() != WSAEWOULDBLOCK) {
        error = SystemError("send", static_cast<DWORD>(WSAGetLastError()));
        return false;
      }
      fd_set writable;
      FD_ZERO(&writable);
      FD_SET(socket_, &writable);
      timeval wait = Timeval(RemainingMs(deadline));
      if (RemainingMs(deadline) == 0 || select(0, nullptr, &writable, nullptr, &wait) <= 0) {
        error = WriteTimedOut(timeoutMs, done, size);
        return false;
      }
    }
    return true;
  }

  bool CanRead() const override { return true; }
  void DiscardInput() override {
    char buffer[256];
    while (recv(socket_, buffer, sizeof buffer, 0) > 0) {
    }
  }
  size_t Read(uint8_t* data, size_t size, int32_t timeoutMs) override {
    Deadline deadline = DeadlineIn(timeoutMs);
    size_t done = 0;
    while (done < size) {
      int n = recv(socket_, reinterpret_cast<char*>(data + done), static_cast<int>(size - done), 0);
      if (n > 0) {
        done += static_cast<size_t>(n);
        continue;
      }
      if (n == 0 || WSAGetLastError() != WSAEWOULDBLOCK) break;
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(socket_, &readable);
      timeval wait = Timeval(RemainingMs(deadline));
      if (RemainingMs(deadline) == 0 || select(0, &readable, nullptr, nullptr, &wait) <= 0) break;
    }
    return done;
  }

 private:
  Target target_;
  SOCKET socket_ = INVALID_SOCKET;
};

// A handle to a device or file; closed with the link.
class HandleLink : public Link {
 public:
  ~HandleLink() override { Close(); }
  void Close() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }
  bool IsOpen() const override { return handle_ != INVALID_HANDLE_VALUE; }

 protected:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

class SerialLink : public HandleLink {
 public:
  explicit SerialLink(const Target& target) : target_(target) {}

  bool Open(std::string& error) override {
    Close();
    const SerialLine& line = target_.line;
    if (!CheckSerialLine(line, error)) return false;
    std::string path = DevicePath(Kind::Serial, target_.name);
    HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      error = SystemError(path.c_str(), GetLastError());
      return false;
    }
    SetupComm(h, 4096, 4096);
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    GetCommState(h, &dcb);
    dcb.BaudRate = static_cast<DWORD>(line.baudRate);
    dcb.ByteSize = static_cast<BYTE>(line.dataBits);
    dcb.StopBits = line.stopBits == 2 ? TWOSTOPBITS : ONESTOPBIT;
    dcb.Parity = static_cast<BYTE>(line.parity);  // NOPARITY, ODDPARITY, EVENPARITY, MARKPARITY, SPACEPARITY
    dcb.fBinary = TRUE;
    dcb.fParity = line.parity != 0;
    dcb.fOutxCtsFlow = line.flowControl == 2;
    dcb.fRtsControl = line.flowControl == 2 ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_ENABLE;
    dcb.fOutxDsrFlow = line.flowControl == 3;
    dcb.fDtrControl = line.flowControl == 3 ? DTR_CONTROL_HANDSHAKE : DTR_CONTROL_ENABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fOutX = line.flowControl == 1;
    dcb.fInX = line.flowControl == 1;
    dcb.XonChar = 0x11;
    dcb.XoffChar = 0x13;
    dcb.XonLim = 1024;
    dcb.XoffLim = 1024;
    dcb.fNull = FALSE;
    dcb.fAbortOnError = FALSE;
    if (!SetCommState(h, &dcb)) {
      error = SystemError("SetCommState", GetLastError());
      CloseHandle(h);
      return false;
    }
    handle_ = h;
    return true;
  }

  // A serial write that cannot go on (XOFF, a full buffer) returns TRUE with fewer bytes written
  // once the timeout passes: the count decides.
  bool WriteAll(const uint8_t* data, size_t size, int32_t timeoutMs, std::string& error) override {
    COMMTIMEOUTS t{};
    t.ReadIntervalTimeout = MAXDWORD;
    t.WriteTotalTimeoutConstant = static_cast<DWORD>(timeoutMs);
    SetCommTimeouts(handle_, &t);
    DWORD written = 0;
    BOOL ok = WriteFile(handle_, data, static_cast<DWORD>(size), &written, nullptr);
    if (ok && written == size) return true;
    error = ok ? WriteTimedOut(timeoutMs, written, size) : SystemError("WriteFile", GetLastError());
    return false;
  }

  bool CanRead() const override { return true; }
  void DiscardInput() override { PurgeComm(handle_, PURGE_RXCLEAR); }
  size_t Read(uint8_t* data, size_t size, int32_t timeoutMs) override {
    COMMTIMEOUTS t{};
    t.ReadTotalTimeoutConstant = static_cast<DWORD>(timeoutMs);
    SetCommTimeouts(handle_, &t);
    DWORD read = 0;
    if (!ReadFile(handle_, data, static_cast<DWORD>(size), &read, nullptr)) return 0;
    return read;
  }

 private:
  Target target_;
};

// A parallel port or a USB printer (or a plain file): written with overlapped I/O, so a printer
// that takes nothing fails the write at its timeout instead of holding the call.
class FileLink : public HandleLink {
 public:
  explicit FileLink(const Target& target) : target_(target) {}

  bool Open(std::string& error) override {
    Close();
    std::string path;
    if (!FileLinkPath(target_, path, error)) return false;
    HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      error = SystemError(path.c_str(), GetLastError());
      return false;
    }
    // A plain file is written on at its end; a device ignores the offset.
    LARGE_INTEGER size{};
    offset_ = GetFileSizeEx(h, &size) ? static_cast<uint64_t>(size.QuadPart) : 0;
    handle_ = h;
    return true;
  }

  bool WriteAll(const uint8_t* data, size_t size, int32_t timeoutMs, std::string& error) override {
    Deadline deadline = DeadlineIn(timeoutMs);
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (event == nullptr) {
      error = SystemError("CreateEvent", GetLastError());
      return false;
    }
    size_t done = 0;
    bool ok = true;
    while (ok && done < size) {
      OVERLAPPED o{};
      o.hEvent = event;
      o.Offset = static_cast<DWORD>(offset_);
      o.OffsetHigh = static_cast<DWORD>(offset_ >> 32);
      DWORD chunk = static_cast<DWORD>(std::min<size_t>(size - done, 1 << 20));
      DWORD written = 0;
      if (!WriteFile(handle_, data + done, chunk, nullptr, &o) && GetLastError() != ERROR_IO_PENDING) {
        error = SystemError("WriteFile", GetLastError());
        ok = false;
        break;
      }
      if (WaitForSingleObject(event, static_cast<DWORD>(RemainingMs(deadline))) != WAIT_OBJECT_0) {
        CancelIo(handle_);
        GetOverlappedResult(handle_, &o, &written, TRUE);
        error = WriteTimedOut(timeoutMs, done + written, size);
        ok = false;
        break;
      }
      if (!GetOverlappedResult(handle_, &o, &written, FALSE) || written == 0) {
        error = SystemError("WriteFile", GetLastError());
        ok = false;
        break;
      }
      done += written;
      offset_ += written;
    }
    CloseHandle(event);
    return ok;
  }

 private:
  Target target_;
  uint64_t offset_ = 0;
};

// What the spooler says of a queue's printer, or empty when nothing is wrong.
std::string QueueProblem(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (needed == 0) return {};
  std::string buffer(needed, '\0');
  if (!GetPrinterW(printer, 2, reinterpret_cast<BYTE*>(buffer.data()), needed, &needed)) return {};
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  return QueueProblemText(info->Status, info->Attributes);
}

// A Windows printer queue, spooled raw: OpenPrinterW, StartDocPrinterW (data type RAW),
// StartPagePrinter, WritePrinter ..., EndPagePrinter, EndDocPrinter.
class QueueLink : public Link {
 public:
  explicit QueueLink(const Target& target) : target_(target) {}
  ~QueueLink() override { Close(); }

  bool Open(std::string& error) override {
    Close();
    std::wstring name = Wide(target_.name);
    HANDLE printer = nullptr;
    if (name.empty() || !OpenPrinterW(name.data(), &printer, nullptr)) {
      error = SystemError(("printer \"" + target_.name + "\"").c_str(), GetLastError());
      return false;
    }
    printer_ = printer;
    // Opening a queue succeeds with its printer unplugged: the spooler's state tells.
    if (std::string problem = QueueProblem(printer_); !problem.empty()) {
      error = "printer \"" + target_.name + "\" is " + problem;
      Close();
      return false;
    }
    return true;
  }

  void Close() override {
    if (printer_ == nullptr) return;
    std::string ignored;
    EndDocument(ignored);
    ClosePrinter(printer_);
    printer_ = nullptr;
  }
  bool IsOpen() const override { return printer_ != nullptr; }

  bool BeginDocument(std::string& error) override {
    if (std::string problem = QueueProblem(printer_); !problem.empty()) {
      error = "printer \"" + target_.name + "\" is " + problem;
      return false;
    }
    DOC_INFO_1W doc{};
    wchar_t docName[] = L"tovira receipt";
    wchar_t dataType[] = L"RAW";
    doc.pDocName = docName;
    doc.pDatatype = dataType;
    if (StartDocPrinterW(printer_, 1, reinterpret_cast<BYTE*>(&doc)) == 0) {
      error = SystemError("StartDocPrinter", GetLastError());
      return false;
    }
    if (!StartPagePrinter(printer_)) {
      error = SystemError("StartPagePrinter", GetLastError());
      EndDocPrinter(printer_);
      return false;
    }
    inDocument_ = true;
    return true;
  }

  bool EndDocument(std::string& error) override {
    if (!inDocument_) return true;
    inDocument_ = false;
    bool ok = EndPagePrinter(printer_) != 0;
    ok = EndDocPrinter(printer_) != 0 && ok;
    if (!ok) error = SystemError("EndDocPrinter", GetLastError());
    return ok;
  }
  bool InDocument() const override { return inDocument_; }

  bool WriteAll(const uint8_t* data, size_t size, int32_t, std::string& error) override {
    size_t done = 0;
    while (done < size) {
      DWORD written = 0;
      DWORD chunk = static_cast<DWORD>(std::min<size_t>(size - done, 1 << 20));
      if (!WritePrinter(printer_, const_cast<uint8_t*>(data + done), chunk, &written) || written == 0) {
        error = SystemError("WritePrinter", GetLastError());
        return false;
      }
      done += written;
    }
    return true;
  }

  std::string PrinterProblem() override { return printer_ != nullptr ? QueueProblem(printer_) : std::string(); }

 private:
  Target target_;
  HANDLE printer_ = nullptr;
  bool inDocument_ = false;
};

}  // namespace


std::unique_ptr<Link> MakeLink(const Target& target) {
  switch (target.kind) {
    case Kind::Network: return std::make_unique<NetworkLink>(target);
    case Kind::Serial: return std::make_unique<SerialLink>(target);
    case Kind::Queue: return std::make_unique<QueueLink>(target);
    case Kind::Parallel:
    case Kind::Usb: break;
  }
  return std::make_unique<FileLink>(target);
}

// The USB printer class's device interfaces, GUID_DEVINTERFACE_USBPRINT.
std::vector<std::string> SystemUsbPrinters() {
  static const GUID kUsbPrint = {0x28d78fad, 0x5a12, 0x11d1, {0xae, 0x5b, 0x00, 0x00, 0xf8, 0x03, 0xa8, 0xc2}};
  std::vector<std::string> paths;
  HDEVINFO set = SetupDiGetClassDevsW(&kUsbPrint, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (set == INVALID_HANDLE_VALUE) return paths;
  SP_DEVICE_INTERFACE_DATA item{};
  item.cbSize = sizeof item;
  for (DWORD i = 0; SetupDiEnumDeviceInterfaces(set, nullptr, &kUsbPrint, i, &item); ++i) {
    DWORD needed = 0;
    SetupDiGetDeviceInterfaceDetailW(set, &item, nullptr, 0, &needed, nullptr);
    if (needed < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) continue;
    std::string buffer(needed, '\0');
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    if (SetupDiGetDeviceInterfaceDetailW(set, &item, detail, needed, nullptr, nullptr)) {
      paths.push_back(platform::NarrowTo(platform::kGbkCodePage, detail->DevicePath));
    }
  }
  SetupDiDestroyDeviceInfoList(set);
  return paths;
}

}  // namespace tovira::connection
