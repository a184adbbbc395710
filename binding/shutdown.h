// Releasing the run-time libraries at shutdown.
#pragma once

#include "binding/loaded_libraries.h"

namespace tovira {

// Releases POSDLL.dll, tsclib.dll and bpladll.dll in that order, logging each that was loaded, and
// unbinds each table as its library goes. Log.dll stays, so the steps after this can still log.
void ReleasePrinterLibraries(LoadedLibraries& libraries);

// Releases Log.dll after its last two messages and unbinds the log sink. False when Log.dll was not
// loaded.
bool ReleaseLogLibrary(LoadedLibraries& libraries);

}  // namespace tovira
