// The one process-wide state record of tovira.dll, and the configuration record inside it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "binding/entry_tables.h"
#include "platform/platform.h"

namespace tovira {

// Receipt connection kinds, the values of the portType setting.
enum class PortType : int32_t { Serial = 0, Parallel = 1, Usb = 2, Network = 3, Driver = 4 };

// Levels of log messages.
enum class LogLevel : int32_t { Detail = 0, Info = 1, Error = 4 };

// The nineteen settings of the configuration string. Texts are empty and integers 0 until the
// string reaches them; the defaults come in only through the reset rule of the parser.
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

// One buffered label line; it owns copies of the host's texts.
struct LabelLine {
  int32_t x = 0;
  int32_t y = 0;
  int32_t fontHeight = 0;
  int32_t rotation = 0;
  int32_t fontStyle = 0;
  int32_t underline = 0;
  std::string faceName;
  std::string text;
  double scale = 0;
};

struct FacadeState {
  platform::ModuleHandle receiptModule = nullptr;
  platform::ModuleHandle tscModule = nullptr;
  platform::ModuleHandle bplaModule = nullptr;
  platform::ModuleHandle logModule = nullptr;

  ReceiptApi receiptApi;
  TscApi tscApi;
  BplaApi bplaApi;
  vendor::WriteLog_fn writeLog = nullptr;
  // The last load bound every entry of every library; cleared when a load starts and at shutdown.
  // The printing exports work only while it holds.
  bool librariesReady = false;

  int32_t portHandle = -1;  // what the last POS_Open returned; -1: no port
  bool driverMode = false;  // the last opening was a successful printer-driver opening
  bool firstLinePending = false;  // the receipt line format is still to be set up
  int32_t lineCursorY = 0;  // label dots below the last appended line

  char receiptPortName[100] = {};
  char iniPath[256] = {};

  // Declared before labelLines so that, when the library is unloaded, the label lines go first and
  // then the settings texts, last declared first.
  PrinterSettings settings;
  std::vector<LabelLine> labelLines;
};

// The process-wide instance: it comes into being when the library is loaded into the process.
extern FacadeState g_state;

}  // namespace tovira
