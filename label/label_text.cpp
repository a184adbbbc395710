#include "label/label_text.h"

#include <cstdio>

#include "logging/log_sink.h"

namespace tovira {

void AnnounceLabelPrinter(const PrinterSettings& settings, char (&printerName)[kLabelPrinterNameBytes]) {
  CopyGbkText(printerName, settings.labelPrinterName);
  WriteLogMessage(LogLevel::Detail, " %s%s", "驱动名称 : ", printerName);
  std::printf("驱动名称 : %s", printerName);
  std::fflush(stdout);
}

}  // namespace tovira
