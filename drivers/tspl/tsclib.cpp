// The open tsclib.dll: the 13 entries the facade binds, with the facade's signatures, speaking
// TSPL to the label printer over the open drivers' connection layer (tsc_driver.h). Strings are
// NUL-terminated GBK bytes; a NULL string fails the call. Results: 1 done, 0 failed.
//
// barcode, printerfont and downloadpcx take no arguments in the facade's entry list, so they have
// no data to print: they send nothing and return 0. Their commands are the encoder's
// (EncodeBarcode, EncodeText, EncodeDownload), ready for entries that carry the values.
#include <mutex>
#include <string>
#include <type_traits>

#include "binding/entry_tables.h"
#include "common/journal.h"
#include "common/library_marks.h"
#include "drivers/tspl/font_files.h"
#include "drivers/tspl/text_bitmap.h"
#include "drivers/tspl/tsc_driver.h"
#include "drivers/tspl/tspl_encoder.h"
#include "platform/calling_convention.h"
#include "tovira_version.h"

namespace {

using tovira::tspl::TscDriver;

// One printer for the process; a call runs whole before the next begins.
std::mutex driverMutex;
TscDriver& Driver() {
  static TscDriver driver;
  return driver;
}

template <typename Work>
int32_t Locked(Work work) noexcept {
  try {
    std::lock_guard<std::mutex> lock(driverMutex);
    return work(Driver());
  } catch (...) {
    return 0;
  }
}

int32_t SendLocked(std::string bytes) noexcept {
  return Locked([&](TscDriver& driver) { return driver.Send(bytes); });
}

}  // namespace

#define TOVIRA_TSC_SIGNATURE(name) \
  static_assert(std::is_same_v<decltype(&name), ::tovira::vendor::name##_fn>, #name " differs from the facade's")

extern "C" {

int32_t TOVIRA_VENDOR_CALL openport(const char* printerName) {
  if (printerName == nullptr) return 0;
  return Locked([&](TscDriver& driver) { return driver.OpenPort(printerName); });
}
TOVIRA_TSC_SIGNATURE(openport);

int32_t TOVIRA_VENDOR_CALL about() {
  tovira::journal::AppendJournal("tsclib.dll: " TOVIRA_MARK_OPEN_TSPL ", version " TOVIRA_VERSION_STRING);
  return 1;
}
TOVIRA_TSC_SIGNATURE(about);

int32_t TOVIRA_VENDOR_CALL barcode() { return 0; }
TOVIRA_TSC_SIGNATURE(barcode);

int32_t TOVIRA_VENDOR_CALL clearbuffer() { return SendLocked(tovira::tspl::EncodeClearBuffer()); }
TOVIRA_TSC_SIGNATURE(clearbuffer);

int32_t TOVIRA_VENDOR_CALL closeport() {
  return Locked([](TscDriver& driver) { return driver.ClosePort(); });
}
TOVIRA_TSC_SIGNATURE(closeport);

int32_t TOVIRA_VENDOR_CALL formfeed() { return SendLocked(tovira::tspl::EncodeFormFeed()); }
TOVIRA_TSC_SIGNATURE(formfeed);

int32_t TOVIRA_VENDOR_CALL downloadpcx() { return 0; }
TOVIRA_TSC_SIGNATURE(downloadpcx);

int32_t TOVIRA_VENDOR_CALL nobackfeed() { return SendLocked(tovira::tspl::EncodeNoBackfeed()); }
TOVIRA_TSC_SIGNATURE(nobackfeed);

int32_t TOVIRA_VENDOR_CALL printerfont() { return 0; }
TOVIRA_TSC_SIGNATURE(printerfont);

int32_t TOVIRA_VENDOR_CALL printlabel(const char* sets, const char* copies) {
  if (sets == nullptr || copies == nullptr) return 0;
  return SendLocked(tovira::tspl::EncodePrint(sets, std::string_view(copies)));
}
TOVIRA_TSC_SIGNATURE(printlabel);

int32_t TOVIRA_VENDOR_CALL sendcommand(const char* command) {
  if (command == nullptr) return 0;
  return SendLocked(tovira::tspl::EncodeCommand(command));
}
TOVIRA_TSC_SIGNATURE(sendcommand);

int32_t TOVIRA_VENDOR_CALL setup(const char* width, const char* height, const char* speed,
                                 const char* density, const char* sensor, const char* gap,
                                 const char* offset) {
  for (const char* value : {width, height, speed, density, sensor, gap, offset}) {
    if (value == nullptr) return 0;
  }
  return SendLocked(tovira::tspl::EncodeSetup({width, height, speed, density, sensor, gap, offset}));
}
TOVIRA_TSC_SIGNATURE(setup);

int32_t TOVIRA_VENDOR_CALL windowsfont(int32_t x, int32_t y, int32_t fontHeight, int32_t rotation,
                                       int32_t fontStyle, int32_t underline, const char* faceName,
                                       const char* text) {
  if (text == nullptr) return 0;
  return Locked([&](TscDriver& driver) {
    if (!driver.IsOpen()) return 0;
    tovira::tspl::FoundFace found = tovira::tspl::FindFace(faceName != nullptr ? faceName : "");
    auto bitmap = tovira::tspl::DrawTextBitmap(found.face, x, y, fontHeight, rotation, fontStyle,
                                               underline, text);
    if (!bitmap) return 0;
    if (bitmap->height == 0) return 1;  // no ink on the label: nothing to print
    return driver.Send(tovira::tspl::EncodeBitmap(bitmap->x, bitmap->y, bitmap->widthBytes,
                                                  bitmap->height, 0, bitmap->data));
  });
}
TOVIRA_TSC_SIGNATURE(windowsfont);

}  // extern "C"
