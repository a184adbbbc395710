// The configuration record: the nineteen settings of the configuration string.
#pragma once

#include <cstdint>
#include <string>

namespace tovira {

// Texts are empty and integers 0 until the string reaches them; the defaults come in only through
// the reset rule of the parser (DefaultPrinterSettings).
struct PrinterSettings {
  std::string receiptDriverName;
  std::string receiptLptPort;
  std::string receiptUsbPort;
  std::string reservedText3;
  std::string receiptNetAddress;
  std::string labelPrinterName;
  int32_t reservedInt1 = 0;
  int32_t paperWidth = 0;
  int32_t portType = 0;
  int32_t logKeepDays = 0;
  std::string labelWidth;
  std::string labelHeight;
  std::string labelSpeed;
  std::string labelDensity;
  std::string labelBackend;
  std::string reservedText15;
  std::string reservedText16;
  std::string labelNetAddress;
  std::string labelPortType;
};

}  // namespace tovira
