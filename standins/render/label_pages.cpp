#include "standins/render/label_pages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "standins/render/receipt_paper.h"

namespace tovira::render {
namespace {

constexpr int32_t kMaxLabelMm = 500;
constexpr LabelSizeMm kDefaultLabelSize{40, 30};

std::string TextOrEmpty(const char* text) {
  return text != nullptr ? std::string(text) : std::string();
}

// A whole number of millimetres 1..kMaxLabelMm at the start of text, with its end in *end.
bool ReadMillimetres(const char* text, int32_t& value, const char** end) {
  char* stop = nullptr;
  long parsed = std::strtol(text, &stop, 10);
  if (stop == text || parsed < 1 || parsed > kMaxLabelMm) return false;
  value = static_cast<int32_t>(parsed);
  *end = stop;
  return true;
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

LabelSizeMm LabelSizeFromEnvironment() {
  const char* text = std::getenv("TOVIRA_LABEL_SIZE_MM");
  if (text == nullptr) return kDefaultLabelSize;
  LabelSizeMm size;
  const char* rest = text;
  if (!ReadMillimetres(rest, size.width, &rest) || (*rest != 'x' && *rest != 'X')) {
    return kDefaultLabelSize;
  }
  ++rest;
  if (!ReadMillimetres(rest, size.height, &rest) || *rest != '\0') return kDefaultLabelSize;
  return size;
}

LabelPage::LabelPage(LabelSizeMm size)
    : widthDots_(size.width * kDotsPerMm), heightDots_(size.height * kDotsPerMm) {}

void LabelPage::SetSizeDots(int32_t widthDots, int32_t heightDots) {
  widthDots_ = widthDots;
  heightDots_ = heightDots;
}

std::string FileNameOf(const std::string& path) {
  size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string OverflowWarning(const std::string& pictureName, const std::string& quotedText,
                            const InkOverflow& overflow) {
  std::string sides;
  auto side = [&sides](int64_t dots, const char* where) {
    if (dots <= 0) return;
    if (!sides.empty()) sides += ", ";
    sides += std::to_string(dots) + (dots == 1 ? " dot " : " dots ") + where;
  };
  side(overflow.left, "past the left edge");
  side(overflow.top, "above the top edge");
  side(overflow.right, "past the right edge");
  side(overflow.bottom, "below the bottom edge");
  return "WARNING " + pictureName + ": line " + quotedText + " runs off the label: " + sides;
}

std::string PrintPage(const LabelPage& page, NumberedFiles& files, std::vector<LineOverflow>& overflows) {
  overflows.clear();
  std::vector<uint8_t> png = page.Render(&overflows).EncodePng();
  if (png.empty()) return std::string();
  std::string path = files.Write(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
  if (!path.empty()) RecordPrinted(path);
  return path;
}

LabelPicture LabelPage::Render(std::vector<LineOverflow>* overflows) const {
  LabelPicture picture(widthDots_, heightDots_);
  for (const PageText& text : texts_) {
    InkOverflow overflow;
    bool drawn = picture.DrawText(text.x, text.y, text.height, text.faceName, text.text, text.style,
                                  overflows != nullptr ? &overflow : nullptr);
    if (overflows != nullptr && overflow.Any()) overflows->push_back({text.text, overflow});
    if (!drawn) {
      static bool told = false;
      if (!told) {
        std::fprintf(stderr, "label picture: no TrueType font found, texts are left out\n");
        told = true;
      }
    }
  }
  return picture;
}

TscPrinter::TscPrinter(std::string folder)
    : page_(LabelSizeFromEnvironment()), files_(std::move(folder), "label", ".png") {}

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

BplaPrinter::BplaPrinter(std::string folder)
    : BplaPrinter(std::move(folder), LabelSizeFromEnvironment()) {}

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

}  // namespace tovira::render
