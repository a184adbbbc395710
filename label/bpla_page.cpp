#include "label/bpla_page.h"

#include "common/decimal.h"
#include "common/int32_math.h"
#include "label/label_text.h"
#include "logging/log_sink.h"
#include "platform/gbk.h"

namespace tovira {

BplaPlacement PlaceBplaLine(const LabelLine& line, int32_t labelHeight) {
  const int32_t fromEdge = WrappingSub(WrappingMul(labelHeight, 10), line.y);
  BplaPlacement p;
  p.x = line.x;
  p.y = TruncateToInt32(static_cast<double>(fromEdge) - 1.5 * line.fontHeight);
  p.height1 = TruncateToInt32(0.78 * line.fontHeight);
  p.height2 = TruncateToInt32(0.58 * line.fontHeight);
  return p;
}

NetAddressParts SplitNetAddress(std::string_view text) {
  NetAddressParts parts;
  const size_t colon = platform::FindGbkCharOf(text, ":");
  if (colon == std::string_view::npos) return parts;
  parts.found = true;
  parts.address = text.substr(0, colon);
  parts.portText = text.substr(colon + 1);
  return parts;
}

int32_t OpenBplaPrinter(const PrinterSettings& settings, const BplaApi& bpla) {
  if (settings.labelPortType == "4") {
    WriteLogMessage(LogLevel::Info, " %s", settings.labelPrinterName.c_str());
    char printerName[kLabelPrinterNameBytes];
    AnnounceLabelPrinter(settings, printerName);
    return bpla.BPLA_OpenPrinterDriver(printerName);
  }

  if (settings.labelPortType == "3") {
    const NetAddressParts parts = SplitNetAddress(settings.labelNetAddress);
    if (!parts.found) {
      WriteLogMessage(LogLevel::Detail, "无效的IP和端口号");
      return 0;
    }
    const std::string address(parts.address);
    const std::string portText(parts.portText);
    WriteLogMessage(LogLevel::Detail, "ip:%s;port:%s", address.c_str(), portText.c_str());
    char addressBuffer[kBplaNetAddressBytes];
    if (address.size() >= sizeof addressBuffer) return 0;
    CopyGbkText(addressBuffer, address);
    return bpla.BPLA_OpenNetPort(addressBuffer, ReadLeadingInt32(portText));
  }

  return 0;
}

int32_t CloseBplaPrinter(const PrinterSettings& settings, const BplaApi& bpla) {
  const std::string& portType = settings.labelPortType;
  if (portType == "4") return bpla.BPLA_ClosePrinterDriver();
  if (portType == "3") return bpla.BPLA_CloseNetPort();
  return 0;
}

namespace {

// Ends a failed page that got past the opening: logs why, ends the job when it was started and
// closes the connection. Returns 0, the page's result.
int32_t AbandonBplaPage(const PrinterSettings& settings, const BplaApi& bpla, const char* message,
                        bool jobStarted) {
  WriteLogMessage(LogLevel::Info, " %s", message);
  if (jobStarted) bpla.BPLA_EndDoc();
  CloseBplaPrinter(settings, bpla);
  return 0;
}

}  // namespace

int32_t PrintBplaPage(LabelPage& page, const PrinterSettings& settings, const BplaApi& bpla) {
  bpla.BPLA_Reset();
  if (OpenBplaPrinter(settings, bpla) != kBplaOk) {
    WriteLogMessage(LogLevel::Info, " %s", "标签打印机打开失败或者标签打印机名字不对");
    return 0;
  }
  if (bpla.BPLA_StartDoc() != kBplaOk) return AbandonBplaPage(settings, bpla, "开启打印作业失败", false);
  if (bpla.BPLA_Set(2, 0, 0) != kBplaOk) return AbandonBplaPage(settings, bpla, "标签打印机设置模式失败", true);
  if (bpla.BPLA_SetSensor(1) != kBplaOk) return AbandonBplaPage(settings, bpla, "标签打印机设置透明度失败", true);
  if (bpla.BPLA_SetEnd(112) != kBplaOk) return AbandonBplaPage(settings, bpla, "标签打印机设置打印区域失败", true);
  if (bpla.BPLA_StartArea(1, 400, 0, 0, 0, 0, 0, 0) != kBplaOk) {
    return AbandonBplaPage(settings, bpla, "标签打印机设置打印区域失败", true);
  }
  page.lineCursorY = 0;

  const int32_t labelHeight = ReadLeadingInt32(settings.labelHeight);
  bool everyLinePlaced = true;
  for (const LabelLine& line : page.labelLines) {
    char faceName[40];
    char text[256];
    CopyGbkText(faceName, line.faceName);
    CopyGbkText(text, line.text);
    int32_t block[3] = {0, 0, 0};
    const BplaPlacement p = PlaceBplaLine(line, labelHeight);
    if (bpla.BPLA_PrintTruetypeStyle(text, p.x, p.y, faceName, p.height1, p.height2, block, 1) != kBplaOk) {
      // The lines before it are on the label; the rest would land out of place.
      WriteLogMessage(LogLevel::Info, " %s", "行打印失败");
      everyLinePlaced = false;
      break;
    }
  }

  const bool printed = bpla.BPLA_Print(1, 1, 1) == kBplaOk;
  if (!printed) WriteLogMessage(LogLevel::Info, " %s", "标签打印标签页失败");
  if (bpla.BPLA_EndDoc() != kBplaOk) WriteLogMessage(LogLevel::Info, " %s", "结束打印作业失败");
  CloseBplaPrinter(settings, bpla);
  page.lineCursorY = 0;
  return printed && everyLinePlaced ? 1 : 0;
}

}  // namespace tovira
