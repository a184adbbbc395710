#include "config/config_string.h"

#include <cstdio>

#include "common/decimal.h"
#include "logging/log_sink.h"
#include "platform/gbk.h"

namespace tovira {

std::vector<std::string> SplitText(std::string_view text, std::string_view delimiters) {
  std::vector<std::string> pieces;
  size_t start = platform::FindGbkCharNotOf(text, delimiters);
  while (start != std::string_view::npos) {
    size_t end = platform::FindGbkCharOf(text, delimiters, start);
    if (end == std::string_view::npos) {
      pieces.emplace_back(text.substr(start));
      break;
    }
    pieces.emplace_back(text.substr(start, end - start));
    start = platform::FindGbkCharNotOf(text, delimiters, end);
  }
  return pieces;
}

PrinterSettings DefaultPrinterSettings() {
  PrinterSettings d;
  d.receiptDriverName = "Driver";
  d.reservedInt1 = 1;
  d.paperWidth = 56;
  d.reservedText3 = "ALL";
  d.receiptLptPort = "LPT1";
  d.portType = 4;
  d.receiptUsbPort = "USB-0";
  d.receiptNetAddress = "127.0.0.1";
  d.labelPrinterName = "Gprinter 2120TF";
  d.logKeepDays = 10;
  d.labelWidth = "40";
  d.labelHeight = "30";
  d.labelSpeed = "3";
  d.labelDensity = "1";
  d.labelBackend = "0";
  d.reservedText15 = "LPT1";
  d.reservedText16 = "USB-0";
  d.labelNetAddress = "127.0.0.1";
  d.labelPortType = "4";
  return d;
}

namespace {

// Stores one piece into the field at its position of the configuration string (0 to 18).
void StoreField(PrinterSettings& s, size_t position, const std::string& piece) {
  switch (position) {
    case 0: s.receiptDriverName = piece; break;
    case 1: s.reservedInt1 = ReadLeadingInt32(piece); break;
    case 2: s.paperWidth = ReadLeadingInt32(piece); break;
    case 3: s.reservedText3 = piece; break;
    case 4: s.receiptLptPort = piece; break;
    case 5: s.portType = ReadLeadingInt32(piece); break;
    case 6: s.receiptUsbPort = piece; break;
    case 7: s.receiptNetAddress = piece; break;
    case 8: s.labelPrinterName = piece; break;
    case 9: s.logKeepDays = ReadLeadingInt32(piece); break;
    case 10: s.labelWidth = piece; break;
    case 11: s.labelHeight = piece; break;
    case 12: s.labelSpeed = piece; break;
    case 13: s.labelDensity = piece; break;
    case 14: s.labelBackend = piece; break;
    case 15: s.reservedText15 = piece; break;
    case 16: s.reservedText16 = piece; break;
    case 17: s.labelNetAddress = piece; break;
    case 18: s.labelPortType = piece; break;
  }
}

constexpr size_t kFieldCount = 19;

}  // namespace

void ParseConfigString(const char* config, PrinterSettings& settings) {
  WriteLogMessage(LogLevel::Info, " 读取配置文件的数据是%s", config);
  std::vector<std::string> pieces = SplitText(config, "|");
  std::printf("******************%d\n", static_cast<int>(pieces.size()));
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (i < kFieldCount) {
      StoreField(settings, i, pieces[i]);
      if (i == 8) std::printf("******************%s\r\n", pieces[i].c_str());
    } else {
      settings = DefaultPrinterSettings();
    }
  }
  std::fflush(stdout);
}

}  // namespace tovira
