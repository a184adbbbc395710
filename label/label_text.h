// Small helpers of the label path: GBK character boundaries and copies into the fixed-size
// buffers the label libraries receive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "config/printer_settings.h"


namespace tovira {

// Bytes of the character that starts at text[pos]: 2 for a GBK lead byte (0x80 or more) with a
// byte after it, 1 otherwise (a lone lead byte at the very end counts as one character).
inline size_t GbkCharLength(std::string_view text, size_t pos) {
  return static_cast<unsigned char>(text[pos]) >= 0x80 && pos + 1 < text.size() ? 2 : 1;
}

// Length of the longest prefix of text that is at most maxBytes long and ends at a character
// boundary: a double-byte character that would straddle the limit is left out whole.
size_t GbkPrefixLength(std::string_view text, size_t maxBytes);

// Fills buffer with zero bytes and copies as much of text into it as fits before a NUL, cut at the
// last whole character.
template <size_t N>
void CopyGbkText(char (&buffer)[N], std::string_view text) {
  static_assert(N > 0);
  std::memset(buffer, 0, N);
  std::memcpy(buffer, text.data(), GbkPrefixLength(text, N - 1));
}

// Copies the labelPrinterName setting into the 128-byte buffer a label library opens the printer
// with, and announces it: in the log at the Detail level and on standard output without a line end.
void AnnounceLabelPrinter(const PrinterSettings& settings, char (&printerName)[128]);

}  // namespace tovira
