#include "receipt/receipt_port.h"

#include <cstring>
#include <string>

#include "binding/library_loader.h"
#include "config/serial_settings.h"
#include "facade/int32_math.h"
#include "facade/state.h"
#include "logging/log_sink.h"

namespace tovira {
namespace {

// The setting that names the port of a kind, and POS_Open's connection code for it.
const std::string& PortSetting(PortType type) {
  const PrinterSettings& settings = g_state.settings;
  switch (type) {
    case PortType::Parallel: return settings.receiptLptPort;
    case PortType::Usb: return settings.receiptUsbPort;
    case PortType::Network: return settings.receiptNetAddress;
    default: return settings.receiptDriverName;
  }
}

int32_t ConnectionCode(PortType type) {
  switch (type) {
    case PortType::Parallel: return 18;
    case PortType::Usb: return 19;
    case PortType::Network: return 21;
    default: return 20;
  }
}

// The outcome message of a kind opened by name, each at its own level.
void LogNamedPortOutcome(PortType type, bool opened, const char* name) {
  switch (type) {
    case PortType::Parallel:
      if (opened) WriteLogMessage(LogLevel::Error, "并口 %s打开成功", name);
      else WriteLogMessage(LogLevel::Info, "并口 %s打开失败", name);
      break;
    case PortType::Usb:
      if (opened) WriteLogMessage(LogLevel::Info, "USB %s打开成功", name);
      else WriteLogMessage(LogLevel::Info, "USB %s打开失败", name);
      break;
    case PortType::Network:
      if (opened) WriteLogMessage(LogLevel::Info, "Net %s打开成功", name);
      else WriteLogMessage(LogLevel::Info, "Net %s打开失败", name);
      break;
    default:
      if (opened) WriteLogMessage(LogLevel::Info, "驱动 %s打开成功", name);
      else WriteLogMessage(LogLevel::Error, "驱动 %s打开失败", name);
      break;
  }
}

// The entries an opening may call are all bound.
bool OpeningEntriesBound() {
  const ReceiptApi& api = g_state.receiptApi;
  return api.POS_Close != nullptr && api.POS_Open != nullptr;
}

// Serial: port name and line settings from printer.ini, read afresh.
void OpenSerialPort() {
  FacadeState& s = g_state;
  const ReceiptApi& api = s.receiptApi;
  SerialSettings line = ReadSerialSettings();
  WriteLogMessage(LogLevel::Error, "比特率 %d", line.baudRate);
  WriteLogMessage(LogLevel::Error, "数据位 %d", line.dataBits);
  WriteLogMessage(LogLevel::Error, "停止位 %d", line.stopBits);
  WriteLogMessage(LogLevel::Error, "校验位 %d", line.parity);
  WriteLogMessage(LogLevel::Error, "控制流 %d", line.flowControl);
  api.POS_Close();
  s.portHandle = api.POS_Open(s.receiptPortName, line.baudRate, line.dataBits, line.stopBits,
                              line.parity, line.flowControl);
  if (s.portHandle != -1) {
    WriteLogMessage(LogLevel::Info, "串口 %s,比特率 %d,数据位 %d,停止位 %d,校验位 %d,控制 %d",
                    s.receiptPortName, line.baudRate, line.dataBits, line.stopBits, line.parity,
                    line.flowControl);
    WriteLogMessage(LogLevel::Info, "串口 %s打开成功", s.receiptPortName);
  } else {
    WriteLogMessage(LogLevel::Error, "串口 %s打开失败", s.receiptPortName);
  }
}

// Parallel, USB, network or printer driver: the kind's setting names the port. A setting that
// does not fit receiptPortName with its terminator is a failed opening: the port open before is
// still closed, POS_Open is not called, and the failure message names the setting as given.
void OpenNamedPort(PortType type) {
  FacadeState& s = g_state;
  const ReceiptApi& api = s.receiptApi;
  const std::string& name = PortSetting(type);
  std::memset(s.receiptPortName, 0, sizeof s.receiptPortName);
  bool fits = name.size() < sizeof s.receiptPortName;
  if (fits) std::memcpy(s.receiptPortName, name.data(), name.size());

  api.POS_Close();
  s.portHandle = fits ? api.POS_Open(s.receiptPortName, 0, 0, 0, 0, ConnectionCode(type)) : -1;
  bool opened = s.portHandle != -1;
  LogNamedPortOutcome(type, opened, fits ? s.receiptPortName : name.c_str());
  if (opened && type == PortType::Driver) s.driverMode = true;
}

}  // namespace

bool OpenReceiptPort() {
  FacadeState& s = g_state;
  if (!OpeningEntriesBound()) return false;
  s.driverMode = false;
  int32_t portType = s.settings.portType;
  WriteLogMessage(LogLevel::Info, "端口打印类型%d", portType);
  if (portType == static_cast<int32_t>(PortType::Serial)) {
    OpenSerialPort();
  } else if (portType >= static_cast<int32_t>(PortType::Parallel) &&
             portType <= static_cast<int32_t>(PortType::Driver)) {
    OpenNamedPort(static_cast<PortType>(portType));
  }
  // Any other portType opens nothing; the port of an earlier opening, if any, stays as it was.
  if (s.portHandle != -1) {
    WriteLogMessage(LogLevel::Info, "%s", "端口打开成功");
    return true;
  }
  WriteLogMessage(LogLevel::Error, "%s", "端口打开失败");
  return false;
}

bool InitReceiptPrinter() {
  FacadeState& s = g_state;
  if (!OpeningEntriesBound() || s.receiptApi.POS_StartDoc == nullptr) return false;
  WriteLogMessage(LogLevel::Info, "%s", "进入初始化");
  if (!OpenReceiptPort()) return false;
  if (s.driverMode) {
    s.receiptApi.POS_StartDoc();
    s.firstLinePending = true;
  }
  return true;
}

int32_t LoadAndOpenReceiptPort(int32_t first, int32_t second) {
  if (!LoadPrinterLibraries()) return WrappingSub(first, second);
  OpenReceiptPort();  // its result is not looked at; no document is started here
  return WrappingAdd(first, second);
}

}  // namespace tovira
