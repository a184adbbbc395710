// Small helpers of the label path: GBK character boundaries, copies into the fixed-size buffers the
// label libraries receive, and 32-bit arithmetic without undefined behaviour.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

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

// Copies labelPrinterName into the 128-byte buffer a label library opens the printer with, and
// announces it: in the log at the Detail level and on standard output without a line end.
void AnnounceLabelPrinter(char (&printerName)[128]);

// a + b on 32 bits, wrapping around as the printer firmware's integers do.
inline int32_t WrappingAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

inline int32_t WrappingSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

inline int32_t WrappingMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// value truncated toward zero; a value beyond the 32-bit range is clamped to its nearest end and a
// NaN gives 0.
inline int32_t TruncateToInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
    return std::numeric_limits<int32_t>::min();
  }
  if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
    return std::numeric_limits<int32_t>::max();
  }
  return static_cast<int32_t>(value);
}

}  // namespace tovira
