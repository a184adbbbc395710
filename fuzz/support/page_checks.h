// The calls a label page makes on the stub libraries, checked against the page and the settings.
#pragma once

#include <cstdint>
#include <vector>

#include "config/printer_settings.h"
#include "fuzz/support/stub_libraries.h"
#include "label/line_list.h"

namespace tovira::fuzz {

// Checks one TSCWinPrintPage: lines and cursorBefore are the page before it, page the page after
// it, calls the stub calls it made, result its result. The settings' texts hold no NUL.
//   tsclib.dll ("0"): openport with the printer name; when that opened, setup, "DIRECTION 1",
//   clearbuffer, one windowsfont per line (texts cut whole-character to their buffers), printlabel,
//   closeport; 1 only when printlabel succeeded.
//   bpladll.dll ("1"): reset, the opening labelPortType selects, the job setup steps (a failing step
//   ends the job it started and closes), one TrueType line per line up to the first refused, the
//   print, the end of the job and the closing; 1 only when every one of them succeeded.
//   Any other backend: no call and 0.
// The cursor is 0 after any page that got past its setup, and unchanged otherwise.
void CheckPagePrint(const std::vector<LabelLine>& lines, int32_t cursorBefore, const LabelPage& page,
                    const PrinterSettings& settings, const std::vector<StubCall>& calls, int32_t result);

}  // namespace tovira::fuzz
