// Simulated POSDLL.dll: every receipt library entry the facade binds, journaled and scriptable.
#include "simulator/simulated_entry.h"

#include "render/guarded.h"
#include "simulator/settings.h"
#include "render/receipt_paper.h"

namespace tovira::simulator {
namespace tags {
TOVIRA_RECEIPT_ENTRIES(TOVIRA_SIMULATOR_TAG)
}

namespace {
// POS_Open gives a port handle; every other entry succeeds with the library's 1001.
int32_t DefaultResult(std::string_view entry) { return entry == "POS_Open" ? 3 : 1001; }
}  // namespace

// Observers of the simulated receipt printer go here, as OnCall(tags::POS_S_TextOut, result, ...)
// overloads with the entry's parameters.
//
// The simulated paper: texts, barcodes and QR codes go on the current line, POS_FeedLine feeds it
// onto receipt-<n>.png and into receipt-<n>.txt beside the host executable, and POS_CutPaper ends
// the receipt. A call whose (scripted) result is not 1001 prints nothing. simulator/README.md says
// how the printer reads each argument.
namespace {
render::ReceiptPaper& Paper() {
  static render::ReceiptPaper paper(render::HostFolder(), Settings().receiptWidthDots);
  return paper;
}
}  // namespace

void OnCall(tags::POS_S_TextOut, int32_t result, const char* text, int32_t originX, int32_t widthTimes,
            int32_t heightTimes, int32_t fontType, int32_t fontStyle) {
  if (result == 1001) {
    render::GuardedPrinterStep(
        [&] { Paper().TextOut(text, originX, widthTimes, heightTimes, fontType, fontStyle); });
  }
}

void OnCall(tags::POS_S_SetBarcode, int32_t result, const char* data, int32_t originX, int32_t type,
            int32_t moduleWidth, int32_t height, int32_t hriFont, int32_t hriPosition, int32_t) {
  if (result == 1001) {
    render::GuardedPrinterStep(
        [&] { Paper().Barcode(data, originX, type, moduleWidth, height, hriFont, hriPosition); });
  }
}

// The three numbers after the text: module size in dots, error-correction level, version.
void OnCall(tags::POS_S_BarcodeQR, int32_t result, int32_t, const char* text, int32_t moduleSize,
            int32_t level, int32_t version, int32_t, int32_t, int32_t) {
  if (result == 1001) render::GuardedPrinterStep([&] { Paper().QrCode(text, moduleSize, level, version); });
}

void OnCall(tags::POS_FeedLine, int32_t result) {
  if (result == 1001) render::GuardedPrinterStep([] { Paper().FeedLine(); });
}

// The distance is the paper fed before the cut, in dots.
void OnCall(tags::POS_CutPaper, int32_t result, int32_t, int32_t distance) {
  if (result == 1001) render::GuardedPrinterStep([&] { Paper().CutPaper(distance); });
}

TOVIRA_RECEIPT_ENTRIES(TOVIRA_SIMULATOR_ENTRY)

}  // namespace tovira::simulator
