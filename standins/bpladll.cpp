// Stand-in bpladll.dll: every BPLA label library entry the facade binds, journaled and scriptable.
#include "standins/standin.h"

namespace tovira::standin {
namespace tags {
TOVIRA_BPLA_ENTRIES(TOVIRA_STANDIN_TAG)
}

namespace {
// The BPLA library reports success with 1000.
int32_t DefaultResult(std::string_view) { return 1000; }
}  // namespace

// Observers of the simulated label printer go here, as OnCall(tags::BPLA_PrintTruetypeStyle,
// result, ...) overloads with the entry's parameters.

TOVIRA_BPLA_ENTRIES(TOVIRA_STANDIN_ENTRY)

}  // namespace tovira::standin
