// The label page in memory: the line list and its vertical cursor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/printer_settings.h"

namespace tovira {

// One buffered label line; it owns copies of the host's texts.
struct LabelLine {
  int32_t x = 0;
  int32_t y = 0;
  int32_t fontHeight = 0;
  int32_t rotation = 0;
  int32_t fontStyle = 0;
  int32_t underline = 0;
  std::string faceName;
  std::string text;
  double scale = 0;
};

// The page being built: its lines in print order, and the cursor in label dots below the last
// appended line.
struct LabelPage {
  std::vector<LabelLine> labelLines;
  int32_t lineCursorY = 0;
};

// TSCInit: empties the page and puts the cursor back to the top, so a page rebuilt after a failed
// print starts at the top of the label. Returns 1.
int32_t ClearLabelPage(LabelPage& page);

// TSCWinPrintln: appends one line, or with a non-zero scale one line per segment that fits the
// labelWidth setting, stacking lines below the cursor. A null faceName or text counts as empty.
// Returns 1.
int32_t AppendLabelText(LabelPage& page, const PrinterSettings& settings, int32_t x, int32_t y,
                        int32_t fontHeight, int32_t fontStyle, int32_t lineGap, int32_t underline,
                        const char* faceName, const char* text, double scale);

// Moves the cursor to y + fontHeight (a 32-bit sum) and logs its new value.
void AdvanceLineCursor(LabelPage& page, int32_t y, int32_t fontHeight);

}  // namespace tovira
