#include "label/label_text.h"

#include <cstdio>

#include "logging/log_sink.h"

namespace tovira {

size_t GbkPrefixLength(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text.size();
  size_t pos = 0;
  while (pos < text.size()) {
    size_t next = pos + GbkCharLength(text, pos);
    if (next > maxBytes) break;
    pos = next;
  }
  return pos;
}

void AnnounceLabelPrinter(const PrinterSettings& settings, char (&printerName)[128]) {
  CopyGbkText(printerName, settings.labelPrinterName);
  WriteLogMessage(LogLevel::Detail, " %s%s", "驱动名称 : ", printerName);
  std::printf("驱动名称 : %s", printerName);
  std::fflush(stdout);
}

}  // namespace tovira
