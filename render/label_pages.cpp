#include "render/label_pages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "render/receipt_paper.h"

namespace tovira::render {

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

std::string LineWarning(const std::string& pictureName, const std::string& quotedText, const LineOverflow& line) {
  if (!line.heightNotDrawn) return OverflowWarning(pictureName, quotedText, line.overflow);
  return "WARNING " + pictureName + ": line " + quotedText + " is not printed: its font height of " +
         std::to_string(line.height) + " dots is not in 1.." + std::to_string(kMaxPictureDots);
}

std::string PrintPage(const LabelPage& page, NumberedFiles& files, std::vector<LineOverflow>& overflows) {
  overflows.clear();
  std::vector<uint8_t> png = page.Render(&overflows).EncodePng();
  if (png.empty()) return std::string();
  std::string path = files.Write(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
  if (!path.empty()) RecordPrinted(path);
  return path;
}

void LabelPage::AddInk(PageInk ink) { inks_.emplace_back(texts_.size(), std::move(ink)); }

void LabelPage::Clear() {
  texts_.clear();
  inks_.clear();
}

void LabelPage::SetOrientation(bool turned, bool mirrored) {
  turned_ = turned;
  mirrored_ = mirrored;
}

LabelPicture LabelPage::Render(std::vector<LineOverflow>* overflows) const {
  LabelPicture picture(widthDots_, heightDots_);
  size_t nextInk = 0;
  auto drawInksBefore = [&](size_t textIndex) {
    for (; nextInk < inks_.size() && inks_[nextInk].first <= textIndex; ++nextInk) {
      const PageInk& ink = inks_[nextInk].second;
      picture.DrawInk(ink.x, ink.y, ink.width, ink.height, ink.ink, ink.mode);
    }
  };
  for (size_t index = 0; index < texts_.size(); ++index) {
    drawInksBefore(index);
    const PageText& text = texts_[index];
    if (text.height <= 0 || text.height > kMaxPictureDots) {
      // The printer draws nothing of it.
      if (overflows != nullptr && !text.text.empty()) overflows->push_back({text.text, {}, true, text.height});
      continue;
    }
    InkOverflow overflow;
    bool drawn = picture.DrawText(text.x, text.y, text.height, text.faceName, text.text, text.style,
                                  overflows != nullptr ? &overflow : nullptr);
    if (overflows != nullptr && overflow.Any()) overflows->push_back({text.text, overflow, false, text.height});
    if (!drawn) {
      static bool told = false;
      if (!told) {
        std::fprintf(stderr, "label picture: no TrueType font found, texts are left out\n");
        told = true;
      }
    }
  }
  drawInksBefore(texts_.size());
  picture.Orient(turned_, mirrored_);
  return picture;
}

}  // namespace tovira::render
