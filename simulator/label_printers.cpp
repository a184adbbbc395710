#include "simulator/label_printers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace tovira::simulator {

using render::kDotsPerMm;
using render::kMaxLabelMm;
using render::LabelSizeMm;
using render::TextStyle;

namespace {

std::string TextOrEmpty(const char* text) {
  return text != nullptr ? std::string(text) : std::string();
}

int32_t ClampToInt32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The scaled heights the facade computes for font height f.
bool GivesScaledHeights(int64_t f, int32_t height1, int32_t height2) {
  double f64 = static_cast<double>(f);
  return static_cast<int64_t>(0.78 * f64) == height1 && static_cast<int64_t>(0.58 * f64) == height2;
}

}  // namespace

TscPrinter::TscPrinter(std::string folder, LabelSizeMm initialSize)
    : page_(initialSize), files_(std::move(folder), "label", ".png") {}

void TscPrinter::Setup(const char* widthMm, const char* heightMm) {
  if (widthMm == nullptr || heightMm == nullptr) return;
  // The printer takes the size in millimetres, fractions allowed.
  char* end = nullptr;
  double width = std::strtod(widthMm, &end);
  if (end == widthMm) return;
  double height = std::strtod(heightMm, &end);
  if (end == heightMm) return;
  if (!(width > 0 && width <= kMaxLabelMm && height > 0 && height <= kMaxLabelMm)) return;
  page_.SetSizeDots(std::max(1, static_cast<int32_t>(std::lround(width * kDotsPerMm))),
                    std::max(1, static_cast<int32_t>(std::lround(height * kDotsPerMm))));
}

void TscPrinter::WindowsFont(int32_t x, int32_t y, int32_t fontHeight, int32_t fontStyle,
                             int32_t underline, const char* faceName, const char* text) {
  TextStyle style;
  style.italic = (fontStyle & 1) != 0;
  style.bold = (fontStyle & 2) != 0;
  style.underline = underline != 0;
  page_.Add({x, y, fontHeight, TextOrEmpty(faceName), TextOrEmpty(text), style});
}

std::string TscPrinter::PrintLabel() { return PrintPage(page_, files_, overflows_); }

PagePlacement BplaPlacementToPage(int32_t labelHeightMm, int32_t position, int32_t height1,
                                  int32_t height2) {
  // 0.78 f lies within one of height1, so f is near height1 / 0.78.
  int64_t near = static_cast<int64_t>(static_cast<double>(height1) / 0.78);
  int64_t fontHeight = 0;
  bool found = false;
  for (int64_t f = near - 2; f <= near + 2; ++f) {
    if (!GivesScaledHeights(f, height1, height2)) continue;
    if (!found || (f % 2 == 0 && fontHeight % 2 != 0)) fontHeight = f;
    found = true;
  }
  if (!found) fontHeight = std::llround(static_cast<double>(height1) / 0.78);

  // 2y = 2(H*10 - p) - 3f, less the dropped half dot of an odd f: truncation toward zero cut
  // (H*10 - y) - 1.5f = p + 0.5 down to p when p >= 0, and p - 0.5 up to p when it is negative.
  int64_t twiceY = 2 * (static_cast<int64_t>(labelHeightMm) * 10 - position) - 3 * fontHeight;
  if (fontHeight % 2 != 0) twiceY += position >= 0 ? -1 : 1;
  return {ClampToInt32(twiceY / 2), ClampToInt32(fontHeight)};
}

BplaPrinter::BplaPrinter(std::string folder, LabelSizeMm size)
    : size_(size), page_(size), files_(std::move(folder), "label", ".png") {}

void BplaPrinter::PrintTruetypeStyle(const char* text, int32_t x, int32_t position,
                                     const char* faceName, int32_t height1, int32_t height2) {
  PagePlacement placement = BplaPlacementToPage(size_.height, position, height1, height2);
  page_.Add({x, placement.y, placement.fontHeight, TextOrEmpty(faceName), TextOrEmpty(text), {}});
}

std::string BplaPrinter::Print() {
  std::string path = PrintPage(page_, files_, overflows_);
  page_.Clear();
  return path;
}

}  // namespace tovira::simulator
