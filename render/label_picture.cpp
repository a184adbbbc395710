#include "render/label_picture.h"

#include <stb_image_write.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

#include "platform/platform.h"
#include "render/gbk_text.h"

namespace tovira::render {
namespace {

// Font files larger than this are not read.
constexpr long kMaxFontFileBytes = 256L * 1024 * 1024;

struct Font {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
};

#ifdef _WIN32
// A face of the Windows Fonts folder, by its Chinese (GBK) and English names.
struct WindowsFace {
  const char* chineseName;
  const char* englishName;
  const char* fileName;
};

constexpr WindowsFace kWindowsFaces[] = {
    {"宋体", "SimSun", "simsun.ttc"},
    {"新宋体", "NSimSun", "simsun.ttc"},
    {"黑体", "SimHei", "simhei.ttf"},
    {"楷体", "KaiTi", "simkai.ttf"},
    {"仿宋", "FangSong", "simfang.ttf"},
    {"微软雅黑", "Microsoft YaHei", "msyh.ttc"},
};

bool SameAsciiCaseless(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

constexpr const char* kStandInFonts[] = {
    "Z:\\usr\\share\\fonts\\truetype\\wqy\\wqy-zenhei.ttc",  // under Wine, the Linux package's file
    "C:\\Windows\\Fonts\\wqy-zenhei.ttc",
};
#else
constexpr const char* kStandInFonts[] = {
    "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
    "/usr/share/fonts/wqy-zenhei/wqy-zenhei.ttc",
};
#endif

std::mutex usedFontMutex;
std::string& UsedFontFileSlot() {
  static std::string path;
  return path;
}

std::string UsedFontFile() {
  std::lock_guard<std::mutex> lock(usedFontMutex);
  return UsedFontFileSlot();
}

std::vector<std::string> FontCandidates(std::string_view faceName) {
  std::vector<std::string> candidates;
  if (std::string named = UsedFontFile(); !named.empty()) candidates.push_back(std::move(named));
#ifdef _WIN32
  const char* windows = std::getenv("WINDIR");
  std::string fonts = windows != nullptr && *windows != '\0' ? windows : "C:\\Windows";
  fonts += "\\Fonts\\";
  for (const WindowsFace& face : kWindowsFaces) {
    if (faceName == face.chineseName || SameAsciiCaseless(faceName, face.englishName)) {
      candidates.push_back(fonts + face.fileName);
    }
  }
#else
  (void)faceName;
#endif
  for (const char* path : kStandInFonts) candidates.emplace_back(path);
  return candidates;
}

// Reads and opens the first face of a font file (.ttf or .ttc); nullptr when it is not a font.
std::unique_ptr<Font> LoadFont(const std::string& path) {
  std::FILE* file = platform::OpenFile(path, "rb");
  if (file == nullptr) return nullptr;
  auto font = std::make_unique<Font>();
  bool ok = std::fseek(file, 0, SEEK_END) == 0;
  long size = ok ? std::ftell(file) : -1;
  ok = ok && size > 0 && size <= kMaxFontFileBytes && std::fseek(file, 0, SEEK_SET) == 0;
  if (ok) {
    font->data.resize(static_cast<size_t>(size));
    ok = std::fread(font->data.data(), 1, font->data.size(), file) == font->data.size();
  }
  std::fclose(file);
  if (!ok) return nullptr;
  int offset = stbtt_GetFontOffsetForIndex(font->data.data(), 0);
  if (offset < 0 || stbtt_InitFont(&font->info, font->data.data(), offset) == 0) return nullptr;
  return font;
}

// The loaded font for a face, loaded once per file for the life of the process; nullptr if none.
const Font* FontForFace(std::string_view faceName, std::string* pathOut = nullptr) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<Font>> loaded;  // nullptr: the file did not load
  std::lock_guard<std::mutex> lock(mutex);
  for (const std::string& path : FontCandidates(faceName)) {
    auto found = loaded.find(path);
    if (found == loaded.end()) found = loaded.emplace(path, LoadFont(path)).first;
    if (found->second != nullptr) {
      if (pathOut != nullptr) *pathOut = path;
      return found->second.get();
    }
  }
  return nullptr;
}

// One line of text laid out on a baseline: each glyph's index and its pen position in dots.
struct PlacedGlyph {
  int glyph;
  double penX;
};

struct LineLayout {
  std::vector<PlacedGlyph> glyphs;
  double width = 0;  // the pen's advance over the whole text
};

LineLayout LayOut(const Font& font, float scale, std::u32string_view text, double startX,
                  double stopX) {
  LineLayout layout;
  double pen = startX;
  int previous = 0;
  for (char32_t c : text) {
    int glyph = stbtt_FindGlyphIndex(&font.info, static_cast<int>(c));
    if (previous != 0) pen += scale * stbtt_GetGlyphKernAdvance(&font.info, previous, glyph);
    // Glyphs that start past the right edge are not drawn; the width still counts them.
    if (pen < stopX) layout.glyphs.push_back({glyph, pen});
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&font.info, glyph, &advance, &bearing);
    pen += scale * advance;
    previous = glyph;
  }
  layout.width = pen - startX;
  return layout;
}

// A double in dots as a whole number of dots, rounded down, brought into +-2^62: far beyond any
// position an int32_t origin and a text's advances reach, so distances off the label stay true.
int64_t FloorToDots(double value) {
  constexpr double kLimit = 4611686018427387904.0;  // 2^62
  if (!(value > -kLimit)) return -static_cast<int64_t>(kLimit);
  if (value > kLimit) return static_cast<int64_t>(kLimit);
  return static_cast<int64_t>(std::floor(value));
}

}  // namespace

