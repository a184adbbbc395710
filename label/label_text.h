// Small helpers of the label path: copies into the fixed-size buffers the label libraries receive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "config/printer_settings.h"
#include "platform/gbk.h"

namespace tovira {

// Fills buffer with zero bytes and copies as much of text into it as fits before a NUL, cut at the
// last whole character.
template <size_t N>
void CopyGbkText(char (&buffer)[N], std::string_view text) {
  static_assert(N > 0);
  std::memset(buffer, 0, N);
  std::memcpy(buffer, text.data(), platform::GbkPrefixLength(text, N - 1));
}

// The size of the buffer a label library opens the printer by name with: the labelPrinterName
// setting is cut to its first kLabelPrinterNameBytes - 1 bytes (whole characters) there.
inline constexpr size_t kLabelPrinterNameBytes = 128;

// Copies the labelPrinterName setting into the buffer a label library opens the printer with, and
// announces it: in the log at the Detail level and on standard output without a line end.
void AnnounceLabelPrinter(const PrinterSettings& settings, char (&printerName)[kLabelPrinterNameBytes]);

}  // namespace tovira
