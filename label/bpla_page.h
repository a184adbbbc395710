// The label page printed through bpladll.dll on a BPLA label printer, over a Windows printer
// driver or the network.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "binding/entry_tables.h"
#include "config/printer_settings.h"
#include "label/line_list.h"

namespace tovira {

// The library's success code.
inline constexpr int32_t kBplaOk = 1000;

// Where and how tall one line is placed: the library counts its vertical position from the other
// edge of the label and scales the font height twice.
struct BplaPlacement {
  int32_t x;
  int32_t y;        // (labelHeight * 10 - line.y) - 1.5 fontHeight, truncated toward zero
  int32_t height1;  // 0.78 fontHeight, truncated toward zero
  int32_t height2;  // 0.58 fontHeight, truncated toward zero
};

// labelHeight is the integer value of the labelHeight setting. labelHeight * 10 - y wraps around on
// 32 bits; a result beyond the 32-bit range is clamped.
BplaPlacement PlaceBplaLine(const LabelLine& line, int32_t labelHeight);

// A network printer's address, "address:port": the text before the first colon and everything
// after it, the text read as GBK characters (the second byte of a double-byte character is never
// the colon). found is false when there is no colon.
struct NetAddressParts {
  bool found = false;
  std::string_view address;
  std::string_view portText;
};
NetAddressParts SplitNetAddress(std::string_view text);

// The size of the buffer the network address (before the colon) reaches bpladll.dll in; a longer
// address is not cut but refused.
inline constexpr size_t kBplaNetAddressBytes = 32;

// Opens the connection that labelPortType selects: "4" the printer driver named labelPrinterName,
// "3" the network address labelNetAddress. Returns the library's result (kBplaOk: open), or 0 when
// the port type is neither, the address has no colon, or the address before the colon does not fit
// kBplaNetAddressBytes with its terminator.
int32_t OpenBplaPrinter(const PrinterSettings& settings, const BplaApi& bpla);

// Closes the connection labelPortType selects, read again now. Returns the library's result, 0
// when the port type selects none.
int32_t CloseBplaPrinter(const PrinterSettings& settings, const BplaApi& bpla);

// Resets the library, opens the printer, starts a job, sets the printer up, places every line as
// TrueType text, prints the label, ends the job and closes the connection. Returns 1 when the
// label was printed with every line, 0 otherwise. A failure after the opening still ends the job
// if it was started and closes the connection; the cursor is reset once the setup has succeeded.
int32_t PrintBplaPage(LabelPage& page, const PrinterSettings& settings, const BplaApi& bpla);

}  // namespace tovira
