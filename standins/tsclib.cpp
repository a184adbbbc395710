// Stand-in tsclib.dll: every TSC label library entry the facade binds, journaled and scriptable.
#include "standins/standin.h"

namespace tovira::standin {
namespace tags {
TOVIRA_TSC_ENTRIES(TOVIRA_STANDIN_TAG)
}

namespace {
// The TSC library reports success with 1.
int32_t DefaultResult(std::string_view) { return 1; }
}  // namespace

// Observers of the simulated label printer go here, as OnCall(tags::windowsfont, result, ...)
// overloads with the entry's parameters.

TOVIRA_TSC_ENTRIES(TOVIRA_STANDIN_ENTRY)

}  // namespace tovira::standin
