// Receipt text output: one line per call, printed at once.
#pragma once

#include <cstdint>

#include "binding/entry_tables.h"
#include "config/printer_settings.h"
#include "logging/log_sink.h"
#include "receipt/receipt_length.h"
#include "receipt/receipt_port.h"

namespace tovira {

// The line format set up once after a driver opening (the motion unit, the mode and both
// spacings). False when the printer refused the motion unit; the setup then stays pending.
bool SetUpReceiptLineFormat(ReceiptPort& port, const ReceiptApi& api);

// The horizontal origin of every receipt text line: 10 on 80 mm paper, 20 on any other.
inline int32_t ReceiptLineOriginX(int32_t paperWidth) { return paperWidth == 80 ? 10 : 20; }

// PrintDataLine: sets the line format up first when it is pending, then the alignment, the text at
// the paper width's origin, and a line feed. False for a NULL text, when the line format setup
// was refused (it then stays pending, nothing is printed) or when the text output did not return
// 1001 (the alignment, the text and the feed are all called all the same; the results of the
// alignment and the feed are not judged).
//
// Defined here so that the export inlines it: a receipt line is the library's most frequent call,
// and its own work is no more than the five calls it makes, so a call more is a good part of it.
inline bool PrintReceiptLine(ReceiptPort& port, const ReceiptApi& api, const PrinterSettings& settings,
                             const char* text, int32_t fontType, int32_t fontStyle, int32_t widthTimes,
                             int32_t heightTimes) {
  if (text == nullptr) return false;

  WriteLogMessage(LogLevel::Info, "接受到的数据是: %s", text);
  WriteLogMessage(LogLevel::Info, "长度是: %d%d%d%d%d", TextLength(text), fontType, fontStyle,
                  widthTimes, heightTimes);
  if (port.firstLinePending && !SetUpReceiptLineFormat(port, api)) return false;

  // Only the text's result is judged; the line is fed whatever it was, as a printer that refused
  // the text still holds its position.
  api.POS_S_SetAlignMode(0);
  const bool printed = api.POS_S_TextOut(text, ReceiptLineOriginX(settings.paperWidth), widthTimes,
                                         heightTimes, fontType, fontStyle) == 1001;
  api.POS_FeedLine();
  return printed;
}

// PrintData: logs the paper width and, over a printer driver, starts and ends a document.
void PrintReceiptData(const ReceiptPort& port, const ReceiptApi& api, const PrinterSettings& settings);

// FreeLine: one line feed; the receipt library's result.
int32_t FeedReceiptLine(const ReceiptApi& api);

}  // namespace tovira
