// The process-wide state of the exports, made fresh for one fuzz input: an empty port, settings
// and page, the stub libraries bound, and the export gate open or shut.
#pragma once

#include "facade/state.h"
#include "fuzz/support/fuzz_support.h"
#include "fuzz/support/stub_libraries.h"

namespace tovira::fuzz {

// The first call also silences the library's standard output and binds the recording log sink,
// once for the process.
inline void ResetFacadeOverStubs(bool librariesReady) {
  static const bool ready = (SilenceStandardOutput(), BindRecordingLogSink(), true);
  (void)ready;
  g_state.receipt = ReceiptPort{};
  g_state.settings = PrinterSettings{};
  g_state.page = LabelPage{};
  g_state.libraries.receiptApi = StubReceiptApi();
  g_state.libraries.tscApi = StubTscApi();
  g_state.libraries.bplaApi = StubBplaApi();
  g_state.libraries.librariesReady = librariesReady;
}

}  // namespace tovira::fuzz
