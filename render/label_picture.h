// A picture of one label as a thermal label printer prints it: white paper, black text drawn with a
// TrueType font at positions and heights in printer dots, written out as a grayscale PNG.
#pragma once

#include <cstdint>
#include <optional>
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

// How far a text's ink reaches past each edge of the label, in dots (0: not past that edge).
struct InkOverflow {
  int64_t left = 0;
  int64_t top = 0;
  int64_t right = 0;
  int64_t bottom = 0;
  bool Any() const { return left > 0 || top > 0 || right > 0 || bottom > 0; }
};

// How a block of ink meets the picture under it: kCover darkens (blank leaves what is there),
// kOverwrite replaces the block's rectangle, kExclusive turns the dots its ink covers from paper to
// ink and from ink to paper (exclusive or).
enum class InkMode { kCover, kOverwrite, kExclusive };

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
  // when no font could be loaded. With overflow, also tells how far the ink (dots at least half
  // inked, underline included) reaches past the label's edges.
  bool DrawText(int32_t x, int32_t y, int32_t heightDots, std::string_view faceName,
                std::string_view text, TextStyle style, InkOverflow* overflow = nullptr);

  // Puts a block of ink with its top-left corner at (x, y): width x height coverages (rows top to
  // bottom, 0 blank to 255 ink). How it meets what is already there is mode's. Dots off the label
  // are cut off; nothing when ink holds fewer than width x height values.
  void DrawInk(int32_t x, int32_t y, int32_t width, int32_t height, const std::vector<uint8_t>& ink,
               InkMode mode);

  // Turns the whole picture by 180 degrees (a label printed the other way round), and/or mirrors
  // it left to right.
  void Orient(bool turned, bool mirrored);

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

// One character of a receipt printer's font, cellWidth x cellHeight dots: the glyph of c in the font
// that FontFileForFace("") finds, scaled to the cell's height, narrowed to its width when wider, and
// centred in it. Coverage 0 (blank) to 255 (ink), rows top to bottom; empty when no font loads or
// a side is not in 1..kMaxPictureDots.
std::vector<uint8_t> RenderCharacterCell(char32_t c, int32_t cellWidth, int32_t cellHeight);

// 8-bit grayscale pixels (rows top to bottom, width bytes each) as a PNG file's bytes; empty if
// encoding failed.
std::vector<uint8_t> EncodeGrayPng(int32_t width, int32_t height, const std::vector<uint8_t>& pixels);

// A common Chinese face of Windows' Fonts folder, by its Chinese (GBK) and English names.
struct WindowsFace {
  const char* chineseName;
  const char* englishName;
  const char* fileName;
};
// The face named faceName (its Chinese name, or its English one in any ASCII case); nullptr when
// it is none of them.
const WindowsFace* FindWindowsFace(std::string_view faceName);

// Whether two texts are equal when ASCII letters are compared without regard to case.
bool SameAsciiCaseless(std::string_view a, std::string_view b);

// The WenQuanYi Zen Hei font of the fonts-wqy-zenhei package, where it lies on this system (under
// Wine: the Linux package's file, then the Windows Fonts folder): the font that stands in for every
// face that is not installed.
std::vector<std::string> StandInFontFiles();

// One TrueType face: a font file (.ttf, or .ttc holding several faces) and the face's index in it.
struct FontFace {
  std::string file;
  int32_t index = 0;
};

// The index of the face in a font file (.ttc) whose family name in the font's own name table
// (its English or Chinese record) is familyUtf8, ASCII letters compared without regard to case;
// nullopt when no face of the file is that family or the file is no font.
std::optional<int32_t> FaceIndexOfFamily(const std::string& file, std::string_view familyUtf8);

// Whether the face loads (read once per file and face for the life of the process).
bool FaceLoads(const FontFace& face);

// The dots a line of GBK text inks as DrawText draws it (dots at least half inked), with the
// top-left corner of its line box at (0, 0): the smallest rectangle holding all of them.
struct TextInk {
  int32_t left = 0;  // the rectangle's first column and row, from the line box's top-left corner
  int32_t top = 0;
  int32_t width = 0;  // 0 x 0 when the text inks no dot
  int32_t height = 0;
  std::vector<uint8_t> dots;  // width x height, rows top to bottom: 1 inked, 0 blank
};

// The most dots the rectangle around a line's glyphs may hold for RenderTextInk (a 255-byte line
// at the largest height fits many times over).
inline constexpr int64_t kMaxInkDots = 64LL * 1024 * 1024;

// The ink of one line of text in the given face at heightDots (0 or less: no ink). nullopt when
// the face does not load, the height is above kMaxPictureDots or the glyphs' rectangle would hold
// more than kMaxInkDots dots.
std::optional<TextInk> RenderTextInk(const FontFace& face, int32_t heightDots, std::string_view text,
                                     TextStyle style);

// Makes path (a TrueType file; empty: none) the first font file tried for every face, for the life
// of the process or until it is called again.
void UseFontFile(std::string path);

// The font file that draws faceName: the file UseFontFile named;
// else, on Windows, the face's own file in the system's Fonts folder (for the common Chinese faces,
// by their GBK or English names); else the WenQuanYi Zen Hei font of the fonts-wqy-zenhei package,
// which stands in for every face that is not installed. The first of these that loads is used.
// Empty when none loads.
std::string FontFileForFace(std::string_view faceName);

}  // namespace tovira::render
