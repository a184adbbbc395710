// The label page in memory: the line list and its vertical cursor.
#pragma once

#include <cstdint>

namespace tovira {

// TSCInit: empties the page. Returns 1.
int32_t ClearLabelPage();

// TSCWinPrintln: appends one line, or with a non-zero scale one line per width-fitting segment,
// stacking lines below the cursor. Returns 1.
int32_t AppendLabelText(int32_t x, int32_t y, int32_t fontHeight, int32_t fontStyle, int32_t lineGap,
                        int32_t underline, const char* faceName, const char* text, double scale);

}  // namespace tovira
