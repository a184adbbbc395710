// The open bpladll.dll. BPLA printers speak their maker's own language, which the open drivers do
// not implement: this library exports all 71 entries the facade binds, so that LoadAddress
// succeeds with the open stack, and each of them does nothing and returns 0, a value no BPLA entry
// reports for success (BPLA's success is 1000). BPLA_GetVersion says so in the journal: BPLA
// printers need their maker's library.
#include <string_view>
#include <type_traits>

#include "binding/entry_tables.h"
#include "common/journal.h"
#include "common/library_marks.h"
#include "platform/calling_convention.h"

namespace {

constexpr int32_t kFailure = 0;

int32_t Refuse(std::string_view entry) {
  if (entry == "BPLA_GetVersion") {
    tovira::journal::AppendJournal(
        "bpladll.dll: " TOVIRA_MARK_OPEN_BPLA ": BPLA printers need their maker's library "
        "(the bpladll.dll of the printer's maker)");
  }
  return kFailure;
}

}  // namespace

#define TOVIRA_OPEN_BPLA_ENTRY(name, result, params, args)                                       \
  extern "C" result TOVIRA_VENDOR_CALL name params {                                           \
    static_assert(std::is_same_v<decltype(&name), ::tovira::vendor::name##_fn>);              \
    [](const auto&...) {} args; /* every argument is ignored */                                \
    return Refuse(#name);                                                                      \
  }

TOVIRA_BPLA_ENTRIES(TOVIRA_OPEN_BPLA_ENTRY)
