#include "label/line_wrap.h"

#include <cstring>

namespace tovira {
namespace {

// Whether the width model counts the character at a byte as double-byte: any byte of 0x80 or
// more, a wider rule than GBK's lead bytes (0x81 to 0xFE), kept so that layouts stay as measured.
bool IsWideInModel(char byte) { return static_cast<unsigned char>(byte) >= 0x80; }

// Bytes of the model's character at text[pos]: a wide one takes the byte after it too, unless it
// ends the text.
size_t ModelCharLength(std::string_view text, size_t pos) {
  return IsWideInModel(text[pos]) && pos + 1 < text.size() ? 2 : 1;
}

}  // namespace

int32_t NextLineSegment(int32_t x, size_t& offset, int32_t fontHeight, double scale, std::string_view text,
                        int32_t labelWidth, char (&segment)[kSegmentMaxBytes + 1]) {
  const size_t len = text.size();
  const size_t start = offset;
  if (start >= len) return 0;

  const double width = static_cast<double>(labelWidth);
  const double f = static_cast<double>(fontHeight) * scale;
  size_t pos = start;

  if (f > width || 2 * f > width) {
    // The text is too wide for the model to measure: it goes unmeasured, in pieces only as long
    // as the segment buffer demands.
    while (pos < len) {
      size_t next = pos + ModelCharLength(text, pos);
      if (next - start > kSegmentMaxBytes) break;
      pos = next;
    }
  } else {
    const double room = (width - f) - x * scale * 2 * 2;
    // The double-byte width uses 2 * fontHeight as an exact integer: doubling the converted value
    // is exact and cannot overflow, and stays in SSE2 arithmetic (a 64-bit integer product would
    // be converted through the x87 unit on the 32-bit build).
    const double doubleByteWidth = 2.0 * static_cast<double>(fontHeight) * scale;
    const double singleByteWidth = 1.25 * f;
    double sum = 0;
    while (true) {
      // Checked before each character after the first: the width already taken, strictly.
      if (pos != start && sum > room) break;
      const bool doubleByte = IsWideInModel(text[pos]);
      const size_t next = pos + ModelCharLength(text, pos);  // a lone lead byte ends the text
      if (next - start > kSegmentMaxBytes) break;
      sum += doubleByte ? doubleByteWidth : singleByteWidth;
      pos = next;
      if (pos >= len) break;
    }
  }

  std::memcpy(segment, text.data() + start, pos - start);
  segment[pos - start] = '\0';
  offset = pos;
  return 1;
}

}  // namespace tovira
