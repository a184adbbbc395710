// Simulated POSDLL.dll: every receipt library entry the facade binds, journaled and scriptable.
#include "simulator/simulated_entry.h"

#include "render/guarded.h"
#include "render/receipt_paper.h"
#include "simulator/settings.h"

namespace tovira::simulator {
namespace tags {
TOVIRA_RECEIPT_ENTRIES(TOVIRA_SIMULATOR_TAG)
}

namespace {

// The library's results: POS_Open gives a port handle (kNoPort when it fails); every other entry
// succeeds with kPrinted. The printer's own failures, when the result is not scripted:
constexpr int32_t kPortHandle = 3;
constexpr int32_t kNoPort = -1;
constexpr int32_t kPrinted = 1001;
constexpr int32_t kPortNotOpen = 1002;   // printing while no port is open: nothing is sent
constexpr int32_t kCannotPrint = 1003;   // a barcode or QR code the printer cannot print

int32_t DefaultResult(std::string_view entry) { return entry == "POS_Open" ? kPortHandle : kPrinted; }

}  // namespace

// The simulated printer: POS_Open opens the port when it gives a handle, POS_Close closes it.
// While it is open, texts, barcodes and QR codes go on the current line, POS_FeedLine feeds it
// onto the receipt's pictures and into receipt-<n>.txt beside the host executable (render/
// ReceiptPaper), and POS_CutPaper ends the receipt. A call whose (scripted) result is not 1001
// prints nothing. Unscripted, a text or code while no port is open fails with kPortNotOpen and a
// code that cannot be printed with kCannotPrint, each with a warning; a scripted result stands, and
// then prints what the printer can. simulator/README.md says how the printer reads each argument.
namespace {

struct ReceiptPrinter {
  render::ReceiptPaper paper{render::HostFolder(), Settings().receiptWidthDots};
  bool portOpen = false;
  bool toldPortClosed = false;  // the warning for printing on a closed port is given once until it opens
};

ReceiptPrinter& Printer() {
  static ReceiptPrinter printer;
  return printer;
}

// Whether the port takes a call: it is open, or the call's result is scripted (a script stands in
// for the printer, its port included).
bool PortTakes(const EntryCall& call) { return Printer().portOpen || call.Scripted(); }

// Whether a call of entry that prints (a text or a code) prints: the port takes it and its result
// is the library's success. A call the port does not take is refused, the first of them until the
// port opens again with a warning.
bool MayPrint(EntryCall& call, const char* entry) {
  ReceiptPrinter& printer = Printer();
  if (!PortTakes(call)) {
    std::string warning;
    if (!printer.toldPortClosed) {
      warning = std::string("WARNING receipt printer: ") + entry +
                " prints nothing: the port is not open (no POS_Open gave a handle since the last POS_Close)";
      printer.toldPortClosed = true;
    }
    call.Refuse(kPortNotOpen, std::move(warning));
  }
  return call.Result() == kPrinted;
}

// Whether a feed or a cut moves the paper: the port takes it and its result is the library's
// success. One the port does not take moves nothing but is not refused: tovira.dll's Unloaddll
// cuts the paper whether or not a port was ever opened, and nothing was printed to feed or cut.
bool MovesPaper(const EntryCall& call) { return PortTakes(call) && call.Result() == kPrinted; }

// The warning for a code the printer refused: "WARNING receipt printer: QR code "<text>" is not
// printed: <reason>", the text quoted as every journal string.
std::string CodeRefused(const char* what, const char* data, const std::string& reason) {
  return std::string("WARNING receipt printer: ") + what + " " + FormatArgument(data) + " is not printed: " + reason;
}

}  // namespace

void OnCall(tags::POS_Open, EntryCall& call, const char*, int32_t, int32_t, int32_t, int32_t, int32_t) {
  render::GuardedPrinterStep([&] {
    ReceiptPrinter& printer = Printer();
    printer.portOpen = call.Result() != kNoPort;
    if (printer.portOpen) printer.toldPortClosed = false;
  });
}

// Whatever the port held is printed before it closes.
void OnCall(tags::POS_Close, EntryCall& call) {
  if (call.Result() != kPrinted) return;
  render::GuardedPrinterStep([] {
    ReceiptPrinter& printer = Printer();
    printer.paper.Flush();
    printer.portOpen = false;
  });
}

void OnCall(tags::POS_S_TextOut, EntryCall& call, const char* text, int32_t originX, int32_t widthTimes,
            int32_t heightTimes, int32_t fontType, int32_t fontStyle) {
  render::GuardedPrinterStep([&] {
    if (MayPrint(call, "POS_S_TextOut")) {
      Printer().paper.TextOut(text, originX, widthTimes, heightTimes, fontType, fontStyle);
    }
  });
}

void OnCall(tags::POS_S_SetBarcode, EntryCall& call, const char* data, int32_t originX, int32_t type,
            int32_t moduleWidth, int32_t height, int32_t hriFont, int32_t hriPosition, int32_t) {
  render::GuardedPrinterStep([&] {
    if (!MayPrint(call, "POS_S_SetBarcode")) return;
    std::string refused = Printer().paper.Barcode(data, originX, type, moduleWidth, height, hriFont, hriPosition);
    if (!refused.empty()) call.Refuse(kCannotPrint, CodeRefused("barcode", data, refused));
  });
}

// The three numbers after the text: module size in dots, error-correction level, version.
void OnCall(tags::POS_S_BarcodeQR, EntryCall& call, int32_t, const char* text, int32_t moduleSize,
            int32_t level, int32_t version, int32_t, int32_t, int32_t) {
  render::GuardedPrinterStep([&] {
    if (!MayPrint(call, "POS_S_BarcodeQR")) return;
    std::string refused = Printer().paper.QrCode(text, moduleSize, level, version);
    if (!refused.empty()) call.Refuse(kCannotPrint, CodeRefused("QR code", text, refused));
  });
}

void OnCall(tags::POS_FeedLine, EntryCall& call) {
  render::GuardedPrinterStep([&] {
    if (MovesPaper(call)) Printer().paper.FeedLine();
  });
}

// The distance is the paper fed before the cut, in dots.
void OnCall(tags::POS_CutPaper, EntryCall& call, int32_t, int32_t distance) {
  render::GuardedPrinterStep([&] {
    if (MovesPaper(call)) Printer().paper.CutPaper(distance);
  });
}

TOVIRA_RECEIPT_ENTRIES(TOVIRA_SIMULATOR_ENTRY)

}  // namespace tovira::simulator
