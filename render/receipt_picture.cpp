#include "render/receipt_picture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "render/gbk_text.h"
#include "render/label_picture.h"
#include "render/receipt_symbols.h"

namespace tovira::render {
namespace {

constexpr int32_t kLineSpacing = 6;   // blank dots under the tallest thing of a line
constexpr int32_t kEmptyLine = 30;    // the feed of a line with nothing on it
constexpr int32_t kHriGap = 4;        // between the bars and their characters
constexpr int32_t kQrQuietModules = 4;
constexpr int32_t kMaxFeedDots = 255;

struct FontSize {
  int32_t width;  // of a single-byte character; a double-byte one is twice as wide
  int32_t height;
};
constexpr FontSize kFontA{12, 24};
constexpr FontSize kFontB{9, 17};

FontSize FontOfType(int32_t fontType) { return fontType == 1 ? kFontB : kFontA; }

// The printer's dots of one character: its glyph at the font's size, thresholded to ink or none
// (a thermal head has no gray), cached for the process. Empty when no font loads.
const std::vector<uint8_t>& CharacterDots(char32_t c, int32_t width, int32_t height) {
  static std::mutex mutex;
  static std::map<std::tuple<char32_t, int32_t, int32_t>, std::vector<uint8_t>> cache;
  std::lock_guard<std::mutex> lock(mutex);
  auto key = std::make_tuple(c, width, height);
  auto found = cache.find(key);
  if (found != cache.end()) return found->second;
  std::vector<uint8_t> dots = RenderCharacterCell(c, width, height);
  for (uint8_t& dot : dots) dot = dot >= 128 ? 1 : 0;
  if (dots.empty()) {
    static bool told = false;
    if (!told) {
      std::fprintf(stderr, "receipt picture: no TrueType font found, texts are left out\n");
      told = true;
    }
  }
  return cache.emplace(key, std::move(dots)).first->second;
}

// One character cell with its style, magnified: ink 255 or 0.
std::vector<uint8_t> StyledCell(char32_t c, FontSize font, bool doubleWidth, int32_t style,
                                int32_t widthTimes, int32_t heightTimes) {
  int32_t w = font.width * (doubleWidth ? 2 : 1), h = font.height;
  std::vector<uint8_t> dots = CharacterDots(c, w, h);
  if (dots.empty()) dots.assign(static_cast<size_t>(w) * h, 0);
  if (style & kReceiptBold) {
    // Printers embolden by striking each dot again one dot to the right.
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = w - 1; x > 0; --x) dots[y * w + x] |= dots[y * w + x - 1];
    }
  }
  int32_t underline = (style & kReceiptThickUnderline) ? 2 : (style & kReceiptUnderline) ? 1 : 0;
  for (int32_t y = h - underline; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) dots[y * w + x] = 1;
  }
  if (style & kReceiptReverse) {
    for (uint8_t& dot : dots) dot ^= 1;
  }
  int32_t W = w * widthTimes, H = h * heightTimes;
  std::vector<uint8_t> cell(static_cast<size_t>(W) * H);
  for (int32_t y = 0; y < H; ++y) {
    for (int32_t x = 0; x < W; ++x) {
      cell[static_cast<size_t>(y) * W + x] = dots[(y / heightTimes) * w + x / widthTimes] ? 255 : 0;
    }
  }
  if (style & kReceiptUpsideDown) std::reverse(cell.begin(), cell.end());
  return cell;
}

// A run of printable ASCII characters in a font, as one block of ink.
std::vector<uint8_t> AsciiLine(std::string_view text, FontSize font, int32_t& width) {
  std::string printable;
  for (char c : text) {
    if (c >= 0x20 && c < 0x7F) printable += c;
  }
  width = font.width * static_cast<int32_t>(printable.size());
  std::vector<uint8_t> ink(static_cast<size_t>(width) * font.height, 0);
  for (size_t i = 0; i < printable.size(); ++i) {
    std::vector<uint8_t> cell = StyledCell(static_cast<unsigned char>(printable[i]), font, false, 0, 1, 1);
    for (int32_t y = 0; y < font.height; ++y) {
      std::memcpy(&ink[static_cast<size_t>(y) * width + i * font.width], &cell[static_cast<size_t>(y) * font.width],
                  static_cast<size_t>(font.width));
    }
  }
  return ink;
}

void Blit(std::vector<uint8_t>& to, int32_t toWidth, int32_t x, int32_t y, const std::vector<uint8_t>& from,
          int32_t fromWidth, int32_t fromHeight) {
  for (int32_t row = 0; row < fromHeight; ++row) {
    for (int32_t column = 0; column < fromWidth; ++column) {
      uint8_t& target = to[static_cast<size_t>(y + row) * toWidth + x + column];
      target = std::max(target, from[static_cast<size_t>(row) * fromWidth + column]);
    }
  }
}

}  // namespace

ReceiptPicture::ReceiptPicture(int32_t widthDots) : width_(std::clamp(widthDots, 1, kMaxPictureDots)) {}

