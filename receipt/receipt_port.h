// The receipt printer port: its state, and opening it over one of five connection kinds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "binding/entry_tables.h"
#include "config/printer_settings.h"
#include "logging/log_sink.h"

namespace tovira {

// Receipt connection kinds, the values of the portType setting.
enum class PortType : int32_t { Serial = 0, Parallel = 1, Usb = 2, Network = 3, Driver = 4 };

// One receipt connection kind: the setting that names its port (none for serial, whose name comes
// from printer.ini), POS_Open's connection code, and the outcome messages with their levels (each
// format takes the port name as its one argument).
struct ConnectionKind {
  PortType type;
  std::string PrinterSettings::*nameSetting;
  int32_t connectionCode;
  const char* openedFormat;
  LogLevel openedLevel;
  const char* failedFormat;
  LogLevel failedLevel;
};

// The kind of a portType value, or nullptr when it names none.
const ConnectionKind* FindConnectionKind(int32_t portType);

// The longest port name a receipt opening takes.
inline constexpr size_t kReceiptPortNameMaxBytes = 99;

// The receipt port between calls.
struct ReceiptPort {
  int32_t portHandle = -1;        // what the last POS_Open returned; -1: no port
  bool driverMode = false;        // the last opening was a successful printer-driver opening
  bool firstLinePending = false;  // the receipt line format is still to be set up
  char receiptPortName[kReceiptPortNameMaxBytes + 1] = {};  // the name the last opening used, NUL-terminated
};

// Whether a port name fits receiptPortName with its terminator. Opening a port whose setting does
// not fit fails without calling POS_Open.
inline bool FitsReceiptPortName(std::string_view name) { return name.size() <= kReceiptPortNameMaxBytes; }

// Opens the port of the connection kind in settings.portType, closing whatever the receipt library
// had open first; the serial settings come from printer.ini in the host executable's folder. True
// when portHandle is not -1 afterwards. Any other portType opens nothing and leaves the port as it
// was.
bool OpenReceiptPort(ReceiptPort& port, const ReceiptApi& api, const PrinterSettings& settings);

// InItConfig: logs its entry, opens the port and, over a printer driver, starts the document and
// marks the line format as pending.
bool InitReceiptPrinter(ReceiptPort& port, const ReceiptApi& api, const PrinterSettings& settings);

// The receipt's part of shutdown: cuts the paper, ends an open driver document, and closes the
// port if one was opened. Runs whatever was bound: entries that are not bound are skipped, and no
// result is looked at. The port handle and the driver flag keep their values.
void CutReceiptPaper(ReceiptPort& port, const ReceiptApi& api);
void CloseReceiptPortAtShutdown(const ReceiptPort& port, const ReceiptApi& api);

}  // namespace tovira
