// Receipt text output: one line per call, printed at once.
#pragma once

#include <cstdint>

#include "binding/entry_tables.h"
#include "config/printer_settings.h"
#include "receipt/receipt_port.h"

namespace tovira {

// PrintDataLine: sets the line format up first when it is pending, then the alignment, the text at
// the paper width's origin, and a line feed. False for a NULL text or when the line format setup
// was refused (it then stays pending).
bool PrintReceiptLine(ReceiptPort& port, const ReceiptApi& api, const PrinterSettings& settings,
                      const char* text, int32_t fontType, int32_t fontStyle, int32_t widthTimes,
                      int32_t heightTimes);

// PrintData: logs the paper width and, over a printer driver, starts and ends a document.
void PrintReceiptData(const ReceiptPort& port, const ReceiptApi& api, const PrinterSettings& settings);

// FreeLine: one line feed; the receipt library's result.
int32_t FeedReceiptLine(const ReceiptApi& api);

}  // namespace tovira
