#include "drivers/tspl/text_bitmap.h"

#include <algorithm>

namespace tovira::tspl {

std::optional<TextBitmap> DrawTextBitmap(const render::FontFace& face, int32_t x, int32_t y,
                                         int32_t height, int32_t rotation, int32_t fontStyle,
                                         int32_t underline, std::string_view text) {
  if (rotation != 0 && rotation != 90 && rotation != 180 && rotation != 270) return std::nullopt;
  render::TextStyle style;
  style.italic = (fontStyle & kStyleItalic) != 0;
  style.bold = (fontStyle & kStyleBold) != 0;
  style.underline = underline != 0;
  std::optional<render::TextInk> ink = render::RenderTextInk(face, height, text, style);
  if (!ink) return std::nullopt;
  TextBitmap bitmap;
  if (ink->width == 0) return bitmap;

  // The ink's rectangle after the turn, relative to (x, y), and where each of its dots comes from.
  // A dot (dx, dy) turned clockwise by 90 degrees lands on (-dy - 1, dx).
  const int64_t w = ink->width, h = ink->height, left = ink->left, top = ink->top;
  int64_t turnedLeft = left, turnedTop = top, turnedWidth = w, turnedHeight = h;
  switch (rotation) {
    case 90: turnedLeft = -top - h, turnedTop = left, turnedWidth = h, turnedHeight = w; break;
    case 180: turnedLeft = -left - w, turnedTop = -top - h; break;
    case 270: turnedLeft = top, turnedTop = -left - w, turnedWidth = h, turnedHeight = w; break;
    default: break;
  }
  auto inked = [&](int64_t column, int64_t row) {
    int64_t c = column, r = row;
    switch (rotation) {
      case 90: c = row, r = h - 1 - column; break;
      case 180: c = w - 1 - column, r = h - 1 - row; break;
      case 270: c = w - 1 - row, r = column; break;
      default: break;
    }
    return ink->dots[static_cast<size_t>(r * w + c)] != 0;
  };

  // Cut off what lies left of or above the label, then the blank rows and columns that leaves.
  int64_t originX = static_cast<int64_t>(x) + turnedLeft, originY = static_cast<int64_t>(y) + turnedTop;
  int64_t firstColumn = std::max<int64_t>(0, -originX), firstRow = std::max<int64_t>(0, -originY);
  int64_t minColumn = INT64_MAX, maxColumn = -1, minRow = INT64_MAX, maxRow = -1;
  for (int64_t row = firstRow; row < turnedHeight; ++row) {
    for (int64_t column = firstColumn; column < turnedWidth; ++column) {
      if (!inked(column, row)) continue;
      minColumn = std::min(minColumn, column), maxColumn = std::max(maxColumn, column);
      minRow = std::min(minRow, row), maxRow = std::max(maxRow, row);
    }
  }
  if (maxColumn < 0) return bitmap;
  int64_t dotsWide = maxColumn - minColumn + 1;
  int64_t placedX = originX + minColumn, placedY = originY + minRow;
  if (placedX > INT32_MAX || placedY > INT32_MAX) return bitmap;  // wholly off the label
  bitmap.x = static_cast<int32_t>(placedX);
  bitmap.y = static_cast<int32_t>(placedY);
  bitmap.widthBytes = static_cast<int32_t>((dotsWide + 7) / 8);
  bitmap.height = static_cast<int32_t>(maxRow - minRow + 1);
  // A 1 bit leaves the paper blank, a 0 bit prints.
  bitmap.data.assign(static_cast<size_t>(bitmap.widthBytes) * static_cast<size_t>(bitmap.height), 0xFF);
  for (int64_t row = 0; row < bitmap.height; ++row) {
    for (int64_t column = 0; column < dotsWide; ++column) {
      if (!inked(minColumn + column, minRow + row)) continue;
      bitmap.data[static_cast<size_t>(row * bitmap.widthBytes + column / 8)] &=
          static_cast<uint8_t>(~(0x80u >> (column % 8)));
    }
  }
  return bitmap;
}

}  // namespace tovira::tspl
