#include "support/spooled_printer.h"

#include <winspool.h>

#include <fstream>
#include <iterator>

namespace tovira::test {

SpooledPrinter::SpooledPrinter(const std::wstring& name, const std::wstring& portFile) : name_(name) {
  wchar_t full[MAX_PATH];
  GetFullPathNameW(portFile.c_str(), MAX_PATH, full, nullptr);
  port_ = full;
  DeleteFileW(port_.c_str());
  wchar_t driverName[] = L"tovira test driver";
  wchar_t environment[] = L"Windows NT x86";
  wchar_t file[] = L"wineps.drv";
  DRIVER_INFO_3W driver{};
  driver.cVersion = 3;
  driver.pName = driverName;
  driver.pEnvironment = environment;
  driver.pDriverPath = file;
  driver.pDataFile = file;
  driver.pConfigFile = file;
  AddPrinterDriverW(nullptr, 3, reinterpret_cast<BYTE*>(&driver));
  PRINTER_INFO_2W info{};
  info.pPrinterName = name_.data();
  info.pPortName = port_.data();
  info.pDriverName = driverName;
  wchar_t processor[] = L"WinPrint";
  wchar_t raw[] = L"RAW";
  info.pPrintProcessor = processor;
  info.pDatatype = raw;
  handle_ = AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&info));
}

SpooledPrinter::~SpooledPrinter() {
  if (handle_ == nullptr) return;
  DeletePrinter(handle_);
  ClosePrinter(handle_);
}

std::string SpooledPrinter::Printed() const {
  std::ifstream in(port_.c_str(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace tovira::test
