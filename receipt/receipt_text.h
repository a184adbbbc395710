// Receipt text output: one line per call, printed at once.
#pragma once

#include <cstdint>

namespace tovira {

bool PrintReceiptLine(const char* text, int32_t fontType, int32_t fontStyle, int32_t widthTimes,
                      int32_t heightTimes);
void PrintReceiptData();
int32_t FeedReceiptLine();

}  // namespace tovira
