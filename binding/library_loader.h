// Loading the four run-time libraries and binding their entries.
#pragma once

#include "binding/loaded_libraries.h"

namespace tovira {

// Loads bpladll.dll, Log.dll, tsclib.dll and POSDLL.dll, in that order, into libraries and binds
// the log sink, the BplaApi, TscApi and ReceiptApi tables. Stops at the first library that does not
// load or the first missing table entry and returns false; nothing is rolled back, so what was
// loaded and bound before stays so. Each failure is logged as far as the sink is bound by then.
// A second call loads and binds everything afresh. librariesReady holds exactly after a true result.
bool LoadPrinterLibraries(LoadedLibraries& libraries);

}  // namespace tovira
