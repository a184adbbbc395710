// Stand-in POSDLL.dll: every receipt library entry the facade binds, journaled and scriptable.
#include "standins/standin.h"

#include "standins/render/guarded.h"
#include "standins/render/receipt_paper.h"

namespace tovira::standin {
namespace tags {
TOVIRA_RECEIPT_ENTRIES(TOVIRA_STANDIN_TAG)
}

namespace {
// POS_Open gives a port handle; every other entry succeeds with the library's 1001.
int32_t DefaultResult(std::string_view entry) { return entry == "POS_Open" ? 3 : 1001; }
}  // namespace

// Observers of the simulated receipt printer go here, as OnCall(tags::POS_S_TextOut, result, ...)
// overloads with the entry's parameters.
//
// The simulated paper: texts, barcodes and QR codes go on the current line, POS_FeedLine feeds it
// into receipt-<n>.txt beside the host executable, and POS_CutPaper ends the receipt. A call whose
// (scripted) result is not 1001 prints nothing.
namespace {
render::ReceiptPaper& Paper() {
  static render::ReceiptPaper paper(render::HostFolder());
  return paper;
}
}  // namespace

void OnCall(tags::POS_S_TextOut, int32_t result, const char* text, int32_t originX, int32_t,
            int32_t, int32_t, int32_t) {
  if (result == 1001) render::GuardedPrinterStep([&] { Paper().TextOut(text, originX); });
}

void OnCall(tags::POS_S_SetBarcode, int32_t result, const char* data, int32_t, int32_t, int32_t,
            int32_t, int32_t, int32_t, int32_t) {
  if (result == 1001) render::GuardedPrinterStep([&] { Paper().Barcode(data); });
}

void OnCall(tags::POS_S_BarcodeQR, int32_t result, int32_t, const char* text, int32_t, int32_t,
            int32_t, int32_t, int32_t, int32_t) {
  if (result == 1001) render::GuardedPrinterStep([&] { Paper().QrCode(text); });
}

void OnCall(tags::POS_FeedLine, int32_t result) {
  if (result == 1001) render::GuardedPrinterStep([] { Paper().FeedLine(); });
}

void OnCall(tags::POS_CutPaper, int32_t result, int32_t, int32_t) {
  if (result == 1001) render::GuardedPrinterStep([] { Paper().CutPaper(); });
}

TOVIRA_RECEIPT_ENTRIES(TOVIRA_STANDIN_ENTRY)

}  // namespace tovira::standin
