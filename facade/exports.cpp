// The fourteen exports of tovira.dll. Each is a thin cdecl entry that hands the call to the
// subsystem doing the work and returns its result; no exception leaves an export (a failure to get
// memory ends the call with the export's failure value).
//
// Every export but Print2dData (which touches nothing) runs under one process-wide lock, so calls
// from several host threads run one after another: a label page and a receipt line never mix their
// vendor calls, and Unloaddll waits for a call in progress instead of releasing the libraries under
// it. No export calls another (Add reaches the loading and the port opening as plain functions), so
// the lock is never taken twice by one thread; DllMain never takes it.
#define TOVIRA_BUILDING
#include "tovira.h"

#include "binding/library_loader.h"
#include "config/config_string.h"
#include "facade/export_lock.h"
#include "facade/state.h"
#include "label/label_page.h"
#include "label/line_list.h"
#include "logging/log_sink.h"
#include "receipt/receipt_codes.h"
#include "receipt/receipt_port.h"
#include "receipt/receipt_text.h"

#include <mutex>

using namespace tovira;

namespace {

// Set up with the library's other statics as the library is loaded, before a host can call it.
ExportLock g_exportLock;

// Runs an export's work under the export lock (which never fails), turning any exception of the
// work into the export's failure value.
template <typename Result, typename Work>
Result Guarded(Result failure, Work work) noexcept {
  try {
    std::lock_guard<ExportLock> lock(g_exportLock);
    return work();
  } catch (...) {
    return failure;
  }
}

template <typename Work>
void Guarded(Work work) noexcept {
  try {
    std::lock_guard<ExportLock> lock(g_exportLock);
    work();
  } catch (...) {
  }
}

// The printing exports work only after a LoadAddress (or Add) that loaded and bound everything,
// and until Unloaddll; otherwise they return their failure value and call no library. This one
// guard is why the operations below never look at a single entry.
bool LibrariesReady() { return g_state.libraries.librariesReady; }

const ReceiptApi& Receipt() { return g_state.libraries.receiptApi; }

}  // namespace

extern "C" {

bool TOVIRA_CALL LoadAddress(void) {
  return Guarded(false, [] { return LoadPrinterLibraries(g_state.libraries); });
}

bool TOVIRA_CALL InItConfig(void) {
  return Guarded(false, [] {
    return LibrariesReady() && InitReceiptPrinter(g_state.receipt, Receipt(), g_state.settings);
  });
}

void TOVIRA_CALL PrintData(void) {
  Guarded([] {
    if (LibrariesReady()) PrintReceiptData(g_state.receipt, Receipt(), g_state.settings);
  });
}

// Reads no argument, so any argument list is safe under cdecl.
void TOVIRA_CALL Print2dData() {}

bool TOVIRA_CALL Unloaddll(void) {
  return Guarded(false, [] { return UnloadAllLibraries(g_state); });
}

void TOVIRA_CALL Initconfigini(const char* config) {
  Guarded([config] {
    WriteLogMessage(LogLevel::Info, "读取ini的配置文件");
    if (config != nullptr) ParseConfigString(config, g_state.settings);
  });
}

int TOVIRA_CALL Add(int first, int second) {
  return Guarded(0, [first, second] { return LoadAndOpenReceiptPort(g_state, first, second); });
}

bool TOVIRA_CALL PrintDataLine(const char* text, int fontType, int fontStyle, int widthTimes,
                               int heightTimes) {
  return Guarded(false, [=] {
    return LibrariesReady() && PrintReceiptLine(g_state.receipt, Receipt(), g_state.settings, text, fontType,
                                                fontStyle, widthTimes, heightTimes);
  });
}

bool TOVIRA_CALL PrintBarCode(const char* text, int barcodeType, int originX, int hriFontType,
                              int moduleWidth, int barcodeHeight, int hriPosition) {
  return Guarded(false, [=] {
    return LibrariesReady() && PrintReceiptBarcode(Receipt(), text, barcodeType, originX, hriFontType,
                                                   moduleWidth, barcodeHeight, hriPosition);
  });
}

bool TOVIRA_CALL PrintQRCode(const char* text, int qrParam1, int qrParam2, int qrParam3) {
  return Guarded(false, [=] {
    return LibrariesReady() && PrintReceiptQRCode(g_state.receipt, Receipt(), text, qrParam1, qrParam2, qrParam3);
  });
}

int TOVIRA_CALL FreeLine(void) {
  return Guarded(0, [] { return LibrariesReady() ? FeedReceiptLine(Receipt()) : 0; });
}

int TOVIRA_CALL TSCWinPrintln(int x, int y, int fontHeight, int reserved, int fontStyle, int lineGap,
                              int underline, const char* faceName, const char* text, double scale) {
  (void)reserved;  // accepted and not used
  return Guarded(1, [=] {
    return AppendLabelText(g_state.page, g_state.settings, x, y, fontHeight, fontStyle, lineGap, underline,
                           faceName, text, scale);
  });
}

int TOVIRA_CALL TSCWinPrintPage(void) {
  return Guarded(0, [] {
    const LoadedLibraries& libraries = g_state.libraries;
    return LibrariesReady() ? PrintLabelPage(g_state.page, g_state.settings, libraries.tscApi, libraries.bplaApi) : 0;
  });
}

int TOVIRA_CALL TSCInit(void) {
  return Guarded(1, [] { return ClearLabelPage(g_state.page); });
}

}  // extern "C"
