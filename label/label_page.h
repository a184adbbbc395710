// Printing the label page through the label library the configuration selects.
#pragma once

#include <cstdint>

namespace tovira {

// TSCWinPrintPage: 1 when the page was printed, 0 when not.
int32_t PrintLabelPage();

}  // namespace tovira
