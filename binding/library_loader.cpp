#include "binding/library_loader.h"

#include <string>

#include "logging/log_sink.h"
#include "platform/platform.h"

namespace tovira {
namespace {

// Loads one library by bare file name into module. On failure logs the library's message with the
// system's error code, read at once after the failed load.
bool LoadLibraryInto(platform::ModuleHandle& module, const char* fileName, const char* failureMessage) {
  module = platform::OpenLibrary(fileName);
  if (module != nullptr) return true;
  uint32_t error = platform::LastLoadError();
  WriteLogMessage(LogLevel::Error, "%s : %d", failureMessage, static_cast<int>(error));
  return false;
}

}  // namespace

bool LoadPrinterLibraries(LoadedLibraries& s) {
  s.librariesReady = false;

  // The sink binds only after bpladll.dll, so this failure is never logged.
  if (!LoadLibraryInto(s.bplaModule, "bpladll.dll", "BPAL.dll加载失败")) return false;

  s.logModule = platform::OpenLibrary("Log.dll");
  if (s.logModule == nullptr) {
    BindLogSink(nullptr);
    return false;
  }
  // Without WriteLog the sink stays unbound and loading goes on.
  BindLogSink(reinterpret_cast<WriteLogEntry>(platform::ResolveEntry(s.logModule, "WriteLog")));

  if (!LoadLibraryInto(s.tscModule, "tsclib.dll", "TSC.dll加载失败")) return false;

  // A missing label library entry is not logged.
  if (BindEntries(s.bplaModule, s.bplaApi) != nullptr) return false;
  if (BindEntries(s.tscModule, s.tscApi) != nullptr) return false;

  if (!LoadLibraryInto(s.receiptModule, "POSDLL.dll", "POSDLL.dll加载失败")) return false;

  if (const char* missing = BindEntries(s.receiptModule, s.receiptApi)) {
    std::string message = std::string("VC_") + missing + "加载失败";
    WriteLogMessage(LogLevel::Error, "%s", message.c_str());
    return false;
  }

  WriteLogMessage(LogLevel::Info, "%s", "pos加载成功");
  s.librariesReady = true;
  return true;
}

}  // namespace tovira
