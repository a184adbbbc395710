#include "binding/shutdown.h"

#include "facade/state.h"
#include "logging/log_sink.h"
#include "logging/retention.h"
#include "platform/platform.h"

namespace tovira {
namespace {

// Cuts the receipt paper and ends an open driver document. Runs whether or not a port is open;
// entries that are not bound are skipped and no result is looked at.
void FinishReceiptJob() {
  ReceiptApi& api = g_state.receiptApi;
  if (api.POS_CutPaper != nullptr) api.POS_CutPaper(1, 50);
  if (g_state.driverMode && api.POS_EndDoc != nullptr) api.POS_EndDoc();
  g_state.firstLinePending = false;
}

// Releases one library if it is loaded; the handle is none afterwards in either case.
void ReleaseLibrary(platform::ModuleHandle& module, const char* message) {
  if (module != nullptr) {
    WriteLogMessage(LogLevel::Info, "%s", message);
    platform::CloseLibrary(module);
  }
  module = nullptr;
}

// Releases POSDLL.dll, tsclib.dll and bpladll.dll, unbinding each table as its library goes, then
// deletes the expired log files while the sink can still log the steps around it.
void UnloadPrinterLibraries() {
  FacadeState& s = g_state;
  WriteLogMessage(LogLevel::Info, "%s", "进入posdll卸载程序");
  ReleaseLibrary(s.receiptModule, "开始卸载Posdll");
  s.receiptApi = ReceiptApi{};
  ReleaseLibrary(s.tscModule, "开始卸载Tscdll");
  s.tscApi = TscApi{};
  ReleaseLibrary(s.bplaModule, "开始卸载BPALdll");
  s.bplaApi = BplaApi{};
  DeleteExpiredLogs(s.settings.logKeepDays);
  WriteLogMessage(LogLevel::Info, "%s", "打印机dll卸载完成");
}

// Releases Log.dll after its last two messages; from then on the sink is unbound. False when
// Log.dll was not loaded.
bool UnloadLogLibrary() {
  FacadeState& s = g_state;
  if (s.logModule == nullptr) {
    s.writeLog = nullptr;
    return false;
  }
  WriteLogMessage(LogLevel::Info, "%s", "进入Log卸载程序");
  WriteLogMessage(LogLevel::Info, "%s", "LogDLL卸载完成");
  platform::CloseLibrary(s.logModule);
  s.logModule = nullptr;
  s.writeLog = nullptr;
  return true;
}

}  // namespace

bool UnloadAllLibraries() {
  g_state.librariesReady = false;
  FinishReceiptJob();
  WriteLogMessage(LogLevel::Info, "%s", "卸载pos函数开始");
  // The port handle and the driver flag keep their values; only the next opening changes them.
  if (g_state.portHandle != -1) {
    if (g_state.receiptApi.POS_Close != nullptr) g_state.receiptApi.POS_Close();
    WriteLogMessage(LogLevel::Info, "%s", "端口关闭成功");
  }
  UnloadPrinterLibraries();
  WriteLogMessage(LogLevel::Info, "%s", "卸载posdll成功");
  return UnloadLogLibrary();
}

}  // namespace tovira
