// The simulated label printers' page models. Each collects the texts of one label as its
// library's calls place them and, when the label is printed, renders the page through render/ to
// label-<n>.png in its folder. Both draw in printer dots with the text's top-left corner at its
// position, so the same lines give the same picture through either library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/label_pages.h"
#include "render/numbered_file.h"

namespace tovira::simulator {

// tsclib.dll's printer. setup gives the label size in millimetres, windowsfont places a text at
// (x, y) dots with its height in dots, clearbuffer empties the page and printlabel prints it; the
// page stays until it is cleared, as in the printer's image buffer.
class TscPrinter {
 public:
  // Labels go into folder; the size until the first setup is initialSize.
  TscPrinter(std::string folder, render::LabelSizeMm initialSize);

  // Sizes that are not positive numbers of millimetres up to 500 leave the size as it was.
  void Setup(const char* widthMm, const char* heightMm);
  void ClearBuffer() { page_.Clear(); }
  // Font style: bit 0 italic, bit 1 bold (0 normal, 1 italic, 2 bold, 3 both); underline non-zero
  // underlines. Text is drawn upright: the facade always asks for rotation 0.
  void WindowsFont(int32_t x, int32_t y, int32_t fontHeight, int32_t fontStyle, int32_t underline,
                   const char* faceName, const char* text);
  // Renders the page to the next label-<n>.png; returns its path, empty if it could not be written.
  std::string PrintLabel();

  const render::LabelPage& Page() const { return page_; }
  // The lines of the last label printed that ran past its edges.
  const std::vector<render::LineOverflow>& Overflows() const { return overflows_; }

 private:
  render::LabelPage page_;
  render::NumberedFiles files_;
  std::vector<render::LineOverflow> overflows_;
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
// The label size is not among the facade's calls: it is the simulator's setting (see settings.h), and it must be
// the label height the facade was configured with for the texts to land where they were meant.
class BplaPrinter {
 public:
  BplaPrinter(std::string folder, render::LabelSizeMm size);

  void Clear() { page_.Clear(); }
  // Texts are drawn without a style: the facade gives bpladll.dll none.
  void PrintTruetypeStyle(const char* text, int32_t x, int32_t position, const char* faceName,
                          int32_t height1, int32_t height2);
  std::string Print();

  const render::LabelPage& Page() const { return page_; }
  const std::vector<render::LineOverflow>& Overflows() const { return overflows_; }

 private:
  render::LabelSizeMm size_;
  render::LabelPage page_;
  render::NumberedFiles files_;
  std::vector<render::LineOverflow> overflows_;
};

}  // namespace tovira::simulator
