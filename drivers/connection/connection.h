// The connection layer of the open printer drivers: one way to reach a printer, whatever the link,
// shared by the ESC/POS receipt driver and the TSPL label driver. Modelled on escpos-php's
// connectors (NetworkPrintConnector, FilePrintConnector, WindowsPrintConnector): the printer
// language knows nothing of the link, the link nothing of the language.
//
// The interface, all of it:
//   Connection::Open(target, error)  opens a link of a kind to a target, with its timeouts
//   Prepare(reopenIfBroken)          before a call writes: opens a link that a failure closed, and
//                                    re-opens once a link whose peer went away
//   Write(bytes)                     delivers every byte within the write timeout, or fails
//   Query(request, reply)            a status read: empties the receive buffer, writes the request,
//                                    collects the reply within the status timeout
//   BeginDocument / EndDocument      the spool document of a Windows printer queue (no-ops elsewhere)
//   PrinterProblem()                 what the spooler says is wrong with a queue's printer
//   Close()
// Every failure leaves its reason in LastError(). Nothing throws; nothing waits longer than its
// timeout. The platform parts (sockets, serial lines, files, the spooler, USB enumeration) live in
// connection_posix.cpp and connection_win32.cpp.
//
// Targets, by kind:
//   Network   "host[:port]", port 9100 by default; "[v6 address]:port" for IPv6. TCP_NODELAY and
//             keep-alive on.
//   Serial    "COMn" (on POSIX /dev/ttyS<n-1>), or a device path; the line's settings in SerialLine.
//   Parallel  "LPTn" (on POSIX /dev/lp<n-1>), or a device or file path; written, never read.
//   Usb       a USB printer-class device (interface class 28D78FAD-5A12-11D1-AE5B-0000F803A8C2),
//             chosen among the enumerated ones by ChooseUsbDevice; the enumeration is a seam
//             (SetUsbEnumerator) that tests replace.
//   Queue     a Windows printer by name, spooled raw (data type RAW); only on Windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tovira::connection {

enum class Kind { Network, Serial, Parallel, Usb, Queue };

// A serial line's settings, as the receipt library's POS_Open takes them.
struct SerialLine {
  int32_t baudRate = 9600;  // 1200 .. 921600 bits a second
  int32_t dataBits = 8;     // 5 .. 8
  int32_t stopBits = 1;     // 1 or 2
  int32_t parity = 0;       // 0 none, 1 odd, 2 even, 3 mark, 4 space
  int32_t flowControl = 0;  // 0 none, 1 XON/XOFF, 2 RTS/CTS, 3 DTR/DSR
};

// Milliseconds. A serial write gets, beyond writeMs, the time its bytes need at the line's speed.
struct Timeouts {
  int32_t connectMs = 3000;
  int32_t writeMs = 5000;
  int32_t statusMs = 1000;
};

struct Target {
  Kind kind = Kind::Network;
  std::string name;  // GBK bytes, as the host gave them
  SerialLine line;
  Timeouts timeouts;
};

// The platform's half of a connection: one open link. Implemented per kind in the platform files.
class Link {
 public:
  virtual ~Link() = default;
  // Opens the link; false with the reason in error.
  virtual bool Open(std::string& error) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // Whether the peer has closed or reset the link since the last call (network only).
  virtual bool PeerGone() { return false; }
  // Writes all size bytes by the timeout; false with the reason in error (some may have gone).
  virtual bool WriteAll(const uint8_t* data, size_t size, int32_t timeoutMs, std::string& error) = 0;
  // Whether answers come back over the link (network and serial).
  virtual bool CanRead() const { return false; }
  // Throws away whatever has been received and not read.
  virtual void DiscardInput() {}
  // Reads up to size bytes, waiting at most timeoutMs for them all; the count read.
  virtual size_t Read(uint8_t*, size_t, int32_t /*timeoutMs*/) { return 0; }
  virtual bool BeginDocument(std::string&) { return true; }
  virtual bool EndDocument(std::string&) { return true; }
  virtual bool InDocument() const { return false; }
  virtual std::string PrinterProblem() { return {}; }
};

// The platform's link of the target's kind (never null; an unavailable kind fails to open).
std::unique_ptr<Link> MakeLink(const Target& target);

class Connection {
 public:
  // Opens a link to target. Null when it does not open, with the reason in error.
  static std::unique_ptr<Connection> Open(const Target& target, std::string& error);

