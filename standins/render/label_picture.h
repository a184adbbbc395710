// A picture of one label as a thermal label printer prints it: white paper, black text drawn with a
// TrueType font at positions and heights in printer dots, written out as a grayscale PNG.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tovira::render {

// 203 dpi label printers: 8 dots per millimetre.
inline constexpr int32_t kDotsPerMm = 8;
// The largest side of a picture, in dots (half a metre of label); larger sizes are cut to it.
inline constexpr int32_t kMaxPictureDots = 4000;

struct TextStyle {
  bool bold = false;
  bool italic = false;
  bool underline = false;
};

class LabelPicture {
 public:
  // A blank label; each side is brought into 1..kMaxPictureDots.
  LabelPicture(int32_t widthDots, int32_t heightDots);

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  // 255 is blank paper, 0 full ink. Rows top to bottom, Width() bytes each.
  const std::vector<uint8_t>& Pixels() const { return pixels_; }
  uint8_t Pixel(int32_t x, int32_t y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }

  // Draws GBK text in one line with the top-left corner of its line box at (x, y): the box is
  // heightDots tall from the font's ascender to its descender, and the baseline lies inside it.
  // The font is the one FontFileForFace finds for faceName. Ink outside the label is cut off, as on
  // the printer. A height of 0 or less, or above kMaxPictureDots, draws nothing. Returns false only
  // when no font could be loaded.
  bool DrawText(int32_t x, int32_t y, int32_t heightDots, std::string_view faceName,
                std::string_view text, TextStyle style);

  // The picture as a PNG file's bytes (8-bit grayscale); empty if encoding failed.
  std::vector<uint8_t> EncodePng() const;

 private:
  int32_t width_;
  int32_t height_;
  std::vector<uint8_t> pixels_;
};

// The width in dots that DrawText gives the GBK text at this height without a style: the sum of
// the characters' advances and kerning. Negative when no font could be loaded.
double MeasureText(std::string_view faceName, int32_t heightDots, std::string_view text);

// The font file that draws faceName: the file named by the environment variable TOVIRA_LABEL_FONT;
// else, on Windows, the face's own file in the system's Fonts folder (for the common Chinese faces,
// by their GBK or English names); else the WenQuanYi Zen Hei font of the fonts-wqy-zenhei package,
// which stands in for every face that is not installed. The first of these that loads is used.
// Empty when none loads.
std::string FontFileForFace(std::string_view faceName);

}  // namespace tovira::render
