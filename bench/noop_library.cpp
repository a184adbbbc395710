// A library that does nothing, under the name of one of the run-time libraries the facade loads:
// every entry of its list answers at once with the library's success value. The benchmarks put
// these beside tovira.dll to measure the facade alone. NOOP_LIBRARY selects the library:
// 1 POSDLL.dll, 2 tsclib.dll, 3 bpladll.dll, 4 Log.dll.
#include <cstdint>
#include <string_view>

#include "binding/entry_tables.h"

#define TOVIRA_NOOP_ENTRY(name, result, params, args)            \
  extern "C" result TOVIRA_VENDOR_CALL name params {             \
    constexpr result kResult = NoopResult(#name);                \
    return kResult;                                              \
  }

namespace {
constexpr int32_t NoopResult(std::string_view entry) {
#if NOOP_LIBRARY == 1
  return entry == "POS_Open" ? 3 : 1001;
#elif NOOP_LIBRARY == 2
  return entry.empty() ? 0 : 1;
#else
  return entry.empty() ? 0 : 1000;
#endif
}
}  // namespace

#if NOOP_LIBRARY == 1
TOVIRA_RECEIPT_ENTRIES(TOVIRA_NOOP_ENTRY)
#elif NOOP_LIBRARY == 2
TOVIRA_TSC_ENTRIES(TOVIRA_NOOP_ENTRY)
#elif NOOP_LIBRARY == 3
TOVIRA_BPLA_ENTRIES(TOVIRA_NOOP_ENTRY)
#else
extern "C" void TOVIRA_CDECL WriteLog(int32_t, const char*, ...) {}
#endif
