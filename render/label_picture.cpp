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
#include <optional>
#include <utility>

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

constexpr WindowsFace kWindowsFaces[] = {
    {"宋体", "SimSun", "simsun.ttc"},
    {"新宋体", "NSimSun", "simsun.ttc"},
    {"黑体", "SimHei", "simhei.ttf"},
    {"楷体", "KaiTi", "simkai.ttf"},
    {"仿宋", "FangSong", "simfang.ttf"},
    {"微软雅黑", "Microsoft YaHei", "msyh.ttc"},
};

#ifdef _WIN32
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
  if (const WindowsFace* face = FindWindowsFace(faceName)) candidates.push_back(fonts + face->fileName);
#else
  (void)faceName;
#endif
  for (const char* path : kStandInFonts) candidates.emplace_back(path);
  return candidates;
}

// Reads and opens face index of a font file (.ttf or .ttc); nullptr when it is not a font or has
// no such face.
std::unique_ptr<Font> LoadFont(const std::string& path, int32_t index) {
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
  int offset = index < 0 ? -1 : stbtt_GetFontOffsetForIndex(font->data.data(), index);
  if (offset < 0 || stbtt_InitFont(&font->info, font->data.data(), offset) == 0) return nullptr;
  return font;
}

// Fonts loaded once per file and face for the life of the process (nullptr: it did not load).
std::mutex loadedFontsMutex;
const Font* LoadedFont(const std::string& path, int32_t index) {
  static std::map<std::pair<std::string, int32_t>, std::unique_ptr<Font>> loaded;
  std::lock_guard<std::mutex> lock(loadedFontsMutex);
  auto key = std::make_pair(path, index);
  auto found = loaded.find(key);
  if (found == loaded.end()) found = loaded.emplace(key, LoadFont(path, index)).first;
  return found->second.get();
}

