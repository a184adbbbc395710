// Cutting a label text into segments that fit the label's width, with a fixed width model: no
// font metrics, only the line's font height, the host's scale factor and the label width.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tovira {

// Bytes a segment can hold; the segment buffer has one more for the NUL.
inline constexpr size_t kSegmentMaxBytes = 255;

// Writes the next segment of text, starting at byte offset, into segment (zero-filled by the
// caller) and moves offset to where the following segment starts.
//   labelWidth: W, the integer value of the labelWidth setting.
// With f = fontHeight * scale, a single-byte character measures 1.25 f and a double-byte GBK
// character (lead byte 0x80 or more) 2 fontHeight * scale. When f or 2 f exceeds W the text is not
// measured at all and the rest of it is one segment. Otherwise characters are taken while the
// width already taken does not exceed the room (W - f) - 4 x scale; the first character of a
// segment is always taken, and the one that carries the width past the room is kept too.
// Either way a segment never exceeds kSegmentMaxBytes bytes: it then ends at the last whole
// character within that limit, and the rest follows in the next segments.
// Returns 1 when a segment was written, 0 when offset was already at or past the end of text (then
// neither offset nor segment is touched). text is measured by the caller, once per text.
int32_t NextLineSegment(int32_t x, size_t& offset, int32_t fontHeight, double scale, std::string_view text,
                        int32_t labelWidth, char (&segment)[kSegmentMaxBytes + 1]);

}  // namespace tovira