void ReceiptPicture::Put(Block block) {
  if (block.width <= 0 || block.height <= 0) return;
  line_.push_back(std::move(block));
}

void ReceiptPicture::Text(std::string_view gbk, int32_t originX, int32_t widthTimes, int32_t heightTimes,
                          int32_t fontType, int32_t fontStyle) {
  FontSize font = FontOfType(fontType);
  widthTimes = std::clamp(widthTimes, 1, 8);
  heightTimes = std::clamp(heightTimes, 1, 8);
  int32_t height = font.height * heightTimes;
  penX_ = std::max(penX_, std::clamp(originX, 0, width_));

  Block run{penX_, 0, height, {}};
  std::vector<std::vector<uint8_t>> cells;
  std::vector<int32_t> cellWidths;
  auto flush = [&] {
    run.width = 0;
    for (int32_t w : cellWidths) run.width += w;
    run.ink.assign(static_cast<size_t>(run.width) * height, 0);
    int32_t x = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
      Blit(run.ink, run.width, x, 0, cells[i], cellWidths[i], height);
      x += cellWidths[i];
    }
    penX_ = run.x + run.width;
    Put(std::move(run));
    cells.clear();
    cellWidths.clear();
  };

  for (char32_t c : GbkToUnicode(gbk)) {
    if (c < 0x20 || c == 0x7F) continue;
    bool doubleWidth = c >= 0x80;
    int32_t cellWidth = font.width * (doubleWidth ? 2 : 1) * widthTimes;
    if (cellWidth > width_) continue;  // wider than the paper: the printer skips it
    int32_t used = 0;
    for (int32_t w : cellWidths) used += w;
    if (run.x + used + cellWidth > width_) {
      if (!cells.empty()) flush();
      if (LineStarted()) {
        FeedLine();
      } else {
        penX_ = 0;
      }
      run = Block{0, 0, height, {}};
    }
    cells.push_back(StyledCell(c, font, doubleWidth, fontStyle, widthTimes, heightTimes));
    cellWidths.push_back(cellWidth);
  }
  if (!cells.empty()) flush();
}

std::string ReceiptPicture::Barcode(std::string_view data, int32_t originX, int32_t type, int32_t moduleWidth,
                                    int32_t height, int32_t hriFont, int32_t hriPosition) {
  if (type != kBarcodeCode128) {
    Text("[barcode type " + std::to_string(type) + " not simulated]", originX, 1, 1, 1, 0);
    return std::string();
  }
  std::string characters = Code128Characters(data);
  if (characters.empty()) return "it holds no data characters";
  ModuleGrid bars = Code128Modules(characters);
  if (bars.width == 0) {
    return "CODE128 cannot encode its " + std::to_string(characters.size()) + " data characters";
  }
  moduleWidth = std::clamp(moduleWidth, 1, 6);
  height = std::clamp(height, 1, 255);
  FontSize font = FontOfType(hriFont == 1 ? 1 : 0);
  bool above = hriPosition == 1 || hriPosition == 3;
  bool below = hriPosition == 2 || hriPosition == 3;
  int32_t hriWidth = 0;
  std::vector<uint8_t> hri = AsciiLine(characters, font, hriWidth);
  int32_t barsWidth = bars.width * moduleWidth;

  Block block;
  block.x = std::clamp(originX, 0, width_);
  block.width = std::max(barsWidth, (above || below) ? hriWidth : 0);
  int32_t barsLeft = (block.width - barsWidth) / 2;
  // The printer does not print bars it cannot print whole; characters past the edge are only cut.
  int64_t barsRight = static_cast<int64_t>(block.x) + barsLeft + barsWidth;
  if (barsRight > width_) {
    return "its bars end at dot " + std::to_string(barsRight) + ", past the " + std::to_string(width_) +
           " dots of the paper";
  }
  int32_t hriRows = font.height + kHriGap;
  block.height = height + (above ? hriRows : 0) + (below ? hriRows : 0);
  block.ink.assign(static_cast<size_t>(block.width) * block.height, 0);
  int32_t barsTop = above ? hriRows : 0;
  for (int32_t module = 0; module < bars.width; ++module) {
    if (!bars.Dark(module, 0)) continue;
    for (int32_t y = barsTop; y < barsTop + height; ++y) {
      for (int32_t d = 0; d < moduleWidth; ++d) {
        block.ink[static_cast<size_t>(y) * block.width + barsLeft + module * moduleWidth + d] = 255;
      }
    }
  }
  int32_t hriLeft = (block.width - hriWidth) / 2;
  if (above) Blit(block.ink, block.width, hriLeft, 0, hri, hriWidth, font.height);
  if (below) Blit(block.ink, block.width, hriLeft, barsTop + height + kHriGap, hri, hriWidth, font.height);
  penX_ = std::max(penX_, block.x + block.width);
  Put(std::move(block));
  return std::string();
}

