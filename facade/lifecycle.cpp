// Where the subsystems meet: loading then opening the receipt port, and the orderly shutdown.
#include "binding/library_loader.h"
#include "binding/shutdown.h"
#include "common/int32_math.h"
#include "facade/state.h"
#include "logging/log_sink.h"
#include "logging/retention.h"
#include "platform/platform.h"

namespace tovira {

int32_t LoadAndOpenReceiptPort(FacadeState& state, int32_t first, int32_t second) {
  if (!LoadPrinterLibraries(state.libraries)) return WrappingSub(first, second);
  // Its result is not looked at; no document is started here.
  OpenReceiptPort(state.receipt, state.libraries.receiptApi, state.settings);
  return WrappingAdd(first, second);
}

bool UnloadAllLibraries(FacadeState& state) {
  LoadedLibraries& libraries = state.libraries;
  libraries.librariesReady = false;
  CutReceiptPaper(state.receipt, libraries.receiptApi);
  WriteLogMessage(LogLevel::Info, "%s", "卸载pos函数开始");
  CloseReceiptPortAtShutdown(state.receipt, libraries.receiptApi);
  ReleasePrinterLibraries(libraries);
  // While the sink can still log the steps around it.
  DeleteExpiredLogs(platform::ExecutableFolder(), state.settings.logKeepDays);
  WriteLogMessage(LogLevel::Info, "%s", "打印机dll卸载完成");
  WriteLogMessage(LogLevel::Info, "%s", "卸载posdll成功");
  return ReleaseLogLibrary(libraries);
}

}  // namespace tovira
