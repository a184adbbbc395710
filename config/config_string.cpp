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

const SettingField kSettingFields[kSettingCount] = {
    {"receiptDriverName", &PrinterSettings::receiptDriverName, nullptr},
    {"reservedInt1", nullptr, &PrinterSettings::reservedInt1},
    {"paperWidth", nullptr, &PrinterSettings::paperWidth},
    {"reservedText3", &PrinterSettings::reservedText3, nullptr},
    {"receiptLptPort", &PrinterSettings::receiptLptPort, nullptr},
    {"portType", nullptr, &PrinterSettings::portType},
    {"receiptUsbPort", &PrinterSettings::receiptUsbPort, nullptr},
    {"receiptNetAddress", &PrinterSettings::receiptNetAddress, nullptr},
    {"labelPrinterName", &PrinterSettings::labelPrinterName, nullptr},
    {"logKeepDays", nullptr, &PrinterSettings::logKeepDays},
    {"labelWidth", &PrinterSettings::labelWidth, nullptr},
    {"labelHeight", &PrinterSettings::labelHeight, nullptr},
    {"labelSpeed", &PrinterSettings::labelSpeed, nullptr},
    {"labelDensity", &PrinterSettings::labelDensity, nullptr},
    {"labelBackend", &PrinterSettings::labelBackend, nullptr},
    {"reservedText15", &PrinterSettings::reservedText15, nullptr},
    {"reservedText16", &PrinterSettings::reservedText16, nullptr},
    {"labelNetAddress", &PrinterSettings::labelNetAddress, nullptr},
    {"labelPortType", &PrinterSettings::labelPortType, nullptr},
};

ConfigOutcome ApplyConfigPieces(const std::vector<std::string>& pieces, PrinterSettings& settings) {
  ConfigOutcome outcome;
  outcome.pieceCount = pieces.size();
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (i < kSettingCount) {
      const SettingField& field = kSettingFields[i];
      if (field.text != nullptr) {
        settings.*field.text = pieces[i];
      } else {
        settings.*field.integer = ReadLeadingInt32(pieces[i]);
      }
    } else {
      settings = DefaultPrinterSettings();
      outcome.reset = true;
    }
  }
  return outcome;
}

void ParseConfigString(const char* config, PrinterSettings& settings) {
  WriteLogMessage(LogLevel::Info, " 读取配置文件的数据是%s", config);
  std::vector<std::string> pieces = SplitText(config, "|");
  std::printf("******************%d\n", static_cast<int>(pieces.size()));
  ApplyConfigPieces(pieces, settings);
  // The label printer name as the string gave it (a later reset writes nothing of its own).
  constexpr size_t kLabelPrinterPosition = 8;
  if (pieces.size() > kLabelPrinterPosition) {
    std::printf("******************%s\r\n", pieces[kLabelPrinterPosition].c_str());
  }
  std::fflush(stdout);
}

}  // namespace tovira
