// A label page as a label printer holds it in its image buffer: its size and its texts, placed in
// printer dots (8 per millimetre) with each text's top-left corner at its position; printed, it
// becomes label-<n>.png in a folder. Whoever places the texts (a simulated maker's library from
// its calls, a printer emulator from the bytes it reads) gets the same picture for the same page.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "render/label_picture.h"
#include "render/numbered_file.h"

namespace tovira::render {

// A label's size in whole millimetres; sides of label printers reach up to kMaxLabelMm.
struct LabelSizeMm {
  int32_t width = 40;
  int32_t height = 30;
};
inline constexpr int32_t kMaxLabelMm = 500;

// One text of a page, as drawn.
struct PageText {
  int32_t x = 0;
  int32_t y = 0;
  int32_t height = 0;
  std::string faceName;  // GBK
  std::string text;      // GBK
  TextStyle style;
};

// A block of ink of a page (a bar, a code, a bitmap, a text in a printer's own font), placed as
// LabelPicture::DrawInk places it.
struct PageInk {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> ink;  // width x height coverages, 0 blank to 255 ink
  InkMode mode = InkMode::kCover;
};

// A text that does not print whole: its ink runs past the label's edges, and by how much; or its
// font height is not one the printer draws (1..kMaxPictureDots), and none of it prints.
struct LineOverflow {
  std::string text;  // GBK
  InkOverflow overflow;
  bool heightNotDrawn = false;
  int32_t height = 0;  // the text's font height in dots
};

// The warning for a line of the label picture pictureName that runs past its edges:
//   WARNING label-2.png: line "<text>" runs off the label: 37 dots past the right edge
// with the sides it crosses, joined by ", " (left, top, right, bottom). The text is quoted as the
// journal quotes a string (quoteText).
std::string OverflowWarning(const std::string& pictureName, const std::string& quotedText,
                            const InkOverflow& overflow);

// The warning for a line that does not print whole: OverflowWarning, or for a font height the
// printer does not draw
//   WARNING label-2.png: line "<text>" is not printed: its font height of -24 dots is not in 1..4000
std::string LineWarning(const std::string& pictureName, const std::string& quotedText, const LineOverflow& line);

// The last part of a path: the file's name.
std::string FileNameOf(const std::string& path);

// A label page: its size in dots and its texts in the order they were placed.
class LabelPage {
 public:
  explicit LabelPage(LabelSizeMm size);

  void SetSizeDots(int32_t widthDots, int32_t heightDots);
  int32_t WidthDots() const { return widthDots_; }
  int32_t HeightDots() const { return heightDots_; }

  void Add(PageText text) { texts_.push_back(std::move(text)); }
  // Places a block of ink; texts and blocks are drawn in the order they were placed.
  void AddInk(PageInk ink);
  void Clear();
  const std::vector<PageText>& Texts() const { return texts_; }
  // The picture drawn is turned by 180 degrees and/or mirrored left to right (LabelPicture::Orient).
  void SetOrientation(bool turned, bool mirrored);

  // Draws the texts and blocks; with overflows, lists each text that does not print whole
  // (LineOverflow), but none that has no characters to print.
  LabelPicture Render(std::vector<LineOverflow>* overflows = nullptr) const;

 private:
  int32_t widthDots_;
  int32_t heightDots_;
  std::vector<PageText> texts_;
  // Each block with the number of texts placed before it.
  std::vector<std::pair<size_t, PageInk>> inks_;
  bool turned_ = false;
  bool mirrored_ = false;
};

// Renders page to the next file of files, lists the lines that do not print whole in overflows and
// records the
// picture in the print order file. The path, empty when it could not be written.
std::string PrintPage(const LabelPage& page, NumberedFiles& files, std::vector<LineOverflow>& overflows);

}  // namespace tovira::render
