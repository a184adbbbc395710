#include "label/tsc_page.h"

#include "label/label_text.h"
#include "logging/log_sink.h"

namespace tovira {

int32_t PrintTscPage(LabelPage& page, const PrinterSettings& settings, const TscApi& tsc) {
  WriteLogMessage(LogLevel::Info, " %s", settings.labelPrinterName.c_str());
  char printerName[kLabelPrinterNameBytes];
  AnnounceLabelPrinter(settings, printerName);

  if (tsc.openport(printerName) != 1) {
    WriteLogMessage(LogLevel::Info, " %s", "标签打印机打开失败或者标签打印机名字不对");
    return 0;
  }

  char width[kTscSetupTextBytes], height[kTscSetupTextBytes], speed[kTscSetupTextBytes],
      density[kTscSetupTextBytes];
  CopyGbkText(width, settings.labelWidth);
  CopyGbkText(height, settings.labelHeight);
  CopyGbkText(speed, settings.labelSpeed);
  CopyGbkText(density, settings.labelDensity);
  if (tsc.setup(width, height, speed, density, "0", "3", "0") == 0) {
    // The printer keeps its previous setup; the page is still worth printing.
    WriteLogMessage(LogLevel::Info, " %s", "标签打印机设置打印区域失败");
  }
  page.lineCursorY = 0;

  tsc.sendcommand("DIRECTION 1");
  tsc.clearbuffer();
  // A refused line fails the page, yet the others are still sent: each stands at its own place.
  bool everyLineSent = true;
  for (const LabelLine& line : page.labelLines) {
    char faceName[40];
    char text[256];
    CopyGbkText(faceName, line.faceName);
    CopyGbkText(text, line.text);
    if (tsc.windowsfont(line.x, line.y, line.fontHeight, line.rotation, line.fontStyle, line.underline, faceName,
                        text) == 0) {
      WriteLogMessage(LogLevel::Info, " %s", "行打印失败");
      everyLineSent = false;
    }
  }

  const bool printed = tsc.printlabel("1", "1") != 0;
  if (!printed) WriteLogMessage(LogLevel::Info, " %s", "标签打印标签页失败");
  tsc.closeport();
  page.lineCursorY = 0;
  return printed && everyLineSent ? 1 : 0;
}

}  // namespace tovira
