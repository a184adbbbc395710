// The label page in memory: the line list and its vertical cursor.
#pragma once

#include <cstdint>

namespace tovira {

// TSCInit: empties the page and puts the cursor back to the top, so a page rebuilt after a failed
// print starts at the top of the label. Returns 1.
int32_t ClearLabelPage();

// TSCWinPrintln: appends one line, or with a non-zero scale one line per width-fitting segment,
// stacking lines below the cursor. A null faceName or text counts as empty. Returns 1.
int32_t AppendLabelText(int32_t x, int32_t y, int32_t fontHeight, int32_t fontStyle, int32_t lineGap,
                        int32_t underline, const char* faceName, const char* text, double scale);

// Moves the cursor to y + fontHeight (a 32-bit sum) and logs its new value.
void AdvanceLineCursor(int32_t y, int32_t fontHeight);

}  // namespace tovira