LabelPicture::LabelPicture(int32_t widthDots, int32_t heightDots)
    : width_(std::clamp(widthDots, 1, kMaxPictureDots)),
      height_(std::clamp(heightDots, 1, kMaxPictureDots)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), 255) {}

bool LabelPicture::DrawText(int32_t x, int32_t y, int32_t heightDots, std::string_view faceName,
                            std::string_view text, TextStyle style, InkOverflow* overflow) {
  if (overflow != nullptr) *overflow = InkOverflow{};
  const Font* font = FontForFace(faceName);
  if (font == nullptr) return false;
  if (heightDots <= 0 || heightDots > kMaxPictureDots) return true;
  // Nothing of a line box wholly above or below the label can show; only its overflow is wanted.
  bool shows = static_cast<int64_t>(y) + heightDots > 0 && y < height_;
  if (!shows && overflow == nullptr) return true;

  float scale = stbtt_ScaleForPixelHeight(&font->info, static_cast<float>(heightDots));
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&font->info, &ascent, &descent, &gap);
  int64_t baseline = static_cast<int64_t>(y) + std::lround(ascent * scale);
  int32_t bolden = style.bold ? std::max(1, heightDots / 24) : 0;
  constexpr double kItalicSlant = 0.21;  // about 12 degrees

  // The extent of the ink (dots at least half inked), on the label or off it.
  int64_t inkLeft = INT64_MAX, inkRight = INT64_MIN, inkTop = INT64_MAX, inkBottom = INT64_MIN;
  auto inked = [&](int64_t px, int64_t py) {
    inkLeft = std::min(inkLeft, px);
    inkRight = std::max(inkRight, px);
    inkTop = std::min(inkTop, py);
    inkBottom = std::max(inkBottom, py);
  };

  double stopX = overflow != nullptr ? HUGE_VAL : width_;
  LineLayout layout = LayOut(*font, scale, GbkToUnicode(text), x, stopX);
  std::vector<unsigned char> coverage;
  for (const PlacedGlyph& placed : layout.glyphs) {
    double penFloor = std::floor(placed.penX);
    float shift = static_cast<float>(placed.penX - penFloor);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBoxSubpixel(&font->info, placed.glyph, scale, scale, shift, 0, &x0, &y0,
                                    &x1, &y1);
    int w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0) continue;
    coverage.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    stbtt_MakeGlyphBitmapSubpixel(&font->info, coverage.data(), w, h, w, scale, scale, shift, 0,
                                  placed.glyph);
    int64_t left = FloorToDots(penFloor) + x0;
    int64_t top = baseline + y0;
    for (int row = 0; row < h; ++row) {
      int64_t py = top + row;
      bool rowShows = py >= 0 && py < height_;
      if (!rowShows && overflow == nullptr) continue;
      int64_t slant = style.italic ? std::lround(static_cast<double>(baseline - py) * kItalicSlant) : 0;
      for (int column = 0; column < w; ++column) {
        unsigned char ink = coverage[static_cast<size_t>(row) * w + column];
        if (ink == 0) continue;
        for (int32_t extra = 0; extra <= bolden; ++extra) {
          int64_t px = left + column + slant + extra;
          if (ink >= 128) inked(px, py);
          if (!rowShows || px < 0 || px >= width_) continue;
          uint8_t& pixel = pixels_[static_cast<size_t>(py) * width_ + static_cast<size_t>(px)];
          pixel = std::min<uint8_t>(pixel, static_cast<uint8_t>(255 - ink));
        }
      }
    }
  }

  if (style.underline) {
    int32_t thickness = std::max(1, heightDots / 20);
    int64_t top = baseline + std::max(1, heightDots / 12);
    int64_t start = x;
    int64_t stop = static_cast<int64_t>(x) + FloorToDots(std::ceil(layout.width)) + bolden;
    if (stop > start) {
      inked(start, top);
      inked(stop - 1, top + thickness - 1);
    }
    int64_t from = std::max<int64_t>(0, start);
    int64_t to = std::min<int64_t>(width_, stop);
    for (int64_t py = std::max<int64_t>(0, top); py < std::min<int64_t>(height_, top + thickness);
         ++py) {
      for (int64_t px = from; px < to; ++px) pixels_[static_cast<size_t>(py) * width_ + px] = 0;
    }
  }

  if (overflow != nullptr && inkRight >= inkLeft) {
    overflow->left = std::max<int64_t>(0, -inkLeft);
    overflow->right = std::max<int64_t>(0, inkRight + 1 - width_);
    overflow->top = std::max<int64_t>(0, -inkTop);
    overflow->bottom = std::max<int64_t>(0, inkBottom + 1 - height_);
  }
  return true;
}

