// The simulated label printers' page models. Each collects the texts of one label as its
// library's calls place them and, when the label is printed, renders the page to label-<n>.png
// beside the host executable. Both models draw in printer dots (8 per millimetre) with the text's
// top-left corner at its position, so the same lines give the same picture through either library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "standins/render/label_picture.h"
#include "standins/render/numbered_file.h"

namespace tovira::render {

struct LabelSizeMm {
  int32_t width = 40;
  int32_t height = 30;
};

// The label size of the environment variable TOVIRA_LABEL_SIZE_MM, written "<width>x<height>" in
// whole millimetres (for example "40x30"); 40 x 30 when it is unset or not of that form, or when
// a side is not in 1..500.
LabelSizeMm LabelSizeFromEnvironment();

// One text of a page, as drawn.
struct PageText {
  int32_t x = 0;
  int32_t y = 0;
  int32_t height = 0;
  std::string faceName;  // GBK
  std::string text;      // GBK
  TextStyle style;
};

// A text whose ink runs past the label's edges, and by how much.
struct LineOverflow {
  std::string text;  // GBK
  InkOverflow overflow;
};

// The warning for a line of the label picture pictureName that runs past its edges:
//   WARNING label-2.png: line "<text>" runs off the label: 37 dots past the right edge
// with the sides it crosses, joined by ", " (left, top, right, bottom). The text is quoted as the
// journal quotes a string (quoteText).
std::string OverflowWarning(const std::string& pictureName, const std::string& quotedText,
                            const InkOverflow& overflow);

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
  void Clear() { texts_.clear(); }
  const std::vector<PageText>& Texts() const { return texts_; }

  // Draws the texts; with overflows, lists each text whose ink runs past the label.
  LabelPicture Render(std::vector<LineOverflow>* overflows = nullptr) const;

 private:
  int32_t widthDots_;
  int32_t heightDots_;
  std::vector<PageText> texts_;
};

// tsclib.dll's printer. setup gives the label size in millimetres, windowsfont places a text at
// (x, y) dots with its height in dots, clearbuffer empties the page and printlabel prints it; the
// page stays until it is cleared, as in the printer's image buffer.
class TscPrinter {
 public:
  // Labels go into folder; the size until the first setup is LabelSizeFromEnvironment().
  explicit TscPrinter(std::string folder);

  // Sizes that are not positive numbers of millimetres up to 500 leave the size as it was.
  void Setup(const char* widthMm, const char* heightMm);
  void ClearBuffer() { page_.Clear(); }
  // Font style: bit 0 italic, bit 1 bold (0 normal, 1 italic, 2 bold, 3 both); underline non-zero
  // underlines. Text is drawn upright: the facade always asks for rotation 0.
  void WindowsFont(int32_t x, int32_t y, int32_t fontHeight, int32_t fontStyle, int32_t underline,
                   const char* faceName, const char* text);
  // Renders the page to the next label-<n>.png; returns its path, empty if it could not be written.
  std::string PrintLabel();

  const LabelPage& Page() const { return page_; }
  // The lines of the last label printed that ran past its edges.
  const std::vector<LineOverflow>& Overflows() const { return overflows_; }

 private:
  LabelPage page_;
  NumberedFiles files_;
  std::vector<LineOverflow> overflows_;
};

// Where a BPLA text lies on the page, converted back from bpladll.dll's arguments.
struct PagePlacement {
  int32_t y = 0;
  int32_t fontHeight = 0;
};

// The facade hands bpladll.dll, for a line at y with font height f on a label H millimetres high,
// the vertical position p = trunc((H*10 - y) - 1.5 f) counted from the bottom of the label and the
// scaled heights trunc(0.78 f) and trunc(0.58 f). This gives back f and y. The two heights fix f
// to one value or, for a few heights, to two neighbours (4 or 5, 40 or 41, ...), of which the even
// one is taken; so every even height comes back exactly. y then follows from p, including the half
// dot that truncation dropped for an odd f. Heights that no f gives come back as the nearest f.
PagePlacement BplaPlacementToPage(int32_t labelHeightMm, int32_t position, int32_t height1,
                                  int32_t height2);

// bpladll.dll's printer. A job starts blank (BPLA_Reset, BPLA_StartDoc), each accepted
// BPLA_PrintTruetypeStyle places one text, and BPLA_Print prints the page and starts a blank one.
// The label size is not among the facade's calls: it is LabelSizeFromEnvironment(), and it must be
// the label height the facade was configured with for the texts to land where they were meant.
class BplaPrinter {
 public:
  explicit BplaPrinter(std::string folder);
  BplaPrinter(std::string folder, LabelSizeMm size);

  void Clear() { page_.Clear(); }
  // Texts are drawn without a style: the facade gives bpladll.dll none.
  void PrintTruetypeStyle(const char* text, int32_t x, int32_t position, const char* faceName,
                          int32_t height1, int32_t height2);
  std::string Print();

  const LabelPage& Page() const { return page_; }
  const std::vector<LineOverflow>& Overflows() const { return overflows_; }

 private:
  LabelSizeMm size_;
  LabelPage page_;
  NumberedFiles files_;
  std::vector<LineOverflow> overflows_;
};

// Renders page to the next file of files, lists its overflowing lines in overflows and records the
// picture in the print order file. The path, empty when it could not be written.
std::string PrintPage(const LabelPage& page, NumberedFiles& files, std::vector<LineOverflow>& overflows);

}  // namespace tovira::render
