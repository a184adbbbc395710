// A printer of Wine's own spooler for the tests (Windows only), whose port is a file of the test's
// folder: registered with a driver (Wine's PostScript driver stands for any), removed at the end.
// Its queue spools raw bytes exactly as written (FACTS: about 5 ms a job).
#pragma once

#ifdef _WIN32
#include <windows.h>
#include <winspool.h>

#include <fstream>
#include <iterator>
#include <string>

namespace tovira::test {

class SpooledPrinter {
 public:
  // portFile: the file the printer's port writes, in the current folder.
  explicit SpooledPrinter(const std::wstring& name, const wchar_t* portFile = L"spooled-printer.bin")
      : name_(name) {
    wchar_t full[MAX_PATH];
    GetFullPathNameW(portFile, MAX_PATH, full, nullptr);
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
  ~SpooledPrinter() {
    if (handle_ != nullptr) {
      DeletePrinter(handle_);
      ClosePrinter(handle_);
    }
  }
  bool Added() const { return handle_ != nullptr; }
  std::string Printed() const {
    std::ifstream in(port_.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::wstring name_;
  std::wstring port_;
  HANDLE handle_ = nullptr;
};

}  // namespace tovira::test

#endif