void LabelPicture::DrawInk(int32_t x, int32_t y, int32_t width, int32_t height,
                           const std::vector<uint8_t>& ink, InkMode mode) {
  if (width <= 0 || height <= 0 ||
      ink.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) {
    return;
  }
  int64_t rowFrom = std::max<int64_t>(0, -static_cast<int64_t>(y));
  int64_t rowTo = std::min<int64_t>(height, static_cast<int64_t>(height_) - y);
  int64_t columnFrom = std::max<int64_t>(0, -static_cast<int64_t>(x));
  int64_t columnTo = std::min<int64_t>(width, static_cast<int64_t>(width_) - x);
  for (int64_t row = rowFrom; row < rowTo; ++row) {
    for (int64_t column = columnFrom; column < columnTo; ++column) {
      uint8_t coverage = ink[static_cast<size_t>(row * width + column)];
      uint8_t& pixel = pixels_[static_cast<size_t>((y + row) * width_ + x + column)];
      switch (mode) {
        case InkMode::kCover: pixel = std::min<uint8_t>(pixel, static_cast<uint8_t>(255 - coverage)); break;
        case InkMode::kOverwrite: pixel = static_cast<uint8_t>(255 - coverage); break;
        case InkMode::kExclusive:
          if (coverage >= 128) pixel = static_cast<uint8_t>(255 - pixel);
          break;
      }
    }
  }
}

void LabelPicture::Orient(bool turned, bool mirrored) {
  if (turned) std::reverse(pixels_.begin(), pixels_.end());
  if (mirrored) {
    for (int32_t row = 0; row < height_; ++row) {
      auto start = pixels_.begin() + static_cast<std::ptrdiff_t>(row) * width_;
      std::reverse(start, start + width_);
    }
  }
}

std::vector<uint8_t> LabelPicture::EncodePng() const {
  return EncodeGrayPng(width_, height_, pixels_);
}

std::vector<uint8_t> EncodeGrayPng(int32_t width, int32_t height, const std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> png;
  if (width <= 0 || height <= 0 ||
      pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
    return png;
  }
  auto append = [](void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
  };
  if (stbi_write_png_to_func(append, &png, width, height, 1, pixels.data(), width) == 0) {
    png.clear();
  }
  return png;
}

std::vector<uint8_t> RenderCharacterCell(char32_t c, int32_t cellWidth, int32_t cellHeight) {
  const Font* font = FontForFace("");
  if (font == nullptr || cellWidth < 1 || cellHeight < 1 || cellWidth > kMaxPictureDots ||
      cellHeight > kMaxPictureDots) {
    return {};
  }
  std::vector<uint8_t> cell(static_cast<size_t>(cellWidth) * static_cast<size_t>(cellHeight), 0);
  int glyph = stbtt_FindGlyphIndex(&font->info, static_cast<int>(c));
  float scaleY = stbtt_ScaleForPixelHeight(&font->info, static_cast<float>(cellHeight));
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(&font->info, glyph, &advance, &bearing);
  float scaleX = scaleY;
  if (advance > 0 && advance * scaleX > static_cast<float>(cellWidth)) {
    scaleX = static_cast<float>(cellWidth) / static_cast<float>(advance);
  }
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&font->info, &ascent, &descent, &gap);
  int baseline = static_cast<int>(std::lround(ascent * scaleY));
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBox(&font->info, glyph, scaleX, scaleY, &x0, &y0, &x1, &y1);
  int w = x1 - x0, h = y1 - y0;
  if (w <= 0 || h <= 0) return cell;
  std::vector<unsigned char> coverage(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  stbtt_MakeGlyphBitmap(&font->info, coverage.data(), w, h, w, scaleX, scaleY, glyph);
  int left = static_cast<int>(std::lround((cellWidth - advance * scaleX) / 2)) + x0;
  for (int row = 0; row < h; ++row) {
    int y = baseline + y0 + row;
    if (y < 0 || y >= cellHeight) continue;
    for (int column = 0; column < w; ++column) {
      int x = left + column;
      if (x < 0 || x >= cellWidth) continue;
      uint8_t& dot = cell[static_cast<size_t>(y) * cellWidth + x];
      dot = std::max<uint8_t>(dot, coverage[static_cast<size_t>(row) * w + column]);
    }
  }
  return cell;
}

double MeasureText(std::string_view faceName, int32_t heightDots, std::string_view text) {
  const Font* font = FontForFace(faceName);
  if (font == nullptr) return -1;
  if (heightDots <= 0) return 0;
  float scale = stbtt_ScaleForPixelHeight(&font->info, static_cast<float>(heightDots));
  return LayOut(*font, scale, GbkToUnicode(text), 0, 0).width;
}

void UseFontFile(std::string path) {
  std::lock_guard<std::mutex> lock(usedFontMutex);
  UsedFontFileSlot() = std::move(path);
}

std::string FontFileForFace(std::string_view faceName) {
  std::string path;
  FontForFace(faceName, &path);
  return path;
}

}  // namespace tovira::render
