// The orderly shutdown behind Unloaddll.
#pragma once

namespace tovira {

// Finishes the receipt job, closes the receipt port and releases every loaded library, Log.dll
// last. Returns true when Log.dll was loaded and has been released.
bool UnloadAllLibraries();

}  // namespace tovira
