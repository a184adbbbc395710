// Printing the label page through the label library the configuration selects.
#pragma once

#include <cstdint>

#include "binding/entry_tables.h"
#include "config/printer_settings.h"
#include "label/line_list.h"

namespace tovira {

// TSCWinPrintPage: prints page through tsclib.dll when labelBackend is "0", through bpladll.dll when
// it is "1". 1 when the page was printed, 0 when not (and for any other labelBackend).
int32_t PrintLabelPage(LabelPage& page, const PrinterSettings& settings, const TscApi& tsc,
                       const BplaApi& bpla);

}  // namespace tovira
