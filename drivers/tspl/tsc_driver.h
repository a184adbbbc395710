// The open tsclib.dll's printer: one connection at a time (opened by openport, closed by
// closeport) over the open drivers' connection layer, and what each entry sends through it.
// Each entry writes its bytes at once and returns 1 when they reached the printer (for a Windows
// queue: the spool job) within the write timeout, 0 otherwise. After a failed write the label is
// torn: every later entry fails at once, without waiting again, until closeport.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "drivers/connection/connection.h"

namespace tovira::tspl {

// How openport reads its printer name:
//   "host:port", or an IPv4 address, "localhost" or "[IPv6]" alone (port 9100)  the network;
//   "COMn" or "COMn,baud" (any case; 9600 8N1 by default)                       a serial port;
//   anything else                                                                the Windows
//   printer queue of that name, spooled raw (a named host without a port is taken for a queue).
// nullopt for a COM name whose baud rate is not a number in 1200..921600.
std::optional<connection::Target> TargetOfPrinterName(std::string_view name);

class TscDriver {
 public:
  // openport: opens the link, and over a two-way link asks the printer's status (<ESC>!?): a
  // printer reporting head open, paper out, ribbon out, paused or another error is closed again
  // and the result is 0; so is a queue the spooler reports paused, offline or in error. A port
  // already open is closed first. Timeouts default to the connection layer's.
  int32_t OpenPort(std::string_view name);
  // The same for a target of the connection layer's own (tests: a serial device by its path).
  int32_t OpenTarget(connection::Target target);
  // closeport: ends the queue's spool document (the job then prints) and closes. 1 when a port
  // was open and all it was sent reached the printer.
  int32_t ClosePort();
  // Sends bytes produced by the encoder; an empty command (a value refused) sends nothing and
  // fails.
  int32_t Send(std::string_view bytes);
  // The last status byte openport read; nullopt when none was read.
  std::optional<uint8_t> LastStatus() const { return lastStatus_; }
  bool IsOpen() const { return connection_ != nullptr; }
  // Overrides the connection layer's timeouts for the ports opened afterwards (tests, tools).
  void SetTimeouts(const connection::Timeouts& timeouts) { timeouts_ = timeouts; }

 private:
  void Note(const std::string& what);
  std::unique_ptr<connection::Connection> connection_;
  bool torn_ = false;
  std::optional<uint8_t> lastStatus_;
  std::optional<connection::Timeouts> timeouts_;
};

}  // namespace tovira::tspl
