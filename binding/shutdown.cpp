#include "binding/shutdown.h"

namespace tovira {

// Not built yet: reports failure and touches no library.
bool UnloadAllLibraries() { return false; }

}  // namespace tovira
