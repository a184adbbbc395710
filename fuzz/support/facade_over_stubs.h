// The process-wide state of the exports, made fresh for one fuzz input: an empty port, settings
// and page, the stub libraries bound, and the export gate open or shut.
#pragma once

#include "facade/state.h"
#include "fuzz/support/stub_libraries.h"

namespace tovira::fuzz {

inline void ResetFacadeOverStubs(bool librariesReady) {
  g_state.receipt = ReceiptPort{};
  g_state.settings = PrinterSettings{};
  g_state.page = LabelPage{};
  g_state.libraries.receiptApi = StubReceiptApi();
  g_state.libraries.tscApi = StubTscApi();
  g_state.libraries.bplaApi = StubBplaApi();
  g_state.libraries.librariesReady = librariesReady;
}

}  // namespace tovira::fuzz
