#include "drivers/connection/connection.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <utility>

#include "platform/platform.h"

namespace tovira::connection {

Connection::Connection(Target target) : target_(std::move(target)), link_(MakeLink(target_)) {}

std::unique_ptr<Connection> Connection::Open(const Target& target, std::string& error) {
  auto connection = std::make_unique<Connection>(target);
  if (!connection->link_->Open(error)) return nullptr;
  return connection;
}

Connection::Readiness Connection::Prepare(bool reopenIfBroken) {
  bool reopened = false;
  int64_t now = platform::MonotonicMilliseconds();
  bool quiet = now - lastActivity_ >= kQuietMs;
  if (quiet) lastActivity_ = now;
  if (link_->IsOpen() && quiet && link_->PeerGone()) {
    link_->Close();
    if (!reopenIfBroken) {
      error_ = "the printer closed the connection";
      return Readiness::Failed;
    }
  }
  if (!link_->IsOpen()) {
    if (!link_->Open(error_)) return Readiness::Failed;
    reopened = true;
  }
  return reopened ? Readiness::Reopened : Readiness::Ready;
}

bool Connection::Write(const void* data, size_t size) {
  if (!link_->IsOpen()) {
    error_ = "the connection is closed";
    return false;
  }
  if (size == 0) return true;
  if (target_.kind == Kind::Queue && !link_->InDocument() && !link_->BeginDocument(error_)) return false;
  ++writes_;
  int32_t timeout = target_.timeouts.writeMs;
  if (target_.kind == Kind::Serial) timeout = SerialWriteTimeout(target_.line, size, timeout);
  if (link_->WriteAll(static_cast<const uint8_t*>(data), size, timeout, error_)) {
    lastActivity_ = platform::MonotonicMilliseconds();
    return true;
  }
  link_->Close();
  return false;
}

int32_t Connection::Query(std::string_view request, uint8_t* reply, size_t replySize) {
  if (!link_->CanRead() || !link_->IsOpen()) return 0;
  link_->DiscardInput();
  if (!Write(request)) return -1;
  return static_cast<int32_t>(link_->Read(reply, replySize, target_.timeouts.statusMs));
}

bool Connection::BeginDocument() {
  if (target_.kind != Kind::Queue) return true;
  if (!link_->IsOpen() && !link_->Open(error_)) return false;
  if (link_->InDocument() && !link_->EndDocument(error_)) return false;
  return link_->BeginDocument(error_);
}

bool Connection::EndDocument() {
  if (target_.kind != Kind::Queue || !link_->InDocument()) return true;
  return link_->EndDocument(error_);
}

bool ParseNetworkAddress(std::string_view text, std::string& host, uint16_t& port) {
  std::string_view portText;
  if (!text.empty() && text.front() == '[') {
    size_t close = text.find(']');
    if (close == std::string_view::npos) return false;
    host.assign(text.substr(1, close - 1));
    std::string_view rest = text.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return false;
      portText = rest.substr(1);
      if (portText.empty()) return false;
    }
  } else {
    size_t colon = text.rfind(':');
    if (colon != std::string_view::npos && text.find(':') != colon) colon = std::string_view::npos;
    host.assign(text.substr(0, colon));
    if (colon != std::string_view::npos) {
      portText = text.substr(colon + 1);
      if (portText.empty()) return false;
    }
  }
  if (host.empty()) return false;
  port = 9100;
  if (portText.empty()) return true;
  uint32_t value = 0;
  for (char c : portText) {
    if (c < '0' || c > '9' || value > 65535) return false;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  if (value < 1 || value > 65535) return false;
  port = static_cast<uint16_t>(value);
  return true;
}

namespace {

// n of "COMn" / "LPTn" (any case), or 0.
int32_t PortNumber(const std::string& name, std::string_view prefix) {
  if (name.size() <= prefix.size() || name.size() > prefix.size() + 3) return 0;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(name[i])) != prefix[i]) return 0;
  }
  int32_t n = 0;
  for (size_t i = prefix.size(); i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    n = n * 10 + (name[i] - '0');
  }
  return n;
}

std::vector<std::string> SystemUsbPrintersThunk() { return SystemUsbPrinters(); }

std::atomic<UsbEnumerator> usbEnumerator{&SystemUsbPrintersThunk};

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::string DevicePath(Kind kind, const std::string& name) {
  const char* prefix = kind == Kind::Serial ? "COM" : kind == Kind::Parallel ? "LPT" : nullptr;
  int32_t n = prefix != nullptr ? PortNumber(name, prefix) : 0;
  if (n <= 0) return name;
#ifdef _WIN32
  return "\\\\.\\" + std::string(prefix) + std::to_string(n);
#else
  return (kind == Kind::Serial ? "/dev/ttyS" : "/dev/lp") + std::to_string(n - 1);
#endif
}

