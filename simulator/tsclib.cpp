// Simulated tsclib.dll: every TSC label library entry the facade binds, journaled and scriptable.
#include "simulator/simulated_entry.h"

#include "simulator/label_warnings.h"
#include "render/guarded.h"
#include "simulator/label_printers.h"
#include "simulator/settings.h"

namespace tovira::simulator {
namespace tags {
TOVIRA_TSC_ENTRIES(TOVIRA_SIMULATOR_TAG)
}

namespace {
// The TSC library reports success with 1.
int32_t DefaultResult(std::string_view) { return 1; }
}  // namespace

// Observers of the simulated label printer go here, as OnCall(tags::windowsfont, call, ...)
// overloads with the entry's parameters.
//
// The simulated printer: setup sizes the label, clearbuffer empties it, windowsfont places a text
// and printlabel renders the page to label-<n>.png beside the host executable. A call whose
// (scripted) result reports failure (0) leaves the printer as it was.
namespace {
TscPrinter& Printer() {
  static TscPrinter printer(render::HostFolder(), Settings().labelSize);
  return printer;
}
}  // namespace

void OnCall(tags::setup, EntryCall& call, const char* width, const char* height, const char*,
            const char*, const char*, const char*, const char*) {
  if (call.Result() != 0) render::GuardedPrinterStep([&] { Printer().Setup(width, height); });
}

void OnCall(tags::clearbuffer, EntryCall& call) {
  if (call.Result() != 0) render::GuardedPrinterStep([] { Printer().ClearBuffer(); });
}

void OnCall(tags::windowsfont, EntryCall& call, int32_t x, int32_t y, int32_t fontHeight, int32_t,
            int32_t fontStyle, int32_t underline, const char* faceName, const char* text) {
  if (call.Result() != 0) {
    render::GuardedPrinterStep(
        [&] { Printer().WindowsFont(x, y, fontHeight, fontStyle, underline, faceName, text); });
  }
}

void OnCall(tags::printlabel, EntryCall& call, const char*, const char*) {
  if (call.Result() != 0) render::GuardedPrinterStep([&] {
      std::string path = Printer().PrintLabel();
      ReportOverflows(call, path, Printer().Overflows());
    });
}

TOVIRA_TSC_ENTRIES(TOVIRA_SIMULATOR_ENTRY)

}  // namespace tovira::simulator
