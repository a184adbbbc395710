// Simulated bpladll.dll: every BPLA label library entry the facade binds, journaled and scriptable.
#include "simulator/simulated_entry.h"

#include "simulator/label_warnings.h"
#include "render/guarded.h"
#include "simulator/label_printers.h"
#include "simulator/settings.h"

namespace tovira::simulator {
namespace tags {
TOVIRA_BPLA_ENTRIES(TOVIRA_SIMULATOR_TAG)
}

namespace {
// The BPLA library reports success with 1000.
int32_t DefaultResult(std::string_view) { return 1000; }
}  // namespace

// Observers of the simulated label printer go here, as OnCall(tags::BPLA_PrintTruetypeStyle,
// call, ...) overloads with the entry's parameters.
//
// The simulated printer: BPLA_Reset and BPLA_StartDoc begin a blank page, BPLA_PrintTruetypeStyle
// places a text (its position converted back to the page) and BPLA_Print renders the page to
// label-<n>.png beside the host executable. A call whose (scripted) result is not 1000 leaves the
// printer as it was. The label size is the simulator's setting (settings.h).
namespace {
BplaPrinter& Printer() {
  static BplaPrinter printer(render::HostFolder(), Settings().labelSize);
  return printer;
}
}  // namespace

void OnCall(tags::BPLA_Reset, EntryCall& call) {
  if (call.Result() == 1000) render::GuardedPrinterStep([] { Printer().Clear(); });
}

void OnCall(tags::BPLA_StartDoc, EntryCall& call) {
  if (call.Result() == 1000) render::GuardedPrinterStep([] { Printer().Clear(); });
}

void OnCall(tags::BPLA_PrintTruetypeStyle, EntryCall& call, const char* text, int32_t x, int32_t y,
            const char* faceName, int32_t height1, int32_t height2, int32_t*, int32_t) {
  if (call.Result() == 1000) {
    render::GuardedPrinterStep(
        [&] { Printer().PrintTruetypeStyle(text, x, y, faceName, height1, height2); });
  }
}

void OnCall(tags::BPLA_Print, EntryCall& call, int32_t, int32_t, int32_t) {
  if (call.Result() == 1000) render::GuardedPrinterStep([&] {
      std::string path = Printer().Print();
      ReportOverflows(call, path, Printer().Overflows());
    });
}

TOVIRA_BPLA_ENTRIES(TOVIRA_SIMULATOR_ENTRY)

}  // namespace tovira::simulator