std::string ReceiptPicture::QrCode(std::string_view text, int32_t moduleSize, int32_t level, int32_t version) {
  QrErrorCorrection correction = QrErrorCorrection::M;
  switch (level) {
    case 0: case 'L': correction = QrErrorCorrection::L; break;
    case 2: case 'Q': correction = QrErrorCorrection::Q; break;
    case 3: case 'H': correction = QrErrorCorrection::H; break;
    default: break;
  }
  if (text.empty()) return "it holds no data";
  ModuleGrid modules = QrModules(text, correction, version);
  if (modules.width == 0) {
    return "its " + std::to_string(text.size()) + " bytes fit in no QR code at error correction level " +
           "LMQH"[static_cast<int>(correction) - 1];
  }
  moduleSize = std::clamp(moduleSize, 1, 16);
  // Its dark modules must fit the printable width; the quiet zone beyond it is blank paper anyway.
  int32_t modulesRight = (kQrQuietModules + modules.width) * moduleSize;
  if (modulesRight > width_) {
    return "its modules end at dot " + std::to_string(modulesRight) + ", past the " + std::to_string(width_) +
           " dots of the paper";
  }
  int32_t side = (modules.width + 2 * kQrQuietModules) * moduleSize;
  Block block{0, side, (modules.height + 2 * kQrQuietModules) * moduleSize, {}};
  block.ink.assign(static_cast<size_t>(block.width) * block.height, 0);
  int32_t margin = kQrQuietModules * moduleSize;
  for (int32_t y = 0; y < modules.height * moduleSize; ++y) {
    for (int32_t x = 0; x < modules.width * moduleSize; ++x) {
      if (modules.Dark(x / moduleSize, y / moduleSize)) {
        block.ink[static_cast<size_t>(margin + y) * block.width + margin + x] = 255;
      }
    }
  }
  penX_ = std::max(penX_, std::min(block.width, width_));
  Put(std::move(block));
  return std::string();
}

void ReceiptPicture::Image(int32_t originX, int32_t widthDots, int32_t heightDots,
                           const std::vector<uint8_t>& bits) {
  if (widthDots <= 0 || heightDots <= 0 || heightDots > kMaxReceiptDots) return;
  size_t rowBytes = (static_cast<size_t>(widthDots) + 7) / 8;
  if (bits.size() < rowBytes * static_cast<size_t>(heightDots)) return;
  Block block{std::clamp(originX, 0, width_), std::min(widthDots, width_), heightDots, {}};
  block.ink.assign(static_cast<size_t>(block.width) * block.height, 0);
  for (int32_t y = 0; y < block.height; ++y) {
    for (int32_t x = 0; x < block.width; ++x) {
      uint8_t byte = bits[static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x) / 8];
      if (byte & (0x80 >> (x % 8))) block.ink[static_cast<size_t>(y) * block.width + x] = 255;
    }
  }
  penX_ = std::max(penX_, block.x + block.width);
  Put(std::move(block));
}

int32_t ReceiptPicture::AppendBand(int32_t rows) {
  if (Height() > 0 && Height() + rows > kMaxReceiptDots) {
    fullPictures_.push_back(std::move(pixels_));
    pixels_.clear();
  }
  int32_t top = Height();
  pixels_.resize(pixels_.size() + static_cast<size_t>(rows) * width_, 255);
  printed_ = true;
  return top;
}

std::vector<std::vector<uint8_t>> ReceiptPicture::TakeFullPictures() {
  std::vector<std::vector<uint8_t>> full = std::move(fullPictures_);
  fullPictures_.clear();
  return full;
}

void ReceiptPicture::FeedLine() {
  int32_t tallest = 0;
  for (const Block& block : line_) tallest = std::max(tallest, block.height);
  int32_t band = std::max(kEmptyLine, tallest + kLineSpacing);
  int32_t top = AppendBand(band);
  int32_t baseline = top + band - kLineSpacing;  // the bottom of every block
  for (const Block& block : line_) {
    for (int32_t row = 0; row < block.height; ++row) {
      int32_t y = baseline - block.height + row;
      for (int32_t column = 0; column < block.width && block.x + column < width_; ++column) {
        uint8_t ink = block.ink[static_cast<size_t>(row) * block.width + column];
        uint8_t& pixel = pixels_[static_cast<size_t>(y) * width_ + block.x + column];
        pixel = std::min<uint8_t>(pixel, static_cast<uint8_t>(255 - ink));
      }
    }
  }
  line_.clear();
  penX_ = 0;
}

bool ReceiptPicture::Cut(int32_t feedDots) {
  if (LineStarted()) FeedLine();
  if (!printed_) return false;
  // The feed and the cut, a dashed gray line two dots high, end the picture as one band.
  int32_t feed = std::clamp(feedDots, 0, kMaxFeedDots);
  int32_t top = AppendBand(feed + 2) + feed;
  for (int32_t y = top; y < top + 2; ++y) {
    for (int32_t x = 0; x < width_; ++x) {
      if (x % 12 < 8) pixels_[static_cast<size_t>(y) * width_ + x] = 128;
    }
  }
  return true;
}

std::vector<uint8_t> ReceiptPicture::EncodePng() const {
  if (pixels_.empty()) return {};
  return EncodeGrayPng(width_, Height(), pixels_);
}

}  // namespace tovira::render
