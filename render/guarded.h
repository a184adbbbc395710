// The simulated printers run inside the simulated printers' exported entries, which must not throw into the
// caller: a step that fails (out of memory) is dropped, and the call's journal and result stand.
#pragma once

namespace tovira::render {

template <typename Step>
void GuardedPrinterStep(Step&& step) noexcept {
  try {
    step();
  } catch (...) {
  }
}

}  // namespace tovira::render
