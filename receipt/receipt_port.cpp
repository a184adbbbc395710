#include "receipt/receipt_port.h"

#include <cstring>
#include <iterator>
#include <string>

#include "config/serial_settings.h"
#include "logging/log_sink.h"
#include "platform/platform.h"

namespace tovira {
namespace {

constexpr ConnectionKind kConnectionKinds[] = {
    {PortType::Serial, nullptr, 0, "串口 %s打开成功", LogLevel::Info, "串口 %s打开失败", LogLevel::Error},
    {PortType::Parallel, &PrinterSettings::receiptLptPort, 18, "并口 %s打开成功", LogLevel::Error,
     "并口 %s打开失败", LogLevel::Info},
    {PortType::Usb, &PrinterSettings::receiptUsbPort, 19, "USB %s打开成功", LogLevel::Info,
     "USB %s打开失败", LogLevel::Info},
    {PortType::Network, &PrinterSettings::receiptNetAddress, 21, "Net %s打开成功", LogLevel::Info,
     "Net %s打开失败", LogLevel::Info},
    {PortType::Driver, &PrinterSettings::receiptDriverName, 20, "驱动 %s打开成功", LogLevel::Info,
     "驱动 %s打开失败", LogLevel::Error},
};

// The outcome message of an opening, at the kind's level. The formats are the table's own
// constants; the port name travels as the argument.
void LogOutcome(const ConnectionKind& kind, bool opened, const char* name) {
  if (opened) {
    WriteLogMessage(kind.openedLevel, kind.openedFormat, name);
  } else {
    WriteLogMessage(kind.failedLevel, kind.failedFormat, name);
  }
}

// Copies name into the port's name buffer, zero-filled. False, with the buffer all zero, when the
// name does not fit with its terminator.
bool StorePortName(ReceiptPort& port, const std::string& name) {
  std::memset(port.receiptPortName, 0, sizeof port.receiptPortName);
  if (!FitsReceiptPortName(name)) return false;
  std::memcpy(port.receiptPortName, name.data(), name.size());
  return true;
}

// Serial: port name and line settings from printer.ini, read afresh.
void OpenSerialPort(ReceiptPort& port, const ReceiptApi& api, const ConnectionKind& kind) {
  SerialSettings line = ReadSerialSettings(platform::ExecutableFolder());
  static_assert(kSerialPortNameMaxBytes <= kReceiptPortNameMaxBytes, "a serial port name always fits");
  StorePortName(port, line.portName);
  WriteLogMessage(LogLevel::Error, "比特率 %d", line.baudRate);
  WriteLogMessage(LogLevel::Error, "数据位 %d", line.dataBits);
  WriteLogMessage(LogLevel::Error, "停止位 %d", line.stopBits);
  WriteLogMessage(LogLevel::Error, "校验位 %d", line.parity);
  WriteLogMessage(LogLevel::Error, "控制流 %d", line.flowControl);
  api.POS_Close();
  port.portHandle = api.POS_Open(port.receiptPortName, line.baudRate, line.dataBits, line.stopBits,
                                 line.parity, line.flowControl);
  bool opened = port.portHandle != -1;
  if (opened) {
    WriteLogMessage(LogLevel::Info, "串口 %s,比特率 %d,数据位 %d,停止位 %d,校验位 %d,控制 %d",
                    port.receiptPortName, line.baudRate, line.dataBits, line.stopBits, line.parity,
                    line.flowControl);
  }
  LogOutcome(kind, opened, port.receiptPortName);
}

// Parallel, USB, network or printer driver: the kind's setting names the port. A setting that
// does not fit receiptPortName with its terminator is a failed opening: the port open before is
// still closed, POS_Open is not called, and the failure message names the setting as given.
void OpenNamedPort(ReceiptPort& port, const ReceiptApi& api, const PrinterSettings& settings,
                   const ConnectionKind& kind) {
  const std::string& name = settings.*kind.nameSetting;
  bool fits = StorePortName(port, name);
  api.POS_Close();
  port.portHandle = fits ? api.POS_Open(port.receiptPortName, 0, 0, 0, 0, kind.connectionCode) : -1;
  bool opened = port.portHandle != -1;
  LogOutcome(kind, opened, fits ? port.receiptPortName : name.c_str());
  if (opened && kind.type == PortType::Driver) port.driverMode = true;
}

}  // namespace

const ConnectionKind* FindConnectionKind(int32_t portType) {
  for (const ConnectionKind& kind : kConnectionKinds) {
    if (static_cast<int32_t>(kind.type) == portType) return &kind;
  }
  return nullptr;
}

bool OpenReceiptPort(ReceiptPort& port, const ReceiptApi& api, const PrinterSettings& settings) {
  port.driverMode = false;
  WriteLogMessage(LogLevel::Info, "端口打印类型%d", settings.portType);
  if (const ConnectionKind* kind = FindConnectionKind(settings.portType)) {
    if (kind->nameSetting == nullptr) {
      OpenSerialPort(port, api, *kind);
    } else {
      OpenNamedPort(port, api, settings, *kind);
    }
  }
  if (port.portHandle != -1) {
    WriteLogMessage(LogLevel::Info, "%s", "端口打开成功");
    return true;
  }
  WriteLogMessage(LogLevel::Error, "%s", "端口打开失败");
  return false;
}

bool InitReceiptPrinter(ReceiptPort& port, const ReceiptApi& api, const PrinterSettings& settings) {
  WriteLogMessage(LogLevel::Info, "%s", "进入初始化");
  if (!OpenReceiptPort(port, api, settings)) return false;
  if (port.driverMode) {
    api.POS_StartDoc();
    port.firstLinePending = true;
  }
  return true;
}

void CutReceiptPaper(ReceiptPort& port, const ReceiptApi& api) {
  if (api.POS_CutPaper != nullptr) api.POS_CutPaper(1, 50);
  if (port.driverMode && api.POS_EndDoc != nullptr) api.POS_EndDoc();
  port.firstLinePending = false;
}

void CloseReceiptPortAtShutdown(const ReceiptPort& port, const ReceiptApi& api) {
  if (port.portHandle == -1) return;
  if (api.POS_Close != nullptr) api.POS_Close();
  WriteLogMessage(LogLevel::Info, "%s", "端口关闭成功");
}

}  // namespace tovira