  enum class Readiness { Failed, Ready, Reopened };
  // Before a call writes: a link that an earlier failure closed is opened again; a link whose peer
  // has gone away is re-opened when reopenIfBroken, else closed and the call fails (so a receipt
  // torn by a lost link is reported; the next call opens a fresh link). Reopened says that the
  // printer at the other end may have lost its state (its modes) with the old link.
  // The peer is asked only when the link has been quiet for kQuietMs: within a burst of writes (a
  // receipt's lines) a peer that went away shows on the next write, which fails.
  Readiness Prepare(bool reopenIfBroken);
  static constexpr int64_t kQuietMs = 20;

  // Delivers every byte within the write timeout. On failure the link is closed: what part went is
  // unknown, and the next Prepare opens a fresh one.
  bool Write(const void* data, size_t size);
  bool Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }

  // Whether Query can be answered: network and serial links.
  bool CanQuery() const { return link_->CanRead(); }
  // A status read: empties the receive buffer, writes request, then collects up to replySize bytes
  // within the status timeout. The count received (0: no answer), or -1 when the write failed.
  int32_t Query(std::string_view request, uint8_t* reply, size_t replySize);

  // A Windows queue's spool document: one from BeginDocument to EndDocument; a Write outside one
  // starts one. No-ops for the other kinds.
  bool BeginDocument();
  bool EndDocument();
  bool InDocument() const { return link_->InDocument(); }
  // A queue whose printer is paused, offline or in error: what the spooler says; empty otherwise.
  std::string PrinterProblem() { return link_->PrinterProblem(); }

  void Close() { link_->Close(); }
  const Target& target() const { return target_; }
  const std::string& LastError() const { return error_; }
  // Writes made so far (a Query's request counts as one): what a call costs the link.
  uint64_t Writes() const { return writes_; }

  explicit Connection(Target target);

 private:
  Target target_;
  std::unique_ptr<Link> link_;
  std::string error_;
  uint64_t writes_ = 0;
  int64_t lastActivity_ = 0;  // platform::MonotonicMilliseconds() of the last write or check of the peer
};

// What the platform files share.
// A deadline timeoutMs from now, and the milliseconds left until it (0 once it has passed).
int64_t DeadlineIn(int32_t timeoutMs);
int32_t RemainingMs(int64_t deadline);
// The failure text of a write that ran out of time with done of size bytes written.
std::string WriteTimedOut(int32_t timeoutMs, size_t done, size_t size);
// A serial line's settings within what a port takes; false with the reason in error.
bool CheckSerialLine(const SerialLine& line, std::string& error);
// The host and port of a network target; false with the reason in error.
bool NetworkEndpoint(const Target& target, std::string& host, uint16_t& port, std::string& error);
// The device (or file) a parallel or USB target writes to; false with the reason in error.
bool FileLinkPath(const Target& target, std::string& path, std::string& error);

// "host[:port]" split into host and port (9100 when none is given); "[::1]:9100" for IPv6. False
// for an empty host or a port that is not 1 .. 65535.
bool ParseNetworkAddress(std::string_view text, std::string& host, uint16_t& port);

// "COMn" and "LPTn" as the system's device path (\\.\COMn on Windows; /dev/ttyS<n-1>, /dev/lp<n-1>
// on POSIX); any other name stands as it is.
std::string DevicePath(Kind kind, const std::string& name);

// The USB printer-class devices' interface paths (GBK, like every name here), in enumeration order.
using UsbEnumerator = std::vector<std::string> (*)();
std::vector<std::string> SystemUsbPrinters();
// Replaces the enumeration (tests: Wine enumerates no USB printers); returns the one it replaces.
// nullptr restores the system's.
UsbEnumerator SetUsbEnumerator(UsbEnumerator enumerator);
std::vector<std::string> EnumerateUsbPrinters();

// Chooses among device paths by name: a name found in a path (without regard to case, e.g.
// "vid_0416&pid_5011") chooses the first such device; else a name ending in a number n ("USB001",
// "BYUSB3") the n-th device; else (an empty name too) the first. Empty when there is none to choose.
std::string ChooseUsbDevice(const std::vector<std::string>& paths, std::string_view name);

// What a queue's printer status (PRINTER_INFO_2's Status and Attributes bits) says is wrong:
// "paused", "offline", "in error", ... joined by ", "; empty when nothing is.
std::string QueueProblemText(uint32_t status, uint32_t attributes);

// Milliseconds a serial write of size bytes may take: writeMs plus the bytes' time on the line.
int32_t SerialWriteTimeout(const SerialLine& line, size_t size, int32_t writeMs);

}  // namespace tovira::connection
