// The one process-wide state record of tovira.dll, composed of the slices each subsystem owns.
// Only the facade sees the whole; every call hands each subsystem the slices it works on.
#pragma once

#include "binding/loaded_libraries.h"
#include "config/printer_settings.h"
#include "label/line_list.h"
#include "receipt/receipt_port.h"

namespace tovira {

struct FacadeState {
  LoadedLibraries libraries;
  ReceiptPort receipt;
  // Declared before the page so that, when the library is unloaded, the label lines go first and
  // then the settings texts, last declared first.
  PrinterSettings settings;
  LabelPage page;
};

// The process-wide instance: it comes into being when the library is loaded into the process.
// The log sink is process-wide on its own (logging/log_sink.h).
extern FacadeState g_state;

// Add: loads and binds the libraries and opens the receipt port (no document is started). first +
// second when the load succeeded, first - second when it failed, both wrapping in 32 bits.
int32_t LoadAndOpenReceiptPort(FacadeState& state, int32_t first, int32_t second);

// Unloaddll: cuts the receipt paper, ends a driver document, closes the receipt port, releases the
// printer libraries, deletes the expired log files and releases Log.dll last. True when Log.dll was
// loaded and has been released.
bool UnloadAllLibraries(FacadeState& state);

}  // namespace tovira
