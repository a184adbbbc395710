// The open POSDLL.dll: every receipt entry tovira.dll binds, with the facade's signatures
// (binding/receipt_entries.h), stdcall on 32-bit Windows. The entries tovira.dll calls, and
// POS_Reset, POS_KickOutDrawer, POS_RTQueryStatus, POS_NETQueryStatus, POS_QueryStatus and
// POS_GetVersionInfo, speak ESC/POS through ReceiptDriver; every other entry does nothing and
// returns kUnsupported (1006). Several entries take no arguments in the facade's list, and keep
// that signature here (a stdcall entry that took more would unbalance the caller's stack):
// POS_KickOutDrawer() pulses drawer pin 2, POS_QueryStatus(), POS_RTQueryStatus() and
// POS_NETQueryStatus() ask the printer of the open port, POS_GetVersionInfo() gives the driver's
// version.
//
// One lock makes each call run whole: a host may call from several threads.
#include <mutex>
#include <type_traits>

#include "binding/entry_tables.h"
#include "common/journal.h"
#include "drivers/escpos/receipt_driver.h"
#include "platform/calling_convention.h"
#include "platform/platform.h"
#include "tovira_version.h"

namespace tovira::escpos {
namespace {

std::mutex driverMutex;

ReceiptDriver& Driver() {
  static ReceiptDriver driver(platform::ExecutableFolder());
  return driver;
}

// A failed call's reason in the journal, for host developers (TOVIRA_JOURNAL).
int32_t Outcome(const char* entry, int32_t result) {
  if (result != kSuccess && journal::JournalEnabled()) {
    journal::AppendJournal(std::string("POSDLL.dll: ") + entry + " = " + std::to_string(result) + ": " +
                           Driver().LastError());
  }
  return result;
}

// The entries that do nothing, each with the facade's signature.
#define TOVIRA_UNSUPPORTED(name)                                                     \
  extern "C" int32_t TOVIRA_VENDOR_CALL name() {                                     \
    static_assert(std::is_same_v<decltype(&name), ::tovira::vendor::name##_fn>);     \
    return kUnsupported;                                                             \
  }

}  // namespace

#define TOVIRA_CHECK_SIGNATURE(name) static_assert(std::is_same_v<decltype(&name), ::tovira::vendor::name##_fn>)
#define TOVIRA_LOCKED std::lock_guard<std::mutex> lock(driverMutex)

extern "C" {

int32_t TOVIRA_VENDOR_CALL POS_Open(const char* name, int32_t baudRate, int32_t dataBits, int32_t stopBits,
                                    int32_t parity, int32_t connection) {
  TOVIRA_CHECK_SIGNATURE(POS_Open);
  TOVIRA_LOCKED;
  int32_t handle = Driver().Open(name, baudRate, dataBits, stopBits, parity, connection);
  if (handle == -1 && journal::JournalEnabled()) {
    journal::AppendJournal("POSDLL.dll: POS_Open = -1: " + Driver().LastError());
  }
  return handle;
}

int32_t TOVIRA_VENDOR_CALL POS_Close() {
  TOVIRA_CHECK_SIGNATURE(POS_Close);
  TOVIRA_LOCKED;
  return Driver().Close();
}

int32_t TOVIRA_VENDOR_CALL POS_Reset() {
  TOVIRA_CHECK_SIGNATURE(POS_Reset);
  TOVIRA_LOCKED;
  return Outcome("POS_Reset", Driver().Reset());
}

int32_t TOVIRA_VENDOR_CALL POS_SetMode(int32_t mode) {
  TOVIRA_CHECK_SIGNATURE(POS_SetMode);
  TOVIRA_LOCKED;
  return Driver().SetMode(mode);
}

int32_t TOVIRA_VENDOR_CALL POS_SetMotionUnit(int32_t horizontal, int32_t vertical) {
  TOVIRA_CHECK_SIGNATURE(POS_SetMotionUnit);
  TOVIRA_LOCKED;
  return Driver().SetMotionUnit(horizontal, vertical);
}

int32_t TOVIRA_VENDOR_CALL POS_FeedLine() {
  TOVIRA_CHECK_SIGNATURE(POS_FeedLine);
  TOVIRA_LOCKED;
  return Outcome("POS_FeedLine", Driver().FeedLine());
}

int32_t TOVIRA_VENDOR_CALL POS_SetLineSpacing(int32_t spacing) {
  TOVIRA_CHECK_SIGNATURE(POS_SetLineSpacing);
  TOVIRA_LOCKED;
  return Driver().SetLineSpacing(spacing);
}

int32_t TOVIRA_VENDOR_CALL POS_SetRightSpacing(int32_t spacing) {
  TOVIRA_CHECK_SIGNATURE(POS_SetRightSpacing);
  TOVIRA_LOCKED;
  return Driver().SetRightSpacing(spacing);
}

int32_t TOVIRA_VENDOR_CALL POS_QueryStatus() {
  TOVIRA_CHECK_SIGNATURE(POS_QueryStatus);
  TOVIRA_LOCKED;
  return Driver().PaperStatus();
}

int32_t TOVIRA_VENDOR_CALL POS_S_BarcodeQR(int32_t, const char* text, int32_t moduleSize, int32_t level,
                                           int32_t version, int32_t, int32_t, int32_t) {
  TOVIRA_CHECK_SIGNATURE(POS_S_BarcodeQR);
  TOVIRA_LOCKED;
  return Outcome("POS_S_BarcodeQR", Driver().BarcodeQR(text, moduleSize, level, version));
}

int32_t TOVIRA_VENDOR_CALL POS_S_SetAlignMode(int32_t mode) {
  TOVIRA_CHECK_SIGNATURE(POS_S_SetAlignMode);
  TOVIRA_LOCKED;
  return Driver().SetAlignMode(mode);
}

int32_t TOVIRA_VENDOR_CALL POS_RTQueryStatus() {
  TOVIRA_CHECK_SIGNATURE(POS_RTQueryStatus);
  TOVIRA_LOCKED;
  return Driver().RealTimeStatus();
}

int32_t TOVIRA_VENDOR_CALL POS_NETQueryStatus() {
  TOVIRA_CHECK_SIGNATURE(POS_NETQueryStatus);
  TOVIRA_LOCKED;
  return Driver().RealTimeStatus();
}

int32_t TOVIRA_VENDOR_CALL POS_KickOutDrawer() {
  TOVIRA_CHECK_SIGNATURE(POS_KickOutDrawer);
  TOVIRA_LOCKED;
  return Outcome("POS_KickOutDrawer", Driver().KickOutDrawer());
}

int32_t TOVIRA_VENDOR_CALL POS_CutPaper(int32_t mode, int32_t distance) {
  TOVIRA_CHECK_SIGNATURE(POS_CutPaper);
  TOVIRA_LOCKED;
  return Outcome("POS_CutPaper", Driver().CutPaper(mode, distance));
}

int32_t TOVIRA_VENDOR_CALL POS_StartDoc() {
  TOVIRA_CHECK_SIGNATURE(POS_StartDoc);
  TOVIRA_LOCKED;
  return Outcome("POS_StartDoc", Driver().StartDoc());
}

int32_t TOVIRA_VENDOR_CALL POS_EndDoc() {
  TOVIRA_CHECK_SIGNATURE(POS_EndDoc);
  TOVIRA_LOCKED;
  return Outcome("POS_EndDoc", Driver().EndDoc());
}

int32_t TOVIRA_VENDOR_CALL POS_S_TextOut(const char* text, int32_t originX, int32_t widthTimes,
                                         int32_t heightTimes, int32_t fontType, int32_t fontStyle) {
  TOVIRA_CHECK_SIGNATURE(POS_S_TextOut);
  TOVIRA_LOCKED;
  return Outcome("POS_S_TextOut", Driver().TextOut(text, originX, widthTimes, heightTimes, fontType, fontStyle));
}

// The data length argument is not needed: the data is a NUL-terminated text.
int32_t TOVIRA_VENDOR_CALL POS_S_SetBarcode(const char* data, int32_t originX, int32_t type, int32_t moduleWidth,
                                            int32_t height, int32_t hriFont, int32_t hriPosition, int32_t) {
  TOVIRA_CHECK_SIGNATURE(POS_S_SetBarcode);
  TOVIRA_LOCKED;
  return Outcome("POS_S_SetBarcode",
                 Driver().SetBarcode(data, originX, type, moduleWidth, height, hriFont, hriPosition));
}

// The driver's version: major << 16 | minor << 8 | patch.
int32_t TOVIRA_VENDOR_CALL POS_GetVersionInfo() {
  TOVIRA_CHECK_SIGNATURE(POS_GetVersionInfo);
  return (TOVIRA_VERSION_MAJOR << 16) | (TOVIRA_VERSION_MINOR << 8) | TOVIRA_VERSION_PATCH;
}

TOVIRA_UNSUPPORTED(POS_SetCharSetAndCodePage)
TOVIRA_UNSUPPORTED(POS_PreDownloadBmpToRAM)
TOVIRA_UNSUPPORTED(POS_PreDownloadBmpsToFlash)
TOVIRA_UNSUPPORTED(POS_QueryStatusLPT)
TOVIRA_UNSUPPORTED(POS_PL_BarcodeQR)
TOVIRA_UNSUPPORTED(POS_S_BarcodePDF417)
TOVIRA_UNSUPPORTED(POS_PL_BarcodePDF417)
TOVIRA_UNSUPPORTED(POS_RTQueryStatusLPT)
TOVIRA_UNSUPPORTED(POS_EndSaveFile)
TOVIRA_UNSUPPORTED(POS_BeginSaveFile)
TOVIRA_UNSUPPORTED(POS_S_SetAreaWidth)
TOVIRA_UNSUPPORTED(POS_S_DownloadAndPrintBmp)
TOVIRA_UNSUPPORTED(POS_S_PrintBmpInRAM)
TOVIRA_UNSUPPORTED(POS_S_PrintBmpInFlash)
TOVIRA_UNSUPPORTED(POS_PL_SetArea)
TOVIRA_UNSUPPORTED(POS_PL_TextOut)
TOVIRA_UNSUPPORTED(POS_PL_DownloadAndPrintBmp)
TOVIRA_UNSUPPORTED(POS_PL_PrintBmpInRAM)
TOVIRA_UNSUPPORTED(POS_PL_SetBarcode)
TOVIRA_UNSUPPORTED(POS_PL_Print)
TOVIRA_UNSUPPORTED(POS_PL_Clear)
TOVIRA_UNSUPPORTED(POS_WriteFile)
TOVIRA_UNSUPPORTED(POS_ReadFile)
TOVIRA_UNSUPPORTED(POS_SetHandle)

}  // extern "C"

}  // namespace tovira::escpos