// The loaded font for a face: the first of its candidate files that loads; nullptr if none.
const Font* FontForFace(std::string_view faceName, std::string* pathOut = nullptr) {
  for (const std::string& path : FontCandidates(faceName)) {
    if (const Font* font = LoadedFont(path, 0)) {
      if (pathOut != nullptr) *pathOut = path;
      return font;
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

// The ink of one line of text laid out with the top-left corner of its line box at (x, y): calls
// visit(px, py, ink) for every dot a glyph covers (ink 1..255, a dot may come more than once, the
// bold strokes' copies included) and for every dot of the underline (ink 255). Glyphs that start at
// or past stopX are left out; rows for which rowWanted(py) is false are skipped. The text's advance
// goes to *advance.
template <typename RowWanted, typename Visit>
void VisitLineInk(const Font& font, int64_t x, int64_t y, int32_t heightDots, std::u32string_view text,
                  TextStyle style, double stopX, RowWanted rowWanted, Visit visit,
                  double* advance = nullptr) {
  float scale = stbtt_ScaleForPixelHeight(&font.info, static_cast<float>(heightDots));
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&font.info, &ascent, &descent, &gap);
  int64_t baseline = y + std::lround(ascent * scale);
  int32_t bolden = style.bold ? std::max(1, heightDots / 24) : 0;
  constexpr double kItalicSlant = 0.21;  // about 12 degrees

  LineLayout layout = LayOut(font, scale, text, static_cast<double>(x), stopX);
  if (advance != nullptr) *advance = layout.width;
  std::vector<unsigned char> coverage;
  for (const PlacedGlyph& placed : layout.glyphs) {
    double penFloor = std::floor(placed.penX);
    float shift = static_cast<float>(placed.penX - penFloor);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBoxSubpixel(&font.info, placed.glyph, scale, scale, shift, 0, &x0, &y0,
                                    &x1, &y1);
    int w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0) continue;
    coverage.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    stbtt_MakeGlyphBitmapSubpixel(&font.info, coverage.data(), w, h, w, scale, scale, shift, 0,
                                  placed.glyph);
    int64_t left = FloorToDots(penFloor) + x0;
    int64_t top = baseline + y0;
    for (int row = 0; row < h; ++row) {
      int64_t py = top + row;
      if (!rowWanted(py)) continue;
      int64_t slant = style.italic ? std::lround(static_cast<double>(baseline - py) * kItalicSlant) : 0;
      for (int column = 0; column < w; ++column) {
        unsigned char ink = coverage[static_cast<size_t>(row) * w + column];
        if (ink == 0) continue;
        for (int32_t extra = 0; extra <= bolden; ++extra) visit(left + column + slant + extra, py, ink);
      }
    }
  }

  if (style.underline) {
    int32_t thickness = std::max(1, heightDots / 20);
    int64_t top = baseline + std::max(1, heightDots / 12);
    int64_t stop = x + FloorToDots(std::ceil(layout.width)) + bolden;
    for (int64_t py = top; py < top + thickness; ++py) {
      if (!rowWanted(py)) continue;
      for (int64_t px = x; px < stop; ++px) visit(px, py, 255);
    }
  }
}

// A dot at least this much inked prints: the threshold of the ink's extent and of 1-bit pictures.
constexpr unsigned kHalfInk = 128;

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

  // The extent of the ink (dots at least half inked), on the label or off it.
  int64_t inkLeft = INT64_MAX, inkRight = INT64_MIN, inkTop = INT64_MAX, inkBottom = INT64_MIN;
  double stopX = overflow != nullptr ? HUGE_VAL : width_;
  auto rowWanted = [&](int64_t py) { return overflow != nullptr || (py >= 0 && py < height_); };
  VisitLineInk(*font, x, y, heightDots, GbkToUnicode(text), style, stopX, rowWanted,
               [&](int64_t px, int64_t py, unsigned char ink) {
                 if (ink >= kHalfInk) {
                   inkLeft = std::min(inkLeft, px);
                   inkRight = std::max(inkRight, px);
                   inkTop = std::min(inkTop, py);
                   inkBottom = std::max(inkBottom, py);
                 }
                 if (py < 0 || py >= height_ || px < 0 || px >= width_) return;
                 uint8_t& pixel = pixels_[static_cast<size_t>(py) * width_ + static_cast<size_t>(px)];
                 pixel = std::min<uint8_t>(pixel, static_cast<uint8_t>(255 - ink));
               });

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

const WindowsFace* FindWindowsFace(std::string_view faceName) {
  for (const WindowsFace& face : kWindowsFaces) {
    if (faceName == face.chineseName || SameAsciiCaseless(faceName, face.englishName)) return &face;
  }
  return nullptr;
}

std::vector<std::string> StandInFontFiles() {
  return std::vector<std::string>(std::begin(kStandInFonts), std::end(kStandInFonts));
}

bool FaceLoads(const FontFace& face) { return LoadedFont(face.file, face.index) != nullptr; }

std::optional<int32_t> FaceIndexOfFamily(const std::string& file, std::string_view familyUtf8) {
  const Font* first = LoadedFont(file, 0);
  if (first == nullptr) return std::nullopt;
  const unsigned char* data = first->data.data();
  int faces = stbtt_GetNumberOfFonts(data);
  for (int index = 0; index < faces; ++index) {
    stbtt_fontinfo info{};
    int offset = stbtt_GetFontOffsetForIndex(data, index);
    if (offset < 0 || stbtt_InitFont(&info, data, offset) == 0) continue;
    // The family name (name 1) in the Windows platform's Unicode records: English, Chinese.
    for (int language : {0x409, 0x804, 0x404, 0x411}) {
      int length = 0;
      const char* name = stbtt_GetFontNameString(&info, &length, STBTT_PLATFORM_ID_MICROSOFT,
                                                 STBTT_MS_EID_UNICODE_BMP, language, 1);
      if (name == nullptr || length <= 0) continue;
      std::u32string characters;
      for (int i = 0; i + 1 < length; i += 2) {
        characters += static_cast<char32_t>((static_cast<unsigned char>(name[i]) << 8) |
                                            static_cast<unsigned char>(name[i + 1]));
      }
      if (SameAsciiCaseless(Utf8FromUnicode(characters), familyUtf8)) return index;
    }
  }
  return std::nullopt;
}

std::optional<TextInk> RenderTextInk(const FontFace& face, int32_t heightDots, std::string_view text,
                                     TextStyle style) {
  const Font* font = LoadedFont(face.file, face.index);
  if (font == nullptr || heightDots > kMaxPictureDots) return std::nullopt;
  TextInk ink;
  if (heightDots <= 0) return ink;
  std::u32string characters = GbkToUnicode(text);

  // The glyphs' boxes bound the ink: a raster of that size takes it in one pass, then the rows and
  // columns of blank dots around the ink are cut away.
  float scale = stbtt_ScaleForPixelHeight(&font->info, static_cast<float>(heightDots));
  LineLayout layout = LayOut(*font, scale, characters, 0, HUGE_VAL);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&font->info, &ascent, &descent, &gap);
  int64_t baseline = std::lround(ascent * scale);
  int64_t boxLeft = 0, boxRight = 0, boxTop = 0, boxBottom = 0;
  bool first = true;
  for (const PlacedGlyph& placed : layout.glyphs) {
    double penFloor = std::floor(placed.penX);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBoxSubpixel(&font->info, placed.glyph, scale, scale,
                                    static_cast<float>(placed.penX - penFloor), 0, &x0, &y0, &x1, &y1);
    if (x1 <= x0 || y1 <= y0) continue;
    int64_t left = static_cast<int64_t>(penFloor) + x0, right = static_cast<int64_t>(penFloor) + x1;
    int64_t top = baseline + y0, bottom = baseline + y1;
    if (first) {
      boxLeft = left, boxRight = right, boxTop = top, boxBottom = bottom;
      first = false;
    }
    boxLeft = std::min(boxLeft, left), boxRight = std::max(boxRight, right);
    boxTop = std::min(boxTop, top), boxBottom = std::max(boxBottom, bottom);
  }
  int32_t bolden = style.bold ? std::max(1, heightDots / 24) : 0;
  if (style.underline) {
    int64_t top = baseline + std::max(1, heightDots / 12);
    int64_t stop = FloorToDots(std::ceil(layout.width)) + bolden;
    if (first) boxLeft = 0, boxRight = stop, boxTop = top, boxBottom = top;
    boxLeft = std::min<int64_t>(boxLeft, 0), boxRight = std::max(boxRight, stop);
    boxTop = std::min(boxTop, top), boxBottom = std::max(boxBottom, top + std::max(1, heightDots / 20));
    first = false;
  }
  if (first) return ink;
  // The italic slant moves a row by at most 0.21 of its distance from the baseline.
  int64_t slant = style.italic ? static_cast<int64_t>(std::ceil(
                                     0.21 * static_cast<double>(std::max(baseline - boxTop, boxBottom - baseline)))) + 1
                               : 0;
  boxLeft -= slant;
  boxRight += slant + bolden;
  int64_t rasterWidth = boxRight - boxLeft, rasterHeight = boxBottom - boxTop;
  if (rasterWidth <= 0 || rasterHeight <= 0 || rasterWidth * rasterHeight > kMaxInkDots) {
    return rasterWidth <= 0 || rasterHeight <= 0 ? std::optional<TextInk>(ink) : std::nullopt;
  }

  std::vector<uint8_t> raster(static_cast<size_t>(rasterWidth * rasterHeight), 0);
  int64_t inkLeft = INT64_MAX, inkRight = INT64_MIN, inkTop = INT64_MAX, inkBottom = INT64_MIN;
  VisitLineInk(*font, 0, 0, heightDots, characters, style, HUGE_VAL, [](int64_t) { return true; },
               [&](int64_t px, int64_t py, unsigned char level) {
                 if (level < kHalfInk) return;
                 int64_t column = px - boxLeft, row = py - boxTop;
                 if (column < 0 || column >= rasterWidth || row < 0 || row >= rasterHeight) return;
                 raster[static_cast<size_t>(row * rasterWidth + column)] = 1;
                 inkLeft = std::min(inkLeft, px), inkRight = std::max(inkRight, px);
                 inkTop = std::min(inkTop, py), inkBottom = std::max(inkBottom, py);
               });
  if (inkRight < inkLeft) return ink;
  ink.left = static_cast<int32_t>(inkLeft);
  ink.top = static_cast<int32_t>(inkTop);
  ink.width = static_cast<int32_t>(inkRight - inkLeft + 1);
  ink.height = static_cast<int32_t>(inkBottom - inkTop + 1);
  ink.dots.resize(static_cast<size_t>(ink.width) * static_cast<size_t>(ink.height));
  for (int32_t row = 0; row < ink.height; ++row) {
    const uint8_t* from = &raster[static_cast<size_t>((inkTop - boxTop + row) * rasterWidth + (inkLeft - boxLeft))];
    std::copy(from, from + ink.width, &ink.dots[static_cast<size_t>(row) * static_cast<size_t>(ink.width)]);
  }
  return ink;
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
