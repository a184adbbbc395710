#include "emulator/printers.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "render/gbk_text.h"
#include "render/label_picture.h"
#include "render/receipt_symbols.h"

namespace tovira::emulator {

using render::PageInk;

void EmulatedReceiptPrinter::Text(const std::string& gbk, int32_t originX, int32_t widthTimes,
                                  int32_t heightTimes, int32_t fontType, int32_t fontStyle) {
  paper_.TextOut(gbk.c_str(), originX, widthTimes, heightTimes, fontType, fontStyle);
}

std::string EmulatedReceiptPrinter::Barcode(const std::string& data, int32_t originX, int32_t type,
                                     int32_t moduleWidth, int32_t height, int32_t hriFont,
                                     int32_t hriPosition) {
  return paper_.Barcode(data.c_str(), originX, type, moduleWidth, height, hriFont, hriPosition);
}

std::string EmulatedReceiptPrinter::QrCode(const std::string& text, int32_t moduleSize, int32_t level,
                                           int32_t version) {
  return paper_.QrCode(text.c_str(), moduleSize, level, version);
}

void EmulatedReceiptPrinter::Image(int32_t originX, int32_t widthDots, int32_t heightDots,
                                   const std::vector<uint8_t>& bits) {
  paper_.Image(originX, widthDots, heightDots, bits);
}

void EmulatedReceiptPrinter::FeedLine() { paper_.FeedLine(); }

void EmulatedReceiptPrinter::Cut(int32_t feedDots) { paper_.CutPaper(feedDots); }

void EmulatedReceiptPrinter::Pulse(int32_t pin, int32_t onMs, int32_t offMs) {
  std::printf("drawer pulse on pin %d: %d ms on, %d ms off\n", pin, onMs, offMs);
  std::fflush(stdout);
}

bool TsplFontNamed(const std::string& name, TsplFont& font) {
  // The built-in fonts' cells at 203 dpi, from the TEXT command's table of fonts.
  struct Named {
    const char* name;
    TsplFont font;
  };
  static constexpr Named kFonts[] = {
      {"1", {8, 12}},   {"2", {12, 20}}, {"3", {16, 24}}, {"4", {24, 32}},        {"5", {32, 48}},
      {"6", {14, 19}},  {"7", {21, 27}}, {"8", {14, 25}}, {"TSS24.BF2", {12, 24}},
  };
  for (const Named& named : kFonts) {
    if (name == named.name) {
      font = named.font;
      return true;
    }
  }
  return false;
}

PageInk Rotated(PageInk ink, int32_t rotation) {
  if (rotation == 0) return ink;
  PageInk turned;
  turned.mode = ink.mode;
  bool quarter = rotation == 90 || rotation == 270;
  turned.width = quarter ? ink.height : ink.width;
  turned.height = quarter ? ink.width : ink.height;
  turned.ink.assign(static_cast<size_t>(turned.width) * turned.height, 0);
  for (int32_t y = 0; y < ink.height; ++y) {
    for (int32_t x = 0; x < ink.width; ++x) {
      int32_t tx = x, ty = y;
      switch (rotation) {
        case 90: tx = ink.height - 1 - y; ty = x; break;
        case 180: tx = ink.width - 1 - x; ty = ink.height - 1 - y; break;
        default: tx = y; ty = ink.width - 1 - x; break;  // 270
      }
      turned.ink[static_cast<size_t>(ty) * turned.width + tx] = ink.ink[static_cast<size_t>(y) * ink.width + x];
    }
  }
  // The reference point stays where it was: the corner that was top-left turns with the block.
  switch (rotation) {
    case 90: turned.x = ink.x - turned.width; turned.y = ink.y; break;
    case 180: turned.x = ink.x - turned.width; turned.y = ink.y - turned.height; break;
    default: turned.x = ink.x; turned.y = ink.y - turned.height; break;  // 270
  }
  return turned;
}

namespace {

// The ink of a text in a built-in font, magnified xMul x yMul; an empty block when nothing prints.
PageInk FontText(int32_t x, int32_t y, TsplFont font, int32_t xMul, int32_t yMul, const std::string& gbk) {
  PageInk ink;
  ink.x = x;
  ink.y = y;
  std::u32string characters = render::GbkToUnicode(gbk);
  std::vector<std::pair<std::vector<uint8_t>, int32_t>> cells;  // dots and width of each character
  for (char32_t c : characters) {
    if (c < 0x20 || c == 0x7F) continue;
    int32_t width = font.width * (c >= 0x80 ? 2 : 1);
    std::vector<uint8_t> dots = render::RenderCharacterCell(c, width, font.height);
    if (dots.empty()) dots.assign(static_cast<size_t>(width) * font.height, 0);
    cells.emplace_back(std::move(dots), width);
    ink.width += width * xMul;
  }
  ink.height = font.height * yMul;
  if (ink.width == 0) return ink;
  ink.ink.assign(static_cast<size_t>(ink.width) * ink.height, 0);
  int32_t left = 0;
  for (const auto& [dots, width] : cells) {
    for (int32_t row = 0; row < ink.height; ++row) {
      for (int32_t column = 0; column < width * xMul; ++column) {
        // A thermal head has no gray: a dot is inked or not.
        bool inked = dots[static_cast<size_t>(row / yMul) * width + column / xMul] >= 128;
        if (inked) ink.ink[static_cast<size_t>(row) * ink.width + left + column] = 255;
      }
    }
    left += width * xMul;
  }
  return ink;
}

void Place(render::LabelPage& page, PageInk ink, int32_t rotation) {
  if (ink.width <= 0 || ink.height <= 0) return;
  page.AddInk(Rotated(std::move(ink), rotation));
}

}  // namespace

EmulatedLabelPrinter::EmulatedLabelPrinter(std::string folder, render::LabelSizeMm initialSize)
    : page_(initialSize), files_(std::move(folder), "label", ".png") {
  Direction(0, false);
}

void EmulatedLabelPrinter::Size(int32_t widthDots, int32_t heightDots) {
  page_.SetSizeDots(std::clamp(widthDots, 1, render::kMaxPictureDots),
                    std::clamp(heightDots, 1, render::kMaxPictureDots));
}

bool EmulatedLabelPrinter::Text(int32_t x, int32_t y, const std::string& font, int32_t rotation,
                                int32_t xMul, int32_t yMul, const std::string& content) {
  TsplFont cell;
  if (!TsplFontNamed(font, cell)) return false;
  Place(page_, FontText(x, y, cell, xMul, yMul, content), rotation);
  return true;
}

void EmulatedLabelPrinter::Bar(int32_t x, int32_t y, int32_t width, int32_t height) {
  width = std::min(width, render::kMaxPictureDots);
  height = std::min(height, render::kMaxPictureDots);
  PageInk ink{x, y, width, height, {}, render::InkMode::kCover};
  ink.ink.assign(static_cast<size_t>(std::max(0, width)) * std::max(0, height), 255);
  Place(page_, std::move(ink), 0);
}

bool EmulatedLabelPrinter::Barcode(int32_t x, int32_t y, const std::string& type, int32_t height,
                                   int32_t readable, int32_t rotation, int32_t narrow, int32_t,
                                   const std::string& content) {
  if (type != "128") return false;
  render::ModuleGrid bars = render::Code128Modules(content);
  if (bars.width == 0) return true;
  height = std::min(height, render::kMaxPictureDots);
  constexpr int32_t kReadableGap = 4;  // between the bars and their characters
  TsplFont font;
  TsplFontNamed("2", font);
  PageInk characters = readable > 0 ? FontText(0, 0, font, 1, 1, content) : PageInk{};
  PageInk ink;
  ink.x = x;
  ink.y = y;
  int32_t barsWidth = bars.width * narrow;
  ink.width = std::max(barsWidth, characters.width);
  ink.height = height + (characters.width > 0 ? kReadableGap + characters.height : 0);
  ink.ink.assign(static_cast<size_t>(ink.width) * ink.height, 0);
  for (int32_t module = 0; module < bars.width; ++module) {
    if (!bars.Dark(module, 0)) continue;
    for (int32_t row = 0; row < height; ++row) {
      for (int32_t d = 0; d < narrow; ++d) ink.ink[static_cast<size_t>(row) * ink.width + module * narrow + d] = 255;
    }
  }
  if (characters.width > 0) {
    // Readable 1 aligns the characters left, 2 centres them, 3 aligns them right.
    int32_t left = readable == 2 ? (ink.width - characters.width) / 2 : readable == 3 ? ink.width - characters.width : 0;
    for (int32_t row = 0; row < characters.height; ++row) {
      for (int32_t column = 0; column < characters.width; ++column) {
        ink.ink[static_cast<size_t>(height + kReadableGap + row) * ink.width + left + column] =
            characters.ink[static_cast<size_t>(row) * characters.width + column];
      }
    }
  }
  Place(page_, std::move(ink), rotation);
  return true;
}

void EmulatedLabelPrinter::QrCode(int32_t x, int32_t y, char level, int32_t cell, int32_t rotation,
                                  const std::string& content) {
  render::QrErrorCorrection correction = level == 'L'   ? render::QrErrorCorrection::L
                                         : level == 'Q' ? render::QrErrorCorrection::Q
                                         : level == 'H' ? render::QrErrorCorrection::H
                                                        : render::QrErrorCorrection::M;
  render::ModuleGrid modules = render::QrModules(content, correction, 0);
  if (modules.width == 0) return;
  PageInk ink{x, y, modules.width * cell, modules.height * cell, {}, render::InkMode::kCover};
  ink.ink.assign(static_cast<size_t>(ink.width) * ink.height, 0);
  for (int32_t row = 0; row < ink.height; ++row) {
    for (int32_t column = 0; column < ink.width; ++column) {
      if (modules.Dark(column / cell, row / cell)) ink.ink[static_cast<size_t>(row) * ink.width + column] = 255;
    }
  }
  Place(page_, std::move(ink), rotation);
}

void EmulatedLabelPrinter::Bitmap(int32_t x, int32_t y, int32_t widthBytes, int32_t height, int32_t mode,
                                  const std::string& data) {
  PageInk ink{x, y, widthBytes * 8, height, {}, render::InkMode::kOverwrite};
  if (mode == 1) ink.mode = render::InkMode::kCover;
  if (mode == 2) ink.mode = render::InkMode::kExclusive;
  ink.ink.assign(static_cast<size_t>(ink.width) * ink.height, 0);
  for (int32_t row = 0; row < height; ++row) {
    for (int32_t column = 0; column < ink.width; ++column) {
      uint8_t byte = static_cast<uint8_t>(data[static_cast<size_t>(row) * widthBytes + column / 8]);
      // A 0 bit is a printed dot.
      if ((byte & (0x80 >> (column % 8))) == 0) ink.ink[static_cast<size_t>(row) * ink.width + column] = 255;
    }
  }
  Place(page_, std::move(ink), 0);
}

void EmulatedLabelPrinter::Print(int32_t sets, int32_t copies) {
  int64_t labels = static_cast<int64_t>(sets) * copies;
  if (labels > kMaxLabelsPrinted) {
    std::fprintf(stderr, "tovira-printer: PRINT %d,%d asks for %lld labels; %d are drawn\n", sets, copies,
                 static_cast<long long>(labels), kMaxLabelsPrinted);
    labels = kMaxLabelsPrinted;
  }
  std::vector<render::LineOverflow> overflows;
  for (int64_t i = 0; i < labels; ++i) render::PrintPage(page_, files_, overflows);
}

}  // namespace tovira::emulator
