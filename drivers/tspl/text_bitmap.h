// windowsfont's picture of a text: the TrueType text turned into one TSPL BITMAP that covers just
// the text's ink. Pure: a face and the call's values in, the BITMAP's values out.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "render/label_picture.h"

namespace tovira::tspl {

struct TextBitmap {
  int32_t x = 0;  // the top-left dot of the bitmap on the label
  int32_t y = 0;
  int32_t widthBytes = 0;  // 0 x 0 when no ink lands on the label
  int32_t height = 0;
  std::vector<uint8_t> data;  // widthBytes x height bytes, as EncodeBitmap takes them
};

// fontStyle's bits: 1 italic, 2 bold (the Windows font styles the host's label lines carry).
inline constexpr int32_t kStyleItalic = 1;
inline constexpr int32_t kStyleBold = 2;

// The text drawn as the label picture draws it (render's RenderTextInk: dots at least half inked)
// with the top-left corner of its line box at (x, y), then turned clockwise about (x, y) by
// rotation (0, 90, 180 or 270 degrees, as TSPL's TEXT turns). The bitmap is the smallest
// rectangle around the ink, its width rounded up to whole bytes with blank dots at the right.
// Ink left of or above the label's edge is cut off (a BITMAP cannot start there). nullopt for
// another rotation, or when the text cannot be drawn (no font loads, height over render's limit).
std::optional<TextBitmap> DrawTextBitmap(const render::FontFace& face, int32_t x, int32_t y,
                                         int32_t height, int32_t rotation, int32_t fontStyle,
                                         int32_t underline, std::string_view text);

}  // namespace tovira::tspl