UsbEnumerator SetUsbEnumerator(UsbEnumerator enumerator) {
  return usbEnumerator.exchange(enumerator != nullptr ? enumerator : &SystemUsbPrintersThunk);
}

std::vector<std::string> EnumerateUsbPrinters() { return usbEnumerator.load()(); }

std::string ChooseUsbDevice(const std::vector<std::string>& paths, std::string_view name) {
  if (paths.empty()) return {};
  if (!name.empty()) {
    std::string wanted = Lower(name);
    for (const std::string& path : paths) {
      if (Lower(path).find(wanted) != std::string::npos) return path;
    }
    size_t digits = name.size();
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
    if (digits < name.size() && name.size() - digits <= 4) {
      size_t n = 0;
      for (size_t i = digits; i < name.size(); ++i) n = n * 10 + static_cast<size_t>(name[i] - '0');
      if (n >= 1 && n <= paths.size()) return paths[n - 1];
      return {};
    }
  }
  return paths.front();
}

std::string QueueProblemText(uint32_t status, uint32_t attributes) {
  // The PRINTER_STATUS_* and PRINTER_ATTRIBUTE_WORK_OFFLINE values of winspool.h.
  struct Flag {
    uint32_t bit;
    const char* text;
  };
  static constexpr Flag kProblems[] = {
      {0x00000001, "paused"},        {0x00000002, "in error"},        {0x00000080, "offline"},
      {0x00000010, "out of paper"},  {0x00000008, "jammed"},          {0x00400000, "open (door)"},
      {0x00001000, "not available"}, {0x00100000, "waiting for the user"}, {0x00000004, "being deleted"},
  };
  std::string problem;
  auto add = [&problem](const char* text) { problem += (problem.empty() ? "" : ", ") + std::string(text); };
  for (const Flag& flag : kProblems) {
    if (status & flag.bit) add(flag.text);
  }
  if (attributes & 0x00000400) add("set to work offline");
  return problem;
}

int64_t DeadlineIn(int32_t timeoutMs) { return platform::MonotonicMilliseconds() + timeoutMs; }

int32_t RemainingMs(int64_t deadline) {
  return static_cast<int32_t>(std::clamp<int64_t>(deadline - platform::MonotonicMilliseconds(), 0, INT32_MAX));
}

std::string WriteTimedOut(int32_t timeoutMs, size_t done, size_t size) {
  return "write timed out after " + std::to_string(timeoutMs) + " ms with " + std::to_string(done) + " of " +
         std::to_string(size) + " bytes written";
}

bool CheckSerialLine(const SerialLine& line, std::string& error) {
  if (line.baudRate >= 300 && line.baudRate <= 921600 && line.dataBits >= 5 && line.dataBits <= 8 &&
      (line.stopBits == 1 || line.stopBits == 2) && line.parity >= 0 && line.parity <= 4 && line.flowControl >= 0 &&
      line.flowControl <= 3) {
    return true;
  }
  error = "unsupported serial settings: baud " + std::to_string(line.baudRate) + ", data bits " +
          std::to_string(line.dataBits) + ", stop bits " + std::to_string(line.stopBits) + ", parity " +
          std::to_string(line.parity) + ", flow control " + std::to_string(line.flowControl);
  return false;
}

bool NetworkEndpoint(const Target& target, std::string& host, uint16_t& port, std::string& error) {
  if (ParseNetworkAddress(target.name, host, port)) return true;
  error = "not a network address host[:port]: \"" + target.name + "\"";
  return false;
}

bool FileLinkPath(const Target& target, std::string& path, std::string& error) {
  if (target.kind != Kind::Usb) {
    path = DevicePath(Kind::Parallel, target.name);
    return true;
  }
  path = ChooseUsbDevice(EnumerateUsbPrinters(), target.name);
  if (!path.empty()) return true;
  error = "no USB printer found for \"" + target.name + "\"";
  return false;
}

int32_t SerialWriteTimeout(const SerialLine& line, size_t size, int32_t writeMs) {
  int32_t baud = std::max(line.baudRate, 300);
  // Start, data, parity and stop bits of each character.
  int64_t bitsPerByte = 1 + std::clamp(line.dataBits, 5, 8) + (line.parity != 0 ? 1 : 0) +
                        (line.stopBits == 2 ? 2 : 1);
  int64_t lineMs = (static_cast<int64_t>(size) * bitsPerByte * 1000 + baud - 1) / baud;
  return static_cast<int32_t>(std::min<int64_t>(int64_t{writeMs} + lineMs, INT32_MAX));
}

}  // namespace tovira::connection
