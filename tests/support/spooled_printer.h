// A printer of Wine's own spooler whose port is a file of the test's folder (Windows only):
// registered with a driver (Wine's PostScript driver stands for any) when made, removed with the
// object. Its spool documents land in the file byte for byte.
#pragma once

#include <windows.h>

#include <string>

namespace tovira::test {

class SpooledPrinter {
 public:
  // The printer name (unique to the process: printers stay in the prefix), the port file's name
  // in the current folder.
  SpooledPrinter(const std::wstring& name, const std::wstring& portFile = L"spooled-printer.bin");
  ~SpooledPrinter();
  SpooledPrinter(const SpooledPrinter&) = delete;
  SpooledPrinter& operator=(const SpooledPrinter&) = delete;

  bool Added() const { return handle_ != nullptr; }
  // What the spooler has written to the port file.
  std::string Printed() const;

 private:
  std::wstring name_;
  std::wstring port_;
  HANDLE handle_ = nullptr;
};

}  // namespace tovira::test
