#include "binding/shutdown.h"

#include "logging/log_sink.h"
#include "platform/platform.h"

namespace tovira {
namespace {

// Releases one library if it is loaded; the handle is none afterwards in either case.
void ReleaseLibrary(platform::ModuleHandle& module, const char* message) {
  if (module != nullptr) {
    WriteLogMessage(LogLevel::Info, "%s", message);
    platform::CloseLibrary(module);
  }
  module = nullptr;
}

}  // namespace

void ReleasePrinterLibraries(LoadedLibraries& s) {
  WriteLogMessage(LogLevel::Info, "%s", "进入posdll卸载程序");
  ReleaseLibrary(s.receiptModule, "开始卸载Posdll");
  s.receiptApi = ReceiptApi{};
  ReleaseLibrary(s.tscModule, "开始卸载Tscdll");
  s.tscApi = TscApi{};
  ReleaseLibrary(s.bplaModule, "开始卸载BPALdll");
  s.bplaApi = BplaApi{};
}

bool ReleaseLogLibrary(LoadedLibraries& s) {
  if (s.logModule == nullptr) {
    BindLogSink(nullptr);
    return false;
  }
  WriteLogMessage(LogLevel::Info, "%s", "进入Log卸载程序");
  WriteLogMessage(LogLevel::Info, "%s", "LogDLL卸载完成");
  BindLogSink(nullptr);
  platform::CloseLibrary(s.logModule);
  s.logModule = nullptr;
  return true;
}

}  // namespace tovira
