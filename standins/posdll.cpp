// Stand-in POSDLL.dll: every receipt library entry the facade binds, journaled and scriptable.
#include "standins/standin.h"

namespace tovira::standin {
namespace tags {
TOVIRA_RECEIPT_ENTRIES(TOVIRA_STANDIN_TAG)
}

namespace {
// POS_Open gives a port handle; every other entry succeeds with the library's 1001.
int32_t DefaultResult(std::string_view entry) { return entry == "POS_Open" ? 3 : 1001; }
}  // namespace

// Observers of the simulated receipt printer go here, as OnCall(tags::POS_S_TextOut, result, ...)
// overloads with the entry's parameters.

TOVIRA_RECEIPT_ENTRIES(TOVIRA_STANDIN_ENTRY)

}  // namespace tovira::standin
